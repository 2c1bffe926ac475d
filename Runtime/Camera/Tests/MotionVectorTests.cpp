// The camera's motion-vector texture on the OpenGL ES device over Mesa
// (surfaceless EGL, llvmpipe, 128 x 128) with the built-in motion-vector
// shader: test quads whose last-frame matrices the test sets, under the
// goldens' orthographic camera, the texture read back and compared with the
// motion the test computes, within half-float precision.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraParts.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/RenderLoops/MotionVectors.h"
#include "Runtime/Camera/RenderLoops/RenderLoopContext.h"
#include "Runtime/Camera/RenderLoops/RenderPipelineProperties.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/Tests/Common/BatchTestNodes.h"
#include "Runtime/Camera/Tests/Common/GoldenTestCamera.h"
#include "Runtime/Camera/Tests/Common/RenderTextureServices.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GfxDevice/Geometry/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Image/ImageReference.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/ManagerTable/ManagerContext.h"
#include "Runtime/Objects/ObjectFactory.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Quenlar/Tests/QuenlarGlesEnvironment.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Tests/BakedShaderLoad.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Transform/Transform.h"
#include "tools/TestSupport/TestRenderer.h"

namespace
{
constexpr int32_t kSide = 128;
// Half floats near 0.1 step by 2^-14; the rasterised matrices add a little.
constexpr float kHalfTolerance = 2e-4f;
constexpr float kQuadScale = 4.0f;

struct MotionQuad
{
    // World translation now and in the last frame, of a quad of side
    // kQuadSide x kQuadScale.
    Vector3f position;
    Vector3f previous;
    uint32_t flags;
    ColorRGBA32 color{255, 255, 255, 255};
};

class MotionVectorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Gles.Start(kGLLevelES3, kSide)) << m_Gles.Shell().GetLastError();
        ResetDynamicVBOFramesForTests();
        StartRenderTextureServices();
        m_Fills.finish = [this](RenderNode& node, const TestRenderer& renderer)
        {
            const MotionQuad& quad = m_Quads[size_t(renderer.serial - 1)];
            BatchTestNodes::SetQuad(node, quad.position.x, quad.position.y, &quad.color);
            node.worldMatrix.Get(0, 0) = kQuadScale;
            node.worldMatrix.Get(1, 1) = kQuadScale;
            node.previousWorldMatrix = node.worldMatrix;
            node.previousWorldMatrix.Get(0, 3) = quad.previous.x;
            node.previousWorldMatrix.Get(1, 3) = quad.previous.y;
            node.data.flags = (node.data.flags & ~uint32_t(kNodeMotionVectorMask | kNodeOwnLastPositions)) | quad.flags;
            node.callbackFlags = 0;
        };
        RegisterTestRendererFills(m_Fills);
        m_Graphics = static_cast<GraphicsSettings*>(
            CreateObjectFromClassRecord(&GraphicsSettings::GetClassRecordStatic(), 0, MemLabel::BaseObject, kCreateObjectDefault));
        m_Graphics->ResetToDefaults();
        SetGameManagerInTable(GraphicsSettings::kManagerTableIndex, m_Graphics);
        std::string error;
        Shader* motion = LoadBakedShaderForTest(KORVA_BUILTIN_SHADER_FILE, "Hidden/Internal-MotionVectors", error);
        ASSERT_NE(motion, nullptr) << error;
        m_Objects.push_back(motion);
        m_Graphics->GetBuiltinShaderSettings(GraphicsSettings::kMotionVectors).m_Shader.instanceID = motion->GetInstanceID();
        m_Plain = Load("Test/Lit");
        m_OwnPass = Load("Test/MotionFlags");
        // The depth pass is not drawn here: a texture of this device cleared
        // to the far plane stands in for it.
        m_FarDepth = MakeTarget(4, 0, 1);
        ASSERT_NE(m_FarDepth, nullptr);
        GetDefaultPassContext().properties.SetTexture(GetRenderPipelineProperties().cameraDepthTexture.index, m_FarDepth);
    }
    // Empties the renderer scene and destroys the cameras.
    void ResetScene()
    {
        ResetRendererSceneForTests();
        RegisterTestRendererFills(m_Fills);
        m_Renderers.clear();
        m_Quads.clear();
        for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
            if (Object* object = Object::IDToPointer(*it))
                DestroyObjectHighLevel(object, false);
        m_Made.clear();
    }
    void TearDown() override
    {
        RenderTexture::SetActive(nullptr);
        ResetScene();
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            DestroySingleObject(*it);
        SetGameManagerInTable(GraphicsSettings::kManagerTableIndex, nullptr);
        DestroySingleObject(m_Graphics);
        UnregisterTestRendererFills();
        DestroyJobSystem();
        StopRenderTextureServices();
        ResetDynamicVBOFramesForTests();
    }
    // A square render texture in the default format; the test destroys it.
    RenderTexture* MakeTarget(int32_t side, int32_t depthFormat, int32_t antiAliasing)
    {
        auto* target = static_cast<RenderTexture*>(
            Object::AllocateAndAssignInstanceID(ProduceObject<RenderTexture>(MemLabel::BaseObject, kCreateObjectDefault)));
        target->ResetToDefaults();
        target->SetWidth(side);
        target->SetHeight(side);
        target->SetColorFormat(GetGfxDevice().GetDefaultRTFormat());
        target->SetDepthFormat(depthFormat);
        target->SetAntiAliasing(antiAliasing);
        target->AwakeAfterLoad(kInstantiateOrCreateFromCode);
        m_Objects.push_back(target);
        return target->Create() ? target : nullptr;
    }
    Material* Load(const char* name)
    {
        std::string error;
        Shader* shader = LoadBakedShaderForTest(KORVA_SETTINGS_SHADER_FILE, name, error);
        EXPECT_NE(shader, nullptr) << error;
        if (shader == nullptr)
            return nullptr;
        m_Objects.push_back(shader);
        Material* material = Material::CreateMaterial(shader, 0);
        m_Objects.push_back(material);
        return material;
    }
    // A quad centred on the position, moved from the previous one.
    void AddQuad(const Vector2f& centre, const Vector2f& previousCentre, uint32_t flags, Material& material)
    {
        const float half = BatchTestNodes::kQuadSide * kQuadScale * 0.5f;
        m_Quads.push_back(
            {Vector3f(centre.x - half, centre.y - half, 0.0f), Vector3f(previousCentre.x - half, previousCentre.y - half, 0.0f), flags});
        const AABB box(Vector3f(centre.x, centre.y, 0.0f), Vector3f(half, half, 0.01f));
        m_Renderers.push_back(std::make_unique<TestRenderer>(0, box, std::vector<InstanceID>{material.GetInstanceID()}));
        TestRenderer& renderer = *m_Renderers.back();
        renderer.serial = int32_t(m_Renderers.size());
        renderer.handle = GetRendererScene().AddRenderer(&renderer);
    }
    // The camera's last-frame view-projection at its position, then moved.
    Camera& MakeCamera(uint32_t depthTextureMode, const Vector2f& move)
    {
        Camera& camera = MakeGoldenTestCamera("MotionCamera", m_Made);
        camera.SetDepthTextureMode(depthTextureMode);
        camera.ResetPreviousViewProjectionMatrix();
        camera.GetGameObject().GetTransform().SetPosition(Vector3f(move.x, move.y, -5.0f));
        return camera;
    }
    // One render through the loop; the motion texture's red and green, one
    // pair a pixel from the bottom row up, or nothing without the texture.
    std::vector<float> Render(Camera& camera, int32_t& draws, int32_t* depthFormat = nullptr)
    {
        CullResults results;
        SharedRendererScene* scene = CullTestRenderers(camera, results, [](RenderNode&, const TestRenderer&) {});
        m_Gles.BeginBlackFrame();
        RenderTexture::SetActive(m_FarDepth);
        GetGfxDevice().Clear(kGfxClearColor, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f), 1.0f, 0);
        RenderTexture::SetActive(nullptr);
        const int32_t before = m_Gles.Device().GetFrameStats().drawCalls;
        CameraRenderLoop& loop = camera.GetRenderLoop();
        CreateRenderLoopContext(camera, *scene, loop);
        camera.SetupRender(GetDefaultPassContext(), kRenderSetTargetAndViewport);
        results.sceneCullParameters.renderingPath = 1;
        DoRenderLoop(loop, 1, results, nullptr);
        draws = m_Gles.Device().GetFrameStats().drawCalls - before;
        std::vector<float> motion;
        if (RenderTexture* texture = loop.GetTempTexture(kMotionVectorTextureSlot))
        {
            EXPECT_EQ(texture->GetColorFormat(), kMotionVectorTextureFormat);
            if (depthFormat != nullptr)
                *depthFormat = texture->GetDepthFormat();
            RenderTexture::SetActive(texture);
            std::vector<float> rgba(size_t(kSide) * kSide * 4);
            ImageReference image(kSide, kSide, kSide * 16, kTexFormatRGBAFloat, reinterpret_cast<uint8_t*>(rgba.data()));
            EXPECT_TRUE(GetGfxDevice().ReadbackImage(image, 0, 0, kSide, kSide, 0, 0));
            for (size_t i = 0; i < rgba.size(); i += 4)
            {
                motion.push_back(rgba[i]);
                motion.push_back(rgba[i + 1]);
            }
        }
        loop.Cleanup();
        m_Gles.EndFrameReadingPixels();
        return motion;
    }
    // The pixel at viewport (u, v).
    static Vector2f At(const std::vector<float>& motion, float u, float v)
    {
        const size_t x = size_t(u * kSide);
        const size_t y = size_t(v * kSide);
        const size_t i = (y * kSide + x) * 2;
        return Vector2f(motion[i], motion[i + 1]);
    }

    QuenlarTesting::QuenlarGlesEnvironment m_Gles;
    TestRendererFills m_Fills;
    GraphicsSettings* m_Graphics = nullptr;
    Material* m_Plain = nullptr;
    Material* m_OwnPass = nullptr;
    RenderTexture* m_FarDepth = nullptr;
    std::vector<MotionQuad> m_Quads;
    std::vector<std::unique_ptr<TestRenderer>> m_Renderers;
    std::vector<InstanceID> m_Made;
    std::vector<Object*> m_Objects;
};

