// Bytes as a compute blob, held in an allocation of its exact size so that a
// read past it is caught, through CreateComputeProgram of a Metal device on
// the stand-in with compute on: the source goes through our MSL reader and
// the last 12 bytes are the group size. A program that comes back fits the
// pipeline's limit and is destroyed again.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "Platform/Foundation/AutoreleasePool.h"
#include "Platform/Metal/MetalDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/metal/ComputeBufferMetal.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/Tests/MetalStandInShell.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"
#include "tools/FuzzSupport/FuzzCheck.h"
#include "tools/FuzzSupport/FuzzEntry.h"

void KorvaRegisterMsl_metal_compute();

namespace
{
struct MetalComputeFuzzState
{
    MetalComputeFuzzState()
    {
        SetMetalTraceQuiet(true);
        KorvaRegisterMsl_metal_compute();
        device = new MTLDevice();
        queue = device->newCommandQueue();
        shell = std::make_unique<StandInMetalShell>(device, queue);
        SetMetalShellServices(shell.get());
        GraphicsCapsHolder::CreateIfMissing(GetGraphicsCapsHolder());
        gfx = static_cast<GfxDeviceMetal*>(CreateGfxDeviceMetal(kGfxRendererMetal));
        GetGraphicsCaps()->hasComputeShaders = true;
    }
    MTLDevice* device;
    MTLCommandQueue* queue;
    std::unique_ptr<StandInMetalShell> shell;
    GfxDeviceMetal* gfx;
};
} // namespace

KORVA_FUZZ_ENTRY(MetalComputeProgramFuzzer)(const uint8_t* data, size_t size)
{
    static MetalComputeFuzzState* state = new MetalComputeFuzzState();
    KORVA_FUZZ_CHECK(state->gfx != nullptr, "the device starts on the stand-in");
    std::unique_ptr<uint8_t[]> blob(new uint8_t[size == 0 ? 1 : size]);
    if (size != 0)
        std::memcpy(blob.get(), data, size);
    const AutoreleasePool pool;
    ComputeProgram* program = state->gfx->CreateComputeProgram(size == 0 ? nullptr : blob.get(), size);
    if (program == nullptr)
        return 0;
    KORVA_FUZZ_CHECK(size >= 12, "a program needs its group size");
    const auto* metal = reinterpret_cast<const ComputeProgramMetal*>(program);
    const uint64_t threads = uint64_t(metal->threadGroupSize[0]) * metal->threadGroupSize[1] * metal->threadGroupSize[2];
    KORVA_FUZZ_CHECK(threads <= state->device->maxTotalThreadsPerThreadgroup(), "a program fits the pipeline's limit");
    state->gfx->DestroyComputeProgram(program);
    KORVA_FUZZ_CHECK(program == nullptr, "destroying clears the pointer");
    return 0;
}
