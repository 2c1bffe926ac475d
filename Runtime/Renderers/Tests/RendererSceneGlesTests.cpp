// Mesh renderers in the renderer scene drawn on the OpenGL ES device over
// Mesa (surfaceless EGL, llvmpipe, 128 x 128) under the built-in
// "Hidden/Internal-Colored" pass: korva-data writes the scene whose game
// objects carry the mesh renderers, the test gives them their meshes at run
// time, a camera culls, the render-node queue prepares the nodes on jobs (the
// renderer whose mesh was just edited on the main thread), and
// MeshNodesBatchDraw draws them into a frame equal byte for byte to
// Golden/renderer-scene.png, which records GL_RENDERER and GL_VERSION; a
// behaviour fixtures' script on one renderer's object hears it become visible
// and invisible. KORVA_UPDATE_GOLDEN=1 rewrites the golden after a reviewed
// change; a failure writes the frame under the build tree. Sprite renderers
// drawn through the sprite node entries, against Golden/sprite-nodes.png.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/FileUtilities/FileUtilities.h"
#include "Runtime/GameObject/Component.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GfxDevice/Geometry/VertexFormat.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Lifecycle/AddComponent.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/Managers/ManagerTransfers.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/Tests/Common/BehaviourTestEnvironment.h"
#include "Runtime/Persistence/PersistentManager.h"
#include "Runtime/ScriptObjects/ScriptObjects.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Renderers/MeshNodeDraws.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Renderers/SpriteNodeDraws.h"
#include "Runtime/Renderers/SpriteRenderer.h"
#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Meshes/Sprite.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Renderers/Tests/RendererTestSupport.h"
#include "Runtime/Shaders/Core/FastPropertyName.h"
#include "Runtime/Shaders/Core/ShaderPropertySheet.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Materials/SharedMaterialData.h"
#include "Runtime/Shaders/Quenlar/Tests/QuenlarGlesEnvironment.h"
#include "Runtime/Shaders/QuenlarShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Tests/BakedShaderLoad.h"
#include "Runtime/Transform/Transform.h"
#include "cmake/TestMain/TestEnvironment.h"
#include "Runtime/GfxDevice/opengles/Tests/GoldenFrame.h"
#include "tools/DataTool/DataTool.h"
#include "tools/TestSupport/FilesTestSupport.h"

