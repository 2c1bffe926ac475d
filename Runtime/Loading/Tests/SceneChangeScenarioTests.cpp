// Two levels of real game objects, written by our writer together with the
// build settings and run-on-load methods that list them, loaded as the player
// loads them: the first at start-up, then a single load of the second with one
// root kept, an additive load of the first, and a load held back before its
// activation. The loading thread and the main thread meet throughout.

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <set>
#include <string>
#include <vector>

#include "Runtime/Behaviours/Behaviour.h"
#include "Runtime/EngineClasses/EngineClasses.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/FileUtilities/FileUtilities.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Lifecycle/BatchDelete.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/Loading/PreloadData.h"
#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/Loading/RuntimeSceneManager.h"
#include "Runtime/Loading/Tests/LoadingTestSupport.h"
#include "Runtime/Managers/GlobalManagers.h"
#include "Runtime/ManagerTable/ManagerContext.h"
#include "Runtime/Managers/ManagerTransfers.h"
#include "Runtime/Objects/MessageData.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifier.h"
#include "Runtime/Objects/MessageParameterPseudoTypes.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Persistence/PersistentManager.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/Settings/ProcessExit.h"
#include "Runtime/Settings/RuntimeInitializeOnLoadManager.h"
#include "Runtime/Settings/Tests/Common/GlobalManagersFile.h"
#include "Runtime/Serialize/AsyncReadManager.h"
#include "Runtime/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Serialize/ObjectTransfers.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/StreamReadTransfer.h"
#include "Runtime/Serialize/StreamWriteTransfer.h"
#include "Runtime/Serialize/TypeTreeBuildTransfer.h"
#include "Runtime/Strings/Format.h"
#include "Runtime/Tags/NamedObject.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/UnusedAssets/ReferenceWalk.h"
#include "cmake/TestMain/TestEnvironment.h"
#include "tools/TestSupport/FilesTestSupport.h"
#include "tools/TestSupport/GameObjectTransfers.h"
#include "tools/TestSupport/LogCapture.h"
#include "tools/TestSupport/PosixTestFiles.h"
#include "tools/TestSupport/SceneBuilder.h"
#include "tools/TestSupport/TypeTreeFileBuilder.h"

namespace
{
// The same ID must be used for a class when it is registered, when its transfers and reference
// walk are set up and removed, and when Create makes an instance.
constexpr int32_t kLevelProbeClassID = 1320;
constexpr int32_t kLevelAssetClassID = 1321;

// The run-on-load calls and the probes' awakes, in call order.
std::vector<std::string> s_Calls;

// A behaviour of the level files: names another root and the asset of its
// level's shared-assets file, records its awake after loading and every
// "OnLevelWasLoaded" it receives.
class LevelProbe : public Behaviour
{
    KORVA_DECLARE_OBJECT_CLASS(LevelProbe, Behaviour)

public:
    LevelProbe(MemoryLabel label, ObjectCreationMode mode) : Behaviour(label, mode) {}

    // The parameter type registered here must agree with the one OnLevelWasLoaded reads from the
    // message, an int in both places.
    static void InitializeClass()
    {
        GetMessageHandler().RegisterMessageCallback(GetClassRecordStatic(), kOnLevelWasLoaded, &OnLevelWasLoaded, &PseudoTypes::Int);
    }
    static void CleanupClass() {}

    // Other awake modes reach the base class but leave no entry, so s_Calls speaks only of probes
    // read from a level file.
    void AwakeAfterLoad(AwakeFromLoadMode mode) override
    {
        Behaviour::AwakeAfterLoad(mode);
        if (mode == kDidLoadFromDisk)
            s_Calls.push_back("awake " + m_Label);
    }

    // One template serves the writing of the level files, their reading and the reference walk, so
    // a field added here takes part in all of them. m_LevelsLoaded is left out on purpose of that:
    // it is never stored, and a loaded probe starts with an empty list.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        Behaviour::Transfer(transfer);
        transfer.Transfer(m_Label, "m_Label");
        transfer.Transfer(m_Target, "m_Target");
        transfer.Transfer(m_Asset, "m_Asset");
    }

