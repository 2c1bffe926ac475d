/*
 * Implements file access over POSIX descriptors: a successful Open yields a heap FileHandle that
 * later calls take and Close frees. The kernel does not enforce sharing modes, so handles made by
 * Open are linked into one locked list, and a new open is checked against it by device and inode
 * before its own handle joins. Queries and changes by path need no handle. Failures come back
 * through the error pointer, mostly translated from errno, and Open, SetLength, Flush and the
 * transfers repeat a call that a signal interrupted.
 */
#include "os/File.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "Runtime/Threads/LockRank.h"
#include "os/FastMutex.h"
#include "utils/PathUtils.h"

namespace tarvic::os
{
namespace
{
constexpr int32_t kAccessRead = 1;
constexpr int32_t kAccessWrite = 2;
constexpr int32_t kShareRead = 1;
constexpr int32_t kShareWrite = 2;
constexpr int64_t kFileTimeOffset = 116444736000000000LL;

// The list of handles made by Open, newest last.
struct OpenFileList
{
    FastMutex mutex{LockRank::kOpenFiles};
    FileHandle* head = nullptr;
    FileHandle* tail = nullptr;
};

OpenFileList& GetOpenFileList()
{
    // Allocated once and never freed, so handles can still be closed while static objects are
    // being destroyed.
    static OpenFileList* const s_List = new OpenFileList();
    return *s_List;
}
// Makes the list during static initialisation instead of at the first Open.
[[maybe_unused]] OpenFileList& s_OpenFileListAtStart = GetOpenFileList();

void AddToList(FileHandle* handle)
{
    OpenFileList& list = GetOpenFileList();
    FastAutoLock lock(&list.mutex);
    handle->prev = list.tail;
    handle->next = nullptr;
    if (list.tail != nullptr)
        list.tail->next = handle;
    else
        list.head = handle;
    list.tail = handle;
}

void RemoveFromList(FileHandle* handle)
{
    OpenFileList& list = GetOpenFileList();
    FastAutoLock lock(&list.mutex);
    // The comparisons with head and tail matter for a handle that was never added, such as a
    // standard one: its links are null, and without them the list would be emptied.
    if (handle->prev != nullptr)
        handle->prev->next = handle->next;
    else if (list.head == handle)
        list.head = handle->next;
    if (handle->next != nullptr)
        handle->next->prev = handle->prev;
    else if (list.tail == handle)
        list.tail = handle->prev;
    handle->prev = nullptr;
    handle->next = nullptr;
}

// Only the first handle of the same file decides.
bool ShareAllowed(dev_t device, ino_t inode, int32_t accessMode, int32_t shareMode)
{
    // Sees handles of this process only; other processes are not consulted.
    OpenFileList& list = GetOpenFileList();
    FastAutoLock lock(&list.mutex);
    for (FileHandle* other = list.head; other != nullptr; other = other->next)
    {
        // The device is cut to 32 bits in the same way as when Open stores it, so both sides
        // compare alike.
        if (other->device != static_cast<uint32_t>(device) || other->inode != static_cast<uint64_t>(inode))
            continue;
        // The first three tests ask whether the holder's share mode admits the new access; a share
        // mode of 0 admits nobody.
        if (other->shareMode == 0)
            return false;
        if (other->shareMode == kShareRead && accessMode != kAccessRead)
            return false;
        if (other->shareMode == kShareWrite && accessMode != kAccessWrite)
            return false;
        // Now the other direction: the newcomer must share what the holder already does. If the
        // holder has access 3 and share 1, a newcomer with access 1 and share 1 is refused by the
        // write test, while one with share 3 passes.
        if ((other->accessMode & kAccessRead) != 0 && (shareMode & kShareRead) == 0)
            return false;
        if ((other->accessMode & kAccessWrite) != 0 && (shareMode & kShareWrite) == 0)
            return false;
        return true;
    }
    return true;
}

// Modes 1, 2, 4 and 6 may create the file, while 3 and 5 need it to exist. A mode outside 1 to 6
// opens read-only whatever the access mode says.
int OpenFlags(int mode, int accessMode)
{
    if (mode < 1 || mode > 6)
        return O_RDONLY;
    int flags = accessMode == 2 ? O_WRONLY : accessMode == 3 ? O_RDWR : O_RDONLY;
    switch (mode)
    {
    case 1:
        flags |= O_CREAT | O_EXCL;
        break;
    case 2:
        // O_TRUNC is only a request to Open, which strips it before the system call and truncates
        // later by itself.
        flags |= O_CREAT | O_TRUNC;
        break;
    case 4:
    case 6:
        flags |= O_CREAT;
        break;
    case 5:
        flags |= O_TRUNC;
        break;
    default:
        break;
    }
    return flags;
}

int32_t TypeFromMode(mode_t mode)
{
    if (S_ISFIFO(mode))
        return kFileTypePipe;
    if (S_ISCHR(mode))
        return kFileTypeChar;
    // Everything that is neither a pipe nor a character device counts as disk, directories
    // included.
    return kFileTypeDisk;
}

// These handles do not enter the open-file list. Their type is fixed to character device whatever
// the descriptor refers to, so GetLength, SetLength, Flush and Seek refuse them even when the
// stream is redirected to a file.
FileHandle* MakeStandardHandle(int fd, int32_t accessMode)
{
    return new FileHandle{fd, kFileTypeChar, std::string(), 0, ~0, accessMode, 0, 0, nullptr, nullptr};
}

bool IsDiskFile(FileHandle* handle)
{
    // The invalid marker is ruled out before the type is read, because it must not be
    // dereferenced.
    return handle != nullptr && handle != kInvalidFileHandle && handle->type == kFileTypeDisk;
}

bool NameIsHidden(const std::string& path)
{
    const std::string name = utils::PathUtils::Basename(path);
    return !name.empty() && name[0] == '.';
}

uint32_t AttributesFromStat(const std::string& path, mode_t mode, bool isLink)
{
    if (S_ISSOCK(mode))
        mode &= ~S_IFSOCK;
    // Looks at the permission bits alone, for owner, group and others together; it does not tell
    // whether this process may write. Mode 0644 counts as writable, 0444 as read-only.
    const bool writable = (mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
    const bool hidden = NameIsHidden(path);
    uint32_t attributes;
    if (S_ISDIR(mode))
    {
        attributes = kFileAttributeDirectory;
        if (hidden)
            attributes |= kFileAttributeHidden;
        if (!writable)
            attributes |= kFileAttributeReadOnly;
    }
    else if (writable)
    {
        // The normal attribute is used only when neither hidden nor read-only applies. A file
        // ".rc" with mode 0400 gets hidden and read-only together.
        attributes = hidden ? kFileAttributeHidden : kFileAttributeNormal;
    }
    else
    {
        attributes = hidden ? (kFileAttributeHidden | kFileAttributeReadOnly) : kFileAttributeReadOnly;
    }
    // Added to what the target gave, so a link to a directory carries both the directory and the
    // link bit.
    if (isLink)
        attributes |= kFileAttributeReparsePoint;
    return attributes;
}

// stat, falling back to lstat for a dangling link, and lstat again for the
// link bit.
bool StatForAttributes(const std::string& path, struct stat& info, bool& isLink, int* error)
{
    if (stat(path.c_str(), &info) != 0)
    {
        // When lstat succeeds here the link exists but its target does not, and info then
        // describes the link itself.
        if (errno != ENOENT || lstat(path.c_str(), &info) != 0)
        {
            *error = PathErrnoToErrorCode(path, errno);
            return false;
        }
    }
    // The stat above followed the link, so its result cannot show that the path is one.
    struct stat linkInfo;
    if (lstat(path.c_str(), &linkInfo) != 0)
    {
        *error = PathErrnoToErrorCode(path, errno);
        return false;
    }
    isLink = S_ISLNK(linkInfo.st_mode);
    return true;
}

// A read or write that the handle's access allows, retried while a signal
// interrupts it.
template <class Operation> int Transfer(FileHandle* handle, int count, int32_t requiredAccess, int* error, Operation operation)
{
    // These checks must come before the operation, which dereferences the handle.
    if (handle == nullptr || handle == kInvalidFileHandle)
    {
        *error = kErrorCodeInvalidHandle;
        return 0;
    }
    if (count < 0)
    {
        *error = kErrorCodeInvalidParameter;
        return 0;
    }
    // Tested against the access recorded at Open, so a refused transfer makes no system call.
    if ((handle->accessMode & requiredAccess) == 0)
    {
        *error = kErrorCodeAccessDenied;
        return 0;
    }
    ssize_t result;
    do
    {
        result = operation();
    } while (result == -1 && errno == EINTR);
    if (result == -1)
    {
        *error = FileErrnoToErrorCode(errno);
        return 0;
    }
    *error = kErrorCodeSuccess;
    // May be less than count. A read that returns 0 with the success code has reached the end of
    // the data.
    return static_cast<int>(result);
}

int64_t ToFileTime(time_t seconds)
{
    // A second is ten million units of 100 nanoseconds. Second 1 becomes 10000000 plus the offset,
    // 116444736010000000.
    return static_cast<int64_t>(seconds) * 10000000LL + kFileTimeOffset;
}
} // namespace

FileHandle* File::Open(const std::string& path, int mode, int accessMode, int shareMode, int options, int* error)
{
    int flags = OpenFlags(mode, accessMode);
    const bool truncate = (flags & O_TRUNC) != 0;
    flags &= ~O_TRUNC;
    // Option bit 1 keeps a newly created file to its owner. The umask still applies, and an
    // existing file keeps its permissions.
    const mode_t permissions = (options & 1) != 0 ? 0600 : 0666;
    int fd;
    do
    {
        fd = open(path.c_str(), flags, permissions);
    } while (fd == -1 && errno == EINTR);
    // A directory cannot be opened for writing, so it is tried once more read-only. With mode 3
    // this yields a handle to the directory.
    if (fd == -1 && errno == EISDIR)
    {
        flags &= ~(O_WRONLY | O_RDWR);
        do
        {
            fd = open(path.c_str(), flags, permissions);
        } while (fd == -1 && errno == EINTR);
    }
    if (fd == -1)
    {
        *error = PathErrnoToErrorCode(path, errno);
        return kInvalidFileHandle;
    }
    struct stat info;
    // Asks the descriptor, not the path, so the identity checked is that of the file really opened
    // even if the name has since been replaced.
    if (fstat(fd, &info) != 0)
    {
        *error = FileErrnoToErrorCode(errno);
        close(fd);
        return kInvalidFileHandle;
    }
    if (!ShareAllowed(info.st_dev, info.st_ino, accessMode, shareMode))
    {
        *error = kErrorCodeSharingViolation;
        close(fd);
        return kInvalidFileHandle;
    }
    // Truncated only once the sharing check passed, so a refused open of a
    // held file leaves its bytes alone.
    if (truncate && S_ISREG(info.st_mode) && ftruncate(fd, 0) != 0)
    {
        *error = FileErrnoToErrorCode(errno);
        close(fd);
        return kInvalidFileHandle;
    }
    FileHandle* handle = new FileHandle{fd,
                                        TypeFromMode(info.st_mode),
                                        path,
                                        options,
                                        shareMode,
                                        accessMode,
                                        static_cast<uint32_t>(info.st_dev),
                                        static_cast<uint64_t>(info.st_ino),
                                        nullptr,
                                        nullptr};
    // Joins the list only after every step that can fail, so a failed open never affects later
    // sharing checks.
    AddToList(handle);
    *error = kErrorCodeSuccess;
    return handle;
}

bool File::Close(FileHandle* handle, int* error)
{
    *error = kErrorCodeSuccess;
    if (handle == nullptr || handle == kInvalidFileHandle)
    {
        *error = kErrorCodeInvalidHandle;
        return false;
    }
    // The name is removed while the descriptor is still open; the data goes once nothing holds the
    // file any more.
    if (handle->type == kFileTypeDisk && (handle->options & kFileOptionsDeleteOnClose) != 0)
        unlink(handle->path.c_str());
    close(handle->fd);
    // Must precede the delete, or the next sharing check would walk over freed memory.
    RemoveFromList(handle);
    delete handle;
    return true;
}

FileType File::GetFileType(FileHandle* handle)
{
    return static_cast<FileType>(handle->type);
}

// Returns 0 for a refused handle and -1 when fstat fails. An empty file also has length 0, so
// callers have to look at the error.
int64_t File::GetLength(FileHandle* handle, int* error)
{
    if (!IsDiskFile(handle))
    {
        *error = kErrorCodeInvalidHandle;
        return 0;
    }
    struct stat info;
    if (fstat(handle->fd, &info) != 0)
    {
        *error = FileErrnoToErrorCode(errno);
        return -1;
    }
    *error = kErrorCodeSuccess;
    return info.st_size;
}

bool File::SetLength(FileHandle* handle, int64_t length, int* error)
{
    if (!IsDiskFile(handle))
    {
        *error = kErrorCodeInvalidHandle;
        return false;
    }
    const off_t position = lseek(handle->fd, 0, SEEK_CUR);
    // Moving to the new length first makes a negative one fail before the file is touched.
    if (position == -1 || lseek(handle->fd, length, SEEK_SET) == -1)
    {
        *error = FileErrnoToErrorCode(errno);
        return false;
    }
    int result;
    do
    {
        result = ftruncate(handle->fd, length);
    } while (result == -1 && errno == EINTR);
    // Puts the position back where it was, even if that is now past the end. After cutting a
    // 100-byte file to 10 with the position at 50, it stays 50, and a write there leaves a gap
    // that reads as zeros.
    if (result != 0 || lseek(handle->fd, position, SEEK_SET) == -1)
    {
        *error = FileErrnoToErrorCode(errno);
        return false;
    }
    *error = kErrorCodeSuccess;
    return true;
}

bool File::Flush(FileHandle* handle, int* error)
{
    if (!IsDiskFile(handle))
    {
        *error = kErrorCodeInvalidHandle;
        return false;
    }
    int result;
    do
    {
        // Waits until the kernel has handed the file's data to the storage device.
        result = fsync(handle->fd);
    } while (result == -1 && errno == EINTR);
    if (result != 0)
    {
        *error = FileErrnoToErrorCode(errno);
        return false;
    }
    *error = kErrorCodeSuccess;
    return true;
}

int64_t File::Seek(FileHandle* handle, int64_t offset, int origin, int* error)
{
    if (!IsDiskFile(handle))
    {
        *error = kErrorCodeInvalidHandle;
        return 0;
    }
    // The origin indexes the table below, so it is checked first. Origin 2 with offset -10 on a
    // 100-byte file gives position 90. Moving past the end is allowed and does not grow the file.
    if (origin < 0 || origin > 2)
    {
        *error = kErrorCodeInvalidParameter;
        return -1;
    }
    static constexpr int kWhence[3] = {SEEK_SET, SEEK_CUR, SEEK_END};
    const off_t position = lseek(handle->fd, offset, kWhence[origin]);
    if (position == -1)
    {
        *error = FileErrnoToErrorCode(errno);
        return -1;
    }
    *error = kErrorCodeSuccess;
    return position;
}

int File::Read(FileHandle* handle, char* buffer, int count, int* error)
{
    // The handle is dereferenced inside the lambda, which Transfer runs only after its checks.
    return Transfer(handle, count, kAccessRead, error, [&]() { return read(handle->fd, buffer, static_cast<size_t>(count)); });
}

int File::Write(FileHandle* handle, const char* buffer, int count, int* error)
{
    return Transfer(handle, count, kAccessWrite, error, [&]() { return write(handle->fd, buffer, static_cast<size_t>(count)); });
}

FileHandle* File::GetStdInput()
{
    // Made on the first call and shared by later ones. It is read-only, so Write on it reports
    // access denied.
    static FileHandle* const s_Handle = MakeStandardHandle(0, kAccessRead);
    return s_Handle;
}

FileHandle* File::GetStdOutput()
{
    static FileHandle* const s_Handle = MakeStandardHandle(1, kAccessRead | kAccessWrite);
    return s_Handle;
}

FileHandle* File::GetStdError()
{
    static FileHandle* const s_Handle = MakeStandardHandle(2, kAccessRead | kAccessWrite);
    return s_Handle;
}

uint32_t File::GetFileAttributes(const std::string& path, int* error)
{
    struct stat info;
    bool isLink = false;
    // The invalid value marks failure, with the reason in error; DeleteFile relies on this.
    if (!StatForAttributes(path, info, isLink, error))
        return kFileAttributesInvalid;
    *error = kErrorCodeSuccess;
    return AttributesFromStat(path, info.st_mode, isLink);
}

bool File::GetFileStat(const std::string& path, FileStat* result, int* error)
{
    struct stat info;
    bool isLink = false;
    if (!StatForAttributes(path, info, isLink, error))
        return false;
    // Reached only on success, so a failed call leaves the result untouched.
    result->name = utils::PathUtils::Basename(path);
    result->attributes = static_cast<int32_t>(AttributesFromStat(path, info.st_mode, isLink));
    result->length = S_ISDIR(info.st_mode) ? 0 : static_cast<int64_t>(info.st_size);
    // stat gives no creation time, so the earlier of the last write and the last status change
    // stands in. With a write at 100 and a change at 200 the result is built from 100.
    result->creationTime = ToFileTime(info.st_mtime < info.st_ctime ? info.st_mtime : info.st_ctime);
    result->lastAccessTime = ToFileTime(info.st_atime);
    result->lastWriteTime = ToFileTime(info.st_mtime);
    *error = kErrorCodeSuccess;
    return true;
}

bool File::MoveFile(const std::string& source, const std::string& destination, bool replace, int* error)
{
    // RENAME_NOREPLACE has the kernel refuse an existing destination within the rename itself,
    // which leaves no gap between a check and the move.
    const int result = replace ? rename(source.c_str(), destination.c_str())
                               : renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, destination.c_str(), RENAME_NOREPLACE);
    if (result != 0)
    {
        // Saved because the lstat below may overwrite errno.
        const int failure = errno;
        struct stat info;
        // ENOENT can mean either path, so the source is looked up to decide which one to report.
        // It is lstat because rename moves a link itself, and a dangling link is a valid source.
        const bool sourceMissing = failure == ENOENT && lstat(source.c_str(), &info) != 0;
        *error = failure == EEXIST ? kErrorCodeFileExists : PathErrnoToErrorCode(sourceMissing ? source : destination, failure);
        return false;
    }
    // The rename is done; a folder that cannot be synced only loses durability.
    const std::string folder = utils::PathUtils::DirectoryName(destination);
    // The new name is an entry in the folder, so it is the folder that gets synced. A bare file
    // name has no folder part and uses the current directory.
    const int folderFd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0)
    {
        fsync(folderFd);
        close(folderFd);
    }
    *error = kErrorCodeSuccess;
    return true;
}

bool File::DeleteFile(const std::string& path, int* error)
{
    const uint32_t attributes = GetFileAttributes(path, error);
    if (attributes == kFileAttributesInvalid)
        return false;
    // unlink asks for write permission on the folder, not on the file, so without this test a
    // read-only file would be deleted.
    if ((attributes & kFileAttributeReadOnly) != 0)
    {
        *error = kErrorCodeAccessDenied;
        return false;
    }
    if (unlink(path.c_str()) != 0)
    {
        *error = PathErrnoToErrorCode(path, errno);
        return false;
    }
    *error = kErrorCodeSuccess;
    return true;
}
} // namespace tarvic::os
