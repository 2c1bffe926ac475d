/*
 * Runs the render thread's side of a threaded graphics device: it reads command codes and their
 * arguments from a stream buffer and replays them on the real device. Run loops over RunCommand,
 * which passes a code to the matching Execute method; that method reads its own units in the order
 * they were written, swaps client proxies for real objects and calls m_RealDevice. m_CurrentStream
 * is the main stream or that of the innermost display list in play, kept in step with m_Depth and
 * m_Lists. Results go back through pointers in the commands, the proxies' real fields,
 * mutex-guarded copies and signals.
 */
#include "Runtime/GfxDevice/GfxDeviceWorker.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/CallInAutoreleasePool.h"
#include "Runtime/Curves/Color.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxGeometryJobs.h"
#include "Runtime/GfxDevice/ThreadedProxies.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/GfxDevice/Geometry/MeshBuffers.h"
#include "Runtime/Shaders/Core/ShaderPropertySheet.h"
#include "Runtime/Strings/Format.h"
#include "Runtime/Threads/AtomicQueue.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"
#include "Runtime/Utilities/ThreadSharedObject.h"

namespace
{
// Chunk size handed to the streamed reads here, so that they all go by the same one.
constexpr uint32_t kWorkerStreamingChunk = 4096;
// The fixed arrays of the compute constant-buffer commands.
constexpr int32_t kWorkerComputeBufferLimit = 16;
// Main-thread chunk numbers beyond this are not remembered.
constexpr uint32_t kWorkerChunkMappingLimit = 1u << 16;

// Fence numbers wrap past 0: after 5 comes 6, but after 0xFFFFFFFF comes 1. Plain unsigned
// addition would give 0 there, a number this sequence leaves out.
uint32_t NextWorkerFence(uint32_t fence)
{
    return fence == 0xFFFFFFFFu ? 1u : fence + 1;
}

// Commands name surfaces by client records. One without a real surface stands for the back buffer,
// so the caller passes the back buffer surface of the fitting kind, color or depth, as the
// fallback.
RenderSurfaceBase* RealOrBackBuffer(const ClientRenderSurface* surface, RenderSurfaceBase* backBuffer)
{
    RenderSurfaceBase* real = RealSurface(surface);
    return real != nullptr ? real : backBuffer;
}
} // namespace

// Reads the command's units into the bindings; a stream that ends inside
// them ends the command.
#define KORVA_GFX_READ(name, ...)                                                                                                          \
    const auto units = ReadGfxCommand<kGfxCommand##name>(stream);                                                                          \
    if (!units)                                                                                                                            \
        return;                                                                                                                            \
    const auto [__VA_ARGS__] = *units

// Reading starts on the main stream, which stays the caller's: of the streams, the destructor
// deletes just the list ones. The level count is clamped to 0..kDisplayListMaxDepth, so a negative
// value means that no list can be entered. A stream object is made for each entry of m_ListStreams
// up front, whatever the level count, and is reused by each list that plays at that depth.
GfxDeviceWorker::GfxDeviceWorker(int32_t levelCount, ThreadedStreamBuffer* mainStream)
    : m_CurrentStream(mainStream), m_MainStream(mainStream), m_LevelCount(std::clamp(levelCount, 0, kDisplayListMaxDepth))
{
    m_ProgramRequests = CreateAtomicQueue();
    for (ThreadedStreamBuffer*& stream : m_ListStreams)
        stream = KORVA_NEW(ThreadedStreamBuffer, MemLabel::GfxThread);
}

// The order matters: the thread uses the device, the request queue and the list streams until Run
// returns, so it has to be gone before any of them is torn down. Run returns after a quit command
// or at the end of a finite stream; without either, the wait here does not end.
GfxDeviceWorker::~GfxDeviceWorker()
{
    if (m_Thread != nullptr)
    {
        m_Thread->WaitForExit(true);
        KORVA_DELETE(m_Thread, MemLabel::GfxThread);
        m_Thread = nullptr;
    }
    // The worker thread was registered as the device's owner. The thread that runs this destructor
    // takes that role over before it destroys the device.
    SetRealGfxDeviceThreadOwner();
    DestroyRealGfxDevice();
    m_RealDevice = nullptr;
    // Requests still queued are dropped: their nodes are freed, but no program is created and done
    // is not signalled, so no thread may still be waiting for one.
    while (AtomicNode* node = m_ProgramRequests->Dequeue())
        FreeAtomicQueueNode(node);
    DestroyAtomicQueue(m_ProgramRequests);
    // Lists a quit left unfinished.
    for (int32_t level = m_Depth - 1; level >= 0; --level)
        m_Lists[level]->Release();
    for (ThreadedStreamBuffer*& stream : m_ListStreams)
        KORVA_DELETE(stream, MemLabel::GfxThread);
}

// Takes the surface pointers together with copies of their fields. A reader on another thread can
// then look at the copies instead of at surfaces the device may be changing. For a null surface
// the fields keep their initial values.
GfxBackBufferSurfaces ReadBackBufferSurfaces(GfxDevice& device)
{
    GfxBackBufferSurfaces surfaces;
    surfaces.color = device.GetBackBufferColorSurface();
    surfaces.depth = device.GetBackBufferDepthSurface();
    if (surfaces.color != nullptr)
        surfaces.colorFields = *surfaces.color;
    if (surfaces.depth != nullptr)
        surfaces.depthFields = *surfaces.depth;
    return surfaces;
}

GfxDeviceWorker* CreateGfxDeviceWorker(int32_t levelCount, ThreadedStreamBuffer* mainStream)
{
    return KORVA_NEW(GfxDeviceWorker, MemLabel::GfxDevice, levelCount, mainStream);
}

// Entry point of the render thread; data is the worker. The device must belong to this thread
// before OnDeviceCreated and the first command use it, so ownership is taken first. The call
// returns when Run has seen m_Quit.
void* GfxDeviceWorkerThreadMain(void* data)
{
    auto* worker = static_cast<GfxDeviceWorker*>(data);
    GfxThreadableDevice* device = worker->GetRealDevice();
    device->AcquireThreadOwnership();
    SetRealGfxDeviceThreadOwner();
    device->OnDeviceCreated(true);
    worker->Run();
    return nullptr;
}

// The loop looks up m_CurrentStream anew for each command, since a command can enter or leave a
// display list. m_Quit is tested between commands, so the command that sets it still completes.
void GfxDeviceWorker::Run()
{
    // Only the ring hands its space back by itself; the other streams' bytes
    // stay where they are.
    const bool ring = m_MainStream->GetMode() == ThreadedStreamBuffer::kModeThreaded;
    // Counts commands since the last periodic release, those played from lists included. It
    // advances just for a threaded ring, as the test for ring comes first in the condition.
    uint32_t sinceRelease = 0;
    while (!m_Quit)
    {
        // Objects autoreleased while a command runs are freed when it ends.
        CallInAutoreleasePool(*this, &GfxDeviceWorker::RunCommand, *m_CurrentStream);
        // The ring, also while a list plays: what it read so far is done with.
        if (ring && ++sinceRelease == kPeriodicReleaseCommands)
        {
            m_MainStream->ReadReleaseData();
            ++m_PeriodicReleases;
            sinceRelease = 0;
        }
    }
}

void GfxDeviceWorker::ReportUnhandledCommand(uint32_t lastCommand, uint32_t code, ThreadedStreamBuffer&)
{
    ErrorString(Format("Gfx command not handled: %d (Last command: %d)", static_cast<int>(code), static_cast<int>(lastCommand)));
}

// Reads one code and runs its command. The bookkeeping comes after the execution, so while a
// command runs m_LastCommand still holds the one before it, which is what an error report needs to
// show where the stream went wrong.
void GfxDeviceWorker::RunCommand(ThreadedStreamBuffer& stream)
{
    const uint32_t* read = ReadGfxUnit<uint32_t>(stream);
    if (read == nullptr)
    {
        // Only a finite stream ends; nothing more can be read from it.
        m_Quit = true;
        return;
    }
    const uint32_t code = *read;
    // Calling and ending a list are handled apart because they change m_CurrentStream. After an
    // end the list behind the passed stream may already be destroyed, so the stream must not be
    // touched again; these two therefore skip the release and wait marks below.
    if (code == kGfxCommandCallDisplayList || code == kGfxCommandEndDisplayList)
    {
        if (code == kGfxCommandCallDisplayList)
            ExecuteCallDisplayList(stream);
        else
            ExecuteEndDisplayList();
        m_LastCommand = code;
        ++m_Executed[code - kGfxCommandFirst];
        return;
    }
    if (!IsGfxCommandCode(code))
    {
        // Its length is unknown, so nothing after it can be read in step.
        ReportUnhandledCommand(m_LastCommand, code, stream);
        m_LastCommand = code;
        return;
    }
    // Execution comes before the marks: the command's arguments may still be read in place from
    // the stream, and space that has been released can be overwritten by the writer.
    ExecuteListed(code, stream);
    m_LastCommand = code;
    ++m_Executed[code - kGfxCommandFirst];
    const uint32_t marks = GetGfxCommandMarks(code);
    if ((marks & kGfxCommandRelease) != 0)
        stream.ReadReleaseData();
    // Signalled last, so a thread that waits for this command resumes when its results are written
    // and its stream space has been handed back.
    if ((marks & kGfxCommandWait) != 0)
        m_SyncDone.Signal();
}

// The command table is expanded into one case per entry, so a new entry needs an Execute method of
// the same name to compile. The method must read exactly the units the writer put down; one too
// many or too few and the next code is read from the wrong place.
void GfxDeviceWorker::ExecuteListed(uint32_t code, ThreadedStreamBuffer& stream)
{
    switch (code)
    {
#define KORVA_GFX_EXECUTE_CASE(code, name, units, marks)                                                                                   \
    case code:                                                                                                                             \
        Execute##name(stream);                                                                                                             \
        break;
        KORVA_GFX_COMMANDS(KORVA_GFX_EXECUTE_CASE)
#undef KORVA_GFX_EXECUTE_CASE
    default:
        break;
    }
}

// Pushes a list: from here on commands come from its bytes. On success the caller's reference
// passes to m_Lists and is dropped by ExecuteEndDisplayList; on failure it stays with the caller,
// who has to release it. With a level count of 2, lists are entered at depth 0 and 1, and a call
// at depth 2 is refused.
bool GfxDeviceWorker::EnterDisplayList(ThreadedDisplayList& list)
{
    if (m_Depth >= m_LevelCount)
    {
        ErrorString(Format("Display lists nest at most %d deep; a deeper call is not played", static_cast<int>(m_LevelCount)));
        return false;
    }
    // The reference in m_Lists keeps the list's bytes alive for as long as the level's stream
    // reads them.
    m_Lists[m_Depth] = &list;
    m_ListStreams[m_Depth]->CreateReadOnly(list.GetBytes(), static_cast<uint32_t>(list.GetSize()));
    m_CurrentStream = m_ListStreams[m_Depth];
    ++m_Depth;
    return true;
}

