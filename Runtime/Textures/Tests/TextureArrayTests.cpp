// 2D texture arrays and volume textures on the null device: creation and its
// refusals, mip rebuilds, uploads with what each keeps, extraction of the first
// slice and the stored forms with the reading rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Image/ImageReference.h"
#include "Runtime/Textures/Tests/ShapeTestSupport.h"
#include "Runtime/Textures/Tests/TextureTestSupport.h"
#include "Runtime/Textures/Texture2DArray.h"
#include "Runtime/Textures/Texture3D.h"
#include "tools/TestSupport/LogCapture.h"
#include "tools/TestSupport/TransferTestSupport.h"

namespace
{
using texture_testing::StoredShape;
using texture_testing::TextureTest;

// Checks Texture2DArray and Texture3D against a null device that records what it is sent. The
// initialiser here installs the shared environment during static initialisation, before gtest runs
// a test; the comma operator drops the call's result. Tests make objects with Make, change their
// blocks through GetData, rebuild and upload with Apply or UploadTexture, and read the outcome in
// m_Device->shapeUploads. The stored-form tests go through MemoryStream instead, where StoredShape
// supplies good and damaged input for the real classes to read. Log text is matched literally, so
// rewording a message in either class breaks a test here.
const bool s_TextureArrayEnvironment = (InstallTestEnvironmentOnce<texture_testing::TextureClassesEnvironment>(), true);

class TextureShapeTest : public TextureTest
{
protected:
    void SetUp() override
    {
        // The base runs first so that the limits below stand whatever it sets. gtest calls SetUp
        // before every test, so a test may switch a capability off without putting it back for the
        // next one.
        TextureTest::SetUp();
        GraphicsCaps& caps = *GetGraphicsCaps();
        caps.has2DArrayTextures = true;
        caps.has3DTextures = true;
        // The slice limit the refusal table leans on: 64 slices pass the depth check and 65 do
        // not.
        caps.maxTextureArraySlices = 64;
    }
};

TEST_F(TextureShapeTest, Texture2DArrayInitTextureRefusals)
{
    Texture2DArray& array = Make<Texture2DArray>();
    // The valid state that refusals must leave alone: 4 x 4 texels x 4 bytes x 2 slices = 128
    // bytes, in one level.
    ASSERT_TRUE(array.InitTexture(4, 4, 2, kTexFormatRGBA32, false));
    struct Case
    {
        const char* what;
        int32_t width, height, depth, format;
        bool supported;
        const char* message;
    };
    // Row order matters little, but the content of a row does. Width 100 comes with the bad format
    // 28 as well, and the size message must win. The last row keeps its sides and depth at the
    // limits, so only the total can refuse it: 4096 x 4096 x 64 x 16 bytes = 2^34, or 16 GB.
    const Case cases[] = {
        {"no 2D arrays", 4, 4, 1, kTexFormatRGBA32, false, "Texture2DArray is not supported on this platform/GPU"},
        {"width 100 before its format", 100, 4, 1, 28, true, "Texture2DArray has non-power of two size"},
        {"format 28", 4, 4, 1, 28, true, "Invalid texture format (28) for Texture2DArray"},
        {"width 0", 0, 4, 1, kTexFormatRGBA32, true, "Texture2DArray has out of range width (got 0 max supported 4096)"},
        {"height 8192", 4, 8192, 1, kTexFormatRGBA32, true, "Texture2DArray has out of range height (got 8192 max supported 4096)"},
        {"depth 65", 4, 4, 65, kTexFormatRGBA32, true, "Texture2DArray has out of range depth (got 65 max supported 64)"},
        {"4096 float slices", 4096, 4096, 64, kTexFormatRGBAFloat, true, "Texture2DArray is too large; only support up to 2GB sizes"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Set on every pass because the first row turns the capability off; the later rows would
        // otherwise stop at the unsupported message and never reach their own check.
        GetGraphicsCaps()->has2DArrayTextures = c.supported;
        LogCapture capture;
        // Mips are requested here although the array was made without them, so the level count of
        // 1 below also shows that a refused call does not take over the mip flag.
        EXPECT_FALSE(array.InitTexture(c.width, c.height, c.depth, c.format, true));
        EXPECT_EQ(LogCapture::Count(c.message), 1) << ::testing::PrintToString(LogCapture::Messages());
        EXPECT_EQ(array.GetDepth(), 2) << "a refused init keeps the old sizes";
        EXPECT_EQ(array.GetDataSize(), 128u);
        EXPECT_EQ(array.CountMipmaps(), 1);
    }
}

TEST_F(TextureShapeTest, Texture3DInitTextureRefusals)
{
    Texture3D& volume = Make<Texture3D>();
    ASSERT_TRUE(volume.InitTexture(2, 2, 2, kTexFormatRGBA32, false));
    struct Case
    {
        const char* what;
        int32_t width, height, depth, format;
        const char* message;
    };
    // The last two rows separate the side limit from the byte limit. 4096 x 4096 x 64 at one byte
    // is 2^30, under 2 GB, so its sides refuse it. 2048 x 2048 x 128 at 16 bytes has sides within
    // 2048 but needs 2^33 bytes, or 8 GB.
    const Case cases[] = {
        {"depth 3", 4, 4, 3, kTexFormatRGBA32, "Texture3D has non-power of two size (4x4x3)"},
        {"format 28", 4, 4, 4, 28, "Invalid texture format (28) for Texture3D"},
        {"DXT1", 4, 4, 4, kTexFormatDXT1, "Texture3D does not support compressed formats (format 10)"},
        {"4096 x 4096 x 64", 4096, 4096, 64, kTexFormatAlpha8,
         "Texture3D has out of range width / height / depth (4096x4096x64, max allowed 2048)"},
        {"2048 x 2048 x 128 floats", 2048, 2048, 128, kTexFormatRGBAFloat,
         "Texture3D (2048x2048x128) is too large, currently up to 2GB is allowed"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        LogCapture capture;
        // The volume starts as 2 x 2 x 2 x 4 = 32 bytes, and the checks below expect that block
        // size and depth after each refusal.
        EXPECT_FALSE(volume.InitTexture(c.width, c.height, c.depth, c.format, true));
        EXPECT_EQ(LogCapture::Count(c.message), 1) << ::testing::PrintToString(LogCapture::Messages());
        EXPECT_EQ(volume.GetDepth(), 2) << "a refused init keeps the old sizes";
        EXPECT_EQ(volume.GetDataSize(), 32u);
    }
}

TEST_F(TextureShapeTest, Texture2DArraySlicesWithMips)
{
    Texture2DArray& array = Make<Texture2DArray>();
    ASSERT_TRUE(array.InitTexture(256, 256, 4, kTexFormatRGBA32, true));
    int64_t levels = 0;
    // Sums one slice's chain, 256 x 256 down to 1 x 1: nine levels and 349524 bytes. Slices lie
    // one after another with their whole chain, so four of them take 1398096 bytes.
    for (int32_t side = 256; side >= 1; side /= 2)
        levels += int64_t(side) * side * 4;
    EXPECT_EQ(array.CountMipmaps(), 9);
    EXPECT_EQ(array.GetSliceSize(), levels);
    EXPECT_EQ(array.GetDataSize(), static_cast<uint32_t>(levels * 4));
    EXPECT_TRUE(std::all_of(array.GetData(), array.GetData() + array.GetDataSize(), [](uint8_t b) { return b == 0xFF; }));
    EXPECT_EQ(array.GetImageCount(), 4);
    EXPECT_EQ(array.GetDimension(), 5);

    // Slice 0 black, slice 1 left white: each slice's levels come from its own top.
    std::memset(array.GetData(), 0, 256 * 256 * 4);
    // Cleared before Apply, which also uploads, so that the upload happens on a non-readable array
    // and the block's survival can be checked afterwards.
    array.SetIsReadable(false);
    array.Apply(true);
    // Byte 262144 is where level 1 of slice 0 starts, just past the 256 x 256 x 4 top level. It
    // began as 0xFF, so a zero proves the rebuild; the same offset one slice further on must still
    // be white.
    EXPECT_EQ(array.GetData()[256 * 256 * 4], 0);
    EXPECT_EQ(array.GetData()[array.GetSliceSize() + 256 * 256 * 4], 0xFF);
    ASSERT_EQ(m_Device->shapeUploads.size(), 1u);
    const auto& upload = m_Device->shapeUploads[0];
    EXPECT_EQ(upload.dimension, 5);
    // For an array the element size is one slice with its mips, not a texel and not the whole
    // block.
    EXPECT_EQ(upload.elementSize, static_cast<size_t>(levels));
    EXPECT_EQ(upload.depth, 4);
    EXPECT_EQ(upload.mipCount, 9);
    EXPECT_NE(array.GetData(), nullptr) << "a 2D array keeps its block whatever the readable flag";
    EXPECT_EQ(Texture::FindTextureByID(array.GetTextureID()), &array);

    // Slice 1 gets a value that slice 0 lacks, so the extraction with index 1 shows which slice
    // was copied: 0 for the first, 0x40 for the second.
    std::memset(array.GetData() + array.GetSliceSize(), 0x40, 256 * 256 * 4);
    Image image(256, 256, kTexFormatRGBA32);
    // The reference shares the image's pixels, which is why the result is read from image
    // afterwards; the image has to outlive it.
    ImageReference destination = image;
    EXPECT_TRUE(array.ExtractImage(destination, ImageBlitMode::Exact, 1));
    EXPECT_EQ(image.data[0], 0) << "the first slice whatever the index";
}

TEST_F(TextureShapeTest, Texture3DUploadFreesANonReadableBlock)
{
    Texture3D& volume = Make<Texture3D>();
    ASSERT_TRUE(volume.InitTexture(4, 4, 4, kTexFormatRGBA32, true));
    EXPECT_EQ(volume.CountMipmaps(), 3);
    // Depth halves along with width and height, unlike an array's slice count: 64 + 8 + 1 texels x
    // 4 bytes = 292.
    EXPECT_EQ(volume.GetDataSize(), static_cast<uint32_t>((64 + 8 + 1) * 4));
    EXPECT_EQ(volume.GetData()[0], 0xCD);
    EXPECT_EQ(volume.GetDimension(), 3);
    // Fills the top level only, 256 bytes. Level 1 starts right after it, so 0x30 at that offset
    // can only come from the rebuild in Apply.
    std::memset(volume.GetData(), 0x30, 64 * 4);
    volume.Apply(true);
    EXPECT_EQ(volume.GetData()[64 * 4], 0x30) << "level 1 rebuilt";
    ASSERT_EQ(m_Device->shapeUploads.size(), 1u);
    EXPECT_EQ(m_Device->shapeUploads[0].dimension, 3);
    EXPECT_EQ(m_Device->shapeUploads[0].dataSize, volume.GetDataSize());
    EXPECT_EQ(m_Device->shapeUploads[0].mipCount, 3);

    Image image(4, 4, kTexFormatRGBA32);
    ImageReference destination = image;
    EXPECT_TRUE(volume.ExtractImage(destination, ImageBlitMode::Exact, 3));
    EXPECT_EQ(image.data[0], 0x30);

    volume.SetIsReadable(false);
    // The second recorded upload. The block is freed here and not by the earlier Apply because the
    // volume was still readable then; extraction has no source left and must report failure.
    volume.UploadTexture();
    EXPECT_EQ(volume.GetData(), nullptr);
    EXPECT_EQ(volume.GetDataSize(), 0u);
    EXPECT_FALSE(volume.ExtractImage(destination, ImageBlitMode::Exact, 0));

    // Missing volume support does not refuse InitTexture, as it does for arrays; it is the upload
    // that is skipped. The count of 2 comes from the first volume's two uploads.
    GetGraphicsCaps()->has3DTextures = false;
    Texture3D& unsupported = Make<Texture3D>();
    ASSERT_TRUE(unsupported.InitTexture(2, 2, 2, kTexFormatRGBA32, false));
    unsupported.UploadTexture();
    EXPECT_EQ(m_Device->shapeUploads.size(), 2u) << "no volumes: the upload does nothing";
    EXPECT_FALSE(unsupported.IsUploaded());
}

TEST_F(TextureShapeTest, ReadingStored2DArraysAndVolumes)
{
    // 4 x 4 RGBA32, depth 2, one level: 128 bytes either way.
    struct Case
    {
        const char* what;
        StoredShape::Kind kind;
        // Damages the form before it is written. A plain function pointer is enough, as the
        // lambdas capture nothing.
        void (*change)(StoredShape&);
        bool kept;
    };
    // An array's bytes must match its sizes exactly, so 256 and 64 both fail against 128. Depth
    // 0x7FFFFFFF x 64 bytes needs 37 bits, so the size must not be computed in 32. Three levels of
    // a 4 x 4 x 2 volume need (32 + 4 + 1) x 4 = 148 bytes, more than the 128 stored. DXT1 would
    // need fewer bytes than are there, so that row tests the format itself.
    const Case cases[] = {
        {"a 2D array as our writer stores it", StoredShape::k2DArray, [](StoredShape&) {}, true},
        {"a volume as our writer stores it", StoredShape::kVolume, [](StoredShape&) {}, true},
        {"a 2D array with more bytes", StoredShape::k2DArray, [](StoredShape& s) { s.pixels.resize(256); }, false},
        {"a 2D array with fewer bytes", StoredShape::k2DArray, [](StoredShape& s) { s.pixels.resize(64); }, false},
        {"a 2D array's depth above its bytes", StoredShape::k2DArray, [](StoredShape& s) { s.depth = 0x7FFFFFFF; }, false},
        {"a volume with fewer bytes", StoredShape::kVolume, [](StoredShape& s) { s.pixels.resize(120); }, false},
        {"a volume with a longer chain", StoredShape::kVolume, [](StoredShape& s) { s.mipCount = 3; }, false},
        {"a compressed volume", StoredShape::kVolume, [](StoredShape& s) { s.format = kTexFormatDXT1; }, false},
        {"a volume 4096 deep", StoredShape::kVolume, [](StoredShape& s) { s.depth = 4096; }, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        StoredShape stored(c.kind, 4, 4, 2, 128);
        c.change(stored);
        MemoryStream stream;
        stream.Write(stored);
        LogCapture capture;
        const uint8_t* data = nullptr;
        if (c.kind == StoredShape::k2DArray)
        {
            Texture2DArray& array = Make<Texture2DArray>();
            stream.Read(array);
            data = array.GetData();
            // A refused array must also report no slice size; a kept one has 4 x 4 x 4 = 64 bytes.
            EXPECT_EQ(array.GetSliceSize(), c.kept ? 64 : 0);
        }
        else
        {
            Texture3D& volume = Make<Texture3D>();
            stream.Read(volume);
            data = volume.GetData();
        }
        if (c.kept)
        {
            ASSERT_NE(data, nullptr);
            // Byte 127 is the last of the block, so a short copy would show here.
            EXPECT_EQ(data[127], 0x11);
            EXPECT_TRUE(LogCapture::Messages().empty());
            continue;
        }
        EXPECT_EQ(data, nullptr);
        EXPECT_EQ(LogCapture::Count("'Stored' keeps no pixels"), 1) << ::testing::PrintToString(LogCapture::Messages());
    }
}

TEST_F(TextureShapeTest, StoredFormsRoundTripAndVersion1Volumes)
{
    Texture2DArray& array = Make<Texture2DArray>();
    ASSERT_TRUE(array.InitTexture(8, 8, 3, kTexFormatRGBA32, true));
    // Differs from the fill of a new array, so the comparison below fails if the reader merely
    // initialises its block instead of loading the stored bytes.
    array.GetData()[5] = 0x42;
    MemoryStream arrayStream;
    arrayStream.Write(array);
    Texture2DArray& arrayRead = Make<Texture2DArray>();
    arrayStream.Read(arrayRead);
    EXPECT_EQ(arrayRead.GetDataSize(), array.GetDataSize());
    EXPECT_EQ(arrayRead.CountMipmaps(), 4);
    ASSERT_NE(arrayRead.GetData(), nullptr);
    EXPECT_EQ(std::memcmp(arrayRead.GetData(), array.GetData(), array.GetDataSize()), 0);

    Texture3D& volume = Make<Texture3D>();
    ASSERT_TRUE(volume.InitTexture(4, 2, 2, kTexFormatAlpha8, true));
    MemoryStream volumeStream;
    volumeStream.Write(volume);
    Texture3D& volumeRead = Make<Texture3D>();
    volumeStream.Read(volumeRead);
    // The longest side sets the chain: 4 x 2 x 2, then 2 x 1 x 1, then 1 x 1 x 1.
    EXPECT_EQ(volumeRead.CountMipmaps(), 3);
    EXPECT_EQ(volumeRead.GetDataSize(), volume.GetDataSize());

    // Version 1 stored "m_MipMap": read through its own tree.
    StoredShape old(StoredShape::kVolume, 4, 4, 4, 64 + 8 + 1);
    // The version and the flag are set before both the tree and the stream are made from this
    // object, so the two describe the same layout.
    old.version = 1;
    old.mipMap = true;
    old.format = kTexFormatAlpha8;
    TypeTree tree;
    {
        TypeTreeBuildTransfer transfer(tree, 0, &old, sizeof(old));
        transfer.BeginTransfer("Base", "Texture3D", nullptr, 0);
        old.Transfer(transfer);
        transfer.EndTransfer();
    }
    MemoryStream oldStream;
    oldStream.Write(old);
    Texture3D& converted = Make<Texture3D>();
    LogCapture capture;
    // Reads by the old tree instead of the current layout. The flag must become a count of three
    // levels, which matches the 64 + 8 + 1 = 73 single-byte texels.
    oldStream.ConvertingRead(converted, tree);
    EXPECT_TRUE(LogCapture::Messages().empty()) << ::testing::PrintToString(LogCapture::Messages());
    EXPECT_EQ(converted.CountMipmaps(), 3);
    ASSERT_NE(converted.GetData(), nullptr);
    EXPECT_EQ(converted.GetDataSize(), 73u);
}
} // namespace