    std::string m_Label;
    PPtr<Object> m_Target;
    PPtr<Object> m_Asset;
    std::vector<int32_t> m_LevelsLoaded;

protected:
    // The probe joins no manager. The tests see it only through its awake entry, the level message
    // and its fields.
    void AddToManager() override {}
    void RemoveFromManager() override {}

private:
    // The callback is registered for LevelProbe, which is what makes the unchecked cast valid.
    // Storing the number rather than a flag lets a test check both which level was announced and
    // how often: {1} means level 1, once.
    static void OnLevelWasLoaded(Object* receiver, int32_t, MessageData& data)
    {
        static_cast<LevelProbe*>(receiver)->m_LevelsLoaded.push_back(data.GetData<int32_t>());
    }
};

class LevelAsset : public NamedObject
{
    KORVA_DECLARE_OBJECT_CLASS(LevelAsset, NamedObject)

public:
    LevelAsset(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode) {}

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        NamedObject::Transfer(transfer);
        transfer.Transfer(m_Value, "m_Value");
    }

    int32_t m_Value = 0;
};
} // namespace

KORVA_IMPLEMENT_OBJECT_CLASS(LevelProbe)
KORVA_IMPLEMENT_OBJECT_CLASS(LevelAsset)

namespace
{
void IgnoreExit(int)
{
}

// The engine classes with the level classes and the game objects' transfers.
class ScenarioEnvironment : public ::testing::Environment
{
public:
    // The classes must be registered before anything is attached to their IDs, so
    // InitializeEngineClasses, which runs the registration callback, comes before the transfer
    // functions and reference walks.
    void SetUp() override
    {
        CreateFileSystem();
        InitializeEngineClasses(
            [](ClassRegistry& registry, void*)
            {
                RegisterTestClassAs<LevelProbe>(registry, kLevelProbeClassID, "LevelProbe", "",
                                                {&LevelProbe::InitializeClass, nullptr, &LevelProbe::CleanupClass});
                RegisterTestClassAs<LevelAsset>(registry, kLevelAssetClassID, "LevelAsset");
            },
            nullptr);
        RegisterGameManagerTransferFunctions();
        SetProcessExitHook(&IgnoreExit);
        m_GameObjectTransfers.Register();
        RegisterObjectTransferFunctions(kLevelProbeClassID, ObjectTransfersOf<LevelProbe>::Get());
        RegisterObjectTransferFunctions(kLevelAssetClassID, ObjectTransfersOf<LevelAsset>::Get());
        RegisterReferenceWalk(kLevelProbeClassID, ReferenceWalkOf<LevelProbe>::Get());
        RegisterReferenceWalk(kLevelAssetClassID, ReferenceWalkOf<LevelAsset>::Get());
    }

