// Hand-written bodies of System.IO: Stream's defaults, FileStream over MonoIO
// with its own buffer, MemoryStream, File and the file exceptions.
//
// FileStream keeps the file's bytes from bufStart in buf: bufLength of them are
// valid and the position is bufStart + bufOffset. A dirty buffer holds written
// bytes, with bufOffset == bufLength; anything but a further write puts them
// into the file first. Every transfer seeks the file first, so the file's own
// offset never has to follow the buffer.

#include <algorithm>
#include <cstring>
#include <string>

#include "libtarvic/include/vm/Array.h"
#include "libtarvic/include/vm/CoreClassTable.h"
#include "libtarvic/include/vm/Exception.h"
#include "libtarvic/include/vm/Image.h"
#include "CoreSupport.h"
#include "StreamSupport.h"
#include "tarvic-program.h"

namespace corelib
{
TarvicArray* NewBytes(int32_t length)
{
    return tarvic::vm::Array::New(tarvic::vm::g_CoreClasses.byteClass, length);
}

void CheckRange(TarvicArray* buffer, int32_t offset, int32_t count)
{
    if (buffer == nullptr)
        RaiseArgumentNull("buffer");
    if (offset < 0)
        RaiseArgumentOutOfRange("offset", "Non-negative number required.");
    if (count < 0)
        RaiseArgumentOutOfRange("count", "Non-negative number required.");
    if (int64_t(offset) + count > LengthOf(buffer))
        tarvic::vm::Exception::Raise(tarvic::vm::Exception::GetArgumentException(
            nullptr, "Offset and length were out of bounds for the array or count is greater than the number of elements from index "
                     "to the end of the source collection."));
}

std::string Utf8Of(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
    {
        uint32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        else if (c >= 0xD800 && c <= 0xDFFF)
            c = 0xFFFD;
        if (c < 0x80)
            out += char(c);
        else if (c < 0x800)
        {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        }
        else if (c < 0x10000)
        {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
        else
        {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

void RaiseFileError(int32_t error, std::u16string_view path)
{
    const std::string where = Utf8Of(path);
    const char* namespaze = "System.IO";
    const char* name = "IOException";
    std::string message;
    switch (error)
    {
    case 2: // file not found
        name = "FileNotFoundException";
        message = "Could not find file '" + where + "'.";
        break;
    case 3: // path not found
        name = "DirectoryNotFoundException";
        message = "Could not find a part of the path '" + where + "'.";
        break;
    case 5: // access denied
        namespaze = "System";
        name = "UnauthorizedAccessException";
        message = "Access to the path '" + where + "' is denied.";
        break;
    case 32: // sharing violation
        message = "The process cannot access the file '" + where + "' because it is being used by another process.";
        break;
    case 80: // file exists
        message = "The file '" + where + "' already exists.";
        break;
    case 39:  // handle disk full
    case 112: // disk full
        message = "Disk full. Path " + where;
        break;
    case 206: // name too long
        message = "The specified path, file name, or both are too long.";
        break;
    default:
        message = "Win32 IO returned " + std::to_string(error) + ". Path: " + where;
        break;
    }
    TarvicObject* exception = tarvic::vm::Exception::FromNameMsg(tarvic::vm::Image::GetCorlib(), namespaze, name, message.c_str());
    if (error == 2)
        reinterpret_cast<System_IO_FileNotFoundException*>(exception)->fileName = NewString(path);
    tarvic::vm::Exception::Raise(exception);
}
} // namespace corelib

namespace
{
constexpr int32_t kAccessRead = 1;
constexpr int32_t kAccessWrite = 2;
constexpr int32_t kSeekBegin = 0;
constexpr int32_t kSeekCurrent = 1;
constexpr int32_t kSeekEnd = 2;
constexpr intptr_t kInvalidHandle = -1;

[[noreturn]] void RaiseClosed(const char* what)
{
    corelib::Raise("ObjectDisposedException", what);
}

[[noreturn]] void RaiseNotSupported(const char* message)
{
    tarvic::vm::Exception::Raise(tarvic::vm::Exception::GetNotSupportedException(message));
}

[[noreturn]] void RaiseBeforeBegin()
{
    corelib::Raise("IOException", "An attempt was made to move the position before the beginning of the stream.", "System.IO");
}

void CheckOpen(System_IO_FileStream* self)
{
    if (self->closed)
        RaiseClosed("Cannot access a closed file.");
}

std::u16string_view NameOf(System_IO_FileStream* self)
{
    return corelib::View(self->name);
}

void SeekFile(System_IO_FileStream* self, int64_t position)
{
    int32_t error = 0;
    System_IO_MonoIO_Seek(self->handle, position, kSeekBegin, &error, nullptr);
    if (error != 0)
        corelib::RaiseFileError(error, NameOf(self));
}

// Writes all of [offset, offset + count) of the array at the file position.
void WriteFile(System_IO_FileStream* self, int64_t position, TarvicArray* array, int32_t offset, int32_t count)
{
    SeekFile(self, position);
    while (count > 0)
    {
        int32_t error = 0;
        const int32_t written = System_IO_MonoIO_Write(self->handle, array, offset, count, &error, nullptr);
        if (error != 0)
            corelib::RaiseFileError(error, NameOf(self));
        if (written <= 0)
            corelib::Raise("IOException", "I/O Error", "System.IO");
        offset += written;
        count -= written;
    }
}

int32_t ReadFile(System_IO_FileStream* self, int64_t position, TarvicArray* array, int32_t offset, int32_t count)
{
    SeekFile(self, position);
    int32_t error = 0;
    const int32_t got = System_IO_MonoIO_Read(self->handle, array, offset, count, &error, nullptr);
    if (error != 0)
        corelib::RaiseFileError(error, NameOf(self));
    return got;
}

// The written bytes into the file; the buffer stays as read data.
void FlushWrites(System_IO_FileStream* self)
{
    if (!self->bufDirty)
        return;
    self->bufDirty = false;
    WriteFile(self, self->bufStart, self->buf, 0, self->bufLength);
}

// Flushed, then emptied at the position.
void DropBuffer(System_IO_FileStream* self)
{
    FlushWrites(self);
    self->bufStart += self->bufOffset;
    self->bufLength = 0;
    self->bufOffset = 0;
}

int64_t FileLength(System_IO_FileStream* self)
{
    int32_t error = 0;
    const int64_t length = System_IO_MonoIO_GetLength(self->handle, &error, nullptr);
    if (error != 0)
        corelib::RaiseFileError(error, NameOf(self));
    return length;
}

void CloseFile(System_IO_FileStream* self)
{
    if (self->closed)
        return;
    self->closed = true;
    int32_t error = 0;
    System_IO_MonoIO_Close(self->handle, &error, nullptr);
    self->handle = kInvalidHandle;
    self->buf = nullptr;
}

void CheckMemoryOpen(System_IO_MemoryStream* self)
{
    if (self->closed)
        RaiseClosed("Cannot access a closed Stream.");
}

// Grows a made buffer to at least `needed` bytes.
void EnsureCapacity(System_IO_MemoryStream* self, int64_t needed)
{
    const int32_t capacity = corelib::LengthOf(self->internalBuffer);
    if (needed <= capacity)
        return;
    if (!self->expandable || needed > INT32_MAX)
        RaiseNotSupported("Memory stream is not expandable.");
    const int64_t grown = std::max<int64_t>({needed, int64_t(capacity) * 2, 256});
    TarvicArray* larger = corelib::NewBytes(int32_t(std::min<int64_t>(grown, INT32_MAX)));
    if (self->length > 0)
        std::memcpy(corelib::BytesOf(larger), corelib::BytesOf(self->internalBuffer), size_t(self->length));
    self->internalBuffer = larger;
}
} // namespace

// Stream ---------------------------------------------------------------------------

TV_BODY(System_IO_Stream_ctor)
{
    TV_METHOD_INIT(System_IO_Stream_ctor);
    (void)method;
    System_Object_ctor(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::.ctor()));
}

TV_BODY(System_IO_Stream_ReadByte)
{
    TV_METHOD_INIT(System_IO_Stream_ReadByte);
    (void)method;
    TarvicArray* one = corelib::NewBytes(1);
    const int32_t got = corelib::CallVirtual<int32_t>(self, TV_METHOD(System.IO.Stream::Read(System.Byte[], System.Int32, System.Int32)),
                                                      one, int32_t(0), int32_t(1));
    return got == 0 ? -1 : int32_t(corelib::BytesOf(one)[0]);
}

TV_BODY(System_IO_Stream_WriteByte)
{
    TV_METHOD_INIT(System_IO_Stream_WriteByte);
    (void)method;
    TarvicArray* one = corelib::NewBytes(1);
    corelib::BytesOf(one)[0] = value;
    corelib::CallVirtual<void>(self, TV_METHOD(System.IO.Stream::Write(System.Byte[], System.Int32, System.Int32)), one, int32_t(0),
                               int32_t(1));
}

// Dispose(true), and no finalizer after.
TV_BODY(System_IO_Stream_Close)
{
    TV_METHOD_INIT(System_IO_Stream_Close);
    (void)method;
    corelib::CallVirtual<void>(self, TV_METHOD(System.IO.Stream::Dispose(System.Boolean)), true);
    System_GC_SuppressFinalize(reinterpret_cast<System_Object*>(self), TV_METHOD(System.GC::SuppressFinalize(System.Object)));
}

TV_BODY(System_IO_Stream_Dispose_0)
{
    TV_METHOD_INIT(System_IO_Stream_Dispose_0);
    (void)method;
    corelib::CallVirtual<void>(self, TV_METHOD(System.IO.Stream::Close()));
}

TV_BODY(System_IO_Stream_Dispose_Boolean)
{
    (void)self;
    (void)disposing;
    (void)method;
}

// FileStream -----------------------------------------------------------------------

TV_BODY(System_IO_FileStream_ctor)
{
    TV_METHOD_INIT(System_IO_FileStream_ctor);
    (void)method;
    self->handle = kInvalidHandle;
    self->closed = true;
    System_IO_Stream_ctor(reinterpret_cast<System_IO_Stream*>(self), TV_METHOD(System.IO.Stream::.ctor()));
    if (path == nullptr)
        corelib::RaiseArgumentNull("path");
    if (corelib::View(path).empty())
        tarvic::vm::Exception::Raise(tarvic::vm::Exception::GetArgumentException("path", "Empty path name is not legal."));
    if (bufferSize <= 0)
        corelib::RaiseArgumentOutOfRange("bufferSize", "Positive number required.");
    if (mode < 1 || mode > 6)
        corelib::RaiseArgumentOutOfRange("mode", "Enum value was out of legal range.");
    if (access < 1 || access > 3)
        corelib::RaiseArgumentOutOfRange("access", "Enum value was out of legal range.");
    if ((share & ~0x17) != 0)
        corelib::RaiseArgumentOutOfRange("share", "Enum value was out of legal range.");
    const bool writes = (access & kAccessWrite) != 0;
    if (!writes && (mode == 1 || mode == 2 || mode == 5 || mode == 6))
        tarvic::vm::Exception::Raise(tarvic::vm::Exception::GetArgumentException(
            "access", "Combining FileMode with FileAccess.Read is invalid: the mode writes to the file."));
    if (mode == 6 && (access & kAccessRead) != 0)
        tarvic::vm::Exception::Raise(
            tarvic::vm::Exception::GetArgumentException("access", "Append access can be requested only in write-only mode."));

    int32_t error = 0;
    const intptr_t handle = System_IO_MonoIO_Open(path, mode, access, share, 0, &error, nullptr);
    if (handle == kInvalidHandle || error != 0)
        corelib::RaiseFileError(error, corelib::View(path));
    self->handle = handle;
    self->closed = false;
    self->name = path;
    self->access = access;
    self->bufSize = std::max(bufferSize, 8);
    self->buf = corelib::NewBytes(self->bufSize);
    if (mode == 6)
        self->bufStart = FileLength(self);
}

// The written bytes still reach the file when the stream is left to the
// collector; a failure there has nobody to report to.
TV_BODY(System_IO_FileStream_Finalize)
{
    TV_METHOD_INIT(System_IO_FileStream_Finalize);
    (void)method;
    try
    {
        FlushWrites(self);
    }
    catch (const TarvicExceptionWrapper&)
    {
    }
    CloseFile(self);
    System_Object_Finalize(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::Finalize()));
}

TV_BODY(System_IO_FileStream_get_Name)
{
    (void)method;
    return self->name;
}

TV_BODY(System_IO_FileStream_get_CanRead)
{
    (void)method;
    return !self->closed && (self->access & kAccessRead) != 0;
}

TV_BODY(System_IO_FileStream_get_CanSeek)
{
    (void)method;
    return !self->closed;
}

TV_BODY(System_IO_FileStream_get_CanWrite)
{
    (void)method;
    return !self->closed && (self->access & kAccessWrite) != 0;
}

TV_BODY(System_IO_FileStream_get_Length)
{
    (void)method;
    CheckOpen(self);
    FlushWrites(self);
    return FileLength(self);
}

TV_BODY(System_IO_FileStream_get_Position)
{
    (void)method;
    CheckOpen(self);
    return self->bufStart + self->bufOffset;
}

TV_BODY(System_IO_FileStream_set_Position)
{
    TV_METHOD_INIT(System_IO_FileStream_set_Position);
    (void)method;
    if (value < 0)
        corelib::RaiseArgumentOutOfRange("value", "Non-negative number required.");
    System_IO_FileStream_Seek(self, value, kSeekBegin, TV_METHOD(System.IO.FileStream::Seek(System.Int64, System.IO.SeekOrigin)));
}

TV_BODY(System_IO_FileStream_Flush_0)
{
    (void)method;
    CheckOpen(self);
    FlushWrites(self);
}

TV_BODY(System_IO_FileStream_Flush_Boolean)
{
    (void)method;
    CheckOpen(self);
    FlushWrites(self);
    if (!flushToDisk)
        return;
    int32_t error = 0;
    if (!System_IO_MonoIO_Flush(self->handle, &error, nullptr))
        corelib::RaiseFileError(error, NameOf(self));
}

TV_BODY(System_IO_FileStream_Read)
{
    (void)method;
    CheckOpen(self);
    corelib::CheckRange(array, offset, count);
    if ((self->access & kAccessRead) == 0)
        RaiseNotSupported("Stream does not support reading.");
    if (self->bufDirty)
        DropBuffer(self);
    int32_t done = std::min(count, self->bufLength - self->bufOffset);
    if (done > 0)
    {
        std::memcpy(corelib::BytesOf(array) + offset, corelib::BytesOf(self->buf) + self->bufOffset, size_t(done));
        self->bufOffset += done;
    }
    const int32_t rest = count - done;
    if (rest == 0)
        return done;
    DropBuffer(self);
    if (rest >= self->bufSize)
    {
        const int32_t got = ReadFile(self, self->bufStart, array, offset + done, rest);
        self->bufStart += got;
        return done + got;
    }
    self->bufLength = ReadFile(self, self->bufStart, self->buf, 0, self->bufSize);
    const int32_t more = std::min(rest, self->bufLength);
    std::memcpy(corelib::BytesOf(array) + offset + done, corelib::BytesOf(self->buf), size_t(more));
    self->bufOffset = more;
    return done + more;
}

TV_BODY(System_IO_FileStream_ReadByte)
{
    (void)method;
    CheckOpen(self);
    if ((self->access & kAccessRead) == 0)
        RaiseNotSupported("Stream does not support reading.");
    if (self->bufDirty || self->bufOffset == self->bufLength)
    {
        DropBuffer(self);
        self->bufLength = ReadFile(self, self->bufStart, self->buf, 0, self->bufSize);
        if (self->bufLength == 0)
            return -1;
    }
    return int32_t(corelib::BytesOf(self->buf)[self->bufOffset++]);
}

// Past the end is allowed: reads there give nothing, writes extend the file.
TV_BODY(System_IO_FileStream_Seek)
{
    (void)method;
    CheckOpen(self);
    int64_t base = 0;
    if (origin == kSeekCurrent)
        base = self->bufStart + self->bufOffset;
    else if (origin == kSeekEnd)
    {
        FlushWrites(self);
        base = FileLength(self);
    }
    else if (origin != kSeekBegin)
        tarvic::vm::Exception::Raise(tarvic::vm::Exception::GetArgumentException("origin", "Invalid seek origin."));
    if ((offset < 0 && base < INT64_MIN - offset) || (offset > 0 && base > INT64_MAX - offset) || base + offset < 0)
        RaiseBeforeBegin();
    const int64_t target = base + offset;
    DropBuffer(self);
    self->bufStart = target;
    return target;
}

TV_BODY(System_IO_FileStream_SetLength)
{
    (void)method;
    CheckOpen(self);
    if (value < 0)
        corelib::RaiseArgumentOutOfRange("value", "Non-negative number required.");
    if ((self->access & kAccessWrite) == 0)
        RaiseNotSupported("Stream does not support writing.");
    DropBuffer(self);
    int32_t error = 0;
    System_IO_MonoIO_SetLength(self->handle, value, &error, nullptr);
    if (error != 0)
        corelib::RaiseFileError(error, NameOf(self));
    self->bufStart = std::min(self->bufStart, value);
}

TV_BODY(System_IO_FileStream_Write)
{
    (void)method;
    CheckOpen(self);
    corelib::CheckRange(array, offset, count);
    if ((self->access & kAccessWrite) == 0)
        RaiseNotSupported("Stream does not support writing.");
    if (!self->bufDirty)
        DropBuffer(self);
    if (count > self->bufSize - self->bufLength)
        DropBuffer(self);
    if (count >= self->bufSize)
    {
        WriteFile(self, self->bufStart, array, offset, count);
        self->bufStart += count;
        return;
    }
    std::memcpy(corelib::BytesOf(self->buf) + self->bufLength, corelib::BytesOf(array) + offset, size_t(count));
    self->bufLength += count;
    self->bufOffset = self->bufLength;
    self->bufDirty = self->bufLength > 0;
}

TV_BODY(System_IO_FileStream_WriteByte)
{
    (void)method;
    CheckOpen(self);
    if ((self->access & kAccessWrite) == 0)
        RaiseNotSupported("Stream does not support writing.");
    if (!self->bufDirty || self->bufLength == self->bufSize)
        DropBuffer(self);
    corelib::BytesOf(self->buf)[self->bufLength++] = value;
    self->bufOffset = self->bufLength;
    self->bufDirty = true;
}

// The file is closed even when putting the last written bytes into it fails.
TV_BODY(System_IO_FileStream_Dispose)
{
    TV_METHOD_INIT(System_IO_FileStream_Dispose);
    (void)method;
    (void)disposing;
    try
    {
        if (!self->closed)
            FlushWrites(self);
    }
    catch (...)
    {
        CloseFile(self);
        throw;
    }
    CloseFile(self);
    System_IO_Stream_Dispose_Boolean(reinterpret_cast<System_IO_Stream*>(self), disposing,
                                     TV_METHOD(System.IO.Stream::Dispose(System.Boolean)));
}

// MemoryStream ---------------------------------------------------------------------

TV_BODY(System_IO_MemoryStream_ctor_0)
{
    TV_METHOD_INIT(System_IO_MemoryStream_ctor_0);
    (void)method;
    System_IO_Stream_ctor(reinterpret_cast<System_IO_Stream*>(self), TV_METHOD(System.IO.Stream::.ctor()));
    self->internalBuffer = corelib::NewBytes(0);
    self->expandable = true;
    self->writable = true;
}

TV_BODY(System_IO_MemoryStream_ctor_ByteArray)
{
    TV_METHOD_INIT(System_IO_MemoryStream_ctor_ByteArray);
    (void)method;
    System_IO_MemoryStream_ctor_ByteArray_Boolean(self, buffer, true,
                                                  TV_METHOD(System.IO.MemoryStream::.ctor(System.Byte[], System.Boolean)));
}

TV_BODY(System_IO_MemoryStream_ctor_ByteArray_Boolean)
{
    TV_METHOD_INIT(System_IO_MemoryStream_ctor_ByteArray_Boolean);
    (void)method;
    if (buffer == nullptr)
        corelib::RaiseArgumentNull("buffer");
    System_IO_Stream_ctor(reinterpret_cast<System_IO_Stream*>(self), TV_METHOD(System.IO.Stream::.ctor()));
    self->internalBuffer = buffer;
    self->length = corelib::LengthOf(buffer);
    self->writable = writable;
}

TV_BODY(System_IO_MemoryStream_get_CanRead)
{
    (void)method;
    return !self->closed;
}

TV_BODY(System_IO_MemoryStream_get_CanSeek)
{
    (void)method;
    return !self->closed;
}

TV_BODY(System_IO_MemoryStream_get_CanWrite)
{
    (void)method;
    return !self->closed && self->writable;
}

TV_BODY(System_IO_MemoryStream_get_Length)
{
    (void)method;
    CheckMemoryOpen(self);
    return self->length;
}

TV_BODY(System_IO_MemoryStream_get_Position)
{
    (void)method;
    CheckMemoryOpen(self);
    return self->position;
}

TV_BODY(System_IO_MemoryStream_set_Position)
{
    (void)method;
    CheckMemoryOpen(self);
    if (value < 0 || value > INT32_MAX)
        corelib::RaiseArgumentOutOfRange("value", "Non-negative number required.");
    self->position = int32_t(value);
}

TV_BODY(System_IO_MemoryStream_Flush)
{
    (void)self;
    (void)method;
}

TV_BODY(System_IO_MemoryStream_Read)
{
    (void)method;
    CheckMemoryOpen(self);
    corelib::CheckRange(buffer, offset, count);
    const int32_t got = std::max(0, std::min(count, self->length - self->position));
    if (got > 0)
        std::memcpy(corelib::BytesOf(buffer) + offset, corelib::BytesOf(self->internalBuffer) + self->position, size_t(got));
    self->position += got;
    return got;
}

TV_BODY(System_IO_MemoryStream_Seek)
{
    (void)method;
    CheckMemoryOpen(self);
    int64_t base = 0;
    if (loc == kSeekCurrent)
        base = self->position;
    else if (loc == kSeekEnd)
        base = self->length;
    else if (loc != kSeekBegin)
        tarvic::vm::Exception::Raise(tarvic::vm::Exception::GetArgumentException("loc", "Invalid seek origin."));
    if (offset < -base || offset > INT32_MAX - base)
    {
        if (offset < 0)
            RaiseBeforeBegin();
        corelib::RaiseArgumentOutOfRange("offset", "Stream length must be non-negative and less than 2^31 - 1 - origin.");
    }
    self->position = int32_t(base + offset);
    return self->position;
}

TV_BODY(System_IO_MemoryStream_SetLength)
{
    (void)method;
    CheckMemoryOpen(self);
    if (!self->writable)
        RaiseNotSupported("Stream does not support writing.");
    if (value < 0 || value > INT32_MAX)
        corelib::RaiseArgumentOutOfRange("value", "Non-negative number required.");
    EnsureCapacity(self, value);
    if (value > self->length)
        std::memset(corelib::BytesOf(self->internalBuffer) + self->length, 0, size_t(value - self->length));
    self->length = int32_t(value);
    self->position = std::min(self->position, self->length);
}

TV_BODY(System_IO_MemoryStream_Write)
{
    (void)method;
    CheckMemoryOpen(self);
    corelib::CheckRange(buffer, offset, count);
    if (!self->writable)
        RaiseNotSupported("Stream does not support writing.");
    const int64_t end = int64_t(self->position) + count;
    EnsureCapacity(self, end);
    if (self->position > self->length)
        std::memset(corelib::BytesOf(self->internalBuffer) + self->length, 0, size_t(self->position - self->length));
    std::memmove(corelib::BytesOf(self->internalBuffer) + self->position, corelib::BytesOf(buffer) + offset, size_t(count));
    self->position = int32_t(end);
    self->length = std::max(self->length, self->position);
}

TV_BODY(System_IO_MemoryStream_ToArray)
{
    (void)method;
    TarvicArray* copy = corelib::NewBytes(self->length);
    if (self->length > 0)
        std::memcpy(corelib::BytesOf(copy), corelib::BytesOf(self->internalBuffer), size_t(self->length));
    return copy;
}

TV_BODY(System_IO_MemoryStream_Dispose)
{
    TV_METHOD_INIT(System_IO_MemoryStream_Dispose);
    (void)method;
    self->closed = true;
    System_IO_Stream_Dispose_Boolean(reinterpret_cast<System_IO_Stream*>(self), disposing,
                                     TV_METHOD(System.IO.Stream::Dispose(System.Boolean)));
}

// File -----------------------------------------------------------------------------

namespace
{
void CheckPath(System_String* path, const char* parameter)
{
    if (path == nullptr)
        corelib::RaiseArgumentNull(parameter);
    if (corelib::View(path).empty())
        tarvic::vm::Exception::Raise(tarvic::vm::Exception::GetArgumentException(parameter, "Empty file name is not legal."));
}

System_IO_FileStream* CreateFile(System_String* path, int32_t bufferSize, const TarvicMethodInfo* constructor, TarvicClass* klass)
{
    auto* stream = reinterpret_cast<System_IO_FileStream*>(tarvic::vm::Object::New(klass));
    // FileMode.Create, FileAccess.ReadWrite, FileShare.None.
    System_IO_FileStream_ctor(stream, path, 2, 3, 0, bufferSize, constructor);
    return stream;
}
} // namespace

// False for no path and for a folder, as for any failure.
TV_BODY(System_IO_File_Exists)
{
    (void)method;
    if (path == nullptr || corelib::View(path).empty())
        return false;
    int32_t error = 0;
    const uint32_t attributes = uint32_t(System_IO_MonoIO_GetFileAttributes(path, &error, nullptr));
    return error == 0 && attributes != 0xFFFFFFFFu && (attributes & 0x10) == 0;
}

TV_BODY(System_IO_File_Create_String)
{
    TV_METHOD_INIT(System_IO_File_Create_String);
    (void)method;
    return CreateFile(
        path, 4096,
        TV_METHOD(System.IO.FileStream::.ctor(System.String, System.IO.FileMode, System.IO.FileAccess, System.IO.FileShare, System.Int32)),
        TV_CLASS(System.IO.FileStream));
}

TV_BODY(System_IO_File_Create_String_Int32)
{
    TV_METHOD_INIT(System_IO_File_Create_String_Int32);
    (void)method;
    return CreateFile(
        path, bufferSize,
        TV_METHOD(System.IO.FileStream::.ctor(System.String, System.IO.FileMode, System.IO.FileAccess, System.IO.FileShare, System.Int32)),
        TV_CLASS(System.IO.FileStream));
}

// A missing file is no error; a missing folder is.
TV_BODY(System_IO_File_Delete)
{
    (void)method;
    CheckPath(path, "path");
    int32_t error = 0;
    if (!System_IO_MonoIO_DeleteFile(path, &error, nullptr) && error != 2)
        corelib::RaiseFileError(error, corelib::View(path));
}

TV_BODY(System_IO_File_Move)
{
    (void)method;
    CheckPath(sourceFileName, "sourceFileName");
    CheckPath(destFileName, "destFileName");
    int32_t error = 0;
    if (System_IO_MonoIO_MoveFile(sourceFileName, destFileName, overwrite, &error, nullptr))
        return;
    if (error == 80)
        corelib::Raise("IOException", "Cannot create a file when that file already exists.", "System.IO");
    int32_t sourceError = 0;
    const int32_t attributes = System_IO_MonoIO_GetFileAttributes(sourceFileName, &sourceError, nullptr);
    corelib::RaiseFileError(error, corelib::View(attributes == -1 ? sourceFileName : destFileName));
}

// The file exceptions --------------------------------------------------------------

TV_BODY(System_IO_FileNotFoundException_ctor)
{
    TV_METHOD_INIT(System_IO_FileNotFoundException_ctor);
    (void)method;
    System_IO_IOException_ctor_String(reinterpret_cast<System_IO_IOException*>(self), message,
                                      TV_METHOD(System.IO.IOException::.ctor(System.String)));
    self->fileName = fileName;
}

TV_BODY(System_IO_FileNotFoundException_get_FileName)
{
    (void)method;
    return self->fileName;
}

TV_BODY(System_IO_DirectoryNotFoundException_ctor)
{
    TV_METHOD_INIT(System_IO_DirectoryNotFoundException_ctor);
    (void)method;
    System_IO_IOException_ctor_String(reinterpret_cast<System_IO_IOException*>(self), message,
                                      TV_METHOD(System.IO.IOException::.ctor(System.String)));
}
