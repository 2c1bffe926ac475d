#include "libtarvic/icalls/mscorlib/System.IO/MonoIO.h"

#include <string>
#include <vector>

#include "libtarvic/icalls/mscorlib/Internal/LayoutCasts.h"
#include "libtarvic/include/vm/Array.h"
#include "libtarvic/include/vm/CoreClassTable.h"
#include "libtarvic/include/vm/String.h"
#include "os/Directory.h"
#include "os/File.h"

namespace tarvic::icalls::mscorlib::System::IO
{
namespace
{
std::string Utf8(System_String* managed)
{
    return vm::String::ToUtf8(detail::Str(managed));
}

os::FileHandle* FileOf(MonoIO::Handle handle)
{
    return reinterpret_cast<os::FileHandle*>(handle);
}

MonoIO::Handle HandleOf(os::FileHandle* file)
{
    return reinterpret_cast<MonoIO::Handle>(file);
}

// Negative values are refused as well, so that no transfer leaves the array.
bool InsideArray(TarvicArray* buffer, int32_t offset, int32_t count)
{
    return buffer != nullptr && offset >= 0 && count >= 0 && int64_t(offset) + count <= int64_t(vm::Array::GetLength(buffer));
}

char* Bytes(TarvicArray* buffer, int32_t offset)
{
    return reinterpret_cast<char*>(vm::Array::GetFirstElementAddress(buffer)) + offset;
}
} // namespace

MonoIO::Handle MonoIO::Open(System_String* path, int32_t mode, int32_t access, int32_t share, int32_t options, int32_t* error)
{
    return HandleOf(os::File::Open(Utf8(path), mode, access, share, options, error));
}

bool MonoIO::Close(Handle handle, int32_t* error)
{
    return os::File::Close(FileOf(handle), error);
}

int32_t MonoIO::Read(Handle handle, TarvicArray* buffer, int32_t offset, int32_t count, int32_t* error)
{
    *error = os::kErrorCodeSuccess;
    if (!InsideArray(buffer, offset, count))
        return 0;
    return os::File::Read(FileOf(handle), Bytes(buffer, offset), count, error);
}

int32_t MonoIO::Write(Handle handle, TarvicArray* buffer, int32_t offset, int32_t count, int32_t* error)
{
    *error = os::kErrorCodeSuccess;
    if (!InsideArray(buffer, offset, count))
        return 0;
    return os::File::Write(FileOf(handle), Bytes(buffer, offset), count, error);
}

int64_t MonoIO::Seek(Handle handle, int64_t offset, int32_t origin, int32_t* error)
{
    return os::File::Seek(FileOf(handle), offset, origin, error);
}

bool MonoIO::SetLength(Handle handle, int64_t length, int32_t* error)
{
    return os::File::SetLength(FileOf(handle), length, error);
}

bool MonoIO::Flush(Handle handle, int32_t* error)
{
    return os::File::Flush(FileOf(handle), error);
}

int64_t MonoIO::GetLength(Handle handle, int32_t* error)
{
    return os::File::GetLength(FileOf(handle), error);
}

int32_t MonoIO::GetFileType(Handle handle, int32_t* error)
{
    *error = os::kErrorCodeSuccess;
    return os::File::GetFileType(FileOf(handle));
}

MonoIO::Handle MonoIO::GetConsoleInput()
{
    return HandleOf(os::File::GetStdInput());
}

MonoIO::Handle MonoIO::GetConsoleOutput()
{
    return HandleOf(os::File::GetStdOutput());
}

MonoIO::Handle MonoIO::GetConsoleError()
{
    return HandleOf(os::File::GetStdError());
}

bool MonoIO::CreateDirectory(System_String* path, int32_t* error)
{
    return os::Directory::Create(Utf8(path), error);
}

bool MonoIO::DeleteFile(System_String* path, int32_t* error)
{
    return os::File::DeleteFile(Utf8(path), error);
}

bool MonoIO::MoveFile(System_String* path, System_String* destination, bool replace, int32_t* error)
{
    return os::File::MoveFile(Utf8(path), Utf8(destination), replace, error);
}

System_String* MonoIO::GetCurrentDirectory(int32_t* error)
{
    return detail::Str(vm::String::New(os::Directory::GetCurrent(error).c_str()));
}

int32_t MonoIO::GetFileAttributes(System_String* path, int32_t* error)
{
    return static_cast<int32_t>(os::File::GetFileAttributes(Utf8(path), error));
}

bool MonoIO::GetFileStat(System_String* path, System_IO_MonoIOStat* layout, int32_t* error)
{
    os::FileStat fileStat{};
    if (!os::File::GetFileStat(Utf8(path), &fileStat, error))
        return false;
    MonoIOStat* stat = reinterpret_cast<MonoIOStat*>(layout);
    stat->name = vm::String::New(fileStat.name.c_str());
    stat->attributes = fileStat.attributes;
    stat->length = fileStat.length;
    stat->creationTime = fileStat.creationTime;
    stat->lastAccessTime = fileStat.lastAccessTime;
    stat->lastWriteTime = fileStat.lastWriteTime;
    return true;
}

TarvicArray* MonoIO::GetFileSystemEntries(System_String*, System_String* pathWithPattern, int32_t attributes, int32_t mask, int32_t* error)
{
    const std::vector<std::string> entries = os::Directory::GetFileSystemEntries(Utf8(pathWithPattern), attributes, mask, error);
    TarvicArray* result = vm::Array::New(vm::g_CoreClasses.stringClass, static_cast<int32_t>(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i)
        *reinterpret_cast<TarvicString**>(vm::Array::GetElementAddress(result, sizeof(TarvicString*), i)) =
            vm::String::New(entries[i].c_str());
    return result;
}

char16_t MonoIO::GetAltDirectorySeparatorChar()
{
    return u'/';
}

char16_t MonoIO::GetDirectorySeparatorChar()
{
    return u'/';
}

char16_t MonoIO::GetVolumeSeparatorChar()
{
    return u'/';
}

char16_t MonoIO::GetPathSeparator()
{
    return u':';
}
} // namespace tarvic::icalls::mscorlib::System::IO
