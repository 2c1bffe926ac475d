// Any bytes as MSL source through the stand-in's library compilation (our
// interface reader): a library's entry points are found by name, a refusal
// gives an error with its reason, and nothing outlives the call.

#include <cstddef>
#include <cstdint>
#include <string>

#include "Platform/Foundation/AutoreleasePool.h"
#include "Platform/Metal/MetalDevice.h"
#include "tools/FuzzSupport/FuzzCheck.h"
#include "tools/FuzzSupport/FuzzEntry.h"

KORVA_FUZZ_ENTRY(MetalLibraryFuzzer)(const uint8_t* data, size_t size)
{
    static MTLDevice* device = []
    {
        SetMetalTraceQuiet(true);
        return new MTLDevice();
    }();
    const AutoreleasePool pool;
    // The source as the platform takes it: text up to its first zero byte.
    const std::string source(reinterpret_cast<const char*>(data), size);
    NSError* error = nullptr;
    MTLLibrary* library = device->newLibraryWithSource_options_error(source.c_str(), nullptr, &error);
    if (library == nullptr)
    {
        KORVA_FUZZ_CHECK(error != nullptr && !error->localizedDescription().empty(), "a refusal says why");
        return 0;
    }
    for (MTLFunction* function : library->functions)
    {
        MTLFunction* found = library->newFunctionWithName(function->name().c_str());
        KORVA_FUZZ_CHECK(found != nullptr && found->name() == function->name(), "entry points are found by name");
        found->release();
    }
    library->release();
    return 0;
}
