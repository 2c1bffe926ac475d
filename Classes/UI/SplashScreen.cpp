/*
 * Builds the launch splash, keeps it in step with interface rotation and takes it down again, and
 * runs a separate loading indicator. KorvaPresentSplash clears any earlier splash and calls
 * create, which fills s_Flags from the Info.plist and the screen, makes the view, lets
 * updateOrientation choose its content and then turns it. The rotation handlers, the mask and the
 * image names later read the same s_Flags, so their answers mean something after create has run.
 * The handlers are plain functions that reach the view through s_Splash, which is null when no
 * splash is up.
 */
#include "Classes/UI/SplashScreen.h"

#include <cstdlib>
#include <vector>

#include "Classes/Korva/DisplayManager.h"
#include "Classes/KorvaAppController.h"
#include "Classes/UI/KorvaView.h"
#include "Classes/UI/OrientationSupport.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/UIKit/Device.h"

namespace
{
// Not an owner: it points at the object s_SplashOwned holds, and the splash's destructor clears
// it.
SplashScreen* s_Splash = nullptr;
std::unique_ptr<SplashScreen> s_SplashOwned;
std::unique_ptr<SplashScreenController> s_Controller;
std::unique_ptr<ActivityIndicator> s_Indicator;
// The window the splash was presented on.
UIWindow* s_SplashWindow = nullptr;

// The module's flags, computed by create:.
struct SplashFlags
{
    // The four orientation flags start as the Info.plist's list; create then narrows the landscape
    // ones for a splash that does not rotate.
    bool portrait = false;
    bool portraitUpsideDown = false;
    bool landscapeRight = false;
    bool landscapeLeft = false;
    bool rotating = false;
    bool launchNib = false;
    bool landscapeOnlyNib = false;
};
SplashFlags s_Flags;

bool IsPad()
{
    return UIKitDevice::GetUserInterfaceIdiom() == 1;
}

const char* NibName()
{
    switch (UIKitDevice::GetUserInterfaceIdiom())
    {
    case 0:
        return "LaunchScreen-iPhone";
    case 1:
        return "LaunchScreen-iPad";
    default:
        // Other idioms have no nib name, so updateOrientation goes on to the launch image.
        return nullptr;
    }
}

// The orientation the splash stands in when it does not rotate.
int32_t FixedSplashOrientation()
{
    return s_Flags.landscapeOnlyNib ? 3 : 1;
}

// The cap limits the suffix to the scales a device family has: scale 3 with cap 2 gives "@2x",
// with cap 3 "@3x". Scale 1 has no suffix.
std::string ScalePart(double scale, double cap)
{
    const double s = scale < cap ? scale : cap;
    if (s <= 1.0)
        return "";
    return s <= 2.0 ? "@2x" : "@3x";
}

// The launch image's file name for the screen and orientation.
std::string LaunchImageFileName(int32_t orientation)
{
    const UIScreen& screen = UIScreen::Main();
    const double w = screen.bounds.width;
    const double h = screen.bounds.height;
    const double s = screen.scale;
    std::string version = KorvaSystemVersion.atLeast70 ? "-700" : "";
    const std::string orientationPart = SplashOrientationSuffix(orientation);
    if (IsPad())
        return "LaunchImage" + version + orientationPart + ScalePart(s, 2.0) + "~ipad";
    std::string size;
    std::string scalePart = ScalePart(s, 3.0);
    // Both sides are compared because the long side may be the width or the height, depending on
    // how the screen stands.
    if (w == 568.0 || h == 568.0)
        size = "-568h";
    else if (w == 667.0 || h == 667.0)
    {
        // A 375 x 667 screen at scale 2 gives "LaunchImage-800-667h@2x". At scale 3 the name still
        // ends in "@2x".
        size = "-667h";
        version = "-800";
        if (s > 2.0)
            scalePart = "@2x";
    }
    else if (w == 736.0 || h == 736.0)
    {
        // This size rotates, so the name also has an orientation part: 414 x 736 at scale 3,
        // upright with portrait listed, gives "LaunchImage-800-Portrait-736h@3x".
        size = "-736h";
        version = "-800";
    }
    return "LaunchImage" + version + orientationPart + size + scalePart;
}

// Takes no orientation: the name depends on the idiom and the screen size alone. When it yields
// null, updateOrientation falls back to the file named by LaunchImageFileName.
std::shared_ptr<UIImage> CatalogLaunchImage()
{
    const UIScreen& screen = UIScreen::Main();
    const double w = screen.bounds.width;
    const double h = screen.bounds.height;
    if (IsPad())
        return UIImage::ImageNamed("LaunchImage~iPad");
    if (w == 568.0 || h == 568.0)
        return UIImage::ImageNamed("LaunchImage~568h");
    if (w == 667.0 || h == 667.0)
        return UIImage::ImageNamed("LaunchImage~667h");
    if (w == 736.0 || h == 736.0)
        return UIImage::ImageNamed("LaunchImage~736h");
    return UIImage::ImageNamed("LaunchImage");
}

// Rotation handlers of the splash controller: the rotating splash follows the
// interface, the fixed one is turned back to its own orientation.
void SplashWillRotate(ObjCObject* self, void* argument)
{
    const auto& rotation = *static_cast<UIViewControllerRotation*>(argument);
    // The content is changed before the turn, while a fixed splash waits for SplashDidRotate to
    // undo the turn once the interface has made it.
    if (s_Flags.rotating && s_Splash != nullptr)
        s_Splash->updateOrientation(KorvaToUIOrientation(static_cast<int32_t>(rotation.orientation)));
    UIViewController::CallSuper(self, kUIWillRotateToInterfaceOrientation, argument);
}

void SplashDidRotate(ObjCObject* self, void* argument)
{
    if (!s_Flags.rotating && s_Splash != nullptr)
        KorvaApplyOrientationToView(static_cast<UIViewController*>(self), s_Splash, FixedSplashOrientation());
    UIViewController::CallSuper(self, kUIDidRotateFromInterfaceOrientation, argument);
}

void SplashSizeTransition(ObjCObject* self, void* argument)
{
    auto& controller = *static_cast<UIViewController*>(self);
    auto& transition = *static_cast<UIViewControllerSizeTransition*>(argument);
    const KorvaAffineTransform transform =
        transition.coordinator != nullptr ? transition.coordinator->targetTransform : KorvaAffineTransform{};
    // The coordinator gives a rotation, not an orientation, so the target is worked out from where
    // the controller stands now: from 1, a turn of 90 degrees leads to 3. Without a coordinator
    // the transform is identity and the target is the current orientation.
    const int32_t target = OrientationAfterTransform(KorvaControllerOrientation(&controller), transform);
    if (s_Flags.rotating && s_Splash != nullptr)
        s_Splash->updateOrientation(target);
    // s_Splash is tested when the completion runs, not when it is made, because the splash can be
    // dismissed during the animation. Without a coordinator it runs at once.
    auto completion = [&controller]
    {
        if (!s_Flags.rotating && s_Splash != nullptr)
            KorvaApplyOrientationToView(&controller, s_Splash, FixedSplashOrientation());
    };
    if (transition.coordinator != nullptr)
        transition.coordinator->AnimateAlongsideTransition(nullptr, completion);
    else
        completion();
    UIViewController::CallSuper(self, kUIViewWillTransitionToSize, argument);
}
} // namespace

