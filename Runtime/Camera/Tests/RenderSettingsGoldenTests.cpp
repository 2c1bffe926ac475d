// The render settings' effects on the OpenGL ES device over Mesa (surfaceless
// EGL, llvmpipe, 128 x 128): skies of the active scene's render settings drawn
// by cameras that clear with the skybox. Each frame equals its golden PNG in
// Golden/settings/, which records GL_RENDERER and GL_VERSION;
// KORVA_UPDATE_GOLDEN=1 rewrites them after a reviewed change; a failure
// writes the frame and a difference image under the build tree.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraParts.h"
#include "Runtime/Camera/RenderLoops/RenderLoopContext.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/Skybox.h"
#include "Runtime/EngineClasses/Tests/Common/EngineClassesEnvironment.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GfxDevice/Geometry/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/Tests/GoldenFrame.h"
#include "Runtime/Lifecycle/AddComponent.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/ManagerTable/ManagerContext.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Quenlar/Tests/QuenlarGlesEnvironment.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Tests/BakedShaderLoad.h"
#include "Runtime/Transform/Transform.h"
#include "cmake/TestMain/TestEnvironment.h"
#include "tools/TestSupport/LogCapture.h"

namespace
{
const ::testing::Environment* const s_SettingsGoldenEnvironment = KORVA_TEST_ENVIRONMENT(new EngineClassesEnvironment);

constexpr int32_t kSettingsGoldenSide = 128;
constexpr float kDegrees = 0.017453292f;

class RenderSettingsGolden : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Gles.Start(kGLLevelES3, kSettingsGoldenSide)) << m_Gles.Shell().GetLastError();
        ResetDynamicVBOFramesForTests();
        LogCapture quiet; // no "Soft.psd" without a resource file
        m_Settings = static_cast<RenderSettings*>(
            CreateObjectFromClassRecord(&RenderSettings::GetClassRecordStatic(), 0, MemLabel::BaseObject, kCreateObjectDefault));
        m_Settings->ResetToDefaults();
        SetGameManagerInTable(RenderSettings::kManagerTableIndex, m_Settings);
    }
    void TearDown() override
    {
        SetGameManagerInTable(RenderSettings::kManagerTableIndex, nullptr);
        for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
            if (Object* object = Object::IDToPointer(*it))
                DestroyObjectHighLevel(object, false);
        for (Object* object : m_Objects)
            DestroySingleObject(object);
        if (m_Settings != nullptr)
            DestroySingleObject(m_Settings);
        ReleaseSkyboxBuffers();
        ResetDynamicVBOFramesForTests();
    }

    Material* SkyMaterial(const char* shaderName)
    {
        std::string error;
        Shader* shader = LoadBakedShaderForTest(KORVA_SETTINGS_SHADER_FILE, shaderName, error);
        EXPECT_NE(shader, nullptr) << error;
        if (shader == nullptr)
            return nullptr;
        m_Objects.push_back(shader);
        Material* material = Material::CreateMaterial(shader, 0);
        m_Objects.insert(m_Objects.begin(), material);
        return material;
    }
    // A camera at the origin turned by yaw (about y) then pitch (about x),
    // in degrees, into the viewport rectangle.
    Camera& MakeCamera(float yaw, float pitch, const Rectf& viewport, bool orthographic = false)
    {
        GameObject& gameObject = *CreateGameObjectWithName("SkyCamera");
        m_Made.push_back(gameObject.GetInstanceID());
        gameObject.GetTransform().SetRotation(EulerToQuaternion(Vector3f(pitch * kDegrees, yaw * kDegrees, 0.0f)));
        auto& camera = *static_cast<Camera*>(AddComponentByName(gameObject, "Camera", nullptr));
        GfxDevice& device = GetGfxDevice();
        RenderSurfaceHandle color = device.GetBackBufferColorSurface();
        camera.SetTargetBuffers(nullptr, 1, &color, device.GetBackBufferDepthSurface(), nullptr);
        camera.SetOrthographic(orthographic);
        camera.SetOrthographicSize(1.0f);
        camera.SetNear(0.3f);
        camera.SetFar(100.0f);
        camera.SetNormalizedViewportRect(viewport);
        camera.SetBackgroundColor(ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f));
        camera.SetClearFlags(1);
        return camera;
    }
    void RenderCamera(Camera& camera)
    {
        CameraRenderLoop& loop = camera.GetRenderLoop();
        auto* context = new RenderLoopContext();
        context->camera = &camera;
        context->owner = &loop;
        context->nodeQueue = &m_Queue;
        context->commandBufferQueue = &m_Queue;
        loop.context = context;
        camera.SetupRender(GetDefaultPassContext(), kRenderSetTargetAndViewport);
        CullResults results;
        results.sceneCullParameters.renderingPath = 1;
        DoRenderLoop(loop, 1, results, nullptr);
        loop.Cleanup();
    }
    std::vector<uint8_t> Frame(const std::vector<Camera*>& cameras, int32_t& vertices, int32_t& draws)
    {
        m_Gles.BeginBlackFrame();
        GfxDevice& device = m_Gles.Device();
        const GfxDeviceStats before = device.GetFrameStats();
        for (Camera* camera : cameras)
            RenderCamera(*camera);
        vertices = device.GetFrameStats().vertices - before.vertices;
        draws = device.GetFrameStats().drawCalls - before.drawCalls;
        return m_Gles.EndFrameReadingPixels();
    }

    QuenlarTesting::QuenlarGlesEnvironment m_Gles;
    RenderSettings* m_Settings = nullptr;
    std::vector<Object*> m_Objects;
    std::vector<InstanceID> m_Made;
    RenderNodeQueue m_Queue;
};

