// The client over null devices: device creation and its ownership round
// trip, the lost device, present pacing, CPU fences, nested ownership, the
// mirrors, the unthreaded client, state records, staged buffer writes, the
// checks while a recording is open, and the threaded dynamic geometry.
#include <gtest/gtest.h>

#include <dirent.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceClient.h"
#include "Runtime/GfxDevice/GfxDeviceWorker.h"
#include "Runtime/GfxDevice/GfxSubProgram.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsHelper.h"
#include "Runtime/GfxDevice/Tests/SheetValueLookupsFake.h"
#include "Runtime/GfxDevice/Tests/ThreadedClientTestSupport.h"
#include "Runtime/GfxDevice/ThreadedDynamicVBO.h"
#include "Runtime/Logging/Assert.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"
#include "tools/TestSupport/LogCapture.h"

namespace
{
using ThreadedClientTestSupport::LastNullDevice;
using ThreadedClientTestSupport::ReadAt;
using ThreadedClientTestSupport::RecordedBytes;

// A null device that notes its ownership moves, creation calls, frames and
// recovery with the thread they ran on.
class EventNullDevice final : public NullGfxDevice
{
public:
    struct Event
    {
        std::string what;
        // Taken at the moment of the call, so a list of events shows the order as well as the
        // thread.
        bool mainThread;
        bool operator==(const Event& other) const { return what == other.what && mainThread == other.mainThread; }
    };

    // Noted and nothing more; the base class is not called for the two ownership moves.
    void AcquireThreadOwnership() override { Note("acquire"); }
    void ReleaseThreadOwnership() override { Note("release"); }
    void OnDeviceCreated(bool renderThread) override
    {
        Note(renderThread ? "created for the render thread" : "created for the main thread");
    }
    bool HandleInvalidState() override
    {
        // Noted before the base call, so the event stands in its place even if recovery fails.
        Note("handle invalid state");
        return NullGfxDevice::HandleInvalidState();
    }
    void BeginFrame() override
    {
        Note("begin frame");
        NullGfxDevice::BeginFrame();
    }
    void EndFrame() override
    {
        Note("end frame");
        NullGfxDevice::EndFrame();
    }

    // Hands over the events so far and leaves the list empty, so a second call returns only what
    // happened in between. A test calls it once to drop the events of the creation.
    std::vector<Event> TakeEvents()
    {
        Mutex::AutoLock lock(m_Mutex);
        std::vector<Event> events;
        events.swap(m_Events);
        return events;
    }

private:
    void Note(const char* what)
    {
        // Both the main and the render thread add events, and the test takes them from the main
        // thread, so the list is touched only under the lock.
        Mutex::AutoLock lock(m_Mutex);
        m_Events.push_back({what, Thread::CurrentThreadIsMainThread()});
    }

    Mutex m_Mutex;
    std::vector<Event> m_Events;
};

// A null device whose back buffer is its display's surface, taken as a
// frame begins (as the Metal device takes its display's surfaces), as its
// state is reset, or when told to while its owner holds it.
class DisplayNullDevice final : public NullGfxDevice
{
public:
    // The surface belongs to the test, not to the device, so the base destructor must not find it.
    ~DisplayNullDevice() override { m_BackBufferColor = nullptr; }
    void BeginFrame() override
    {
        // The base call comes first, so whatever it does with the back buffer cannot undo the
        // surface taken afterwards.
        NullGfxDevice::BeginFrame();
        TakeDisplay();
    }
    void ResetDeviceState(bool full) override
    {
        NullGfxDevice::ResetDeviceState(full);
        TakeDisplay();
    }
    void TakeDisplay() { m_BackBufferColor = display.load(std::memory_order_relaxed); }

