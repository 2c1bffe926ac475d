// The controller's views: the game view, the root view controller and the
// window, as headless records until the surfaces and orientation issues give
// them their layers and rotation.
#include "Classes/KorvaAppController.h"

KorvaView::KorvaView()
{
    isa = &ObjCRegisterClass("KorvaView", "KorvaRenderingView");
}

KorvaView* KorvaAppController::createKorvaView()
{
    KorvaView* view = new KorvaView();
    view->bounds = UIScreen::Main().bounds;
    view->contentScaleFactor = UIScreen::Main().scale;
    return view;
}

void KorvaAppController::createUI()
{
    m_RootController.reset(createRootViewController());
    willStartWithViewController(m_RootController.get());
    m_Window->rootViewController = m_RootController.get();
    m_Window->MakeKeyAndVisible();
    // The splash screen and its activity indicator come with the periphery issue.
}

UIViewController* KorvaAppController::createRootViewController()
{
    return new UIViewController();
}

void KorvaAppController::willStartWithViewController(UIViewController* controller)
{
    m_RootView = m_KorvaView.get();
    if (controller != nullptr)
        controller->view = m_RootView;
}

void KorvaAppController::showGameUI()
{
    // The game view joins the window; its forced first frame comes with the
    // surfaces issue, so the display link's first tick runs the first frame.
    if (m_Window != nullptr && m_RootView != nullptr)
        m_Window->AddSubview(m_RootView);
    KorvaShellState.gameUIShown = true;
}
