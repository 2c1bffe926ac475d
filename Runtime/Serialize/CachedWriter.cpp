/*
 * Moves a write cursor over the blocks of a sink. Small writes are copied inline in the header
 * while they end before the block does; the rest come here, where UpdateWriteCache splits them at
 * block edges and SetPosition unlocks one block and locks the next. A failed lock sets a flag that
 * lasts until the next InitWrite and makes CompleteWriting return false.
 */
#include "Runtime/Serialize/CachedWriter.h"

#include <algorithm>

#include "Runtime/Serialize/CacheReaderBase.h"
#include "Runtime/Serialize/CacheWriterBase.h"

CachedWriter::CachedWriter()
    : m_Current(EmptyCacheBlock()), m_BlockStart(EmptyCacheBlock()), m_BlockEnd(EmptyCacheBlock()), m_Block(-1), m_Sink(nullptr),
      m_BlockSize(0), m_Failed(false)
{
}

void CachedWriter::InitWrite(CacheWriterBase& sink)
{
    m_Sink = &sink;
    m_BlockSize = sink.GetCacheSize();
    m_Failed = m_BlockSize == 0;
    m_Block = -1;
    if (!m_Failed)
        LockBlock(0);
}

void CachedWriter::LockBlock(int32_t block)
{
    uint8_t* start = nullptr;
    uint8_t* end = nullptr;
    if (!m_Sink->LockCacheBlock(block, &start, &end) || start == nullptr || end <= start)
    {
        start = end = EmptyCacheBlock();
        m_Failed = true;
    }
    // Set after a failed lock too, so the sink gets an unlock for each lock.
    m_Block = block;
    m_BlockStart = start;
    m_BlockEnd = end;
    m_Current = start;
}

bool CachedWriter::CompleteWriting()
{
    if (m_Sink == nullptr)
        return false;
    // The size is where the cursor stands, not the furthest byte written. After going back to
    // change earlier bytes, the cursor has to return to the end before this call.
    const uint64_t size = m_Block >= 0 ? GetPosition() : 0;
    if (m_Block >= 0)
        m_Sink->UnlockCacheBlock(m_Block);
    m_Block = -1;
    const bool completed = m_Sink->CompleteWriting(size);
    return completed && !m_Failed;
}

void CachedWriter::SetPosition(uint64_t position)
{
    if (m_BlockSize == 0)
        return;
    const uint64_t block = position / m_BlockSize;
    if (block > static_cast<uint64_t>(INT32_MAX))
    {
        m_Failed = true;
        return;
    }
    if (static_cast<int32_t>(block) != m_Block)
    {
        if (m_Block >= 0)
            m_Sink->UnlockCacheBlock(m_Block);
        LockBlock(static_cast<int32_t>(block));
    }
    m_Current = m_BlockStart + (position - block * m_BlockSize);
}

void CachedWriter::UpdateWriteCache(const void* data, uint64_t size)
{
    const uint8_t* in = static_cast<const uint8_t*>(data);
    const uint64_t position = GetPosition();
    uint64_t written = 0;
    // With 256-byte blocks, 8 bytes at 252 put 4 in block 0, move to 256 and put 4 in block 1. A
    // failed block has no room, so the flag ends the loop.
    while (written < size)
    {
        const int64_t room = m_BlockEnd - m_Current;
        const uint64_t count = room > 0 ? std::min<uint64_t>(static_cast<uint64_t>(room), size - written) : 0;
        if (count > 0)
            memcpy(m_Current, in + written, count);
        m_Current += count;
        written += count;
        if (written == size || m_Failed)
            break;
        SetPosition(position + written);
    }
    // Ending exactly at the block end moves on to the next block.
    if (!m_Failed)
        SetPosition(position + size);
}

void CachedWriter::WriteChunks(const void* data, uint64_t size)
{
    const uint8_t* in = static_cast<const uint8_t*>(data);
    while (size > 0)
    {
        // Pieces of at most one block let the loop stop at the first block that cannot be had.
        const uint64_t count = m_BlockSize > 0 ? std::min(m_BlockSize, size) : size;
        UpdateWriteCache(in, count);
        if (m_Failed)
            return;
        in += count;
        size -= count;
    }
}

void CachedWriter::Align4()
{
    static const uint8_t kZero = 0;
    // An offset of 5 needs 3 bytes and 8 needs none. It is worked out before the loop because
    // Write1 may move to another block.
    const uint64_t padding = (4 - (static_cast<uint64_t>(m_Current - m_BlockStart) % 4)) % 4;
    for (uint64_t i = 0; i < padding; ++i)
        Write1(&kZero);
}
