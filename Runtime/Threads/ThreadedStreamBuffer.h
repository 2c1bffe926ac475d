#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>

class Semaphore;

// A byte stream with exactly one writer and one reader.
//
// Mode 0 is a fixed ring between two threads; each side waits for the other
// only when the ring is full or empty. Mode 1 reads bytes the caller owns (a
// recorded display list). Mode 2 is a growable single-thread recording buffer.
//
// Writer and reader walk the buffer with the same sequence of reservations
// (same sizes, same alignments), so both wrap at the same points without any
// marker in the data. A reservation never straddles the ring's end.
//
// Absolute positions are 32-bit counters that wrap and are only compared by
// differences. Only the released and the submitted position cross between the
// threads; every other field below belongs to one side.
class ThreadedStreamBuffer
{
public:
    enum Mode : int32_t
    {
        kModeThreaded = 0,
        kModeReadOnly = 1,
        kModeGrowable = 2,
    };

    // Called with 1 before a side sleeps and with 0 after it woke.
    using WaitNotification = void (*)(int waiting);
    // Called while the reader spins for data; true means "keep spinning".
    using DataWaitCallback = bool (*)();

    static constexpr uint32_t kStreamingMarker = 1234;

    ThreadedStreamBuffer();
    ThreadedStreamBuffer(Mode mode, uint32_t size);
    ~ThreadedStreamBuffer();
    ThreadedStreamBuffer(const ThreadedStreamBuffer&) = delete;
    ThreadedStreamBuffer& operator=(const ThreadedStreamBuffer&) = delete;

    // Allocates an owned buffer of the given size (modes 0 and 2) and clears
    // every position. Mode 0 also creates the two wake semaphores.
    void Create(Mode mode, uint32_t size);
    // A mode-1 stream over bytes the caller keeps alive; all of them readable.
    void CreateReadOnly(const void* data, uint32_t size);
    // Starts a new recording in the buffer a mode-2 stream already has.
    void ResetGrowable();
    // Frees what the stream owns and returns to the default-constructed state.
    void Destroy();

    Mode GetMode() const { return m_Mode; }
    // The bytes written so far in mode 2, the buffer size otherwise.
    uint32_t GetCurrentSize() const;
    void* GetBuffer() const { return m_Buffer; }
    // Blocks larger than this are streamed in pieces rather than copied inline.
    uint32_t GetHalfSize() const { return m_BufferSize / 2; }

    // --- Writer side -------------------------------------------------------

    // Reserves size bytes starting at the write position rounded up to the
    // alignment (a power of two; 0 and 1 mean none). Null only on misuse: a
    // reservation that can never fit, a write to a read-only stream, or a
    // recording that cannot grow; the error is logged.
    void* GetWriteDataPointer(uint32_t size, uint32_t alignment)
    {
        uint32_t position = AlignPosition(m_Writer.position, alignment);
        uint32_t end = position + size;
        if (end > m_Writer.limit || end < position)
        {
            if (!GetWriteDataPointerSlow(position, end))
                return nullptr;
        }
        m_Writer.position = end;
        return m_Buffer + position;
    }

    template <class T> bool WriteValueType(const T& value, uint32_t alignment = alignof(T))
    {
        void* destination = GetWriteDataPointer(sizeof(T), alignment);
        if (destination == nullptr)
            return false;
        std::memcpy(destination, &value, sizeof(T));
        return true;
    }

    // The reservation that does not fit the write limit: grows a recording, or
    // wraps the ring and waits until the reader has released enough space.
    // Position and end are the reservation in and the one to use out.
    bool GetWriteDataPointerSlow(uint32_t& position, uint32_t& end);
    // Makes everything written so far visible to the reader.
    void WriteSubmitData();
    // Moves a block of any size in pieces of at most chunkSize bytes: a 32-bit
    // size word, then each piece followed by the marker 1234 and a submit. In
    // a ring, pieces are at most a quarter of the ring, so that they never
    // wait for the bytes just before the block.
    bool WriteStreamingData(const void* data, uint32_t size, uint32_t alignment, uint32_t chunkSize);

