// Cube maps and cube-map arrays on the null device: creation and its
// refusals, mip rebuilds, uploads, extraction and the stored forms with the
// reading rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/CubemapArray.h"
#include "Runtime/Textures/Tests/ShapeTestSupport.h"
#include "Runtime/Textures/Tests/TextureTestSupport.h"
#include "tools/TestSupport/LogCapture.h"
#include "tools/TestSupport/TransferTestSupport.h"

namespace
{
using texture_testing::StoredShape;
using texture_testing::TextureTest;

// The comma expression exists only to call the installer from a namespace-scope initialiser,
// before main; the value true carries no information.
const bool s_CubemapEnvironment = (InstallTestEnvironmentOnce<texture_testing::TextureClassesEnvironment>(), true);

// Each refused size breaks just one rule: 64 x 32 has two powers of two but is not square, and 48
// x 48 is square but not a power of two. The same object must then still accept a valid size.
TEST_F(TextureTest, CubemapInitTextureWantsSquarePowerOfTwoFaces)
{
    Cubemap& cube = Make<Cubemap>();
    EXPECT_EQ(cube.GetDimension(), 4);
    EXPECT_EQ(cube.GetSourceTextures().size(), 6u);
    struct Case
    {
        int32_t width, height;
        const char* message;
    };
    const Case cases[] = {{64, 32, "Cubemap faces must be square"}, {48, 48, "Texture has non-power of two size"}};
    for (const Case& c : cases)
    {
        LogCapture capture;
        EXPECT_FALSE(cube.InitTexture(c.width, c.height, kTexFormatRGBA32, 0));
        EXPECT_EQ(LogCapture::Count(c.message), 1) << ::testing::PrintToString(LogCapture::Messages());
    }
    // A side of 8 gives the levels 8, 4, 2 and 1, hence the four mips expected below.
    ASSERT_TRUE(cube.InitTexture(8, 8, kTexFormatRGBA32, Texture2D::kMipMaps));
    EXPECT_EQ(cube.GetTextureData()->GetImageCount(), 6);
    EXPECT_EQ(cube.GetImageCount(), 6);
    EXPECT_EQ(cube.CountMipmaps(), 4);
}

// Follows one cube map from its CPU faces through the mip rebuild to the upload record of the null
// device, then checks that an unreadable one drops its CPU copy.
TEST_F(TextureTest, CubemapUploadsItsSixFacesClamped)
{
    Cubemap& cube = Make<Cubemap>();
    ASSERT_TRUE(cube.InitTexture(8, 8, kTexFormatRGBA32, Texture2D::kMipMaps));
    // Fills only the top level of each face, with 10 to 60, so a smaller level can hold its face's
    // value only if the rebuild wrote it.
    for (int32_t face = 0; face < 6; ++face)
        std::memset(cube.GetTextureData()->GetImageData(face), 10 * (face + 1), 8 * 8 * 4);
    cube.UpdateImageData();
    ASSERT_EQ(m_Device->shapeUploads.size(), 1u);
    // Refers into the device's own record, so it has to be read before the next upload, which may
    // grow that list.
    const auto& upload = m_Device->shapeUploads[0];
    // The four levels hold 64 + 16 + 4 + 1 = 85 texels, so a face takes 340 bytes and the six take
    // 2040.
    const size_t faceSize = static_cast<size_t>(CalculateImageSizeWithMips(8, 8, kTexFormatRGBA32, 4));
    EXPECT_EQ(upload.dimension, 4);
    EXPECT_EQ(upload.elementSize, faceSize);
    EXPECT_EQ(upload.dataSize, faceSize * 6);
    EXPECT_EQ(upload.width, 8);
    EXPECT_EQ(upload.mipCount, 4);
    EXPECT_EQ(upload.uploadFlags, 1u);
    // The device was handed the texture's own block and not a copy; the reference count below
    // shows that it kept no share in it.
    EXPECT_EQ(upload.data, cube.GetTextureData()->GetData());
    EXPECT_EQ(cube.GetTextureData()->GetRefCount(), 1) << "the device let go of the block";
    // The rebuild gave every face its own smaller levels.
    EXPECT_EQ(cube.GetTextureData()->GetImageData(5)[8 * 8 * 4], 60);
    EXPECT_EQ(cube.GetWrapMode(), 1);
    EXPECT_TRUE(cube.IsUploaded());
    EXPECT_EQ(Texture::FindTextureByID(cube.GetTextureID()), &cube);
    ASSERT_FALSE(m_Device->params.empty());
    EXPECT_EQ(m_Device->params.back().dimension, 4);
    // The wrap mode has to reach the device's sampler settings as well as being stored on the
    // object.
    EXPECT_EQ(m_Device->params.back().wrap, 1);

    // Placed after the checks on the block, because the next upload releases it.
    cube.SetIsReadable(false);
    cube.UploadTexture();
    EXPECT_EQ(cube.GetTextureData(), nullptr) << "not readable: the CPU faces go";

    Cubemap& compressed = Make<Cubemap>();
    ASSERT_TRUE(compressed.InitTexture(8, 8, kTexFormatDXT1, Texture2D::kMipMaps));
    // Opened after InitTexture: a compressed format is accepted there, and only the rebuild is
    // refused.
    LogCapture capture;
    compressed.RebuildMipMap();
    EXPECT_EQ(LogCapture::Count("Rebuilding mipmaps of compressed textures is not supported"), 1);
}

// Calls the base class's InitTexture by its qualified name to get a cube map with two images,
// which Cubemap's own InitTexture does not produce. Both the rebuild and the upload must notice
// the wrong count.
TEST_F(TextureTest, ACubemapWithoutSixFacesUploadsNoPixels)
{
    Cubemap& cube = Make<Cubemap>();
    // As a stored cube map may hold: two images.
    ASSERT_TRUE(cube.Texture2D::InitTexture(8, 8, kTexFormatRGBA32, Texture2D::kMipMaps, 2, -1, 0));
    LogCapture capture;
    cube.RebuildMipMap();
    EXPECT_EQ(LogCapture::Count("Cubemap must have 6 faces"), 1);
    cube.UploadTexture();
    EXPECT_EQ(LogCapture::Count("GetGPUWidth() != GetGPUHeight() || GetImageCount() != 6"), 1);
    // An upload is still recorded, but with no data and size 0. The block holds 2 * 340 = 680
    // bytes where six faces would need 2040.
    ASSERT_EQ(m_Device->shapeUploads.size(), 1u);
    EXPECT_EQ(m_Device->shapeUploads[0].data, nullptr) << "six faces would be read past a two-image block";
    EXPECT_EQ(m_Device->shapeUploads[0].dataSize, 0u);
}

// Writes one cube map and reads it back in two ways, directly and through a type tree; both copies
// must match the source.
TEST_F(TextureTest, CubemapStoredFormRoundTrips)
{
    Cubemap& source = Make<Cubemap>();
    ASSERT_TRUE(source.InitTexture(4, 4, kTexFormatRGBA32, 0));
    source.SetName("Sky");
    // A different fill for each face lets the comparison of the whole block catch faces that are
    // lost or swapped. A 4 x 4 face without mips is 64 bytes.
    for (int32_t face = 0; face < 6; ++face)
        std::memset(source.GetTextureData()->GetImageData(face), face + 1, 64);
    MemoryStream stream;
    stream.Write(source);
    Cubemap& plain = Make<Cubemap>();
    stream.Read(plain);
    Cubemap& converted = Make<Cubemap>();
    TypeTree tree;
    {
        // The tree comes from running the source's own Transfer against a builder, so it describes
        // the same fields the stream was written with. Begin and End must enclose that call to
        // give the fields their root node.
        TypeTreeBuildTransfer transfer(tree, 0, &source, sizeof(Cubemap));
        transfer.BeginTransfer("Base", "Cubemap", nullptr, 0);
        source.Transfer(transfer);
        transfer.EndTransfer();
    }
    stream.ConvertingRead(converted, tree);
    for (Cubemap* read : {&plain, &converted})
    {
        // Fatal on purpose, since the lines below dereference the data.
        ASSERT_NE(read->GetTextureData(), nullptr);
        EXPECT_STREQ(read->GetName(), "Sky");
        EXPECT_EQ(read->GetTextureData()->GetImageCount(), 6);
        EXPECT_EQ(read->GetSourceTextures().size(), 6u);
        EXPECT_EQ(std::memcmp(read->GetTextureData()->GetData(), source.GetTextureData()->GetData(), 6 * 64), 0);
    }
}

// Starts from a valid array, then tries sizes, counts and formats that must each be refused with
// one message and leave that array as it was.
TEST_F(TextureTest, CubemapArrayInitTextureRefusals)
{
    GraphicsCaps& caps = *GetGraphicsCaps();
    caps.hasCubeArrayTextures = true;
    // The limit counts faces: 12 slices / 6 faces = 2 cubes, the maximum quoted in the messages
    // about the count.
    caps.maxTextureArraySlices = 12;
    CubemapArray& array = Make<CubemapArray>();
    ASSERT_TRUE(array.InitTexture(4, 4, 1, kTexFormatRGBA32, false));
    struct Case
    {
        const char* what;
        int32_t width, height, count, format;
        bool supported;
        const char* message;
    };
    // Apart from the value under test, a row stays within the limits. Height 0 is reported as a
    // non-power of two, not as out of range. In the last row a face takes 4096 * 4096 * 16 bytes =
    // 256 MiB, so twelve faces need 3 GiB before mips.
    const Case cases[] = {
        {"no cube arrays", 4, 4, 1, kTexFormatRGBA32, false, "TextureCubeArray is not supported on this platform/GPU"},
        {"width 12", 12, 12, 1, kTexFormatRGBA32, true, "TextureCubeArray has non-power of two size"},
        {"height 0", 4, 0, 1, kTexFormatRGBA32, true, "TextureCubeArray has non-power of two size"},
        {"format 28", 4, 4, 1, 28, true, "Invalid texture format (28) for TextureCubeArray"},
        {"width 8192", 8192, 4, 1, kTexFormatRGBA32, true, "TextureCubeArray has out of range width (got 8192 max supported 4096)"},
        {"height 8192", 4, 8192, 1, kTexFormatRGBA32, true, "TextureCubeArray has out of range height (got 8192 max supported 4096)"},
        {"count 0", 4, 4, 0, kTexFormatRGBA32, true, "TextureCubeArray has out of range cubemap count (got 0 max supported 2)"},
        {"count 3 over 12 slices", 4, 4, 3, kTexFormatRGBA32, true,
         "TextureCubeArray has out of range cubemap count (got 3 max supported 2)"},
        {"4096 float faces", 4096, 4096, 2, kTexFormatRGBAFloat, true, "TextureCubeArray is too large; only support up to 2GB sizes"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Set again for each row, because the first one turns support off and the later rows need
        // it back to reach their own check.
        caps.hasCubeArrayTextures = c.supported;
        // The rows for width 12 and height 0 expect the same message once each, so the count has
        // to start afresh for every case.
        LogCapture capture;
        EXPECT_FALSE(array.InitTexture(c.width, c.height, c.count, c.format, true));
        EXPECT_EQ(LogCapture::Count(c.message), 1) << ::testing::PrintToString(LogCapture::Messages());
        EXPECT_EQ(array.GetDataWidth(), 4) << "a refusal keeps the old array";
        EXPECT_EQ(array.GetDataSize(), 4u * 4 * 4 * 6);
    }
}

// Covers the memory layout, where each face's whole mip chain is stored before the next face, then
// the upload, the extraction of an image and the unloading rules.
TEST_F(TextureTest, CubemapArrayBlockUploadAndExtraction)
{
    GraphicsCaps& caps = *GetGraphicsCaps();
    caps.hasCubeArrayTextures = true;
    caps.maxTextureArraySlices = 2048;
    CubemapArray& array = Make<CubemapArray>();
    ASSERT_TRUE(array.InitTexture(16, 16, 2, kTexFormatRGBA32, true));
    EXPECT_EQ(array.CountMipmaps(), 5);
    // The five levels hold 256 + 64 + 16 + 4 + 1 = 341 texels, or 1364 bytes; twelve such faces
    // make 16368.
    EXPECT_EQ(array.GetFaceSize(), 1364u);
    EXPECT_EQ(array.GetDataSize(), 16368u);
    EXPECT_EQ(array.GetImageCount(), 12);
    EXPECT_EQ(array.GetDimension(), 6);
    // A fresh block is filled with 0xFF, which later marks the bytes the rebuild of face 0 must
    // not have changed.
    EXPECT_TRUE(std::all_of(array.GetData(), array.GetData() + 16368, [](uint8_t b) { return b == 0xFF; }));
    EXPECT_EQ(array.GetTexelSize(), Vector2f(1.0f / 16, 1.0f / 16));

    std::memset(array.GetData(), 0x20, 16 * 16 * 4); // face 0, level 0
    array.Apply(true);
    ASSERT_EQ(m_Device->shapeUploads.size(), 1u);
    const auto& upload = m_Device->shapeUploads[0];
    EXPECT_EQ(upload.dimension, 6);
    EXPECT_EQ(upload.elementSize, 1364u);
    // Depth counts cubes here, while the element size above is that of a single face.
    EXPECT_EQ(upload.depth, 2);
    EXPECT_EQ(upload.mipCount, 5);
    // Level 1 of face 0 follows its 1024-byte top level; the same level of face 1 is one face
    // further on, at 1364 + 1024 = 2388.
    EXPECT_EQ(array.GetData()[16 * 16 * 4], 0x20) << "face 0's level 1 rebuilt from its top";
    EXPECT_EQ(array.GetData()[1364 + 16 * 16 * 4], 0xFF) << "face 1 keeps its own";
    EXPECT_TRUE(array.IsUploaded());

    Image image(16, 16, kTexFormatRGBA32);
    // Refers to the image's own pixels, so what the extraction writes can be read from image
    // afterwards.
    ImageReference destination = image;
    // Index 7 would be a face still filled with 0xFF, so reading 0x20 shows that the index has no
    // effect.
    EXPECT_TRUE(array.ExtractImage(destination, ImageBlitMode::Exact, 7));
    EXPECT_EQ(image.data[0], 0x20) << "the first face whatever the index";

    array.SetKeepOnDevice(true);
    // With the keep flag set, an unload called with false leaves the texture on the device; only
    // the call with true below removes it.
    array.UnloadFromGfxDevice(false);
    EXPECT_TRUE(array.IsUploaded());
    array.UnloadFromGfxDevice(true);
    EXPECT_FALSE(array.IsUploaded());
}

// Starts each case from a consistent stored array and spoils it in one way. The reader must either
// keep the whole block or drop it, never a part.
TEST_F(TextureTest, ReadingStoredCubemapArrays)
{
    GraphicsCaps& caps = *GetGraphicsCaps();
    caps.hasCubeArrayTextures = true;
    caps.maxTextureArraySlices = 2048;
    // 4 x 4 RGBA32 faces, two cubes, one level: 768 bytes.
    struct Case
    {
        const char* what;
        void (*change)(StoredShape&);
        bool kept;
    };
    // A 4 x 4 face has only the levels 4, 2 and 1, so a mip count of 4 is impossible. The last
    // row's count makes a byte total that does not fit in 32 bits, so it also tests the size
    // arithmetic.
    const Case cases[] = {
        {"what our writer stores", [](StoredShape&) {}, true},
        {"m_DataSize 0 and no bytes",
         [](StoredShape& s)
         {
             s.dataSize = 0;
             s.pixels.clear();
         },
         false},
        {"more bytes than the faces", [](StoredShape& s) { s.pixels.resize(800); }, false},
        {"fewer bytes than the faces", [](StoredShape& s) { s.pixels.resize(700); }, false},
        {"m_DataSize disagrees", [](StoredShape& s) { s.dataSize = 700; }, false},
        {"a mip count of 4", [](StoredShape& s) { s.mipCount = 4; }, false},
        {"format 28", [](StoredShape& s) { s.format = 28; }, false},
        {"negative width", [](StoredShape& s) { s.width = -4; }, false},
        {"count above the bytes", [](StoredShape& s) { s.depth = 0x7FFFFFFF; }, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        StoredShape stored(StoredShape::kCubemapArray, 4, 4, 2, 768);
        // The change has to be made before the write, as the reader sees only the stream.
        c.change(stored);
        MemoryStream stream;
        stream.Write(stored);
        CubemapArray& array = Make<CubemapArray>();
        LogCapture capture;
        stream.Read(array);
        // Reading only fills the fields; the upload state checked below is that after this step.
        array.AwakeAfterLoad(kDidLoadFromDisk);
        if (c.kept)
        {
            ASSERT_NE(array.GetData(), nullptr);
            EXPECT_EQ(array.GetFaceSize(), 64u);
            // Index 767 is the last of 4 * 4 * 4 * 12 = 768 bytes, so the block arrived to its
            // end.
            EXPECT_EQ(array.GetData()[767], 0x11);
            EXPECT_TRUE(array.IsUploaded());
            continue;
        }
        EXPECT_EQ(array.GetData(), nullptr);
        EXPECT_EQ(array.GetFaceSize(), 0u);
        EXPECT_FALSE(array.IsUploaded()) << "nothing to upload";
        // A stored array without bytes is accepted in silence; one whose bytes are discarded must
        // say so exactly once, with its name.
        if (stored.pixels.empty())
            EXPECT_TRUE(LogCapture::Messages().empty());
        else
            EXPECT_EQ(LogCapture::Count("CubemapArray 'Stored' keeps no pixels"), 1) << ::testing::PrintToString(LogCapture::Messages());
    }
}
} // namespace