void KorvaRegisterSplashClasses()
{
    // Both temporaries are gone at the end of their statements; what remains is the effect of
    // their constructors, ahead of their class names being given as superclasses below.
    UIImageView();
    UIActivityIndicatorView(0);
    ObjCRegisterClass("SplashScreen", "UIImageView");
    ObjCRegisterClass("ActivityIndicator", "UIActivityIndicatorView");
    KorvaRegisterViewControllerClasses();
    ObjCClass& controller = ObjCRegisterClass("SplashScreenController", KorvaViewControllerBase::kClassName);
    KorvaInstallRotationHooks(&controller, &SplashWillRotate, &SplashDidRotate, &SplashSizeTransition);
}

SplashScreen::SplashScreen(const UIRect& frame)
{
    // Set after the base constructor has run, so that the object ends up with its own class and
    // not the image view's.
    isa = &ObjCRegisterClass("SplashScreen", "UIImageView");
    bounds = UIRect{0.0, 0.0, frame.width, frame.height};
}

SplashScreen::~SplashScreen()
{
    FreeSubviews();
    // Another splash may already be the current one, so the pointer is cleared just when it means
    // this object.
    if (s_Splash == this)
        s_Splash = nullptr;
}

SplashScreen* SplashScreen::Instance()
{
    return s_Splash;
}