constexpr uint32_t Mode(uint32_t mode)
{
    return mode << kNodeMotionVectorShift;
}

#define EXPECT_MOTION(expected, actual, what)                                                                                              \
    do                                                                                                                                     \
    {                                                                                                                                      \
        EXPECT_NEAR((actual).x, (expected).x, kHalfTolerance) << (what);                                                                   \
        EXPECT_NEAR((actual).y, (expected).y, kHalfTolerance) << (what);                                                                   \
    } while (0)

// Under the orthographic camera over -1 to 1 a world offset d moves a point
// by d / 2 in viewport units, this frame's position less the last. Each row
// renders one quad over the centre and reads the centre and a pixel beside
// the quad; a drawn object adds one draw to the forward draw and the camera
// quad. The own pass writes (_HasLastPositionData, _ForceNoMotion).
TEST_F(MotionVectorTest, ObjectsAndTheCameraGiveTheMotionOfTheirOffsets)
{
    struct Row
    {
        const char* name;
        Vector2f previousCentre;
        uint32_t flags;
        bool ownPass;
        Vector2f cameraMove;
        uint32_t depthTextureMode;
        bool texture;
        int32_t draws;
        Vector2f centre;
        Vector2f beside;
    };
    const Vector2f still(0.0f, 0.0f);
    const Vector2f moved(0.08f, 0.04f);
    const Vector2f cameraMotion(-0.04f, -0.02f);
    const Row rows[] = {
        {"a quad moved by (0.1, -0.06)", {-0.1f, 0.06f}, Mode(1), false, still, 5, true, 3, {0.05f, -0.03f}, still},
        {"a still quad in mode 1 under a moved camera", still, Mode(1), false, moved, 5, true, 2, cameraMotion, cameraMotion},
        {"a moved quad in mode 0", {-0.1f, 0.06f}, Mode(0), false, still, 5, true, 2, still, still},
        {"a still quad in mode 2", still, Mode(2), false, moved, 5, true, 3, still, cameraMotion},
        {"a still quad with its own pass", still, Mode(1), true, moved, 5, true, 3, still, cameraMotion},
        {"its own pass in mode 2", still, Mode(2), true, moved, 5, true, 3, {0.0f, 1.0f}, cameraMotion},
        {"its own pass with last positions in mode 2",
         still,
         Mode(2) | kNodeOwnLastPositions,
         true,
         moved,
         5,
         true,
         3,
         {1.0f, 1.0f},
         cameraMotion},
        {"last positions without its own pass", still, Mode(1) | kNodeOwnLastPositions, false, still, 5, true, 3, still, still},
        {"depth-texture mode 4 alone", {-0.1f, 0.06f}, Mode(1), false, moved, 4, false, 1, still, still},
        {"depth-texture mode 1 alone", {-0.1f, 0.06f}, Mode(1), false, moved, 1, false, 1, still, still},
    };
    for (const Row& row : rows)
    {
        AddQuad(Vector2f(0.0f, 0.0f), row.previousCentre, row.flags, row.ownPass ? *m_OwnPass : *m_Plain);
        Camera& camera = MakeCamera(row.depthTextureMode, row.cameraMove);
        int32_t draws = 0;
        const std::vector<float> motion = Render(camera, draws);
        EXPECT_EQ(draws, row.draws) << row.name;
        ASSERT_EQ(motion.size(), row.texture ? size_t(kSide) * kSide * 2 : 0u) << row.name;
        if (row.texture)
        {
            EXPECT_MOTION(row.centre, At(motion, 0.5f, 0.5f), row.name);
            EXPECT_MOTION(row.beside, At(motion, 0.1f, 0.9f), row.name);
        }
        ResetScene();
    }
}

