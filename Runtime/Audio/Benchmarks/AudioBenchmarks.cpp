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
// 1.04 / 1.11 / 1.15 in two runs (the unload walks the manager's lists);
// 1.09 / 1.11 / 1.12 with the sources' benchmarks.
// Sources (targets at most 2x and 1.5x): 32 playing sources' channel updates
// with the rolloff callback against the same values on 32 kit channels
// 1.92 / 1.93 / 1.93. 100 one-shots of one source against 100 playSound
// calls, each batch's stopped channels ended outside the timing (without that
// the kit's 512 voices ran out after five batches and both sides timed the
// refusal, which gave the 18.8 once quoted here): 702 / 1120 / 1334, missed.
// Each one-shot applies every parameter to every channel of its source, and
// each channel update ends in a volume walk over all of them: a batch costs
// the cube of its size, a kit isPlaying, the position, the curves and the dry
// group's audibility per channel visit.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "Platform/FMOD/FMOD.h"
#include "Platform/FMOD/WavWriter.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/sound/SoundChannel.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/EngineClasses/EngineClasses.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Lifecycle/AddComponent.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/ManagerTable/ManagerContext.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Transform/Transform.h"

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

// Sources: an audio frame's channel work for 32 playing sources (each
// channel's update and the kit's rolloff callback) against the same values
// set on 32 kit channels in a plain loop; and 100 one-shots of a source
// against 100 of the kit's playSound, each batch stopped again.
constexpr int kPlayingSources = 32;
constexpr int kOneShots = 100;

AudioClip& BenchmarkClip()
{
    static AudioClip* s_Clip = []
    {
        AudioClip* clip = static_cast<AudioClip*>(
            CreateObjectFromClassRecord(FindClassByClassID(AudioClip::kClassID), 0, MemLabel::BaseObject, kCreateObjectDefault));
        clip->SetChannels(1);
        clip->SetFrequency(48000);
        clip->SetLength(0.1f);
        clip->SetResource(Engine().resource);
        clip->LoadAudioData();
        return clip;
    }();
    return *s_Clip;
}

AudioSource& NewBenchmarkSource(int index)
{
    GameObject& gameObject = *CreateGameObjectWithComponents("Source", "Transform", "AudioSource", nullptr);
    gameObject.GetTransform().SetPosition(Vector3f(static_cast<float>(index), 1.0f, 0.0f));
    AudioSource& source = *static_cast<AudioSource*>(gameObject.GetComponentAtIndex(1));
    source.SetPlayOnAwake(false);
    return source;
}

void BM_SourceChannelUpdatesOf32PlayingSources(benchmark::State& state)
{
    AudioEngineForBenchmarks& engine = Engine();
    std::vector<AudioSource*> sources;
    for (int i = 0; i < kPlayingSources; ++i)
    {
        AudioSource& source = NewBenchmarkSource(i);
        source.SetClip(&BenchmarkClip());
        source.SetLoop(true);
        source.Play(0.0);
        sources.push_back(&source);
    }
    engine.seconds += 0.02;
    AudioModule().Update();
    for (auto _ : state)
    {
        float gain = 0.0f;
        for (AudioSource* source : sources)
        {
            source->UpdateAllChannels();
            gain += AudioSourceRolloffCallback(reinterpret_cast<FMOD_CHANNEL*>(source->GetMainChannel()->GetFMODChannel()), 0.0f);
        }
        benchmark::DoNotOptimize(gain);
    }
    for (AudioSource* source : sources)
        DestroyObjectHighLevel(&source->GetGameObject(), false);
    engine.seconds += 0.02;
    AudioModule().Update();
}
BENCHMARK(BM_SourceChannelUpdatesOf32PlayingSources)->Repetitions(9);

void BM_KitValuesOn32Channels(benchmark::State& state)
{
    AudioEngineForBenchmarks& engine = Engine();
    FMOD::System* system = engine.manager->GetFMODSystem();
    FMOD::Sound* sound = BenchmarkClip().GetSound().GetInstance()->GetSound();
    std::vector<FMOD::Channel*> channels(kPlayingSources);
    for (FMOD::Channel*& channel : channels)
        system->playSound(FMOD_CHANNEL_FREE, sound, false, &channel);
    const FMOD_VECTOR listener = {0.0f, 0.0f, 0.0f};
    for (auto _ : state)
    {
        float gain = 0.0f;
        for (size_t i = 0; i < channels.size(); ++i)
        {
            FMOD::Channel* channel = channels[i];
            const FMOD_VECTOR position = {static_cast<float>(i), 1.0f, 0.0f};
            const FMOD_VECTOR velocity = {0.0f, 0.0f, 0.0f};
            bool playing = false;
            channel->isPlaying(&playing);
            channel->set3DAttributes(&position, &velocity);
            channel->set3DPanLevel(0.0f);
            channel->set3DSpread(0.0f);
            channel->setPan(0.0f);
            FMOD_REVERB_CHANNELPROPERTIES reverb = {};
            channel->getReverbProperties(&reverb);
            reverb.Room = 0;
            channel->setReverbProperties(&reverb);
            channel->setFrequency(48000.0f);
            channel->setVolume(1.0f);
            const float dx = position.x - listener.x;
            const float distance = std::sqrt(dx * dx + 1.0f);
            gain += std::min(1.0f, 1.0f / std::max(distance, 0.000001f));
        }
        benchmark::DoNotOptimize(gain);
    }
    for (FMOD::Channel* channel : channels)
        channel->stop();
    engine.seconds += 0.02;
    AudioModule().Update();
}
BENCHMARK(BM_KitValuesOn32Channels)->Repetitions(9);

// The kit frees a stopped channel only in its update: without one per batch
// the voices run out after a few batches and the rest time the refusal.
void EndStoppedChannels(benchmark::State& state)
{
    state.PauseTiming();
    Engine().seconds += 0.02;
    AudioModule().Update();
    state.ResumeTiming();
}

void BM_HundredPlayOneShots(benchmark::State& state)
{
    AudioEngineForBenchmarks& engine = Engine();
    AudioSource& source = NewBenchmarkSource(0);
    AudioClip& clip = BenchmarkClip();
    for (auto _ : state)
    {
        for (int i = 0; i < kOneShots; ++i)
            source.PlayOneShot(clip, 1.0f);
        source.Stop(true);
        EndStoppedChannels(state);
    }
    DestroyObjectHighLevel(&source.GetGameObject(), false);
    engine.seconds += 0.02;
    AudioModule().Update();
}
BENCHMARK(BM_HundredPlayOneShots)->Repetitions(9);

void BM_HundredKitPlaySounds(benchmark::State& state)
{
    AudioEngineForBenchmarks& engine = Engine();
    FMOD::System* system = engine.manager->GetFMODSystem();
    FMOD::Sound* sound = BenchmarkClip().GetSound().GetInstance()->GetSound();
    std::vector<FMOD::Channel*> channels(kOneShots);
    for (auto _ : state)
    {
        for (FMOD::Channel*& channel : channels)
            system->playSound(FMOD_CHANNEL_FREE, sound, false, &channel);
        for (FMOD::Channel* channel : channels)
            channel->stop();
        EndStoppedChannels(state);
    }
    engine.seconds += 0.02;
    AudioModule().Update();
}
BENCHMARK(BM_HundredKitPlaySounds)->Repetitions(9);
} // namespace

BENCHMARK_MAIN();
