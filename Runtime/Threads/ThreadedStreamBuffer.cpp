#include "Runtime/Threads/ThreadedStreamBuffer.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Strings/Format.h"
#include "Runtime/Threads/Semaphore.h"

namespace
{
constexpr uint32_t kDefaultMinimumGrowth = 8192;
constexpr uint32_t kDefaultSpinCount = 10000;

// The free part of the ring from the other side's point of view, clamped to
// [0, bufferSize]. Differences of the wrapping counters are read as signed.
inline uint32_t ClampedSpan(uint32_t bufferSize, uint32_t difference)
{
    const int64_t span = static_cast<int32_t>(difference);
    if (span <= 0)
        return 0;
    return span >= static_cast<int64_t>(bufferSize) ? bufferSize : static_cast<uint32_t>(span);
}

inline uint32_t RoundUpToMultiple(uint32_t value, uint32_t granule)
{
    return (value + granule - 1) / granule * granule;
}

double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
} // namespace

ThreadedStreamBuffer::ThreadedStreamBuffer() : m_WriterWaiting(0), m_ReaderWaiting(0), m_ReleasedPosition(0), m_SubmittedPosition(0)
{
    m_Buffer = nullptr;
    m_WriterWake = nullptr;
    m_ReaderWake = nullptr;
    SetDefaults();
}

ThreadedStreamBuffer::ThreadedStreamBuffer(Mode mode, uint32_t size) : ThreadedStreamBuffer()
{
    Create(mode, size);
}

ThreadedStreamBuffer::~ThreadedStreamBuffer()
{
    Destroy();
}

void ThreadedStreamBuffer::SetDefaults()
{
    m_Mode = kModeReadOnly;
    m_Buffer = nullptr;
    m_BufferSize = 0;
    m_MinimumGrowth = kDefaultMinimumGrowth;
    m_SpinCount = kDefaultSpinCount;
    m_WriterWake = nullptr;
    m_ReaderWake = nullptr;
    m_WriterWaiting.store(0);
    m_ReaderWaiting.store(0);
    m_ReaderSleepTime = 0.0;
    m_WriterSleepTime = 0.0;
    m_ReleasedPosition.store(0);
    m_SubmittedPosition.store(0);
    m_Reader = SideState();
    m_Writer = SideState();
    m_ReadWaitNotification = nullptr;
    m_WriteWaitNotification = nullptr;
    m_ReadDataWaitCallback = nullptr;
}

void ThreadedStreamBuffer::ReleaseResources()
{
    // A read-only stream never owns its bytes.
    if (m_Buffer != nullptr && m_Mode != kModeReadOnly)
        FreeWithLabel(m_Buffer, MemLabel::Utility);
    m_Buffer = nullptr;
    m_BufferSize = 0;
    KORVA_DELETE(m_WriterWake, MemLabel::Utility);
    KORVA_DELETE(m_ReaderWake, MemLabel::Utility);
    m_WriterWake = nullptr;
    m_ReaderWake = nullptr;
}

void ThreadedStreamBuffer::Create(Mode mode, uint32_t size)
{
    // Re-creating a stream must not leak what it held before.
    ReleaseResources();
    m_Mode = mode;

    // A read-only stream gets its bytes from CreateReadOnly; allocating here
    // would make a buffer that nothing frees.
    if (size > 0 && mode != kModeReadOnly)
    {
        m_Buffer = static_cast<char*>(MallocWithLabel(size, 64, MemLabel::Utility, kAllocateOptionsNone, __FILE__, __LINE__));
        if (m_Buffer != nullptr)
            m_BufferSize = size;
        else
            ErrorString(Format("ThreadedStreamBuffer: could not allocate a buffer of %u bytes", size));
    }

    m_ReleasedPosition.store(0);
    m_SubmittedPosition.store(0);
    m_WriterWaiting.store(0);
    m_ReaderWaiting.store(0);
    m_Reader = SideState();
    m_Writer = SideState();
    // Writes to a read-only stream always take the slow path, which refuses them.
    m_Writer.limit = mode == kModeReadOnly ? 0 : m_BufferSize;

    if (mode == kModeThreaded)
    {
        m_WriterWake = KORVA_NEW(Semaphore, MemLabel::Utility);
        m_ReaderWake = KORVA_NEW(Semaphore, MemLabel::Utility);
    }
}

