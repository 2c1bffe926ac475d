// The render settings' effects on the OpenGL ES device over Mesa (surfaceless
// EGL, llvmpipe, 128 x 128): skies of the active scene's render settings drawn
// by cameras that clear with the skybox. Each frame equals its golden PNG in
// Golden/settings/, which records GL_RENDERER and GL_VERSION;
// KORVA_UPDATE_GOLDEN=1 rewrites them after a reviewed change; a failure
// writes the frame and a difference image under the build tree.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/BuiltinShaderParams/BuiltinShaderParams.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraPage.h"
#include "Runtime/Camera/CameraParts.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/Projector.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderLoops/RenderLoopContext.h"
#include "Runtime/Camera/RenderLoops/RenderPipelineProperties.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/Skybox.h"
#include "Runtime/Camera/Tests/Common/BatchTestNodes.h"
#include "Runtime/Camera/Tests/Common/SettingsTestMaterials.h"
#include "Runtime/EngineClasses/Tests/Common/EngineClassesEnvironment.h"
#include "Runtime/ErrorShader/ErrorShader.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GfxDevice/Geometry/DynamicVBO.h"
#include "Runtime/GfxDevice/Geometry/MeshBuffers.h"
#include "Runtime/GfxDevice/Geometry/VertexChannels.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/Tests/GoldenFrame.h"
#include "Runtime/Lifecycle/AddComponent.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/ManagerTable/ManagerContext.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Quenlar/Tests/QuenlarGlesEnvironment.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderAssetHooks.h"
#include "Runtime/Services/Cameras.h"
#include "Runtime/Services/Textures.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"
#include "Runtime/Shaders/Core/ShaderTextureQueries.h"
#include "Runtime/Shaders/Tests/BakedShaderLoad.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/RenderTexturePool.h"
#include "Runtime/Textures/TexturePage.h"
#include "Runtime/Transform/Transform.h"
#include "cmake/TestMain/TestEnvironment.h"
#include "tools/TestSupport/LogCapture.h"

