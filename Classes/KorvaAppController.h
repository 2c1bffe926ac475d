#pragma once

#include <any>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Classes/Korva/DisplayManager.h"
#include "Classes/UI/KorvaView.h"
#include "Platform/UIKit/Application.h"

class CADisplayLink;
class NSBundle;
namespace EAGL
{
class Context;
}

// The application controller: the delegate that the UI framework's
// application main makes by the class name "KorvaAppController". It owns the
// window, the game view, the root view controller, the main display record and
// the display link, receives the life-cycle events and drives the engine
// through the glue of Classes/Korva/EngineGlue.h. Its methods are the
// selectors' words without colons; those the platform calls by name
// (startKorva:, repaintDisplayLink, callbackGfxInited, ...) are also methods
// of its class in the object runtime. Main thread; the controller lives as
// long as the process.

// Whether the system version is at least 7.0, 8.0, 8.1, 8.3, 9.0 and 9.1, filled
// once by KorvaPrepareProcess.
struct KorvaSystemVersionFlags
{
    bool atLeast70 = false;
    bool atLeast80 = false;
    bool atLeast81 = false;
    bool atLeast83 = false;
    bool atLeast90 = false;
    bool atLeast91 = false;
};
extern KorvaSystemVersionFlags KorvaSystemVersion;
// Fills KorvaSystemVersion from a version text, comparing numerically part by part.
void KorvaSetSystemVersionFlags(const std::string& version);
// The platform's numeric string comparison: -1, 0 or 1.
int KorvaCompareVersions(const std::string& a, const std::string& b);

// The shell's process-wide flags; main thread, except that the present path
// reads skipPresent and renderingSuspended from the device's thread.
struct KorvaShellStateFlags
{
    bool gameUIShown = false;
    std::atomic<bool> renderingSuspended{false};
    bool wasPausedAtResign = false;
    bool startScheduled = false;
    bool displayLinkDestroyed = false;
    bool rootViewsRemoved = false;
    bool graphicsInitialized = false;
    std::atomic<bool> skipPresent{false};
    bool pumpInputEachFrame = false;
};
extern KorvaShellStateFlags KorvaShellState;

// The engine's frame statistics record the present callback carries; the
// controller does not read it.
struct KorvaFrameStats
{
    uint64_t words0[9];
    int32_t words1[2];
    uint64_t word2;
    int32_t words3[3];
    uint64_t word4;
    int32_t words5[8];
};

class KorvaAppController : public UIApplicationDelegate
{
public:
    static constexpr const char* kClassName = "KorvaAppController";
    // Registers the class (and its selectors) with the object runtime; once.
    static ObjCClass& RegisterClass();

    // init: fails an assertion when the class (a subclass) answers a retired
    // customisation selector.
    explicit KorvaAppController(ObjCClass& cls);
    ~KorvaAppController() override;

    // ---- The application's delegate (Part of the life cycle) ----
    bool applicationWillFinishLaunchingWithOptions(UIApplication& application, const std::any& options) override;
    bool applicationDidFinishLaunchingWithOptions(UIApplication& application, const std::any& options) override;
    void applicationDidBecomeActive(UIApplication& application) override;
    void applicationWillResignActive(UIApplication& application) override;
    void applicationDidEnterBackground(UIApplication& application) override;
    void applicationWillEnterForeground(UIApplication& application) override;
    void applicationDidReceiveMemoryWarning(UIApplication& application) override;
    void applicationWillTerminate(UIApplication& application) override;
    void applicationPerformActionForShortcutItemCompletionHandler(UIApplication& application, const UIKitShortcutItem& item,
                                                                  void (*completion)(bool)) override;
    int64_t applicationSupportedInterfaceOrientationsForWindow(UIApplication& application, UIWindow* window);
    void applicationDidReceiveLocalNotification(UIApplication& application, const std::any& notification) override;
    void applicationDidReceiveRemoteNotification(UIApplication& application, const std::any& payload) override;
    bool applicationOpenURLSourceApplicationAnnotation(UIApplication& application, const std::any& url, const std::any& sourceApplication,
                                                       const std::any& annotation);

