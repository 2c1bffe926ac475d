#include "libtarvic/icalls/mscorlib/System.IO/MonoIO.h"

#include <string>
#include <vector>

#include "libtarvic/include/utils/StringUtils.h"
#include "libtarvic/include/vm/Array.h"
#include "libtarvic/include/vm/CoreClassTable.h"
#include "libtarvic/include/vm/String.h"
#include "os/Directory.h"
#include "os/File.h"

namespace tarvic::icalls::mscorlib::System::IO
{
namespace
{
std::string Utf8(TarvicString* text)
{
    return text == nullptr ? std::string() : utils::StringUtils::Utf16ToUtf8(vm::String::GetChars(text), vm::String::GetLength(text));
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

MonoIO::Handle MonoIO::Open(TarvicString* path, int32_t mode, int32_t access, int32_t share, int32_t options, int32_t* error)
{
    return os::File::Open(Utf8(path), mode, access, share, options, error);
}

bool MonoIO::Close(Handle handle, int32_t* error)
{
    return os::File::Close(handle, error);
}

int32_t MonoIO::Read(Handle handle, TarvicArray* buffer, int32_t offset, int32_t count, int32_t* error)
{
    *error = os::kErrorCodeSuccess;
    if (!InsideArray(buffer, offset, count))
        return 0;
    return os::File::Read(handle, Bytes(buffer, offset), count, error);
}

int32_t MonoIO::Write(Handle handle, TarvicArray* buffer, int32_t offset, int32_t count, int32_t* error)
{
    *error = os::kErrorCodeSuccess;
    if (!InsideArray(buffer, offset, count))
        return 0;
    return os::File::Write(handle, Bytes(buffer, offset), count, error);
}

int64_t MonoIO::Seek(Handle handle, int64_t offset, int32_t origin, int32_t* error)
{
    return os::File::Seek(handle, offset, origin, error);
}

bool MonoIO::SetLength(Handle handle, int64_t length, int32_t* error)
{
    return os::File::SetLength(handle, length, error);
}

int64_t MonoIO::GetLength(Handle handle, int32_t* error)
{
    return os::File::GetLength(handle, error);
}

int32_t MonoIO::GetFileType(Handle handle, int32_t* error)
{
    *error = os::kErrorCodeSuccess;
    return os::File::GetFileType(handle);
}

MonoIO::Handle MonoIO::GetConsoleInput()
{
    return os::File::GetStdInput();
}

MonoIO::Handle MonoIO::GetConsoleOutput()
{
    return os::File::GetStdOutput();
}

MonoIO::Handle MonoIO::GetConsoleError()
{
    return os::File::GetStdError();
}

bool MonoIO::CreateDirectory(TarvicString* path, int32_t* error)
{
    return os::Directory::Create(Utf8(path), error);
}

bool MonoIO::DeleteFile(TarvicString* path, int32_t* error)
{
    return os::File::DeleteFile(Utf8(path), error);
}

TarvicString* MonoIO::GetCurrentDirectory(int32_t* error)
{
    return vm::String::New(os::Directory::GetCurrent(error).c_str());
}

int32_t MonoIO::GetFileAttributes(TarvicString* path, int32_t* error)
{
    return static_cast<int32_t>(os::File::GetFileAttributes(Utf8(path), error));
}

bool MonoIO::GetFileStat(TarvicString* path, MonoIOStat* stat, int32_t* error)
{
    os::FileStat fileStat{};
    if (!os::File::GetFileStat(Utf8(path), &fileStat, error))
        return false;
    stat->name = vm::String::New(fileStat.name.c_str());
    stat->attributes = fileStat.attributes;
    stat->length = fileStat.length;
    stat->creationTime = fileStat.creationTime;
    stat->lastAccessTime = fileStat.lastAccessTime;
    stat->lastWriteTime = fileStat.lastWriteTime;
    return true;
}

TarvicArray* MonoIO::GetFileSystemEntries(TarvicString*, TarvicString* pathWithPattern, int32_t attributes, int32_t mask, int32_t* error)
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
