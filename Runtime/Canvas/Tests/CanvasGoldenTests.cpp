// An overlay canvas drawn on the OpenGL ES device over Mesa (surfaceless EGL,
// llvmpipe, 128 x 128) through the canvas module's frame steps and hooks,
// with the default UI material that korva-data's built-in shaders give. Each
// frame equals Golden/<name>.png byte for byte; the goldens record
// GL_RENDERER and GL_VERSION. KORVA_UPDATE_GOLDEN=1 rewrites them after a
// review; a failure writes the frame and a difference image under the build
// tree.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Canvas/Canvas.h"
#include "Runtime/Canvas/CanvasGroup.h"
#include "Runtime/Canvas/CanvasModule.h"
#include "Runtime/Canvas/CanvasPage.h"
#include "Runtime/Canvas/CanvasDrawing.h"
#include "Runtime/Canvas/CanvasRenderer.h"
#include "Runtime/Canvas/Tests/Common/CanvasRecordingCameras.h"
#include "Runtime/CoreSteps/CoreFrameSteps.h"
#include "Runtime/EngineClasses/Tests/Common/EngineClassesEnvironment.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GfxDevice/GfxDeviceStats.h"
#include "Runtime/GfxDevice/Geometry/VertexFormat.h"
#include "Runtime/GfxDevice/opengles/Tests/GoldenFrame.h"
#include "Runtime/Lifecycle/AddComponent.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Persistence/PersistentManager.h"
#include "Runtime/Player/PlayerLoopCallbacks.h"
#include "Runtime/Player/ScreenManager.h"
#include "Runtime/Renderers/RendererPage.h"
#include "Runtime/Resources/BuiltinResourceManager.h"
#include "Runtime/Shaders/Core/FastPropertyName.h"
#include "Runtime/Shaders/Core/ShaderTextureQueries.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Quenlar/Tests/QuenlarGlesEnvironment.h"
#include "Runtime/Shaders/Materials/MaterialHooks.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderAssetHooks.h"
#include "Runtime/ManagerTable/ManagerContext.h"
#include "Runtime/Persistence/PersistentManager.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TexturePage.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/UI/RectTransform.h"
#include "cmake/TestMain/TestEnvironment.h"
#include "tools/DataTool/DataTool.h"
#include "tools/TestSupport/DefaultResources/DefaultResourcesGlesFixture.h"

namespace
{
const ::testing::Environment* const s_CanvasGoldenEnvironment = KORVA_TEST_ENVIRONMENT(new EngineClassesEnvironment);
constexpr int32_t kSide = 128;

// Built-in shaders as a player finds them, in korva-data's default
// resources; the overlay sizes itself to the frame's screen.
class CanvasGoldenTests : public DefaultResourcesGlesFixture
{
protected:
    void SetUp() override
    {
        DefaultResourcesGlesFixture::SetUp();
        RegisterCanvasModule();
    }
    void TearDown() override
    {
        // Whole trees first, as a scene goes: the fixture's own sweep takes
        // components one by one.
        for (auto it = m_Roots.rbegin(); it != m_Roots.rend(); ++it)
            if (Object* object = Object::IDToPointer(*it))
                DestroyObjectHighLevel(object, false);
        RemoveCanvasModule();
        DefaultResourcesGlesFixture::TearDown();
    }

    static int32_t Property(const char* name)
    {
        FastPropertyName property;
        property.Init(name);
        return property.index;
    }

    // A node under the parent, its rect transform centred at (x, y) of the
    // parent's centre.
    GameObject& Node(const char* name, GameObject* parent, float x, float y, const char* component = nullptr)
    {
        GameObject& node = *CreateGameObjectWithComponents(name, "RectTransform", component, nullptr);
        if (parent == nullptr)
            m_Roots.push_back(node.GetInstanceID());
        else
            node.QueryTransform()->SetParent(parent->QueryTransform(), Transform::kWorldPositionStays);
        node.QueryTransform()->SetLocalPosition(Vector3f(x, y, 0.0f));
        return node;
    }

