#include "Runtime/Utilities/UnicodeConversion.h"

namespace
{
constexpr uint32_t kReplacementCharacter = 0xFFFD;
constexpr uint32_t kMaxBasicPlane = 0xFFFF;
constexpr uint32_t kMaxCodePoint = 0x10FFFF;
constexpr uint32_t kHighSurrogateFirst = 0xD800;
constexpr uint32_t kHighSurrogateLast = 0xDBFF;
constexpr uint32_t kLowSurrogateFirst = 0xDC00;
constexpr uint32_t kLowSurrogateLast = 0xDFFF;

// Bytes that follow each lead byte; 0xF8-0xFF announce the old five- and six-byte
// forms, which are never legal but still say how far the sequence reaches.
constexpr uint32_t TrailingBytes(uint8_t lead)
{
    return lead < 0xC0 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : lead < 0xF8 ? 3 : lead < 0xFC ? 4 : 5;
}

// What the lead byte's length marks add to the sum of a sequence's shifted bytes.
constexpr uint32_t kOffsetsFromUTF8[6] = {0x00000000u, 0x00003080u, 0x000E2080u, 0x03C82080u, 0xFA082080u, 0x82082080u};

constexpr uint8_t kFirstByteMark[5] = {0x00, 0x00, 0xC0, 0xE0, 0xF0};

// Whether the first `available` bytes of a sequence of `length` bytes can be the
// start of a legal sequence (the whole of it when available == length).
bool IsLegalUTF8(const uint8_t* source, uint32_t length, uint32_t available)
{
    if (length < 1 || length > 4)
        return false;
    const uint8_t lead = source[0];
    if ((lead >= 0x80 && lead < 0xC2) || lead > 0xF4)
        return false;
    if (available >= 2)
    {
        // The second byte's range depends on the lead: no overlong forms, no
        // surrogates, nothing above U+10FFFF.
        const uint8_t second = source[1];
        uint8_t low = 0x80;
        uint8_t high = 0xBF;
        switch (lead)
        {
        case 0xE0:
            low = 0xA0;
            break;
        case 0xED:
            high = 0x9F;
            break;
        case 0xF0:
            low = 0x90;
            break;
        case 0xF4:
            high = 0x8F;
            break;
        default:
            break;
        }
        if (second < low || second > high)
            return false;
    }
    for (uint32_t i = 2; i < available; ++i)
    {
        if (source[i] < 0x80 || source[i] > 0xBF)
            return false;
    }
    return true;
}
} // namespace

bool ConvertUTF8ToUTF16(const char* utf8, size_t byteCount, uint16_t* output, size_t& unitCount)
{
    unitCount = 0;
    if (byteCount == 0)
        return true;
    if (utf8 == nullptr || output == nullptr)
        return false;

    const uint8_t* source = reinterpret_cast<const uint8_t*>(utf8);
    const uint8_t* const end = source + byteCount;
    size_t written = 0;
    while (source < end)
    {
        const uint32_t extra = TrailingBytes(*source);
        const size_t remaining = static_cast<size_t>(end - source);
        if (extra >= remaining)
        {
            // A character cut off by the end of the input is dropped, but only when
            // what is there could still become one: bytes that are wrong already
            // fail like anywhere else instead of vanishing silently.
            if (!IsLegalUTF8(source, extra + 1, static_cast<uint32_t>(remaining)))
                return false;
            break;
        }
        if (!IsLegalUTF8(source, extra + 1, extra + 1))
            return false;

        uint32_t codePoint = 0;
        for (uint32_t i = 0; i <= extra; ++i)
        {
            codePoint += *source++;
            if (i < extra)
                codePoint <<= 6;
        }
        codePoint -= kOffsetsFromUTF8[extra];

        if (codePoint <= kMaxBasicPlane)
        {
            // The legality test already refuses encoded surrogates; kept lenient.
            const bool surrogate = codePoint >= kHighSurrogateFirst && codePoint <= kLowSurrogateLast;
            output[written++] = static_cast<uint16_t>(surrogate ? kReplacementCharacter : codePoint);
        }
        else if (codePoint <= kMaxCodePoint)
        {
            codePoint -= 0x10000;
            output[written++] = static_cast<uint16_t>(kHighSurrogateFirst + (codePoint >> 10));
            output[written++] = static_cast<uint16_t>(kLowSurrogateFirst + (codePoint & 0x3FF));
        }
        else
        {
            output[written++] = static_cast<uint16_t>(kReplacementCharacter);
        }
    }
    unitCount = written;
    return true;
}

bool ConvertUTF16ToUTF8(const uint16_t* utf16, size_t unitCount, char* output, size_t& byteCount)
{
    byteCount = 0;
    if (unitCount == 0)
        return true;
    if (utf16 == nullptr || output == nullptr)
        return false;

    const uint16_t* source = utf16;
    const uint16_t* const sourceEnd = utf16 + unitCount;
    uint8_t* target = reinterpret_cast<uint8_t*>(output);
    const uint8_t* const targetEnd = target + 4 * unitCount;
    while (source < sourceEnd)
    {
        uint32_t codePoint = *source++;
        if (codePoint >= kHighSurrogateFirst && codePoint <= kHighSurrogateLast && source < sourceEnd && *source >= kLowSurrogateFirst &&
            *source <= kLowSurrogateLast)
        {
            codePoint = ((codePoint - kHighSurrogateFirst) << 10) + (*source++ - kLowSurrogateFirst) + 0x10000;
        }

        const uint32_t length = codePoint < 0x80 ? 1 : codePoint < 0x800 ? 2 : codePoint < 0x10000 ? 3 : 4;
        // Cannot happen with the room the caller gives; stops cleanly if it did.
        if (static_cast<size_t>(targetEnd - target) < length)
            break;
        for (uint32_t i = length - 1; i > 0; --i)
        {
            target[i] = static_cast<uint8_t>((codePoint & 0x3F) | 0x80);
            codePoint >>= 6;
        }
        target[0] = static_cast<uint8_t>(codePoint | kFirstByteMark[length]);
        target += length;
    }
    byteCount = static_cast<size_t>(target - reinterpret_cast<uint8_t*>(output));
    return true;
}
