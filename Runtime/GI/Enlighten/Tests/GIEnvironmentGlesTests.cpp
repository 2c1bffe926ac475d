// The skybox mode of the environment on the OpenGL ES device over Mesa
// (surfaceless EGL, llvmpipe): the six-sided test sky drawn into six 8 x 8
// faces. The float buffer equals Golden/GIEnvironmentSkybox.txt and its
// preview (faces side by side, +x first, in gamma space) Golden/
// GIEnvironmentSkybox.png, both recording GL_RENDERER and GL_VERSION;
// KORVA_UPDATE_GOLDEN=1 rewrites them after a reviewed change.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Platform/EAGL/PNGImage.h"
#include "Runtime/Camera/Skybox.h"
#include "Runtime/Camera/Tests/Common/RenderTextureServices.h"
#include "Runtime/Camera/Tests/Common/SettingsTestMaterials.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GI/Enlighten/EnvironmentFace.h"
#include "Runtime/GfxDevice/Geometry/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Quenlar/Tests/QuenlarGlesEnvironment.h"
#include "Runtime/Textures/RenderTexture.h"

namespace
{
constexpr int32_t kResolution = 8;
// The test sky's face colours (its Fixtures/skyface.es3.glsl) in cube face
// order +x, -x, +y, -y, +z, -z: a channel of 1 or of 0.2.
constexpr float kSkyFaces[6][3] = {{0.2f, 0.2f, 1.0f}, {1.0f, 1.0f, 0.2f}, {0.2f, 1.0f, 1.0f},
                                   {1.0f, 0.2f, 1.0f}, {1.0f, 0.2f, 0.2f}, {0.2f, 1.0f, 0.2f}};

class GIEnvironmentGles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Gles.Start(kGLLevelES3, kResolution)) << m_Gles.Shell().GetLastError();
        ResetDynamicVBOFramesForTests();
        StartRenderTextureServices();
        m_Sky = MakeOwnedTestMaterial(KORVA_GI_SKY_SHADER_FILE, "Test/SixSidedSky", m_Objects);
        ASSERT_NE(m_Sky, nullptr);
    }
    void TearDown() override
    {
        for (Object* object : m_Objects)
            DestroySingleObject(object);
        ReleaseSkyboxBuffers();
        StopRenderTextureServices();
        ResetDynamicVBOFramesForTests();
    }

    QuenlarTesting::QuenlarGlesEnvironment m_Gles;
    std::vector<Object*> m_Objects; // materials first
    Material* m_Sky = nullptr;
};

std::string Dump(const std::vector<float>& buffer)
{
    std::ostringstream dump;
    for (int32_t face = 0; face < 6; ++face)
    {
        dump << "face " << face << "\n";
        for (int32_t row = 0; row < kResolution; ++row)
        {
            for (int32_t texel = 0; texel < kResolution * 4; ++texel)
            {
                char text[32];
                std::snprintf(text, sizeof(text), "%.9g%s",
                              static_cast<double>(buffer[(face * kResolution + row) * kResolution * 4 + texel]),
                              texel + 1 == kResolution * 4 ? "\n" : " ");
                dump << text;
            }
        }
    }
    return dump.str();
}

// The faces side by side, rows top first, linear colours back in gamma space.
EAGL::Image Preview(const std::vector<float>& buffer)
{
    EAGL::Image image;
    image.width = kResolution * 6;
    image.height = kResolution;
    image.pixels.resize(static_cast<size_t>(image.width) * image.height * 4);
    for (int32_t face = 0; face < 6; ++face)
        for (int32_t row = 0; row < kResolution; ++row)
            for (int32_t x = 0; x < kResolution; ++x)
            {
                const float* texel = &buffer[((face * kResolution + row) * kResolution + x) * 4];
                uint8_t* pixel = &image.pixels[(static_cast<size_t>(row) * image.width + face * kResolution + x) * 4];
                for (int32_t c = 0; c < 3; ++c)
                    pixel[c] = static_cast<uint8_t>(std::lround(std::clamp(LinearToGammaSpace(texel[c]), 0.0f, 1.0f) * 255.0f));
                pixel[3] = 255;
            }
    return image;
}

std::string GoldenPath(const char* extension)
{
    return std::string(KORVA_GI_GOLDEN_DIR) + "/GIEnvironmentSkybox" + extension;
}

