/*
 * Decides which file names count as output of a build, and writes and reads the list of them that
 * is kept between builds. The list is text with one name per line. Reading puts every line through
 * the same name check, so an edited or damaged list can only yield names of a form the build uses.
 */
#include "tools/DataTool/Internal/WrittenFiles.h"

#include <algorithm>
#include <cstring>

#include "tools/ArchiveTool/ArchiveTool.h"
#include "tools/DataTool/Internal/DataFiles.h"

namespace
{
// The size test demands at least one digit and keeps prefix and suffix from overlapping: "level"
// is refused, "level12" leaves "12". It also comes first so that the subtraction below cannot wrap
// around.
bool IsDigitsBetween(std::string_view name, std::string_view prefix, std::string_view suffix)
{
    if (name.size() <= prefix.size() + suffix.size() || name.substr(0, prefix.size()) != prefix ||
        name.substr(name.size() - suffix.size()) != suffix)
        return false;
    const std::string_view digits = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    return std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}
} // namespace

bool IsSafeRelativeName(std::string_view name)
{
    // The archive's node-path rule, and no control character in a file name.
    const std::string path(name);
    // The cast keeps bytes from 0x80 up, as in UTF-8 names, from turning negative and passing for
    // control characters.
    return IsSafeNodePath(path) &&
           std::none_of(path.begin(), path.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

bool IsBuildOutputName(std::string_view name)
{
    return name == kGlobalManagersFile || name == kGlobalManagersAssetsFile || name == kDefaultResourcesFile ||
           name == kPlayerDataArchiveFile || name == kManagedMetadataFile || IsDigitsBetween(name, "level", "") ||
           IsDigitsBetween(name, "sharedassets", ".assets") || IsDigitsBetween(name, "sharedassets", ".stream") ||
           (name.substr(0, 4) == "Raw/" && IsSafeRelativeName(name.substr(4)));
}

std::string FormatWrittenFilesList(const std::vector<std::string>& names)
{
    std::string text = "# The files korva-data wrote here in its last build; the next build removes only these.\n";
    for (const std::string& name : names)
        text += name + "\n";
    return text;
}

std::vector<std::string> ParseWrittenFilesList(std::string_view text)
{
    std::vector<std::string> names;
    size_t start = 0;
    while (start < text.size())
    {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        // The CR goes before the name check, which would otherwise refuse "level0\r".
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // The heading line gets no special treatment; it is dropped by this check. A repeated name
        // keeps its first place.
        if (IsBuildOutputName(line) && std::find(names.begin(), names.end(), line) == names.end())
            names.emplace_back(line);
        // For a last line without a newline this steps past the end of the text, which ends the
        // loop.
        start = end + 1;
    }
    return names;
}
