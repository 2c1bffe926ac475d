/*
 * Builds temporary folders, fills them with repeatable bytes, reduces a folder tree to a snapshot
 * that can be compared, and supplies a local handler that fails on request. The helpers write and
 * read through stdio, not through the file system under test, so a handler's write count holds
 * just what the tested code wrote. The handler counts calls, refuses the chosen ones and passes
 * the others on to the local file system.
 */
#include "Runtime/Files/Tests/Common/FilesTestSupport.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

#include "Runtime/Files/FileEntry.h"
#include "Runtime/Files/FileSystem.h"

TempFolder::TempFolder(const char* base)
{
    std::string pattern = std::string(base) + "/korva-files-XXXXXX";
    // mkdtemp replaces the X's in place, so it needs the string's own writable buffer.
    char* made = mkdtemp(pattern.data());
    if (made == nullptr)
        throw std::runtime_error("mkdtemp failed");
    m_Path = made;
}

TempFolder::~TempFolder()
{
    // FTW_DEPTH visits a folder after its contents, since remove() fails on a folder that still
    // holds something. FTW_PHYS removes a link itself and leaves what it points to. A non-zero
    // result from remove() ends the walk.
    nftw(m_Path.c_str(), [](const char* path, const struct stat*, int, FTW*) { return remove(path); }, 16, FTW_DEPTH | FTW_PHYS);
}

void WriteFileBytes(const std::string& path, const std::string& bytes)
{
    FILE* file = fopen(path.c_str(), "wb");
    if (file == nullptr)
        throw std::runtime_error("cannot write " + path);
    if (!bytes.empty())
        fwrite(bytes.data(), 1, bytes.size(), file);
    fclose(file);
}

std::string ReadFileBytes(const std::string& path)
{
    FILE* file = fopen(path.c_str(), "rb");
    if (file == nullptr)
        return "<missing>";
    std::string bytes;
    char buffer[65536];
    size_t count;
    while ((count = fread(buffer, 1, sizeof(buffer), file)) > 0)
        bytes.append(buffer, count);
    fclose(file);
    return bytes;
}

void MakeFolder(const std::string& path)
{
    if (mkdir(path.c_str(), 0755) != 0 && errno != EEXIST)
        throw std::runtime_error("cannot make " + path);
}

bool PathExists(const std::string& path)
{
    struct stat status;
    // lstat does not follow links, so a dangling link still counts as existing.
    return lstat(path.c_str(), &status) == 0;
}

std::string PatternBytes(size_t size, unsigned seed)
{
    std::string bytes(size, '\0');
    uint32_t state = seed * 2654435761u + 1;
    for (size_t i = 0; i < size; ++i)
    {
        state = state * 1664525u + 1013904223u;
        // The top byte is taken because the low bits of such a generator repeat after short
        // periods. Seed 0 starts at state 1, steps to 1015568748 and gives 60, the character '<'.
        bytes[i] = static_cast<char>(state >> 24);
    }
    return bytes;
}

namespace
{
void SnapshotInto(const std::string& root, const std::string& relative, TreeSnapshot& snapshot)
{
    std::string folder = relative.empty() ? root : root + "/" + relative;
    DIR* dir = opendir(folder.c_str());
    // A folder that cannot be opened adds nothing, so a missing root and an empty one give equal
    // snapshots.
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
        if (lstat(full.c_str(), &status) != 0)
            continue;
        if (S_ISLNK(status.st_mode))
        {
            char target[4096];
            ssize_t length = readlink(full.c_str(), target, sizeof(target));
            // readlink adds no terminator, so its length bounds the string; a failure is recorded
            // as a bare "L:".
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
}

TreeSnapshot SnapshotTree(const std::string& root)
{
    TreeSnapshot snapshot;
    SnapshotInto(root, "", snapshot);
    return snapshot;
}

FileSystemScope::FileSystemScope()
{
    CreateFileSystem();
}

FileSystemScope::~FileSystemScope()
{
    DestroyFileSystem();
}

bool PrefixLocalHandler::AcceptsPath(const char* path)
{
    return strncmp(path, m_Prefix.c_str(), m_Prefix.size()) == 0;
}

bool PrefixLocalHandler::Write(FileEntry& entry, uint64_t size, const void* data, uint64_t* bytesWritten)
{
    // Counted before the comparison, so 1 fails the first write; the writes after the failing one
    // go through again.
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
}

bool PrefixLocalHandler::Move(FileEntry& source, FileEntry& target)
{
    // True when exactly one end lies under the prefix. With the prefix "/t/source", a move to
    // "/t/target" crosses, but one to "/t/source.tmp" does not, because the match is on plain
    // text.
    bool crosses = !m_OtherDevicePrefix.empty() && StartsWith(source.Path(), m_OtherDevicePrefix) != StartsWith(target.Path(), m_OtherDevicePrefix);
    if (m_MovesCrossDevices || crosses)
    {
        source.SetErrorCode(kFileErrorOtherHandler);
        return false;
    }
    return LocalFileSystemiPhone::Move(source, target);
}

bool PrefixLocalHandler::Delete(FileEntry& entry, bool recursive)
{
    ++m_Deletes;
    if (!m_UndeletableName.empty() && m_UndeletableName == entry.LastPathComponent())
        return false;
    // Each refusal uses up one of m_FailDeletes, so later deletions under the prefix succeed; the
    // name check above has no such limit.
    if (!m_UndeletablePrefix.empty() && StartsWith(entry.Path(), m_UndeletablePrefix) && m_FailDeletes > 0)
    {
        --m_FailDeletes;
        return false;
    }
    return LocalFileSystemiPhone::Delete(entry, recursive);
}
