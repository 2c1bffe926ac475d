// The font asset: character lookups with their size, style and case rules,
// the character table's order, and the stored form with the converting read
// of older versions and legacy grid fonts.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Text/FontAtlas.h"
#include "Runtime/Text/Tests/FontTestSupport.h"
#include "tools/TestSupport/LogCapture.h"
#include "tools/TestSupport/TransferTestSupport.h"

namespace
{
using font_testing::FontTest;
using TextRendering::CharacterInfo;
using TextRendering::Font;

// The comma operator drops whatever the installation yields and leaves true, so this constant
// exists only to run the call during static initialisation, ahead of the test bodies.
const bool s_FontAssetEnvironment = (InstallTestEnvironmentOnce<font_testing::FontClassesEnvironment>(), true);

template <class T> void GenerateFontTree(T& value, TypeTree& tree)
{
    tree.Reset();
    TypeTreeBuildTransfer transfer(tree, 0, &value, sizeof(T));
    transfer.BeginTransfer("Base", "Font", nullptr, kNoTransferMetaFlags);
    value.Transfer(transfer);
    // Closes the root that BeginTransfer opened; the fields have to be transferred between the two
    // calls to become its children.
    transfer.EndTransfer();
}

// An entry as a font's character list stores it. The quad is as wide as the advance and hangs 10
// below the line through its negative height. Size 0 leaves it to BuildCharacterLookup to fill in
// the font's own size.
CharacterInfo StoredCharacter(uint32_t index, float advance, int32_t size = 0)
{
    CharacterInfo info;
    info.index = index;
    info.advance = advance;
    info.size = size;
    info.vert = Rectf(0.0f, 0.0f, advance, -10.0f);
    return info;
}

// The fields older data stored, under a version of choice. Version 4 and lower
// store a descent the reader ignores; 3 and lower may carry a grid.
struct OlderFont
{
    // Decides two things in Transfer: the version number written, and whether the grid fields are
    // stored at all.
    int32_t version = 4;
    // The name reappears in the grid error that AGridOutOfRangeLoadsNoCharacters counts.
    EngineString name = "old";
    float lineSpacing = 2.0f;
    float fontSize = 12.0f;
    int32_t convertCase = 0;
    std::vector<CharacterInfo> characters;
    float ascent = 9.0f;
    // A value that no computation from the other fields gives, so finding 123 after a read shows
    // that the stored descent was taken.
    float descent = 123.0f;
    bool gridFont = false;
    int32_t countX = 0, countY = 0;
    // Character code and advance as a fraction of the cell's width: 0.5 in a 16 pixel cell becomes
    // an advance of 8.
    std::vector<std::pair<int32_t, float>> perCharacterKerning;

    static const char* GetTypeString() { return "Font"; }
    // The fields carry the names the font itself uses, because the converting read pairs stored
    // and current fields by name.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(lineSpacing, "m_LineSpacing");
        transfer.Transfer(fontSize, "m_FontSize");
        transfer.Transfer(convertCase, "m_ConvertCase");
        transfer.Transfer(characters, "m_CharacterRects");
        transfer.Transfer(ascent, "m_Ascent");
        transfer.Transfer(descent, "m_Descent");
        if (version <= 3)
        {
            transfer.Transfer(gridFont, "m_GridFont");
            // The bool takes one byte, so the stream is padded here before the integers. The tree
            // and the data both come from this method and therefore agree on the padding.
            transfer.Align();
            transfer.Transfer(countX, "m_FontCountX");
            transfer.Transfer(countY, "m_FontCountY");
            transfer.Transfer(perCharacterKerning, "m_PerCharacterKerning");
        }
    }
};

class FontAssetTest : public FontTest
{
protected:
    // Builds the tree from the very object it then writes, so the description and the bytes cannot
    // disagree. Fields that OlderFont does not store keep what the font held before the call; the
    // grid test relies on this when it sets m_AsciiStartOffset first.
    void ReadOlder(OlderFont& older, Font& font)
    {
        TypeTree tree;
        GenerateFontTree(older, tree);
        MemoryStream stream;
        stream.Write(older);
        stream.ConvertingRead(font, tree);
    }
};

TEST_F(FontAssetTest, ADynamicFontHasEveryCharacterFrom32)
{
    Font& font = MakeDynamicFont(16);
    // 31 and 32 are the two sides of the limit: control characters are refused and the space is
    // the first one accepted.
    EXPECT_FALSE(font.HasCharacter(31));
    EXPECT_TRUE(font.HasCharacter(32));
    EXPECT_TRUE(font.HasCharacter(0x4E2D));
    EXPECT_TRUE(font.HasCharacter(0xFFFF)) << "whether or not a face holds it";
}

