#pragma once

#include <cstdint>

#include "Platform/UIKit/Application.h"

// The shell's root view controllers: the auto-rotating one and one per fixed
// orientation. They post their appearance and layout on the default
// notification center with the root controller as object, answer the status
// bar from the Info.plist (read once) and take their rotation handlers from
// KorvaInstallRotationHooks. Main thread.
struct KorvaViewControllerBase : UIViewController
{
    static constexpr const char* kClassName = "KorvaViewControllerBase";
    // init: installs the rotation handlers on the class KorvaViewControllerBase.
    KorvaViewControllerBase();

    bool shouldAutorotate() override { return true; }
    // "UIStatusBarHidden" (YES when absent), kept for the process.
    bool prefersStatusBarHidden() override;
    // 1 for "UIStatusBarStyleBlackOpaque" or "UIStatusBarStyleBlackTranslucent", else 0; kept.
    int64_t preferredStatusBarStyle() override;
    void viewDidLayoutSubviews() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

protected:
    explicit KorvaViewControllerBase(const char* className);
};

// The auto-rotating controller: every orientation the screen manager allows.
struct KorvaDefaultViewController : KorvaViewControllerBase
{
    KorvaDefaultViewController();
    // Fails an assertion unless automatic rotation is requested.
    int64_t supportedInterfaceOrientations() override;
};

// A controller of one orientation: its mask, and on appearing it tells the
// application delegate that orientation (updateAppOrientation:).
struct KorvaFixedOrientationViewController : KorvaViewControllerBase
{
    KorvaFixedOrientationViewController(const char* className, int64_t mask, int32_t orientation);
    int64_t supportedInterfaceOrientations() override { return m_Mask; }
    void viewWillAppear(bool animated) override;

private:
    int64_t m_Mask;
    int32_t m_Orientation;
};

struct KorvaPortraitOnlyViewController : KorvaFixedOrientationViewController
{
    KorvaPortraitOnlyViewController() : KorvaFixedOrientationViewController("KorvaPortraitOnlyViewController", 2, 1) {}
};
struct KorvaPortraitUpsideDownOnlyViewController : KorvaFixedOrientationViewController
{
    KorvaPortraitUpsideDownOnlyViewController() : KorvaFixedOrientationViewController("KorvaPortraitUpsideDownOnlyViewController", 4, 2) {}
};
struct KorvaLandscapeLeftOnlyViewController : KorvaFixedOrientationViewController
{
    KorvaLandscapeLeftOnlyViewController() : KorvaFixedOrientationViewController("KorvaLandscapeLeftOnlyViewController", 16, 4) {}
};
struct KorvaLandscapeRightOnlyViewController : KorvaFixedOrientationViewController
{
    KorvaLandscapeRightOnlyViewController() : KorvaFixedOrientationViewController("KorvaLandscapeRightOnlyViewController", 8, 3) {}
};

// The controller notifications (each value its name). "kKorvaViewWillLayoutSubviews"
// is for listeners only: nothing posts it.
extern const char* const kKorvaViewWillLayoutSubviews;
extern const char* const kKorvaViewDidLayoutSubviews;
extern const char* const kKorvaViewWillAppear;
extern const char* const kKorvaViewDidAppear;
extern const char* const kKorvaViewWillDisappear;
extern const char* const kKorvaViewDidDisappear;
extern const char* const kKorvaInterfaceWillChangeOrientation;
extern const char* const kKorvaInterfaceDidChangeOrientation;

// Registers the controllers' classes with their rotation handlers (the
// controller's class registration does, once).
void KorvaRegisterViewControllerClasses();

// Forgets the kept status-bar answers (tests that write another Info.plist).
void KorvaResetStatusBarAnswersForTests();
