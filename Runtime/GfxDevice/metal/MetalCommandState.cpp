/*
 * Tracks the command buffer being recorded and the encoder open on it. NewCommandBuffer comes
 * first, encoders then begin and end, and Commit submits the buffer and leaves none current until
 * NewCommandBuffer runs again.
 */
#include "Runtime/GfxDevice/metal/MetalCommandState.h"

#include "Platform/Metal/MetalDevice.h"

MetalCommandState::~MetalCommandState()
{
    MTLRelease(renderEncoder);
    MTLRelease(computeEncoder);
    MTLRelease(passDescriptor);
    MTLRelease(commandBuffer);
}

void MetalCommandState::NewCommandBuffer(MTLCommandQueue* queue)
{
    MTLAssign(commandBuffer, queue != nullptr ? queue->commandBuffer() : nullptr);
    if (commandBuffer != nullptr)
        commandBuffer->enqueue();
}

void MetalCommandState::Commit(bool wait)
{
    // Metal requires encoding to have ended before its buffer is committed. This runs ahead of the
    // null test, so a compute encoder is closed even without a command buffer.
    EndComputeEncoder();
    if (commandBuffer == nullptr)
        return;
    commandBuffer->commit();
    if (wait)
        commandBuffer->waitUntilCompleted();
    MTLAssign(commandBuffer, static_cast<MTLCommandBuffer*>(nullptr));
}

void MetalCommandState::EndComputeEncoder()
{
    if (computeEncoder == nullptr)
        return;
    computeEncoder->endEncoding();
    MTLAssign(computeEncoder, static_cast<MTLComputeCommandEncoder*>(nullptr));
}

void MetalCommandState::BeginRenderEncoder(MTLRenderPassDescriptor* descriptor)
{
    MTLAssign(passDescriptor, descriptor);
    MTLAssign(renderEncoder, commandBuffer != nullptr ? commandBuffer->renderCommandEncoderWithDescriptor(descriptor) : nullptr);
}

void MetalCommandState::EndRenderEncoder()
{
    MTLAssign(passDescriptor, static_cast<MTLRenderPassDescriptor*>(nullptr));
    if (renderEncoder == nullptr)
        return;
    // Metal demands endEncoding before an encoder's last reference goes, hence this order.
    renderEncoder->endEncoding();
    MTLAssign(renderEncoder, static_cast<MTLRenderCommandEncoder*>(nullptr));
}

MTLComputeCommandEncoder* MetalCommandState::GetComputeEncoder()
{
    if (computeEncoder == nullptr)
        return nullptr;
    // The retain balances the autorelease, so the result stays valid after EndComputeEncoder until
    // the pool drains.
    computeEncoder->retain();
    computeEncoder->autorelease();
    return computeEncoder;
}