    // Takes SetUp apart roughly backwards. Remaining objects are destroyed while their classes
    // still exist, and the file system, created first, goes last.
    void TearDown() override
    {
        ShutdownBatchDelete();
        UnregisterReferenceWalk(kLevelAssetClassID);
        UnregisterReferenceWalk(kLevelProbeClassID);
        UnregisterObjectTransferFunctions(kLevelAssetClassID);
        UnregisterObjectTransferFunctions(kLevelProbeClassID);
        m_GameObjectTransfers.Unregister();
        SetProcessExitHook(nullptr);
        UnregisterGameManagerTransferFunctions();
        DestroyAliveObjects();
        CleanupEngineClasses();
        DestroyFileSystem();
    }

private:
    GameObjectTransfers m_GameObjectTransfers;
};

const ::testing::Environment* const s_Environment = KORVA_TEST_ENVIRONMENT(new ScenarioEnvironment);

// Finds every listed class and method and records the calls by method name.
class RecordingRunOnLoad : public IRunOnLoadScripting
{
public:
    // The result only has to be non-null to count as found. It is handed back to FindMethod, which
    // ignores it, so the recorder itself serves as the handle for every class.
    void* FindClass(const char*, const char*, const char*) override { return this; }
    void* FindMethod(void*, const char* name) override
    {
        m_Names.emplace_back(name);
        // The handle is the address of the stored name, which InvokeStatic casts back to a string.
        // That is why m_Names is a deque: adding at its end leaves earlier elements where they
        // are, while a growing vector would move them and break handles already given out.
        return &m_Names.back();
    }
    void InvokeStatic(void* method) override { s_Calls.push_back(*static_cast<std::string*>(method)); }

private:
    std::deque<std::string> m_Names;
};

// The cast to T is unchecked, so the class ID passed in must be the one T was registered under.
// Defaults are set before the caller fills in its own values.
template <class T> T& Create(int32_t classID)
{
    Object* object = CreateObjectFromClassRecord(FindClassByClassID(classID), 0, MemLabel::BaseObject, kCreateObjectDefault);
    EXPECT_NE(object, nullptr);
    object->ResetToDefaults();
    return static_cast<T&>(*object);
}

// The probe is attached before it is enabled. It then belongs to the game object, and WriteLevel
// never destroys a probe by itself.
LevelProbe& AddProbe(GameObject& gameObject, const std::string& label)
{
    LevelProbe& probe = Create<LevelProbe>(kLevelProbeClassID);
    gameObject.AddComponentInternal(probe);
    probe.SetEnabled(true);
    probe.m_Label = label;
    return probe;
}

// RootName(0, 2) gives "Level0Root2". The same text names the game object and labels its probe, so
// awake entries can be matched with objects.
std::string RootName(int level, int root)
{
    return Format("Level%dRoot%d", level, root).c_str();
}

class SceneChangeScenarioTest : public ::testing::Test
{
protected:
    // The order matters: the files are written and opened by relative names, so the current
    // directory is set first, and the managers can only be loaded once both kinds of files exist.
    // The call list is shared by all tests and is emptied last.
    void SetUp() override
    {
        CreateAsyncReadManager();
        m_Manager = CreatePersistentManager();
        SetCurrentDirectory(m_Folder.Path().c_str());
        WriteGlobalManagers();
        // The levels have different numbers of roots, three and two, and a name carries its level
        // number, so a mix-up between them shows in the name sets.
        WriteLevel(0, 3);
        WriteLevel(1, 2);
        // An empty result means success; otherwise the comparison prints the returned text.
        ASSERT_EQ(std::string(LoadGlobalManagersFirstPass("globalgamemanagers").c_str()), "");
        ASSERT_NE(GetRuntimeInitializeOnLoadManagerPtr(), nullptr);
        SetRunOnLoadScripting(&m_RunOnLoad);
        CreateRuntimeSceneManager();
        ASSERT_TRUE(Scenes().CreateAndActivateEmptyScene());
        s_Calls.clear();
    }

    // The preload manager goes first, before the scenes, objects and persistent manager that its
    // loads work with. The run-on-load hook is cleared because it points at a member of this
    // fixture, which ends with the test.
    void TearDown() override
    {
        DestroyPreloadManager();
        Scenes().AbortLoadingScenes();
        DestroyWorldAndUnload();
        DestroyRuntimeSceneManager();
        SetRunOnLoadScripting(nullptr);
        // The manager table is emptied before the remaining objects are destroyed, so no entry is
        // left pointing at a deleted manager.
        for (int index = 0; index < ManagerContext::kManagerCount; ++index)
            SetGameManagerInTable(index, nullptr);
        DestroyAliveObjects();
        ResetCurrentDirectory();
        DestroyPersistentManager();
    }

    // Build settings listing both levels; run-on-load lists of one method each.
    void WriteGlobalManagers()
    {
        GlobalManagersFile file;
        BuildSettings* settings = MakeUnregistered<BuildSettings>();
        settings->m_Version = "5.5.1p1";
        // The position in this list is the build index the tests expect: Level0 is 0 and Level1 is
        // 1.
        settings->scenes = {"Assets/Scenes/Level0.korva", "Assets/Scenes/Level1.korva"};
        file.Add(ManagerContext::kBuildSettings, *settings);
        Release(settings);

        auto* runOnLoad = MakeUnregistered<RuntimeInitializeOnLoadManager>();
        runOnLoad->m_AssemblyNames = {"Korva.Engine", "Game"};
        runOnLoad->m_NamespaceNames = {""};
        runOnLoad->m_ClassInfos.resize(2);
        runOnLoad->m_ClassInfos[0].m_ClassName = "EngineHooks";
        runOnLoad->m_ClassInfos[1].m_AssemblyNameIndex = 1;
        runOnLoad->m_ClassInfos[1].m_ClassName = "GameHooks";
        const char* const names[] = {"engine-before", "engine-after", "game-before", "game-after"};
        for (int i = 0; i < 4; ++i)
        {
            RuntimeInitializeOnLoadManager::ClassMethodInfo method;
            // Methods 0 and 1 go to class 0, EngineHooks, and methods 2 and 3 to class 1,
            // GameHooks.
            method.m_ClassIndex = i / 2;
            method.m_MethodName = names[i];
            runOnLoad->m_ClassMethodInfos.push_back(method);
        }
        // The order lists hold indices into m_ClassMethodInfos. The two "before" lists name
        // methods 0 and 2, the two "after" lists 1 and 3, so a start-up load should call
        // engine-before and game-before, then the awakes, then engine-after and game-after.
        runOnLoad->m_BeforeKorvaMethodExecutionOrders = {0};
        runOnLoad->m_AfterKorvaMethodExecutionOrders = {1};
        runOnLoad->m_BeforeMethodExecutionOrders = {2};
        runOnLoad->m_AfterMethodExecutionOrders = {3};
        file.Add(ManagerContext::kRuntimeInitializeOnLoadManager, *runOnLoad);
        Release(runOnLoad);
        ASSERT_TRUE(file.Write(m_Folder / "globalgamemanagers"));
    }

