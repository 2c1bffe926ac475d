// The test scene (Runtime/GfxDevice/Tests/GfxTestScene.h) on the OpenGL ES
// device directly, then behind a threaded client with a 64 KiB ring, made by
// the factory for type 11: every command crosses to the render thread
// "KorvaGfxDeviceWorker", the ring wraps many times a frame and the 48 KiB
// checker texture, more than half the ring, travels in chunks. Each frame's
// screenshot and its synchronized statistics equal the direct ones. Mesa is
// opaque to ThreadSanitizer, so this runs under AddressSanitizer only.
#include <gtest/gtest.h>

#include <pthread.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceClient.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxDeviceWorker.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/Tests/GfxTestScene.h"
#include "Runtime/GfxDevice/opengles/GLESShellServices.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesFactorySetup.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesRecordedDevice.h"
#include "Runtime/GfxDevice/Geometry/DynamicVBO.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"
#include "tools/TestSupport/LogCapture.h"

namespace
{
using GfxTestScene::kFrameCount;
using GfxTestScene::kSide;
constexpr uint32_t kSmallRing = 64 * 1024;
// The program type the device lists at OpenGL ES 3.0.
constexpr int32_t kGLSLProgramType = 4;

std::vector<GfxTestScene::SceneFrame> RenderDirect(std::string& error)
{
    std::vector<GfxTestScene::SceneFrame> frames;
    ResetDynamicVBOFramesForTests();
    GlesRecordedDevice gles;
    if (!gles.Start(kGLLevelES3, kSide, kSide))
    {
        error = "no device: " + gles.Shell().GetLastError();
        return frames;
    }
    gles.Record().SetLogArguments(false);
    GfxTestScene::SceneContext scene(gles.Device(), [&gles](const char* source, GpuProgramCreationOutput& output)
                                     { return gles.MakeProgram(source, output); });
    if (!scene.Create(error))
        return frames;
    for (int32_t frame = 0; frame < kFrameCount; ++frame)
    {
        frames.emplace_back();
        GfxTestScene::RenderFrame(scene, frame, frames.back());
        gles.Record().Clear();
    }
    return frames;
}

// The render thread's own name, read on the render thread by a plug-in event.
char s_RenderThreadName[32] = {};
void ReadRenderThreadName(int32_t)
{
    pthread_getname_np(pthread_self(), s_RenderThreadName, sizeof(s_RenderThreadName));
}

// The counters the render thread's record holds; times and ticks differ.
void ExpectSameCounters(const GfxDeviceStats& threaded, const GfxDeviceStats& direct, int32_t frame)
{
    EXPECT_EQ(threaded.renderTargetSwitches, direct.renderTargetSwitches) << "frame " << frame;
    EXPECT_EQ(threaded.bufferUploads0, direct.bufferUploads0) << "frame " << frame;
    EXPECT_EQ(threaded.bufferUploadBytes0, direct.bufferUploadBytes0) << "frame " << frame;
    EXPECT_EQ(threaded.bufferUploads1, direct.bufferUploads1) << "frame " << frame;
    EXPECT_EQ(threaded.bufferUploadBytes1, direct.bufferUploadBytes1) << "frame " << frame;
    EXPECT_EQ(threaded.batches, direct.batches) << "frame " << frame;
    EXPECT_EQ(threaded.drawCalls, direct.drawCalls) << "frame " << frame;
    EXPECT_EQ(threaded.primitives, direct.primitives) << "frame " << frame;
    EXPECT_EQ(threaded.vertices, direct.vertices) << "frame " << frame;
    EXPECT_EQ(threaded.dynamicBatches, direct.dynamicBatches) << "frame " << frame;
    EXPECT_EQ(threaded.dynamicBatchedMeshes, direct.dynamicBatchedMeshes) << "frame " << frame;
    EXPECT_EQ(threaded.dynamicBatchedPrimitives, direct.dynamicBatchedPrimitives) << "frame " << frame;
    EXPECT_EQ(threaded.dynamicBatchedVertices, direct.dynamicBatchedVertices) << "frame " << frame;
    EXPECT_EQ(threaded.setPassCalls, direct.setPassCalls) << "frame " << frame;
}
} // namespace

TEST(GfxThreadedEqualsDirect, FramesAndStatisticsOfTheThreadedClientEqualTheDirectDevice)
{
    std::string error;
    const std::vector<GfxTestScene::SceneFrame> direct = RenderDirect(error);
    ASSERT_EQ(direct.size(), static_cast<size_t>(kFrameCount)) << error;

    GlesFactorySetup setup(kSide, kSide);
    GLESTestShell& shell = setup.Shell();
    ResetDynamicVBOFramesForTests();
    {
        LogCapture capture;
        auto* client = static_cast<GfxDeviceClient*>(CreateClientGfxDeviceWithRing(kGfxRendererOpenGLES3, kGfxCreateThreaded, kSmallRing));
        ASSERT_NE(client, nullptr) << shell.GetLastError();
        // GLSL programs are made for the installed device's real device.
        InstallGfxDeviceForTests(client);
        EXPECT_NE(LogCapture::AllText().find("GfxDevice: creating device client; threaded=1"), std::string::npos) << LogCapture::AllText();
        ASSERT_NE(client->GetWorker()->GetThread(), nullptr);
        EXPECT_STREQ(client->GetWorker()->GetThread()->GetName(), "KorvaGfxDeviceWorker");
        client->IssuePluginEvent(&ReadRenderThreadName, 0);
        client->Finish();
        // The system keeps the first 15 characters.
        EXPECT_STREQ(s_RenderThreadName, "KorvaGfxDeviceW");
        // The checker goes through the ring in chunks.
        EXPECT_LT(client->GetCurrentStream().GetHalfSize(), 48u * 1024u);
        {
            GfxTestScene::SceneContext scene(*client, [client](const char* source, GpuProgramCreationOutput& output)
                                             { return client->CreateGpuProgram(kGLSLProgramType, source, std::strlen(source), output); });
            ASSERT_TRUE(scene.Create(error)) << error;
            for (int32_t frame = 0; frame < kFrameCount; ++frame)
            {
                GfxTestScene::SceneFrame threaded;
                GfxTestScene::RenderFrame(scene, frame, threaded);
                const GfxTestScene::SceneFrame& expected = direct[static_cast<size_t>(frame)];
                ASSERT_EQ(threaded.pixels.size(), expected.pixels.size());
                size_t differing = 0;
                for (size_t i = 0; i < threaded.pixels.size(); i += 4)
                    differing += std::memcmp(&threaded.pixels[i], &expected.pixels[i], 4) != 0 ? 1 : 0;
                EXPECT_EQ(differing, 0u) << "frame " << frame << ": pixels differ";
                ExpectSameCounters(threaded.stats, expected.stats, frame);
            }
        }
        client->Finish();
        // At least 16 bytes for each of the strip's 1000 vertices a frame: the
        // 64 KiB ring wrapped in every frame.
        EXPECT_GE(client->GetWorker()->GetExecutedCount(kGfxCommandImmediateVertex), 1000 * kFrameCount);
        EXPECT_EQ(client->GetWorker()->GetExecutedCount(kGfxCommandCaptureScreenshot), kFrameCount);
        DestroyGfxDevice();
        EXPECT_EQ(GetRealGfxDeviceIfSet(), nullptr);
    }
}
