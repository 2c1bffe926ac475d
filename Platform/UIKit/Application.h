#pragma once

#include <any>
#include <cstdint>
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

    UIRect bounds;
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
    void MakeKeyAndVisible()
    {
        visible = true;
        hidden = false;
    }
    UIViewController* rootViewController = nullptr;
    UIScreen* screen = nullptr;
    bool visible = false;
};

// The stand-in classes' handler slots are the class "UIViewController"'s
// methods by selector (ObjCSetKnownInstanceMethod adds to or replaces them).
struct UIViewController : ObjCObject
{
    UIViewController();
    explicit UIViewController(ObjCClass* cls) : ObjCObject(cls) {}
    UIView* view = nullptr;
    bool wantsFullScreenLayout = false;
};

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

private:
    friend int UIApplicationMain(int, char**, const char*, const char*);
    UIApplicationDelegate* m_Delegate = nullptr;
    bool m_IgnoringInteraction = false;
    bool m_IdleTimerDisabled = false;
    std::vector<std::string> m_OpenedURLs;
};

// Makes the delegate by its class name (the object runtime's registry; a class
// that makes no UIApplicationDelegate ends the process with a message), sends
// it application:willFinishLaunchingWithOptions:,
// application:didFinishLaunchingWithOptions: and applicationDidBecomeActive:,
// runs the main run loop until the run ends (Terminate), then sends
// applicationWillTerminate:. Returns 0.
int UIApplicationMain(int argc, char** argv, const char* principalClassName, const char* delegateClassName);
