/*
 * Answers path questions and does whole-file and directory operations on top of the virtual file
 * system. Most functions first turn the path into its absolute form and then work on an entry
 * built from it, while reading and writing contents goes through a short-lived File. Failures come
 * back as false, zero or an empty string, and only a few of them are also printed or logged.
 * Nothing is cached between calls, so each answer describes the file system at the time of the
 * call.
 */
#include "Runtime/FileUtilities/FileUtilities.h"

#include <cstring>

#include "Runtime/FileUtilities/File.h"
#include "Runtime/FileUtilities/PathNameUtility.h"
#include "Runtime/Files/FileEntry.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Strings/Format.h"
#include "Runtime/Strings/GUID.h"

namespace
{
// The largest string ReadStringFromFile makes.
constexpr uint64_t kMaxStringFileSize = 0x7FFFFFEF;

// With no file system the path comes back unchanged, so callers always get a usable string.
FileString AbsoluteFileString(const char* path)
{
    FileSystem* fileSystem = GetFileSystem();
    return fileSystem != nullptr ? fileSystem->ToAbsolutePath(path) : FileString(path);
}

// The entry of the absolute form of a path.
class AbsoluteEntry
{
public:
    explicit AbsoluteEntry(const char* path) : m_Entry(AbsoluteFileString(path).c_str()) {}
    FileEntry* operator->() { return &m_Entry; }
    FileEntry& Get() { return m_Entry; }

private:
    FileEntry m_Entry;
};

// The path without the leading text and the slashes after it; whole when it does
// not begin with the text.
EngineString WithoutLeading(const char* path, const char* leading)
{
    // Removing "/data/app" from "/data/app/levels/one" leaves "/levels/one", and the loop then
    // drops the slash to give "levels/one".
    const size_t length = strlen(leading);
    if (strncmp(path, leading, length) != 0)
        return EngineString(path);
    const char* rest = path + length;
    while (*rest == '/')
        ++rest;
    return EngineString(rest);
}
} // namespace

EngineString PathToAbsolute(const char* path)
{
    FileString absolute = AbsoluteFileString(path);
    return EngineString(absolute.c_str(), absolute.size());
}

bool IsAbsolutePath(const char* path)
{
    FileSystem* fileSystem = GetFileSystem();
    return fileSystem != nullptr && fileSystem->IsAbsolutePath(path);
}

bool PathExists(const char* path)
{
    if (path[0] == '\0')
        return false;
    return AbsoluteEntry(path)->Exists();
}

bool IsDirectoryCreated(const char* path)
{
    AbsoluteEntry entry(path);
    // A path that does not exist is neither a directory nor a file, so this and IsFileCreated both
    // answer false for it.
    return entry->Exists() && entry->IsDirectory();
}

bool IsFileCreated(const char* path)
{
    AbsoluteEntry entry(path);
    return entry->Exists() && !entry->IsDirectory();
}

bool CreateDirectory(const char* path)
{
    FileString absolute = AbsoluteFileString(path);
    FileEntry entry(absolute.c_str());
    // An existing directory counts as success. A file of that name gives false without the console
    // message, which is printed only when the creation itself fails.
    if (entry.Exists())
        return entry.IsDirectory();
    if (entry.CreateAsDirectory())
        return true;
    FileSystem* fileSystem = GetFileSystem();
    FileString errorText = fileSystem != nullptr ? fileSystem->ErrorText() : FileString();
    PrintConsole("CreateDirectory '%s' failed: %s (current dir: %s)\n", absolute.c_str(), errorText.c_str(),
                 GetCurrentWorkingDirectory().c_str());
    return false;
}

bool CreateDirectoryRecursive(const char* path)
{
    if (path[0] == '\0')
        return CreateDirectory(path);
    // Also ends the recursion. For "a/b/c" with only "a" present, the call for "a/b" finds its
    // parent and creates "a/b", then the outer call creates "a/b/c".
    if (IsDirectoryCreated(path))
        return true;

    const EngineString parent = DeleteLastPathNameComponent(path);
    // An empty parent is the current directory itself: the path is its child. The
    // parent is made first, then the path once, so a parent that never appears
    // cannot send this into an endless recursion.
    if (!parent.empty() && !IsDirectoryCreated(parent.c_str()) && !CreateDirectoryRecursive(parent.c_str()))
        return false;
    if (IsFileCreated(path))
        return false;
    return CreateDirectory(path);
}

bool EnsureDirectoryExists(const char* path)
{
    AbsoluteEntry entry(path);
    if (entry->Exists())
        return entry->IsDirectory();
    // Unlike CreateDirectory, a failure here prints nothing; the caller has only the return value.
    return entry->CreateAsDirectory();
}

bool EnsureFileExists(const char* path)
{
    AbsoluteEntry entry(path);
    if (entry->Exists())
        return !entry->IsDirectory();
    return entry->CreateAsFile();
}

bool DeletePathIfExists(const char* path, bool recursive)
{
    AbsoluteEntry entry(path);
    // False therefore means either that nothing was there or that the deletion failed; callers who
    // need to know which must ask PathExists.
    if (!entry->Exists())
        return false;
    return entry->Delete(recursive);
}

