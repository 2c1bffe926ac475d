// The deferred paths' frames on the OpenGL ES device over Mesa (surfaceless
// EGL, llvmpipe, 128 x 128), with korva-data's default resources as a player
// finds them: the lighting shaders the graphics settings name and the light
// volumes' meshes. The lights goldens' grid and lights, culled with the
// camera's lights and drawn as the batch test quads. Each frame equals its
// golden PNG in Golden/deferred/, which records GL_RENDERER and GL_VERSION;
// KORVA_UPDATE_GOLDEN=1 rewrites them after a reviewed change; a failure
// writes the frame and a difference image under the build tree.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "Platform/EAGL/PNGImage.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraPage.h"
#include "Runtime/Camera/CameraParts.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/Lights/LightProbeInterpolation.h"
#include "Runtime/Camera/Probes/ReflectionProbes.h"
#include "Runtime/Camera/CameraRendererHooks.h"
#include "Runtime/Camera/RenderLoops/DeferredReflections.h"
#include "Runtime/Camera/RenderLoops/LegacyDeferred.h"
#include "Runtime/Camera/RenderLoops/RenderLoopContext.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/Tests/Common/BatchTestNodes.h"
#include "Runtime/Camera/Tests/Common/GoldenTestCamera.h"
#include "Runtime/EngineClasses/Tests/Common/EngineClassesEnvironment.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GfxDevice/Geometry/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/GLESCaps.h"
#include "Runtime/GfxDevice/opengles/Tests/GoldenFrame.h"
#include "Runtime/Image/ImageReference.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/ManagerTable/ManagerContext.h"
#include "Runtime/Persistence/PersistentManager.h"
#include "Runtime/Services/Quality.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Tests/BakedShaderLoad.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/RenderTexturePool.h"
#include "Runtime/Textures/SharedLightmapSettingsData.h"
#include "Runtime/Textures/Texture2D.h"
#include "tools/TestSupport/LightProbeMeshWriter.h"
#include "tools/TestSupport/LogCapture.h"
#include "tools/TestSupport/DefaultResources/DefaultResourcesGlesFixture.h"
#include "tools/TestSupport/TestLights.h"
#include "tools/TestSupport/TestRenderer.h"
#include "cmake/TestMain/TestEnvironment.h"

namespace
{
constexpr int32_t kSideOfFrame = 128;
// The texture format of 8-bit RGBA read-backs.
constexpr int32_t kReadbackFormatRGBA32 = 4;
constexpr int32_t kGridSide = 8;
constexpr float kGridStep = 0.24f;
constexpr float kGridStart = -0.95f;
constexpr int32_t kLegacyDeferredPath = 2;
constexpr int32_t kDeferredShadingPath = 3;
constexpr int32_t kForwardPath = 1;
constexpr float kUnlitEmission = 0.6f;
// The centre of a quad of the grid's fifth column and row.
constexpr float kPointLightX = 0.085f;
// The renderer flag of shadow casting on.
constexpr uint32_t kCastShadowsOn = 0x40;

const ::testing::Environment* const s_DeferredGoldenEnvironment = KORVA_TEST_ENVIRONMENT(new EngineClassesEnvironment);

class TwoPixelLights : public QualityServices
{
public:
    TwoPixelLights()
    {
        m_Level.pixelLightCount = 2;
        // Hard shadows within 6 units, one cascade, the highest resolution.
        m_Level.shadows = 1;
        m_Level.shadowCascades = 1;
        m_Level.shadowDistance = 6.0f;
        m_Level.shadowResolution = 3;
    }
    const QualityLevelSettings& GetCurrentQualityLevel() override { return m_Level; }
    SharedLightmapSettingsData* AcquireSharedLightmapData() override
    {
        if (lightmaps != nullptr)
            lightmaps->AddRef();
        return lightmaps;
    }
    LightProbes* GetSceneLightProbes() override { return probes; }
    // The lightmap settings' snapshot the loops acquire; none unless set.
    SharedLightmapSettingsData* lightmaps = nullptr;
    // The scene's light probes; none unless set.
    LightProbes* probes = nullptr;

private:
    QualityLevelSettings m_Level;
};

// Records the camera events whose command buffers run.
class EventRecorder : public CameraRendererHooks
{
public:
    CommandBufferList* CreateCommandBuffers() override { return reinterpret_cast<CommandBufferList*>(&m_List); }
    void ExecuteCommandBuffers(Camera& /*camera*/, CommandBufferList& /*list*/, int32_t cameraEvent) override
    {
        events.push_back(cameraEvent);
    }
    std::vector<int32_t> events;

private:
    int32_t m_List = 0;
};

// One pixel of a texture, RGBA8.
std::vector<uint8_t> ReadPixel(RenderTexture* texture, int32_t x, int32_t y)
{
    std::vector<uint8_t> pixel(4, 0xEE);
    if (texture == nullptr)
        return pixel;
    RenderTexture::SetActive(texture);
    ImageReference image(1, 1, 4, kReadbackFormatRGBA32, pixel.data());
    EXPECT_TRUE(GetGfxDevice().ReadbackImage(image, x, y, 1, 1, 0, 0));
    return pixel;
}

class DeferredGolden : public DefaultResourcesGlesFixture
{
protected:
    void SetUp() override
    {
        DefaultResourcesGlesFixture::SetUp();
        if (HasFatalFailure())
            return;
        const std::string managers = m_Folder / "bundle/Data/globalgamemanagers";
        Object* graphics =
            PPtr<Object>(GetPersistentManager().InstanceIDFromPathAndLocalID(managers.c_str(), GraphicsSettings::kManagerTableIndex + 1));
        ASSERT_NE(dynamic_cast<GraphicsSettings*>(graphics), nullptr);
        SetGameManagerInTable(GraphicsSettings::kManagerTableIndex, graphics);
        ResetDynamicVBOFramesForTests();
        SetQualityServices(&m_Quality);
        RenderTexture::CreateSurfaceRegistry();
        // The camera's pooled textures take the current camera's size.
        if (IsDefaultCameraServices())
            SetCameraServices(&GetCameraPage());
        if (GetRenderTexturePool() == nullptr)
            TemporaryRenderTexturePool::Create();
        RegisterTestRendererFills({});
        // The point lights' attenuation texture.
        CreateBuiltinTextures();
        // Path 3 is reached only through the tests' override; the deferred
        // passes of shaders loaded after it are kept.
        ASSERT_TRUE(OverrideDeferredShadingCapsForTests(*GetGraphicsCaps(), true));
        m_OwnProbeManager = GetReflectionProbeManager() == nullptr;
        CreateReflectionProbeManager();
    }
    void TearDown() override
    {
        OverrideDeferredShadingCapsForTests(*GetGraphicsCaps(), false);
        RenderTexture::SetActive(nullptr);
        ResetScene();
        if (m_OwnProbeManager)
            DestroyReflectionProbeManager();
        UnregisterTestRendererFills();
        DestroyJobSystem();
        if (RenderTexturePool* pool = GetRenderTexturePool())
            pool->GarbageCollect(0);
        RenderTexture::DestroySurfaceRegistry();
        SetQualityServices(nullptr);
        ResetDynamicVBOFramesForTests();
        SetGameManagerInTable(GraphicsSettings::kManagerTableIndex, nullptr);
        DefaultResourcesGlesFixture::TearDown();
    }
    void ResetScene()
    {
        if (ReflectionProbeManager* manager = GetReflectionProbeManager())
        {
            for (ReflectionProbe* probe : std::vector<ReflectionProbe*>(manager->GetEnabledProbes()))
                manager->RemoveProbe(*probe);
            manager->Rebuild();
        }
        m_Probes.clear();
        ResetRendererSceneForTests();
        RegisterTestRendererFills({});
        m_Renderers.clear();
        m_Quads.clear();
        m_Lights.RemoveAll();
        for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
            if (Object* object = Object::IDToPointer(*it))
                DestroyObjectHighLevel(object, false);
        m_Made.clear();
    }
    Material* LoadMaterial(const char* shaderName)
    {
        std::string error;
        Shader* shader = LoadBakedShaderForTest(KORVA_SETTINGS_SHADER_FILE, shaderName, error);
        EXPECT_NE(shader, nullptr) << error;
        if (shader == nullptr)
            return nullptr;
        m_Made.push_back(shader->GetInstanceID());
        Material* material = Material::CreateMaterial(shader, 0);
        m_Made.push_back(material->GetInstanceID());
        return material;
    }

