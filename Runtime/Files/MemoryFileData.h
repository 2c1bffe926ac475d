#pragma once

#include <atomic>
#include <cstdint>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Allocator/MemoryLabel.h"
#include "Runtime/Threads/LockOrder.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Utilities/ThreadSharedObject.h"

// The reference-counted byte store behind an in-memory file. Its creator holds the
// first reference; every MemoryFile and every memory-file-system node over it holds
// one more. Stores are made with plain new (the last Release deletes them); their
// bytes live under the store's label.
class MemoryFileData : public ThreadSharedObject
{
public:
    explicit MemoryFileData(MemoryLabel label) : m_Label(label) {}

    // Locks the store and gives its bytes as one contiguous run (null when empty);
    // UnlockData gives the pointer back and unlocks. False when the store cannot.
    virtual bool LockData(void** data) = 0;
    virtual void UnlockData(void* data) = 0;
    // Bytes copied out from the position; none at or past the end.
    virtual uint64_t Read(uint64_t position, uint64_t size, void* buffer) = 0;
    virtual uint64_t Write(uint64_t position, uint64_t size, const void* data) = 0;
    virtual void SetLength(uint64_t length) = 0;
    virtual uint64_t Size() = 0;
    // A new store (one reference) holding a copy of the bytes; null when the store
    // cannot be copied.
    virtual MemoryFileData* Clone() = 0;

    MemoryLabel GetMemoryLabel() const { return m_Label; }

protected:
    MemoryLabel m_Label;
};

// One contiguous block, possibly over bytes the caller supplied. Bytes the store
// does not own are never freed and never grown into: a write that would cross
// their end is cut, and growing the length first copies them into owned memory.
// Every operation runs under the store's recursive mutex, so any thread may use it.
class SingleBlockMemoryFileData : public MemoryFileData
{
public:
    // With bytes and a non-zero size the store wraps the bytes without copying and
    // frees them with the label at the end only when it takes ownership; without
    // bytes it holds size zero bytes; otherwise it starts empty.
    static SingleBlockMemoryFileData* Create(MemoryLabel label, void* bytes, uint64_t size, bool takeOwnership);

    ~SingleBlockMemoryFileData() override;

    bool LockData(void** data) override;
    void UnlockData(void* data) override;
    uint64_t Read(uint64_t position, uint64_t size, void* buffer) override;
    uint64_t Write(uint64_t position, uint64_t size, const void* data) override;
    // Bytes that a longer length adds read as zeros.
    void SetLength(uint64_t length) override;
    uint64_t Size() override;
    MemoryFileData* Clone() override;

    bool OwnsBytes() const { return m_Owned; }

private:
    explicit SingleBlockMemoryFileData(MemoryLabel label);
    // Owned memory of at least the capacity, the bytes below the size kept.
    bool Reserve(uint64_t capacity);

    uint8_t* m_Bytes = nullptr;
    uint64_t m_Size = 0;
    uint64_t m_Capacity = 0;
    bool m_Owned = true;
    OrderedMutex m_Mutex{LockRank::kMemoryFileContent};
};

// The block size of the memory files the engine creates.
constexpr uint64_t kMemoryFileBlockSize = 8192;

// Fixed-size blocks that never move once written, so writing a growing file never
// copies what is already there; a block never written is not allocated and reads
// as zeros. Every operation runs under the store's recursive mutex.
class MultiBlocksMemoryFileData : public MemoryFileData
{
public:
    MultiBlocksMemoryFileData(MemoryLabel label, uint64_t blockSize);
    ~MultiBlocksMemoryFileData() override;

    // The first block when the bytes fit in it, else a contiguous copy that
    // UnlockData frees.
    bool LockData(void** data) override;
    void UnlockData(void* data) override;
    uint64_t Read(uint64_t position, uint64_t size, void* buffer) override;
    uint64_t Write(uint64_t position, uint64_t size, const void* data) override;
    // Blocks past the length are freed; bytes a later growth adds read as zeros.
    void SetLength(uint64_t length) override;
    uint64_t Size() override;
    // Copies the written blocks; unwritten ones stay unwritten.
    MemoryFileData* Clone() override;