void SplashScreen::updateOrientation(int32_t orientation)
{
    const double scale = KorvaGetScreenScale(UIScreen::Main());
    // Bounds are in points and the surface size in pixels: 320 x 568 at scale 2 is reported as 640
    // x 1136. This comes before the nib's early return, so the size is reported for either kind of
    // content.
    OnSurfaceSizeChanged(static_cast<uint32_t>(bounds.width * scale), static_cast<uint32_t>(bounds.height * scale), orientation);
    const char* nib = NibName();
    // Three things must hold: the idiom has a nib name, the Info.plist names that nib on 8.0 or
    // later, and the bundle contains it. Otherwise the launch image is used.
    if (nib != nullptr && s_Flags.launchNib && !MainBundle::PathForResource(nib, "nib").empty())
    {
        if (m_XibView == nullptr)
        {
            m_XibView.reset(UIKitLoadNibNamed(nib));
            AddSubview(m_XibView.get());
        }
        return;
    }
    std::shared_ptr<UIImage> image = KorvaSystemVersion.atLeast70 ? CatalogLaunchImage() : nullptr;
    if (image == nullptr)
        image = UIImage::ImageWithContentsOfFile(MainBundle::PathForResource(LaunchImageFileName(orientation).c_str(), "png"));
    // The image view is reused, so repeated turns swap the picture and do not stack subviews.
    if (m_ImageView != nullptr)
        m_ImageView->image = image;
    else
    {
        m_ImageView = std::make_unique<UIImageView>(image);
        AddSubview(m_ImageView.get());
    }
}

void SplashScreen::layoutSubviews()
{
    // The nib's view takes precedence over the image view. Before the first updateOrientation, and
    // after FreeSubviews, both are null and there is nothing to lay out.
    UIView* shown = m_XibView != nullptr ? m_XibView.get() : m_ImageView.get();
    if (shown != nullptr)
        shown->bounds = bounds;
}

// A second call finds both pointers empty and does nothing, which happens when KorvaDismissSplash
// frees them and the destructor follows.
void SplashScreen::FreeSubviews()
{
    m_ImageView.reset();
    m_XibView.reset();
}

SplashScreenController::SplashScreenController() : KorvaViewControllerBase("SplashScreenController")
{
    KorvaInstallRotationHooks(isa, &SplashWillRotate, &SplashDidRotate, &SplashSizeTransition);
}

SplashScreenController::~SplashScreenController()
{
    // The splash belongs to s_SplashOwned, so the controller gives up its pointer to it here.
    if (view != nullptr && view == s_Splash)
        view = nullptr;
}

SplashScreenController* SplashScreenController::Instance()
{
    return s_Controller.get();
}

