// Texture2D on the null device: creation and its refusals, the upload with
// its power-of-two copies, mip skipping and size limits, pixel reads and
// writes, ReadPixels, device loss, destruction; and the stored form in every
// read kind with the reading rule's refusals.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Textures/Tests/TextureTestSupport.h"
#include "tools/TestSupport/LogCapture.h"
#include "tools/TestSupport/TransferTestSupport.h"

namespace
{
using texture_testing::TextureTest;

// The comma expression runs the installation during static initialisation; its value true merely
// gives the constant something to hold.
const bool s_Texture2DEnvironment = (InstallTestEnvironmentOnce<texture_testing::TextureClassesEnvironment>(), true);

// A valid texture is made first, and each refused call must leave it as it was.
TEST_F(TextureTest, InitTextureLimitsAndRefusals)
{
    Texture2D& texture = MakeTexture();
    // 16384 is the largest accepted side. It also serves as the mark that the refusals below must
    // not overwrite.
    EXPECT_TRUE(texture.InitTexture(Texture2D::kMaxSize, 1, kTexFormatAlpha8, 0));
    EXPECT_EQ(texture.GetDataWidth(), 16384);
    struct Case
    {
        const char* what;
        int32_t width, height, format;
        bool halfSupported;
        const char* message;
    };
    const Case cases[] = {
        {"16385 wide", 16385, 4, kTexFormatRGBA32, true, "Texture has out of range width / height"},
        {"negative height", 4, -1, kTexFormatRGBA32, true, "Texture has out of range width / height"},
        {"format 0", 4, 4, 0, true, "TextureFormat is invalid!"},
        {"format 28", 4, 4, 28, true, "TextureFormat is invalid!"},
        {"half floats unsupported", 4, 4, kTexFormatRGBAHalf, false, "TextureFormat 17 is not supported on this platform"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Set anew for each case, so no case inherits the answer of the one before.
        GetGraphicsCaps()->supportsTextureFormat[kTexFormatRGBAHalf] = c.halfSupported;
        // Lives for one pass of the loop, so each case counts its own message.
        LogCapture capture;
        EXPECT_FALSE(texture.InitTexture(c.width, c.height, c.format, 0));
        EXPECT_EQ(LogCapture::Count(c.message), 1) << ::testing::PrintToString(LogCapture::Messages());
        EXPECT_EQ(texture.GetDataWidth(), 16384) << "a refusal changes nothing";
    }
    // Unlike the half-float format above, a compressed format the device lacks is accepted.
    GetGraphicsCaps()->supportsTextureFormat[kTexFormatDXT5] = false;
    EXPECT_TRUE(texture.InitTexture(8, 8, kTexFormatDXT5, 0)) << "compressed formats are decoded at upload instead";

    LogCapture capture;
    // Both sides are within the limit, but 16384 x 16384 pixels of 16 bytes are already 2^32
    // bytes, one more than 32 bits can express. This refusal logs nothing.
    EXPECT_FALSE(texture.InitTexture(16384, 16384, kTexFormatRGBAFloat, Texture2D::kMipMaps, 4, -1, 0)) << "overflows 32 bits";
    EXPECT_TRUE(LogCapture::Messages().empty());
}

// When no resizing is needed the upload hands the texture's own block to the device. The readable
// flag then decides whether the texture keeps that block.
TEST_F(TextureTest, APowerOfTwoUploadSharesItsBlockWithTheDevice)
{
    Texture2D& texture = MakeFilled(64, 32, kTexFormatRGBA32, true);
    // Kept for comparing addresses; it adds no reference, so the count of 1 checked below is the
    // texture's own.
    const SharedTextureData* block = texture.GetTextureData();
    m_Device->ClearRecords();
    // The counter runs across all blocks, so the test looks at its change and not at its value.
    const uint64_t blocksBefore = SharedTextureData::GetBlocksMade();
    texture.UploadTexture();
    EXPECT_EQ(SharedTextureData::GetBlocksMade(), blocksBefore) << "no block made";
    ASSERT_EQ(m_Device->uploads.size(), 1u);
    const auto& upload = m_Device->uploads[0];
    EXPECT_EQ(upload.texture, texture.GetMainTextureID());
    EXPECT_EQ(upload.width, 64);
    EXPECT_EQ(upload.height, 32);
    // The longer side decides: 64, 32, 16, 8, 4, 2, 1.
    EXPECT_EQ(upload.mipCount, 7);
    EXPECT_EQ(upload.uploadFlags, 17u) << "readable";
    EXPECT_EQ(upload.data, block->GetData()) << "the block itself, no copy";
    EXPECT_EQ(std::memcmp(upload.firstBytes.data(), block->GetData(), upload.firstBytes.size()), 0);
    EXPECT_EQ(texture.GetTextureData(), block);
    EXPECT_EQ(block->GetRefCount(), 1) << "the device released its reference";
    EXPECT_TRUE(texture.IsUploaded());
    EXPECT_FALSE(texture.IsUnscaledUploaded());
    EXPECT_EQ(Texture::FindTextureByID(texture.GetMainTextureID()), &texture);
    ASSERT_FALSE(m_Device->params.empty());
    EXPECT_TRUE(m_Device->params[0].hasMipMap);

    // Changing the flag does not drop the block by itself; the next upload does, and its flags are
    // 1 instead of 17.
    texture.SetIsReadable(false);
    texture.UploadTexture();
    EXPECT_EQ(m_Device->uploads.back().uploadFlags, 1u);
    EXPECT_EQ(texture.GetTextureData(), nullptr) << "a texture that is not readable drops its CPU copy";
    LogCapture capture;
    // With the block gone there is nothing left to send, and the call reports that instead of
    // uploading.
    texture.UploadTexture();
    EXPECT_EQ(LogCapture::Count("No texture data available to upload"), 1);
}

// A 100 x 60 picture goes up twice at 128 x 64: stretched over the whole texture under the main
// ID, and unscaled in the corner under a second ID.
TEST_F(TextureTest, WithoutNonPowerOfTwoSupportAScaledAndACornerTextureAreUploaded)
{
    GetGraphicsCaps()->npotTextureSupport = 0;
    Texture2D& texture = MakeFilled(100, 60, kTexFormatRGBA32, true);
    // Taken before the upload: 64 bytes are the first 16 pixels of the bottom row.
    const std::vector<uint8_t> bottomRow(texture.GetTextureData()->GetData(), texture.GetTextureData()->GetData() + 64);
    m_Device->ClearRecords();
    const uint64_t blocksBefore = SharedTextureData::GetBlocksMade();
    texture.UploadTexture();
    EXPECT_EQ(SharedTextureData::GetBlocksMade(), blocksBefore + 2) << "the scaled and the corner block";
    ASSERT_EQ(m_Device->uploads.size(), 2u);
    const auto& scaled = m_Device->uploads[0];
    const auto& corner = m_Device->uploads[1];
    EXPECT_EQ(scaled.texture, texture.GetMainTextureID());
    EXPECT_EQ(corner.texture, texture.GetUnscaledTextureID());
    for (const auto* upload : {&scaled, &corner})
    {
        EXPECT_EQ(upload->width, 128);
        EXPECT_EQ(upload->height, 64);
        EXPECT_EQ(upload->format, kTexFormatRGBA32);
        // The chain belongs to the uploaded size: 128 down to 1 is 8 levels, where 100 would give
        // 7.
        EXPECT_EQ(upload->mipCount, 8);
    }
    // The corner is the origin, so the bottom row starts at byte 0 in both layouts although their
    // strides differ.
    EXPECT_EQ(corner.firstBytes, bottomRow) << "the picture at its own size in the corner";
    EXPECT_NE(scaled.firstBytes, bottomRow) << "the scaled picture";
    // Once an unscaled texture exists, GetTextureID returns it in preference to the main one.
    EXPECT_EQ(texture.GetTextureID(), texture.GetUnscaledTextureID());
    EXPECT_EQ(texture.GetTexelSize(), Vector2f(1.0f / 100.0f, 1.0f / 60.0f));
    EXPECT_EQ(Texture::FindTextureByID(texture.GetUnscaledTextureID()), &texture);

    // Usage mode 6 keeps the padded picture only.
    Texture2D& padded = MakeFilled(100, 60, kTexFormatRGBA32, true);
    // Must be set before the upload, which chooses the copies to make. In this mode the padded
    // picture takes the main ID and no second texture exists.
    padded.SetLightmapFormat(6);
    m_Device->ClearRecords();
    padded.UploadTexture();
    ASSERT_EQ(m_Device->uploads.size(), 1u);
    EXPECT_EQ(m_Device->uploads[0].texture, padded.GetMainTextureID());
    EXPECT_EQ(m_Device->uploads[0].firstBytes,
              std::vector<uint8_t>(padded.GetTextureData()->GetData(), padded.GetTextureData()->GetData() + 64));
    // The texel size follows the padded 128 x 64 here, while the texture above reports its 100 x
    // 60 picture.
    EXPECT_EQ(padded.GetTexelSize(), Vector2f(1.0f / 128.0f, 1.0f / 64.0f));
    EXPECT_FALSE(padded.IsUnscaledUploaded());
}

// Large levels are left out by starting the upload further into the chain. A texture without
// levels to fall back on is replaced by a single pixel.
TEST_F(TextureTest, MasterLimitAndMaximumSizeSkipLevels)
{
    struct Case
    {
        const char* what;
        int32_t side, masterLimit, maxSize;
        bool mips;
        int32_t expectedSide, expectedMips, expectedFormat;
    };
    // Limit 2 turns 64 into 64 >> 2 = 16, with levels 16, 8, 4, 2 and 1. Skipping never goes below
    // a side of 8: 16 loses one level instead of two, and 8 loses none. A maximum of 32 skips one
    // level of 64. With no levels to skip, the device gets 1 x 1 in ARGB32.
    const Case cases[] = {
        {"limit 2 on 64", 64, 2, 4096, true, 16, 5, kTexFormatRGBA32},
        {"limit 2 on 16 stops at 8", 16, 2, 4096, true, 8, 4, kTexFormatRGBA32},
        {"limit 9 on 8 skips nothing", 8, 9, 4096, true, 8, 4, kTexFormatRGBA32},
        {"maximum 32 on 64", 64, 0, 32, true, 32, 6, kTexFormatRGBA32},
        {"too large without levels", 64, 0, 32, false, 1, 1, kTexFormatARGB32},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Texture::SetMasterTextureLimit(c.masterLimit, false);
        GetGraphicsCaps()->maxTextureSize = c.maxSize;
        // Made after the limits are set, so each case starts from a new texture with its full
        // chain.
        Texture2D& texture = MakeFilled(c.side, c.side, kTexFormatRGBA32, c.mips);
        m_Device->ClearRecords();
        texture.UploadTexture();
        ASSERT_EQ(m_Device->uploads.size(), 1u);
        const auto& upload = m_Device->uploads[0];
        EXPECT_EQ(upload.width, c.expectedSide);
        EXPECT_EQ(upload.height, c.expectedSide);
        EXPECT_EQ(upload.mipCount, c.expectedMips);
        EXPECT_EQ(upload.format, c.expectedFormat);
        if (c.expectedSide == 1)
        {
            EXPECT_EQ(upload.firstBytes, (std::vector<uint8_t>{0xFF, 0x80, 0x80, 0xFF}));
        }
        else
        {
            // The bytes left out must be exactly the skipped levels. For 64 with limit 2, 7 - 5 =
            // 2 levels are skipped: 16,384 + 4,096 = 20,480 bytes.
            EXPECT_EQ(texture.GetTextureData()->GetDataSize() - upload.dataSize,
                      static_cast<size_t>(CalculateImageSizeWithMips(c.side, c.side, kTexFormatRGBA32,
                                                                     CalculateMipMapCount(c.side, c.side, 1) - c.expectedMips)))
                << "the upload starts inside the chain, without a copy";
        }
    }
}

// Goes through the ways a pixel read can fail: a wrong level or image, a texture whose CPU copy
// was dropped, one never given data, and one with a zero side.
TEST_F(TextureTest, ReadingPixelsAndTheirMessages)
{
    Texture2D& texture = MakeFilled(4, 2, kTexFormatRGBA32, false);
    ColorRGBA32 colors[8];
    ASSERT_TRUE(texture.GetPixels(0, 0, 4, 2, 0, colors, 0));
    EXPECT_EQ(colors[0].r, 1);
    EXPECT_EQ(colors[0].g, 8);
    // Zero width succeeds and is not treated as an error.
    EXPECT_TRUE(texture.GetPixels(0, 0, 0, 2, 0, colors, 0)) << "an empty block";

    struct Case
    {
        int32_t mip, image;
        const char* message;
    };
    // The texture has one level and one image, so index 1 is the first invalid value of either.
    for (const Case& c : {Case{1, 0, "Invalid mip level"}, Case{0, 1, "GetPixels called on an undefined image (valid values are 0 - 0"}})
    {
        LogCapture capture;
        EXPECT_FALSE(texture.GetPixels(0, 0, 1, 1, c.mip, colors, c.image));
        EXPECT_EQ(LogCapture::Count(c.message), 1);
    }
    {
        LogCapture capture;
        const ColorRGBAf white = texture.GetPixelBilinear(3, 0.5f, 0.5f);
        // The function returns a colour and has no way to signal failure, so white stands in for
        // it.
        EXPECT_EQ(white, ColorRGBAf(1, 1, 1, 1));
        EXPECT_EQ(LogCapture::Count("GetPixelBilinear called on an undefined image (valid values are 0 - 0"), 1);
    }

    texture.SetName("Brick");
    texture.SetIsReadable(false);
    texture.UploadTexture();
    ASSERT_EQ(texture.GetTextureData(), nullptr);
    // Stays alive to the end of the test, so it counts over all the calls that follow.
    LogCapture capture;
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(texture.GetPixels(0, 0, 1, 1, 0, colors, 0));
    // The fourth failing read since the capture began, through another function, still shares the
    // single message.
    EXPECT_EQ(texture.GetPixelBilinear(0, 0.5f, 0.5f), ColorRGBAf(1, 1, 1, 1));
    EXPECT_EQ(LogCapture::Count("Texture 'Brick' is not readable, the texture memory can not be accessed from scripts. You can make the "
                                "texture readable in the Texture Import Settings."),
              1)
        << "logged once however often";

    Texture2D& empty = MakeTexture();
    empty.SetName("Empty");
    EXPECT_FALSE(empty.GetPixels(0, 0, 1, 1, 0, colors, 0));
    EXPECT_EQ(LogCapture::Count("Texture 'Empty' has no data"), 1);
    // A zero side is accepted at creation; the complaint comes when pixels are read, and it
    // differs from the one for a texture without data.
    ASSERT_TRUE(empty.InitTexture(0, 4, kTexFormatRGBA32, 0));
    EXPECT_FALSE(empty.GetPixels(0, 0, 1, 1, 0, colors, 0));
    EXPECT_EQ(LogCapture::Count("Texture 'Empty' is degenerate (dimensions 0x4)"), 1);
}

// The colour count has to match the level. A mismatch is ignored without a message, so callers get
// no sign of it.
TEST_F(TextureTest, SetPixels32WritesOnlyAWholeLevel)
{
    // 2 x 2 with levels: 16 bytes for level 0, then 4 bytes for level 1.
    Texture2D& texture = MakeFilled(2, 2, kTexFormatRGBA32, true);
    const std::vector<uint8_t> before(texture.GetTextureData()->GetData(), texture.GetTextureData()->GetData() + 16);
    ColorRGBA32 colors[4] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}};
    LogCapture capture;
    // Three colours for the four pixels of level 0.
    texture.SetPixels32(0, colors, 3);
    // Level 5 does not exist, so even a single colour has nowhere to go.
    texture.SetPixels32(5, colors, 1);
    EXPECT_EQ(std::vector<uint8_t>(texture.GetTextureData()->GetData(), texture.GetTextureData()->GetData() + 16), before);
    EXPECT_TRUE(LogCapture::Messages().empty());
    texture.SetPixels32(0, colors, 4);
    EXPECT_EQ(std::memcmp(texture.GetTextureData()->GetData(), colors, 16), 0);
    // One pixel fills level 1, which begins at byte 16, right behind level 0.
    texture.SetPixels32(1, colors + 3, 1);
    EXPECT_EQ(std::memcmp(texture.GetTextureData()->GetData() + 16, colors + 3, 4), 0) << "level 1 is 1 x 1";
}

