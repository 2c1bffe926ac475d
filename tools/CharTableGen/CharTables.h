#pragma once

// The runtime's character-property tables, built from the Unicode Character
// Database records and written as C++ source that the runtime compiles.
//
// Layout, which the managed Char class reads by these ranges:
// - category: one UnicodeCategory byte per code point 0 … kCategoryCount - 1
//   (unlisted code points are OtherNotAssigned);
// - numeric index: one byte per code unit 0 … kNumericCount - 1, an index into
//   the numeric values; the values of "0" … "9" come first, the others follow
//   in ascending order, and the last entry, -1, stands for "no value";
// - case maps: 16-bit entries, the code unit itself where there is no simple
//   mapping inside the 16-bit range; a low table from 0 and a high table from
//   kCaseHighFirst to U+FFFF, each for lower and upper case.

#include <cstdint>
#include <string>
#include <vector>

#include "tools/CharTableGen/UnicodeData.h"

namespace korva::chartablegen
{
constexpr uint32_t kCategoryCount = 0x11800;
constexpr uint32_t kNumericCount = 0x3290;
constexpr uint32_t kLowerLowCount = 0x24D0;
constexpr uint32_t kUpperLowCount = 0x24EA;
constexpr uint32_t kCaseHighFirst = 0xFF21;
constexpr uint32_t kCaseHighCount = 0xDF;

struct CharTables
{
    std::vector<uint8_t> category;
    std::vector<uint8_t> numericIndex;
    std::vector<double> numericValues;
    std::vector<uint16_t> lowerLow;
    std::vector<uint16_t> lowerHigh;
    std::vector<uint16_t> upperLow;
    std::vector<uint16_t> upperHigh;
};

// False with the reason when the records hold more distinct numeric values
// than one index byte can name.
bool BuildCharTables(const std::vector<UnicodeRecord>& records, CharTables& tables, std::string& error);

// A C++ source defining the seven arrays and their ranges in namespace
// tarvic::chartables, byte for byte the same from the same tables.
std::string WriteCharTablesSource(const CharTables& tables, const std::string& firstLine);
} // namespace korva::chartablegen
