// Cube maps on the OpenGL ES device over Mesa (surfaceless EGL, llvmpipe):
// cameras rendered into the faces of cube maps inside the six-sided test sky,
// the cube blend and the reflection filter of the hidden cube shaders baked
// into the default resources. Face strips equal their golden PNGs in
// Golden/probes/, which record GL_RENDERER and GL_VERSION;
// KORVA_UPDATE_GOLDEN=1 rewrites them after a reviewed change; a failure
// writes the frame and a difference image under the build tree.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <tuple>
#include <string>
#include <vector>

#include "Runtime/Callbacks/GlobalCallbacks.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraPage.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/Lights/LensFlares.h"
#include "Runtime/Camera/Lights/LightHalos.h"
#include "Runtime/Camera/Probes/CubemapUtilities.h"
#include "Runtime/Camera/Probes/ReflectionProbes.h"
#include "Runtime/Camera/Probes/StandaloneRender.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Tests/Common/BatchTestNodes.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RenderLoops/RenderLoopContext.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Camera/Skybox.h"
#include "Runtime/Camera/Tests/CameraTestSupport.h"
#include "Runtime/EngineClasses/Tests/Common/EngineClassesEnvironment.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GfxDevice/Geometry/DynamicVBO.h"
#include "Runtime/GfxDevice/Geometry/VertexFormat.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/Tests/GoldenFrame.h"
#include "Runtime/Image/ImageReference.h"
#include "Runtime/Lifecycle/AddComponent.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/ManagerTable/ManagerContext.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/ObjectFactory.h"
#include "Runtime/Services/Cameras.h"
#include "Runtime/Services/Quality.h"
#include "Runtime/Services/Textures.h"
#include "Runtime/Shaders/Core/ShaderTextureQueries.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Quenlar/ShaderKeywords.h"
#include "Runtime/Shaders/Quenlar/Tests/QuenlarGlesEnvironment.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderAssetHooks.h"
#include "Runtime/Shaders/Tests/BakedShaderLoad.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/RenderTexturePool.h"
#include "Runtime/Textures/TexturePage.h"
#include "Runtime/Transform/Transform.h"
#include "cmake/TestMain/TestEnvironment.h"
#include "tools/TestSupport/LogCapture.h"
#include "tools/TestSupport/TestRenderer.h"

