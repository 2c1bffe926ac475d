// Writes the load-path entry's seed corpus: a level written from live objects
// (a root game object with a transform, a behaviour naming a child game object
// and an asset of the default resources, a child with its own transform, a local
// asset naming one of sharedassets0.assets), in several format versions, both
// byte orders, with and without type trees. With the option "scene" it writes
// the scene-load entry's corpus instead: those levels and the scene entry's own
// as scene files, its shared-assets files with and without preload data, and
// scenes of render settings in their older versions and the current one.

#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/Tests/Common/OlderStoredForms.h"
#include "Runtime/EngineClasses/Fuzz/EngineClassFuzzSupport.h"
#include "Runtime/EngineClasses/Fuzz/SceneLoadFuzzer.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/ObjectTransfers.h"
#include "Runtime/Serialize/StoredFormBytes.h"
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

// One file of a bundle the data tool builds from the description; empty, with
// the reason on stderr, when the build fails. Built before the fuzzing classes
// start: the build starts and stops its own.
SeedInput BuildDataToolFile(const char* text, const char* file)
{
    DataDescription description;
    std::string error, summary;
    const std::string folder = MakeFuzzFolder("scene-load-seeds");
    SeedInput bytes;
    if (!ParseDataDescription(text, "seed.txt", description, error) ||
        !BuildDataBundle(description, folder, DataBuildOptions(), summary, error) || !ReadWholeFile(folder + "/Data/" + file, bytes))
    {
        fprintf(stderr, "PersistentManagerLoadSeedWriter: the data tool's %s was not built: %s\n", file, error.c_str());
        return {};
    }
    return bytes;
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
    return BuildDataToolFile(kDescription, "level0");
}

// A scene of the data tool's component lines: every scene component with
// stored fields, a clip in the shared assets and a tag; the file is the level
// or its shared assets.
SeedInput MakeComponentScene(const char* file)
{
    const char kDescription[] =
        "scene Assets/Scenes/Components.korva\n"
        "asset Beep clip\nfloat m_Length 0.05\nint m_Frequency 44100\nend\n"
        "object Main position 0 0 -10 tag MainCamera\n"
        "component Camera\nbool orthographic true\nRect m_NormalizedViewPortRect 0.5 0 0.5 1\nend\n"
        "component AudioListener\nend\n"
        "object Piece tag Pickup\n"
        "component Rigidbody2D\nint m_BodyType 1\nend\n"
        "component BoxCollider2D\nbool m_IsTrigger true\nVector2 m_Size 0.4 0.4\nend\n"
        "component AudioSource\nref m_audioClip Beep\nfloat m_Pitch 0.5\nend\n"
        "component TextMesh\nstring m_Text \"12 points\"\nint m_FontSize 24\nend\n"
        "object Sprite\ncomponent SpriteRenderer\nColor m_Color 1 0.5 0 1\nbool m_FlipY true\nint m_SortingOrder 2\nend\n"
        "object Mesh\ncomponent MeshRenderer\nbool m_Enabled false\nend\n"
        "object ShownMesh\ncomponent MeshRenderer\nint m_SortingOrder -1\nend\n"
        "object Trail\ncomponent TrailRenderer\nfloat m_Time 2.5\nend\n";
    return BuildDataToolFile(kDescription, file);
}

// A scene whose one object is its render settings: forms 0-4 the older ones
// (versions 1, 4, 5 and 6, and 7 missing half its fields), 5 the current
// form of a reset object with fog on.
std::vector<uint8_t> MakeRenderSettingsScene(int32_t form)
{
    TypeTree tree(MemLabel::TypeTree);
    std::vector<uint8_t> bytes;
    if (form < 5)
    {
        OlderRenderSettings stored = OlderRenderSettingsForm(form);
        BuildStoredFormTree(stored, "RenderSettings", tree);
        bytes = WriteStoredFormBytes(stored);
    }
    else
    {
        StartEngineClassFuzzing();
        auto* settings = static_cast<RenderSettings*>(MakeRegisteredObject(RenderSettings::GetClassRecordStatic()));
        const ObjectTransferFunctions* functions = FindObjectTransferFunctions(RenderSettings::kClassID);
        if (settings == nullptr || functions == nullptr)
            return {};
        settings->m_Fog = true;
        settings->m_FogMode = 1;
        functions->generateTypeTree(*settings, tree, 0);
        if (!WriteObjectThroughTransfers(*settings, 0, bytes))
            return {};
    }
    SerializedFileWriter writer;
    SerializedFileWriterType type;
    type.classID = RenderSettings::kClassID;
    writer.AddObject(1, writer.AddType(type, &tree), bytes);
    std::vector<uint8_t> file;
    if (!writer.Write(file))
        return {};
    return file;
}

SeedCorpus MakeSceneLoadSeeds()
{
    SeedCorpus seeds;
    const SeedInput scripted = MakeScriptBehaviourScene();
    if (!scripted.empty())
        seeds.push_back(SceneLoadSeed(kSceneLoadFuzzSceneFile, scripted));
    const SeedInput components = MakeComponentScene("level0");
    if (!components.empty())
        seeds.push_back(SceneLoadSeed(kSceneLoadFuzzSceneFile, components));
    const SeedInput clips = MakeComponentScene("sharedassets0.assets");
    if (!clips.empty())
        seeds.push_back(SceneLoadSeed(kSceneLoadFuzzSharedAssets, clips));
    seeds.push_back(SceneLoadSeed(kSceneLoadFuzzSceneFile, MakeSceneLoadFuzzScene()));
    seeds.push_back(SceneLoadSeed(kSceneLoadFuzzSceneFile, MakeSceneLoadFuzzTwoTransformsScene()));
    for (bool withPreloadData : {true, false})
        seeds.push_back(SceneLoadSeed(kSceneLoadFuzzSharedAssets, MakeSceneLoadFuzzSharedAssets(withPreloadData)));
    for (const SeedInput& level : MakeSeeds())
        seeds.push_back(SceneLoadSeed(kSceneLoadFuzzSceneFile, level));
    for (int32_t form = 0; form <= 5; ++form)
    {
        const std::vector<uint8_t> scene = MakeRenderSettingsScene(form);
        if (!scene.empty())
            seeds.push_back(SceneLoadSeed(kSceneLoadFuzzSceneFile, scene));
    }
    return seeds;
}
} // namespace

KORVA_SEED_WRITER(PersistentManagerLoadSeedWriter)(int argc, char** argv)
{
    return RunSeedWriter(argc, argv,
                         [](const std::vector<std::string>& options)
                         {
                             const bool scene = !options.empty() && options[0] == "scene";
                             return scene ? MakeSceneLoadSeeds() : MakeSeeds();
                         });
}
