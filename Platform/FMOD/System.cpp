// The system: outputs, the clock, the mixer and open threads, sounds and the
// public calls of System and Sound.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#include "Platform/FMOD/FMOD.h"
#include "Platform/FMOD/Internal/Mixer.h"
#include "Platform/FMOD/WavWriter.h"

namespace FMOD
{
namespace Kit
{
namespace
{
// The length of s_Systems. System_Create answers FMOD_ERR_MEMORY once all eight slots are taken,
// until a release empties one.
constexpr int kMaxSystems = 8;
constexpr FMOD_GUID kWavDriverGuid = {0x4b575631, 0x5741, 0x5646, {'K', 'o', 'r', 'v', 'a', 'W', 'A', 'V'}};

// Guards the host settings below, and the slot table where systems are created, released or given
// new drivers. Where it is needed together with a system's own lock, this one is taken first. It
// is not recursive.
std::mutex s_HostLock;
DriverInfo s_HostDrivers;
// Null means the steady clock is used. A host clock's value is taken as it stands, while the
// steady clock is counted from the system's clockStart.
double (*s_HostClock)(void*) = nullptr;
void* s_HostClockUser = nullptr;
SystemImpl* s_Systems[kMaxSystems] = {};

double SteadySeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Plain files, for a system without file callbacks.
FMOD_RESULT PlainOpen(const char* name, int, unsigned int* size, void** handle, void**)
{
    FILE* file = std::fopen(name, "rb");
    if (!file)
        return FMOD_ERR_FILE_NOTFOUND;
    // The size comes from seeking to the end, so the position must go back to the start. A length
    // of zero, or a failed ftell (-1), is reported as size 0.
    std::fseek(file, 0, SEEK_END);
    const long length = std::ftell(file);
    std::fseek(file, 0, SEEK_SET);
    *size = length > 0 ? static_cast<unsigned int>(length) : 0;
    *handle = file;
    return FMOD_OK;
}
FMOD_RESULT PlainClose(void* handle, void*)
{
    return std::fclose(static_cast<FILE*>(handle)) == 0 ? FMOD_OK : FMOD_ERR_FILE_BAD;
}
FMOD_RESULT PlainRead(void* handle, void* buffer, unsigned int size, unsigned int* read, void*)
{
    *read = static_cast<unsigned int>(std::fread(buffer, 1, size, static_cast<FILE*>(handle)));
    // Any short read counts as the end of the file, even when some bytes came: asking for 100 with
    // 40 left gives *read = 40 and FMOD_ERR_FILE_EOF. FileSource::Read keeps those 40.
    return *read < size ? FMOD_ERR_FILE_EOF : FMOD_OK;
}
FMOD_RESULT PlainSeek(void* handle, unsigned int position, void*)
{
    return std::fseek(static_cast<FILE*>(handle), static_cast<long>(position), SEEK_SET) == 0 ? FMOD_OK : FMOD_ERR_FILE_COULDNOTSEEK;
}

// A window of a file read through the file callbacks.
class FileSource : public ByteSource
{
public:
    FileSource(FMOD_FILE_CLOSECALLBACK close, FMOD_FILE_READCALLBACK read, FMOD_FILE_SEEKCALLBACK seek, void* handle, void* user,
               uint64_t offset, uint64_t size)
        : m_Close(close), m_Read(read), m_Seek(seek), m_Handle(handle), m_User(user), m_Offset(offset), m_Size(size)
    {
    }
    ~FileSource() override
    {
        // The close callback is optional, as OpenFile requires only open, read and seek.
        if (m_Close)
            m_Close(m_Handle, m_User);
    }
    size_t Read(void* buffer, size_t size) override
    {
        // The inner min keeps the subtraction from wrapping below zero. In a window of 100 bytes
        // at position 90, a request for 50 is cut to 10.
        size = static_cast<size_t>(std::min<uint64_t>(size, m_Size - std::min(m_Size, m_Position)));
        size_t done = 0;
        while (done < size)
        {
            // Seeks only when the handle is not already at the wanted byte, so reads that follow
            // one another cost one seek at the start.
            if (m_FilePosition != m_Offset + m_Position + done)
            {
                if (m_Seek(m_Handle, static_cast<unsigned int>(m_Offset + m_Position + done), m_User) != FMOD_OK)
                {
                    m_Failed = true;
                    break;
                }
                m_FilePosition = m_Offset + m_Position + done;
            }
            unsigned int got = 0;
            // Each callback is asked for at most 1 MiB, which also keeps the count within an
            // unsigned int.
            const unsigned int want = static_cast<unsigned int>(std::min<size_t>(size - done, 1u << 20));
            const FMOD_RESULT result = m_Read(m_Handle, static_cast<char*>(buffer) + done, want, &got, m_User);
            // A callback that claims more than it was asked for must not push done past size, or
            // the next read would land outside the caller's buffer.
            got = std::min(got, want);
            done += got;
            m_FilePosition += got;
            // A short read that still brought bytes goes round again. The loop gives up on an
            // error, or when nothing came, since it would otherwise spin forever.
            if ((result != FMOD_OK && result != FMOD_ERR_FILE_EOF) || got == 0)
            {
                // Reaching the end of the file is not a failure, though the caller gets fewer
                // bytes. An FMOD_OK that brought no bytes is one.
                m_Failed = result != FMOD_ERR_FILE_EOF;
                break;
            }
        }
        m_Position += done;
        return done;
    }
    bool Seek(uint64_t position) override
    {
        // The window's end itself is a valid position, from which Read returns 0. The file is not
        // touched here: the next Read does the seek.
        if (position > m_Size)
            return false;
        m_Position = position;
        return true;
    }
    uint64_t Tell() const override { return m_Position; }
    uint64_t Size() const override { return m_Size; }
    bool Failed() const override { return m_Failed; }

private:
    FMOD_FILE_CLOSECALLBACK m_Close;
    FMOD_FILE_READCALLBACK m_Read;
    FMOD_FILE_SEEKCALLBACK m_Seek;
    void* m_Handle;
    void* m_User;
    uint64_t m_Offset;
    uint64_t m_Size;
    uint64_t m_Position = 0;
    // Where the handle stands in the whole file. The starting value matches no real position, so
    // the first read always seeks.
    uint64_t m_FilePosition = ~0ull;
    bool m_Failed = false;
};

// A stream's file, read ahead through the file callbacks on the stream thread
// within the stream buffer size. The decoder reading it (on the mixer thread)
// waits only when it outruns the reads, so a stream mixes the same every run.
// Every field is guarded by the system's stream mutex.
class StreamSource : public ByteSource
{
public:
    // Owns the file source and takes its size once here. From then on only the stream thread seeks
    // or reads it, so the file needs no lock of its own. Listing this under the mutex lets the
    // read-ahead start at once.
    StreamSource(SystemImpl* system, ByteSource* file, size_t capacity) : m_System(system), m_File(file), m_Size(file->Size())
    {
        m_Buffer.resize(capacity);
        std::lock_guard<std::mutex> lock(system->streamMutex);
        system->streams.push_back(this);
        system->streamWake.notify_all();
    }
    ~StreamSource() override
    {
        {
            // Leaving the list first keeps the stream thread from choosing this source again. A
            // Fill already under way has dropped the mutex and still uses m_File and m_Buffer, so
            // the destructor waits for m_Busy to clear before deleting the file.
            std::unique_lock<std::mutex> lock(m_System->streamMutex);
            auto listed = std::find(m_System->streams.begin(), m_System->streams.end(), this);
            if (listed != m_System->streams.end())
                m_System->streams.erase(listed);
            m_System->streamFilled.wait(lock, [this] { return !m_Busy; });
        }
        Delete(m_File, kSourceMemory);
    }