namespace
{
// The pointer is not read in the code below; it exists so that its initialiser runs during static
// initialisation, ahead of the test cases.
const ::testing::Environment* const s_ProbesGoldenEnvironment = KORVA_TEST_ENVIRONMENT(new EngineClassesEnvironment);

// Side of the square device surface; the halo, flare and mirror frames are compared at this size.
constexpr int32_t kProbesGoldenSide = 128;
// Side of one cube face in most cases. Six faces side by side make a strip of 192 x 32 texels, and
// mip 2 of such a cube is 8 x 8.
constexpr int32_t kFace = 32;
// Four bytes per texel; the strides and strip offsets below rely on that, as do the copies through
// ColorRGBA32.
constexpr int32_t kFormatRGBA32 = 4;
// The six-sided test sky's face colours (Fixtures/skyface.es3.glsl) in cube
// face order: its passes draw +Z, -Z, +X, -X, +Y, -Y. At the centre of a face
// its ramp is 0.4 + 0.6 x 0.5.
constexpr float kSkyFaces[6][3] = {{0.2f, 0.2f, 1.0f}, {1.0f, 1.0f, 0.2f}, {0.2f, 1.0f, 1.0f},
                                   {1.0f, 0.2f, 1.0f}, {1.0f, 0.2f, 0.2f}, {0.2f, 1.0f, 0.2f}};

// The hidden shaders by name: the cube shaders from the built-in bake, the
// blit copy from the test shaders.
class ProbeShaderHooks : public ShaderAssetHooks
{
public:
    // Borrowed pointers: the shaders belong to the fixture's m_Objects. A test erases an entry to
    // see how a caller behaves when its hidden shader cannot be found.
    std::map<std::string, Shader*> shaders;
    Shader* FindShaderByName(const char* name) override
    {
        // An unknown name gives null rather than a substitute, which the cases that erase a shader
        // depend on.
        const auto found = shaders.find(name);
        return found != shaders.end() ? found->second : nullptr;
    }
};

// Builds a fresh device, render settings, hidden shaders and sky material for each case and takes
// them down in the reverse direction of use. Objects made by the helpers are noted in m_Objects or
// m_Made, so a test need not destroy them itself, even when an assertion ends it early.
class ProbesGolden : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The device must run before the surfaces, shaders and textures below are made. On failure
        // the ASSERT leaves SetUp here, while the message carries the last error of the EGL shell.
        ASSERT_TRUE(m_Gles.Start(kGLLevelES3, kProbesGoldenSide)) << m_Gles.Shell().GetLastError();
        ResetDynamicVBOFramesForTests();
        RenderTexture::CreateSurfaceRegistry();
        // Installed just where the default service still stands, so services set up by another
        // fixture in the same process are kept.
        if (IsDefaultTextureServices())
            SetTextureServices(&GetTexturePage());
        if (IsDefaultCameraServices())
            SetCameraServices(&GetCameraPage());
        SetShaderTextureQueries(&GetTextureShaderQueries());
        // The pool is created once and outlives the case; TearDown asks it to collect its garbage
        // instead of destroying it.
        if (GetRenderTexturePool() == nullptr)
            TemporaryRenderTexturePool::Create();
        LogCapture quiet; // no "Soft.psd" without a resource file
        m_Settings = static_cast<RenderSettings*>(
            CreateObjectFromClassRecord(&RenderSettings::GetClassRecordStatic(), 0, MemLabel::BaseObject, kCreateObjectDefault));
        m_Settings->ResetToDefaults();
        // The renderer finds the settings through this table slot, so the slot has to be emptied
        // again before m_Settings is destroyed.
        SetGameManagerInTable(RenderSettings::kManagerTableIndex, m_Settings);
        for (const char* name : {"Hidden/CubeBlend", "Hidden/CubeCopy", "Hidden/CubeBlur"})
            m_Hooks.shaders[name] = Load(KORVA_BUILTIN_SHADER_FILE, name);
        // A test shader stands under the hidden name, because callers ask for the blit copy by
        // "Hidden/BlitCopy" and not by the name it was baked with.
        m_Hooks.shaders["Hidden/BlitCopy"] = Load(KORVA_SETTINGS_SHADER_FILE, "Test/BlitCopy");
        SetShaderAssetHooks(&m_Hooks);
        // The material goes into the render settings by instance ID, so a camera that clears with
        // the sky draws this one without being given it.
        Shader* sky = Load(KORVA_SETTINGS_SHADER_FILE, "Test/SixSidedSky");
        ASSERT_NE(sky, nullptr);
        Material* material = Material::CreateMaterial(sky, 0);
        // Put at the front so that TearDown, which walks the list from its start, destroys the
        // material before the shader it uses. The test of bad targets also takes this material
        // from the front.
        m_Objects.insert(m_Objects.begin(), material);
        m_Settings->m_SkyboxMaterial.instanceID = material->GetInstanceID();
    }
    void TearDown() override
    {
        // The active target and the current camera are let go first, since the objects behind them
        // are destroyed further down.
        RenderTexture::SetActive(nullptr);
        GetRenderManager().SetCurrentCamera(nullptr);
        // The hooks point at a member of this fixture and at shaders about to be destroyed, so
        // they are withdrawn before either goes.
        SetShaderAssetHooks(nullptr);
        // The blit and cube materials are unloaded while the shaders in m_Objects still exist.
        ImageFilters::UnloadBlitMaterials();
        UnloadCubemapMaterials();
        SetGameManagerInTable(RenderSettings::kManagerTableIndex, nullptr);
        // Newest game objects go first. The lookup by ID skips those a test or an owner has
        // already destroyed, where a stored pointer would dangle.
        for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
            if (Object* object = Object::IDToPointer(*it))
                DestroyObjectHighLevel(object, false);
        // Front to back: materials and textures were inserted at the front and shaders appended at
        // the back, so users go before what they use.
        for (Object* object : m_Objects)
            DestroySingleObject(object);
        DestroySingleObject(m_Settings);
        if (RenderTexturePool* pool = GetRenderTexturePool())
            pool->GarbageCollect(0);
        // The registry goes after the render textures in m_Objects and the pool's garbage, which
        // hold surfaces.
        RenderTexture::DestroySurfaceRegistry();
        ReleaseSkyboxBuffers();
        ResetDynamicVBOFramesForTests();
    }
    // Loads one baked shader and hands it to m_Objects. A failed load is reported through EXPECT
    // and returns null, so a test that cannot go on without the shader asserts on the result.
    Shader* Load(const char* file, const char* name)
    {
        std::string error;
        Shader* shader = LoadBakedShaderForTest(file, name, error);
        EXPECT_NE(shader, nullptr) << error;
        // Appended, not inserted at the front: the shaders must outlast the materials made from
        // them.
        if (shader != nullptr)
            m_Objects.push_back(shader);
        return shader;
    }
    // Makes a game object at its initial transform with a camera that clears with the sky over
    // black. Just the object's ID is kept, because destroying the object takes the camera with it.
    Camera& MakeCamera()
    {
        GameObject& gameObject = *CreateGameObjectWithName("ProbeCamera");
        m_Made.push_back(gameObject.GetInstanceID());
        auto& camera = *static_cast<Camera*>(AddComponentByName(gameObject, "Camera", nullptr));
        camera.SetNear(0.3f);
        camera.SetFar(100.0f);
        camera.SetClearFlags(1);
        camera.SetBackgroundColor(ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f));
        return camera;
    }
    // Makes an empty six-image cube map without mips. The format and the readable flag are open so
    // that a test can build one that RenderToCubemap has to refuse.
    Cubemap& MakeCubemap(int32_t format = kFormatRGBA32, bool readable = true)
    {
        auto* cube =
            static_cast<Cubemap*>(Object::AllocateAndAssignInstanceID(ProduceObject<Cubemap>(MemLabel::BaseObject, kCreateObjectDefault)));
        cube->InitTexture(kFace, kFace, format, 0, 6, 1, 0);
        cube->SetIsReadable(readable);
        // At the front, like the other users of shaders and devices, so it is destroyed ahead of
        // the shaders.
        m_Objects.insert(m_Objects.begin(), cube);
        return *cube;
    }
    // Makes a square render texture without depth; dimension 2 is flat and 4 is a cube. With
    // mipmaps set and automatic off, the code under test has to fill the lower mips itself.
    RenderTexture& MakeRenderTexture(int32_t side, int32_t dimension, bool mipmaps = false, bool automatic = false)
    {
        auto* texture = static_cast<RenderTexture*>(
            Object::AllocateAndAssignInstanceID(ProduceObject<RenderTexture>(MemLabel::BaseObject, kCreateObjectDefault)));
        // The defaults come first because they would overwrite the fields set below, and the
        // fields come before AwakeAfterLoad and Create, which builds the surfaces from them.
        texture->ResetToDefaults();
        texture->SetWidth(side);
        texture->SetHeight(side);
        texture->SetDimension(dimension);
        texture->SetColorFormat(GetGfxDevice().GetDefaultRTFormat());
        texture->SetDepthFormat(0);
        texture->SetUseMipMap(mipmaps);
        texture->SetAutoGenerateMips(automatic);
        texture->AwakeAfterLoad(kInstantiateOrCreateFromCode);
        EXPECT_TRUE(texture->Create());
        m_Objects.insert(m_Objects.begin(), texture);
        return *texture;
    }
    // One mip of a cube render texture's six faces side by side, rows from
    // the bottom.
    static std::vector<uint8_t> ReadFaces(RenderTexture& cube, int32_t mip)
    {
        // Halved per mip and held at one texel: mip 2 of a 32-texel cube has side 8.
        const int32_t side = std::max(cube.GetWidth() >> mip, 1);
        std::vector<uint8_t> strip(size_t(side) * 6 * size_t(side) * 4);
        std::vector<uint8_t> face(size_t(side) * size_t(side) * 4);
        for (int32_t f = 0; f < 6; ++f)
        {
            // The readback takes the active target, so the mip and face to read are chosen by
            // making them active.
            RenderTexture::SetActive(&cube, mip, f);
            // The image wraps the face buffer instead of owning memory, so the readback writes
            // straight into it; the same buffer serves the six faces in turn.
            ImageReference image(side, side, side * 4, kFormatRGBA32, face.data());
            EXPECT_TRUE(GetGfxDevice().ReadbackImage(image, 0, 0, side, side, 0, 0));
            // Faces are interleaved row by row. With side 32, row 1 of face 2 starts at texel 1 x
            // 192 + 2 x 32 = 256, which is byte 1024 of the strip.
            for (int32_t y = 0; y < side; ++y)
                std::memcpy(&strip[(size_t(y) * 6 * size_t(side) + size_t(f) * size_t(side)) * 4], &face[size_t(y) * size_t(side) * 4],
                            size_t(side) * 4);
        }
        // Leaves no face bound, so the caller may destroy the cube or draw to another target.
        RenderTexture::SetActive(nullptr);
        return strip;
    }
    // The same strip layout for a Cubemap, but read from its own pixels through GetPixels, without
    // a device readback. This shows that the render was copied back into the readable texture.
    static std::vector<uint8_t> ReadFaces(Cubemap& cube)
    {
        std::vector<uint8_t> strip(size_t(kFace) * 6 * kFace * 4);
        std::vector<ColorRGBA32> face(size_t(kFace) * kFace);
        for (int32_t f = 0; f < 6; ++f)
        {
            EXPECT_TRUE(cube.GetPixels(0, 0, kFace, kFace, 0, face.data(), f));
            // The face buffer counts in whole texels and the strip in bytes, hence the factor 4 on
            // one side only.
            for (int32_t y = 0; y < kFace; ++y)
                std::memcpy(&strip[(size_t(y) * 6 * kFace + size_t(f) * kFace) * 4], &face[size_t(y) * kFace], size_t(kFace) * 4);
        }
        return strip;
    }
    // The centre texel of each face against the sky face's colour.
    static void ExpectWallColours(const std::vector<uint8_t>& strip, int32_t side, const char* what)
    {
        for (int32_t f = 0; f < 6; ++f)
        {
            // For side 32 and face 1 this is texel 16 x 192 + 32 + 16 = 3120, byte 12480. An even
            // side has no texel exactly at the centre, so the one just past it is read.
            const size_t at = (size_t(side / 2) * 6 * size_t(side) + size_t(f * side + side / 2)) * 4;
            // The factor 0.7 is the ramp at the centre, so a channel of 1.0 is expected near 178.5
            // and one of 0.2 near 35.7. The tolerance of 3 covers rounding and the half-texel
            // offset. Alpha is not compared.
            for (int32_t c = 0; c < 3; ++c)
                EXPECT_NEAR(strip[at + size_t(c)], kSkyFaces[f][c] * 0.7f * 255.0f, 3.0f) << what << " face " << f << " channel " << c;
        }
    }
    // A running count; tests read it before and after a call and compare the difference.
    int32_t Draws() { return m_Gles.Device().GetFrameStats().drawCalls; }

    // Declared first and therefore destroyed last, after the other members.
    QuenlarTesting::QuenlarGlesEnvironment m_Gles;
    ProbeShaderHooks m_Hooks;
    RenderSettings* m_Settings = nullptr;
    // Owned objects in order of destruction: materials and textures at the front, shaders at the
    // back.
    std::vector<Object*> m_Objects;
    // Game objects by ID, in order of creation; TearDown destroys them from the newest to the
    // oldest.
    std::vector<InstanceID> m_Made;
};

// A camera inside the six-sided sky: each face of the cube map sees the sky
// face on its axis, into a readable Cubemap and into a cube render texture.
TEST_F(ProbesGolden, ACameraRendersTheSixWallsIntoTheFacesOfACubemapAndACubeTexture)
{
    Camera& camera = MakeCamera();
    Cubemap& cubemap = MakeCubemap();
    // The mask has one bit per face, so 63 asks for all six.
    ASSERT_TRUE(camera.RenderToCubemap(&cubemap, 63));
    const std::vector<uint8_t> cubemapFaces = ReadFaces(cubemap);
    // Checked before the golden image so that the face order and orientation are tied to known
    // colours; a golden rewritten from swapped faces would still fail here.
    ExpectWallColours(cubemapFaces, kFace, "Cubemap");
    ExpectGoldenFrame(cubemapFaces, 6 * kFace, kFace, KORVA_PROBES_GOLDEN_DIR, KORVA_PROBES_FAILURE_DIR, "cubemap-faces");

    // The second target takes the other branch of RenderToCubemap: the result stays on the device
    // and is read back face by face.
    RenderTexture& cube = MakeRenderTexture(kFace, 4);
    ASSERT_TRUE(camera.RenderToCubemap(&cube, 63));
    const std::vector<uint8_t> textureFaces = ReadFaces(cube, 0);
    ExpectWallColours(textureFaces, kFace, "cube render texture");
    ExpectGoldenFrame(textureFaces, 6 * kFace, kFace, KORVA_PROBES_GOLDEN_DIR, KORVA_PROBES_FAILURE_DIR, "cube-texture-faces");
}

