/*
 * Serves a file in blocks of m_CacheSize bytes from two slots, each pairing a buffer with its own
 * asynchronous request. LockCacheBlock finds or picks a slot, queues the following block into the
 * other one and only then waits for its own. UnlockCacheBlock gives up the claim but keeps the
 * bytes, so a later lock can reuse them. DirectRead bypasses the slots with a separate request.
 */
#include "Runtime/Serialize/FileCacherRead.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/FileUtilities/FileUtilities.h"
#include "Runtime/Files/FileEntry.h"
#include "Runtime/Logging/LogAssert.h"

FileCacherRead::FileCacherRead(const char* path, uint64_t cacheSize) : m_CacheSize(cacheSize), m_FileSize(0), m_Path(PathToAbsolute(path))
{
    FileEntry entry(m_Path.c_str());
    m_FileSize = entry.Size();
    for (Slot& slot : m_Slots)
    {
        slot.m_Buffer = static_cast<uint8_t*>(KORVA_MALLOC_ALIGNED(MemLabel::File, m_CacheSize, 16));
        slot.m_Request.m_Path = m_Path;
    }
    m_DirectRequest.m_Path = m_Path;
}

FileCacherRead::~FileCacherRead()
{
    for (Slot& slot : m_Slots)
    {
        // A read in flight still writes into the buffer, so it must finish before the buffer is
        // freed.
        AsyncReadWaitForRequest(slot.m_Request);
        KORVA_FREE(MemLabel::File, slot.m_Buffer);
    }
    AsyncReadWaitForRequest(m_DirectRequest);
    AsyncReadCloseFile(m_Path.c_str());
}

bool FileCacherRead::StartRead(Slot& slot, int32_t block)
{
    // Widened before multiplying so large files do not overflow 32 bits. With 64-byte blocks and a
    // 150-byte file, block 2 starts at 128 and reads 22 bytes, while block 3 starts at 192 and is
    // refused.
    const uint64_t offset = static_cast<uint64_t>(block) * m_CacheSize;
    if (block < 0 || offset >= m_FileSize || slot.m_Buffer == nullptr)
        return false;
    slot.m_Block = block;
    slot.m_Request.m_Buffer = slot.m_Buffer;
    slot.m_Request.m_Size = std::min(m_CacheSize, m_FileSize - offset);
    slot.m_Request.m_Offset = offset;
    slot.m_Request.m_Kind = kAsyncReadBytes;
    AsyncReadRequest(slot.m_Request);
    return true;
}

int FileCacherRead::ChooseSlot()
{
    // The last slot that is neither being filled nor lent out; a lent-out buffer is
    // never overwritten while another is free.
    for (int i = kSlotCount - 1; i >= 0; --i)
    {
        if (!IsReading(m_Slots[i]) && m_Slots[i].m_Locked == 0)
            return i;
    }
    for (int i = kSlotCount - 1; i >= 0; --i)
    {
        if (!IsReading(m_Slots[i]))
            return i;
    }
    // Both slots are being filled, so one request has to finish before its buffer can be reused.
    AsyncReadWaitForRequest(m_Slots[0].m_Request);
    return 0;
}

bool FileCacherRead::LockCacheBlock(int32_t block, uint8_t** start, uint8_t** end)
{
    *start = *end = EmptyCacheBlock();
    int found = -1;
    for (int i = 0; i < kSlotCount; ++i)
    {
        if (m_Slots[i].m_Block == block)
            found = i;
    }
    if (found < 0)
    {
        found = ChooseSlot();
        // Emptied first, so that a refused start leaves no slot claiming a block.
        m_Slots[found].m_Block = -1;
        if (!StartRead(m_Slots[found], block))
            return false;
    }

    Slot& slot = m_Slots[found];
    Slot& other = m_Slots[1 - found];
    if (!IsReading(other) && other.m_Locked == 0 && other.m_Block != block + 1)
    {
        other.m_Block = -1;
        StartRead(other, block + 1);
    }

    // Needed for a block found in a slot too, since its read-ahead may still be running.
    AsyncReadWaitForRequest(slot.m_Request);
    slot.m_Locked = 1;
    // A failed read never reaches the reader as data.
    if (slot.m_Request.GetStatus() != kAsyncReadDone)
        return false;
    *start = slot.m_Buffer;
    *end = slot.m_Buffer + slot.m_Request.m_Size;
    return true;
}

void FileCacherRead::UnlockCacheBlock(int32_t block)
{
    for (Slot& slot : m_Slots)
    {
        if (slot.m_Block == block && slot.m_Locked != 0)
        {
            slot.m_Locked = 0;
            return;
        }
    }
}

bool FileCacherRead::DirectRead(void* buffer, uint64_t position, uint64_t size)
{
    if (position > m_FileSize || m_FileSize - position < size)
        LogMessage("m_FileSize - position < size", 0, "", __LINE__, kLogOutOfMemory);
    m_DirectRequest.m_Buffer = buffer;
    m_DirectRequest.m_Size = size;
    m_DirectRequest.m_Offset = position;
    m_DirectRequest.m_Kind = kAsyncReadBytes;
    AsyncReadRequest(m_DirectRequest);
    AsyncReadWaitForRequest(m_DirectRequest);
    if (m_DirectRequest.GetStatus() == kAsyncReadDone)
        return true;
    // A failed read leaves zeros instead of partly filled bytes.
    memset(buffer, 0, size);
    return false;
}