bool DeleteFileOrDirectory(const char* path)
{
    FileSystem* fileSystem = GetFileSystem();
    return fileSystem != nullptr && fileSystem->Delete(AbsoluteFileString(path).c_str(), true);
}

uint64_t GetFileLength(const char* path)
{
    return AbsoluteEntry(path)->Size();
}

bool SetFileAttributes(const char* path, uint32_t bits, uint32_t mask)
{
    // The order changes here: this function takes bits before mask, while SetFlags is handed mask
    // before bits. Both are uint32_t, so a mix-up would still compile.
    return AbsoluteEntry(path)->SetFlags(mask, bits);
}

bool IsFileLocked(const char* path)
{
    FileEntry entry(path);
    return entry.IsLocked();
}

bool ReadStringFromFile(EngineString* out, const char* path)
{
    AbsoluteEntry entry(path);
    const uint64_t size = entry->Size();
    File file;
    const bool opened = file.Open(entry.Get(), 0);
    // Either failure leaves the caller's string as it was. If the file did open, its destructor
    // closes it on this return.
    if (size > kMaxStringFileSize || !opened)
        return false;

    // The string is sized first because the read fills its storage directly. An empty file skips
    // the read and yields an empty string and true.
    out->resize(static_cast<size_t>(size));
    const uint64_t bytesRead = size > 0 ? file.Read(out->data(), size) : 0;
    file.Close();
    if (bytesRead != size)
    {
        // After a short read the string is emptied, so a partial text is never handed out. The
        // caller's earlier contents are gone by then.
        out->clear();
        return false;
    }
    return true;
}

bool WriteBytesToFile(const void* data, uint64_t size, const char* path)
{
    File file;
    if (!file.Open(path, 1))
        return false;
    // The close is attempted even after a failed write, and both must succeed for a true answer.
    const bool written = file.Write(data, size);
    // Buffered bytes reach the disk at the close, so a failed close loses data.
    const bool closed = file.Close();
    return written && closed;
}

bool ReadBytesFromFile(const char* path, void* buffer, uint64_t position, uint64_t size)
{
    // The path is used as given here, not made absolute first.
    FileEntry entry(path);
    File file;
    if (!file.Open(entry, 0))
        return false;
    const uint64_t bytesRead = file.Read(position, buffer, size);
    file.Close();
    // Asking for 16 bytes where only 10 remain returns false, though the 10 bytes read are already
    // in the buffer.
    return bytesRead == size;
}

bool GetFolderContents(const char* path, uint32_t filter, PathSet& contents, int32_t form, const char* prefix)
{
    FileSystem* fileSystem = GetFileSystem();
    if (fileSystem == nullptr)
        return false;
    FileEntryInfoList children;
    const bool listed = fileSystem->Enumerate(AbsoluteFileString(path).c_str(), children, false, filter);

    const FileString currentDirectory = GetCurrentWorkingDirectory();
    // Children are added even when the listing reported failure, so contents may hold some entries
    // alongside a false result. The set is not cleared first, so one set can collect several
    // folders.
    for (const FileEntryInfo& child : children)
    {
        switch (form)
        {
        case kFolderContentsRelativeToCurrentDirectory:
            contents.insert(WithoutLeading(child.m_Path, currentDirectory.c_str()));
            break;
        case kFolderContentsRelativeToPrefix:
            contents.insert(WithoutLeading(child.m_Path, prefix));
            break;
        case kFolderContentsFullPath:
            contents.insert(EngineString(child.m_Path));
            break;
        // An unknown form adds nothing, yet the result still says whether the listing worked.
        default:
            break;
        }
    }
    return listed;
}

bool GetFolderContentsAtPath(const char* path, PathSet& contents, int32_t form, const char* prefix)
{
    return GetFolderContents(path, 0, contents, form, prefix);
}

void SetCurrentDirectory(const char* path)
{
    FileSystem* fileSystem = GetFileSystem();
    // Without a file system the request is dropped silently.
    if (fileSystem != nullptr)
        fileSystem->SetCurrentDirectory(path);
}

void ResetCurrentDirectory()
{
    SetCurrentDirectory("");
}

EngineString CreateTemporaryCacheDirectory(const char* base, int attempts)
{
    // Each round draws a new GUID, so a name that is taken or cannot be created is not tried
    // again. With attempts at zero or below, the loop is skipped and the empty string is returned.
    for (int attempt = 0; attempt < attempts; ++attempt)
    {
        GUID guid;
        NewGUID(guid);
        // No separator is added: base "tmp/" places the directory inside tmp, while "tmp" gives a
        // sibling whose name begins with tmp.
        EngineString candidate(base);
        const std::string text = GUIDToString(guid);
        candidate.append(text.data(), text.size());

        AbsoluteEntry entry(candidate.c_str());
        if (entry->Exists())
        {
            WarningString(Format("Temporary cache directory '%s' exists", candidate.c_str()));
            continue;
        }
        // The caller gets the path as built from base, not the absolute form used to create it.
        if (entry->CreateAsDirectory())
            return candidate;
        WarningString(Format("Failed to create temporary cache directory '%s'", candidate.c_str()));
    }
    // An empty string is the sign that every attempt failed; the warnings above say why.
    return EngineString();
}
