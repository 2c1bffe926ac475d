/*
 * Supplies audio tests with signals, encoded files, reference decoders and a running FMOD system.
 * Signals are interleaved floats that can be encoded in memory and decoded again through
 * vorbisfile or mpg123 for comparison. The file and memory callbacks do real work through the C
 * library and tally their calls in shared static counters, which outlive any single host. KitHost
 * installs the file callbacks and a stepped clock, and each Step advances that clock before
 * updating the system.
 */
#include "Platform/FMOD/Tests/Common/SoundFixtures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>

#include <unistd.h>

#include <mpg123.h>
#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include "Platform/FMOD/WavWriter.h"

namespace AudioKitFixtures
{
namespace
{
// A read cursor over bytes it does not own, so the vector must outlive the decoder. position stays
// between zero and the vector's size.
struct MemoryRead
{
    const std::vector<uint8_t>* bytes;
    size_t position = 0;
};

// Follows fread: the request is cut to what is left, and zero marks the end. With 10 bytes left, a
// request for 4096 single bytes copies and returns 10.
size_t FixtureVorbisRead(void* buffer, size_t size, size_t count, void* self)
{
    MemoryRead& read = *static_cast<MemoryRead*>(self);
    const size_t bytes = std::min(size * count, read.bytes->size() - read.position);
    std::memcpy(buffer, read.bytes->data() + read.position, bytes);
    read.position += bytes;
    return bytes / size;
}

int FixtureVorbisSeek(void* self, ogg_int64_t offset, int whence)
{
    MemoryRead& read = *static_cast<MemoryRead*>(self);
    const int64_t base = whence == SEEK_SET   ? 0
                         : whence == SEEK_CUR ? static_cast<int64_t>(read.position)
                                              : static_cast<int64_t>(read.bytes->size());
    // Seeking exactly to the end is allowed. A target outside the data is refused and leaves the
    // position as it was.
    if (base + offset < 0 || base + offset > static_cast<int64_t>(read.bytes->size()))
        return -1;
    read.position = static_cast<size_t>(base + offset);
    return 0;
}

long FixtureVorbisTell(void* self)
{
    return static_cast<long>(static_cast<MemoryRead*>(self)->position);
}

// Guards the memory counters, since allocations and frees may come from several threads.
std::mutex s_FixtureMemoryLock;
} // namespace

std::vector<float> Tone(int frames, int channels, int rate, float amplitude)
{
    std::vector<float> out(static_cast<size_t>(frames) * channels);
    for (int f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c)
        {
            // Each channel has its own pitch, 440 Hz for the first and 550 Hz for the second, so
            // swapped channels show up. The weights 0.8 and 0.2 sum to one, which keeps the signal
            // within the amplitude.
            const double phase = 2.0 * 3.14159265358979 * (440.0 + 110.0 * c) * f / rate;
            out[static_cast<size_t>(f) * channels + c] =
                static_cast<float>(amplitude * (0.8 * std::sin(phase) + 0.2 * std::sin(3.0 * phase)));
        }
    return out;
}

// Gives the values a signal has after being stored as PCM16, so that a decoded file can be
// compared with them. Dividing by 32768 puts results from -1 to just under 1.
std::vector<float> As16Bit(const std::vector<float>& samples)
{
    std::vector<float> out(samples.size());
    for (size_t i = 0; i < samples.size(); ++i)
        out[i] = static_cast<int16_t>(FMOD::QuantizeSample(samples[i], FMOD_SOUND_FORMAT_PCM16)) / 32768.0f;
    return out;
}

std::vector<uint8_t> EncodeVorbis(const std::vector<float>& interleaved, int channels, int rate)
{
    vorbis_info info;
    vorbis_info_init(&info);
    vorbis_encode_init_vbr(&info, channels, rate, 0.4f);
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    // A fixed serial number keeps the stream's identity the same from run to run.
    ogg_stream_init(&stream, 1234);
    std::vector<uint8_t> out;
    const auto write = [&out](const ogg_page& page)
    {
        out.insert(out.end(), page.header, page.header + page.header_len);
        out.insert(out.end(), page.body, page.body + page.body_len);
    };
    ogg_packet header, commentPacket, codePacket;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentPacket, &codePacket);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentPacket);
    ogg_stream_packetin(&stream, &codePacket);
    ogg_page page;
    // Flushing forces the three header packets out even though they do not fill a page, so audio
    // data begins on a fresh page.
    while (ogg_stream_flush(&stream, &page))
        write(page);
    const size_t frames = interleaved.size() / channels;
    size_t done = 0;
    bool end = false;
    while (!end)
    {
        const size_t count = std::min<size_t>(1024, frames - done);
        // Writing zero samples tells the encoder that the input has ended. For 2500 frames the
        // passes write 1024, 1024, 452 and then 0.
        if (count == 0)
            vorbis_analysis_wrote(&dsp, 0);
        else
        {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
            for (size_t f = 0; f < count; ++f)
                for (int c = 0; c < channels; ++c)
                    buffer[c][f] = interleaved[(done + f) * channels + c];
            vorbis_analysis_wrote(&dsp, static_cast<int>(count));
            done += count;
        }
        while (vorbis_analysis_blockout(&dsp, &block) == 1)
        {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet))
            {
                ogg_stream_packetin(&stream, &packet);
                // Only yields pages that are full or end the stream; smaller remainders stay in
                // the stream for later packets.
                while (ogg_stream_pageout(&stream, &page))
                {
                    write(page);
                    if (ogg_page_eos(&page))
                        end = true;
                }
            }
        }
        // If the end of input brought no closing page, what is left is flushed and the loop is
        // ended here, as no further input would come.
        if (count == 0 && !end)
        {
            while (ogg_stream_flush(&stream, &page))
                write(page);
            end = true;
        }
    }
    // Cleared in reverse order of dependence: the block and encoder state refer to info, so it
    // goes last.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