TEST_F(FontAssetTest, SizesOfZeroAndTheFontsOwnFindTheSameEntriesAndLargeSizesThe500Ones)
{
    Font& font = Make<Font>();
    font.SetFontSize(20);
    // -2 makes the font dynamic, as the round-trip test confirms through IsDynamic.
    font.GetContent().m_ConvertCase = -2;
    // Stored under size 0, the key that requests for size 0 and for the font's own size 20 share.
    TextRendering::AddCharacterInfo(font.GetContent(), Rectf(), Rectf(), 'a', false, 0, 0, 7.0f, 1.0f);
    TextRendering::AddCharacterInfo(font.GetContent(), Rectf(), Rectf(), 'a', false, 500, 0, 9.0f, 1.0f);
    EXPECT_EQ(font.GetCharacterAdvance('a', 0, 0), 7.0f);
    EXPECT_EQ(font.GetCharacterAdvance('a', 20, 0), 7.0f);
    // Sizes above 500 are looked up as 500, so 501 and 100000 both reach the entry with advance 9.
    EXPECT_EQ(font.GetCharacterAdvance('a', 501, 0), 9.0f);
    EXPECT_EQ(font.GetCharacterAdvance('a', 100000, 0), 9.0f);
    // There is no nearest-size match: 21 is neither the font's size nor stored, and a miss gives
    // an advance of 0.
    EXPECT_EQ(font.GetCharacterAdvance('a', 21, 0), 0.0f);
    EXPECT_EQ(font.GetCharacterAdvance('a', 20, 1), 0.0f) << "bold was never made";
}

// A lookup remembers where it found its entry: characters placed before it,
// one sharing its low byte, another size of it and an emptied table still
// give each lookup its own entry or none.
TEST_F(FontAssetTest, LookupsFindTheirOwnEntriesAsTheTableChangesUnderThem)
{
    Font& font = Make<Font>();
    font.SetFontSize(20);
    TextRendering::FontContent& content = font.GetContent();
    content.m_ConvertCase = -2;
    const auto add = [&content](uint32_t ch, int32_t size, float advance)
    { TextRendering::AddCharacterInfo(content, Rectf(), Rectf(), ch, false, size, 0, advance, 1.0f); };
    // The first lookup of 'b' finds it at position 0, which is the place a later lookup may try
    // first.
    add('b', 0, 2.0f);
    EXPECT_EQ(font.GetCharacterAdvance('b', 0, 0), 2.0f);
    // 'a' sorts before 'b' and pushes it from position 0 to 1, so a remembered position now points
    // at the wrong entry.
    add('a', 0, 1.0f);
    EXPECT_EQ(font.GetCharacterAdvance('b', 0, 0), 2.0f) << "moved one place on";
    EXPECT_EQ(font.GetCharacterAdvance('a', 0, 0), 1.0f);
    // 0x162 and 'b' (0x62) have the same low byte. Asking for them in turn shows that a memory
    // shared by low byte is checked against the full index before it is used.
    add(0x162, 0, 3.0f);
    EXPECT_EQ(font.GetCharacterAdvance(0x162, 0, 0), 3.0f);
    EXPECT_EQ(font.GetCharacterAdvance('b', 0, 0), 2.0f);
    EXPECT_EQ(font.GetCharacterAdvance(0x162, 0, 0), 3.0f);
    // Same index, other size: the size has to be compared too, or the entry of advance 2 and the
    // one of advance 4 would answer for each other.
    add('b', 30, 4.0f);
    EXPECT_EQ(font.GetCharacterAdvance('b', 30, 0), 4.0f);
    EXPECT_EQ(font.GetCharacterAdvance('b', 0, 0), 2.0f);
    // 25 lies between the two stored sizes, 20 and 30, and matches neither.
    EXPECT_EQ(font.GetCharacterAdvance('b', 25, 0), 0.0f);
    // Emptied behind the font's back: any remembered position is now past the end and must not be
    // read.
    content.m_CharacterTable.clear();
    EXPECT_EQ(font.GetCharacterAdvance('b', 0, 0), 0.0f);
    EXPECT_FALSE(font.HasCharacterInTexture('a', 0, 0));
}

