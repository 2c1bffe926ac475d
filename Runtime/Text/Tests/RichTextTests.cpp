// Rich-text markup: tag names without regard to ASCII case, values with
// quotes and low bytes, quads with their attributes, nesting, and the format
// stack's walk.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Text/RichText.h"

namespace
{
using TextRendering::ParseRichTextTag;
using TextRendering::RichTextTag;
using TextRendering::RichTextTagList;
using TextRendering::RichTextView;
using TextRendering::TextFormatStack;

// The view is a pointer and a length into text, so text has to live through the parse.
RichTextTagList Parse(const std::u16string& text)
{
    RichTextTagList tags(MemLabel::DynamicArray);
    ParseRichTextTag(RichTextView{text.data(), static_cast<int32_t>(text.size())}, tags);
    return tags;
}

// The format at each character, walking the tags as layout does.
std::vector<TextRendering::TextFormat> FormatsAt(const std::u16string& text, const RichTextTagList& tags)
{
    // White, size 16 and style 0 are the base format, which shows wherever no tag is open.
    TextFormatStack stack(ColorRGBA32(255, 255, 255, 255), 16, 0);
    std::vector<TextRendering::TextFormat> formats(text.size());
    size_t next = 0;
    for (int32_t i = 0; i < static_cast<int32_t>(text.size()); ++i)
    {
        // A tag applies from its own first character, so the markup's characters already carry the
        // new format. This is a loop because several tags can share a start, as a quad's opening
        // and closing records do.
        while (next < tags.size() && tags[next].start <= i)
            stack.ApplyTag(tags[next++]);
        formats[i] = stack.Top();
    }
    return formats;
}

TEST(RichText, TagsAndTheirRecords)
{
    struct Case
    {
        const char16_t* text;
        std::vector<std::pair<int32_t, int32_t>> startAndLength;
        std::vector<int32_t> flags;
    };
    // Each tag kind has one flag bit and a closing tag adds 0x8000. In "<B>x</b>" the opening tag
    // covers 0 to 2, and the closing one starts at 4 with length 4 and flags 0x8001. The rows with
    // empty lists show that one unpaired, crossed or unknown tag voids the whole text's markup:
    // "<b><x>a</b>" loses its well-formed pair too.
    const Case cases[] = {
        {u"<B>x</b>", {{0, 3}, {4, 4}}, {1, 0x8001}},
        {u"a<i>b</i>", {{1, 3}, {5, 4}}, {2, 0x8002}},
        {u"<size=20>x</size>", {{0, 9}, {10, 7}}, {8, 0x8008}},
        {u"<b=x>y</b>", {{0, 3}, {6, 4}}, {1, 0x8001}},
        {u"<color=red>x</color>", {{0, 11}, {12, 8}}, {4, 0x8004}},
        {u"<material=2>x</material>", {{0, 12}, {13, 11}}, {16, 0x8010}},
        {u"<", {}, {}},
        {u"<b", {}, {}},
        {u"x<", {}, {}},
        {u"<bold>x</bold>", {}, {}},
        {u"<b>x", {}, {}},
        {u"x</b>", {}, {}},
        {u"<b><i>x</b></i>", {}, {}},
        {u"<x>a", {}, {}},
        {u"<b><x>a</b>", {}, {}},
        {u"<width=3>a", {}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)));
        const RichTextTagList tags = Parse(c.text);
        // Stops the test here on a mismatch, because the loop indexes the expected lists by the
        // number of parsed tags.
        ASSERT_EQ(tags.size(), c.flags.size());
        for (size_t i = 0; i < tags.size(); ++i)
        {
            EXPECT_EQ(tags[i].start, c.startAndLength[i].first) << i;
            EXPECT_EQ(tags[i].length, c.startAndLength[i].second) << i;
            EXPECT_EQ(tags[i].flags, c.flags[i]) << i;
        }
    }
}

TEST(RichText, ColourValues)
{
    struct Case
    {
        const char16_t* text;
        ColorRGBA32 expected;
    };
    // The last two hex digits are alpha, so 80 gives 128. A value that can't be read, or whose
    // quotes don't match, gives white but keeps the tag, so each row still yields two tags.
    const Case cases[] = {
        {u"<color=#ff000080>x</color>", ColorRGBA32(255, 0, 0, 128)},
        {u"<color=red>x</color>", ColorRGBA32(255, 0, 0, 255)},
        {u"<color='red'>x</color>", ColorRGBA32(255, 0, 0, 255)},
        {u"<color=\"red\">x</color>", ColorRGBA32(255, 0, 0, 255)},
        {u"<color=notacolour>x</color>", ColorRGBA32(255, 255, 255, 255)},
        {u"<color='red\">x</color>", ColorRGBA32(255, 255, 255, 255)},
        // U+0172 keeps its low byte 0x72 'r': "red".
        {u"<color=\u0172ed>x</color>", ColorRGBA32(255, 0, 0, 255)},
    };
    for (const Case& c : cases)
    {
        const RichTextTagList tags = Parse(c.text);
        ASSERT_EQ(tags.size(), 2u);
        EXPECT_EQ(tags[0].format.color, c.expected);
    }
}

