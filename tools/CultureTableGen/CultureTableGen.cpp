// Writes the runtime's built-in culture tables (CultureTables.h) as a C++
// source, from the locale data ICU carries: display names, ISO codes, date-time
// patterns and names, calendar rules and number symbols. Code pages are not
// locale data ICU holds; they follow each language's script.
//
// Usage: culture-table-gen <output file>

#include <unicode/ucal.h>
#include <unicode/udat.h>
#include <unicode/udatpg.h>
#include <unicode/uloc.h>
#include <unicode/unum.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "tools/ToolVersion/ToolVersion.h"

namespace
{
struct CultureId
{
    const char* name;
    uint16_t id;
};

// The cultures the runtime knows, with their ids.
constexpr CultureId kCultures[] = {
    {"ar", 0x1},       {"bg", 0x2},       {"ca", 0x3},       {"zh-CHS", 0x4},   {"cs", 0x5},       {"da", 0x6},        {"de", 0x7},
    {"el", 0x8},       {"en", 0x9},       {"es", 0xA},       {"fi", 0xB},       {"fr", 0xC},       {"he", 0xD},        {"hu", 0xE},
    {"is", 0xF},       {"it", 0x10},      {"ja", 0x11},      {"ko", 0x12},      {"nl", 0x13},      {"no", 0x14},       {"pl", 0x15},
    {"pt", 0x16},      {"ro", 0x18},      {"ru", 0x19},      {"hr", 0x1A},      {"sk", 0x1B},      {"sq", 0x1C},       {"sv", 0x1D},
    {"th", 0x1E},      {"tr", 0x1F},      {"id", 0x21},      {"uk", 0x22},      {"be", 0x23},      {"sl", 0x24},       {"et", 0x25},
    {"lv", 0x26},      {"lt", 0x27},      {"fa", 0x29},      {"vi", 0x2A},      {"hy", 0x2B},      {"eu", 0x2D},       {"mk", 0x2F},
    {"af", 0x36},      {"ka", 0x37},      {"fo", 0x38},      {"hi", 0x39},      {"sw", 0x41},      {"gu", 0x47},       {"ta", 0x49},
    {"te", 0x4A},      {"kn", 0x4B},      {"mr", 0x4E},      {"gl", 0x56},      {"kok", 0x57},     {"ar-SA", 0x401},   {"bg-BG", 0x402},
    {"ca-ES", 0x403},  {"zh-TW", 0x404},  {"cs-CZ", 0x405},  {"da-DK", 0x406},  {"de-DE", 0x407},  {"el-GR", 0x408},   {"en-US", 0x409},
    {"fi-FI", 0x40B},  {"fr-FR", 0x40C},  {"he-IL", 0x40D},  {"hu-HU", 0x40E},  {"is-IS", 0x40F},  {"it-IT", 0x410},   {"ja-JP", 0x411},
    {"ko-KR", 0x412},  {"nl-NL", 0x413},  {"nb-NO", 0x414},  {"pl-PL", 0x415},  {"pt-BR", 0x416},  {"ro-RO", 0x418},   {"ru-RU", 0x419},
    {"hr-HR", 0x41A},  {"sk-SK", 0x41B},  {"sq-AL", 0x41C},  {"sv-SE", 0x41D},  {"th-TH", 0x41E},  {"tr-TR", 0x41F},   {"id-ID", 0x421},
    {"uk-UA", 0x422},  {"be-BY", 0x423},  {"sl-SI", 0x424},  {"et-EE", 0x425},  {"lv-LV", 0x426},  {"lt-LT", 0x427},   {"fa-IR", 0x429},
    {"vi-VN", 0x42A},  {"hy-AM", 0x42B},  {"eu-ES", 0x42D},  {"mk-MK", 0x42F},  {"af-ZA", 0x436},  {"ka-GE", 0x437},   {"fo-FO", 0x438},
    {"hi-IN", 0x439},  {"sw-KE", 0x441},  {"gu-IN", 0x447},  {"ta-IN", 0x449},  {"te-IN", 0x44A},  {"kn-IN", 0x44B},   {"mr-IN", 0x44E},
    {"gl-ES", 0x456},  {"kok-IN", 0x457}, {"ar-IQ", 0x801},  {"zh-CN", 0x804},  {"de-CH", 0x807},  {"en-GB", 0x809},   {"es-MX", 0x80A},
    {"fr-BE", 0x80C},  {"it-CH", 0x810},  {"nl-BE", 0x813},  {"nn-NO", 0x814},  {"pt-PT", 0x816},  {"sv-FI", 0x81D},   {"ar-EG", 0xC01},
    {"zh-HK", 0xC04},  {"de-AT", 0xC07},  {"en-AU", 0xC09},  {"es-ES", 0xC0A},  {"fr-CA", 0xC0C},  {"ar-LY", 0x1001},  {"zh-SG", 0x1004},
    {"de-LU", 0x1007}, {"en-CA", 0x1009}, {"es-GT", 0x100A}, {"fr-CH", 0x100C}, {"ar-DZ", 0x1401}, {"zh-MO", 0x1404},  {"en-NZ", 0x1409},
    {"es-CR", 0x140A}, {"fr-LU", 0x140C}, {"ar-MA", 0x1801}, {"en-IE", 0x1809}, {"es-PA", 0x180A}, {"ar-TN", 0x1C01},  {"en-ZA", 0x1C09},
    {"es-DO", 0x1C0A}, {"ar-OM", 0x2001}, {"es-VE", 0x200A}, {"ar-YE", 0x2401}, {"es-CO", 0x240A}, {"ar-SY", 0x2801},  {"es-PE", 0x280A},
    {"ar-JO", 0x2C01}, {"en-TT", 0x2C09}, {"es-AR", 0x2C0A}, {"ar-LB", 0x3001}, {"en-ZW", 0x3009}, {"es-EC", 0x300A},  {"ar-KW", 0x3401},
    {"en-PH", 0x3409}, {"es-CL", 0x340A}, {"ar-AE", 0x3801}, {"es-UY", 0x380A}, {"ar-BH", 0x3C01}, {"es-PY", 0x3C0A},  {"ar-QA", 0x4001},
    {"es-BO", 0x400A}, {"es-SV", 0x440A}, {"es-HN", 0x480A}, {"es-NI", 0x4C0A}, {"es-PR", 0x500A}, {"zh-CHT", 0x7C04},
};
constexpr size_t kCultureCount = sizeof(kCultures) / sizeof(kCultures[0]);
static_assert(kCultureCount == 167);

constexpr uint16_t kInvariantId = 0x7F;
constexpr uint16_t kTraditionalChineseId = 0x7C04;

[[noreturn]] void Fail(const std::string& message)
{
    std::fprintf(stderr, "culture-table-gen: %s\n", message.c_str());
    std::exit(1);
}

void Check(UErrorCode status, const std::string& what)
{
    if (U_FAILURE(status))
        Fail(what + ": " + u_errorName(status));
}

std::string Utf8(const std::u16string& text)
{
    if (text.empty())
        return std::string();
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = 0;
    u_strToUTF8(nullptr, 0, &length, reinterpret_cast<const UChar*>(text.data()), int32_t(text.size()), &status);
    if (status != U_BUFFER_OVERFLOW_ERROR)
        Check(status, "UTF-8 length");
    std::string out(size_t(length), '\0');
    status = U_ZERO_ERROR;
    u_strToUTF8(out.data(), length, nullptr, reinterpret_cast<const UChar*>(text.data()), int32_t(text.size()), &status);
    Check(status, "UTF-8 conversion");
    return out;
}

std::u16string Utf16(const char* text)
{
    std::u16string out;
    for (const char* p = text; *p != '\0'; ++p)
        out.push_back(char16_t(static_cast<unsigned char>(*p)));
    return out;
}

// Calls an ICU text query with a buffer large enough for any locale text.
template <typename Query> std::u16string Text(const std::string& what, Query query)
{
    UChar buffer[512];
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = query(buffer, int32_t(sizeof(buffer) / sizeof(buffer[0])), &status);
    Check(status, what);
    if (length >= int32_t(sizeof(buffer) / sizeof(buffer[0])))
        Fail(what + ": text too long");
    return std::u16string(reinterpret_cast<const char16_t*>(buffer), size_t(length));
}

bool IsNeutral(const std::string& name)
{
    return name.find('-') == std::string::npos || name == "zh-CHS" || name == "zh-CHT";
}

// The ICU locale of a culture name; Chinese cultures name their script.
std::string IcuLocale(const std::string& name)
{
    static const std::map<std::string, std::string> kChinese = {
        {"zh-CHS", "zh_Hans"},   {"zh-CHT", "zh_Hant"},   {"zh-CN", "zh_Hans_CN"}, {"zh-SG", "zh_Hans_SG"},
        {"zh-TW", "zh_Hant_TW"}, {"zh-HK", "zh_Hant_HK"}, {"zh-MO", "zh_Hant_MO"},
    };
    const auto chinese = kChinese.find(name);
    if (chinese != kChinese.end())
        return chinese->second;
    std::string locale = name;
    std::replace(locale.begin(), locale.end(), '-', '_');
    return locale;
}

// Gregorian dates and Latin digits whatever the locale's default.
std::string FormatLocale(const std::string& name)
{
    return IcuLocale(name) + "@calendar=gregorian;numbers=latn";
}

bool IsAsciiLetter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// An ICU date pattern in the class library's pattern letters.
std::u16string ConvertPattern(const std::u16string& icu)
{
    std::u16string out;
    size_t i = 0;
    while (i < icu.size())
    {
        const char16_t c = icu[i];
        if (c == u'\'')
        {
            const size_t end = icu.find(u'\'', i + 1);
            const size_t stop = end == std::u16string::npos ? icu.size() : end + 1;
            out += icu.substr(i, stop - i);
            i = stop;
            continue;
        }
        if (!IsAsciiLetter(c))
        {
            out.push_back(c == u'\u202F' ? u' ' : c);
            ++i;
            continue;
        }
        size_t n = 1;
        while (i + n < icu.size() && icu[i + n] == c)
            ++n;
        i += n;
        const size_t two = std::min<size_t>(n, 2);
        switch (c)
        {
        case u'E':
        case u'e':
        case u'c':
            out += n >= 4 ? u"dddd" : u"ddd";
            break;
        case u'y':
        case u'Y':
        case u'u':
            out += n == 2 ? u"yy" : u"yyyy";
            break;
        case u'M':
        case u'L':
            out += std::u16string(std::min<size_t>(n, 4), u'M');
            break;
        case u'd':
        case u'm':
        case u's':
            out += std::u16string(two, c);
            break;
        case u'H':
        case u'k':
            out += std::u16string(two, u'H');
            break;
        case u'h':
        case u'K':
            out += std::u16string(two, u'h');
            break;
        case u'a':
        case u'b':
        case u'B':
            out += u"tt";
            break;
        case u'G':
            out += u"gg";
            break;
        case u'S':
            out += std::u16string(n, u'f');
            break;
        default:
            break; // time zones and other fields the class library has no letter for
        }
    }
    // Dropped fields leave their spacing behind.
    std::u16string tidy;
    for (char16_t c : out)
    {
        if (c == u' ' && (tidy.empty() || tidy.back() == u' '))
            continue;
        tidy.push_back(c);
    }
    while (!tidy.empty() && (tidy.back() == u' ' || tidy.back() == u','))
        tidy.pop_back();
    return tidy;
}

// The text after the first field of the pattern that starts with one of the
// letters (any letter when none are given) up to the next field, else the fallback.
std::u16string Separator(const std::u16string& pattern, const char16_t* fallback, const char16_t* firstField = nullptr)
{
    size_t i = 0;
    while (i < pattern.size() &&
           !(IsAsciiLetter(pattern[i]) &&
             (firstField == nullptr || std::u16string_view(firstField).find(pattern[i]) != std::u16string_view::npos)))
        ++i;
    while (i < pattern.size() && IsAsciiLetter(pattern[i]))
        ++i;
    size_t end = i;
    while (end < pattern.size() && !IsAsciiLetter(pattern[end]) && pattern[end] != u'\'')
        ++end;
    std::u16string separator = pattern.substr(i, end - i);
    while (!separator.empty() && separator.back() == u' ' && separator.size() > 1)
        separator.pop_back();
    if (separator.empty() || end == pattern.size())
        return fallback;
    return separator;
}

class StringPool
{
public:
    StringPool() { m_Bytes.push_back('\0'); }