TEST_F(FontAssetTest, AStaticFontFindsItsCharactersAtItsOwnSizeAndStyleZeroAndFlagsTheRest)
{
    Font& font = MakeStaticFont(12);
    font.GetContent().m_CharacterRects.push_back(StoredCharacter('x', 5.0f));
    // Lookups go through the table built here, so this has to follow every change to
    // m_CharacterRects.
    font.BuildCharacterLookup();
    int32_t flags = 0;
    EXPECT_EQ(font.GetCharacterAdvance('x', 12, 0, &flags), 5.0f);
    EXPECT_EQ(flags, 0);
    EXPECT_EQ(font.GetCharacterAdvance('x', 14, 3, &flags), 0.0f) << "size 14 becomes 0 and misses";
    // Both bits are set because the request differs twice: size 14 against the font's 12, and
    // style 3 against 0.
    EXPECT_EQ(flags, Font::kSizeOverridden | Font::kStyleOverridden);
    Rectf vert, uv;
    // Starts as true so that the check below proves a miss writes false instead of leaving the
    // argument alone.
    bool flipped = true;
    font.GetCharacterRenderInfo('q', 12, 0, vert, uv, flipped);
    EXPECT_EQ(vert, Rectf());
    EXPECT_FALSE(flipped);
}

// Mode 1 raises and mode 2 lowers the low byte, read as a signed char; mode 0 keeps the whole
// code. The start offset is subtracted afterwards. For 0xE9 in mode 1, the byte reads as -23, has
// no upper case here, and with offset 32 ends at -55. For 0x161 the low byte is 0x61, 'a', which
// gives 'A'.
TEST_F(FontAssetTest, CaseConversionTakesTheLowByteAsSigned)
{
    Font& font = MakeStaticFont(10);
    struct Case
    {
        int32_t convertCase, offset;
        uint32_t ch;
        int32_t expected;
    };
    // The last rows wrap modulo 2^32. With mode 2, 0xC1 reads as -63; subtracting INT32_MAX gives
    // -2147483710, and adding 2^32 yields 2147483586, which is INT32_MAX - 61.
    const Case cases[] = {
        {1, 0, 'a', 'A'},
        {1, 0, 'A', 'A'},
        {2, 0, 'A', 'a'},
        {2, 0, 'z', 'z'},
        {1, 0, 0xE9, -23},
        {1, 32, 0xE9, -23 - 32},
        {1, 0, 0x161, 'A'},
        {0, 32, 0x4E2D, 0x4E2D - 32},
        // Found by the font fuzzer: a stored offset of INT32_MIN overflowed; the index wraps.
        {0, INT32_MIN, 0x6174, 0x6174 + INT32_MIN},
        {1, INT32_MIN, 'a', 'A' + INT32_MIN},
        {2, INT32_MAX, 0xC1, INT32_MAX - 61},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.ch);
        font.GetContent().m_ConvertCase = c.convertCase;
        font.GetContent().m_AsciiStartOffset = c.offset;
        EXPECT_EQ(font.ConvertCharacterCase(c.ch), c.expected);
    }
    font.GetContent().m_ConvertCase = 1;
    font.GetContent().m_AsciiStartOffset = 0;
    font.GetContent().m_CharacterRects.push_back(StoredCharacter('A', 4.0f));
    font.BuildCharacterLookup();
    // Only 'A' is stored. 'a' is found because the lookup converts the case before it searches.
    EXPECT_TRUE(font.HasCharacter('a'));
}

TEST_F(FontAssetTest, StoredIndexMinusOneIsThePositionAndEqualKeysKeepTheFirst)
{
    Font& font = MakeStaticFont(10);
    auto& rects = font.GetContent().m_CharacterRects;
    // Seven entries with indices 100 to 106, so that the next one pushed stands at position 7.
    for (uint32_t i = 0; i < 7; ++i)
        rects.push_back(StoredCharacter(100 + i, 1.0f));
    rects.push_back(StoredCharacter(0xFFFFFFFFu, 3.0f));
    // Index 101 is already at position 1 with advance 1, which makes this entry, with advance 8,
    // the one to be dropped.
    rects.push_back(StoredCharacter(101, 8.0f));
    font.BuildCharacterLookup();
    EXPECT_EQ(rects[7].index, 7u);
    EXPECT_EQ(rects[7].size, 10) << "size 0 becomes the font's";
    EXPECT_EQ(font.GetCharacterAdvance(7, 0, 0), 3.0f);
    EXPECT_EQ(font.GetCharacterAdvance(101, 0, 0), 1.0f) << "the first of two equal keys stays";
    // Nine entries are stored and two share the key 101, leaving eight.
    EXPECT_EQ(font.GetContent().m_CharacterTable.size(), 8u);

    // Found by the font fuzzer: a large font in falling order took quadratic
    // time to sort in place (50,000 characters would run for minutes).
    rects.clear();
    // Each index occurs twice in a row, falling from 50000 to 25001, the first of a pair with
    // advance 2 and the second with 6. That makes 25,000 distinct keys; 26000 comes from i = 48000
    // and 48001.
    for (uint32_t i = 0; i < 50000; ++i)
        rects.push_back(StoredCharacter(50000 - i / 2, i % 2 == 0 ? 2.0f : 6.0f));
    font.BuildCharacterLookup();
    EXPECT_EQ(font.GetContent().m_CharacterTable.size(), 25000u);
    EXPECT_EQ(font.GetCharacterAdvance(26000, 0, 0), 2.0f) << "the first of two equal keys stays";
}

