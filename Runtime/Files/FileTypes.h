#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Files/DateTime.h"
#include "Runtime/Strings/EngineString.h"

// The values that every file-system handler shares: error codes, open modes, seek
// origins, lock modes, enumeration filters and the enumeration record.

// The file system keeps its strings under the memory label File.
using FileString = LabelledEngineString<MemLabel::File>;

// A path holds at most 1039 characters and is stored NUL-terminated in 1040 bytes.
// A longer path is refused, never cut, because a cut path names another file.
constexpr size_t kFilePathCapacity = 1040;
constexpr size_t kMaxFilePathLength = kFilePathCapacity - 1;

// The error code a failed handler operation leaves in the entry. No other values occur.
enum FileError : uint32_t
{
    kFileErrorNone = 0,
    kFileErrorNotFound = 1,
    kFileErrorAccessDenied = 9,
    kFileErrorOtherHandler = 10, // a rename crossed devices, or source and target have different handlers
    kFileErrorOther = 14,
    kFileErrorNotSupported = 15,
};

enum FileOpenMode : uint32_t
{
    kFileOpenRead = 0,
    kFileOpenWrite = 1,     // creates the file or truncates it
    kFileOpenReadWrite = 2, // an existing file; created when it cannot be opened
    kFileOpenAppend = 3,    // the position starts at the end
};

enum FileSeekOrigin : int32_t
{
    kFileSeekBegin = 1,
    kFileSeekCurrent = 2,
    kFileSeekEnd = 3,
};

// Lock modes never wait.
enum FileLockMode : uint32_t
{
    kFileLockShared = 1,
    kFileLockExclusive = 2,
    kFileLockRelease = 8,
};

// Attribute bits of SetFlags (bit 2 is stored by the handlers that store bits but
// means nothing to them). Bits 1 and 8 keep a file out of device backups; a mask
// with bit 8 also removes the exclusion when the value clears it. Bit 4 is the mark
// that IsMarked reports.
enum FileAttributeBits : uint32_t
{
    kFileAttributeExcludeFromBackup = 1,
    kFileAttributeMarked = 4,
    kFileAttributeExcludeFromBackupAlways = 8,
};

// Enumeration filter bits; 0 keeps everything. A dropped directory is not descended into.
enum FileEnumerationFilter : uint32_t
{
    kFileSkipHiddenFiles = 0x2, // hidden entries that are not directories
    kFileSkipHiddenDirectories = 0x4,
    kFileSkipPlainFiles = 0x8,        // entries that are neither hidden nor directories
    kFileSkipPlainDirectories = 0x10, // directories that are not hidden
    kFileSkipIgnoredNames = 0x20,     // names beginning with ".", "cvs" in any case, names ending in "~"
    kFileSkipTempFiles = 0x40,        // non-directories whose name ends in ".tmp" in any case
};

// Whether the enumeration filter (FileEnumerationFilter bits) drops an element of
// that kind and name (its last path component). Every handler filters by it.
bool FilterDrops(uint32_t filter, bool isDirectory, bool isHidden, const char* name);

// One element of an enumeration.
struct FileEntryInfo
{
    char m_Path[kFilePathCapacity];
    DateTime m_LastModified;
    uint8_t m_IsDirectory;
    uint8_t m_IsSymLink;
    uint8_t m_IsHidden; // the name begins with "."
};

// The caller-supplied list that enumerations append to.
using FileEntryInfoList = std::vector<FileEntryInfo, stl_allocator<FileEntryInfo, MemLabel::DynamicArray>>;

// The 16-byte value of FileSystemHandler::ReservedValue.
struct FileReservedValue
{
    uint32_t m_Words[4] = {0, 0, 0, 0};
    bool IsZero() const { return (m_Words[0] | m_Words[1] | m_Words[2] | m_Words[3]) == 0; }
};
