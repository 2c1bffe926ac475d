#pragma once

#include "Platform/Foundation/AutoreleasePool.h"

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

// Calls the member function on the object with the argument inside an
// autorelease pool: what the object autoreleases is freed when the call ends.
template <class Object, class Function, class Argument>
void CallInAutoreleasePool(Object& object, Function function, Argument&& argument)
{
    const AutoreleasePool pool;
    (object.*function)(static_cast<Argument&&>(argument));
}
