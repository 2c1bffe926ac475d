/*
 * Carries the application from launch through activation, suspension and quit, and steers the
 * engine at each step. Launch starts the engine without graphics and builds the window and game
 * view; the first activation then queues startKorva, which brings up graphics, the first scene and
 * the display link. The flags in KorvaShellState tie the events together: they decide whether an
 * activation starts, resumes or merely unsuspends, and keep teardown from running twice. The
 * selectors registered with the object runtime forward to the C++ methods. Free functions find the
 * controller through the shared application's delegate on each call, so hooks built on them hold
 * no controller pointer.
 */
#include "Classes/KorvaAppController.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "Classes/Game/QuickActionController.h"
#include "Classes/Game/QuickLaunchPlugin.h"
#include "Classes/Korva/NativeSendMessages.h"
#include "Classes/Korva/DeviceInfo.h"
#include "Classes/Korva/EngineGlue.h"
#include "Classes/Korva/Notifications.h"
#include "Classes/Korva/ObjCRuntime.h"
#include "Classes/UI/Input/GameControllers.h"
#include "Classes/UI/Input/TouchInput.h"
#include "Classes/UI/Keyboard/Keyboard.h"
#include "Classes/UI/OrientationSupport.h"
#include "Classes/UI/SplashScreen.h"
#include "Runtime/Allocator/LeakCheck.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/QuartzCore/DisplayLink.h"
#include "Platform/UIKit/Device.h"
#include "Platform/UIKit/ShortcutItems.h"
#include "Runtime/Player/PlayerLoop.h"

KorvaSystemVersionFlags KorvaSystemVersion;
KorvaShellStateFlags KorvaShellState;

// Observers have to register under exactly these texts, since the notification center is handed
// the text as the name.
const char* const kKorvaDidReceiveLocalNotification = "kKorvaDidReceiveLocalNotification";
const char* const kKorvaOnOpenURL = "kKorvaOnOpenURL";

namespace
{
// Life-cycle echo lines go straight to standard output, unbuffered.
void EchoLifeCycle(const char* line)
{
    std::fputs(line, stdout);
    std::fputc('\n', stdout);
    // Standard output is usually block-buffered when it is a pipe or a file, so without the flush
    // a line could be lost if the process dies soon after.
    std::fflush(stdout);
}

// The cast is unchecked: self must be a KorvaAppController or a subclass, which holds because
// RegisterClass adds the methods using it to that class alone.
KorvaAppController& AsController(ObjCObject* self)
{
    return *static_cast<KorvaAppController*>(self);
}

// The selector's integer part of a version text: "10.0" is 10.
int64_t MajorVersionOf(const std::string& version)
{
    return std::strtoll(version.c_str(), nullptr, 10);
}

// Each row holds a retired selector and the assertion text the constructor reports when the class
// still answers it.
const char* const kRetiredSelectors[][2] = {
    {"createKorvaViewImpl", "createKorvaViewImpl is deprecated and will not be called. Override createKorvaView"},
    {"createViewHierarchyImpl", "createViewHierarchyImpl is deprecated and will not be called. Override willStartWithViewController"},
    {"createViewHierarchy", "createViewHierarchy is deprecated and will not be implemented. Use createUI"},
};

// A plain function that looks the controller up when called, so it does nothing while the
// application has no controller as its delegate.
void RebuildShortcutItems()
{
    if (KorvaAppController* controller = GetKorvaAppController())
        controller->createDynamicShortcutItems();
}

struct LifeCycleSelector
{
    const char* selector;
    const char* notification;
};
} // namespace

