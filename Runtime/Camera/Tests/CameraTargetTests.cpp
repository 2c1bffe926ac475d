/*
 * Follows a camera's render target through its life: set as a texture or as separate buffers,
 * resized, released, or destroyed with the camera. The manager keeps cameras with a target texture
 * in the offscreen list and the others in the onscreen list, and passes releases on to the
 * cameras, which then fall back to the back buffer. The pixel rect depends on the current target's
 * size, so it is checked after each kind of change. Render textures come from the fixture's table
 * m_Textures, which the tests can alter directly and which records releases.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "Runtime/Camera/CameraPage.h"
#include "Runtime/Camera/Tests/CameraTestSupport.h"
#include "Runtime/Player/ScreenManager.h"
#include "tools/TestSupport/LogCapture.h"

namespace
{
using CameraTargetTest = CameraSceneTest;

TEST_F(CameraTargetTest, TargetTextureMovesTheCameraBetweenLists)
{
    Camera& first = MakeCamera("First");
    Camera& second = MakeCamera("Second");
    RenderSurfaceBase color{};
    RenderSurfaceBase depth{};
    Object& texture = MakeRenderTexture(64, 32, &color, &depth);
    EXPECT_EQ(IDs(Manager().GetOnscreenCameras()), (std::vector<InstanceID>{first.GetInstanceID(), second.GetInstanceID()}));

    first.SetTargetTexture(&texture);
    EXPECT_EQ(IDs(Manager().GetOnscreenCameras()), (std::vector<InstanceID>{second.GetInstanceID()}));
    EXPECT_EQ(IDs(Manager().GetOffscreenCameras()), (std::vector<InstanceID>{first.GetInstanceID()}));
    EXPECT_EQ(first.GetTargetColorBuffer(0), &color);
    EXPECT_EQ(first.GetTargetDepthBuffer(), &depth);
    EXPECT_FLOAT_EQ(first.GetAspect(), 2.0f);
    EXPECT_EQ(first.GetPixelRect(), Rectf(0.0f, 0.0f, 64.0f, 32.0f));

    // The same target again does not move the camera: second moves behind it
    // when re-added, so a move would show in the order.
    Manager().AddCamera(second);
    second.SetTargetTexture(&texture);
    second.SetTargetTexture(&texture);
    // Taking first out and adding it again puts it behind second. If setting the same texture
    // moved second, the list would turn back to first, second.
    Manager().RemoveCamera(first);
    Manager().AddCamera(first);
    EXPECT_EQ(IDs(Manager().GetOffscreenCameras()), (std::vector<InstanceID>{second.GetInstanceID(), first.GetInstanceID()}));
    second.SetTargetTexture(&texture);
    EXPECT_EQ(IDs(Manager().GetOffscreenCameras()), (std::vector<InstanceID>{second.GetInstanceID(), first.GetInstanceID()}));

    second.SetTargetTexture(nullptr);
    // First still has its texture, so second is alone on the screen.
    EXPECT_EQ(IDs(Manager().GetOnscreenCameras()), (std::vector<InstanceID>{second.GetInstanceID()}));
    EXPECT_EQ(second.GetTargetTexture(), nullptr);
}

TEST_F(CameraTargetTest, ReleasingTheTargetTextureFallsBackToTheBackBuffer)
{
    Camera& camera = MakeCamera("Eye");
    Camera& other = MakeCamera("Other");
    RenderSurfaceBase color{};
    Object& texture = MakeRenderTexture(16, 16, &color);
    Object& unrelated = MakeRenderTexture(8, 8);
    camera.SetTargetTexture(&texture);
    // The second camera draws into another texture and has to come through the release untouched
    // and without a message of its own.
    other.SetTargetTexture(&unrelated);

    LogCapture log;
    Manager().OnRenderTextureReleased(texture);
    EXPECT_EQ(log.Messages(), (std::vector<std::string>{"Releasing render texture that is set as Camera.targetTexture!"}));
    EXPECT_EQ(camera.GetTargetTexture(), nullptr);
    EXPECT_EQ(camera.GetTargetColorBuffer(0), nullptr) << "no device: the back buffer has no surface";
    EXPECT_EQ(IDs(Manager().GetOnscreenCameras()), (std::vector<InstanceID>{camera.GetInstanceID()}));
    EXPECT_EQ(other.GetTargetTexture(), &unrelated);
}

TEST_F(CameraTargetTest, ReleasedBuffersAndRefusedCounts)
{
    Camera& camera = MakeCamera("Eye");
    RenderSurfaceBase colors[3] = {};
    colors[0].width = 40;
    colors[0].height = 10;
    RenderSurfaceBase depth{};
    RenderSurfaceHandle handles[3] = {&colors[0], &colors[1], &colors[2]};

    LogCapture log;
    // The count is what gets refused here: 9 is too many and 0 is too few. Each call logs once and
    // leaves the camera with its single default buffer.
    RenderSurfaceHandle nine[9] = {};
    camera.SetTargetBuffers(nullptr, 9, nine, nullptr, nullptr);
    camera.SetTargetBuffers(nullptr, 0, nine, nullptr, nullptr);
    EXPECT_EQ(log.Entries().size(), 2u) << "counts 9 and 0 are refused";
    EXPECT_EQ(camera.GetTargetBufferCount(), 1);

    camera.SetTargetBuffers(nullptr, 3, handles, &depth, nullptr);
    EXPECT_EQ(camera.GetTargetBufferCount(), 3);
    EXPECT_EQ(camera.GetPixelRect(), Rectf(0.0f, 0.0f, 40.0f, 10.0f)) << "sized by the first colour buffer";
    // Separate buffers, unlike a target texture, leave the camera in the onscreen list.
    EXPECT_EQ(IDs(Manager().GetOnscreenCameras()), (std::vector<InstanceID>{camera.GetInstanceID()}));

    log.Clear();
    // Losing one of the three colour buffers drops the whole set, the depth buffer included, and
    // the count goes back to 1.
    Manager().OnRenderBuffersReleased(&colors[2], nullptr);
    EXPECT_EQ(log.Messages(),
              (std::vector<std::string>{
                  "Releasing render texture whose render buffer is set as Camera's target buffer with Camera.SetTargetBuffers!"}));
    EXPECT_EQ(camera.GetTargetBufferCount(), 1);
    EXPECT_EQ(camera.GetTargetColorBuffer(0), nullptr);
    EXPECT_EQ(camera.GetTargetDepthBuffer(), nullptr);

    log.Clear();
    // A count of 1 takes just the first handle, so colors[1] is not in use although the array
    // holds it.
    camera.SetTargetBuffers(nullptr, 1, handles, &depth, nullptr);
    camera.OnRenderBuffersReleased(&colors[1], nullptr);
    EXPECT_TRUE(log.Entries().empty()) << "a surface the camera does not use";
    // The depth buffer counts as in use too: its release also takes away the colour buffer.
    camera.OnRenderBuffersReleased(&depth, nullptr);
    EXPECT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(camera.GetTargetColorBuffer(0), nullptr);
}

TEST_F(CameraTargetTest, DestroyingACameraReleasesItsTargetTexture)
{
    Camera& camera = MakeCamera("Eye");
    Object& texture = MakeRenderTexture(16, 16);
    camera.SetTargetTexture(&texture);
    // The game object is destroyed, and the camera goes with it as its component. It has to give
    // the texture back exactly once and leave the offscreen list.
    Destroy(*camera.GetGameObjectPtr());
    EXPECT_EQ(m_Textures.released, (std::vector<const Object*>{&texture}));
    EXPECT_TRUE(Manager().GetOffscreenCameras().empty());
}
// The camera keeps its pixel rect between calls; whatever it was worked out
// from (the screen, a texture's size, a surface's, the normalized rect) must
// show at the next call, in the conversions too.
TEST_F(CameraTargetTest, ThePixelRectFollowsWhatItIsWorkedOutFrom)
{
    Camera& camera = MakeCamera("Eye");
    camera.SetNormalizedViewportRect(Rectf(0.25f, 0.0f, 0.5f, 1.0f));
    // Without a screen manager the screen counts as 1024 x 768, so a quarter of the width is 256
    // and half of it 512.
    EXPECT_EQ(camera.GetPixelRect(), Rectf(256.0f, 0.0f, 512.0f, 768.0f)) << "the headless screen";

    CreateScreenManager();
    GetScreenManager().RequestResolution(202, 100);
    GetScreenManager().ApplyPendingResolutionRequest();
    // The width of 202 is chosen to give a fraction: 202 * 0.25 = 50.5, which the integer rect
    // rounds up to 51.
    EXPECT_EQ(camera.GetPixelRect(), Rectf(50.5f, 0.0f, 101.0f, 100.0f));
    const RectInt r = camera.GetPixelRectInt();
    EXPECT_EQ((std::vector<int32_t>{r.x, r.y, r.width, r.height}), (std::vector<int32_t>{51, 0, 101, 100}));
    // The centre is 51 + 101 / 2 = 101.5. The unrounded rect would give 50.5 + 50.5 = 101, so this
    // shows which of the two the conversion uses.
    EXPECT_FLOAT_EQ(camera.WorldToScreenPoint(Vector3f(0.0f, 0.0f, 10.0f)).x, 101.5f) << "the centre of the integer rect";
    GetScreenManager().RequestResolution(400, 100);
    GetScreenManager().ApplyPendingResolutionRequest();
    // The conversion is called without asking for the pixel rect first, so it has to notice the
    // new size itself: 100 + 200 / 2 = 200.
    EXPECT_FLOAT_EQ(camera.WorldToScreenPoint(Vector3f(0.0f, 0.0f, 10.0f)).x, 200.0f);
    DestroyScreenManager();
    EXPECT_EQ(camera.GetPixelRect(), Rectf(256.0f, 0.0f, 512.0f, 768.0f));

    Object& texture = MakeRenderTexture(64, 32);
    camera.SetTargetTexture(&texture);
    EXPECT_EQ(camera.GetPixelRect(), Rectf(16.0f, 0.0f, 32.0f, 32.0f));
    // The size changes behind the camera's back, with no setter or message to tell it that the
    // kept rect is out of date.
    m_Textures.textures[&texture].width = 128;
    EXPECT_EQ(camera.GetPixelRect(), Rectf(32.0f, 0.0f, 64.0f, 32.0f)) << "the texture resized";
    // The rect now starts at 32 and is 64 wide, so (64 - 32) / 64 = 0.5.
    EXPECT_FLOAT_EQ(camera.ScreenToViewportPoint(Vector3f(64.0f, 16.0f, 0.0f)).x, 0.5f);

    RenderSurfaceBase color{};
    color.width = 40;
    color.height = 10;
    RenderSurfaceHandle handle = &color;
    camera.SetTargetTexture(nullptr);
    camera.SetTargetBuffers(nullptr, 1, &handle, nullptr, nullptr);
    EXPECT_EQ(camera.GetPixelRect(), Rectf(10.0f, 0.0f, 20.0f, 10.0f));
    // The camera holds a handle to this surface, not its size, so the change must show: 80 * 0.25
    // = 20 and 80 * 0.5 = 40.
    color.width = 80;
    EXPECT_EQ(camera.GetPixelRect(), Rectf(20.0f, 0.0f, 40.0f, 10.0f)) << "the surface resized";
    camera.SetNormalizedViewportRect(Rectf(0.0f, 0.5f, 1.0f, 0.5f));
    EXPECT_EQ(camera.GetPixelRect(), Rectf(0.0f, 5.0f, 80.0f, 5.0f));
}
} // namespace

namespace
{
// What a display's disconnect uses: the cameras drawing into either of its
// surfaces are found and set back to the given buffers.
TEST_F(CameraTargetTest, CamerasDrawingIntoASurfaceAreFoundAndReset)
{
    Camera& colorUser = MakeCamera("Colour");
    Camera& depthUser = MakeCamera("Depth");
    Camera& other = MakeCamera("Other");
    // The first two are the colour and depth surfaces being looked for; the third stands for a
    // target elsewhere.
    RenderSurfaceBase surfaces[3] = {};
    RenderSurfaceHandle color = &surfaces[0];
    RenderSurfaceHandle elsewhere = &surfaces[2];
    colorUser.SetTargetBuffers(nullptr, 1, &color, nullptr, nullptr);
    // This camera's colour goes elsewhere, so it can be found through its depth surface alone.
    depthUser.SetTargetBuffers(nullptr, 1, &elsewhere, &surfaces[1], nullptr);
    other.SetTargetBuffers(nullptr, 1, &elsewhere, nullptr, nullptr);

    CameraPage& page = GetCameraPage();
    std::vector<Camera*> found;
    page.FindCamerasDrawingInto(&surfaces[0], &surfaces[1], found);
    // Both lists are sorted by address, so the comparison doesn't depend on the order in which the
    // cameras are found.
    std::sort(found.begin(), found.end());
    std::vector<Camera*> expected{&colorUser, &depthUser};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(found, expected);
    found.clear();
    // Two of the cameras have no depth buffer, so a plain comparison of null with null would find
    // them.
    page.FindCamerasDrawingInto(nullptr, nullptr, found);
    EXPECT_TRUE(found.empty()) << "null matches no camera on the back buffer";

    for (Camera* camera : expected)
        page.CameraSetTargetBuffers(*camera, nullptr, nullptr);
    EXPECT_EQ(colorUser.GetTargetColorBuffer(0), nullptr);
    EXPECT_EQ(depthUser.GetTargetDepthBuffer(), nullptr);
    // The reset is limited to the cameras that were found; the third keeps its buffer.
    EXPECT_EQ(other.GetTargetColorBuffer(0), elsewhere);
}
} // namespace
