#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Platform/Foundation/ObjCRuntime.h"

struct UIKitShortcutItem;

// Stand-in for the platform's UI framework's application model: the shared
// application, its delegate, the application main and the view records the
// shell keeps (on Linux they hold geometry, never pixels). Main thread.

struct UIRect
{
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;
};

// An affine transform (a, b, c, d, tx, ty), as the platform's geometry kit
// has it.
struct CGAffineTransform
{
    double a = 1.0;
    double b = 0.0;
    double c = 0.0;
    double d = 1.0;
    double tx = 0.0;
    double ty = 0.0;
};

// A view: bounds in points, a content scale, a superview and subviews.
struct UIView : ObjCObject
{
    UIView();
    explicit UIView(ObjCClass* cls) : ObjCObject(cls) {}
    ~UIView() override;

    void AddSubview(UIView* view);
    void RemoveFromSuperview();
    // snapshotViewAfterScreenUpdates: a new view of the same bounds (no pixels
    // here); the caller owns it.
    UIView* SnapshotViewAfterScreenUpdates(bool afterUpdates);

    // setNeedsLayout / layoutIfNeeded: the layout runs when it was asked for.
    void SetNeedsLayout() { needsLayout = true; }
    void LayoutIfNeeded();
    // The view's own layout; the system calls it after a size change.
    virtual void layoutSubviews() {}

    UIRect bounds;
    CGAffineTransform transform;
    bool needsLayout = false;
    double contentScaleFactor = 1.0;
    // hidden, and whether the view is first responder (text editors).
    bool hidden = false;
    bool firstResponder = false;
    UIView* superview = nullptr;
    std::vector<UIView*> subviews;

    // bringSubviewToFront: the subview moves to the end of the list.
    void BringSubviewToFront(UIView* view);
    // setAnimationsEnabled: / areAnimationsEnabled, for every view.
    static void SetAnimationsEnabled(bool enabled);
    static bool AreAnimationsEnabled();
    bool multipleTouchEnabled = false;
    bool exclusiveTouch = false;
    bool isAccessibilityElement = false;
    uint64_t accessibilityTraits = 0;
    uint64_t autoresizingMask = 0;
};
// The trait of a view that takes touches directly.
constexpr uint64_t UIAccessibilityTraitAllowsDirectInteraction = 1ull << 13;

struct UIViewController;
struct UIScreen;

struct UIWindow : UIView
{
    UIWindow();
    ~UIWindow() override;
    // Shows the window and makes it the application's key window.
    void MakeKeyAndVisible();
    // setRootViewController:: the old controller disappears and the new one
    // appears; when the new one supports no orientation the interface is in,
    // the interface turns to the first it supports (1, 2, 3, 4), with no
    // rotation handlers called, and the window and the controller's view take
    // the turned size.
    void SetRootViewController(UIViewController* controller);
    UIViewController* rootViewController = nullptr;
    UIScreen* screen = nullptr;
    bool visible = false;
};

// Interface orientations: 1 portrait, 2 upside down, 3 and 4 landscape; the
// mask of orientation o is 1 << o.
bool UIInterfaceOrientationIsPortrait(int64_t orientation);

// What a size transition's coordinator gives: the transform from the old
// interface to the new, and the blocks to run alongside and after it.
struct UIViewControllerTransitionCoordinator
{
    CGAffineTransform targetTransform;
    void AnimateAlongsideTransition(std::function<void()> animation, std::function<void()> completion);
    std::vector<std::function<void()>> animations;
    std::vector<std::function<void()>> completions;
};

// The arguments of the rotation handler slots, by selector:
// "viewWillTransitionToSize:withTransitionCoordinator:" takes a
// UIViewControllerSizeTransition, "willRotateToInterfaceOrientation:duration:"
// a UIViewControllerRotation, "didRotateFromInterfaceOrientation:" an int64_t
// (the previous orientation).
struct UIViewControllerSizeTransition
{
    double width = 0.0;
    double height = 0.0;
    UIViewControllerTransitionCoordinator* coordinator = nullptr;
};
struct UIViewControllerRotation
{
    int64_t orientation = 0;
    double duration = 0.0;
};
extern const char* const kUIViewWillTransitionToSize;
extern const char* const kUIWillRotateToInterfaceOrientation;
extern const char* const kUIDidRotateFromInterfaceOrientation;

