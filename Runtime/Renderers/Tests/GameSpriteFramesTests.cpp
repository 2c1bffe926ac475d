// The game's sprites on the OpenGL ES device over Mesa (surfaceless EGL,
// llvmpipe): the level tool's scenes and art built into a bundle at test time
// (without their scripts: nothing here runs them), "Title", "Menu" and
// "Level1" loaded in turn in a 320 x 568 frame, half the game's screen. Every
// active sprite renderer is prepared through the render-node queue's type-3
// callbacks, ordered as the render loop would order sprites (sorting key, then
// farthest along the camera's axis first) and drawn under the view FitCamera
// gives the scene's camera, once node by node and once in runs of one
// material and texture, each run one draw. Both frames equal
// Golden/game-sprites-<scene>.png, which records GL_RENDERER and GL_VERSION;
// KORVA_UPDATE_GOLDEN=1 rewrites them after a reviewed change. The tints the
// scripts would give are set by hand: the menu's locked buttons, a pickup
// mid-fade, a flipped piece; the menu's first page shown, as its pager does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/EngineClasses/Tests/Common/EngineClassesEnvironment.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GfxDevice/Geometry/VertexFormat.h"
#include "Runtime/GfxDevice/opengles/Tests/GoldenFrame.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Lifecycle/AddComponent.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/Persistence/PersistentManager.h"
#include "Runtime/Renderers/SpriteNodeDraws.h"
#include "Runtime/Renderers/SpriteRenderer.h"
#include "Runtime/Renderers/Tests/RendererTestSupport.h"
#include "Runtime/Shaders/Core/ShaderPropertySheet.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Materials/SharedMaterialData.h"
#include "Runtime/Shaders/Quenlar/Tests/QuenlarGlesEnvironment.h"
#include "Runtime/Shaders/QuenlarShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Tests/BakedShaderLoad.h"
#include "Runtime/Transform/Transform.h"
#include "cmake/TestMain/TestEnvironment.h"
#include "tools/DataTool/DataTool.h"
#include "tools/LevelTool/GameScenes.h"
#include "tools/LevelTool/LevelArt.h"
#include "tools/TestSupport/PersistenceTestSupport.h"

namespace
{
const ::testing::Environment* const s_GameSpriteFramesEnvironment = KORVA_TEST_ENVIRONMENT(new EngineClassesEnvironment);

constexpr int32_t kFrameWidth = 320;
constexpr int32_t kFrameHeight = 568;

std::vector<SpriteRenderer*> SceneSpriteRenderers()
{
    dynamic_array<Object*> found(MemLabel::TempAlloc);
    Object::FindObjectsOfType(SpriteRenderer::GetClassRecordStatic(), found, true);
    std::vector<SpriteRenderer*> renderers;
    for (Object* object : found)
        renderers.push_back(static_cast<SpriteRenderer*>(object));
    return renderers;
}

SpriteRenderer* RendererOf(const std::string& name)
{
    for (SpriteRenderer* renderer : SceneSpriteRenderers())
        if (renderer->GetGameObjectPtr() != nullptr && name == renderer->GetGameObjectPtr()->GetName())
            return renderer;
    return nullptr;
}

class GameSpriteFrames : public PlayerDataFolderFixture
{
protected:
    void SetUp() override
    {
        PlayerDataFolderFixture::SetUp();
        ASSERT_TRUE(m_Gles.Start(kGLLevelES3, kFrameHeight)) << m_Gles.Shell().GetLastError();
        CreateVertexFormatCache();
        StaticVertexFormat::InitializeAll();
        std::string error;
        m_SpriteShader = LoadBakedShaderForTest(KORVA_BUILTIN_SHADER_FILE, "Korva/Sprite", error);
        ASSERT_NE(m_SpriteShader, nullptr) << error;
        ASSERT_NO_FATAL_FAILURE(BuildGameBundle());
    }
    void TearDown() override
    {
        DestroySceneObjects();
        Renderer::ProcessPendingRegistrations(true);
        if (m_SpriteShader != nullptr)
            DestroySingleObject(m_SpriteShader);
        DestroyVertexFormatCache();
        PlayerDataFolderFixture::TearDown();
    }

