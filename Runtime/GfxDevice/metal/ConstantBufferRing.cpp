/*
 * Hands out constant buffer memory from a ring of large buffers, one aligned block at a time.
 * BeginFrame moves to a free buffer, and BeginLayout, AddConstantBuffer for each buffer and
 * EndLayout then lay out a block, in that order. The caller writes through BlockAddress, binds,
 * and calls CopyBlockForward after the draw. EndFrame counts free slots and now and then shrinks
 * the ring. m_Used, m_Offsets and m_BlockSize together give each address.
 */
#include "Runtime/GfxDevice/metal/ConstantBufferRing.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "Platform/Metal/MetalDevice.h"
#include "Runtime/GfxDevice/metal/MetalCommandState.h"

ConstantBufferRing::ConstantBufferRing(MTLDevice* device, const std::atomic<int32_t>* frameNumber,
                                       const std::atomic<int32_t>* completedFrame)
    : m_Device(device), m_FrameNumber(frameNumber), m_CompletedFrame(completedFrame)
{
    Reset();
}

ConstantBufferRing::~ConstantBufferRing()
{
    Reset();
}

void ConstantBufferRing::Reset()
{
    for (MTLBuffer*& buffer : m_Buffers)
    {
        MTLRelease(buffer);
        buffer = nullptr;
    }
    std::fill(std::begin(m_LastUseFrame), std::end(m_LastUseFrame), 0);
    ClearLayout();
    m_Used = 0;
    m_RingSize = 4;
    m_Contents = nullptr;
    m_Current = 0;
    m_ChecksSinceTrim = 0;
    m_MinimumReusable = kMaxBuffers;
}

void ConstantBufferRing::ClearLayout()
{
    std::memset(m_Offsets, 0, sizeof(m_Offsets));
    // With the size back at 0, a following BeginLayout does not move m_Used on.
    m_BlockSize = 0;
}

void ConstantBufferRing::BeginFrame()
{
    NextBuffer();
    ClearLayout();
}

void ConstantBufferRing::NextBuffer()
{
    const int32_t next = (m_Current + 1) % m_RingSize;
    const int32_t frame = m_FrameNumber->load(std::memory_order_relaxed);
    // The acquire load pairs with the completion side. A slot last used in frame 9 is free once
    // the completed frame is 9 or more; otherwise a new buffer goes in at this position.
    if (m_Buffers[next] == nullptr || m_LastUseFrame[next] > m_CompletedFrame->load(std::memory_order_acquire))
        InsertBuffer(next);
    m_Current = next;
    m_LastUseFrame[next] = frame;
    m_Contents = static_cast<uint8_t*>(m_Buffers[next]->contents());
    m_Used = 0;
}

void ConstantBufferRing::InsertBuffer(int32_t at)
{
    // A busy slot is passed by: the slots from it on move up one. At 64 the
    // slot's buffer is replaced; committed work keeps the old one alive.
    if (m_Buffers[at] != nullptr && m_RingSize < kMaxBuffers)
    {
        // Runs from the top down so that no entry is overwritten before it has moved. With 4 slots
        // and at = 2, slots 2 and 3 move to 3 and 4 and the ring has 5.
        for (int32_t i = m_RingSize; i > at; --i)
        {
            m_Buffers[i] = m_Buffers[i - 1];
            m_LastUseFrame[i] = m_LastUseFrame[i - 1];
        }
        m_Buffers[at] = nullptr;
        ++m_RingSize;
    }
    MTLRelease(m_Buffers[at]);
    m_Buffers[at] = m_Device->newBufferWithLength_options(kBufferSize, 0);
    m_Buffers[at]->setLabel("ConstBuffer_" + std::to_string(m_FrameNumber->load(std::memory_order_relaxed)));
}

void ConstantBufferRing::RemoveBuffer(int32_t at)
{
    MTLRelease(m_Buffers[at]);
    for (int32_t i = at; i + 1 < m_RingSize; ++i)
    {
        m_Buffers[i] = m_Buffers[i + 1];
        m_LastUseFrame[i] = m_LastUseFrame[i + 1];
    }
    m_Buffers[m_RingSize - 1] = nullptr;
    m_LastUseFrame[m_RingSize - 1] = 0;
    --m_RingSize;
    // Slots above the removed one moved down, so the index follows its buffer: removing slot 0
    // while slot 3 is current makes it 2.
    if (at < m_Current)
        --m_Current;
}

