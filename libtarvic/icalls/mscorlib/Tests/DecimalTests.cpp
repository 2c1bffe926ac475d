// Decimal arithmetic and double parsing: the listed rows held exactly, and
// random cases checked against exact 128-bit integer arithmetic.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>

#include "icalls/mscorlib/System/Decimal.h"
#include "icalls/mscorlib/System/Double.h"

using tarvic::icalls::mscorlib::System::Decimal;
using tarvic::icalls::mscorlib::System::DecimalValue;
using UInt128 = unsigned __int128;

namespace
{
// The first value that no longer fits a 96-bit coefficient. Range checks compare against it with <
// or >=, so kMax96 itself, 79228162514264337593543950335, still counts as fitting.
constexpr UInt128 kLimit = UInt128(1) << 96;
constexpr UInt128 kMax96 = kLimit - 1;

// Packs the value without checking it: the scale goes to bits 16 and up of flags, the sign to bit
// 31, and coefficient bits from 96 up are cut off. Make(15, 1, true) is -1.5 with flags
// 0x80010000. Scales above 28 pass through, which the malformed-scale row relies on.
DecimalValue Make(UInt128 coefficient, int scale = 0, bool negative = false)
{
    return DecimalValue{(static_cast<uint32_t>(scale) << 16) | (negative ? 0x80000000u : 0), static_cast<uint32_t>(coefficient >> 64),
                        static_cast<uint64_t>(coefficient)};
}

// The address of a temporary that lives to the end of the full expression.
template <class T> T* Addr(T&& value)
{
    // Binds only to temporaries: for an lvalue T would be a reference type, and a pointer to a
    // reference does not compile. The pointer dangles once the full expression ends, so it may be
    // passed to a call but not stored.
    return &value;
}

UInt128 Coefficient(const DecimalValue& d)
{
    return (UInt128(d.hi32) << 64) | d.lo64;
}
int Scale(const DecimalValue& d)
{
    // The mask is needed because the shift leaves the sign at bit 15 of the result; without it
    // each negative value would show a huge scale.
    return static_cast<int>((d.flags >> 16) & 0xFF);
}
bool Negative(const DecimalValue& d)
{
    return (d.flags & 0x80000000u) != 0;
}

// Reads plain digits only. There is no check for other characters or for values past 128 bits, and
// empty text gives 0.
UInt128 Parse128(const char* digits)
{
    UInt128 value = 0;
    for (; *digits != 0; ++digits)
        value = value * 10 + static_cast<unsigned>(*digits - '0');
    return value;
}

std::string ToString(UInt128 value)
{
    // The loop below produces no digit for zero, so zero needs its own text.
    if (value == 0)
        return "0";
    std::string out;
    while (value != 0)
    {
        out.insert(out.begin(), static_cast<char>('0' + static_cast<int>(value % 10)));
        value /= 10;
    }
    return out;
}

// Failure label in the form coefficient, then power of ten: Make(15, 1, true) reads "-15e-1". The
// sign is shown for a negative zero too, so the exact operand can be rebuilt from the message.
std::string Describe(const DecimalValue& d)
{
    return (Negative(d) ? "-" : "") + ToString(Coefficient(d)) + "e-" + std::to_string(Scale(d));
}

// Zero or negative places give 1. The result fits up to 10^38, the largest power of ten below
// 2^128.
UInt128 Pow10(int places)
{
    UInt128 value = 1;
    while (places-- > 0)
        value *= 10;
    return value;
}

// value / divisor rounded half to even.
UInt128 RoundHalfEven(UInt128 value, UInt128 divisor)
{
    // Comparing the remainder with divisor - remainder finds the half without doubling, which
    // could overflow. For 25 / 10 both are 5 and the quotient 2 is even, so it stays 2; for 35 /
    // 10 the quotient 3 is odd and becomes 4. The divisor must not be zero.
    const UInt128 quotient = value / divisor;
    const UInt128 remainder = value % divisor;
    if (remainder > divisor - remainder || (remainder == divisor - remainder && (quotient & 1) != 0))
        return quotient + 1;
    return quotient;
}

// x * 10^places when it fits 128 bits.
bool ScaleUp(UInt128 x, int places, UInt128& out)
{
    // On failure out is left partly scaled, so callers must drop it when the result is false.
    out = x;
    for (int i = 0; i < places; ++i)
    {
        // Tested before the multiplication, since an unsigned product would wrap silently.
        if (out > ~UInt128(0) / 10)
            return false;
        out *= 10;
    }
    return true;
}

// Position of the highest set bit counted from one: 0 gives 0, 1 gives 1 and 8 gives 4.
int BitLength(UInt128 value)
{
    int bits = 0;
    while (value != 0)
    {
        ++bits;
        value >>= 1;
    }
    return bits;
}

// Evaluates actual three times, so pass a variable and not a call with side effects. The
// coefficients are compared as decimal text, which makes a mismatch readable, and the scale is
// checked as well, so 1.0 and 1 are different here.
#define EXPECT_DECIMAL(expectedCoefficient, expectedScale, expectedNegative, actual)                                                       \
    do                                                                                                                                     \
    {                                                                                                                                      \
        EXPECT_EQ(ToString(expectedCoefficient), ToString(Coefficient(actual)));                                                           \
        EXPECT_EQ((expectedScale), Scale(actual));                                                                                         \
        EXPECT_EQ((expectedNegative), Negative(actual));                                                                                   \
    } while (false)
} // namespace

