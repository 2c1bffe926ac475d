// Bodies of the piece probe, written as converted code calls its callees.

#include <cstring>

#include "libtarvic/include/vm/Array.h"
#include "tarvic-program.h"

// Vector3 p = transform.position;
// Probe.SayFloats("piece", new float[] { p.x, p.y, transform.eulerAngles.z });
TV_BODY(Test_PieceProbe_LateUpdate)
{
    TV_METHOD_INIT(Test_PieceProbe_LateUpdate);
    (void)method;
    KorvaEngine_Transform* transform = KorvaEngine_Component_get_transform(reinterpret_cast<KorvaEngine_Component*>(self),
                                                                           TV_METHOD(KorvaEngine.Component::get_transform()));
    const KorvaEngine_Vector3 position = KorvaEngine_Transform_get_position(transform, TV_METHOD(KorvaEngine.Transform::get_position()));
    // The third number reported is the rotation about z, taken from the Euler angles; x and y of
    // the angles are dropped.
    const KorvaEngine_Vector3 angles =
        KorvaEngine_Transform_get_eulerAngles(transform, TV_METHOD(KorvaEngine.Transform::get_eulerAngles()));
    // The length must match the number of floats in piece below, because the copy is sized by
    // piece and not by this array. Both are 3, which makes 12 bytes. Adding a value means changing
    // the two together.
    TarvicArray* values = tarvic::vm::Array::New(TV_CLASS(System.Single), 3);
    const float piece[] = {position.x, position.y, angles.z};
    std::memcpy(tarvic::vm::Array::GetFirstElementAddress(values), piece, sizeof(piece));
    Test_Probe_SayFloats(TV_STR("piece"), values, TV_METHOD(Test.Probe::SayFloats(System.String, System.Single[])));
}
