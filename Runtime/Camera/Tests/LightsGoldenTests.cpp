// Objects lit by test lights on the OpenGL ES device over Mesa (surfaceless
// EGL, llvmpipe, 128 x 128): renderers culled with the camera's lights, their
// nodes drawn as the batch test quads with the lit test shader. Each frame
// equals its golden PNG in Golden/lights/, which records GL_RENDERER and
// GL_VERSION; KORVA_UPDATE_GOLDEN=1 rewrites them after a reviewed change; a
// failure writes the frame and a difference image under the build tree.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraParts.h"
#include "Runtime/Camera/LightRegistries.h"
#include "Runtime/Camera/Lights/LightProbeProxyVolumes.h"
#include "Runtime/Camera/Lights/PerObjectLights.h"
#include "Runtime/Camera/RenderLoops/RenderLoopContext.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/Tests/Common/BatchTestNodes.h"
#include "Runtime/Camera/Tests/Common/GoldenTestCamera.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GfxDevice/Geometry/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/Tests/GoldenFrame.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Lifecycle/AddComponent.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/Services/Quality.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Quenlar/Tests/QuenlarGlesEnvironment.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Tests/BakedShaderLoad.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Transform/Transform.h"
#include "tools/TestSupport/LightProbeMeshWriter.h"
#include "tools/TestSupport/TestLights.h"
#include "tools/TestSupport/TestRenderer.h"