    // "sharedassets<n>.assets": preload data (1) listing the used asset (2), and
    // an asset nothing uses (3). "level<n>": the roots, each a game object with
    // its transform and a probe naming the next root and the used asset; the
    // first root has a child with a probe of its own.
    void WriteLevel(int level, int rootCount)
    {
        const std::string sharedName = Format("sharedassets%d.assets", level).c_str();
        PreloadData& preload = Create<PreloadData>(PreloadData::kClassID);
        LevelAsset& used = Create<LevelAsset>(kLevelAssetClassID);
        LevelAsset& unused = Create<LevelAsset>(kLevelAssetClassID);
        used.SetName(Format("Used%d", level).c_str());
        // Level 0 stores 10 and level 1 stores 11, so a value read back tells which file it came
        // from.
        used.m_Value = 10 + level;
        unused.SetName(Format("Unused%d", level).c_str());
        preload.m_Assets.push_back(PPtr<Object>(&used));
        ObjectFileBuilder shared;
        // Every object gets its place before any is added, because a written reference is looked
        // up in this map: the preload data's pointer to the used asset becomes file 0, the file
        // itself, and ID 2. The IDs must match those given to Add.
        shared.References().Map(preload, 0, 1);
        shared.References().Map(used, 0, 2);
        shared.References().Map(unused, 0, 3);
        shared.Add(1, preload);
        shared.Add(2, used);
        shared.Add(3, unused);
        ASSERT_TRUE(shared.Write(m_Folder / sharedName));

        std::vector<GameObject*> roots;
        std::vector<LevelProbe*> probes;
        for (int root = 0; root < rootCount; ++root)
        {
            roots.push_back(MakeGameObject(RootName(level, root).c_str()));
            probes.push_back(&AddProbe(*roots.back(), RootName(level, root)));
        }
        // The child's probe is added after all root probes. So probes[i] belongs to roots[i] for
        // every root, and probes.back() is the child's.
        GameObject* child = MakeGameObject(Format("Level%dChild", level).c_str(), roots[0]);
        probes.push_back(&AddProbe(*child, Format("Level%dChild", level).c_str()));
        for (size_t i = 0; i < probes.size(); ++i)
        {
            // The index wraps around the roots. With three roots, probes 0, 1 and 2 name roots 1,
            // 2 and 0, and the child's probe, index 3, names root 1. With two roots the targets
            // are 1, 0 and, for the child, 1.
            probes[i]->m_Target = PPtr<Object>(roots[(i + 1) % roots.size()]);
            probes[i]->m_Asset = PPtr<Object>(&used);
        }

        ObjectFileBuilder scene;
        // The shared-assets file becomes external file 1 of the scene, and the used asset is
        // mapped to ID 2 there, the ID it was given above. The probes' m_Asset is thus written as
        // a reference across files.
        scene.AddReference(sharedName.c_str());
        scene.References().Map(used, 1, 2);
        std::vector<Object*> objects;
        // Each game object is followed by its transform and its probe, and IDs count from 1 in
        // this order. In level 0, root 0 takes 1 to 3, root 1 takes 4 to 6 and the child 10 to 12.
        for (size_t i = 0; i < roots.size(); ++i)
            objects.insert(objects.end(), {roots[i], &roots[i]->GetTransform(), probes[i]});
        objects.insert(objects.end(), {child, &child->GetTransform(), probes.back()});
        // All IDs are mapped in a pass of their own because references point forwards: the probe
        // with ID 3 names root 1, whose ID is 4.
        for (size_t i = 0; i < objects.size(); ++i)
            scene.References().Map(*objects[i], 0, static_cast<int64_t>(i + 1));
        for (size_t i = 0; i < objects.size(); ++i)
        {
            Object& object = *objects[i];
            const int64_t pathID = static_cast<int64_t>(i + 1);
            // Add is given the concrete type, so each object is written with its own fields.
            // Whatever is neither a game object nor a transform is a probe; a further component
            // type in the list would need its own branch.
            if (object.IsDerivedFrom(GameObject::GetClassRecordStatic()))
                scene.Add(pathID, static_cast<GameObject&>(object));
            else if (object.IsDerivedFrom(Transform::GetClassRecordStatic()))
                scene.Add(pathID, static_cast<Transform&>(object));
            else
                scene.Add(pathID, static_cast<LevelProbe&>(object));
        }
        ASSERT_TRUE(scene.Write(m_Folder / Format("level%d", level).c_str()));

        // The originals are removed so that every object a test finds later was read from a file.
        // Destroying the roots takes the child, transforms and probes along; the assets hang on no
        // game object and are destroyed one by one.
        for (GameObject* root : roots)
            DestroyObjectHighLevel(root);
        for (Object* asset : {static_cast<Object*>(&preload), static_cast<Object*>(&used), static_cast<Object*>(&unused)})
            DestroySingleObject(asset);
    }