void ThreadedStreamBuffer::CreateReadOnly(const void* data, uint32_t size)
{
    Create(kModeReadOnly, 0);
    // The bytes stay the caller's; the writer side refuses every reservation.
    m_Buffer = static_cast<char*>(const_cast<void*>(data));
    m_BufferSize = data != nullptr ? size : 0;
    m_Reader.limit = m_BufferSize;
    m_SubmittedPosition.store(m_BufferSize);
}

void ThreadedStreamBuffer::ResetGrowable()
{
    m_Reader = SideState();
    m_Writer = SideState();
    m_Writer.limit = m_Mode == kModeReadOnly ? 0 : m_BufferSize;
    m_ReleasedPosition.store(0);
    m_SubmittedPosition.store(m_Mode == kModeReadOnly ? m_BufferSize : 0);
    if (m_Mode == kModeReadOnly)
        m_Reader.limit = m_BufferSize;
}

void ThreadedStreamBuffer::Destroy()
{
    ReleaseResources();
    SetDefaults();
}

uint32_t ThreadedStreamBuffer::GetCurrentSize() const
{
    return m_Mode == kModeGrowable ? m_Writer.position : m_BufferSize;
}

void ThreadedStreamBuffer::WrapIfPastEnd(SideState& side, uint32_t& position, uint32_t& end)
{
    // The bytes between the old start and the buffer end are skipped by both
    // sides, which make this same decision from the same reservation sizes.
    if (end > m_BufferSize)
    {
        end -= position;
        position = 0;
        side.position = 0;
        side.base += m_BufferSize;
    }
}

void ThreadedStreamBuffer::UpdateReadLimit()
{
    const uint32_t submitted = m_SubmittedPosition.load(std::memory_order_seq_cst);
    m_Reader.limit = ClampedSpan(m_BufferSize, submitted - m_Reader.base);
}

bool ThreadedStreamBuffer::Grow(uint32_t position, uint32_t end)
{
    // Grow by the reservation or the minimum step, whichever is larger, but
    // always far enough that the reservation's end lies inside the buffer: an
    // aligned start can sit past the old size.
    const uint64_t step = std::max<uint64_t>(uint64_t(end) - position, m_MinimumGrowth);
    const uint64_t newSize = std::max<uint64_t>(end, uint64_t(m_BufferSize) + step);
    if (newSize > UINT32_MAX)
    {
        ErrorString(Format("ThreadedStreamBuffer: a recording cannot grow past 4 GB (%u bytes requested at %u)", end - position, position));
        return false;
    }
    void* grown = ReallocWithLabel(m_Buffer, static_cast<size_t>(newSize), 16, MemLabel::Utility, kAllocateOptionsNone, __FILE__, __LINE__);
    if (grown == nullptr)
    {
        ErrorString(Format("ThreadedStreamBuffer: could not grow the recording to %llu bytes", static_cast<unsigned long long>(newSize)));
        return false;
    }
    m_Buffer = static_cast<char*>(grown);
    m_BufferSize = static_cast<uint32_t>(newSize);
    m_Writer.limit = m_BufferSize;
    return true;
}

