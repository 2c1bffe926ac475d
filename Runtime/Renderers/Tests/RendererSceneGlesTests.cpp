// Mesh renderers in the renderer scene drawn on the OpenGL ES device over
// Mesa (surfaceless EGL, llvmpipe, 128 x 128) under the built-in
// "Hidden/Internal-Colored" pass: a camera culls, the render-node queue
// prepares the nodes on jobs (the renderer whose mesh was just edited on the
// main thread), and MeshNodesBatchDraw draws them into a frame equal byte for
// byte to Golden/renderer-scene.png, which records GL_RENDERER and
// GL_VERSION. KORVA_UPDATE_GOLDEN=1 rewrites the golden after a reviewed
// change; a failure writes the frame under the build tree.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/EngineClasses/Tests/Common/EngineClassesEnvironment.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GfxDevice/Geometry/VertexFormat.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Lifecycle/AddComponent.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Renderers/MeshNodeDraws.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Renderers/Tests/RendererTestSupport.h"
#include "Runtime/Shaders/Core/FastPropertyName.h"
#include "Runtime/Shaders/Core/ShaderPropertySheet.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Materials/SharedMaterialData.h"
#include "Runtime/Shaders/Quenlar/Tests/QuenlarGlesEnvironment.h"
#include "Runtime/Shaders/QuenlarShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Transform/Transform.h"
#include "cmake/TestMain/TestEnvironment.h"
#include "tools/ShaderBake/ShaderBake.h"
#include "Runtime/GfxDevice/opengles/Tests/GoldenFrame.h"
#include "tools/TestSupport/TransferTestSupport.h"

namespace
{
const ::testing::Environment* const s_RendererSceneGlesEnvironment = KORVA_TEST_ENVIRONMENT(new EngineClassesEnvironment);

constexpr int32_t kSceneGlesSide = 128;

int32_t ScenePropertyIndex(const char* name)
{
    FastPropertyName property;
    property.Init(name);
    return property.index;
}

class RendererSceneGles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Gles.Start(kGLLevelES3, kSceneGlesSide)) << m_Gles.Shell().GetLastError();
        CreateVertexFormatCache();
        StaticVertexFormat::InitializeAll();
        CreateDefaultMaterial();
        // Built once on the main thread, as a draw would, so jobs find it.
        GetDefaultMaterial()->AcquireSharedMaterialData()->Release();
        std::ifstream file(KORVA_BUILTIN_SHADER_FILE, std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        std::vector<BakedShaderRecord> records;
        std::string error;
        ASSERT_TRUE(ReadBakedShaderFile(bytes, records, error)) << error;
        for (BakedShaderRecord& record : records)
        {
            if (record.m_ParsedForm.m_Name != "Hidden/Internal-Colored")
                continue;
            MemoryStream stream;
            stream.Write(record);
            m_Shader = static_cast<Shader*>(
                Object::AllocateAndAssignInstanceID(ProduceObject<Shader>(MemLabel::BaseObject, kCreateObjectDefault)));
            stream.Read(*m_Shader);
            m_Shader->GetDependencies().clear();
            m_Shader->AwakeAfterLoadThreaded();
            m_Shader->AwakeAfterLoad(kDidLoadFromDisk);
        }
        ASSERT_NE(m_Shader, nullptr);
        m_Properties.CopyFrom(*m_Shader->GetParsedShader()->m_DefaultProperties);
        m_Properties.SetVector(ScenePropertyIndex("_Color"), ShaderVector4f{1.0f, 1.0f, 1.0f, 1.0f}, 0);
        m_Properties.SetFloat(ScenePropertyIndex("_SrcBlend"), 0, 1.0f);
        m_Properties.SetFloat(ScenePropertyIndex("_DstBlend"), 0, 0.0f);
        m_Properties.SetFloat(ScenePropertyIndex("_ZWrite"), 0, 1.0f);
        m_Properties.SetFloat(ScenePropertyIndex("_Cull"), 0, 0.0f);
        Quenlar::ParsedShader& parsed = *m_Shader->GetParsedShader();
        const ShaderPropertySheet* global = &GetDefaultPassContext().properties;
        m_StateKey = ComputeStateValuesHash(parsed.m_StatePropertyIDs, &m_Properties, global);
        parsed.PrepareStateCache(static_cast<int32_t>(m_StateKey), &m_Properties, global);
    }
    void TearDown() override
    {
        for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
            if (Object* object = Object::IDToPointer(*it))
                DestroyObjectHighLevel(object, false);
        m_Made.clear();
        Renderer::ProcessPendingRegistrations(true);
        if (m_Shader != nullptr)
            DestroySingleObject(m_Shader);
        DestroyVertexFormatCache();
    }

    GameObject& MakeGameObject(const char* name, const Vector3f& position)
    {
        GameObject& gameObject = *CreateGameObjectWithName(name);
        m_Made.push_back(gameObject.GetInstanceID());
        gameObject.GetTransform().SetPosition(position);
        return gameObject;
    }
    MeshRenderer& MakeRenderer(const char* name, const Vector3f& position, Mesh& mesh)
    {
        auto* renderer = static_cast<MeshRenderer*>(AddComponentByName(MakeGameObject(name, position), "MeshRenderer", nullptr));
        renderer->SetSharedMesh(mesh.GetInstanceID());
        return *renderer;
    }
    // Quads of 0.4 a side at the centres, one submesh each, in the colours.
    Mesh& MakeQuads(const std::vector<Vector3f>& centres, const std::vector<ColorRGBA32>& colors)
    {
        return MakeQuadsMesh(centres, 0.2f, colors, m_Made);
    }
    uint32_t ApplyColoredPass()
    {
        Quenlar::Pass& pass = *m_Shader->GetParsedShader()->GetSubShader(0).m_Passes[0];
        const uint32_t* channels = pass.ApplyPass(m_StateKey, m_Properties, GetDefaultPassContext(), m_Shader, nullptr, nullptr);
        return channels != nullptr ? *channels : 0;
    }

    QuenlarTesting::QuenlarGlesEnvironment m_Gles;
    Shader* m_Shader = nullptr;
    ShaderPropertySheet m_Properties{MemLabel::Shader};
    uint32_t m_StateKey = 0;
    std::vector<InstanceID> m_Made;
};