TEST(Decimal, AddRows)
{
    // The first operand is also the result: 0.1 + 0.02 is brought to the larger scale and leaves
    // 12 at scale 2 in a.
    DecimalValue a = Make(1, 1);
    const DecimalValue b = Make(2, 2);
    ASSERT_EQ(0, Decimal::DecimalAdd(&a, &b));
    EXPECT_DECIMAL(12, 2, false, a);

    DecimalValue largest = Make(kMax96);
    const DecimalValue one = Make(1);
    // The sum is exactly 2^96 at scale 0. No decimal place is left to give up, so the call reports
    // status 2 instead of rounding.
    EXPECT_EQ(2, Decimal::DecimalAdd(&largest, &one));

    DecimalValue minusOne = Make(1, 0, true);
    ASSERT_EQ(0, Decimal::DecimalAdd(&minusOne, &one));
    // Compared by value, which leaves the sign and scale of the resulting zero open.
    EXPECT_EQ(0, Decimal::DecimalCompare(&minusOne, Addr(Make(0))));

    // A tiny addend to the largest value is rounded away, not an overflow.
    DecimalValue big = Make(kMax96 - 1);
    const DecimalValue tiny = Make(1, 28);
    ASSERT_EQ(0, Decimal::DecimalAdd(&big, &tiny));
    EXPECT_DECIMAL(kMax96 - 1, 0, false, big);
}