// Switches to a list and returns at once; Run or ExecuteDisplayList then goes on with the list's
// commands. The patch values follow the list pointer in the calling stream, so they are read
// before EnterDisplayList changes the current stream.
void GfxDeviceWorker::ExecuteCallDisplayList(ThreadedStreamBuffer& stream)
{
    ThreadedDisplayList* const* unit = ReadGfxUnit<ThreadedDisplayList*>(stream);
    if (unit == nullptr || *unit == nullptr)
        return;
    ThreadedDisplayList& list = **unit;
    // A call from the ring brings the reference that the list's end command
    // drops; a call recorded in another list is played again and again, so
    // each play takes its own (the outer list keeps the recorded one).
    const bool fromRing = &stream == m_MainStream;
    const uint8_t* values[kDisplayListPatchTableCount] = {};
    for (int32_t table = 0; table < kDisplayListPatchTableCount; ++table)
    {
        // A table without values takes no space in the stream, so nothing may be read for it; its
        // entry stays null.
        const size_t bytes = list.GetPatches().GetValueBytes(table);
        if (bytes == 0)
            continue;
        values[table] = static_cast<const uint8_t*>(ReadGfxArray(stream, bytes, 4));
        if (values[table] == nullptr)
        {
            // The list will not be entered, so no end command will drop the reference that came
            // with the ring's call. A call from another list has not taken its own yet at this
            // point.
            if (fromRing)
                list.Release();
            return;
        }
    }
    // The values are written into the list before any of its commands run, as each play can bring
    // different ones.
    list.ApplyPatchValues(values);
    if (!fromRing)
        list.AddRef();
    // Either way one reference is held here, brought by the ring or just added. A refused list has
    // no end command to drop it.
    if (!EnterDisplayList(list))
        list.Release();
}

// Pops the innermost list and goes back to the stream that called it. Leaving depth 2 gives
// m_Depth 1 and stream 0, the outer list's; leaving depth 1 gives the main stream.
void GfxDeviceWorker::ExecuteEndDisplayList()
{
    if (m_Depth <= 0)
    {
        ErrorString("The end of a display list outside any list is ignored");
        return;
    }
    --m_Depth;
    ThreadedDisplayList* list = m_Lists[m_Depth];
    m_Lists[m_Depth] = nullptr;
    m_CurrentStream = m_Depth >= 1 ? m_ListStreams[m_Depth - 1] : m_MainStream;
    // Comes last because it may destroy the list; by now neither m_Lists nor m_CurrentStream
    // refers to it.
    list->Release();
}

// Plays a list to its end before returning, unlike ExecuteCallDisplayList, which just switches the
// stream. The reference added here is dropped by the list's own end command.
void GfxDeviceWorker::ExecuteDisplayList(ThreadedDisplayList& list)
{
    const int32_t before = m_Depth;
    list.AddRef();
    if (!EnterDisplayList(list))
    {
        list.Release();
        return;
    }
    // Lists called from this one push m_Depth further up, so the loop compares with the depth at
    // entry. Entered at depth 1, play runs at 2, a nested call at 3, and the loop stops when the
    // depth is 1 again. The m_Quit test ends it as well when a quit arrives or the list's bytes
    // run out before an end command.
    while (m_Depth > before && !m_Quit)
        RunCommand(*m_CurrentStream);
}

// A code outside the command range gives 0 instead of indexing past m_Executed.
int64_t GfxDeviceWorker::GetExecutedCount(uint32_t code) const
{
    return code >= kGfxCommandFirst && code <= kGfxCommandLast ? m_Executed[code - kGfxCommandFirst] : 0;
}

// Fetches a command's bulk data in one of three ways: through a pointer sent in its place, copied
// piece by piece into the scratch buffer, or directly from the stream. The way must match what the
// writer chose, or the stream gets out of step. The result is borrowed: scratch data lasts until
// the scratch is resized or released, stream data until the stream's space is handed back. Null
// means that the stream ended early.
const void* GfxDeviceWorker::ReadBufferData(ThreadedStreamBuffer& stream, size_t size, bool byPointer)
{
    if (byPointer)
    {
        const void* const* pointer = ReadGfxUnit<const void*>(stream);
        stream.ReadReleaseData();
        return pointer != nullptr ? *pointer : nullptr;
    }
    // The writer streams what exceeds half the ring; never inside a list.
    if (stream.GetMode() == ThreadedStreamBuffer::kModeThreaded && m_Depth < 1 && size > stream.GetHalfSize())
    {
        // A block this large may not fit in the ring at once, so it is gathered in the scratch
        // buffer while the writer is still sending. The test is strict: with a half size of 1 MiB,
        // a block of exactly 1 MiB is read in place and one byte more is streamed.
        uint8_t* scratch = GrowScratch(size);
        stream.ReadStreamingData(scratch, static_cast<uint32_t>(size), 4, kWorkerStreamingChunk);
        return scratch;
    }
    // Hands back the space of what was read before, so the writer has room to put the whole block
    // down in one piece.
    stream.ReadReleaseData();
    return ReadGfxBytes(stream, size);
}

// Sets the scratch to the given size without clearing it, so the caller has to fill all of it.
// Earlier pointers into the scratch end here, since resizing may move it. The kept flag goes down
// while the buffer is in use, which keeps AgeUploadScratch away from it until ReleaseUploadScratch
// raises the flag again.
uint8_t* GfxDeviceWorker::GrowScratch(size_t size)
{
    m_Scratch.resize_uninitialized(size);
    m_ScratchKeptForUploads = false;
    m_PresentsSinceScratchUse = 0;
    return m_Scratch.data();
}

// Called after the device has consumed an upload. A scratch of moderate capacity is emptied but
// keeps its memory, so a row of uploads does not allocate each time; above
// m_KeptUploadScratchLimit the memory is given up at once. The idle count is left alone, so an
// upload that did not need the scratch does not prolong its life.
void GfxDeviceWorker::ReleaseUploadScratch()
{
    m_ScratchKeptForUploads = m_Scratch.capacity() <= m_KeptUploadScratchLimit;
    if (m_ScratchKeptForUploads)
        m_Scratch.clear();
    else
        m_Scratch = dynamic_array<uint8_t>(MemLabel::DynamicArray);
}

// Called once per present to give up a kept scratch that has gone unused. The increment is the
// last part of the condition, so presents count just while a kept buffer with memory exists. The
// memory goes at the present that brings the count to kUploadScratchIdlePresents; GrowScratch
// starts the count over.
void GfxDeviceWorker::AgeUploadScratch()
{
    if (!m_ScratchKeptForUploads || m_Scratch.capacity() == 0 || ++m_PresentsSinceScratchUse < kUploadScratchIdlePresents)
        return;
    m_Scratch = dynamic_array<uint8_t>(MemLabel::DynamicArray);
    m_ScratchKeptForUploads = false;
}

// Queues the pointer and not a copy, so the request must stay alive until its done signal.
// Enqueuing alone starts nothing: a create command in the stream or a direct call of
// ProcessGpuProgramRequests picks the request up.
void GfxDeviceWorker::EnqueueGpuProgramRequest(GpuProgramCreationRequest* request)
{
    AtomicNode* node = AllocateAtomicQueueNode();
    node->SetData(0, request);
    m_ProgramRequests->Enqueue(node);
}

// Empties the whole queue and not just one request. If two are queued before the first create
// command runs, that command serves both and the second finds nothing to do.
void GfxDeviceWorker::ProcessGpuProgramRequests()
{
    while (AtomicNode* node = m_ProgramRequests->Dequeue())
    {
        auto* request = static_cast<GpuProgramCreationRequest*>(node->GetData(0));
        FreeAtomicQueueNode(node);
        *request->result =
            m_RealDevice->CreateGpuProgram(request->programType, request->source.data(), request->source.size() - 1, *request->output);
        // The last access to the request: once signalled, the waiting thread may destroy it. The
        // result is stored before, so that thread finds it in place.
        request->done.Signal();
    }
}

// Gives the figures of the last ExecuteStatsRequest and not live ones. Both copies are made under
// m_StatsMutex, so a caller cannot get a mix of two publications.
void GfxDeviceWorker::CopyPublishedStats(GfxDeviceStats& destination)
{
    OrderedMutex::AutoLock lock(m_StatsMutex);
    destination = m_PublishedStats;
}

// Records which real chunk stands behind a main-thread handle, for the draw that names it later.
// The table is indexed by the main thread's chunk number: storing number 5 in a table of 2 entries
// grows it to 6. A number that is not remembered is no error, as MapChunkHandle then returns the
// handle it was given.
void GfxDeviceWorker::RememberChunkHandle(const DynamicVBOChunkHandle& mainHandle, const DynamicVBOChunkHandle& realHandle)
{
    const uint32_t index = mainHandle.chunkIndex;
    if (index == DynamicVBOChunkHandle::kNoChunk || index >= kWorkerChunkMappingLimit)
        return;
    if (index >= m_ChunkHandles.size())
        m_ChunkHandles.resize(static_cast<size_t>(index) + 1);
    if (index < m_ChunkHandles.size())
        m_ChunkHandles[index] = {mainHandle, realHandle};
}

// The inverse step at draw time. Number and frame must both match, so an entry from another frame
// under the same number is not taken. The returned reference points into the table or at the
// argument, so it should be used before the table changes or the argument ends.
const DynamicVBOChunkHandle& GfxDeviceWorker::MapChunkHandle(const DynamicVBOChunkHandle& mainHandle) const
{
    const uint32_t index = mainHandle.chunkIndex;
    if (index < m_ChunkHandles.size() && m_ChunkHandles[index].main.chunkIndex == index &&
        m_ChunkHandles[index].main.frameIndex == mainHandle.frameIndex)
        return m_ChunkHandles[index].real;
    return mainHandle;
}

// ---- Frame, state reset and synchronisation ----

void GfxDeviceWorker::ExecuteInvalidateState(ThreadedStreamBuffer&)
{
    m_RealDevice->InvalidateState();
}

void GfxDeviceWorker::ExecuteBeginFrame(ThreadedStreamBuffer&)
{
    m_RealDevice->BeginFrame();
    // Beginning a frame may change the back buffer surfaces, so they are published again.
    PublishBackBuffer();
}

// Gives other threads a fresh view of the back buffer. The device is queried before the lock is
// taken, which keeps the locked part short. The serial rises by one with each publication, so a
// reader can tell a new one from the one it already has, even when the pointers are equal.
void GfxDeviceWorker::PublishBackBuffer()
{
    GfxBackBufferSurfaces surfaces = ReadBackBufferSurfaces(*m_RealDevice);
    OrderedMutex::AutoLock lock(m_StatsMutex);
    surfaces.serial = m_PublishedBackBuffer.serial + 1;
    m_PublishedBackBuffer = surfaces;
}

