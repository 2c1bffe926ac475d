/*
 * Moves a bounded read cursor over a source's blocks. InitRead sets the allowed range and locks
 * the first block; the inline reads in the header copy from the locked block while the value fits
 * and otherwise come here, where the bounds are checked and SetPosition swaps blocks. The position
 * is not stored but worked out from the pointer and the block number, so the two must change
 * together. End gives the last block back.
 */
#include "Runtime/Serialize/CachedReader.h"

#include <algorithm>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialize/CacheReaderBase.h"

// Start, end and cursor share one place, so a read before InitRead finds 0 bytes, takes the slow
// path and fails there on the null source.
CachedReader::CachedReader()
    : m_Current(EmptyCacheBlock()), m_BlockStart(EmptyCacheBlock()), m_BlockEnd(EmptyCacheBlock()), m_Source(nullptr), m_Block(-1),
      m_BlockSize(0), m_Minimum(0), m_Maximum(0), m_OutOfBounds(false), m_ResourceImages{nullptr, nullptr, nullptr}
{
}

void CachedReader::SetResourceImages(ResourceImage* const images[kResourceImageCount])
{
    for (int i = 0; i < kResourceImageCount; ++i)
        m_ResourceImages[i] = images != nullptr ? images[i] : nullptr;
}

void CachedReader::InitRead(CacheReaderBase& source, uint64_t start, uint64_t size)
{
    m_Source = &source;
    m_BlockSize = source.GetCacheSize();
    m_Minimum = start;
    // A range that would wrap is cut at the largest position; the file length still limits it in
    // CheckBounds.
    m_Maximum = start + size < start ? UINT64_MAX : start + size;
    m_OutOfBounds = false;
    // The old block number is dropped without an unlock, so End has to come before a second
    // InitRead.
    m_Block = -1;
    if (m_BlockSize == 0)
    {
        Fail();
        return;
    }
    const uint64_t block = start / m_BlockSize;
    if (block > static_cast<uint64_t>(INT32_MAX))
    {
        ReportCorruption("[Position out of bounds!]");
        Fail();
        return;
    }
    // A start of 600 with 256-byte blocks locks block 2, and SetPosition then puts the cursor at
    // offset 88 after checking the start against the file length.
    LockBlock(static_cast<int32_t>(block));
    SetPosition(start);
}

uint64_t CachedReader::End()
{
    if (m_Block < 0)
        return m_Minimum;
    // Taken before the unlock, which resets the block number it is worked out from. The check
    // catches a cursor that Align4, which tests nothing, has moved past the range.
    const uint64_t position = GetPosition();
    CheckBounds(position, 0);
    UnlockBlock();
    return position;
}

void CachedReader::LockBlock(int32_t block)
{
    uint8_t* start = nullptr;
    uint8_t* end = nullptr;
    if (!m_Source->LockCacheBlock(block, &start, &end) || start == nullptr || end < start)
        start = end = EmptyCacheBlock();
    // Recorded even when the lock failed, so that UnlockBlock still pairs with it.
    m_Block = block;
    m_BlockStart = start;
    // Every block ends at the allowed maximum, so no read past the object's range can
    // take the fast path.
    const uint64_t blockBegin = static_cast<uint64_t>(block) * m_BlockSize;
    // With a maximum of 600, block 2 begins at 512 and shows 88 bytes; a block starting at or past
    // the maximum shows none.
    const uint64_t allowed = m_Maximum > blockBegin ? m_Maximum - blockBegin : 0;
    m_BlockEnd = start + std::min<uint64_t>(static_cast<uint64_t>(end - start), allowed);
    m_Current = m_BlockStart;
}

void CachedReader::UnlockBlock()
{
    if (m_Block >= 0)
        m_Source->UnlockCacheBlock(m_Block);
    m_Block = -1;
}

void CachedReader::SetPosition(uint64_t position)
{
    if (!CheckBounds(position, 0))
        return;
    const uint64_t block = position / m_BlockSize;
    if (static_cast<int64_t>(block) != m_Block)
    {
        UnlockBlock();
        LockBlock(static_cast<int32_t>(block));
    }
    // If the block could not be locked, this offset can lie past the empty window. The room left
    // is then negative, which is why the fast paths compare it signed.
    m_Current = m_BlockStart + (position - block * m_BlockSize);
}

void CachedReader::Skip(uint64_t size)
{
    if (m_BlockEnd - m_Current >= 0 && static_cast<uint64_t>(m_BlockEnd - m_Current) >= size)
    {
        m_Current += size;
        return;
    }
    const uint64_t position = GetPosition();
    // A sum that wraps becomes the largest position, which SetPosition refuses, instead of a small
    // one that could pass.
    SetPosition(position + size < position ? UINT64_MAX : position + size);
}

void CachedReader::ReportCorruption(const char* reason)
{
    EngineString message("The file '");
    message += m_Source != nullptr ? m_Source->GetPathName() : "";
    message += "' is corrupted! Remove it and launch korva again!\n";
    message += reason;
    LogMessage(message, 0, "", __LINE__, kLogOutOfMemory);
}