    uint16_t Add(const std::string& text)
    {
        if (text.empty())
            return 0;
        const auto found = m_Offsets.find(text);
        if (found != m_Offsets.end())
            return found->second;
        const size_t offset = m_Bytes.size();
        if (offset + text.size() + 1 > 0x10000)
            Fail("the string pool outgrows 16-bit offsets");
        m_Bytes.insert(m_Bytes.end(), text.begin(), text.end());
        m_Bytes.push_back('\0');
        m_Offsets.emplace(text, uint16_t(offset));
        return uint16_t(offset);
    }
    uint16_t Add(const std::u16string& text) { return Add(Utf8(text)); }

    const std::vector<char>& Bytes() const { return m_Bytes; }

private:
    std::vector<char> m_Bytes;
    std::map<std::string, uint16_t> m_Offsets;
};

struct DateTimeFormat
{
    std::vector<uint16_t> fields; // the 95 fields, the two bytes packed little-endian
    bool operator<(const DateTimeFormat& other) const { return fields < other.fields; }
};

struct NumberFormat
{
    std::vector<int32_t> values; // 14 offsets, 8 bytes, 15 group sizes
    bool operator<(const NumberFormat& other) const { return values < other.values; }
};

// Adds a pattern to a list unless it is there already or the list is full.
void AddPattern(std::vector<std::u16string>& list, size_t capacity, const std::u16string& pattern)
{
    if (!pattern.empty() && list.size() < capacity && std::find(list.begin(), list.end(), pattern) == list.end())
        list.push_back(pattern);
}

class Builder
{
public:
    explicit Builder(StringPool& pool) : m_Pool(pool) {}

