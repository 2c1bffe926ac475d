/*
 * Implements file access on POSIX calls, plus iPhone variants of the folder lookups and the backup
 * attribute. Open stores a C stream on the entry, the transfer methods take it from there and
 * Close clears it, while queries such as Exists and IsDirectory work on the path and need no open
 * file. Transfers leave their outcome in the entry's error code. Directory creation keeps its
 * failure reason per thread, so GetLastErrorText has to be called on the same thread and before
 * another creation there.
 */
#include "Runtime/Files/LocalFileSystem.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <stdio.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "Platform/Foundation/FileManager.h"
#include "Runtime/Files/FileEntry.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/Internal/FilesInternal.h"
#include "Runtime/Logging/LogAssert.h"

using FilesInternal::JoinPath;

namespace
{
// The system's reason for this thread's last failed directory creation, 0 after
// one that succeeded; what GetLastErrorText says.
thread_local int s_LocalLastError = 0;

// The per-user configuration folder under HOME.
const char* const kUserConfigFolderName = ".config/korva";

FILE* Stream(const FileEntry& entry)
{
    return static_cast<FILE*>(entry.GetOpenFile());
}

// The entry's stream for a read or write, with the caller's byte count zeroed
// first so that a failure reports nothing transferred.
FILE* BeginTransfer(const FileEntry& entry, uint64_t* transferred)
{
    if (transferred != nullptr)
        *transferred = 0;
    return Stream(entry);
}

// False, with the error on the entry, when the stream cannot be placed at the position.
bool SeekForTransfer(FileEntry& entry, FILE* stream, uint64_t position)
{
    // The range test comes first: a position above INT64_MAX would turn negative as a signed
    // offset. In that case fseeko has not run and errno says nothing, so EINVAL is supplied
    // instead.
    if (position > static_cast<uint64_t>(INT64_MAX) || fseeko(stream, static_cast<off_t>(position), SEEK_SET) != 0)
    {
        entry.SetErrorCode(FileErrorFromErrno(position > static_cast<uint64_t>(INT64_MAX) ? EINVAL : errno));
        return false;
    }
    return true;
}

// Reports the bytes moved and puts the stream's state on the entry; false when the
// stream failed, whose error flag is then cleared for the next operation.
bool EndTransfer(FileEntry& entry, FILE* stream, size_t count, uint64_t* transferred)
{
    if (transferred != nullptr)
        *transferred = count;
    // A short count alone is no failure. Reading 100 bytes from a file with 40 left reports 40 and
    // ends with kFileErrorNone, because only the stream's error flag is consulted.
    if (ferror(stream))
    {
        entry.SetErrorCode(FileErrorFromErrno(errno));
        clearerr(stream);
        return false;
    }
    entry.SetErrorCode(kFileErrorNone);
    return true;
}

// True when the path is a directory or was created as one; a failure prints the
// console message of directory creation.
bool CreateDirectoryWithMessage(const FileString& path)
{
    FileSystem* fileSystem = GetFileSystem();
    FileString absolute = fileSystem != nullptr ? fileSystem->ToAbsolutePath(path.c_str()) : path;
    FileEntry entry(absolute.c_str());
    if (entry.Exists())
        return entry.IsDirectory();
    if (entry.CreateAsDirectory())
        return true;
    FileString errorText = fileSystem != nullptr ? fileSystem->GetLastErrorText() : FileString();
    PrintConsole("CreateDirectory '%s' failed: %s (current dir: %s)\n", absolute.c_str(), errorText.c_str(),
                 GetCurrentWorkingDirectory().c_str());
    return false;
}
} // namespace

// Folds system errors into the few codes an entry carries. An error without a case of its own,
// such as ENOSPC, becomes kFileErrorOther, so the exact reason is lost after this point.
uint32_t FileErrorFromErrno(int error)
{
    switch (error)
    {
    case 0:
        return kFileErrorNone;
    case EPERM:
    case EACCES:
        return kFileErrorAccessDenied;
    case ENOENT:
        return kFileErrorNotFound;
    case EXDEV:
        return kFileErrorOtherHandler;
    default:
        return kFileErrorOther;
    }
}