namespace
{
// Kept in a namespace-scope constant so that its initialiser registers the environment before main
// starts running tests.
const ::testing::Environment* const s_SettingsGoldenEnvironment = KORVA_TEST_ENVIRONMENT(new EngineClassesEnvironment);

// Side of the square frame in pixels. Tests that split it into quadrants work with 64-pixel views,
// so the golden images and the sample positions below depend on it.
constexpr int32_t kSettingsGoldenSide = 128;
constexpr float kDegrees = 0.017453292f;
// Side of a fog quad in units of the view's half height. In a view 128 pixels high the half height
// is 64, so a quad covers 0.375 * 64 = 24 pixels.
constexpr float kFogQuadSide = 0.375f;

// The effects' two native filters: an invert into a temporary, then a copy.
Material* s_InvertMaterial = nullptr;
// The filter callbacks receive only the behaviour and two textures, so their materials reach them
// through these file-level pointers, which a test sets before its frame.
Material* s_CopyMaterial = nullptr;
// Source and destination of each filter call, in call order. The list outlives a test, so tests
// that read it clear it before their frame.
std::vector<std::pair<Object*, Object*>> s_FilterCalls;
// Shared body of the filters: it records the call, then draws the source over the destination. A
// null destination is the back buffer, which is what the last filter of a chain receives.
void BlitThrough(Material& material, Object* source, Object* destination)
{
    s_FilterCalls.push_back({source, destination});
    const float scale[2] = {1.0f, 1.0f};
    const float offset[2] = {0.0f, 0.0f};
    ImageFilters::BlitWithMaterial(GetDefaultPassContext(), static_cast<RenderTexture*>(source), static_cast<RenderTexture*>(destination),
                                   material, -1, ImageFilters::kBlitBindDestination, -1, scale, offset);
}
void InvertFilter(MonoBehaviour&, Object* source, Object* destination)
{
    BlitThrough(*s_InvertMaterial, source, destination);
}
void CopyFilter(MonoBehaviour&, Object* source, Object* destination)
{
    BlitThrough(*s_CopyMaterial, source, destination);
}
// A second copy, a filter of its own.
void CopyAgainFilter(MonoBehaviour&, Object* source, Object* destination)
{
    BlitThrough(*s_CopyMaterial, source, destination);
}

// The depth goldens' quads: unit squares with their normals, moved and
// turned on the CPU by each node's world matrix and drawn with the identity.
struct NormalVertex
{
    // Position, then normal: six floats, 24 bytes a vertex. The struct is written straight into
    // the chunk, so its size has to stay the stride asked for there.
    float x, y, z;
    float nx, ny, nz;
};
// The channels the vertices really carry. Another field in NormalVertex needs its bit here as
// well, or the layout built from this mask no longer matches the data.
constexpr uint32_t kNormalQuadChannels = (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal);

// Writes every entry's quad into one dynamic chunk and draws them with a single call. The entries
// pick nodes by index, so a batch may name nodes in any order.
void DrawNormalQuads(const RenderNode* nodes, const BatchEntry* entries, uint32_t count, uint32_t channels)
{
    GfxDevice& device = GetGfxDevice();
    DynamicVBO* vbo = device.GetDynamicVBO();
    DynamicVBOChunkHandle chunk;
    // Without a dynamic buffer, or when it has no room for the chunk, nothing is drawn and the
    // caller is not told; the picture or the draw count shows it.
    if (vbo == nullptr || !vbo->GetChunk(sizeof(NormalVertex), 4 * count, 6 * count, kPrimitiveTriangles, chunk))
        return;
    auto* vertices = static_cast<NormalVertex*>(chunk.vertexPointer);
    const float corners[4][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {-0.5f, 0.5f}, {0.5f, 0.5f}};
    // Wound to face the camera, which looks along +z.
    const uint16_t quad[6] = {0, 2, 1, 1, 2, 3};
    for (uint32_t i = 0; i < count; ++i)
    {
        const Matrix4x4f& world = nodes[entries[i].nodeIndex].worldMatrix;
        // The local normal points to -z, towards the camera. It is normalised because the matrix
        // may scale, and it stays correct because these quads are scaled only in their own plane.
        const Vector3f normal = Normalize(world.MultiplyVector3(Vector3f(0.0f, 0.0f, -1.0f)));
        for (int32_t c = 0; c < 4; ++c)
        {
            const Vector3f p = world.MultiplyPoint3(Vector3f(corners[c][0], corners[c][1], 0.0f));
            vertices[4 * i + uint32_t(c)] = {p.x, p.y, p.z, normal.x, normal.y, normal.z};
        }
        // Each quad's indices are moved past the four vertices of those before it: quad 1 gets 4,
        // 6, 5, 5, 6, 7. They are 16 bits wide, so one call can address at most 16384 quads.
        for (int32_t k = 0; k < 6; ++k)
            chunk.indexPointer[6 * i + uint32_t(k)] = uint16_t(4 * i + quad[k]);
    }
    // The written counts are handed back before the draw; from here on the chunk's pointers are
    // not written again.
    vbo->ReleaseChunk(chunk, 4 * count, 6 * count);
    VertexChannelLayout layout;
    BuildSingleStreamChannels(kNormalQuadChannels, kDefaultChannelFormats, layout);
    // The vertices are already in world space, so a node's matrix left on the device would move
    // them a second time.
    device.SetWorldMatrix(Matrix4x4f::identity);
    vbo->DrawChunk(chunk, channels, kNormalQuadChannels, device.GetVertexDeclaration(BuildDeclarationLayout(layout, channels)), nullptr, 0);
}
// Wraps one node in an entry so that single draws and batches share the same code. The first word
// of the pass data is the mask of channels that the shader reads.
void DrawNormalQuad(const RenderNode* nodes, uint32_t nodeIndex, const uint32_t* pass, uint32_t)
{
    const BatchEntry entry{nodeIndex, 0};
    DrawNormalQuads(nodes, &entry, 1, *pass);
}
// The batch counterpart of DrawNormalQuad: the record supplies the entries and their count, and
// the mask again comes from the first word of the pass data.
void DrawNormalQuadBatch(const RenderNode* nodes, const BatchDrawRecord& record, const uint32_t* pass)
{
    DrawNormalQuads(nodes, record.entries, record.count, *pass);
}

// Starts a GLES device and a set of render settings for each test and offers the pieces of a
// frame: owned materials, cameras aimed at the back buffer, fog quads and the forward loop. A test
// sets the settings, makes its cameras and nodes, renders between BeginBlackFrame and
// EndFrameReadingPixels, and compares the pixels.
class RenderSettingsGolden : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here skips the test body, but TearDown still runs, which is why it
        // checks m_Settings for null.
        ASSERT_TRUE(m_Gles.Start(kGLLevelES3, kSettingsGoldenSide)) << m_Gles.Shell().GetLastError();
        ResetDynamicVBOFramesForTests();
        LogCapture quiet; // no "Soft.psd" without a resource file
        m_Settings = static_cast<RenderSettings*>(
            CreateObjectFromClassRecord(&RenderSettings::GetClassRecordStatic(), 0, MemLabel::BaseObject, kCreateObjectDefault));
        m_Settings->ResetToDefaults();
        // The code under test finds the settings through the manager table, so they are registered
        // there before any camera renders.
        SetGameManagerInTable(RenderSettings::kManagerTableIndex, m_Settings);
    }
    void TearDown() override
    {
        // The table entry goes first, so that nothing torn down below can look up settings that
        // are about to be destroyed.
        SetGameManagerInTable(RenderSettings::kManagerTableIndex, nullptr);
        // Game objects are looked up by ID, because one may have gone already, and are destroyed
        // in the reverse of the order they were made.
        for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
            if (Object* object = Object::IDToPointer(*it))
                DestroyObjectHighLevel(object, false);
        // Destroyed front to back. Materials, textures and behaviours are inserted at the front
        // and loaded shaders pushed to the back, so a material goes before the shader it uses.
        for (Object* object : m_Objects)
            DestroySingleObject(object);
        if (m_Settings != nullptr)
            DestroySingleObject(m_Settings);
        // These buffers belong to the device, which is still running here: m_Gles is destroyed
        // only after TearDown.
        ReleaseSkyboxBuffers();
        ResetDynamicVBOFramesForTests();
    }

    // Render textures, their pool and the services the chains and cameras
    // reach them through.
    void StartRenderTextures()
    {
        RenderTexture::CreateSurfaceRegistry();
        // Services are installed only over the defaults, so ones that are already in place stay.
        if (IsDefaultTextureServices())
            SetTextureServices(&GetTexturePage());
        if (IsDefaultCameraServices())
            SetCameraServices(&GetCameraPage());
        SetShaderTextureQueries(&GetTextureShaderQueries());
        // The pool is made once and later tests reuse it. A test that took temporaries therefore
        // empties it with GarbageCollect before it destroys the surface registry.
        if (GetRenderTexturePool() == nullptr)
            TemporaryRenderTexturePool::Create();
    }
    // A created square render texture with a 24-bit depth, owned by the test.
    RenderTexture* MakeRenderTexture(int32_t side, int32_t colorFormat = 0)
    {
        auto* texture = static_cast<RenderTexture*>(
            CreateObjectFromClassRecord(&RenderTexture::GetClassRecordStatic(), 0, MemLabel::BaseObject, kCreateObjectDefault));
        // Size and formats are set before the texture awakes and is created, since Create builds
        // the surfaces from them.
        texture->ResetToDefaults();
        texture->SetWidth(side);
        texture->SetHeight(side);
        texture->SetColorFormat(colorFormat);
        texture->SetDepthFormat(2);
        texture->AwakeAfterLoad(kInstantiateOrCreateFromCode);
        EXPECT_TRUE(texture->Create());
        // Put at the front so that the texture is destroyed before the shaders at the back of the
        // list.
        m_Objects.insert(m_Objects.begin(), texture);
        return texture;
    }
    // The direction sky as the skybox, the invert and copy filters'
    // materials, and the behaviour the filters belong to; null when a shader
    // is missing.
    MonoBehaviour* StartChainOverTheSky()
    {
        // The sky, invert and copy materials are all made before the null check; those that
        // succeeded are already owned by m_Objects, so an early return leaks nothing.
        Material* sky = SkyMaterial("Test/DirectionSky");
        s_InvertMaterial = SkyMaterial("Test/Invert");
        s_CopyMaterial = SkyMaterial("Test/BlitCopy");
        if (sky == nullptr || s_InvertMaterial == nullptr || s_CopyMaterial == nullptr)
            return nullptr;
        m_Settings->m_SkyboxMaterial.instanceID = sky->GetInstanceID();
        // The behaviour only gives the filters an owner; the callbacks in this file ignore it.
        auto* behaviour = static_cast<MonoBehaviour*>(
            CreateObjectFromClassRecord(&MonoBehaviour::GetClassRecordStatic(), 0, MemLabel::BaseObject, kCreateObjectDefault));
        m_Objects.insert(m_Objects.begin(), behaviour);
        return behaviour;
    }
    Material* SkyMaterial(const char* shaderName) { return MakeOwnedTestMaterial(KORVA_SETTINGS_SHADER_FILE, shaderName, m_Objects); }
    // A camera at the origin turned by yaw (about y) then pitch (about x),
    // in degrees, into the viewport rectangle.
    Camera& MakeCamera(float yaw, float pitch, const Rectf& viewport, bool orthographic = false)
    {
        GameObject& gameObject = *CreateGameObjectWithName("SkyCamera");
        m_Made.push_back(gameObject.GetInstanceID());
        // The angles are converted to radians, with pitch first because the vector is (x, y, z). A
        // negative pitch looks up.
        gameObject.GetTransform().SetRotation(EulerToQuaternion(Vector3f(pitch * kDegrees, yaw * kDegrees, 0.0f)));
        auto& camera = *static_cast<Camera*>(AddComponentByName(gameObject, "Camera", nullptr));
        GfxDevice& device = GetGfxDevice();
        RenderSurfaceHandle color = device.GetBackBufferColorSurface();
        // The camera draws straight into the back buffer that the frame reads back. Tests that
        // want a render texture replace this with SetTargetTexture.
        camera.SetTargetBuffers(nullptr, 1, &color, device.GetBackBufferDepthSurface(), nullptr);
        camera.SetOrthographic(orthographic);
        camera.SetOrthographicSize(1.0f);
        camera.SetNear(0.3f);
        camera.SetFar(100.0f);
        camera.SetNormalizedViewportRect(viewport);
        camera.SetBackgroundColor(ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f));
        // 1 clears with the skybox and 2 with the background colour; tests that do not want a sky
        // change it afterwards.
        camera.SetClearFlags(1);
        return camera;
    }
    // A quad of the test nodes at view depth d, scaled with d so that every
    // quad covers the same part of the view (kFogQuadSide of the half
    // height); u and v place its corner in units of the view's half height.
    void AddFogQuad(float u, float v, float d, const ColorRGBA32& color, SharedMaterialData* material)
    {
        m_Colors.push_back(color);
        RenderNode node;
        BatchTestNodes::MakeNode(node, 0.0f, 0.0f, nullptr);
        // Half the height of a 60-degree view at depth d: at d = 3 it is 1.73, so the quad's side
        // becomes 1.73 * 0.375 = 0.65 units.
        const float halfHeight = d * std::tan(30.0f * kDegrees);
        node.worldMatrix.SetTranslate(Vector3f(u * halfHeight, v * halfHeight, d));
        // The test node's quad already has sides of kQuadSide, so that is divided out to get the
        // wanted size.
        const float scale = halfHeight * kFogQuadSide / BatchTestNodes::kQuadSide;
        node.worldMatrix.Scale(Vector3f(scale, scale, 1.0f));
        node.worldBounds = AABB(Vector3f(u * halfHeight, v * halfHeight, d), Vector3f(halfHeight, halfHeight, 0.01f));
        node.callbackFlags = 0;
        node.materialCount = 1;
        // The node's colour and material pointers are not set yet: m_Colors and m_Pairs may still
        // move as they grow. BindNodes fills them in.
        m_Nodes.push_back(node);
        m_Pairs.push_back({material, 2000});
    }
    // Call this after the last AddFogQuad and before rendering; adding another quad can move the
    // vectors and leave these pointers dangling.
    void BindNodes()
    {
        for (size_t i = 0; i < m_Nodes.size(); ++i)
        {
            m_Nodes[i].perClassData = &m_Colors[i];
            m_Nodes[i].materials = &m_Pairs[i];
        }
    }
    // Treats every collected node as a renderer node. With no nodes added it draws just the clear
    // or the sky.
    void RenderCamera(Camera& camera) { RenderNodes(camera, m_Nodes.data(), uint32_t(m_Nodes.size()), uint32_t(m_Nodes.size())); }
    // The forward path over the nodes, the first rendererCount of them
    // renderer nodes, with m_Queue as the node queue.
    // With a finish, the camera's own target is already set and the finish
    // runs before the loop's clean-up (the end-of-camera effects).
    void RenderNodes(Camera& camera, RenderNode* nodes, uint32_t count, uint32_t rendererCount,
                     const std::function<void()>& finish = nullptr)
    {
        CameraRenderLoop& loop = camera.GetRenderLoop();
        // Handed to the loop through loop.context and not deleted here; the loop's Cleanup ends
        // its use, so no pointer to it may be kept beyond this method.
        auto* context = new RenderLoopContext();
        context->camera = &camera;
        context->owner = &loop;
        context->nodeQueue = &m_Queue;
        context->commandBufferQueue = &m_Queue;
        context->nodes = nodes;
        context->nodeCount = count;
        context->rendererNodeCount = rendererCount;
        loop.context = context;
        // Callers that pass a finish have set up the target themselves, with the image-effect
        // flag. Setting up again here would use other flags.
        if (!finish)
            camera.SetupRender(GetDefaultPassContext(), kRenderSetTargetAndViewport);
        CullResults results;
        // Path 1 is forward. The culling results are otherwise empty, because the nodes come from
        // the context.
        results.sceneCullParameters.renderingPath = 1;
        DoRenderLoop(loop, 1, results, nullptr);
        // The effects have to run while the loop still has its context and temporaries, so Cleanup
        // comes last.
        if (finish)
            finish();
        loop.Cleanup();
    }
    // Renders the cameras in the order given into one frame. The statistics are read before and
    // after, so the counts cover just these cameras, summed.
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

    // Declared first and so destroyed last: the node queue and the vectors below go while the
    // device still exists.
    QuenlarTesting::QuenlarGlesEnvironment m_Gles;
    RenderSettings* m_Settings = nullptr;
    // Owned objects, in the order they are to be destroyed.
    std::vector<Object*> m_Objects;
    // Camera game objects, kept as IDs so that one that is already gone can be recognised.
    std::vector<InstanceID> m_Made;
    std::vector<SharedMaterialData*> m_Shared;
    // m_Colors, m_Pairs and m_Nodes run in parallel: index i of each describes the same quad.
    std::vector<ColorRGBA32> m_Colors;
    std::vector<RenderNodeMaterial> m_Pairs;
    std::vector<RenderNode> m_Nodes;
    // Stays empty for nodes kept in m_Nodes and serves only as the loop's queue; the projector
    // test fills it with nodes of its own.
    RenderNodeQueue m_Queue;
};

