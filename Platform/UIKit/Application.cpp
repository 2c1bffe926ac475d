/*
 * Runs the application's life cycle and keeps the view tree and the screen list behind it.
 * UIApplicationMain creates the delegate by class name, makes the launch calls, runs the main run
 * loop until Terminate stops it, then announces the end. In between, SendEvent passes state
 * changes to the delegate first and to the notification centre second. Views, windows and screens
 * refer to one another by plain pointers without owning them, so the destructors unhook what they
 * can. The application and the main screen are single objects, built on first use.
 */
#include "Platform/UIKit/Application.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/UIKit/ShortcutItems.h"

const char* const UIApplicationDidFinishLaunchingNotification = "UIApplicationDidFinishLaunchingNotification";
const char* const UIApplicationDidBecomeActiveNotification = "UIApplicationDidBecomeActiveNotification";
const char* const UIApplicationWillResignActiveNotification = "UIApplicationWillResignActiveNotification";
const char* const UIApplicationDidEnterBackgroundNotification = "UIApplicationDidEnterBackgroundNotification";
const char* const UIApplicationWillEnterForegroundNotification = "UIApplicationWillEnterForegroundNotification";
const char* const UIApplicationWillTerminateNotification = "UIApplicationWillTerminateNotification";
const char* const UIApplicationLaunchOptionsLocalNotificationKey = "UIApplicationLaunchOptionsLocalNotificationKey";
const char* const UIApplicationLaunchOptionsRemoteNotificationKey = "UIApplicationLaunchOptionsRemoteNotificationKey";

namespace
{
// UIView's constructor calls this for each new view, so the same name is registered again and
// again and must keep giving a usable class.
ObjCClass& UIKitClass(const char* name, const char* superclass)
{
    return ObjCRegisterClass(name, superclass);
}

// The shortcut handler's completion: nothing of the shell waits for it.
void IgnoreShortcutCompletion(bool)
{
}
} // namespace

UIView::UIView() : ObjCObject(&UIKitClass("UIView", "NSObject"))
{
}

// Detaches the view on both sides so that no pointer to it stays in the tree. The children are not
// deleted; they live on without a superview.
UIView::~UIView()
{
    RemoveFromSuperview();
    for (UIView* child : subviews)
        child->superview = nullptr;
}

// Appends the view as the last, frontmost child. It leaves its old parent first, so it is never in
// two lists, and adding a present child again moves it to the end: [a, b] plus a gives [b, a].
// Null and the view itself are ignored.
void UIView::AddSubview(UIView* view)
{
    if (view == nullptr || view == this)
        return;
    view->RemoveFromSuperview();
    view->superview = this;
    subviews.push_back(view);
}

void UIView::RemoveFromSuperview()
{
    if (superview == nullptr)
        return;
    std::vector<UIView*>& siblings = superview->subviews;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    superview = nullptr;
}

namespace
{
bool s_AnimationsEnabled = true;
} // namespace

// The end of the list is the front: bringing a forward in [a, b, c] gives [b, c, a]. A view that
// is not a direct child changes nothing.
void UIView::BringSubviewToFront(UIView* view)
{
    const auto found = std::find(subviews.begin(), subviews.end(), view);
    if (found == subviews.end())
        return;
    subviews.erase(found);
    subviews.push_back(view);
}

void UIView::SetAnimationsEnabled(bool enabled)
{
    s_AnimationsEnabled = enabled;
}

bool UIView::AreAnimationsEnabled()
{
    return s_AnimationsEnabled;
}

// Gives a new, parentless view that the caller must take care of. Only the bounds and the scale
// factor are copied, neither subviews nor drawn content.
UIView* UIView::SnapshotViewAfterScreenUpdates(bool)
{
    UIView* snapshot = new UIView();
    snapshot->bounds = bounds;
    snapshot->contentScaleFactor = contentScaleFactor;
    return snapshot;
}

void UIView::LayoutIfNeeded()
{
    if (!needsLayout)
        return;
    // Cleared before the call, so layoutSubviews can ask for another pass by setting it again, and
    // a nested LayoutIfNeeded returns at once.
    needsLayout = false;
    layoutSubviews();
}

UIWindow::UIWindow()
{
    // The UIView constructor has already set isa to its own class, so it is replaced here.
    isa = &UIKitClass("UIWindow", "UIView");
}

// The application holds the key window by plain pointer, which would dangle if it were not cleared
// here.
UIWindow::~UIWindow()
{
    UIApplication& application = UIApplication::Shared();
    if (application.keyWindow == this)
        application.keyWindow = nullptr;
}

// Only the key role moves; the window that had it before stays visible.
void UIWindow::MakeKeyAndVisible()
{
    visible = true;
    hidden = false;
    UIApplication::Shared().keyWindow = this;
}

UIViewController::UIViewController() : ObjCObject(&Class())
{
}

const char* const UIScreenDidConnectNotification = "UIScreenDidConnectNotification";
const char* const UIScreenDidDisconnectNotification = "UIScreenDidDisconnectNotification";

UIScreen& UIScreen::Main()
{
    static UIScreen screen;
    return screen;
}

namespace
{
// Starts with the main screen, which stays at index 0: Connect only appends and Disconnect refuses
// to remove it.
std::vector<UIScreen*>& ScreenList()
{
    static std::vector<UIScreen*> screens{&UIScreen::Main()};
    return screens;
}
} // namespace

const std::vector<UIScreen*>& UIScreen::Screens()
{
    // This is the live list, so a loop over it must not connect or disconnect screens.
    return ScreenList();
}

