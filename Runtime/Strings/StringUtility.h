#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Comparisons, joining, trimming and splitting of byte strings. "Case-insensitive"
// folds only the bytes A to Z; every other byte compares unchanged. Results that
// are texts are standard strings (global heap, label NewDelete).

inline char ToLowerASCII(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
}

// True when every byte of the prefix equals the text's byte at the same place.
bool BeginsWith(const char* text, const char* prefix);
bool BeginsWithCaseInsensitive(const char* text, const char* prefix);
bool EndsWith(const char* text, size_t textLength, const char* suffix, size_t suffixLength);
bool EndsWithCaseInsensitive(const char* text, size_t textLength, const char* suffix, size_t suffixLength);

// The difference of the first differing bytes as unsigned values, 0 when equal.
int StrCmp(const char* a, const char* b);
int StrICmp(const char* a, const char* b);
// As StrICmp for at most count bytes.
int StrNICmp(const char* a, const char* b, size_t count);

// A copy in which only A to Z are turned into lower case; for any string type.
template <class String> String ToLower(const String& text)
{
    String result(text);
    for (auto& c : result)
        c = ToLowerASCII(c);
    return result;
}

std::string ConcatCStrings(const char* a, const char* b);
std::string ConcatStringAndCString(const std::string& text, const char* suffix);
// first, the separator only when both parts are non-empty, then second.
std::string ConcatWithSeparator(std::string_view first, std::string_view separator, std::string_view second);

// The text without the leading and trailing bytes that occur in characters.
std::string Trim(std::string_view text, std::string_view characters);

// Appends the non-empty pieces between separators to parts (not cleared first).
// A maximum of 1 keeps the whole text; a maximum of n > 1 stops after n - 1
// pieces and appends the unsplit rest; 0 or less never stops.
void SplitString(std::string_view text, char separator, std::vector<std::string>& parts, int maximumParts = 0);
