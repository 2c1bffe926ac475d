#pragma once

#include <atomic>
#include <cstdint>

#include "Platform/PhysX/PhysX.h"

// The engine's side of the 3D physics kit's host callbacks: memory under the
// label Physics, kit errors into the log, kit tasks as engine jobs, the
// completion of a simulation, and byte streams for cooking.

// Kit memory: 16-byte aligned, label Physics. Any thread.
class NovodexAllocator : public physx::PxAllocatorCallback
{
public:
    ~NovodexAllocator() override {}
    void* allocate(size_t size, const char* typeName, const char* file, int line) override;
    void deallocate(void* pointer) override;
    // The kit's blocks not yet given back.
    int64_t GetLiveBlockCount() const { return m_Live.load(std::memory_order_relaxed); }

private:
    std::atomic<int64_t> m_Live{0};
};

// Kit errors: debug and performance warnings are dropped, debug info is logged
// plainly and then as an error, every other code as an error at the kit's
// file and line.
class ErrorStream : public physx::PxErrorCallback
{
public:
    ~ErrorStream() override {}
    void reportError(physx::PxErrorCode::Enum code, const char* message, const char* file, int line) override;
};

// Each kit task becomes one job on the engine's queue; nothing waits for it.
class PhysxJobDispatcher : public physx::PxCpuDispatcher
{
public:
    void submitTask(physx::PxBaseTask& task) override;
    physx::PxU32 getWorkerCount() const override;
    ~PhysxJobDispatcher() override {}
};

// The continuation of a simulation: its run, on a worker, marks it done.
class CompletionTask : public physx::PxLightCpuTask
{
public:
    ~CompletionTask() override;
    // Before every simulation: the scene's task manager, no continuation, one reference.
    void Bind(physx::PxScene& scene);
    void run() override;
    const char* getName() const override { return "Completion Task"; }
    // It has no continuation: after run its job touches nothing of the task,
    // so the main thread may bind it again as soon as it sees it done.
    void release() override {}
    bool IsDone() const { return m_Done.load(std::memory_order_acquire) != 0; }

private:
    std::atomic<uint8_t> m_Done{0};
    physx::PxScene* m_Scene = nullptr;
};

// Runs queued jobs on this thread until the task has run.
void WaitForCompletionTask(CompletionTask& task);

namespace Physics
{
// A byte stream for cooking and mesh creation, used by one thread. A stream
// over given bytes reads up to their length; a written stream reads what was
// written. Writes grow the buffer by 4,096 bytes, or by twice a larger write.
class MemoryStream : public physx::PxOutputStream, public physx::PxInputStream
{
public:
    // A null buffer makes the stream allocate length bytes and own them.
    MemoryStream(void* buffer, uint32_t length);
    ~MemoryStream() override;
    MemoryStream(const MemoryStream&) = delete;
    MemoryStream& operator=(const MemoryStream&) = delete;

    physx::PxU32 write(const void* source, physx::PxU32 count) override;
    physx::PxU32 read(void* destination, physx::PxU32 count) override;

    const uint8_t* GetBuffer() const { return m_Buffer; }
    uint32_t GetWrittenLength() const { return m_WrittenLength; }
    uint32_t GetCapacity() const { return m_Capacity; }
    uint32_t GetReadPosition() const { return m_ReadPosition; }

private:
    bool m_OwnsBuffer;
    // Set while the stream reads given bytes; a write makes it a written stream.
    bool m_OverGivenBytes;
    uint32_t m_ReadPosition = 0;
    uint32_t m_WrittenLength = 0;
    uint32_t m_Capacity;
    uint8_t* m_Buffer;
};
// In a namespace of its own: the test support has a MemoryStream of its own,
// and both are linked into the engine's test programs.
} // namespace Physics

// The visual debugger's connection settings.
struct VisualDebuggerSettings
{
    static constexpr int kPort = 5425;
    static constexpr unsigned kTimeoutMilliseconds = 10;
    static constexpr unsigned kConnectionFlags = 7;
};
// The host string's file name when it names a file ("file:" in any case);
// null for a network host.
const char* GetVisualDebuggerFileName(const char* host);
void SetVisualDebuggerHost(const char* host);
const char* GetVisualDebuggerHost();

// Tries the visual debugger at a scene's creation. The kit has none (no
// connection manager), so this finds no connection and answers false.
bool ConnectVisualDebugger(physx::PxPhysics& physics);

// The process's adapters, one each.
NovodexAllocator& GetNovodexAllocator();
ErrorStream& GetPhysicsErrorStream();
PhysxJobDispatcher& GetPhysxJobDispatcher();
CompletionTask& GetSimulationCompletionTask();
