// Culture lookups, the user culture from the process locale, the format fills
// and ordinal comparison, over managed objects of the Corlib assembly.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cmake/TestMain/TestEnvironment.h"
#include "libtarvic/icalls/mscorlib/Tests/CorlibRuntime.h"
#include "icalls/mscorlib/System.Globalization/CompareInfo.h"
#include "icalls/mscorlib/System.Globalization/CultureData.h"
#include "icalls/mscorlib/System.Globalization/CultureInfo.h"
#include "utils/StringUtils.h"
#include "vm/Array.h"
#include "vm/Class.h"
#include "vm/CoreClassTable.h"
#include "vm/Image.h"
#include "vm/Object.h"
#include "vm/Runtime.h"
#include "vm/String.h"

namespace
{
using namespace tarvic::icalls::mscorlib::System::Globalization;
namespace Culture = tarvic::icalls::mscorlib::System::Globalization::CultureInfo;
namespace Compare = tarvic::icalls::mscorlib::System::Globalization::CompareInfo;
using tarvic::vm::g_CoreClasses;

// Ties the runtime to the whole test program rather than to one test, so the tests below share its
// heap and its loaded core library.
class CorlibRuntime : public ::testing::Environment
{
public:
    void SetUp() override { tarvic::icalls::testing::StartCorlibRuntime(); }
    void TearDown() override { tarvic::icalls::testing::StopCorlibRuntime(); }
};

[[maybe_unused]] const ::testing::Environment* const s_Environment = KORVA_TEST_ENVIRONMENT(new CorlibRuntime);

TarvicObject* NewObject(const char* name)
{
    TarvicClass* klass = tarvic::vm::Class::FromName(tarvic::vm::Image::GetCorlib(), "System.Globalization", name);
    EXPECT_NE(klass, nullptr) << name;
    return tarvic::vm::Object::New(klass);
}

// One managed culture under two types: the layout struct whose fields the tests read and write,
// and the generated name the calls take. Both point to the same object, so what a call stores is
// visible through object at once.
struct CultureRef
{
    CultureInfoObject* object;
    System_Globalization_CultureInfo* self() { return reinterpret_cast<System_Globalization_CultureInfo*>(object); }
};

// No managed constructor is called here. The tests rely on the reference fields of the new object
// starting as null, which is how they tell a field that was never filled.
CultureRef NewCulture()
{
    return CultureRef{reinterpret_cast<CultureInfoObject*>(NewObject("CultureInfo"))};
}

System_String* Managed(const char* utf8)
{
    return reinterpret_cast<System_String*>(tarvic::vm::String::New(utf8));
}

// A null string gives "<null>", so an unfilled field cannot pass for an empty one in a comparison.
std::string Utf8(const TarvicString* text)
{
    if (text == nullptr)
        return "<null>";
    return tarvic::utils::StringUtils::Utf16ToUtf8(tarvic::vm::String::GetChars(text), tarvic::vm::String::GetLength(text));
}

// The array must hold string references; a null element becomes "<null>" through Utf8.
std::vector<std::string> Texts(TarvicArray* array)
{
    std::vector<std::string> texts;
    auto** elements = reinterpret_cast<TarvicString**>(tarvic::vm::Array::GetFirstElementAddress(array));
    for (uint32_t i = 0; i < tarvic::vm::Array::GetLength(array); ++i)
        texts.push_back(Utf8(elements[i]));
    return texts;
}

std::vector<int32_t> Ints(TarvicArray* array)
{
    const auto* elements = reinterpret_cast<const int32_t*>(tarvic::vm::Array::GetFirstElementAddress(array));
    return std::vector<int32_t>(elements, elements + tarvic::vm::Array::GetLength(array));
}

// The culture tables store their strings as 16-bit offsets, which CultureString turns into text.
const char* Text(uint16_t offset)
{
    return CultureString(offset);
}

TEST(CultureTables, HoldTheCulturesByIdAndByLowerCaseName)
{
    EXPECT_EQ(kCultureCount, 167u);
    // Strictly ascending order also rules out two records with the same id.
    for (size_t i = 1; i < kCultureCount; ++i)
        EXPECT_LT(kCultureRecords[i - 1].id, kCultureRecords[i].id) << i;
    // The name table is a second index over the same records: each entry holds the normalised form
    // of its record's name and the record's position. The position is asserted before it is used,
    // since a bad one would read past the records. The strict strcmp order makes the names unique
    // as well as sorted.
    for (size_t i = 0; i < kCultureCount; ++i)
    {
        const CultureNameEntry& entry = kCultureNames[i];
        ASSERT_LT(entry.record, kCultureCount);
        EXPECT_EQ(Text(entry.name), CultureData::NormaliseLocaleName(Text(kCultureRecords[entry.record].name)));
        if (i > 0)
        {
            EXPECT_LT(std::strcmp(Text(kCultureNames[i - 1].name), Text(entry.name)), 0) << Text(entry.name);
        }
        const CultureRecord& record = kCultureRecords[entry.record];
        // Just the upper bound is checked, because -1 is a valid index meaning no format, as
        // neutral English shows in the next test. The cast keeps the comparison signed, so -1
        // passes.
        EXPECT_LT(record.dateTimeFormatIndex, int32_t(kDateTimeFormatCount)) << Text(record.name);
        EXPECT_LT(record.numberFormatIndex, int32_t(kNumberFormatCount)) << Text(record.name);
    }

    struct Row
    {
        uint16_t id;
        const char* name;
        uint16_t parent;
        uint16_t specific;
    };
    // A specific culture names itself as its specific id, as en-US does with 0x409, while a
    // neutral one names a default: en (0x9) leads to 0x409. The two neutral Chinese cultures have
    // 0, no specific culture. The parent of the neutral rows is 0x7F, an id without a record of
    // its own.
    const Row rows[] = {
        {0x1, "ar", 0x7F, 0x401},       {0x4, "zh-CHS", 0x7F, 0},     {0x9, "en", 0x7F, 0x409},        {0x14, "no", 0x7F, 0x414},
        {0x407, "de-DE", 0x7, 0x407},   {0x409, "en-US", 0x9, 0x409}, {0x404, "zh-TW", 0x7C04, 0x404}, {0x804, "zh-CN", 0x4, 0x804},
        {0x500A, "es-PR", 0xA, 0x500A}, {0x7C04, "zh-CHT", 0x7F, 0},
    };
    for (const Row& row : rows)
    {
        const CultureRecord* record = CultureData::FindById(row.id);
        ASSERT_NE(record, nullptr) << row.name;
        EXPECT_STREQ(Text(record->name), row.name);
        EXPECT_EQ(record->parentId, row.parent) << row.name;
        EXPECT_EQ(record->specificId, row.specific) << row.name;
    }
    // With the ascending order checked above, these two pin the smallest and the largest id of the
    // table.
    EXPECT_EQ(kCultureRecords[0].id, 0x1);
    EXPECT_EQ(kCultureRecords[kCultureCount - 1].id, 0x7C04);
}

TEST(CultureTables, EnglishUnitedStatesCarriesItsNamesAndTextInformation)
{
    const CultureRecord* us = CultureData::FindById(0x409);
    ASSERT_NE(us, nullptr);
    EXPECT_STREQ(Text(us->englishNames[0]), "English (United States)");
    EXPECT_STREQ(Text(us->windowsLanguage3), "ENU");
    EXPECT_STREQ(Text(us->isoLanguage3), "eng");
    EXPECT_STREQ(Text(us->isoLanguage2), "en");
    EXPECT_STREQ(Text(us->territory), "US");
    EXPECT_GE(us->regionIndex, 0);
    // The five 32-bit values are compared as one block of 20 bytes, so the record must keep them
    // in this order and width, the separator ',' included.
    const uint32_t textInfo[5] = {1252, 37, 10000, 437, ','};
    EXPECT_EQ(std::memcmp(us->textInfo, textInfo, sizeof(textInfo)), 0);
    EXPECT_STREQ(Text(CultureData::FindById(0x407)->nativeName), "Deutsch (Deutschland)");

    // A neutral culture belongs to no territory: its territory is an empty string, and its region
    // and number format indexes are -1.
    const CultureRecord* en = CultureData::FindById(0x9);
    EXPECT_STREQ(Text(en->territory), "");
    EXPECT_EQ(en->regionIndex, -1);
    EXPECT_EQ(en->numberFormatIndex, -1);
}

TEST(CultureLookup, FindsExactLowerCaseNamesAndKnownIds)
{
    struct Row
    {
        const char* name;
        int32_t id; // 0: not found
    };
    // Matching is exact and case-sensitive against the lower-case table, so the caller must lower
    // the name first: "en-us" is found, "en-US" is not. The prefix "en-u" and the trailing space
    // in "en-us " show that neither partial nor trimmed matches count.
    const Row rows[] = {
        {"en-us", 0x409}, {"EN-US", 0}, {"en-US", 0}, {"de-de", 0x407}, {"zh-chs", 0x4},
        {"en", 0x9},      {"", 0},      {"en-u", 0},  {"en-us ", 0},    {"zz", 0},
    };
    for (const Row& row : rows)
    {
        CultureRef culture = NewCulture();
        // 1234 marks the object as untouched: a failed lookup must return false without having
        // written the id or the name.
        culture.object->cultureID = 1234;
        EXPECT_EQ(Culture::ConstructFromName(culture.self(), Managed(row.name)), row.id != 0) << row.name;
        if (row.id != 0)
        {
            EXPECT_EQ(culture.object->cultureID, row.id) << row.name;
            EXPECT_EQ(Utf8(culture.object->name), Text(CultureData::FindById(row.id)->name));
        }
        else
        {
            EXPECT_EQ(culture.object->cultureID, 1234) << row.name;
            EXPECT_EQ(culture.object->name, nullptr) << row.name;
        }
    }
    EXPECT_FALSE(Culture::ConstructFromName(NewCulture().self(), nullptr));

    // These ids have no record. 0x7F is missing although neutral cultures name it as their parent,
    // and 0x10409 holds 0x409 in its low 16 bits, so a lookup that cut the id to 16 bits would
    // wrongly return en-US.
    for (int32_t id : {0x17, 0, 0x7F, -1, 0x10409})
    {
        CultureRef culture = NewCulture();
        culture.object->cultureID = 1234;
        EXPECT_FALSE(Culture::ConstructFromLcid(culture.self(), id)) << id;
        EXPECT_EQ(culture.object->cultureID, 1234);
        EXPECT_EQ(culture.object->englishName, nullptr);
    }
    CultureRef us = NewCulture();
    ASSERT_TRUE(Culture::ConstructFromLcid(us.self(), 0x409));
    EXPECT_EQ(Utf8(us.object->name), "en-US");
    EXPECT_EQ(Utf8(us.object->displayName), "English (United States)");
    EXPECT_EQ(Utf8(us.object->twoLetterIsoLanguageName), "en");
    EXPECT_EQ(us.object->parentLcid, 0x9);
    EXPECT_EQ(static_cast<const uint32_t*>(us.object->textInfoData)[0], 1252u);
}

// Lets a test change the process locale variables and puts them back afterwards. The environment
// belongs to the whole process, so a value left behind would reach later tests. TearDown also runs
// after a failed assertion, which covers tests that stop early.
class UserLocale : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Keep("LC_ALL", m_LcAll);
        Keep("LANG", m_Lang);
        // LC_ALL takes precedence over LANG, so a value inherited from the shell would hide the
        // LANG the rows set.
        unsetenv("LC_ALL");
    }
    void TearDown() override
    {
        Restore("LC_ALL", m_LcAll);
        Restore("LANG", m_Lang);
    }