    // The level tool's description of the first three scenes, scripts left
    // out, built with the art it writes.
    void BuildGameBundle()
    {
        std::string error;
        ASSERT_TRUE(ReadGameContent(KORVA_GAME_CONTENT, m_Content, error)) << error;
        const std::string art = m_Folder / "art";
        std::vector<std::string> written;
        ASSERT_TRUE(WriteArt(art, written, error)) << error;
        std::string text;
        ASSERT_TRUE(WriteGameScenes(m_Content, text, error, art)) << error;
        DataDescription description;
        ASSERT_TRUE(ParseDataDescription(text, "game-scenes.txt", description, error)) << error;
        ASSERT_GE(description.scenes.size(), 3u);
        description.scenes.resize(3);
        description.scriptAssets.clear();
        for (DataScene& scene : description.scenes)
            for (DataGameObject& object : scene.objects)
                object.scripts.clear();
        std::string summary;
        ASSERT_TRUE(BuildDataBundle(description, m_Folder / "bundle", DataBuildOptions(), summary, error)) << error;
        SetCurrentDirectory((m_Folder / "bundle/Data").c_str());
    }

    static std::vector<GameObject*> Roots()
    {
        dynamic_array<Object*> found(MemLabel::TempAlloc);
        Object::FindObjectsOfType(GameObject::GetClassRecordStatic(), found, true);
        std::vector<GameObject*> roots;
        for (Object* object : found)
        {
            auto* gameObject = static_cast<GameObject*>(object);
            if (gameObject->GetTransform().GetParent() == nullptr)
                roots.push_back(gameObject);
        }
        return roots;
    }
    static void DestroySceneObjects()
    {
        std::vector<InstanceID> roots;
        for (GameObject* root : Roots())
            roots.push_back(root->GetInstanceID());
        for (InstanceID id : roots)
            if (Object* object = Object::IDToPointer(id))
                DestroyObjectHighLevel(object, false);
        Renderer::ProcessPendingRegistrations(true);
    }

    // The node's material through the sprite pass; the draw adds the
    // renderer's own sheet (the sprite's texture).
    uint32_t ApplySpritePass(const RenderNode& node, ShaderPropertySheet& sheet)
    {
        sheet.CopyFrom(node.materials[0].sharedData->properties);
        Quenlar::ParsedShader& parsed = *m_SpriteShader->GetParsedShader();
        const ShaderPropertySheet* global = &GetDefaultPassContext().properties;
        const uint32_t stateKey = ComputeStateValuesHash(parsed.m_StatePropertyIDs, &sheet, global);
        parsed.PrepareStateCache(static_cast<int32_t>(stateKey), &sheet, global);
        Quenlar::Pass& pass = *parsed.GetSubShader(0).m_Passes[0];
        const uint32_t* channels = pass.ApplyPass(stateKey, sheet, GetDefaultPassContext(), m_SpriteShader, nullptr, nullptr);
        return channels != nullptr ? *channels : 0u;
    }