    struct Quad
    {
        float x, y;
        ColorRGBA32 color;
        // Casters are drawn at their depth, the others in the grid's plane.
        float casterZ = 0.0f;
    };
    // The node of the quad: in the grid's plane, or a caster at its depth,
    // drawn alone (a merged draw would drop the depth).
    static void PlaceQuad(RenderNode& node, const Quad& quad)
    {
        BatchTestNodes::SetQuad(node, quad.x, quad.y, &quad.color);
        node.worldMatrix.Get(2, 3) = quad.casterZ;
        node.callbackFlags = quad.casterZ != 0.0f ? 0 : 1;
    }
    // Shadows: 0 the renderer's own flags, 1 receiving only, 2 casting only.
    void AddQuad(Material& material, float x, float y, float z, const ColorRGBA32& color, int32_t shadows = 0)
    {
        const float half = BatchTestNodes::kQuadSide * 0.5f;
        const AABB box(Vector3f(x + half, y + half, z), Vector3f(half, half, 0.01f));
        m_Renderers.push_back(std::make_unique<TestRenderer>(0, box, std::vector<InstanceID>{material.GetInstanceID()}));
        TestRenderer& renderer = *m_Renderers.back();
        renderer.serial = int32_t(m_Renderers.size());
        if (shadows != 0)
        {
            const uint32_t flags = renderer.GetRendererFlags() & ~uint32_t(kRendererCastShadowsMask | kRendererReceiveShadows);
            renderer.SetRendererFlags(flags | (shadows == 2 ? kCastShadowsOn : uint32_t(kRendererReceiveShadows)));
        }
        renderer.handle = GetRendererScene().AddRenderer(&renderer);
        m_Quads.push_back({x, y, color, shadows == 2 ? z : 0.0f});
    }
    // The lights goldens' grid of 8 x 8 quads in the plane z = 0, from light
    // grey to white.
    void AddGrid(Material& material, int32_t shadows = 0)
    {
        for (int32_t i = 0; i < kGridSide * kGridSide; ++i)
            AddQuad(material, kGridStart + kGridStep * float(i % kGridSide), kGridStart + kGridStep * float(i / kGridSide), 0.0f,
                    ColorRGBA32(uint8_t(200 + i % 7 * 9), uint8_t(200 + i % 5 * 13), uint8_t(200 + i % 3 * 27), 255), shadows);
    }
    // The sun and the lights goldens' two spots.
    void AddSunAndSpots()
    {
        AddSun();
        Tint(m_Lights.AddSpot(Vector3f(-0.4f, 0.7f, -1.5f), Vector3f(0.0f, 0.0f, 1.0f), 4.0f, 30.0f, 1.2f), 1.0f, 0.6f, 0.1f);
        Tint(m_Lights.AddSpot(Vector3f(0.5f, -0.1f, -1.5f), Vector3f(0.1f, 0.1f, 1.0f), 4.0f, 40.0f, 1.0f), 0.6f, 0.6f, 1.0f);
    }
    // A row of three casters (the shadow test shader, drawn forward) 0.8 in
    // front of the grid, the sun and a spot casting their shadows.
    void AddShadowedLights(bool shadows = true)
    {
        Material* caster = LoadMaterial("Test/ShadowCaster");
        ASSERT_NE(caster, nullptr);
        // The casters' nodes of the shadow maps are filled in jobs of their own.
        TestRendererFills fills;
        fills.finish = [this](RenderNode& node, const TestRenderer& renderer) { PlaceQuad(node, m_Quads[size_t(renderer.serial - 1)]); };
        RegisterTestRendererFills(fills);
        for (int32_t i = 0; i < 3; ++i)
            AddQuad(*caster, -0.55f + 0.45f * float(i), 0.1f, -0.8f, ColorRGBA32(90, 140, 220, 255), 2);
        LightData& sun = m_Lights.AddDirectional(Vector3f(0.3f, -0.4f, 1.0f), 0.6f);
        sun.shadowType = shadows ? 1 : 0;
        sun.shadowStrength = 1.0f;
        Tint(sun, 1.0f, 0.95f, 0.8f);
        LightData& spot = m_Lights.AddSpot(Vector3f(0.5f, -0.1f, -1.5f), Vector3f(0.1f, 0.1f, 1.0f), 4.0f, 60.0f, 1.0f);
        spot.shadowType = shadows ? 1 : 0;
        spot.shadowStrength = 1.0f;
        Tint(spot, 0.6f, 0.6f, 1.0f);
    }
    void AddSun()
    {
        LightData& sun = m_Lights.AddDirectional(Vector3f(0.3f, -0.4f, 1.0f), 0.35f);
        Tint(sun, 1.0f, 0.95f, 0.8f);
    }
    static void Tint(LightData& light, float r, float g, float b)
    {
        light.colorR = r;
        light.colorG = g;
        light.colorB = b;
        TestLights::UpdateDerived(light);
    }

