/*
 * Ends a frame and limits how many the GPU may have pending: with four uncompleted, the fifth call
 * blocks in Wait until a completion handler returns a slot.
 */
#include "Runtime/GfxDevice/metal/MetalFrames.h"

#include "Platform/Metal/MetalDevice.h"
#include "Runtime/GfxDevice/metal/ConstantBufferRing.h"
#include "Runtime/GfxDevice/metal/MetalCommandState.h"

MetalFrameCounters::MetalFrameCounters()
{
    // Count 0, then one unit per admitted frame.
    for (int32_t i = 0; i < kMaxFramesInFlight; ++i)
        framesInFlight.Release(1);
}

void PresentMetalFrame(MetalCommandState& state, ConstantBufferRing& ring, MetalFrameCounters& counters)
{
    ring.EndFrame();
    counters.framesInFlight.Wait();
    if (state.commandBuffer != nullptr)
    {
        // Read now and captured by value, because the counter may have moved on when the handler
        // runs. The counters are captured by pointer and must outlive it.
        const int32_t frame = counters.frameNumber.load(std::memory_order_acquire);
        MetalFrameCounters* target = &counters;
        state.commandBuffer->addCompletedHandler(
            [target, frame](MTLCommandBuffer*)
            {
                target->completedFrame.store(frame, std::memory_order_release);
                target->framesInFlight.Release(1);
            });
    }
    else
        counters.framesInFlight.Release(1);
    state.Commit(false);
}
