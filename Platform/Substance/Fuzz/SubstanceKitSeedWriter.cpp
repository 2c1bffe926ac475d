// Writes the kit fuzzer's seeds: the test package, one of each generator, two
// graphs sharing UIDs, and each cut short.

#include <string>
#include <vector>

#include "Platform/Substance/Substance.h"
#include "Platform/Substance/Tests/SamplePackage.h"
#include "tools/FuzzSupport/FuzzSupport.h"
#include "tools/FuzzSupport/SeedCorpus.h"

namespace
{
SeedCorpus MakeSeeds()
{
    SeedCorpus seeds;
    seeds.push_back(SubstanceSamples::MakePackageBytes());
    Substance::Package generators;
    generators.graphs.push_back(SubstanceSamples::MakeGraph("Generators", 2));
    for (uint8_t g = 0; g < Substance::kGeneratorCount; ++g)
    {
        // A copy and not a reference, because the push_back below grows the same vector and may
        // move its elements.
        Substance::PackageOutput output = generators.graphs[0].outputs[1];
        // Numbers from 20 upwards keep the added outputs distinct from one another.
        output.uid = 20u + g;
        output.generator = g;
        output.reads = {"$randomseed", "amount"};
        generators.graphs[0].outputs.push_back(output);
    }
    seeds.push_back(Substance::WritePackage(generators));
    Substance::Package twice;
    // Two graphs made from the same arguments, so the second brings UIDs already taken and the
    // linker has to replace them.
    twice.graphs = {SubstanceSamples::MakeGraph("A", 1), SubstanceSamples::MakeGraph("A", 1)};
    seeds.push_back(Substance::WritePackage(twice));
    // Fixed before the loop, which appends to the same list; otherwise the halves would be halved
    // again without end. Three seeds become six.
    const size_t whole = seeds.size();
    for (size_t i = 0; i < whole; ++i)
        seeds.emplace_back(seeds[i].begin(), seeds[i].begin() + static_cast<std::ptrdiff_t>(seeds[i].size() / 2));
    return seeds;
}
} // namespace

KORVA_SEED_WRITER(SubstanceKitSeedWriter)(int argc, char** argv)
{
    return RunSeedWriter(argc, argv, [](const std::vector<std::string>&) { return MakeSeeds(); });
}
