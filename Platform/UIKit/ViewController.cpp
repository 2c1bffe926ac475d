// View controllers and the interface's rotation: the device turns, the key
// window's root controller hears its rotation handlers, and the window and
// the controller's view take the turned size.
#include <cmath>
#include <cstdlib>
#include <utility>

#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/Device.h"

// Class() registers the default handlers under these names and RotateInterface performs them by
// the same constants, so the two sides cannot drift apart.
const char* const kUIViewWillTransitionToSize = "viewWillTransitionToSize:withTransitionCoordinator:";
const char* const kUIWillRotateToInterfaceOrientation = "willRotateToInterfaceOrientation:duration:";
const char* const kUIDidRotateFromInterfaceOrientation = "didRotateFromInterfaceOrientation:";

namespace
{
// 0 until the device is first turned or a rotation is first attempted; the attempt then fills in
// the interface's orientation.
int64_t s_DeviceOrientation = 0;

// The turn of an orientation from portrait, in degrees.
int AngleOf(int64_t orientation)
{
    switch (orientation)
    {
    case 2:
        return 180;
    case 3:
        return 90;
    case 4:
        return -90;
    default:
        return 0;
    }
}

// Takes the shorter way round by folding the difference into the range above -180 up to 180. From
// 4 to 2 it is 180 - (-90) = 270, which becomes -90; from 2 to 1 it is -180, which becomes 180.
CGAffineTransform RotationBetween(int64_t from, int64_t to)
{
    int degrees = AngleOf(to) - AngleOf(from);
    if (degrees > 180)
        degrees -= 360;
    else if (degrees <= -180)
        degrees += 360;
    constexpr double kPi = 3.14159265358979323846;
    const double radians = degrees * kPi / 180.0;
    CGAffineTransform t;
    t.a = std::cos(radians);
    t.b = std::sin(radians);
    t.c = -t.b;
    t.d = t.a;
    return t;
}

bool AtLeast80()
{
    const std::string version = UIKitDevice::GetSystemVersion();
    // atoi stops at the first character that is no digit, so "8.1" gives 8 and "10.0" gives 10.
    // Compared as text, "10.0" would sort before "8".
    return std::atoi(version.c_str()) >= 8;
}

// The window, its screen (the main one), the root controller's view and the
// application's orientation take the new interface orientation.
void ApplyOrientation(UIWindow& window, int64_t orientation)
{
    UIApplication& application = UIApplication::Shared();
    // Must be worked out before the new orientation is stored, or it would compare that
    // orientation with itself. 1 to 3 swaps the sides; 3 to 4 changes only the stored orientation.
    const bool turns =
        UIInterfaceOrientationIsPortrait(application.StatusBarOrientation()) != UIInterfaceOrientationIsPortrait(orientation);
    application.SetStatusBarOrientation(orientation);
    if (!turns)
        return;
    std::swap(window.bounds.width, window.bounds.height);
    // A window without a screen counts as being on the main one.
    if (window.screen == nullptr || window.screen == &UIScreen::Main())
    {
        UIRect& screen = UIScreen::Main().bounds;
        std::swap(screen.width, screen.height);
    }
    UIViewController* root = window.rootViewController;
    if (root != nullptr && root->view != nullptr)
        root->view->bounds = UIRect{0.0, 0.0, window.bounds.width, window.bounds.height};
}

// The system's layout pass after a size change: the root view lays out, then
// its controller hears it.
void LayoutRoot(UIViewController& root)
{
    if (root.view == nullptr)
        return;
    // Cleared before the pass, so a layout requested from within it stays marked for later.
    root.view->needsLayout = false;
    root.view->layoutSubviews();
    root.viewDidLayoutSubviews();
}

// Turns the interface through the root controller's rotation handlers.
void RotateInterface(UIWindow& window, UIViewController& root, int64_t orientation)
{
    // Read before ApplyOrientation overwrites it; both branches need the orientation being left.
    const int64_t from = UIApplication::Shared().StatusBarOrientation();
    if (AtLeast80())
    {
        // Lives on this stack frame, so a handler may queue blocks on it during the call but must
        // not keep the pointer.
        UIViewControllerTransitionCoordinator coordinator;
        coordinator.targetTransform = RotationBetween(from, orientation);
        UIViewControllerSizeTransition transition;
        const bool turns = UIInterfaceOrientationIsPortrait(from) != UIInterfaceOrientationIsPortrait(orientation);
        // The window still has its old bounds here, so the size to come is computed: 320 x 480
        // going from 1 to 3 announces 480 x 320.
        transition.width = turns ? window.bounds.height : window.bounds.width;
        transition.height = turns ? window.bounds.width : window.bounds.height;
        transition.coordinator = &coordinator;
        // The handler runs against the old size and queues its blocks. Animations then run with
        // the new bounds but before layout, completions after layout.
        root.PerformSelector(kUIViewWillTransitionToSize, &transition);
        ApplyOrientation(window, orientation);
        for (const std::function<void()>& animation : coordinator.animations)
            animation();
        LayoutRoot(root);
        for (const std::function<void()>& completion : coordinator.completions)
            completion();
    }
    else
    {
        // Older systems get a pair of calls instead: the first names the new orientation before
        // the sizes change, the second the previous one after layout.
        UIViewControllerRotation rotation{orientation, 0.3};
        root.PerformSelector(kUIWillRotateToInterfaceOrientation, &rotation);
        ApplyOrientation(window, orientation);
        LayoutRoot(root);
        int64_t previous = from;
        root.PerformSelector(kUIDidRotateFromInterfaceOrientation, &previous);
    }
    // Completions and the did-rotate handler run after the layout pass and may have asked for
    // another.
    if (root.view != nullptr)
        root.view->LayoutIfNeeded();
}

// UIViewController's own rotation handlers: nothing of the stand-in needs them.
void IgnoreRotation(ObjCObject*, void*)
{
}
} // namespace

