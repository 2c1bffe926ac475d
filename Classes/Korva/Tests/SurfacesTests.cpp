// The display records: what a re-creation redoes, the requested rendering
// size, the screens list and a screen's disconnect, over recording surface
// steps and a recording camera provider.
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Classes/Korva/DisplayManager.h"
#include "Classes/Korva/EAGLShellServices.h"
#include "Classes/Korva/ScreenManagerIPhone.h"
#include "Classes/Korva/SurfaceGlue.h"
#include "Classes/Korva/Tests/RecordingCameras.h"
#include "Runtime/Services/Quality.h"
#include "Classes/Korva/ScriptingShellServices.h"
#include "Runtime/Services/Shell.h"
#include "Runtime/Services/Cameras.h"
#include "Runtime/Player/ScreenManager.h"

namespace
{
// Log shared by the recording steps and the tests. It sits at namespace scope because the steps
// capture nothing and have no other way to reach it. Order matters: the tests compare the whole
// sequence, not just its members.
std::vector<std::string> s_Steps;
// Read each time the supportsMSAA step runs, so a test can change the answer after the steps have
// been installed.
bool s_SupportsMSAA = true;

// The record has to be the GLES type, since hasLayerBuffer and setupLayerBuffer cast to it without
// a check.
KorvaDisplaySurfaceBase* CreateRecord(ObjCObject*)
{
    s_Steps.push_back("create");
    return new KorvaDisplaySurfaceGLES();
}

// Builds a step table in which the working steps append their name to s_Steps. The two queries,
// supportsMSAA and hasLayerBuffer, log nothing, so an expected list holds work done and not
// questions asked.
DisplaySurfaceSteps RecordingSteps()
{
    DisplaySurfaceSteps steps;
    steps.createRecord = CreateRecord;
    steps.supportsMSAA = [] { return s_SupportsMSAA; };
    steps.hasLayerBuffer = [](const KorvaDisplaySurfaceBase& surface)
    { return static_cast<const KorvaDisplaySurfaceGLES&>(surface).layerFramebuffer != 0; };
    steps.setupLayerBuffer = [](KorvaDisplaySurfaceBase& surface)
    {
        // Any nonzero value will do: it makes hasLayerBuffer answer true from now on. Without it a
        // second re-creation would still be told that the layer buffer is missing.
        static_cast<KorvaDisplaySurfaceGLES&>(surface).layerFramebuffer = 1;
        s_Steps.push_back("layer");
    };
    steps.setupTargetBuffers = [](KorvaDisplaySurfaceBase&) { s_Steps.push_back("target"); };
    steps.setupDepthBuffer = [](KorvaDisplaySurfaceBase&) { s_Steps.push_back("depth"); };
    steps.wrapEngineSurfaces = [](KorvaDisplaySurfaceBase& surface)
    {
        // Stand-in surfaces the disconnect looks for.
        surface.engineColorBuffer = reinterpret_cast<RenderSurfaceBase*>(&surface.targetWidth);
        // Addresses of two members of the record are non-null, differ from each other and differ
        // between live records, which is enough for matching by pointer. They must never be
        // dereferenced as a RenderSurfaceBase.
        surface.engineDepthBuffer = reinterpret_cast<RenderSurfaceBase*>(&surface.targetHeight);
        s_Steps.push_back("wrap");
    };
    steps.preparePresent = [](KorvaDisplaySurfaceBase&) { s_Steps.push_back("prepare"); };
    steps.presentLayer = [](KorvaDisplaySurfaceBase&) { s_Steps.push_back("present"); };
    // Both release steps only log. The engine buffer pointers and layerFramebuffer keep their
    // values afterwards.
    steps.releaseEngineSurfaces = [](KorvaDisplaySurfaceBase&) { s_Steps.push_back("release-engine"); };
    steps.releaseBuffers = [](KorvaDisplaySurfaceBase&) { s_Steps.push_back("release-buffers"); };
    return steps;
}

// Gives each test a main display of 64 by 32 points at scale 2, that is 128 by 64 pixels, on
// rendering API 3 with the recording steps. No surface exists yet; a test makes it through
// Recreate or a query.
class Surfaces : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Starting from a destroyed manager lets SetUp run again on top of itself, as the table
        // test does for each row. The API, the steps and the main screen's geometry are put in
        // place before the new manager is initialized.
        DisplayManager::Destroy();
        GetEAGLShellServices().SetSelectedRenderingAPI(3);
        SetDisplaySurfaceSteps(3, RecordingSteps());
        s_SupportsMSAA = true;
        UIScreen::Main().bounds = UIRect{0.0, 0.0, 64.0, 32.0};
        UIScreen::Main().scale = 2.0;
        m_View.bounds = UIScreen::Main().bounds;
        m_View.contentScaleFactor = 2.0;
        DisplayManager::Initialize();
        m_Main = DisplayManager::Instance().mainDisplay();
        m_Main->createWithWindowAndView(&m_Window, &m_View);
    }
    void TearDown() override
    {
        // The manager goes first, so any step its destruction runs is still a recording one. The
        // table test calls TearDown itself and the framework calls it once more, so all of this
        // has to bear being repeated.
        DisplayManager::Destroy();
        SetDisplaySurfaceSteps(3, DisplaySurfaceSteps());
        GetEAGLShellServices().SetSelectedRenderingAPI(0);
        UIScreen::Main() = UIScreen();
        // The disconnect test installs a provider that lives in its own body, so the global
        // pointer must not be left for later tests.
        SetCameraServices(nullptr);
    }
    // Clears the log first, so the result holds the steps of this one call. The params
    // initializers used below read, in order: samples, width, height, sRGB, no depth and stencil,
    // texture cache.
    std::vector<std::string> Recreate(const RenderingSurfaceParams& params)
    {
        s_Steps.clear();
        m_Main->recreateSurface(params);
        return s_Steps;
    }

    UIWindow m_Window;
    KorvaRenderingView m_View;
    // Belongs to the DisplayManager and is fetched again by each SetUp; a pointer kept from before
    // a Destroy must not be used.
    DisplayConnection* m_Main = nullptr;
};

