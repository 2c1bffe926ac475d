/*
 * Converts numbers to decimal text and back, and bytes to hexadecimal text and back. The number
 * writers share one snprintf template; the integer readers use the C library, while
 * StringToFloatSimple parses by hand and so ignores the locale. The hexadecimal functions trust
 * the caller's byte count, and BytesToHexString sizes a string before filling it.
 */
#include "Runtime/Strings/NumberConversion.h"

#include <cstdio>
#include <cstdlib>

#include "Runtime/Math/FloatConversion.h"

namespace
{
constexpr size_t kNumberBufferSize = 255;
const char kHexDigits[] = "0123456789abcdef";

// The format must match T exactly, as snprintf cannot check it here; the 64-bit callers cast to
// long long for that reason.
template <class T> std::string NumberToString(const char* format, T value)
{
    char buffer[kNumberBufferSize];
    if (snprintf(buffer, sizeof(buffer), format, value) < 0)
        buffer[0] = '\0';
    return std::string(buffer);
}

// The character's value as one hexadecimal digit, by the ranges of the byte:
// up to '9' digits, ':' to 'Z' upper case, anything above lower case.
unsigned HexDigitValue(char c)
{
    unsigned char u = static_cast<unsigned char>(c);
    if (u <= '9')
        return u - '0';
    // 'A' is 65 and 65 - 55 gives 10; below, 'a' is 97 and 97 - 87 gives 10 as well.
    if (u <= 'Z')
        return u - 55;
    return u - 87;
}
} // namespace

std::string IntToString(int32_t value)
{
    return NumberToString("%i", value);
}
std::string UnsignedIntToString(uint32_t value)
{
    return NumberToString("%u", value);
}
std::string Int64ToString(int64_t value)
{
    return NumberToString("%lli", static_cast<long long>(value));
}
std::string UnsignedInt64ToString(uint64_t value)
{
    return NumberToString("%llu", static_cast<unsigned long long>(value));
}
std::string FloatToString(double value)
{
    return NumberToString("%f", value);
}

int32_t StringToInt(const char* text)
{
    // Where long has 64 bits, the cast keeps the low 32: "4294967297" gives 1.
    return static_cast<int32_t>(atol(text));
}

int64_t StringToInt64(const char* text)
{
    return strtoll(text, nullptr, 10);
}

uint64_t StringToUInt64(const char* text)
{
    return strtoull(text, nullptr, 10);
}

float StringToFloatSimple(const char* text, size_t* consumed)
{
    const char* p = text;
    bool negative = false;
    if (*p == '+' || *p == '-')
    {
        negative = *p == '-';
        ++p;
    }
    double value = 0.0;
    for (; *p >= '0' && *p <= '9'; ++p)
        value = value * 10.0 + (*p - '0');
    if (*p == '.')
    {
        ++p;
        // The place value of the next fraction digit: "1.25" adds 2 * 0.1, then 5 * 0.01.
        double weight = 0.1;
        for (; *p >= '0' && *p <= '9'; ++p)
        {
            value += (*p - '0') * weight;
            weight *= 0.1;
        }
    }
    // Counts the sign and the point too: "-2.5x" gives 4, and a text that starts with another byte
    // gives 0.
    if (consumed != nullptr)
        *consumed = static_cast<size_t>(p - text);
    // The sum is kept in double and narrowed once, so float rounding does not build up digit by
    // digit.
    return korva::NarrowToFloat(negative ? -value : value);
}

void HexStringToBytes(const char* hex, size_t byteCount, void* bytes)
{
    unsigned char* out = static_cast<unsigned char*>(bytes);
    // "4f" gives (4 << 4) + 15, which is 79.
    for (size_t i = 0; i < byteCount; ++i)
        out[i] = static_cast<unsigned char>((HexDigitValue(hex[2 * i]) << 4) + HexDigitValue(hex[2 * i + 1]));
}

void BytesToHex(const void* bytes, size_t byteCount, char* out)
{
    const unsigned char* in = static_cast<const unsigned char*>(bytes);
    for (size_t i = 0; i < byteCount; ++i)
    {
        out[2 * i] = kHexDigits[in[i] >> 4];
        out[2 * i + 1] = kHexDigits[in[i] & 0xF];
    }
}

std::string BytesToHexString(const void* bytes, size_t byteCount)
{
    std::string result(2 * byteCount, '\0');
    // Exactly two characters per byte are written, which fills the string; its own terminator
    // stays in place.
    BytesToHex(bytes, byteCount, result.data());
    return result;
}
