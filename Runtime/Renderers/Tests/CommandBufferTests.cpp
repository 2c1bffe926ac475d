// Rendering command buffers written by the tests' recorder, prepared and
// executed on the OpenGL ES device over Mesa (llvmpipe, 128 x 128) with the
// test shaders baked from Tests/Fixtures: the golden frame of a temporary
// cleared, drawn into and sampled from the back buffer, and the messages and
// edge cases of targets, passes and streams.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/EngineClasses/Tests/Common/EngineClassesEnvironment.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/GfxDevice/Geometry/VertexFormat.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/Tests/GoldenFrame.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Lifecycle/AddComponent.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Objects/ObjectFactory.h"
#include "Runtime/Renderers/CommandBuffer.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Renderers/Tests/RendererTestSupport.h"
#include "Runtime/Services/Cameras.h"
#include "Runtime/Services/Textures.h"
#include "Runtime/Shaders/Core/FastPropertyName.h"
#include "Runtime/Shaders/Core/ShaderPropertySheet.h"
#include "Runtime/Shaders/Core/ShaderTextureQueries.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Quenlar/ShaderKeywords.h"
#include "Runtime/Shaders/Quenlar/Tests/QuenlarGlesEnvironment.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Tests/BakedShaderLoad.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/RenderTexturePool.h"
#include "Runtime/Textures/TexturePage.h"
#include "Runtime/Transform/Transform.h"
#include "tools/TestSupport/CommandBufferRecorder.h"
#include "cmake/TestMain/TestEnvironment.h"
#include "tools/TestSupport/LogCapture.h"

