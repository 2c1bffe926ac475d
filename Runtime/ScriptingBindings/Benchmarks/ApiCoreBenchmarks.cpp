// The engine API's core bodies against their plain peers, each pair in one
// run:
// - Vector3 addition, dot product and normalisation through the converted
//   bodies against a plain struct of three floats;
// - Object.op_Equality of two live handles against a pointer compare;
// - GameObject.GetComponent<Transform>() through the fast path (from a
//   fixture, which holds the generic instance) against the native lookup;
// - StackTraceUtility.ExtractStackTrace() under ten managed frames against
//   new StackTrace().ToString() under the same frames.
// One run of 7 repetitions, converted over peer, min / median / max: add
// 1.40 / 1.49 / 1.49, dot 3.23 / 3.72 / 2.00, normalise 1.27 / 1.42 / 2.06;
// equality 7.97 / 7.79 / 7.76; GetComponent 21.2 / 23.5 / 23.3 (the type
// object lookup and the internal call's search by script type dominate);
// ExtractStackTrace 1.55 / 1.04 / 1.02 (both about 0.1 ms, mostly capturing
// the native stack).

#include <benchmark/benchmark.h>

#include <cmath>

#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Lifecycle/AddComponent.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/ManagerTable/ManagerContext.h"
#include "Runtime/Mono/Benchmarks/Common/BenchmarkScripting.h"
#include "Runtime/ScriptObjects/ScriptObjects.h"
#include "Runtime/Scripting/ScriptingLayer.h"
#include "Runtime/Tags/TagManager.h"
#include "Runtime/Transform/Transform.h"
#include "tarvic-program.h"

namespace
{
// Frames of the fixture above the trace call.
constexpr int32_t kBenchTraceDepth = 9;

// A plain aggregate of three floats, so the peers below take and return it by value, as the
// converted calls they are measured against do with their vectors.
struct PlainVector3
{
    float x, y, z;
};

PlainVector3 PlainAdd(PlainVector3 a, PlainVector3 b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}

float PlainDot(PlainVector3 a, PlainVector3 b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Divides by the length, but only when it is above 1e-5; a shorter vector gives zero instead of a
// division by zero or by a tiny number. The benchmark's (3, -4, 12) has length sqrt(9 + 16 + 144)
// = 13 and gives (3/13, -4/13, 12/13).
PlainVector3 PlainNormalize(PlainVector3 v)
{
    const float m = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // A NaN length fails this comparison too, so a vector holding a NaN comes back as zero rather
    // than as three NaNs.
    if (m > 1e-5f)
        return {v.x / m, v.y / m, v.z / m};
    return {0.0f, 0.0f, 0.0f};
}

// ---- Vector3 ------------------------------------------------------------------------

void Vector3AddConverted(benchmark::State& state)
{
    KorvaEngine_Vector3 a{1.0f, 2.0f, 3.0f};
    KorvaEngine_Vector3 b{0.5f, -0.25f, 0.125f};
    for (auto _ : state)
    {
        // Handing a to DoNotOptimize makes the compiler assume it may have changed. Without this
        // the operands would be known constants, and the work could be folded or moved out of the
        // loop.
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(KorvaEngine_Vector3_op_Addition(a, b, nullptr));
    }
}
BENCHMARK(Vector3AddConverted);

void Vector3AddPlain(benchmark::State& state)
{
    // The same operands as in the converted run, so the two timings differ only in the code that
    // adds them: the sum is (1.5, 1.75, 3.125).
    PlainVector3 a{1.0f, 2.0f, 3.0f};
    PlainVector3 b{0.5f, -0.25f, 0.125f};
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(PlainAdd(a, b));
    }
}
BENCHMARK(Vector3AddPlain);

void Vector3DotConverted(benchmark::State& state)
{
    // The products are 0.5, -0.5 and 0.375, so the dot product is 0.375, a value floats hold
    // exactly.
    KorvaEngine_Vector3 a{1.0f, 2.0f, 3.0f};
    KorvaEngine_Vector3 b{0.5f, -0.25f, 0.125f};
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(KorvaEngine_Vector3_Dot(a, b, nullptr));
    }
}
BENCHMARK(Vector3DotConverted);

void Vector3DotPlain(benchmark::State& state)
{
    PlainVector3 a{1.0f, 2.0f, 3.0f};
    PlainVector3 b{0.5f, -0.25f, 0.125f};
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(PlainDot(a, b));
    }
}
BENCHMARK(Vector3DotPlain);

void Vector3NormalizeConverted(benchmark::State& state)
{
    KorvaEngine_Vector3 v{3.0f, -4.0f, 12.0f};
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(v);
        benchmark::DoNotOptimize(KorvaEngine_Vector3_Normalize(v, nullptr));
    }
}
BENCHMARK(Vector3NormalizeConverted);