TEST_F(RendererSceneGles, CulledPreparedAndBatchedNodesDrawTheFrame)
{
    // Top left: a white quad whose colours come from its additional-streams mesh (red).
    Mesh& plain = MakeQuads({Vector3f(0, 0, 0)}, {});
    Mesh& streams = MakeQuads({Vector3f(0, 0, 0)}, {ColorRGBA32(255, 0, 0, 255)});
    MeshRenderer& withStreams = MakeRenderer("Streams", Vector3f(-0.5f, 0.5f, 0.0f), plain);
    withStreams.SetAdditionalVertexStreams(streams.GetInstanceID());
    withStreams.UpdateCachedMesh();
    // Top right: two small meshes that batch dynamically, green and blue.
    Mesh& green = MakeQuads({Vector3f(0, 0, 0)}, {ColorRGBA32(0, 255, 0, 255)});
    Mesh& blue = MakeQuads({Vector3f(0, 0, 0)}, {ColorRGBA32(0, 0, 255, 255)});
    MeshRenderer& first = MakeRenderer("Green", Vector3f(0.3f, 0.5f, 0.0f), green);
    MeshRenderer& second = MakeRenderer("Blue", Vector3f(0.75f, 0.5f, 0.0f), blue);
    // Below: two submeshes of one combined mesh, batched statically (the
    // identity transform draws them where the combined mesh has them).
    Mesh& combined =
        MakeQuads({Vector3f(-0.5f, -0.5f, 0), Vector3f(0.5f, -0.5f, 0)}, {ColorRGBA32(255, 255, 0, 255), ColorRGBA32(255, 0, 255, 255)});
    MeshRenderer& left = MakeRenderer("Left", Vector3f(9.0f, 9.0f, 0.0f), combined);
    MeshRenderer& right = MakeRenderer("Right", Vector3f(9.0f, 9.0f, 0.0f), combined);
    for (MeshRenderer* r : {&left, &right})
    {
        r->SetMaterialCount(1);
        r->SetStaticBatchInfo(StaticBatchInfo{r == &left ? uint16_t(0) : uint16_t(1), 1});
        r->TransformChanged(0);
    }
    for (Mesh* mesh : {&plain, &streams, &green, &blue, &combined})
        mesh->UploadMeshData();
    const std::vector<MeshRenderer*> renderers = {&withStreams, &first, &second, &left, &right};

    // Registered only while enabled and active.
    Renderer::ProcessPendingRegistrations(true);
    for (MeshRenderer* r : renderers)
        EXPECT_TRUE(r->IsInScene()) << r->GetName();
    first.SetEnabled(false);
    EXPECT_FALSE(first.IsInScene()) << "leaves at once";
    first.SetEnabled(true);
    Renderer::ProcessPendingRegistrations(false);
    EXPECT_TRUE(first.IsInScene());

    // The mesh edited just before the cull goes to the main-thread pass.
    const std::vector<Vector3f> edited = {{-0.2f, -0.2f, 0}, {0.2f, -0.2f, 0}, {0.2f, 0.2f, 0}, {-0.2f, 0.2f, 0}};
    plain.SetVertices(edited.data(), edited.size());
    ASSERT_NE(plain.GetMeshFlags() & Mesh::kVertexDataDirty, 0);

    Camera& camera = *static_cast<Camera*>(AddComponentByName(MakeGameObject("Eye", Vector3f(0.0f, 0.0f, -10.0f)), "Camera", nullptr));
    CreateJobQueue("Korva Job System", "Worker Thread", 2);
    CullResults results;
    camera.Cull(results, 0);
    RenderNodeQueue queue;
    queue.Prepare(results, 0);
    DestroyJobSystem();
    ASSERT_EQ(queue.size(), renderers.size());
    // Jobs never upload: the main-thread pass did.
    EXPECT_EQ(plain.GetMeshFlags() & Mesh::kVertexDataDirty, 0) << "deferred and uploaded on the main thread";

    std::vector<int32_t> order;
    for (MeshRenderer* r : renderers)
        for (size_t n = 0; n < queue.size(); ++n)
            if (queue.GetNode(n).renderer == static_cast<BaseRenderer*>(r))
                order.push_back(static_cast<int32_t>(n));
    ASSERT_EQ(order.size(), renderers.size());

    m_Gles.BeginBlackFrame();
    GfxDevice& device = m_Gles.Device();
    device.GetFrameStats().ResetFrame();
    const uint32_t channels = ApplyColoredPass();
    MeshNodesBatchDraw(queue.GetNodes(), order.data(), static_cast<int32_t>(order.size()), channels, true);
    const GfxDeviceStats stats = device.GetFrameStats();
    EXPECT_EQ(stats.dynamicBatches, 1);
    EXPECT_EQ(stats.dynamicBatchedMeshes, 2);
    EXPECT_EQ(stats.drawCalls, 3) << "one alone, one dynamic batch, the static pair in one draw";
    ExpectGoldenFrame(m_Gles.EndFrameReadingPixels(), kSceneGlesSide, KORVA_RENDERER_GOLDEN_DIR, KORVA_RENDERER_FAILURE_DIR,
                      "renderer-scene");
}
} // namespace
