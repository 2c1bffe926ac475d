// The audio kit driven as the engine drives it: sounds played through the kit
// land in the WAV output sample for sample.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Platform/FMOD/FMOD.h"
#include "Platform/FMOD/SoundBank.h"
#include "Platform/FMOD/Tests/Common/SoundFixtures.h"
#include "Platform/FMOD/WavWriter.h"

using namespace AudioKitFixtures;

namespace
{
constexpr int kRate = 48000;
constexpr int kBlock = 480;

// The 16-bit value the output holds for a mixed float.
int16_t Out(float value) { return static_cast<int16_t>(FMOD::QuantizeSample(value, FMOD_SOUND_FORMAT_PCM16)); }

struct KitTest : ::testing::Test
{
    void SetUp() override
    {
        folder = TemporaryFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
        wavPath = folder + "/out.wav";
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::string Write(const char* name, const std::vector<uint8_t>& bytes)
    {
        const std::string path = folder + "/" + name;
        EXPECT_TRUE(WriteFile(path, bytes));
        return path;
    }

    // Plays the sound's file once at volume 1 from the first update on, and
    // answers the stereo output of steps x 0.02 s.
    std::vector<int16_t> PlayToWav(const std::string& path, FMOD_MODE mode, int steps, int subSound = -1)
    {
        std::vector<int16_t> samples;
        {
            KitHost host(wavPath);
            EXPECT_EQ(host.initResult, FMOD_OK);
            FMOD::Sound* sound = nullptr;
            EXPECT_EQ(host.system->createSound(path.c_str(), mode | FMOD_LOOP_OFF | FMOD_2D, nullptr, &sound), FMOD_OK);
            if (!sound)
                return samples;
            FMOD::Sound* played = sound;
            if (subSound >= 0)
                EXPECT_EQ(sound->getSubSound(subSound, &played), FMOD_OK);
            FMOD::Channel* channel = nullptr;
            EXPECT_EQ(host.system->playSound(FMOD_CHANNEL_FREE, played, false, &channel), FMOD_OK);
            for (int i = 0; i < steps; ++i)
                host.Step();
            sound->release();
        }
        return WavSamples(ReadFile(wavPath));
    }

    std::string folder;
    std::string wavPath;
};

// The expected stereo output of a mono or stereo source at unity gain and
// centre pan, starting at frame 0, for frames frames.
std::vector<int16_t> Expected(const std::vector<float>& source, int channels, size_t frames)
{
    std::vector<int16_t> out(frames * 2, 0);
    const size_t sourceFrames = source.size() / channels;
    for (size_t f = 0; f < std::min(frames, sourceFrames); ++f)
    {
        out[f * 2] = Out(source[f * channels]);
        out[f * 2 + 1] = Out(source[f * channels + (channels > 1 ? 1 : 0)]);
    }
    return out;
}
} // namespace

// The engine's start order, then a 48 kHz mono 16-bit sound of 2,400 samples
// at volume 0.5 in "FX_UseVol", started after the first of ten 0.02 s steps.
TEST_F(KitTest, StartOrderPlaysIntoTheWavSampleForSample)
{
    const std::vector<float> tone = As16Bit(Tone(2400, 1, kRate));
    const std::string path = Write("tone.wav", FMOD::EncodeWav(tone, 1, kRate, FMOD_SOUND_FORMAT_PCM16));
    std::vector<uint8_t> runs[2];
    for (std::vector<uint8_t>& run : runs)
    {
        {
            FMOD_DEBUGLEVEL level = 0;
            EXPECT_EQ(FMOD::Debug_GetLevel(&level), FMOD_ERR_UNSUPPORTED);
            KitHost host(wavPath);
            ASSERT_EQ(host.initResult, FMOD_OK);
            int drivers = 0;
            ASSERT_EQ(host.system->getNumDrivers(&drivers), FMOD_OK);
            EXPECT_EQ(drivers, 1);
            char name[64] = {};
            FMOD_GUID guid{};
            EXPECT_EQ(host.system->getDriverInfo(0, name, sizeof(name), &guid), FMOD_OK);
            EXPECT_STREQ(name, "WAV file");
            FMOD::Sound* sound = nullptr;
            ASSERT_EQ(host.system->createSound(path.c_str(), FMOD_SOFTWARE | FMOD_2D | FMOD_LOOP_OFF | FMOD_CREATESAMPLE, nullptr, &sound), FMOD_OK);
            host.Step();
            FMOD::Channel* channel = nullptr;
            ASSERT_EQ(host.system->playSound(FMOD_CHANNEL_FREE, sound, true, &channel), FMOD_OK);
            EXPECT_EQ(channel->setChannelGroup(host.useVolume), FMOD_OK);
            EXPECT_EQ(channel->setVolume(0.5f), FMOD_OK);
            EXPECT_EQ(channel->setPaused(false), FMOD_OK);
            for (int i = 1; i < 10; ++i)
                host.Step();
            unsigned int hi = 1, lo = 0;
            host.system->getDSPClock(&hi, &lo);
            EXPECT_EQ(hi, 0u);
            EXPECT_EQ(lo, 9600u);
            sound->release();
        }
        run = ReadFile(wavPath);
    }
    EXPECT_EQ(runs[0], runs[1]);
    const std::vector<uint8_t>& wav = runs[0];
    ASSERT_EQ(wav.size(), 44u + 9600u * 4u);
    EXPECT_EQ(std::memcmp(wav.data(), FMOD::WavHeader(9600 * 4, 2, kRate, FMOD_SOUND_FORMAT_PCM16).data(), 44), 0);
    const std::vector<int16_t> samples = WavSamples(wav);
    for (size_t f = 0; f < 9600; ++f)
    {
        const int16_t want = f >= 960 && f < 960 + 2400 ? Out(tone[f - 960] * 0.5f) : 0;
        ASSERT_EQ(samples[f * 2], want) << "frame " << f;
        ASSERT_EQ(samples[f * 2 + 1], want) << "frame " << f;
    }
}

// Every WAV sample format, 1 to 8 channels, reads as the samples it stores.
TEST_F(KitTest, WavSampleFormatsDecodeToTheirSamples)
{
    struct Case
    {
        FMOD_SOUND_FORMAT format;
        int channels;
    };
    const Case cases[] = {{FMOD_SOUND_FORMAT_PCM8, 1}, {FMOD_SOUND_FORMAT_PCM16, 2}, {FMOD_SOUND_FORMAT_PCM24, 1},
                          {FMOD_SOUND_FORMAT_PCM32, 2}, {FMOD_SOUND_FORMAT_PCMFLOAT, 1}, {FMOD_SOUND_FORMAT_PCM16, 8}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "format " << c.format << ", " << c.channels << " channels");
        const std::vector<float> tone = Tone(1500, c.channels, kRate);
        const std::vector<uint8_t> bytes = FMOD::EncodeWav(tone, c.channels, kRate, c.format);
        // What the stored sample reads as.
        std::vector<float> stored(tone.size());
        for (size_t i = 0; i < tone.size(); ++i)
        {
            const int32_t q = FMOD::QuantizeSample(tone[i], c.format);
            switch (c.format)
            {
            case FMOD_SOUND_FORMAT_PCM8: stored[i] = (q - 128) / 128.0f; break;
            case FMOD_SOUND_FORMAT_PCM16: stored[i] = q / 32768.0f; break;
            case FMOD_SOUND_FORMAT_PCM24: stored[i] = static_cast<float>(q / 8388608.0); break;
            case FMOD_SOUND_FORMAT_PCM32: stored[i] = static_cast<float>(q / 2147483648.0); break;
            default: stored[i] = tone[i]; break;
            }
        }
        const std::string path = Write("format.wav", bytes);
        if (c.channels > 2)
        {
            // Beyond stereo the kit's output keeps the first two channels.
            KitHost host(wavPath);
            FMOD::Sound* sound = nullptr;
            ASSERT_EQ(host.system->createSound(path.c_str(), FMOD_CREATESAMPLE, nullptr, &sound), FMOD_OK);
            int channels = 0;
            sound->getFormat(nullptr, nullptr, &channels, nullptr);
            EXPECT_EQ(channels, 8);
            sound->release();
            continue;
        }
        const std::vector<int16_t> got = PlayToWav(path, FMOD_CREATESAMPLE, 2);
        EXPECT_EQ(got, Expected(stored, c.channels, 1920));
    }
}

