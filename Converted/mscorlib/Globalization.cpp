// The runtime fills the culture classes through its own view of their fields
// (libtarvic/icalls/mscorlib/System.Globalization/CultureObjects.h): every
// offset must be the one this program lays out.

#include <cstddef>

#include "libtarvic/icalls/mscorlib/System.Globalization/CultureObjects.h"
#include "tarvic-program.h"

namespace
{
using namespace tarvic::icalls::mscorlib::System::Globalization;

// Stops the build when a field sits at a different byte offset in the program's struct than in the
// runtime's view. Only offsets are compared: two fields of different type or width at the same
// offset still pass. The error text is made from the program's names, for example
// "System_Globalization_CultureInfo::name". The field name is given once for each side because the
// two structs don't always spell it alike. Nothing is left of these checks at run time.
#define TV_SAME_FIELD(managed, view, field, viewField)                                                                                     \
    static_assert(offsetof(managed, field) == offsetof(view, viewField), #managed "::" #field)
// Each line is checked on its own, so their order here doesn't matter. A field inserted near the
// start of one struct only shifts those behind it, and can make a long run of these lines fail at
// once; the cause is then usually just before the failing field with the lowest offset.
TV_SAME_FIELD(System_Globalization_CultureInfo, CultureInfoObject, parentLcid, parentLcid);
TV_SAME_FIELD(System_Globalization_CultureInfo, CultureInfoObject, specificLcid, specificLcid);
TV_SAME_FIELD(System_Globalization_CultureInfo, CultureInfoObject, dateTimeIndex, dateTimeIndex);
TV_SAME_FIELD(System_Globalization_CultureInfo, CultureInfoObject, numberIndex, numberIndex);
// Neighbouring names like these are easy to swap. If one struct exchanged displayName and
// englishName, both lines would fail; without them the build would pass and each text would land
// in the other's field.
TV_SAME_FIELD(System_Globalization_CultureInfo, CultureInfoObject, displayName, displayName);
TV_SAME_FIELD(System_Globalization_CultureInfo, CultureInfoObject, englishName, englishName);
TV_SAME_FIELD(System_Globalization_CultureInfo, CultureInfoObject, nativeName, nativeName);
TV_SAME_FIELD(System_Globalization_CultureInfo, CultureInfoObject, threeLetterWindowsLanguageName, threeLetterWindowsLanguageName);
TV_SAME_FIELD(System_Globalization_CultureInfo, CultureInfoObject, threeLetterIsoLanguageName, threeLetterIsoLanguageName);
TV_SAME_FIELD(System_Globalization_CultureInfo, CultureInfoObject, twoLetterIsoLanguageName, twoLetterIsoLanguageName);
TV_SAME_FIELD(System_Globalization_CultureInfo, CultureInfoObject, territory, territory);
// The check covers where these fields lie in the object, not the layout of any data they lead to.
TV_SAME_FIELD(System_Globalization_CultureInfo, CultureInfoObject, calendarData, calendarData);
TV_SAME_FIELD(System_Globalization_CultureInfo, CultureInfoObject, textInfoData, textInfoData);
TV_SAME_FIELD(System_Globalization_CultureInfo, CultureInfoObject, numInfo, numInfo);
TV_SAME_FIELD(System_Globalization_CultureInfo, CultureInfoObject, dateTimeInfo, dateTimeInfo);
// The program's struct has an m_ prefix on the two flags and the view does not, which is why the
// macro takes two field names. A failure is reported under the prefixed name.
TV_SAME_FIELD(System_Globalization_CultureInfo, CultureInfoObject, m_useUserOverride, useUserOverride);
TV_SAME_FIELD(System_Globalization_CultureInfo, CultureInfoObject, m_isUserCulture, isUserCulture);
TV_SAME_FIELD(System_Globalization_CultureInfo, CultureInfoObject, cultureID, cultureID);
TV_SAME_FIELD(System_Globalization_CultureInfo, CultureInfoObject, name, name);
// The program's object may be larger than the view, since extra fields at its end are simply not
// seen through it. It may not be smaller, or writes to the view's last fields would run past the
// object. With a view of 160 bytes, for example, 168 would pass and 152 would fail.
static_assert(sizeof(System_Globalization_CultureInfo) >= sizeof(CultureInfoObject));
// The currency, number and percent separators are separate fields even where a culture uses the
// same character for them, so each needs its own check.
TV_SAME_FIELD(System_Globalization_NumberFormatInfo, NumberFormatInfoObject, currencyDecimalSeparator, currencyDecimalSeparator);
TV_SAME_FIELD(System_Globalization_NumberFormatInfo, NumberFormatInfoObject, currencyGroupSeparator, currencyGroupSeparator);
TV_SAME_FIELD(System_Globalization_NumberFormatInfo, NumberFormatInfoObject, numberDecimalSeparator, numberDecimalSeparator);
TV_SAME_FIELD(System_Globalization_NumberFormatInfo, NumberFormatInfoObject, numberGroupSeparator, numberGroupSeparator);
TV_SAME_FIELD(System_Globalization_NumberFormatInfo, NumberFormatInfoObject, percentDecimalSeparator, percentDecimalSeparator);
TV_SAME_FIELD(System_Globalization_NumberFormatInfo, NumberFormatInfoObject, percentGroupSeparator, percentGroupSeparator);
TV_SAME_FIELD(System_Globalization_NumberFormatInfo, NumberFormatInfoObject, currencySymbol, currencySymbol);
TV_SAME_FIELD(System_Globalization_NumberFormatInfo, NumberFormatInfoObject, percentSymbol, percentSymbol);
TV_SAME_FIELD(System_Globalization_NumberFormatInfo, NumberFormatInfoObject, nanSymbol, nanSymbol);
TV_SAME_FIELD(System_Globalization_NumberFormatInfo, NumberFormatInfoObject, perMilleSymbol, perMilleSymbol);
TV_SAME_FIELD(System_Globalization_NumberFormatInfo, NumberFormatInfoObject, negativeInfinitySymbol, negativeInfinitySymbol);
TV_SAME_FIELD(System_Globalization_NumberFormatInfo, NumberFormatInfoObject, positiveInfinitySymbol, positiveInfinitySymbol);
TV_SAME_FIELD(System_Globalization_NumberFormatInfo, NumberFormatInfoObject, negativeSign, negativeSign);
TV_SAME_FIELD(System_Globalization_NumberFormatInfo, NumberFormatInfoObject, positiveSign, positiveSign);
// These patterns are small integers in .NET that select a layout for the sign and symbol. A
// shifted offset would still read as a number, so the mistake would show only as oddly formatted
// output.
TV_SAME_FIELD(System_Globalization_NumberFormatInfo, NumberFormatInfoObject, currencyNegativePattern, currencyNegativePattern);
TV_SAME_FIELD(System_Globalization_NumberFormatInfo, NumberFormatInfoObject, currencyPositivePattern, currencyPositivePattern);
TV_SAME_FIELD(System_Globalization_NumberFormatInfo, NumberFormatInfoObject, percentNegativePattern, percentNegativePattern);
TV_SAME_FIELD(System_Globalization_NumberFormatInfo, NumberFormatInfoObject, percentPositivePattern, percentPositivePattern);
TV_SAME_FIELD(System_Globalization_NumberFormatInfo, NumberFormatInfoObject, numberNegativePattern, numberNegativePattern);
TV_SAME_FIELD(System_Globalization_NumberFormatInfo, NumberFormatInfoObject, currencyDecimalDigits, currencyDecimalDigits);
TV_SAME_FIELD(System_Globalization_NumberFormatInfo, NumberFormatInfoObject, numberDecimalDigits, numberDecimalDigits);
TV_SAME_FIELD(System_Globalization_NumberFormatInfo, NumberFormatInfoObject, percentDecimalDigits, percentDecimalDigits);
// Group sizes are arrays in .NET, so the object holds a reference here and the line says nothing
// about the array's length or contents.
TV_SAME_FIELD(System_Globalization_NumberFormatInfo, NumberFormatInfoObject, currencyGroupSizes, currencyGroupSizes);
TV_SAME_FIELD(System_Globalization_NumberFormatInfo, NumberFormatInfoObject, numberGroupSizes, numberGroupSizes);
TV_SAME_FIELD(System_Globalization_NumberFormatInfo, NumberFormatInfoObject, percentGroupSizes, percentGroupSizes);
// The same difference in prefix as in CultureInfo.
TV_SAME_FIELD(System_Globalization_NumberFormatInfo, NumberFormatInfoObject, m_useUserOverride, useUserOverride);
// Same rule as for CultureInfo: the program's type must be at least as large as the view laid over
// it.
static_assert(sizeof(System_Globalization_NumberFormatInfo) >= sizeof(NumberFormatInfoObject));
// A field added to the view needs a line of its own in this list. The size check at the end
// notices an addition only when it makes the view larger than the program's type.
TV_SAME_FIELD(System_Globalization_DateTimeFormatInfo, DateTimeFormatInfoObject, fullDateTimePattern, fullDateTimePattern);
TV_SAME_FIELD(System_Globalization_DateTimeFormatInfo, DateTimeFormatInfoObject, longDatePattern, longDatePattern);
TV_SAME_FIELD(System_Globalization_DateTimeFormatInfo, DateTimeFormatInfoObject, shortDatePattern, shortDatePattern);
TV_SAME_FIELD(System_Globalization_DateTimeFormatInfo, DateTimeFormatInfoObject, longTimePattern, longTimePattern);
TV_SAME_FIELD(System_Globalization_DateTimeFormatInfo, DateTimeFormatInfoObject, shortTimePattern, shortTimePattern);
TV_SAME_FIELD(System_Globalization_DateTimeFormatInfo, DateTimeFormatInfoObject, yearMonthPattern, yearMonthPattern);
TV_SAME_FIELD(System_Globalization_DateTimeFormatInfo, DateTimeFormatInfoObject, monthDayPattern, monthDayPattern);
TV_SAME_FIELD(System_Globalization_DateTimeFormatInfo, DateTimeFormatInfoObject, amDesignator, amDesignator);
TV_SAME_FIELD(System_Globalization_DateTimeFormatInfo, DateTimeFormatInfoObject, pmDesignator, pmDesignator);
// The name lists are string arrays in .NET, so each field is one reference, and a swap of full and
// abbreviated names would be invisible to the type system.
TV_SAME_FIELD(System_Globalization_DateTimeFormatInfo, DateTimeFormatInfoObject, dayNames, dayNames);
TV_SAME_FIELD(System_Globalization_DateTimeFormatInfo, DateTimeFormatInfoObject, abbreviatedDayNames, abbreviatedDayNames);
TV_SAME_FIELD(System_Globalization_DateTimeFormatInfo, DateTimeFormatInfoObject, monthNames, monthNames);
TV_SAME_FIELD(System_Globalization_DateTimeFormatInfo, DateTimeFormatInfoObject, abbreviatedMonthNames, abbreviatedMonthNames);
// Both are enumerations in .NET. As the macro ignores width, a change of their underlying type is
// noticed only if it moves a field behind them or upsets the size check.
TV_SAME_FIELD(System_Globalization_DateTimeFormatInfo, DateTimeFormatInfoObject, calendarWeekRule, calendarWeekRule);
TV_SAME_FIELD(System_Globalization_DateTimeFormatInfo, DateTimeFormatInfoObject, firstDayOfWeek, firstDayOfWeek);
TV_SAME_FIELD(System_Globalization_DateTimeFormatInfo, DateTimeFormatInfoObject, dateSeparator, dateSeparator);
TV_SAME_FIELD(System_Globalization_DateTimeFormatInfo, DateTimeFormatInfoObject, timeSeparator, timeSeparator);
// Plural counterparts of the single patterns above, held in fields of their own; matching offsets
// for shortDatePattern don't imply matching ones here.
TV_SAME_FIELD(System_Globalization_DateTimeFormatInfo, DateTimeFormatInfoObject, allShortDatePatterns, allShortDatePatterns);
TV_SAME_FIELD(System_Globalization_DateTimeFormatInfo, DateTimeFormatInfoObject, allLongDatePatterns, allLongDatePatterns);
TV_SAME_FIELD(System_Globalization_DateTimeFormatInfo, DateTimeFormatInfoObject, allShortTimePatterns, allShortTimePatterns);
TV_SAME_FIELD(System_Globalization_DateTimeFormatInfo, DateTimeFormatInfoObject, allLongTimePatterns, allLongTimePatterns);
TV_SAME_FIELD(System_Globalization_DateTimeFormatInfo, DateTimeFormatInfoObject, m_useUserOverride, useUserOverride);
static_assert(sizeof(System_Globalization_DateTimeFormatInfo) >= sizeof(DateTimeFormatInfoObject));
// For this type the comparison is by offset alone, one line for each of source, key and lcid.
TV_SAME_FIELD(System_Globalization_SortKey, SortKeyObject, source, source);
TV_SAME_FIELD(System_Globalization_SortKey, SortKeyObject, key, key);
TV_SAME_FIELD(System_Globalization_SortKey, SortKeyObject, lcid, lcid);
} // namespace
