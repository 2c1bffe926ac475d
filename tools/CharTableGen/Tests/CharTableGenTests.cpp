// The Unicode data reader's refusals, the tables built from a small file of
// our own writer, and the tables of the system's data checked against ICU.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unicode/uchar.h>

#include "tools/CharTableGen/CharTables.h"
#include "tools/CharTableGen/UnicodeData.h"

using namespace korva::chartablegen;

namespace
{
// Joins the records in the order given, without sorting, so a caller must pass ascending codes for
// ParseUnicodeData to accept the result.
std::string Lines(const std::vector<UnicodeRecord>& records)
{
    std::string text;
    for (const UnicodeRecord& record : records)
        text += FormatUnicodeDataLine(record);
    return text;
}
} // namespace

TEST(UnicodeDataTest, RefusesMalformedTextNamingTheLine)
{
    const std::string good = "0041;LATIN CAPITAL LETTER A;Lu;0;L;;;;;N;;;;0061;\n";
    const struct
    {
        std::string text;
        // Only the beginning of the message, so the "found ..." part that follows can change
        // without touching the cases.
        std::string error;
    } cases[] = {
        {"0041;A;Lu;0;L;;;;;N;;;;0061\n", "line 1: expected 15 fields"},
        {"41;A;Lu;0;L;;;;;N;;;;;\n", "line 1: expected a code point"},
        {"110000;A;Lu;0;L;;;;;N;;;;;\n", "line 1: expected a code point"},
        {good + "0040;B;Lu;0;L;;;;;N;;;;;\n", "line 2: code point 0040 does not follow 0041"},
        {"0041;A;Xx;0;L;;;;;N;;;;;\n", "line 1: unknown general category 'Xx'"},
        {"00BD;H;No;0;L;;;;1/0;N;;;;;\n", "line 1: expected a numeric value"},
        {"00BD;H;No;0;L;;;;x;N;;;;;\n", "line 1: expected a numeric value"},
        {"0041;A;Lu;0;L;;;;;N;;;;G1;\n", "line 1: expected an empty or hexadecimal case mapping"},
        {"3400;<E, First>;Lo;0;L;;;;;N;;;;;\n", "line 1: the text ends inside a range"},
        {"3400;<E, First>;Lo;0;L;;;;;N;;;;;\n3401;X;Lo;0;L;;;;;N;;;;;\n", "line 2: expected the end of the range"},
        {"4DBF;<E, Last>;Lo;0;L;;;;;N;;;;;\n", "line 1: a range end without its start"},
    };
    for (const auto& c : cases)
    {
        std::vector<UnicodeRecord> records;
        std::string error;
        EXPECT_FALSE(ParseUnicodeData(c.text, records, error)) << c.text;
        // A reverse search limited to position 0 is a prefix test: it gives 0 when the message
        // starts with the expected text and npos otherwise.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    }
    std::vector<UnicodeRecord> records;
    std::string error;
    ASSERT_TRUE(ParseUnicodeData(good + "\r\n\n", records, error)) << error;
    EXPECT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].lower, 0x61u);
}

// Sends the records through the writer and the reader before building, so the tables are checked
// on parsed text and not on the hand-made input.
TEST(CharTablesTest, RangesDigitsFractionsAndCaseMaps)
{
    // Covers the edges of the tables: the first and last digit, a negative fraction, a numeral
    // equal to a digit's value, a range, the start of the high case tables and a code above
    // U+FFFF.
    const std::vector<UnicodeRecord> input = {
        {0x30, "DIGIT ZERO", "Nd", "0", 0, 0},
        {0x39, "DIGIT NINE", "Nd", "9", 0, 0},
        {0x41, "LATIN CAPITAL LETTER A", "Lu", "", 0, 0x61},
        {0x61, "LATIN SMALL LETTER A", "Ll", "", 0x41, 0},
        {0xBD, "VULGAR FRACTION ONE HALF", "No", "1/2", 0, 0},
        {0x0F33, "TIBETAN DIGIT HALF ZERO", "No", "-1/2", 0, 0},
        {0x2160, "ROMAN NUMERAL ONE", "Nl", "1", 0, 0x2170},
        {0x3400, "<CJK Ideograph Extension A, First>", "Lo", "", 0, 0},
        {0x4DBF, "<CJK Ideograph Extension A, Last>", "Lo", "", 0, 0},
        {0xFF21, "FULLWIDTH LATIN CAPITAL LETTER A", "Lu", "", 0, 0xFF41},
        {0xFF41, "FULLWIDTH LATIN SMALL LETTER A", "Ll", "", 0xFF21, 0},
        {0x10400, "DESERET CAPITAL LETTER LONG I", "Lu", "", 0, 0x10428},
    };
    std::vector<UnicodeRecord> records;
    std::string error;
    ASSERT_TRUE(ParseUnicodeData(Lines(input), records, error)) << error;
    CharTables tables;
    ASSERT_TRUE(BuildCharTables(records, tables, error)) << error;

    EXPECT_EQ(tables.category.size(), kCategoryCount);
    EXPECT_EQ(tables.category[0x41], 0);
    EXPECT_EQ(tables.category[0x61], 1);
    EXPECT_EQ(tables.category[0x30], 8);
    // U+003A has no record, so it keeps 29, the number of "Cn".
    EXPECT_EQ(tables.category[0x3A], 29);
    EXPECT_EQ(tables.category[0x3A00], 4); // inside the range
    // The first code after the range's last one, 4DBF: the fill must include the end and go no
    // further.
    EXPECT_EQ(tables.category[0x4DC0], 29);
    // A code above U+FFFF reaches only the category table; the numeric and case tables end before
    // it.
    EXPECT_EQ(tables.category[0x10400], 0);

    // 0 … 9 first, then -1/2 and 1/2 in order, then "no value".
    EXPECT_EQ(tables.numericValues, (std::vector<double>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, -0.5, 0.5, -1}));
    EXPECT_EQ(tables.numericIndex[0x30], 0);
    EXPECT_EQ(tables.numericIndex[0x39], 9);
    // The numeral shares index 1 with the digit value 1, although no record for the digit one is
    // in the input: the ten digit values are there regardless.
    EXPECT_EQ(tables.numericIndex[0x2160], 1);
    // The values other than 0 to 9 follow in ascending order from index 10, so -1/2 takes 10 and
    // 1/2 takes 11, although 1/2 comes first in the input.
    EXPECT_EQ(tables.numericIndex[0xBD], 11);
    EXPECT_EQ(tables.numericIndex[0x0F33], 10);
    // A letter without a numeric value points at the last entry, 12, which holds -1.
    EXPECT_EQ(tables.numericIndex[0x41], 12);

    EXPECT_EQ(tables.lowerLow[0x41], 0x61);
    // A small letter has no lower mapping, so its entry is the code unit itself, not 0.
    EXPECT_EQ(tables.lowerLow[0x61], 0x61);
    EXPECT_EQ(tables.lowerLow[0x2160], 0x2170);
    EXPECT_EQ(tables.upperLow[0x61], 0x41);
    EXPECT_EQ(tables.lowerHigh[0xFF21 - kCaseHighFirst], 0xFF41);
    EXPECT_EQ(tables.upperHigh[0xFF41 - kCaseHighFirst], 0xFF21);
    // 0xFF21 + 0xDF is 0x10000, so the last entry belongs to U+FFFF.
    EXPECT_EQ(tables.lowerHigh.size(), kCaseHighCount);

    const std::string source = WriteCharTablesSource(tables, "test");
    // A second call must give the same text, so that generating again from unchanged data leaves
    // no difference.
    EXPECT_EQ(source, WriteCharTablesSource(tables, "test"));
    EXPECT_NE(source.find("const double kNumericValues[13] = {\n    0, 1, 2, 3, 4, 5, 6, 7, 8, 9, -0.5, 0.5, -1,\n};"), std::string::npos);
}

