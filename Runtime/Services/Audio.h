#pragma once

#include <cstdint>

class MonoBehaviour;
class Object;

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
    // The module's view of a filter DSP.
    virtual void* GetFilterDSPView(void* /*dsp*/) { return nullptr; }
    virtual void* CreateFilterDSP(MonoBehaviour&) { return nullptr; }
    // At the behaviour's clean-up.
    virtual void ReleaseFilter(MonoBehaviour&, void* /*dsp*/) {}
    // The view of a DSP that exists already.
    virtual void* GetExistingDSPView(void* /*dsp*/) { return nullptr; }
    virtual void SetDSPBypass(void* /*dsp*/, bool /*bypass*/) {}

    // ---- Audio manager ----

    // The manager of slot 3; null when there is none.
    virtual Object* GetAudioManager() { return nullptr; }
    // Applies the global volume to the master channel groups while the audio
    // kit runs, and stores it.
    virtual void SetVolume(Object& /*manager*/, float /*volume*/) {}

    // ---- Audio sources ----

    // Refuses an infinite pitch with "Attempt to set pitch to infinite value in
    // AudioSource::SetPitch"; otherwise stores it and applies it to the
    // playing channels.
    virtual void SetPitch(Object& /*source*/, float /*pitch*/) {}
    // Mode 1 stops the source's channels and removes their DSPs.
    virtual void Stop(Object& /*source*/, int32_t /*mode*/) {}
    virtual bool IsPlaying(Object& /*source*/) { return false; }
    // Both log "Can not play a disabled audio source" for a disabled source.
    virtual void PlayOneShot(Object& /*source*/, Object& /*clip*/, float /*volumeScale*/) {}
    // The time value is kept as the source's scheduled start.
    virtual void Play(Object& /*source*/, double /*time*/) {}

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
