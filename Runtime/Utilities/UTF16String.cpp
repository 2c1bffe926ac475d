/*
 * Fills, copies and releases the code units of a UTF-16 string. The ownership flag ties the paths
 * together: converting or copying allocates a buffer and sets it, borrowing leaves it clear, and
 * releasing frees only when it is set. A failure leaves a usable string of length 0.
 */
#include "Runtime/Utilities/UTF16String.h"

#include <cstdint>
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/UnicodeConversion.h"

UTF16String::UTF16String(const char* utf8, MemoryLabel label) : m_Data(nullptr), m_Length(0), m_Owns(false), m_Label(label)
{
    const size_t byteCount = utf8 != nullptr ? std::strlen(utf8) : 0;
    if (byteCount == 0)
        return;
    // The length is kept as int32_t, and the text may give one unit per byte.
    if (byteCount > INT32_MAX)
    {
        ErrorString("UTF16String: text too long to convert");
        return;
    }
    // Sized for the worst case, pure ASCII: \"abc\" needs 3 units, while a three-byte character
    // needs 1 and leaves room unused.
    m_Data = static_cast<UTF16Char*>(MallocWithLabel(byteCount * sizeof(UTF16Char), 16, m_Label, kAllocateOptionsNone, __FILE__, __LINE__));
    if (m_Data == nullptr)
        return;
    m_Owns = true;
    // A text the conversion refuses keeps its buffer with no units in it.
    size_t units = 0;
    ConvertUTF8ToUTF16(utf8, byteCount, m_Data, units);
    m_Length = static_cast<int32_t>(units);
}

UTF16String::UTF16String(const UTF16String& other, MemoryLabel label) : m_Data(nullptr), m_Length(0), m_Owns(false), m_Label(label)
{
    if (other.m_Length <= 0 || other.m_Data == nullptr)
        return;
    const size_t bytes = size_t(other.m_Length) * sizeof(UTF16Char);
    m_Data = static_cast<UTF16Char*>(MallocWithLabel(bytes, 16, m_Label, kAllocateOptionsNone, __FILE__, __LINE__));
    if (m_Data == nullptr)
        return;
    std::memcpy(m_Data, other.m_Data, bytes);
    m_Length = other.m_Length;
    m_Owns = true;
}

UTF16String::~UTF16String()
{
    FreeOwned();
}

void UTF16String::FreeOwned()
{
    // A borrowed pointer belongs to the managed string, so it is only forgotten.
    if (m_Owns && m_Data != nullptr)
        FreeWithLabel(m_Data, m_Label);
    m_Data = nullptr;
    m_Length = 0;
    m_Owns = false;
}

void UTF16String::BorrowManagedString(TarvicString* managed)
{
    // Runs before any check, so each early return below leaves an empty string.
    FreeOwned();
    if (managed == nullptr)
        return;
    const ManagedStringCalls* calls = GetManagedStringCalls();
    if (calls == nullptr || calls->tarvic_string_length == nullptr || calls->tarvic_string_chars == nullptr)
    {
        ErrorString("UTF16String: no managed runtime to read the string from");
        return;
    }
    const int32_t length = calls->tarvic_string_length(managed);
    if (length <= 0)
        return;
    m_Data = calls->tarvic_string_chars(managed);
    m_Length = m_Data != nullptr ? length : 0;
}