private:
    // Stores a set variable with a leading '=' so that set-but-empty differs from unset: LANG=""
    // is kept as "=", a missing LANG as "".
    static void Keep(const char* name, std::string& value)
    {
        const char* current = getenv(name);
        value = current != nullptr ? std::string(1, '=') + current : std::string();
    }
    // An empty stored value means the variable was unset; otherwise the text after the '=' marker
    // is written back, so "=" restores an empty variable.
    static void Restore(const char* name, const std::string& value)
    {
        if (value.empty())
            unsetenv(name);
        else
            setenv(name, value.c_str() + 1, 1);
    }
    std::string m_LcAll;
    std::string m_Lang;
};

TEST_F(UserLocale, GivesTheSpecificCultureOfTheLocale)
{
    struct Row
    {
        const char* lang;
        const char* culture; // null: not found
        bool flagged;        // the user-culture flags set
    };
    // The codeset after '.' and the modifier after '@' are dropped, '_' becomes '-' and case is
    // ignored, so "EN_gb.ISO-8859-1@euro" gives en-GB. A neutral name moves on to its specific
    // culture: "en" gives en-US. "sr_RS@latin" names a culture that is not found, yet the flags
    // are set; "@euro" and "C" yield no culture name, and the flags stay clear.
    const Row rows[] = {
        {"de_DE.UTF-8", "de-DE", true},   {"en", "en-US", true},
        {"fr_CA", "fr-CA", true},         {"EN_gb.ISO-8859-1@euro", "en-GB", true},
        {"nb_NO@nynorsk", "nb-NO", true}, {"sr_RS@latin", nullptr, true},
        {"zh_CHS", nullptr, true}, // a neutral culture without a specific one
        {"@euro", nullptr, false},        {"C", nullptr, false},
    };
    for (const Row& row : rows)
    {
        setenv("LANG", row.lang, 1);
        CultureRef culture = NewCulture();
        culture.object->cultureID = 1234;
        EXPECT_EQ(Culture::ConstructCurrentCulture(culture.self()), row.culture != nullptr) << row.lang;
        if (row.culture != nullptr)
        {
            EXPECT_EQ(Utf8(culture.object->name), row.culture) << row.lang;
        }
        else
        {
            EXPECT_EQ(culture.object->cultureID, 1234) << row.lang;
        }
        // The flags are checked apart from the return value, because a locale that names an
        // unknown culture returns false with both flags set.
        EXPECT_EQ(culture.object->useUserOverride, row.flagged ? 1 : 0) << row.lang;
        EXPECT_EQ(culture.object->isUserCulture, row.flagged) << row.lang;
    }

    // LC_ALL wins over LANG.
    setenv("LANG", "de_DE.UTF-8", 1);
    // TearDown restores LC_ALL, so this value does not reach another test.
    setenv("LC_ALL", "it_IT.UTF-8", 1);
    CultureRef culture = NewCulture();
    ASSERT_TRUE(Culture::ConstructCurrentCulture(culture.self()));
    EXPECT_EQ(Utf8(culture.object->name), "it-IT");
}

