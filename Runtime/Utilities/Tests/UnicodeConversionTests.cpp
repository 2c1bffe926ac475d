/*
 * Tests both conversion directions against reference encoders and tables of exact bytes. Random
 * code points are encoded to UTF-8 and UTF-16 by the reference code, then each form is converted
 * and compared with the other. Tables add the first and last code point of each encoded length,
 * illegal and cut-off input, and unpaired surrogates. The conversions go through two wrappers that
 * size the buffers by the promised maximum and check the returned count, apart from the
 * empty-input test, which calls the functions directly to pass null buffers.
 */
#include "Runtime/Utilities/UnicodeConversion.h"

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace
{
using Units = std::vector<uint16_t>;

// Reference encoders, written from the encoding rules, independent of the code under test.
std::string EncodeUTF8(const std::vector<uint32_t>& codePoints)
{
    std::string out;
    for (uint32_t c : codePoints)
    {
        // The limits are the largest values that fit 7, 11 and 16 payload bits; using the shortest
        // form matters, since the decoder refuses longer ones.
        if (c < 0x80)
        {
            out += static_cast<char>(c);
        }
        else if (c < 0x800)
        {
            // The lead takes the bits above the lowest six and the next byte those six: 0xE9 gives
            // 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
        else if (c < 0x10000)
        {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
        else
        {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

Units EncodeUTF16(const std::vector<uint32_t>& codePoints)
{
    Units out;
    for (uint32_t c : codePoints)
    {
        if (c < 0x10000)
        {
            out.push_back(static_cast<uint16_t>(c));
        }
        else
        {
            // Subtracting 0x10000 leaves 20 bits, ten for each surrogate. For 0x1F600 that is
            // 0xF600: the upper ten bits are 0x3D, giving 0xD83D, and the lower ten are 0x200,
            // giving 0xDE00.
            out.push_back(static_cast<uint16_t>(0xD800 + ((c - 0x10000) >> 10)));
            out.push_back(static_cast<uint16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        }
    }
    return out;
}

struct Decoded
{
    bool ok;
    Units units;
};

// The output buffer is exactly the promised size, so the sanitizer catches any write past it.
Decoded ToUTF16(const std::string& bytes)
{
    std::vector<uint16_t> buffer(bytes.size());
    // A value no test input could produce, so a function that forgot to set the count would fail
    // the check below.
    size_t count = 12345;
    const bool ok = ConvertUTF8ToUTF16(bytes.data(), bytes.size(), buffer.data(), count);
    EXPECT_LE(count, bytes.size());
    // Cuts the buffer to the reported units. After a refusal this gives an empty vector, even if
    // characters before the bad byte were already written.
    buffer.resize(count);
    return {ok, buffer};
}

std::string ToUTF8(const Units& units)
{
    // The converter works out the end of its room as four bytes per unit, so a smaller buffer
    // would break its precondition. Real output needs at most three per unit, since a four-byte
    // character uses two units.
    std::vector<char> buffer(4 * units.size());
    size_t count = 12345;
    // An empty vector may hand over null pointers here; that still succeeds because the zero count
    // is tested before the pointers.
    EXPECT_TRUE(ConvertUTF16ToUTF8(units.data(), units.size(), buffer.data(), count));
    EXPECT_LE(count, buffer.size());
    return std::string(buffer.data(), count);
}

std::string Hex(const std::string& bytes)
{
    std::string out;
    // Two digits, a space and the terminating zero fill it exactly.
    char part[4];
    // Reading as unsigned char keeps bytes from 0x80 up positive; as a signed char 0xC3 would
    // widen to a negative int and print as FFFFFFC3.
    for (unsigned char b : bytes)
    {
        snprintf(part, sizeof(part), "%02X ", b);
        out += part;
    }
    return out;
}
} // namespace

TEST(UnicodeConversion, RandomValidTextRoundTrips)
{
    // The fixed seed makes each run with the same standard library test the same texts, so a
    // failure can be repeated.
    std::mt19937 random(20240611);
    // Ranges weighted towards the edges of each encoded length, emoji included.
    const std::pair<uint32_t, uint32_t> ranges[] = {
        {0x00, 0x7F},       {0x80, 0x7FF},      {0x800, 0xD7FF},     {0xE000, 0xFFFF},
        {0x10000, 0x1FFFF}, {0x1F300, 0x1FAFF}, {0x20000, 0x10FFFF}, {0xFFFE, 0x10000},
    };
    // Both bounds are inclusive, hence the minus one: eight ranges give indexes 0 to 7.
    std::uniform_int_distribution<int> pickRange(0, static_cast<int>(std::size(ranges)) - 1);
    // Length 0 is possible, so some rounds may test the empty text.
    std::uniform_int_distribution<int> pickLength(0, 40);
    for (int round = 0; round < 500; ++round)
    {
        std::vector<uint32_t> codePoints;
        const int length = pickLength(random);
        for (int i = 0; i < length; ++i)
        {
            // The range is picked first and the code point second, so the 128 ASCII values are as
            // likely as the far larger range up to 0x10FFFF.
            const auto& range = ranges[pickRange(random)];
            uint32_t c = std::uniform_int_distribution<uint32_t>(range.first, range.second)(random);
            if (c >= 0xD800 && c <= 0xDFFF)
                c = 0xE000;
            codePoints.push_back(c);
        }
        const std::string utf8 = EncodeUTF8(codePoints);
        const Units utf16 = EncodeUTF16(codePoints);

        const Decoded decoded = ToUTF16(utf8);
        // ASSERT ends the test at the first bad text, and the hex dump shows the exact bytes to
        // turn into a table row.
        ASSERT_TRUE(decoded.ok) << Hex(utf8);
        ASSERT_EQ(decoded.units, utf16) << Hex(utf8);
        ASSERT_EQ(ToUTF8(utf16), utf8) << Hex(utf8);
    }
}

TEST(UnicodeConversion, LengthBoundariesConvertBothWays)
{
    const struct
    {
        uint32_t codePoint;
        // A std::string and not a char pointer, because the first row holds a zero byte that
        // strlen would not count.
        std::string utf8;
        Units utf16;
    } cases[] = {
        {0x0000, std::string(1, '\0'), {0x0000}},
        {0x007F, "\x7F", {0x007F}},
        {0x0080, "\xC2\x80", {0x0080}},
        {0x07FF, "\xDF\xBF", {0x07FF}},
        {0x0800, "\xE0\xA0\x80", {0x0800}},
        {0xD7FF, "\xED\x9F\xBF", {0xD7FF}},
        {0xE000, "\xEE\x80\x80", {0xE000}},
        {0xFFFD, "\xEF\xBF\xBD", {0xFFFD}},
        {0xFFFF, "\xEF\xBF\xBF", {0xFFFF}},
        {0x10000, "\xF0\x90\x80\x80", {0xD800, 0xDC00}},
        {0x1F600, "\xF0\x9F\x98\x80", {0xD83D, 0xDE00}},
        {0x10FFFF, "\xF4\x8F\xBF\xBF", {0xDBFF, 0xDFFF}},
    };
    for (const auto& c : cases)
    {
        // The same row is used in both directions, so a limit that is off by one in either
        // converter shows up on its own side.
        const Decoded decoded = ToUTF16(c.utf8);
        EXPECT_TRUE(decoded.ok) << std::hex << c.codePoint;
        EXPECT_EQ(decoded.units, c.utf16) << std::hex << c.codePoint;
        EXPECT_EQ(ToUTF8(c.utf16), c.utf8) << std::hex << c.codePoint;
    }
}

TEST(UnicodeConversion, IllegalUTF8FailsWholeAndUnfinishedTailIsDropped)
{
    const struct
    {
        const char* name;
        std::string bytes;
        // False always goes with empty units. True can also go with empty units, when the text is
        // nothing but an unfinished character.
        bool ok;
        Units units;
    } cases[] = {
        // Overlong forms.
        {"overlong NUL in two bytes", "A\xC0\x80", false, {}},
        {"overlong 0x7F in two bytes", "\xC1\xBF", false, {}},
        {"overlong in three bytes", "\xE0\x80\xAF", false, {}},
        {"largest overlong three-byte", "\xE0\x9F\xBF", false, {}},
        {"overlong in four bytes", "\xF0\x80\x80\xAF", false, {}},
        {"largest overlong four-byte", "\xF0\x8F\xBF\xBF", false, {}},
        // Surrogates encoded as characters.
        {"high surrogate", "\xED\xA0\x80", false, {}},
        {"low surrogate", "\xED\xBF\xBF", false, {}},
        {"encoded surrogate pair", "\xED\xA0\xBD\xED\xB8\x80", false, {}},
        // Above U+10FFFF and the retired long forms.
        {"U+110000", "\xF4\x90\x80\x80", false, {}},
        {"lead 0xF5", "\xF5\x80\x80\x80", false, {}},
        {"lead 0xF7", "\xF7\xBF\xBF\xBF", false, {}},
        {"five-byte form", "\xF8\x88\x80\x80\x80", false, {}},
        {"six-byte form", "\xFC\x84\x80\x80\x80\x80", false, {}},
        {"byte 0xFE", "ab\xFE", false, {}},
        {"byte 0xFF",
         "\xFF"
         "ab",
         false,
         {}},
        // Stray continuation bytes.
        {"lone continuation", "\x80", false, {}},
        {"continuation after a character", "A\xC3\xA9\xBF", false, {}},
        {"continuation inside text",
         "AB\x80"
         "CD",
         false,
         {}},
        // Sequences broken off before their end.
        {"two-byte lead then ASCII",
         "\xC3"
         "Az",
         false,
         {}},
        {"three-byte sequence cut by ASCII",
         "\xE2\x82"
         "Az",
         false,
         {}},
        {"four-byte sequence cut by a new lead", "\xF0\x9F\x98\xF0\x9F\x98\x80", false, {}},
        // Unfinished at the very end: dropped, the rest kept.
        {"end inside a two-byte character", "A\xC3", true, {'A'}},
        {"end inside a three-byte character", "A\xE2\x82", true, {'A'}},
        {"end inside an emoji", "ok\xF0\x9F\x98", true, {'o', 'k'}},
        {"only a lead byte", "\xF0", true, {}},
        // ...but not when the bytes there are wrong already.
        {"lead 0xC0 at the end", "A\xC0", false, {}},
        {"overlong start at the end", "A\xE0\x80", false, {}},
        {"surrogate start at the end", "A\xED\xA0", false, {}},
        {"ASCII after a lead at the end",
         "A\xE2"
         "B",
         false,
         {}},
        {"too-large start at the end", "A\xF4\x90", false, {}},
        {"retired lead at the end", "A\xF8\x88", false, {}},
    };
    for (const auto& c : cases)
    {
        // Several refused rows start with good characters, such as \"A\" before 0xC0 0x80. Empty
        // units there prove that the converted part is not reported.
        const Decoded decoded = ToUTF16(c.bytes);
        EXPECT_EQ(decoded.ok, c.ok) << c.name;
        EXPECT_EQ(decoded.units, c.units) << c.name;
    }
}

TEST(UnicodeConversion, UnpairedSurrogatesAreEncodedAsTheyAre)
{
    // A high surrogate pairs only with a low one right after it. In the last row 0xDBFF is
    // followed by another high, so it stands alone as three bytes, while 0xD800 and 0xDC00 join to
    // U+10000 as four.
    const struct
    {
        const char* name;
        Units units;
        std::string utf8;
    } cases[] = {
        {"lone high", {0xD800}, "\xED\xA0\x80"},
        {"lone low", {0xDC00}, "\xED\xB0\x80"},
        {"high then ASCII",
         {0xD83D, 'A'},
         "\xED\xA0\xBD"
         "A"},
        {"low before high", {0xDE00, 0xD83D}, "\xED\xB8\x80\xED\xA0\xBD"},
        {"high at the end after a pair", {0xD83D, 0xDE00, 0xD83D}, "\xF0\x9F\x98\x80\xED\xA0\xBD"},
        {"two highs then a low", {0xDBFF, 0xD800, 0xDC00}, "\xED\xAF\xBF\xF0\x90\x80\x80"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Hex(ToUTF8(c.units)), Hex(c.utf8)) << c.name;
}

TEST(UnicodeConversion, EmptyInputGivesNothing)
{
    // Starts non-zero to prove that the count is written even when there is nothing to convert.
    size_t count = 7;
    EXPECT_TRUE(ConvertUTF8ToUTF16("", 0, nullptr, count));
    EXPECT_EQ(count, 0u);
    count = 7;
    EXPECT_TRUE(ConvertUTF16ToUTF8(nullptr, 0, nullptr, count));
    EXPECT_EQ(count, 0u);
}
