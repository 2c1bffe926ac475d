// The game view over recording surface steps: its size reports, when it
// re-creates the main display's surface, rotation, and the controller's
// first shown frame, which renders without presenting.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "Classes/Korva/EAGLShellServices.h"
#include "Classes/Korva/EngineGlue.h"
#include "Classes/Korva/ScreenManagerIPhone.h"
#include "Classes/Korva/SurfaceGlue.h"
#include "Classes/KorvaAppController.h"
#include "Classes/Tests/Common/AppFoldersEnvironment.h"
#include "Classes/UI/OrientationSupport.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/QuartzCore/Layers.h"
#include "Runtime/ManagerTable/ManagerContext.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Services/Quality.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "cmake/TestMain/TestEnvironment.h"
#include "tools/TestSupport/ObjectModelStartup.h"

namespace
{
const ::testing::Environment* const s_GameViewEnvironment = KORVA_TEST_ENVIRONMENT(new AppFoldersEnvironment("korva-gameview-tests"));

// The surface steps and the delegate's methods capture nothing, so they reach the running test
// through these globals. SetUp puts each one back, because they would otherwise carry over from
// one test to the next.
bool s_SupportsMSAA = true;
int s_Recreations = 0;
int s_LayerSetups = 0;
// Each frame's skipPresent, in order.
std::vector<bool> s_FrameSkips;
// What the test delegate writes into the record before the surface is made.
int32_t s_DelegateWidth = 0;
// -1 leaves the record's sample count alone, because 0 is itself a count a test may want. The
// width uses 0 for that purpose.
int32_t s_DelegateSamples = -1;

// Steps that touch no graphics library. A layerFramebuffer of 1 is just a nonzero mark:
// setupLayerBuffer writes it and hasLayerBuffer reads it back, so a surface counts as having its
// buffer once the setup step has run.
DisplaySurfaceSteps RecordingSteps()
{
    DisplaySurfaceSteps steps;
    steps.createRecord = [](ObjCObject*) -> KorvaDisplaySurfaceBase* { return new KorvaDisplaySurfaceGLES(); };
    steps.supportsMSAA = [] { return s_SupportsMSAA; };
    steps.hasLayerBuffer = [](const KorvaDisplaySurfaceBase& surface)
    { return static_cast<const KorvaDisplaySurfaceGLES&>(surface).layerFramebuffer != 0; };
    steps.setupLayerBuffer = [](KorvaDisplaySurfaceBase& surface)
    {
        static_cast<KorvaDisplaySurfaceGLES&>(surface).layerFramebuffer = 1;
        ++s_LayerSetups;
    };
    return steps;
}

// The instance belongs to the caller, and TearDown deletes it. Its two methods are looked up by
// selector name, so the strings must match what the view sends, colon included.
ObjCObject* MakeRenderDelegate()
{
    ObjCClass& cls =
        ObjCRegisterClass("GameViewTestRenderDelegate", "NSObject", [](ObjCClass& c) -> ObjCObject* { return new ObjCObject(&c); });
    cls.AddMethod("onBeforeMainDisplaySurfaceRecreate:",
                  [](ObjCObject*, void* argument)
                  {
                      // The argument is the record itself, so changes made here reach the surface
                      // made afterwards.
                      auto* params = static_cast<RenderingSurfaceParams*>(argument);
                      if (s_DelegateWidth > 0)
                          params->renderWidth = s_DelegateWidth;
                      if (s_DelegateSamples >= 0)
                          params->antiAliasingSamples = s_DelegateSamples;
                  });
    // Tests count re-creations here, at the message sent after the work, so s_Recreations counts
    // finished ones.
    cls.AddMethod("onAfterMainDisplaySurfaceRecreate", [](ObjCObject*, void*) { ++s_Recreations; });
    return cls.CreateInstance();
}

// Hands out level by reference, so a test can change it between checks and the next query sees the
// change without registering the services again.
class FixedQuality final : public QualityServices
{
public:
    QualityLevelSettings level;
    bool HasQualitySettings() override { return true; }
    const QualityLevelSettings& GetCurrentQualityLevel() override { return level; }
};

// A controller with its window and views on a 128 x 128 main screen, the
// OpenGL ES 3 steps recording, graphics started and a counting render delegate.
class SurfacesGameView : public ::testing::Test
{
protected:
    // Order matters here: the screen's size, the managers, the hooks and the surface steps are in
    // place before the controller makes its window and views, since that call already reads them.
    void SetUp() override
    {
        KorvaResetShellStateForTests();
        NSRunLoop::Main().Reset();
        KorvaScreenState = KorvaScreenStateRecord{};
        // The main screen is shared by the whole process, so its values are kept here for TearDown
        // to put back.
        m_SavedBounds = UIScreen::Main().bounds;
        m_SavedScale = UIScreen::Main().scale;
        UIScreen::Main().bounds = UIRect{0.0, 0.0, 128.0, 128.0};
        // At scale 1 a point is a pixel, which lets the tests compare bounds and pixel sizes
        // directly.
        UIScreen::Main().scale = 1.0;
        s_SupportsMSAA = true;
        s_Recreations = 0;
        s_LayerSetups = 0;
        s_FrameSkips.clear();
        s_DelegateWidth = 0;
        s_DelegateSamples = -1;
        m_Build = NewTestObject<BuildSettings>();
        m_Player = NewTestObject<PlayerSettings>();
        SetGameManagerInTable(ManagerContext::kBuildSettings, m_Build);
        SetGameManagerInTable(ManagerContext::kPlayerSettings, m_Player);
        StorePlayerPause(0);
        KorvaHostHooks hooks;
        // Runs at the start of a frame and notes whether that frame will skip its present. The
        // vector's length is thus the number of frames run, and its values tell which of them were
        // presented.
        hooks.beforeFrame = [] { s_FrameSkips.push_back(KorvaShellState.skipPresent); };
        KorvaSetHostHooks(hooks);

        GetEAGLShellServices().SetSelectedRenderingAPI(apiOpenGLES3);
        SetDisplaySurfaceSteps(apiOpenGLES3, RecordingSteps());
        KorvaRenderingView::InitializeForAPI(apiOpenGLES3);
        KorvaAppController::RegisterClass();
        m_Controller = static_cast<KorvaAppController*>(ObjCGetClass(KorvaAppController::kClassName)->CreateInstance());
        UIApplication::Shared().SetDelegate(m_Controller);
        DisplayManager::Initialize();
        m_Controller->createWindowAndViews();
        m_Delegate = MakeRenderDelegate();
        m_Controller->setRenderDelegate(m_Delegate);
        // Set by hand, in place of a real graphics start. While it is false a re-creation makes no
        // surface, as BeforeGraphicsStartARecreationOnlyClearsThePendingFlag shows.
        KorvaShellState.graphicsInitialized = true;
        m_View = m_Controller->korvaView();
    }