GfxBackBufferSurfaces GfxDeviceWorker::GetPublishedBackBuffer()
{
    OrderedMutex::AutoLock lock(m_StatsMutex);
    return m_PublishedBackBuffer;
}

void GfxDeviceWorker::ExecuteEndFrame(ThreadedStreamBuffer&)
{
    m_RealDevice->EndFrame();
}

void GfxDeviceWorker::ExecutePresentFrame(ThreadedStreamBuffer& stream)
{
    KORVA_GFX_READ(PresentFrame, record);
    // The flags word is in the stream just when hasFlags is set, so it may not be read otherwise.
    if (record.hasFlags != 0)
    {
        const uint32_t* flags = ReadGfxUnit<uint32_t>(stream);
        if (flags == nullptr)
            return;
        m_RealDevice->PresentFrameWithFlags(*flags);
    }
    else
    {
        m_RealDevice->PresentFrame();
    }
    // Published before the signal below, so a thread that waited for the present sees the surfaces
    // that are valid after it.
    PublishBackBuffer();
    AgeUploadScratch();
    if (record.signal != 0)
        m_PresentDone.Signal();
}

void GfxDeviceWorker::ExecuteFlush(ThreadedStreamBuffer&)
{
    m_RealDevice->Flush();
}

void GfxDeviceWorker::ExecuteFinish(ThreadedStreamBuffer&)
{
    m_RealDevice->Finish();
}

// Marks the point up to which commands have run. Stream space goes back first, then the number is
// raised, then waiters are woken, so a woken thread finds the new fence value.
void GfxDeviceWorker::ExecuteCPUFence(ThreadedStreamBuffer& stream)
{
    stream.ReadReleaseData();
    // The release order makes what this thread wrote earlier visible to a thread that reads the
    // number with acquire order. The relaxed load is enough as long as this thread is the sole
    // writer.
    m_ExecutedFence.store(NextWorkerFence(m_ExecutedFence.load(std::memory_order_relaxed)), std::memory_order_release);
    m_FenceDone.Signal();
}

// A reset can replace the back buffer surfaces, so the client's records for them are pointed at
// the current ones before the new state is published. Either record may be null and is then
// skipped.
void GfxDeviceWorker::ExecuteResetDeviceState(ThreadedStreamBuffer& stream)
{
    KORVA_GFX_READ(ResetDeviceState, full, color, depth);
    m_RealDevice->ResetDeviceState(full != 0);
    if (color != nullptr)
        color->real = m_RealDevice->GetBackBufferColorSurface();
    if (depth != nullptr)
        depth->real = m_RealDevice->GetBackBufferDepthSurface();
    PublishBackBuffer();
}

void GfxDeviceWorker::ExecuteResetFrameStats(ThreadedStreamBuffer&)
{
    m_RealDevice->ResetFrameStats();
}

// Opens the time measurement of a frame. The stream's total read wait is noted next to the start
// time, so that ExecuteEndFrameStats can subtract the part that falls inside the frame.
void GfxDeviceWorker::ExecuteBeginFrameStats(ThreadedStreamBuffer& stream)
{
    GfxDeviceStats& stats = m_RealDevice->GetFrameStats();
    stats.timingActive = 1;
    stats.frameStartTime = GetGfxDeviceTime();
    m_ReadWaitAtFrameStart = stream.GetReadWaitTime();
}

void GfxDeviceWorker::ExecuteEndFrameStats(ThreadedStreamBuffer& stream)
{
    // The render thread's own time, without the waits for commands.
    GfxDeviceStats& stats = m_RealDevice->GetFrameStats();
    stats.timingActive = 0;
    // Elapsed time minus the waiting done since the frame began. With a start at 10.0, now at
    // 10.5, and a wait total that went from 3.0 to 3.2, the frame counts as 0.5 - 0.2 = 0.3. The
    // result is added to renderThreadFrameTime, so several measured spans add up until the stats
    // are reset.
    const double elapsed = GetGfxDeviceTime() - stats.frameStartTime - (stream.GetReadWaitTime() - m_ReadWaitAtFrameStart);
    stats.renderThreadFrameTime = static_cast<float>(static_cast<double>(stats.renderThreadFrameTime) + elapsed);
}

void GfxDeviceWorker::ExecuteSaveStats(ThreadedStreamBuffer&)
{
    m_RealDevice->SaveStats();
}

void GfxDeviceWorker::ExecuteRestoreStats(ThreadedStreamBuffer&)
{
    m_RealDevice->RestoreStats();
}

// Publishes the frame stats for CopyPublishedStats. The device's own stats are brought up to date
// outside the lock, since this thread is working on them; the lock covers just the copy that other
// threads read.
void GfxDeviceWorker::ExecuteStatsRequest(ThreadedStreamBuffer&)
{
    GfxDeviceStats& stats = m_RealDevice->GetFrameStats();
    stats.BeforeSynchronize();
    OrderedMutex::AutoLock lock(m_StatsMutex);
    m_PublishedStats = stats;
}

void GfxDeviceWorker::ExecuteQuit(ThreadedStreamBuffer&)
{
    // Takes effect when the running loop next tests the flag; commands behind this one in the
    // stream are not run.
    m_Quit = true;
}

void GfxDeviceWorker::ExecuteAcquireThreadOwnership(ThreadedStreamBuffer&)
{
    m_RealDevice->AcquireThreadOwnership();
    SetRealGfxDeviceThreadOwner();
}

void GfxDeviceWorker::ExecuteReleaseThreadOwnership(ThreadedStreamBuffer&)
{
    m_RealDevice->ReleaseThreadOwnership();
}

void GfxDeviceWorker::ExecuteBroadcastPluginEvent(ThreadedStreamBuffer& stream)
{
    KORVA_GFX_READ(BroadcastPluginEvent, eventID);
    m_RealDevice->BroadcastPluginEvent(eventID);
}

void GfxDeviceWorker::ExecuteIssuePluginEvent(ThreadedStreamBuffer& stream)
{
    KORVA_GFX_READ(IssuePluginEvent, callback, eventID);
    m_RealDevice->IssuePluginEvent(callback, eventID);
}

// Carries no arguments: the requests travel through the atomic queue, and the command just sets
// the moment at which they are served.
void GfxDeviceWorker::ExecuteCreateGpuProgram(ThreadedStreamBuffer&)
{
    ProcessGpuProgramRequests();
}

// The device call takes a second argument that has no place in the command, so null goes in its
// stead.
void GfxDeviceWorker::ExecuteSetActiveDisplay(ThreadedStreamBuffer& stream)
{
    KORVA_GFX_READ(SetActiveDisplay, index);
    m_RealDevice->SetActiveDisplay(index, nullptr);
}

// ---- Render state and transforms ----

void GfxDeviceWorker::ExecuteSetFrameResourceCount(ThreadedStreamBuffer& stream)
{
    KORVA_GFX_READ(SetFrameResourceCount, count);
    m_RealDevice->SetFrameResourceCount(count);
}

// The color comes as four plain floats in the record and is put together again here.
void GfxDeviceWorker::ExecuteClear(ThreadedStreamBuffer& stream)
{
    KORVA_GFX_READ(Clear, record);
    const ColorRGBAf color(record.color[0], record.color[1], record.color[2], record.color[3]);
    m_RealDevice->Clear(record.flags, color, record.depth, record.stencil);
}

void GfxDeviceWorker::ExecuteSetUserBackfaceMode(ThreadedStreamBuffer& stream)
{
    KORVA_GFX_READ(SetUserBackfaceMode, enable);
    // Switches come through the stream as numbers; any value other than 0 counts as on. The other
    // on/off commands convert in the same way.
    m_RealDevice->SetUserBackfaceMode(static_cast<bool>(enable));
}

void GfxDeviceWorker::ExecuteSetForceCullMode(ThreadedStreamBuffer& stream)
{
    KORVA_GFX_READ(SetForceCullMode, mode);
    m_RealDevice->SetForceCullMode(mode);
}

void GfxDeviceWorker::ExecuteSetInvertProjectionMatrix(ThreadedStreamBuffer& stream)
{
    KORVA_GFX_READ(SetInvertProjectionMatrix, invert);
    m_RealDevice->SetInvertProjectionMatrix(static_cast<bool>(invert));
}

void GfxDeviceWorker::ExecuteBlendBarrier(ThreadedStreamBuffer&)
{
    m_RealDevice->BlendBarrier();
}

// The client already holds the record and may have sent commands that use it. They read its real
// field when they run, and stream order puts this command before them, so the field is filled in
// time. The depth, stencil and raster variants work alike.
void GfxDeviceWorker::ExecuteCreateBlendState(ThreadedStreamBuffer& stream)
{
    KORVA_GFX_READ(CreateBlendState, record);
    record->real = m_RealDevice->CreateBlendState(record->description);
}

void GfxDeviceWorker::ExecuteCreateDepthState(ThreadedStreamBuffer& stream)
{
    KORVA_GFX_READ(CreateDepthState, record);
    record->real = m_RealDevice->CreateDepthState(record->description);
}

void GfxDeviceWorker::ExecuteCreateStencilState(ThreadedStreamBuffer& stream)
{
    KORVA_GFX_READ(CreateStencilState, record);
    record->real = m_RealDevice->CreateStencilState(record->description);
}

void GfxDeviceWorker::ExecuteCreateRasterState(ThreadedStreamBuffer& stream)
{
    KORVA_GFX_READ(CreateRasterState, record);
    record->real = m_RealDevice->CreateRasterState(record->description);
}

// The real state is looked up now and not when the command was written, since at that time it
// might not have existed. A null record passes a null state on to the device.
void GfxDeviceWorker::ExecuteSetBlendState(ThreadedStreamBuffer& stream)
{
    KORVA_GFX_READ(SetBlendState, record);
    m_RealDevice->SetBlendState(record != nullptr ? record->real : nullptr);
}

void GfxDeviceWorker::ExecuteSetDepthState(ThreadedStreamBuffer& stream)
{
    KORVA_GFX_READ(SetDepthState, record);
    m_RealDevice->SetDepthState(record != nullptr ? record->real : nullptr);
}

void GfxDeviceWorker::ExecuteSetStencilState(ThreadedStreamBuffer& stream)
{
    KORVA_GFX_READ(SetStencilState, record, reference);
    m_RealDevice->SetStencilState(record != nullptr ? record->real : nullptr, reference);
}

void GfxDeviceWorker::ExecuteSetRasterState(ThreadedStreamBuffer& stream)
{
    KORVA_GFX_READ(SetRasterState, record);
    m_RealDevice->SetRasterState(record != nullptr ? record->real : nullptr);
}

void GfxDeviceWorker::ExecuteSetSRGBWrite(ThreadedStreamBuffer& stream)
{
    KORVA_GFX_READ(SetSRGBWrite, enable);
    m_RealDevice->SetSRGBWrite(static_cast<bool>(enable));
}

void GfxDeviceWorker::ExecuteSetWireframe(ThreadedStreamBuffer& stream)
{
    KORVA_GFX_READ(SetWireframe, wire);
    m_RealDevice->SetWireframe(static_cast<bool>(wire));
}

