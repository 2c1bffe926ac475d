/*
 * Makes managed strings from UTF-8 text or a bare length, and reads back their length, units, hash
 * and UTF-8 text. New and NewWrapper end in NewLen, which converts to UTF-16 before it allocates;
 * NewSize allocates without filling in the units. Both give the one shared s_EmptyString for a
 * zero length, so Empty must run first: before it and after ReleaseEmpty that pointer is null, and
 * so is their result.
 */
#include "libtarvic/include/vm/String.h"

#include <cstring>

#include "gc/GarbageCollector.h"
#include "libtarvic/include/utils/StringUtils.h"
#include "libtarvic/include/vm/CoreClassTable.h"
#include "libtarvic/include/vm/Exception.h"
#include "libtarvic/include/vm/Object.h"
#include "libtarvic/include/vm/ObjectHeader.h"

namespace tarvic::vm
{
namespace
{
// In fixed memory: this pointer itself keeps nothing alive.
TarvicString* s_EmptyString = nullptr;

constexpr size_t SizeOfString(size_t length)
{
    // The extra unit holds the terminating zero: length 3 takes 24 + 2 * 4 = 32 bytes.
    return 24 + 2 * (length + 1);
}

// Checked against the largest length whose byte size fits an int32_t, so a
// length never wraps the size it is allocated with.
TarvicString* AllocateString(size_t length)
{
    if (length > size_t(String::kMaxLength))
        Exception::RaiseOutOfMemoryException();
    auto* string = reinterpret_cast<TarvicString*>(Object::AllocatePtrFree(SizeOfString(length), g_CoreClasses.stringClass));
    string->length = int32_t(length);
    string->chars[length] = 0;
    return string;
}
} // namespace

TarvicString* String::New(const char* utf8)
{
    // strlen stops at the first zero byte, so text with zeros inside has to go through NewLen.
    return NewLen(utf8, uint32_t(std::strlen(utf8)));
}

TarvicString* String::NewWrapper(const char* utf8)
{
    return New(utf8);
}

TarvicString* String::NewLen(const char* utf8, uint32_t length)
{
    const utils::Utf16String units = utils::StringUtils::Utf8ToUtf16(utf8, length);
    if (units.empty())
        return s_EmptyString;
    TarvicString* string = AllocateString(units.size());
    std::memcpy(string->chars, units.data(), units.size() * sizeof(char16_t));
    return string;
}

TarvicString* String::NewSize(int32_t length)
{
    if (length == 0)
        return s_EmptyString;
    // A negative length is as far out of range as a huge one.
    return AllocateString(length < 0 ? SIZE_MAX : size_t(length));
}

void String::Empty(TarvicClass* stringClass)
{
    // A second call keeps the first object, so empty strings already handed out stay the same one.
    if (s_EmptyString != nullptr)
        return;
    auto* empty = static_cast<TarvicString*>(gc::GarbageCollector::AllocateFixed(SizeOfString(0), 0));
    empty->obj.klass = stringClass;
    empty->obj.monitor = nullptr;
    empty->length = 0;
    empty->chars[0] = 0;
    s_EmptyString = empty;
}

void String::ReleaseEmpty()
{
    if (s_EmptyString == nullptr)
        return;
    gc::GarbageCollector::FreeFixed(s_EmptyString);
    // Null lets a later Empty allocate again.
    s_EmptyString = nullptr;
}

std::string String::ToUtf8(const TarvicString* string)
{
    if (string == nullptr)
        return {};
    return utils::StringUtils::Utf16ToUtf8(GetChars(string), GetLength(string));
}

int32_t String::GetLength(const TarvicString* string)
{
    return string->length;
}

char16_t* String::GetChars(TarvicString* string)
{
    return string->chars;
}

const char16_t* String::GetChars(const TarvicString* string)
{
    return string->chars;
}

int32_t String::GetHash(const TarvicString* string)
{
    const int32_t length = string->length;
    if (length <= 0)
        return 0;
    // Unsigned, so the products wrap without undefined signed overflow; "ab" gives 97 * 31 + 98 =
    // 3105.
    uint32_t hash = string->chars[0];
    for (int32_t i = 1; i < length; ++i)
        hash = hash * 31 + string->chars[i];
    return int32_t(hash);
}
} // namespace tarvic::vm