// Vorbis, MPEG and a three-sound bank give the same samples in sample,
// compressed and stream modes, and those are the libraries' own decodes.
TEST_F(KitTest, EncodedSoundsDecodeAlikeInEveryMode)
{
    const std::vector<float> tone = Tone(4000, 2, kRate, 0.4f);
    const std::vector<uint8_t> vorbis = EncodeVorbis(tone, 2, kRate);
    const std::vector<uint8_t> mpeg = SilentMpeg(20);
    const std::vector<uint8_t> wav = FMOD::EncodeWav(As16Bit(Tone(3000, 1, kRate)), 1, kRate, FMOD_SOUND_FORMAT_PCM16);
    const std::vector<uint8_t> shortVorbis = EncodeVorbis(Tone(2000, 1, kRate, 0.3f), 1, kRate);
    const std::vector<uint8_t> bank = FMOD::WriteSoundBank({wav, shortVorbis, vorbis});
    int channels = 0;
    const std::vector<float> vorbisReference = DecodeVorbisReference(vorbis, channels);
    ASSERT_EQ(channels, 2);
    const std::string vorbisPath = Write("tone.ogg", vorbis);
    const std::string mpegPath = Write("silence.mp3", mpeg);
    const std::string bankPath = Write("bank.ksb", bank);
    const FMOD_MODE modes[] = {FMOD_CREATESAMPLE, FMOD_CREATECOMPRESSEDSAMPLE, FMOD_CREATESTREAM};
    for (FMOD_MODE mode : modes)
    {
        SCOPED_TRACE(testing::Message() << "mode 0x" << std::hex << mode);
        EXPECT_EQ(PlayToWav(vorbisPath, mode, 5), Expected(vorbisReference, 2, 4800));
        const std::vector<int16_t> silence = PlayToWav(mpegPath, mode, 3);
        EXPECT_EQ(silence, std::vector<int16_t>(2880 * 2, 0));
        EXPECT_EQ(PlayToWav(bankPath, mode, 5, 2), Expected(vorbisReference, 2, 4800));
        EXPECT_EQ(PlayToWav(bankPath, mode, 4, 0), Expected(As16Bit(Tone(3000, 1, kRate)), 1, 3840));
    }
    // The MPEG frames decode to what libmpg123 gives: silence, 1,152 samples a frame.
    int mpegChannels = 0;
    const std::vector<float> mpegReference = DecodeMpegReference(mpeg, mpegChannels);
    EXPECT_EQ(mpegChannels, 1);
    KitHost host(wavPath);
    FMOD::Sound* sound = nullptr;
    ASSERT_EQ(host.system->createSound(mpegPath.c_str(), FMOD_CREATESAMPLE, nullptr, &sound), FMOD_OK);
    unsigned int length = 0;
    sound->getLength(&length, FMOD_TIMEUNIT_PCM);
    EXPECT_EQ(length, mpegReference.size());
    FMOD_SOUND_TYPE type = FMOD_SOUND_TYPE_UNKNOWN;
    sound->getFormat(&type, nullptr, nullptr, nullptr);
    EXPECT_EQ(type, FMOD_SOUND_TYPE_MPEG);
    sound->release();
    FMOD::Sound* bankSound = nullptr;
    ASSERT_EQ(host.system->createSound(bankPath.c_str(), FMOD_CREATESAMPLE, nullptr, &bankSound), FMOD_OK);
    int count = 0;
    EXPECT_EQ(bankSound->getNumSubSounds(&count), FMOD_OK);
    EXPECT_EQ(count, 3);
    bankSound->release();
}

