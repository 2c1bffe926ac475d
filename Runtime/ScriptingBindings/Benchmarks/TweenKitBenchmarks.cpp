// 500 live tweens for one frame against a C++ loop interpolating 500
// transforms, in one run over the EngineScripts program:
// - the tween kit's side: Tweens.Move on the transforms of 500 live game
//   objects (endless restart loops of 1,000 s, so none ends during the run,
//   safe mode on as by default), advanced by one pass of the late-update
//   manager, as the frame loop runs it: the runner's LateUpdate steps each
//   tween by Time.deltaTime (the target's null test, its time and loop, the
//   linear value, Transform.position's setter);
// - the peer: 500 engine Transforms, each with its start, end and elapsed
//   time, moved by the same delta and set by Transform::SetPosition, the call
//   that setter ends in, to the same linear value by the same fraction.
// Before measuring, main runs both sides 60 frames from the same starts and
// stops unless every position matches to the bit.
//
// One run pinned to one core of the busy 15-core machine
// (`taskset -c 3 TweenKitBenchmarks --benchmark_repetitions=7
// --benchmark_enable_random_interleaving=true`), the tweens' time over the
// peer's per repetition (wall time), min / median / max: 3.02 / 3.48 / 3.75;
// the tweens' frame 42.3 / 43.3 / 44.4 us (about 87 ns a tween), the peer's
// 11.5 / 12.6 / 14.0 us (about 25 ns a transform). In the tweens' frame the
// setter and the transform's change marks take about a quarter (perf); the
// rest is the kit's own step: Goto's divisions and floors (the loop index is
// found three times a step) about 29 %, the active array's element lookups
// 10 % and the target's null test 7 %.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "Runtime/Behaviours/BehaviourManager.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Lifecycle/AddComponent.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/ManagerTable/ManagerContext.h"
#include "Runtime/Mono/Benchmarks/Common/BenchmarkScripting.h"
#include "Runtime/Objects/ObjectFactory.h"
#include "Runtime/ScriptObjects/ScriptObjects.h"
#include "Runtime/Scripting/ScriptingLayer.h"
#include "Runtime/Tags/TagManager.h"
#include "Runtime/Time/RealClock.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Transform/Transform.h"
#include "tarvic-program.h"

