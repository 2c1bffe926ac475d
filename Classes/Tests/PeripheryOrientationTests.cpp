// The root view controllers and the interface's orientation: the engine's
// requests applied at the repaint, the device turning the auto-rotating root
// through the UI stand-in, the handlers of both system generations and the
// turn arithmetic, over a 320 x 480 portrait screen and recording surfaces.
#include <gtest/gtest.h>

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
#include "Classes/Tests/Common/PeripheryShellFixture.h"
#include "Classes/PluginBase/RenderPluginDelegate.h"
#include "Classes/UI/Keyboard/Keyboard.h"
#include "Classes/UI/KorvaViewControllerBase.h"
#include "Classes/UI/OrientationSupport.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/QuartzCore/Layers.h"
#include "Platform/UIKit/Device.h"
#include "Runtime/ManagerTable/ManagerContext.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/ScreenManager.h"
#include "Runtime/Services/Quality.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "cmake/TestMain/TestEnvironment.h"
#include "tools/TestSupport/ObjectModelStartup.h"

namespace
{
const ::testing::Environment* const s_OrientationEnvironment = KORVA_TEST_ENVIRONMENT(new AppFoldersEnvironment("korva-orientation-tests"));

using PeripheryOrientation = PeripheryShellFixture;

TEST_F(PeripheryOrientation, EngineRequestsAtTheRepaint)
{
    struct Row
    {
        const char* what;
        int32_t launch;
        int32_t request;
        const char* root;
        int32_t orientation;
        // One flag for three effects that go together: notifications posted, a new root controller
        // and one transaction commit.
        bool posts;
    };
    // The first two rows ask for the same orientation and differ only in the launch. After
    // Launch(1) the root is already the fixed portrait one, so nothing happens; after Launch(5) it
    // is the auto-rotating one and has to be replaced, although the interface stays at 1.
    const Row rows[] = {
        {"the current one with a fixed root: nothing", 1, 1, "KorvaPortraitOnlyViewController", 1, false},
        {"the current one with the auto-rotating root: the fixed one", 5, 1, "KorvaPortraitOnlyViewController", 1, true},
        {"auto-rotation with the auto-rotating root: only cleared", 5, 5, "KorvaDefaultViewController", 1, false},
        {"landscape left: the fixed controller turns the view", 5, 4, "KorvaLandscapeLeftOnlyViewController", 4, true},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        // The framework has already run SetUp once for this test, so each row first tears that
        // state down and builds its own. The last row's state is left to the framework's TearDown.
        TearDown();
        SetUp();
        Launch(row.launch);
        UIViewController* before = m_Controller->rootViewController();
        const int64_t commits = CATransaction::GetCommitCount();
        // Built after Launch so that the launch's own notifications are not counted, and destroyed
        // at the end of the row, before the next TearDown.
        PostRecorder recorder;
        Screen().RequestOrientation(row.request);
        m_Controller->checkOrientationRequest();
        EXPECT_EQ(RootClass(), row.root);
        EXPECT_EQ(m_Controller->interfaceOrientation(), row.orientation);
        EXPECT_EQ(!recorder.names.empty(), row.posts);
        EXPECT_EQ(m_Controller->rootViewController() != before, row.posts);
        // A change of root takes exactly one commit: the second and fourth rows expect 1, the
        // first and third 0.
        EXPECT_EQ(CATransaction::GetCommitCount() - commits, row.posts && row.request != 5 ? 1 : 0);
        // The request is used up even in the rows where nothing changes; otherwise it would be
        // applied again at the next check.
        EXPECT_FALSE(IsOrientationChangeRequested());
        EXPECT_EQ(m_Controller->window()->rootViewController, m_Controller->rootViewController());
    }
}

TEST_F(PeripheryOrientation, LandscapeLeftAndBackToAutoRotation)
{
    Launch(5);
    EXPECT_EQ(RootClass(), "KorvaDefaultViewController");
    EXPECT_EQ(Surface().systemWidth, 320u);
    Screen().RequestOrientation(4);
    // The request is only stored until the repaint, which changes the root, turns the view from
    // 320 x 480 to 480 x 320 and brings the surface to the same size.
    m_Controller->repaint();
    EXPECT_EQ(RootClass(), "KorvaLandscapeLeftOnlyViewController");
    EXPECT_EQ(m_Controller->korvaView()->bounds.width, 480.0);
    EXPECT_EQ(m_Controller->korvaView()->bounds.height, 320.0);
    EXPECT_EQ(Surface().systemWidth, 480u);
    EXPECT_EQ(Surface().systemHeight, 320u);
    EXPECT_EQ(Screen().GetScreenOrientation(), 4);
    EXPECT_EQ(UIApplication::Shared().StatusBarOrientation(), 4);

    {
        PostRecorder recorder;
        // Saved after the turn, so the comparison covers only the repeated request for 4, which
        // must neither post, nor replace the root, nor set up the surface again.
        const int recreations = s_Recreations;
        Screen().RequestOrientation(4);
        m_Controller->checkOrientationRequest();
        EXPECT_TRUE(recorder.names.empty());
        EXPECT_EQ(s_Recreations, recreations);
        EXPECT_EQ(RootClass(), "KorvaLandscapeLeftOnlyViewController");
    }

    // The device still stands upright: the auto-rotating root turns back to it.
    UIKitRotateDevice(1);
    EXPECT_EQ(UIApplication::Shared().StatusBarOrientation(), 4) << "a fixed root does not follow the device";
    Screen().RequestOrientation(5);
    m_Controller->repaint();
    // Compares pointers, so the root has to be the very auto-rotating controller that the app
    // controller holds, not just one of the same class.
    EXPECT_EQ(m_Controller->rootViewController(), m_Controller->autorotatingController());
    // The new root takes its orientation from the device, which was turned to 1 above, and not
    // from the landscape interface it replaces.
    EXPECT_EQ(m_Controller->interfaceOrientation(), 1);
    EXPECT_EQ(Surface().systemWidth, 320u);
    EXPECT_EQ(Screen().GetScreenOrientation(), 1);
}

TEST_F(PeripheryOrientation, TheDeviceTurnsTheAutoRotatingRoot)
{
    Launch(5);
    // The keyboard's counters are not reset by the fixture, so the test compares differences
    // rather than totals.
    const int64_t starts = KeyboardDelegate::GetReorientationStarts();
    const int64_t finishes = KeyboardDelegate::GetReorientationFinishes();
    PostRecorder recorder;
    UIKitRotateDevice(3);
    EXPECT_EQ(m_Controller->interfaceOrientation(), 3);
    EXPECT_EQ(m_Controller->korvaView()->contentOrientation(), 3);
    EXPECT_EQ(Screen().GetScreenOrientation(), 3);
    EXPECT_EQ(Surface().systemWidth, 480u);
    EXPECT_EQ(Surface().systemHeight, 320u);
    EXPECT_EQ(KeyboardDelegate::GetReorientationStarts() - starts, 1);
    EXPECT_EQ(KeyboardDelegate::GetReorientationFinishes() - finishes, 1);
    // Whatever the turn does to view animations, they have to be enabled again once it has
    // finished.
    EXPECT_TRUE(UIView::AreAnimationsEnabled());
    // 8.0 and later: the layout is posted, the interface changes are not.
    EXPECT_GE(recorder.Count(kKorvaViewDidLayoutSubviews), 1);
    EXPECT_EQ(recorder.Count(kKorvaInterfaceWillChangeOrientation), 0);

    // Upside down is not allowed: the interface stays.
    UIKitRotateDevice(2);
    EXPECT_EQ(m_Controller->interfaceOrientation(), 3);
}

TEST_F(PeripheryOrientation, AnUnsupportedTransitionOnlyReachesSuper)
{
    // With both landscape flags withdrawn only portrait is left, so a turn to 3 is one the root
    // must refuse.
    Screen().SetAllowedOrientation(4, false);
    Screen().SetAllowedOrientation(8, false);
    Launch(5);
    const int64_t starts = KeyboardDelegate::GetReorientationStarts();
    // The transition is made by hand and sent straight to the root's handler. The coordinator
    // carries the transform from 1 to 3 and the size is the screen's with its sides swapped, as
    // for a real turn to landscape.
    UIViewControllerTransitionCoordinator coordinator;
    coordinator.targetTransform = TransformBetweenOrientations(1, 3);
    UIViewControllerSizeTransition transition{480.0, 320.0, &coordinator};
    m_Controller->rootViewController()->PerformSelector(kUIViewWillTransitionToSize, &transition);
    EXPECT_EQ(m_Controller->interfaceOrientation(), 1);
    EXPECT_EQ(KeyboardDelegate::GetReorientationStarts(), starts);
    // No completion was queued, so the handler left before it scheduled any end to a turn;
    // together with the unchanged start count, the keyboard sees neither half of one.
    EXPECT_TRUE(coordinator.completions.empty());
}

TEST_F(PeripheryOrientation, BelowEightTheWillAndDidHandlersPostTheirTwoNotifications)
{
    // Set before Launch because the root controller installs its rotation handlers according to
    // this flag when it is constructed.
    KorvaSystemVersion.atLeast80 = false;
    UIKitDevice::SetSystemVersion("7.1");
    Launch(5);
    PostRecorder recorder;
    UIKitRotateDevice(4);
    EXPECT_EQ(recorder.Count(kKorvaInterfaceWillChangeOrientation), 1);
    EXPECT_EQ(recorder.Count(kKorvaInterfaceDidChangeOrientation), 1);
    EXPECT_EQ(m_Controller->interfaceOrientation(), 4);
    EXPECT_EQ(Surface().systemWidth, 480u);
    EXPECT_TRUE(UIView::AreAnimationsEnabled());
    // Installed again for 8.0, for the tests after this one.
    KorvaSystemVersion.atLeast80 = true;
    // The object itself is not used. Constructing it with the flag back at true puts the newer
    // handlers on the class, which outlives this test; without it later tests would turn through
    // the older ones.
    KorvaDefaultViewController again;
}

TEST_F(PeripheryOrientation, TheDefaultControllerAnswersTheAllowedMask)
{
    Screen().SetAllowedOrientation(8, false);
    Screen().RequestOrientation(5);
    KorvaDefaultViewController controller;
    // The result is a mask with bit n set for interface orientation n. With flag 8 withdrawn, 1
    // and 3 remain: 2 + 8 = 10.
    EXPECT_EQ(controller.supportedInterfaceOrientations(), 10);
    ClearOrientationRequest();
    // A fixed orientation is now requested, so asking the auto-rotating controller for its mask is
    // a programming error. The death test runs the call in a child process, so this one carries
    // on.
    Screen().RequestOrientation(1);
    EXPECT_DEATH(controller.supportedInterfaceOrientations(),
                 "KorvaDefaultViewController should be used only if korva is set to autorotate");
}

TEST_F(PeripheryOrientation, BadOrientationsFailTheirAssertions)
{
    // 5 is the auto-rotation request and not an interface orientation, which run from 1 to 4; 0
    // below is just under that range. The two messages differ in their first letter, so each
    // pattern matches only its own assertion.
    EXPECT_DEATH(m_Controller->createKorvaViewControllerForOrientation(5), "bad UIInterfaceOrientation provided");
    EXPECT_DEATH(m_Controller->createRootViewControllerForOrientation(0), "Bad UIInterfaceOrientation provided");
}

// ---- Render plug-in delegates ----

// A plug-in's delegate of its own class that answers only the selectors given,
// counting each call; "onBeforeMainDisplaySurfaceRecreate:" lowers the samples to 2.
struct CountingDelegate : ObjCObject
{
    // The methods go on the registered class and not on the object, so each test passes its own
    // class name to keep its set of selectors apart. A selector that matches none of the three
    // names adds nothing.
    explicit CountingDelegate(const char* className, const std::vector<const char*>& selectors)
        : ObjCObject(&ObjCRegisterClass(className, "NSObject"))
    {
        for (const char* selector : selectors)
        {
            if (std::string(selector) == "onFrameResolved")
                isa->AddMethod(selector, [](ObjCObject* self, void*) { ++static_cast<CountingDelegate*>(self)->frames; });
            else if (std::string(selector) == "didBecomeActive:")
                isa->AddMethod(selector, [](ObjCObject* self, void*) { ++static_cast<CountingDelegate*>(self)->activations; });
            else if (std::string(selector) == "onBeforeMainDisplaySurfaceRecreate:")
                isa->AddMethod(selector,
                               [](ObjCObject* self, void* params)
                               {
                                   ++static_cast<CountingDelegate*>(self)->recreations;
                                   // The parameters arrive by pointer, so this write changes the
                                   // caller's own record before the surface is made from it.
                                   static_cast<RenderingSurfaceParams*>(params)->antiAliasingSamples = 2;
                               });
        }
    }
    int frames = 0;
    int activations = 0;
    int recreations = 0;
};

// Asks for 4 samples, so that a surface with 2 can only have got them from the delegate.
class FourSamples final : public QualityServices
{
public:
    FourSamples() { level.antiAliasing = 4; }
    QualityLevelSettings level;
    bool HasQualitySettings() override { return true; }
    const QualityLevelSettings& GetCurrentQualityLevel() override { return level; }
};

using PeripheryDelegates = PeripheryShellFixture;

TEST_F(PeripheryDelegates, AnEmptyArrayKeepsTheSurfaceAndObservesTheLifeCycle)
{
    RenderPluginArrayDelegate array;
    m_Controller->setRenderDelegate(&array);
    Launch(5);
    m_Controller->callbackGfxInited();
    // The array has no elements yet and still receives the main display's surface itself.
    EXPECT_EQ(array.mainDisplaySurface, &Surface());
    // Observing itself: an element added later hears the activation through it.
    CountingDelegate element("PeripheryActivationDelegate", {"didBecomeActive:"});
    array.setDelegateArray({&element});
    NSNotificationCenter::Default().Post(UIApplicationDidBecomeActiveNotification, &UIApplication::Shared());
    EXPECT_EQ(element.activations, 1);
    // The array and its element are locals that end before TearDown runs, so the controller has to
    // let go of them here.
    m_Controller->setRenderDelegate(nullptr);
}

TEST_F(PeripheryDelegates, AnElementAnsweringOnlyFrameResolvedHearsEachPresentAndNothingElse)
{
    CountingDelegate frames("PeripheryFrameDelegate", {"onFrameResolved"});
    RenderPluginArrayDelegate array;
    array.setDelegateArray({&frames});
    m_Controller->setRenderDelegate(&array);
    Launch(5);
    m_Controller->callbackGfxInited();
    for (int i = 0; i < 3; ++i)
        KorvaNotifyFrameResolved();
    EXPECT_EQ(frames.frames, 3);
    // The class never got the method for surface re-creation, so the array has to skip an element
    // that does not answer a selector.
    EXPECT_EQ(frames.recreations, 0);
    m_Controller->setRenderDelegate(nullptr);
    // With the delegate cleared, a further resolved frame must reach nobody and the count stays at
    // 3.
    KorvaNotifyFrameResolved();
    EXPECT_EQ(frames.frames, 3);
}

TEST_F(PeripheryDelegates, ADelegateLoweringTheSamplesBeforeTheReCreationIsHonoured)
{
    FourSamples quality;
    // Installed before Launch, since the first surface takes its sample count there.
    SetQualityServices(&quality);
    CountingDelegate lowering("PeripheryLoweringDelegate", {"onBeforeMainDisplaySurfaceRecreate:"});
    RenderPluginArrayDelegate array;
    array.setDelegateArray({&lowering});
    m_Controller->setRenderDelegate(&array);
    Launch(5);
    // A lower bound, because the test does not fix how often a launch sets the surface up; what
    // matters is that the delegate was asked.
    EXPECT_GE(lowering.recreations, 1);
    EXPECT_EQ(Surface().antiAliasingSamples, 2);
    // Turning re-creates the surface: the delegate is asked again.
    const int before = lowering.recreations;
    UIKitRotateDevice(3);
    EXPECT_GT(lowering.recreations, before);
    EXPECT_EQ(Surface().antiAliasingSamples, 2);
    // The delegate and the quality services are both locals held by pointer elsewhere, so both are
    // cleared before they go out of scope.
    m_Controller->setRenderDelegate(nullptr);
    SetQualityServices(nullptr);
}

TEST(PeripheryOrientationTurns, OrientationAfterTransform)
{
    struct Row
    {
        int32_t orientation;
        int32_t from;
        int32_t to;
        int32_t expected;
    };
    // The transform as TransformBetweenOrientations(from, to) makes it.
    const Row rows[] = {{2, 1, 2, 1}, {1, 1, 3, 3}, {3, 3, 1, 1}, {2, 2, 3, 3}, {4, 2, 3, 2}, {3, 4, 4, 3}};
    // The result is the starting angle plus the transform's, with 1, 3, 2 and 4 at 0, 90, 180 and
    // 270 degrees. For the row {4, 2, 3, 2} the transform from 2 to 3 is 90 - 180 = -90, and 270 -
    // 90 = 180, which is orientation 2.
    for (const Row& row : rows)
        EXPECT_EQ(OrientationAfterTransform(row.orientation, TransformBetweenOrientations(row.from, row.to)), row.expected)
            << row.orientation << " turned " << row.from << " → " << row.to;

    KorvaAffineTransform minus180 = TransformForOrientation(2);
    // A tiny negative sine makes the angle come out as -180 instead of 180. Both are the same half
    // turn, so 2 still has to become 1.
    minus180.b = -1e-17;
    EXPECT_EQ(OrientationAfterTransform(2, minus180), 1);

    ::testing::internal::CaptureStdout();
    // 0 is none of the four orientations, so it comes back unchanged and the angle, 90 for
    // orientation 3, is reported on standard output.
    EXPECT_EQ(OrientationAfterTransform(0, TransformForOrientation(3)), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "rotation unhandled: 90\n");

    // The cosine and sine of 45 degrees: not a quarter turn, so the function asserts. The bars in
    // the pattern are escaped because it is a regular expression.
    KorvaAffineTransform half{0.70710678, 0.70710678, -0.70710678, 0.70710678, 0.0, 0.0};
    EXPECT_DEATH(OrientationAfterTransform(1, half), "rotDeg == 0 \\|\\| rotDeg == 90");
}

TEST(PeripheryOrientationTurns, ApplyOrientationToViewTurnsTheBounds)
{
    // This test has no fixture, so it saves and restores by hand the version flag and the screen
    // bounds it changes.
    const bool saved = KorvaSystemVersion.atLeast80;
    KorvaSystemVersion.atLeast80 = true;
    UIKitResetOrientationForTests();
    const UIRect screen = UIScreen::Main().bounds;
    UIScreen::Main().bounds = UIRect{0.0, 0.0, 320.0, 480.0};
    UIViewController controller;
    UIView view;
    view.bounds = UIRect{0.0, 0.0, 320.0, 480.0};
    KorvaApplyOrientationToView(&controller, &view, 3);
    EXPECT_NEAR(view.bounds.width, 480.0, 1e-9);
    EXPECT_NEAR(view.bounds.height, 320.0, 1e-9);
    // b is the sine of the angle, so 1 means a quarter turn; the sizes and this value come from
    // floating-point trigonometry and are compared with a tolerance.
    EXPECT_NEAR(view.transform.b, 1.0, 1e-12);
    // The same orientation again changes nothing.
    KorvaApplyOrientationToView(&controller, &view, 3);
    EXPECT_NEAR(view.bounds.width, 480.0, 1e-9);
    UIScreen::Main().bounds = screen;
    KorvaSystemVersion.atLeast80 = saved;
}
} // namespace
