/*
 * Exercises the parts of the Metal back end one by one: command state, frame pacing, the constant
 * buffer ring, buffer storage, rotating buffers, the vertex declaration cache and the device caps.
 * The tests play the GPU's part themselves. Some hold command buffer completions on the device and
 * let them go by count, so a blocked commit or present can be observed. Others hand the ring or
 * buffer a pair of frame counters and set them by hand, which makes the GPU lag or catch up
 * without submitting any work. Expected sizes, offsets and creation numbers are exact, so a change
 * in alignment, slot count or trim period shows up here.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "Platform/Foundation/AutoreleasePool.h"
#include "Platform/Metal/MetalDevice.h"
#include "Runtime/GfxDevice/metal/BufferMetal.h"
#include "Runtime/GfxDevice/metal/ConstantBufferRing.h"
#include "Runtime/GfxDevice/metal/MetalBufferStorage.h"
#include "Runtime/GfxDevice/metal/MetalCaps.h"
#include "Runtime/GfxDevice/metal/MetalCommandState.h"
#include "Runtime/GfxDevice/metal/MetalFrames.h"
#include "Runtime/GfxDevice/metal/VertexDeclarationMetal.h"
#include "Runtime/GfxDevice/metal/Tests/MetalTestDevice.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"

namespace
{
using MetalBackEnd = MetalTestDevice;

TEST_F(MetalBackEnd, CommandStateCommitsWithAndWithoutWaiting)
{
    const AutoreleasePool pool;
    MetalCommandState state;
    EXPECT_EQ(state.GetComputeEncoder(), nullptr);
    m_Device->SetHoldCompletions(true);

    state.NewCommandBuffer(m_Queue);
    // Commit clears state.commandBuffer, so the test keeps its own reference to read the status
    // afterwards and releases it at the end.
    MTLCommandBuffer* first = MTLRetain(state.commandBuffer);
    // Metal's own status values: 1 is enqueued, 2 committed, 4 completed.
    EXPECT_EQ(first->status(), 1u);
    state.Commit(false);
    EXPECT_EQ(state.commandBuffer, nullptr);
    EXPECT_EQ(first->status(), 2u);

    // Commit with wait returns only once the GPU completed both, in order.
    state.NewCommandBuffer(m_Queue);
    MTLCommandBuffer* second = MTLRetain(state.commandBuffer);
    state.computeEncoder = MTLRetain(state.commandBuffer->computeCommandEncoder());
    EXPECT_EQ(state.GetComputeEncoder(), state.computeEncoder);
    // Commit(true) blocks this thread, so the completions must be released from another one. It
    // takes two: the first buffer is still held and completes before the second. The sleep gives
    // Commit time to start waiting.
    std::thread releaser(
        [this]
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            m_Device->ReleaseCompletions(2);
        });
    state.Commit(true);
    EXPECT_EQ(second->status(), 4u);
    EXPECT_EQ(first->status(), 4u);
    EXPECT_EQ(state.computeEncoder, nullptr); // ended before the commit
    releaser.join();
    first->release();
    second->release();
}

struct Autoreleaser
{
    // A new... method returns an owned reference; autorelease passes it to the current pool, so
    // the buffer lives until that pool drains.
    void Make(MTLDevice* device) { device->newBufferWithLength_options(16, 0)->autorelease(); }
};

TEST_F(MetalBackEnd, CallInAutoreleasePoolFreesWhatTheCallAutoreleased)
{
    Autoreleaser object;
    CallInAutoreleasePool(object, &Autoreleaser::Make, m_Device);
    // Checked right after the call returns, so the pool must drain inside CallInAutoreleasePool
    // and not at some later point.
    EXPECT_EQ(MetalLiveObjects("MTLBuffer"), 0);
    EXPECT_EQ(AutoreleasePool::PendingCount(), 0u);
}

// Ten frames with completions held: four presents pass, the fifth waits until
// one completes; never more than four in flight.
TEST_F(MetalBackEnd, FramesInFlightStopAtFour)
{
    MetalCommandState state;
    MetalFrameCounters counters;
    // The ring gets the counters by address and BeginFrame takes no arguments, so the counters are
    // declared first and outlive it.
    ConstantBufferRing ring(m_Device, &counters.frameNumber, &counters.completedFrame);
    m_Device->SetHoldCompletions(true);
    std::atomic<int> presented{0};
    std::atomic<int> mostInFlight{0};
    // The fifth present blocks, so frames run on their own thread while this one acts as the GPU.
    std::thread frames(
        [&]
        {
            for (int frame = 0; frame < 10; ++frame)
            {
                const AutoreleasePool pool;
                counters.frameNumber.fetch_add(1);
                state.NewCommandBuffer(m_Queue);
                ring.BeginFrame();
                PresentMetalFrame(state, ring, counters);
                // The separate load and store lose no update because this thread is the sole
                // writer; the atomic is there for the reader.
                mostInFlight = std::max(mostInFlight.load(), m_Device->PendingCommandBuffers());
                ++presented;
            }
        });
    // Gives up after 2000 sleeps of a millisecond or more without reporting it; the expectation
    // that follows shows the shortfall.
    const auto waitFor = [&](int count)
    {
        for (int i = 0; i < 2000 && presented.load() < count; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    waitFor(4);
    // Leaves time for a present that should have been blocked to slip through and be counted.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(presented.load(), 4);
    m_Device->ReleaseCompletions(1);
    waitFor(5);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(presented.load(), 5);
    // With the earlier one this makes six completions, just what ten presents need beyond the four
    // initial slots. Fewer would leave the thread blocked and the join hanging.
    m_Device->ReleaseCompletions(5);
    frames.join();
    EXPECT_EQ(presented.load(), 10);
    EXPECT_LE(mostInFlight.load(), 4);
    // The last four frames are still held here; they have to complete before the wait for idle can
    // end.
    m_Device->ReleaseCompletions(4);
    m_Device->WaitUntilIdle();
    EXPECT_EQ(counters.completedFrame.load(), 10);
    // The GPU lagged four frames behind: the ring grew past its four slots.
    EXPECT_GT(ring.RingSize(), 4);
    EXPECT_EQ(counters.framesInFlight.count.load(), 4);
}

TEST_F(MetalBackEnd, APresentWithoutACommandBufferReturnsItsSlot)
{
    MetalCommandState state;
    MetalFrameCounters counters;
    ConstantBufferRing ring(m_Device, &counters.frameNumber, &counters.completedFrame);
    // Six calls exceed the four slots. No command buffer exists whose completion could give a slot
    // back, so if the present kept it, the fifth call would block.
    for (int i = 0; i < 6; ++i)
        PresentMetalFrame(state, ring, counters);
    EXPECT_EQ(counters.framesInFlight.count.load(), 4);
}

// Trims after 60 checks: at least 5 reusable slots drop one, 7 drop two.
TEST_F(MetalBackEnd, RingTrimsByTheFewestReusableSlots)
{
    struct Row
    {
        int32_t slots;
        int32_t dropped;
    };
    for (const Row row : {Row{5, 1}, Row{7, 2}, Row{1, 0}})
    {
        std::atomic<int32_t> frame{1}, completed{0};
        ConstantBufferRing ring(m_Device, &frame, &completed);
        // Grow to the row's slot count with the GPU behind, then let it catch up.
        ring.BeginFrame();
        // completed stays 0, so no slot in use becomes reusable and each further frame takes
        // another. Seven frames grow the ring to 7 slots, while one frame leaves it at the initial
        // 4.
        for (int32_t i = 1; i < row.slots; ++i)
        {
            frame = i + 1;
            ring.BeginFrame();
        }
        completed = frame.load();
        const int32_t size = ring.RingSize();
        ASSERT_EQ(size, std::max(4, row.slots));
        // The first 59 checks must leave the size alone; the 60th trims. For the row {7, 2} the
        // ring then goes from 7 slots to 5.
        for (int i = 0; i < 59; ++i)
            ring.EndFrame();
        EXPECT_EQ(ring.RingSize(), size);
        ring.EndFrame();
        // One slot with a buffer is below the two that a trim needs.
        EXPECT_EQ(size - ring.RingSize(), row.dropped) << row.slots;
    }
}

TEST_F(MetalBackEnd, BlocksCarryTheirValuesForward)
{
    std::atomic<int32_t> frame{1}, completed{0};
    ConstantBufferRing ring(m_Device, &frame, &completed);
    ring.BeginFrame();

    // No constant buffers: size 0, the copy forward changes nothing.
    ring.BeginLayout();
    ring.EndLayout();
    EXPECT_EQ(ring.BlockSize(), 0);
    ring.CopyBlockForward();
    EXPECT_EQ(ring.Used(), 0);

    ring.BeginLayout();
    ring.AddConstantBuffer(1, 100, 0);
    ring.AddConstantBuffer(2, 16, 3);
    ring.EndLayout();
    // The 100 bytes are padded to 128, where the second buffer starts; 128 + 16 = 144 is then
    // padded to 192.
    EXPECT_EQ(ring.BlockSize(), 192);
    EXPECT_EQ(ring.Offset(2, 3), 128);
    std::memset(ring.BlockAddress(1, 0), 0x11, 100);
    ring.CopyBlockForward();
    EXPECT_EQ(ring.Used(), 192);
    // Written after the copy, so it must land in the new block at 192 + 128 and leave the earlier
    // block as it was.
    ring.BlockAddress(2, 3)[0] = 0x22;
    const uint8_t* buffer = ring.CurrentBuffer()->Storage();
    EXPECT_EQ(std::memcmp(buffer, buffer + 192, 128), 0);
    EXPECT_EQ(buffer[192 + 128], 0x22);
    EXPECT_NE(buffer[128], 0x22);

    // A block that no longer fits moves to the next slot with its values.
    MTLBuffer* first = ring.CurrentBuffer();
    // Each copy advances by 192 bytes until the buffer is full; the loop ends when the ring
    // switches to another one.
    while (ring.CurrentBuffer() == first)
        ring.CopyBlockForward();
    EXPECT_EQ(ring.Used(), 0);
    EXPECT_EQ(ring.CurrentBuffer()->Storage()[0], 0x11);
    // 0x22 was set in the second block and not in the first, so finding it here shows that the
    // latest values are carried across buffers.
    EXPECT_EQ(ring.CurrentBuffer()->Storage()[128], 0x22);
}

TEST_F(MetalBackEnd, BufferStorageRecreatesOnlyWhenItMust)
{
    MetalBufferStorage storage;
    storage.Init();
    const uint8_t bytes[4] = {1, 2, 3, 4};
    EXPECT_EQ(storage.Update(*m_Device, false, bytes, 4), 4u);
    const uint32_t made = storage.buffer->CreationNumber();
    const uint8_t other[4] = {5, 6, 7, 8};
    storage.Update(*m_Device, false, other, 4);
    // Same size and no forced recreation: the bytes are replaced in place. The creation number
    // tells a new buffer from the old one even if the allocator reuses the address.
    EXPECT_EQ(storage.buffer->CreationNumber(), made);
    EXPECT_EQ(storage.buffer->Storage()[0], 5);
    storage.Update(*m_Device, false, nullptr, 8);
    EXPECT_EQ(storage.buffer->CreationNumber(), made + 1);
    // The size is still 8, so the flag alone causes this recreation.
    storage.Update(*m_Device, true, nullptr, 8);
    EXPECT_EQ(storage.buffer->CreationNumber(), made + 2);
    // Four bytes at offset 2 fill positions 2 to 5, so the last one, 4, is at position 5.
    storage.Write(bytes, 2, 4);
    EXPECT_EQ(storage.buffer->Storage()[5], 4);
    EXPECT_EQ(storage.mappedOffset, MetalBufferStorage::kUnmapped);
    EXPECT_EQ(static_cast<uint8_t*>(storage.Map(1, 2)), storage.buffer->Storage() + 1);
    EXPECT_EQ(storage.mappedLength, 2u);
}

TEST_F(MetalBackEnd, BuffersRotateOncePerFrameAndRenewBusySlots)
{
    std::atomic<int32_t> frame{1}, completed{0};
    BufferMetal buffer(GfxBuffer::Kind::Vertex, *m_Device, frame, completed);
    const uint8_t bytes[16] = {1, 2, 3};
    buffer.Update(0, 7, bytes, sizeof(bytes));
    EXPECT_EQ(MetalLiveObjects("MTLBuffer"), 1);
    EXPECT_EQ(buffer.CurrentIndex(), 0);
    EXPECT_EQ(buffer.GetBufferSize(), 16u);
    EXPECT_EQ(buffer.Tag(), 7);

    // Mode 2 without bytes: four buffers.
    buffer.Update(2, 0, nullptr, 64);
    EXPECT_EQ(MetalLiveObjects("MTLBuffer"), 4);
    const uint32_t first = buffer.Slot(0).buffer->CreationNumber();
    buffer.Update(2, 0, nullptr, 64); // same mode and size: kept
    EXPECT_EQ(buffer.Slot(0).buffer->CreationNumber(), first);

    // Frames 10 to 13 use four slots; two writes in one frame share one.
    frame = 10;
    void* a = buffer.BeginWrite(0, 8);
    void* b = buffer.BeginWrite(8, 8);
    EXPECT_EQ(static_cast<uint8_t*>(b), static_cast<uint8_t*>(a) + 8);
    static_cast<uint8_t*>(a)[0] = 0x5A;
    buffer.EndWrite();
    const int32_t slotOf10 = buffer.CurrentIndex();
    // Three more frames must each avoid the slot of frame 10, whose contents the GPU has not
    // finished with, as completed is still 0.
    for (int32_t f = 11; f <= 13; ++f)
    {
        frame = f;
        buffer.BeginWrite(0, 8);
        EXPECT_NE(buffer.CurrentIndex(), slotOf10);
    }
    struct Row
    {
        int32_t completedFrame;
        bool renewed;
    };
    // Frame 14 comes back to the slot last written in frame 10. With frame 9 completed the GPU may
    // still be reading it, so its buffer is replaced; with frame 10 completed the same buffer is
    // reused.
    for (const Row row : {Row{9, true}, Row{10, false}})
    {
        BufferMetal again(GfxBuffer::Kind::Index, *m_Device, frame, completed);
        again.Update(2, 0, nullptr, 64);
        int32_t slot10 = -1;
        uint32_t number10 = 0;
        for (int32_t f = 10; f <= 14; ++f)
        {
            frame = f;
            completed = f == 14 ? row.completedFrame : 0;
            uint8_t* at = static_cast<uint8_t*>(again.BeginWrite(0, 4));
            if (f == 10)
            {
                at[0] = 0x77;
                slot10 = again.CurrentIndex();
                number10 = again.CurrentSlot().buffer->CreationNumber();
            }
        }
        EXPECT_EQ(again.CurrentIndex(), slot10);
        EXPECT_EQ(again.CurrentSlot().buffer->CreationNumber() != number10, row.renewed) << row.completedFrame;
        EXPECT_EQ(again.CurrentSlot().buffer->Storage()[0], 0x77); // the copy keeps the contents
    }

    // Mode 2 to 1 recreates all four even at the same size.
    const uint32_t before = buffer.Slot(3).buffer->CreationNumber();
    buffer.Update(1, 0, nullptr, 64);
    EXPECT_NE(buffer.Slot(3).buffer->CreationNumber(), before);
    EXPECT_TRUE(buffer.IsDynamic());
}

TEST(MetalVertexDeclarations, OnePerLayoutHoldingItsCopy)
{
    VertexDeclarationCacheMetal cache;
    VertexChannelLayout layout = {};
    layout.channels[0] = {0, 0, 0, 3};
    layout.channels[2] = {0, 12, 2, 4};
    VertexDeclaration* first = cache.GetVertexDeclaration(layout);
    EXPECT_EQ(cache.GetVertexDeclaration(layout), first);
    EXPECT_EQ(std::memcmp(&AsVertexDeclarationMetal(first)->layout, &layout, sizeof(layout)), 0);
    // Changing the same local variable also shows that the cache compares against its own copy:
    // had it kept a reference to layout, the changed layout would still match the first
    // declaration.
    layout.channels[2].offset = 16;
    EXPECT_NE(cache.GetVertexDeclaration(layout), first);
}

TEST_F(MetalBackEnd, CapsFollowTheDevicesAnswers)
{
    struct Row
    {
        bool answersSampleCount;
        bool featureSet1;
        bool featureSet4;
        uint32_t mask;
    };
    // The three answers flip together, but each is seen through its own result: the sample query
    // in the masks, feature set 1 in formats 48 to 59, and feature set 4 in hasStoreAndResolve.
    for (const Row row : {Row{true, true, true, 0x14}, Row{false, false, false, 0x114}})
    {
        m_Device->SetAnswersSampleCountQuery(row.answersSampleCount);
        m_Device->SetFeatureSet(1, row.featureSet1);
        m_Device->SetFeatureSet(4, row.featureSet4);
        // Fresh caps for each row, so that formats enabled by the first cannot carry over into the
        // second, which expects them off.
        GraphicsCaps caps;
        InitializeMetalCaps(caps, *m_Device, 512);
        EXPECT_STREQ(caps.rendererString.c_str(), "Korva stand-in GPU");
        EXPECT_EQ(caps.msaaSampleMasks[0], row.mask);
        EXPECT_EQ(caps.msaaSampleMasksSRGB[22], row.mask);
        EXPECT_EQ(caps.msaaSampleMasksDepth[2], row.mask);
        EXPECT_EQ(caps.hasStoreAndResolve, row.featureSet4);
        for (int format = 48; format <= 59; ++format)
            EXPECT_EQ(caps.supportsTextureFormat[format], row.featureSet1) << format;
        // These formats are expected in both rows, so they must not depend on either feature set.
        for (int format : {30, 33, 41, 44, 45, 47})
            EXPECT_TRUE(caps.supportsTextureFormat[format]) << format;
        EXPECT_FALSE(caps.supportsTextureFormat[9]);
        EXPECT_TRUE(caps.supportsRenderTextureFormat[22]);
        EXPECT_EQ(caps.videoMemoryMB, 512.0f);
        EXPECT_TRUE(caps.usesReversedZBuffer);
        EXPECT_FALSE(caps.hasComputeShaders);
    }
}
} // namespace