// The last argument is ignored. The entry is bound to this handler whether or not the open
// succeeds; a failure leaves it with a null stream and a code other than kFileErrorNone.
bool LocalFileSystemPosix::Open(FileEntry& entry, uint32_t mode, uint32_t)
{
    // An entry opened twice would otherwise drop its first stream.
    if (entry.GetOpenFile() != nullptr)
        Close(entry);

    FILE* stream = nullptr;
    int error = 0;
    switch (mode)
    {
    case kFileOpenRead:
        stream = fopen(entry.Path(), "rb");
        break;
    case kFileOpenWrite:
        stream = fopen(entry.Path(), "wb");
        break;
    case kFileOpenReadWrite:
        // The existing file is tried first because 'w+b' would empty it; the second call is how a
        // missing file gets created.
        stream = fopen(entry.Path(), "r+b");
        if (stream == nullptr)
            stream = fopen(entry.Path(), "w+b");
        break;
    case kFileOpenAppend:
        stream = fopen(entry.Path(), "ab");
        // Where a stream opened for appending first stands depends on the C library. Seeking makes
        // Position report the end of the file at once.
        if (stream != nullptr && fseeko(stream, 0, SEEK_END) != 0)
        {
            // Saved before fclose, which may change errno.
            error = errno;
            fclose(stream);
            stream = nullptr;
        }
        break;
    default:
        error = EINVAL;
        break;
    }
    // A null stream must not carry error 0, since FileErrorFromErrno would turn that into success.
    if (stream == nullptr && error == 0)
        error = errno != 0 ? errno : EINVAL;

    entry.SetHandler(this);
    entry.SetIOHandler(this);
    entry.SetOpenFile(stream);
    entry.SetErrorCode(stream != nullptr ? kFileErrorNone : FileErrorFromErrno(error));
    return entry.GetErrorCode() == kFileErrorNone;
}

// Reaching the end of the file is no failure here: the result is true with a short or zero count,
// so callers must look at bytesRead. Read, by contrast, answers false when nothing came.
bool LocalFileSystemPosix::ReadAt(FileEntry& entry, uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    FILE* stream = BeginTransfer(entry, bytesRead);
    if (stream == nullptr || !SeekForTransfer(entry, stream, position))
        return false;
    size_t count = fread(buffer, 1, static_cast<size_t>(size), stream);
    EndTransfer(entry, stream, count, bytesRead);
    return entry.GetErrorCode() == kFileErrorNone;
}

// True only when at least one byte was read; the end of the file is false with code 0.
bool LocalFileSystemPosix::Read(FileEntry& entry, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    FILE* stream = BeginTransfer(entry, bytesRead);
    if (stream == nullptr)
        return false;
    size_t count = fread(buffer, 1, static_cast<size_t>(size), stream);
    if (!EndTransfer(entry, stream, count, bytesRead))
        return false;
    return count > 0;
}

bool LocalFileSystemPosix::WriteAt(FileEntry& entry, uint64_t position, uint64_t size, const void* data, uint64_t* bytesWritten)
{
    FILE* stream = BeginTransfer(entry, bytesWritten);
    if (stream == nullptr || !SeekForTransfer(entry, stream, position))
        return false;
    return Write(entry, size, data, bytesWritten);
}

bool LocalFileSystemPosix::Write(FileEntry& entry, uint64_t size, const void* data, uint64_t* bytesWritten)
{
    FILE* stream = BeginTransfer(entry, bytesWritten);
    if (stream == nullptr)
        return false;
    size_t count = fwrite(data, 1, static_cast<size_t>(size), stream);
    EndTransfer(entry, stream, count, bytesWritten);
    return entry.GetErrorCode() == kFileErrorNone;
}

bool LocalFileSystemPosix::Close(FileEntry& entry)
{
    FILE* stream = Stream(entry);
    if (stream == nullptr)
        return true;
    // Cleared before fclose because the stream may not be used again even when closing fails. A
    // second Close then finds no stream and returns true.
    entry.SetOpenFile(nullptr);
    entry.SetErrorCode(kFileErrorNone);
    // fclose writes out buffered data, so a write that seemed to succeed can still fail here.
    if (fclose(stream) != 0)
        entry.SetErrorCode(FileErrorFromErrno(errno));
    return entry.GetErrorCode() == kFileErrorNone;
}

// An origin other than 1, 2 and 3 is taken as 1.
bool LocalFileSystemPosix::Seek(FileEntry& entry, int64_t offset, int32_t origin)
{
    FILE* stream = Stream(entry);
    if (stream == nullptr)
        return false;
    int whence = SEEK_SET;
    if (origin == kFileSeekCurrent)
        whence = SEEK_CUR;
    else if (origin == kFileSeekEnd)
        whence = SEEK_END;
    return fseeko(stream, static_cast<off_t>(offset), whence) == 0;
}

