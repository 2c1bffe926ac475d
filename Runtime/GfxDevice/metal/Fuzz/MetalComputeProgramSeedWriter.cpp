// Writes the Metal compute fuzzer's seeds: our kernels, each followed by
// group sizes that fit, that pass the limit and that are zero.
#include <string>
#include <vector>

#include "Runtime/GfxDevice/metal/MetalComputeKernels.h"
#include "tools/FuzzSupport/SeedCorpus.h"

namespace
{
SeedCorpus MakeMetalComputeSeeds()
{
    struct Size
    {
        uint32_t x, y, z;
    };
    SeedCorpus seeds;
    for (const char* source : {kMetalFillSource, kMetalGroupsSource, kMetalOffsetSource})
        for (const Size size : {Size{4, 1, 1}, Size{32, 32, 2}, Size{0, 0, 0}})
        {
            const std::string text(source);
            SeedInput input(text.begin(), text.end());
            for (uint32_t value : {size.x, size.y, size.z})
                for (int shift = 0; shift < 32; shift += 8)
                    input.push_back(static_cast<uint8_t>(value >> shift));
            seeds.push_back(input);
        }
    return seeds;
}
} // namespace

KORVA_SEED_WRITER(MetalComputeProgramSeedWriter)(int argc, char** argv)
{
    return RunSeedWriter(argc, argv, [](const std::vector<std::string>&) { return MakeMetalComputeSeeds(); });
}
