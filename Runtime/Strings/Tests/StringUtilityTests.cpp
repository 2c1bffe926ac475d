/*
 * Checks string comparison, prefixes and suffixes, lower-casing, joining, trimming and splitting.
 * Most tests walk a table whose rows hold the inputs next to the expected result. Case folding
 * covers only the letters A to Z, so several rows use bytes just outside that range or above 127.
 */
#include "Runtime/Strings/StringUtility.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Strings/EngineString.h"

namespace
{
// Reduces a comparison result to -1, 0 or 1, because the table fixes only the sign.
int Sign(int value)
{
    return (value > 0) - (value < 0);
}
} // namespace

TEST(StringCompare, OnlyAToZFold)
{
    struct Case
    {
        const char* a;
        const char* b;
        int strCmp;  // sign
        int strICmp; // sign
    };
    // '[' and '{' are 32 apart, just like an upper and a lower case letter, so folding by flipping
    // one bit would wrongly make them equal. "Zebra" sorts before "apple" by byte value, 90
    // against 97, but after it once Z is folded.
    const Case cases[] = {
        {"abc", "abc", 0, 0},      {"ABC", "abd", -1, -1}, {"ABC", "abc", -1, 0},
        {"[", "{", -1, -1},        {"abc", "ab", 1, 1},    {"", "", 0, 0},
        {"", "a", -1, -1},         {"\xE9", "e", 1, 1},    {"\xC9", "\xE9", -1, -1}, // bytes above 127 never fold and compare as unsigned
        {"Zebra", "apple", -1, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(Sign(StrCmp(c.a, c.b)), c.strCmp);
        EXPECT_EQ(Sign(StrICmp(c.a, c.b)), c.strICmp);
        // Swapping the arguments must turn the sign around.
        EXPECT_EQ(Sign(StrICmp(c.b, c.a)), -c.strICmp);
    }
    // The size of the result is fixed too: it is the difference of the first unequal characters,
    // after folding for StrICmp and as unsigned bytes for StrCmp. 0xFF against 'a' gives 255 - 97
    // = 158.
    EXPECT_EQ(StrICmp("ABC", "abd"), 'c' - 'd');
    EXPECT_EQ(StrCmp("\xFF", "a"), 0xFF - 'a');

    EXPECT_EQ(StrNICmp("HELLO world", "hello WORLD!", 11), 0);
    // The first eleven characters match apart from case. The twelfth compares the terminator with
    // '!', so the shorter text is less.
    EXPECT_LT(StrNICmp("HELLO world", "hello WORLD!", 12), 0);
    EXPECT_EQ(StrNICmp("ab", "ab", 10), 0); // stops after the terminator
    EXPECT_NE(StrNICmp("ab", "abc", 3), 0);
    EXPECT_EQ(StrNICmp("x", "y", 0), 0);
}

TEST(StringCompare, PrefixesAndSuffixes)
{
    EXPECT_TRUE(BeginsWith("texture.png", ""));
    EXPECT_TRUE(BeginsWith("texture.png", "tex"));
    EXPECT_FALSE(BeginsWith("texture.png", "Tex"));
    EXPECT_FALSE(BeginsWith("te", "tex"));
    EXPECT_TRUE(BeginsWithCaseInsensitive("Texture.png", "tEX"));
    EXPECT_FALSE(BeginsWithCaseInsensitive("te", "TEX"));
    EXPECT_FALSE(BeginsWithCaseInsensitive("[x", "{"));

    struct Case
    {
        const char* text;
        const char* suffix;
        bool endsWith;
        bool endsWithCaseInsensitive;
    };
    // A suffix longer than the text, as in "s" with ".assets", must be refused by length, since
    // the comparison would otherwise start in front of the text. An empty suffix matches even an
    // empty text.
    const Case cases[] = {
        {"file.assets", ".assets", true, true},
        {"file.ASSETS", ".assets", false, true},
        {"s", ".assets", false, false},
        {"anything", "", true, true},
        {"", "", true, true},
        {"a.res", ".resS", false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.text) + " / " + c.suffix);
        EXPECT_EQ(EndsWith(c.text, strlen(c.text), c.suffix, strlen(c.suffix)), c.endsWith);
        EXPECT_EQ(EndsWithCaseInsensitive(c.text, strlen(c.text), c.suffix, strlen(c.suffix)), c.endsWithCaseInsensitive);
    }
}

TEST(StringBuild, ToLowerConcatAndTrim)
{
    // The bytes of Ä are above 127 and stay as they are, and so do the brackets, whose codes
    // follow Z.
    EXPECT_EQ(ToLower(std::string("Res/ÄB[Z]")), "res/Äb[z]");
    EXPECT_EQ(ToLower(EngineString("LEVEL0")), "level0");

    EXPECT_EQ(ConcatCStrings("ab", "cd"), "abcd");
    EXPECT_EQ(ConcatStringAndCString(std::string("ab"), ""), "ab");

    struct JoinCase
    {
        const char* first;
        const char* second;
        const char* expected;
    };
    // The separator appears only between two non-empty parts.
    const JoinCase joins[] = {{"a", "b", "a/b"}, {"a", "", "a"}, {"", "b", "b"}, {"", "", ""}};
    for (const JoinCase& c : joins)
        EXPECT_EQ(ConcatWithSeparator(c.first, "/", c.second), c.expected);

    struct TrimCase
    {
        const char* text;
        const char* characters;
        const char* expected;
    };
    // The second text is a set of characters, not a sequence, so its order does not matter. An
    // empty set removes nothing, and blanks inside the text stay.
    const TrimCase trims[] = {
        {"  x y  ", " ", "x y"}, {"   ", " ", ""}, {"", " ", ""}, {" x ", "", " x "}, {"\t\nx\r", "\r\n\t", "x"}, {"xx", " ", "xx"},
    };
    for (const TrimCase& c : trims)
        EXPECT_EQ(Trim(c.text, c.characters), c.expected) << '"' << c.text << '"';
}

TEST(SplitString, SkipsEmptyPiecesAndStopsAtTheMaximum)
{
    struct Case
    {
        const char* text;
        int maximum;
        std::vector<std::string> expected;
    };
    // The maximum counts pieces, and the last allowed piece takes the rest unsplit. With 2,
    // "a,,b,c" gives "a" and ",b,c", where the second comma stays in the rest. An empty rest adds
    // no piece, so ",,a," with 2 gives just "a". Zero and negative maximums mean no limit.
    const Case cases[] = {
        {"a,,b,c", 0, {"a", "b", "c"}},
        {"a,,b,c", 2, {"a", ",b,c"}},
        {"a,,b,c", 1, {"a,,b,c"}},
        {"a,,b,c", 3, {"a", "b", "c"}},
        {"a,b,c,d", 3, {"a", "b", "c,d"}},
        {"a,,b,c", -5, {"a", "b", "c"}},
        {",,a,", 0, {"a"}},
        {",,a,", 2, {"a"}},
        {"", 0, {}},
        {",,,", 0, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.text) + " max " + std::to_string(c.maximum));
        std::vector<std::string> parts;
        SplitString(c.text, ',', parts, c.maximum);
        EXPECT_EQ(parts, c.expected);
    }

    // Pieces are appended, so entries already in the list must survive.
    std::vector<std::string> kept{"before"};
    SplitString("x y", ' ', kept, 0);
    EXPECT_EQ(kept, (std::vector<std::string>{"before", "x", "y"}));
}
