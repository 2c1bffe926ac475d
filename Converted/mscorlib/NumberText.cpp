// Invariant number text (NumberText.h).

#include "NumberText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace corelib
{
namespace
{
// Turns integers and reals into culture-free text by a standard format string, and reads Int32
// values from text. Each formatter first has ParseSpecifier split the format into a letter and a
// precision, and returns nullopt when that fails or the letter is unknown. FormatInteger lays out
// G, D and X itself and hands C, E, F, N and P to FormatReal, which parses the same format again,
// prints through snprintf and reworks the result with Grouped, WithExponent and NoNegativeZero.
// Text is built as bytes and becomes UTF-16 last. No state is kept between calls.
struct FormatSpecifier
{
    // Keeps the case the caller wrote, since x, e and g select lower-case output; the switches
    // compare an upper-cased copy.
    char16_t letter = u'G';
    int precision = -1; // none given
};

// A letter and up to two digits; an empty or null format is "G".
std::optional<FormatSpecifier> ParseSpecifier(std::u16string_view format)
{
    FormatSpecifier specifier;
    if (format.empty())
        return specifier;
    const char16_t letter = format[0];
    // The limit of three characters keeps the precision within 0 to 99: "D10" gives 10, while
    // "D100" is refused.
    if (!((letter >= u'A' && letter <= u'Z') || (letter >= u'a' && letter <= u'z')) || format.size() > 3)
        return std::nullopt;
    specifier.letter = letter;
    if (format.size() > 1)
    {
        // The sum has to start at 0, because the -1 that marks a missing precision would be
        // multiplied in.
        specifier.precision = 0;
        for (size_t i = 1; i < format.size(); ++i)
        {
            if (format[i] < u'0' || format[i] > u'9')
                return std::nullopt;
            specifier.precision = specifier.precision * 10 + (format[i] - u'0');
        }
    }
    return specifier;
}

char16_t Upper(char16_t c)
{
    return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c;
}

// Inserts "," every three digits of the integer part of plain digit text.
std::string Grouped(const std::string& text)
{
    // A leading minus is copied apart from the digits, so that it neither counts as a digit nor
    // gets a comma after it.
    const size_t start = !text.empty() && text[0] == '-' ? 1 : 0;
    size_t end = text.find('.');
    if (end == std::string::npos)
        end = text.size();
    std::string out = text.substr(0, start);
    for (size_t i = start; i < end; ++i)
    {
        out += text[i];
        // Digits still to come before the point. For "-1234567.89" it is 6 after the 1 and 3 after
        // the 4, which gives "-1,234,567.89"; the test for 0 avoids a trailing comma.
        const size_t left = end - i - 1;
        if (left > 0 && left % 3 == 0)
            out += ',';
    }
    return out + text.substr(end);
}

// "1.5e+20" as the class library writes exponents: "1.5E+20"; E formats use
// at least three exponent digits.
std::string WithExponent(std::string text, bool upper, int minimumDigits)
{
    // Relies on printf writing a sign right after the e, so the digits begin at e + 2. With a
    // minimum of 3, "1.5e+20" becomes "1.5E+020"; text without an exponent passes through
    // unchanged.
    const size_t e = text.find_first_of("eE");
    if (e == std::string::npos)
        return text;
    std::string digits = text.substr(e + 2);
    while (int(digits.size()) < minimumDigits)
        digits = "0" + digits;
    return text.substr(0, e) + (upper ? "E" : "e") + text[e + 1] + digits;
}

std::string Printf(const char* format, int precision, double value)
{
    char buffer[400];
    const int length = std::snprintf(buffer, sizeof buffer, format, precision, value);
    // snprintf returns the length the full text would have had, which can exceed the buffer, so
    // the count is capped at the 399 characters that can be there.
    return length < 0 ? std::string() : std::string(buffer, size_t(std::min(length, int(sizeof buffer) - 1)));
}

// Drops the minus when no digit from 1 to 9 is left after rounding: -0.001 printed with two
// decimals is "-0.00" and comes out as "0.00".
std::string NoNegativeZero(std::string text)
{
    if (!text.empty() && text[0] == '-' && text.find_first_of("123456789") == std::string::npos)
        text.erase(0, 1);
    return text;
}
} // namespace

// Widens unit by unit without decoding, so the input has to be plain ASCII.
std::u16string Widen(std::string_view ascii)
{
    return std::u16string(ascii.begin(), ascii.end());
}

std::optional<std::u16string> FormatInteger(int64_t value, int bits, std::u16string_view format)
{
    const std::optional<FormatSpecifier> specifier = ParseSpecifier(format);
    if (!specifier)
        return std::nullopt;
    const char16_t letter = Upper(specifier->letter);
    std::string text;
    switch (letter)
    {
    case u'G':
    case u'D':
    {
        const bool negative = value < 0;
        // Negating in uint64_t is defined even for the smallest int64_t, whose magnitude does not
        // fit the signed type.
        std::string digits = std::to_string(negative ? 0 - uint64_t(value) : uint64_t(value));
        if (letter == u'D')
            while (int(digits.size()) < specifier->precision)
                digits = "0" + digits;
        text = (negative ? "-" : "") + digits;
        break;
    }
    case u'X':
    {
        // Cuts the sign extension back to the integer's own width: -1 with 32 bits prints
        // FFFFFFFF, not sixteen digits. A shift by 64 would be undefined, hence the separate case.
        const uint64_t mask = bits >= 64 ? ~uint64_t(0) : (uint64_t(1) << bits) - 1;
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, specifier->letter == u'x' ? "%llx" : "%llX",
                      static_cast<unsigned long long>(uint64_t(value) & mask));
        text = buffer;
        while (int(text.size()) < specifier->precision)
            text = "0" + text;
        break;
    }
    case u'C':
    case u'E':
    case u'F':
    case u'N':
    case u'P':
        // 19 digits is above FormatReal's rounding limit, so the converted value is not rounded to
        // significant digits first.
        return FormatReal(double(value), 19, format);
    default:
        return std::nullopt;
    }
    return Widen(text);
}

