// The command stream: the units the client writes (into a recording level of
// an unthreaded client, whose growable stream the test reads), bulk data in
// place and in chunks through a small ring, and the worker's reading of
// hand-made streams: unknown codes, the periodic release, buffer-write ranges,
// back-buffer targets, pose buffers, the quit and rebuilt sheets.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "Runtime/Curves/Color.h"
#include "Runtime/GfxDevice/GfxCommands.h"
#include "Runtime/GfxDevice/GfxDeviceClient.h"
#include "Runtime/GfxDevice/GfxDeviceWorker.h"
#include "Runtime/GfxDevice/Tests/ThreadedClientTestSupport.h"
#include "Runtime/GfxDevice/ThreadedProxies.h"
#include "Runtime/Shaders/Core/ShaderPropertySheet.h"
#include "Runtime/Strings/Format.h"
#include "tools/TestSupport/LogCapture.h"

namespace
{
using ThreadedClientTestSupport::ReadAt;
using ThreadedClientTestSupport::RecordedBytes;

// A stream written by hand into a growable buffer and read through a
// read-only view of its bytes, as the worker reads a finished recording.
class HandMadeStream
{
public:
    // Starts at size 0 and grows as commands are written, so a test can lay down its whole stream
    // before any worker reads it.
    HandMadeStream() { m_Writer.Create(ThreadedStreamBuffer::kModeGrowable, 0); }
    ThreadedStreamBuffer& Writer() { return m_Writer; }
    // The view covers only the bytes written up to this call and points into the writer's own
    // buffer. Take it after the last command is written: a later one lies outside the view, and
    // growing may move the buffer.
    ThreadedStreamBuffer& Reader()
    {
        m_Reader.CreateReadOnly(m_Writer.GetBuffer(), m_Writer.GetCurrentSize());
        return m_Reader;
    }

private:
    ThreadedStreamBuffer m_Writer;
    ThreadedStreamBuffer m_Reader;
};

// Runs the stream on the device until its quit or its end.
void Replay(ThreadedStreamBuffer& stream, GfxThreadableDevice& device, GfxDeviceWorker*& worker)
{
    // The caller owns the worker and reads its counters after the run. The old value of the
    // reference is overwritten without being deleted, so a test that replays in a loop must drop
    // the worker at the end of each pass.
    worker = KORVA_NEW(GfxDeviceWorker, MemLabel::GfxDevice, 4, &stream);
    worker->SetRealDevice(&device);
    // Runs on the calling thread, so once Replay returns the test can check the device and the
    // worker without waiting.
    worker->Run();
}

// A null device that keeps what some calls received.
class CapturingNullDevice final : public NullGfxDevice
{
public:
    void SetRenderTargetsImpl(const RenderTargetSetup& setup) override
    {
        // Taken before the base call, so the test sees the surfaces as the worker passed them on.
        lastSetup = setup;
        NullGfxDevice::SetRenderTargetsImpl(setup);
    }
    void UploadTexture2D(TextureID texture, int32_t dimension, const uint8_t* data, size_t dataSize, int32_t width, int32_t height,
                         int32_t format, int32_t mipCount, uint32_t uploadFlags, int32_t usageMode, int32_t colorSpace) override
    {
        // The address is kept only to be compared later, to tell whether the data lay in the ring
        // or in the worker's scratch. The bytes are copied on the next line because that memory is
        // used again by later commands.
        uploadData = data;
        uploaded.assign(data, data + dataSize);
        // An upload of no bytes has no first byte to read, so it is noted as 0.
        uploads.push_back({texture, dataSize, dataSize != 0 ? data[0] : uint8_t(0)});
        NullGfxDevice::UploadTexture2D(texture, dimension, data, dataSize, width, height, format, mipCount, uploadFlags, usageMode,
                                       colorSpace);
    }