void SplashScreenController::create(UIWindow* window)
{
    // Starts from cleared flags, since the loop below can set a flag but not unset one left by an
    // earlier splash.
    s_Flags = SplashFlags{};
    if (const std::unique_ptr<PropertyList> info = MainBundle::ReadInfoDictionary())
    {
        const PropertyList::Node orientations = info->Root()["UISupportedInterfaceOrientations"];
        for (size_t i = 0; i < orientations.ArraySize(); ++i)
        {
            std::string name;
            if (!orientations.At(i).GetString(name))
                continue;
            s_Flags.portrait = s_Flags.portrait || name == "UIInterfaceOrientationPortrait";
            s_Flags.portraitUpsideDown = s_Flags.portraitUpsideDown || name == "UIInterfaceOrientationPortraitUpsideDown";
            s_Flags.landscapeRight = s_Flags.landscapeRight || name == "UIInterfaceOrientationLandscapeRight";
            s_Flags.landscapeLeft = s_Flags.landscapeLeft || name == "UIInterfaceOrientationLandscapeLeft";
        }
    }
    const UIScreen& screen = UIScreen::Main();
    // Pads and 736-point screens rotate their splash; on other screens it stays in
    // FixedSplashOrientation.
    s_Flags.rotating = IsPad() || screen.bounds.width == 736.0 || screen.bounds.height == 736.0;
    std::string storyboard;
    MainBundle::GetInfoString("UILaunchStoryboardName", storyboard);
    s_Flags.launchNib = KorvaSystemVersion.atLeast80 && storyboard == (IsPad() ? "LaunchScreen-iPad" : "LaunchScreen-iPhone");
    s_Flags.landscapeOnlyNib = s_Flags.launchNib && !s_Flags.portrait && !s_Flags.portraitUpsideDown;

    s_SplashOwned = std::make_unique<SplashScreen>(screen.bounds);
    // Assigned after the owner: replacing an earlier splash runs its destructor, which would clear
    // the pointer.
    s_Splash = s_SplashOwned.get();
    s_Splash->contentScaleFactor = screen.scale;
    // 18 is UIKit's flexible width (2) plus flexible height (16), so a rotating splash follows its
    // window's size.
    if (s_Flags.rotating)
        s_Splash->autoresizingMask = 18;
    else
    {
        // A fixed splash keeps one family of orientations, and portrait wins: portrait listed with
        // both landscapes leaves a mask of 2.
        if (s_Flags.portrait || s_Flags.portraitUpsideDown)
            s_Flags.landscapeRight = s_Flags.landscapeLeft = false;
        // With a launch nib and both landscapes listed, the mask becomes 8, the bit of orientation
        // 3, which is also what FixedSplashOrientation returns for a landscape nib.
        if (s_Flags.landscapeRight && s_Flags.launchNib)
            s_Flags.landscapeLeft = false;
    }
    view = s_Splash;
    wantsFullScreenLayout = true;
    if (window != nullptr)
    {
        window->AddSubview(s_Splash);
        // The splash turns its own view (below): the interface stays as it stands.
        window->rootViewController = this;
        // Done after the root controller is set, so the splash ends on top whatever that
        // assignment adds to the window.
        window->BringSubviewToFront(s_Splash);
    }
    const int32_t orientation = KorvaToUIOrientation(static_cast<int32_t>(interfaceOrientation()));
    // Runs before the view is turned, so the surface size is taken from the bounds as the screen
    // gave them.
    s_Splash->updateOrientation(orientation);
    // For a rotating splash on 8.0 and later this is the controller's own orientation, so the
    // transform comes out as identity.
    KorvaApplyOrientationToView(this, s_Splash, s_Flags.rotating ? orientation : FixedSplashOrientation());
}

int64_t SplashScreenController::supportedInterfaceOrientations()
{
    // The bit is 1 << orientation: 2, 4, 8 and 16 for 1 to 4. The answer follows the flags as
    // create narrowed them.
    int64_t mask = 0;
    mask |= s_Flags.portrait ? 2 : 0;
    mask |= s_Flags.portraitUpsideDown ? 4 : 0;
    mask |= s_Flags.landscapeRight ? 8 : 0;
    mask |= s_Flags.landscapeLeft ? 16 : 0;
    return mask;
}

ActivityIndicator::ActivityIndicator(int64_t indicatorStyle) : UIActivityIndicatorView(indicatorStyle)
{
    isa = &ObjCRegisterClass("ActivityIndicator", "UIActivityIndicatorView");
}

