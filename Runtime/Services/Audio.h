#pragma once

#include <cstdint>

class AudioClip;
class AudioSource;
class MonoBehaviour;
class Object;
// A script behaviour's audio filter: the audio module makes it and owns its
// layout; the behaviour keeps it until its clean-up.
class AudioCustomFilter;
namespace FMOD
{
class DSP;
}

// What the engine asks of the audio module: its frame hooks, pausing, the
// playback objects at quit and scene loading, output devices, then what the
// bindings and script behaviours call: the filter DSP of a behaviour with
// "OnAudioFilterRead", the audio manager's global volume and the audio sources. The module installs its own; the defaults stand for a
// player without audio: no module, no manager, nothing plays. Main thread.
class IAudio
{
public:
    virtual ~IAudio() = default;

    // ---- The audio module's operations, in their order ----

    // The listener pause; sources that ignore it keep playing.
    virtual void SetPause(bool /*pause*/) {}
    // The global pause: the player's pause handling.
    virtual void SetPauseAll(bool /*pause*/) {}
    // The fixed-step and update hooks.
    virtual void FixedUpdate() {}
    virtual void Update() {}
    // The playback-object registry: the quit path, the render-phase hook,
    // scene loading and two walks without a caller.
    virtual void StopPlaybackObjects() {}
    virtual void UpdatePlaybackObjects() {}
    virtual void UnloadPlaybackObjects() {}
    virtual void WalkPlaybackObjectsA() {}
    virtual void WalkPlaybackObjectsB() {}
    virtual AudioClip* CreateClipFromStream(void* /*dataSource*/, const char* /*name*/, int32_t /*a*/, int32_t /*b*/, int32_t /*c*/)
    {
        return nullptr;
    }
    virtual bool IsSupportedAudioFile(const char* /*path*/) { return false; }
    virtual FMOD::DSP* GetOrCreateFilterDSP(AudioCustomFilter* /*filter*/) { return nullptr; }
    virtual AudioCustomFilter* CreateCustomFilter(MonoBehaviour& /*behaviour*/) { return nullptr; }
    virtual void DestroyCustomFilter(AudioCustomFilter* /*filter*/) {}
    virtual FMOD::DSP* GetFilterDSP(AudioCustomFilter* /*filter*/) { return nullptr; }
    // The kit's result; 0 without a module.
    virtual int32_t SetDSPBypass(FMOD::DSP* /*dsp*/, bool /*bypass*/) { return 0; }
    virtual void AwakeAudioManager(int32_t /*mode*/) {}
    // A 16-byte device identifier; all zero is the default device.
    virtual bool SetOutputDevice(const void* /*guid*/) { return false; }
    virtual void SetRequestedOutputDevice(const void* /*guid*/) {}
    virtual int32_t GetNumOutputDrivers() { return 0; }
    virtual bool IsAudioDisabled() { return false; }

    // ---- Audio module: script filters ----

    virtual bool HasAudioModule() const { return false; }
    // The audio kit's DSP unit of a filter, made on first use.
    virtual void* GetFilterDSPView(AudioCustomFilter* /*filter*/) { return nullptr; }
    virtual AudioCustomFilter* CreateFilterDSP(MonoBehaviour&) { return nullptr; }
    // At the behaviour's clean-up.
    virtual void ReleaseFilter(MonoBehaviour&, AudioCustomFilter* /*filter*/) {}
    // The DSP unit of a filter that exists already.
    virtual void* GetExistingDSPView(AudioCustomFilter* /*filter*/) { return nullptr; }
    virtual void SetDSPBypass(AudioCustomFilter* /*filter*/, bool /*bypass*/) {}

    // ---- Audio manager ----

    // The manager of slot 3; null when there is none. The audio manager's class
    // is not built yet, so it comes as Object.
    virtual Object* GetAudioManager() { return nullptr; }
    // Applies the global volume to the master channel groups while the audio
    // kit runs, and stores it.
    virtual void SetVolume(Object& /*manager*/, float /*volume*/) {}

    // ---- Audio sources ----

    // Refuses an infinite pitch with "Attempt to set pitch to infinite value in
    // AudioSource::SetPitch"; otherwise stores it and applies it to the
    // playing channels.
    virtual void SetPitch(AudioSource& /*source*/, float /*pitch*/) {}
    // Mode 1 stops the source's channels and removes their DSPs.
    virtual void Stop(AudioSource& /*source*/, int32_t /*mode*/) {}
    virtual bool IsPlaying(AudioSource& /*source*/) { return false; }
    // Both log "Can not play a disabled audio source" for a disabled source.
    virtual void PlayOneShot(AudioSource& /*source*/, AudioClip& /*clip*/, float /*volumeScale*/) {}
    // The time value is kept as the source's scheduled start.
    virtual void Play(AudioSource& /*source*/, double /*time*/) {}
};

// The installed IAudio or the default; null restores the default; the default
// answers as an engine without the provider. Main thread.
IAudio& GetIAudio();
void SetIAudio(IAudio* services);
bool IsDefaultIAudio();
