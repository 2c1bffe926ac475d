#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Platform/Foundation/AutoreleasePool.h"
#include "Platform/Metal/MetalDevice.h"
#include "Runtime/GfxDevice/TextureFormatServices.h"
#include "Runtime/GfxDevice/metal/MetalCaps.h"
#include "Runtime/GfxDevice/metal/MetalClasses.h"
#include "Runtime/GfxDevice/metal/MetalCommandState.h"
#include "Runtime/GfxDevice/metal/MetalSamplers.h"
#include "Runtime/GfxDevice/metal/MetalSurfaceFormats.h"
#include "Runtime/GfxDevice/metal/MetalTextures.h"
#include "Runtime/GfxDevice/metal/Tests/MetalTestDevice.h"
#include "Runtime/Image/ImageReference.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"
#include "tools/TestSupport/LogCapture.h"

namespace
{
class MetalTexturesTest : public MetalTestDevice
{
protected:
    void SetUp() override
    {
        MetalTestDevice::SetUp();
        m_Table = new MetalTextureTable();
        // The formats the device samples decide what is decoded on the CPU.
        GraphicsCapsHolder::CreateIfMissing(GetGraphicsCapsHolder());
        InitializeMetalCaps(*GetGraphicsCaps(), *m_Device, 0);
    }
    void TearDown() override
    {
        // The caps sit in a shared holder and one test clears a format flag in them; destroying
        // them here gives the next test a new set.
        GraphicsCapsHolder::Destroy(GetGraphicsCapsHolder());
        // The table has to go before the base TearDown, which releases the device and expects no
        // object of the test's own to be alive.
        delete m_Table;
        MetalTestDevice::TearDown();
    }

    // Uploads bytes of the format's full chain of the given levels.
    void Upload(TextureID id, int32_t dimension, int32_t format, int32_t size, int32_t mips, int32_t colorSpace = 0)
    {
        // Adds up one face's levels, halving the side each time but not below 1: size 8 with 4
        // levels gives 8, 4, 2 and 1. A count of 0 still means one level.
        size_t bytes = 0;
        for (int32_t level = 0; level < std::max(mips, 1); ++level)
            bytes += GetTextureFormatServices().CalculateImageSize(std::max(1, size >> level), std::max(1, size >> level), format);
        // Dimension 4 is a cube: six faces, each with its own full chain.
        const int32_t faces = dimension == 4 ? 6 : 1;
        m_Data.assign(bytes * static_cast<size_t>(faces), 0x5A);
        // For a cube the size of one face's chain is passed as the stride between faces; other
        // textures pass 0.
        UploadMetalTexture(*m_Table, *m_Device, m_Classes, id, dimension, format, m_Data.data(), m_Data.size(), dimension == 4 ? bytes : 0,
                           size, size, 1, mips, colorSpace);
    }

