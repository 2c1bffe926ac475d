// Scene culling against a single-thread loop testing each box against the
// six planes with glm vectors (both give the same lists, checked before the
// timing), and a memcpy of the same bounds and node arrays, the bandwidth
// floor. Render-node preparation of 10,000 nodes through the job fill
// against a loop copying 10,000 node-sized records, and through the
// main-thread fill.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include <glm/glm.hpp>

#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Jobs/JobSystem.h"
#include "tools/TestSupport/TestRenderer.h"

namespace
{
// One benchmark scene: the same boxes as renderers, nodes and bounds for the engine's culling, and
// the six planes twice, for the engine and as glm vectors. The three parallel arrays share an
// index, so a culling result is an index into any of them.
struct CullingBenchScene
{
    explicit CullingBenchScene(int32_t count)
    {
        // The fixed seed repeats the same boxes from run to run, so timings stay comparable.
        std::mt19937 random(11);
        std::uniform_real_distribution<float> position(-100.0f, 100.0f);
        for (int32_t i = 0; i < count; ++i)
        {
            const AABB box(Vector3f(position(random), position(random), position(random)), Vector3f(0.5f, 0.5f, 0.5f));
            renderers.push_back(std::make_unique<TestRenderer>(0, box));
            SceneNode node;
            // A borrowed pointer: the scene's renderers array owns the object and must outlive the
            // nodes.
            node.renderer = renderers.back().get();
            nodes.push_back(node);
            bounds.push_back(box);
        }
        // A box frustum holding about half the scene: x and y in +-100, z in -100..0.
        const Plane planes[6] = {{Vector3f(1, 0, 0), 100.0f},  {Vector3f(-1, 0, 0), 100.0f}, {Vector3f(0, 1, 0), 100.0f},
                                 {Vector3f(0, -1, 0), 100.0f}, {Vector3f(0, 0, 1), 100.0f},  {Vector3f(0, 0, -1), 0.0f}};
        SetCullingPlanes(parameters, planes, 6);
        // The view holds raw pointers into the two vectors, so it is taken only after the last
        // push_back; growing either one later would leave it dangling.
        parameters.nodeLists[kDynamicNodeList] = CullingNodeListView{bounds.data(), nodes.data(), nodes.size()};
        for (const Plane& p : planes)
            glmPlanes.push_back(glm::vec4(p.normal.x, p.normal.y, p.normal.z, p.distance));
    }
    std::vector<std::unique_ptr<TestRenderer>> renderers;
    std::vector<SceneNode> nodes;
    std::vector<AABB> bounds;
    std::vector<glm::vec4> glmPlanes;
    SceneCullingParameters parameters;
};

CullingBenchScene& SceneOf(int32_t count)
{
    // The first call builds all three scenes whatever count it asks for, outside the timed loops.
    // A count other than 1000 or 10000 gets the 100000 scene.
    static CullingBenchScene s_Small(1000), s_Medium(10000), s_Large(100000);
    return count == 1000 ? s_Small : count == 10000 ? s_Medium : s_Large;
}

// Writes the indices of the kept boxes in ascending order and returns how many. The caller's array
// needs room for every box, since all may pass.
int32_t CullWithGlm(const CullingBenchScene& scene, int32_t* out)
{
    int32_t count = 0;
    for (size_t i = 0; i < scene.bounds.size(); ++i)
    {
        const glm::vec3 c(scene.bounds[i].m_Center.x, scene.bounds[i].m_Center.y, scene.bounds[i].m_Center.z);
        const glm::vec3 e(scene.bounds[i].m_Extent.x, scene.bounds[i].m_Extent.y, scene.bounds[i].m_Extent.z);
        bool inside = true;
        for (const glm::vec4& p : scene.glmPlanes)
        {
            const glm::vec3 n(p);
            // The box's reach along the normal is added to its centre's signed distance, so a box
            // is dropped only when wholly behind a plane. Against the plane z <= 0, a centre at z
            // = 0.4 gives -0.4 + 0 + 0.5 = 0.1 and stays; at 0.6 it gives -0.1 and goes.
            if (glm::dot(n, c) + p.w + glm::dot(e, glm::abs(n)) < 0.0f)
            {
                inside = false;
                break;
            }
        }
        if (inside)
            out[count++] = int32_t(i);
    }
    return count;
}

// Compares order as well as content, and ends the whole program on a difference, so no timing is
// printed for unequal work.
void CheckSameLists(CullingBenchScene& scene)
{
    std::vector<int32_t> reference(scene.bounds.size());
    // The loop fills the full-sized array first; the resize then trims it to the count returned.
    reference.resize(size_t(CullWithGlm(scene, reference.data())));
    if (CullDynamicNodes(scene.parameters) != reference)
    {
        std::fprintf(stderr, "culling lists differ from the glm loop\n");
        std::abort();
    }
}

void BM_CullSceneRenderers(benchmark::State& state)
{
    CullingBenchScene& scene = SceneOf(int32_t(state.range(0)));
    // The second argument is the worker count. The job system is destroyed at the end of the run
    // so the next one can start with its own count.
    CreateJobQueue("Korva Job System", "Worker Thread", int32_t(state.range(1)));
    CheckSameLists(scene);
    IndexList lists[kCullingNodeListCount];
    for (auto _ : state)
    {
        CreateVisibleIndexLists(scene.parameters.nodeLists, lists);
        JobFence fence;
        CullSceneRenderers(fence, JobFence{}, scene.parameters, lists);
        // The lists are complete only after this wait, which also puts the jobs' work inside the
        // timed iteration.
        SyncFence(fence);
        benchmark::DoNotOptimize(lists[1].size);
    }
    for (IndexList& list : lists)
        if (list.indices != nullptr)
            FreeWithLabel(list.indices, MemLabel::TempJobAlloc);
    DestroyJobSystem();
}
// Wall time is reported because the main thread's CPU time would miss work done on the workers.
BENCHMARK(BM_CullSceneRenderers)
    ->Args({1000, 1})
    ->Args({10000, 1})
    ->Args({100000, 1})
    ->Args({1000, 4})
    ->Args({10000, 4})
    ->Args({100000, 4})
    ->UseRealTime();

void BM_GlmPlaneLoop(benchmark::State& state)
{
    CullingBenchScene& scene = SceneOf(int32_t(state.range(0)));
    std::vector<int32_t> out(scene.bounds.size());
    for (auto _ : state)
        benchmark::DoNotOptimize(CullWithGlm(scene, out.data()));
}
BENCHMARK(BM_GlmPlaneLoop)->Arg(1000)->Arg(10000)->Arg(100000)->UseRealTime();

void BM_MemcpyBoundsAndNodes(benchmark::State& state)
{
    CullingBenchScene& scene = SceneOf(int32_t(state.range(0)));
    std::vector<AABB> bounds(scene.bounds.size());
    std::vector<SceneNode> nodes(scene.nodes.size());
    for (auto _ : state)
    {
        std::memcpy(bounds.data(), scene.bounds.data(), bounds.size() * sizeof(AABB));
        std::memcpy(nodes.data(), scene.nodes.data(), nodes.size() * sizeof(SceneNode));
        // Makes the compiler treat the copied memory as read, so the copies are not removed.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MemcpyBoundsAndNodes)->Arg(1000)->Arg(10000)->Arg(100000)->UseRealTime();

// 10,000 visible nodes, every one filled.
void PrepareNodes(benchmark::State& state, bool jobFill)
{
    CullingBenchScene& scene = SceneOf(10000);
    if (jobFill)
        RegisterTestRendererFills({});
    else
        RegisterRenderNodeTypeCallbacks(TestRenderer::kType, nullptr, nullptr);
    CreateJobQueue("Korva Job System", "Worker Thread", 4);
    IndexList visible[kCullingNodeListCount];
    CreateVisibleIndexLists(scene.parameters.nodeLists, visible);
    // Marks every node visible without culling: entry i is index i, up to the list's capacity.
    for (int32_t i = 0; i < visible[1].capacity; ++i)
        visible[1].indices[i] = i;
    visible[1].size = visible[1].capacity;
    for (auto _ : state)
    {
        // A new queue each iteration starts empty, so its setup and teardown are part of the time.
        RenderNodeQueue queue;
        RenderNodeQueue::CompleteJobs(RenderNodeQueue::PrepareJobs(queue, scene.parameters.nodeLists, visible, nullptr, 0));
        if (queue.size() != 10000)
            state.SkipWithError("not every node was filled");
        benchmark::DoNotOptimize(queue.GetNodes());
    }
    FreeWithLabel(visible[1].indices, MemLabel::TempJobAlloc);
    UnregisterTestRendererFills();
    DestroyJobSystem();
}

void BM_PrepareNodesJobFill(benchmark::State& state)
{
    PrepareNodes(state, true);
}
BENCHMARK(BM_PrepareNodesJobFill)->UseRealTime();

void BM_PrepareNodesMainThreadFill(benchmark::State& state)
{
    PrepareNodes(state, false);
}
BENCHMARK(BM_PrepareNodesMainThreadFill)->UseRealTime();

void BM_CopyNodeSizedRecords(benchmark::State& state)
{
    std::vector<RenderNode> source(10000), target;
    for (auto _ : state)
    {
        // Only the first iteration allocates; later ones reuse the target's capacity and time the
        // copy alone.
        target.assign(source.begin(), source.end());
        benchmark::DoNotOptimize(target.data());
    }
}
BENCHMARK(BM_CopyNodeSizedRecords)->UseRealTime();
} // namespace

BENCHMARK_MAIN();
