/*
 * Tests the JSON writer and reader against exact texts and against each other. Some tests build a
 * document with JsonWriteTransfer, print it and read it back with JsonReadTransfer; others feed
 * hand-written JSON to the reader to fix how each kind of value converts to each type. Small
 * helpers wrap a value as member "v", print a document or read a text of known length. Reads
 * mostly start from a value that differs from the expected one, so a read that did nothing is
 * noticed. Both transfers keep a current node, which nested members change for the length of their
 * callback and then restore.
 */
#include "Runtime/JSON/JsonReadTransfer.h"
#include "Runtime/JSON/JsonWriteTransfer.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "Runtime/Strings/EngineString.h"

#include "Runtime/Serialize/FieldRenames.h"
#include "tools/TestSupport/LogRecorder.h"

namespace
{
// The value of member "v" of {"v": <json>} read as T, starting from start.
template <class T> T ReadV(const std::string& json, T start, uint32_t metaFlags = 0, bool* found = nullptr)
{
    const std::string text = "{\"v\":" + json + "}";
    JsonReadTransfer transfer(text.c_str(), 0, MemLabel::TempAlloc, false);
    // Comes back unchanged when the reader leaves the value alone, which is how the 64-bit rows
    // tell "not converted" from "converted to 0".
    T value = start;
    transfer.Transfer(value, "v", metaFlags);
    // Says that the member was there, not that it converted: "abc" read as an integer gives 0 with
    // found true.
    if (found != nullptr)
        *found = transfer.DidReadLastProperty();
    return value;
}

// Goes through EngineString because the tests compare std::string. Passing the size keeps the
// whole output, whatever bytes it holds.
std::string Print(const JsonWriteTransfer& transfer, bool pretty = false)
{
    EngineString text;
    transfer.OutputToString(text, pretty);
    return std::string(text.c_str(), text.size());
}
} // namespace

TEST(JsonTransfers, RecordPrintsExactlyAndReadsBackWhole)
{
    JsonWriteTransfer writer(0);
    const int32_t a = -5;
    const uint64_t id = 1;
    const EngineString s = "q\"x";
    writer.TransferSInt32(a, "a");
    // With this flag the number is written as a string of 16 hexadecimal digits, low byte first,
    // so 1 becomes "0100000000000000". The read below must pass the same flag, or the string would
    // leave readID at 0.
    writer.TransferUInt64(id, "id", kJsonMetaFlagHex64);
    writer.TransferString(s, "s");
    // The callback writes through the writer and ignores its node argument: TransferMember has
    // already made that node current, so calls inside land in "o".
    writer.TransferMember("o", 0,
                          [&](JsonNode&)
                          {
                              // Adds an ordinary member to the current node, so it has to run
                              // inside the callback, and it comes first in the text because it is
                              // called first.
                              writer.SetVersion(2);
                              const uint32_t bits = 5;
                              writer.TransferUInt32(bits, "m_Bits");
                          });
    const std::string text = Print(writer);
    EXPECT_EQ(text, "{\"a\":-5,\"id\":\"0100000000000000\",\"s\":\"q\\\"x\",\"o\":{\"serializedVersion\":\"2\",\"m_Bits\":5}}");
    EXPECT_EQ(Print(writer), text) << "printing leaves the document as it was";

    JsonReadTransfer reader(text.c_str(), 0, MemLabel::TempAlloc, false);
    int32_t readA = 0;
    uint64_t readID = 0;
    EngineString readS;
    uint32_t readBits = 0;
    int32_t version = 0;
    reader.TransferSInt32(readA, "a");
    reader.TransferUInt64(readID, "id", kJsonMetaFlagHex64);
    reader.TransferString(readS, "s");
    // Reading takes a type name as well, which is used to look up old member names. The version
    // has to be asked for inside the callback, while "o" is the current node.
    reader.TransferMember("o", 0, "BitField",
                          [&](JsonNode&)
                          {
                              version = reader.GetSerializedVersion();
                              reader.TransferUInt32(readBits, "m_Bits");
                          });
    EXPECT_TRUE(reader.DidReadLastProperty());
    EXPECT_EQ(readA, -5);
    EXPECT_EQ(readID, 1u);
    EXPECT_EQ(readS, "q\"x");
    EXPECT_EQ(version, 2);
    EXPECT_EQ(readBits, 5u);
    EXPECT_EQ(reader.GetCurrentNode(), &reader.GetRoot()) << "every read restores the current node";
    EXPECT_EQ(reader.GetCurrentTypeName(), nullptr);
}

