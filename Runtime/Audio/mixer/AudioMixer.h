#pragma once

#include <cstdint>

#include "Runtime/Audio/mixer/AudioMixerRuntime.h"

// A mixer as the audio manager drives it: the constant it was made from and
// its runtime memory, made on first use and released with the kit. No mixer
// asset class exists in this system; whoever holds the constant (a test
// writer) makes one of these and lists it with the manager. Main thread.
class AudioMixer
{
public:
    struct Settings
    {
        int32_t startSnapshot = 0;
        bool suspendEnabled = false;
        float suspendThreshold = -80.0f; // dB
        bool useUnscaledTime = false;
    };

    AudioMixer(const MixerConstant& constant, const Settings& settings, MixerAllocator& allocator = GetAudioMixerAllocator())
        : m_Constant(&constant), m_Settings(settings), m_Allocator(&allocator)
    {
    }
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    const MixerConstant* GetConstant() const { return m_Constant; }
    MixerMemory* GetMemory() const { return m_Memory; }
    bool GetSuspendEnabled() const { return m_Settings.suspendEnabled; }
    float GetSuspendThreshold() const { return m_Settings.suspendThreshold; }
    bool GetUseUnscaledTime() const { return m_Settings.useUnscaledTime; }

    // False when the constant is refused.
    bool CreateRuntime(FMOD::System* system)
    {
        if (m_Memory == nullptr && system != nullptr)
            m_Memory = CreateMixerMemory(*m_Constant, *system, *m_Allocator, m_Settings.startSnapshot, m_Settings.suspendEnabled);
        return m_Memory != nullptr;
    }
    void ReleaseRuntime(FMOD::System* system)
    {
        if (m_Memory != nullptr && system != nullptr)
            ReleaseMixerMemory(m_Memory, *m_Constant, *system, *m_Allocator);
        m_Memory = nullptr;
    }
    void TransitionToSnapshot(int32_t snapshot, float seconds)
    {
        if (m_Memory != nullptr)
            SetMixerTransitionTarget(*m_Constant, *m_Memory, snapshot, seconds);
    }

private:
    const MixerConstant* m_Constant;
    Settings m_Settings;
    MixerAllocator* m_Allocator;
    MixerMemory* m_Memory = nullptr;
};
