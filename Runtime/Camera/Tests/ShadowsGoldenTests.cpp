// Shadowed scenes on the OpenGL ES device over Mesa (surfaceless EGL,
// llvmpipe, 128 x 128): test renderers culled with the camera's lights and
// shadow casters, cubes over a plane drawn through the forward loop, which
// renders the shadow maps first. Each frame equals its golden PNG in
// Golden/shadows/, which records GL_RENDERER and GL_VERSION;
// KORVA_UPDATE_GOLDEN=1 rewrites them after a reviewed change; a failure
// writes the frame and a difference image under the build tree.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraPage.h"
#include "Runtime/Camera/CameraParts.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/RenderLoops/RenderLoopContext.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/Shadows/ShadowRendering.h"
#include "Runtime/Camera/Shadows/ShadowSetup.h"
#include "Runtime/Camera/Tests/Common/BatchTestNodes.h"
#include "Runtime/Camera/Tests/Common/GoldenTestCamera.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GfxDevice/Geometry/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/Tests/GoldenFrame.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Lifecycle/AddComponent.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/ManagerTable/ManagerContext.h"
#include "Runtime/Services/Cameras.h"
#include "Runtime/Services/Quality.h"
#include "Runtime/Services/Textures.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"
#include "Runtime/Shaders/Core/ShaderTextureQueries.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Quenlar/Tests/QuenlarGlesEnvironment.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Tests/BakedShaderLoad.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/RenderTexturePool.h"
#include "Runtime/Textures/TexturePage.h"
#include "Runtime/Transform/Transform.h"
#include "tools/TestSupport/TestLights.h"
#include "tools/TestSupport/TestRenderer.h"

namespace
{
constexpr int32_t kShadowsGoldenSide = 128;

// Hard shadows, one cascade in the stable fit, within 6 units, at the
// highest resolution.
class HardShadowQuality : public QualityServices
{
public:
    HardShadowQuality()
    {
        m_Level.shadows = 1;
        m_Level.shadowCascades = 1;
        m_Level.shadowDistance = 6.0f;
        m_Level.shadowResolution = 3;
        // A spot or point light draws in the add pass.
        m_Level.pixelLightCount = 2;
    }
    const QualityLevelSettings& GetCurrentQualityLevel() override { return m_Level; }

