/*
 * Implements three byte stores behind one interface: a contiguous block that grows by copying, a
 * table of fixed blocks allocated when first written, and a queue that streams blocks from a
 * writer to a reader. The first two guard their bytes with one mutex, which LockData keeps until
 * UnlockData, and zero whatever a growing size exposes. In the queue, Write fills a private block,
 * PublishBlock or FinishWriting moves it to m_Queue, Read copies from there, and DiscardBefore
 * passes it to the free list from which ObtainBlock serves the writer again. Two semaphores wake
 * the side that waits.
 */
#include "Runtime/Files/MemoryFileData.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"

namespace
{
constexpr size_t kBlockAlignment = 16;
constexpr size_t kReservedTableEntries = 64;
constexpr size_t kReservedRingEntries = 4;

// Sizes come from callers' positions: a failed allocation becomes a short write
// instead of the out-of-memory stop.
uint8_t* AllocateBytes(MemoryLabel label, uint64_t size)
{
    return static_cast<uint8_t*>(
        MallocWithLabel(static_cast<size_t>(size), kBlockAlignment, label, kAllocateOptionsCanFail, __FILE__, __LINE__));
}

// The size cut so that position + size does not wrap.
uint64_t ClampToRange(uint64_t position, uint64_t size)
{
    // At position UINT64_MAX - 10 a size of 100 becomes 10, so callers can add the two without a
    // further check.
    return std::min(size, UINT64_MAX - position);
}
} // namespace

// ---------------------------------------------------------------------------
// One block

SingleBlockMemoryFileData::SingleBlockMemoryFileData(MemoryLabel label) : MemoryFileData(label)
{
}

SingleBlockMemoryFileData* SingleBlockMemoryFileData::Create(MemoryLabel label, void* bytes, uint64_t size, bool takeOwnership)
{
    SingleBlockMemoryFileData* store = new SingleBlockMemoryFileData(label);
    // Bytes with a size of zero match neither branch: the store starts empty and does not keep the
    // pointer. It also starts empty when the memory for the zero bytes cannot be had.
    if (bytes != nullptr && size != 0)
    {
        store->m_Bytes = static_cast<uint8_t*>(bytes);
        store->m_Size = size;
        store->m_Capacity = size;
        store->m_Owned = takeOwnership;
    }
    else if (bytes == nullptr && size != 0 && store->Reserve(size))
    {
        memset(store->m_Bytes, 0, static_cast<size_t>(size));
        store->m_Size = size;
    }
    return store;
}

SingleBlockMemoryFileData::~SingleBlockMemoryFileData()
{
    if (m_Owned && m_Bytes != nullptr)
        FreeWithLabel(m_Bytes, m_Label);
}

// Moves the bytes to a new allocation unless owned memory is already large enough. Bytes the store
// does not own are copied whatever their capacity, and the caller's block is left alone. On
// failure nothing has changed yet, so Write and SetLength can simply give up and the old contents
// remain valid.
bool SingleBlockMemoryFileData::Reserve(uint64_t capacity)
{
    if (m_Owned && capacity <= m_Capacity)
        return true;
    uint8_t* bytes = AllocateBytes(m_Label, capacity);
    if (bytes == nullptr)
        return false;
    if (m_Size != 0)
        memcpy(bytes, m_Bytes, static_cast<size_t>(std::min(m_Size, capacity)));
    if (m_Owned && m_Bytes != nullptr)
        FreeWithLabel(m_Bytes, m_Label);
    m_Bytes = bytes;
    m_Capacity = capacity;
    m_Owned = true;
    return true;
}

bool SingleBlockMemoryFileData::LockData(void** data)
{
    // The mutex stays locked on return, so the pointer cannot be invalidated by another thread's
    // growth. The same thread must call UnlockData, also when the pointer given is null.
    m_Mutex.Lock();
    *data = m_Size != 0 ? m_Bytes : nullptr;
    return true;
}

void SingleBlockMemoryFileData::UnlockData(void*)
{
    m_Mutex.Unlock();
}

uint64_t SingleBlockMemoryFileData::Read(uint64_t position, uint64_t size, void* buffer)
{
    OrderedMutex::AutoLock lock(m_Mutex);
    if (position >= m_Size)
        return 0;
    uint64_t count = std::min(size, m_Size - position);
    memcpy(buffer, m_Bytes + position, static_cast<size_t>(count));
    return count;
}

