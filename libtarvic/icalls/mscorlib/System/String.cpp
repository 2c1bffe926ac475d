/*
 * Allocates strings and splits them into arrays of parts. InternalSplit works in two passes:
 * CountParts finds how many parts there will be, so that the array can be made at its final size,
 * and the second pass cuts the text and fills the slots. Both passes must treat separators, empty
 * parts and the limit alike, or slots would be left unfilled or overrun.
 */
#include "libtarvic/icalls/mscorlib/System/String.h"

#include <algorithm>
#include <cstring>

#include "libtarvic/icalls/mscorlib/Unsupported.h"
#include "libtarvic/include/vm/Array.h"
#include "libtarvic/include/vm/CoreClassTable.h"
#include "libtarvic/include/vm/ObjectHeader.h"
#include "libtarvic/include/vm/String.h"

namespace tarvic::icalls::mscorlib::System
{
namespace
{
// The separators of a split: none for a null or empty array.
class Separators
{
public:
    // Keeps a pointer into the array's elements instead of a copy, so the array has to stay alive
    // as long as this object.
    explicit Separators(TarvicArray* array)
        : m_First(array != nullptr ? reinterpret_cast<const char16_t*>(vm::Array::GetFirstElementAddress(array)) : nullptr),
          m_Count(array != nullptr ? vm::Array::GetLength(array) : 0)
    {
    }

    // With no separators the range is empty and the answer is false for every character.
    bool Contains(char16_t c) const { return std::find(m_First, m_First + m_Count, c) != m_First + m_Count; }

private:
    const char16_t* m_First;
    uint32_t m_Count;
};

// The end is exclusive: start 2 and end 5 copy three units.
TarvicString* Substring(const TarvicString* text, int32_t start, int32_t end)
{
    TarvicString* part = vm::String::NewSize(end - start);
    std::memcpy(vm::String::GetChars(part), vm::String::GetChars(text) + start, size_t(end - start) * sizeof(char16_t));
    return part;
}

TarvicArray* NewParts(int32_t count)
{
    return vm::Array::New(vm::g_CoreClasses.stringClass, count);
}

void SetPart(TarvicArray* parts, int32_t index, TarvicString* part)
{
    auto** slot = reinterpret_cast<TarvicString**>(vm::Array::GetElementAddress(parts, sizeof(TarvicString*), size_t(index)));
    *slot = part;
}

TarvicArray* Single(TarvicString* part)
{
    TarvicArray* parts = NewParts(1);
    SetPart(parts, 0, part);
    return parts;
}

// The number of parts, or -1 when the result is an empty array.
int32_t CountParts(const char16_t* chars, int32_t length, const Separators& separators, int32_t count, bool removeEmpty)
{
    int32_t parts = 1;
    if (!removeEmpty)
    {
        for (int32_t i = 0; i < length && parts < count; ++i)
            if (separators.Contains(chars[i]))
                ++parts;
        return parts;
    }
    // Counts the starts of tokens, runs of characters that are not separators. The first start
    // leaves parts at 1 and each later one adds 1: ",a,,b" gives 2. Text made of separators alone
    // has no token and gives -1.
    bool anyToken = false;
    bool inToken = false;
    for (int32_t i = 0; i < length && parts < count; ++i)
    {
        if (separators.Contains(chars[i]))
        {
            inToken = false;
            continue;
        }
        if (!inToken)
        {
            if (anyToken)
                ++parts;
            anyToken = true;
            inToken = true;
        }
    }
    return anyToken ? parts : -1;
}
} // namespace

System_String* String::AllocateUninitialized(int32_t length)
{
    return reinterpret_cast<System_String*>(vm::String::NewSize(length));
}

TarvicArray* String::InternalSplit(System_String* self, TarvicArray* separator, int32_t count, int32_t options)
{
    auto* text = reinterpret_cast<TarvicString*>(self);
    const int32_t length = vm::String::GetLength(text);
    const char16_t* chars = vm::String::GetChars(text);
    const Separators separators(separator);
    const bool removeEmpty = (options & 1) != 0;

    int32_t parts = 1;
    if (!removeEmpty)
    {
        // The original string itself becomes the single part, with no copy made.
        if (length == 0 || count < 2)
            return Single(text);
        parts = CountParts(chars, length, separators, count, false);
    }
    else if (count >= 2)
    {
        if (length == 0)
            return NewParts(0);
        parts = CountParts(chars, length, separators, count, true);
        if (parts < 0)
            return NewParts(0);
    }

    if (parts == 1)
    {
        // With empty parts kept, one part means that no separator was found; with a count of 1 the
        // text is not split at all, so its separators stay.
        if (count == 1 || !removeEmpty)
            return Single(text);
        int32_t start = 0;
        int32_t end = length;
        // A single token may still have separators around it: ",a," becomes "a".
        while (start < end && separators.Contains(chars[start]))
            ++start;
        while (end > start && separators.Contains(chars[end - 1]))
            --end;
        return Single(Substring(text, start, end));
    }

    TarvicArray* result = NewParts(parts);
    int32_t start = 0;
    int32_t filled = 0;
    int32_t rest = length;
    for (int32_t i = 0; i < length; ++i)
    {
        if (!separators.Contains(chars[i]))
            continue;
        // A separator right at the start of a part encloses nothing, so the start moves past it
        // and no slot is used.
        if (removeEmpty && i == start)
        {
            start = i + 1;
            continue;
        }
        SetPart(result, filled++, Substring(text, start, i));
        // The last slot is left for the code after the loop, which gives it the remaining text.
        // "a,b,c" with a count of 2 stores "a", sets rest to 2 and ends with "b,c".
        if (filled == parts - 1)
        {
            rest = i + 1;
            break;
        }
        start = i + 1;
    }

    int32_t end = length;
    start = rest;
    if (removeEmpty)
    {
        while (start < length && separators.Contains(chars[start]))
            ++start;
        // Fewer parts than the limit means that no further token follows, so trailing separators
        // are dropped: "a,b,," with a count of 5 ends in "b". When the limit was reached, the rest
        // stays as it is, and a count of 2 ends in "b,,".
        if (parts < count)
            while (end > start + 1 && separators.Contains(chars[end - 1]))
                --end;
    }
    SetPart(result, filled, Substring(text, start, std::max(start, end)));
    return result;
}

void String::RedirectToCreateString()
{
    RaiseUnsupported("System", "String", "RedirectToCreateString", 23,
                     "\"All String constructors should be redirected to String.CreateString.\"");
}
} // namespace tarvic::icalls::mscorlib::System
