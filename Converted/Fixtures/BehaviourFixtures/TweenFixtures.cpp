// Bodies of the tween-kit probe.

#include "libtarvic/include/vm/Object.h"
#include "tarvic-program.h"

TV_BODY(Fixtures_Tweens_Probe_Done)
{
    TV_METHOD_INIT(Fixtures_Tweens_Probe_Done);
    (void)method;
    Fixtures_Journal_Add(
        System_String_Concat_String_String(TV_STR("done "), self->label, TV_METHOD(System.String::Concat(System.String, System.String))),
        TV_METHOD(Fixtures.Journal::Add(System.String)));
}

TV_BODY(Fixtures_Tweens_Probe_Get)
{
    (void)method;
    return self->value;
}

TV_BODY(Fixtures_Tweens_Probe_Set)
{
    (void)method;
    self->value = v;
    self->sets += 1;
}

TV_BODY(Fixtures_Tweens_Probe_DoneCallback)
{
    TV_METHOD_INIT(Fixtures_Tweens_Probe_DoneCallback);
    (void)method;
    auto* callback = reinterpret_cast<TweenKit_TweenCallback*>(tarvic::vm::Object::New(TV_CLASS(TweenKit.TweenCallback)));
    TweenKit_TweenCallback_ctor(callback, reinterpret_cast<System_Object*>(self),
                                reinterpret_cast<intptr_t>(TV_METHOD(Fixtures.Tweens.Probe::Done())),
                                TV_METHOD(TweenKit.TweenCallback::.ctor(System.Object, System.IntPtr)));
    return callback;
}

TV_BODY(Fixtures_Tweens_Probe_Getter)
{
    TV_METHOD_INIT(Fixtures_Tweens_Probe_Getter);
    (void)method;
    auto* getter = reinterpret_cast<TweenKit_Vector3Getter*>(tarvic::vm::Object::New(TV_CLASS(TweenKit.Vector3Getter)));
    TweenKit_Vector3Getter_ctor(getter, reinterpret_cast<System_Object*>(self),
                                reinterpret_cast<intptr_t>(TV_METHOD(Fixtures.Tweens.Probe::Get())),
                                TV_METHOD(TweenKit.Vector3Getter::.ctor(System.Object, System.IntPtr)));
    return getter;
}

TV_BODY(Fixtures_Tweens_Probe_Setter)
{
    TV_METHOD_INIT(Fixtures_Tweens_Probe_Setter);
    (void)method;
    auto* setter = reinterpret_cast<TweenKit_Vector3Setter*>(tarvic::vm::Object::New(TV_CLASS(TweenKit.Vector3Setter)));
    TweenKit_Vector3Setter_ctor(setter, reinterpret_cast<System_Object*>(self),
                                reinterpret_cast<intptr_t>(TV_METHOD(Fixtures.Tweens.Probe::Set(KorvaEngine.Vector3))),
                                TV_METHOD(TweenKit.Vector3Setter::.ctor(System.Object, System.IntPtr)));
    return setter;
}
