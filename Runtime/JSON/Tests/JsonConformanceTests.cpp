/*
 * Checks which texts the JSON reader takes and which it refuses, both when it parses in place and
 * when it copies. Fixed cases carry their own answer; random strings get theirs from rapidjson's
 * validating parser, joined to a handler that also rejects surrogates. A refusal shows as a null
 * root, and for the fixed cases also as untouched outputs and a refusal counter one higher. Every
 * table or random parse gets a fresh buffer, because an in-place parse may write into its text.
 */
#include <cstdint>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <rapidjson/reader.h>

#include "Runtime/Strings/EngineString.h"

#include "Runtime/JSON/JsonReadTransfer.h"
#include "Runtime/JSON/Tests/Common/JsonConformanceCases.h"
#include "tools/TestSupport/LogRecorder.h"

// Reads "v" twice, as a string and as an integer. A refused text must leave both start values
// alone; for an accepted one the string is compared, and the integer merely has to be found.
TEST(JsonConformance, RefusedTextsReadNothingAndAcceptedOnesReadTheirValue)
{
    for (const JsonConformanceCase& c : JsonConformanceCases())
    {
        SCOPED_TRACE(c.name);
        for (const bool inPlace : {false, true})
        {
            std::vector<char> text(c.text.begin(), c.text.end());
            // This constructor is given no length, so the NUL marks the end. For the empty case it
            // is the whole buffer.
            text.push_back('\0');
            LogRecorder log;
            // The counter outlives a single transfer, so it is read before the constructor parses
            // and compared as a difference.
            const uint64_t refusedBefore = GetJsonRefusedTextCount();
            JsonReadTransfer transfer(text.data(), 0, MemLabel::TempAlloc, inPlace);
            // Neither start value is the expected result of a case, so finding it afterwards shows
            // that nothing was written.
            EngineString value = "unchanged";
            transfer.TransferString(value, "v");
            int32_t number = 77;
            transfer.TransferSInt32(number, "v");
            if (c.expected == nullptr)
            {
                EXPECT_TRUE(transfer.GetRoot().IsNull());
                EXPECT_FALSE(transfer.DidReadLastProperty());
                EXPECT_EQ(value, "unchanged");
                EXPECT_EQ(number, 77);
                EXPECT_EQ(GetJsonRefusedTextCount(), refusedBefore + 1);
            }
            else
            {
                EXPECT_TRUE(transfer.GetRoot().IsObject());
                // Speaks of the integer read just before. It holds for texts such as "true" in
                // quotes too, since a member counts as found even when its value converts to 0.
                EXPECT_TRUE(transfer.DidReadLastProperty());
                EXPECT_EQ(value, c.expected);
                EXPECT_EQ(GetJsonRefusedTextCount(), refusedBefore);
            }
            // A refusal is counted and not logged, so the log stays empty on both branches.
            EXPECT_EQ(log.Size(), 0u);
        }
    }
}

// The levels here are arrays alone, whereas JsonNestedText counts its object as one of them; the
// limit of 512 is the same.
TEST(JsonConformance, NestingIsLimitedForBareArraysToo)
{
    for (const int levels : {512, 513})
    {
        const std::string text = std::string(levels, '[') + std::string(levels, ']');
        JsonReadTransfer transfer(text.c_str(), 0, MemLabel::TempAlloc, false);
        EXPECT_EQ(transfer.GetRoot().IsArray(), levels == 512) << levels;
    }
}

