#pragma once

// The character-property tables the managed Char class reads, written at
// build time from the Unicode Character Database by tools/CharTableGen.

#include <cstdint>

namespace tarvic::icalls::mscorlib::System
{
struct Char
{
    // In order: general category (one UnicodeCategory byte per code point
    // below 0x11800), numeric index (one byte per code unit below 0x3290),
    // numeric values (doubles; the last, -1, means none), lower case of
    // U+0000-U+24CF, lower case of U+FF21-U+FFFF, upper case of U+0000-U+24E9,
    // upper case of U+FF21-U+FFFF.
    static void GetDataTablePointers(uint8_t** categoryData, uint8_t** numericData, double** numericDataValues, uint16_t** toLowerDataLow,
                                     uint16_t** toLowerDataHigh, uint16_t** toUpperDataLow, uint16_t** toUpperDataHigh);
};
} // namespace tarvic::icalls::mscorlib::System