namespace
{
constexpr int32_t kLightsGoldenSide = 128;
constexpr int32_t kGridSide = 8;
constexpr float kGridStep = 0.24f;
constexpr float kGridStart = -0.95f;

// The quality level's pixel light limit of 2, and the scene's probes.
class TwoPixelLights : public QualityServices
{
public:
    TwoPixelLights() { m_Level.pixelLightCount = 2; }
    const QualityLevelSettings& GetCurrentQualityLevel() override { return m_Level; }
    LightProbes* GetSceneLightProbes() override { return probes; }
    LightProbes* probes = nullptr;

private:
    QualityLevelSettings m_Level;
};

class LightsGolden : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Gles.Start(kGLLevelES3, kLightsGoldenSide)) << m_Gles.Shell().GetLastError();
        ResetDynamicVBOFramesForTests();
        SetQualityServices(&m_Quality);
        RegisterTestRendererFills({});
        // The point lights' attenuation texture.
        CreateBuiltinTextures();
        m_OwnVolumeManager = GetLightProbeProxyVolumeManager() == nullptr;
        CreateLightProbeProxyVolumeManager();
    }
    // Empties the renderer scene, the lights, the camera and the shader.
    void ResetScene()
    {
        if (m_Volume.gameObject != nullptr)
            GetLightProbeProxyVolumeManager()->RemoveVolume(m_Volume);
        m_Volume = LightProbeProxyVolume();
        m_Quality.probes = nullptr;
        ResetRendererSceneForTests();
        RegisterTestRendererFills({});
        m_Renderers.clear();
        m_Corners.clear();
        m_Scales.clear();
        m_Colors.clear();
        m_Lights.RemoveAll();
        for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
            if (Object* object = Object::IDToPointer(*it))
                DestroyObjectHighLevel(object, false);
        m_Made.clear();
        if (m_Material != nullptr)
            DestroySingleObject(m_Material);
        if (m_Shader != nullptr)
            DestroySingleObject(m_Shader);
        m_Material = nullptr;
        m_Shader = nullptr;
    }
    void LoadShader(const char* name)
    {
        std::string error;
        m_Shader = LoadBakedShaderForTest(KORVA_SETTINGS_SHADER_FILE, name, error);
        ASSERT_NE(m_Shader, nullptr) << error;
        m_Material = Material::CreateMaterial(m_Shader, 0);
    }
    void TearDown() override
    {
        ResetScene();
        if (m_OwnVolumeManager)
            DestroyLightProbeProxyVolumeManager();
        UnregisterTestRendererFills();
        DestroyJobSystem();
        for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
            if (Object* object = Object::IDToPointer(*it))
                DestroyObjectHighLevel(object, false);
        SetQualityServices(nullptr);
        ResetDynamicVBOFramesForTests();
    }

    // A grid of 8 x 8 quads in the plane z = 0, each a renderer of its quad's
    // bounds, coloured from light grey to white.
    void AddGrid()
    {
        for (int32_t i = 0; i < kGridSide * kGridSide; ++i)
        {
            const float x = kGridStart + kGridStep * float(i % kGridSide);
            const float y = kGridStart + kGridStep * float(i / kGridSide);
            const float half = BatchTestNodes::kQuadSide * 0.5f;
            const AABB box(Vector3f(x + half, y + half, 0.0f), Vector3f(half, half, 0.01f));
            m_Renderers.push_back(std::make_unique<TestRenderer>(0, box, std::vector<InstanceID>{m_Material->GetInstanceID()}));
            TestRenderer& renderer = *m_Renderers.back();
            renderer.serial = int32_t(m_Renderers.size());
            renderer.handle = GetRendererScene().AddRenderer(&renderer);
            m_Corners.push_back({x, y});
            m_Scales.push_back(1.0f);
            m_Colors.push_back(ColorRGBA32(uint8_t(200 + i % 7 * 9), uint8_t(200 + i % 5 * 13), uint8_t(200 + i % 3 * 27), 255));
        }
    }
    // One directional main light, six point lights and two spots in front
    // of the grid, each of its own colour.
    void AddLights()
    {
        LightData& sun = m_Lights.AddDirectional(Vector3f(0.3f, -0.4f, 1.0f), 0.35f);
        Tint(sun, 1.0f, 0.95f, 0.8f);
        const Vector3f points[6] = {{-0.7f, -0.7f, -0.3f}, {0.0f, -0.6f, -0.3f}, {0.7f, -0.7f, -0.3f},
                                    {-0.6f, 0.4f, -0.3f},  {0.1f, 0.1f, -0.3f},  {0.6f, 0.5f, -0.3f}};
        const float colors[6][3] = {{1.0f, 0.2f, 0.2f}, {0.2f, 1.0f, 0.2f}, {0.2f, 0.3f, 1.0f},
                                    {1.0f, 1.0f, 0.2f}, {1.0f, 0.3f, 1.0f}, {0.2f, 1.0f, 1.0f}};
        for (int32_t i = 0; i < 6; ++i)
            Tint(m_Lights.AddPoint(points[i], 1.1f, 2.5f + 0.2f * float(i)), colors[i][0], colors[i][1], colors[i][2]);
        Tint(m_Lights.AddSpot(Vector3f(-0.4f, 0.7f, -1.5f), Vector3f(0.0f, 0.0f, 1.0f), 4.0f, 30.0f, 1.2f), 1.0f, 0.6f, 0.1f);
        Tint(m_Lights.AddSpot(Vector3f(0.5f, -0.1f, -1.5f), Vector3f(0.1f, 0.1f, 1.0f), 4.0f, 40.0f, 1.0f), 0.6f, 0.6f, 1.0f);
    }
    static void Tint(LightData& light, float r, float g, float b)
    {
        light.colorR = r;
        light.colorG = g;
        light.colorB = b;
        TestLights::UpdateDerived(light);
    }

    // Probes on the corners of the cube +/- 0.8 around the origin; each lit by
    // its L0 term alone, red growing with x, green with y, blue with z.
    void AddProbes()
    {
        probe_mesh::BuildCube(m_Probes, Vector3f(0.0f, 0.0f, 0.0f), 0.8f);
        std::fill(m_Probes.bakedSH.begin(), m_Probes.bakedSH.end(), 0.0f);
        for (int32_t p = 0; p < m_Probes.GetProbeCount(); ++p)
            for (int32_t channel = 0; channel < 3; ++channel)
                m_Probes.bakedSH[size_t(p * 27 + channel * 9)] = (p & (1 << channel)) != 0 ? 1.0f : 0.2f;
        m_Quality.probes = &m_Probes;
    }
    // A quad of side kQuadSide x scale centred on the position, as a renderer
    // of that box with the light probe usage.
    TestRenderer& AddQuad(const Vector3f& centre, float scale, uint32_t probeUsage, const ColorRGBA32& color)
    {
        const float half = BatchTestNodes::kQuadSide * 0.5f * scale;
        const AABB box(centre, Vector3f(half, half, 0.01f));
        m_Renderers.push_back(std::make_unique<TestRenderer>(0, box, std::vector<InstanceID>{m_Material->GetInstanceID()}));
        TestRenderer& renderer = *m_Renderers.back();
        renderer.serial = int32_t(m_Renderers.size());
        renderer.SetLightProbeUsage(probeUsage);
        renderer.handle = GetRendererScene().AddRenderer(&renderer);
        m_Corners.push_back({centre.x - half, centre.y - half});
        m_Scales.push_back(scale);
        m_Colors.push_back(color);
        return renderer;
    }

    Camera& MakeCamera() { return MakeGoldenTestCamera("LightsCamera", m_Made); }
    // The camera's cull with its lights and per-object lists, then the
    // forward or vertex-lit loop over the culled nodes drawn as test quads.
    std::vector<uint8_t> Frame(Camera& camera, int32_t path, int32_t& draws)
    {
        GetLightProbeProxyVolumeManager()->Update();
        CullResults results;
        SharedRendererScene* scene =
            CullTestRenderers(camera, results,
                              [&](RenderNode& node, const TestRenderer& renderer)
                              {
                                  const size_t quad = size_t(renderer.serial - 1);
                                  BatchTestNodes::SetQuad(node, m_Corners[quad].first, m_Corners[quad].second, &m_Colors[quad]);
                                  node.worldMatrix.Get(0, 0) = m_Scales[quad];
                                  node.worldMatrix.Get(1, 1) = m_Scales[quad];
                                  // The merged draw moves quads but does not scale them.
                                  node.callbackFlags = m_Scales[quad] == 1.0f ? 1 : 0;
                              });
        m_Gles.BeginBlackFrame();
        GfxDevice& device = m_Gles.Device();
        const int32_t before = device.GetFrameStats().drawCalls;
        CameraRenderLoop& loop = camera.GetRenderLoop();
        CreateRenderLoopContext(camera, *scene, loop);
        camera.SetupRender(GetDefaultPassContext(), kRenderSetTargetAndViewport);
        results.sceneCullParameters.renderingPath = path;
        DoRenderLoop(loop, path, results, nullptr);
        loop.Cleanup();
        draws = device.GetFrameStats().drawCalls - before;
        return m_Gles.EndFrameReadingPixels();
    }

    QuenlarTesting::QuenlarGlesEnvironment m_Gles;
    TwoPixelLights m_Quality;
    Shader* m_Shader = nullptr;
    Material* m_Material = nullptr;
    TestLights m_Lights;
    std::vector<std::unique_ptr<TestRenderer>> m_Renderers;
    std::vector<std::pair<float, float>> m_Corners;
    std::vector<float> m_Scales;
    LightProbes m_Probes;
    LightProbeProxyVolume m_Volume;
    bool m_OwnVolumeManager = false;
    std::vector<ColorRGBA32> m_Colors;
    std::vector<InstanceID> m_Made;
};

