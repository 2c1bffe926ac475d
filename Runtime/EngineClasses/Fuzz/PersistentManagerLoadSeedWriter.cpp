// Writes the load-path entry's seed corpus: a level written from live objects
// (a root game object with a transform, a behaviour naming a child game object
// and an asset of the default resources, a child with its own transform, a local
// asset naming one of sharedassets0.assets), in several format versions, both
// byte orders, with and without type trees. With the option "scene" it writes
// the scene-load entry's corpus instead: those levels and the scene entry's own
// as scene files, and its shared-assets files with and without preload data.

#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/EngineClasses/Fuzz/EngineClassFuzzSupport.h"
#include "Runtime/EngineClasses/Fuzz/SceneLoadFuzzer.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Transform/Transform.h"
#include "tools/DataTool/DataTool.h"
#include "tools/FuzzSupport/FuzzSupport.h"
#include "tools/FuzzSupport/SeedCorpus.h"
#include "tools/SerializedFileWriter/SerializedFileWriter.h"

namespace
{
SeedCorpus MakeSeeds()
{
    StartEngineClassFuzzing();
    GameObject* root = MakeFuzzGameObject("Root", Transform::GetClassRecordStatic());
    GameObject* child = MakeFuzzGameObject("Child", Transform::GetClassRecordStatic());
    FuzzBehaviour* behaviour = static_cast<FuzzBehaviour*>(MakeRegisteredObject(FuzzBehaviour::GetClassRecordStatic()));
    FuzzAsset* local = static_cast<FuzzAsset*>(MakeRegisteredObject(FuzzAsset::GetClassRecordStatic()));
    // Stand-ins for the assets of the other files, never written themselves.
    Object* resource = MakeRegisteredObject(FuzzAsset::GetClassRecordStatic());
    Object* shared = MakeRegisteredObject(FuzzAsset::GetClassRecordStatic());
    if (root == nullptr || child == nullptr || behaviour == nullptr || local == nullptr || resource == nullptr || shared == nullptr)
        return {};
    child->GetTransform().SetParent(&root->GetTransform(), Transform::kLocalPositionStays);
    root->GetTransform().SetLocalPosition(Vector3f(1.0f, 2.0f, 3.0f));
    child->GetTransform().SetLocalPosition(Vector3f(0.0f, -1.0f, 0.0f));
    root->AddComponentInternal(*behaviour);
    behaviour->m_Target = PPtr<Object>(child);
    behaviour->m_Asset = PPtr<Object>(resource);
    local->SetName("local");
    local->m_Value = 3;
    local->m_Next = PPtr<Object>(shared);

    const std::vector<FuzzFileObject> objects = {
        {root, 0, 1}, {&root->GetTransform(), 0, 2}, {behaviour, 0, 3}, {child, 0, 4}, {&child->GetTransform(), 0, 5}, {local, 0, 6},
    };
    const std::vector<FuzzFileObject> elsewhere = {{resource, 1, 1}, {shared, 2, 1}};
    const std::vector<std::string> externals = {"library/korva default resources", "sharedassets0.assets"};
    struct Variant
    {
        uint32_t version;
        bool bigEndian;
        bool typeTrees;
    };
    const Variant variants[] = {{17, false, true}, {17, false, false}, {17, true, true}, {14, false, true}, {9, true, true}};
    SeedCorpus seeds;
    for (const Variant& variant : variants)
    {
        SerializedFileWriterSettings settings;
        settings.version = variant.version;
        settings.bigEndian = variant.bigEndian;
        settings.typeTrees = variant.typeTrees;
        std::vector<uint8_t> file;
        if (WriteFuzzFile(settings, objects, elsewhere, externals, file))
            seeds.push_back(file);
    }
    // The objects stay alive until the process ends: the writer stops here.
    return seeds;
}

SeedInput SceneLoadSeed(uint8_t role, const std::vector<uint8_t>& file)
{
    SeedInput seed(1, role);
    AppendBytes(seed, file.data(), file.size());
    return seed;
}

// A scene the data tool builds with script behaviours: a script block's
// fields of several kinds after the behaviour's own, a reference among them.
// Built before the fuzzing classes start: the build starts and stops its own.
SeedInput MakeScriptBehaviourScene()
{
    const char kDescription[] = "scene Assets/Scenes/Level0.korva\n"
                                "object Probe\n"
                                "script Game.Probe\n"
                                "int hp 7\n"
                                "string title Ada\n"
                                "List<int> path 4 5 6\n"
                                "Stats stats {\n"
                                "float speed 2.5\n"
                                "}\n"
                                "ref target Crate\n"
                                "end\n"
                                "object Crate\n";
    DataDescription description;
    std::string error, summary;
    const std::string folder = MakeFuzzFolder("scene-load-seeds");
    SeedInput level;
    if (!ParseDataDescription(kDescription, "seed.txt", description, error) ||
        !BuildDataBundle(description, folder, DataBuildOptions(), summary, error) || !ReadWholeFile(folder + "/Data/level0", level))
    {
        fprintf(stderr, "PersistentManagerLoadSeedWriter: the script scene was not built: %s\n", error.c_str());
        return {};
    }
    return level;
}

SeedCorpus MakeSceneLoadSeeds()
{
    SeedCorpus seeds;
    const SeedInput scripted = MakeScriptBehaviourScene();
    if (!scripted.empty())
        seeds.push_back(SceneLoadSeed(kSceneLoadFuzzSceneFile, scripted));
    seeds.push_back(SceneLoadSeed(kSceneLoadFuzzSceneFile, MakeSceneLoadFuzzScene()));
    for (bool withPreloadData : {true, false})
        seeds.push_back(SceneLoadSeed(kSceneLoadFuzzSharedAssets, MakeSceneLoadFuzzSharedAssets(withPreloadData)));
    for (const SeedInput& level : MakeSeeds())
        seeds.push_back(SceneLoadSeed(kSceneLoadFuzzSceneFile, level));
    return seeds;
}
} // namespace

int main(int argc, char** argv)
{
    return RunSeedWriter(argc, argv,
                         [](const std::vector<std::string>& options)
                         {
                             const bool scene = !options.empty() && options[0] == "scene";
                             return scene ? MakeSceneLoadSeeds() : MakeSeeds();
                         });
}