// What the fog shader computes at view depth z: the fog factor of the mode
// from the device's fog parameters, clamped to 0..1.
float FogFactor(int32_t mode, float z, const GfxDevice::BuiltinVector& params)
{
    // 1 shows the object's own colour and 0 only fog, so mode 0, which matches no branch, means no
    // fog. Linear fog exceeds 1 in front of its start, which is why the result is clamped.
    float fog = 1.0f;
    if (mode == 1)
        fog = z * params.z + params.w;
    else if (mode == 2)
        fog = std::exp2(-params.y * z);
    else if (mode == 3)
        fog = std::exp2(-(params.x * z) * (params.x * z));
    return std::clamp(fog, 0.0f, 1.0f);
}

TEST_F(RenderSettingsGolden, ASixSidedSkyDrawsEachFaceWithItsPass)
{
    Material* sky = SkyMaterial("Test/SixSidedSky");
    ASSERT_NE(sky, nullptr);
    // The settings refer to the sky material by instance ID, so the material must stay alive,
    // owned by m_Objects, until the frame is drawn.
    m_Settings->m_SkyboxMaterial.instanceID = sky->GetInstanceID();
    // Looking down a corner of the cube, so that three faces show.
    Camera& camera = MakeCamera(45.0f, -35.0f, Rectf(0.0f, 0.0f, 1.0f, 1.0f));
    int32_t vertices = 0, draws = 0;
    const std::vector<uint8_t> pixels = Frame({&camera}, vertices, draws);
    EXPECT_EQ(vertices, 36) << "six faces of six vertices";
    // One draw for each face shows that the faces go through separate passes and are not merged
    // into one call.
    EXPECT_EQ(draws, 6);
    ExpectGoldenFrame(pixels, kSettingsGoldenSide, KORVA_SETTINGS_GOLDEN_DIR, KORVA_SETTINGS_FAILURE_DIR, "sky-six-sided");
}

TEST_F(RenderSettingsGolden, ASphereSkyFromThreeDirectionsAndAnOrthographicCamera)
{
    Material* sky = SkyMaterial("Test/DirectionSky");
    ASSERT_NE(sky, nullptr);
    m_Settings->m_SkyboxMaterial.instanceID = sky->GetInstanceID();
    // Four cameras share one frame, each in its own quadrant, so a single golden image covers
    // every direction and both projections.
    Camera& forward = MakeCamera(0.0f, 0.0f, Rectf(0.0f, 0.0f, 0.5f, 0.5f));
    Camera& up = MakeCamera(0.0f, -60.0f, Rectf(0.5f, 0.0f, 0.5f, 0.5f));
    Camera& back = MakeCamera(135.0f, 20.0f, Rectf(0.0f, 0.5f, 0.5f, 0.5f));
    Camera& orthographic = MakeCamera(-90.0f, 0.0f, Rectf(0.5f, 0.5f, 0.5f, 0.5f), true);
    int32_t vertices = 0, draws = 0;
    const std::vector<uint8_t> pixels = Frame({&forward, &up, &back, &orthographic}, vertices, draws);
    // The expected vertex count comes from the same generator that the sky uses, so a finer sphere
    // does not need a new number here.
    std::vector<SkySphereVertex> sphere;
    BuildSkySphereVertices(sphere);
    EXPECT_EQ(draws, 4) << "one sphere per camera, the orthographic one too";
    EXPECT_EQ(vertices, 4 * int32_t(sphere.size()));
    ExpectGoldenFrame(pixels, kSettingsGoldenSide, KORVA_SETTINGS_GOLDEN_DIR, KORVA_SETTINGS_FAILURE_DIR, "sky-sphere");

    // After the device's resource clean-up the next draw rebuilds the same sphere.
    ReleaseSkyboxBuffers();
    // Same cameras and same settings, so the comparison is exact, without a tolerance.
    const std::vector<uint8_t> again = Frame({&forward, &up, &back, &orthographic}, vertices, draws);
    EXPECT_TRUE(again == pixels) << "the rebuilt sky differs";
}

TEST_F(RenderSettingsGolden, QuadsAtFourDistancesInTheThreeFogModes)
{
    std::string error;
    Shader* shader = LoadBakedShaderForTest(KORVA_SETTINGS_SHADER_FILE, "Test/FogUnlit", error);
    ASSERT_NE(shader, nullptr) << error;
    m_Objects.push_back(shader);
    Material* material = Material::CreateMaterial(shader, 0);
    m_Objects.insert(m_Objects.begin(), material);
    // This reference keeps the shared data alive for all four cameras' nodes and is released after
    // the frame has been read.
    SharedMaterialData* shared = material->AcquireSharedMaterialData();
    const float depths[4] = {3.0f, 8.0f, 15.0f, 30.0f};
    // Left corners 0.5 apart with quads 0.375 wide, so neighbours never overlap and each can be
    // sampled at its own centre.
    const float corners[4] = {-0.9f, -0.4f, 0.1f, 0.6f};
    const ColorRGBA32 colors[4] = {{230, 40, 40, 255}, {40, 230, 40, 255}, {40, 40, 230, 255}, {230, 230, 40, 255}};
    for (int32_t i = 0; i < 4; ++i)
        AddFogQuad(corners[i], -0.13f, depths[i], colors[i], shared);
    // All four quads are in place, so the pointers into m_Colors and m_Pairs are now final.
    BindNodes();

    m_Settings->m_FogColor = ColorRGBAf(0.6f, 0.7f, 0.8f, 1.0f);
    m_Settings->m_LinearFogStart = 2.0f;
    m_Settings->m_LinearFogEnd = 35.0f;
    m_Settings->m_FogDensity = 0.06f;
    // One quadrant per mode, none in the last: bottom left, bottom right, top left, top right.
    const Rectf quadrants[4] = {Rectf(0.0f, 0.0f, 0.5f, 0.5f), Rectf(0.5f, 0.0f, 0.5f, 0.5f), Rectf(0.0f, 0.5f, 0.5f, 0.5f),
                                Rectf(0.5f, 0.5f, 0.5f, 0.5f)};
    const int32_t modes[4] = {1, 2, 3, 0};
    m_Gles.BeginBlackFrame();
    GfxDevice& device = m_Gles.Device();
    GfxDevice::BuiltinVector params[4];
    for (int32_t q = 0; q < 4; ++q)
    {
        Camera& camera = MakeCamera(0.0f, 0.0f, quadrants[q]);
        camera.SetClearFlags(2);
        // Mode 0 stands for fog switched off; the settings then get 3 as a placeholder and
        // SetUseFog(false) does the work.
        m_Settings->m_FogMode = modes[q] != 0 ? modes[q] : 3;
        m_Settings->SetUseFog(modes[q] != 0);
        // Read once the quadrant's mode is set, because the next pass changes the settings and the
        // check below needs the parameters of each quadrant.
        params[q] = device.GetBuiltinVector(kBuiltinVectorFogParams);
        RenderCamera(camera);
    }
    const std::vector<uint8_t> pixels = m_Gles.EndFrameReadingPixels();
    m_Settings->SetUseFog(false);
    shared->Release();

    // Each quad's centre against the fog formula on the shader's inputs.
    constexpr int32_t half = kSettingsGoldenSide / 2;
    for (int32_t q = 0; q < 4; ++q)
    {
        for (int32_t i = 0; i < 4; ++i)
        {
            const float fog = FogFactor(modes[q], depths[i], params[q]);
            // The quad's centre lies half a side from its corner. The quadrants are square, so
            // units of half the height are also normalised device coordinates.
            const float ndcX = corners[i] + kFogQuadSide * 0.5f;
            const float ndcY = -0.13f + kFogQuadSide * 0.5f;
            // Mode 1's first quad: ndcX = -0.9 + 0.1875 = -0.7125, so x = int(0.14375 * 64) = 9.
            // Row 0 is the bottom of the frame, matching the order of the quadrants.
            const int32_t x = (q % 2) * half + int32_t((ndcX + 1.0f) * 0.5f * half);
            const int32_t y = (q / 2) * half + int32_t((ndcY + 1.0f) * 0.5f * half);
            const uint8_t* pixel = &pixels[(size_t(y) * kSettingsGoldenSide + size_t(x)) * 4];
            const uint8_t own[3] = {colors[i].r, colors[i].g, colors[i].b};
            const float fogColor[3] = {0.6f, 0.7f, 0.8f};
            for (int32_t c = 0; c < 3; ++c)
            {
                // A blend by the fog factor: red 230 under fog of red 0.6 at a factor of 0.5 gives
                // 255 * 0.3 + 115 = 191.5. One step of error is allowed for rounding.
                const float expected = 255.0f * (fogColor[c] * (1.0f - fog) + float(own[c]) / 255.0f * fog);
                EXPECT_LE(std::fabs(float(pixel[c]) - expected), 1.0f)
                    << "mode " << modes[q] << ", depth " << depths[i] << ", channel " << c << ": " << int(pixel[c]) << " vs " << expected;
            }
        }
    }
    ExpectGoldenFrame(pixels, kSettingsGoldenSide, KORVA_SETTINGS_GOLDEN_DIR, KORVA_SETTINGS_FAILURE_DIR, "fog-modes");
}

