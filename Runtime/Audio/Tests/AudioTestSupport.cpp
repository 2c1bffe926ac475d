/*
 * Drives a real audio manager against FMOD's host output, with time that moves on only when a test
 * says so. SetUp points the kit at a clock and a WAV file in a fresh folder, then makes the
 * manager; Start wakes it, Frame steps the clock and runs an update, and Stop destroys it so that
 * WavSamples can read the finished file. The free functions build a sound at a known offset inside
 * a larger file, and a clip that refers to that range.
 */
#include "Runtime/Audio/Tests/AudioTestSupport.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "Platform/FMOD/WavWriter.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/EngineClasses/Tests/Common/EngineClassesTestEnvironment.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/ManagerTable/ManagerContext.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "cmake/TestMain/TestEnvironment.h"

namespace
{
double ReadAudioTestClock(void* seconds)
{
    return *static_cast<double*>(seconds);
}

// mkdtemp fills in the X's in place, so the pattern has to be a writable array and not a pointer
// to a literal. The "/tmp" given on failure is the same string TearDown compares with before it
// deletes anything.
std::string MakeAudioTestFolder()
{
    char pattern[] = "/tmp/korva-audio-XXXXXX";
    const char* made = mkdtemp(pattern);
    return made != nullptr ? std::string(made) : std::string("/tmp");
}

// The engine classes and the file system the kit reads through.
class AudioTestEnvironment : public EngineClassesTestEnvironment
{
protected:
    void AfterStartup() override { CreateFileSystem(); }
    void BeforeShutdown() override { DestroyFileSystem(); }
};

const ::testing::Environment* const s_AudioEnvironment = KORVA_TEST_ENVIRONMENT(new AudioTestEnvironment());
} // namespace

void AudioManagerTest::SetUp()
{
    m_Folder = MakeAudioTestFolder();
    m_WavPath = m_Folder + "/out.wav";
    m_Seconds = 0.0;
    // The kit is handed the address of m_Seconds, so Frame only has to add to the member. TearDown
    // takes the pointer back before the fixture goes away.
    FMOD::Host_SetClock(&ReadAudioTestClock, &m_Seconds);
    FMOD::Host_SetOutput(FMOD::HostOutput::WavFile, m_WavPath.c_str());
    m_Manager = NewSampleAudioManager();
}

void AudioManagerTest::TearDown()
{
    // The manager goes first, while its clock and output are still set, and the folder last, once
    // the WAV is closed.
    Stop();
    FMOD::Host_SetClock(nullptr, nullptr);
    FMOD::Host_SetOutput(FMOD::HostOutput::None, nullptr);
    // The test's own folder goes with what it wrote; never the fallback.
    if (m_Folder != "/tmp")
        std::filesystem::remove_all(m_Folder);
}

void AudioManagerTest::UseWavOutput()
{
    FMOD::Host_SetOutput(FMOD::HostOutput::WavFile, m_WavPath.c_str());
}

void AudioManagerTest::UseNoDriver()
{
    FMOD::Host_SetOutput(FMOD::HostOutput::None, nullptr);
}

void AudioManagerTest::Start()
{
    m_Manager->AwakeAfterLoad(kDidLoadFromDisk);
}

void AudioManagerTest::Frame(double seconds)
{
    // The clock moves before the update, so the update sees the new time: three default frames
    // from 0.0 run at about 0.02, 0.04 and 0.06.
    m_Seconds += seconds;
    AudioModule module;
    module.Update();
}

void AudioManagerTest::Stop()
{
    // TearDown calls this even when the test already has; the cleared pointer makes the second
    // call do nothing.
    if (m_Manager == nullptr)
        return;
    // Out of the table before it is destroyed, so the slot never holds a dead manager.
    ClearGameManagerFromTable(m_Manager);
    DestroyObjectHighLevel(m_Manager, false);
    m_Manager = nullptr;
}

