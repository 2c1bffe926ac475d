#pragma once

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/metal/MetalBufferStorage.h"

class GfxDeviceMetal;
class MTLCommandBuffer;
class MTLComputePipelineState;
class MTLDevice;

// A compute buffer of the Metal device. With a counter word the counter is
// the Metal buffer's first 4 bytes and the data follows it. The command
// buffers last recorded to write the buffer or use its counter are waited for
// before the CPU touches it. The thread that owns the device.
struct ComputeBufferMetal
{
    ComputeBufferMetal(MTLDevice& device, uint64_t size, bool counter, ComputeBufferID identifier);
    ComputeBufferMetal(const ComputeBufferMetal&) = delete;
    ComputeBufferMetal& operator=(const ComputeBufferMetal&) = delete;
    ~ComputeBufferMetal() { Release(); }

    void WaitForWrites(GfxDeviceMetal& device);
    void WaitForCounterUse(GfxDeviceMetal& device);
    // Only for a buffer with a counter word.
    void SetCounter(GfxDeviceMetal& device, uint32_t value);
    // The bytes after the counter word.
    uint64_t DataSize() const;
    void Release();

    MetalBufferStorage storage;
    uint64_t dataOffset = 0;
    MTLCommandBuffer* writer = nullptr;
    MTLCommandBuffer* counterUser = nullptr;
    bool gpuWrite = false;
};

// Makes sure the GPU is done with the buffer's use by the command buffer:
// commits the current one early when that is the user.
void WaitForMetalBufferUse(ComputeBufferMetal& record, MTLCommandBuffer* commandBuffer, GfxDeviceMetal& device);
// The source's first 4 bytes to the destination's data at the offset, on a
// blit encoder of the current command buffer.
void CopyMetalBufferCounter(GfxDeviceMetal& device, ComputeBufferMetal& source, ComputeBufferMetal& destination, uint32_t offset);
// On the compute stage at byte 0; written records the current command buffer
// as the writer.
void BindComputeBufferMetal(GfxDeviceMetal& device, ComputeBufferID identifier, uint32_t index, bool written);
// On the vertex stage (stage 1) or the fragment stage at the data offset.
void BindComputeBufferToStage(GfxDeviceMetal& device, ComputeBufferID identifier, uint32_t index, int32_t stage);

// A compute kernel: its pipeline (a reference) and thread-group size. The
// device's ComputeProgram handles point at these.
struct ComputeProgramMetal
{
    MTLComputePipelineState* pipeline = nullptr;
    uint32_t threadGroupSize[3] = {};
};

// The lists UpdateComputeResources reads through its untyped arguments:
// textures (bind points' low 16 bits are the texture and sampler index),
// buffers, and random-write targets (bind point bit 31: a texture).
struct ComputeTextureListMetal
{
    uint32_t count = 0;
    const TextureID* textures = nullptr;
    const uint32_t* bindPoints = nullptr;
};
struct ComputeBufferListMetal
{
    uint32_t count = 0;
    const ComputeBufferID* buffers = nullptr;
    const uint32_t* bindPoints = nullptr;
};
struct ComputeRandomWriteListMetal
{
    uint32_t count = 0;
    const ComputeBufferID* buffers = nullptr;
    const TextureID* textures = nullptr;
    const uint32_t* bindPoints = nullptr;
};
constexpr uint32_t kComputeBindTexture = 0x80000000u;