TEST_F(RenderSettingsGolden, AChainOfAnInvertAndACopyToTheBackBuffer)
{
    StartRenderTextures();
    MonoBehaviour* behaviour = StartChainOverTheSky();
    ASSERT_NE(behaviour, nullptr);
    Camera& camera = MakeCamera(30.0f, -20.0f, Rectf(0.0f, 0.0f, 1.0f, 1.0f));
    // The last two fields say whether the filter transforms to LDR and whether it runs after the
    // opaque objects. Both are off here, so this is a plain end-of-camera chain.
    camera.AddImageFilter(ImageFilter{behaviour, &InvertFilter, false, false});
    camera.AddImageFilter(ImageFilter{behaviour, &CopyFilter, false, false});
    s_FilterCalls.clear();

    m_Gles.BeginBlackFrame();
    // The current camera is set by hand because the test drives the loop itself; it is cleared
    // again once the effects are done.
    GetRenderManager().SetCurrentCamera(&camera);
    CameraRenderLoop& loop = camera.GetRenderLoop();
    auto* context = new RenderLoopContext();
    context->camera = &camera;
    context->owner = &loop;
    context->nodeQueue = &m_Queue;
    context->commandBufferQueue = &m_Queue;
    loop.context = context;
    // The image-effect flag makes the camera draw into a temporary instead of the back buffer,
    // which gives the first filter something to read.
    camera.SetupRender(GetDefaultPassContext(), kRenderSetTargetAndViewport | kRenderPrepareImageEffects);
    // Remembered now so that the recorded calls can be checked after the chain has handed its
    // temporaries back.
    RenderTexture* tempA = loop.imageEffectTextures[0];
    EXPECT_NE(tempA, nullptr) << "the camera draws into the first temporary";
    CullResults results;
    results.sceneCullParameters.renderingPath = 1;
    DoRenderLoop(loop, 1, results, nullptr);
    // Runs before Cleanup, while the loop still holds the temporary that the camera drew into.
    camera.RenderImageEffects(nullptr, false);
    loop.Cleanup();
    GetRenderManager().SetCurrentCamera(nullptr);
    RenderTexture::SetActive(nullptr);
    const std::vector<uint8_t> pixels = m_Gles.EndFrameReadingPixels();
    SetShaderTextureQueries(nullptr);
    ASSERT_EQ(s_FilterCalls.size(), 2u);
    // The chain is first temporary, invert, second temporary, copy, back buffer; each filter must
    // read exactly what the one before it wrote.
    EXPECT_EQ(s_FilterCalls[0].first, tempA);
    EXPECT_EQ(s_FilterCalls[1].first, s_FilterCalls[0].second);
    EXPECT_EQ(s_FilterCalls[1].second, nullptr) << "the last filter writes the back buffer";
    EXPECT_EQ(GetRenderTexturePool()->GetTakenCount(), 0) << "the chain's temporaries are back in the pool";
    ExpectGoldenFrame(pixels, kSettingsGoldenSide, KORVA_SETTINGS_GOLDEN_DIR, KORVA_SETTINGS_FAILURE_DIR, "effects-invert-copy");
    // The pooled textures are freed before the registry in which their surfaces are registered is
    // destroyed.
    GetRenderTexturePool()->GarbageCollect(0);
    RenderTexture::DestroySurfaceRegistry();
}

TEST_F(RenderSettingsGolden, WithoutASkyboxMaterialTheSkyClearIsTheColour)
{
    Camera& camera = MakeCamera(0.0f, 0.0f, Rectf(0.0f, 0.0f, 1.0f, 1.0f));
    camera.SetBackgroundColor(ColorRGBAf(0.2f, 0.4f, 0.6f, 1.0f));
    int32_t vertices = 0, draws = 0;
    const std::vector<uint8_t> pixels = Frame({&camera}, vertices, draws);
    // The clear is not a draw call, so zero draws shows that no sky geometry was sent.
    EXPECT_EQ(draws, 0);
    ASSERT_EQ(pixels.size(), size_t(kSettingsGoldenSide * kSettingsGoldenSide * 4));
    // The background 0.2, 0.4, 0.6 in 8 bits: 51, 102 and 153.
    EXPECT_EQ(pixels[0], 51);
    EXPECT_EQ(pixels[1], 102);
    EXPECT_EQ(pixels[2], 153);
}
// The invert and copy chain on an HDR camera with a copy between them that
// transforms to LDR: the first filter reads and writes HDR temporaries, the
// last reads an LDR one; the frame is the inverted sky.
TEST_F(RenderSettingsGolden, AnHDRChainWhoseSecondFilterTransformsToLDR)
{
    StartRenderTextures();
    MonoBehaviour* behaviour = StartChainOverTheSky();
    ASSERT_NE(behaviour, nullptr);
    Camera& camera = MakeCamera(30.0f, -20.0f, Rectf(0.0f, 0.0f, 1.0f, 1.0f));
    camera.SetHDR(true);
    camera.AddImageFilter(ImageFilter{behaviour, &InvertFilter, false, false});
    // The first flag is set on this filter alone, so the switch from HDR to LDR must fall on its
    // destination.
    camera.AddImageFilter(ImageFilter{behaviour, &CopyFilter, true, false});
    camera.AddImageFilter(ImageFilter{behaviour, &CopyAgainFilter, false, false});
    s_FilterCalls.clear();

    m_Gles.BeginBlackFrame();
    GetRenderManager().SetCurrentCamera(&camera);
    // Set up outside RenderNodes, because whether the camera really uses HDR is known only
    // afterwards. The finish passed below keeps RenderNodes from setting up again.
    camera.SetupRender(GetDefaultPassContext(), kRenderSetTargetAndViewport | kRenderPrepareImageEffects);
    // A device may refuse HDR although the camera asks for it. The open frame and the current
    // camera are closed off before the skip, so the next test starts from a settled state.
    if (!camera.IsUsingHDR())
    {
        m_Gles.EndFrameReadingPixels();
        GetRenderManager().SetCurrentCamera(nullptr);
        GTEST_SKIP() << "no HDR render textures on this device";
    }
    // No nodes: the filters work on the sky alone.
    RenderNodes(camera, nullptr, 0, 0, [&] { camera.RenderImageEffects(nullptr, false); });
    GetRenderManager().SetCurrentCamera(nullptr);
    RenderTexture::SetActive(nullptr);
    const std::vector<uint8_t> pixels = m_Gles.EndFrameReadingPixels();
    SetShaderTextureQueries(nullptr);
    ASSERT_EQ(s_FilterCalls.size(), 3u);
    const int32_t hdrFormat = m_Gles.Device().GetDefaultHDRRTFormat();
    const int32_t ldrFormat = m_Gles.Device().GetDefaultRTFormat();
    // If both formats were the same, the checks below could not tell where the change happened.
    ASSERT_NE(hdrFormat, ldrFormat);
    // -1 stands for the back buffer. The recorded textures can still be asked for their format
    // because the pool keeps them until GarbageCollect.
    const auto format = [](Object* texture) { return texture != nullptr ? static_cast<RenderTexture*>(texture)->GetColorFormat() : -1; };
    EXPECT_EQ(format(s_FilterCalls[0].first), hdrFormat) << "the camera drew HDR";
    EXPECT_EQ(format(s_FilterCalls[0].second), hdrFormat);
    EXPECT_EQ(format(s_FilterCalls[1].second), ldrFormat) << "the second filter writes LDR";
    EXPECT_EQ(format(s_FilterCalls[2].first), ldrFormat);
    EXPECT_EQ(s_FilterCalls[2].second, nullptr) << "the last filter writes the back buffer";
    EXPECT_EQ(GetRenderTexturePool()->GetTakenCount(), 0) << "the chain's temporaries are back in the pool";
    ExpectGoldenFrame(pixels, kSettingsGoldenSide, KORVA_SETTINGS_GOLDEN_DIR, KORVA_SETTINGS_FAILURE_DIR, "effects-hdr-to-ldr");
    GetRenderTexturePool()->GarbageCollect(0);
    RenderTexture::DestroySurfaceRegistry();
}

// A camera with a target texture renders before the screen's camera (the
// render manager's off-screen pass): the screen's camera clears with a sky
// whose material shows that texture, which was blue before the frame and
// which the off-screen camera clears orange, so the frame is orange.
TEST_F(RenderSettingsGolden, AnOffscreenCamerasTextureShowsOnScreenInTheSameFrame)
{
    StartRenderTextures();
    RenderTexture* texture = MakeRenderTexture(64);
    Material* show = SkyMaterial("Test/BlitCopy");
    ASSERT_NE(show, nullptr);
    // The texture is bound as the copy shader's main texture, so the sky displays whatever it
    // holds at the moment it is drawn.
    show->SetTexture(GetRenderPipelineProperties().mainTex.index, texture);
    m_Settings->m_SkyboxMaterial.instanceID = show->GetInstanceID();

    Camera& offscreen = MakeCamera(0.0f, 0.0f, Rectf(0.0f, 0.0f, 1.0f, 1.0f));
    offscreen.SetClearFlags(2);
    offscreen.SetBackgroundColor(ColorRGBAf(1.0f, 0.5f, 0.1f, 1.0f));
    // The depths run against the order needed: going by ascending depth the screen camera, at -3,
    // would come before this one at 5 and show the old blue.
    offscreen.SetDepth(5.0f);
    offscreen.SetTargetTexture(texture);
    Camera& screen = MakeCamera(30.0f, -20.0f, Rectf(0.0f, 0.0f, 1.0f, 1.0f));
    screen.SetClearFlags(1);
    screen.SetDepth(-3.0f);
    // Giving the camera a target texture must have put it on the off-screen list, or
    // RenderOffscreenCameras would have nothing to draw.
    EXPECT_EQ(GetRenderManager().GetOffscreenCameras().size(), 1u);

    m_Gles.BeginBlackFrame();
    // The texture starts out blue, so a screen camera that reads it too early shows up as the
    // wrong colour.
    RenderTexture::SetActive(texture);
    m_Gles.Device().Clear(kGfxClearColor, ColorRGBAf(0.1f, 0.3f, 0.9f, 1.0f), 1.0f, 0);
    RenderTexture::SetActive(nullptr);
    GetRenderManager().RenderOffscreenCameras();
    GetRenderManager().RenderCameras(0);
    GetRenderManager().SetCurrentCamera(nullptr);
    RenderTexture::SetActive(nullptr);
    const std::vector<uint8_t> pixels = m_Gles.EndFrameReadingPixels();
    SetShaderTextureQueries(nullptr);
    // Detached while the texture and the surface registry still exist.
    offscreen.SetTargetTexture(nullptr);
    ASSERT_EQ(pixels.size(), size_t(kSettingsGoldenSide * kSettingsGoldenSide * 4));
    int32_t orange = 0;
    // The clear colour 1.0, 0.5, 0.1 in 8 bits is 255, 128, 26. Every pixel must match, since the
    // sky covers the whole view.
    for (size_t i = 0; i < pixels.size(); i += 4)
        orange += pixels[i] == 255 && pixels[i + 1] == 128 && pixels[i + 2] == 26;
    EXPECT_EQ(orange, kSettingsGoldenSide * kSettingsGoldenSide) << "the texture as the off-screen camera left it";
    ExpectGoldenFrame(pixels, kSettingsGoldenSide, KORVA_SETTINGS_GOLDEN_DIR, KORVA_SETTINGS_FAILURE_DIR, "offscreen-camera-texture");
    GetRenderTexturePool()->GarbageCollect(0);
    RenderTexture::DestroySurfaceRegistry();
}