bool ThreadedStreamBuffer::GetWriteDataPointerSlow(uint32_t& position, uint32_t& end)
{
    if (end < position)
    {
        ErrorString(Format("ThreadedStreamBuffer: a reservation at %u overflows the stream", position));
        return false;
    }
    if (m_Mode == kModeGrowable)
        return Grow(position, end);
    if (m_Mode != kModeThreaded)
    {
        ErrorString("ThreadedStreamBuffer: cannot write to a read-only stream");
        return false;
    }
    // A reservation larger than the ring could never fit and would wait forever.
    if (end - position > m_BufferSize)
    {
        ErrorString(
            Format("ThreadedStreamBuffer: a reservation of %u bytes does not fit a ring of %u bytes", end - position, m_BufferSize));
        return false;
    }

    WrapIfPastEnd(m_Writer, position, end);

    uint32_t spins = 0;
    for (;;)
    {
        const uint32_t released = m_ReleasedPosition.load(std::memory_order_seq_cst);
        m_Writer.limit = ClampedSpan(m_BufferSize, m_BufferSize + released - m_Writer.base);
        if (end <= m_Writer.limit)
            return true;

        // Short stalls are spun through so they cost no system call. No
        // pause instruction: on current cores it would stretch the 10000
        // attempts from microseconds to about a millisecond.
        if (spins < m_SpinCount)
        {
            ++spins;
            continue;
        }

        // Mark ourselves waiting before the final look at the released
        // position; a release that slips in between signals us (directly or
        // through the check below), so the wait cannot miss it. The seq_cst
        // operations are the full barriers between flag and position.
        m_WriterWaiting.fetch_add(1, std::memory_order_seq_cst);
        if (m_ReleasedPosition.load(std::memory_order_seq_cst) != released)
            WakeWriter();
        WakeReader();
        if (m_WriteWaitNotification != nullptr)
            m_WriteWaitNotification(1);
        const auto sleepStart = std::chrono::steady_clock::now();
        m_WriterWake->WaitForSignal();
        m_WriterSleepTime += SecondsSince(sleepStart);
        if (m_WriteWaitNotification != nullptr)
            m_WriteWaitNotification(0);
    }
}

void ThreadedStreamBuffer::WriteSubmitData()
{
    m_SubmittedPosition.store(m_Writer.base + m_Writer.position, std::memory_order_seq_cst);
    WakeReader();
}

bool ThreadedStreamBuffer::GetReadDataPointerSlow(uint32_t& position, uint32_t& end)
{
    if (end < position)
    {
        ErrorString(Format("ThreadedStreamBuffer: a read at %u overflows the stream", position));
        return false;
    }

    if (m_Mode != kModeThreaded)
    {
        // No writer will ever add to these bytes: a read past them is an
        // error, never a wait.
        UpdateReadLimit();
        if (end <= m_Reader.limit)
            return true;
        ErrorString(Format("ThreadedStreamBuffer: read of %u bytes at %u past the end of the stream (%u bytes)", end - position, position,
                           m_Reader.limit));
        return false;
    }

    if (end - position > m_BufferSize)
    {
        ErrorString(Format("ThreadedStreamBuffer: a read of %u bytes does not fit a ring of %u bytes", end - position, m_BufferSize));
        return false;
    }

    WrapIfPastEnd(m_Reader, position, end);

    uint32_t spins = 0;
    for (;;)
    {
        const uint32_t submitted = m_SubmittedPosition.load(std::memory_order_seq_cst);
        m_Reader.limit = ClampedSpan(m_BufferSize, submitted - m_Reader.base);
        if (end <= m_Reader.limit)
            return true;

        if (m_ReadDataWaitCallback != nullptr)
        {
            if (m_ReadDataWaitCallback())
            {
                spins = 0;
                continue;
            }
            std::this_thread::yield();
        }

        if (spins < m_SpinCount)
        {
            ++spins;
            continue;
        }

        m_ReaderWaiting.fetch_add(1, std::memory_order_seq_cst);
        if (m_SubmittedPosition.load(std::memory_order_seq_cst) != submitted)
            WakeReader();
        WakeWriter();
        if (m_ReadWaitNotification != nullptr)
            m_ReadWaitNotification(1);
        const auto sleepStart = std::chrono::steady_clock::now();
        m_ReaderWake->WaitForSignal();
        m_ReaderSleepTime += SecondsSince(sleepStart);
        if (m_ReadWaitNotification != nullptr)
            m_ReadWaitNotification(0);
    }
}

void ThreadedStreamBuffer::ReadReleaseData()
{
    m_ReleasedPosition.store(m_Reader.base + m_Reader.position, std::memory_order_seq_cst);
    WakeWriter();
}