TEST(JsonTransfers, PrettyFormIndentsByFour)
{
    JsonWriteTransfer writer(0);
    writer.TransferMember("o", 0,
                          [&](JsonNode&)
                          {
                              const int32_t one = 1;
                              writer.TransferSInt32(one, "a");
                          });
    // Two levels give indents of 4 and 8 spaces. There is one space after each colon and no line
    // break at the end.
    EXPECT_EQ(Print(writer, true), "{\n    \"o\": {\n        \"a\": 1\n    }\n}");
}

TEST(JsonTransfers, OldNamesAreTriedUnderTheCurrentTypeNameOnly)
{
    // Says that member x of a Vector3f may be stored as m_OldX. It has to be registered before the
    // reads that rely on it.
    RegisterFieldRename("Vector3f", "m_OldX", "x");
    // The top level holds m_OldX too, so a lookup that ignored the type name would find 9. The
    // first element has just the old name and the second has both, where 5 must win over 6.
    const char* text = "{\"m_OldX\":9,\"list\":[{\"m_OldX\":2,\"y\":3,\"z\":4},{\"x\":5,\"m_OldX\":6}]}";
    JsonReadTransfer reader(text, 0, MemLabel::TempAlloc, false);
    float topLevel = -1.0f;
    reader.TransferFloat(topLevel, "x");
    EXPECT_FALSE(reader.DidReadLastProperty()) << "no type name at the top level";
    EXPECT_EQ(topLevel, -1.0f);

    dynamic_array<Vector3f> list;
    // While the elements are read the current type name is Vector3f, which is what lets the rename
    // apply to them.
    reader.TransferArray(list, "list");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0], Vector3f(2, 3, 4));
    EXPECT_EQ(list[1].x, 5.0f) << "the name itself comes first";
    // The array ends up with the memory label that was given to the reader.
    EXPECT_EQ(list.get_memory_label(), MemLabel::TempAlloc);

    // The transfer's own table is searched before the global one.
    FieldRenameMap own;
    // The key is the type with the current member name; the set holds the older names to try. The
    // map is handed over by pointer and is declared before the reader, so it outlives it.
    own[FieldRenameKey{"Owner", "m_Value"}].insert("m_Older");
    JsonReadTransfer second("{\"r\":{\"m_Older\":7}}", 0, MemLabel::TempAlloc, false);
    second.SetOwnRenameTable(&own);
    int32_t value = 0;
    second.TransferMember("r", 0, "Owner", [&](JsonNode&) { second.TransferSInt32(value, "m_Value"); });
    EXPECT_EQ(value, 7);
}

TEST(JsonTransfers, LookupsAreExactAndMissingMembersChangeNothing)
{
    JsonReadTransfer reader("{\"a\":1,\"arr\":[1]}", 0, MemLabel::TempAlloc, false);
    int32_t value = 5;
    // Names are compared with case, so "A" does not find "a".
    reader.TransferSInt32(value, "A");
    EXPECT_FALSE(reader.DidReadLastProperty());
    EXPECT_EQ(value, 5);
    EXPECT_NE(reader.GetMember("a"), nullptr);
    EXPECT_EQ(reader.GetMember("b"), nullptr);

    // In an array node each lookup takes the next element; past the end nothing.
    JsonNode* array = reader.GetMember("arr");
    ASSERT_NE(array, nullptr);
    // The name is ignored for an array, and the lookup moves a position forward. With one element
    // the second call finds nothing, and the third shows that the position does not wrap round to
    // the start.
    EXPECT_NE(reader.FindMember(array, "any"), nullptr);
    EXPECT_EQ(reader.FindMember(array, "any"), nullptr);
    EXPECT_EQ(reader.FindMember(array, "any"), nullptr);
}

TEST(JsonTransfers, SignedIntegerConversions)
{
    // An integer that fits 32 bits, signed or unsigned, keeps its bits: 3000000000 - 4294967296 =
    // -1294967296. Other numbers behave as a double cut to the range 0 to 4294967295: -2.5 and
    // -3000000000 give 0, 2.9 gives 2, and 5e9 gives 4294967295, whose bits are -1. A string is
    // read up to its first non-digit and keeps its low 32 bits, so "4294967301", which is 2^32 +
    // 5, gives 5. Everything else gives 0.
    const struct
    {
        const char* json;
        int32_t expected;
    } rows[] = {
        {"7", 7},
        {"3000000000", -1294967296},
        {"-2.5", 0},
        {"2.9", 2},
        {"\"42abc\"", 42},
        {"\"abc\"", 0},
        {"true", 0},
        {"null", 0},
        {"{}", 0},
        {"[1]", 0},
        {"-7", -7},
        {"5e9", -1},
        {"-3000000000", 0},
        {"\" -12x\"", -12},
        {"\"99999999999999999999\"", -1},
        {"\"4294967301\"", 5},
    };
    for (const auto& row : rows)
    {
        // Each row also expects the member to count as found, even where its value has no numeric
        // meaning and 0 is stored.
        bool found = false;
        EXPECT_EQ(ReadV<int32_t>(row.json, 99, 0, &found), row.expected) << row.json;
        EXPECT_TRUE(found) << row.json;
    }
    // Narrow types follow the same path and then drop the high bits: -3.5 becomes 0 as a negative
    // fraction, -3 stays, and 70000 - 65536 = 4464.
    EXPECT_EQ(ReadV<int8_t>("-3.5", 1), 0);
    EXPECT_EQ(ReadV<int8_t>("-3", 1), -3);
    EXPECT_EQ(ReadV<int16_t>("70000", 1), 4464);
}