    // Loads level<index>, tints it as its scripts would, prepares, orders and
    // draws its sprites singly and in runs against the scene's golden.
    void DrawScene(int32_t index, const char* golden, const FittedCamera& fitted)
    {
        const std::string file = "level" + std::to_string(index);
        ASSERT_EQ(GetPersistentManager().LoadFileCompletelyByPath(file.c_str()), 0);
        // What the scene's integration does: its objects leave the file and
        // its active roots wake.
        PathNamePersistentManager::InstanceIDSet loaded;
        GetPersistentManager().CollectInstanceIDsOfFile(file.c_str(), loaded);
        for (InstanceID id : loaded)
            GetPersistentManager().DetachObjectFromFile(id, 0);
        for (GameObject* root : Roots())
            if (root->IsSelfActive())
                root->ActivateAndAwake(0);
        Renderer::ProcessPendingRegistrations(true);
        Tint(index);
        Renderer::ProcessPendingRegistrations(true);

        const CameraView view = FitCamera(fitted, kFrameWidth, kFrameHeight);
        GameObject& eye = *CreateGameObjectWithName("FrameCamera");
        eye.GetTransform().SetPosition(view.position);
        Camera& camera = *static_cast<Camera*>(AddComponentByName(eye, "Camera", nullptr));
        camera.SetOrthographic(true);
        camera.SetOrthographicSize(view.orthographicSize);
        camera.SetAspect(static_cast<float>(kFrameWidth) / static_cast<float>(kFrameHeight));
        // Only this camera: the scene's own stays where the data put it.
        for (SpriteRenderer* renderer : SceneSpriteRenderers())
            EXPECT_TRUE(renderer->IsInScene() || !renderer->GetGameObjectPtr()->IsActiveInHierarchy() || !renderer->GetEnabled())
                << renderer->GetGameObjectPtr()->GetName();

        CreateJobQueue("Korva Job System", "Worker Thread", 2);
        CullResults results;
        camera.Cull(results, 0);
        RenderNodeQueue queue;
        queue.Prepare(results, 0);
        DestroyJobSystem();
        for (SpriteRenderer* renderer : SceneSpriteRenderers())
            EXPECT_FALSE(renderer->IsInScene() && renderer->HasDirtyTransformOrBounds())
                << renderer->GetGameObjectPtr()->GetName() << ": the main-thread pass updates what the jobs deferred";
        int32_t inScene = 0, cached = 0, total = 0;
        for (SpriteRenderer* renderer : SceneSpriteRenderers())
        {
            ++total;
            inScene += renderer->IsInScene() ? 1 : 0;
            cached += renderer->GetCachedSprite() != nullptr ? 1 : 0;
        }
        ASSERT_GT(queue.size(), 0u) << total << " renderers, " << inScene << " in the scene, " << cached << " with a sprite";

        // The render loop's transparent order: sorting key, then back to front.
        const Vector3f forward = camera.GetCameraToWorldMatrix().MultiplyVector3(Vector3f(0.0f, 0.0f, 1.0f));
        std::vector<std::pair<float, uint32_t>> distances;
        for (uint32_t n = 0; n < queue.size(); ++n)
        {
            const RenderNode& node = queue.GetNode(n);
            if (node.materialCount < 1 || node.materials[0].sharedData == nullptr || node.renderer == nullptr)
                continue;
            distances.push_back({Dot(node.worldBounds.m_Center - view.position, forward), n});
        }
        std::stable_sort(distances.begin(), distances.end(),
                         [&](const std::pair<float, uint32_t>& a, const std::pair<float, uint32_t>& b)
                         {
                             const uint32_t keyA = queue.GetNode(a.second).data.layeringKey;
                             const uint32_t keyB = queue.GetNode(b.second).data.layeringKey;
                             return keyA != keyB ? keyA < keyB : a.first > b.first;
                         });
        std::vector<BatchEntry> order;
        for (const auto& entry : distances)
            order.push_back({entry.second, 0});
        // Runs of one material and one renderer sheet (the sprite's texture).
        std::vector<std::pair<size_t, size_t>> runs;
        for (size_t i = 0; i < order.size(); ++i)
        {
            const RenderNode& node = queue.GetNode(order[i].nodeIndex);
            const RenderNode* previous = i > 0 ? &queue.GetNode(order[i - 1].nodeIndex) : nullptr;
            if (previous != nullptr && previous->materials[0].sharedData == node.materials[0].sharedData &&
                previous->propertySheetHash == node.propertySheetHash)
                runs.back().second++;
            else
                runs.push_back({i, 1});
        }

        GfxDevice& device = m_Gles.Device();
        ShaderPropertySheet sheet{MemLabel::Shader};
        for (const bool batched : {false, true})
        {
            SCOPED_TRACE(batched ? "batched" : "single");
            m_Gles.BeginBlackFrame();
            device.SetViewport({0, 0, kFrameWidth, kFrameHeight});
            device.SetViewMatrix(camera.GetWorldToCameraMatrix());
            device.SetProjectionMatrix(camera.GetProjectionMatrix());
            device.GetFrameStats().ResetFrame();
            for (const auto& run : runs)
            {
                const uint32_t channels = ApplySpritePass(queue.GetNode(order[run.first].nodeIndex), sheet);
                if (batched)
                {
                    DrawSpriteRenderNodesBatched(queue.GetNodes(),
                                                 BatchDrawRecord{order.data() + run.first, static_cast<uint32_t>(run.second), 1, nullptr},
                                                 &channels);
                    continue;
                }
                for (size_t i = run.first; i < run.first + run.second; ++i)
                {
                    const RenderNode& node = queue.GetNode(order[i].nodeIndex);
                    device.SetWorldMatrixAndType(node.worldMatrix, static_cast<uint32_t>(node.transformType));
                    DrawSpriteRenderNode(queue.GetNodes(), order[i].nodeIndex, &channels, 0);
                }
            }
            EXPECT_EQ(device.GetFrameStats().drawCalls, static_cast<int32_t>(batched ? runs.size() : order.size()))
                << runs.size() << " runs of " << order.size() << " sprites";
            std::vector<uint8_t> pixels(static_cast<size_t>(kFrameWidth) * kFrameHeight * 4);
            ASSERT_TRUE(device.CaptureScreenshot(0, 0, kFrameWidth, kFrameHeight, pixels.data()));
            device.EndFrame();
            ExpectGoldenFrame(pixels, kFrameWidth, kFrameHeight, KORVA_RENDERER_GOLDEN_DIR, KORVA_RENDERER_FAILURE_DIR, golden);
        }
        queue.Clear();
        DestroySceneObjects();
    }