// Walks both texts in step and decides at the first difference. "10.0" against "9.0" gives 1,
// because the run "10" is longer than "9", where a plain text comparison would put "1" before "9".
// Two empty texts are equal.
int KorvaCompareVersions(const std::string& a, const std::string& b)
{
    size_t i = 0;
    size_t j = 0;
    while (i < a.size() || j < b.size())
    {
        // Runs of digits compare by value, everything else character by character.
        const bool digitA = i < a.size() && a[i] >= '0' && a[i] <= '9';
        const bool digitB = j < b.size() && b[j] >= '0' && b[j] <= '9';
        if (digitA && digitB)
        {
            // Leading zeros go first, so that the length of a run reflects its value: "007" and
            // "7" both become "7". A run of zeros alone becomes empty and equals another such run.
            while (i < a.size() && a[i] == '0')
                ++i;
            while (j < b.size() && b[j] == '0')
                ++j;
            size_t endA = i;
            size_t endB = j;
            while (endA < a.size() && a[endA] >= '0' && a[endA] <= '9')
                ++endA;
            while (endB < b.size() && b[endB] >= '0' && b[endB] <= '9')
                ++endB;
            // With the zeros gone, the longer run is the larger number, and runs of equal length
            // order as text. Nothing is converted to an integer, so a long run cannot overflow.
            if (endA - i != endB - j)
                return endA - i < endB - j ? -1 : 1;
            const int order = a.compare(i, endA - i, b, j, endB - j);
            if (order != 0)
                return order < 0 ? -1 : 1;
            i = endA;
            j = endB;
            continue;
        }
        // An ended text counts as -1, below every character, so a prefix sorts first: "8" is less
        // than "8.0".
        const int ca = i < a.size() ? static_cast<unsigned char>(a[i]) : -1;
        const int cb = j < b.size() ? static_cast<unsigned char>(b[j]) : -1;
        if (ca != cb)
            return ca < cb ? -1 : 1;
        ++i;
        ++j;
    }
    return 0;
}

// The flags are cumulative: "8.2" sets atLeast70, atLeast80 and atLeast81 and clears the other
// three. Every flag is assigned, so a second call leaves nothing from the first.
void KorvaSetSystemVersionFlags(const std::string& version)
{
    KorvaSystemVersion.atLeast70 = KorvaCompareVersions(version, "7.0") >= 0;
    KorvaSystemVersion.atLeast80 = KorvaCompareVersions(version, "8.0") >= 0;
    KorvaSystemVersion.atLeast81 = KorvaCompareVersions(version, "8.1") >= 0;
    KorvaSystemVersion.atLeast83 = KorvaCompareVersions(version, "8.3") >= 0;
    KorvaSystemVersion.atLeast90 = KorvaCompareVersions(version, "9.0") >= 0;
    KorvaSystemVersion.atLeast91 = KorvaCompareVersions(version, "9.1") >= 0;
}

ObjCClass& KorvaAppController::RegisterClass()
{
    // The superclass is given by name below, so it is registered first.
    ObjCRegisterClass("NSObject", nullptr);
    ObjCClass& cls = ObjCRegisterClass(kClassName, "NSObject", [](ObjCClass& of) -> ObjCObject* { return new KorvaAppController(of); });
    // A class that already has startKorva: as its own method has been through here, so repeated
    // calls return it without adding the selectors or the view classes again.
    if (cls.HasOwnMethod("startKorva:"))
        return cls;
    // With the controller's: classes made at process start are the process's.
    {
        const LeakCheck::ScopedKeepForProcessLife kept;
        KorvaRegisterViewControllerClasses();
        KorvaRegisterSplashClasses();
    }
    cls.AddMethod("startKorva:",
                  [](ObjCObject* self, void* application) { AsController(self).startKorva(static_cast<UIApplication*>(application)); });
    cls.AddMethod("repaintDisplayLink", [](ObjCObject* self, void*) { AsController(self).repaintDisplayLink(); });
    cls.AddMethod("repaint", [](ObjCObject* self, void*) { AsController(self).repaint(); });
    cls.AddMethod("callbackGfxInited", [](ObjCObject* self, void*) { AsController(self).callbackGfxInited(); });
    cls.AddMethod("callbackPresent:",
                  [](ObjCObject* self, void* stats) { AsController(self).callbackPresent(static_cast<const KorvaFrameStats*>(stats)); });
    // The argument arrives as a pointer and is read at once, so the sender must pass the address
    // of an int32_t, never null or the rate itself.
    cls.AddMethod("callbackFramerateChange:",
                  [](ObjCObject* self, void* rate) { AsController(self).callbackFramerateChange(*static_cast<const int32_t*>(rate)); });
    cls.AddMethod("removeSnapshotView", [](ObjCObject* self, void*) { AsController(self).removeSnapshotView(); });
    // This and shouldAttachRenderDelegate are virtual, so sending the selector reaches a C++
    // override in a subclass.
    cls.AddMethod("preStartKorva", [](ObjCObject* self, void*) { AsController(self).preStartKorva(); });
    cls.AddMethod("shouldAttachRenderDelegate", [](ObjCObject* self, void*) { AsController(self).shouldAttachRenderDelegate(); });
    cls.AddMethod("createDynamicShortcutItems", [](ObjCObject* self, void*) { AsController(self).createDynamicShortcutItems(); });
    return cls;
}