    QualityLevelSettings m_Level;
};

// One quad's or cube's place (its lowest corner), scale and colour, read by
// the fills of its nodes.
struct QuadPlacement
{
    Vector3f corner;
    float scale = 1.0f;
    ColorRGBA32 color;
    bool cube = false;
};

// A caster's node draws the unit cube under its world matrix, which scales
// it to kQuadSide x scale: one colour on every face, both faces drawn.
void DrawCube(const RenderNode* nodes, uint32_t nodeIndex, const uint32_t* pass, uint32_t)
{
    GfxDevice& device = GetGfxDevice();
    DynamicVBO* vbo = device.GetDynamicVBO();
    DynamicVBOChunkHandle chunk;
    if (vbo == nullptr || !vbo->GetChunk(sizeof(BatchTestNodes::Vertex), 8, 36, kPrimitiveTriangles, chunk))
        return;
    const ColorRGBA32 color = *static_cast<const ColorRGBA32*>(nodes[nodeIndex].perClassData);
    auto* vertices = static_cast<BatchTestNodes::Vertex*>(chunk.vertexPointer);
    // Corner i has x, y and z from its bits 0, 1 and 2.
    for (int32_t corner = 0; corner < 8; ++corner)
        vertices[corner] = {float(corner & 1), float((corner >> 1) & 1), float((corner >> 2) & 1), color};
    constexpr uint16_t kFaces[36] = {0, 1, 2, 1, 3, 2, 4, 6, 5, 5, 6, 7, 0, 4, 1, 1, 4, 5,
                                     2, 3, 6, 3, 7, 6, 0, 2, 4, 2, 6, 4, 1, 5, 3, 3, 5, 7};
    std::copy(std::begin(kFaces), std::end(kFaces), chunk.indexPointer);
    vbo->ReleaseChunk(chunk, 8, 36);
    vbo->DrawChunk(chunk, *pass, BatchTestNodes::kChannels, BatchTestNodes::Declaration(device, *pass), nullptr, 0);
}

void PlaceQuad(RenderNode& node, const QuadPlacement& quad)
{
    BatchTestNodes::SetQuad(node, quad.corner.x, quad.corner.y, &quad.color);
    node.worldMatrix.Get(0, 0) = quad.scale;
    node.worldMatrix.Get(1, 1) = quad.scale;
    node.worldMatrix.Get(2, 3) = quad.corner.z;
    // The point lights' node test takes the quad's own box through the
    // matrix, whose scale is not uniform.
    const float half = BatchTestNodes::kQuadSide * 0.5f;
    node.localBounds = AABB(Vector3f(half, half, 0.0f), Vector3f(half, half, 0.01f));
    if (quad.cube)
    {
        const float side = BatchTestNodes::kQuadSide * quad.scale;
        node.worldMatrix.Get(0, 0) = side;
        node.worldMatrix.Get(1, 1) = side;
        node.worldMatrix.Get(2, 2) = side;
        node.localBounds = AABB(Vector3f(0.5f, 0.5f, 0.5f), Vector3f(0.5f, 0.5f, 0.5f));
        node.singleDraw = &DrawCube;
    }
    node.transformType |= 2;
    // Merged draws would drop the scale and the depth.
    node.callbackFlags = 0;
}

class ShadowsGolden : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Gles.Start(kGLLevelES3, kShadowsGoldenSide)) << m_Gles.Shell().GetLastError();
        ResetDynamicVBOFramesForTests();
        SetQualityServices(&m_Quality);
        RenderTexture::CreateSurfaceRegistry();
        // The passes find the shadow map's texture through the queries.
        if (IsDefaultTextureServices())
            SetTextureServices(&GetTexturePage());
        // The camera's depth texture takes the current camera's size.
        if (IsDefaultCameraServices())
            SetCameraServices(&GetCameraPage());
        SetShaderTextureQueries(&GetTextureShaderQueries());
        if (GetRenderTexturePool() == nullptr)
            TemporaryRenderTexturePool::Create();
        TestRendererFills fills;
        // The shadow casters' nodes are filled in the casters' own jobs.
        fills.finish = [this](RenderNode& node, const TestRenderer& renderer) { PlaceQuad(node, m_Quads[size_t(renderer.serial - 1)]); };
        RegisterTestRendererFills(fills);
        // Without cascades for the tier the receivers sample the map directly.
        if (GraphicsSettings* settings = GetGraphicsSettings())
        {
            bool& cascades = settings->GetTierSettings(GetGraphicsCaps()->activeTier).useCascadedShadowMaps;
            m_SavedCascades = cascades;
            cascades = false;
        }
        m_Receiver = Load("Test/LitShadowed");
        m_Caster = Load("Test/ShadowCaster");
    }
    void TearDown() override
    {
        RenderTexture::SetActive(nullptr);
        SetShadowCapsOverrideForTests(nullptr);
        if (GraphicsSettings* settings = GetGraphicsSettings())
            settings->GetTierSettings(GetGraphicsCaps()->activeTier).useCascadedShadowMaps = m_SavedCascades;
        ResetRendererSceneForTests();
        m_Renderers.clear();
        m_Lights.RemoveAll();
        for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
            if (Object* object = Object::IDToPointer(*it))
                DestroyObjectHighLevel(object, false);
        for (Object* object : m_Objects)
            DestroySingleObject(object);
        DestroyJobSystem();
        if (RenderTexturePool* pool = GetRenderTexturePool())
            pool->GarbageCollect(0);
        RenderTexture::DestroySurfaceRegistry();
        SetQualityServices(nullptr);
        ResetDynamicVBOFramesForTests();
    }
    Material* Load(const char* name)
    {
        std::string error;
        Shader* shader = LoadBakedShaderForTest(KORVA_SETTINGS_SHADER_FILE, name, error);
        EXPECT_NE(shader, nullptr) << error;
        if (shader == nullptr)
            return nullptr;
        Material* material = Material::CreateMaterial(shader, 0);
        m_Objects.push_back(material);
        m_Objects.push_back(shader);
        return material;
    }

    // A quad of kQuadSide x scale centred on the position, casting or
    // receiving shadows.
    void AddQuad(const Vector3f& centre, float scale, const Material& material, bool casts, const ColorRGBA32& color)
    {
        const float half = BatchTestNodes::kQuadSide * 0.5f * scale;
        AddRenderer(AABB(centre, Vector3f(half, half, 0.01f)), material, casts);
        m_Quads.push_back({Vector3f(centre.x - half, centre.y - half, centre.z), scale, color});
    }
    // A casting cube of kQuadSide x scale, its face towards the plane at
    // the height (z) of the face's centre.
    void AddCube(const Vector3f& faceCentre, float scale, const ColorRGBA32& color)
    {
        const float half = BatchTestNodes::kQuadSide * 0.5f * scale;
        const AABB box(faceCentre - Vector3f(0.0f, 0.0f, half), Vector3f(half, half, half));
        AddRenderer(box, *m_Caster, true);
        m_Quads.push_back({box.GetMin(), scale, color, true});
    }
    // A test renderer of the box in the scene, casting or receiving shadows;
    // its serial finds its placement.
    void AddRenderer(const AABB& box, const Material& material, bool casts)
    {
        m_Renderers.push_back(std::make_unique<TestRenderer>(0, box, std::vector<InstanceID>{material.GetInstanceID()}));
        TestRenderer& renderer = *m_Renderers.back();
        renderer.serial = int32_t(m_Renderers.size());
        uint32_t flags = renderer.GetRendererFlags() & ~uint32_t(kRendererCastShadowsMask | kRendererReceiveShadows);
        renderer.SetRendererFlags(flags | (casts ? 0x40u : uint32_t(kRendererReceiveShadows)));
        renderer.handle = GetRendererScene().AddRenderer(&renderer);
    }

    // The plane (a receiver) and the caster cube, its face 0.6 in front of
    // the plane.
    void AddCubeOverPlane(const Material& receiver, float planeScale = 12.0f)
    {
        AddQuad(Vector3f(0.0f, 0.0f, 0.0f), planeScale, receiver, false, ColorRGBA32(230, 230, 230, 255));
        AddCube(Vector3f(-0.15f, 0.15f, -0.6f), 3.0f, ColorRGBA32(90, 140, 220, 255));
    }
    // The scenes' sun at full strength, casting shadows of the type.
    void AddSun(int32_t shadowType)
    {
        LightData& sun = m_Lights.AddDirectional(Vector3f(0.3f, -0.4f, 1.0f), 1.0f);
        sun.shadowType = shadowType;
        sun.shadowStrength = 1.0f;
        TestLights::UpdateDerived(sun);
    }

    Camera& MakeCamera() { return MakeGoldenTestCamera("ShadowsCamera", m_Made); }
    // Cascades need a perspective camera: the same one with a field of view
    // of 30 degrees.
    Camera& MakePerspectiveCamera()
    {
        Camera& camera = MakeCamera();
        camera.SetOrthographic(false);
        camera.SetFov(30.0f);
        camera.SetFar(20.0f);
        return camera;
    }
    // The camera's cull with its lights and casters, then the forward loop.
    std::vector<uint8_t> Frame(Camera& camera, int32_t& draws)
    {
        CullResults results;
        SharedRendererScene* scene = CullTestRenderers(camera, results,
                                                       [&](RenderNode& node, const TestRenderer& renderer)
                                                       { PlaceQuad(node, m_Quads[size_t(renderer.serial - 1)]); });
        m_Gles.BeginBlackFrame();
        GfxDevice& device = m_Gles.Device();
        const int32_t before = device.GetFrameStats().drawCalls;
        CameraRenderLoop& loop = camera.GetRenderLoop();
        CreateRenderLoopContext(camera, *scene, loop);
        results.sceneCullParameters.renderingPath = 1;
        // The camera's depth texture, when cascaded shadows need one, of the
        // current camera's size.
        GetRenderManager().SetCurrentCamera(&camera);
        camera.RenderDepthTextures(results, *scene);
        camera.SetupRender(GetDefaultPassContext(), kRenderSetTargetAndViewport);
        DoRenderLoop(loop, 1, results, nullptr);
        loop.Cleanup();
        GetRenderManager().SetCurrentCamera(nullptr);
        draws = device.GetFrameStats().drawCalls - before;
        return m_Gles.EndFrameReadingPixels();
    }

    // Whether the ray from the origin in the direction (t > 0) meets the box
    // from low to high: the slabs' overlap.
    static bool RayMeetsBox(const Vector3f& origin, const Vector3f& direction, const Vector3f& low, const Vector3f& high)
    {
        float enter = 0.0f;
        float leave = std::numeric_limits<float>::infinity();
        for (int32_t axis = 0; axis < 3; ++axis)
        {
            if (direction[axis] == 0.0f)
            {
                if (origin[axis] < low[axis] || origin[axis] > high[axis])
                    return false;
                continue;
            }
            float near = (low[axis] - origin[axis]) / direction[axis];
            float far = (high[axis] - origin[axis]) / direction[axis];
            if (near > far)
                std::swap(near, far);
            enter = std::max(enter, near);
            leave = std::min(leave, far);
            if (enter > leave)
                return false;
        }
        return true;
    }
    // The caster cube of the scenes: 0.45 wide, its corner at (-0.375,
    // -0.075), its face towards the plane 0.6 in front of it.
    static constexpr Vector3f kCubeLow{-0.375f, -0.075f, -1.05f};
    static constexpr Vector3f kCubeHigh{0.075f, 0.375f, -0.6f};
    static bool RayMeetsCube(const Vector3f& point, const Vector3f& direction)
    {
        return RayMeetsBox(point, direction, kCubeLow, kCubeHigh);
    }
    // The orthographic camera looks along +z: the plane's point is hidden
    // where the cube's square is.
    static bool OnCaster(float x, float y) { return RayMeetsCube(Vector3f(x, y, 0.0f), Vector3f(0.0f, 0.0f, -1.0f)); }
    // The plane's pixels more than two pixels from a shadow edge and not
    // under a caster are dark exactly where `shadowed` says a ray from the
    // plane towards the light meets a caster (the orthographic camera spans
    // -1 to 1, rows from the bottom). A sanity check before the goldens;
    // `lit` limits it to where the light reaches; a pixel is dark when its
    // red is below `darkBelow`.
    template <class Shadowed, class Covered, class Lit>
    void ExpectPixelsAgree(const std::vector<uint8_t>& pixels, Shadowed shadowed, Covered covered, Lit lit, int32_t minimumChecked,
                           float planeScale = 1.0f, uint8_t darkBelow = 40)
    {
        // A pixel's point of the plane: its place in -1 to 1 times the scale.
        const float pixel = 2.0f * planeScale / float(kShadowsGoldenSide);
        const float margin = 2.5f * pixel;
        int32_t checked = 0;
        int32_t agreed = 0;
        int32_t darkChecked = 0;
        int32_t darkAgreed = 0;
        for (int32_t row = 0; row < kShadowsGoldenSide; ++row)
            for (int32_t column = 0; column < kShadowsGoldenSide; ++column)
            {
                const float x = -planeScale + (float(column) + 0.5f) * pixel;
                const float y = -planeScale + (float(row) + 0.5f) * pixel;
                if (std::fabs(x) > 0.9f * planeScale || std::fabs(y) > 0.9f * planeScale || !lit(x, y) || covered(x, y) ||
                    covered(x - margin, y) || covered(x + margin, y) || covered(x, y - margin) || covered(x, y + margin))
                    continue;
                const bool dark = shadowed(x, y);
                if (dark != shadowed(x - margin, y) || dark != shadowed(x + margin, y) || dark != shadowed(x, y - margin) ||
                    dark != shadowed(x, y + margin))
                    continue;
                ++checked;
                darkChecked += dark ? 1 : 0;
                const uint8_t red = pixels[size_t(4 * (row * kShadowsGoldenSide + column))];
                agreed += (red < darkBelow) == dark ? 1 : 0;
                darkAgreed += dark && red < darkBelow ? 1 : 0;
            }
        EXPECT_GT(checked, minimumChecked);
        EXPECT_GT(darkChecked, 100) << "the check must see shadowed pixels";
        EXPECT_GE(darkAgreed * 100, darkChecked * 98) << darkAgreed << " of " << darkChecked << " shadowed";
        EXPECT_GE(agreed * 100, checked * 98) << agreed << " of " << checked;
    }
    // The same for the one caster cube, the light in the direction
    // `toLightAt` gives from a point of the plane (the lights lie beyond
    // the cube).
    template <class ToLight, class Lit>
    void ExpectRayCastAgrees(const std::vector<uint8_t>& pixels, ToLight toLightAt, int32_t minimumChecked, Lit lit)
    {
        auto shadowed = [&](float x, float y)
        {
            const Vector3f point(x, y, 0.0f);
            return RayMeetsCube(point, toLightAt(point));
        };
        ExpectPixelsAgree(pixels, shadowed, OnCaster, lit, minimumChecked);
    }
    template <class ToLight> void ExpectRayCastAgrees(const std::vector<uint8_t>& pixels, ToLight toLightAt, int32_t minimumChecked)
    {
        ExpectRayCastAgrees(pixels, toLightAt, minimumChecked, [](float, float) { return true; });
    }

    QuenlarTesting::QuenlarGlesEnvironment m_Gles;
    HardShadowQuality m_Quality;
    bool m_SavedCascades = false;
    Material* m_Receiver = nullptr;
    Material* m_Caster = nullptr;
    TestLights m_Lights;
    std::vector<std::unique_ptr<TestRenderer>> m_Renderers;
    std::vector<QuadPlacement> m_Quads;
    std::vector<Object*> m_Objects;
    std::vector<InstanceID> m_Made;

    // The cube over the plane under the hard sun through the receiver,
    // checked against the ray cast: the plane's pixels more than two pixels
    // from a shadow edge are dark exactly where a ray towards the light
    // meets the cube.
    std::vector<uint8_t> HardSunFrame(Material& receiver, Camera*& camera)
    {
        AddCubeOverPlane(receiver);
        AddSun(1);
        camera = &MakeCamera();
        int32_t draws = 0;
        std::vector<uint8_t> pixels = Frame(*camera, draws);
        // The caster into the map, then the plane and the cube.
        EXPECT_EQ(draws, 3);
        const Vector3f toLight = -Normalize(Vector3f(0.3f, -0.4f, 1.0f));
        ExpectRayCastAgrees(
            pixels, [&](const Vector3f&) { return toLight; }, 8000);
        return pixels;
    }
};

