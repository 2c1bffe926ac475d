// Bodies of the scenes probe, written as converted code calls its callees.

#include "libtarvic/include/vm/EntryCall.h"
#include "libtarvic/include/vm/Exception.h"
#include "libtarvic/include/vm/Object.h"
#include "tarvic-program.h"

// Exercises transform, resource, scriptable object, scene and coroutine calls and reports what
// they return as lines of text. The start body runs the immediate checks first, then subscribes a
// scene-loaded handler and starts a coroutine. The fourth update loads the scene "Second", and the
// handler reports the name and mode of a loaded scene. The coroutine is an enumerator written out
// by hand: MoveNext moves `m_State` from 0 to 2 and leaves the yielded object in `m_Current`,
// where get_Current finds it. The fixed step reports its delta once, guarded by a flag.
TV_BODY(Test_ScenesProbe_Start)
{
    TV_METHOD_INIT(Test_ScenesProbe_Start);
    (void)method;
    const TarvicMethodInfo* say = TV_METHOD(Test.Probe::Say(System.String));
    const TarvicMethodInfo* concat = TV_METHOD(System.String::Concat(System.String, System.String));
    const TarvicMethodInfo* intText = TV_METHOD(System.Int32::ToString());
    const TarvicMethodInfo* load = TV_METHOD(KorvaEngine.Resources::Load(System.String));
    const TarvicMethodInfo* isNull = TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object));
    KorvaEngine_Transform* transform = KorvaEngine_Component_get_transform(reinterpret_cast<KorvaEngine_Component*>(self),
                                                                           TV_METHOD(KorvaEngine.Component::get_transform()));

    // string line = "children"; foreach (Transform child in transform) line += " " + child.name; Probe.Say(line);
    {
        System_String* line = TV_STR("children");
        System_Object* children = KorvaEngine_Transform_GetEnumerator(transform, TV_METHOD(KorvaEngine.Transform::GetEnumerator()));
        const TarvicMethodInfo* moveNext = TV_METHOD(System.Collections.IEnumerator::MoveNext());
        const TarvicMethodInfo* current = TV_METHOD(System.Collections.IEnumerator::get_Current());
        for (;;)
        {
            // The enumerator is held as a plain object, so MoveNext and get_Current are each
            // looked up on its runtime class. The call must pass the looked-up `method` together
            // with its `methodPtr`, not the interface method.
            const TarvicVirtualInvokeData next =
                tarvic::vm::Object::GetVirtualInvokeData(reinterpret_cast<TarvicObject*>(children), moveNext);
            // MoveNext runs before each read of Current, as an enumerator starts in front of its
            // first element. Without children the loop ends at once and the line stays "children";
            // children A and B make it "children A B".
            if (!tarvic::vm::CallEntry<bool>(next.methodPtr, children, next.method))
                break;
            const TarvicVirtualInvokeData read =
                tarvic::vm::Object::GetVirtualInvokeData(reinterpret_cast<TarvicObject*>(children), current);
            auto* child = reinterpret_cast<KorvaEngine_Object*>(tarvic::vm::Object::IsInst(
                reinterpret_cast<TarvicObject*>(tarvic::vm::CallEntry<System_Object*>(read.methodPtr, children, read.method)),
                TV_CLASS(KorvaEngine.Transform)));
            line = System_String_Concat_String_String_String(line, TV_STR(" "),
                                                             KorvaEngine_Object_get_name(child, TV_METHOD(KorvaEngine.Object::get_name())),
                                                             TV_METHOD(System.String::Concat(System.String, System.String, System.String)));
        }
        Test_Probe_Say(line, say);
    }

    // transform.eulerAngles = new Vector3(0, 0, 450); Probe.Say("euler " + string.Format("{0:F2}", transform.eulerAngles.z));
    {
        // 450 degrees is a full turn plus 90, so reading the angle back shows whether it is kept
        // as written or wrapped to 90.
        KorvaEngine_Transform_set_eulerAngles(transform, KorvaEngine_Vector3{0.0f, 0.0f, 450.0f},
                                              TV_METHOD(KorvaEngine.Transform::set_eulerAngles(KorvaEngine.Vector3)));
        float z = KorvaEngine_Transform_get_eulerAngles(transform, TV_METHOD(KorvaEngine.Transform::get_eulerAngles())).z;
        // Format takes an object, so the float is boxed first. Box reads the value through a
        // pointer, which is why `z` is a named local. F2 prints two decimals: 90 becomes 90.00.
        System_String* text = System_String_Format_String_Object(
            TV_STR("{0:F2}"), reinterpret_cast<System_Object*>(tarvic::vm::Object::Box(TV_CLASS(System.Single), &z)),
            TV_METHOD(System.String::Format(System.String, System.Object)));
        Test_Probe_Say(System_String_Concat_String_String(TV_STR("euler "), text, concat), say);
    }

    // Probe.Say("resources " + (Resources.Load("Probes/Plain") != null ? 1 : 0) + " " + (Resources.Load("probes/PLAIN") != null ? 1 : 0));
    {
        // The comparison goes through the engine's own equality operator, not a C++ pointer test.
        // Its result is turned round, so 1 stands for an asset that was found.
        int32_t exact =
            KorvaEngine_Object_op_Equality(KorvaEngine_Resources_Load_String(TV_STR("Probes/Plain"), load), nullptr, isNull) ? 0 : 1;
        // The same path in other letter case; comparing the two digits tells whether the lookup
        // depends on case.
        int32_t mixed =
            KorvaEngine_Object_op_Equality(KorvaEngine_Resources_Load_String(TV_STR("probes/PLAIN"), load), nullptr, isNull) ? 0 : 1;
        Test_Probe_Say(System_String_Concat_String_String_String_String(
                           TV_STR("resources "), System_Int32_ToString_0(&exact, intText), TV_STR(" "),
                           System_Int32_ToString_0(&mixed, intText),
                           TV_METHOD(System.String::Concat(System.String, System.String, System.String, System.String))),
                       say);
    }

    // Probe.Say("builtin " + (Resources.GetBuiltinResource<Shader>("Internal-ErrorShader.shader") != null ? 1 : 0));
    {
        auto* shader = reinterpret_cast<KorvaEngine_Object*>(KorvaEngine_Resources_GetBuiltinResource_Object_String(
            TV_STR("Internal-ErrorShader.shader"),
            TV_METHOD(KorvaEngine.Resources::GetBuiltinResource<KorvaEngine.Shader>(System.String))));
        // As with the resources above, 1 means that the shader was found.
        int32_t found = KorvaEngine_Object_op_Equality(shader, nullptr, isNull) ? 0 : 1;
        Test_Probe_Say(System_String_Concat_String_String(TV_STR("builtin "), System_Int32_ToString_0(&found, intText), concat), say);
    }

    // new Settings(); ScriptableObject.CreateInstance<Settings>();
    // Probe.Say("nope " + (ScriptableObject.CreateInstance("Nope") == null ? 1 : 0));
    {
        // New and the constructor are separate steps, so both are needed for a usable object. This
        // instance and the one from the generic CreateInstance below are made just for the act of
        // creating them: neither is kept or reported.
        auto* settings = reinterpret_cast<Test_Settings*>(tarvic::vm::Object::New(TV_CLASS(Test.Settings)));
        Test_Settings_ctor(settings, TV_METHOD(Test.Settings::.ctor()));
        KorvaEngine_ScriptableObject_CreateInstance_Object_0(TV_METHOD(KorvaEngine.ScriptableObject::CreateInstance<Test.Settings>()));
        // The sense is the reverse of the checks above: 1 means that the unknown class name gave
        // null.
        int32_t none =
            KorvaEngine_Object_op_Equality(reinterpret_cast<KorvaEngine_Object*>(KorvaEngine_ScriptableObject_CreateInstance_String(
                                               TV_STR("Nope"), TV_METHOD(KorvaEngine.ScriptableObject::CreateInstance(System.String)))),
                                           nullptr, isNull)
                ? 1
                : 0;
        Test_Probe_Say(System_String_Concat_String_String(TV_STR("nope "), System_Int32_ToString_0(&none, intText), concat), say);
    }

    // SceneManager.sceneLoaded += OnLoaded; StartCoroutine(new Waiting());
    {
        using Handler = KorvaEngine_Events_KorvaAction_KorvaEngine_SceneManagement_Scene_KorvaEngine_SceneManagement_LoadSceneMode;
        // The delegate is made in the same two steps: allocate the closed generic class, then run
        // its constructor.
        auto* handler = reinterpret_cast<Handler*>(tarvic::vm::Object::New(
            TV_CLASS(KorvaEngine.Events.KorvaAction<KorvaEngine.SceneManagement.Scene, KorvaEngine.SceneManagement.LoadSceneMode>)));
        // The target is null because OnLoaded is bound without an instance. The method goes in as
        // the address of its TarvicMethodInfo, cast to an integer, not as a code pointer.
        KorvaEngine_Events_KorvaAction_KorvaEngine_SceneManagement_Scene_KorvaEngine_SceneManagement_LoadSceneMode_ctor(
            handler, nullptr,
            reinterpret_cast<intptr_t>(
                TV_METHOD(Test.ScenesProbe::OnLoaded(KorvaEngine.SceneManagement.Scene, KorvaEngine.SceneManagement.LoadSceneMode))),
            TV_METHOD(KorvaEngine.Events.KorvaAction<KorvaEngine.SceneManagement.Scene, KorvaEngine.SceneManagement.LoadSceneMode>::.ctor(
                System.Object, System.IntPtr)));
        // Subscribed during start so that the handler is in place before the update body asks for
        // the next scene.
        KorvaEngine_SceneManagement_SceneManager_add_sceneLoaded(
            handler, TV_METHOD(KorvaEngine.SceneManagement.SceneManager::add_sceneLoaded(
                         KorvaEngine.Events.KorvaAction<KorvaEngine.SceneManagement.Scene, KorvaEngine.SceneManagement.LoadSceneMode>)));
        auto* waiting = reinterpret_cast<Test_ScenesProbe_Waiting*>(tarvic::vm::Object::New(TV_CLASS(Test.ScenesProbe + Waiting)));
        Test_ScenesProbe_Waiting_ctor(waiting, TV_METHOD(Test.ScenesProbe + Waiting::.ctor()));
        // The coroutine belongs to this behaviour. Its enumerator is passed as a plain object and
        // is driven through MoveNext and get_Current below.
        KorvaEngine_MonoBehaviour_StartCoroutine_IEnumerator(
            reinterpret_cast<KorvaEngine_MonoBehaviour*>(self), reinterpret_cast<System_Object*>(waiting),
            TV_METHOD(KorvaEngine.MonoBehaviour::StartCoroutine(System.Collections.IEnumerator)));
    }
}