    // --- Reader side -------------------------------------------------------

    // The reader's mirror of GetWriteDataPointer. Waits in ring mode; in the
    // other modes a read past the available bytes logs an error and gives null.
    const void* GetReadDataPointer(uint32_t size, uint32_t alignment)
    {
        uint32_t position = AlignPosition(m_Reader.position, alignment);
        uint32_t end = position + size;
        if (end > m_Reader.limit || end < position)
        {
            if (!GetReadDataPointerSlow(position, end))
                return nullptr;
        }
        m_Reader.position = end;
        return m_Buffer + position;
    }

    template <class T> bool ReadValueType(T& value, uint32_t alignment = alignof(T))
    {
        const void* source = GetReadDataPointer(sizeof(T), alignment);
        if (source == nullptr)
            return false;
        std::memcpy(&value, source, sizeof(T));
        return true;
    }

    bool GetReadDataPointerSlow(uint32_t& position, uint32_t& end);
    // Hands every byte read so far back to the writer.
    void ReadReleaseData();
    // Reads what WriteStreamingData wrote with the same size, alignment and
    // chunk size. A null destination skips the block (its space is released).
    bool ReadStreamingData(void* destination, uint32_t size, uint32_t alignment, uint32_t chunkSize);

    // --- Waiting -----------------------------------------------------------

    void SetReadWaitNotification(WaitNotification callback) { m_ReadWaitNotification = callback; }
    void SetWriteWaitNotification(WaitNotification callback) { m_WriteWaitNotification = callback; }
    void SetReadDataWaitCallback(DataWaitCallback callback) { m_ReadDataWaitCallback = callback; }

    // Seconds each side spent asleep; each is read by its own side only.
    double GetReadWaitTime() const { return m_ReaderSleepTime; }
    double GetWriteWaitTime() const { return m_WriterSleepTime; }

    // Signal a side only when it marked itself waiting, so every sleep is
    // matched by exactly one signal.
    void WakeReader();
    void WakeWriter();

private:
    struct SideState
    {
        uint32_t position = 0; // within the buffer
        uint32_t limit = 0;    // within the buffer
        uint32_t base = 0;     // absolute position of the buffer start in this lap
    };

    static uint32_t AlignPosition(uint32_t position, uint32_t alignment)
    {
        const uint32_t mask = alignment > 1 ? alignment - 1 : 0;
        return (position + mask) & ~mask;
    }

    void SetDefaults();
    void ReleaseResources();
    bool Grow(uint32_t position, uint32_t end);
    void WrapIfPastEnd(SideState& side, uint32_t& position, uint32_t& end);
    void UpdateReadLimit();
    uint32_t StreamingChunkSize(uint32_t chunkSize, uint32_t granule) const;

    // Configuration; written only while no other thread uses the stream.
    Mode m_Mode;
    char* m_Buffer;
    uint32_t m_BufferSize;
    uint32_t m_MinimumGrowth;
    uint32_t m_SpinCount;

    // Wake-up (mode 0 only).
    Semaphore* m_WriterWake;
    Semaphore* m_ReaderWake;
    std::atomic<int32_t> m_WriterWaiting;
    std::atomic<int32_t> m_ReaderWaiting;

    double m_ReaderSleepTime;
    double m_WriterSleepTime;

    // The two crossing positions and each side's own state sit on separate
    // cache lines so that the threads never write a shared line.
    alignas(64) std::atomic<uint32_t> m_ReleasedPosition;
    alignas(64) std::atomic<uint32_t> m_SubmittedPosition;
    alignas(64) SideState m_Reader;
    alignas(64) SideState m_Writer;

    alignas(64) WaitNotification m_ReadWaitNotification;
    WaitNotification m_WriteWaitNotification;
    DataWaitCallback m_ReadDataWaitCallback;
};
