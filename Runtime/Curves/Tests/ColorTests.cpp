/*
 * Checks the HTML colour parser against a table of texts, and the active colour space with and
 * without a settings source. Parsing is judged by both the returned flag and the colour written.
 */
#include "Runtime/Curves/Color.h"
#include "Runtime/Curves/ColorSpace.h"

#include <gtest/gtest.h>

#include <ostream>

// Lets failed comparisons print a colour; the casts make the channels appear as numbers instead of
// characters.
static std::ostream& operator<<(std::ostream& out, const ColorRGBA32& c)
{
    return out << '(' << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ", " << int(c.a) << ')';
}

TEST(ParseHtmlColor, ValidAndInvalidTexts)
{
    const ColorRGBA32 white(255, 255, 255, 255);
    struct Case
    {
        const char* text;
        bool ok;
        ColorRGBA32 expected;
    };
    // Short forms double each digit, so the a in #f00a becomes 0xAA = 170. Names ignore case but
    // must match whole: a trailing space is enough to reject one.
    const Case cases[] = {
        {"#F00", true, {255, 0, 0, 255}},
        {"#f00a", true, {255, 0, 0, 170}},
        {"#ff000080", true, {255, 0, 0, 128}},
        {"#12aBcD", true, {0x12, 0xAB, 0xCD, 255}},
        {"#000000", true, {0, 0, 0, 255}},
        {"MAGENTA", true, {255, 0, 255, 255}},
        {"red", true, {255, 0, 0, 255}},
        {"LightBlue", true, {173, 216, 230, 255}},
        {"darkblue", true, {0, 0, 160, 255}},
        {"grey", true, {128, 128, 128, 255}},
        {"aqua", true, {0, 255, 255, 255}},
        {"brown", true, {165, 42, 42, 255}},
        // Rejected texts leave opaque white.
        {"#12345", false, white},
        {"#1", false, white},
        {"#12", false, white},
        {"#1234567", false, white},
        {"#123456789", false, white},
        {"#", false, white},
        {"#GG0000", false, white},
        {"#12 456", false, white},
        {"gray", false, white},
        {"red ", false, white},
        {"", false, white},
        {"0xff0000", false, white},
    };
    for (const Case& c : cases)
    {
        // Starts from a colour that no case expects, so an output left unwritten is noticed, also
        // for rejected texts.
        ColorRGBA32 out(1, 2, 3, 4);
        EXPECT_EQ(ParseHtmlColor(c.text, out), c.ok) << c.text;
        EXPECT_EQ(out, c.expected) << c.text;
    }
    ColorRGBA32 out(1, 2, 3, 4);
    EXPECT_FALSE(ParseHtmlColor(nullptr, out));
    EXPECT_EQ(out, white);
}

namespace
{
class FakeSettings : public IActiveColorSpaceSource
{
public:
    int32_t GetActiveColorSpace() const override { return kLinearColorSpace; }
};
} // namespace

// The first check needs a process in which no source has been installed yet. The source is a local
// object, so it is taken out again before it goes out of scope.
TEST(ActiveColorSpace, IsUninitializedUntilTheSettingsExist)
{
    EXPECT_EQ(GetActiveColorSpace(), kUninitializedColorSpace);
    FakeSettings settings;
    SetActiveColorSpaceSource(&settings);
    EXPECT_EQ(GetActiveColorSpace(), kLinearColorSpace);
    SetActiveColorSpaceSource(nullptr);
    EXPECT_EQ(GetActiveColorSpace(), kUninitializedColorSpace);
}