void Vector3NormalizePlain(benchmark::State& state)
{
    // With length 13 this vector is far above the 1e-5 limit, so the peer's timing covers the
    // square root and the three divisions, not the early zero result.
    PlainVector3 v{3.0f, -4.0f, 12.0f};
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(v);
        benchmark::DoNotOptimize(PlainNormalize(v));
    }
}
BENCHMARK(Vector3NormalizePlain);

// ---- Engine objects -------------------------------------------------------------------

void ObjectEqualityOfLiveHandles(benchmark::State& state)
{
    // Two different objects, so the handles are never the same pointer. Both have to stay alive
    // until the loop ends, since the case measured is that of live handles; they are destroyed
    // only after it.
    GameObject* first = CreateGameObjectWithName("First");
    GameObject* second = CreateGameObjectWithName("Second");
    auto* a = reinterpret_cast<KorvaEngine_Object*>(ScriptingWrapperFor(first));
    auto* b = reinterpret_cast<KorvaEngine_Object*>(ScriptingWrapperFor(second));
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(KorvaEngine_Object_op_Equality(a, b, nullptr));
    }
    DestroyObjectHighLevel(first);
    DestroyObjectHighLevel(second);
}
BENCHMARK(ObjectEqualityOfLiveHandles);

void ObjectEqualityPointerCompare(benchmark::State& state)
{
    // The setup repeats that of the converted run, wrappers included, so that the loop body is the
    // only difference between the pair.
    GameObject* first = CreateGameObjectWithName("First");
    GameObject* second = CreateGameObjectWithName("Second");
    auto* a = reinterpret_cast<KorvaEngine_Object*>(ScriptingWrapperFor(first));
    auto* b = reinterpret_cast<KorvaEngine_Object*>(ScriptingWrapperFor(second));
    for (auto _ : state)
    {
        // Without this the compiler could settle a == b once before the loop and leave nothing to
        // time.
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(a == b);
    }
    DestroyObjectHighLevel(first);
    DestroyObjectHighLevel(second);
}
BENCHMARK(ObjectEqualityPointerCompare);

// ---- Component lookup ---------------------------------------------------------------------

void GetComponentFastPath(benchmark::State& state)
{
    GameObject* gameObject = CreateGameObjectWithName("Holder");
    auto* wrapper = reinterpret_cast<KorvaEngine_GameObject*>(ScriptingWrapperFor(gameObject));
    for (auto _ : state)
    {
        // The wrapper is fetched once before the loop, so its creation is not timed; making the
        // pointer opaque here keeps the lookup inside the loop.
        benchmark::DoNotOptimize(wrapper);
        benchmark::DoNotOptimize(Fixtures_ApiCore_Typed_TransformOf(wrapper, nullptr));
    }
    DestroyObjectHighLevel(gameObject);
}
BENCHMARK(GetComponentFastPath);

void GetComponentNative(benchmark::State& state)
{
    GameObject* gameObject = CreateGameObjectWithName("Holder");
    // The class record is fetched before the loop, so the native side times only the component
    // search and not the finding of the type.
    const ClassRecord& transform = Transform::GetClassRecordStatic();
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(gameObject);
        benchmark::DoNotOptimize(gameObject->QueryComponentByType(transform));
    }
    DestroyObjectHighLevel(gameObject);
}
BENCHMARK(GetComponentNative);

// ---- Stack traces -------------------------------------------------------------------------

void ExtractStackTraceUnderTenFrames(benchmark::State& state)
{
    // The second argument picks which trace the fixture takes: true here, false in the peer below.
    // The depth is the same for both, so both capture the trace under the same number of fixture
    // frames.
    for (auto _ : state)
        benchmark::DoNotOptimize(Fixtures_ApiCore_Typed_TraceBelow(kBenchTraceDepth, true, nullptr));
}
BENCHMARK(ExtractStackTraceUnderTenFrames);

void StackTraceToStringUnderTenFrames(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(Fixtures_ApiCore_Typed_TraceBelow(kBenchTraceDepth, false, nullptr));
}
BENCHMARK(StackTraceToStringUnderTenFrames);
} // namespace

// The order matters: flags are parsed first, then scripting comes up, then the tag manager is put
// in place, and only then do the benchmarks create game objects and call managed code.
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // Initialize has already removed the flags it knows from argc and argv, so whatever is left is
    // an error. The program ends here with 1, before any scripting is started.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // A local of main, so scripting stays up until main returns. The tag manager is destroyed
    // before that, while the runtime still exists.
    const BenchmarkScripting scripting(BEHAVIOURS_DATA_DIR "/Managed", {"KorvaEngine.dll", "BehaviourFixtures.dll"}, argv);
    Object* tags = CreateObjectFromClassRecord(&TagManager::GetClassRecordStatic(), 0, MemLabel::BaseObject, kCreateObjectDefault);
    // The table is given the pointer, but main still destroys the object itself at the end, so
    // tags has to outlive the benchmark runs.
    SetGameManagerInTable(TagManager::kManagerTableIndex, tags);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    DestroySingleObject(tags);
    return 0;
}
