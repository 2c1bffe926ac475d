// The fuzz entry of the core library's text bodies over the Play program: the
// bytes, as text, are parsed as an Int32, used as a composite format, looked up
// as a type name, split, trimmed and replaced in. A managed exception is an
// answer; a native fault, a hang or a leak is not.

#include <cstdint>
#include <string>

#include "libtarvic/include/vm/Array.h"
#include "libtarvic/include/vm/Class.h"
#include "libtarvic/include/vm/CoreClassTable.h"
#include "libtarvic/include/vm/Exception.h"
#include "libtarvic/include/vm/Image.h"
#include "libtarvic/include/vm/Object.h"
#include "libtarvic/include/vm/String.h"
#include "libtarvic/vm/Tests/RuntimeStandIns.h"
#include "tarvic-program.h"
#include "tools/FuzzSupport/FuzzCheck.h"
#include "tools/FuzzSupport/FuzzEntry.h"
#include "tools/FuzzSupport/FuzzSupport.h"

using namespace tarvic::vm;

namespace
{
const TarvicMethodInfo* Method(TarvicClass* klass, const char* name, int32_t parameters)
{
    const TarvicMethodInfo* method = Class::GetMethodFromName(klass, name, parameters);
    KORVA_FUZZ_CHECK(method != nullptr, "the core library has the method");
    return method;
}

struct Methods
{
    const TarvicMethodInfo* parse;
    const TarvicMethodInfo* format;
    const TarvicMethodInfo* getType;
    const TarvicMethodInfo* split;
    const TarvicMethodInfo* trim;
    const TarvicMethodInfo* replace;
};

const Methods& Start()
{
    static const Methods s_Methods = []
    {
        SilenceEngineConsole();
        tarvic::vm::testing::StartClassModel(std::string(PLAY_DATA_DIR) + "/Managed");
        TarvicClass* string = g_CoreClasses.stringClass;
        TarvicClass* type = Class::FromName(Image::GetCorlib(), "System", "Type");
        KORVA_FUZZ_CHECK(type != nullptr, "the core library has System.Type");
        Class::Init(type);
        return Methods{Method(g_CoreClasses.int32Class, "Parse", 1),
                       Method(string, "Format", 2),
                       Method(type, "GetType", 2),
                       Method(string, "Split", 1),
                       Method(string, "Trim", 0),
                       Method(string, "Replace", 2)};
    }();
    return s_Methods;
}

// The call's managed exception is swallowed; anything else goes on.
template <typename Call> void Answer(Call&& call)
{
    try
    {
        call();
    }
    catch (const TarvicExceptionWrapper&)
    {
    }
}
} // namespace

KORVA_FUZZ_INITIALIZE(CoreLibraryTextFuzzer)(int*, char***)
{
    Start();
    return 0;
}

KORVA_FUZZ_ENTRY(CoreLibraryTextFuzzer)(const uint8_t* data, size_t size)
{
    const Methods& methods = Start();
    if (size > 4096)
        return 0;
    // Invalid UTF-8 gives the empty string; the first byte, when odd, asks for
    // the bytes as UTF-16 code units instead, so lone surrogates come in too.
    System_String* text = nullptr;
    if (size > 0 && (data[0] & 1) != 0)
    {
        const int32_t length = int32_t((size - 1) / 2);
        TarvicString* units = String::NewSize(length);
        char16_t* chars = String::GetChars(units);
        for (int32_t i = 0; i < length; ++i)
            chars[i] = char16_t(data[1 + 2 * i] | data[2 + 2 * i] << 8);
        text = reinterpret_cast<System_String*>(units);
    }
    else
    {
        text = reinterpret_cast<System_String*>(String::NewLen(reinterpret_cast<const char*>(data), uint32_t(size)));
    }

    Answer([&] { System_Int32_Parse(text, methods.parse); });

    // Four arguments of the kinds the tables format: an integer, a float, a
    // string and null.
    TarvicArray* arguments = Array::New(g_CoreClasses.objectClass, 4);
    auto** items = reinterpret_cast<TarvicObject**>(Array::GetFirstElementAddress(arguments));
    const int32_t seven = 7;
    const float half = 2.5f;
    items[0] = Object::Box(g_CoreClasses.int32Class, const_cast<int32_t*>(&seven));
    items[1] = Object::Box(g_CoreClasses.singleClass, const_cast<float*>(&half));
    items[2] = reinterpret_cast<TarvicObject*>(String::New("x"));
    items[3] = nullptr;
    Answer(
        [&]
        {
            System_String* formatted = System_String_Format_String_ObjectArray(text, arguments, methods.format);
            KORVA_FUZZ_CHECK(formatted != nullptr, "a format that succeeds gives a string");
        });

    Answer([&] { System_Type_GetType_String_Boolean(text, false, methods.getType); });

    TarvicArray* separators = Array::New(g_CoreClasses.charClass, 2);
    auto* separatorChars = reinterpret_cast<char16_t*>(Array::GetFirstElementAddress(separators));
    separatorChars[0] = u',';
    separatorChars[1] = u' ';
    Answer(
        [&]
        {
            TarvicArray* parts = System_String_Split(text, separators, methods.split);
            KORVA_FUZZ_CHECK(parts != nullptr && Array::GetLength(parts) >= 1, "a split gives at least one part");
        });
    Answer(
        [&]
        {
            System_String* trimmed = System_String_Trim_0(text, methods.trim);
            KORVA_FUZZ_CHECK(String::GetLength(reinterpret_cast<TarvicString*>(trimmed)) <=
                                 String::GetLength(reinterpret_cast<TarvicString*>(text)),
                             "trimming never lengthens");
        });
    Answer(
        [&]
        {
            System_String_Replace_String_String(text, reinterpret_cast<System_String*>(String::New("a")),
                                                reinterpret_cast<System_String*>(String::New("{0}")), methods.replace);
        });
    return 0;
}