// The order matters. The lookup must come first, since it stores the table indexes the fills read,
// and the two format objects must be attached before the fills, which write into them and skip a
// missing one.
CultureRef CultureWithFormats(int32_t id)
{
    CultureRef culture = NewCulture();
    EXPECT_TRUE(Culture::ConstructFromLcid(culture.self(), id));
    culture.object->numInfo = reinterpret_cast<NumberFormatInfoObject*>(NewObject("NumberFormatInfo"));
    culture.object->dateTimeInfo = reinterpret_cast<DateTimeFormatInfoObject*>(NewObject("DateTimeFormatInfo"));
    Culture::ConstructNumberFormat(culture.self());
    Culture::ConstructDateTimeFormat(culture.self());
    return culture;
}

TEST(CultureFormats, FillTheFormatObjectsFromTheRecords)
{
    const NumberFormatInfoObject* us = CultureWithFormats(0x409).object->numInfo;
    EXPECT_EQ(Utf8(us->numberDecimalSeparator), ".");
    EXPECT_EQ(Utf8(us->numberGroupSeparator), ",");
    EXPECT_EQ(Utf8(us->currencySymbol), "$");
    EXPECT_EQ(Utf8(us->percentSymbol), "%");
    EXPECT_EQ(Utf8(us->nanSymbol), "NaN");
    EXPECT_EQ(Utf8(us->positiveInfinitySymbol), "Infinity");
    EXPECT_EQ(Utf8(us->negativeInfinitySymbol), "-Infinity");
    EXPECT_EQ(Utf8(us->negativeSign), "-");
    EXPECT_EQ(us->currencyDecimalDigits, 2);
    EXPECT_EQ(us->numberNegativePattern, 1);
    // Group sizes are an int32_t array; a single 3 is the one size given for en-US.
    EXPECT_EQ(Ints(us->numberGroupSizes), std::vector<int32_t>{3});

    const NumberFormatInfoObject* de = CultureWithFormats(0x407).object->numInfo;
    EXPECT_EQ(Utf8(de->numberDecimalSeparator), ",");
    EXPECT_EQ(Utf8(de->numberGroupSeparator), ".");
    EXPECT_EQ(Utf8(de->currencySymbol), "€");
    // A culture with no decimal digits shows that the count comes from the record and is not a
    // fixed 2.
    EXPECT_EQ(CultureWithFormats(0x411).object->numInfo->currencyDecimalDigits, 0); // yen

    const DateTimeFormatInfoObject* usDates = CultureWithFormats(0x409).object->dateTimeInfo;
    EXPECT_EQ(Utf8(usDates->shortDatePattern), "M/d/yyyy");
    EXPECT_EQ(Utf8(usDates->longTimePattern), "h:mm:ss tt");
    EXPECT_EQ(Utf8(usDates->shortTimePattern), "h:mm tt");
    EXPECT_EQ(Utf8(usDates->amDesignator), "AM");
    EXPECT_EQ(Utf8(usDates->dateSeparator), "/");
    EXPECT_EQ(Utf8(usDates->timeSeparator), ":");
    EXPECT_EQ(usDates->firstDayOfWeek, 0);
    // Day names start at Sunday whatever the first day of the week is: German has firstDayOfWeek
    // 1, and its dayNames[1] is "Montag".
    const std::vector<std::string> days = Texts(usDates->dayNames);
    ASSERT_EQ(days.size(), 7u);
    EXPECT_EQ(days[0], "Sunday");
    const std::vector<std::string> months = Texts(usDates->monthNames);
    // The month array has 13 entries; with twelve months the last one is an empty string, not
    // null.
    ASSERT_EQ(months.size(), 13u);
    EXPECT_EQ(months[0], "January");
    EXPECT_EQ(months[12], "");
    // The first pattern of the list equals shortDatePattern, and no entry may be empty, so the
    // array must be sized to the patterns present.
    const std::vector<std::string> shortDates = Texts(usDates->allShortDatePatterns);
    ASSERT_FALSE(shortDates.empty());
    EXPECT_EQ(shortDates[0], "M/d/yyyy");
    for (const std::string& pattern : shortDates)
        EXPECT_FALSE(pattern.empty());

    const DateTimeFormatInfoObject* deDates = CultureWithFormats(0x407).object->dateTimeInfo;
    EXPECT_EQ(Utf8(deDates->dateSeparator), ".");
    EXPECT_EQ(deDates->firstDayOfWeek, 1);
    EXPECT_EQ(Texts(deDates->dayNames)[1], "Montag");
    // The separator after the hours, wherever the designator stands.
    EXPECT_EQ(Utf8(CultureWithFormats(0x412).object->dateTimeInfo->timeSeparator), ":");
}