std::vector<uint8_t> SilentMpeg(int frames)
{
    // Sync, MPEG-1, Layer III, no CRC; 128 kbit/s, 44.1 kHz, no padding; mono.
    // Zero side information: no main data, every granule silent.
    const uint8_t header[4] = {0xFF, 0xFB, 0x90, 0xC4};
    // Integer division cuts 417.96 to 417 bytes, which fits a frame without padding: 4 header
    // bytes and 413 zeros.
    const size_t frameBytes = 144 * 128000 / 44100;
    std::vector<uint8_t> out;
    for (int i = 0; i < frames; ++i)
    {
        out.insert(out.end(), header, header + 4);
        out.resize(out.size() + frameBytes - 4, 0);
    }
    return out;
}

// Decodes the whole stream to interleaved floats. If it cannot be opened, the result is empty and
// channels is zero.
std::vector<float> DecodeVorbisReference(const std::vector<uint8_t>& bytes, int& channels)
{
    MemoryRead read{&bytes};
    OggVorbis_File file;
    // There is no close callback because the bytes belong to the caller.
    ov_callbacks callbacks = {&FixtureVorbisRead, &FixtureVorbisSeek, nullptr, &FixtureVorbisTell};
    std::vector<float> out;
    channels = 0;
    if (ov_open_callbacks(&read, &file, nullptr, 0, callbacks) != 0)
        return out;
    channels = ov_info(&file, -1)->channels;
    int section = 0;
    for (;;)
    {
        float** planes = nullptr;
        const long got = ov_read_float(&file, &planes, 4096, &section);
        // Zero is the end of the stream and a negative value an error; both stop decoding and keep
        // what came before.
        if (got <= 0)
            break;
        for (long f = 0; f < got; ++f)
            for (int c = 0; c < channels; ++c)
                out.push_back(planes[c][f]);
    }
    ov_clear(&file);
    return out;
}