uint64_t LocalFileSystemPosix::Position(FileEntry& entry)
{
    FILE* stream = Stream(entry);
    if (stream == nullptr)
        return 0;
    off_t position = ftello(stream);
    return position < 0 ? 0 : static_cast<uint64_t>(position);
}

// Cuts or extends by path, so the entry need not be open. If it is, the flush comes first;
// otherwise buffered bytes could be written after the cut and lengthen the file again.
bool LocalFileSystemPosix::SetLength(FileEntry& entry, uint64_t length)
{
    if (FILE* stream = Stream(entry))
        fflush(stream);
    return length <= static_cast<uint64_t>(INT64_MAX) && truncate(entry.Path(), static_cast<off_t>(length)) == 0;
}

uint64_t LocalFileSystemPosix::Size(FileEntry& entry)
{
    // Bytes still in the stream's buffer count too.
    if (FILE* stream = Stream(entry))
        fflush(stream);
    struct stat status;
    if (stat(entry.Path(), &status) != 0)
        return 0;
    return static_cast<uint64_t>(status.st_size);
}

bool LocalFileSystemPosix::AcceptsPath(const char*)
{
    return true;
}

// "~" becomes the home folder; a relative path is joined to the current directory.
FileString LocalFileSystemPosix::ToAbsolutePath(const char* path)
{
    if (IsAbsolutePath(path))
        return FileString(path);
    if (path[0] == '~')
    {
        FileString result = HomeFolder();
        result += path + 1;
        return result;
    }
    return JoinPath(GetCurrentWorkingDirectory().c_str(), path);
}

bool LocalFileSystemPosix::IsAbsolutePath(const char* path)
{
    return path != nullptr && path[0] == '/';
}

void LocalFileSystemPosix::Bind(FileEntry& entry)
{
    entry.SetHandler(this);
    entry.SetIOHandler(this);
}

void LocalFileSystemPosix::Unbind(FileEntry&)
{
}

const char* LocalFileSystemPosix::Name()
{
    return "Local";
}

// Backslashes count as slashes and trailing ones are dropped before cutting, so 'a\b\' gives 'a'.
// '/abc' gives true with an empty parent, while 'abc' gives false and leaves parent unchanged.
bool LocalFileSystemPosix::ParentPath(const char* path, FileString& parent)
{
    FileString copy(path);
    for (char& c : copy)
    {
        if (c == '\\')
            c = '/';
    }
    while (!copy.empty() && copy.back() == '/')
        copy.pop_back();
    size_t slash = copy.rfind('/');
    if (slash == FileString::npos)
        return false;
    parent.assign(copy, 0, slash);
    return true;
}

// A backslash counts only when the path has no slash: 'a\b' gives 'b', but 'a/b\c' gives 'b\c'.
// The result points into the given path and lives no longer than it does.
const char* LocalFileSystemPosix::LastPathComponent(const char* path)
{
    const char* separator = strrchr(path, '/');
    if (separator == nullptr)
        separator = strrchr(path, '\\');
    return separator != nullptr ? separator + 1 : path;
}