    static RuntimeSceneManager& Scenes() { return GetRuntimeSceneManager(); }
    static bool Alive(InstanceID id) { return Object::IDToPointer(id) != nullptr; }
    InstanceID Asset(int level, int64_t localID)
    {
        return m_Manager->InstanceIDFromPathAndLocalID(Format("sharedassets%d.assets", level).c_str(), localID);
    }

    // The loading thread goes on without frames; the main thread only waits.
    static void WaitUntilPerformed(const PreloadManagerOperation& operation)
    {
        for (int wait = 0; wait < 20000 && operation.GetState() == PreloadManagerOperation::kQueued; ++wait)
            Thread::Sleep(0.0005);
        ASSERT_NE(operation.GetState(), PreloadManagerOperation::kQueued);
    }

    // The start-up level: the kept objects are emptied first, as start-up does.
    void LoadStartUpLevel()
    {
        Scenes().ClearKeptObjects();
        LoadSceneOperation* startUp = Scenes().LoadSceneAsync("Level0", -1, kSceneLoadStartUp, false);
        ASSERT_NE(startUp, nullptr);
        ASSERT_GT(RunPreloadFrames(*startUp), 0);
        // The operation returned by LoadSceneAsync is held by the caller, who releases it once
        // nothing more is to be read from it. The tests below follow the same rule.
        startUp->Release();
    }

    static std::vector<GameObject*> GameObjects()
    {
        dynamic_array<Object*> found(MemLabel::TempAlloc);
        Object::FindObjectsOfType(GameObject::GetClassRecordStatic(), found, false);
        std::vector<GameObject*> gameObjects;
        for (Object* object : found)
            gameObjects.push_back(static_cast<GameObject*>(object));
        return gameObjects;
    }
    // A multiset keeps duplicates, so an object loaded twice or left over from an earlier load
    // makes a comparison fail.
    static std::multiset<std::string> GameObjectNames()
    {
        std::multiset<std::string> names;
        for (GameObject* gameObject : GameObjects())
            names.insert(gameObject->GetName());
        return names;
    }
    // Returns the first match, or null when no game object has the name.
    static GameObject* Find(const std::string& name)
    {
        for (GameObject* gameObject : GameObjects())
        {
            if (gameObject->GetName() == name)
                return gameObject;
        }
        return nullptr;
    }
    // Every game object in the level files carries a probe, which is why the loops over
    // GameObjects() use the result unchecked.
    static LevelProbe* ProbeOf(GameObject& gameObject)
    {
        return static_cast<LevelProbe*>(gameObject.QueryComponentByType(LevelProbe::GetClassRecordStatic()));
    }
    // Only the scene's own roots are listed: children do not appear, nor does a root that was kept
    // from an earlier level.
    static std::set<std::string> RootNames(const KorvaScene& scene)
    {
        std::set<std::string> names;
        for (Transform* root = scene.GetRoots().GetFirst(); root != nullptr; root = scene.GetRoots().GetNext(*root))
            names.insert(root->GetGameObject().GetName());
        return names;
    }

