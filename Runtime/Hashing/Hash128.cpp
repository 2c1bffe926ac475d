/*
 * Formats a 128-bit hash as hexadecimal text, walking each word byte by byte with the high nibble
 * first.
 */
#include "Runtime/Hashing/Hash128.h"

EngineString Hash128ToString(const Hash128& hash)
{
    static const char kDigits[] = "0123456789abcdef";
    EngineString text(32, '0');
    size_t out = 0;
    for (uint64_t word : hash.u64)
    {
        // Least significant byte first, whatever the host's byte order.
        for (int byteIndex = 0; byteIndex < 8; ++byteIndex)
        {
            // A first word of 0x1234 starts the text with "3412".
            const unsigned byte = static_cast<unsigned>(word >> (byteIndex * 8)) & 0xFF;
            text[out++] = kDigits[byte >> 4];
            text[out++] = kDigits[byte & 0xF];
        }
    }
    return text;
}