// Null or an already listed screen is ignored without a notification. The list changes before the
// post, so observers already find the new screen in it. The pointer is not owned: the screen must
// live until it is disconnected.
void UIScreen::Connect(UIScreen* screen)
{
    std::vector<UIScreen*>& screens = ScreenList();
    if (screen == nullptr || std::find(screens.begin(), screens.end(), screen) != screens.end())
        return;
    screens.push_back(screen);
    NSNotificationCenter::Default().Post(UIScreenDidConnectNotification, screen);
}

void UIScreen::Disconnect(UIScreen* screen)
{
    std::vector<UIScreen*>& screens = ScreenList();
    const auto it = std::find(screens.begin(), screens.end(), screen);
    // The built-in screen never goes.
    if (it == screens.end() || screen == &Main())
        return;
    // Removed before the post, so observers no longer see it in the list, though the pointer they
    // receive must still be valid.
    screens.erase(it);
    NSNotificationCenter::Default().Post(UIScreenDidDisconnectNotification, screen);
}

// An explicit mode counts only if both sides are positive. Otherwise the bounds are scaled up:
// 1024 by 768 at scale 2 gives 2048 by 1536.
UIScreenMode UIScreen::PreferredMode() const
{
    if (preferredMode.width > 0.0 && preferredMode.height > 0.0)
        return preferredMode;
    return UIScreenMode{bounds.width * scale, bounds.height * scale};
}

UIApplication& UIApplication::Shared()
{
    static UIApplication application;
    return application;
}

// The delegate is called before observers are notified. With no delegate the event is dropped
// entirely, notification included.
void UIApplication::SendEvent(UIApplicationEvent event)
{
    UIApplicationDelegate* delegate = m_Delegate;
    if (delegate == nullptr)
        return;
    const char* notification = nullptr;
    switch (event)
    {
    case UIApplicationEvent::Resign:
        delegate->applicationWillResignActive(*this);
        notification = UIApplicationWillResignActiveNotification;
        break;
    case UIApplicationEvent::Activate:
        delegate->applicationDidBecomeActive(*this);
        notification = UIApplicationDidBecomeActiveNotification;
        break;
    case UIApplicationEvent::Background:
        delegate->applicationDidEnterBackground(*this);
        notification = UIApplicationDidEnterBackgroundNotification;
        break;
    case UIApplicationEvent::Foreground:
        delegate->applicationWillEnterForeground(*this);
        notification = UIApplicationWillEnterForegroundNotification;
        break;
    // Leaves notification null, so only the delegate hears of a memory warning.
    case UIApplicationEvent::MemoryWarning:
        delegate->applicationDidReceiveMemoryWarning(*this);
        break;
    }
    if (notification != nullptr)
        NSNotificationCenter::Default().Post(notification, this);
}

// Hands the first item with this type to the delegate. True means that the delegate was called,
// not that the action finished, since the completion result is ignored.
bool UIApplication::ChooseShortcutItem(const std::string& type)
{
    if (m_Delegate == nullptr)
        return false;
    for (const UIKitShortcutItem& item : UIKitApplication::GetShortcutItems())
    {
        if (item.type == type)
        {
            m_Delegate->applicationPerformActionForShortcutItemCompletionHandler(*this, item, &IgnoreShortcutCompletion);
            return true;
        }
    }
    return false;
}

// Only stops the run loop. The delegate's terminate call and the notification follow in
// UIApplicationMain once Run returns.
void UIApplication::Terminate()
{
    NSRunLoop::Main().Stop();
}

int UIApplicationMain(int, char**, const char*, const char* delegateClassName)
{
    ObjCClass* cls = ObjCGetClass(delegateClassName);
    ObjCObject* made = cls != nullptr ? cls->CreateInstance() : nullptr;
    // The cast gives null for a null pointer too, so an unknown class, a failed creation and an
    // object that is no delegate all end in the one error exit below.
    UIApplicationDelegate* delegate = dynamic_cast<UIApplicationDelegate*>(made);
    if (delegate == nullptr)
    {
        std::fprintf(stderr, "UIApplicationMain: no application delegate class named '%s'\n",
                     delegateClassName != nullptr ? delegateClassName : "");
        delete made;
        std::exit(1);
    }
    UIApplication& application = UIApplication::Shared();
    // Must be set before SendEvent, which does nothing without a delegate.
    application.m_Delegate = delegate;
    NSNotificationCenter& center = NSNotificationCenter::Default();
    const std::any noOptions;
    delegate->applicationWillFinishLaunchingWithOptions(application, noOptions);
    delegate->applicationDidFinishLaunchingWithOptions(application, noOptions);
    center.Post(UIApplicationDidFinishLaunchingNotification, &application);
    // Activation comes after both launch calls and their notification, so the delegate is set up
    // before it becomes active.
    application.SendEvent(UIApplicationEvent::Activate);
    NSRunLoop::Main().Run();
    delegate->applicationWillTerminate(application);
    center.Post(UIApplicationWillTerminateNotification, &application);
    // The delegate lives as long as the process.
    return 0;
}

// A stored value other than 0 wins. Otherwise the main screen's shape decides: 750 by 1334 gives
// 1, 1334 by 750 gives 3, and a square counts as 1.
int64_t UIApplication::StatusBarOrientation() const
{
    if (m_StatusBarOrientation != 0)
        return m_StatusBarOrientation;
    const UIRect& screen = UIScreen::Main().bounds;
    return screen.height >= screen.width ? 1 : 3;
}

// Only records the URL in m_OpenedURLs. True means that a string was given, even an empty one, not
// that anything was opened.
bool UIApplication::OpenURL(const std::string* url)
{
    if (url == nullptr)
        return false;
    m_OpenedURLs.push_back(*url);
    return true;
}