std::vector<int16_t> AudioManagerTest::WavSamples() const
{
    std::vector<int16_t> samples;
    FILE* file = std::fopen(m_WavPath.c_str(), "rb");
    if (file == nullptr)
        return samples;
    std::vector<uint8_t> bytes;
    uint8_t buffer[4096];
    size_t read = 0;
    while ((read = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + read);
    std::fclose(file);
    if (bytes.size() < 44)
        return samples;
    // Skips the 44 header bytes: a file of 1004 bytes gives 480 samples, and an odd last byte is
    // dropped. The size check above keeps the unsigned subtraction from wrapping.
    samples.resize((bytes.size() - 44) / 2);
    std::memcpy(samples.data(), bytes.data() + 44, samples.size() * 2);
    return samples;
}

uint32_t AudioManagerTest::KitRate() const
{
    int rate = 0;
    if (m_Manager != nullptr && m_Manager->GetFMODSystem() != nullptr)
        m_Manager->GetFMODSystem()->getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr);
    return static_cast<uint32_t>(rate);
}

ResourceSound WriteResourceSound(const std::string& folder, int frames, int rate)
{
    ResourceSound sound;
    std::vector<float> tone(static_cast<size_t>(frames));
    sound.samples.resize(tone.size());
    for (int i = 0; i < frames; ++i)
    {
        // Whole 16-bit steps, so the WAV holds exactly these values.
        const int16_t value = static_cast<int16_t>(std::lround(12000.0 * std::sin(i * 0.05)));
        sound.samples[static_cast<size_t>(i)] = value;
        // Dividing by a power of two is exact in float: at i = 1 the sine gives about 599.75,
        // which rounds to 600 and is stored as 600 / 32768.
        tone[static_cast<size_t>(i)] = value / 32768.0f;
    }
    const std::vector<uint8_t> wav = FMOD::EncodeWav(tone, 1, rate, FMOD_SOUND_FORMAT_PCM16);
    sound.path = folder + "/sounds.resource";
    const std::string prefix = "other resource bytes";
    // The prefix has 20 characters, so the WAV starts at byte 20, and a reader that ignores the
    // offset or runs past the size meets foreign bytes.
    sound.offset = prefix.size();
    sound.size = wav.size();
    FILE* file = std::fopen(sound.path.c_str(), "wb");
    if (file != nullptr)
    {
        std::fwrite(prefix.data(), 1, prefix.size(), file);
        std::fwrite(wav.data(), 1, wav.size(), file);
        std::fwrite("trailing", 1, 8, file);
        std::fclose(file);
    }
    return sound;
}

StreamedResource ResourceOf(const ResourceSound& sound)
{
    StreamedResource resource;
    resource.m_Source = sound.path.c_str();
    resource.m_Offset = sound.offset;
    resource.m_Size = sound.size;
    return resource;
}

std::vector<uint8_t> ResourceSoundBytes(const ResourceSound& sound)
{
    std::vector<uint8_t> bytes(sound.size);
    FILE* file = std::fopen(sound.path.c_str(), "rb");
    EXPECT_NE(file, nullptr);
    // EXPECT_NE records the failure but carries on, so the null file still needs its own way out.
    if (file == nullptr)
        return {};
    std::fseek(file, static_cast<long>(sound.offset), SEEK_SET);
    EXPECT_EQ(std::fread(bytes.data(), 1, bytes.size(), file), bytes.size());
    std::fclose(file);
    return bytes;
}

// The length is taken as given, not worked out from the sound: 4800 frames at 48000 Hz would be
// 0.1 seconds. Nothing here destroys the clip.
AudioClip& NewResourceClip(const ResourceSound& sound, float length)
{
    AudioClip& clip = *static_cast<AudioClip*>(
        CreateObjectFromClassRecord(FindClassByClassID(AudioClip::kClassID), 0, MemLabel::BaseObject, kCreateObjectDefault));
    clip.SetChannels(1);
    clip.SetFrequency(48000);
    clip.SetLength(length);
    clip.SetResource(ResourceOf(sound));
    return clip;
}
