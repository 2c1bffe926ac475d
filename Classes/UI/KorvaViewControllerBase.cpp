/*
 * Turns UIKit's rotation, appearance and layout callbacks into calls on the app controller and the
 * keyboard, and into notifications. A rotation arrives either as a will/did pair or as one size
 * transition with a completion. Both ways start and finish the keyboard's reorientation and switch
 * animations back on at the end. The handlers are installed on the base class, which therefore has
 * to be registered first. Status-bar answers are read from the Info dictionary once and then
 * shared by all controllers.
 */
#include "Classes/UI/KorvaViewControllerBase.h"

#include <string>

#include "Classes/Korva/ObjCRuntime.h"
#include "Classes/KorvaAppController.h"
#include "Classes/UI/Keyboard/Keyboard.h"
#include "Classes/UI/OrientationSupport.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/PropertyList.h"
#include "Runtime/Settings/PlayerSettings.h"

const char* const kKorvaViewWillLayoutSubviews = "kKorvaViewWillLayoutSubviews";
const char* const kKorvaViewDidLayoutSubviews = "kKorvaViewDidLayoutSubviews";
const char* const kKorvaViewWillAppear = "kKorvaViewWillAppear";
const char* const kKorvaViewDidAppear = "kKorvaViewDidAppear";
const char* const kKorvaViewWillDisappear = "kKorvaViewWillDisappear";
const char* const kKorvaViewDidDisappear = "kKorvaViewDidDisappear";
const char* const kKorvaInterfaceWillChangeOrientation = "kKorvaInterfaceWillChangeOrientation";
const char* const kKorvaInterfaceDidChangeOrientation = "kKorvaInterfaceDidChangeOrientation";

namespace
{
// The status-bar answers: -1 until read.
int s_StatusBarHidden = -1;
int s_StatusBarStyle = -1;

// Registers from the root down, because each class names its parent. It runs for every controller
// that is built, so the same names are registered repeatedly.
ObjCClass& ControllerClass(const char* name)
{
    UIViewController::Class();
    ObjCRegisterClass(KorvaViewControllerBase::kClassName, "UIViewController");
    return ObjCRegisterClass(name, KorvaViewControllerBase::kClassName);
}

// The player setting useOSAutorotation: whether the system animates the turn.
bool GetUseOSAutorotation()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr && settings->useOSAutorotation;
}

// 8.0 and later: the coordinator's turn decides the new orientation; a turn
// to one the controller does not support only reaches super.
void SizeTransitionHandler(ObjCObject* self, void* argument)
{
    auto& controller = *static_cast<UIViewController*>(self);
    auto& transition = *static_cast<UIViewControllerSizeTransition*>(argument);
    const int32_t from = KorvaFromUIOrientation(static_cast<int32_t>(controller.interfaceOrientation()));
    // Without a coordinator there is no turn to read, and an all-zero matrix is passed on.
    const KorvaAffineTransform transform =
        transition.coordinator != nullptr ? transition.coordinator->targetTransform : KorvaAffineTransform{0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
    const int32_t to = OrientationAfterTransform(from, transform);
    KorvaAppController* app = GetKorvaAppController();
    // The mask has one bit per interface orientation, so 3 is tested as 1 << 3 = 8. The engine's
    // own numbering differs, hence the conversion before the shift.
    if ((controller.supportedInterfaceOrientations() & (int64_t{1} << KorvaToUIOrientation(to))) != 0 && app != nullptr)
    {
        UIView::SetAnimationsEnabled(GetUseOSAutorotation());
        KeyboardDelegate::StartReorientation();
        app->interfaceWillChangeOrientationTo(KorvaToUIOrientation(to));
        // May run after this handler has returned. The old orientation is therefore copied and the
        // app controller looked up again, while the view controller is held by reference and must
        // live until the turn ends.
        auto completion = [&controller, from]
        {
            if (controller.view != nullptr)
                controller.view->SetNeedsLayout();
            if (KorvaAppController* current = GetKorvaAppController())
                current->interfaceDidChangeOrientationFrom(KorvaToUIOrientation(from));
            KeyboardDelegate::FinishReorientation();
            UIView::SetAnimationsEnabled(true);
        };
        // Without a coordinator the completion runs at once, so the keyboard's start always gets
        // its finish and animations do not stay off.
        if (transition.coordinator != nullptr)
            transition.coordinator->AnimateAlongsideTransition(nullptr, completion);
        else
            completion();
    }
    UIViewController::CallSuper(self, kUIViewWillTransitionToSize, argument);
}

void WillRotateHandler(ObjCObject* self, void* argument)
{
    const auto& rotation = *static_cast<UIViewControllerRotation*>(argument);
    // The setting holds for the whole turn, until DidRotateHandler switches animations on again.
    UIView::SetAnimationsEnabled(GetUseOSAutorotation());
    // Unlike the size transition, this path does not test the supported mask and takes the
    // announced orientation as it is.
    if (KorvaAppController* app = GetKorvaAppController())
        app->interfaceWillChangeOrientationTo(static_cast<int32_t>(rotation.orientation));
    KeyboardDelegate::StartReorientation();
    KorvaPostRootControllerNotification(kKorvaInterfaceWillChangeOrientation);
    UIViewController::CallSuper(self, kUIWillRotateToInterfaceOrientation, argument);
}

void DidRotateHandler(ObjCObject* self, void* argument)
{
    auto& controller = *static_cast<UIViewController*>(self);
    if (controller.view != nullptr)
        controller.view->layoutSubviews();
    if (KorvaAppController* app = GetKorvaAppController())
        app->interfaceDidChangeOrientationFrom(static_cast<int32_t>(*static_cast<int64_t*>(argument)));
    KeyboardDelegate::FinishReorientation();
    UIView::SetAnimationsEnabled(true);
    KorvaPostRootControllerNotification(kKorvaInterfaceDidChangeOrientation);
    UIViewController::CallSuper(self, kUIDidRotateFromInterfaceOrientation, argument);
}
} // namespace