    // A probe of one colour on every face, its box around the grid's plane.
    void AddProbe(const Vector3f& centre, const Vector3f& size, float blendDistance, const ColorRGBAf& color)
    {
        auto* cube = static_cast<RenderTexture*>(
            Object::AllocateAndAssignInstanceID(ProduceObject<RenderTexture>(MemLabel::BaseObject, kCreateObjectDefault)));
        m_Made.push_back(cube->GetInstanceID());
        cube->ResetToDefaults();
        cube->SetWidth(16);
        cube->SetHeight(16);
        cube->SetDimension(4);
        cube->SetColorFormat(GetGfxDevice().GetDefaultRTFormat());
        cube->SetDepthFormat(0);
        cube->AwakeAfterLoad(kInstantiateOrCreateFromCode);
        ASSERT_TRUE(cube->Create());
        for (int32_t face = 0; face < 6; ++face)
        {
            RenderTexture::SetActive(cube, 0, face);
            GetGfxDevice().Clear(1, color, 1.0f, 0);
        }
        RenderTexture::SetActive(nullptr);
        m_Probes.emplace_back();
        ReflectionProbe& probe = m_Probes.back();
        probe.instanceID = int32_t(m_Probes.size());
        probe.name = "Probe";
        probe.bakedTexture = cube->GetInstanceID();
        probe.position = centre;
        probe.boxSize = size;
        probe.blendDistance = blendDistance;
        probe.hdr = 0;
        GetReflectionProbeManager()->AddProbe(probe);
        GetReflectionProbeManager()->Rebuild();
    }

    Camera& MakeCamera() { return MakeGoldenTestCamera("DeferredCamera", m_Made); }
    // An HDR camera draws into a target of the device's HDR format, as its
    // image filters' first temporary would be; SetupRender turns its HDR on.
    void Frame(Camera& camera, int32_t path, int32_t& draws, std::vector<uint8_t>& pixels, bool hdr = false,
               const std::function<void(CameraRenderLoop&)>& inspect = {})
    {
        CullResults results;
        SharedRendererScene* scene = CullTestRenderers(camera, results,
                                                       [&](RenderNode& node, const TestRenderer& renderer)
                                                       {
                                                           PlaceQuad(node, m_Quads[size_t(renderer.serial - 1)]);
                                                           if (m_NodeTweak)
                                                               m_NodeTweak(node, renderer.serial - 1);
                                                       });
        m_Gles.BeginBlackFrame();
        GfxDevice& device = m_Gles.Device();
        // The shell's back buffer shares no depth with render textures: the
        // camera draws into a texture of its own, copied out for the check.
        const int32_t format = hdr ? RenderTexture::kFormatDefaultHDR : 0;
        RenderTexture* target = GetRenderTexturePool()->GetTempBuffer(kSideOfFrame, kSideOfFrame, 2, format, 0, 1, 0, 1);
        ASSERT_NE(target, nullptr);
        target->Create();
        camera.SetTargetTexture(target);
        camera.SetHDR(hdr);

        const int32_t before = device.GetFrameStats().drawCalls;
        CameraRenderLoop& loop = camera.GetRenderLoop();
        CreateRenderLoopContext(camera, *scene, loop);
        camera.SetupRender(GetDefaultPassContext(), kRenderSetTargetAndViewport);
        results.sceneCullParameters.renderingPath = path;
        DoRenderLoop(loop, path, results, nullptr);
        const RenderTexture* lightBuffer = loop.GetTempTexture(path == kDeferredShadingPath ? kGBufferFirstSlot + 3 : kLightBufferSlot);
        m_LightBufferName = lightBuffer != nullptr ? lightBuffer->GetName() : "";
        m_LightBufferFormat = lightBuffer != nullptr ? lightBuffer->GetColorFormat() : -1;
        for (int32_t i = 0; i < 4; ++i)
            m_GBuffer[i] = loop.GetTempTexture(kGBufferFirstSlot + i) != nullptr;
        m_UsedHDR = camera.IsUsingHDR();
        if (inspect)
            inspect(loop);
        loop.Cleanup();
        draws = device.GetFrameStats().drawCalls - before;
        ImageFilters::BlitCopy(GetDefaultPassContext(), target, nullptr);
        camera.SetTargetTexture(nullptr);
        GetRenderTexturePool()->ReleaseTempBuffer(target);
        pixels = m_Gles.EndFrameReadingPixels();
    }
    void ExpectGolden(const std::vector<uint8_t>& pixels, const char* name)
    {
        ExpectGoldenFrame(pixels, kSideOfFrame, KORVA_DEFERRED_GOLDEN_DIR, KORVA_DEFERRED_FAILURE_DIR, name);
    }

