#pragma once

#include <string>
#include <string_view>

namespace tarvic::utils
{
// Path helpers with "/" as the only separator.
struct PathUtils
{
    // "." for an empty path; the whole path without a separator; else the text
    // after the last separator.
    static std::string Basename(std::string_view path);
    // Empty for an empty path; "/" when the last separator is the first byte;
    // "." without a separator; else the text before the last separator.
    static std::string DirectoryName(std::string_view path);
    // a, "/", b, always.
    static std::string Combine(std::string_view a, std::string_view b);
};

// Removes every "*" that directly follows another "*".
std::string CollapseWildcards(std::string_view pattern);
// Case-sensitive, byte-wise: "?" matches one byte, "*" any run of bytes (the
// empty one included); the match must use up name and pattern together.
bool MatchWildcard(std::string_view name, std::string_view pattern);
} // namespace tarvic::utils