    DateTimeFormat BuildDateTime(const std::string& name)
    {
        const std::string locale = FormatLocale(name);
        UErrorCode status = U_ZERO_ERROR;
        UDateTimePatternGenerator* generator = udatpg_open(locale.c_str(), &status);
        Check(status, "pattern generator of " + name);
        auto best = [&](const char* skeleton)
        {
            const std::u16string wide = Utf16(skeleton);
            return ConvertPattern(Text("pattern " + std::string(skeleton) + " of " + name,
                                       [&](UChar* b, int32_t cap, UErrorCode* s) {
                                           return udatpg_getBestPattern(generator, reinterpret_cast<const UChar*>(wide.data()),
                                                                        int32_t(wide.size()), b, cap, s);
                                       }));
        };
        const std::u16string longDate = best("yMMMMEEEEd");
        const std::u16string shortDate = best("yMd");
        const std::u16string longTime = best("jmmss");
        const std::u16string shortTime = best("jmm");
        const std::u16string yearMonth = best("yMMMM");
        const std::u16string monthDay = best("MMMMd");
        const std::u16string longTime24 = best("Hmmss");
        const std::u16string shortTime24 = best("Hmm");
        const std::u16string shortDatePadded = best("yMMdd");
        const std::u16string longDateNoDay = best("yMMMMd");
        udatpg_close(generator);

        auto styled = [&](UDateFormatStyle style)
        {
            UErrorCode s = U_ZERO_ERROR;
            UDateFormat* format = udat_open(UDAT_NONE, style, locale.c_str(), nullptr, 0, nullptr, 0, &s);
            Check(s, "date format of " + name);
            const std::u16string pattern = Text("date pattern of " + name, [&](UChar* b, int32_t cap, UErrorCode* e)
                                                { return udat_toPattern(format, false, b, cap, e); });
            udat_close(format);
            return ConvertPattern(pattern);
        };

        status = U_ZERO_ERROR;
        UDateFormat* symbols = udat_open(UDAT_DEFAULT, UDAT_DEFAULT, locale.c_str(), nullptr, 0, nullptr, 0, &status);
        Check(status, "date symbols of " + name);
        auto symbol = [&](UDateFormatSymbolType type, int32_t index)
        {
            return Text("date symbol of " + name,
                        [&](UChar* b, int32_t cap, UErrorCode* s) { return udat_getSymbols(symbols, type, index, b, cap, s); });
        };

        DateTimeFormat format;
        auto add = [&](const std::u16string& text) { format.fields.push_back(m_Pool.Add(text)); };
        add(longDate + u" " + longTime);
        add(longDate);
        add(shortDate);
        add(longTime);
        add(shortTime);
        add(yearMonth);
        add(monthDay);
        add(symbol(UDAT_AM_PMS, 0));
        add(symbol(UDAT_AM_PMS, 1));
        for (int32_t day = 1; day <= 7; ++day) // ICU's weekdays start at index 1, Sunday
            add(symbol(UDAT_WEEKDAYS, day));
        for (int32_t day = 1; day <= 7; ++day)
            add(symbol(UDAT_SHORT_WEEKDAYS, day));
        for (int32_t month = 0; month < 12; ++month)
            add(symbol(UDAT_MONTHS, month));
        add(u"");
        for (int32_t month = 0; month < 12; ++month)
            add(symbol(UDAT_SHORT_MONTHS, month));
        add(u"");
        udat_close(symbols);

        status = U_ZERO_ERROR;
        UCalendar* calendar = ucal_open(nullptr, 0, locale.c_str(), UCAL_GREGORIAN, &status);
        Check(status, "calendar of " + name);
        const int32_t firstDay = ucal_getAttribute(calendar, UCAL_FIRST_DAY_OF_WEEK); // 1 Sunday
        const int32_t minimalDays = ucal_getAttribute(calendar, UCAL_MINIMAL_DAYS_IN_FIRST_WEEK);
        ucal_close(calendar);
        // The class library's rules: 0 first day, 1 first full week, 2 first four-day week.
        const uint16_t weekRule = minimalDays >= 7 ? 1 : minimalDays >= 4 ? 2 : 0;
        format.fields.push_back(uint16_t(weekRule | (uint16_t(firstDay - 1) << 8)));

        add(Separator(shortDate, u"/"));
        add(Separator(shortTime, u":", u"hH"));

        std::vector<std::u16string> shortDates, longDates, shortTimes, longTimes;
        AddPattern(shortDates, 14, shortDate);
        AddPattern(shortDates, 14, shortDatePadded);
        AddPattern(shortDates, 14, styled(UDAT_SHORT));
        AddPattern(shortDates, 14, styled(UDAT_MEDIUM));
        AddPattern(longDates, 8, longDate);
        AddPattern(longDates, 8, longDateNoDay);
        AddPattern(longDates, 8, styled(UDAT_LONG));
        AddPattern(shortTimes, 11, shortTime);
        AddPattern(shortTimes, 11, shortTime24);
        AddPattern(longTimes, 10, longTime);
        AddPattern(longTimes, 10, longTime24);
        auto addList = [&](const std::vector<std::u16string>& list, size_t capacity)
        {
            for (size_t i = 0; i < capacity; ++i)
                add(i < list.size() ? list[i] : u"");
        };
        addList(shortDates, 14);
        addList(longDates, 8);
        addList(shortTimes, 11);
        addList(longTimes, 10);
        if (format.fields.size() != 95)
            Fail("date-time record of " + name + " has " + std::to_string(format.fields.size()) + " fields");
        return format;
    }