bool UIInterfaceOrientationIsPortrait(int64_t orientation)
{
    // Values outside 1 to 4 also give false, so they count with the landscape ones in the turn
    // tests.
    return orientation == 1 || orientation == 2;
}

void UIViewControllerTransitionCoordinator::AnimateAlongsideTransition(std::function<void()> animation, std::function<void()> completion)
{
    // Empty functions are dropped here because RotateInterface calls each stored one unchecked,
    // and calling an empty std::function throws.
    if (animation)
        animations.push_back(std::move(animation));
    if (completion)
        completions.push_back(std::move(completion));
}

ObjCClass& UIViewController::Class()
{
    // The static's initializer registers the class and its methods once, on the first call.
    static ObjCClass& cls = []() -> ObjCClass&
    {
        ObjCClass& made = ObjCRegisterClass("UIViewController", "NSObject");
        made.AddMethod(kUIViewWillTransitionToSize, &IgnoreRotation);
        made.AddMethod(kUIWillRotateToInterfaceOrientation, &IgnoreRotation);
        made.AddMethod(kUIDidRotateFromInterfaceOrientation, &IgnoreRotation);
        // The phone's default mask, for classes whose answer is a slot.
        made.AddMethod("supportedInterfaceOrientations", [](ObjCObject*, void* mask) { *static_cast<int64_t*>(mask) = 26; });
        return made;
    }();
    return cls;
}

void UIViewController::CallSuper(ObjCObject* self, const char* selector, void* argument)
{
    // The lookup starts at UIViewController's own class, not at the class of self, so an override
    // that calls this does not reach itself again. A selector with no method there does nothing.
    if (ObjCMethodImp imp = Class().FindInstanceMethod(selector))
        imp(self, argument);
}

int64_t UIViewController::interfaceOrientation() const
{
    return UIApplication::Shared().StatusBarOrientation();
}

