/*
 * Creates directories, reports the current one and lists a directory by wildcard, turning errno
 * values into the layer's error codes. A listing first gathers matching names into a set, then
 * asks File for the attributes of each and keeps the paths that fit the mask. The set merges the
 * two matching passes, so results come out sorted by byte value and without duplicates.
 */
#include "os/Directory.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "os/ErrorCodes.h"
#include "os/File.h"
#include "utils/PathUtils.h"
#include "utils/StringUtils.h"

namespace tarvic::os
{
namespace
{
// Adds the matching names of the directory to the set; false with the error
// when the directory cannot be opened.
// A missing directory is reported against the whole request, so it reads as
// "path not found".
bool CollectMatches(const std::string& request, const std::string& directory, const std::string& pattern, std::set<std::string>& names,
                    int* error)
{
    DIR* dir = opendir(directory.c_str());
    if (dir == nullptr)
    {
        *error = PathErrnoToErrorCode(request, errno);
        return false;
    }
    // An empty pattern matches nothing, but the directory has still been opened, so a missing one
    // is reported all the same.
    if (!pattern.empty())
    {
        const std::string collapsed = utils::CollapseWildcards(pattern);
        while (const dirent* entry = readdir(dir))
        {
            if (utils::MatchWildcard(entry->d_name, collapsed))
                names.insert(entry->d_name);
        }
    }
    closedir(dir);
    return true;
}
} // namespace

std::string Directory::GetCurrent(int* error)
{
    char buffer[1025];
    // A path that does not fit in 1024 characters plus the terminator fails with ERANGE, which
    // FileErrnoToErrorCode turns into its general failure.
    if (getcwd(buffer, sizeof(buffer)) == nullptr)
    {
        *error = FileErrnoToErrorCode(errno);
        return std::string();
    }
    *error = kErrorCodeSuccess;
    return buffer;
}

bool Directory::Create(const std::string& path, int* error)
{
    // Makes the last level only; a missing parent is reported as path not found. The umask is
    // taken off the permissions.
    if (mkdir(path.c_str(), 0777) != 0)
    {
        *error = PathErrnoToErrorCode(path, errno);
        return false;
    }
    *error = kErrorCodeSuccess;
    return true;
}

std::vector<std::string> Directory::GetFileSystemEntries(const std::string& pathWithPattern, int attributes, int attributeMask, int* error)
{
    const std::string directory = utils::PathUtils::DirectoryName(pathWithPattern);
    const std::string pattern = utils::PathUtils::Basename(pathWithPattern);
    std::set<std::string> names;
    std::vector<std::string> result;
    if (!CollectMatches(pathWithPattern, directory, pattern, names, error))
        return result;
    // A trailing ".*" also has to match names without an extension, so "readme.*" runs a second
    // pass with "readme" and finds both "readme.txt" and "readme".
    if (utils::StringUtils::EndsWith(pattern, ".*") &&
        !CollectMatches(pathWithPattern, directory, pattern.substr(0, pattern.size() - 2), names, error))
        return result;
    for (const std::string& name : names)
    {
        if (name == "." || name == "..")
            continue;
        const std::string path = utils::PathUtils::Combine(directory, name);
        int attributeError = 0;
        const uint32_t found = File::GetFileAttributes(path, &attributeError);
        // An entry whose attributes cannot be read, perhaps because it has just been deleted, is
        // left out without failing the listing. With the directory bit in the mask but not in
        // attributes, only non-directories stay.
        if (attributeError == kErrorCodeSuccess && (found & static_cast<uint32_t>(attributeMask)) == static_cast<uint32_t>(attributes))
            result.push_back(path);
    }
    *error = kErrorCodeSuccess;
    return result;
}
} // namespace tarvic::os
