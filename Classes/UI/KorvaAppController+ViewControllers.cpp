// The controller's root view controllers and the interface's orientation:
// the engine's requests applied at the next repaint, the fixed and the
// auto-rotating controllers swapped as the root.
#include "Classes/Korva/ObjCRuntime.h"
#include "Classes/Korva/ScreenManagerIPhone.h"
#include "Classes/KorvaAppController.h"
#include "Classes/UI/Keyboard/Keyboard.h"
#include "Classes/UI/KorvaViewControllerBase.h"
#include "Classes/UI/OrientationSupport.h"
#include "Platform/QuartzCore/Layers.h"

namespace
{
const char kViewControllersSource[] = "Classes/UI/KorvaAppController+ViewHandling";
} // namespace

// The caller owns the result and keeps it in slot 0 of m_ViewControllerForOrientation.
UIViewController* KorvaAppController::createAutorotatingKorvaViewController()
{
    return new KorvaDefaultViewController();
}

// Gives a new controller that the caller must own. The default case returns no value, so it relies
// on KorvaAssertionFailure not coming back.
UIViewController* KorvaAppController::createKorvaViewControllerForOrientation(int32_t orientation)
{
    switch (orientation)
    {
    case 1:
        return new KorvaPortraitOnlyViewController();
    case 2:
        return new KorvaPortraitUpsideDownOnlyViewController();
    case 3:
        return new KorvaLandscapeRightOnlyViewController();
    case 4:
        return new KorvaLandscapeLeftOnlyViewController();
    default:
        KorvaAssertionFailure("bad UIInterfaceOrientation provided", kViewControllersSource);
    }
}

UIViewController* KorvaAppController::createRootViewControllerForOrientation(int32_t orientation)
{
    // The check comes before the indexing. Slot 0 belongs to the auto-rotating controller, so an
    // orientation of 0 must not get through and be cached there.
    if (orientation < 1 || orientation > 4)
        KorvaAssertionFailure("Bad UIInterfaceOrientation provided", kViewControllersSource);
    // Each fixed controller is made on first use and then kept, so asking again for the same
    // orientation gives the same pointer and m_RootController can be compared by address.
    std::unique_ptr<UIViewController>& slot = m_ViewControllerForOrientation[orientation];
    if (slot == nullptr)
        slot.reset(createKorvaViewControllerForOrientation(orientation));
    return slot.get();
}

UIViewController* KorvaAppController::createRootViewController()
{
    UIViewController* chosen = nullptr;
    // With auto-rotation the controller comes from slot 0. Otherwise the effective orientation
    // picks one of slots 1 to 4.
    if (IsAutorotationRequested())
    {
        if (m_ViewControllerForOrientation[0] == nullptr)
            m_ViewControllerForOrientation[0].reset(createAutorotatingKorvaViewController());
        chosen = m_ViewControllerForOrientation[0].get();
    }
    else
    {
        // Neither a request nor a report yet (a host that started no engine):
        // the interface's own orientation, so the root turns nothing.
        int32_t orientation = KorvaToUIOrientation(GetEffectiveOrientation());
        if (orientation == 0)
            orientation = static_cast<int32_t>(UIApplication::Shared().StatusBarOrientation());
        chosen = createRootViewControllerForOrientation(orientation);
    }
    // Holds only until an orientation is first recorded. The app then takes the chosen
    // controller's orientation, so later changes have a known start to turn from.
    if (m_CurOrientation == 0)
        updateAppOrientation(KorvaToUIOrientation(KorvaControllerOrientation(chosen)));
    return chosen;
}

// Follows the chain of presented controllers from the window's root to its end. The result is null
// without a window or a root.
UIViewController* KorvaAppController::topMostController()
{
    UIViewController* top = m_Window != nullptr ? m_Window->rootViewController : nullptr;
    while (top != nullptr && top->presentedViewController != nullptr)
        top = top->presentedViewController;
    return top;
}

void KorvaAppController::transitionToViewController(UIViewController* controller)
{
    // Must run before m_RootController is overwritten, because the old root is read from it. The
    // view leaves the old controller before the new one takes it, so two controllers do not hold
    // it at once.
    willTransitionToViewController(controller, m_RootController);
    m_RootController = controller;
    if (m_Window != nullptr)
        m_Window->SetRootViewController(controller);
    // The layout compares the view's bounds with the last reported size and marks the surface for
    // re-creation. The didRotate that follows in orientInterface acts on that mark.
    if (m_RootView != nullptr)
        m_RootView->layoutSubviews();
}

void KorvaAppController::willTransitionToViewController(UIViewController* to, UIViewController* from)
{
    if (from != nullptr)
        from->view = nullptr;
    if (to != nullptr)
        to->view = m_RootView;
}

void KorvaAppController::updateAppOrientation(int32_t orientation)
{
    m_CurOrientation = orientation;
    if (m_KorvaView != nullptr)
    {
        // A previous orientation of 0 tells the view to take the new one as it is, not to apply a
        // turn to its content orientation.
        m_KorvaView->willRotateToOrientation(orientation, 0);
        m_KorvaView->didRotate();
    }
}

void KorvaAppController::interfaceWillChangeOrientationTo(int32_t orientation)
{
    // The old value is saved before the member changes, because the view needs both ends to work
    // out the turn.
    const auto old = static_cast<int32_t>(m_CurOrientation);
    m_CurOrientation = orientation;
    if (m_KorvaView != nullptr)
        m_KorvaView->willRotateToOrientation(orientation, old);
}

void KorvaAppController::interfaceDidChangeOrientationFrom(int32_t)
{
    if (m_KorvaView != nullptr)
        m_KorvaView->didRotate();
}

void KorvaAppController::orientInterface(int32_t orientation)
{
    // An equal orientation is not enough to stop here: if the auto-rotating controller is still
    // the root, it must be swapped for the fixed one even though nothing turns.
    if (orientation == m_CurOrientation && m_RootController != m_ViewControllerForOrientation[0].get())
        return;
    // The graphics device is told before the layout and the surface change, and only once the game
    // view has been shown.
    if (KorvaShellState.gameUIShown)
        NotifyGfxDeviceBeforeOrientation();
    // Start and finish enclose the whole swap, so a hide from the system in between does not close
    // an open keyboard.
    KeyboardDelegate::StartReorientation();
    CATransaction::Begin();
    // Read before interfaceWillChangeOrientationTo, which overwrites m_CurOrientation. The
    // transition then lays out the view, and only after that may the did-change step re-create the
    // surface.
    const auto old = static_cast<int32_t>(m_CurOrientation);
    interfaceWillChangeOrientationTo(orientation);
    transitionToViewController(createRootViewControllerForOrientation(orientation));
    interfaceDidChangeOrientationFrom(old);
    UIApplication::Shared().SetStatusBarOrientation(orientation);
    CATransaction::Commit();
    KeyboardDelegate::FinishReorientation();
}

void KorvaAppController::checkOrientationRequest()
{
    if (!IsOrientationChangeRequested())
        return;
    if (IsAutorotationRequested())
    {
        // If the auto-rotating controller is already the root there is nothing to swap, and the
        // request is just cleared below.
        if (m_RootController != m_ViewControllerForOrientation[0].get())
        {
            transitionToViewController(createRootViewController());
            KorvaAttemptRotationToDeviceOrientation();
        }
    }
    else
        orientKorva(KorvaToUIOrientation(GetEffectiveOrientation()));
    // Cleared last, because the steps above still read the requested state.
    ClearOrientationRequest();
}
