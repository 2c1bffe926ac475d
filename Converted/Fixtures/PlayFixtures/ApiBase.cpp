// Bodies of the API-base probe, written as converted code calls its callees.

#include <utility>

#include "libtarvic/include/vm/Array.h"
#include "libtarvic/include/vm/Class.h"
#include "libtarvic/include/vm/Reflection.h"
#include "libtarvic/include/vm/Object.h"
#include "tarvic-program.h"

namespace
{
// String.Format(format, new object[] { values... }) with each value boxed.
template <typename... V>
System_String* ApiBaseFormat(System_String* format, const TarvicMethodInfo* formatMethod, TarvicClass* objectClass,
                             std::pair<TarvicClass*, V>... values)
{
    // One slot per value, so the array length matches the placeholders only if the caller passes
    // as many values as the format names.
    TarvicArray* args = tarvic::vm::Array::New(objectClass, int32_t(sizeof...(V)));
    // The fold over the comma operator runs from left to right, so the first value lands in slot 0
    // and matches {0}. Boxing needs an address, which the lambda's own copy of the pair provides.
    // The class in each pair must match the C++ type beside it, since the box copies as many bytes
    // as the class says.
    uint32_t next = 0;
    (
        [&](std::pair<TarvicClass*, V> value)
        {
            *reinterpret_cast<TarvicObject**>(tarvic::vm::Array::GetElementAddress(args, sizeof(void*), next++)) =
                tarvic::vm::Object::Box(value.first, &value.second);
        }(values),
        ...);
    return System_String_Format_String_ObjectArray(format, args, formatMethod);
}
} // namespace

TV_BODY(Test_Noisy_ctor)
{
    TV_METHOD_INIT(Test_Noisy_ctor);
    (void)method;
    // Only the base constructor runs here; m_Calls keeps the zero of a new object.
    System_Object_ctor(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::.ctor()));
}

// m_Calls++; return "noisy";
TV_BODY(Test_Noisy_ToString)
{
    TV_METHOD_INIT(Test_Noisy_ToString);
    (void)method;
    // Counts how often the text is asked for; Start reads this after logging the object with the
    // filter set.
    self->m_Calls = self->m_Calls + 1;
    return TV_STR("noisy");
}

// DebugLog.LogWarning("ping " + n, this);
TV_BODY(Test_Pinger_Ping)
{
    TV_METHOD_INIT(Test_Pinger_Ping);
    (void)method;
    // ToString on an integer takes its address, as instance methods of value types do. For n = 5
    // the text is "ping 5".
    System_String* text =
        System_String_Concat_String_String(TV_STR("ping "), System_Int32_ToString_0(&n, TV_METHOD(System.Int32::ToString())),
                                           TV_METHOD(System.String::Concat(System.String, System.String)));
    KorvaEngine_DebugLog_LogWarning_Object_Object(reinterpret_cast<System_Object*>(text), reinterpret_cast<KorvaEngine_Object*>(self),
                                                  TV_METHOD(KorvaEngine.DebugLog::LogWarning(System.Object, KorvaEngine.Object)));
}

// Probe.Say(string.Format("log {0} {1}", (int)type, condition));
TV_BODY(Test_ApiProbe_OnLog)
{
    TV_METHOD_INIT(Test_ApiProbe_OnLog);
    (void)self;
    (void)stackTrace;
    (void)method;
    // Filled by hand because the two slots differ: the number has to be boxed, while the string is
    // already a reference and goes in as it is.
    TarvicArray* args = tarvic::vm::Array::New(TV_CLASS(System.Object), 2);
    // Boxing this as Int32 instead of as the enum makes Format print a number, not the name of the
    // log type.
    int32_t value = type;
    *reinterpret_cast<TarvicObject**>(tarvic::vm::Array::GetElementAddress(args, sizeof(void*), 0)) =
        tarvic::vm::Object::Box(TV_CLASS(System.Int32), &value);
    *reinterpret_cast<System_String**>(tarvic::vm::Array::GetElementAddress(args, sizeof(void*), 1)) = condition;
    Test_Probe_Say(System_String_Format_String_ObjectArray(TV_STR("log {0} {1}"), args,
                                                           TV_METHOD(System.String::Format(System.String, System.Object[]))),
                   TV_METHOD(Test.Probe::Say(System.String)));
}

