#pragma once

// The hit records as native code would see them, their fields in order. Both
// end in a collider reference that has no native form, so every conversion
// refuses with a MarshalDirectiveException and writes nothing; the clean-ups
// have nothing to free. The physics bodies write the records in place instead,
// the hit being passed by address.

#include <cstdint>

struct KorvaEngine_RaycastHit;
struct KorvaEngine_RaycastHit2D;

namespace korva::bindings
{
struct RaycastHitNative
{
    float point[3];
    float normal[3];
    uint32_t faceIndex;
    float distance;
    float barycentric[2];
    void* collider;
};

struct RaycastHit2DNative
{
    float centroid[2];
    float point[2];
    float normal[2];
    float distance;
    float fraction;
    void* collider;
};

// Both raise "Cannot marshal field 'm_Collider' of type 'RaycastHit': ...".
[[noreturn]] void RaycastHitToNative(const KorvaEngine_RaycastHit* managed, RaycastHitNative& native);
[[noreturn]] void RaycastHitFromNative(const RaycastHitNative& native, KorvaEngine_RaycastHit* managed);
void CleanUpRaycastHit(RaycastHitNative& native);

// Both raise "Cannot marshal field 'm_Collider' of type 'RaycastHit2D': ...".
[[noreturn]] void RaycastHit2DToNative(const KorvaEngine_RaycastHit2D* managed, RaycastHit2DNative& native);
[[noreturn]] void RaycastHit2DFromNative(const RaycastHit2DNative& native, KorvaEngine_RaycastHit2D* managed);
void CleanUpRaycastHit2D(RaycastHit2DNative& native);
} // namespace korva::bindings
