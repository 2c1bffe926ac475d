// A script filter's cost on the kit's mixer thread, in one run: one constant
// channel mixed block by block (480 stereo frames, each update waiting for its
// mix) through a listener's script whose OnAudioFilterRead halves every
// sample, against the same multiply in a native DSP at the same place. The
// ratio is reported: what the managed call costs per block. Measured (release,
// one pinned core shared by the update and the mixer thread, load about 14, 9
// interleaved rounds): 1.39 / 1.46 / 1.55, 26.2 us against 17.5 us a block,
// about 8.6 us for the attach, the copies and the managed call.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "Platform/FMOD/FMOD.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/Fuzz/ConstantSound.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Lifecycle/AddComponent.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/ManagerTable/ManagerContext.h"
#include "Runtime/Mono/Benchmarks/Common/BenchmarkScripting.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Services/Audio.h"
#include "Runtime/Threads/Thread.h"

namespace
{
constexpr int kBlockFrames = 480;
constexpr double kBlockSeconds = static_cast<double>(kBlockFrames) / 48000.0;

double s_FilterSeconds = 0.0;

double ReadFilterBenchmarkClock(void*)
{
    return s_FilterSeconds;
}

FMOD_RESULT HalveNatively(FMOD_DSP_STATE*, float* in, float* out, unsigned int frames, int inChannels, int)
{
    const unsigned int count = frames * static_cast<unsigned int>(inChannels);
    for (unsigned int i = 0; i < count; ++i)
        out[i] = in[i] * 0.5f;
    return FMOD_OK;
}

// A running audio manager on the no-sound output and a stepped clock, a
// listener with the halving script, a native halving DSP where the listener's
// filters go, and a looping constant channel heard through both.
struct FilterBenchmarkAudio
{
    explicit FilterBenchmarkAudio(MonoManager& scripts)
    {
        CreateFileSystem();
        FMOD::Host_SetOutput(FMOD::HostOutput::None, nullptr);
        FMOD::Host_SetClock(&ReadFilterBenchmarkClock, nullptr);
        manager = static_cast<AudioManager*>(
            CreateObjectFromClassRecord(FindClassByClassID(AudioManager::kClassID), 0, MemLabel::BaseObject, kCreateObjectDefault));
        manager->SetSampleRate(48000);
        manager->SetDSPBufferSize(kBlockFrames);
        SetGameManagerInTable(AudioManager::kManagerTableIndex, manager);
        manager->AwakeAfterLoad(kDidLoadFromDisk);
        SetIAudio(&module);

        GameObject* gameObject = CreateGameObjectWithComponents("Listener", "Transform", "AudioListener", nullptr);
        listener = gameObject->GetInstanceID();
        behaviour = static_cast<MonoBehaviour*>(
            CreateObjectFromClassRecord(&MonoBehaviour::GetClassRecordStatic(), 0, MemLabel::BaseObject, kCreateObjectDefault));
        behaviour->ResetToDefaults();
        gameObject->AddComponentInternal(*behaviour);
        CreateScriptableObjectInstance(*behaviour, scripts.GetScriptingClass("BehaviourFixtures.dll", "Fixtures.Audio", "Halver"), nullptr);
        behaviour->ResetAndNotify();
        behaviour->AwakeAfterLoad(kInstantiateOrCreateFromCode);
        static_cast<AudioListener*>(gameObject->GetComponentAtIndex(1))->ApplyFilters();

        FMOD::System* system = manager->GetFMODSystem();
        FMOD_DSP_DESCRIPTION description = {};
        description.read = &HalveNatively;
        system->createDSP(&description, &native);
        manager->GetChannelGroup_FX_IgnoreVolume()->addDSP(native, nullptr);

        sound = CreateConstantSound(*system, 0.25f, 4800, FMOD_CREATESAMPLE);
        FMOD::Channel* channel = nullptr;
        system->playSound(FMOD_CHANNEL_FREE, sound, true, &channel);
        channel->setChannelGroup(manager->GetChannelGroup_FX_UseVolume());
        channel->setPaused(false);
    }

    ~FilterBenchmarkAudio()
    {
        if (Object* gameObject = Object::IDToPointer(listener))
            DestroyObjectHighLevel(gameObject, false);
        sound->release();
        native->release();
        SetIAudio(nullptr);
        ClearGameManagerFromTable(manager);
        DestroyObjectHighLevel(manager, false);
        FMOD::Host_SetClock(nullptr, nullptr);
    }

    // Only the benchmark's own halving runs.
    void Halve(bool byScript)
    {
        behaviour->SetEnabled(byScript);
        native->setBypass(byScript);
    }

    void MixOneBlock()
    {
        s_FilterSeconds += kBlockSeconds;
        manager->GetFMODSystem()->update();
    }

    AudioManager* manager = nullptr;
    AudioModule module;
    InstanceID listener = {};
    MonoBehaviour* behaviour = nullptr;
    FMOD::DSP* native = nullptr;
    FMOD::Sound* sound = nullptr;
};

FilterBenchmarkAudio* s_Audio = nullptr;

void BM_ScriptFilterHalvingOneChannelsBlocks(benchmark::State& state)
{
    s_Audio->Halve(true);
    for (auto _ : state)
        s_Audio->MixOneBlock();
}
BENCHMARK(BM_ScriptFilterHalvingOneChannelsBlocks)->Repetitions(9);

void BM_NativeDSPHalvingOneChannelsBlocks(benchmark::State& state)
{
    s_Audio->Halve(false);
    for (auto _ : state)
        s_Audio->MixOneBlock();
}
BENCHMARK(BM_NativeDSPHalvingOneChannelsBlocks)->Repetitions(9);
} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    Thread::InitMainThreadID();
    const BenchmarkScripting scripting(FILTER_DATA_DIR "/Managed", {"KorvaEngine.dll", "BehaviourFixtures.dll"}, argv);
    {
        FilterBenchmarkAudio audio(scripting.Manager());
        s_Audio = &audio;
        benchmark::RunSpecifiedBenchmarks();
        s_Audio = nullptr;
    }
    benchmark::Shutdown();
    return 0;
}
