/*
 * Carries loaded objects from one producer thread to one consumer thread without locks and
 * integrates them within a time budget. Uploads and plain objects have separate byte queues, each
 * holding records of a single size. The producer writes a record and then publishes it by
 * advancing writePosition with release order; the consumer peeks, copies, integrates and only then
 * advances readPosition. A full chunk gets a successor, and the consumer deletes the old one once
 * it is drained.
 */
#include "Runtime/Loading/ObjectIntegrationQueue.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Loading/LoadingServices.h"
#include "Runtime/Services/Textures.h"
#include "Runtime/Persistence/PersistentManager.h"

namespace
{
// Copied to and from the ring as raw bytes, so it must stay trivially copyable; the explicit
// padding leaves no uninitialized bytes in it.
struct UploadRecord
{
    uint64_t command;
    uint64_t fence;
    InstanceID instanceID;
    int32_t padding;
};
static_assert(sizeof(UploadRecord) == 24, "an upload record is 24 bytes");

class PersistentManagerIntegrator final : public IObjectIntegrator
{
public:
    bool TryLockIntegration() override { return GetPersistentManager().TryLockIntegration(); }
    void IntegrateObject(InstanceID instanceID) override { GetPersistentManager().IntegrateObject(instanceID); }
};

PersistentManagerIntegrator s_PersistentManagerIntegrator;

// Comparing with value / 2 keeps the doubling from overflowing. 2047 gives 1024, 2048 gives 2048,
// and 0 gives 1.
size_t LargestPowerOfTwoNotAbove(size_t value)
{
    size_t result = 1;
    while (result <= value / 2)
        result *= 2;
    return result;
}
} // namespace

struct ObjectIntegrationQueue::Chunk
{
    explicit Chunk(size_t bytes) : data(new uint8_t[bytes]), size(bytes) {}
    ~Chunk() { delete[] data; }
    uint8_t* data;
    size_t size;
    // Positions only grow; the offset in the ring is the position modulo size.
    std::atomic<size_t> writePosition{0};
    // Moved only by the consumer, as writePosition is only by the producer, so each side can load
    // its own position relaxed and needs acquire just for the other's.
    std::atomic<size_t> readPosition{0};
    std::atomic<Chunk*> next{nullptr};
};

ObjectIntegrationQueue::ByteQueue::ByteQueue(size_t byteLimit, size_t firstChunkSize)
    : m_Head(new Chunk(firstChunkSize)), m_Tail(m_Head), m_Capacity(firstChunkSize), m_ByteLimit(byteLimit)
{
}

ObjectIntegrationQueue::ByteQueue::~ByteQueue()
{
    for (Chunk* chunk = m_Head; chunk != nullptr;)
    {
        Chunk* next = chunk->next.load();
        delete chunk;
        chunk = next;
    }
}

void ObjectIntegrationQueue::ByteQueue::LinkChunk()
{
    // From a capacity of 1024 this gives 1024 (the largest power of two up to 2047), then 2048
    // from 2048, so a power-of-two capacity doubles each time.
    const size_t size = LargestPowerOfTwoNotAbove(2 * m_Capacity - 1);
    Chunk* chunk = new Chunk(size);
    m_Capacity += size;
    // The last access to the old chunk by the producer: once the link is visible, the consumer may
    // delete that chunk.
    m_Tail->next.store(chunk, std::memory_order_release);
    m_Tail = chunk;
}

// Retries until the record fits in one piece, the byte limit blocks it, or a new chunk takes it.
// With 24-byte records in a 1024-byte chunk, 42 records end at 1008 and leave 16 bytes. If nothing
// has been read, those 16 become padding, the ring is then full and a chunk is linked; if the
// first records were consumed, writing wraps to offset 0.
bool ObjectIntegrationQueue::ByteQueue::Push(const void* record, size_t size)
{
    for (;;)
    {
        Chunk& tail = *m_Tail;
        const size_t write = tail.writePosition.load(std::memory_order_relaxed);
        const size_t read = tail.readPosition.load(std::memory_order_acquire);
        const size_t toEnd = tail.size - write % tail.size;
        const size_t free = tail.size - (write - read);
        const size_t inUse = m_BytesInUse.load(std::memory_order_acquire);
        const size_t limitRoom = std::min(m_ByteLimit > inUse ? m_ByteLimit - inUse : 0, size);
        const size_t room = std::min({toEnd, free, limitRoom});
        if (room == size)
        {
            std::memcpy(tail.data + write % tail.size, record, size);
            // Counted before the record is published, so the consumer cannot subtract these bytes
            // before they are added.
            m_BytesInUse.fetch_add(size, std::memory_order_acq_rel);
            tail.writePosition.fetch_add(size, std::memory_order_release);
            return true;
        }
        // Fails only when the limit is the tightest bound; if the ring is tighter, padding or a
        // new chunk is tried first. Padding counts toward the limit too.
        if (limitRoom < size && limitRoom <= std::min(toEnd, free))
            return false;
        if (toEnd < size && toEnd <= free)
        {
            // The end of the ring: skip it; the reader does the same.
            m_BytesInUse.fetch_add(toEnd, std::memory_order_acq_rel);
            tail.writePosition.fetch_add(toEnd, std::memory_order_release);
            continue;
        }
        // The chunk is full: records never move, so grow behind it.
        LinkChunk();
    }
}

