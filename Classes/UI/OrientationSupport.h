#pragma once

#include <cstdint>

#include "Platform/Foundation/ObjCRuntime.h"
#include "Platform/UIKit/Application.h"

// Interface orientations as turns: 1 portrait, 2 upside down, 3 landscape
// left, 4 landscape right.

using KorvaAffineTransform = CGAffineTransform;

// The rotation of an orientation: 1 identity, 2 by pi, 3 by pi/2, 4 by -pi/2,
// any other value identity.
KorvaAffineTransform TransformForOrientation(int32_t orientation);
// The inverse of from's rotation followed by to's.
KorvaAffineTransform TransformBetweenOrientations(int32_t from, int32_t to);
// The orientation reached by turning o by the transform's rotation (0, ±90
// or ±180 degrees; any other angle fails an assertion). An orientation outside
// 1 to 4 turned by a non-zero angle prints "rotation unhandled: %d\n" and stays.
int32_t OrientationAfterTransform(int32_t orientation, const KorvaAffineTransform& transform);

// Values above 4 become 1; 0 to 4 pass unchanged.
int32_t KorvaToUIOrientation(int32_t orientation);
int32_t KorvaFromUIOrientation(int32_t orientation);
// The controller's interfaceOrientation, 5 and above as 1.
int32_t KorvaControllerOrientation(const UIViewController* controller);
// Turns the view to orientation o (the splash screen's views): its transform
// and its bounds, the size turned by the change of transform.
void KorvaApplyOrientationToView(const UIViewController* controller, UIView* view, int32_t orientation);
// With a size-transition handler on 8.0 and later installs it as
// viewWillTransitionToSize:withTransitionCoordinator:, otherwise the will- and
// did-rotate handlers, through ObjCSetKnownInstanceMethod.
void KorvaInstallRotationHooks(ObjCClass* cls, ObjCMethodImp willRotate, ObjCMethodImp didRotate, ObjCMethodImp sizeTransition);
void KorvaAttemptRotationToDeviceOrientation();
// Whether the screen manager's allowed mask has orientation o's bit.
bool IsOrientationAllowed(int32_t orientation);
bool IsOrientationChangeRequested();
bool IsAutorotationRequested();
// Clears the pending request and its orientation (not the auto-rotation flag).
void ClearOrientationRequest();
// All queued GPU work completes before the interface turns.
void NotifyGfxDeviceBeforeOrientation();
// After the engine's start without graphics: the allowed orientations from
// the player settings, then the default orientation's request (5 for
// automatic rotation).
void KorvaApplyOrientationSettings();
