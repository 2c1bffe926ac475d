// Bodies of the API-core probe, written as converted code calls its callees.

#include "libtarvic/include/vm/EntryCall.h"
#include "libtarvic/include/vm/Exception.h"
#include "libtarvic/include/vm/Object.h"
#include "tarvic-program.h"

namespace
{
// Passes straight through to the three-string Concat, with the method info handed in by the
// caller. Start looks that info up once and uses it for both the "near" line and the "contains"
// line.
System_String* ApiCoreJoin(System_String* a, System_String* b, System_String* c, const TarvicMethodInfo* concat)
{
    return System_String_Concat_String_String_String(a, b, c, concat);
}
} // namespace

// Runs a series of small engine calls and reports every result through Probe, in the order of the
// C# lines quoted above the blocks. The value-type blocks at the top stand alone. From the
// transform lookup on, order matters: transform serves both GetChild calls, and the clone left in
// m_Clone is read again by Update.
TV_BODY(Test_ApiCoreProbe_Start)
{
    TV_METHOD_INIT(Test_ApiCoreProbe_Start);
    (void)method;
    // Infos that several blocks need are fetched up front. A callee takes its own info as the last
    // argument, so the signature written here must name the same overload as the function it is
    // passed to.
    const TarvicMethodInfo* say = TV_METHOD(Test.Probe::Say(System.String));
    const TarvicMethodInfo* sayInt = TV_METHOD(Test.Probe::SayInt(System.String, System.Int32));
    const TarvicMethodInfo* concat = TV_METHOD(System.String::Concat(System.String, System.String, System.String));
    const TarvicMethodInfo* vectorText = TV_METHOD(KorvaEngine.Vector3::ToString());
    const TarvicMethodInfo* vector2Text = TV_METHOD(KorvaEngine.Vector2::ToString());

    // Probe.Say(new Vector3(1, 2, 3).ToString());
    KorvaEngine_Vector3 v{};
    // The constructor works in place: v is zeroed storage, and its address goes in as the object
    // to fill. ToString then takes the same address.
    KorvaEngine_Vector3_ctor_Single_Single_Single(&v, 1.0f, 2.0f, 3.0f,
                                                  TV_METHOD(KorvaEngine.Vector3::.ctor(System.Single, System.Single, System.Single)));
    Test_Probe_Say(KorvaEngine_Vector3_ToString(&v, vectorText), say);

    // Probe.SayInt("near " + (a == b1 ? 1 : 0), a == b2 ? 1 : 0);
    {
        // The two compared points lie 1e-6 and 1e-5 away from zero, a factor of ten apart.
        // Reporting them separately shows for which gap op_Equality still answers true, so both
        // values have to stay as they are for the result to keep its meaning.
        const TarvicMethodInfo* equal = TV_METHOD(KorvaEngine.Vector2::op_Equality(KorvaEngine.Vector2, KorvaEngine.Vector2));
        const TarvicMethodInfo* intText = TV_METHOD(System.Int32::ToString());
        KorvaEngine_Vector2 zero{0.0f, 0.0f};
        // tiny is not const because its address is passed on as the receiver of Int32.ToString.
        // small goes by value into SayInt and can be const.
        int32_t tiny = KorvaEngine_Vector2_op_Equality(zero, KorvaEngine_Vector2{1e-6f, 0.0f}, equal) ? 1 : 0;
        const int32_t small = KorvaEngine_Vector2_op_Equality(zero, KorvaEngine_Vector2{1e-5f, 0.0f}, equal) ? 1 : 0;
        // The answer for 1e-6 becomes part of the text and the answer for 1e-5 is the number. If
        // the first compares equal and the second does not, the call reports "near 1" with 0.
        Test_Probe_SayInt(ApiCoreJoin(TV_STR("near"), TV_STR(" "), System_Int32_ToString_0(&tiny, intText), concat), small, sayInt);
    }

    // Probe.SayInt("hash", Vector3.up.GetHashCode());
    KorvaEngine_Vector3 up = KorvaEngine_Vector3_get_up(TV_METHOD(KorvaEngine.Vector3::get_up()));
    // GetHashCode takes its vector by address, so the result of get_up has to sit in a local
    // first.
    Test_Probe_SayInt(TV_STR("hash"), KorvaEngine_Vector3_GetHashCode(&up, TV_METHOD(KorvaEngine.Vector3::GetHashCode())), sayInt);

    // Probe.Say("euler " + string.Format("{0:F2}", Quaternion.Euler(0, 0, 450).eulerAngles.z));
    {
        // 450 degrees is one full turn plus 90 (450 - 360 = 90). The angle goes into a quaternion
        // and is read back from it, so the text shows what eulerAngles makes of an input beyond a
        // full turn.
        KorvaEngine_Quaternion q = KorvaEngine_Quaternion_Euler(
            0.0f, 0.0f, 450.0f, TV_METHOD(KorvaEngine.Quaternion::Euler(System.Single, System.Single, System.Single)));
        float z = KorvaEngine_Quaternion_get_eulerAngles(&q, TV_METHOD(KorvaEngine.Quaternion::get_eulerAngles())).z;
        // Format takes a System.Object, so the float has to be boxed. Box gets the address of z
        // and the class that says how to read it; with a class other than System.Single the same
        // four bytes would be formatted as something else. F2 keeps two decimals, which hides
        // small rounding noise from the quaternion round trip.
        System_String* text = System_String_Format_String_Object(
            TV_STR("{0:F2}"), reinterpret_cast<System_Object*>(tarvic::vm::Object::Box(TV_CLASS(System.Single), &z)),
            TV_METHOD(System.String::Format(System.String, System.Object)));
        Test_Probe_Say(
            System_String_Concat_String_String(TV_STR("euler "), text, TV_METHOD(System.String::Concat(System.String, System.String))),
            say);
    }

    // Probe.Say(Vector3.Normalize(new Vector3(1e-6f, 0, 0)).ToString());
    KorvaEngine_Vector3 normal = KorvaEngine_Vector3_Normalize(KorvaEngine_Vector3{1e-6f, 0.0f, 0.0f},
                                                               TV_METHOD(KorvaEngine.Vector3::Normalize(KorvaEngine.Vector3)));
    // The input vector is only 1e-6 long. The text therefore shows whether Normalize stretches so
    // short a vector to length 1 or returns something else.
    Test_Probe_Say(KorvaEngine_Vector3_ToString(&normal, vectorText), say);

    // Rect r = new Rect(0, 0, 3, 5); Probe.Say("contains " + (r.Contains(new Vector2(3, 0)) ? 1 : 0) + " " + r.center);
    {
        KorvaEngine_Rect r{};
        // The rect starts at (0, 0) and extends 3 along x and 5 along y. The point tested next,
        // (3, 0), has its x exactly on the far edge (0 + 3) and its y on the near edge, so the
        // answer depends on which edges count as inside.
        KorvaEngine_Rect_ctor(&r, 0.0f, 0.0f, 3.0f, 5.0f,
                              TV_METHOD(KorvaEngine.Rect::.ctor(System.Single, System.Single, System.Single, System.Single)));
        int32_t contains = KorvaEngine_Rect_Contains_Vector2(&r, KorvaEngine_Vector2{3.0f, 0.0f},
                                                             TV_METHOD(KorvaEngine.Rect::Contains(KorvaEngine.Vector2)))
                               ? 1
                               : 0;
        // Kept in a local because Vector2.ToString needs an address to work on.
        KorvaEngine_Vector2 center = KorvaEngine_Rect_get_center(&r, TV_METHOD(KorvaEngine.Rect::get_center()));
        // The message has four pieces and ApiCoreJoin takes three, so the label, the digit and the
        // space are joined first and the centre's text is appended by a second Concat.
        System_String* line =
            ApiCoreJoin(TV_STR("contains "), System_Int32_ToString_0(&contains, TV_METHOD(System.Int32::ToString())), TV_STR(" "), concat);
        Test_Probe_Say(System_String_Concat_String_String(line, KorvaEngine_Vector2_ToString(&center, vector2Text),
                                                          TV_METHOD(System.String::Concat(System.String, System.String))),
                       say);
    }

    // Transform t = transform; m_Clone = Instantiate(t.GetChild(0).gameObject, t); Probe.Say(m_Clone.name);
    // Destroy(m_Clone); Probe.SayInt("alive", m_Clone ? 1 : 0);
    KorvaEngine_Transform* transform = KorvaEngine_Component_get_transform(reinterpret_cast<KorvaEngine_Component*>(self),
                                                                           TV_METHOD(KorvaEngine.Component::get_transform()));
    // Index 0 is used without looking at the child count, so the probe's object needs at least one
    // child in the scene.
    KorvaEngine_Transform* child = KorvaEngine_Transform_GetChild(transform, 0, TV_METHOD(KorvaEngine.Transform::GetChild(System.Int32)));
    KorvaEngine_GameObject* childObject = KorvaEngine_Component_get_gameObject(reinterpret_cast<KorvaEngine_Component*>(child),
                                                                               TV_METHOD(KorvaEngine.Component::get_gameObject()));
    // The clone goes into a field, not a local, because the second Update looks at it again.
    // Instantiate is called in its Object form, so the result is cast back to GameObject; the cast
    // checks nothing and relies on the copy having the type of childObject.
    self->m_Clone = reinterpret_cast<KorvaEngine_GameObject*>(KorvaEngine_Object_Instantiate_Object_Transform(
        reinterpret_cast<KorvaEngine_Object*>(childObject), transform,
        TV_METHOD(KorvaEngine.Object::Instantiate(KorvaEngine.Object, KorvaEngine.Transform))));
    // The name is read before Destroy is called, while the clone is still a live object.
    Test_Probe_Say(
        KorvaEngine_Object_get_name(reinterpret_cast<KorvaEngine_Object*>(self->m_Clone), TV_METHOD(KorvaEngine.Object::get_name())), say);
    // Destroy gets the reference by value and m_Clone is not cleared afterwards. The liveness
    // questions here and in Update depend on the field still holding the reference.
    KorvaEngine_Object_Destroy_Object(reinterpret_cast<KorvaEngine_Object*>(self->m_Clone),
                                      TV_METHOD(KorvaEngine.Object::Destroy(KorvaEngine.Object)));
    // Liveness is asked through the engine's conversion operator, not by testing the pointer. This
    // answer comes from the same call that requested the destruction, and the second Update asks
    // again, so the two reports can be compared.
    Test_Probe_SayInt(TV_STR("alive"),
                      KorvaEngine_Object_op_Implicit(reinterpret_cast<KorvaEngine_Object*>(self->m_Clone),
                                                     TV_METHOD(KorvaEngine.Object::op_Implicit(KorvaEngine.Object)))
                          ? 1
                          : 0,
                      sayInt);

    // try { t.GetChild(5); } catch (KorvaException e) { Probe.SayInt("out " + e.Message, e.HResult); }
    try
    {
        // The returned child is ignored, as the call is made for its exception. Nothing is
        // reported if it returns normally, so the object must have fewer than six children for the
        // "out" line to appear.
        KorvaEngine_Transform_GetChild(transform, 5, TV_METHOD(KorvaEngine.Transform::GetChild(System.Int32)));
    }
    catch (const TarvicExceptionWrapper& thrown)
    {
        // The C++ catch takes any wrapped managed exception, whatever its class. IsInst does the
        // work of the C# catch clause: it gives null unless the object is a KorvaException or
        // derives from it.
        TarvicObject* caught = tarvic::vm::Object::IsInst(thrown.exception, TV_CLASS(KorvaEngine.KorvaException));
        // A throw without an operand passes on the same wrapper, so an exception of another class
        // leaves Start as if it had not been caught here. The GetComponent check below is then
        // skipped.
        if (caught == nullptr)
            throw;
        auto* e = reinterpret_cast<System_Exception*>(caught);
        // Message is virtual, so the implementation is looked up from the caught object's own
        // class, which may override the getter of System.Exception.
        const TarvicVirtualInvokeData message =
            tarvic::vm::Object::GetVirtualInvokeData(caught, TV_METHOD(System.Exception::get_Message()));
        // The pointer and the method info come from the same lookup and must be used together,
        // because the callee expects the info of the override that was found, not that of
        // System.Exception.
        System_String* text = tarvic::vm::CallEntry<System_String*>(message.methodPtr, e, message.method);
        Test_Probe_SayInt(
            System_String_Concat_String_String(TV_STR("out "), text, TV_METHOD(System.String::Concat(System.String, System.String))),
            System_Exception_get_HResult(e, TV_METHOD(System.Exception::get_HResult())), sayInt);
    }

    // Probe.SayInt("none", GetComponent<ApiCoreOther>() == null ? 1 : 0);
    System_Object* other = KorvaEngine_Component_GetComponent_Object_0(reinterpret_cast<KorvaEngine_Component*>(self),
                                                                       TV_METHOD(KorvaEngine.Component::GetComponent<Test.ApiCoreOther>()));
    // The comparison with null goes through op_Equality because C# picks the engine's overloaded
    // operator here. A plain pointer test could give a different answer for an object that the
    // engine treats as null.
    Test_Probe_SayInt(TV_STR("none"),
                      KorvaEngine_Object_op_Equality(reinterpret_cast<KorvaEngine_Object*>(other), nullptr,
                                                     TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object)))
                          ? 1
                          : 0,
                      sayInt);
}

