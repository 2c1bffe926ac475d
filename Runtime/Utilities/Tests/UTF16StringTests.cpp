/*
 * Tests how a UTF-16 string fills, copies, borrows and drops its units. Conversion is checked
 * against hand-written units and against the conversion function itself, so the string class
 * cannot drift from it. The borrowing tests replace the managed runtime with two functions reading
 * a plain struct; the fixture installs them before each of its tests and removes them after. The
 * last test uses no fixture, because it needs the table of calls to be absent.
 */
#include "Runtime/Utilities/UTF16String.h"

#include "Runtime/Utilities/UnicodeConversion.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/Utilities/Tests/CaptureLog.h"

namespace
{
std::vector<UTF16Char> UnitsOf(const UTF16String& s)
{
    // An empty string gives a null pointer and length 0; adding 0 to null is valid in C++, so the
    // result is an empty vector.
    return std::vector<UTF16Char>(s.GetData(), s.GetData() + s.GetLength());
}
} // namespace

TEST(UTF16String, ConvertsUTF8)
{
    struct Case
    {
        // Printed when a row fails, since the loop runs on through the remaining rows.
        const char* name;
        const char* utf8;
        std::vector<UTF16Char> units;
    } const cases[] = {
        {"ascii", "Korva", {'K', 'o', 'r', 'v', 'a'}},
        {"two and three bytes", "\xC3\xA9\xE2\x82\xAC", {0x00E9, 0x20AC}},
        {"outside the basic plane", "a\xF0\x9F\x98\x80z", {'a', 0xD83D, 0xDE00, 'z'}},
        {"only four-byte characters", "\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF", {0xD83D, 0xDE00, 0xDBFF, 0xDFFF}},
        {"above U+10FFFF", "\xF4\x90\x80\x80", {}},
        {"cut inside a three-byte sequence", "ab\xE2\x82", {'a', 'b'}},
        {"illegal 0xC0",
         "a\xC0"
         "b",
         {}},
        {"stray continuation byte", "\x80", {}},
        {"overlong three bytes", "\xE0\x80\x80", {}},
        {"encoded surrogate", "\xED\xA0\x80", {}},
        // A tail that is illegal already fails the whole text, not only itself.
        {"0xFF at the end", "a\xFF", {}},
        {"overlong start at the end", "\xC3\xA9\xE2\x82\xAC\xF0\x80", {}},
    };
    for (const Case& c : cases)
    {
        UTF16String s(c.utf8, MemLabel::UTF16String);
        EXPECT_EQ(UnitsOf(s), c.units) << c.name;
        // Units are counted, not bytes or characters: \"a\", a four-byte emoji and \"z\" are 6
        // bytes and 3 characters but give 4 units.
        EXPECT_EQ(s.GetLength(), int32_t(c.units.size())) << c.name;
        // Every non-empty text allocates its buffer, even when it converts to nothing.
        EXPECT_TRUE(s.OwnsData()) << c.name;
    }
}

// The string and the conversion function decode with one rule: the same units
// for the same bytes, the same refusals.
TEST(UTF16String, DecodesAsTheConversionFunctionDoes)
{
    const char* const texts[] = {
        "a\xFF",        "\xC3\xA9\xE2\x82\xAC\xF0\x80", "ok\xF0\x9F\x98", "A\xC3", "\xF0", "A\xE0\x80", "\xFE",
        "\xED\xA0\x80", "a\xF0\x9F\x98\x80z",           "plain",
    };
    for (const char* text : texts)
    {
        const size_t bytes = strlen(text);
        // One unit per byte is the most the function can write. After a refusal the count is 0, so
        // the resize below leaves an empty vector, which is what the string must show too.
        std::vector<uint16_t> expected(bytes);
        size_t count = 0;
        ConvertUTF8ToUTF16(text, bytes, expected.data(), count);
        expected.resize(count);
        UTF16String s(text, MemLabel::UTF16String);
        EXPECT_EQ(UnitsOf(s), expected) << testing::PrintToString(text);
    }
}

TEST(UTF16String, EmptyTextOwnsNothing)
{
    // Both texts end in the constructor's early return, before any allocation.
    for (const char* text : {"", static_cast<const char*>(nullptr)})
    {
        UTF16String s(text, MemLabel::UTF16String);
        EXPECT_EQ(s.GetData(), nullptr);
        EXPECT_EQ(s.GetLength(), 0);
        EXPECT_FALSE(s.OwnsData());
    }
}