TEST(JsonTransfers, UnsignedIntegerConversions)
{
    // Bytes keep the low eight bits: 300 - 256 = 44, and "258" gives 2. The boolean flag makes
    // true count as 1, where without it true gives 0; numbers still convert under the flag, so 1.9
    // gives 1.
    const struct
    {
        const char* json;
        uint32_t metaFlags;
        uint8_t expected;
    } bytes[] = {
        {"300", 0, 44},    {"true", kJsonMetaFlagBool, 1}, {"false", kJsonMetaFlagBool, 0}, {"true", 0, 0}, {"-1", 0, 0},
        {"\"258\"", 0, 2}, {"1.9", kJsonMetaFlagBool, 1},
    };
    for (const auto& row : bytes)
        EXPECT_EQ(ReadV<uint8_t>(row.json, 99, row.metaFlags), row.expected) << row.json << " flags " << row.metaFlags;
    EXPECT_EQ(ReadV<uint32_t>("4294967295", 1), 4294967295u);
    // Too large a number stops at the maximum and, in the next check, a negative one stops at 0;
    // neither wraps.
    EXPECT_EQ(ReadV<uint32_t>("5e9", 1), 4294967295u);
    EXPECT_EQ(ReadV<uint32_t>("-1", 1), 0u);
    EXPECT_EQ(ReadV<uint16_t>("true", 1, kJsonMetaFlagBool), 0u) << "only bytes are booleans";
}

TEST(JsonTransfers, SixtyFourBitConversions)
{
    // Unlike the narrower types, a 64-bit read leaves the value alone when it cannot convert.
    // Hexadecimal text is taken low byte first in either case, so FFFFFFFFFFFFFF7F is INT64_MAX.
    // It needs 16 valid digits, and what follows them is ignored.
    const struct
    {
        const char* json;
        uint32_t metaFlags;
        int64_t expected;
    } rows[] = {
        {"-9223372036854775808", 0, INT64_MIN},
        {"\"ffffffffffffffff\"", kJsonMetaFlagHex64, -1},
        {"\"FFFFFFFFFFFFFF7F\"", kJsonMetaFlagHex64, INT64_MAX},
        {"\"0100000000000000ignored\"", kJsonMetaFlagHex64, 1},
        // What leaves the value as it was: a malformed hexadecimal text, a number
        // that is no fitting integer, anything else.
        {"\"010000000000000\"", kJsonMetaFlagHex64, 42},
        {"\"01000000000000g0\"", kJsonMetaFlagHex64, 42},
        {"1", kJsonMetaFlagHex64, 42},
        {"9223372036854775808", 0, 42},
        {"1.5", 0, 42},
        {"\"5\"", 0, 42},
        {"true", 0, 42},
        {"null", 0, 42},
    };
    for (const auto& row : rows)
    {
        bool found = false;
        EXPECT_EQ(ReadV<int64_t>(row.json, 42, row.metaFlags, &found), row.expected) << row.json;
        // True for the rows that keep 42 as well, so a caller cannot learn from it whether the
        // value was taken.
        EXPECT_TRUE(found);
    }
    EXPECT_EQ(ReadV<uint64_t>("18446744073709551615", 3), UINT64_MAX);
    // A negative number keeps the start value 3 here, while the 32-bit read of -1 above stores 0.
    EXPECT_EQ(ReadV<uint64_t>("-1", 3), 3u);
}