    uint64_t GetBlockSize() const { return m_BlockSize; }

private:
    // Frees the blocks past the count and adds null entries up to it.
    void ResizeTable(uint64_t count);
    // Clears the bytes of the allocated blocks in the range.
    void ZeroRange(uint64_t from, uint64_t to);

    uint64_t m_BlockSize;
    dynamic_array<uint8_t*> m_Blocks;
    uint64_t m_Size = 0;
    OrderedMutex m_Mutex{LockRank::kMemoryFileContent};
};

// A bounded queue of 32 KiB blocks from one writer thread to one reader thread.
// Writes append (their position is ignored); reads at positions already discarded
// answer nothing. With the unbounded flag cleared at most the block limit's blocks
// exist; the writer then waits for the reader to discard, and a reader asking for
// bytes not yet written waits for the writer, until SetBlocking(false) releases
// both. The writer fills its block without a lock and takes the queue mutex only to
// publish it; emptied blocks travel back through the free list.
// Lock order: the queue mutex and the free-list mutex are never held together.
class RingBufferMemoryFileData : public MemoryFileData
{
public:
    static constexpr uint64_t kBlockSize = 32768;
    static constexpr uint64_t kDefaultBlockLimit = 4;

    explicit RingBufferMemoryFileData(MemoryLabel label);
    // Releases every waiting thread first.
    ~RingBufferMemoryFileData() override;

    // Never contiguous: false without a pointer.
    bool LockData(void** data) override;
    void UnlockData(void* data) override;
    // Reader thread. Answers short only when readers do not wait or the writer has
    // finished and the rest was never written.
    uint64_t Read(uint64_t position, uint64_t size, void* buffer) override;
    // Writer thread. Appends; answers short when no block can be had.
    uint64_t Write(uint64_t position, uint64_t size, const void* data) override;
    // The length of a stream is what was written: no effect.
    void SetLength(uint64_t length) override;
    // Bytes discarded plus bytes queued for reading.
    uint64_t Size() override;
    // A stream cannot be copied: null.
    MemoryFileData* Clone() override;

    // Allocate blocks without limit (the state at construction).
    void SetUnbounded(bool unbounded);
    // The limit becomes the larger of the old limit and the count.
    void RaiseBlockLimit(uint64_t count);
    // False: no side waits any more and every waiting thread returns. True: both
    // sides wait again, unless the store is being destroyed.
    void SetBlocking(bool blocking);
    // Reader thread: hands back every queued block that ends at or before the position.
    void DiscardBefore(uint64_t position);
    // Writer thread: publishes the partly filled block and ends the stream; later
    // writes answer 0.
    void FinishWriting();

    // Blocks allocated so far.
    uint64_t GetBlockCount();

private:
    // A block for the writer: a freed one, a new one within the limit, or after
    // waiting for one; null when writers do not wait.
    uint8_t* ObtainBlock();
    void PublishBlock(uint64_t filled);
    void FreeBlock(uint8_t* block);

    // Writer state: only the writer thread touches these.
    uint8_t* m_WriteBlock = nullptr;
    uint64_t m_WriteFilled = 0;

    // Under m_QueueMutex.
    uint64_t m_ConsumedOffset = 0;
    uint64_t m_QueuedBytes = 0;
    dynamic_array<uint8_t*> m_Queue;
    OrderedMutex m_QueueMutex{LockRank::kRingBufferQueue};

    // Under m_FreeMutex.
    uint64_t m_BlockCount = 0;
    uint64_t m_BlockLimit = kDefaultBlockLimit;
    bool m_Unbounded = true;
    dynamic_array<uint8_t*> m_FreeBlocks;
    OrderedMutex m_FreeMutex{LockRank::kRingBufferFreeList};

    std::atomic<bool> m_EndOfData{false};
    std::atomic<bool> m_ClosingWriters{false};
    std::atomic<bool> m_WritersDoNotWait{false};
    Semaphore m_FreeBlockSemaphore;
    std::atomic<bool> m_ClosingReaders{false};
    std::atomic<bool> m_ReadersDoNotWait{false};
    Semaphore m_DataSemaphore;
};