using Steps = std::vector<std::string>;

// A width and height of -1 ask for the system size, here 64 by 32 points times 2. The second call
// finds a record that already matches and runs no step.
TEST_F(Surfaces, FirstSurfaceMakesEverythingAndTheSameParametersRemakeNothing)
{
    EXPECT_EQ(Recreate({0, -1, -1, 0, 0, 0}), (Steps{"create", "layer", "target", "depth", "wrap"}));
    const KorvaDisplaySurfaceBase& surface = *m_Main->surface();
    EXPECT_EQ(surface.systemWidth, 128u);
    EXPECT_EQ(surface.systemHeight, 64u);
    EXPECT_EQ(surface.renderingAPI, 3);
    EXPECT_EQ(Recreate({0, -1, -1, 0, 0, 0}), Steps{});
    // sRGB alone changes nothing, but is kept.
    EXPECT_EQ(Recreate({0, -1, -1, 1, 0, 0}), Steps{});
    // The reference was taken after the first call and still reads the current record: no later
    // call logged a create, so the flag was written into the existing one.
    EXPECT_EQ(surface.srgbOutput, 1);
}

// Each row starts from a surface made with no samples and the system size.
TEST_F(Surfaces, ParameterChangesRemakeWhatTheyTouch)
{
    // A changed size or sample count remakes target, depth and wrapping; the depth flag touches
    // depth alone; the texture cache leaves depth out. A side of -1 is filled on its own, so 100
    // and -1 give 100 by 64. Without MSAA support 4 samples become 0, which equals what is there,
    // and nothing runs.
    struct Row
    {
        const char* name;
        bool msaa;
        RenderingSurfaceParams params;
        Steps steps;
        uint32_t targetWidth, targetHeight;
        int32_t samples;
    };
    const Row rows[] = {
        {"(0, 0) is the system size", true, {0, 0, 0, 0, 0, 0}, {}, 128, 64, 0},
        {"the system size itself", true, {0, 128, 64, 0, 0, 0}, {}, 128, 64, 0},
        {"a smaller target", true, {0, 64, 32, 0, 0, 0}, {"target", "depth", "wrap"}, 64, 32, 0},
        {"one side requested", true, {0, 100, -1, 0, 0, 0}, {"target", "depth", "wrap"}, 100, 64, 0},
        {"4 samples", true, {4, -1, -1, 0, 0, 0}, {"target", "depth", "wrap"}, 128, 64, 4},
        {"4 samples without support", false, {4, -1, -1, 0, 0, 0}, {}, 128, 64, 0},
        {"no depth and stencil", true, {0, -1, -1, 0, 1, 0}, {"depth"}, 128, 64, 0},
        {"the texture cache", true, {0, -1, -1, 0, 0, 1}, {"target", "wrap"}, 128, 64, 0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // A fresh manager per row keeps one row's record from counting as the starting point of
        // the next.
        SetUp();
        // Has to follow SetUp, which sets the flag back to true.
        s_SupportsMSAA = row.msaa;
        Recreate({0, -1, -1, 0, 0, 0});
        EXPECT_EQ(Recreate(row.params), row.steps);
        const KorvaDisplaySurfaceBase& surface = *m_Main->surface();
        EXPECT_EQ(surface.targetWidth, row.targetWidth);
        EXPECT_EQ(surface.targetHeight, row.targetHeight);
        EXPECT_EQ(surface.antiAliasingSamples, row.samples);
        TearDown();
    }
}

TEST_F(Surfaces, ABoundsChangeRemakesTheLayerAndAFractionOfAPointCounts)
{
    Recreate({0, -1, -1, 0, 0, 0});
    // 64.25 points times 2 is 128.5 pixels. The record truncates this to the 128 it already held,
    // yet the layer is remade, so comparing the record's whole-pixel size would miss the change.
    m_View.bounds.width = 64.25;
    EXPECT_EQ(Recreate({0, -1, -1, 0, 0, 0}), (Steps{"layer", "target", "depth", "wrap"}));
    // 128.5 pixels, truncated in the record.
    EXPECT_EQ(m_Main->surface()->systemWidth, 128u);
    EXPECT_DOUBLE_EQ(m_Main->screenWidth(), 128.5);
}

TEST_F(Surfaces, AResolutionRequestRemakesAtTheNextPresent)
{
    // Starts with 4 samples and the depth flag set, unlike the zeros used elsewhere, so that the
    // values found after the present can only have been carried over from the record.
    Recreate({4, -1, -1, 0, 1, 0});
    m_Main->requestRenderingResolution(64.0, 32.0);
    EXPECT_EQ(m_Main->surface()->targetWidth, 128u);
    s_Steps.clear();
    DisplayManager::Instance().present();
    // The present finishes on the old surface before the re-creation starts. The depth step still
    // runs with noDepthAndStencil at 1.
    EXPECT_EQ(s_Steps, (Steps{"prepare", "present", "target", "depth", "wrap"}));
    const KorvaDisplaySurfaceBase& surface = *m_Main->surface();
    EXPECT_EQ(surface.targetWidth, 64u);
    EXPECT_EQ(surface.targetHeight, 32u);
    // The record's own samples and depth flag carry over.
    EXPECT_EQ(surface.antiAliasingSamples, 4);
    EXPECT_EQ(surface.noDepthAndStencil, 1);
    EXPECT_FALSE(m_Main->needRecreateSurface());
    EXPECT_DOUBLE_EQ(m_Main->requestedRenderingWidth(), 64.0);
    EXPECT_DOUBLE_EQ(m_Main->requestedRenderingHeight(), 32.0);
    // Back to the system size: -1 is the effective size once made.
    m_Main->requestRenderingResolution(-1.0, -1.0);
    DisplayManager::Instance().present();
    EXPECT_EQ(surface.targetWidth, 128u);
    EXPECT_DOUBLE_EQ(m_Main->requestedRenderingWidth(), 128.0);
    // A third present with no new request shows that a request is served once and does not remake
    // the surface every frame.
    s_Steps.clear();
    DisplayManager::Instance().present();
    EXPECT_EQ(s_Steps, (Steps{"prepare", "present"}));
}

TEST_F(Surfaces, TheScreensListGivesTheExtentsTableAndExternalScreensGetTheirOwnView)
{
    UIScreen external;
    external.bounds = UIRect{0.0, 0.0, 40.0, 30.0};
    external.answersNativeScale = true;
    // With a NaN scale no usable pixel size could be computed. The scale of 1 used instead turns
    // 40 by 30 points into 40 by 30 pixels.
    external.nativeScale = std::numeric_limits<double>::quiet_NaN();
    UIScreen::Connect(&external);
    EXPECT_EQ(KorvaGetDisplayCount(), 2);
    EXPECT_EQ(DisplayManager::Instance()[&external]->screen(), &external);
    EXPECT_EQ(external.overscanCompensation, 2);

    // Index 0 is the main screen. Recreate was not called in this test, so the query itself must
    // arrive at 128 by 64.
    const DisplayRenderingExtents* main = GetDisplayRenderingExtentsByIndex(0);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->renderingWidth, 128);
    EXPECT_EQ(main->renderingHeight, 64);
    // The external screen's first use makes its view (scale 1 for a NaN native scale) and surface.
    const DisplayRenderingExtents* second = GetDisplayRenderingExtentsByIndex(1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->renderingWidth, 40);
    EXPECT_EQ(second->renderingHeight, 30);
    DisplayConnection* connection = DisplayManager::Instance().display(&external);
    ASSERT_NE(connection->view(), nullptr);
    EXPECT_EQ(connection->view()->isa->GetName(), "KorvaRenderingView");
    EXPECT_TRUE(connection->window()->visible);

    // With two displays the valid indices are 0 and 1, so 2 is the first one past the end. Callers
    // have to expect null for a bad index.
    for (const int32_t index : {2, 8, -1})
    {
        SCOPED_TRACE(index);
        EXPECT_EQ(GetDisplayRenderingExtentsByIndex(index), nullptr);
    }
    // Starting from 5 shows that the call writes the zeros and does not just leave its outputs
    // alone.
    int32_t rx = 5, ry = 5;
    EXPECT_EQ(GetRelativeMouseAt(3, 4, rx, ry), 0);
    EXPECT_EQ(rx, 0);
    EXPECT_EQ(ry, 0);
    UIScreen::Disconnect(&external);
    EXPECT_EQ(KorvaGetDisplayCount(), 1);
}

