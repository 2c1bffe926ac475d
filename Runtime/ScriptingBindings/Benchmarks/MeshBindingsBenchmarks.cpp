// The rotation, curve and mesh bodies against their native peers, each pair in
// one run:
// - Quaternion.LookRotation through the generated stub and the body against
//   LookRotationToQuaternion;
// - evaluating a curve that AnimationCurve.Init made, reached through its
//   managed wrapper, against AnimationCurve::Evaluate on the same keys; and
//   AnimationCurve.Init of the keys through the stub against building the
//   curve natively;
// - setting 10,000 vertices through the mesh channel body against a memcpy
//   into the fake mesh.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Curves/AnimationCurve.h"
#include "Runtime/EngineClasses/EngineClasses.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Mono/Benchmarks/Common/BenchmarkScripting.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/ObjectFactory.h"
#include "Runtime/Objects/StandInClasses.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/ScriptObjects/ScriptObjects.h"
#include "Runtime/Scripting/ScriptingLayer.h"
#include "Runtime/ScriptingBindings/BindingsCommon.h"
#include "Runtime/Services/Meshes.h"
#include "tarvic-program.h"

namespace
{
// Sizes the managed array and the native vectors, and scales the item counts, so both vertex
// benchmarks report a rate over the same amount of work.
constexpr int kBenchVertexCount = 10000;
// The keys lie at times 0 to 7 while evaluation times run over [0, 8), so times above 7 fall past
// the last key.
constexpr int kBenchCurveKeyCount = 8;
// Times stepped through the curve's range so that evaluations cross segments.
constexpr float kBenchCurveTimeStep = 0.37f;

// A mesh module whose vertex channel is one array of positions.
class BenchMeshes : public MeshServices
{
public:
    // Resizes before copying so that the destination has room. The vector starts empty, so the
    // first call allocates; later calls with the same count leave the size alone and come down to
    // one memcpy. The data must hold count packed Vector3f values.
    void MeshSetChannel(Object&, int32_t channel, int32_t, int32_t, const void* data, int32_t count) override
    {
        if (channel != 0)
            return;
        vertices.resize(static_cast<size_t>(count));
        if (count > 0)
            std::memcpy(vertices.data(), data, static_cast<size_t>(count) * sizeof(Vector3f));
    }