TEST(JsonTransfers, FloatBoolAndStringConversions)
{
    // A number in quotes is read without its exponent, so "1e3" gives 1, while a bare number is
    // read in full. Null and an empty array give 0 and do not keep the start value.
    const struct
    {
        const char* json;
        float expected;
    } floats[] = {{"\"1.5\"", 1.5f}, {"\"1e3\"", 1.0f}, {"\"-.5\"", -0.5f}, {"0.25", 0.25f}, {"null", 0.0f}, {"[]", 0.0f}, {"3", 3.0f}};
    for (const auto& row : floats)
        EXPECT_EQ(ReadV<float>(row.json, 9.0f), row.expected) << row.json;
    EXPECT_EQ(ReadV<float>("1e300", 0.0f), std::numeric_limits<float>::infinity());
    // Text in quotes passes through float even for a double, so the result is 0.1 rounded to float
    // precision and not the nearest double.
    EXPECT_EQ(ReadV<double>("\"0.1\"", 0.0), double(0.1f));
    EXPECT_EQ(ReadV<double>("1e300", 0.0), 1e300);

    // The word "true" counts in any mix of case and other words are false. A number is true when
    // it is not zero, and null is false.
    const struct
    {
        const char* json;
        bool expected;
    } bools[] = {{"\"True\"", true}, {"\"TRUE\"", true}, {"\"yes\"", false}, {"0.0", false},
                 {"2", true},        {"false", false},   {"null", false}};
    // Starts from the opposite of the expected value, so a read that stored nothing would fail the
    // row.
    for (const auto& row : bools)
        EXPECT_EQ(ReadV<bool>(row.json, !row.expected), row.expected) << row.json;

    // Integers print exactly over the whole signed and unsigned 64-bit range, doubles with six
    // decimals. An object and null give the empty string, which replaces the start value "x".
    const struct
    {
        const char* json;
        const char* expected;
    } strings[] = {
        {"12", "12"},
        {"1.5", "1.500000"},
        {"false", "false"},
        {"{}", ""},
        {"null", ""},
        {"4294967295", "4294967295"},
        {"-9223372036854775808", "-9223372036854775808"},
        {"18446744073709551615", "18446744073709551615"},
    };
    for (const auto& row : strings)
        EXPECT_EQ(ReadV<EngineString>(row.json, "x"), EngineString(row.expected)) << row.json;
    EXPECT_EQ(ReadV<EngineString>("\"a\\u0000b\"", "x").size(), 3u) << "a string keeps its length";
}

TEST(JsonTransfers, ArrayMembers)
{
    dynamic_array<int32_t> values;
    const char* text = "{\"a\":[1,\"2\",3.7],\"n\":null,\"five\":5}";
    LogRecorder log;
    JsonReadTransfer reader(text, 0, MemLabel::TempAlloc, false);
    reader.TransferArray(values, "a");
    ASSERT_EQ(values.size(), 3u);
    // Elements convert by the same rules as single members: the string "2" gives 2 and 3.7 gives
    // 3.
    EXPECT_EQ(values[0], 1);
    EXPECT_EQ(values[1], 2);
    EXPECT_EQ(values[2], 3);
    // A number is no array: the three old elements stay and one error is logged, yet the member
    // counts as found. Null in the same place, read further down, empties the array without
    // needing any elements.
    reader.TransferArray(values, "five");
    EXPECT_TRUE(reader.DidReadLastProperty());
    EXPECT_EQ(values.size(), 3u);
    EXPECT_EQ(log.Count("Unexpected node type.", kLogTypeError), 1);
    reader.TransferArray(values, "n");
    EXPECT_TRUE(values.empty());

    std::vector<EngineString> strings;
    JsonReadTransfer words("{\"w\":[\"a\",1,true]}", 0, MemLabel::TempAlloc, false);
    words.TransferArray(strings, "w");
    ASSERT_EQ(strings.size(), 3u);
    EXPECT_EQ(strings[2], "true");

    // Writing: each element as "data", the array's flags inherited.
    JsonWriteTransfer writer(0);
    dynamic_array<uint8_t> flags;
    flags.push_back(1);
    flags.push_back(0);
    dynamic_array<int64_t> wide;
    wide.push_back(-1);
    // Elements are written with flags 0, but TransferMember ORs in the flags of the enclosing
    // entry. That is how the boolean flag reaches each byte in WriteNode and prints true and
    // false, and how -1 in the next array becomes sixteen f digits.
    writer.TransferArray(flags, "b", kJsonMetaFlagBool);
    writer.TransferArray(wide, "h", kJsonMetaFlagHex64);
    EXPECT_EQ(Print(writer), "{\"b\":[true,false],\"h\":[\"ffffffffffffffff\"]}");
}

TEST(JsonTransfers, SkippedMembersOnlyWithTheTransferFlag)
{
    // The member carries the skip flag in both rounds; it is left out just when the transfer was
    // also made with kJsonTransferSkipFlagged.
    for (const uint32_t flags : {0u, uint32_t(kJsonTransferSkipFlagged)})
    {
        const bool skips = flags != 0;
        JsonReadTransfer reader("{\"a\":3}", flags, MemLabel::TempAlloc, false);
        int32_t value = 0;
        reader.TransferSInt32(value, "a", kJsonMetaFlagSkip);
        EXPECT_EQ(value, skips ? 0 : 3);
        // A skipped read reports the member as not read, although the text holds it.
        EXPECT_EQ(reader.DidReadLastProperty(), !skips);

        JsonWriteTransfer writer(flags);
        // Writes the 3 that was read above, or, when skipping, returns before a node is made, so
        // the root prints as an empty object.
        writer.TransferSInt32(value, "a", kJsonMetaFlagSkip);
        EXPECT_EQ(Print(writer), skips ? "{}" : "{\"a\":3}");
    }
}

