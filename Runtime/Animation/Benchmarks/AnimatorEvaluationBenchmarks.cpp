// Both Animator passes over 100 Animators, each playing a 30-curve clip onto
// 10 child transforms, measured in one run:
// - on 4 workers against the same on 1 worker;
// - against the runtime's sampling kernels called directly for the same clips
//   and times, written into the same transforms.
// Ratios (release, 9 interleaved repetitions, min / median / max) are in the
// module README.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationPlayable.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorBindings.h"
#include "Runtime/Animation/Tests/Common/AnimationTestWorld.h"
#include "Runtime/Director/DirectorManager.h"
#include "Runtime/EngineClasses/EngineClasses.h"
#include "Runtime/EngineClasses/EngineModules.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Hashing/CRC32.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Lifecycle/AddComponent.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Vorbelt/Clip.h"
#include "tools/TestSupport/VorbeltWriter.h"

namespace
{
// Both benchmarks handle this many Animators per iteration, which makes 1,000 bone positions
// written.
constexpr int32_t kAnimatorCount = 100;
constexpr int32_t kBoneCount = 10;
constexpr float kStep = 1.0f / 60.0f;

uint32_t Crc(const char* text)
{
    return CRC32End(UpdateCRC32(CRC32Begin(), text, std::strlen(text)));
}

// The names serve twice: the bones are created under them, and the clip's bindings carry their
// hashes as paths. The bones are direct children of the root, so a path is the bare name.
const char* const kBoneNames[kBoneCount] = {"b0", "b1", "b2", "b3", "b4", "b5", "b6", "b7", "b8", "b9"};

// The shared clip: 30 dense curves (10 positions) over 61 frames.
struct SharedClip
{
    vorbelt_test::VorbeltBlob blob;
    AnimationClip clip{MemLabel::BaseObject, kCreateObjectDefault};

    SharedClip()
    {
        // 61 frames at 60 per second span 60 intervals, exactly the one second up to stopTime.
        vorbelt_test::ClipDescription description;
        description.denseCurveCount = 3 * kBoneCount;
        description.denseFrameCount = 61;
        description.denseSampleRate = 60.0f;
        description.stopTime = 1.0f;
        description.looping = true;
        // Samples are stored frame by frame, with all 30 curves of a frame side by side: the value
        // for frame f and curve c is at f * 30 + c. Frame 30 of curve 6 holds 0.3 + 6 = 6.3, so
        // each curve has its own range and moves in every frame.
        for (uint32_t frame = 0; frame < 61; ++frame)
            for (uint32_t curve = 0; curve < 3 * kBoneCount; ++curve)
                description.denseSamples.push_back(static_cast<float>(frame) * 0.01f + static_cast<float>(curve));
        blob = vorbelt_test::WriteClip(description);
        dynamic_array<GenericBinding> bindings(MemLabel::Animation);
        // One position binding covers three curves in a row, so 10 bindings account for the 30
        // curves. Their order decides which curves belong to which bone, and DirectKernels relies
        // on the same order.
        for (const char* name : kBoneNames)
        {
            GenericBinding binding{};
            binding.path = Crc(name);
            binding.attribute = kBindTransformPosition;
            binding.classID = 4;
            bindings.push_back(binding);
        }
        clip.SetRuntimeClip(&blob.Root<vorbelt::ClipConstant>(), blob.bytes.size(), std::move(bindings));
    }
};

// One set of Animators, playables and bones serves both benchmarks; the sampling memories are for
// the direct kernels alone. The vectors run in parallel: index i names the same Animator in each
// of them.
struct Scene
{
    SharedClip clip;
    vorbelt::memory::VorbeltAllocator allocator{MemLabel::Animation};
    std::vector<GameObject*> roots;
    std::vector<Animator*> animators;
    std::vector<AnimationClipPlayable*> playables;
    std::vector<std::vector<Transform*>> bones;
    std::vector<vorbelt::ClipMemory*> memories;
    DirectorBindingList entries{MemLabel::Default};
    uint32_t updateId = 0;

