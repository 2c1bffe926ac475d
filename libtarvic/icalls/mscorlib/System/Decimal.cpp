/*
 * Implements decimal arithmetic by unpacking each value into a 128-bit coefficient, a scale and a
 * sign, working on those, and packing the result back. Add and multiply may hold more digits than
 * a decimal can keep and rely on Rescale to round them to 96 bits and a scale of at most 28.
 * Division and comparison use 384-bit integers, so scaling by powers of ten stays exact. Failures
 * come back as status codes, and a failing call leaves its output untouched because packing is the
 * last step.
 */
#include "icalls/mscorlib/System/Decimal.h"

#include <cmath>

namespace tarvic::icalls::mscorlib::System
{
namespace
{
using UInt128 = unsigned __int128;

constexpr int kMaxScale = 28;
constexpr uint32_t kSignBit = 0x80000000u;
constexpr uint32_t kScaleShift = 16;
// The first value too large for a coefficient, hence the tests with >= against it.
constexpr UInt128 kCoefficientLimit = UInt128(1) << 96;
constexpr UInt128 kUInt128Max = ~UInt128(0);
// 10^38 is the largest power of ten below 2^128.
constexpr int kMaxPow10 = 38;

// Built at compile time, with values[i] equal to 10^i. Valid indexes are 0 to 38, so a caller
// whose count of places can be larger must test it before indexing.
struct Pow10Table
{
    UInt128 values[kMaxPow10 + 1];
    constexpr Pow10Table() : values()
    {
        values[0] = 1;
        for (int i = 1; i <= kMaxPow10; ++i)
            values[i] = values[i - 1] * 10;
    }
};
constexpr Pow10Table kPow10;

// The scale comes from eight raw bits and can reach 255 in a malformed value, so code that indexes
// the power table with it needs its own bound.
struct Parts
{
    UInt128 coefficient;
    int scale;
    bool negative;
};

Parts Unpack(const DecimalValue* d)
{
    return Parts{(UInt128(d->hi32) << 64) | d->lo64, static_cast<int>((d->flags >> kScaleShift) & 0xFF), (d->flags & kSignBit) != 0};
}

// Checks nothing: the coefficient must be below 2^96 and the scale within 0 to 28. Higher
// coefficient bits would be cut off silently, and a larger scale could spill into other flag bits.
void Pack(DecimalValue* d, UInt128 coefficient, int scale, bool negative)
{
    d->flags = (static_cast<uint32_t>(scale) << kScaleShift) | (negative ? kSignBit : 0);
    d->hi32 = static_cast<uint32_t>(coefficient >> 64);
    d->lo64 = static_cast<uint64_t>(coefficient);
}

// Gives the position of the highest set bit plus one, so 1000 gives 10 and 0 gives 0. Zero is
// tested apart because the builtin has no defined result for it.
int BitLength(UInt128 value)
{
    const uint64_t high = static_cast<uint64_t>(value >> 64);
    if (high != 0)
        return 128 - __builtin_clzll(high);
    const uint64_t low = static_cast<uint64_t>(value);
    return low != 0 ? 64 - __builtin_clzll(low) : 0;
}

// value / divisor, rounded half to even.
UInt128 DivideRounded(UInt128 value, UInt128 divisor)
{
    const UInt128 quotient = value / divisor;
    const UInt128 remainder = value % divisor;
    // Comparing the remainder with what is missing to the divisor avoids doubling it, which could
    // overflow 128 bits. For 25 / 10 both are 5 and the quotient 2 is even, so it stays 2; 35 / 10
    // ties on an odd 3 and becomes 4.
    const UInt128 other = divisor - remainder;
    if (remainder > other || (remainder == other && (quotient & 1) != 0))
        return quotient + 1;
    return quotient;
}

UInt128 DivideRoundedByPow10(UInt128 value, int places)
{
    if (places == 0)
        return value;
    // Any 128-bit value is below 3.5 x 10^38, which is less than half of 10^39, so the rounded
    // quotient is 0 and the table is not needed.
    if (places > kMaxPow10)
        return 0;
    return DivideRounded(value, kPow10.values[places]);
}

// Brings an exact coefficient at any scale to scale 0-28 and 96 bits, with one
// rounding from the exact value.
int32_t Rescale(DecimalValue* out, UInt128 coefficient, int scale, bool negative)
{
    // A negative scale stands for trailing zeros, which are multiplied in to reach scale 0: 15 at
    // scale -2 becomes 1500. The limit is tested by division beforehand, since the product itself
    // could wrap.
    if (scale < 0)
    {
        const int places = -scale;
        if (coefficient != 0 && (places > kMaxPow10 || coefficient > kUInt128Max / kPow10.values[places]))
            return kDecimalOverflow;
        // Only a zero coefficient gets here with places beyond the table, and index 0 then keeps
        // the lookup in range.
        coefficient *= kPow10.values[places > kMaxPow10 ? 0 : places];
        scale = 0;
    }
    int places = scale > kMaxScale ? scale - kMaxScale : 0;
    UInt128 rounded = DivideRoundedByPow10(coefficient, places);
    // Each round divides the original coefficient again instead of the rounded one, because
    // rounding twice could turn a value just under a half into a tie. For example 2^96 at scale 1
    // ends in 336, is one too large, and becomes a tenth of itself, ending in 5034, at scale 0.
    while (rounded >= kCoefficientLimit)
        rounded = DivideRoundedByPow10(coefficient, ++places);
    // More digits had to go than there are decimal places, so the integer part itself does not
    // fit.
    if (scale - places < 0)
        return kDecimalOverflow;
    Pack(out, rounded, scale - places, negative);
    return kDecimalSuccess;
}

// A wide unsigned integer for exact quotients: 384 bits, little-endian limbs.
struct Wide
{
    static constexpr int kLimbs = 6;
    uint64_t limb[kLimbs] = {};

