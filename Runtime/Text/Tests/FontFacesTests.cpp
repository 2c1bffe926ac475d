// Font faces over FreeType and the system font lookup over the engine's own
// fontconfig configuration: name reduction, style fallbacks, cached misses,
// substitutions, collections, embedded bold files, synthetic styles and the
// rendering modes.

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstring>
#include <set>
#include <string>

#include "Platform/CoreText/CoreText.h"
#include "Runtime/Text/FontAtlas.h"
#include "Runtime/Text/FontFaces.h"
#include "Runtime/Text/Tests/FontTestSupport.h"
#include "tools/TestSupport/LogCapture.h"

namespace
{
using font_testing::FontTest;
using TextRendering::Font;
using TextRendering::FontFaceKey;

// The comma expression installs the environment while the program's statics are initialised,
// before a test body can run; the bool exists only to give that call a place at namespace scope.
const bool s_FontFacesEnvironment = (InstallTestEnvironmentOnce<font_testing::FontClassesEnvironment>(), true);

// What the remembered system lookups hold for one name and style. `known` is separate from `path`
// because a remembered miss is known with an empty path, while a key that was not asked for is not
// known at all.
struct SystemEntry
{
    bool known = false;
    std::string path;
    int32_t index = 0;
};

// Reads the remembered answer without asking the system, so tests may call it between two readings
// of CoreTextLookupCount(). The path is copied into a std::string and therefore outlives a later
// ForgetSystemFontLookups().
SystemEntry SystemEntryOf(const char* name, int32_t style)
{
    SystemEntry entry;
    TextRendering::FontName path;
    entry.known = TextRendering::FindSystemFontLocation(FontFaceKey{name, style}, path, entry.index);
    entry.path = path.c_str();
    return entry;
}

std::string BaseName(const std::string& path)
{
    // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole string comes
    // back; an empty path stays empty.
    return path.substr(path.find_last_of('/') + 1);
}

// The result of one rendering. Rows start `pitch` bytes apart, which can be more than `width`, so
// pixel (u, v) is bitmap[v * pitch + u]. The pixels are not owned, and a later rendering may
// overwrite them: compare them before the next Render(), as the tests below do.
struct Glyph
{
    const uint8_t* bitmap = nullptr;
    int32_t width = 0, rows = 0, pitch = 0;
    Rectf vert;
    float advance = 0.0f;
};

// Styles are bits: 0 regular, 1 bold, 2 italic, 3 both. A character that no face holds leaves
// `bitmap` null, so tests check it before they read pixels.
Glyph Render(Font& font, uint32_t ch, int32_t size, int32_t style)
{
    Glyph glyph;
    glyph.bitmap = TextRendering::RenderGlyph(font.GetContent(), glyph.width, glyph.rows, glyph.pitch, glyph.vert, glyph.advance, ch, size,
                                              1.0f, style);
    return glyph;
}

TEST_F(FontTest, BoldAndItalicInNamesBecomeStyles)
{
    Font& font = MakeDynamicFont(16, nullptr, "Arial");
    TextRendering::FontNameList names = {"Arial Bold", "Helvetica Bold Italic"};
    // The requested style is 0, so the bold face found here can only come from the word in the
    // name: "Arial Bold" is tried as it stands, then as ("Arial", 1).
    FT_Face face = TextRendering::FindFaceForCharacter(*font.GetContent().m_FaceMap, names, {}, 0, 'a');
    ASSERT_NE(face, nullptr);
    EXPECT_STREQ(face->family_name, "DejaVu Sans");
    EXPECT_NE(face->style_flags & FT_STYLE_FLAG_BOLD, 0) << "(\"Arial\", 1) is DejaVu Sans Bold";
    EXPECT_TRUE(SystemEntryOf("Arial Bold", 0).known) << "tried unchanged first";
    EXPECT_EQ(BaseName(SystemEntryOf("Arial", 1).path), "DejaVuSans-Bold.ttf");

    // The search above ends at the first name, whose face has 'a', and does not reach the second.
    // A list of its own makes "Helvetica Bold Italic" reduce to ("Helvetica", 3), bold 1 plus
    // italic 2.
    TextRendering::FontNameList helvetica = {"Helvetica Bold Italic"};
    TextRendering::FindFaceForCharacter(*font.GetContent().m_FaceMap, helvetica, {}, 0, 'a');
    EXPECT_TRUE(SystemEntryOf("Helvetica", 3).known);
}

TEST_F(FontTest, AFaceLackingTheCharacterFallsToRegularBeforeTheNextName)
{
    Font& font = MakeDynamicFont(16, nullptr, "Mix");
    TextRendering::FontFaceMap& faces = *font.GetContent().m_FaceMap;
    FT_Face bold = nullptr, cjk = nullptr;
    ASSERT_EQ(FT_New_Face(TextRendering::GetFreeTypeLibrary(), font_testing::kDejaVuSansBoldPath, 0, &bold), 0);
    ASSERT_EQ(FT_New_Face(TextRendering::GetFreeTypeLibrary(), "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", 0, &cjk), 0);
    // Both keys of "Mix" are filled by hand, with different fonts, so the returned pointer tells
    // which key answered and no system lookup is needed for the name.
    faces[FontFaceKey{"Mix", 1}] = bold;
    faces[FontFaceKey{"Mix", 0}] = cjk;
    const int lookups = CoreTextLookupCount();
    TextRendering::FontNameList names = {"Mix", "NeverAsked"};
    // The bold DejaVu face lacks U+4E2D, so the search goes from ("Mix", 1) to ("Mix", 0) and
    // finds the CJK face. For 'a' the bold face answers at once. Neither search gets as far as
    // "NeverAsked".
    EXPECT_EQ(TextRendering::FindFaceForCharacter(faces, names, {}, 1, 0x4E2D), cjk);
    EXPECT_EQ(TextRendering::FindFaceForCharacter(faces, names, {}, 1, 'a'), bold);
    EXPECT_EQ(CoreTextLookupCount(), lookups);
    EXPECT_FALSE(SystemEntryOf("NeverAsked", 1).known);
}

// Found by the font fuzzer: a font listing 25,701 names asked every name for
// a face again at each character it rendered (1.6 s for 16 characters; the
// 400 below took about a minute). A pass over characters asks each key once,
// and no further than a character needs.
TEST_F(FontTest, AFontListingThousandsOfNamesAsksEachKeyOncePerPass)
{
    Font& font = MakeDynamicFont(8, nullptr, nullptr);
    TextRendering::FontContent& content = font.GetContent();
    // Equal names make equal keys, so the 25,701 entries should cost one lookup between them. The
    // family that has the characters comes after them, and one more name follows it to show where
    // the search stops.
    content.m_FontNames.assign(25701, TextRendering::FontName("Listed Many Times"));
    content.m_FontNames.emplace_back("Noto Sans CJK JP");
    content.m_FontNames.emplace_back("Listed After The Face");
    const int lookups = CoreTextLookupCount();
    std::u16string text;
    for (char16_t ch = 0x4E00; ch < 0x4E00 + 400; ++ch)
        text.push_back(ch);
    // The text is U+4E00 to U+4F8F, 400 different characters, hence 400 rectangles in the atlas.
    EXPECT_TRUE(TextRendering::EnsureCharactersInAtlas(content, text.data(), static_cast<int32_t>(text.size()), 0, 0, nullptr, 1.0f));
    EXPECT_EQ(content.m_CharacterRects.size(), 400u);
    // One lookup for the repeated name and one for "Noto Sans CJK JP". It is an upper bound, so an
    // answer already remembered does not fail the test.
    EXPECT_LE(CoreTextLookupCount(), lookups + 2);
    // This has to be checked before the searches below: U+E000 is in no face and drives them
    // through the whole list, which makes this name known.
    EXPECT_FALSE(SystemEntryOf("Listed After The Face", 0).known) << "no key past the face that had every character";

    // The search answers as the lookup of one character does, styles and a
    // character no face holds included.
    TextRendering::FontFaceMap& faces = *content.m_FaceMap;
    // One search object serves all nine combinations of character and style, so what it keeps from
    // one query must not change the answer to the next. FindFaceForCharacter, called afresh each
    // time, is the reference.
    TextRendering::FaceSearch search(faces, content.m_FontNames, content.m_FallbackFonts);
    for (uint32_t ch : {0x4E2Du, static_cast<uint32_t>('a'), 0xE000u})
    {
        for (int32_t style : {0, 1, 3})
            EXPECT_EQ(search.Find(style, ch), TextRendering::FindFaceForCharacter(faces, content.m_FontNames, {}, style, ch))
                << ch << style;
    }
    // Asked again after U+E000 has taken the search to the end of the list: the earlier face must
    // still be found. The assertion also guards the dereference that follows.
    ASSERT_NE(search.Find(0, 0x4E2D), nullptr);
    EXPECT_STREQ(search.Find(0, 0x4E2D)->family_name, "Noto Sans CJK JP");
    EXPECT_TRUE(SystemEntryOf("Listed After The Face", 0).known) << "a character no face holds asks every key";
}

TEST_F(FontTest, AnUnmatchedFamilyIsCachedMissingAndASubstituteSharesItsLocation)
{
    Font& font = MakeDynamicFont(16, nullptr, "Arial");
    TextRendering::FontFaceMap& faces = *font.GetContent().m_FaceMap;
    // The counter runs on across lookups, so tests compare it with a reading taken just before the
    // calls they measure.
    const int before = CoreTextLookupCount();
    EXPECT_EQ(TextRendering::LoadSystemFontFace(faces, FontFaceKey{"No Such Family", 0}), nullptr);
    EXPECT_EQ(TextRendering::LoadSystemFontFace(faces, FontFaceKey{"No Such Family", 0}), nullptr);
    EXPECT_EQ(CoreTextLookupCount(), before + 1) << "the miss is remembered";
    const SystemEntry missing = SystemEntryOf("No Such Family", 0);
    // Known with an empty path is how a miss is remembered; it is what spares the second call
    // above a lookup.
    EXPECT_TRUE(missing.known);
    EXPECT_TRUE(missing.path.empty());

    FT_Face arial = TextRendering::LoadSystemFontFace(faces, FontFaceKey{"Arial", 0});
    ASSERT_NE(arial, nullptr);
    EXPECT_STREQ(arial->family_name, "DejaVu Sans");
    EXPECT_EQ(BaseName(SystemEntryOf("Arial", 0).path), "DejaVuSans.ttf");
    // "DejaVu Sans" was not asked for by name here: loading the substitute for "Arial" entered it
    // as well. Were it unknown, its path would be empty and differ from Arial's, which the line
    // before has shown to name a file.
    EXPECT_EQ(SystemEntryOf("Arial", 0).path, SystemEntryOf("DejaVu Sans", 0).path);
}

TEST_F(FontTest, ForgottenLookupsAreAskedAgainWithTheSameAnswersAndOpenFacesStayOpen)
{
    Font& font = MakeDynamicFont(16, nullptr, "Arial");
    TextRendering::FontFaceMap& faces = *font.GetContent().m_FaceMap;
    FT_Face arial = TextRendering::LoadSystemFontFace(faces, FontFaceKey{"Arial", 0});
    ASSERT_NE(arial, nullptr);
    // Puts a miss beside the hit, so that forgetting is tested on both kinds of entry.
    TextRendering::LoadSystemFontFace(faces, FontFaceKey{"No Such Family", 0});
    const std::string path = SystemEntryOf("Arial", 0).path;

    // Clears the remembered locations only. Faces belong to the font's map, and the `arial`
    // pointer is used again below, so closing them here would leave it dangling.
    TextRendering::ForgetSystemFontLookups();
    EXPECT_FALSE(SystemEntryOf("Arial", 0).known);
    EXPECT_FALSE(SystemEntryOf("No Such Family", 0).known);
    EXPECT_STREQ(arial->family_name, "DejaVu Sans") << "the font's face stays open";

    const int before = CoreTextLookupCount();
    // The location is looked up again, yet the key already has an open face in the map. Comparing
    // pointers shows that this one is returned, since a second opening of the same file would have
    // another address.
    EXPECT_EQ(TextRendering::LoadSystemFontFace(faces, FontFaceKey{"Arial", 0}), arial) << "the font's own face, not a second";
    EXPECT_EQ(CoreTextLookupCount(), before + 1) << "the system is asked again";
    EXPECT_EQ(SystemEntryOf("Arial", 0).path, path);
    EXPECT_EQ(TextRendering::LoadSystemFontFace(faces, FontFaceKey{"No Such Family", 0}), nullptr);
    EXPECT_TRUE(SystemEntryOf("No Such Family", 0).path.empty());
}

TEST_F(FontTest, ACollectionEntersEachFaceUnderItsOwnFamily)
{
    Font& font = MakeDynamicFont(16, nullptr, "Noto Sans CJK JP");
    FT_Face jp = TextRendering::LoadSystemFontFace(*font.GetContent().m_FaceMap, FontFaceKey{"Noto Sans CJK JP", 0});
    ASSERT_NE(jp, nullptr);
    EXPECT_STREQ(jp->family_name, "Noto Sans CJK JP");
    // Read after the Japanese face is loaded, so its own lookup is not counted and the loop can
    // demand no further ones.
    const int lookups = CoreTextLookupCount();
    std::set<int32_t> indices;
    for (const char* family : {"Noto Sans CJK JP", "Noto Sans CJK KR", "Noto Sans CJK SC", "Noto Sans CJK TC"})
    {
        const SystemEntry entry = SystemEntryOf(family, 0);
        EXPECT_TRUE(entry.known) << family;
        EXPECT_EQ(BaseName(entry.path), "NotoSansCJK-Regular.ttc") << family;
        // The four families share one file, so only the index tells their faces apart; a set of
        // four means no two families were entered with the same index.
        indices.insert(entry.index);
    }
    EXPECT_EQ(indices.size(), 4u) << "each family its own face of the collection";
    EXPECT_EQ(CoreTextLookupCount(), lookups) << "entered by the scan, not asked";
}

TEST_F(FontTest, AnEmbeddedBoldFileServesBothStyles)
{
    Font& font = MakeDynamicFont(16, font_testing::kDejaVuSansBoldPath, "Bold Only");
    const auto& content = font.GetContent();
    ASSERT_FALSE(content.m_FontNames.empty());
    // The family name read from the file stands first in the list, not the "Bold Only" given to
    // the font.
    EXPECT_EQ(content.m_FontNames.front(), "DejaVu Sans");
    EXPECT_EQ(content.m_FaceMap->count(FontFaceKey{"DejaVu Sans", 1}), 1u);
    ASSERT_EQ(content.m_FaceMap->count(FontFaceKey{"DejaVu Sans", 0}), 1u);
    // The one file is opened twice: each style key has a face object of its own, though both draw
    // the same bold glyphs.
    EXPECT_NE(content.m_FaceMap->at(FontFaceKey{"DejaVu Sans", 0}), content.m_FaceMap->at(FontFaceKey{"DejaVu Sans", 1}));
    EXPECT_GT(content.m_Ascent, 0.0f);
    EXPECT_GT(font.GetLineSpacing(), content.m_Ascent);

    // A bold face gets no synthetic widening.
    const Glyph regularRequest = Render(font, 'H', 64, 0);
    // Widening is for a bold request served by a face that is not bold. This face already is, so
    // styles 0 and 1 must give the same width.
    const Glyph boldRequest = Render(font, 'H', 64, 1);
    EXPECT_EQ(regularRequest.width, boldRequest.width);
}

TEST_F(FontTest, SyntheticBoldWidensAndItalicSlants)
{
    Font& font = MakeDynamicFont(16);
    // No bold or italic face of the family: the system's would serve otherwise.
    for (int32_t style : {1, 2})
        (*font.GetContent().m_FaceMap)[FontFaceKey{"DejaVu Sans", style}] = nullptr;
    // With null under the bold and italic keys, styles 1 and 2 fall back to the regular face and
    // are synthesised from it. The large size keeps rounding to whole pixels small beside the
    // tolerances.
    const Glyph regular = Render(font, 'H', 200, 0);
    const Glyph bold = Render(font, 'H', 200, 1);
    const Glyph italic = Render(font, 'H', 200, 2);
    ASSERT_NE(regular.bitmap, nullptr);
    ASSERT_NE(bold.bitmap, nullptr);
    // Bold is a quarter wider: a regular glyph 100 pixels wide would have to come out between 122
    // and 128. The row count must not change, as the widening is horizontal only.
    EXPECT_NEAR(static_cast<float>(bold.width) / static_cast<float>(regular.width), 1.25f, 0.03f);
    EXPECT_EQ(bold.rows, regular.rows);
    // The slant moves the top by a quarter of the glyph's height.
    EXPECT_NEAR(static_cast<float>(italic.width - regular.width), 0.25f * static_cast<float>(regular.rows), 2.0f);
    // The height of `vert` is negative: the rectangle runs downwards from its top edge.
    EXPECT_EQ(regular.vert.height, -static_cast<float>(regular.rows));
}

TEST_F(FontTest, RenderingModesAndTheirLoadFlags)
{
    Font& font = MakeDynamicFont(16);
    font.GetContent().m_FontRenderingMode = 2;
    // Several in a row: the conversion bitmap is shared, its row padding
    // holding bytes of the glyph before.
    for (uint32_t ch : {'W', 'g', 'i', 'M'})
    {
        // The pixels are read before the next pass renders over them, and only up to `width`,
        // because the padding beyond it may hold leftovers of the glyph before.
        const Glyph mono = Render(font, ch, 24, 0);
        ASSERT_NE(mono.bitmap, nullptr);
        std::set<uint8_t> values;
        for (int32_t v = 0; v < mono.rows; ++v)
            for (int32_t u = 0; u < mono.width; ++u)
                values.insert(mono.bitmap[v * mono.pitch + u]);
        // Set equality asks for both values and nothing between them: one-bit pixels are spread to
        // whole bytes of 0 or 255.
        EXPECT_EQ(values, (std::set<uint8_t>{0, 255})) << ch;
    }

    font.GetContent().m_FontRenderingMode = 0;
    const Glyph grey = Render(font, 'g', 24, 0);
    std::set<uint8_t> greys;
    for (int32_t v = 0; v < grey.rows; ++v)
        for (int32_t u = 0; u < grey.width; ++u)
            greys.insert(grey.bitmap[v * grey.pitch + u]);
    // More than ten levels can only come from smoothed edges; the mode above gives two.
    EXPECT_GT(greys.size(), 10u);

    // Must exist before the call with mode 7, whose message it is to count. An unknown mode logs
    // once and falls back to loading without hinting.
    LogCapture capture;
    EXPECT_EQ(TextRendering::GetFreeTypeLoadFlags(7), FT_LOAD_NO_HINTING);
    EXPECT_EQ(LogCapture::Count("Unknown font rendering mode."), 1);
    EXPECT_EQ(TextRendering::GetFreeTypeLoadFlags(1), FT_LOAD_DEFAULT);
    EXPECT_EQ(TextRendering::GetFreeTypeLoadFlags(2), FT_LOAD_TARGET_MONO);
}

// FreeType's blocks are kept and handed out again by size: glyphs of sizes
// that grow, shrink and pass the largest kept block render the bytes of a
// FreeType library on the system heap.
TEST_F(FontTest, GlyphsThroughKeptBlocksEqualThoseOfAPlainLibrary)
{
    Font& font = MakeDynamicFont(16);
    // Taken from the font itself, so both libraries load and render with the same hinting and
    // target.
    const int32_t loadFlags = TextRendering::GetFreeTypeLoadFlags(font.GetContent().m_FontRenderingMode);
    FT_Library plain = nullptr;
    ASSERT_EQ(::FT_Init_FreeType(&plain), 0);
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Face(plain, font_testing::kDejaVuSansPath, 0, &face), 0);
    // Sizes 150 and 8 come back after others have used the blocks, so bytes left in a reused block
    // would show as a difference.
    for (int32_t size : {8, 64, 16, 150, 12, 220, 32, 150, 8})
    {
        for (uint32_t ch : {'W', 'g', '@', 'i'})
        {
            const Glyph glyph = Render(font, ch, size, 0);
            // FreeType takes the size in 1/64 points, and at 72 dpi a point is a pixel: size 16 is
            // passed as 1024 and gives 16 pixels. A width of 0 means the same as the height.
            ASSERT_EQ(FT_Set_Char_Size(face, 0, size * 64, 72, 72), 0);
            ASSERT_EQ(FT_Load_Glyph(face, FT_Get_Char_Index(face, ch), loadFlags), 0);
            ASSERT_EQ(FT_Render_Glyph(face->glyph, static_cast<FT_Render_Mode>(FT_LOAD_TARGET_MODE(loadFlags))), 0);
            // Refers to the face's glyph slot, which the next FT_Load_Glyph overwrites, so the
            // comparison has to finish within this pass.
            const FT_Bitmap& expected = face->glyph->bitmap;
            ASSERT_NE(glyph.bitmap, nullptr);
            ASSERT_EQ(glyph.width, static_cast<int32_t>(expected.width)) << size << " " << ch;
            ASSERT_EQ(glyph.rows, static_cast<int32_t>(expected.rows)) << size << " " << ch;
            // Compared row by row because the two bitmaps may have different pitches; the padding
            // after `width` bytes is not part of the glyph.
            for (int32_t v = 0; v < glyph.rows; ++v)
                ASSERT_EQ(std::memcmp(glyph.bitmap + v * glyph.pitch, expected.buffer + v * expected.pitch, expected.width), 0)
                    << size << " " << ch << " row " << v;
        }
    }
    // The face goes before its library: FT_Done_FreeType destroys the faces still open in it, and
    // closing one afterwards would touch freed memory.
    FT_Done_Face(face);
    FT_Done_FreeType(plain);
}

TEST_F(FontTest, DamagedEmbeddedDataSaysSoAndTheNamesStillServe)
{
    Font& font = Make<Font>();
    font.SetFontSize(16);
    auto& content = font.GetContent();
    content.m_ConvertCase = -2;
    std::vector<char> bytes = font_testing::ReadFontFile(font_testing::kDejaVuSansPath);
    // Keeps the beginning of a real font file but cuts off the glyph data, so there are bytes to
    // open and FreeType must reject them.
    bytes.resize(200);
    content.m_FontData.assign(bytes.data(), bytes.data() + bytes.size());
    content.m_FontNames.emplace_back("Arial");
    LogCapture capture;
    // Called directly, with the capture already in place, so the message about the bad data is
    // counted. Loading then goes on to the names, where "Arial" supplies the metrics and the
    // glyphs.
    font.LoadDynamicFontData();
    EXPECT_EQ(LogCapture::Count("Failed to load font from memory"), 1);
    EXPECT_GT(content.m_Ascent, 0.0f) << "from the system's Arial";
    EXPECT_NE(Render(font, 'a', 16, 0).bitmap, nullptr);
    EXPECT_EQ(Render(font, 0xE000, 16, 0).bitmap, nullptr) << "a private-use code no face holds";
}
} // namespace
