#pragma once

// The built-in culture tables. Every text is a NUL-terminated UTF-8 string in
// one pool and is referenced by its 16-bit offset; offset 0 is the empty text.
// The data is written at build time by tools/CultureTableGen.

#include <cstddef>
#include <cstdint>

namespace tarvic::icalls::mscorlib::System::Globalization
{
struct CultureRecord
{
    uint16_t id;
    uint16_t parentId;
    // The record's own id for a specific culture; for a neutral culture the id
    // of the specific culture that stands for it (0 when there is none).
    uint16_t specificId;
    int16_t regionIndex; // -1 for neutral cultures
    uint16_t name;
    uint16_t englishNames[3];
    uint16_t nativeName;
    uint16_t windowsLanguage3;
    uint16_t isoLanguage3;
    uint16_t isoLanguage2;
    uint16_t territory; // empty for neutral cultures
    uint16_t reserved;
    uint16_t calendarData[10];
    int16_t dateTimeFormatIndex; // -1: none
    int16_t numberFormatIndex;   // -1: none
    // ANSI, EBCDIC, Mac and OEM code pages, then the list separator character.
    uint32_t textInfo[5];
};
static_assert(sizeof(CultureRecord) == 72);

struct CultureNameEntry
{
    uint16_t name; // the lower-case culture name
    uint16_t record;
};

struct DateTimeFormatRecord
{
    uint16_t fullDateTimePattern;
    uint16_t longDatePattern;
    uint16_t shortDatePattern;
    uint16_t longTimePattern;
    uint16_t shortTimePattern;
    uint16_t yearMonthPattern;
    uint16_t monthDayPattern;
    uint16_t amDesignator;
    uint16_t pmDesignator;
    uint16_t dayNames[7]; // from Sunday
    uint16_t abbreviatedDayNames[7];
    uint16_t monthNames[13]; // the thirteenth empty
    uint16_t abbreviatedMonthNames[13];
    uint8_t calendarWeekRule;
    uint8_t firstDayOfWeek; // 0 Sunday, 1 Monday
    uint16_t dateSeparator;
    uint16_t timeSeparator;
    // Each list ends early at offset 0.
    uint16_t shortDatePatterns[14];
    uint16_t longDatePatterns[8];
    uint16_t shortTimePatterns[11];
    uint16_t longTimePatterns[10];
};
static_assert(sizeof(DateTimeFormatRecord) == 190);

struct NumberFormatRecord
{
    uint16_t currencyDecimalSeparator;
    uint16_t currencyGroupSeparator;
    uint16_t numberDecimalSeparator;
    uint16_t numberGroupSeparator;
    uint16_t percentDecimalSeparator;
    uint16_t percentGroupSeparator;
    uint16_t currencySymbol;
    uint16_t percentSymbol;
    uint16_t nanSymbol;
    uint16_t perMilleSymbol;
    uint16_t negativeInfinitySymbol;
    uint16_t positiveInfinitySymbol;
    uint16_t negativeSign;
    uint16_t positiveSign;
    uint8_t currencyNegativePattern;
    uint8_t currencyPositivePattern;
    uint8_t percentNegativePattern;
    uint8_t percentPositivePattern;
    uint8_t numberNegativePattern;
    uint8_t currencyDecimalDigits;
    uint8_t numberDecimalDigits;
    uint8_t percentDecimalDigits;
    // Each list ends at -1.
    int32_t currencyGroupSizes[5];
    int32_t numberGroupSizes[5];
    int32_t percentGroupSizes[5];
};
static_assert(sizeof(NumberFormatRecord) == 96);

constexpr size_t kCultureCount = 167;

extern const char kCultureStrings[];
extern const size_t kCultureStringsSize;
extern const CultureRecord kCultureRecords[kCultureCount];  // by id
extern const CultureNameEntry kCultureNames[kCultureCount]; // by name, byte order
extern const DateTimeFormatRecord kDateTimeFormats[];
extern const size_t kDateTimeFormatCount;
extern const NumberFormatRecord kNumberFormats[];
extern const size_t kNumberFormatCount;

inline const char* CultureString(uint16_t offset)
{
    return kCultureStrings + offset;
}
} // namespace tarvic::icalls::mscorlib::System::Globalization