// Neighbouring keys differ in the next criterion down, and each pair is tested both ways round,
// since a comparison that holds in both directions is no ordering a sort could use.
TEST_F(FontAssetTest, TheTableOrdersByIndexSizeLargerStyleFirstAndScale)
{
    std::vector<CharacterInfo> keys(5);
    keys[0].index = 1, keys[0].size = 10, keys[0].style = 3;
    keys[1].index = 1, keys[1].size = 10, keys[1].style = 1;
    keys[2].index = 1, keys[2].size = 10, keys[2].style = 1, keys[2].scale = 2.0f;
    keys[3].index = 1, keys[3].size = 12;
    // The index is compared unsigned: read as signed, 0x80000000 would be negative and come first.
    keys[4].index = 0x80000000u;
    for (size_t i = 0; i + 1 < keys.size(); ++i)
    {
        EXPECT_TRUE(TextRendering::CharacterInfoLess(keys[i], keys[i + 1])) << i;
        EXPECT_FALSE(TextRendering::CharacterInfoLess(keys[i + 1], keys[i])) << i;
    }
}

TEST_F(FontAssetTest, TheCurrentFormRoundTripsAndADynamicFontStoresNoCharacters)
{
    Font& font = MakeStaticFont(14);
    font.SetLineSpacing(17.5f);
    auto& content = font.GetContent();
    content.m_CharacterRects.push_back(StoredCharacter('a', 6.0f));
    content.m_CharacterRects[0].uv = Rectf(0.25f, 0.5f, 0.125f, -0.0625f);
    content.m_CharacterRects[0].flipped = true;
    content.m_KerningValues.values = {{{'a', 'v'}, -1.5f}};
    content.m_FontNames = {"Arial", "Noto Sans CJK JP"};
    content.m_Ascent = 11.0f;
    content.m_Descent = -3.0f;
    content.m_DefaultStyle = 2;
    content.m_FontRenderingMode = 3;
    const char data[] = {1, 2, 3};
    content.m_FontData.assign(data, data + 3);

    MemoryStream stream;
    stream.Write(font);
    Font& copy = Make<Font>();
    // Read returns the number of bytes it consumed; equality with the stream's size shows that
    // reading and writing pass through the same fields.
    EXPECT_EQ(stream.Read(copy), stream.Bytes().size());
    const auto& read = copy.GetContent();
    EXPECT_EQ(copy.GetFontSize(), 14);
    EXPECT_EQ(copy.GetLineSpacing(), 17.5f);
    ASSERT_EQ(read.m_CharacterRects.size(), 1u);
    EXPECT_EQ(read.m_CharacterRects[0].uv, Rectf(0.25f, 0.5f, 0.125f, -0.0625f));
    EXPECT_TRUE(read.m_CharacterRects[0].flipped);
    EXPECT_EQ(read.m_CharacterRects[0].advance, 6.0f);
    ASSERT_EQ(read.m_KerningValues.values.size(), 1u);
    EXPECT_EQ(read.m_KerningValues.values[0].second, -1.5f);
    EXPECT_EQ(read.m_FontNames.size(), 2u);
    EXPECT_EQ(read.m_Descent, -3.0f);
    EXPECT_EQ(read.m_DefaultStyle, 2u);
    EXPECT_EQ(read.m_FontRenderingMode, 3);
    EXPECT_EQ(read.m_FontData.size(), 3u);

    // The same font, still holding its one character, is turned dynamic, so the empty list read
    // back below comes from the writing and not from an empty source.
    content.m_ConvertCase = -2;
    MemoryStream dynamic;
    dynamic.Write(font);
    Font& dynamicCopy = Make<Font>();
    dynamic.Read(dynamicCopy);
    EXPECT_TRUE(dynamicCopy.IsDynamic());
    EXPECT_TRUE(dynamicCopy.GetContent().m_CharacterRects.empty()) << "a dynamic font writes an empty m_CharacterRects";
    EXPECT_EQ(content.m_CharacterRects.size(), 1u) << "writing keeps the cached characters";
}