TEST_F(Surfaces, ADisconnectResetsTheCamerasDrawingIntoThatDisplay)
{
    UIScreen external;
    external.bounds = UIRect{0.0, 0.0, 40.0, 30.0};
    UIScreen::Connect(&external);
    Recreate({0, -1, -1, 0, 0, 0});
    int32_t width = 0, height = 0;
    // This query brings the external display's surface into being, as Recreate only serves the
    // main one. It must come before surface() is dereferenced below.
    KorvaGetDisplaySystemExtents(&external, width, height);
    EXPECT_EQ(width, 40);
    const KorvaDisplaySurfaceBase& surface = *DisplayManager::Instance().display(&external)->surface();
    const KorvaDisplaySurfaceBase& mainSurface = *m_Main->surface();

    RecordingCameras cameras;
    // Camera 0 matches the external display by color buffer only, camera 2 by depth buffer only,
    // and camera 1 draws into the main display. The expected resets of 0 and 2 show that either
    // buffer is enough for a match.
    cameras.cameras = {
        {surface.engineColorBuffer, nullptr},
        {mainSurface.engineColorBuffer, mainSurface.engineDepthBuffer},
        {nullptr, surface.engineDepthBuffer},
    };
    SetCameraServices(&cameras);
    s_Steps.clear();
    UIScreen::Disconnect(&external);
    EXPECT_EQ(cameras.reset, (std::vector<size_t>{0, 2}));
    // No device: the back buffer is null.
    EXPECT_EQ(cameras.cameras[0].color, nullptr);
    EXPECT_EQ(cameras.cameras[1].color, mainSurface.engineColorBuffer);
    // Engine surfaces are released before the buffers, and the display then leaves the manager.
    // The reference to its surface is not to be read after the disconnect; mainSurface stays
    // usable.
    EXPECT_EQ(s_Steps, (Steps{"release-engine", "release-buffers"}));
    EXPECT_EQ(DisplayManager::Instance().display(&external), nullptr);
    EXPECT_EQ(KorvaGetDisplayCount(), 1);
}