    // The test stores it on the main thread while the render thread may be loading it, hence the
    // atomic. The device sees a new value only at its next TakeDisplay.
    std::atomic<RenderSurfaceBase*> display{nullptr};
};

RenderSurfaceBase DisplaySurface(int32_t width, int32_t height)
{
    // Starts from zero, so the fields not set below are zero. The surface is returned by value and
    // the tests keep it as a local, which must outlive its use by the device.
    RenderSurfaceBase surface{};
    surface.width = width;
    surface.height = height;
    surface.samples = 1;
    surface.dimension = 2;
    surface.colorSurface = 1;
    surface.backBuffer = 1;
    return surface;
}

std::string Describe(const std::vector<EventNullDevice::Event>& events)
{
    std::string text;
    for (const EventNullDevice::Event& event : events)
        text += "\n  " + event.what + (event.mainThread ? " (main)" : " (render)");
    return text;
}

// A factory for a back end that cannot be made.
GfxDevice* MakeNoDevice(int32_t)
{
    return nullptr;
}

size_t CountProcessThreads()
{
    size_t count = 0;
    // Linux keeps one entry here for each thread of the process. If the directory cannot be
    // opened, the count stays 0.
    if (DIR* tasks = opendir("/proc/self/task"))
    {
        // Skips the entries "." and "..", which are not threads.
        while (const dirent* entry = readdir(tasks))
            count += entry->d_name[0] != '.' ? 1 : 0;
        closedir(tasks);
    }
    return count;
}

// Holds one client at a time. A test that needs a second one destroys the first before it calls
// Threaded() or Unthreaded() again, since these overwrite m_Client.
class GfxDeviceClientTest : public ThreadedClientTestSupport::ThreadedClientTest
{
protected:
    void TearDown() override
    {
        // Some tests destroy their client themselves and make no other, so DestroyClient has to
        // leave m_Client null, or the client would be destroyed twice.
        if (m_Client != nullptr)
            ThreadedClientTestSupport::DestroyClient(m_Client);
        ThreadedClientTest::TearDown();
    }
    GfxDeviceClient& Threaded()
    {
        m_Client = ThreadedClientTestSupport::MakeNullClient(kGfxCreateThreaded);
        return *m_Client;
    }
    GfxDeviceClient& Unthreaded()
    {
        m_Client = ThreadedClientTestSupport::MakeNullClient(0);
        return *m_Client;
    }
    // An unthreaded client whose recording level is open.
    GfxDeviceClient& Recorded()
    {
        Unthreaded().OpenRecordingLevelForTests();
        return *m_Client;
    }
    // Returns a reference to the member because the device does not exist yet: the maker fills it
    // only when the client is created. Call this first, then make the client, then use the
    // pointer.
    EventNullDevice*& UseEventDevice()
    {
        ThreadedClientTestSupport::NullDeviceMaker() = [this]
        {
            m_Events = KORVA_NEW(EventNullDevice, MemLabel::GfxDevice);
            return m_Events;
        };
        return m_Events;
    }
    // Counts what the worker has run, not what the client has written, so a threaded test calls
    // Finish before it relies on the number.
    int64_t Executed(uint32_t code) const { return m_Client->GetWorker()->GetExecutedCount(code); }

    GfxDeviceClient* m_Client = nullptr;
    EventNullDevice* m_Events = nullptr;
};
} // namespace

TEST_F(GfxDeviceClientTest, CreationWithTheDirectFlagMakesNoClient)
{
    LogCapture capture;
    SetGfxDeviceFactoryOverride(&ThreadedClientTestSupport::MakeLoggingNullDevice);
    // Both flags are given, and the direct one wins: no client is put in front and no thread is
    // used.
    GfxDevice* device = CreateClientGfxDevice(kGfxRendererNull, kGfxCreateThreaded | kGfxCreateDirect);
    // Taken off as soon as the device exists, so the override cannot reach a later creation.
    SetGfxDeviceFactoryOverride(nullptr);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device, LastNullDevice()) << "the back end itself";
    EXPECT_TRUE(device->RunsWorkBeforeReturning());
    EXPECT_EQ(LogCapture::AllText().find("GfxDevice: creating device client"), std::string::npos);
    // The device never goes into m_Client, so TearDown does not know it and the test deletes it.
    KORVA_DELETE(device, MemLabel::GfxDevice);
}

TEST_F(GfxDeviceClientTest, AFailingBackEndLeavesNoClientAndNoThread)
{
    LogCapture capture;
    // Counted before the attempt, so the comparison at the end shows a render thread left behind
    // by the failure.
    const size_t threads = CountProcessThreads();
    SetGfxDeviceFactoryOverride(&MakeNoDevice);
    EXPECT_EQ(CreateClientGfxDevice(kGfxRendererNull, kGfxCreateThreaded), nullptr);
    SetGfxDeviceFactoryOverride(nullptr);
    // The line is logged before the back end is made, so it appears although the creation fails.
    EXPECT_NE(LogCapture::AllText().find("GfxDevice: creating device client; threaded=1\n"), std::string::npos);
    EXPECT_EQ(GetClientThreadingState(), 0);
    EXPECT_EQ(GetRealGfxDeviceIfSet(), nullptr);
    EXPECT_EQ(CountProcessThreads(), threads);
}

TEST_F(GfxDeviceClientTest, AnUnthreadedClientHasNoRingNoThreadAndCreatesTheDeviceOnce)
{
    EventNullDevice*& device = UseEventDevice();
    GfxDeviceClient& client = Unthreaded();
    // The state tells the cases apart: 0 without a client, 1 with a render thread and 2 for a
    // client without one.
    EXPECT_EQ(GetClientThreadingState(), 2);
    EXPECT_EQ(client.GetWorker()->GetThread(), nullptr);
    EXPECT_EQ(client.GetCurrentStream().GetBuffer(), nullptr) << "no ring";
    EXPECT_TRUE(client.RunsWorkBeforeReturning()) << "the calls reach the device at once";
    // A single event: no release or acquire, and no second creation call for a render thread.
    EXPECT_EQ(device->TakeEvents(), (std::vector<EventNullDevice::Event>{{"created for the main thread", true}}))
        << "ownership moves are nothing without a render thread";
}

