// A grab pass feeding an inverting pass on the OpenGL ES device over Mesa
// (level 2, 64 x 64): the pixels behind the object come back inverted, a
// named grab copies once per camera inside a loop, a default-name grab once
// per application, and the camera's end of rendering returns every texture.
#include <gtest/gtest.h>

#include <array>

#include "Runtime/EngineClasses/Tests/Common/EngineClassesEnvironment.h"
#include "Runtime/Shaders/GrabPasses/Tests/GrabPassTestSupport.h"
#include "cmake/TestMain/TestEnvironment.h"

namespace
{
using grab_testing::kSide;
using Rgba = std::array<uint8_t, 4>;

const ::testing::Environment* const s_PeripheryEnvironment = KORVA_TEST_ENVIRONMENT(new EngineClassesEnvironment);

class ShaderPeripheryGles : public grab_testing::GrabPassGles
{
};

TEST_F(ShaderPeripheryGles, ANamedGrabFeedsAnInvertingPass)
{
    Quenlar::Pass& grab = Grab("_Behind");
    Quenlar::Pass& invert = Invert("_Behind");
    DrawBackground();
    const int32_t grabsBefore = Grabs();
    Apply(grab, m_NoProperties);
    DrawRect(Apply(invert, m_NoProperties), 16.0f, 16.0f, 32.0f, 32.0f);
    EXPECT_EQ(Grabs() - grabsBefore, 1);
    const std::vector<uint8_t> pixels = m_Gles.EndFrameReadingPixels();
    ASSERT_EQ(pixels.size(), static_cast<size_t>(kSide * kSide * 4));
    int32_t wrong = 0;
    for (int32_t y = 0; y < kSide; ++y)
    {
        for (int32_t x = 0; x < kSide; ++x)
        {
            const bool inside = x >= 16 && x < 48 && y >= 16 && y < 48;
            const Rgba expected = inside ? Rgba{204, 153, 102, 255} : Rgba{51, 102, 153, 255};
            const size_t at = (static_cast<size_t>(y) * kSide + static_cast<size_t>(x)) * 4;
            const Rgba pixel = {pixels[at], pixels[at + 1], pixels[at + 2], pixels[at + 3]};
            if (pixel != expected && wrong++ == 0)
            {
                ADD_FAILURE() << "first wrong pixel at " << x << ", " << y << ": " << int(pixel[0]) << "," << int(pixel[1]) << ","
                              << int(pixel[2]) << "," << int(pixel[3]);
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}

// Three objects of each shader: the named grab in one prepared loop copies
// once; default-name grabs drawn directly copy three times. Afterwards every
// grab texture is back in the pool.
TEST_F(ShaderPeripheryGles, CopiesPerLoopAndPerDirectGrab)
{
    struct Case
    {
        const char* name;
        bool inLoop;
        int32_t copies;
    };
    const Case cases[] = {{"_Behind", true, 1}, {nullptr, false, 3}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name != nullptr ? c.name : "default name");
        Quenlar::Pass& grab = Grab(c.name);
        Quenlar::Pass& invert = Invert(c.name != nullptr ? c.name : "_GrabTexture");
        DrawBackground();
        const int32_t before = Grabs();
        {
            GrabPassTextureCache cache(MemLabel::Renderer);
            for (int32_t object = 0; object < 3 && c.inLoop; ++object)
                ASSERT_TRUE(cache.Prepare(grab, *m_Camera));
            EXPECT_EQ(Grabs(), before) << "preparing copies nothing";
            for (int32_t object = 0; object < 3; ++object)
            {
                Apply(grab, m_NoProperties, c.inLoop ? &cache : nullptr);
                DrawRect(Apply(invert, m_NoProperties), 8.0f * object, 0.0f, 8.0f, 8.0f);
            }
        }
        EXPECT_EQ(Grabs() - before, c.copies);
        m_Gles.EndFrameReadingPixels();
        EXPECT_GT(Pool().GetTakenCount(), 0);
        ReleaseGrabPassTextures();
        EXPECT_EQ(Pool().GetTakenCount(), 0);
        EXPECT_EQ(GetGrabPassTextureCount(), 0);
    }
}
} // namespace
