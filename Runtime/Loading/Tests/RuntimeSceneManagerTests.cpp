// The scene manager over build settings listing two levels: resolving scenes,
// the refusals of unknown ones, the active scene and where new roots go, kept
// objects, and the world replacement of single loads.

#include "Runtime/Loading/RuntimeSceneManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/DelayedCalls/DelayedCallManager.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/ManagerTable/ManagerContext.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/EngineClasses/Tests/Common/EngineClassesEnvironment.h"
#include "Runtime/Services/Audio.h"
#include "Runtime/Services/Cameras.h"
#include "Runtime/Services/GfxDevice.h"
#include "Runtime/Services/Physics.h"
#include "Runtime/Services/Quality.h"
#include "Runtime/Services/Scripting.h"
#include "Runtime/Services/Shell.h"
#include "Runtime/Services/Textures.h"
#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/Loading/Tests/LoadingTestSupport.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Time/TimeManager.h"
#include "cmake/TestMain/TestEnvironment.h"
#include "tools/TestSupport/FakeRealClock.h"
#include "tools/TestSupport/LogCapture.h"
#include "tools/TestSupport/PersistenceTestSupport.h"
#include "tools/TestSupport/SceneBuilder.h"

namespace
{
// Nothing in the tests reads this pointer. The definition is here for its initializer, which runs
// during static initialization and so hands the environment over before the first test starts.
const ::testing::Environment* const s_Environment = KORVA_TEST_ENVIRONMENT(new EngineClassesEnvironment);

// Each test starts with build settings of two scenes, a fresh scene manager and no scene at all. A
// test that needs an active scene has to call CreateAndActivateEmptyScene itself.
class RuntimeSceneManagerTest : public PersistentManagerFixture
{
protected:
    void SetUp() override
    {
        PersistentManagerFixture::SetUp();
        // Paired with ResetCurrentDirectory in TearDown, which runs before the base class gets its
        // turn to tear down.
        SetCurrentDirectory(m_Folder.Path().c_str());
        m_Settings = NewTestObject<BuildSettings>();
        m_Settings->ResetToDefaults();
        // The position in this list is the build index: Level0 gets 0 and Level1 gets 1. File
        // names such as level1 and sharedassets1.assets follow from it, so reordering these two
        // lines changes what the tests expect.
        m_Settings->scenes.push_back(EngineString("Assets/Scenes/Level0.korva"));
        m_Settings->scenes.push_back(EngineString("Assets/Scenes/Level1.korva"));
        // Called by hand because the object is made in code instead of being read from disk. It
        // comes after the paths are pushed, so the awake step sees the full list.
        m_Settings->AwakeAfterLoad(kDidLoadFromDisk);
        SetGameManagerInTable(BuildSettings::kManagerTableIndex, m_Settings);
        CreateRuntimeSceneManager();
    }
    // The order matters. The preload manager goes first, so that its loading thread has ended
    // before the scenes it works for are aborted. The world is destroyed while the scene manager
    // still exists, because dying roots leave their scenes. The table slot is cleared before the
    // settings object is destroyed, so it is not left pointing at a dead object.
    void TearDown() override
    {
        DestroyPreloadManager();
        Scenes().AbortLoadingScenes();
        DestroyWorldAndUnload();
        DestroyRuntimeSceneManager();
        SetGameManagerInTable(BuildSettings::kManagerTableIndex, nullptr);
        DestroyObjectHighLevel(m_Settings);
        ResetCurrentDirectory();
        PersistentManagerFixture::TearDown();
    }
    static RuntimeSceneManager& Scenes() { return GetRuntimeSceneManager(); }
    // Takes an ID because a pointer to a destroyed object may not be used, not even to ask whether
    // it is still alive. Tests therefore note the ID while the object exists.
    static bool Alive(InstanceID id) { return Object::IDToPointer(id) != nullptr; }

    BuildSettings* m_Settings = nullptr;
};

// Written by RecordActiveChange, which is registered as a plain function and so has no object to
// store into. Each call overwrites the pair, leaving the latest change to be read. A handle of 0
// stands for no scene.
SceneHandle s_Previous = 0;
SceneHandle s_Next = 0;
void RecordActiveChange(SceneHandle previous, SceneHandle next)
{
    s_Previous = previous;
    s_Next = next;
}
} // namespace