TEST_F(GfxDeviceClientTest, AThreadedClientHandsTheDeviceToTheRenderThreadAndBack)
{
    LogCapture capture;
    EventNullDevice*& device = UseEventDevice();
    GfxDeviceClient& client = Threaded();
    EXPECT_EQ(GetClientThreadingState(), 1);
    EXPECT_NE(LogCapture::AllText().find("GfxDevice: creating device client; threaded=1\n"), std::string::npos);
    EXPECT_FALSE(client.RunsWorkBeforeReturning()) << "the render thread runs the work later";
    ASSERT_NE(client.GetWorker()->GetThread(), nullptr);
    EXPECT_STREQ(client.GetWorker()->GetThread()->GetName(), "KorvaGfxDeviceWorker");
    EXPECT_EQ(client.GetWorker()->GetThread()->GetTempAllocatorSize(), 0x40000u);
    // Three hand-overs. The main thread lets go and the render thread does its part of the
    // creation, then the device comes back for the main thread's part, and at last the render
    // thread takes it to keep.
    const std::vector<EventNullDevice::Event> expected = {
        {"release", true},  {"acquire", false}, {"created for the render thread", false},
        {"release", false}, {"acquire", true},  {"created for the main thread", true},
        {"release", true},  {"acquire", false},
    };
    // Read without a Finish, so the last acquire must have happened before the client's creation
    // returns.
    const std::vector<EventNullDevice::Event> events = device->TakeEvents();
    EXPECT_EQ(events, expected) << Describe(events);
    EXPECT_FALSE(IsRealGfxDeviceThreadOwner()) << "the render thread owns it";
}

TEST_F(GfxDeviceClientTest, ALostDeviceRecoversOnTheMainThreadAndTheFrameStartsAgain)
{
    EventNullDevice*& device = UseEventDevice();
    GfxDeviceClient& client = Threaded();
    // Leaves a frame open, so the recovery has one to end and to begin again.
    client.BeginFrame();
    client.Finish();
    // Drops the events of the creation and of this first frame, so the list below starts with the
    // recovery.
    device->TakeEvents();
    device->SetLost(true, true);
    EXPECT_FALSE(client.IsValidState());
    EXPECT_TRUE(client.HandleInvalidState());
    client.Finish();
    // The open frame is ended on the render thread before the device leaves it. The main thread
    // recovers the device and gives it back, and the frame is begun anew behind that.
    const std::vector<EventNullDevice::Event> expected = {
        {"end frame", false}, {"release", false}, {"acquire", true},      {"handle invalid state", true},
        {"release", true},    {"acquire", false}, {"begin frame", false},
    };
    const std::vector<EventNullDevice::Event> events = device->TakeEvents();
    EXPECT_EQ(events, expected) << Describe(events);
    EXPECT_TRUE(client.IsValidState());
    // To the caller the frame was never interrupted, so it still ends it once, as below.
    EXPECT_TRUE(client.IsInsideFrame());
    client.EndFrame();
}

TEST_F(GfxDeviceClientTest, TwoPresentsSignalOnceAndTheNextFrameWaitsOnce)
{
    {
        GfxDeviceClient& recorded = Recorded();
        recorded.PresentFrame();
        recorded.PresentFrame();
        const std::vector<uint8_t> bytes = RecordedBytes(recorded);
        // Two commands of 12 bytes: the code at 0, the signal flag at 4 and the present counter at
        // 8. The second one's flag and counter are therefore at 16 and 20.
        ASSERT_EQ(bytes.size(), 24u);
        EXPECT_EQ(bytes[4], 1) << "the first present asks for the signal";
        EXPECT_EQ(ReadAt<uint32_t>(bytes, 8), 1u);
        EXPECT_EQ(bytes[16], 0) << "the second does not";
        EXPECT_EQ(ReadAt<uint32_t>(bytes, 20), 2u);
        recorded.CloseRecordingLevelForTests();
        // The fixture holds one client, so this one has to go before the threaded one is made. The
        // counter starts again with the new client.
        ThreadedClientTestSupport::DestroyClient(m_Client);
    }
    GfxDeviceClient& client = Threaded();
    client.BeginFrame();
    client.EndFrame();
    client.PresentFrame();
    client.PresentFrame();
    // Waits once for the first present; waiting twice would never end.
    client.BeginFrame();
    client.EndFrame();
    client.PresentFrame();
    client.BeginFrame();
    client.EndFrame();
    client.Finish();
    // Two presents in the first round and one in the second. The repeated one is still carried
    // out; it only asks for no signal.
    EXPECT_EQ(LastNullDevice()->GetCallCount(GfxDeviceCall::PresentFrame), 3);
    EXPECT_EQ(client.GetPresentCounter(), 3u);
}

