// Culture data from converted code: a culture found by name fills its number
// format from the built-in tables.

#include "tarvic-program.h"

TV_BODY(Corlib_Probe_GermanDecimal)
{
    TV_METHOD_INIT(Corlib_Probe_GermanDecimal);
    (void)method;
    auto* culture =
        reinterpret_cast<System_Globalization_CultureInfo*>(tarvic::vm::Object::New(TV_CLASS(System.Globalization.CultureInfo)));
    System_Globalization_CultureInfo_ctor(culture, TV_METHOD(System.Globalization.CultureInfo::.ctor()));
    // Culture names are looked up in lower case.
    if (!System_Globalization_CultureInfo_ConstructFromName(culture, TV_STR("de-de"),
                                                            TV_METHOD(System.Globalization.CultureInfo::ConstructFromName(System.String))))
        return nullptr;
    auto* format =
        reinterpret_cast<System_Globalization_NumberFormatInfo*>(tarvic::vm::Object::New(TV_CLASS(System.Globalization.NumberFormatInfo)));
    System_Globalization_NumberFormatInfo_ctor(format, TV_METHOD(System.Globalization.NumberFormatInfo::.ctor()));
    culture->numInfo = format;
    System_Globalization_CultureInfo_ConstructNumberFormat(culture, TV_METHOD(System.Globalization.CultureInfo::ConstructNumberFormat()));
    return format->numberDecimalSeparator;
}
