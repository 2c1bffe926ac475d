#pragma once

// What the stream, formatter and text bodies share: virtual calls on managed
// objects, byte arrays, the checks of a (buffer, offset, count) triple and the
// file errors turned into their exceptions.

#include <cstdint>
#include <string>
#include <string_view>

#include "libtarvic/include/vm/Array.h"
#include "libtarvic/include/vm/EntryCall.h"
#include "libtarvic/include/vm/Object.h"

namespace corelib
{
// The virtual or interface method as the object's class implements it.
template <typename R, typename... A> R CallVirtual(void* target, const TarvicMethodInfo* method, A... args)
{
    if (target == nullptr)
        tarvic::vm::Exception::RaiseNullReferenceException();
    const TarvicVirtualInvokeData entry = tarvic::vm::Object::GetVirtualInvokeData(static_cast<TarvicObject*>(target), method);
    return tarvic::vm::CallEntry<R>(entry.methodPtr, target, entry.method, args...);
}

inline uint8_t* BytesOf(TarvicArray* array)
{
    return tarvic::vm::Array::GetFirstElementAddress(array);
}

inline int32_t LengthOf(TarvicArray* array)
{
    return array == nullptr ? 0 : int32_t(tarvic::vm::Array::GetLength(array));
}

TarvicArray* NewBytes(int32_t length);

// ArgumentNullException, ArgumentOutOfRangeException or ArgumentException
// unless [offset, offset + count) lies inside the array.
void CheckRange(TarvicArray* buffer, int32_t offset, int32_t count);

// The exception of a MonoIO error code for the path (FileNotFoundException,
// DirectoryNotFoundException, UnauthorizedAccessException or IOException).
[[noreturn]] void RaiseFileError(int32_t error, std::u16string_view path);

// The UTF-8 bytes of UTF-16 text, lone surrogates as U+FFFD.
std::string Utf8Of(std::u16string_view text);
} // namespace corelib
