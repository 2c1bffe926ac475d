// The written-files list reader over any bytes: every name it gives is one of
// the tool's own file names (never a path that leaves the data folder), given
// once, and the list it gives reads back the same after it is written again.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/DataTool/Internal/WrittenFiles.h"
#include "tools/FuzzSupport/FuzzCheck.h"
#include "tools/FuzzSupport/FuzzEntry.h"

KORVA_FUZZ_ENTRY(WrittenFilesListFuzzer)(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> names = ParseWrittenFilesList(text);
    for (size_t i = 0; i < names.size(); ++i)
    {
        KORVA_FUZZ_CHECK(IsBuildOutputName(names[i]), "a listed name is one of the tool's");
        // The metadata file and movies sit in subfolders: a name may hold '/', never climb out.
        const std::string wrapped = "/" + names[i] + "/";
        KORVA_FUZZ_CHECK(names[i].front() != '/' && wrapped.find("/../") == std::string::npos && wrapped.find("//") == std::string::npos,
                         "a listed name stays in the folder");
        KORVA_FUZZ_CHECK(std::find(names.begin(), names.begin() + static_cast<std::ptrdiff_t>(i), names[i]) ==
                             names.begin() + static_cast<std::ptrdiff_t>(i),
                         "a name is listed once");
    }
    KORVA_FUZZ_CHECK(ParseWrittenFilesList(FormatWrittenFilesList(names)) == names, "the list reads back as written");
    return 0;
}