TEST_F(RuntimeSceneManagerTest, ResolvesByNameOrBuildIndexThroughTheBuildSettings)
{
    struct Case
    {
        const char* name;
        int32_t buildIndex;
        bool found;
        const char* path;
        const char* file;
        const char* sharedAssets;
        int32_t resolvedIndex;
    };
    // An index of 0 or more decides alone, so "ignored" with 1 gives Level1. With -1 the name is
    // searched, and "scenes/level0" finds Assets/Scenes/Level0.korva although its case differs and
    // the leading folder and extension are left out. With two scenes listed, index 2 is the first
    // one out of range.
    const Case cases[] = {
        {"Level1", -1, true, "Assets/Scenes/Level1.korva", "level1", "sharedassets1.assets", 1},
        {"scenes/level0", -1, true, "Assets/Scenes/Level0.korva", "level0", "sharedassets0.assets", 0},
        {"", 0, true, "Assets/Scenes/Level0.korva", "level0", "sharedassets0.assets", 0},
        {"ignored", 1, true, "Assets/Scenes/Level1.korva", "level1", "sharedassets1.assets", 1},
        {"nope", -1, false, "", "", "", -1},
        {"", 2, false, "", "", "", 2},
        {"", -2, false, "", "", "", -2},
    };
    for (const Case& c : cases)
    {
        // Built anew for every row, so a field that ResolveScene failed to fill cannot pass on the
        // value of the row before.
        SceneDescription description;
        EXPECT_EQ(Scenes().ResolveScene(c.name, c.buildIndex, description), c.found) << c.name << " " << c.buildIndex;
        // After a refusal the return value is the whole check; the description's contents are not
        // relied on.
        if (!c.found)
            continue;
        EXPECT_EQ(std::string(description.scenePath.c_str()), c.path);
        EXPECT_EQ(std::string(description.sceneFile.c_str()), c.file);
        EXPECT_EQ(std::string(description.sharedAssetsFileName.c_str()), c.sharedAssets);
        EXPECT_EQ(description.buildIndex, c.resolvedIndex);
    }
}

TEST_F(RuntimeSceneManagerTest, AnUnresolvableSceneLogsOneErrorAndQueuesNothing)
{
    struct Case
    {
        const char* name;
        int32_t buildIndex;
        const char* message;
    };
    // The rows cover the choice of message. A name with a negative index is reported by name, and
    // an index of 0 or more that is out of range is reported by number. An empty name with a
    // negative index gets the third text, which repeats the caller's index, so -1 and -2 differ in
    // that number alone.
    const Case cases[] = {
        {"nope", -1,
         "Scene 'nope' couldn't be loaded because it has not been added to the build settings or the AssetBundle has not been loaded.\n"
         "To add a scene to the build settings use the menu File->Build Settings..."},
        {"", 5,
         "Scene with build index: 5 couldn't be loaded because it has not been added to the build settings.\n"
         "To add a scene to the build settings use the menu File->Build Settings..."},
        {"", -1, "Cannot load scene: Invalid scene name (empty string) and invalid build index -1"},
        {"", -2, "Cannot load scene: Invalid scene name (empty string) and invalid build index -2"},
    };
    for (const Case& c : cases)
    {
        // One capture per row, so that the count of one below covers that row's call and not the
        // earlier ones.
        LogCapture log;
        EXPECT_EQ(Scenes().LoadSceneAsync(c.name, c.buildIndex, kSceneLoadSingle, false), nullptr);
        // Has to be an ASSERT: the lines below index entry 0, which would be out of bounds if
        // nothing was logged.
        ASSERT_EQ(LogCapture::Entries().size(), 1u) << c.name << " " << c.buildIndex;
        EXPECT_EQ(LogCapture::Entries()[0].message, c.message);
        EXPECT_EQ(LogCapture::Entries()[0].type, kLogTypeError);
        // The refusal comes before a scene object is listed, so there is no half-made scene to
        // clean up.
        EXPECT_TRUE(Scenes().GetScenes().empty());
    }
}