TEST_F(GfxDeviceClientTest, CPUFencesCountWithoutZeroAndRefuseFencesNotInserted)
{
    LogCapture capture;
    GfxDeviceClient& client = Threaded();
    // Fences start at 1, as 0 is what a client without a render thread returns for no fence.
    const uint32_t first = client.InsertCPUFence();
    const uint32_t second = client.InsertCPUFence();
    EXPECT_EQ(first, 1u);
    EXPECT_EQ(second, 2u);
    client.WaitOnCPUFence(second);
    EXPECT_EQ(client.GetWorker()->GetExecutedFence(), 2u);
    // An older fence was passed with the newer one, so this returns at once and without the
    // message.
    client.WaitOnCPUFence(first);
    EXPECT_EQ(LogCapture::Count("CPU fence is invalid or very old!"), 0);
    // Fence 3 was never inserted, so the render thread would never reach it. The client reports
    // this and returns instead of waiting forever.
    client.WaitOnCPUFence(second + 1);
    EXPECT_EQ(LogCapture::Count("CPU fence is invalid or very old!"), 1);

    client.Finish();
    // Sets the counter to its last value. The next step wraps to 0, which is skipped, so the fence
    // is 1 and the one after it 2.
    client.SetLastCPUFenceForTests(0xFFFFFFFFu);
    EXPECT_EQ(client.InsertCPUFence(), 1u);
    EXPECT_EQ(client.GetNextCPUFence(), 2u);
}

TEST_F(GfxDeviceClientTest, OnlyTheOuterOwnershipPairCrossesToTheRenderThread)
{
    GfxDeviceClient& client = Threaded();
    // Creation moves ownership too, so the test compares with the counts from before its own
    // calls.
    const int64_t released = Executed(kGfxCommandReleaseThreadOwnership);
    const int64_t acquired = Executed(kGfxCommandAcquireThreadOwnership);
    client.AcquireThreadOwnership();
    // The second acquire only deepens the nesting. The main thread already holds the device, and
    // no further command is sent.
    client.AcquireThreadOwnership();
    EXPECT_TRUE(IsRealGfxDeviceThreadOwner());
    EXPECT_FALSE(client.IsSerializing()) << "calls run on the real device now";
    client.ReleaseThreadOwnership();
    // One release of two: the device stays with the main thread until the outer pair is closed.
    EXPECT_TRUE(IsRealGfxDeviceThreadOwner());
    client.ReleaseThreadOwnership();
    EXPECT_TRUE(client.IsSerializing());
    // The render thread takes the device back when it reaches the command, so the owner and the
    // counts are settled only after this.
    client.Finish();
    EXPECT_FALSE(IsRealGfxDeviceThreadOwner());
    EXPECT_EQ(Executed(kGfxCommandReleaseThreadOwnership), released + 1);
    EXPECT_EQ(Executed(kGfxCommandAcquireThreadOwnership), acquired + 1);
}

// Callers size the back buffer by the client's record (a camera on the
// screen), so the record carries the real back buffer's size: learnt when
// the main thread holds the device, and, behind the render thread, by the
// frame after the one in which the device took it.
TEST_F(GfxDeviceClientTest, TheBackBufferRecordFollowsTheSurfaceTheDeviceTakes)
{
    for (const bool threaded : {false, true})
    {
        SCOPED_TRACE(threaded ? "threaded" : "unthreaded");
        DisplayNullDevice* device = nullptr;
        ThreadedClientTestSupport::NullDeviceMaker() = [&device]
        {
            device = KORVA_NEW(DisplayNullDevice, MemLabel::GfxDevice);
            return device;
        };
        GfxDeviceClient& client = threaded ? Threaded() : Unthreaded();
        // The record keeps its address for the client's whole life in this test; what changes is
        // its size and the real surface behind it.
        RenderSurfaceBase* record = client.GetBackBufferColorSurface();
        EXPECT_EQ(client.GetRealRenderSurface(record), nullptr) << "none before the first frame";
        EXPECT_EQ(record->width, 0);

        // Behind the render thread the record follows by the second frame
        // begun after the change.
        const auto nextFrame = [&client]
        {
            client.EndFrame();
            client.PresentFrame();
            client.BeginFrame();
        };
        RenderSurfaceBase first = DisplaySurface(64, 32);
        RenderSurfaceBase second = DisplaySurface(128, 96);
        device->display.store(&first, std::memory_order_relaxed);
        client.BeginFrame();
        // The first begin lets the device take the surface, and the begin in here lets the
        // client's record follow.
        nextFrame();
        EXPECT_EQ(client.GetRealRenderSurface(record), &first);
        EXPECT_EQ(record->width, 64);
        EXPECT_EQ(record->height, 32);
        EXPECT_EQ(record->backBuffer, 1);
        EXPECT_EQ(record->colorSurface, 1);
        // The active size must come from the updated record: 64 by 32, not the 0 it had before the
        // first frame.
        GraphicsHelper::SetRenderTargets(client, 1, &record, client.GetBackBufferDepthSurface(), 0, -1, 0, 0);
        EXPECT_EQ(client.GetActiveRenderSurfaceWidth(), 64);
        EXPECT_EQ(client.GetActiveRenderSurfaceHeight(), 32);
        device->display.store(&second, std::memory_order_relaxed);
        // The device takes the second surface in the first of these frames. Behind a render thread
        // the client may learn of it only in the second.
        nextFrame();
        nextFrame();
        EXPECT_EQ(client.GetRealRenderSurface(record), &second);
        EXPECT_EQ(record->width, 128);
        EXPECT_EQ(record->height, 96);

        // A display made again while the main thread holds the device: the
        // threaded client learns it as it gives the device back.
        RenderSurfaceBase remade = DisplaySurface(40, 20);
        client.AcquireThreadOwnership();
        device->display.store(&remade, std::memory_order_relaxed);
        // Called directly from the main thread, which is allowed only because it holds the device
        // between the two ownership calls.
        device->TakeDisplay();
        client.ReleaseThreadOwnership();
        // The unthreaded client is not checked here, only after the next frame begins.
        if (threaded)
        {
            EXPECT_EQ(client.GetRealRenderSurface(record), &remade);
        }
        nextFrame();
        EXPECT_EQ(client.GetRealRenderSurface(record), &remade);
        EXPECT_EQ(record->width, 40);
        EXPECT_EQ(record->height, 20);

        // The synchronous reset answers at once.
        RenderSurfaceBase reset = DisplaySurface(24, 12);
        device->display.store(&reset, std::memory_order_relaxed);
        // The device takes the display within this call and the client waits for it, so the record
        // is right without another frame.
        client.ResetDeviceState(false);
        EXPECT_EQ(client.GetRealRenderSurface(record), &reset);
        EXPECT_EQ(record->width, 24);
        EXPECT_EQ(record->height, 12);
        client.EndFrame();
        client.PresentFrame();
        client.Finish();
        // The surfaces are locals of this pass and the device still points at one of them, so the
        // client has to go before the pass ends.
        ThreadedClientTestSupport::DestroyClient(m_Client);
    }
}

