/*
 * Copies culture table records into managed culture objects in two stages. A construct call looks
 * up a record and Fill stores its texts, ids and two format indexes in the object.
 * ConstructNumberFormat and ConstructDateTimeFormat later use those indexes to pick a format
 * record and fill the format objects the culture already refers to. They therefore have to run
 * after a construct call, and they also copy the culture's user-override flag as it stands then.
 */
#include "icalls/mscorlib/System.Globalization/CultureInfo.h"

#include <string>

#include "Runtime/Logging/LogAssert.h"
#include "icalls/mscorlib/System.Globalization/CultureData.h"
#include "os/Locale.h"
#include "utils/StringUtils.h"
#include "vm/Array.h"
#include "vm/CoreClassTable.h"
#include "vm/String.h"

namespace tarvic::icalls::mscorlib::System::Globalization::CultureInfo
{
namespace
{
// The tables hold texts as offsets; each call makes a managed string from one of them.
TarvicString* Text(uint16_t offset)
{
    return vm::String::New(CultureString(offset));
}

// Writes neither the user flags nor the numInfo and dateTimeInfo references, so whatever the
// object held there stays.
void Fill(CultureInfoObject* culture, const CultureRecord& record)
{
    culture->cultureID = record.id;
    culture->parentLcid = record.parentId;
    culture->specificLcid = record.specificId;
    // These two indexes are what the format calls later use to choose their records.
    culture->dateTimeIndex = record.dateTimeFormatIndex;
    culture->numberIndex = record.numberFormatIndex;
    culture->name = Text(record.name);
    culture->displayName = Text(record.englishNames[0]);
    culture->englishName = Text(record.englishNames[1]);
    culture->nativeName = Text(record.nativeName);
    culture->threeLetterWindowsLanguageName = Text(record.windowsLanguage3);
    culture->threeLetterIsoLanguageName = Text(record.isoLanguage3);
    culture->twoLetterIsoLanguageName = Text(record.isoLanguage2);
    culture->territory = Text(record.territory);
    // These two fields take bare pointers to native data, not managed objects, so the data must
    // outlive the culture.
    culture->calendarData = record.calendarData;
    culture->textInfoData = record.textInfo;
}

// A string array of the texts, ending early at the first empty one when asked.
TarvicArray* Texts(const uint16_t* offsets, size_t capacity, bool endAtEmpty)
{
    size_t count = capacity;
    if (endAtEmpty)
    {
        // Offset 0 marks the empty text. With endAtEmpty, offsets 5, 9, 0 give an array of two;
        // without it the array has the full capacity and empty texts keep their places.
        count = 0;
        while (count < capacity && offsets[count] != 0)
            ++count;
    }
    TarvicArray* array = vm::Array::New(vm::g_CoreClasses.stringClass, int32_t(count));
    auto** elements = reinterpret_cast<TarvicString**>(vm::Array::GetFirstElementAddress(array));
    for (size_t i = 0; i < count; ++i)
        elements[i] = Text(offsets[i]);
    return array;
}

// The sizes end at the first -1, so 3, 2, -1 gives an array of 3 and 2. Five sizes without a -1
// are all taken, and a 0 is kept as a size of its own.
TarvicArray* GroupSizes(const int32_t (&sizes)[5])
{
    int32_t count = 0;
    while (count < 5 && sizes[count] != -1)
        ++count;
    TarvicArray* array = vm::Array::New(vm::g_CoreClasses.int32Class, count);
    auto* elements = reinterpret_cast<int32_t*>(vm::Array::GetFirstElementAddress(array));
    for (int32_t i = 0; i < count; ++i)
        elements[i] = sizes[i];
    return array;
}
} // namespace

bool ConstructFromLcid(System_Globalization_CultureInfo* self, int32_t culture)
{
    // The id must match exactly; there is no fallback to a parent or a specific culture.
    const CultureRecord* record = CultureData::FindById(culture);
    if (record == nullptr)
        return false;
    Fill(AsCultureInfo(self), *record);
    return true;
}

bool ConstructFromName(System_Globalization_CultureInfo* self, System_String* name)
{
    if (name == nullptr)
        return false;
    const auto* text = reinterpret_cast<const TarvicString*>(name);
    const std::string utf8 = utils::StringUtils::Utf16ToUtf8(vm::String::GetChars(text), vm::String::GetLength(text));
    // The name is looked up as given, while the index holds lower-case names, so the caller has to
    // lower-case it first.
    const CultureRecord* record = CultureData::FindByName(utf8);
    if (record == nullptr)
        return false;
    Fill(AsCultureInfo(self), *record);
    return true;
}

bool ConstructCurrentCulture(System_Globalization_CultureInfo* self)
{
    const std::string locale = os::Locale::GetLocale();
    // A locale that is empty once cut, such as ".UTF-8", returns before anything is written to the
    // object.
    if (CultureData::NormaliseLocaleName(locale).empty())
        return false;
    CultureInfoObject* culture = AsCultureInfo(self);
    const CultureRecord* record = CultureData::FindForLocale(locale);
    if (record != nullptr)
        Fill(culture, *record);
    // A culture of the user's locale, whether the tables know it or not.
    culture->useUserOverride = 1;
    culture->isUserCulture = true;
    // False at this point still leaves both user flags set; only the fields that Fill writes are
    // unchanged.
    return record != nullptr;
}

void ConstructNumberFormat(System_Globalization_CultureInfo* self)
{
    CultureInfoObject* culture = AsCultureInfo(self);
    // An index outside the table means there is no record, and the call returns without a message.
    // Index 0 is valid and picks the first record.
    if (culture->numberIndex < 0 || size_t(culture->numberIndex) >= kNumberFormatCount)
        return;
    // The object is filled in place and never created here, so the caller must have stored one in
    // numInfo beforehand.
    NumberFormatInfoObject* info = culture->numInfo;
    if (info == nullptr)
    {
        ErrorString("CultureInfo::ConstructNumberFormat: the culture has no NumberFormatInfo object to fill");
        return;
    }
    const NumberFormatRecord& record = kNumberFormats[culture->numberIndex];
    info->currencyDecimalSeparator = Text(record.currencyDecimalSeparator);
    info->currencyGroupSeparator = Text(record.currencyGroupSeparator);
    info->numberDecimalSeparator = Text(record.numberDecimalSeparator);
    info->numberGroupSeparator = Text(record.numberGroupSeparator);
    info->percentDecimalSeparator = Text(record.percentDecimalSeparator);
    info->percentGroupSeparator = Text(record.percentGroupSeparator);
    info->currencySymbol = Text(record.currencySymbol);
    info->percentSymbol = Text(record.percentSymbol);
    info->nanSymbol = Text(record.nanSymbol);
    info->perMilleSymbol = Text(record.perMilleSymbol);
    info->negativeInfinitySymbol = Text(record.negativeInfinitySymbol);
    info->positiveInfinitySymbol = Text(record.positiveInfinitySymbol);
    info->negativeSign = Text(record.negativeSign);
    info->positiveSign = Text(record.positiveSign);
    info->currencyNegativePattern = record.currencyNegativePattern;
    info->currencyPositivePattern = record.currencyPositivePattern;
    info->percentNegativePattern = record.percentNegativePattern;
    info->percentPositivePattern = record.percentPositivePattern;
    info->numberNegativePattern = record.numberNegativePattern;
    info->currencyDecimalDigits = record.currencyDecimalDigits;
    info->numberDecimalDigits = record.numberDecimalDigits;
    info->percentDecimalDigits = record.percentDecimalDigits;
    // Each call makes new arrays, so format objects do not share their group sizes.
    info->currencyGroupSizes = GroupSizes(record.currencyGroupSizes);
    info->numberGroupSizes = GroupSizes(record.numberGroupSizes);
    info->percentGroupSizes = GroupSizes(record.percentGroupSizes);
    // Copied once: a later change to the culture's flag does not reach the format object.
    info->useUserOverride = culture->useUserOverride;
}

void ConstructDateTimeFormat(System_Globalization_CultureInfo* self)
{
    CultureInfoObject* culture = AsCultureInfo(self);
    // The same rule as for number formats: no record, no change and no message, whereas a missing
    // object below is logged.
    if (culture->dateTimeIndex < 0 || size_t(culture->dateTimeIndex) >= kDateTimeFormatCount)
        return;
    DateTimeFormatInfoObject* info = culture->dateTimeInfo;
    if (info == nullptr)
    {
        ErrorString("CultureInfo::ConstructDateTimeFormat: the culture has no DateTimeFormatInfo object to fill");
        return;
    }
    const DateTimeFormatRecord& record = kDateTimeFormats[culture->dateTimeIndex];
    info->fullDateTimePattern = Text(record.fullDateTimePattern);
    info->longDatePattern = Text(record.longDatePattern);
    info->shortDatePattern = Text(record.shortDatePattern);
    info->longTimePattern = Text(record.longTimePattern);
    info->shortTimePattern = Text(record.shortTimePattern);
    info->yearMonthPattern = Text(record.yearMonthPattern);
    info->monthDayPattern = Text(record.monthDayPattern);
    info->amDesignator = Text(record.amDesignator);
    info->pmDesignator = Text(record.pmDesignator);
    // Names have fixed positions, 7 for days and 13 for months, so an empty entry must stay in
    // place for later ones to keep their index.
    info->dayNames = Texts(record.dayNames, 7, false);
    info->abbreviatedDayNames = Texts(record.abbreviatedDayNames, 7, false);
    info->monthNames = Texts(record.monthNames, 13, false);
    info->abbreviatedMonthNames = Texts(record.abbreviatedMonthNames, 13, false);
    info->calendarWeekRule = record.calendarWeekRule;
    info->firstDayOfWeek = record.firstDayOfWeek;
    info->dateSeparator = Text(record.dateSeparator);
    info->timeSeparator = Text(record.timeSeparator);
    // Pattern lists vary in length, so they end at the first empty entry. Texts has no bound but
    // the capacity passed, so each number must not exceed the size of the record's array.
    info->allShortDatePatterns = Texts(record.shortDatePatterns, 14, true);
    info->allLongDatePatterns = Texts(record.longDatePatterns, 8, true);
    info->allShortTimePatterns = Texts(record.shortTimePatterns, 11, true);
    info->allLongTimePatterns = Texts(record.longTimePatterns, 10, true);
    info->useUserOverride = culture->useUserOverride;
}
} // namespace tarvic::icalls::mscorlib::System::Globalization::CultureInfo
