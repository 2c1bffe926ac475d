#pragma once

// Sounds our own code makes for the kit's tests, seeds and benchmarks, the
// reference decodes they are compared with, and a host that starts the kit in
// the engine's order on a stepped clock.

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "Platform/FMOD/FMOD.h"

namespace AudioKitFixtures
{
// A deterministic tone: sine plus a little of its third harmonic, per channel
// a different pitch, at the given amplitude.
std::vector<float> Tone(int frames, int channels, int rate, float amplitude = 0.5f);
// Frames quantised to 16 bits and read back, as a 16-bit WAV holds them.
std::vector<float> As16Bit(const std::vector<float>& samples);

// Ogg Vorbis of the samples, encoded with libvorbisenc at quality 0.4 and a
// fixed stream serial, so the bytes are the same on every run.
std::vector<uint8_t> EncodeVorbis(const std::vector<float>& interleaved, int channels, int rate);
// Silent MPEG-1 Layer III frames, mono, 44.1 kHz, 128 kbit/s.
std::vector<uint8_t> SilentMpeg(int frames);

// What libvorbisfile's ov_read_float and libmpg123 give for the bytes.
std::vector<float> DecodeVorbisReference(const std::vector<uint8_t>& bytes, int& channels);
std::vector<float> DecodeMpegReference(const std::vector<uint8_t>& bytes, int& channels);

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> ReadFile(const std::string& path);
// A fresh folder under the system's temporary folder.
std::string TemporaryFolder(const char* name);

// The 16-bit stereo frames of a WAV the kit wrote, after its 44-byte header.
std::vector<int16_t> WavSamples(const std::vector<uint8_t>& wav);

// The engine's file callbacks over plain files, counting what they are asked.
struct FileCounts
{
    int opens = 0;
    int closes = 0;
    int reads = 0;
    int seeks = 0;
    uint64_t bytesRead = 0;
    int readsOffCaller = 0; // reads on a thread other than caller's
    std::thread::id caller = std::this_thread::get_id();
};
FileCounts& PlainFileCounts();
FMOD_RESULT PlainFileOpen(const char* name, int unicode, unsigned int* size, void** handle, void** user);
FMOD_RESULT PlainFileClose(void* handle, void* user);
FMOD_RESULT PlainFileRead(void* handle, void* buffer, unsigned int size, unsigned int* read, void* user);
FMOD_RESULT PlainFileSeek(void* handle, unsigned int position, void* user);

// The allocation callbacks, counting live blocks by memory type.
struct MemoryCounts
{
    int live = 0;
    int allocations = 0;
    int byType[9] = {};
};
MemoryCounts& KitMemoryCounts();
void* CountingAlloc(unsigned int size, FMOD_MEMORY_TYPE type);
void* CountingRealloc(void* pointer, unsigned int size, FMOD_MEMORY_TYPE type);
void CountingFree(void* pointer, FMOD_MEMORY_TYPE type);

// A stepped clock the host hands the kit.
struct SteppedClock
{
    double seconds = 0.0;
    static double Read(void* self) { return static_cast<SteppedClock*>(self)->seconds; }
};

// The kit started as the engine starts it: file callbacks, stream buffer,
// speaker mode 2, DSP buffer 480 x 4, 48 kHz, 32 real voices, init(512), the
// groups master <- "FX_IgnoreVol" <- "FX_UseVol". output: the WAV path, or
// empty for no driver.
struct KitHost
{
    explicit KitHost(const std::string& wavPath, int realVoices = 32, int virtualVoices = 512);
    ~KitHost();
    KitHost(const KitHost&) = delete;
    KitHost& operator=(const KitHost&) = delete;

    // Advances the clock by seconds and updates the kit.
    void Step(double seconds = 0.02);
    // Closes and releases the system; the WAV's header is complete then.
    void Close();

    FMOD::System* system = nullptr;
    FMOD::ChannelGroup* master = nullptr;
    FMOD::ChannelGroup* ignoreVolume = nullptr;
    FMOD::ChannelGroup* useVolume = nullptr;
    FMOD_RESULT initResult = FMOD_OK;
    SteppedClock clock;
};
} // namespace AudioKitFixtures