namespace
{
// The device's surface is started at this side and both golden comparisons are told it, so the
// frame read back and the recorded one must share it; another value needs both goldens recorded
// again.
constexpr int32_t kSceneGlesSide = 128;

// The property sheets' setters take a property's index rather than its name; a FastPropertyName is
// initialised just to obtain that index.
int32_t ScenePropertyIndex(const char* name)
{
    FastPropertyName property;
    property.Init(name);
    return property.index;
}

// Holds what the three tests share: a running GLES device, the coloured shader with a state key
// already prepared, and m_Made, the list from which TearDown destroys what a test created. A fatal
// failure in SetUp skips the test body but still runs TearDown, which is why TearDown tests the
// shader and manager pointers before using them.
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
        m_Shader = LoadBuiltinShader("Hidden/Internal-Colored");
        ASSERT_NE(m_Shader, nullptr);
        // The sheet starts as a copy of the shader's defaults, so the five values set below
        // override single entries and the shader's own defaults stay as they were.
        m_Properties.CopyFrom(*m_Shader->GetParsedShader()->m_DefaultProperties);
        m_Properties.SetVector(ScenePropertyIndex("_Color"), ShaderVector4f{1.0f, 1.0f, 1.0f, 1.0f}, 0);
        m_Properties.SetFloat(ScenePropertyIndex("_SrcBlend"), 0, 1.0f);
        m_Properties.SetFloat(ScenePropertyIndex("_DstBlend"), 0, 0.0f);
        m_Properties.SetFloat(ScenePropertyIndex("_ZWrite"), 0, 1.0f);
        m_Properties.SetFloat(ScenePropertyIndex("_Cull"), 0, 0.0f);
        Quenlar::ParsedShader& parsed = *m_Shader->GetParsedShader();
        const ShaderPropertySheet* global = &GetDefaultPassContext().properties;
        // The key is a hash over the state properties' present values, so it has to follow the
        // last SetFloat above. Changing one of those values later would leave m_StateKey naming a
        // state that no longer matches the sheet.
        m_StateKey = ComputeStateValuesHash(parsed.m_StatePropertyIDs, &m_Properties, global);
        // Prepares the states under the same key, sheet and global properties that
        // ApplyColoredPass later hands to the pass.
        parsed.PrepareStateCache(static_cast<int32_t>(m_StateKey), &m_Properties, global);
        RegisterGameManagerTransferFunctions();
        // Taking the journal also empties it. The tests compare whole journal strings, so entries
        // left by an earlier test would fail them.
        behaviour_testing::TakeJournal();
    }
    void TearDown() override
    {
        // Newest first: in the sprite test the game objects with their renderers go before the
        // sprite, and the sprite before the texture it names. IDs are kept instead of pointers, so
        // an object that is already gone resolves to null and is passed over.
        for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
            if (Object* object = Object::IDToPointer(*it))
                DestroyObjectHighLevel(object, false);
        m_Made.clear();
        // Comes after the objects' destruction, so that registration changes it left pending are
        // handled before the next test starts.
        Renderer::ProcessPendingRegistrations(true);
        // Only LoadScene sets this, so tests that build their objects in code skip the block.
        if (m_Persistent != nullptr)
        {
            // LoadScene made a directory inside m_Folder the current one; it is given up here,
            // before the fixture's members are destroyed.
            ResetCurrentDirectory();
            DestroyPersistentManager();
        }
        UnregisterGameManagerTransferFunctions();
        behaviour_testing::TakeJournal();
        if (m_Shader != nullptr)
            DestroySingleObject(m_Shader);
        // Set only by the sprite test. Neither shader is in m_Made, so each is destroyed here by
        // its own pointer.
        if (m_SpriteShader != nullptr)
            DestroySingleObject(m_SpriteShader);
        DestroyVertexFormatCache();
    }

    // Gives null after recording a failure with the loader's error, so callers assert on the
    // result. The caller keeps the pointer in a fixture member, from which TearDown destroys the
    // shader.
    static Shader* LoadBuiltinShader(const char* name)
    {
        std::string error;
        Shader* shader = LoadBakedShaderForTest(KORVA_BUILTIN_SHADER_FILE, name, error);
        EXPECT_NE(shader, nullptr) << error;
        return shader;
    }

    // Only the game object's ID is recorded: components added to it later are destroyed along with
    // it and need no entry of their own.
    GameObject& MakeGameObject(const char* name, const Vector3f& position)
    {
        GameObject& gameObject = *CreateGameObjectWithName(name);
        m_Made.push_back(gameObject.GetInstanceID());
        gameObject.GetTransform().SetPosition(position);
        return gameObject;
    }
    // The renderer refers to the mesh by instance ID. A mesh built in the call's argument exists
    // before the game object does, so the reverse walk in TearDown destroys the renderer first.
    MeshRenderer& MakeRenderer(const char* name, const Vector3f& position, Mesh& mesh)
    {
        auto* renderer = static_cast<MeshRenderer*>(AddComponentByName(MakeGameObject(name, position), "MeshRenderer", nullptr));
        renderer->SetSharedMesh(mesh.GetInstanceID());
        return *renderer;
    }
    // Quads of 0.4 a side at the centres, one submesh each, in the colours.
    Mesh& MakeQuads(const std::vector<Vector3f>& centres, const std::vector<ColorRGBA32>& colors)
    {
        // 0.2 is half the side: a quad centred at (-0.5, -0.5) spans -0.7 to -0.3 on both axes.
        // Empty colours ask for a quad without any of its own.
        return MakeQuadsMesh(centres, 0.2f, colors, m_Made);
    }
    // Applies the first pass of the first subshader with the key prepared in SetUp. The result is
    // the channel mask the mesh draw is given, or 0 when the pass returns none.
    uint32_t ApplyColoredPass()
    {
        Quenlar::Pass& pass = *m_Shader->GetParsedShader()->GetSubShader(0).m_Passes[0];
        const uint32_t* channels = pass.ApplyPass(m_StateKey, m_Properties, GetDefaultPassContext(), m_Shader, nullptr, nullptr);
        return channels != nullptr ? *channels : 0;
    }

    // korva-data builds the description's bundle, whose level0 is loaded as a
    // scene is: its objects leave the file, its active roots wake. The game
    // objects are returned by name.
    std::vector<GameObject*> LoadScene(const std::string& description, const std::vector<std::string>& names)
    {
        DataDescription data;
        std::string error;
        std::string summary;
        EXPECT_TRUE(ParseDataDescription(description, "renderers.txt", data, error)) << error;
        EXPECT_TRUE(BuildDataBundle(data, m_Folder / "bundle", DataBuildOptions(), summary, error)) << error;
        CreateAsyncReadManager();
        m_Persistent = CreatePersistentManager();
        // "level0" below is a relative path, so the bundle's Data directory has to be current
        // before the load.
        SetCurrentDirectory((m_Folder / "bundle/Data").c_str());
        EXPECT_EQ(m_Persistent->LoadFileCompletelyByPath("level0"), 0);
        PathNamePersistentManager::InstanceIDSet loaded;
        m_Persistent->CollectInstanceIDsOfFile("level0", loaded);
        // Slots start as null and keep the order of the names asked for, so a name the scene lacks
        // stays null for the caller to assert on. If two game objects shared a name, the one
        // visited last would be returned.
        std::vector<GameObject*> found(names.size(), nullptr);
        std::vector<GameObject*> roots;
        for (InstanceID id : loaded)
        {
            // Detaching comes before the component check below, so components leave the file too
            // although they are not recorded in m_Made.
            m_Persistent->DetachObjectFromFile(id, 0);
            Object* object = Object::IDToPointer(id);
            // Game objects take their components with them; the scene's managers go by themselves.
            if (object == nullptr || object->IsDerivedFrom(Korva::Component::GetClassRecordStatic()))
                continue;
            m_Made.push_back(id);
            if (!object->IsDerivedFrom(GameObject::GetClassRecordStatic()))
                continue;
            auto* gameObject = static_cast<GameObject*>(object);
            if (gameObject->GetTransform().GetParent() == nullptr)
                roots.push_back(gameObject);
            for (size_t n = 0; n < names.size(); ++n)
                if (names[n] == gameObject->GetName())
                    found[n] = gameObject;
        }
        // A separate pass, so that every object has left the file and been recorded before the
        // first one awakes. A root saved as inactive, such as Asleep, is left sleeping.
        for (GameObject* root : roots)
            if (root->IsSelfActive())
                root->ActivateAndAwake(0);
        return found;
    }
    static MeshRenderer& RendererOf(GameObject& gameObject)
    {
        auto* renderer = static_cast<MeshRenderer*>(gameObject.QueryComponentByType(MeshRenderer::GetClassRecordStatic()));
        EXPECT_NE(renderer, nullptr) << gameObject.GetName();
        return *renderer;
    }

    // Members are destroyed in reverse order of declaration, after TearDown has run: the device in
    // m_Gles outlives the objects TearDown destroys, and the temporary folder goes while
    // m_FileSystem still exists.
    FileSystemScope m_FileSystem;
    TempFolder m_Folder;
    PersistentManager* m_Persistent = nullptr;
    QuenlarTesting::QuenlarGlesEnvironment m_Gles;
    Shader* m_Shader = nullptr;
    Shader* m_SpriteShader = nullptr;
    ShaderPropertySheet m_Properties{MemLabel::Shader};
    // Belongs to m_Shader and m_Properties together; the sprite test computes a key of its own for
    // its shader.
    uint32_t m_StateKey = 0;
    // Instance IDs in order of creation, which TearDown walks backwards.
    std::vector<InstanceID> m_Made;
};