    NumberFormat BuildNumber(const std::string& name, std::string* decimalSeparator)
    {
        const std::string locale = FormatLocale(name);
        auto open = [&](UNumberFormatStyle style)
        {
            UErrorCode status = U_ZERO_ERROR;
            UNumberFormat* format = unum_open(style, nullptr, 0, locale.c_str(), nullptr, &status);
            Check(status, "number format of " + name);
            return format;
        };
        UNumberFormat* decimal = open(UNUM_DECIMAL);
        UNumberFormat* currency = open(UNUM_CURRENCY);
        UNumberFormat* accounting = open(UNUM_CURRENCY_ACCOUNTING);
        UNumberFormat* percent = open(UNUM_PERCENT);
        auto symbol = [&](UNumberFormat* format, UNumberFormatSymbol which)
        {
            return Text("number symbol of " + name,
                        [&](UChar* b, int32_t cap, UErrorCode* s) { return unum_getSymbol(format, which, b, cap, s); });
        };
        auto pattern = [&](UNumberFormat* format)
        {
            return Text("number pattern of " + name,
                        [&](UChar* b, int32_t cap, UErrorCode* s) { return unum_toPattern(format, false, b, cap, s); });
        };

        NumberFormat format;
        auto add = [&](const std::u16string& text) { format.values.push_back(m_Pool.Add(text)); };
        const std::u16string numberDecimal = symbol(decimal, UNUM_DECIMAL_SEPARATOR_SYMBOL);
        *decimalSeparator = Utf8(numberDecimal);
        add(symbol(currency, UNUM_MONETARY_SEPARATOR_SYMBOL));
        add(symbol(currency, UNUM_MONETARY_GROUPING_SEPARATOR_SYMBOL));
        add(numberDecimal);
        add(symbol(decimal, UNUM_GROUPING_SEPARATOR_SYMBOL));
        add(symbol(percent, UNUM_DECIMAL_SEPARATOR_SYMBOL));
        add(symbol(percent, UNUM_GROUPING_SEPARATOR_SYMBOL));
        add(symbol(currency, UNUM_CURRENCY_SYMBOL));
        add(symbol(percent, UNUM_PERCENT_SYMBOL));
        add(symbol(decimal, UNUM_NAN_SYMBOL));
        add(symbol(decimal, UNUM_PERMILL_SYMBOL));
        // The infinities keep the words number parsing reads back.
        add(u"-Infinity");
        add(u"Infinity");
        add(symbol(decimal, UNUM_MINUS_SIGN_SYMBOL));
        add(symbol(decimal, UNUM_PLUS_SIGN_SYMBOL));

        // Where the currency sign and a space stand in the positive pattern.
        const std::u16string currencyPattern = pattern(currency);
        const size_t sign = currencyPattern.find(u'\u00A4');
        const size_t digit = currencyPattern.find_first_of(u"#0");
        const bool signFirst = sign != std::u16string::npos && digit != std::u16string::npos && sign < digit;
        const bool spaced = currencyPattern.find_first_of(u" \u00A0\u202F") != std::u16string::npos;
        const int32_t currencyPositive = signFirst ? (spaced ? 2 : 0) : (spaced ? 3 : 1);
        const bool parenthesised = pattern(accounting).find(u'(') != std::u16string::npos;
        // "($n)" "-$n"; "(n$)" "-n$"; "($ n)" "-$ n"; "(n $)" "-n $".
        static constexpr int32_t kNegative[4][2] = {{1, 0}, {5, 4}, {9, 14}, {8, 15}};
        const int32_t currencyNegative = kNegative[currencyPositive][parenthesised ? 1 : 0];

        const std::u16string percentPattern = pattern(percent);
        const size_t percentSign = percentPattern.find(u'%');
        const size_t percentDigit = percentPattern.find_first_of(u"#0");
        const bool percentFirst = percentSign < percentDigit;
        const bool percentSpaced = percentPattern.find_first_of(u" \u00A0\u202F") != std::u16string::npos;
        // "n %" 0, "n%" 1, "%n" 2; the negative forms put "-" in front.
        const int32_t percentPositive = percentFirst ? 2 : (percentSpaced ? 0 : 1);

        format.values.push_back(currencyNegative);
        format.values.push_back(currencyPositive);
        format.values.push_back(percentPositive);
        format.values.push_back(percentPositive);
        format.values.push_back(1); // "-n"
        format.values.push_back(unum_getAttribute(currency, UNUM_MAX_FRACTION_DIGITS));
        format.values.push_back(2);
        format.values.push_back(2);
        for (UNumberFormat* grouped : {currency, decimal, percent})
        {
            const int32_t primary = unum_getAttribute(grouped, UNUM_GROUPING_SIZE);
            const int32_t secondary = unum_getAttribute(grouped, UNUM_SECONDARY_GROUPING_SIZE);
            std::vector<int32_t> sizes;
            if (primary > 0)
                sizes.push_back(primary);
            if (primary > 0 && secondary > 0 && secondary != primary)
                sizes.push_back(secondary);
            sizes.push_back(-1);
            sizes.resize(5, 0);
            format.values.insert(format.values.end(), sizes.begin(), sizes.end());
        }
        unum_close(decimal);
        unum_close(currency);
        unum_close(accounting);
        unum_close(percent);
        return format;
    }

private:
    StringPool& m_Pool;
};

struct CodePages
{
    const char* languages; // space-separated ISO languages
    uint32_t ansi, ebcdic, mac, oem;
};

// Each language's Windows code pages, by its script; languages written only in
// Unicode have ANSI code page 0.
constexpr CodePages kCodePages[] = {
    {"af ca da de en es eu fi fo fr gl id is it nl no nb nn pt sq sv sw", 1252, 37, 10000, 437},
    {"cs hr hu pl ro sk sl", 1250, 500, 10029, 852},
    {"be bg mk ru uk", 1251, 20880, 10007, 866},
    {"el", 1253, 20273, 10006, 737},
    {"tr", 1254, 20905, 10081, 857},
    {"he", 1255, 500, 10005, 862},
    {"ar fa", 1256, 20420, 10004, 720},
    {"et lt lv", 1257, 500, 10029, 775},
    {"vi", 1258, 500, 10000, 1258},
    {"th", 874, 20838, 10021, 874},
    {"ja", 932, 20290, 10001, 932},
    {"ko", 949, 20833, 10003, 949},
};

const CodePages& CodePagesOf(const std::string& language, const std::string& name)
{
    static const CodePages kUnicodeOnly = {"", 0, 500, 2, 1};
    static const CodePages kSimplified = {"", 936, 500, 10008, 936};
    static const CodePages kTraditional = {"", 950, 500, 10002, 950};
    if (language == "zh")
    {
        const bool traditional = name == "zh-CHT" || name == "zh-TW" || name == "zh-HK" || name == "zh-MO";
        return traditional ? kTraditional : kSimplified;
    }
    for (const CodePages& pages : kCodePages)
    {
        const std::string list = std::string(" ") + pages.languages + " ";
        if (list.find(" " + language + " ") != std::string::npos)
            return pages;
    }
    return kUnicodeOnly;
}

std::string Lower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return text;
}

