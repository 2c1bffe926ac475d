#pragma once

// A looping mono 48 kHz float sound of one level through the kit's user-sound
// callback: the steady input of the audio tests, benchmarks and fuzzers.

#include <atomic>

#include "Platform/FMOD/FMOD.h"

namespace constant_sound
{
// Read on whichever thread the kit fills the sound from.
inline std::atomic<float> s_Level{0.0f};

inline FMOD_RESULT Read(FMOD_SOUND*, void* data, unsigned int bytes)
{
    float* samples = static_cast<float*>(data);
    const float level = s_Level.load(std::memory_order_relaxed);
    for (unsigned int i = 0; i < bytes / sizeof(float); ++i)
        samples[i] = level;
    return FMOD_OK;
}
} // namespace constant_sound

// The sound of the frames at the level, opened with the extra mode (such as
// FMOD_CREATESAMPLE, which reads it whole at once); null when the kit refuses.
inline FMOD::Sound* CreateConstantSound(FMOD::System& system, float level, unsigned int frames, FMOD_MODE extraMode)
{
    constant_sound::s_Level.store(level, std::memory_order_relaxed);
    FMOD_CREATESOUNDEXINFO info = {};
    info.cbsize = sizeof(info);
    info.numchannels = 1;
    info.defaultfrequency = 48000;
    info.format = FMOD_SOUND_FORMAT_PCMFLOAT;
    info.length = frames * sizeof(float);
    info.pcmreadcallback = &constant_sound::Read;
    FMOD::Sound* sound = nullptr;
    if (system.createSound(nullptr, FMOD_OPENUSER | FMOD_LOOP_NORMAL | FMOD_2D | extraMode, &info, &sound) != FMOD_OK)
        return nullptr;
    return sound;
}