TEST_F(RuntimeSceneManagerTest, NewRootsJoinTheSceneBeingActivatedElseTheActiveOne)
{
    EXPECT_EQ(Scenes().GetActiveScene(), nullptr);
    ASSERT_TRUE(Scenes().CreateAndActivateEmptyScene());
    // A second call is refused while the first empty scene is there, and the active scene stays as
    // it was.
    EXPECT_FALSE(Scenes().CreateAndActivateEmptyScene());
    KorvaScene* empty = Scenes().GetActiveScene();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->GetState(), kSceneLoaded);
    // An index of -1 marks a scene that has no place in the build settings.
    EXPECT_EQ(empty->GetBuildIndex(), -1);
    EXPECT_LT(empty->GetHandle(), 0);
    // The remainder of a negative even number is 0 in C++, while an odd one would give -1: -4 % 2
    // is 0 and -3 % 2 is -1. The check therefore holds for negative handles too.
    EXPECT_EQ(empty->GetHandle() % 2, 0);
    EXPECT_EQ(Scenes().GetSceneByHandle(empty->GetHandle()), empty);
    EXPECT_FALSE(Scenes().SetActiveScene(*empty)) << "already active";

    GameObject* root = MakeGameObject("Root");
    GameObject* child = MakeGameObject("Child", root);
    EXPECT_EQ(root->GetTransform().GetScene(), empty);
    EXPECT_EQ(child->GetTransform().GetScene(), empty);
    // A child belongs to its root's scene without being in that scene's root list, which is why
    // the list below has one entry for two objects.
    EXPECT_FALSE(child->GetTransform().IsInRootList());
    EXPECT_EQ(empty->GetRoots().size(), 1u);

    // While a scene activates, new roots go to it.
    KorvaScene* loading = new KorvaScene(EngineString("Assets/Scenes/Level1.korva"), EngineString("sharedassets1.assets"), 1);
    // The name is the path without its folders and extension.
    EXPECT_EQ(std::string(loading->GetName().c_str()), "Level1");
    EXPECT_FALSE(Scenes().SetActiveScene(*loading)) << "not loaded";
    // From here until the pop, new roots go to this scene while the active scene stays the same.
    // The push and the pop have to be paired.
    Scenes().PushIntegratingScene(*loading);
    GameObject* awoken = MakeGameObject("Awoken");
    EXPECT_EQ(awoken->GetTransform().GetScene(), loading);
    EXPECT_EQ(Scenes().GetActiveScene(), empty);
    EXPECT_EQ(Scenes().GetNewestScene(), loading);
    // The pop also moves the scene to the loaded state; nothing else in this test does so.
    Scenes().PopIntegratingScene(*loading);
    EXPECT_EQ(loading->GetState(), kSceneLoaded);
    EXPECT_EQ(Scenes().GetNewestScene(), nullptr);
    // Destroyed before the scene is released, so that the scene has no root left in its list when
    // it goes.
    DestroyObjectHighLevel(awoken);
    EXPECT_TRUE(loading->GetRoots().empty()) << "a dying root leaves its scene";
    loading->Release();

    // The only loaded scene cannot be unloaded.
    LogCapture log;
    // The pushed and popped scene was released above, which leaves this one as the last. The -1 in
    // the message is its build index.
    EXPECT_FALSE(Scenes().UnloadScene(*empty));
    EXPECT_EQ(LogCapture::Count("Unloading the last loaded scene (build index: -1), is not supported."), 1);
}

TEST_F(RuntimeSceneManagerTest, OnlyRootGameObjectsAreKeptAndDeadOnesAreDropped)
{
    ASSERT_TRUE(Scenes().CreateAndActivateEmptyScene());
    KorvaScene* scene = Scenes().GetActiveScene();
    GameObject* root = MakeGameObject("Root");
    GameObject* child = MakeGameObject("Child", root);
    GameObject* other = MakeGameObject("Other");
    {
        LogCapture log;
        // Three different refusals share one warning text: a child object, a component on a child,
        // and an object that is neither a game object nor a component.
        EXPECT_FALSE(Scenes().DontDestroyOnLoad(*child));
        EXPECT_FALSE(Scenes().DontDestroyOnLoad(child->GetTransform()));
        EXPECT_FALSE(Scenes().DontDestroyOnLoad(*m_Settings)) << "not a game object";
        EXPECT_EQ(LogCapture::Count("DontDestroyOnLoad only work for root GameObjects or components on root GameObjects."), 3);
        for (const LogCapture::Entry& entry : LogCapture::Entries())
            EXPECT_EQ(entry.type, kLogTypeWarning);
    }
    // A component stands for its game object: the entry added is the root's ID, not the
    // transform's. Keeping the same root again adds a second entry, so these three calls leave the
    // list at root, root, other.
    EXPECT_TRUE(Scenes().DontDestroyOnLoad(root->GetTransform()));
    EXPECT_TRUE(Scenes().DontDestroyOnLoad(*root));
    EXPECT_TRUE(Scenes().DontDestroyOnLoad(*other));
    EXPECT_EQ(root->GetTransform().GetScene(), nullptr) << "kept roots leave their scene";
    EXPECT_TRUE(scene->GetRoots().empty());
    EXPECT_EQ(Scenes().GetKeptObjects().size(), 3u) << "duplicates are listed";

    // The death of a kept object removes its entry by itself, taking the list from three to two.
    // The order of the remaining entries is unchanged.
    DestroyObjectHighLevel(other);
    ASSERT_EQ(Scenes().GetKeptObjects().size(), 2u);
    EXPECT_EQ(Scenes().GetKeptObjects()[0], root->GetInstanceID());
    EXPECT_EQ(Scenes().GetKeptObjects()[1], root->GetInstanceID());
}

