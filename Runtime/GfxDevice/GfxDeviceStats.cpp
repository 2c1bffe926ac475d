/*
 * Keeps the cost counters of a frame and the memory estimate for the screen. Draws add to the
 * counters, ResetFrame clears them for the next frame, and the copy methods move them between
 * records in two groups, split by the thread that produces them. A new per-frame counter therefore
 * needs a line in ResetFrame and in the copy method of its group.
 */
#include "Runtime/GfxDevice/GfxDeviceStats.h"

#include <algorithm>
#include <cstring>

void GfxDeviceStats::SetScreenParams(int32_t width, int32_t height, int32_t backBytes, int32_t frontBytes, int32_t depthBytes,
                                     int32_t samples)
{
    screenWidth = width;
    screenHeight = height;
    if (backBytes >= 0)
        backBytesPerPixel = backBytes;
    if (frontBytes >= 0)
        frontBytesPerPixel = frontBytes;
    if (depthBytes >= 0)
        depthBytesPerPixel = depthBytes;
    if (samples >= 0)
        antiAliasing = samples;
    // Back and depth buffers are paid per sample, the front buffer once, and antiAliasing 0 counts
    // as one sample. At 64 by 64 with 4 bytes each, 4 samples give 4096 * (4 + 4 * 8) = 147456.
    screenBytes = width * height * (frontBytesPerPixel + std::max(antiAliasing, 1) * (backBytesPerPixel + depthBytesPerPixel));
}

int32_t GetPrimitiveCount(int32_t count, int32_t topology)
{
    switch (topology)
    {
    case kPrimitiveTriangles:
        return count / 3;
    case kPrimitiveTriangleStrip:
        return count - 2;
    case kPrimitiveQuads:
        // Dividing first drops an incomplete quad: 10 indices make 2 quads, so 4 triangles.
        return (count / 4) * 2;
    case kPrimitiveLines:
        return count / 2;
    case kPrimitiveLineStrip:
        return count - 1;
    case kPrimitivePoints:
        return count;
    default:
        return 0;
    }
}

void GfxDeviceStats::AddDrawBuffers(const DrawBuffersRange* ranges, int32_t rangeCount)
{
    ++batches;
    for (int32_t i = 0; i < rangeCount; ++i)
    {
        const DrawBuffersRange& range = ranges[i];
        const int32_t instances = range.instanceCount == 0 ? 1 : static_cast<int32_t>(range.instanceCount);
        // An index count of 0 marks a draw without indices, whose primitives come from the vertex
        // count.
        const int32_t count = static_cast<int32_t>(range.indexCount != 0 ? range.indexCount : range.vertexCount);
        // With 36 triangle indices, 24 vertices and 3 instances this is 12 * 3 = 36 primitives,
        // and 72 vertices are added below.
        const int32_t drawn = GetPrimitiveCount(count, range.topology) * instances;
        ++drawCalls;
        primitives += drawn;
        primitivesAlt += drawn;
        vertices += static_cast<int32_t>(range.vertexCount) * instances;
    }
}

// The grab count is also left alone, as it is not reset per frame.
void GfxDeviceStats::ResetFrame()
{
    renderTargetSwitches = 0;
    bufferUploads0 = bufferUploadBytes0 = bufferUploads1 = bufferUploadBytes1 = 0;
    batches = drawCalls = primitives = primitivesAlt = vertices = 0;
    dynamicBatches = dynamicBatchedMeshes = dynamicBatchedPrimitives = dynamicBatchedVertices = 0;
    std::memset(furtherCounters, 0, sizeof(furtherCounters));
    setPassCalls = 0;
    counter64 = dynamicBatchingTicks = furtherWord64 = 0;
    mainThreadCounter = 0;
    mainThreadCounters64[0] = mainThreadCounters64[1] = 0;
    clearTicks = 0;
    std::memset(frameCounters64, 0, sizeof(frameCounters64));
}

void GfxDeviceStats::CopyCountersFrom(const GfxDeviceStats& o)
{
    // Shares the render-thread list so the two copies cannot drift apart. Screen parameters,
    // render texture bytes and the frame start time stay those of this record.
    CopyRenderThreadCountersFrom(o);
    // The main-thread group.
    mainThreadCounter = o.mainThreadCounter;
    mainThreadCounters64[0] = o.mainThreadCounters64[0];
    mainThreadCounters64[1] = o.mainThreadCounters64[1];
    clearTicks = o.clearTicks;
    mainThreadFrameTime = o.mainThreadFrameTime;
}

// Leaves the main-thread counters, clear ticks and main-thread frame time untouched, so a client's
// own values survive taking over the render thread's numbers.
void GfxDeviceStats::CopyRenderThreadCountersFrom(const GfxDeviceStats& o)
{
    renderTargetSwitches = o.renderTargetSwitches;
    bufferUploads0 = o.bufferUploads0;
    bufferUploadBytes0 = o.bufferUploadBytes0;
    bufferUploads1 = o.bufferUploads1;
    bufferUploadBytes1 = o.bufferUploadBytes1;
    batches = o.batches;
    drawCalls = o.drawCalls;
    primitives = o.primitives;
    primitivesAlt = o.primitivesAlt;
    vertices = o.vertices;
    dynamicBatches = o.dynamicBatches;
    dynamicBatchedMeshes = o.dynamicBatchedMeshes;
    dynamicBatchedPrimitives = o.dynamicBatchedPrimitives;
    dynamicBatchedVertices = o.dynamicBatchedVertices;
    std::memcpy(furtherCounters, o.furtherCounters, sizeof(furtherCounters));
    setPassCalls = o.setPassCalls;
    counter64 = o.counter64;
    dynamicBatchingTicks = o.dynamicBatchingTicks;
    furtherWord64 = o.furtherWord64;
    std::memcpy(frameCounters64, o.frameCounters64, sizeof(frameCounters64));
    renderThreadFrameTime = o.renderThreadFrameTime;
}
