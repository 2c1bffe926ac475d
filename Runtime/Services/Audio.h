#pragma once

#include <cstdint>

class AudioClip;
class AudioSource;
class MonoBehaviour;
class Object;
// A script behaviour's audio filter: the audio module makes it and owns its
// layout; the behaviour keeps it until its clean-up.
class AudioCustomFilter;

// What the engine asks of the audio module: the filter DSP of a behaviour with
// "OnAudioFilterRead", the audio manager's global volume, the audio sources,
// pausing and stopping everything, and the scene-change hook. The module installs its own; the defaults stand for a player
// without audio: no module, no manager, nothing plays. Main thread.
class IAudio
{
public:
    virtual ~IAudio() = default;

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

    // ---- Frame loop, start-up and loading ----

    virtual void SetAudioPaused(bool /*paused*/) {}
    virtual void StopAllAudioSources() {}
    // The module's scene-change hook, when a scene replaces the world.
    virtual void AudioSceneChange() {}
};

// The installed IAudio or the default; null restores the default; the default
// answers as an engine without the provider. Main thread.
IAudio& GetIAudio();
void SetIAudio(IAudio* services);
bool IsDefaultIAudio();
