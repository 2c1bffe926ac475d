// The audio kit driven as the engine drives it: sounds played through the kit
// land in the WAV output sample for sample.

#include <gtest/gtest.h>

#include <chrono>
#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "Platform/FMOD/FMOD.h"
#include "Platform/FMOD/SoundBank.h"
#include "Platform/FMOD/Tests/Common/SoundFixtures.h"
#include "Platform/FMOD/WavWriter.h"

using namespace AudioKitFixtures;

namespace
{
// Frames per second of the output. A step of 0.02 s therefore yields 48,000 x 0.02 = 960 stereo
// frames, and the frame numbers in the tests are multiples of that.
constexpr int kRate = 48000;
constexpr int kBlock = 480;

// The 16-bit value the output holds for a mixed float.
int16_t Out(float value)
{
    // The expected value goes through the kit's own quantiser, so it rounds as the output does and
    // the tests can compare for equality instead of within a tolerance.
    return static_cast<int16_t>(FMOD::QuantizeSample(value, FMOD_SOUND_FORMAT_PCM16));
}

// Gives each test a folder named after it, which holds its input files and its output WAV.
// TearDown deletes the folder after the test body has returned, when the hosts declared in that
// body are already gone.
struct KitTest : ::testing::Test
{
    void SetUp() override
    {
        folder = TemporaryFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Hosts in one test share this path. Each new host's output replaces the last one's, so a
        // result must be read before the next host starts.
        wavPath = folder + "/out.wav";
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::string Write(const char* name, const std::vector<uint8_t>& bytes)
    {
        const std::string path = folder + "/" + name;
        // EXPECT rather than ASSERT, because ASSERT returns without a value and does not compile
        // in a helper that returns one. Writing a name again replaces the file, which the tests
        // that loop over cases rely on.
        EXPECT_TRUE(WriteFile(path, bytes));
        return path;
    }

    // Plays the sound's file once at volume 1 from the first update on, and
    // answers the stereo output of steps x 0.02 s.
    std::vector<int16_t> PlayToWav(const std::string& path, FMOD_MODE mode, int steps, int subSound = -1)
    {
        // Stays empty when the sound can't be created, so the caller's comparison fails cleanly
        // instead of a null sound being played.
        std::vector<int16_t> samples;
        {
            // The host lives in its own scope so that it is shut down, and the output finished,
            // before the file is read below.
            KitHost host(wavPath);
            EXPECT_EQ(host.initResult, FMOD_OK);
            FMOD::Sound* sound = nullptr;
            EXPECT_EQ(host.system->createSound(path.c_str(), mode | FMOD_LOOP_OFF | FMOD_2D, nullptr, &sound), FMOD_OK);
            if (!sound)
                return samples;
            FMOD::Sound* played = sound;
            // The default of -1 plays the opened sound itself. An index of 0 or more picks one
            // sound of a bank, which belongs to the bank: only the parent is released at the end.
            if (subSound >= 0)
            {
                EXPECT_EQ(sound->getSubSound(subSound, &played), FMOD_OK);
            }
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
    // Zero-filled, so frames past the end of the source are expected to be silent. A source of
    // 3,000 frames compared over 3,840 leaves 840 frames of zeros on both sides.
    std::vector<int16_t> out(frames * 2, 0);
    const size_t sourceFrames = source.size() / channels;
    for (size_t f = 0; f < std::min(frames, sourceFrames); ++f)
    {
        out[f * 2] = Out(source[f * channels]);
        // A mono source has only channel 0, which goes to both sides at full level. A stereo one
        // gives channel 1 to the right.
        out[f * 2 + 1] = Out(source[f * channels + (channels > 1 ? 1 : 0)]);
    }
    return out;
}
} // namespace

// The engine's start order, then a 48 kHz mono 16-bit sound of 2,400 samples
// at volume 0.5 in "FX_UseVol", started after the first of ten 0.02 s steps.
TEST_F(KitTest, StartOrderPlaysIntoTheWavSampleForSample)
{
    // Keeps the values the 16-bit file reads back as, not the unrounded tone, since the wanted
    // output below is computed from them.
    const std::vector<float> tone = As16Bit(Tone(2400, 1, kRate));
    const std::string path = Write("tone.wav", FMOD::EncodeWav(tone, 1, kRate, FMOD_SOUND_FORMAT_PCM16));
    // The same steps are run twice and the two files compared byte for byte, so state left over
    // from the first system, or output that depends on timing, makes the test fail.
    std::vector<uint8_t> runs[2];
    for (std::vector<uint8_t>& run : runs)
    {
        {
            FMOD_DEBUGLEVEL level = 0;
            // Asked before a system exists. Unsupported is what FMOD libraries built without
            // logging answer.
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
            ASSERT_EQ(host.system->createSound(path.c_str(), FMOD_SOFTWARE | FMOD_2D | FMOD_LOOP_OFF | FMOD_CREATESAMPLE, nullptr, &sound),
                      FMOD_OK);
            // Fills frames 0 to 959 with silence, so the sound starts at frame 960 and not at the
            // start of the file.
            host.Step();
            FMOD::Channel* channel = nullptr;
            // Started paused so that group and volume are in place before the first sample is
            // mixed. Unpausing comes last for that reason.
            ASSERT_EQ(host.system->playSound(FMOD_CHANNEL_FREE, sound, true, &channel), FMOD_OK);
            EXPECT_EQ(channel->setChannelGroup(host.useVolume), FMOD_OK);
            EXPECT_EQ(channel->setVolume(0.5f), FMOD_OK);
            EXPECT_EQ(channel->setPaused(false), FMOD_OK);
            // Counts from 1 because one step has already run: ten in all, or 9,600 frames.
            for (int i = 1; i < 10; ++i)
                host.Step();
            // The high word starts at 1 so that the check for 0 shows the call has written it.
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
    // The 44-byte header, then 9,600 frames of two 16-bit samples: 44 + 38,400 = 38,444 bytes.
    // Checked before the samples are indexed below.
    ASSERT_EQ(wav.size(), 44u + 9600u * 4u);
    EXPECT_EQ(std::memcmp(wav.data(), FMOD::WavHeader(9600 * 4, 2, kRate, FMOD_SOUND_FORMAT_PCM16).data(), 44), 0);
    const std::vector<int16_t> samples = WavSamples(wav);
    for (size_t f = 0; f < 9600; ++f)
    {
        // Sound is expected in frames 960 to 3,359. The gain is applied to the float and the
        // product quantised once, so halving an already quantised sample could differ by a
        // rounding step.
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
    const Case cases[] = {{FMOD_SOUND_FORMAT_PCM8, 1},  {FMOD_SOUND_FORMAT_PCM16, 2},    {FMOD_SOUND_FORMAT_PCM24, 1},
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
            // The quantised integer is turned back into a float by hand, so the reader is checked
            // against arithmetic written out here and not against its own result.
            const int32_t q = FMOD::QuantizeSample(tone[i], c.format);
            switch (c.format)
            {
            case FMOD_SOUND_FORMAT_PCM8:
                // 8-bit WAV samples are unsigned with 128 as zero, so 192 reads as (192 - 128) /
                // 128 = 0.5. The wider integer formats are signed and need only the division:
                // 16,384 / 32,768 = 0.5.
                stored[i] = (q - 128) / 128.0f;
                break;
            case FMOD_SOUND_FORMAT_PCM16:
                stored[i] = q / 32768.0f;
                break;
            case FMOD_SOUND_FORMAT_PCM24:
                // Divided as a double, which holds both numbers exactly, so that only the cast to
                // float rounds. The 32-bit case does the same.
                stored[i] = static_cast<float>(q / 8388608.0);
                break;
            case FMOD_SOUND_FORMAT_PCM32:
                stored[i] = static_cast<float>(q / 2147483648.0);
                break;
            default:
                // Float samples are stored as they are, so q plays no part here.
                stored[i] = tone[i];
                break;
            }
        }
        const std::string path = Write("format.wav", bytes);
        // Only the 8-channel case comes this way, which is why the count below is a plain 8. The
        // open and the channel count are checked, not the output.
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
        // Two steps give 1,920 frames for a tone of 1,500, so the last 420 also check that the
        // sound stops without a trace.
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
    // The order here fixes the sub-sound indices used below: 0 is the WAV, 1 the short Vorbis
    // sound and 2 the same Vorbis bytes that are also written as a file of their own.
    const std::vector<uint8_t> bank = FMOD::WriteSoundBank({wav, shortVorbis, vorbis});
    int channels = 0;
    // Vorbis is lossy, so the expected output is a reference decode of the encoded bytes and not
    // the tone that went in.
    const std::vector<float> vorbisReference = DecodeVorbisReference(vorbis, channels);
    ASSERT_EQ(channels, 2);
    const std::string vorbisPath = Write("tone.ogg", vorbis);
    const std::string mpegPath = Write("silence.mp3", mpeg);
    const std::string bankPath = Write("bank.ksb", bank);
    const FMOD_MODE modes[] = {FMOD_CREATESAMPLE, FMOD_CREATECOMPRESSEDSAMPLE, FMOD_CREATESTREAM};
    for (FMOD_MODE mode : modes)
    {
        SCOPED_TRACE(testing::Message() << "mode 0x" << std::hex << mode);
        // Five steps, 4,800 frames, outlast the 4,000-frame tone, so the end of the decode is
        // compared as well as its start.
        EXPECT_EQ(PlayToWav(vorbisPath, mode, 5), Expected(vorbisReference, 2, 4800));
        const std::vector<int16_t> silence = PlayToWav(mpegPath, mode, 3);
        EXPECT_EQ(silence, std::vector<int16_t>(2880 * 2, 0));
        // Sub-sound 2 must match the decode of the standalone file, so its place behind two other
        // sounds in the bank may not shift or change it.
        EXPECT_EQ(PlayToWav(bankPath, mode, 5, 2), Expected(vorbisReference, 2, 4800));
        EXPECT_EQ(PlayToWav(bankPath, mode, 4, 0), Expected(As16Bit(Tone(3000, 1, kRate)), 1, 3840));
    }
    // The MPEG frames decode to what libmpg123 gives: silence, 1,152 samples a frame.
    int mpegChannels = 0;
    // The reference is mono, so its number of floats is also its number of frames and can be
    // compared directly with the length in PCM units.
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
    // Used twice: its first 30 bytes, too few for the 44-byte header, make a recognised but broken
    // file, and later it is cut inside its sample data.
    std::vector<uint8_t> truncated = FMOD::EncodeWav(Tone(1000, 1, kRate), 1, kRate, FMOD_SOUND_FORMAT_PCM16);
    // The module files hold little more than the signature, at the offset where each format keeps
    // it: 1,080 for a MOD, 0 for IT and XM, 44 for S3M. Such files are answered as an unsupported
    // format, the same as junk.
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
            // A non-null value that is never dereferenced. It makes the null check below prove
            // that a failed open clears the caller's pointer.
            FMOD::Sound* sound = reinterpret_cast<FMOD::Sound*>(1);
            EXPECT_EQ(host.system->createSound(path.c_str(), mode, nullptr, &sound), c.result);
            EXPECT_EQ(sound, nullptr);
        }
    }
    FMOD::Sound* sound = nullptr;
    EXPECT_EQ(host.system->createSound((folder + "/missing.wav").c_str(), FMOD_CREATESAMPLE, nullptr, &sound), FMOD_ERR_FILE_NOTFOUND);
    // A WAV whose data stops early plays what it holds.
    truncated.resize(44 + 600 * 2);
    // The header still announces 1,000 frames, but only 1,200 bytes of samples follow it. At two
    // bytes each that makes 600, and the open succeeds with the shorter length.
    const std::string path = Write("short.wav", truncated);
    ASSERT_EQ(host.system->createSound(path.c_str(), FMOD_CREATESAMPLE, nullptr, &sound), FMOD_OK);
    unsigned int length = 0;
    sound->getLength(&length, FMOD_TIMEUNIT_PCM);
    EXPECT_EQ(length, 600u);
    sound->release();
}

namespace
{
// A mono 16-bit 48 kHz sound holding one value, exact in 16 bits.
std::vector<uint8_t> ConstantWav(int frames, float value = 0.25f)
{
    // 0.25 is 8,192 / 32,768, so nothing is lost in the file. With a constant source, an output
    // frame depends only on the gains and on whether the sound is playing, not on the position in
    // it.
    return FMOD::EncodeWav(std::vector<float>(static_cast<size_t>(frames), value), 1, kRate, FMOD_SOUND_FORMAT_PCM16);
}

struct CallbackLog
{
    std::vector<std::pair<FMOD_CHANNEL*, FMOD_CHANNEL_CALLBACKTYPE>> calls;
};
// Global because the callback is a plain function and gets no pointer of the test's own. Entries
// stay from test to test, so a test clears the log just before the step it watches.
CallbackLog s_ChannelLog;

FMOD_RESULT LogChannel(FMOD_CHANNEL* channel, FMOD_CHANNEL_CALLBACKTYPE type, void*, void*)
{
    s_ChannelLog.calls.emplace_back(channel, type);
    return FMOD_OK;
}

int s_DeviceCalls = 0;
FMOD_RESULT CountDevice(FMOD_SYSTEM*, FMOD_SYSTEM_CALLBACKTYPE type, void*, void*)
{
    // Other system callbacks are answered but not counted, so the tests can require an exact
    // number.
    if (type == FMOD_SYSTEM_CALLBACKTYPE_DEVICELISTCHANGED)
        s_DeviceCalls++;
    return FMOD_OK;
}

float s_Rolloff = 1.0f;
float FixedRolloff(FMOD_CHANNEL*, float)
{
    // Ignores the distance, so a test sets the distance gain directly through s_Rolloff and needs
    // no rolloff curve to work out its levels.
    return s_Rolloff;
}

// Left and right of frame f of the output.
std::pair<int16_t, int16_t> FrameOf(const std::vector<int16_t>& samples, size_t f)
{
    return {samples[f * 2], samples[f * 2 + 1]};
}
} // namespace

// Opens the same file in the three creation modes and counts what passes through the plain file
// callbacks, then checks that an open at an offset stays inside its window.
TEST_F(KitTest, TheEngineFileCallbacksSeeEveryRead)
{
    const std::vector<uint8_t> bytes = ConstantWav(5000);
    const std::string path = Write("tone.wav", bytes);
    KitHost host(wavPath);
    for (FMOD_MODE mode : {FMOD_CREATESAMPLE, FMOD_CREATECOMPRESSEDSAMPLE, FMOD_CREATESTREAM})
    {
        SCOPED_TRACE(testing::Message() << "mode 0x" << std::hex << mode);
        // The counts are shared by the whole program, so they are reset for each mode, and before
        // createSound, which opens the file.
        PlainFileCounts() = FileCounts{};
        FMOD::Sound* sound = nullptr;
        ASSERT_EQ(host.system->createSound(path.c_str(), mode | FMOD_LOOP_OFF, nullptr, &sound), FMOD_OK);
        FMOD::Channel* channel = nullptr;
        ASSERT_EQ(host.system->playSound(FMOD_CHANNEL_FREE, sound, false, &channel), FMOD_OK);
        // Six steps are 5,760 frames, more than the 5,000 in the file, so a stream also has to
        // read to its end.
        for (int i = 0; i < 6; ++i)
            host.Step();
        sound->release();
        // Counted after the release, so a mode that keeps its file open while playing has had to
        // close it by now.
        EXPECT_EQ(PlainFileCounts().opens, 1);
        EXPECT_EQ(PlainFileCounts().closes, 1);
        // At least the file's size, since a reader may go over some bytes again, such as the
        // header.
        EXPECT_GE(PlainFileCounts().bytesRead, bytes.size());
    }
    // An open at an offset reads only its window.
    std::vector<uint8_t> padded(100 + bytes.size(), 0xAB);
    // The WAV starts 100 bytes in, behind filler that is no WAV header. Offset and length together
    // describe the window, 44 + 10,000 bytes, and the 5,000 frames found show the filler was
    // skipped.
    std::copy(bytes.begin(), bytes.end(), padded.begin() + 100);
    const std::string paddedPath = Write("padded.bin", padded);
    FMOD_CREATESOUNDEXINFO info{};
    info.cbsize = 216;
    info.fileoffset = 100;
    info.length = static_cast<unsigned int>(bytes.size());
    FMOD::Sound* sound = nullptr;
    ASSERT_EQ(host.system->createSound(paddedPath.c_str(), FMOD_CREATESAMPLE, &info, &sound), FMOD_OK);
    unsigned int length = 0;
    sound->getLength(&length, FMOD_TIMEUNIT_PCM);
    EXPECT_EQ(length, 5000u);
    sound->release();
}

// One host runs nine steps, and the output is checked against this timeline afterwards: the
// delayed sound in steps 1 to 3, the loop in 4, its pause in 5, its resumption in 6, silence after
// the stop in 7, the short sound in 8 and 9. Adding or moving a step shifts the later frame
// numbers.
TEST_F(KitTest, ChannelTimingDelayLoopPauseAndStop)
{
    const std::string path = Write("dc.wav", ConstantWav(1000));
    const int16_t level = Out(0.25f);
    std::vector<int16_t> samples;
    FMOD::Channel* ended = nullptr;
    {
        KitHost host(wavPath);
        FMOD::Sound* sound = nullptr;
        ASSERT_EQ(host.system->createSound(path.c_str(), FMOD_CREATESAMPLE | FMOD_LOOP_NORMAL, nullptr, &sound), FMOD_OK);
        // A start delayed to DSP clock 1,234: silent before, the sound from that sample on.
        FMOD::Channel* delayed = nullptr;
        ASSERT_EQ(host.system->playSound(FMOD_CHANNEL_FREE, sound, true, &delayed), FMOD_OK);
        // The clock is passed as a high and a low 32-bit word. The end lies 300 samples after the
        // start while the sound has 1,000, so it is the end delay that stops it.
        EXPECT_EQ(delayed->setDelay(FMOD_DELAYTYPE_DSPCLOCK_START, 0, 1234), FMOD_OK);
        EXPECT_EQ(delayed->setDelay(FMOD_DELAYTYPE_DSPCLOCK_END, 0, 1234 + 300), FMOD_OK);
        // Turns looping off for this channel only, although its sound was created to loop.
        EXPECT_EQ(delayed->setMode(FMOD_LOOP_OFF), FMOD_OK);
        EXPECT_EQ(delayed->setPaused(false), FMOD_OK);
        host.Step(); // 0 .. 960
        // After one step the clock stands at 960, short of the start at 1,234. A channel waiting
        // for its start already counts as playing.
        bool playing = false;
        EXPECT_EQ(delayed->isPlaying(&playing), FMOD_OK);
        EXPECT_TRUE(playing);
        host.Step(); // 960 .. 1920: the end delay passes, and the handle goes at this update
        EXPECT_EQ(delayed->isPlaying(&playing), FMOD_ERR_INVALID_HANDLE);
        host.Step(); // 1920 .. 2880
        // Loop points: frames 10 to 19 of a ramp repeat.
        sound->release();
        // Frame i holds i / 256, which is i x 128 in 16 bits and so exact. Each output value
        // therefore tells which frame of the sound it came from.
        std::vector<float> ramp(100);
        for (size_t i = 0; i < ramp.size(); ++i)
            ramp[i] = static_cast<float>(i) / 256.0f;
        const std::string rampPath = Write("ramp.wav", FMOD::EncodeWav(ramp, 1, kRate, FMOD_SOUND_FORMAT_PCM16));
        ASSERT_EQ(host.system->createSound(rampPath.c_str(), FMOD_CREATESAMPLE | FMOD_LOOP_NORMAL, nullptr, &sound), FMOD_OK);
        EXPECT_EQ(sound->setLoopPoints(10, FMOD_TIMEUNIT_PCM, 19, FMOD_TIMEUNIT_PCM), FMOD_OK);
        // A start after the end is refused and leaves the points set before in force, as the
        // repeat of frames 10 to 19 in the output shows.
        EXPECT_EQ(sound->setLoopPoints(19, FMOD_TIMEUNIT_PCM, 10, FMOD_TIMEUNIT_PCM), FMOD_ERR_INVALID_PARAM);
        FMOD::Channel* looping = nullptr;
        ASSERT_EQ(host.system->playSound(FMOD_CHANNEL_FREE, sound, false, &looping), FMOD_OK); // from frame 2880
        host.Step();
        // Pause: nothing mixed and the position holds; resume goes on from there.
        EXPECT_EQ(looping->setPaused(true), FMOD_OK);
        // Read after pausing and compared again one step later, so the silent step must not move
        // the position.
        unsigned int position = 0;
        looping->getPosition(&position, FMOD_TIMEUNIT_PCM);
        host.Step(); // 3840 .. 4800 silent
        unsigned int after = 0;
        looping->getPosition(&after, FMOD_TIMEUNIT_PCM);
        EXPECT_EQ(after, position);
        EXPECT_EQ(looping->setPaused(false), FMOD_OK);
        host.Step(); // 4800 .. 5760
        EXPECT_EQ(looping->setCallback(&LogChannel), FMOD_OK);
        // Cleared right before the stop, so that the single call found later belongs to it.
        s_ChannelLog.calls.clear();
        EXPECT_EQ(looping->stop(), FMOD_OK);
        // Between the stop and the next update the handle is still valid and answers that nothing
        // plays. The update then runs the end callback and retires the handle, so the order of
        // these checks matters.
        EXPECT_EQ(looping->isPlaying(&playing), FMOD_OK);
        EXPECT_FALSE(playing);
        host.Step(); // 5760 .. 6720 silent; the end callback of the stop
        ASSERT_EQ(s_ChannelLog.calls.size(), 1u);
        EXPECT_EQ(s_ChannelLog.calls[0].second, FMOD_CHANNEL_CALLBACKTYPE_END);
        EXPECT_EQ(looping->isPlaying(&playing), FMOD_ERR_INVALID_HANDLE);
        // Loop off: the end callback runs at the next update, on this thread.
        FMOD::Sound* shortSound = nullptr;
        const std::string shortPath = Write("short.wav", ConstantWav(100));
        ASSERT_EQ(host.system->createSound(shortPath.c_str(), FMOD_CREATESAMPLE | FMOD_LOOP_OFF, nullptr, &shortSound), FMOD_OK);
        // With 100 frames, the sound runs out well inside the one step below.
        ASSERT_EQ(host.system->playSound(FMOD_CHANNEL_FREE, shortSound, false, &ended), FMOD_OK);
        EXPECT_EQ(ended->setCallback(&LogChannel), FMOD_OK);
        s_ChannelLog.calls.clear();
        host.Step();
        ASSERT_EQ(s_ChannelLog.calls.size(), 1u);
        // The C handle given to a callback and the C++ channel pointer have the same value, so a
        // cast is enough to compare them.
        EXPECT_EQ(s_ChannelLog.calls[0].first, reinterpret_cast<FMOD_CHANNEL*>(ended));
        EXPECT_EQ(s_ChannelLog.calls[0].second, FMOD_CHANNEL_CALLBACKTYPE_END);
        // A further step shows that the end is reported once and not at each update.
        host.Step();
        EXPECT_EQ(s_ChannelLog.calls.size(), 1u);
        shortSound->release();
        sound->release();
    }
    samples = WavSamples(ReadFile(wavPath));
    ASSERT_EQ(samples.size(), 9u * 960u * 2u);
    for (size_t f = 0; f < 1920; ++f)
        ASSERT_EQ(FrameOf(samples, f).first, f >= 1234 && f < 1534 ? level : 0) << "frame " << f;
    // The ramp: frames 0..19, then 10..19 again and again.
    for (size_t f = 0; f < 960; ++f)
    {
        // Both loop points belong to the loop, which is thus ten frames long: output frame 19
        // holds frame 19, frame 20 holds 10 and frame 37 holds 10 + 17 % 10 = 17. After 960 frames
        // the next would be 10 + 940 % 10 = 10, where the resumed sound goes on.
        const size_t frame = f < 20 ? f : 10 + (f - 20) % 10;
        ASSERT_EQ(FrameOf(samples, 2880 + f).first, Out(frame / 256.0f)) << "frame " << f;
    }
    for (size_t f = 3840; f < 4800; ++f)
        ASSERT_EQ(FrameOf(samples, f).first, 0) << "paused frame " << f;
    // Resumed where it paused: 960 frames in.
    EXPECT_EQ(FrameOf(samples, 4800).first, Out((10 + (960 - 20) % 10) / 256.0f));
    for (size_t f = 5760; f < 6720; ++f)
        ASSERT_EQ(FrameOf(samples, f).first, 0) << "stopped frame " << f;
}

// Plays one voice more than the 32 that can be real and follows which one goes virtual as
// priority, volume and audibility factor change. Then it fills the 512 channels to see the next
// play fail.
TEST_F(KitTest, VoicesBeyondTheRealCountBecomeVirtual)
{
    const std::string path = Write("dc.wav", ConstantWav(480, 0.01f));
    KitHost host("", 32, 512);
    FMOD::Sound* sound = nullptr;
    ASSERT_EQ(host.system->createSound(path.c_str(), FMOD_CREATESAMPLE | FMOD_LOOP_NORMAL, nullptr, &sound), FMOD_OK);
    std::vector<FMOD::Channel*> channels(512);
    for (size_t i = 0; i < 33; ++i)
    {
        ASSERT_EQ(host.system->playSound(FMOD_CHANNEL_FREE, sound, false, &channels[i]), FMOD_OK);
        // A larger number means less important, so channel 7 at 200 ranks last among voices that
        // are otherwise alike.
        channels[i]->setPriority(i == 7 ? 200 : 128);
        channels[i]->setCallback(&LogChannel);
    }
    s_ChannelLog.calls.clear();
    host.Step();
    for (size_t i = 0; i < 33; ++i)
    {
        bool isVirtual = true, playing = false;
        EXPECT_EQ(channels[i]->isVirtual(&isVirtual), FMOD_OK);
        EXPECT_EQ(channels[i]->isPlaying(&playing), FMOD_OK);
        EXPECT_EQ(isVirtual, i == 7) << "channel " << i;
        // A virtual voice is not mixed but still counts as playing, so the engine doesn't take it
        // for finished.
        EXPECT_TRUE(playing);
    }
    // Only channel 7 changed its state. The 32 voices that stayed real must not report anything.
    ASSERT_EQ(s_ChannelLog.calls.size(), 1u);
    EXPECT_EQ(s_ChannelLog.calls[0].first, reinterpret_cast<FMOD_CHANNEL*>(channels[7]));
    EXPECT_EQ(s_ChannelLog.calls[0].second, FMOD_CHANNEL_CALLBACKTYPE_VIRTUALVOICE);
    // A virtual voice keeps its place in the sound.
    unsigned int position = 0;
    channels[7]->getPosition(&position, FMOD_TIMEUNIT_PCM);
    // One step of 960 frames is two full turns of the 480-frame loop, which brings the position
    // back to 0.
    EXPECT_EQ(position, 960u % 480u);
    channels[3]->setVolume(0.0f); // now the least audible of priority 128
    // 0 is the most important priority, so channel 7 must get a real voice back, and the silent
    // channel 3 is the one that makes room.
    channels[7]->setPriority(0);
    host.Step();
    bool isVirtual = false;
    channels[3]->isVirtual(&isVirtual);
    EXPECT_TRUE(isVirtual);
    channels[7]->isVirtual(&isVirtual);
    EXPECT_FALSE(isVirtual);
    // A group's audibility factor weighs its channels in the ranking, and is no gain.
    channels[3]->setVolume(1.0f);
    // With channel 3 at full volume again, the factor of 0.5 makes channel 5 the least audible
    // voice of priority 128, so it goes virtual and 3 returns.
    channels[5]->setChannelGroup(host.useVolume);
    host.useVolume->setAudibilityFactor(0.5f);
    host.Step();
    channels[5]->isVirtual(&isVirtual);
    EXPECT_TRUE(isVirtual);
    channels[3]->isVirtual(&isVirtual);
    EXPECT_FALSE(isVirtual);
    for (size_t i = 33; i < 512; ++i)
        ASSERT_EQ(host.system->playSound(FMOD_CHANNEL_FREE, sound, false, &channels[i]), FMOD_OK);
    // Preset to a non-null value that is never used as a pointer, to show that the failing play
    // clears it.
    FMOD::Channel* extra = reinterpret_cast<FMOD::Channel*>(1);
    EXPECT_EQ(host.system->playSound(FMOD_CHANNEL_FREE, sound, false, &extra), FMOD_ERR_CHANNEL_ALLOC);
    EXPECT_EQ(extra, nullptr);
    sound->release();
}

namespace
{
// Custom units for the graph rows: one doubles, one adds 0.1; the doubler
// records the largest input it saw.
struct UnitRecord
{
    // Starts at 0, so it records only positive input. The tests feed it a positive constant.
    float largestInput = 0.0f;
};

FMOD_RESULT DoubleRead(FMOD_DSP_STATE* state, float* in, float* out, unsigned int length, int, int outchannels)
{
    // The userdata given to MakeUnit arrives here as plugindata. It is a raw pointer, so the
    // record has to outlive the unit.
    UnitRecord* record = static_cast<UnitRecord*>(state->plugindata);
    // The length is in frames and the samples are interleaved, so the loop covers length x
    // channels floats. The units are used with equal input and output channel counts.
    for (unsigned int i = 0; i < length * static_cast<unsigned int>(outchannels); ++i)
    {
        record->largestInput = std::max(record->largestInput, in[i]);
        out[i] = in[i] * 2.0f;
    }
    return FMOD_OK;
}

FMOD_RESULT AddRead(FMOD_DSP_STATE*, float* in, float* out, unsigned int length, int, int outchannels)
{
    // Adds its 0.1 even to silent input. The row with an inactive unit uses this to tell a unit
    // that gets nothing from one that doesn't run.
    for (unsigned int i = 0; i < length * static_cast<unsigned int>(outchannels); ++i)
        out[i] = in[i] + 0.1f;
    return FMOD_OK;
}

FMOD::DSP* MakeUnit(FMOD::System* system, FMOD_DSP_READCALLBACK read, void* user, const char* name)
{
    // Zeroed first, so callbacks other than read stay null. The name is cut to the size of its
    // field, and the user pointer is passed on without taking ownership.
    FMOD_DSP_DESCRIPTION description{};
    std::snprintf(description.name, sizeof(description.name), "%s", name);
    description.read = read;
    description.userdata = user;
    FMOD::DSP* dsp = nullptr;
    EXPECT_EQ(system->createDSP(&description, &dsp), FMOD_OK);
    return dsp;
}
} // namespace

// One step (960 frames) per row; each row checks the level of its step.
TEST_F(KitTest, GraphGroupsUnitsAndConnections)
{
    const std::string path = Write("dc.wav", ConstantWav(480));
    const float x = 0.25f;
    // One level is pushed after each step, and its index gives the frames it is checked against:
    // row 2 covers frames 1,920 to 2,879. A step without its push, or the reverse, breaks the size
    // check below.
    std::vector<float> expected;
    // Declared outside the host's scope because the doubler writes to it while the host runs and
    // it is read after the host is gone.
    UnitRecord record;
    {
        KitHost host(wavPath);
        FMOD::Sound* sound = nullptr;
        ASSERT_EQ(host.system->createSound(path.c_str(), FMOD_CREATESAMPLE | FMOD_LOOP_NORMAL, nullptr, &sound), FMOD_OK);
        FMOD::Channel* channel = nullptr;
        ASSERT_EQ(host.system->playSound(FMOD_CHANNEL_FREE, sound, false, &channel), FMOD_OK);
        // Moves the channel to the innermost group. Its parent is ignoreVolume, so both groups'
        // volumes and mutes act on the sound before it reaches the master's units.
        channel->setChannelGroup(host.useVolume);
        int count = 0;
        host.useVolume->getNumChannels(&count);
        EXPECT_EQ(count, 1);
        FMOD::ChannelGroup* parent = nullptr;
        host.useVolume->getParentGroup(&parent);
        EXPECT_EQ(parent, host.ignoreVolume);

        host.useVolume->setVolume(0.5f);
        host.ignoreVolume->setVolume(0.5f);
        host.Step();
        expected.push_back(x * 0.5f * 0.5f); // nested volumes multiply
        host.ignoreVolume->setMute(true);
        host.Step();
        expected.push_back(0.0f);
        host.ignoreVolume->setMute(false);
        host.useVolume->setVolume(1.0f);
        host.ignoreVolume->setVolume(1.0f);

        FMOD::DSP* doubler = MakeUnit(host.system, &DoubleRead, &record, "Doubler");
        FMOD::DSP* adder = MakeUnit(host.system, &AddRead, nullptr, "Adder");
        FMOD::DSPConnection* toDoubler = nullptr;
        FMOD::DSPConnection* toAdder = nullptr;
        // Each added unit becomes the group's new head, so the signal runs through the doubler
        // first and the adder second. The order of these two calls decides the level: 0.25 x 2 +
        // 0.1 = 0.6, where the other order would give 0.7.
        EXPECT_EQ(host.master->addDSP(doubler, &toDoubler), FMOD_OK);
        EXPECT_EQ(host.master->addDSP(adder, &toAdder), FMOD_OK);
        FMOD::DSP* head = nullptr;
        host.master->getDSPHead(&head);
        EXPECT_EQ(head, adder);
        host.Step();
        expected.push_back(x * 2.0f + 0.1f); // the later unit runs after the earlier one
        // A bypassed unit hands its input on unchanged, so 0.25 + 0.1 = 0.35 remains.
        doubler->setBypass(true);
        host.Step();
        expected.push_back(x + 0.1f);
        doubler->setBypass(false);
        // The mix scales what enters the adder, not what leaves it: 0.5 x 0.25 + 0.1 = 0.225.
        // Scaling the adder's output would give 0.15.
        toAdder->setMix(0.25f);
        host.Step();
        expected.push_back(x * 2.0f * 0.25f + 0.1f);
        toAdder->setMix(1.0f);
        // Unlike bypass, this cuts off the signal through the doubler, while the adder behind it
        // still runs.
        doubler->setActive(false);
        host.Step();
        expected.push_back(0.1f); // an inactive unit feeds nothing
        doubler->setActive(true);
        // Made active again first, so that the next level shows the removal alone. Taking out a
        // unit in the middle joins its neighbours, and the sound reaches the adder directly.
        EXPECT_EQ(doubler->remove(), FMOD_OK);
        host.Step();
        expected.push_back(x + 0.1f);
        // The adder is still in the chain here. Releasing it takes it out, and the last row finds
        // the plain level again.
        adder->release();
        doubler->release();
        host.Step();
        expected.push_back(x);
        sound->release();
    }
    // The doubler never saw more than the bare sound, which shows that it sat before the adder and
    // that the groups were back at full volume.
    EXPECT_EQ(record.largestInput, x);
    const std::vector<int16_t> samples = WavSamples(ReadFile(wavPath));
    ASSERT_EQ(samples.size(), expected.size() * 960 * 2);
    for (size_t row = 0; row < expected.size(); ++row)
        for (size_t f = row * 960; f < (row + 1) * 960; ++f)
        {
            ASSERT_EQ(FrameOf(samples, f).first, Out(expected[row])) << "row " << row << " frame " << f;
            ASSERT_EQ(FrameOf(samples, f).second, Out(expected[row])) << "row " << row << " frame " << f;
        }
}

// A group's channel count follows its channels as they join and leave it,
// and agrees with the channels getChannel reaches.
TEST_F(KitTest, GroupChannelCountsFollowJoinsAndLeaves)
{
    const std::string path = Write("dc.wav", ConstantWav(480));
    KitHost host(wavPath);
    FMOD::Sound* sound = nullptr;
    ASSERT_EQ(host.system->createSound(path.c_str(), FMOD_CREATESAMPLE | FMOD_LOOP_NORMAL, nullptr, &sound), FMOD_OK);
    FMOD::ChannelGroup* a = nullptr;
    FMOD::ChannelGroup* b = nullptr;
    ASSERT_EQ(host.system->createChannelGroup("A", &a), FMOD_OK);
    ASSERT_EQ(host.system->createChannelGroup("B", &b), FMOD_OK);
    FMOD::Channel* first = nullptr;
    FMOD::Channel* second = nullptr;
    // A unit can be the source of a channel too, so the counts are checked for playDSP as well as
    // for playSound.
    FMOD::DSP* played = MakeUnit(host.system, &AddRead, nullptr, "Played");
    FMOD::Channel* third = nullptr;
    // Captures the group pointers by reference, so setting a to null after its release makes later
    // calls pass over it.
    const auto counts = [&](const char* step, int master, int inA, int inB)
    {
        for (auto [group, expected] : {std::pair{host.master, master}, std::pair{a, inA}, std::pair{b, inB}})
        {
            if (group == nullptr) // released
                continue;
            int count = -1;
            ASSERT_EQ(group->getNumChannels(&count), FMOD_OK);
            EXPECT_EQ(count, expected) << step;
            FMOD::Channel* channel = nullptr;
            // The last valid index is one below the count, and the count itself is already out of
            // range. For an empty group the first call asks for index -1, which is refused as
            // well.
            EXPECT_EQ(group->getChannel(expected - 1, &channel), expected > 0 ? FMOD_OK : FMOD_ERR_INVALID_PARAM) << step;
            EXPECT_EQ(group->getChannel(expected, &channel), FMOD_ERR_INVALID_PARAM) << step;
        }
    };
    counts("none", 0, 0, 0);
    ASSERT_EQ(host.system->playSound(FMOD_CHANNEL_FREE, sound, false, &first), FMOD_OK);
    ASSERT_EQ(host.system->playSound(FMOD_CHANNEL_FREE, sound, false, &second), FMOD_OK);
    ASSERT_EQ(host.system->playDSP(FMOD_CHANNEL_FREE, played, false, &third), FMOD_OK);
    counts("three played", 3, 0, 0);
    // The master's count falls to 0 with these moves, so a count covers the channels directly in a
    // group and not those in the groups below it.
    first->setChannelGroup(a);
    second->setChannelGroup(a);
    third->setChannelGroup(b);
    counts("moved", 0, 2, 1);
    // Joining the group it is already in must leave the channel counted once.
    first->setChannelGroup(a);
    counts("moved to its own group", 0, 2, 1);
    first->stop();
    // A stopped channel stays in its group until the next update retires it, so A still counts two
    // here.
    counts("stopped, before the update", 0, 2, 1);
    host.Step();
    counts("stopped", 0, 1, 1);
    // The channel left in A isn't stopped but moves up to the master, whose count becomes 1.
    a->release();
    a = nullptr;
    counts("group released", 1, 0, 1);
    // Releasing a source ends its channel at once, so B is empty without a step in between. The
    // release of the sound below does the same for the master.
    played->release();
    counts("played unit released", 1, 0, 0);
    sound->release();
    counts("sound released", 0, 0, 0);
    b->release();
}

namespace
{
FMOD_RESULT CaptureRead(FMOD_DSP_STATE* state, float* in, float* out, unsigned int length, int, int outchannels)
{
    // Collects the mix as floats, before the output makes 16-bit values of it, so rounding can't
    // hide a small difference. The input is copied on, as the unit would otherwise leave its
    // output unwritten.
    std::vector<float>& captured = *static_cast<std::vector<float>*>(state->plugindata);
    const size_t count = static_cast<size_t>(length) * outchannels;
    captured.insert(captured.end(), in, in + count);
    std::memcpy(out, in, count * sizeof(float));
    return FMOD_OK;
}

struct ResampleCase
{
    int channels;
    int rate;
    float frequency; // the channel's playback rate
    bool looping;
    // Both points are frames that belong to the loop, and they are used only when looping is set.
    // Pan runs from -1, left, to 1, right.
    unsigned int loopStart, loopEnd;
    float volume, pan;
};

// The mixer's arithmetic written out: 32.32 positions, linear interpolation
// towards the next frame (the loop start after the loop's end, silence after
// the sound's end), a gain per side, summed onto silence.
std::vector<float> ResampleReference(const std::vector<float>& source, const ResampleCase& c, size_t frames)
{
    const uint64_t sourceFrames = source.size() / c.channels;
    // The last frame that may be played, itself included: the loop end, or frame 999 of a
    // 1,000-frame sound.
    const uint64_t last = c.looping ? c.loopEnd : sourceFrames - 1;
    const double rate = static_cast<double>(c.frequency) / kRate;
    // The step per output frame, rounded to the nearest 32.32 value. At 44,100 Hz the rate is
    // 0.91875, which makes 3,946,001,203.
    const uint64_t step = static_cast<uint64_t>(rate * 4294967296.0 + 0.5);
    // Panning lowers only the far side. With pan -0.3 and volume 0.7 the left keeps 0.7 and the
    // right gets 0.7 x 0.7 = 0.49. At the centre both sides are at full volume.
    const float left = std::min(1.0f, 1.0f - c.pan) * c.volume;
    const float right = std::min(1.0f, 1.0f + c.pan) * c.volume;
    std::vector<float> out(frames * 2, 0.0f);
    uint64_t position = 0;
    // A sound that doesn't loop leaves once its position passes the last frame, and the rest of
    // the output stays at zero.
    for (size_t f = 0; f < frames && (position >> 32) <= last; ++f)
    {
        const uint64_t index = position >> 32;
        // The low 32 bits are the way to the next frame: 0x80000000 gives 0.5. The cast drops the
        // whole frames.
        const float fraction = static_cast<float>(static_cast<uint32_t>(position) * (1.0 / 4294967296.0));
        const bool hasNext = index < last || c.looping;
        const uint64_t next = index < last ? index + 1 : c.loopStart;
        float value[2];
        for (int ch = 0; ch < 2; ++ch)
        {
            // A mono source is read from channel 0 for both sides.
            const int from = c.channels == 1 ? 0 : ch;
            const float a = source[index * c.channels + from];
            const float b = hasNext ? source[next * c.channels + from] : 0.0f;
            // The form of this expression matters, because the results are compared for equality:
            // an equal formula in another order may round differently.
            value[ch] = a + (b - a) * fraction;
        }
        out[f * 2] = 0.0f + value[0] * left;
        out[f * 2 + 1] = 0.0f + value[1] * right;
        position += step;
        // A loop rather than a single subtraction, since a step can pass a short loop by more than
        // its length. With frames 10 and 11 and a step of 2.08, position 11.99 becomes 14.07, then
        // 12.07, still past the end, then 10.07.
        while (c.looping && (position >> 32) > last)
            position -= (last - c.loopStart + 1) << 32;
    }
    return out;
}
} // namespace

// Sounds at other rates than the output's, looping over loop points or
// running out, reach the mix as linear interpolation computes them.
TEST_F(KitTest, ResampledVoicesInterpolateLinearly)
{
    const ResampleCase cases[] = {
        {1, 44100, 44100.0f, true, 100, 899, 0.7f, -0.3f}, // the common case: 44.1 kHz into 48 kHz
        {2, 44100, 44100.0f, false, 0, 0, 0.9f, 0.25f},    // runs out inside a block
        {1, 22050, 22050.0f, true, 0, 999, 1.0f, 0.0f},    // the whole sound loops
        {1, 44100, 100000.0f, true, 10, 11, 0.5f, 0.6f},   // steps past a two-frame loop by more than its length
        {2, 44100, 96000.0f, true, 500, 999, 0.8f, -1.0f}, // a whole step of two frames
        {1, 48000, 48000.0f, false, 0, 0, 0.6f, 0.1f},     // no resampling at all
    };
    // Four steps, 3,840 frames, are enough for each case to reach its end or wrap round. The
    // slowest, 22,050 Hz, needs about 2,177 frames for its 1,000.
    constexpr size_t kFrames = 4 * 960;
    for (const ResampleCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.channels << " channels at " << c.rate << " Hz played at " << c.frequency);
        const std::vector<float> source = As16Bit(Tone(1000, c.channels, c.rate));
        const std::string path = Write("resampled.wav", FMOD::EncodeWav(source, c.channels, c.rate, FMOD_SOUND_FORMAT_PCM16));
        std::vector<float> captured;
        {
            KitHost host(wavPath);
            ASSERT_EQ(host.initResult, FMOD_OK);
            // Added to the master before the sound starts, so the first captured frame is the
            // sound's first and lines up with the reference.
            FMOD::DSP* capture = MakeUnit(host.system, &CaptureRead, &captured, "Capture");
            ASSERT_EQ(host.master->addDSP(capture, nullptr), FMOD_OK);
            FMOD::Sound* sound = nullptr;
            const FMOD_MODE loop = c.looping ? FMOD_LOOP_NORMAL : FMOD_LOOP_OFF;
            ASSERT_EQ(host.system->createSound(path.c_str(), FMOD_CREATESAMPLE | FMOD_2D | loop, nullptr, &sound), FMOD_OK);
            if (c.looping)
            {
                ASSERT_EQ(sound->setLoopPoints(c.loopStart, FMOD_TIMEUNIT_PCM, c.loopEnd, FMOD_TIMEUNIT_PCM), FMOD_OK);
            }
            FMOD::Channel* channel = nullptr;
            // Paused until frequency, volume and pan are set, because the reference uses them from
            // frame 0 on.
            ASSERT_EQ(host.system->playSound(FMOD_CHANNEL_FREE, sound, true, &channel), FMOD_OK);
            EXPECT_EQ(channel->setFrequency(c.frequency), FMOD_OK);
            EXPECT_EQ(channel->setVolume(c.volume), FMOD_OK);
            EXPECT_EQ(channel->setPan(c.pan), FMOD_OK);
            EXPECT_EQ(channel->setPaused(false), FMOD_OK);
            for (size_t step = 0; step < kFrames / 960; ++step)
                host.Step();
            capture->release();
            sound->release();
        }
        const std::vector<float> expected = ResampleReference(source, c, kFrames);
        // The sizes must agree before the loop below indexes both. Samples are interleaved, so
        // index 7 is the right side of frame 3.
        ASSERT_EQ(captured.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
            ASSERT_EQ(captured[i], expected[i]) << "frame " << i / 2 << (i % 2 ? " right" : " left");
    }
}

// One looping channel is moved from row to row, one step each, and the left and right levels of
// each step are compared with gains worked out by hand.
TEST_F(KitTest, ThreeDimensionalPlacement)
{
    const std::string path = Write("dc.wav", ConstantWav(480));
    const float x = 0.25f;
    struct Row
    {
        const char* name;
        FMOD_VECTOR position;
        float rolloff;
        // 1 places the sound fully in space. 0 plays it as a 2D sound, which drops both direction
        // and rolloff: that row expects full level on both sides although its rolloff is 0.5.
        float panLevel;
        float left;
        float right;
    };
    const Row rows[] = {
        {"ahead, rolloff 0.5", {0, 0, 5}, 0.5f, 1.0f, x * 0.5f, x * 0.5f},      {"to the right", {10, 0, 0}, 1.0f, 1.0f, 0.0f, x},
        {"to the left, half rolloff", {-10, 0, 0}, 0.5f, 1.0f, x * 0.5f, 0.0f}, {"pan level 0", {10, 0, 0}, 0.5f, 0.0f, x, x},
        {"behind its cone", {0, 0, 5}, 1.0f, 1.0f, x * 0.5f, x * 0.5f},
    };
    {
        KitHost host(wavPath);
        host.system->set3DRolloffCallback(&FixedRolloff);
        // The listener stands at the origin, looks along +z and has +y above, so +x is to the
        // right.
        const FMOD_VECTOR origin{0, 0, 0}, forward{0, 0, 1}, up{0, 1, 0};
        host.system->set3DListenerAttributes(0, &origin, &origin, &forward, &up);
        FMOD::Sound* sound = nullptr;
        ASSERT_EQ(host.system->createSound(path.c_str(), FMOD_CREATESAMPLE | FMOD_LOOP_NORMAL | FMOD_3D, nullptr, &sound), FMOD_OK);
        FMOD::Channel* channel = nullptr;
        ASSERT_EQ(host.system->playSound(FMOD_CHANNEL_FREE, sound, false, &channel), FMOD_OK);
        for (const Row& row : rows)
        {
            s_Rolloff = row.rolloff;
            // The cone settings stay on the channel once made, so this row has to be the last. The
            // sound at z = 5 faces +z, which puts the listener 180 degrees off its axis, where the
            // outside volume of 0.5 applies.
            if (std::strcmp(row.name, "behind its cone") == 0)
            {
                // Facing away from the listener: outside a 90-degree cone, at half volume.
                FMOD_VECTOR away{0, 0, 1};
                channel->set3DConeSettings(60.0f, 90.0f, 0.5f);
                channel->set3DConeOrientation(&away);
            }
            channel->set3DAttributes(&row.position, nullptr);
            channel->set3DPanLevel(row.panLevel);
            host.Step();
        }
        sound->release();
    }
    const std::vector<int16_t> samples = WavSamples(ReadFile(wavPath));
    for (size_t r = 0; r < std::size(rows); ++r)
    {
        SCOPED_TRACE(rows[r].name);
        // Reads one frame near the middle of each step, so the result doesn't depend on how the
        // change from one row to the next is made.
        EXPECT_EQ(FrameOf(samples, r * 960 + 500).first, Out(rows[r].left));
        EXPECT_EQ(FrameOf(samples, r * 960 + 500).second, Out(rows[r].right));
    }
}

TEST_F(KitTest, AReverbSendOfMinus10000IsSilent)
{
    const std::string path = Write("tone.wav", FMOD::EncodeWav(As16Bit(Tone(4800, 1, kRate)), 1, kRate, FMOD_SOUND_FORMAT_PCM16));
    std::vector<int16_t> outputs[3];
    // Room is in hundredths of a decibel, so -10,000 is -100 dB, which counts as silence, and 0 is
    // full level. The last entry belongs to the run without a reverb.
    const int sends[] = {-10000, 0, 0};
    for (int run = 0; run < 3; ++run)
    {
        {
            KitHost host(wavPath);
            FMOD::Reverb* reverb = nullptr;
            if (run < 2)
            {
                ASSERT_EQ(host.system->createReverb(&reverb), FMOD_OK);
                const FMOD_VECTOR at{0, 0, 0};
                reverb->setProperties(&FMOD::ReverbPreset(7));
                reverb->set3DAttributes(&at, 10.0f, 20.0f);
            }
            FMOD::Sound* sound = nullptr;
            ASSERT_EQ(host.system->createSound(path.c_str(), FMOD_CREATESAMPLE | FMOD_LOOP_OFF, nullptr, &sound), FMOD_OK);
            FMOD::Channel* channel = nullptr;
            ASSERT_EQ(host.system->playSound(FMOD_CHANNEL_FREE, sound, false, &channel), FMOD_OK);
            FMOD_REVERB_CHANNELPROPERTIES send{};
            // The current properties are read first so that only the room level changes when they
            // are set again.
            channel->getReverbProperties(&send);
            send.Room = sends[run];
            channel->setReverbProperties(&send);
            // Eight steps are 7,680 frames for a tone of 4,800, which leaves 2,880 frames for a
            // reverb tail to show up in.
            for (int i = 0; i < 8; ++i)
                host.Step();
            sound->release();
            if (reverb)
                reverb->release();
        }
        outputs[run] = WavSamples(ReadFile(wavPath));
    }
    // Run 2 has no reverb: the dry sound alone.
    EXPECT_EQ(outputs[0], outputs[2]);
    // The counter-check: with the send at full level the reverb is heard. Without it, a reverb
    // that never sounded would pass the comparison above.
    EXPECT_NE(outputs[1], outputs[2]);
}

TEST_F(KitTest, OutputsAndDrivers)
{
    {
        // No driver: the engine picks the no-sound output, whose clock advances.
        KitHost host("");
        ASSERT_EQ(host.initResult, FMOD_OK);
        FMOD_OUTPUTTYPE output = FMOD_OUTPUTTYPE_AUTODETECT;
        host.system->getOutput(&output);
        EXPECT_EQ(output, FMOD_OUTPUTTYPE_NOSOUND);
        for (int i = 0; i < 3; ++i)
            host.Step();
        unsigned int hi = 0, lo = 0;
        host.system->getDSPClock(&hi, &lo);
        // Three steps of 960 frames. The clock moves on without a device, so timing that relies on
        // it still works.
        EXPECT_EQ(lo, 2880u);
    }
    {
        // The folder doesn't exist, so the WAV can't be created and init fails. The same system
        // then has to accept another output and start.
        KitHost host(folder + "/no/such/folder/out.wav");
        EXPECT_EQ(host.initResult, FMOD_ERR_OUTPUT_INIT);
        // The engine's fallback: the no-sound output.
        EXPECT_EQ(host.system->setOutput(FMOD_OUTPUTTYPE_NOSOUND), FMOD_OK);
        EXPECT_EQ(host.system->init(512, 0, nullptr), FMOD_OK);
    }
    {
        KitHost host(wavPath);
        // The counter is global, so it is reset before the callback is registered.
        s_DeviceCalls = 0;
        host.system->setCallback(&CountDevice);
        host.Step();
        // A driver change made outside the system is noticed at its next update. The count is
        // still 0 right after the call and 1 after the step.
        FMOD::Host_SetDrivers(FMOD::HostOutput::None, nullptr);
        EXPECT_EQ(s_DeviceCalls, 0);
        host.Step();
        EXPECT_EQ(s_DeviceCalls, 1);
        int drivers = 1;
        host.system->getNumDrivers(&drivers);
        EXPECT_EQ(drivers, 0);
        // The change is reported once, not at each update while the list stays as it is.
        host.Step();
        EXPECT_EQ(s_DeviceCalls, 1);
    }
    // The chosen output belongs to the program and not to a system, so it is set back to none
    // before the test ends.
    FMOD::Host_SetOutput(FMOD::HostOutput::None, nullptr);
    EXPECT_STREQ(FMOD::ErrorString(96), "Unknown error.");
    for (FMOD_RESULT code = 0; code <= FMOD_ERR_LAST; ++code)
        EXPECT_STRNE(FMOD::ErrorString(code), "Unknown error.") << code;
}

TEST_F(KitTest, EveryAllocationGoesThroughTheCallbacks)
{
    int live = -1;
    // The allocator may only be changed while no block is held, or memory from one allocator would
    // be handed to the other's free function.
    FMOD::Memory_GetStats(&live, nullptr);
    ASSERT_EQ(live, 0);
    ASSERT_EQ(FMOD::Memory_Initialize(nullptr, 0, &CountingAlloc, &CountingRealloc, &CountingFree, FMOD_MEMORY_ALL), FMOD_OK);
    KitMemoryCounts() = MemoryCounts{};
    const std::string wav = Write("tone.wav", ConstantWav(4800));
    const std::string ogg = Write("tone.ogg", EncodeVorbis(Tone(4800, 1, kRate), 1, kRate));
    {
        KitHost host(wavPath);
        std::vector<FMOD::Sound*> sounds;
        // The three modes use memory differently: decoded samples, compressed data, and a stream's
        // file and decode buffers. Together they reach the memory types checked below.
        for (const auto& [file, mode] :
             {std::pair{wav, FMOD_CREATESAMPLE}, std::pair{ogg, FMOD_CREATECOMPRESSEDSAMPLE}, std::pair{ogg, FMOD_CREATESTREAM}})
        {
            FMOD::Sound* sound = nullptr;
            ASSERT_EQ(host.system->createSound(file.c_str(), mode, nullptr, &sound), FMOD_OK);
            FMOD::Channel* channel = nullptr;
            host.system->playSound(FMOD_CHANNEL_FREE, sound, false, &channel);
            sounds.push_back(sound);
        }
        FMOD::DSP* lowpass = nullptr;
        host.system->createDSPByType(FMOD_DSP_TYPE_LOWPASS, &lowpass);
        host.master->addDSP(lowpass, nullptr);
        FMOD::Reverb* reverb = nullptr;
        host.system->createReverb(&reverb);
        host.Step();
        // Sounds, channels, units and the reverb are left for close to free.
    }
    const MemoryCounts& counts = KitMemoryCounts();
    // Read after the host's scope has ended, so zero means that blocks the test never released
    // itself were given back by the shutdown.
    EXPECT_EQ(counts.live, 0);
    EXPECT_GT(counts.byType[FMOD_MEMORY_NORMAL], 0);
    EXPECT_GT(counts.byType[FMOD_MEMORY_STREAM_FILE], 0);
    EXPECT_GT(counts.byType[FMOD_MEMORY_STREAM_DECODE], 0);
    EXPECT_GT(counts.byType[FMOD_MEMORY_SAMPLEDATA], 0);
    EXPECT_GT(counts.byType[FMOD_MEMORY_DSP_OUTPUTBUFFER], 0);
    // Null callbacks bring back the default allocator. That is allowed here because nothing is
    // live, and later tests must not go on using the counting functions.
    EXPECT_EQ(FMOD::Memory_Initialize(nullptr, 0, nullptr, nullptr, nullptr, FMOD_MEMORY_ALL), FMOD_OK);
}

namespace
{
// A script clip's reader: a ramp of value index / 4096, counting its calls.
struct UserClip
{
    int reads = 0;
    // The frame the next read starts at. It carries the ramp over from one call to the next,
    // however large the kit's requests are.
    unsigned int next = 0;
    unsigned int seeks = 0;
};
UserClip s_UserClip;

FMOD_RESULT UserRead(FMOD_SOUND*, void* data, unsigned int bytes)
{
    s_UserClip.reads++;
    float* out = static_cast<float*>(data);
    // The clip is mono float, so four bytes are one frame. The ramp starts over after 4,096
    // frames.
    for (unsigned int i = 0; i < bytes / 4; ++i)
        out[i] = static_cast<float>((s_UserClip.next + i) % 4096) / 4096.0f;
    s_UserClip.next += bytes / 4;
    return FMOD_OK;
}

FMOD_RESULT UserSeek(FMOD_SOUND*, int, unsigned int position, FMOD_TIMEUNIT)
{
    s_UserClip.seeks++;
    // The position is taken as a frame number, so the reads after a seek go on from there.
    s_UserClip.next = position;
    return FMOD_OK;
}

FMOD_RESULT ConstantRead(FMOD_DSP_STATE*, float*, float* out, unsigned int length, int, int outchannels)
{
    // Ignores its input and writes a constant, which lets the unit act as a source with nothing
    // connected to it.
    for (unsigned int i = 0; i < length * static_cast<unsigned int>(outchannels); ++i)
        out[i] = 0.125f;
    return FMOD_OK;
}
} // namespace

// Script clips (user sounds) in sample and stream modes, a raw sound and a
// DSP played as a channel land in the output as their readers give them.
TEST_F(KitTest, UserRawAndUnitSources)
{
    // Exactly two steps, so the sources fill the output from the first frame to the last.
    const size_t frames = 1920;
    std::vector<float> ramp(frames);
    for (size_t i = 0; i < frames; ++i)
        ramp[i] = static_cast<float>(i % 4096) / 4096.0f;
    for (FMOD_MODE mode : {FMOD_CREATESAMPLE, FMOD_CREATESTREAM})
    {
        SCOPED_TRACE(testing::Message() << "mode 0x" << std::hex << mode);
        // Reset before createSound, which may already call the reader or the seek function.
        s_UserClip = UserClip{};
        {
            KitHost host(wavPath);
            FMOD_CREATESOUNDEXINFO info{};
            info.cbsize = 216;
            // The length is in bytes: 1,920 mono float frames make 7,680.
            info.length = static_cast<unsigned int>(frames * 4);
            info.numchannels = 1;
            info.defaultfrequency = kRate;
            info.format = FMOD_SOUND_FORMAT_PCMFLOAT;
            info.pcmreadcallback = &UserRead;
            info.pcmsetposcallback = &UserSeek;
            FMOD::Sound* sound = nullptr;
            // With FMOD_OPENUSER the first argument is a name and no file is opened. The samples
            // come from the read callback.
            ASSERT_EQ(host.system->createSound("script clip", FMOD_OPENUSER | mode | FMOD_LOOP_OFF, &info, &sound), FMOD_OK);
            FMOD::Channel* channel = nullptr;
            ASSERT_EQ(host.system->playSound(FMOD_CHANNEL_FREE, sound, false, &channel), FMOD_OK);
            host.Step();
            host.Step();
            sound->release();
        }
        EXPECT_GT(s_UserClip.reads, 0);
        EXPECT_EQ(WavSamples(ReadFile(wavPath)), Expected(ramp, 1, frames));
    }
    // A raw sound: the file's bytes in the extra info's format.
    std::vector<uint8_t> raw;
    for (size_t i = 0; i < frames; ++i)
    {
        // The largest value is 1,919 x 8 = 15,352, which fits 16 bits. The low byte is written
        // first: frame 100 holds 800, or 0x0320, stored as 0x20, 0x03.
        const int16_t v = static_cast<int16_t>(i * 8);
        raw.push_back(static_cast<uint8_t>(v));
        raw.push_back(static_cast<uint8_t>(v >> 8));
    }
    const std::string rawPath = Write("raw.pcm", raw);
    std::vector<float> rawFrames(frames);
    for (size_t i = 0; i < frames; ++i)
        rawFrames[i] = static_cast<int16_t>(i * 8) / 32768.0f;
    {
        KitHost host(wavPath);
        FMOD_CREATESOUNDEXINFO info{};
        // Raw data has no header, so channel count, rate and format have to come from here.
        info.numchannels = 1;
        info.defaultfrequency = kRate;
        info.format = FMOD_SOUND_FORMAT_PCM16;
        FMOD::Sound* sound = nullptr;
        ASSERT_EQ(host.system->createSound(rawPath.c_str(), FMOD_OPENRAW | FMOD_CREATESAMPLE | FMOD_LOOP_OFF, &info, &sound), FMOD_OK);
        FMOD::Channel* channel = nullptr;
        ASSERT_EQ(host.system->playSound(FMOD_CHANNEL_FREE, sound, false, &channel), FMOD_OK);
        host.Step();
        host.Step();
        sound->release();
    }
    EXPECT_EQ(WavSamples(ReadFile(wavPath)), Expected(rawFrames, 1, frames));
    // A unit played as a channel, as script filters are, at half volume.
    {
        KitHost host(wavPath);
        FMOD_DSP_DESCRIPTION description{};
        description.read = &ConstantRead;
        FMOD::DSP* dsp = nullptr;
        ASSERT_EQ(host.system->createDSP(&description, &dsp), FMOD_OK);
        FMOD::Channel* channel = nullptr;
        // Started paused so that the volume already holds for the first frame.
        ASSERT_EQ(host.system->playDSP(FMOD_CHANNEL_FREE, dsp, true, &channel), FMOD_OK);
        channel->setVolume(0.5f);
        channel->setPaused(false);
        host.Step();
        // Releasing the unit ends the channel that plays it at once. The handle is invalid before
        // any update, and the second step is silent.
        dsp->release();
        bool playing = true;
        EXPECT_EQ(channel->isPlaying(&playing), FMOD_ERR_INVALID_HANDLE);
        host.Step();
    }
    const std::vector<int16_t> samples = WavSamples(ReadFile(wavPath));
    ASSERT_EQ(samples.size(), 1920u * 2);
    // Frame 100 lies in the step before the release and frame 1,000 in the one after it. One frame
    // of each is enough, since the source is constant.
    EXPECT_EQ(FrameOf(samples, 100).first, Out(0.125f * 0.5f));
    EXPECT_EQ(FrameOf(samples, 100).second, Out(0.125f * 0.5f));
    EXPECT_EQ(FrameOf(samples, 1000).first, 0);
}
