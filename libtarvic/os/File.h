#pragma once

#include <cstdint>
#include <string>

#include "os/ErrorCodes.h"

namespace tarvic::os
{
enum FileType : int32_t
{
    kFileTypeDisk = 1,
    kFileTypeChar = 2,
    kFileTypePipe = 3,
};

// Windows-numbered attributes; kFileAttributesInvalid when they cannot be read.
enum FileAttributes : uint32_t
{
    kFileAttributeReadOnly = 1,
    kFileAttributeHidden = 2,
    kFileAttributeDirectory = 16,
    kFileAttributeNormal = 128,
    kFileAttributeReparsePoint = 1024,
    kFileAttributesInvalid = 0xFFFFFFFFu,
};

// The class library's file option that removes the file when it is closed.
constexpr int32_t kFileOptionsDeleteOnClose = 0x04000000;

// One file opened by File::Open (or a standard handle). Handles of File::Open
// are kept in one process-wide list, which the sharing check walks.
struct FileHandle
{
    int32_t fd;
    int32_t type;
    std::string path;
    int32_t options;
    int32_t shareMode;
    int32_t accessMode;
    uint32_t device;
    uint64_t inode;
    FileHandle* prev;
    FileHandle* next;
};

// The invalid handle (all bits set), returned by a failed Open.
inline FileHandle* const kInvalidFileHandle = reinterpret_cast<FileHandle*>(~uintptr_t(0));

// Times are 100 ns units since 1601-01-01 UTC.
struct FileStat
{
    std::string name;
    int32_t attributes;
    int64_t length;
    int64_t creationTime;
    int64_t lastAccessTime;
    int64_t lastWriteTime;
};

// Files with the class library's sharing rules, checked among this process's
// handles only. Every call sets its out error (0 on success) and never throws.
class File
{
public:
    // mode: 1 create new, 2 create, 3 open, 4 open or create, 5 truncate,
    // 6 append; access: 1 read, 2 write, 3 both; share: bit 0 read, bit 1 write.
    static FileHandle* Open(const std::string& path, int mode, int accessMode, int shareMode, int options, int* error);
    static bool Close(FileHandle* handle, int* error);

    static FileType GetFileType(FileHandle* handle);
    static int64_t GetLength(FileHandle* handle, int* error);
    static bool SetLength(FileHandle* handle, int64_t length, int* error);
    // origin: 0 begin, 1 current, 2 end.
    static int64_t Seek(FileHandle* handle, int64_t offset, int origin, int* error);
    static int Read(FileHandle* handle, char* buffer, int count, int* error);
    static int Write(FileHandle* handle, const char* buffer, int count, int* error);
    // fsync(2): the file's written bytes reach the disk before this returns.
    static bool Flush(FileHandle* handle, int* error);

    static FileHandle* GetStdInput();
    static FileHandle* GetStdOutput();
    static FileHandle* GetStdError();

    static uint32_t GetFileAttributes(const std::string& path, int* error);
    static bool GetFileStat(const std::string& path, FileStat* stat, int* error);
    static bool DeleteFile(const std::string& path, int* error);
    // rename(2): an existing destination is replaced in one step when replace
    // is set, else the move fails with kErrorCodeFileExists. The destination's
    // folder is synced after it, so the new name survives a power cut.
    static bool MoveFile(const std::string& source, const std::string& destination, bool replace, int* error);
};
} // namespace tarvic::os