const uint8_t* ObjectIntegrationQueue::ByteQueue::Peek(size_t size)
{
    for (;;)
    {
        Chunk& head = *m_Head;
        const size_t read = head.readPosition.load(std::memory_order_relaxed);
        // The producer can add a last record and link the next chunk after this load. The write
        // position is therefore read again once a link is seen, or that record would be lost with
        // the chunk.
        size_t available = head.writePosition.load(std::memory_order_acquire) - read;
        if (available == 0)
        {
            Chunk* next = head.next.load(std::memory_order_acquire);
            if (next == nullptr)
                return nullptr;
            // Everything written to this chunk precedes the link.
            if (head.writePosition.load(std::memory_order_acquire) != read)
                continue;
            m_Head = next;
            delete &head;
            continue;
        }
        const size_t toEnd = head.size - read % head.size;
        // Skips exactly the padding the producer left, which works because both sides use the same
        // record size for this queue.
        if (toEnd < size)
        {
            m_BytesInUse.fetch_sub(toEnd, std::memory_order_acq_rel);
            head.readPosition.fetch_add(toEnd, std::memory_order_release);
            continue;
        }
        return head.data + read % head.size;
    }
}

void ObjectIntegrationQueue::ByteQueue::Consume(size_t size)
{
    m_BytesInUse.fetch_sub(size, std::memory_order_acq_rel);
    // Gives the bytes back to the producer, so a pointer from Peek must not be used after this.
    m_Head->readPosition.fetch_add(size, std::memory_order_release);
}

// Walks from m_Head, which the consumer replaces and frees, so this belongs on the consumer's
// thread.
bool ObjectIntegrationQueue::ByteQueue::IsEmpty() const
{
    for (const Chunk* chunk = m_Head; chunk != nullptr; chunk = chunk->next.load(std::memory_order_acquire))
    {
        if (chunk->writePosition.load(std::memory_order_acquire) != chunk->readPosition.load(std::memory_order_acquire))
            return false;
    }
    return true;
}

ObjectIntegrationQueue::ObjectIntegrationQueue(IObjectIntegrator* integrator, size_t byteLimit, size_t firstChunkSize)
    : m_Integrator(integrator != nullptr ? integrator : &s_PersistentManagerIntegrator), m_Objects(byteLimit, firstChunkSize),
      m_Uploads(byteLimit, firstChunkSize)
{
}

ObjectIntegrationQueue::~ObjectIntegrationQueue() = default;

bool ObjectIntegrationQueue::Push(InstanceID instanceID)
{
    return m_Objects.Push(&instanceID, sizeof(instanceID));
}

bool ObjectIntegrationQueue::PushUpload(uint64_t uploadCommand, uint64_t fence, InstanceID instanceID)
{
    const UploadRecord record{uploadCommand, fence, instanceID, 0};
    return m_Uploads.Push(&record, sizeof(record));
}

bool ObjectIntegrationQueue::IsEmpty() const
{
    return m_Objects.IsEmpty() && m_Uploads.IsEmpty();
}

bool ObjectIntegrationQueue::IntegrateTimeSliced(int32_t budgetMs)
{
    if (IsEmpty())
        return true;
    const uint64_t start = GetLoadingTicks();
    auto withinBudget = [&]
    {
        const uint64_t elapsedMs = AbsoluteTicksToNanoseconds(GetLoadingTicks() - start) / 1000000;
        return static_cast<int64_t>(elapsedMs) < budgetMs;
    };
    // Elapsed time is cut to whole milliseconds: with a budget of 1, another object may still
    // start at 0.9 ms. A budget of 0 integrates nothing.
    while (withinBudget())
    {
        // Plain objects are reached only when no upload is queued. An early return leaves the
        // record in place for the next call.
        if (const uint8_t* bytes = m_Uploads.Peek(sizeof(UploadRecord)))
        {
            UploadRecord record;
            std::memcpy(&record, bytes, sizeof(record));
            if (!GetLoadingTextureServices().IsUploadPending(record.command, record.fence))
                return false;
            if (!m_Integrator->TryLockIntegration())
                return false;
            // Also releases the lock just taken, so each successful try needs exactly one such
            // call. The record is consumed only afterwards.
            m_Integrator->IntegrateObject(record.instanceID);
            m_Uploads.Consume(sizeof(UploadRecord));
            continue;
        }
        const uint8_t* bytes = m_Objects.Peek(sizeof(InstanceID));
        if (bytes == nullptr)
            break;
        InstanceID instanceID;
        std::memcpy(&instanceID, bytes, sizeof(instanceID));
        if (!m_Integrator->TryLockIntegration())
            return false;
        m_Integrator->IntegrateObject(instanceID);
        m_Objects.Consume(sizeof(InstanceID));
    }
    return IsEmpty();
}
