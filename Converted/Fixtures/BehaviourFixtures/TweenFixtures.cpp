// Bodies of the tween-kit probe and pusher.

#include "libtarvic/include/vm/Exception.h"
#include "libtarvic/include/vm/Object.h"
#include "tarvic-program.h"

// A probe offers its value and its completion line to the tween library through delegates, and a
// pusher starts a tween while writing its own x position on each update. DoneCallback, Getter and
// Setter wrap Done, Get and Set, each bound to the probe that made it. Pusher_Update connects the
// two sides by passing the probe's DoneCallback to the tween it starts.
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

// The counter rises on each call, even when the new value equals the old one, so it counts writes
// and not changes.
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
    // The probe is the delegate's target, so Done runs on this instance and reads its label when
    // it is invoked, not when the delegate is made.
    TweenKit_TweenCallback_ctor(callback, reinterpret_cast<System_Object*>(self),
                                reinterpret_cast<intptr_t>(TV_METHOD(Fixtures.Tweens.Probe::Done())),
                                TV_METHOD(TweenKit.TweenCallback::.ctor(System.Object, System.IntPtr)));
    return callback;
}

TV_BODY(Fixtures_Tweens_Probe_Getter)
{
    TV_METHOD_INIT(Fixtures_Tweens_Probe_Getter);
    (void)method;
    // A new delegate is made on each call. It reads the value through Get at the time it is
    // invoked, so it sees later writes by Set.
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
    // Writes made through this delegate go to Set, so they raise the probe's counter as well.
    TweenKit_Vector3Setter_ctor(setter, reinterpret_cast<System_Object*>(self),
                                reinterpret_cast<intptr_t>(TV_METHOD(Fixtures.Tweens.Probe::Set(KorvaEngine.Vector3))),
                                TV_METHOD(TweenKit.Vector3Setter::.ctor(System.Object, System.IntPtr)));
    return setter;
}

// if (updates++ == 0) Tweens.MoveX(transform, 1f, 0.1f).OnComplete(probe.DoneCallback());
// Vector3 position = transform.position;
// position.x = pushed;
// transform.position = position;
TV_BODY(Fixtures_Tweens_Pusher_Update)
{
    TV_METHOD_INIT(Fixtures_Tweens_Pusher_Update);
    (void)method;
    KorvaEngine_Transform* transform = KorvaEngine_Component_get_transform(reinterpret_cast<KorvaEngine_Component*>(self),
                                                                           TV_METHOD(KorvaEngine.Component::get_transform()));
    // The old count is compared and then raised, so only the update that finds 0 starts the tween;
    // the next one finds 1 and skips this block.
    if (self->updates++ == 0)
    {
        TweenKit_Tween* tween = TweenKit_Tweens_MoveX(
            transform, 1.0f, 0.1f, TV_METHOD(TweenKit.Tweens::MoveX(KorvaEngine.Transform, System.Single, System.Single)));
        // DoneCallback is called as a plain function, so the null check that a C# instance call
        // implies is written out. By this point the tween exists and the count has been raised.
        if (self->probe == nullptr)
            tarvic::vm::Exception::RaiseNullReferenceException();
        TweenKit_Tween_OnComplete(tween, Fixtures_Tweens_Probe_DoneCallback(self->probe, TV_METHOD(Fixtures.Tweens.Probe::DoneCallback())),
                                  TV_METHOD(TweenKit.Tween::OnComplete(TweenKit.TweenCallback)));
    }
    // The position is a struct copied by value, so the change below has no effect on the transform
    // until it is written back.
    KorvaEngine_Vector3 position = KorvaEngine_Transform_get_position(transform, TV_METHOD(KorvaEngine.Transform::get_position()));
    // Only x is replaced: (5, 2, 3) with pushed at 7 becomes (7, 2, 3). This happens on every
    // update, including the one that starts the tween, so it overwrites the x that the tween has
    // set by then.
    position.x = self->pushed;
    KorvaEngine_Transform_set_position(transform, position, TV_METHOD(KorvaEngine.Transform::set_position(KorvaEngine.Vector3)));
}