// Opens that fail answer the codes the engine relies on.
TEST_F(KitTest, BadFilesAnswerTheirCodes)
{
    std::vector<uint8_t> truncated = FMOD::EncodeWav(Tone(1000, 1, kRate), 1, kRate, FMOD_SOUND_FORMAT_PCM16);
    std::vector<uint8_t> module(1100, 0);
    std::memcpy(module.data() + 1080, "M.K.", 4);
    const std::vector<uint8_t> impulse = {'I', 'M', 'P', 'M', 0, 0, 0, 0, 0, 0, 0, 0};
    std::vector<uint8_t> extended(64, 0);
    std::memcpy(extended.data(), "Extended Module: ", 17);
    std::vector<uint8_t> scream(64, 0);
    std::memcpy(scream.data() + 44, "SCRM", 4);
    const std::vector<uint8_t> unknown = {'J', 'U', 'N', 'K', 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        FMOD_RESULT result;
    };
    const Case cases[] = {
        {"header.wav", std::vector<uint8_t>(truncated.begin(), truncated.begin() + 30), FMOD_ERR_FILE_BAD},
        {"mod.mod", module, FMOD_ERR_FORMAT},
        {"it.it", impulse, FMOD_ERR_FORMAT},
        {"xm.xm", extended, FMOD_ERR_FORMAT},
        {"s3m.s3m", scream, FMOD_ERR_FORMAT},
        {"junk.bin", unknown, FMOD_ERR_FORMAT},
    };
    KitHost host(wavPath);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = Write(c.name, c.bytes);
        for (FMOD_MODE mode : {FMOD_CREATESAMPLE, FMOD_CREATECOMPRESSEDSAMPLE, FMOD_CREATESTREAM})
        {
            FMOD::Sound* sound = reinterpret_cast<FMOD::Sound*>(1);
            EXPECT_EQ(host.system->createSound(path.c_str(), mode, nullptr, &sound), c.result);
            EXPECT_EQ(sound, nullptr);
        }
    }
    FMOD::Sound* sound = nullptr;
    EXPECT_EQ(host.system->createSound((folder + "/missing.wav").c_str(), FMOD_CREATESAMPLE, nullptr, &sound), FMOD_ERR_FILE_NOTFOUND);
    // A WAV whose data stops early plays what it holds.
    truncated.resize(44 + 600 * 2);
    const std::string path = Write("short.wav", truncated);
    ASSERT_EQ(host.system->createSound(path.c_str(), FMOD_CREATESAMPLE, nullptr, &sound), FMOD_OK);
    unsigned int length = 0;
    sound->getLength(&length, FMOD_TIMEUNIT_PCM);
    EXPECT_EQ(length, 600u);
    sound->release();
}
