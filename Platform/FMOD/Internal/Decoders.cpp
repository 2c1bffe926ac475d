/*
 * Opens WAV, Ogg Vorbis, MPEG and raw PCM sounds as decoders, and reads the sound bank's table of
 * windows. OpenDecoder reads the first bytes, lets Identify choose the kind and builds the
 * matching decoder over the byte source. The source passes to the decoder at construction and dies
 * in its destructor, so a failure path frees one or the other, not both. A decoder relies on the
 * source's single cursor between calls, so nothing else may move it meanwhile. Read carries on
 * from where the last Read or Seek stopped.
 */
#include "Platform/FMOD/Internal/Decoders.h"

#include <algorithm>
#include <cstring>

#include <mpg123.h>
#include <vorbis/vorbisfile.h>

#include "Platform/FMOD/SoundBank.h"

namespace FMOD::Kit
{
namespace
{
constexpr FMOD_MEMORY_TYPE kDecoderMemory = FMOD_MEMORY_STREAM_DECODE;
// Bounds the bytes PcmDecoder converts in one pass, so a large read reuses a small buffer instead
// of growing it to the whole request.
constexpr size_t kDecoderScratchBytes = 64 * 1024;

uint32_t LittleWord(const uint8_t* p)
{
    // Only the top byte needs the cast: shifted as an int, a value of 0x80 or more would reach the
    // sign bit. Bytes 01 02 00 00 give 513 on a host of either byte order.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t LittleHalf(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// Zero marks a format that is not plain PCM; OpenRawDecoder refuses it, which keeps PcmDecoder's
// frame size from being a zero divisor.
int BytesOf(FMOD_SOUND_FORMAT format)
{
    switch (format)
    {
    case FMOD_SOUND_FORMAT_PCM8:
        return 1;
    case FMOD_SOUND_FORMAT_PCM16:
        return 2;
    case FMOD_SOUND_FORMAT_PCM24:
        return 3;
    case FMOD_SOUND_FORMAT_PCM32:
    case FMOD_SOUND_FORMAT_PCMFLOAT:
        return 4;
    default:
        return 0;
    }
}

float SampleToFloat(const uint8_t* p, FMOD_SOUND_FORMAT format)
{
    switch (format)
    {
    case FMOD_SOUND_FORMAT_PCM8:
        // 8-bit samples are unsigned with silence at 128: 0 becomes -1.0, 128 becomes 0.0 and 255
        // becomes about 0.992.
        return (static_cast<int>(p[0]) - 128) / 128.0f;
    case FMOD_SOUND_FORMAT_PCM16:
        return static_cast<int16_t>(LittleHalf(p)) / 32768.0f;
    case FMOD_SOUND_FORMAT_PCM24:
    {
        // The three bytes go into the top of the word so that the shift back down copies the sign:
        // FF FF FF becomes 0xFFFFFF00, then -1.
        const int32_t v = static_cast<int32_t>((p[0] << 8) | (p[1] << 16) | (static_cast<uint32_t>(p[2]) << 24)) >> 8;
        return static_cast<float>(v / 8388608.0);
    }
    case FMOD_SOUND_FORMAT_PCM32:
        return static_cast<float>(static_cast<int32_t>(LittleWord(p)) / 2147483648.0);
    default:
    {
        const uint32_t bits = LittleWord(p);
        float v = 0.0f;
        std::memcpy(&v, &bits, sizeof(v));
        // Stored floats are outside data: a NaN or infinity would poison the mix.
        return (v == v && v <= 1e30f && v >= -1e30f) ? v : 0.0f;
    }
    }
}

// PCM of one format at a byte offset of the source: the WAV data chunk and raw sounds.
class PcmDecoder : public Decoder
{
public:
    // The caller must have checked format and channels, since their product divides the byte count
    // here. Ownership of the source starts with this constructor.
    PcmDecoder(ByteSource* source, uint64_t dataOffset, uint64_t dataBytes, FMOD_SOUND_FORMAT format, int channels, int rate,
               SoundFormatKind kind)
        : m_Source(source), m_DataOffset(dataOffset), m_FrameBytes(static_cast<uint32_t>(BytesOf(format) * channels))
    {
        m_Channels = channels;
        m_Rate = rate;
        m_Format = format;
        m_Kind = kind;
        // A data offset past the end gives zero bytes; the plain subtraction would wrap to a huge
        // unsigned length.
        const uint64_t available = source->Size() > dataOffset ? source->Size() - dataOffset : 0;
        // The smaller of the claimed and the real length wins, and a partial last frame is
        // dropped: 1000 bytes claimed, 403 present and 4-byte frames give 100 frames.
        m_Frames = std::min(dataBytes, available) / m_FrameBytes;
        m_Source->Seek(m_DataOffset);
    }
    ~PcmDecoder() override { Delete(m_Source, kSourceMemory); }

    size_t Read(float* out, size_t frames) override
    {
        size_t done = 0;
        while (done < frames && m_Position < m_Frames)
        {
            // The added 1 keeps a pass from being empty however large a frame is. For 16-bit
            // stereo the limit is 65536 / 4 + 1 = 16385 frames.
            const size_t count =
                static_cast<size_t>(std::min<uint64_t>({frames - done, m_Frames - m_Position, kDecoderScratchBytes / m_FrameBytes + 1}));
            m_Scratch.resize(count * m_FrameBytes);
            // Dividing by the frame size discards a frame cut off by a short read, so the output
            // holds whole frames only.
            const size_t got = m_Source->Read(m_Scratch.data(), m_Scratch.size()) / m_FrameBytes;
            // ConvertSamples counts single samples, not frames, hence the factor of the channel
            // count in both the length and the output offset.
            ConvertSamples(m_Scratch.data(), got * m_Channels, m_Format, out + done * m_Channels);
            done += got;
            m_Position += got;
            if (got < count)
            {
                m_Frames = m_Position; // the file ended before its header said
                break;
            }
        }
        return done;
    }
    bool Seek(uint64_t frame) override
    {
        // Seeking exactly to the end is allowed, and the next Read then returns 0.
        if (frame > m_Frames)
            return false;
        m_Position = frame;
        return m_Source->Seek(m_DataOffset + frame * m_FrameBytes);
    }

private:
    ByteSource* m_Source;
    uint64_t m_DataOffset;
    uint32_t m_FrameBytes;
    uint64_t m_Position = 0;
    Vector<uint8_t, kDecoderMemory> m_Scratch;
};

// Walks the chunks after the 12-byte RIFF header until the data chunk, which must come after a
// format chunk. On failure no decoder exists and the source still belongs to OpenDecoder, which
// deletes it.
FMOD_RESULT OpenWav(ByteSource* source, Decoder*& decoder)
{
    uint8_t header[12];
    if (!source->Seek(0) || source->Read(header, 12) != 12)
        return FMOD_ERR_FILE_BAD;
    uint64_t position = 12;
    bool haveFormat = false;
    FMOD_SOUND_FORMAT format = FMOD_SOUND_FORMAT_NONE;
    int channels = 0;
    int rate = 0;
    // The limit ends the walk on a file made of endless tiny chunks.
    for (int chunks = 0; chunks < 64; ++chunks)
    {
        uint8_t chunk[8];
        // Seeking for every chunk makes the walk independent of how much of the previous chunk's
        // body was read, as when a format chunk is longer than the 40-byte buffer.
        if (!source->Seek(position) || source->Read(chunk, 8) != 8)
            return FMOD_ERR_FILE_BAD;
        const uint32_t size = LittleWord(chunk + 4);
        position += 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0)
        {
            uint8_t fmt[40] = {};
            const size_t want = std::min<uint32_t>(size, sizeof(fmt));
            if (size < 16 || source->Read(fmt, want) != want)
                return FMOD_ERR_FILE_BAD;
            uint16_t tag = LittleHalf(fmt);
            channels = LittleHalf(fmt + 2);
            rate = static_cast<int>(LittleWord(fmt + 4));
            const int bits = LittleHalf(fmt + 14);
            // The sub-format occupies bytes 24 and 25, so it counts only if at least 26 bytes were
            // read.
            if (tag == 0xFFFE && want >= 26)
                tag = LittleHalf(fmt + 24); // the extensible form's sub-format
            if (tag == 1 && bits == 8)
                format = FMOD_SOUND_FORMAT_PCM8;
            else if (tag == 1 && bits == 16)
                format = FMOD_SOUND_FORMAT_PCM16;
            else if (tag == 1 && bits == 24)
                format = FMOD_SOUND_FORMAT_PCM24;
            else if (tag == 1 && bits == 32)
                format = FMOD_SOUND_FORMAT_PCM32;
            else if (tag == 3 && bits == 32)
                format = FMOD_SOUND_FORMAT_PCMFLOAT;
            else
                return FMOD_ERR_FORMAT;
            // A stored rate above the int range turns negative in the cast and is refused here
            // too. The channel check also keeps the frame size above zero.
            if (channels < 1 || channels > 8 || rate < 1 || rate > 384000)
                return FMOD_ERR_FORMAT;
            haveFormat = true;
        }
        else if (std::memcmp(chunk, "data", 4) == 0)
        {
            if (!haveFormat)
                return FMOD_ERR_FILE_BAD;
            // The claimed size is passed on unchecked, because PcmDecoder cuts it to what the
            // source holds.
            decoder = New<PcmDecoder>(kDecoderMemory, source, position, size, format, channels, rate, SoundFormatKind::Wav);
            return decoder ? FMOD_OK : FMOD_ERR_MEMORY;
        }
        // Chunk bodies are padded to an even length: a body of 5 bytes moves the position by 6.
        position += size + (size & 1);
    }
    return FMOD_ERR_FILE_BAD;
}

// Ogg Vorbis through libvorbisfile, reading the source through its callbacks.
class VorbisDecoder : public Decoder
{
public:
    explicit VorbisDecoder(ByteSource* source) : m_Source(source) { m_Kind = SoundFormatKind::Vorbis; }
    ~VorbisDecoder() override
    {
        // ov_clear may run only on a file that opened; after a failed open the library has already
        // released its own state. It must also come before the source is deleted.
        if (m_Open)
            ov_clear(&m_File);
        Delete(m_Source, kSourceMemory);
    }
    FMOD_RESULT Open()
    {
        // The close callback is null because the decoder, not the library, owns the source. The
        // library keeps this object's address as its data source, so the decoder must stay where
        // it was built.
        ov_callbacks callbacks = {&ReadBytes, &SeekBytes, nullptr, &TellBytes};
        m_Source->Seek(0);
        if (ov_open_callbacks(this, &m_File, nullptr, 0, callbacks) != 0)
            return FMOD_ERR_FILE_BAD;
        m_Open = true;
        const vorbis_info* info = ov_info(&m_File, -1);
        const ogg_int64_t total = ov_pcm_total(&m_File, -1);
        // A negative total is the library's error value, and would become an enormous frame count
        // in the unsigned field.
        if (!info || info->channels < 1 || info->channels > 8 || info->rate < 1 || total < 0)
            return FMOD_ERR_FORMAT;
        m_Channels = info->channels;
        m_Rate = static_cast<int>(info->rate);
        m_Frames = static_cast<uint64_t>(total);
        return FMOD_OK;
    }
    size_t Read(float* out, size_t frames) override
    {
        size_t done = 0;
        while (done < frames)
        {
            float** planes = nullptr;
            const long got = ov_read_float(&m_File, &planes, static_cast<int>(std::min<size_t>(frames - done, 4096)), &m_Section);
            // Zero is the end and a negative value an error; either ends this call with the frames
            // gathered so far.
            if (got <= 0)
                break;
            // A chained stream may change its channel count; the kit keeps the first.
            const vorbis_info* info = ov_info(&m_File, -1);
            // Extra channels of a later section are ignored, and missing ones are filled with
            // silence below. That keeps the output stride fixed at m_Channels, as the caller's
            // buffer was sized for it.
            const int channels = info ? std::min(info->channels, m_Channels) : 0;
            // Plane by plane: a mono sound is one copy, and no frame tests its channels.
            float* to = out + done * m_Channels;
            if (m_Channels == 1 && channels == 1)
                std::memcpy(to, planes[0], sizeof(float) * static_cast<size_t>(got));
            else
                for (int c = 0; c < m_Channels; ++c)
                {
                    // The planes belong to the library and hold one channel each; the loop
                    // interleaves them, so frame 3 of channel 1 in stereo lands at index 7.
                    const float* from = c < channels ? planes[c] : nullptr;
                    for (long f = 0; f < got; ++f)
                        to[f * m_Channels + c] = from ? from[f] : 0.0f;
                }
            done += static_cast<size_t>(got);
        }
        return done;
    }
    bool Seek(uint64_t frame) override { return ov_pcm_seek(&m_File, static_cast<ogg_int64_t>(frame)) == 0; }

private:
    static size_t ReadBytes(void* buffer, size_t size, size_t count, void* self)
    {
        // Like fread, the library expects a count of items, not bytes. The guard avoids dividing
        // by a zero item size.
        return static_cast<VorbisDecoder*>(self)->m_Source->Read(buffer, size * count) / (size ? size : 1);
    }
    static int SeekBytes(void* self, ogg_int64_t offset, int whence)
    {
        ByteSource* source = static_cast<VorbisDecoder*>(self)->m_Source;
        const int64_t base =
            whence == SEEK_SET ? 0 : (whence == SEEK_CUR ? static_cast<int64_t>(source->Tell()) : static_cast<int64_t>(source->Size()));
        // The sum is signed so that an offset before the start shows up as negative and is
        // refused, instead of wrapping to a large position.
        const int64_t target = base + offset;
        return target >= 0 && source->Seek(static_cast<uint64_t>(target)) ? 0 : -1;
    }
    static long TellBytes(void* self) { return static_cast<long>(static_cast<VorbisDecoder*>(self)->m_Source->Tell()); }

