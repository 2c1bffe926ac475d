#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tarvic::utils
{
using Utf16Char = char16_t;
using Utf16String = std::u16string;

struct StringUtils
{
    // The formatted text; empty when the formatter reports an error.
    static std::string Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static std::string PrintfV(const char* format, va_list arguments);

    // A copy (terminator included) from Memory::Malloc; null for null and when
    // the allocation fails. Freed with Memory::Free.
    static char* StringDuplicate(const char* text);
    // length + 1 units (the terminator included) from Memory::Malloc.
    static Utf16Char* StringDuplicateUtf16(const Utf16Char* units, size_t length);

    static bool Equals(std::string_view text, const char* other);
    static bool EndsWith(std::string_view text, std::string_view suffix);
    // Decodes both sides without validation, lower-cases each UTF-16 unit with
    // the runtime's tables and compares unit by unit.
    static bool CaseInsensitiveEquals(const char* a, const char* b);
    // The runtime's simple lower-case mapping of one unit (identity outside
    // U+0000-U+24CF and U+FF21-U+FFFF).
    static Utf16Char ToLowerUtf16Unit(Utf16Char unit);

    // No validation: a leading surrogate takes the next unit with it whatever it
    // is; a lone surrogate is written as a code point of its own.
    static std::string Utf16ToUtf8(const Utf16Char* units);
    // count -1: up to the terminating zero; else at most count units, stopping
    // early at a zero unit.
    static std::string Utf16ToUtf8(const Utf16Char* units, int32_t count);
    static std::string Utf16ToUtf8(const Utf16String& text);

    // Validates the whole input by RFC 3629 (no overlong forms, no surrogates,
    // nothing above U+10FFFF, no sequence cut by the end); any invalid sequence
    // gives an empty result.
    static Utf16String Utf8ToUtf16(const char* text);
    static Utf16String Utf8ToUtf16(const char* bytes, size_t length);
};
} // namespace tarvic::utils
