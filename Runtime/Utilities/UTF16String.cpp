#include "Runtime/Utilities/UTF16String.h"

#include <cstdint>
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
// UTF-8 decoding into UTF-16 code units, as the engine's text conversion
// does it: an incomplete sequence at the end is dropped, an illegal sequence
// fails the whole conversion, and characters above U+FFFF become surrogate
// pairs. The output needs at most one unit per input byte (four bytes give
// two units). Kept here because the module with the engine's conversion
// builds on this one.
constexpr UTF16Char kReplacementCharacter = 0xFFFD;

constexpr uint8_t TrailingBytes(uint8_t lead)
{
    return lead < 0xC0 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : lead < 0xF8 ? 3 : lead < 0xFC ? 4 : 5;
}

constexpr uint32_t kOffsetsFromUTF8[6] = {0x00000000u, 0x00003080u, 0x000E2080u, 0x03C82080u, 0xFA082080u, 0x82082080u};

bool IsLegalUTF8(const uint8_t* source, uint32_t length)
{
    if (length < 1 || length > 4)
        return false;
    // Continuation bytes are 0x80-0xBF.
    for (uint32_t i = length - 1; i >= 2; --i)
    {
        if (source[i] < 0x80 || source[i] > 0xBF)
            return false;
    }
    if (length >= 2)
    {
        const uint8_t second = source[1];
        if (second > 0xBF)
            return false;
        // No overlong forms, no surrogates, nothing above U+10FFFF.
        switch (source[0])
        {
        case 0xE0: if (second < 0xA0) return false; break;
        case 0xED: if (second > 0x9F) return false; break;
        case 0xF0: if (second < 0x90) return false; break;
        case 0xF4: if (second > 0x8F) return false; break;
        default: if (second < 0x80) return false; break;
        }
    }
    return !(source[0] >= 0x80 && source[0] < 0xC2) && source[0] <= 0xF4;
}

bool DecodeUTF8(const char* text, size_t byteCount, UTF16Char* output, size_t& unitCount)
{
    const uint8_t* source = reinterpret_cast<const uint8_t*>(text);
    const uint8_t* end = source + byteCount;
    size_t written = 0;
    while (source < end)
    {
        const uint32_t extra = TrailingBytes(*source);
        if (extra >= static_cast<size_t>(end - source))
            break;
        if (!IsLegalUTF8(source, extra + 1))
        {
            unitCount = 0;
            return false;
        }
        uint32_t codePoint = 0;
        for (uint32_t i = 0; i <= extra; ++i)
        {
            codePoint += *source++;
            if (i < extra)
                codePoint <<= 6;
        }
        codePoint -= kOffsetsFromUTF8[extra];
        if (codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        {
            output[written++] = kReplacementCharacter;
        }
        else if (codePoint > 0xFFFF)
        {
            codePoint -= 0x10000;
            output[written++] = static_cast<UTF16Char>(0xD800 + (codePoint >> 10));
            output[written++] = static_cast<UTF16Char>(0xDC00 + (codePoint & 0x3FF));
        }
        else
        {
            output[written++] = static_cast<UTF16Char>(codePoint);
        }
    }
    unitCount = written;
    return true;
}
}

UTF16String::UTF16String(const char* utf8, MemoryLabel label)
    : m_Data(nullptr), m_Length(0), m_Owns(false), m_Label(label)
{
    const size_t byteCount = utf8 != nullptr ? std::strlen(utf8) : 0;
    if (byteCount == 0)
        return;
    if (byteCount > INT32_MAX)
    {
        ErrorString("UTF16String: text too long to convert");
        return;
    }
    m_Data = static_cast<UTF16Char*>(MallocWithLabel(byteCount * sizeof(UTF16Char), 16, m_Label, kAllocateOptionsNone, __FILE__, __LINE__));
    if (m_Data == nullptr)
        return;
    m_Owns = true;
    size_t units = 0;
    DecodeUTF8(utf8, byteCount, m_Data, units);
    m_Length = static_cast<int32_t>(units);
}

UTF16String::UTF16String(const UTF16String& other, MemoryLabel label)
    : m_Data(nullptr), m_Length(0), m_Owns(false), m_Label(label)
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
    if (m_Owns && m_Data != nullptr)
        FreeWithLabel(m_Data, m_Label);
    m_Data = nullptr;
    m_Length = 0;
    m_Owns = false;
}

void UTF16String::BorrowManagedString(TarvicString* managed)
{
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
