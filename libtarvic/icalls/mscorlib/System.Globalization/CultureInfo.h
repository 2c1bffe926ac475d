#pragma once

// Internal calls of System.Globalization.CultureInfo: culture objects filled
// from the built-in tables. A lookup that fails returns false and leaves the
// object untouched.

#include <cstdint>

#include "icalls/mscorlib/System.Globalization/CultureObjects.h"

namespace tarvic::icalls::mscorlib::System::Globalization::CultureInfo
{
bool ConstructFromLcid(System_Globalization_CultureInfo* self, int32_t culture);
bool ConstructFromName(System_Globalization_CultureInfo* self, System_String* name);
// The culture of the process locale ("LC_ALL", else "LANG"); a neutral
// culture gives its specific one.
bool ConstructCurrentCulture(System_Globalization_CultureInfo* self);
// Fill the culture's format objects; no effect without an object or a record.
void ConstructNumberFormat(System_Globalization_CultureInfo* self);
void ConstructDateTimeFormat(System_Globalization_CultureInfo* self);
} // namespace tarvic::icalls::mscorlib::System::Globalization::CultureInfo