TEST(JsonTransfers, SerializedVersionIsLookedUpOncePerMember)
{
    JsonReadTransfer reader("{\"none\":{},\"text\":{\"serializedVersion\":\"2\"},\"number\":{\"serializedVersion\":2}}", 0,
                            MemLabel::TempAlloc, false);
    const struct
    {
        const char* member;
        int32_t expected;
    } rows[] = {{"none", 1}, {"text", 2}, {"number", 2}};
    // A member without a version counts as version 1; both the string "2", the form SetVersion
    // writes, and the number 2 give 2.
    for (const auto& row : rows)
    {
        int32_t version = 0;
        reader.TransferMember(row.member, 0, "T",
                              [&](JsonNode& node)
                              {
                                  version = reader.GetSerializedVersion();
                                  // With the members gone, the second call can answer correctly
                                  // just from what the first one stored. This changes the reader's
                                  // document, which does no harm here because each row uses its
                                  // own member.
                                  node.RemoveAllMembers();
                                  EXPECT_EQ(reader.GetSerializedVersion(), version) << "cached in the member's entry";
                              });
        EXPECT_EQ(version, row.expected) << row.member;
    }
}

TEST(JsonTransfers, WritingKeepsDuplicatesAndRefusesNonContainers)
{
    LogRecorder log;
    JsonWriteTransfer writer(0);
    const int32_t one = 1;
    const int32_t two = 2;
    writer.TransferSInt32(one, "a");
    // AddValue appends without looking for the name, so both members stay, in the order they were
    // written.
    writer.TransferSInt32(two, "a");
    writer.TransferMember("s", 0,
                          [&](JsonNode&)
                          {
                              // Turns the fresh object into a string, so the write after it has no
                              // container to go to: AddValue drops "lost" and logs the error, and
                              // "s" keeps its text.
                              writer.SetStringValue("text");
                              writer.TransferSInt32(one, "lost");
                          });
    EXPECT_EQ(Print(writer), "{\"a\":1,\"a\":2,\"s\":\"text\"}");
    EXPECT_EQ(log.Count("Unexpected node type.", kLogTypeError), 1);
}

TEST(JsonTransfers, NonFiniteValuesAreWrittenAsNullAndReadAsZero)
{
    JsonWriteTransfer writer(0);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    const int32_t one = 1;
    // A finite member comes first, so the test also shows that the nulls after it leave the rest
    // of the document intact.
    writer.TransferSInt32(one, "a");
    writer.TransferFloat(nan, "f");
    writer.TransferDouble(infinity, "d");
    const std::string text = Print(writer);
    EXPECT_EQ(text, "{\"a\":1,\"f\":null,\"d\":null}");
    JsonReadTransfer reader(text.c_str(), 0, MemLabel::TempAlloc, false);
    // Starts at 5 to show that null is read as 0 and does not keep the old value.
    float f = 5.0f;
    reader.TransferFloat(f, "f");
    EXPECT_EQ(f, 0.0f);
}

TEST(JsonTransfers, InPlaceParseReadsTheSameAsCopying)
{
    for (const bool inPlace : {false, true})
    {
        // A writable array made anew in each round, because parsing in place may overwrite it. The
        // \n escape takes two characters in the text and one in the value, so decoding changes the
        // length.
        char text[] = "{\"s\":\"a\\nb\",\"n\":[1,2]}";
        JsonReadTransfer reader(text, 0, MemLabel::TempAlloc, inPlace);
        EngineString s;
        dynamic_array<int32_t> n;
        reader.TransferString(s, "s");
        reader.TransferArray(n, "n");
        EXPECT_EQ(s, "a\nb");
        EXPECT_EQ(n.size(), 2u);
    }
}

namespace
{
// Random finite values of every exponent, from their bits.
template <class T, class Bits> dynamic_array<T> RandomFinite(std::mt19937_64& random, size_t count)
{
    dynamic_array<T> values(MemLabel::TempAlloc);
    while (values.size() < count)
    {
        // For float the 64-bit draw is cut to its low 32 bits. Bits must be as wide as T, since
        // the copy below takes sizeof(T) bytes from it.
        const Bits bits = static_cast<Bits>(random());
        T value;
        memcpy(&value, &bits, sizeof(value));
        // Drops infinities and NaNs, so the loop draws again until count values are kept; about
        // one double in 2048 and one float in 256 is refused.
        if (std::isfinite(value))
            values.push_back(value);
    }
    return values;
}

// Compares memory and not values, because 0.0 == -0.0 would hide a lost sign. The sizes are
// checked first, so memcmp stays within both arrays.
template <class T> bool SameBits(const dynamic_array<T>& a, const dynamic_array<T>& b)
{
    return a.size() == b.size() && memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0;
}

// The member "v" of a text of the given length, read as T (copying or in place).
template <class T> T ReadText(std::string text, T start, bool inPlace, bool* parsed = nullptr)
{
    // The text is taken by value, so a parse in place writes into this copy and not into the
    // caller's string. It also outlives the transfer, which may point into it.
    JsonReadTransfer transfer(text.data(), text.size(), 0, MemLabel::TempAlloc, inPlace);
    if (parsed != nullptr)
        *parsed = !transfer.GetRoot().IsNull();
    T value = start;
    transfer.Transfer(value, "v");
    return value;
}
} // namespace