    RenderTargetSetup lastSetup = {};
    const uint8_t* uploadData = nullptr;
    std::vector<uint8_t> uploaded;
    // Each upload's texture, size and first byte.
    struct Upload
    {
        TextureID texture;
        size_t size;
        uint8_t first;
        // One byte stands for the content. That is enough when an upload is filled with a single
        // value, as in the test that compares these lists.
        bool operator==(const Upload& other) const { return texture == other.texture && size == other.size && first == other.first; }
    };
    std::vector<Upload> uploads;
};

// Serves two kinds of test: those that go through a client, held in m_Client, and those that
// replay a stream by hand, with the worker in m_Worker. A threaded client's own worker is reached
// through GetWorker() and is not held here.
class GfxCommandStream : public ThreadedClientTestSupport::ThreadedClientTest
{
protected:
    void TearDown() override
    {
        if (m_Client != nullptr)
            ThreadedClientTestSupport::DestroyClient(m_Client);
        DropWorker();
        ThreadedClientTest::TearDown();
    }
    // An unthreaded client whose recording level is open.
    GfxDeviceClient& Recorded()
    {
        // Without the threaded flag there is no render thread. The open level collects the
        // commands instead of running them, and each test closes it again before TearDown destroys
        // the client.
        m_Client = ThreadedClientTestSupport::MakeNullClient(0);
        m_Client->OpenRecordingLevelForTests();
        return *m_Client;
    }

    // A threaded client over a capturing null device with a ring of the size.
    CapturingNullDevice* CapturingClient(uint32_t ringSize)
    {
        // Filled by the maker while the client is being created. The maker refers to this local,
        // so it is good only for the MakeNullClient call below. The tests use the returned pointer
        // while m_Client lives and do not delete it.
        CapturingNullDevice* device = nullptr;
        ThreadedClientTestSupport::NullDeviceMaker() = [&device]
        {
            device = KORVA_NEW(CapturingNullDevice, MemLabel::GfxDevice);
            return device;
        };
        m_Client = ThreadedClientTestSupport::MakeNullClient(kGfxCreateThreaded, ringSize);
        return device;
    }
    void DropWorker()
    {
        KORVA_DELETE(m_Worker, MemLabel::GfxDevice);
        // Cleared so that the call in TearDown does not delete a worker that the test has already
        // dropped.
        m_Worker = nullptr;
    }

    GfxDeviceClient* m_Client = nullptr;
    GfxDeviceWorker* m_Worker = nullptr;
};
} // namespace

TEST(GfxCommandUnits, SizesAndAlignmentsFollowTheFieldsTheyHold)
{
    EXPECT_EQ(kGfxUnitSize<uint32_t>, 4u);
    EXPECT_EQ(kGfxUnitAlignment<uint32_t>, 4u);
    // A bool still takes a whole 4-byte unit, so the fields after it stay aligned.
    EXPECT_EQ(kGfxUnitSize<GfxBool32>, 4u);
    EXPECT_EQ(kGfxUnitAlignment<GfxBool32>, 4u);
    EXPECT_EQ(kGfxUnitSize<void*>, 8u);
    EXPECT_EQ(kGfxUnitAlignment<void*>, 8u);
    EXPECT_EQ(kGfxUnitSize<uint64_t>, 8u);
    // With 4-byte alignment a matrix follows its code directly: 4 + 64 = 68 bytes, the size
    // expected of the world-matrix command below. An alignment of 8 would add four bytes of
    // padding.
    EXPECT_EQ(kGfxUnitAlignment<Matrix4x4f>, 4u) << "a record of floats stays 4-aligned";
    EXPECT_EQ(kGfxUnitAlignment<GfxCmdScreenshot>, 8u) << "a record with a pointer is 8-aligned";
    size_t count = 0;
    // Walks the whole list of codes, so a code added there without a name, or one that the range
    // check does not accept, fails here.
    const uint32_t* codes = GetGfxCommandCodes(count);
    for (size_t i = 0; i < count; ++i)
    {
        EXPECT_TRUE(IsGfxCommandCode(codes[i])) << codes[i];
        EXPECT_NE(GetGfxCommandName(codes[i]), nullptr) << codes[i];
    }
    // Numbers between the real codes that must stay refused. A worker that meets one has to report
    // it, not take it for a command.
    for (uint32_t reserved : {10002u, 10022u, 10039u, 10044u, 10084u, 10106u, 10114u, 10121u, 10132u, 10166u, 10171u, 10172u})
        EXPECT_FALSE(IsGfxCommandCode(reserved)) << reserved;
}

