// The kit's package reader: the bytes are an assembly, pushed into a linker;
// every output is shuffled and selected, the link is loaded into an engine
// handle and a small computation of every output runs.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Platform/Substance/Substance.h"
#include "tools/FuzzSupport/FuzzCheck.h"
#include "tools/FuzzSupport/FuzzEntry.h"

namespace
{
// Pairs with the free in FuzzOutput: the engine asks for the pixels here and leaves releasing them
// to the output callback.
void* FuzzAllocate(size_t size, size_t)
{
    return std::malloc(size);
}

// Runs inside StartComputation, once for each finished output; user points at the entry's output
// counter.
void FuzzOutput(Substance::EngineHandle*, uint32_t, const Substance::SubstanceOutputImage& image, void* user)
{
    *static_cast<uint32_t*>(user) += 1;
    std::free(image.pixels);
}
} // namespace

KORVA_FUZZ_ENTRY(SubstanceKitFuzzer)(const uint8_t* data, size_t size)
{
    using namespace Substance;
    Package package;
    std::string error;
    // Parsed separately from the linker, because the loop below needs the graphs and UIDs and the
    // handle does not offer them.
    const bool readable = ReadPackage(data, size, package, error);
    KORVA_FUZZ_CHECK(readable || !error.empty(), "a refused package says why");
    LinkerContext* context = nullptr;
    LinkerHandle* handle = nullptr;
    CreateLinkerContext(&context, kLinkerApiVersion, kEngineIdentifier);
    CreateLinkerHandle(&handle, context);
    const uint32_t pushed = PushAssembly(handle, data, size);
    KORVA_FUZZ_CHECK((pushed == kOk) == readable, "the linker takes what the reader takes");
    uint32_t outputs = 0;
    if (pushed == kOk)
    {
        std::vector<uint32_t> uids;
        for (const PackageGraph& graph : package.graphs)
            for (const PackageOutput& output : graph.outputs)
            {
                ChannelDescriptor channels[4];
                // All four channels come from the same output in their own order, with levels 0 to
                // 1.
                for (uint32_t c = 0; c < 4; ++c)
                    channels[c] = ChannelDescriptor{output.uid, c, 0.0f, 1.0f};
                uint32_t uid = 0;
                // Colliding UIDs were replaced, so an output's own may name another graph's.
                if (ShuffleOutputs(handle, &uid, kPixelFormatRGBA8, 0, 2, channels, 0) == kOk &&
                    SelectOutputs(handle, kSelectSelect, uid) == kOk)
                    uids.push_back(uid);
            }
        const uint8_t* blob = nullptr;
        size_t blobSize = 0;
        // Fails when nothing was selected, for instance for a package without graphs, and the
        // engine part is then skipped.
        if (Link(handle, &blob, &blobSize) == kOk)
        {
            EngineContext engineContext{&FuzzAllocate, &FuzzOutput, &outputs};
            EngineHandle* engine = nullptr;
            KORVA_FUZZ_CHECK(CreateEngineHandle(&engine, &engineContext, blob, blobSize, nullptr) == kOk,
                             "the engine loads what the linker wrote");
            // Small outputs keep each run short.
            InputDescription description;
            // Ends at the first index past the list, where GetInputDescription returns an error.
            for (uint32_t i = 0; GetInputDescription(engine, i, &description) == kOk; ++i)
                if (description.name == "$outputsize" && (description.type == 8 || description.type == 9 || description.type == 10))
                {
                    // Sizes are powers of two, so 2 and 2 give 4 by 4 pixels. SetInput reads two,
                    // three or four values depending on the type, and the array covers the
                    // longest.
                    const int32_t small[4] = {2, 2, 0, 0};
                    SetInput(engine, 0, i, description.type, small, nullptr);
                }
            PushOutputs(engine, kOutputsPush, uids.data(), static_cast<uint32_t>(uids.size()), nullptr);
            StartComputation(engine, 0);
            EndComputation(engine);
            ReleaseEngineHandle(engine);
        }
    }
    // The handle keeps a pointer to the context, so it goes first.
    ReleaseLinkerHandle(handle);
    ReleaseLinkerContext(context);
    return 0;
}
