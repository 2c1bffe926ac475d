// The audio front end's costs beside the kit called directly, in one run: an
// audio frame with 64 loaded sounds and nothing playing against the kit's
// update alone; a sound handle of a resource range against the kit's
// createSound of the same range (each with its release); and the buffered
// setters on an attached channel against the same kit calls.
//
// Targets, ours over the kit's: the handle at most 1.1x, the setters at most
// 1.3x; the frame is reported. Measured (release, one pinned core, 9
// interleaved repetitions, min / median / max of the repetitions' ratios):
// frame 0.96 / 1.01 / 1.11, handle 1.02 / 1.03 / 1.06, setters 1.18 / 1.20 /
// 1.21 (the main-thread check of each call; 1.47 before it was kept per thread).
// A clip's LoadAudioData of a resource range against the kit's createSound of
// it in the clip's mode (target at most 1.1x): 1.08 / 1.09 / 1.12 and
// 1.04 / 1.11 / 1.15 in two runs (the unload walks the manager's lists).

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "Platform/FMOD/FMOD.h"
#include "Platform/FMOD/WavWriter.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/Audio/sound/SoundChannel.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/EngineClasses/EngineClasses.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/ManagerTable/ManagerContext.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Threads/Thread.h"

namespace
{
constexpr int kLoadedSounds = 64;

double ReadBenchmarkAudioClock(void* seconds)
{
    return *static_cast<double*>(seconds);
}

// The object model, the file system and a running audio manager on the
// no-sound output and a stepped clock, for the whole run.
struct AudioEngineForBenchmarks
{
    AudioEngineForBenchmarks()
    {
        Thread::InitMainThreadID();
        InitializeEngineClasses();
        CreateFileSystem();
        FMOD::Host_SetOutput(FMOD::HostOutput::None, nullptr);
        FMOD::Host_SetClock(&ReadBenchmarkAudioClock, &seconds);
        manager = static_cast<AudioManager*>(
            CreateObjectFromClassRecord(FindClassByClassID(AudioManager::kClassID), 0, MemLabel::BaseObject, kCreateObjectDefault));
        manager->SetSampleRate(48000);
        manager->SetDSPBufferSize(480);
        SetGameManagerInTable(AudioManager::kManagerTableIndex, manager);
        manager->AwakeAfterLoad(kDidLoadFromDisk);

        std::vector<float> tone(4800);
        for (size_t i = 0; i < tone.size(); ++i)
            tone[i] = 0.25f * std::sin(static_cast<float>(i) * 0.05f);
        const std::vector<uint8_t> wav = FMOD::EncodeWav(tone, 1, 48000, FMOD_SOUND_FORMAT_PCM16);
        path = "/tmp/korva-audio-benchmark.resource";
        FILE* file = std::fopen(path.c_str(), "wb");
        std::fwrite("prefix..", 1, 8, file);
        std::fwrite(wav.data(), 1, wav.size(), file);
        std::fclose(file);
        resource.m_Source = path.c_str();
        resource.m_Offset = 8;
        resource.m_Size = wav.size();
    }

    ~AudioEngineForBenchmarks()
    {
        ClearGameManagerFromTable(manager);
        manager->CleanupBeforeDestroy();
        std::remove(path.c_str());
    }