// A directional light's hard shadow without cascades for the tier (the map
// sampled directly): a cube 0.6 in front of a lit plane throws its shadow
// down and to the right, where the cube does not hide it.
TEST_F(ShadowsGolden, ADirectionalLightsHardShadowOfACubeOnAPlane)
{
    ASSERT_NE(m_Receiver, nullptr);
    ASSERT_NE(m_Caster, nullptr);
    const GraphicsCaps& caps = *GetGraphicsCaps();
    ASSERT_TRUE(caps.hasNativeShadowMap && caps.hasShadowComparisonSampling && caps.hasRenderTextureDepthSampling);
    Camera* camera = nullptr;
    const std::vector<uint8_t> pixels = HardSunFrame(*m_Receiver, camera);
    int32_t again = 0;
    EXPECT_EQ(Frame(*camera, again), pixels) << "a second frame renders the map again alike";
    ExpectGoldenFrame(pixels, kShadowsGoldenSide, KORVA_SHADOWS_GOLDEN_DIR, KORVA_SHADOWS_FAILURE_DIR, "directional-hard");
}

// Without native shadow maps (forced through the caps override: Mesa has
// them) the setup falls back to a plain depth map, which the receiver
// compares itself: the same cube's shadow as the native map's.
TEST_F(ShadowsGolden, TheDepthFormatFallbackCastsTheHardShadow)
{
    Material* receiver = Load("Test/LitDepthShadowed");
    ASSERT_NE(receiver, nullptr);
    ASSERT_NE(m_Caster, nullptr);
    ShadowCapsOverride caps;
    caps.nativeShadowMaps = false;
    caps.cubeShadows = GetGraphicsCaps()->hasRenderToCubemap;
    caps.rgbaPointShadows = GetGraphicsCaps()->usesRGBAPointShadowMaps;
    SetShadowCapsOverrideForTests(&caps);
    Camera* camera = nullptr;
    const std::vector<uint8_t> pixels = HardSunFrame(*receiver, camera);
    ExpectGoldenFrame(pixels, kShadowsGoldenSide, KORVA_SHADOWS_GOLDEN_DIR, KORVA_SHADOWS_FAILURE_DIR, "directional-depth-fallback");
}