TEST_F(GfxCommandStream, RecordsHaveTheirUnitsAndNothingMore)
{
    GfxDeviceClient& client = Recorded();
    // This writes a creation command of its own. The reset at the start of each case throws it
    // away, so it does not count towards the first size.
    const DeviceStencilState* stencil = client.CreateStencilState({1, 255, 255, 0, 8, 0, 0, 0, 8, 0, 0, 0});
    // One byte more than 4096, so the streamed block needs a second chunk that holds a single
    // byte.
    const std::vector<uint8_t> block(4097, 0x5A);
    ShaderPropertySheet empty(MemLabel::TempAlloc);
    struct Case
    {
        const char* name;
        std::function<void()> call;
        size_t bytes;
        // May be empty, and then only the size of the command is compared.
        std::function<void(const std::vector<uint8_t>&)> check;
    };
    const Case cases[] = {
        {"a b32 is 4 bytes", [&] { client.SetWireframe(true); }, 8,
         [](const std::vector<uint8_t>& b)
         {
             EXPECT_EQ(ReadAt<uint32_t>(b, 0), kGfxCommandSetWireframe);
             EXPECT_EQ(ReadAt<uint32_t>(b, 4), 1u) << "the bool in the first byte, nothing in the others";
         }},
        {"a pointer after the code starts at 8", [&] { client.SetStencilState(stencil, 7); }, 20,
         [&](const std::vector<uint8_t>& b)
         {
             // The code takes 0 to 4, padding 4 to 8, the pointer 8 to 16 and the integer 16 to
             // 20. Nothing pads the end, which gives the 20 bytes.
             EXPECT_EQ(ReadAt<const void*>(b, 8), static_cast<const void*>(stencil));
             EXPECT_EQ(ReadAt<int32_t>(b, 16), 7);
         }},
        {"ImmediateBegin without a description", [&] { client.ImmediateBegin(kPrimitiveQuads, nullptr); }, 12,
         [](const std::vector<uint8_t>& b) { EXPECT_EQ(ReadAt<int32_t>(b, 8), 0); }},
        {"ImmediateBegin with a description",
         [&]
         {
             const uint32_t channels = 0x89;
             client.ImmediateBegin(kPrimitiveQuads, &channels);
         },
         16, [](const std::vector<uint8_t>& b) { EXPECT_EQ(ReadAt<uint32_t>(b, 12), 0x89u) << "only its first word"; }},
        {"a present without flags", [&] { client.PresentFrame(); }, 12, nullptr},
        {"a present with flags", [&] { client.PresentFrameWithFlags(3); }, 16,
         [](const std::vector<uint8_t>& b) { EXPECT_EQ(ReadAt<uint32_t>(b, 12), 3u); }},
        {"a name of length 0", [&] { client.SetTextureName(11, ""); }, 16,
         [](const std::vector<uint8_t>& b)
         {
             // Code, texture and length take 12 bytes. The lone terminating zero is rounded up to
             // one more unit, so the command has 16.
             EXPECT_EQ(ReadAt<int32_t>(b, 8), 1) << "the length counts the zero";
             EXPECT_EQ(ReadAt<uint32_t>(b, 12), 0u);
         }},
        {"a 4097-byte block", [&] { client.SetComputeBufferData(5, block.data(), block.size()); }, 4128,
         [](const std::vector<uint8_t>& b)
         {
             // The size is a 64-bit value at 8 and the streamed length follows at 16. The first
             // chunk fills 20 to 4116, its marker ends at 4120, the last byte takes 4120 to 4124
             // and the second marker ends at 4128.
             EXPECT_EQ(ReadAt<uint64_t>(b, 8), 4097u);
             EXPECT_EQ(ReadAt<uint32_t>(b, 16), 4097u) << "the streamed length";
             EXPECT_EQ(ReadAt<uint32_t>(b, 20 + 4096), ThreadedStreamBuffer::kStreamingMarker);
             EXPECT_EQ(ReadAt<uint32_t>(b, 20 + 4096 + 4), 0x5Au) << "the last byte, rounded up to 4";
             EXPECT_EQ(ReadAt<uint32_t>(b, 20 + 4096 + 8), ThreadedStreamBuffer::kStreamingMarker);
         }},
        {"a clear record", [&] { client.Clear(kGfxClearColor, ColorRGBAf(1, 0, 0, 1), 1.0f, 0); }, 32, nullptr},
        {"a world matrix",
         [&]
         {
             Matrix4x4f identity;
             identity.SetIdentity();
             client.SetWorldMatrix(identity);
         },
         68, nullptr},
        {"a render-target setup at 8",
         [&]
         {
             // The setup holds surface pointers, so it is 8-aligned and starts after four bytes of
             // padding: 8 + 112 = 120.
             RenderTargetSetup setup = {};
             setup.colorCount = 1;
             client.SetRenderTargets(setup);
         },
         120, nullptr},
        {"an empty sheet copied", [&] { client.SetShaderPropertiesCopied(empty); }, 0, nullptr},
        {"an empty sheet shared", [&] { client.SetShaderPropertiesShared(empty); }, 0, nullptr},
        {"compute buffer 0 destroyed", [&] { client.DestroyComputeBuffer(0); }, 0, nullptr},
    };
    for (const Case& c : cases)
    {
        // Each case starts from an empty stream, so the offsets in its check count from its own
        // command code.
        client.GetRecordingStreamForTests().ResetGrowable();
        c.call();
        const std::vector<uint8_t> bytes = RecordedBytes(client);
        EXPECT_EQ(bytes.size(), c.bytes) << c.name;
        // The check reads at fixed offsets, so it runs only when the size is right; otherwise it
        // could read past the end. The size mismatch has been reported by then, and the other
        // cases still run.
        if (c.check && bytes.size() == c.bytes)
            c.check(bytes);
    }
    client.CloseRecordingLevelForTests();
}

