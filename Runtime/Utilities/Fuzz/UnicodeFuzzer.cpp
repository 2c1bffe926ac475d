// The text conversions against a strict reference written from the well-formed
// byte sequences of UTF-8 (each range per position, nothing derived from the
// code under test). The bytes are decoded as UTF-8, and read as little-endian
// UTF-16 units and encoded; UTF16String must decode as the conversion does.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Utilities/UTF16String.h"
#include "Runtime/Utilities/UnicodeConversion.h"
#include "tools/FuzzSupport/FuzzCheck.h"
#include "tools/FuzzSupport/FuzzEntry.h"

namespace
{
using Units = std::vector<uint16_t>;

struct ByteRange
{
    uint8_t low;
    uint8_t high;
};

// One form of well-formed sequence: its length and each byte's range.
struct SequenceForm
{
    int length;
    ByteRange bytes[4];
};

constexpr SequenceForm kForms[] = {
    {1, {{0x00, 0x7F}}},
    {2, {{0xC2, 0xDF}, {0x80, 0xBF}}},
    {3, {{0xE0, 0xE0}, {0xA0, 0xBF}, {0x80, 0xBF}}},
    {3, {{0xE1, 0xEC}, {0x80, 0xBF}, {0x80, 0xBF}}},
    {3, {{0xED, 0xED}, {0x80, 0x9F}, {0x80, 0xBF}}},
    {3, {{0xEE, 0xEF}, {0x80, 0xBF}, {0x80, 0xBF}}},
    {4, {{0xF0, 0xF0}, {0x90, 0xBF}, {0x80, 0xBF}, {0x80, 0xBF}}},
    {4, {{0xF1, 0xF3}, {0x80, 0xBF}, {0x80, 0xBF}, {0x80, 0xBF}}},
    {4, {{0xF4, 0xF4}, {0x80, 0x8F}, {0x80, 0xBF}, {0x80, 0xBF}}},
};

// How many of the first `available` bytes match the form, in order.
int MatchingBytes(const SequenceForm& form, const uint8_t* bytes, size_t available)
{
    int matched = 0;
    while (matched < form.length && size_t(matched) < available && bytes[matched] >= form.bytes[matched].low &&
           bytes[matched] <= form.bytes[matched].high)
        ++matched;
    return matched;
}

uint32_t DecodeSequence(const uint8_t* bytes, int length)
{
    static constexpr uint8_t kLeadMask[5] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    uint32_t codePoint = bytes[0] & kLeadMask[length];
    for (int i = 1; i < length; ++i)
        codePoint = (codePoint << 6) | (bytes[i] & 0x3F);
    return codePoint;
}

// The conversion's rule: every complete sequence well-formed; input that ends
// inside a sequence that is well-formed so far loses that sequence only;
// anything else fails the whole text.
bool ReferenceDecode(const uint8_t* bytes, size_t size, Units& units)
{
    units.clear();
    size_t at = 0;
    while (at < size)
    {
        const size_t available = size - at;
        bool complete = false;
        bool unfinished = false;
        for (const SequenceForm& form : kForms)
        {
            const int matched = MatchingBytes(form, bytes + at, available);
            if (matched == form.length)
            {
                const uint32_t codePoint = DecodeSequence(bytes + at, form.length);
                if (codePoint < 0x10000)
                    units.push_back(uint16_t(codePoint));
                else
                {
                    units.push_back(uint16_t(0xD800 + ((codePoint - 0x10000) >> 10)));
                    units.push_back(uint16_t(0xDC00 + ((codePoint - 0x10000) & 0x3FF)));
                }
                at += size_t(form.length);
                complete = true;
                break;
            }
            if (matched > 0 && size_t(matched) == available)
                unfinished = true;
        }
        if (complete)
            continue;
        if (unfinished)
            return true;
        units.clear();
        return false;
    }
    return true;
}

// Pairs form one character; a surrogate without its partner is kept as three bytes.
std::string ReferenceEncode(const Units& units)
{
    std::string out;
    for (size_t i = 0; i < units.size(); ++i)
    {
        uint32_t c = units[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF)
            c = 0x10000 + ((c - 0xD800) << 10) + (units[++i] - 0xDC00);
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

void CheckDecoding(const uint8_t* data, size_t size)
{
    // Exactly the promised room, so that the sanitizer sees any write past it.
    std::vector<uint16_t> buffer(size);
    size_t count = 0;
    const bool ok = ConvertUTF8ToUTF16(reinterpret_cast<const char*>(data), size, buffer.data(), count);
    Units expected;
    const bool expectedOk = ReferenceDecode(data, size, expected);
    KORVA_FUZZ_CHECK(ok == expectedOk, "UTF-8 accepted or refused against the reference");
    KORVA_FUZZ_CHECK(count <= size, "more units than bytes");
    buffer.resize(count);
    KORVA_FUZZ_CHECK(buffer == expected, "UTF-8 decoded differently from the reference");

    // UTF16String sees the text up to its first zero byte.
    const std::string text(reinterpret_cast<const char*>(data), strnlen(reinterpret_cast<const char*>(data), size));
    Units prefix;
    ReferenceDecode(reinterpret_cast<const uint8_t*>(text.data()), text.size(), prefix);
    UTF16String string(text.c_str());
    KORVA_FUZZ_CHECK(Units(string.GetData(), string.GetData() + string.GetLength()) == prefix, "UTF16String decodes by another rule");

    // What decoded encodes back to the bytes it came from.
    if (ok)
    {
        std::vector<char> encoded(4 * count + 1);
        size_t bytes = 0;
        ConvertUTF16ToUTF8(expected.data(), expected.size(), encoded.data(), bytes);
        KORVA_FUZZ_CHECK(bytes <= size && memcmp(encoded.data(), data, bytes) == 0, "decoded text does not encode back");
    }
}

void CheckEncoding(const uint8_t* data, size_t size)
{
    Units units(size / 2);
    for (size_t i = 0; i < units.size(); ++i)
        units[i] = uint16_t(data[2 * i] | (data[2 * i + 1] << 8));
    std::vector<char> buffer(4 * units.size());
    size_t count = 0;
    const bool ok = ConvertUTF16ToUTF8(units.data(), units.size(), buffer.data(), count);
    KORVA_FUZZ_CHECK(ok, "UTF-16 encoding refused");
    KORVA_FUZZ_CHECK(count <= buffer.size(), "more bytes than room");
    KORVA_FUZZ_CHECK(std::string(buffer.data(), count) == ReferenceEncode(units), "UTF-16 encoded differently from the reference");
}
} // namespace

KORVA_FUZZ_ENTRY(UnicodeFuzzer)(const uint8_t* data, size_t size)
{
    CheckDecoding(data, size);
    CheckEncoding(data, size);
    return 0;
}
