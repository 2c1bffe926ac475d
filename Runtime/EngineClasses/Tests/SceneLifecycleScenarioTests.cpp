// A scene's whole life with the real engine classes: written to disk with the
// engine's own transfers, loaded and integrated, cloned under a new parent,
// destroyed, and its assets collected once nothing refers to them.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Behaviours/Behaviour.h"
#include "Runtime/Behaviours/BehaviourListNode.h"
#include "Runtime/Behaviours/BehaviourManager.h"
#include "Runtime/Cloning/CloneObject.h"
#include "Runtime/EngineClasses/Tests/Common/EngineClassesTestEnvironment.h"
#include "Runtime/FileUtilities/FileUtilities.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Lifecycle/BatchDelete.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/ObjectFactory.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Objects/PersistentManagerInterface.h"
#include "Runtime/Persistence/PersistentManager.h"
#include "Runtime/Serialize/AsyncReadManager.h"
#include "Runtime/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Serialize/ObjectTransfers.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/StreamReadTransfer.h"
#include "Runtime/Serialize/StreamWriteTransfer.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeBuildTransfer.h"
#include "Runtime/Tags/NamedObject.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/UnusedAssets/ReferenceWalk.h"
#include "Runtime/UnusedAssets/UnloadUnusedAssets.h"
#include "cmake/TestMain/TestEnvironment.h"
#include "tools/SerializedFileWriter/SerializedFileWriter.h"
#include "tools/TestSupport/FilesTestSupport.h"
#include "tools/TestSupport/GameObjectTransfers.h"
#include "tools/TestSupport/LogCapture.h"
#include "tools/TestSupport/ObjectModelEnvironment.h"
#include "tools/TestSupport/TypeTreeFileBuilder.h"

namespace
{
// Builds a small scene and a chain of assets in code, writes both to files in a temporary folder,
// then drives one test through load, integration, clone, destruction and asset collection. The
// environment registers two test classes together with their transfers and reference walks, which
// must be in place before the fixture writes anything. The fixture writes the files anew for each
// test and destroys the objects they came from, so the test sees loaded objects alone. Path IDs
// link the writing half to the checking half: the numbers mapped when writing are the ones later
// turned back into instance IDs.
constexpr int32_t kLinkClassID = 1290;
// The class is created, registered, transferred and walked under this one number, so it must
// differ from the ID of any other registered class.
constexpr int32_t kChainAssetClassID = 1291;
// The hide flag that keeps an asset through the collection.
constexpr uint32_t kDontUnloadUnusedAsset = 32;

// A scene behaviour naming an object of its own hierarchy and a shared asset;
// enabled and active it enters the update manager.
class ScenarioLink : public Behaviour
{
    KORVA_DECLARE_OBJECT_CLASS(ScenarioLink, Behaviour)

public:
    // The list node is bound to its behaviour here and stays unlinked until AddToManager runs.
    ScenarioLink(MemoryLabel label, ObjectCreationMode mode) : Behaviour(label, mode), m_UpdateNode(this) {}

    // One template serves writing, reading, cloning and the reference walk. The base class goes
    // first and the order of the fields is the order in the file. A reference left out here would
    // be neither saved nor pointed at the copy by a clone.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        Behaviour::Transfer(transfer);
        transfer.Transfer(m_Target, "m_Target");
        transfer.Transfer(m_Asset, "m_Asset");
    }

    // Looks at the node itself rather than at the behaviour's own record of being added, so the
    // test can check that the two agree.
    bool IsInUpdateList() const { return m_UpdateNode.IsInList(); }

    PPtr<Object> m_Target;
    PPtr<Object> m_Asset;

protected:
    void AddToManager() override { GetBehaviourManager().AddBehaviour(m_UpdateNode, 0); }
    // Undoes AddToManager through the node alone, without asking the manager.
    void RemoveFromManager() override { m_UpdateNode.Unlink(); }

private:
    BehaviourListNode m_UpdateNode;
};

// An asset that names the next one of a chain.
class ChainAsset : public NamedObject
{
    KORVA_DECLARE_OBJECT_CLASS(ChainAsset, NamedObject)

public:
    ChainAsset(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode) {}

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        NamedObject::Transfer(transfer);
        transfer.Transfer(m_Next, "m_Next");
    }

    // Stays null for C, which ends the chain, and for D and E, which stand outside it.
    PPtr<Object> m_Next;
};
} // namespace