    Scene()
    {
        const vorbelt::ClipConstant& constant = clip.blob.Root<vorbelt::ClipConstant>();
        for (int32_t i = 0; i < kAnimatorCount; ++i)
        {
            GameObject* root = CreateGameObjectWithComponents("Animated", "Transform", "Animator", nullptr);
            roots.push_back(root);
            bones.emplace_back();
            for (const char* name : kBoneNames)
            {
                GameObject* bone = CreateGameObjectWithComponents(name, "Transform", nullptr);
                bone->GetTransform().SetParent(&root->GetTransform());
                bones.back().push_back(&bone->GetTransform());
            }
            // The index follows the order of the component names given at creation: Transform is
            // 0, Animator is 1. The cast is unchecked, so a change to that list has to be matched
            // here.
            auto* animator = static_cast<Animator*>(root->GetComponentAtIndex(1));
            AnimationClipPlayable* playable = AnimationClipPlayable::Create(allocator, 16);
            playable->SetClip(&clip.clip);
            animator->Play(playable->GetHandle(), nullptr);
            animators.push_back(animator);
            playables.push_back(playable);
            // Each Animator gets its own sampling memory, because the sampler is handed it again
            // on the next frame; a shared one would mix the histories of 100 clips.
            memories.push_back(vorbelt::CreateClipMemory(*constant.m_Curves, vorbelt::ClipCurveCount(constant), allocator));
        }
    }
    ~Scene()
    {
        // The Animators go first, so none is left playing a graph whose playables have been
        // released. The allocator is a member and outlives this body.
        for (GameObject* root : roots)
            DestroyObjectHighLevel(root, true);
        for (AnimationClipPlayable* playable : playables)
            playable->ReleaseRecursive(allocator);
        for (vorbelt::ClipMemory* memory : memories)
            vorbelt::FreeClipCache(memory, allocator);
    }

    // The director's work of a frame: the times, and each graph prepared.
    void Advance() { animation_test::AdvanceAnimators(animators, playables, kStep, ++updateId, entries); }
};

Scene* s_Scene = nullptr;
// -1 matches neither of the worker counts in use, so the first call of UseWorkers builds a pool.
int32_t s_Workers = -1;

// The benchmark library may call a function several times while it settles on an iteration count,
// so the pool is kept while the worker count stays the same. A rebuild happens before the timed
// loop and is not measured.
void UseWorkers(int32_t workers)
{
    if (s_Workers == workers)
        return;
    DestroyJobSystem();
    CreateJobQueue("Korva Job System", "Worker Thread", workers);
    s_Workers = workers;
}

void BothPasses(benchmark::State& state)
{
    UseWorkers(static_cast<int32_t>(state.range(0)));
    for (auto _ : state)
    {
        // The passes work on the entries that Advance was given, and evaluation follows update, so
        // these three calls must keep their order.
        s_Scene->Advance();
        Animator::AnimatorUpdatePass(s_Scene->entries);
        Animator::AnimatorEvaluatePass(s_Scene->entries);
    }
}

// The lower bound for the passes: no bindings and no jobs for the sampling, just one loop on the
// calling thread that samples and stores.
void DirectKernels(benchmark::State& state)
{
    Scene& scene = *s_Scene;
    const vorbelt::ClipConstant& constant = scene.clip.blob.Root<vorbelt::ClipConstant>();
    // One buffer is enough for all Animators, since its values are copied to the bones before the
    // next sample overwrites them.
    vorbelt::ClipSampleBuffer* buffer = vorbelt::NewClipSampleBuffer(*constant.m_Curves, scene.allocator);
    for (auto _ : state)
    {
        scene.Advance();
        for (size_t i = 0; i < scene.playables.size(); ++i)
        {
            float cycleTime = 0.0f;
            float cycles = 0.0f;
            const vorbelt::ClipTime time =
                vorbelt::ComputeClipTime(constant.m_Looping, cycleTime, cycles, false, scene.playables[i]->m_Time, constant.m_StartTime,
                                         constant.m_StopTime, constant.m_CycleOffset, 1.0f);
            vorbelt::SampleClipCurves(*constant.m_Curves, *scene.memories[i], *buffer, time.m_Time);
            const float* v = buffer->m_Values;
            // Three values per bone, in the order of the clip's bindings: bone 2 takes v[6], v[7]
            // and v[8].
            for (int32_t b = 0; b < kBoneCount; ++b)
                scene.bones[i][static_cast<size_t>(b)]->SetLocalPosition(Vector3f(v[3 * b], v[3 * b + 1], v[3 * b + 2]));
        }
    }
    vorbelt::FreeClipSampleBuffer(buffer, scene.allocator);
}

// The argument is the worker count that BothPasses reads through range(0), so each count is
// reported as a benchmark of its own.
BENCHMARK(BothPasses)->Arg(4)->Arg(1);
BENCHMARK(DirectKernels);
} // namespace

int main(int argc, char** argv)
{
    InstallEngineModules();
    InitializeEngineClasses();
    const bool ownsDirector = GetDirectorManagerPtr() == nullptr;
    if (ownsDirector)
        CreateDirectorManager(nullptr);
    {
        // The scene ends before the job system, the director and the engine classes are torn down,
        // as its destructor still destroys game objects and playables.
        Scene scene;
        s_Scene = &scene;
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        s_Scene = nullptr;
    }
    DestroyJobSystem();
    // A director that existed before main asked for one is left alone; this block ends just the
    // one created above.
    if (ownsDirector)
    {
        GetDirectorManager().RunPhase(2);
        DestroyDirectorManager(nullptr);
    }
    CleanupEngineClasses();
    RemoveEngineModules();
    return 0;
}
