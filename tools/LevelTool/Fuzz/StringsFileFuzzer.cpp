// The strings file reader over any bytes: it answers, never crashes, and what
// it accepts keeps every text inside a block of known languages.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/FuzzSupport/FuzzCheck.h"
#include "tools/FuzzSupport/FuzzEntry.h"
#include "tools/LevelTool/LevelCheck.h"
#include "tools/LevelTool/StringsFile.h"

KORVA_FUZZ_ENTRY(StringsFileFuzzer)(const uint8_t* data, size_t size)
{
    StringsFile strings;
    std::string error;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (!ParseStringsFile(text, "fuzz.txt", strings, error))
    {
        KORVA_FUZZ_CHECK(error.rfind("fuzz.txt:", 0) == 0, "an error names the file, line and column");
        return 0;
    }
    for (const StringsText& localized : strings.texts)
    {
        KORVA_FUZZ_CHECK(localized.entries.size() <= strings.languages.size(), "one string per language at most");
        for (const StringsEntry& entry : localized.entries)
            KORVA_FUZZ_CHECK(entry.text.find('\n') == std::string::npos, "a text stays on its line");
    }
    std::vector<std::string> problems;
    LintStrings(strings, "fuzz.txt", problems);
    return 0;
}
