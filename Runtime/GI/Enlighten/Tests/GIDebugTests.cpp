// The GI debug view on the OpenGL ES device over Mesa (llvmpipe, 128 × 128):
// with the record on a wall's renderer and type 3 the overlay after a camera
// (frame, texture, bounds, UV layout) equals Golden/GIDebugOverlay.png, which
// records GL_RENDERER and GL_VERSION; the textures of each type; when the
// texture is rebuilt; the default record and cycling without renderers.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/EngineClasses/Tests/Common/EngineClassesEnvironment.h"
#include "Runtime/GI/Enlighten/GIDebugVisualizer.h"
#include "Runtime/GI/Enlighten/GIModuleStatics.h"
#include "Runtime/GI/Enlighten/Tests/GIGlesFixture.h"
#include "Runtime/GfxDevice/opengles/Tests/GoldenFrame.h"
#include "cmake/TestMain/TestEnvironment.h"
#include "tools/TestSupport/LogCapture.h"

using namespace gi_runtime_testing;

namespace
{
const ::testing::Environment* const s_Environment = KORVA_TEST_ENVIRONMENT(new EngineClassesEnvironment);

class GIDebugTest : public GIGlesTest
{
protected:
    void SetUp() override
    {
        GIGlesTest::SetUp();
        // A fatal failure in the base only returns from the base's SetUp, so it has to be asked
        // for here before its objects are used.
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(HasGIDebugVisualizer());
        // The visualizer's state is shared by the whole process. It is copied before a test
        // changes it, so that TearDown can put it back for the next one.
        m_Saved = State();
        m_Log = std::make_unique<LogCapture>();
        Manager().LoadSceneData(m_Folder.c_str());
        // Eight frames give the systems lit output before a test builds textures from it.
        for (int32_t i = 0; i < 8; ++i)
            Frame();
    }
    void TearDown() override
    {
        if (HasGIDebugVisualizer())
        {
            // The texture goes before the state is restored, because the assignment overwrites the
            // only pointer to it. The visualizer is asked for again since SetUp may have stopped
            // before finding one.
            if (auto* texture = static_cast<Texture2D*>(State().m_DebugTexture))
                DestroySingleObject(texture);
            State() = m_Saved;
        }
        m_Log.reset();
        GIGlesTest::TearDown();
    }

    static GIDebugVisualizerState& State() { return *GetGIDebugVisualizerState(); }

    // The camera's frame: black, an orthographic view of the scene.
    std::vector<uint8_t> DrawAfterCamera()
    {
        m_Gles.BeginBlackFrame();
        Matrix4x4f projection;
        projection.SetOrtho(-1.5f, 1.5f, -1.5f, 1.5f, -10.0f, 10.0f);
        GfxDevice& device = GetGfxDevice();
        device.SetProjectionMatrix(projection);
        // Cleared after the frame's own setup, so that Recorded and Draws look at the overlay's
        // calls and not at those that prepared the black frame.
        m_Gles.Record().Clear();
        Manager().RenderDebugAfterCamera();
        return m_Gles.EndFrameReadingPixels();
    }

    bool Recorded(const std::string& call)
    {
        // The whole text must match, arguments included, so a viewport off by one pixel is not
        // found.
        for (const std::string& made : m_Gles.Record().Calls())
            if (made == call)
                return true;
        return false;
    }

    size_t Draws()
    {
        size_t draws = 0;
        // rfind from position 0 can only match at the start, so this tests for the prefix and
        // takes in the array and the indexed draw calls alike.
        for (const std::string& made : m_Gles.Record().Calls())
            draws += made.rfind("glDraw", 0) == 0 ? 1 : 0;
        return draws;
    }