// The first fixed step says its delta: the fixed step, not the frame's.
TV_BODY(Test_ScenesProbe_FixedUpdate)
{
    TV_METHOD_INIT(Test_ScenesProbe_FixedUpdate);
    (void)method;
    if (self->m_SaidFixed)
        return;
    // Set before the report, so later fixed steps return at the test above.
    self->m_SaidFixed = true;
    float delta = KorvaEngine_Time_get_deltaTime(TV_METHOD(KorvaEngine.Time::get_deltaTime()));
    // F3 prints three decimals: a delta of 0.02 gives "fixed dt 0.020".
    System_String* text = System_String_Format_String_Object(
        TV_STR("{0:F3}"), reinterpret_cast<System_Object*>(tarvic::vm::Object::Box(TV_CLASS(System.Single), &delta)),
        TV_METHOD(System.String::Format(System.String, System.Object)));
    Test_Probe_Say(
        System_String_Concat_String_String(TV_STR("fixed dt "), text, TV_METHOD(System.String::Concat(System.String, System.String))),
        TV_METHOD(Test.Probe::Say(System.String)));
}

// Requests the scene by name when the count is exactly 4. The test is for equality, so update 5
// and those after it do not ask again.
TV_BODY(Test_ScenesProbe_Update)
{
    TV_METHOD_INIT(Test_ScenesProbe_Update);
    (void)method;
    self->m_Updates = self->m_Updates + 1;
    if (self->m_Updates == 4)
        KorvaEngine_SceneManagement_SceneManager_LoadScene_String(
            TV_STR("Second"), TV_METHOD(KorvaEngine.SceneManagement.SceneManager::LoadScene(System.String)));
}

