/*
 * Checks conversions between numbers and text, between bytes and hex digits, and the text and
 * random form of GUIDs. The integer tables show that reading stops at the first character that
 * does not belong to the number, and that text without a number gives 0. The limits of the 32-bit
 * and 64-bit types are used as values in both directions.
 */
#include "Runtime/Strings/NumberConversion.h"

#include <cstdint>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "Runtime/Strings/GUID.h"

TEST(NumberConversion, NumbersToText)
{
    // Written as a subtraction because 2147483648 does not fit an int, so the minus sign would
    // apply to a wider type.
    EXPECT_EQ(IntToString(-2147483647 - 1), "-2147483648");
    EXPECT_EQ(UnsignedIntToString(4294967295u), "4294967295");
    EXPECT_EQ(Int64ToString(INT64_MIN), "-9223372036854775808");
    EXPECT_EQ(UnsignedInt64ToString(UINT64_MAX), "18446744073709551615");
    EXPECT_EQ(FloatToString(0.5f), "0.500000");
    EXPECT_EQ(FloatToString(-1.0 / 3.0), "-0.333333");
    // The 255-byte buffer cuts the long forms at 254 characters.
    EXPECT_EQ(FloatToString(1e300).size(), 254u);
}

TEST(NumberConversion, TextToIntegers)
{
    struct Case
    {
        const char* text;
        int32_t expected;
    };
    const Case cases[] = {{"42", 42}, {"  -17xyz", -17}, {"+8", 8}, {"abc", 0}, {"", 0}, {"2147483647", 2147483647}};
    for (const Case& c : cases)
        EXPECT_EQ(StringToInt(c.text), c.expected) << c.text;
    // Values outside the 64-bit range are held at the nearer limit. 4294967296 is 2 to the power
    // of 32, which would come out as 0 if the value passed through 32 bits.
    const struct
    {
        const char* text;
        int64_t expected;
    } wide[] = {
        {"99999999999999999999", INT64_MAX},
        {"-99999999999999999999", INT64_MIN},
        {" -12x", -12},
        {"9223372036854775807", INT64_MAX},
        {"4294967296", 4294967296},
        {"x1", 0},
        {"", 0},
    };
    for (const auto& c : wide)
        EXPECT_EQ(StringToInt64(c.text), c.expected) << c.text;
    EXPECT_EQ(StringToUInt64("18446744073709551615"), UINT64_MAX);
    // A leading zero does not mean octal, which would give 15.
    EXPECT_EQ(StringToUInt64("0017 "), 17u);
    EXPECT_EQ(StringToUInt64("x"), 0u);
}

TEST(NumberConversion, StringToFloatSimple)
{
    struct Case
    {
        const char* text;
        float expected;
        size_t consumed;
    };
    // This reader skips no blanks and knows no exponent: " 1" consumes nothing and "1e5" stops
    // after the 1. A sign counts as consumed even when no digit follows, so "+" gives 0 with one
    // character used.
    const Case cases[] = {
        {"-12.5x", -12.5f, 5}, {"7.", 7.0f, 2}, {"+", 0.0f, 1},   {"", 0.0f, 0},   {"abc", 0.0f, 0}, {"0.25", 0.25f, 4},
        {"+3", 3.0f, 2},       {".5", 0.5f, 2}, {"1e5", 1.0f, 1}, {" 1", 0.0f, 0}, {"-0", 0.0f, 2},  {"123.456", 123.456f, 7},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        // No row expects 99, so a call that left the count unwritten would fail.
        size_t consumed = 99;
        EXPECT_FLOAT_EQ(StringToFloatSimple(c.text, &consumed), c.expected);
        EXPECT_EQ(consumed, c.consumed);
        EXPECT_FLOAT_EQ(StringToFloatSimple(c.text), c.expected);
    }
}

TEST(HexText, RoundTripsAndReadsBothCases)
{
    const unsigned char bytes[] = {0x00, 0x01, 0x7F, 0x80, 0xAB, 0xFF};
    EXPECT_EQ(BytesToHexString(bytes, sizeof(bytes)), "00017f80abff");
    EXPECT_EQ(BytesToHexString(bytes, 0), "");

    char out[5] = {'#', '#', '#', '#', '#'};
    BytesToHex(bytes + 4, 2, out);
    EXPECT_EQ(std::string(out, 5), "abff#"); // no terminator is written

    unsigned char back[6] = {};
    // The count is in bytes, so 6 reads twelve digits.
    HexStringToBytes("00017F80abFf", 6, back);
    EXPECT_EQ(0, memcmp(back, bytes, 6));
}

TEST(GUID, StringRunsEachWordFromItsLowestDigit)
{
    GUID guid;
    guid.data[0] = 0x12345678;
    guid.data[3] = 0x0000000F;
    // The lowest four bits of a word come first, so 0x12345678 reads 87654321 and 0x0000000F reads
    // f0000000. The sixteen zeros are words 1 and 2, which were not set.
    EXPECT_EQ(GUIDToString(guid), "87654321" + std::string(16, '0') + "f0000000");
    EXPECT_EQ(GUIDToString(GUID()), std::string(32, '0'));
}

TEST(GUID, NewGUIDsAreRandomVersionFourUUIDs)
{
    std::set<std::string> seen;
    for (int i = 0; i < 64; ++i)
    {
        GUID guid;
        NewGUID(guid);
        const unsigned char* bytes = reinterpret_cast<const unsigned char*>(guid.data);
        // The upper half of byte 6 holds the UUID version, and the top two bits of byte 8 are
        // binary 10, the variant.
        EXPECT_EQ(bytes[6] >> 4, 4);
        EXPECT_EQ(bytes[8] >> 6, 2);
        seen.insert(GUIDToString(guid));
    }
    // A set drops duplicates, so 64 entries mean that no two GUIDs were equal.
    EXPECT_EQ(seen.size(), 64u);
}