// Apply's first argument asks for the levels to be rebuilt, the second gives up the CPU copy for
// good. On a compressed texture the first is passed over quietly, whereas a direct RebuildMipMap
// complains.
TEST_F(TextureTest, ApplyOnACompressedTextureKeepsItsLevels)
{
    Texture2D& texture = MakeTexture();
    ASSERT_TRUE(texture.InitTexture(8, 8, kTexFormatDXT1, Texture2D::kMipMaps));
    m_Device->ClearRecords();
    LogCapture capture;
    texture.Apply(true, false);
    EXPECT_TRUE(LogCapture::Messages().empty()) << "no rebuild was tried";
    EXPECT_EQ(m_Device->uploads.size(), 1u);
    texture.RebuildMipMap();
    EXPECT_EQ(LogCapture::Count("Rebuilding mipmaps of compressed textures is not supported"), 1);

    Texture2D& bytes = MakeFilled(4, 4, kTexFormatRGBA32, true);
    // Byte 64 is the first of level 1, after 4 x 4 x 4 bytes of level 0. MakeFilled left it at the
    // block's initial 0xCD, so a changed value shows that the rebuild reached it.
    ASSERT_EQ(bytes.GetTextureData()->GetData()[64], 0xCD);
    bytes.Apply(true, false);
    EXPECT_NE(bytes.GetTextureData()->GetData()[64], 0xCD) << "level 1 rebuilt from level 0";
    bytes.Apply(false, true);
    EXPECT_FALSE(bytes.IsReadable());
    EXPECT_TRUE(bytes.IsUnreloadable());
}