// Records the rendering path of each camera render it is told about. The number of entries also
// serves as a count of renders, since the callback runs once for each face rendered.
struct RenderPathProbe
{
    std::vector<int32_t> paths;
    // A static function, because the callback list stores a plain function and a user pointer; the
    // same pair is needed again to unregister it.
    static void Record(void* self, Camera& camera) { static_cast<RenderPathProbe*>(self)->paths.push_back(camera.GetRenderingPath()); }
};

TEST_F(ProbesGolden, CubeRendersRejectBadTargetsAndRestoreTheCameraAndDevice)
{
    Camera& camera = MakeCamera();
    GfxDevice& device = GetGfxDevice();
    // At this point the front object is the sky material from SetUp. The line has to stay above
    // the Make calls below, which insert their textures at the front.
    Material& notATexture = *static_cast<Material*>(m_Objects.front());
    Cubemap& locked = MakeCubemap(kFormatRGBA32, false);
    Cubemap& alpha = MakeCubemap(1);
    RenderTexture& flat = MakeRenderTexture(kFace, 2);
    // Made by hand because MakeRenderTexture would call Create. With a size of 0 x 0 it passes as
    // a cube but gives the render no temporary texture to draw into.
    auto* empty = static_cast<RenderTexture*>(
        Object::AllocateAndAssignInstanceID(ProduceObject<RenderTexture>(MemLabel::BaseObject, kCreateObjectDefault)));
    empty->ResetToDefaults();
    empty->SetWidth(0);
    empty->SetHeight(0);
    empty->SetDimension(4);
    m_Objects.insert(m_Objects.begin(), empty);
    // A target and the message its refusal must log.
    struct Rejected
    {
        Object* target;
        const char* text;
    };
    // The rows cover the two faults of a Cubemap, an object that is no texture, null, a render
    // texture of the wrong dimension, and one whose temporary target cannot be made.
    const Rejected rows[] = {
        {&locked, "Unable to render to cubemap, make sure it's marked as'Readable'"},
        {&alpha, "Unsupported cubemap format - needs to be RGBA32, ARGB32 or RGB24"},
        {&notATexture, "A valid Cubemap texture or render texture must be provided"},
        {nullptr, "A valid Cubemap texture or render texture must be provided"},
        {&flat, "Render texture must be a cubemap"},
        {empty, "Error while rendering to cubemap - failed to get temporary render texture"},
    };
    for (const Rejected& row : rows)
    {
        SCOPED_TRACE(row.text);
        // Without this the check after the call could not tell a frame left open by the render
        // from one that was open before.
        ASSERT_FALSE(device.IsInsideFrame());
        const int32_t before = Draws();
        // One capture per row, so each message is counted by itself; two of the rows expect the
        // same text.
        LogCapture log;
        EXPECT_FALSE(camera.RenderToCubemap(row.target, 63));
        EXPECT_EQ(LogCapture::Count(row.text), 1);
        // The refusal has to come before anything is drawn.
        EXPECT_EQ(Draws(), before);
        EXPECT_FALSE(device.IsInsideFrame()) << "a frame begun for the render is ended";
    }

    // Mask 0 renders nothing but still puts the device and the camera back.
    RenderTexture& cube = MakeRenderTexture(kFace, 4);
    RenderTexture& previous = MakeRenderTexture(16, 2);
    // Values set on purpose, so that the checks below can tell the camera's own state from what a
    // cube face render uses.
    camera.SetFov(50.0f);
    camera.SetAspect(1.5f);
    camera.SetRenderingPath(2);
    // The capability is shared beyond this case, so its value is kept here and put back at the
    // end.
    const bool prePass = GetGraphicsCaps()->hasPrePassRenderLoop;
    GetGraphicsCaps()->hasPrePassRenderLoop = true;
    const Matrix4x4f worldToCamera = camera.GetWorldToCameraMatrix();
    RenderPathProbe probe;
    GetGlobalCallbacks().cameraRenderStart.Register(nullptr, &RenderPathProbe::Record, &probe);
    // Inside a frame: a frame the render begins starts on the back buffer.
    device.BeginFrame();
    // Mask 0 goes first: the state must be restored by the call itself, even when no face is
    // rendered.
    for (int32_t mask : {0, 63})
    {
        SCOPED_TRACE(mask);
        // The target, viewport and current camera are set again for each mask, so a mistake in one
        // round cannot hide in the next.
        RenderTexture::SetActive(&previous);
        ASSERT_EQ(RenderTexture::GetActive(0), &previous);
        device.SetViewport({1, 2, 3, 4});
        GetRenderManager().SetCurrentCamera(nullptr);
        probe.paths.clear();
        const int32_t before = Draws();
        EXPECT_TRUE(camera.RenderToCubemap(&cube, mask));
        EXPECT_EQ(Draws() > before, mask != 0);
        // One camera render per face in the mask, none for mask 0.
        EXPECT_EQ(probe.paths.size(), mask == 0 ? 0u : 6u);
        for (int32_t path : probe.paths)
            EXPECT_EQ(path, 1) << "the faces render forward";
        // From here on: the target, the viewport and the current camera must be those set above,
        // not the last cube face.
        EXPECT_EQ(RenderTexture::GetActive(0), &previous);
        EXPECT_EQ(device.GetViewport().x, 1);
        EXPECT_EQ(device.GetViewport().height, 4);
        EXPECT_EQ(GetRenderManager().GetCurrentCamera(), nullptr);
        EXPECT_FALSE(device.GetUserBackfaceMode());
        // Each face needs a square view of its own, so the caller's field of view and aspect have
        // to be put back, with the aspect still marked as set by hand.
        EXPECT_FLOAT_EQ(camera.GetFov(), 50.0f);
        EXPECT_FLOAT_EQ(camera.GetAspect(), 1.5f);
        EXPECT_FALSE(camera.IsImplicitAspect());
        EXPECT_EQ(camera.GetRenderingPath(), 2);
        EXPECT_EQ(camera.GetTargetTexture(), nullptr);
        // Equal matrices are not enough: the view must again be derived from the transform, or the
        // camera would stop following its game object.
        EXPECT_TRUE(camera.IsImplicitWorldToCamera());
        EXPECT_MATRIX_EQ(camera.GetWorldToCameraMatrix(), worldToCamera);
    }
    device.EndFrame();
    // The probe is a local, so its registration must end before the function does.
    GetGlobalCallbacks().cameraRenderStart.Unregister(&RenderPathProbe::Record, &probe);
    GetGraphicsCaps()->hasPrePassRenderLoop = prePass;
    RenderTexture::SetActive(nullptr);
}

// Flag 0x10 leaves the viewport and target as the render left them; without
// it they return.
TEST_F(ProbesGolden, AStandaloneRenderRestoresTheDeviceUnlessAskedNotTo)
{
    // Target, previous texture and viewport have different sizes, so each check can tell whose
    // state the device is left with.
    Camera& camera = MakeCamera();
    RenderTexture& target = MakeRenderTexture(64, 2);
    RenderTexture& previous = MakeRenderTexture(16, 2);
    camera.SetTargetTexture(&target);
    GfxDevice& device = GetGfxDevice();
    // The same render twice, first without the flag and then with it; the starting state is set
    // again before each.
    for (uint32_t flags : {uint32_t(kRenderSetTargetAndViewport), kRenderSetTargetAndViewport | kStandaloneRenderKeepDeviceState})
    {
        SCOPED_TRACE(flags);
        RenderTexture::SetActive(&previous);
        device.SetViewport({1, 2, 3, 4});
        const int32_t before = Draws();
        camera.StandaloneRender(flags, nullptr, "");
        EXPECT_EQ(Draws() - before, 6) << "the sky's six faces";
        const bool kept = (flags & kStandaloneRenderKeepDeviceState) != 0;
        // Without the flag the previous texture and viewport width 3 return; with it the 64-texel
        // target stays bound with its full width.
        EXPECT_EQ(RenderTexture::GetActive(0), kept ? &target : &previous);
        EXPECT_EQ(device.GetViewport().width, kept ? 64 : 3);
        EXPECT_FALSE(device.IsInsideFrame());
    }
    camera.SetTargetTexture(nullptr);
    RenderTexture::SetActive(nullptr);
}

