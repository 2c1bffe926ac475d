// On llvmpipe, in one run: a frame of 500 DynamicVBO chunks of 24 vertices
// of 24 bytes (taken, written, released) on the OpenGL ES device, against the
// same writes through raw glMapBufferRange / glFlushMappedBufferRange /
// glUnmapBuffer on one buffer, invalidated at the frame's first write.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "Runtime/GfxDevice/opengles/Benchmarks/GlesBenchDevice.h"
#include "Runtime/GfxDevice/opengles/Internal/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/GLESTestContext.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/GfxDevice/Geometry/DynamicVBO.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"

namespace
{
// Two benchmarks copy the same 576-byte block 500 times a frame, one through the device's
// DynamicVBO and one through a buffer it creates itself. Both draw on one bench that is built on
// the first call and kept for the whole process. The raw path changes GL bindings behind the
// device's back, so it must reset the tracked state before it returns.
constexpr int kChunksPerFrame = 500;
constexpr uint32_t kChunkVertices = 24;
constexpr uint32_t kChunkStride = 24;
constexpr uint32_t kChunkBytes = kChunkVertices * kChunkStride;

bool GlesVBOBenchQuiet(LogType, const char*, va_list)
{
    return false;
}

struct GlesVBOBench
{
    // Declared before the device, so it is destroyed after it: the device was started on this
    // shell.
    GLESTestShell shell;
    std::unique_ptr<GfxDeviceGLES> device;
    uint8_t vertices[kChunkBytes];
};

GlesVBOBench& GlesVBOBenchDevice()
{
    static std::unique_ptr<GlesVBOBench> bench = []
    {
        SetConsolePrintHook(&GlesVBOBenchQuiet);
        auto made = std::make_unique<GlesVBOBench>();
        made->device = StartGlesBenchDevice(made->shell, 64, 64);
        std::memset(made->vertices, 0x5A, sizeof(made->vertices));
        SetConsolePrintHook(nullptr);
        return made;
    }();
    return *bench;
}

void BM_DynamicVBOChunks(benchmark::State& state)
{
    GlesVBOBench& bench = GlesVBOBenchDevice();
    GfxDeviceGLES& device = *bench.device;
    DynamicVBO* vbo = device.GetDynamicVBO();
    for (auto _ : state)
    {
        for (int i = 0; i < kChunksPerFrame; ++i)
        {
            DynamicVBOChunkHandle handle;
            if (!vbo->GetChunk(kChunkStride, kChunkVertices, 0, kPrimitiveTriangles, handle))
            {
                state.SkipWithError("GetChunk failed");
                return;
            }
            std::memcpy(handle.vertexPointer, bench.vertices, kChunkBytes);
            vbo->ReleaseChunk(handle, kChunkVertices, 0);
        }
        // Inside the timed loop, so the cost of closing a frame is spread over its 500 chunks.
        device.DynamicVBOFrameEnd(DynamicVBO::NewFrame());
    }
    // Timing has stopped once the loop ends, so the wait for outstanding GL work is not measured.
    device.GetApi().glFinish();
    state.SetItemsProcessed(state.iterations() * kChunksPerFrame);
}
BENCHMARK(BM_DynamicVBOChunks);

void BM_RawMapBufferRange(benchmark::State& state)
{
    GlesVBOBench& bench = GlesVBOBenchDevice();
    GfxDeviceGLES& device = *bench.device;
    GLESApi& api = device.GetApi();
    GLuint buffer = 0;
    api.glGenBuffers(1, &buffer);
    api.glBindBuffer(GL_ARRAY_BUFFER, buffer);
    // A frame writes 500 * 576 = 288,000 bytes, so the offsets never pass the 1 MiB end and need
    // no wrapping.
    api.glBufferData(GL_ARRAY_BUFFER, 1024 * 1024, nullptr, GL_DYNAMIC_DRAW);
    for (auto _ : state)
    {
        for (int i = 0; i < kChunksPerFrame; ++i)
        {
            // Only chunk 0 may invalidate, since doing so later would discard the chunks already
            // written in this frame. The others can map unsynchronized because their ranges never
            // overlap: chunk 2 covers bytes 1152 to 1727.
            const GLbitfield invalidate = i == 0 ? GL_MAP_INVALIDATE_BUFFER_BIT : 0;
            void* mapped = api.glMapBufferRange(GL_ARRAY_BUFFER, static_cast<GLintptr>(i) * kChunkBytes, kChunkBytes,
                                                GL_MAP_WRITE_BIT | GL_MAP_FLUSH_EXPLICIT_BIT | GL_MAP_UNSYNCHRONIZED_BIT | invalidate);
            std::memcpy(mapped, bench.vertices, kChunkBytes);
            // The offset counts from the start of the mapped range, not of the buffer, so it is 0
            // for every chunk.
            api.glFlushMappedBufferRange(GL_ARRAY_BUFFER, 0, kChunkBytes);
            api.glUnmapBuffer(GL_ARRAY_BUFFER);
        }
    }
    api.glFinish();
    api.glDeleteBuffers(1, &buffer);
    // The device's shadow of the bindings no longer holds.
    api.ResetState(device.GetRegistry());
    state.SetItemsProcessed(state.iterations() * kChunksPerFrame);
}
BENCHMARK(BM_RawMapBufferRange);
} // namespace

BENCHMARK_MAIN();
