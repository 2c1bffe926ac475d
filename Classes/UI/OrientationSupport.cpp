/*
 * Interface orientations become rotations here and rotations become orientations, and the engine's
 * screen state is read and set in the same numbering. The matrix helpers feed
 * TransformBetweenOrientations and KorvaApplyOrientationToView, which turns a view, while
 * OrientationAfterTransform works back from a rotation to an orientation. The request functions
 * read and clear the shared KorvaScreenState; the allowed mask and the default orientation go
 * through ScreenManagerIPhone.
 */
#include "Classes/UI/OrientationSupport.h"

#include <cmath>
#include <cstdio>

#include "Classes/Korva/ObjCRuntime.h"
#include "Classes/Korva/ScreenManagerIPhone.h"
#include "Classes/KorvaAppController.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Player/ScreenManager.h"
#include "Runtime/Settings/PlayerSettings.h"

namespace
{
KorvaAffineTransform Rotation(double angle)
{
    KorvaAffineTransform t;
    t.a = std::cos(angle);
    t.b = std::sin(angle);
    t.c = -t.b;
    t.d = t.a;
    return t;
}

// Applies t1 first and t2 second, with points as row vectors: t1's translation is turned by t2,
// t2's is added as it stands.
KorvaAffineTransform Concat(const KorvaAffineTransform& t1, const KorvaAffineTransform& t2)
{
    KorvaAffineTransform r;
    r.a = t1.a * t2.a + t1.b * t2.c;
    r.b = t1.a * t2.b + t1.b * t2.d;
    r.c = t1.c * t2.a + t1.d * t2.c;
    r.d = t1.c * t2.b + t1.d * t2.d;
    r.tx = t1.tx * t2.a + t1.ty * t2.c + t2.tx;
    r.ty = t1.tx * t2.b + t1.ty * t2.d + t2.ty;
    return r;
}

KorvaAffineTransform Invert(const KorvaAffineTransform& t)
{
    const double det = t.a * t.d - t.b * t.c;
    // A matrix without an inverse comes back unchanged instead of dividing by zero.
    if (det == 0.0)
        return t;
    KorvaAffineTransform r;
    r.a = t.d / det;
    r.b = -t.b / det;
    r.c = -t.c / det;
    r.d = t.a / det;
    r.tx = -(t.tx * r.a + t.ty * r.c);
    r.ty = -(t.tx * r.b + t.ty * r.d);
    return r;
}
} // namespace

KorvaAffineTransform TransformForOrientation(int32_t orientation)
{
    constexpr double kPi = 3.14159265358979323846;
    switch (orientation)
    {
    case 2:
        return Rotation(kPi);
    case 3:
        return Rotation(kPi / 2.0);
    case 4:
        return Rotation(-kPi / 2.0);
    default:
        return KorvaAffineTransform{};
    }
}

KorvaAffineTransform TransformBetweenOrientations(int32_t from, int32_t to)
{
    return Concat(Invert(TransformForOrientation(from)), TransformForOrientation(to));
}

int32_t OrientationAfterTransform(int32_t orientation, const KorvaAffineTransform& transform)
{
    const float radians = std::atan2(static_cast<float>(transform.b), static_cast<float>(transform.a));
    // The cosine of pi/2 is not exactly 0 in floating point, so the angle is rounded to whole
    // degrees before it is compared. A half turn can come out as 180 or -180 by the sign of b;
    // both use the middle column below.
    const auto angle = static_cast<int32_t>(std::round(static_cast<float>(static_cast<double>(radians) * 57.29577951308232)));
    if (angle == 0)
        return orientation;
    if (angle != 90 && angle != -90 && angle != 180 && angle != -180)
        KorvaAssertionFailure("rotDeg == 0 || rotDeg == 90 || rotDeg == -90 || rotDeg == 180 || rotDeg == -180",
                              "Classes/UI/OrientationSupport");
    if (orientation < 1 || orientation > 4)
    {
        std::printf("rotation unhandled: %d\n", angle);
        return orientation;
    }
    // Rows: orientations 1 to 4; columns: 90, 180 or -180, -90.
    static constexpr int32_t kTurned[4][3] = {{3, 2, 4}, {4, 1, 3}, {2, 4, 1}, {1, 3, 2}};
    // Orientation 3 turned by 90 reads column 0 of its row and gives 2, since pi/2 and pi/2 make
    // pi. Turned by -90 it reads column 2 and gives 1.
    const int column = angle == 90 ? 0 : angle == -90 ? 2 : 1;
    return kTurned[orientation - 1][column];
}

