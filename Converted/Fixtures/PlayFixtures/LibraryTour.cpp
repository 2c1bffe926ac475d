// Bodies of the core-library tour, written as converted code calls its
// callees: each step builds its line with String.Concat and prints it.

#include "libtarvic/include/vm/Array.h"
#include "libtarvic/include/vm/EntryCall.h"
#include "libtarvic/include/vm/Exception.h"
#include "libtarvic/include/vm/Object.h"
#include "libtarvic/include/vm/Reflection.h"
#include "tarvic-program.h"

namespace
{
// a + " " + b, through String.Concat(string, string, string).
System_String* Spaced(System_String* a, System_String* b, System_String* space, const TarvicMethodInfo* concat)
{
    return System_String_Concat_String_String_String(a, space, b, concat);
}

System_Type* TypeOf(TarvicClass* klass)
{
    return reinterpret_cast<System_Type*>(tarvic::vm::Reflection::GetTypeObject(tarvic::vm::Class::GetType(klass)));
}

template <typename T> T* NewObject(TarvicClass* klass)
{
    return reinterpret_cast<T*>(tarvic::vm::Object::New(klass));
}

// The virtual or interface method as the object's class implements it.
template <typename R, typename... A> R CallVirtual(void* target, const TarvicMethodInfo* method, A... args)
{
    const TarvicVirtualInvokeData entry = tarvic::vm::Object::GetVirtualInvokeData(static_cast<TarvicObject*>(target), method);
    return tarvic::vm::CallEntry<R>(entry.methodPtr, target, entry.method, args...);
}
} // namespace

TV_BODY(Test_MarkAttribute_ctor)
{
    TV_METHOD_INIT(Test_MarkAttribute_ctor);
    (void)method;
    System_Object_ctor(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::.ctor()));
}

TV_BODY(Test_Tally_Get)
{
    (void)method;
    return self->Value;
}

// "c" + Value
TV_BODY(Test_Tally_ToString)
{
    TV_METHOD_INIT(Test_Tally_ToString);
    (void)method;
    int32_t value = self->Value;
    return System_String_Concat_String_String(TV_STR("c"), System_Int32_ToString_0(&value, TV_METHOD(System.Int32::ToString())),
                                              TV_METHOD(System.String::Concat(System.String, System.String)));
}

TV_BODY(Test_Journal_ctor)
{
    TV_METHOD_INIT(Test_Journal_ctor);
    (void)method;
    System_Object_ctor(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::.ctor()));
    self->Text = TV_STR("");
}

TV_BODY(Test_Journal_AppendA)
{
    TV_METHOD_INIT(Test_Journal_AppendA);
    (void)method;
    self->Text =
        System_String_Concat_String_String(self->Text, TV_STR("a"), TV_METHOD(System.String::Concat(System.String, System.String)));
}

TV_BODY(Test_Journal_AppendB)
{
    TV_METHOD_INIT(Test_Journal_AppendB);
    (void)method;
    self->Text =
        System_String_Concat_String_String(self->Text, TV_STR("b"), TV_METHOD(System.String::Concat(System.String, System.String)));
}

TV_BODY(Test_LibraryTour_Twice)
{
    (void)method;
    return value * 2;
}

TV_BODY(Test_LibraryTour_Boom)
{
    TV_METHOD_INIT(Test_LibraryTour_Boom);
    (void)method;
    auto* exception = NewObject<System_InvalidOperationException>(TV_CLASS(System.InvalidOperationException));
    System_InvalidOperationException_ctor_String(exception, TV_STR("boom"),
                                                 TV_METHOD(System.InvalidOperationException::.ctor(System.String)));
    tarvic::vm::Exception::Raise(reinterpret_cast<TarvicObject*>(exception));
}

// return v.x > 4;
TV_BODY(Test_LibraryTour_FarOnX)
{
    (void)method;
    return v.x > 4.0f;
}

// return typeof(T).Name;
TV_BODY(Test_LibraryTour_NameOf_Object)
{
    TV_METHOD_INIT(Test_LibraryTour_NameOf_Object);
    return System_Type_get_Name(TypeOf(TV_GENERIC_CLASS(T)), TV_METHOD(System.Type::get_Name()));
}

