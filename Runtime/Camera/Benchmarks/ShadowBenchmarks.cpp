// Shadow-caster culling of 100,000 nodes for a directional light on one
// worker against a single-thread glm loop over the same caster planes with
// the caster test (both give the same lists, checked before the timing); the
// caster sort of 10,000 entries against std::sort of their bare keys.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

#include <glm/glm.hpp>

#include "Runtime/Camera/CameraCulling.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Camera/Shadows/ShadowCulling.h"
#include "Runtime/Camera/Shadows/ShadowRendering.h"
#include "Runtime/Jobs/JobSystem.h"
#include "tools/TestSupport/TestLights.h"
#include "tools/TestSupport/TestRenderer.h"

namespace
{
// Holds a random field of box renderers, one directional light, and the culling inputs wired to
// both. The constructor does the wiring once, and Cull() can then be repeated on the same data.
struct CasterBenchScene
{
    explicit CasterBenchScene(int32_t count)
    {
        // The fixed seed repeats the same boxes from run to run, which keeps timings comparable.
        std::mt19937 random(11);
        std::uniform_real_distribution<float> position(-100.0f, 100.0f);
        for (int32_t i = 0; i < count; ++i)
        {
            const AABB box(Vector3f(position(random), position(random), position(random)), Vector3f(0.5f, 0.5f, 0.5f));
            renderers.push_back(std::make_unique<TestRenderer>(i % 4, box));
            // Six in seven cast shadows.
            const uint32_t flags = renderers.back()->GetRendererFlags() & ~uint32_t(kRendererCastShadowsMask);
            // The cast bits were cleared above, so indices divisible by 7 end up with none. Of
            // 100,000 renderers, 14,286 do not cast and 85,714 do.
            renderers.back()->SetRendererFlags(i % 7 != 0 ? flags | 0x40u : flags);
            SceneNode node;
            node.renderer = renderers.back().get();
            node.layer = i % 4;
            nodes.push_back(node);
            bounds.push_back(box);
        }
        SetupForwardTestCullData(data, 50.0f);
        SceneCullingParameters& parameters = results.sceneCullParameters;
        SetCullingPlanes(parameters, data.frustumPlanes, 6);
        parameters.renderingPath = 1;
        // The view stores raw pointers into bounds and nodes, so it is taken after the loop.
        // Adding to either vector later could move its storage and leave the view stale.
        parameters.nodeLists[kDynamicNodeList] = CullingNodeListView{bounds.data(), nodes.data(), nodes.size()};
        results.shadowCullData = &data;
        light = &lights.AddDirectional(Normalize(Vector3f(0.3f, -1.0f, 0.4f)));
        light->shadowType = 1;
        CulledLight& culled = *results.lights.lights.emplace_back();
        culled.light = light;
        light->AddRef();
        culled.shadowsActive = 1;
        culled.onScreen = 1;
        culled.type = kLightDirectional;
        results.lights.directionalCount = 1;
    }
    ~CasterBenchScene()
    {
        ClearShadowedLightRecords(results);
        results.shadowCullData = nullptr;
    }

    void Cull()
    {
        // Records from the previous call go first, so the new one is always at index 0, where the
        // callers look for it.
        ClearShadowedLightRecords(results);
        results.shadowedLights.reserve(1);
        CreateShadowedLightRecords(results.lights, results.shadowedLights, 0, 1);
        CullShadowCastersForDirectionalLights(1, results.sceneCullParameters, results);
        // Culling runs as jobs, and the caster list may be read only after this wait. Without it
        // the benchmark would also stop the clock on unfinished work.
        SyncFence(results.shadowedLights[0].casterFence);
    }