// Invalid requests must be refused before the device is asked to read; valid ones are cut to the
// framebuffer and to the texture.
TEST_F(TextureTest, ReadPixelsMessagesAndTheClippedRectangle)
{
    Texture2D& texture = MakeFilled(64, 32, kTexFormatRGBA32, false);
    struct Case
    {
        int32_t image, sx, width, dx, dy;
        const char* message;
    };
    // Destination column 64 is one past the last of the 64 columns, and -1 is one before the
    // first. The texture has a single image, so image 1 is out of range.
    const Case cases[] = {
        {0, 0, 8, -1, 0, "Trying to read pixels out of bounds"},
        {0, 0, 8, 64, 0, "Trying to read pixels out of bounds"},
        {0, 0, -8, 0, 0, "Negative read pixels rectangle width|height"},
        {1, 0, 8, 0, 0, "ReadPixels called on undefined image 1 (valid values are 0 - 0"},
    };
    // The frame is opened so that the message about reading outside one does not mix with those
    // counted here.
    m_Device->BeginFrame();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        LogCapture capture;
        m_Device->ClearRecords();
        texture.ReadPixels(c.image, c.sx, 0, c.width, 8, c.dx, c.dy, false, false);
        EXPECT_EQ(LogCapture::Count(c.message), 1) << ::testing::PrintToString(LogCapture::Messages());
        EXPECT_TRUE(m_Device->readbacks.empty());
    }

    {
        Texture2D& alpha = MakeFilled(8, 8, kTexFormatAlpha8, false);
        LogCapture capture;
        alpha.ReadPixels(0, 0, 0, 8, 8, 0, 0, false, false);
        EXPECT_EQ(LogCapture::Count("Unsupported texture format for ReadPixels - needs to be RGBA32, ARGB32, RGB24, RGBAFloat or RGBAHalf"),
                  1)
            << "Alpha8 only on OpenGL ES and Metal";
    }

    m_Device->ClearRecords();
    // The rectangle covers source columns -10 to 39. Losing the 10 on the left shortens it to 40
    // but leaves the destination at column 20, so the pixels are not shifted by the clip.
    texture.ReadPixels(0, -10, 0, 50, 8, 20, 0, false, false);
    // A readback record lists source x and y, width and height, then destination x and y.
    ASSERT_EQ(m_Device->readbacks.size(), 1u);
    EXPECT_EQ(m_Device->readbacks[0], (std::array<int32_t, 6>{0, 0, 40, 8, 20, 0})) << "40 pixels from column 0 into columns 20 to 59";
    // From column 40 the texture has 64 - 40 = 24 columns left for the 50 requested. The records
    // were not cleared, so this is entry 1.
    texture.ReadPixels(0, 0, 0, 50, 8, 40, 0, false, false);
    EXPECT_EQ(m_Device->readbacks[1][2], 24) << "cut to the texture's width";

    m_Device->EndFrame();
    LogCapture capture;
    // Outside a frame the call warns but is not refused, so a third readback is recorded.
    texture.ReadPixels(0, 0, 0, 4, 4, 0, 0, false, false);
    EXPECT_EQ(LogCapture::Count("ReadPixels was called to read pixels from system frame buffer, while not inside drawing frame."), 1);
    EXPECT_EQ(m_Device->readbacks.size(), 3u) << "and still reads";
}