TEST(CultureFormats, NeutralCultureHasNoNumberFormatAndMissingObjectsAreLeftAlone)
{
    // The number format index of neutral English is -1, so the number fill leaves the attached
    // object alone while the date fill still works.
    CultureRef en = CultureWithFormats(0x9);
    EXPECT_EQ(en.object->numInfo->numberDecimalSeparator, nullptr);
    EXPECT_EQ(Texts(en.object->dateTimeInfo->dayNames)[0], "Sunday");

    // The lookup succeeds but no format objects are attached, so both fills must return without
    // writing through a null pointer.
    CultureRef bare = NewCulture();
    ASSERT_TRUE(Culture::ConstructFromLcid(bare.self(), 0x409));
    Culture::ConstructNumberFormat(bare.self());
    Culture::ConstructDateTimeFormat(bare.self());
    EXPECT_EQ(bare.object->numInfo, nullptr);

    // A stray index in the object reads no table out of range.
    CultureRef stray = CultureWithFormats(0x409);
    // A fresh object replaces the one CultureWithFormats filled; otherwise the old separators
    // would still be there and hide whether the second fill wrote anything.
    stray.object->numInfo = reinterpret_cast<NumberFormatInfoObject*>(NewObject("NumberFormatInfo"));
    stray.object->numberIndex = 30000;
    Culture::ConstructNumberFormat(stray.self());
    EXPECT_EQ(stray.object->numInfo->numberDecimalSeparator, nullptr);
}