// The class goes to the base first, so the loop asks the class actually being created, and a
// subclass that adds a retired selector is caught.
KorvaAppController::KorvaAppController(ObjCClass& cls) : UIApplicationDelegate(&cls)
{
    for (const auto& retired : kRetiredSelectors)
    {
        if (RespondsToSelector(retired[0]))
            KorvaAssertionFailure(retired[1], "Classes/KorvaAppController");
    }
    KorvaSetQuitPaths(&KorvaCallQuitHandler, &KorvaRemoveRootViews);
    // The game's plug-in talks to scripts through the engine's queue and has
    // the controller rebuild the home-screen actions.
    SetQuickLaunchMessageQueue(&QueueNativeSendMessage);
    SetQuickLaunchShortcutHook(&RebuildShortcutItems);
    PlayerLoopServices services;
    services.notifyFramerateChange = &KorvaNotifyFramerateChange;
    SetPlayerLoopServices(services);
}

// The body runs before the members are destroyed, so m_Window still exists while the splash is
// dismissed.
KorvaAppController::~KorvaAppController()
{
    // The splash and its indicator do not outlive the window they are shown on.
    KorvaStopLoadingIndicator();
    KorvaDismissSplash();
}

bool KorvaAppController::applicationWillFinishLaunchingWithOptions(UIApplication&, const std::any&)
{
    return true;
}

bool KorvaAppController::applicationDidFinishLaunchingWithOptions(UIApplication&, const std::any& options)
{
    // The notifications the application was launched for, when the options name them.
    if (const auto* keys = std::any_cast<std::map<std::string, std::any>>(&options))
    {
        const auto local = keys->find(UIApplicationLaunchOptionsLocalNotificationKey);
        if (local != keys->end())
        {
            if (const auto* notification = std::any_cast<UILocalNotification>(&local->second))
                KorvaRecordLocalNotification(*notification);
        }
        const auto remote = keys->find(UIApplicationLaunchOptionsRemoteNotificationKey);
        if (remote != keys->end())
        {
            // Two checks are needed: the value may hold another type, or it may hold a reference
            // that is itself null.
            if (const auto* payload = std::any_cast<NSObjectRef>(&remote->second); payload != nullptr && *payload != nullptr)
                KorvaRecordRemoteNotification(**payload);
        }
    }
    // Home-screen quick actions exist from system version 9 on. "9.3.1" reads as 9, and a text
    // that does not begin with a number reads as 0 and skips the call.
    if (MajorVersionOf(UIKitDevice::GetSystemVersion()) >= 9)
        PerformSelector("createDynamicShortcutItems");
    EchoLifeCycle("-> applicationDidFinishLaunching()");
    KorvaStartEngineNoGraphics(FileManager::GetFolderPath(FileManager::Folder::Bundle).c_str());
    KorvaApplyOrientationSettings();
    // The order matters from here: the view class is initialised for the API just selected, and
    // createWindowAndViews uses both that class and the display manager's instance.
    selectRenderingAPI();
    KorvaRenderingView::InitializeForAPI(KorvaSelectedRenderingAPI());
    DisplayManager::Initialize();
    createWindowAndViews();
    return true;
}