std::string Upper(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return text;
}

std::string CharQuery(const std::string& what, int32_t (*query)(const char*, char*, int32_t, UErrorCode*), const std::string& locale)
{
    char buffer[64];
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = query(locale.c_str(), buffer, int32_t(sizeof(buffer)), &status);
    Check(status, what + " of " + locale);
    return std::string(buffer, size_t(std::max(length, 0)));
}

struct Record
{
    uint16_t id = 0;
    uint16_t parentId = 0;
    uint16_t specificId = 0;
    int16_t regionIndex = -1;
    uint16_t name = 0;
    uint16_t englishNames[3] = {};
    uint16_t nativeName = 0;
    uint16_t windowsLanguage3 = 0;
    uint16_t isoLanguage3 = 0;
    uint16_t isoLanguage2 = 0;
    uint16_t territory = 0;
    int16_t dateTimeIndex = -1;
    int16_t numberIndex = -1;
    uint32_t textInfo[5] = {};
};

void Emit(FILE* out, const char* text)
{
    std::fputs(text, out);
}

void EmitPool(FILE* out, const std::vector<char>& bytes)
{
    Emit(out, "const char kCultureStrings[] = {");
    for (size_t i = 0; i < bytes.size(); ++i)
    {
        if (i % 24 == 0)
            Emit(out, "\n   ");
        std::fprintf(out, " %d,", int(static_cast<signed char>(bytes[i])));
    }
    Emit(out, "\n};\n");
    std::fprintf(out, "const size_t kCultureStringsSize = %zu;\n\n", bytes.size());
}
} // namespace

