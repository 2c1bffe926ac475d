// Writes the bundle file entry's seed corpus with our serialized-file and
// archive writers: the two prefab bundles (stored and LZ4), the scene bundle, a
// bundle without serialized files, one with an escaping node path, one whose
// range leaves its table and one with a container count of 2^31.

#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/AssetBundleLoad/Fuzz/BundleFiles.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Persistence/PersistentManager.h"
#include "tools/FuzzSupport/FuzzSupport.h"
#include "tools/FuzzSupport/SeedCorpus.h"

namespace
{
void AddBundle(SeedCorpus& seeds, const std::string& folder, const std::vector<BundleNode>& nodes, int compression = kCompressionNone)
{
    const std::string path = folder + "/bundle";
    SeedInput input;
    if (WriteBundleArchive(path, nodes, compression) && ReadWholeFile(path, input))
        seeds.push_back(input);
}

SeedCorpus MakeSeeds()
{
    StartBundleClasses();
    CreateFileSystem();
    CreatePersistentManager();
    const std::string folder = MakeFuzzFolder("AssetBundleFileSeedWriter");
    SeedCorpus seeds;
    PrefabBundles prefabs;
    std::vector<BundleNode> scene;
    if (!MakePrefabBundles(prefabs) || !MakeSceneBundle(scene))
        return seeds;
    AddBundle(seeds, folder, prefabs.b0);
    AddBundle(seeds, folder, prefabs.b1, kCompressionLz4);
    AddBundle(seeds, folder, scene, kCompressionLz4HC);

    std::vector<BundleNode> nodes = prefabs.b0;
    nodes[0].flags = 0;
    AddBundle(seeds, folder, nodes);
    nodes = prefabs.b1;
    nodes.push_back(BundleNode{"../x", 4, {1, 2, 3, 4}});
    AddBundle(seeds, folder, nodes);

    // The container entry's range and count sit right around its path.
    const std::string path0 = "assets/b0.prefab";
    const std::vector<uint8_t>& bytes = prefabs.b0[0].bytes;
    const auto at = std::search(bytes.begin(), bytes.end(), path0.begin(), path0.end());
    if (at != bytes.end())
    {
        const size_t pathAt = static_cast<size_t>(at - bytes.begin());
        nodes = prefabs.b0;
        nodes[0].bytes[pathAt + path0.size() + 4] = 9;
        AddBundle(seeds, folder, nodes);
        nodes = prefabs.b0;
        nodes[0].bytes[pathAt - 8] = 0;
        nodes[0].bytes[pathAt - 5] = 0x80;
        AddBundle(seeds, folder, nodes);
    }
    return seeds;
}
} // namespace

KORVA_SEED_WRITER(AssetBundleFileSeedWriter)(int argc, char** argv)
{
    return RunSeedWriter(argc, argv, [](const std::vector<std::string>&) { return MakeSeeds(); });
}