void KorvaAppController::createWindowAndViews()
{
    // A splash over the window this replaces goes with it.
    KorvaStopLoadingIndicator();
    KorvaDismissSplash();
    m_Window = std::make_unique<UIWindow>();
    m_Window->bounds = UIScreen::Main().bounds;
    // The controller takes ownership of whatever createKorvaView returns; a subclass may override
    // it to supply its own view.
    m_KorvaView.reset(createKorvaView());
    KorvaTouchShellContext touchContext;
    touchContext.gameView = m_KorvaView.get();
    touchContext.atLeast80 = KorvaSystemVersion.atLeast80;
    touchContext.atLeast90 = KorvaSystemVersion.atLeast90;
    touchContext.atLeast91 = KorvaSystemVersion.atLeast91;
    touchContext.deviceGeneration = KorvaQueryDeviceGeneration();
    // The view is looked up on each call rather than captured, so a replaced view is never reached
    // through an old pointer. Without a view the answer is 1.
    touchContext.contentOrientation = [] { return KorvaGetView() != nullptr ? KorvaGetView()->contentOrientation() : 1; };
    touchContext.screenDPI = &KorvaQueryScreenDPI;
    KorvaSetTouchShellContext(touchContext);
    m_MainDisplay = DisplayManager::Instance().mainDisplay();
    // The display receives plain pointers; the window and the view remain owned by this
    // controller.
    m_MainDisplay->createWithWindowAndView(m_Window.get(), m_KorvaView.get());
    createUI();
    PerformSelector("preStartKorva");
    // One delegate for the process: a controller launched again (tests) keeps it.
    if (KeyboardDelegate::Existing() == nullptr)
        KeyboardDelegate::Initialize();
}

void KorvaAppController::applicationDidBecomeActive(UIApplication& application)
{
    EchoLifeCycle("-> applicationDidBecomeActive()");
    removeSnapshotView();
    if (KorvaShellState.gameUIShown)
    {
        // Only a pause made by applicationWillResignActive is undone. If the game was already
        // paused when it lost focus, wasPausedAtResign is true and it stays paused on return.
        if (KorvaGetPaused() && !KorvaShellState.wasPausedAtResign)
        {
            KorvaDidBecomeActive();
            KorvaPause(false);
        }
        KorvaSetApplicationFocus(true);
    }
    else if (!KorvaShellState.startScheduled)
    {
        // Set before the start is queued, so a second activation that arrives before startKorva
        // has run does not queue another start.
        KorvaShellState.startScheduled = true;
        // Going through the run loop lets this callback return before the heavy start-up work
        // begins.
        NSRunLoop::Main().PerformSelector(this, "startKorva:", &application, 0.0);
    }
    // Cleared on every activation. A snapshot block still waiting from the last resign sees this
    // and takes no snapshot.
    KorvaShellState.renderingSuspended = false;
}

void KorvaAppController::applicationWillResignActive(UIApplication&)
{
    EchoLifeCycle("-> applicationWillResignActive()");
    if (KorvaShellState.gameUIShown)
    {
        KorvaSetApplicationFocus(false);
        // Read before the pause below; afterwards it would be true either way and the game would
        // never resume.
        KorvaShellState.wasPausedAtResign = KorvaGetPaused();
        const uint32_t behaviour = GetAppInBackgroundBehavior();
        // Behaviours 0 and 1 pause the engine; with a higher value it keeps running and no
        // snapshot is taken.
        if (!KorvaShellState.wasPausedAtResign && behaviour <= 1)
        {
            KorvaWillResignActive();
            // The last frame is drawn while the engine is not yet paused and renderingSuspended is
            // not yet set by this method.
            repaint();
            KorvaPause(true);
            // Queued work finds renderingSuspended set by the end of this method, unless the
            // application became active again in between. The block captures this, so the
            // controller must outlive the queue.
            NSRunLoop::Main().EnqueueMainQueue(
                [this]
                {
                    if (!KorvaShellState.renderingSuspended)
                        return;
                    m_SnapshotView.reset(createSnapshotView());
                    if (m_SnapshotView != nullptr && m_RootView != nullptr)
                        m_RootView->AddSubview(m_SnapshotView.get());
                });
        }
    }
    KorvaShellState.renderingSuspended = true;
}

void KorvaAppController::applicationDidEnterBackground(UIApplication&)
{
    // The engine has already been handled in applicationWillResignActive, so this step only leaves
    // its echo line.
    EchoLifeCycle("-> applicationDidEnterBackground()");
}