namespace
{
constexpr int kTweenedCount = 500;
constexpr float kTweenSeconds = 1000.0f;
constexpr double kTweenFrameSeconds = 0.02;
constexpr int kCheckedFrames = 60;

// Spread out, so that each frame moves every axis by a visible step.
Vector3f StartOf(int i)
{
    return Vector3f(float(i), 0.5f * float(i), -float(i % 7));
}

Vector3f EndOf(int i)
{
    return StartOf(i) + Vector3f(1000.0f, -2000.0f, 500.0f);
}

class SteppedTweenClock : public RealClock
{
public:
    double GetTimeSinceStartup() override { return now; }
    double now = 0.0;
};

SteppedTweenClock s_TweenClock;
TimeManager* s_TweenTime = nullptr;
std::vector<InstanceID> s_TweenedObjects;

Transform& NewTweenedTransform(const char* name, const Vector3f& position)
{
    GameObject* gameObject = CreateGameObjectWithName(name);
    s_TweenedObjects.push_back(gameObject->GetInstanceID());
    Transform& transform = gameObject->GetTransform();
    transform.SetPosition(position);
    return transform;
}

// The tweens' transforms; their tweens are made once, at the first call.
std::vector<Transform*>& TweenedTransforms()
{
    static std::vector<Transform*> transforms;
    if (transforms.empty())
    {
        for (int i = 0; i < kTweenedCount; ++i)
        {
            Transform& transform = NewTweenedTransform("Tweened", StartOf(i));
            transforms.push_back(&transform);
            const Vector3f end = EndOf(i);
            TweenKit_Tween* tween = TweenKit_Tweens_Move(reinterpret_cast<KorvaEngine_Transform*>(ScriptingWrapperFor(&transform)),
                                                         KorvaEngine_Vector3{end.x, end.y, end.z}, kTweenSeconds, nullptr);
            TweenKit_Tween_SetLoops(tween, -1, 0, nullptr);
        }
    }
    return transforms;
}

// A tween as plain C++ writes one: linear, endless restart loops.
struct PlainTween
{
    Transform* transform;
    Vector3f start;
    Vector3f end;
    float elapsed;
};

std::vector<PlainTween>& PlainTweens()
{
    static std::vector<PlainTween> tweens;
    if (tweens.empty())
    {
        for (int i = 0; i < kTweenedCount; ++i)
            tweens.push_back({&NewTweenedTransform("Interpolated", StartOf(i)), StartOf(i), EndOf(i), 0.0f});
    }
    return tweens;
}

// The same arithmetic as the tween kit's: position in the loop, the fraction
// of the loop clamped to [0, 1], start + (end - start) * fraction per axis.
void InterpolatePlainTweens(std::vector<PlainTween>& tweens, float delta)
{
    for (PlainTween& tween : tweens)
    {
        float elapsed = tween.elapsed + delta;
        if (elapsed >= kTweenSeconds)
            elapsed -= kTweenSeconds;
        tween.elapsed = elapsed;
        float t = elapsed / kTweenSeconds;
        t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
        const Vector3f& a = tween.start;
        const Vector3f& b = tween.end;
        tween.transform->SetPosition(Vector3f(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t));
    }
}

// The frame loop's time step; the measured frames leave the delta as it is.
void NextTweenFrame()
{
    s_TweenClock.now += kTweenFrameSeconds;
    s_TweenTime->Update();
}

void FiveHundredTweensOneFrame(benchmark::State& state)
{
    TweenedTransforms();
    LateBehaviourManager& late = GetLateBehaviourManager();
    for (auto _ : state)
        late.Update();
    if (TweenKit_Tweens_ActiveCount(nullptr) != kTweenedCount)
        state.SkipWithError("a tween ended during the run");
    state.SetItemsProcessed(state.iterations() * kTweenedCount);
}
BENCHMARK(FiveHundredTweensOneFrame)->Unit(benchmark::kMicrosecond);

void FiveHundredTransformsInterpolated(benchmark::State& state)
{
    std::vector<PlainTween>& tweens = PlainTweens();
    for (auto _ : state)
        InterpolatePlainTweens(tweens, GetTimeManager()->GetDeltaTime());
    benchmark::DoNotOptimize(tweens.data());
    state.SetItemsProcessed(state.iterations() * kTweenedCount);
}
BENCHMARK(FiveHundredTransformsInterpolated)->Unit(benchmark::kMicrosecond);

// Frame 1 is the tweens' creation frame: they take their starts and the
// plain ones wait. Then both move by each frame's delta.
bool BothSidesAgree()
{
    std::vector<Transform*>& tweened = TweenedTransforms();
    std::vector<PlainTween>& plain = PlainTweens();
    for (int frame = 1; frame <= kCheckedFrames; ++frame)
    {
        NextTweenFrame();
        GetLateBehaviourManager().Update();
        if (frame > 1)
            InterpolatePlainTweens(plain, GetTimeManager()->GetDeltaTime());
    }
    if (TweenKit_Tweens_ActiveCount(nullptr) != kTweenedCount)
    {
        std::fprintf(stderr, "%d tweens live, not %d\n", TweenKit_Tweens_ActiveCount(nullptr), kTweenedCount);
        return false;
    }
    for (int i = 0; i < kTweenedCount; ++i)
    {
        const Vector3f ours = tweened[i]->GetPosition();
        const Vector3f peer = plain[i].transform->GetPosition();
        if (std::memcmp(&ours, &peer, sizeof(ours)) != 0 || ours.x == StartOf(i).x)
        {
            std::fprintf(stderr, "transform %d: tween (%.9g, %.9g, %.9g), loop (%.9g, %.9g, %.9g), start x %.9g\n", i, ours.x, ours.y,
                         ours.z, peer.x, peer.y, peer.z, StartOf(i).x);
            return false;
        }
    }
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const BenchmarkScripting scripting(TWEENS_DATA_DIR "/Managed", {"KorvaEngine.dll", "TweenKit.dll"}, argv);
    Object* tags = CreateObjectFromClassRecord(&TagManager::GetClassRecordStatic(), 0, MemLabel::BaseObject, kCreateObjectDefault);
    SetGameManagerInTable(TagManager::kManagerTableIndex, tags);
    TimeManager time(&s_TweenClock);
    time.ResetToDefaults();
    SetGlobalTimeManager(&time);
    s_TweenTime = &time;
    time.Update();
    int status = 0;
    if (BothSidesAgree())
        benchmark::RunSpecifiedBenchmarks();
    else
        status = 1;
    for (InstanceID instanceID : s_TweenedObjects)
    {
        if (Object* object = Object::IDToPointer(instanceID))
            DestroyObjectHighLevel(object);
    }
    // The tweens end, their targets gone; so does the runner.
    GetLateBehaviourManager().Update();
    benchmark::Shutdown();
    SetGlobalTimeManager(nullptr);
    DestroySingleObject(tags);
    return status;
}