void GfxDeviceWorker::ExecuteSetWorldMatrix(ThreadedStreamBuffer& stream)
{
    KORVA_GFX_READ(SetWorldMatrix, matrix);
    m_RealDevice->SetWorldMatrix(matrix);
}

void GfxDeviceWorker::ExecuteSetViewMatrix(ThreadedStreamBuffer& stream)
{
    KORVA_GFX_READ(SetViewMatrix, matrix);
    m_RealDevice->SetViewMatrix(matrix);
}

void GfxDeviceWorker::ExecuteSetProjectionMatrix(ThreadedStreamBuffer& stream)
{
    KORVA_GFX_READ(SetProjectionMatrix, matrix);
    m_RealDevice->SetProjectionMatrix(matrix);
}

void GfxDeviceWorker::ExecuteUpdateViewProjectionMatrix(ThreadedStreamBuffer&)
{
    m_RealDevice->UpdateViewProjectionMatrix();
}

void GfxDeviceWorker::ExecuteSetOddNegativeScale(ThreadedStreamBuffer& stream)
{
    KORVA_GFX_READ(SetOddNegativeScale, odd);
    m_RealDevice->SetOddNegativeScale(static_cast<bool>(odd));
}

void GfxDeviceWorker::ExecuteSetViewport(ThreadedStreamBuffer& stream)
{
    KORVA_GFX_READ(SetViewport, rect);
    m_RealDevice->SetViewport(rect);
}

void GfxDeviceWorker::ExecuteSetScissorRect(ThreadedStreamBuffer& stream)
{
    KORVA_GFX_READ(SetScissorRect, rect);
    m_RealDevice->SetScissorRect(rect);
}

void GfxDeviceWorker::ExecuteDisableScissor(ThreadedStreamBuffer&)
{
    m_RealDevice->DisableScissor();
}

void GfxDeviceWorker::ExecuteSetGlobalDepthBias(ThreadedStreamBuffer& stream)
{
    KORVA_GFX_READ(SetGlobalDepthBias, bias, slopeBias);
    m_RealDevice->SetGlobalDepthBias(bias, slopeBias);
}

void GfxDeviceWorker::ExecuteSetStereoTarget(ThreadedStreamBuffer& stream)
{
    KORVA_GFX_READ(SetStereoTarget, eye);
    m_RealDevice->SetStereoTarget(eye);
}

void GfxDeviceWorker::ExecuteSetStereoMode(ThreadedStreamBuffer& stream)
{
    // The mode's parameter does not travel.
    KORVA_GFX_READ(SetStereoMode, mode);
    m_RealDevice->SetStereoMode(mode, 0.0f);
}

void GfxDeviceWorker::ExecuteNotifyExtensionModule(ThreadedStreamBuffer& stream)
{
    KORVA_GFX_READ(NotifyExtensionModule, pair);
    m_RealDevice->NotifyExtensionModule(pair.first, pair.second);
}

// ---- Textures, programs and shader data ----

void GfxDeviceWorker::ExecuteSetTextures(ThreadedStreamBuffer& stream)
{
    KORVA_GFX_READ(SetTextures, record);
    const int32_t count = std::max(record.second, 0);
    const void* bindings = count != 0 ? ReadGfxArray(stream, sizeof(GfxTextureBinding) * static_cast<size_t>(count), 4) : nullptr;
    if (count != 0 && bindings == nullptr)
        return;
    m_RealDevice->SetTextures(static_cast<ShaderStage>(record.first), count, static_cast<const GfxTextureBinding*>(bindings));
}

void GfxDeviceWorker::ExecuteSetTextureParams(ThreadedStreamBuffer& stream)
{
    KORVA_GFX_READ(SetTextureParams, record);
    m_RealDevice->SetTextureParams(record.texture, record.dimension, record.filter, record.wrap, record.anisoLevel, record.mipBias,
                                   record.hasMipMap != 0, record.shadowMode, record.colorSpace);
}

void GfxDeviceWorker::ExecuteSetShaderPropertiesCopied(ThreadedStreamBuffer& stream)
{
    KORVA_GFX_READ(SetShaderPropertiesCopied, size);
    // The flat block lies directly behind its size. The device call has to finish before the
    // stream space is reused, as the sheet works on those bytes.
    const void* block = ReadGfxBytes(stream, static_cast<size_t>(size));
    if (block == nullptr)
        return;
    // Rebuilt over the bytes in the stream, without copying them.
    ShaderPropertySheet sheet(MemLabel::TempAlloc);
    sheet.CopyFromFlat(block, static_cast<size_t>(size));
    m_RealDevice->SetShaderPropertiesCopied(sheet);
}

// Here the sheet is not serialized: the command carries a pointer to a shared object, and its
// reference keeps the sheet alive between sending and running.
void GfxDeviceWorker::ExecuteSetShaderPropertiesShared(ThreadedStreamBuffer& stream)
{
    KORVA_GFX_READ(SetShaderPropertiesShared, sheet);
    if (sheet == nullptr)
        return;
    m_RealDevice->SetShaderPropertiesShared(*sheet);
    // The reference the client added for this command.
    sheet->Release();
}

// Gathers the stages into one call. Behind the record, each stage with a program has a size and
// that many bytes of values; a stage without one has nothing. With programs in stages 0 and 2 the
// stream holds size, values, size, values, so the loop has to follow the writer's stage order.
void GfxDeviceWorker::ExecuteSetShaders(ThreadedStreamBuffer& stream)
{
    KORVA_GFX_READ(SetShaders, record);
    GfxShaderStages stages = {};
    for (int32_t stage = 0; stage < kShaderStageCount; ++stage)
    {
        if (record.programs[stage] == nullptr)
            continue;
        const uint32_t* size = ReadGfxUnit<uint32_t>(stream);
        const void* values = size != nullptr ? ReadGfxBytes(stream, *size) : nullptr;
        if (values == nullptr)
            return;
        stages.gpuPrograms[stage] = record.programs[stage];
        stages.parameters[stage] = record.parameters[stage];
        // Points into the stream and is not a copy, so it is good for this one call.
        stages.parameterData[stage] = static_cast<const uint8_t*>(values);
    }
    m_RealDevice->SetShadersThreadable(stages);
}

void GfxDeviceWorker::ExecuteDestroySubProgram(ThreadedStreamBuffer& stream)
{
    KORVA_GFX_READ(DestroySubProgram, program);
    m_RealDevice->DestroySubProgram(program);
}

void GfxDeviceWorker::ExecuteDestroyGpuProgram(ThreadedStreamBuffer& stream)
{
    KORVA_GFX_READ(DestroyGpuProgram, program);
    m_RealDevice->DestroyGpuProgram(program);
}

// Without data no bytes follow; the size still goes to the device, with a null pointer.
void GfxDeviceWorker::ExecuteUpdateConstantBuffer(ThreadedStreamBuffer& stream)
{
    KORVA_GFX_READ(UpdateConstantBuffer, record);
    const void* data = nullptr;
    if (record.hasData != 0)
    {
        data = ReadGfxBytes(stream, static_cast<size_t>(record.size));
        if (data == nullptr)
            return;
    }
    m_RealDevice->UpdateConstantBuffer(record.id, static_cast<size_t>(record.size), data);
}

void GfxDeviceWorker::ExecuteGenerateMips(ThreadedStreamBuffer& stream)
{
    KORVA_GFX_READ(GenerateMips, surface);
    m_RealDevice->GenerateMips(RealSurface(surface));
}

// The native handle is converted back to pointer width for the device call.
void GfxDeviceWorker::ExecuteRegisterNativeTexture(ThreadedStreamBuffer& stream)
{
    KORVA_GFX_READ(RegisterNativeTexture, record);
    m_RealDevice->RegisterNativeTexture(record.texture, static_cast<intptr_t>(record.nativeTexture), record.dimension);
}

void GfxDeviceWorker::ExecuteUnregisterNativeTexture(ThreadedStreamBuffer& stream)
{
    KORVA_GFX_READ(UnregisterNativeTexture, texture);
    m_RealDevice->UnregisterNativeTexture(texture);
}

// Bit 0 of uploadFlags says that a pointer was sent instead of the bytes. The flags go on to the
// device unchanged. The scratch is released after the call, because data may point into it; the
// other texture uploads follow the same order.
void GfxDeviceWorker::ExecuteUploadTexture2D(ThreadedStreamBuffer& stream)
{
    KORVA_GFX_READ(UploadTexture2D, r);
    const auto* data = static_cast<const uint8_t*>(ReadBufferData(stream, static_cast<size_t>(r.dataSize), (r.uploadFlags & 1) != 0));
    m_RealDevice->UploadTexture2D(r.texture, r.dimension, data, static_cast<size_t>(r.dataSize), r.width, r.height, r.format, r.mipCount,
                                  r.uploadFlags, r.usageMode, r.colorSpace);
    ReleaseUploadScratch();
}

// Has no by-pointer form: the data travels through the stream, read in place or by way of the
// scratch.
void GfxDeviceWorker::ExecuteUploadTextureSubData2D(ThreadedStreamBuffer& stream)
{
    KORVA_GFX_READ(UploadTextureSubData2D, r);
    const auto* data = static_cast<const uint8_t*>(ReadBufferData(stream, static_cast<size_t>(r.dataSize), false));
    m_RealDevice->UploadTextureSubData2D(r.texture, data, static_cast<size_t>(r.dataSize), r.mipLevel, r.x, r.y, r.width, r.height,
                                         r.format, r.colorSpace);
    ReleaseUploadScratch();
}

void GfxDeviceWorker::ExecuteUploadTextureCube(ThreadedStreamBuffer& stream)
{
    KORVA_GFX_READ(UploadTextureCube, r);
    const auto* data = static_cast<const uint8_t*>(ReadBufferData(stream, static_cast<size_t>(r.dataSize), (r.uploadFlags & 1) != 0));
    m_RealDevice->UploadTextureCube(r.texture, data, static_cast<size_t>(r.dataSize), static_cast<size_t>(r.faceDataSize), r.size, r.format,
                                    r.mipCount, r.uploadFlags, r.colorSpace);
    ReleaseUploadScratch();
}

void GfxDeviceWorker::ExecuteUploadTexture3D(ThreadedStreamBuffer& stream)
{
    KORVA_GFX_READ(UploadTexture3D, r);
    const auto* data = static_cast<const uint8_t*>(ReadBufferData(stream, static_cast<size_t>(r.dataSize), (r.uploadFlags & 1) != 0));
    m_RealDevice->UploadTexture3D(r.texture, data, static_cast<size_t>(r.dataSize), r.width, r.height, r.depth, r.format, r.mipCount,
                                  r.uploadFlags);
    ReleaseUploadScratch();
}

