// Writes the bundle stream entry's seed corpus: the prefab bundles and the scene
// bundle in every block form our archive writer makes (stored, LZ4, LZMA chunks,
// one streamed LZMA block), behind patterns for the cache and memory routes,
// with and without the converter's worker, plus a wrong CRC and a bundle without
// serialized files.

#include <string>
#include <vector>

#include "Runtime/AssetBundleStream/Fuzz/AssetBundleStreamFuzzer.h"
#include "Runtime/AssetBundleLoad/Fuzz/BundleFiles.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Persistence/PersistentManager.h"
#include "tools/FuzzSupport/FuzzSupport.h"
#include "tools/FuzzSupport/SeedCorpus.h"

namespace
{
void AddBundle(SeedCorpus& seeds, const std::string& folder, const std::vector<BundleNode>& nodes, int compression, bool streamed,
               const std::vector<unsigned>& patterns)
{
    const std::string path = folder + "/bundle";
    SeedInput bundle;
    if (!WriteBundleArchive(path, nodes, compression, streamed, compression == kCompressionNone ? 0 : 4096) || !ReadWholeFile(path, bundle))
        return;
    for (const unsigned bits : patterns)
    {
        SeedInput seed = {uint8_t(bits), uint8_t(bundle.size()), uint8_t(bundle.size() >> 8), 0x5A};
        seed.insert(seed.end(), bundle.begin(), bundle.end());
        seeds.push_back(seed);
    }
}

SeedCorpus MakeSeeds()
{
    StartBundleClasses();
    CreateFileSystem();
    CreatePersistentManager();
    const std::string folder = MakeFuzzFolder("AssetBundleStreamSeedWriter");
    SeedCorpus seeds;
    PrefabBundles prefabs;
    std::vector<BundleNode> scene;
    if (!MakePrefabBundles(prefabs) || !MakeSceneBundle(scene))
        return seeds;
    const std::vector<unsigned> routes = {0, kBundleStreamThreaded, kBundleStreamCached, kBundleStreamCached | kBundleStreamThreaded,
                                          kBundleStreamCached | kBundleStreamUncompressed};
    AddBundle(seeds, folder, prefabs.b0, kCompressionNone, false, routes);
    AddBundle(seeds, folder, prefabs.b0, kCompressionLz4, false, routes);
    AddBundle(seeds, folder, prefabs.b1, kCompressionLzma, true, routes);
    AddBundle(seeds, folder, scene, kCompressionLzma, false, {kBundleStreamCached | kBundleStreamThreaded});
    AddBundle(seeds, folder, prefabs.b1, kCompressionLz4, false, {kBundleStreamCached | kBundleStreamWrongCRC});
    std::vector<BundleNode> noSerializedFile = prefabs.b0;
    noSerializedFile[0].flags = 0;
    AddBundle(seeds, folder, noSerializedFile, kCompressionLz4, false, {kBundleStreamCached});
    return seeds;
}
} // namespace

KORVA_SEED_WRITER(AssetBundleStreamSeedWriter)(int argc, char** argv)
{
    return RunSeedWriter(argc, argv, [](const std::vector<std::string>&) { return MakeSeeds(); });
}