uint64_t SingleBlockMemoryFileData::Write(uint64_t position, uint64_t size, const void* data)
{
    OrderedMutex::AutoLock lock(m_Mutex);
    size = ClampToRange(position, size);
    // Supplied bytes limit the write to their capacity, not to the current size: with a capacity
    // of 100, writing 30 bytes at 90 stores 10. The end then never exceeds the capacity, so the
    // Reserve below is not reached for them.
    if (!m_Owned)
    {
        if (position >= m_Capacity)
            return 0;
        size = std::min(size, m_Capacity - position);
    }
    if (size == 0)
        return 0;
    uint64_t end = position + size;
    if (end > m_Size)
    {
        // Doubling keeps small appends from copying the whole block each time: at a capacity of
        // 100, an end of 101 reserves 200, while an end of 500 reserves 500.
        if (end > m_Capacity && !Reserve(std::max(m_Capacity * 2, end)))
            return 0;
        // A write past the end leaves no stale or uninitialised bytes in the gap.
        if (position > m_Size)
            memset(m_Bytes + m_Size, 0, static_cast<size_t>(position - m_Size));
        m_Size = end;
    }
    memcpy(m_Bytes + position, data, static_cast<size_t>(size));
    return size;
}

void SingleBlockMemoryFileData::SetLength(uint64_t length)
{
    OrderedMutex::AutoLock lock(m_Mutex);
    // Reserves the exact length, without doubling. If that fails the old length stays, and since
    // nothing is returned a caller learns of it only from Size. A shorter length keeps the memory,
    // so the bytes cut off are still there and must be cleared when the size grows over them
    // again.
    if (length > m_Capacity && !Reserve(length))
        return;
    if (length > m_Size)
        memset(m_Bytes + m_Size, 0, static_cast<size_t>(length - m_Size));
    m_Size = length;
}

uint64_t SingleBlockMemoryFileData::Size()
{
    OrderedMutex::AutoLock lock(m_Mutex);
    return m_Size;
}

MemoryFileData* SingleBlockMemoryFileData::Clone()
{
    OrderedMutex::AutoLock lock(m_Mutex);
    // The copy lives under the File label, whatever label this store has. It holds its single
    // first reference, so the Release on failure deletes it.
    SingleBlockMemoryFileData* copy = new SingleBlockMemoryFileData(MemLabel::File);
    if (m_Size != 0)
    {
        if (!copy->Reserve(m_Size))
        {
            copy->Release();
            return nullptr;
        }
        memcpy(copy->m_Bytes, m_Bytes, static_cast<size_t>(m_Size));
        copy->m_Size = m_Size;
    }
    return copy;
}

// ---------------------------------------------------------------------------
// Fixed blocks
//
// Bytes of an allocated block at or past the size are left as they are; whatever
// makes the size grow zeroes the range it exposes first, so stale or uninitialised
// bytes are never read. Appending therefore never clears memory it then overwrites.

MultiBlocksMemoryFileData::MultiBlocksMemoryFileData(MemoryLabel label, uint64_t blockSize)
    : MemoryFileData(label), m_BlockSize(blockSize), m_Blocks(label)
{
    m_Blocks.reserve(kReservedTableEntries);
}

MultiBlocksMemoryFileData::~MultiBlocksMemoryFileData()
{
    // Shrinking the table to nothing frees every allocated block.
    ResizeTable(0);
}

// Growth can fail without a report: the table then stays shorter than the count, so callers that
// grow it must compare the size afterwards. New entries carry no block until a write reaches them.
void MultiBlocksMemoryFileData::ResizeTable(uint64_t count)
{
    while (m_Blocks.size() > count)
    {
        if (m_Blocks.back() != nullptr)
            FreeWithLabel(m_Blocks.back(), m_Label);
        m_Blocks.pop_back();
    }
    if (count > m_Blocks.size())
    {
        // Doubling: a file written in small pieces must not copy the table per block.
        if (count > m_Blocks.capacity() && !m_Blocks.reserve(std::max<uint64_t>(count, m_Blocks.capacity() * 2)))
            return;
        m_Blocks.resize(static_cast<size_t>(count));
    }
}