TEST_F(GfxCommandStream, HalfTheRingTravelsInPlaceAndOneByteMoreInChunks)
{
    constexpr uint32_t kRing = 64 * 1024;
    CapturingNullDevice* device = CapturingClient(kRing);
    ASSERT_NE(m_Client, nullptr);
    // Only the ring's address range is needed, to test later whether a pointer seen by the device
    // lies inside it.
    const auto* ring = static_cast<const uint8_t*>(m_Client->GetCurrentStream().GetBuffer());
    for (const uint32_t size : {kRing / 2, kRing / 2 + 1})
    {
        // The pattern repeats only every 256 bytes, as 7 and 256 share no factor, so bytes shifted
        // by less than that show up in the comparison.
        std::vector<uint8_t> data(size);
        for (uint32_t i = 0; i < size; ++i)
            data[i] = static_cast<uint8_t>(i * 7 + 3);
        m_Client->UploadTexture2D(20, 2, data.data(), data.size(), 128, 64, 4, 1, 0, 0, 0);
        // Waits for the render thread to run the upload. Only then may the main thread read the
        // fields that the device wrote.
        m_Client->Finish();
        EXPECT_EQ(device->uploaded, data) << size;
        // For 32768 bytes the device is handed a pointer into the ring itself. For 32769 the
        // worker gathers the chunks elsewhere, so the pointer lies outside.
        const bool inRing = device->uploadData >= ring && device->uploadData < ring + kRing;
        EXPECT_EQ(inRing, size == kRing / 2) << size << ": in place only up to half the ring";
    }
}