// The built-in clear shader, which a clear of part of a target draws with.
class BuiltinClearShader : public ShaderAssetServices
{
public:
    // Returns whatever shader the test has stored, null until then. The object lives on the test's
    // stack, so the test has to uninstall it before it returns.
    Shader* GetClearShader() override { return shader; }
    Shader* shader = nullptr;
};

// A camera on the left half of a render texture clears and draws only there:
// the right half keeps what the texture held before, read back from the
// texture itself.
TEST_F(RenderSettingsGolden, AHalfViewportCameraClearsAndDrawsIntoItsHalfOfARenderTexture)
{
    StartRenderTextures();
    // 64 pixels a side, shown on the 128-pixel back buffer, so each texel covers two by two
    // pixels. Point filtering keeps the edge between the halves sharp.
    RenderTexture* texture = MakeRenderTexture(kSettingsGoldenSide / 2);
    texture->SetFilterMode(0); // point
    Material* show = SkyMaterial("Test/BlitCopy");
    Material* material = SkyMaterial("Test/FogUnlit");
    ASSERT_NE(show, nullptr);
    ASSERT_NE(material, nullptr);
    std::string error;
    // Held across the frame because the node's material entry has only a plain pointer to this
    // data.
    SharedMaterialData* shared = material->AcquireSharedMaterialData();
    AddFogQuad(-0.2f, -0.2f, 3.0f, ColorRGBA32(40, 230, 40, 255), shared);
    BindNodes();
    // Without it the clear does nothing, and the quad fails the depth test
    // against what the texture's depth held.
    BuiltinClearShader services;
    services.shader = LoadBakedShaderForTest(KORVA_BUILTIN_SHADER_FILE, "Hidden/Internal-Clear", error);
    ASSERT_NE(services.shader, nullptr) << error;
    m_Objects.push_back(services.shader);
    // Installed before the camera renders: its viewport covers half the target, so its clear goes
    // through this shader.
    SetShaderServices(&services);

    Camera& camera = MakeCamera(0.0f, 0.0f, Rectf(0.0f, 0.0f, 0.5f, 1.0f));
    camera.SetClearFlags(2);
    camera.SetBackgroundColor(ColorRGBAf(1.0f, 0.5f, 0.1f, 1.0f));
    camera.SetTargetTexture(texture);
    // Half the width and the full height of a 64-pixel texture: 32 by 64.
    EXPECT_EQ(camera.GetPixelRectInt().width, kSettingsGoldenSide / 4);
    EXPECT_EQ(camera.GetPixelRectInt().height, kSettingsGoldenSide / 2);

    m_Gles.BeginBlackFrame();
    RenderTexture::SetActive(texture);
    // Fills the whole texture, so any pixel the camera touches outside its half can be told from
    // this blue.
    m_Gles.Device().Clear(kGfxClearColor, ColorRGBAf(0.1f, 0.3f, 0.9f, 1.0f), 1.0f, 0);
    RenderCamera(camera);
    // The texture read back through a point-sampled copy over the back buffer.
    const float scale[2] = {1.0f, 1.0f};
    const float offset[2] = {0.0f, 0.0f};
    RenderTexture::SetActive(nullptr);
    ImageFilters::BlitWithMaterial(GetDefaultPassContext(), texture, nullptr, *show, -1, ImageFilters::kBlitBindDestination, -1, scale,
                                   offset);
    const std::vector<uint8_t> pixels = m_Gles.EndFrameReadingPixels();
    // services is about to go out of scope, so the pointer to it is withdrawn after the last draw.
    SetShaderServices(nullptr);
    shared->Release();
    camera.SetTargetTexture(nullptr);
    SetShaderTextureQueries(nullptr);
    ASSERT_EQ(pixels.size(), size_t(kSettingsGoldenSide * kSettingsGoldenSide * 4));

    // The quad's centre in the left half's view (aspect 0.5: x doubles).
    constexpr int32_t half = kSettingsGoldenSide / 2;
    // A unit is half the view's height, and the view is half as wide as it is high, so x counts
    // double: 2 * (-0.2 + 0.1875) = -0.025, which is pixel 31 of 64.
    const float ndcX = 2.0f * (-0.2f + kFogQuadSide * 0.5f);
    const float ndcY = -0.2f + kFogQuadSide * 0.5f;
    const int32_t quadX = int32_t((ndcX + 1.0f) * 0.5f * half);
    // Vertically the view fills the frame: int(0.9875 * 0.5 * 128) = 63.
    const int32_t quadY = int32_t((ndcY + 1.0f) * 0.5f * kSettingsGoldenSide);
    const uint8_t* quad = &pixels[(size_t(quadY) * kSettingsGoldenSide + size_t(quadX)) * 4];
    EXPECT_EQ(int(quad[0]), 40);
    EXPECT_EQ(int(quad[1]), 230);
    EXPECT_EQ(int(quad[2]), 40);
    int32_t cleared = 0;
    int32_t kept = 0;
    for (int32_t y = 0; y < kSettingsGoldenSide; ++y)
    {
        for (int32_t x = 0; x < kSettingsGoldenSide; ++x)
        {
            const uint8_t* p = &pixels[(size_t(y) * kSettingsGoldenSide + size_t(x)) * 4];
            if (x < half)
                cleared += p[0] == 255 && p[1] == 128 && p[2] == 26;
            else
                kept += p[0] == 26 && p[1] == 76 && p[2] == 230;
        }
    }
    // Only a lower bound, because the quad covers part of the left half. The right half must match
    // to the last pixel, which shows that neither clear nor draw crossed the edge.
    EXPECT_GT(cleared, half * kSettingsGoldenSide / 2) << "the left half cleared to the background";
    EXPECT_EQ(kept, half * kSettingsGoldenSide) << "the right half as the texture held it";
    GetRenderTexturePool()->GarbageCollect(0);
    RenderTexture::DestroySurfaceRegistry();
}

// The copy shaders of the default resources, as the player finds them by name.
class BuiltinBlitHooks : public ShaderAssetHooks
{
public:
    // Both pointers are set by the test before the hooks are installed and stay owned by its
    // object list.
    Shader* copy = nullptr;
    Shader* copyDepth = nullptr;
    Shader* FindShaderByName(const char* name) override
    {
        // Compares the text of the name, not the pointer. Any other name yields null, the same
        // answer as for a shader that is not loaded.
        const std::string wanted(name);
        return wanted == "Hidden/BlitCopy" ? copy : (wanted == "Hidden/BlitCopyDepth" ? copyDepth : nullptr);
    }
};