void UIViewController::AttemptRotationToDeviceOrientation()
{
    UIApplication& application = UIApplication::Shared();
    // Until it turns, the device is held as the interface first stands.
    if (s_DeviceOrientation == 0)
        s_DeviceOrientation = application.StatusBarOrientation();
    UIWindow* window = application.keyWindow;
    UIViewController* root = window != nullptr ? window->rootViewController : nullptr;
    const int64_t device = s_DeviceOrientation;
    // The range check also keeps the shift below within bits 1 to 4.
    if (root == nullptr || device < 1 || device > 4 || device == application.StatusBarOrientation())
        return;
    // Orientation n is allowed by bit n of the mask. The default 26 is 2 + 8 + 16, bits 1, 3 and
    // 4, so turning the device to 2 tests 26 & 4 = 0 and leaves the interface alone.
    if (!root->shouldAutorotate() || (root->supportedInterfaceOrientations() & (int64_t{1} << device)) == 0)
        return;
    RotateInterface(*window, *root, device);
}

void UIViewController::PresentViewController(UIViewController* controller)
{
    // A controller presents one other at a time; a second request is ignored until the first is
    // dismissed.
    if (controller == nullptr || presentedViewController != nullptr)
        return;
    // Both links are set before the appearance calls, so those can already follow them.
    presentedViewController = controller;
    controller->presentingViewController = this;
    controller->viewWillAppear(false);
    controller->viewDidAppear(false);
}

void UIViewController::DismissViewController()
{
    // Sent to the presented controller, the presenter dismisses it.
    UIViewController* presenter = presentingViewController != nullptr ? presentingViewController : this;
    UIViewController* dismissed = presenter->presentedViewController;
    if (dismissed == nullptr)
        return;
    // Will-disappear runs while the two are still linked, did-disappear after both links are cut.
    // The presenter is therefore free to present again from the latter.
    dismissed->viewWillDisappear(false);
    presenter->presentedViewController = nullptr;
    dismissed->presentingViewController = nullptr;
    dismissed->viewDidDisappear(false);
    // The transition delegate hears of the dismissal last, once the controller has been told it is
    // gone.
    if (dismissed->transitioningDelegate != nullptr)
        dismissed->transitioningDelegate->animationControllerForDismissedController(dismissed);
}

void UIWindow::SetRootViewController(UIViewController* controller)
{
    UIViewController* old = rootViewController;
    // Setting the same controller again must not repeat the appearance calls.
    if (old == controller)
        return;
    if (old != nullptr)
        old->viewWillDisappear(false);
    if (controller != nullptr)
        controller->viewWillAppear(false);
    // Stored before the orientation step, because ApplyOrientation resizes the view of the
    // window's current root.
    rootViewController = controller;
    if (controller != nullptr)
    {
        const int64_t mask = controller->supportedInterfaceOrientations();
        const int64_t current = UIApplication::Shared().StatusBarOrientation();
        // An interface orientation the new controller refuses is replaced by the lowest one it
        // allows, without the rotation handlers. With mask 24 and orientation 1, 24 & 2 is 0, and
        // the loop stops at 3. A mask with none of bits 1 to 4 changes nothing.
        if ((mask & (int64_t{1} << current)) == 0)
        {
            for (int64_t o = 1; o <= 4; ++o)
            {
                if ((mask & (int64_t{1} << o)) != 0)
                {
                    ApplyOrientation(*this, o);
                    break;
                }
            }
        }
        // The system lays out a view it starts to show.
        LayoutRoot(*controller);
        controller->viewDidAppear(false);
    }
    if (old != nullptr)
        old->viewDidDisappear(false);
}

void UIKitRotateDevice(int64_t orientation)
{
    // Kept even when the interface does not follow, so a later attempt can still turn to it once
    // the root controller allows it.
    s_DeviceOrientation = orientation;
    UIViewController::AttemptRotationToDeviceOrientation();
}

int64_t UIKitGetDeviceOrientation()
{
    return s_DeviceOrientation;
}

void UIKitResetOrientationForTests()
{
    // Back to 0, so the next attempt takes the interface's orientation as the device's again.
    s_DeviceOrientation = 0;
    UIApplication::Shared().SetStatusBarOrientation(0);
}