// A spot light 3 in front of the plane, pointing at it: the cube's shadow
// spreads from the light, drawn in the spot's add pass from its own map.
TEST_F(ShadowsGolden, ASpotLightsShadowSpreadsFromTheLight)
{
    ASSERT_NE(m_Receiver, nullptr);
    ASSERT_NE(m_Caster, nullptr);
    AddCubeOverPlane(*m_Receiver);
    const Vector3f position(-0.5f, 0.6f, -3.0f);
    LightData& spot = m_Lights.AddSpot(position, Vector3f(0.1f, -0.1f, 1.0f), 10.0f, 80.0f, 1.0f);
    spot.shadowType = 1;
    spot.shadowStrength = 1.0f;
    TestLights::UpdateDerived(spot);
    Camera& camera = MakeCamera();
    int32_t draws = 0;
    const std::vector<uint8_t> pixels = Frame(camera, draws);
    ExpectRayCastAgrees(
        pixels, [&](const Vector3f& point) { return position - point; }, 3000, [](float x, float y) { return x * x + y * y < 0.5f; });
    ExpectGoldenFrame(pixels, kShadowsGoldenSide, KORVA_SHADOWS_GOLDEN_DIR, KORVA_SHADOWS_FAILURE_DIR, "spot-hard");
}

// The close fit of one cascade (the other scenes take the stable one): the
// map spans the receivers' part of the camera's slice, so the same shadow
// comes from a map of other texels.
TEST_F(ShadowsGolden, ADirectionalLightsShadowInTheCloseFit)
{
    ASSERT_NE(m_Receiver, nullptr);
    ASSERT_NE(m_Caster, nullptr);
    m_Quality.m_Level.shadowProjection = 0;
    AddCubeOverPlane(*m_Receiver);
    AddSun(1);
    Camera& camera = MakeCamera();
    int32_t draws = 0;
    const std::vector<uint8_t> pixels = Frame(camera, draws);
    const Vector3f toLight = -Normalize(Vector3f(0.3f, -0.4f, 1.0f));
    ExpectRayCastAgrees(
        pixels, [&](const Vector3f&) { return toLight; }, 8000);
    ExpectGoldenFrame(pixels, kShadowsGoldenSide, KORVA_SHADOWS_GOLDEN_DIR, KORVA_SHADOWS_FAILURE_DIR, "directional-close");
}