namespace
{
// The library's own byte-by-byte UTF-8 check, with a code point an escape makes
// held to the same rule: what the reader accepted before it checked strings
// whole.
struct LibraryCheckedStrings : rapidjson::BaseReaderHandler<rapidjson::UTF8<>, LibraryCheckedStrings>
{
    // Gets the text after escapes are decoded. Returning false makes the parser stop with an
    // error, so a rejected string counts as a refused text.
    bool String(const char* text, rapidjson::SizeType length, bool)
    {
        const std::string s(text, length);
        // In valid UTF-8 the byte ED can only start a three-byte character, since continuation
        // bytes end at BF.
        for (size_t at = s.find('\xED'); at != std::string::npos; at = s.find('\xED', at + 1))
        {
            // ED 9F BF is U+D7FF and passes; ED A0 80 is U+D800, the first surrogate, and fails.
            // The cast matters where char is signed: A0 would compare as a negative number.
            if (at + 1 < s.size() && static_cast<unsigned char>(s[at + 1]) >= 0xA0)
                return false;
        }
        return true;
    }
    // Every second random text carries its string as a member name, so names need the same rule.
    bool Key(const char* text, rapidjson::SizeType length, bool copy) { return String(text, length, copy); }
};
} // namespace

// Random strings of escapes, quotes, ASCII and the bytes of valid and invalid
// UTF-8 (lead bytes, continuations, surrogates, overlong forms, past U+10FFFF),
// as keys and values of every length around the eight-byte steps: the reader
// refuses exactly those the library's own check refuses, in place and copying.
TEST(JsonConformance, StringsAreRefusedExactlyWhereTheLibrarysOwnCheckRefuses)
{
    // Several pieces are wrong alone but right together: C3 followed by A9 makes one character if
    // the run of 'y' between them is empty. A lone quote ends the string early, and a lone
    // backslash escapes whatever comes next, even the closing quote.
    static const char* const kPieces[] = {"a",        "Z",
                                          "\\n",      "\\\"",
                                          "\\u00e9",  "\\ud83d\\ude00",
                                          "\\udc00",  "\\ud800",
                                          "\"",       "\\",
                                          "\x01",     "\x7F",
                                          "\xC3\xA9", "\xC3",
                                          "\xA9",     "\x80",
                                          "\xE2",     "\x82",
                                          "\xAC",     "\xED\x9F",
                                          "\xED\xA0", "\xF0\x9F\x98\x80",
                                          "\xF4\x90", "\xC0\xAF",
                                          "\xF8",     "\xFF",
                                          "\xE0\x80", "\xF0\x80"};
    // The fixed seed repeats the same texts from run to run with one standard library; the
    // distributions may draw differently in another.
    std::mt19937 random(114);
    std::uniform_int_distribution<size_t> piece(0, std::size(kPieces) - 1);
    std::uniform_int_distribution<size_t> plainRun(0, 20);
    size_t refused = 0;
    constexpr size_t kTexts = 20000;
    for (size_t i = 0; i < kTexts; ++i)
    {
        std::string s(plainRun(random), 'x');
        // Adds zero to three pieces, each followed by up to 20 plain letters, which shifts the
        // next piece to another offset.
        for (size_t pieces = random() % 4; pieces-- > 0;)
            s += kPieces[piece(random)] + std::string(plainRun(random), 'y');
        const std::string text = i % 2 == 0 ? "{\"v\":\"" + s + "\"}" : "{\"" + s + "\":1}";

        rapidjson::Reader library;
        LibraryCheckedStrings handler;
        rapidjson::StringStream stream(text.c_str());
        const bool libraryAccepts =
            !library.Parse<rapidjson::kParseValidateEncodingFlag | rapidjson::kParseIterativeFlag>(stream, handler).IsError();
        refused += libraryAccepts ? 0 : 1;
        for (const bool inPlace : {false, true})
        {
            // Holds no terminator: this constructor takes the length.
            std::vector<char> buffer(text.begin(), text.end());
            JsonReadTransfer transfer(buffer.data(), buffer.size(), 0, MemLabel::TempAlloc, inPlace);
            // Stops the test at the first disagreement, so one text is printed and not thousands.
            ASSERT_EQ(!transfer.GetRoot().IsNull(), libraryAccepts) << text << (inPlace ? " in place" : "");
        }
    }
    // Both kinds occur often.
    EXPECT_GT(refused, kTexts / 5);
    // Of 20000 texts more than 4000 and fewer than 16000 must be refused; a lopsided mix would let
    // a reader that gives one answer nearly pass.
    EXPECT_LT(refused, kTexts * 4 / 5);
}
