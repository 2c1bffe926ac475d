#pragma once

// System.IO.MonoIO's internal calls over the runtime's file layer. Paths
// arrive as managed strings (converted to UTF-8); failures come back as the
// layer's Windows-numbered codes in the out error, never as exceptions.

#include <cstdint>

struct TarvicArray;
struct System_IO_MonoIOStat;
struct TarvicString;
struct System_String;

namespace tarvic::os
{
struct FileHandle;
}

namespace tarvic::icalls::mscorlib::System::IO
{
// The fields of System.IO.MonoIOStat, in the class library's order.
struct MonoIOStat
{
    TarvicString* name;
    int32_t attributes;
    int64_t length;
    int64_t creationTime;
    int64_t lastAccessTime;
    int64_t lastWriteTime;
};

struct MonoIO
{
    // A tarvic::os::FileHandle pointer in an IntPtr.
    using Handle = intptr_t;

    static Handle Open(System_String* path, int32_t mode, int32_t access, int32_t share, int32_t options, int32_t* error);
    static bool Close(Handle handle, int32_t* error);
    // 0 with error 0 when the range is not inside the array.
    static int32_t Read(Handle handle, TarvicArray* buffer, int32_t offset, int32_t count, int32_t* error);
    static int32_t Write(Handle handle, TarvicArray* buffer, int32_t offset, int32_t count, int32_t* error);
    static int64_t Seek(Handle handle, int64_t offset, int32_t origin, int32_t* error);
    static bool SetLength(Handle handle, int64_t length, int32_t* error);
    // The file's written bytes to the disk.
    static bool Flush(Handle handle, int32_t* error);
    static int64_t GetLength(Handle handle, int32_t* error);
    static int32_t GetFileType(Handle handle, int32_t* error);
    static Handle GetConsoleInput();
    static Handle GetConsoleOutput();
    static Handle GetConsoleError();
    static bool CreateDirectory(System_String* path, int32_t* error);
    static bool DeleteFile(System_String* path, int32_t* error);
    static bool MoveFile(System_String* path, System_String* destination, bool replace, int32_t* error);
    static System_String* GetCurrentDirectory(int32_t* error);
    static int32_t GetFileAttributes(System_String* path, int32_t* error);
    // stat has the layout of MonoIOStat.
    static bool GetFileStat(System_String* path, System_IO_MonoIOStat* stat, int32_t* error);
    // The sorted full paths of the entries that "dir/pattern" names.
    static TarvicArray* GetFileSystemEntries(System_String* path, System_String* pathWithPattern, int32_t attributes, int32_t mask,
                                             int32_t* error);
    static char16_t GetAltDirectorySeparatorChar();
    static char16_t GetDirectorySeparatorChar();
    static char16_t GetVolumeSeparatorChar();
    static char16_t GetPathSeparator();
};
} // namespace tarvic::icalls::mscorlib::System::IO
