/*
 * Builds the number formatter's lookup tables with exact decimal arithmetic and hands out their
 * addresses. MakeTables grows the powers of two digit by digit through Multiply, and SetEntry cuts
 * each to a 64-bit mantissa and a decimal exponent. The tables are built once, on the first
 * request, and stay in place afterwards, so the pointers given out remain valid.
 */
#include "libtarvic/icalls/mscorlib/System/NumberFormatter.h"

#include <algorithm>
#include <array>
#include <vector>

namespace tarvic::icalls::mscorlib::System
{
namespace
{
constexpr int kBiasedOne = 1011; // the entry of 2^0

// Entries kept at 19 digits although 20 of them would fit in 64 bits; the
// formatter's rounding was tuned against these values.
constexpr std::array<int, 16> kNineteenDigitEntries = {2, 198, 291, 394, 487, 683, 776, 879, 972, 1168, 1364, 1457, 1560, 1653, 1849, 2045};

struct Tables
{
    std::array<uint64_t, NumberFormatter::kMantissaCount> mantissas{};
    std::array<int32_t, NumberFormatter::kMantissaCount> exponents{};
    std::array<char16_t, 16> lower{};
    std::array<char16_t, 16> upper{};
    std::array<int64_t, 19> tenPowers{};
    std::array<int32_t, 100> decHexDigits{};
};

// Decimal digits, most significant first, multiplied in place.
void Multiply(std::vector<uint8_t>& digits, unsigned factor)
{
    // Works from the last digit to the first, as on paper. For {5} times 5 the digit becomes 5
    // with carry 2, and the loop below puts the 2 in front, giving {2, 5}.
    unsigned carry = 0;
    for (auto it = digits.rbegin(); it != digits.rend(); ++it)
    {
        const unsigned value = *it * factor + carry;
        *it = uint8_t(value % 10);
        carry = value / 10;
    }
    while (carry != 0)
    {
        digits.insert(digits.begin(), uint8_t(carry % 10));
        carry /= 10;
    }
}

// The leading digits as the mantissa of the entry and the power of ten for
// them; the value is digits x 10^scale.
void SetEntry(Tables& tables, int entry, const std::vector<uint8_t>& digits, int scale)
{
    // Twenty digits can exceed 64 bits, so the sum and the limit are held in 128.
    constexpr unsigned __int128 kLimit = (unsigned __int128)1 << 64;
    unsigned __int128 twenty = 0;
    // Short numbers are padded with zeros on the right. 2^0 becomes 10^19, which fits in 64 bits,
    // so it keeps 20 digits and its exponent is 1 - 20 + 0 = -19. 2^1 would be 2 x 10^19, which
    // does not fit, so it is stored as 2 x 10^18 with exponent -18.
    for (size_t i = 0; i < 20; ++i)
        twenty = twenty * 10 + (i < digits.size() ? digits[i] : 0);
    const bool kept19 = std::find(kNineteenDigitEntries.begin(), kNineteenDigitEntries.end(), entry) != kNineteenDigitEntries.end();
    const int width = twenty < kLimit && !kept19 ? 20 : 19;
    tables.mantissas[size_t(entry)] = uint64_t(width == 20 ? twenty : twenty / 10);
    tables.exponents[size_t(entry)] = int32_t(int(digits.size()) - width + scale);
}

Tables MakeTables()
{
    Tables tables;
    // 2^k for k >= 0, and 2^-k as 5^k x 10^-k.
    std::vector<uint8_t> digits{1};
    for (int entry = kBiasedOne; entry < NumberFormatter::kMantissaCount; ++entry)
    {
        SetEntry(tables, entry, digits, 0);
        Multiply(digits, 2);
    }
    digits = {1};
    for (int k = 1; k <= kBiasedOne; ++k)
    {
        // Multiplies before storing, unlike the loop above, since the digits start at 5^0 and the
        // first entry here is 2^-1: mantissa 5 x 10^18, exponent 1 - 19 - 1 = -19. The last k,
        // 1011, fills entry 0.
        Multiply(digits, 5);
        SetEntry(tables, kBiasedOne - k, digits, -k);
    }
    const char16_t* lower = u"0123456789abcdef";
    const char16_t* upper = u"0123456789ABCDEF";
    std::copy(lower, lower + 16, tables.lower.begin());
    std::copy(upper, upper + 16, tables.upper.begin());
    tables.tenPowers[0] = 1;
    for (size_t i = 1; i < tables.tenPowers.size(); ++i)
        tables.tenPowers[i] = tables.tenPowers[i - 1] * 10;
    // Two decimal digits packed as two hex digits: 42 gives 4 * 16 + 2 = 66, which is 0x42.
    for (int32_t i = 0; i < 100; ++i)
        tables.decHexDigits[size_t(i)] = (i / 10) * 16 + i % 10;
    return tables;
}

Tables& TheTables()
{
    static Tables tables = MakeTables();
    return tables;
}
} // namespace

void NumberFormatter::GetFormatterTables(uint64_t** MantissaBitsTable, int32_t** TensExponentTable, char16_t** DigitLowerTable,
                                         char16_t** DigitUpperTable, int64_t** TenPowersList, int32_t** DecHexDigits)
{
    Tables& tables = TheTables();
    *MantissaBitsTable = tables.mantissas.data();
    *TensExponentTable = tables.exponents.data();
    *DigitLowerTable = tables.lower.data();
    *DigitUpperTable = tables.upper.data();
    *TenPowersList = tables.tenPowers.data();
    *DecHexDigits = tables.decHexDigits.data();
}
} // namespace tarvic::icalls::mscorlib::System