    // Undoes SetUp with users released before what they use: the display link and the
    // application's delegate pointer go before the controller is deleted, and the manager table
    // lets go of the settings before they are destroyed.
    void TearDown() override
    {
        SetQualityServices(nullptr);
        KorvaSetHostHooks(KorvaHostHooks());
        m_Controller->destroyDisplayLink();
        NSRunLoop::Main().Reset();
        UIApplication::Shared().SetDelegate(nullptr);
        delete m_Controller;
        delete m_Delegate;
        SetDisplaySurfaceSteps(apiOpenGLES3, DisplaySurfaceSteps());
        SetGameManagerInTable(ManagerContext::kBuildSettings, nullptr);
        SetGameManagerInTable(ManagerContext::kPlayerSettings, nullptr);
        DestroySingleObject(m_Build);
        DestroySingleObject(m_Player);
        StorePlayerPause(0);
        KorvaResetShellStateForTests();
        KorvaScreenState = KorvaScreenStateRecord{};
        UIScreen::Main().bounds = m_SavedBounds;
        UIScreen::Main().scale = m_SavedScale;
    }

    // Looks the surface up at each call, so a check made after a re-creation reads the current
    // record and not one kept from before.
    KorvaDisplaySurfaceBase& Surface() { return *DisplayManager::Instance().mainDisplay()->surface(); }