// The plain load first keeps the common case (nobody waits) free of a locked
// instruction on the other side's line. It cannot miss a sleeper: the
// sleeper raises its flag before its final look at the position, so either
// this load sees the flag or the sleeper sees the new position (all seq_cst).
void ThreadedStreamBuffer::WakeReader()
{
    int32_t expected = 1;
    if (m_ReaderWaiting.load(std::memory_order_seq_cst) == 1 &&
        m_ReaderWaiting.compare_exchange_strong(expected, 0, std::memory_order_seq_cst) && m_ReaderWake != nullptr)
        m_ReaderWake->Signal();
}

void ThreadedStreamBuffer::WakeWriter()
{
    int32_t expected = 1;
    if (m_WriterWaiting.load(std::memory_order_seq_cst) == 1 &&
        m_WriterWaiting.compare_exchange_strong(expected, 0, std::memory_order_seq_cst) && m_WriterWake != nullptr)
        m_WriterWake->Signal();
}

uint32_t ThreadedStreamBuffer::StreamingChunkSize(uint32_t chunkSize, uint32_t granule) const
{
    // In a ring, a piece that wraps needs the reader to have released the
    // ring's first piece-size bytes; when those include the command header
    // and size word that precede the block (not yet submitted by the writer,
    // not yet released by the reader), both sides wait for ever. Pieces of at
    // most a quarter of the ring leave room for up to half a ring of such
    // bytes. Both sides see the same ring size and cut at the same length.
    if (m_Mode == kModeThreaded)
        chunkSize = std::min(chunkSize, m_BufferSize / 4 / granule * granule);
    return chunkSize;
}

bool ThreadedStreamBuffer::WriteStreamingData(const void* data, uint32_t size, uint32_t alignment, uint32_t chunkSize)
{
    const uint32_t granule = std::max<uint32_t>(alignment, 4);
    const uint32_t pieceAlignment = alignment > 4 ? alignment : 1;
    const uint32_t chunk = StreamingChunkSize(chunkSize, granule);
    if (chunk == 0 || (data == nullptr && size > 0))
    {
        ErrorString(Format("ThreadedStreamBuffer: cannot stream %u bytes in chunks of %u", size, chunkSize));
        return false;
    }

    if (!WriteValueType<uint32_t>(size, 4))
        return false;

    const char* source = static_cast<const char*>(data);
    uint32_t remaining = size;
    while (remaining > 0)
    {
        const uint32_t piece = std::min(chunk, remaining);
        const uint32_t reserved = RoundUpToMultiple(piece, granule);
        char* destination = static_cast<char*>(GetWriteDataPointer(reserved, pieceAlignment));
        if (destination == nullptr)
            return false;
        std::memcpy(destination, source, piece);
        // Padding is cleared so that recordings are byte-for-byte reproducible.
        std::memset(destination + piece, 0, reserved - piece);
        if (!WriteValueType<uint32_t>(kStreamingMarker, 4))
            return false;
        WriteSubmitData();
        source += piece;
        remaining -= piece;
    }
    WriteSubmitData();
    return true;
}

bool ThreadedStreamBuffer::ReadStreamingData(void* destination, uint32_t size, uint32_t alignment, uint32_t chunkSize)
{
    const uint32_t granule = std::max<uint32_t>(alignment, 4);
    const uint32_t pieceAlignment = alignment > 4 ? alignment : 1;
    const uint32_t chunk = StreamingChunkSize(chunkSize, granule);
    if (chunk == 0)
    {
        ErrorString(Format("ThreadedStreamBuffer: cannot stream %u bytes in chunks of %u", size, chunkSize));
        return false;
    }

    // The caller knows the size from the command before the block; the size
    // word only keeps the layout.
    if (GetReadDataPointer(4, 4) == nullptr)
        return false;

    char* target = static_cast<char*>(destination);
    uint32_t remaining = size;
    while (remaining > 0)
    {
        const uint32_t piece = std::min(chunk, remaining);
        const uint32_t reserved = RoundUpToMultiple(piece, granule);
        const void* source = GetReadDataPointer(reserved, pieceAlignment);
        if (source == nullptr)
            return false;
        if (target != nullptr)
        {
            std::memcpy(target, source, piece);
            target += piece;
        }
        if (GetReadDataPointer(4, 4) == nullptr)
            return false;
        ReadReleaseData();
        remaining -= piece;
    }
    return true;
}