TEST_F(FontAssetTest, KerningStoredUnsortedIsFoundAndEqualPairsKeepTheFirst)
{
    Font& font = MakeStaticFont(10);
    // Out of order on purpose, with the pair a-v twice: -1 comes first and must survive, -9 must
    // be dropped.
    font.GetContent().m_KerningValues.values = {{{'b', 'a'}, 3.0f}, {{'a', 'v'}, -1.0f}, {{'a', 'b'}, 2.0f}, {{'a', 'v'}, -9.0f}};
    MemoryStream stream;
    stream.Write(font);
    Font& copy = Make<Font>();
    stream.Read(copy);
    const auto& kerning = copy.GetContent().m_KerningValues;
    ASSERT_NE(kerning.Find('a', 'v'), nullptr);
    EXPECT_EQ(kerning.Find('a', 'v')->second, -1.0f);
    ASSERT_NE(kerning.Find('b', 'a'), nullptr);
    EXPECT_EQ(kerning.Find('b', 'a')->second, 3.0f);
    // Pairs are directed, so a-v does not answer for v-a.
    EXPECT_EQ(kerning.Find('v', 'a'), nullptr);
    // b-a is still in front in the source font, hence the ordering is done on the side that reads.
    EXPECT_EQ(font.GetContent().m_KerningValues.values[0].second, 3.0f) << "writes keep the table's order";
}

TEST_F(FontAssetTest, OlderVersionsGainLineSpacingAndComputeTheDescent)
{
    struct Case
    {
        int32_t version;
        float lineSpacing, descent;
    };
    // Version 1 adds 1 to the spacing, 2 + 1 = 3, and the descent is the ascent less that result,
    // 9 - 3 = 6. Version 4 keeps the spacing and computes 9 - 2 = 7. Version 5 takes the stored
    // 123. The order matters for version 1: computed from the stored spacing, its descent would be
    // 7.
    for (const Case& c : {Case{1, 3.0f, 6.0f}, Case{4, 2.0f, 7.0f}, Case{5, 2.0f, 123.0f}})
    {
        SCOPED_TRACE(c.version);
        OlderFont older;
        older.version = c.version;
        Font& font = Make<Font>();
        ReadOlder(older, font);
        EXPECT_EQ(font.GetLineSpacing(), c.lineSpacing);
        EXPECT_EQ(font.GetContent().m_Descent, c.descent);
        EXPECT_EQ(font.GetFontSize(), 12);
    }
}

TEST_F(FontAssetTest, StoredSizesTruncateTowardZeroAndUnrepresentableOnesBecomeZero)
{
    // 1e20 and NaN have no int32_t value, and C++ leaves their direct conversion undefined, so the
    // reader has to test the range before it converts.
    for (const auto& [stored, expected] : {std::pair{12.9f, 12}, std::pair{-3.7f, -3}, std::pair{1e20f, 0}, std::pair{NAN, 0}})
    {
        OlderFont older;
        older.version = 5;
        older.fontSize = stored;
        Font& font = Make<Font>();
        ReadOlder(older, font);
        EXPECT_EQ(font.GetFontSize(), expected) << stored;
    }
}

// A character entry under its own version 1, which has no advance. Its type string is that of the
// real entry, and its quad is 6.5 wide, the number the test expects as the advance.
struct OldCharacter
{
    uint32_t index = 'k';
    Rectf uv, vert{0.0f, 0.0f, 6.5f, -9.0f};
    static const char* GetTypeString() { return "CharacterInfo"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(index, "index");
        transfer.Transfer(uv, "uv");
        transfer.Transfer(vert, "vert");
    }
};
struct OldFont
{
    // An int does not convert to OldCharacter, so the braces pick the vector's size constructor:
    // one default entry.
    std::vector<OldCharacter> characters{1};
    static const char* GetTypeString() { return "Font"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // The font's version and the character's are separate numbers: this 5 keeps the font's own
        // older-version steps out of the test while the entry inside still says 1.
        transfer.SetVersion(5);
        transfer.Transfer(characters, "m_CharacterRects");
    }
};