// One directional main light, six point and two spot lights over the grid:
// on the forward path the two brightest per quad are pixel lights and up to
// four more vertex lights; on the vertex-lit path eight of the nine light
// each vertex.
TEST_F(LightsGolden, AGridUnderAMainPointAndSpotLightsWithTwoPixelLights)
{
    struct Row
    {
        const char* shader;
        int32_t path;
        const char* golden;
    };
    const Row rows[] = {{"Test/Lit", 1, "grid-forward"}, {"Test/VertexLit", 0, "grid-vertex-lit"}};
    for (const Row& row : rows)
    {
        LoadShader(row.shader);
        AddGrid();
        AddLights();
        Camera& camera = MakeCamera();
        int32_t draws = 0;
        const std::vector<uint8_t> pixels = Frame(camera, row.path, draws);
        EXPECT_GT(draws, 0) << row.golden;
        ExpectGoldenFrame(pixels, kLightsGoldenSide, KORVA_LIGHTS_GOLDEN_DIR, KORVA_LIGHTS_FAILURE_DIR, row.golden);
        ResetScene();
    }
}

// One large quad lit only through a proxy volume of 8 x 8 x 1 cells over the
// probe cube, each fragment reading the coefficient texture: red grows to
// the right, green upwards, in steps of the grid's cells.
TEST_F(LightsGolden, ALargeObjectLitThroughAProxyVolume)
{
    LoadShader("Test/ProbeVolume");
    AddProbes();
    GameObject& holder = *CreateGameObjectWithName("ProbeVolume");
    m_Made.push_back(holder.GetInstanceID());
    m_Volume.gameObject = &holder;
    m_Volume.boundingBoxMode = LightProbeProxyVolume::kCustomBox;
    m_Volume.customBoxSize = Vector3f(1.6f, 1.6f, 0.2f);
    m_Volume.resolutionMode = 1;
    m_Volume.customResolution[0] = 8;
    m_Volume.customResolution[1] = 8;
    m_Volume.customResolution[2] = 1;
    m_Volume.probePositionMode = 1;
    GetLightProbeProxyVolumeManager()->AddVolume(m_Volume);
    TestRenderer& large = AddQuad(Vector3f(0.0f, 0.0f, 0.0f), 12.0f, 2, ColorRGBA32(230, 230, 230, 255));
    large.SetLightProbeVolumeOverride(PPtr<GameObject>(&holder));
    Camera& camera = MakeCamera();
    int32_t draws = 0;
    const std::vector<uint8_t> pixels = Frame(camera, 1, draws);
    EXPECT_EQ(GetLightProbeProxyVolumeManager()->GetShadingRecords().size(), 1u);
    EXPECT_NE(GetCurrentTexture(m_Volume), nullptr);
    EXPECT_TRUE(GetLightProbeProxyVolumeManager()->IsEnabled());
    EXPECT_EQ(GetProxyVolumeIndex(GetLightProbeProxyVolumeManager(), large), 0);
    EXPECT_EQ(draws, 1);
    ExpectGoldenFrame(pixels, kLightsGoldenSide, KORVA_LIGHTS_GOLDEN_DIR, KORVA_LIGHTS_FAILURE_DIR, "proxy-volume");
}

// Five quads lit by the probes interpolated at their centres on the lit
// shader's base pass: two inside cells, one on the cube's right face and two
// outside the hull (above it and past the lower left corner).
TEST_F(LightsGolden, ObjectsLitByInterpolatedProbesInsideOnAFaceAndOutside)
{
    LoadShader("Test/Lit");
    AddProbes();
    const Vector3f positions[5] = {
        {-0.3f, 0.25f, 0.0f}, {0.35f, -0.4f, 0.1f}, {0.8f, 0.3f, 0.0f}, {0.0f, 0.88f, 0.0f}, {-0.88f, -0.88f, 0.0f}};
    for (const Vector3f& position : positions)
        AddQuad(position, 1.6f, 1, ColorRGBA32(255, 255, 255, 255));
    Camera& camera = MakeCamera();
    int32_t draws = 0;
    const std::vector<uint8_t> pixels = Frame(camera, 1, draws);
    EXPECT_EQ(draws, 5);
    ExpectGoldenFrame(pixels, kLightsGoldenSide, KORVA_LIGHTS_GOLDEN_DIR, KORVA_LIGHTS_FAILURE_DIR, "probe-positions");
}
} // namespace