TEST_F(GIEnvironmentGles, ASixPassSkyboxFillsSixFacesWithTheirPasses)
{
    GIEnvironmentInputs inputs;
    inputs.ambientMode = 0;
    inputs.hasSkyboxMaterial = true;
    inputs.skyboxMaterial = m_Sky;
    std::vector<float> buffer(static_cast<size_t>(kResolution) * kResolution * 6 * 4, -1.0f);
    GfxDevice& device = GetGfxDevice();
    const int32_t drawsBefore = device.GetFrameStats().drawCalls;
    ASSERT_TRUE(RenderEnvironment(inputs, kResolution, buffer.data()));
    EXPECT_FALSE(device.IsInsideFrame()) << "the frame begun for the environment is ended";
    EXPECT_EQ(device.GetFrameStats().drawCalls - drawsBefore, 6) << "one pass a face";
    EXPECT_EQ(RenderTexture::GetActive(0), nullptr) << "the back buffer is the target again";

    // Each face shows the pass of its direction: its bright channels are the
    // face colour's channels of 1, at the centre of the face's ramp too.
    for (int32_t face = 0; face < 6; ++face)
    {
        const float* centre = &buffer[((face * kResolution + kResolution / 2) * kResolution + kResolution / 2) * 4];
        const float brightest = std::max({centre[0], centre[1], centre[2]});
        ASSERT_GT(brightest, 0.0f) << face;
        for (int32_t c = 0; c < 3; ++c)
            EXPECT_EQ(centre[c] > brightest * 0.5f, kSkyFaces[face][c] == 1.0f) << "face " << face << " channel " << c;
        EXPECT_EQ(centre[3], 1.0f);
    }

    const GraphicsCaps& caps = *GetGraphicsCaps();
    const EAGL::PNGText text = {{"GL_RENDERER", caps.rendererString.c_str()}, {"GL_VERSION", caps.driverVersionString.c_str()}};
    const std::string header =
        std::string("GL_RENDERER ") + caps.rendererString.c_str() + "\nGL_VERSION " + caps.driverVersionString.c_str() + "\n";
    const std::string dump = Dump(buffer);
    const EAGL::Image preview = Preview(buffer);
    std::string error;
    if (std::getenv("KORVA_UPDATE_GOLDEN") != nullptr)
    {
        std::ofstream(GoldenPath(".txt"), std::ios::binary) << header << dump;
        ASSERT_TRUE(EAGL::WritePNGFile(GoldenPath(".png"), preview, text, error)) << error;
        return;
    }
    std::ifstream file(GoldenPath(".txt"), std::ios::binary);
    ASSERT_TRUE(file.good()) << GoldenPath(".txt");
    std::string madeOn[2];
    std::getline(file, madeOn[0]);
    std::getline(file, madeOn[1]);
    std::ostringstream golden;
    golden << file.rdbuf();
    EXPECT_EQ(dump, golden.str()) << "made on " << madeOn[0] << ", " << madeOn[1];
    EAGL::Image goldenPreview;
    EAGL::PNGText goldenText;
    ASSERT_TRUE(EAGL::ReadPNGFile(GoldenPath(".png"), goldenPreview, goldenText, error)) << error;
    EXPECT_TRUE(goldenPreview.width == preview.width && goldenPreview.height == preview.height && goldenPreview.pixels == preview.pixels);
}

TEST_F(GIEnvironmentGles, EveryTexelHoldsTheSkyInTheDirectionTheKitReadsItFrom)
{
    // The direction sky (one pass, drawn as the sphere) colours each
    // direction d as d / 2 + 1/2; the kit reads texel (u, v) of a face, rows
    // top first, from these directions.
    auto direction = [](int32_t face, float u, float v, float* d)
    {
        const float axes[6][3] = {{1, -v, -u}, {-1, -v, u}, {u, 1, v}, {u, -1, -v}, {u, -v, 1}, {-u, -v, -1}};
        const float length = std::sqrt(axes[face][0] * axes[face][0] + axes[face][1] * axes[face][1] + axes[face][2] * axes[face][2]);
        for (int32_t k = 0; k < 3; ++k)
            d[k] = axes[face][k] / length;
    };
    std::vector<Object*> owned;
    Material* sky = MakeOwnedTestMaterial(KORVA_GI_SKY_SHADER_FILE, "Test/DirectionSky", owned);
    ASSERT_NE(sky, nullptr);
    GIEnvironmentInputs inputs;
    inputs.ambientMode = 0;
    inputs.hasSkyboxMaterial = true;
    inputs.skyboxMaterial = sky;
    std::vector<float> buffer(static_cast<size_t>(kResolution) * kResolution * 6 * 4, -1.0f);
    EXPECT_TRUE(RenderEnvironment(inputs, kResolution, buffer.data()));
    for (Object* object : owned)
        DestroySingleObject(object);
    int32_t wrong = 0;
    for (int32_t face = 0; face < 6; ++face)
        for (int32_t row = 0; row < kResolution; ++row)
            for (int32_t x = 0; x < kResolution; ++x)
            {
                float d[3];
                direction(face, 2.0f * (static_cast<float>(x) + 0.5f) / kResolution - 1.0f,
                          2.0f * (static_cast<float>(row) + 0.5f) / kResolution - 1.0f, d);
                const float* texel = &buffer[((face * kResolution + row) * kResolution + x) * 4];
                for (int32_t k = 0; k < 3; ++k)
                    wrong += std::fabs(texel[k] - (d[k] * 0.5f + 0.5f)) > 0.02f ? 1 : 0;
            }
    EXPECT_EQ(wrong, 0) << "face +x top left holds " << buffer[0] << " " << buffer[1] << " " << buffer[2];
}

TEST_F(GIEnvironmentGles, ASkyboxThatCannotBeDrawnFailsAndLeavesTheFrameAsItWas)
{
    // Without a material to draw, skybox mode fails, as without the device.
    GIEnvironmentInputs inputs;
    inputs.ambientMode = 0;
    inputs.hasSkyboxMaterial = true;
    std::vector<float> buffer(static_cast<size_t>(kResolution) * kResolution * 6 * 4, -1.0f);
    EXPECT_FALSE(RenderEnvironment(inputs, kResolution, buffer.data()));
    EXPECT_EQ(buffer.front(), -1.0f);

    // Inside a frame the caller began, the frame stays open.
    GfxDevice& device = GetGfxDevice();
    device.BeginFrame();
    inputs.skyboxMaterial = m_Sky;
    EXPECT_TRUE(RenderEnvironment(inputs, kResolution, buffer.data()));
    EXPECT_TRUE(device.IsInsideFrame());
    device.EndFrame();
}
} // namespace
