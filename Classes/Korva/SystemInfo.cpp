/*
 * Reports facts about the system and device, largely by wrapping the platform queries and the
 * uname call as engine strings. Language takes two steps: a tag such as "pt-BR" is obtained first,
 * then SystemLanguageFromTag turns it into a number through two tables. GetSystemLanguage joins
 * the platform's query to that mapping and keeps the result.
 */
#include "Classes/Korva/SystemInfo.h"

#include "Classes/Korva/DeviceInfo.h"
#include "Runtime/GfxDevice/opengles/GLESShellServices.h"
#include "Runtime/Utilities/PhysicalMemory.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/utsname.h>

namespace
{
// Lies just past the values in the tables, which run from 0 to 41.
constexpr int32_t kUnknownLanguage = 42;

struct LanguageCode
{
    const char* code;
    int32_t value;
};

// Whole-prefix matches come first: the Chinese scripts and regions.
const LanguageCode kPrefixes[] = {{"zh-Hans", 40}, {"zh-Hant", 41}, {"zh-HK", 41}, {"zh-TW", 41}};

// Compared on two letters only, so each code here must be exactly two long. Some languages have
// two codes with one value: "he" and "iw" both give 17.
const LanguageCode kCodes[] = {
    {"af", 0},  {"ar", 1},  {"eu", 2},  {"be", 3},  {"bg", 4},  {"ca", 5},  {"zh", 6},  {"hr", 31}, {"cs", 7},  {"da", 8},  {"nl", 9},
    {"en", 10}, {"et", 11}, {"fo", 12}, {"fi", 13}, {"fr", 14}, {"de", 15}, {"el", 16}, {"he", 17}, {"iw", 17}, {"hu", 18}, {"is", 19},
    {"id", 20}, {"in", 20}, {"it", 21}, {"ja", 22}, {"ko", 23}, {"lv", 24}, {"lt", 25}, {"no", 26}, {"nb", 26}, {"pl", 27}, {"pt", 28},
    {"ro", 29}, {"ru", 30}, {"sr", 31}, {"sk", 32}, {"sl", 33}, {"es", 34}, {"sv", 35}, {"th", 36}, {"tr", 37}, {"uk", 38}, {"vi", 39},
};
} // namespace

// The C and POSIX locales name no language.
std::string SystemInfo::EnvironmentLanguageTag()
{
    const char* const variables[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
    for (const char* variable : variables)
    {
        const char* value = getenv(variable);
        if (value == nullptr || value[0] == '\0')
            continue;
        // Cuts at the first list separator, encoding or modifier: "de_CH:fr" leaves "de_CH", and
        // "C.UTF-8" leaves "C", which is skipped so that the next variable gets its turn.
        std::string tag(value, strcspn(value, ":.@"));
        if (tag.empty() || tag == "C" || tag == "POSIX")
            continue;
        for (char& c : tag)
        {
            if (c == '_')
                c = '-';
        }
        return tag;
    }
    return std::string();
}

namespace SystemInfo
{
int32_t SystemLanguageFromTag(const char* tag)
{
    if (tag == nullptr)
        return kUnknownLanguage;
    std::string normalised(tag);
    // Lets locale spelling match the tables: "zh_TW" becomes "zh-TW" and gives 41, where the
    // two-letter scan alone would give 6.
    for (char& c : normalised)
    {
        if (c == '_')
            c = '-';
    }
    for (const LanguageCode& prefix : kPrefixes)
    {
        if (normalised.compare(0, strlen(prefix.code), prefix.code) == 0)
            return prefix.value;
    }
    if (normalised.size() < 2)
        return kUnknownLanguage;
    for (const LanguageCode& code : kCodes)
    {
        if (normalised.compare(0, 2, code.code) == 0)
            return code.value;
    }
    return kUnknownLanguage;
}

int32_t GetSystemLanguage()
{
    // -1 marks a language not yet asked for. An unknown result, 42, is kept as well, so the query
    // is not repeated and a later change of language goes unnoticed.
    static int32_t s_Language = -1;
    if (s_Language < 0)
        s_Language = SystemLanguageFromTag(KorvaQuerySystemLanguage());
    return s_Language;
}
} // namespace SystemInfo

int32_t SystemInfo::GetGraphicsMemoryMB()
{
    return GraphicsMemoryMBFromPhysical(GetPhysicalMemoryMB());
}

EngineString SystemInfo::GetOperatingSystem()
{
    const char* name = KorvaQuerySystemName();
    const char* version = KorvaQuerySystemVersion();
    // A null name or version becomes empty text, but the space between them stays.
    return EngineString(name != nullptr ? name : "") + " " + (version != nullptr ? version : "");
}

EngineString SystemInfo::GetDeviceModel()
{
    return EngineString(KorvaQueryDeviceModel());
}

EngineString SystemInfo::GetMACAddress()
{
    const char* identifier = KorvaQueryMACAddress();
    return EngineString(identifier != nullptr ? identifier : "");
}

EngineString SystemInfo::GetProcessorType()
{
    struct utsname names;
    // A failed call and an empty machine name get the same fallback, so the result is never empty.
    if (uname(&names) != 0 || names.machine[0] == '\0')
        return EngineString("UNKNOWN");
    return EngineString(names.machine);
}

int32_t SystemInfo::GetProcessorFrequencyMHz()
{
    // A fixed 0, not a measurement: the system is not asked.
    return 0;
}

bool SystemInfo::IsIPhone()
{
    return KorvaIsIPhone();
}
