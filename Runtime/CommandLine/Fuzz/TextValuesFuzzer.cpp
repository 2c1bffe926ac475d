// The small text parsers of outside values, one entry with a selector byte:
// 0 an HTML colour, 1 an engine version, 2 a command line (arguments separated
// by zero bytes). What a parser accepts, formatted again, parses to the same.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/CommandLine/CommandLine.h"
#include "Runtime/Curves/Color.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Strings/EngineVersion.h"
#include "tools/FuzzSupport/FuzzCheck.h"
#include "tools/FuzzSupport/FuzzEntry.h"
#include "tools/FuzzSupport/FuzzSupport.h"

namespace
{
// Counts the program name put in front as well, so at most 63 arguments come from the input.
constexpr size_t kMaxArguments = 64;

void CheckHtmlColor(const std::string& text)
{
    // Starts from a colour that is not white, so the refusal check passes only when the parser
    // itself writes opaque white.
    ColorRGBA32 color(1, 2, 3, 4);
    if (!ParseHtmlColor(text.c_str(), color))
    {
        KORVA_FUZZ_CHECK(color == ColorRGBA32(255, 255, 255, 255), "a refused colour is opaque white");
        return;
    }
    // Nine characters and the terminator fit the 16 bytes. Mixing %02x and %02X feeds both
    // lower-case and upper-case hex digits to the second parse.
    char formatted[16];
    snprintf(formatted, sizeof(formatted), "#%02x%02X%02x%02X", color.r, color.g, color.b, color.a);
    ColorRGBA32 again;
    KORVA_FUZZ_CHECK(ParseHtmlColor(formatted, again) && again == color, "a parsed colour does not parse again");
}

void CheckEngineVersion(const std::string& text)
{
    // No result is looked at, so the checks below must hold for any text, including text that is
    // no version at all.
    EngineVersion version;
    ParseEngineVersion(version, text.c_str());
    static constexpr char kTypes[] = {'a', 'b', 'f', 'p', 'x'};
    // Must come before the formatting below, which uses releaseType as an index into the five
    // letters of kTypes.
    KORVA_FUZZ_CHECK(version.releaseType >= 0 && version.releaseType <= 4, "release type out of range");
    KORVA_FUZZ_CHECK(version.major >= 0 && version.minor >= 0 && version.fix >= 0 && version.releaseNumber >= 0, "negative field");
    // Large enough for the longest case: four non-negative ints of up to ten digits, two dots, a
    // letter and the terminator take 44 bytes.
    char formatted[80];
    snprintf(formatted, sizeof(formatted), "%d.%d.%d%c%d", version.major, version.minor, version.fix, kTypes[version.releaseType],
             version.releaseNumber);
    EngineVersion again;
    ParseEngineVersion(again, formatted);
    // Equality is expressed through operator< alone: neither version orders before the other.
    KORVA_FUZZ_CHECK(!(version < again) && !(again < version), "a parsed version does not parse again");
}

// The arguments stay alive until the next input: the command line keeps pointers.
std::vector<std::string> s_Arguments;
// What ParseCommandLine keeps is the address of this vector's data, so it has to outlive the call
// just as the strings do.
std::vector<const char*> s_Pointers;

void CheckCommandLine(const uint8_t* data, size_t size)
{
    s_Arguments.assign(1, "korva");
    const char* text = reinterpret_cast<const char*>(data);
    // The bound is <= so that a zero byte at the end still yields a last, empty argument. For the
    // three bytes "-a" and zero, the first pass takes length 2 and moves to 3; the second finds
    // nothing left, adds "" and ends at 4.
    for (size_t at = 0; at <= size && s_Arguments.size() < kMaxArguments;)
    {
        const size_t length = strnlen(text + at, size - at);
        s_Arguments.emplace_back(text + at, length);
        at += length + 1;
    }
    // Pointers are collected only once all strings are in place, because growing s_Arguments can
    // move them. Until the parse below, the command line still refers to the previous input, so
    // nothing may query it here.
    s_Pointers.clear();
    for (const std::string& argument : s_Arguments)
        s_Pointers.push_back(argument.c_str());
    ParseCommandLine(int(s_Pointers.size()), s_Pointers.data());

    for (const std::string& argument : s_Arguments)
    {
        if (argument.empty() || argument[0] != '-')
            continue;
        // A lone "-" gives an empty name, which is looked up like any other. For a repeated flag
        // each pass examines the values of its first occurrence.
        const char* name = argument.c_str() + 1;
        KORVA_FUZZ_CHECK(HasCommandLineFlag(name), "a given flag is not found");
        const CommandLineValues values = GetCommandLineValues(name);
        for (const EngineString& value : values)
            KORVA_FUZZ_CHECK(value.empty() || value[0] != '-', "a flag taken as a value");
        const EngineString first = GetFirstCommandLineValue(name);
        KORVA_FUZZ_CHECK(values.empty() ? first.empty() : first == values[0], "first value differs from the list");
    }
    KORVA_FUZZ_CHECK(IsInteractiveSession() == (!HasCommandLineFlag("batchmode") && !HasCommandLineFlag("automated")),
                     "session flags disagree with the arguments");
}
} // namespace

KORVA_FUZZ_ENTRY(TextValuesFuzzer)(const uint8_t* data, size_t size)
{
    static const bool s_Quiet = (SilenceEngineConsole(), true);
    (void)s_Quiet;
    if (size == 0)
        return 0;
    // Reduces any byte to a parser, so 5 selects the command line just as 2 does.
    const uint8_t selector = data[0] % 3;
    ++data;
    --size;
    // The input has no terminator of its own, hence strnlen. The text stops at the first zero
    // byte, whereas the command line below receives the raw bytes because zeros separate its
    // arguments.
    const std::string text(reinterpret_cast<const char*>(data), strnlen(reinterpret_cast<const char*>(data), size));
    switch (selector)
    {
    case 0:
        CheckHtmlColor(text);
        break;
    case 1:
        CheckEngineVersion(text);
        break;
    default:
        CheckCommandLine(data, size);
        break;
    }
    return 0;
}

KORVA_FUZZ_CLEANUP(TextValuesFuzzer)()
{
    // Drops the pointers into s_Pointers that the last command-line input left behind.
    ParseCommandLine(0, nullptr);
    RestoreEngineConsole();
}