// A cube cleared to one colour on every face.
void ClearFaces(RenderTexture& cube, const ColorRGBAf& color)
{
    // Only mip 0 is cleared. Callers that need the lower mips have the code under test fill them.
    for (int32_t face = 0; face < 6; ++face)
    {
        RenderTexture::SetActive(&cube, 0, face);
        GetGfxDevice().Clear(1, color, 1.0f, 0);
    }
    RenderTexture::SetActive(nullptr);
}

TEST_F(ProbesGolden, CubeBlendDrawsEveryFaceOfEveryMipAndClampsItsFactor)
{
    // Pure red and pure blue share no channel, so the share of each source can be read directly
    // from the result.
    RenderTexture& red = MakeRenderTexture(kFace, 4);
    RenderTexture& blue = MakeRenderTexture(kFace, 4);
    ClearFaces(red, ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f));
    ClearFaces(blue, ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f));
    struct Row
    {
        bool mipmaps;
        bool automatic;
        int32_t draws;
    };
    // A 128-texel cube has 8 mips, 128 down to 1, so drawing them by hand takes 6 x 8 = 48 draws.
    // Without mips, or with mips generated automatically, the six faces of mip 0 are enough.
    for (const Row& row : {Row{true, false, 48}, Row{false, false, 6}, Row{true, true, 6}})
    {
        RenderTexture& destination = MakeRenderTexture(128, 4, row.mipmaps, row.automatic);
        const int32_t before = Draws();
        EXPECT_TRUE(CubeBlend(&red, &blue, &destination, 0.5f));
        EXPECT_EQ(Draws() - before, row.draws) << row.mipmaps << row.automatic;
    }
    RenderTexture& destination = MakeRenderTexture(kFace, 4);
    // The factor weighs the second cube: 1.7 counts as 1 and gives pure blue, -0.5 counts as 0 and
    // gives pure red.
    for (const auto& [t, expectedRed, expectedBlue] : {std::tuple{1.7f, 0, 255}, std::tuple{-0.5f, 255, 0}})
    {
        EXPECT_TRUE(CubeBlend(&red, &blue, &destination, t));
        const std::vector<uint8_t> faces = ReadFaces(destination, 0);
        for (int32_t f = 0; f < 6; ++f)
        {
            // The first texel of the face in the strip's bottom row; byte 0 is red and byte 2 is
            // blue. The sources are flat, so one texel stands for the face.
            EXPECT_EQ(faces[size_t(f * kFace) * 4], expectedRed) << t << " face " << f;
            EXPECT_EQ(faces[size_t(f * kFace) * 4 + 2], expectedBlue) << t << " face " << f;
        }
    }
    // The earlier calls have succeeded by now, so this also shows that a missing shader is noticed
    // on a later call.
    m_Hooks.shaders.erase("Hidden/CubeBlend");
    EXPECT_FALSE(CubeBlend(&red, &blue, &destination, 0.5f)) << "no blend shader";
}

TEST_F(ProbesGolden, TheReflectionFilterRunsItsPassesOverTheMaskAndMips)
{
    // Both cubes need a full mip chain, since the filter writes into the lower mips of each in
    // turn.
    RenderTexture& a = MakeRenderTexture(128, 4, true);
    RenderTexture& b = MakeRenderTexture(128, 4, true);
    ClearFaces(a, ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f));
    // First pass: six blur faces into B mip 1, copied back into A mip 1.
    int32_t before = Draws();
    // Returns 0 while the filtering is unfinished, 1 once the probe is complete and -1 when it
    // cannot run. This call does one mip and leaves the rest for later, hence 0.
    EXPECT_EQ(FilterReflectionCubemap(&a, &b, 1, 63, 1, 1, false), 0);
    EXPECT_EQ(Draws() - before, 12);
    // The second pass over the rest of the chain finishes: 6 blur mips, the
    // gather of mips 0, 2, 4, 6 and the glossy resample of mips 1 to 7.
    before = Draws();
    EXPECT_EQ(FilterReflectionCubemap(&a, &b, 1, 63, 2, -1, true), 1);
    // Eighteen draws for each of the six faces, 108 together.
    EXPECT_EQ(Draws() - before, 6 * (6 + 5 + 7));
    // Faces 0 to 3 alone never complete the probe.
    EXPECT_EQ(FilterReflectionCubemap(&a, &b, 1, 15, 2, -1, true), 0);
    EXPECT_EQ(FilterReflectionCubemap(nullptr, &b, 1, 63, 1, 1, false), -1);
    m_Hooks.shaders.erase("Hidden/CubeBlur");
    before = Draws();
    // The shader is looked up before drawing starts, so a failure leaves both cubes as they were.
    EXPECT_EQ(FilterReflectionCubemap(&a, &b, 1, 63, 1, 1, false), -1);
    EXPECT_EQ(Draws(), before);

    // The level read for a mip may be fractional: mip 1 of a 128-texel cube reads from about 2.06,
    // and the last mip, 7, from exactly 7.
    EXPECT_NEAR(GetGlossyResampleLevel(128, 1), 2.06f, 0.01f);
    EXPECT_EQ(GetGlossyResampleLevel(128, 7), 7.0f);
    EXPECT_NEAR(GetGlossyResampleLevel(128, 6), 6.0f + (std::pow(1.0f, 1.9f) * 256.0f - 256.0f) / 256.0f + 0.0f, 1.01f);
}

// The quality level with realtime probes and a global illumination that is
// ready or not.
class ProbeQuality : public QualityServices
{
public:
    // Realtime probes are switched on here because the probe manager runs no request while the
    // current level has them off.
    ProbeQuality() { level.realtimeReflectionProbes = true; }
    // Returns the live member by reference, so a test that changes the level is noticed at the
    // next query.
    const QualityLevelSettings& GetCurrentQualityLevel() override { return level; }
    void SetShadowDistance(float distance) override { level.shadowDistance = distance; }
    bool AreAllGISystemsReady() override { return giReady; }
    QualityLevelSettings level;
    // Ready at first; a test turns it off to hold back probes that refresh on awake.
    bool giReady = true;
};

