// The application controller, its display link and the engine glue over the
// platform stand-ins, without a running engine: the life cycle's flags and
// deferred work, the rendering-API choice, the frame interval and the pause
// state. The whole run goes through the player in Classes/Player's tests.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sched.h>
#include <unistd.h>
#include <string>
#include <vector>

#include "Classes/Korva/EngineGlue.h"
#include "Classes/Korva/ObjCRuntime.h"
#include "Classes/Korva/ShellServices.h"
#include "Classes/KorvaAppController.h"
#include "Classes/Tests/Common/AppFoldersEnvironment.h"
#include "Classes/UI/Input/TouchInput.h"
#include "Runtime/Callbacks/GlobalCallbacks.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/QuartzCore/DisplayLink.h"
#include "Platform/UIKit/Device.h"
#include "Runtime/CommandLine/CommandLine.h"
#include "Runtime/EngineClasses/Tests/Common/EngineClassesEnvironment.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/ManagerTable/ManagerContext.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "cmake/TestMain/TestEnvironment.h"
#include "tools/TestSupport/ObjectModelStartup.h"

namespace
{
// Preferences written by the pauses go to a folder of the test's own.
const ::testing::Environment* const s_ShellEnvironment = KORVA_TEST_ENVIRONMENT(new AppFoldersEnvironment("korva-shell-tests"));

// The counters sit outside the fixture because the method bodies that raise them are lambdas
// without captures, and the exit hook is a plain function, so neither can reach a fixture member.
// SetUp sets them back to zero before each test.
int s_StartKorvaCalls = 0;
int s_ShortcutCalls = 0;
int s_Frames = 0;

// A controller of the class (registered once) as the shared application's
// delegate, with fresh shell state, build settings and player settings.
class ShellController : public ::testing::Test
{
protected:
    // The order matters. Shell state and the run loop are emptied first so that nothing queued
    // earlier runs here, and the base class is registered before the counting subclass, which
    // names it as its superclass.
    void SetUp() override
    {
        KorvaResetShellStateForTests();
        NSRunLoop::Main().Reset();
        KorvaAppController::RegisterClass();
        ObjCClass& counting = ObjCRegisterClass("CountingKorvaAppController", KorvaAppController::kClassName);
        // In the fixture's class startKorva: only counts, so an activation can schedule and run
        // the start without an engine coming up. Shortcut creation is counted the same way.
        counting.AddMethod("startKorva:", [](ObjCObject*, void*) { ++s_StartKorvaCalls; });
        counting.AddMethod("createDynamicShortcutItems", [](ObjCObject*, void*) { ++s_ShortcutCalls; });
        m_Controller = static_cast<KorvaAppController*>(counting.CreateInstance());
        UIApplication::Shared().SetDelegate(m_Controller);
        s_StartKorvaCalls = 0;
        s_ShortcutCalls = 0;
        s_Frames = 0;
        m_Build = NewTestObject<BuildSettings>();
        m_Player = NewTestObject<PlayerSettings>();
        // The shell finds both settings objects through the manager table, so a test that changes
        // m_Build or m_Player changes what the controller reads.
        SetGameManagerInTable(ManagerContext::kBuildSettings, m_Build);
        SetGameManagerInTable(ManagerContext::kPlayerSettings, m_Player);
        StorePlayerPause(0);
        // 9.0 is the baseline for each test. Tests of behaviour below 8.0 set the flags again
        // themselves.
        KorvaSetSystemVersionFlags("9.0");
        KorvaHostHooks hooks;
        // With no engine running, this hook is how a test sees that a frame was asked for:
        // s_Frames rises by one per frame.
        hooks.beforeFrame = [] { ++s_Frames; };
        KorvaSetHostHooks(hooks);
    }