// The scene: five mesh renderers at their places, and two that stay out of
// the renderer scene (a disabled one and one on an inactive object).
constexpr const char* kRendererSceneDescription = "scene Assets/Scenes/Renderers.korva\n"
                                                  "object Streams position -0.5 0.5 0\n"
                                                  "component MeshRenderer\nend\n"
                                                  "object Green position 0.3 0.5 0\n"
                                                  "component MeshRenderer\nend\n"
                                                  "object Blue position 0.75 0.5 0\n"
                                                  "component MeshRenderer\nend\n"
                                                  "object Left position 9 9 0\n"
                                                  "component MeshRenderer\nend\n"
                                                  "object Right position 9 9 0\n"
                                                  "component MeshRenderer\nend\n"
                                                  "object Off position 0 0 0\n"
                                                  "component MeshRenderer\nbool m_Enabled false\nend\n"
                                                  "object Asleep position 0 0 0 active false\n"
                                                  "component MeshRenderer\nend\n";

// Runs in stages that depend on each other: load the scene, give the renderers their meshes, check
// registration and bounds, cull and prepare on jobs, draw against the golden, then check
// visibility messages. The registration and bounds checks must put back what they change, or the
// node count and the frame would differ.
TEST_F(RendererSceneGles, CulledPreparedAndBatchedNodesDrawTheFrame)
{
    // The indices used below, objects[0] to objects[6], follow this list of names and not the
    // order in the file.
    const std::vector<GameObject*> objects =
        LoadScene(kRendererSceneDescription, {"Streams", "Green", "Blue", "Left", "Right", "Off", "Asleep"});
    for (GameObject* gameObject : objects)
        ASSERT_NE(gameObject, nullptr);
    MeshRenderer& withStreams = RendererOf(*objects[0]);
    MeshRenderer& first = RendererOf(*objects[1]);
    MeshRenderer& second = RendererOf(*objects[2]);
    MeshRenderer& left = RendererOf(*objects[3]);
    MeshRenderer& right = RendererOf(*objects[4]);
    MeshRenderer& off = RendererOf(*objects[5]);
    MeshRenderer& asleep = RendererOf(*objects[6]);
    EXPECT_FALSE(off.GetEnabled());
    // The script that hears the green renderer's visibility.
    auto* journal = static_cast<MonoBehaviour*>(
        CreateObjectFromClassRecord(&MonoBehaviour::GetClassRecordStatic(), 0, MemLabel::BaseObject, kCreateObjectDefault));
    // The script instance is made before the component joins the object, so the component is
    // complete when it is added.
    CreateScriptableObjectInstance(*journal, behaviour_testing::FixtureClass("Fixtures.Culling", "VisibilityJournal"), nullptr);
    objects[1]->AddComponentInternal(*journal);
    ASSERT_NE(journal->GetInstance(), nullptr);

    // Top left: a white quad whose colours come from its additional-streams
    // mesh (red). The meshes are set at run time, as text meshes set theirs.
    Mesh& plain = MakeQuads({Vector3f(0, 0, 0)}, {});
    Mesh& streams = MakeQuads({Vector3f(0, 0, 0)}, {ColorRGBA32(255, 0, 0, 255)});
    withStreams.SetSharedMesh(plain.GetInstanceID());
    withStreams.SetAdditionalVertexStreams(streams.GetInstanceID());
    // Called once both the mesh and its additional streams are set, so what the renderer caches
    // covers the two together.
    withStreams.UpdateCachedMesh();
    // Top right: two small meshes that batch dynamically, green and blue.
    Mesh& green = MakeQuads({Vector3f(0, 0, 0)}, {ColorRGBA32(0, 255, 0, 255)});
    Mesh& blue = MakeQuads({Vector3f(0, 0, 0)}, {ColorRGBA32(0, 0, 255, 255)});
    first.SetSharedMesh(green.GetInstanceID());
    second.SetSharedMesh(blue.GetInstanceID());
    off.SetSharedMesh(green.GetInstanceID());
    asleep.SetSharedMesh(blue.GetInstanceID());
    // Below: two submeshes of one combined mesh, batched statically (the
    // identity transform draws them where the combined mesh has them).
    Mesh& combined =
        MakeQuads({Vector3f(-0.5f, -0.5f, 0), Vector3f(0.5f, -0.5f, 0)}, {ColorRGBA32(255, 255, 0, 255), ColorRGBA32(255, 0, 255, 255)});
    for (MeshRenderer* r : {&left, &right})
    {
        r->SetSharedMesh(combined.GetInstanceID());
        r->SetMaterialCount(1);
        // Left takes submesh 0 and Right submesh 1, one each, which is why one material is enough.
        // The objects stand at (9, 9), yet their quads appear around x = -0.5 and 0.5, where the
        // combined mesh has them.
        r->SetStaticBatchInfo(StaticBatchInfo{r == &left ? uint16_t(0) : uint16_t(1), 1});
        // Nothing moved the transform after the batch info was set, so the renderer is told by
        // hand.
        r->TransformChanged(0);
    }
    // With every mesh uploaded here, the later edit leaves plain as the one mesh with dirty vertex
    // data.
    for (Mesh* mesh : {&plain, &streams, &green, &blue, &combined})
        mesh->UploadMeshData();
    // This order becomes the draw order: green and blue are neighbours, and so are left and right,
    // which lets each pair be drawn together.
    const std::vector<MeshRenderer*> renderers = {&withStreams, &first, &second, &left, &right};

    // Registered only while enabled and active.
    Renderer::ProcessPendingRegistrations(true);
    for (MeshRenderer* r : renderers)
        EXPECT_TRUE(r->IsInScene()) << r->GetName();
    EXPECT_FALSE(off.IsInScene()) << "disabled";
    EXPECT_FALSE(asleep.IsInScene()) << "inactive";
    // Leaving and entering differ: disabling takes the renderer out within the call, while
    // enabling only queues it until the pending registrations are processed.
    first.SetEnabled(false);
    EXPECT_FALSE(first.IsInScene()) << "leaves at once";
    first.SetEnabled(true);
    Renderer::ProcessPendingRegistrations(false);
    EXPECT_TRUE(first.IsInScene());
    objects[6]->Activate();
    Renderer::ProcessPendingRegistrations(false);
    EXPECT_TRUE(asleep.IsInScene()) << "activated";
    // Put back to sleep so that five renderers, not six, reach the cull below.
    objects[6]->Deactivate(0);
    EXPECT_FALSE(asleep.IsInScene()) << "leaves at once on deactivation";
    // A transform change refreshes the bounds.
    RendererScene& scene = GetRendererScene();
    // The handle indexes the scene's bounds array. The blue quad is centred on its object's
    // origin, so the bounds' centre equals the position: 5 after the first move and 0.75 once it
    // is back at the place the golden shows.
    objects[2]->GetTransform().SetPosition(Vector3f(5.0f, 0.5f, 0.0f));
    scene.UpdateDirtyBounds();
    EXPECT_FLOAT_EQ(scene.GetBounds()[size_t(second.GetSceneHandle())].m_Center.x, 5.0f);
    objects[2]->GetTransform().SetPosition(Vector3f(0.75f, 0.5f, 0.0f));
    scene.UpdateDirtyBounds();
    EXPECT_FLOAT_EQ(scene.GetBounds()[size_t(second.GetSceneHandle())].m_Center.x, 0.75f);

    // The mesh edited just before the cull goes to the main-thread pass.
    const std::vector<Vector3f> edited = {{-0.2f, -0.2f, 0}, {0.2f, -0.2f, 0}, {0.2f, 0.2f, 0}, {-0.2f, 0.2f, 0}};
    // The new corners span the same square of 0.2 either way, so the edit marks the vertex data
    // dirty without changing the picture.
    plain.SetVertices(edited.data(), edited.size());
    // Without this precondition the check after the prepare, that the flag is clear, would pass
    // even if nothing had been uploaded.
    ASSERT_NE(plain.GetMeshFlags() & Mesh::kVertexDataDirty, 0);

    Camera& camera = *static_cast<Camera*>(AddComponentByName(MakeGameObject("Eye", Vector3f(0.0f, 0.0f, -10.0f)), "Camera", nullptr));
    // The workers exist only for this cull and prepare. The queue is read after DestroyJobSystem,
    // when no job can still be writing to it.
    CreateJobQueue("Korva Job System", "Worker Thread", 2);
    CullResults results;
    camera.Cull(results, 0);
    RenderNodeQueue queue;
    queue.Prepare(results, 0);
    DestroyJobSystem();
    // Five nodes: the disabled renderer and the one put back to sleep give none.
    ASSERT_EQ(queue.size(), renderers.size());
    // All five renderers came into view, but only Green's object carries the script, hence a
    // single line.
    EXPECT_EQ(behaviour_testing::TakeJournal(), "OnBecameVisible Green\n") << "after the first cull";
    // Jobs never upload: the main-thread pass did.
    EXPECT_EQ(plain.GetMeshFlags() & Mesh::kVertexDataDirty, 0) << "deferred and uploaded on the main thread";

    // The queue's own order is not relied on: each renderer's node is looked up by its pointer.
    // The size check after the loops catches a missing or doubled node.
    std::vector<int32_t> order;
    for (MeshRenderer* r : renderers)
        for (size_t n = 0; n < queue.size(); ++n)
            if (queue.GetNode(n).renderer == static_cast<BaseRenderer*>(r))
                order.push_back(static_cast<int32_t>(n));
    ASSERT_EQ(order.size(), renderers.size());

    m_Gles.BeginBlackFrame();
    GfxDevice& device = m_Gles.Device();
    // Reset after the frame is begun, so the counts below cover just the batch draw.
    device.GetFrameStats().ResetFrame();
    const uint32_t channels = ApplyColoredPass();
    MeshNodesBatchDraw(queue.GetNodes(), order.data(), static_cast<int32_t>(order.size()), channels, true);
    const GfxDeviceStats stats = device.GetFrameStats();
    EXPECT_EQ(stats.dynamicBatches, 1);
    // The static pair is not counted here; the two meshes are green and blue.
    EXPECT_EQ(stats.dynamicBatchedMeshes, 2);
    EXPECT_EQ(stats.drawCalls, 3) << "one alone, one dynamic batch, the static pair in one draw";
    ExpectGoldenFrame(m_Gles.EndFrameReadingPixels(), kSceneGlesSide, KORVA_RENDERER_GOLDEN_DIR, KORVA_RENDERER_FAILURE_DIR,
                      "renderer-scene");
    // The nodes hold pointers to their renderers, so they are dropped before the renderers are
    // changed further and destroyed.
    queue.Clear();

    // A second cull of the still visible renderer says nothing; disabling it does.
    CullResults again;
    // This cull runs after the job system has been destroyed.
    camera.Cull(again, 0);
    EXPECT_EQ(behaviour_testing::TakeJournal(), "");
    first.SetEnabled(false);
    // The message comes from SetEnabled itself; the processing of registrations below must not
    // send it a second time.
    EXPECT_EQ(behaviour_testing::TakeJournal(), "OnBecameInvisible Green\n");
    Renderer::ProcessPendingRegistrations(true);
    EXPECT_EQ(behaviour_testing::TakeJournal(), "");
}