KORVA_IMPLEMENT_OBJECT_CLASS(ScenarioLink)
KORVA_IMPLEMENT_OBJECT_CLASS(ChainAsset)

namespace
{
class ScenarioEnvironment : public EngineClassesTestEnvironment
{
protected:
    void RegisterTestClasses(ClassRegistry& registry) override
    {
        RegisterTestClassAs<ScenarioLink>(registry, kLinkClassID, "ScenarioLink");
        RegisterTestClassAs<ChainAsset>(registry, kChainAssetClassID, "ChainAsset");
    }

    // The transfers and walks registered here are taken back in BeforeShutdown in reverse order; a
    // class added to one list needs its line in the other.
    void AfterStartup() override
    {
        m_FileSystem = new FileSystemScope();
        m_GameObjectTransfers.Register();
        RegisterObjectTransferFunctions(kLinkClassID, ObjectTransfersOf<ScenarioLink>::Get());
        RegisterObjectTransferFunctions(kChainAssetClassID, ObjectTransfersOf<ChainAsset>::Get());
        RegisterReferenceWalk(kLinkClassID, ReferenceWalkOf<ScenarioLink>::Get());
        RegisterReferenceWalk(kChainAssetClassID, ReferenceWalkOf<ChainAsset>::Get());
    }

    void BeforeShutdown() override
    {
        // Goes first, while the transfer functions and reference walks of the test classes are
        // still registered.
        ShutdownBatchDelete();
        UnregisterReferenceWalk(kChainAssetClassID);
        UnregisterReferenceWalk(kLinkClassID);
        UnregisterObjectTransferFunctions(kChainAssetClassID);
        UnregisterObjectTransferFunctions(kLinkClassID);
        m_GameObjectTransfers.Unregister();
        delete m_FileSystem;
        m_FileSystem = nullptr;
    }

private:
    // Held by pointer because the environment object is built during static initialization, while
    // the scope may only span the time from AfterStartup to BeforeShutdown.
    FileSystemScope* m_FileSystem = nullptr;
    GameObjectTransfers m_GameObjectTransfers;
};

// Initialized before main runs, which is how the environment is known before the first test
// starts.
const ::testing::Environment* const s_Environment = KORVA_TEST_ENVIRONMENT(new ScenarioEnvironment());

using FileReferences = SerializedFileReferences;

// Makes an object through the class registry, so the class must be registered first. The cast is
// unchecked: T has to be the class that classID names. The object gets its default values but is
// not awakened; callers that need a live object call AwakeAfterLoad themselves.
template <class T> T& Create(int32_t classID)
{
    Object* object = CreateObjectFromClassRecord(FindClassByClassID(classID), 0, MemLabel::BaseObject, kCreateObjectDefault);
    EXPECT_NE(object, nullptr);
    object->ResetToDefaults();
    return static_cast<T&>(*object);
}

// A game object with a transform, made as code makes one.
GameObject& MakeGameObject(const char* name)
{
    GameObject& gameObject = Create<GameObject>(ClassID::kGameObject);
    gameObject.SetName(name);
    gameObject.AwakeAfterLoad(kInstantiateOrCreateFromCode);
    Transform& transform = Create<Transform>(ClassID::kTransform);
    // The transform joins its game object before it is reset and awakened, so both steps already
    // run on an attached component.
    gameObject.AddComponentInternal(transform);
    transform.ResetAndNotify();
    transform.AwakeAfterLoad(kInstantiateOrCreateFromCode);
    // Activation comes last, when the transform is in place. Links added later therefore join an
    // object that is already active.
    gameObject.Activate();
    return gameObject;
}

ScenarioLink& AddLink(GameObject& gameObject, bool enabled)
{
    ScenarioLink& link = Create<ScenarioLink>(kLinkClassID);
    gameObject.AddComponentInternal(link);
    // Set before the awake, so that the awake already sees the final enabled state.
    link.SetEnabled(enabled);
    link.AwakeAfterLoad(kInstantiateOrCreateFromCode);
    return link;
}

// A run-time game object by name.
GameObject* FindGameObject(const char* name)
{
    dynamic_array<Object*> found(MemLabel::TempAlloc);
    Object::FindObjectsOfType(GameObject::GetClassRecordStatic(), found, false);
    for (Object* object : found)
    {
        // Persistent objects are skipped, and the first match wins. A name shared by several
        // objects gives no certain result: after the clone there are two objects called "ChildA",
        // which is why the test looks up its pointers before cloning.
        if (!object->IsPersistent() && std::string(object->GetName()) == name)
            return static_cast<GameObject*>(object);
    }
    return nullptr;
}

template <class T> T* ComponentOf(GameObject& gameObject)
{
    // A missing component comes back as null, since the cast leaves a null pointer null.
    return static_cast<T*>(gameObject.QueryComponentByType(T::GetClassRecordStatic()));
}

bool Near(const Vector3f& a, const Vector3f& b)
{
    // The tolerance applies to each axis on its own, not to the distance. It absorbs float
    // rounding from the rotations: 2.00005 matches 2, 2.001 does not.
    return std::fabs(a.x - b.x) < 1e-4f && std::fabs(a.y - b.y) < 1e-4f && std::fabs(a.z - b.z) < 1e-4f;
}

// Chain assets in "sharedassets0.assets": A -> B -> C, D kept by its flag, E
// named by nothing.
enum AssetPath : int64_t
{
    // The values are the path IDs in the file and, less one, the indices into the arrays of
    // WriteSharedAssets: C is path ID 3 and index 2. The loops from A to E need them to stay
    // consecutive.
    kAssetA = 1,
    kAssetB,
    kAssetC,
    kAssetD,
    kAssetE,
};

class SceneLifecycleScenarioTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CreateAsyncReadManager();
        m_Manager = CreatePersistentManager();
        // The test and the level's reference name the files without a folder, so the current
        // directory must be the temporary one before anything is loaded.
        SetCurrentDirectory(m_Folder.Path().c_str());
        WriteSharedAssets();
        WriteLevel();
    }

    void TearDown() override
    {
        // The working directory is left while m_Folder still exists; the folder is a member and
        // outlives this call.
        ResetCurrentDirectory();
        DestroyPersistentManager();
        m_Manager = nullptr;
    }

    // Root (1, transform 2, enabled link 3 -> ChildA) with children ChildA (4,
    // transform 5) and ChildB (6, transform 7, disabled link 8 -> ChildA); both
    // links name asset A.
    void WriteLevel()
    {
        GameObject& root = MakeGameObject("Root");
        GameObject& childA = MakeGameObject("ChildA");
        GameObject& childB = MakeGameObject("ChildB");
        // ChildA is parented before ChildB, which makes them child 0 and child 1; the test relies
        // on that order when it picks the cloned children by index. The local positions are set
        // after parenting.
        ASSERT_TRUE(childA.GetTransform().SetParent(&root.GetTransform(), Transform::kLocalPositionStays));
        ASSERT_TRUE(childB.GetTransform().SetParent(&root.GetTransform(), Transform::kLocalPositionStays));
        root.GetTransform().SetLocalPosition(Vector3f(1.0f, 2.0f, 3.0f));
        // A quarter turn about the y axis: 0.7071 is both the sine and the cosine of half the
        // angle, 45 degrees.
        root.GetTransform().SetLocalRotation(Quaternionf(0.0f, 0.70710678f, 0.0f, 0.70710678f));
        childA.GetTransform().SetLocalPosition(Vector3f(-4.5f, 0.0f, 0.0f));
        childB.GetTransform().SetLocalPosition(Vector3f(0.0f, 0.0f, 9.0f));
        ScenarioLink& enabled = AddLink(root, true);
        ScenarioLink& disabled = AddLink(childB, false);
        // Serves only as something for the links to point at. It is mapped to a place in the other
        // file and never added to the level, so the level stores a reference and no asset data.
        ChainAsset& assetA = Create<ChainAsset>(kChainAssetClassID);
        enabled.m_Target = PPtr<Object>(&childA);
        enabled.m_Asset = PPtr<Object>(&assetA);
        disabled.m_Target = PPtr<Object>(&childA);
        disabled.m_Asset = PPtr<Object>(&assetA);

        ObjectFileBuilder level;
        // File index 0 means the level itself, so this first reference gets index 1, the one used
        // to map asset A below.
        level.AddReference("sharedassets0.assets");
        FileReferences& references = level.References();
        const std::vector<std::pair<Object*, int64_t>> objects = {
            {&root, 1},   {&root.GetTransform(), 2},   {&enabled, 3},  {&childA, 4}, {&childA.GetTransform(), 5},
            {&childB, 6}, {&childB.GetTransform(), 7}, {&disabled, 8},
        };
        // All objects are mapped before the first is added, because their records name each other:
        // link 3 refers to object 4, which is added after it. The path IDs here must match those
        // in the Add calls.
        for (const auto& [object, pathID] : objects)
            references.Map(*object, 0, pathID);
        references.Map(assetA, 1, kAssetA);
        level.Add(1, root);
        level.Add(2, root.GetTransform());
        level.Add(3, enabled);
        level.Add(4, childA);
        level.Add(5, childA.GetTransform());
        level.Add(6, childB);
        level.Add(7, childB.GetTransform());
        level.Add(8, disabled);
        ASSERT_TRUE(level.Write(m_Folder / "level0"));

        // The objects the file was written from are gone before it is read.
        DestroySingleObject(&assetA);
        // Destroying the root takes its children and all components with it. The check that
        // follows makes sure that a later search for "Root" can only find the loaded one.
        DestroyObjectHighLevel(&root);
        ASSERT_EQ(FindGameObject("Root"), nullptr);
    }

    void WriteSharedAssets()
    {
        ObjectFileBuilder shared;
        const char* const names[] = {"A", "B", "C", "D", "E"};
        std::vector<ChainAsset*> assets;
        for (int64_t pathID = kAssetA; pathID <= kAssetE; ++pathID)
        {
            ChainAsset& asset = Create<ChainAsset>(kChainAssetClassID);
            asset.SetName(names[pathID - 1]);
            shared.References().Map(asset, 0, pathID);
            assets.push_back(&asset);
        }
        // Links are set once all five assets exist and before any is added to the file, so the
        // records contain them.
        assets[kAssetA - 1]->m_Next = PPtr<Object>(assets[kAssetB - 1]);
        assets[kAssetB - 1]->m_Next = PPtr<Object>(assets[kAssetC - 1]);
        for (int64_t pathID = kAssetA; pathID <= kAssetE; ++pathID)
            shared.Add(pathID, *assets[pathID - 1]);
        ASSERT_TRUE(shared.Write(m_Folder / "sharedassets0.assets"));
        for (ChainAsset* asset : assets)
            DestroySingleObject(asset);
    }

    // A scene's load: read as one block on the loading thread, so that its
    // objects live on as run-time objects, then integrated here.
    bool LoadScene(const char* path)
    {
        // Push runs on the loading thread and the list is read here only after the join, so it
        // needs no lock.
        struct Queue : IObjectIntegrationQueue
        {
            void Push(InstanceID instanceID) override { pending.push_back(instanceID); }
            std::vector<InstanceID> pending;
        } queue;
        // Zero means success, so starting at 1 keeps a load that never reported a result from
        // passing.
        int32_t result = 1;
        std::thread loading(
            [&]
            {
                // The temporary arrays live inside the lambda, so they are allocated and released
                // on the loading thread.
                dynamic_array<int64_t> localIDs(MemLabel::TempAlloc);
                dynamic_array<InstanceID> instanceIDs(MemLabel::TempAlloc);
                LoadProgress progress;
                result =
                    m_Manager->LoadFileCompletely(path, localIDs, instanceIDs, -1, PersistentManager::kLoadFlagPreallocateBlock, progress);
                m_Manager->QueueObjectsForIntegration(queue);
            });
        // The lambda writes result and queue by reference; both may be read only from here on.
        loading.join();
        for (InstanceID instanceID : queue.pending)
        {
            // The integration lock is asked for again before each object, and one refusal ends the
            // load as failed with the rest left unintegrated.
            if (!m_Manager->TryLockIntegration())
                return false;
            m_Manager->IntegrateObject(instanceID);
        }
        // A clean read is not enough: an object still awaiting integration also fails the load.
        return result == 0 && m_Manager->GetAwaitingCount() == 0;
    }

    // Derived from file name and path ID, not from a live object, so it can still be asked for
    // after the asset was collected.
    InstanceID AssetID(int64_t pathID) { return m_Manager->InstanceIDFromPathAndLocalID("sharedassets0.assets", pathID); }
    // Asks only whether the object is in memory. A collected asset counts as gone although its
    // file is still on disk.
    static bool Alive(InstanceID instanceID) { return Object::IDToPointer(instanceID) != nullptr; }

    PersistentManager* m_Manager = nullptr;
    TempFolder m_Folder;
};

