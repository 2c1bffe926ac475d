/*
 * Builds small asset bundles from live engine objects and writes them as archives for the fuzz and
 * benchmark programs. Each Make...Bundle function creates its objects, fills the bundle's
 * container and preload table, serializes everything into the bytes of BundleNodes and destroys
 * the objects again, so that only bytes remain. WriteBundleArchive then packs such nodes into a
 * file, and callers may change the nodes in between. StartBundleClasses has to run before any
 * objects are made, and StopBundleClasses undoes it. UnloadAndCheckNothingLeft serves the other
 * end, after a bundle was loaded.
 */
#include "Runtime/AssetBundleLoad/Fuzz/BundleFiles.h"

#include "Runtime/Archive/ArchiveStorageWriter.h"
#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/AssetBundleFileSystem/AssetBundleFileSystem.h"
#include "Runtime/EngineClasses/EngineClasses.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/Loading/PreloadData.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/ObjectFactory.h"
#include "Runtime/Serialize/ObjectTransfers.h"
#include "Runtime/Strings/Format.h"
#include "Runtime/Transform/Transform.h"
#include "tools/ArchiveTool/ToolCompressors.h"
#include "tools/SerializedFileWriter/SerializedFileWriter.h"
#include "tools/TestSupport/GameObjectTransfers.h"
#include "tools/TestSupport/ObjectModelStartup.h"

KORVA_IMPLEMENT_OBJECT_CLASS(BundleProbe)

namespace
{
// Lets StartBundleClasses and StopBundleClasses be called repeatedly; it is a plain bool, so both
// belong on one thread.
bool s_Started = false;
GameObjectTransfers s_GameObjectTransfers;

// The cast is unchecked and relies on T's own class record creating a T.
template <class T> T& Make()
{
    Object* object = CreateObjectFromClassRecord(&T::GetClassRecordStatic(), 0, MemLabel::BaseObject, kCreateObjectDefault);
    object->ResetToDefaults();
    return static_cast<T&>(*object);
}

GameObject& MakeGameObject(const char* name, GameObject* parent)
{
    GameObject& gameObject = Make<GameObject>();
    Transform& transform = Make<Transform>();
    gameObject.SetName(name);
    gameObject.AwakeAfterLoad(kInstantiateOrCreateFromCode);
    gameObject.AddComponentInternal(transform);
    transform.AwakeAfterLoad(kInstantiateOrCreateFromCode);
    // The parent's transform is always there, since each parent passed in was itself made by this
    // function.
    if (parent != nullptr)
        transform.SetParent(&parent->GetTransform());
    gameObject.Activate();
    return gameObject;
}

AssetBundle& MakeBundleObject(const char* name)
{
    // The class is looked up by ID in the registry, so it must be registered by then.
    auto& bundle = static_cast<AssetBundle&>(
        *CreateObjectFromClassRecord(FindClassByClassID(AssetBundle::kClassID), 0, MemLabel::BaseObject, kCreateObjectDefault));
    bundle.m_AssetBundleName.Create(name, MemLabel::String);
    return bundle;
}

// The objects of a serialized file, numbered from 1 in order.
std::vector<SerializedFileObject> Numbered(const std::vector<Object*>& objects)
{
    // The numbering is relied on elsewhere: in {&b0, &root0, ...} the bundle gets 1 and root0 gets
    // 2, the ID under which b1's file refers to it. The 0 stands for the file being written
    // itself.
    std::vector<SerializedFileObject> numbered;
    for (size_t i = 0; i < objects.size(); ++i)
        numbered.push_back({objects[i], 0, static_cast<int64_t>(i + 1)});
    return numbered;
}

bool WriteFile(const std::vector<SerializedFileObject>& objects, const std::vector<SerializedFileObject>& elsewhere,
               const std::vector<std::string>& externalPaths, std::vector<uint8_t>& out)
{
    return WriteObjectsToSerializedFile(SerializedFileWriterSettings(), objects, elsewhere, externalPaths, out);
}

// Appends the preload objects to the bundle's table and stores their range with the asset. The
// first object is the asset itself, so the list must not be empty. With two objects per asset, the
// fourth asset gets first 6 and count 2.
void AddAsset(AssetBundle& bundle, const char* path, const std::vector<Object*>& preload)
{
    // Taken before the loop grows the table; afterwards it would point past the asset's range.
    const int32_t first = static_cast<int32_t>(bundle.m_PreloadTable.size());
    for (Object* object : preload)
        bundle.m_PreloadTable.push_back(PPtr<Object>(object));
    bundle.m_Container.emplace(path, AssetInfo{first, static_cast<int32_t>(preload.size()), PPtr<Object>(preload[0])});
}

// Lists the root and its direct children, each game object followed by its transform. Deeper
// levels and other components are left out, so a caller adds those itself, as MakePrefabBundles
// does with its probe.
std::vector<Object*> HierarchyOf(GameObject& root)
{
    std::vector<Object*> objects = {&root, &root.GetTransform()};
    Transform& transform = root.GetTransform();
    for (size_t i = 0; i < transform.GetChildrenCount(); ++i)
    {
        GameObject& child = transform.GetChild(i).GetGameObject();
        objects.push_back(&child);
        objects.push_back(&child.GetTransform());
    }
    return objects;
}
} // namespace