KorvaViewControllerBase::KorvaViewControllerBase() : KorvaViewControllerBase(kClassName)
{
}

KorvaViewControllerBase::KorvaViewControllerBase(const char* className) : UIViewController(&ControllerClass(className))
{
    // The hooks go on the common base class whatever className is, so all derived controllers
    // share them. ControllerClass has already run in the initialiser, so the lookup finds the base
    // registered.
    KorvaInstallRotationHooks(ObjCGetClass(kClassName), &WillRotateHandler, &DidRotateHandler, &SizeTransitionHandler);
}

bool KorvaViewControllerBase::prefersStatusBarHidden()
{
    if (s_StatusBarHidden < 0)
    {
        // The answer stays "hidden" when the Info dictionary cannot be read.
        bool hidden = true;
        if (const std::unique_ptr<PropertyList> info = MainBundle::ReadInfoDictionary())
            info->Root()["UIStatusBarHidden"].GetBool(hidden);
        s_StatusBarHidden = hidden ? 1 : 0;
    }
    return s_StatusBarHidden != 0;
}

int64_t KorvaViewControllerBase::preferredStatusBarStyle()
{
    if (s_StatusBarStyle < 0)
    {
        std::string style;
        MainBundle::GetInfoString("UIStatusBarStyle", style);
        // Both black styles map to 1, the light-content style, and any other or absent value gives
        // 0, the default. Neither result is negative, so the entry is read only once.
        s_StatusBarStyle = style == "UIStatusBarStyleBlackOpaque" || style == "UIStatusBarStyleBlackTranslucent" ? 1 : 0;
    }
    return s_StatusBarStyle;
}

void KorvaViewControllerBase::viewDidLayoutSubviews()
{
    // The base class goes first and the notification follows, so observers run after UIKit's own
    // handling. The appearance methods below keep the same order.
    UIViewController::viewDidLayoutSubviews();
    KorvaPostRootControllerNotification(kKorvaViewDidLayoutSubviews);
}

void KorvaViewControllerBase::viewWillAppear(bool animated)
{
    UIViewController::viewWillAppear(animated);
    KorvaPostRootControllerNotification(kKorvaViewWillAppear);
}

void KorvaViewControllerBase::viewDidAppear(bool animated)
{
    UIViewController::viewDidAppear(animated);
    KorvaPostRootControllerNotification(kKorvaViewDidAppear);
}

void KorvaViewControllerBase::viewWillDisappear(bool animated)
{
    UIViewController::viewWillDisappear(animated);
    KorvaPostRootControllerNotification(kKorvaViewWillDisappear);
}

void KorvaViewControllerBase::viewDidDisappear(bool animated)
{
    UIViewController::viewDidDisappear(animated);
    KorvaPostRootControllerNotification(kKorvaViewDidDisappear);
}

KorvaDefaultViewController::KorvaDefaultViewController() : KorvaViewControllerBase("KorvaDefaultViewController")
{
}

int64_t KorvaDefaultViewController::supportedInterfaceOrientations()
{
    // The mask is built from the auto-rotation settings, so asking for it while a fixed
    // orientation is requested counts as a programming error.
    if (!IsAutorotationRequested())
        KorvaAssertionFailure("KorvaDefaultViewController should be used only if korva is set to autorotate",
                              "Classes/UI/KorvaViewControllerBaseiOS");
    int64_t mask = 0;
    // Built anew on each call, so a changed setting shows at the next query. With 1 and 3 allowed
    // the mask is 2 + 8 = 10, and with none allowed it is 0.
    for (int32_t o = 1; o <= 4; ++o)
        if (IsOrientationAllowed(o))
            mask |= int64_t{1} << o;
    return mask;
}

KorvaFixedOrientationViewController::KorvaFixedOrientationViewController(const char* className, int64_t mask, int32_t orientation)
    : KorvaViewControllerBase(className), m_Mask(mask), m_Orientation(orientation)
{
}

void KorvaFixedOrientationViewController::viewWillAppear(bool animated)
{
    if (KorvaAppController* controller = GetKorvaAppController())
        controller->updateAppOrientation(m_Orientation);
    KorvaViewControllerBase::viewWillAppear(animated);
}

// Makes the classes known before any controller is built. The loop has to come first, because it
// registers the base class that the hooks are then installed on.
void KorvaRegisterViewControllerClasses()
{
    for (const char* name : {"KorvaDefaultViewController", "KorvaPortraitOnlyViewController", "KorvaPortraitUpsideDownOnlyViewController",
                             "KorvaLandscapeLeftOnlyViewController", "KorvaLandscapeRightOnlyViewController"})
        ControllerClass(name);
    KorvaInstallRotationHooks(ObjCGetClass(KorvaViewControllerBase::kClassName), &WillRotateHandler, &DidRotateHandler,
                              &SizeTransitionHandler);
}

void KorvaResetStatusBarAnswersForTests()
{
    // Back to the unread mark, so the next query reads the Info dictionary again.
    s_StatusBarHidden = -1;
    s_StatusBarStyle = -1;
}