// Quads of one material share the pass applied for the first: each still
// reads its own last position and its own _ForceNoMotion.
TEST_F(MotionVectorTest, QuadsOfOneMaterialEachGiveTheirOwnMotion)
{
    AddQuad(Vector2f(-0.5f, 0.0f), Vector2f(-0.6f, 0.06f), Mode(1), *m_Plain);
    AddQuad(Vector2f(0.0f, 0.0f), Vector2f(0.04f, -0.1f), Mode(1), *m_Plain);
    AddQuad(Vector2f(0.5f, 0.0f), Vector2f(0.4f, 0.0f), Mode(2), *m_Plain);
    AddQuad(Vector2f(0.0f, 0.5f), Vector2f(0.0f, 0.56f), Mode(1), *m_Plain);
    int32_t draws = 0;
    const std::vector<float> motion = Render(MakeCamera(5, Vector2f(0.0f, 0.0f)), draws);
    ASSERT_EQ(motion.size(), size_t(kSide) * kSide * 2);
    EXPECT_MOTION(Vector2f(0.05f, -0.03f), At(motion, 0.25f, 0.5f), "the left quad");
    EXPECT_MOTION(Vector2f(-0.02f, 0.05f), At(motion, 0.5f, 0.5f), "the middle quad");
    EXPECT_MOTION(Vector2f(0.0f, 0.0f), At(motion, 0.75f, 0.5f), "the quad in mode 2");
    EXPECT_MOTION(Vector2f(0.0f, -0.03f), At(motion, 0.5f, 0.75f), "the upper quad");
}
} // namespace