// Sprite renderers of one 16 x 16 texture under "Korva/Sprite": a plain
// sprite, one flipped on x (the texture's red left half goes right), one
// tinted at half alpha over another (blended), prepared on jobs and drawn once
// node by node and once as one batched run: both frames equal the golden
// Golden/sprite-nodes.png, the batch in one draw call.
// A script handling "OnWillRenderObject" on the object: the node a
// registration adds asks for it, as a refresh of the node does.
TEST_F(RendererSceneGles, AScriptHandlingOnWillRenderObjectMarksTheAddedNode)
{
    MeshRenderer& renderer = MakeRenderer("Watched", Vector3f(0.0f, 0.0f, 10.0f), MakeQuads({Vector3f(0, 0, 0)}, {}));
    auto* journal = static_cast<MonoBehaviour*>(
        CreateObjectFromClassRecord(&MonoBehaviour::GetClassRecordStatic(), 0, MemLabel::BaseObject, kCreateObjectDefault));
    CreateScriptableObjectInstance(*journal, behaviour_testing::FixtureClass("Fixtures.Culling", "WillRenderJournal"), nullptr);
    renderer.GetGameObject().AddComponentInternal(*journal);
    ASSERT_NE(journal->GetInstance(), nullptr);
    // The script was added before this call puts the renderer in the scene, so the node's first
    // flags can already reflect it.
    Renderer::ProcessPendingRegistrations(true);
    ASSERT_TRUE(renderer.IsInScene());
    const size_t handle = size_t(renderer.GetSceneHandle());
    SceneNode& node = GetRendererScene().GetNodes()[handle];
    // Compares the whole flag word, so any other flag left on the new node fails as well.
    EXPECT_EQ(node.flags, kSceneNodeWillRenderObject) << "when added";
    // Marking the node dirty gives the refresh something to clear: afterwards the dirty flag must
    // be gone and the script's flag still there.
    node.flags |= kSceneNodeDirty;
    renderer.UpdateSceneRegistration();
    EXPECT_EQ(GetRendererScene().GetNodes()[handle].flags, kSceneNodeWillRenderObject) << "when refreshed";
}