// Adds the quality services, the probe manager and probes owned by the test. The manager stores
// pointers into m_Probes, so TearDown has to detach them before the fixture is destroyed.
class RealtimeProbes : public ProbesGolden
{
protected:
    void SetUp() override
    {
        // The base comes first: the manager needs the device, settings and hidden shaders.
        ProbesGolden::SetUp();
        SetQualityServices(&m_Quality);
        // Noted before the create call, so that TearDown destroys the manager only if this fixture
        // brought it into being.
        m_OwnManager = GetReflectionProbeManager() == nullptr;
        CreateReflectionProbeManager();
    }
    void TearDown() override
    {
        ReflectionProbeManager& manager = Manager();
        // Walks a copy, because RemoveProbe changes the manager's own list of enabled probes.
        for (ReflectionProbe* probe : std::vector<ReflectionProbe*>(manager.GetEnabledProbes()))
            manager.RemoveProbe(*probe);
        for (ReflectionProbe& probe : m_Probes)
        {
            // A probe stopped in the middle of an update still holds its render data. Marking the
            // entry free lets the scene change below drop it with the others.
            if (probe.renderData != nullptr)
                probe.renderData->free = 1;
            // The texture made for a probe's update is owned by the probe record, which does not
            // destroy it by itself.
            if (probe.realtimeTexture != nullptr)
                DestroySingleObject(probe.realtimeTexture);
        }
        manager.OnActiveSceneChanged();
        // The hidden camera belongs to the manager and is not in m_Made, so its game object is
        // destroyed here. The lookup by ID gives null if no probe was rendered.
        if (Camera* camera = PPtr<Camera>(manager.GetCamera()))
            DestroyObjectHighLevel(camera->GetGameObjectPtr(), false);
        // The ID is cleared so that a manager that outlives this case makes a new camera instead
        // of looking for a destroyed one.
        manager.SetCamera(0);
        if (m_OwnManager)
            DestroyReflectionProbeManager();
        // The services point at m_Quality, a member of this fixture, so they are withdrawn before
        // it goes.
        SetQualityServices(nullptr);
        ProbesGolden::TearDown();
    }
    static ReflectionProbeManager& Manager() { return *GetReflectionProbeManager(); }
    // Makes an enabled probe with a 4-unit box and hands it to the manager. Tests may change its
    // fields afterwards, but one that moves or resizes it has to call Rebuild again.
    ReflectionProbe& AddProbe(int32_t timeSlicing, int32_t resolution = kFace)
    {
        m_Probes.emplace_back();
        ReflectionProbe& probe = m_Probes.back();
        // IDs count from 1 in order of creation, so they differ within a case.
        probe.instanceID = int32_t(m_Probes.size());
        probe.name = "Probe";
        probe.mode = 1;
        probe.refreshMode = 2;
        probe.timeSlicingMode = timeSlicing;
        probe.resolution = resolution;
        probe.hdr = 0;
        probe.boxSize = Vector3f(4.0f, 4.0f, 4.0f);
        Manager().AddProbe(probe);
        Manager().Rebuild();
        return probe;
    }
    // Frames of requests until the probe finishes, at most the limit.
    int32_t FramesToFinish(ReflectionProbe& probe, int32_t limit)
    {
        // One call to ProcessRequests stands for one frame, and the result counts from 1. A probe
        // that finishes in the third call gives 3; -1 means it was still busy at the limit.
        for (int32_t frame = 1; frame <= limit; ++frame)
        {
            Manager().ProcessRequests();
            // Both conditions are needed: a probe that was never asked is not pending either, but
            // has no valid texture.
            if (probe.updatePending == 0 && probe.realtimeTextureValid != 0)
                return frame;
        }
        return -1;
    }

    ProbeQuality m_Quality;
    // A deque, because appending leaves references to its elements valid. The manager and the
    // tests hold such references while more probes are added.
    std::deque<ReflectionProbe> m_Probes;
    bool m_OwnManager = false;
};

TEST_F(RealtimeProbes, TimeSlicingSpreadsAnUpdateOverItsFrames)
{
    // The wanted number of frames and face renders for one way of slicing; faceRenders counts
    // whole-cube passes, or single faces where slicing is 1.
    struct Row
    {
        int32_t timeSlicing;
        int32_t bounces;
        int32_t frames;
        int32_t faceRenders;
    };
    // Slicing 0 renders the cube once and finishes in 3 frames, slicing 1 takes 8 frames for its 6
    // faces, and slicing 2 does everything in one frame, once per bounce.
    const Row rows[] = {{0, 1, 3, 1}, {1, 1, 8, 6}, {2, 1, 1, 1}, {2, 2, 1, 2}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(testing::Message() << "time slicing " << row.timeSlicing << ", bounces " << row.bounces);
        // Set before the request, because the number of bounces comes from the render settings.
        m_Settings->m_ReflectionBounces = row.bounces;
        ReflectionProbe& probe = AddProbe(row.timeSlicing);
        RenderPathProbe renders;
        GetGlobalCallbacks().cameraRenderStart.Register(nullptr, &RenderPathProbe::Record, &renders);
        Manager().RenderProbe(probe, row.timeSlicing, 0, false);
        // The request only queues the update; the work starts with the first processed frame.
        EXPECT_EQ(probe.updatePending, 1);
        EXPECT_EQ(FramesToFinish(probe, 10), row.frames);
        // Unregistered within the loop, since each row has its own local recorder.
        GetGlobalCallbacks().cameraRenderStart.Unregister(&RenderPathProbe::Record, &renders);
        // Each face render is one camera render of the hidden camera.
        EXPECT_EQ(int32_t(renders.paths.size()), row.faceRenders * (row.timeSlicing == 1 ? 1 : 6));
        // A finished probe has handed back its render data, and its realtime texture is now the
        // one that lookups return.
        EXPECT_EQ(probe.beingRendered, 0);
        EXPECT_EQ(probe.renderData, nullptr);
        ASSERT_NE(probe.realtimeTexture, nullptr);
        EXPECT_EQ(GetProbeTexture(probe), probe.realtimeTexture->GetInstanceID());
        EXPECT_TRUE(Manager().GetTimedRequests().empty());
        EXPECT_TRUE(Manager().GetImmediateRequests().empty());
    }
    m_Settings->m_ReflectionBounces = 1;
    const Camera* camera = GetReflectionProbesCamera();
    ASSERT_NE(camera, nullptr);
    EXPECT_STREQ(camera->GetGameObject().GetName(), "Reflection Probes Camera");
    // Disabled, so it renders when the manager asks and not along with the enabled cameras of a
    // scene.
    EXPECT_FALSE(camera->GetEnabled());
}

TEST_F(RealtimeProbes, RequestsWaitForTheQualityLevelAndGlobalIllumination)
{
    ReflectionProbe& probe = AddProbe(0);
    const int32_t first = Manager().RenderProbe(probe, 0, 0, false);
    // Three queued steps, matching the three frames that slicing 0 needs.
    EXPECT_EQ(Manager().GetTimedRequests().size(), 3u);
    // The changed stamp makes the next call telling: it has to return this stored value, not the
    // number of a new request.
    probe.lastRequestFrame = first + 5; // as if a later frame asked
    EXPECT_EQ(Manager().RenderProbe(probe, 0, 0, false), first + 5) << "pending: the earlier request stands";
    EXPECT_EQ(Manager().GetTimedRequests().size(), 3u) << "and nothing is queued";

    m_Quality.level.realtimeReflectionProbes = false;
    // More frames than the three queued steps would need, so a step that slipped through would
    // show in the count below.
    for (int32_t frame = 0; frame < 4; ++frame)
        EXPECT_FALSE(Manager().ProcessRequests());
    EXPECT_EQ(Manager().GetTimedRequests().size(), 3u) << "realtime probes off: nothing runs";
    m_Quality.level.realtimeReflectionProbes = true;
    // Still three frames after the switch back on: the steps waited untouched and none was used
    // up.
    EXPECT_EQ(FramesToFinish(probe, 5), 3);

    // Refresh on awake waits in the immediate list while GI is not ready.
    ReflectionProbe& awake = AddProbe(2);
    // Changed before the request, as the wait for global illumination applies to this refresh
    // mode.
    awake.refreshMode = 0;
    m_Quality.giReady = false;
    Manager().RenderProbe(awake, 2, 0, false);
    for (int32_t frame = 0; frame < 3; ++frame)
        Manager().ProcessRequests();
    EXPECT_EQ(Manager().GetImmediateRequests().size(), 1u);
    EXPECT_EQ(awake.realtimeTextureValid, 0);
    m_Quality.giReady = true;
    // Ready again, the waiting request runs in the very next frame.
    EXPECT_EQ(FramesToFinish(awake, 2), 1);

    // A probe outside the enabled list is refused.
    ReflectionProbe stray;
    stray.instanceID = 99;
    stray.lastRequestFrame = 7;
    LogCapture log;
    // The refusal returns the probe's own stamp, 7, as it was, and leaves the probe without a
    // pending update.
    EXPECT_EQ(Manager().RenderProbe(stray, 0, 0, true), 7);
    EXPECT_EQ(LogCapture::Count("Attempting to update a disabled Reflection Probe. Action will be ignored."), 1);
    EXPECT_EQ(stray.updatePending, 0);
}