TV_BODY(Test_LibraryTour_Run)
{
    TV_METHOD_INIT(Test_LibraryTour_Run);
    (void)method;
    const TarvicMethodInfo* say = TV_METHOD(Test.Probe::Say(System.String));
    const TarvicMethodInfo* concat = TV_METHOD(System.String::Concat(System.String, System.String, System.String));
    const TarvicMethodInfo* intText = TV_METHOD(System.Int32::ToString());
    System_String* space = TV_STR(" ");

    // Probe.Say("format " + string.Format("{0:D3}|{1,6:F2}|{2}|{{x}}", 7, 2.5f, Dirs.Left | Dirs.Up));
    {
        int32_t seven = 7;
        float half = 2.5f;
        int32_t dirs = 1 | 4;
        System_String* text = System_String_Format_String_Object_Object_Object(
            TV_STR("format {0:D3}|{1,6:F2}|{2}|{{x}}"),
            reinterpret_cast<System_Object*>(tarvic::vm::Object::Box(TV_CLASS(System.Int32), &seven)),
            reinterpret_cast<System_Object*>(tarvic::vm::Object::Box(TV_CLASS(System.Single), &half)),
            reinterpret_cast<System_Object*>(tarvic::vm::Object::Box(TV_CLASS(Test.Dirs), &dirs)),
            TV_METHOD(System.String::Format(System.String, System.Object, System.Object, System.Object)));
        Test_Probe_Say(text, say);
    }

    // var d = new Dictionary<string, int>(StringComparer.OrdinalIgnoreCase);
    // d["hp"] = 5; d["Mp"] = 3; d["HP"] = 5;
    // Probe.Say("dict " + d.Count + " " + (d.TryGetValue("hP", out v) ? v : -1) + " " + (d.TryGetValue("xp", out v) ? "found" :
    // "missing"));
    {
        using Map = System_Collections_Generic_Dictionary_System_Object_System_Int32;
        auto* d = NewObject<Map>(TV_CLASS(System.Collections.Generic.Dictionary<System.String, System.Int32>));
        System_StringComparer* ignoreCase =
            System_StringComparer_get_OrdinalIgnoreCase(TV_METHOD(System.StringComparer::get_OrdinalIgnoreCase()));
        System_Collections_Generic_Dictionary_Shared_System_Int32_ctor_IEqualityComparer_Object(
            d, reinterpret_cast<System_Object*>(ignoreCase),
            TV_METHOD(System.Collections.Generic.Dictionary<System.String, System.Int32>::.ctor(
                System.Collections.Generic.IEqualityComparer<System.String>)));
        const TarvicMethodInfo* set =
            TV_METHOD(System.Collections.Generic.Dictionary<System.String, System.Int32>::set_Item(System.String, System.Int32));
        System_Collections_Generic_Dictionary_Shared_System_Int32_set_Item(d, reinterpret_cast<System_Object*>(TV_STR("hp")), 5, set);
        System_Collections_Generic_Dictionary_Shared_System_Int32_set_Item(d, reinterpret_cast<System_Object*>(TV_STR("Mp")), 3, set);
        System_Collections_Generic_Dictionary_Shared_System_Int32_set_Item(d, reinterpret_cast<System_Object*>(TV_STR("HP")), 5, set);
        const TarvicMethodInfo* tryGet =
            TV_METHOD(System.Collections.Generic.Dictionary<System.String, System.Int32>::TryGetValue(System.String, System.Int32&));
        int32_t count = System_Collections_Generic_Dictionary_Shared_System_Int32_get_Count(
            d, TV_METHOD(System.Collections.Generic.Dictionary<System.String, System.Int32>::get_Count()));
        int32_t found = -1;
        if (!System_Collections_Generic_Dictionary_Shared_System_Int32_TryGetValue(d, reinterpret_cast<System_Object*>(TV_STR("hP")),
                                                                                   &found, tryGet))
            found = -1;
        int32_t unused = 0;
        const bool xp = System_Collections_Generic_Dictionary_Shared_System_Int32_TryGetValue(
            d, reinterpret_cast<System_Object*>(TV_STR("xp")), &unused, tryGet);
        System_String* line = Spaced(TV_STR("dict"), System_Int32_ToString_0(&count, intText), space, concat);
        line = Spaced(line, System_Int32_ToString_0(&found, intText), space, concat);
        line = Spaced(line, xp ? TV_STR("found") : TV_STR("missing"), space, concat);
        Test_Probe_Say(line, say);
    }

    // var list = new List<Vector3> { (1,2,3), (5,0,0), (0,1,0) };
    // list.RemoveAll(FarOnX);
    // Probe.Say("vectors " + list.Count + " " + list.Contains((1,2,3)) + " " + list.IndexOf((0,1,0)));
    {
        using Vectors = System_Collections_Generic_List_KorvaEngine_Vector3;
        auto* list = NewObject<Vectors>(TV_CLASS(System.Collections.Generic.List<KorvaEngine.Vector3>));
        System_Collections_Generic_List_KorvaEngine_Vector3_ctor_0(
            list, TV_METHOD(System.Collections.Generic.List<KorvaEngine.Vector3>::.ctor()));
        const TarvicMethodInfo* add = TV_METHOD(System.Collections.Generic.List<KorvaEngine.Vector3>::Add(KorvaEngine.Vector3));
        System_Collections_Generic_List_KorvaEngine_Vector3_Add(list, KorvaEngine_Vector3{1, 2, 3}, add);
        System_Collections_Generic_List_KorvaEngine_Vector3_Add(list, KorvaEngine_Vector3{5, 0, 0}, add);
        System_Collections_Generic_List_KorvaEngine_Vector3_Add(list, KorvaEngine_Vector3{0, 1, 0}, add);
        auto* far = NewObject<System_Predicate_KorvaEngine_Vector3>(TV_CLASS(System.Predicate<KorvaEngine.Vector3>));
        System_Predicate_KorvaEngine_Vector3_ctor(far, nullptr,
                                                  reinterpret_cast<intptr_t>(TV_METHOD(Test.LibraryTour::FarOnX(KorvaEngine.Vector3))),
                                                  TV_METHOD(System.Predicate<KorvaEngine.Vector3>::.ctor(System.Object, System.IntPtr)));
        System_Collections_Generic_List_KorvaEngine_Vector3_RemoveAll(
            list, far, TV_METHOD(System.Collections.Generic.List<KorvaEngine.Vector3>::RemoveAll(System.Predicate<KorvaEngine.Vector3>)));
        int32_t count = System_Collections_Generic_List_KorvaEngine_Vector3_get_Count(
            list, TV_METHOD(System.Collections.Generic.List<KorvaEngine.Vector3>::get_Count()));
        bool contains = System_Collections_Generic_List_KorvaEngine_Vector3_Contains(
            list, KorvaEngine_Vector3{1, 2, 3},
            TV_METHOD(System.Collections.Generic.List<KorvaEngine.Vector3>::Contains(KorvaEngine.Vector3)));
        int32_t index = System_Collections_Generic_List_KorvaEngine_Vector3_IndexOf(
            list, KorvaEngine_Vector3{0, 1, 0},
            TV_METHOD(System.Collections.Generic.List<KorvaEngine.Vector3>::IndexOf(KorvaEngine.Vector3)));
        System_String* line = Spaced(TV_STR("vectors"), System_Int32_ToString_0(&count, intText), space, concat);
        line = Spaced(line, System_Boolean_ToString(&contains, TV_METHOD(System.Boolean::ToString())), space, concat);
        line = Spaced(line, System_Int32_ToString_0(&index, intText), space, concat);
        Test_Probe_Say(line, say);
    }

    // var journal = new Journal(); Step a = journal.AppendA, b = journal.AppendB;
    // var both = (Step)Delegate.Combine(a, b); both();
    // var first = journal.Text; journal.Text = ""; ((Step)Delegate.Remove(both, a))();
    // Probe.Say("calls " + first + " " + journal.Text);
    {
        auto* journal = NewObject<Test_Journal>(TV_CLASS(Test.Journal));
        Test_Journal_ctor(journal, TV_METHOD(Test.Journal::.ctor()));
        const TarvicMethodInfo* stepCtor = TV_METHOD(Test.Step::.ctor(System.Object, System.IntPtr));
        auto* a = NewObject<Test_Step>(TV_CLASS(Test.Step));
        Test_Step_ctor(a, reinterpret_cast<System_Object*>(journal), reinterpret_cast<intptr_t>(TV_METHOD(Test.Journal::AppendA())),
                       stepCtor);
        auto* b = NewObject<Test_Step>(TV_CLASS(Test.Step));
        Test_Step_ctor(b, reinterpret_cast<System_Object*>(journal), reinterpret_cast<intptr_t>(TV_METHOD(Test.Journal::AppendB())),
                       stepCtor);
        auto* both = reinterpret_cast<Test_Step*>(
            System_Delegate_Combine(reinterpret_cast<System_Delegate*>(a), reinterpret_cast<System_Delegate*>(b),
                                    TV_METHOD(System.Delegate::Combine(System.Delegate, System.Delegate))));
        const TarvicMethodInfo* invoke = TV_METHOD(Test.Step::Invoke());
        Test_Step_Invoke(both, invoke);
        System_String* first = journal->Text;
        journal->Text = TV_STR("");
        auto* rest = reinterpret_cast<Test_Step*>(
            System_Delegate_Remove(reinterpret_cast<System_Delegate*>(both), reinterpret_cast<System_Delegate*>(a),
                                   TV_METHOD(System.Delegate::Remove(System.Delegate, System.Delegate))));
        Test_Step_Invoke(rest, invoke);
        Test_Probe_Say(Spaced(Spaced(TV_STR("calls"), first, space, concat), journal->Text, space, concat), say);
    }

    // var twice = typeof(LibraryTour).GetMethod("Twice", Public | Static, null, new[] { typeof(int) }, null);
    // string inner; try { typeof(LibraryTour).GetMethod("Boom", ...).Invoke(null, null); }
    // catch (TargetInvocationException e) { inner = e.InnerException.Message; }
    // Probe.Say("reflect " + twice.Invoke(null, new object[] { 21 }) + " " + inner + " " + Type.GetType("System.String").Name + " " +
    // (Type.GetType("No.Such", false) == null));
    {
        System_Type* tour = TypeOf(TV_CLASS(Test.LibraryTour));
        const TarvicMethodInfo* getMethod = TV_METHOD(System.Type::GetMethod(
            System.String, System.Reflection.BindingFlags, System.Reflection.Binder, System.Type[], System.Reflection.ParameterModifier[]));
        const TarvicMethodInfo* invoke = TV_METHOD(System.Reflection.MethodBase::Invoke(System.Object, System.Object[]));
        TarvicArray* intOnly = tarvic::vm::Array::New(TV_CLASS(System.Type), 1);
        reinterpret_cast<System_Type**>(tarvic::vm::Array::GetFirstElementAddress(intOnly))[0] = TypeOf(TV_CLASS(System.Int32));
        auto* twice = System_Type_GetMethod_String_BindingFlags_Binder_TypeArray_ParameterModifierArray(
            tour, TV_STR("Twice"), 16 | 8, nullptr, intOnly, nullptr, getMethod);
        TarvicArray* arguments = tarvic::vm::Array::New(TV_CLASS(System.Object), 1);
        int32_t twentyOne = 21;
        reinterpret_cast<TarvicObject**>(tarvic::vm::Array::GetFirstElementAddress(arguments))[0] =
            tarvic::vm::Object::Box(TV_CLASS(System.Int32), &twentyOne);
        System_Object* result =
            System_Reflection_MethodBase_Invoke(reinterpret_cast<System_Reflection_MethodBase*>(twice), nullptr, arguments, invoke);
        TarvicArray* none = tarvic::vm::Array::New(TV_CLASS(System.Type), 0);
        auto* boom = System_Type_GetMethod_String_BindingFlags_Binder_TypeArray_ParameterModifierArray(tour, TV_STR("Boom"), 16 | 8,
                                                                                                       nullptr, none, nullptr, getMethod);
        System_String* inner = TV_STR("none");
        try
        {
            System_Reflection_MethodBase_Invoke(reinterpret_cast<System_Reflection_MethodBase*>(boom), nullptr, nullptr, invoke);
        }
        catch (const TarvicExceptionWrapper& thrown)
        {
            if (tarvic::vm::Object::IsInst(thrown.exception, TV_CLASS(System.Reflection.TargetInvocationException)) == nullptr)
                throw;
            auto* wrapper = reinterpret_cast<System_Exception*>(thrown.exception);
            System_Exception* cause = System_Exception_get_InnerException(wrapper, TV_METHOD(System.Exception::get_InnerException()));
            inner = CallVirtual<System_String*>(cause, TV_METHOD(System.Exception::get_Message()));
        }
        System_Type* string = System_Type_GetType_String_Boolean(TV_STR("System.String"), false,
                                                                 TV_METHOD(System.Type::GetType(System.String, System.Boolean)));
        System_Type* missing =
            System_Type_GetType_String_Boolean(TV_STR("No.Such"), false, TV_METHOD(System.Type::GetType(System.String, System.Boolean)));
        bool absent = missing == nullptr;
        System_String* line =
            Spaced(TV_STR("reflect"), CallVirtual<System_String*>(result, TV_METHOD(System.Object::ToString())), space, concat);
        line = Spaced(line, inner, space, concat);
        line = Spaced(line, System_Type_get_Name(string, TV_METHOD(System.Type::get_Name())), space, concat);
        line = Spaced(line, System_Boolean_ToString(&absent, TV_METHOD(System.Boolean::ToString())), space, concat);
        Test_Probe_Say(line, say);
    }

    // string failure; try { int.Parse("12x"); } catch (Exception e) { failure = e.GetType().Name; }
    // Probe.Say("parse " + int.Parse("123") + " " + failure);
    {
        const TarvicMethodInfo* parse = TV_METHOD(System.Int32::Parse(System.String));
        int32_t parsed = System_Int32_Parse(TV_STR("123"), parse);
        System_String* failure = TV_STR("none");
        try
        {
            System_Int32_Parse(TV_STR("12x"), parse);
        }
        catch (const TarvicExceptionWrapper& thrown)
        {
            failure = System_Type_get_Name(TypeOf(thrown.exception->klass), TV_METHOD(System.Type::get_Name()));
        }
        Test_Probe_Say(Spaced(Spaced(TV_STR("parse"), System_Int32_ToString_0(&parsed, intText), space, concat), failure, space, concat),
                       say);
    }

    // Probe.Say("numbers " + (double)(decimal)0.1f + " " + new DateTime(2001, 1, 1).Ticks + " " + (-1).ToString() + " " + true.ToString());
    {
        System_Decimal tenth = System_Decimal_op_Explicit_Single(0.1f, TV_METHOD(System.Decimal::op_Explicit(System.Single)));
        double back = System_Decimal_op_Explicit_Decimal(tenth, TV_METHOD(System.Decimal::op_Explicit(System.Decimal)));
        System_DateTime date{};
        System_DateTime_ctor_Int32_Int32_Int32(&date, 2001, 1, 1,
                                               TV_METHOD(System.DateTime::.ctor(System.Int32, System.Int32, System.Int32)));
        int64_t ticks = System_DateTime_get_Ticks(&date, TV_METHOD(System.DateTime::get_Ticks()));
        int32_t minusOne = -1;
        bool yes = true;
        System_String* line =
            Spaced(TV_STR("numbers"), System_Double_ToString_0(&back, TV_METHOD(System.Double::ToString())), space, concat);
        line = Spaced(line, System_Int64_ToString_0(&ticks, TV_METHOD(System.Int64::ToString())), space, concat);
        line = Spaced(line, System_Int32_ToString_0(&minusOne, intText), space, concat);
        line = Spaced(line, System_Boolean_ToString(&yes, TV_METHOD(System.Boolean::ToString())), space, concat);
        Test_Probe_Say(line, say);
    }

    // Probe.Say("generic " + NameOf<string>() + " " + NameOf<GameObject>());
    {
        System_String* ofString = Test_LibraryTour_NameOf_Object(TV_METHOD(Test.LibraryTour::NameOf<System.String>()));
        System_String* ofGameObject = Test_LibraryTour_NameOf_Object(TV_METHOD(Test.LibraryTour::NameOf<KorvaEngine.GameObject>()));
        Test_Probe_Say(Spaced(Spaced(TV_STR("generic"), ofString, space, concat), ofGameObject, space, concat), say);
    }

    // object boxed = new Tally { Value = 5 };
    // Probe.Say("boxed " + ((ICount)boxed).Get() + " " + boxed.ToString());
    {
        Test_Tally tally{};
        tally.Value = 5;
        TarvicObject* boxed = tarvic::vm::Object::Box(TV_CLASS(Test.Tally), &tally);
        int32_t got = CallVirtual<int32_t>(boxed, TV_METHOD(Test.ICount::Get()));
        System_String* text = CallVirtual<System_String*>(boxed, TV_METHOD(System.Object::ToString()));
        Test_Probe_Say(Spaced(Spaced(TV_STR("boxed"), System_Int32_ToString_0(&got, intText), space, concat), text, space, concat), say);
    }
}
