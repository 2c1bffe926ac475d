#pragma once

#include <atomic>
#include <cstdint>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/GfxDevice/GfxCommands.h"
#include "Runtime/GfxDevice/GfxDeviceStats.h"
#include "Runtime/GfxDevice/ThreadedDisplayList.h"
#include "Runtime/Threads/LockOrder.h"
#include "Runtime/Threads/Semaphore.h"

class AtomicQueue;
class GfxDevice;
class GfxThreadableDevice;
class GpuProgramCreationOutput;
class Thread;
class ThreadedStreamBuffer;

// A device's back-buffer surfaces with their common fields, which the
// client's back-buffer records mirror.
struct GfxBackBufferSurfaces
{
    RenderSurfaceBase* color = nullptr;
    RenderSurfaceBase* depth = nullptr;
    RenderSurfaceBase colorFields{};
    RenderSurfaceBase depthFields{};
    // The render thread's publications so far; 0 before the first.
    uint32_t serial = 0;
};
// On the thread that owns the device.
GfxBackBufferSurfaces ReadBackBufferSurfaces(GfxDevice& device);

// What the client asks the render thread to create while it waits on the
// request's own semaphore (code 10173).
struct GpuProgramCreationRequest
{
    explicit GpuProgramCreationRequest(MemoryLabel label) : source(label) {}

    int32_t programType = 0;
    // The program bytes, then a terminating zero.
    dynamic_array<char> source;
    GpuProgramCreationOutput* output = nullptr;
    GpuProgram** result = nullptr;
    Semaphore done;
};

// The reader of the command stream: on the render thread "KorvaGfxDeviceWorker"
// it replays the client's ring on the real device until told to quit. It
// resolves the client's proxies to the real objects, fills the results the
// main thread waits for and signals it at the protocol's sync points.
class GfxDeviceWorker
{
public:
    GfxDeviceWorker(int32_t levelCount, ThreadedStreamBuffer* mainStream);
    virtual ~GfxDeviceWorker();
    GfxDeviceWorker(const GfxDeviceWorker&) = delete;
    GfxDeviceWorker& operator=(const GfxDeviceWorker&) = delete;

    // Logs "Gfx command not handled: %d (Last command: %d)".
    virtual void ReportUnhandledCommand(uint32_t lastCommand, uint32_t code, ThreadedStreamBuffer& stream);
    // -1: any processor.
    virtual int32_t GetThreadAffinity() const { return -1; }
    virtual int32_t GetThreadPriority() const { return 2; }
    // The command loop until the quit command.
    virtual void Run();

    // Reads and executes one command.
    void RunCommand(ThreadedStreamBuffer& stream);
    // Plays the list on the calling thread, with the values already in its
    // bytes, until its end command; lists it calls nest.
    void ExecuteDisplayList(ThreadedDisplayList& list);
    int32_t GetDisplayListDepth() const { return m_Depth; }
    // The reading side of GfxDeviceClient::WriteBufferData: the data in place,
    // in the scratch buffer, or the writer's own memory.
    const void* ReadBufferData(ThreadedStreamBuffer& stream, size_t size, bool byPointer);
    void ProcessGpuProgramRequests();

    void SetRealDevice(GfxThreadableDevice* device) { m_RealDevice = device; }
    GfxThreadableDevice* GetRealDevice() const { return m_RealDevice; }
    void SetThread(Thread* thread) { m_Thread = thread; }
    Thread* GetThread() const { return m_Thread; }
    ThreadedStreamBuffer* GetMainStream() const { return m_MainStream; }

    // The main thread's side of the protocol.
    void WaitForSync() { m_SyncDone.WaitForSignal(); }
    void WaitForPresent() { m_PresentDone.WaitForSignal(); }
    void WaitForFence() { m_FenceDone.WaitForSignal(); }
    uint32_t GetExecutedFence() const { return m_ExecutedFence.load(std::memory_order_acquire); }
    void EnqueueGpuProgramRequest(GpuProgramCreationRequest* request);
    // The statistics the last request published, copied under the mutex.
    void CopyPublishedStats(GfxDeviceStats& destination);
    // The back buffer the real device had when it last began or presented a
    // frame (a device may take its display's surfaces then), copied under
    // the mutex.
    GfxBackBufferSurfaces GetPublishedBackBuffer();

