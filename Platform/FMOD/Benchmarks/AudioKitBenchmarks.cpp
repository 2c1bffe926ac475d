// The kit's mixer and openers against plain loops and the decoding library
// doing the same work, measured in one run so the ratios hold.
//
// Targets, kit over peer: the 32-voice mix at most 1.3x, the Vorbis sample at
// most 1.1x, the WAV sample at most 1.2x. Measured (release, one pinned core
// of a loaded machine, 15 interleaved repetitions, min / median / max of the
// repetitions' ratios): mix 0.89 / 1.03 / 1.11, Vorbis 0.97 / 1.01 / 1.18
// (1.02 at the medians: the seekable open that finds the length), WAV
// 0.85 / 0.96 / 1.11.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <vorbis/vorbisfile.h>

#include "Platform/FMOD/FMOD.h"
#include "Platform/FMOD/Tests/Common/SoundFixtures.h"
#include "Platform/FMOD/WavWriter.h"

using namespace AudioKitFixtures;

namespace
{
constexpr int kVoices = 32;
constexpr unsigned int kFrames = 1024;
constexpr int kSourceRate = 44100;
constexpr int kOutputRate = 48000;

const std::string& BenchFolder()
{
    static const std::string folder = TemporaryFolder("bench");
    return folder;
}

FMOD_RESULT PassThrough(FMOD_DSP_STATE*, float* in, float* out, unsigned int length, int, int outchannels)
{
    std::memcpy(out, in, sizeof(float) * length * outchannels);
    return FMOD_OK;
}

std::vector<float> MonoTone16(int frames)
{
    return As16Bit(Tone(frames, 1, kSourceRate));
}

// 32 voices of 16-bit mono 44.1 kHz through channels, two groups and one unit
// on the master, into 48 kHz stereo blocks of 1,024 frames.
void BM_KitMix32Voices(benchmark::State& state)
{
    const std::string path = BenchFolder() + "/voice.wav";
    WriteFile(path, FMOD::EncodeWav(MonoTone16(kSourceRate), 1, kSourceRate, FMOD_SOUND_FORMAT_PCM16));
    FMOD::Host_SetOutput(FMOD::HostOutput::None, nullptr);
    SteppedClock clock;
    FMOD::Host_SetClock(&SteppedClock::Read, &clock);
    FMOD::System* system = nullptr;
    FMOD::System_Create(&system);
    system->setOutput(FMOD_OUTPUTTYPE_NOSOUND);
    system->setDSPBufferSize(kFrames, 4);
    system->setSoftwareFormat(kOutputRate, FMOD_SOUND_FORMAT_PCMFLOAT, 0, 8, FMOD_DSP_RESAMPLER_LINEAR);
    system->setSoftwareChannels(kVoices);
    system->init(64, 0, nullptr);
    FMOD::ChannelGroup* master = nullptr;
    FMOD::ChannelGroup* outer = nullptr;
    FMOD::ChannelGroup* inner = nullptr;
    system->getMasterChannelGroup(&master);
    system->createChannelGroup("outer", &outer);
    system->createChannelGroup("inner", &inner);
    outer->addGroup(inner);
    FMOD_DSP_DESCRIPTION description{};
    description.read = &PassThrough;
    FMOD::DSP* unit = nullptr;
    system->createDSP(&description, &unit);
    master->addDSP(unit, nullptr);
    FMOD::Sound* sound = nullptr;
    system->createSound(path.c_str(), FMOD_CREATESAMPLE | FMOD_LOOP_NORMAL | FMOD_2D, nullptr, &sound);
    for (int v = 0; v < kVoices; ++v)
    {
        FMOD::Channel* channel = nullptr;
        system->playSound(FMOD_CHANNEL_FREE, sound, false, &channel);
        channel->setChannelGroup(inner);
        channel->setVolume(0.5f + v * 0.01f);
        channel->setPan(-0.5f + v / 32.0f);
    }
    for (auto _ : state)
    {
        clock.seconds += static_cast<double>(kFrames) / kOutputRate;
        system->update();
    }
    state.SetItemsProcessed(state.iterations() * kVoices * kFrames);
    system->release();
    FMOD::Host_SetClock(nullptr, nullptr);
}
// The mix runs on the kit's mixer thread: the caller's CPU time would not count it.
BENCHMARK(BM_KitMix32Voices)->UseRealTime();

// The same arithmetic as a plain loop: linear interpolation, two gains, sum.
void BM_PlainMix32Voices(benchmark::State& state)
{
    const std::vector<float> source = MonoTone16(kSourceRate);
    std::vector<float> out(kFrames * 2);
    uint64_t positions[kVoices] = {};
    const uint64_t step = static_cast<uint64_t>(static_cast<double>(kSourceRate) / kOutputRate * 4294967296.0 + 0.5);
    const uint64_t length = static_cast<uint64_t>(source.size()) << 32;
    for (auto _ : state)
    {
        std::fill(out.begin(), out.end(), 0.0f);
        for (int v = 0; v < kVoices; ++v)
        {
            const float pan = -0.5f + v / 32.0f;
            const float gain = 0.5f + v * 0.01f;
            const float left = std::min(1.0f, 1.0f - pan) * gain;
            const float right = std::min(1.0f, 1.0f + pan) * gain;
            uint64_t position = positions[v];
            for (unsigned int f = 0; f < kFrames; ++f)
            {
                const size_t i = static_cast<size_t>(position >> 32);
                const float fraction = static_cast<float>(static_cast<uint32_t>(position) * (1.0 / 4294967296.0));
                const float a = source[i];
                const float b = source[i + 1 < source.size() ? i + 1 : 0];
                const float value = a + (b - a) * fraction;
                out[f * 2] += value * left;
                out[f * 2 + 1] += value * right;
                position += step;
                if (position >= length)
                    position -= length;
            }
            positions[v] = position;
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVoices * kFrames);
}
BENCHMARK(BM_PlainMix32Voices);

struct KitForOpens
{
    KitForOpens()
    {
        FMOD::Host_SetOutput(FMOD::HostOutput::None, nullptr);
        FMOD::System_Create(&system);
        system->setOutput(FMOD_OUTPUTTYPE_NOSOUND);
        system->init(32, 0, nullptr);
    }
    ~KitForOpens() { system->release(); }
    FMOD::System* system = nullptr;
};

const std::vector<uint8_t>& TenSecondVorbis()
{
    static const std::vector<uint8_t> bytes = EncodeVorbis(Tone(10 * kSourceRate, 1, kSourceRate), 1, kSourceRate);
    return bytes;
}

// A sound's bytes in memory. The kit reads them through the sound's own file
// callbacks, so its reads are memcpy, as its peers' are: the pairs then
// measure the kit, not the operating system's file reads.
struct MemoryFile
{
    const std::vector<uint8_t>* bytes;
    size_t position;
};

size_t BenchMemoryRead(void* buffer, size_t size, void* self)
{
    MemoryFile& file = *static_cast<MemoryFile*>(self);
    const size_t bytes = std::min(size, file.bytes->size() - file.position);
    std::memcpy(buffer, file.bytes->data() + file.position, bytes);
    file.position += bytes;
    return bytes;
}

FMOD_RESULT BenchFileOpen(const char*, int, unsigned int* size, void** handle, void** user)
{
    MemoryFile* file = static_cast<MemoryFile*>(*user);
    file->position = 0;
    *size = static_cast<unsigned int>(file->bytes->size());
    *handle = file;
    return FMOD_OK;
}

FMOD_RESULT BenchFileClose(void*, void*)
{
    return FMOD_OK;
}

FMOD_RESULT BenchFileRead(void* handle, void* buffer, unsigned int size, unsigned int* read, void*)
{
    *read = static_cast<unsigned int>(BenchMemoryRead(buffer, size, handle));
    return *read < size ? FMOD_ERR_FILE_EOF : FMOD_OK;
}

FMOD_RESULT BenchFileSeek(void* handle, unsigned int position, void*)
{
    MemoryFile& file = *static_cast<MemoryFile*>(handle);
    if (position > file.bytes->size())
        return FMOD_ERR_FILE_COULDNOTSEEK;
    file.position = position;
    return FMOD_OK;
}

// A 10 s sound of the given bytes opened as a sample: the decoding at open.
void KitOpenSample(benchmark::State& state, const std::vector<uint8_t>& bytes)
{
    KitForOpens kit;
    MemoryFile file{&bytes, 0};
    FMOD_CREATESOUNDEXINFO info{};
    info.cbsize = sizeof(info);
    info.useropen = &BenchFileOpen;
    info.userclose = &BenchFileClose;
    info.userread = &BenchFileRead;
    info.userseek = &BenchFileSeek;
    info.userdata = &file;
    for (auto _ : state)
    {
        FMOD::Sound* sound = nullptr;
        kit.system->createSound("ten", FMOD_CREATESAMPLE, &info, &sound);
        benchmark::DoNotOptimize(sound);
        sound->release();
    }
}

void BM_KitOpenVorbisSample(benchmark::State& state)
{
    KitOpenSample(state, TenSecondVorbis());
}
BENCHMARK(BM_KitOpenVorbisSample)->Unit(benchmark::kMillisecond);

size_t BenchVorbisRead(void* buffer, size_t size, size_t count, void* self)
{
    return BenchMemoryRead(buffer, size * count, self) / size;
}

// libvorbisfile's ov_read_float into a buffer, the bytes already in memory.
void BM_VorbisFileReadFloat(benchmark::State& state)
{
    const std::vector<uint8_t>& bytes = TenSecondVorbis();
    std::vector<float> out;
    for (auto _ : state)
    {
        MemoryFile memory{&bytes, 0};
        OggVorbis_File file;
        ov_callbacks callbacks = {&BenchVorbisRead, nullptr, nullptr, nullptr};
        ov_open_callbacks(&memory, &file, nullptr, 0, callbacks);
        out.clear();
        out.reserve(10 * kSourceRate);
        int section = 0;
        float** planes = nullptr;
        long got = 0;
        while ((got = ov_read_float(&file, &planes, 4096, &section)) > 0)
            out.insert(out.end(), planes[0], planes[0] + got);
        ov_clear(&file);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_VorbisFileReadFloat)->Unit(benchmark::kMillisecond);

const std::vector<uint8_t>& TenSecondWav()
{
    static const std::vector<uint8_t> bytes =
        FMOD::EncodeWav(Tone(10 * kSourceRate, 1, kSourceRate), 1, kSourceRate, FMOD_SOUND_FORMAT_PCM16);
    return bytes;
}

void BM_KitOpenWavSample(benchmark::State& state)
{
    KitOpenSample(state, TenSecondWav());
}
BENCHMARK(BM_KitOpenWavSample)->Unit(benchmark::kMicrosecond);

// memcpy of the bytes plus the 16-bit to float conversion.
void BM_CopyAndConvertWav(benchmark::State& state)
{
    const std::vector<uint8_t>& bytes = TenSecondWav();
    std::vector<uint8_t> copy(bytes.size());
    std::vector<float> out((bytes.size() - 44) / 2);
    for (auto _ : state)
    {
        std::memcpy(copy.data(), bytes.data(), bytes.size());
        const uint8_t* data = copy.data() + 44;
        for (size_t i = 0; i < out.size(); ++i)
        {
            int16_t sample;
            std::memcpy(&sample, data + i * 2, 2);
            out[i] = sample / 32768.0f;
        }
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_CopyAndConvertWav)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