struct UIViewController;
// Told when a controller it delegates for is dismissed
// (animationControllerForDismissedController:; the default animation).
struct UIViewControllerTransitioningDelegate
{
    virtual ~UIViewControllerTransitioningDelegate() = default;
    virtual void animationControllerForDismissedController(UIViewController* /*dismissed*/) {}
};

// The stand-in classes' handler slots are the class "UIViewController"'s
// methods by selector (ObjCSetKnownInstanceMethod adds to or replaces them);
// the rotation handlers above are such slots, UIViewController's own doing
// nothing. The other answers are virtual.
struct UIViewController : ObjCObject
{
    UIViewController();
    explicit UIViewController(ObjCClass* cls) : ObjCObject(cls) {}
    // The class "UIViewController" with its rotation handler slots.
    static ObjCClass& Class();
    // Calls UIViewController's own method of the selector ("super").
    static void CallSuper(ObjCObject* self, const char* selector, void* argument);

    virtual bool shouldAutorotate() { return true; }
    // The phone's default: every orientation but upside down.
    virtual int64_t supportedInterfaceOrientations() { return 26; }
    virtual bool prefersStatusBarHidden() { return false; }
    virtual int64_t preferredStatusBarStyle() { return 0; }
    virtual void viewDidLayoutSubviews() {}
    virtual void viewWillAppear(bool /*animated*/) {}
    virtual void viewDidAppear(bool /*animated*/) {}
    virtual void viewWillDisappear(bool /*animated*/) {}
    virtual void viewDidDisappear(bool /*animated*/) {}
    // The orientation of the application's interface.
    int64_t interfaceOrientation() const;
    // attemptRotationToDeviceOrientation: when the device's orientation
    // differs from the interface's and the key window's root controller
    // autorotates and supports it, the interface turns through the root
    // controller's rotation handlers.
    static void AttemptRotationToDeviceOrientation();
    // presentViewController:animated:completion: and
    // dismissViewControllerAnimated:completion:, at once (no animation
    // runs here); the dismissed controller's transitioning delegate is told.
    void PresentViewController(UIViewController* controller);
    void DismissViewController();

    UIView* view = nullptr;
    UIViewController* presentedViewController = nullptr;
    UIViewController* presentingViewController = nullptr;
    UIViewControllerTransitioningDelegate* transitioningDelegate = nullptr;
    bool wantsFullScreenLayout = false;
};

// The device turned to the orientation (the event script's "F orient O"):
// the interface follows when the root controller allows it.
void UIKitRotateDevice(int64_t orientation);
// The device's orientation: 0 until the first rotation attempt, which takes
// the interface's.
int64_t UIKitGetDeviceOrientation();
// Forgets the device's and the interface's orientation (tests).
void UIKitResetOrientationForTests();

// A screen mode: its size in pixels.
struct UIScreenMode
{
    double width = 0.0;
    double height = 0.0;
};

// A screen: bounds in points, a scale and its modes. The main screen is
// 1024 x 768 pixels at scale 1 unless a host set others; tests connect and
// disconnect more (Connect/Disconnect post the notifications with the screen
// as object).
struct UIScreen
{
    static UIScreen& Main();
    // The screens list: the main screen first, then the connected ones in
    // connection order.
    static const std::vector<UIScreen*>& Screens();
    static void Connect(UIScreen* screen);
    static void Disconnect(UIScreen* screen);

    UIRect bounds{0.0, 0.0, 1024.0, 768.0};
    double scale = 1.0;
    // nativeScale: answered only when set (NaN is a possible answer).
    bool answersNativeScale = false;
    double nativeScale = 1.0;
    // The preferred mode; zero sizes mean bounds × scale.
    UIScreenMode preferredMode;
    UIScreenMode currentMode;
    // 0 scale, 1 inset, 2 none.
    int32_t overscanCompensation = 0;

    UIScreenMode PreferredMode() const;
};
extern const char* const UIScreenDidConnectNotification;
extern const char* const UIScreenDidDisconnectNotification;

class UIApplication;

