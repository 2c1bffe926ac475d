/*
 * Compares, joins, trims and splits byte strings without using the locale. The case-insensitive
 * functions fold both sides with ToLowerASCII first. Prefix tests and StrCmp walk terminated
 * strings, while suffix tests take explicit lengths and compare only the tail. Joining and
 * trimming return new strings; SplitString appends to the caller's vector.
 */
#include "Runtime/Strings/StringUtility.h"

#include <cstring>

bool BeginsWith(const char* text, const char* prefix)
{
    for (; *prefix != '\0'; ++text, ++prefix)
    {
        // A text shorter than the prefix fails here at its terminator, so nothing past its end is
        // read. An empty prefix never enters the loop and matches.
        if (*text != *prefix)
            return false;
    }
    return true;
}

bool BeginsWithCaseInsensitive(const char* text, const char* prefix)
{
    for (; *prefix != '\0'; ++text, ++prefix)
    {
        // A text that ends early meets its terminator here, which no prefix byte folds to.
        if (ToLowerASCII(*text) != ToLowerASCII(*prefix))
            return false;
    }
    return true;
}

bool EndsWith(const char* text, size_t textLength, const char* suffix, size_t suffixLength)
{
    // The length test must come first: with a longer suffix the subtraction would point before the
    // text.
    return textLength >= suffixLength && strncmp(text + textLength - suffixLength, suffix, suffixLength) == 0;
}

bool EndsWithCaseInsensitive(const char* text, size_t textLength, const char* suffix, size_t suffixLength)
{
    return textLength >= suffixLength && StrNICmp(text + textLength - suffixLength, suffix, suffixLength) == 0;
}

int StrCmp(const char* a, const char* b)
{
    for (;; ++a, ++b)
    {
        unsigned char ca = static_cast<unsigned char>(*a);
        unsigned char cb = static_cast<unsigned char>(*b);
        // Testing one byte for the end is enough, as both are equal when the second test runs. The
        // unsigned values place bytes from 128 up after ASCII.
        if (ca != cb || ca == '\0')
            return static_cast<int>(ca) - static_cast<int>(cb);
    }
}

int StrICmp(const char* a, const char* b)
{
    for (;; ++a, ++b)
    {
        unsigned char ca = static_cast<unsigned char>(ToLowerASCII(*a));
        unsigned char cb = static_cast<unsigned char>(ToLowerASCII(*b));
        if (ca != cb || ca == '\0')
            return static_cast<int>(ca) - static_cast<int>(cb);
    }
}

int StrNICmp(const char* a, const char* b, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        unsigned char ca = static_cast<unsigned char>(ToLowerASCII(a[i]));
        unsigned char cb = static_cast<unsigned char>(ToLowerASCII(b[i]));
        // Stopping at a shared terminator lets count exceed the length of both strings.
        if (ca != cb || ca == '\0')
            return static_cast<int>(ca) - static_cast<int>(cb);
    }
    return 0;
}

std::string ConcatCStrings(const char* a, const char* b)
{
    std::string result(a);
    result += b;
    return result;
}

std::string ConcatStringAndCString(const std::string& text, const char* suffix)
{
    std::string result(text);
    result += suffix;
    return result;
}

std::string ConcatWithSeparator(std::string_view first, std::string_view separator, std::string_view second)
{
    std::string result(first);
    // "a" and "b" with "/" give "a/b"; "a" and an empty second part give just "a".
    if (!first.empty() && !second.empty())
        result += separator;
    result += second;
    return result;
}

std::string Trim(std::string_view text, std::string_view characters)
{
    if (characters.empty())
        return std::string(text);
    size_t begin = text.find_first_not_of(characters);
    // The text is empty or consists only of trimmed bytes; without this return, substr would throw
    // on the position npos.
    if (begin == std::string_view::npos)
        return std::string();
    size_t end = text.find_last_not_of(characters);
    return std::string(text.substr(begin, end - begin + 1));
}

void SplitString(std::string_view text, char separator, std::vector<std::string>& parts, int maximumParts)
{
    // The start of the part not yet split off; whatever lies behind it at the end is the last
    // piece.
    size_t position = 0;
    if (maximumParts != 1)
    {
        int remaining = maximumParts;
        for (size_t found = text.find(separator, position); found != std::string_view::npos; found = text.find(separator, position))
        {
            size_t pieceStart = position;
            position = found + 1;
            // An empty piece is passed over without counting towards the maximum, as position has
            // already moved on.
            if (found == pieceStart)
                continue;
            parts.emplace_back(text.substr(pieceStart, found - pieceStart));
            // With a maximum of 2, "a,b,c" gives "a" and then the rest, "b,c". The rest is not
            // cleaned of separators: "a,,b" gives "a" and ",b". A maximum of 0 or less counts down
            // from there and does not meet 2.
            if (remaining == 2)
                break;
            --remaining;
        }
    }
    // After a trailing separator position equals the size, so "a," adds only "a".
    if (position < text.size())
        parts.emplace_back(text.substr(position));
}
