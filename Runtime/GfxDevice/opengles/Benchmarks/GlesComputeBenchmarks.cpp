// On llvmpipe at level 3, in one run: 100 dispatches of one small kernel
// through the device's DispatchComputeProgram against 100 raw
// glDispatchCompute calls, with the same program and the same storage buffer
// bound, each batch ending in glFinish.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "Runtime/GfxDevice/opengles/Benchmarks/GlesBenchDevice.h"
#include "Runtime/GfxDevice/opengles/Internal/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/GLESTestContext.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/Core/FastPropertyName.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"

namespace
{
// Dispatches per iteration. The single glFinish that ends each batch is spread over all of them in
// the per-item figures.
constexpr int kDispatches = 100;
// A dispatch of 16 groups with a local size of 4 runs 64 invocations, so i goes from 0 to 63 and
// the last value written is 63 * 3 + 7 = 196. Changing the group count or the local size means
// resizing the buffer made below, which has 64 elements of 4 bytes.
constexpr const char* kBenchKernel = "#version 310 es\n"
                                     "layout(local_size_x = 4) in;\n"
                                     "layout(std430, binding = 0) buffer Out { uint values[]; };\n"
                                     "void main() { uint i = gl_GlobalInvocationID.x; values[i] = i * 3u + 7u; }\n";

bool GlesComputeBenchQuiet(LogType, const char*, va_list)
{
    return false;
}

// The shell is declared before the device, so it is destroyed after it: the device is started over
// this shell's services. The struct is also built on the heap, which keeps the shell's address
// fixed when the owning pointer is returned.
struct GlesComputeBench
{
    GLESTestShell shell;
    std::unique_ptr<GfxDeviceGLES> device;
    ComputeProgram* kernel = nullptr;
    ComputeBufferID buffer = 0;
};

// Builds the device, kernel and buffer once, on the first call, and shares them, so both
// benchmarks dispatch the same program into the same storage. A device that fails to start has
// already ended the process inside StartGlesBenchDevice; only the kernel needs its own check.
GlesComputeBench& GlesComputeBenchDevice()
{
    static std::unique_ptr<GlesComputeBench> bench = []
    {
        SetConsolePrintHook(&GlesComputeBenchQuiet);
        FastPropertyName::InitializeRegistry();
        auto made = std::make_unique<GlesComputeBench>();
        made->device = StartGlesBenchDevice(made->shell, 16, 16, kGLLevelES31);
        GfxDeviceGLES& device = *made->device;
        made->kernel = device.CreateComputeProgram(reinterpret_cast<const uint8_t*>(kBenchKernel), std::strlen(kBenchKernel));
        if (made->kernel == nullptr)
        {
            std::fprintf(stderr, "the kernel did not build\n");
            std::abort();
        }
        made->buffer = device.CreateComputeBufferID();
        device.CreateComputeBuffer(made->buffer, 64, 4, 0);
        SetConsolePrintHook(nullptr);
        return made;
    }();
    return *bench;
}

void BM_DeviceDispatchCompute(benchmark::State& state)
{
    GlesComputeBench& bench = GlesComputeBenchDevice();
    GfxDeviceGLES& device = *bench.device;
    // Bound once for reading: no shader write is pending, so no barrier.
    device.BindComputeBuffer(bench.buffer, 0, -1, -1, true, false);
    for (auto _ : state)
    {
        for (int i = 0; i < kDispatches; ++i)
            device.DispatchComputeProgram(bench.kernel, 16, 1, 1);
        // Dispatch calls may return before the work has run; waiting here charges the batch to the
        // iteration that issued it.
        device.GetApi().glFinish();
    }
    state.SetItemsProcessed(state.iterations() * kDispatches);
}
BENCHMARK(BM_DeviceDispatchCompute)->Unit(benchmark::kMicrosecond);

// Calls the function table's entries directly, passing by the device's own tracking. Program and
// buffer are bound once before the loop, so an iteration holds nothing but the dispatches and the
// finish. No barrier is needed between them, because every dispatch writes the same values to the
// same elements.
void BM_RawDispatchCompute(benchmark::State& state)
{
    GlesComputeBench& bench = GlesComputeBenchDevice();
    GLESApi& api = bench.device->GetApi();
    // The device hands out the GL buffer name in the form of a pointer; going through uintptr_t
    // turns it back into an integer before it is narrowed to GLuint.
    const GLuint buffer = static_cast<GLuint>(reinterpret_cast<uintptr_t>(bench.device->GetNativeComputeBufferPointer(bench.buffer)));
    api.glUseProgram(bench.kernel->program);
    api.glBindBufferBase(GL_SHADER_STORAGE_BUFFER, 0, buffer);
    for (auto _ : state)
    {
        for (int i = 0; i < kDispatches; ++i)
            api.glDispatchCompute(16, 1, 1);
        api.glFinish();
    }
    // The device's shadow no longer knows what is current.
    bench.device->InvalidateState();
    state.SetItemsProcessed(state.iterations() * kDispatches);
}
BENCHMARK(BM_RawDispatchCompute)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