int32_t KorvaToUIOrientation(int32_t orientation)
{
    return orientation > 4 ? 1 : orientation;
}

int32_t KorvaFromUIOrientation(int32_t orientation)
{
    return orientation > 4 ? 1 : orientation;
}

int32_t KorvaControllerOrientation(const UIViewController* controller)
{
    // No controller counts as portrait. The range is tested on the 64-bit value, before it is
    // narrowed.
    const int64_t orientation = controller != nullptr ? controller->interfaceOrientation() : 1;
    return orientation >= 5 ? 1 : static_cast<int32_t>(orientation);
}

void KorvaApplyOrientationToView(const UIViewController* controller, UIView* view, int32_t orientation)
{
    if (view == nullptr)
        return;
    // From iOS 8.0 the window's coordinates turn with the interface, so the view needs just the
    // difference from the controller's orientation. With the controller at 3 and orientation 1
    // that is -pi/2, where the older branch gives identity.
    const KorvaAffineTransform transform = KorvaSystemVersion.atLeast80
                                               ? TransformBetweenOrientations(KorvaControllerOrientation(controller), orientation)
                                               : TransformForOrientation(orientation);
    const double w = view->bounds.width;
    const double h = view->bounds.height;
    // Must be computed before the transform is overwritten. Going from identity to orientation 3,
    // b is 1 and c is -1, so 320 x 568 becomes 568 x 320; asking for the same orientation again
    // changes nothing.
    const KorvaAffineTransform change = Concat(Invert(view->transform), transform);
    view->transform = transform;
    view->bounds = UIRect{0.0, 0.0, std::fabs(w * change.a + h * change.c), std::fabs(w * change.b + h * change.d)};
}

void KorvaInstallRotationHooks(ObjCClass* cls, ObjCMethodImp willRotate, ObjCMethodImp didRotate, ObjCMethodImp sizeTransition)
{
    if (sizeTransition != nullptr && KorvaSystemVersion.atLeast80)
    {
        ObjCSetKnownInstanceMethod(cls, kUIViewWillTransitionToSize, sizeTransition);
        return;
    }
    ObjCSetKnownInstanceMethod(cls, kUIWillRotateToInterfaceOrientation, willRotate);
    ObjCSetKnownInstanceMethod(cls, kUIDidRotateFromInterfaceOrientation, didRotate);
}

void KorvaAttemptRotationToDeviceOrientation()
{
    UIViewController::AttemptRotationToDeviceOrientation();
}

bool IsOrientationAllowed(int32_t orientation)
{
    const auto* screen = dynamic_cast<const ScreenManagerIPhone*>(GetScreenManagerPtr());
    if (screen == nullptr || orientation < 1 || orientation > 4)
        return false;
    // Orientation 3 tests bit 1 << 2, which is 4. The view controllers' masks shift by the
    // orientation itself and use 8, so the two kinds of mask cannot be exchanged.
    return (screen->GetAllowedOrientationMask() & (1 << (orientation - 1))) != 0;
}

bool IsOrientationChangeRequested()
{
    return KorvaScreenState.orientationRequestPending != 0;
}

bool IsAutorotationRequested()
{
    return KorvaScreenState.autorotation != 0;
}

void ClearOrientationRequest()
{
    KorvaScreenState.orientationRequestPending = 0;
    KorvaScreenState.requestedOrientation = 0;
}

void NotifyGfxDeviceBeforeOrientation()
{
    if (IsGfxDevice())
        GetGfxDevice().Finish();
}

void KorvaApplyOrientationSettings()
{
    auto* screen = dynamic_cast<ScreenManagerIPhone*>(GetScreenManagerPtr());
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    if (screen == nullptr || settings == nullptr)
        return;
    screen->ApplyAllowedOrientationsFromSettings();
    if (settings->defaultScreenOrientation == 4)
        screen->RequestOrientation(5);
    else
        screen->ApplyDefaultOrientation(settings->defaultScreenOrientation);
}