TEST_F(RuntimeSceneManagerTest, ReplacingTheWorldDestroysAllButTheKeptObjects)
{
    ASSERT_TRUE(Scenes().CreateAndActivateEmptyScene());
    GameObject* kept = MakeGameObject("Kept");
    const InstanceID keptID = kept->GetInstanceID();
    // The child is not marked itself. It has to survive through its parent, since children are
    // refused by DontDestroyOnLoad.
    const InstanceID keptChild = MakeGameObject("KeptChild", kept)->GetInstanceID();
    GameObject* gone = MakeGameObject("Gone");
    const InstanceID goneID = gone->GetInstanceID();
    const InstanceID goneChild = MakeGameObject("GoneChild", gone)->GetInstanceID();
    // Read before the object is kept, so the comparison at the end covers both the keeping and the
    // replacement. Flags left changed by either one would show.
    const uint32_t flagsBefore = kept->GetHideFlags();
    ASSERT_TRUE(Scenes().DontDestroyOnLoad(*kept));

    Scenes().ReplaceWorld();
    EXPECT_TRUE(Alive(keptID));
    EXPECT_TRUE(Alive(keptChild));
    EXPECT_FALSE(Alive(goneID));
    EXPECT_FALSE(Alive(goneChild));
    EXPECT_EQ(kept->GetHideFlags(), flagsBefore) << "the shield is lifted again";
    EXPECT_TRUE(Scenes().GetScenes().empty()) << "loaded scenes go with the world";
    EXPECT_EQ(Scenes().GetActiveScene(), nullptr);
}

TEST_F(RuntimeSceneManagerTest, ASingleLoadReplacesTheWorldAndAnAdditiveOneKeepsIt)
{
    ASSERT_TRUE(Scenes().CreateAndActivateEmptyScene());
    const InstanceID kept = MakeGameObject("Kept")->GetInstanceID();
    const InstanceID gone = MakeGameObject("Gone")->GetInstanceID();
    ASSERT_TRUE(Scenes().DontDestroyOnLoad(*Object::IDToPointer(kept)));
    // Cleared because the pair is shared by the whole program and may hold values from an earlier
    // run of this test.
    s_Previous = s_Next = 0;
    GetGlobalCallbacks().activeSceneChanged.Register(&RecordActiveChange);

    // The level files are absent: the load logs that and completes with no objects.
    LogCapture log;
    LoadSceneOperation* single = Scenes().LoadSceneAsync("Level1", -1, kSceneLoadSingle, false);
    ASSERT_NE(single, nullptr);
    // The new scene is listed as soon as the load is queued, behind the empty one, which is why it
    // can be fetched at index 1 before a frame has run.
    ASSERT_EQ(Scenes().GetScenes().size(), 2u);
    KorvaScene* level1 = Scenes().GetScenes()[1];
    EXPECT_EQ(level1->GetState(), kSceneLoading);
    EXPECT_FALSE(Scenes().CanUnloadScene(*level1)) << "still loading";
    dynamic_array<KorvaScene*> inUse(MemLabel::TempAlloc);
    Scenes().CollectScenesInUse(inUse);
    EXPECT_EQ(inUse.size(), 2u) << "loaded and loading";
    // Progress rests at 0.9 between the end of loading and activation and has moved on to 1 by the
    // time the run returns. The flag therefore has to be set during the run and stay set. The
    // exact comparison needs the very value 0.9f, not merely a value passing it.
    bool sawNineTenths = false;
    EXPECT_GT(RunPreloadFrames(*single, [&] { sawNineTenths = sawNineTenths || single->GetProgress() == 0.9f; }), 0);
    EXPECT_TRUE(sawNineTenths);
    EXPECT_FLOAT_EQ(single->GetProgress(), 1.0f);
    // The operation belongs to the caller, so its progress can still be read after it has
    // completed. This gives the reference back.
    single->Release();
    EXPECT_TRUE(Alive(kept));
    EXPECT_FALSE(Alive(gone));
    ASSERT_EQ(Scenes().GetScenes().size(), 1u) << "the empty start scene went with the world";
    ASSERT_EQ(Scenes().GetActiveScene(), level1);
    EXPECT_EQ(level1->GetBuildIndex(), 1);
    EXPECT_EQ(level1->GetState(), kSceneLoaded);
    EXPECT_EQ(s_Previous, 0) << "the old active scene was dropped before the new one came";
    EXPECT_EQ(s_Next, level1->GetHandle());

    // Goes into level1, the active scene by now. The additive load must leave it alone, and the
    // merge below must move it.
    const InstanceID stays = MakeGameObject("Stays")->GetInstanceID();
    // An empty name with index 0 picks Level0 by its place in the build settings.
    LoadSceneOperation* additive = Scenes().LoadSceneAsync("", 0, kSceneLoadAdditive, false);
    ASSERT_NE(additive, nullptr);
    EXPECT_GT(RunPreloadFrames(*additive), 0);
    additive->Release();
    EXPECT_TRUE(Alive(kept));
    EXPECT_TRUE(Alive(stays));
    ASSERT_EQ(Scenes().GetScenes().size(), 2u);
    EXPECT_EQ(Scenes().GetActiveScene(), level1) << "an additive scene does not take over";
    KorvaScene* level0 = Scenes().GetScenes()[1];
    EXPECT_EQ(level0->GetState(), kSceneLoaded);

    // Merging moves the roots behind the destination's own and unloads the source.
    const InstanceID merged = MakeGameObject("Merged")->GetInstanceID();
    // A scene cannot be merged into itself.
    EXPECT_FALSE(Scenes().MergeScenes(*level1, *level1));
    // The source is unloaded by a successful merge, so level1 may not be used after this line.
    ASSERT_TRUE(Scenes().MergeScenes(*level1, *level0));
    EXPECT_TRUE(Alive(stays));
    EXPECT_TRUE(Alive(merged));
    // Level0 had no roots of its own, so both come from level1. The one created later, Merged,
    // stands first.
    ASSERT_EQ(level0->GetRoots().size(), 2u);
    EXPECT_EQ(level0->GetRoots().GetFirst()->GetGameObjectPtr()->GetInstanceID(), merged);
    EXPECT_EQ(static_cast<GameObject*>(Object::IDToPointer(stays))->GetTransform().GetScene(), level0);
    EXPECT_EQ(Scenes().GetActiveScene(), level0) << "the source was active: the next loaded scene took over";
    EXPECT_EQ(Scenes().GetScenes().size(), 1u);

    // The last loaded scene stays.
    EXPECT_FALSE(Scenes().UnloadScene(*level0));
    EXPECT_TRUE(Alive(stays));
    // The callback list is global and outlives the test, so the function has to be taken out
    // again.
    GetGlobalCallbacks().activeSceneChanged.Unregister(&RecordActiveChange);
}