int main(int argc, char** argv)
{
    const char usage[] = "usage: culture-table-gen <output file>\n"
                         "       culture-table-gen --help | --version\n"
                         "example (from the repository root, after cmake --build --preset release --target culture-table-gen):\n"
                         "  build/release/tools/CultureTableGen/culture-table-gen /tmp/CultureTables.inc\n";
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0)
    {
        std::fputs(usage, stdout);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0)
    {
        std::printf("%s\n", GetToolVersionLine("culture-table-gen").c_str());
        return 0;
    }
    if (argc != 2 || argv[1][0] == '-')
    {
        std::fputs(usage, stderr);
        return 2;
    }

    std::vector<CultureId> cultures(kCultures, kCultures + kCultureCount);
    std::sort(cultures.begin(), cultures.end(), [](const CultureId& a, const CultureId& b) { return a.id < b.id; });
    std::map<uint16_t, std::string> names;
    for (const CultureId& culture : cultures)
        if (!names.emplace(culture.id, culture.name).second)
            Fail(std::string("culture id of ") + culture.name + " appears twice");

    StringPool pool;
    Builder builder(pool);
    std::map<DateTimeFormat, int16_t> dateTimeIndex;
    std::map<NumberFormat, int16_t> numberIndex;
    std::vector<const DateTimeFormat*> dateTimeOrder;
    std::vector<const NumberFormat*> numberOrder;

    std::set<std::string> territories;
    for (const CultureId& culture : cultures)
    {
        const std::string country = CharQuery("country", uloc_getCountry, IcuLocale(culture.name));
        if (!IsNeutral(culture.name))
            territories.insert(country);
    }

    std::vector<Record> records;
    for (const CultureId& culture : cultures)
    {
        const std::string name = culture.name;
        const std::string locale = IcuLocale(name);
        const bool neutral = IsNeutral(name);
        Record record;
        record.id = culture.id;
        record.name = pool.Add(name);

        // A specific culture's parent is the neutral culture of its language
        // (Chinese by script); a neutral culture's is the invariant culture.
        const uint16_t language = uint16_t(culture.id & 0x3FF);
        if (neutral)
            record.parentId = kInvariantId;
        else if (name == "zh-TW" || name == "zh-HK" || name == "zh-MO")
            record.parentId = kTraditionalChineseId;
        else
            record.parentId = names.count(language) != 0 ? language : kInvariantId;
        if (!neutral)
            record.specificId = culture.id;
        else if (name != "zh-CHS" && name != "zh-CHT" && names.count(uint16_t(culture.id | 0x400)) != 0)
            record.specificId = uint16_t(culture.id | 0x400);

        const std::string country = CharQuery("country", uloc_getCountry, locale);
        const std::string isoLanguage = CharQuery("language", uloc_getLanguage, locale);
        if (!neutral)
            record.regionIndex = int16_t(std::distance(territories.begin(), territories.find(country)));

        const std::u16string english = Text("English name of " + name, [&](UChar* b, int32_t cap, UErrorCode* s)
                                            { return uloc_getDisplayName(locale.c_str(), "en", b, cap, s); });
        for (uint16_t& englishName : record.englishNames)
            englishName = pool.Add(english);
        record.nativeName = pool.Add(Text("native name of " + name, [&](UChar* b, int32_t cap, UErrorCode* s)
                                          { return uloc_getDisplayName(locale.c_str(), locale.c_str(), b, cap, s); }));
        const char* iso3 = uloc_getISO3Language(locale.c_str());
        record.isoLanguage3 = pool.Add(std::string(iso3 != nullptr ? iso3 : ""));
        record.isoLanguage2 = pool.Add(isoLanguage);
        record.territory = pool.Add(neutral ? std::string() : country);

        // The Windows name: two letters of the language and one of the
        // territory; a neutral culture takes its specific culture's.
        std::string windowsCountry = country;
        if (neutral && record.specificId != 0)
            windowsCountry = CharQuery("country", uloc_getCountry, IcuLocale(names[record.specificId]));
        const std::string windowsName =
            Upper(isoLanguage.substr(0, 2) + (windowsCountry.empty() ? isoLanguage.substr(0, 1) : windowsCountry.substr(0, 1)));
        record.windowsLanguage3 = pool.Add(windowsName);

        const DateTimeFormat dateTime = builder.BuildDateTime(name);
        auto foundDateTime = dateTimeIndex.find(dateTime);
        if (foundDateTime == dateTimeIndex.end())
        {
            foundDateTime = dateTimeIndex.emplace(dateTime, int16_t(dateTimeOrder.size())).first;
            dateTimeOrder.push_back(&foundDateTime->first);
        }
        record.dateTimeIndex = foundDateTime->second;

        // Neutral cultures have no number formats: their currency is unknown.
        std::string decimalSeparator = ".";
        const NumberFormat number =
            builder.BuildNumber(neutral && record.specificId != 0 ? names[record.specificId] : name, &decimalSeparator);
        if (!neutral)
        {
            auto foundNumber = numberIndex.find(number);
            if (foundNumber == numberIndex.end())
            {
                foundNumber = numberIndex.emplace(number, int16_t(numberOrder.size())).first;
                numberOrder.push_back(&foundNumber->first);
            }
            record.numberIndex = foundNumber->second;
        }

        const CodePages& pages = CodePagesOf(isoLanguage, name);
        record.textInfo[0] = pages.ansi;
        record.textInfo[1] = pages.ebcdic;
        record.textInfo[2] = pages.mac;
        record.textInfo[3] = pages.oem;
        record.textInfo[4] = decimalSeparator == "," ? ';' : ',';
        records.push_back(record);
    }

    std::vector<std::pair<std::string, uint16_t>> index;
    for (size_t i = 0; i < cultures.size(); ++i)
        index.emplace_back(Lower(cultures[i].name), uint16_t(i));
    std::sort(index.begin(), index.end());
    std::vector<uint16_t> indexOffsets;
    for (const auto& entry : index)
        indexOffsets.push_back(pool.Add(entry.first));

    FILE* out = std::fopen(argv[1], "w");
    if (out == nullptr)
        Fail(std::string("cannot write ") + argv[1]);
    Emit(out, "// Written by culture-table-gen from ICU's locale data; do not edit.\n\n");
    Emit(out, "#include \"icalls/mscorlib/System.Globalization/CultureTables.h\"\n\n");
    Emit(out, "namespace tarvic::icalls::mscorlib::System::Globalization\n{\n");
    EmitPool(out, pool.Bytes());

    Emit(out, "const CultureRecord kCultureRecords[kCultureCount] = {\n");
    for (const Record& r : records)
    {
        std::fprintf(out, "    {0x%X, 0x%X, 0x%X, %d, %u, {%u, %u, %u}, %u, %u, %u, %u, %u, 0, {}, %d, %d, {%u, %u, %u, %u, %u}},\n", r.id,
                     r.parentId, r.specificId, r.regionIndex, r.name, r.englishNames[0], r.englishNames[1], r.englishNames[2], r.nativeName,
                     r.windowsLanguage3, r.isoLanguage3, r.isoLanguage2, r.territory, r.dateTimeIndex, r.numberIndex, r.textInfo[0],
                     r.textInfo[1], r.textInfo[2], r.textInfo[3], r.textInfo[4]);
    }
    Emit(out, "};\n\n");

    Emit(out, "const CultureNameEntry kCultureNames[kCultureCount] = {\n");
    for (size_t i = 0; i < index.size(); ++i)
        std::fprintf(out, "    {%u, %u}, // %s\n", indexOffsets[i], index[i].second, index[i].first.c_str());
    Emit(out, "};\n\n");

    // Field groups of a date-time record, as the struct nests them.
    static constexpr size_t kDateTimeGroups[] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 7, 7, 13, 13, 0, 1, 1, 14, 8, 11, 10};
    Emit(out, "const DateTimeFormatRecord kDateTimeFormats[] = {\n");
    for (const DateTimeFormat* format : dateTimeOrder)
    {
        Emit(out, "    {");
        size_t at = 0;
        for (size_t group : kDateTimeGroups)
        {
            if (group == 0)
            {
                const uint16_t packed = format->fields[at++];
                std::fprintf(out, "%u, %u, ", packed & 0xFF, packed >> 8);
                continue;
            }
            if (group > 1)
                Emit(out, "{");
            for (size_t i = 0; i < group; ++i)
                std::fprintf(out, "%u%s", format->fields[at++], i + 1 < group ? ", " : "");
            Emit(out, group > 1 ? "}, " : ", ");
        }
        Emit(out, "},\n");
    }
    Emit(out, "};\n");
    std::fprintf(out, "const size_t kDateTimeFormatCount = %zu;\n\n", dateTimeOrder.size());

    Emit(out, "const NumberFormatRecord kNumberFormats[] = {\n");
    for (const NumberFormat* format : numberOrder)
    {
        Emit(out, "    {");
        for (size_t i = 0; i < 22; ++i)
            std::fprintf(out, "%d, ", format->values[i]);
        for (size_t list = 0; list < 3; ++list)
        {
            Emit(out, "{");
            for (size_t i = 0; i < 5; ++i)
                std::fprintf(out, "%d%s", format->values[22 + list * 5 + i], i < 4 ? ", " : "");
            Emit(out, "}, ");
        }
        Emit(out, "},\n");
    }
    Emit(out, "};\n");
    std::fprintf(out, "const size_t kNumberFormatCount = %zu;\n", numberOrder.size());
    Emit(out, "} // namespace tarvic::icalls::mscorlib::System::Globalization\n");
    if (std::fclose(out) != 0)
        Fail(std::string("cannot write ") + argv[1]);
    return 0;
}