TEST(Decimal, DivideRows)
{
    // Starts with an unrelated value, so a call that reported success without writing the quotient
    // would be noticed.
    DecimalValue result = Make(777);
    const DecimalValue one = Make(1);
    const DecimalValue two = Make(2);
    const DecimalValue three = Make(3);
    ASSERT_EQ(0, Decimal::DecimalDivide(&result, &one, &three));
    EXPECT_DECIMAL(Parse128("3333333333333333333333333333"), 28, false, result);
    ASSERT_EQ(0, Decimal::DecimalDivide(&result, &two, &three));
    EXPECT_DECIMAL(Parse128("6666666666666666666666666667"), 28, false, result);

    const DecimalValue zero = Make(0);
    EXPECT_EQ(5, Decimal::DecimalDivide(&result, &one, &zero));
    // Zero over zero must report the same status as one over zero, so the divisor has to be tested
    // before any shortcut for a zero dividend.
    EXPECT_EQ(5, Decimal::DecimalDivide(&result, &zero, &zero));

    const DecimalValue value = Make(123456789, 4, true);
    // Equal operands come back as 1 at scale 0, without trailing zeros, and the sign is negative
    // only when the operand signs differ.
    ASSERT_EQ(0, Decimal::DecimalDivide(&result, &value, &value));
    EXPECT_DECIMAL(1, 0, false, result);
    const DecimalValue opposite = Make(123456789, 4, false);
    ASSERT_EQ(0, Decimal::DecimalDivide(&result, &value, &opposite));
    EXPECT_DECIMAL(1, 0, true, result);

    // A zero dividend gives zero, whatever the result held before.
    result = Make(999, 3);
    ASSERT_EQ(0, Decimal::DecimalDivide(&result, &zero, &three));
    EXPECT_DECIMAL(0, 0, false, result);

    struct Row
    {
        DecimalValue a;
        DecimalValue b;
        const char* coefficient;
        int scale;
    };
    // The scale is limited by the coefficient: 10 / 3 has 29 digits at scale 28, about 3.3e28, and
    // fits, while 100 / 3 at that scale would need about 3.3e29 and so stops at 27. The last row
    // ends in ...167.5 exactly, and half to even takes it to ...168.
    const Row rows[] = {
        {Make(1), Make(4), "25", 2},                              // a finite binary quotient at its own scale
        {Make(3), Make(5), "6000000000000000000000000000", 28},   // any other at the largest scale
        {Make(10), Make(3), "33333333333333333333333333333", 28}, // 29 digits still fit
        {Make(100), Make(3), "33333333333333333333333333333", 27},
        {Make(200, 2), Make(1), "200", 2},
        {Make(kMax96), Make(1), "79228162514264337593543950335", 0},
        {Make(kMax96), Make(2), "39614081257132168796771975168", 0},
    };
    for (const Row& row : rows)
    {
        ASSERT_EQ(0, Decimal::DecimalDivide(&result, &row.a, &row.b)) << Describe(row.a) << " / " << Describe(row.b);
        EXPECT_EQ(row.coefficient, ToString(Coefficient(result))) << Describe(row.a) << " / " << Describe(row.b);
        EXPECT_EQ(row.scale, Scale(result));
    }
    // Dividing by 0.5 doubles the largest value, so a quotient can overflow too.
    EXPECT_EQ(2, Decimal::DecimalDivide(&result, Addr(Make(kMax96)), Addr(Make(5, 1))));
}

TEST(Decimal, MultiplyRows)
{
    DecimalValue a = Make(15, 1);
    ASSERT_EQ(0, Decimal::DecimalMultiply(&a, Addr(Make(15, 1, true))));
    EXPECT_DECIMAL(225, 2, true, a);

    DecimalValue largest = Make(kMax96);
    EXPECT_EQ(2, Decimal::DecimalMultiply(&largest, Addr(Make(10))));

    // 1e-28 * 0.1 is 1e-29, below the smallest step at scale 28, so it rounds to zero and still
    // succeeds. Only the coefficient is checked here.
    DecimalValue small = Make(1, 28);
    ASSERT_EQ(0, Decimal::DecimalMultiply(&small, Addr(Make(1, 1))));
    EXPECT_EQ(0u, Coefficient(small));

    DecimalValue half = Make(5, 28);
    ASSERT_EQ(0, Decimal::DecimalMultiply(&half, Addr(Make(3, 1))));
    EXPECT_DECIMAL(2, 28, false, half); // 1.5e-28 rounds to even
}