TEST_F(RuntimeSceneManagerTest, LoadSceneFinishesBeforeReturning)
{
    ASSERT_TRUE(Scenes().CreateAndActivateEmptyScene());
    SceneDescription description;
    ASSERT_TRUE(Scenes().ResolveScene("Level0", -1, description));
    LogCapture log;
    // Takes a description that is already resolved, and runs no preload frames here: the scene
    // must be loaded and active when the call returns.
    KorvaScene* scene = Scenes().LoadScene(description, kSceneLoadSingle);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->GetState(), kSceneLoaded);
    EXPECT_EQ(Scenes().GetActiveScene(), scene);
}

TEST_F(RuntimeSceneManagerTest, AHeldBackActivationLeavesTheWorldAndTheActiveSceneAlone)
{
    ASSERT_TRUE(Scenes().CreateAndActivateEmptyScene());
    KorvaScene* empty = Scenes().GetActiveScene();
    const InstanceID gone = MakeGameObject("Gone")->GetInstanceID();
    LogCapture log;
    LoadSceneOperation* operation = Scenes().LoadSceneAsync("Level1", -1, kSceneLoadSingle, false);
    ASSERT_NE(operation, nullptr);
    // Set before the first preload update, since otherwise the load could go on to activation and
    // replace the world.
    operation->SetAllowSceneActivation(false);
    KorvaScene* level1 = Scenes().GetScenes()[1];
    // The sleep gives the loading thread time between updates. The cap on frames turns a load that
    // gets stuck into a failed check instead of an endless loop.
    for (int frame = 0; frame < 20000 && operation->GetProgress() < 0.9f; ++frame)
    {
        GetPreloadManager().UpdatePreloading();
        Thread::Sleep(0.0005);
    }
    // Further updates after 0.9 is reached show that the operation really waits there, and was not
    // simply one update short of activating.
    for (int frame = 0; frame < 5; ++frame)
        GetPreloadManager().UpdatePreloading();
    EXPECT_FLOAT_EQ(operation->GetProgress(), 0.9f);
    EXPECT_FALSE(operation->IsDone());
    EXPECT_TRUE(Alive(gone));
    EXPECT_EQ(level1->GetState(), kSceneLoading);
    EXPECT_EQ(Scenes().GetActiveScene(), empty);

    operation->SetAllowSceneActivation(true);
    // Once allowed, the same operation carries on from where it waited; no new load is queued.
    EXPECT_GT(RunPreloadFrames(*operation), 0);
    operation->Release();
    EXPECT_FALSE(Alive(gone));
    EXPECT_EQ(Scenes().GetActiveScene(), level1);
}

