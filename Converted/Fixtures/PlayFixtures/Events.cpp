// Bodies of the events probe, written as converted code calls its callees.

#include "libtarvic/include/vm/Exception.h"
#include "libtarvic/include/vm/Object.h"
#include "tarvic-program.h"

// Only chains to the constructor of KorvaEvent<int>, with the same object viewed as its base.
// IntEvent sets up nothing of its own, but leaving out this call would leave the base part
// unconstructed.
TV_BODY(Test_IntEvent_ctor)
{
    TV_METHOD_INIT(Test_IntEvent_ctor);
    (void)method;
    KorvaEngine_Events_KorvaEvent_System_Int32_ctor(reinterpret_cast<KorvaEngine_Events_KorvaEvent_System_Int32*>(self),
                                                    TV_METHOD(KorvaEngine.Events.KorvaEvent<System.Int32>::.ctor()));
}

// Reports the integer it is given under the label "take", which tells its calls apart from those
// of OnRuntime in the output.
TV_BODY(Test_Listener_Take)
{
    TV_METHOD_INIT(Test_Listener_Take);
    (void)method;
    (void)self;
    Test_Probe_SayInt(TV_STR("take"), value, TV_METHOD(Test.Probe::SayInt(System.String, System.Int32)));
}

// Takes no argument, so it reports a fixed text through Say instead of a number.
TV_BODY(Test_Listener_Ping)
{
    TV_METHOD_INIT(Test_Listener_Ping);
    (void)method;
    (void)self;
    Test_Probe_Say(TV_STR("ping"), TV_METHOD(Test.Probe::Say(System.String)));
}

// The listener that Start adds from code. Invoke(3) reaches it through the action and gives the
// report "runtime" with 3.
TV_BODY(Test_Button_OnRuntime)
{
    TV_METHOD_INIT(Test_Button_OnRuntime);
    (void)method;
    (void)self;
    Test_Probe_SayInt(TV_STR("runtime"), value, TV_METHOD(Test.Probe::SayInt(System.String, System.Int32)));
}