    static Wide From(UInt128 value)
    {
        Wide w;
        w.limb[0] = static_cast<uint64_t>(value);
        w.limb[1] = static_cast<uint64_t>(value >> 64);
        return w;
    }

    // The product of two 64-bit numbers plus a 64-bit carry still fits 128 bits. A carry out of
    // the top limb is dropped, so the caller must keep the result below 2^384.
    void MultiplyBy(uint64_t factor)
    {
        UInt128 carry = 0;
        for (uint64_t& l : limb)
        {
            const UInt128 product = UInt128(l) * factor + carry;
            l = static_cast<uint64_t>(product);
            carry = product >> 64;
        }
    }

    // 10^19 is the largest power of ten that fits a 64-bit factor, so 28 places become one step of
    // 10^19 and one of 10^9.
    void MultiplyByPow10(int places)
    {
        for (; places >= 19; places -= 19)
            MultiplyBy(10000000000000000000ull);
        if (places > 0)
            MultiplyBy(static_cast<uint64_t>(kPow10.values[places]));
    }

    int BitLength() const
    {
        for (int i = kLimbs - 1; i >= 0; --i)
        {
            if (limb[i] != 0)
                return i * 64 + 64 - __builtin_clzll(limb[i]);
        }
        return 0;
    }

    bool Bit(int index) const { return ((limb[index / 64] >> (index % 64)) & 1) != 0; }
    void SetBit(int index) { limb[index / 64] |= uint64_t(1) << (index % 64); }

    void ShiftLeftOne(bool lowBit)
    {
        // Runs from the top limb down so that each limb takes the top bit of its lower neighbour
        // before that neighbour is shifted.
        for (int i = kLimbs - 1; i > 0; --i)
            limb[i] = (limb[i] << 1) | (limb[i - 1] >> 63);
        limb[0] = (limb[0] << 1) | (lowBit ? 1 : 0);
    }

    int Compare(const Wide& other) const
    {
        for (int i = kLimbs - 1; i >= 0; --i)
        {
            if (limb[i] != other.limb[i])
                return limb[i] < other.limb[i] ? -1 : 1;
        }
        return 0;
    }

    // Expects this value to be at least other; otherwise the result wraps around.
    void Subtract(const Wide& other)
    {
        uint64_t borrow = 0;
        for (int i = 0; i < kLimbs; ++i)
        {
            const uint64_t before = limb[i];
            const uint64_t result = before - other.limb[i] - borrow;
            // A borrow is also needed when the limbs are equal and one is already pending, as the
            // difference then wraps to all ones.
            borrow = (before < other.limb[i] || (before == other.limb[i] && borrow != 0)) ? 1 : 0;
            limb[i] = result;
        }
    }

