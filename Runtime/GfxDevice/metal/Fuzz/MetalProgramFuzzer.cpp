// The first byte picks program type 23 or 24; the rest is a program blob,
// held in an allocation of its exact size so that a read past it is caught.
// It goes through CreateGpuProgramMetal on the stand-in, so a source inside
// the blob goes through our MSL reader: a program either has a function or
// none; without one it is unsupported only when something was compiled.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "Platform/Foundation/AutoreleasePool.h"
#include "Platform/Metal/MetalDevice.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/metal/MetalClasses.h"
#include "tools/FuzzSupport/FuzzCheck.h"
#include "tools/FuzzSupport/FuzzEntry.h"

namespace
{
struct MetalProgramFuzzState
{
    MetalProgramFuzzState()
    {
        SetMetalTraceQuiet(true);
        device = new MTLDevice();
        LookUpMetalClasses(MetalStandInBundle(), classes);
    }
    MTLDevice* device;
    MetalClasses classes;
};
} // namespace

KORVA_FUZZ_ENTRY(MetalProgramFuzzer)(const uint8_t* data, size_t size)
{
    static MetalProgramFuzzState* state = new MetalProgramFuzzState();
    if (size == 0)
        return 0;
    const int32_t type = (data[0] & 1) != 0 ? 24 : 23;
    const size_t blobSize = size - 1;
    std::unique_ptr<uint8_t[]> blob(new uint8_t[blobSize == 0 ? 1 : blobSize]);
    if (blobSize != 0)
        std::memcpy(blob.get(), data + 1, blobSize);
    const AutoreleasePool pool;
    GpuProgramMetal* program = CreateGpuProgramMetal(*state->device, state->classes, type, blob.get(), blobSize);
    KORVA_FUZZ_CHECK(program != nullptr, "a program always comes back");
    KORVA_FUZZ_CHECK(program->function == nullptr || program->m_NotSupported == 0, "a built program is supported");
    if (program->function != nullptr)
        KORVA_FUZZ_CHECK(program->m_Stage == (type == 23 ? 1 : 2), "the stage follows the type");
    delete program;
    return 0;
}