TEST(Decimal, ConversionRows)
{
    int64_t signedValue = 0;
    // 2.5 gives 2 and 3.5 gives 4: conversion rounds half to even and does not truncate.
    ASSERT_EQ(0, Decimal::DecimalToInt64(Addr(Make(25, 1)), &signedValue));
    EXPECT_EQ(2, signedValue);
    ASSERT_EQ(0, Decimal::DecimalToInt64(Addr(Make(35, 1)), &signedValue));
    EXPECT_EQ(4, signedValue);
    // A magnitude of 2^63 is valid only with the minus sign. The same magnitude without it, or one
    // more with it, must report 2.
    ASSERT_EQ(0, Decimal::DecimalToInt64(Addr(Make(UInt128(1) << 63, 0, true)), &signedValue));
    EXPECT_EQ(INT64_MIN, signedValue);
    EXPECT_EQ(2, Decimal::DecimalToInt64(Addr(Make(UInt128(1) << 63)), &signedValue));
    EXPECT_EQ(2, Decimal::DecimalToInt64(Addr(Make((UInt128(1) << 63) + 1, 0, true)), &signedValue));

    uint64_t unsignedValue = 7;
    // The sign is judged after rounding: -1 is out of range, but -0.4 becomes 0 and is accepted.
    EXPECT_EQ(2, Decimal::DecimalToUInt64(Addr(Make(1, 0, true)), &unsignedValue));
    ASSERT_EQ(0, Decimal::DecimalToUInt64(Addr(Make(4, 1, true)), &unsignedValue));
    EXPECT_EQ(0u, unsignedValue);
    ASSERT_EQ(0, Decimal::DecimalToUInt64(Addr(Make(UINT64_MAX)), &unsignedValue));
    EXPECT_EQ(UINT64_MAX, unsignedValue);
    EXPECT_EQ(2, Decimal::DecimalToUInt64(Addr(Make(UInt128(UINT64_MAX) + 1)), &unsignedValue));

    DecimalValue value = Make(15, 1, true);
    // The last argument picks the direction: 0 cuts toward zero, so -1.5 gives -1, and 1 goes
    // down, so -1.5 gives -2 while 1.5 gives 1.
    Decimal::DecimalFloorAndTruncate(&value, 0);
    EXPECT_DECIMAL(1, 0, true, value);
    value = Make(15, 1, true);
    Decimal::DecimalFloorAndTruncate(&value, 1);
    EXPECT_DECIMAL(2, 0, true, value);
    value = Make(15, 1, false);
    Decimal::DecimalFloorAndTruncate(&value, 1);
    EXPECT_DECIMAL(1, 0, false, value);
    value = Make(15, 200, true); // a malformed scale
    Decimal::DecimalFloorAndTruncate(&value, 1);
    EXPECT_DECIMAL(1, 0, true, value);

    // Exact comparisons without tolerance, so the conversion has to give the very double that the
    // compiler gives for the literal.
    EXPECT_EQ(0.1, Decimal::DecimalToDouble(Addr(Make(1, 1))));
    EXPECT_EQ(-2.5, Decimal::DecimalToDouble(Addr(Make(25, 1, true))));
    EXPECT_EQ(7.922816251426434e28, Decimal::DecimalToDouble(Addr(Make(kMax96))));
    EXPECT_EQ(1e-28, Decimal::DecimalToDouble(Addr(Make(1, 28))));
    const double zero = Decimal::DecimalToDouble(Addr(Make(0, 5, true)));
    EXPECT_EQ(0.0, zero);
    // Needed besides the equality above, because -0.0 compares equal to 0.0.
    EXPECT_FALSE(std::signbit(zero));

    value = Make(15, 1);
    // Moves the decimal point by changing the scale where it can: 1.5 becomes 15, then 0.15. A
    // shift of 3 from 0.15 uses up both places, and the remaining one multiplies the coefficient,
    // giving 150 at scale 0.
    ASSERT_EQ(0, Decimal::DecimalSetExponent(&value, 1));
    EXPECT_DECIMAL(15, 0, false, value);
    ASSERT_EQ(0, Decimal::DecimalSetExponent(&value, -2));
    EXPECT_DECIMAL(15, 2, false, value);
    ASSERT_EQ(0, Decimal::DecimalSetExponent(&value, 3));
    EXPECT_DECIMAL(150, 0, false, value);
    // The scale cannot go past 28, so a digit is dropped instead: 2.5 is a tie and rounds to the
    // even 2.
    value = Make(25, 28);
    ASSERT_EQ(0, Decimal::DecimalSetExponent(&value, -1));
    EXPECT_DECIMAL(2, 28, false, value);
    // Ten times the largest value reports 2, whereas a shift of 40 reports 3; the two failures
    // must stay distinct.
    EXPECT_EQ(2, Decimal::DecimalSetExponent(Addr(Make(kMax96)), 1));
    EXPECT_EQ(3, Decimal::DecimalSetExponent(Addr(Make(1)), 40));
}