TEST(RichText, AQuadBetweenTwoLettersAppliesToItselfAlone)
{
    const std::u16string text = u"a<quad size=20 x=0.5 y=0 width=0.5 height=0.5 color=#00ff00ff>b";
    const RichTextTagList tags = Parse(text);
    ASSERT_EQ(tags.size(), 2u);
    EXPECT_EQ(tags[0].start, 1);
    // The tag covers the whole text except "a" and "b", hence the length less 2.
    EXPECT_EQ(tags[0].length, static_cast<int32_t>(text.size()) - 2);
    EXPECT_EQ(tags[0].flags, RichTextTag::kQuad | RichTextTag::kSize | RichTextTag::kColor);
    EXPECT_EQ(tags[0].format.size, 20);
    EXPECT_EQ(tags[0].format.quadX, 0.5f);
    EXPECT_EQ(tags[0].format.quadY, 0.0f);
    EXPECT_EQ(tags[0].format.quadWidth, 0.5f);
    EXPECT_EQ(tags[0].format.quadHeight, 0.5f);
    // A quad has no closing markup, so the parser adds a closing record of length 0 at the same
    // start. Walking the tags then pops the format at once, and "b" never sees it.
    EXPECT_EQ(tags[1].start, 1);
    EXPECT_EQ(tags[1].length, 0);
    EXPECT_EQ(tags[1].flags, tags[0].flags | RichTextTag::kClosing);

    TextFormatStack stack(ColorRGBA32(255, 255, 255, 255), 16, 0);
    stack.ApplyTag(tags[0]);
    EXPECT_EQ(stack.Top().size, 20);
    EXPECT_EQ(stack.Top().color, ColorRGBA32(0, 255, 0, 255));
    stack.ApplyTag(tags[1]);
    EXPECT_EQ(stack.Top().size, 16);
    // Depth 1 is the base format alone: closing the quad removed exactly what it had pushed.
    EXPECT_EQ(stack.Depth(), 1u);
}

TEST(RichText, TheStackCarriesNestedFormats)
{
    const std::u16string text = u"<b>a<i><size=30><color=#0000ffff>b</color></size>c</i></b>d";
    const RichTextTagList tags = Parse(text);
    // Four opening and four closing tags.
    ASSERT_EQ(tags.size(), 8u);
    const auto formats = FormatsAt(text, tags);
    // "a" stands at 3, behind the three characters of "<b>". The searches find the ">" before a
    // letter, so 1 is added to reach the letter.
    const size_t a = 3, b = text.find(u">b<") + 1, c = text.find(u">c<") + 1, d = text.size() - 1;
    EXPECT_EQ(formats[a].style, 1);
    // Styles combine as bits: bold 1 and italic 2 give 3. The size and colour tags leave the style
    // alone.
    EXPECT_EQ(formats[b].style, 3);
    EXPECT_EQ(formats[b].size, 30);
    EXPECT_EQ(formats[b].color, ColorRGBA32(0, 0, 255, 255));
    EXPECT_EQ(formats[c].style, 3);
    // Closing the size tag brings back 16, while bold and italic are still open.
    EXPECT_EQ(formats[c].size, 16);
    EXPECT_EQ(formats[d].style, 0);
}

TEST(RichText, NamesAndValuesStepByStep)
{
    const std::u16string text = u"<SIZE=12>";
    const RichTextView view{text.data(), static_cast<int32_t>(text.size())};
    int32_t position = 0;
    // Starts as true so that the check below proves the call writes it.
    bool closing = true;
    EXPECT_EQ(TextRendering::ParseRichTextTagName(view, position, closing), 3);
    EXPECT_FALSE(closing);
    // The name ends at the "=" at index 5. The value call starts from there and stops on the ">"
    // at index 8, so the two calls share position as their cursor.
    EXPECT_EQ(position, 5);
    EXPECT_EQ(TextRendering::ParseRichTextTagValue(view, position, false), "12");
    EXPECT_EQ(position, 8);

    const std::u16string attributes = u"x=1 y";
    const RichTextView attributeView{attributes.data(), static_cast<int32_t>(attributes.size())};
    position = 0;
    EXPECT_EQ(TextRendering::ParseRichTextAttributeName(attributeView, position), 6);
    EXPECT_EQ(position, 1);
    // Index 4 is the "y", which has no "=" after it. A failed call leaves the position where it
    // was.
    position = 4;
    EXPECT_EQ(TextRendering::ParseRichTextAttributeName(attributeView, position), -1) << "a name must be followed by =";
    EXPECT_EQ(position, 4);
}
} // namespace
