// Internal calls of KorvaEngine.Transform: local and world values, the
// hierarchy and point conversions. Values cross by address in the engine's
// layout (three floats, four floats, sixteen floats column by column).

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/ScriptingBindings/BindingsCommon.h"
#include "Runtime/Transform/Transform.h"

struct KorvaEngine_Matrix4x4;
struct KorvaEngine_Quaternion;
struct KorvaEngine_Transform;
struct KorvaEngine_Vector3;

namespace korva::icalls::KorvaEngine::Transform
{
void INTERNAL_get_position(KorvaEngine_Transform* self, KorvaEngine_Vector3* value)
{
    bindings::WriteValue(value, bindings::ResolveNativeObject<::Transform>(self).GetPosition());
}

void INTERNAL_set_position(KorvaEngine_Transform* self, KorvaEngine_Vector3* value)
{
    bindings::ResolveNativeObject<::Transform>(self).SetPosition(bindings::ReadValue<Vector3f>(value));
}

void INTERNAL_get_localPosition(KorvaEngine_Transform* self, KorvaEngine_Vector3* value)
{
    bindings::WriteValue(value, bindings::ResolveNativeObject<::Transform>(self).GetLocalPosition());
}

void INTERNAL_set_localPosition(KorvaEngine_Transform* self, KorvaEngine_Vector3* value)
{
    bindings::ResolveNativeObject<::Transform>(self).SetLocalPosition(bindings::ReadValue<Vector3f>(value));
}

void INTERNAL_get_rotation(KorvaEngine_Transform* self, KorvaEngine_Quaternion* value)
{
    bindings::WriteValue(value, bindings::ResolveNativeObject<::Transform>(self).GetRotation());
}

void INTERNAL_set_rotation(KorvaEngine_Transform* self, KorvaEngine_Quaternion* value)
{
    bindings::ResolveNativeObject<::Transform>(self).SetRotation(bindings::ReadValue<Quaternionf>(value));
}

void INTERNAL_get_localRotation(KorvaEngine_Transform* self, KorvaEngine_Quaternion* value)
{
    bindings::WriteValue(value, bindings::ResolveNativeObject<::Transform>(self).GetLocalRotation());
}

void INTERNAL_set_localRotation(KorvaEngine_Transform* self, KorvaEngine_Quaternion* value)
{
    bindings::ResolveNativeObject<::Transform>(self).SetLocalRotation(bindings::ReadValue<Quaternionf>(value));
}

void INTERNAL_get_localScale(KorvaEngine_Transform* self, KorvaEngine_Vector3* value)
{
    bindings::WriteValue(value, bindings::ResolveNativeObject<::Transform>(self).GetLocalScale());
}

void INTERNAL_set_localScale(KorvaEngine_Transform* self, KorvaEngine_Vector3* value)
{
    bindings::ResolveNativeObject<::Transform>(self).SetLocalScale(bindings::ReadValue<Vector3f>(value));
}

KorvaEngine_Transform* get_parentInternal(KorvaEngine_Transform* self)
{
    return bindings::WrapperAs<KorvaEngine_Transform>(bindings::ResolveNativeObject<::Transform>(self).GetParent());
}

// A missing or destroyed parent makes the transform a root.
void set_parentInternal(KorvaEngine_Transform* self, KorvaEngine_Transform* value)
{
    ::Transform& transform = bindings::ResolveNativeObject<::Transform>(self);
    transform.SetParent(bindings::ReadOptionalNativeObject<::Transform>(value), ::Transform::kWorldPositionStays);
}

void SetParent(KorvaEngine_Transform* self, KorvaEngine_Transform* parent, int32_t worldPositionStays)
{
    ::Transform& transform = bindings::ResolveNativeObject<::Transform>(self);
    transform.SetParent(bindings::ReadOptionalNativeObject<::Transform>(parent),
                        worldPositionStays != 0 ? ::Transform::kWorldPositionStays : ::Transform::kLocalPositionStays);
}

void INTERNAL_get_worldToLocalMatrix(KorvaEngine_Transform* self, KorvaEngine_Matrix4x4* value)
{
    bindings::WriteValue(value, bindings::ResolveNativeObject<::Transform>(self).GetWorldToLocalMatrix());
}

void INTERNAL_CALL_TransformPoint(KorvaEngine_Transform* self_, KorvaEngine_Vector3* position, KorvaEngine_Vector3* value)
{
    const ::Transform& transform = bindings::ResolveNativeObject<::Transform>(self_);
    bindings::WriteValue(value, transform.TransformPoint(bindings::ReadValue<Vector3f>(position)));
}

void INTERNAL_CALL_InverseTransformPoint(KorvaEngine_Transform* self_, KorvaEngine_Vector3* position, KorvaEngine_Vector3* value)
{
    const ::Transform& transform = bindings::ResolveNativeObject<::Transform>(self_);
    bindings::WriteValue(value, transform.InverseTransformPoint(bindings::ReadValue<Vector3f>(position)));
}

KorvaEngine_Transform* get_root(KorvaEngine_Transform* self)
{
    return bindings::WrapperAs<KorvaEngine_Transform>(&bindings::ResolveNativeObject<::Transform>(self).GetRoot());
}

int32_t get_childCount(KorvaEngine_Transform* self)
{
    return static_cast<int32_t>(bindings::ResolveNativeObject<::Transform>(self).GetChildrenCount());
}

void SetAsFirstSibling(KorvaEngine_Transform* self)
{
    bindings::ResolveNativeObject<::Transform>(self).SetAsFirstSibling();
}

int32_t IsChildOf(KorvaEngine_Transform* self, KorvaEngine_Transform* parent)
{
    const ::Transform& transform = bindings::ResolveNativeObject<::Transform>(self);
    return bindings::BooleanResult(transform.IsChildOf(bindings::ResolveNativeObject<::Transform>(parent)));
}

KorvaEngine_Transform* GetChild(KorvaEngine_Transform* self, int32_t index)
{
    const ::Transform& transform = bindings::ResolveNativeObject<::Transform>(self);
    if (index < 0 || static_cast<size_t>(index) >= transform.GetChildrenCount())
        RaiseKorvaException("Transform child out of bounds");
    return bindings::WrapperAs<KorvaEngine_Transform>(&transform.GetChild(static_cast<size_t>(index)));
}
} // namespace korva::icalls::KorvaEngine::Transform