// Walks the range block by block: with blocks of 8192, the range 8000 to 8300 clears 192 bytes at
// the end of block 0 and 108 at the start of block 1. Null entries are skipped because they read
// as zeros already, and past the table there is nothing to clear.
void MultiBlocksMemoryFileData::ZeroRange(uint64_t from, uint64_t to)
{
    while (from < to)
    {
        const uint64_t index = from / m_BlockSize;
        const uint64_t offset = from % m_BlockSize;
        const uint64_t piece = std::min(m_BlockSize - offset, to - from);
        if (index >= m_Blocks.size())
            return;
        if (uint8_t* block = m_Blocks[static_cast<size_t>(index)])
            memset(block + offset, 0, static_cast<size_t>(piece));
        from += piece;
    }
}

bool MultiBlocksMemoryFileData::LockData(void** data)
{
    m_Mutex.Lock();
    *data = nullptr;
    if (m_Size == 0)
        return true;
    if (m_Size <= m_BlockSize && !m_Blocks.empty() && m_Blocks[0] != nullptr)
    {
        *data = m_Blocks[0];
        return true;
    }
    // An unwritten first block has no memory to point at, so it is copied too.
    uint8_t* copy = AllocateBytes(m_Label, m_Size);
    // A failed lock must not leave the mutex held, because the caller gets no pointer to hand to
    // UnlockData.
    if (copy == nullptr)
    {
        m_Mutex.Unlock();
        return false;
    }
    // Read takes the mutex a second time, which works because it is recursive. It also fills in
    // zeros for blocks never written.
    Read(0, m_Size, copy);
    *data = copy;
    return true;
}

void MultiBlocksMemoryFileData::UnlockData(void* data)
{
    // Comparing with the first block tells a direct pointer from a temporary copy. This relies on
    // the mutex held since LockData, which keeps other threads from replacing that block. Changes
    // made to a temporary copy are not written back.
    if (data != nullptr && (m_Blocks.empty() || data != m_Blocks[0]))
        FreeWithLabel(data, m_Label);
    m_Mutex.Unlock();
}

uint64_t MultiBlocksMemoryFileData::Read(uint64_t position, uint64_t size, void* buffer)
{
    OrderedMutex::AutoLock lock(m_Mutex);
    if (position >= m_Size)
        return 0;
    const uint64_t count = std::min(size, m_Size - position);
    uint8_t* out = static_cast<uint8_t*>(buffer);
    uint64_t done = 0;
    while (done < count)
    {
        const uint64_t at = position + done;
        const uint64_t index = at / m_BlockSize;
        const uint64_t offset = at % m_BlockSize;
        const uint64_t piece = std::min(m_BlockSize - offset, count - done);
        // Both a null entry and an index past the table count as an unwritten block, which the
        // branch below turns into zeros.
        const uint8_t* block = index < m_Blocks.size() ? m_Blocks[static_cast<size_t>(index)] : nullptr;
        if (block != nullptr)
            memcpy(out + done, block + offset, static_cast<size_t>(piece));
        else
            memset(out + done, 0, static_cast<size_t>(piece));
        done += piece;
    }
    return count;
}

uint64_t MultiBlocksMemoryFileData::Write(uint64_t position, uint64_t size, const void* data)
{
    OrderedMutex::AutoLock lock(m_Mutex);
    size = ClampToRange(position, size);
    if (size == 0)
        return 0;
    // The table only grows here: a write never drops blocks past its own end.
    const uint64_t needed = (position + size) / m_BlockSize + 1;
    // An end that falls on a block border gets one spare null entry: 8192 bytes at position 0 with
    // blocks of 8192 need a count of 2. The spare entry has no block allocated for it.
    if (needed > m_Blocks.size())
    {
        ResizeTable(needed);
        if (m_Blocks.size() < needed)
            return 0;
    }
    // A gap between the end and the write reads as zeros.
    if (position > m_Size)
        ZeroRange(m_Size, position);
    const uint8_t* in = static_cast<const uint8_t*>(data);
    uint64_t done = 0;
    while (done < size)
    {
        const uint64_t at = position + done;
        const uint64_t offset = at % m_BlockSize;
        const uint64_t piece = std::min(m_BlockSize - offset, size - done);
        const uint64_t blockStart = at - offset;
        uint8_t*& block = m_Blocks[static_cast<size_t>(at / m_BlockSize)];
        if (block == nullptr)
        {
            block = AllocateBytes(m_Label, m_BlockSize);
            if (block == nullptr)
                break;
            // A block never written read as zeros so far: what of it lies below the
            // end, beside this write, must still do so.
            memset(block, 0, static_cast<size_t>(offset));
            // With blocks of 8192 and a size of 10000, writing 100 bytes at 8200 into a null block
            // clears bytes 0 to 7 above, and then 108 to 1807 here, since 1808 bytes of that block
            // lie below the size.
            const uint64_t after = offset + piece;
            const uint64_t below = m_Size > blockStart ? std::min(m_Size - blockStart, m_BlockSize) : 0;
            if (below > after)
                memset(block + after, 0, static_cast<size_t>(below - after));
        }
        memcpy(block + offset, in + done, static_cast<size_t>(piece));
        done += piece;
    }
    // Overwriting inside the file keeps its size: 10 bytes written at 0 in a file of 100 leave
    // 100.
    m_Size = std::max(m_Size, position + done);
    return done;
}