TEST_F(FontAssetTest, AnOldCharacterWithoutAdvanceTakesItsQuadWidth)
{
    OldFont old;
    Font& font = Make<Font>();
    TypeTree tree;
    GenerateFontTree(old, tree);
    MemoryStream stream;
    stream.Write(old);
    stream.ConvertingRead(font, tree);
    ASSERT_EQ(font.GetContent().m_CharacterRects.size(), 1u);
    EXPECT_EQ(font.GetContent().m_CharacterRects[0].advance, 6.5f);
}

TEST_F(FontAssetTest, AGridFontBecomesPixelCellsOfItsTexture)
{
    OlderFont older;
    older.version = 3;
    older.gridFont = true;
    older.countX = 16;
    older.countY = 16;
    older.lineSpacing = 1.0f;
    older.perCharacterKerning = {{'A' + 0, 0.5f}, {'A' + 1, 0.25f}, {'A' + 1, 0.75f}};
    Font& font = Make<Font>();
    // Set before the read because the older data has no such field. It makes 'A' the character of
    // cell 0, so the pairs for 'A' and 'A' + 1 reach cells 0 and 1.
    font.GetContent().m_AsciiStartOffset = 'A';
    ReadOlder(older, font);
    Texture2D& texture = Make<Texture2D>();
    ASSERT_TRUE(texture.InitTexture(256, 256, kTexFormatAlpha8, 0));
    font.SetTexture(texture.GetInstanceID());
    // The stored data gives only the count of cells; their pixel size needs the texture, 256 / 16
    // = 16. The texture therefore has to be set before this call.
    font.AwakeAfterLoad(kDidLoadFromDisk);

    const auto& content = font.GetContent();
    EXPECT_FLOAT_EQ(content.m_PixelScale, 1.0f / 16.0f);
    ASSERT_EQ(content.m_CharacterRects.size(), 256u);
    for (const CharacterInfo& info : content.m_CharacterRects)
        ASSERT_EQ(info.vert, Rectf(0.0f, 0.0f, 16.0f, -16.0f)) << info.index;
    EXPECT_EQ(content.m_CharacterRects[0].advance, 8.0f);
    // 0.75 of 16 pixels; the earlier pair, 0.25, would have given 4. Cell 2 has no pair and keeps
    // the full 16.
    EXPECT_EQ(content.m_CharacterRects[1].advance, 12.0f) << "the last pair of a character wins";
    EXPECT_EQ(content.m_CharacterRects[2].advance, 16.0f);
    // The stored spacing of 1 counts in cells and is scaled to 16 pixels.
    EXPECT_EQ(font.GetLineSpacing(), 16.0f);
    // Cell 17 is column 1 of row 1. Rows count from the top while v grows upwards, so the cell's
    // lower edge lies two rows down from 1, at 1 - 2/16.
    const Rectf& cell17 = content.m_CharacterRects[17].uv;
    EXPECT_FLOAT_EQ(cell17.x, 1.0f / 16.0f);
    EXPECT_FLOAT_EQ(cell17.y, 1.0f - 2.0f / 16.0f);
    EXPECT_FLOAT_EQ(cell17.height, 1.0f / 16.0f);
}

TEST_F(FontAssetTest, AGridOutOfRangeLoadsNoCharacters)
{
    // A negative count, a product of a million cells, and a zero count: each is turned away before
    // any cell is made.
    for (const auto& [columns, rows] : {std::pair{-3, 5}, std::pair{1000, 1000}, std::pair{0, 4}})
    {
        SCOPED_TRACE(columns);
        OlderFont older;
        older.version = 3;
        older.gridFont = true;
        older.countX = columns;
        older.countY = rows;
        Font& font = Make<Font>();
        // Has to exist before the read, which is what logs the message.
        LogCapture capture;
        ReadOlder(older, font);
        EXPECT_TRUE(font.GetContent().m_CharacterRects.empty());
        EXPECT_EQ(LogCapture::Count("Font grid is out of range: old"), 1);
    }
}

TEST_F(FontAssetTest, ADynamicFontWithoutNamesSaysSoAndTakesArial)
{
    // Begins ahead of the font's creation, since the message is logged while the font is being
    // made.
    LogCapture capture;
    Font& font = MakeDynamicFont(16, nullptr, nullptr);
    EXPECT_EQ(LogCapture::Count("Font does not contain font names!"), 1);
    ASSERT_FALSE(font.GetContent().m_FontNames.empty());
    EXPECT_EQ(font.GetContent().m_FontNames.back(), "Arial");
}
} // namespace
