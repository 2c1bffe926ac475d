// Any bytes as a downloaded sound: the kit reads them through the download
// file callbacks while they arrive in steps (the first input byte sets the
// step), in sample, compressed-sample and stream modes, and plays what opens
// on the no-sound output. The download's lock is held by every read.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <mutex>

#include "Platform/FMOD/FMOD.h"
#include "Runtime/Audio/AudioDownload.h"
#include "tools/FuzzSupport/FuzzCheck.h"
#include "tools/FuzzSupport/FuzzEntry.h"

namespace
{
// Bytes that arrive one step at each lock, as a web download's would between
// the kit's reads.
class FuzzStepDownload final : public AudioDownload
{
public:
    FuzzStepDownload(const uint8_t* data, uint32_t size, uint32_t step) : m_Data(data), m_Size(size), m_Step(step) {}
    bool IsDone() const override
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Arrived == m_Size;
    }
    void Lock() override
    {
        m_Mutex.lock();
        KORVA_FUZZ_CHECK(!m_Locked, "the download's lock is not taken twice");
        m_Locked = true;
        m_Arrived = std::min(m_Size, m_Arrived + m_Step);
    }
    void Unlock() override
    {
        m_Locked = false;
        m_Mutex.unlock();
    }
    uint32_t GetTotalSize() const override { return m_Size; }
    const uint8_t* GetData() const override
    {
        KORVA_FUZZ_CHECK(m_Locked, "the bytes are read under the lock");
        return m_Data;
    }
    uint32_t GetDownloadedSize() const override
    {
        KORVA_FUZZ_CHECK(m_Locked, "the size is read under the lock");
        return m_Arrived;
    }

private:
    mutable std::mutex m_Mutex;
    const uint8_t* m_Data;
    uint32_t m_Size;
    uint32_t m_Step;
    uint32_t m_Arrived = 0;
    bool m_Locked = false;
};

double s_DownloadFuzzSeconds = 0.0;

double DownloadFuzzClock(void*)
{
    return s_DownloadFuzzSeconds;
}
} // namespace

KORVA_FUZZ_ENTRY(DownloadSoundFuzzer)(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint32_t step = (static_cast<uint32_t>(data[0]) + 1) * 16;
    const uint32_t length = static_cast<uint32_t>(std::min<size_t>(size - 1, 1u << 20));
    s_DownloadFuzzSeconds = 0.0;
    FMOD::Host_SetOutput(FMOD::HostOutput::None, nullptr);
    FMOD::Host_SetClock(&DownloadFuzzClock, nullptr);
    FMOD::System* system = nullptr;
    FMOD::System_Create(&system);
    system->setOutput(FMOD_OUTPUTTYPE_NOSOUND);
    system->setDSPBufferSize(1024, 4);
    KORVA_FUZZ_CHECK(system->init(8, 0, nullptr) == FMOD_OK, "the no-sound output starts");
    for (FMOD_MODE mode : {FMOD_CREATESAMPLE, FMOD_CREATECOMPRESSEDSAMPLE, FMOD_CREATESTREAM})
    {
        FuzzStepDownload download(data + 1, length, step);
        // As a download clip opens its sound: the callbacks in the extra
        // information, the download object in place of a file name.
        FMOD_CREATESOUNDEXINFO info = {};
        info.cbsize = 216;
        info.decodebuffersize = 16384;
        info.userdata = &download;
        info.useropen = AudioDownloadOpen;
        info.userclose = AudioDownloadClose;
        info.userread = AudioDownloadRead;
        info.userseek = AudioDownloadSeek;
        FMOD::Sound* sound = nullptr;
        if (system->createSound(reinterpret_cast<const char*>(&download), mode | FMOD_LOOP_OFF | FMOD_2D | FMOD_IGNORETAGS, &info,
                                &sound) != FMOD_OK)
        {
            KORVA_FUZZ_CHECK(sound == nullptr, "a refused open gives no sound");
            continue;
        }
        FMOD::Channel* channel = nullptr;
        if (system->playSound(FMOD_CHANNEL_FREE, sound, false, &channel) == FMOD_OK)
        {
            channel->setFrequency(192000.0f);
            for (int frame = 0; frame < 8; ++frame)
            {
                s_DownloadFuzzSeconds += 0.02;
                system->update();
            }
        }
        sound->release();
    }
    system->release();
    FMOD::Host_SetClock(nullptr, nullptr);
    return 0;
}
