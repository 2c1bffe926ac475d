// 2D textures on the OpenGL ES device over Mesa (surfaceless EGL, llvmpipe,
// 128 x 128, level 3): the level tool's title art built into a bundle by
// korva-data, loaded through the persistent manager and uploaded at awake;
// ETC2 blocks with and without the device's support; a texture the device
// must take at power-of-two sizes; ReadPixels of a rectangle partly off the
// left edge. Every texture is read back by a pass that fetches its texels at
// one level (texelFetch, so sampling state plays no part).
#include <gtest/gtest.h>

#include <GLES3/gl3.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "Runtime/EngineClasses/Tests/Common/EngineClassesEnvironment.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Image/MipMaps.h"
#include "Runtime/Image/TextureDecompression.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Persistence/PersistentManager.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"
#include "Runtime/Shaders/Quenlar/Tests/QuenlarGlesEnvironment.h"
#include "Runtime/Textures/Tests/TexelFetchPass.h"
#include "Runtime/Textures/Tests/TextureTestSupport.h"
#include "Runtime/Textures/Texture2D.h"
#include "cmake/TestMain/TestEnvironment.h"
#include "tools/DataTool/DataTool.h"
#include "tools/LevelTool/LevelArt.h"
#include "tools/TestSupport/LogCapture.h"
#include "tools/TestSupport/PersistenceTestSupport.h"

namespace
{
using texture_testing::TexelFetchPass;

const ::testing::Environment* const s_GlesTextureEnvironment = KORVA_TEST_ENVIRONMENT(new EngineClassesEnvironment);

constexpr int32_t kGlesTextureSide = 128;

// Each test gets its own device. Textures made through MakeTexture are destroyed in TearDown,
// while the member m_Gles still exists, because destroying a texture may need the device.
class Texture2DGles : public PlayerDataFolderFixture
{
protected:
    void SetUp() override
    {
        PlayerDataFolderFixture::SetUp();
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs without a
        // device.
        ASSERT_TRUE(m_Gles.Start(kGLLevelES3, kGlesTextureSide)) << m_Gles.Shell().GetLastError();
        std::printf("GL_RENDERER: %s\nGL_VERSION: %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
                    reinterpret_cast<const char*>(glGetString(GL_VERSION)));
    }
    void TearDown() override
    {
        for (Object* object : m_Made)
            DestroySingleObject(object);
        m_Made.clear();
        PlayerDataFolderFixture::TearDown();
    }

    Texture2D& MakeTexture() { return texture_testing::MakeTestTexture2D(m_Made); }