    size_t Read(void* buffer, size_t size) override
    {
        std::unique_lock<std::mutex> lock(m_System->streamMutex);
        size_t done = 0;
        while (done < size && m_Position < m_Size)
        {
            // The wanted byte is in the window, so it is copied without waiting. The window covers
            // file bytes from m_Start up to, but not including, m_Start + m_Length.
            if (m_Position >= m_Start && m_Position < m_Start + m_Length)
            {
                const size_t count = static_cast<size_t>(std::min<uint64_t>(size - done, m_Start + m_Length - m_Position));
                std::memcpy(static_cast<char*>(buffer) + done, m_Buffer.data() + (m_Position - m_Start), count);
                m_Position += count;
                done += count;
                // Keep some of what was read, for the small seeks back decoders make.
                const size_t consumed = static_cast<size_t>(m_Position - m_Start);
                if (consumed > m_Buffer.size() / 2)
                {
                    // Leaves a quarter of the buffer behind the read position. With 4096 bytes and
                    // 2049 consumed, drop is 2049 - 1024 = 1025, so 1024 old bytes stay. Dropping
                    // only past the half mark avoids a memmove on every small read.
                    const size_t drop = consumed - m_Buffer.size() / 4;
                    std::memmove(m_Buffer.data(), m_Buffer.data() + drop, m_Length - drop);
                    // m_Start and m_Length move by the same amount, so the window's end stays put.
                    // A Fill running meanwhile relies on that: its chunk still belongs at
                    // m_Length.
                    m_Start += drop;
                    m_Length -= drop;
                }
                // Room may have opened in the window, so the stream thread looks again.
                m_System->streamWake.notify_all();
                continue;
            }
            // A position exactly at the window's end is left alone: those are the bytes the next
            // Fill brings, so waiting is enough.
            if (m_Position < m_Start || m_Position > m_Start + m_Length)
            {
                m_Start = m_Position; // a seek outside the window starts a new one
                m_Length = 0;
                // Tells a Fill in progress that its chunk was read for the old window and must be
                // thrown away.
                ++m_Generation;
            }
            // No more bytes will arrive in either case, so the read ends short instead of waiting
            // forever. Bytes already buffered were handed out above before this test is reached.
            if (m_Failed || m_System->stopStreamer)
                break;
            m_System->streamWake.notify_all();
            m_System->streamFilled.wait(lock);
        }
        return done;
    }
    bool Seek(uint64_t position) override
    {
        if (position > m_Size)
            return false;
        // Only the position changes. Read decides whether it still lies in the window, so a short
        // seek back costs no file access.
        std::lock_guard<std::mutex> lock(m_System->streamMutex);
        m_Position = position;
        return true;
    }
    uint64_t Tell() const override { return m_Position; }
    uint64_t Size() const override { return m_Size; }
    bool Failed() const override { return m_Failed; }

    // The stream thread's side: whether the window has room and file left.
    bool NeedsFill() const { return !m_Failed && !m_Busy && m_Length < m_Buffer.size() && m_Start + m_Length < m_Size; }

