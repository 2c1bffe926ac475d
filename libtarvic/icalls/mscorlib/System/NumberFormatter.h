#pragma once

// The number formatter's constant tables, handed to managed code by address.

#include <cstdint>

namespace tarvic::icalls::mscorlib::System
{
struct NumberFormatter
{
    static constexpr int kMantissaCount = 2048;

    // Entry e of the first two: the leading decimal digits of 2^(e - 1011),
    // truncated, and the power of ten that scales them back.
    static void GetFormatterTables(uint64_t** MantissaBitsTable, int32_t** TensExponentTable, char16_t** DigitLowerTable,
                                   char16_t** DigitUpperTable, int64_t** TenPowersList, int32_t** DecHexDigits);
};
} // namespace tarvic::icalls::mscorlib::System
