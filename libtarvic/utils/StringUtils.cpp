#include "utils/StringUtils.h"

#include <cstdio>
#include <cstring>

#include "utils/Memory.h"

namespace
{
#include "LowerCaseTables.inc"

static_assert(sizeof(kLowerCaseTable0000) / sizeof(kLowerCaseTable0000[0]) == 9424, "first table covers U+0000-U+24CF");
static_assert(sizeof(kLowerCaseTableFF21) / sizeof(kLowerCaseTableFF21[0]) == 223, "second table covers U+FF21-U+FFFF");

using tarvic::utils::Utf16Char;
using tarvic::utils::Utf16String;

void AppendUtf8(std::string& out, uint32_t codePoint)
{
    if (codePoint < 0x80)
    {
        out.push_back(static_cast<char>(codePoint));
    }
    else if (codePoint < 0x800)
    {
        out.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    }
    else if (codePoint <= 0xFFFF)
    {
        out.push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    }
    else
    {
        out.push_back(static_cast<char>(0xF0 | ((codePoint >> 18) & 0x07)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    }
}

bool IsLeadingSurrogate(uint32_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

// units[0, count), zero units included.
std::string EncodeUtf8(const Utf16Char* units, size_t count)
{
    std::string out;
    out.reserve(count);
    for (size_t i = 0; i < count; ++i)
    {
        uint32_t codePoint = units[i];
        // A leading surrogate takes the next unit with it, whatever it is; as the
        // last unit it stands alone, so nothing past the input is read.
        if (IsLeadingSurrogate(codePoint) && i + 1 < count)
            codePoint = codePoint * 1024 + units[++i] - 56613888;
        AppendUtf8(out, codePoint);
    }
    return out;
}

size_t UnitLength(const Utf16Char* units, size_t limit)
{
    size_t length = 0;
    while (length < limit && units[length] != 0)
        ++length;
    return length;
}

// Number of continuation bytes a lead byte announces; -1 for a byte that
// cannot start a sequence.
int SequenceTail(uint8_t lead)
{
    if (lead < 0x80)
        return 0;
    if ((lead & 0xE0) == 0xC0)
        return 1;
    if ((lead & 0xF0) == 0xE0)
        return 2;
    if ((lead & 0xF8) == 0xF0)
        return 3;
    return -1;
}

// Decodes one code point of a zero-terminated text without validation, as the
// case-insensitive comparison does: a lead byte takes its announced
// continuation bytes (their low six bits) and any other byte stands for itself.
// The walk never passes the terminator: a sequence cut by it ends there.
uint32_t DecodeUnchecked(const uint8_t*& cursor)
{
    const uint8_t lead = *cursor++;
    const int tail = SequenceTail(lead);
    if (tail <= 0)
        return lead;
    uint32_t value = lead & (0x3F >> tail);
    for (int k = 0; k < tail && *cursor != 0; ++k)
        value = (value << 6) | (*cursor++ & 0x3F);
    return value;
}

int ToUnits(uint32_t codePoint, Utf16Char units[2])
{
    if (codePoint < 0x10000)
    {
        units[0] = static_cast<Utf16Char>(codePoint);
        return 1;
    }
    units[0] = static_cast<Utf16Char>((codePoint >> 10) + 0xD7C0);
    units[1] = static_cast<Utf16Char>((codePoint & 0x3FF) | 0xDC00);
    return 2;
}
} // namespace

namespace tarvic::utils
{
std::string StringUtils::Printf(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    std::string result = PrintfV(format, arguments);
    va_end(arguments);
    return result;
}

std::string StringUtils::PrintfV(const char* format, va_list arguments)
{
    va_list measure;
    va_copy(measure, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length < 0)
        return std::string();
    std::string result(static_cast<size_t>(length), '\0');
    va_list write;
    va_copy(write, arguments);
    const int written = std::vsnprintf(result.data(), result.size() + 1, format, write);
    va_end(write);
    if (written < 0)
        return std::string();
    return result;
}

char* StringUtils::StringDuplicate(const char* text)
{
    if (text == nullptr)
        return nullptr;
    const size_t size = std::strlen(text) + 1;
    char* copy = static_cast<char*>(Memory::Malloc(size));
    if (copy != nullptr)
        std::memcpy(copy, text, size);
    return copy;
}

Utf16Char* StringUtils::StringDuplicateUtf16(const Utf16Char* units, size_t length)
{
    Utf16Char* copy = static_cast<Utf16Char*>(Memory::Malloc((length + 1) * sizeof(Utf16Char)));
    if (copy != nullptr)
        std::memcpy(copy, units, (length + 1) * sizeof(Utf16Char));
    return copy;
}

bool StringUtils::Equals(std::string_view text, const char* other)
{
    return other != nullptr && text == std::string_view(other);
}

bool StringUtils::EndsWith(std::string_view text, std::string_view suffix)
{
    return suffix.size() <= text.size() && text.substr(text.size() - suffix.size()) == suffix;
}

Utf16Char StringUtils::ToLowerUtf16Unit(Utf16Char unit)
{
    if (unit <= 0x24CF)
        return kLowerCaseTable0000[unit];
    if (unit >= 0xFF21)
        return kLowerCaseTableFF21[unit - 0xFF21];
    return unit;
}

bool StringUtils::CaseInsensitiveEquals(const char* a, const char* b)
{
    const uint8_t* left = reinterpret_cast<const uint8_t*>(a);
    const uint8_t* right = reinterpret_cast<const uint8_t*>(b);
    if (*left == 0 || *right == 0)
        return *left == 0 && *right == 0;
    while (*left != 0 && *right != 0)
    {
        Utf16Char leftUnits[2];
        Utf16Char rightUnits[2];
        const int leftCount = ToUnits(DecodeUnchecked(left), leftUnits);
        const int rightCount = ToUnits(DecodeUnchecked(right), rightUnits);
        if (leftCount != rightCount)
            return false;
        for (int i = 0; i < leftCount; ++i)
        {
            if (ToLowerUtf16Unit(leftUnits[i]) != ToLowerUtf16Unit(rightUnits[i]))
                return false;
        }
    }
    return *left == 0 && *right == 0;
}

std::string StringUtils::Utf16ToUtf8(const Utf16Char* units)
{
    return EncodeUtf8(units, UnitLength(units, SIZE_MAX));
}

std::string StringUtils::Utf16ToUtf8(const Utf16Char* units, int32_t count)
{
    if (count < 0)
        return Utf16ToUtf8(units);
    return EncodeUtf8(units, UnitLength(units, static_cast<size_t>(count)));
}

std::string StringUtils::Utf16ToUtf8(const Utf16String& text)
{
    return EncodeUtf8(text.data(), text.size());
}

Utf16String StringUtils::Utf8ToUtf16(const char* text)
{
    return Utf8ToUtf16(text, std::strlen(text));
}

namespace
{
// One pass by RFC 3629: a lead byte C2-DF takes one continuation byte, E0-EF
// two, F0-F4 three; the second byte's range after E0, ED, F0 and F4 rules out
// overlong forms, surrogates and values above U+10FFFF. Counts the UTF-16
// units, and writes them when kWrite. False at the first invalid byte.
template <bool kWrite> bool DecodeUtf8(const uint8_t* cursor, const uint8_t* const end, Utf16Char* write, size_t& units)
{
    const auto continuation = [](uint8_t byte) { return (byte & 0xC0) == 0x80; };
    size_t count = 0;
    const auto put = [&](uint32_t unit)
    {
        if constexpr (kWrite)
            write[count] = static_cast<Utf16Char>(unit);
        ++count;
    };
    while (cursor < end)
    {
        // Runs of ASCII eight bytes at a time.
        while (end - cursor >= 8)
        {
            uint64_t word;
            std::memcpy(&word, cursor, sizeof(word));
            if ((word & 0x8080808080808080ull) != 0)
                break;
            if constexpr (kWrite)
                for (int i = 0; i < 8; ++i)
                    write[count + size_t(i)] = cursor[i];
            count += 8;
            cursor += 8;
        }
        if (cursor == end)
            break;
        const uint8_t lead = *cursor;
        const size_t left = static_cast<size_t>(end - cursor);
        if (lead < 0x80)
        {
            put(lead);
            cursor += 1;
        }
        else if (lead < 0xC2)
        {
            return false;
        }
        else if (lead < 0xE0)
        {
            if (left < 2 || !continuation(cursor[1]))
                return false;
            put(((lead & 0x1Fu) << 6) | (cursor[1] & 0x3Fu));
            cursor += 2;
        }
        else if (lead < 0xF0)
        {
            if (left < 3 || !continuation(cursor[1]) || !continuation(cursor[2]) || (lead == 0xE0 && cursor[1] < 0xA0) ||
                (lead == 0xED && cursor[1] > 0x9F))
                return false;
            put(((lead & 0x0Fu) << 12) | ((cursor[1] & 0x3Fu) << 6) | (cursor[2] & 0x3Fu));
            cursor += 3;
        }
        else if (lead < 0xF5)
        {
            if (left < 4 || !continuation(cursor[1]) || !continuation(cursor[2]) || !continuation(cursor[3]) ||
                (lead == 0xF0 && cursor[1] < 0x90) || (lead == 0xF4 && cursor[1] > 0x8F))
                return false;
            const uint32_t value = ((lead & 0x07u) << 18) | ((cursor[1] & 0x3Fu) << 12) | ((cursor[2] & 0x3Fu) << 6) | (cursor[3] & 0x3Fu);
            put((value >> 10) + 0xD7C0);
            put((value & 0x3FF) | 0xDC00);
            cursor += 4;
        }
        else
        {
            return false;
        }
    }
    units = count;
    return true;
}
} // namespace

Utf16String StringUtils::Utf8ToUtf16(const char* bytes, size_t length)
{
    // Validated and counted before the buffer is sized, so a huge length over
    // bad bytes costs no allocation. Any failure gives the empty result.
    const uint8_t* begin = reinterpret_cast<const uint8_t*>(bytes);
    size_t units = 0;
    if (!DecodeUtf8<false>(begin, begin + length, nullptr, units))
        return Utf16String();
    Utf16String out(units, Utf16Char(0));
    DecodeUtf8<true>(begin, begin + length, out.data(), units);
    return out;
}
} // namespace tarvic::utils