namespace
{
const ::testing::Environment* const s_CommandBufferEnvironment = KORVA_TEST_ENVIRONMENT(new EngineClassesEnvironment);

// The frame is square with this side in pixels; the golden frame comparison and the pixel
// positions read in the renderer test depend on it.
constexpr int32_t kCommandSide = 128;

// Gives the index that the recorder writes into the stream and that a property sheet is searched
// by, so a test can record a name and look it up afterwards.
int32_t PropertyID(const char* name)
{
    FastPropertyName property;
    property.Init(name);
    return property.index;
}

// What the device had bound when a plug-in event of the buffer ran.
RenderSurfaceBase* s_BoundAtEvent = nullptr;
// The event takes a plain function, which has no fixture to write to, hence the file-level
// variable. The event ID is ignored, so tests may pass any number.
void RecordBoundTarget(int32_t /*eventID*/)
{
    s_BoundAtEvent = GetGfxDevice().GetActiveRenderColorSurface(0);
}

// Each test gets its own device, one named buffer on which the fixture holds a reference, and a
// node queue shared by preparation and execution. Objects are recorded by instance ID in m_Made
// and destroyed in TearDown, so a test that destroys one itself need not tell the fixture.
class CommandBufferGles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failed start leaves SetUp at once and the test body is skipped, but gtest still calls
        // TearDown, with m_Buffer still null.
        ASSERT_TRUE(m_Gles.Start(kGLLevelES3, kCommandSide)) << m_Gles.Shell().GetLastError();
        CreateVertexFormatCache();
        StaticVertexFormat::InitializeAll();
        RenderTexture::CreateSurfaceRegistry();
        if (IsDefaultTextureServices())
            SetTextureServices(&GetTexturePage());
        // Sheets reach textures' device ids through the queries.
        SetShaderTextureQueries(&GetTextureShaderQueries());
        // The pool is made once and outlives the fixture; later tests find it and take the same
        // one.
        if (GetRenderTexturePool() == nullptr)
            TemporaryRenderTexturePool::Create();
        m_Buffer = new RenderingCommandBuffer();
        // The name is part of the expected messages, as in "while executing TestBuffer".
        m_Buffer->SetName("TestBuffer");
        s_BoundAtEvent = nullptr;
        // Without this, a message already logged by an earlier test would stay silent and the
        // counts of 1 would come out as 0.
        ForgetMessagesLoggedOnce();
    }
    void TearDown() override
    {
        // The nodes go first, while the buffer, meshes and materials they were prepared from still
        // exist. The active target is then dropped before the textures that may back it are
        // destroyed.
        m_Queue.Clear();
        if (m_Buffer != nullptr)
            m_Buffer->Release();
        RenderTexture::SetActive(nullptr);
        // Newest first, so that a material goes before the shader it was created from. An ID whose
        // object is already gone gives null and is skipped.
        for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
            if (Object* object = Object::IDToPointer(*it))
                DestroySingleObject(object);
        // Free temporaries are collected while the surface registry still exists. The golden test
        // also counts exactly one free texture, which a leftover from an earlier test would upset.
        if (RenderTexturePool* pool = GetRenderTexturePool())
            pool->GarbageCollect(0);
        RenderTexture::DestroySurfaceRegistry();
        SetShaderTextureQueries(nullptr);
        DestroyVertexFormatCache();
    }
    // Returns null after recording a failure. ASSERT macros cannot be used in a function that
    // returns a value, so the caller has to check the result before using it.
    Material* LoadMaterial(const char* shaderName)
    {
        std::string error;
        Shader* shader = LoadBakedShaderForTest(KORVA_COMMANDBUFFER_SHADER_FILE, shaderName, error);
        EXPECT_NE(shader, nullptr) << error;
        if (shader == nullptr)
            return nullptr;
        m_Made.push_back(shader->GetInstanceID());
        Material* material = Material::CreateMaterial(shader, 0);
        m_Made.push_back(material->GetInstanceID());
        return material;
    }
    // A 32 x 32 texture that stays valid until TearDown. Size and format are set before
    // AwakeAfterLoad, so the texture wakes with its final description.
    RenderTexture& MakeTexture(int32_t colorFormat)
    {
        auto* texture = static_cast<RenderTexture*>(
            Object::AllocateAndAssignInstanceID(ProduceObject<RenderTexture>(MemLabel::BaseObject, kCreateObjectDefault)));
        texture->ResetToDefaults();
        texture->SetWidth(32);
        texture->SetHeight(32);
        texture->SetColorFormat(colorFormat);
        texture->AwakeAfterLoad(kInstantiateOrCreateFromCode);
        m_Made.push_back(texture->GetInstanceID());
        return *texture;
    }
    // One quad centred on the origin, reaching half to each side: 0.5 spans -0.5 to 0.5 on x and
    // y. The helper reports the IDs of what it made, and they join the fixture's list.
    Mesh& MakeQuad(float half, const ColorRGBA32& color)
    {
        std::vector<InstanceID> made;
        Mesh& mesh = MakeQuadsMesh({Vector3f(0.0f, 0.0f, 0.0f)}, half, {color}, made);
        m_Made.insert(m_Made.end(), made.begin(), made.end());
        return mesh;
    }
    // Prepare fills the queue with the nodes that Execute then draws from, so both need the same
    // queue, in this order.
    void Run()
    {
        m_Buffer->Prepare(m_Queue);
        m_Buffer->Execute(GetDefaultPassContext(), m_Queue);
    }
    // A running count, so tests take it before execution and compare the difference.
    int32_t Draws() { return m_Gles.Device().GetFrameStats().drawCalls; }
    // Gives -1 for a property the sheet does not hold, so tests write positive values only. The
    // fixture does not clear the sheet, which is why each test uses property names of its own.
    float GlobalFloat(int32_t id)
    {
        const ShaderPropertySheet& sheet = GetDefaultPassContext().properties;
        const int32_t index = sheet.FindFloatProperty(id);
        return index < 0 ? -1.0f : sheet.GetFloatAt(index);
    }

    // Declared first and therefore destroyed last, after the queue.
    QuenlarTesting::QuenlarGlesEnvironment m_Gles;
    RenderingCommandBuffer* m_Buffer = nullptr;
    RenderNodeQueue m_Queue;
    std::vector<InstanceID> m_Made;
};