// Soft shadows: the receiver filters 5 x 5 texels of the map, so the
// shadow's edges become ramps a few pixels wide; away from them the ray cast
// still holds.
TEST_F(ShadowsGolden, ADirectionalLightsSoftShadow)
{
    ASSERT_NE(m_Receiver, nullptr);
    ASSERT_NE(m_Caster, nullptr);
    m_Quality.m_Level.shadows = 2;
    AddCubeOverPlane(*m_Receiver);
    AddSun(2);
    Camera& camera = MakeCamera();
    int32_t draws = 0;
    const std::vector<uint8_t> pixels = Frame(camera, draws);
    const Vector3f toLight = -Normalize(Vector3f(0.3f, -0.4f, 1.0f));
    ExpectRayCastAgrees(
        pixels, [&](const Vector3f&) { return toLight; }, 8000);
    // Some pixels of the edges are neither lit nor shadowed.
    int32_t ramps = 0;
    for (size_t i = 0; i < pixels.size(); i += 4)
        ramps += pixels[i] > 40 && pixels[i] < 150 && pixels[i + 2] < 150 ? 1 : 0;
    EXPECT_GT(ramps, 40);
    ExpectGoldenFrame(pixels, kShadowsGoldenSide, KORVA_SHADOWS_GOLDEN_DIR, KORVA_SHADOWS_FAILURE_DIR, "directional-soft");
}