    // A quad mesh of the size about its centre: white vertices, UVs over the
    // whole texture.
    Mesh& Quad(float width, float height)
    {
        auto* mesh =
            static_cast<Mesh*>(Object::AllocateAndAssignInstanceID(ProduceObject<Mesh>(MemLabel::BaseObject, kCreateObjectDefault)));
        const float w = width * 0.5f, h = height * 0.5f;
        const Vector3f positions[4] = {{-w, -h, 0.0f}, {-w, h, 0.0f}, {w, h, 0.0f}, {w, -h, 0.0f}};
        const ColorRGBA32 colors[4] = {ColorRGBA32(255, 255, 255, 255), ColorRGBA32(255, 255, 255, 255), ColorRGBA32(255, 255, 255, 255),
                                       ColorRGBA32(255, 255, 255, 255)};
        const float uvs[8] = {0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f};
        const uint16_t indices[6] = {0, 1, 2, 2, 3, 0};
        mesh->SetVertices(positions, 4);
        mesh->SetColors32(colors, 4);
        mesh->SetUv(0, uvs, 2, 4);
        mesh->SetIndices(indices, 6, 0, 0, Mesh::kIndices16Bit);
        return *mesh;
    }

    // An element: a canvas renderer drawing a quad in the material and colour,
    // with a white texture as the UI library gives an untextured graphic.
    UI::CanvasRenderer& Element(const char* name, GameObject& parent, float x, float y, float width, float height, Material& material,
                                const ColorRGBAf& color)
    {
        GameObject& node = Node(name, &parent, x, y, "CanvasRenderer");
        auto& renderer = *static_cast<UI::CanvasRenderer*>(node.QueryComponentByType(UI::CanvasRenderer::GetClassRecordStatic()));
        CanvasPage& page = GetCanvasPage();
        page.SetMesh(renderer, &Quad(width, height));
        page.SetMaterialCount(renderer, 1);
        page.SetMaterial(renderer, &material, 0);
        page.SetColor(renderer, color);
        page.SetTexture(renderer, &White());
        return renderer;
    }

    // An 8 x 8 texture, point filtered: light and dark blue 2 x 2 checks, or white.
    Texture2D& MakeTexture(bool checked)
    {
        auto* texture = static_cast<Texture2D*>(
            Object::AllocateAndAssignInstanceID(ProduceObject<Texture2D>(MemLabel::BaseObject, kCreateObjectDefault)));
        EXPECT_TRUE(texture->InitTexture(8, 8, kTexFormatRGBA32, 0));
        texture->GetSettings().m_FilterMode = 0;
        uint8_t* pixels = texture->GetTextureData()->GetData();
        for (int32_t y = 0; y < 8; ++y)
        {
            for (int32_t x = 0; x < 8; ++x)
            {
                uint8_t* p = pixels + (y * 8 + x) * 4;
                const bool light = !checked || ((x / 2) + (y / 2)) % 2 == 0;
                p[0] = light ? 255 : 40;
                p[1] = light ? 255 : 40;
                p[2] = light ? 255 : 160;
                p[3] = 255;
            }
        }
        texture->Apply(false, false);
        return *texture;
    }
    Texture2D& White()
    {
        if (m_White == nullptr)
            m_White = &MakeTexture(false);
        return *m_White;
    }

    struct FrameStats
    {
        int32_t setPasses;
        int32_t draws;
        int32_t batches;
    };
    // One frame through the module's steps and hooks: the canvas update slot,
    // the render hooks, the camera hooks and display 0's overlays.
    std::vector<uint8_t> Frame(FrameStats& stats)
    {
        PlayerLoopCallbacks& loop = GetPlayerLoopCallbacks();
        if (PlayerLoopStep step = loop.steps[PlayerLoopSlot::CanvasUpdate])
            step();
        CallModuleRenderHooks();
        CallCanvasCameraHooks();
        m_Gles.BeginBlackFrame();
        GfxDevice& device = m_Gles.Device();
        const GfxDeviceStats before = device.GetFrameStats();
        CallOverlayCanvasHook(0);
        const GfxDeviceStats& after = device.GetFrameStats();
        stats = {after.setPassCalls - before.setPassCalls, after.drawCalls - before.drawCalls, after.batches - before.batches};
        return m_Gles.EndFrameReadingPixels();
    }

