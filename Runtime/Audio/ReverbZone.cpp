/*
 * Turns a reverb zone record into a live FMOD reverb and keeps the two in step. Init creates the
 * reverb object if there is none, activates it and sends position, distances and properties
 * through UpdateReverb. A later change to the record's fields reaches FMOD only when UpdateReverb
 * runs again. Cleanup releases the object and clears the pointer, after which Init can create a
 * new one.
 */
#include "Runtime/Audio/ReverbZone.h"

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Logging/LogAssert.h"

FMOD_REVERB_PROPERTIES ReverbZone::GetReverbProperties() const
{
    if (preset >= 0 && preset < FMOD::kReverbPresetCount)
        return FMOD::ReverbPreset(preset);
    // A negative preset also ends here. Starting from preset 0 gives defined values to members
    // that are not assigned below.
    FMOD_REVERB_PROPERTIES properties = FMOD::ReverbPreset(0);
    properties.Room = room;
    properties.RoomHF = roomHF;
    properties.RoomLF = roomLF;
    properties.DecayTime = decayTime;
    properties.DecayHFRatio = decayHFRatio;
    properties.Reflections = reflections;
    properties.ReflectionsDelay = reflectionsDelay;
    properties.Reverb = reverb;
    properties.ReverbDelay = reverbDelay;
    properties.HFReference = hfReference;
    properties.LFReference = lfReference;
    properties.Diffusion = diffusion;
    properties.Density = density;
    return properties;
}

void ReverbZone::UpdateReverb()
{
    if (reverbObject == nullptr)
        return;
    const FMOD_VECTOR at = {position.x, position.y, position.z};
    reverbObject->set3DAttributes(&at, minDistance, maxDistance);
    const FMOD_REVERB_PROPERTIES properties = GetReverbProperties();
    reverbObject->setProperties(&properties);
}

void ReverbZone::Init()
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr || manager->IsAudioDisabled() || manager->GetFMODSystem() == nullptr)
        return;
    if (reverbObject == nullptr)
    {
        const FMOD_RESULT result = manager->GetFMODSystem()->createReverb(&reverbObject);
        if (result != FMOD_OK)
        {
            ErrorString((FMOD::ErrorString)(result));
            // With the pointer null, UpdateReverb and Cleanup do nothing, and a later Init tries
            // again.
            reverbObject = nullptr;
            return;
        }
    }
    reverbObject->setActive(true);
    manager->RerouteSFXReverb();
    UpdateReverb();
    manager->GetFMODSystem()->update();
}

void ReverbZone::Cleanup()
{
    if (reverbObject != nullptr)
        reverbObject->release();
    reverbObject = nullptr;
}