TEST_F(CommandBufferGles, ATemporaryDrawnIntoAndSampledGivesTheGoldenFrame)
{
    Material* color = LoadMaterial("Test/CommandColor");
    Material* sample = LoadMaterial("Test/CommandGlobalTexture");
    ASSERT_TRUE(color != nullptr && sample != nullptr);
    Mesh& inner = MakeQuad(0.5f, ColorRGBA32(255, 160, 0, 255));
    Mesh& screen = MakeQuad(1.0f, ColorRGBA32(255, 255, 255, 255));
    const int32_t temporary = PropertyID("_CommandTemporary");
    const int32_t global = PropertyID("_CommandTex");
    // The inner quad turned a little, so that the sampled copy shows its edges.
    Matrix4x4f turned;
    turned.SetIdentity();
    // A turn of about 18 degrees (atan of 0.3 / 0.9) with a scale of about 0.95. The corners of
    // the half-0.5 quad stay within 0.6 of the centre, so its edges fall inside the temporary.
    turned.Get(0, 0) = 0.9f;
    turned.Get(0, 1) = -0.3f;
    turned.Get(1, 0) = 0.3f;
    turned.Get(1, 1) = 0.9f;
    Matrix4x4f shrunk;
    shrunk.SetIdentity();
    // The half-1 quad then spans -0.75 to 0.75, which leaves a border of the frame around the
    // sampled copy.
    shrunk.Get(0, 0) = 0.75f;
    shrunk.Get(1, 1) = 0.75f;

    CommandBufferRecorder record(*m_Buffer);
    record.GetTemporaryRT(temporary, 64, 64, RenderTexture::kFormatDefault, 0, 0);
    // Type 0 finds the target by the property ID under which GetTemporaryRT made it, so that
    // command has to come first.
    record.SetRenderTarget(nullptr, 0, temporary);
    const float blue[4] = {0.1f, 0.2f, 0.6f, 1.0f};
    record.ClearRenderTarget(kGfxClearColor, blue, 1.0f, 0);
    record.DrawMesh(&inner, turned.GetPtr(), color, 0, -1);
    record.SetGlobalTexture(global, nullptr, 0, temporary);
    // The target changes before the sampling draw; otherwise the quad would read the same texture
    // it is drawn into.
    record.SetRenderTarget(nullptr, 2, -1);
    record.DrawMesh(&screen, shrunk.GetPtr(), sample, 0, 0);
    // Of the seven commands recorded, only the two DrawMesh commands count as render nodes.
    ASSERT_EQ(m_Buffer->GetRenderNodeCount(), 2u);

    m_Gles.BeginBlackFrame();
    RenderTexture& before = MakeTexture(RenderTexture::kFormatDefault);
    RenderTexture::SetActive(&before);
    // Each target is made active in turn to learn its surface, for comparison by pointer later.
    // The back buffer is bound last, so it is the target that execution starts from and must
    // restore.
    RenderSurfaceBase* const activeBefore = m_Gles.Device().GetActiveRenderColorSurface(0);
    RenderTexture::SetActive(nullptr);
    RenderSurfaceBase* const onScreen = m_Gles.Device().GetActiveRenderColorSurface(0);
    m_Buffer->Prepare(m_Queue);
    ASSERT_EQ(m_Queue.size(), 2u);
    ASSERT_EQ(m_Buffer->GetTemporaryCount(), 1u);
    RenderTexturePool& pool = *GetRenderTexturePool();
    // The temporary is taken from the pool during preparation, before any command has run.
    EXPECT_EQ(pool.GetTakenCount(), 1);
    const int32_t drawsBefore = Draws();
    m_Buffer->Execute(GetDefaultPassContext(), m_Queue);
    EXPECT_EQ(Draws(), drawsBefore + 2) << "both meshes";
    EXPECT_EQ(m_Gles.Device().GetActiveRenderColorSurface(0), onScreen) << "the back buffer, active before the buffer, is active again";
    ExpectGoldenFrame(m_Gles.EndFrameReadingPixels(), kCommandSide, KORVA_RENDERER_GOLDEN_DIR, KORVA_RENDERER_FAILURE_DIR,
                      "command-buffer");

    // A texture target active before the buffer is bound again after it.
    RenderTexture::SetActive(&before);
    // A second execution without a new Prepare: the nodes and the temporary are still held,
    // because ReleaseTemporaries comes later. The golden pixels have already been read, so this
    // run cannot change them.
    m_Buffer->Execute(GetDefaultPassContext(), m_Queue);
    EXPECT_EQ(m_Gles.Device().GetActiveRenderColorSurface(0), activeBefore);

    // Lets go of the retained material data as well. The texture is kept by the pool rather than
    // destroyed: taken goes from 1 to 0 and free from 0 to 1.
    m_Buffer->ReleaseTemporaries();
    EXPECT_EQ(m_Buffer->GetTemporaryCount(), 0u);
    EXPECT_EQ(m_Buffer->GetRetainedMaterialDataCount(), 0u);
    EXPECT_EQ(pool.GetTakenCount(), 0) << "the temporary is back in the pool";
    EXPECT_EQ(pool.GetFreeCount(), 1);
}