TEST(Decimal, CompareRows)
{
    // Zeros are equal whatever their sign and scale.
    EXPECT_EQ(0, Decimal::DecimalCompare(Addr(Make(0)), Addr(Make(0, 3, true))));
    EXPECT_EQ(-1, Decimal::DecimalCompare(Addr(Make(0)), Addr(Make(1, 28))));
    EXPECT_EQ(1, Decimal::DecimalCompare(Addr(Make(0)), Addr(Make(1, 28, true))));
    EXPECT_EQ(0, Decimal::DecimalCompare(Addr(Make(10, 1)), Addr(Make(1))));
    EXPECT_EQ(-1, Decimal::DecimalCompare(Addr(Make(2, 0, true)), Addr(Make(1, 0, true))));
    // Same coefficient, scales 28 apart: bringing both to one scale needs about 190 bits, more
    // than a 128-bit intermediate holds.
    EXPECT_EQ(1, Decimal::DecimalCompare(Addr(Make(kMax96)), Addr(Make(kMax96, 28))));
}

TEST(Decimal, StringToDecimalRows)
{
    // position counts the digits in front of the decimal point, so "25" with 1 is 2.5 and "125"
    // with 0 is 0.125.
    struct Row
    {
        std::u16string digits;
        int position;
        int status;
        const char* coefficient;
        int scale;
    };
    // Thirty digits before the point exceed the range, while surplus digits after it are rounded
    // off: ...78850 at position 2 loses "50" and keeps the even ...788. The x row fails although
    // 29 digits precede it, so characters beyond the kept digits are still validated. In the last
    // row the carry runs through all the nines and gives 10.
    const Row rows[] = {
        {std::u16string(30, u'1'), 30, 2, "", 0},
        {std::u16string(31, u'1'), 31, 2, "", 0},
        {u"25", 1, 0, "25", 1},
        {u"125", 0, 0, "125", 3},
        {u"12a5", 2, 2, "", 0},
        {u"0001", 1, 0, "1", 3},
        {u"0000", 2, 0, "0", 0},
        {u"123456789012345678901234567895", 30, 2, "", 0},
        {u"1234567890123456789012345678950", 2, 0, "12345678901234567890123456790", 27}, // 5 then more: up
        {u"1234567890123456789012345678850", 2, 0, "12345678901234567890123456788", 27}, // exact half, even: down
        {u"1234567890123456789012345678750", 2, 0, "12345678901234567890123456788", 27}, // exact half, odd: up
        {u"12345678901234567890123456787x", 2, 2, "", 0},
        // Coefficients beyond 96 bits give up digits with rounding.
        {u"81234567890123456789012345678", 1, 0, "8123456789012345678901234568", 27},
        {u"999999999999999999999999999999", 1, 0, "10000000000000000000000000000", 27},
    };
    for (const Row& row : rows)
    {
        // Preset to a negative value with another scale, so leftovers of any field would show in a
        // successful row.
        DecimalValue value = Make(42, 3, true);
        const int status = Decimal::StringToDecimal(&value, row.digits.data(), static_cast<int32_t>(row.digits.size()), row.position, 1);
        const std::string label(row.digits.begin(), row.digits.end());
        ASSERT_EQ(row.status, status) << label;
        if (status != 0)
            continue;
        EXPECT_EQ(row.coefficient, ToString(Coefficient(value))) << label;
        EXPECT_EQ(row.scale, Scale(value)) << label;
        // The last argument of the call, 1, asks for a negative result, but a zero must come out
        // without the sign.
        EXPECT_EQ(Coefficient(value) != 0, Negative(value)) << label;
    }
}

TEST(Double, ParseImplNeedsTheWholeText)
{
    // The nonzero start proves that the failed parse of empty text still stores 0.
    double value = -1;
    EXPECT_FALSE(tarvic::icalls::mscorlib::System::Double::ParseImpl("", &value));
    EXPECT_EQ(0.0, value);
    EXPECT_TRUE(tarvic::icalls::mscorlib::System::Double::ParseImpl("1.5", &value));
    EXPECT_EQ(1.5, value);
    EXPECT_TRUE(tarvic::icalls::mscorlib::System::Double::ParseImpl("-2e-3", &value));
    EXPECT_EQ(-0.002, value);
    EXPECT_FALSE(tarvic::icalls::mscorlib::System::Double::ParseImpl("1.5x", &value));
}