// A point light 2 in front of the plane over 800 casters: four cubes, each
// repeated in 200 layers, their faces towards the plane from 0.5 to 0.7 in
// front of it. Its six cube
// faces render in six jobs on six workers; one job gives the same pixels, so
// a machine of fewer processors renders this golden too.
TEST_F(ShadowsGolden, APointLightsCubeShadowOf800CastersInSixJobs)
{
    ASSERT_NE(m_Receiver, nullptr);
    ASSERT_NE(m_Caster, nullptr);
    AddQuad(Vector3f(0.0f, 0.0f, 0.0f), 12.0f, *m_Receiver, false, ColorRGBA32(230, 230, 230, 255));
    constexpr int32_t kLayers = 200;
    constexpr float kHalf = 0.1125f;
    const Vector2f centres[4] = {{-0.4f, -0.35f}, {0.4f, -0.4f}, {-0.35f, 0.4f}, {0.45f, 0.35f}};
    for (int32_t layer = 0; layer < kLayers; ++layer)
        for (const Vector2f& centre : centres)
            AddCube(Vector3f(centre.x, centre.y, -0.5f - 0.2f * float(layer) / float(kLayers - 1)), 1.5f, ColorRGBA32(90, 140, 220, 255));
    const Vector3f position(0.1f, 0.05f, -2.0f);
    LightData& point = m_Lights.AddPoint(position, 4.0f, 1.3f);
    point.shadowType = 1;
    point.shadowStrength = 1.0f;
    TestLights::UpdateDerived(point);
    Camera& camera = MakeCamera();

    DestroyJobSystem();
    SetJobSystemWorkerCount(6);
    CreateJobSystem();
    ASSERT_GE(GetJobQueueThreadCount(), 6);
    ShaderPassContext& global = GetDefaultPassContext();
    global.jobified = 1;
    EXPECT_EQ(CalculateShadowMapJobCount(kLightPoint, GetJobQueueThreadCount(), 4 * kLayers), 6);
    int32_t draws = 0;
    const std::vector<uint8_t> pixels = Frame(camera, draws);
    global.jobified = 0;
    DestroyJobSystem();
    SetJobSystemWorkerCount(-1);
    int32_t oneJobDraws = 0;
    EXPECT_EQ(Frame(camera, oneJobDraws), pixels) << "one job renders the faces as six do";

    auto onStack = [&](float x, float y)
    {
        for (const Vector2f& centre : centres)
            if (std::fabs(x - centre.x) <= kHalf && std::fabs(y - centre.y) <= kHalf)
                return true;
        return false;
    };
    // A stack's layers overlap (0.2 / 199 apart, 0.225 deep): together one
    // box from the lowest face to the highest cube's top.
    auto shadowed = [&](float x, float y)
    {
        const Vector3f point(x, y, 0.0f);
        for (const Vector2f& centre : centres)
            if (RayMeetsBox(point, position - point, Vector3f(centre.x - kHalf, centre.y - kHalf, -0.7f - 2.0f * kHalf),
                            Vector3f(centre.x + kHalf, centre.y + kHalf, -0.5f)))
                return true;
        return false;
    };
    ExpectPixelsAgree(
        pixels, shadowed, onStack, [](float, float) { return true; }, 5000);
    ExpectGoldenFrame(pixels, kShadowsGoldenSide, KORVA_SHADOWS_GOLDEN_DIR, KORVA_SHADOWS_FAILURE_DIR, "point-hard");
}