TEST_F(CommandBufferGles, BuiltInTypeTwoBindsTheBackBuffer)
{
    RenderTexture::SetActive(nullptr);
    RenderSurfaceBase* const onScreen = m_Gles.Device().GetActiveRenderColorSurface(0);
    RenderTexture& texture = MakeTexture(RenderTexture::kFormatDefault);
    RenderTexture::SetActive(&texture);
    CommandBufferRecorder record(*m_Buffer);
    record.SetRenderTarget(nullptr, 2, -1);
    // Execute puts the earlier target back at its end, so only an event inside the buffer can see
    // what the command bound.
    record.IssuePluginEvent(&RecordBoundTarget, 7);
    Run();
    EXPECT_EQ(s_BoundAtEvent, onScreen);
    EXPECT_EQ(m_Gles.Device().GetActiveRenderColorSurface(0), texture.GetColorSurface()) << "the texture again after the buffer";
}

TEST_F(CommandBufferGles, AMissingTargetLogsOnceAndTheLaterCommandsRun)
{
    struct Case
    {
        int32_t type;
        const char* message;
    };
    const Case cases[] = {
        {0, "CommandBuffer: temporary render texture _NeverMade not found while executing TestBuffer (SetRenderTarget)"},
        {3, "CommandBuffer: built-in render texture type 3 not found while executing TestBuffer (SetRenderTarget)"},
    };
    const int32_t value = PropertyID("_CommandValue");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        RenderTexture& texture = MakeTexture(RenderTexture::kFormatDefault);
        RenderTexture::SetActive(&texture);
        // Both cases reuse one buffer, so the commands of the previous case are emptied out first.
        m_Buffer->GetStream().clear();
        CommandBufferRecorder record(*m_Buffer);
        record.SetRenderTarget(nullptr, c.type, PropertyID("_NeverMade"));
        record.IssuePluginEvent(&RecordBoundTarget, 1);
        // The value differs by case, 3 for type 0 and 6 for type 3, so the second case cannot pass
        // on what the first left in the sheet.
        record.SetGlobalFloat(value, 3.0f + static_cast<float>(c.type));
        LogCapture capture;
        // Two runs meet the missing target twice, yet the count below must be 1.
        Run();
        Run();
        EXPECT_EQ(LogCapture::Count(c.message), 1);
        EXPECT_EQ(s_BoundAtEvent, texture.GetColorSurface()) << "the target is left as it was";
        EXPECT_EQ(GlobalFloat(value), 3.0f + static_cast<float>(c.type));
    }
}

