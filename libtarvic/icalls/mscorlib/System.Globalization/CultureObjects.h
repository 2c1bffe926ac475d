/*
 * Lays plain structs over managed objects so that native code can read and write their fields
 * directly. The CompareInfo and CultureInfo calls receive pointers to opaque types and cast them
 * to these structs before touching a field. Field order, type and size are therefore a contract
 * with the managed classes: a field moved or resized on one side alone makes writes land in the
 * wrong place.
 */
#pragma once

// The fields of the core library's culture classes that the runtime writes, in
// the order the class declarations give them (Converted/mscorlib/Globalization.tvd);
// the converted program checks every offset against its own layout.

#include <cstdint>

#include "vm/ObjectHeader.h"

// Left incomplete here: they give the call signatures distinct pointer types, and a cast is needed
// to reach the fields.
struct System_Globalization_CultureInfo;
struct System_Globalization_CompareInfo;
struct System_Globalization_SortKey;
struct System_String;

namespace tarvic::icalls::mscorlib::System::Globalization
{
struct NumberFormatInfoObject
{
    // The object header comes first, so a pointer to the struct is also a pointer to the managed
    // object.
    TarvicObject obj;
    TarvicString* currencyDecimalSeparator;
    TarvicString* currencyGroupSeparator;
    TarvicString* numberDecimalSeparator;
    TarvicString* numberGroupSeparator;
    TarvicString* percentDecimalSeparator;
    TarvicString* percentGroupSeparator;
    TarvicString* currencySymbol;
    TarvicString* percentSymbol;
    TarvicString* nanSymbol;
    TarvicString* perMilleSymbol;
    TarvicString* negativeInfinitySymbol;
    TarvicString* positiveInfinitySymbol;
    TarvicString* negativeSign;
    TarvicString* positiveSign;
    int32_t currencyNegativePattern;
    int32_t currencyPositivePattern;
    int32_t percentNegativePattern;
    int32_t percentPositivePattern;
    int32_t numberNegativePattern;
    int32_t currencyDecimalDigits;
    int32_t numberDecimalDigits;
    int32_t percentDecimalDigits;
    // Int32 arrays made by GroupSizes, without the -1 that ends the sizes in the table.
    TarvicArray* currencyGroupSizes;
    TarvicArray* numberGroupSizes;
    TarvicArray* percentGroupSizes;
    int32_t useUserOverride;
};

struct DateTimeFormatInfoObject
{
    TarvicObject obj;
    TarvicString* fullDateTimePattern;
    TarvicString* longDatePattern;
    TarvicString* shortDatePattern;
    TarvicString* longTimePattern;
    TarvicString* shortTimePattern;
    TarvicString* yearMonthPattern;
    TarvicString* monthDayPattern;
    TarvicString* amDesignator;
    TarvicString* pmDesignator;
    // The four name arrays have fixed lengths, 7 for days and 13 for months, while the pattern
    // arrays further down are only as long as their filled entries.
    TarvicArray* dayNames;
    TarvicArray* abbreviatedDayNames;
    TarvicArray* monthNames;
    TarvicArray* abbreviatedMonthNames;
    int32_t calendarWeekRule;
    int32_t firstDayOfWeek;
    TarvicString* dateSeparator;
    TarvicString* timeSeparator;
    TarvicArray* allShortDatePatterns;
    TarvicArray* allLongDatePatterns;
    TarvicArray* allShortTimePatterns;
    TarvicArray* allLongTimePatterns;
    int32_t useUserOverride;
};

struct CultureInfoObject
{
    TarvicObject obj;
    int32_t parentLcid;
    int32_t specificLcid;
    // Positions in kDateTimeFormats and kNumberFormats, checked against the table sizes when used.
    int32_t dateTimeIndex;
    int32_t numberIndex;
    TarvicString* displayName;
    TarvicString* englishName;
    TarvicString* nativeName;
    TarvicString* threeLetterWindowsLanguageName;
    TarvicString* threeLetterIsoLanguageName;
    TarvicString* twoLetterIsoLanguageName;
    TarvicString* territory;
    const void* calendarData;
    const void* textInfoData;
    // Both may be null; the format calls then log an error and write nothing.
    NumberFormatInfoObject* numInfo;
    DateTimeFormatInfoObject* dateTimeInfo;
    int32_t useUserOverride;
    // One byte, followed by padding up to the next int32, so changing its type could shift the
    // fields after it.
    bool isUserCulture;
    int32_t cultureID;
    TarvicString* name;
};

// AssignSortKey writes only the key; source and lcid are left as they were.
struct SortKeyObject
{
    TarvicObject obj;
    TarvicString* source;
    TarvicArray* key;
    int32_t lcid;
};

// A plain reinterpretation with no null or type check, so the argument must point to a real
// CultureInfo object.
inline CultureInfoObject* AsCultureInfo(System_Globalization_CultureInfo* culture)
{
    return reinterpret_cast<CultureInfoObject*>(culture);
}
} // namespace tarvic::icalls::mscorlib::System::Globalization
