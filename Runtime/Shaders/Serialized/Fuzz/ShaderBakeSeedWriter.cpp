// The seed corpora of the shader entries, from our tool's bakes of the given
// descriptions: whole files in both byte orders (the file entry), or every
// entry of every platform part (the record entry, with the option --entries).

#include <cstring>

#include "Runtime/Archive/Compression.h"
#include "Runtime/Serialize/TypeConverters.h"
#include "Runtime/Shaders/Core/FastPropertyName.h"
#include "Runtime/Shaders/Quenlar/QuenlarStartup.h"
#include "Runtime/Shaders/Quenlar/ShaderKeywords.h"
#include "Runtime/Utilities/InitCleanupRegistry.h"
#include "tools/FuzzSupport/SeedCorpus.h"
#include "tools/ShaderBake/ShaderBake.h"

namespace
{
void AddEntries(const ShaderBlobFields& blob, SeedCorpus& seeds)
{
    // One decompressor serves all the parts. It is given back below under the same memory label it
    // was created with.
    IDecompressor* decompressor = CreateDecompressor(kCompressionLz4HC, MemLabel::TempAlloc);
    for (size_t part = 0; part < blob.platforms.size(); ++part)
    {
        dynamic_array<uint8_t> program(MemLabel::DynamicArray);
        // The lengths and offsets are parallel arrays with one element per platform, all indexed
        // by part. A part that does not decompress is passed over and the later ones still give
        // their entries.
        if (DecompressShaderBlobPart(*decompressor, blob.compressedBlob, program, blob.decompressedLengths[part],
                                     blob.compressedLengths[part], blob.offsets[part]) != ShaderBlobPartResult::kDecompressed)
            continue;
        for (uint32_t i = 0; i < GetShaderBlobEntryCount(program); ++i)
        {
            const uint8_t* begin = nullptr;
            const uint8_t* end = nullptr;
            // An entry that cannot be located adds no seed, so the corpus can hold fewer seeds
            // than the entry count.
            if (GetShaderBlobEntry(program, i, begin, end))
                seeds.emplace_back(begin, end);
        }
    }
    DestroyDecompressor(decompressor, MemLabel::TempAlloc);
}

SeedCorpus MakeSeeds(const std::vector<std::string>& options)
{
    InitCleanupRegistry::InitializeAll();
    RegisterDefaultTypeConverters();
    if (!FastPropertyName::IsRegistryInitialized())
        FastPropertyName::InitializeRegistry();
    if (!ShaderKeywordMap::IsInitialized())
        InitializeQuenlar();
    // The switch acts from its place in the list onwards: "a.txt --entries b.txt" gives whole
    // files for a.txt and single entries for b.txt.
    bool entries = false;
    SeedCorpus seeds;
    for (const std::string& option : options)
    {
        if (option == "--entries")
        {
            entries = true;
            continue;
        }
        std::vector<BakedShader> shaders;
        std::string error;
        std::vector<std::string> warnings;
        // One description that fails to bake discards everything gathered so far: the caller gets
        // an empty corpus, not a partial one.
        if (!BakeShaderDescription(option, shaders, error, warnings))
        {
            fprintf(stderr, "%s\n", error.c_str());
            return {};
        }
        if (entries)
        {
            for (const BakedShader& shader : shaders)
                AddEntries(shader.record.blob, seeds);
            continue;
        }
        // Each description gives up to two seeds, the little-endian file first. All the shaders
        // baked from it share one file, and a file that cannot be written is left out without a
        // message.
        for (const bool bigEndian : {false, true})
        {
            SeedInput file;
            if (WriteBakedShaderFile(shaders, bigEndian, file))
                seeds.push_back(file);
        }
    }
    return seeds;
}
} // namespace

KORVA_SEED_WRITER(ShaderBakeSeedWriter)(int argc, char** argv)
{
    return RunSeedWriter(argc, argv, [](const std::vector<std::string>& options) { return MakeSeeds(options); });
}