// Covers which textures can be unloaded and uploaded again, and what destruction removes. A
// texture whose pixels are gone from the CPU has to keep its device copy, since nothing could
// restore it.
TEST_F(TextureTest, DeviceLossAndDestruction)
{
    // Without support for such sizes a 100 x 60 texture owns two device textures, so both IDs can
    // be followed through loss and destruction.
    GetGraphicsCaps()->npotTextureSupport = 0;
    Texture2D& texture = MakeFilled(100, 60, kTexFormatRGBA32, false);
    texture.UploadTexture();
    const TextureID main = texture.GetMainTextureID();
    const TextureID unscaled = texture.GetUnscaledTextureID();
    m_Device->ClearRecords();
    texture.UnloadFromGfxDevice(false);
    EXPECT_EQ(m_Device->deleted, (std::vector<TextureID>{main, unscaled}));
    EXPECT_TRUE(texture.CanReload());
    // The CPU copy is still there, so both textures are made again from it, under the same IDs as
    // before.
    texture.UploadToGfxDevice();
    EXPECT_EQ(m_Device->uploads.size(), 2u);

    // A new master limit uploads every reloadable texture again, skipping levels.
    Texture2D& mipped = MakeFilled(64, 64, kTexFormatRGBA32, true);
    mipped.UploadTexture();
    m_Device->ClearRecords();
    Texture::SetMasterTextureLimit(1, true);
    bool reuploaded = false;
    // The 100 x 60 texture is uploaded again too, so the upload in question is looked up by its ID
    // and not by its position.
    for (const auto& upload : m_Device->uploads)
    {
        if (upload.texture == mipped.GetMainTextureID())
        {
            reuploaded = true;
            // Limit 1 skips one level: 64 >> 1 = 32.
            EXPECT_EQ(upload.width, 32);
        }
    }
    EXPECT_TRUE(reuploaded);
    // The limit is shared by all textures, so it goes back to 0 before the rest of the test; false
    // leaves out the new round of uploads.
    Texture::SetMasterTextureLimit(0, false);
    Forget(mipped);
    DestroySingleObject(&mipped);

    // Counted after the mipped texture is gone, so the drop by 2 below belongs to the main and
    // unscaled IDs of the other texture alone.
    const size_t mapped = Texture::GetTextureIDMapSize();
    m_Device->ClearRecords();
    Forget(texture);
    DestroySingleObject(&texture);
    EXPECT_EQ(m_Device->deleted, (std::vector<TextureID>{main, unscaled}));
    EXPECT_EQ(Texture::GetTextureIDMapSize(), mapped - 2);
    EXPECT_EQ(Texture::FindTextureByID(main), nullptr);

    // No longer readable: unreloadable, and device resets keep its texture.
    Texture2D& fixed = MakeFilled(8, 8, kTexFormatRGBA32, false);
    // The texture never came from a file, so without its CPU copy there is no source left to
    // reload it from.
    fixed.Apply(false, true);
    m_Device->ClearRecords();
    EXPECT_FALSE(fixed.CanReload());
    // Neither this unload nor the upload after it reaches the device; passing true, as at the end,
    // overrides the protection.
    fixed.UnloadFromGfxDevice(false);
    fixed.UploadToGfxDevice();
    EXPECT_TRUE(m_Device->deleted.empty());
    EXPECT_TRUE(m_Device->uploads.empty());
    Texture::ReloadAll(true, true, false);
    EXPECT_TRUE(m_Device->deleted.empty());
    fixed.UnloadFromGfxDevice(true);
    EXPECT_EQ(m_Device->deleted.size(), 1u) << "forced";
}

