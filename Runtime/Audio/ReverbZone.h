#pragma once

#include <cstdint>

#include "Platform/FMOD/FMOD.h"
#include "Runtime/Math/Vector3.h"

// The record that places one of the kit's 3D reverbs in the world. Reverb
// zones are not classes of this system: whoever makes a record lists it with
// the audio manager (AddReverbZone), which creates its reverb when the kit
// starts and releases it before the kit closes. Main thread.
struct ReverbZone
{
    Vector3f position;
    // Full reverb inside, none beyond.
    float minDistance = 0.0f;
    float maxDistance = 0.0f;
    // 0-26 the kit's presets; above 26 the fields below.
    int32_t preset = 0;
    int32_t room = 0;
    int32_t roomHF = 0;
    int32_t roomLF = 0;
    float decayTime = 0.0f;
    float decayHFRatio = 0.0f;
    int32_t reflections = 0;
    float reflectionsDelay = 0.0f;
    int32_t reverb = 0;
    float reverbDelay = 0.0f;
    float hfReference = 0.0f;
    float lfReference = 0.0f;
    float unused = 0.0f;
    float diffusion = 0.0f;
    float density = 0.0f;
    FMOD::Reverb* reverbObject = nullptr;

    FMOD_REVERB_PROPERTIES GetReverbProperties() const;
    void UpdateReverb();
    void Init();
    void Cleanup();
};