void GfxDeviceWorker::ExecuteUploadTexture2DArray(ThreadedStreamBuffer& stream)
{
    KORVA_GFX_READ(UploadTexture2DArray, r);
    // The record has the size of one slice and the stream holds all of them: 3 slices of 4096
    // bytes are 12288 bytes. A negative count gives 0 bytes instead of a huge unsigned number.
    const size_t bytes = static_cast<size_t>(r.sliceDataSize) * static_cast<size_t>(std::max(r.sliceCount, 0));
    const auto* data = static_cast<const uint8_t*>(ReadBufferData(stream, bytes, (r.uploadFlags & 1) != 0));
    m_RealDevice->UploadTexture2DArray(r.texture, data, static_cast<size_t>(r.sliceDataSize), r.width, r.height, r.sliceCount, r.format,
                                       r.mipCount, r.uploadFlags, r.colorSpace);
    ReleaseUploadScratch();
}

void GfxDeviceWorker::ExecuteUploadTextureCubeArray(ThreadedStreamBuffer& stream)
{
    KORVA_GFX_READ(UploadTextureCubeArray, r);
    // Each cube has six faces: 2 cubes with faces of 1024 bytes make 6 * 1024 * 2 = 12288 bytes. A
    // negative cube count gives 0.
    const size_t bytes = 6 * static_cast<size_t>(r.faceDataSize) * static_cast<size_t>(std::max(r.cubeCount, 0));
    const auto* data = static_cast<const uint8_t*>(ReadBufferData(stream, bytes, (r.uploadFlags & 1) != 0));
    m_RealDevice->UploadTextureCubeArray(r.texture, data, static_cast<size_t>(r.faceDataSize), r.size, r.cubeCount, r.format, r.mipCount,
                                         r.uploadFlags, r.colorSpace);
    ReleaseUploadScratch();
}

void GfxDeviceWorker::ExecuteDeleteTexture(ThreadedStreamBuffer& stream)
{
    KORVA_GFX_READ(DeleteTexture, texture);
    m_RealDevice->DeleteTexture(texture);
}

// The tile rectangle is written straight into the sender's memory, which has to stay valid until
// this command has run. A null result pointer means that the caller does not want it.
void GfxDeviceWorker::ExecuteCreateSparseTexture(ThreadedStreamBuffer& stream)
{
    KORVA_GFX_READ(CreateSparseTexture, r);
    const int32_t* a = r.arguments;
    const RectInt tile = m_RealDevice->CreateSparseTexture(static_cast<TextureID>(a[0]), a[1], a[2], a[3], a[4], a[5]);
    if (r.result != nullptr)
        *r.result = tile;
}

void GfxDeviceWorker::ExecuteUploadSparseTextureTile(ThreadedStreamBuffer& stream)
{
    KORVA_GFX_READ(UploadSparseTextureTile, r);
    const size_t size = static_cast<size_t>(std::max(r.dataSize, 0));
    // A size of 0 or less reads nothing and passes a null pointer with size 0, so the device still
    // learns about the tile.
    const auto* data = size != 0 ? static_cast<const uint8_t*>(ReadBufferData(stream, size, false)) : nullptr;
    m_RealDevice->UploadSparseTextureTile(r.texture, r.tileX, r.tileY, r.mip, data, size, r.rowPitch);
    ReleaseUploadScratch();
}

void GfxDeviceWorker::ExecuteCopyTexture(ThreadedStreamBuffer& stream)
{
    KORVA_GFX_READ(CopyTexture, pair);
    m_RealDevice->CopyTexture(static_cast<TextureID>(pair.first), static_cast<TextureID>(pair.second));
}

// Slots 0 and 4 of the argument array are texture IDs, each followed by three plain numbers of its
// side. The order must match the one in which the writer filled the array.
void GfxDeviceWorker::ExecuteCopyTextureElement(ThreadedStreamBuffer& stream)
{
    KORVA_GFX_READ(CopyTextureElement, r);
    const int32_t* a = r.arguments;
    m_RealDevice->CopyTextureElement(static_cast<TextureID>(a[0]), a[1], a[2], a[3], static_cast<TextureID>(a[4]), a[5], a[6], a[7]);
}

// As above with more numbers: slots 0 and 8 are the texture IDs, and the remaining ones pass
// through in their stored order.
void GfxDeviceWorker::ExecuteCopyTextureRegion(ThreadedStreamBuffer& stream)
{
    KORVA_GFX_READ(CopyTextureRegion, r);
    const int32_t* a = r.arguments;
    m_RealDevice->CopyTextureRegion(static_cast<TextureID>(a[0]), a[1], a[2], a[3], a[4], a[5], a[6], a[7], static_cast<TextureID>(a[8]),
                                    a[9], a[10], a[11], a[12], a[13]);
}

// The device gets the name without its length, so the counted bytes must include the terminating
// zero. The characters are used in place from the stream. The three other naming commands read
// their names in the same way and differ in how the object is resolved.
void GfxDeviceWorker::ExecuteSetTextureName(ThreadedStreamBuffer& stream)
{
    KORVA_GFX_READ(SetTextureName, r);
    const auto* name = static_cast<const char*>(ReadGfxBytes(stream, static_cast<size_t>(std::max(r.length, 0))));
    if (name != nullptr)
        m_RealDevice->SetTextureName(r.texture, name);
}

void GfxDeviceWorker::ExecuteSetRenderSurfaceName(ThreadedStreamBuffer& stream)
{
    KORVA_GFX_READ(SetRenderSurfaceName, r);
    const auto* name = static_cast<const char*>(ReadGfxBytes(stream, static_cast<size_t>(std::max(r.length, 0))));
    if (name != nullptr)
        m_RealDevice->SetRenderSurfaceName(RealSurface(static_cast<const ClientRenderSurface*>(r.object)), name);
}

void GfxDeviceWorker::ExecuteSetBufferName(ThreadedStreamBuffer& stream)
{
    // The object is stored as an untyped const pointer, so the command itself decides what it is
    // cast to: a buffer here, a client surface or a program in its neighbours.
    KORVA_GFX_READ(SetBufferName, r);
    const auto* name = static_cast<const char*>(ReadGfxBytes(stream, static_cast<size_t>(std::max(r.length, 0))));
    if (name != nullptr)
        m_RealDevice->SetBufferName(RealBuffer(static_cast<GfxBuffer*>(const_cast<void*>(r.object))), name);
}

void GfxDeviceWorker::ExecuteSetGpuProgramName(ThreadedStreamBuffer& stream)
{
    KORVA_GFX_READ(SetGpuProgramName, r);
    const auto* name = static_cast<const char*>(ReadGfxBytes(stream, static_cast<size_t>(std::max(r.length, 0))));
    if (name != nullptr)
        m_RealDevice->SetGpuProgramName(static_cast<GpuProgram*>(const_cast<void*>(r.object)), name);
}

void GfxDeviceWorker::ExecuteAsyncResourceUpload(ThreadedStreamBuffer& stream)
{
    KORVA_GFX_READ(AsyncResourceUpload, timeSlice, bufferSize, flags);
    m_RealDevice->AsyncResourceUpload(timeSlice, bufferSize, flags);
}

void GfxDeviceWorker::ExecuteSyncAsyncResourceUpload(ThreadedStreamBuffer& stream)
{
    KORVA_GFX_READ(SyncAsyncResourceUpload, r);
    m_RealDevice->SyncAsyncResourceUpload(r.fence, r.object, r.timeSlice, r.bufferSize);
}

// ---- Buffers, geometry and drawing ----

void GfxDeviceWorker::ExecuteCreateIndexBuffer(ThreadedStreamBuffer& stream)
{
    KORVA_GFX_READ(CreateIndexBuffer, buffer);
    buffer->real = m_RealDevice->CreateIndexBuffer();
}

void GfxDeviceWorker::ExecuteCreateVertexBuffer(ThreadedStreamBuffer& stream)
{
    KORVA_GFX_READ(CreateVertexBuffer, buffer);
    buffer->real = m_RealDevice->CreateVertexBuffer();
}

// The proxy is deleted here and not by the client, because commands sent before this one still
// refer to it. In stream order they have run by now. Nothing sent later may name the proxy.
void GfxDeviceWorker::ExecuteDeleteBuffer(ThreadedStreamBuffer& stream)
{
    KORVA_GFX_READ(DeleteBuffer, buffer);
    ThreadedBuffer* proxy = buffer;
    if (proxy == nullptr)
        return;
    m_RealDevice->DeleteBuffer(proxy->real);
    KORVA_DELETE(proxy, MemLabel::GfxThread);
}

// Without data the call still goes through with the size and a null pointer. Bit 0 of uploadFlags
// means that a pointer was sent, as with the texture uploads.
void GfxDeviceWorker::ExecuteUpdateBuffer(ThreadedStreamBuffer& stream)
{
    KORVA_GFX_READ(UpdateBuffer, r);
    const void* data = nullptr;
    if (r.hasData != 0)
        data = ReadBufferData(stream, static_cast<size_t>(r.size), (r.uploadFlags & 1) != 0);
    m_RealDevice->UpdateBuffer(RealBuffer(r.buffer), r.usage, r.mode, static_cast<size_t>(r.size), data, r.uploadFlags);
}

void GfxDeviceWorker::ExecuteBufferWrite(ThreadedStreamBuffer& stream)
{
    KORVA_GFX_READ(BufferWrite, r);
    // Read before any check, so that a refused write still takes its bytes out of the stream and
    // the next command is found.
    const void* data = ReadBufferData(stream, static_cast<size_t>(r.size), false);
    GfxBuffer* real = RealBuffer(r.buffer);
    // A missing buffer counts as having no bytes.
    const uint64_t bufferSize = real != nullptr ? real->GetBufferSize() : 0;
    // In 64 bits and without the sum, so that a range that wraps fails too.
    if (real == nullptr || data == nullptr || r.offset > bufferSize || r.size > bufferSize - r.offset)
    {
        // Example for a buffer of 256 bytes: offset 200 with size 100 is refused, as 256 - 200
        // leaves 56, while offset 200 with size 56 fits exactly. The offset is compared first, so
        // the subtraction cannot go below 0.
        ErrorString("Illegal offset/size in BeginBufferWrite()");
        return;
    }
    // Opens just the range that was checked; the copy and the closing call use the same size.
    void* destination = m_RealDevice->BeginBufferWrite(real, static_cast<size_t>(r.offset), static_cast<size_t>(r.size));
    if (destination == nullptr)
        return;
    std::memcpy(destination, data, static_cast<size_t>(r.size));
    m_RealDevice->EndBufferWrite(real, static_cast<size_t>(r.size));
}