void KorvaAppController::applicationWillEnterForeground(UIApplication&)
{
    EchoLifeCycle("-> applicationWillEnterForeground()");
    if (KorvaShellState.gameUIShown && m_KorvaView != nullptr)
        m_KorvaView->recreateGLESSurfaceIfNeeded();
}

void KorvaAppController::applicationDidReceiveMemoryWarning(UIApplication&)
{
    EchoLifeCycle("WARNING -> applicationDidReceiveMemoryWarning()");
}

void KorvaAppController::applicationWillTerminate(UIApplication&)
{
    EchoLifeCycle("-> applicationWillTerminate()");
    // The sensors stop before the engine's memory goes with its shutdown.
    KorvaStopMotionSensors();
    KorvaShutdownEngine();
}

void KorvaAppController::applicationPerformActionForShortcutItemCompletionHandler(UIApplication&, const UIKitShortcutItem& item,
                                                                                  void (*)(bool))
{
    // The game's handler does not call the completion handler.
    GameQuickAction::performActionForShortcutItem(item);
}

int64_t KorvaAppController::applicationSupportedInterfaceOrientationsForWindow(UIApplication&, UIWindow*)
{
    // 30 is 2 + 4 + 8 + 16, one mask bit for each of the interface orientations 1 to 4, so all
    // four are allowed.
    return 30;
}

void KorvaAppController::applicationDidReceiveLocalNotification(UIApplication&, const std::any& notification)
{
    if (const auto* local = std::any_cast<UILocalNotification>(&notification))
        KorvaRecordLocalNotification(*local);
    // Posted whatever type the value holds; only the recording above depends on it being a
    // UILocalNotification.
    KorvaPostAppNotification(kKorvaDidReceiveLocalNotification, notification);
}

void KorvaAppController::applicationDidReceiveRemoteNotification(UIApplication&, const std::any& payload)
{
    if (const auto* dictionary = std::any_cast<NSObjectRef>(&payload); dictionary != nullptr && *dictionary != nullptr)
        KorvaRecordRemoteNotification(**dictionary);
}

bool KorvaAppController::applicationOpenURLSourceApplicationAnnotation(UIApplication&, const std::any& url,
                                                                       const std::any& sourceApplication, const std::any& annotation)
{
    // A missing value becomes NSNull, so observers find all three keys present and test for NSNull
    // rather than for an absent key.
    const auto orNull = [](const std::any& value) { return value.has_value() ? value : std::any(NSNull()); };
    NSDictionary info = {{"url", orNull(url)}, {"sourceApplication", orNull(sourceApplication)}, {"annotation", orNull(annotation)}};
    KorvaPostAppNotification(kKorvaOnOpenURL, std::move(info));
    return true;
}

void KorvaAppController::startKorva(UIApplication*)
{
    // Must run once per start, before the game UI is shown.
    if (KorvaShellState.gameUIShown)
        KorvaAssertionFailure("[KorvaAppController startKorva:] called after Korva has been initialized", "Classes/KorvaAppController");
    KorvaStartEngineGraphics();
    DisplayManager::Instance().updateDisplayListInKorva();
    KorvaLoadFirstScene();
    showGameUI();
    // Made after the first scene is loaded, so no display-link frame runs without one.
    createDisplayLink();
    KorvaSetApplicationFocus(true);
}

// The result is a new view the caller must own, as applicationWillResignActive does through
// m_SnapshotView. It is null before system version 8.0 or without a root view, and callers have to
// allow for that.
UIView* KorvaAppController::createSnapshotView()
{
    if (!KorvaSystemVersion.atLeast80 || m_RootView == nullptr)
        return nullptr;
    return m_RootView->SnapshotViewAfterScreenUpdates(true);
}

void KorvaAppController::removeSnapshotView()
{
    // Queued like the snapshot itself, so a snapshot block queued earlier gets its turn first.
    NSRunLoop::Main().EnqueueMainQueue(
        [this]
        {
            // Nothing to do when no snapshot was taken or an earlier queued removal already
            // dropped it.
            if (m_SnapshotView == nullptr)
                return;
            // The view leaves the hierarchy before it is destroyed, so the root view is not left
            // with a dead child.
            m_SnapshotView->RemoveFromSuperview();
            m_SnapshotView.reset();
        });
}