// The second Update reports the destroyed clone; the third throws.
TV_BODY(Test_ApiCoreProbe_Update)
{
    TV_METHOD_INIT(Test_ApiCoreProbe_Update);
    (void)method;
    // The counter goes up before it is tested, so when it starts at 0 the first call sees 1 and
    // reports nothing, the second sees 2 and the third sees 3.
    self->m_Updates = self->m_Updates + 1;
    if (self->m_Updates == 2)
    {
        // Probe.SayInt("alive " + (m_Clone ? 1 : 0) + " id " + m_Clone.GetInstanceIdentifier() + " ref", (object)m_Clone != null ? 1 : 0);
        auto* clone = reinterpret_cast<KorvaEngine_Object*>(self->m_Clone);
        // alive and id are locals without const because Int32.ToString takes their addresses
        // below.
        int32_t alive = KorvaEngine_Object_op_Implicit(clone, TV_METHOD(KorvaEngine.Object::op_Implicit(KorvaEngine.Object))) ? 1 : 0;
        // The identifier is read whatever alive says, so this also exercises the call on a clone
        // that has been destroyed. It relies on Start having filled m_Clone.
        int32_t id = KorvaEngine_Object_GetInstanceIdentifier(clone, TV_METHOD(KorvaEngine.Object::GetInstanceIdentifier()));
        const TarvicMethodInfo* intText = TV_METHOD(System.Int32::ToString());
        // The text has five pieces and the longest Concat used here takes four, so " ref" is added
        // by a second call. With alive 0 and id 12 the result is "alive 0 id 12 ref".
        System_String* line = System_String_Concat_String_String_String_String(
            TV_STR("alive "), System_Int32_ToString_0(&alive, intText), TV_STR(" id "), System_Int32_ToString_0(&id, intText),
            TV_METHOD(System.String::Concat(System.String, System.String, System.String, System.String)));
        // The C# cast to object bypasses the overloaded operator, so this is a bare pointer test.
        // It can give 1 while alive is 0, when the managed reference outlives the engine object;
        // swapping in op_Implicit would lose that distinction.
        Test_Probe_SayInt(
            System_String_Concat_String_String(line, TV_STR(" ref"), TV_METHOD(System.String::Concat(System.String, System.String))),
            clone != nullptr ? 1 : 0, TV_METHOD(Test.Probe::SayInt(System.String, System.Int32)));
    }
    // Equality, not a lower bound, makes this a single throw. The counter has already been stored
    // as 3, so a later Update sees 4 and passes both tests.
    if (self->m_Updates == 3)
    {
        // New only allocates the object. The constructor has to run before Raise so that the
        // exception carries its message.
        auto* exception =
            reinterpret_cast<System_InvalidOperationException*>(tarvic::vm::Object::New(TV_CLASS(System.InvalidOperationException)));
        System_InvalidOperationException_ctor_String(exception, TV_STR("boom"),
                                                     TV_METHOD(System.InvalidOperationException::.ctor(System.String)));
        tarvic::vm::Exception::Raise(reinterpret_cast<TarvicObject*>(exception));
    }
}