TEST_F(Surfaces, TeardownReleasesTheEngineSurfacesOfEveryDisplayWithOne)
{
    Recreate({0, -1, -1, 0, 0, 0});
    s_Steps.clear();
    KorvaTeardownDisplays();
    // One display has a surface, so there is one entry. Unlike a disconnect, the teardown does not
    // go on to release the buffers.
    EXPECT_EQ(s_Steps, Steps{"release-engine"});
}

// The engine's display count and extents: by the screen of the display list
// or by index; zeros for what is not a display.
TEST_F(Surfaces, TheShellServicesAnswerFromTheDisplayManager)
{
    ApplicationShellServices& shell = GetScriptingShellServices();
    UIScreen external;
    external.bounds = UIRect{0.0, 0.0, 40.0, 30.0};
    UIScreen::Connect(&external);
    // A rendering size of 64 by 32 against a system size of 128 by 64 lets the table tell the two
    // queries apart. The re-creation asks for that same size, so both agree.
    m_Main->requestRenderingResolution(64.0, 32.0);
    Recreate({0, 64, 32, 0, 0, 0});
    EXPECT_EQ(shell.GetDisplayCount(), 2);
    struct Row
    {
        // Holds either a small index or the address of a UIScreen cast to an integer; the services
        // accept both forms and give the same answer for the same screen.
        intptr_t display;
        int32_t systemWidth, renderingWidth;
    };
    const Row rows[] = {
        {0, 128, 64}, {reinterpret_cast<intptr_t>(&UIScreen::Main()), 128, 64},
        {1, 40, 40},  {reinterpret_cast<intptr_t>(&external), 40, 40},
        {2, 0, 0},    {-1, 0, 0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.display);
        // Begins at -1 so that the zeros expected for 2 and -1 must have been written by the call.
        int32_t width = -1, height = -1;
        shell.GetDisplaySystemExtents(row.display, width, height);
        EXPECT_EQ(width, row.systemWidth);
        shell.GetDisplayRenderingExtents(row.display, width, height);
        EXPECT_EQ(width, row.renderingWidth);
    }
    // The external screen is a local, so it has to leave the screens list before the test ends,
    // and it does so while the manager that knows it still exists.
    UIScreen::Disconnect(&external);
    // The main screen before the controller gave it its view.
    DisplayManager::Destroy();
    int32_t width = -1, height = -1;
    shell.GetDisplayRenderingExtents(0, width, height);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
}

