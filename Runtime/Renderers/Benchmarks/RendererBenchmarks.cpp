// Scene registration, node preparation and gradient evaluation beside their
// peers in the same run: Renderer::ProcessPendingRegistrations of 10,000
// newly enabled renderers against RendererScene::AddRenderer called for the
// same renderers; preparing 10,000 visible mesh renderers through the job
// callback on 4 workers against the main-thread callback alone; four gradient
// times at once against four single evaluations; the batched sprite draw's
// vertex expansion of 8,129 four-vertex sprites by geometry jobs on 4 workers
// against one thread writing the same vertices in a plain loop; preparing
// 10,000 visible sprite renderers through the job callback on 4 workers, in
// nanoseconds a sprite.
//
// The batched expansion on a direct device no longer copies: its walk only
// finds where draws and blocks close (a node's data pointer and its mesh's
// counts, fetched ahead), the jobs read the nodes themselves, and the next
// draw's walk runs while the jobs of one do. The median went from 327-394 to
// 150-185 us (plain loop 118-184 us; ratio 2.44-3.39 to 1.01-1.15; nine
// interleaved repetitions on five processors, load 6 to 9). What is left is
// the jobs themselves: a job's sprite costs about twice the plain loop's
// (its nodes and output lines come from other processors, and each wake of
// the workers costs the main thread system calls), and the walk of the first
// draw is still serial. These quads pass 32,000 indices: two draws.
//
// Timed inside one draw (loaded machine): the first walk about 21 us, each
// schedule 1 to 10 us, and 9 to 25 us from a schedule to a worker's first job,
// so the main thread runs half the jobs (a job of 256 sprites: 5 to 7 us on
// the main thread, 7 to 9 us on a worker). The walk is bound by the node and
// data lines, not its instructions: a third fewer (and a fifth fewer in the
// jobs, whose unflipped sprites no longer copy their matrix) left it as it
// was. A second draw's jobs cannot be scheduled before the first draw is
// released: the dynamic geometry places a chunk where the last one ended.
//
// The draw now holds a work burst: the workers, woken as it begins, are up
// by the first schedule (under 1 us from it to a worker's first job, was 9
// to 25) and spin between the two draws instead of sleeping. Medians 116-159
// to 91-123 us (plain loop 102-111; ratio 1.05-1.44 to 0.90-1.21; five rounds
// of nine interleaved repetitions on five processors, load 7 to 12). What is
// left is memory: a job's sprite reads about 2.6 lines (two of its node, half
// its data record, the entry) against the plain loop's 1.75, and costs 21 ns
// with every job on one processor but 28 to 47 ns on five at once, where the
// lines come from other processors' caches; the first walk, 21 to 33 us, is
// bound by a node line and half a data line a sprite.
//
// A draw is now split into one share of blocks per thread taking part (four
// workers and the drawing thread), each thread taking its own share first,
// so a share's nodes and output stay on one processor from frame to frame;
// the drawing thread's share is halved while it walks the next draw. A job's
// sprite went from 29-34 to 23-30 ns on the workers and from 27-30 to 20-24
// ns on the drawing thread; medians 101-122 to 93-104 us (plain loop 101-188;
// ratio medians 0.66-1.07 to 0.79-0.96; six rounds of nine interleaved
// repetitions on five processors, load 6 to 8). Timed inside one frame: the
// first walk about 29 us, the second 13 us (beside the first draw's jobs),
// the first draw's shares 30 us, the second's 14 us: the two walks alone are
// 0.4 of the plain loop, and the first still precedes every job. Blocks that
// also held each sprite's matrix pointer, mesh, tint and flips, so that a
// job read no node data, made the walk slower by more than they saved the
// jobs (medians 102-113 to 114-181 us): left out. So did a first round of
// jobs in which the threads found each entry's mesh, a share of the entries
// each, for the walk to read eight bytes a sprite in order (medians 101-110
// to 123-133 us): the round's start and wait cost more than the walk saved.
//
// The mesh renderers share one mesh: a run of nodes of one mesh adds its
// references in one step, so workers no longer take turns at its counts, and
// each preparation job keeps what it writes node after node on cache lines
// of its own. Registration walks its list, each renderer known only from the
// one before it, yet that is not what it pays for: walking an array of the
// pending renderers, with or without fetching renderers ahead, measured no
// faster. Beyond the plain loop it paid for its own checks and the node's
// refresh: the pass now reads the layer and the will-render flag from the
// game object its checks loaded and writes the node whole, without the
// scene's add call or a read-back of the node, so a registration costs about
// what the loop's add does.
#include <benchmark/benchmark.h>

