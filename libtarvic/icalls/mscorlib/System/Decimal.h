#pragma once

#include <cstdint>

namespace tarvic::icalls::mscorlib::System
{
// The class library's 128-bit decimal: flags (bit 31 sign, bits 16-23 scale
// 0 to 28, every other bit 0), the high 32 bits and the low 64 bits of an
// unsigned 96-bit coefficient. Value = (-1)^sign x coefficient / 10^scale.
struct DecimalValue
{
    uint32_t flags;
    uint32_t hi32;
    uint64_t lo64;
};
static_assert(sizeof(DecimalValue) == 16, "the class library's decimal layout");

// Statuses of the decimal calls; the managed caller turns non-zero ones into
// exceptions. Every loss of digits rounds half to even.
enum DecimalStatus : int32_t
{
    kDecimalSuccess = 0,
    kDecimalOverflow = 2,
    kDecimalInvalidArgument = 3,
    kDecimalDivideByZero = 5,
};

struct Decimal
{
    // a = a + b.
    static int32_t DecimalAdd(DecimalValue* a, const DecimalValue* b);
    // a = a x b.
    static int32_t DecimalMultiply(DecimalValue* a, const DecimalValue* b);
    // result = a / b.
    static int32_t DecimalDivide(DecimalValue* result, const DecimalValue* a, const DecimalValue* b);
    // The sign of a - b; +0 and -0 are equal.
    static int32_t DecimalCompare(const DecimalValue* a, const DecimalValue* b);
    // a = its integer part; with the floor flag a negative value with a fraction
    // moves one further from zero. Scale 0, sign kept.
    static void DecimalFloorAndTruncate(DecimalValue* a, int32_t floorFlag);
    static int32_t DecimalToUInt64(const DecimalValue* a, uint64_t* value);
    static int32_t DecimalToInt64(const DecimalValue* a, int64_t* value);
    static double DecimalToDouble(const DecimalValue* a);
    // a = a x 10^exponent.
    static int32_t DecimalSetExponent(DecimalValue* a, int32_t exponent);
    // digits: "0" to "9" only; decimalPosition: how many of them precede the
    // decimal point; sign non-zero for a negative value.
    static int32_t StringToDecimal(DecimalValue* a, const char16_t* digits, int32_t length, int32_t decimalPosition, int32_t sign);
};
} // namespace tarvic::icalls::mscorlib::System
