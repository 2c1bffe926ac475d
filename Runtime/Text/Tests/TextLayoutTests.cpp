// Text layout over a hand-made static font (whole-number metrics, so every
// position is known) and over the dynamic DejaVu font: the mesh generator's
// edge cases, the layout cache with its expiry and the module's life, and the
// UI text generator's best fit, offsets and error bits.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <memory>
#include <string>

#include "Runtime/Callbacks/GlobalCallbacks.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Persistence/LoadedObjectQueue.h"
#include "Runtime/Player/PlayerLoopCallbacks.h"
#include "Runtime/Text/FontAtlas.h"
#include "Runtime/Text/ITextRendering.h"
#include "Runtime/Text/NativeTextGenerator.h"
#include "Runtime/Text/Tests/FontTestSupport.h"
#include "Runtime/Text/TextMeshGenerator.h"
#include "Runtime/Text/TextMeshGeneratorCache.h"
#include "Runtime/Time/TimeManager.h"
#include "tools/TestSupport/FakeRealClock.h"
#include "tools/TestSupport/LogCapture.h"

namespace
{
using TextRendering::Font;
using TextRendering::FontContent;
using TextRendering::TextMeshGenerator;

// The comma expression installs the environment during static initialisation, before the tests
// run. The stored true only gives the call a variable to hang on.
const bool s_TextLayoutEnvironment = (InstallTestEnvironmentOnce<font_testing::FontClassesEnvironment>(), true);

// The static test font: size 10, ascent 8, descent -2, line spacing 12;
// letters and digits advance 6 with a 5 x 8 glyph on the baseline, "W" 12,
// the space 3, "\u00e9" 6; the pairs ("a", "b") and ("\u00e9", "b") kern by
// 2 and 1.
constexpr float kLetter = 6.0f;
constexpr float kSpace = 3.0f;

class TextLayoutTest : public font_testing::FontTest
{
protected:
    // Builds the font in memory, without a file or an atlas texture, so each expected position in
    // the tests follows from the numbers set here.
    Font& MakeTestFont()
    {
        Font& font = MakeStaticFont(10);
        font.SetLineSpacing(12.0f);
        FontContent& content = font.GetContent();
        content.m_Ascent = 8.0f;
        content.m_Descent = -2.0f;
        auto add = [&](uint32_t ch, float advance, float width)
        {
            TextRendering::CharacterInfo info;
            info.index = ch;
            // The rectangle starts 8 above the baseline and has a negative height, so it reaches
            // down to the baseline. Layout y grows downwards from the line's top, so with an
            // ascent of 8 the quad spans y 0 to 8.
            info.vert = Rectf(0.0f, 8.0f, width, -8.0f);
            // The glyphs share one texture square, so a test can expect the same corners for each
            // letter the font has.
            info.uv = Rectf(0.0f, 0.0f, 0.1f, 0.1f);
            info.advance = advance;
            content.m_CharacterRects.push_back(info);
        };
        for (uint32_t ch = 'a'; ch <= 'z'; ++ch)
            add(ch, kLetter, 5.0f);
        for (uint32_t ch = 'A'; ch <= 'Z'; ++ch)
            add(ch, ch == 'W' ? 12.0f : kLetter, ch == 'W' ? 11.0f : 5.0f);
        for (uint32_t ch = '0'; ch <= '9'; ++ch)
            add(ch, kLetter, 5.0f);
        add(' ', kSpace, 0.0f);
        add(0xE9, kLetter, 5.0f);
        content.m_KerningValues.values.push_back({{'a', 'b'}, 2.0f});
        content.m_KerningValues.values.push_back({{0xE9, 'b'}, 1.0f});
        // Sorting and building the lookup come after the last addition, since an entry pushed
        // later would miss both.
        content.m_KerningValues.Sort();
        font.BuildCharacterLookup();
        return font;
    }
};

// One layout with its output array.
struct Layout
{
    // Runs the whole layout on construction: the text is converted, the vertices are sized, then
    // Generate and LayoutCharacters run in that order. Tests only read the results afterwards.
    Layout(Font& font, const std::u16string& text, const TextMeshGenerator::Settings& settings = {}, size_t vertices = 0)
        : utf16(ToUtf8(text).c_str()), output(MemLabel::DynamicArray)
    {
        // Four vertices for each character and four for the end of the text, so "ab c" gets 4 * 4
        // + 4 = 20. The array is sized up front because the generator writes into it.
        output.resize_initialized(vertices != 0 ? vertices : text.size() * 4 + 4, TextRendering::MakeDefaultUIVertex());
        generator = std::make_unique<TextMeshGenerator>(utf16, font.GetContent(), settings, output);
        generator->Generate();
        fits = generator->LayoutCharacters(&errors);
    }
    // Encodes each 16-bit unit by itself, so the text must hold no surrogate pairs. U+00E9 becomes
    // the two bytes C3 A9: 0xE9 >> 6 is 3 and 0xE9 & 0x3F is 0x29.
    static std::string ToUtf8(const std::u16string& text)
    {
        std::string out;
        for (char16_t c : text)
        {
            if (c < 0x80)
                out += static_cast<char>(c);
            else if (c < 0x800)
            {
                out += static_cast<char>(0xC0 | (c >> 6));
                out += static_cast<char>(0x80 | (c & 0x3F));
            }
            else
            {
                out += static_cast<char>(0xE0 | (c >> 12));
                out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                out += static_cast<char>(0x80 | (c & 0x3F));
            }
        }
        return out;
    }
    const Vector2f& Cursor(int32_t i) const { return generator->GetCursorPositions()[static_cast<size_t>(i)]; }
    // Takes a vertex index, not a character index: the quad of character i starts at 4 * i.
    const Vector3f& Vertex(int32_t i) const { return output[static_cast<size_t>(i)].position; }