#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Curves/Gradient.h"
#include "Runtime/EngineClasses/EngineClasses.h"
#include "Runtime/EngineClasses/EngineModules.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Geometry/VertexFormat.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Lifecycle/AddComponent.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Objects/ObjectFactory.h"
#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/GfxDevice/Geometry/DynamicVBO.h"
#include "Runtime/Meshes/Sprite.h"
#include "Runtime/Renderers/Benchmarks/NullDeviceEngine.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Renderers/SpriteNodeDraws.h"
#include "Runtime/Renderers/SpriteRenderer.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"
#include "Runtime/Transform/Transform.h"

namespace
{
constexpr int kRendererCount = 10000;

// 10,000 mesh renderers of one quad mesh in front of a camera, registered.
struct RendererEngineForBenchmarks
{
    RendererEngineForBenchmarks()
    {
        // A null device uploads the mesh, so no preparation waits for it.
        InstallNullDeviceEngineForBenchmarks();
        mesh = static_cast<Mesh*>(Object::AllocateAndAssignInstanceID(ProduceObject<Mesh>(MemLabel::BaseObject, kCreateObjectDefault)));
        mesh->ResetToDefaults();
        mesh->AwakeAfterLoad(kInstantiateOrCreateFromCode);
        const Vector3f quad[4] = {{-0.1f, -0.1f, 0}, {0.1f, -0.1f, 0}, {0.1f, 0.1f, 0}, {-0.1f, 0.1f, 0}};
        const uint32_t indices[6] = {0, 1, 2, 0, 2, 3};
        mesh->SetVertices(quad, 4);
        mesh->SetTriangles(indices, 6, 0, kPrimitiveTriangles, true);
        mesh->UploadMeshData();
        for (int i = 0; i < kRendererCount; ++i)
        {
            GameObject& holder = *CreateGameObjectWithName("Piece");
            holder.GetTransform().SetPosition(Vector3f(float(i % 100) * 0.05f - 2.5f, float(i / 100) * 0.05f - 2.5f, 10.0f));
            auto* renderer = static_cast<MeshRenderer*>(AddComponentByName(holder, "MeshRenderer", nullptr));
            renderer->SetMaterialCount(0);
            renderer->SetSharedMesh(mesh->GetInstanceID());
            renderers.push_back(renderer);
        }
        Renderer::ProcessPendingRegistrations(true);
        GameObject& eye = *CreateGameObjectWithName("Eye");
        camera = static_cast<Camera*>(AddComponentByName(eye, "Camera", nullptr));
    }
    ~RendererEngineForBenchmarks() { CleanupEngineClasses(); }
    std::vector<MeshRenderer*> renderers;
    Mesh* mesh = nullptr;
    Camera* camera = nullptr;
};

RendererEngineForBenchmarks& Engine()
{
    static RendererEngineForBenchmarks s_Engine;
    return s_Engine;
}

void RemoveAll(RendererEngineForBenchmarks& engine)
{
    for (MeshRenderer* renderer : engine.renderers)
        renderer->RemoveFromScene();
}

void BM_ProcessPendingRegistrations(benchmark::State& state)
{
    RendererEngineForBenchmarks& engine = Engine();
    for (auto _ : state)
    {
        state.PauseTiming();
        RemoveAll(engine);
        for (MeshRenderer* renderer : engine.renderers)
            renderer->RequestSceneRegistration();
        state.ResumeTiming();
        Renderer::ProcessPendingRegistrations(true);
    }
    RemoveAll(engine);
    Renderer::ProcessPendingRegistrations(true);
}
BENCHMARK(BM_ProcessPendingRegistrations)->Unit(benchmark::kMicrosecond);

void BM_AddRendererLoop(benchmark::State& state)
{
    RendererEngineForBenchmarks& engine = Engine();
    RendererScene& scene = GetRendererScene();
    for (auto _ : state)
    {
        state.PauseTiming();
        RemoveAll(engine);
        state.ResumeTiming();
        for (MeshRenderer* renderer : engine.renderers)
            renderer->SetSceneHandle(scene.AddRenderer(renderer));
    }
    RemoveAll(engine);
    Renderer::ProcessPendingRegistrations(true);
}
BENCHMARK(BM_AddRendererLoop)->Unit(benchmark::kMicrosecond);

void PrepareVisible(benchmark::State& state, bool jobs)
{
    RendererEngineForBenchmarks& engine = Engine();
    // The registration benchmarks leave the renderers out of the scene.
    for (MeshRenderer* renderer : engine.renderers)
        renderer->RequestSceneRegistration();
    Renderer::ProcessPendingRegistrations(true);
    if (jobs)
        CreateJobQueue("Korva Job System", "Worker Thread", 4);
    else
        RegisterRenderNodeTypeCallbacks(kRendererMesh, &MeshRenderer::PrepareNodes, &MeshRenderer::PrepareNodes);
    CullResults results;
    engine.camera->Cull(results, 0);
    for (auto _ : state)
    {
        RenderNodeQueue queue;
        queue.Prepare(results, 0);
        benchmark::DoNotOptimize(queue.GetNodes());
        state.PauseTiming();
        queue.Clear();
        state.ResumeTiming();
    }
    state.counters["nodes"] = results.visible[kDynamicNodeList].size;
    if (jobs)
        DestroyJobSystem();
    else
        RegisterRenderNodeTypeCallbacks(kRendererMesh, &MeshRenderer::PrepareNodes, &MeshRenderer::PrepareNodesJob);
}

void BM_PrepareNodesJobOnFourWorkers(benchmark::State& state)
{
    PrepareVisible(state, true);
}
BENCHMARK(BM_PrepareNodesJobOnFourWorkers)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_PrepareNodesMainThreadAlone(benchmark::State& state)
{
    PrepareVisible(state, false);
}
BENCHMARK(BM_PrepareNodesMainThreadAlone)->Unit(benchmark::kMicrosecond)->UseRealTime();

Gradient FourKeyGradient()
{
    Gradient g;
    const GradientColorKey colors[4] = {
        {ColorRGBAf(0, 0, 0, 1), 0.0f}, {ColorRGBAf(1, 0, 0, 1), 0.3f}, {ColorRGBAf(0, 1, 0, 1), 0.6f}, {ColorRGBAf(1, 1, 1, 1), 1.0f}};
    const GradientAlphaKey alphas[3] = {{1.0f, 0.0f}, {0.5f, 0.5f}, {1.0f, 1.0f}};
    g.SetColorKeys(colors, 4);
    g.SetAlphaKeys(alphas, 3);
    return g;
}

void BM_GradientFourAtOnce(benchmark::State& state)
{
    const Gradient g = FourKeyGradient();
    float times[4] = {0.1f, 0.35f, 0.62f, 0.9f};
    uint32_t out[4];
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(times);
        g.EvaluateBlend(times, out);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_GradientFourAtOnce);

void BM_GradientFourSingle(benchmark::State& state)
{
    const Gradient g = FourKeyGradient();
    float times[4] = {0.1f, 0.35f, 0.62f, 0.9f};
    uint32_t out[4];
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(times);
        for (int i = 0; i < 4; ++i)
            out[i] = g.Evaluate(times[i]);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_GradientFourSingle);
} // namespace

