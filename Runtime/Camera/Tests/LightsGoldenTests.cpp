// Objects lit by test lights on the OpenGL ES device over Mesa (surfaceless
// EGL, llvmpipe, 128 x 128): renderers culled with the camera's lights, their
// nodes drawn as the batch test quads with the lit test shader. Each frame
// equals its golden PNG in Golden/lights/, which records GL_RENDERER and
// GL_VERSION; KORVA_UPDATE_GOLDEN=1 rewrites them after a reviewed change; a
// failure writes the frame and a difference image under the build tree.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraParts.h"
#include "Runtime/Camera/Lights/PerObjectLights.h"
#include "Runtime/Camera/RenderLoops/RenderLoopContext.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/Tests/Common/BatchTestNodes.h"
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
#include "tools/TestSupport/TestLights.h"
#include "tools/TestSupport/TestRenderer.h"

namespace
{
constexpr int32_t kLightsGoldenSide = 128;
constexpr int32_t kGridSide = 8;
constexpr float kGridStep = 0.24f;
constexpr float kGridStart = -0.95f;

// The quality level's pixel light limit of 2.
class TwoPixelLights : public QualityServices
{
public:
    TwoPixelLights() { m_Level.pixelLightCount = 2; }
    const QualityLevelSettings& GetCurrentQualityLevel() override { return m_Level; }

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
    }
    // Empties the renderer scene, the lights, the camera and the shader.
    void ResetScene()
    {
        ResetRendererSceneForTests();
        RegisterTestRendererFills({});
        m_Renderers.clear();
        m_Corners.clear();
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

    Camera& MakeCamera()
    {
        GameObject& gameObject = *CreateGameObjectWithName("LightsCamera");
        m_Made.push_back(gameObject.GetInstanceID());
        gameObject.GetTransform().SetPosition(Vector3f(0.0f, 0.0f, -5.0f));
        auto& camera = *static_cast<Camera*>(AddComponentByName(gameObject, "Camera", nullptr));
        GfxDevice& device = GetGfxDevice();
        RenderSurfaceHandle color = device.GetBackBufferColorSurface();
        camera.SetTargetBuffers(nullptr, 1, &color, device.GetBackBufferDepthSurface(), nullptr);
        camera.SetOrthographic(true);
        camera.SetOrthographicSize(1.0f);
        camera.SetNear(0.3f);
        camera.SetFar(100.0f);
        camera.SetClearFlags(2);
        camera.SetBackgroundColor(ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f));
        return camera;
    }
    // The camera's cull with its lights and per-object lists, then the
    // forward or vertex-lit loop over the culled nodes drawn as test quads.
    std::vector<uint8_t> Frame(Camera& camera, int32_t path, int32_t& draws)
    {
        CullResults results;
        SharedRendererScene* scene =
            CullTestRenderers(camera, results,
                              [&](RenderNode& node, const TestRenderer& renderer)
                              {
                                  const size_t quad = size_t(renderer.serial - 1);
                                  BatchTestNodes::SetQuad(node, m_Corners[quad].first, m_Corners[quad].second, &m_Colors[quad]);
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
} // namespace