void StartBundleClasses()
{
    if (s_Started)
        return;
    s_Started = true;
    InitializeEngineClasses([](ClassRegistry& registry, void*)
                            { RegisterTestClassAs<BundleProbe>(registry, kBundleProbeClassID, "BundleProbe"); });
    // Transfer functions are registered once the classes exist; StopBundleClasses removes them in
    // the reverse order, before the classes go.
    s_GameObjectTransfers.Register();
    RegisterObjectTransferFunctions(kBundleProbeClassID, ObjectTransfersOf<BundleProbe>::Get());
}

void StopBundleClasses()
{
    if (!s_Started)
        return;
    UnregisterObjectTransferFunctions(kBundleProbeClassID);
    s_GameObjectTransfers.Unregister();
    CleanupEngineClasses();
    s_Started = false;
}

// Puts the bytes of all nodes back to back into one block, then describes them in a second pass.
// Nodes of 100 and 50 bytes get offsets 0 and 100. An empty node adds no data but still gets its
// entry. Any failing step returns false.
bool WriteBundleArchive(const std::string& path, const std::vector<BundleNode>& nodes, int compression, bool streamed, uint64_t chunkSize)
{
    ArchiveStorageWriter writer;
    writer.SetCompressorFactory(&CreateToolCompressor);
    if (!writer.Begin(path.c_str()) || !writer.BeginBlock(streamed, compression, 5, chunkSize))
        return false;
    uint64_t offset = 0;
    for (const BundleNode& node : nodes)
    {
        if (!node.bytes.empty() && !writer.AddData(node.bytes.data(), node.bytes.size()))
            return false;
        offset += node.bytes.size();
    }
    offset = 0;
    // Has to walk the nodes in the order in which their data was added, as the offsets are
    // recomputed from the sizes.
    for (const BundleNode& node : nodes)
    {
        if (!writer.AddNode(node.path.c_str(), node.flags, offset, node.bytes.size()))
            return false;
        offset += node.bytes.size();
    }
    uint32_t checksum = 0;
    return writer.Finish(&checksum);
}

// Joins the bytes in the order WriteBundleArchive uses, so its node offsets also hold in this
// buffer.
std::vector<uint8_t> BundleData(const std::vector<BundleNode>& nodes)
{
    std::vector<uint8_t> data;
    for (const BundleNode& node : nodes)
        data.insert(data.end(), node.bytes.begin(), node.bytes.end());
    return data;
}