TEST(OrdinalCompare, ComparesUnitsOfTheRanges)
{
    struct Row
    {
        const char* a;
        const char* b;
        int32_t options;
        int32_t expected; // exact value
    };
    // With kCompareOrdinal the result is the difference of the first unequal units: "abz" against
    // "aba" gives 'z' - 'a' = 25. Without it just the order is returned as -1, 0 or 1, so "a"
    // against "B" gives 31 in ordinal mode and 1 with options 0. The ordinal bit overrides the
    // ignore-case bit: both together still give 'A' - 'a' = -32.
    const Row rows[] = {
        {"", "", kCompareOrdinal, 0},
        {"", "", 0, 0},
        {"ab", "abc", kCompareOrdinal, -1},
        {"ab", "abc", 0, -1},
        {"abc", "ab", 0, 1},
        {"abc", "abd", kCompareOrdinal, -1},
        {"abz", "aba", kCompareOrdinal, 'z' - 'a'},
        {"a", "B", kCompareOrdinal, 'a' - 'B'},
        {"a", "B", 0, 1},
        {"a", "B", kCompareIgnoreCase, -1},
        {"ABC", "abc", kCompareIgnoreCase, 0},
        {"ABC", "abc", kCompareOrdinal | kCompareIgnoreCase, 'A' - 'a'},
        {"same", "same", 0, 0},
    };
    for (const Row& row : rows)
    {
        // Ranges count UTF-16 units, not UTF-8 bytes, so the lengths are taken from the converted
        // text.
        const auto a = tarvic::utils::StringUtils::Utf8ToUtf16(row.a);
        const auto b = tarvic::utils::StringUtils::Utf8ToUtf16(row.b);
        EXPECT_EQ(
            Compare::InternalCompare(nullptr, Managed(row.a), 0, int32_t(a.size()), Managed(row.b), 0, int32_t(b.size()), row.options),
            row.expected)
            << row.a << " / " << row.b << " options " << row.options;
    }

    // A difference past the first whole blocks of equal units.
    const std::string longA = std::string(37, 'q') + "b";
    // The 37 equal units put the difference at index 37, giving 'b' - 'd' = -2 in ordinal mode.
    const std::string longB = std::string(37, 'q') + "d";
    EXPECT_EQ(Compare::InternalCompare(nullptr, Managed(longA.c_str()), 0, 38, Managed(longB.c_str()), 0, 38, kCompareOrdinal), 'b' - 'd');
    EXPECT_EQ(Compare::InternalCompare(nullptr, Managed(longB.c_str()), 0, 38, Managed(longA.c_str()), 0, 38, 0), 1);
    // The first range stops at 32 units, before the difference, and equals the start of the other
    // range, so the shorter range sorts first.
    EXPECT_EQ(Compare::InternalCompare(nullptr, Managed(longA.c_str()), 0, 32, Managed(longB.c_str()), 0, 38, 0), -1);

    // Only the ranges are read: "xaby"[1, 2) is "ab".
    EXPECT_EQ(Compare::InternalCompare(nullptr, Managed("xaby"), 1, 2, Managed("ab"), 0, 2, kCompareOrdinal), 0);
    // A start equal to the string's length is valid with a count of 0; two empty ranges are equal
    // whatever their strings hold.
    EXPECT_EQ(Compare::InternalCompare(nullptr, Managed("abc"), 3, 0, Managed("xyz"), 1, 0, 0), 0);
    // A range beyond its string is cut to it rather than read past the end.
    EXPECT_EQ(Compare::InternalCompare(nullptr, Managed("ab"), 0, 50, Managed("ab"), 0, 2, kCompareOrdinal), 0);
    // The range from -3 to -1 lies wholly before the string, so it holds no units and equals the
    // empty string.
    EXPECT_EQ(Compare::InternalCompare(nullptr, Managed("ab"), -3, 2, Managed(""), 0, 0, kCompareOrdinal), 0);
    // A null string with an empty range compares like "".
    EXPECT_EQ(Compare::InternalCompare(nullptr, nullptr, 0, 0, Managed(""), 0, 0, 0), 0);
}

