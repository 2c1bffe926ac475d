#pragma once

// The mixer: the DSP graph, voices and channels, run block by block on the
// mixer thread; the per-update work (3D, real and virtual voices, reverb
// shape, channel callbacks) on the caller's thread.

#include "Platform/FMOD/Internal/KitObjects.h"

namespace FMOD::Kit
{
int SpeakerChannels(FMOD_SPEAKERMODE mode);
SystemImpl* SystemOfSlot(int slot);

// Made at init, taken down at close.
FMOD_RESULT BuildGraph(SystemImpl* system, int maxChannels);
void TearDownGraph(SystemImpl* system);

// One block of bufferLength frames into the output; the kit's lock is held.
void MixBlock(SystemImpl* system);
void WriteOutputBlock(SystemImpl* system, const float* mix, unsigned int frames);

// Before an update mixes: attenuation and pan of 3D channels, the ranking of
// real and virtual voices, the reverb's shape. The kit's lock is held.
void UpdateChannels(SystemImpl* system);
// After it mixed: virtual-voice and end callbacks; ended channels are freed.
void RunChannelCallbacks(SystemImpl* system);

void StopChannelsOf(SystemImpl* system, SoundImpl* sound);

// An optional answer: written when the caller asked for it.
template <class T, class V> void Give(T* out, const V& value)
{
    if (out)
        *out = static_cast<T>(value);
}

// A getter's answer: FMOD_ERR_INVALID_PARAM without somewhere to put it.
template <class T, class V> FMOD_RESULT Answer(T* out, const V& value)
{
    if (!out)
        return FMOD_ERR_INVALID_PARAM;
    *out = static_cast<T>(value);
    return FMOD_OK;
}
} // namespace FMOD::Kit