// An after-opaque filter inverts what the opaque objects drew (the clear and a
// red quad) before the transparent green quad; with no end-of-camera filter
// the camera's temporary reaches the back buffer through the built-in copy.
TEST_F(RenderSettingsGolden, AnAfterOpaqueFilterRunsBeforeTransparentObjects)
{
    StartRenderTextures();
    BuiltinBlitHooks hooks;
    // Loaded before the hooks are installed, so the first lookup by name already finds both.
    hooks.copy = LoadOwnedTestShader(KORVA_BUILTIN_SHADER_FILE, "Hidden/BlitCopy", m_Objects);
    hooks.copyDepth = LoadOwnedTestShader(KORVA_BUILTIN_SHADER_FILE, "Hidden/BlitCopyDepth", m_Objects);
    s_InvertMaterial = SkyMaterial("Test/Invert");
    Material* surface = SkyMaterial("Test/DepthOpaque");
    ASSERT_TRUE(hooks.copy != nullptr && hooks.copyDepth != nullptr && s_InvertMaterial != nullptr && surface != nullptr);
    SetShaderAssetHooks(&hooks);
    auto* behaviour = static_cast<MonoBehaviour*>(
        CreateObjectFromClassRecord(&MonoBehaviour::GetClassRecordStatic(), 0, MemLabel::BaseObject, kCreateObjectDefault));
    m_Objects.insert(m_Objects.begin(), behaviour);
    Camera& camera = MakeCamera(0.0f, 0.0f, Rectf(0.0f, 0.0f, 1.0f, 1.0f));
    camera.SetClearFlags(2);
    camera.SetBackgroundColor(ColorRGBAf(0.2f, 0.4f, 0.6f, 1.0f));
    // The last flag is the after-opaque one. This is the camera's only filter, so the end of the
    // camera has none to run and must copy instead.
    camera.AddImageFilter(ImageFilter{behaviour, &InvertFilter, false, true});
    s_FilterCalls.clear();

    SharedMaterialData* shared = surface->AcquireSharedMaterialData();
    const ColorRGBA32 red(200, 60, 60, 255), green(60, 200, 60, 255);
    AddFogQuad(-0.6f, -0.3f, 5.0f, red, shared);
    AddFogQuad(-0.2f, -0.1f, 4.0f, green, shared);
    // Queue 3000 puts the green quad among the transparent objects, while the red one stays opaque
    // at 2000. Changed before BindNodes, though the pointer would see it either way.
    m_Pairs.back().renderQueue = 3000;
    BindNodes();

    m_Gles.BeginBlackFrame();
    GetRenderManager().SetCurrentCamera(&camera);
    CameraRenderLoop& loop = camera.GetRenderLoop();
    camera.SetupRender(GetDefaultPassContext(), kRenderSetTargetAndViewport | kRenderPrepareImageEffects);
    EXPECT_NE(loop.imageEffectTextures[0], nullptr) << "the camera draws into the first temporary";
    int32_t copies = 0;
    RenderNodes(camera, m_Nodes.data(), uint32_t(m_Nodes.size()), uint32_t(m_Nodes.size()),
                [&]
                {
                    // Counted around the end-of-camera step alone. The invert has already run
                    // inside the loop, so the one draw seen here is the copy.
                    const int32_t before = m_Gles.Device().GetFrameStats().drawCalls;
                    camera.RenderImageEffects(nullptr, false);
                    copies = m_Gles.Device().GetFrameStats().drawCalls - before;
                });
    EXPECT_EQ(copies, 1) << "one copy to the back buffer";
    GetRenderManager().SetCurrentCamera(nullptr);
    RenderTexture::SetActive(nullptr);
    const std::vector<uint8_t> pixels = m_Gles.EndFrameReadingPixels();
    // The hooks are a local, and the blit materials were made from its shaders. Both are dropped
    // before the fixture destroys those shaders.
    SetShaderAssetHooks(nullptr);
    ImageFilters::UnloadBlitMaterials();
    SetShaderTextureQueries(nullptr);
    shared->Release();

    // The filter ran once, in the middle of the loop, and was not repeated at the end of the
    // camera.
    ASSERT_EQ(s_FilterCalls.size(), 1u);
    ASSERT_EQ(pixels.size(), size_t(kSettingsGoldenSide * kSettingsGoldenSide * 4));
    const auto pixel = [&](int32_t x, int32_t y) { return &pixels[(size_t(y) * kSettingsGoldenSide + size_t(x)) * 4]; };
    // The clear's red is 0.2 * 255 = 51 and its blue 153, so inverted they read 204 and 102.
    EXPECT_EQ(pixel(2, 2)[0], 204) << "the inverted clear";
    EXPECT_EQ(pixel(2, 2)[2], 102);
    // The red quad's lower left, outside the green one: inverted.
    const int32_t redX = int32_t((-0.6f + 0.05f + 1.0f) * 0.5f * kSettingsGoldenSide);
    // 0.05 in from the corner is about three pixels, which keeps the sample clear of the edge: row
    // int(0.75 * 0.5 * 128) = 48, and column 28 in the same way.
    const int32_t redY = int32_t((-0.3f + 0.05f + 1.0f) * 0.5f * kSettingsGoldenSide);
    EXPECT_EQ(pixel(redX, redY)[0], 255 - 200);
    // The green quad's upper right, drawn after the filter: as it is.
    const int32_t greenX = int32_t((-0.2f + kFogQuadSide - 0.05f + 1.0f) * 0.5f * kSettingsGoldenSide);
    const int32_t greenY = int32_t((-0.1f + kFogQuadSide - 0.05f + 1.0f) * 0.5f * kSettingsGoldenSide);
    // A filter that ran too late would have turned this 200 into 55.
    EXPECT_EQ(pixel(greenX, greenY)[1], 200);
    EXPECT_EQ(GetRenderTexturePool()->GetTakenCount(), 0) << "the chain's temporaries are back in the pool";
    ExpectGoldenFrame(pixels, kSettingsGoldenSide, KORVA_SETTINGS_GOLDEN_DIR, KORVA_SETTINGS_FAILURE_DIR, "effects-after-opaque");
    GetRenderTexturePool()->GarbageCollect(0);
    RenderTexture::DestroySurfaceRegistry();
}

// A projector at the camera's place casting its checker over three quads:
// the left one takes it; the middle one's shader ignores projectors and the
// right one is on a layer the projector ignores, so both keep their colour.
TEST_F(RenderSettingsGolden, AProjectorOverThreeReceivers)
{
    Material* projected = SkyMaterial("Test/Projected");
    Material* receiving = SkyMaterial("Test/DepthOpaque");
    Material* ignoring = SkyMaterial("Test/IgnoresProjectors");
    ASSERT_TRUE(projected != nullptr && receiving != nullptr && ignoring != nullptr);
    // One past the receivers' 2000, so the projector draws after the surfaces it is cast on.
    projected->SetCustomRenderQueue(2001);
    Camera& camera = MakeCamera(0.0f, 0.0f, Rectf(0.0f, 0.0f, 1.0f, 1.0f));
    camera.SetClearFlags(2);
    camera.SetBackgroundColor(ColorRGBAf(0.1f, 0.1f, 0.1f, 1.0f));
    // Set before the projector nodes are appended and kept until the frame has been read.
    GetRenderManager().SetCurrentCamera(&camera);

    const float centres[3] = {-1.9f, 0.0f, 1.9f};
    const int32_t layers[3] = {0, 0, 4};
    Material* materials[3] = {receiving, ignoring, receiving};
    // The nodes are given the addresses of these colours, so the array has to last until the frame
    // is drawn.
    const ColorRGBA32 colors[3] = {{200, 60, 60, 255}, {60, 200, 60, 255}, {60, 60, 200, 255}};
    // Sized up front: the nodes point into this vector, and growing it would move the entries.
    std::vector<RenderNodeMaterial> slots(3);
    m_Queue.ReserveNodes(3);
    for (int32_t i = 0; i < 3; ++i)
    {
        RenderNode& node = m_Queue.GetNodes()[i];
        BatchTestNodes::MakeNode(node, 0.0f, 0.0f, &colors[i]);
        // The test quad starts at its corner, not its centre, so it is moved by half its size: 1.6
        // wide gives 0.8, and 3 high gives 1.5.
        node.worldMatrix.SetTranslate(Vector3f(centres[i] - 0.8f, -1.5f, 5.0f));
        node.worldMatrix.Scale(Vector3f(1.6f / BatchTestNodes::kQuadSide, 3.0f / BatchTestNodes::kQuadSide, 1.0f));
        node.worldBounds = AABB(Vector3f(centres[i], 0.0f, 5.0f), Vector3f(0.8f, 1.5f, 0.01f));
        node.layer = layers[i];
        node.callbackFlags = 0;
        // The reference taken here belongs to the queued node and is given up by m_Queue.Clear()
        // at the end.
        slots[size_t(i)] = RenderNodeMaterial{materials[i]->AcquireSharedMaterialData(), 2000};
        node.materials = &slots[size_t(i)];
        node.materialCount = 1;
    }
    // The first three nodes are the receivers. The projector's node goes behind them, which is why
    // the loop is told a total of four with three renderer nodes.
    m_Queue.SetRendererNodeCount(3);
    RenderManager::ProjectorRecord projector;
    projector.settings.material = projected->GetInstanceID();
    projector.settings.nearClipPlane = 1.0f;
    projector.settings.farClipPlane = 20.0f;
    projector.settings.fieldOfView = 60.0f;
    // Bit 4 matches the layer of the third quad, so that one alone is left out by its layer.
    projector.settings.ignoreLayers = 1u << 4;
    // The record is a local, so the map is cleared before the test returns.
    GetRenderManager().GetProjectors()[1] = &projector;
    PageAllocatorChunk chunk(m_Queue.GetNodeDataAllocator());
    m_Queue.AppendProjectorNodes(chunk);
    EXPECT_EQ(m_Queue.GetProjectorNodeCount(), 1);

    m_Gles.BeginBlackFrame();
    RenderNodes(camera, m_Queue.GetNodes(), uint32_t(m_Queue.size()), 3);
    const std::vector<uint8_t> pixels = m_Gles.EndFrameReadingPixels();
    // The projector is taken out before m_Queue.Clear(), so no later frame can pick up a pointer
    // to this test's record.
    GetRenderManager().GetProjectors().clear();
    GetRenderManager().SetCurrentCamera(nullptr);
    m_Queue.Clear();

    ASSERT_EQ(pixels.size(), size_t(kSettingsGoldenSide * kSettingsGoldenSide * 4));
    // The middle and right quads' centres keep their own colours.
    const auto at = [&](float ndcX, int32_t c)
    {
        // The samples lie five rows above the middle. With a half width of 5 * tan 30 = 2.89, the
        // right quad's centre is at 0.66, which is column 106.
        const int32_t x = int32_t((ndcX + 1.0f) * 0.5f * kSettingsGoldenSide);
        return int32_t(pixels[(size_t(kSettingsGoldenSide / 2 + 5) * kSettingsGoldenSide + size_t(x)) * 4 + size_t(c)]);
    };
    const float halfWidth = 5.0f * std::tan(30.0f * kDegrees);
    EXPECT_EQ(at(0.1f / halfWidth, 1), 200) << "the middle quad ignores projectors";
    EXPECT_EQ(at(1.9f / halfWidth, 2), 200) << "the right quad is on an ignored layer";
    // The checker only has to change the red of the left quad at this one point; its exact pattern
    // is left to the golden image.
    EXPECT_NE(at(-1.9f / halfWidth, 0), 200) << "the left quad shows the checker";
    ExpectGoldenFrame(pixels, kSettingsGoldenSide, KORVA_SETTINGS_GOLDEN_DIR, KORVA_SETTINGS_FAILURE_DIR, "projector-receivers");
}

