#pragma once

#include <cstdint>

// The number of 32-bit words that hold bitCount bits. Written so it cannot wrap
// for counts near the top of the range.
inline constexpr uint32_t BitsToWords(uint32_t bitCount)
{
    return (bitCount >> 5) + ((bitCount & 31u) != 0 ? 1u : 0u);
}
