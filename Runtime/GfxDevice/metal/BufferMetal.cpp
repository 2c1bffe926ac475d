/*
 * Spreads a dynamic buffer over several slots, so that CPU writes of one frame and GPU reads of
 * earlier ones land in different Metal buffers. Update fills the slots, BeginWrite picks the slot
 * and hands out a pointer into it, and EndWrite ends that write. Both frame counters are held by
 * reference and must outlive the buffer.
 */
#include "Runtime/GfxDevice/metal/BufferMetal.h"

#include "Platform/Metal/MetalDevice.h"

BufferMetal::BufferMetal(Kind kind, MTLDevice& device, const std::atomic<int32_t>& frameNumber, const std::atomic<int32_t>& completedFrame)
    : GfxBuffer(kind), m_Device(device), m_FrameNumber(frameNumber), m_CompletedFrame(completedFrame)
{
    for (BufferSlot& slot : m_Slots)
        slot.storage.Init();
}

void BufferMetal::Update(int32_t mode, int32_t tag, const void* bytes, size_t size)
{
    // m_Mode still holds the previous mode here, so it may change only further down: 1 to 1 can
    // keep the buffer, 1 to 2 and 0 to 0 cannot.
    const bool forceNew = (mode != 1 && mode != 2) || mode != m_Mode;
    m_Dynamic = mode != 0;
    const int32_t slots = m_Dynamic ? kSlots : 1;
    for (int32_t k = 0; k < slots; ++k)
        SetBufferSize(static_cast<size_t>(m_Slots[k].storage.Update(m_Device, forceNew, bytes, size)));
    if (!m_Dynamic)
    {
        for (int32_t k = 1; k < kSlots; ++k)
        {
            MTLRelease(m_Slots[k].storage.buffer);
            m_Slots[k].storage.buffer = nullptr;
        }
        m_Current = 0;
    }
    m_Mode = mode;
    m_Tag = tag;
}

void* BufferMetal::BeginWrite(size_t offset, size_t size)
{
    const int32_t frame = m_FrameNumber.load(std::memory_order_relaxed);
    if (m_Dynamic && frame != m_LastRotation)
    {
        m_LastRotation = frame;
        m_Current = (m_Current + 1) % kSlots;
        BufferSlot& slot = m_Slots[m_Current];
        // A slot taken in frame 7 is reused as it is once frame 7 has completed; while the counter
        // says 6 it is replaced.
        if (slot.rotationFrame > m_CompletedFrame.load(std::memory_order_acquire) && slot.storage.buffer != nullptr)
        {
            // The GPU may still read this slot: a new buffer carrying its contents.
            MTLBuffer* old = slot.storage.buffer;
            slot.storage.buffer = NewMetalBuffer(m_Device, old->contents(), old->length());
            old->release();
        }
        slot.rotationFrame = frame;
    }
    MetalBufferStorage& storage = m_Slots[m_Current].storage;
    // With 256 bytes, offset 192 and size 64 pass; size 65 gives null.
    if (storage.buffer == nullptr || offset + size > storage.buffer->length())
        return nullptr;
    return storage.Map(offset, size);
}

void BufferMetal::EndWrite()
{
    m_Slots[m_Current].storage.Init();
}

void BufferMetal::RenewCurrent()
{
    MetalBufferStorage& storage = m_Slots[m_Current].storage;
    MTLRelease(storage.buffer);
    storage.buffer = NewMetalBuffer(m_Device, nullptr, GetBufferSize());
}