TEST_F(RealtimeProbes, TexturesAreClampedAndRenderDataIsPooledByKey)
{
    // A resolution of 8 lies below the lower limit, so the texture is made with 16 and a message
    // names the probe.
    ReflectionProbe& small = AddProbe(2, 8);
    {
        LogCapture log;
        // The caller owns the returned texture; it is not stored in the probe, so it is destroyed
        // here and not in TearDown. The second argument asks for mipmaps.
        RenderTexture* texture = CreateProbeTexture(small, true);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->GetWidth(), 16);
        EXPECT_EQ(texture->GetDimension(), 4);
        EXPECT_TRUE(texture->GetUseMipMap());
        EXPECT_EQ(LogCapture::Count("The minimum cubemap resolution is 16. The reflection probe 'Probe' will use this resolution instead "
                                    "when baking the cubemap."),
                  1);
        DestroySingleObject(texture);
    }
    {
        ReflectionProbe& large = AddProbe(2, 4096);
        // At four bytes per texel a 2048 cube would take 96 MiB for its first mip, the flat
        // texture 16 MiB. The clamp to 2048 is the same for both.
        large.type = 1; // a flat target keeps the test's memory small
        LogCapture log;
        RenderTexture* texture = CreateProbeTexture(large, false);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->GetWidth(), 2048);
        EXPECT_EQ(texture->GetDimension(), 2);
        EXPECT_EQ(LogCapture::Count("The maximum cubemap resolution is 2048. The reflection probe 'Probe' will use this resolution instead "
                                    "when baking the cubemap."),
                  1);
        DestroySingleObject(texture);
        // Removed from the manager so that it takes no part in the pooling checks that follow.
        Manager().RemoveProbe(large);
    }

    // Two probes of one size and format, one after the other: one entry.
    ReflectionProbe& a = AddProbe(2);
    ReflectionProbe& b = AddProbe(2);
    ReflectionProbe& hdr = AddProbe(2);
    // Set before the request: the format is part of the key by which render data is shared.
    hdr.hdr = 1;
    Manager().RenderProbe(a, 2, 0, false);
    // Slicing 2 finishes within this call, so the entry is free again when b asks for one.
    Manager().ProcessRequests();
    Manager().RenderProbe(b, 2, 0, false);
    Manager().ProcessRequests();
    // The second probe took over the entry of the first instead of adding its own.
    EXPECT_EQ(Manager().GetRenderDataPool().size(), 1u);
    Manager().RenderProbe(hdr, 2, 0, false);
    Manager().ProcessRequests();
    EXPECT_EQ(Manager().GetRenderDataPool().size(), 2u) << "another format, another entry";
    Manager().OnActiveSceneChanged();
    EXPECT_TRUE(Manager().GetRenderDataPool().empty()) << "free entries go with the scene";
}

// A realtime probe inside the six-sided sky, rendered and filtered through
// both passes: its texture's first mips.
TEST_F(RealtimeProbes, ARealtimeProbeFilteredThroughBothPasses)
{
    ReflectionProbe& probe = AddProbe(0);
    Manager().RenderProbe(probe, 0, 0, false);
    // An ASSERT, because the reads below need the finished texture.
    ASSERT_EQ(FramesToFinish(probe, 3), 3);
    ASSERT_NE(probe.realtimeTexture, nullptr);
    ASSERT_TRUE(probe.realtimeTexture->GetUseMipMap());
    // Mip 0 must keep the plain render: the filter softens the lower mips and leaves the sky
    // colours here intact.
    const std::vector<uint8_t> mip0 = ReadFaces(*probe.realtimeTexture, 0);
    ExpectWallColours(mip0, kFace, "mip 0");
    // Sides 16 and 8, so the strips are 96 x 16 and 48 x 8.
    for (int32_t mip : {1, 2})
    {
        const std::string name = "realtime-probe-mip" + std::to_string(mip);
        const int32_t side = kFace >> mip;
        ExpectGoldenFrame(ReadFaces(*probe.realtimeTexture, mip), 6 * side, side, KORVA_PROBES_GOLDEN_DIR, KORVA_PROBES_FAILURE_DIR,
                          name.c_str());
    }
}

// Mirrors in a row across two overlapping probes of equal importance: the
// left probe holds the sky (its -Z face, green, faces the mirrors), the right
// one a plain orange cube. Mirrors in one box reflect its probe; the two
// columns that reach into the overlap mix both by their volumes inside each
// box, the larger first.
TEST_F(RealtimeProbes, MirrorsReflectTheBlendOfTwoOverlappingProbes)
{
    CreateBuiltinTextures();
    Shader* shader = Load(KORVA_SETTINGS_SHADER_FILE, "Test/Reflect");
    ASSERT_NE(shader, nullptr);
    Material* material = Material::CreateMaterial(shader, 0);
    m_Objects.insert(m_Objects.begin(), material);

    // The sky is rendered into a cube texture first and then handed to the left probe as its baked
    // texture, so the probes themselves render nothing.
    Camera& skyCamera = MakeCamera();
    RenderTexture& sky = MakeRenderTexture(kFace, 4);
    ASSERT_TRUE(skyCamera.RenderToCubemap(&sky, 63));
    RenderTexture& orange = MakeRenderTexture(kFace, 4);
    ClearFaces(orange, ColorRGBAf(1.0f, 0.5f, 0.1f, 1.0f));
    ReflectionProbe& left = AddProbe(0);
    left.mode = 0;
    left.bakedTexture = sky.GetInstanceID();
    // Boxes are given by centre and full size: the left one spans x from -1.0 to 0.1, the right
    // one from -0.1 to 1.0. They overlap between -0.1 and 0.1.
    left.position = Vector3f(-0.45f, 0.0f, 0.0f);
    left.boxSize = Vector3f(1.1f, 2.0f, 2.0f);
    ReflectionProbe& right = AddProbe(0);
    right.mode = 0;
    right.bakedTexture = orange.GetInstanceID();
    right.position = Vector3f(0.45f, 0.0f, 0.0f);
    right.boxSize = Vector3f(1.1f, 2.0f, 2.0f);
    // The boxes and modes were changed after AddProbe had rebuilt the manager, so it has to
    // rebuild once more.
    Manager().Rebuild();

    // Eight mirrors across, three rows; 0.21 wide, centres 0.25 apart.
    constexpr float kScale = 1.4f;
    // Half the width of a mirror after scaling, used for the culling bounds as well as for the
    // quad's corner.
    const float half = BatchTestNodes::kQuadSide * 0.5f * kScale;
    std::vector<std::unique_ptr<TestRenderer>> renderers;
    std::vector<std::pair<float, float>> corners;
    const ColorRGBA32 white(255, 255, 255, 255);
    RegisterTestRendererFills({});
    for (int32_t row = 0; row < 3; ++row)
        for (int32_t column = 0; column < 8; ++column)
        {
            // Columns run from x = -0.875 to 0.875. The two middle ones, at -0.125 and 0.125,
            // cover 0.02 to 0.23 on their side and so reach into the overlap that ends at 0.1.
            const Vector3f centre(-0.875f + 0.25f * float(column), -0.5f + 0.5f * float(row), 0.0f);
            renderers.push_back(std::make_unique<TestRenderer>(0, AABB(centre, Vector3f(half, half, 0.01f)),
                                                               std::vector<InstanceID>{material->GetInstanceID()}));
            TestRenderer& renderer = *renderers.back();
            // Counted from 1, as the list already holds the new renderer; the node callback
            // subtracts 1 to find its corners.
            renderer.serial = int32_t(renderers.size());
            // The scene keeps the address. Each renderer is held by a unique_ptr, so growing the
            // vector does not move it.
            renderer.handle = GetRendererScene().AddRenderer(&renderer);
            corners.push_back({centre.x - half, centre.y - half});
        }

    GameObject& holder = *CreateGameObjectWithName("MirrorCamera");
    m_Made.push_back(holder.GetInstanceID());
    // Five units in front of the mirrors, looking along +z at them.
    holder.GetTransform().SetPosition(Vector3f(0.0f, 0.0f, -5.0f));
    auto& camera = *static_cast<Camera*>(AddComponentByName(holder, "Camera", nullptr));
    GfxDevice& device = GetGfxDevice();
    RenderSurfaceHandle color = device.GetBackBufferColorSurface();
    camera.SetTargetBuffers(nullptr, 1, &color, device.GetBackBufferDepthSurface(), nullptr);
    camera.SetOrthographic(true);
    // Half the view's height, so the square frame shows -1 to 1 and a unit takes 64 pixels.
    camera.SetOrthographicSize(1.0f);
    camera.SetClearFlags(2);
    camera.SetBackgroundColor(ColorRGBAf(0.1f, 0.1f, 0.1f, 1.0f));

    CullResults results;
    SharedRendererScene* scene = CullTestRenderers(camera, results,
                                                   [&](RenderNode& node, const TestRenderer& renderer)
                                                   {
                                                       const size_t quad = size_t(renderer.serial - 1);
                                                       BatchTestNodes::SetQuad(node, corners[quad].first, corners[quad].second, &white);
                                                       // The quad is built at its unscaled size, so the
                                                       // scale goes into the matrix, while the stored
                                                       // corner is already that of the scaled mirror.
                                                       node.worldMatrix.Get(0, 0) = kScale;
                                                       node.worldMatrix.Get(1, 1) = kScale;
                                                       node.callbackFlags = 0;
                                                       // The probe usage is packed into the node's flags
                                                       // from bit 14 up; it asks for the blend of
                                                       // overlapping probes.
                                                       node.data.flags |= uint32_t(kReflectionProbesBlend) << 14;
                                                   });
    // Both probes have to reach the culled scene, otherwise the image would show no blend at all.
    ASSERT_EQ(scene->reflectionProbes.cubeBoxes.size(), 2u);
    m_Gles.BeginBlackFrame();
    const int32_t before = Draws();
    // The steps of a camera render by hand: the context is built from the culled scene, the camera
    // sets the target and viewport, and the loop draws on path 1 before it is cleaned up.
    CameraRenderLoop& loop = camera.GetRenderLoop();
    CreateRenderLoopContext(camera, *scene, loop);
    camera.SetupRender(GetDefaultPassContext(), kRenderSetTargetAndViewport);
    results.sceneCullParameters.renderingPath = 1;
    DoRenderLoop(loop, 1, results, nullptr);
    loop.Cleanup();
    // One draw for each of the 3 x 8 mirrors, though they share one material.
    EXPECT_EQ(Draws() - before, 24);
    const std::vector<uint8_t> pixels = m_Gles.EndFrameReadingPixels();
    ExpectGoldenFrame(pixels, kProbesGoldenSide, KORVA_PROBES_GOLDEN_DIR, KORVA_PROBES_FAILURE_DIR, "two-probe-mirrors");
    // The renderers are locals of this test, so the scene must forget them before they are
    // destroyed.
    ResetRendererSceneForTests();
}