    MetalTextureTable* m_Table = nullptr;
    std::vector<uint8_t> m_Data;
};

TEST_F(MetalTexturesTest, LevelsFormatsAndTypesOfUploads)
{
    struct Row
    {
        int32_t dimension;
        int32_t format;
        int32_t size;
        int32_t mips;
        int32_t colorSpace;
        uint64_t levels;
        uint32_t pixelFormat;
        uint32_t type;
    };
    // The data holds the full chain, but the texture keeps fewer levels where a format has a
    // minimum size. EAC: 256, 128, 64, 32, 16, 8, 4 makes 7 of the 9. PVRTC: 64, 32, 16 makes 3 of
    // the 7.
    const Row rows[] = {
        {2, 41, 256, 9, 0, 7, 170, MTLTextureType2D},                   // EAC: 256 down to 4
        {4, 33, 64, 7, 0, 3, 166, MTLTextureTypeCube},                  // PVRTC cube: minimum 16
        {2, 4, 8, 0, 0, 1, MTLPixelFormatRGBA8Unorm, MTLTextureType2D}, // no levels: one
        {2, 3, 4, 1, 0, 1, MTLPixelFormatRGBA8Unorm, MTLTextureType2D}, // RGB24 converted to RGBA32
        {2, 3, 4, 1, 1, 1, MTLPixelFormatRGBA8Unorm_sRGB, MTLTextureType2D},
        {2, 2, 4, 1, 0, 1, MTLPixelFormatABGR4Unorm, MTLTextureType2D}, // Alpha8… via 13
        {2, 14, 4, 1, 1, 1, MTLPixelFormatBGRA8Unorm_sRGB, MTLTextureType2D},
        {2, 45, 8, 1, 1, 1, 181, MTLTextureType2D}, // ETC2 sRGB
    };
    // Each row needs an identifier of its own, because an upload to a known one writes into the
    // texture already there.
    TextureID id = 1;
    for (const Row& row : rows)
    {
        Upload(id, row.dimension, row.format, row.size, row.mips, row.colorSpace);
        MTLTexture* texture = m_Table->GetMetalTextureForID(id);
        ASSERT_NE(texture, nullptr) << row.format;
        EXPECT_EQ(texture->mipmapLevelCount(), row.levels) << row.format;
        EXPECT_EQ(texture->pixelFormat(), row.pixelFormat) << row.format;
        EXPECT_EQ(texture->textureType(), row.type) << row.format;
        ++id;
    }
}

TEST_F(MetalTexturesTest, ConvertedBytesEqualTheImageConversion)
{
    // RGB24 (3) to RGBA32 (4): each level's bytes equal the image module's blit.
    const int32_t width = 4, height = 2;
    std::vector<uint8_t> source(static_cast<size_t>(width * height * 3));
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = static_cast<uint8_t>(i * 7 + 1);
    UploadMetalTexture(*m_Table, *m_Device, m_Classes, 9, 2, 3, source.data(), source.size(), 0, width, height, 1, 1, 0);
    std::vector<uint8_t> expected(static_cast<size_t>(width * height * 4));
    ASSERT_TRUE(GetTextureFormatServices().BlitImage(3, source.data(), 4, expected.data(), width, height));
    // The vector comparison covers the size too: 4 × 2 texels of 4 bytes make 32, against the 24
    // bytes uploaded.
    EXPECT_EQ(m_Table->GetMetalTextureForID(9)->Storage(0, 0), expected);

    // A second upload writes into the same texture.
    MTLTexture* first = m_Table->GetMetalTextureForID(9);
    source.assign(source.size(), 0x33);
    UploadMetalTexture(*m_Table, *m_Device, m_Classes, 9, 2, 3, source.data(), source.size(), 0, width, height, 1, 1, 0);
    EXPECT_EQ(m_Table->GetMetalTextureForID(9), first);
    // The new value in the first byte shows that the second upload was converted and written, not
    // merely that the texture was kept.
    EXPECT_EQ(first->Storage(0, 0)[0], 0x33);

    // Clipped sub-data: a 2 × 2 rectangle at (3, 1) writes only (3, 1).
    const uint8_t rectangle[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    // The rectangle would reach x = 5 and y = 3 in a 4 × 2 texture, so one texel is left of it.
    UploadMetalTextureSubData2D(*m_Table, 9, rectangle, sizeof(rectangle), 0, 3, 1, 2, 2, 4);
    // Row 1, column 3 is texel 7, so its first byte is at 28; it takes the rectangle's first
    // texel, which begins with 1.
    EXPECT_EQ(first->Storage(0, 0)[(1 * 4 + 3) * 4], 1);
}

TEST_F(MetalTexturesTest, UnsupportedCompressedFormatsAreDecodedOnTheCpu)
{
    // Has to come before the upload, which reads the flag to choose decoding. With the caps left
    // alone, format 45 keeps a compressed pixel format, as in the table of uploads above.
    GetGraphicsCaps()->supportsTextureFormat[45] = false;
    // One 4 × 4 ETC2 block.
    const uint8_t block[8] = {0x12, 0x34, 0x56, 0x02, 0xF0, 0x0F, 0xAA, 0x55};
    UploadMetalTexture(*m_Table, *m_Device, m_Classes, 5, 2, 45, block, sizeof(block), 0, 4, 4, 1, 1, 0);
    MTLTexture* texture = m_Table->GetMetalTextureForID(5);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->pixelFormat(), static_cast<uint32_t>(MTLPixelFormatRGBA8Unorm));
    std::vector<uint8_t> expected(64);
    // The expected texels come from the same decoder the image services offer, so the test pins
    // the path taken and not the decoder's own output. One block gives 4 × 4 texels of 4 bytes, 64
    // in all.
    ASSERT_TRUE(GetTextureFormatServices().DecompressNativeTextureFormat(45, 4, 4, 4, block, 4, 4, expected.data()));
    EXPECT_EQ(texture->Storage(0, 0), expected);
}

TEST_F(MetalTexturesTest, EachLevelFaceAndRowLandsWhereItsBytesSay)
{
    // Four levels of an 8 × 8 RGBA32 texture, every byte distinct by place.
    std::vector<uint8_t> chain(static_cast<size_t>((64 + 16 + 4 + 1) * 4));
    // As 13 is odd, 256 consecutive bytes all differ, so a shifted or exchanged row within the
    // 256-byte top level shows.
    for (size_t i = 0; i < chain.size(); ++i)
        chain[i] = static_cast<uint8_t>(i * 13 + 1);
    UploadMetalTexture(*m_Table, *m_Device, m_Classes, 1, 2, 4, chain.data(), chain.size(), 0, 8, 8, 1, 4, 0);
    MTLTexture* texture = m_Table->GetMetalTextureForID(1);
    ASSERT_NE(texture, nullptr);
    // The levels lie one after another with no padding: 256 bytes at 0, 64 at 256, 16 at 320 and 4
    // at 336, which makes the 340 bytes of the chain.
    size_t offset = 0;
    for (uint64_t level = 0; level < 4; ++level)
    {
        const size_t bytes = static_cast<size_t>(texture->LevelWidth(level) * texture->LevelHeight(level) * 4);
        EXPECT_EQ(texture->Storage(0, level), std::vector<uint8_t>(chain.begin() + offset, chain.begin() + offset + bytes)) << level;
        offset += bytes;
    }

    // Full-width rows in the middle of a level, then read back: the rows
    // around them keep the first upload.
    std::vector<uint8_t> rows(static_cast<size_t>(8 * 2 * 4), 0xC3);
    UploadMetalTextureSubData2D(*m_Table, 1, rows.data(), rows.size(), 0, 0, 3, 8, 2, 4);
    std::vector<uint8_t> expected(chain.begin(), chain.begin() + 256);
    // A row is 8 × 4 = 32 bytes, so rows 3 and 4 are bytes 96 to 159. The same 32 is the row pitch
    // for the read below.
    std::fill(expected.begin() + 3 * 32, expected.begin() + 5 * 32, 0xC3);
    std::vector<uint8_t> read(256);
    texture->getBytes_bytesPerRow_fromRegion_mipmapLevel(read.data(), 32, MTLRegionMake2D(0, 0, 8, 8), 0);
    EXPECT_EQ(read, expected);

    // A cube's faces from their stride, the bytes between faces skipped.
    const size_t face = 4 * 4 * 4, stride = face + 8;
    // A face has 64 bytes and the stride is 72, so face 2 starts at 144. The pattern also fills
    // the 8 bytes between faces; an upload that ignored the stride would store them in the next
    // face.
    std::vector<uint8_t> faces(stride * 6);
    for (size_t i = 0; i < faces.size(); ++i)
        faces[i] = static_cast<uint8_t>(i * 7 + 3);
    UploadMetalTexture(*m_Table, *m_Device, m_Classes, 2, 4, 4, faces.data(), faces.size(), stride, 4, 4, 1, 1, 0);
    MTLTexture* cube = m_Table->GetMetalTextureForID(2);
    ASSERT_NE(cube, nullptr);
    for (uint64_t slice = 0; slice < 6; ++slice)
        EXPECT_EQ(cube->Storage(slice, 0), std::vector<uint8_t>(faces.begin() + static_cast<std::ptrdiff_t>(slice * stride),
                                                                faces.begin() + static_cast<std::ptrdiff_t>(slice * stride + face)))
            << slice;
}

TEST_F(MetalTexturesTest, RefusalsCreateNothing)
{
    const LogCapture capture;
    const uint8_t bytes[64] = {};
    // Width 0, a format without a Metal pixel format, a cube array, short data.
    UploadMetalTexture(*m_Table, *m_Device, m_Classes, 1, 2, 4, bytes, sizeof(bytes), 0, 0, 4, 1, 1, 0);
    UploadMetalTexture(*m_Table, *m_Device, m_Classes, 2, 2, 60, bytes, sizeof(bytes), 0, 4, 4, 1, 1, 0);
    UploadMetalTexture(*m_Table, *m_Device, m_Classes, 3, 6, 4, bytes, sizeof(bytes), 16, 2, 2, 6, 1, 0);
    // 4 × 4 texels of 4 bytes need 64, so one byte too few refuses the whole upload instead of
    // writing a part.
    UploadMetalTexture(*m_Table, *m_Device, m_Classes, 4, 2, 4, bytes, 63, 0, 4, 4, 1, 1, 0);
    // A refused upload may leave neither a table record nor a live texture behind.
    EXPECT_EQ(m_Table->Count(), 0u);
    EXPECT_EQ(MetalLiveObjects("MTLTexture"), 0);
    const std::string text = LogCapture::AllText();
    EXPECT_NE(text.find("Metal: texture format 60 has no Metal pixel format\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Metal: cube array textures are not supported\n"), std::string::npos) << text;
    EXPECT_EQ(LogCapture::Count("Texture upload of 4: 63 bytes given, 64 needed"), 1) << text;
}

TEST_F(MetalTexturesTest, RecordsComeFromBlocksOf255)
{
    // A null texture still takes a record, so the pool can be filled without making any texture.
    for (TextureID id = 1; id <= 255; ++id)
        m_Table->SetMetalTextureForID(id, nullptr);
    EXPECT_EQ(m_Table->PoolBlockCount(), 1);
    m_Table->SetMetalTextureForID(256, nullptr);
    EXPECT_EQ(m_Table->PoolBlockCount(), 2);
    m_Table->RemoveMetalTextureForID(3);
    // One record goes and one comes, so 256 are left; two blocks hold 510, so no third is needed.
    m_Table->SetMetalTextureForID(300, nullptr);
    EXPECT_EQ(m_Table->PoolBlockCount(), 2);
    EXPECT_EQ(m_Table->Count(), 256u);

    // A native texture without an identifier gets a new one; the pointer's
    // value is not written.
    MTLTextureDescriptor descriptor;
    MTLTexture* texture = m_Device->newTextureWithDescriptor(&descriptor);
    TextureID given = 0;
    // The callback supplies the identifier because the one pointed to is 0. Callers have to use
    // the returned value, since their own variable stays 0.
    EXPECT_EQ(m_Table->RegisterNativeMetalTexture(&given, texture, [] { return TextureID(777); }), 777u);
    EXPECT_EQ(given, 0u);
    EXPECT_EQ(m_Table->GetMetalTextureForID(777), texture);
    // A null texture gives 0 even though the callback could supply an identifier.
    EXPECT_EQ(m_Table->RegisterNativeMetalTexture(nullptr, nullptr, [] { return TextureID(1); }), 0u);
    texture->release();
}

TEST_F(MetalTexturesTest, SamplersAreSharedByKeyAndBoundPerStage)
{
    const AutoreleasePool pool;
    MetalSamplerCache cache(m_Device, m_Classes);
    MTLTextureDescriptor descriptor;
    MTLTexture* texture = m_Device->newTextureWithDescriptor(&descriptor);
    // Three identifiers share one texture, which shows that the sampler settings belong to the
    // record and not to the texture.
    for (TextureID id : {1u, 2u, 3u})
        m_Table->SetMetalTextureForID(id, texture);
    SetMetalTextureParams(*m_Table, 1, 2, 1, 32, true);
    SetMetalTextureParams(*m_Table, 2, 2, 1, 32, true);
    SetMetalTextureParams(*m_Table, 3, 2, 1, 32, false);
    SetMetalTextureParams(*m_Table, 99, 2, 1, 32, false); // no record: ignored
    MTLSamplerState* first = GetMetalSamplerState(cache, *m_Table->FindRecord(1));
    EXPECT_EQ(GetMetalSamplerState(cache, *m_Table->FindRecord(2)), first);
    // Record 3 differs from the others only in the last argument, and that alone makes another
    // sampler, although the mip filter checked below is the same for both.
    MTLSamplerState* other = GetMetalSamplerState(cache, *m_Table->FindRecord(3));
    EXPECT_NE(other, first);
    EXPECT_EQ(first->description.minFilter, 1u);
    EXPECT_EQ(first->description.mipFilter, 2u);
    EXPECT_EQ(first->description.sAddressMode, 0u);
    // The requested 32 is capped at 16. At the other end, the 0 set below is raised to 1.
    EXPECT_EQ(first->description.maxAnisotropy, 16u);
    EXPECT_EQ(first->description.label, "Sampler_flt2_wrap1");
    EXPECT_EQ(other->description.mipFilter, first->description.mipFilter);
    SetMetalTextureParams(*m_Table, 1, 0, 0, 0, false);
    EXPECT_EQ(GetMetalSamplerState(cache, *m_Table->FindRecord(1))->description.maxAnisotropy, 1u);
    // The three are the one shared by records 1 and 2, the one for record 3, and the one for
    // record 1's new settings. The old sampler stays in the cache after record 1 has moved on.
    EXPECT_EQ(cache.Count(), 3u);
    // Filter modes above 2 filter as 2, wrap modes above 1 address as 1 (the
    // key keeps the record's bytes).
    SetMetalTextureParams(*m_Table, 3, 7, 5, 32, true);
    // Fields are compared here and not pointers, because the unclamped 7 and 5 are part of the
    // key.
    const MTLSamplerState* clamped = GetMetalSamplerState(cache, *m_Table->FindRecord(3));
    EXPECT_EQ(clamped->description.minFilter, first->description.minFilter);
    EXPECT_EQ(clamped->description.mipFilter, first->description.mipFilter);
    EXPECT_EQ(clamped->description.sAddressMode, first->description.sAddressMode);
    EXPECT_EQ(clamped->description.tAddressMode, first->description.tAddressMode);

    MetalCommandState state;
    state.NewCommandBuffer(m_Queue);
    // The encoder comes back without a reference for the caller, so it is retained before the
    // state keeps it. It is the one encoder opened here, and the bindings of stage 0 go to it.
    state.computeEncoder = MTLRetain(state.commandBuffer->computeCommandEncoder());
    MetalBoundTextures bound;
    bound.dirty = false;
    // Each entry is a texture index, a second number and an identifier. The sampler is expected at
    // texture index 5, not at the 2 beside it. Identifier 404 has no record, and 40 is beyond the
    // 32 indices.
    const MetalTextureBinding bindings[] = {{5, 2, 1}, {6, 0, 404}, {40, 0, 1}};
    TakeMetalTrace();
    SetMetalTextures(bound, cache, *m_Table, state, 0, 3, bindings);
    const std::vector<std::string> trace = TakeMetalTrace();
    EXPECT_EQ(bound.ids[0][5], 1u);
    EXPECT_EQ(bound.ids[0][6], 0u); // no record: unchanged
    bool samplerAtTextureIndex = false;
    for (const std::string& line : trace)
        samplerAtTextureIndex |= line.find("setSamplerState:") != std::string::npos && line.find("atIndex:5") != std::string::npos;
    EXPECT_TRUE(samplerAtTextureIndex);
    const MetalTextureBinding recorded[] = {{1, 1, 2}};
    SetMetalTextures(bound, cache, *m_Table, state, 4, 1, recorded);
    EXPECT_EQ(bound.ids[4][1], 2u); // recorded, nothing bound
    state.Commit(true);
    texture->release();
}

TEST_F(MetalTexturesTest, BindingsKeepTheirEntryUnlessTheyBind)
{
    const AutoreleasePool pool;
    const LogCapture capture;
    MetalSamplerCache cache(m_Device, m_Classes);
    MTLTextureDescriptor descriptor;
    MTLTexture* texture = m_Device->newTextureWithDescriptor(&descriptor);
    m_Table->SetMetalTextureForID(1, texture);
    m_Table->SetMetalTextureForID(2, texture);
    MetalCommandState state;
    state.NewCommandBuffer(m_Queue);
    state.computeEncoder = MTLRetain(state.commandBuffer->computeCommandEncoder());
    MetalBoundTextures bound;
    bound.dirty = false;
    const MetalTextureBinding first[] = {{6, 0, 1}};
    // Puts identifier 1 at index 6 of stage 0, the entry that the first row below expects to
    // survive.
    SetMetalTextures(bound, cache, *m_Table, state, 0, 1, first);

    struct Row
    {
        int32_t stage;
        MetalTextureBinding binding;
        TextureID kept; // the entry afterwards
        bool encoded;
        const char* printed;
    };
    // The rows build on each other: the first still finds identifier 1 at index 6, the second
    // replaces it with 2.
    const Row rows[] = {
        {0, {6, 0, 404}, 1, false, nullptr}, // unknown id: the entry stays
        {0, {6, 0, 2}, 2, true, nullptr},
        {3, {2, 0, 2}, 2, false, nullptr}, // stages 3–5 recorded only
        {4, {2, 0, 2}, 2, false, nullptr},
        {5, {31, 0, 2}, 2, false, nullptr},
        {0, {32, 0, 2}, 0, false, "Metal: texture index 32 is out of range\n"},
        {0, {-1, 0, 2}, 0, false, "Metal: texture index -1 is out of range\n"},
    };
    for (const Row& row : rows)
    {
        // Log and trace are emptied for each row, so that a message or call from an earlier one
        // cannot count for this one.
        LogCapture::Clear();
        TakeMetalTrace();
        SetMetalTextures(bound, cache, *m_Table, state, row.stage, 1, &row.binding);
        bool encoded = false;
        for (const std::string& line : TakeMetalTrace())
            encoded |= line.find("setTexture:") != std::string::npos || line.find("setSamplerState:") != std::string::npos;
        EXPECT_EQ(encoded, row.encoded) << row.stage << " " << row.binding.textureIndex;
        // Indices 32 and -1 have no entry to read, so for those rows kept is not compared; the log
        // text and the lack of encoder calls decide.
        if (row.binding.textureIndex >= 0 && row.binding.textureIndex < MetalBoundTextures::kIndices)
        {
            EXPECT_EQ(bound.ids[row.stage][row.binding.textureIndex], row.kept) << row.stage;
        }
        // The whole text is compared, so rows with no message also require silence, the unknown
        // identifier among them.
        EXPECT_EQ(LogCapture::AllText(), row.printed != nullptr ? row.printed : "") << row.stage;
    }
    state.Commit(true);
    texture->release();
}
} // namespace