// The tables of the system's Unicode data against ICU's properties of the
// same Unicode version, for every entry.
TEST(CharTablesTest, SystemDataAgreesWithIcu)
{
    std::ifstream input(KORVA_UNICODE_DATA, std::ios::binary);
    ASSERT_TRUE(input) << KORVA_UNICODE_DATA;
    std::stringstream text;
    text << input.rdbuf();
    std::vector<UnicodeRecord> records;
    std::string error;
    ASSERT_TRUE(ParseUnicodeData(text.str(), records, error)) << error;
    CharTables tables;
    ASSERT_TRUE(BuildCharTables(records, tables, error)) << error;

    int mismatches = 0;
    // Counts each mismatch but reports only the first ten, so one shifted table doesn't flood the
    // log. The increment stands behind the comparison and runs only when the values differ; the
    // final check on the count gives the total.
    auto expectEqual = [&](const char* what, UChar32 c, double got, double expected)
    {
        if (got != expected && ++mismatches <= 10)
            ADD_FAILURE() << what << " of U+" << std::hex << c << ": " << got << ", ICU " << expected;
    };
    for (UChar32 c = 0; c < UChar32(kCategoryCount); ++c)
    {
        // ICU numbers its categories in another order than CategoryNumber, so the two are matched
        // through the short name, such as "Lu". A missing name becomes -1, which no table byte can
        // equal, and so counts as a mismatch.
        const char* name = u_getPropertyValueName(UCHAR_GENERAL_CATEGORY, u_charType(c), U_SHORT_PROPERTY_NAME);
        expectEqual("category", c, tables.category[size_t(c)], CategoryNumber(name != nullptr ? name : ""));
    }
    for (UChar32 c = 0; c < UChar32(kNumericCount); ++c)
    {
        const double value = u_getNumericValue(c);
        // ICU marks a missing value with its own constant, which is turned into the -1 of the
        // table's last entry before comparing.
        expectEqual("numeric value", c, tables.numericValues[tables.numericIndex[size_t(c)]], value == U_NO_NUMERIC_VALUE ? -1 : value);
    }
    // A table entry has 16 bits, so a mapping above U+FFFF is expected to leave the character as
    // it is. ICU returns the character itself when it has no mapping, which agrees with the
    // tables.
    auto simple = [](UChar32 c, UChar32 mapped) { return mapped <= 0xFFFF ? mapped : c; };
    for (UChar32 c = 0; c < UChar32(kLowerLowCount); ++c)
        expectEqual("lower case", c, tables.lowerLow[size_t(c)], simple(c, u_tolower(c)));
    for (UChar32 c = 0; c < UChar32(kUpperLowCount); ++c)
        expectEqual("upper case", c, tables.upperLow[size_t(c)], simple(c, u_toupper(c)));
    // One loop serves both high tables, as they share their first code and run to U+FFFF; the
    // first code is subtracted to get the index.
    for (UChar32 c = kCaseHighFirst; c <= 0xFFFF; ++c)
    {
        expectEqual("lower case", c, tables.lowerHigh[size_t(c) - kCaseHighFirst], simple(c, u_tolower(c)));
        expectEqual("upper case", c, tables.upperHigh[size_t(c) - kCaseHighFirst], simple(c, u_toupper(c)));
    }
    EXPECT_EQ(mismatches, 0);
}
