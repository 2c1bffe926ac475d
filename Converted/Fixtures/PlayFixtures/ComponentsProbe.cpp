// Bodies of the scene-components probe, written as converted code calls its callees.

#include "tarvic-program.h"

// Probe.SayInt("cameras", Camera.allCamerasCount);
// Ray ray = Camera.main.ScreenPointToRay(new Vector3(Screen.width / 2f, Screen.height / 2f, 0)); Probe.Say("ray " + ray);
// m_Source = GetComponent<AudioSource>(); m_Source.Play();
TV_BODY(Test_ComponentsProbe_Start)
{
    TV_METHOD_INIT(Test_ComponentsProbe_Start);
    (void)method;
    Test_Probe_SayInt(TV_STR("cameras"), KorvaEngine_Camera_get_allCamerasCount(TV_METHOD(KorvaEngine.Camera::get_allCamerasCount())),
                      TV_METHOD(Test.Probe::SayInt(System.String, System.Int32)));

    // The result is passed on untested, so the scene needs a main camera.
    KorvaEngine_Camera* camera = KorvaEngine_Camera_get_main(TV_METHOD(KorvaEngine.Camera::get_main()));
    KorvaEngine_Vector3 centre{};
    // The cast to float comes before the division, as with 2f in C#. A width of 1023 gives 511.5,
    // where integer division would give 511 and move the ray off the centre.
    KorvaEngine_Vector3_ctor_Single_Single_Single(
        &centre, static_cast<float>(KorvaEngine_Screen_get_width(TV_METHOD(KorvaEngine.Screen::get_width()))) / 2.0f,
        static_cast<float>(KorvaEngine_Screen_get_height(TV_METHOD(KorvaEngine.Screen::get_height()))) / 2.0f, 0.0f,
        TV_METHOD(KorvaEngine.Vector3::.ctor(System.Single, System.Single, System.Single)));
    // ray is an output: the call below receives its address along with that of centre and writes
    // the result there. Nothing comes back as a return value.
    KorvaEngine_Ray ray{};
    KorvaEngine_Camera_INTERNAL_CALL_ScreenPointToRay(
        camera, &centre, &ray,
        TV_METHOD(KorvaEngine.Camera::INTERNAL_CALL_ScreenPointToRay(KorvaEngine.Camera, KorvaEngine.Vector3&, KorvaEngine.Ray&)));
    Test_Probe_Say(System_String_Concat_String_String(TV_STR("ray "),
                                                      KorvaEngine_Ray_ToString(&ray, TV_METHOD(KorvaEngine.Ray::ToString())),
                                                      TV_METHOD(System.String::Concat(System.String, System.String))),
                   TV_METHOD(Test.Probe::Say(System.String)));

    // Stored in a field because Update asks the same source whether it is playing. The shared
    // GetComponent body returns a plain object, and the type asked for is given by the method
    // info, so the cast and the info must name the same component.
    self->m_Source = reinterpret_cast<KorvaEngine_AudioSource*>(KorvaEngine_Component_GetComponent_Object_0(
        reinterpret_cast<KorvaEngine_Component*>(self), TV_METHOD(KorvaEngine.Component::GetComponent<KorvaEngine.AudioSource>())));
    // Play is called without a null test, so the object has to carry an AudioSource.
    KorvaEngine_AudioSource_Play_0(self->m_Source, TV_METHOD(KorvaEngine.AudioSource::Play()));
}

// Probe.SayInt("playing", m_Source.isPlaying ? 1 : 0);
TV_BODY(Test_ComponentsProbe_Update)
{
    TV_METHOD_INIT(Test_ComponentsProbe_Update);
    (void)method;
    // Reported on every Update, using the source that Start stored; Start must therefore have run
    // first. The bool is turned into 1 or 0 because SayInt takes an integer.
    Test_Probe_SayInt(TV_STR("playing"),
                      KorvaEngine_AudioSource_get_isPlaying(self->m_Source, TV_METHOD(KorvaEngine.AudioSource::get_isPlaying())) ? 1 : 0,
                      TV_METHOD(Test.Probe::SayInt(System.String, System.Int32)));
}

// Probe.Say("enter " + other.name);
TV_BODY(Test_ComponentsProbe_OnTriggerEnter2D)
{
    TV_METHOD_INIT(Test_ComponentsProbe_OnTriggerEnter2D);
    (void)method;
    (void)self;
    // The name getter belongs to the engine's base Object, hence the cast of other. The report
    // depends on the argument alone, so self is not used.
    Test_Probe_Say(System_String_Concat_String_String(
                       TV_STR("enter "),
                       KorvaEngine_Object_get_name(reinterpret_cast<KorvaEngine_Object*>(other), TV_METHOD(KorvaEngine.Object::get_name())),
                       TV_METHOD(System.String::Concat(System.String, System.String))),
                   TV_METHOD(Test.Probe::Say(System.String)));
}