namespace
{
TEST(MetalSurfaceFormats, RenderTextureDepthAndReadbackFormats)
{
    struct Row
    {
        int32_t format;
        bool sRGB;
        uint32_t pixelFormat;
    };
    // The sRGB flag picks the variant where there is one: format 16 gives 10 without it and 11
    // with it. A result of 0 means no Metal format, and a negative number gives that too.
    const Row rows[] = {{0, true, 81}, {16, false, 10}, {16, true, 11}, {7, true, 71},  {2, true, 115}, {22, false, 92},
                        {1, false, 0}, {3, false, 0},   {10, true, 0},  {21, false, 0}, {23, false, 0}, {-1, false, 0}};
    for (const Row& row : rows)
        EXPECT_EQ(RenderTextureFormatToMetalPixelFormat(row.format, row.sRGB), row.pixelFormat) << row.format;
    // Depth format 1 has no stencil part: the depth table gives 252 for it and the stencil table
    // 0. Stencil starts with format 2.
    EXPECT_EQ(DepthFormatToMetalPixelFormat(0), 0u);
    EXPECT_EQ(DepthFormatToMetalPixelFormat(1), 252u);
    EXPECT_EQ(StencilFormatToMetalPixelFormat(1), 0u);
    EXPECT_EQ(StencilFormatToMetalPixelFormat(2), 253u);
    // On the way back the sRGB variant is not told apart: 71 reads as RGBA32, format 4.
    EXPECT_EQ(MetalPixelFormatToTextureFormat(71), 4);
    EXPECT_EQ(MetalPixelFormatToTextureFormat(115), 17);
    EXPECT_EQ(MetalPixelFormatToTextureFormat(125), 20);
    EXPECT_EQ(MetalPixelFormatToTextureFormat(80), 14);
}

TEST(MetalSurfaceFormats, RectanglesAreClippedToTheTexture)
{
    struct Row
    {
        int32_t x, y, width, height;
        bool left;
        int32_t clipped[4];
    };
    // From x = -10 a width of 16 leaves 6 at x = 0, and from 60 there is room for 4 of the 16. A
    // rectangle wholly outside returns false with a width of 0, never a negative one: -20 + 16
    // still ends left of the texture. At x = 64 the position stays, as it is the edge itself.
    const Row rows[] = {
        {8, 4, 16, 12, true, {8, 4, 16, 12}}, {-10, 0, 16, 12, true, {0, 0, 6, 12}}, {60, 60, 16, 16, true, {60, 60, 4, 4}},
        {-20, 0, 16, 8, false, {0, 0, 0, 8}}, {64, 0, 4, 4, false, {64, 0, 0, 4}},
    };
    for (const Row& row : rows)
    {
        // Clipping changes its arguments in place, so the row's values are copied first.
        int32_t x = row.x, y = row.y, width = row.width, height = row.height;
        EXPECT_EQ(ClipRectToTexture(64, 64, x, y, width, height), row.left) << row.x;
        EXPECT_EQ(x, row.clipped[0]);
        EXPECT_EQ(y, row.clipped[1]);
        EXPECT_EQ(width, row.clipped[2]) << row.x;
        EXPECT_EQ(height, row.clipped[3]);
    }
}
} // namespace