// Two arrays follow the record: the vertex streams, then the draw ranges. The streams name
// proxies, so they are translated into a separate array. Changing them in place would spoil a
// display list, whose bytes are read again at its next play.
void GfxDeviceWorker::ExecuteDrawBuffers(ThreadedStreamBuffer& stream)
{
    KORVA_GFX_READ(DrawBuffers, r);
    const int32_t streamCount = std::max(r.streamCount, 0);
    const int32_t rangeCount = std::max(r.rangeCount, 0);
    const auto* streams = static_cast<const VertexStreamSource*>(
        streamCount != 0 ? ReadGfxArray(stream, sizeof(VertexStreamSource) * static_cast<size_t>(streamCount), 8) : nullptr);
    const auto* ranges = static_cast<const DrawBuffersRange*>(
        rangeCount != 0 ? ReadGfxArray(stream, sizeof(DrawBuffersRange) * static_cast<size_t>(rangeCount), 4) : nullptr);
    if ((streamCount != 0 && streams == nullptr) || (rangeCount != 0 && ranges == nullptr))
        return;
    // Draws have a few streams: those stay on the stack.
    VertexStreamSource onStack[MeshBuffers::kMaxStreams];
    dynamic_array<VertexStreamSource> onHeap(MemLabel::TempAlloc);
    VertexStreamSource* real = onStack;
    if (streamCount > MeshBuffers::kMaxStreams)
    {
        // More streams than the stack array holds go to the heap; real points at whichever array
        // is in use.
        onHeap.resize(static_cast<size_t>(streamCount));
        real = onHeap.data();
    }
    for (int32_t i = 0; i < streamCount; ++i)
        real[i] = {RealBuffer(streams[i].buffer), streams[i].stride};
    // The ranges need no translation and are handed over straight from the stream.
    m_RealDevice->DrawBuffers(RealBuffer(r.indexBuffer), real, streamCount, ranges, rangeCount,
                              ResolveThreadedVertexDeclaration(r.declaration, *m_RealDevice), r.channelMask);
}

// Moves the vertices and indices that the main thread wrote into a chunk of the real dynamic
// buffer. The data is in the stream whether or not a chunk can be had, so it is read in both
// cases.
void GfxDeviceWorker::ExecuteDynamicVBOChunkRelease(ThreadedStreamBuffer& stream)
{
    KORVA_GFX_READ(DynamicVBOChunkRelease, r);
    // A copy, because GetChunk may fill in another number and real write pointers, while r.chunk
    // must stay as the main thread knows it.
    DynamicVBOChunkHandle chunk = r.chunk;
    DynamicVBO* vbo = m_RealDevice->IsValidState() ? m_RealDevice->GetDynamicVBO() : nullptr;
    const bool got = vbo != nullptr && vbo->GetChunk(r.stride, r.vertices, r.indices, r.topology, chunk);
    if (!got)
    {
        // The handle came with the main thread's pointers, which must not be written to here.
        chunk.vertexPointer = nullptr;
        chunk.indexPointer = nullptr;
    }
    // A null destination drops the data.
    stream.ReadStreamingData(chunk.vertexPointer, r.vertices * r.stride, 4, kWorkerStreamingChunk);
    // Indices take two bytes each, so 300 of them are 600 bytes. A chunk without indices has no
    // second block in the stream.
    if (r.indices != 0)
        stream.ReadStreamingData(chunk.indexPointer, r.indices * 2, 4, kWorkerStreamingChunk);
    if (!got)
        return;
    vbo->ReleaseChunk(chunk, r.vertices, r.indices);
    // GetChunk numbers the chunk on this thread when the main thread's handle
    // is not one of its frame: the draw asks for it by the main thread's.
    RememberChunkHandle(r.chunk, chunk);
}

// Draws from a chunk filled earlier in the frame. The ranges are read before the device's state is
// tested, and the handle goes through MapChunkHandle, since this thread may have given the chunk
// another number than the main thread.
void GfxDeviceWorker::ExecuteDynamicVBOChunkDraw(ThreadedStreamBuffer& stream)
{
    KORVA_GFX_READ(DynamicVBOChunkDraw, r);
    const int32_t count = std::max(r.rangeCount, 0);
    const auto* ranges = static_cast<const DynamicVBODrawRange*>(
        count != 0 ? ReadGfxArray(stream, sizeof(DynamicVBODrawRange) * static_cast<size_t>(count), 4) : nullptr);
    if ((count != 0 && ranges == nullptr) || !m_RealDevice->IsValidState())
        return;
    if (DynamicVBO* vbo = m_RealDevice->GetDynamicVBO())
        vbo->DrawChunk(MapChunkHandle(r.chunk), r.channelMask, r.availableChannels,
                       ResolveThreadedVertexDeclaration(r.declaration, *m_RealDevice), ranges, count);
}

void GfxDeviceWorker::ExecuteDynamicVBOFrameEnd(ThreadedStreamBuffer& stream)
{
    KORVA_GFX_READ(DynamicVBOFrameEnd, frame);
    m_RealDevice->DynamicVBOFrameEnd(frame);
    // The remembered pairs are for the frame that ends here; the next one fills the table anew.
    m_ChunkHandles.clear();
}

void GfxDeviceWorker::ExecuteSyncAllGeometryJobs(ThreadedStreamBuffer&)
{
    m_RealDevice->FinishAllGeometryJobs();
}

void GfxDeviceWorker::ExecuteSyncGeometryJob(ThreadedStreamBuffer& stream)
{
    KORVA_GFX_READ(SyncGeometryJob, fence);
    m_RealDevice->FinishGeometryJob(fence);
}

// The job descriptions name proxies, so a copy with the real buffers is made and the stream's
// bytes stay unchanged. The remaining fields are taken over as they are.
void GfxDeviceWorker::ExecuteScheduleGeometryJobs(ThreadedStreamBuffer& stream)
{
    KORVA_GFX_READ(ScheduleGeometryJobs, function, count);
    const int32_t jobCount = std::max(count, 0);
    const auto* jobs = static_cast<const GeometryJobDescription*>(
        jobCount != 0 ? ReadGfxArray(stream, sizeof(GeometryJobDescription) * static_cast<size_t>(jobCount), 8) : nullptr);
    if (jobCount != 0 && jobs == nullptr)
        return;
    dynamic_array<GeometryJobDescription> real(static_cast<size_t>(jobCount), MemLabel::TempAlloc);
    for (int32_t i = 0; i < jobCount; ++i)
    {
        real[static_cast<size_t>(i)] = jobs[i];
        real[static_cast<size_t>(i)].vertexBuffer = RealBuffer(jobs[i].vertexBuffer);
        real[static_cast<size_t>(i)].indexBuffer = RealBuffer(jobs[i].indexBuffer);
    }
    // The qualified name calls the base class version directly and not an override in the real
    // device's class.
    m_RealDevice->GfxDevice::ScheduleGeometryJobs(function, real.data(), jobCount);
}

// The chunk is made on this thread, so the main thread has a handle of its own for it. The pair is
// remembered, so that a later draw with the main thread's handle finds the real chunk.
void GfxDeviceWorker::ExecuteScheduleDynamicVBOGeometryJobs(ThreadedStreamBuffer& stream)
{
    KORVA_GFX_READ(ScheduleDynamicVBOGeometryJobs, function, release, count, jobs, topology, chunk);
    DynamicVBOChunkHandle real;
    m_RealDevice->GfxDevice::ScheduleDynamicVBOGeometryJobs(function, release, jobs, count, topology, &real);
    RememberChunkHandle(chunk, real);
}

void GfxDeviceWorker::ExecuteBeginDynamicBatch(ThreadedStreamBuffer& stream)
{
    KORVA_GFX_READ(BeginDynamicBatch, r);
    m_RealDevice->BeginDynamicBatch(r.channelMask, r.layoutWord, r.stride, ResolveThreadedVertexDeclaration(r.declaration, *m_RealDevice),
                                    static_cast<size_t>(r.maxVertices), static_cast<size_t>(r.maxIndices), r.topology);
}

// The vertex description is passed by address out of the local record, so the device may use that
// address during this call but not keep it.
void GfxDeviceWorker::ExecuteDynamicBatchMesh(ThreadedStreamBuffer& stream)
{
    KORVA_GFX_READ(DynamicBatchMesh, r);
    m_RealDevice->DynamicBatchMesh(r.matrix, &r.vertices, r.firstVertex, r.vertexCount, r.indices, r.indexCount, r.channels);
}

void GfxDeviceWorker::ExecuteEndDynamicBatch(ThreadedStreamBuffer& stream)
{
    KORVA_GFX_READ(EndDynamicBatch, transformType);
    m_RealDevice->EndDynamicBatch(transformType);
}

// The device call takes an argument that the command does not carry; null goes in its place.
void GfxDeviceWorker::ExecuteNotifyApplyPass(ThreadedStreamBuffer&)
{
    m_RealDevice->NotifyApplyPass(nullptr);
}

// Drops a reference in stream order: commands sent earlier that read the shared data have run by
// now, so the object may go if this was the last reference. The two release commands below do the
// same for their kinds of object.
void GfxDeviceWorker::ExecuteReleaseSharedMeshData(ThreadedStreamBuffer& stream)
{
    KORVA_GFX_READ(ReleaseSharedMeshData, object);
    if (object != nullptr)
        object->Release();
}

void GfxDeviceWorker::ExecuteReleaseSharedTextureData(ThreadedStreamBuffer& stream)
{
    KORVA_GFX_READ(ReleaseSharedTextureData, object);
    if (object != nullptr)
        object->Release();
}

void GfxDeviceWorker::ExecuteReleaseThreadSharedObject(ThreadedStreamBuffer& stream)
{
    KORVA_GFX_READ(ReleaseThreadSharedObject, object);
    if (object != nullptr)
        object->Release();
}

void GfxDeviceWorker::ExecuteCreateGPUSkinPoseBuffer(ThreadedStreamBuffer& stream)
{
    KORVA_GFX_READ(CreateGPUSkinPoseBuffer, pose);
    pose->real = m_RealDevice->CreateGPUSkinPoseBuffer();
}

// Deletes both halves, the real buffer if one was created and then the proxy. The proxy is freed
// here because earlier commands in the stream may have referred to it until now.
void GfxDeviceWorker::ExecuteDeleteGPUSkinPoseBuffer(ThreadedStreamBuffer& stream)
{
    KORVA_GFX_READ(DeleteGPUSkinPoseBuffer, pose);
    ThreadedGPUSkinPoseBuffer* proxy = pose;
    if (proxy == nullptr)
        return;
    if (proxy->real != nullptr)
        m_RealDevice->DeleteGPUSkinPoseBuffer(proxy->real);
    KORVA_DELETE(proxy, MemLabel::GfxThread);
}

// One matrix per bone follows: with 64-byte matrices, 30 bones are 1920 bytes. A negative count is
// taken as 0, for the size as well as for the call.
void GfxDeviceWorker::ExecuteUpdateSkinPoseBuffer(ThreadedStreamBuffer& stream)
{
    KORVA_GFX_READ(UpdateSkinPoseBuffer, pose, count);
    const int32_t bones = std::max(count, 0);
    const void* data = ReadBufferData(stream, sizeof(Matrix4x4f) * static_cast<size_t>(bones), false);
    m_RealDevice->UpdateSkinPoseBuffer(pose != nullptr ? pose->real : nullptr, static_cast<const Matrix4x4f*>(data), bones);
}

