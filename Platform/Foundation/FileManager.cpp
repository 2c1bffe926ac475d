/*
 * Finds the three application folders and marks paths as kept out of backups. GetFolderPath
 * resolves a folder on first use, from the setting, the environment or DefaultPath, and then
 * answers from the cached string until SetFolderPath clears it. The backup functions work on an
 * extended attribute and turn to an in-memory set only where the file system refuses attributes,
 * so those records last no longer than the process. One mutex guards both the cached paths and the
 * set.
 */
#include "Platform/Foundation/FileManager.h"

#include <cerrno>
#include <cstdlib>
#include <limits.h>
#include <mutex>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace FileManager
{
const char* const kExcludedFromBackupAttribute = "user.korva.excluded-from-backup";

namespace
{
constexpr int kFolderCount = 3;

// Lock order: a leaf; nothing else is locked while it is held.
std::mutex s_Mutex;
std::string s_Paths[kFolderCount];
// s_Found means the path is resolved and can be returned as it is; s_Set means it came from
// SetFolderPath, so the environment must not replace it. All three arrays are indexed by the
// Folder value, so kFolderCount has to grow with that enum.
bool s_Found[kFolderCount] = {};
bool s_Set[kFolderCount] = {};
// Paths excluded on a file system without extended attributes.
std::set<std::string> s_RecordedExclusions;

const char* EnvironmentValue(const char* name)
{
    const char* value = getenv(name);
    return (value != nullptr && value[0] != '\0') ? value : nullptr;
}

std::string ExecutableFolder()
{
    char buffer[PATH_MAX];
    // readlink writes no terminating zero, so the string below is built from the returned length.
    ssize_t length = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (length <= 0)
    {
        if (getcwd(buffer, sizeof(buffer)) == nullptr)
            return std::string();
        return std::string(buffer);
    }
    std::string path(buffer, static_cast<size_t>(length));
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return std::string();
    // "/opt/game/app" gives "/opt/game"; for "/app" the slash itself is the folder, where substr
    // would give an empty string.
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// The per-user base of a manual run's data or cache folders.
std::string UserBase(const char* xdgVariable, const char* homeRelative, const char* fallbackLeaf)
{
    // With XDG_DATA_HOME at "/data" this gives "/data/korva", and DefaultPath makes the Library
    // folder "/data/korva/Library".
    if (const char* xdg = EnvironmentValue(xdgVariable))
        return std::string(xdg) + "/korva";
    if (const char* home = EnvironmentValue("HOME"))
        return std::string(home) + "/" + homeRelative + "/korva";
    return "/tmp/korva-" + std::to_string(getuid()) + "/" + fallbackLeaf;
}

std::string DefaultPath(Folder folder)
{
    switch (folder)
    {
    case Folder::Bundle:
        return ExecutableFolder();
    case Folder::Library:
        return UserBase("XDG_DATA_HOME", ".local/share", "Library") + "/Library";
    case Folder::Caches:
        return UserBase("XDG_CACHE_HOME", ".cache", "Caches");
    }
    return std::string();
}

const char* EnvironmentName(Folder folder)
{
    switch (folder)
    {
    case Folder::Bundle:
        return "KORVA_BUNDLE_PATH";
    case Folder::Library:
        return "KORVA_LIBRARY_PATH";
    case Folder::Caches:
        return "KORVA_CACHES_PATH";
    }
    return "";
}

// mkdir -p; failures are left for the folder's users to meet.
void CreateFolders(const std::string& path)
{
    // Starting at 1 skips the leading slash of an absolute path: "/a/b" makes "/a", then "/a/b".
    // Parents must come first, since mkdir makes one level only.
    for (size_t i = 1; i <= path.size(); ++i)
    {
        if (i == path.size() || path[i] == '/')
        {
            std::string prefix = path.substr(0, i);
            if (mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST)
                return;
        }
    }
}

bool IsUnsupported(int error)
{
    return error == ENOTSUP || error == EOPNOTSUPP;
}
} // namespace

std::string GetFolderPath(Folder folder)
{
    int index = static_cast<int>(folder);
    std::lock_guard<std::mutex> lock(s_Mutex);
    if (!s_Found[index])
    {
        if (!s_Set[index])
        {
            const char* value = EnvironmentValue(EnvironmentName(folder));
            s_Paths[index] = value != nullptr ? std::string(value) : DefaultPath(folder);
        }
        // The bundle folder is only read from, so it is never created here.
        if (folder != Folder::Bundle && !s_Paths[index].empty())
            CreateFolders(s_Paths[index]);
        s_Found[index] = true;
    }
    return s_Paths[index];
}

void SetFolderPath(Folder folder, const char* path)
{
    int index = static_cast<int>(folder);
    std::lock_guard<std::mutex> lock(s_Mutex);
    bool set = path != nullptr && path[0] != '\0';
    s_Set[index] = set;
    s_Paths[index] = set ? std::string(path) : std::string();
    // The next GetFolderPath then resolves again, and creates the new folder where that applies.
    s_Found[index] = false;
}

bool SetExcludedFromBackup(const char* path, bool exclude)
{
    if (path == nullptr)
        return false;
    int result = exclude ? setxattr(path, kExcludedFromBackupAttribute, "\1", 1, 0) : removexattr(path, kExcludedFromBackupAttribute);
    // errno is saved at once, before later calls can change it.
    int error = result == 0 ? 0 : errno;
    // Removing an attribute that is not there leaves the wanted state.
    if (!exclude && error == ENODATA)
        error = 0;

    std::lock_guard<std::mutex> lock(s_Mutex);
    if (error == 0)
    {
        // The attribute now holds the answer, so an older record for the path is dropped.
        s_RecordedExclusions.erase(path);
        return true;
    }
    if (!IsUnsupported(error))
        return false;
    struct stat status;
    if (stat(path, &status) != 0)
        return false;
    if (exclude)
        s_RecordedExclusions.insert(path);
    else
        s_RecordedExclusions.erase(path);
    return true;
}

bool IsExcludedFromBackup(const char* path)
{
    if (path == nullptr)
        return false;
    char value = 0;
    ssize_t length = getxattr(path, kExcludedFromBackupAttribute, &value, 1);
    // A longer value does not fit the one-byte buffer and fails with ERANGE, which counts as not
    // excluded, as does a missing attribute.
    if (length >= 0)
        return length == 1 && value == 1;
    if (!IsUnsupported(errno))
        return false;
    std::lock_guard<std::mutex> lock(s_Mutex);
    return s_RecordedExclusions.count(path) != 0;
}
} // namespace FileManager
