// Bodies of the internal-call fixtures.

#include "libtarvic/include/vm/Exception.h"
#include "libtarvic/include/vm/Object.h"
#include "tarvic-program.h"

// Does the work of new List<int>(capacity). The capacity only reserves room: a capacity of 8 still
// gives a list with a Count of 0. A negative capacity is refused by the List constructor.
TV_BODY(Fixtures_Bindings_Lists_NewIntList)
{
    TV_METHOD_INIT(Fixtures_Bindings_Lists_NewIntList);
    (void)method;
    auto* list = reinterpret_cast<System_Collections_Generic_List_System_Int32*>(
        tarvic::vm::Object::New(TV_CLASS(System.Collections.Generic.List<System.Int32>)));
    System_Collections_Generic_List_System_Int32_ctor_Int32(list, capacity,
                                                            TV_METHOD(System.Collections.Generic.List<System.Int32>::.ctor(System.Int32)));
    return list;
}

// Raises the object's position by one unit on the y axis per call, so (2, 3, 4) becomes (2, 4, 4).
TV_BODY(Fixtures_Bindings_Climber_Climb)
{
    TV_METHOD_INIT(Fixtures_Bindings_Climber_Climb);
    (void)method;
    KorvaEngine_Transform* transform = KorvaEngine_Component_get_transform(reinterpret_cast<KorvaEngine_Component*>(self),
                                                                           TV_METHOD(KorvaEngine.Component::get_transform()));
    // Checked here because the calls below take the transform as an ordinary argument.
    if (transform == nullptr)
        tarvic::vm::Exception::RaiseNullReferenceException();
    // A value type, so it lives on the stack and the constructor fills it through its address.
    KorvaEngine_Vector3 up{};
    KorvaEngine_Vector3_ctor_Single_Single_Single(&up, 0.0f, 1.0f, 0.0f,
                                                  TV_METHOD(KorvaEngine.Vector3::.ctor(System.Single, System.Single, System.Single)));
    // This is a copy. The object moves only when the sum is written back with set_position.
    const KorvaEngine_Vector3 position = KorvaEngine_Transform_get_position(transform, TV_METHOD(KorvaEngine.Transform::get_position()));
    KorvaEngine_Transform_set_position(
        transform,
        KorvaEngine_Vector3_op_Addition(position, up,
                                        TV_METHOD(KorvaEngine.Vector3::op_Addition(KorvaEngine.Vector3, KorvaEngine.Vector3))),
        TV_METHOD(KorvaEngine.Transform::set_position(KorvaEngine.Vector3)));
}

// Journals a fixed line without a name, so pings from several climbers look alike.
TV_BODY(Fixtures_Bindings_Climber_Ping)
{
    TV_METHOD_INIT(Fixtures_Bindings_Climber_Ping);
    (void)self;
    (void)method;
    Fixtures_Journal_Add(TV_STR("Ping"), TV_METHOD(Fixtures.Journal::Add(System.String)));
}
