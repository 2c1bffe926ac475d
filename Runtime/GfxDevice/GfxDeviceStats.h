#pragma once

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

// What a frame cost on the device. Every device holds the current record and
// a saved one; written only by the thread that executes the device.
class GfxDeviceStats
{
public:
    GfxDeviceStats() = default;
    virtual ~GfxDeviceStats() = default;
    GfxDeviceStats(const GfxDeviceStats&) = default;
    GfxDeviceStats& operator=(const GfxDeviceStats&) = default;

    // Stores width and height, and each of the four others unless negative;
    // then recomputes the screen bytes.
    virtual void SetScreenParams(int32_t width, int32_t height, int32_t backBytesPerPixel, int32_t frontBytesPerPixel,
                                 int32_t depthBytesPerPixel, int32_t antiAliasing);
    // Called on the render thread just before its counters are copied.
    virtual void BeforeSynchronize() {}

    // Counts one DrawBuffers call: a batch, and per range a draw call, its
    // primitives and vertices times its instances (0 counting as 1).
    void AddDrawBuffers(const DrawBuffersRange* ranges, int32_t rangeCount);
    // The frame-start reset: every per-frame counter, not the screen
    // parameters, the render texture bytes or the timing.
    void ResetFrame();
    // Copies the render-thread and main-thread groups from another record.
    void CopyCountersFrom(const GfxDeviceStats& other);
    // The render-thread group alone: what the threaded client takes from the
    // render thread's record.
    void CopyRenderThreadCountersFrom(const GfxDeviceStats& other);

    int32_t renderTargetSwitches = 0;
    int32_t bufferUploads0 = 0;
    int32_t bufferUploadBytes0 = 0;
    int32_t bufferUploads1 = 0;
    int32_t bufferUploadBytes1 = 0;
    int32_t batches = 0;
    int32_t drawCalls = 0;
    int32_t primitives = 0;
    int32_t primitivesAlt = 0;
    int32_t vertices = 0;
    int32_t dynamicBatches = 0;
    int32_t dynamicBatchedMeshes = 0;
    int32_t dynamicBatchedPrimitives = 0;
    int32_t dynamicBatchedVertices = 0;
    // Written by the render code of other subsystems and the Metal device.
    int32_t furtherCounters[8] = {};
    int32_t setPassCalls = 0;
    int64_t counter64 = 0;
    int64_t dynamicBatchingTicks = 0;
    int64_t furtherWord64 = 0;
    int32_t mainThreadCounter = 0;
    int64_t mainThreadCounters64[2] = {};
    // Platform ticks the cameras' clears took this frame (main thread).
    int64_t clearTicks = 0;

    int32_t screenWidth = 64;
    int32_t screenHeight = 64;
    int32_t frontBytesPerPixel = 4;
    int32_t backBytesPerPixel = 4;
    int32_t depthBytesPerPixel = 4;
    int32_t antiAliasing = 0;
    int32_t screenBytes = 64 * 64 * (4 + 1 * (4 + 4));
    int64_t renderTextureBytes = 0;
    int32_t grabCount = 0;
    int64_t frameCounters64[8] = {};

    double frameStartTime = 0.0;
    float mainThreadFrameTime = 0.0f;
    float renderThreadFrameTime = 0.0f;
    uint8_t timingActive = 0;
};

// Primitives of n indices (or vertices) drawn with a topology; integer division.
int32_t GetPrimitiveCount(int32_t count, int32_t topology);
