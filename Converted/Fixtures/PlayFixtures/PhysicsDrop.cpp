// Bodies of the 2D drop scene's script, written as converted code calls its callees.

#include <cstring>

#include "libtarvic/include/vm/Array.h"
#include "libtarvic/include/vm/Exception.h"
#include "tarvic-program.h"

namespace
{
// Passes a pointer through unchanged, or raises the managed null reference exception when it is
// null. Because it returns its argument, the check can sit inside the argument list of the call
// that needs the object.
template <class T> T* PhysicsDropChecked(T* value)
{
    if (value == nullptr)
        tarvic::vm::Exception::RaiseNullReferenceException();
    return value;
}
} // namespace

// m_Time += Time.deltaTime; lift.MovePosition(new Vector2(3f, m_Time));
TV_BODY(Test_PhysicsDrop_FixedUpdate)
{
    TV_METHOD_INIT(Test_PhysicsDrop_FixedUpdate);
    (void)method;
    // The time is advanced before the target is built, so the target already includes this step.
    // From 0 with a delta of 0.02, the first target is (3, 0.02) and the second (3, 0.04).
    self->m_Time += KorvaEngine_Time_get_deltaTime(TV_METHOD(KorvaEngine.Time::get_deltaTime()));
    KorvaEngine_Vector2 target{};
    KorvaEngine_Vector2_ctor(&target, 3.0f, self->m_Time, TV_METHOD(KorvaEngine.Vector2::.ctor(System.Single, System.Single)));
    KorvaEngine_Rigidbody2D_MovePosition(PhysicsDropChecked(self->lift), target,
                                         TV_METHOD(KorvaEngine.Rigidbody2D::MovePosition(KorvaEngine.Vector2)));
}

// m_Frame++;
// Probe.SayFloats("lift", new float[] { lift.transform.position.y, m_Time });
// if (m_Frame == 50 || m_Frame == 150)
//     foreach (Transform crate in crates) Probe.SayFloats(crate.name, new float[] { crate.position.x, crate.position.y });
TV_BODY(Test_PhysicsDrop_Update)
{
    TV_METHOD_INIT(Test_PhysicsDrop_Update);
    (void)method;
    // Counted before the comparison below, so a counter that starts at 0 reads 1 during the first
    // Update.
    ++self->m_Frame;
    const TarvicMethodInfo* position = TV_METHOD(KorvaEngine.Transform::get_position());
    const auto singleClass = TV_CLASS(System.Single);
    const TarvicMethodInfo* sayFloats = TV_METHOD(Test.Probe::SayFloats(System.String, System.Single[]));
    // Copies count floats into a new managed array and reports it under text. The caller must pass
    // no more than the length of values, since the copy reads exactly that many.
    const auto say = [&](System_String* text, const float* values, uint32_t count)
    {
        TarvicArray* array = tarvic::vm::Array::New(singleClass, count);
        std::memcpy(tarvic::vm::Array::GetFirstElementAddress(array), values, sizeof(float) * count);
        Test_Probe_SayFloats(text, array, sayFloats);
    };
    KorvaEngine_Transform* liftTransform = KorvaEngine_Component_get_transform(
        reinterpret_cast<KorvaEngine_Component*>(PhysicsDropChecked(self->lift)), TV_METHOD(KorvaEngine.Component::get_transform()));
    // Pairs the height the lift has now with the height last asked for in FixedUpdate, which
    // shares m_Time.
    const float lift[] = {KorvaEngine_Transform_get_position(PhysicsDropChecked(liftTransform), position).y, self->m_Time};
    say(TV_STR("lift"), lift, 2);
    // The lift is reported on each call, the crates on two frames only. A null crates array
    // therefore raises on frame 50 and not earlier.
    if (self->m_Frame != 50 && self->m_Frame != 150)
        return;
    TarvicArray* crates = PhysicsDropChecked(self->crates);
    for (uint32_t i = 0; i < tarvic::vm::Array::GetLength(crates); ++i)
    {
        // The array holds references, hence the pointer-sized stride and the extra dereference. A
        // null entry raises here, after the crates before it have already been reported.
        KorvaEngine_Transform* crate =
            PhysicsDropChecked(*reinterpret_cast<KorvaEngine_Transform**>(tarvic::vm::Array::GetElementAddress(crates, sizeof(void*), i)));
        const KorvaEngine_Vector3 at = KorvaEngine_Transform_get_position(crate, position);
        const float values[] = {at.x, at.y};
        say(KorvaEngine_Object_get_name(reinterpret_cast<KorvaEngine_Object*>(crate), TV_METHOD(KorvaEngine.Object::get_name())), values,
            2);
    }
}