// Every double and float comes back with its bits through one write and read:
// the reader converts each number's text correctly rounded.
TEST(JsonTransfers, NumbersComeBackBitForBitThroughOneWriteAndRead)
{
    std::mt19937_64 random(154);
    constexpr size_t kCount = 100000;
    dynamic_array<double> doubles = RandomFinite<double, uint64_t>(random, kCount);
    // Values of everyday size, up to a million either way; random bits spread over all exponents
    // and seldom fall there.
    dynamic_array<double> nearby(MemLabel::TempAlloc);
    std::uniform_real_distribution<double> range(-1e6, 1e6);
    for (size_t i = 0; i < kCount; ++i)
        nearby.push_back(range(random));
    nearby.push_back(173748.80203694594);
    dynamic_array<float> floats = RandomFinite<float, uint32_t>(random, kCount);
    // The same floats widened to double, which is exact. WriteDouble takes a double, so a float is
    // written in this form too, and reading it as a double must give the widened value back.
    dynamic_array<double> floatsAsDoubles(MemLabel::TempAlloc);
    for (float f : floats)
        floatsAsDoubles.push_back(f);

    JsonWriteTransfer writer(0);
    writer.TransferArray(doubles, "d");
    writer.TransferArray(nearby, "n");
    writer.TransferArray(floats, "f");
    writer.TransferArray(floatsAsDoubles, "fd");
    const std::string text = Print(writer);

    JsonReadTransfer reader(text.c_str(), 0, MemLabel::TempAlloc, false);
    dynamic_array<double> readDoubles(MemLabel::TempAlloc), readNearby(MemLabel::TempAlloc), readFloatsAsDoubles(MemLabel::TempAlloc);
    dynamic_array<float> readFloats(MemLabel::TempAlloc);
    reader.TransferArray(readDoubles, "d");
    reader.TransferArray(readNearby, "n");
    reader.TransferArray(readFloats, "f");
    reader.TransferArray(readFloatsAsDoubles, "fd");
    EXPECT_TRUE(SameBits(readDoubles, doubles));
    EXPECT_TRUE(SameBits(readNearby, nearby));
    EXPECT_TRUE(SameBits(readFloats, floats));
    EXPECT_TRUE(SameBits(readFloatsAsDoubles, floatsAsDoubles));
}

// Every spelling past the double range reads as the infinity of its sign (a
// float keeps it), whatever its exponent or digit count; a float member narrows
// by IEEE rounding.
TEST(JsonTransfers, NumbersPastTheRangeReadAsInfinity)
{
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    constexpr float kFloatInfinity = std::numeric_limits<float>::infinity();
    constexpr float kFloatMax = std::numeric_limits<float>::max();
    // Digits and exponent have to be weighed together: 1 with 400 zeros and e-400 is exactly 1, as
    // is a 1 in the 401st decimal place with e401. For floats the border lies between
    // 3.4028235e38, which rounds down to the largest float, and 3.4028236e38, which rounds up to
    // infinity.
    const struct
    {
        std::string json;
        double asDouble;
        float asFloat;
    } rows[] = {
        {"1e309", kInfinity, kFloatInfinity},
        {"10e308", kInfinity, kFloatInfinity},
        {"1.8e308", kInfinity, kFloatInfinity},
        {"-1e400", -kInfinity, -kFloatInfinity},
        {"0e400", 0.0, 0.0f},
        {"1" + std::string(400, '0'), kInfinity, kFloatInfinity},
        {"-1" + std::string(400, '0') + "e-400", -1.0, -1.0f},
        {"0." + std::string(400, '0') + "1e401", 1.0, 1.0f},
        {"1.7976931348623157e308", 1.7976931348623157e308, kFloatInfinity},
        {"3.4028235e38", 3.4028235e38, kFloatMax},
        {"-3.4028235e38", -3.4028235e38, -kFloatMax},
        {"3.4028236e38", 3.4028236e38, kFloatInfinity},
        {"1e-400", 0.0, 0.0f},
    };
    for (const auto& row : rows)
    {
        for (const bool inPlace : {false, true})
        {
            // Cuts the spelling to 40 characters, as some rows are over 400 long.
            SCOPED_TRACE(row.json.substr(0, 40) + (inPlace ? " in place" : ""));
            // Beside a string and a member after it, so that the spelling
            // keeps the rest of the text.
            const std::string text = "{\"s\":\"1e999\",\"v\":" + row.json + ",\"w\":[2]}";
            EXPECT_EQ(ReadText<double>(text, 5.0, inPlace), row.asDouble);
            EXPECT_EQ(ReadText<float>(text, 5.0f, inPlace), row.asFloat);
            // Reads the neighbours of the number: the string "1e999" must stay text, although it
            // looks like a number past the range, and the array after the number must still be
            // reached.
            JsonReadTransfer transfer(text.c_str(), 0, MemLabel::TempAlloc, false);
            EngineString s;
            dynamic_array<int32_t> w(MemLabel::TempAlloc);
            transfer.TransferString(s, "s");
            transfer.TransferArray(w, "w");
            EXPECT_EQ(s, "1e999");
            ASSERT_EQ(w.size(), 1u);
            EXPECT_EQ(w[0], 2);
        }
    }
    // Still invalid JSON, however large.
    for (const char* json : {"1e", "01e999", "1e999.5", "--1e999", "1e999e1"})
    {
        // Starts as true, so that the check below fails unless ReadText sets it.
        bool parsed = true;
        EXPECT_EQ(ReadText<double>(std::string("{\"v\":") + json + "}", 5.0, false, &parsed), 5.0) << json;
        EXPECT_FALSE(parsed) << json;
    }
}

