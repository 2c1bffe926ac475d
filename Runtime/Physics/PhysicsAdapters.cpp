/*
 * Connects the physics kit to the engine's memory, log and job queue. The kit submits tasks to the
 * dispatcher, which makes each one a job. When a simulation's tasks are through, the completion
 * task runs and sets a flag that the waiting thread polls while it works on the queue itself. The
 * memory stream carries cooked bytes in and out, either over a caller's buffer or over one it owns
 * and grows.
 */
#include "Runtime/Physics/PhysicsAdapters.h"

#include <cstring>
#include <string>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/CommandLine/CommandLine.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
// The kit runs its tasks as ready jobs.
constexpr uint32_t kPhysicsJobFlags = 1;
constexpr uint32_t kPhysicsStreamGrowth = 4096;

// A local static is built at its first use, so other static initializers may call this in any
// order.
std::string& PhysicsVisualDebuggerHost()
{
    static std::string host;
    return host;
}

void RunPhysicsKitTask(void* userData)
{
    physx::PxBaseTask& task = *static_cast<physx::PxBaseTask*>(userData);
    task.run();
    // Release comes last: it lets the continuation go ahead, and the task may be gone afterwards.
    task.release();
}
} // namespace

void* NovodexAllocator::allocate(size_t size, const char*, const char*, int)
{
    void* block = MallocWithLabel(size, 16, MemLabel::Physics, kAllocateOptionsNone, __FILE__, __LINE__);
    // Only successful allocations count, which matches deallocate, where null returns before the
    // count drops.
    if (block != nullptr)
        m_Live.fetch_add(1, std::memory_order_relaxed);
    return block;
}

void NovodexAllocator::deallocate(void* pointer)
{
    if (pointer == nullptr)
        return;
    m_Live.fetch_sub(1, std::memory_order_relaxed);
    FreeWithLabel(pointer, MemLabel::Physics);
}

void ErrorStream::reportError(physx::PxErrorCode::Enum code, const char* message, const char* file, int line)
{
    if (code == physx::PxErrorCode::eDEBUG_WARNING || code == physx::PxErrorCode::ePERF_WARNING)
        return;
    if (code == physx::PxErrorCode::eDEBUG_INFO)
        LogMessage(message, 0, "", 0, kLogModeLog);
    LogMessage(message, 0, file != nullptr ? file : "", line, kLogModeError);
}

void PhysxJobDispatcher::submitTask(physx::PxBaseTask& task)
{
    JobFence fence;
    ScheduleJob(fence, &RunPhysicsKitTask, &task, kPhysicsJobFlags);
    // The fence is dropped without a wait. The kit tracks the order of its tasks through their
    // reference counts.
    ClearFenceWithoutSync(fence);
}

physx::PxU32 PhysxJobDispatcher::getWorkerCount() const
{
    return static_cast<physx::PxU32>(GetJobQueueThreadCount());
}

// Resets the inherited fields directly and makes no call into the kit, whose task manager may no
// longer exist.
CompletionTask::~CompletionTask()
{
    mCont = nullptr;
    mRefCount = 0;
    mTm = nullptr;
}

void CompletionTask::Bind(physx::PxScene& scene)
{
    setContinuation(*scene.getTaskManager(), nullptr);
    m_Scene = &scene;
    // The flag must be cleared before the simulation starts, or the wait would see the previous
    // run's 1 and return at once.
    m_Done.store(0, std::memory_order_release);
}

void CompletionTask::run()
{
    // Pairs with the acquire load in IsDone: a thread that sees 1 also sees what this worker wrote
    // before it.
    m_Done.store(1, std::memory_order_release);
}

// Helps with the queue instead of blocking, since the kit's own tasks are jobs there. A task that
// was bound but never gets to run keeps this looping forever.
void WaitForCompletionTask(CompletionTask& task)
{
    while (!task.IsDone())
        ExecuteOneJob();
}