// The camera's depth textures of four quads at eye depths 3, 8, 15 and 30,
// the outer two turned about the vertical axis: the depth texture shown as
// grey by its eye depth, and the depth-normals texture as it is stored.
class DepthTexturesGolden : public RenderSettingsGolden
{
protected:
    void SetUp() override
    {
        RenderSettingsGolden::SetUp();
        StartRenderTextures();
        // The settings are created only when none are registered. m_Graphics stays null otherwise,
        // and TearDown then leaves the existing ones alone.
        if (GetGraphicsSettings() == nullptr)
        {
            m_Graphics = static_cast<GraphicsSettings*>(
                CreateObjectFromClassRecord(&GraphicsSettings::GetClassRecordStatic(), 0, MemLabel::BaseObject, kCreateObjectDefault));
            m_Graphics->ResetToDefaults();
            SetGameManagerInTable(GraphicsSettings::kManagerTableIndex, m_Graphics);
        }
        std::string error;
        m_DepthNormals = LoadBakedShaderForTest(KORVA_BUILTIN_SHADER_FILE, "Hidden/Internal-DepthNormalsTexture", error);
        ASSERT_NE(m_DepthNormals, nullptr) << error;
        m_Objects.push_back(m_DepthNormals);
        GraphicsSettings& graphics = *GetGraphicsSettings();
        // Copied before it is changed, because the settings may be shared with other tests;
        // TearDown writes it back.
        m_SavedDepthNormals = graphics.GetBuiltinShaderSettings(GraphicsSettings::kDepthNormals);
        // Mode 1 enables the built-in pass with the shader given below. One row of the
        // forward-objects test sets it to 0 to switch the pass off.
        graphics.GetBuiltinShaderSettings(GraphicsSettings::kDepthNormals).m_Mode = 1;
        graphics.GetBuiltinShaderSettings(GraphicsSettings::kDepthNormals).m_Shader.instanceID = m_DepthNormals->GetInstanceID();
        m_Surface = SkyMaterial("Test/DepthOpaque");
        ASSERT_NE(m_Surface, nullptr);
    }
    void TearDown() override
    {
        // Written back before m_Graphics may be destroyed, whichever settings are in use.
        if (GraphicsSettings* graphics = GetGraphicsSettings())
            graphics->GetBuiltinShaderSettings(GraphicsSettings::kDepthNormals) = m_SavedDepthNormals;
        if (m_Graphics != nullptr)
        {
            SetGameManagerInTable(GraphicsSettings::kManagerTableIndex, nullptr);
            DestroySingleObject(m_Graphics);
        }
        GetRenderManager().SetCurrentCamera(nullptr);
        RenderTexture::SetActive(nullptr);
        SetShaderTextureQueries(nullptr);
        // The base class destroys cameras and textures first; the pool and then the registry
        // follow, since those textures still have surfaces in it.
        RenderSettingsGolden::TearDown();
        GetRenderTexturePool()->GarbageCollect(0);
        RenderTexture::DestroySurfaceRegistry();
    }
    // The quads in a shared scene of their own, as a cull would give them.
    SharedRendererScene* MakeScene()
    {
        // The caller receives one reference and has to release it. The quads run from near to far,
        // left to right, which the grey checks rely on.
        auto* scene = new SharedRendererScene();
        const float depths[4] = {3.0f, 8.0f, 15.0f, 30.0f};
        // Centres half a unit apart in a view two units wide give each quad a column of its own; a
        // width of 0.45 leaves a gap between them.
        const float columns[4] = {-0.75f, -0.25f, 0.25f, 0.75f};
        const float turns[4] = {40.0f, 0.0f, 0.0f, -40.0f};
        scene->queue.ReserveNodes(4);
        for (int32_t i = 0; i < 4; ++i)
        {
            RenderNode& node = scene->queue.GetNodes()[i];
            // Resets the reserved node, so fields that are not set below have their defaults.
            node = RenderNode{};
            // A quarter of the view's width and 0.8 of its height at its depth.
            const float halfHeight = depths[i] * std::tan(30.0f * kDegrees);
            const Vector3f centre(columns[i] * halfHeight, 0.0f, depths[i]);
            node.worldMatrix.SetTRS(centre, EulerToQuaternion(Vector3f(0.0f, turns[i] * kDegrees, 0.0f)),
                                    Vector3f(0.45f * halfHeight, 1.6f * halfHeight, 1.0f));
            node.worldBounds = AABB(centre, Vector3f(halfHeight, halfHeight, halfHeight));
            // The slots belong to the fixture and are overwritten by the next call, so only one of
            // these scenes may be alive at a time.
            m_Slots[i] = RenderNodeMaterial{m_Surface->AcquireSharedMaterialData(), 2000};
            node.materials = &m_Slots[i];
            node.materialCount = 1;
            // The test's own draw callbacks supply normals, which the depth-normals pass needs.
            node.singleDraw = &DrawNormalQuad;
            node.batchDraw = &DrawNormalQuadBatch;
            node.callbackFlags = 1;
        }
        scene->queue.SetRendererNodeCount(4);
        return scene;
    }
    // A new camera's depth textures of the quads on the rendering path, in a
    // frame begun here.
    Camera& RenderDepthTexturesOnPath(uint32_t mode, int32_t path)
    {
        // Leaves the frame open. The caller reads or ends it, and calls AfterRender on the
        // returned camera when it has finished with the depth textures.
        Camera& camera = MakeCamera(0.0f, 0.0f, Rectf(0.0f, 0.0f, 1.0f, 1.0f));
        camera.SetDepthTextureMode(mode);
        m_Gles.BeginBlackFrame();
        GetRenderManager().SetCurrentCamera(&camera);
        camera.SetupRender(GetDefaultPassContext(), kRenderSetTargetAndViewport);
        SharedRendererScene* scene = MakeScene();
        CullResults results;
        results.sceneCullParameters.renderingPath = path;
        camera.RenderDepthTextures(results, *scene);
        // Gives up the only reference held here; the camera's textures do not depend on the scene
        // once they are drawn.
        scene->Release();
        return camera;
    }
    // The camera's depth textures, then the one chosen shown on the back buffer.
    std::vector<uint8_t> RenderAndShow(uint32_t mode, bool showDepth, Material& view)
    {
        Camera& camera = RenderDepthTexturesOnPath(mode, 1);
        const RenderPipelineProperties& names = GetRenderPipelineProperties();
        // Taken before AfterRender, which ends the camera's use of these textures.
        RenderTexture* shown = showDepth ? camera.GetDepthTexture() : camera.GetDepthNormalsTexture();
        EXPECT_NE(shown, nullptr);
        EXPECT_GE(GetDefaultPassContext().properties.FindTextureProperty(showDepth ? names.lastCameraDepthTexture.index
                                                                                   : names.lastCameraDepthNormalsTexture.index),
                  0)
            << "bound under both names";
        // EXPECT does not stop the test, so the copy is guarded: without a texture the frame is
        // still ended and the pixel checks fail instead.
        if (shown != nullptr)
        {
            EXPECT_STREQ(shown->GetName(), showDepth ? "Camera DepthTexture" : "Camera DepthNormalsTexture");
            const float scale[2] = {1.0f, 1.0f};
            const float offset[2] = {0.0f, 0.0f};
            ImageFilters::BlitWithMaterial(GetDefaultPassContext(), shown, nullptr, view, -1, ImageFilters::kBlitBindDestination, -1, scale,
                                           offset);
        }
        RenderTexture::SetActive(nullptr);
        std::vector<uint8_t> pixels = m_Gles.EndFrameReadingPixels();
        camera.AfterRender(nullptr);
        return pixels;
    }
    static int32_t GreyAt(const std::vector<uint8_t>& pixels, float ndcX)
    {
        // Samples the middle row, which all four quads cross, and returns the red channel; the
        // view is grey, so one channel is enough.
        const int32_t x = int32_t((ndcX + 1.0f) * 0.5f * kSettingsGoldenSide);
        return pixels[(size_t(kSettingsGoldenSide / 2) * kSettingsGoldenSide + size_t(x)) * 4];
    }

    // Set only when this fixture created the graphics settings, and so it also marks who has to
    // destroy them.
    GraphicsSettings* m_Graphics = nullptr;
    BuiltinShaderSettings m_SavedDepthNormals;
    Shader* m_DepthNormals = nullptr;
    Material* m_Surface = nullptr;
    // Material entries of the current scene's nodes, which hold pointers into this array.
    RenderNodeMaterial m_Slots[4] = {};
};

TEST_F(DepthTexturesGolden, ADepthTextureShowsNearerQuadsDarker)
{
    Material* view = SkyMaterial("Test/DepthView");
    ASSERT_NE(view, nullptr);
    // Skipped where the device cannot make depth textures, because the camera would then have none
    // to show.
    if (!GetGraphicsCaps()->supportsRenderTextureFormat[RenderTexture::kFormatDepth])
        GTEST_SKIP() << "no depth render textures on this device";
    const std::vector<uint8_t> pixels = RenderAndShow(1, true, *view);
    ASSERT_EQ(pixels.size(), size_t(kSettingsGoldenSide * kSettingsGoldenSide * 4));
    // Each quad's grey is its eye depth over 40 within a step, the far plane's 1 around them.
    const float depths[4] = {3.0f, 8.0f, 15.0f, 30.0f};
    const float columns[4] = {-0.75f, -0.25f, 0.25f, 0.75f};
    int32_t previous = -1;
    for (int32_t i = 0; i < 4; ++i)
    {
        const int32_t grey = GreyAt(pixels, columns[i]);
        EXPECT_GT(grey, previous) << "quad " << i << " is farther than the one before";
        // Over 40 units, depth 3 gives a grey of 19, 8 gives 51, 15 gives 96 and 30 gives 191. The
        // tolerance of 3 covers rounding in the texture and in the view.
        EXPECT_NEAR(grey, 255.0f * depths[i] / 40.0f, 3.0f) << "quad " << i;
        previous = grey;
    }
    EXPECT_EQ(pixels[0], 255) << "nothing drawn: the cleared far plane";
    ExpectGoldenFrame(pixels, kSettingsGoldenSide, KORVA_SETTINGS_GOLDEN_DIR, KORVA_SETTINGS_FAILURE_DIR, "depth-texture");
}

