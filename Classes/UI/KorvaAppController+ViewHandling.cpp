// The controller's views: the game view, the root view controller and the
// window, and the first shown frame.
#include "Classes/Korva/EngineGlue.h"
#include "Classes/Korva/ObjCRuntime.h"
#include "Classes/KorvaAppController.h"
#include "Classes/UI/SplashScreen.h"

namespace
{
const char kViewHandlingSource[] = "Classes/UI/KorvaAppController+ViewHandling";
} // namespace

// Gives a new view that the caller must own.
KorvaView* KorvaAppController::createKorvaView()
{
    return KorvaView::initFromMainScreen();
}

void KorvaAppController::createUI()
{
    if (m_KorvaView == nullptr)
        KorvaAssertionFailure("_korvaView should be inited at this point", kViewHandlingSource);
    if (m_Window == nullptr)
        KorvaAssertionFailure("_window should be inited at this point", kViewHandlingSource);
    // The member is set before willStartWithViewController, which ignores its argument and reads
    // m_RootController. That call also sets m_RootView, so the check on it can only come
    // afterwards.
    m_RootController = createRootViewController();
    willStartWithViewController(m_RootController);
    if (m_RootView == nullptr)
        KorvaAssertionFailure("_rootView  should be inited at this point", kViewHandlingSource);
    if (m_RootController == nullptr)
        KorvaAssertionFailure("_rootController should be inited at this point", kViewHandlingSource);
    m_Window->MakeKeyAndVisible();
    KorvaPresentSplash(m_Window.get());
    KorvaStartLoadingIndicator(SplashScreen::Instance(), KorvaGetLoadingIndicatorStyle());
    // Animations stay off through loading, and showGameUI turns them on again.
    UIView::SetAnimationsEnabled(false);
}

void KorvaAppController::willStartWithViewController(UIViewController*)
{
    // The sum of UIKit's flexible-width bit, 2, and flexible-height bit, 16.
    constexpr uint64_t kFlexibleWidthAndHeight = 18;
    m_KorvaView->contentScaleFactor = KorvaGetScreenScale(UIScreen::Main());
    m_KorvaView->autoresizingMask = kFlexibleWidthAndHeight;
    m_RootView = m_KorvaView.get();
    if (m_RootController != nullptr)
    {
        m_RootController->view = m_RootView;
        m_RootController->wantsFullScreenLayout = true;
    }
}

void KorvaAppController::showGameUI()
{
    KorvaDismissSplash();
    // Runs while gameUIShown is still false, so the re-creation renders no frame of its own. The
    // frame is run below, once the view is in the window and the flag is set.
    m_KorvaView->recreateGLESSurface();
    m_Window->AddSubview(m_RootView);
    m_Window->SetRootViewController(m_RootController);
    m_Window->BringSubviewToFront(m_RootView);
    KorvaShellState.gameUIShown = true;
    // The engine renders into the final surface at once; that frame is not
    // presented, the repaint's is.
    KorvaRunUnpresentedFrame();
    // The order matters: the unpresented frame fills the new surface first, and this repaint is
    // the first one that may show.
    if (KorvaShellRunsOwnFrames())
        repaint();
    UIView::SetAnimationsEnabled(true);
}