namespace Physics
{
MemoryStream::MemoryStream(void* buffer, uint32_t length)
    : m_OwnsBuffer(buffer == nullptr), m_OverGivenBytes(buffer != nullptr), m_Capacity(length), m_Buffer(static_cast<uint8_t*>(buffer))
{
    if (m_OwnsBuffer)
        m_Buffer = static_cast<uint8_t*>(MallocWithLabel(length, 16, MemLabel::File, kAllocateOptionsNone, __FILE__, __LINE__));
}

MemoryStream::~MemoryStream()
{
    if (m_OwnsBuffer)
        FreeWithLabel(m_Buffer, MemLabel::File);
}

physx::PxU32 MemoryStream::write(const void* source, physx::PxU32 count)
{
    // A stream cannot pass 4 GiB: such a write is refused whole.
    if (count > UINT32_MAX / 2 - m_WrittenLength || m_Capacity > UINT32_MAX / 2)
        return 0;
    // Writing starts at offset 0, over the caller's bytes if a buffer was given. From here on,
    // reads end at the written length.
    m_OverGivenBytes = false;
    if (m_WrittenLength + count >= m_Capacity)
    {
        // An exact fit grows too. With capacity 100 and 90 bytes written, 10 more give a capacity
        // of 4,196; 5,000 more would add 10,000.
        const uint32_t growth = count <= kPhysicsStreamGrowth ? kPhysicsStreamGrowth : 2 * count;
        uint8_t* grown =
            static_cast<uint8_t*>(MallocWithLabel(m_Capacity + growth, 16, MemLabel::File, kAllocateOptionsNone, __FILE__, __LINE__));
        if (m_WrittenLength > 0)
            std::memcpy(grown, m_Buffer, m_WrittenLength);
        // A given buffer stays with the caller; the stream owns only the replacement.
        if (m_OwnsBuffer)
            FreeWithLabel(m_Buffer, MemLabel::File);
        m_Buffer = grown;
        m_OwnsBuffer = true;
        m_Capacity += growth;
    }
    if (count > 0)
        std::memcpy(m_Buffer + m_WrittenLength, source, count);
    m_WrittenLength += count;
    return count;
}

physx::PxU32 MemoryStream::read(void* destination, physx::PxU32 count)
{
    // Bytes never written are not read back.
    const uint32_t end = m_OverGivenBytes ? m_Capacity : m_WrittenLength;
    // The comparison keeps the subtraction from wrapping: after 50 bytes read from a given buffer,
    // a first write of 10 puts the end behind the read position, and nothing remains.
    const uint32_t remaining = end > m_ReadPosition ? end - m_ReadPosition : 0;
    if (count > remaining)
        count = remaining;
    if (count > 0)
        std::memcpy(destination, m_Buffer + m_ReadPosition, count);
    m_ReadPosition += count;
    return count;
}

} // namespace Physics

const char* GetVisualDebuggerFileName(const char* host)
{
    static constexpr char kPrefix[] = "file:";
    if (host == nullptr)
        return nullptr;
    // ASCII case folding, whatever the locale.
    for (size_t i = 0; i + 1 < sizeof(kPrefix); ++i)
    {
        // A host shorter than the prefix stops the loop at its terminator, which matches no prefix
        // character. "FILE:a" gives "a", and "file:" alone gives an empty name.
        const char c = host[i] >= 'A' && host[i] <= 'Z' ? static_cast<char>(host[i] - 'A' + 'a') : host[i];
        if (c != kPrefix[i])
            return nullptr;
    }
    return host + sizeof(kPrefix) - 1;
}

void SetVisualDebuggerHost(const char* host)
{
    PhysicsVisualDebuggerHost() = host != nullptr ? host : "";
}

const char* GetVisualDebuggerHost()
{
    // The pointer holds only until the host is set again.
    return PhysicsVisualDebuggerHost().c_str();
}

bool ConnectVisualDebugger(physx::PxPhysics& physics)
{
    // The kit as linked has no connection manager, so no transport (the host
    // at kPort, or the file GetVisualDebuggerFileName names) is ever tried.
    if (physics.getPvdConnectionManager() == nullptr || !IsInteractiveSession())
        return false;
    return false;
}

NovodexAllocator& GetNovodexAllocator()
{
    static NovodexAllocator allocator;
    return allocator;
}

ErrorStream& GetPhysicsErrorStream()
{
    static ErrorStream errors;
    return errors;
}

PhysxJobDispatcher& GetPhysxJobDispatcher()
{
    static PhysxJobDispatcher dispatcher;
    return dispatcher;
}

// One task serves the process, so only one simulation may be under way: a second Bind would reset
// the flag the first wait polls.
CompletionTask& GetSimulationCompletionTask()
{
    static CompletionTask task;
    return task;
}