// What the application tells its delegate, by selector (the C++ methods are
// the selector's words without colons). Launch options and URLs are given as
// they come; nil is an empty std::any.
class UIApplicationDelegate : public ObjCObject
{
public:
    explicit UIApplicationDelegate(ObjCClass* cls) : ObjCObject(cls) {}
    virtual bool applicationWillFinishLaunchingWithOptions(UIApplication&, const std::any& /*options*/) { return true; }
    virtual bool applicationDidFinishLaunchingWithOptions(UIApplication&, const std::any& /*options*/) { return true; }
    virtual void applicationDidBecomeActive(UIApplication&) {}
    virtual void applicationWillResignActive(UIApplication&) {}
    virtual void applicationDidEnterBackground(UIApplication&) {}
    virtual void applicationWillEnterForeground(UIApplication&) {}
    virtual void applicationDidReceiveMemoryWarning(UIApplication&) {}
    virtual void applicationWillTerminate(UIApplication&) {}
    virtual void applicationPerformActionForShortcutItemCompletionHandler(UIApplication&, const UIKitShortcutItem&, void (*)(bool)) {}
    // A local notification (a UILocalNotification) or a remote one's payload
    // (an NSObjectRef dictionary) that arrived while running.
    virtual void applicationDidReceiveLocalNotification(UIApplication&, const std::any& /*notification*/) {}
    virtual void applicationDidReceiveRemoteNotification(UIApplication&, const std::any& /*payload*/) {}
};

// Posted after the delegate method of the same event.
extern const char* const UIApplicationDidFinishLaunchingNotification;
extern const char* const UIApplicationDidBecomeActiveNotification;
extern const char* const UIApplicationWillResignActiveNotification;
extern const char* const UIApplicationDidEnterBackgroundNotification;
extern const char* const UIApplicationWillEnterForegroundNotification;
extern const char* const UIApplicationWillTerminateNotification;
extern const char* const UIApplicationLaunchOptionsLocalNotificationKey;
extern const char* const UIApplicationLaunchOptionsRemoteNotificationKey;

// The events the system sends a running application.
enum class UIApplicationEvent
{
    Resign,
    Activate,
    Background,
    Foreground,
    MemoryWarning,
};

class UIApplication
{
public:
    static UIApplication& Shared();

    UIApplicationDelegate* GetDelegate() const { return m_Delegate; }
    // Tests that drive a delegate without the application main.
    void SetDelegate(UIApplicationDelegate* delegate) { m_Delegate = delegate; }
    bool IsIdleTimerDisabled() const { return m_IdleTimerDisabled; }
    void SetIdleTimerDisabled(bool disabled) { m_IdleTimerDisabled = disabled; }
    bool IsIgnoringInteractionEvents() const { return m_IgnoringInteraction; }
    void SetIgnoringInteractionEvents(bool ignoring) { m_IgnoringInteraction = ignoring; }

    // The system's side: delivers the event to the delegate, then posts its
    // notification.
    void SendEvent(UIApplicationEvent event);
    // The home screen's choice of the installed shortcut item of that type;
    // false, telling nobody, when none of that type is installed.
    bool ChooseShortcutItem(const std::string& type);
    // Ends the run: the application main's run loop stops after its turn, and
    // the delegate hears applicationWillTerminate:.
    void Terminate();

    // openURL:: records the URL (null: a text that was no URL) and opens
    // nothing; false for null.
    bool OpenURL(const std::string* url);
    const std::vector<std::string>& GetOpenedURLs() const { return m_OpenedURLs; }
    UIWindow* keyWindow = nullptr;
    bool statusBarHidden = true;
    // The interface's orientation: the one set, else 1 while the main screen
    // is taller than wide and 3 otherwise.
    int64_t StatusBarOrientation() const;
    void SetStatusBarOrientation(int64_t orientation) { m_StatusBarOrientation = orientation; }

private:
    friend int UIApplicationMain(int, char**, const char*, const char*);
    UIApplicationDelegate* m_Delegate = nullptr;
    bool m_IgnoringInteraction = false;
    bool m_IdleTimerDisabled = false;
    int64_t m_StatusBarOrientation = 0;
    std::vector<std::string> m_OpenedURLs;
};

// Makes the delegate by its class name (the object runtime's registry; a class
// that makes no UIApplicationDelegate ends the process with a message), sends
// it application:willFinishLaunchingWithOptions:,
// application:didFinishLaunchingWithOptions: and applicationDidBecomeActive:,
// runs the main run loop until the run ends (Terminate), then sends
// applicationWillTerminate:. Returns 0.
int UIApplicationMain(int argc, char** argv, const char* principalClassName, const char* delegateClassName);
