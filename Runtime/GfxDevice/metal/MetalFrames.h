#pragma once

#include <atomic>
#include <cstdint>

#include "Runtime/Jobs/LightweightSemaphore.h"

class ConstantBufferRing;
struct MetalCommandState;

// The Metal back end's frame counters: the number of the frame being built
// (raised atomically at each frame start), the number of the newest frame the
// GPU completed (stored by completion handlers on the GPU's thread, hence
// atomic) and the semaphore that admits four frames in flight.
struct MetalFrameCounters
{
    static constexpr int32_t kMaxFramesInFlight = 4;

    MetalFrameCounters();
    MetalFrameCounters(const MetalFrameCounters&) = delete;
    MetalFrameCounters& operator=(const MetalFrameCounters&) = delete;

    std::atomic<int32_t> frameNumber{0};
    std::atomic<int32_t> completedFrame{0};
    LightweightSemaphore framesInFlight{kMaxFramesInFlight};
};

// The frame's end: the ring's trim check, a wait for a free frame slot, a
// completion handler that records the frame and returns the slot (or the slot
// at once when there is no command buffer), then the commit without waiting.
void PresentMetalFrame(MetalCommandState& state, ConstantBufferRing& ring, MetalFrameCounters& counters);