std::optional<std::u16string> FormatUnsigned(uint64_t value, std::u16string_view format)
{
    const std::optional<FormatSpecifier> specifier = ParseSpecifier(format);
    if (!specifier)
        return std::nullopt;
    const char16_t letter = Upper(specifier->letter);
    if (letter == u'G' || letter == u'D')
    {
        std::string digits = std::to_string(value);
        if (letter == u'D')
            while (int(digits.size()) < specifier->precision)
                digits = "0" + digits;
        return Widen(digits);
    }
    return FormatInteger(int64_t(value), 64, format);
}

std::optional<std::u16string> FormatReal(double value, int defaultDigits, std::u16string_view format)
{
    const std::optional<FormatSpecifier> specifier = ParseSpecifier(format);
    if (!specifier)
        return std::nullopt;
    const char16_t letter = Upper(specifier->letter);
    const bool known =
        letter == u'C' || letter == u'E' || letter == u'F' || letter == u'G' || letter == u'N' || letter == u'P' || letter == u'R';
    if (!known)
        return std::nullopt;
    // Tested after the specifier, so an invalid format is refused for NaN and the infinities too;
    // a precision has no effect on them.
    if (std::isnan(value))
        return std::u16string(u"NaN");
    if (std::isinf(value))
        return std::u16string(value < 0 ? u"-Infinity" : u"Infinity");
    // A Single shows its 7 significant digits, a Double its 15: the value is
    // rounded to them before any fixed-point layout.
    if (defaultDigits < 17 && letter != u'R')
        value = std::strtod(Printf("%.*e", defaultDigits - 1, value).c_str(), nullptr);
    std::string text;
    switch (letter)
    {
    case u'R':
    {
        // The shortest text that reads back as the same value.
        for (int digits = defaultDigits; digits <= 17; ++digits)
        {
            // Tries one more digit each time. 0.1 stops at 15 digits, while the sum of 0.1 and 0.2
            // needs all 17 to read back as the same double.
            text = Printf("%.*G", digits, value);
            if (std::strtod(text.c_str(), nullptr) == value)
                break;
        }
        text = WithExponent(text, true, 2);
        break;
    }
    case u'G':
        // A precision of 0 counts as none given here, unlike in F, N, C, P and E, where 0 asks for
        // no decimals.
        text = WithExponent(
            Printf(specifier->letter == u'g' ? "%.*g" : "%.*G", specifier->precision > 0 ? specifier->precision : defaultDigits, value),
            specifier->letter == u'G', 2);
        break;
    case u'F':
        text = Printf("%.*f", specifier->precision >= 0 ? specifier->precision : 2, value);
        break;
    case u'N':
        text = Grouped(Printf("%.*f", specifier->precision >= 0 ? specifier->precision : 2, value));
        break;
    case u'C':
        // The sign is shown by parentheses, so the digits are made from the absolute value:
        // -1234.5 becomes 1,234.50 with the currency sign in front, all in parentheses.
        text = Grouped(Printf("%.*f", specifier->precision >= 0 ? specifier->precision : 2, std::fabs(value)));
        text = value < 0 ? "(\xC2\xA4" + text + ")" : "\xC2\xA4" + text;
        break;
    case u'P':
        text = Grouped(Printf("%.*f", specifier->precision >= 0 ? specifier->precision : 2, value * 100.0)) + " %";
        break;
    case u'E':
        text =
            WithExponent(Printf(specifier->letter == u'e' ? "%.*e" : "%.*E", specifier->precision >= 0 ? specifier->precision : 6, value),
                         specifier->letter == u'E', 3);
        break;
    default:
        return std::nullopt;
    }
    text = NoNegativeZero(text);
    if (letter == u'C')
    {
        // The invariant currency sign is U+00A4, written above as UTF-8.
        std::u16string wide;
        for (size_t i = 0; i < text.size(); ++i)
        {
            // The two bytes of the currency sign have to become one UTF-16 unit. Widen would turn
            // them into two wrong ones, which is why C does not use it.
            if (uint8_t(text[i]) == 0xC2 && i + 1 < text.size() && uint8_t(text[i + 1]) == 0xA4)
            {
                wide += u'\u00A4';
                ++i;
            }
            else
                wide += char16_t(uint8_t(text[i]));
        }
        return wide;
    }
    return Widen(text);
}