    // The scene: three quads in two materials (one textured), a group
    // at alpha 0.5 over two of them, a rect-clipped panel, a nested canvas
    // that overrides sorting and a renderer with a pop instruction.
    struct Scene
    {
        UI::Canvas* canvas = nullptr;
        UI::CanvasRenderer* red = nullptr;
        UI::CanvasRenderer* green = nullptr;
    };
    Scene BuildScene(int32_t mode)
    {
        Scene scene;
        Material& plain = *UI::Canvas::GetDefaultCanvasMaterial();
        EXPECT_STREQ(plain.GetShader()->GetName(), "UI/Default");
        Material& tinted = *Material::CreateCopy(plain, 0);
        tinted.SetColor(Property("_Color"), ColorRGBAf(1.0f, 0.85f, 0.4f, 1.0f));
        // The pop's material lets what it closes show through.
        Material& veil = *Material::CreateCopy(plain, 0);
        veil.SetColor(Property("_Color"), ColorRGBAf(1.0f, 1.0f, 1.0f, 0.5f));
        CanvasPage& page = GetCanvasPage();

        GameObject& root = Node("Canvas", nullptr, 0.0f, 0.0f, "Canvas");
        auto& canvas = *static_cast<UI::Canvas*>(root.QueryComponentByType(UI::Canvas::GetClassRecordStatic()));
        canvas.SetEnabled(false);
        canvas.SetRenderMode(mode);
        canvas.SetEnabled(true);

        // Canvas space is centred: -64 to 64 on both axes.
        scene.red = &Element("Red", root, -36.0f, 28.0f, 40.0f, 40.0f, plain, ColorRGBAf(1.0f, 0.2f, 0.2f, 1.0f));
        GameObject& group = Node("Group", &root, 0.0f, 0.0f, "CanvasGroup");
        page.SetAlpha(*group.QueryComponentByType(UI::CanvasGroup::GetClassRecordStatic()), 0.5f);
        UI::CanvasRenderer& textured = Element("Textured", group, -20.0f, 12.0f, 40.0f, 40.0f, plain, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
        page.SetTexture(textured, &MakeTexture(true));
        scene.green = &Element("Green", group, 4.0f, 36.0f, 40.0f, 32.0f, tinted, ColorRGBAf(0.2f, 1.0f, 0.3f, 1.0f));
        // A panel clipped to the lower right quarter's inner part.
        UI::CanvasRenderer& clipped = Element("Clipped", root, 24.0f, -24.0f, 64.0f, 64.0f, plain, ColorRGBAf(0.3f, 0.4f, 1.0f, 1.0f));
        page.EnableRectClipping(clipped, Rectf(8.0f, -52.0f, 44.0f, 36.0f));
        // The nested canvas draws after the root's elements though it comes first.
        GameObject& nestedNode = Node("Nested", &root, -30.0f, -30.0f, "Canvas");
        auto& nested = *static_cast<UI::Canvas*>(nestedNode.QueryComponentByType(UI::Canvas::GetClassRecordStatic()));
        nested.SetOverrideSorting(true);
        nested.SetSortingOrder(1);
        Element("OnTop", nestedNode, 0.0f, 0.0f, 24.0f, 24.0f, plain, ColorRGBAf(1.0f, 1.0f, 0.0f, 1.0f));
        // A frame whose pop draws its quad again, half transparent, over its child.
        UI::CanvasRenderer& frame = Element("Frame", root, 40.0f, 40.0f, 36.0f, 36.0f, plain, ColorRGBAf(0.9f, 0.3f, 0.9f, 1.0f));
        Element("Inner", *frame.GetGameObjectPtr(), 0.0f, 0.0f, 20.0f, 20.0f, plain, ColorRGBAf(0.1f, 0.9f, 0.9f, 1.0f));
        page.SetHasPopInstruction(frame, true);
        page.SetPopMaterialCount(frame, 1);
        page.SetPopMaterial(frame, &veil, 0);
        scene.canvas = &canvas;
        return scene;
    }

    std::vector<InstanceID> m_Roots;
    Texture2D* m_White = nullptr;
};

// The default materials come from the built-in shaders korva-data writes.
TEST_F(CanvasGoldenTests, TheDefaultMaterialsDrawWithTheBuiltInUIShaders)
{
    Material* standard = UI::Canvas::GetDefaultCanvasMaterial();
    Material* etc1 = UI::Canvas::GetETC1SupportedCanvasMaterial();
    ASSERT_NE(standard, nullptr);
    ASSERT_NE(etc1, nullptr);
    EXPECT_STREQ(standard->GetName(), "Default UI Material");
    EXPECT_STREQ(etc1->GetName(), "ETC1 Supported UI Material");
    EXPECT_EQ(standard->GetHideFlags(), 61u);
    EXPECT_EQ(etc1->GetHideFlags(), 61u);
    ASSERT_NE(standard->GetShader(), nullptr);
    ASSERT_NE(etc1->GetShader(), nullptr);
    EXPECT_STREQ(standard->GetShader()->GetName(), "UI/Default");
    EXPECT_STREQ(etc1->GetShader()->GetName(), "UI/DefaultETC1");
    EXPECT_EQ(UI::Canvas::GetDefaultCanvasMaterial(), standard) << "made once";
    EXPECT_EQ(GetCanvasPage().GetDefaultCanvasMaterial(), standard);
    EXPECT_EQ(GetCanvasPage().GetETC1SupportedCanvasMaterial(), etc1);
}

// Both dialects the UI shaders are baked in draw the same frames.
class CanvasGoldenDialects : public CanvasGoldenTests, public ::testing::WithParamInterface<GLDeviceLevel>
{
protected:
    GLDeviceLevel Level() const override { return GetParam(); }
};
INSTANTIATE_TEST_SUITE_P(GLES, CanvasGoldenDialects, ::testing::Values(kGLLevelES2, kGLLevelES3),
                         [](const ::testing::TestParamInfo<GLDeviceLevel>& info) { return info.param == kGLLevelES2 ? "ES2" : "ES3"; });

// The scene as an overlay over three frames: frame 2 moves one element,
// frame 3 changes a colour.
TEST_P(CanvasGoldenDialects, AnOverlayCanvasOverThreeFrames)
{
    const Scene scene = BuildScene(UI::kCanvasScreenSpaceOverlay);
    ASSERT_NE(scene.canvas, nullptr);
    UI::Canvas& canvas = *scene.canvas;
    UI::CanvasRenderer& red = *scene.red;
    UI::CanvasRenderer& green = *scene.green;
    CanvasPage& page = GetCanvasPage();

    // Seven batches: red; the checked quad (another texture); green (another
    // material); the clipped panel; the frame with its child (one state); the
    // pop; the nested canvas. The material changes five times along them.
    const auto expectStats = [](const FrameStats& stats)
    {
        EXPECT_EQ(stats.setPasses, 5);
        EXPECT_EQ(stats.draws, 7);
        EXPECT_EQ(stats.batches, 7);
    };
    FrameStats stats{};
    ExpectGoldenFrame(Frame(stats), kSide, KORVA_CANVAS_GOLDEN_DIR, KORVA_CANVAS_FAILURE_DIR, "canvas-overlay-1");
    expectStats(stats);

    red.GetGameObjectPtr()->QueryTransform()->SetLocalPosition(Vector3f(-36.0f, -4.0f, 0.0f));
    EXPECT_EQ(canvas.GetRendererList().flags & kCanvasCollectAgain, 0) << "a move is no structural change";
    ExpectGoldenFrame(Frame(stats), kSide, KORVA_CANVAS_GOLDEN_DIR, KORVA_CANVAS_FAILURE_DIR, "canvas-overlay-2");
    expectStats(stats);

    page.SetColor(green, ColorRGBAf(0.2f, 0.3f, 1.0f, 1.0f));
    EXPECT_EQ(canvas.GetRendererList().flags & kCanvasCollectAgain, 0);
    ExpectGoldenFrame(Frame(stats), kSide, KORVA_CANVAS_GOLDEN_DIR, KORVA_CANVAS_FAILURE_DIR, "canvas-overlay-3");
    expectStats(stats);
}
} // namespace

namespace
{
// A camera canvas takes the camera's pixel size and a scale that fits its
// view at the plane distance, and sits that far in front of the camera
// facing along it; a camera inside the canvas is not followed.
TEST_F(CanvasGoldenTests, ACameraCanvasSizesToItsCameraAndSitsInFrontOfIt)
{
    GameObject& eye = *CreateGameObjectWithComponents("Eye", "Transform", "Camera", nullptr);
    m_Roots.push_back(eye.GetInstanceID());
    auto& camera = *static_cast<Camera*>(eye.QueryComponentByType(Camera::GetClassRecordStatic()));
    camera.SetOrthographic(true);
    camera.SetOrthographicSize(5.0f);
    Transform& view = *eye.QueryTransform();
    view.SetPosition(Vector3f(1.0f, 2.0f, 3.0f));
    view.SetRotation(EulerToQuaternion(Vector3f(0.0f, 1.57079637f, 0.0f)));

    GameObject& root = Node("Canvas", nullptr, 0.0f, 0.0f, "Canvas");
    auto& canvas = *static_cast<UI::Canvas*>(root.QueryComponentByType(UI::Canvas::GetClassRecordStatic()));
    canvas.SetEnabled(false);
    canvas.SetRenderMode(UI::kCanvasScreenSpaceCamera);
    canvas.SetCameraID(camera.GetInstanceID());
    canvas.SetEnabled(true);
    ASSERT_EQ(canvas.GetRenderMode(), UI::kCanvasScreenSpaceCamera);

    canvas.UpdateCanvasRectTransform(true);
    const Rectf pixels = camera.GetPixelRect();
    ASSERT_GT(pixels.height, 0.0f);
    auto& rect = *static_cast<UI::RectTransform*>(root.QueryTransform());
    EXPECT_EQ(rect.GetSizeDelta(), Vector2f(pixels.width, pixels.height));
    const float s = 10.0f / pixels.height;
    EXPECT_EQ(rect.GetLocalScale(), Vector3f(s, s, s));
    // Turned a quarter about y, the camera looks along +x: 100 units on.
    const Vector3f placed = rect.GetPosition();
    EXPECT_NEAR(placed.x, 101.0f, 1e-3f);
    EXPECT_NEAR(placed.y, 2.0f, 1e-4f);
    EXPECT_NEAR(placed.z, 3.0f, 1e-3f);
    EXPECT_EQ(rect.GetRotation(), view.GetRotation());
    EXPECT_EQ(canvas.PlaceInFrontOfCamera(), 0u) << "already there";

    // The camera inside the canvas: moving it moves nothing.
    view.SetParent(&rect, Transform::kWorldPositionStays);
    view.SetPosition(Vector3f(0.0f, 0.0f, 0.0f));
    const Vector3f before = rect.GetPosition();
    EXPECT_EQ(canvas.PlaceInFrontOfCamera(), 0u);
    EXPECT_EQ(rect.GetPosition(), before);
}
} // namespace

namespace
{
// The scene as a world canvas: through the frame's camera hooks each
// instruction run reaches the on-screen camera as one canvas-batch renderer,
// in draw order, with the sorting value of its sorting root, the canvas's
// bounds and one sub-batch per batch; nothing draws as an overlay.
TEST_F(CanvasGoldenTests, AWorldCanvasReachesTheCameraOneRendererPerRun)
{
    GameObject& eye = *CreateGameObjectWithComponents("Eye", "Transform", "Camera", nullptr);
    m_Roots.push_back(eye.GetInstanceID());
    RecordingCanvasCameras cameras;
    cameras.onscreen.push_back(eye.QueryComponentByType(Camera::GetClassRecordStatic()));
    SetCameraServices(&cameras);
    const Scene scene = BuildScene(UI::kCanvasWorldSpace);
    ASSERT_NE(scene.canvas, nullptr);
    FrameStats stats{};
    Frame(stats);
    SetCameraServices(nullptr);
    EXPECT_EQ(stats.draws, 0) << "no overlay";

    // The five runs of the overlay frame: plain, tinted, plain, the pop's
    // material, and the nested canvas's plain.
    ASSERT_EQ(cameras.emitted.size(), 5u);
    const uint32_t rootSorting = CanvasSortingValue(0, 0);
    const uint32_t nestedSorting = CanvasSortingValue(0, 1);
    const size_t subBatches[] = {2, 1, 2, 1, 1};
    for (size_t i = 0; i < cameras.emitted.size(); ++i)
    {
        SCOPED_TRACE(i);
        const RecordingCanvasCameras::Emitted& run = cameras.emitted[i];
        EXPECT_EQ(run.request.canvasBatchOrder, i + 1);
        EXPECT_EQ(run.request.sortingValue, i == 4 ? nestedSorting : rootSorting);
        EXPECT_EQ(run.request.camera, cameras.onscreen[0]);
        EXPECT_EQ(run.subBatches.size(), subBatches[i]);
        EXPECT_GT(run.request.localBounds.m_Extent.x, 0.0f) << "the canvas's bounds";
    }
    EXPECT_EQ(cameras.emitted[0].request.material, cameras.emitted[2].request.material);
    EXPECT_NE(cameras.emitted[1].request.material, cameras.emitted[3].request.material) << "the tinted and the pop's materials";
}
} // namespace

namespace
{
// The ETC1 material takes alpha from the alpha texture's red channel: over
// black, the left half (red 0) leaves the frame black and the right half
// (red 255) shows the element's colour.
TEST_F(CanvasGoldenTests, TheETC1MaterialTakesAlphaFromTheAlphaTexture)
{
    GameObject& root = Node("Canvas", nullptr, 0.0f, 0.0f, "Canvas");
    auto& canvas = *static_cast<UI::Canvas*>(root.QueryComponentByType(UI::Canvas::GetClassRecordStatic()));
    canvas.SetEnabled(false);
    canvas.SetRenderMode(UI::kCanvasScreenSpaceOverlay);
    canvas.SetEnabled(true);
    UI::CanvasRenderer& element = Element("Split", root, 0.0f, 0.0f, 128.0f, 128.0f, *UI::Canvas::GetETC1SupportedCanvasMaterial(),
                                          ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f));
    Texture2D& alpha = MakeTexture(false);
    uint8_t* pixels = alpha.GetTextureData()->GetData();
    for (int32_t i = 0; i < 64; ++i)
        pixels[i * 4] = (i % 8) < 4 ? 0 : 255;
    alpha.Apply(false, false);
    GetCanvasPage().SetAlphaTexture(element, &alpha);

