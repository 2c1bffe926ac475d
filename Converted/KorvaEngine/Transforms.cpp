// The transform's members computed in managed code: Euler angles and
// directions from the world rotation, the point conversions, and the child
// enumerator.

#include "libtarvic/include/vm/Exception.h"
#include "libtarvic/include/vm/Object.h"
#include "tarvic-program.h"

// Reads the world rotation as a quaternion and converts it on each call. No angles are stored, so
// what set_eulerAngles was given may come back as a different but equivalent set of angles.
TV_BODY(KorvaEngine_Transform_get_eulerAngles)
{
    TV_METHOD_INIT(KorvaEngine_Transform_get_eulerAngles);
    (void)method;
    KorvaEngine_Quaternion rotation{};
    KorvaEngine_Transform_INTERNAL_get_rotation(self, &rotation,
                                                TV_METHOD(KorvaEngine.Transform::INTERNAL_get_rotation(KorvaEngine.Quaternion&)));
    return KorvaEngine_Quaternion_get_eulerAngles(&rotation, TV_METHOD(KorvaEngine.Quaternion::get_eulerAngles()));
}

// Replaces the whole rotation: the three angles are combined into one quaternion before the engine
// is called. Changing a single axis therefore means passing all three values.
TV_BODY(KorvaEngine_Transform_set_eulerAngles)
{
    TV_METHOD_INIT(KorvaEngine_Transform_set_eulerAngles);
    (void)method;
    KorvaEngine_Quaternion rotation = KorvaEngine_Quaternion_Euler(
        value.x, value.y, value.z, TV_METHOD(KorvaEngine.Quaternion::Euler(System.Single, System.Single, System.Single)));
    KorvaEngine_Transform_INTERNAL_set_rotation(self, &rotation,
                                                TV_METHOD(KorvaEngine.Transform::INTERNAL_set_rotation(KorvaEngine.Quaternion&)));
}

// Rotates the unit x axis by the world rotation. With no rotation the result is (1, 0, 0). Scale
// plays no part, because only the rotation is read.
TV_BODY(KorvaEngine_Transform_get_right)
{
    TV_METHOD_INIT(KorvaEngine_Transform_get_right);
    (void)method;
    KorvaEngine_Quaternion rotation{};
    KorvaEngine_Transform_INTERNAL_get_rotation(self, &rotation,
                                                TV_METHOD(KorvaEngine.Transform::INTERNAL_get_rotation(KorvaEngine.Quaternion&)));
    return KorvaEngine_Quaternion_op_Multiply_Quaternion_Vector3(
        rotation, KorvaEngine_Vector3{1.0f, 0.0f, 0.0f},
        TV_METHOD(KorvaEngine.Quaternion::op_Multiply(KorvaEngine.Quaternion, KorvaEngine.Vector3)));
}

// Same method as get_right, applied to the unit z axis: an unrotated transform yields (0, 0, 1).
TV_BODY(KorvaEngine_Transform_get_forward)
{
    TV_METHOD_INIT(KorvaEngine_Transform_get_forward);
    (void)method;
    KorvaEngine_Quaternion rotation{};
    KorvaEngine_Transform_INTERNAL_get_rotation(self, &rotation,
                                                TV_METHOD(KorvaEngine.Transform::INTERNAL_get_rotation(KorvaEngine.Quaternion&)));
    return KorvaEngine_Quaternion_op_Multiply_Quaternion_Vector3(
        rotation, KorvaEngine_Vector3{0.0f, 0.0f, 1.0f},
        TV_METHOD(KorvaEngine.Quaternion::op_Multiply(KorvaEngine.Quaternion, KorvaEngine.Vector3)));
}

TV_BODY(KorvaEngine_Transform_SetParent_Transform)
{
    TV_METHOD_INIT(KorvaEngine_Transform_SetParent_Transform);
    (void)method;
    // The one-argument form is shorthand for passing true as the Boolean argument of the full
    // overload.
    KorvaEngine_Transform_SetParent_Transform_Boolean(self, parent, true,
                                                      TV_METHOD(KorvaEngine.Transform::SetParent(KorvaEngine.Transform, System.Boolean)));
}