// The text is its length's bytes: a NUL among them is invalid JSON, the
// encoding check stops at the end, and a boolean compares the whole string.
TEST(JsonTransfers, TextIsReadWithItsLength)
{
    for (const bool inPlace : {false, true})
    {
        bool parsed = false;
        EXPECT_EQ(ReadText<int32_t>(std::string("{\"v\":1}"), 0, inPlace, &parsed), 1);
        EXPECT_TRUE(parsed);
        for (const std::string& text :
             {std::string("123\0", 4), std::string("{\"v\":1}\0", 8), std::string("{\"v\":1\0}", 8), std::string("{\"v\":\"a\0b\"}", 11)})
        {
            // The start value 7 must survive. The lengths passed to std::string keep the NUL in
            // the text; without them the literal would end there and {"v":1} would be valid.
            EXPECT_EQ(ReadText<int32_t>(text, 7, inPlace, &parsed), 7);
            EXPECT_FALSE(parsed) << text.size();
        }
        // The string decodes to "true", a NUL and "x". A comparison that stopped at the NUL would
        // give true, so the expected answer is false from a start of true.
        EXPECT_FALSE(ReadText<bool>("{\"v\":\"true\\u0000x\"}", true, inPlace));
        EXPECT_TRUE(ReadText<bool>("{\"v\":\"tRuE\"}", false, inPlace));
    }
    // A string ending right after a lead byte, in an exact-size block: the
    // check reads nothing past it, and in place writes nothing past it (the
    // sanitizer sees the block's end; "\xDA was the fuzzer's).
    for (const std::string text : {"\"3.4028235e38f\xC3", "\"3.4028235e38f\xE2", "\"\xE2\x82", "\"\xF0", "\"\xF0\x9F\x98", "\"\xDA"})
    {
        for (const bool inPlace : {false, true})
        {
            // A std::string keeps a NUL after its last character, which would hide a read one byte
            // too far; this block ends with the text itself.
            std::unique_ptr<char[]> exact(new char[text.size()]);
            memcpy(exact.get(), text.data(), text.size());
            JsonReadTransfer transfer(exact.get(), text.size(), 0, MemLabel::TempAlloc, inPlace);
            EXPECT_TRUE(transfer.GetRoot().IsNull()) << text.size();
        }
    }
}

