#pragma once

#include <cstddef>

#include "Runtime/Services/Audio.h"

// The audio module: the one door through which the rest of the engine calls
// the audio manager and the sound manager. No fields; one instance between
// the modules' initialisation and their clean-up. Main thread.
class AudioModule : public IAudio
{
public:
    void SetPause(bool pause) override;
    void SetPauseAll(bool pause) override;
    void FixedUpdate() override;
    void Update() override;
    void StopPlaybackObjects() override;
    void UpdatePlaybackObjects() override;
    void UnloadPlaybackObjects() override;
    void WalkPlaybackObjectsA() override;
    void WalkPlaybackObjectsB() override;
    AudioClip* CreateClipFromStream(void* dataSource, const char* name, int32_t a, int32_t b, int32_t c) override;
    bool IsSupportedAudioFile(const char* path) override;
    FMOD::DSP* GetOrCreateFilterDSP(AudioCustomFilter* filter) override;
    AudioCustomFilter* CreateCustomFilter(MonoBehaviour& behaviour) override;
    void DestroyCustomFilter(AudioCustomFilter* filter) override;
    FMOD::DSP* GetFilterDSP(AudioCustomFilter* filter) override;
    int32_t SetDSPBypass(FMOD::DSP* dsp, bool bypass) override;
    void* GetFilterDSPView(AudioCustomFilter* filter) override;
    AudioCustomFilter* CreateFilterDSP(MonoBehaviour& behaviour) override;
    void ReleaseFilter(MonoBehaviour& behaviour, AudioCustomFilter* filter) override;
    void* GetExistingDSPView(AudioCustomFilter* filter) override;
    void SetDSPBypass(AudioCustomFilter* filter, bool bypass) override;
    void AwakeAudioManager(int32_t mode) override;
    bool SetOutputDevice(const void* guid) override;
    void SetRequestedOutputDevice(const void* guid) override;
    int32_t GetNumOutputDrivers() override;
    bool IsAudioDisabled() override;

    bool HasAudioModule() const override { return true; }
    Object* GetAudioManager() override;
    void SetVolume(Object& manager, float volume) override;

    void SetPitch(AudioSource& source, float pitch) override;
    void Stop(AudioSource& source, int32_t mode) override;
    bool IsPlaying(AudioSource& source) override;
    void PlayOneShot(AudioSource& source, AudioClip& clip, float volumeScale) override;
    void Play(AudioSource& source, double time) override;
};

// The playback objects the registry walks; nothing in this system adds one.
size_t GetAudioPlaybackObjectCount();

// The three frame hooks the module installs (slots 34, 66 and 77).
void AudioFixedUpdateHook();
void AudioUpdateHook();
void AudioRenderPhaseHook();

void RegisterAudioModule();
void RemoveAudioModule();