TEST(UTF16String, CopyOwnsItsOwnBufferUnderItsLabel)
{
    UTF16String original("copy me", MemLabel::UTF16String);
    UTF16String copy(original, MemLabel::Utility);
    // Different addresses with equal units show a deep copy. If the pointer were shared, both
    // destructors would free the same block.
    EXPECT_NE(copy.GetData(), original.GetData());
    EXPECT_EQ(UnitsOf(copy), UnitsOf(original));
    EXPECT_TRUE(copy.OwnsData());
    EXPECT_EQ(copy.GetLabel(), MemLabel::Utility);

    UTF16String empty("", MemLabel::UTF16String);
    UTF16String emptyCopy(empty, MemLabel::UTF16String);
    EXPECT_EQ(emptyCopy.GetData(), nullptr);
    EXPECT_FALSE(emptyCopy.OwnsData());
}

namespace
{
// A managed string as the fake runtime lays it out: length, then characters.
struct TarvicStringFake
{
    int32_t length;
    // Room for eight units is enough here, as the longest text used has three.
    UTF16Char chars[8];
};

int32_t FakeLength(TarvicString* s)
{
    // The managed pointer is really the address of a fake, put there by AsManaged, so casting back
    // gives the original struct.
    return reinterpret_cast<TarvicStringFake*>(s)->length;
}
UTF16Char* FakeChars(TarvicString* s)
{
    return reinterpret_cast<TarvicStringFake*>(s)->chars;
}

const ManagedStringCalls kFakeCalls = {FakeLength, FakeChars};

struct ManagedRuntime : testing::Test
{
    void SetUp() override { SetManagedStringCalls(&kFakeCalls); }
    // The table is global to the process, so leaving it installed would make the test that expects
    // no managed runtime depend on test order.
    void TearDown() override { SetManagedStringCalls(nullptr); }
};

TarvicString* AsManaged(TarvicStringFake& s)
{
    return reinterpret_cast<TarvicString*>(&s);
}
} // namespace

TEST_F(ManagedRuntime, BorrowPointsAtTheManagedCharactersWithoutOwningThem)
{
    TarvicStringFake managed{3, {'a', 'b', 'c'}};
    // Starting from an owned text makes the borrow go through freeing a buffer first.
    UTF16String s("owned first", MemLabel::UTF16String);
    s.BorrowManagedString(AsManaged(managed));
    EXPECT_EQ(s.GetData(), managed.chars);
    EXPECT_EQ(s.GetLength(), 3);
    EXPECT_FALSE(s.OwnsData());

    // A copy of a borrowed string owns its characters.
    UTF16String copy(s, MemLabel::UTF16String);
    EXPECT_TRUE(copy.OwnsData());
    EXPECT_NE(copy.GetData(), managed.chars);
    // Changing the managed characters after the copy shows that the copy does not read through to
    // them.
    managed.chars[0] = 'z';
    EXPECT_EQ(copy.GetData()[0], 'a');
}

TEST_F(ManagedRuntime, BorrowOfNullOrEmptyLeavesTheStringEmpty)
{
    TarvicStringFake empty{0, {}};
    for (TarvicString* managed : {static_cast<TarvicString*>(nullptr), AsManaged(empty)})
    {
        // The string starts with text, so the empty result comes from the borrow and not from
        // construction.
        UTF16String s("text", MemLabel::UTF16String);
        s.BorrowManagedString(managed);
        EXPECT_EQ(s.GetData(), nullptr);
        EXPECT_EQ(s.GetLength(), 0);
        EXPECT_FALSE(s.OwnsData());
    }
}

TEST(UTF16String, BorrowWithoutAManagedRuntimeIsAnError)
{
    TarvicStringFake managed{1, {'x'}};
    UTF16String s("text", MemLabel::UTF16String);
    std::string log = CaptureLog([&] { s.BorrowManagedString(AsManaged(managed)); });
    EXPECT_NE(log.find("no managed runtime"), std::string::npos) << log;
    // The old text is gone although the borrow failed, because the owned buffer is freed before
    // the runtime is looked up.
    EXPECT_EQ(s.GetLength(), 0);
}