// Writes value only when it returns Ok; on Format or Overflow the caller's variable keeps what it
// held.
ParseStatus ParseInt32(std::u16string_view text, int32_t& value)
{
    auto blank = [](char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); };
    size_t at = 0;
    size_t end = text.size();
    while (at < end && blank(text[at]))
        ++at;
    while (end > at && blank(text[end - 1]))
        --end;
    bool negative = false;
    if (at < end && (text[at] == u'-' || text[at] == u'+'))
        negative = text[at++] == u'-';
    // Catches empty text, blanks alone and a lone sign, none of which has a digit.
    if (at == end)
        return ParseStatus::Format;
    int64_t magnitude = 0;
    bool overflow = false;
    for (; at < end; ++at)
    {
        const char16_t c = text[at];
        if (c < u'0' || c > u'9')
            return ParseStatus::Format;
        magnitude = magnitude * 10 + (c - u'0');
        // Clamps instead of returning, so the scan goes on and a later bad character still yields
        // Format: "99999999999x" is Format, not Overflow. The clamp also keeps the next
        // multiplication by 10 within int64_t.
        if (magnitude > int64_t(INT32_MAX) + 1)
        {
            overflow = true;
            magnitude = int64_t(INT32_MAX) + 1;
        }
    }
    // The magnitude 2147483648 is allowed only with a minus, where it is the smallest Int32.
    if (overflow || (!negative && magnitude > INT32_MAX))
        return ParseStatus::Overflow;
    value = int32_t(negative ? -magnitude : magnitude);
    return ParseStatus::Ok;
}
} // namespace corelib