// Halos of the light-halo shader setting, drawn for a camera at the origin
// looking down +z: 20 of known sizes and view depths on a grid, the nearer
// rows faded (between 2 and 1 size in front) and one closer than its size
// left out; 65 make two jobs and one strip.
TEST_F(ProbesGolden, TwentyHalosAtKnownViewDepths)
{
    // The halo shader is looked up in the graphics settings, so the test puts its own instance
    // into the manager table and clears the slot before destroying it.
    auto* graphics = static_cast<GraphicsSettings*>(
        CreateObjectFromClassRecord(&GraphicsSettings::GetClassRecordStatic(), 0, MemLabel::BaseObject, kCreateObjectDefault));
    graphics->ResetToDefaults();
    SetGameManagerInTable(GraphicsSettings::kManagerTableIndex, graphics);
    Shader* shader = Load(KORVA_SETTINGS_SHADER_FILE, "Test/Halo");
    ASSERT_NE(shader, nullptr);
    graphics->GetBuiltinShaderSettings(GraphicsSettings::kLightHalo).m_Shader.instanceID = shader->GetInstanceID();
    // As the graphics start does: the halo vertex's static format.
    const bool ownFormats = GetVertexFormatCache() == nullptr;
    if (ownFormats)
        CreateVertexFormatCache();
    StaticVertexFormat::InitializeAll();
    const bool ownManager = GetHaloManager() == nullptr;
    CreateHaloManager();
    HaloManager& halos = *GetHaloManager();
    // A manager that was there before may hold halos of its own; the count must return to this
    // number at the end.
    const size_t existing = halos.GetHalos().size();

    // Five columns, four rows; row r at depth (4, 3, 1.6, 1.2) x the size.
    const float depths[4] = {4.0f, 3.0f, 1.6f, 1.2f};
    std::vector<int32_t> handles;
    for (int32_t row = 0; row < 4; ++row)
        for (int32_t column = 0; column < 5; ++column)
        {
            const int32_t handle = halos.AddHalo();
            handles.push_back(handle);
            // Looked up by handle after each add instead of keeping pointers from earlier ones.
            LightHalo& halo = *halos.FindHalo(handle);
            halo.size = 0.1f + 0.02f * float(column);
            // For row 0, column 4 this is 4 x 0.18 = 0.72.
            const float z = depths[row] * halo.size;
            // Placed by the fraction of the view they take at that depth.
            const float x = (-0.8f + 0.4f * float(column)) * z * 0.57735f;
            const float y = (-0.75f + 0.5f * float(row)) * z * 0.57735f;
            halo.position = Vector3f(x, y, z);
            // Red falls and blue rises with the column, green rises with the row, so a halo in the
            // wrong cell shows by its colour.
            halo.color = CameraServices::FromColorRGBAf(
                ColorRGBAf(1.0f - 0.2f * float(column), 0.3f + 0.15f * float(row), 0.2f + 0.2f * float(column), 1.0f));
        }
    const int32_t tooClose = halos.AddHalo();
    // Half its size away from the camera, nearer than the limit of one size, so it adds no
    // vertices.
    halos.FindHalo(tooClose)->position = Vector3f(0.0f, 0.0f, 0.5f);
    halos.FindHalo(tooClose)->size = 1.0f;
    halos.FindHalo(tooClose)->color = ColorRGBA32(255, 255, 255, 255);

    Camera& camera = MakeCamera();
    GfxDevice& device = GetGfxDevice();
    RenderSurfaceHandle color = device.GetBackBufferColorSurface();
    camera.SetTargetBuffers(nullptr, 1, &color, device.GetBackBufferDepthSurface(), nullptr);
    GetRenderManager().SetCurrentCamera(&camera);
    // Renders the halos alone in a frame of their own. The count starts after SetupRender, so just
    // the draws of RenderHalos are in it.
    const auto frame = [&](const CullResults& results, int32_t& draws)
    {
        m_Gles.BeginBlackFrame();
        camera.SetupRender(GetDefaultPassContext(), kRenderSetTargetAndViewport);
        const int32_t before = Draws();
        halos.RenderHalos(GetDefaultPassContext(), results, camera.GetWorldToCameraMatrix());
        draws = Draws() - before;
        return m_Gles.EndFrameReadingPixels();
    };
    CullResults results;
    int32_t draws = 0;
    const std::vector<uint8_t> pixels = frame(results, draws);
    EXPECT_EQ(draws, 1);
    EXPECT_EQ(halos.GetLastJobCount(), 1);
    // The halo left out must not reserve room in the strip either.
    EXPECT_EQ(halos.GetLastVertexCount(), 20 * kHaloVertexCount) << "the one closer than its size is left out";
    ExpectGoldenFrame(pixels, kProbesGoldenSide, KORVA_PROBES_GOLDEN_DIR, KORVA_PROBES_FAILURE_DIR, "halos");

    // 65 in view: jobs of 64 and 1, one strip of 1365 vertices.
    halos.DeleteHalo(tooClose);
    // With the 20 on the grid this makes 65, one more than a job holds.
    for (int32_t i = 0; i < 45; ++i)
    {
        const int32_t handle = halos.AddHalo();
        handles.push_back(handle);
        LightHalo& halo = *halos.FindHalo(handle);
        // Nine across and five up, at a depth of 100 sizes, far beyond the fade.
        halo.position = Vector3f(0.02f * float(i % 9) - 0.08f, 0.02f * float(i / 9) - 0.05f, 5.0f);
        halo.size = 0.05f;
    }
    frame(results, draws);
    EXPECT_EQ(draws, 1);
    EXPECT_EQ(halos.GetLastJobCount(), 2);
    // 21 vertices for each of the 65 halos. The output of both jobs lands in one strip, which is
    // why there is still a single draw.
    EXPECT_EQ(halos.GetLastVertexCount(), 1365);

    // A replacement render draws none.
    results.replacementShader = shader;
    frame(results, draws);
    EXPECT_EQ(draws, 0);
    EXPECT_EQ(halos.GetLastVertexCount(), 0);
    results.replacementShader = nullptr;

    // The halo that was too close is not in this list; it was deleted above.
    for (int32_t handle : handles)
        halos.DeleteHalo(handle);
    EXPECT_EQ(halos.GetHalos().size(), existing);
    if (ownManager)
        DestroyHaloManager();
    if (ownFormats)
    {
        // The static formats are reset before the cache they were made from is destroyed.
        StaticVertexFormat::ResetAll();
        DestroyVertexFormatCache();
    }
    GetRenderManager().SetCurrentCamera(nullptr);
    // The slot is cleared first, so the table does not point at a destroyed object.
    SetGameManagerInTable(GraphicsSettings::kManagerTableIndex, nullptr);
    DestroySingleObject(graphics);
}