void MultiBlocksMemoryFileData::SetLength(uint64_t length)
{
    OrderedMutex::AutoLock lock(m_Mutex);
    // Rounds up without adding first, so a length near the top of the range cannot wrap: with
    // blocks of 8192, 8192 keeps one block and 8193 keeps two.
    const uint64_t kept = length / m_BlockSize + (length % m_BlockSize != 0 ? 1 : 0);
    ResizeTable(kept);
    if (m_Blocks.size() < kept)
        return;
    // Bytes once cut off inside the last kept block must not come back.
    if (length > m_Size)
        ZeroRange(m_Size, length);
    m_Size = length;
}

uint64_t MultiBlocksMemoryFileData::Size()
{
    OrderedMutex::AutoLock lock(m_Mutex);
    return m_Size;
}

MemoryFileData* MultiBlocksMemoryFileData::Clone()
{
    OrderedMutex::AutoLock lock(m_Mutex);
    MultiBlocksMemoryFileData* copy = new MultiBlocksMemoryFileData(MemLabel::File, m_BlockSize);
    // The table is sized before any block is copied, so the loop can store by index and null
    // entries simply stay null.
    copy->ResizeTable(m_Blocks.size());
    if (copy->m_Blocks.size() != m_Blocks.size())
    {
        copy->Release();
        return nullptr;
    }
    for (size_t i = 0; i < m_Blocks.size(); ++i)
    {
        if (m_Blocks[i] == nullptr)
            continue;
        uint8_t* block = AllocateBytes(copy->m_Label, m_BlockSize);
        if (block == nullptr)
        {
            // Deleting the copy also frees the blocks already placed in its table.
            copy->Release();
            return nullptr;
        }
        memcpy(block, m_Blocks[i], static_cast<size_t>(m_BlockSize));
        copy->m_Blocks[i] = block;
    }
    copy->m_Size = m_Size;
    return copy;
}

// ---------------------------------------------------------------------------
// Ring of blocks

RingBufferMemoryFileData::RingBufferMemoryFileData(MemoryLabel label) : MemoryFileData(label), m_Queue(label), m_FreeBlocks(label)
{
    m_Queue.reserve(kReservedRingEntries);
    m_FreeBlocks.reserve(kReservedRingEntries);
}

RingBufferMemoryFileData::~RingBufferMemoryFileData()
{
    // With the closing flags set first, a later SetBlocking(true) leaves waiting switched off. The
    // signals then wake a thread that is already waiting, which finds its flag set and returns.
    m_ClosingWriters = true;
    m_WritersDoNotWait = true;
    m_ClosingReaders = true;
    m_ReadersDoNotWait = true;
    m_FreeBlockSemaphore.Signal();
    m_DataSemaphore.Signal();
    // A block is in one of three places: with the writer, in the queue or on the free list.
    // Freeing all three covers each block once.
    if (m_WriteBlock != nullptr)
        FreeWithLabel(m_WriteBlock, m_Label);
    for (uint8_t* block : m_Queue)
        FreeWithLabel(block, m_Label);
    for (uint8_t* block : m_FreeBlocks)
        FreeWithLabel(block, m_Label);
}

bool RingBufferMemoryFileData::LockData(void** data)
{
    *data = nullptr;
    return false;
}

void RingBufferMemoryFileData::UnlockData(void*)
{
}

void RingBufferMemoryFileData::SetLength(uint64_t)
{
}

MemoryFileData* RingBufferMemoryFileData::Clone()
{
    return nullptr;
}

uint64_t RingBufferMemoryFileData::Size()
{
    OrderedMutex::AutoLock lock(m_QueueMutex);
    // The writer's partly filled block is not counted until it is published.
    return m_ConsumedOffset + m_QueuedBytes;
}

void RingBufferMemoryFileData::SetUnbounded(bool unbounded)
{
    OrderedMutex::AutoLock lock(m_FreeMutex);
    m_Unbounded = unbounded;
}

