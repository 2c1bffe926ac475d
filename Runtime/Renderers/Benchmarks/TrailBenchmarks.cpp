// TrailRenderer::PrepareForCamera of 100 trails of 100 points each (2 corner
// and 3 cap vertices) on 4 job workers against building the same geometry on
// one thread with BuildLineGeometry in a plain loop.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/EngineClasses/EngineClasses.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GfxDevice/Geometry/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Lifecycle/AddComponent.h"
#include "Runtime/Renderers/Benchmarks/NullDeviceEngine.h"
#include "Runtime/Renderers/LineGeometry.h"
#include "Runtime/Renderers/TrailRenderer.h"
#include "Runtime/Transform/Transform.h"

namespace
{
constexpr int kTrailCount = 100;
// Both constants size the scene and the loops, so changing either changes the work of both
// benchmarks together.
constexpr int kPointsPerTrail = 100;

// The trails, each moved through 100 places of its own wave (no time manager:
// every point is recorded at time 0 and none expires), and a camera.
struct TrailsForBenchmarks
{
    // The engine is installed before the first object is created. The trails are created first,
    // then moved, and the camera comes last because it plays no part in recording points.
    TrailsForBenchmarks()
    {
        InstallNullDeviceEngineForBenchmarks();
        for (int i = 0; i < kTrailCount; ++i)
        {
            GameObject& holder = *CreateGameObjectWithName("Trail");
            auto* trail = static_cast<TrailRenderer*>(AddComponentByName(holder, "TrailRenderer", nullptr));
            trail->SetMaterialCount(0);
            trail->GetWritableParameters().numCornerVertices = 2;
            trail->GetWritableParameters().numCapVertices = 3;
            trails.push_back(trail);
        }
        // Points are the outer loop, so the hundred trails take step 0 together, then step 1, and
        // one registration pass serves a whole step.
        for (int point = 0; point < kPointsPerTrail; ++point)
        {
            for (int i = 0; i < kTrailCount; ++i)
            {
                const float x = static_cast<float>(point) * 0.1f - 5.0f;
                // The remainder of i spreads the trails over ten heights and i / 10 over ten
                // depths. Trail 23 at point 10 gets x = 1 - 5 = -4, y = sin(2 + 23) + 3 - 5 and z
                // = 2 + 10 = 12.
                const float y = std::sin(static_cast<float>(point) * 0.2f + static_cast<float>(i)) + static_cast<float>(i % 10) - 5.0f;
                trails[i]->GetGameObject().GetTransform().SetPosition(Vector3f(x, y, static_cast<float>(i / 10) + 10.0f));
            }
            // Runs after each step, before the next step overwrites the positions just set.
            Renderer::ProcessPendingRegistrations(true);
        }
        GameObject& eye = *CreateGameObjectWithName("Eye");
        camera = static_cast<Camera*>(AddComponentByName(eye, "Camera", nullptr));
        for (TrailRenderer* trail : trails)
            renderers.push_back(trail);
    }
    ~TrailsForBenchmarks() { CleanupEngineClasses(); }
    // Built on the first call and shared by both benchmarks, so they work on the same trails. The
    // destructor, and with it the engine's cleanup, runs at program exit.
    static TrailsForBenchmarks& Get()
    {
        static TrailsForBenchmarks s_Trails;
        return s_Trails;
    }
    std::vector<TrailRenderer*> trails;
    // The same objects in the same order as trails, as the base pointers PrepareForCamera takes.
    std::vector<BaseRenderer*> renderers;
    Camera* camera = nullptr;
};

// Two views taken in turn, so that every call builds every trail again.
Matrix4x4f View(int turn)
{
    Matrix4x4f view;
    view.SetTranslate(Vector3f(turn % 2 == 0 ? 0.0f : 0.001f, 0.0f, -10.0f));
    return view;
}

void BM_TrailPrepareForCameraFourWorkers(benchmark::State& state)
{
    TrailsForBenchmarks& trails = TrailsForBenchmarks::Get();
    // The library may call this function several times while it settles on an iteration count, so
    // the workers are created and destroyed within one call.
    CreateJobQueue("Korva Job System", "Worker Thread", 4);
    int turn = 0;
    for (auto _ : state)
    {
        TrailRenderer::PrepareForCamera(trails.renderers.data(), kTrailCount, *trails.camera, View(turn++));
        // Moving on to the next dynamic geometry frame is bookkeeping between calls, so it is kept
        // out of the measured time.
        state.PauseTiming();
        DynamicVBO::NewFrame();
        GetGfxDevice().GetDynamicVBO()->AdvanceFrame(0);
        state.ResumeTiming();
    }
    // Taken from the last call only. It shows whether the trails were built in that call or
    // reused.
    state.counters["built"] = TrailRenderer::GetLastBuildCount();
    DestroyJobSystem();
}
BENCHMARK(BM_TrailPrepareForCameraFourWorkers)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The peer: the same head and points, matrices and style through the builder
// on this thread into one buffer.
void BM_TrailGeometryOneThread(benchmark::State& state)
{
    TrailsForBenchmarks& trails = TrailsForBenchmarks::Get();
    std::vector<std::vector<Vector3f>> positions;
    for (TrailRenderer* trail : trails.trails)
    {
        std::vector<Vector3f>& line = positions.emplace_back();
        line.push_back(trail->GetGameObject().GetTransform().GetPosition());
        // The trail's present position goes first, then its points from the highest index down to
        // 0.
        for (int i = trail->GetPointCount() - 1; i >= 0; --i)
            line.push_back(Vector3f(trail->GetPoint(i).x, trail->GetPoint(i).y, trail->GetPoint(i).z));
    }
    std::vector<LineVertex> vertices(TrailRenderer::GetVertexCount(kPointsPerTrail, trails.trails[0]->GetParameters()) * kTrailCount);
    int turn = 0;
    for (auto _ : state)
    {
        const Matrix4x4f view = View(turn++);
        Matrix4x4f cameraToWorld;
        // The inverse is part of the timed work, once per iteration for the hundred trails.
        InvertMatrix4x4_General3D(view, cameraToWorld);
        LineVertex* out = vertices.data();
        // The return value moves the write position, so each trail's vertices start where the
        // previous trail's end.
        for (size_t i = 0; i < positions.size(); ++i)
            out += BuildLineGeometry(out, trails.trails[i]->GetParameters(), view, cameraToWorld, positions[i].data(), positions[i].size());
        // Nothing reads the vertices, so without these two calls the compiler could drop the work
        // being measured.
        benchmark::DoNotOptimize(vertices.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_TrailGeometryOneThread)->Unit(benchmark::kMicrosecond)->UseRealTime();
} // namespace

BENCHMARK_MAIN();