// 8,129 sprite nodes (one draw's worth of triangles: 127 blocks of 64 and
// one) of one quad, each at its own place.
struct SpriteNodesForBenchmarks
{
    static constexpr int kSprites = 8129;
    SpriteNodesForBenchmarks() : nodes(kSprites), data(kSprites), entries(kSprites)
    {
        // The engine and its null device (whose dynamic geometry keeps memory).
        Engine();
        shared = new SharedSpriteRenderData();
        shared->vertices.resize(4);
        const float xs[] = {-0.5f, 0.5f, -0.5f, 0.5f};
        const float ys[] = {-0.5f, -0.5f, 0.5f, 0.5f};
        for (int i = 0; i < 4; ++i)
            shared->vertices[i] = {Vector3f(xs[i], ys[i], 0.0f), Vector2f(xs[i] + 0.5f, ys[i] + 0.5f)};
        const uint16_t indices[] = {0, 2, 1, 1, 2, 3};
        shared->indices.assign(indices, indices + 6);
        for (int i = 0; i < kSprites; ++i)
        {
            nodes[i] = RenderNode{};
            nodes[i].worldMatrix.SetIdentity();
            nodes[i].worldMatrix.Get(0, 3) = float(i % 100);
            nodes[i].worldMatrix.Get(1, 3) = float(i / 100);
            data[i] = SpriteNodeData{shared, false, false, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f)};
            nodes[i].perClassData = &data[i];
            entries[i] = BatchEntry{uint32_t(i), 0};
        }
        plain.resize(size_t(kSprites) * 4 * 24);
        plainIndices.resize(size_t(kSprites) * 6);
    }
    static SpriteNodesForBenchmarks& Get()
    {
        static SpriteNodesForBenchmarks s_Nodes;
        return s_Nodes;
    }
    SharedSpriteRenderData* shared;
    std::vector<RenderNode> nodes;
    std::vector<SpriteNodeData> data;
    std::vector<BatchEntry> entries;
    std::vector<uint8_t> plain;
    std::vector<uint16_t> plainIndices;
};