TEST_F(GfxDeviceClientTest, MirrorsAndSkippedCallsWriteNothing)
{
    GfxDeviceClient& client = Recorded();
    EXPECT_FALSE(client.IsScissorEnabled()) << "unknown at first";
    // Mode 0 is the mode the client starts with, so there is nothing to send.
    client.SetStereoMode(0, 1.0f);
    client.EndFrame();
    EXPECT_TRUE(RecordedBytes(client).empty()) << "an unchanged stereo mode, a frame end outside a frame";
    client.SetStereoMode(2, 0.5f);
    EXPECT_EQ(RecordedBytes(client).size(), 8u) << "the mode without its parameter";
    // Only the mode is compared. The new parameter alone sends nothing, and the stream stays at
    // the 8 bytes of the first change.
    client.SetStereoMode(2, 0.7f);
    EXPECT_EQ(RecordedBytes(client).size(), 8u);
    client.SetScissorRect({1, 2, 3, 4});
    EXPECT_TRUE(client.IsScissorEnabled());
    EXPECT_EQ(client.GetScissorRect().width, 3);
    client.DisableScissor();
    EXPECT_FALSE(client.IsScissorEnabled());

    // Empties the stream, so the size below counts only the blend state.
    client.GetRecordingStreamForTests().ResetGrowable();
    GfxBlendState blend = {};
    blend.targets[0].writeMask = 15;
    DeviceBlendState* first = client.CreateBlendState(blend);
    // The second call finds the record of the first, so the same pointer returns and no other
    // command is written.
    EXPECT_EQ(client.CreateBlendState(blend), first) << "one record per description";
    const std::vector<uint8_t> bytes = RecordedBytes(client);
    ASSERT_EQ(bytes.size(), 16u) << "one creation command";
    EXPECT_EQ(ReadAt<uint32_t>(bytes, 0), static_cast<uint32_t>(kGfxCommandCreateBlendState));
    client.CloseRecordingLevelForTests();
}

TEST_F(GfxDeviceClientTest, AnUnthreadedClientAsksTheRealDeviceAndDrawsAtOnce)
{
    GfxDeviceClient& client = Unthreaded();
    // Without a render thread there is nothing to wait for, so no fence is counted and 0 comes
    // back.
    EXPECT_EQ(client.InsertCPUFence(), 0u);
    EXPECT_EQ(client.GetNextCPUFence(), 0u);
    // The answer follows the real device in both directions, so it is not a value that the client
    // keeps.
    LastNullDevice()->SetReadyToBeginFrame(false);
    EXPECT_FALSE(client.IsReadyToBeginFrame());
    LastNullDevice()->SetReadyToBeginFrame(true);
    EXPECT_TRUE(client.IsReadyToBeginFrame());
    const DrawBuffersRange range = {kPrimitiveTriangles, 0, 0, 0, 0, 3, 0};
    client.DrawBuffers(nullptr, nullptr, 0, &range, 1, nullptr, 0);
    EXPECT_EQ(LastNullDevice()->GetCallCount(GfxDeviceCall::DrawBuffers), 1);
    // A recording keeps its draws behind the state it records before them.
    client.OpenRecordingLevelForTests();
    client.DrawBuffers(nullptr, nullptr, 0, &range, 1, nullptr, 0);
    // Still the one draw from before the level was opened; the second exists only as a command in
    // the stream.
    EXPECT_EQ(LastNullDevice()->GetCallCount(GfxDeviceCall::DrawBuffers), 1) << "not drawn while recording";
    EXPECT_EQ(ReadAt<uint32_t>(RecordedBytes(client), 0), static_cast<uint32_t>(kGfxCommandDrawBuffers));
    client.CloseRecordingLevelForTests();
}