void RingBufferMemoryFileData::RaiseBlockLimit(uint64_t count)
{
    OrderedMutex::AutoLock lock(m_FreeMutex);
    m_BlockLimit = std::max(m_BlockLimit, count);
}

uint64_t RingBufferMemoryFileData::GetBlockCount()
{
    OrderedMutex::AutoLock lock(m_FreeMutex);
    return m_BlockCount;
}

void RingBufferMemoryFileData::SetBlocking(bool blocking)
{
    if (!blocking)
    {
        // The flags must be set before the signals. A thread woken first would find its flag still
        // clear and go back to waiting.
        m_WritersDoNotWait = true;
        m_ReadersDoNotWait = true;
        m_FreeBlockSemaphore.Signal();
        m_DataSemaphore.Signal();
        return;
    }
    // Renewed semaphores drop the signals that released the waiters.
    m_FreeBlockSemaphore.Reset();
    if (!m_ClosingWriters)
        m_WritersDoNotWait = false;
    m_DataSemaphore.Reset();
    if (!m_ClosingReaders)
        m_ReadersDoNotWait = false;
}

// Looks again after each wake-up, so a leftover signal costs one more pass and nothing else. Freed
// blocks are preferred to new ones, even without a limit, which keeps a stream with a steady
// reader from allocating further.
uint8_t* RingBufferMemoryFileData::ObtainBlock()
{
    for (;;)
    {
        {
            OrderedMutex::AutoLock lock(m_FreeMutex);
            if (!m_FreeBlocks.empty())
            {
                uint8_t* block = m_FreeBlocks.back();
                m_FreeBlocks.pop_back();
                return block;
            }
            if (m_Unbounded || m_BlockCount < m_BlockLimit)
            {
                uint8_t* block = AllocateBytes(m_Label, kBlockSize);
                // Only a successful allocation counts against the limit. A failed one returns null
                // at once instead of waiting, and Write answers short.
                if (block != nullptr)
                    ++m_BlockCount;
                return block;
            }
        }
        if (m_WritersDoNotWait)
            return nullptr;
        // The wait happens outside the free-list mutex, which DiscardBefore needs to hand back the
        // block that ends it.
        m_FreeBlockSemaphore.WaitForSignal();
    }
}

// Passes the writer's block to the queue. Bytes and block are added under one lock, so the reader
// never sees one without the other. From here on the writer must not touch the block, hence the
// cleared pointer.
void RingBufferMemoryFileData::PublishBlock(uint64_t filled)
{
    {
        OrderedMutex::AutoLock lock(m_QueueMutex);
        m_Queue.push_back(m_WriteBlock);
        m_QueuedBytes += filled;
    }
    m_WriteBlock = nullptr;
    m_WriteFilled = 0;
}

uint64_t RingBufferMemoryFileData::Write(uint64_t, uint64_t size, const void* data)
{
    if (m_EndOfData || size == 0)
        return 0;
    const uint8_t* in = static_cast<const uint8_t*>(data);
    uint64_t done = 0;
    while (done < size)
    {
        // A block left partly filled by an earlier call is continued. Writing 40000 bytes into an
        // empty stream publishes 32768 and keeps 7232 here, unseen by the reader until the block
        // fills or FinishWriting runs.
        if (m_WriteBlock == nullptr)
        {
            m_WriteBlock = ObtainBlock();
            if (m_WriteBlock == nullptr)
                break;
            m_WriteFilled = 0;
        }
        const uint64_t piece = std::min(kBlockSize - m_WriteFilled, size - done);
        memcpy(m_WriteBlock + m_WriteFilled, in + done, static_cast<size_t>(piece));
        m_WriteFilled += piece;
        done += piece;
        if (m_WriteFilled == kBlockSize)
        {
            PublishBlock(kBlockSize);
            // No signal is given while readers do not wait, so none pile up in the semaphore.
            if (!m_ReadersDoNotWait)
                m_DataSemaphore.Signal();
        }
    }
    return done;
}