    KorvaAppController* m_Controller = nullptr;
    ObjCObject* m_Delegate = nullptr;
    KorvaView* m_View = nullptr;
    BuildSettings* m_Build = nullptr;
    PlayerSettings* m_Player = nullptr;
    UIRect m_SavedBounds;
    double m_SavedScale = 1.0;
};

TEST_F(SurfacesGameView, TheViewIsMadeFromTheMainScreenWithTheOpenGLESLayerAndReportsItsPixels)
{
    EXPECT_EQ(m_View->bounds.width, 128.0);
    EXPECT_TRUE(m_View->multipleTouchEnabled);
    EXPECT_TRUE(m_View->exclusiveTouch);
    EXPECT_EQ(m_View->accessibilityTraits, UIAccessibilityTraitAllowsDirectInteraction);
    // 18 is flexible width (2) plus flexible height (16), so the view follows its parent's size.
    EXPECT_EQ(m_View->autoresizingMask, 18u);
    ASSERT_NE(m_View->layer(), nullptr);
    // Compares class pointers, which proves the exact layer class and makes the cast on the next
    // line valid.
    EXPECT_EQ(m_View->layer()->isa, &CAEAGLLayerClass());
    EXPECT_FALSE(static_cast<CAEAGLLayer*>(m_View->layer())->retainedBacking);
    EXPECT_EQ(KorvaScreenState.screenWidth, 128);
    EXPECT_EQ(KorvaScreenState.screenHeight, 128);
    EXPECT_EQ(m_Controller->rootView(), m_View);
    EXPECT_EQ(m_Controller->rootViewController()->view, m_View);
    EXPECT_TRUE(m_Controller->rootViewController()->wantsFullScreenLayout);
    // Animations stay off until the game UI shows.
    EXPECT_FALSE(UIView::AreAnimationsEnabled());
    m_Controller->showGameUI();
    EXPECT_TRUE(UIView::AreAnimationsEnabled());
    EXPECT_EQ(m_Controller->window()->rootViewController, m_Controller->rootViewController());
    ASSERT_FALSE(m_Controller->window()->subviews.empty());
    // The last subview is drawn on top, so this checks that the game view covers anything else in
    // the window.
    EXPECT_EQ(m_Controller->window()->subviews.back(), m_View);
}

// The view compares sizes in points: 128.4 differs from 128 although both come to 128 pixels at
// scale 1.
TEST_F(SurfacesGameView, AFractionOfAPointReCreatesThoughThePixelSizeStays)
{
    m_View->recreateGLESSurface();
    // Finds the surface just made as wanted, so the count stays at the 1 from the full
    // re-creation.
    m_View->recreateGLESSurfaceIfNeeded();
    EXPECT_EQ(s_Recreations, 1);
    m_View->bounds.width = 128.4;
    // Changing the bounds alone marks nothing. The layout pass compares them with the last size
    // and sets the pending flag, which recreateGLESSurfaceIfNeeded then consumes.
    m_View->layoutSubviews();
    EXPECT_TRUE(m_View->recreateViewPending());
    EXPECT_EQ(KorvaScreenState.screenWidth, 128);
    m_View->recreateGLESSurfaceIfNeeded();
    EXPECT_EQ(s_Recreations, 2);
    EXPECT_FALSE(m_View->recreateViewPending());
    // The same bounds again change nothing.
    m_View->layoutSubviews();
    m_View->recreateGLESSurfaceIfNeeded();
    EXPECT_EQ(s_Recreations, 2);
}

TEST_F(SurfacesGameView, WhatReCreatesTheSurface)
{
    FixedQuality quality;
    SetQualityServices(&quality);
    // Makes a first surface for the rows to be compared with.
    m_View->recreateGLESSurface();
    struct Row
    {
        const char* what;
        bool msaa;
        int32_t antiAliasing;
        int32_t requestedWidth;
        bool disableDepth;
        int recreations;
    };
    // The rows build on each other and their order matters: each starts from the surface the row
    // before left. The second asks for 4 samples without multisampling, so 0 are still wanted; the
    // third only turns multisampling on, and the step from 0 to 4 re-creates.
    const Row rows[] = {
        {"nothing changed", true, 0, 0, false, 0},
        {"no multisampling ignores the quality level", false, 4, 0, false, 0},
        {"a quality level with multisampling", true, 4, 0, false, 1},
        {"a requested width", true, 4, 64, false, 1},
        {"depth and stencil off", true, 4, 64, true, 1},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        s_SupportsMSAA = row.msaa;
        quality.level.antiAliasing = row.antiAliasing;
        KorvaScreenState.requestedWidth = row.requestedWidth;
        m_Player->disableDepthAndStencilBuffers = row.disableDepth;
        // Cleared for each row, so the expected number is that row's own and not a running total.
        s_Recreations = 0;
        m_View->recreateGLESSurfaceIfNeeded();
        EXPECT_EQ(s_Recreations, row.recreations);
        m_View->recreateGLESSurfaceIfNeeded();
        EXPECT_EQ(s_Recreations, row.recreations) << "a second check finds the surface as wanted";
    }
    // Only a width was requested, so 64 replaces the screen's 128 across while the height keeps
    // it.
    EXPECT_EQ(Surface().targetWidth, 64u);
    EXPECT_EQ(Surface().targetHeight, 128u);
    EXPECT_EQ(Surface().antiAliasingSamples, 4);
    EXPECT_EQ(Surface().noDepthAndStencil, 1);
}

// The delegate sets a width of 32 and 2 samples but no height, so the height stays at the screen's
// 128.
TEST_F(SurfacesGameView, TheRenderDelegateChangesTheRecordBeforeTheSurfaceIsMade)
{
    s_DelegateWidth = 32;
    s_DelegateSamples = 2;
    m_View->recreateGLESSurface();
    EXPECT_EQ(Surface().targetWidth, 32u);
    EXPECT_EQ(Surface().targetHeight, 128u);
    EXPECT_EQ(Surface().antiAliasingSamples, 2);
}

TEST_F(SurfacesGameView, BeforeGraphicsStartARecreationOnlyClearsThePendingFlag)
{
    KorvaShellState.graphicsInitialized = false;
    // 100 against the 128 the view was made with, enough for the layout pass to ask for a
    // re-creation.
    m_View->bounds.width = 100.0;
    m_View->layoutSubviews();
    ASSERT_TRUE(m_View->recreateViewPending());
    m_View->recreateGLESSurfaceIfNeeded();
    EXPECT_FALSE(m_View->recreateViewPending());
    EXPECT_EQ(s_Recreations, 0);
    EXPECT_EQ(s_LayerSetups, 0);
}

// Takes the turn between two interface orientations and applies it to the content. With content 3
// and a change from 1 to 3, a quarter turn is added to content already a quarter turned, which
// gives the half turn, 2.
TEST(SurfacesOrientation, TheContentTurnsByTheInterfacesAngle)
{
    struct Row
    {
        int32_t content;
        int32_t from;
        int32_t to;
        int32_t expected;
    };
    // From 0 the target is taken as it is; above 4 counts as 1.
    const Row rows[] = {{0, 0, 3, 3}, {2, 0, 4, 4}, {1, 1, 3, 3}, {3, 1, 3, 2}, {4, 2, 1, 3}, {1, 3, 4, 2}, {1, 5, 3, 3}, {4, 4, 4, 4}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(::testing::Message() << row.content << " from " << row.from << " to " << row.to);
        KorvaView view(UIRect{0.0, 0.0, 0.0, 0.0});
        // A change from 0 takes its target unchanged, so this call only puts the view into the
        // row's starting orientation. The next call is the one under test.
        view.willRotateToOrientation(row.content, 0);
        view.willRotateToOrientation(row.to, row.from);
        EXPECT_EQ(view.contentOrientation(), row.expected);
    }
    // Upside down turned by another half turn is upright again: 2 becomes 1.
    EXPECT_EQ(OrientationAfterTransform(2, TransformForOrientation(2)), 1);
    ::testing::internal::CaptureStdout();
    // Orientation 0 has no quarter turn to go to, so the function prints the angle and returns 0.
    // The output is captured to check that message.
    EXPECT_EQ(OrientationAfterTransform(0, TransformBetweenOrientations(1, 3)), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "rotation unhandled: 90\n");
}

TEST_F(SurfacesGameView, DidRotateRunsAFrameOnlyAfterAPendingRecreation)
{
    m_Controller->showGameUI();
    // Drops the frames showGameUI ran, so that what follows counts only those of didRotate.
    s_FrameSkips.clear();
    m_View->didRotate();
    EXPECT_TRUE(s_FrameSkips.empty());
    m_View->bounds = UIRect{0.0, 0.0, 128.0, 64.0};
    m_View->layoutSubviews();
    m_View->didRotate();
    // The re-creation's unpresented frame, then the rotation's own.
    EXPECT_EQ(s_FrameSkips, (std::vector<bool>{true, false}));
    // The new height reached the surface, so the first of the two frames came from a real
    // re-creation.
    EXPECT_EQ(Surface().systemHeight, 64u);
}

TEST_F(SurfacesGameView, TheFirstFrameAfterShowingTheGameIsNotPresentedAndPausedRunsNone)
{
    m_Controller->showGameUI();
    EXPECT_TRUE(KorvaShellState.gameUIShown);
    // The forced frame skips its present; the repaint's frame presents.
    EXPECT_EQ(s_FrameSkips, (std::vector<bool>{true, false}));
    // The skip lasts for the forced frame alone; left set, it would keep later frames off the
    // screen.
    EXPECT_FALSE(KorvaShellState.skipPresent);
    EXPECT_EQ(s_Recreations, 1);
}

TEST_F(SurfacesGameView, ShowingTheGameWhilePausedRunsNoFrame)
{
    // Any frame would be recorded by the hook, so the empty list below proves the pause held. The
    // surface is still made and animations still come on, leaving the game ready for when it
    // resumes.
    StorePlayerPause(2);
    ASSERT_TRUE(KorvaGetPaused());
    m_Controller->showGameUI();
    EXPECT_TRUE(s_FrameSkips.empty());
    EXPECT_EQ(s_Recreations, 1);
    EXPECT_TRUE(UIView::AreAnimationsEnabled());
}

// A controller whose game view is never made.
class NoViewController : public KorvaAppController
{
public:
    using KorvaAppController::KorvaAppController;
    // createWindowAndViews gets its view from this factory method, so overriding it is enough to
    // reach the assertion.
    KorvaView* createKorvaView() override { return nullptr; }
};

TEST_F(SurfacesGameView, CreateUIFailsWithoutTheGameView)
{
    // The statement runs in a child process, so the failed assertion ends that process and leaves
    // the fixture's own controller as it was.
    EXPECT_DEATH(
        {
            NoViewController controller(*ObjCGetClass(KorvaAppController::kClassName));
            controller.createWindowAndViews();
        },
        "Assertion failure in Classes/UI/KorvaAppController\\+ViewHandling: _korvaView should be inited at this point");
}
} // namespace

