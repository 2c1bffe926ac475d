#include <gtest/gtest.h>

#include "Runtime/Camera/Tests/CameraTestSupport.h"
#include "Runtime/Meshes/LODGroupManager.h"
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
    Manager().RemoveCamera(first);
    Manager().AddCamera(first);
    EXPECT_EQ(IDs(Manager().GetOffscreenCameras()), (std::vector<InstanceID>{second.GetInstanceID(), first.GetInstanceID()}));
    second.SetTargetTexture(&texture);
    EXPECT_EQ(IDs(Manager().GetOffscreenCameras()), (std::vector<InstanceID>{second.GetInstanceID(), first.GetInstanceID()}));

    second.SetTargetTexture(nullptr);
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
    RenderSurfaceHandle nine[9] = {};
    camera.SetTargetBuffers(nullptr, 9, nine, nullptr, nullptr);
    camera.SetTargetBuffers(nullptr, 0, nine, nullptr, nullptr);
    EXPECT_EQ(log.Entries().size(), 2u) << "counts 9 and 0 are refused";
    EXPECT_EQ(camera.GetTargetBufferCount(), 1);

    camera.SetTargetBuffers(nullptr, 3, handles, &depth, nullptr);
    EXPECT_EQ(camera.GetTargetBufferCount(), 3);
    EXPECT_EQ(camera.GetPixelRect(), Rectf(0.0f, 0.0f, 40.0f, 10.0f)) << "sized by the first colour buffer";
    EXPECT_EQ(IDs(Manager().GetOnscreenCameras()), (std::vector<InstanceID>{camera.GetInstanceID()}));

    log.Clear();
    Manager().OnRenderBuffersReleased(&colors[2], nullptr);
    EXPECT_EQ(log.Messages(),
              (std::vector<std::string>{
                  "Releasing render texture whose render buffer is set as Camera's target buffer with Camera.SetTargetBuffers!"}));
    EXPECT_EQ(camera.GetTargetBufferCount(), 1);
    EXPECT_EQ(camera.GetTargetColorBuffer(0), nullptr);
    EXPECT_EQ(camera.GetTargetDepthBuffer(), nullptr);

    log.Clear();
    camera.SetTargetBuffers(nullptr, 1, handles, &depth, nullptr);
    camera.OnRenderBuffersReleased(&colors[1], nullptr);
    EXPECT_TRUE(log.Entries().empty()) << "a surface the camera does not use";
    camera.OnRenderBuffersReleased(&depth, nullptr);
    EXPECT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(camera.GetTargetColorBuffer(0), nullptr);
}

TEST_F(CameraTargetTest, DestroyingACameraReleasesItsTargetTexture)
{
    Camera& camera = MakeCamera("Eye");
    Object& texture = MakeRenderTexture(16, 16);
    camera.SetTargetTexture(&texture);
    Destroy(*camera.GetGameObjectPtr());
    EXPECT_EQ(m_Textures.released, (std::vector<const Object*>{&texture}));
    EXPECT_TRUE(Manager().GetOffscreenCameras().empty());
}

TEST_F(CameraTargetTest, DestroyingACameraDropsItsLODData)
{
    Camera& camera = MakeCamera("Eye");
    LODGroupManager* manager = GetLODSettings();
    ASSERT_NE(manager, nullptr);
    const uint32_t before = manager->GetCameraCount();
    manager->UpdateCameraLODs(LODParameters(), &camera, 0.02f);
    EXPECT_EQ(manager->GetCameraCount(), before + 1);
    Destroy(*camera.GetGameObjectPtr());
    EXPECT_EQ(manager->GetCameraCount(), before);
}
} // namespace