// Feeds all the bytes at once and reads until the decoder has no more to give. The forced float
// format is what makes the cast of the buffer below valid.
std::vector<float> DecodeMpegReference(const std::vector<uint8_t>& bytes, int& channels)
{
    std::vector<float> out;
    int error = 0;
    mpg123_handle* handle = mpg123_new(nullptr, &error);
    mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_FORCE_FLOAT | MPG123_QUIET, 0.0);
    mpg123_open_feed(handle);
    mpg123_feed(handle, bytes.data(), bytes.size());
    long rate = 0;
    int encoding = 0;
    channels = 0;
    std::vector<unsigned char> buffer(16384);
    for (;;)
    {
        size_t done = 0;
        const int result = mpg123_read(handle, buffer.data(), buffer.size(), &done);
        if (result == MPG123_NEW_FORMAT)
        {
            mpg123_getformat(handle, &rate, &channels, &encoding);
            continue;
        }
        const float* samples = reinterpret_cast<const float*>(buffer.data());
        // Samples are appended before the result is checked, because the call that ends the loop
        // can still deliver some.
        out.insert(out.end(), samples, samples + done / sizeof(float));
        if (result != MPG123_OK)
            break;
    }
    mpg123_delete(handle);
    return out;
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// A file that cannot be opened gives an empty vector.
std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string TemporaryFolder(const char* name)
{
    // The process id keeps test runs going on at the same time apart, and anything left under the
    // same name is cleared first.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / (std::string("korva-audiokit-") + name + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder.string();
}

std::vector<int16_t> WavSamples(const std::vector<uint8_t>& wav)
{
    std::vector<int16_t> out;
    // Starts after a plain 44-byte WAV header and joins bytes low first: 0x00, 0x20 becomes
    // 0x2000, or 8192. An odd last byte is dropped.
    for (size_t i = 44; i + 1 < wav.size(); i += 2)
        out.push_back(static_cast<int16_t>(wav[i] | (wav[i + 1] << 8)));
    return out;
}

// Returned by reference so that a test can reset the counts by assigning a fresh FileCounts.
FileCounts& PlainFileCounts()
{
    static FileCounts counts;
    return counts;
}

FMOD_RESULT PlainFileOpen(const char* name, int, unsigned int* size, void** handle, void**)
{
    PlainFileCounts().opens++;
    FILE* file = std::fopen(name, "rb");
    if (!file)
        return FMOD_ERR_FILE_NOTFOUND;
    // The size is found by seeking to the end, so the file must be rewound before the first read.
    std::fseek(file, 0, SEEK_END);
    *size = static_cast<unsigned int>(std::ftell(file));
    std::fseek(file, 0, SEEK_SET);
    *handle = file;
    return FMOD_OK;
}

FMOD_RESULT PlainFileClose(void* handle, void*)
{
    PlainFileCounts().closes++;
    return std::fclose(static_cast<FILE*>(handle)) == 0 ? FMOD_OK : FMOD_ERR_FILE_BAD;
}

FMOD_RESULT PlainFileRead(void* handle, void* buffer, unsigned int size, unsigned int* read, void*)
{
    if (!handle)
        return FMOD_ERR_INVALID_HANDLE_FILE;
    PlainFileCounts().reads++;
    if (std::this_thread::get_id() != PlainFileCounts().caller)
        PlainFileCounts().readsOffCaller++;
    *read = static_cast<unsigned int>(std::fread(buffer, 1, size, static_cast<FILE*>(handle)));
    PlainFileCounts().bytesRead += *read;
    // A short read reports end of file along with its data: asking for 100 bytes with 40 left sets
    // read to 40. Asking for exactly what is left returns FMOD_OK.
    return *read < size ? FMOD_ERR_FILE_EOF : FMOD_OK;
}

FMOD_RESULT PlainFileSeek(void* handle, unsigned int position, void*)
{
    if (!handle)
        return FMOD_ERR_INVALID_HANDLE_FILE;
    PlainFileCounts().seeks++;
    return std::fseek(static_cast<FILE*>(handle), static_cast<long>(position), SEEK_SET) == 0 ? FMOD_OK : FMOD_ERR_FILE_BAD;
}

MemoryCounts& KitMemoryCounts()
{
    static MemoryCounts counts;
    return counts;
}

