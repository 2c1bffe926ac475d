/*
 * Runs whole collections over small object graphs and checks which objects survive, what is logged
 * and which script calls are made. A test builds assets and scene objects with the fixture's
 * helpers, installs roots such as a manager, bundle roots or a fake scripting layer, calls
 * UnloadUnusedAssets and then looks identifiers up. Those services and the bundle roots are
 * global, so TearDown removes them before it destroys the remaining objects. References to objects
 * are valid only until a collection destroys them, which is why identifiers are saved beforehand.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Runtime/Callbacks/GlobalCallbacks.h"
#include "Runtime/ManagerTable/ManagerContext.h"
#include "Runtime/Serialize/ObjectTransfers.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/UnusedAssets/AssetReferenceStorage.h"
#include "Runtime/UnusedAssets/GarbageCollector.h"
#include "Runtime/UnusedAssets/GarbageCollectorScripting.h"
#include "Runtime/UnusedAssets/ReferenceWalk.h"
#include "Runtime/UnusedAssets/Tests/UnusedAssetsTestClasses.h"
#include "Runtime/UnusedAssets/UnloadUnusedAssets.h"
#include "cmake/TestMain/TestEnvironment.h"
#include "tools/TestSupport/LogCapture.h"
#include "tools/TestSupport/ObjectModelEnvironment.h"

using namespace UnusedAssetsTests;

namespace
{
class UnusedAssetsEnvironment : public ObjectModelEnvironment
{
protected:
    void RegisterTestClasses(ClassRegistry& registry) override { RegisterUnusedAssetsTestClasses(registry); }
};

const ::testing::Environment* const s_Environment = KORVA_TEST_ENVIRONMENT(new UnusedAssetsEnvironment);

// Hide flag for an object that must stay although nothing refers to it.
constexpr uint32_t kDontUnloadUnusedAsset = 32;
// The table slot lent to TestManager; TearDown empties it again.
constexpr int kTestManagerIndex = ManagerContext::kCloudWebServicesManager;

// A managed heap: each object names its native object and what it references.
struct FakeManagedObject
{
    // With 0 the object has no native counterpart: it keeps no asset itself but can still lead to
    // objects that do.
    InstanceID native = 0;
    std::vector<FakeManagedObject*> references;
};

ScriptingObject* AsScripting(FakeManagedObject* object)
{
    // The result is only a token. It is never read as a ScriptingObject, and the fake casts it
    // back before use.
    return reinterpret_cast<ScriptingObject*>(object);
}

// Plays the scripting runtime for the collection. LivenessBegin stores the callback, the calls
// from roots and statics then report reachable managed objects through it, and LivenessEnd closes
// the session. Tests fill the public members before a collection and read the records afterwards.
class FakeScripting : public GarbageCollectorScripting
{
public:
    ScriptingLivenessState* LivenessBegin(int32_t, MarkCallback callback, void* userData) override
    {
        ++m_Begun;
        m_Callback = callback;
        m_UserData = userData;
        // Forgetting the earlier visits lets a new session report the same objects again.
        m_Visited.clear();
        // The caller needs some state pointer to hand back; the later calls ignore it, since the
        // state lives in this object.
        return reinterpret_cast<ScriptingLivenessState*>(this);
    }
    void LivenessFromRoot(ScriptingObject* root, ScriptingLivenessState*) override { Walk(reinterpret_cast<FakeManagedObject*>(root)); }
    void LivenessFromStatics(ScriptingLivenessState*) override
    {
        for (FakeManagedObject* object : m_Statics)
            Walk(object);
    }
    void LivenessEnd(ScriptingLivenessState*) override { ++m_Ended; }
    InstanceID GetInstanceIDFromScriptingWrapper(ScriptingObject* wrapper) override
    {
        return reinterpret_cast<FakeManagedObject*>(wrapper)->native;
    }
    // Names the script asset from the native field, so the script is kept even when the
    // behaviour's other native references are not walked.
    InstanceID GetBehaviourScript(Object& behaviour) override { return static_cast<TestBehaviour&>(behaviour).m_Script.GetInstanceID(); }
    ScriptingObject* ScriptingWrapperFor(Object& behaviour) override
    {
        std::map<InstanceID, FakeManagedObject*>::iterator found = m_Wrappers.find(behaviour.GetInstanceID());
        // A behaviour without a recorded wrapper has no managed instance.
        return found != m_Wrappers.end() ? AsScripting(found->second) : nullptr;
    }
    void GetCoroutineObjects(Object& behaviour, dynamic_array<ScriptingObject*>& out) override
    {
        // Indexing the map creates an empty list for an unknown behaviour, so nothing is added for
        // it.
        for (FakeManagedObject* coroutine : m_Coroutines[behaviour.GetInstanceID()])
            out.push_back(AsScripting(coroutine));
    }
    bool CallMessagesBeforeUnload(Object& behaviour) override
    {
        // The identifier is stored and not the object, because the behaviour is destroyed after
        // this call.
        m_Unloaded.push_back(behaviour.GetInstanceID());
        return true;
    }

    std::vector<FakeManagedObject*> m_Statics;
    std::map<InstanceID, FakeManagedObject*> m_Wrappers;
    std::map<InstanceID, std::vector<FakeManagedObject*>> m_Coroutines;
    std::vector<InstanceID> m_Unloaded;
    // Counted apart, so a test can tell that the session that was begun was also ended.
    int m_Begun = 0;
    int m_Ended = 0;

private:
    // Depth-first walk that reports an object before the objects it references. The visited set
    // reports a shared object once and ends cycles: for A -> B -> A, the second visit to A returns
    // at the check.
    void Walk(FakeManagedObject* object)
    {
        if (object == nullptr || !m_Visited.insert(object).second)
            return;
        // One object per call is enough, as the callback takes an array and its length.
        ScriptingObject* batch[1] = {AsScripting(object)};
        m_Callback(batch, 1, m_UserData);
        for (FakeManagedObject* next : object->references)
            Walk(next);
    }

    MarkCallback m_Callback = nullptr;
    void* m_UserData = nullptr;
    std::set<FakeManagedObject*> m_Visited;
};

// Global because the provider is a plain function pointer and receives nothing but the output
// array.
std::vector<InstanceID> s_BundleRoots;
void ProvideBundleRoots(dynamic_array<InstanceID>& out)
{
    for (InstanceID instanceID : s_BundleRoots)
        out.push_back(instanceID);
}

// Every test starts and ends with no objects, no installed services and no
// managers in the table.
class UnusedAssetsTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // Services go first: a FakeScripting local to a test body no longer exists by now, so its
        // pointer must be dropped before objects are destroyed. The manager likewise leaves the
        // table before it is destroyed below.
        SetGarbageCollectorScripting(nullptr);
        SetAssetBundleRootsProvider(nullptr);
        s_BundleRoots.clear();
        SetGameManagerInTable(kTestManagerIndex, nullptr);
        dynamic_array<Object*> alive(MemLabel::TempAlloc);
        Object::FindObjectsOfType(Object::GetClassRecordStatic(), alive, false);
        for (Object* object : alive)
            DestroySingleObject(object);
    }

    // Creates an object of a registered test class. Persistent objects play assets, the others
    // scene objects. The returned reference dangles once a collection destroys the object.
    template <class T> T& Make(bool persistent, uint32_t hideFlags = 0)
    {
        Object* object = CreateObjectFromClassRecord(&T::GetClassRecordStatic(), 0, MemLabel::BaseObject, kCreateObjectDefault);
        EXPECT_NE(object, nullptr);
        SetIsPersistent(object, persistent);
        if (hideFlags != 0)
            object->SetHideFlags(hideFlags);
        return static_cast<T&>(*object);
    }

    // References are given by identifier, so targets have to exist first; a cycle is closed
    // afterwards by adding to m_References.
    TestAsset& Asset(std::vector<InstanceID> references = {}, uint32_t hideFlags = 0)
    {
        TestAsset& asset = Make<TestAsset>(true, hideFlags);
        for (InstanceID instanceID : references)
            asset.m_References.push_back(PPtr<Object>(instanceID));
        return asset;
    }

    // A scene game object with a transform and a renderer of the materials.
    TestRenderer& SceneRenderer(std::vector<InstanceID> materials)
    {
        TestGameObject& gameObject = Make<TestGameObject>(false);
        TestTransform& transform = Make<TestTransform>(false);
        TestRenderer& renderer = Make<TestRenderer>(false);
        transform.m_GameObject = PPtr<Object>(&gameObject);
        renderer.m_GameObject = PPtr<Object>(&gameObject);
        // The links run both ways: the components name their game object, and the game object
        // lists them.
        gameObject.m_Component = {PPtr<Object>(&transform), PPtr<Object>(&renderer)};
        for (InstanceID material : materials)
            renderer.m_Materials.push_back(PPtr<Object>(material));
        return renderer;
    }

    // A target of 0 leaves the native field empty, for tests that must reach an asset by another
    // path.
    TestBehaviour& SceneBehaviour(InstanceID target)
    {
        TestGameObject& gameObject = Make<TestGameObject>(false);
        TestBehaviour& behaviour = Make<TestBehaviour>(false);
        behaviour.m_GameObject = PPtr<Object>(&gameObject);
        behaviour.m_Target = PPtr<Object>(target);
        gameObject.m_Component = {PPtr<Object>(&behaviour)};
        return behaviour;
    }

    static bool Alive(InstanceID instanceID) { return Object::IDToPointer(instanceID) != nullptr; }
    // Keeps the order of its input, so comparing the result with the input itself checks that the
    // whole list died, and an empty result that nothing did.
    static std::vector<InstanceID> Dead(const std::vector<InstanceID>& instanceIDs)
    {
        std::vector<InstanceID> dead;
        for (InstanceID instanceID : instanceIDs)
        {
            if (!Alive(instanceID))
                dead.push_back(instanceID);
        }
        return dead;
    }
    static std::string ReportLine(int unloaded, size_t now)
    {
        return "\nUnloading " + std::to_string(unloaded) +
               " unused Assets to reduce memory usage. Loaded Objects now: " + std::to_string(now) + ".\n";
    }
};

TEST_F(UnusedAssetsTest, DroppingTheLastReferencesDestroysExactlyTheUnreferencedChain)
{
    // Still used: a scene renderer's material and its texture.
    TestTexture& usedTexture = Make<TestTexture>(true);
    TestAsset& usedMaterial = Asset({usedTexture.GetInstanceID()});
    SceneRenderer({usedMaterial.GetInstanceID()});
    // Kept: an asset flagged to stay, with what it references.
    TestTexture& keptTarget = Make<TestTexture>(true);
    TestAsset& kept = Asset({keptTarget.GetInstanceID()}, kDontUnloadUnusedAsset);
    // Dropped: a prefab -> material -> texture chain that only a behaviour used.
    TestTexture& texture = Make<TestTexture>(true);
    TestAsset& material = Asset({texture.GetInstanceID()});
    TestAsset& prefab = Asset({material.GetInstanceID()});
    TestBehaviour& user = SceneBehaviour(prefab.GetInstanceID());
    // Taken while the objects exist; the references cannot be used after the second collection.
    const std::vector<InstanceID> chain = {texture.GetInstanceID(), material.GetInstanceID(), prefab.GetInstanceID()};

    UnloadUnusedAssets(true);
    EXPECT_TRUE(Dead(chain).empty()) << "referenced from a live behaviour";

    // Only the behaviour goes. Its game object stays loaded, but it names no asset, so the chain
    // has lost its last user.
    DestroySingleObject(&user);
    const std::vector<InstanceID> survivors = {usedTexture.GetInstanceID(), usedMaterial.GetInstanceID(), kept.GetInstanceID(),
                                               keptTarget.GetInstanceID()};
    // Taken after the behaviour is destroyed, so the three chain members alone make up the
    // difference.
    const size_t before = Object::GetLoadedObjectCount();
    LogCapture log;
    UnloadUnusedAssets(true);

    EXPECT_EQ(Dead(chain), chain);
    EXPECT_TRUE(Dead(survivors).empty());
    EXPECT_EQ(Object::GetLoadedObjectCount(), before - chain.size()) << "scene game objects and transforms are not candidates";
    const std::vector<LogCapture::ConsoleText> console = log.Console();
    ASSERT_EQ(console.size(), 2u);
    EXPECT_EQ(console[0].text, ReportLine(3, before - 3));
    // Searching backwards from position 0 tests for a prefix. The times vary from run to run, so
    // only the fixed words around them are compared.
    EXPECT_EQ(console[1].text.rfind("Total: ", 0), 0u);
    EXPECT_NE(console[1].text.find(" ms (FindLiveObjects: "), std::string::npos);
    EXPECT_NE(console[1].text.find(" ms  DeleteObjects: "), std::string::npos);
}

TEST_F(UnusedAssetsTest, CyclesAreCollectedUnlessAKeptAssetReachesThem)
{
    // The cycle is closed once both assets exist. Inside it each asset is referenced, yet no root
    // leads there, so being referenced is not enough to survive.
    TestAsset& a = Asset();
    TestAsset& b = Asset({a.GetInstanceID()});
    a.m_References.push_back(PPtr<Object>(&b));
    TestAsset& self = Asset();
    self.m_References.push_back(PPtr<Object>(&self));

    TestAsset& c = Asset();
    TestAsset& d = Asset({c.GetInstanceID()});
    c.m_References.push_back(PPtr<Object>(&d));
    // Names only c; d has to be found by following c, and the way back from d to c must not loop.
    TestAsset& kept = Asset({c.GetInstanceID()}, kDontUnloadUnusedAsset);
    const std::vector<InstanceID> collected = {a.GetInstanceID(), b.GetInstanceID(), self.GetInstanceID()};
    const std::vector<InstanceID> reached = {c.GetInstanceID(), d.GetInstanceID(), kept.GetInstanceID()};

    UnloadUnusedAssets(false);
    EXPECT_EQ(Dead(collected), collected);
    EXPECT_TRUE(Dead(reached).empty());
}

// Each root kind keeps its target and what the target references.
struct RootCase
{
    const char* name;
    // A plain function pointer, so the cases cannot capture anything and get what they need as
    // arguments. It takes the base fixture, since the derived one is declared further down; the
    // cases cast to it.
    void (*makeRoot)(UnusedAssetsTest& test, TestAsset& target, FakeScripting& scripting);
    // Whether the collection also follows managed objects, which the managed root kinds need.
    bool includeManaged;
};

// The using-declarations make the protected helpers public, because the cases call them from
// outside the class.
class UnusedAssetsRootTest : public UnusedAssetsTest, public ::testing::WithParamInterface<RootCase>
{
public:
    using UnusedAssetsTest::Make;
    using UnusedAssetsTest::SceneBehaviour;
    using UnusedAssetsTest::SceneRenderer;
    // Held by the fixture so that the managed objects outlive makeRoot and are still there when
    // the collection walks them. The vector is not resized, so pointers to its elements stay
    // valid.
    std::vector<FakeManagedObject> m_Managed = std::vector<FakeManagedObject>(4);
};

TEST_P(UnusedAssetsRootTest, RootKeepsItsTarget)
{
    FakeScripting scripting;
    SetGarbageCollectorScripting(&scripting);
    TestTexture& leaf = Make<TestTexture>(true);
    // The leaf hangs on the target alone, so its survival shows that the target was followed and
    // not merely kept. The unrelated asset shows that the collection did destroy something.
    TestAsset& target = Asset({leaf.GetInstanceID()});
    TestAsset& unrelated = Asset();
    const InstanceID targetID = target.GetInstanceID(), leafID = leaf.GetInstanceID(), unrelatedID = unrelated.GetInstanceID();
    GetParam().makeRoot(*this, target, scripting);

    UnloadUnusedAssets(GetParam().includeManaged);
    EXPECT_TRUE(Alive(targetID));
    EXPECT_TRUE(Alive(leafID));
    EXPECT_FALSE(Alive(unrelatedID));
    if (GetParam().includeManaged)
    {
        // The managed graph is walked in a single session, and that session is closed.
        EXPECT_EQ(scripting.m_Begun, 1);
        EXPECT_EQ(scripting.m_Ended, 1);
    }
    // Needed by the storage case, whose acquisition would outlast the test. In the other cases the
    // identifier is not held and the call changes nothing.
    if (AssetReferenceStorage* storage = GetAssetReferenceStorage())
        storage->Release(targetID);
}

INSTANTIATE_TEST_SUITE_P(
    Roots, UnusedAssetsRootTest,
    ::testing::Values(RootCase{"SceneRenderer",
                               [](UnusedAssetsTest& t, TestAsset& target, FakeScripting&)
                               { static_cast<UnusedAssetsRootTest&>(t).SceneRenderer({target.GetInstanceID()}); },
                               true},
                      RootCase{"SceneBehaviourNativeField",
                               [](UnusedAssetsTest& t, TestAsset& target, FakeScripting&)
                               { static_cast<UnusedAssetsRootTest&>(t).SceneBehaviour(target.GetInstanceID()); },
                               false},
                      RootCase{"KeptBehaviourWithoutGameObject",
                               [](UnusedAssetsTest& t, TestAsset& target, FakeScripting&)
                               {
                                   // Without a game object a behaviour is normally collected, so
                                   // here the hide flag alone makes it a root. The case runs
                                   // without managed references because only then is the native
                                   // m_Target walked.
                                   TestBehaviour& behaviour =
                                       static_cast<UnusedAssetsRootTest&>(t).Make<TestBehaviour>(false, kDontUnloadUnusedAsset);
                                   behaviour.m_Target = PPtr<Object>(&target);
                               },
                               false},
                      RootCase{"GlobalManager",
                               [](UnusedAssetsTest& t, TestAsset& target, FakeScripting&)
                               {
                                   TestManager& manager = static_cast<UnusedAssetsRootTest&>(t).Make<TestManager>(false);
                                   manager.m_Asset = PPtr<Object>(&target);
                                   // The table entry is what makes the manager a root.
                                   SetGameManagerInTable(kTestManagerIndex, &manager);
                               },
                               true},
                      RootCase{"AssetBundleManager",
                               [](UnusedAssetsTest&, TestAsset& target, FakeScripting&)
                               {
                                   s_BundleRoots = {target.GetInstanceID()};
                                   SetAssetBundleRootsProvider(&ProvideBundleRoots);
                               },
                               true},
                      RootCase{"AssetReferenceStorage",
                               [](UnusedAssetsTest&, TestAsset& target, FakeScripting&)
                               {
                                   ASSERT_NE(GetAssetReferenceStorage(), nullptr);
                                   // The count stands in for a reference: no object names the
                                   // target in this case.
                                   GetAssetReferenceStorage()->Acquire(target.GetInstanceID());
                               },
                               true},
                      RootCase{"ManagedStaticField",
                               [](UnusedAssetsTest& t, TestAsset& target, FakeScripting& scripting)
                               {
                                   std::vector<FakeManagedObject>& managed = static_cast<UnusedAssetsRootTest&>(t).m_Managed;
                                   // The static object has no native counterpart, so the asset is
                                   // reached only by following one managed reference.
                                   managed[0].references = {&managed[1]};
                                   managed[1].native = target.GetInstanceID();
                                   scripting.m_Statics = {&managed[0]};
                               },
                               true},
                      RootCase{"ManagedFieldOfSceneBehaviour",
                               [](UnusedAssetsTest& t, TestAsset& target, FakeScripting& scripting)
                               {
                                   std::vector<FakeManagedObject>& managed = static_cast<UnusedAssetsRootTest&>(t).m_Managed;
                                   // The native target is empty, leaving the managed instance as
                                   // the only path to the asset.
                                   TestBehaviour& behaviour = static_cast<UnusedAssetsRootTest&>(t).SceneBehaviour(0);
                                   managed[0].native = behaviour.GetInstanceID();
                                   managed[0].references = {&managed[1]};
                                   managed[1].native = target.GetInstanceID();
                                   scripting.m_Wrappers[behaviour.GetInstanceID()] = &managed[0];
                               },
                               true},
                      RootCase{"CoroutineOfSceneBehaviour",
                               [](UnusedAssetsTest& t, TestAsset& target, FakeScripting& scripting)
                               {
                                   std::vector<FakeManagedObject>& managed = static_cast<UnusedAssetsRootTest&>(t).m_Managed;
                                   TestBehaviour& behaviour = static_cast<UnusedAssetsRootTest&>(t).SceneBehaviour(0);
                                   // The coroutine object is no wrapper and no static, so only
                                   // GetCoroutineObjects leads to it.
                                   managed[2].references = {&managed[3]};
                                   managed[3].native = target.GetInstanceID();
                                   scripting.m_Coroutines[behaviour.GetInstanceID()] = {&managed[2]};
                               },
                               true}),
    [](const ::testing::TestParamInfo<RootCase>& info) { return std::string(info.param.name); });

// A class is walked with its own registered walk, else with the reference
// remap of its registered transfers (the scripting manager's script list is
// walked so), else not at all; a registered walk comes first, as script
// behaviours walk theirs through their managed instances. The manager's class
// gets each row's registrations; its own walk comes back after the row.
TEST_F(UnusedAssetsTest, AClassIsWalkedWithItsOwnWalkElseWithItsTransfersReferenceRemap)
{
    const int32_t classID = TestManager::GetClassRecordStatic().classID;
    // A walk that hands over nothing. In the last row the target must die although the transfers
    // would have found it, which proves that the transfers were not consulted.
    const ReferenceWalkFunction namesNothing = [](Object&, PPtrRemapTransfer&) {};
    struct Row
    {
        const char* name;
        ReferenceWalkFunction walk;
        bool transfers;
        bool targetKept;
    };
    const Row rows[] = {
        {"its own walk", ReferenceWalkOf<TestManager>::Get(), false, true},
        {"its transfers' remap", nullptr, true, true},
        {"neither", nullptr, false, false},
        {"its own walk before its transfers' remap", namesNothing, true, false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // In the rows without a walk this null removes the one registered at start-up.
        RegisterReferenceWalk(classID, row.walk);
        if (row.transfers)
        {
            ObjectTransferFunctions functions;
            // Only the reference remap is filled in, as it is the one entry the walk lookup reads.
            functions.remapPPtrs = &ObjectTransfersOf<TestManager>::Run<PPtrRemapTransfer>;
            RegisterObjectTransferFunctions(classID, functions);
        }
        TestTexture& leaf = Make<TestTexture>(true);
        // Target and leaf share one fate in each row: the manager's walk is the only way to
        // either.
        TestAsset& target = Asset({leaf.GetInstanceID()});
        TestManager& manager = Make<TestManager>(true);
        manager.m_Asset = PPtr<Object>(&target);
        SetGameManagerInTable(kTestManagerIndex, &manager);
        const InstanceID targetID = target.GetInstanceID(), leafID = leaf.GetInstanceID();

        UnloadUnusedAssets(false);
        EXPECT_EQ(Alive(targetID), row.targetKept);
        EXPECT_EQ(Alive(leafID), row.targetKept);
        EXPECT_TRUE(Alive(manager.GetInstanceID())) << "a global manager is a root";

        // The order matters: the slot is emptied before the manager is destroyed, and the
        // collection then removes a target that was kept, so the next row starts without it.
        SetGameManagerInTable(kTestManagerIndex, nullptr);
        DestroySingleObject(&manager);
        UnloadUnusedAssets(false);
        // If the remap of the second row stayed registered, the third row would find it and keep a
        // target it expects to lose.
        UnregisterObjectTransferFunctions(classID);
        RegisterReferenceWalk(classID, ReferenceWalkOf<TestManager>::Get());
    }
}

TEST_F(UnusedAssetsTest, WithManagedReferencesABehaviourIsScannedThroughItsManagedInstance)
{
    FakeScripting scripting;
    // The same graph is built for both settings, and the two targets must swap fates: the managed
    // one lives with true, the native one with false.
    for (bool includeManaged : {true, false})
    {
        SetGarbageCollectorScripting(&scripting);
        TestAsset& nativeTarget = Asset();
        TestAsset& managedTarget = Asset();
        TestAsset& script = Asset();
        TestBehaviour& behaviour = SceneBehaviour(nativeTarget.GetInstanceID());
        behaviour.m_Script = PPtr<Object>(&script);
        FakeManagedObject target;
        target.native = managedTarget.GetInstanceID();
        FakeManagedObject wrapper;
        wrapper.native = behaviour.GetInstanceID();
        // The managed instance leads to the managed target only; the native target is known to
        // m_Target alone.
        wrapper.references = {&target};
        scripting.m_Wrappers[behaviour.GetInstanceID()] = &wrapper;
        const InstanceID scriptID = script.GetInstanceID(), managedID = managedTarget.GetInstanceID(),
                         nativeID = nativeTarget.GetInstanceID();

        UnloadUnusedAssets(includeManaged);
        // The script survives either way: through GetBehaviourScript when the managed instance is
        // scanned, through the walk of m_Script when the native fields are.
        EXPECT_TRUE(Alive(scriptID)) << includeManaged;
        EXPECT_EQ(Alive(managedID), includeManaged);
        EXPECT_EQ(Alive(nativeID), !includeManaged);
        // Called by hand to destroy this pass's objects before the next. It also uninstalls the
        // scripting layer, which is why the loop installs it anew.
        TearDown();
    }
}

TEST_F(UnusedAssetsTest, UnreferencedBehavioursGetTheirUnloadMessagesBeforeDestruction)
{
    FakeScripting scripting;
    SetGarbageCollectorScripting(&scripting);
    // Neither of these two belongs to a game object, so both are collected, whether persistent or
    // not.
    TestBehaviour& loose = Make<TestBehaviour>(false);
    TestBehaviour& asset = Make<TestBehaviour>(true);
    TestBehaviour& inScene = SceneBehaviour(0);
    const InstanceID looseID = loose.GetInstanceID(), assetID = asset.GetInstanceID();

    UnloadUnusedAssets(true);
    // The order of the messages is not part of the check, so both lists are sorted. Comparing
    // whole lists also shows that neither behaviour was told twice and that the one in the scene
    // was not told at all.
    std::sort(scripting.m_Unloaded.begin(), scripting.m_Unloaded.end());
    std::vector<InstanceID> expected = {looseID, assetID};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(scripting.m_Unloaded, expected);
    EXPECT_FALSE(Alive(looseID));
    EXPECT_FALSE(Alive(assetID));
    EXPECT_TRUE(Alive(inScene.GetInstanceID()));
}

TEST_F(UnusedAssetsTest, TexturesAndBundlesAreNotFollowed)
{
    // A texture's own references keep nothing.
    TestAsset& behindTexture = Asset();
    TestTexture& texture = Make<TestTexture>(true);
    texture.m_Other = PPtr<Object>(&behindTexture);
    // The renderer keeps the texture itself, so only the asset behind it is at stake.
    SceneRenderer({texture.GetInstanceID()});
    const InstanceID behindID = behindTexture.GetInstanceID();

    UnloadUnusedAssets(false);
    EXPECT_TRUE(Alive(texture.GetInstanceID()));
    EXPECT_FALSE(Alive(behindID));

    // Creating a TestAssetBundle needs the class to be registered. The skip ends the test here,
    // after the texture half has been checked.
    if (!IsTestAssetBundleRegistered())
        GTEST_SKIP() << "the engine's own asset bundle class is registered";
    // A loaded bundle stays; what it loaded goes once nothing else refers to it.
    TestAsset& loaded = Asset();
    TestAssetBundle& bundle = Make<TestAssetBundle>(true);
    bundle.m_Container = {PPtr<Object>(&loaded)};
    TestBehaviour& user = SceneBehaviour(loaded.GetInstanceID());
    const InstanceID loadedID = loaded.GetInstanceID();
    UnloadUnusedAssets(false);
    EXPECT_TRUE(Alive(loadedID));
    // With the behaviour gone only the bundle's container names the asset, and that must not keep
    // it.
    DestroySingleObject(&user);
    UnloadUnusedAssets(false);
    EXPECT_FALSE(Alive(loadedID));
    EXPECT_TRUE(Alive(bundle.GetInstanceID()));
}

TEST_F(UnusedAssetsTest, NothingToDestroyReportsZero)
{
    TestAsset& used = Asset();
    SceneRenderer({used.GetInstanceID()});
    const size_t before = Object::GetLoadedObjectCount();
    LogCapture log;
    UnloadUnusedAssets(true);
    ASSERT_FALSE(log.Console().empty());
    // The report is written even when nothing was destroyed, with the loaded count unchanged.
    EXPECT_EQ(log.Console()[0].text, ReportLine(0, before));
    EXPECT_EQ(Object::GetLoadedObjectCount(), before);
}

// A hook that loads objects during the collection.
InstanceID s_LoadedDuringCollection = 0;
// Runs while the collection gathers its roots. The new asset is persistent and unreferenced, so
// nothing but its late arrival spares it. Its identifier goes to a global because the hook returns
// nothing.
void LoadDuringCollection(GenericSlowGarbageCollector&)
{
    Object* object = CreateObjectFromClassRecord(&TestAsset::GetClassRecordStatic(), 0, MemLabel::BaseObject, kCreateObjectDefault);
    SetIsPersistent(object, true);
    s_LoadedDuringCollection = object->GetInstanceID();
}

TEST_F(UnusedAssetsTest, ObjectsLoadedDuringTheCollectionAreReportedAndKept)
{
    const InstanceID unusedID = Asset().GetInstanceID();
    LogCapture log;
    // Registered for this one collection; left in place, it would load an asset in the collections
    // of later tests too.
    GetGlobalCallbacks().collectGarbageRoots.Register(&LoadDuringCollection);
    UnloadUnusedAssets(true);
    GetGlobalCallbacks().collectGarbageRoots.Unregister(&LoadDuringCollection);

    int errors = 0;
    for (const LogCapture::Entry& entry : log.Entries())
    {
        if (entry.message == "UnloadUnusedAssets incorrect caused some assets to load. This can easily cause deadlocks or crashes." &&
            entry.type == kLogTypeError)
            ++errors;
    }
    // One load during the collection gives exactly one error, and the collection still destroys
    // the asset that was unused before it.
    EXPECT_EQ(errors, 1);
    EXPECT_FALSE(Alive(unusedID));
    EXPECT_TRUE(Alive(s_LoadedDuringCollection));
}

// Builds parent, root and child with links in both directions and starts in the middle.
// m_Component, m_GameObject and m_Children are transferred with the hierarchy flag; m_Father and
// m_Materials are not.
TEST_F(UnusedAssetsTest, CollectingAHierarchyFollowsOnlyHierarchyReferencesDownwards)
{
    TestAsset& material = Asset();
    TestGameObject& parentObject = Make<TestGameObject>(false);
    TestTransform& parent = Make<TestTransform>(false);
    TestGameObject& rootObject = Make<TestGameObject>(false);
    TestTransform& root = Make<TestTransform>(false);
    TestRenderer& renderer = Make<TestRenderer>(false);
    TestGameObject& childObject = Make<TestGameObject>(false);
    TestTransform& child = Make<TestTransform>(false);
    parentObject.m_Component = {PPtr<Object>(&parent)};
    parent.m_GameObject = PPtr<Object>(&parentObject);
    parent.m_Children = {PPtr<Object>(&root)};
    rootObject.m_Component = {PPtr<Object>(&root), PPtr<Object>(&renderer)};
    root.m_GameObject = PPtr<Object>(&rootObject);
    root.m_Father = PPtr<Object>(&parent);
    root.m_Children = {PPtr<Object>(&child)};
    renderer.m_GameObject = PPtr<Object>(&rootObject);
    renderer.m_Materials = {PPtr<Object>(&material)};
    childObject.m_Component = {PPtr<Object>(&child)};
    child.m_GameObject = PPtr<Object>(&childObject);
    child.m_Father = PPtr<Object>(&root);

    InstanceIDSet collected;
    // From rootObject, m_Component gives root and renderer, m_Children of root gives child, and
    // m_GameObject of child gives childObject. With the start object that makes five. The parent
    // is named only by m_Father and the material only by m_Materials, so both stay out.
    CollectReferencedInstanceIDs(rootObject, collected);
    const std::set<InstanceID> expected = {rootObject.GetInstanceID(), root.GetInstanceID(), renderer.GetInstanceID(),
                                           childObject.GetInstanceID(), child.GetInstanceID()};
    // Copied into an ordered set, so the iteration order of the collected set does not matter.
    EXPECT_EQ(std::set<InstanceID>(collected.begin(), collected.end()), expected);
}
} // namespace