// ---- the stored form ----

// The stored fields as a writer of any version lays them out.
struct StoredTexture2D
{
    // The refusal messages checked later contain this name.
    std::string name = "Stored";
    // The defaults describe one consistent texture, 4 x 4 x 4 bytes = 64 in a single level, so a
    // test can spoil one field and know which rule refuses it.
    int32_t width = 4, height = 4, imageSize = 64, format = kTexFormatRGBA32, mipCount = 1;
    bool mipMap = false;
    bool readable = true;
    int32_t imageCount = 1, dimension = 2;
    GLTextureSettings settings;
    int32_t usageMode = 0, colorSpace = 1;
    std::vector<uint8_t> pixels = std::vector<uint8_t>(64, 0x11);
    StreamingInfo stream;
    int32_t version = 2;

    // The order of the calls is the order of the bytes, so it has to follow the layout that
    // Texture2D reads. The names matter for the type tree, by which a converting read finds its
    // fields.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        EngineString storedName(name.c_str());
        transfer.Transfer(storedName, "m_Name");
        transfer.Transfer(width, "m_Width");
        transfer.Transfer(height, "m_Height");
        transfer.Transfer(imageSize, "m_CompleteImageSize");
        transfer.Transfer(format, "m_TextureFormat");
        // Version 1 stores a flag saying whether there are levels, version 2 their number.
        if (version == 1)
            transfer.Transfer(mipMap, "m_MipMap");
        else
            transfer.Transfer(mipCount, "m_MipCount");
        transfer.Transfer(readable, "m_IsReadable");
        // The bool takes one byte, so padding is needed before the 32-bit fields that follow.
        transfer.Align();
        transfer.Transfer(imageCount, "m_ImageCount");
        transfer.Transfer(dimension, "m_TextureDimension");
        transfer.Transfer(settings, "m_TextureSettings");
        transfer.Transfer(usageMode, "m_LightmapFormat");
        transfer.Transfer(colorSpace, "m_ColorSpace");
        // Taken from the vector and not from imageSize, which lets a case store two sizes that
        // contradict each other.
        int32_t count = static_cast<int32_t>(pixels.size());
        transfer.TransferTypeless(&count, "image data");
        transfer.TransferTypelessData(static_cast<uint32_t>(count), pixels.data());
        transfer.Transfer(stream, "m_StreamData");
    }
};