    uint32_t GetLastCommand() const { return m_LastCommand; }
    bool HasQuit() const { return m_Quit; }
    // How often each listed code ran, and the periodic releases of a ring;
    // tests read them once the worker is idle.
    int64_t GetExecutedCount(uint32_t code) const;
    int64_t GetPeriodicReleaseCount() const { return m_PeriodicReleases; }
    // The bytes the scratch buffer holds; tests read it once the worker is idle.
    size_t GetScratchCapacity() const { return m_Scratch.capacity(); }
    // Before the first command only.
    void SetKeptUploadScratchLimitForTests(size_t bytes) { m_KeptUploadScratchLimit = bytes; }
    void SetExecutedFenceForTests(uint32_t fence) { m_ExecutedFence.store(fence); }

    static constexpr uint32_t kPeriodicReleaseCommands = 128;
    // A texture upload's scratch is kept up to this size (a 4096 x 4096 RGBA8
    // texture), so that uploads in a row do not fault in fresh pages each;
    // kept, it is given back after this many presents without a streamed read.
    static constexpr size_t kKeptUploadScratchBytes = 64u << 20;
    static constexpr uint32_t kUploadScratchIdlePresents = 60;

private:
#define KORVA_GFX_DECLARE_EXECUTE(code, name, units, marks) void Execute##name(ThreadedStreamBuffer& stream);
    KORVA_GFX_COMMANDS(KORVA_GFX_DECLARE_EXECUTE)
#undef KORVA_GFX_DECLARE_EXECUTE
    void ExecuteListed(uint32_t code, ThreadedStreamBuffer& stream);
    // Codes 10119 and 10120.
    void ExecuteCallDisplayList(ThreadedStreamBuffer& stream);
    void ExecuteEndDisplayList();
    // Reads the list's bytes from here on; false when the levels are used up.
    bool EnterDisplayList(ThreadedDisplayList& list);
    // The render thread's chunk for a chunk handle the main thread numbered.
    const DynamicVBOChunkHandle& MapChunkHandle(const DynamicVBOChunkHandle& mainHandle) const;
    void RememberChunkHandle(const DynamicVBOChunkHandle& mainHandle, const DynamicVBOChunkHandle& realHandle);
    // The scratch buffer at the size, for any of its users.
    uint8_t* GrowScratch(size_t size);
    // After a texture upload: keeps the scratch for the next one up to the
    // size limit, otherwise frees it.
    void ReleaseUploadScratch();
    // Frees a scratch kept for uploads once it has sat unused for the idle
    // presents; each present counts.
    void AgeUploadScratch();
    void PublishBackBuffer();

    dynamic_array<uint8_t> m_Scratch{MemLabel::DynamicArray};
    // Whether the scratch is held only for the next upload, and the presents
    // since a streamed read last used it.
    bool m_ScratchKeptForUploads = false;
    size_t m_KeptUploadScratchLimit = kKeptUploadScratchBytes;
    uint32_t m_PresentsSinceScratchUse = 0;
    Semaphore m_PresentDone;
    Semaphore m_FenceDone;
    Semaphore m_SyncDone;
    // Guards what the render thread publishes: statistics and back buffer.
    OrderedMutex m_StatsMutex{LockRank::kGfxWorkerStats};
    GfxDeviceStats m_PublishedStats;
    GfxBackBufferSurfaces m_PublishedBackBuffer;
    uint32_t m_LastCommand = 0;
    GfxThreadableDevice* m_RealDevice = nullptr;
    Thread* m_Thread = nullptr;
    ThreadedStreamBuffer* m_CurrentStream;
    ThreadedStreamBuffer* m_MainStream;
    // The display lists being played, each with a reference, their streams
    // over the recorded bytes, and how deep they may nest.
    int32_t m_Depth = 0;
    int32_t m_LevelCount;
    ThreadedDisplayList* m_Lists[kDisplayListMaxDepth] = {};
    ThreadedStreamBuffer* m_ListStreams[kDisplayListMaxDepth] = {};
    // The stream's read wait when the statistics frame began.
    double m_ReadWaitAtFrameStart = 0.0;
    std::atomic<uint32_t> m_ExecutedFence{0};
    bool m_Quit = false;
    AtomicQueue* m_ProgramRequests;
    // Main-thread chunk handles and the render thread's chunks they stand for,
    // by chunk number, for the frame they were taken in.
    struct ChunkMapping
    {
        DynamicVBOChunkHandle main;
        DynamicVBOChunkHandle real;
    };
    dynamic_array<ChunkMapping> m_ChunkHandles{MemLabel::GfxThread};
    int64_t m_Executed[kGfxCommandLast - kGfxCommandFirst + 1] = {};
    int64_t m_PeriodicReleases = 0;
};

// Allocates the worker for the client's constructor.
GfxDeviceWorker* CreateGfxDeviceWorker(int32_t levelCount, ThreadedStreamBuffer* mainStream);
// The render thread's entry: takes the device, then runs the loop.
void* GfxDeviceWorkerThreadMain(void* worker);