void ActivityIndicator::show(UIView* parent)
{
    // The parent is kept but not owned, and layoutSubviews reads it later, so it must outlive the
    // indicator. With a null parent the animation starts without a place on screen.
    _parent = parent;
    if (parent != nullptr)
        parent->AddSubview(this);
    StartAnimating();
}

void ActivityIndicator::layoutSubviews()
{
    if (_parent == nullptr)
        return;
    // Read again at each layout, so the indicator stays centred when the parent changes size: 320
    // x 568 gives 160, 284.
    centerX = _parent->bounds.width * 0.5;
    centerY = _parent->bounds.height * 0.5;
}

std::string SplashOrientationSuffix(int32_t orientation)
{
    if (!s_Flags.rotating)
        return "";
    const bool portrait = s_Flags.portrait || s_Flags.portraitUpsideDown;
    const bool landscape = s_Flags.landscapeRight || s_Flags.landscapeLeft;
    if ((orientation == 1 || orientation == 2) && portrait)
        return "-Portrait";
    if ((orientation == 3 || orientation == 4) && landscape)
        return "-Landscape";
    // The interface stands in a direction the Info.plist does not list, so the listed one is used:
    // orientation 3 with portrait alone gives "-Portrait".
    return portrait ? "-Portrait" : "-Landscape";
}

void KorvaPresentSplash(UIWindow* window)
{
    // Comes first because dismissing also clears s_SplashWindow, which is set next for the later
    // dismissal.
    KorvaDismissSplash();
    s_SplashWindow = window;
    s_Controller = std::make_unique<SplashScreenController>();
    s_Controller->create(window);
}

// Takes apart from the outside in: view off the window, controller off the window, then the
// controller and last the splash it pointed to. Does nothing harmful to repeat, as the pointers
// end up null; the loading indicator is left running.
void KorvaDismissSplash()
{
    if (s_Splash != nullptr)
    {
        s_Splash->RemoveFromSuperview();
        s_Splash->FreeSubviews();
    }
    if (s_Controller != nullptr)
    {
        // The window lets go of the splash controller before it goes.
        if (s_SplashWindow != nullptr && s_SplashWindow->rootViewController == s_Controller.get())
            s_SplashWindow->rootViewController = nullptr;
        s_Controller->view = nullptr;
    }
    s_Controller.reset();
    s_SplashOwned.reset();
    s_Splash = nullptr;
    s_SplashWindow = nullptr;
}

void KorvaStartLoadingIndicator(UIView* parent, int64_t style)
{
    // While an indicator exists, another start is ignored even with a different parent or style;
    // KorvaStopLoadingIndicator has to come first.
    if (s_Indicator != nullptr || style < 0)
        return;
    s_Indicator = std::make_unique<ActivityIndicator>(style);
    s_Indicator->contentScaleFactor = UIScreen::Main().scale;
    s_Indicator->show(parent);
}

void KorvaStopLoadingIndicator()
{
    if (s_Indicator == nullptr)
        return;
    s_Indicator->StopAnimating();
    // Taken off its parent before it is destroyed, so the parent is not left holding it.
    s_Indicator->RemoveFromSuperview();
    s_Indicator.reset();
}

ActivityIndicator* KorvaGetLoadingIndicator()
{
    return s_Indicator.get();
}

int64_t KorvaGetLoadingIndicatorStyle()
{
    const std::unique_ptr<PropertyList> info = MainBundle::ReadInfoDictionary();
    if (info == nullptr)
        return -1;
    const PropertyList::Node node = info->Root()["Korva_LoadingActivityIndicatorStyle"];
    int64_t style = -1;
    if (node.GetInteger(style))
        return style;
    std::string text;
    // The style may also be written as text: "2" gives 2, and text without leading digits gives 0.
    // A result of -1 makes KorvaStartLoadingIndicator do nothing.
    if (node.GetString(text))
        return std::strtoll(text.c_str(), nullptr, 10);
    return -1;
}