// Three flares of six elements each, in texture layouts 0, 1 and 3 (a 2 x 2
// grid), for a camera at the origin looking down +z; the first two share a
// texture of sixteen coloured discs, the third has one of four rings.
TEST_F(ProbesGolden, ThreeFlareLayoutsWithSixElementsEach)
{
    auto* graphics = static_cast<GraphicsSettings*>(
        CreateObjectFromClassRecord(&GraphicsSettings::GetClassRecordStatic(), 0, MemLabel::BaseObject, kCreateObjectDefault));
    graphics->ResetToDefaults();
    SetGameManagerInTable(GraphicsSettings::kManagerTableIndex, graphics);
    Shader* shader = Load(KORVA_SETTINGS_SHADER_FILE, "Test/Flare");
    ASSERT_NE(shader, nullptr);
    graphics->GetBuiltinShaderSettings(GraphicsSettings::kLensFlare).m_Shader.instanceID = shader->GetInstanceID();
    // A fresh format cache: the formats keep the declarations of the device
    // they were first drawn on, and each case has a device of its own.
    const bool hadFormats = GetVertexFormatCache() != nullptr;
    // Unlike in the halo test, an existing cache is replaced and not reused; one is made again at
    // the end if there was one.
    if (hadFormats)
        DestroyVertexFormatCache();
    CreateVertexFormatCache();
    StaticVertexFormat::InitializeAll();

    constexpr int32_t kSide = 64;
    // Paints a 64 x 64 atlas of cells x cells images, each with its own tint, uploads it and
    // leaves its ownership to m_Objects.
    const auto makeTexture = [&](int32_t cells, bool rings)
    {
        auto* texture = static_cast<Texture2D*>(
            Object::AllocateAndAssignInstanceID(ProduceObject<Texture2D>(MemLabel::BaseObject, kCreateObjectDefault)));
        texture->InitTexture(kSide, kSide, kFormatRGBA32, 0, 1, 1, 0);
        std::vector<ColorRGBA32> pixels(size_t(kSide * kSide));
        const int32_t cell = kSide / cells;
        for (int32_t y = 0; y < kSide; ++y)
            for (int32_t x = 0; x < kSide; ++x)
            {
                // Cells are numbered along x first, starting at y = 0.
                const int32_t index = (y / cell) * cells + x / cell;
                const float dx = (float(x % cell) + 0.5f) / float(cell) - 0.5f;
                const float dy = (float(y % cell) + 0.5f) / float(cell) - 0.5f;
                // Distance from the middle of the cell, scaled to reach 1 at the middle of its
                // edges.
                const float r = 2.0f * std::sqrt(dx * dx + dy * dy);
                // A disc fades evenly to black at r = 1. A ring peaks at r = 0.7 and is black
                // beyond about 0.87. Both end inside their cell, so neighbouring images do not run
                // into each other.
                const float v = rings ? std::max(0.0f, 1.0f - 6.0f * std::fabs(r - 0.7f)) : std::max(0.0f, 1.0f - r);
                // The tint comes from the index. Cell 5 gets red 0.4 + 0.6 x 1/3 = 0.6, green 0.3
                // + 0.7 x 1/3 = 0.53 and blue 1 - 0.6 x 2/2 = 0.4.
                const float red = 0.4f + 0.6f * float(index % 4) / 3.0f;
                const float green = 0.3f + 0.7f * float((index / 4) % 4) / 3.0f;
                const float blue = 1.0f - 0.6f * float(index % 3) / 2.0f;
                pixels[size_t(y * kSide + x)] =
                    ColorRGBA32(uint8_t(255.0f * v * red), uint8_t(255.0f * v * green), uint8_t(255.0f * v * blue), 255);
            }
        texture->SetPixels32(0, pixels.data(), int32_t(pixels.size()));
        // SetPixels32 changes the texture's own pixels; this call passes them on to the device.
        texture->UpdateImageData();
        m_Objects.insert(m_Objects.begin(), texture);
        return texture;
    };
    Texture2D* discs = makeTexture(4, false);
    Texture2D* rings = makeTexture(2, true);

    FlareManager& flares = GetFlareManager();
    // Locals of the test, unregistered by ID before it ends.
    FlareAsset assets[3];
    const int32_t layouts[3] = {0, 1, 3};
    const Vector3f positions[3] = {Vector3f(-1.6f, 1.1f, 5.0f), Vector3f(1.7f, 0.9f, 6.0f), Vector3f(0.6f, -1.4f, 5.0f)};
    std::vector<int32_t> indices;
    for (int32_t f = 0; f < 3; ++f)
    {
        FlareAsset& asset = assets[f];
        // The record below names its flare by this ID, so the three must differ.
        asset.instanceID = 7700 + f;
        asset.texture = f < 2 ? discs : rings;
        asset.textureLayout = layouts[f];
        for (int32_t e = 0; e < 6; ++e)
        {
            FlareElement element;
            element.imageIndex = e;
            // Elements are spread along the flare's line, from 0 at the light to 1.75, and shrink
            // from size 22 to 7.
            element.position = 0.35f * float(e);
            element.size = 22.0f - 3.0f * float(e);
            element.color = ColorRGBAf(1.0f - 0.12f * float(e), 0.5f + 0.1f * float(e), 0.4f + 0.1f * float(f), 1.0f);
            // The three switches sit on different elements, 0, 2 and 4, so a difference in the
            // image points to the one that caused it.
            element.useLightColor = e == 0 ? 1 : 0;
            element.rotate = e == 2 ? 1 : 0;
            element.zoom = e == 4 ? 1 : 0;
            asset.elements.push_back(element);
        }
        // Registered once its elements are complete, and before a record refers to it.
        flares.RegisterAsset(asset);
        const int32_t index = flares.AddFlare();
        indices.push_back(index);
        FlareRecord& record = flares.GetRecord(index);
        record.position = positions[f];
        record.color = ColorRGBAf(1.0f, 0.8f, 0.6f, 1.0f);
        record.flare = asset.instanceID;
        record.brightness = 1.0f;
        record.fadeSpeed = 1.0f;
    }

    Camera& camera = MakeCamera();
    GfxDevice& device = GetGfxDevice();
    RenderSurfaceHandle color = device.GetBackBufferColorSurface();
    camera.SetTargetBuffers(nullptr, 1, &color, device.GetBackBufferDepthSurface(), nullptr);
    GetRenderManager().SetCurrentCamera(&camera);
    // Flares are tracked per camera, so the camera is added before they are rendered and removed
    // again at the end.
    flares.AddCamera(camera);
    m_Gles.BeginBlackFrame();
    camera.SetupRender(GetDefaultPassContext(), kRenderSetTargetAndViewport);
    const int32_t before = Draws();
    flares.RenderFlares(camera.GetWorldToCameraMatrix());
    const int32_t draws = Draws() - before;
    const std::vector<uint8_t> pixels = m_Gles.EndFrameReadingPixels();
    // Batches follow the texture and not the layout: flares 0 and 1 share the discs, flare 2 has
    // the rings.
    EXPECT_EQ(draws, 2) << "the two flares of one texture share a draw";
    EXPECT_EQ(flares.GetLastDrawCount(), 2);
    // Three flares of six elements, four corners each: 72 vertices.
    EXPECT_EQ(flares.GetLastVertexCount(), 3 * 6 * 4);
    ExpectGoldenFrame(pixels, kProbesGoldenSide, KORVA_PROBES_GOLDEN_DIR, KORVA_PROBES_FAILURE_DIR, "flares");

    for (int32_t index : indices)
        flares.RemoveFlare(index);
    for (const FlareAsset& asset : assets)
        flares.UnregisterAsset(asset.instanceID);
    flares.RemoveCamera(camera);
    // This cache holds declarations of the device of this case, so it goes in any event. A process
    // that had a cache before gets a fresh one with its static formats set up again.
    DestroyVertexFormatCache();
    if (hadFormats)
    {
        CreateVertexFormatCache();
        StaticVertexFormat::InitializeAll();
    }
    GetRenderManager().SetCurrentCamera(nullptr);
    SetGameManagerInTable(GraphicsSettings::kManagerTableIndex, nullptr);
    DestroySingleObject(graphics);
}
} // namespace