int32_t ConstantBufferRing::CountReusable() const
{
    const int32_t completed = m_CompletedFrame->load(std::memory_order_acquire);
    int32_t count = 0;
    for (int32_t step = 0; step < m_RingSize; ++step)
    {
        const int32_t slot = (m_Current + step) % m_RingSize;
        if (m_Buffers[slot] != nullptr && m_LastUseFrame[slot] <= completed)
            ++count;
    }
    return count;
}

void ConstantBufferRing::EndFrame()
{
    // Keeps the lowest count of the whole period, so a single busy frame is enough to hold back
    // the trim.
    m_MinimumReusable = std::min(m_MinimumReusable, CountReusable());
    if (++m_ChecksSinceTrim < 60)
        return;
    if (m_MinimumReusable >= 2)
    {
        // A minimum of 10 removes 3 slots, a minimum of 2 removes 1. They are taken right after
        // the current slot, where the ring's oldest use lies.
        const int32_t remove = std::max(1, (m_MinimumReusable - 1) / 3);
        for (int32_t i = 0; i < remove && m_RingSize > 1; ++i)
            RemoveBuffer((m_Current + 1) % m_RingSize);
    }
    m_ChecksSinceTrim = 0;
    m_MinimumReusable = kMaxBuffers;
}

void ConstantBufferRing::BeginLayout()
{
    // Steps past the previous block, which the GPU may still read, before its size is cleared.
    m_Used += m_BlockSize;
    ClearLayout();
}

void ConstantBufferRing::AddConstantBuffer(int32_t stage, int32_t size, int32_t bindIndex)
{
    m_Offsets[stage][bindIndex] = m_BlockSize;
    // Rounds up to 64: sizes 100 and 20 get offsets 0 and 128, and the block ends at 192.
    m_BlockSize = (m_BlockSize + size + 63) & ~63;
}

void ConstantBufferRing::EndLayout()
{
    m_BlockSize = (m_BlockSize + 63) & ~63;
    // A block never spans two buffers. The offsets are relative to the block, so they stay valid
    // when NextBuffer sets m_Used to 0.
    if (m_Used + m_BlockSize > kBufferSize)
        NextBuffer();
}

void ConstantBufferRing::BindConstantBuffer(MetalCommandState& state, int32_t stage, int32_t bindIndex)
{
    const uint64_t offset = static_cast<uint64_t>(m_Used + m_Offsets[stage][bindIndex]);
    if (stage == 1 && state.renderEncoder != nullptr)
        state.renderEncoder->setVertexBuffer_offset_atIndex(m_Buffers[m_Current], offset, static_cast<uint64_t>(bindIndex));
    else if (stage == 2 && state.renderEncoder != nullptr)
        state.renderEncoder->setFragmentBuffer_offset_atIndex(m_Buffers[m_Current], offset, static_cast<uint64_t>(bindIndex));
    else if ((stage == 0 || stage > 2) && state.computeEncoder != nullptr)
        state.computeEncoder->setBuffer_offset_atIndex(m_Buffers[m_Current], offset, static_cast<uint64_t>(bindIndex));
}

void ConstantBufferRing::CopyBlockForward()
{
    if (m_BlockSize == 0)
        return;
    const uint8_t* from = m_Contents + m_Used;
    m_Used += m_BlockSize;
    // With 192-byte blocks, m_Used = 524160 leaves 128 bytes, so the block goes to the start of
    // the next buffer.
    if (m_Used + m_BlockSize > kBufferSize)
    {
        // The old buffer stays alive through the copy.
        MTLBuffer* old = MTLRetain(m_Buffers[m_Current]);
        NextBuffer();
        std::memcpy(m_Contents, from, static_cast<size_t>(m_BlockSize));
        MTLRelease(old);
        return;
    }
    std::memmove(m_Contents + m_Used, from, static_cast<size_t>(m_BlockSize));
}