bool LocalFileSystemPosix::IsDirectory(FileEntry& entry)
{
    struct stat status;
    return stat(entry.Path(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool LocalFileSystemPosix::IsMarked(FileEntry&)
{
    return false;
}

bool LocalFileSystemPosix::IsSymLink(FileEntry& entry)
{
    struct stat status;
    return lstat(entry.Path(), &status) == 0 && S_ISLNK(status.st_mode);
}

DateTime LocalFileSystemPosix::LastModified(FileEntry& entry)
{
    struct stat status;
    if (stat(entry.Path(), &status) != 0)
        return DateTime();
    return DateTime::FromSeconds(status.st_mtime);
}

// A file is locked when it cannot be opened for reading or another holder keeps it
// locked; a folder when anything inside it is.
bool LocalFileSystemPosix::IsLocked(FileEntry& entry)
{
    if (IsDirectory(entry) && Exists(entry))
    {
        FileEntryInfoList contents;
        EnumerateInto(entry.Path(), contents, false, nullptr, 0);
        for (const FileEntryInfo& info : contents)
        {
            FileEntry child(info.m_Path);
            if (child.IsLocked())
                return true;
        }
        return false;
    }
    if (!Exists(entry))
        return false;

    FileEntry probe(entry);
    if (!Open(probe, kFileOpenRead, 0))
        return true;
    // flock ties a lock to the opened file and not to the process, so this test also notices a
    // lock taken through another stream of the same program. LOCK_NB makes it return at once
    // instead of waiting.
    bool locked = flock(fileno(Stream(probe)), LOCK_EX | LOCK_NB) != 0;
    if (!locked)
        flock(fileno(Stream(probe)), LOCK_UN);
    Close(probe);
    return locked;
}

bool LocalFileSystemPosix::ReservedTest(FileEntry&, uint32_t)
{
    return false;
}

// No attributes on a plain POSIX system: true without effect.
bool LocalFileSystemPosix::SetFlags(FileEntry&, uint32_t, uint32_t)
{
    return true;
}

// Creates an empty file; fails when the path already exists.
bool LocalFileSystemPosix::CreateAsFile(FileEntry& entry)
{
    // "x": an existing file is left as it is and the creation fails.
    FILE* stream = fopen(entry.Path(), "wx");
    if (stream == nullptr)
        return false;
    fclose(stream);
    return true;
}

// Creates one level only, so a missing parent makes it fail. For a path that already exists the
// answer is false but the stored error is 0, which leaves GetLastErrorText empty.
bool LocalFileSystemPosix::CreateAsDirectory(FileEntry& entry)
{
    const bool made = mkdir(entry.Path(), 0755) == 0;
    // An existing entry is the caller's to judge (a folder is what it wanted).
    s_LocalLastError = made || errno == EEXIST ? 0 : errno;
    return made;
}

// A recursive delete sends each child through its own handler and answers whether
// the whole tree went. Symbolic links are unlinked, never followed.
bool LocalFileSystemPosix::Delete(FileEntry& entry, bool recursive)
{
    // IsDirectory follows links, so a link to a folder passes as a folder. The IsSymLink test
    // sends it to unlink and spares the target's contents.
    if (!IsDirectory(entry) || IsSymLink(entry))
        return unlink(entry.Path()) == 0;

    bool childrenDeleted = true;
    if (recursive)
    {
        FileEntryInfoList contents;
        // The list is complete before the first child is deleted, so the directory does not change
        // while it is being read.
        EnumerateInto(entry.Path(), contents, false, nullptr, 0);
        for (const FileEntryInfo& info : contents)
        {
            // Each child goes through the handler that serves its path.
            FileEntry child(info.m_Path);
            FileSystemHandler* handler = child.GetHandler();
            if (handler == nullptr || !handler->Delete(child, true))
                childrenDeleted = false;
        }
    }
    // rmdir removes only an empty folder, so without recursive a folder with contents gives false.
    // It is tried even after a child failed, and childrenDeleted then keeps the result false.
    return rmdir(entry.Path()) == 0 && childrenDeleted;
}

bool LocalFileSystemPosix::DeleteRecursive(FileEntry& entry)
{
    return Delete(entry, true);
}

bool LocalFileSystemPosix::Canonicalize(FileEntry& entry, FileEntry& result)
{
    // realpath resolves links and '..' and needs the path to exist. Given a null buffer it
    // allocates the result with malloc, hence the free below.
    char* resolved = realpath(entry.Path(), nullptr);
    if (resolved == nullptr)
        return false;
    result.Set(resolved);
    free(resolved);
    return result.Path()[0] != '\0';
}

// An advisory whole-file lock on the entry's stream (opened in mode 2 when needed).
bool LocalFileSystemPosix::Lock(FileEntry& entry, uint32_t mode)
{
    if (mode != kFileLockRelease)
    {
        if (Stream(entry) == nullptr && !Open(entry, kFileOpenReadWrite, 0))
            return false;
        // The caller's mode is used directly as the flock operation, so its values must match
        // LOCK_SH and LOCK_EX. A lock held elsewhere fails at once, and the entry is then closed.
        if (flock(fileno(Stream(entry)), static_cast<int>(mode) | LOCK_NB) == 0)
            return true;
        Close(entry);
        return false;
    }
    FILE* stream = Stream(entry);
    if (stream != nullptr && flock(fileno(stream), LOCK_UN | LOCK_NB) == 0)
        return Close(entry);
    return false;
}

bool LocalFileSystemPosix::Copy(FileEntry& source, FileEntry& target)
{
    FileAccessor reader;
    FileAccessor writer;
    // The source is opened first and a failure there skips the second open, so a missing source
    // does not empty an existing target.
    if (!reader.Open(source, kFileOpenRead) || !writer.Open(target, kFileOpenWrite))
        return false;
    return FilesInternal::CopyOpenFile(reader, writer, reader.Size());
}

// A rename of the absolute paths; across devices it fails with code 10.
bool LocalFileSystemPosix::Move(FileEntry& source, FileEntry& target)
{
    FileString from = ToAbsolutePath(source.Path());
    FileString to = ToAbsolutePath(target.Path());
    int result = rename(from.c_str(), to.c_str());
    source.SetErrorCode(result == 0 ? kFileErrorNone : FileErrorFromErrno(errno));
    return source.GetErrorCode() == kFileErrorNone;
}

FileReservedValue LocalFileSystemPosix::ReservedValue(FileEntry&)
{
    return FileReservedValue();
}

bool LocalFileSystemPosix::IsAccessible(FileEntry& entry, uint32_t access)
{
    if (access & 1)
        return false;
    return Exists(entry);
}

// Elements in the platform's directory order, each directory before its contents.
// A recursive enumeration does not descend through symbolic links.
bool LocalFileSystemPosix::Enumerate(FileEntry& entry, FileEntryInfoList& list, bool recursive, uint32_t* counter, uint32_t filter)
{
    return EnumerateInto(entry.Path(), list, recursive, counter, filter);
}

// Appends to the list and calls itself for subfolders, holding one directory open per level. An
// unreadable subfolder or an overlong path stops the whole walk with false, but the items added so
// far stay in the list.
bool LocalFileSystemPosix::EnumerateInto(const char* directory, FileEntryInfoList& list, bool recursive, uint32_t* counter, uint32_t filter)
{
    DIR* folder = opendir(directory);
    if (folder == nullptr)
        return false;
    FileString prefix(directory);
    if (prefix.empty() || prefix.back() != '/')
        prefix += '/';

    bool ok = true;
    while (dirent* item = readdir(folder))
    {
        const char* name = item->d_name;
        if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0)
            continue;
        FileString path = prefix + name;
        FileEntryInfo info;
        if (!FilesInternal::CopyPathInto(info.m_Path, path.c_str()))
        {
            ok = false;
            break;
        }
        struct stat status;
        // stat fails for a link whose target is missing. The item is still listed, as a
        // non-directory with a default date.
        bool known = stat(info.m_Path, &status) == 0;
        info.m_IsDirectory = known && S_ISDIR(status.st_mode);
        info.m_LastModified = known ? DateTime::FromSeconds(status.st_mtime) : DateTime();
        // The status above follows links, so it cannot tell whether this is one.
        struct stat linkStatus;
        info.m_IsSymLink = lstat(info.m_Path, &linkStatus) == 0 && S_ISLNK(linkStatus.st_mode);
        info.m_IsHidden = name[0] == '.';
        // A dropped folder is skipped together with its contents, because the descent comes later
        // in the loop.
        if (filter != 0 && FilterDrops(filter, info.m_IsDirectory, info.m_IsHidden, name))
            continue;
        list.push_back(info);
        // A link to a directory is listed but not entered: it may lead back up the tree.
        if (recursive && info.m_IsDirectory && !info.m_IsSymLink && !EnumerateInto(info.m_Path, list, true, counter, filter))
        {
            ok = false;
            break;
        }
    }
    closedir(folder);
    return ok;
}

// Passing null for the times sets both access and modification time to now. A missing file is not
// created and gives false.
bool LocalFileSystemPosix::Touch(FileEntry& entry)
{
    return utimensat(AT_FDCWD, entry.Path(), nullptr, 0) == 0;
}

bool LocalFileSystemPosix::Exists(FileEntry& entry)
{
    return access(entry.Path(), F_OK) == 0;
}

// HOME wins over the user database, and the first non-empty answer is kept, so a later change of
// HOME has no effect here. If both give nothing, the next call tries again. The lock covers the
// check, the fill and the copy returned.
FileString LocalFileSystemPosix::HomeFolder()
{
    OrderedMutex::AutoLock lock(m_HomeFolderMutex);
    if (m_HomeFolder.empty())
    {
        const char* home = getenv("HOME");
        if (home != nullptr && home[0] != '\0')
            m_HomeFolder = home;
        else
        {
            passwd record;
            passwd* found = nullptr;
            char buffer[4096];
            // The strings of the record lie in the local buffer, so pw_dir has to be copied into
            // m_HomeFolder before this block ends.
            if (getpwuid_r(getuid(), &record, buffer, sizeof(buffer), &found) == 0 && found != nullptr && found->pw_dir != nullptr)
                m_HomeFolder = found->pw_dir;
        }
    }
    return m_HomeFolder;
}

FileString LocalFileSystemPosix::GetApplicationPath()
{
    return FileString();
}

FileString LocalFileSystemPosix::GetApplicationFolder()
{
    return FilesInternal::DeleteLastComponent(GetApplicationPath().c_str());
}

FileString LocalFileSystemPosix::GetManagedFolder()
{
    return JoinPath(GetDataFolder().c_str(), "Managed");
}

FileString LocalFileSystemPosix::GetDataFolder()
{
    return JoinPath(GetApplicationFolder().c_str(), "Data");
}

// Without a user data folder the bare 'Caches' is returned and nothing is created. A failed
// creation does not change the result; the path is returned all the same.
FileString LocalFileSystemPosix::GetCachesFolder()
{
    FileString userData = GetUserDataFolder();
    FileString caches = JoinPath(userData.c_str(), "Caches");
    if (!userData.empty())
        CreateDirectoryWithMessage(caches);
    return caches;
}

FileString LocalFileSystemPosix::GetUserDataFolder()
{
    return GetUserConfigFolder();
}

// Reads HOME afresh on every call and uses neither the cached home folder nor the user database.
// Without HOME the result is empty, which GetCachesFolder takes as a sign to create nothing.
FileString LocalFileSystemPosix::GetUserConfigFolder()
{
    const char* home = getenv("HOME");
    if (home == nullptr || home[0] == '\0')
        return FileString();
    FileString folder = JoinPath(home, kUserConfigFolderName);
    struct stat status;
    if (stat(folder.c_str(), &status) != 0)
    {
        PrintConsole("Creating user config folder: %s\n", folder.c_str());
        // The configuration folder's parent may be missing too.
        FileString parent = FilesInternal::DeleteLastComponent(folder.c_str());
        // The parent goes first because mkdir creates one level at a time. It often exists
        // already, so its failure is ignored. Mode 0700 keeps newly made folders to the user.
        mkdir(parent.c_str(), 0700);
        mkdir(folder.c_str(), 0700);
    }
    return folder;
}

FileString LocalFileSystemPosix::GetLastErrorText()
{
    return s_LocalLastError != 0 ? FileString(std::strerror(s_LocalLastError)) : FileString();
}

bool LocalFileSystemPosix::ReservedFlag()
{
    return false;
}

// f_bavail counts the blocks open to unprivileged users, in units of f_frsize: 1000 blocks of 4096
// give 4096000 bytes. Both are widened to 64 bits before multiplying, so narrower fields do not
// overflow. On failure the output is left unchanged.
bool LocalFileSystemPosix::GetAvailableDiskSpace(const char* path, uint64_t* bytes)
{
    struct statvfs status;
    if (statvfs(path, &status) != 0)
    {
        PrintConsole("statvfs failed with errno=%d; path was %s\n", errno, path);
        return false;
    }
    if (bytes != nullptr)
        *bytes = static_cast<uint64_t>(status.f_frsize) * static_cast<uint64_t>(status.f_bavail);
    return true;
}

bool LocalFileSystemiPhone::SetFlags(FileEntry& entry, uint32_t mask, uint32_t value)
{
    const uint32_t backupBits = kFileAttributeExcludeFromBackup | kFileAttributeExcludeFromBackupAlways;
    // Setting either backup bit excludes the file, but clearing needs
    // kFileAttributeExcludeFromBackupAlways in the mask. A mask of kFileAttributeExcludeFromBackup
    // alone with value 0 returns true and changes nothing.
    if ((mask & backupBits) != 0 && ((mask & kFileAttributeExcludeFromBackupAlways) != 0 || (value & backupBits) != 0))
        return FileManager::SetExcludedFromBackup(entry.Path(), (value & backupBits) != 0);
    return true;
}

FileString LocalFileSystemiPhone::GetApplicationPath()
{
    return FileString(FileManager::GetFolderPath(FileManager::Folder::Bundle).c_str());
}

// The bundle is itself a folder, so its path is used whole, without cutting the last component as
// the POSIX version does.
FileString LocalFileSystemiPhone::GetApplicationFolder()
{
    return GetApplicationPath();
}

FileString LocalFileSystemiPhone::GetCachesFolder()
{
    return FileString(FileManager::GetFolderPath(FileManager::Folder::Caches).c_str());
}

FileString LocalFileSystemiPhone::GetUserDataFolder()
{
    return FileString(FileManager::GetFolderPath(FileManager::Folder::Library).c_str());
}