// Probe.Say("loaded " + scene.name + " " + (int)mode);
TV_BODY(Test_ScenesProbe_OnLoaded)
{
    TV_METHOD_INIT(Test_ScenesProbe_OnLoaded);
    (void)method;
    // Copied to an integer local because ToString takes the address of its value. The mode is
    // therefore printed as a number, not as an enum name: mode 0 for the scene "Second" gives
    // "loaded Second 0".
    int32_t value = mode;
    System_String* name = KorvaEngine_SceneManagement_Scene_get_name(&scene, TV_METHOD(KorvaEngine.SceneManagement.Scene::get_name()));
    Test_Probe_Say(System_String_Concat_String_String_String_String(
                       TV_STR("loaded "), name, TV_STR(" "), System_Int32_ToString_0(&value, TV_METHOD(System.Int32::ToString())),
                       TV_METHOD(System.String::Concat(System.String, System.String, System.String, System.String))),
                   TV_METHOD(Test.Probe::Say(System.String)));
}

// m_Start = Time.time; yield return new WaitForSeconds(0.2f);
// Probe.Say("waited " + (int)Math.Round((Time.time - m_Start) / Time.deltaTime) + " frames");
TV_BODY(Test_ScenesProbe_Waiting_MoveNext)
{
    TV_METHOD_INIT(Test_ScenesProbe_Waiting_MoveNext);
    (void)method;
    const TarvicMethodInfo* now = TV_METHOD(KorvaEngine.Time::get_time());
    // One call handles one state. The state is advanced at the top of each branch, so the next
    // call carries on behind the yield.
    if (self->m_State == 0)
    {
        self->m_State = 1;
        // Start time for the measurement that the second call makes.
        self->m_Start = KorvaEngine_Time_get_time(now);
        auto* wait = reinterpret_cast<KorvaEngine_WaitForSeconds*>(tarvic::vm::Object::New(TV_CLASS(KorvaEngine.WaitForSeconds)));
        KorvaEngine_WaitForSeconds_ctor(wait, 0.2f, TV_METHOD(KorvaEngine.WaitForSeconds::.ctor(System.Single)));
        // The yielded wait must be in `m_Current` before true is returned, since the caller
        // fetches it through get_Current.
        self->m_Current = reinterpret_cast<System_Object*>(wait);
        return true;
    }
    if (self->m_State == 1)
    {
        // State 2 matches neither branch, so further calls return false and the report is not
        // repeated.
        self->m_State = 2;
        // Drops the finished wait, so get_Current gives null once the sequence has ended.
        self->m_Current = nullptr;
        // Elapsed time divided by the current frame's delta. This equals a frame count when the
        // frames are of equal length: 0.2 s at 0.02 s a frame gives 10.
        const float frames =
            (KorvaEngine_Time_get_time(now) - self->m_Start) / KorvaEngine_Time_get_deltaTime(TV_METHOD(KorvaEngine.Time::get_deltaTime()));
        // Adding a half and then truncating rounds a positive value to the nearest integer: 10.4
        // becomes 10.9 and then 10, 10.6 becomes 11.1 and then 11.
        int32_t count = static_cast<int32_t>(frames + 0.5f);
        Test_Probe_Say(System_String_Concat_String_String_String(
                           TV_STR("waited "), System_Int32_ToString_0(&count, TV_METHOD(System.Int32::ToString())), TV_STR(" frames"),
                           TV_METHOD(System.String::Concat(System.String, System.String, System.String))),
                       TV_METHOD(Test.Probe::Say(System.String)));
    }
    // Reached both right after the report and on any later call; false tells the caller that
    // nothing more was yielded.
    return false;
}

// Returns what the last MoveNext stored: the wait object after the first call, null after the
// second.
TV_BODY(Test_ScenesProbe_Waiting_get_Current)
{
    (void)method;
    return self->m_Current;
}

// The sequence cannot be rewound; a second run needs a new Waiting object, whose state starts
// again from 0.
TV_BODY(Test_ScenesProbe_Waiting_Reset)
{
    TV_METHOD_INIT(Test_ScenesProbe_Waiting_Reset);
    (void)self;
    (void)method;
    tarvic::vm::Exception::Raise(tarvic::vm::Exception::GetNotSupportedException(""));
}