TEST_F(RendererSceneGles, SpriteNodesDrawTheSameFrameSinglyAndBatched)
{
    m_SpriteShader = LoadBuiltinShader("Korva/Sprite");
    ASSERT_NE(m_SpriteShader, nullptr);
    auto* texture =
        static_cast<Texture2D*>(Object::AllocateAndAssignInstanceID(ProduceObject<Texture2D>(MemLabel::BaseObject, kCreateObjectDefault)));
    m_Made.push_back(texture->GetInstanceID());
    ASSERT_TRUE(texture->InitTexture(16, 16, kTexFormatRGBA32, 0));
    texture->GetSettings().m_FilterMode = 0;
    uint8_t* pixels = texture->GetTextureData()->GetData();
    for (int32_t y = 0; y < 16; ++y)
    {
        for (int32_t x = 0; x < 16; ++x)
        {
            // Four bytes a pixel, row after row: pixel (8, 1) starts at byte (16 + 8) * 4 = 96.
            // The halves show a flip on x, and the band, which turns red to magenta and green to
            // cyan, shows one on y.
            uint8_t* p = pixels + (y * 16 + x) * 4;
            // Red left, green right, a blue bottom row band.
            p[0] = x < 8 ? 255 : 0;
            p[1] = x < 8 ? 0 : 255;
            p[2] = y < 4 ? 255 : 0;
            p[3] = 255;
        }
    }
    texture->Apply(false, false);

    // A 16-pixel sprite at 32 pixels per unit: half a unit about its centre.
    const auto makeSprite = [&]()
    {
        auto* sprite =
            static_cast<Sprite*>(Object::AllocateAndAssignInstanceID(ProduceObject<Sprite>(MemLabel::BaseObject, kCreateObjectDefault)));
        m_Made.push_back(sprite->GetInstanceID());
        sprite->SetRect(Rectf(0.0f, 0.0f, 16.0f, 16.0f));
        sprite->SetPivot(Vector2f(0.5f, 0.5f));
        sprite->SetPixelsToUnits(32.0f);
        SpriteRenderData& rd = sprite->GetRenderData();
        rd.texture.instanceID = texture->GetInstanceID();
        rd.textureRect = Rectf(0.0f, 0.0f, 16.0f, 16.0f);
        // Scale and offset for x, then for y, from vertex position to texture pixel: -0.25 * 32 +
        // 8 = 0 and 0.25 * 32 + 8 = 16, the two edges of textureRect. It has to change together
        // with the vertices or the pixels per unit.
        rd.uvTransform = Vector4f(32.0f, 8.0f, 32.0f, 8.0f);
        SharedSpriteRenderData& data = rd.GetShared();
        data.vertices.resize(4);
        const float xs[] = {-0.25f, 0.25f, -0.25f, 0.25f};
        const float ys[] = {-0.25f, -0.25f, 0.25f, 0.25f};
        for (int i = 0; i < 4; ++i)
            data.vertices[i].pos = Vector3f(xs[i], ys[i], 0.0f);
        // Two triangles sharing the edge from vertex 1 to vertex 2; vertices 0 and 1 are the lower
        // pair.
        const uint16_t indices[] = {0, 2, 1, 1, 2, 3};
        data.indices.assign(indices, indices + 6);
        // Woken only after its render data is filled in; the check on IsDirty below confirms that
        // this data counts as current.
        sprite->AwakeAfterLoad(kDefaultAwakeFromLoad);
        return sprite;
    };
    Sprite& sprite = *makeSprite();
    EXPECT_FALSE(sprite.GetRenderData().IsDirty());
    struct Placed
    {
        const char* name;
        Vector3f position;
        bool flipX;
        ColorRGBAf color;
        int16_t order;
    };
    // Under covers x from -0.35 to 0.15 and Faded from -0.15 to 0.35, so they overlap between
    // -0.15 and 0.15. The half-transparent Faded must come after Under, since blending the other
    // way round gives other colours there.
    const Placed placed[] = {
        {"Plain", Vector3f(-0.5f, 0.5f, 0.0f), false, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f), 0},
        {"Flipped", Vector3f(0.5f, 0.5f, 0.0f), true, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f), 1},
        {"Under", Vector3f(-0.1f, -0.5f, 0.0f), false, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f), 2},
        {"Faded", Vector3f(0.1f, -0.4f, 0.0f), false, ColorRGBAf(1.0f, 1.0f, 0.0f, 0.5f), 3},
    };
    std::vector<SpriteRenderer*> renderers;
    for (const Placed& p : placed)
    {
        auto* renderer = static_cast<SpriteRenderer*>(AddComponentByName(MakeGameObject(p.name, p.position), "SpriteRenderer", nullptr));
        renderer->SetMaterialCount(0);
        renderer->SetSprite(sprite.GetInstanceID());
        renderer->SetFlipX(p.flipX);
        renderer->SetColor(p.color);
        renderer->SetSortingOrder(p.order);
        renderers.push_back(renderer);
    }
    Renderer::ProcessPendingRegistrations(true);
    Camera& camera = *static_cast<Camera*>(AddComponentByName(MakeGameObject("Eye", Vector3f(0.0f, 0.0f, -10.0f)), "Camera", nullptr));
    camera.SetOrthographic(true);
    camera.SetOrthographicSize(1.0f);
    CreateJobQueue("Korva Job System", "Worker Thread", 2);
    CullResults results;
    camera.Cull(results, 0);
    RenderNodeQueue queue;
    queue.Prepare(results, 0);
    DestroyJobSystem();
    ASSERT_EQ(queue.size(), renderers.size());
    // Each entry pairs a node's index with 0, in the order the sprites were placed, so both ways
    // of drawing layer them alike.
    std::vector<BatchEntry> order;
    for (SpriteRenderer* r : renderers)
        for (size_t n = 0; n < queue.size(); ++n)
            if (queue.GetNode(n).renderer == static_cast<BaseRenderer*>(r))
                order.push_back({static_cast<uint32_t>(n), 0});
    ASSERT_EQ(order.size(), renderers.size());

    ShaderPropertySheet properties{MemLabel::Shader};
    properties.CopyFrom(*m_SpriteShader->GetParsedShader()->m_DefaultProperties);
    // The pass is applied by hand rather than through a renderer's material, so the sprites'
    // texture is put into the sheet here.
    properties.SetTextureWithID(ScenePropertyIndex("_MainTex"), static_cast<int32_t>(texture->GetTextureID()), 2, 0);
    Quenlar::ParsedShader& parsed = *m_SpriteShader->GetParsedShader();
    const ShaderPropertySheet* global = &GetDefaultPassContext().properties;
    const uint32_t stateKey = ComputeStateValuesHash(parsed.m_StatePropertyIDs, &properties, global);
    parsed.PrepareStateCache(static_cast<int32_t>(stateKey), &properties, global);
    const auto applySpritePass = [&]()
    {
        Quenlar::Pass& pass = *parsed.GetSubShader(0).m_Passes[0];
        const uint32_t* channels = pass.ApplyPass(stateKey, properties, GetDefaultPassContext(), m_SpriteShader, nullptr, nullptr);
        return channels != nullptr ? *channels : 0u;
    };
    GfxDevice& device = m_Gles.Device();
    // Both rounds are compared with the same golden, which is what shows the two ways of drawing
    // to be equal. The pass is applied again in each round because each begins a new frame.
    for (const bool batched : {false, true})
    {
        SCOPED_TRACE(batched ? "batched" : "single");
        m_Gles.BeginBlackFrame();
        device.GetFrameStats().ResetFrame();
        const uint32_t channels = applySpritePass();
        if (batched)
            DrawSpriteRenderNodesBatched(queue.GetNodes(), BatchDrawRecord{order.data(), static_cast<uint32_t>(order.size()), 1, nullptr},
                                         &channels);
        else
        {
            for (const BatchEntry& entry : order)
            {
                const RenderNode& node = queue.GetNode(entry.nodeIndex);
                // Drawn singly, each sprite needs its node's world matrix set on the device first;
                // the batched call above is given the nodes and no matrix is set for it here.
                device.SetWorldMatrixAndType(node.worldMatrix, static_cast<uint32_t>(node.transformType));
                DrawSpriteRenderNode(queue.GetNodes(), entry.nodeIndex, &channels, 0);
            }
        }
        EXPECT_EQ(device.GetFrameStats().drawCalls, batched ? 1 : 4);
        ExpectGoldenFrame(m_Gles.EndFrameReadingPixels(), kSceneGlesSide, KORVA_RENDERER_GOLDEN_DIR, KORVA_RENDERER_FAILURE_DIR,
                          "sprite-nodes");
    }
    queue.Clear();
}
} // namespace