TEST_F(GfxDeviceClientTest, ABufferWriteOfNoRangeStagesTheWholeBuffer)
{
    GfxDeviceClient& client = Threaded();
    GfxBuffer* buffer = client.CreateVertexBuffer();
    client.UpdateBuffer(buffer, 0, 1, 256, nullptr, 0);
    // Offset 0 and size 0 name no range, so all 256 bytes are staged, and the fill below relies on
    // that.
    auto* staged = static_cast<uint8_t*>(client.BeginBufferWrite(buffer, 0, 0));
    ASSERT_NE(staged, nullptr);
    std::memset(staged, 0xAB, 256);
    client.EndBufferWrite(buffer, 256);
    ASSERT_NE(client.BeginBufferWrite(buffer, 16, 16), nullptr);
    // The range was staged, but the caller says that nothing was written. The client drops it, so
    // only the first write reaches the worker.
    client.EndBufferWrite(buffer, 0);
    client.DeleteBuffer(buffer);
    // The render thread adds to the device's log, so the log is read only after everything has
    // run.
    client.Finish();
    EXPECT_EQ(Executed(kGfxCommandBufferWrite), 1) << "a write of no bytes sends nothing";
    const std::vector<GfxCommandLogRecord>& log = LastNullDevice()->GetCommandLog();
    bool found = false;
    for (const GfxCommandLogRecord& record : log)
    {
        if (record.call != GfxDeviceCall::BeginBufferWrite)
            continue;
        found = true;
        // In the logged arguments the offset is a 64-bit value at 4 and the size another at 12.
        EXPECT_EQ(ReadAt<uint64_t>(record.arguments, 4), 0u);
        EXPECT_EQ(ReadAt<uint64_t>(record.arguments, 12), 256u) << "the buffer's whole size";
    }
    EXPECT_TRUE(found);
}

#if KORVA_ASSERTS_ENABLED
// Without the checks a release build would wait forever for a reply that the
// open recording holds back.
TEST_F(GfxDeviceClientTest, SynchronousCommandsAndOwnershipAssertWhileARecordingIsOpen)
{
    // The plain style forks a process in which only the calling thread lives on. This style starts
    // the test program again for each death test, which suits code that makes threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The client is made inside the statement, so it exists only in the child that dies. In the
    // parent m_Client stays null and TearDown has nothing to destroy.
    EXPECT_DEATH(
        {
            GfxDeviceClient& client = Recorded();
            client.Finish();
        },
        "a synchronous command while a recording is open");
    EXPECT_DEATH(
        {
            GfxDeviceClient& client = Threaded();
            client.OpenRecordingLevelForTests();
            client.AcquireThreadOwnership();
        },
        "device ownership taken while a recording is open");
}
#endif

