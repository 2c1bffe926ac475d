#pragma once

// The shader-periphery frames, on whichever device the scene runs: a grab
// pass feeding an inverting pass (the pixels behind the object come back
// inverted), a named grab copying once per camera inside a loop, a
// default-name grab once per application, and the camera's end of rendering
// returning every texture. Each frame is checked and returned as
// CaptureScreenshot reads it.

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "Runtime/Shaders/GrabPasses/Tests/GrabPassScene.h"

namespace grab_testing
{
using Frame = std::vector<uint8_t>;

// A background, then an object whose named grab feeds the inverting pass
// over the middle square.
inline Frame DrawNamedGrabFeedingAnInvertingPass(GrabPassScene& scene)
{
    using Rgba = std::array<uint8_t, 4>;
    Quenlar::Pass& grab = scene.Grab("_Behind");
    Quenlar::Pass& invert = scene.Invert("_Behind");
    scene.DrawBackground();
    const int32_t grabsBefore = scene.Grabs();
    scene.Apply(grab, scene.m_NoProperties);
    GrabPassScene::DrawRect(scene.Apply(invert, scene.m_NoProperties), 16.0f, 16.0f, 32.0f, 32.0f);
    EXPECT_EQ(scene.Grabs() - grabsBefore, 1);
    Frame pixels = scene.EndFrameReadingPixels();
    EXPECT_EQ(pixels.size(), static_cast<size_t>(kSide * kSide * 4));
    if (pixels.size() != static_cast<size_t>(kSide * kSide * 4))
        return pixels;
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
    return pixels;
}

// Three objects of each shader: the named grab in one prepared loop copies
// once; default-name grabs drawn directly copy three times. Afterwards every
// grab texture is back in the pool. The two frames, loop first.
inline std::vector<Frame> DrawCopiesPerLoopAndPerDirectGrab(GrabPassScene& scene)
{
    struct Case
    {
        const char* name;
        bool inLoop;
        int32_t copies;
    };
    const Case cases[] = {{"_Behind", true, 1}, {nullptr, false, 3}};
    std::vector<Frame> frames;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name != nullptr ? c.name : "default name");
        Quenlar::Pass& grab = scene.Grab(c.name);
        Quenlar::Pass& invert = scene.Invert(c.name != nullptr ? c.name : "_GrabTexture");
        scene.DrawBackground();
        const int32_t before = scene.Grabs();
        {
            GrabPassTextureCache cache(MemLabel::Renderer);
            for (int32_t object = 0; object < 3 && c.inLoop; ++object)
                EXPECT_TRUE(cache.Prepare(grab, *scene.m_Camera));
            EXPECT_EQ(scene.Grabs(), before) << "preparing copies nothing";
            for (int32_t object = 0; object < 3; ++object)
            {
                scene.Apply(grab, scene.m_NoProperties, c.inLoop ? &cache : nullptr);
                GrabPassScene::DrawRect(scene.Apply(invert, scene.m_NoProperties), 8.0f * object, 0.0f, 8.0f, 8.0f);
            }
        }
        EXPECT_EQ(scene.Grabs() - before, c.copies);
        frames.push_back(scene.EndFrameReadingPixels());
        EXPECT_GT(GrabPassScene::Pool().GetTakenCount(), 0);
        ReleaseGrabPassTextures();
        EXPECT_EQ(GrabPassScene::Pool().GetTakenCount(), 0);
        EXPECT_EQ(GetGrabPassTextureCount(), 0);
    }
    return frames;
}
} // namespace grab_testing
