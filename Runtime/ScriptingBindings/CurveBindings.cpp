// Internal calls of KorvaEngine.Gradient and KorvaEngine.AnimationCurve, the
// managed halves of the engine's colour ramps and float curves. Each managed
// object owns one native record, made by Init and freed by Cleanup; the
// finalizer calls Cleanup once, and Cleanup clears the field so that a
// second call finds nothing.

#include <algorithm>
#include <cmath>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Curves/AnimationCurve.h"
#include "Runtime/Curves/Gradient.h"
#include "Runtime/ScriptingBindings/BindingsCommon.h"
#include "Runtime/ScriptingBindings/RecordStorage.h"

struct KorvaEngine_AnimationCurve;
struct KorvaEngine_Gradient;

namespace
{
constexpr MemoryLabel kGradientRecordLabel = MemLabel::Default;
constexpr MemoryLabel kCurveRecordLabel = MemLabel::Animation;

bool IsUsableCurveKey(const Keyframe& key)
{
    return std::isfinite(key.time) && std::isfinite(key.value);
}
} // namespace

namespace korva::icalls::KorvaEngine::Gradient
{
// Two opaque white colour keys and two opaque alpha keys, at the start and
// the end.
void Init(KorvaEngine_Gradient* self)
{
    const ScriptingObjectPtr wrapper = bindings::AsScriptingObject(self);
    if (wrapper == nullptr)
        RaiseNullExceptionObject(wrapper);
    bindings::StoreRecord(self, KORVA_NEW(::Gradient, kGradientRecordLabel));
}

void Cleanup(KorvaEngine_Gradient* self)
{
    KORVA_DELETE(bindings::TakeRecord<::Gradient>(self), kGradientRecordLabel);
}
} // namespace korva::icalls::KorvaEngine::Gradient

namespace korva::icalls::KorvaEngine::AnimationCurve
{
// A curve clamped on both sides (a null array gives no keys). Keys whose time
// or value is not finite are left out; the rest are ordered by time, keys of
// equal time in no promised order.
void Init(KorvaEngine_AnimationCurve* self, TarvicArray* keys)
{
    const ScriptingObjectPtr wrapper = bindings::AsScriptingObject(self);
    if (wrapper == nullptr)
        RaiseNullExceptionObject(wrapper);
    dynamic_array<Keyframe> ordered(MemLabel::TempAlloc);
    if (const uint32_t count = GetScriptingArraySize(keys); count > 0)
    {
        const auto* first = static_cast<const Keyframe*>(GetScriptingArrayElementPtr(keys, 0, sizeof(Keyframe)));
        ordered.assign(first, first + count);
    }
    Keyframe* const usableEnd = std::remove_if(ordered.begin(), ordered.end(), [](const Keyframe& key) { return !IsUsableCurveKey(key); });
    ordered.resize(static_cast<size_t>(usableEnd - ordered.begin()));
    std::sort(ordered.begin(), ordered.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });

    ::AnimationCurve* curve = KORVA_NEW(::AnimationCurve, kCurveRecordLabel);
    curve->Assign(ordered.begin(), ordered.end());
    bindings::StoreRecord(self, curve);
}

// The key storage goes with the curve.
void Cleanup(KorvaEngine_AnimationCurve* self)
{
    KORVA_DELETE(bindings::TakeRecord<::AnimationCurve>(self), kCurveRecordLabel);
}
} // namespace korva::icalls::KorvaEngine::AnimationCurve