// Publishes the last block itself instead of calling PublishBlock, so that block and end mark
// appear under a single lock. This is the one place where a block that is not full enters the
// queue, which the index arithmetic in Read and DiscardBefore depends on.
void RingBufferMemoryFileData::FinishWriting()
{
    {
        OrderedMutex::AutoLock lock(m_QueueMutex);
        if (m_WriteBlock != nullptr)
        {
            m_Queue.push_back(m_WriteBlock);
            m_QueuedBytes += m_WriteFilled;
            m_WriteBlock = nullptr;
            m_WriteFilled = 0;
        }
        // Set under the queue mutex: a reader that finds its byte missing and the
        // stream not ended sees the last block on its next look.
        m_EndOfData = true;
    }
    // A reader may be waiting for bytes that will never come; this wakes it to see the end mark.
    if (!m_ReadersDoNotWait)
        m_DataSemaphore.Signal();
}

uint64_t RingBufferMemoryFileData::Read(uint64_t position, uint64_t size, void* buffer)
{
    uint8_t* out = static_cast<uint8_t*>(buffer);
    uint64_t done = 0;
    size = ClampToRange(position, size);
    while (done < size)
    {
        const uint8_t* block = nullptr;
        uint64_t piece = 0;
        uint64_t offset = 0;
        bool ended = false;
        {
            OrderedMutex::AutoLock lock(m_QueueMutex);
            const uint64_t at = position + done;
            // Bytes already discarded cannot be brought back, so the read stops with what it has.
            if (at < m_ConsumedOffset)
                return done;
            // Blocks ahead of the last are full, so a division finds the right one: with 32768
            // bytes consumed, position 70000 is 37232 into the queue, which is block 1 at offset
            // 4464.
            const uint64_t relative = at - m_ConsumedOffset;
            const uint64_t index = relative / kBlockSize;
            if (index < m_Queue.size() && relative < m_QueuedBytes)
            {
                block = m_Queue[static_cast<size_t>(index)];
                offset = relative % kBlockSize;
                piece = std::min({kBlockSize - offset, m_QueuedBytes - relative, size - done});
            }
            // Taken under the same lock as the queue lookup. Read later, it could report an end
            // set after the lookup, and the final block would be missed.
            ended = m_EndOfData;
        }
        if (block != nullptr)
        {
            // Only this reader hands queued blocks back, so the block stays while it is copied.
            memcpy(out + done, block + offset, static_cast<size_t>(piece));
            done += piece;
            continue;
        }
        // Past the end of a finished stream nothing more will come.
        if (ended || m_ReadersDoNotWait)
            return done;
        // Waits without the queue mutex, so the writer can publish. The loop then looks again from
        // the same position, because a signal does not promise that the wanted byte has arrived.
        m_DataSemaphore.WaitForSignal();
    }
    return done;
}

// Takes whole blocks off the front of the queue and gives them to the writer. They are first
// collected in a local list, so that the queue mutex is released before the free-list mutex is
// taken.
void RingBufferMemoryFileData::DiscardBefore(uint64_t position)
{
    dynamic_array<uint8_t*> taken(m_Label);
    {
        OrderedMutex::AutoLock lock(m_QueueMutex);
        // Nothing is handed back until the position is at least a full block past the consumed
        // offset. The first test also keeps the subtraction from wrapping.
        if (position < m_ConsumedOffset || position - m_ConsumedOffset < kBlockSize)
            return;
        size_t count = 0;
        while (count < m_Queue.size())
        {
            // Only the stream's last block can hold less than a full block.
            const uint64_t bytes = std::min(kBlockSize, m_QueuedBytes);
            // With nothing consumed and three full blocks queued, position 70000 takes the blocks
            // ending at 32768 and 65536 and stops at 98304. The consumed offset becomes 65536, so
            // a later read at 70000 still finds its bytes.
            if (m_ConsumedOffset + bytes > position)
                break;
            m_ConsumedOffset += bytes;
            m_QueuedBytes -= bytes;
            ++count;
        }
        if (count == 0)
            return;
        taken.assign(m_Queue.begin(), m_Queue.begin() + count);
        const size_t remaining = m_Queue.size() - count;
        // Source and destination can overlap when more blocks remain than were taken, which
        // memmove allows and memcpy does not.
        memmove(m_Queue.data(), m_Queue.data() + count, remaining * sizeof(uint8_t*));
        m_Queue.resize(remaining);
    }
    {
        OrderedMutex::AutoLock lock(m_FreeMutex);
        for (uint8_t* block : taken)
            m_FreeBlocks.push_back(block);
    }
    // One signal is enough for several blocks: there is one writer, and ObtainBlock checks the
    // free list before it waits. The blocks must be on the list by now, or the woken writer would
    // find it empty and wait again.
    if (!m_WritersDoNotWait)
        m_FreeBlockSemaphore.Signal();
}
