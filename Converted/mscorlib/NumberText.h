#pragma once

// Invariant text of numbers for the standard format strings (a letter and an
// optional precision: C, D, E, F, G, N, P, R, X), and Int32 parsing. Pure
// native code: the bodies turn the results into managed strings and
// exceptions, and the fuzz entry and the tests call it directly.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace corelib
{
// Nothing when the format string is not a standard one this formatter knows
// (the caller raises FormatException). bits is the integer's width, for X of
// negative values.
std::optional<std::u16string> FormatInteger(int64_t value, int bits, std::u16string_view format);
std::optional<std::u16string> FormatUnsigned(uint64_t value, std::u16string_view format);
// defaultDigits: the significant digits of G, 7 for Single, 15 for Double.
std::optional<std::u16string> FormatReal(double value, int defaultDigits, std::u16string_view format);

enum class ParseStatus
{
    Ok,
    Format,
    Overflow,
};
// Leading and trailing white space and one leading sign around decimal digits.
ParseStatus ParseInt32(std::u16string_view text, int32_t& value);

std::u16string Widen(std::string_view ascii);
} // namespace corelib