    TwoPixelLights m_Quality;
    TestLights m_Lights;
    std::vector<std::unique_ptr<TestRenderer>> m_Renderers;
    std::vector<Quad> m_Quads;
    std::vector<InstanceID> m_Made;
    std::string m_LightBufferName;
    int32_t m_LightBufferFormat = -1;
    bool m_UsedHDR = false;
    bool m_GBuffer[4] = {};
    std::deque<ReflectionProbe> m_Probes;
    bool m_OwnProbeManager = false;
    std::function<void(RenderNode&, int32_t)> m_NodeTweak;
};

// The test quads' batched draws, and those of them asked for merged
// geometry (dynamic batching).
int32_t s_BatchedDraws = 0;
int32_t s_MergedDraws = 0;
void DrawRecordingMerge(const RenderNode* nodes, const BatchDrawRecord& record, const uint32_t* pass)
{
    ++s_BatchedDraws;
    s_MergedDraws += record.mergeGeometry != 0 ? 1 : 0;
    BatchTestNodes::DrawMerged(nodes, record, pass);
}

// The largest channel difference of each image from the reference over the
// pixels more than two pixels from an edge of the reference (none of its
// channels within two pixels differs by more than 4), into worst; returns how
// many pixels were compared.
int32_t CompareAwayFromEdges(const std::vector<uint8_t>& reference, std::initializer_list<const std::vector<uint8_t>*> images,
                             int32_t* worst)
{
    const auto at = [](const std::vector<uint8_t>& image, int32_t x, int32_t y, int32_t c)
    { return int32_t(image[size_t((y * kSideOfFrame + x) * 4 + c)]); };
    int32_t compared = 0;
    for (int32_t y = 2; y < kSideOfFrame - 2; ++y)
        for (int32_t x = 2; x < kSideOfFrame - 2; ++x)
        {
            bool edge = false;
            for (int32_t dy = -2; dy <= 2 && !edge; ++dy)
                for (int32_t dx = -2; dx <= 2 && !edge; ++dx)
                    for (int32_t c = 0; c < 3 && !edge; ++c)
                        edge = std::abs(at(reference, x + dx, y + dy, c) - at(reference, x, y, c)) > 4;
            if (edge)
                continue;
            ++compared;
            int32_t i = 0;
            for (const std::vector<uint8_t>* image : images)
            {
                for (int32_t c = 0; c < 3; ++c)
                    worst[i] = std::max(worst[i], std::abs(at(*image, x, y, c) - at(reference, x, y, c)));
                ++i;
            }
        }
    return compared;
}

// The frame's pixel at the centre of a quad added at (x, y).
int32_t QuadPixel(float corner)
{
    return int32_t((corner + BatchTestNodes::kQuadSide * 0.5f + 1.0f) * 0.5f * float(kSideOfFrame));
}

// Each test builds korva-data's default resources once, so the scenes of
// the light pre-pass share one test, a row each, over the lights goldens'
// grid:
// - "sun-and-spots": its sun and two spots, whose pyramids are marked in
//   the stencil first and light only the quads inside them;
// - "fake-light-buffer": no lights, so the final pass reads the "Fake Light
//   Buffer": every quad drawn, unlit, in the test shader's faint emission;
// - "forward-after-prepass": under the sun, a forward-only quad and a
//   transparent one, both left to the forward loop after the pre-pass, the
//   first over the pre-pass's depth, the second drawn last;
// - "point-light": a warm point light alone in front of the grid's centre,
//   falling off through the attenuation texture: the quads around it lit,
//   those beyond its range black;
// - "sun-and-spots-hdr": the first row's lights through an HDR camera: the
//   light buffer in the HDR format, the lights added from 0 rather than
//   multiplied in from 1.
// Each row's frame accumulated into the "Light Buffer", the unlit one's
// into the "Fake Light Buffer".
// Then "sun-prepass" and its cross-check: the sun alone over the Lambert
// surfaces, where the pre-pass image equals the forward one within 2 per
// channel on every pixel more than two pixels from an edge of the forward
// image.
TEST_F(DeferredGolden, TheDeferredFramesTheirEdgeCasesAndTheirMatchWithForward)
{
    struct Row
    {
        const char* golden;
        // 0 none, 1 the sun, 2 the sun and two spots, 3 the point light, 4
        // the sun and a spot casting shadows of a row of quads.
        int32_t lights;
        bool forwardObjects;
        float emission;
        bool hdr;
        int32_t path;
        bool probes = false;
    };
    const Row rows[] = {{"sun-and-spots", 2, false, 0.0f, false, kLegacyDeferredPath},
                        {"fake-light-buffer", 0, false, kUnlitEmission, false, kLegacyDeferredPath},
                        {"forward-after-prepass", 1, true, 0.0f, false, kLegacyDeferredPath},
                        {"point-light", 3, false, 0.0f, false, kLegacyDeferredPath},
                        {"sun-and-spots-hdr", 2, false, 0.0f, true, kLegacyDeferredPath},
                        {"prepass-shadows", 4, false, 0.0f, false, kLegacyDeferredPath},
                        {"shading-sun-and-spots", 2, false, 0.0f, false, kDeferredShadingPath},
                        {"shading-unlit", 0, false, kUnlitEmission, false, kDeferredShadingPath},
                        {"shading-forward-after", 1, true, 0.0f, false, kDeferredShadingPath},
                        {"shading-point-light", 3, false, 0.0f, false, kDeferredShadingPath},
                        {"shading-sun-and-spots-hdr", 2, false, 0.0f, true, kDeferredShadingPath},
                        {"shading-shadows", 4, false, 0.0f, false, kDeferredShadingPath},
                        {"shading-reflections", 1, false, 0.0f, false, kDeferredShadingPath, true},
                        {"shading-reflections-hdr", 1, false, 0.0f, true, kDeferredShadingPath, true}};
    for (const Row& row : rows)
    {
        const bool shading = row.path == kDeferredShadingPath;
        Material* prepass = LoadMaterial(shading ? "Test/DeferredLit" : "Test/PrePassLit");
        ASSERT_NE(prepass, nullptr);
        FastPropertyName emission;
        emission.Init("_Emission");
        prepass->SetFloat(emission.index, row.emission);
        if (row.probes)
        {
            // Two probes of equal importance, the smaller one over the
            // larger: the grid's specular reflects orange on the left,
            // blue in the small box, fading over the larger's blend distance.
            FastPropertyName specular;
            specular.Init("_Specular");
            prepass->SetFloat(specular.index, 0.5f);
            AddProbe(Vector3f(-0.3f, 0.0f, 0.0f), Vector3f(1.0f, 1.6f, 1.0f), 0.25f, ColorRGBAf(1.0f, 0.5f, 0.1f, 1.0f));
            AddProbe(Vector3f(0.35f, 0.3f, 0.0f), Vector3f(0.6f, 0.6f, 1.0f), 0.0f, ColorRGBAf(0.1f, 0.3f, 1.0f, 1.0f));
        }
        AddGrid(*prepass, row.lights == 4 ? 1 : 0);
        if (row.forwardObjects)
        {
            Material* forward = LoadMaterial("Test/Lit");
            Material* transparent = LoadMaterial("Test/Lit");
            ASSERT_TRUE(forward != nullptr && transparent != nullptr);
            transparent->SetCustomRenderQueue(3000);
            AddQuad(*forward, -0.5f, -0.2f, -0.1f, ColorRGBA32(255, 255, 255, 255));
            AddQuad(*transparent, 0.2f, 0.1f, -0.2f, ColorRGBA32(120, 255, 120, 255));
        }
        if (row.lights == 1)
            AddSun();
        else if (row.lights == 2)
            AddSunAndSpots();
        else if (row.lights == 3)
            Tint(m_Lights.AddPoint(Vector3f(kPointLightX, kPointLightX, -0.25f), 1.2f, 1.5f), 1.0f, 0.7f, 0.4f);
        else if (row.lights == 4)
            AddShadowedLights();
        Camera& camera = MakeCamera();
        int32_t draws = 0;
        std::vector<uint8_t> pixels;
        std::vector<uint8_t> outside, inside;
        Frame(camera, row.path, draws, pixels, row.hdr,
              [&](CameraRenderLoop& loop)
              {
                  // Quads of the grid's second and last columns, fourth row.
                  const int32_t y = QuadPixel(kGridStart + 3.0f * kGridStep);
                  outside = ReadPixel(loop.GetTempTexture(kDeferredReflectionsSlot), QuadPixel(kGridStart + 7.0f * kGridStep), y);
                  inside = ReadPixel(loop.GetTempTexture(kDeferredReflectionsSlot), QuadPixel(kGridStart + kGridStep), y);
              });
        EXPECT_GT(draws, 0) << row.golden;
        if (row.probes && !row.hdr)
        {
            // No default reflection: no sky draw, so the reflections keep
            // (0, 0, 0, 0) outside every probe.
            EXPECT_EQ(outside, std::vector<uint8_t>({0, 0, 0, 0})) << row.golden;
            EXPECT_GT(inside[0], inside[2]) << row.golden << ": the orange probe";
            EXPECT_EQ(inside[3], 255) << row.golden;
        }
        EXPECT_EQ(m_UsedHDR, row.hdr) << row.golden;
        if (shading)
        {
            // The G-buffer's four targets; in HDR the camera target is the
            // fourth, so no light buffer is made.
            EXPECT_TRUE(m_GBuffer[0] && m_GBuffer[1] && m_GBuffer[2]) << row.golden;
            EXPECT_EQ(m_GBuffer[3], !row.hdr) << row.golden;
            EXPECT_EQ(m_LightBufferName, row.hdr ? "" : "Deferred GBuffer") << row.golden;
        }
        else
        {
            EXPECT_EQ(m_LightBufferName, row.lights != 0 ? "Light Buffer" : "Fake Light Buffer") << row.golden;
            if (row.lights != 0)
            {
                EXPECT_EQ(m_LightBufferFormat == GetGfxDevice().GetDefaultHDRRTFormat(), row.hdr) << row.golden;
            }
        }
        if (row.lights == 3)
        {
            // The quad under the light is lit through the attenuation
            // texture; a corner quad, beyond the range, stays black.
            const auto brightest = [&](int32_t centre)
            {
                int32_t value = 0;
                for (int32_t y = centre - 2; y <= centre + 2; ++y)
                    for (int32_t x = centre - 2; x <= centre + 2; ++x)
                        for (int32_t c = 0; c < 3; ++c)
                            value = std::max(value, int32_t(pixels[size_t((y * kSideOfFrame + x) * 4 + c)]));
                return value;
            };
            EXPECT_GT(brightest(int32_t((kPointLightX + 1.0f) * 0.5f * float(kSideOfFrame))), 100);
            EXPECT_EQ(brightest(8), 0);
        }
        ExpectGolden(pixels, row.golden);
        ResetScene();
    }

    // The shadowed lights' frame against the same lights without shadows:
    // the casters' shadows darken a part of the grid, nothing brightens.
    {
        for (const int32_t path : {kLegacyDeferredPath, kDeferredShadingPath})
        {
            std::vector<uint8_t> frames[2];
            for (const bool shadows : {true, false})
            {
                Material* material = LoadMaterial(path == kDeferredShadingPath ? "Test/DeferredLit" : "Test/PrePassLit");
                ASSERT_NE(material, nullptr);
                AddGrid(*material, 1);
                AddShadowedLights(shadows);
                Camera& camera = MakeCamera();
                int32_t draws = 0;
                Frame(camera, path, draws, frames[shadows ? 0 : 1]);
                ResetScene();
            }
            int32_t darker = 0;
            int32_t brighter = 0;
            for (size_t i = 0; i < frames[0].size(); i += 4)
            {
                const int32_t shadowed = frames[0][i] + frames[0][i + 1] + frames[0][i + 2];
                const int32_t lit = frames[1][i] + frames[1][i + 1] + frames[1][i + 2];
                darker += shadowed + 30 < lit ? 1 : 0;
                brighter += shadowed > lit + 3 ? 1 : 0;
            }
            EXPECT_GT(darker, 100) << path;
            EXPECT_EQ(brighter, 0) << path;
        }
    }

    // Jobified, the G-buffer is recorded in one device job per job worker,
    // 128 objects each at least: 400 quads make up to four, and the frame
    // equals the frame of one job.
    {
        std::vector<uint8_t> frames[2];
        int32_t workers = 0;
        for (const bool jobified : {false, true})
        {
            Material* material = LoadMaterial("Test/DeferredLit");
            ASSERT_NE(material, nullptr);
            for (int32_t i = 0; i < 400; ++i)
                AddQuad(*material, -0.98f + 0.1f * float(i % 20), -0.98f + 0.1f * float(i / 20), 0.0f,
                        ColorRGBA32(uint8_t(120 + i % 11 * 12), uint8_t(120 + i % 7 * 18), uint8_t(120 + i % 5 * 25), 255));
            AddSun();
            Camera& camera = MakeCamera();
            if (jobified)
            {
                CreateJobSystem();
                GetDefaultPassContext().jobified = 1;
                workers = GetJobQueueThreadCount();
            }
            int32_t draws = 0;
            Frame(camera, kDeferredShadingPath, draws, frames[jobified ? 1 : 0]);
            GetDefaultPassContext().jobified = 0;
            DestroyJobSystem();
            ResetScene();
        }
        EXPECT_GT(workers, 0);
        EXPECT_TRUE(frames[0] == frames[1]) << "the G-buffer of " << workers << " job workers differs from the one of one job";
    }

    // The deferred shading loop's edge cases.
    EventRecorder recorder;
    SetCameraRendererHooks(&recorder);
    const auto deferredEvents = [&]
    {
        std::vector<int32_t> events;
        for (const int32_t event : recorder.events)
            if ((event >= 4 && event <= 9) || event == 21 || event == 22)
                events.push_back(event);
        recorder.events.clear();
        return events;
    };
    // An empty opaque list still clears the G-buffer and runs the events of
    // every pass in order; the LDR camera draws the final pass, which the
    // HDR one, lighting its own target, leaves out.
    int32_t emptyDraws[2] = {};
    for (const bool hdr : {false, true})
    {
        AddSun();
        Camera& camera = MakeCamera();
        camera.GetCommandBuffers();
        std::vector<uint8_t> pixels, albedo;
        Frame(camera, kDeferredShadingPath, emptyDraws[hdr], pixels, hdr,
              [&](CameraRenderLoop& loop) { albedo = ReadPixel(loop.GetTempTexture(kGBufferFirstSlot), 64, 64); });
        EXPECT_EQ(deferredEvents(), std::vector<int32_t>({4, 5, 21, 22, 6, 7, 8, 9})) << hdr;
        EXPECT_EQ(albedo, std::vector<uint8_t>({0, 0, 0, 0})) << hdr;
        EXPECT_EQ(m_GBuffer[3], !hdr);
        ResetScene();
    }
    EXPECT_EQ(emptyDraws[0], emptyDraws[1] + 1) << "the final pass";
    SetCameraRendererHooks(nullptr);

    // Which objects the deferred pass takes: a forward-only object goes to
    // the forward loop on both paths; a lightmapped or probe-lit one under a
    // mixed main light goes forward on path 3, which a real-time main light
    // leaves in the G-buffer, but stays in the light pre-pass. The pass's
    // first target shows it: the G-buffer's albedo, or the pre-pass's normals
    // (0.5, 0.5).
    struct FallbackRow
    {
        const char* name;
        int32_t path;
        const char* shader;
        bool lightmapped;
        int32_t mainLightMode;
        bool drawn;
        bool probeLit = false;
    };
    const FallbackRow fallbackRows[] = {
        {"a forward-only object", kDeferredShadingPath, "Test/Lit", false, 0, false},
        {"a lightmapped object under a mixed main light", kDeferredShadingPath, "Test/DeferredLit", true, 1, false},
        {"a lightmapped object under a real-time main light", kDeferredShadingPath, "Test/DeferredLit", true, 0, true},
        {"an object of neither", kDeferredShadingPath, "Test/DeferredLit", false, 1, true},
        {"a forward-only object in the pre-pass", kLegacyDeferredPath, "Test/Lit", false, 0, false},
        {"a lightmapped object under a mixed main light in the pre-pass", kLegacyDeferredPath, "Test/PrePassLit", true, 1, true},
        {"a probe-lit object under a mixed main light", kDeferredShadingPath, "Test/DeferredLit", false, 1, false, true},
        {"a probe-lit object under a mixed main light in the pre-pass", kLegacyDeferredPath, "Test/PrePassLit", false, 1, true, true},
    };
    constexpr float kQuadX = -0.5f;
    for (const FallbackRow& row : fallbackRows)
    {
        Material* material = LoadMaterial(row.shader);
        ASSERT_NE(material, nullptr);
        AddQuad(*material, kQuadX, kQuadX, 0.0f, ColorRGBA32(200, 100, 50, 255));
        LightData& sun = m_Lights.AddDirectional(Vector3f(0.0f, 0.0f, 1.0f), 1.0f);
        sun.lightmappingMode = row.mainLightMode;
        TestLights::UpdateDerived(sun);
        // Probes around the quad, which a probe-lit object takes its light from.
        LightProbes probes;
        if (row.probeLit)
        {
            probe_mesh::BuildCube(probes, Vector3f(0.0f, 0.0f, 0.0f), 0.8f);
            m_Quality.probes = &probes;
        }
        m_NodeTweak = [&](RenderNode& node, int32_t)
        {
            if (row.lightmapped)
                node.data.lightmapIndex = 0;
            if (row.probeLit)
                node.data.flags = (node.data.flags & ~uint32_t(kRendererLightProbeMask)) | (1u << kRendererLightProbeShift);
        };
        Camera& camera = MakeCamera();
        int32_t draws = 0;
        std::vector<uint8_t> pixels, first;
        const int32_t slot = row.path == kDeferredShadingPath ? kGBufferFirstSlot : kNormalsSpecSlot;
        Frame(camera, row.path, draws, pixels, false,
              [&](CameraRenderLoop& loop) { first = ReadPixel(loop.GetTempTexture(slot), QuadPixel(kQuadX), QuadPixel(kQuadX)); });
        m_NodeTweak = nullptr;
        m_Quality.probes = nullptr;
        const std::vector<uint8_t> expected =
            row.path == kDeferredShadingPath ? std::vector<uint8_t>({200, 100, 50, 255}) : std::vector<uint8_t>({128, 128, 0, 0});
        EXPECT_EQ(first, row.drawn ? expected : std::vector<uint8_t>({0, 0, 0, 0})) << row.name;
        ResetScene();
    }

    // A lightmapped quad, no lights: each deferred loop binds the lightmap of
    // the lightmap settings' snapshot and the quad's lightmap scale-offset,
    // so the quad shows its colour times the lightmap's second texel, through
    // the G-buffer's emission on path 3 and the final pass's light on path 2.
    {
        const auto lightmapTexel = [](Texture2D&, uint8_t* pixel, int32_t x, int32_t, int32_t, int32_t)
        {
            pixel[0] = x == 0 ? 192 : 64;
            pixel[1] = x == 0 ? 64 : 128;
            pixel[2] = x == 0 ? 128 : 192;
            pixel[3] = 255;
        };
        Texture2D* lightmap = CreateBuiltinTexture2D("Lightmap", 2, 1, kTexFormatRGBA32, lightmapTexel, 0, false);
        ASSERT_NE(lightmap, nullptr);
        auto* snapshot = new SharedLightmapSettingsData();
        snapshot->directionalityMode = 0;
        const LightmapPair pair{lightmap->GetTextureID(), 0};
        snapshot->SetLightmaps(&pair, 1);
        m_Quality.lightmaps = snapshot;
        const ColorRGBA32 albedo(200, 100, 50, 255);
        const uint8_t lit[3] = {uint8_t(200 * 64 / 255), uint8_t(100 * 128 / 255), uint8_t(50 * 192 / 255)};
        for (const int32_t path : {kLegacyDeferredPath, kDeferredShadingPath})
        {
            Material* material = LoadMaterial(path == kDeferredShadingPath ? "Test/DeferredLit" : "Test/PrePassLit");
            ASSERT_NE(material, nullptr);
            AddQuad(*material, kQuadX, kQuadX, 0.0f, albedo);
            m_NodeTweak = [](RenderNode& node, int32_t)
            {
                node.data.lightmapIndex = 0;
                // The second texel's centre.
                node.data.lightmapScaleOffset = Vector4f(1.0f, 1.0f, 0.75f, 0.5f);
            };
            Camera& camera = MakeCamera();
            int32_t draws = 0;
            std::vector<uint8_t> pixels;
            Frame(camera, path, draws, pixels);
            m_NodeTweak = nullptr;
            const size_t at = size_t((QuadPixel(kQuadX) * kSideOfFrame + QuadPixel(kQuadX)) * 4);
            for (size_t c = 0; c < 3; ++c)
                EXPECT_NEAR(pixels[at + c], lit[c], 2) << path << ", channel " << c;
            ExpectGolden(pixels, path == kDeferredShadingPath ? "shading-lightmapped" : "prepass-lightmapped");
            ResetScene();
        }
        m_Quality.lightmaps = nullptr;
        snapshot->Release();
        DestroySingleObject(lightmap);
    }

    // A white probe-lit quad in a cube of probes, no lights: each deferred
    // loop gives it the SH of its own probe sample, not the ambient, so the
    // frame shows that SH evaluated at the quad's normal (0, 0, -1), through
    // the G-buffer's emission on path 3 and the final pass on path 2, LDR and
    // HDR. The sample is a cell's four corners weighted, or one probe given
    // to the renderer; each corner's SH differs, and none equals the ambient.
    {
        LightProbes probes;
        probe_mesh::BuildCube(probes, Vector3f(0.0f, 0.0f, 0.0f), 0.8f);
        for (int32_t p = 0; p < probes.GetProbeCount(); ++p)
            for (int32_t ch = 0; ch < 3; ++ch)
            {
                // Band 0, the z term and the zz term light the quad; the
                // other terms vanish at its normal.
                const float band0 = 0.2f + 0.04f * float(p) + 0.1f * float(ch);
                const float z = -0.05f * float(p % 3);
                const float zz = 0.01f * float(p % 4);
                const float values[9] = {band0, 0.3f, z, -0.2f, 0.1f, -0.1f, zz, 0.25f, 0.15f};
                std::copy(std::begin(values), std::end(values), probes.bakedSH.begin() + p * 27 + ch * 9);
            }
        const auto evaluate = [](const float* sh, int32_t channel)
        {
            // The SH basis (premultiplied) at n: 1, y, z, x, xy, yz, 3zz - 1, zx, xx - yy.
            const float n[3] = {0.0f, 0.0f, -1.0f};
            const float* c = sh + channel * 9;
            return c[0] + c[1] * n[1] + c[2] * n[2] + c[3] * n[0] + c[4] * n[0] * n[1] + c[5] * n[1] * n[2] +
                   c[6] * (3.0f * n[2] * n[2] - 1.0f) + c[7] * n[2] * n[0] + c[8] * (n[0] * n[0] - n[1] * n[1]);
        };
        const auto inner = std::find_if(probes.tetrahedra.begin(), probes.tetrahedra.end(),
                                        [](const LightProbeTetrahedron& cell) { return cell.indices[3] >= 0; });
        ASSERT_NE(inner, probes.tetrahedra.end());
        const int32_t cell = int32_t(inner - probes.tetrahedra.begin());
        const float weights[4] = {0.1f, 0.2f, 0.3f, 0.4f};
        constexpr int32_t kGivenProbe = 5;
        m_Quality.probes = &probes;
        LightProbeContext frameProbes;
        InitLightProbeContext(frameProbes);
        struct ProbeRow
        {
            const char* name;
            int32_t path;
            bool givenProbe;
            bool hdr;
        };
        const ProbeRow probeRows[] = {{"a cell's sample on path 3", kDeferredShadingPath, false, false},
                                      {"a cell's sample on path 2", kLegacyDeferredPath, false, false},
                                      {"a given probe on path 3", kDeferredShadingPath, true, false},
                                      {"a given probe on path 2", kLegacyDeferredPath, true, false},
                                      {"a cell's sample on path 3 in HDR", kDeferredShadingPath, false, true},
                                      {"a cell's sample on path 2 in HDR", kLegacyDeferredPath, false, true}};
        for (const ProbeRow& row : probeRows)
        {
            Material* material = LoadMaterial("Test/ProbeLit");
            ASSERT_NE(material, nullptr);
            AddQuad(*material, kQuadX, kQuadX, 0.0f, ColorRGBA32(255, 255, 255, 255));
            m_NodeTweak = [&](RenderNode& node, int32_t)
            {
                node.data.flags = (node.data.flags & ~uint32_t(kRendererLightProbeMask | kRendererProbeSampleSupplied)) |
                                  (1u << kRendererLightProbeShift) | (row.givenProbe ? uint32_t(kRendererProbeSampleSupplied) : 0u);
                node.lightProbeSample = LightProbeSample{};
                std::memcpy(node.lightProbeSample.data, weights, sizeof(weights));
                node.lightProbeSample.tetrahedronIndex = row.givenProbe ? kGivenProbe : cell;
            };
            Camera& camera = MakeCamera();
            int32_t draws = 0;
            std::vector<uint8_t> pixels;
            Frame(camera, row.path, draws, pixels, row.hdr);
            m_NodeTweak = nullptr;
            EXPECT_EQ(m_UsedHDR, row.hdr) << row.name;
            const size_t at = size_t((QuadPixel(kQuadX) * kSideOfFrame + QuadPixel(kQuadX)) * 4);
            for (int32_t c = 0; c < 3; ++c)
            {
                float light = 0.0f;
                if (row.givenProbe)
                    light = evaluate(&probes.bakedSH[size_t(kGivenProbe * 27)], c);
                else
                    for (int32_t corner = 0; corner < 4; ++corner)
                        light += weights[corner] * evaluate(&probes.bakedSH[size_t(inner->indices[corner] * 27)], c);
                const int32_t expected = int32_t(std::lround(std::clamp(light, 0.0f, 1.0f) * 255.0f));
                const int32_t ambient =
                    int32_t(std::lround(std::clamp(evaluate(frameProbes.ambientSH.m_Coefficients, c), 0.0f, 1.0f) * 255.0f));
                EXPECT_GT(std::abs(expected - ambient), 2) << row.name << ": the ambient would pass, channel " << c;
                EXPECT_NEAR(pixels[at + size_t(c)], expected, 2) << row.name << ", channel " << c;
            }
            ResetScene();
        }
        m_Quality.probes = nullptr;
    }

    // The light pre-pass never batches dynamically, though dynamic batching
    // is on (no build settings): the batch renderer asks the grid's batched
    // draws for merged geometry in the forward loop, never in the pre-pass.
    {
        int32_t merged[2] = {};
        int32_t batched[2] = {};
        const char* shaders[2] = {"Test/Lit", "Test/PrePassLit"};
        for (int32_t i = 0; i < 2; ++i)
        {
            Material* material = LoadMaterial(shaders[i]);
            ASSERT_NE(material, nullptr);
            AddGrid(*material);
            AddSun();
            m_NodeTweak = [](RenderNode& node, int32_t) { node.batchDraw = &DrawRecordingMerge; };
            s_MergedDraws = s_BatchedDraws = 0;
            Camera& camera = MakeCamera();
            int32_t draws = 0;
            std::vector<uint8_t> pixels;
            Frame(camera, i == 0 ? kForwardPath : kLegacyDeferredPath, draws, pixels);
            m_NodeTweak = nullptr;
            merged[i] = s_MergedDraws;
            batched[i] = s_BatchedDraws;
            ResetScene();
        }
        EXPECT_GT(merged[0], 0) << "the forward loop merges";
        EXPECT_GT(batched[1], 0);
        EXPECT_EQ(merged[1], 0) << "the pre-pass merges";
    }

    // A depth texture asked for: the forward object's depth drawn before the
    // depth is copied (one draw more); the depth-normals from the G-buffer,
    // the deferred quad's normal facing the camera folded to (0.5, 0.5) and
    // its linear depth 5 / 100 in two halves, the background left as the
    // clear.
    int32_t depthDraws[2] = {};
    std::vector<uint8_t> quadNormal, backgroundNormal;
    std::string depthNormalsName;
    for (const uint32_t mode : {0u, 3u})
    {
        // A forward object with a shadow-caster pass, which the depth pass
        // draws it with.
        Material* forward = LoadMaterial("Test/ShadowCaster");
        Material* deferred = LoadMaterial("Test/DeferredLit");
        ASSERT_TRUE(forward != nullptr && deferred != nullptr);
        AddQuad(*forward, kQuadX, kQuadX, 0.0f, ColorRGBA32(200, 100, 50, 255));
        AddQuad(*deferred, -kQuadX, -kQuadX, 0.0f, ColorRGBA32(200, 100, 50, 255));
        AddSun();
        Camera& camera = MakeCamera();
        camera.SetDepthTextureMode(mode);
        std::vector<uint8_t> pixels;
        Frame(camera, kDeferredShadingPath, depthDraws[mode != 0], pixels, false,
              [&](CameraRenderLoop& loop)
              {
                  RenderTexture* depthNormals = loop.GetTempTexture(4);
                  depthNormalsName = depthNormals != nullptr ? depthNormals->GetName() : "";
                  quadNormal = ReadPixel(depthNormals, QuadPixel(-kQuadX), QuadPixel(-kQuadX));
                  backgroundNormal = ReadPixel(depthNormals, 2, 2);
              });
        ResetScene();
    }
    EXPECT_EQ(depthDraws[1], depthDraws[0] + 2) << "the forward object's depth and the depth-normals blit";
    EXPECT_EQ(depthNormalsName, "Camera DepthNormals");
    ASSERT_EQ(quadNormal.size(), 4u);
    const uint8_t expectedNormal[4] = {128, 128, 12, 191};
    for (size_t c = 0; c < 4; ++c)
        EXPECT_LE(std::abs(int32_t(quadNormal[c]) - int32_t(expectedNormal[c])), 1) << c;
    EXPECT_EQ(backgroundNormal, std::vector<uint8_t>({128, 128, 255, 255}));

    // A reflections texture the pool cannot give: its message with the
    // format, and no texture.
    {
        Camera& camera = MakeCamera();
        CullResults results;
        SharedRendererScene* scene = CullTestRenderers(camera, results, [](RenderNode&, const TestRenderer&) {});
        CameraRenderLoop& loop = camera.GetRenderLoop();
        RenderLoopContext* context = CreateRenderLoopContext(camera, *scene, loop);
        PrepareRenderLoopContext(*context);
        GetRenderTexturePool()->GarbageCollect(0);
        TemporaryRenderTexturePool::Destroy();
        const int32_t format = GetGraphicsCaps()->supportsRenderTextureFormat[8] ? 8 : 0;
        {
            LogCapture capture;
            EXPECT_EQ(RenderDeferredReflections(*context, nullptr, false), nullptr);
            EXPECT_NE(LogCapture::AllText().find("Failed to create RenderTexture with format " + std::to_string(format)), std::string::npos)
                << LogCapture::AllText();
        }
        TemporaryRenderTexturePool::Create();
        loop.Cleanup();
        ResetScene();
    }

    // The loop's subshader: the shader's light pre-pass one, none for a
    // forward-only shader (whose objects go to the fallback list), or the
    // one a replacement chose.
    RenderObjectEntry entry{};
    entry.subshaderIndex = -1;
    entry.shader = LoadMaterial("Test/PrePassLit")->GetShader();
    EXPECT_EQ(LegacyDeferredSubShader(entry), 0);
    entry.shader = LoadMaterial("Test/Lit")->GetShader();
    EXPECT_EQ(LegacyDeferredSubShader(entry), -1);
    entry.subshaderIndex = 0;
    EXPECT_EQ(LegacyDeferredSubShader(entry), 0);
    ResetScene();

    std::vector<uint8_t> images[3];
    const char* shaders[3] = {"Test/Lit", "Test/PrePassLit", "Test/DeferredLit"};
    const int32_t paths[3] = {kForwardPath, kLegacyDeferredPath, kDeferredShadingPath};
    for (int32_t i = 0; i < 3; ++i)
    {
        Material* material = LoadMaterial(shaders[i]);
        ASSERT_NE(material, nullptr);
        AddGrid(*material);
        AddSun();
        Camera& camera = MakeCamera();
        int32_t draws = 0;
        Frame(camera, paths[i], draws, images[i]);
        ResetScene();
    }
    ExpectGolden(images[1], "sun-prepass");
    ExpectGolden(images[2], "shading-sun");
    int32_t worst[2] = {};
    const int32_t compared = CompareAwayFromEdges(images[0], {&images[1], &images[2]}, worst);
    EXPECT_GT(compared, kSideOfFrame * kSideOfFrame / 4);
    EXPECT_LE(worst[0], 2);
    EXPECT_LE(worst[1], 2);
}

// The light pre-pass on an OpenGL ES 2 device, which reads no depth from the
// camera target: the base pass's objects are drawn again into "Deferred
// BasePassDepth", which the lights read. The first row's sun and spots over
// the grid, against its golden, and within 3 per channel of the OpenGL ES 3
// frame's golden on every pixel more than two pixels from an edge of it.
class DeferredGoldenES2 : public DeferredGolden
{
protected:
    GLDeviceLevel Level() const override { return kGLLevelES2; }
};

TEST_F(DeferredGoldenES2, TheLightPrePassReadsTheBasePassDepth)
{
    ASSERT_EQ(GetGfxDevice().GetRenderer(), kGfxRendererOpenGLES2);
    Material* material = LoadMaterial("Test/PrePassLit");
    ASSERT_NE(material, nullptr);
    AddGrid(*material);
    AddSunAndSpots();
    Camera& camera = MakeCamera();
    int32_t draws = 0;
    std::vector<uint8_t> pixels;
    std::string depthName;
    Frame(camera, kLegacyDeferredPath, draws, pixels, false,
          [&](CameraRenderLoop& loop)
          {
              const RenderTexture* depth = loop.GetTempTexture(kBasePassDepthSlot);
              depthName = depth != nullptr ? depth->GetName() : "";
          });
    EXPECT_EQ(depthName, "Deferred BasePassDepth");
    EXPECT_EQ(m_LightBufferName, "Light Buffer");
    ExpectGolden(pixels, "prepass-es2-sun-and-spots");

    EAGL::Image es3;
    EAGL::PNGText text;
    std::string error;
    ASSERT_TRUE(EAGL::ReadPNGFile(std::string(KORVA_DEFERRED_GOLDEN_DIR) + "/sun-and-spots.png", es3, text, error)) << error;
    ASSERT_EQ(es3.pixels.size(), pixels.size());
    // The golden's rows run from the top, the frame's from the bottom.
    std::vector<uint8_t> es3Frame(es3.pixels.size());
    const size_t row = size_t(kSideOfFrame) * 4;
    for (int32_t y = 0; y < kSideOfFrame; ++y)
        std::copy_n(&es3.pixels[size_t(kSideOfFrame - 1 - y) * row], row, &es3Frame[size_t(y) * row]);
    int32_t worst = 0;
    const int32_t compared = CompareAwayFromEdges(es3Frame, {&pixels}, &worst);
    EXPECT_GT(compared, kSideOfFrame * kSideOfFrame / 4);
    EXPECT_LE(worst, 3);
}
} // namespace
