// The forward loop on the OpenGL ES device over Mesa (surfaceless EGL,
// llvmpipe, 128 x 128): cameras render test nodes through DoRenderLoop, the
// quads under the test shaders baked from Fixtures/forward-shaders.txt (a
// base pass and a vertex-lit pass each), the custom node under the built-in
// "Hidden/Internal-Colored" pass, and each frame equals its golden PNG in
// Golden/forward/, which records GL_RENDERER and GL_VERSION.
// KORVA_UPDATE_GOLDEN=1 rewrites them after a reviewed change; a failure
// writes the frame and a difference image under the build tree.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraParts.h"
#include "Runtime/Camera/RenderLoops/ForwardRenderLoop.h"
#include "Runtime/Camera/RenderLoops/RenderLoopContext.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/Tests/Common/BatchTestNodes.h"
#include "Runtime/Curves/Color.h"
#include "Runtime/EngineClasses/Tests/Common/EngineClassesEnvironment.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/Tests/GoldenFrame.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Lifecycle/AddComponent.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/Shaders/Core/FastPropertyName.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Materials/SharedMaterialData.h"
#include "Runtime/Shaders/Quenlar/Tests/QuenlarGlesEnvironment.h"
#include "Runtime/Shaders/QuenlarShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Tests/BakedShaderLoad.h"
#include "Runtime/Transform/Transform.h"
#include "cmake/TestMain/TestEnvironment.h"
#include "tools/TestSupport/PosixTestFiles.h"
#include "tools/TestSupport/Subprocess.h"