    QuenlarTesting::QuenlarGlesEnvironment m_Gles;
    std::vector<Object*> m_Made;
};

// The art's RGBA rows, top first, as texture rows: bottom first.
std::vector<uint8_t> BottomFirst(const ArtImage& image)
{
    std::vector<uint8_t> rows(image.pixels.size());
    const size_t rowBytes = static_cast<size_t>(image.width) * 4;
    // Row y comes from row height - 1 - y: in a picture 256 high, row 0 is the art's row 255.
    for (int32_t y = 0; y < image.height; ++y)
        std::memcpy(rows.data() + y * rowBytes, image.pixels.data() + (image.height - 1 - y) * rowBytes, rowBytes);
    return rows;
}

// Follows one picture from the drawing code through PNG, bundle, load and upload to the GPU, then
// through a device loss. The log capture spans everything from the load on and must stay empty.
TEST_F(Texture2DGles, TheTitleArtBuiltByTheDataToolComesBackPixelForPixel)
{
    const std::vector<ArtImage> art = MakeArtImages();
    const ArtImage* title = nullptr;
    for (const ArtImage& image : art)
        title = image.name == "title" ? &image : title;
    ASSERT_NE(title, nullptr);
    ASSERT_EQ(title->width, 256);
    std::vector<std::string> written;
    std::string error;
    const std::string artFolder = m_Folder / "art";
    ASSERT_TRUE(WriteArt(artFolder, written, error)) << error;

    DataDescription description;
    std::string summary;
    ASSERT_TRUE(ParseDataDescription("scene A\nasset Title texture " + artFolder + "/title.png mipmaps\n", "game.txt", description, error))
        << error;
    ASSERT_TRUE(BuildDataBundle(description, m_Folder / "bundle", DataBuildOptions(), summary, error)) << error;
    // The load below names its file by a relative path, so the bundle's data folder becomes the
    // current directory first.
    SetCurrentDirectory((m_Folder / "bundle/Data").c_str());
    LogCapture log;
    ASSERT_EQ(GetPersistentManager().LoadFileCompletelyByPath("sharedassets0.assets"), 0);
    auto* texture =
        dynamic_cast<Texture2D*>(Object::IDToPointer(GetPersistentManager().InstanceIDFromPathAndLocalID("sharedassets0.assets", 2)));
    // The dynamic_cast gives null for an object of another class too, so this checks both that the
    // object exists and that it is a texture.
    ASSERT_NE(texture, nullptr);
    EXPECT_TRUE(texture->IsUploaded()) << "uploaded at awake";
    EXPECT_EQ(texture->GetTextureData(), nullptr) << "not readable: the CPU copy went";
    // Sides 256, 128, 64, 32, 16, 8, 4, 2 and 1 make nine levels.
    EXPECT_EQ(texture->CountMipmaps(), 9);

    TexelFetchPass pass;
    const std::vector<uint8_t> expected = BottomFirst(*title);
    const std::vector<uint8_t> level0 = pass.Fetch(m_Gles.Device(), texture->GetTextureID(), 0, 256, 256);
    EXPECT_EQ(level0, expected) << "level 0, rows flipped";

    // Level 2 as GenerateMipMaps makes it from the ARGB32 picture.
    std::vector<uint8_t> chain(static_cast<size_t>(CalculateImageSizeWithFullMipChain(256, 256, kTexFormatARGB32)));
    // RGBA to ARGB: the pixel (10, 20, 30, 40) becomes (40, 10, 20, 30).
    for (size_t i = 0; i < expected.size(); i += 4)
    {
        chain[i] = expected[i + 3];
        chain[i + 1] = expected[i];
        chain[i + 2] = expected[i + 1];
        chain[i + 3] = expected[i + 2];
    }
    GenerateMipMaps(chain.data(), 256, 256, 1, kTexFormatARGB32);
    // Level 2 starts after levels 0 and 1: 256 x 256 x 4 + 128 x 128 x 4 = 327,680 bytes into the
    // chain.
    const uint8_t* level2 = chain.data() + CalculateImageSizeWithMips(256, 256, kTexFormatARGB32, 2);
    std::vector<uint8_t> expected2(64 * 64 * 4);
    // Back to RGBA, the order in which Fetch returns its bytes.
    for (size_t i = 0; i < expected2.size(); i += 4)
    {
        expected2[i] = level2[i + 1];
        expected2[i + 1] = level2[i + 2];
        expected2[i + 2] = level2[i + 3];
        expected2[i + 3] = level2[i];
    }
    EXPECT_EQ(pass.Fetch(m_Gles.Device(), texture->GetTextureID(), 2, 64, 64), expected2) << "level 2";

    // Device loss: a texture without its CPU copy is read again from its file.
    texture->GetSettings().m_FilterMode = 0;
    EXPECT_TRUE(texture->CanReload()) << "available on disk";
    texture->UnloadFromGfxDevice(false);
    EXPECT_FALSE(texture->IsUploaded());
    texture->UploadToGfxDevice();
    EXPECT_TRUE(texture->IsUploaded());
    // The filter mode was changed in memory and not in the file, so a reload that also took over
    // the stored settings could lose it.
    EXPECT_EQ(texture->GetFilterMode(), 0) << "the settings survive the reload";
    EXPECT_EQ(pass.Fetch(m_Gles.Device(), texture->GetTextureID(), 0, 256, 256), expected);
    EXPECT_EQ(LogCapture::Messages(), std::vector<std::string>{});
}

// The same blocks are uploaded twice, once decoded by the device and once by the engine, and must
// give the same pixels. A direct call of the decoder then confirms the second result.
TEST_F(Texture2DGles, Etc2BlocksWithoutDeviceSupportArriveDecompressed)
{
    ASSERT_TRUE(GetGraphicsCaps()->supportsTextureFormat[kTexFormatETC2_RGBA8]) << "llvmpipe samples ETC2";
    // The fixed seed gives the same blocks in each run, so a mismatch can be reproduced.
    std::mt19937 random(47);
    // ETC2 RGBA8 takes 16 bytes for each 4 x 4 block: 8 x 8 blocks make 1,024 bytes.
    std::vector<uint8_t> blocks(static_cast<size_t>(CalculateImageSize(32, 32, kTexFormatETC2_RGBA8)));
    for (uint8_t& byte : blocks)
        byte = static_cast<uint8_t>(random());
    const auto uploadAndFetch = [&](bool supported)
    {
        // The flag is set before the texture is created and stays set through Apply, so creation
        // and upload see the same answer.
        GetGraphicsCaps()->supportsTextureFormat[kTexFormatETC2_RGBA8] = supported;
        Texture2D& texture = MakeTexture();
        EXPECT_TRUE(texture.InitTexture(32, 32, kTexFormatETC2_RGBA8, 0));
        std::memcpy(texture.GetTextureData()->GetData(), blocks.data(), blocks.size());
        texture.Apply(false, false);
        TexelFetchPass pass;
        return pass.Fetch(m_Gles.Device(), texture.GetTextureID(), 0, 32, 32);
    };
    const std::vector<uint8_t> native = uploadAndFetch(true);
    // Created between the two uploads, because it is the second one that has to warn.
    LogCapture log;
    const std::vector<uint8_t> decoded = uploadAndFetch(false);
    // The capabilities are shared state. They are put back before the ASSERT below, which would
    // leave the test body on failure.
    GetGraphicsCaps()->supportsTextureFormat[kTexFormatETC2_RGBA8] = true;
    EXPECT_EQ(decoded, native) << "the device's decode and ours agree";
    std::vector<uint8_t> ours(32 * 32 * 4);
    ASSERT_TRUE(DecompressNativeTextureFormat(kTexFormatETC2_RGBA8, 32, 32, blocks.data(), 32, 32, ours.data()));
    EXPECT_EQ(decoded, ours);
    EXPECT_NE(LogCapture::AllText().find("WARNING: ETC2 texture format is not supported, decompressing texture\n"), std::string::npos)
        << LogCapture::AllText();
}

TEST_F(Texture2DGles, WithoutNonPowerOfTwoSupportTheCornerTextureHoldsThePicture)
{
    GetGraphicsCaps()->npotTextureSupport = 0;
    Texture2D& texture = MakeTexture();
    ASSERT_TRUE(texture.InitTexture(100, 60, kTexFormatRGBA32, Texture2D::kMipMaps));
    uint8_t* pixels = texture.GetTextureData()->GetData();
    // A row is 400 bytes. With i * 7 alone, row starts would advance by 2,800, which is 240 modulo
    // 256, and repeat every 16 rows; i / 400 adds the row number, the step becomes 241, and all 60
    // rows differ. A row copied to the wrong place is therefore noticed.
    for (int32_t i = 0; i < 100 * 60 * 4; ++i)
        pixels[i] = static_cast<uint8_t>(i * 7 + i / 400);
    // Copied before Apply, so the expected bytes do not depend on what the upload does with the
    // block.
    const std::vector<uint8_t> picture(pixels, pixels + 100 * 60 * 4);
    texture.Apply(false, false);
    // Each side goes up to the next power of two: 100 to 128 and 60 to 64.
    EXPECT_EQ(texture.GetGPUWidth(), 128);
    EXPECT_EQ(texture.GetGPUHeight(), 64);
    EXPECT_TRUE(texture.IsUnscaledUploaded());
    EXPECT_EQ(texture.GetTexelSize(), Vector2f(1.0f / 100.0f, 1.0f / 60.0f));
    TexelFetchPass pass;
    const std::vector<uint8_t> corner = pass.Fetch(m_Gles.Device(), texture.GetUnscaledTextureID(), 0, 128, 64);
    // The strides differ, 512 bytes in the corner texture and 400 in the picture, so rows are
    // compared one at a time. The padding to the right and above is not compared.
    for (int32_t y = 0; y < 60; ++y)
        ASSERT_EQ(std::memcmp(corner.data() + y * 128 * 4, picture.data() + y * 100 * 4, 100 * 4), 0) << "row " << y;
    const std::vector<uint8_t> scaled = pass.Fetch(m_Gles.Device(), texture.GetMainTextureID(), 0, 128, 64);
    EXPECT_EQ(scaled.size(), 128u * 64u * 4u) << "the scaled texture is there at the GPU size";
    GetGraphicsCaps()->npotTextureSupport = 2;
}

TEST_F(Texture2DGles, ReadPixelsOfARectanglePartlyOffTheLeftEdge)
{
    // A 16 x 16 white rectangle at (-10, 0): 6 columns show.
    m_Gles.BeginBlackFrame();
    GfxDevice& device = m_Gles.Device();
    // Columns 0 to 5 turn white and the rest of the frame stays black. A column read from the
    // wrong place would store red 0, which is neither the expected 255 nor the untouched 0xCD.
    device.SetScissorRect({0, 0, 6, 16});
    device.Clear(kGfxClearColor, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f), 1.0f, 0);
    device.DisableScissor();
    Texture2D& texture = MakeTexture();
    ASSERT_TRUE(texture.InitTexture(32, 32, kTexFormatRGBA32, 0));
    LogCapture log;
    texture.ReadPixels(0, -10, 0, 16, 16, 4, 2, false, false);
    // The frame stays open until ReadPixels is done, since reading the system framebuffer outside
    // a frame logs a message.
    device.EndFrame();
    EXPECT_EQ(LogCapture::Messages(), std::vector<std::string>{});
    const SharedTextureData& data = *texture.GetTextureData();
    for (int32_t y = 0; y < 32; ++y)
        for (int32_t x = 0; x < 32; ++x)
        {
            const uint8_t* pixel = data.GetData() + (y * 32 + x) * 4;
            // The 10 clipped columns shorten the copy but do not move its destination: columns 4
            // to 9 are written, not 14 to 19. Everything else keeps the fill of a new block.
            const bool written = x >= 4 && x < 4 + 6 && y >= 2 && y < 2 + 16;
            ASSERT_EQ(pixel[0], written ? 255 : 0xCD) << x << ", " << y;
        }
}
} // namespace
