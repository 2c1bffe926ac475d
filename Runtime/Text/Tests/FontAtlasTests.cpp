// The dynamic atlas on a recording null device: block size and the first
// cell, rotated wide glyphs, empty glyphs, growth and its area estimate,
// cached requests, an ASCII set's marks and the width count.

#include <gtest/gtest.h>

#include <algorithm>
#include <bitset>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Text/FontAtlas.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Text/Tests/FontTestSupport.h"
#include "tools/TestSupport/LogCapture.h"

namespace
{
using font_testing::FontTest;
using TextRendering::Font;
using TextRendering::FontContent;

// Runs the same installation as in FontAssetTests.cpp, again as a side effect of static
// initialisation.
const bool s_FontAtlasEnvironment = (InstallTestEnvironmentOnce<font_testing::FontClassesEnvironment>(), true);

// Requests the text in style 0 at scale 1; size 0 means the font's own size. All characters go in
// as one request, which matters where uploads are counted.
bool Ensure(Font& font, const std::u16string& text, int32_t size = 0)
{
    return TextRendering::EnsureCharactersInAtlas(font.GetContent(), text.data(), static_cast<int32_t>(text.size()), size, 0, nullptr,
                                                  1.0f);
}

// The whole texture as one empty block of the side, for cells placed by hand.
void UseOneEmptyBlock(FontContent& content, uint32_t side)
{
    // Only the packing's numbers change; the texture object keeps its size. That suits the tests
    // using this because they place spaces, which upload nothing. The reset comes last, after the
    // new block size and index are in force.
    content.m_TexWidth = content.m_TexHeight = side;
    content.m_BlockSize = side;
    content.m_BlockIndex = 0;
    TextRendering::ResetAtlasPacking(content);
}

// Returns the first entry with this index, whatever its size or style, so it suits tests that
// request a character at one size. The pointer goes into the font's own list: look again after a
// request that may add to it.
const TextRendering::CharacterInfo* Find(const Font& font, uint32_t ch)
{
    for (const auto& info : font.GetContent().m_CharacterRects)
        if (info.index == ch)
            return &info;
    return nullptr;
}

TEST_F(FontTest, AFreshFontPlacesItsFirstCellAtTheOriginWithTexelsFromThePadding)
{
    Font& font = MakeDynamicFont(16);
    const FontContent& content = font.GetContent();
    // The 256 x 256 texture thus holds four blocks, and the first cell goes into block 0.
    EXPECT_EQ(content.m_BlockSize, 128u);
    ASSERT_EQ(m_Device->uploads.size(), 1u) << "the reset's zero image";
    EXPECT_EQ(m_Device->uploads[0].width, 256);
    EXPECT_EQ(m_Device->uploads[0].height, 256);
    // Drops the zero image so that index 0 below is the glyph's upload.
    m_Device->uploads.clear();

    ASSERT_TRUE(Ensure(font, u"H"));
    ASSERT_EQ(m_Device->uploads.size(), 1u);
    // The cell starts at 0,0 but its texels start one padding further in, leaving the border of
    // the cell untouched.
    EXPECT_EQ(m_Device->uploads[0].x, content.m_CharacterPadding);
    EXPECT_EQ(m_Device->uploads[0].y, content.m_CharacterPadding);
    EXPECT_EQ(m_Device->uploads[0].format, 1);
    ASSERT_EQ(content.m_OccupiedCells.size(), 1u);
    EXPECT_EQ(content.m_OccupiedCells[0].x, 0);
    EXPECT_EQ(content.m_OccupiedCells[0].y, 0);
    const auto* h = Find(font, 'H');
    ASSERT_NE(h, nullptr);
    EXPECT_FALSE(h->flipped);
    // The rectangle in the texture covers two rows more than the bitmap, one above and one below.
    const float height = static_cast<float>(m_Device->uploads[0].height + 2);
    // The uv rectangle starts at the lower edge and runs back up through a negative height: a
    // bitmap of 12 rows gives 14/256 and -14/256, ending at 0.
    EXPECT_FLOAT_EQ(h->uv.y, height / 256.0f);
    EXPECT_FLOAT_EQ(h->uv.height, -height / 256.0f);
    EXPECT_GT(h->advance, 0.0f);
}

TEST_F(FontTest, AWideGlyphIsStoredRotatedAndASquareOneIsNot)
{
    Font& font = MakeDynamicFont(32);
    m_Device->uploads.clear();
    // A dash is wider than tall, the case in which the glyph is turned on its side; the flag tells
    // the drawing code to turn its texture coordinates as well.
    ASSERT_TRUE(Ensure(font, u"-"));
    const auto* dash = Find(font, '-');
    ASSERT_NE(dash, nullptr);
    EXPECT_TRUE(dash->flipped);
    ASSERT_EQ(m_Device->uploads.size(), 1u);
    EXPECT_GT(m_Device->uploads[0].height, m_Device->uploads[0].width) << "stored taller than wide";

    // The first of these shapes FreeType draws as wide as tall.
    for (char16_t candidate : {u'\u25A0', u'\u25CF', u'\u25C6', u'o', u'O'})
    {
        // RenderGlyph fills these in. It is called first just to learn the shape, before anything
        // is placed.
        int32_t width = 0, rows = 0, pitch = 0;
        Rectf vert;
        float advance = 0;
        TextRendering::RenderGlyph(font.GetContent(), width, rows, pitch, vert, advance, candidate, 32, 1.0f, 0);
        // Passes over shapes that are not square at this size, and those with no bitmap, whose
        // width and rows are both 0 and would otherwise count as square.
        if (width != rows || width == 0)
            continue;
        ASSERT_TRUE(Ensure(font, std::u16string(1, candidate)));
        ASSERT_NE(Find(font, candidate), nullptr);
        EXPECT_FALSE(Find(font, candidate)->flipped) << static_cast<int>(candidate);
        return;
    }
    // Reached only if no candidate was square: the test then fails instead of passing without
    // having checked anything.
    ADD_FAILURE() << "no square glyph among the candidates";
}

TEST_F(FontTest, ASpaceIsRecordedWithItsAdvanceAndNothingUploaded)
{
    Font& font = MakeDynamicFont(16);
    m_Device->uploads.clear();
    ASSERT_TRUE(Ensure(font, u" "));
    EXPECT_TRUE(m_Device->uploads.empty());
    const auto* space = Find(font, ' ');
    ASSERT_NE(space, nullptr);
    EXPECT_GT(space->advance, 0.0f);
    // Even without a bitmap the character takes a cell, so later cells have to pack around it.
    EXPECT_EQ(font.GetContent().m_OccupiedCells.size(), 1u) << "its cell holds the padding";
    EXPECT_EQ(font.GetContent().m_OccupiedCells[0].width, 2 * font.GetContent().m_CharacterPadding);
}

// Found by the text layout fuzzer (a timeout): with thousands of cells in a
// block, every candidate's test and both slides of a placement looked at every
// cell. They look at the cells of the grid squares near the cell only, with
// the full scan's answers, cells of negative size included.
TEST_F(FontTest, ALargeCellAmongThousandsOfTinyOnesIsPlacedWithoutTestingThemAll)
{
    Font& font = MakeDynamicFont(16);
    FontContent& content = font.GetContent();
    UseOneEmptyBlock(content, 1024);
    const auto place = [&](int32_t count, int32_t padding, int32_t spacing)
    {
        // A space has no bitmap, so these two values alone set the cell's side: spacing + 2 *
        // padding.
        content.m_CharacterPadding = padding;
        content.m_CharacterSpacing = spacing;
        for (int32_t i = 0; i < count; ++i)
            ASSERT_TRUE(TextRendering::AddCharacterToTexture(content, ' ', 16, 0, 1.0f)) << padding << " " << i;
    };
    // Sides of 2 + 0 = 2 for the first 6,000 cells, 40 for the next 60, and -45 + 40 = -5 for the
    // last three. The small ones come first, so the large ones have to be placed among thousands.
    place(6000, 1, 0);
    place(60, 20, 0);
    place(3, 20, -45);
    ASSERT_EQ(content.m_OccupiedCells.size(), 6063u);
    // Still the first block: had the packing moved on, the cell list would have started afresh and
    // the scan below would compare against too few cells.
    EXPECT_EQ(content.m_BlockIndex, 0u);
    EXPECT_EQ(content.m_OccupiedCells.back().width, -5) << "a cell of negative size";

    // The reference answer: inside the block and overlapping none of the cells, each of them
    // tested. The comparisons are strict, so cells that merely touch do not overlap. The sums with
    // the block's edge are made in 64 bits.
    const auto scan = [&](const TextRendering::AtlasRect& r)
    {
        if (r.x < 0 || r.y < 0 || int64_t(r.x) + r.width > 1024 || int64_t(r.y) + r.height > 1024)
            return false;
        for (const TextRendering::AtlasRect& o : content.m_OccupiedCells)
            if (r.x < o.x + o.width && r.y < o.y + o.height && o.x < r.x + r.width && o.y < r.y + r.height)
                return false;
        return true;
    };
    // Steps of 53 and 59 share no factor with cell sides of 2 and 40, so the probes meet the cells
    // at varying offsets: 20 rows of 18 points, five shapes at each.
    for (int32_t y = 0; y < 1024; y += 53)
    {
        for (int32_t x = 0; x < 1024; x += 59)
        {
            // Besides ordinary shapes this has a negative width, an empty rectangle, and one of
            // 700 that covers many grid squares and leaves the block whenever x or y exceeds 324.
            for (const auto& [w, h] : {std::pair{2, 2}, std::pair{50, 3}, std::pair{-5, 7}, std::pair{0, 0}, std::pair{700, 700}})
                EXPECT_EQ(TextRendering::IsAtlasRectFree(content, {x, y, w, h}), scan({x, y, w, h}))
                    << x << "," << y << " " << w << "x" << h;
        }
    }
}

// Cells of mixed sizes land where the plain packing puts them: the first
// free corner from the last one taken, every cell tested, then the slides
// left and up to the nearest edges of all the cells placed before.
TEST_F(FontTest, CellsOfMixedSizesLandWhereTheFullScanPutsThem)
{
    Font& font = MakeDynamicFont(16);
    FontContent& content = font.GetContent();
    // The grid's squares follow the block's first cell: the smallest (the
    // finest grid) or the largest (the coarsest).
    for (int32_t shift : {0, 5})
    {
        SCOPED_TRACE(shift);
        UseOneEmptyBlock(content, 512);

        // The reference packing, kept apart from the font's: its cells, the free corners, and the
        // corner where the next search begins.
        std::vector<TextRendering::AtlasRect> expected;
        FontContent::CandidateSet corners{{0, 0}};
        auto start = corners.begin();
        const auto free = [&](int32_t x, int32_t y, int32_t side)
        {
            if (x + side > 512 || y + side > 512)
                return false;
            for (const TextRendering::AtlasRect& o : expected)
                if (x < o.x + o.width && y < o.y + o.height && o.x < x + side && o.y < y + side)
                    return false;
            return true;
        };
        for (int32_t i = 0; i < 700; ++i)
        {
            // The padding runs through 1 to 9 and the spacing through 0 to 3, giving sides from 2
            // to 21. With shift 0 the first cell has side 2; with shift 5 the padding is 1 + 35 %
            // 9 = 9 and the side 18.
            content.m_CharacterPadding = 1 + ((i + shift) * 7) % 9;
            content.m_CharacterSpacing = (i * 5) % 4;
            ASSERT_TRUE(TextRendering::AddCharacterToTexture(content, ' ', 16, 0, 1.0f)) << i;

            // A space has no bitmap: its cell is a square of spacing and padding.
            const int32_t side = content.m_CharacterSpacing + 2 * content.m_CharacterPadding;
            const auto fits = [&](const auto& c) { return free(c.first, c.second, side); };
            // Searches from the corner after the last one taken to the end, then wraps round to
            // the part before it. In the second search, start itself means that nothing was found.
            auto taken = std::find_if(start, corners.end(), fits);
            if (taken == corners.end())
            {
                taken = std::find_if(corners.begin(), start, fits);
                ASSERT_NE(taken, start) << "no free corner for cell " << i;
            }
            // Slides left to the nearest right edge among cells that share rows with this one, or
            // to 0 if there is none. From x = 40, with such a cell ending at 30, the new x is 30.
            int32_t x = taken->first, y = taken->second, stop = 0;
            for (const TextRendering::AtlasRect& o : expected)
                if (o.y < y + side && y < o.y + o.height && o.x + o.width <= x)
                    stop = std::max(stop, o.x + o.width);
            x = stop;
            stop = 0;
            // The slide up uses the x just found, so the two slides cannot change places: another
            // column range meets other cells.
            for (const TextRendering::AtlasRect& o : expected)
                if (o.x < x + side && x < o.x + o.width && o.y + o.height <= y)
                    stop = std::max(stop, o.y + o.height);
            y = stop;
            expected.push_back({x, y, side, side});
            // Removes the corner as it was before the slides. erase returns the following element,
            // which is where the next search begins.
            start = corners.erase(taken);
            // The new corners come from the slid position, to the right of the cell and below it,
            // and are left out when they lie on the block's edge, where nothing would fit.
            if (x + side < 512)
                corners.insert({x + side, y});
            if (y + side < 512)
                corners.insert({x, y + side});
        }
        ASSERT_EQ(content.m_BlockIndex, 0u);
        // The counts have to match before the loop indexes both lists with one counter.
        ASSERT_EQ(content.m_OccupiedCells.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
        {
            const TextRendering::AtlasRect& r = content.m_OccupiedCells[i];
            EXPECT_TRUE(r.x == expected[i].x && r.y == expected[i].y && r.width == expected[i].width && r.height == expected[i].height)
                << "cell " << i << " at " << r.x << "," << r.y << ", expected " << expected[i].x << "," << expected[i].y;
        }
        if (shift != 0)
        {
            EXPECT_GT(content.m_GridSide, 8u) << "a grid coarser than the finest";
        }
    }
}

TEST_F(FontTest, GrowthGoesHeightFirstFromSquare)
{
    Font& font = MakeDynamicFont(16);
    FontContent& content = font.GetContent();
    // A square texture doubles its height, any other here its width. The font is not reset between
    // rounds, so each pair follows from the one before.
    const std::pair<uint32_t, uint32_t> expected[] = {{256, 512}, {512, 512}, {512, 1024}, {1024, 1024}, {1024, 2048}};
    for (const auto& [width, height] : expected)
    {
        TextRendering::GrowDynamicFontTexture(content, 16);
        EXPECT_EQ(content.m_TexWidth, width);
        EXPECT_EQ(content.m_TexHeight, height);
    }
}

TEST_F(FontTest, AFullAtlasGrowsOnceByTheAreaEstimate)
{
    Font& font = MakeDynamicFont(32);
    FontContent& content = font.GetContent();
    // Twenty cached characters of size 32 not used this frame: 20,480 texels
    // of squared sizes on the 65,536 of the texture.
    for (uint32_t i = 0; i < 20; ++i)
    {
        // 20 characters of 32 x 32 make 20,480 texels, a density of 0.3125 on the 256 x 256
        // texture.
        TextRendering::AddCharacterInfo(content, Rectf(), Rectf(), 0x3000 + i, false, 32, 0, 10.0f, 1.0f);
        content.m_CharacterRects.back().lastUsedInFrame = -1;
    }
    // The table holds its own copies of the entries, so the mark has to be cleared there as well
    // as in m_CharacterRects. Entries marked as used in this frame would count as still needed.
    for (auto& info : content.m_CharacterTable)
        info.lastUsedInFrame = -1;
    // The last block is taken whole.
    content.m_BlockIndex = (content.m_TexWidth / content.m_BlockSize) * (content.m_TexHeight / content.m_BlockSize) - 1;
    // One cell over the whole block, in the last block, leaves the packing nowhere to go, so the
    // next glyph forces a rebuild.
    content.m_OccupiedCells.push_back({0, 0, static_cast<int32_t>(content.m_BlockSize), static_cast<int32_t>(content.m_BlockSize)});
    content.m_Candidates.clear();
    // Clearing the set invalidates the iterator that marks where the search starts, so it must be
    // set anew.
    content.m_SearchStart = content.m_Candidates.end();

    std::u16string hundred;
    for (char16_t c = u'\u0410'; hundred.size() < 100; ++c)
        hundred.push_back(c);
    LogCapture capture;
    ASSERT_TRUE(Ensure(font, hundred));
    // 100 x 32² / (20,480 / 65,536) x 1.1 = 360,448 texels.
    EXPECT_EQ(content.m_TexWidth, 512u);
    EXPECT_EQ(content.m_TexHeight, 1024u);
    // Only the requested characters remain: the twenty old ones were not used in this frame and
    // are not carried over.
    EXPECT_EQ(content.m_CharacterTable.size(), 100u) << "the old characters went with the reset";
    EXPECT_EQ(LogCapture::Count("Failed to update dynamic font"), 0);
}

TEST_F(FontTest, AnEstimatePastTheLargestTextureStopsGrowingAndFails)
{
    Font& font = MakeDynamicFont(16);
    FontContent& content = font.GetContent();
    // A table of tiny characters makes the density small and the estimate
    // for one size-500 glyph far larger than any texture.
    for (uint32_t i = 0; i < 20; ++i)
    {
        // Twenty characters of size 1 give 20 texels on 65,536. One glyph of size 500 is then
        // estimated at 250,000 / (20 / 65,536) x 1.1 = 901,120,000 texels, while 4096 x 4096 has
        // 16,777,216.
        TextRendering::AddCharacterInfo(content, Rectf(), Rectf(), 0x3000 + i, false, 1, 0, 1.0f, 1.0f);
        content.m_CharacterRects.back().lastUsedInFrame = -1;
    }
    for (auto& info : content.m_CharacterTable)
        info.lastUsedInFrame = -1;
    content.m_BlockIndex = (content.m_TexWidth / content.m_BlockSize) * (content.m_TexHeight / content.m_BlockSize) - 1;
    content.m_OccupiedCells.push_back({0, 0, static_cast<int32_t>(content.m_BlockSize), static_cast<int32_t>(content.m_BlockSize)});
    content.m_Candidates.clear();
    content.m_SearchStart = content.m_Candidates.end();
    LogCapture capture;
    EXPECT_FALSE(Ensure(font, u"W", 500));
    EXPECT_EQ(LogCapture::Count("Failed to update dynamic font (dynamic) texture"), 1);
    // The texture stays at the largest size after the failure; it is not put back to what it was
    // before the request.
    EXPECT_EQ(content.m_TexWidth, 4096u);
    EXPECT_EQ(content.m_TexHeight, 4096u);
}

// A cell larger than the blocks fits in none of them (found by fuzzing: a
// stored block size of 1 made the walk reset the packing once per texel
// block). It is refused at once, ending on the last block as the walk did.
TEST_F(FontTest, ACellLargerThanTheBlocksIsRefusedOnTheLastBlock)
{
    Font& font = MakeDynamicFont(16);
    FontContent& content = font.GetContent();
    content.m_BlockSize = 1;
    content.m_BlockIndex = 0;
    EXPECT_FALSE(TextRendering::AddCharacterToTexture(content, 'W', 16, 0, 1.0f));
    // With blocks of one texel there are as many blocks as texels, and the index ends on the last
    // of them.
    EXPECT_EQ(content.m_BlockIndex, content.m_TexWidth * content.m_TexHeight - 1);
    EXPECT_TRUE(content.m_OccupiedCells.empty());
    // The packing is left as after a reset: no cells, and the origin as the single candidate.
    ASSERT_EQ(content.m_Candidates.size(), 1u);
    EXPECT_EQ(*content.m_Candidates.begin(), std::make_pair(0, 0));

    // Found by the font fuzzer: a stored padding near the int range overflowed the cell's size.
    Font& padded = MakeDynamicFont(16);
    // Twice this padding is 2^31, one more than the largest int32_t, so the cell's size has to be
    // computed in a wider type before it is compared with the block.
    padded.GetContent().m_CharacterPadding = 0x40000000;
    EXPECT_FALSE(TextRendering::AddCharacterToTexture(padded.GetContent(), 'W', 16, 0, 1.0f));
    EXPECT_TRUE(padded.GetContent().m_OccupiedCells.empty());
}

// The texture a font's uploads leave, replayed from the recording.
std::vector<uint8_t> ReplayedAtlas(const std::vector<font_testing::RecordedSubUpload>& uploads, const Font& font)
{
    const FontContent& content = font.GetContent();
    const auto* texture = dynamic_cast<const Texture2D*>(Object::IDToPointer(font.GetTexture()));
    const auto width = static_cast<int32_t>(content.m_TexWidth), height = static_cast<int32_t>(content.m_TexHeight);
    // Texels that no upload reaches keep 0xAB, a filler unlike the zeros of the reset image, so a
    // texel written for one font and missed for the other shows up as a difference.
    std::vector<uint8_t> texels(static_cast<size_t>(width) * height, 0xAB);
    for (const font_testing::RecordedSubUpload& upload : uploads)
    {
        // The device records the uploads of all textures; only those to this font's texture count.
        // Without a texture nothing is replayed.
        if (texture == nullptr || upload.texture != texture->GetTextureID())
            continue;
        EXPECT_LE(upload.x + upload.width, width);
        EXPECT_LE(upload.y + upload.height, height);
        // Uploads are applied in recorded order, so a later one overwrites an earlier one as on
        // the device. The expectations above do not stop the function, hence the loops clip to the
        // texture themselves. The data has one byte a texel and rows of exactly the upload's
        // width.
        for (int32_t v = 0; v < upload.height && upload.y + v < height; ++v)
            for (int32_t u = 0; u < upload.width && upload.x + u < width; ++u)
                texels[static_cast<size_t>(upload.y + v) * width + upload.x + u] = upload.data[static_cast<size_t>(v) * upload.width + u];
    }
    return texels;
}

// Counts the uploads to one font's texture, since both fonts of the comparison record into the
// same device.
size_t UploadsTo(const std::vector<font_testing::RecordedSubUpload>& uploads, const Font& font)
{
    const auto* texture = dynamic_cast<const Texture2D*>(Object::IDToPointer(font.GetTexture()));
    return static_cast<size_t>(std::count_if(uploads.begin(), uploads.end(),
                                             [&](const font_testing::RecordedSubUpload& upload)
                                             { return texture != nullptr && upload.texture == texture->GetTextureID(); }));
}

// A request's glyphs go up in rectangles that take in the free texels between
// them; later requests into the same block, around the cells already there,
// and the next block, must leave every texel as one upload a glyph does.
TEST_F(FontTest, RequestsUploadedInRectanglesLeaveTheTexelsOfOneUploadAGlyph)
{
    // Both ends are included. The end must lie below U+FFFF, or the 16-bit counter would wrap and
    // the loop would not finish.
    const auto range = [](char16_t from, char16_t to)
    {
        std::u16string text;
        for (char16_t c = from; c <= to; ++c)
            text.push_back(c);
        return text;
    };
    // After the capitals, the two characters of "Wi" need one new cell among those already there;
    // the longer requests then fill the block and go on into the next.
    const std::u16string requests[] = {range(u'A', u'Z'),
                                       u"Wi",
                                       range(u'a', u'z') + range(u'0', u'9'),
                                       u"!#$%&()*+,-./:;<=>?@[]{}|~",
                                       range(u'\u0410', u'\u044f'),
                                       range(u'\u0391', u'\u03a9') + range(u'\u03b1', u'\u03c9')};
    // Without padding, neighbouring glyphs touch, so a rectangle that took in a texel of another
    // glyph would damage it. With padding 1 there are free texels between them that must come out
    // unchanged.
    for (const int32_t padding : {0, 1})
    {
        Font& gathered = MakeDynamicFont(16);
        Font& single = MakeDynamicFont(16);
        // Room for all of them, so that neither rebuilds (whose repacking
        // order is a request's own).
        for (Font* font : {&gathered, &single})
        {
            // The padding is set before anything is packed, so that every cell of the font has the
            // same border.
            font->GetContent().m_CharacterPadding = padding;
            TextRendering::GrowDynamicFontTexture(font->GetContent(), 16);
            TextRendering::GrowDynamicFontTexture(font->GetContent(), 16);
            // Run after the two growths to 512 x 512, and before the count below, so that the
            // uploads it makes are not taken for glyphs.
            ASSERT_TRUE(font->UpdateDynamicFontTexture());
        }
        const size_t before = UploadsTo(m_Device->uploads, gathered);
        for (const std::u16string& request : requests)
        {
            ASSERT_TRUE(Ensure(gathered, request));
            if (&request == &requests[0])
            {
                EXPECT_EQ(UploadsTo(m_Device->uploads, gathered), before + 1) << "a fresh block's glyphs in one rectangle";
            }
            // In the order a request places its characters.
            std::u16string sorted = request;
            // A request places its characters in code order, so the single requests have to arrive
            // sorted too, or the cells would land elsewhere and the texels could not be compared.
            std::sort(sorted.begin(), sorted.end());
            for (const char16_t c : sorted)
                ASSERT_TRUE(Ensure(single, std::u16string(1, c)));
        }
        const FontContent& content = gathered.GetContent();
        // A texture that grew would have been repacked, and the comparison would then be about the
        // packing and not about the uploads.
        ASSERT_EQ(content.m_TexWidth, single.GetContent().m_TexWidth) << "neither grew";
        ASSERT_EQ(content.m_TexHeight, single.GetContent().m_TexHeight);
        EXPECT_GT(content.m_BlockIndex, 0u) << "the requests reached the next block";
        EXPECT_EQ(content.m_BlockIndex, single.GetContent().m_BlockIndex);
        // Shows that glyphs really were gathered; equal texels alone would also come from one
        // upload a glyph.
        EXPECT_LT(UploadsTo(m_Device->uploads, gathered), UploadsTo(m_Device->uploads, single)) << padding;
        EXPECT_EQ(ReplayedAtlas(m_Device->uploads, gathered), ReplayedAtlas(m_Device->uploads, single)) << padding;
    }
}

TEST_F(FontTest, ACachedRequestUploadsNothing)
{
    Font& font = MakeDynamicFont(16);
    ASSERT_TRUE(Ensure(font, u"ab"));
    const size_t uploads = m_Device->uploads.size();
    const size_t cells = font.GetContent().m_OccupiedCells.size();
    // Other order and repeats, but the same two characters, so neither a cell nor an upload may be
    // added.
    ASSERT_TRUE(Ensure(font, u"abba"));
    EXPECT_EQ(m_Device->uploads.size(), uploads);
    EXPECT_EQ(font.GetContent().m_OccupiedCells.size(), cells);
}

TEST_F(FontTest, AnAsciiSetIsMarkedOnlyWhenAllItsCharactersAreThere)
{
    Font& font = MakeDynamicFont(16);
    FontContent& content = font.GetContent();
    ASSERT_TRUE(Ensure(font, u"ab"));
    // Clears the marks in the table first, so that what is marked afterwards comes from this one
    // query. The characters must be below 128, the size of the set.
    const auto mark = [&](const char* characters)
    {
        for (auto& info : content.m_CharacterTable)
            info.lastUsedInFrame = -1;
        std::bitset<128> set;
        for (const char* c = characters; *c != 0; ++c)
            set.set(static_cast<unsigned char>(*c));
        return TextRendering::MarkAsciiCharactersInAtlas(content, set, 0, 0, 1.0f);
    };
    // True if any entry of the character in the table carries a mark, whatever its size or style.
    const auto marked = [&](char c)
    {
        return std::any_of(content.m_CharacterTable.begin(), content.m_CharacterTable.end(),
                           [c](const auto& info) { return info.index == static_cast<uint32_t>(c) && info.lastUsedInFrame != -1; });
    };
    const size_t uploads = m_Device->uploads.size();

    EXPECT_TRUE(mark("ab\n")) << "characters below 32 are skipped";
    EXPECT_TRUE(marked('a'));
    EXPECT_TRUE(marked('b'));
    // 'c' is not cached, and 'b' stays unmarked although it comes first: the whole set has to be
    // checked before the first mark is made.
    EXPECT_FALSE(mark("bc"));
    EXPECT_FALSE(marked('b')) << "nothing is marked when one is missing";
    // The space is character 32, just past the range that is skipped, so it has to be cached like
    // any other.
    EXPECT_FALSE(mark(" a")) << "the space is not cached";
    EXPECT_FALSE(marked('a'));
    EXPECT_EQ(m_Device->uploads.size(), uploads) << "the query adds nothing";
    EXPECT_EQ(content.m_CharacterTable.size(), 2u);

    Font& fixed = MakeStaticFont(16);
    // A static font has no atlas to fill, so the answer is true although 'z' is not among its
    // characters.
    EXPECT_TRUE(TextRendering::MarkAsciiCharactersInAtlas(fixed.GetContent(), std::bitset<128>().set('z'), 0, 0, 1.0f));
}

TEST_F(FontTest, CharactersWithinAWidth)
{
    Font& font = MakeDynamicFont(16);
    const std::u16string ab = u"ab";
    // The advances below are read from cached entries, and a character not yet in the atlas would
    // give 0.
    ASSERT_TRUE(Ensure(font, ab));
    const float a = font.GetCharacterAdvance('a', 0, 0);
    const float b = font.GetCharacterAdvance('b', 0, 0);
    ASSERT_GT(a, 0.0f);
    const auto count = [&](const std::u16string& text, float width)
    { return TextRendering::CountCharactersWithinWidth(font.GetContent(), text.data(), static_cast<int32_t>(text.size()), 0, 0, width); };
    // A character counts only when its whole advance fits, and an exact fit counts: 0 below a, 1
    // from a up to just under a + b, and 2 from there on.
    EXPECT_EQ(count(ab, a - 1.0f), 0);
    EXPECT_EQ(count(ab, a), 1);
    EXPECT_EQ(count(ab, a + b - 1.0f), 1);
    EXPECT_EQ(count(ab, a + b), 2);
    // -1 is told apart from 0, which means that nothing fits. The width is ample here, so the
    // result comes from the missing character alone.
    EXPECT_EQ(count(u"a\uFFFFb", 1000.0f), -1) << "no face holds U+FFFF";
}

TEST_F(FontTest, ASizeBeyondTheLargestTextureFailsWithTheMessage)
{
    Font& font = MakeDynamicFont(16);
    FontContent& content = font.GetContent();
    // Puts the width at twice the limit directly, without any growth leading there.
    content.m_TexWidth = 8192;
    LogCapture capture;
    EXPECT_FALSE(font.UpdateDynamicFontTexture());
    EXPECT_EQ(LogCapture::Count("Failed to update dynamic font (dynamic) texture; all the needed characters do not fit onto a single "
                                "texture (max size 4096). Try using less text or a smaller font size."),
              1);
    // Both sides end at the limit, the height too, although only the width was beyond it.
    EXPECT_EQ(content.m_TexWidth, 4096u);
    EXPECT_EQ(content.m_TexHeight, 4096u);
}
} // namespace