namespace
{
TEST_F(SurfacesGameView, AHostThatShowsNothingBetweenPresentsRunsNoFrameOfTheShellsOwn)
{
    // Setting hooks replaces the whole record, so the frame recorder from SetUp has to be given
    // again along with the new switch.
    KorvaHostHooks hooks;
    hooks.beforeFrame = [] { s_FrameSkips.push_back(KorvaShellState.skipPresent); };
    hooks.displayLinkFramesOnly = true;
    KorvaSetHostHooks(hooks);
    m_Controller->showGameUI();
    m_View->bounds = UIRect{0.0, 0.0, 64.0, 128.0};
    m_View->layoutSubviews();
    m_View->didRotate();
    EXPECT_TRUE(s_FrameSkips.empty());
    // One surface comes from showGameUI and one from didRotate, after the layout pass saw the
    // width go from 128 to 64.
    EXPECT_EQ(s_Recreations, 2) << "the surfaces are still made";
    EXPECT_TRUE(KorvaShellState.gameUIShown);
}

TEST_F(SurfacesGameView, TheHandedOverSurfaceSetsTheRenderingSizeAndNoSurfaceChangesNothing)
{
    RenderSurfaceBase color = {};
    color.width = 96;
    color.height = 48;
    // The splash has reported the screen's size by now.
    const int32_t before = KorvaScreenState.renderingWidth;
    // Without a colour surface there is no size to take, so the rendering size must stay as it
    // was.
    KorvaSetDisplayBackBuffer(nullptr, nullptr);
    EXPECT_EQ(KorvaScreenState.renderingWidth, before);
    KorvaSetDisplayBackBuffer(&color, nullptr);
    EXPECT_EQ(KorvaScreenState.renderingWidth, 96);
    EXPECT_EQ(KorvaScreenState.renderingHeight, 48);
    // The rendering size is what the next check wants, unless a request is pending.
    int32_t width = 0;
    int32_t height = 0;
    KorvaGetRequestedRenderingSize(width, height);
    EXPECT_EQ(width, 96);
    // Width and height are decided separately: the requested 20 wins for the height, while the
    // width, with no request, still comes from the surface's 96.
    KorvaScreenState.requestedHeight = 20;
    KorvaGetRequestedRenderingSize(width, height);
    EXPECT_EQ(width, 96);
    EXPECT_EQ(height, 20);
}
} // namespace