// Destroys gone first, so the event is invoked when that object no longer exists. Then it adds a
// listener, invokes the event, sends a custom analytics event and triggers the tracker, reporting
// the last two results as integers.
TV_BODY(Test_Button_Start)
{
    TV_METHOD_INIT(Test_Button_Start);
    (void)method;
    // DestroyImmediate(gone);
    KorvaEngine_Object_DestroyImmediate_Object(reinterpret_cast<KorvaEngine_Object*>(self->gone),
                                               TV_METHOD(KorvaEngine.Object::DestroyImmediate(KorvaEngine.Object)));

    // onClick.AddListener(OnRuntime); onClick.Invoke(3);
    auto* action = reinterpret_cast<KorvaEngine_Events_KorvaAction_System_Int32*>(
        tarvic::vm::Object::New(TV_CLASS(KorvaEngine.Events.KorvaAction<System.Int32>)));
    // New only allocates the delegate; this call binds it. The target is self and the function is
    // passed as its method info cast to an integer, so the info must name a method that takes one
    // System.Int32, as the action's type demands.
    KorvaEngine_Events_KorvaAction_System_Int32_ctor(
        action, reinterpret_cast<System_Object*>(self), reinterpret_cast<intptr_t>(TV_METHOD(Test.Button::OnRuntime(System.Int32))),
        TV_METHOD(KorvaEngine.Events.KorvaAction<System.Int32>::.ctor(System.Object, System.IntPtr)));
    // AddListener and Invoke are defined on KorvaEvent<int>, so the field is viewed as that type
    // for both calls.
    auto* onClick = reinterpret_cast<KorvaEngine_Events_KorvaEvent_System_Int32*>(self->onClick);
    KorvaEngine_Events_KorvaEvent_System_Int32_AddListener(
        onClick, action, TV_METHOD(KorvaEngine.Events.KorvaEvent<System.Int32>::AddListener(KorvaEngine.Events.KorvaAction<System.Int32>)));
    // Comes after AddListener so that OnRuntime is among the listeners when 3 is passed round.
    KorvaEngine_Events_KorvaEvent_System_Int32_Invoke(onClick, 3,
                                                      TV_METHOD(KorvaEngine.Events.KorvaEvent<System.Int32>::Invoke(System.Int32)));

    // Probe.SayInt("result", (int)Analytics.CustomEvent("level_done", new Dictionary<string, object>
    //     { { "level", 3 }, { "time", 0.1f }, { "mode", Mode.Hard }, { "who", null } }));
    using Map = System_Collections_Generic_Dictionary_System_Object_System_Object;
    // The class given to New is the real Dictionary<string, object>, while the C++ type is the
    // object/object form used by the shared bodies. The true type arguments travel in the class
    // and the method infos, so those must stay exact even though the pointer type is looser.
    auto* data =
        reinterpret_cast<Map*>(tarvic::vm::Object::New(TV_CLASS(System.Collections.Generic.Dictionary<System.String, System.Object>)));
    System_Collections_Generic_Dictionary_Shared_Shared_ctor_0(
        data, TV_METHOD(System.Collections.Generic.Dictionary<System.String, System.Object>::.ctor()));
    const TarvicMethodInfo* add =
        TV_METHOD(System.Collections.Generic.Dictionary<System.String, System.Object>::Add(System.String, System.Object));
    // The values live in locals because Box reads them through an address.
    int32_t level = 3;
    float time = 0.1f;
    int32_t mode = 1;
    System_Collections_Generic_Dictionary_Shared_Shared_Add(
        data, reinterpret_cast<System_Object*>(TV_STR("level")),
        reinterpret_cast<System_Object*>(tarvic::vm::Object::Box(TV_CLASS(System.Int32), &level)), add);
    System_Collections_Generic_Dictionary_Shared_Shared_Add(
        data, reinterpret_cast<System_Object*>(TV_STR("time")),
        reinterpret_cast<System_Object*>(tarvic::vm::Object::Box(TV_CLASS(System.Single), &time)), add);
    // mode is boxed as Test.Mode, not as Int32. The stored value therefore keeps its enum type,
    // which a receiver can tell apart from the plain integer under "level".
    System_Collections_Generic_Dictionary_Shared_Shared_Add(
        data, reinterpret_cast<System_Object*>(TV_STR("mode")),
        reinterpret_cast<System_Object*>(tarvic::vm::Object::Box(TV_CLASS(Test.Mode), &mode)), add);
    // A null value needs no box. The key is still added, so the dictionary goes out with four
    // entries, one of them holding null.
    System_Collections_Generic_Dictionary_Shared_Shared_Add(data, reinterpret_cast<System_Object*>(TV_STR("who")), nullptr, add);
    const int32_t result = KorvaEngine_Analytics_Analytics_CustomEvent_String_Dictionary_String_Object(
        TV_STR("level_done"), reinterpret_cast<System_Collections_Generic_Dictionary_System_String_System_Object*>(data),
        TV_METHOD(KorvaEngine.Analytics.Analytics::CustomEvent(System.String,
                                                               System.Collections.Generic.Dictionary<System.String, System.Object>)));
    Test_Probe_SayInt(TV_STR("result"), result, TV_METHOD(Test.Probe::SayInt(System.String, System.Int32)));

    // Probe.SayInt("tracker", (int)tracker.TriggerEvent());
    if (self->tracker == nullptr)
        tarvic::vm::Exception::RaiseNullReferenceException();
    // The null test above comes first, so a missing tracker raises the managed exception before
    // TriggerEvent runs and no "tracker" line is reported.
    Test_Probe_SayInt(TV_STR("tracker"),
                      KorvaEngine_Analytics_AnalyticsTracker_TriggerEvent(
                          self->tracker, TV_METHOD(KorvaEngine.Analytics.AnalyticsTracker::TriggerEvent())),
                      TV_METHOD(Test.Probe::SayInt(System.String, System.Int32)));
}