    PersistentManager* m_Manager = nullptr;
    TempFolder m_Folder;
    RecordingRunOnLoad m_RunOnLoad;
};
} // namespace

TEST_F(SceneChangeScenarioTest, TheStartUpLevelRunsTheRunOnLoadListsAroundItsAwakes)
{
    LoadStartUpLevel();
    // Two calls before, four awakes for three roots and a child, and two calls after make eight.
    // The awakes are compared as a multiset because their order among themselves is not part of
    // what is tested.
    ASSERT_EQ(s_Calls.size(), 8u);
    EXPECT_EQ(std::vector<std::string>(s_Calls.begin(), s_Calls.begin() + 2), (std::vector<std::string>{"engine-before", "game-before"}));
    EXPECT_EQ(std::multiset<std::string>(s_Calls.begin() + 2, s_Calls.end() - 2),
              (std::multiset<std::string>{"awake Level0Root0", "awake Level0Root1", "awake Level0Root2", "awake Level0Child"}));
    EXPECT_EQ(std::vector<std::string>(s_Calls.end() - 2, s_Calls.end()), (std::vector<std::string>{"engine-after", "game-after"}));

    KorvaScene* level0 = Scenes().GetActiveScene();
    ASSERT_NE(level0, nullptr);
    EXPECT_EQ(level0->GetBuildIndex(), 0);
    EXPECT_EQ(Scenes().GetScenes().size(), 1u) << "the empty start scene went with the world";
    EXPECT_EQ(RootNames(*level0), (std::set<std::string>{"Level0Root0", "Level0Root1", "Level0Root2"}));

    // The references between the scene's objects and into its shared assets.
    GameObject* root0 = Find("Level0Root0");
    GameObject* child = Find("Level0Child");
    ASSERT_TRUE(root0 != nullptr && child != nullptr);
    EXPECT_EQ(child->GetTransform().GetParent(), &root0->GetTransform());
    LevelProbe* probe = ProbeOf(*root0);
    ASSERT_NE(probe, nullptr);
    // Probe 0 names root (0 + 1) % 3, which is root 1.
    EXPECT_EQ(probe->m_Target.GetInstanceID(), Find("Level0Root1")->GetInstanceID());
    EXPECT_EQ(probe->m_Asset.GetInstanceID(), Asset(0, 2));
    ASSERT_TRUE(Alive(Asset(0, 2))) << "preloaded";
    EXPECT_EQ(static_cast<LevelAsset*>(Object::IDToPointer(Asset(0, 2)))->m_Value, 10);
    EXPECT_TRUE(probe->m_LevelsLoaded.empty()) << "the start-up level sends no level message";
}