TV_BODY(KorvaEngine_Transform_get_worldToLocalMatrix)
{
    TV_METHOD_INIT(KorvaEngine_Transform_get_worldToLocalMatrix);
    (void)method;
    // The engine call returns its result through a pointer, so a zeroed local receives the matrix
    // and is then returned by value.
    KorvaEngine_Matrix4x4 value{};
    KorvaEngine_Transform_INTERNAL_get_worldToLocalMatrix(
        self, &value, TV_METHOD(KorvaEngine.Transform::INTERNAL_get_worldToLocalMatrix(KorvaEngine.Matrix4x4&)));
    return value;
}

// The engine reads the point and writes the converted one through separate addresses, so the input
// is not overwritten by the result.
TV_BODY(KorvaEngine_Transform_TransformPoint)
{
    TV_METHOD_INIT(KorvaEngine_Transform_TransformPoint);
    (void)method;
    KorvaEngine_Vector3 value{};
    KorvaEngine_Transform_INTERNAL_CALL_TransformPoint(
        self, &position, &value,
        TV_METHOD(KorvaEngine.Transform::INTERNAL_CALL_TransformPoint(KorvaEngine.Transform, KorvaEngine.Vector3&, KorvaEngine.Vector3&)));
    return value;
}

// Counterpart of TransformPoint with the same calling pattern; only the engine function differs.
TV_BODY(KorvaEngine_Transform_InverseTransformPoint)
{
    TV_METHOD_INIT(KorvaEngine_Transform_InverseTransformPoint);
    (void)method;
    KorvaEngine_Vector3 value{};
    KorvaEngine_Transform_INTERNAL_CALL_InverseTransformPoint(self, &position, &value,
                                                              TV_METHOD(KorvaEngine.Transform::INTERNAL_CALL_InverseTransformPoint(
                                                                  KorvaEngine.Transform, KorvaEngine.Vector3&, KorvaEngine.Vector3&)));
    return value;
}

// Each call allocates a new enumerator, so several loops over the same transform keep separate
// positions.
TV_BODY(KorvaEngine_Transform_GetEnumerator)
{
    TV_METHOD_INIT(KorvaEngine_Transform_GetEnumerator);
    (void)method;
    auto* enumerator =
        reinterpret_cast<KorvaEngine_Transform_Enumerator*>(tarvic::vm::Object::New(TV_CLASS(KorvaEngine.Transform + Enumerator)));
    KorvaEngine_Transform_Enumerator_ctor(enumerator, self, TV_METHOD(KorvaEngine.Transform + Enumerator::.ctor(KorvaEngine.Transform)));
    return reinterpret_cast<System_Object*>(enumerator);
}

TV_BODY(KorvaEngine_Transform_Enumerator_ctor)
{
    TV_METHOD_INIT(KorvaEngine_Transform_Enumerator_ctor);
    (void)method;
    System_Object_ctor(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::.ctor()));
    // Keeps a reference to the transform and not a list of its children. Count and children are
    // looked up while iterating.
    self->outer = outer;
    // Starts one before the first child, because MoveNext advances before it tests. The first
    // successful MoveNext thus lands on index 0.
    self->currentIndex = -1;
}

// Fetches the child anew on every read. The index is passed on unchecked, so a MoveNext that
// returned true must come first: before it the index is still -1.
TV_BODY(KorvaEngine_Transform_Enumerator_get_Current)
{
    TV_METHOD_INIT(KorvaEngine_Transform_Enumerator_get_Current);
    (void)method;
    return reinterpret_cast<System_Object*>(
        KorvaEngine_Transform_GetChild(self->outer, self->currentIndex, TV_METHOD(KorvaEngine.Transform::GetChild(System.Int32))));
}

// With two children the index goes from -1 to 0 and 1, each returning true, then to 2, which
// returns false. The count is read on every call, so children added or removed during the loop
// affect where it ends. Removing the current child shifts later ones down, and the next step then
// passes over one.
TV_BODY(KorvaEngine_Transform_Enumerator_MoveNext)
{
    TV_METHOD_INIT(KorvaEngine_Transform_Enumerator_MoveNext);
    (void)method;
    const int32_t count = KorvaEngine_Transform_get_childCount(self->outer, TV_METHOD(KorvaEngine.Transform::get_childCount()));
    self->currentIndex = self->currentIndex + 1;
    return self->currentIndex < count;
}

TV_BODY(KorvaEngine_Transform_Enumerator_Reset)
{
    TV_METHOD_INIT(KorvaEngine_Transform_Enumerator_Reset);
    (void)method;
    // Restores the constructor's starting value, so the same enumerator can run again from the
    // first child.
    self->currentIndex = -1;
}