TEST_F(GfxCommandStream, AStreamedUploadsScratchIsKeptUpToTheLimitAndGivenBackWhenIdle)
{
    constexpr uint32_t kRing = 16 * 1024;
    CapturingNullDevice* device = CapturingClient(kRing);
    ASSERT_NE(m_Client, nullptr);
    GfxDeviceWorker* worker = m_Client->GetWorker();
    // Sets the limit to 65536 bytes, so that the last upload of this test can pass it with a small
    // size.
    worker->SetKeptUploadScratchLimitForTests(4 * kRing);
    const auto upload = [&](size_t size, uint8_t value)
    {
        const std::vector<uint8_t> data(size, value);
        m_Client->UploadTexture2D(30, 2, data.data(), data.size(), 64, 64, 4, 1, 0, 0, 0);
        m_Client->Finish();
        EXPECT_EQ(device->uploaded, data) << size;
    };
    const auto presents = [&](uint32_t count)
    {
        for (uint32_t i = 0; i < count; ++i)
        {
            m_Client->BeginFrame();
            m_Client->EndFrame();
            m_Client->PresentFrame();
        }
        // The presents must have run before the caller reads the scratch capacity, which changes
        // as the render thread executes them.
        m_Client->Finish();
    };
    // 32768 bytes are more than half of the 16384-byte ring, so the block travels in chunks and
    // needs the scratch.
    upload(2 * kRing, 1);
    const uint8_t* first = device->uploadData;
    EXPECT_GE(worker->GetScratchCapacity(), 2 * kRing) << "kept for the next upload";
    // Four bytes less than before, so it fits what is already there and the address must not
    // change.
    upload(2 * kRing - 4, 2);
    EXPECT_EQ(device->uploadData, first) << "the next upload reads into the same scratch";
    presents(GfxDeviceWorker::kUploadScratchIdlePresents - 1);
    EXPECT_GE(worker->GetScratchCapacity(), 2 * kRing) << "not yet idle long enough";
    // 16384 bytes still exceed half the ring. A smaller upload could travel in place and would
    // leave the scratch and its idle count alone.
    upload(kRing, 3);
    EXPECT_EQ(device->uploadData, first) << "a streamed upload uses it again, and its idle count starts anew";
    // Had the count gone on from the earlier presents, the limit would be passed within this run
    // and the scratch would be gone already.
    presents(GfxDeviceWorker::kUploadScratchIdlePresents - 1);
    EXPECT_GE(worker->GetScratchCapacity(), 2 * kRing);
    presents(1);
    EXPECT_EQ(worker->GetScratchCapacity(), 0u) << "given back after the idle presents";
    // 65540 bytes, just over the limit of 65536, so no idle presents are needed before the memory
    // goes.
    upload(4 * kRing + 4, 4);
    EXPECT_EQ(worker->GetScratchCapacity(), 0u) << "a scratch over the limit is freed after its upload";
}

TEST_F(GfxCommandStream, StreamedUploadsKeepTheirRecordsWhileTheWriterWrapsTheRing)
{
    // The records of streamed blocks sit before the space the streaming
    // releases; the writer, running ahead, must not change them under the
    // render thread.
    constexpr uint32_t kRing = 16 * 1024;
    constexpr int32_t kUploads = 200;
    CapturingNullDevice* device = CapturingClient(kRing);
    ASSERT_NE(m_Client, nullptr);
    std::vector<CapturingNullDevice::Upload> expected;
    std::vector<uint8_t> data;
    for (int32_t i = 0; i < kUploads; ++i)
    {
        // From 8193 to 11265 bytes: above half the ring, so each upload is streamed. The changing
        // sizes make the wrap fall at different places in the records.
        const size_t size = kRing / 2 + 1 + static_cast<size_t>(i % 7) * 512;
        // The same vector is refilled on the next pass without a Finish, so the client must have
        // taken all the bytes before UploadTexture2D returns. With 200 uploads the fill value
        // never repeats.
        data.assign(size, static_cast<uint8_t>(i));
        const TextureID texture = static_cast<TextureID>(100 + i);
        m_Client->UploadTexture2D(texture, 2, data.data(), data.size(), 16, 16, 4, 1, 0, 0, 0);
        // Small commands behind each block push the writer further round the ring while the render
        // thread may still be busy with the upload.
        for (int32_t j = 0; j < 20; ++j)
            m_Client->SetViewport({j, i, 4, 4});
        expected.push_back({texture, size, static_cast<uint8_t>(i)});
    }
    m_Client->Finish();
    EXPECT_TRUE(device->uploads == expected);
}

TEST_F(GfxCommandStream, UnknownCodesAreReportedWithThePreviousCommand)
{
    // The first three are among the reserved numbers that the unit test above refuses.
    for (const uint32_t code : {10002u, 10106u, 10166u, 10000u, 10181u})
    {
        LogCapture capture;
        NullGfxDevice device;
        device.SetCommandLogEnabled(true);
        HandMadeStream stream;
        // A known command first, so that the message has a previous one to name: its code is the
        // 10003 in the expected text.
        WriteGfxCommand<kGfxCommandSetFrameResourceCount>(stream.Writer(), int32_t(3));
        // A bare code with nothing after it. The stream has no quit either, so the worker stops at
        // its end.
        WriteGfxUnit<uint32_t>(stream.Writer(), code);
        Replay(stream.Reader(), device, m_Worker);
        const std::string expected = Format("Gfx command not handled: %u (Last command: 10003)", code).c_str();
        EXPECT_EQ(LogCapture::Count(expected), 1) << code;
        EXPECT_EQ(m_Worker->GetLastCommand(), code) << "the unknown code becomes the last command";
        // Only the known command reached the device.
        ASSERT_EQ(device.GetCommandLog().size(), 1u);
        DropWorker();
    }
}