namespace
{
const ::testing::Environment* const s_ForwardGoldenEnvironment = KORVA_TEST_ENVIRONMENT(new EngineClassesEnvironment);

constexpr int32_t kForwardGoldenSide = 128;

int32_t ForwardGoldenProperty(const char* name)
{
    FastPropertyName property;
    property.Init(name);
    return property.index;
}

// The custom draw node's quad, drawn with the built-in colored pass.
SharedMaterialData* s_CustomMaterial = nullptr;
Shader* s_CustomShader = nullptr;
const ColorRGBA32 s_CustomColor(255, 230, 0, 255);

void DrawCustomQuad(RenderNodeQueue&, uint32_t, ShaderPassContext& context)
{
    Quenlar::Pass& pass = *s_CustomShader->GetParsedShader()->GetSubShader(0).m_Passes[0];
    const uint32_t* channels = Material::ApplyPassShared(*s_CustomMaterial, context, s_CustomShader, pass, nullptr, nullptr);
    if (channels == nullptr)
        return;
    RenderNode node;
    BatchTestNodes::MakeNode(node, 0.55f, 0.55f, &s_CustomColor);
    GetGfxDevice().SetWorldMatrix(Matrix4x4f::identity);
    const BatchEntry entry{0, 0};
    BatchTestNodes::DrawChunk(&node, &entry, 1, true, *channels);
}
const CustomDrawNodeData s_CustomDraw{&DrawCustomQuad, nullptr};

class ForwardLoopGolden : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Gles.Start(kGLLevelES3, kForwardGoldenSide)) << m_Gles.Shell().GetLastError();
        ResetDynamicVBOFramesForTests();
        std::string error;
        for (auto [shader, file, name] : {std::tuple(&m_Colored, KORVA_BUILTIN_SHADER_FILE, "Hidden/Internal-Colored"),
                                          std::tuple(&m_OpaqueShader, KORVA_FORWARD_SHADER_FILE, "Test/ForwardOpaque"),
                                          std::tuple(&m_TransparentShader, KORVA_FORWARD_SHADER_FILE, "Test/ForwardTransparent")})
        {
            *shader = LoadBakedShaderForTest(file, name, error);
            ASSERT_NE(*shader, nullptr) << name << ": " << error;
        }
        m_Opaque[0] = MakeMaterial(m_OpaqueShader, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
        m_Opaque[1] = MakeMaterial(m_OpaqueShader, ColorRGBAf(0.5f, 1.0f, 1.0f, 1.0f));
        m_Transparent = MakeMaterial(m_TransparentShader, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
        s_CustomMaterial = MakeMaterial(m_Colored, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
        s_CustomShader = m_Colored;
        BuildScene();
    }
    void TearDown() override
    {
        for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
            if (Object* object = Object::IDToPointer(*it))
                DestroyObjectHighLevel(object, false);
        for (SharedMaterialData* data : m_Shared)
            data->Release();
        for (Material* material : m_Materials)
            DestroySingleObject(material);
        for (Shader* shader : {m_Colored, m_OpaqueShader, m_TransparentShader})
            if (shader != nullptr)
                DestroySingleObject(shader);
        ResetDynamicVBOFramesForTests();
    }

    SharedMaterialData* MakeMaterial(Shader* shader, const ColorRGBAf& color)
    {
        Material* material = Material::CreateMaterial(shader, 0);
        m_Materials.push_back(material);
        material->SetColor(ForwardGoldenProperty("_Color"), color);
        if (shader == m_Colored)
        {
            // Like the test shaders: no depth writes, no culling.
            material->SetFloat(ForwardGoldenProperty("_ZWrite"), 0.0f);
            material->SetFloat(ForwardGoldenProperty("_Cull"), 0.0f);
        }
        SharedMaterialData* data = material->AcquireSharedMaterialData();
        m_Shared.push_back(data);
        return data;
    }
    void AddQuad(float x, float y, float z, const ColorRGBA32& color, SharedMaterialData* material, int32_t queue, uint32_t layeringKey,
                 bool batched)
    {
        m_Colors.push_back(color);
        RenderNode node;
        BatchTestNodes::MakeNode(node, x, y, nullptr);
        node.worldMatrix.Get(2, 3) = z;
        node.worldBounds = AABB(Vector3f(x + 0.075f, y + 0.075f, z), Vector3f(0.075f, 0.075f, 0.01f));
        node.data.layeringKey = layeringKey;
        node.callbackFlags = batched ? 1 : 0;
        node.materialCount = 1;
        m_Nodes.push_back(node);
        m_Pairs.push_back({material, queue});
    }
    // 20 opaque quads at queue 2000 in two materials, one at 2450, a custom
    // node at 2000 and 10 overlapping transparent quads at 3000 with two
    // layering keys and their own depths; before them, when asked, a grid of
    // overlapping opaque quads at three depths and both opaque queues, whose
    // draw order shows where they overlap, left of the custom node's quad.
    void BuildScene(int32_t gridSide = 0)
    {
        m_Colors.clear();
        m_Pairs.clear();
        m_Nodes.clear();
        for (int32_t i = 0; i < gridSide * gridSide; ++i)
            AddQuad(-1.0f + 1.3f * float(i % gridSide) / float(gridSide), -1.0f + 1.9f * float(i / gridSide) / float(gridSide),
                    0.1f * float(i % 3), ColorRGBA32(uint8_t(i * 7), uint8_t(255 - i * 3), uint8_t(i * 13), 255), m_Opaque[i % 2],
                    i % 7 == 0 ? 2450 : 2000, 0x80008000u, true);
        for (int32_t i = 0; i < 20; ++i)
            AddQuad(-0.95f + 0.19f * float(i % 5), -0.95f + 0.19f * float(i / 5), 0.0f,
                    ColorRGBA32(uint8_t(40 + 10 * i), uint8_t(200 - 8 * i), uint8_t(90 + 5 * i), 255), m_Opaque[i % 2], 2000, 0x80008000u,
                    true);
        AddQuad(0.1f, -0.95f, 0.0f, ColorRGBA32(255, 255, 255, 255), m_Opaque[0], 2450, 0x80008000u, true);
        for (int32_t i = 0; i < 10; ++i)
            AddQuad(-0.6f + 0.07f * float(i), 0.2f + 0.03f * float(i), 0.1f * float(i % 4),
                    ColorRGBA32(uint8_t(250 - 20 * i), uint8_t(30 + 20 * i), 200, 140), m_Transparent, 3000,
                    i % 3 == 0 ? 0x80008001u : 0x80008000u, false);
        for (size_t i = 0; i < m_Nodes.size(); ++i)
        {
            m_Nodes[i].perClassData = &m_Colors[i];
            m_Nodes[i].materials = &m_Pairs[i];
        }
        RenderNode custom{};
        custom.nodeKind = kCustomDrawNodeKind;
        custom.layer = 2000;
        custom.perClassData = const_cast<CustomDrawNodeData*>(&s_CustomDraw);
        m_Nodes.push_back(custom);
    }

    Camera& MakeCamera(const char* name, const Vector3f& position, bool orthographic, float depth)
    {
        GameObject& gameObject = *CreateGameObjectWithName(name);
        m_Made.push_back(gameObject.GetInstanceID());
        gameObject.GetTransform().SetPosition(position);
        auto& camera = *static_cast<Camera*>(AddComponentByName(gameObject, "Camera", nullptr));
        GfxDevice& device = GetGfxDevice();
        RenderSurfaceHandle color = device.GetBackBufferColorSurface();
        camera.SetTargetBuffers(nullptr, 1, &color, device.GetBackBufferDepthSurface(), nullptr);
        camera.SetOrthographic(orthographic);
        camera.SetOrthographicSize(1.0f);
        camera.SetNear(0.3f);
        camera.SetFar(100.0f);
        camera.SetDepth(depth);
        camera.SetClearFlags(2);
        return camera;
    }
    // One camera's render after culling, over the test nodes.
    void RenderCamera(Camera& camera, int32_t path)
    {
        CameraRenderLoop& loop = camera.GetRenderLoop();
        auto* context = new RenderLoopContext();
        context->camera = &camera;
        context->owner = &loop;
        context->nodeQueue = &m_Queue;
        context->commandBufferQueue = &m_Queue;
        context->nodes = m_Nodes.data();
        context->nodeCount = uint32_t(m_Nodes.size());
        context->rendererNodeCount = uint32_t(m_Nodes.size() - 1);
        loop.context = context;
        camera.SetupRender(GetDefaultPassContext(), kRenderSetTargetAndViewport);
        CullResults results;
        results.sceneCullParameters.renderingPath = path;
        DoRenderLoop(loop, path, results, nullptr);
        loop.Cleanup();
    }
    struct FrameStats
    {
        int32_t setPasses;
        int32_t draws;
        int32_t batches;
    };
    std::vector<uint8_t> Frame(const std::vector<std::pair<Camera*, int32_t>>& cameras, FrameStats& stats)
    {
        m_Gles.BeginBlackFrame();
        GfxDevice& device = m_Gles.Device();
        const GfxDeviceStats before = device.GetFrameStats();
        for (const auto& [camera, path] : cameras)
            RenderCamera(*camera, path);
        stats = {device.GetFrameStats().setPassCalls - before.setPassCalls, device.GetFrameStats().drawCalls - before.drawCalls,
                 device.GetFrameStats().batches - before.batches};
        return m_Gles.EndFrameReadingPixels();
    }

    QuenlarTesting::QuenlarGlesEnvironment m_Gles;
    Shader* m_Colored = nullptr;
    Shader* m_OpaqueShader = nullptr;
    Shader* m_TransparentShader = nullptr;
    SharedMaterialData* m_Opaque[2] = {};
    SharedMaterialData* m_Transparent = nullptr;
    std::vector<Material*> m_Materials;
    std::vector<SharedMaterialData*> m_Shared;
    std::vector<ColorRGBA32> m_Colors;
    std::vector<RenderNodeMaterial> m_Pairs;
    std::vector<RenderNode> m_Nodes;
    std::vector<InstanceID> m_Made;
    RenderNodeQueue m_Queue;
};

TEST_F(ForwardLoopGolden, OpaqueTransparentAndACustomNodeThroughOneOrthographicCamera)
{
    Camera& camera = MakeCamera("Orthographic", Vector3f(0.0f, 0.0f, -5.0f), true, 0.0f);
    camera.SetBackgroundColor(ColorRGBAf(0.1f, 0.2f, 0.3f, 1.0f));
    FrameStats stats{};
    const std::vector<uint8_t> pixels = Frame({{&camera, 1}}, stats);
    // The opaque order groups each material's 20 quads into one merged draw;
    // the custom node applies its own pass and draws once, the 2450 quad
    // re-applies the first material (the device keeps the same state without
    // a SetPass call) and each transparent quad draws alone under one pass.
    EXPECT_EQ(stats.setPasses, 4);
    EXPECT_EQ(stats.draws, 14);
    EXPECT_EQ(stats.batches, 14);
    ExpectGoldenFrame(pixels, kForwardGoldenSide, KORVA_FORWARD_GOLDEN_DIR, KORVA_FORWARD_FAILURE_DIR, "forward-scene");
    std::printf("forward-scene: %d SetPass calls, %d draws, %d batches\n", stats.setPasses, stats.draws, stats.batches);
}

TEST_F(ForwardLoopGolden, AnOrthographicAPerspectiveHalfAndADepthOnlyCameraOverTheFirst)
{
    Camera& first = MakeCamera("Orthographic", Vector3f(0.0f, 0.0f, -5.0f), true, 0.0f);
    first.SetBackgroundColor(ColorRGBAf(0.1f, 0.2f, 0.3f, 1.0f));
    Camera& perspective = MakeCamera("Perspective", Vector3f(0.0f, 0.0f, -2.5f), false, 0.5f);
    perspective.SetNormalizedViewportRect(Rectf(0.5f, 0.0f, 0.5f, 1.0f));
    perspective.SetClearFlags(4);
    Camera& over = MakeCamera("Over", Vector3f(0.3f, 0.3f, -5.0f), true, 1.0f);
    over.SetOrthographicSize(2.0f);
    over.SetClearFlags(3);
    FrameStats stats{};
    const std::vector<uint8_t> pixels = Frame({{&first, 1}, {&perspective, 1}, {&over, 1}}, stats);
    EXPECT_EQ(stats.setPasses, 12) << "each camera as the single one";
    EXPECT_EQ(stats.draws, 42);
    EXPECT_EQ(stats.batches, 42);
    ExpectGoldenFrame(pixels, kForwardGoldenSide, KORVA_FORWARD_GOLDEN_DIR, KORVA_FORWARD_FAILURE_DIR, "forward-cameras");
    std::printf("forward-cameras: %d SetPass calls, %d draws, %d batches\n", stats.setPasses, stats.draws, stats.batches);
}

// Jobified, the pass list is split into one device job per job worker (at
// least 128 passes each): 400 grid quads and the scene's 21 opaque ones make
// up to four slices, whose state starts afresh at each slice and whose custom
// node runs once, in the slice that reaches its queue. Every split draws the
// frame of one job: the child runs below make it with one and four workers.
TEST_F(ForwardLoopGolden, ThePassListSplitOverTheJobWorkersDrawsTheFrameOfOneJob)
{
    BuildScene(20);
    Camera& camera = MakeCamera("Orthographic", Vector3f(0.0f, 0.0f, -5.0f), true, 0.0f);
    camera.SetBackgroundColor(ColorRGBAf(0.1f, 0.2f, 0.3f, 1.0f));
    FrameStats oneJob{};
    const std::vector<uint8_t> single = Frame({{&camera, 1}}, oneJob);
    struct JobifiedScope
    {
        JobifiedScope()
        {
            CreateJobSystem();
            GetDefaultPassContext().jobified = 1;
        }
        ~JobifiedScope()
        {
            GetDefaultPassContext().jobified = 0;
            DestroyJobSystem();
        }
    };
    FrameStats splitStats{};
    std::vector<uint8_t> split;
    int32_t workers = 0;
    {
        JobifiedScope jobified;
        workers = GetJobQueueThreadCount();
        split = Frame({{&camera, 1}}, splitStats);
    }
    EXPECT_TRUE(split == single) << "the frame of " << workers << " job workers differs from the frame of one job";
    ExpectGoldenFrame(split, kForwardGoldenSide, KORVA_FORWARD_GOLDEN_DIR, KORVA_FORWARD_FAILURE_DIR, "forward-jobs");
    std::printf("forward-jobs: %d job workers; one job: %d SetPass calls, %d draws; split: %d SetPass calls, %d draws\n", workers,
                oneJob.setPasses, oneJob.draws, splitStats.setPasses, splitStats.draws);
}

TEST_F(ForwardLoopGolden, TheVertexLitPathDrawsTheSameQuads)
{
    Camera& camera = MakeCamera("VertexLit", Vector3f(0.0f, 0.0f, -5.0f), true, 0.0f);
    camera.SetBackgroundColor(ColorRGBAf(0.1f, 0.2f, 0.3f, 1.0f));
    FrameStats forwardStats{};
    const std::vector<uint8_t> forward = Frame({{&camera, 1}}, forwardStats);
    FrameStats vertexStats{};
    const std::vector<uint8_t> vertexLit = Frame({{&camera, 0}}, vertexStats);
    // The vertex-lit path draws each quad's vertex pass (its colour in grey)
    // where the forward path draws the base pass: the same draws, other
    // pixels. The custom node draws its own pass on both.
    EXPECT_FALSE(vertexLit == forward) << "the vertex-lit frame equals the forward one";
    EXPECT_EQ(vertexStats.setPasses, forwardStats.setPasses);
    EXPECT_EQ(vertexStats.draws, forwardStats.draws);
    EXPECT_EQ(vertexStats.batches, forwardStats.batches);
    ExpectGoldenFrame(vertexLit, kForwardGoldenSide, KORVA_FORWARD_GOLDEN_DIR, KORVA_FORWARD_FAILURE_DIR, "forward-vertex-lit");
}
// The frames again in child runs of this program, side by side, each
// comparing with the goldens: with four llvmpipe threads, and with one on 2
// and on 5 processors, where the job queue starts 1 and 4 workers.
TEST(ForwardLoopGoldenRuns, TheFramesStayTheSameWithOtherThreadAndWorkerCounts)
{
    if (std::getenv("KORVA_UPDATE_GOLDEN") != nullptr)
        GTEST_SKIP() << "the goldens are being rewritten";
    if (AvailableProcessors() < 5)
        GTEST_SKIP() << "four job workers need five processors; this process has " << AvailableProcessors();
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    TempFolder folder;
    const struct
    {
        const char* name;
        const char* llvmpipeThreads;
        int processors;
    } runs[] = {{"llvmpipe-threads-4", "4", 0}, {"one-worker", "1", 2}, {"four-workers", "1", 5}};
    std::vector<StartedProcess> started;
    for (const auto& run : runs)
    {
        started.push_back(StartProcess({self, "--korva-program=ForwardLoopGoldenTests", "--gtest_filter=ForwardLoopGolden.*"},
                                       folder.Path() + "/" + run.name, {std::string("LP_NUM_THREADS=") + run.llvmpipeThreads},
                                       run.processors));
        ASSERT_GT(started.back().pid, 0) << run.name << ": " << std::strerror(errno);
    }
    for (size_t i = 0; i < started.size(); ++i)
    {
        const ProcessResult result = WaitForProcessWithin(started[i], 120.0);
        EXPECT_EQ(result.exitCode, 0) << runs[i].name << ":\n" << result.out.substr(0, 6000) << result.err.substr(0, 2000);
    }
}
} // namespace