TEST(OrdinalCompare, IndexFindsTheFirstOrLastOccurrenceInTheRange)
{
    struct Row
    {
        const char* source;
        int32_t start;
        int32_t count;
        const char* value;
        bool forward;
        int32_t expected;
    };
    // Forward, start is the first unit of the range; backward, it is the last, and the range runs
    // down from it. Backward from 3 with count 2 covers units 2 and 3 and finds "ab" at 2, but
    // from 2 with count 2 it covers 1 and 2, "ba", and gives -1. The value must fit wholly inside
    // the range, and the result is an index into the source, not into the range.
    const Row rows[] = {
        {"abab", 0, 4, "ab", true, 0},  {"abab", 3, 4, "ab", false, 2},  {"abab", 1, 3, "ab", true, 2},   {"abab", 2, 3, "ab", false, 0},
        {"abab", 0, 3, "ab", true, 0},  {"abab", 1, 2, "ab", true, -1},  {"abab", 0, 4, "abc", true, -1}, {"abab", 0, 4, "x", true, -1},
        {"abab", 3, 2, "ab", false, 2}, {"abab", 2, 2, "ab", false, -1},
    };
    for (const Row& row : rows)
        EXPECT_EQ(Compare::InternalIndex(nullptr, Managed(row.source), row.start, row.count, Managed(row.value), 0, row.forward),
                  row.expected)
            << row.source << " " << row.start << "+" << row.count << " " << row.value << (row.forward ? " forward" : " backward");
    // Ranges beyond the source find nothing outside it.
    EXPECT_EQ(Compare::InternalIndex(nullptr, Managed("ab"), -5, 100, Managed("ab"), 0, true), 0);
    // Backward from 50 over 100 units reaches down past the start; cut to the source, the range is
    // the whole of "ab".
    EXPECT_EQ(Compare::InternalIndex(nullptr, Managed("ab"), 50, 100, Managed("ab"), 0, false), 0);
}