TEST_F(RenderSettingsGolden, ASixSidedSkyDrawsEachFaceWithItsPass)
{
    Material* sky = SkyMaterial("Test/SixSidedSky");
    ASSERT_NE(sky, nullptr);
    m_Settings->m_SkyboxMaterial.instanceID = sky->GetInstanceID();
    // Looking down a corner of the cube, so that three faces show.
    Camera& camera = MakeCamera(45.0f, -35.0f, Rectf(0.0f, 0.0f, 1.0f, 1.0f));
    int32_t vertices = 0, draws = 0;
    const std::vector<uint8_t> pixels = Frame({&camera}, vertices, draws);
    EXPECT_EQ(vertices, 36) << "six faces of six vertices";
    EXPECT_EQ(draws, 6);
    ExpectGoldenFrame(pixels, kSettingsGoldenSide, KORVA_SETTINGS_GOLDEN_DIR, KORVA_SETTINGS_FAILURE_DIR, "sky-six-sided");
}

TEST_F(RenderSettingsGolden, ASphereSkyFromThreeDirectionsAndAnOrthographicCamera)
{
    Material* sky = SkyMaterial("Test/DirectionSky");
    ASSERT_NE(sky, nullptr);
    m_Settings->m_SkyboxMaterial.instanceID = sky->GetInstanceID();
    Camera& forward = MakeCamera(0.0f, 0.0f, Rectf(0.0f, 0.0f, 0.5f, 0.5f));
    Camera& up = MakeCamera(0.0f, -60.0f, Rectf(0.5f, 0.0f, 0.5f, 0.5f));
    Camera& back = MakeCamera(135.0f, 20.0f, Rectf(0.0f, 0.5f, 0.5f, 0.5f));
    Camera& orthographic = MakeCamera(-90.0f, 0.0f, Rectf(0.5f, 0.5f, 0.5f, 0.5f), true);
    int32_t vertices = 0, draws = 0;
    const std::vector<uint8_t> pixels = Frame({&forward, &up, &back, &orthographic}, vertices, draws);
    std::vector<SkySphereVertex> sphere;
    BuildSkySphereVertices(sphere);
    EXPECT_EQ(draws, 4) << "one sphere per camera, the orthographic one too";
    EXPECT_EQ(vertices, 4 * int32_t(sphere.size()));
    ExpectGoldenFrame(pixels, kSettingsGoldenSide, KORVA_SETTINGS_GOLDEN_DIR, KORVA_SETTINGS_FAILURE_DIR, "sky-sphere");

    // After the device's resource clean-up the next draw rebuilds the same sphere.
    ReleaseSkyboxBuffers();
    const std::vector<uint8_t> again = Frame({&forward, &up, &back, &orthographic}, vertices, draws);
    EXPECT_TRUE(again == pixels) << "the rebuilt sky differs";
}

TEST_F(RenderSettingsGolden, WithoutASkyboxMaterialTheSkyClearIsTheColour)
{
    Camera& camera = MakeCamera(0.0f, 0.0f, Rectf(0.0f, 0.0f, 1.0f, 1.0f));
    camera.SetBackgroundColor(ColorRGBAf(0.2f, 0.4f, 0.6f, 1.0f));
    int32_t vertices = 0, draws = 0;
    const std::vector<uint8_t> pixels = Frame({&camera}, vertices, draws);
    EXPECT_EQ(draws, 0);
    ASSERT_EQ(pixels.size(), size_t(kSettingsGoldenSide * kSettingsGoldenSide * 4));
    EXPECT_EQ(pixels[0], 51);
    EXPECT_EQ(pixels[1], 102);
    EXPECT_EQ(pixels[2], 153);
}
} // namespace
