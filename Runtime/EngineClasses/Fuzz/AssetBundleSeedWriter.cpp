// Writes the asset-bundle entry's seed corpus with the object's own write
// transfer and the older forms': a bundle with assets, equal paths, a main
// asset, dependencies and the scene flag, in every read the entry knows; a
// bundle whose range leaves its table; and one with a container count of 2^31.

#include <cstring>
#include <vector>

#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/EngineClasses/Fuzz/AssetBundleFuzzForms.h"
#include "Runtime/EngineClasses/Fuzz/EngineClassFuzzSupport.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Serialize/TypeTree.h"
#include "tools/FuzzSupport/SeedCorpus.h"
#include "tools/SerializedFileWriter/SerializedFileWriter.h"

namespace
{
AssetBundle* MakeBundle(const char* name)
{
    Object* object = MakeRegisteredObject(*FindClassByClassID(AssetBundle::kClassID));
    if (object != nullptr)
        object->SetName(name);
    return static_cast<AssetBundle*>(object);
}

void AddSeed(SeedCorpus& seeds, AssetBundleFuzzRead read, const std::vector<uint8_t>& bytes)
{
    SeedInput input(1, static_cast<uint8_t>(read));
    input.insert(input.end(), bytes.begin(), bytes.end());
    seeds.push_back(input);
}

SeedCorpus MakeSeeds()
{
    StartEngineClassFuzzing();
    SeedCorpus seeds;
    AssetBundle* bundle = MakeBundle("bundle");
    AssetBundle* first = MakeBundle("first");
    AssetBundle* second = MakeBundle("second");
    if (bundle == nullptr || first == nullptr || second == nullptr)
        return seeds;
    for (AssetBundle* asset : {first, second, first})
        bundle->m_PreloadTable.push_back(PPtr<Object>(asset));
    bundle->m_Container.emplace("assets/prefabs/first.prefab", AssetInfo{0, 2, PPtr<Object>(first)});
    bundle->m_Container.emplace("assets/prefabs/first.prefab", AssetInfo{2, 1, PPtr<Object>(second)});
    bundle->m_Container.emplace("second", AssetInfo{1, 2, PPtr<Object>(second)});
    bundle->m_MainAsset = AssetInfo{0, 3, PPtr<Object>(first)};
    bundle->m_AssetBundleName.Create("b1", MemLabel::String);
    bundle->m_Dependencies.resize(2);
    bundle->m_Dependencies[0].Create("b0", MemLabel::String);
    bundle->m_Dependencies[1].Create("shared", MemLabel::String);
    bundle->m_IsStreamedSceneAssetBundle = true;

    std::vector<uint8_t> bytes;
    if (!WriteObjectBytes(*bundle, bytes))
        return seeds;
    AddSeed(seeds, kAssetBundleFuzzPlain, bytes);
    AddSeed(seeds, kAssetBundleFuzzConverting, bytes);
    TypeTree tree(MemLabel::TypeTree);
    BuildObjectTypeTree(*bundle, "AssetBundle", tree);
    std::vector<uint8_t> swapped = bytes;
    if (SwapObjectBytes(tree, swapped, true))
        AddSeed(seeds, kAssetBundleFuzzSwapped, swapped);

    // A range past the table's end.
    bundle->m_Container.emplace("past-end", AssetInfo{2, 5, PPtr<Object>(first)});
    std::vector<uint8_t> hostile;
    if (WriteObjectBytes(*bundle, hostile))
        AddSeed(seeds, kAssetBundleFuzzPlain, hostile);

    // The container count of a bundle without preload table raised to 2^31.
    AssetBundle* empty = MakeBundle("");
    std::vector<uint8_t> counted;
    if (empty != nullptr && WriteObjectBytes(*empty, counted) && counted.size() >= 12)
    {
        const uint32_t count = 0x80000000u;
        memcpy(counted.data() + 8, &count, sizeof count);
        AddSeed(seeds, kAssetBundleFuzzPlain, counted);
    }

    AssetBundleVersion1 version1;
    version1.m_Name = "old";
    version1.m_Container.emplace("a", PPtr<Object>(first));
    version1.m_Container.emplace("a", PPtr<Object>(second));
    version1.m_MainAsset = PPtr<Object>(first);
    std::vector<uint8_t> old;
    if (WriteObjectBytes(version1, old))
        AddSeed(seeds, kAssetBundleFuzzConvertingVersion1, old);

    AssetBundleVersion2 version2;
    version2.m_Name = "second";
    version2.m_PreloadTable.push_back(PPtr<Object>(first));
    version2.m_Container.emplace("a", AssetInfo{0, 1, PPtr<Object>(first)});
    version2.m_MainAsset = AssetInfo{0, 1, PPtr<Object>(first)};
    old.clear();
    if (WriteObjectBytes(version2, old))
        AddSeed(seeds, kAssetBundleFuzzConvertingVersion2, old);
    // The objects stay alive until the process ends: the writer stops here.
    return seeds;
}
} // namespace

KORVA_SEED_WRITER(AssetBundleSeedWriter)(int argc, char** argv)
{
    return RunSeedWriter(argc, argv, [](const std::vector<std::string>&) { return MakeSeeds(); });
}
