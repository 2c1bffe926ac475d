#pragma once

#include <cstdint>

class Object;

// Moves the final release of destroyed objects (destructor and memory) to the
// thread "BatchDeleteObjects". The main thread unregisters every object of a
// batch (Object::PrepareForDestroy, under the object-creation lock) before the
// batch becomes visible to the worker, so the worker only destructs and frees
// objects that nothing can reach any more. One writer (the main thread) and one
// reader (the worker) share a 1 MiB threaded ring; objects are released in the
// order they were put into batches, batches in commit order.
//
// Without a running worker a committed batch is destructed and freed on the
// main thread at once, so code that never started the worker loses nothing.

// A batch being filled on the main thread.
struct DeleteBatch
{
    static constexpr uint32_t kMaxCapacity = 256;

    uint32_t capacity = 0;
    uint32_t count = 0;
    Object** objects = nullptr;
};

// Start-up: creates the worker and starts its thread.
void InitializeBatchDelete();
// Shutdown: sends the stop record and returns once every batch submitted before
// has been released and the thread has ended.
void ShutdownBatchDelete();
bool IsBatchDeleteRunning();
// True on the worker's own thread.
bool CurrentThreadIsBatchDeleteThread();

// Reserves min(requested, 256) slots; the batch starts with count 0.
DeleteBatch ReserveDeleteBatch(uint32_t requestedCount);
// Prepares the first count objects for destruction under the object-creation
// lock, nulls the remaining slots and hands the batch to the worker.
void CommitDeleteBatch(DeleteBatch& batch);
// Destroys the objects currently registered under the identifiers, in batches
// of at most 256; identifiers of no live object are skipped, nothing is loaded.
void BatchDeleteObjects(const int32_t* instanceIDs, uint32_t count);