    // Takes down in dependency order: the hooks and the display link go while the controller still
    // exists, and the delegate is cleared before the controller is deleted.
    void TearDown() override
    {
        KorvaSetHostHooks(KorvaHostHooks());
        // This also runs after tests that made no link or whose link is already gone, so
        // destroyDisplayLink has to accept having nothing to destroy.
        m_Controller->destroyDisplayLink();
        NSRunLoop::Main().Reset();
        UIApplication::Shared().SetDelegate(nullptr);
        // The table entries are cleared before the objects are destroyed, so the table does not
        // keep pointers to dead settings.
        SetGameManagerInTable(ManagerContext::kBuildSettings, nullptr);
        SetGameManagerInTable(ManagerContext::kPlayerSettings, nullptr);
        DestroySingleObject(m_Build);
        DestroySingleObject(m_Player);
        delete m_Controller;
        StorePlayerPause(0);
        KorvaResetShellStateForTests();
    }

    // Runs the queued work of the main run loop's turns (no timer is due).
    void RunQueuedTurns()
    {
        // One turn may not be enough when queued work queues more work, so a few are run. A check
        // made before this call sees only what happened synchronously.
        for (int turn = 0; turn < 4; ++turn)
            NSRunLoop::Main().RunOneTurn();
    }

    KorvaAppController* m_Controller = nullptr;
    BuildSettings* m_Build = nullptr;
    PlayerSettings* m_Player = nullptr;
    UIApplication& m_Application = UIApplication::Shared();
};

// ---- Launch and activation ----

TEST_F(ShellController, TheFirstActivationSchedulesStartKorvaOnceForALaterTurn)
{
    // The first activation queues the start and sets startScheduled; the second finds the flag set
    // and queues nothing. The count is still 0 before the turns run, which shows that the start is
    // deferred and not called from the activation itself.
    m_Controller->applicationDidBecomeActive(m_Application);
    m_Controller->applicationDidBecomeActive(m_Application);
    EXPECT_EQ(s_StartKorvaCalls, 0);
    RunQueuedTurns();
    EXPECT_EQ(s_StartKorvaCalls, 1);
    EXPECT_TRUE(KorvaShellState.startScheduled);
}

TEST_F(ShellController, AResignBeforeTheStartOnlySetsRenderingSuspended)
{
    // gameUIShown is false after the reset, so the resign has no running game to pause: the pause
    // state stays 0 and no snapshot work is queued.
    m_Controller->applicationWillResignActive(m_Application);
    EXPECT_TRUE(KorvaShellState.renderingSuspended);
    EXPECT_EQ(GetPlayerPause(), 0);
    EXPECT_EQ(NSRunLoop::Main().GetQueuedWorkCount(), 0u);
    m_Controller->applicationDidBecomeActive(m_Application);
    EXPECT_FALSE(KorvaShellState.renderingSuspended);
}

TEST_F(ShellController, TheActivationResumesOnlyAPlayerTheShellPaused)
{
    KorvaShellState.gameUIShown = true;
    // Both rows begin paused, at state 2. With wasPausedAtResign true the game had paused itself
    // before the resign and must stay at 2; with false the pause came from the shell, and the
    // activation brings it back to 0.
    const struct
    {
        bool pausedAtResign;
        int32_t after;
    } cases[] = {{true, 2}, {false, 0}};
    for (const auto& c : cases)
    {
        StorePlayerPause(2);
        KorvaShellState.wasPausedAtResign = c.pausedAtResign;
        m_Controller->applicationDidBecomeActive(m_Application);
        EXPECT_EQ(GetPlayerPause(), c.after) << c.pausedAtResign;
    }
}

TEST_F(ShellController, BackgroundBehaviourTwoNeitherPausesNorSnapshotsButSuspends)
{
    // Without this flag the resign would take its path for a game not yet started, and the checks
    // below would pass whatever the behaviour setting was.
    KorvaShellState.gameUIShown = true;
    m_Player->iosAppInBackgroundBehavior = 2;
    // The views exist, so a snapshot would have a root view to go into; the null snapshot below is
    // therefore due to the setting.
    m_Controller->createWindowAndViews();
    m_Controller->applicationWillResignActive(m_Application);
    RunQueuedTurns();
    EXPECT_EQ(GetPlayerPause(), 0);
    EXPECT_EQ(s_Frames, 0);
    EXPECT_EQ(m_Controller->snapshotView(), nullptr);
    EXPECT_TRUE(KorvaShellState.renderingSuspended);
}

// The resign's extra frame runs, the pause follows; the snapshot is added on a
// later turn only while still inactive, and is made only from 8.0.
TEST_F(ShellController, TheSnapshotFollowsTheResignFromEightZeroUnlessAnActivationCameFirst)
{
    const struct
    {
        const char* version;
        bool activateBeforeTheBlock;
        // Row one gets its snapshot. Row two runs the extra frame and pauses, but 7.1 is below
        // 8.0. In row three the activation comes before the queued block, which then adds nothing.
        bool snapshot;
    } cases[] = {{"9.0", false, true}, {"7.1", false, false}, {"9.0", true, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.version);
        KorvaSetSystemVersionFlags(c.version);
        // The rows share one fixture, so the state a resign or activation changed is put back by
        // hand before the next row.
        KorvaShellState.gameUIShown = true;
        KorvaShellState.renderingSuspended = false;
        StorePlayerPause(0);
        m_Controller->createWindowAndViews();
        s_Frames = 0;
        m_Controller->applicationWillResignActive(m_Application);
        // These two checks come before any run loop turn: the extra frame and the pause happen
        // inside the resign call, and only the snapshot is left for later.
        EXPECT_EQ(s_Frames, 1);
        EXPECT_TRUE(KorvaGetPaused());
        if (c.activateBeforeTheBlock)
            m_Controller->applicationDidBecomeActive(m_Application);
        RunQueuedTurns();
        EXPECT_EQ(m_Controller->snapshotView() != nullptr, c.snapshot);
        if (c.snapshot)
        {
            EXPECT_EQ(m_Controller->snapshotView()->superview, m_Controller->rootView());
            m_Controller->applicationDidBecomeActive(m_Application);
            // Turns are run before the check, so the test holds whether the view is removed by the
            // activation itself or by work it queues.
            RunQueuedTurns();
            EXPECT_EQ(m_Controller->snapshotView(), nullptr);
        }
    }
}

// An observer of the object runtime that keeps what it was told.
struct RecordingObserver : ObjCObject
{
    // Creating an observer registers its class by name and gives it heard:. The notification
    // centre is handed the address of a local object, so each test removes its observer before
    // leaving scope.
    RecordingObserver() : ObjCObject(&ObjCRegisterClass("RecordingObserver", "NSObject"))
    {
        // The notification arrives as an untyped pointer and is copied into the list, so a test
        // can still inspect it after the post has returned.
        isa->AddMethod("heard:", [](ObjCObject* self, void* notification)
                       { static_cast<RecordingObserver*>(self)->heard.push_back(*static_cast<NSNotification*>(notification)); });
    }
    std::vector<NSNotification> heard;
};

// An empty std::any plays the part of nil here. The dictionary cannot hold nil, so the annotation
// arrives as an NSNull under its key and the count of entries stays three.
TEST_F(ShellController, OpenURLPostsItsThreeKeysWithNullForANilAnnotationAndAnswersYes)
{
    RecordingObserver observer;
    // The null last argument sets no sender filter, so the test can check for itself that the
    // controller is the object of the notification.
    NSNotificationCenter::Default().AddObserver(&observer, "heard:", kKorvaOnOpenURL, nullptr);
    EXPECT_TRUE(m_Controller->applicationOpenURLSourceApplicationAnnotation(m_Application, std::string("korva://level/3"),
                                                                            std::string("com.example"), std::any()));
    NSNotificationCenter::Default().RemoveObserver(&observer);
    ASSERT_EQ(observer.heard.size(), 1u);
    EXPECT_EQ(observer.heard[0].object, m_Controller);
    // The reference form of any_cast throws if userInfo holds another type, which fails the test.
    // The entries are then read by position, so their order is checked as well as their keys.
    const NSDictionary& info = std::any_cast<const NSDictionary&>(observer.heard[0].userInfo);
    ASSERT_EQ(info.size(), 3u);
    EXPECT_EQ(info[0].first, "url");
    EXPECT_EQ(std::any_cast<std::string>(info[0].second), "korva://level/3");
    EXPECT_EQ(info[1].first, "sourceApplication");
    EXPECT_EQ(info[2].first, "annotation");
    EXPECT_TRUE(info[2].second.type() == typeid(NSNull));
}

TEST_F(ShellController, SetWindowLeavesTheControllersOwnWindow)
{
    m_Controller->createWindowAndViews();
    UIWindow* own = m_Controller->window();
    UIWindow other;
    // The controller ignores the window it is given. If it kept this one, it would be left holding
    // the address of a local object once the test ends.
    m_Controller->setWindow(&other);
    EXPECT_EQ(m_Controller->window(), own);
    // Needed because the comparison above would also hold if both windows were null.
    EXPECT_NE(own, nullptr);
}

TEST_F(ShellController, LifeCycleObserversHearTheSelectorsTheyAnswer)
{
    RecordingObserver observer;
    // The observer answers the activation selector alone, through the same body as heard:. The
    // background event below must therefore pass it by, and exactly one notification is recorded.
    observer.isa->AddMethod("didBecomeActive:", observer.isa->FindInstanceMethod("heard:"));
    AddLifeCycleObserver(&observer);
    m_Application.SendEvent(UIApplicationEvent::Activate);
    m_Application.SendEvent(UIApplicationEvent::Background);
    NSNotificationCenter::Default().RemoveObserver(&observer);
    ASSERT_EQ(observer.heard.size(), 1u);
    EXPECT_EQ(observer.heard[0].name, UIApplicationDidBecomeActiveNotification);
}

// The launch makes the shortcut items first from major version 9 (compared
// as a number), then starts the engine, which fails here without a runtime:
// the exit tells whether the items were made.
void ExitTellingTheShortcuts(int)
{
    // _exit skips the flushing of stdio buffers and the exit handlers, so output is flushed by
    // hand first. The code has to carry the answer because the count rises only in the child
    // process.
    std::fflush(nullptr);
    _exit(s_ShortcutCalls > 0 ? 10 : 11);
}

TEST_F(ShellController, TheLaunchMakesTheShortcutItemsFromMajorVersionNine)
{
    const struct
    {
        const char* version;
        // "10.0" sorts before "9.0" as text, so that row would end with 11 if the versions were
        // compared as strings.
        int exit;
    } cases[] = {{"10.0", 10}, {"9.0", 10}, {"8.4", 11}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.version);
        // The launch ends its process, so each row runs in a child. The system version and the
        // exit hook set there do not reach the parent or the next row.
        EXPECT_EXIT(
            {
                UIKitDevice::SetSystemVersion(c.version);
                SetProcessExitHook(&ExitTellingTheShortcuts);
                m_Controller->applicationDidFinishLaunchingWithOptions(m_Application, std::any());
            },
            ::testing::ExitedWithCode(c.exit), "");
    }
}