TEST(SurfacesScreenScale, NativeScaleWhenAnsweredElseScale)
{
    UIScreen screen;
    screen.scale = 2.0;
    EXPECT_FLOAT_EQ(KorvaGetScreenScale(screen), 2.0f);
    screen.answersNativeScale = true;
    screen.nativeScale = 2.608;
    EXPECT_FLOAT_EQ(KorvaGetScreenScale(screen), 2.608f);
    // A NaN answer gives 1 and not the 2.0 still held in scale: once the screen answers with a
    // native scale, scale is no longer the fallback.
    screen.nativeScale = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FLOAT_EQ(KorvaGetScreenScale(screen), 1.0f);
}
} // namespace

namespace
{
// KorvaScreenState is a global that every test here writes, so it is reset on both sides. The idle
// timer flag lives in the shared application, outside that record, and needs its own reset.
class SurfacesScreen : public ::testing::Test
{
protected:
    void SetUp() override { KorvaScreenState = KorvaScreenStateRecord(); }
    void TearDown() override
    {
        KorvaScreenState = KorvaScreenStateRecord();
        UIApplication::Shared().SetIdleTimerDisabled(false);
    }
};

// The orientation the view reports is corrected against its size.
TEST_F(SurfacesScreen, TheReportedOrientationFollowsTheSize)
{
    // A wide size needs 3 or 4 and a tall one 1 or 2; a square keeps what was reported. The
    // mapping is not symmetric: wide turns 1 into 3 and 2 into 4, while tall turns 3 into 2 and 4
    // into 1.
    struct Row
    {
        int32_t width, height, orientation, corrected;
    };
    const Row rows[] = {
        {2048, 1536, 1, 3}, {2048, 1536, 2, 4}, {2048, 1536, 3, 3}, {1536, 2048, 3, 2},
        {1536, 2048, 4, 1}, {1536, 2048, 1, 1}, {1024, 1024, 1, 1},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(testing::Message() << row.width << "x" << row.height << " " << row.orientation);
        EXPECT_EQ(UpdateScreenFromSurface(row.width, row.height, row.orientation), row.corrected);
        EXPECT_EQ(KorvaScreenState.orientation, row.corrected);
        EXPECT_EQ(KorvaScreenState.requestedOrientation, row.corrected);
        EXPECT_EQ(KorvaScreenState.renderingWidth, row.width);
        EXPECT_EQ(KorvaScreenState.renderingHeight, row.height);
    }
    // Orientation 0 leaves the rendering size alone.
    EXPECT_EQ(UpdateScreenFromSurface(10, 20, 0), 0);
    EXPECT_EQ(KorvaScreenState.screenWidth, 10);
    // 1024 is left over from the last table row, while the screen size above did take the new 10.
    EXPECT_EQ(KorvaScreenState.renderingWidth, 1024);
}

TEST_F(SurfacesScreen, RequestedSizesTakeTheLongSideOfTheOrientation)
{
    ScreenManagerIPhone screen;
    UpdateScreenFromSurface(750, 1334, 1);
    // Orientation 1 is tall, so the longer side goes to the height: 1280 by 720 is stored as 720
    // by 1280. GetWidth and GetHeight are checked after the next size report.
    screen.RequestResolution(1280, 720, 1, 60);
    EXPECT_EQ(KorvaScreenState.requestedWidth, 720);
    EXPECT_EQ(KorvaScreenState.requestedHeight, 1280);
    UpdateScreenFromSurface(750, 1334, 1);
    EXPECT_EQ(screen.GetWidth(), 720);
    EXPECT_EQ(screen.GetHeight(), 1280);
    // A pending landscape request turns it back.
    screen.RequestOrientation(3);
    EXPECT_EQ(GetEffectiveOrientation(), 3);
    EXPECT_EQ(KorvaScreenState.requestedWidth, 1280);
    // A side of 0 is never swapped and leaves that side to the view.
    KorvaScreenState.orientationRequestPending = 0;
    screen.RequestResolution(0, 900);
    EXPECT_EQ(KorvaScreenState.requestedWidth, 0);
    EXPECT_EQ(KorvaScreenState.requestedHeight, 900);
    // The sides are resolved separately: the width of 0 falls back to the view's 750, while the
    // requested 900 wins over the view's 1334.
    UpdateScreenFromSurface(750, 1334, 1);
    EXPECT_EQ(screen.GetWidth(), 750);
    EXPECT_EQ(screen.GetHeight(), 900);
}

TEST_F(SurfacesScreen, AutoRotationSurvivesSizeReports)
{
    ScreenManagerIPhone screen;
    // 5 asks for auto rotation. A size report normally overwrites requestedOrientation with the
    // corrected value; here the 5 must stay, while the orientation in effect still follows the
    // view to 3. A request for a fixed orientation ends it.
    screen.RequestOrientation(5);
    EXPECT_EQ(KorvaScreenState.autorotation, 1);
    EXPECT_EQ(KorvaScreenState.orientationRequestPending, 1);
    UpdateScreenFromSurface(2048, 1536, 3);
    EXPECT_EQ(KorvaScreenState.requestedOrientation, 5);
    EXPECT_EQ(screen.GetScreenOrientation(), 3);
    screen.RequestOrientation(1);
    EXPECT_EQ(KorvaScreenState.autorotation, 0);
}

TEST_F(SurfacesScreen, SleepTimeoutIsTheIdleTimer)
{
    ScreenManagerIPhone screen;
    // The number itself is not stored: the getter gives -1 while the idle timer is disabled and 15
    // otherwise. Setting 0 leaves the timer enabled, just as 15 does.
    EXPECT_EQ(screen.GetSleepTimeout(), 15);
    screen.SetSleepTimeout(-1);
    EXPECT_TRUE(UIApplication::Shared().IsIdleTimerDisabled());
    EXPECT_EQ(screen.GetSleepTimeout(), -1);
    screen.SetSleepTimeout(15);
    EXPECT_EQ(screen.GetSleepTimeout(), 15);
    screen.SetSleepTimeout(0);
    EXPECT_FALSE(UIApplication::Shared().IsIdleTimerDisabled());
    EXPECT_FLOAT_EQ(screen.GetDPI(), 0.0f);
}

// Counts the immediate resolution changes the apply step makes.
class CountingScreen final : public ScreenManagerIPhone
{
public:
    int32_t calls = 0;
    int32_t width = 0, height = 0, refresh = 0;
    // Starts as true so that the false checked later can only have come from the call.
    bool fullScreen = true;
    // Records the arguments and reports success without changing any screen state, so what the
    // tests see afterwards is the work of the request and apply steps alone.
    bool SetResolutionImmediate(int32_t w, int32_t h, bool fs, int32_t r) override
    {
        ++calls;
        width = w;
        height = h;
        fullScreen = fs;
        refresh = r;
        return true;
    }
};

TEST_F(SurfacesScreen, ApplyingARequestFillsTheUnsetFieldsAndNothingPendingCallsNothing)
{
    CountingScreen screen;
    UpdateScreenFromSurface(640, 480, 3);
    EXPECT_FALSE(screen.ApplyPendingResolutionRequest());
    EXPECT_EQ(screen.calls, 0);
    // Only the size is given. The apply step has to supply windowed mode and a refresh of 60. The
    // reported orientation 3 is wide, so 320 by 240 keeps its order.
    screen.RequestResolution(320, 240);
    EXPECT_TRUE(screen.ApplyPendingResolutionRequest());
    EXPECT_EQ(screen.calls, 1);
    EXPECT_EQ(screen.width, 320);
    EXPECT_EQ(screen.height, 240);
    EXPECT_FALSE(screen.fullScreen);
    EXPECT_EQ(screen.refresh, 60);
    // The first apply used up the request, so a second one reports false and the call count stays
    // at 1.
    EXPECT_FALSE(screen.ApplyPendingResolutionRequest());
    EXPECT_EQ(screen.calls, 1);
    // The quality change's reapply asks for the present size again.
    UpdateScreenFromSurface(640, 480, 3);
    // The present size is the requested 320 by 240, which outlives its application, and not the
    // 640 by 480 the view has just reported.
    screen.ReapplyCurrentResolution();
    EXPECT_TRUE(screen.ApplyPendingResolutionRequest());
    EXPECT_EQ(screen.width, 320);
    EXPECT_EQ(screen.height, 240);
}

// With the shell's screen made, the scripts' orientation and DPI and the
// quality change's re-application go to it; without one the page only records.
TEST_F(SurfacesScreen, TheScriptsScreenPageAnswersFromTheShellsScreen)
{
    ApplicationShellServices& page = GetScriptingShellServices();
    // The factory must be set before the screen manager is created, and it is cleared only after
    // that manager is destroyed.
    SetScreenManagerFactory(&ScreenManagerIPhone::Create);
    CreateScreenManager();
    UpdateScreenFromSurface(640, 480, 3);
    EXPECT_EQ(page.GetScreenOrientation(), 3);
    page.RequestScreenOrientation(5);
    EXPECT_EQ(KorvaScreenState.autorotation, 1);
    EXPECT_EQ(KorvaScreenState.orientationRequestPending, 1);
    EXPECT_EQ(page.GetScreenOrientation(), 3) << "the view controller turns the screen, not the request";
    EXPECT_FLOAT_EQ(page.GetScreenDPI(), KorvaQueryScreenDPI());
    // No size was ever requested in this test, so the present size is the view's and 640 by 480
    // becomes the request. The apply below then uses it up.
    page.ReapplyCurrentResolution();
    EXPECT_EQ(KorvaScreenState.requestedWidth, 640);
    EXPECT_EQ(KorvaScreenState.requestedHeight, 480);
    EXPECT_TRUE(GetScreenManager().ApplyPendingResolutionRequest());
    DestroyScreenManager();
    SetScreenManagerFactory(nullptr);

    KorvaScreenState = KorvaScreenStateRecord();
    // With no screen manager the page hands back the orientation it was asked for at once. Nothing
    // becomes pending in KorvaScreenState, and a reapply requests no size.
    page.RequestScreenOrientation(4);
    EXPECT_EQ(page.GetScreenOrientation(), 4);
    EXPECT_EQ(KorvaScreenState.orientationRequestPending, 0);
    page.ReapplyCurrentResolution();
    EXPECT_EQ(KorvaScreenState.requestedWidth, 0);
    // The page is shared between tests, so its recorded orientation is put back to 0.
    page.RequestScreenOrientation(0);
}

TEST_F(SurfacesScreen, OrientationRequestsAndRefusals)
{
    ScreenManagerIPhone screen;
    UpdateScreenFromSurface(480, 640, 1);
    // Capturing has to begin before the call, as the refusal is a line on standard output. The
    // orientation stays at the 1 the view reported.
    testing::internal::CaptureStdout();
    screen.SetScreenOrientation(3);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "DO NOT CALL ScreenManagerIPhone::SetScreenOrientation\n");
    EXPECT_EQ(screen.GetScreenOrientation(), 1);
    // The setting is not simply one less than the orientation: 0 and 1 give 1 and 2, but 2 gives 4
    // and 3 gives 3. Setting 4 changes nothing, so the 3 of the last row remains.
    struct Row
    {
        int32_t setting, requested;
    };
    for (const Row row : {Row{0, 1}, Row{1, 2}, Row{2, 4}, Row{3, 3}})
    {
        screen.ApplyDefaultOrientation(row.setting);
        EXPECT_EQ(KorvaScreenState.requestedOrientation, row.requested) << row.setting;
    }
    screen.ApplyDefaultOrientation(4);
    EXPECT_EQ(KorvaScreenState.requestedOrientation, 3) << "4 is the caller's";
    // The first argument is a mask bit and not an orientation number: 1 and 8 together make 9, and
    // taking 1 away leaves 8.
    screen.SetAllowedOrientation(1, true);
    screen.SetAllowedOrientation(8, true);
    screen.SetAllowedOrientation(1, false);
    EXPECT_EQ(screen.GetAllowedOrientationMask(), 8);
}
} // namespace