TV_BODY(Test_ApiProbe_Start)
{
    TV_METHOD_INIT(Test_ApiProbe_Start);
    (void)method;
    const TarvicMethodInfo* say = TV_METHOD(Test.Probe::Say(System.String));
    const TarvicMethodInfo* format = TV_METHOD(System.String::Format(System.String, System.Object[]));
    TarvicClass* objectClass = TV_CLASS(System.Object);

    // Application.SetLogCallbacks(null, OnLog);
    auto* handler =
        reinterpret_cast<KorvaEngine_Application_LogCallback*>(tarvic::vm::Object::New(TV_CLASS(KorvaEngine.Application + LogCallback)));
    // OnLog is an instance method, so the delegate carries this object as its target.
    KorvaEngine_Application_LogCallback_ctor(
        handler, reinterpret_cast<System_Object*>(self),
        reinterpret_cast<intptr_t>(TV_METHOD(Test.ApiProbe::OnLog(System.String, System.String, KorvaEngine.LogType))),
        TV_METHOD(KorvaEngine.Application + LogCallback::.ctor(System.Object, System.IntPtr)));
    // The handler goes in before the child is messaged, so that it is in place when Ping logs its
    // warning.
    KorvaEngine_Application_SetLogCallbacks(
        nullptr, handler,
        TV_METHOD(KorvaEngine.Application::SetLogCallbacks(KorvaEngine.Application + LogCallback, KorvaEngine.Application + LogCallback)));

    // GameObject child = new GameObject("Child"); child.AddComponent(typeof(Pinger)); child.SendMessage("Ping", 5, RequireReceiver);
    auto* child = reinterpret_cast<KorvaEngine_GameObject*>(tarvic::vm::Object::New(TV_CLASS(KorvaEngine.GameObject)));
    KorvaEngine_GameObject_ctor_String(child, TV_STR("Child"), TV_METHOD(KorvaEngine.GameObject::.ctor(System.String)));
    // The component has to be there before the message is sent, since Pinger is what has the Ping
    // method and the option used asks for a receiver. The API takes a System.Type, so the class is
    // first turned into its type and then into the reflection object.
    KorvaEngine_GameObject_AddComponent_Type(
        child, reinterpret_cast<System_Type*>(tarvic::vm::Reflection::GetTypeObject(tarvic::vm::Class::GetType(TV_CLASS(Test.Pinger)))),
        TV_METHOD(KorvaEngine.GameObject::AddComponent(System.Type)));
    // Box reads the number through a pointer, so the constant needs a variable to live in.
    int32_t five = 5;
    KorvaEngine_GameObject_SendMessage(
        child, TV_STR("Ping"), reinterpret_cast<System_Object*>(tarvic::vm::Object::Box(TV_CLASS(System.Int32), &five)), 0,
        TV_METHOD(KorvaEngine.GameObject::SendMessage(System.String, System.Object, KorvaEngine.SendMessageOptions)));

    // DebugLog.Logger.Filter = LogType.Error; DebugLog.LogWarning(noisy); DebugLog.Logger.Filter = LogType.Log;
    {
        auto* noisy = reinterpret_cast<Test_Noisy*>(tarvic::vm::Object::New(TV_CLASS(Test.Noisy)));
        Test_Noisy_ctor(noisy, TV_METHOD(Test.Noisy::.ctor()));
        auto* logger =
            reinterpret_cast<KorvaEngine_LogChannel*>(KorvaEngine_DebugLog_get_Logger(TV_METHOD(KorvaEngine.DebugLog::get_Logger())));
        // The filter must be narrowed before the warning is logged, or the test says nothing about
        // filtered messages. The 0 is Error and the 3 further down is Log.
        KorvaEngine_LogChannel_set_Filter(logger, 0, TV_METHOD(KorvaEngine.LogChannel::set_Filter(KorvaEngine.LogType)));
        KorvaEngine_DebugLog_LogWarning_Object(reinterpret_cast<System_Object*>(noisy),
                                               TV_METHOD(KorvaEngine.DebugLog::LogWarning(System.Object)));
        // Sets Log outright instead of putting back an earlier value, so whatever filter was in
        // force before this block is not kept.
        KorvaEngine_LogChannel_set_Filter(logger, 3, TV_METHOD(KorvaEngine.LogChannel::set_Filter(KorvaEngine.LogType)));
        // Reports how many times ToString ran for the filtered warning: 0 means the text was never
        // built, 1 or more that it was built although the filter was set.
        Test_Probe_SayInt(TV_STR("noisy"), noisy->m_Calls, TV_METHOD(Test.Probe::SayInt(System.String, System.Int32)));
    }

    // Probe.Say(string.Format("round {0} {1} {2} {3}", RoundInt(2.5f), RoundInt(-3.5f), RoundInt(-0.5f), RoundInt(1.5f)));
    {
        const TarvicMethodInfo* round = TV_METHOD(KorvaEngine.Mathf::RoundInt(System.Single));
        TarvicClass* intClass = TV_CLASS(System.Int32);
        // All four inputs lie exactly between two integers, so the line shows how ties are
        // rounded. Rounding half to even gives 2, -4, 0, 2; rounding half away from zero would
        // give 3, -4, -1, 2.
        Test_Probe_Say(ApiBaseFormat(TV_STR("round {0} {1} {2} {3}"), format, objectClass,
                                     std::pair{intClass, KorvaEngine_Mathf_RoundInt(2.5f, round)},
                                     std::pair{intClass, KorvaEngine_Mathf_RoundInt(-3.5f, round)},
                                     std::pair{intClass, KorvaEngine_Mathf_RoundInt(-0.5f, round)},
                                     std::pair{intClass, KorvaEngine_Mathf_RoundInt(1.5f, round)}),
                       say);
    }

    // Probe.Say(string.Format("approx {0} {1}", Approximately(0, 1e-38f), Approximately(1, 1.0000001f)));
    {
        const TarvicMethodInfo* approximately = TV_METHOD(KorvaEngine.Mathf::Approximately(System.Single, System.Single));
        TarvicClass* boolClass = TV_CLASS(System.Boolean);
        // Both pairs are very close but not equal as written: 1.0000001f is the next float above
        // 1. A plain == would answer False for that pair. The results are boxed as Boolean, so
        // they print as True or False and not as numbers.
        Test_Probe_Say(ApiBaseFormat(TV_STR("approx {0} {1}"), format, objectClass,
                                     std::pair{boolClass, KorvaEngine_Mathf_Approximately(0.0f, 1e-38f, approximately)},
                                     std::pair{boolClass, KorvaEngine_Mathf_Approximately(1.0f, 1.0000001f, approximately)}),
                       say);
    }

    // Color32 c = new Color(1.2f, -0.5f, 0.5f, 1); Probe.Say(string.Format("color32 {0} {1} {2} {3}", c.r, c.g, c.b, c.a));
    {
        // Color is a value type, so it lives on the stack and its constructor is given its
        // address; no object is allocated.
        KorvaEngine_Color color{};
        KorvaEngine_Color_ctor_Single_Single_Single_Single(
            &color, 1.2f, -0.5f, 0.5f, 1.0f,
            TV_METHOD(KorvaEngine.Color::.ctor(System.Single, System.Single, System.Single, System.Single)));
        // Red and green lie outside 0 to 1, so the line shows what the conversion does with them:
        // scaled by 255, 1.2 would be 306, which does not fit a byte. Blue scales to 127.5,
        // halfway between 127 and 128, and so shows the rounding.
        const KorvaEngine_Color32 bytes =
            KorvaEngine_Color32_op_Implicit_Color(color, TV_METHOD(KorvaEngine.Color32::op_Implicit(KorvaEngine.Color)));
        TarvicClass* byteClass = TV_CLASS(System.Byte);
        Test_Probe_Say(ApiBaseFormat(TV_STR("color32 {0} {1} {2} {3}"), format, objectClass, std::pair{byteClass, bytes.r},
                                     std::pair{byteClass, bytes.g}, std::pair{byteClass, bytes.b}, std::pair{byteClass, bytes.a}),
                       say);
    }

    // Bounds b = new Bounds(); b.SetMinMax(Vector3.one, -Vector3.one); Probe.Say(string.Format("bounds {0} {1} {2}", b.extents.x, ...));
    {
        KorvaEngine_Bounds bounds{};
        // The corners are passed the wrong way round, with the minimum above the maximum. If the
        // size is taken as max - min, it is -2 on each axis and the extents are -1; sorting the
        // corners first would give 1.
        KorvaEngine_Bounds_SetMinMax(&bounds, KorvaEngine_Vector3{1.0f, 1.0f, 1.0f}, KorvaEngine_Vector3{-1.0f, -1.0f, -1.0f},
                                     TV_METHOD(KorvaEngine.Bounds::SetMinMax(KorvaEngine.Vector3, KorvaEngine.Vector3)));
        const KorvaEngine_Vector3 extents = KorvaEngine_Bounds_get_extents(&bounds, TV_METHOD(KorvaEngine.Bounds::get_extents()));
        TarvicClass* floatClass = TV_CLASS(System.Single);
        Test_Probe_Say(ApiBaseFormat(TV_STR("bounds {0} {1} {2}"), format, objectClass, std::pair{floatClass, extents.x},
                                     std::pair{floatClass, extents.y}, std::pair{floatClass, extents.z}),
                       say);
    }
}

TV_BODY(Test_ApiProbe_Update)
{
    TV_METHOD_INIT(Test_ApiProbe_Update);
    (void)method;
    // Counted on every update, but the line is said on the second one alone, because the test
    // below is for equality.
    self->m_Updates = self->m_Updates + 1;
    if (self->m_Updates == 2)
        Test_Probe_Say(TV_STR("update Probe"), TV_METHOD(Test.Probe::Say(System.String)));
}

TV_BODY(Test_Early_Update)
{
    TV_METHOD_INIT(Test_Early_Update);
    (void)method;
    // Keeps its own count and speaks on its own second update, like the probe above. If both start
    // counting in the same frame, the order of the two lines shows which of them is updated first.
    self->m_Updates = self->m_Updates + 1;
    if (self->m_Updates == 2)
        Test_Probe_Say(TV_STR("update Early"), TV_METHOD(Test.Probe::Say(System.String)));
}