// Runs the object's own Transfer with a transfer that records fields instead of moving data. The
// root is typed Texture2D even for StoredTexture2D, so the tree describes either one as a stored
// texture.
template <class T> TypeTree TreeOf(T& object)
{
    TypeTree tree;
    TypeTreeBuildTransfer transfer(tree, 0, &object, sizeof(T));
    transfer.BeginTransfer("Base", "Texture2D", nullptr, 0);
    object.Transfer(transfer);
    transfer.EndTransfer();
    return tree;
}

// One record is read twice, directly and by way of a type tree, and both results must equal the
// source.
TEST_F(TextureTest, TheStoredFormRoundTripsInEveryReadKind)
{
    Texture2D& source = MakeFilled(8, 4, kTexFormatRGB565, true);
    source.SetName("Tile");
    // Settings and usage mode get values of their own, so a field lost on the way is not hidden by
    // a default.
    source.GetSettings().m_FilterMode = 2;
    source.GetSettings().m_WrapMode = 1;
    source.SetLightmapFormat(3);
    MemoryStream stream;
    stream.Write(source);

    Texture2D& plain = MakeTexture();
    stream.Read(plain);
    Texture2D& converted = MakeTexture();
    // The tree comes from the object that wrote the stream, so it matches the layout of the bytes.
    TypeTree tree = TreeOf(source);
    stream.ConvertingRead(converted, tree);
    for (Texture2D* read : {&plain, &converted})
    {
        ASSERT_NE(read->GetTextureData(), nullptr);
        EXPECT_STREQ(read->GetName(), "Tile");
        EXPECT_EQ(read->GetDataWidth(), 8);
        EXPECT_EQ(read->GetTextureFormat(), kTexFormatRGB565);
        EXPECT_EQ(read->CountMipmaps(), 4);
        EXPECT_EQ(read->GetFilterMode(), 2);
        EXPECT_EQ(read->GetWrapMode(), 1);
        EXPECT_EQ(read->GetUsageMode(), 3);
        EXPECT_EQ(read->GetDimension(), 2);
        EXPECT_EQ(read->GetTexelSize(), Vector2f(0.125f, 0.25f));
        const SharedTextureData& data = *read->GetTextureData();
        // Equal sizes are asserted first, because the comparison below reads that many bytes from
        // both blocks.
        ASSERT_EQ(data.GetImageSize(), source.GetTextureData()->GetImageSize());
        EXPECT_EQ(std::memcmp(data.GetData(), source.GetTextureData()->GetData(), static_cast<size_t>(data.GetImageSize())), 0);
    }
}

// A block that someone else also holds must not be touched by writing the texture, so the texture
// moves to a copy and leaves the old block to its holder.
TEST_F(TextureTest, WritingASharedBlockMakesAPrivateCopyFirst)
{
    Texture2D& texture = MakeFilled(4, 4, kTexFormatRGBA32, false);
    SharedTextureData* held = texture.GetTextureData();
    held->AddRef(); // as the device would while an upload is in flight
    MemoryStream stream;
    stream.Write(texture);
    EXPECT_NE(texture.GetTextureData(), held);
    // The texture gave up its reference, so the one left is the test's own; the Release below
    // drops it.
    EXPECT_EQ(held->GetRefCount(), 1);
    held->Release();
}