TEST_F(SceneLifecycleScenarioTest, LoadedSceneClonesThenItsUnusedAssetsAreCollected)
{
    // Load and integrate the level and every shared asset.
    ASSERT_TRUE(LoadScene("level0"));
    // Loads the whole file, including D and E, which no object in the level names.
    ASSERT_EQ(m_Manager->LoadFileCompletelyByPath("sharedassets0.assets"), 0);
    for (int64_t pathID = kAssetA; pathID <= kAssetE; ++pathID)
        ASSERT_TRUE(Alive(AssetID(pathID))) << pathID;
    // Set on the loaded object, since the file was written without the flag. It has to happen
    // before the collection.
    Object::IDToPointer(AssetID(kAssetD))->SetHideFlags(kDontUnloadUnusedAsset);

    GameObject* root = FindGameObject("Root");
    GameObject* childA = FindGameObject("ChildA");
    GameObject* childB = FindGameObject("ChildB");
    ASSERT_TRUE(root != nullptr && childA != nullptr && childB != nullptr);
    ASSERT_NE(root->QueryTransform(), nullptr);
    ASSERT_EQ(root->GetTransform().GetChildrenCount(), 2u);
    EXPECT_EQ(childA->GetTransform().GetParent(), &root->GetTransform());
    ScenarioLink* link = ComponentOf<ScenarioLink>(*root);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->m_Target.GetInstanceID(), childA->GetInstanceID());
    EXPECT_EQ(link->m_Asset.GetInstanceID(), AssetID(kAssetA));
    const ChainAsset* assetA = static_cast<const ChainAsset*>(Object::IDToPointer(AssetID(kAssetA)));
    EXPECT_EQ(assetA->m_Next.GetInstanceID(), AssetID(kAssetB));
    EXPECT_TRUE(root->IsActiveInHierarchy());
    const Vector3f rootPosition = root->GetTransform().GetPosition();
    // World positions are recorded before cloning for comparison with the copies. The root's
    // quarter turn carries ChildA's offset (-4.5, 0, 0) to (0, 0, 4.5), so at unit scale ChildA
    // sits at (1, 2, 7.5).
    const Vector3f childAPosition = childA->GetTransform().GetPosition();
    EXPECT_TRUE(Near(rootPosition, Vector3f(1.0f, 2.0f, 3.0f)));

    // Clone the root under a new parent that is moved and turned, keeping the
    // world pose.
    GameObject& holder = MakeGameObject("Holder");
    holder.GetTransform().SetLocalPosition(Vector3f(10.0f, -1.0f, 0.5f));
    // An eighth of a turn about z. Were the local pose kept instead of the world pose, the copy
    // would land near (9.29, 1.12, 3.5) rather than at (1, 2, 3), so the position check below
    // tells the two apart.
    holder.GetTransform().SetLocalRotation(Quaternionf(0.0f, 0.0f, 0.38268343f, 0.92387953f));
    Object* copied = CloneObjectWithParent(*root, &holder.GetTransform(), true);
    ASSERT_NE(copied, nullptr);
    ASSERT_TRUE(copied->IsDerivedFrom(GameObject::GetClassRecordStatic()));
    GameObject& copy = static_cast<GameObject&>(*copied);
    EXPECT_STREQ(copy.GetName(), "Root(Clone)");
    EXPECT_FALSE(copy.IsPersistent());
    EXPECT_EQ(copy.GetTransform().GetParent(), &holder.GetTransform());
    EXPECT_TRUE(Near(copy.GetTransform().GetPosition(), rootPosition));
    ASSERT_EQ(copy.GetTransform().GetChildrenCount(), 2u);
    GameObject& childACopy = copy.GetTransform().GetChild(0).GetGameObject();
    GameObject& childBCopy = copy.GetTransform().GetChild(1).GetGameObject();
    // Only the cloned root gets the "(Clone)" suffix; objects below it keep their names, so the
    // pointer comparison is what proves this is a copy.
    EXPECT_STREQ(childACopy.GetName(), "ChildA");
    EXPECT_NE(&childACopy, childA);
    EXPECT_TRUE(Near(childACopy.GetTransform().GetPosition(), childAPosition));

    // References inside the hierarchy name the copies, the shared asset stays.
    ScenarioLink* linkCopy = ComponentOf<ScenarioLink>(copy);
    ScenarioLink* disabledCopy = ComponentOf<ScenarioLink>(childBCopy);
    ASSERT_TRUE(linkCopy != nullptr && disabledCopy != nullptr);
    EXPECT_NE(linkCopy, link);
    EXPECT_EQ(linkCopy->m_Target.GetInstanceID(), childACopy.GetInstanceID());
    // This link sits on ChildB and names its sibling, so the clone must redirect references across
    // the hierarchy and not just from parent to child.
    EXPECT_EQ(disabledCopy->m_Target.GetInstanceID(), childACopy.GetInstanceID());
    EXPECT_EQ(linkCopy->m_Asset.GetInstanceID(), AssetID(kAssetA));
    EXPECT_EQ(disabledCopy->m_Asset.GetInstanceID(), AssetID(kAssetA));
    // The behaviour class wires its update managers at start-up.
    ASSERT_TRUE(BehaviourManagersExist());
    EXPECT_TRUE(linkCopy->IsAddedToManager());
    EXPECT_TRUE(linkCopy->IsInUpdateList());
    // The disabled state survives the file and the clone, and keeps the copy out of the manager
    // although its game object is active.
    EXPECT_FALSE(disabledCopy->GetEnabled());
    EXPECT_FALSE(disabledCopy->IsAddedToManager());
    EXPECT_FALSE(disabledCopy->IsInUpdateList());

    // Destroy the copies with their parent, then the loaded scene.
    const InstanceID copyID = copy.GetInstanceID();
    // IDs are taken while the objects live, because the pointers must not be used after the
    // destruction below.
    const InstanceID linkCopyID = linkCopy->GetInstanceID();
    DestroyObjectHighLevel(&holder);
    EXPECT_FALSE(Alive(copyID));
    EXPECT_FALSE(Alive(linkCopyID));
    // The original link is still alive here: destroying the holder removed the copies only.
    const InstanceID linkID = link->GetInstanceID();
    DestroyObjectHighLevel(root);
    EXPECT_FALSE(Alive(linkID));
    // Searching by name covers the loaded ChildB and its copy at once.
    EXPECT_EQ(FindGameObject("ChildB"), nullptr);

    // Nothing alive names the chain any more: A, B, C and E go, D stays.
    const size_t before = Object::GetLoadedObjectCount();
    // Capturing starts before the collection so that its report is caught.
    LogCapture log;
    UnloadUnusedAssets(false);
    struct Expected
    {
        int64_t pathID;
        bool alive;
    };
    // A loses its last users with the links. B and C are still named, but only by assets that are
    // themselves unused, and that does not keep them. E never had a user, and D survives by its
    // flag alone.
    const Expected expected[] = {
        {kAssetA, false}, {kAssetB, false}, {kAssetC, false}, {kAssetD, true}, {kAssetE, false},
    };
    for (const Expected& e : expected)
        EXPECT_EQ(Alive(AssetID(e.pathID)), e.alive) << e.pathID;
    // The exact difference shows that nothing beyond the four assets was collected: 20 objects
    // before must leave 16.
    EXPECT_EQ(Object::GetLoadedObjectCount(), before - 4);
    // Compared as a whole line, line breaks included, so both the number unloaded and the number
    // remaining must be right.
    const std::string report =
        "\nUnloading 4 unused Assets to reduce memory usage. Loaded Objects now: " + std::to_string(before - 4) + ".\n";
    // Matches are counted rather than searched for, so a report printed twice fails as well as a
    // missing one.
    int reports = 0;
    for (const std::string& text : log.ConsoleLines())
        reports += text == report ? 1 : 0;
    EXPECT_EQ(reports, 1) << report;
}
} // namespace