TEST_F(CommandBufferGles, APassOutsideTheShaderLogsOnceAndDrawsNothing)
{
    Material* color = LoadMaterial("Test/CommandColor");
    ASSERT_NE(color, nullptr);
    Mesh& quad = MakeQuad(0.5f, ColorRGBA32(255, 0, 0, 255));
    CommandBufferRecorder record(*m_Buffer);
    record.DrawMesh(&quad, Matrix4x4f::identity.GetPtr(), color, 0, 5);
    m_Gles.BeginBlackFrame();
    const int32_t before = Draws();
    LogCapture capture;
    Run();
    // Meets the bad pass again with the nodes already prepared; neither the draw count nor the
    // message count may rise.
    m_Buffer->Execute(GetDefaultPassContext(), m_Queue);
    EXPECT_EQ(Draws(), before);
    EXPECT_EQ(LogCapture::Count("RenderingCommandBuffer: invalid pass index 5 in DrawMesh"), 1);
    // The pixels are not needed; the call ends the frame begun above.
    m_Gles.EndFrameReadingPixels();
}

TEST_F(CommandBufferGles, AShadowSamplingChangeOnAnotherFormatDoesNothing)
{
    RenderTexture& texture = MakeTexture(RenderTexture::kFormatDefault);
    texture.SetFilterMode(1);
    const int32_t mode = texture.GetShadowSamplingMode();
    CommandBufferRecorder record(*m_Buffer);
    record.SetShadowSamplingMode(&texture, 0, -1, 1);
    // The event shows that the walk went on past the ignored command; SetUp left the pointer null.
    record.IssuePluginEvent(&RecordBoundTarget, 1);
    Run();
    EXPECT_NE(s_BoundAtEvent, nullptr) << "the commands after it run";
    EXPECT_EQ(texture.GetShadowSamplingMode(), mode);
    EXPECT_EQ(texture.GetFilterMode(), 1);
}

