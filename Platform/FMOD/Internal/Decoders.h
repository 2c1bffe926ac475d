#pragma once

// The kit's sound readers: bytes in, interleaved float frames out. Formats are
// recognised by their first bytes.

#include <cstddef>
#include <cstdint>

#include "Platform/FMOD/FMOD.h"
#include "Platform/FMOD/Internal/KitMemory.h"

namespace FMOD::Kit
{
// The memory type of every byte source, whoever frees it.
constexpr FMOD_MEMORY_TYPE kSourceMemory = FMOD_MEMORY_STREAM_FILE;

// Bytes of one sound: a window of a file read through file callbacks, or of
// memory.
class ByteSource
{
public:
    virtual ~ByteSource() = default;
    // Reads up to size bytes; fewer only at the end or on a failed read.
    virtual size_t Read(void* buffer, size_t size) = 0;
    virtual bool Seek(uint64_t position) = 0;
    virtual uint64_t Tell() const = 0;
    virtual uint64_t Size() const = 0;
    virtual bool Failed() const { return false; }
};

// A window of memory the source does not own.
class MemorySource : public ByteSource
{
public:
    MemorySource(const uint8_t* data, uint64_t size) : m_Data(data), m_Size(size) {}
    size_t Read(void* buffer, size_t size) override;
    bool Seek(uint64_t position) override;
    uint64_t Tell() const override { return m_Position; }
    uint64_t Size() const override { return m_Size; }

private:
    const uint8_t* m_Data;
    uint64_t m_Size;
    uint64_t m_Position = 0;
};

enum class SoundFormatKind
{
    Wav,
    Vorbis,
    Mpeg,
    Bank,
    Raw,
};

class Decoder
{
public:
    virtual ~Decoder() = default;
    // Reads up to frames frames into out (frames x Channels() floats); 0 at the end.
    virtual size_t Read(float* out, size_t frames) = 0;
    virtual bool Seek(uint64_t frame) = 0;
    int Channels() const { return m_Channels; }
    int Rate() const { return m_Rate; }
    uint64_t Frames() const { return m_Frames; }
    FMOD_SOUND_FORMAT Format() const { return m_Format; }
    SoundFormatKind Kind() const { return m_Kind; }

protected:
    int m_Channels = 0;
    int m_Rate = 0;
    uint64_t m_Frames = 0;
    FMOD_SOUND_FORMAT m_Format = FMOD_SOUND_FORMAT_PCMFLOAT;
    SoundFormatKind m_Kind = SoundFormatKind::Raw;
};

// Which format the first bytes announce: FMOD_OK with the kind, or
// FMOD_ERR_FORMAT (module music among the answers) / FMOD_ERR_FILE_BAD.
FMOD_RESULT Identify(const uint8_t* head, size_t size, SoundFormatKind& kind);

// Opens a decoder over source, which the decoder then owns (Kit::Delete with
// kSourceMemory); the decoder is deleted with the stream-decode type. On failure the source is deleted too.
FMOD_RESULT OpenDecoder(ByteSource* source, Decoder*& decoder);
// Raw PCM of the given format over the whole source.
FMOD_RESULT OpenRawDecoder(ByteSource* source, FMOD_SOUND_FORMAT format, int channels, int rate, Decoder*& decoder);

// Bytes per sample of a PCM format, 0 for none; count samples of format to floats.
int SampleBytes(FMOD_SOUND_FORMAT format);
void ConvertSamples(const uint8_t* bytes, size_t count, FMOD_SOUND_FORMAT format, float* out);

// The kit's sound bank: its sub-sounds' byte windows.
struct BankEntry
{
    uint32_t offset;
    uint32_t length;
};
FMOD_RESULT ReadBank(ByteSource& source, Vector<BankEntry>& entries);
} // namespace FMOD::Kit
