#pragma once

#include "Runtime/GfxDevice/CallInAutoreleasePool.h"

class MTLCommandBuffer;
class MTLCommandQueue;
class MTLComputeCommandEncoder;
class MTLRenderCommandEncoder;
class MTLRenderPassDescriptor;

// The Metal device's current command buffer and encoders, strong references,
// nil when absent. At most one of the render and compute encoders is open;
// blit encoders are never kept. Only the thread that owns the device.
struct MetalCommandState
{
    MetalCommandState() = default;
    MetalCommandState(const MetalCommandState&) = delete;
    MetalCommandState& operator=(const MetalCommandState&) = delete;
    ~MetalCommandState();

    // Takes a command buffer from the queue (releasing any previous one) and
    // enqueues it, which reserves its place in the queue's order.
    void NewCommandBuffer(MTLCommandQueue* queue);
    // Ends an open compute encoder, commits, waits when asked and drops the
    // command buffer. The render encoder was ended before.
    void Commit(bool wait);
    void EndComputeEncoder();
    void BeginRenderEncoder(MTLRenderPassDescriptor* descriptor);
    void EndRenderEncoder();
    // The compute encoder, retained and autoreleased; nil when none.
    MTLComputeCommandEncoder* GetComputeEncoder();

    MTLCommandBuffer* commandBuffer = nullptr;
    MTLRenderCommandEncoder* renderEncoder = nullptr;
    MTLComputeCommandEncoder* computeEncoder = nullptr;
    MTLRenderPassDescriptor* passDescriptor = nullptr;
};