    std::vector<Vector3f> vertices;
};

// Key i has time i and value (i * 7) % 5, so the values by time are 0, 2, 4, 1, 3, 0, 2, 4 and the
// curve rises and falls instead of being one line. The keys are returned from time 7 down to time
// 0.
std::vector<Keyframe> BenchCurveKeys()
{
    std::vector<Keyframe> keys;
    for (int i = 0; i < kBenchCurveKeyCount; ++i)
    {
        Keyframe key(static_cast<float>(i), static_cast<float>((i * 7) % 5));
        key.inSlope = key.outSlope = 0.5f;
        keys.push_back(key);
    }
    // Out of order, as scripts may hand them over.
    std::reverse(keys.begin(), keys.end());
    return keys;
}

// The block copy relies on the managed elements having the native Keyframe layout, which is why
// the array is made with sizeof(Keyframe) as its element size.
ScriptingArrayPtr BenchKeyArray(const std::vector<Keyframe>& keys)
{
    ScriptingArrayPtr array =
        scripting_array_new(GetCommonScriptingClasses().keyframe, sizeof(Keyframe), static_cast<int32_t>(keys.size()));
    std::memcpy(GetScriptingArrayElementPtr(array, 0, sizeof(Keyframe)), keys.data(), keys.size() * sizeof(Keyframe));
    return array;
}

// Expects t in [0, 8) and keeps it there; one subtraction is enough because the step is smaller
// than the range. From 0, the 21st step gives 7.77 and the 22nd gives 8.14, which becomes about
// 0.14, so the next round samples other points than the first.
float BenchNextCurveTime(float t)
{
    t += kBenchCurveTimeStep;
    return t < static_cast<float>(kBenchCurveKeyCount) ? t : t - static_cast<float>(kBenchCurveKeyCount);
}

// ---- Quaternion.LookRotation ----------------------------------------------------------

void LookRotationThroughStub(benchmark::State& state)
{
    KorvaEngine_Vector3 forward{0.3f, -0.4f, 0.85f};
    KorvaEngine_Vector3 up{0.0f, 1.0f, 0.0f};
    KorvaEngine_Quaternion rotation{};
    for (auto _ : state)
    {
        // The stub writes its result through the address of rotation. The two barriers after it
        // keep that store alive in each pass.
        KorvaEngine_Quaternion_INTERNAL_CALL_LookRotation(&forward, &up, &rotation, nullptr);
        benchmark::DoNotOptimize(rotation);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(LookRotationThroughStub);

void LookRotationNative(benchmark::State& state)
{
    Vector3f forward(0.3f, -0.4f, 0.85f);
    Vector3f up(0.0f, 1.0f, 0.0f);
    Quaternionf rotation = Quaternionf::identity();
    for (auto _ : state)
    {
        // The inputs are constants, so without these barriers the compiler could work out the
        // rotation once, or drop it, and the loop would time nothing.
        benchmark::DoNotOptimize(forward);
        benchmark::DoNotOptimize(LookRotationToQuaternion(forward, up, &rotation));
        benchmark::DoNotOptimize(rotation);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(LookRotationNative);

// ---- AnimationCurve ---------------------------------------------------------------------

void CurveEvaluateThroughWrapper(benchmark::State& state)
{
    ScriptingObjectPtr wrapper = scripting_object_new(GetCommonScriptingClasses().animationCurve);
    auto* managed = reinterpret_cast<KorvaEngine_AnimationCurve*>(wrapper);
    // Init is what puts a curve into the wrapper's record field, so it has to run before the loop
    // reads that field.
    KorvaEngine_AnimationCurve_Init(managed, BenchKeyArray(BenchCurveKeys()), nullptr);
    float t = 0.0f;
    for (auto _ : state)
    {
        // The record is read again in each pass so that the way from wrapper to curve is part of
        // the measured time. ReadRecordField does not test for null as ResolveRecord does, so this
        // depends on Init having run.
        auto* curve = static_cast<AnimationCurve*>(korva::bindings::ReadRecordField(wrapper));
        benchmark::DoNotOptimize(curve->Evaluate(t));
        t = BenchNextCurveTime(t);
    }
    // Pairs with Init. The curve pointer read in the loop must not be used past this point.
    KorvaEngine_AnimationCurve_Cleanup(managed, nullptr);
}
BENCHMARK(CurveEvaluateThroughWrapper);

void CurveEvaluateNative(benchmark::State& state)
{
    std::vector<Keyframe> keys = BenchCurveKeys();
    // BenchCurveKeys returns the latest key first, so the keys are put in ascending time before
    // Assign. All times differ, so there is only one sorted order and it does not matter that
    // std::sort is not stable.
    std::sort(keys.begin(), keys.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
    AnimationCurve curve;
    curve.Assign(keys.data(), keys.data() + keys.size());
    float t = 0.0f;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(curve.Evaluate(t));
        t = BenchNextCurveTime(t);
    }
}
BENCHMARK(CurveEvaluateNative);

void CurveInitThroughStub(benchmark::State& state)
{
    ScriptingObjectPtr wrapper = scripting_object_new(GetCommonScriptingClasses().animationCurve);
    auto* managed = reinterpret_cast<KorvaEngine_AnimationCurve*>(wrapper);
    // Built once, outside the loop, so that filling the managed array is not timed.
    ScriptingArrayPtr keys = BenchKeyArray(BenchCurveKeys());
    for (auto _ : state)
    {
        KorvaEngine_AnimationCurve_Init(managed, keys, nullptr);
        benchmark::DoNotOptimize(korva::bindings::ReadRecordField(wrapper));
        // Each pass ends its curve before the next Init reuses the same wrapper, so curves do not
        // pile up over the run.
        KorvaEngine_AnimationCurve_Cleanup(managed, nullptr);
    }
}
BENCHMARK(CurveInitThroughStub);

void CurveBuildNative(benchmark::State& state)
{
    const std::vector<Keyframe> source = BenchCurveKeys();
    for (auto _ : state)
    {
        // A fresh copy puts the keys back in descending order for each pass. Sorting one vector in
        // place would hand every pass after the first keys that are already sorted.
        std::vector<Keyframe> keys = source;
        std::sort(keys.begin(), keys.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
        auto* curve = new AnimationCurve();
        curve->Assign(keys.data(), keys.data() + keys.size());
        // Lets the pointer escape, since a compiler may otherwise remove a new and delete pair
        // whose object is never used.
        benchmark::DoNotOptimize(curve);
        delete curve;
    }
}
BENCHMARK(CurveBuildNative);

// ---- Mesh vertices ------------------------------------------------------------------------

void MeshVerticesThroughStub(benchmark::State& state)
{
    BenchMeshes meshes;
    // Has to be registered before the stub runs, because the channel body reaches the fake mesh
    // through the mesh services.
    SetMeshServices(&meshes);
    Object* mesh = Object::AllocateAndAssignInstanceID(ProduceObject<::Mesh>(MemLabel::BaseObject, kCreateObjectDefault));
    auto* wrapper = reinterpret_cast<KorvaEngine_Mesh*>(ScriptingWrapperFor(mesh));
    ScriptingArrayPtr positions = scripting_array_new(GetCommonScriptingClasses().vector3, sizeof(Vector3f), kBenchVertexCount);
    auto* values = reinterpret_cast<System_Array*>(positions);
    for (auto _ : state)
    {
        // BenchMeshes stores channel 0 only; with any other channel its vertices would stay empty
        // and no copy would be timed.
        KorvaEngine_Mesh_SetArrayForChannelImpl(wrapper, 0, 0, 3, values, kBenchVertexCount, nullptr);
        benchmark::DoNotOptimize(meshes.vertices.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBenchVertexCount);
    // The mesh goes while the services are still registered. They are then cleared before meshes
    // leaves scope, so no pointer to a dead local stays behind.
    DestroySingleObject(mesh);
    SetMeshServices(nullptr);
}
BENCHMARK(MeshVerticesThroughStub);

void MeshVerticesMemcpy(benchmark::State& state)
{
    BenchMeshes meshes;
    // Sized before the loop, both because memcpy needs existing elements to write to and so that
    // allocation is not timed.
    meshes.vertices.resize(kBenchVertexCount);
    std::vector<Vector3f> positions(kBenchVertexCount);
    for (auto _ : state)
    {
        std::memcpy(meshes.vertices.data(), positions.data(), positions.size() * sizeof(Vector3f));
        benchmark::DoNotOptimize(meshes.vertices.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBenchVertexCount);
}
BENCHMARK(MeshVerticesMemcpy);
} // namespace

int main(int argc, char** argv)
{
    // Initialize removes the flags it knows from argv, so the next check sees only leftovers and
    // can stop before the scripting runtime is started.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // Must live until the benchmarks have run, since they create managed objects and call stubs.
    // As a local of main it is destroyed after Shutdown.
    const BenchmarkScripting scripting(BEHAVIOURS_DATA_DIR "/Managed", {"KorvaEngine.dll", "BehaviourFixtures.dll"}, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