    // Reads one chunk ahead; the stream mutex is held on entry and exit, not
    // during the read.
    void Fill(std::unique_lock<std::mutex>& lock, Vector<uint8_t, FMOD_MEMORY_STREAM_FILE>& chunk)
    {
        const uint64_t at = m_Start + m_Length;
        // At most 16 KiB a turn, so that other streams get theirs soon, and no more than the free
        // room or the rest of the file. NeedsFill has made sure that this is above zero.
        const size_t count = static_cast<size_t>(std::min<uint64_t>({m_Buffer.size() - m_Length, 16384, m_Size - at}));
        const uint64_t generation = m_Generation;
        // Set before the mutex is released: it holds the destructor back and keeps NeedsFill false
        // while the file is in use.
        m_Busy = true;
        lock.unlock();
        chunk.resize(count);
        size_t got = 0;
        bool failed = !m_File->Seek(at);
        if (!failed)
        {
            got = m_File->Read(chunk.data(), count);
            // The count never reaches past the end of the file, so fewer bytes than asked for
            // means that the read went wrong.
            failed = got < count;
        }
        lock.lock();
        m_Busy = false;
        // If the reader jumped elsewhere meanwhile, both the bytes and any failure are dropped.
        // Otherwise m_Length can only have shrunk during the read, so the chunk still fits.
        if (generation == m_Generation)
        {
            std::memcpy(m_Buffer.data() + m_Length, chunk.data(), got);
            m_Length += got;
            m_Failed = failed;
        }
        // Wakes a reader waiting for bytes and a destructor waiting for m_Busy, even when the
        // chunk was dropped.
        m_System->streamFilled.notify_all();
    }

private:
    SystemImpl* m_System;
    ByteSource* m_File;
    uint64_t m_Size;
    Vector<uint8_t, FMOD_MEMORY_STREAM_FILE> m_Buffer;
    uint64_t m_Start = 0; // the file offset of m_Buffer[0]
    size_t m_Length = 0;  // bytes buffered from m_Start
    uint64_t m_Position = 0;
    // Counts window restarts, so that Fill can tell whether the window it read for still exists.
    uint64_t m_Generation = 0;
    bool m_Busy = false;
    // Once set it stays set: NeedsFill turns false, and later reads get only what is still
    // buffered.
    bool m_Failed = false;
};

// Body of the one thread that fills all streams of a system. The predicate runs with the mutex
// held and Fill sets m_Busy before letting go of it, so the chosen stream cannot be destroyed in
// between.
void StreamerThread(SystemImpl* system)
{
    Vector<uint8_t, FMOD_MEMORY_STREAM_FILE> chunk;
    std::unique_lock<std::mutex> lock(system->streamMutex);
    for (;;)
    {
        StreamSource* next = nullptr;
        system->streamWake.wait(lock,
                                [system, &next]
                                {
                                    if (system->stopStreamer)
                                        return true;
                                    // Round robin, so one long stream does not starve the others.
                                    const size_t count = system->streams.size();
                                    // Starts at streamTurn and wraps. With three streams and
                                    // streamTurn 2 the order is 2, 0, 1; if stream 0 is chosen,
                                    // the next search starts at 1. An empty list skips the loop,
                                    // so there is no modulo by zero.
                                    for (size_t i = 0; i < count; ++i)
                                    {
                                        StreamSource* stream =
                                            static_cast<StreamSource*>(system->streams[(system->streamTurn + i) % count]);
                                        if (stream->NeedsFill())
                                        {
                                            system->streamTurn = (system->streamTurn + i + 1) % count;
                                            next = stream;
                                            return true;
                                        }
                                    }
                                    return false;
                                });
        if (system->stopStreamer)
        {
            // Readers blocked in StreamSource::Read must wake to see stopStreamer, since nobody
            // will fill their windows after this.
            system->streamFilled.notify_all();
            return;
        }
        next->Fill(lock, chunk);
    }
}

// A user sound: the PCM read and set-position callbacks give its frames.
class UserDecoder : public Decoder
{
public:
    UserDecoder(SoundImpl* sound, int channels, int rate, FMOD_SOUND_FORMAT format, uint64_t frames) : m_Sound(sound)
    {
        m_Channels = channels;
        m_Rate = rate;
        m_Format = format;
        m_Frames = frames;
    }
    size_t Read(float* out, size_t frames) override
    {
        // Cuts the request to the frames left. A position past the end, which Seek allows, leaves
        // none, so Read returns 0.
        frames = static_cast<size_t>(std::min<uint64_t>(frames, m_Frames - std::min(m_Frames, m_Position)));
        if (!frames)
            return 0;
        const int bytes = SampleBytes(m_Format);
        // Cleared on every call, so bytes the callback does not write, or all of them when there
        // is no callback, are zero and not left over from the last read.
        m_Bytes.assign(frames * m_Channels * bytes, 0);
        if (m_Sound->info.pcmreadcallback)
            m_Sound->info.pcmreadcallback(reinterpret_cast<FMOD_SOUND*>(static_cast<Sound*>(m_Sound)), m_Bytes.data(),
                                          static_cast<unsigned int>(m_Bytes.size()));
        ConvertSamples(m_Bytes.data(), frames * m_Channels, m_Format, out);
        m_Position += frames;
        return frames;
    }
    bool Seek(uint64_t frame) override
    {
        m_Position = frame;
        if (m_Sound->info.pcmsetposcallback)
            m_Sound->info.pcmsetposcallback(reinterpret_cast<FMOD_SOUND*>(static_cast<Sound*>(m_Sound)), 0,
                                            static_cast<unsigned int>(frame), FMOD_TIMEUNIT_PCM);
        return true;
    }

private:
    SoundImpl* m_Sound;
    uint64_t m_Position = 0;
    Vector<uint8_t, FMOD_MEMORY_STREAM_DECODE> m_Bytes;
};

FMOD_RESULT OpenFile(SoundImpl* sound, ByteSource*& source)
{
    SystemImpl* system = sound->system;
    const FMOD_CREATESOUNDEXINFO& info = sound->info;
    // The callbacks are taken as a set: the sound's own if it has an open callback, else the
    // system's, else plain files. They are never mixed, since a handle means something only to the
    // set that opened it.
    const bool own = info.useropen != nullptr;
    FMOD_FILE_OPENCALLBACK open = own ? info.useropen : (system->fileOpen ? system->fileOpen : &PlainOpen);
    FMOD_FILE_CLOSECALLBACK close = own ? info.userclose : (system->fileOpen ? system->fileClose : &PlainClose);
    FMOD_FILE_READCALLBACK read = own ? info.userread : (system->fileOpen ? system->fileRead : &PlainRead);
    FMOD_FILE_SEEKCALLBACK seek = own ? info.userseek : (system->fileOpen ? system->fileSeek : &PlainSeek);
    if (!open || !read || !seek)
        return FMOD_ERR_INVALID_PARAM;
    unsigned int size = 0;
    void* handle = nullptr;
    // Starts as the caller's userdata, and the open callback may replace it. Whatever it holds
    // afterwards goes to every read, seek and close of this handle.
    void* user = info.userdata;
    const FMOD_RESULT result = open(sound->nameObject ? sound->nameObject : sound->name.data(), 0, &size, &handle, &user);
    if (result != FMOD_OK)
        return result;
    // A null handle is an error from the system's callbacks or plain files, but a sound's own open
    // callback may use one and keep its state in the user pointer.
    if (!handle && !own)
    {
        if (close)
            close(handle, user);
        return FMOD_ERR_INVALID_HANDLE_FILE;
    }
    // An offset past the end gives an empty window. For a file of 1000 bytes, fileoffset 200 and
    // length 300 give bytes 200 to 499; length 0 means up to the end of the file.
    const uint64_t offset = std::min<uint64_t>(info.fileoffset, size);
    uint64_t length = size - offset;
    if (info.length && !(sound->mode & FMOD_OPENUSER))
        length = std::min<uint64_t>(length, info.length);
    // From here the source owns the handle. Until it exists, the failure paths have to close the
    // handle themselves.
    source = New<FileSource>(kSourceMemory, close, read, seek, handle, user, offset, length);
    if (!source)
    {
        if (close)
            close(handle, user);
        return FMOD_ERR_MEMORY;
    }
    return FMOD_OK;
}

FMOD_RESULT DecodeAll(SoundImpl* sound, Decoder* decoder)
{
    const uint64_t frames = decoder->Frames();
    // Checked before anything is allocated, since the frame count comes from the decoder. The
    // limit is 2^28 samples, 1 GiB as floats, or about 46 minutes of stereo at 48000 Hz.
    if (frames * decoder->Channels() > (1ull << 28))
        return FMOD_ERR_MEMORY;
    try
    {
        sound->samples.resize(frames * decoder->Channels());
    }
    catch (const std::bad_alloc&)
    {
        return FMOD_ERR_MEMORY;
    }
    uint64_t done = 0;
    while (done < frames)
    {
        const size_t got = decoder->Read(sound->samples.data() + done * decoder->Channels(),
                                         static_cast<size_t>(std::min<uint64_t>(frames - done, 16384)));
        if (!got)
            break;
        done += got;
    }
    // Trims to what was really decoded. If the decoder announced 1000 frames and stopped after
    // 900, samples and frames both end at 900, so the loop end that FinishOpen derives stays
    // inside the data.
    sound->samples.resize(done * decoder->Channels());
    sound->frames = done;
    return FMOD_OK;
}

void TakeFormat(SoundImpl* sound, const Decoder& decoder)
{
    sound->channels = decoder.Channels();
    sound->rate = decoder.Rate();
    sound->frames = decoder.Frames();
    sound->format = decoder.Format();
    switch (decoder.Kind())
    {
    case SoundFormatKind::Wav:
        sound->type = FMOD_SOUND_TYPE_WAV;
        break;
    case SoundFormatKind::Vorbis:
        sound->type = FMOD_SOUND_TYPE_OGGVORBIS;
        break;
    case SoundFormatKind::Mpeg:
        sound->type = FMOD_SOUND_TYPE_MPEG;
        break;
    case SoundFormatKind::Bank:
        sound->type = FMOD_SOUND_TYPE_FSB;
        break;
    case SoundFormatKind::Raw:
        sound->type = FMOD_SOUND_TYPE_RAW;
        break;
    }
}

// Where an opened decoder goes: a stream keeps it; a sample decodes it all at
// open; a compressed sample (keepEncoded) drops it, its bytes kept, and
// decodes again per channel.
FMOD_RESULT Settle(SoundImpl* sound, Decoder* decoder, bool keepEncoded)
{
    // Must come before DecodeAll, which replaces the announced frame count with the real one.
    TakeFormat(sound, *decoder);
    if (sound->mode & FMOD_CREATESTREAM)
    {
        sound->stream = decoder;
        return FMOD_OK;
    }
    const FMOD_RESULT result = keepEncoded ? FMOD_OK : DecodeAll(sound, decoder);
    Delete(decoder, FMOD_MEMORY_STREAM_DECODE);
    return result;
}

FMOD_RESULT ReadAllBytes(ByteSource& source, Vector<uint8_t, FMOD_MEMORY_SAMPLEDATA>& bytes)
{
    // Refuses sources over 1 GiB before the buffer is sized for them.
    if (source.Size() > (1ull << 30))
        return FMOD_ERR_MEMORY;
    bytes.resize(static_cast<size_t>(source.Size()));
    source.Seek(0);
    const size_t got = source.Read(bytes.data(), bytes.size());
    if (source.Failed())
        return FMOD_ERR_FILE_BAD;
    // A source that ends early without failing is accepted, with the buffer cut to the bytes that
    // came.
    bytes.resize(got);
    return FMOD_OK;
}

// Opens a payload held in memory (a compressed sample or a bank's sub-sound)
// in the sound's mode.
FMOD_RESULT OpenEncoded(SoundImpl* sound, const uint8_t* data, uint64_t size)
{
    Decoder* decoder = nullptr;
    ByteSource* memory = New<MemorySource>(kSourceMemory, data, size);
    if (!memory)
        return FMOD_ERR_MEMORY;
    const FMOD_RESULT result = OpenDecoder(memory, decoder);
    if (result != FMOD_OK)
        return result;
    return Settle(sound, decoder, (sound->mode & FMOD_CREATECOMPRESSEDSAMPLE) != 0);
}

FMOD_RESULT OpenSound(SoundImpl* sound)
{
    const FMOD_CREATESOUNDEXINFO& info = sound->info;
    if (sound->mode & FMOD_OPENUSER)
    {
        // A format of zero means float samples, both here and where the decoder is made. An
        // unusable format gives a sample size of 0, which must be refused because the division
        // below uses it.
        const int bytes = SampleBytes(info.format ? info.format : FMOD_SOUND_FORMAT_PCMFLOAT);
        if (info.numchannels < 1 || info.numchannels > 8 || info.defaultfrequency < 1 || bytes == 0)
            return FMOD_ERR_INVALID_PARAM;
        // info.length is in bytes: 176400 bytes of stereo PCM16 are 176400 / (2 x 2) = 44100
        // frames.
        UserDecoder* user =
            New<UserDecoder>(FMOD_MEMORY_STREAM_DECODE, sound, info.numchannels, info.defaultfrequency,
                             info.format ? info.format : FMOD_SOUND_FORMAT_PCMFLOAT, info.length / (info.numchannels * bytes));
        if (!user)
            return FMOD_ERR_MEMORY;
        const FMOD_RESULT result = Settle(sound, user, false);
        // Set after Settle, because TakeFormat writes a type from the decoder's kind and has no
        // case for user sounds.
        sound->type = FMOD_SOUND_TYPE_USER;
        return result;
    }

    ByteSource* source = nullptr;
    FMOD_RESULT result = OpenFile(sound, source);
    if (result != FMOD_OK)
        return result;
    if (sound->mode & FMOD_CREATESTREAM)
    {
        // A stream reads through the read-ahead window, with at least 4096 bytes of it however
        // small the set buffer size is. The wrapper takes over the file source, so it is freed by
        // hand only if the wrapper could not be made.
        ByteSource* ahead =
            New<StreamSource>(kSourceMemory, sound->system, source, std::max<size_t>(sound->system->streamBufferSize, 4096));
        if (!ahead)
        {
            Delete(source, kSourceMemory);
            return FMOD_ERR_MEMORY;
        }
        source = ahead;
    }
    // Raw data has no header to identify, so the format comes from the caller, with PCM16, one
    // channel and 44100 Hz for whatever is left at zero.
    if (sound->mode & FMOD_OPENRAW)
    {
        Decoder* raw = nullptr;
        result = OpenRawDecoder(source, info.format ? info.format : FMOD_SOUND_FORMAT_PCM16, info.numchannels ? info.numchannels : 1,
                                info.defaultfrequency ? info.defaultfrequency : 44100, raw);
        return result == FMOD_OK ? Settle(sound, raw, false) : result;
    }

    uint8_t head[12] = {};
    source->Seek(0);
    // The file may be shorter than 12 bytes, so Identify is given the count that was read.
    const size_t got = source->Read(head, sizeof(head));
    SoundFormatKind kind = SoundFormatKind::Raw;
    result = source->Failed() ? FMOD_ERR_FILE_BAD : Identify(head, got, kind);
    // Banks and compressed samples are loaded whole, even when a stream was asked for. The file
    // can then be closed at once, and the decoders are opened over the bytes in memory.
    if (result == FMOD_OK && (kind == SoundFormatKind::Bank || (sound->mode & FMOD_CREATECOMPRESSEDSAMPLE)))
    {
        result = ReadAllBytes(*source, sound->encoded);
        Delete(source, kSourceMemory);
        if (result != FMOD_OK)
            return result;
        if (kind != SoundFormatKind::Bank)
        {
            sound->encodedLength = sound->encoded.size();
            return OpenEncoded(sound, sound->encoded.data(), sound->encoded.size());
        }
        MemorySource bank(sound->encoded.data(), sound->encoded.size());
        Vector<BankEntry> entries;
        result = ReadBank(bank, entries);
        if (result != FMOD_OK)
            return result;
        sound->type = FMOD_SOUND_TYPE_FSB;
        sound->frames = 0;
        for (const BankEntry& entry : entries)
        {
            SoundImpl* sub = New<SoundImpl>(FMOD_MEMORY_NORMAL);
            if (!sub)
                return FMOD_ERR_MEMORY;
            sub->system = sound->system;
            // The bank itself is already being opened on the right thread, so its sub-sounds are
            // opened in place and never queued.
            sub->mode = sound->mode & ~FMOD_NONBLOCKING;
            sub->parent = sound;
            // Where the payload lies in the bank's encoded bytes. The sub-sound's own encoded
            // buffer stays empty.
            sub->encodedOffset = entry.offset;
            sub->encodedLength = entry.length;
            // Listed before it is opened, so that if this or a later payload fails, FreeSound on
            // the bank frees the sub-sounds made so far.
            sound->subSounds.push_back(sub);
            result = OpenEncoded(sub, sound->encoded.data() + entry.offset, entry.length);
            if (result != FMOD_OK)
                return result;
            sub->loopEnd = sub->frames ? static_cast<uint32_t>(sub->frames - 1) : 0;
            // A sub-sound does not go through FinishOpen, so its loop end and state are set here.
            // Callers cannot reach it until the bank itself is ready, as getSubSound checks that
            // first.
            sub->openState = FMOD_OPENSTATE_READY;
        }
        return FMOD_OK;
    }
    if (result != FMOD_OK)
    {
        Delete(source, kSourceMemory);
        return result;
    }
    Decoder* decoder = nullptr;
    result = OpenDecoder(source, decoder);
    return result == FMOD_OK ? Settle(sound, decoder, false) : result;
}

void FinishOpen(SoundImpl* sound, FMOD_RESULT result)
{
    sound->openResult = result;
    sound->loopStart = 0;
    // The loop end is the last frame played, not one past it: 1000 frames give 999. An empty sound
    // gets 0 rather than wrapping below zero.
    sound->loopEnd = sound->frames ? static_cast<uint32_t>(std::min<uint64_t>(sound->frames - 1, 0xFFFFFFFFu)) : 0;
    // Written last, because other threads poll openState and may read the result, the loop points
    // and the frame count as soon as it changes.
    sound->openState = result == FMOD_OK ? FMOD_OPENSTATE_READY : FMOD_OPENSTATE_ERROR;
}

void OpenerThread(SystemImpl* system)
{
    std::unique_lock<std::mutex> lock(system->openMutex);
    for (;;)
    {
        // Waking with an empty queue can only mean stopOpener, so the thread returns then. close
        // empties the queue under the same mutex when it sets the flag.
        system->openWake.wait(lock, [system] { return system->stopOpener || !system->openQueue.empty(); });
        if (system->openQueue.empty())
            return;
        SoundImpl* sound = system->openQueue.front();
        system->openQueue.erase(system->openQueue.begin());
        // Set in the same locked step that takes the sound off the queue. Sound::release therefore
        // finds it either queued or being opened, with no gap between the two.
        system->opening = sound;
        lock.unlock();
        FMOD_RESULT result = OpenSound(sound);
        FinishOpen(sound, result);
        // Called with no lock held and with the state already final. The sound still counts as
        // being opened, so a release on another thread waits until the callback has returned.
        if (sound->info.nonblockcallback)
            sound->info.nonblockcallback(reinterpret_cast<FMOD_SOUND*>(static_cast<Sound*>(sound)), result);
        lock.lock();
        system->opening = nullptr;
        system->openIdle.notify_all();
    }
}

// Frees a bank's sub-sounds before the bank whose bytes they were opened from. It does not touch
// system->sounds: callers unlist the sound, or clear the whole list.
void FreeSound(SoundImpl* sound)
{
    for (SoundImpl* sub : sound->subSounds)
        FreeSound(sub);
    if (sound->stream)
        Delete(sound->stream, FMOD_MEMORY_STREAM_DECODE);
    Delete(sound, FMOD_MEMORY_NORMAL);
}

SystemImpl* Impl(System* system)
{
    return static_cast<SystemImpl*>(system);
}
SoundImpl* Impl(Sound* sound)
{
    return static_cast<SoundImpl*>(sound);
}

// Runs twice per file: at init with zero frames, to reserve the header's space, and at close with
// the final count. One second of stereo at 48000 Hz is 48000 x 2 x 2 = 192000 data bytes.
void WriteWavHeader(SystemImpl* system)
{
    const std::vector<uint8_t> header = WavHeader(static_cast<uint32_t>(system->wavFrames * system->outChannels * 2), system->outChannels,
                                                  system->rate, FMOD_SOUND_FORMAT_PCM16);
    std::fseek(system->wavFile, 0, SEEK_SET);
    std::fwrite(header.data(), 1, header.size(), system->wavFile);
    // Goes back to the end, so that the blocks written next follow the header and do not overwrite
    // it.
    std::fseek(system->wavFile, 0, SEEK_END);
}

uint64_t ClockTarget(SystemImpl* system)
{
    double seconds = 0.0;
    {
        std::lock_guard<std::mutex> host(s_HostLock);
        // The host's clock function runs with s_HostLock held, so it must not call the Host_
        // functions or create a system: the lock is not recursive.
        seconds = s_HostClock ? s_HostClock(s_HostClockUser) : SteadySeconds() - system->clockStart;
    }
    // Written this way round so that a NaN from the host's clock also ends here and is never
    // converted to an integer.
    if (!(seconds > 0.0))
        return 0;
    // The small margin keeps steps like 3 x 0.02 s from losing a frame to rounding.
    const uint64_t frames = static_cast<uint64_t>(seconds * system->rate + 1e-6);
    // Rounds down to whole blocks. At 48000 Hz with blocks of 256, 0.02 s is 960 frames and gives
    // 768; 0.04 s is 1920 and gives 1792. The remainder is not lost, as each target is worked out
    // from the total time.
    return frames / system->bufferLength * system->bufferLength;
}
} // namespace

SystemImpl* SystemOfSlot(int slot)
{
    return slot >= 0 && slot < kMaxSystems ? s_Systems[slot] : nullptr;
}

void WriteOutputBlock(SystemImpl* system, const float* mix, unsigned int frames)
{
    // Without a WAV file the mix is simply dropped.
    if (!system->wavFile)
        return;
    // The mix holds outChannels samples per frame, so that many floats must be readable from it.
    system->wavBlock.resize(static_cast<size_t>(frames) * system->outChannels);
    for (size_t i = 0; i < system->wavBlock.size(); ++i)
    {
        const int32_t v = QuantizeSample(mix[i], FMOD_SOUND_FORMAT_PCM16);
        system->wavBlock[i] = static_cast<int16_t>(v);
    }
    std::fwrite(system->wavBlock.data(), sizeof(int16_t), system->wavBlock.size(), system->wavFile);
    // Counts frames, not samples. WriteWavHeader turns the total into the data size when the
    // system closes.
    system->wavFrames += frames;
}

// How long an update spins for its mix before it sleeps: the mix is short,
// and a sleeping hand-off back would cost about as much as the mix itself.
constexpr auto kMixSpin = std::chrono::microseconds(200);

// Returns true as soon as the condition holds and false once the time is up, when the caller has
// to sleep instead. The yield lets the mixer run even where both share a core.
template <class Done> bool SpinUntil(Done done)
{
    const auto until = std::chrono::steady_clock::now() + kMixSpin;
    while (!done())
    {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::yield();
    }
    return true;
}

void MixerThread(SystemImpl* system)
{
    std::unique_lock<std::mutex> lock(system->mixMutex);
    for (;;)
    {
        // Sleeps until update raises targetClock past dspClock, or close asks for a stop.
        system->mixWake.wait(lock, [system] { return system->stopMixer || system->dspClock < system->targetClock; });
        for (;;)
        {
            if (system->stopMixer)
                return;
            // Mixing runs without mixMutex, so this thread never holds it together with the
            // system's lock.
            lock.unlock();
            while (system->dspClock < system->targetClock)
            {
                // Taken anew for each block, so other calls on the system can get in between
                // blocks. The loop ends because dspClock advances as blocks are mixed.
                std::lock_guard<std::recursive_mutex> kit(system->lock);
                MixBlock(system);
            }
            lock.lock();
            // Sent with the mutex held, so an update that has just found its mix unfinished cannot
            // miss the wake-up between its test and its wait.
            system->mixDone.notify_all();
            // The mixer sleeps until the next update: a host's frames come
            // far apart next to a mix, and spinning for them took a core
            // from every frame. The update waiting for its mix still spins.
            if (!(system->dspClock < system->targetClock) && !system->stopMixer)
                break;
        }
    }
}
} // namespace Kit

using namespace Kit;

FMOD_RESULT Debug_SetLevel(FMOD_DEBUGLEVEL)
{
    return FMOD_ERR_UNSUPPORTED;
}
FMOD_RESULT Debug_GetLevel(FMOD_DEBUGLEVEL*)
{
    return FMOD_ERR_UNSUPPORTED;
}

// Sets what systems created later start with. Existing ones keep their drivers until
// Host_SetDrivers. A null path becomes an empty one, and a path too long for the buffer is cut.
void Host_SetOutput(HostOutput output, const char* wavPath)
{
    std::lock_guard<std::mutex> host(s_HostLock);
    s_HostDrivers.output = output;
    std::snprintf(s_HostDrivers.wavPath, sizeof(s_HostDrivers.wavPath), "%s", wavPath ? wavPath : "");
}

void Host_SetClock(double (*clock)(void*), void* user)
{
    std::lock_guard<std::mutex> host(s_HostLock);
    s_HostClock = clock;
    s_HostClockUser = user;
}

void Host_SetDrivers(HostOutput output, const char* wavPath)
{
    // Called before the lock is taken here, because it takes the same non-recursive lock itself.
    Host_SetOutput(output, wavPath);
    std::lock_guard<std::mutex> host(s_HostLock);
    for (SystemImpl* system : s_Systems)
        if (system)
        {
            std::lock_guard<std::recursive_mutex> kit(system->lock);
            // An output that is already open goes on as it is, since init is where the drivers
            // choose one. The flag makes the next update call the system's callback.
            system->drivers = s_HostDrivers;
            system->driversChanged = true;
        }
}

FMOD_RESULT System_Create(System** system)
{
    if (!system)
        return FMOD_ERR_INVALID_PARAM;
    std::lock_guard<std::mutex> host(s_HostLock);
    // Takes the first empty slot, so a slot number is used again after its system has been
    // released.
    for (int i = 0; i < kMaxSystems; ++i)
        if (!s_Systems[i])
        {
            SystemImpl* impl = New<SystemImpl>(FMOD_MEMORY_NORMAL);
            if (!impl)
                return FMOD_ERR_MEMORY;
            impl->slot = i;
            impl->drivers = s_HostDrivers;
            s_Systems[i] = impl;
            *system = impl;
            return FMOD_OK;
        }
    return FMOD_ERR_MEMORY;
}

FMOD_RESULT System::release()
{
    SystemImpl* system = Impl(this);
    // Stops the three threads, which hold a plain pointer to the system, before its memory goes.
    close();
    {
        std::lock_guard<std::mutex> host(s_HostLock);
        // Emptied under the host lock before the delete, so Host_SetDrivers cannot walk into a
        // system that is being freed.
        s_Systems[system->slot] = nullptr;
    }
    Delete(system, FMOD_MEMORY_NORMAL);
    return FMOD_OK;
}

FMOD_RESULT System::init(int maxchannels, FMOD_INITFLAGS, void*)
{
    SystemImpl* system = Impl(this);
    std::lock_guard<std::recursive_mutex> kit(system->lock);
    if (system->initialised)
        return 32;
    if (maxchannels < 1 || maxchannels > 4093)
        return FMOD_ERR_INVALID_PARAM;
    system->outChannels = SpeakerChannels(system->speakerMode);
    // A WAV file is written only if the caller did not ask for no sound and the host chose that
    // output. Otherwise outputType is changed to no sound, which getOutput and getNumDrivers then
    // report.
    const bool wav = system->outputType != FMOD_OUTPUTTYPE_NOSOUND && system->drivers.output == HostOutput::WavFile;
    if (wav)
    {
        system->wavFile = std::fopen(system->drivers.wavPath, "wb");
        if (!system->wavFile)
            return FMOD_ERR_OUTPUT_INIT;
        system->wavFrames = 0;
        WriteWavHeader(system);
    }
    else
        system->outputType = FMOD_OUTPUTTYPE_NOSOUND;
    FMOD_RESULT result = BuildGraph(system, maxchannels);
    if (result != FMOD_OK)
    {
        // Undoes the steps so far, including the open file, and leaves initialised false so that
        // init can be called again.
        TearDownGraph(system);
        if (system->wavFile)
            std::fclose(system->wavFile);
        system->wavFile = nullptr;
        return result;
    }
    system->dspClock = 0;
    system->targetClock = 0;
    system->clockStart = SteadySeconds();
    // An earlier close left these flags set. They are cleared before the threads start, or the new
    // threads would return at once.
    system->stopMixer = false;
    system->stopOpener = false;
    system->stopStreamer = false;
    system->mixer = std::thread(&MixerThread, system);
    system->opener = std::thread(&OpenerThread, system);
    system->streamer = std::thread(&StreamerThread, system);
    system->initialised = true;
    return FMOD_OK;
}

FMOD_RESULT System::close()
{
    SystemImpl* system = Impl(this);
    if (!system->initialised)
        return FMOD_OK;
    {
        // Sounds still waiting are marked as failed without being opened, and without their
        // callback. One already being opened is finished, and the join below waits for it.
        std::lock_guard<std::mutex> open(system->openMutex);
        system->stopOpener = true;
        for (SoundImpl* sound : system->openQueue)
            FinishOpen(sound, FMOD_ERR_FILE_BAD);
        system->openQueue.clear();
    }
    system->openWake.notify_all();
    // Joined with openMutex released, since the thread needs that mutex to finish. The streamer
    // must still be running here, as the open in progress may be reading a stream.
    system->opener.join();
    {
        std::lock_guard<std::mutex> mix(system->mixMutex);
        system->stopMixer = true;
    }
    system->mixWake.notify_all();
    // Also needs the streamer alive, because a block being mixed may wait for stream bytes. The
    // system's lock is taken only afterwards: MixerThread needs it for every block, so holding it
    // during the join would deadlock.
    system->mixer.join();
    std::lock_guard<std::recursive_mutex> kit(system->lock);
    if (system->wavFile)
    {
        // No more blocks can arrive now, so the frame count written into the header is final.
        WriteWavHeader(system);
        std::fclose(system->wavFile);
        system->wavFile = nullptr;
    }
    TearDownGraph(system);
    for (SoundImpl* sound : system->sounds)
        FreeSound(sound);
    system->sounds.clear();
    {
        // Last: freeing the sounds above took their streams off the thread's list.
        std::lock_guard<std::mutex> stream(system->streamMutex);
        system->stopStreamer = true;
    }
    system->streamWake.notify_all();
    system->streamer.join();
    system->initialised = false;
    return FMOD_OK;
}

FMOD_RESULT System::update()
{
    SystemImpl* system = Impl(this);
    if (!system->initialised)
        return 31;
    bool changed = false;
    uint64_t target = 0;
    {
        std::lock_guard<std::recursive_mutex> kit(system->lock);
        // Read and cleared in one locked step, so several driver changes between two updates lead
        // to one callback.
        changed = system->driversChanged;
        system->driversChanged = false;
        UpdateChannels(system);
    }
    target = ClockTarget(system); // takes the host lock, which comes before the system's
    // Called with no lock held, so the callback may call back into the system.
    if (changed && system->callback)
        system->callback(reinterpret_cast<FMOD_SYSTEM*>(this), FMOD_SYSTEM_CALLBACKTYPE_DEVICELISTCHANGED, nullptr, nullptr);
    {
        std::unique_lock<std::mutex> mix(system->mixMutex);
        // The target only moves forward. If less than a block's time has passed, or the host's
        // clock went back, nothing is mixed in this update.
        if (target > system->targetClock)
        {
            system->targetClock = target;
            system->mixWake.notify_all();
            mix.unlock();
            // In the usual case the mix ends within the spin and the mutex is not needed again.
            // Otherwise the wait below sleeps until MixerThread signals. Either way, update
            // returns only after the target has been reached.
            if (!SpinUntil([system, target] { return system->dspClock.load(std::memory_order_acquire) >= target; }))
            {
                mix.lock();
                system->mixDone.wait(mix, [system] { return system->dspClock >= system->targetClock; });
            }
        }
    }
    // Runs after the mix and with neither mixMutex nor the system's lock held here.
    RunChannelCallbacks(system);
    return FMOD_OK;
}

FMOD_RESULT System::setOutput(FMOD_OUTPUTTYPE output)
{
    SystemImpl* system = Impl(this);
    if (system->initialised)
        return 31;
    if (output != FMOD_OUTPUTTYPE_AUTODETECT && output != FMOD_OUTPUTTYPE_NOSOUND && output != FMOD_OUTPUTTYPE_WAVWRITER)
        return FMOD_ERR_UNSUPPORTED;
    system->outputType = output;
    return FMOD_OK;
}

FMOD_RESULT System::getOutput(FMOD_OUTPUTTYPE* output)
{
    return Answer(output, Impl(this)->outputType);
}

FMOD_RESULT System::getNumDrivers(int* numdrivers)
{
    if (!numdrivers)
        return FMOD_ERR_INVALID_PARAM;
    SystemImpl* system = Impl(this);
    std::lock_guard<std::recursive_mutex> kit(system->lock);
    *numdrivers = system->outputType == FMOD_OUTPUTTYPE_NOSOUND || system->drivers.output == HostOutput::None ? 0 : 1;
    return FMOD_OK;
}

FMOD_RESULT System::getDriverInfo(int id, char* name, int namelen, FMOD_GUID* guid)
{
    int count = 0;
    getNumDrivers(&count);
    if (id < 0 || id >= count)
        return FMOD_ERR_INVALID_PARAM;
    // A short buffer gets a cut but terminated name: namelen 4 gives "WAV".
    if (name && namelen > 0)
        std::snprintf(name, static_cast<size_t>(namelen), "%s", "WAV file");
    Give(guid, kWavDriverGuid);
    return FMOD_OK;
}

FMOD_RESULT System::getDriverCaps(int id, FMOD_CAPS* caps, int* controlpaneloutputrate, FMOD_SPEAKERMODE* controlpanelspeakermode)
{
    int count = 0;
    getNumDrivers(&count);
    // Driver 0 is accepted even when there are no drivers, so a caller that asks for its
    // capabilities before choosing an output still gets an answer.
    if (id < 0 || id >= std::max(count, 1))
        return FMOD_ERR_INVALID_PARAM;
    Give(caps, 0);
    Give(controlpaneloutputrate, 48000);
    Give(controlpanelspeakermode, FMOD_SPEAKERMODE_STEREO);
    return FMOD_OK;
}

FMOD_RESULT System::setDriver(int driver)
{
    SystemImpl* system = Impl(this);
    int count = 0;
    getNumDrivers(&count);
    if (driver < -1 || driver >= std::max(count, 1))
        return FMOD_ERR_INVALID_PARAM;
    // -1 stands for the default driver and is stored as 0, so getDriver never returns a negative
    // number.
    system->driver = driver < 0 ? 0 : driver;
    return FMOD_OK;
}

FMOD_RESULT System::getDriver(int* driver)
{
    return Answer(driver, Impl(this)->driver);
}

FMOD_RESULT System::setSpeakerMode(FMOD_SPEAKERMODE speakermode)
{
    SystemImpl* system = Impl(this);
    if (system->initialised)
        return 31;
    if (speakermode < FMOD_SPEAKERMODE_RAW || speakermode > FMOD_SPEAKERMODE_PROLOGIC)
        return FMOD_ERR_INVALID_PARAM;
    system->speakerMode = speakermode;
    return FMOD_OK;
}

FMOD_RESULT System::getSpeakerMode(FMOD_SPEAKERMODE* speakermode)
{
    return Answer(speakermode, Impl(this)->speakerMode);
}

FMOD_RESULT System::setDSPBufferSize(unsigned int bufferlength, int numbuffers)
{
    SystemImpl* system = Impl(this);
    if (system->initialised)
        return 31;
    // The length need not be a power of two. It is also the step in which ClockTarget advances:
    // 1024 frames at 48000 Hz are about 21 ms, so shorter updates sometimes mix nothing.
    if (bufferlength < 16 || bufferlength > 16384 || numbuffers < 2 || numbuffers > 64)
        return FMOD_ERR_INVALID_PARAM;
    system->bufferLength = bufferlength;
    system->bufferCount = numbuffers;
    return FMOD_OK;
}

FMOD_RESULT System::getDSPBufferSize(unsigned int* bufferlength, int* numbuffers)
{
    SystemImpl* system = Impl(this);
    Give(bufferlength, system->bufferLength);
    Give(numbuffers, system->bufferCount);
    return FMOD_OK;
}

FMOD_RESULT System::setSoftwareFormat(int samplerate, FMOD_SOUND_FORMAT format, int, int maxinputchannels,
                                      FMOD_DSP_RESAMPLER resamplemethod)
{
    SystemImpl* system = Impl(this);
    if (system->initialised)
        return 31;
    if (samplerate < 8000 || samplerate > 192000 || maxinputchannels < 0 || maxinputchannels > 8 ||
        (resamplemethod != FMOD_DSP_RESAMPLER_LINEAR && resamplemethod != FMOD_DSP_RESAMPLER_NOINTERP))
        return FMOD_ERR_INVALID_PARAM;
    system->rate = samplerate;
    system->format = format == FMOD_SOUND_FORMAT_NONE ? FMOD_SOUND_FORMAT_PCMFLOAT : format;
    // Zero input channels means the maximum of 8. The requested number of output channels is
    // ignored: it follows from the speaker mode, as getSoftwareFormat shows.
    system->maxInputs = maxinputchannels ? maxinputchannels : 8;
    system->resampler = resamplemethod;
    return FMOD_OK;
}

FMOD_RESULT System::getSoftwareFormat(int* samplerate, FMOD_SOUND_FORMAT* format, int* numoutputchannels, int* maxinputchannels,
                                      FMOD_DSP_RESAMPLER* resamplemethod, int* bits)
{
    SystemImpl* system = Impl(this);
    Give(samplerate, system->rate);
    Give(format, system->format);
    Give(numoutputchannels, SpeakerChannels(system->speakerMode));
    Give(maxinputchannels, system->maxInputs);
    Give(resamplemethod, system->resampler);
    Give(bits, 32);
    return FMOD_OK;
}

FMOD_RESULT System::setSoftwareChannels(int numsoftwarechannels)
{
    SystemImpl* system = Impl(this);
    if (system->initialised)
        return 31;
    if (numsoftwarechannels < 0 || numsoftwarechannels > 4093)
        return FMOD_ERR_INVALID_PARAM;
    system->softwareChannels = numsoftwarechannels;
    return FMOD_OK;
}

FMOD_RESULT System::getSoftwareChannels(int* numsoftwarechannels)
{
    return Answer(numsoftwarechannels, Impl(this)->softwareChannels);
}

FMOD_RESULT System::setStreamBufferSize(unsigned int filebuffersize, FMOD_TIMEUNIT filebuffersizetype)
{
    if (filebuffersize == 0 || (filebuffersizetype != FMOD_TIMEUNIT_RAWBYTES && filebuffersizetype != FMOD_TIMEUNIT_PCM &&
                                filebuffersizetype != FMOD_TIMEUNIT_PCMBYTES && filebuffersizetype != FMOD_TIMEUNIT_MS))
        return FMOD_ERR_INVALID_PARAM;
    // Applies to streams opened from now on, since a StreamSource sizes its window when it is
    // made.
    Impl(this)->streamBufferSize = filebuffersize;
    return FMOD_OK;
}

FMOD_RESULT System::setCallback(FMOD_SYSTEM_CALLBACK callback)
{
    SystemImpl* system = Impl(this);
    std::lock_guard<std::recursive_mutex> kit(system->lock);
    system->callback = callback;
    return FMOD_OK;
}

FMOD_RESULT System::set3DRolloffCallback(FMOD_3D_ROLLOFFCALLBACK callback)
{
    SystemImpl* system = Impl(this);
    std::lock_guard<std::recursive_mutex> kit(system->lock);
    system->rolloff = callback;
    return FMOD_OK;
}

FMOD_RESULT System::set3DSettings(float dopplerscale, float distancefactor, float rolloffscale)
{
    // Tested before the ranges, because every comparison with a NaN is false and it would pass
    // them.
    if (!std::isfinite(dopplerscale) || !std::isfinite(distancefactor) || !std::isfinite(rolloffscale))
        return FMOD_ERR_INVALID_FLOAT;
    if (dopplerscale < 0.0f || distancefactor <= 0.0f || rolloffscale < 0.0f)
        return FMOD_ERR_INVALID_PARAM;
    SystemImpl* system = Impl(this);
    std::lock_guard<std::recursive_mutex> kit(system->lock);
    system->dopplerScale = dopplerscale;
    system->distanceFactor = distancefactor;
    system->rolloffScale = rolloffscale;
    return FMOD_OK;
}

FMOD_RESULT System::set3DListenerAttributes(int listener, const FMOD_VECTOR* pos, const FMOD_VECTOR* vel, const FMOD_VECTOR* forward,
                                            const FMOD_VECTOR* up)
{
    if (listener != 0)
        return FMOD_ERR_INVALID_PARAM;
    // All four vectors are checked before any is stored, so a refused call leaves the listener
    // unchanged.
    for (const FMOD_VECTOR* v : {pos, vel, forward, up})
        if (v && !(std::isfinite(v->x) && std::isfinite(v->y) && std::isfinite(v->z)))
            return FMOD_ERR_INVALID_FLOAT;
    SystemImpl* system = Impl(this);
    std::lock_guard<std::recursive_mutex> kit(system->lock);
    // A null vector keeps its old value. The lock covers all four, and the mixer holds it for each
    // block, so no block is mixed from a half-updated listener.
    const auto take = [](Vector3& to, const FMOD_VECTOR* from)
    {
        if (from)
            to = Vector3{from->x, from->y, from->z};
    };
    take(system->listenerPosition, pos);
    take(system->listenerVelocity, vel);
    take(system->listenerForward, forward);
    take(system->listenerUp, up);
    return FMOD_OK;
}

FMOD_RESULT System::setFileSystem(FMOD_FILE_OPENCALLBACK useropen, FMOD_FILE_CLOSECALLBACK userclose, FMOD_FILE_READCALLBACK userread,
                                  FMOD_FILE_SEEKCALLBACK userseek, FMOD_FILE_ASYNCREADCALLBACK, FMOD_FILE_ASYNCCANCELCALLBACK, int)
{
    SystemImpl* system = Impl(this);
    // The close callback may be missing, but read and seek may not. A null open callback brings
    // back plain files. Sounds already open keep the callbacks they were opened with, as
    // FileSource stores its own.
    if (useropen && (!userread || !userseek))
        return FMOD_ERR_INVALID_PARAM;
    system->fileOpen = useropen;
    system->fileClose = userclose;
    system->fileRead = userread;
    system->fileSeek = userseek;
    return FMOD_OK;
}

FMOD_RESULT System::getVersion(unsigned int* version)
{
    return Answer(version, 0x00044456);
}

FMOD_RESULT System::getDSPClock(unsigned int* hi, unsigned int* lo)
{
    SystemImpl* system = Impl(this);
    // Both halves come from one load, so they belong together even while the mixer advances the
    // clock. A clock of 2^32 + 256 gives hi 1 and lo 256.
    const uint64_t clock = system->dspClock.load(std::memory_order_acquire);
    Give(hi, static_cast<unsigned int>(clock >> 32));
    Give(lo, static_cast<unsigned int>(clock));
    return FMOD_OK;
}

FMOD_RESULT System::getMasterChannelGroup(ChannelGroup** channelgroup)
{
    SystemImpl* system = Impl(this);
    if (!channelgroup)
        return FMOD_ERR_INVALID_PARAM;
    if (!system->masterGroup)
        return 31;
    *channelgroup = system->masterGroup;
    return FMOD_OK;
}

FMOD_RESULT System::createSound(const char* name_or_data, FMOD_MODE mode, FMOD_CREATESOUNDEXINFO* exinfo, Sound** sound)
{
    SystemImpl* system = Impl(this);
    if (!sound || (!name_or_data && !(mode & FMOD_OPENUSER)))
        return FMOD_ERR_INVALID_PARAM;
    *sound = nullptr;
    if (!system->initialised)
        return 31;
    if ((mode & FMOD_OPENUSER) && !exinfo)
        return FMOD_ERR_INVALID_PARAM;
    SoundImpl* impl = New<SoundImpl>(FMOD_MEMORY_NORMAL);
    if (!impl)
        return FMOD_ERR_MEMORY;
    impl->system = system;
    impl->mode = mode;
    // A caller that asks for neither a stream nor a compressed sample gets a plain sample, decoded
    // whole when it is opened.
    if (!(mode & (FMOD_CREATESTREAM | FMOD_CREATECOMPRESSEDSAMPLE)))
        impl->mode |= FMOD_CREATESAMPLE;
    if (exinfo)
        impl->info = *exinfo;
    impl->userData = exinfo ? exinfo->userdata : nullptr;
    // With the sound's own file callbacks the name is whatever the caller's
    // open callback expects (a download object): it is passed on unread.
    if (exinfo && exinfo->useropen)
        impl->nameObject = name_or_data;
    else if (name_or_data && !(mode & FMOD_OPENUSER))
        impl->name.assign(name_or_data, name_or_data + std::strlen(name_or_data) + 1);
    // Keeps name a valid empty string when nothing was copied into it. A copied name already has
    // its own terminator.
    impl->name.push_back('\0');
    {
        std::lock_guard<std::recursive_mutex> kit(system->lock);
        system->sounds.push_back(impl);
    }
    if (mode & FMOD_NONBLOCKING)
    {
        // The opener needs this mutex to take the sound, so the caller's handle is written before
        // the open or its callback can start. A failed open shows up later in getOpenState, and
        // the handle stays valid until it is released.
        std::lock_guard<std::mutex> open(system->openMutex);
        system->openQueue.push_back(impl);
        system->openWake.notify_all();
        *sound = impl;
        return FMOD_OK;
    }
    const FMOD_RESULT result = OpenSound(impl);
    FinishOpen(impl, result);
    if (result != FMOD_OK)
    {
        {
            std::lock_guard<std::recursive_mutex> kit(system->lock);
            // The sound was listed before it was opened, so it must leave the list before it is
            // freed, or close would free it again. The caller's pointer stays null.
            system->sounds.erase(std::find(system->sounds.begin(), system->sounds.end(), impl));
        }
        FreeSound(impl);
        return result;
    }
    *sound = impl;
    return FMOD_OK;
}

FMOD_RESULT System::createStream(const char* name_or_data, FMOD_MODE mode, FMOD_CREATESOUNDEXINFO* exinfo, Sound** sound)
{
    return createSound(name_or_data, mode | FMOD_CREATESTREAM, exinfo, sound);
}

FMOD_RESULT System::setUserData(void* userdata)
{
    Impl(this)->userData = userdata;
    return FMOD_OK;
}

FMOD_RESULT System::getUserData(void** userdata)
{
    return Answer(userdata, Impl(this)->userData);
}

// Sound.

FMOD_RESULT Sound::release()
{
    SoundImpl* sound = Impl(this);
    SystemImpl* system = sound->system;
    if (sound->parent)
        return FMOD_OK; // sub-sounds go with their bank
    {
        // An open in progress is cancelled: taken off the queue, or waited for.
        std::unique_lock<std::mutex> open(system->openMutex);
        auto queued = std::find(system->openQueue.begin(), system->openQueue.end(), sound);
        if (queued != system->openQueue.end())
            system->openQueue.erase(queued);
        sound->cancelled = true;
        system->openIdle.wait(open, [system, sound] { return system->opening != sound; });
    }
    std::lock_guard<std::recursive_mutex> kit(system->lock);
    // Channels playing this sound must stop before its samples or stream go. The system's lock
    // keeps the mixer out until all of this is done.
    StopChannelsOf(system, sound);
    auto listed = std::find(system->sounds.begin(), system->sounds.end(), sound);
    if (listed != system->sounds.end())
        system->sounds.erase(listed);
    FreeSound(sound);
    return FMOD_OK;
}

FMOD_RESULT Sound::getSystemObject(System** system)
{
    return Answer(system, Impl(this)->system);
}

FMOD_RESULT Sound::getLength(unsigned int* length, FMOD_TIMEUNIT lengthtype)
{
    SoundImpl* sound = Impl(this);
    if (!length)
        return FMOD_ERR_INVALID_PARAM;
    // Until the open has finished, the opener thread may still be writing the frame count and the
    // format.
    if (sound->openState != FMOD_OPENSTATE_READY)
        return FMOD_ERR_NOTREADY;
    switch (lengthtype)
    {
    case FMOD_TIMEUNIT_PCM:
        *length = static_cast<unsigned int>(sound->frames);
        return FMOD_OK;
    // 66150 frames at 44100 Hz give 1500 ms. A rate of 0, as a bank has if none was set, is
    // treated as 1 to avoid dividing by zero.
    case FMOD_TIMEUNIT_MS:
        *length = static_cast<unsigned int>(sound->frames * 1000 / std::max(sound->rate, 1));
        return FMOD_OK;
    // Measured in the source's format, not in the floats held in memory: 44100 frames of stereo
    // PCM16 are 176400 bytes.
    case FMOD_TIMEUNIT_PCMBYTES:
        *length = static_cast<unsigned int>(sound->frames * sound->channels * SampleBytes(sound->format));
        return FMOD_OK;
    default:
        return FMOD_ERR_INVALID_PARAM;
    }
}

FMOD_RESULT Sound::getFormat(FMOD_SOUND_TYPE* type, FMOD_SOUND_FORMAT* format, int* channels, int* bits)
{
    SoundImpl* sound = Impl(this);
    if (sound->openState != FMOD_OPENSTATE_READY)
        return FMOD_ERR_NOTREADY;
    Give(type, sound->type);
    Give(format, sound->format);
    Give(channels, sound->channels);
    Give(bits, SampleBytes(sound->format) * 8);
    return FMOD_OK;
}

FMOD_RESULT Sound::getDefaults(float* frequency, float* volume, float* pan, int* priority)
{
    SoundImpl* sound = Impl(this);
    Give(frequency, static_cast<float>(sound->rate));
    Give(volume, 1.0f);
    Give(pan, 0.0f);
    Give(priority, 128);
    return FMOD_OK;
}

FMOD_RESULT Sound::getOpenState(FMOD_OPENSTATE* openstate, unsigned int* percentbuffered, bool* starving)
{
    SoundImpl* sound = Impl(this);
    // Loaded once, so the state given out and the returned result agree even if the open finishes
    // in between.
    const int state = sound->openState.load();
    Give(openstate, static_cast<FMOD_OPENSTATE>(state));
    Give(percentbuffered, state == FMOD_OPENSTATE_READY ? 100 : 0);
    Give(starving, false);
    return state == FMOD_OPENSTATE_ERROR ? sound->openResult : FMOD_OK;
}

FMOD_RESULT Sound::getNumSubSounds(int* numsubsounds)
{
    SoundImpl* sound = Impl(this);
    if (!numsubsounds)
        return FMOD_ERR_INVALID_PARAM;
    // The opener adds to subSounds while a bank is loading, so the list must not be read before
    // the state says it is complete.
    if (sound->openState != FMOD_OPENSTATE_READY)
        return FMOD_ERR_NOTREADY;
    *numsubsounds = static_cast<int>(sound->subSounds.size());
    return FMOD_OK;
}

FMOD_RESULT Sound::getSubSound(int index, Sound** subsound)
{
    SoundImpl* sound = Impl(this);
    if (!subsound)
        return FMOD_ERR_INVALID_PARAM;
    if (sound->openState != FMOD_OPENSTATE_READY)
        return FMOD_ERR_NOTREADY;
    if (index < 0 || index >= static_cast<int>(sound->subSounds.size()))
        return FMOD_ERR_INVALID_PARAM;
    *subsound = sound->subSounds[static_cast<size_t>(index)];
    return FMOD_OK;
}

FMOD_RESULT Sound::setMode(FMOD_MODE mode)
{
    SoundImpl* sound = Impl(this);
    std::lock_guard<std::recursive_mutex> kit(sound->system->lock);
    // Loop mode and 2D/3D are two separate groups. Giving a flag of one replaces that group and
    // leaves the other alone: FMOD_LOOP_NORMAL clears FMOD_LOOP_OFF but keeps FMOD_3D. Other flags
    // are ignored.
    if (mode & (FMOD_LOOP_OFF | FMOD_LOOP_NORMAL | FMOD_LOOP_BIDI))
        sound->mode = (sound->mode & ~(FMOD_LOOP_OFF | FMOD_LOOP_NORMAL | FMOD_LOOP_BIDI)) |
                      (mode & (FMOD_LOOP_OFF | FMOD_LOOP_NORMAL | FMOD_LOOP_BIDI));
    if (mode & (FMOD_2D | FMOD_3D))
        sound->mode = (sound->mode & ~(FMOD_2D | FMOD_3D)) | (mode & (FMOD_2D | FMOD_3D));
    return FMOD_OK;
}

FMOD_RESULT Sound::getMode(FMOD_MODE* mode)
{
    return Answer(mode, Impl(this)->mode);
}

FMOD_RESULT Sound::setLoopPoints(unsigned int loopstart, FMOD_TIMEUNIT loopstarttype, unsigned int loopend, FMOD_TIMEUNIT loopendtype)
{
    SoundImpl* sound = Impl(this);
    if (loopstarttype != FMOD_TIMEUNIT_PCM || loopendtype != FMOD_TIMEUNIT_PCM)
        return FMOD_ERR_UNSUPPORTED;
    if (sound->openState != FMOD_OPENSTATE_READY)
        return FMOD_ERR_NOTREADY;
    // Both points are frames that get played, so with 1000 frames the largest loop end is 999, and
    // a loop is at least two frames long. A sound with no frames refuses every pair.
    if (loopstart >= loopend || loopend >= sound->frames)
        return FMOD_ERR_INVALID_PARAM;
    std::lock_guard<std::recursive_mutex> kit(sound->system->lock);
    sound->loopStart = loopstart;
    sound->loopEnd = loopend;
    return FMOD_OK;
}

FMOD_RESULT Sound::getLoopPoints(unsigned int* loopstart, FMOD_TIMEUNIT, unsigned int* loopend, FMOD_TIMEUNIT)
{
    SoundImpl* sound = Impl(this);
    Give(loopstart, sound->loopStart);
    Give(loopend, sound->loopEnd);
    return FMOD_OK;
}

FMOD_RESULT Sound::setUserData(void* userdata)
{
    // Starts as the userdata given to createSound. Changing it does not affect the file callbacks,
    // which get theirs from the info stored at creation.
    Impl(this)->userData = userdata;
    return FMOD_OK;
}

FMOD_RESULT Sound::getUserData(void** userdata)
{
    return Answer(userdata, Impl(this)->userData);
}
} // namespace FMOD