namespace
{
struct Generator
{
    // The fixed seed replays the same sequence on each run, so a failure can be reproduced. An
    // added or removed draw shifts all the cases after it.
    std::mt19937_64 engine{20260517};

    UInt128 Coefficient(int maxBits)
    {
        // The bit length is drawn first, which makes short coefficients as likely as long ones;
        // uniform values would nearly all be close to maxBits long.
        const int bits = static_cast<int>(engine() % static_cast<uint64_t>(maxBits + 1));
        // Must return before the shift below, since shifting a 128-bit value by 128 is undefined.
        if (bits == 0)
            return 0;
        UInt128 value = (UInt128(engine()) << 64) | engine();
        value >>= 128 - bits;
        // Sets the top bit, so the value has exactly the drawn length.
        return value | (UInt128(1) << (bits - 1));
    }
    int Scale() { return static_cast<int>(engine() % 29); }
    bool Sign() { return (engine() & 1) != 0; }
    DecimalValue Value(int maxBits = 96) { return Make(Coefficient(maxBits), Scale(), Sign()); }
};

// Sign and magnitude are kept apart so that all 128 bits stay available for the magnitude.
struct Signed
{
    UInt128 magnitude;
    bool negative;
};

// Exact sum of two magnitudes with signs; the zero of a difference is positive.
Signed SignedAdd(Signed a, Signed b)
{
    if (a.negative == b.negative)
        return {a.magnitude + b.magnitude, a.negative};
    // Has to come before the subtraction, which would otherwise give the zero the sign of b.
    if (a.magnitude == b.magnitude)
        return {0, false};
    return a.magnitude > b.magnitude ? Signed{a.magnitude - b.magnitude, a.negative} : Signed{b.magnitude - a.magnitude, b.negative};
}
} // namespace