    FrameStats stats{};
    const std::vector<uint8_t> frame = Frame(stats);
    ASSERT_EQ(frame.size(), static_cast<size_t>(kSide) * kSide * 4);
    const auto at = [&frame](int32_t x, int32_t y) { return &frame[(static_cast<size_t>(y) * kSide + x) * 4]; };
    EXPECT_EQ(at(32, 64)[1], 0) << "alpha 0 on the left";
    EXPECT_EQ(at(96, 64)[1], 255) << "alpha 1 on the right";
    EXPECT_EQ(at(96, 64)[0], 0);
}
} // namespace

namespace
{
// A material keeps the pass state it was built with; each drawing path asks
// the UI material's state again, so its depth test follows the global of the
// path (4 handed to cameras, 8 for overlays) whatever it was built under.
TEST_F(CanvasGoldenTests, ARunsMaterialTakesTheDepthTestOfItsPath)
{
    Material& material = *UI::Canvas::GetDefaultCanvasMaterial();
    const auto hashUnder = [&](float mode)
    {
        SetGUIZTestMode(mode);
        CanvasBatchData data;
        data.instructions.push_back({kCanvasDrawBatches, material.GetInstanceID(), 0, 0});
        const Matrix4x4f matrix = Matrix4x4f::identity;
        CanvasEmitContext context;
        context.matrix = &matrix;
        context.bounds = MinMaxAABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(1.0f, 1.0f, 0.0f));
        uint16_t counter = 0;
        EmitCanvasBatches(data, context, counter, 0, [](int32_t) {});
        return material.GetSharedMaterialData()->stateValuesHash;
    };
    material.AcquireSharedMaterialData()->Release();
    const uint32_t overlay = hashUnder(8.0f);
    const uint32_t cameras = hashUnder(4.0f);
    EXPECT_NE(overlay, cameras);
    EXPECT_EQ(hashUnder(8.0f), overlay);
}
} // namespace

namespace
{
// A renderer outlives its canvas: disabled first or destroyed while enabled,
// the canvas leaves no list behind in the renderer, and the renderer's next
// change touches nothing of it.
TEST_F(CanvasGoldenTests, ARendererOutlivesItsDestroyedCanvas)
{
    for (const bool disableFirst : {true, false})
    {
        SCOPED_TRACE(disableFirst);
        GameObject& root = Node("Canvas", nullptr, 0.0f, 0.0f, "Canvas");
        auto& canvas = *static_cast<UI::Canvas*>(root.QueryComponentByType(UI::Canvas::GetClassRecordStatic()));
        UI::CanvasRenderer& element =
            Element("Element", root, 0.0f, 0.0f, 10.0f, 10.0f, *UI::Canvas::GetDefaultCanvasMaterial(), ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
        canvas.UpdateBatches(false);
        ASSERT_EQ(element.GetCanvasList(), &canvas.GetRendererList());
        if (disableFirst)
            canvas.SetEnabled(false);
        DestroyObjectHighLevel(&canvas, false);
        EXPECT_EQ(element.GetCanvasList(), nullptr);
        GetCanvasPage().SetColor(element, ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f));
    }
}
} // namespace