// Forward objects drawn after a deferred loop complete the camera's depth
// textures: the depth pass only before the loop's end and with the depth
// mode, the depth-normals replacement with its mode and its built-in shader;
// the camera's own target is set up again after each.
TEST_F(DepthTexturesGolden, ForwardObjectsCompleteTheDepthTextures)
{
    if (!GetGraphicsCaps()->supportsRenderTextureFormat[RenderTexture::kFormatDepth])
        GTEST_SKIP() << "no depth render textures on this device";
    RenderTexture* target = MakeRenderTexture(kSettingsGoldenSide);
    RenderTexture* depth = MakeRenderTexture(kSettingsGoldenSide, RenderTexture::kFormatDepth);
    RenderTexture* depthNormals = MakeRenderTexture(kSettingsGoldenSide);
    Material* view = SkyMaterial("Test/DepthView");
    ASSERT_NE(view, nullptr);
    Camera& camera = MakeCamera(0.0f, 0.0f, Rectf(0.0f, 0.0f, 1.0f, 1.0f));
    camera.SetTargetTexture(target);
    GetRenderManager().SetCurrentCamera(&camera);
    SharedRendererScene* scene = MakeScene();
    RenderLoopContext* context = CreateRenderLoopContext(camera, *scene, camera.GetRenderLoop());
    // The context keeps the scene alive from here on, so the test's own reference can go.
    scene->Release();
    // The context is prepared before the object lists are built, and the opaque list must hold all
    // four quads or the rows below would draw less than they claim.
    PrepareRenderLoopContext(*context);
    BuildRenderObjectLists(*context);
    ASSERT_EQ(context->opaqueObjects.size(), 4u);
    const dynamic_array<RenderObjectEntry> none;

    // One call and what it should do. In mode, 1 asks for depth, 2 for depth and normals, and 3
    // for both.
    struct Row
    {
        const char* what;
        uint32_t mode;
        bool withDepth;
        bool afterDeferred;
        bool objects;
        int32_t builtinMode;
        bool draws;
        // True unless a row says otherwise, so only the last two rows spell it out.
        bool sharesCameraDepth = true;
    };
    const Row rows[] = {
        {"the depth pass before the loop's end", 1, true, false, true, 1, true},
        {"no depth pass after the loop's end", 1, true, true, true, 1, false},
        {"no depth mode", 0, true, false, true, 1, false},
        {"no depth texture", 3, false, false, true, 1, false},
        {"no objects", 3, true, false, false, 1, false},
        {"the depth-normals pass after the loop's end", 2, true, true, true, 1, true},
        {"the depth-normals built-in disabled", 2, true, true, true, 0, false},
        {"no depth pass where the device keeps the depth texture apart", 1, true, false, true, 1, false, false},
        {"the depth-normals pass whatever the device shares", 2, true, true, true, 1, true, false},
    };
    GraphicsCaps& caps = *GetGraphicsCaps();
    // The capability is global and each row overwrites it, so the real value is kept here and
    // restored after the loop.
    const bool shares = caps.hasStencilInDepthTexture;
    EXPECT_TRUE(shares) << "Mesa's device has packed depth-stencil textures";
    GfxDevice& device = m_Gles.Device();
    BuiltinShaderSettings& builtin = GetGraphicsSettings()->GetBuiltinShaderSettings(GraphicsSettings::kDepthNormals);
    std::vector<uint8_t> pixels;
    for (const Row& row : rows)
    {
        camera.SetDepthTextureMode(row.mode);
        builtin.m_Mode = row.builtinMode;
        caps.hasStencilInDepthTexture = row.sharesCameraDepth;
        m_Gles.BeginBlackFrame();
        RenderTexture::SetActive(depth);
        // Depth 1 is the far plane, so each row starts with an empty depth texture and no quad
        // left over from the row before.
        device.Clear(kGfxClearDepth, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f), 1.0f, 0);
        // Making the depth texture active for the clear replaced the camera's target, so it is set
        // up again before the call.
        camera.SetupRender(GetDefaultPassContext(), kRenderSetTargetAndViewport);
        const int32_t before = device.GetFrameStats().drawCalls;
        CompleteDepthTexturesForForwardObjects(*context, row.withDepth ? depth : nullptr, depthNormals,
                                               row.objects ? context->opaqueObjects : none, true, row.afterDeferred, true);
        const int32_t draws = device.GetFrameStats().drawCalls - before;
        // Only whether something was drawn is compared, not how often: the number of draws depends
        // on how the quads are batched.
        EXPECT_EQ(draws > 0, row.draws) << row.what << ": " << draws << " draws";
        EXPECT_EQ(camera.GetCurrentRenderTarget(), target) << row.what;
        // The picture is taken from the first row, the only one in which the depth pass draws. The
        // others must still end their frames.
        if (&row == &rows[0])
        {
            const float scale[2] = {1.0f, 1.0f};
            const float offset[2] = {0.0f, 0.0f};
            RenderTexture::SetActive(nullptr);
            ImageFilters::BlitWithMaterial(GetDefaultPassContext(), depth, nullptr, *view, -1, ImageFilters::kBlitBindDestination, -1,
                                           scale, offset);
            pixels = m_Gles.EndFrameReadingPixels();
        }
        else
            m_Gles.EndFrameReadingPixels();
    }
    caps.hasStencilInDepthTexture = shares;
    // Ends the use of the context, and with it of the scene, before the target texture is
    // detached.
    camera.GetRenderLoop().Cleanup();
    camera.SetTargetTexture(nullptr);
    ASSERT_EQ(pixels.size(), size_t(kSettingsGoldenSide * kSettingsGoldenSide * 4));
    // The depth pass's quads, nearer darker, over the cleared far plane.
    const float columns[4] = {-0.75f, -0.25f, 0.25f, 0.75f};
    int32_t previous = -1;
    for (int32_t i = 0; i < 4; ++i)
    {
        // Only the order of the greys is checked here; their exact values are covered by the depth
        // texture test.
        const int32_t grey = GreyAt(pixels, columns[i]);
        EXPECT_GT(grey, previous) << "quad " << i << " is farther than the one before";
        previous = grey;
    }
    EXPECT_EQ(pixels[0], 255) << "nothing drawn: the cleared far plane";
}

// A deferred camera renders a depth texture of its own only where the device
// cannot share the loop's depth with it, and never a depth-normals texture.
TEST_F(DepthTexturesGolden, ADeferredCameraRendersADepthTextureOnlyWhereTheDeviceCannotShareItsDepth)
{
    if (!GetGraphicsCaps()->supportsRenderTextureFormat[RenderTexture::kFormatDepth])
        GTEST_SKIP() << "no depth render textures on this device";
    struct Row
    {
        // What the device can do, the requested mode, and whether a depth texture is expected. Two
        // rows ask for depth and normals and must still get none.
        bool sharesCameraDepth;
        uint32_t mode;
        bool depth;
    };
    const Row rows[] = {
        {true, 0, false}, {false, 0, true}, {true, 3, false}, {false, 2, true}, {false, 1, true},
    };
    GraphicsCaps& caps = *GetGraphicsCaps();
    const bool shares = caps.hasStencilInDepthTexture;
    for (const Row& row : rows)
    {
        caps.hasStencilInDepthTexture = row.sharesCameraDepth;
        // Path 2 is deferred. Each row gets a new camera, so a texture left from an earlier row
        // cannot be mistaken for this one's.
        Camera& camera = RenderDepthTexturesOnPath(row.mode, 2);
        EXPECT_EQ(camera.GetDepthTexture() != nullptr, row.depth) << "shares " << row.sharesCameraDepth << ", mode " << row.mode;
        EXPECT_EQ(camera.GetDepthNormalsTexture(), nullptr) << "shares " << row.sharesCameraDepth << ", mode " << row.mode;
        RenderTexture::SetActive(nullptr);
        m_Gles.EndFrameReadingPixels();
        camera.AfterRender(nullptr);
    }
    // Put back for the tests that follow, which read the same global capabilities.
    caps.hasStencilInDepthTexture = shares;
}

TEST_F(DepthTexturesGolden, ADepthNormalsTextureHoldsTheFoldedNormalAndTheDepth)
{
    Material* view = SkyMaterial("Test/BlitCopy");
    ASSERT_NE(view, nullptr);
    // Mode 2 asks for depth and normals alone, and the plain copy shows the stored channels
    // without decoding them.
    const std::vector<uint8_t> pixels = RenderAndShow(2, false, *view);
    ASSERT_EQ(pixels.size(), size_t(kSettingsGoldenSide * kSettingsGoldenSide * 4));
    EXPECT_EQ(pixels[0], 128) << "the clear: a flat normal";
    EXPECT_EQ(pixels[2], 255);
    // The two facing quads fold to the middle; the turned ones lean either way in red.
    const size_t middle = size_t(kSettingsGoldenSide / 2) * kSettingsGoldenSide;
    // Red on the middle row: column -0.25 is pixel int(0.75 * 0.5 * 128) = 48.
    const auto red = [&](float ndcX) { return int32_t(pixels[(middle + size_t((ndcX + 1.0f) * 0.5f * kSettingsGoldenSide)) * 4]); };
    // A quad that faces the camera stores a normal without sideways lean, so red sits in the
    // middle of its range, give or take one step.
    EXPECT_NEAR(red(-0.25f), 128, 1);
    EXPECT_NEAR(red(0.25f), 128, 1);
    EXPECT_NE(red(-0.75f), red(0.75f)) << "opposite turns fold to opposite sides";
    ExpectGoldenFrame(pixels, kSettingsGoldenSide, KORVA_SETTINGS_GOLDEN_DIR, KORVA_SETTINGS_FAILURE_DIR, "depth-normals");
}
} // namespace