    void Increment()
    {
        for (uint64_t& l : limb)
        {
            // A limb that wraps to zero carries into the next one; any other result ends the
            // carry.
            if (++l != 0)
                return;
        }
    }

    // 96 bits are the whole of limb 0 and the lower half of limb 1.
    bool FitsCoefficient() const
    {
        for (int i = 2; i < kLimbs; ++i)
        {
            if (limb[i] != 0)
                return false;
        }
        return (limb[1] >> 32) == 0;
    }

    UInt128 To128() const { return (UInt128(limb[1]) << 64) | limb[0]; }
};

// numerator / divisor rounded half to even (divisor non-zero, below 2^382).
Wide DivideRounded(const Wide& numerator, const Wide& divisor)
{
    Wide quotient;
    Wide remainder;
    // Binary long division from the highest bit. The remainder stays below the divisor, so after a
    // shift one subtraction at most is enough. For 7 / 2 this leaves quotient 3 and remainder 1.
    for (int i = numerator.BitLength() - 1; i >= 0; --i)
    {
        remainder.ShiftLeftOne(numerator.Bit(i));
        if (remainder.Compare(divisor) >= 0)
        {
            remainder.Subtract(divisor);
            quotient.SetBit(i);
        }
    }
    // Doubling the remainder compares it with half the divisor without a fraction. In 7 / 2 the
    // doubled 1 equals 2, a tie, and the odd 3 goes up to 4.
    remainder.ShiftLeftOne(false);
    const int half = remainder.Compare(divisor);
    if (half > 0 || (half == 0 && (quotient.limb[0] & 1) != 0))
        quotient.Increment();
    return quotient;
}

// round(a / b x 10^places) for coefficients a and b.
Wide ScaledQuotient(UInt128 a, UInt128 b, int places)
{
    // Negative places scale the divisor instead of dividing the numerator, which leaves a single
    // rounding at the end. With scales of 0 to 28 there are at most 56 places, so a 96-bit
    // numerator grows to under 300 bits and fits.
    Wide numerator = Wide::From(a);
    Wide divisor = Wide::From(b);
    if (places >= 0)
        numerator.MultiplyByPow10(places);
    else
        divisor.MultiplyByPow10(-places);
    return DivideRounded(numerator, divisor);
}

int CompareMagnitudes(const Parts& a, const Parts& b)
{
    // Both sides are raised to the larger scale, never lowered, so no digit is lost: 1.5 and 1.50
    // both become 150 and compare equal.
    const int scale = a.scale > b.scale ? a.scale : b.scale;
    Wide left = Wide::From(a.coefficient);
    Wide right = Wide::From(b.coefficient);
    left.MultiplyByPow10(scale - a.scale);
    right.MultiplyByPow10(scale - b.scale);
    return left.Compare(right);
}

// The value must not be zero, since the builtin is undefined for it. The division meets this by
// rejecting a zero divisor and answering a zero dividend first.
int TrailingZeroBits(UInt128 value)
{
    const uint64_t low = static_cast<uint64_t>(value);
    if (low != 0)
        return __builtin_ctzll(low);
    return 64 + __builtin_ctzll(static_cast<uint64_t>(value >> 64));
}

// Brings a coefficient from its scale to the working scale of an addition:
// exactly when multiplying, truncating when dividing.
bool ToWorkingScale(UInt128& coefficient, int scale, int workingScale)
{
    if (scale < workingScale)
    {
        const int places = workingScale - scale;
        // Only scaling up can fail. A zero coefficient is exempt, as it stays zero at any scale.
        if (coefficient != 0 && (places > kMaxPow10 || coefficient > kUInt128Max / kPow10.values[places]))
            return false;
        if (coefficient != 0)
            coefficient *= kPow10.values[places];
    }
    else if (scale > workingScale)
    {
        const int places = scale - workingScale;
        coefficient = places > kMaxPow10 ? 0 : coefficient / kPow10.values[places];
    }
    return true;
}

// 192-bit product divided by a small divisor, truncating.
void DivideProduct(UInt128& high, UInt128& low, uint64_t divisor)
{
    uint64_t limbs[3] = {static_cast<uint64_t>(low), static_cast<uint64_t>(low >> 64), static_cast<uint64_t>(high)};
    UInt128 remainder = 0;
    for (int i = 2; i >= 0; --i)
    {
        // The remainder is below the 64-bit divisor, so each partial quotient fits one limb. This
        // also needs high to be below 2^64 on entry.
        const UInt128 current = (remainder << 64) | limbs[i];
        limbs[i] = static_cast<uint64_t>(current / divisor);
        remainder = current % divisor;
    }
    low = (UInt128(limbs[1]) << 64) | limbs[0];
    high = limbs[2];
}
} // namespace

int32_t Decimal::DecimalAdd(DecimalValue* a, const DecimalValue* b)
{
    const Parts left = Unpack(a);
    const Parts right = Unpack(b);
    UInt128 x = left.coefficient;
    UInt128 y = right.coefficient;
    int workingScale = left.scale;
    if (left.scale != right.scale)
    {
        // Magnitude estimates in bits; a working scale that would need more
        // than 34 digits is lowered so the sum stays well inside 128 bits.
        const int estimateLeft = BitLength(x) - left.scale * 33219 / 10000;
        // A decimal place is worth about 3.3219 bits, so this approximates the bits of the integer
        // part and goes negative for small fractions. Adding 10^28 and 10^-28 gives estimates of
        // 94 and -92, 28 digits, and a working scale of 6 instead of 28; the tiny operand is then
        // truncated to 0.
        const int estimateRight = BitLength(y) - right.scale * 33219 / 10000;
        const int larger = estimateLeft > estimateRight ? estimateLeft : estimateRight;
        const int digits = (larger + (left.negative == right.negative ? 1 : 0)) * 1000 / 3322;
        workingScale = left.scale > right.scale ? left.scale : right.scale;
        if (digits + workingScale >= 35)
            workingScale = 34 - digits;
        if (!ToWorkingScale(x, left.scale, workingScale) || !ToWorkingScale(y, right.scale, workingScale))
            return kDecimalOverflow;
    }
    if (left.negative == right.negative)
    {
        // Tested before adding because an unsigned sum would wrap unnoticed.
        if (x > kUInt128Max - y)
            return kDecimalOverflow;
        return Rescale(a, x + y, workingScale, left.negative);
    }
    // The smaller magnitude from the larger; the sign follows the larger, and
    // an exact zero is positive.
    if (x == y)
        return Rescale(a, 0, workingScale, false);
    // The coefficients are unsigned, so the smaller has to be taken from the larger.
    if (x > y)
        return Rescale(a, x - y, workingScale, left.negative);
    return Rescale(a, y - x, workingScale, right.negative);
}

int32_t Decimal::DecimalMultiply(DecimalValue* a, const DecimalValue* b)
{
    const Parts left = Unpack(a);
    const Parts right = Unpack(b);
    // The 192-bit product from 64-bit pieces.
    const uint64_t a0 = static_cast<uint64_t>(left.coefficient);
    const uint64_t a1 = static_cast<uint64_t>(left.coefficient >> 64);
    const uint64_t b0 = static_cast<uint64_t>(right.coefficient);
    const uint64_t b1 = static_cast<uint64_t>(right.coefficient >> 64);
    const UInt128 p00 = UInt128(a0) * b0;
    const UInt128 p01 = UInt128(a0) * b1;
    const UInt128 p10 = UInt128(a1) * b0;
    const UInt128 p11 = UInt128(a1) * b1;
    // Three parts below 2^64 are summed in 128 bits, so the carry survives in the upper half and
    // is added to high below.
    const UInt128 middle = (p00 >> 64) + static_cast<uint64_t>(p01) + static_cast<uint64_t>(p10);
    UInt128 low = static_cast<uint64_t>(p00) | (UInt128(static_cast<uint64_t>(middle)) << 64);
    UInt128 high = p11 + (p01 >> 64) + (p10 >> 64) + (middle >> 64);
    int scale = left.scale + right.scale;
    // Truncating steps bring the product below 2^128 before the rounding rescale.
    while (high != 0 || static_cast<uint32_t>(low >> 96) >= 1000000000u)
    {
        // With high below 100 the product is under 100 x 2^128, so one division by 10^6 is sure to
        // clear high and the loop can end. Larger products lose nine digits per round. The scale
        // may drop below zero; Rescale then multiplies back or reports overflow.
        if (high < 100)
        {
            DivideProduct(high, low, 1000000);
            scale -= 6;
            break;
        }
        DivideProduct(high, low, 1000000000);
        scale -= 9;
    }
    return Rescale(a, low, scale, left.negative != right.negative);
}

int32_t Decimal::DecimalDivide(DecimalValue* result, const DecimalValue* a, const DecimalValue* b)
{
    const Parts dividend = Unpack(a);
    const Parts divisor = Unpack(b);
    // A zero divisor fails before any other rule, 0 / 0 included.
    if (divisor.coefficient == 0)
        return kDecimalDivideByZero;
    // Equal magnitudes give exactly 1 at scale 0, so 2.50 / 2.5 is 1 and carries no trailing
    // zeros. The zero divisor is already gone, so neither side is zero here.
    if (CompareMagnitudes(dividend, divisor) == 0)
    {
        Pack(result, 1, 0, dividend.negative != divisor.negative);
        return kDecimalSuccess;
    }
    if (dividend.coefficient == 0)
    {
        Pack(result, 0, 0, false);
        return kDecimalSuccess;
    }
    const bool negative = dividend.negative != divisor.negative;
    const int baseScale = dividend.scale - divisor.scale;

    // A quotient of the coefficients with a finite binary expansion is given at
    // the scale that holds it exactly; any other at the largest scale that fits.
    int targetScale = kMaxScale;
    const int divisorTwos = TrailingZeroBits(divisor.coefficient);
    const UInt128 divisorOdd = divisor.coefficient >> divisorTwos;
    if (dividend.coefficient % divisorOdd == 0)
    {
        const UInt128 reduced = dividend.coefficient / divisorOdd;
        // A fraction over 2^k in lowest terms needs k decimal places, because 1 / 2^k equals 5^k /
        // 10^k. For 1 / 8 there are 3 twos and no others to cancel, so scale 3 gives 125, or
        // 0.125. For 1 / 3 the odd part does not divide the dividend and the scale stays 28.
        const int fractionBits = divisorTwos - TrailingZeroBits(reduced);
        targetScale = baseScale + (fractionBits > 0 ? fractionBits : 0);
    }
    // A negative target is raised to 0: 6 / 0.2 has base scale -1, so one place is multiplied in
    // and 60 / 2 gives 30.
    int scale = targetScale < 0 ? 0 : targetScale > kMaxScale ? kMaxScale : targetScale;
    for (;;)
    {
        // Recomputed from the operands in each round, so the accepted quotient has been rounded
        // just once.
        const Wide quotient = ScaledQuotient(dividend.coefficient, divisor.coefficient, scale - baseScale);
        if (quotient.FitsCoefficient())
        {
            Pack(result, quotient.To128(), scale, negative);
            return kDecimalSuccess;
        }
        // No decimal places are left to give up, so the integer part is too large.
        if (scale == 0)
            return kDecimalOverflow;
        // Each place dropped divides by 10: skip the places the bit length
        // already shows to be surplus.
        const int surplusBits = quotient.BitLength() - 96;
        // The factor is the decimal logarithm of 2, rounded down: 10 surplus bits drop 3 places,
        // as 10^3 is below 2^10. Small surpluses drop one place so that the loop always advances.
        const int drop = surplusBits > 4 ? surplusBits * 30103 / 100000 : 1;
        scale = scale - drop < 0 ? 0 : scale - drop;
    }
}

int32_t Decimal::DecimalCompare(const DecimalValue* a, const DecimalValue* b)
{
    const Parts left = Unpack(a);
    const Parts right = Unpack(b);
    // Must precede the sign test, which would otherwise order -0 below +0.
    if (left.coefficient == 0 && right.coefficient == 0)
        return 0;
    if (left.negative != right.negative)
        return left.negative ? -1 : 1;
    const int magnitude = CompareMagnitudes(left, right);
    // Among negative values the larger magnitude is the smaller number: -3 against -2 compares as
    // 1 by magnitude and returns -1.
    return left.negative ? -magnitude : magnitude;
}

void Decimal::DecimalFloorAndTruncate(DecimalValue* a, int32_t floorFlag)
{
    const Parts value = Unpack(a);
    // A scale beyond the table (a malformed value) leaves no integer part.
    const UInt128 divisor = value.scale <= kMaxPow10 ? kPow10.values[value.scale] : 0;
    UInt128 integer = divisor != 0 ? value.coefficient / divisor : 0;
    const bool fraction = divisor != 0 ? value.coefficient % divisor != 0 : value.coefficient != 0;
    // -1.5 becomes -2 with the flag and -1 without it. For well-formed values a fraction implies a
    // scale of at least 1, so the integer is at most a tenth of the coefficient and the increment
    // cannot pass 96 bits.
    if (floorFlag != 0 && value.negative && fraction)
        ++integer;
    Pack(a, integer, 0, value.negative);
}

int32_t Decimal::DecimalToUInt64(const DecimalValue* a, uint64_t* out)
{
    const Parts value = Unpack(a);
    const UInt128 integer = DivideRoundedByPow10(value.coefficient, value.scale);
    // The sign is judged after rounding: -0.5 rounds to 0 and is accepted, while -1.5 rounds to 2
    // and overflows.
    if ((value.negative && integer != 0) || integer > UINT64_MAX)
        return kDecimalOverflow;
    *out = static_cast<uint64_t>(integer);
    return kDecimalSuccess;
}

int32_t Decimal::DecimalToInt64(const DecimalValue* a, int64_t* out)
{
    const Parts value = Unpack(a);
    const UInt128 integer = DivideRoundedByPow10(value.coefficient, value.scale);
    const UInt128 limit = UInt128(1) << 63;
    // The negative range reaches one further, so -2^63 is accepted and +2^63 is not. The negation
    // is done on the unsigned value because 2^63 has no positive signed form.
    if (value.negative ? integer > limit : integer >= limit)
        return kDecimalOverflow;
    *out = value.negative ? static_cast<int64_t>(0 - static_cast<uint64_t>(integer)) : static_cast<int64_t>(integer);
    return kDecimalSuccess;
}

double Decimal::DecimalToDouble(const DecimalValue* a)
{
    const Parts value = Unpack(a);
    if (value.coefficient == 0)
        return 0.0;
    // Normalise so the top bit is set, divide by the scale's powers of ten at
    // most 10^9 at a time (re-normalising after each), then round the 64 most
    // significant bits to 53 by adding half a unit of the last kept bit.
    UInt128 c = value.coefficient;
    // Counts every left shift, so that the value is c / 2^shift once the scale has been divided
    // out. For 1, c is 2^127 and shift 127, which ends as mantissa 2^52 with a final exponent of
    // -52.
    int shift = 0;
    const auto normalise = [&c, &shift]()
    {
        const int leading = 128 - BitLength(c);
        c <<= leading;
        shift += leading;
    };
    normalise();
    for (int scale = value.scale; scale > 0;)
    {
        const int step = scale > 9 ? 9 : scale;
        // Steps of at most 10^9 leave about 97 significant bits of a normalised c, well above the
        // 64 used below.
        c /= kPow10.values[step];
        scale -= step;
        normalise();
    }
    uint64_t top = static_cast<uint64_t>(c >> 64);
    uint64_t rounded = top + (uint64_t(1) << 10);
    int exponent = 64 - shift;
    // The addition wrapped past 2^64, which happens when the top bits are all ones. The result is
    // then the next power of two: top bit only, exponent one higher.
    if (rounded < top)
    {
        rounded = uint64_t(1) << 63;
        ++exponent;
    }
    const uint64_t mantissa = rounded >> 11;
    const double magnitude = std::ldexp(static_cast<double>(mantissa), exponent + 11);
    return value.negative ? -magnitude : magnitude;
}

int32_t Decimal::DecimalSetExponent(DecimalValue* a, int32_t exponent)
{
    const Parts value = Unpack(a);
    // Computed in 64 bits, as an extreme exponent would overflow an int.
    const int64_t scale = static_cast<int64_t>(value.scale) - exponent;
    // Within range only the scale moves and the digits stay: 1.5 with exponent -2 is still 15, now
    // at scale 3, or 0.015.
    if (scale >= 0 && scale <= kMaxScale)
    {
        Pack(a, value.coefficient, static_cast<int>(scale), value.negative);
        return kDecimalSuccess;
    }
    const int64_t places = scale > kMaxScale ? scale - kMaxScale : -scale;
    // Shifts needing more than 28 places in either direction are refused before the narrowing to
    // int in the call below.
    if (places > kMaxScale)
        return kDecimalInvalidArgument;
    return Rescale(a, value.coefficient, static_cast<int>(scale), value.negative);
}

int32_t Decimal::StringToDecimal(DecimalValue* a, const char16_t* digits, int32_t length, int32_t decimalPosition, int32_t sign)
{
    constexpr int kMaxDigits = 29;
    if (digits == nullptr || length < 0)
        length = 0;
    int position = 0;
    // Leading zeros advance the position but do not use up the 29 digits, so they still count
    // towards the scale.
    while (position < length && digits[position] == u'0')
        ++position;
    UInt128 coefficient = 0;
    int taken = 0;
    // 29 digits are as many as 2^96 has, and 10^29 is far below 2^128, so the accumulation cannot
    // overflow.
    for (; position < length && taken < kMaxDigits; ++position, ++taken)
    {
        const char16_t c = digits[position];
        if (c < u'0' || c > u'9')
            return kDecimalOverflow;
        coefficient = coefficient * 10 + static_cast<unsigned>(c - u'0');
    }
    const int end = position;
    if (end + 1 < decimalPosition)
        return kDecimalOverflow;

    // The first digit after the taken ones decides the rounding; the rest only
    // matter for an exact half.
    int roundingDigit = 0;
    bool restNonZero = false;
    if (end < length)
    {
        const char16_t c = digits[end];
        if (c < u'0' || c > u'9')
            return kDecimalOverflow;
        roundingDigit = c - u'0';
        for (int i = end + 1; i < length && !restNonZero; ++i)
            restNonZero = digits[i] != u'0';
    }

    // The number of taken digits after the decimal point: 12345 with decimalPosition 2 gives 3,
    // for 12.345.
    int scale = end - decimalPosition;
    // A coefficient beyond 96 bits gives up digits, rounding with all that
    // follows them, so every value within range parses.
    int dropped = 0;
    UInt128 kept = coefficient;
    for (;;)
    {
        UInt128 quotient = kept;
        bool up;
        if (dropped == 0)
        {
            up = roundingDigit > 5 || (roundingDigit == 5 && (restNonZero || (coefficient & 1) != 0));
        }
        else
        {
            const UInt128 divisor = kPow10.values[dropped];
            // Divides the full coefficient in each round, not the rounded one, to round only once.
            // The digits 79228162514264337593543950336 at scale 28 are one too large; dropping one
            // leaves remainder 6, rounds up and gives scale 27.
            quotient = coefficient / divisor;
            const UInt128 remainder = coefficient % divisor;
            const UInt128 half = divisor / 2;
            // Digits beyond the taken ones lift an apparent half above a tie, so they must be
            // considered before the even rule.
            const bool beyond = roundingDigit != 0 || restNonZero;
            up = remainder > half || (remainder == half && (beyond || (quotient & 1) != 0));
        }
        kept = quotient + (up ? 1 : 0);
        if (kept < kCoefficientLimit || kept == 0)
            break;
        ++dropped;
    }
    // Zero is stored as +0 at scale 0 whatever the sign or scale of the text, so a long run of
    // fractional zeros does not fail the scale test.
    if (kept == 0)
    {
        Pack(a, 0, 0, false);
        return kDecimalSuccess;
    }
    scale -= dropped;
    if (scale < 0 || scale > kMaxScale)
        return kDecimalOverflow;
    Pack(a, kept, scale, sign != 0);
    return kDecimalSuccess;
}
} // namespace tarvic::icalls::mscorlib::System