namespace
{
// One list for all the recorders, so that the order between different services can be compared and
// not just the calls to each. The test clears it before each load it examines.
std::vector<std::string> s_Events;
void Record(const std::string& event)
{
    s_Events.push_back(event);
}

class RecordingScripting : public ILoadingScriptingServices
{
public:
    // The mode is written as a number at the end of the entry: 0 for a single load and 1 for an
    // additive one.
    void SceneLoaded(SceneHandle scene, int32_t mode) override { Record("managed loaded " + Name(scene) + " " + std::to_string(mode)); }
    void SceneUnloaded(SceneHandle scene) override { Record("managed unloaded " + Name(scene)); }
    void ActiveSceneChanged(SceneHandle previous, SceneHandle next) override
    {
        Record("managed active " + Name(previous) + " " + Name(next));
    }
    void CollectGarbage() override { Record("managed gc"); }
    // Scenes by what the test calls them.
    static std::string Name(SceneHandle scene)
    {
        for (const auto& [handle, name] : s_Names)
        {
            if (handle == scene)
                return name;
        }
        return std::to_string(scene);
    }
    // Handles are given out at run time, so the test enters them here to get fixed texts. The list
    // is static and outlives the test, which is why the test assigns it anew at its start instead
    // of adding to it.
    static inline std::vector<std::pair<SceneHandle, std::string>> s_Names;
};

class RecordingTextures : public ILoadingTextureServices
{
public:
    void GarbageCollectRenderTexturePool() override { Record("render textures"); }
};

// The shell, audio, graphics, cameras, physics and quality providers of the
// world's replacement, each recording into the one list.
class RecordingShellDevice : public ShellDeviceServices
{
public:
    void HideKeyboard() override { Record("hide keyboard"); }
};
class RecordingAudio : public IAudio
{
public:
    void UnloadPlaybackObjects() override { Record("audio"); }
};
class RecordingGfxDevice : public GfxDeviceServices
{
public:
    void InvalidateGraphicsState() override { Record("graphics state"); }
};
class RecordingCameras : public CameraServices
{
public:
    void UpdateRendererLists() override { Record("renderers"); }
};
class RecordingPhysics : public IPhysics
{
public:
    void PhysicsAfterLoad() override { Record("physics"); }
};
class RecordingQuality : public QualityServices
{
public:
    void ApplyQualitySettings() override { Record("quality"); }
};

// Installs the recording providers for one test and restores the defaults.
struct RecordingEngine
{
    RecordingShellDevice shell;
    RecordingAudio audio;
    RecordingGfxDevice gfx;
    RecordingCameras cameras;
    RecordingPhysics physics;
    RecordingQuality quality;

    // Hands out the addresses of the members, so this object has to stay alive until Remove has
    // run.
    void Install()
    {
        SetShellDeviceServices(&shell);
        SetIAudio(&audio);
        SetGfxDeviceServices(&gfx);
        SetCameraServices(&cameras);
        SetIPhysics(&physics);
        SetQualityServices(&quality);
    }
    static void Remove()
    {
        SetQualityServices(nullptr);
        SetIPhysics(nullptr);
        SetCameraServices(nullptr);
        SetGfxDeviceServices(nullptr);
        SetIAudio(nullptr);
        SetShellDeviceServices(nullptr);
    }
};

void RecordBeforeAwake(SceneHandle, LoadedObjectQueue&, int32_t)
{
    Record("before awake");
}
void RecordAfterLoadCleanup()
{
    Record("after-load cleanup");
}
void RecordLevelLoaded()
{
    Record("level loaded");
}
void RecordWorldDestroyed()
{
    Record("world destroyed");
}
int32_t RecordDelayedCall(Object*, void*)
{
    Record("delayed after load");
    return 0;
}
void RecordTimings(float, float, float, float totalMs, const char*)
{
    // The duration differs from run to run, so just its sign is recorded. A total below zero
    // yields another text and fails the comparison of events.
    Record(totalMs >= 0.0f ? "timings" : "negative timings");
}
} // namespace