TEST(Decimal, RandomCasesAgreeWithExactIntegers)
{
    Generator random;
    // Counts only cases that were really verified, per operation. Skipped draws consume an attempt
    // but no count, and the attempt cap ends the loop if too many are skipped.
    int checked[4] = {0, 0, 0, 0};
    constexpr int kPerOperation = 25000;
    for (int attempt = 0; attempt < 4000000 && (checked[0] < kPerOperation || checked[1] < kPerOperation || checked[2] < kPerOperation ||
                                                checked[3] < kPerOperation);
         ++attempt)
    {
        const int operation = attempt % 4;
        if (checked[operation] >= kPerOperation)
            continue;
        if (operation == 0)
        {
            // Add, exact when the sum fits at the larger scale; equal scales
            // also check the rounding of sums that need a digit less.
            const DecimalValue a = random.Value((attempt / 4) % 2 == 0 ? 96 : 60);
            DecimalValue b = random.Value((attempt / 4) % 3 == 0 ? 96 : 60);
            // Every fifth addition copies the scale of a into b while b keeps its own sign, since
            // equal scales are rare among random draws.
            if ((attempt / 4) % 5 == 0)
                b.flags = (b.flags & 0x80000000u) | (a.flags & 0x00FF0000u);
            const int scale = std::max(Scale(a), Scale(b));
            UInt128 x;
            UInt128 y;
            // With both magnitudes below 2^126 the sum stays below 2^127 and cannot wrap.
            if (!ScaleUp(Coefficient(a), scale - Scale(a), x) || !ScaleUp(Coefficient(b), scale - Scale(b), y) || BitLength(x) > 126 ||
                BitLength(y) > 126)
                continue;
            const Signed sum = SignedAdd({x, Negative(a)}, {y, Negative(b)});
            DecimalValue result = a;
            const int status = Decimal::DecimalAdd(&result, &b);
            if (sum.magnitude < kLimit)
            {
                ASSERT_EQ(0, status) << Describe(a) << " + " << Describe(b);
                ASSERT_EQ(ToString(sum.magnitude), ToString(Coefficient(result))) << Describe(a) << " + " << Describe(b);
                ASSERT_EQ(scale, Scale(result));
                ASSERT_EQ(sum.negative, Negative(result));
            }
            else if (Scale(a) == Scale(b))
            {
                // Finds the fewest digits to drop so that the rounded sum fits. Twice the largest
                // value is 158456325028528675187087900670; without its last digit it fits. At
                // scale 0 there is no place to give up and overflow is expected.
                int places = 1;
                while (RoundHalfEven(sum.magnitude, Pow10(places)) >= kLimit)
                    ++places;
                if (scale - places < 0)
                {
                    ASSERT_EQ(2, status) << Describe(a) << " + " << Describe(b);
                }
                else
                {
                    ASSERT_EQ(0, status) << Describe(a) << " + " << Describe(b);
                    ASSERT_EQ(ToString(RoundHalfEven(sum.magnitude, Pow10(places))), ToString(Coefficient(result)))
                        << Describe(a) << " + " << Describe(b);
                    ASSERT_EQ(scale - places, Scale(result));
                }
            }
            else
            {
                // An oversized sum with unequal scales has no expected result here, so it is
                // skipped without being counted.
                continue;
            }
        }
        else if (operation == 1)
        {
            // Multiply: exact products below 2^128 at their summed scale, or
            // their rounding to 28 places and 96 bits.
            const DecimalValue a = random.Value(64);
            const DecimalValue b = random.Value(64);
            // Both factors have at most 64 bits, so the product cannot exceed 128.
            const UInt128 product = Coefficient(a) * Coefficient(b);
            const int scale = Scale(a) + Scale(b);
            if (product / 1000000000 >= kLimit)
                continue; // the truncating pre-steps apply
            // Starts with the places that bring the scale down to 28, then drops more until 96
            // bits suffice. Each try rounds the full product anew, so nothing is rounded twice.
            int places = scale > 28 ? scale - 28 : 0;
            while (RoundHalfEven(product, Pow10(places)) >= kLimit)
                ++places;
            DecimalValue result = a;
            const int status = Decimal::DecimalMultiply(&result, &b);
            if (scale - places < 0)
            {
                ASSERT_EQ(2, status) << Describe(a) << " * " << Describe(b);
                // Counted here because the continue jumps over the shared counter at the end of
                // the loop.
                ++checked[operation];
                continue;
            }
            ASSERT_EQ(0, status) << Describe(a) << " * " << Describe(b);
            ASSERT_EQ(ToString(RoundHalfEven(product, Pow10(places))), ToString(Coefficient(result)))
                << Describe(a) << " * " << Describe(b);
            ASSERT_EQ(scale - places, Scale(result));
            ASSERT_EQ(Negative(a) != Negative(b), Negative(result));
        }
        else if (operation == 2)
        {
            // Divide a = b x q by b: the quotient's value comes back exactly.
            const DecimalValue b = random.Value(48);
            const DecimalValue q = random.Value(48);
            if (Coefficient(b) == 0 || Scale(b) + Scale(q) > 28)
                continue;
            // Two 48-bit factors give a product below 2^96, so the dividend is exact.
            const DecimalValue a = Make(Coefficient(b) * Coefficient(q), Scale(b) + Scale(q), Negative(b) != Negative(q));
            if (Coefficient(a) >= kLimit)
                continue;
            DecimalValue result = Make(0);
            ASSERT_EQ(0, Decimal::DecimalDivide(&result, &a, &b)) << Describe(a) << " / " << Describe(b);
            // Compared by value because the quotient may return at a different scale than q.
            ASSERT_EQ(0, Decimal::DecimalCompare(&result, &q)) << Describe(a) << " / " << Describe(b) << " = " << Describe(result);
            ASSERT_LE(Scale(result), 28);
            // The comparison treats both zeros as equal, so the sign is checked separately and
            // only for a nonzero quotient.
            if (Coefficient(q) != 0)
            {
                ASSERT_EQ(Negative(q), Negative(result));
            }
        }
        else
        {
            const DecimalValue a = random.Value(attempt % 3 == 0 ? 96 : 70);
            DecimalValue b = random.Value(70);
            // Two random values are hardly ever equal, so every seventh attempt forces the equal
            // case.
            if (attempt % 7 == 0)
                b = a;
            const int scale = std::max(Scale(a), Scale(b));
            UInt128 x;
            UInt128 y;
            if (!ScaleUp(Coefficient(a), scale - Scale(a), x) || !ScaleUp(Coefficient(b), scale - Scale(b), y))
                continue;
            int expected;
            // Zeros come first because their signs do not matter. After that differing signs
            // decide, and for two negatives the order of magnitudes is reversed: -2 against -1
            // gives 1 * -1 = -1.
            if (x == 0 && y == 0)
                expected = 0;
            else if (Negative(a) != Negative(b))
                expected = Negative(a) ? -1 : 1;
            else
                expected = (x == y ? 0 : x < y ? -1 : 1) * (Negative(a) ? -1 : 1);
            ASSERT_EQ(expected, Decimal::DecimalCompare(&a, &b)) << Describe(a) << " ? " << Describe(b);
        }
        ++checked[operation];
    }
    EXPECT_GE(checked[0] + checked[1] + checked[2] + checked[3], 100000);
    // The total alone would not name the operation that ran out of attempts before its quota.
    for (int operation = 0; operation < 4; ++operation)
        EXPECT_EQ(kPerOperation, checked[operation]) << operation;
}

