// Bodies of the game scripts, written as converted code calls its callees.

#include "libtarvic/include/vm/Exception.h"
#include "libtarvic/include/vm/Object.h"
#include "tarvic-program.h"

// Gives two script classes their engine callbacks, each reporting through a visible effect.
// Spinner's Awake, OnEnable and Start pass a fixed word to Test_Probe_Say, while its Update counts
// calls in m_Frames, reports the count and moves its transform up. Thrower's Update does nothing
// but raise a managed exception. The only state kept here between calls is m_Frames and the
// transform's position.
TV_BODY(Game_Spinner_Awake)
{
    TV_METHOD_INIT(Game_Spinner_Awake);
    (void)self;
    (void)method;
    Test_Probe_Say(TV_STR("Awake"), TV_METHOD(Test.Probe::Say(System.String)));
}

TV_BODY(Game_Spinner_OnEnable)
{
    TV_METHOD_INIT(Game_Spinner_OnEnable);
    (void)self;
    (void)method;
    Test_Probe_Say(TV_STR("OnEnable"), TV_METHOD(Test.Probe::Say(System.String)));
}

TV_BODY(Game_Spinner_Start)
{
    TV_METHOD_INIT(Game_Spinner_Start);
    (void)self;
    (void)method;
    Test_Probe_Say(TV_STR("Start"), TV_METHOD(Test.Probe::Say(System.String)));
}

// m_Frames += 1; Probe.SayInt("Update", m_Frames);
// transform.position += new Vector3(0, 1, 0);
TV_BODY(Game_Spinner_Update)
{
    TV_METHOD_INIT(Game_Spinner_Update);
    (void)method;
    // Counted before it is reported, so a count of 0 is reported as 1 by the next call.
    self->m_Frames = self->m_Frames + 1;
    Test_Probe_SayInt(TV_STR("Update"), self->m_Frames, TV_METHOD(Test.Probe::SayInt(System.String, System.Int32)));
    KorvaEngine_Transform* transform = KorvaEngine_Component_get_transform(reinterpret_cast<KorvaEngine_Component*>(self),
                                                                           TV_METHOD(KorvaEngine.Component::get_transform()));
    // This is a local copy, so the move takes effect only through set_position below.
    const KorvaEngine_Vector3 position = KorvaEngine_Transform_get_position(transform, TV_METHOD(KorvaEngine.Transform::get_position()));
    KorvaEngine_Vector3 step{};
    // One unit up per call, not scaled by elapsed time: (2, 5, 0) becomes (2, 6, 0).
    KorvaEngine_Vector3_ctor(&step, 0.0f, 1.0f, 0.0f, TV_METHOD(KorvaEngine.Vector3::.ctor(System.Single, System.Single, System.Single)));
    const KorvaEngine_Vector3 moved = KorvaEngine_Vector3_op_Addition(
        position, step, TV_METHOD(KorvaEngine.Vector3::op_Addition(KorvaEngine.Vector3, KorvaEngine.Vector3)));
    KorvaEngine_Transform_set_position(transform, moved, TV_METHOD(KorvaEngine.Transform::set_position(KorvaEngine.Vector3)));
}

TV_BODY(Game_Thrower_Update)
{
    TV_METHOD_INIT(Game_Thrower_Update);
    (void)self;
    (void)method;
    auto* exception =
        reinterpret_cast<System_InvalidOperationException*>(tarvic::vm::Object::New(TV_CLASS(System.InvalidOperationException)));
    // New is followed by an explicit constructor call, which must come before Raise so that the
    // exception carries its message.
    System_InvalidOperationException_ctor_String(exception, TV_STR("thrown in Update"),
                                                 TV_METHOD(System.InvalidOperationException::.ctor(System.String)));
    tarvic::vm::Exception::Raise(reinterpret_cast<TarvicObject*>(exception));
}
