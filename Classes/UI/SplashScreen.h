#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Classes/UI/KorvaViewControllerBase.h"
#include "Platform/UIKit/ImageView.h"

// The launch splash the window shows from createUI until the game is shown:
// the launch-screen nib the Info.plist names, else the launch image for the
// screen, in the orientations the Info.plist allows, with an optional
// activity indicator over it. Main thread; one splash, one controller and one
// indicator at a time.

struct SplashScreen : UIImageView
{
    SplashScreen(const UIRect& frame);
    ~SplashScreen() override;
    // The splash shown, or null.
    static SplashScreen* Instance();

    // Reports the splash's size to the screen manager, then shows the nib
    // (once) or the launch image of the orientation.
    void updateOrientation(int32_t orientation);
    void layoutSubviews() override;
    void FreeSubviews();

    UIView* xibView() const { return m_XibView.get(); }
    UIImageView* imageView() const { return m_ImageView.get(); }

private:
    std::unique_ptr<UIImageView> m_ImageView;
    std::unique_ptr<UIView> m_XibView;
};

struct SplashScreenController : KorvaViewControllerBase
{
    SplashScreenController();
    ~SplashScreenController() override;
    static SplashScreenController* Instance();

    // Reads the Info.plist's orientations and the launch nib, makes the
    // splash over the window and turns it.
    void create(UIWindow* window);
    bool shouldAutorotate() override { return true; }
    int64_t supportedInterfaceOrientations() override;
};

struct ActivityIndicator : UIActivityIndicatorView
{
    explicit ActivityIndicator(int64_t style);
    // Keeps the parent, shows itself on it and starts animating.
    void show(UIView* parent);
    // Centred on the parent.
    void layoutSubviews() override;

private:
    UIView* _parent = nullptr;
};

// Makes a new splash controller (replacing any) over the window.
void KorvaPresentSplash(UIWindow* window);
// Removes the splash view and drops it with its controller.
void KorvaDismissSplash();
// A new indicator on the parent unless one exists or the style is negative.
void KorvaStartLoadingIndicator(UIView* parent, int64_t style);
void KorvaStopLoadingIndicator();
// The indicator shown, or null.
ActivityIndicator* KorvaGetLoadingIndicator();
// The launch image's orientation part: empty unless the splash rotates.
std::string SplashOrientationSuffix(int32_t orientation);
// Registers the splash's classes with the controller's rotation handlers
// (the controller's class registration does, once).
void KorvaRegisterSplashClasses();
// The Info.plist's "Korva_LoadingActivityIndicatorStyle", -1 when absent.
int64_t KorvaGetLoadingIndicatorStyle();
