#pragma once

// Which engine type each field kind moves, once for the command sets that give
// every kind a run function of their own (the stream and JSON commands).

#include <cstdint>

#include "Runtime/Curves/AnimationCurve.h"
#include "Runtime/Curves/Color.h"
#include "Runtime/Curves/Gradient.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Rectf.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Mono/ScriptFieldFamilies.h"
#include "Runtime/Services/IMGUI.h"
#include "Runtime/Utilities/BitField.h"

// The run function of the kind through the set R, null for kNone. R gives
// Number<T, kAlign>() for the numbers (kAlign for those under 4 bytes),
// Value<Native>() for the engine values whose managed layout is the native
// one, String(), Wrapped<Native>() for the values behind a wrapper and
// Reference().
template <class R> ScriptFieldRunFunction ScriptFieldRunOfKind(ScriptFieldValueKind kind)
{
    switch (kind)
    {
    case ScriptFieldValueKind::kUInt8:
        return R::template Number<uint8_t, true>();
    case ScriptFieldValueKind::kSInt8:
        return R::template Number<int8_t, true>();
    case ScriptFieldValueKind::kUInt16:
        return R::template Number<uint16_t, true>();
    case ScriptFieldValueKind::kSInt16:
        return R::template Number<int16_t, true>();
    case ScriptFieldValueKind::kSInt32:
        return R::template Number<int32_t, false>();
    case ScriptFieldValueKind::kUInt32:
        return R::template Number<uint32_t, false>();
    case ScriptFieldValueKind::kSInt64:
        return R::template Number<int64_t, false>();
    case ScriptFieldValueKind::kUInt64:
        return R::template Number<uint64_t, false>();
    case ScriptFieldValueKind::kFloat:
        return R::template Number<float, false>();
    case ScriptFieldValueKind::kDouble:
        return R::template Number<double, false>();
    case ScriptFieldValueKind::kString:
        return R::String();
    case ScriptFieldValueKind::kVector3:
        return R::template Value<Vector3f>();
    case ScriptFieldValueKind::kVector2:
        return R::template Value<Vector2f>();
    case ScriptFieldValueKind::kVector4:
        return R::template Value<Vector4f>();
    case ScriptFieldValueKind::kRect:
        return R::template Value<Rectf>();
    case ScriptFieldValueKind::kQuaternion:
        return R::template Value<Quaternionf>();
    case ScriptFieldValueKind::kMatrix4x4:
        return R::template Value<Matrix4x4f>();
    case ScriptFieldValueKind::kBounds:
        return R::template Value<AABB>();
    case ScriptFieldValueKind::kColor:
        return R::template Value<ColorRGBAf>();
    case ScriptFieldValueKind::kColor32:
        return R::template Value<ColorRGBA32>();
    case ScriptFieldValueKind::kLayerMask:
        return R::template Value<BitField>();
    case ScriptFieldValueKind::kAnimationCurve:
        return R::template Wrapped<AnimationCurve>();
    case ScriptFieldValueKind::kGradient:
        return R::template Wrapped<Gradient>();
    case ScriptFieldValueKind::kRectOffset:
        return R::template Wrapped<RectOffsetRecord>();
    case ScriptFieldValueKind::kGUIStyle:
        return R::template Wrapped<GUIStyleRecord>();
    case ScriptFieldValueKind::kReference:
        return R::Reference();
    case ScriptFieldValueKind::kNone:
        break;
    }
    return nullptr;
}