TEST(OrdinalCompare, SortKeyHoldsTheUnitsLittleEndian)
{
    struct Row
    {
        int32_t options;
        std::vector<uint8_t> expected;
    };
    // Each UTF-16 unit gives two bytes, low byte first, with no terminator: three units make six
    // bytes. U+0416 becomes 0x16, 0x04, and its lower-case form U+0436 becomes 0x36, 0x04. Both
    // ignore-case options fold the letters, beyond ASCII too, while 0 and kCompareOrdinal keep
    // them as they are.
    const Row rows[] = {
        {0, {'A', 0, 'b', 0, 0x16, 0x04}},
        {kCompareIgnoreCase, {'a', 0, 'b', 0, 0x36, 0x04}},
        {kCompareOrdinalIgnoreCase, {'a', 0, 'b', 0, 0x36, 0x04}},
        {kCompareOrdinal, {'A', 0, 'b', 0, 0x16, 0x04}},
    };
    for (const Row& row : rows)
    {
        auto* key = reinterpret_cast<SortKeyObject*>(tarvic::vm::Object::New(g_CoreClasses.sortKeyClass));
        Compare::AssignSortKey(nullptr, reinterpret_cast<System_Globalization_SortKey*>(key), Managed("Ab\xD0\x96"), row.options); // "AbЖ"
        // Asserted, not just expected, because the key array is dereferenced next.
        ASSERT_NE(key->key, nullptr);
        const uint8_t* bytes = tarvic::vm::Array::GetFirstElementAddress(key->key);
        EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + tarvic::vm::Array::GetLength(key->key)), row.expected) << row.options;
    }
}
} // namespace
