/*
 * Passes destroyed objects to a worker thread as records in a ring: a four-byte count, then that
 * many pointers. ReserveDeleteBatch writes the record, the caller fills the slots, and
 * CommitDeleteBatch unregisters the objects and only then submits the record. A reserved batch
 * therefore has to be committed before the next one is reserved. Without a worker the same calls
 * use a temporary block, and the commit releases the objects itself.
 */
#include "Runtime/Lifecycle/BatchDelete.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Lifecycle/Internal/BatchDeleteObserver.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"

namespace
{
constexpr uint32_t kStreamSize = 0x100000;
constexpr uint32_t kSlotSize = static_cast<uint32_t>(sizeof(Object*));

// The thread and the ring it reads; the main thread is the only writer.
struct BatchDeleteWorker
{
    Thread thread;
    ThreadedStreamBuffer stream;
};

BatchDeleteWorker* s_Worker = nullptr;
DeleteBatchObserver s_Observer = nullptr;

void* BatchDeleteLoop(void* userData)
{
    ThreadedStreamBuffer& stream = static_cast<BatchDeleteWorker*>(userData)->stream;
    for (;;)
    {
        uint32_t count = 0;
        if (!stream.ReadValueType(count, 4) || count == 0)
            break;
        // Read in place: the pointers belong to the ring and count only until ReadReleaseData
        // below. A full batch of 256 takes 2048 bytes with 8-byte pointers.
        Object* const* objects = static_cast<Object* const*>(stream.GetReadDataPointer(count * kSlotSize, 8));
        if (objects == nullptr)
            break;
        for (uint32_t i = 0; i < count; ++i)
        {
            // Null slots are normal: the unfilled tail of a batch, or an identifier without a live
            // object.
            if (objects[i] != nullptr)
                DestructAndFreeObject(objects[i]);
        }
        // Comes after the last slot has been read, because it gives the space back to the writer,
        // which may overwrite it.
        stream.ReadReleaseData();
    }
    return nullptr;
}
} // namespace

void InitializeBatchDelete()
{
    if (s_Worker != nullptr)
        return;
    BatchDeleteWorker* worker = KORVA_NEW(BatchDeleteWorker, MemLabel::GarbageCollector);
    if (worker == nullptr)
        return;
    worker->stream.Create(ThreadedStreamBuffer::kModeThreaded, kStreamSize);
    worker->thread.SetName("BatchDeleteObjects");
    worker->thread.SetPriority(Thread::kBelowNormalPriority);
    // Published before the thread starts, so CurrentThreadIsBatchDeleteThread already works for
    // the first object the worker destructs.
    s_Worker = worker;
    if (!worker->thread.Run(&BatchDeleteLoop, worker))
    {
        // Already reported; batches are then released on the main thread.
        s_Worker = nullptr;
        worker->stream.Destroy();
        KORVA_DELETE(worker, MemLabel::GarbageCollector);
    }
}

void ShutdownBatchDelete()
{
    BatchDeleteWorker* worker = s_Worker;
    if (worker == nullptr)
        return;
    worker->stream.WriteValueType<uint32_t>(0, 4);
    worker->stream.WriteSubmitData();
    // The loop reads from the stream inside the worker structure, so the thread has to end before
    // either is destroyed.
    worker->thread.WaitForExit(true);
    s_Worker = nullptr;
    worker->stream.Destroy();
    KORVA_DELETE(worker, MemLabel::GarbageCollector);
}

bool IsBatchDeleteRunning()
{
    return s_Worker != nullptr;
}

bool CurrentThreadIsBatchDeleteThread()
{
    const BatchDeleteWorker* worker = s_Worker;
    return worker != nullptr && worker->thread.IsCurrentThread();
}

DeleteBatch ReserveDeleteBatch(uint32_t requestedCount)
{
    DeleteBatch batch;
    batch.capacity = std::min(requestedCount, DeleteBatch::kMaxCapacity);
    // A count of 0 in the stream is the stop record, so an empty batch writes
    // nothing at all.
    if (batch.capacity == 0)
        return batch;
    if (s_Worker != nullptr)
    {
        ThreadedStreamBuffer& stream = s_Worker->stream;
        stream.WriteValueType<uint32_t>(batch.capacity, 4);
        batch.objects = static_cast<Object**>(stream.GetWriteDataPointer(batch.capacity * kSlotSize, 8));
    }
    else
    {
        batch.objects = static_cast<Object**>(KORVA_MALLOC(MemLabel::TempAlloc, batch.capacity * kSlotSize));
    }
    if (batch.objects != nullptr)
        std::memset(batch.objects, 0, batch.capacity * kSlotSize);
    else
        batch.capacity = 0;
    return batch;
}

void CommitDeleteBatch(DeleteBatch& batch)
{
    if (batch.capacity == 0)
        return;
    const uint32_t count = std::min(batch.count, batch.capacity);
    if (s_Observer != nullptr)
        s_Observer(batch.capacity, count);
    LockObjectCreation();
    for (uint32_t i = 0; i < count; ++i)
    {
        if (batch.objects[i] != nullptr)
            Object::PrepareForDestroy(batch.objects[i]);
    }
    // The record already carries the capacity, and the worker walks that many slots. With 256
    // reserved and 10 filled, slots 10 to 255 have to be null.
    for (uint32_t i = count; i < batch.capacity; ++i)
        batch.objects[i] = nullptr;
    UnlockObjectCreation();

    if (s_Worker != nullptr)
    {
        // This makes the record visible to the worker, so it has to follow the PrepareForDestroy
        // loop.
        s_Worker->stream.WriteSubmitData();
    }
    else if (batch.objects != nullptr)
    {
        for (uint32_t i = 0; i < count; ++i)
            DestructAndFreeObject(batch.objects[i]);
        KORVA_FREE(MemLabel::TempAlloc, batch.objects);
    }
    // Resets the caller's batch, so committing it again returns at the capacity test.
    batch = DeleteBatch();
}

void BatchDeleteObjects(const int32_t* instanceIDs, uint32_t count)
{
    while (count > 0)
    {
        // Each round takes what the reservation grants: 600 identifiers go out as 256, 256 and 88.
        DeleteBatch batch = ReserveDeleteBatch(count);
        if (batch.capacity == 0)
            return;
        const uint32_t taken = batch.capacity;
        for (uint32_t i = 0; i < taken; ++i)
            batch.objects[i] = Object::IDToPointer(instanceIDs[i]);
        batch.count = taken;
        CommitDeleteBatch(batch);
        instanceIDs += taken;
        count -= taken;
    }
}

void SetDeleteBatchObserver(DeleteBatchObserver observer)
{
    s_Observer = observer;
}