// With cascades for the tier the directional light's map is resolved into a
// screen-space mask by the built-in collector over the camera's depth
// texture, and the receivers read the mask: 1, 2 and 4 cascades in the close
// and the stable fit under a perspective camera, each its own golden and
// its own scene.
class ShadowsCascadesGolden : public ShadowsGolden, public ::testing::WithParamInterface<std::tuple<int32_t, int32_t, const char*>>
{
};

TEST_P(ShadowsCascadesGolden, ADirectionalLightsCascadesThroughTheScreenSpaceMask)
{
    const auto [cascades, projection, golden] = GetParam();
    Material* receiver = Load("Test/LitScreenShadowed");
    ASSERT_NE(receiver, nullptr);
    ASSERT_NE(m_Caster, nullptr);
    std::string error;
    Shader* collector = LoadBakedShaderForTest(KORVA_BUILTIN_SHADER_FILE, "Hidden/Internal-ScreenSpaceShadows", error);
    ASSERT_NE(collector, nullptr) << error;
    m_Objects.push_back(collector);
    // The settings name the collector and turn cascades on for the tier.
    GraphicsSettings* settings = GetGraphicsSettings();
    GraphicsSettings* made = nullptr;
    if (settings == nullptr)
    {
        made = static_cast<GraphicsSettings*>(
            CreateObjectFromClassRecord(&GraphicsSettings::GetClassRecordStatic(), 0, MemLabel::BaseObject, kCreateObjectDefault));
        made->ResetToDefaults();
        SetGameManagerInTable(GraphicsSettings::kManagerTableIndex, made);
        settings = made;
        m_SavedCascades = false;
    }
    BuiltinShaderSettings& setting = settings->GetBuiltinShaderSettings(GraphicsSettings::kScreenSpaceShadows);
    const InstanceID savedShader = setting.m_Shader.instanceID;
    setting.m_Shader.instanceID = collector->GetInstanceID();
    TierGraphicsSettings& tier = settings->GetTierSettings(GetGraphicsCaps()->activeTier);
    const TierGraphicsSettings savedTier = tier;
    tier = TierGraphicsSettings{1, true};

    m_Quality.m_Level.shadowCascades = cascades;
    m_Quality.m_Level.shadowProjection = projection;
    AddCubeOverPlane(*receiver, 20.0f);
    AddSun(1);
    Camera& camera = MakePerspectiveCamera();
    int32_t draws = 0;
    const std::vector<uint8_t> pixels = Frame(camera, draws);
    // The plane seen through the camera at 5 from it: a point is hidden
    // where the ray to the camera meets the cube.
    const float planeScale = 5.0f * std::tan(15.0f * 3.14159265f / 180.0f);
    const Vector3f toLight = -Normalize(Vector3f(0.3f, -0.4f, 1.0f));
    auto covered = [](float x, float y) { return RayMeetsCube(Vector3f(x, y, 0.0f), Vector3f(-x, -y, -5.0f)); };
    auto shadowed = [&](float x, float y) { return RayMeetsCube(Vector3f(x, y, 0.0f), toLight); };
    // The stable fit fades the shadow by the distance from its sphere's
    // centre: the cube's far shadow reaches a red of 44 against the lit 206.
    ExpectPixelsAgree(
        pixels, shadowed, covered, [](float, float) { return true; }, 6000, planeScale, 64);
    ExpectGoldenFrame(pixels, kShadowsGoldenSide, KORVA_SHADOWS_GOLDEN_DIR, KORVA_SHADOWS_FAILURE_DIR, golden);
    camera.AfterRender(nullptr);

    setting.m_Shader.instanceID = savedShader;
    tier = savedTier;
    if (made != nullptr)
    {
        SetGameManagerInTable(GraphicsSettings::kManagerTableIndex, nullptr);
        DestroySingleObject(made);
    }
}

INSTANTIATE_TEST_SUITE_P(ShadowsGoldenCascades, ShadowsCascadesGolden,
                         ::testing::Values(std::make_tuple(1, 0, "cascades1-close"), std::make_tuple(2, 0, "cascades2-close"),
                                           std::make_tuple(4, 0, "cascades4-close"), std::make_tuple(1, 1, "cascades1-stable"),
                                           std::make_tuple(2, 1, "cascades2-stable"), std::make_tuple(4, 1, "cascades4-stable")));
} // namespace