TEST_F(RuntimeSceneManagerTest, ASingleLoadReplacesTheWorldThenCleansUpInOrder)
{
    ASSERT_TRUE(Scenes().CreateAndActivateEmptyScene());
    // Noted while the empty scene exists; its unloading is reported later by handle alone.
    RecordingScripting::s_Names = {{Scenes().GetActiveScene()->GetHandle(), "empty"}};
    RecordingScripting scripting;
    RecordingTextures textures;
    RecordingEngine engine;
    SetLoadingScriptingServices(&scripting);
    SetLoadingTextureServices(&textures);
    engine.Install();
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    callbacks.beforeSceneAwake.Register(&RecordBeforeAwake);
    callbacks.afterLoadCleanup.Register(&RecordAfterLoadCleanup);
    callbacks.levelLoaded.Register(&RecordLevelLoaded);
    callbacks.worldDestroyed.Register(&RecordWorldDestroyed);
    GetSceneLoadTimingCallbacks().Register(&RecordTimings);
    DelayedCallManager* delayedCalls = NewTestObject<DelayedCallManager>();
    SetGameManagerInTable(DelayedCallManager::kManagerTableIndex, delayedCalls);
    GameObject* waiting = MakeGameObject("Waiting");
    // The delayed call is bound to this object, so the object has to live through the replacement
    // of the world for the call to be seen.
    ASSERT_TRUE(Scenes().DontDestroyOnLoad(*waiting));
    delayedCalls->CallDelayed(&RecordDelayedCall, waiting->GetInstanceID(), nullptr, nullptr, kAfterLoadingCompleted, 0.0f, 0.0f);
    FakeRealClock clock;
    TimeManager time(&clock);
    SetGlobalTimeManager(&time);
    // Three steps of one second bring the time since the level load above zero. Without them the
    // check for 0.0 after the load would hold even if nothing had been reset.
    for (int frame = 0; frame < 3; ++frame)
    {
        clock.Advance(1.0);
        time.Update();
    }
    ASSERT_GT(time.GetTimeSinceLevelLoad(), 0.0);

    // Drops what the setup above may have recorded, so the comparison starts with the load.
    s_Events.clear();
    LogCapture log;
    KorvaScene* level1 = nullptr;
    SceneDescription description;
    ASSERT_TRUE(Scenes().ResolveScene("Level1", -1, description));
    // Used instead of LoadSceneAsync because it also hands back the new scene, whose handle is
    // needed before the first frame runs.
    LoadSceneOperation* operation = Scenes().CreateSceneAndLoadOperation(description, kSceneLoadSingle, false, &level1);
    // Has to come before the frames: events are turned into text as they arrive, and an unnamed
    // handle would be recorded as a number.
    RecordingScripting::s_Names.push_back({level1->GetHandle(), "level1"});
    EXPECT_GT(RunPreloadFrames(*operation), 0);
    operation->Release();
    // The old world is taken down first, up to "world destroyed". Then the new scene awakes and is
    // announced, the cleanup steps follow, and the change of active scene comes near the end. It
    // names 0 as the previous scene because the empty one is gone by then.
    EXPECT_EQ(s_Events, (std::vector<std::string>{"hide keyboard", "audio", "managed unloaded empty", "world destroyed", "before awake",
                                                  "managed loaded level1 0", "after-load cleanup", "render textures", "graphics state",
                                                  "managed gc", "renderers", "physics", "delayed after load", "quality", "level loaded",
                                                  "managed active 0 level1", "timings"}));
    EXPECT_EQ(time.GetTimeSinceLevelLoad(), 0.0) << "the time manager heard of the load";

    // An additive load keeps the world and tells only the managed side.
    s_Events.clear();
    LoadSceneOperation* additive = Scenes().LoadSceneAsync("Level0", -1, kSceneLoadAdditive, false);
    ASSERT_NE(additive, nullptr);
    EXPECT_GT(RunPreloadFrames(*additive), 0);
    additive->Release();
    ASSERT_EQ(s_Events.size(), 3u);
    EXPECT_EQ(s_Events[0], "before awake");
    // The handle of this scene was not given a name, so its number is unknown here. The entry is
    // checked by its beginning and by the mode at its end, leaving out the part between. Searching
    // backwards from position 0 can match at the start alone.
    EXPECT_EQ(s_Events[1].rfind("managed loaded ", 0), 0u);
    EXPECT_EQ(s_Events[1].substr(s_Events[1].size() - 2), " 1");

    // The loading thread talks to the scripting fake until it ends.
    DestroyPreloadManager();
    // The time manager, like the recorders removed below, is a local variable. The global pointers
    // to them have to be cleared before the test returns.
    SetGlobalTimeManager(nullptr);
    GetSceneLoadTimingCallbacks().Unregister(&RecordTimings);
    callbacks.worldDestroyed.Unregister(&RecordWorldDestroyed);
    callbacks.levelLoaded.Unregister(&RecordLevelLoaded);
    callbacks.afterLoadCleanup.Unregister(&RecordAfterLoadCleanup);
    callbacks.beforeSceneAwake.Unregister(&RecordBeforeAwake);
    RecordingEngine::Remove();
    SetLoadingTextureServices(nullptr);
    SetLoadingScriptingServices(nullptr);
    DestroyObjectHighLevel(delayedCalls);
}