    ByteSource* m_Source;
    OggVorbis_File m_File{};
    bool m_Open = false;
    int m_Section = 0;
};

// MPEG audio through libmpg123, decoding to floats.
class MpegDecoder : public Decoder
{
public:
    explicit MpegDecoder(ByteSource* source) : m_Source(source) { m_Kind = SoundFormatKind::Mpeg; }
    ~MpegDecoder() override
    {
        if (m_Handle)
        {
            mpg123_close(m_Handle);
            mpg123_delete(m_Handle);
        }
        Delete(m_Source, kSourceMemory);
    }
    // Finds the stream's format with a wide choice of outputs, then locks that choice and scans
    // for the length. A failure may leave the handle half set up; the destructor closes and
    // deletes it.
    FMOD_RESULT Open()
    {
        int error = 0;
        m_Handle = mpg123_new(nullptr, &error);
        if (!m_Handle)
            return FMOD_ERR_MEMORY;
        mpg123_param(m_Handle, MPG123_ADD_FLAGS, MPG123_FORCE_FLOAT | MPG123_QUIET, 0.0);
        mpg123_param(m_Handle, MPG123_RESYNC_LIMIT, 2048, 0.0);
        // Clearing the library's default formats first leaves only the ones listed next, so the
        // output is 32-bit float at the stream's own rate.
        mpg123_format_none(m_Handle);
        for (long rate : {8000L, 11025L, 12000L, 16000L, 22050L, 24000L, 32000L, 44100L, 48000L})
            mpg123_format(m_Handle, rate, MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
        m_Source->Seek(0);
        // The reader callbacks must be in place before the handle is opened, since opening uses
        // them to reach the source. No cleanup callback is given, because the destructor deletes
        // the source.
        if (mpg123_replace_reader_handle(m_Handle, &ReadBytes, &SeekBytes, nullptr) != MPG123_OK ||
            mpg123_open_handle(m_Handle, this) != MPG123_OK)
            return FMOD_ERR_FILE_BAD;
        long rate = 0;
        int channels = 0;
        int encoding = 0;
        if (mpg123_getformat(m_Handle, &rate, &channels, &encoding) != MPG123_OK || channels < 1 || channels > 2 || rate < 1)
            return FMOD_ERR_FORMAT;
        // Allowing only the format just found keeps later frames from switching rate or channel
        // count under a caller that has already read Channels and Rate.
        mpg123_format_none(m_Handle);
        mpg123_format(m_Handle, rate, channels, MPG123_ENC_FLOAT_32);
        // The scan walks the whole stream so that the length comes from its frames and not from an
        // estimate.
        mpg123_scan(m_Handle);
        const off_t length = mpg123_length(m_Handle);
        m_Channels = channels;
        m_Rate = static_cast<int>(rate);
        // An unknown length, reported as a negative value, becomes 0, and Read then delivers
        // nothing.
        m_Frames = length > 0 ? static_cast<uint64_t>(length) : 0;
        return FMOD_OK;
    }
    size_t Read(float* out, size_t frames) override
    {
        size_t done = 0;
        while (done < frames && m_Position < m_Frames)
        {
            const size_t want = std::min<uint64_t>(frames - done, m_Frames - m_Position);
            size_t bytes = 0;
            const int result =
                mpg123_read(m_Handle, reinterpret_cast<unsigned char*>(out + done * m_Channels), want * m_Channels * sizeof(float), &bytes);
            // Delivered bytes are counted before the result is examined, because the last samples
            // can arrive together with an end or error code.
            const size_t got = bytes / (sizeof(float) * m_Channels);
            done += got;
            m_Position += got;
            // A format notice may come with no samples, so it must not be taken for the end of the
            // sound.
            if (result == MPG123_NEW_FORMAT)
                continue;
            if (result != MPG123_OK || got == 0)
            {
                // Decoding stopped early: the sound ends here.
                m_Frames = m_Position;
                break;
            }
        }
        return done;
    }
    bool Seek(uint64_t frame) override
    {
        if (mpg123_seek(m_Handle, static_cast<off_t>(frame), SEEK_SET) < 0)
            return false;
        // Read measures what is left from m_Position, so it has to follow each successful seek.
        m_Position = frame;
        return true;
    }

private:
    static ssize_t ReadBytes(void* self, void* buffer, size_t size)
    {
        return static_cast<ssize_t>(static_cast<MpegDecoder*>(self)->m_Source->Read(buffer, size));
    }
    static off_t SeekBytes(void* self, off_t offset, int whence)
    {
        ByteSource* source = static_cast<MpegDecoder*>(self)->m_Source;
        const int64_t base =
            whence == SEEK_SET ? 0 : (whence == SEEK_CUR ? static_cast<int64_t>(source->Tell()) : static_cast<int64_t>(source->Size()));
        const int64_t target = base + offset;
        // Unlike the Vorbis callback, which answers 0 for success, this one must return the new
        // position.
        return target >= 0 && source->Seek(static_cast<uint64_t>(target)) ? static_cast<off_t>(target) : -1;
    }

    ByteSource* m_Source;
    mpg123_handle* m_Handle = nullptr;
    uint64_t m_Position = 0;
};

// Needs three readable bytes; Identify calls it only with four or more. FF FB 90 passes, while a
// run of FF bytes fails on the bit rate.
bool LooksLikeMpegFrame(const uint8_t* p)
{
    // Frame sync, a defined layer, and neither the reserved bit rate nor sample rate.
    return p[0] == 0xFF && (p[1] & 0xE0) == 0xE0 && (p[1] & 0x06) != 0 && (p[2] & 0xF0) != 0xF0 && (p[2] & 0x0C) != 0x0C;
}
} // namespace

int SampleBytes(FMOD_SOUND_FORMAT format)
{
    return BytesOf(format);
}

void ConvertSamples(const uint8_t* bytes, size_t count, FMOD_SOUND_FORMAT format, float* out)
{
    // One loop per format, so the common 16-bit case is a plain conversion.
    if (format == FMOD_SOUND_FORMAT_PCM16)
    {
        // The buffers never overlap; saying so lets the loop vectorise.
        const uint8_t* __restrict from = bytes;
        float* __restrict to = out;
        for (size_t i = 0; i < count; ++i)
        {
            int16_t sample;
            // Copying through memcpy allows an odd address, which a cast to int16_t* would not.
            std::memcpy(&sample, from + i * 2, sizeof(sample));
            to[i] = static_cast<float>(sample) * (1.0f / 32768.0f);
        }
        return;
    }
    const int size = BytesOf(format);
    for (size_t i = 0; i < count; ++i)
        out[i] = SampleToFloat(bytes + i * size, format);
}

size_t MemorySource::Read(void* buffer, size_t size)
{
    // m_Position never exceeds m_Size, as Seek refuses larger values and Read stops at the end, so
    // this subtraction cannot wrap.
    const size_t count = static_cast<size_t>(std::min<uint64_t>(size, m_Size - m_Position));
    if (count)
        std::memcpy(buffer, m_Data + m_Position, count);
    m_Position += count;
    return count;
}

bool MemorySource::Seek(uint64_t position)
{
    // The end itself is a valid position: the decoders' callbacks seek there to learn a file's
    // length.
    if (position > m_Size)
        return false;
    m_Position = position;
    return true;
}

// Leaves kind untouched on failure. Under four bytes the data counts as a bad file, except for a
// bare three-byte "ID3"; longer unknown data is an unsupported format.
FMOD_RESULT Identify(const uint8_t* head, size_t size, SoundFormatKind& kind)
{
    if (size >= 12 && std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "WAVE", 4) == 0)
        kind = SoundFormatKind::Wav;
    else if (size >= 4 && std::memcmp(head, "OggS", 4) == 0)
        kind = SoundFormatKind::Vorbis;
    else if (size >= 4 && std::memcmp(head, "KSBK", 4) == 0)
        kind = SoundFormatKind::Bank;
    else if (size >= 3 && (std::memcmp(head, "ID3", 3) == 0 || (size >= 4 && LooksLikeMpegFrame(head))))
        kind = SoundFormatKind::Mpeg;
    else
        return size < 4 ? FMOD_ERR_FILE_BAD : FMOD_ERR_FORMAT; // module music included: it is not read here
    return FMOD_OK;
}

FMOD_RESULT OpenDecoder(ByteSource* source, Decoder*& decoder)
{
    decoder = nullptr;
    uint8_t head[12] = {};
    source->Seek(0);
    const size_t got = source->Read(head, sizeof(head));
    SoundFormatKind kind = SoundFormatKind::Raw;
    FMOD_RESULT result = Identify(head, got, kind);
    if (result == FMOD_OK)
    {
        switch (kind)
        {
        case SoundFormatKind::Wav:
            result = OpenWav(source, decoder);
            break;
        case SoundFormatKind::Vorbis:
        {
            VorbisDecoder* vorbis = New<VorbisDecoder>(kDecoderMemory, source);
            // Leaving with result still FMOD_OK and no decoder is how a failed allocation is
            // signalled; the check after the switch turns it into FMOD_ERR_MEMORY.
            if (!vorbis)
                break;
            // The decoder is published before Open runs, so that a failed Open is cleaned up
            // through it and the source is deleted once.
            decoder = vorbis;
            result = vorbis->Open();
            break;
        }
        case SoundFormatKind::Mpeg:
        {
            MpegDecoder* mpeg = New<MpegDecoder>(kDecoderMemory, source);
            if (!mpeg)
                break;
            decoder = mpeg;
            result = mpeg->Open();
            break;
        }
        // Banks are recognised but hold no audio of their own to decode; ReadBank reads their
        // table instead.
        default:
            result = FMOD_ERR_FORMAT;
            break;
        }
    }
    if (result != FMOD_OK || !decoder)
    {
        if (decoder)
            Delete(decoder, kDecoderMemory); // the decoder owns the source by now
        else
            Delete(source, kSourceMemory);
        decoder = nullptr;
        return result == FMOD_OK ? FMOD_ERR_MEMORY : result;
    }
    return FMOD_OK;
}

FMOD_RESULT OpenRawDecoder(ByteSource* source, FMOD_SOUND_FORMAT format, int channels, int rate, Decoder*& decoder)
{
    // These checks protect the division by frame size in PcmDecoder's constructor. The source is
    // deleted on refusal, as the caller has already given it up.
    if (BytesOf(format) == 0 || channels < 1 || channels > 8 || rate < 1)
    {
        Delete(source, kSourceMemory);
        return FMOD_ERR_FORMAT;
    }
    decoder = New<PcmDecoder>(kDecoderMemory, source, 0, source->Size(), format, channels, rate, SoundFormatKind::Raw);
    return decoder ? FMOD_OK : FMOD_ERR_MEMORY;
}

// Reads a 12-byte header and then 8 bytes per sound. Entries are cleared only after the header
// passes, and a failure partway leaves the ones already read, so use them only on FMOD_OK.
FMOD_RESULT ReadBank(ByteSource& source, Vector<BankEntry>& entries)
{
    uint8_t header[12];
    if (!source.Seek(0) || source.Read(header, 12) != 12 || std::memcmp(header, "KSBK", 4) != 0)
        return FMOD_ERR_FILE_BAD;
    if (LittleWord(header + 4) != kSoundBankVersion)
        return FMOD_ERR_FORMAT;
    const uint32_t count = LittleWord(header + 8);
    // The table must fit in the source before any entry is read: 3 sounds need 12 + 24 = 36 bytes.
    // The 64-bit constant keeps the product from wrapping.
    if (count > kSoundBankMaxSounds || 12 + 8ull * count > source.Size())
        return FMOD_ERR_FILE_BAD;
    entries.clear();
    for (uint32_t i = 0; i < count; ++i)
    {
        uint8_t entry[8];
        if (source.Read(entry, 8) != 8)
            return FMOD_ERR_FILE_BAD;
        const BankEntry e{LittleWord(entry), LittleWord(entry + 4)};
        // A stored window is never trusted beyond the bank's own bytes.
        if (static_cast<uint64_t>(e.offset) + e.length > source.Size())
            return FMOD_ERR_FILE_BAD;
        entries.push_back(e);
    }
    return FMOD_OK;
}
} // namespace FMOD::Kit
