#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/metal/MetalBufferStorage.h"

class MTLDevice;

// A vertex or index buffer of the Metal device. A static buffer (mode 0) has
// one Metal buffer; a dynamic one four, moving to the next at its first write
// of a frame and renewing that slot, with a copy of its contents, when the GPU
// may still read it. Only modes 1 and 2 keep a buffer of the same length
// across updates. The thread that owns the device; the completed frame number
// comes from completion handlers.
class BufferMetal : public GfxBuffer
{
public:
    static constexpr int32_t kSlots = 4;

    BufferMetal(Kind kind, MTLDevice& device, const std::atomic<int32_t>& frameNumber, const std::atomic<int32_t>& completedFrame);

    void Update(int32_t mode, int32_t tag, const void* bytes, size_t size);
    void* BeginWrite(size_t offset, size_t size);
    void EndWrite();
    // Fresh storage of the buffer's size for the current slot; the old
    // contents go.
    void RenewCurrent();

    MetalBufferStorage& CurrentSlot() { return m_Slots[m_Current].storage; }
    int32_t CurrentIndex() const { return m_Current; }
    bool IsDynamic() const { return m_Dynamic; }
    int32_t Mode() const { return m_Mode; }
    int32_t Tag() const { return m_Tag; }
    const MetalBufferStorage& Slot(int32_t index) const { return m_Slots[index].storage; }

private:
    struct BufferSlot
    {
        MetalBufferStorage storage;
        int32_t rotationFrame = 0;
    };

    MTLDevice& m_Device;
    const std::atomic<int32_t>& m_FrameNumber;
    const std::atomic<int32_t>& m_CompletedFrame;
    int32_t m_Mode = 0;
    int32_t m_Tag = 0;
    BufferSlot m_Slots[kSlots];
    bool m_Dynamic = false;
    int32_t m_Current = 0;
    int32_t m_LastRotation = 0;
};