TEST_F(RuntimeSceneManagerTest, EachSceneHasItsOwnLevelManagersWhichTheActiveOneInstalls)
{
    constexpr int kRenderSettings = ManagerContext::kRenderSettings;
    // A scene creates its default managers from the classes registered in this table, so without
    // this entry the checks below would have nothing to look at.
    ASSERT_NE(GetGameManagerTable().m_ManagerClasses[kRenderSettings], nullptr);
    ASSERT_TRUE(Scenes().CreateAndActivateEmptyScene());
    KorvaScene* empty = Scenes().GetActiveScene();
    Object* emptySettings = empty->GetLevelManager(kRenderSettings);
    ASSERT_NE(emptySettings, nullptr) << "a default one for every registered per-scene class";
    EXPECT_EQ(GetManagerByIndex(kRenderSettings), emptySettings);
    EXPECT_EQ(empty->GetLevelManager(23), nullptr);
    EXPECT_EQ(empty->GetLevelManager(28), nullptr);
    // Kept for the end of the test, where the single load has destroyed the object and its pointer
    // can no longer be used.
    const InstanceID emptySettingsID = emptySettings->GetInstanceID();
    // Nothing refers to the managers, and still the collection keeps them.
    UnloadUnusedAssets(true);
    EXPECT_TRUE(Alive(emptySettingsID));

    // Loaded managers are taken over; a second one of a type is reported.
    const ClassRecord* record = GetGameManagerTable().m_ManagerClasses[kRenderSettings];
    Object* loaded = CreateObjectFromClassRecord(record, 0, MemLabel::BaseObject, kCreateObjectDefault);
    Object* second = CreateObjectFromClassRecord(record, 0, MemLabel::BaseObject, kCreateObjectDefault);
    LoadedObjectQueue queue(MemLabel::TempAlloc);
    // The order in the queue decides: the first manager of a type is taken and the second one
    // reported.
    queue.Add(loaded);
    queue.Add(second);
    KorvaScene* other = new KorvaScene(EngineString("Assets/Other.korva"), EngineString(), -1);
    {
        LogCapture log;
        other->ExtractLevelManagers(queue);
        EXPECT_EQ(LogCapture::Count("Multiple managers are loaded of type: RenderSettings"), 1);
    }
    EXPECT_EQ(other->GetLevelManager(kRenderSettings), loaded);
    EXPECT_EQ(GetManagerByIndex(kRenderSettings), emptySettings) << "installed only when the scene is";
    // Installing replaces the table entry although the empty scene is still the active one. The
    // slot holds one manager at a time, whichever was installed last.
    other->InstallLevelManagers();
    EXPECT_EQ(GetManagerByIndex(kRenderSettings), loaded);
    // The slot becomes null and does not fall back to the empty scene's manager, which still
    // exists.
    other->DestroyLevelManagers();
    EXPECT_EQ(other->GetLevelManager(kRenderSettings), nullptr);
    EXPECT_EQ(GetManagerByIndex(kRenderSettings), nullptr) << "a destroyed manager leaves the table";
    other->Release();
    // The scene did not take this one over, so it is still the test's to destroy.
    DestroyObjectHighLevel(second);

    // A single load drops the old scene's managers and installs the new one's.
    LogCapture log;
    LoadSceneOperation* operation = Scenes().LoadSceneAsync("Level1", -1, kSceneLoadSingle, false);
    ASSERT_NE(operation, nullptr);
    EXPECT_GT(RunPreloadFrames(*operation), 0);
    operation->Release();
    EXPECT_FALSE(Alive(emptySettingsID));
    KorvaScene* level1 = Scenes().GetActiveScene();
    // No manager was put into this scene by the test, so what it has comes from the load itself.
    ASSERT_NE(level1->GetLevelManager(kRenderSettings), nullptr);
    EXPECT_EQ(GetManagerByIndex(kRenderSettings), level1->GetLevelManager(kRenderSettings));
}
