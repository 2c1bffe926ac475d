// A camera's frame of 1,000 test quads under one directional light, culled
// and drawn by DoRenderLoop on the OpenGL ES device over Mesa (llvmpipe,
// 256 x 256) into a render texture with depth and stencil, on each path in
// one run: forward (the lights goldens' lit test shader), the light pre-pass
// (its pre-pass shader and the built-in pre-pass lighting) and deferred
// shading (its deferred shader and the built-in deferred shading, reached
// through the tests' capability override). Each frame is finished
// (glFinish), so the rasteriser's time is in each; the deferred frames are
// reported against the forward one.
// Then the deferred shading frame on the null device behind the threaded
// client, its G-buffer recorded by one device job and, jobified with four job
// workers, by four: the device's jobs run one after another on the recording
// thread, so the split's own cost is what the two differ by.
#include <benchmark/benchmark.h>

#include <GLES3/gl3.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Camera/Benchmarks/Common/BenchmarkStartup.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraParts.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/RenderLoops/RenderLoopContext.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/Tests/Common/BatchTestNodes.h"
#include "Runtime/Camera/Tests/Common/GoldenTestCamera.h"
#include "Runtime/Camera/Tests/Common/RenderTextureServices.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceClient.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/GfxDevice/opengles/GLESCaps.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/ManagerTable/ManagerContext.h"
#include "Runtime/Objects/ObjectFactory.h"
#include "Runtime/Shaders/Core/FastPropertyName.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Quenlar/QuenlarStartup.h"
#include "Runtime/Shaders/Quenlar/ShaderKeywords.h"
#include "Runtime/Shaders/Quenlar/Tests/QuenlarGlesEnvironment.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Tests/BakedShaderLoad.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/RenderTexturePool.h"
#include "Runtime/Threads/Thread.h"
#include "tools/TestSupport/TestLights.h"
#include "tools/TestSupport/TestRenderer.h"