TEST_F(SceneChangeScenarioTest, ASingleLoadKeepsOneRootTellsTheActiveObjectsOnceAndCollectsAfterwards)
{
    LoadStartUpLevel();
    ASSERT_TRUE(Scenes().DontDestroyOnLoad(*Find("Level0Root0")));
    ASSERT_TRUE(Alive(Asset(0, 3))) << "nothing collected after the start-up level";
    s_Calls.clear();

    LoadSceneOperation* operation = Scenes().LoadSceneAsync("Level1", -1, kSceneLoadSingle, false);
    ASSERT_NE(operation, nullptr);
    // The loading thread runs since the start-up level: it reads the whole
    // level before the first frame here integrates anything.
    WaitUntilPerformed(*operation);
    int framesAtNineTenths = 0;
    int lastIntegrationFrame = -1;
    int doneFrame = -1;
    // Frames count from 1, so -1 can mean "not seen yet". The done check comes before the queue
    // check: had activation shared a frame with the last integration, lastIntegrationFrame would
    // stay -1 and the assertion after the loop would fail. If the queue is first empty after frame
    // 3, the load must be done in frame 4.
    for (int frame = 1; frame < 20000 && doneFrame < 0; ++frame)
    {
        GetPreloadManager().UpdatePreloading();
        if (operation->IsDone())
        {
            doneFrame = frame;
            break;
        }
        EXPECT_FLOAT_EQ(operation->GetProgress(), 0.9f);
        ++framesAtNineTenths;
        if (lastIntegrationFrame < 0 && operation->m_IntegrationQueue.IsEmpty())
            lastIntegrationFrame = frame;
    }
    EXPECT_GE(framesAtNineTenths, 1);
    ASSERT_GT(lastIntegrationFrame, 0);
    EXPECT_EQ(doneFrame, lastIntegrationFrame + 1) << "activated one step after the last integration";
    EXPECT_FLOAT_EQ(operation->GetProgress(), 1.0f);
    operation->Release();
    // The collection of unused assets follows the load, so the frames must run until idle before
    // the checks on living assets mean anything.
    EXPECT_TRUE(RunPreloadFramesUntilIdle());

    // Level1's two roots and the kept one (with its child) are all there is.
    EXPECT_EQ(GameObjectNames(), (std::multiset<std::string>{"Level0Root0", "Level0Child", "Level1Root0", "Level1Root1", "Level1Child"}));
    KorvaScene* level1 = Scenes().GetActiveScene();
    ASSERT_NE(level1, nullptr);
    EXPECT_EQ(level1->GetBuildIndex(), 1);
    EXPECT_EQ(Scenes().GetScenes().size(), 1u);
    EXPECT_EQ(RootNames(*level1), (std::set<std::string>{"Level1Root0", "Level1Root1"}));
    // The kept root and its child are included: they too must have been told of level 1, exactly
    // once.
    for (GameObject* gameObject : GameObjects())
        EXPECT_EQ(ProbeOf(*gameObject)->m_LevelsLoaded, (std::vector<int32_t>{1})) << gameObject->GetName();
    EXPECT_EQ(ProbeOf(*Find("Level1Root1"))->m_Target.GetInstanceID(), Find("Level1Root0")->GetInstanceID());
    // rfind with position 0 can only match at the start, so this asks whether each entry begins
    // with "awake".
    EXPECT_TRUE(std::none_of(s_Calls.begin(), s_Calls.end(), [](const std::string& call) { return call.rfind("awake", 0) != 0; }))
        << "a single load runs no run-on-load list";

    // The collection after the load took both levels' unused assets, and kept
    // what the kept root and the new level use.
    EXPECT_FALSE(Alive(Asset(0, 3)));
    EXPECT_FALSE(Alive(Asset(1, 3)));
    // Level 0 is gone, but the kept root's probe still names this asset through m_Asset.
    EXPECT_TRUE(Alive(Asset(0, 2)));
    EXPECT_TRUE(Alive(Asset(1, 2)));
}

TEST_F(SceneChangeScenarioTest, AnAdditiveLoadKeepsEverythingAndRunsNoRunOnLoadList)
{
    LoadStartUpLevel();
    LoadSceneOperation* single = Scenes().LoadSceneAsync("Level1", -1, kSceneLoadSingle, false);
    ASSERT_NE(single, nullptr);
    ASSERT_GT(RunPreloadFrames(*single), 0);
    single->Release();
    EXPECT_TRUE(RunPreloadFramesUntilIdle());
    const std::multiset<std::string> before = GameObjectNames();
    KorvaScene* level1 = Scenes().GetActiveScene();
    s_Calls.clear();

    LoadSceneOperation* additive = Scenes().LoadSceneAsync("Level0", -1, kSceneLoadAdditive, false);
    ASSERT_NE(additive, nullptr);
    ASSERT_GT(RunPreloadFrames(*additive), 0);
    additive->Release();
    EXPECT_TRUE(RunPreloadFramesUntilIdle());

    // The three objects of level 1 stay and four of level 0 join them, seven in all.
    std::multiset<std::string> expected = before;
    expected.insert({"Level0Root0", "Level0Root1", "Level0Root2", "Level0Child"});
    EXPECT_EQ(GameObjectNames(), expected);
    EXPECT_EQ(s_Calls.size(), 4u);
    EXPECT_TRUE(std::all_of(s_Calls.begin(), s_Calls.end(), [](const std::string& call) { return call.rfind("awake Level0", 0) == 0; }));
    EXPECT_EQ(Scenes().GetActiveScene(), level1);
    ASSERT_EQ(Scenes().GetScenes().size(), 2u);
    EXPECT_EQ(RootNames(*Scenes().GetScenes()[1]), (std::set<std::string>{"Level0Root0", "Level0Root1", "Level0Root2"}));
    // The objects of level 1 hold one entry from their own single load and the new ones none, so
    // one is the upper limit.
    for (GameObject* gameObject : GameObjects())
        EXPECT_LE(ProbeOf(*gameObject)->m_LevelsLoaded.size(), 1u) << "no level message for an additive load";
}