TEST_F(CommandBufferGles, AnUnknownCodeOrACutStreamEndsTheWalkWithTheError)
{
    const int32_t first = PropertyID("_CommandFirst");
    const int32_t after = PropertyID("_CommandAfter");
    struct Case
    {
        const char* name;
        // Lambdas without captures convert to this pointer. The buffer is passed too, because two
        // of the cases damage the raw stream after recording.
        void (*append)(CommandBufferRecorder& record, RenderingCommandBuffer& buffer);
        const char* message;
    };
    const Case cases[] = {
        {"code 25", [](CommandBufferRecorder& record, RenderingCommandBuffer&) { record.AppendCode(25); },
         "Unknown RenderingCommandBuffer command: 25 (previous command: 11) in TestBuffer"},
        {"cut inside a payload",
         [](CommandBufferRecorder& record, RenderingCommandBuffer& buffer)
         {
             const float value[4] = {1.0f, 2.0f, 3.0f, 4.0f};
             record.SetGlobalVector(PropertyID("_CommandCut"), value);
             // Six bytes are fewer than the 16 of the four floats, so the command code stays
             // readable and only its payload runs out. The error names code 12, with the earlier
             // SetGlobalFloat, 11, as the previous command.
             buffer.GetStream().resize(buffer.GetStream().size() - 6);
         },
         "Unknown RenderingCommandBuffer command: 12 (previous command: 11) in TestBuffer"},
        {"an array count past the end",
         [](CommandBufferRecorder& record, RenderingCommandBuffer& buffer)
         {
             const float values[2] = {1.0f, 2.0f};
             record.SetGlobalFloatArray(PropertyID("_CommandArray"), values, 2);
             const int32_t count = 1000;
             // The stream ends with the count (4 bytes) and two floats (8 bytes), so the count
             // starts 12 bytes before the end. Changing it from 2 to 1000 claims 4000 bytes where
             // 8 remain. The stream holds plain bytes, so memcpy avoids an unaligned write.
             std::memcpy(buffer.GetStream().data() + buffer.GetStream().size() - 8 - 4, &count, 4);
         },
         "Unknown RenderingCommandBuffer command: 16 (previous command: 11) in TestBuffer"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ForgetMessagesLoggedOnce();
        m_Buffer->GetStream().clear();
        CommandBufferRecorder record(*m_Buffer);
        record.SetGlobalFloat(first, 1.0f);
        // Only the unknown code gets a command behind it. Behind a cut payload, the new bytes
        // would be read as the missing part and hide the cut.
        c.append(record, *m_Buffer);
        // A command after the bad one never runs.
        if (std::string(c.name) == "code 25")
            record.SetGlobalFloat(after, 9.0f);
        LogCapture capture;
        Run();
        EXPECT_EQ(LogCapture::Count(c.message), 1);
        // Commands ahead of the bad one keep their effect; nothing is rolled back.
        EXPECT_EQ(GlobalFloat(first), 1.0f);
        EXPECT_NE(GlobalFloat(after), 9.0f);
    }
}

TEST_F(CommandBufferGles, TheListRunsItsEventsBuffersInOrderAndReleasesThem)
{
    const int32_t value = PropertyID("_CommandOrder");
    CommandBufferList list(CommandBufferList::kCameraEventCount);
    RenderingCommandBuffer* second = new RenderingCommandBuffer();
    CommandBufferRecorder(*m_Buffer).SetGlobalFloat(value, 1.0f);
    CommandBufferRecorder(*second).SetGlobalFloat(value, 2.0f);
    list.AddCommandBuffer(10, *m_Buffer);
    list.AddCommandBuffer(10, *second);
    // Valid events are 0 to 22, so this attachment is refused and takes no reference.
    list.AddCommandBuffer(23, *second);
    EXPECT_EQ(list.GetCount(10), 2u);
    EXPECT_EQ(list.GetCount(23), 0u) << "23 events, numbered from 0";
    list.PrepareForEvent(10, m_Queue);
    // Event 11 has no buffers, so having prepared event 10 must not make its commands run here.
    list.ExecuteForEvent(11, GetDefaultPassContext(), m_Queue);
    EXPECT_NE(GlobalFloat(value), 2.0f);
    list.ExecuteForEvent(10, GetDefaultPassContext(), m_Queue);
    // Both buffers write the same property, so the value left is that of the last to run: 1, then
    // 2.
    EXPECT_EQ(GlobalFloat(value), 2.0f) << "attachment order";
    // One reference from creation and one from the list for event 10. ReleaseAll drops the list's,
    // and the test releases its own at the end.
    EXPECT_EQ(second->GetRefCount(), 2);
    list.ReleaseAll();
    EXPECT_EQ(list.GetCount(10), 0u);
    EXPECT_EQ(second->GetRefCount(), 1);
    second->Release();
}

TEST_F(CommandBufferGles, TheShadowPassRunsOnlyGlobalsAndOnlyWithItsFlag)
{
    const int32_t value = PropertyID("_CommandShadow");
    CommandBufferRecorder record(*m_Buffer);
    record.SetGlobalFloat(value, 5.0f);
    record.IssuePluginEvent(&RecordBoundTarget, 1);
    // The shadow pass takes no queue and needs no Prepare; the stream is walked for its global
    // settings alone.
    m_Buffer->ExecuteInShadowPass(GetDefaultPassContext());
    EXPECT_NE(GlobalFloat(value), 5.0f) << "no shadow-pass flag";
    m_Buffer->SetShadowPassFlag(true);
    m_Buffer->ExecuteInShadowPass(GetDefaultPassContext());
    EXPECT_EQ(GlobalFloat(value), 5.0f);
    EXPECT_EQ(s_BoundAtEvent, nullptr) << "plug-in events are not run there";
}
} // namespace

// The module's line of the engine module list installs the camera hooks.
void RegisterRenderersModule();
// Declared between the two unnamed namespaces on purpose: inside one, the name would mean a
// different function, local to this file, and would not link to the module's.
void RemoveRenderersModule();