    GIDebugVisualizerState m_Saved;
    std::unique_ptr<LogCapture> m_Log;
};

TEST_F(GIDebugTest, TheDefaultRecordBuildsAndDrawsNothing)
{
    DrawAfterCamera();
    EXPECT_EQ(State().m_DebugTexture, nullptr);
    EXPECT_EQ(Draws(), 0u);
}

TEST_F(GIDebugTest, TheOverlayOfAWallsOutputEqualsTheGolden)
{
    // Sets by hand what cycling would set: the renderer whose bounds and UV layout are drawn, and
    // the system whose output is shown. Left at their defaults, as in the test above, nothing is
    // built.
    State().m_ShownObject = m_Left->GetInstanceID();
    State().m_SystemHash = m_Scene.inputA;
    State().m_TextureType = 3;
    const std::vector<uint8_t> frame = DrawAfterCamera();
    auto* texture = static_cast<Texture2D*>(State().m_DebugTexture);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(std::string(texture->GetName()), "Korva GI textype:3 (8x4)");
    // The frame's and the texture's viewports at the screen's scale.
    EXPECT_TRUE(Recorded("glViewport(4, 4, 120, 61)"));
    // The texture keeps the 2 to 1 shape of its 8 by 4 texels: 118 by 59, with 5 pixels free on
    // both sides of the 128. The frame is one pixel larger on every side, hence 120 by 61 from (4,
    // 4).
    EXPECT_TRUE(Recorded("glViewport(5, 5, 118, 59)"));
    ExpectGoldenFrame(frame, kGIGlesSide, KORVA_GI_GOLDEN_DIR, KORVA_GI_FAILURE_DIR, "GIDebugOverlay");
}

// The camera's render ends with the after-camera hook: a camera that draws
// none of the scene's layers shows the overlay alone, the golden's.
TEST_F(GIDebugTest, ACameraRenderDrawsTheOverlayAfterItself)
{
    State().m_ShownObject = m_Left->GetInstanceID();
    State().m_SystemHash = m_Scene.inputA;
    State().m_TextureType = 3;
    // The mask 0 selects no layers, so the camera draws no renderers and the frame can be compared
    // with the same golden as the direct call.
    const std::vector<uint8_t> frame = RenderThroughCamera(0);
    ASSERT_NE(State().m_DebugTexture, nullptr);
    ExpectGoldenFrame(frame, kGIGlesSide, KORVA_GI_GOLDEN_DIR, KORVA_GI_FAILURE_DIR, "GIDebugOverlay");
    // Destroyed before the state is overwritten, or the pointer would be lost and TearDown could
    // not free it.
    DestroySingleObject(static_cast<Texture2D*>(State().m_DebugTexture));
    State() = m_Saved;
    std::vector<uint8_t> black(frame.size(), 0);
    // The camera's clear leaves alpha at 255, so every fourth byte of the expected black frame is
    // set.
    for (size_t alpha = 3; alpha < black.size(); alpha += 4)
        black[alpha] = 255;
    EXPECT_EQ(RenderThroughCamera(0), black) << "the default record draws nothing";
}

TEST_F(GIDebugTest, EachTypeBuildsItsTexture)
{
    struct Row
    {
        int32_t type;
        const char* name;
    };
    // The walls: 8 × 4 albedo and output texels, 8 input points (2 × 5).
    for (const Row& row : {Row{1, "Korva GI textype:1 (8x4)"}, Row{2, "Korva GI textype:2 (8x4)"}, Row{3, "Korva GI textype:3 (8x4)"},
                           Row{4, "Korva GI textype:4 (8x4)"}, Row{7, "Korva GI textype:7 (2x5)"}})
    {
        Texture2D* texture = BuildGIDebugTexture(m_Scene.inputA, row.type);
        ASSERT_NE(texture, nullptr) << row.type;
        EXPECT_EQ(std::string(texture->GetName()), row.name);
        EXPECT_EQ(texture->GetHideFlags(), 61u);
        // The caller owns a texture built this way; the visualizer's state does not hold it, and
        // TearDown would not find it.
        DestroySingleObject(texture);
    }
    // Albedo texels are the render's: the left wall red.
    Texture2D* albedo = BuildGIDebugTexture(m_Scene.inputA, 1);
    ASSERT_NE(albedo, nullptr);
    std::vector<ColorRGBA32> texels(32);
    ASSERT_TRUE(albedo->GetPixels32(0, texels.data(), 32));
    // 0.8 and 0.2 of 255 are 204 and 51. Texel 0 lies in the left wall's half of the row and texel
    // 7 in the right wall's, where red and green change places.
    EXPECT_EQ(texels[0], ColorRGBA32(204, 51, 51, 255));
    EXPECT_EQ(texels[7], ColorRGBA32(51, 204, 51, 255));
    DestroySingleObject(albedo);
    // Lit input points are lit.
    Texture2D* points = BuildGIDebugTexture(m_Scene.inputA, 7);
    ASSERT_NE(points, nullptr);
    ASSERT_TRUE(points->GetPixels32(0, texels.data(), 10));
    EXPECT_NE(texels[0], ColorRGBA32(0, 0, 0, 255));
    // Eight points in a 2 by 5 texture leave texels 8 and 9 over. They are transparent, which sets
    // them apart from an unlit point's opaque black.
    EXPECT_EQ(texels[9], ColorRGBA32(0, 0, 0, 0)) << "past the points";
    DestroySingleObject(points);

    // These types have no texture, and the builder answers with null, as it does for an unknown
    // system.
    for (int32_t none : {0, 5, 6, 8})
        EXPECT_EQ(BuildGIDebugTexture(m_Scene.inputA, none), nullptr) << none;
    EXPECT_EQ(BuildGIDebugTexture(MakeHash(1, 2), 3), nullptr) << "no such system";
}

TEST_F(GIDebugTest, TheTextureIsRebuiltOnlyWhenSystemTypeOrUpdateCountChange)
{
    State().m_SystemHash = m_Scene.inputA;
    State().m_TextureType = 3;
    GIDebugVisualizer& visualizer = *GetGIDebugVisualizer();
    // Textures by instance identifier: a new one may reuse the old's memory.
    auto shown = [] { return State().m_DebugTexture != nullptr ? static_cast<Texture2D*>(State().m_DebugTexture)->GetInstanceID() : 0; };
    visualizer.RefreshTexture();
    const InstanceID first = shown();
    ASSERT_NE(first, 0);
    // Nothing has changed since the first call, so the texture must stay the same object.
    visualizer.RefreshTexture();
    EXPECT_EQ(shown(), first);

    // Albedo keys on the albedo updates, which a frame without material work
    // leaves alone.
    State().m_TextureType = 1;
    visualizer.RefreshTexture();
    const InstanceID albedo = shown();
    EXPECT_NE(albedo, first);
    EXPECT_EQ(Object::IDToPointer(first), nullptr) << "the old one destroyed";
    Frame();
    visualizer.RefreshTexture();
    EXPECT_EQ(shown(), albedo);
    // Asks for the albedo again; the frame that follows does the work and moves the count the
    // texture is keyed on. The plain frame before it left that count alone.
    Manager().UpdateAllMaterials();
    Frame();
    visualizer.RefreshTexture();
    EXPECT_NE(shown(), albedo);

    State().m_SystemHash = m_Scene.inputB;
    // Changing the state does not rebuild anything by itself, so this still reads the walls'
    // texture; the refresh below replaces it.
    const InstanceID walls = shown();
    visualizer.RefreshTexture();
    EXPECT_NE(shown(), walls);
    EXPECT_EQ(GetGIDebugTextureHash(m_Scene.inputB, 1), GetGIDebugTextureHash(m_Scene.inputB, 1));
    EXPECT_NE(GetGIDebugTextureHash(m_Scene.inputB, 1), GetGIDebugTextureHash(m_Scene.inputB, 2));
}

TEST_F(GIDebugTest, AScaleOfZeroDrawsAtTheTexturesSize)
{
    Texture2D* texture = BuildGIDebugTexture(m_Scene.inputB, 3);
    ASSERT_NE(texture, nullptr);
    m_Gles.BeginBlackFrame();
    m_Gles.Record().Clear();
    // A scale of zero means one pixel per texel: the floor's 8 by 8 at (5, 5), inside a frame of
    // 10 by 10 at (4, 4). The renderer is passed, yet its UV layout is not drawn.
    DrawGIDebugTexture(*texture, m_Floor, 3, 0.0f);
    m_Gles.EndFrameReadingPixels();
    EXPECT_TRUE(Recorded("glViewport(4, 4, 10, 10)"));
    EXPECT_TRUE(Recorded("glViewport(5, 5, 8, 8)"));
    EXPECT_EQ(Draws(), 2u) << "frame and texture, no UV layout";
    DestroySingleObject(texture);
}

TEST_F(GIDebugTest, CyclingStepsThroughTheMappingAndKeepsTheObjectWithoutOne)
{
    State().m_Cycling = 1;
    State().m_NextAdvance = 0.0;
    GIDebugVisualizer& visualizer = *GetGIDebugVisualizer();
    // The mapping lists three renderers: left wall, right wall and floor. One step goes from 0 to
    // 1, two more reach 3, which wraps to 0, and a step back from 0 lands on 2, the floor.
    visualizer.Step(1);
    EXPECT_EQ(State().m_Index, 1);
    EXPECT_EQ(State().m_ShownObject, m_Right->GetInstanceID());
    EXPECT_EQ(State().m_SystemHash, m_Scene.inputA);
    visualizer.Step(2);
    EXPECT_EQ(State().m_Index, 0) << "wrapped";
    visualizer.Step(-1);
    EXPECT_EQ(State().m_ShownObject, m_Floor->GetInstanceID());
    EXPECT_EQ(State().m_SystemHash, m_Scene.inputB);

    const InstanceID shown = State().m_ShownObject;
    // With no renderers left there is nothing to wrap around, so an advance must handle a count of
    // zero and leave the shown object as it was.
    m_Settings->GetEnlightenSceneMapping() = EnlightenSceneMapping();
    State().m_NextAdvance = 0.0;
    DrawAfterCamera();
    EXPECT_EQ(State().m_ShownObject, shown);
}
} // namespace