TEST_F(GfxDeviceClientTest, ThreadedChunksAreSentOnlyWhenTheyHoldSomething)
{
    GfxDeviceClient& client = Threaded();
    auto* vbo = static_cast<ThreadedDynamicVBO*>(client.GetDynamicVBO());
    ASSERT_NE(vbo, nullptr);
    VertexChannelLayout layout = {};
    layout.channels[0] = {0, 0, 0, 3};
    VertexDeclaration* declaration = client.GetVertexDeclaration(layout);
    DynamicVBOChunkHandle chunk;

    ASSERT_TRUE(vbo->GetChunk(12, 4, 0, kPrimitiveTriangles, chunk));
    // Room for four vertices was asked for and none was filled.
    vbo->ReleaseChunk(chunk, 0, 0);
    EXPECT_FALSE(vbo->HasStaging()) << "no vertices: nothing sent, the staging freed";
    // Six indices are asked for here but none are released, so the four vertices could not be
    // drawn as meant and are dropped as well.
    ASSERT_TRUE(vbo->GetChunk(12, 4, 6, kPrimitiveTriangles, chunk));
    vbo->ReleaseChunk(chunk, 4, 0);
    EXPECT_FALSE(vbo->HasStaging()) << "vertices without the indices asked for: nothing sent";
    // Asks for neither vertices nor indices, so there is no memory to point to, yet the call
    // succeeds. The next GetChunk may follow without a release.
    ASSERT_TRUE(vbo->GetChunk(12, 0, 0, kPrimitiveTriangles, chunk));
    EXPECT_EQ(chunk.vertexPointer, nullptr);
    EXPECT_EQ(chunk.indexPointer, nullptr);
    client.Finish();
    EXPECT_EQ(Executed(kGfxCommandDynamicVBOChunkRelease), 0);

    ASSERT_TRUE(vbo->GetChunk(12, 6, 0, kPrimitiveTriangles, chunk));
    std::memset(chunk.vertexPointer, 0, 6 * 12);
    vbo->ReleaseChunk(chunk, 6, 0);
    // A stride of 12 and no vertices.
    const DynamicVBODrawRange empty = {12, 0, 0, 0, 0};
    vbo->DrawChunk(chunk, 1, 1, declaration, &empty, 1);
    // No ranges at all is not the same as an empty one: it asks for the chunk's default range,
    // which covers everything that was released.
    vbo->DrawChunk(chunk, 1, 1, declaration, nullptr, 0);
    client.Finish();
    EXPECT_EQ(Executed(kGfxCommandDynamicVBOChunkRelease), 1);
    EXPECT_EQ(Executed(kGfxCommandDynamicVBOChunkDraw), 1) << "a first range without vertices draws nothing";
    // The render thread draws its own chunk's default range: 6 vertices.
    const std::vector<GfxCommandLogRecord>& log = LastNullDevice()->GetCommandLog();
    // Keeps the last draw in the log, the one sent just before.
    const GfxCommandLogRecord* last = nullptr;
    for (const GfxCommandLogRecord& record : log)
        last = record.call == GfxDeviceCall::DrawBuffers ? &record : last;
    ASSERT_NE(last, nullptr);
    const std::vector<uint8_t>& draw = last->arguments;
    const int32_t streams = ReadAt<int32_t>(draw, 4);
    // Finds the first range in the logged arguments: three 4-byte values, the vertex layout,
    // another 4 bytes, then 8 bytes for each stream.
    const size_t range = 4 + 4 + 4 + sizeof(VertexChannelLayout) + 4 + static_cast<size_t>(streams) * 8;
    EXPECT_EQ(ReadAt<int32_t>(draw, 8), 1) << "one range";
    EXPECT_EQ(ReadAt<uint32_t>(draw, range + offsetof(DrawBuffersRange, vertexCount)), 6u);
    EXPECT_EQ(ReadAt<VertexChannelLayout>(draw, 12).channels[0].dimension, 3) << "the proxy's declaration, resolved";

    // More vertices released than were staged: only the staged ones go.
    ASSERT_TRUE(vbo->GetChunk(12, 2, 0, kPrimitiveTriangles, chunk));
    std::memset(chunk.vertexPointer, 0, 2 * 12);
    // Room for 2 vertices was staged and 5 are claimed. The count is cut to 2, so the copy cannot
    // read past the staging memory.
    vbo->ReleaseChunk(chunk, 5, 0);
    vbo->DrawChunk(chunk, 1, 1, declaration, nullptr, 0);
    client.Finish();
    // The search starts afresh, as the records added since then may have moved the log's storage
    // and left the earlier pointer stale.
    const GfxCommandLogRecord* clamped = nullptr;
    for (const GfxCommandLogRecord& record : LastNullDevice()->GetCommandLog())
        clamped = record.call == GfxDeviceCall::DrawBuffers ? &record : clamped;
    ASSERT_NE(clamped, nullptr);
    // The offset from above still holds, because the same declaration is drawn again with as many
    // streams.
    EXPECT_EQ(ReadAt<uint32_t>(clamped->arguments, range + offsetof(DrawBuffersRange, vertexCount)), 2u);
}

TEST_F(GfxDeviceClientTest, UnthreadedChunksGoStraightToTheRealDynamicVBO)
{
    GfxDeviceClient& client = Unthreaded();
    auto* vbo = static_cast<ThreadedDynamicVBO*>(client.GetDynamicVBO());
    DynamicVBOChunkHandle chunk;
    ASSERT_TRUE(vbo->GetChunk(12, 3, 0, kPrimitiveTriangles, chunk));
    EXPECT_FALSE(vbo->HasStaging()) << "the real buffer's memory";
    // GetChunk opens the real buffer for writing at once, and ReleaseChunk closes it. No Finish is
    // needed before counting, as each call runs on this thread.
    EXPECT_EQ(LastNullDevice()->GetCallCount(GfxDeviceCall::BeginBufferWrite), 1);
    std::memset(chunk.vertexPointer, 0, 3 * 12);
    vbo->ReleaseChunk(chunk, 3, 0);
    EXPECT_EQ(LastNullDevice()->GetCallCount(GfxDeviceCall::EndBufferWrite), 1);
    VertexChannelLayout layout = {};
    layout.channels[0] = {0, 0, 0, 3};
    vbo->DrawChunk(chunk, 1, 1, client.GetVertexDeclaration(layout), nullptr, 0);
    EXPECT_EQ(LastNullDevice()->GetCallCount(GfxDeviceCall::DrawBuffers), 1);
}

