#pragma once

#include <atomic>
#include <cstdint>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Threads/Thread.h"

// One entry of an archive reader's block cache: the decoded bytes of a whole block,
// or the current window of a streamed block with its decoder state and input.
// The reader's cache mutex guards the block, the stamp and rebinding; users and
// busy are atomics. Busy is held while the entry decodes and, for a streamed
// block, while its one reader reads it.
struct ArchiveBlockCacheEntry
{
    static constexpr uint32_t kNoBlock = 0xFFFFFFFF;

    uint32_t m_Block = kNoBlock;
    uint32_t m_WindowStart = 0xFFFFFFFF;
    // The decoded bytes are the first m_DataLength of m_Data; the buffers only grow, so
    // a rebound entry decodes into memory it already has.
    dynamic_array<uint8_t> m_Data{MemLabel::DynamicArray};
    uint32_t m_DataLength = 0;
    std::atomic<int> m_Users{0};
    std::atomic<int> m_Busy{0};
    int m_UseStamp = 0;
    void* m_StreamState = nullptr;
    // The compression type the stream state belongs to.
    int m_StreamType = 0;
    dynamic_array<uint8_t> m_Input{MemLabel::DynamicArray};
    uint32_t m_InputLength = 0;
    uint32_t m_InputPosition = 0;
    uint32_t m_StoredBytesRead = 0;
    // Whether the entry holds a streamed block (set when it is rebound).
    bool m_Streamed = false;
    // The thread that last read the streamed window: until the window reaches the
    // block's end it is that reader's, and no other thread takes it.
    bool m_HasReader = false;
    Thread::ThreadID m_Reader{};

    // Makes the buffer hold at least size bytes; false when the memory cannot be had.
    // Its bytes are written before they are read: each use keeps its own length.
    static bool EnsureSize(dynamic_array<uint8_t>& buffer, size_t size)
    {
        return buffer.size() >= size || buffer.resize_uninitialized(size);
    }

    bool TryAcquireBusy()
    {
        int expected = 0;
        return m_Busy.compare_exchange_strong(expected, 1, std::memory_order_acq_rel);
    }
    void ReleaseBusy() { m_Busy.store(0, std::memory_order_release); }
};
