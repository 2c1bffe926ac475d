// Measured in one run:
// - Animator::StringToHash of 16-byte names against zlib's crc32 of the same
//   bytes;
// - the controller update of 100 controller playables of a two-layer test
//   controller (states A and B both ways on a trigger) against the runtime's
//   state machine step called directly with the same inputs on a recording
//   graph.
// Ratios (release, 9 interleaved repetitions, min / median / max) are in the
// module README.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <memory>
#include <string>
#include <vector>

#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorControllerPlayable.h"
#include "Runtime/Animation/Tests/Common/TestAnimatorController.h"
#include "Runtime/Director/DirectorManager.h"
#include "Runtime/EngineClasses/EngineClasses.h"
#include "Runtime/EngineClasses/EngineModules.h"
#include "Runtime/Vorbelt/StateMachine.h"
#include "tools/TestSupport/StateMachineFakeGraph.h"

namespace
{
// Both controller benchmarks step this many instances in one iteration, so their times compare
// directly and a single update is a hundredth of the reported time.
constexpr int32_t kControllerCount = 100;
constexpr float kStep = 1.0f / 60.0f;

// "Parameter_" has 10 characters and 100000 + i keeps six digits for i up to 63, so every name is
// exactly 16 bytes. Both hash benchmarks build the list before their timed loop, and one iteration
// hashes all 64 names.
std::vector<std::string> Names()
{
    std::vector<std::string> names;
    for (int32_t i = 0; i < 64; ++i)
        names.push_back("Parameter_" + std::to_string(100000 + i));
    return names;
}

void StringToHash16(benchmark::State& state)
{
    const std::vector<std::string> names = Names();
    for (auto _ : state)
        for (const std::string& name : names)
            benchmark::DoNotOptimize(Animator::StringToHash(name.c_str()));
}

// The length comes from the string here, while StringToHash is handed a bare C string and has to
// find the end itself; that difference is part of the ratio.
void ZlibCrc32Of16(benchmark::State& state)
{
    const std::vector<std::string> names = Names();
    for (auto _ : state)
        for (const std::string& name : names)
            benchmark::DoNotOptimize(crc32(0L, reinterpret_cast<const Bytef*>(name.data()), static_cast<uInt>(name.size())));
}

vorbelt_test::ControllerDescription TwoLayerController()
{
    vorbelt_test::ControllerDescription description;
    description.parameters = {{"Go", vorbelt::kTriggerType, 0.0f}};
    vorbelt_test::StateMachineDescription machine;
    vorbelt_test::TransitionDescription go;
    go.duration = 0.1f;
    go.fixedDuration = true;
    go.conditions.push_back({vorbelt::kConditionIf, "Go", 0.0f});
    vorbelt_test::StateDescription a, b;
    a.name = "A";
    b.name = "B";
    // A destination is an index into machine.states, so A (0) goes to 1 and B (1) goes to 0.
    // push_back copies the transition, which lets one description be changed and reused for both
    // states.
    go.destination = 1;
    a.transitions.push_back(go);
    go.destination = 0;
    b.transitions.push_back(go);
    machine.states = {a, b};
    // Layer l plays state machine l. The machines are equal copies, and both wait on the one "Go"
    // parameter.
    for (uint32_t l = 0; l < 2; ++l)
    {
        description.stateMachines.push_back(machine);
        vorbelt_test::LayerDescription layer;
        layer.stateMachine = l;
        description.layers.push_back(layer);
    }
    return description;
}

// The playables and the rigs are built from equal descriptions, so both benchmarks do the same
// state machine work. The object lives across all benchmark calls, so states and times carry over
// from one call to the next.
struct Controllers
{
    animation_test::TestAnimatorController controller{MemLabel::BaseObject, kCreateObjectDefault};
    vorbelt::memory::VorbeltAllocator allocator{MemLabel::Animation};
    std::vector<AnimatorControllerPlayable*> playables;
    std::vector<std::unique_ptr<vorbelt_test::ControllerRig>> rigs;
    FrameData frame;

    Controllers()
    {
        controller.SetDescription(TwoLayerController());
        for (int32_t i = 0; i < kControllerCount; ++i)
        {
            auto* playable = AnimatorControllerPlayable::Create(
                allocator.Allocate(sizeof(AnimatorControllerPlayable), alignof(AnimatorControllerPlayable)));
            playable->SetController(&controller);
            playables.push_back(playable);
            rigs.push_back(std::make_unique<vorbelt_test::ControllerRig>(TwoLayerController(), 0, 1.0f));
        }
    }
    ~Controllers()
    {
        // Each playable lets go of the controller before its memory is released. The controller
        // and the allocator are members, so both still exist while this body runs.
        for (AnimatorControllerPlayable* playable : playables)
        {
            playable->SetController(nullptr);
            playable->Release(allocator);
        }
    }
};
Controllers* s_Controllers = nullptr;
// Computed during static initialization, before main installs the engine modules, so the hash must
// not depend on them.
const int32_t s_Go = Animator::StringToHash("Go");

void ControllerUpdate(benchmark::State& state)
{
    Controllers& c = *s_Controllers;
    uint32_t frame = 0;
    for (auto _ : state)
    {
        // The frame advances once per iteration, outside the playable loop, so all 100 playables
        // see the same update id and a step of kStep between the last time and the new one.
        c.frame.m_LastTime = c.frame.m_Time;
        c.frame.m_Time += kStep;
        ++c.frame.m_UpdateId;
        // A trigger every 20 steps is one every 0.33 s, while the 0.1 s transition takes about 6
        // steps, so a transition has time to finish before the next one is asked for.
        const bool trigger = ++frame % 20 == 0;
        for (AnimatorControllerPlayable* playable : c.playables)
        {
            if (trigger)
                playable->SetTrigger(s_Go);
            playable->PrepareFrame(c.frame, nullptr);
        }
    }
}

void DirectStateMachineStep(benchmark::State& state)
{
    Controllers& c = *s_Controllers;
    uint32_t frame = 0;
    for (auto _ : state)
    {
        // The same rhythm as in ControllerUpdate; the two must change together or the ratio
        // compares different numbers of transitions.
        const bool trigger = ++frame % 20 == 0;
        for (auto& rig : c.rigs)
        {
            if (trigger)
                rig->Set("Go", 1.0f);
            rig->Step(kStep);
        }
    }
}

BENCHMARK(StringToHash16);
BENCHMARK(ZlibCrc32Of16);
BENCHMARK(ControllerUpdate);
BENCHMARK(DirectStateMachineStep);
} // namespace

int main(int argc, char** argv)
{
    InstallEngineModules();
    InitializeEngineClasses();
    // The director's pool of playable ports.
    const bool ownsDirector = GetDirectorManagerPtr() == nullptr;
    if (ownsDirector)
        CreateDirectorManager(nullptr);
    {
        // The inner scope destroys the controllers before the director and the engine classes they
        // were created under go away.
        Controllers controllers;
        s_Controllers = &controllers;
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        s_Controllers = nullptr;
    }
    if (ownsDirector)
    {
        GetDirectorManager().RunPhase(2);
        DestroyDirectorManager(nullptr);
    }
    CleanupEngineClasses();
    return 0;
}