    // What the scripts would have set by this frame.
    static void Tint(int32_t index)
    {
        if (index == 1)
        {
            // The pager shows the first page; LevelButton at progress 0
            // locks every level past the first.
            bool shown = false;
            for (GameObject* root : Roots())
            {
                if (std::string(root->GetName()) == "Page1")
                {
                    root->Activate();
                    shown = true;
                }
            }
            ASSERT_TRUE(shown);
            for (int32_t level = 2; level <= 8; ++level)
            {
                SpriteRenderer* button = RendererOf(std::to_string(level));
                ASSERT_NE(button, nullptr) << level;
                button->SetColor(ColorRGBAf(169.0f / 255.0f, 169.0f / 255.0f, 169.0f / 255.0f, 1.0f));
            }
        }
        if (index == 2)
        {
            // SpriteFader halfway, and the piece mirrored about its pivot
            // (its eye goes to the other side).
            SpriteRenderer* pickup = RendererOf("Pickup1");
            ASSERT_NE(pickup, nullptr);
            ColorRGBAf faded = pickup->GetColor();
            faded.a = 0.5f;
            pickup->SetColor(faded);
            SpriteRenderer* piece = RendererOf("Piece");
            ASSERT_NE(piece, nullptr);
            piece->SetFlipX(true);
            // Its bounds follow the flip: dirty, so the jobs leave it to the
            // main-thread pass.
            piece->TransformChanged(0);
            ASSERT_TRUE(piece->HasDirtyTransformOrBounds());
        }
    }

    QuenlarTesting::QuenlarGlesEnvironment m_Gles;
    Shader* m_SpriteShader = nullptr;
    GameContent m_Content;
};

TEST_F(GameSpriteFrames, TitleMenuAndLevel1DrawTheSameFramesSinglyAndInRuns)
{
    {
        SCOPED_TRACE("Title");
        DrawScene(0, "game-sprites-title", TitleCamera());
    }
    {
        SCOPED_TRACE("Menu");
        DrawScene(1, "game-sprites-menu", MenuCamera());
    }
    {
        SCOPED_TRACE("Level1");
        ASSERT_FALSE(m_Content.levels.empty());
        DrawScene(2, "game-sprites-level1", LevelCamera(m_Content.levels[0]));
    }
}
} // namespace