void KorvaAppController::createDynamicShortcutItems()
{
    GameQuickAction::createDynamicShortcutItems();
}

bool KorvaAppController::paused() const
{
    return KorvaGetPaused();
}

void KorvaAppController::setPaused(bool pause)
{
    KorvaPause(pause);
}

KorvaAppController* GetKorvaAppController()
{
    // Null both when there is no delegate and when the delegate is of another class, so callers
    // must check.
    return dynamic_cast<KorvaAppController*>(UIApplication::Shared().GetDelegate());
}

UIViewController* KorvaGetRootViewController()
{
    KorvaAppController* controller = GetKorvaAppController();
    return controller != nullptr ? controller->rootViewController() : nullptr;
}

KorvaView* KorvaGetView()
{
    KorvaAppController* controller = GetKorvaAppController();
    return controller != nullptr ? controller->korvaView() : nullptr;
}

UIWindow* KorvaGetMainDisplayWindow()
{
    KorvaAppController* controller = GetKorvaAppController();
    return controller != nullptr && controller->mainDisplay() != nullptr ? controller->mainDisplay()->window() : nullptr;
}

int32_t KorvaGetViewContentOrientation()
{
    const KorvaView* view = KorvaGetView();
    // 0 marks the absence of a view here, unlike the touch context, which falls back to 1.
    return view != nullptr ? view->contentOrientation() : 0;
}

void KorvaPostAppNotification(const char* name, std::any userInfo)
{
    NSNotificationCenter::Default().Post(name, UIApplication::Shared().GetDelegate(), std::move(userInfo));
}

void KorvaPostRootControllerNotification(const char* name)
{
    NSNotificationCenter::Default().Post(name, KorvaGetRootViewController());
}

void KorvaRemoveRootViews()
{
    // Makes repeated calls harmless, whichever quit path comes first.
    if (KorvaShellState.rootViewsRemoved)
        return;
    UIWindow* window = KorvaGetMainDisplayWindow();
    // The window is cleared only while it still shows this controller's root; a root view
    // controller set by someone else is left in place.
    if (window != nullptr && window->rootViewController == KorvaGetRootViewController())
        window->rootViewController = nullptr;
    if (KorvaView* view = KorvaGetView())
        view->RemoveFromSuperview();
    if (!KorvaShellState.displayLinkDestroyed)
    {
        // Marked before the link is destroyed, so a nested call would not destroy it a second
        // time.
        KorvaShellState.displayLinkDestroyed = true;
        if (KorvaAppController* controller = GetKorvaAppController())
            controller->destroyDisplayLink();
    }
    KorvaShellState.rootViewsRemoved = true;
    // Later resign and foreground events now skip the engine and the view. startScheduled is left
    // as it was, so after a normal start a later activation does not start the engine again.
    KorvaShellState.gameUIShown = false;
}

void KorvaCallQuitHandler()
{
    KorvaShellState.renderingSuspended = true;
    KorvaAppController* controller = GetKorvaAppController();
    // Without a controller or a handler the process ends with status 0. The call below uses both,
    // so it relies on KorvaExitProcess not returning.
    if (controller == nullptr || !controller->quitHandler())
        KorvaExitProcess(0);
    controller->quitHandler()();
}

void AddLifeCycleObserver(ObjCObject* listener)
{
    static const LifeCycleSelector kPairs[] = {
        {"didFinishLaunching:", UIApplicationDidFinishLaunchingNotification},
        {"didBecomeActive:", UIApplicationDidBecomeActiveNotification},
        {"willResignActive:", UIApplicationWillResignActiveNotification},
        {"didEnterBackground:", UIApplicationDidEnterBackgroundNotification},
        {"willEnterForeground:", UIApplicationWillEnterForegroundNotification},
        {"willTerminate:", UIApplicationWillTerminateNotification},
    };
    if (listener == nullptr)
        return;
    for (const LifeCycleSelector& pair : kPairs)
    {
        // A listener may implement any subset of the selectors; those it does not answer are not
        // subscribed, so it is never sent a message it cannot handle.
        if (listener->RespondsToSelector(pair.selector))
            NSNotificationCenter::Default().AddObserver(listener, pair.selector, pair.notification, nullptr);
    }
}
