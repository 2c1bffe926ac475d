// Light culling of 100 and 1,000 lights on one worker against a scalar loop
// testing each sphere against the six planes; per-object light lists of
// 10,000 nodes and 8 lights on 4 workers against the same lists built on one
// thread node by node; and light-probe lookups of 10,000 coherent queries
// (each starting from the last cell) against a search over every cell of the
// same mesh.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "Runtime/Camera/Lights/LightCulling.h"
#include "Runtime/Camera/Lights/LightProbeInterpolation.h"
#include "Runtime/Camera/Lights/PerObjectLights.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Jobs/JobSystem.h"
#include "tools/TestSupport/LightProbeMeshWriter.h"
#include "tools/TestSupport/TestRenderer.h"

namespace
{
// Input for both light-culling benchmarks, kept the same so that their times compare. The vectors
// run parallel: index i is one light in spheres, data, entries, pointers and flags, so a light
// must be added to all of them.
struct LightBenchScene
{
    explicit LightBenchScene(int32_t count)
    {
        std::mt19937 random(5);
        std::uniform_real_distribution<float> position(-100.0f, 100.0f);
        for (int32_t i = 0; i < count; ++i)
        {
            spheres.push_back(LightSphere{{position(random), position(random), position(random)}, 4.0f});
            // The scene holds a raw pointer to each LightData and gives it up with Release in the
            // destructor. The entries point at the same objects, so they are usable only while the
            // scene lives.
            data.push_back(new LightData());
            data.back()->type = kLightPoint;
            data.back()->range = 4.0f;
            // The light's matrix gets the sphere's centre, and its range above equals the sphere's
            // radius, so both descriptions of the light agree.
            data.back()->localToWorld.SetTranslate(spheres.back().center);
            entries.push_back(LightListEntry{nullptr, nullptr, data.back(), nullptr, i});
        }
        // A second loop, because entries may reallocate while it grows: addresses taken during the
        // first loop could dangle. Nothing may be added to entries after this.
        for (const LightListEntry& entry : entries)
            pointers.push_back(&entry);
        flags.assign(size_t(count), 0);
        // The half of the scene in front of the camera (z from 0 to 100) is visible.
        const Plane planes[6] = {{Vector3f(1, 0, 0), 100.0f},  {Vector3f(-1, 0, 0), 100.0f}, {Vector3f(0, 1, 0), 100.0f},
                                 {Vector3f(0, -1, 0), 100.0f}, {Vector3f(0, 0, 1), 0.0f},    {Vector3f(0, 0, -1), 100.0f}};
        // Both benchmarks read these planes. Centres lie within 100 on every axis, so only the z =
        // 0 plane can reject a light; with radius 4 a light passes down to z just above -4,
        // roughly 104 of the 200 units, or about 52% of the lights.
        SetCullingPlanes(parameters, planes, 6);
        // A camera at the origin looking down +z for the visible lights' rectangles.
        Matrix4x4f projection;
        projection.SetPerspective(90.0f, 1.0f, 0.3f, 200.0f);
        Matrix4x4f view;
        view.SetIdentity();
        // The projection expects what is in front of the camera at negative view z, so the view
        // flips z: a light at world z = 10 lands at view z = -10. Without the flip the lights
        // ahead would project as if behind the camera.
        view.Get(2, 2) = -1.0f;
        MultiplyMatrices4x4(&projection, &view, &cullData.worldToClip);
        cullData.viewDirection = Vector3f(0.0f, 0.0f, 1.0f);
        // Must equal the near distance given to SetPerspective above.
        cullData.projectionNear = 0.3f;
    }
    ~LightBenchScene()
    {
        for (LightData* light : data)
            light->Release();
    }
    std::vector<LightSphere> spheres;
    std::vector<LightData*> data;
    std::vector<LightListEntry> entries;
    std::vector<const LightListEntry*> pointers;
    std::vector<uint8_t> flags;
    CullingParameters parameters;
    ShadowCullData cullData;
};

LightBenchScene& LightSceneOf(int32_t count)
{
    // Both scenes are built on the first call, whichever count is asked for, and kept until the
    // program exits. Callers fetch them before their timed loop, so the construction is not
    // measured. A count other than 100 gets the 1,000 lights, so a new Arg needs a scene of its
    // own.
    static LightBenchScene s_Small(100), s_Large(1000);
    return count == 100 ? s_Small : s_Large;
}

void BM_CullLightsJob(benchmark::State& state)
{
    LightBenchScene& scene = LightSceneOf(int32_t(state.range(0)));
    CreateJobQueue("Korva Job System", "Worker Thread", 1);
    // Declared outside the loop, so the iterations reuse one output.
    LightCullOutput output;
    for (auto _ : state)
    {
        JobFence fence;
        ScheduleCullLightsJob(fence, scene.parameters, scene.spheres.data(), int32_t(scene.spheres.size()), scene.flags.data(),
                              scene.pointers.data(), scene.cullData, output);
        // The wait belongs to the measured time: it covers scheduling, the worker's run and the
        // hand-back. It also keeps the output from being read, or the next job from being
        // scheduled on it, while the worker still writes.
        SyncFence(fence);
        benchmark::DoNotOptimize(output.visible.size);
    }
    DestroyJobSystem();
}
// Wall time, because the culling runs on a worker and the calling thread's CPU time would miss it.
BENCHMARK(BM_CullLightsJob)->Arg(100)->Arg(1000)->UseRealTime();

void BM_ScalarSpherePlanes(benchmark::State& state)
{
    LightBenchScene& scene = LightSceneOf(int32_t(state.range(0)));
    // Sized for the case where every light passes, so the loop writes by index and never grows it.
    std::vector<int32_t> visible(scene.spheres.size());
    for (auto _ : state)
    {
        int32_t count = 0;
        for (size_t i = 0; i < scene.spheres.size(); ++i)
        {
            const LightSphere& s = scene.spheres[i];
            bool inside = true;
            for (int32_t p = 0; p < 6; ++p)
                inside = inside && scene.parameters.planes[p].GetDistanceToPoint(s.center) > -s.radius;
            if (inside)
                visible[size_t(count++)] = int32_t(i);
        }
        benchmark::DoNotOptimize(count);
        benchmark::DoNotOptimize(visible.data());
    }
}
BENCHMARK(BM_ScalarSpherePlanes)->Arg(100)->Arg(1000)->UseRealTime();

// 10,000 render nodes of boxes in +-50 and a camera's eight lights: one
// directional and seven points of range 12 spread over the same space.
struct PerObjectBenchScene
{
    PerObjectBenchScene()
    {
        std::mt19937 random(7);
        std::uniform_real_distribution<float> position(-50.0f, 50.0f);
        for (int32_t i = 0; i < 10000; ++i)
        {
            const AABB box(Vector3f(position(random), position(random), position(random)), Vector3f(0.5f, 0.5f, 0.5f));
            renderers.push_back(std::make_unique<TestRenderer>(0, box));
            SceneNode node;
            // The renderers are held by unique_ptr, so this address stays valid while the
            // renderers vector grows.
            node.renderer = renderers.back().get();
            nodes.push_back(node);
            bounds.push_back(box);
        }
        CullingNodeListView lists[kCullingNodeListCount] = {};
        // Only the dynamic list has nodes; the others stay empty from the initialiser. Bounds and
        // nodes pair up by index.
        lists[kDynamicNodeList] = CullingNodeListView{bounds.data(), nodes.data(), nodes.size()};
        IndexList visible[kCullingNodeListCount];
        CreateVisibleIndexLists(lists, visible);
        // No culling runs here: the list is filled with 0, 1, 2 and so on up to its capacity, so
        // every node counts as visible and gets filled.
        for (int32_t i = 0; i < visible[kDynamicNodeList].capacity; ++i)
            visible[kDynamicNodeList].indices[i] = i;
        visible[kDynamicNodeList].size = visible[kDynamicNodeList].capacity;
        RegisterTestRendererFills({});
        // The test renderers' fills must stay registered until CompleteJobs returns, and the index
        // arrays are freed only after that, since the jobs work from them.
        RenderNodeQueue::CompleteJobs(RenderNodeQueue::PrepareJobs(scene.queue, lists, visible, nullptr, 0));
        UnregisterTestRendererFills();
        for (IndexList& list : visible)
            if (list.indices != nullptr)
                FreeWithLabel(list.indices, MemLabel::TempJobAlloc);

        for (int32_t l = 0; l < 8; ++l)
        {
            CulledLight& light = lights.lights.emplace_back()[0];
            light.light = new LightData();
            light.type = l == 0 ? kLightDirectional : kLightPoint;
            light.light->type = light.type;
            light.cullingMask = 0xFFFFFFFFu;
            light.position = Vector3f(position(random), position(random), position(random));
            light.range = 12.0f;
            light.sphere = LightSphere{light.position, light.range};
            // Brightness rises from 0.5 for the directional light to 1.2 for the last point, which
            // gives the importance sort differing values.
            light.brightness = 0.5f + 0.1f * float(l);
            light.onScreen = 1;
        }
        // The set is written by hand, so these counts must follow the loop above: one directional
        // and seven points make its eight lights.
        lights.hasMainLight = 1;
        lights.directionalCount = 1;
        lights.visiblePointCount = 7;
    }
    std::vector<std::unique_ptr<TestRenderer>> renderers;
    std::vector<SceneNode> nodes;
    std::vector<AABB> bounds;
    SharedRendererScene scene{MemLabel::TempJobAlloc};
    CulledLightSet lights;
};

PerObjectBenchScene& GetPerObjectBenchScene()
{
    static PerObjectBenchScene s_Scene;
    return s_Scene;
}

void BM_PerObjectLightLists(benchmark::State& state)
{
    CreateJobQueue("Korva Job System", "Worker Thread", 4);
    PerObjectBenchScene& bench = GetPerObjectBenchScene();
    if (bench.scene.queue.GetRendererNodeCount() != 10000)
        state.SkipWithError("not every node was filled");
    for (auto _ : state)
    {
        SchedulePerObjectLightCulling(1, bench.scene, bench.lights, false, false);
        // The fence lives in the scene, so each round must finish before the lists are read or the
        // next round is scheduled.
        SyncFence(bench.scene.perObjectLightFence);
        benchmark::DoNotOptimize(bench.scene.perObjectLights.data());
    }
    DestroyJobSystem();
}
BENCHMARK(BM_PerObjectLightLists)->UseRealTime();

// Every node's list on the calling thread: each light tested and weighed,
// the node's list sorted by importance.
void BM_BruteForcePerObjectLightLists(benchmark::State& state)
{
    PerObjectBenchScene& bench = GetPerObjectBenchScene();
    const RenderNode* nodes = bench.scene.queue.GetNodes();
    const size_t count = size_t(bench.scene.queue.GetRendererNodeCount());
    std::vector<std::vector<PerObjectLightEntry>> lists(count);
    for (auto _ : state)
    {
        for (size_t n = 0; n < count; ++n)
        {
            std::vector<PerObjectLightEntry>& list = lists[n];
            // Clearing keeps the capacity, so later iterations hardly allocate.
            list.clear();
            for (size_t l = 0; l < bench.lights.lights.size(); ++l)
            {
                const CulledLight& light = bench.lights.lights[l];
                // The layer picks one mask bit: layer 5 tests 1 << 5 = 0x20, and the & 31 keeps
                // the shift within 32 bits. Every mask here is all ones, so only
                // DoesLightAffectNode rejects lights.
                if ((light.cullingMask & (1u << (uint32_t(nodes[n].layer) & 31))) != 0 && DoesLightAffectNode(light, nodes[n]))
                    list.push_back(PerObjectLightEntry{int32_t(l), CalculateLightImportance(light, nodes[n].worldBounds)});
            }
            std::sort(list.begin(), list.end(),
                      [](const PerObjectLightEntry& a, const PerObjectLightEntry& b) { return a.importance > b.importance; });
        }
        benchmark::DoNotOptimize(lists.data());
    }
}
BENCHMARK(BM_BruteForcePerObjectLightLists)->UseRealTime();

// A grid of 12 x 12 x 12 probes, six cells per grid cube.
struct ProbeBenchMesh
{
    ProbeBenchMesh()
    {
        constexpr int32_t n = 12;
        std::vector<Vector3f> positions;
        for (int32_t z = 0; z < n; ++z)
            for (int32_t y = 0; y < n; ++y)
                for (int32_t x = 0; x < n; ++x)
                    positions.push_back(Vector3f(float(x), float(y), float(z)));
        auto at = [&](int32_t x, int32_t y, int32_t z) { return x + n * (y + n * z); };
        // Each row is an order in which to step along x (1), y (2) and z (4) from corner 0 to
        // corner 7. Row {2, 4, 1} gives corners 0, 2, 6 and 7. The six orders fill the cube, and
        // as all cubes share the same diagonal, the faces of neighbouring cubes match. In all, 11
        // x 11 x 11 cubes make 7,986 cells.
        const int axes[6][3] = {{1, 2, 4}, {1, 4, 2}, {2, 1, 4}, {2, 4, 1}, {4, 1, 2}, {4, 2, 1}};
        std::vector<std::array<int32_t, 4>> cells;
        for (int32_t z = 0; z + 1 < n; ++z)
            for (int32_t y = 0; y + 1 < n; ++y)
                for (int32_t x = 0; x + 1 < n; ++x)
                {
                    auto corner = [&](int bits) { return at(x + (bits & 1), y + ((bits >> 1) & 1), z + ((bits >> 2) & 1)); };
                    for (const auto& order : axes)
                        cells.push_back({corner(0), corner(order[0]), corner(order[0] | order[1]), corner(7)});
                }
        probe_mesh::BuildFromCells(probes, positions, cells);
        probe_mesh::FillDistinctSH(probes);
        SphericalHarmonicsL2 ambient;
        ambient.SetZero();
        InitLightProbeContext(context, &probes, 1.0f, ambient);
        // A path through the grid: each query near the last.
        for (int32_t i = 0; i < 10000; ++i)
        {
            const float t = float(i) * 0.001f;
            // Coordinates stay between 1 and 10, inside the grid's 0 to 11, so no query falls
            // outside the mesh. One step moves at most about 0.017, far less than a cube's side of
            // 1, so successive queries mostly share a cell.
            queries.push_back(Vector3f(5.5f + 4.5f * std::sin(t * 3.0f), 5.5f + 4.5f * std::cos(t * 2.0f), 5.5f + 4.5f * std::sin(t)));
        }
    }
    LightProbes probes;
    LightProbeContext context;
    std::vector<Vector3f> queries;
};

ProbeBenchMesh& GetProbeBenchMesh()
{
    static ProbeBenchMesh s_Mesh;
    return s_Mesh;
}

void BM_InterpolateLightProbesCoherent(benchmark::State& state)
{
    ProbeBenchMesh& mesh = GetProbeBenchMesh();
    for (auto _ : state)
    {
        // Each pass starts with no cell to go on; after that, each lookup begins at the cell the
        // one before it found.
        int32_t hint = -1;
        float sum = 0.0f;
        for (const Vector3f& q : mesh.queries)
        {
            LightProbeInterpolationSample sample;
            InterpolateLightProbes(mesh.context, q, hint, sample);
            hint = sample.cell;
            sum += sample.weights.x;
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_InterpolateLightProbesCoherent)->UseRealTime();

void BM_SearchEveryCell(benchmark::State& state)
{
    ProbeBenchMesh& mesh = GetProbeBenchMesh();
    const LightProbes& probes = mesh.probes;
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (const Vector3f& q : mesh.queries)
        {
            for (const LightProbeTetrahedron& cell : probes.tetrahedra)
            {
                // A negative fourth index names no probe and would become a huge subscript below.
                if (cell.indices[3] < 0)
                    continue;
                // The matrix turns the offset from the fourth corner into the weights of the other
                // three, and the fourth weight is what remains of 1. Weights 0.2, 0.3 and 0.4
                // leave 0.1, so the point is inside; 0.5, 0.4 and 0.3 leave -0.2, so it is
                // outside. Zero counts as inside, so a point on a shared face goes to the first
                // cell that holds it.
                const Vector3f d = q - probes.positions[size_t(cell.indices[3])];
                const float* m = cell.matrix;
                const float w0 = m[0] * d.x + m[3] * d.y + m[6] * d.z;
                const float w1 = m[1] * d.x + m[4] * d.y + m[7] * d.z;
                const float w2 = m[2] * d.x + m[5] * d.y + m[8] * d.z;
                if (w0 >= 0.0f && w1 >= 0.0f && w2 >= 0.0f && 1.0f - w0 - w1 - w2 >= 0.0f)
                {
                    sum += w0;
                    break;
                }
            }
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_SearchEveryCell)->UseRealTime();
} // namespace

// Defines main, as ForwardLoopBenchmarks.cpp does too, so the two cannot be linked into one
// program.
BENCHMARK_MAIN();