// Makes two bundles where b1 depends on b0: a probe in b1 points at b0's root, so b1's file needs
// a reference into b0's archive.
bool MakePrefabBundles(PrefabBundles& out)
{
    AssetBundle& b0 = MakeBundleObject("b0");
    GameObject& root0 = MakeGameObject("b0Root", nullptr);
    MakeGameObject("b0Child", &root0);
    // Collected after the child is attached, which gives four objects: root, transform, child and
    // its transform.
    const std::vector<Object*> prefab0 = HierarchyOf(root0);
    AddAsset(b0, "assets/b0.prefab", prefab0);
    std::vector<Object*> objects0 = {&b0};
    objects0.insert(objects0.end(), prefab0.begin(), prefab0.end());

    AssetBundle& b1 = MakeBundleObject("b1");
    b1.m_Dependencies.resize(1);
    b1.m_Dependencies[0].Create("b0", MemLabel::String);
    GameObject& root1 = MakeGameObject("b1Root", nullptr);
    BundleProbe& probe = Make<BundleProbe>();
    root1.AddComponentInternal(probe);
    probe.m_Target = PPtr<Object>(&root0);
    std::vector<Object*> prefab1 = HierarchyOf(root1);
    prefab1.push_back(&probe);
    std::vector<Object*> preload1 = prefab1;
    // root0 is in b1's preload range, which becomes 0 to 3, but not in objects1: it is stored in
    // b0's file and only referred to from b1.
    preload1.push_back(&root0);
    AddAsset(b1, "assets/b1.prefab", preload1);
    std::vector<Object*> objects1 = {&b1};
    objects1.insert(objects1.end(), prefab1.begin(), prefab1.end());

    // Flags 4 marks a node as a serialized file; the seed writer clears it to get a bundle without
    // any.
    out.b0 = {BundleNode{"CAB-b0", 4, {}}};
    out.b1 = {BundleNode{"CAB-b1", 4, {}}};
    // In {&root0, 1, 2} the 1 picks the first external path and the 2 is root0's number in b0's
    // file. Changing the order of objects0 or the name of b0's node would break this reference.
    const bool written = WriteFile(Numbered(objects0), {}, {}, out.b0[0].bytes) &&
                         WriteFile(Numbered(objects1), {{&root0, 1, 2}}, {"archive:/CAB-b0/CAB-b0"}, out.b1[0].bytes);
    // The objects must live until both files are written, and they are destroyed whether or not
    // that worked.
    DestroyObjectHighLevel(&root1);
    DestroyObjectHighLevel(&root0);
    DestroySingleObject(&b1);
    DestroySingleObject(&b0);
    return written;
}

bool MakeSceneBundle(std::vector<BundleNode>& out)
{
    PreloadData& preload = Make<PreloadData>();
    AssetBundle& bundle = MakeBundleObject("scenes");
    bundle.m_IsStreamedSceneAssetBundle = true;
    // A scene entry has only its path: the default AssetInfo names no asset.
    bundle.m_Container.emplace("Assets/Scenes/Level1.korva", AssetInfo());
    GameObject& root = MakeGameObject("Level1Root", nullptr);

    // The shared file holds the preload data as object 1 and the bundle as object 2; the scene's
    // own objects go into the second node.
    out = {BundleNode{"BuildPlayer-Level1.sharedAssets", 4, {}}, BundleNode{"BuildPlayer-Level1", 4, {}}};
    const bool written =
        WriteFile(Numbered({&preload, &bundle}), {}, {}, out[0].bytes) && WriteFile(Numbered(HierarchyOf(root)), {}, {}, out[1].bytes);
    DestroyObjectHighLevel(&root);
    DestroySingleObject(&bundle);
    DestroySingleObject(&preload);
    return written;
}

// The file gets the bundle object first and then two objects per asset, so 2 * count + 1 in all.
bool MakeManyObjectsBundle(int count, std::vector<BundleNode>& out)
{
    AssetBundle& bundle = MakeBundleObject("many");
    std::vector<GameObject*> roots;
    std::vector<Object*> objects = {&bundle};
    for (int i = 0; i < count; ++i)
    {
        roots.push_back(&MakeGameObject(Format("Object%d", i).c_str(), nullptr));
        const std::vector<Object*> prefab = HierarchyOf(*roots.back());
        AddAsset(bundle, Format("assets/object%d.prefab", i).c_str(), prefab);
        objects.insert(objects.end(), prefab.begin(), prefab.end());
    }
    out = {BundleNode{"CAB-many", 4, {}}};
    const bool written = WriteFile(Numbered(objects), {}, {}, out[0].bytes);
    for (GameObject* root : roots)
        DestroyObjectHighLevel(root);
    DestroySingleObject(&bundle);
    return written;
}

// With ID 0, as after a failed load, nothing is unloaded and only the check runs. An ID that no
// longer leads to an AssetBundle gives false.
bool UnloadAndCheckNothingLeft(InstanceID bundle)
{
    if (bundle != 0)
    {
        auto* loaded = dynamic_cast<AssetBundle*>(Object::IDToPointer(bundle));
        if (loaded == nullptr)
            return false;
        UnloadAssetBundle(loaded, true);
    }
    // The check covers the whole process: any archive still mounted or any AssetBundle found alive
    // fails it, whichever load it came from. Other kinds of objects are not looked at.
    dynamic_array<Object*> alive(MemLabel::TempAlloc);
    Object::FindObjectsOfType(AssetBundle::GetClassRecordStatic(), alive, false);
    return !GetAssetBundleFileSystem()->IsMounted() && alive.empty();
}