TEST(Decimal, RandomConversionsAgreeWithExactIntegers)
{
    Generator random;
    for (int i = 0; i < 20000; ++i)
    {
        const DecimalValue value = random.Value();
        const UInt128 integer = RoundHalfEven(Coefficient(value), Pow10(Scale(value)));

        int64_t signedValue = 0;
        const int signedStatus = Decimal::DecimalToInt64(&value, &signedValue);
        // The negative range reaches one further than the positive one, hence <= against <.
        const bool signedFits = Negative(value) ? integer <= (UInt128(1) << 63) : integer < (UInt128(1) << 63);
        ASSERT_EQ(signedFits ? 0 : 2, signedStatus) << Describe(value);
        if (signedFits)
        {
            // Negated as unsigned, because 2^63 has no positive int64_t; 0 - 2^63 wraps to the bit
            // pattern of INT64_MIN.
            ASSERT_EQ(Negative(value) ? static_cast<int64_t>(0 - static_cast<uint64_t>(integer)) : static_cast<int64_t>(integer),
                      signedValue);
        }

        uint64_t unsignedValue = 0;
        // A negative value fits only if it rounds to zero, as -0.4 does.
        const bool unsignedFits = (!Negative(value) || integer == 0) && integer <= UINT64_MAX;
        ASSERT_EQ(unsignedFits ? 0 : 2, Decimal::DecimalToUInt64(&value, &unsignedValue)) << Describe(value);
        if (unsignedFits)
        {
            ASSERT_EQ(static_cast<uint64_t>(integer), unsignedValue);
        }

        // Within about one unit in the last place of the exact value.
        const long double exact = static_cast<long double>(Coefficient(value)) / powl(10.0L, Scale(value));
        const double converted = Decimal::DecimalToDouble(&value);
        // The relative error below divides by the exact value, so zero is settled here, and the
        // floor check is skipped with it.
        if (Coefficient(value) == 0)
        {
            ASSERT_EQ(0.0, converted);
            continue;
        }
        const long double error = fabsl((static_cast<long double>(std::fabs(converted)) - exact) / exact);
        // Correct rounding to a double stays within 2^-53 of the value; the bound allows half as
        // much again.
        ASSERT_LE(error, 1.5L * std::ldexp(1.0L, -53)) << Describe(value);
        ASSERT_EQ(Negative(value), std::signbit(converted));

        DecimalValue truncated = value;
        Decimal::DecimalFloorAndTruncate(&truncated, 1);
        // Floor works on the magnitude: -1.5 has whole part 1 and a fraction, so 2 is expected,
        // while -2 and 1.5 keep their whole parts.
        const UInt128 whole = Coefficient(value) / Pow10(Scale(value));
        const bool fraction = Coefficient(value) % Pow10(Scale(value)) != 0;
        ASSERT_EQ(ToString(whole + (Negative(value) && fraction ? 1 : 0)), ToString(Coefficient(truncated))) << Describe(value);
        ASSERT_EQ(0, Scale(truncated));
    }
}
