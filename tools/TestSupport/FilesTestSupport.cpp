/*
 * Gives file tests a way to compare whole folder trees, a file system that lasts for one scope,
 * and a local handler that fails on demand. A snapshot is built by walking the tree recursively
 * into one sorted map, so two trees can be compared with ==. The handler checks its fault settings
 * first and otherwise passes the call on to the real local file system.
 */
#include "tools/TestSupport/FilesTestSupport.h"

#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Runtime/Files/FileEntry.h"
#include "Runtime/Files/FileSystem.h"

namespace
{
// The root stays fixed while relative grows with the depth: item "b" found in relative "a" is
// stored under "a/b". A folder that cannot be opened adds nothing below its own "D" entry.
void SnapshotInto(const std::string& root, const std::string& relative, TreeSnapshot& snapshot)
{
    std::string folder = relative.empty() ? root : root + "/" + relative;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr)
        return;
    while (dirent* item = readdir(dir))
    {
        std::string name = item->d_name;
        if (name == "." || name == "..")
            continue;
        std::string path = relative.empty() ? name : relative + "/" + name;
        std::string full = root + "/" + path;
        struct stat status;
        // lstat describes the link itself; stat would follow it and report the target's type.
        if (lstat(full.c_str(), &status) != 0)
            continue;
        if (S_ISLNK(status.st_mode))
        {
            char target[4096];
            ssize_t length = readlink(full.c_str(), target, sizeof(target));
            // readlink does not end the text with a zero, so the returned length bounds it. A
            // failed read gives -1 and is stored as a bare "L:".
            snapshot[path] = "L:" + std::string(target, length > 0 ? static_cast<size_t>(length) : 0);
        }
        else if (S_ISDIR(status.st_mode))
        {
            snapshot[path] = "D";
            SnapshotInto(root, path, snapshot);
        }
        else
            snapshot[path] = "F:" + ReadFileBytes(full);
    }
    closedir(dir);
}
} // namespace

TreeSnapshot SnapshotTree(const std::string& root)
{
    TreeSnapshot snapshot;
    SnapshotInto(root, "", snapshot);
    return snapshot;
}

FileSystemScope::FileSystemScope()
{
    CreateFileSystem();
    GetFileSystem()->SetCurrentDirectory("");
}

FileSystemScope::~FileSystemScope()
{
    GetFileSystem()->SetCurrentDirectory("");
    DestroyFileSystem();
}

bool PrefixLocalHandler::AcceptsPath(const char* path)
{
    return strncmp(path, m_Prefix.c_str(), m_Prefix.size()) == 0;
}

bool PrefixLocalHandler::Write(FileEntry& entry, uint64_t size, const void* data, uint64_t* bytesWritten)
{
    // Failed writes count too, so with m_FailWriteNumber at 3 only the third write fails and the
    // fourth goes through. The count is at least 1 here, which is why 0 never matches.
    if (++m_Writes == m_FailWriteNumber)
    {
        if (bytesWritten != nullptr)
            *bytesWritten = 0;
        entry.SetErrorCode(kFileErrorOther);
        return false;
    }
    return LocalFileSystemiPhone::Write(entry, size, data, bytesWritten);
}

namespace
{
bool StartsWith(const char* text, const std::string& prefix)
{
    return strncmp(text, prefix.c_str(), prefix.size()) == 0;
}
} // namespace

bool PrefixLocalHandler::Move(FileEntry& source, FileEntry& target)
{
    // True only when exactly one of the two paths lies under the prefix; a move within either side
    // goes ahead.
    bool crosses =
        !m_OtherDevicePrefix.empty() && StartsWith(source.Path(), m_OtherDevicePrefix) != StartsWith(target.Path(), m_OtherDevicePrefix);
    if (m_MovesCrossDevices || crosses)
    {
        source.SetErrorCode(kFileErrorOtherHandler);
        return false;
    }
    return LocalFileSystemiPhone::Move(source, target);
}

bool PrefixLocalHandler::Delete(FileEntry& entry, bool recursive)
{
    // Counts attempts, including those refused below.
    ++m_Deletes;
    if (!m_UndeletableName.empty() && m_UndeletableName == entry.LastPathComponent())
        return false;
    // A refusal by name returns earlier and so does not use up one of the m_FailDeletes.
    if (!m_UndeletablePrefix.empty() && StartsWith(entry.Path(), m_UndeletablePrefix) && m_FailDeletes > 0)
    {
        --m_FailDeletes;
        return false;
    }
    return LocalFileSystemiPhone::Delete(entry, recursive);
}