// Each case stores a valid record with one aspect changed, reads it into a new texture and checks
// either what was kept or the exact reason for refusing.
TEST_F(TextureTest, ReadingStoredTextures)
{
    struct Case
    {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing.
        void (*change)(StoredTexture2D&);
        bool readable;
        uint32_t flags;
        const char* refusal; // null: kept
        size_t expectedBytes;
        bool filled;
    };
    // 68 bytes are the 64 of the image plus one extra pixel of 4. With no stored pixels, a block
    // is allocated and filled with 0xCD if the texture is readable or the flag asks for it;
    // otherwise the block stays empty. A 4 x 4 texture has at most 3 levels, so 4 is refused, and
    // an image size of 60 is short of the 64 its level needs.
    const Case cases[] = {
        {"an empty texture that is not readable", [](StoredTexture2D& s) { s.pixels.clear(); }, false, 0, nullptr, 0, false},
        {"an empty readable texture", [](StoredTexture2D& s) { s.pixels.clear(); }, true, 0, nullptr, 68, true},
        {"an empty one with the transfer flag", [](StoredTexture2D& s) { s.pixels.clear(); }, false, Texture2D::kTransferAllocateEmptyData,
         nullptr, 68, true},
        {"what our writer stores", [](StoredTexture2D&) {}, false, 0, nullptr, 68, false},
        {"width above 16384", [](StoredTexture2D& s) { s.width = 16385; }, true, 0, "its width or height is out of range", 0, false},
        // Found by the engine-class read fuzzer: the GPU size of this width overflowed.
        {"width 2^31 - 1", [](StoredTexture2D& s) { s.width = 0x7FFFFFFF; }, true, 0, "its width or height is out of range", 0, false},
        {"negative height", [](StoredTexture2D& s) { s.height = -4; }, true, 0, "its width or height is out of range", 0, false},
        {"format 28", [](StoredTexture2D& s) { s.format = 28; }, true, 0, "its format is not valid", 0, false},
        {"mip count 4 on 4 x 4", [](StoredTexture2D& s) { s.mipCount = 4; }, true, 0, "its mip count is out of range", 0, false},
        {"image size short of its levels", [](StoredTexture2D& s) { s.imageSize = 60; }, true, 0,
         "its image size is below the bytes of its levels", 0, false},
        {"image data above its images",
         [](StoredTexture2D& s)
         {
             // One image of 64 bytes cannot account for 128 bytes of data.
             s.imageSize = 64;
             s.pixels.resize(128);
         },
         true, 0, "its image data is larger than its images", 0, false},
        // Found by the fuzzers: a readable texture of a few bytes asked for gigabytes.
        {"image count 8,404,736", [](StoredTexture2D& s) { s.imageCount = 8404736; }, true, 0, "its image count is not 1 or 6", 0, false},
        {"no pixels but an image size of 1 GiB",
         [](StoredTexture2D& s)
         {
             // A 0 x 0 picture has practically nothing to store, so the size is refused before it
             // could lead to a huge allocation.
             s.width = s.height = 0;
             s.imageSize = 1 << 30;
         },
         true, 0, "its image size is above the bytes of its levels", 0, false},
        {"image count 2", [](StoredTexture2D& s) { s.imageCount = 2; }, true, 0, "its image count is not 1 or 6", 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        StoredTexture2D stored;
        stored.readable = c.readable;
        // Applied after the readable flag is copied and before writing, so the stream carries the
        // changed record.
        c.change(stored);
        MemoryStream stream;
        stream.Write(stored);
        Texture2D& texture = MakeTexture();
        LogCapture capture;
        stream.Read(texture, c.flags);
        if (c.refusal != nullptr)
        {
            EXPECT_EQ(texture.GetTextureData(), nullptr);
            EXPECT_EQ(LogCapture::Count(std::string("Texture 'Stored' keeps no pixels: ") + c.refusal), 1)
                << ::testing::PrintToString(LogCapture::Messages());
            // A refusal clears the dimensions as well, so the texture does not claim a size
            // without having pixels.
            EXPECT_EQ(texture.GetDataWidth(), 0);
            continue;
        }
        EXPECT_TRUE(LogCapture::Messages().empty());
        ASSERT_NE(texture.GetTextureData(), nullptr);
        EXPECT_EQ(texture.GetTextureData()->GetDataSize(), c.expectedBytes);
        if (c.expectedBytes != 0)
        {
            // 0x11 comes from the stored pixels, 0xCD from the fill of a block allocated without
            // any.
            EXPECT_EQ(texture.GetTextureData()->GetData()[0], c.filled ? 0xCD : 0x11);
        }
        EXPECT_EQ(texture.GetStoredColorSpace(), 1);
    }
}

// Checks two records whose block holds less than their header might suggest: a chain cut short,
// and image data that is absent altogether.
TEST_F(TextureTest, AStoredChainShorterThanTheFullOneIsNeitherOverrunNorRebuilt)
{
    // 8 x 8 with 2 of its 4 levels: the block holds 320 bytes and one pixel.
    StoredTexture2D stored;
    // Two levels take 8 x 8 x 4 + 4 x 4 x 4 = 320 bytes. The full chain would need 256 + 64 + 16 +
    // 4 = 340, more than the 324 the block has.
    stored.width = stored.height = 8;
    stored.mipCount = 2;
    stored.imageSize = 320;
    stored.pixels.assign(320, 0x33);
    MemoryStream stream;
    stream.Write(stored);
    Texture2D& texture = MakeTexture();
    stream.Read(texture);
    ASSERT_NE(texture.GetTextureData(), nullptr);
    ASSERT_EQ(texture.GetTextureData()->GetDataSize(), 324u);
    m_Device->ClearRecords();
    LogCapture capture;
    // Asks for a rebuild although the chain is incomplete; the upload goes ahead with the stored
    // levels.
    texture.Apply(true, false);
    ASSERT_EQ(m_Device->uploads.size(), 1u);
    EXPECT_EQ(m_Device->uploads[0].mipCount, 2) << "the levels the block holds, not the full chain's 4";
    EXPECT_EQ(texture.GetTextureData()->GetData()[256], 0x33) << "no rebuild writes a chain the block cannot hold";
    EXPECT_TRUE(LogCapture::Messages().empty());

    // A texture whose block is empty (its pixels streamed) writes no pixel bytes.
    StoredTexture2D streamed;
    // Both settings matter: a readable texture would be given a filled block instead of an empty
    // one.
    streamed.readable = false;
    streamed.pixels.clear();
    MemoryStream streamedBytes;
    streamedBytes.Write(streamed);
    Texture2D& empty = MakeTexture();
    streamedBytes.Read(empty);
    ASSERT_NE(empty.GetTextureData(), nullptr);
    ASSERT_TRUE(empty.GetTextureData()->IsEmpty());
    MemoryStream written;
    written.Write(empty);
    // The whole record is compared, so the stored size of 64 bytes must survive even though no
    // pixels follow it.
    EXPECT_EQ(written.Bytes(), streamedBytes.Bytes()) << "the same record, its image data empty";
}

// The old flag carries no level count, so the reader derives it from the power-of-two size: 128 x
// 64 gives 8 levels, one more than the 7 of 100 x 60.
TEST_F(TextureTest, AVersion1MipMapFlagGivesTheChainOfTheGPUSize)
{
    // Set before the read, because the GPU size is worked out from it.
    GetGraphicsCaps()->npotTextureSupport = 0;
    StoredTexture2D stored;
    stored.version = 1;
    stored.mipMap = true;
    stored.width = 100;
    stored.height = 60;
    stored.imageSize = static_cast<int32_t>(CalculateImageSizeWithFullMipChain(100, 60, kTexFormatRGBA32));
    stored.pixels.assign(static_cast<size_t>(stored.imageSize), 0x22);
    MemoryStream stream;
    stream.Write(stored);
    // Built from the version 1 record, so the tree lists m_MipMap where the current form has
    // m_MipCount, and the read has to convert.
    TypeTree tree = TreeOf(stored);
    Texture2D& texture = MakeTexture();
    LogCapture capture;
    stream.ConvertingRead(texture, tree);
    EXPECT_TRUE(LogCapture::Messages().empty()) << ::testing::PrintToString(LogCapture::Messages());
    EXPECT_EQ(texture.CountMipmaps(), 8) << "the chain of 128 x 64";
    ASSERT_NE(texture.GetTextureData(), nullptr);
    EXPECT_EQ(texture.GetTextureData()->GetData()[0], 0x22);
    EXPECT_EQ(texture.GetGPUWidth(), 128);
}

// When the byte order differs, bytes are reversed within each unit of the format and not within
// the whole pixel.
TEST_F(TextureTest, SwappedReadsReverseThePixelUnits)
{
    struct Case
    {
        int32_t format, byteCount;
        std::vector<uint8_t> expected;
    };
    // 16-bit formats swap in pairs, so 1, 2, 3, 4 becomes 2, 1, 4, 3. A float channel is a unit of
    // 4 bytes and becomes 4, 3, 2, 1. RGBA32 has units of one byte and stays as it is.
    const Case cases[] = {
        {kTexFormatRGB565, 4, {2, 1, 4, 3}},     {kTexFormatARGB4444, 4, {2, 1, 4, 3}}, {kTexFormatRGBA4444, 4, {2, 1, 4, 3}},
        {kTexFormatARGBFloat, 16, {4, 3, 2, 1}}, {kTexFormatRGBA32, 4, {1, 2, 3, 4}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.format);
        SharedTextureData data(MemLabel::Texture, 1, 1, c.format, c.byteCount, 1, 1, SharedTextureData::kAllocate);
        // Counting up from 1 gives each byte its own value, so the result shows where each one
        // went.
        for (int32_t i = 0; i < c.byteCount; ++i)
            data.GetData()[i] = static_cast<uint8_t>(i + 1);
        SwapTexturePixelUnits(data, c.byteCount);
        // Four bytes are compared in every case; for the float format that is the first of its
        // four channels.
        EXPECT_EQ(std::vector<uint8_t>(data.GetData(), data.GetData() + 4), c.expected);
    }
}
} // namespace