namespace
{
// Quality settings that exist, at a level of the given anti-aliasing.
class FixedQuality final : public QualityServices
{
public:
    // Handed out by reference, so a test can change it between calls without installing the
    // services again.
    QualityLevelSettings level;
    bool HasQualitySettings() override { return true; }
    const QualityLevelSettings& GetCurrentQualityLevel() override { return level; }
};

TEST(SurfacesGlue, TheDesiredSampleCountIsTheQualityLevelsClamped)
{
    EXPECT_EQ(KorvaGetDesiredSampleCount(2), 2) << "no quality settings: the default";
    EXPECT_EQ(KorvaGetDesiredSampleCount(9), 4) << "the default clamped too";
    EXPECT_EQ(KorvaGetDesiredSampleCount(-1), 0);
    FixedQuality quality;
    SetQualityServices(&quality);
    // The result is held between 0 and 4, and 3 passes through without being rounded. The last
    // pair matters too: a level of 0 wins over the default of 2, so 0 does not count as unset.
    for (const auto& [level, expected] : {std::pair{-3, 0}, std::pair{3, 3}, std::pair{8, 4}, std::pair{0, 0}})
    {
        quality.level.antiAliasing = level;
        EXPECT_EQ(KorvaGetDesiredSampleCount(2), expected) << level;
    }
    // The services object is a local of this test, so the global pointer is cleared before it goes
    // away.
    SetQualityServices(nullptr);
    EXPECT_FALSE(KorvaGetDisableDepthAndStencil()) << "no player settings";
}
} // namespace