TEST_F(GfxDeviceClientTest, ShaderValuesArePackedIntoTheRecordWithTheCollectedOnesPlaced)
{
    SheetValueLookupsFake lookups;
    GfxDeviceClient& client = Recorded();
    GpuProgramCreationOutput output;
    GpuProgramParameters& parameters = output.CreateParameters();
    parameters.AddVectorParam("_Color", 0, 0, 0, 4, -1);
    parameters.AddTextureParam("_MainTex", 0, 0, 2);
    // Comes after both parameters are added, since the size depends on them.
    parameters.ComputeValuesBufferSize();
    GpuProgram program;
    program.m_Stage = 6;
    SubProgram sub;
    sub.m_GpuProgram = &program;
    sub.m_Parameters = &parameters;
    // Sets the texture only. The colour is missing on purpose, so its place in the values has to
    // be collected for filling in later.
    ShaderPropertySheet material(MemLabel::TempAlloc);
    FastPropertyName texture;
    texture.Init("_MainTex");
    material.SetTextureWithID(texture.index, 42, 2, 0);
    GfxShaderStages stages = {};
    // Only this slot is set, yet the vertex and fragment stages both count as active, because the
    // program itself covers several stages.
    stages.programs[1] = &sub;
    client.SetShadersMainThread(stages, &material, nullptr);
    EXPECT_TRUE(client.IsShaderActive(ShaderStage::Vertex)) << "a program of several stages";
    EXPECT_TRUE(client.IsShaderActive(ShaderStage::Fragment));
    EXPECT_FALSE(client.IsShaderActive(ShaderStage::Geometry));

    const std::vector<uint8_t> bytes = RecordedBytes(client);
    // The code at 0, the programs and parameters at 8, then the vertex stage's values.
    ASSERT_GT(bytes.size(), 108u);
    // The programs take 48 bytes from 8 on, six pointers of 8 bytes, so slot 1 is at 16. The
    // parameters follow in the same form from 56, with slot 1 at 64, and the size of the values
    // comes at 104.
    EXPECT_EQ(ReadAt<const void*>(bytes, 8 + 8), static_cast<const void*>(&program));
    EXPECT_EQ(ReadAt<const void*>(bytes, 8 + 48 + 8), static_cast<const void*>(&parameters));
    const uint32_t size = ReadAt<uint32_t>(bytes, 104);
    // The values are padded to a multiple of 4: a size of 18, for example, would take 20 bytes.
    // Nothing may follow them.
    EXPECT_EQ(108 + ((size + 3) & ~3u), bytes.size());
    dynamic_array<uint8_t> expected(MemLabel::TempAlloc);
    // Packs the same values again outside the stream, without a collector, to compare them byte
    // for byte.
    parameters.PrepareValues(&material, nullptr, expected, 0, nullptr);
    ASSERT_EQ(size, expected.size());
    EXPECT_EQ(std::memcmp(bytes.data() + 108, expected.data(), size), 0) << "the values as the helper packs them";
    const GpuProgramParameters::Collector& patches = client.GetRecordingPatchesForTests();
    ASSERT_EQ(patches.size(), 1u) << "the colour is not the material's";
    FastPropertyName color;
    color.Init("_Color");
    EXPECT_EQ(patches[0].propertyID, color.index);
    // The position counts from the start of the recording, not of the values, so it must lie from
    // 108 up to 108 plus the size.
    EXPECT_GE(patches[0].position, 108);
    EXPECT_LT(patches[0].position, static_cast<int32_t>(108 + size));
    client.CloseRecordingLevelForTests();
}

TEST_F(GfxDeviceClientTest, DeclarationProxiesMakeTheirRealDeclarationOnceAndTheCacheLivesWhileHeld)
{
    // The first holder brings the cache into being, and the second gets the same one. Each Acquire
    // needs its own Release, so two are held after the next line.
    ThreadedVertexDeclarationCache* cache = ThreadedVertexDeclarationCache::Acquire();
    EXPECT_EQ(ThreadedVertexDeclarationCache::Acquire(), cache);
    ThreadedVertexDeclarationCache::Release(cache);
    EXPECT_EQ(ThreadedVertexDeclarationCache::Get(), cache) << "one holder left";
    VertexChannelLayout layout = {};
    layout.channels[0] = {0, 0, 0, 3};
    VertexDeclaration* proxy = cache->GetVertexDeclaration(layout);
    NullGfxDevice device;
    // The proxy knows only the layout until now. The first use asks the device for the real
    // declaration, and the second returns the one kept in the proxy.
    VertexDeclaration* real = ResolveThreadedVertexDeclaration(proxy, device);
    EXPECT_EQ(ResolveThreadedVertexDeclaration(proxy, device), real);
    EXPECT_EQ(device.GetCallCount(GfxDeviceCall::GetVertexDeclaration), 1) << "made on first use only";
    // The last holder lets go, and the cache goes with it, so Get finds none.
    ThreadedVertexDeclarationCache::Release(cache);
    EXPECT_EQ(ThreadedVertexDeclarationCache::Get(), nullptr);
}