namespace
{
TEST_F(CommandBufferGles, ACameraRunsTheBuffersOfTheEventItIsAt)
{
    // Registered before the camera is made and removed after it is destroyed, so the hooks are in
    // place for the camera's whole life.
    RegisterRenderersModule();
    GameObject& gameObject = *CreateGameObjectWithName("BufferCamera");
    m_Made.push_back(gameObject.GetInstanceID());
    Camera& camera = *static_cast<Camera*>(AddComponentByName(gameObject, "Camera", nullptr));
    CommandBufferList* list = camera.GetCommandBuffers();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetEventCount(), 23);
    const int32_t value = PropertyID("_CommandCameraEvent");
    CommandBufferRecorder(*m_Buffer).SetGlobalFloat(value, 7.0f);
    list->AddCommandBuffer(12, *m_Buffer);
    camera.ExecuteCommandBuffers(13);
    EXPECT_NE(GlobalFloat(value), 7.0f);
    camera.ExecuteCommandBuffers(12);
    EXPECT_EQ(GlobalFloat(value), 7.0f);
    DestroyObjectHighLevel(&gameObject, false);
    // The game object was the last ID recorded and is now destroyed, so its entry is the one at
    // the back.
    m_Made.pop_back();
    EXPECT_EQ(m_Buffer->GetRefCount(), 1) << "the camera's list let go of the buffer";
    RemoveRenderersModule();
}
} // namespace

namespace
{
// A renderer's own node: filled by the renderer at preparation, drawn with its
// matrix at execution; a renderer without a material draws nothing.
TEST_F(CommandBufferGles, ARendererDrawsItsNodeWithTheCommandsMaterial)
{
    Material* color = LoadMaterial("Test/CommandColor");
    ASSERT_NE(color, nullptr);
    Mesh& quad = MakeQuad(0.25f, ColorRGBA32(0, 200, 90, 255));
    GameObject& gameObject = *CreateGameObjectWithName("BufferRenderer");
    m_Made.push_back(gameObject.GetInstanceID());
    // Moves the quad to 0.25 to 0.75 on both axes, which is pixels 80 to 112 of 128.
    gameObject.GetTransform().SetPosition(Vector3f(0.5f, 0.5f, 0.0f));
    auto* renderer = static_cast<MeshRenderer*>(AddComponentByName(gameObject, "MeshRenderer", nullptr));
    renderer->SetSharedMesh(quad.GetInstanceID());
    renderer->SetMaterialCount(1);
    renderer->SetMaterial(0, color->GetInstanceID());
    CommandBufferRecorder record(*m_Buffer);
    record.DrawRenderer(renderer, color, 0, -1);
    record.DrawRenderer(renderer, nullptr, 0, -1);
    m_Gles.BeginBlackFrame();
    m_Buffer->Prepare(m_Queue);
    // The command without a material still gets its node at preparation; it is at execution that
    // it draws nothing, hence one draw for two nodes.
    ASSERT_EQ(m_Queue.size(), 2u);
    const int32_t before = Draws();
    m_Buffer->Execute(GetDefaultPassContext(), m_Queue);
    EXPECT_EQ(Draws(), before + 1);
    const std::vector<uint8_t> pixels = m_Gles.EndFrameReadingPixels();
    // Fatal, because the lookups below index the pixels without a bounds check.
    ASSERT_EQ(pixels.size(), static_cast<size_t>(kCommandSide * kCommandSide * 4));
    // Rows bottom up: the quad around (0.5, 0.5) in clip space, the centre black.
    const auto at = [&](int x, int y) { return pixels[(static_cast<size_t>(y) * kCommandSide + x) * 4 + 1]; };
    // Clip position 0.5 is pixel (0.5 + 1) / 2 * 128 = 96, and the offset of 1 in the lookup picks
    // green, 200 in the quad's colour.
    EXPECT_EQ(at(96, 96), 200);
    // If the renderer's matrix were ignored, the quad would cover pixels 48 to 80 and both checks
    // would fail.
    EXPECT_EQ(at(64, 64), 0);
}
} // namespace
