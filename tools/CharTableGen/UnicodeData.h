#pragma once

// Records of the Unicode Character Database's main file ("UnicodeData.txt"):
// fifteen ';'-separated fields per line, code points ascending, large blocks
// given as a "<Name, First>" line followed by its "<Name, Last>" line.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korva::chartablegen
{
struct UnicodeRecord
{
    uint32_t code = 0;
    std::string name;
    std::string category; // two letters, "Lu" … "Cn"
    std::string numeric;  // field 8: "", "7", "-1/2", "1000" …
    uint32_t upper = 0;   // simple upper-case mapping; 0 when none
    uint32_t lower = 0;   // simple lower-case mapping; 0 when none
};

// The category's number in the managed UnicodeCategory enumeration, or -1.
int CategoryNumber(std::string_view category);

// False, with "line N: what was expected" in error, on malformed text:
// a wrong field count, a bad or descending code point, an unknown category,
// a bad numeric value or case mapping, or a range without its end.
bool ParseUnicodeData(std::string_view text, std::vector<UnicodeRecord>& records, std::string& error);

// The record as one line of the file, which ParseUnicodeData reads back.
std::string FormatUnicodeDataLine(const UnicodeRecord& record);

// The numeric field as a double; false when it is not an integer or a
// fraction of integers with a non-zero denominator.
bool ParseNumericValue(std::string_view text, double& value);
} // namespace korva::chartablegen
