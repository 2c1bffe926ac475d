// Any bytes as a mixer constant (counts, indices, values and name blocks as
// the constant writer lays them out): the runtime makes its memory on the
// kit's no-sound output, or refuses the constant; an accepted one is updated
// through a transition with a channel playing into a group, and released.

#include <cstddef>
#include <cstdint>

#include "Platform/FMOD/FMOD.h"
#include "Runtime/Audio/Fuzz/ConstantSound.h"
#include "Runtime/Audio/Fuzz/MixerConstantWriter.h"
#include "Runtime/Audio/mixer/AudioMixerRuntime.h"
#include "tools/FuzzSupport/FuzzCheck.h"
#include "tools/FuzzSupport/FuzzEntry.h"

namespace
{
// Moves only when the entry adds to it, so mixing time depends on the input and not on the
// machine's speed.
double s_MixerFuzzSeconds = 0.0;

double MixerFuzzClock(void*)
{
    return s_MixerFuzzSeconds;
}
} // namespace

KORVA_FUZZ_ENTRY(MixerConstantFuzzer)(const uint8_t* data, size_t size)
{
    // The constant points into the reader's arrays, so the reader has to live until the memory is
    // released.
    MixerConstantReader reader(data, size);
    const MixerConstant& constant = reader.Read();
    s_MixerFuzzSeconds = 0.0;
    FMOD::Host_SetOutput(FMOD::HostOutput::None, nullptr);
    FMOD::Host_SetClock(&MixerFuzzClock, nullptr);
    FMOD::System* system = nullptr;
    FMOD::System_Create(&system);
    system->setOutput(FMOD_OUTPUTTYPE_NOSOUND);
    system->setDSPBufferSize(256, 4);
    KORVA_FUZZ_CHECK(system->init(8, 0, nullptr) == FMOD_OK, "the no-sound output starts");
    // The last byte picks a start snapshot from 0 to 3 without looking at the snapshot count, so
    // an index past the end is tried too.
    const int32_t start = size > 0 ? static_cast<int32_t>(data[size - 1] % 4) : 0;
    MixerMemory* memory = CreateMixerMemory(constant, *system, GetAudioMixerAllocator(), start, (size & 1) != 0);
    if (memory != nullptr)
    {
        KORVA_FUZZ_CHECK(memory->groupChannelGroups != nullptr, "an accepted constant has its groups");
        FMOD::Sound* sound = CreateConstantSound(*system, 0.5f, 1024, 0);
        FMOD::Channel* channel = nullptr;
        // Started paused so that the channel is in its group before it is heard.
        if (sound != nullptr && system->playSound(FMOD_CHANNEL_FREE, sound, true, &channel) == FMOD_OK)
        {
            // The last group is used; the subtraction relies on an accepted constant having at
            // least one group.
            channel->setChannelGroup(memory->groupChannelGroups[constant.groupCount - 1]);
            channel->setPaused(false);
        }
        ConnectMixerOutput(*memory, memory->muteGroup);
        // The target runs from 0 to 6 and may name no snapshot. The 0.05 s transition is shorter
        // than the six 0.01 s steps below, so the updates also run past its end.
        SetMixerTransitionTarget(constant, *memory, static_cast<int32_t>(size % 7), 0.05f);
        for (uint32_t g = 0; g < constant.groupCount && g < 4; ++g)
            SetMixerGroupMuted(constant, *memory, g, (g & 1) != 0);
        for (int frame = 0; frame < 6; ++frame)
        {
            // The clock moves before the system update, which gives the output a new 0.01 s to
            // mix.
            s_MixerFuzzSeconds += 0.01;
            UpdateMixerMemory(constant, *memory, *system, 0.01f, 1e-6f);
            UpdateMixerEffectBypass(constant, *memory);
            system->update();
        }
        uint32_t guid[4] = {0, 0, 0, 0};
        // The answer is dropped; the search itself is what runs here.
        FindMixerGroupChannelGroup(constant, *memory, guid);
        if (channel != nullptr)
            channel->stop();
        if (sound != nullptr)
            sound->release();
        // The channel and sound are let go first, and the memory is released while the system it
        // was made on still exists.
        ReleaseMixerMemory(memory, constant, *system, GetAudioMixerAllocator());
    }
    system->release();
    FMOD::Host_SetClock(nullptr, nullptr);
    return 0;
}