    double seconds = 0.0;
    AudioManager* manager = nullptr;
    std::string path;
    StreamedResource resource;
};

AudioEngineForBenchmarks& Engine()
{
    static AudioEngineForBenchmarks s_Engine;
    return s_Engine;
}

void BM_AudioFrameWith64LoadedSounds(benchmark::State& state)
{
    AudioEngineForBenchmarks& engine = Engine();
    std::vector<SoundHandle> sounds;
    for (int i = 0; i < kLoadedSounds; ++i)
        sounds.push_back(engine.manager->GetSoundManager()->GetHandle(engine.resource, -1, FMOD_CREATESAMPLE, 0, nullptr, false));
    AudioModule module;
    for (auto _ : state)
    {
        engine.seconds += 0.02;
        module.Update();
    }
    sounds.clear();
    module.Update();
}
BENCHMARK(BM_AudioFrameWith64LoadedSounds)->Repetitions(9);

void BM_KitSystemUpdateAlone(benchmark::State& state)
{
    AudioEngineForBenchmarks& engine = Engine();
    FMOD::System* system = engine.manager->GetFMODSystem();
    for (auto _ : state)
    {
        engine.seconds += 0.02;
        system->update();
    }
}
BENCHMARK(BM_KitSystemUpdateAlone)->Repetitions(9);

void BM_SoundHandleOfAResourceRange(benchmark::State& state)
{
    AudioEngineForBenchmarks& engine = Engine();
    SoundManager& sounds = *engine.manager->GetSoundManager();
    for (auto _ : state)
    {
        SoundHandle handle = sounds.GetHandle(engine.resource, -1, FMOD_CREATESAMPLE, 0, nullptr, false);
        benchmark::DoNotOptimize(handle.GetInstance());
        handle.Release();
        sounds.Update(); // the disposed instance releases its sound
    }
}
BENCHMARK(BM_SoundHandleOfAResourceRange)->Repetitions(9);

// The kit opening the benchmark's resource range in the mode, with its release.
void KitCreateSoundOfTheResourceRange(benchmark::State& state, FMOD_MODE mode)
{
    AudioEngineForBenchmarks& engine = Engine();
    FMOD::System* system = engine.manager->GetFMODSystem();
    for (auto _ : state)
    {
        FMOD_CREATESOUNDEXINFO info = {};
        info.cbsize = sizeof(info);
        info.length = static_cast<unsigned int>(engine.resource.m_Size);
        info.fileoffset = static_cast<unsigned int>(engine.resource.m_Offset);
        FMOD::Sound* sound = nullptr;
        system->createSound(engine.path.c_str(), mode, &info, &sound);
        benchmark::DoNotOptimize(sound);
        sound->release();
    }
}

void BM_KitCreateSoundOfAResourceRange(benchmark::State& state)
{
    KitCreateSoundOfTheResourceRange(state, FMOD_CREATESAMPLE);
}
BENCHMARK(BM_KitCreateSoundOfAResourceRange)->Repetitions(9);

// A clip's load of its resource range (open mode, handle, unload) against the
// kit opening the same range with the clip's mode.
void BM_ClipLoadAudioDataOfAResourceRange(benchmark::State& state)
{
    AudioEngineForBenchmarks& engine = Engine();
    SoundManager& sounds = *engine.manager->GetSoundManager();
    AudioClip* clip = static_cast<AudioClip*>(
        CreateObjectFromClassRecord(FindClassByClassID(AudioClip::kClassID), 0, MemLabel::BaseObject, kCreateObjectDefault));
    clip->SetChannels(1);
    clip->SetFrequency(48000);
    clip->SetLength(1.0f);
    clip->SetResource(engine.resource);
    for (auto _ : state)
    {
        clip->LoadAudioData();
        benchmark::DoNotOptimize(clip->GetSound().GetInstance());
        clip->UnloadAudioData();
        sounds.Update();
    }
    DestroySingleObject(clip);
}
BENCHMARK(BM_ClipLoadAudioDataOfAResourceRange)->Repetitions(9);

void BM_KitCreateSoundOfAResourceRangeInTheClipsMode(benchmark::State& state)
{
    KitCreateSoundOfTheResourceRange(state, FMOD_SOFTWARE | FMOD_3D | FMOD_LOOP_NORMAL | FMOD_CREATESAMPLE);
}
BENCHMARK(BM_KitCreateSoundOfAResourceRangeInTheClipsMode)->Repetitions(9);

void BM_BufferedSettersOnAnAttachedChannel(benchmark::State& state)
{
    AudioEngineForBenchmarks& engine = Engine();
    SoundHandle handle = engine.manager->GetSoundManager()->GetHandle(engine.resource, -1, FMOD_CREATESAMPLE, 0, nullptr, false);
    SoundChannel channel = handle.CreateChannel(true);
    SoundChannelInstance* instance = channel.GetInstance();
    FMOD_VECTOR position = {1.0f, 2.0f, 3.0f};
    const FMOD_VECTOR velocity = {0.0f, 0.0f, 0.0f};
    float value = 0.5f;
    for (auto _ : state)
    {
        value = value > 0.9f ? 0.5f : value + 0.001f;
        instance->SetVolume(value);
        instance->UpdateVolume();
        instance->SetPitch(value + 0.5f);
        instance->UpdatePitch();
        instance->setPan(value - 0.5f);
        position.x = value;
        instance->set3DAttributes(&position, &velocity);
    }
    instance->Stop();
    engine.seconds += 0.02;
    AudioModule().Update();
}
BENCHMARK(BM_BufferedSettersOnAnAttachedChannel)->Repetitions(9);

void BM_KitSettersOnAChannel(benchmark::State& state)
{
    AudioEngineForBenchmarks& engine = Engine();
    FMOD::System* system = engine.manager->GetFMODSystem();
    FMOD_CREATESOUNDEXINFO info = {};
    info.length = static_cast<unsigned int>(engine.resource.m_Size);
    info.fileoffset = static_cast<unsigned int>(engine.resource.m_Offset);
    FMOD::Sound* sound = nullptr;
    system->createSound(engine.path.c_str(), FMOD_CREATESAMPLE, &info, &sound);
    FMOD::Channel* channel = nullptr;
    system->playSound(FMOD_CHANNEL_FREE, sound, true, &channel);
    float frequency = 0.0f;
    channel->getFrequency(&frequency);
    FMOD_VECTOR position = {1.0f, 2.0f, 3.0f};
    const FMOD_VECTOR velocity = {0.0f, 0.0f, 0.0f};
    float value = 0.5f;
    for (auto _ : state)
    {
        value = value > 0.9f ? 0.5f : value + 0.001f;
        channel->setVolume(value);
        channel->setFrequency((value + 0.5f) * frequency);
        channel->setPan(value - 0.5f);
        position.x = value;
        channel->set3DAttributes(&position, &velocity);
    }
    channel->stop();
    sound->release();
}
BENCHMARK(BM_KitSettersOnAChannel)->Repetitions(9);
} // namespace

BENCHMARK_MAIN();