// The source, influence and destination buffers and the pose are proxies and are resolved one by
// one; a missing pose is passed on as null.
void GfxDeviceWorker::ExecuteSkinOnGPU(ThreadedStreamBuffer& stream)
{
    KORVA_GFX_READ(SkinOnGPU, r);
    const VertexStreamSource source = {RealBuffer(r.source.buffer), r.source.stride};
    m_RealDevice->SkinOnGPU(source, RealBuffer(r.influences), r.pose != nullptr ? r.pose->real : nullptr, RealBuffer(r.destination),
                            r.vertexCount, r.bonesPerVertex, r.channelMask, r.flush != 0);
}

// ---- Render surfaces and read-back ----

void GfxDeviceWorker::ExecuteAllocRenderSurface(ThreadedStreamBuffer& stream)
{
    KORVA_GFX_READ(AllocRenderSurface, surface, color);
    surface->real = m_RealDevice->AllocRenderSurface(static_cast<bool>(color));
}

// Last step: frees the real surface if there is one, then the client's record. No later command
// may name the record.
void GfxDeviceWorker::ExecuteDeallocRenderSurface(ThreadedStreamBuffer& stream)
{
    KORVA_GFX_READ(DeallocRenderSurface, surface);
    ClientRenderSurface* record = surface;
    if (record == nullptr)
        return;
    if (record->real != nullptr)
        m_RealDevice->DeallocRenderSurface(record->real);
    KORVA_FREE(MemLabel::GfxThread, record);
}

// The client sets up the common fields in its own record; they are copied over the head of the
// real surface, so that the platform call sees them. What the real surface holds behind that
// common part stays untouched. Both record and real surface must exist.
void GfxDeviceWorker::ExecuteCreateColorRenderSurfacePlatform(ThreadedStreamBuffer& stream)
{
    KORVA_GFX_READ(CreateColorRenderSurfacePlatform, surface, format);
    ClientRenderSurface* record = surface;
    std::memcpy(static_cast<void*>(record->real), static_cast<const RenderSurfaceBase*>(record), kClientRenderSurfaceCommonSize);
    if (!m_RealDevice->CreateColorRenderSurfacePlatform(record->real, format))
    {
        // Set on both sides, because the client looks at its own record and the device at the real
        // surface.
        record->real->flags |= kSurfaceCreateFailed;
        record->flags |= kSurfaceCreateFailed;
    }
}

void GfxDeviceWorker::ExecuteCreateDepthRenderSurfacePlatform(ThreadedStreamBuffer& stream)
{
    KORVA_GFX_READ(CreateDepthRenderSurfacePlatform, surface, format);
    ClientRenderSurface* record = surface;
    std::memcpy(static_cast<void*>(record->real), static_cast<const RenderSurfaceBase*>(record), kClientRenderSurfaceCommonSize);
    if (!m_RealDevice->CreateDepthRenderSurfacePlatform(record->real, format))
    {
        record->real->flags |= kSurfaceCreateFailed;
        record->flags |= kSurfaceCreateFailed;
    }
}

// The common fields are refreshed first, so the device rebinds with the client's current values;
// previous tells it what was bound before.
void GfxDeviceWorker::ExecuteRebindRenderSurfaceTexture(ThreadedStreamBuffer& stream)
{
    KORVA_GFX_READ(RebindRenderSurfaceTexture, surface, previous);
    ClientRenderSurface* record = surface;
    std::memcpy(static_cast<void*>(record->real), static_cast<const RenderSurfaceBase*>(record), kClientRenderSurfaceCommonSize);
    m_RealDevice->RebindRenderSurfaceTexture(record->real, previous);
}

// Gives up the platform resources alone. The record and the real surface object stay until
// ExecuteDeallocRenderSurface.
void GfxDeviceWorker::ExecuteDestroyRenderSurfacePlatform(ThreadedStreamBuffer& stream)
{
    KORVA_GFX_READ(DestroyRenderSurfacePlatform, surface);
    m_RealDevice->DestroyRenderSurfacePlatform(RealSurface(surface));
}

void GfxDeviceWorker::ExecuteAliasRenderSurfacePlatform(ThreadedStreamBuffer& stream)
{
    KORVA_GFX_READ(AliasRenderSurfacePlatform, destination, source);
    m_RealDevice->AliasRenderSurfacePlatform(RealSurface(destination), RealSurface(source));
}

void GfxDeviceWorker::ExecuteDiscardContents(ThreadedStreamBuffer& stream)
{
    KORVA_GFX_READ(DiscardContents, surface);
    if (surface != nullptr)
        m_RealDevice->DiscardContents(surface->real);
}

// Turns a setup made of client records into one of real surfaces. The whole setup is copied first,
// so the fields that are not surfaces carry over; then the color entries in use and the depth
// entry are replaced. An entry without a real surface becomes the back buffer's color or depth
// surface.
void GfxDeviceWorker::ExecuteSetRenderTargets(ThreadedStreamBuffer& stream)
{
    KORVA_GFX_READ(SetRenderTargets, setup);
    RenderTargetSetup real = setup;
    const int32_t count = std::clamp(setup.colorCount, 0, kMaxSupportedRenderTargets);
    for (int32_t i = 0; i < count; ++i)
        real.color[i] =
            RealOrBackBuffer(static_cast<const ClientRenderSurface*>(setup.color[i]), m_RealDevice->GetBackBufferColorSurface());
    real.depth = RealOrBackBuffer(static_cast<const ClientRenderSurface*>(setup.depth), m_RealDevice->GetBackBufferDepthSurface());
    m_RealDevice->SetRenderTargets(real);
}

void GfxDeviceWorker::ExecuteResolveColorSurface(ThreadedStreamBuffer& stream)
{
    KORVA_GFX_READ(ResolveColorSurface, source, destination);
    m_RealDevice->ResolveColorSurface(RealSurface(source), RealSurface(destination));
}

void GfxDeviceWorker::ExecuteResolveDepthIntoTexture(ThreadedStreamBuffer& stream)
{
    KORVA_GFX_READ(ResolveDepthIntoTexture, pair);
    m_RealDevice->ResolveDepthIntoTexture(RealSurface(pair.source), RealSurface(pair.destination));
}

void GfxDeviceWorker::ExecuteSetBackBufferColorDepthSurface(ThreadedStreamBuffer& stream)
{
    KORVA_GFX_READ(SetBackBufferColorDepthSurface, color, depth);
    m_RealDevice->SetBackBufferColorDepthSurface(RealSurface(color), RealSurface(depth));
}

void GfxDeviceWorker::ExecuteSetSurfaceLoadStoreAction(ThreadedStreamBuffer& stream)
{
    KORVA_GFX_READ(SetSurfaceLoadStoreAction, r);
    m_RealDevice->SetSurfaceLoadStoreAction(RealSurface(r.surface), r.bits, r.keepMask);
}

// The pixels and the result go straight into the sender's memory, which has to stay valid until
// the command is done. The result is a number, 1 for success and 0 for failure, and is left out
// when no pointer was given.
void GfxDeviceWorker::ExecuteCaptureScreenshot(ThreadedStreamBuffer& stream)
{
    KORVA_GFX_READ(CaptureScreenshot, r);
    const bool ok = m_RealDevice->CaptureScreenshot(r.x, r.y, r.width, r.height, r.pixels);
    if (r.result != nullptr)
        *r.result = ok ? 1 : 0;
}

void GfxDeviceWorker::ExecuteReadbackImage(ThreadedStreamBuffer& stream)
{
    KORVA_GFX_READ(ReadbackImage, r);
    // A missing image counts as a failure without asking the device; the result is still written,
    // so the sender gets an answer.
    const bool ok = r.image != nullptr && m_RealDevice->ReadbackImage(*r.image, r.left, r.bottom, r.width, r.height, r.destX, r.destY);
    if (r.result != nullptr)
        *r.result = ok ? 1 : 0;
}

void GfxDeviceWorker::ExecuteGrabIntoRenderTexture(ThreadedStreamBuffer& stream)
{
    KORVA_GFX_READ(GrabIntoRenderTexture, r);
    m_RealDevice->GrabIntoRenderTexture(RealSurface(r.color), RealSurface(r.depth), r.x, r.y, r.width, r.height);
}

// ---- Immediate mode ----

void GfxDeviceWorker::ExecuteImmediateVertex(ThreadedStreamBuffer& stream)
{
    KORVA_GFX_READ(ImmediateVertex, v);
    m_RealDevice->ImmediateVertex(v.x, v.y, v.z);
}

void GfxDeviceWorker::ExecuteImmediateNormal(ThreadedStreamBuffer& stream)
{
    KORVA_GFX_READ(ImmediateNormal, v);
    m_RealDevice->ImmediateNormal(v.x, v.y, v.z);
}

void GfxDeviceWorker::ExecuteImmediateColor(ThreadedStreamBuffer& stream)
{
    KORVA_GFX_READ(ImmediateColor, v);
    m_RealDevice->ImmediateColor(v.x, v.y, v.z, v.w);
}

void GfxDeviceWorker::ExecuteImmediateTexCoordAll(ThreadedStreamBuffer& stream)
{
    KORVA_GFX_READ(ImmediateTexCoordAll, v);
    m_RealDevice->ImmediateTexCoordAll(v.x, v.y, v.z);
}

void GfxDeviceWorker::ExecuteImmediateTexCoord(ThreadedStreamBuffer& stream)
{
    KORVA_GFX_READ(ImmediateTexCoord, v);
    m_RealDevice->ImmediateTexCoord(v.unit, v.x, v.y, v.z);
}

// The channel word follows the record just when hasChannels is 1. The device then gets a pointer
// into the stream, and otherwise null, so it can tell the two cases apart.
void GfxDeviceWorker::ExecuteImmediateBegin(ThreadedStreamBuffer& stream)
{
    KORVA_GFX_READ(ImmediateBegin, r);
    const uint32_t* channels = nullptr;
    if (r.hasChannels == 1)
    {
        channels = ReadGfxUnit<uint32_t>(stream);
        if (channels == nullptr)
            return;
    }
    m_RealDevice->ImmediateBegin(r.topology, channels);
}

void GfxDeviceWorker::ExecuteImmediateEnd(ThreadedStreamBuffer&)
{
    m_RealDevice->ImmediateEnd();
}

// ---- Compute, random-write targets and procedural draws ----

void GfxDeviceWorker::ExecuteSetComputeBufferData(ThreadedStreamBuffer& stream)
{
    KORVA_GFX_READ(SetComputeBufferData, buffer, size);
    stream.ReadStreamingData(GrowScratch(static_cast<size_t>(size)), static_cast<uint32_t>(size), 4, kWorkerStreamingChunk);
    m_RealDevice->SetComputeBufferData(buffer, m_Scratch.data(), static_cast<size_t>(size));
}

