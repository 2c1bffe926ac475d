/*
 * Answers every conversion of the three hit records, in either direction, by raising a refusal
 * that names a reference field. Each record type has one message shared by its two directions, and
 * the clean-ups are empty.
 */
#include "Runtime/ScriptingBindings/RaycastHitMarshal.h"

#include "Runtime/ScriptingBindings/MarshalRefusal.h"

namespace
{
const char kRaycastHitColliderField[] =
    "Cannot marshal field 'm_Collider' of type 'RaycastHit': Reference type field marshaling is not supported.";
const char kRaycastHit2DColliderField[] =
    "Cannot marshal field 'm_Collider' of type 'RaycastHit2D': Reference type field marshaling is not supported.";
// Names only the first of the record's two references; the camera is never reached.
const char kPointerHitTargetField[] = "Cannot marshal field 'target' of type 'HitInfo': Reference type field marshaling is not supported.";
} // namespace

namespace korva::bindings
{
void RaycastHitToNative(const KorvaEngine_RaycastHit*, RaycastHitNative&)
{
    // Must not return: the header declares the conversions [[noreturn]], and coming back from such
    // a function is undefined behaviour.
    RaiseMarshalRefusal(kRaycastHitColliderField);
}

void RaycastHitFromNative(const RaycastHitNative&, KorvaEngine_RaycastHit*)
{
    RaiseMarshalRefusal(kRaycastHitColliderField);
}

void CleanUpRaycastHit(RaycastHitNative&)
{
}

void RaycastHit2DToNative(const KorvaEngine_RaycastHit2D*, RaycastHit2DNative&)
{
    RaiseMarshalRefusal(kRaycastHit2DColliderField);
}

void RaycastHit2DFromNative(const RaycastHit2DNative&, KorvaEngine_RaycastHit2D*)
{
    RaiseMarshalRefusal(kRaycastHit2DColliderField);
}

void CleanUpRaycastHit2D(RaycastHit2DNative&)
{
}

void PointerHitToNative(const KorvaEngine_SendMouseEvents_HitInfo*, PointerHitNative&)
{
    RaiseMarshalRefusal(kPointerHitTargetField);
}

void PointerHitFromNative(const PointerHitNative&, KorvaEngine_SendMouseEvents_HitInfo*)
{
    RaiseMarshalRefusal(kPointerHitTargetField);
}

void CleanUpPointerHit(PointerHitNative&)
{
}
} // namespace korva::bindings