// The failure callback is a plain function without a context argument, so its results go into a
// variable outside the fixture.
std::vector<std::string> s_FailedLoads;
void RecordFailedLoad(const char* scenePath, const char* sceneFile)
{
    s_FailedLoads.push_back(std::string(scenePath) + " " + sceneFile);
}

TEST_F(SceneChangeScenarioTest, OnlyASceneFileThatFailsToLoadIsReportedToTheFailureCallbacks)
{
    s_FailedLoads.clear();
    GetSceneLoadFailureCallbacks().Register(&RecordFailedLoad);
    LoadSceneOperation* good = Scenes().LoadSceneAsync("Level1", -1, kSceneLoadSingle, false);
    ASSERT_NE(good, nullptr);
    ASSERT_GT(RunPreloadFrames(*good), 0);
    good->Release();
    EXPECT_TRUE(RunPreloadFramesUntilIdle());
    EXPECT_TRUE(s_FailedLoads.empty());

    // Another kind of file where level0 should be: its error is logged as
    // before, and the scene is reported once, after its integration.
    WriteFileBytes(m_Folder / "level0", std::string("\x89PNG\r\n\x1a\n") + std::string(64, '0'));
    {
        LogCapture log;
        LoadSceneOperation* damaged = Scenes().LoadSceneAsync("Level0", -1, kSceneLoadSingle, false);
        ASSERT_NE(damaged, nullptr);
        // A damaged scene file does not leave the operation hanging: it still has to reach its end
        // within the frames run here.
        ASSERT_GT(RunPreloadFrames(*damaged), 0);
        damaged->Release();
        EXPECT_TRUE(RunPreloadFramesUntilIdle());
        EXPECT_EQ(LogCapture::Count("Failed to load 'level0' because its serialized file version is higher than what this version of "
                                    "Korva supports."),
                  1);
    }
    EXPECT_EQ(s_FailedLoads, std::vector<std::string>{"Assets/Scenes/Level0.korva level0"});
    // The callback list is not part of the fixture, so the entry is taken out for the tests that
    // follow.
    GetSceneLoadFailureCallbacks().Unregister(&RecordFailedLoad);
}

TEST_F(SceneChangeScenarioTest, AHeldBackActivationStaysAtNineTenthsAndHoldsTheNextLoadBack)
{
    LoadStartUpLevel();
    LoadSceneOperation* held = Scenes().LoadSceneAsync("Level1", -1, kSceneLoadSingle, false);
    ASSERT_NE(held, nullptr);
    // Activation is held back before the first frame runs, so the load has no chance to activate
    // earlier.
    held->SetAllowSceneActivation(false);
    LoadSceneOperation* next = Scenes().LoadSceneAsync("Level0", -1, kSceneLoadAdditive, false);
    ASSERT_NE(next, nullptr);
    WaitUntilPerformed(*held);
    for (int frame = 0; frame < 50; ++frame)
    {
        GetPreloadManager().UpdatePreloading();
        Thread::Sleep(0.0005);
    }
    EXPECT_FLOAT_EQ(held->GetProgress(), 0.9f);
    EXPECT_FALSE(held->IsDone());
    EXPECT_FALSE(next->IsDone());
    EXPECT_EQ(Scenes().GetActiveScene()->GetBuildIndex(), 0) << "the world is untouched";
    EXPECT_NE(Find("Level0Root1"), nullptr);

    held->SetAllowSceneActivation(true);
    // Only the second load is waited for. It is queued behind the held one, so its completion
    // implies that the first has finished too.
    EXPECT_GT(RunPreloadFrames(*next), 0);
    EXPECT_TRUE(held->IsDone());
    held->Release();
    next->Release();
    EXPECT_TRUE(RunPreloadFramesUntilIdle());
    // The additive load leaves the active scene alone, so it is still level 1. The start-up copy
    // of level 0 went with the single load, and each of its names appears once, from the additive
    // copy.
    EXPECT_EQ(Scenes().GetActiveScene()->GetBuildIndex(), 1);
    EXPECT_EQ(GameObjectNames(), (std::multiset<std::string>{"Level1Root0", "Level1Root1", "Level1Child", "Level0Root0", "Level0Root1",
                                                             "Level0Root2", "Level0Child"}));
}