namespace
{
int TypeSlot(FMOD_MEMORY_TYPE type)
{
    // The low 16 bits choose the slot, so 0x10004 counts in slot 4. Values above 8 share slot 0,
    // which keeps the index in range.
    return (type & 0xFFFF) <= 8 ? static_cast<int>(type & 0xFFFF) : 0;
}
} // namespace

void* CountingAlloc(unsigned int size, FMOD_MEMORY_TYPE type)
{
    // aligned_alloc wants a size that is a multiple of the alignment, so 20 bytes become 32.
    void* block = std::aligned_alloc(16, (size + 15) / 16 * 16);
    std::lock_guard<std::mutex> lock(s_FixtureMemoryLock);
    MemoryCounts& counts = KitMemoryCounts();
    counts.live++;
    counts.allocations++;
    counts.byType[TypeSlot(type)]++;
    return block;
}

void* CountingRealloc(void* pointer, unsigned int size, FMOD_MEMORY_TYPE type)
{
    if (!pointer)
        return CountingAlloc(size, type);
    // Resizing leaves one live block where there was one, so no counter changes.
    return std::realloc(pointer, size);
}

void CountingFree(void* pointer, FMOD_MEMORY_TYPE)
{
    if (!pointer)
        return;
    {
        std::lock_guard<std::mutex> lock(s_FixtureMemoryLock);
        KitMemoryCounts().live--;
    }
    std::free(pointer);
}

// Output and clock are chosen before the system is created, and format, buffers and voices before
// init. If init fails, the result is kept in initResult and the channel groups are not created.
KitHost::KitHost(const std::string& wavPath, int realVoices, int virtualVoices)
{
    FMOD::Host_SetOutput(wavPath.empty() ? FMOD::HostOutput::None : FMOD::HostOutput::WavFile, wavPath.c_str());
    // The system's clock reads from this member by address, so the host must stay in place until
    // Close removes the hook.
    FMOD::Host_SetClock(&SteppedClock::Read, &clock);
    FMOD::System_Create(&system);
    system->setFileSystem(&PlainFileOpen, &PlainFileClose, &PlainFileRead, &PlainFileSeek, nullptr, nullptr, -1);
    system->setStreamBufferSize(64000, FMOD_TIMEUNIT_RAWBYTES);
    int drivers = 0;
    system->getNumDrivers(&drivers);
    if (drivers == 0)
        system->setOutput(FMOD_OUTPUTTYPE_NOSOUND);
    system->setSpeakerMode(FMOD_SPEAKERMODE_STEREO);
    // 480 frames at 48 kHz make each mix block 10 ms long.
    system->setDSPBufferSize(480, 4);
    int rate = 0;
    FMOD_SOUND_FORMAT format = FMOD_SOUND_FORMAT_NONE;
    FMOD_DSP_RESAMPLER resampler = FMOD_DSP_RESAMPLER_LINEAR;
    // The current format and resampler are read first so they can be passed back unchanged with
    // the new rate.
    system->getSoftwareFormat(&rate, &format, nullptr, nullptr, &resampler, nullptr);
    system->setSoftwareFormat(48000, format, 0, 8, resampler);
    system->setSoftwareChannels(realVoices);
    initResult = system->init(virtualVoices, 0, nullptr);
    if (initResult != FMOD_OK)
        return;
    system->getMasterChannelGroup(&master);
    system->createChannelGroup("FX_IgnoreVol", &ignoreVolume);
    system->createChannelGroup("FX_UseVol", &useVolume);
    // Builds a chain: useVolume sits under ignoreVolume, which sits under the master group.
    master->addGroup(ignoreVolume);
    ignoreVolume->addGroup(useVolume);
}

KitHost::~KitHost()
{
    Close();
}

void KitHost::Step(double seconds)
{
    // Time moves before the update, so the update sees the new time.
    clock.seconds += seconds;
    system->update();
}

// May be called early and again by the destructor, since the null pointer makes the second call do
// nothing. The clock hook is removed last, after the system that reads it is gone.
void KitHost::Close()
{
    if (!system)
        return;
    system->close();
    system->release();
    system = nullptr;
    FMOD::Host_SetClock(nullptr, nullptr);
}
} // namespace AudioKitFixtures
