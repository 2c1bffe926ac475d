#pragma once

#include <atomic>
#include <cstdint>

class MTLBuffer;
class MTLDevice;
struct MetalCommandState;

// The per-frame ring of 524,288-byte shared buffers that all constant data of
// the Metal device's draws goes into. A draw's constant buffers sit in one
// 64-byte aligned block at `used`; after the draw the block is copied forward,
// so the next draw starts from the same values while the GPU reads the old
// copy. A slot is reused once the GPU completed the frame that last wrote it;
// the ring grows when none is free and sheds slots every 60 checks. Only the
// owning thread; the completed frame number comes from completion handlers.
class ConstantBufferRing
{
public:
    static constexpr int32_t kBufferSize = 524288;
    static constexpr int32_t kMaxBuffers = 64;
    static constexpr int32_t kStages = 6;
    static constexpr int32_t kBindIndices = 31;

    ConstantBufferRing(MTLDevice* device, const std::atomic<int32_t>* frameNumber, const std::atomic<int32_t>* completedFrame);
    ConstantBufferRing(const ConstantBufferRing&) = delete;
    ConstantBufferRing& operator=(const ConstantBufferRing&) = delete;
    ~ConstantBufferRing();

    void BeginFrame();
    void EndFrame();
    void BeginLayout();
    void AddConstantBuffer(int32_t stage, int32_t size, int32_t bindIndex);
    void EndLayout();
    // Binds the current buffer at the block's offset of that constant buffer:
    // stage 1 to the vertex function, 2 to the fragment function, 0 (compute)
    // and the others to the kernel.
    void BindConstantBuffer(MetalCommandState& state, int32_t stage, int32_t bindIndex);
    void CopyBlockForward();
    void NextBuffer();
    void Reset();

    // Where a stage's constant buffer of the current block is written.
    uint8_t* BlockAddress(int32_t stage, int32_t bindIndex) const { return m_Contents + m_Used + m_Offsets[stage][bindIndex]; }
    int32_t Used() const { return m_Used; }
    int32_t BlockSize() const { return m_BlockSize; }
    int32_t RingSize() const { return m_RingSize; }
    int32_t Current() const { return m_Current; }
    MTLBuffer* CurrentBuffer() const { return m_Buffers[m_Current]; }
    int32_t Offset(int32_t stage, int32_t bindIndex) const { return m_Offsets[stage][bindIndex]; }

private:
    void InsertBuffer(int32_t at);
    void RemoveBuffer(int32_t at);
    int32_t CountReusable() const;
    void ClearLayout();

    MTLDevice* m_Device;
    const std::atomic<int32_t>* m_FrameNumber;
    const std::atomic<int32_t>* m_CompletedFrame;
    int32_t m_Used = 0;
    int32_t m_Offsets[kStages][kBindIndices] = {};
    int32_t m_BlockSize = 0;
    MTLBuffer* m_Buffers[kMaxBuffers] = {};
    int32_t m_RingSize = 4;
    uint8_t* m_Contents = nullptr;
    int32_t m_Current = 0;
    int32_t m_LastUseFrame[kMaxBuffers] = {};
    int32_t m_ChecksSinceTrim = 0;
    int32_t m_MinimumReusable = kMaxBuffers;
};