namespace
{
constexpr int32_t kFrameSide = 256;
constexpr int32_t kQuads = 1000;
constexpr int32_t kDepthStencilFormat = 2;

Vector2f QuadCorner(int32_t i)
{
    return Vector2f(-1.0f + 1.85f * float(i % 40) / 40.0f, -1.0f + 1.85f * float(i / 40) / 25.0f);
}

constexpr int32_t kGBufferJobWorkers = 4;

// The null device behind the threaded client as the main device, its
// capabilities those of the OpenGL ES device the deferred loop reads; with
// job workers, the loop's passes jobified.
bool StartThreadedNullDevice(benchmark::State& state, int32_t jobWorkers)
{
    FastPropertyName::InitializeRegistry();
    GraphicsCapsHolder::CreateIfMissing(GetGraphicsCapsHolder());
    InitializeQuenlar();
    // The player's selection keeps the null device direct.
    SetGfxDeviceFactoryOverride(&CreateNullGfxDevice);
    auto* client = static_cast<GfxDeviceClient*>(CreateClientGfxDevice(kGfxRendererNull, kGfxCreateThreaded));
    SetGfxDeviceFactoryOverride(nullptr);
    if (client == nullptr || !client->IsThreaded())
    {
        state.SkipWithError("no threaded client over the null device");
        return false;
    }
    InstallGfxDeviceForTests(client);
    CreateNativeTextureRegistry();
    GraphicsCaps& caps = *GetGraphicsCaps();
    caps.maxMRTs = std::max(caps.maxMRTs, 4);
    caps.hasSeparateAlphaBlend = true;
    for (bool& supported : caps.supportsRenderTextureFormat)
        supported = true;
    CreateDefaultPassContext();
    if (jobWorkers > 0)
    {
        SetJobSystemWorkerCount(jobWorkers);
        CreateJobSystem();
        GetDefaultPassContext().jobified = 1;
    }
    return true;
}

void StopThreadedNullDevice()
{
    GetDefaultPassContext().jobified = 0;
    DestroyJobSystem();
    SetJobSystemWorkerCount(-1);
    DestroyDefaultPassContext();
    DestroyGfxDevice();
}

// gbufferJobWorkers -1: on OpenGL ES; else on the null device behind the
// threaded client with that many job workers (0 none: one G-buffer job).
void RunPathFrames(benchmark::State& state, int32_t path, const char* objectShader, int32_t gbufferJobWorkers = -1)
{
    Thread::InitMainThreadID();
    const bool gl = gbufferJobWorkers < 0;
    QuenlarTesting::QuenlarGlesEnvironment gles;
    if (gl && !gles.Start(kGLLevelES3, kFrameSide, false))
    {
        state.SkipWithError("no OpenGL ES context");
        return;
    }
    if (!gl && !StartThreadedNullDevice(state, gbufferJobWorkers))
        return;
    StartEngineClasses();
    ResetDynamicVBOFramesForTests();
    StartRenderTextureServices();
    // Before the object shader loads: its deferred pass is kept.
    OverrideDeferredShadingCapsForTests(*GetGraphicsCaps(), true);
    std::string error;
    Shader* shading = LoadBakedShaderForTest(KORVA_BUILTIN_SHADER_FILE, "Hidden/Internal-DeferredShading", error);
    Shader* prepass = LoadBakedShaderForTest(KORVA_BUILTIN_SHADER_FILE, "Hidden/Internal-PrePassLighting", error);
    Shader* object = LoadBakedShaderForTest(KORVA_SETTINGS_SHADER_FILE, objectShader, error);
    if (shading == nullptr || prepass == nullptr || object == nullptr)
    {
        state.SkipWithError(error.c_str());
        return;
    }
    auto* graphics = static_cast<GraphicsSettings*>(
        CreateObjectFromClassRecord(&GraphicsSettings::GetClassRecordStatic(), 0, MemLabel::BaseObject, kCreateObjectDefault));
    graphics->ResetToDefaults();
    SetGameManagerInTable(GraphicsSettings::kManagerTableIndex, graphics);
    graphics->GetBuiltinShaderSettings(GraphicsSettings::kDeferredShading).m_Shader.instanceID = shading->GetInstanceID();
    graphics->GetBuiltinShaderSettings(GraphicsSettings::kLegacyDeferredLighting).m_Shader.instanceID = prepass->GetInstanceID();
    Material* material = Material::CreateMaterial(object, 0);

    std::vector<ColorRGBA32> colors;
    for (int32_t i = 0; i < kQuads; ++i)
        colors.emplace_back(uint8_t(150 + i % 7 * 15), uint8_t(150 + i % 5 * 20), uint8_t(150 + i % 3 * 40), 255);
    TestRendererFills fills;
    fills.finish = [&](RenderNode& node, const TestRenderer& renderer)
    {
        const int32_t i = renderer.serial - 1;
        const Vector2f corner = QuadCorner(i);
        BatchTestNodes::SetQuad(node, corner.x, corner.y, &colors[size_t(i)]);
    };
    RegisterTestRendererFills(fills);
    std::vector<std::unique_ptr<TestRenderer>> renderers;
    for (int32_t i = 0; i < kQuads; ++i)
    {
        const Vector2f corner = QuadCorner(i);
        const float half = BatchTestNodes::kQuadSide * 0.5f;
        const AABB box(Vector3f(corner.x + half, corner.y + half, 0.0f), Vector3f(half, half, 0.01f));
        renderers.push_back(std::make_unique<TestRenderer>(0, box, std::vector<InstanceID>{material->GetInstanceID()}));
        renderers.back()->serial = i + 1;
        renderers.back()->handle = GetRendererScene().AddRenderer(renderers.back().get());
    }
    TestLights lights;
    lights.AddDirectional(Vector3f(0.3f, -0.4f, 1.0f), 0.8f);
    std::vector<InstanceID> made;
    Camera& camera = MakeGoldenTestCamera("DeferredFrameCamera", made);
    GfxDevice& device = GetGfxDevice();
    RenderTexturePool& pool = *GetRenderTexturePool();
    // Behind the client the back end counts the draws, read while its
    // thread waits between frames.
    if (!gl)
        device.Finish();
    GfxDevice& counted = gl ? device : *static_cast<GfxDeviceClient&>(device).GetRealDevice();
    int32_t draws = 0;
    for (auto _ : state)
    {
        const int32_t before = counted.GetFrameStats().drawCalls;
        CullResults results;
        SharedRendererScene* scene = CullTestRenderers(camera, results, [](RenderNode&, const TestRenderer&) {});
        device.BeginFrame();
        RenderTexture* target = pool.GetTempBuffer(kFrameSide, kFrameSide, kDepthStencilFormat, 0, 0, 1, 0, 1);
        target->Create();
        camera.SetTargetTexture(target);
        CameraRenderLoop& loop = camera.GetRenderLoop();
        CreateRenderLoopContext(camera, *scene, loop);
        camera.SetupRender(GetDefaultPassContext(), kRenderSetTargetAndViewport);
        results.sceneCullParameters.renderingPath = path;
        DoRenderLoop(loop, path, results, nullptr);
        loop.Cleanup();
        camera.SetTargetTexture(nullptr);
        pool.ReleaseTempBuffer(target);
        if (gl)
            glFinish();
        else
            device.Finish();
        draws = counted.GetFrameStats().drawCalls - before;
        device.EndFrame();
        device.DynamicVBOFrameEnd(DynamicVBO::NewFrame());
    }
    state.counters["draws"] = double(draws);
    RenderTexture::SetActive(nullptr);
    ResetRendererSceneForTests();
    renderers.clear();
    lights.RemoveAll();
    for (const InstanceID id : made)
        if (Object* madeObject = Object::IDToPointer(id))
            DestroyObjectHighLevel(madeObject, false);
    DestroySingleObject(material);
    SetGameManagerInTable(GraphicsSettings::kManagerTableIndex, nullptr);
    DestroySingleObject(graphics);
    DestroySingleObject(object);
    DestroySingleObject(prepass);
    DestroySingleObject(shading);
    OverrideDeferredShadingCapsForTests(*GetGraphicsCaps(), false);
    UnregisterTestRendererFills();
    StopRenderTextureServices();
    ResetDynamicVBOFramesForTests();
    if (!gl)
        StopThreadedNullDevice();
}

void BM_ForwardFrameOfTheLitScene(benchmark::State& state)
{
    RunPathFrames(state, 1, "Test/Lit");
}
BENCHMARK(BM_ForwardFrameOfTheLitScene)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LightPrePassFrameOfTheLitScene(benchmark::State& state)
{
    RunPathFrames(state, 2, "Test/PrePassLit");
}
BENCHMARK(BM_LightPrePassFrameOfTheLitScene)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DeferredShadingFrameOfTheLitScene(benchmark::State& state)
{
    RunPathFrames(state, 3, "Test/DeferredLit");
}
BENCHMARK(BM_DeferredShadingFrameOfTheLitScene)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GBufferInOneJobOnTheThreadedNullDevice(benchmark::State& state)
{
    RunPathFrames(state, 3, "Test/DeferredLit", 0);
}
BENCHMARK(BM_GBufferInOneJobOnTheThreadedNullDevice)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GBufferInFourJobsOnTheThreadedNullDevice(benchmark::State& state)
{
    RunPathFrames(state, 3, "Test/DeferredLit", kGBufferJobWorkers);
}
BENCHMARK(BM_GBufferInFourJobsOnTheThreadedNullDevice)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace
