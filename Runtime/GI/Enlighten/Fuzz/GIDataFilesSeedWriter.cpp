// Writes the GI data files entry's seed corpus: each file our fixture builder
// writes, behind its kind byte, whole, cut in half and cut by one byte, and
// edited copies whose counts the file cannot hold.

#include <cstring>
#include <string>

#include "Platform/Enlighten/GIFixtureBuilder.h"
#include "Runtime/GI/Enlighten/Fuzz/GIDataFileKinds.h"
#include "Runtime/GI/Enlighten/Tests/GIFixtureScene.h"
#include "tools/FuzzSupport/SeedCorpus.h"

namespace
{
SeedInput Seed(uint8_t kind, const std::vector<uint8_t>& bytes, size_t length)
{
    SeedInput seed{kind};
    AppendBytes(seed, bytes.data(), length);
    return seed;
}

// The file with a 32-bit word at the offset replaced.
SeedInput Edited(uint8_t kind, std::vector<uint8_t> bytes, size_t offset, uint32_t word)
{
    std::memcpy(bytes.data() + offset, &word, 4);
    return Seed(kind, bytes, bytes.size());
}

SeedCorpus MakeSeeds()
{
    const Enlighten::FixtureFiles files = Enlighten::BuildFixtureFiles(GIFixtureScene());
    const std::vector<uint8_t>* byKind[kGIDataFileKindCount] = {&files.inputWorkspace, &files.visibility,    &files.materialData,
                                                                &files.systemCore,     &files.albedo,        &files.texelMap,
                                                                &files.probeSetCore,   &files.probePositions};
    SeedCorpus seeds;
    for (uint8_t kind = 0; kind < kGIDataFileKindCount; ++kind)
    {
        const std::vector<uint8_t>& bytes = *byKind[kind];
        seeds.push_back(Seed(kind, bytes, bytes.size()));
        seeds.push_back(Seed(kind, bytes, bytes.size() / 2));
        seeds.push_back(Seed(kind, bytes, bytes.size() - 1));
    }
    // Counts and sides beyond the file, negative sides, a visibility length past the end.
    seeds.push_back(Edited(5, files.texelMap, 0, uint32_t(-2)));
    seeds.push_back(Edited(5, files.texelMap, 4, 1u << 30));
    seeds.push_back(Edited(7, files.probePositions, 0, 1u << 30));
    seeds.push_back(Edited(1, files.visibility, 0, 0xfffffff0u));
    seeds.push_back(Edited(3, files.systemCore, 24, 1u << 20));
    seeds.push_back(Edited(0, files.inputWorkspace, 24, 1u << 28));
    return seeds;
}
} // namespace

KORVA_SEED_WRITER(GIDataFilesSeedWriter)(int argc, char** argv)
{
    return RunSeedWriter(argc, argv, [](const std::vector<std::string>&) { return MakeSeeds(); });
}