TEST_F(ShellController, RetiredCustomisationSelectorsFailInit)
{
    ObjCClass& retired = ObjCRegisterClass("RetiredKorvaAppController", KorvaAppController::kClassName);
    // The selector's presence alone is the error; its body is never meant to run. The check is
    // made during init, so CreateInstance is the call that must die.
    retired.AddMethod("createViewHierarchyImpl", [](ObjCObject*, void*) {});
    EXPECT_DEATH(retired.CreateInstance(), "Classes/KorvaAppController: createViewHierarchyImpl is deprecated and will not be called. "
                                           "Override willStartWithViewController");
}

TEST_F(ShellController, SetKnownInstanceMethodAddsOrReplacesAndFailsForAnUnknownSelector)
{
    ObjCClass& base = ObjCRegisterClass("KnownBase", "NSObject");
    ObjCClass& derived = ObjCRegisterClass("KnownDerived", "KnownBase");
    static int s_Called = 0;
    base.AddMethod("viewDidLoad", [](ObjCObject*, void*) { s_Called = 1; });
    // The selector is known through KnownBase, but KnownDerived has no method of its own yet, so
    // this call adds one. The second call replaces it, and the base keeps its first body, as the
    // value 1 below shows.
    ObjCSetKnownInstanceMethod(&derived, "viewDidLoad", [](ObjCObject*, void*) { s_Called = 2; });
    EXPECT_TRUE(derived.HasOwnMethod("viewDidLoad"));
    ObjCSetKnownInstanceMethod(&derived, "viewDidLoad", [](ObjCObject*, void*) { s_Called = 3; });
    derived.FindInstanceMethod("viewDidLoad")(nullptr, nullptr);
    EXPECT_EQ(s_Called, 3);
    base.FindInstanceMethod("viewDidLoad")(nullptr, nullptr);
    EXPECT_EQ(s_Called, 1);
    // Neither class in the chain has this selector, so there is no known method to take the place
    // of, and the call fails.
    EXPECT_DEATH(ObjCSetKnownInstanceMethod(&derived, "viewWillVanish:", [](ObjCObject*, void*) {}), "Classes/Korva/ObjCRuntime: m");
}

