#pragma once

// The hit records as native code would see them, their fields in order. The
// physics hits end in a collider reference and the pointer-message hit holds
// a game object and a camera, none with a native form, so every conversion
// refuses with a MarshalDirectiveException and writes nothing; the clean-ups
// have nothing to free. The physics bodies write the records in place instead,
// the hit being passed by address, and the pointer hits never leave managed
// code.

#include <cstdint>

struct KorvaEngine_RaycastHit;
struct KorvaEngine_RaycastHit2D;
struct KorvaEngine_SendMouseEvents_HitInfo;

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

struct PointerHitNative
{
    void* target;
    void* camera;
};

// Both raise "Cannot marshal field 'm_Collider' of type 'RaycastHit': ...".
[[noreturn]] void RaycastHitToNative(const KorvaEngine_RaycastHit* managed, RaycastHitNative& native);
[[noreturn]] void RaycastHitFromNative(const RaycastHitNative& native, KorvaEngine_RaycastHit* managed);
void CleanUpRaycastHit(RaycastHitNative& native);

// Both raise "Cannot marshal field 'm_Collider' of type 'RaycastHit2D': ...".
[[noreturn]] void RaycastHit2DToNative(const KorvaEngine_RaycastHit2D* managed, RaycastHit2DNative& native);
[[noreturn]] void RaycastHit2DFromNative(const RaycastHit2DNative& native, KorvaEngine_RaycastHit2D* managed);
void CleanUpRaycastHit2D(RaycastHit2DNative& native);

// Both raise "Cannot marshal field 'target' of type 'HitInfo': ...".
[[noreturn]] void PointerHitToNative(const KorvaEngine_SendMouseEvents_HitInfo* managed, PointerHitNative& native);
[[noreturn]] void PointerHitFromNative(const PointerHitNative& native, KorvaEngine_SendMouseEvents_HitInfo* managed);
void CleanUpPointerHit(PointerHitNative& native);
} // namespace korva::bindings