namespace
{
// A camera drawing into a texture of its own shares that texture's depth
// with the motion vectors (the camera pass over it); an antialiased one
// cannot be shared, so the motion texture takes a depth buffer of its own
// and the pass that writes it. The moved quad shows its motion either way.
TEST_F(MotionVectorTest, AnAntialiasedTargetGivesTheTextureItsOwnDepth)
{
    struct Row
    {
        int32_t antiAliasing;
        int32_t motionDepthFormat;
    };
    for (const Row row : {Row{1, 0}, Row{2, 2}})
    {
        RenderTexture* target = MakeTarget(kSide, 2, row.antiAliasing);
        ASSERT_NE(target, nullptr);
        AddQuad(Vector2f(0.0f, 0.0f), Vector2f(-0.1f, 0.06f), Mode(1), *m_Plain);
        Camera& camera = MakeCamera(5, Vector2f(0.0f, 0.0f));
        camera.SetTargetTexture(target);
        int32_t draws = 0;
        int32_t depthFormat = -1;
        const std::vector<float> motion = Render(camera, draws, &depthFormat);
        EXPECT_EQ(depthFormat, row.motionDepthFormat) << row.antiAliasing;
        EXPECT_EQ(draws, 3) << row.antiAliasing;
        ASSERT_EQ(motion.size(), size_t(kSide) * kSide * 2);
        EXPECT_MOTION(Vector2f(0.05f, -0.03f), At(motion, 0.5f, 0.5f), row.antiAliasing);
        EXPECT_MOTION(Vector2f(0.0f, 0.0f), At(motion, 0.1f, 0.9f), row.antiAliasing);
        ResetScene();
    }
}
} // namespace