TEST_F(ShellController, StartKorvaAfterTheStartFailsItsAssertion)
{
    KorvaAppController::RegisterClass();
    // A plain instance is used because the fixture's class has startKorva: replaced by a counter.
    // The assertion fires in the child process only, so the object is still there to be deleted
    // here.
    KorvaAppController* plain = static_cast<KorvaAppController*>(ObjCGetClass(KorvaAppController::kClassName)->CreateInstance());
    KorvaShellState.gameUIShown = true;
    EXPECT_DEATH(plain->startKorva(&m_Application), "\\[KorvaAppController startKorva:\\] called after Korva has been initialized");
    delete plain;
}

// The quit paths: the views taken down once, the handler called or the
// process ended with 0.
TEST_F(ShellController, TheQuitPathsRemoveTheRootViewsOnceAndCallTheHandlerOrExit)
{
    m_Controller->createWindowAndViews();
    m_Controller->showGameUI();
    m_Controller->createDisplayLink();
    // Establishes that the view was in the window; otherwise the null superview after the removal
    // would prove nothing.
    ASSERT_EQ(KorvaGetView()->superview, m_Controller->window());
    KorvaRemoveRootViews();
    EXPECT_EQ(m_Controller->window()->rootViewController, nullptr);
    EXPECT_EQ(KorvaGetView()->superview, nullptr);
    EXPECT_EQ(m_Controller->displayLink(), nullptr);
    EXPECT_TRUE(KorvaShellState.rootViewsRemoved);
    EXPECT_FALSE(KorvaShellState.gameUIShown);
    // The root controller is put back by hand so that a second removal would show. It stays in
    // place because rootViewsRemoved makes the second call return without touching the window.
    m_Controller->window()->rootViewController = m_Controller->rootViewController();
    KorvaRemoveRootViews();
    EXPECT_EQ(m_Controller->window()->rootViewController, m_Controller->rootViewController());

    static int s_Handled = 0;
    // A static's initialiser runs once per process, so the count is set again here in case the
    // test is repeated in the same run.
    s_Handled = 0;
    m_Controller->setQuitHandler([] { ++s_Handled; });
    KorvaCallQuitHandler();
    EXPECT_EQ(s_Handled, 1);
    EXPECT_TRUE(KorvaShellState.renderingSuspended);
    m_Controller->setQuitHandler(nullptr);
    EXPECT_EXIT(
        {
            SetProcessExitHook(nullptr);
            KorvaCallQuitHandler();
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(ShellController, TheRootControllerNotificationCarriesTheRootViewController)
{
    // The views must exist first, or the comparison below could be between two null controllers.
    m_Controller->createWindowAndViews();
    RecordingObserver observer;
    NSNotificationCenter::Default().AddObserver(&observer, "heard:", "kKorvaViewDidAppear", nullptr);
    KorvaPostRootControllerNotification("kKorvaViewDidAppear");
    NSNotificationCenter::Default().RemoveObserver(&observer);
    ASSERT_EQ(observer.heard.size(), 1u);
    EXPECT_EQ(observer.heard[0].object, m_Controller->rootViewController());
    EXPECT_FALSE(observer.heard[0].userInfo.has_value());
}

// ---- The glue ----

TEST_F(ShellController, TheRuntimeFailingEndsTheStartWithExitOneBeforeTheManagers)
{
    // The process id in the name keeps test programs running at the same time out of each other's
    // folder.
    const std::string bundle = std::filesystem::temp_directory_path().string() + "/korva-shell-runtime-" + std::to_string(getpid());
    std::filesystem::create_directories(bundle + "/Data/Managed/Metadata");
    std::FILE* file = std::fopen((bundle + "/Data/Managed/Metadata/global-metadata.dat").c_str(), "wb");
    std::fputs("metadata", file);
    std::fclose(file);
    // This start ignores its arguments and reports failure at once, so the metadata's content does
    // not matter. It is set before the child is made and so holds there too.
    KorvaSetScriptingRuntimeStart([](const EngineString&, const EngineString&, int32_t, const char* const*) { return false; });
    EXPECT_EXIT(
        {
            SetProcessExitHook(nullptr);
            KorvaStartEngineNoGraphics(bundle.c_str());
        },
        ::testing::ExitedWithCode(1), "");
    // The start function is not part of what TearDown restores, so it is cleared here for later
    // tests.
    KorvaSetScriptingRuntimeStart(nullptr);
    std::filesystem::remove_all(bundle);
}

TEST_F(ShellController, PausingTwiceChangesTheStateOnceAndThePausedStateIsTwoOnly)
{
    static int s_Changes = 0;
    s_Changes = 0;
    GetGlobalCallbacks().playerPaused.Register([](bool) { ++s_Changes; });
    // The first call moves the state to paused and tells the callback; the second finds it paused
    // already and tells nobody. The resume is a change again, which brings the count to 2.
    KorvaPause(true);
    KorvaPause(true);
    EXPECT_EQ(s_Changes, 1);
    EXPECT_TRUE(KorvaGetPaused());
    KorvaPause(false);
    EXPECT_EQ(s_Changes, 2);
    GetGlobalCallbacks().playerPaused.Unregister([](bool) {});
    const struct
    {
        // State 1 is neither running nor paused to this question: only 2 answers true, so a test
        // for any non-zero state would be wrong.
        int32_t state;
        bool paused;
    } states[] = {{0, false}, {1, false}, {2, true}};
    for (const auto& s : states)
    {
        StorePlayerPause(s.state);
        EXPECT_EQ(KorvaGetPaused(), s.paused) << s.state;
    }
}

TEST_F(ShellController, ADisplayLinkFrameIsNeverInBatchMode)
{
    // Batch mode is switched on first so that the frame has something to clear. The frame count
    // shows that the frame ran and was not skipped for batch mode.
    SetBatchMode(true);
    KorvaDisplayLinkFrame();
    EXPECT_FALSE(IsBatchMode());
    EXPECT_EQ(s_Frames, 1);
}

TEST_F(ShellController, APausedInputUpdateSamplesNothing)
{
    // The table's frame number stands for a sampling pass. It must hold still while paused and
    // move once resumed, and the second half shows that the first did not pass for want of any
    // sampling at all.
    const uint32_t before = KorvaTouchTable().frameNumber;
    StorePlayerPause(2);
    KorvaUpdateInputBeforeFrame();
    EXPECT_EQ(KorvaTouchTable().frameNumber, before);
    StorePlayerPause(0);
    KorvaUpdateInputBeforeFrame();
    EXPECT_NE(KorvaTouchTable().frameNumber, before) << "the touch table published a frame";
}

TEST_F(ShellController, ShutdownWithNoMountedHandlerRunsTheOtherSteps)
{
    EXPECT_EXIT(
        {
            KorvaShutdownEngine();
            std::exit(7);
        },
        ::testing::ExitedWithCode(7), "");
}

// ---- Display link and rendering API ----

void SetGraphicsAPIs(BuildSettings& build, std::initializer_list<int32_t> apis)
{
    // The list is replaced and not extended, so the rows of a table test do not add up.
    build.m_GraphicsAPIs.clear();
    for (const int32_t api : apis)
        build.m_GraphicsAPIs.push_back(api);
}

TEST_F(ShellController, TheRenderingAPIListMapsTheFirstEntriesOfTheBuildSettings)
{
    const struct
    {
        std::initializer_list<int32_t> apis;
        std::vector<int32_t> list;
    } cases[] = {{{17, 16, 11, 8}, {4, 3}}, {{1, 99}, {2}}, {{}, {2}}, {{8, 11}, {2, 3}}};
    // In the first row 8 is missing from the result although only two slots were filled: the limit
    // of 3 counts the settings' entries read, not the results written. The last row shows that 8
    // gives 2, that 11 gives 3 and that their order is kept. An empty list still gives the single
    // entry 2.
    for (const auto& c : cases)
    {
        SetGraphicsAPIs(*m_Build, c.apis);
        int32_t out[3] = {};
        const int32_t count = KorvaGetRenderingAPIList(3, out);
        // Only the first count slots are compared; the rest of the array keeps its zeros.
        EXPECT_EQ(std::vector<int32_t>(out, out + count), c.list);
    }
}

void* FakeMetalDevice()
{
    // The address of a static gives a non-null pointer that is the same on each call, which is all
    // the comparison with KorvaGetMetalDevice needs.
    static int s_Device = 0;
    return &s_Device;
}

TEST_F(ShellController, MetalIsChosenOnlyWhenItsBundleGivesADevice)
{
    const char* const metal = "/System/Library/Frameworks/Metal.framework";
    // 16 is the only candidate, so no other API can be chosen in its place. With no Metal bundle
    // registered the selection stays 0, which renderingAPI refuses to return.
    SetGraphicsAPIs(*m_Build, {16});
    m_Controller->selectRenderingAPI();
    EXPECT_EQ(GetSelectedRenderingAPI(), 0);
    EXPECT_DEATH(m_Controller->renderingAPI(),
                 "\\[KorvaAppController renderingAPI\\] called before \\[KorvaAppController selectRenderingApi\\]");

    // Clears the earlier attempt, so the next call counts as the first; selecting again after a
    // successful choice dies, as checked below.
    KorvaResetShellStateForTests();
    NSBundle::RegisterBundle(metal).AddFunction("MTLCreateSystemDefaultDevice", reinterpret_cast<void*>(&FakeMetalDevice));
    m_Controller->selectRenderingAPI();
    EXPECT_EQ(m_Controller->renderingAPI(), apiMetal);
    EXPECT_EQ(KorvaGetMetalDevice(), FakeMetalDevice());
    EXPECT_DEATH(m_Controller->selectRenderingAPI(), "\\[KorvaAppController selectRenderingApi\\] called twice");

    // Below 8.0 the Metal candidate is skipped.
    KorvaResetShellStateForTests();
    // The bundle with its device function is still registered, so the selection staying 0 is due
    // to the version alone.
    KorvaSetSystemVersionFlags("7.1");
    m_Controller->selectRenderingAPI();
    EXPECT_EQ(GetSelectedRenderingAPI(), 0);
    // Bundles are registered outside the shell state, and TearDown does not remove them, so a
    // device left here would be found by later tests.
    NSBundle::RemoveBundle(metal);
}

TEST_F(ShellController, TheFrameIntervalIsSixtyOverTheRateTruncated)
{
    const struct
    {
        int32_t rate;
        int32_t interval;
    } cases[] = {{60, 1}, {45, 1}, {30, 2}, {25, 2}, {20, 3}, {7, 8}, {0, 1}, {-5, 1}, {61, 1}, {120, 1}};
    m_Controller->createDisplayLink();
    for (const auto& c : cases)
    {
        m_Controller->callbackFramerateChange(c.rate);
        EXPECT_EQ(m_Controller->displayLink()->GetFrameInterval(), c.interval) << c.rate;
        EXPECT_EQ(KorvaFrameIntervalForRate(c.rate), c.interval) << c.rate;
    }
}

TEST_F(ShellController, ALinkMadeWithoutATargetRunsAtThirtyAndAnEarlierChangeOnlySetsThePump)
{
    StoreTargetFrameRate(-1);
    // There is no link to set an interval on, and none is made, but the rate still decides the
    // input pump: 60 turns it on when there is more than one processor.
    m_Controller->callbackFramerateChange(60);
    EXPECT_EQ(m_Controller->displayLink(), nullptr);
    EXPECT_EQ(KorvaShellState.pumpInputEachFrame, GetProcessorCount() > 1);
    m_Controller->createDisplayLink();
    // With -1 as the target the link takes 30 frames a second, hence 60 / 30 = 2. Making it also
    // sets the pump flag again, which that rate turns off.
    EXPECT_EQ(m_Controller->displayLink()->GetFrameInterval(), 2);
    EXPECT_FALSE(KorvaShellState.pumpInputEachFrame);
}

TEST_F(ShellController, OneProcessorNeverPumpsInput)
{
    // In this style the child starts the test program afresh, so a processor count worked out
    // earlier in the parent is not carried over. GoogleTest puts the flag back after the test.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(0, &one);
            sched_setaffinity(0, sizeof(one), &one);
            m_Controller->callbackFramerateChange(60);
            std::exit(KorvaShellState.pumpInputEachFrame ? 2 : 3);
        },
        ::testing::ExitedWithCode(3), "");
}

TEST_F(ShellController, ASuspendedLinkStillPausesAndResumesButRunsNothing)
{
    SteppedRunLoopClock clock(0.02);
    NSRunLoop::Main().SetClock(&clock);
    m_Controller->createDisplayLink();
    // The tick still fires, so the turn reports work done, but no frame runs. The link must not be
    // left paused, or the next turn would have no tick to resume with.
    KorvaShellState.renderingSuspended = true;
    EXPECT_TRUE(NSRunLoop::Main().RunOneTurn());
    EXPECT_EQ(s_Frames, 0);
    EXPECT_FALSE(m_Controller->displayLink()->IsPaused());
    KorvaShellState.renderingSuspended = false;
    EXPECT_TRUE(NSRunLoop::Main().RunOneTurn());
    EXPECT_EQ(s_Frames, 1);
    // The stepped clock moved on by one step for the second tick.
    EXPECT_DOUBLE_EQ(clock.Now(), 0.02);
    // The clock is a local object, so the run loop has to let go of it before the test returns.
    NSRunLoop::Main().SetClock(nullptr);
}

TEST_F(ShellController, PresentsAreDroppedDuringForcedFramesAndWhileInactive)
{
    // The display manager outlives a single test, so the count is compared with its starting value
    // and not with zero.
    const int64_t before = DisplayManager::Instance().GetPresentCount();
    KorvaShellState.skipPresent = true;
    KorvaNotifyPresent(nullptr);
    // The first flag is cleared before the second is set, so each is shown to drop a present by
    // itself. The last call, with both clear, shows that presents are otherwise counted.
    KorvaShellState.skipPresent = false;
    KorvaShellState.renderingSuspended = true;
    KorvaNotifyPresent(nullptr);
    EXPECT_EQ(DisplayManager::Instance().GetPresentCount(), before);
    KorvaShellState.renderingSuspended = false;
    KorvaNotifyPresent(nullptr);
    EXPECT_EQ(DisplayManager::Instance().GetPresentCount(), before + 1);
}

// The paced link ticks on 60 Hz boundaries of its interval and drops the
// ticks a long frame passed.
TEST(ShellDisplayLink, PacedTicksFallOnTheIntervalsBoundariesAndLateOnesAreDropped)
{
    class ManualClock final : public RunLoopClock
    {
    public:
        double Now() override { return now; }
        // Waiting jumps straight to the asked time and never goes back, so the test takes no real
        // time.
        void WaitUntil(double time) override { now = std::max(now, time); }
        double now = 0.0;
    };
    ManualClock clock;
    // Only the timing is under test, so the link has no target to call.
    CADisplayLink link(nullptr, "tick");
    NSRunLoop loop;
    link.SetFrameInterval(2);
    link.AddToRunLoop(loop, NSRunLoopCommonModes);
    EXPECT_DOUBLE_EQ(link.GetNextFireTime(clock), 2.0 / 60);
    clock.now = 2.0 / 60;
    link.Fire(clock);
    EXPECT_DOUBLE_EQ(link.GetNextFireTime(clock), 4.0 / 60);
    // A frame that ran past two boundaries: the next tick is the first not passed.
    clock.now = 7.5 / 60;
    // At 7.5 sixtieths the boundaries at 4 and 6 have passed, so the next is 8. Counting the
    // interval from the present moment would give 9.5 and let the ticks drift.
    EXPECT_DOUBLE_EQ(link.GetNextFireTime(clock), 8.0 / 60);
    link.Invalidate();
    // A negative time means that no tick is to come.
    EXPECT_LT(link.GetNextFireTime(clock), 0.0);
}
} // namespace