TEST_F(GfxCommandStream, TheRingIsReleasedAtEvery128thCommand)
{
    // Commands that release nothing themselves, the last one the quit.
    struct Case
    {
        // Counts the quit as well, so 128 means 127 ordinary commands and then the quit.
        int32_t commands;
        int64_t releases;
    };
    // One release for each full 128 commands: 127 give none, 255 still one, and 256 the second,
    // with the quit itself as the 256th.
    for (const Case& c : {Case{127, 0}, Case{128, 1}, Case{255, 1}, Case{256, 2}})
    {
        NullGfxDevice device;
        // Writer and reader share this thread, so everything must fit before the reading starts.
        // At most 255 commands of 8 bytes and the quit make 2044 bytes, far below the ring's size.
        ThreadedStreamBuffer ring(ThreadedStreamBuffer::kModeThreaded, 64 * 1024);
        for (int32_t i = 0; i < c.commands - 1; ++i)
            WriteGfxCommand<kGfxCommandSetFrameResourceCount>(ring, int32_t(i));
        WriteGfxCommand<kGfxCommandQuit>(ring);
        // Must come before the replay: once the worker is reading on this thread, nothing else
        // could submit what was written.
        ring.WriteSubmitData();
        Replay(ring, device, m_Worker);
        EXPECT_EQ(m_Worker->GetPeriodicReleaseCount(), c.releases) << c.commands << " commands";
        DropWorker();
    }
}

TEST_F(GfxCommandStream, BufferWritesOutsideTheBufferFailAlsoWhenTheSumWraps)
{
    struct Case
    {
        uint64_t offset;
        bool written;
    };
    // The buffer has 64 bytes and the write 8. 56 + 8 just fits and 60 + 8 = 68 does not. The last
    // offset is 2^64 - 4, whose sum wraps round to 4, so a check of the sum alone would let it
    // through.
    for (const Case& c : {Case{56, true}, Case{60, false}, Case{~uint64_t(0) - 3, false}})
    {
        LogCapture capture;
        NullGfxDevice device;
        device.SetCommandLogEnabled(true);
        auto* proxy = KORVA_NEW(ThreadedBuffer, MemLabel::GfxThread, GfxBuffer::Kind::Vertex);
        const uint8_t data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
        HandMadeStream stream;
        WriteGfxCommand<kGfxCommandCreateVertexBuffer>(stream.Writer(), proxy);
        WriteGfxCommand<kGfxCommandUpdateBuffer>(stream.Writer(), GfxCmdUpdateBuffer{proxy, 0, 0, 64, 0, 0});
        WriteGfxCommand<kGfxCommandBufferWrite>(stream.Writer(), GfxCmdBufferWrite{proxy, c.offset, sizeof(data)});
        // The bytes follow the command even when the range is refused. The worker has to step over
        // them, or it would take data for the next code and never reach the deletion.
        WriteGfxBytes(stream.Writer(), data, sizeof(data));
        // The proxy goes with this command, so the test does not delete it.
        WriteGfxCommand<kGfxCommandDeleteBuffer>(stream.Writer(), proxy);
        WriteGfxCommand<kGfxCommandQuit>(stream.Writer());
        Replay(stream.Reader(), device, m_Worker);
        EXPECT_EQ(LogCapture::Count("Illegal offset/size in BeginBufferWrite()"), c.written ? 0 : 1) << c.offset;
        EXPECT_EQ(device.GetCallCount(GfxDeviceCall::BeginBufferWrite), c.written ? 1 : 0) << c.offset;
        EXPECT_EQ(device.GetCallCount(GfxDeviceCall::DeleteBuffer), 1) << "the proxy is gone with its buffer";
        DropWorker();
    }
}