    // The text and the vertices are declared before the generator made from them, so they are
    // constructed first and destroyed after it.
    UTF16String utf16;
    dynamic_array<UIVertex> output;
    std::unique_ptr<TextMeshGenerator> generator;
    uint32_t errors = 0;
    bool fits = false;
};

// Alignment 0 is left, 1 centred and 2 right, as the wrap cases show. A maxWidth of 0 sets no
// limit, so such a text breaks only at its line feeds.
TextMeshGenerator::Settings Aligned(int32_t alignment, float maxWidth = 0.0f)
{
    TextMeshGenerator::Settings settings;
    settings.alignment = alignment;
    settings.maxWidth = maxWidth;
    return settings;
}

TEST_F(TextLayoutTest, AnEmptyTextIsOneEmptyLineAndEveryCharacterWritesOneQuadPlusTheEnd)
{
    Font& font = MakeTestFont();
    const Layout empty(font, u"");
    EXPECT_TRUE(empty.fits);
    // The end of the text has a quad and a cursor of its own, so even an empty text needs four
    // vertices.
    EXPECT_EQ(empty.generator->GetVertexCount(), 4);
    EXPECT_EQ(empty.generator->GetCursorPositions().size(), 1u);
    ASSERT_EQ(empty.generator->GetLines().size(), 1u);
    EXPECT_EQ(empty.generator->GetTextExtents().width, 0.0f);
    EXPECT_EQ(empty.generator->GetTextExtents().height, 10.0f) << "ascent plus descent";

    const Layout text(font, u"ab c");
    // Four characters and the end make five quads, but only "a", "b" and "c" get two triangles of
    // three indices each.
    EXPECT_EQ(text.generator->GetVertexCount(), 4 * 5);
    EXPECT_EQ(text.generator->GetCursorPositions().size(), 5u);
    EXPECT_EQ(text.generator->GetIndices(0).size(), 6u * 3) << "the space and the end show nothing";
    EXPECT_EQ(text.Cursor(1).y, 0.0f) << "cursors stand at the line's top";
    EXPECT_EQ(text.Vertex(0).y, 0.0f) << "glyph quads reach from the top to the baseline";
    EXPECT_EQ(text.Vertex(3).y, 8.0f);
}

TEST_F(TextLayoutTest, WrapsBreakWhereTheRulesSay)
{
    Font& font = MakeTestFont();
    struct Case
    {
        const char* name;
        std::u16string text;
        TextMeshGenerator::Settings settings;
        bool fits;
        size_t lines;
        int32_t secondLineStart;
        // Cursor x of the first character and of the second line's first.
        float firstX;
        float secondX;
    };
    // Aligned lines are placed around x = 0: a right-aligned line starts at minus its width and a
    // centred one at minus half of it. So "ab" (12) starts at -6 and "cdef" (24) at -12. In the
    // tab case "cd" ends at 12, which is itself a stop, so the tab runs on to 24.
    const Case cases[] = {
        // "W" alone is wider than the limit: an empty line, then "W" alone.
        {"a first character wider than the limit", u"W", Aligned(0, 10.0f), false, 2, 0, 0.0f, 0.0f},
        // "cd" (12) + space (3) + "e" passes 20: the first line ends at "cd",
        // right-aligned by its edge, not the space's.
        {"word, space, word", u"cd ef", Aligned(2, 20.0f), true, 2, 3, -12.0f, -12.0f},
        // The tab stops at 24 and counts: the first line ends there.
        {"word, tab, word", u"cd\tef", Aligned(2, 30.0f), true, 2, 3, -24.0f, -12.0f},
        // Trailing spaces before a line break count for the right edge.
        {"trailing spaces before a line break", u"cd  \nef", Aligned(2), true, 2, 5, -18.0f, -12.0f},
        {"centred", u"ab\ncdef", Aligned(1), true, 2, 3, -6.0f, -12.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Layout layout(font, c.text, c.settings);
        EXPECT_EQ(layout.fits, c.fits);
        ASSERT_EQ(layout.generator->GetLines().size(), c.lines);
        // For "W" the first line is empty, so both lines start at character 0. That character's
        // one cursor stands on the second line, at y 12.
        const int32_t second = layout.generator->GetLines()[1].startCharIdx;
        EXPECT_EQ(second, c.secondLineStart);
        EXPECT_EQ(layout.Cursor(0).x, c.firstX);
        EXPECT_EQ(layout.Cursor(c.text == u"W" ? 0 : second).x, c.secondX);
        EXPECT_EQ(layout.Cursor(c.text == u"W" ? 0 : second).y, 12.0f) << "the second line's top";
    }
    // "cd" is 12 wide and the two spaces add 6, so the extents start at -18 and are 18 wide.
    const Layout trailing(font, u"cd  \nef", Aligned(2));
    EXPECT_EQ(trailing.generator->GetTextExtents().width, 18.0f);
    EXPECT_EQ(trailing.generator->GetTextExtents().x, -18.0f);
}

TEST_F(TextLayoutTest, KerningCrossesSpacesAndLineBreaksAndAnInlineQuadClearsIt)
{
    Font& font = MakeTestFont();
    // The left edge of "b"'s quad against its cursor.
    auto kerned = [&](const std::u16string& text, int32_t index, bool richText = false)
    {
        TextMeshGenerator::Settings settings;
        settings.richText = richText;
        const Layout layout(font, text, settings);
        // The test glyphs start at x 0, so what is left between the quad and its cursor is the
        // kerning alone.
        return layout.Vertex(index * 4).x - layout.Cursor(index).x;
    };
    // Kerning moves the glyph's quad but not the cursor: the centred "ab" above still measures 12.
    EXPECT_EQ(kerned(u"ab", 1), 2.0f);
    EXPECT_EQ(kerned(u"a b", 2), 2.0f);
    EXPECT_EQ(kerned(u"a\nb", 2), 2.0f);
    // The pair has a direction: ("a", "b") is in the table, ("b", "a") is not.
    EXPECT_EQ(kerned(u"ba", 1), 0.0f);
    // After a character beyond ASCII, and across the plain layout's chunks.
    EXPECT_EQ(kerned(u"\u00e9b", 1), 1.0f);
    EXPECT_EQ(kerned(u"\u00e9 b", 2), 1.0f);
    // The pair falls on indices 63 and 64, the last "a" and the "b".
    EXPECT_EQ(kerned(std::u16string(64, u'a') + u"b", 64), 2.0f);
    const std::u16string quad = u"a<quad width=1 height=1>b";
    // The markup's characters keep their places in the index, so "b" is the last character of the
    // whole string. The quad stands between "a" and "b" and breaks the pair.
    EXPECT_EQ(kerned(quad, static_cast<int32_t>(quad.size()) - 1, true), 0.0f);

    TextMeshGenerator::Settings rich;
    rich.richText = true;
    const Layout layout(font, quad, rich);
    // Character 1 is the "<" that opens the quad and carries its advance: width 1 times the size
    // 10.
    EXPECT_EQ(layout.generator->GetAdvances()[1], 10.0f) << "a quad as high as the size, as wide as its rectangle";
    // The baseline is at 8 and the quad is 10 high, so its top is 2 above the line's top.
    EXPECT_EQ(layout.Vertex(4).y, -2.0f) << "standing on the baseline";
    // Three visible quads: "a", the inline quad and "b". The rest of the markup draws nothing.
    EXPECT_EQ(layout.generator->GetIndices(0).size(), 6u * 3);
}

// Glyph quads get their texture corners and their format's colour, and only
// those; every other byte of the caller's vertices stays (a best fit lays out
// into the vertices of its previous try). One letter per quad: w white, r red,
// z a white glyph the font lacks (texture corners all 0); "." a quad
// that must keep the marker vertex.
TEST_F(TextLayoutTest, GlyphQuadsWriteTextureCornersAndColourAndLeaveTheRestOfTheVertices)
{
    Font& font = MakeTestFont();
    struct Case
    {
        std::u16string text;
        std::string quads;
    };
    // The strings have one letter for each character and one for the end. In the second case the
    // opening tag fills 17 places, then come "ab", 9 places for the closing tag and the space,
    // "cd" and the end: 31 quads in all.
    const Case cases[] = {
        {u"ab cd\tef\ngh", "ww.ww.ww.ww."},
        {u"<color=#ff0000ff>ab</color> cd", std::string(17, '.') + "rr" + std::string(9, '.') + "ww."},
        {u"ab\u0416cd", "wwzww."},
    };
    // The marker's colour and texture coordinates are values no expected glyph has, so a vertex
    // that was written by mistake, or missed, shows up.
    UIVertex marker = TextRendering::MakeDefaultUIVertex();
    marker.color = ColorRGBA32(1, 2, 3, 4);
    marker.uv0 = Vector2f(7.0f, 7.0f);
    marker.uv1 = Vector2f(5.0f, 5.0f);
    // The corners in vertex order: 0 and 1 are the quad's top, 2 and 3 its bottom. The top takes
    // the texture rectangle's y plus its height, 0.1.
    const Vector2f glyphUv[4] = {{0.0f, 0.1f}, {0.1f, 0.1f}, {0.1f, 0.0f}, {0.0f, 0.0f}};
    for (const Case& c : cases)
    {
        const UTF16String text(Layout::ToUtf8(c.text).c_str());
        dynamic_array<UIVertex> output(MemLabel::DynamicArray);
        output.resize_initialized(c.text.size() * 4 + 4, marker);
        TextMeshGenerator::Settings settings;
        settings.richText = true;
        TextMeshGenerator generator(text, font.GetContent(), settings, output);
        generator.Generate();
        generator.LayoutCharacters();
        ASSERT_EQ(generator.GetVertexCount(), static_cast<int32_t>(c.quads.size()) * 4);
        for (size_t v = 0; v < output.size(); ++v)
        {
            const UIVertex& vertex = output[v];
            const char code = v / 4 < c.quads.size() ? c.quads[v / 4] : '.';
            const ColorRGBA32 color = code == 'r'                  ? ColorRGBA32(255, 0, 0, 255)
                                      : code == 'w' || code == 'z' ? ColorRGBA32(255, 255, 255, 255)
                                                                   : marker.color;
            // A missing glyph is still written, with zero corners and the text's colour, whereas a
            // space or a markup character leaves the marker alone.
            const Vector2f uv = code == '.' ? marker.uv0 : code == 'z' ? Vector2f(0.0f, 0.0f) : glyphUv[v % 4];
            EXPECT_TRUE(vertex.color == color && vertex.uv0.x == uv.x && vertex.uv0.y == uv.y)
                << Layout::ToUtf8(c.text) << ": vertex " << v;
            // The second coordinates come from the marker, the normal and the tangent from the
            // default vertex, and none of them may change.
            EXPECT_TRUE(vertex.uv1.x == 5.0f && vertex.normal.z == -1.0f && vertex.tangent.w == -1.0f) << "vertex " << v;
        }
    }
}

TEST_F(TextLayoutTest, ATooLongTextIsCutOnceAndALineBelowTheLimitDropsTheRest)
{
    Font& font = MakeTestFont();
    {
        LogCapture capture;
        // 20000 characters would need 80004 vertices. The cut leaves 16382 * 4 + 4 = 65532, whose
        // indices still fit into the 16-bit index type.
        const std::u16string text(20000, u'a');
        const Layout layout(font, text);
        EXPECT_EQ(LogCapture::Count("String too long for TextMeshGenerator. Cutting off characters."), 1);
        EXPECT_EQ(layout.generator->GetCharacterCount(), 16382);
        EXPECT_EQ(layout.generator->GetVertexCount(), 65532);
    }
    // Baselines at 8, 20 and 32, bottoms at 10, 22 and 34.
    TextMeshGenerator::Settings settings;
    // The second line's bottom at 22 is within 25, the third's at 34 is not. So "a", "b" and their
    // two line feeds stay, which makes four cursors.
    settings.maxHeight = 25.0f;
    const Layout cut(font, u"a\nb\nc", settings);
    EXPECT_FALSE(cut.fits);
    EXPECT_EQ(cut.generator->GetCursorPositions().size(), 4u) << "stops before the third line's first character";
    EXPECT_EQ(cut.generator->GetVertexCount(), 4 * 5) << "one quad beyond the kept characters";
    EXPECT_EQ(cut.generator->GetLines().size(), 2u);
    // The dropped line's triangles go with it (the fuzz entry found them
    // pointing past the written vertices).
    ASSERT_EQ(cut.generator->GetIndices(0).size(), 6u * 2);
    // Index 16 would belong to the extra quad, which shows nothing, so the triangles have to stay
    // within the first four quads.
    for (uint16_t index : cut.generator->GetIndices(0))
        EXPECT_LT(index, 4 * 4);

    // The third line is now laid out in full, yet the result still reports that the text does not
    // fit. Five characters and the end make six quads.
    settings.keepOverflowingLines = true;
    const Layout kept(font, u"a\nb\nc", settings);
    EXPECT_FALSE(kept.fits);
    EXPECT_EQ(kept.generator->GetVertexCount(), 4 * 6);
    EXPECT_EQ(kept.generator->GetLines().size(), 3u);
}

TEST_F(TextLayoutTest, SnappingAtGlyphScaleTwoKeepsHalfPixelsAndWidensUnpaddedGlyphsByAQuarter)
{
    Font& font = MakeDynamicFont(13);
    // Without padding around the glyph the layout widens the quad itself, which the last two
    // checks measure.
    font.GetContent().m_CharacterPadding = 0;
    TextMeshGenerator::Settings settings;
    settings.snapToPixels = true;
    settings.glyphScale = 2.0f;
    settings.fontSize = 13;
    // The limit makes the text wrap, so the tops of later lines are checked as well as the first.
    // The assertion on the line count guards this.
    settings.maxWidth = 90.0f;
    const Layout layout(font, u"Level 12\tOne tap. Wrapped words", settings);
    // True for multiples of 0.5. A negative multiple gives a remainder of -0, which compares equal
    // to 0.
    auto half = [](float v) { return std::fmod(v * 2.0f, 1.0f) == 0.0f; };
    const auto& cursors = layout.generator->GetCursorPositions();
    for (size_t i = 0; i < cursors.size(); ++i)
    {
        EXPECT_TRUE(half(cursors[i].x) && half(cursors[i].y)) << i;
        EXPECT_TRUE(half(layout.generator->GetAdvances()[i])) << i;
    }
    for (const UILineInfo& line : layout.generator->GetLines())
        EXPECT_TRUE(half(line.topY));
    ASSERT_GT(layout.generator->GetLines().size(), 1u);
    Rectf vert, uv;
    bool flipped = false;
    font.GetCharacterRenderInfo('L', 13, 0, vert, uv, flipped, nullptr, 2.0f);
    ASSERT_GT(vert.width, 0.0f);
    // Rounds to the nearest half: an x of 0.7 becomes floor(1.9) / 2 = 0.5.
    const float left = std::floor(vert.x * 2.0f + 0.5f) / 2.0f;
    // The quad grows by a quarter to the left of the snapped edge. At glyph scale 2 that is half a
    // texel of the atlas.
    EXPECT_EQ(layout.Vertex(0).x, cursors[0].x + left - 0.25f);
    // The texture edge moves by the same half texel, in an atlas 256 wide. The sign follows the
    // width, so a mirrored rectangle grows outwards too.
    EXPECT_EQ(layout.output[1].uv0.x, uv.x + uv.width + (uv.width >= 0 ? 0.5f : -0.5f) / 256.0f);
}

TEST_F(TextLayoutTest, ATabSizeOfZeroAdvancesNothingButStillCounts)
{
    Font& font = MakeTestFont();
    TextMeshGenerator::Settings settings;
    settings.tabSize = 0;
    const Layout layout(font, u"a\tb", settings);
    EXPECT_EQ(layout.generator->GetAdvances()[1], 0.0f);
    // "b" follows "a" directly at 6, but the tab still has its own cursor and quad: three
    // characters and the end give 16 vertices.
    EXPECT_EQ(layout.Cursor(2).x, kLetter);
    EXPECT_EQ(layout.generator->GetVertexCount(), 16);

    // With stops every 4 spaces (12) the tab moves "b" to the first stop.
    const Layout four(font, u"a\tb");
    EXPECT_EQ(four.Cursor(2).x, 12.0f);
    EXPECT_EQ(four.generator->GetAdvances()[1], 12.0f - kLetter);
}

TEST_F(TextLayoutTest, AMaterialPastTheEighthIsWarnedAboutAndBecomesTheFirst)
{
    Font& font = MakeTestFont();
    LogCapture capture;
    TextMeshGenerator::Settings settings;
    settings.richText = true;
    const Layout layout(font, u"<material=9>a</material><material=2>b</material>", settings);
    EXPECT_EQ(LogCapture::Count("Only 8 materials are allowed per TextMesh."), 1);
    // The count reaches from material 0 to the highest one used, 2, so it includes material 1,
    // which has no text here.
    EXPECT_EQ(layout.generator->GetMaterialCount(), 3);
    // "a" asked for material 9 and its two triangles landed with material 0, while "b" kept
    // material 2.
    EXPECT_EQ(layout.generator->GetIndices(0).size(), 6u);
    EXPECT_EQ(layout.generator->GetIndices(2).size(), 6u);
}

TEST_F(TextLayoutTest, SizesNoIntHoldsAreHeldToTheIntRange)
{
    // Sizes and tab widths come from scenes, markup and scripts.
    const struct
    {
        float value;
        int32_t expected;
    } cases[] = {{2.7f, 2}, {-2.7f, -2}, {3.0e9f, INT32_MAX}, {-3.0e9f, INT32_MIN}, {NAN, 0}, {INFINITY, INT32_MAX}};
    // Converting a NaN or a float beyond the int range is undefined behaviour in C++, so the
    // function needs a fixed answer for each: the nearer limit, or 0 for NaN.
    for (const auto& c : cases)
        EXPECT_EQ(TextRendering::TruncateToInt(c.value), c.expected) << c.value;

    Font& font = MakeTestFont();
    TextMeshGenerator::Settings settings;
    // Extreme tab, size and scale values together. Only the quad count is checked, 19 characters
    // and the end, because the positions mean nothing here.
    settings.tabSize = INT32_MAX;
    settings.richText = true;
    settings.scaleFactor = 1.0e30f;
    const Layout layout(font, u"a\t<size=40>b</size>", settings);
    EXPECT_EQ(layout.generator->GetVertexCount(), 4 * 20);
}

// ---- The cache and the module ----

class TextCacheTest : public TextLayoutTest
{
protected:
    void SetUp() override
    {
        TextLayoutTest::SetUp();
        m_Time = std::make_unique<TimeManager>(&m_Clock);
        SetGlobalTimeManager(m_Time.get());
    }
    void TearDown() override
    {
        // The cache is flushed while the fonts and the device still exist, since the base TearDown
        // destroys them. The global pointer is cleared before the manager behind it is freed.
        TextRendering::FlushTextMeshGenerators();
        SetGlobalTimeManager(nullptr);
        m_Time.reset();
        TextLayoutTest::TearDown();
    }
    // One frame for the cache's expiry. The clock moves first, so that Update sees a new time.
    void NextFrame()
    {
        m_Clock.Advance(0.02);
        m_Time->Update();
    }
    // The reference belongs to the cache and dies when the entry is collected or flushed, so a
    // test may compare addresses only while the entries live.
    static TextRendering::TextMeshGeneratorCacheEntry& Get(const char* text, Font* font,
                                                           const TextRendering::TextMeshSettings& settings = {})
    {
        return TextRendering::GetTextMeshGenerator(UTF16String(text), font, settings);
    }

    FakeRealClock m_Clock;
    std::unique_ptr<TimeManager> m_Time;
};

TEST_F(TextCacheTest, EqualSettingsShareAnEntryAndAnyDifferenceMakesANewOne)
{
    Font& font = MakeTestFont();
    TextRendering::TextMeshSettings settings;
    auto& first = Get("Level 12", &font, settings);
    EXPECT_EQ(&Get("Level 12", &font, settings), &first);
    EXPECT_EQ(TextRendering::GetTextMeshGeneratorCount(), 1u);
    // One setting changes at a time and is put back afterwards, so each new entry is due to a
    // single difference: alpha, tab size, then text. With the first entry that makes four.
    settings.color.a = 254;
    EXPECT_NE(&Get("Level 12", &font, settings), &first);
    settings.color.a = 255;
    settings.tabSize = 3.0f;
    EXPECT_NE(&Get("Level 12", &font, settings), &first);
    settings.tabSize = 4.0f;
    EXPECT_NE(&Get("Level 13", &font, settings), &first);
    EXPECT_EQ(TextRendering::GetTextMeshGeneratorCount(), 4u);
    // The request finds an entry stored under another anchor, and adds none of its own.
    settings.anchor = 9;
    EXPECT_EQ(&Get("Level 12", &font, settings), &first) << "anchor 9 matches any placement";

    const Mesh* mesh = first.GetMesh();
    ASSERT_NE(mesh, nullptr);
    // Eight characters and the end, four vertices each.
    EXPECT_EQ(mesh->GetVertexData().GetVertexCount(), 4u * 9);
    EXPECT_EQ(mesh->GetVertexData().GetChannelMask(), 13u);
    EXPECT_EQ(mesh->GetSubMeshCount(), 1);
    EXPECT_EQ(mesh->GetHideFlags(), 61u);
    EXPECT_NE(mesh->GetMeshFlags() & Mesh::kUploadUsageBit, 0);
    // A box's extent is half its size, hence half the text's width.
    EXPECT_EQ(mesh->GetLocalAABB().m_Extent.x, first.GetTextRect().width / 2.0f);
}

// The last hit is tried first by the request's bytes: it must answer only
// the same font, settings and text, and go with its entry.
TEST_F(TextCacheTest, TheLastHitAnswersOnlyItsOwnRequestAndGoesWithItsEntry)
{
    Font& font = MakeTestFont();
    // The two fonts have the same content, so only which font it is can tell the requests apart.
    Font& other = MakeTestFont();
    TextRendering::TextMeshSettings settings;
    auto& first = Get("Level 12", &font, settings);
    EXPECT_NE(&Get("Level 12", &other, settings), &first);
    EXPECT_EQ(&Get("Level 12", &font, settings), &first);
    EXPECT_NE(&Get("Level 21", &font, settings), &first) << "same length, other text";
    EXPECT_EQ(&Get("Level 12", &font, settings), &first);
    settings.glyphScale = 2.0f;
    EXPECT_NE(&Get("Level 12", &font, settings), &first);
    settings.glyphScale = 1.0f;
    // -0 and 0 compare equal but differ in their bytes, so a comparison by bytes misses here and
    // the comparison by value has to find the entry.
    settings.wrapWidth = -0.0f;
    EXPECT_EQ(&Get("Level 12", &font, settings), &first) << "-0 is the same wrap width";
    // The first entry, the other font's, "Level 21" and the one with glyph scale 2. The -0 request
    // added none.
    EXPECT_EQ(TextRendering::GetTextMeshGeneratorCount(), 4u);

    // The last hit expires; the same request then builds a new entry.
    for (int frame = 0; frame < 6; ++frame)
        NextFrame();
    TextRendering::GarbageCollectTextMeshGenerators();
    EXPECT_EQ(TextRendering::GetTextMeshGeneratorCount(), 0u);
    // The text's length and the count are checked rather than the address, because a new entry may
    // be given the memory of the expired one.
    EXPECT_EQ(Get("Level 12", &font, settings).GetText().GetLength(), 8);
    EXPECT_EQ(TextRendering::GetTextMeshGeneratorCount(), 1u);
    TextRendering::FlushTextMeshGenerators();
    // Asks for exactly what was hit last before the flush. If the flush did not forget that entry,
    // this call would answer with a destroyed one.
    Get("Level 12", &font, settings);
    EXPECT_EQ(TextRendering::GetTextMeshGeneratorCount(), 1u);
}

// The walk starts past the last hit; its remembered place goes stale when
// earlier entries expire, and a request without placement still takes the
// first match in list order.
TEST_F(TextCacheTest, RequestsFindTheirEntriesPastTheLastHitAndAfterEarlierOnesExpire)
{
    Font& font = MakeTestFont();
    // Requested once and never again, so it is the only entry to expire after the six frames
    // below.
    Get("gone", &font);
    const char* const kept[] = {"B", "C", "D", "E"};
    TextRendering::TextMeshGeneratorCacheEntry* entries[4] = {};
    for (int frame = 0; frame < 6; ++frame)
    {
        NextFrame();
        for (int i = 0; i < 4; ++i)
            entries[i] = &Get(kept[i], &font);
        // The last hit sits third, so its place names another entry once "gone" expires.
        Get("D", &font);
    }
    // "D" is at index 3 while "gone" stands first and at 2 afterwards, so the remembered place 3
    // now belongs to "E".
    TextRendering::GarbageCollectTextMeshGenerators();
    ASSERT_EQ(TextRendering::GetTextMeshGeneratorCount(), 4u);
    // The order jumps forwards and backwards, so some entries lie before the last hit and the
    // search has to come round to them. The second round repeats this from a different last hit.
    for (int round = 0; round < 2; ++round)
        for (int i : {1, 0, 3, 2, 0})
            EXPECT_EQ(&Get(kept[i], &font), entries[i]) << kept[i];

    TextRendering::TextMeshSettings placed;
    placed.anchor = 2;
    auto& right = Get("X", &font, placed);
    Get("between", &font);
    placed.anchor = 0;
    auto& left = Get("X", &font, placed);
    // Makes "between" the last hit, which lies between the two "X" entries. A search that began
    // there would meet the left one first.
    Get("between", &font);
    TextRendering::TextMeshSettings anyPlacement;
    anyPlacement.anchor = 9;
    EXPECT_EQ(&Get("X", &font, anyPlacement), &right) << "the first in list order, not the one past the last hit";
    EXPECT_NE(&left, &right);
    // The four kept entries, the two placed "X" and "between". The request without placement added
    // none.
    EXPECT_EQ(TextRendering::GetTextMeshGeneratorCount(), 7u);
}

TEST_F(TextCacheTest, EntriesExpireAfterFiveIdleFramesAndFlushesEmptyTheCache)
{
    Font& font = MakeTestFont();
    Get("idle", &font);
    for (int frame = 0; frame < 6; ++frame)
    {
        NextFrame();
        Get("kept", &font);
        TextRendering::GarbageCollectTextMeshGenerators();
        // "idle" was last used before the loop. At frame index 4 it has been idle for five frames
        // and stays; at 5 it has been idle for six and goes. "kept" is requested in each frame and
        // survives.
        EXPECT_EQ(TextRendering::GetTextMeshGeneratorCount(), frame < 5 ? 2u : 1u) << frame;
    }
    TextRendering::FlushTextMeshGenerators();
    EXPECT_EQ(TextRendering::GetTextMeshGeneratorCount(), 0u);
}

TEST_F(TextCacheTest, SizesAreCappedAndAStaticFontWarnsOnceAboutOverrides)
{
    Font& dynamicFont = MakeDynamicFont(16);
    TextRendering::TextMeshSettings settings;
    settings.fontSize = 600;
    // The stored settings show the capped size, not the 600 that was asked for.
    EXPECT_EQ(Get("A", &dynamicFont, settings).GetSettings().fontSize, 500);

    Font& font = MakeTestFont();
    LogCapture capture;
    settings.fontSize = 20;
    auto& entry = Get("A", &font, settings);
    EXPECT_EQ(&Get("A", &font, settings), &entry);
    EXPECT_EQ(LogCapture::Count("Font size and style overrides are only supported for dynamic fonts."), 1);
    // The test font has size 10, so asking for 20 is an override. The entry stores 0 instead, yet
    // the same request finds it again and logs no second warning.
    EXPECT_EQ(entry.GetSettings().fontSize, 0);
}

TEST_F(TextCacheTest, CursorQueriesClampTheIndexAndFindCharactersByPoint)
{
    Font& font = MakeTestFont();
    auto& entry = Get("ab\ncd", &font);
    const Rectf area(0.0f, 0.0f, 100.0f, 100.0f);
    // Five characters give cursors 0 to 5, so 99 is held to 5, the end of the text on the second
    // line. A negative index is held to 0.
    EXPECT_EQ(entry.GetCursorPosition(area, 99).x, entry.GetCursorPosition(area, 5).x);
    EXPECT_EQ(entry.GetCursorPosition(area, 99).y, 12.0f);
    EXPECT_EQ(entry.GetCursorPosition(area, -3).x, 0.0f);
    EXPECT_EQ(entry.GetCursorPosition(area, -3).y, 0.0f);
    // "b" covers x 6 to 12 on the first line, so 7 falls on index 1.
    EXPECT_EQ(entry.GetCursorIndexAtPosition(area, Vector2f(7.0f, 4.0f)), 1);
    EXPECT_EQ(entry.GetCursorIndexAtPosition(area, Vector2f(50.0f, 4.0f)), 2) << "past a line's end: its line break";
    // The second line starts at y 12, so 16 is on it, and its first character "c" has index 3,
    // after the line feed.
    EXPECT_EQ(entry.GetCursorIndexAtPosition(area, Vector2f(1.0f, 16.0f)), 3);
    EXPECT_EQ(entry.GetCursorIndexAtPosition(area, Vector2f(1.0f, 90.0f)), 5) << "below the text: its end";
    EXPECT_EQ(entry.GetCursorIndexAtPosition(area, Vector2f(9.0f, -20.0f)), 0) << "above: 0";
}

TEST_F(TextCacheTest, AMissingFontBuildsAnEmptyMeshAndAnswersIndexZero)
{
    // No built-in resources in this program: no font at all.
    auto& entry = Get("Level 12", nullptr);
    // Even without a font the entry has a mesh, just an empty one, so a caller need not test for
    // null.
    ASSERT_NE(entry.GetMesh(), nullptr);
    EXPECT_EQ(entry.GetMesh()->GetVertexData().GetVertexCount(), 0u);
    EXPECT_EQ(entry.GetTextRect().width, 0.0f);
    EXPECT_EQ(entry.GetCursorIndexAtPosition(Rectf(), Vector2f(10.0f, 10.0f)), 0);
    EXPECT_EQ(entry.GetCursorPosition(Rectf(), 3).x, 0.0f);
}

TEST_F(TextCacheTest, TheModuleLivesFromEngineStartToCleanUpAndRunsTheExpiryInTheFrame)
{
    TextRendering::CreateTextRenderingModule();
    TextRendering::ITextRendering* module = GetITextRendering();
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(GetPlayerLoopCallbacks().textRenderingHook, &TextRendering::GarbageCollectTextMeshGenerators);
    Font& font = MakeTestFont();
    auto& entry = module->GetTextMeshGenerator(UTF16String("ab"), font, {});
    EXPECT_EQ(module->GetCursorPosition(entry, Rectf(), 1).x, kLetter);
    EXPECT_EQ(TextRendering::GetTextMeshGeneratorCount(), 1u);
    LoadedObjectQueue queue(MemLabel::Serialization);
    // Runs the callbacks of a loaded scene by hand. The entry taken above is gone afterwards and
    // must not be used.
    GetGlobalCallbacks().sceneLoaded.Invoke(1, queue, 0);
    EXPECT_EQ(TextRendering::GetTextMeshGeneratorCount(), 0u) << "a scene load flushes";
    // Fills the cache again, so that the last check shows destroying the module empties it.
    module->GetTextMeshGenerator(UTF16String("ab"), font, {});
    TextRendering::DestroyTextRenderingModule();
    EXPECT_EQ(GetITextRendering(), nullptr);
    EXPECT_EQ(TextRendering::GetTextMeshGeneratorCount(), 0u);
}

// ---- The UI text generator ----

TextGenerationSettings UISettings(int32_t fontSize, float width, float height)
{
    TextGenerationSettings settings;
    settings.fontSize = fontSize;
    settings.lineSpacing = 1.0f;
    settings.scaleFactor = 1.0f;
    // The extents are the area the text is laid out in. A middle pivot puts the origin at its
    // centre, so a width of 100 runs from -50 to 50.
    settings.generationExtents = Vector2f(width, height);
    settings.pivot = Vector2f(0.5f, 0.5f);
    return settings;
}

struct Populated
{
    // Without a font the content passed is null, which Populate answers with false and an error
    // bit. layouts counts the layout passes, which is how the best-fit test tells a search from a
    // single layout.
    Populated(Font* font, const char* text, const TextGenerationSettings& settings)
    {
        valid = TextRendering::NativeTextGenerator::Populate(record, EngineString(text), font != nullptr ? &font->GetContent() : nullptr,
                                                             ColorRGBA32(255, 255, 255, 255), settings, error, &layouts);
    }
    TextGeneratorRecord record;
    uint32_t error = 0;
    int32_t layouts = 0;
    bool valid = false;
};

TEST_F(TextLayoutTest, BestFitSearchesOnlyWhereAnAxisIsBoundedAndRaisesAMaximumBelowTheMinimum)
{
    Font& font = MakeDynamicFont(16);
    const float spacing = font.GetLineSpacing();
    struct Case
    {
        const char* name;
        int32_t minSize, maxSize, horizontal, vertical;
        bool searches;
        int32_t size;
    };
    // A size of 0 means the chosen size is not checked, as it depends on the font's real glyphs.
    // With the minimum above the maximum both become 30, so there is nothing to search. With both
    // overflows on nothing limits the text, and the requested 14 stays.
    const Case cases[] = {
        {"minimum above maximum", 30, 10, 0, 0, false, 30},
        {"both overflows", 10, 40, 1, 1, false, 14},
        {"one overflow", 10, 40, 1, 0, true, 0},
        {"both bounded", 10, 40, 0, 0, true, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TextGenerationSettings settings = UISettings(14, 100.0f, 30.0f);
        settings.resizeTextForBestFit = true;
        settings.resizeTextMinSize = c.minSize;
        settings.resizeTextMaxSize = c.maxSize;
        settings.horizontalOverflow = c.horizontal;
        settings.verticalOverflow = c.vertical;
        const Populated result(&font, "One tap.", settings);
        ASSERT_TRUE(result.valid);
        // More than one pass means a search ran. Sizes 10 to 40 are 31 candidates, so halving
        // takes at most 5 steps, and with the first and last layouts the bound is 7.
        EXPECT_EQ(result.layouts > 1, c.searches);
        // The first layout is at the requested size, then the bisection,
        // then the chosen size once more.
        EXPECT_LE(result.layouts, static_cast<int32_t>(std::ceil(std::log2(31.0))) + 2);
        if (c.size != 0)
        {
            // The font's line spacing belongs to its own size 16, so it is scaled by c.size / 16
            // and then cut to a whole number.
            EXPECT_EQ(result.record.lines[0].height, static_cast<int32_t>(spacing * static_cast<float>(c.size) / 16.0f));
        }
    }
}

TEST_F(TextLayoutTest, UITextCapsSizesCountsRecordsAndPlacesTabStops)
{
    Font& font = MakeDynamicFont(16);
    const Populated big(&font, "A", UISettings(600, 1000.0f, 1000.0f));
    // 600 is held to 500, which shows in the line height.
    EXPECT_EQ(big.record.lines[0].height, static_cast<int32_t>(font.GetLineSpacing() * 500.0f / 16.0f));

    const Populated empty(&font, "", UISettings(14, 100.0f, 30.0f));
    EXPECT_TRUE(empty.valid);
    EXPECT_EQ(empty.record.characters.size(), 1u);
    EXPECT_EQ(empty.record.vertices.size(), 4u);
    EXPECT_EQ(empty.record.lines.size(), 1u);

    const Populated full(&font, "Level 12", UISettings(14, 100.0f, 30.0f));
    // The end of the text has a character record as well as a quad, so the two counts match when
    // everything fits.
    EXPECT_EQ(full.record.vertices.size(), 4 * full.record.characters.size());
    const Populated cut(&font, "a\nb\nc\nd", UISettings(14, 100.0f, 30.0f));
    // Four lines don't fit into a height of 30. The cut text has one quad more than it has
    // character records.
    EXPECT_EQ(cut.record.vertices.size(), 4 * (cut.record.characters.size() + 1));

    const Populated tab(&font, "a\tb", UISettings(14, 200.0f, 30.0f));
    const float space = font.GetCharacterAdvance(' ', 14, 0);
    // The stop is four spaces wide, cut to whole pixels. Measuring from the first character
    // removes the anchor's offset.
    const float stop = static_cast<float>(static_cast<int32_t>(4.0f * space));
    EXPECT_FLOAT_EQ(tab.record.characters[2].cursorPos.x - tab.record.characters[0].cursorPos.x, stop);
    for (const UICharInfo& info : tab.record.characters)
        EXPECT_EQ(info.cursorPos.x, std::floor(info.cursorPos.x)) << "whole pixels, the offset too";

    TextGenerationSettings unbounded = UISettings(14, 100.0f, 30.0f);
    unbounded.horizontalOverflow = 1;
    const Populated area(&font, "a long line that passes the area's width", unbounded);
    // Unless updateBounds is set, the extents are the area plus a small margin, even when the text
    // runs past the area. Horizontal overflow keeps it on one line.
    EXPECT_EQ(area.record.extents.x, 100.0f + 0.0001f);
    EXPECT_EQ(area.record.extents.y, 30.0f + 0.0001f);
    EXPECT_EQ(area.record.lines.size(), 1u);
    unbounded.updateBounds = true;
    const Populated measured(&font, "a long line that passes the area's width", unbounded);
    // With updateBounds the text itself is measured, so the width passes the area's 100.
    EXPECT_GT(measured.record.extents.x, 100.0f);
}

TEST_F(TextLayoutTest, UITextAnchorsWithThePivotAndReportsItsErrorBits)
{
    Font& font = MakeDynamicFont(16);
    // Upper right with pivot 0: the text's right edge at the area's right edge.
    TextGenerationSettings settings = UISettings(14, 100.0f, 30.0f);
    settings.textAnchor = 2;
    settings.pivot = Vector2f(0.0f, 0.0f);
    const Populated upperRight(&font, "Level", settings);
    // The last record is the end of the text, so its cursor marks the text's right edge. One pixel
    // is allowed for the snapping to whole pixels.
    const UICharInfo& end = upperRight.record.characters.back();
    EXPECT_NEAR(end.cursorPos.x, 100.0f, 1.0f);
    // The records' y grows upwards, unlike the layout's: with the pivot at 0 the area's top is 30.
    EXPECT_EQ(upperRight.record.lines[0].topY, 30.0f);
    settings.textAnchor = 7;
    settings.pivot = Vector2f(0.5f, 0.5f);
    const Populated lowerCentre(&font, "Level", settings);
    // Worked numbers for anchor 7: a text 20 wide from x -10 is already centred, so x stays 0. The
    // area's lower edge is 15 below its middle, so a text 16 high starts at 15 - 16 = -1.
    const Vector2f offset =
        TextRendering::GetTextAnchorOffset(Vector2f(100.0f, 30.0f), Rectf(-10.0f, 0.0f, 20.0f, 16.0f), 7, Vector2f(0.5f, 0.5f), true);
    EXPECT_EQ(offset.x, 0.0f);
    EXPECT_EQ(offset.y, 15.0f - 16.0f);
    // Centred on the pivot, the first cursor and the end lie equally far on either side of 0, so
    // their sum is about 0.
    EXPECT_NEAR(lowerCentre.record.characters.front().cursorPos.x + lowerCentre.record.characters.back().cursorPos.x, 0.0f, 1.0f);

    const Populated none(nullptr, "Level", settings);
    EXPECT_FALSE(none.valid);
    EXPECT_EQ(none.error, 4u);
    Font& staticFont = MakeTestFont();
    TextGenerationSettings sized = UISettings(20, 100.0f, 30.0f);
    const Populated overridden(&staticFont, "Level", sized);
    EXPECT_TRUE(overridden.valid);
    // Asking a size 10 static font for 20 only sets an error bit; the text is still laid out and
    // the result is valid. A missing font sets another bit and fails.
    EXPECT_EQ(overridden.error, 1u);
}
} // namespace