    // Launch steps after the engine's start: the window, the game view, the
    // main display, the UI, preStartKorva and the keyboard delegate.
    void createWindowAndViews();
    void startKorva(UIApplication* application);
    virtual void preStartKorva() {}
    virtual void shouldAttachRenderDelegate() {}
    UIView* createSnapshotView();
    void removeSnapshotView();

    // The game's two methods (Classes/Game).
    void createDynamicShortcutItems();

    // ---- Properties ----
    bool paused() const;
    void setPaused(bool paused);
    int32_t renderingAPI() const;
    UIWindow* window() const { return m_Window.get(); }
    void setWindow(UIWindow*) {}
    KorvaView* korvaView() const { return m_KorvaView.get(); }
    UIView* rootView() const { return m_RootView; }
    UIViewController* rootViewController() const { return m_RootController; }
    DisplayConnection* mainDisplay() const { return m_MainDisplay; }
    int64_t interfaceOrientation() const { return m_CurOrientation; }
    ObjCObject* renderDelegate() const { return m_RenderDelegate; }
    void setRenderDelegate(ObjCObject* renderDelegate) { m_RenderDelegate = renderDelegate; }
    const std::function<void()>& quitHandler() const { return m_QuitHandler; }
    void setQuitHandler(std::function<void()> handler) { m_QuitHandler = std::move(handler); }
    UIView* snapshotView() const { return m_SnapshotView.get(); }

    // ---- Rendering (KorvaAppController+Rendering) ----
    void createDisplayLink();
    void destroyDisplayLink();
    void repaintDisplayLink();
    void repaint();
    void callbackGfxInited();
    void callbackPresent(const KorvaFrameStats* stats);
    void callbackFramerateChange(int32_t rate);
    void selectRenderingAPI();
    CADisplayLink* displayLink() const { return m_DisplayLink.get(); }

    // ---- Views (UI/KorvaAppController+ViewHandling) ----
    virtual KorvaView* createKorvaView();
    void createUI();
    void showGameUI();
    UIViewController* createRootViewController();
    void willStartWithViewController(UIViewController* controller);

    // ---- View controllers and orientation (UI/KorvaViewControllerBase) ----
    UIViewController* createAutorotatingKorvaViewController();
    // A new fixed controller: 1 portrait, 2 upside down, 3 landscape right, 4
    // landscape left; other values fail an assertion.
    UIViewController* createKorvaViewControllerForOrientation(int32_t orientation);
    // Slot o of the kept controllers, made on first use.
    UIViewController* createRootViewControllerForOrientation(int32_t orientation);
    UIViewController* topMostController();
    void transitionToViewController(UIViewController* controller);
    void willTransitionToViewController(UIViewController* to, UIViewController* from);
    void updateAppOrientation(int32_t orientation);
    void interfaceWillChangeOrientationTo(int32_t orientation);
    void interfaceDidChangeOrientationFrom(int32_t orientation);
    void orientInterface(int32_t orientation);
    void orientKorva(int32_t orientation) { orientInterface(orientation); }
    // The first step of each repaint: applies the engine's pending request.
    void checkOrientationRequest();
    // The auto-rotating controller, slot 0 (null until made).
    UIViewController* autorotatingController() const { return m_ViewControllerForOrientation[0].get(); }

private:
    std::unique_ptr<KorvaView> m_KorvaView;
    std::unique_ptr<CADisplayLink> m_DisplayLink;
    std::unique_ptr<UIWindow> m_Window;
    UIView* m_RootView = nullptr;
    UIViewController* m_RootController = nullptr;
    // Slot 0 the auto-rotating controller, 1 to 4 the fixed ones; each made
    // on first use and kept.
    std::unique_ptr<UIViewController> m_ViewControllerForOrientation[5];
    std::unique_ptr<UIView> m_SnapshotView;
    DisplayConnection* m_MainDisplay = nullptr;
    int64_t m_CurOrientation = 0;
    ObjCObject* m_RenderDelegate = nullptr;
    std::function<void()> m_QuitHandler;
};