    std::vector<std::unique_ptr<TestRenderer>> renderers;
    std::vector<SceneNode> nodes;
    std::vector<AABB> bounds;
    ShadowCullData data;
    CullResults results;
    TestLights lights;
    LightData* light = nullptr;
};

// The same caster planes and caster test in a plain loop.
int32_t CullCastersWithGlm(const CasterBenchScene& scene, const std::vector<glm::vec4>& planes, int32_t* out)
{
    int32_t count = 0;
    for (size_t i = 0; i < scene.bounds.size(); ++i)
    {
        const glm::vec3 c(scene.bounds[i].m_Center.x, scene.bounds[i].m_Center.y, scene.bounds[i].m_Center.z);
        const glm::vec3 e(scene.bounds[i].m_Extent.x, scene.bounds[i].m_Extent.y, scene.bounds[i].m_Extent.z);
        bool inside = true;
        for (const glm::vec4& p : planes)
        {
            const glm::vec3 n(p);
            // The first two terms are the signed distance of the centre from the plane, and the
            // third is the box's reach along the normal. With normal (1, 0, 0), w = 0 and extent
            // 0.5, a centre at x = -0.4 gives 0.1 and stays, while x = -0.6 gives -0.1 and is
            // dropped. Exactly 0 is kept.
            if (glm::dot(n, c) + p.w + glm::dot(e, glm::abs(n)) < 0.0f)
            {
                inside = false;
                break;
            }
        }
        const SceneNode& node = scene.nodes[i];
        // Kept indices come out in ascending order. The out array needs room for every node, since
        // all of them may pass.
        if (inside && (node.renderer->GetRendererFlags() & kRendererCastShadowsMask) != 0 &&
            (scene.light->cullingMask & scene.data.cullingMask & (1u << node.layer)) != 0)
            out[count++] = int32_t(i);
    }
    return count;
}

std::vector<glm::vec4> CasterPlanesOf(CasterBenchScene& scene)
{
    scene.Cull();
    const CullingParameters& parameters = scene.results.shadowedLights[0].parameters;
    std::vector<glm::vec4> planes;
    for (int32_t i = 0; i < parameters.planeCount; ++i)
        planes.emplace_back(parameters.planes[i].normal.x, parameters.planes[i].normal.y, parameters.planes[i].normal.z,
                            parameters.planes[i].distance);
    std::vector<int32_t> reference(scene.bounds.size());
    reference.resize(size_t(CullCastersWithGlm(scene, planes, reference.data())));
    const IndexList& list = scene.results.shadowedLights[0].casters[kDynamicNodeList];
    // Compares length, values and order, so the job's list has to be ascending too. A mismatch
    // aborts the program, because timing two different results would mean nothing.
    if (std::vector<int32_t>(list.indices, list.indices + list.size) != reference)
    {
        std::fprintf(stderr, "caster lists differ from the glm loop\n");
        std::abort();
    }
    return planes;
}

CasterBenchScene& Scene()
{
    // Built on the first call and shared by both culling benchmarks, so the cost of making 100,000
    // renderers stays out of the timed loops.
    static CasterBenchScene s_Scene(100000);
    return s_Scene;
}

void BM_CullShadowCasters(benchmark::State& state)
{
    CreateJobQueue("Korva Job System", "Worker Thread", 1);
    CasterBenchScene& scene = Scene();
    // Called for its check alone; the returned planes are dropped.
    CasterPlanesOf(scene);
    for (auto _ : state)
    {
        scene.Cull();
        benchmark::DoNotOptimize(scene.results.shadowedLights[0].casters[kDynamicNodeList].size);
    }
    // The scene is static and outlives this job system, so its records, which hold a job fence,
    // are cleared before the system goes.
    ClearShadowedLightRecords(scene.results);
    DestroyJobSystem();
}
BENCHMARK(BM_CullShadowCasters)->UseRealTime();

void BM_GlmCasterLoop(benchmark::State& state)
{
    CreateJobQueue("Korva Job System", "Worker Thread", 1);
    CasterBenchScene& scene = Scene();
    // The job system is needed only to obtain the planes. It is shut down before the timing
    // starts, so the loop below runs without a worker beside it.
    const std::vector<glm::vec4> planes = CasterPlanesOf(scene);
    ClearShadowedLightRecords(scene.results);
    DestroyJobSystem();
    std::vector<int32_t> out(scene.bounds.size());
    for (auto _ : state)
        benchmark::DoNotOptimize(CullCastersWithGlm(scene, planes, out.data()));
}
BENCHMARK(BM_GlmCasterLoop)->UseRealTime();

std::vector<ShadowCasterSortEntry> SortInput()
{
    std::mt19937_64 random(3);
    std::vector<ShadowCasterSortEntry> entries(10000);
    for (size_t i = 0; i < entries.size(); ++i)
    {
        // A few hundred materials, depths front to back.
        const uint64_t material = random() % 300;
        // The material sits from bit 40 up and the depth in the low 24 bits, so entries group by
        // material before depth counts: material 2 at depth 5 sorts after material 1 at any depth.
        entries[i] = ShadowCasterSortEntry{(material << 40) | (random() & 0xFFFFFFu), uint32_t(i), uint32_t(i)};
    }
    return entries;
}

void BM_SortShadowCasters(benchmark::State& state)
{
    const std::vector<ShadowCasterSortEntry> input = SortInput();
    std::vector<ShadowCasterSortEntry> entries(input.size());
    for (auto _ : state)
    {
        // Sorting is in place, so the shuffled input is restored each time; otherwise every
        // iteration after the first would sort sorted data. The copy is timed here and in the
        // std::sort peer.
        std::copy(input.begin(), input.end(), entries.begin());
        SortShadowCasterEntries(entries.data(), entries.size());
        benchmark::DoNotOptimize(entries.data());
    }
}
BENCHMARK(BM_SortShadowCasters)->UseRealTime();

void BM_StdSortBareKeys(benchmark::State& state)
{
    std::vector<uint64_t> input;
    // The same input reduced to its 8-byte keys, so std::sort moves less data per element than the
    // entry sort, whose entries also carry two 32-bit values.
    for (const ShadowCasterSortEntry& entry : SortInput())
        input.push_back(entry.key);
    std::vector<uint64_t> keys(input.size());
    for (auto _ : state)
    {
        std::copy(input.begin(), input.end(), keys.begin());
        std::sort(keys.begin(), keys.end());
        benchmark::DoNotOptimize(keys.data());
    }
}
BENCHMARK(BM_StdSortBareKeys)->UseRealTime();
} // namespace

BENCHMARK_MAIN();