// A document many times the first block of its arena, with strings of every
// length around the eight-byte steps of the string scan, escapes and
// characters of two to four bytes at varied places, one string past any block
// size, and integers on both sides of the one-pass limit of 18 digits: read
// back whole, in place and copying.
TEST(JsonTransfers, LargeDocumentsReadBackWhole)
{
    // Characters that need an escape, characters of two, three and four bytes, a control
    // character, and a slash, which may stand unescaped.
    const char* const inserts[] = {"\"", "\\", "\n", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\x01", "/"};
    std::vector<std::string> strings;
    for (size_t i = 0; i < 4000; ++i)
    {
        // Lengths run from 0 to 40 and the letter changes with each string.
        std::string s(i % 41, static_cast<char>('a' + i % 26));
        // Puts the insert at the start, the middle or the end: for ten letters at 0, 5 or 10.
        // Lengths, positions and inserts repeat with different periods, so they meet in many
        // combinations.
        s.insert(s.size() * (i % 3) / 2, inserts[i % 8]);
        strings.push_back(s);
    }
    // One string of 3145728 characters.
    std::vector<std::string> huge{std::string(3 << 20, 'h')};
    dynamic_array<int64_t> signedValues(MemLabel::TempAlloc);
    dynamic_array<uint64_t> unsignedValues(MemLabel::TempAlloc);
    // 10^0 to 10^18, each with its neighbours and negated.
    for (int64_t power = 1;; power *= 10)
    {
        // For power 1000 this gives 999, 1000, 1001, -999, -1000 and -1001, so numbers on both
        // sides of each change in digit count are covered.
        for (const int64_t value : {power - 1, power, power + 1, -(power - 1), -power, -power - 1})
            signedValues.push_back(value);
        // Leaves before the next multiplication: 10^19 is past the int64_t maximum of about 9.22 *
        // 10^18, and signed overflow is undefined.
        if (power == 1000000000000000000)
            break;
    }
    signedValues.push_back(std::numeric_limits<int64_t>::max());
    signedValues.push_back(std::numeric_limits<int64_t>::min());
    // The last three lie above the int64_t maximum, so they are right only if the number is kept
    // as unsigned throughout.
    for (const uint64_t value : {uint64_t(999999999999999999), uint64_t(1000000000000000000), uint64_t(9999999999999999999u),
                                 uint64_t(10000000000000000000u), std::numeric_limits<uint64_t>::max()})
        unsignedValues.push_back(value);

    JsonWriteTransfer writer(0);
    writer.TransferArray(strings, "s");
    writer.TransferArray(huge, "h");
    writer.TransferArray(signedValues, "i");
    writer.TransferArray(unsignedValues, "u");
    const std::string text = Print(writer);

    for (const bool inPlace : {false, true})
    {
        SCOPED_TRACE(inPlace ? "in place" : "copying");
        // A new copy for each round, since the first or second parse may alter it; the printed
        // text stays as the source of both.
        std::vector<char> buffer(text.begin(), text.end());
        JsonReadTransfer reader(buffer.data(), buffer.size(), 0, MemLabel::TempAlloc, inPlace);
        std::vector<std::string> readStrings;
        std::vector<std::string> readHuge;
        dynamic_array<int64_t> readSigned(MemLabel::TempAlloc);
        dynamic_array<uint64_t> readUnsigned(MemLabel::TempAlloc);
        reader.TransferArray(readStrings, "s");
        reader.TransferArray(readHuge, "h");
        reader.TransferArray(readSigned, "i");
        reader.TransferArray(readUnsigned, "u");
        // Compared inside EXPECT_TRUE, so a failure reports the expression and does not print
        // megabytes of strings.
        EXPECT_TRUE(readStrings == strings);
        EXPECT_TRUE(readHuge == huge);
        EXPECT_TRUE(SameBits(readSigned, signedValues));
        EXPECT_TRUE(SameBits(readUnsigned, unsignedValues));
    }
}

// The nodes of a read document live in its arena; grown by an allocator of the
// engine's they move out of it by copy, and the document frees only what the
// memory manager handed out (the sanitizer sees a wrong free).
TEST(JsonTransfers, ReadDocumentsTakeNodesFromTheEngineToo)
{
    char text[] = "{\"a\":[1,2,3],\"b\":\"a string longer than its node\"}";
    JsonReadTransfer reader(text, 0, MemLabel::TempAlloc, true);
    // Points at the node inside the reader's document, so what is appended below becomes part of
    // that document.
    JsonNode* array = reader.GetMember("a");
    ASSERT_NE(array, nullptr);
    // Declared after the reader and so destroyed before it: the document still holds what this
    // allocator gave out and has to release it later without it.
    JsonAllocator engine;
    for (int i = 0; i < 100; ++i)
        array->PushBack(i, engine);
    JsonNode copied;
    copied.SetString("another string longer than its node", engine);
    // PushBack moves the node and leaves copied null; the string's memory now belongs to the array
    // element.
    array->PushBack(copied, engine);
    // Three elements from the text, 100 numbers and one string. Number i sits at index i + 3, so
    // index 102 holds 99 and the string is at 103.
    ASSERT_EQ(array->Size(), 104u);
    EXPECT_EQ((*array)[2].GetInt(), 3);
    EXPECT_EQ((*array)[102].GetInt(), 99);
    EXPECT_STREQ((*array)[103].GetString(), "another string longer than its node");
    EngineString b;
    // The growth of "a" must not have disturbed its neighbour, whose string still comes from the
    // parsed text.
    reader.TransferString(b, "b");
    EXPECT_EQ(b, "a string longer than its node");
}