// The delegate of the shared application as the controller, or null.
KorvaAppController* GetKorvaAppController();

UIViewController* KorvaGetRootViewController();
KorvaView* KorvaGetView();
UIWindow* KorvaGetMainDisplayWindow();
int32_t KorvaGetViewContentOrientation();
// Posts on the default notification center with the delegate as object.
void KorvaPostAppNotification(const char* name, std::any userInfo);
// Posts with the root view controller as object and no user information.
void KorvaPostRootControllerNotification(const char* name);
void KorvaRemoveRootViews();
void KorvaCallQuitHandler();
// Subscribes the listener, object nil, for each life-cycle selector it answers
// (didFinishLaunching:, didBecomeActive:, willResignActive:,
// didEnterBackground:, willEnterForeground:, willTerminate:).
void AddLifeCycleObserver(ObjCObject* listener);

extern const char* const kKorvaDidReceiveLocalNotification;
extern const char* const kKorvaOnOpenURL;

// ---- Display link and rendering API (KorvaAppController+Rendering) ----

// One engine frame with its input, the main display's GL context current for it.
void KorvaDisplayLinkFrame();
// The target frame rate for the display link: 30 at 0 or less, 60 above 60.
int32_t GetDisplayLinkFrameRate();
// The frame interval for a rate (60 / rate truncated, at least 1; 1 below 1).
int32_t KorvaFrameIntervalForRate(int32_t rate);
// The build settings' graphics APIs, of the first maxCount entries, as
// rendering APIs (16 → 4, 11 → 3, 8 → 2, others skipped); {2} when none maps.
int32_t KorvaGetRenderingAPIList(int32_t maxCount, int32_t* out);
// The host's choice of rendering API (a player's --gfx), tried alone at the
// selection; 0 follows the build settings.
void KorvaSetForcedRenderingAPI(int32_t api);
int32_t KorvaSelectedRenderingAPI();
void KorvaNotifyGfxInited();
void KorvaNotifyPresent(const KorvaFrameStats* stats);
void KorvaNotifyFramerateChange(int32_t rate);
void KorvaInitMainDisplayRendering();
NSBundle* KorvaGetMetalBundle();
void* KorvaGetMetalDevice();
EAGL::Context* KorvaGetApiProbeEAGLContext();
// Destroys the display manager and the probe context once the graphics device
// is gone, so a host that ends leaves no GL context behind (the driver's
// memory with it).
void KorvaReleaseApiProbeEAGLContext();
void KorvaEndFrameRendering();
// Whether the OpenGL ES back end reports the extension (false without one).
bool KorvaGLESHasExtension(const char* name);

// Forgets the rendering API chosen, the probe context, the Metal bundle and the
// shell flags (tests, which build controllers one after another).
void KorvaResetShellStateForTests();

// ---- Process entry (Classes/KorvaMain.cpp) ----

// The uncaught-exception logger: a terminate handler and handlers of the fatal
// signals that print "Uncaught exception: %@: %@\n%@" with the type, the
// message and a stack, then call the handler kept before.
void KorvaInstallUncaughtExceptionLogger();
// The logger, the system-version flags, one newline on standard output and the
// console hook when standard output cannot seek.
void KorvaPrepareProcess();
// The build switches of gyroscope use and precise stylus positions cleared.
void KorvaClearFeatureSwitches();
bool KorvaGetGyroscopeFeatureSwitch();
bool KorvaGetPreciseTouchFeatureSwitch();
// main's steps with the engine's command line: the process prepared, the
// command line parsed, "-> registered mono modules %p\n", the feature
// switches, SIGPIPE ignored, beforeApplication (the host's set-up; null for
// none), then the application main with the delegate class
// "KorvaAppController". Returns 0.
int KorvaMain(int argc, const char** argv, void (*beforeApplication)());
