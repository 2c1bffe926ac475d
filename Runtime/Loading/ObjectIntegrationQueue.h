#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "Runtime/Objects/Object.h"

// Where integrated objects go: the persistent manager by default.
class IObjectIntegrator
{
public:
    virtual ~IObjectIntegrator() = default;
    // Takes the integration lock without waiting.
    virtual bool TryLockIntegration() = 0;
    // Integrates the object and releases the lock.
    virtual void IntegrateObject(InstanceID instanceID) = 0;
};

// The objects a load operation hands from the loading thread (the one producer)
// to the main thread (the one consumer), without a lock: a chain of chunks, each
// a ring of bytes, that grows by linking a chunk as large as everything before.
// Records never move; a record that does not fit before a chunk's end leaves
// that room as padding, which the reader skips.
class ObjectIntegrationQueue
{
public:
    static constexpr size_t kUnlimited = SIZE_MAX;

    // Null integrator: the persistent manager.
    explicit ObjectIntegrationQueue(IObjectIntegrator* integrator = nullptr, size_t byteLimit = kUnlimited, size_t firstChunkSize = 1024);
    ~ObjectIntegrationQueue();
    ObjectIntegrationQueue(const ObjectIntegrationQueue&) = delete;
    ObjectIntegrationQueue& operator=(const ObjectIntegrationQueue&) = delete;

    // Loading thread. False only when the byte limit is reached.
    bool Push(InstanceID instanceID);
    bool PushUpload(uint64_t uploadCommand, uint64_t fence, InstanceID instanceID);

    // Main thread: integrates uploads whose fence has passed, then plain objects,
    // while the elapsed whole milliseconds are below the budget. True when both
    // queues are empty.
    bool IntegrateTimeSliced(int32_t budgetMs);
    bool IsEmpty() const;

private:
    struct Chunk;
    class ByteQueue
    {
    public:
        ByteQueue(size_t byteLimit, size_t firstChunkSize);
        ~ByteQueue();
        bool Push(const void* record, size_t size);
        // The next record (padding consumed on the way), or null when empty.
        const uint8_t* Peek(size_t size);
        void Consume(size_t size);
        bool IsEmpty() const;

    private:
        void LinkChunk();
        Chunk* m_Head;
        Chunk* m_Tail;
        size_t m_Capacity;
        size_t m_ByteLimit;
        std::atomic<size_t> m_BytesInUse{0};
    };

    IObjectIntegrator* m_Integrator;
    ByteQueue m_Objects;
    ByteQueue m_Uploads;
};
