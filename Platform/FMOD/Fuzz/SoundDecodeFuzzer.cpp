// Any bytes as a sound: opened through the kit's file callbacks over memory in
// sample, compressed-sample and stream modes, and played to its end on the
// no-sound output. Runs the WAV and bank readers, libvorbisfile and libmpg123.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "Platform/FMOD/FMOD.h"
#include "tools/FuzzSupport/FuzzCheck.h"
#include "tools/FuzzSupport/FuzzEntry.h"

namespace
{
struct FuzzBytes
{
    const uint8_t* data = nullptr;
    size_t size = 0;
};
// Each open gets its own cursor, so two files open at once over the same input do not move each
// other's position.
struct FuzzCursor
{
    FuzzBytes bytes;
    size_t position = 0;
};

// Borrowed from the fuzz entry's arguments and refilled on each run. It is a global because
// FuzzOpen is given nothing that leads to the input.
FuzzBytes s_FuzzInput;
double s_FuzzSeconds = 0.0;

FMOD_RESULT FuzzOpen(const char*, int, unsigned int* size, void** handle, void**)
{
    // Owned by the kit's handle until FuzzClose deletes it.
    FuzzCursor* cursor = new FuzzCursor{s_FuzzInput, 0};
    *size = static_cast<unsigned int>(s_FuzzInput.size);
    *handle = cursor;
    return FMOD_OK;
}

FMOD_RESULT FuzzClose(void* handle, void*)
{
    delete static_cast<FuzzCursor*>(handle);
    return FMOD_OK;
}

FMOD_RESULT FuzzRead(void* handle, void* buffer, unsigned int size, unsigned int* read, void*)
{
    if (!handle)
        return FMOD_ERR_INVALID_HANDLE_FILE;
    FuzzCursor* cursor = static_cast<FuzzCursor*>(handle);
    // Cannot go below zero: FuzzSeek refuses a position past the end, and a read advances by no
    // more than what is left. With 100 bytes, position 70 and a request for 64, count is 30 and
    // the answer is EOF.
    const size_t count = std::min<size_t>(size, cursor->bytes.size - cursor->position);
    // An empty input may come with a null data pointer, which memcpy must not be given even for
    // zero bytes.
    if (count)
        std::memcpy(buffer, cursor->bytes.data + cursor->position, count);
    cursor->position += count;
    *read = static_cast<unsigned int>(count);
    return count < size ? FMOD_ERR_FILE_EOF : FMOD_OK;
}

FMOD_RESULT FuzzSeek(void* handle, unsigned int position, void*)
{
    if (!handle)
        return FMOD_ERR_INVALID_HANDLE_FILE;
    FuzzCursor* cursor = static_cast<FuzzCursor*>(handle);
    // A position equal to the size is accepted; the next read then gives 0 bytes and EOF.
    if (position > cursor->bytes.size)
        return FMOD_ERR_FILE_COULDNOTSEEK;
    cursor->position = position;
    return FMOD_OK;
}

// Time moves only when PlayToEnd adds to it, so a run does not depend on the machine's speed.
double FuzzClock(void*)
{
    return s_FuzzSeconds;
}

void PlayToEnd(FMOD::System* system, FMOD::Sound* sound)
{
    unsigned int length = 0;
    float frequency = 0.0f;
    sound->getLength(&length, FMOD_TIMEUNIT_PCM);
    sound->getDefaults(&frequency, nullptr, nullptr, nullptr);
    FMOD::Channel* channel = nullptr;
    if (system->playSound(FMOD_CHANNEL_FREE, sound, false, &channel) != FMOD_OK)
        return;
    // Long sounds are sped up, so each input is decoded to its end in a few blocks.
    const double seconds = frequency > 0.0f ? length / frequency : 0.0;
    // A 2-second sound at 44100 Hz is set to 44100 * 2 / 0.1 = 882000 Hz and lasts 0.1 s.
    if (seconds > 0.1)
        channel->setFrequency(static_cast<float>(frequency * seconds / 0.1));
    // Twelve steps of 0.02 s give 0.24 s, more than the 0.1 s aimed for, and the fixed count ends
    // the loop even if the voice does not.
    for (int step = 0; step < 12; ++step)
    {
        s_FuzzSeconds += 0.02;
        system->update();
        bool playing = false;
        // An ended voice makes the handle invalid, so an error counts as finished.
        if (channel->isPlaying(&playing) != FMOD_OK || !playing)
            break;
    }
}
} // namespace

KORVA_FUZZ_ENTRY(SoundDecodeFuzzer)(const uint8_t* data, size_t size)
{
    s_FuzzInput = FuzzBytes{data, size};
    s_FuzzSeconds = 0.0;
    FMOD::Host_SetOutput(FMOD::HostOutput::None, nullptr);
    FMOD::Host_SetClock(&FuzzClock, nullptr);
    FMOD::System* system = nullptr;
    FMOD::System_Create(&system);
    // The callbacks, output and buffer size go in before init, which starts the mixer with them.
    system->setFileSystem(&FuzzOpen, &FuzzClose, &FuzzRead, &FuzzSeek, nullptr, nullptr, -1);
    system->setOutput(FMOD_OUTPUTTYPE_NOSOUND);
    system->setDSPBufferSize(1024, 4);
    KORVA_FUZZ_CHECK(system->init(8, 0, nullptr) == FMOD_OK, "the no-sound output starts");
    for (FMOD_MODE mode : {FMOD_CREATESAMPLE, FMOD_CREATECOMPRESSEDSAMPLE, FMOD_CREATESTREAM})
    {
        FMOD::Sound* sound = nullptr;
        if (system->createSound("input", mode | FMOD_LOOP_OFF | FMOD_2D, nullptr, &sound) != FMOD_OK)
        {
            KORVA_FUZZ_CHECK(sound == nullptr, "a refused open gives no sound");
            continue;
        }
        int subSounds = 0;
        sound->getNumSubSounds(&subSounds);
        if (subSounds == 0)
            PlayToEnd(system, sound);
        // At most four subsounds are played, so a bank that claims thousands cannot stretch the
        // run.
        for (int i = 0; i < subSounds && i < 4; ++i)
        {
            FMOD::Sound* sub = nullptr;
            if (sound->getSubSound(i, &sub) == FMOD_OK)
                PlayToEnd(system, sub);
        }
        sound->release();
    }
    system->release();
    // Cleared after the system that was using it has been released.
    FMOD::Host_SetClock(nullptr, nullptr);
    return 0;
}