void BM_SpriteBatchExpansionFourWorkers(benchmark::State& state)
{
    SpriteNodesForBenchmarks& sprites = SpriteNodesForBenchmarks::Get();
    CreateJobQueue("Korva Job System", "Worker Thread", 4);
    const uint32_t channels = 13;
    const BatchDrawRecord record = {sprites.entries.data(), uint32_t(sprites.entries.size()), 1, nullptr};
    for (auto _ : state)
    {
        DynamicVBO::NewFrame();
        DrawSpriteRenderNodesBatched(sprites.nodes.data(), record, &channels);
        GetGfxDevice().GetDynamicVBO()->AdvanceFrame(0);
    }
    DestroyJobSystem();
}
BENCHMARK(BM_SpriteBatchExpansionFourWorkers)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_SpriteVerticesPlainLoop(benchmark::State& state)
{
    SpriteNodesForBenchmarks& sprites = SpriteNodesForBenchmarks::Get();
    for (auto _ : state)
    {
        uint8_t* vertices = sprites.plain.data();
        uint16_t* indices = sprites.plainIndices.data();
        for (int i = 0; i < SpriteNodesForBenchmarks::kSprites; ++i)
            WriteSpriteGeometry(vertices, indices, 13, sprites.nodes[i].worldMatrix, sprites.shared->vertices.data(), 4,
                                sprites.shared->indices.data(), 6, 0xFFFFFFFFu, uint32_t(i) * 4);
        benchmark::DoNotOptimize(sprites.plain.data());
    }
}
BENCHMARK(BM_SpriteVerticesPlainLoop)->Unit(benchmark::kMicrosecond)->UseRealTime();

// 10,000 sprite renderers of one sprite, made once and enabled only while
// their benchmark runs (the mesh renderers leave the scene meanwhile).
void BM_PrepareSpriteNodesJobOnFourWorkers(benchmark::State& state)
{
    RendererEngineForBenchmarks& engine = Engine();
    static std::vector<SpriteRenderer*> s_Sprites;
    if (s_Sprites.empty())
    {
        auto* sprite =
            static_cast<Sprite*>(Object::AllocateAndAssignInstanceID(ProduceObject<Sprite>(MemLabel::BaseObject, kCreateObjectDefault)));
        sprite->SetRect(Rectf(0.0f, 0.0f, 10.0f, 10.0f));
        SharedSpriteRenderData& data = sprite->GetRenderData().GetShared();
        data.vertices.resize(4);
        const uint16_t indices[] = {0, 2, 1, 1, 2, 3};
        data.indices.assign(indices, indices + 6);
        sprite->GetRenderData().dirty = false;
        for (int i = 0; i < kRendererCount; ++i)
        {
            GameObject& holder = *CreateGameObjectWithName("Sprite");
            holder.GetTransform().SetPosition(Vector3f(float(i % 100) * 0.05f - 2.5f, float(i / 100) * 0.05f - 2.5f, 10.0f));
            auto* renderer = static_cast<SpriteRenderer*>(AddComponentByName(holder, "SpriteRenderer", nullptr));
            renderer->SetMaterialCount(0);
            renderer->SetSprite(sprite->GetInstanceID());
            s_Sprites.push_back(renderer);
        }
    }
    for (MeshRenderer* renderer : engine.renderers)
        renderer->SetEnabled(false);
    for (SpriteRenderer* renderer : s_Sprites)
        renderer->SetEnabled(true);
    Renderer::ProcessPendingRegistrations(true);
    CreateJobQueue("Korva Job System", "Worker Thread", 4);
    CullResults results;
    engine.camera->Cull(results, 0);
    // A first preparation leaves every transform clean, as a frame's would.
    {
        RenderNodeQueue warm;
        warm.Prepare(results, 0);
    }
    for (auto _ : state)
    {
        RenderNodeQueue queue;
        queue.Prepare(results, 0);
        benchmark::DoNotOptimize(queue.GetNodes());
        state.PauseTiming();
        queue.Clear();
        state.ResumeTiming();
    }
    const double nodes = double(results.visible[kDynamicNodeList].size);
    state.counters["nodes"] = nodes;
    state.counters["ns_per_sprite"] =
        benchmark::Counter(nodes, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    DestroyJobSystem();
    for (SpriteRenderer* renderer : s_Sprites)
        renderer->SetEnabled(false);
    for (MeshRenderer* renderer : engine.renderers)
        renderer->SetEnabled(true);
    Renderer::ProcessPendingRegistrations(true);
}
BENCHMARK(BM_PrepareSpriteNodesJobOnFourWorkers)->Unit(benchmark::kMicrosecond)->UseRealTime();

BENCHMARK_MAIN();