TEST_F(GfxCommandStream, NullTargetsBindTheBackBufferAndUnmadePoseBuffersOnlyGo)
{
    CapturingNullDevice device;
    RenderSurfaceBase* color = device.AllocRenderSurface(true);
    RenderSurfaceBase* depth = device.AllocRenderSurface(false);
    device.SetBackBufferColorDepthSurface(color, depth);
    // A client record whose real surface was never made.
    ClientRenderSurface unmade = {};
    // No creation command is written for it, so the proxy never gets a real pose buffer. The
    // delete command still has to free the proxy itself.
    auto* pose = KORVA_NEW(ThreadedGPUSkinPoseBuffer, MemLabel::GfxThread);
    HandMadeStream stream;
    RenderTargetSetup setup = {};
    // One colour target whose pointer stays null. The depth target is not null but leads to no
    // real surface, and both must end at the back buffer.
    setup.colorCount = 1;
    setup.depth = &unmade;
    WriteGfxCommand<kGfxCommandSetRenderTargets>(stream.Writer(), setup);
    WriteGfxCommand<kGfxCommandDeleteGPUSkinPoseBuffer>(stream.Writer(), pose);
    WriteGfxCommand<kGfxCommandQuit>(stream.Writer());
    Replay(stream.Reader(), device, m_Worker);
    EXPECT_EQ(device.lastSetup.color[0], device.GetBackBufferColorSurface());
    EXPECT_EQ(device.lastSetup.depth, device.GetBackBufferDepthSurface());
    EXPECT_EQ(device.GetCallCount(GfxDeviceCall::DeleteGPUSkinPoseBuffer), 0) << "no real pose buffer to delete";
    device.DeallocRenderSurface(color);
    device.DeallocRenderSurface(depth);
}

TEST_F(GfxCommandStream, NothingIsReadAfterTheQuit)
{
    NullGfxDevice device;
    device.SetCommandLogEnabled(true);
    HandMadeStream stream;
    WriteGfxCommand<kGfxCommandSetFrameResourceCount>(stream.Writer(), int32_t(1));
    WriteGfxCommand<kGfxCommandQuit>(stream.Writer());
    // Would set the count to 2 if the worker read on, so a count of 1 at the end proves that it
    // stopped.
    WriteGfxCommand<kGfxCommandSetFrameResourceCount>(stream.Writer(), int32_t(2));
    Replay(stream.Reader(), device, m_Worker);
    EXPECT_EQ(m_Worker->GetLastCommand(), static_cast<uint32_t>(kGfxCommandQuit));
    EXPECT_EQ(m_Worker->GetExecutedCount(kGfxCommandSetFrameResourceCount), 1);
    EXPECT_EQ(device.GetFrameResourceCount(), 1);
}

TEST_F(GfxCommandStream, ACopiedSheetIsRebuiltAsItWasSent)
{
    GfxDeviceClient& client = Recorded();
    ShaderPropertySheet sheet(MemLabel::TempAlloc);
    FastPropertyName scale, color, tint, texture;
    scale.Init("_Scale");
    sheet.SetFloat(scale.index, 0, 2.5f);
    color.Init("_Color");
    tint.Init("_Tint");
    texture.Init("_MainTex");
    sheet.SetVector(color.index, ShaderVector4f{1, 2, 3, 4}, 0);
    Matrix4x4f matrix;
    matrix.SetIdentity();
    // One value of each kind goes into the sheet (float, vector, matrix and texture), so each has
    // to survive the trip.
    sheet.SetMatrix(tint.index, matrix, 0);
    sheet.SetTextureWithID(texture.index, 42, 2, 0);
    // Comes after the last value is set, so that the hash covers them all.
    sheet.ComputeHash();
    client.SetShaderPropertiesCopied(sheet);
    // A copy of the recording that outlives the open level. The read-only stream below points into
    // it, so it must also last until the replay is over.
    const std::vector<uint8_t> bytes = RecordedBytes(client);
    client.CloseRecordingLevelForTests();

    NullGfxDevice device;
    device.SetCommandLogEnabled(true);
    ThreadedStreamBuffer stream;
    stream.CreateReadOnly(bytes.data(), static_cast<uint32_t>(bytes.size()));
    Replay(stream, device, m_Worker);
    // The expected bytes come from the original sheet in its flat form, so the comparison covers
    // the rebuilt sheet's whole content and not single values.
    std::vector<uint8_t> flat(sheet.GetFlatSize());
    sheet.CopyToFlat(flat.data());
    ASSERT_EQ(device.GetCommandLog().size(), 1u);
    EXPECT_EQ(device.GetCommandLog()[0].call, GfxDeviceCall::SetShaderPropertiesCopied);
    EXPECT_EQ(device.GetCommandLog()[0].arguments, flat);
}