// The device writes into memory of the sender, which must keep it valid until this command has
// run.
void GfxDeviceWorker::ExecuteGetComputeBufferData(ThreadedStreamBuffer& stream)
{
    KORVA_GFX_READ(GetComputeBufferData, buffer, size, destination);
    m_RealDevice->GetComputeBufferData(buffer, destination, static_cast<size_t>(size));
}

void GfxDeviceWorker::ExecuteSetComputeBufferCounterValue(ThreadedStreamBuffer& stream)
{
    KORVA_GFX_READ(SetComputeBufferCounterValue, buffer, value);
    m_RealDevice->SetComputeBufferCounterValue(buffer, value);
}

void GfxDeviceWorker::ExecuteCopyComputeBufferCount(ThreadedStreamBuffer& stream)
{
    KORVA_GFX_READ(CopyComputeBufferCount, source, destination, offset);
    m_RealDevice->CopyComputeBufferCount(source, destination, offset);
}

void GfxDeviceWorker::ExecuteSetRandomWriteTargetTexture(ThreadedStreamBuffer& stream)
{
    KORVA_GFX_READ(SetRandomWriteTargetTexture, index, texture);
    m_RealDevice->SetRandomWriteTargetTexture(index, texture);
}

void GfxDeviceWorker::ExecuteSetRandomWriteTargetBuffer(ThreadedStreamBuffer& stream)
{
    KORVA_GFX_READ(SetRandomWriteTargetBuffer, index, buffer);
    m_RealDevice->SetRandomWriteTargetBuffer(index, buffer);
}

void GfxDeviceWorker::ExecuteClearRandomWriteTargets(ThreadedStreamBuffer&)
{
    m_RealDevice->ClearRandomWriteTargets();
}

void GfxDeviceWorker::ExecuteCreateComputeProgram(ThreadedStreamBuffer& stream)
{
    KORVA_GFX_READ(CreateComputeProgram, handle, size);
    // The program's bytes are taken out of the stream even when the handle is null; left there,
    // they would be read as the next commands.
    stream.ReadStreamingData(GrowScratch(static_cast<size_t>(size)), static_cast<uint32_t>(size), 4, kWorkerStreamingChunk);
    if (handle != nullptr)
        handle->real = m_RealDevice->CreateComputeProgram(m_Scratch.data(), static_cast<size_t>(size));
}

// The real program goes first, as its pointer is in the client record that is freed right after.
void GfxDeviceWorker::ExecuteDestroyComputeProgram(ThreadedStreamBuffer& stream)
{
    KORVA_GFX_READ(DestroyComputeProgram, handle);
    ClientComputeProgram* record = handle;
    if (record == nullptr)
        return;
    m_RealDevice->DestroyComputeProgram(record->real);
    KORVA_FREE(MemLabel::GfxThread, record);
}

void GfxDeviceWorker::ExecuteResolveComputeProgramResources(ThreadedStreamBuffer& stream)
{
    KORVA_GFX_READ(ResolveComputeProgramResources, r);
    m_RealDevice->ResolveComputeProgramResources(r.program != nullptr ? r.program->real : nullptr, r.constantBuffers, r.resources,
                                                 r.samplers, r.flag != 0);
}

// Works in three steps: read the handles and note their sizes, create the buffers in one device
// call, hand the new IDs back to the handles. A null handle keeps its place with size 0, so that
// position i means the same buffer in each array.
void GfxDeviceWorker::ExecuteCreateComputeConstantBuffers(ThreadedStreamBuffer& stream)
{
    KORVA_GFX_READ(CreateComputeConstantBuffers, count);
    const int32_t n = std::clamp(count, 0, kWorkerComputeBufferLimit);
    ClientComputeConstantBuffer* handles[kWorkerComputeBufferLimit] = {};
    uint32_t sizes[kWorkerComputeBufferLimit] = {};
    for (int32_t i = 0; i < n; ++i)
    {
        ClientComputeConstantBuffer* const* handle = ReadGfxUnit<ClientComputeConstantBuffer*>(stream);
        if (handle == nullptr)
            return;
        handles[i] = *handle;
        sizes[i] = handles[i] != nullptr ? handles[i]->size : 0;
    }
    ComputeBufferID created[kWorkerComputeBufferLimit] = {};
    m_RealDevice->CreateComputeConstantBuffers(static_cast<uint32_t>(n), sizes, created);
    for (int32_t i = 0; i < n; ++i)
    {
        if (handles[i] != nullptr)
            handles[i]->real = created[i];
    }
}

// Collects the real IDs while freeing the client records, then destroys the buffers in a single
// call. The ID is copied out before its record is freed; a null handle leaves 0 in its place.
void GfxDeviceWorker::ExecuteDestroyComputeConstantBuffers(ThreadedStreamBuffer& stream)
{
    KORVA_GFX_READ(DestroyComputeConstantBuffers, count);
    const int32_t n = std::clamp(count, 0, kWorkerComputeBufferLimit);
    ComputeBufferID real[kWorkerComputeBufferLimit] = {};
    for (int32_t i = 0; i < n; ++i)
    {
        ClientComputeConstantBuffer* const* handle = ReadGfxUnit<ClientComputeConstantBuffer*>(stream);
        if (handle == nullptr)
            return;
        if (*handle != nullptr)
        {
            real[i] = (*handle)->real;
            KORVA_FREE(MemLabel::GfxThread, *handle);
        }
    }
    m_RealDevice->DestroyComputeConstantBuffers(static_cast<uint32_t>(n), real);
}

void GfxDeviceWorker::ExecuteCreateComputeBuffer(ThreadedStreamBuffer& stream)
{
    KORVA_GFX_READ(CreateComputeBuffer, buffer, count, stride, flags);
    m_RealDevice->CreateComputeBuffer(buffer, static_cast<size_t>(count), static_cast<size_t>(stride), flags);
}

void GfxDeviceWorker::ExecuteDestroyComputeBuffer(ThreadedStreamBuffer& stream)
{
    KORVA_GFX_READ(DestroyComputeBuffer, buffer);
    m_RealDevice->DestroyComputeBuffer(buffer);
}

// The stream holds, per buffer, a handle, a size, an offset and a bind point; behind the last one
// come the total size in 64 bits and the data itself. For two buffers that is eight units, one
// size and one block. The read order must match the writer's exactly.
void GfxDeviceWorker::ExecuteUpdateComputeConstantBuffers(ThreadedStreamBuffer& stream)
{
    KORVA_GFX_READ(UpdateComputeConstantBuffers, count, dirtyMask);
    const int32_t n = std::clamp(count, 0, kWorkerComputeBufferLimit);
    ComputeBufferID real[kWorkerComputeBufferLimit] = {};
    uint32_t sizes[kWorkerComputeBufferLimit] = {};
    uint32_t offsets[kWorkerComputeBufferLimit] = {};
    int32_t bindPoints[kWorkerComputeBufferLimit] = {};
    for (int32_t i = 0; i < n; ++i)
    {
        ClientComputeConstantBuffer* const* handle = ReadGfxUnit<ClientComputeConstantBuffer*>(stream);
        const uint32_t* size = ReadGfxUnit<uint32_t>(stream);
        const uint32_t* offset = ReadGfxUnit<uint32_t>(stream);
        const int32_t* bindPoint = ReadGfxUnit<int32_t>(stream);
        if (handle == nullptr || size == nullptr || offset == nullptr || bindPoint == nullptr)
            return;
        // The client's handle is replaced by the real ID here; a null handle becomes 0 and keeps
        // its place in the arrays.
        real[i] = *handle != nullptr ? (*handle)->real : 0;
        sizes[i] = *size;
        offsets[i] = *offset;
        bindPoints[i] = *bindPoint;
    }
    const uint64_t* size = ReadGfxUnit<uint64_t>(stream);
    if (size == nullptr)
        return;
    // One block holds the data for all the buffers; offsets and sizes go to the device beside it.
    stream.ReadStreamingData(GrowScratch(static_cast<size_t>(*size)), static_cast<uint32_t>(*size), 4, kWorkerStreamingChunk);
    m_RealDevice->UpdateComputeConstantBuffers(static_cast<uint32_t>(n), real, dirtyMask, static_cast<size_t>(*size), m_Scratch.data(),
                                               sizes, offsets, bindPoints);
}

void GfxDeviceWorker::ExecutePrepareComputeResource(ThreadedStreamBuffer& stream)
{
    KORVA_GFX_READ(PrepareComputeResource, handle);
    m_RealDevice->PrepareComputeResource(handle != nullptr ? handle->real : nullptr);
}

void GfxDeviceWorker::ExecuteUpdateComputeResources(ThreadedStreamBuffer& stream)
{
    KORVA_GFX_READ(UpdateComputeResources, r);
    m_RealDevice->UpdateComputeResources(r.textures, r.samplers, r.buffers, r.randomWrites);
}

// The real program is looked up when the command runs, after the create command before it has
// filled the handle. A null handle is passed on as a null program.
void GfxDeviceWorker::ExecuteDispatchComputeProgram(ThreadedStreamBuffer& stream)
{
    KORVA_GFX_READ(DispatchComputeProgram, handle, x, y, z);
    m_RealDevice->DispatchComputeProgram(handle != nullptr ? handle->real : nullptr, x, y, z);
}

void GfxDeviceWorker::ExecuteDispatchComputeProgramIndirect(ThreadedStreamBuffer& stream)
{
    KORVA_GFX_READ(DispatchComputeProgramIndirect, handle, arguments, offset);
    m_RealDevice->DispatchComputeProgramIndirect(handle != nullptr ? handle->real : nullptr, arguments, offset);
}

void GfxDeviceWorker::ExecuteDrawProcedural(ThreadedStreamBuffer& stream)
{
    KORVA_GFX_READ(DrawProcedural, topology, vertexCount, instanceCount);
    m_RealDevice->DrawProcedural(topology, vertexCount, instanceCount);
}

void GfxDeviceWorker::ExecuteDrawProceduralIndirect(ThreadedStreamBuffer& stream)
{
    KORVA_GFX_READ(DrawProceduralIndirect, topology, arguments, offset);
    m_RealDevice->DrawProceduralIndirect(topology, arguments, offset);
}

// The index buffer is a proxy like in the other draws and is resolved here; the counts pass
// through as they came.
void GfxDeviceWorker::ExecuteDrawProceduralIndexed(ThreadedStreamBuffer& stream)
{
    KORVA_GFX_READ(DrawProceduralIndexed, topology, indexBuffer, indexCount, instanceCount, fifth);
    m_RealDevice->DrawProceduralIndexed(topology, RealBuffer(indexBuffer), indexCount, instanceCount, fifth);
}

void GfxDeviceWorker::ExecuteDrawProceduralIndexedIndirect(ThreadedStreamBuffer& stream)
{
    KORVA_GFX_READ(DrawProceduralIndexedIndirect, topology, indexBuffer, arguments, offset);
    m_RealDevice->DrawProceduralIndexedIndirect(topology, RealBuffer(indexBuffer), arguments, offset);
}

#undef KORVA_GFX_READ