// The block stays locked; End still releases it.
void CachedReader::Fail()
{
    m_OutOfBounds = true;
    // Nothing is left to read in the block, and the cursor is never before it,
    // so no fast path can copy a byte from here on.
    m_BlockEnd = m_BlockStart;
    if (m_Current < m_BlockStart)
        m_Current = m_BlockStart;
}

bool CachedReader::CheckBounds(uint64_t position, uint64_t size)
{
    if (m_OutOfBounds)
        return false;
    if (m_Source == nullptr)
    {
        // Never set up: nothing to read.
        Fail();
        return false;
    }
    // Every condition that fails is reported; the flag keeps later calls quiet.
    const uint64_t end = position + size;
    // 4 bytes at UINT64_MAX would end at 3 and look inside the range, so a wrapped end counts as
    // outside.
    const bool wraps = end < position;
    bool inside = true;
    if (wraps || end > m_Source->GetFileLength())
    {
        ReportCorruption("[Position out of bounds!]");
        inside = false;
    }
    if (wraps || end > m_Maximum)
    {
        ReportCorruption("[Position out of bounds!]");
        inside = false;
    }
    if (position < m_Minimum)
    {
        ReportCorruption("[Position out of bounds!]");
        inside = false;
    }
    if (!inside)
        Fail();
    return inside;
}

bool CachedReader::CheckAvailable(uint64_t size)
{
    if (m_OutOfBounds)
        return false;
    const uint64_t position = GetPosition();
    // Comparing with what is left cannot wrap, however large the stored count. The file length is
    // not looked at here; the read itself does that.
    if (position <= m_Maximum && size <= m_Maximum - position)
        return true;
    ReportCorruption("[Position out of bounds!]");
    Fail();
    return false;
}

void CachedReader::UpdateReadCache(void* buffer, uint64_t size)
{
    uint8_t* out = static_cast<uint8_t*>(buffer);
    const uint64_t position = GetPosition();
    if (!CheckBounds(position, size))
    {
        memset(out, 0, size);
        return;
    }
    // The cursor may stand at the end of its block, or beyond it after a bulk read, so the block
    // that holds the position is locked first.
    SetPosition(position);

    uint64_t copied = 0;
    while (copied < size)
    {
        const int64_t available = m_BlockEnd - m_Current;
        if (available <= 0)
        {
            // Inside the range, yet the source has no bytes here: its read failed.
            memset(out, 0, size);
            ReportCorruption("[Block could not be read!]");
            Fail();
            return;
        }
        const uint64_t count = std::min<uint64_t>(static_cast<uint64_t>(available), size - copied);
        memcpy(out + copied, m_Current, count);
        m_Current += count;
        copied += count;
        // Moves on only while bytes are missing: 4 bytes at 254 take 2 from block 0, go to 256 and
        // take 2 from block 1.
        if (copied < size)
            SetPosition(position + copied);
    }
}

void CachedReader::ReadAtSlow(void* buffer, uint64_t size, uint64_t position)
{
    // Checks the whole value before the cursor moves, since SetPosition alone would accept a value
    // that starts inside the range and ends outside.
    if (!CheckBounds(position, size))
    {
        memset(buffer, 0, size);
        return;
    }
    SetPosition(position);
    UpdateReadCache(buffer, size);
}

// A long read goes in three parts. With 256-byte blocks, 600 bytes at 200 take a head of 56 up to
// the block edge, 2 whole blocks (512 bytes) straight from the source, and a tail of 32.
void CachedReader::Read(void* buffer, uint64_t size)
{
    if (size == 0)
        return;
    uint8_t* out = static_cast<uint8_t*>(buffer);
    if (m_BlockEnd - m_Current >= 0 && static_cast<uint64_t>(m_BlockEnd - m_Current) >= size)
    {
        memcpy(out, m_Current, size);
        m_Current += size;
        return;
    }

    uint64_t position = GetPosition();
    if (!CheckBounds(position, size))
    {
        memset(out, 0, size);
        return;
    }

    if (position % m_BlockSize != 0)
    {
        const uint64_t head = std::min(m_BlockSize - position % m_BlockSize, size);
        UpdateReadCache(out, head);
        out += head;
        position += head;
        size -= head;
    }

    const uint64_t whole = (std::min(m_Source->GetFileLength(), position + size) - position) / m_BlockSize;
    if (whole > 0 && !m_OutOfBounds)
    {
        const uint64_t bytes = whole * m_BlockSize;
        if (!m_Source->DirectRead(out, position, bytes))
        {
            memset(out, 0, bytes);
            ReportCorruption("[Block could not be read!]");
            Fail();
        }
        // The next read finds its place from the pointer.
        m_Current += bytes;
        out += bytes;
        size -= bytes;
    }

    // UpdateReadCache locks the block the tail lies in; after a failure it fills the rest with
    // zeros.
    while (size > 0)
    {
        const uint64_t count = std::min(m_BlockSize, size);
        UpdateReadCache(out, count);
        out += count;
        size -= count;
    }
}
