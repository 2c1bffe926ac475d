// Managed members of the serializable events: the call lists, the binding of
// stored listeners by reflection and the bound calls of every arity. The
// generic bodies are templates over the instance's types; what depends on
// the type arguments is read from the instance's generic data.

#include <cstddef>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "Converted/KorvaEngine/ApiSupport.h"
#include "libtarvic/include/vm/Array.h"
#include "libtarvic/include/vm/Class.h"
#include "libtarvic/include/vm/EntryCall.h"
#include "libtarvic/include/vm/Exception.h"
#include "libtarvic/include/vm/Generics.h"
#include "libtarvic/include/vm/MetadataCache.h"
#include "libtarvic/include/vm/Object.h"
#include "tarvic-program.h"

namespace
{
// Allocates without running a constructor, so the caller has to run one before the object is used.
// T is just the struct laid over the object, while klass is its real class. The two may differ:
// the string case of CreateRuntimeCall uses the struct for System.Object with the class for
// System.String.
template <typename T> T* EventsNew(TarvicClass* klass)
{
    return reinterpret_cast<T*>(tarvic::vm::Object::New(klass));
}

// Returns a reference into the array, so the same helper reads and stores elements. The step is
// the size of a pointer, which makes it right for arrays of references such as object[] and Type[]
// but not for an int[]. The store checks no element type, so the caller must put in what the
// array's class allows.
System_Object*& EventsElement(TarvicArray* array, uint32_t index)
{
    return *reinterpret_cast<System_Object**>(tarvic::vm::Array::GetElementAddress(array, sizeof(void*), index));
}

// An instance method of a generic instance, found by name and parameter count
// (the names used here are unique for their count).
const TarvicMethodInfo* EventsMethod(TarvicClass* klass, const char* name, int32_t parameters)
{
    // The lookup is done at run time because the class comes from the generic data of the running
    // instance, so no fixed method record can be named for it in the source.
    return tarvic::vm::Class::GetMethodFromName(klass, name, parameters);
}

// Puts an argument into the form an object[] holds: a reference goes in as it is, null included,
// and a value is boxed as klass. The choice is made at compile time from T. EventsArgumentAs is
// the way back, so klass must be the same class in both directions.
template <typename T> System_Object* EventsBox(T value, TarvicClass* klass)
{
    if constexpr (std::is_pointer_v<T>)
    {
        (void)klass;
        return reinterpret_cast<System_Object*>(value);
    }
    else
        return reinterpret_cast<System_Object*>(tarvic::vm::Object::Box(klass, &value));
}

// A checked cast for reference arguments; unboxing for value arguments, where
// null raises NullReferenceException and another boxed type the cast error.
template <typename T> T EventsArgumentAs(System_Object* argument, TarvicClass* klass)
{
    if constexpr (std::is_pointer_v<T>)
        return reinterpret_cast<T>(korva_api::CastTo(argument, klass));
    else
    {
        auto* box = reinterpret_cast<TarvicObject*>(argument);
        // Null gets this far for a value parameter, because EventsCheckArgument lets null through
        // for every type.
        if (box == nullptr)
            tarvic::vm::Exception::RaiseNullReferenceException();
        // The classes must be identical and nothing is converted: a boxed Int32 for a Single
        // parameter raises the cast error instead of becoming a float. The Invoke bodies run
        // EventsCheckArgument first, so there a wrong type is normally reported as an
        // ArgumentException before this line.
        if (box->klass != klass)
        {
            const std::string message = tarvic::vm::Exception::FormatInvalidCastMessage(box->klass, klass);
            tarvic::vm::Exception::Raise(tarvic::vm::Exception::GetInvalidCastException(message.c_str()));
        }
        // Unbox yields the address of the value inside the box, and the dereference copies it out.
        return *static_cast<T*>(tarvic::vm::Object::Unbox(box));
    }
}

// What CheckArgumentType<T> does, for the class the generic data names.
struct EventsArgumentCheck
{
    // A format text in which {0} receives the type the argument has and {1} the type the call
    // expected.
    System_String* wrongType;
    const TarvicMethodInfo* format;
    const TarvicMethodInfo* getType;
    // Run on an object of exceptionClass below, so these two fields have to name the same type.
    const TarvicMethodInfo* exceptionCtor;
    // The element class of the two-slot array that carries the format values.
    TarvicClass* objectClass;
    TarvicClass* exceptionClass;
};

// Checks one argument ahead of the call and changes nothing. Null passes because it has no type to
// compare; whether the parameter can take null is settled later by EventsArgumentAs, which raises
// for a value type.
void EventsCheckArgument(System_Object* argument, TarvicClass* klass, const EventsArgumentCheck& check)
{
    if (argument == nullptr || korva_api::IsInstance(argument, klass))
        return;
    // For a boxed Int32 where a String is expected, the slots hold the type objects of
    // System.Int32 and System.String, in the order of {0} and {1}.
    TarvicArray* values = tarvic::vm::Array::New(check.objectClass, 2);
    EventsElement(values, 0) = reinterpret_cast<System_Object*>(System_Object_GetType(argument, check.getType));
    EventsElement(values, 1) = reinterpret_cast<System_Object*>(korva_api::TypeObjectOf(klass));
    // Built by hand as managed code would do it: allocate, run the constructor with the formatted
    // message, then raise.
    TarvicObject* exception = tarvic::vm::Object::New(check.exceptionClass);
    System_ArgumentException_ctor_String(reinterpret_cast<System_ArgumentException*>(exception),
                                         KorvaEngine_StringFormatting_Format(check.wrongType, values, check.format), check.exceptionCtor);
    tarvic::vm::Exception::Raise(exception);
}

// The method records that EventsAddToDelegate passes along. They are named in each calling body
// and handed in, so one template serves the calls of every arity.
struct EventsCalls
{
    const TarvicMethodInfo* combine;
    const TarvicMethodInfo* exchange;
};

// delegate = (Action)Delegate.Combine(delegate, value), stored by
// compare-and-swap and retried while another store came between.
template <typename Self> void EventsAddToDelegate(Self* self, System_Object* value, TarvicClass* delegateClass, const EventsCalls& calls)
{
    // With a current value of A, suppose another thread stores A+B before the swap. The swap then
    // sees A+B, stores nothing, and the next round combines the new value with A+B. No listener is
    // lost on either side.
    for (;;)
    {
        // Read once per round. The combined delegate and the comparison must both use this same
        // value, or a store made between two reads would be overwritten.
        auto* current = reinterpret_cast<System_Object*>(self->m_Delegate);
        // Delegate.Combine returns the other operand when one is null, so the first add from a
        // constructor stores the given delegate itself. The cast keeps the field at the exact
        // delegate class of the instance.
        System_Object* combined = korva_api::CastTo(
            System_Delegate_Combine(reinterpret_cast<System_Delegate*>(current), reinterpret_cast<System_Delegate*>(value), calls.combine),
            delegateClass);
        System_Object* seen = System_Threading_Interlocked_CompareExchangeObject(reinterpret_cast<System_Object**>(&self->m_Delegate),
                                                                                 combined, current, calls.exchange);
        // The exchange returns what the field held before. If that is the value read above, the
        // new delegate was stored and the work is done.
        if (seen == current)
            return;
    }
}

// The delegate's Invoke with each argument converted to its type, in order.
template <typename... T, size_t... I>
void EventsInvokeDelegate(System_Object* bound, TarvicArray* args, TarvicClass* const* classes, const TarvicMethodInfo* invoke,
                          std::index_sequence<I...>)
{
    // Tested before the arguments are converted, so a call without a delegate fails as a null
    // reference and not with a cast error from some argument.
    if (bound == nullptr)
        tarvic::vm::Exception::RaiseNullReferenceException();
    // A braced initializer evaluates its parts from left to right, which plain function arguments
    // do not promise. If two arguments are bad, the error is therefore the one for the lower
    // index.
    const std::tuple<T...> values{EventsArgumentAs<T>(EventsElement(args, I), classes[I])...};
    // The delegate object goes in first, then the method record, then the values in parameter
    // order.
    tarvic::vm::CallEntry<void>(tarvic::vm::MetadataCache::GetObjectEntry(invoke), bound, invoke, std::get<I>(values)...);
}

// The records EventsMatches needs, filled in by each Matches body for the same reason as
// EventsCalls.
struct EventsMatchCalls
{
    const TarvicMethodInfo* getTarget;
    const TarvicMethodInfo* getMethod;
    const TarvicMethodInfo* equals;
};

// The delegate's target is that very object and its method equals that method.
bool EventsMatches(System_Delegate* bound, System_Object* targetObject, System_Reflection_MethodInfo* function,
                   const EventsMatchCalls& calls)
{
    if (bound == nullptr)
        tarvic::vm::Exception::RaiseNullReferenceException();
    // Compared by reference, with no Equals call, so two distinct targets that count as equal stay
    // distinct listeners. Two null targets, as static methods have, do match.
    if (System_Delegate_get_Target(bound, calls.getTarget) != targetObject)
        return false;
    System_Reflection_MethodInfo* own = System_Delegate_get_Method(bound, calls.getMethod);
    // Methods are compared with the virtual Equals, since two MethodInfo objects can describe the
    // same method and a pointer test would then miss the listener.
    return korva_api::CallVirtual<bool>(own, calls.equals, reinterpret_cast<System_Object*>(function));
}

// new InvokableCall<...>(action), through the instance's one-parameter constructor.
KorvaEngine_Events_BaseInvokableCall* EventsWrapAction(System_Object* action, TarvicClass* callClass)
{
    TarvicObject* call = tarvic::vm::Object::New(callClass);
    // The call classes have a constructor taking a delegate and one taking a target and a method.
    // The parameter count is what tells them apart, so another constructor with one parameter
    // would make this lookup ambiguous.
    const TarvicMethodInfo* constructor = EventsMethod(callClass, ".ctor", 1);
    // Called through the found constructor's own entry with its own record, which is how the
    // constructor learns the type arguments of callClass.
    tarvic::vm::CallEntry<void>(tarvic::vm::MetadataCache::GetObjectEntry(constructor), call, constructor, action);
    return reinterpret_cast<KorvaEngine_Events_BaseInvokableCall*>(call);
}

// new InvokableCall<...>(target, function), through the two-parameter constructor.
KorvaEngine_Events_BaseInvokableCall* EventsNewBoundCall(System_Object* target, System_Reflection_MethodInfo* function,
                                                         TarvicClass* callClass)
{
    TarvicObject* call = tarvic::vm::Object::New(callClass);
    const TarvicMethodInfo* constructor = EventsMethod(callClass, ".ctor", 2);
    // Target and function are passed in the order the constructor declares them. It raises
    // ArgumentNullException for a null in either place, so a call object without a binding never
    // gets out of here.
    tarvic::vm::CallEntry<void>(tarvic::vm::MetadataCache::GetObjectEntry(constructor), call, constructor, target, function);
    return reinterpret_cast<KorvaEngine_Events_BaseInvokableCall*>(call);
}

// A destroyed engine object counts as null.
bool EventsAlive(System_Object* object, TarvicClass* engineObject, const TarvicMethodInfo* inequality)
{
    if (object == nullptr)
        return false;
    // An object that is not an engine object cannot be destroyed by the engine, so being non-null
    // is enough.
    if (!korva_api::IsInstance(object, engineObject))
        return true;
    // The managed object can outlive its engine side. A pointer test would still call it alive, so
    // the question goes to the engine's own inequality operator with null on the other side.
    return KorvaEngine_Object_op_Inequality(reinterpret_cast<KorvaEngine_Object*>(object), nullptr, inequality);
}

// The shared code of lists of reference types takes them in its own form.
template <typename L> System_Collections_Generic_List_System_Object* EventsList(L* list)
{
    // Changes the view and copies nothing: the result is the same list. Callers pass the method
    // record of the real element type along with it, so the shared body works with the right
    // metadata.
    return reinterpret_cast<System_Collections_Generic_List_System_Object*>(list);
}

bool EventsIsNullOrEmpty(System_String* text, const TarvicMethodInfo* getLength)
{
    // The null test has to come first, because the length is read from the string object.
    return text == nullptr || System_String_get_Length(text, getLength) == 0;
}
} // namespace

// ArgumentCache ------------------------------------------------------------------------

TV_BODY(KorvaEngine_Events_ArgumentCache_get_ObjectArgument)
{
    (void)method;
    // Returned as stored, so it can be null or an already destroyed object.
    // CreateObjectArgumentCall sorts those cases out when it binds the call.
    return self->objectArgument;
}

TV_BODY(KorvaEngine_Events_ArgumentCache_get_ObjectArgumentTypeName)
{
    (void)method;
    // The name ResolveArgumentType turns into a type. It can be null or empty, which that method
    // reads as the engine's base object type.
    return self->objectArgumentTypeName;
}

TV_BODY(KorvaEngine_Events_ArgumentCache_get_IntArgument)
{
    (void)method;
    return self->intArgument;
}

TV_BODY(KorvaEngine_Events_ArgumentCache_get_FloatArgument)
{
    (void)method;
    return self->floatArgument;
}

TV_BODY(KorvaEngine_Events_ArgumentCache_get_StringArgument)
{
    (void)method;
    return self->stringArgument;
}

TV_BODY(KorvaEngine_Events_ArgumentCache_get_BoolArgument)
{
    (void)method;
    // The field is converted to a bool on the way out. CreateRuntimeCall reads the field directly
    // and makes the same conversion, so the two have to stay alike.
    return korva_api::StoredBool(self->boolArgument);
}

// The first of ", Version=", ", Culture=" and ", PublicKeyToken=" ends the name.
TV_BODY(KorvaEngine_Events_ArgumentCache_TrimTypeName)
{
    TV_METHOD_INIT(KorvaEngine_Events_ArgumentCache_TrimTypeName);
    (void)method;
    // All three searches run on this unchanged name, so the positions they give can be compared
    // with each other.
    System_String* name = self->objectArgumentTypeName;
    if (EventsIsNullOrEmpty(name, TV_METHOD(System.String::get_Length())))
        return;
    const TarvicMethodInfo* indexOf = TV_METHOD(System.String::IndexOf(System.String));
    System_String* markers[] = {TV_STR(", Version="), TV_STR(", Culture="), TV_STR(", PublicKeyToken=")};
    // Minus one means no marker was found yet; a found position is zero or higher.
    int32_t cut = -1;
    for (System_String* marker : markers)
    {
        const int32_t at = System_String_IndexOf_String(name, marker, indexOf);
        if (at >= 0 && (cut < 0 || at < cut))
            cut = at;
    }
    // With no marker the field is not written, so trimming a name a second time leaves it as it
    // was.
    if (cut >= 0)
        self->objectArgumentTypeName =
            System_String_Substring_Int32_Int32(name, 0, cut, TV_METHOD(System.String::Substring(System.Int32, System.Int32)));
}

TV_BODY(KorvaEngine_Events_ArgumentCache_OnBeforeSerialize)
{
    TV_METHOD_INIT(KorvaEngine_Events_ArgumentCache_OnBeforeSerialize);
    (void)method;
    // Trimmed on the way out, so the saved data carries no version, culture or key token.
    KorvaEngine_Events_ArgumentCache_TrimTypeName(self, TV_METHOD(KorvaEngine.Events.ArgumentCache::TrimTypeName()));
}

TV_BODY(KorvaEngine_Events_ArgumentCache_OnAfterDeserialize)
{
    TV_METHOD_INIT(KorvaEngine_Events_ArgumentCache_OnAfterDeserialize);
    (void)method;
    // Trimmed again on the way in, for data that was saved with the long form of the name.
    KorvaEngine_Events_ArgumentCache_TrimTypeName(self, TV_METHOD(KorvaEngine.Events.ArgumentCache::TrimTypeName()));
}

// BaseInvokableCall --------------------------------------------------------------------

TV_BODY(KorvaEngine_Events_BaseInvokableCall_ctor_0)
{
    TV_METHOD_INIT(KorvaEngine_Events_BaseInvokableCall_ctor_0);
    (void)method;
    System_Object_ctor(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::.ctor()));
}

TV_BODY(KorvaEngine_Events_BaseInvokableCall_ctor_Object_MethodInfo)
{
    TV_METHOD_INIT(KorvaEngine_Events_BaseInvokableCall_ctor_Object_MethodInfo);
    (void)method;
    System_Object_ctor(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::.ctor()));
    // The checks are all this constructor does with its arguments, and it stores neither. The
    // derived constructors call it before they create a delegate, so a null is reported under its
    // parameter name and not as a failure inside the delegate factory.
    if (target == nullptr)
        tarvic::vm::Exception::Raise(tarvic::vm::Exception::GetArgumentNullException("target"));
    if (function == nullptr)
        tarvic::vm::Exception::Raise(tarvic::vm::Exception::GetArgumentNullException("function"));
}

TV_BODY(KorvaEngine_Events_BaseInvokableCall_TargetIsAlive)
{
    TV_METHOD_INIT(KorvaEngine_Events_BaseInvokableCall_TargetIsAlive);
    (void)method;
    // A missing delegate is an error here, unlike a dead target, which just gives false.
    if (d == nullptr)
        tarvic::vm::Exception::RaiseNullReferenceException();
    System_Object* target = System_Delegate_get_Target(d, TV_METHOD(System.Delegate::get_Target()));
    // A null target belongs to a delegate on a static method, where no object can die, so it
    // counts as alive. EventsAlive alone would answer false for it, which is why the null test
    // stands in front.
    return target == nullptr || EventsAlive(target, TV_CLASS(KorvaEngine.Object),
                                            TV_METHOD(KorvaEngine.Object::op_Inequality(KorvaEngine.Object, KorvaEngine.Object)));
}

// InvokableCall --------------------------------------------------------------------------

TV_BODY(KorvaEngine_Events_InvokableCall_ctor_Object_MethodInfo)
{
    TV_METHOD_INIT(KorvaEngine_Events_InvokableCall_ctor_Object_MethodInfo);
    (void)method;
    // Runs first because it raises for a null target or function; the delegate below is created
    // with both known to be present.
    KorvaEngine_Events_BaseInvokableCall_ctor_Object_MethodInfo(
        reinterpret_cast<KorvaEngine_Events_BaseInvokableCall*>(self), target, function,
        TV_METHOD(KorvaEngine.Events.BaseInvokableCall::.ctor(System.Object, System.Reflection.MethodInfo)));
    // The same class is used for creating the delegate, for the cast and for the combine, so the
    // field can hold no other delegate type.
    TarvicClass* delegateClass = TV_CLASS(KorvaEngine.Events.KorvaAction);
    System_Object* bound = korva_api::CastTo(
        KorvaEngine_DelegateFactory_CreateDelegate_MethodInfo_Type_Object(
            function, korva_api::TypeObjectOf(delegateClass), target,
            TV_METHOD(KorvaEngine.DelegateFactory::CreateDelegate(System.Reflection.MethodInfo, System.Type, System.Object))),
        delegateClass);
    // Goes through the same add as later listeners. On a new object the field is null, so the
    // bound delegate becomes the whole value.
    EventsAddToDelegate(
        self, bound, delegateClass,
        EventsCalls{TV_METHOD(System.Delegate::Combine(System.Delegate, System.Delegate)),
                    TV_METHOD(System.Threading.Interlocked::CompareExchangeObject(System.Object&, System.Object, System.Object))});
}

TV_BODY(KorvaEngine_Events_InvokableCall_ctor_KorvaAction)
{
    TV_METHOD_INIT(KorvaEngine_Events_InvokableCall_ctor_KorvaAction);
    (void)method;
    // The base constructor without arguments is used, since here the delegate already carries its
    // target and method and there is nothing to check.
    KorvaEngine_Events_BaseInvokableCall_ctor_0(reinterpret_cast<KorvaEngine_Events_BaseInvokableCall*>(self),
                                                TV_METHOD(KorvaEngine.Events.BaseInvokableCall::.ctor()));
    EventsAddToDelegate(
        self, reinterpret_cast<System_Object*>(action), TV_CLASS(KorvaEngine.Events.KorvaAction),
        EventsCalls{TV_METHOD(System.Delegate::Combine(System.Delegate, System.Delegate)),
                    TV_METHOD(System.Threading.Interlocked::CompareExchangeObject(System.Object&, System.Object, System.Object))});
}

TV_BODY(KorvaEngine_Events_InvokableCall_AddToDelegate)
{
    TV_METHOD_INIT(KorvaEngine_Events_InvokableCall_AddToDelegate);
    (void)method;
    // Adds to the delegate already stored, so one call object can run several methods, in the
    // order they were added.
    EventsAddToDelegate(
        self, reinterpret_cast<System_Object*>(value), TV_CLASS(KorvaEngine.Events.KorvaAction),
        EventsCalls{TV_METHOD(System.Delegate::Combine(System.Delegate, System.Delegate)),
                    TV_METHOD(System.Threading.Interlocked::CompareExchangeObject(System.Object&, System.Object, System.Object))});
}

// The arguments take no part.
TV_BODY(KorvaEngine_Events_InvokableCall_Invoke)
{
    TV_METHOD_INIT(KorvaEngine_Events_InvokableCall_Invoke);
    (void)method;
    (void)args;
    // A destroyed target makes the call do nothing, without an exception. The call object is not
    // taken out of its list here, so the test is repeated on the next invocation.
    if (!KorvaEngine_Events_BaseInvokableCall_TargetIsAlive(
            reinterpret_cast<System_Delegate*>(self->m_Delegate),
            TV_METHOD(KorvaEngine.Events.BaseInvokableCall::TargetIsAlive(System.Delegate))))
        return;
    KorvaEngine_Events_KorvaAction_Invoke(self->m_Delegate, TV_METHOD(KorvaEngine.Events.KorvaAction::Invoke()));
}

TV_BODY(KorvaEngine_Events_InvokableCall_Matches)
{
    TV_METHOD_INIT(KorvaEngine_Events_InvokableCall_Matches);
    (void)method;
    // Answers for the delegate held now. InvokableCallList.RemoveRuntime reaches this through a
    // virtual call to find the calls that belong to a listener being removed.
    return EventsMatches(reinterpret_cast<System_Delegate*>(self->m_Delegate), targetObject, function,
                         EventsMatchCalls{TV_METHOD(System.Delegate::get_Target()), TV_METHOD(System.Delegate::get_Method()),
                                          TV_METHOD(System.Object::Equals(System.Object))});
}

// InvokableCall<T0> ------------------------------------------------------------

TV_GENERIC_BODY(KorvaEngine_Events_InvokableCall_T0_ctor_Object_MethodInfo)
{
    TV_METHOD_INIT(KorvaEngine_Events_InvokableCall_T0_ctor_Object_MethodInfo);
    (void)method;
    KorvaEngine_Events_BaseInvokableCall_ctor_Object_MethodInfo(
        reinterpret_cast<KorvaEngine_Events_BaseInvokableCall*>(self), target, function,
        TV_METHOD(KorvaEngine.Events.BaseInvokableCall::.ctor(System.Object, System.Reflection.MethodInfo)));
    // Unlike the call without arguments, the delegate class is not fixed here: an instance for
    // Int32 gets KorvaAction of Int32. It has to come from the generic data because shared code
    // runs for more than one reference type.
    TarvicClass* delegateClass = TV_GENERIC_CLASS(KorvaEngine.Events.KorvaAction<T0>);
    // Binds function to target as a delegate of that class. The signature of the method must suit
    // KorvaAction<T0>, which FindMethod_Impl prepares by searching for a method with exactly one
    // parameter type, T0.
    System_Object* bound = korva_api::CastTo(
        KorvaEngine_DelegateFactory_CreateDelegate_MethodInfo_Type_Object(
            function, korva_api::TypeObjectOf(delegateClass), target,
            TV_METHOD(KorvaEngine.DelegateFactory::CreateDelegate(System.Reflection.MethodInfo, System.Type, System.Object))),
        delegateClass);
    EventsAddToDelegate(
        self, bound, delegateClass,
        EventsCalls{TV_METHOD(System.Delegate::Combine(System.Delegate, System.Delegate)),
                    TV_METHOD(System.Threading.Interlocked::CompareExchangeObject(System.Object&, System.Object, System.Object))});
}

TV_GENERIC_BODY(KorvaEngine_Events_InvokableCall_T0_ctor_KorvaAction_T0)
{
    TV_METHOD_INIT(KorvaEngine_Events_InvokableCall_T0_ctor_KorvaAction_T0);
    (void)method;
    KorvaEngine_Events_BaseInvokableCall_ctor_0(reinterpret_cast<KorvaEngine_Events_BaseInvokableCall*>(self),
                                                TV_METHOD(KorvaEngine.Events.BaseInvokableCall::.ctor()));
    // Takes a ready delegate from AddListener or WrapAction. It is stored as a delegate of
    // KorvaAction<T0>, the same class Invoke later looks up.
    EventsAddToDelegate(
        self, reinterpret_cast<System_Object*>(action), TV_GENERIC_CLASS(KorvaEngine.Events.KorvaAction<T0>),
        EventsCalls{TV_METHOD(System.Delegate::Combine(System.Delegate, System.Delegate)),
                    TV_METHOD(System.Threading.Interlocked::CompareExchangeObject(System.Object&, System.Object, System.Object))});
}

TV_GENERIC_BODY(KorvaEngine_Events_InvokableCall_T0_AddToDelegate)
{
    TV_METHOD_INIT(KorvaEngine_Events_InvokableCall_T0_AddToDelegate);
    (void)method;
    // The cast inside uses this instance's own KorvaAction<T0>, so a delegate for other type
    // arguments is not let into the field.
    EventsAddToDelegate(
        self, reinterpret_cast<System_Object*>(value), TV_GENERIC_CLASS(KorvaEngine.Events.KorvaAction<T0>),
        EventsCalls{TV_METHOD(System.Delegate::Combine(System.Delegate, System.Delegate)),
                    TV_METHOD(System.Threading.Interlocked::CompareExchangeObject(System.Object&, System.Object, System.Object))});
}

TV_GENERIC_BODY(KorvaEngine_Events_InvokableCall_T0_Invoke)
{
    TV_METHOD_INIT(KorvaEngine_Events_InvokableCall_T0_Invoke);
    (void)method;
    // The call without arguments ignores its array; this one needs it, so null is an error even
    // when the target is already dead.
    if (args == nullptr)
        tarvic::vm::Exception::RaiseNullReferenceException();
    // The length must match exactly. Two values passed to a one-argument call raise an error
    // instead of having the second one dropped.
    if (tarvic::vm::Array::GetLength(args) != 1)
        tarvic::vm::Exception::Raise(
            tarvic::vm::Exception::GetArgumentException("args", "Passed arguments have the wrong length or type for this call"));
    // Gathers what the error path needs, so that EventsCheckArgument can stay an ordinary function
    // outside the generic code.
    const EventsArgumentCheck check{TV_STR("Passed argument 'args[0]' is of the wrong type. Type:{0} Expected:{1}"),
                                    TV_METHOD(KorvaEngine.StringFormatting::Format(System.String, System.Object[])),
                                    TV_METHOD(System.Object::GetType()),
                                    TV_METHOD(System.ArgumentException::.ctor(System.String)),
                                    TV_CLASS(System.Object),
                                    TV_CLASS(System.ArgumentException)};
    TarvicClass* const classes[] = {TV_GENERIC_CLASS(T0)};
    // The check comes before the liveness test, so wrong arguments raise even if the target has
    // been destroyed. The order also means no conversion starts until the types have been looked
    // at.
    for (uint32_t i = 0; i < 1; ++i)
        EventsCheckArgument(EventsElement(args, i), classes[i], check);
    if (!KorvaEngine_Events_BaseInvokableCall_TargetIsAlive(
            reinterpret_cast<System_Delegate*>(self->m_Delegate),
            TV_METHOD(KorvaEngine.Events.BaseInvokableCall::TargetIsAlive(System.Delegate))))
        return;
    // The 1 in the lookup of Invoke, the 1 in the index sequence and the length of classes are the
    // same arity and have to change together.
    EventsInvokeDelegate<typename TvTypes::T0>(reinterpret_cast<System_Object*>(self->m_Delegate), args, classes,
                                               EventsMethod(TV_GENERIC_CLASS(KorvaEngine.Events.KorvaAction<T0>), "Invoke", 1),
                                               std::make_index_sequence<1>());
}

TV_GENERIC_BODY(KorvaEngine_Events_InvokableCall_T0_Matches)
{
    TV_METHOD_INIT(KorvaEngine_Events_InvokableCall_T0_Matches);
    (void)method;
    // The type arguments play no part in the comparison: the target object and the method identify
    // the listener.
    return EventsMatches(reinterpret_cast<System_Delegate*>(self->m_Delegate), targetObject, function,
                         EventsMatchCalls{TV_METHOD(System.Delegate::get_Target()), TV_METHOD(System.Delegate::get_Method()),
                                          TV_METHOD(System.Object::Equals(System.Object))});
}

TV_GENERIC_INSTANCES(KorvaEngine_Events_InvokableCall_T0);

// InvokableCall<T0, T1> ------------------------------------------------------------

TV_GENERIC_BODY(KorvaEngine_Events_InvokableCall_T0_T1_ctor_Object_MethodInfo)
{
    TV_METHOD_INIT(KorvaEngine_Events_InvokableCall_T0_T1_ctor_Object_MethodInfo);
    (void)method;
    // Rejects a null target or function before any generic class is looked at.
    KorvaEngine_Events_BaseInvokableCall_ctor_Object_MethodInfo(
        reinterpret_cast<KorvaEngine_Events_BaseInvokableCall*>(self), target, function,
        TV_METHOD(KorvaEngine.Events.BaseInvokableCall::.ctor(System.Object, System.Reflection.MethodInfo)));
    // The order of T0 and T1 is part of the class: KorvaAction<Int32, String> and
    // KorvaAction<String, Int32> are unrelated types, and the cast below would refuse one for the
    // other.
    TarvicClass* delegateClass = TV_GENERIC_CLASS(KorvaEngine.Events.KorvaAction<T0, T1>);
    System_Object* bound = korva_api::CastTo(
        KorvaEngine_DelegateFactory_CreateDelegate_MethodInfo_Type_Object(
            function, korva_api::TypeObjectOf(delegateClass), target,
            TV_METHOD(KorvaEngine.DelegateFactory::CreateDelegate(System.Reflection.MethodInfo, System.Type, System.Object))),
        delegateClass);
    EventsAddToDelegate(
        self, bound, delegateClass,
        EventsCalls{TV_METHOD(System.Delegate::Combine(System.Delegate, System.Delegate)),
                    TV_METHOD(System.Threading.Interlocked::CompareExchangeObject(System.Object&, System.Object, System.Object))});
}

TV_GENERIC_BODY(KorvaEngine_Events_InvokableCall_T0_T1_ctor_KorvaAction_T0_T1)
{
    TV_METHOD_INIT(KorvaEngine_Events_InvokableCall_T0_T1_ctor_KorvaAction_T0_T1);
    (void)method;
    KorvaEngine_Events_BaseInvokableCall_ctor_0(reinterpret_cast<KorvaEngine_Events_BaseInvokableCall*>(self),
                                                TV_METHOD(KorvaEngine.Events.BaseInvokableCall::.ctor()));
    // Nothing about the delegate's target is recorded on its own; Matches and TargetIsAlive read
    // it back from the delegate when they need it.
    EventsAddToDelegate(
        self, reinterpret_cast<System_Object*>(action), TV_GENERIC_CLASS(KorvaEngine.Events.KorvaAction<T0, T1>),
        EventsCalls{TV_METHOD(System.Delegate::Combine(System.Delegate, System.Delegate)),
                    TV_METHOD(System.Threading.Interlocked::CompareExchangeObject(System.Object&, System.Object, System.Object))});
}

TV_GENERIC_BODY(KorvaEngine_Events_InvokableCall_T0_T1_AddToDelegate)
{
    TV_METHOD_INIT(KorvaEngine_Events_InvokableCall_T0_T1_AddToDelegate);
    (void)method;
    // Uses the compare-and-swap loop, so adds from two threads both end up in the field, though
    // their order is open.
    EventsAddToDelegate(
        self, reinterpret_cast<System_Object*>(value), TV_GENERIC_CLASS(KorvaEngine.Events.KorvaAction<T0, T1>),
        EventsCalls{TV_METHOD(System.Delegate::Combine(System.Delegate, System.Delegate)),
                    TV_METHOD(System.Threading.Interlocked::CompareExchangeObject(System.Object&, System.Object, System.Object))});
}

TV_GENERIC_BODY(KorvaEngine_Events_InvokableCall_T0_T1_Invoke)
{
    TV_METHOD_INIT(KorvaEngine_Events_InvokableCall_T0_T1_Invoke);
    (void)method;
    if (args == nullptr)
        tarvic::vm::Exception::RaiseNullReferenceException();
    // One value too few is refused just as one too many, since EventsInvokeDelegate reads exactly
    // two slots and does no length check of its own.
    if (tarvic::vm::Array::GetLength(args) != 2)
        tarvic::vm::Exception::Raise(
            tarvic::vm::Exception::GetArgumentException("args", "Passed arguments have the wrong length or type for this call"));
    const EventsArgumentCheck check{TV_STR("Passed argument 'args[0]' is of the wrong type. Type:{0} Expected:{1}"),
                                    TV_METHOD(KorvaEngine.StringFormatting::Format(System.String, System.Object[])),
                                    TV_METHOD(System.Object::GetType()),
                                    TV_METHOD(System.ArgumentException::.ctor(System.String)),
                                    TV_CLASS(System.Object),
                                    TV_CLASS(System.ArgumentException)};
    // classes[i] describes args[i], so the entries must stand in the order of the type parameters.
    // For T0 as Int32 and T1 as String, a boxed 5 and a string pass, and the same two swapped fail
    // at index 0.
    TarvicClass* const classes[] = {TV_GENERIC_CLASS(T0), TV_GENERIC_CLASS(T1)};
    for (uint32_t i = 0; i < 2; ++i)
        EventsCheckArgument(EventsElement(args, i), classes[i], check);
    // Asked after the checks and right before the call. A false answer ends the call silently, as
    // in the other arities.
    if (!KorvaEngine_Events_BaseInvokableCall_TargetIsAlive(
            reinterpret_cast<System_Delegate*>(self->m_Delegate),
            TV_METHOD(KorvaEngine.Events.BaseInvokableCall::TargetIsAlive(System.Delegate))))
        return;
    // The index sequence 0, 1 pairs T0 with slot 0 and T1 with slot 1. Each value is taken out of
    // its box, or cast if it is a reference, before the delegate's Invoke with two parameters is
    // entered.
    EventsInvokeDelegate<typename TvTypes::T0, typename TvTypes::T1>(
        reinterpret_cast<System_Object*>(self->m_Delegate), args, classes,
        EventsMethod(TV_GENERIC_CLASS(KorvaEngine.Events.KorvaAction<T0, T1>), "Invoke", 2), std::make_index_sequence<2>());
}

TV_GENERIC_BODY(KorvaEngine_Events_InvokableCall_T0_T1_Matches)
{
    TV_METHOD_INIT(KorvaEngine_Events_InvokableCall_T0_T1_Matches);
    (void)method;
    // The delegate must be present: EventsMatches raises on a null one instead of reporting no
    // match.
    return EventsMatches(reinterpret_cast<System_Delegate*>(self->m_Delegate), targetObject, function,
                         EventsMatchCalls{TV_METHOD(System.Delegate::get_Target()), TV_METHOD(System.Delegate::get_Method()),
                                          TV_METHOD(System.Object::Equals(System.Object))});
}

TV_GENERIC_INSTANCES(KorvaEngine_Events_InvokableCall_T0_T1);

// InvokableCall<T0, T1, T2> ------------------------------------------------------------

TV_GENERIC_BODY(KorvaEngine_Events_InvokableCall_T0_T1_T2_ctor_Object_MethodInfo)
{
    TV_METHOD_INIT(KorvaEngine_Events_InvokableCall_T0_T1_T2_ctor_Object_MethodInfo);
    (void)method;
    KorvaEngine_Events_BaseInvokableCall_ctor_Object_MethodInfo(
        reinterpret_cast<KorvaEngine_Events_BaseInvokableCall*>(self), target, function,
        TV_METHOD(KorvaEngine.Events.BaseInvokableCall::.ctor(System.Object, System.Reflection.MethodInfo)));
    // Read once and used for the type object, the cast and the add, so the three cannot drift
    // apart.
    TarvicClass* delegateClass = TV_GENERIC_CLASS(KorvaEngine.Events.KorvaAction<T0, T1, T2>);
    // The factory's result is typed as a general delegate, so it is cast to the closed class
    // before it is stored in the typed field.
    System_Object* bound = korva_api::CastTo(
        KorvaEngine_DelegateFactory_CreateDelegate_MethodInfo_Type_Object(
            function, korva_api::TypeObjectOf(delegateClass), target,
            TV_METHOD(KorvaEngine.DelegateFactory::CreateDelegate(System.Reflection.MethodInfo, System.Type, System.Object))),
        delegateClass);
    EventsAddToDelegate(
        self, bound, delegateClass,
        EventsCalls{TV_METHOD(System.Delegate::Combine(System.Delegate, System.Delegate)),
                    TV_METHOD(System.Threading.Interlocked::CompareExchangeObject(System.Object&, System.Object, System.Object))});
}

TV_GENERIC_BODY(KorvaEngine_Events_InvokableCall_T0_T1_T2_ctor_KorvaAction_T0_T1_T2)
{
    TV_METHOD_INIT(KorvaEngine_Events_InvokableCall_T0_T1_T2_ctor_KorvaAction_T0_T1_T2);
    (void)method;
    KorvaEngine_Events_BaseInvokableCall_ctor_0(reinterpret_cast<KorvaEngine_Events_BaseInvokableCall*>(self),
                                                TV_METHOD(KorvaEngine.Events.BaseInvokableCall::.ctor()));
    // An action wrapped here shares the delegate object with the caller. Delegates are immutable,
    // so a later AddToDelegate builds a new combined one and leaves the caller's as it was.
    EventsAddToDelegate(
        self, reinterpret_cast<System_Object*>(action), TV_GENERIC_CLASS(KorvaEngine.Events.KorvaAction<T0, T1, T2>),
        EventsCalls{TV_METHOD(System.Delegate::Combine(System.Delegate, System.Delegate)),
                    TV_METHOD(System.Threading.Interlocked::CompareExchangeObject(System.Object&, System.Object, System.Object))});
}

TV_GENERIC_BODY(KorvaEngine_Events_InvokableCall_T0_T1_T2_AddToDelegate)
{
    TV_METHOD_INIT(KorvaEngine_Events_InvokableCall_T0_T1_T2_AddToDelegate);
    (void)method;
    EventsAddToDelegate(
        self, reinterpret_cast<System_Object*>(value), TV_GENERIC_CLASS(KorvaEngine.Events.KorvaAction<T0, T1, T2>),
        EventsCalls{TV_METHOD(System.Delegate::Combine(System.Delegate, System.Delegate)),
                    TV_METHOD(System.Threading.Interlocked::CompareExchangeObject(System.Object&, System.Object, System.Object))});
}

TV_GENERIC_BODY(KorvaEngine_Events_InvokableCall_T0_T1_T2_Invoke)
{
    TV_METHOD_INIT(KorvaEngine_Events_InvokableCall_T0_T1_T2_Invoke);
    (void)method;
    if (args == nullptr)
        tarvic::vm::Exception::RaiseNullReferenceException();
    // Three slots are read further down, so the array must have just that length.
    if (tarvic::vm::Array::GetLength(args) != 3)
        tarvic::vm::Exception::Raise(
            tarvic::vm::Exception::GetArgumentException("args", "Passed arguments have the wrong length or type for this call"));
    const EventsArgumentCheck check{TV_STR("Passed argument 'args[0]' is of the wrong type. Type:{0} Expected:{1}"),
                                    TV_METHOD(KorvaEngine.StringFormatting::Format(System.String, System.Object[])),
                                    TV_METHOD(System.Object::GetType()),
                                    TV_METHOD(System.ArgumentException::.ctor(System.String)),
                                    TV_CLASS(System.Object),
                                    TV_CLASS(System.ArgumentException)};
    TarvicClass* const classes[] = {TV_GENERIC_CLASS(T0), TV_GENERIC_CLASS(T1), TV_GENERIC_CLASS(T2)};
    // The loop covers the whole array before anything is called. If the third value has the wrong
    // type, the listener does not run at all, even though the first two were right.
    for (uint32_t i = 0; i < 3; ++i)
        EventsCheckArgument(EventsElement(args, i), classes[i], check);
    if (!KorvaEngine_Events_BaseInvokableCall_TargetIsAlive(
            reinterpret_cast<System_Delegate*>(self->m_Delegate),
            TV_METHOD(KorvaEngine.Events.BaseInvokableCall::TargetIsAlive(System.Delegate))))
        return;
    // Invoke is looked up by name and count on the delegate class, since the closed KorvaAction
    // has no record that could be written down here.
    EventsInvokeDelegate<typename TvTypes::T0, typename TvTypes::T1, typename TvTypes::T2>(
        reinterpret_cast<System_Object*>(self->m_Delegate), args, classes,
        EventsMethod(TV_GENERIC_CLASS(KorvaEngine.Events.KorvaAction<T0, T1, T2>), "Invoke", 3), std::make_index_sequence<3>());
}

TV_GENERIC_BODY(KorvaEngine_Events_InvokableCall_T0_T1_T2_Matches)
{
    TV_METHOD_INIT(KorvaEngine_Events_InvokableCall_T0_T1_T2_Matches);
    (void)method;
    // Two listeners on the same object but with different methods stay apart through the method
    // comparison, and the same method on two objects through the target.
    return EventsMatches(reinterpret_cast<System_Delegate*>(self->m_Delegate), targetObject, function,
                         EventsMatchCalls{TV_METHOD(System.Delegate::get_Target()), TV_METHOD(System.Delegate::get_Method()),
                                          TV_METHOD(System.Object::Equals(System.Object))});
}

TV_GENERIC_INSTANCES(KorvaEngine_Events_InvokableCall_T0_T1_T2);

// InvokableCall<T0, T1, T2, T3> ------------------------------------------------------------

TV_GENERIC_BODY(KorvaEngine_Events_InvokableCall_T0_T1_T2_T3_ctor_Object_MethodInfo)
{
    TV_METHOD_INIT(KorvaEngine_Events_InvokableCall_T0_T1_T2_T3_ctor_Object_MethodInfo);
    (void)method;
    KorvaEngine_Events_BaseInvokableCall_ctor_Object_MethodInfo(
        reinterpret_cast<KorvaEngine_Events_BaseInvokableCall*>(self), target, function,
        TV_METHOD(KorvaEngine.Events.BaseInvokableCall::.ctor(System.Object, System.Reflection.MethodInfo)));
    // The largest arity in this family. Its parts follow the same pattern as the smaller ones, so
    // a change to one of them usually has to be made in all.
    TarvicClass* delegateClass = TV_GENERIC_CLASS(KorvaEngine.Events.KorvaAction<T0, T1, T2, T3>);
    System_Object* bound = korva_api::CastTo(
        KorvaEngine_DelegateFactory_CreateDelegate_MethodInfo_Type_Object(
            function, korva_api::TypeObjectOf(delegateClass), target,
            TV_METHOD(KorvaEngine.DelegateFactory::CreateDelegate(System.Reflection.MethodInfo, System.Type, System.Object))),
        delegateClass);
    EventsAddToDelegate(
        self, bound, delegateClass,
        EventsCalls{TV_METHOD(System.Delegate::Combine(System.Delegate, System.Delegate)),
                    TV_METHOD(System.Threading.Interlocked::CompareExchangeObject(System.Object&, System.Object, System.Object))});
}

TV_GENERIC_BODY(KorvaEngine_Events_InvokableCall_T0_T1_T2_T3_ctor_KorvaAction_T0_T1_T2_T3)
{
    TV_METHOD_INIT(KorvaEngine_Events_InvokableCall_T0_T1_T2_T3_ctor_KorvaAction_T0_T1_T2_T3);
    (void)method;
    KorvaEngine_Events_BaseInvokableCall_ctor_0(reinterpret_cast<KorvaEngine_Events_BaseInvokableCall*>(self),
                                                TV_METHOD(KorvaEngine.Events.BaseInvokableCall::.ctor()));
    // Skips the null checks of the two-argument base constructor, because an action has no
    // separate target and function to test.
    EventsAddToDelegate(
        self, reinterpret_cast<System_Object*>(action), TV_GENERIC_CLASS(KorvaEngine.Events.KorvaAction<T0, T1, T2, T3>),
        EventsCalls{TV_METHOD(System.Delegate::Combine(System.Delegate, System.Delegate)),
                    TV_METHOD(System.Threading.Interlocked::CompareExchangeObject(System.Object&, System.Object, System.Object))});
}

TV_GENERIC_BODY(KorvaEngine_Events_InvokableCall_T0_T1_T2_T3_AddToDelegate)
{
    TV_METHOD_INIT(KorvaEngine_Events_InvokableCall_T0_T1_T2_T3_AddToDelegate);
    (void)method;
    EventsAddToDelegate(
        self, reinterpret_cast<System_Object*>(value), TV_GENERIC_CLASS(KorvaEngine.Events.KorvaAction<T0, T1, T2, T3>),
        EventsCalls{TV_METHOD(System.Delegate::Combine(System.Delegate, System.Delegate)),
                    TV_METHOD(System.Threading.Interlocked::CompareExchangeObject(System.Object&, System.Object, System.Object))});
}

TV_GENERIC_BODY(KorvaEngine_Events_InvokableCall_T0_T1_T2_T3_Invoke)
{
    TV_METHOD_INIT(KorvaEngine_Events_InvokableCall_T0_T1_T2_T3_Invoke);
    (void)method;
    if (args == nullptr)
        tarvic::vm::Exception::RaiseNullReferenceException();
    // Checked before any element is read, so the loop below never goes past the end of a short
    // array.
    if (tarvic::vm::Array::GetLength(args) != 4)
        tarvic::vm::Exception::Raise(
            tarvic::vm::Exception::GetArgumentException("args", "Passed arguments have the wrong length or type for this call"));
    const EventsArgumentCheck check{TV_STR("Passed argument 'args[0]' is of the wrong type. Type:{0} Expected:{1}"),
                                    TV_METHOD(KorvaEngine.StringFormatting::Format(System.String, System.Object[])),
                                    TV_METHOD(System.Object::GetType()),
                                    TV_METHOD(System.ArgumentException::.ctor(System.String)),
                                    TV_CLASS(System.Object),
                                    TV_CLASS(System.ArgumentException)};
    // The four classes follow the parameter order of KorvaAction<T0, T1, T2, T3>. Both the check
    // and the later conversion index this one array, so an entry out of place would break both in
    // the same way.
    TarvicClass* const classes[] = {TV_GENERIC_CLASS(T0), TV_GENERIC_CLASS(T1), TV_GENERIC_CLASS(T2), TV_GENERIC_CLASS(T3)};
    for (uint32_t i = 0; i < 4; ++i)
        EventsCheckArgument(EventsElement(args, i), classes[i], check);
    if (!KorvaEngine_Events_BaseInvokableCall_TargetIsAlive(
            reinterpret_cast<System_Delegate*>(self->m_Delegate),
            TV_METHOD(KorvaEngine.Events.BaseInvokableCall::TargetIsAlive(System.Delegate))))
        return;
    // A null in a slot for a value type has passed the check above and raises a
    // NullReferenceException here, before the listener is entered. For a reference type the null
    // goes through to the listener.
    EventsInvokeDelegate<typename TvTypes::T0, typename TvTypes::T1, typename TvTypes::T2, typename TvTypes::T3>(
        reinterpret_cast<System_Object*>(self->m_Delegate), args, classes,
        EventsMethod(TV_GENERIC_CLASS(KorvaEngine.Events.KorvaAction<T0, T1, T2, T3>), "Invoke", 4), std::make_index_sequence<4>());
}

TV_GENERIC_BODY(KorvaEngine_Events_InvokableCall_T0_T1_T2_T3_Matches)
{
    TV_METHOD_INIT(KorvaEngine_Events_InvokableCall_T0_T1_T2_T3_Matches);
    (void)method;
    return EventsMatches(reinterpret_cast<System_Delegate*>(self->m_Delegate), targetObject, function,
                         EventsMatchCalls{TV_METHOD(System.Delegate::get_Target()), TV_METHOD(System.Delegate::get_Method()),
                                          TV_METHOD(System.Object::Equals(System.Object))});
}

TV_GENERIC_INSTANCES(KorvaEngine_Events_InvokableCall_T0_T1_T2_T3);

// KorvaEvent<T0> ------------------------------------------------------------

TV_GENERIC_BODY(KorvaEngine_Events_KorvaEvent_T0_ctor)
{
    TV_METHOD_INIT(KorvaEngine_Events_KorvaEvent_T0_ctor);
    (void)method;
    // The array is made before the base constructor runs, as a C# field initializer is. Its length
    // is the arity, and the bound calls compare it with their own, so it must be 1 here.
    self->invokeArray = tarvic::vm::Array::New(TV_CLASS(System.Object), 1);
    KorvaEngine_Events_KorvaEventBase_ctor(reinterpret_cast<KorvaEngine_Events_KorvaEventBase*>(self),
                                           TV_METHOD(KorvaEngine.Events.KorvaEventBase::.ctor()));
}

TV_GENERIC_BODY(KorvaEngine_Events_KorvaEvent_T0_AddListener)
{
    TV_METHOD_INIT(KorvaEngine_Events_KorvaEvent_T0_AddListener);
    (void)method;
    // The delegate is wrapped in a new call object and put in the run-time list. Adding the same
    // delegate twice makes two entries, and the listener then runs twice.
    KorvaEngine_Events_KorvaEventBase_AddRuntimeCall(
        reinterpret_cast<KorvaEngine_Events_KorvaEventBase*>(self),
        EventsWrapAction(reinterpret_cast<System_Object*>(call), TV_GENERIC_CLASS(KorvaEngine.Events.InvokableCall<T0>)),
        TV_METHOD(KorvaEngine.Events.KorvaEventBase::AddRuntimeCall(KorvaEngine.Events.BaseInvokableCall)));
}

TV_GENERIC_BODY(KorvaEngine_Events_KorvaEvent_T0_WrapAction)
{
    TV_METHOD_INIT(KorvaEngine_Events_KorvaEvent_T0_WrapAction);
    (void)method;
    // Builds the same wrapper as AddListener but adds it nowhere; the caller has to do that.
    return EventsWrapAction(reinterpret_cast<System_Object*>(action), TV_GENERIC_CLASS(KorvaEngine.Events.InvokableCall<T0>));
}

TV_GENERIC_BODY(KorvaEngine_Events_KorvaEvent_T0_RemoveListener)
{
    TV_METHOD_INIT(KorvaEngine_Events_KorvaEvent_T0_RemoveListener);
    (void)method;
    if (call == nullptr)
        tarvic::vm::Exception::RaiseNullReferenceException();
    // The target and method are read from the delegate itself, so it need not be the very object
    // that was added. Another delegate on the same object and method removes the listener just as
    // well.
    auto* d = reinterpret_cast<System_Delegate*>(call);
    KorvaEngine_Events_KorvaEventBase_RemoveListener(
        reinterpret_cast<KorvaEngine_Events_KorvaEventBase*>(self), System_Delegate_get_Target(d, TV_METHOD(System.Delegate::get_Target())),
        System_Delegate_get_Method(d, TV_METHOD(System.Delegate::get_Method())),
        TV_METHOD(KorvaEngine.Events.KorvaEventBase::RemoveListener(System.Object, System.Reflection.MethodInfo)));
}

TV_GENERIC_BODY(KorvaEngine_Events_KorvaEvent_T0_FindMethod_Impl)
{
    TV_METHOD_INIT(KorvaEngine_Events_KorvaEvent_T0_FindMethod_Impl);
    (void)method;
    (void)self;
    // The search takes the parameter types as a Type[]. One entry for T0 asks for a method that
    // takes this event's value.
    TarvicArray* types = tarvic::vm::Array::New(TV_CLASS(System.Type), 1);
    EventsElement(types, 0) = reinterpret_cast<System_Object*>(korva_api::TypeObjectOf(TV_GENERIC_CLASS(T0)));
    return KorvaEngine_Events_KorvaEventBase_FindInstanceMethod(
        targetObject, name, types,
        TV_METHOD(KorvaEngine.Events.KorvaEventBase::FindInstanceMethod(System.Object, System.String, System.Type[])));
}

TV_GENERIC_BODY(KorvaEngine_Events_KorvaEvent_T0_GetDelegate)
{
    TV_METHOD_INIT(KorvaEngine_Events_KorvaEvent_T0_GetDelegate);
    (void)method;
    (void)self;
    // Reached for stored listeners in mode 0, which receive the event's own value. The new call is
    // of the event's arity, so the array from Invoke fits it.
    return EventsNewBoundCall(target, function, TV_GENERIC_CLASS(KorvaEngine.Events.InvokableCall<T0>));
}

TV_GENERIC_BODY(KorvaEngine_Events_KorvaEvent_T0_Invoke)
{
    TV_METHOD_INIT(KorvaEngine_Events_KorvaEvent_T0_Invoke);
    (void)method;
    // The value is boxed once per invocation and all listeners read the same box. The array
    // belongs to the event and is filled anew by the next Invoke, so it keeps the last value alive
    // until then.
    EventsElement(self->invokeArray, 0) = EventsBox(arg0, TV_GENERIC_CLASS(T0));
    KorvaEngine_Events_KorvaEventBase_Invoke(reinterpret_cast<KorvaEngine_Events_KorvaEventBase*>(self), self->invokeArray,
                                             TV_METHOD(KorvaEngine.Events.KorvaEventBase::Invoke(System.Object[])));
}

TV_GENERIC_INSTANCES(KorvaEngine_Events_KorvaEvent_T0);

// KorvaEvent<T0, T1> ------------------------------------------------------------

TV_GENERIC_BODY(KorvaEngine_Events_KorvaEvent_T0_T1_ctor)
{
    TV_METHOD_INIT(KorvaEngine_Events_KorvaEvent_T0_T1_ctor);
    (void)method;
    // Two slots, allocated once for the life of the event, so invoking it needs no new array, just
    // boxes for values that are not references.
    self->invokeArray = tarvic::vm::Array::New(TV_CLASS(System.Object), 2);
    KorvaEngine_Events_KorvaEventBase_ctor(reinterpret_cast<KorvaEngine_Events_KorvaEventBase*>(self),
                                           TV_METHOD(KorvaEngine.Events.KorvaEventBase::.ctor()));
}

TV_GENERIC_BODY(KorvaEngine_Events_KorvaEvent_T0_T1_AddListener)
{
    TV_METHOD_INIT(KorvaEngine_Events_KorvaEvent_T0_T1_AddListener);
    (void)method;
    // The base class knows nothing of T0 and T1. It stores the wrapper as a BaseInvokableCall and
    // reaches the typed code through virtual calls.
    KorvaEngine_Events_KorvaEventBase_AddRuntimeCall(
        reinterpret_cast<KorvaEngine_Events_KorvaEventBase*>(self),
        EventsWrapAction(reinterpret_cast<System_Object*>(call), TV_GENERIC_CLASS(KorvaEngine.Events.InvokableCall<T0, T1>)),
        TV_METHOD(KorvaEngine.Events.KorvaEventBase::AddRuntimeCall(KorvaEngine.Events.BaseInvokableCall)));
}

TV_GENERIC_BODY(KorvaEngine_Events_KorvaEvent_T0_T1_WrapAction)
{
    TV_METHOD_INIT(KorvaEngine_Events_KorvaEvent_T0_T1_WrapAction);
    (void)method;
    // The class passed on decides which constructor EventsWrapAction finds, so it must be the
    // two-argument call that takes a KorvaAction<T0, T1>.
    return EventsWrapAction(reinterpret_cast<System_Object*>(action), TV_GENERIC_CLASS(KorvaEngine.Events.InvokableCall<T0, T1>));
}

TV_GENERIC_BODY(KorvaEngine_Events_KorvaEvent_T0_T1_RemoveListener)
{
    TV_METHOD_INIT(KorvaEngine_Events_KorvaEvent_T0_T1_RemoveListener);
    (void)method;
    // Tested here because the delegate's target and method are read next, before the base class
    // gets the call.
    if (call == nullptr)
        tarvic::vm::Exception::RaiseNullReferenceException();
    auto* d = reinterpret_cast<System_Delegate*>(call);
    KorvaEngine_Events_KorvaEventBase_RemoveListener(
        reinterpret_cast<KorvaEngine_Events_KorvaEventBase*>(self), System_Delegate_get_Target(d, TV_METHOD(System.Delegate::get_Target())),
        System_Delegate_get_Method(d, TV_METHOD(System.Delegate::get_Method())),
        TV_METHOD(KorvaEngine.Events.KorvaEventBase::RemoveListener(System.Object, System.Reflection.MethodInfo)));
}

TV_GENERIC_BODY(KorvaEngine_Events_KorvaEvent_T0_T1_FindMethod_Impl)
{
    TV_METHOD_INIT(KorvaEngine_Events_KorvaEvent_T0_T1_FindMethod_Impl);
    (void)method;
    (void)self;
    TarvicArray* types = tarvic::vm::Array::New(TV_CLASS(System.Type), 2);
    // The order of the entries is the parameter order that is searched for: an event of Int32 and
    // String finds a method taking (int, string) but not one taking (string, int).
    EventsElement(types, 0) = reinterpret_cast<System_Object*>(korva_api::TypeObjectOf(TV_GENERIC_CLASS(T0)));
    EventsElement(types, 1) = reinterpret_cast<System_Object*>(korva_api::TypeObjectOf(TV_GENERIC_CLASS(T1)));
    return KorvaEngine_Events_KorvaEventBase_FindInstanceMethod(
        targetObject, name, types,
        TV_METHOD(KorvaEngine.Events.KorvaEventBase::FindInstanceMethod(System.Object, System.String, System.Type[])));
}

TV_GENERIC_BODY(KorvaEngine_Events_KorvaEvent_T0_T1_GetDelegate)
{
    TV_METHOD_INIT(KorvaEngine_Events_KorvaEvent_T0_T1_GetDelegate);
    (void)method;
    (void)self;
    // Neither the event object nor its array is tied to the new call, so the call sees values only
    // when the event passes its array to Invoke.
    return EventsNewBoundCall(target, function, TV_GENERIC_CLASS(KorvaEngine.Events.InvokableCall<T0, T1>));
}

TV_GENERIC_BODY(KorvaEngine_Events_KorvaEvent_T0_T1_Invoke)
{
    TV_METHOD_INIT(KorvaEngine_Events_KorvaEvent_T0_T1_Invoke);
    (void)method;
    // Slot 0 takes arg0 and slot 1 takes arg1, the order in which the bound call's classes array
    // checks them.
    EventsElement(self->invokeArray, 0) = EventsBox(arg0, TV_GENERIC_CLASS(T0));
    EventsElement(self->invokeArray, 1) = EventsBox(arg1, TV_GENERIC_CLASS(T1));
    KorvaEngine_Events_KorvaEventBase_Invoke(reinterpret_cast<KorvaEngine_Events_KorvaEventBase*>(self), self->invokeArray,
                                             TV_METHOD(KorvaEngine.Events.KorvaEventBase::Invoke(System.Object[])));
}

TV_GENERIC_INSTANCES(KorvaEngine_Events_KorvaEvent_T0_T1);

// KorvaEvent<T0, T1, T2> ------------------------------------------------------------

TV_GENERIC_BODY(KorvaEngine_Events_KorvaEvent_T0_T1_T2_ctor)
{
    TV_METHOD_INIT(KorvaEngine_Events_KorvaEvent_T0_T1_T2_ctor);
    (void)method;
    // One slot for each type argument. A wrong length would show up at the first listener with
    // arguments, as an ArgumentException from its Invoke.
    self->invokeArray = tarvic::vm::Array::New(TV_CLASS(System.Object), 3);
    KorvaEngine_Events_KorvaEventBase_ctor(reinterpret_cast<KorvaEngine_Events_KorvaEventBase*>(self),
                                           TV_METHOD(KorvaEngine.Events.KorvaEventBase::.ctor()));
}

TV_GENERIC_BODY(KorvaEngine_Events_KorvaEvent_T0_T1_T2_AddListener)
{
    TV_METHOD_INIT(KorvaEngine_Events_KorvaEvent_T0_T1_T2_AddListener);
    (void)method;
    // The wrapper lands in the run-time list, which is kept apart from the stored listeners and
    // survives when those are bound anew.
    KorvaEngine_Events_KorvaEventBase_AddRuntimeCall(
        reinterpret_cast<KorvaEngine_Events_KorvaEventBase*>(self),
        EventsWrapAction(reinterpret_cast<System_Object*>(call), TV_GENERIC_CLASS(KorvaEngine.Events.InvokableCall<T0, T1, T2>)),
        TV_METHOD(KorvaEngine.Events.KorvaEventBase::AddRuntimeCall(KorvaEngine.Events.BaseInvokableCall)));
}

TV_GENERIC_BODY(KorvaEngine_Events_KorvaEvent_T0_T1_T2_WrapAction)
{
    TV_METHOD_INIT(KorvaEngine_Events_KorvaEvent_T0_T1_T2_WrapAction);
    (void)method;
    return EventsWrapAction(reinterpret_cast<System_Object*>(action), TV_GENERIC_CLASS(KorvaEngine.Events.InvokableCall<T0, T1, T2>));
}

TV_GENERIC_BODY(KorvaEngine_Events_KorvaEvent_T0_T1_T2_RemoveListener)
{
    TV_METHOD_INIT(KorvaEngine_Events_KorvaEvent_T0_T1_T2_RemoveListener);
    (void)method;
    if (call == nullptr)
        tarvic::vm::Exception::RaiseNullReferenceException();
    auto* d = reinterpret_cast<System_Delegate*>(call);
    // The base searches the run-time calls alone, so a listener that was set up as stored data
    // cannot be removed this way.
    KorvaEngine_Events_KorvaEventBase_RemoveListener(
        reinterpret_cast<KorvaEngine_Events_KorvaEventBase*>(self), System_Delegate_get_Target(d, TV_METHOD(System.Delegate::get_Target())),
        System_Delegate_get_Method(d, TV_METHOD(System.Delegate::get_Method())),
        TV_METHOD(KorvaEngine.Events.KorvaEventBase::RemoveListener(System.Object, System.Reflection.MethodInfo)));
}

TV_GENERIC_BODY(KorvaEngine_Events_KorvaEvent_T0_T1_T2_FindMethod_Impl)
{
    TV_METHOD_INIT(KorvaEngine_Events_KorvaEvent_T0_T1_T2_FindMethod_Impl);
    (void)method;
    (void)self;
    TarvicArray* types = tarvic::vm::Array::New(TV_CLASS(System.Type), 3);
    // Each type object stands for the actual type argument of this instance, so the shared code
    // for reference types still searches with the precise types.
    EventsElement(types, 0) = reinterpret_cast<System_Object*>(korva_api::TypeObjectOf(TV_GENERIC_CLASS(T0)));
    EventsElement(types, 1) = reinterpret_cast<System_Object*>(korva_api::TypeObjectOf(TV_GENERIC_CLASS(T1)));
    EventsElement(types, 2) = reinterpret_cast<System_Object*>(korva_api::TypeObjectOf(TV_GENERIC_CLASS(T2)));
    return KorvaEngine_Events_KorvaEventBase_FindInstanceMethod(
        targetObject, name, types,
        TV_METHOD(KorvaEngine.Events.KorvaEventBase::FindInstanceMethod(System.Object, System.String, System.Type[])));
}

TV_GENERIC_BODY(KorvaEngine_Events_KorvaEvent_T0_T1_T2_GetDelegate)
{
    TV_METHOD_INIT(KorvaEngine_Events_KorvaEvent_T0_T1_T2_GetDelegate);
    (void)method;
    (void)self;
    // The delegate is created while this call object is constructed, so a method that cannot be
    // bound fails now and not at the first invocation.
    return EventsNewBoundCall(target, function, TV_GENERIC_CLASS(KorvaEngine.Events.InvokableCall<T0, T1, T2>));
}

TV_GENERIC_BODY(KorvaEngine_Events_KorvaEvent_T0_T1_T2_Invoke)
{
    TV_METHOD_INIT(KorvaEngine_Events_KorvaEvent_T0_T1_T2_Invoke);
    (void)method;
    // All slots are written before the base Invoke starts, so no listener meets a mix of new
    // values and those of the previous invocation.
    EventsElement(self->invokeArray, 0) = EventsBox(arg0, TV_GENERIC_CLASS(T0));
    EventsElement(self->invokeArray, 1) = EventsBox(arg1, TV_GENERIC_CLASS(T1));
    EventsElement(self->invokeArray, 2) = EventsBox(arg2, TV_GENERIC_CLASS(T2));
    KorvaEngine_Events_KorvaEventBase_Invoke(reinterpret_cast<KorvaEngine_Events_KorvaEventBase*>(self), self->invokeArray,
                                             TV_METHOD(KorvaEngine.Events.KorvaEventBase::Invoke(System.Object[])));
}

TV_GENERIC_INSTANCES(KorvaEngine_Events_KorvaEvent_T0_T1_T2);

// KorvaEvent<T0, T1, T2, T3> ------------------------------------------------------------

TV_GENERIC_BODY(KorvaEngine_Events_KorvaEvent_T0_T1_T2_T3_ctor)
{
    TV_METHOD_INIT(KorvaEngine_Events_KorvaEvent_T0_T1_T2_T3_ctor);
    (void)method;
    // The array's element class is System.Object, so it can hold references and boxed values side
    // by side.
    self->invokeArray = tarvic::vm::Array::New(TV_CLASS(System.Object), 4);
    KorvaEngine_Events_KorvaEventBase_ctor(reinterpret_cast<KorvaEngine_Events_KorvaEventBase*>(self),
                                           TV_METHOD(KorvaEngine.Events.KorvaEventBase::.ctor()));
}

TV_GENERIC_BODY(KorvaEngine_Events_KorvaEvent_T0_T1_T2_T3_AddListener)
{
    TV_METHOD_INIT(KorvaEngine_Events_KorvaEvent_T0_T1_T2_T3_AddListener);
    (void)method;
    // The base marks its list as changed, so the new listener is called from the next Invoke on.
    KorvaEngine_Events_KorvaEventBase_AddRuntimeCall(
        reinterpret_cast<KorvaEngine_Events_KorvaEventBase*>(self),
        EventsWrapAction(reinterpret_cast<System_Object*>(call), TV_GENERIC_CLASS(KorvaEngine.Events.InvokableCall<T0, T1, T2, T3>)),
        TV_METHOD(KorvaEngine.Events.KorvaEventBase::AddRuntimeCall(KorvaEngine.Events.BaseInvokableCall)));
}

TV_GENERIC_BODY(KorvaEngine_Events_KorvaEvent_T0_T1_T2_T3_WrapAction)
{
    TV_METHOD_INIT(KorvaEngine_Events_KorvaEvent_T0_T1_T2_T3_WrapAction);
    (void)method;
    // The returned wrapper holds the action in its own delegate field, and that is where Matches
    // later finds the target and method.
    return EventsWrapAction(reinterpret_cast<System_Object*>(action), TV_GENERIC_CLASS(KorvaEngine.Events.InvokableCall<T0, T1, T2, T3>));
}

TV_GENERIC_BODY(KorvaEngine_Events_KorvaEvent_T0_T1_T2_T3_RemoveListener)
{
    TV_METHOD_INIT(KorvaEngine_Events_KorvaEvent_T0_T1_T2_T3_RemoveListener);
    (void)method;
    if (call == nullptr)
        tarvic::vm::Exception::RaiseNullReferenceException();
    // The typed delegate is viewed as the general System.Delegate, which is where target and
    // method are defined.
    auto* d = reinterpret_cast<System_Delegate*>(call);
    KorvaEngine_Events_KorvaEventBase_RemoveListener(
        reinterpret_cast<KorvaEngine_Events_KorvaEventBase*>(self), System_Delegate_get_Target(d, TV_METHOD(System.Delegate::get_Target())),
        System_Delegate_get_Method(d, TV_METHOD(System.Delegate::get_Method())),
        TV_METHOD(KorvaEngine.Events.KorvaEventBase::RemoveListener(System.Object, System.Reflection.MethodInfo)));
}

TV_GENERIC_BODY(KorvaEngine_Events_KorvaEvent_T0_T1_T2_T3_FindMethod_Impl)
{
    TV_METHOD_INIT(KorvaEngine_Events_KorvaEvent_T0_T1_T2_T3_FindMethod_Impl);
    (void)method;
    (void)self;
    TarvicArray* types = tarvic::vm::Array::New(TV_CLASS(System.Type), 4);
    // FindInstanceMethod compares these entries with the found method's parameters by index, so
    // the array must be completely filled before the call.
    EventsElement(types, 0) = reinterpret_cast<System_Object*>(korva_api::TypeObjectOf(TV_GENERIC_CLASS(T0)));
    EventsElement(types, 1) = reinterpret_cast<System_Object*>(korva_api::TypeObjectOf(TV_GENERIC_CLASS(T1)));
    EventsElement(types, 2) = reinterpret_cast<System_Object*>(korva_api::TypeObjectOf(TV_GENERIC_CLASS(T2)));
    EventsElement(types, 3) = reinterpret_cast<System_Object*>(korva_api::TypeObjectOf(TV_GENERIC_CLASS(T3)));
    return KorvaEngine_Events_KorvaEventBase_FindInstanceMethod(
        targetObject, name, types,
        TV_METHOD(KorvaEngine.Events.KorvaEventBase::FindInstanceMethod(System.Object, System.String, System.Type[])));
}

TV_GENERIC_BODY(KorvaEngine_Events_KorvaEvent_T0_T1_T2_T3_GetDelegate)
{
    TV_METHOD_INIT(KorvaEngine_Events_KorvaEvent_T0_T1_T2_T3_GetDelegate);
    (void)method;
    (void)self;
    // The type arguments of the event and of the call have to be the same four, since the call
    // checks each value against its own classes.
    return EventsNewBoundCall(target, function, TV_GENERIC_CLASS(KorvaEngine.Events.InvokableCall<T0, T1, T2, T3>));
}

TV_GENERIC_BODY(KorvaEngine_Events_KorvaEvent_T0_T1_T2_T3_Invoke)
{
    TV_METHOD_INIT(KorvaEngine_Events_KorvaEvent_T0_T1_T2_T3_Invoke);
    (void)method;
    // Values are boxed as their declared type argument, so the box has exactly the class that
    // EventsArgumentAs later demands.
    EventsElement(self->invokeArray, 0) = EventsBox(arg0, TV_GENERIC_CLASS(T0));
    EventsElement(self->invokeArray, 1) = EventsBox(arg1, TV_GENERIC_CLASS(T1));
    EventsElement(self->invokeArray, 2) = EventsBox(arg2, TV_GENERIC_CLASS(T2));
    EventsElement(self->invokeArray, 3) = EventsBox(arg3, TV_GENERIC_CLASS(T3));
    KorvaEngine_Events_KorvaEventBase_Invoke(reinterpret_cast<KorvaEngine_Events_KorvaEventBase*>(self), self->invokeArray,
                                             TV_METHOD(KorvaEngine.Events.KorvaEventBase::Invoke(System.Object[])));
}

TV_GENERIC_INSTANCES(KorvaEngine_Events_KorvaEvent_T0_T1_T2_T3);

// CachedInvokableCall<T> ----------------------------------------------------------------

TV_GENERIC_BODY(KorvaEngine_Events_CachedInvokableCall_T_ctor)
{
    TV_METHOD_INIT(KorvaEngine_Events_CachedInvokableCall_T_ctor);
    (void)method;
    // Holds the fixed argument for the life of the call. The length of 1 is what
    // InvokableCall<T>.Invoke insists on.
    self->argumentArray = tarvic::vm::Array::New(TV_CLASS(System.Object), 1);
    // The base class depends on T, so its constructor has to be found at run time. It runs on this
    // object, creates the delegate and raises for a null target or function.
    TarvicClass* baseClass = TV_GENERIC_CLASS(KorvaEngine.Events.InvokableCall<T>);
    const TarvicMethodInfo* constructor = EventsMethod(baseClass, ".ctor", 2);
    tarvic::vm::CallEntry<void>(tarvic::vm::MetadataCache::GetObjectEntry(constructor), self, constructor, target, function);
    // The argument is boxed once, here, and each invocation passes that same box. A later change
    // to the stored argument has no effect until the call is bound again.
    EventsElement(self->argumentArray, 0) = EventsBox(argument, TV_GENERIC_CLASS(T));
}

// base.Invoke(argumentArray), whatever the event passed.
TV_GENERIC_BODY(KorvaEngine_Events_CachedInvokableCall_T_Invoke)
{
    TV_METHOD_INIT(KorvaEngine_Events_CachedInvokableCall_T_Invoke);
    (void)method;
    (void)args;
    // Invoke is taken from the base class and entered directly. A virtual call on this object
    // would land in this method again and never end.
    const TarvicMethodInfo* invoke = EventsMethod(TV_GENERIC_CLASS(KorvaEngine.Events.InvokableCall<T>), "Invoke", 1);
    tarvic::vm::CallEntry<void>(tarvic::vm::MetadataCache::GetObjectEntry(invoke), self, invoke, self->argumentArray);
}

TV_GENERIC_INSTANCES(KorvaEngine_Events_CachedInvokableCall_T);

// InvokableCallList ----------------------------------------------------------------------

TV_BODY(KorvaEngine_Events_InvokableCallList_ctor)
{
    TV_METHOD_INIT(KorvaEngine_Events_InvokableCallList_ctor);
    (void)method;
    System_Object_ctor(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::.ctor()));
    TarvicClass* listClass = TV_CLASS(System.Collections.Generic.List<KorvaEngine.Events.BaseInvokableCall>);
    const TarvicMethodInfo* construct = TV_METHOD(System.Collections.Generic.List<KorvaEngine.Events.BaseInvokableCall>::.ctor());
    using Calls = std::remove_pointer_t<decltype(self->runtimeCalls)>;
    // Three separate lists: the calls bound from stored data, the listeners added by code, and the
    // joined list that Invoke walks. Each is allocated and then constructed, since EventsNew alone
    // leaves it unconstructed.
    for (Calls** list : {&self->persistentCalls, &self->runtimeCalls, &self->executingCalls})
    {
        *list = EventsNew<Calls>(listClass);
        System_Collections_Generic_List_Shared_ctor_0(EventsList(*list), construct);
    }
    // Starts raised, so the first Invoke builds the executing list.
    self->needsUpdate = true;
}

TV_BODY(KorvaEngine_Events_InvokableCallList_AddPersistent)
{
    TV_METHOD_INIT(KorvaEngine_Events_InvokableCallList_AddPersistent);
    (void)method;
    System_Collections_Generic_List_Shared_Add(
        EventsList(self->persistentCalls), reinterpret_cast<System_Object*>(call),
        TV_METHOD(System.Collections.Generic.List<KorvaEngine.Events.BaseInvokableCall>::Add(KorvaEngine.Events.BaseInvokableCall)));
    // Each change to the persistent or run-time list raises this flag. Without it Invoke would go
    // on walking the old joined list.
    self->needsUpdate = true;
}

TV_BODY(KorvaEngine_Events_InvokableCallList_AddRuntime)
{
    TV_METHOD_INIT(KorvaEngine_Events_InvokableCallList_AddRuntime);
    (void)method;
    // Duplicates are kept, so a listener added twice is called twice.
    System_Collections_Generic_List_Shared_Add(
        EventsList(self->runtimeCalls), reinterpret_cast<System_Object*>(call),
        TV_METHOD(System.Collections.Generic.List<KorvaEngine.Events.BaseInvokableCall>::Add(KorvaEngine.Events.BaseInvokableCall)));
    self->needsUpdate = true;
}

// The matching run-time calls are collected first, then every element the
// collection contains leaves the list.
TV_BODY(KorvaEngine_Events_InvokableCallList_RemoveRuntime)
{
    TV_METHOD_INIT(KorvaEngine_Events_InvokableCallList_RemoveRuntime);
    (void)method;
    const TarvicMethodInfo* count = TV_METHOD(System.Collections.Generic.List<KorvaEngine.Events.BaseInvokableCall>::get_Count());
    const TarvicMethodInfo* item = TV_METHOD(System.Collections.Generic.List<KorvaEngine.Events.BaseInvokableCall>::get_Item(System.Int32));
    const TarvicMethodInfo* matches = TV_METHOD(KorvaEngine.Events.BaseInvokableCall::Matches(System.Object, System.Reflection.MethodInfo));
    // A scratch list for the matches. It is collected first so that the run-time list does not
    // change while Matches is called on its elements.
    auto* found = EventsNew<std::remove_pointer_t<decltype(self->runtimeCalls)>>(
        TV_CLASS(System.Collections.Generic.List<KorvaEngine.Events.BaseInvokableCall>));
    System_Collections_Generic_List_Shared_ctor_0(
        EventsList(found), TV_METHOD(System.Collections.Generic.List<KorvaEngine.Events.BaseInvokableCall>::.ctor()));
    const TarvicMethodInfo* add =
        TV_METHOD(System.Collections.Generic.List<KorvaEngine.Events.BaseInvokableCall>::Add(KorvaEngine.Events.BaseInvokableCall));
    for (int32_t i = 0; i < System_Collections_Generic_List_Shared_get_Count(EventsList(self->runtimeCalls), count); ++i)
    {
        System_Object* call = System_Collections_Generic_List_Shared_get_Item(EventsList(self->runtimeCalls), i, item);
        // A virtual call, since the list mixes calls of different classes and each compares its
        // own delegate.
        if (korva_api::CallVirtual<bool>(call, matches, targetObject, function))
            System_Collections_Generic_List_Shared_Add(EventsList(found), call, add);
    }
    const TarvicMethodInfo* contains =
        TV_METHOD(System.Collections.Generic.List<KorvaEngine.Events.BaseInvokableCall>::Contains(KorvaEngine.Events.BaseInvokableCall));
    const TarvicMethodInfo* removeAt =
        TV_METHOD(System.Collections.Generic.List<KorvaEngine.Events.BaseInvokableCall>::RemoveAt(System.Int32));
    // Goes backwards because RemoveAt shifts the later elements down, and those have been visited
    // already. With A, B, A2 in the list and both A and A2 matching, index 2 goes, B stays, index
    // 0 goes, and B is left. One removal thus takes out all entries for that target and method.
    for (int32_t i = System_Collections_Generic_List_Shared_get_Count(EventsList(self->runtimeCalls), count) - 1; i >= 0; --i)
    {
        if (System_Collections_Generic_List_Shared_Contains(
                EventsList(found), System_Collections_Generic_List_Shared_get_Item(EventsList(self->runtimeCalls), i, item), contains))
            System_Collections_Generic_List_Shared_RemoveAt(EventsList(self->runtimeCalls), i, removeAt);
    }
    // Raised even when nothing matched, which costs one needless rebuild at the next Invoke and
    // changes nothing else.
    self->needsUpdate = true;
}

TV_BODY(KorvaEngine_Events_InvokableCallList_ClearPersistentCalls)
{
    TV_METHOD_INIT(KorvaEngine_Events_InvokableCallList_ClearPersistentCalls);
    (void)method;
    // Drops the bound calls alone. The stored listeners they were made from sit in
    // PersistentCallGroup, and the run-time listeners stay in their own list.
    System_Collections_Generic_List_Shared_Clear(EventsList(self->persistentCalls),
                                                 TV_METHOD(System.Collections.Generic.List<KorvaEngine.Events.BaseInvokableCall>::Clear()));
    self->needsUpdate = true;
}

// The executing list is rebuilt only when a list changed; the walk reads its
// count before every step, so a nested invocation that rebuilt it is followed
// from the current index.
TV_BODY(KorvaEngine_Events_InvokableCallList_Invoke)
{
    TV_METHOD_INIT(KorvaEngine_Events_InvokableCallList_Invoke);
    (void)method;
    const TarvicMethodInfo* count = TV_METHOD(System.Collections.Generic.List<KorvaEngine.Events.BaseInvokableCall>::get_Count());
    const TarvicMethodInfo* item = TV_METHOD(System.Collections.Generic.List<KorvaEngine.Events.BaseInvokableCall>::get_Item(System.Int32));
    if (self->needsUpdate)
    {
        // Emptied and refilled, so the list object stays the same and a walk further up the stack
        // goes on with the new contents.
        System_Collections_Generic_List_Shared_Clear(
            EventsList(self->executingCalls), TV_METHOD(System.Collections.Generic.List<KorvaEngine.Events.BaseInvokableCall>::Clear()));
        const TarvicMethodInfo* add =
            TV_METHOD(System.Collections.Generic.List<KorvaEngine.Events.BaseInvokableCall>::Add(KorvaEngine.Events.BaseInvokableCall));
        // Stored listeners come first, then those added by code, each group in the order it was
        // filled. This is the order in which they are called.
        for (auto* source : {self->persistentCalls, self->runtimeCalls})
            for (int32_t i = 0; i < System_Collections_Generic_List_Shared_get_Count(EventsList(source), count); ++i)
                System_Collections_Generic_List_Shared_Add(
                    EventsList(self->executingCalls), System_Collections_Generic_List_Shared_get_Item(EventsList(source), i, item), add);
        // Lowered before the walk starts. A listener that adds or removes another raises it again,
        // and the change then takes effect at the next Invoke.
        self->needsUpdate = false;
    }
    const TarvicMethodInfo* invoke = TV_METHOD(KorvaEngine.Events.BaseInvokableCall::Invoke(System.Object[]));
    // The walk runs over the joined list and not over the source lists, so a listener may remove
    // itself without an element being skipped. Nothing catches exceptions here: if a listener
    // raises, the ones after it are not called.
    for (int32_t i = 0; i < System_Collections_Generic_List_Shared_get_Count(EventsList(self->executingCalls), count); ++i)
        korva_api::CallVirtual<void>(System_Collections_Generic_List_Shared_get_Item(EventsList(self->executingCalls), i, item), invoke,
                                     args);
}

// PersistentCall ----------------------------------------------------------------------------

TV_BODY(KorvaEngine_Events_PersistentCall_ctor)
{
    TV_METHOD_INIT(KorvaEngine_Events_PersistentCall_ctor);
    (void)method;
    // Mode 0 passes the event's own arguments to the listener.
    self->mode = 0;
    // The argument store is made here, so the binding code finds one even for a mode that uses no
    // stored argument. FindPersistentMethod raises if it is null.
    self->arguments = EventsNew<KorvaEngine_Events_ArgumentCache>(TV_CLASS(KorvaEngine.Events.ArgumentCache));
    KorvaEngine_Events_ArgumentCache_ctor(self->arguments, TV_METHOD(KorvaEngine.Events.ArgumentCache::.ctor()));
    // CreateRuntimeCall gives no call when this is 0, so a new entry starts out able to be bound.
    self->callState = 2;
    System_Object_ctor(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::.ctor()));
}

TV_BODY(KorvaEngine_Events_PersistentCall_get_Target)
{
    (void)method;
    return self->target;
}

TV_BODY(KorvaEngine_Events_PersistentCall_get_MethodName)
{
    (void)method;
    return self->methodName;
}

TV_BODY(KorvaEngine_Events_PersistentCall_get_Mode)
{
    (void)method;
    return self->mode;
}

TV_BODY(KorvaEngine_Events_PersistentCall_get_Arguments)
{
    (void)method;
    // Gives out the stored object itself, so a change made through it changes this entry too.
    return self->arguments;
}

TV_BODY(KorvaEngine_Events_PersistentCall_IsBindable)
{
    TV_METHOD_INIT(KorvaEngine_Events_PersistentCall_IsBindable);
    (void)method;
    // Looks at the stored data alone: a living target and a method name. Whether the target really
    // has such a method is found out later, in CreateRuntimeCall.
    return EventsAlive(reinterpret_cast<System_Object*>(self->target), TV_CLASS(KorvaEngine.Object),
                       TV_METHOD(KorvaEngine.Object::op_Inequality(KorvaEngine.Object, KorvaEngine.Object))) &&
           !EventsIsNullOrEmpty(self->methodName, TV_METHOD(System.String::get_Length()));
}

TV_BODY(KorvaEngine_Events_PersistentCall_CreateRuntimeCall)
{
    TV_METHOD_INIT(KorvaEngine_Events_PersistentCall_CreateRuntimeCall);
    (void)method;
    // A null result means there is nothing to bind and is no error; BuildRuntimeCalls leaves such
    // an entry out.
    if (theEvent == nullptr || self->callState == 0)
        return nullptr;
    // The search comes before the mode is looked at, because every kind of call below needs the
    // method. It also raises when the argument store is null, so the cases that read arguments
    // find one.
    System_Reflection_MethodInfo* function = KorvaEngine_Events_KorvaEventBase_FindPersistentMethod(
        theEvent, self, TV_METHOD(KorvaEngine.Events.KorvaEventBase::FindPersistentMethod(KorvaEngine.Events.PersistentCall)));
    // The method may have been renamed or given other parameters since the listener was stored.
    // The entry then quietly yields no call.
    if (function == nullptr)
        return nullptr;
    KorvaEngine_Object* target = self->target;
    KorvaEngine_Events_ArgumentCache* arguments = self->arguments;
    switch (self->mode)
    {
    // The event builds the call itself through a virtual method, since it alone knows its arity.
    // The listener gets the values passed to Invoke.
    case 0:
        return korva_api::CallVirtual<KorvaEngine_Events_BaseInvokableCall*>(
            theEvent, TV_METHOD(KorvaEngine.Events.KorvaEventBase::GetDelegate(System.Object, System.Reflection.MethodInfo)),
            reinterpret_cast<System_Object*>(target), function);
    // The listener takes no argument, so the plain call is used; it ignores whatever the event
    // passes.
    case 1:
    {
        auto* call = EventsNew<KorvaEngine_Events_InvokableCall>(TV_CLASS(KorvaEngine.Events.InvokableCall));
        KorvaEngine_Events_InvokableCall_ctor_Object_MethodInfo(
            call, reinterpret_cast<System_Object*>(target), function,
            TV_METHOD(KorvaEngine.Events.InvokableCall::.ctor(System.Object, System.Reflection.MethodInfo)));
        return reinterpret_cast<KorvaEngine_Events_BaseInvokableCall*>(call);
    }
    // The type of the object argument is known just by name, so the call class has to be built by
    // reflection.
    case 2:
        return KorvaEngine_Events_PersistentCall_CreateObjectArgumentCall(
            target, function, arguments,
            TV_METHOD(KorvaEngine.Events.PersistentCall::CreateObjectArgumentCall(KorvaEngine.Object, System.Reflection.MethodInfo,
                                                                                  KorvaEngine.Events.ArgumentCache)));
    // From here to mode 6 the listener gets the stored constant. The argument is read now and
    // boxed inside the call, so the event's own values do not reach the listener.
    case 3:
    {
        auto* call =
            EventsNew<KorvaEngine_Events_CachedInvokableCall_System_Int32>(TV_CLASS(KorvaEngine.Events.CachedInvokableCall<System.Int32>));
        KorvaEngine_Events_CachedInvokableCall_System_Int32_ctor(call, target, function, arguments->intArgument,
                                                                 TV_METHOD(KorvaEngine.Events.CachedInvokableCall<System.Int32>::.ctor(
                                                                     KorvaEngine.Object, System.Reflection.MethodInfo, System.Int32)));
        return reinterpret_cast<KorvaEngine_Events_BaseInvokableCall*>(call);
    }
    // The same as for the integer, with the float field. The method was searched with a Single
    // parameter, which is what this call's delegate expects.
    case 4:
    {
        auto* call = EventsNew<KorvaEngine_Events_CachedInvokableCall_System_Single>(
            TV_CLASS(KorvaEngine.Events.CachedInvokableCall<System.Single>));
        KorvaEngine_Events_CachedInvokableCall_System_Single_ctor(call, target, function, arguments->floatArgument,
                                                                  TV_METHOD(KorvaEngine.Events.CachedInvokableCall<System.Single>::.ctor(
                                                                      KorvaEngine.Object, System.Reflection.MethodInfo, System.Single)));
        return reinterpret_cast<KorvaEngine_Events_BaseInvokableCall*>(call);
    }
    // A string is a reference, so the struct and the constructor body are the shared ones. The
    // class and the method record name System.String, and from these the shared body learns its
    // real type argument and builds a KorvaAction of String.
    case 5:
    {
        auto* call = EventsNew<KorvaEngine_Events_CachedInvokableCall_System_Object>(
            TV_CLASS(KorvaEngine.Events.CachedInvokableCall<System.String>));
        KorvaEngine_Events_CachedInvokableCall_Shared_ctor(call, target, function,
                                                           reinterpret_cast<System_Object*>(arguments->stringArgument),
                                                           TV_METHOD(KorvaEngine.Events.CachedInvokableCall<System.String>::.ctor(
                                                               KorvaEngine.Object, System.Reflection.MethodInfo, System.String)));
        return reinterpret_cast<KorvaEngine_Events_BaseInvokableCall*>(call);
    }
    case 6:
    {
        auto* call = EventsNew<KorvaEngine_Events_CachedInvokableCall_System_Boolean>(
            TV_CLASS(KorvaEngine.Events.CachedInvokableCall<System.Boolean>));
        // The stored flag is converted to a bool first, since the constructor boxes the value as
        // System.Boolean.
        KorvaEngine_Events_CachedInvokableCall_System_Boolean_ctor(call, target, function, korva_api::StoredBool(arguments->boolArgument),
                                                                   TV_METHOD(KorvaEngine.Events.CachedInvokableCall<System.Boolean>::.ctor(
                                                                       KorvaEngine.Object, System.Reflection.MethodInfo, System.Boolean)));
        return reinterpret_cast<KorvaEngine_Events_BaseInvokableCall*>(call);
    }
    // FindMethodForMode finds nothing for an unknown mode, so the early return above already
    // covers it; this keeps the switch complete.
    default:
        return nullptr;
    }
}

// new CachedInvokableCall<argumentType>(target, function, argument) by
// reflection; an alive argument the type does not take is passed as null.
TV_BODY(KorvaEngine_Events_PersistentCall_CreateObjectArgumentCall)
{
    TV_METHOD_INIT(KorvaEngine_Events_PersistentCall_CreateObjectArgumentCall);
    (void)method;
    if (arguments == nullptr)
        tarvic::vm::Exception::RaiseNullReferenceException();
    // Gives the engine's base object type when the name is empty or no longer resolves, so
    // argumentType is not null from here on.
    System_Type* argumentType = KorvaEngine_Events_KorvaEventBase_ResolveArgumentType(
        arguments->objectArgumentTypeName, TV_METHOD(KorvaEngine.Events.KorvaEventBase::ResolveArgumentType(System.String)));
    // An instance known in advance, used as a way to the open definition CachedInvokableCall<T>,
    // from which the wanted instance is closed.
    TarvicClass* shared = TV_CLASS(KorvaEngine.Events.CachedInvokableCall<System.Object>);
    System_Type* definition = korva_api::TypeObjectOf(tarvic::vm::GenericClass::GetTypeDefinition(shared->genericClass));
    TarvicArray* typeArguments = tarvic::vm::Array::New(TV_CLASS(System.Type), 1);
    EventsElement(typeArguments, 0) = reinterpret_cast<System_Object*>(argumentType);
    // For a stored type Door this gives CachedInvokableCall<Door>, whose delegate takes a Door.
    System_Type* closed = System_Type_MakeGenericType(definition, typeArguments, TV_METHOD(System.Type::MakeGenericType(System.Type[])));
    // The constructor's signature: the target as an engine object, the method, and the argument in
    // the closed type. The third entry has to be argumentType itself, because the parameter T has
    // become that type.
    TarvicArray* parameterTypes = tarvic::vm::Array::New(TV_CLASS(System.Type), 3);
    EventsElement(parameterTypes, 0) = reinterpret_cast<System_Object*>(korva_api::TypeObjectOf(TV_CLASS(KorvaEngine.Object)));
    EventsElement(parameterTypes, 1) = reinterpret_cast<System_Object*>(korva_api::TypeObjectOf(TV_CLASS(System.Reflection.MethodInfo)));
    EventsElement(parameterTypes, 2) = reinterpret_cast<System_Object*>(argumentType);
    if (closed == nullptr)
        tarvic::vm::Exception::RaiseNullReferenceException();
    System_Reflection_ConstructorInfo* constructor =
        System_Type_GetConstructor(closed, parameterTypes, TV_METHOD(System.Type::GetConstructor(System.Type[])));
    auto* argument = reinterpret_cast<System_Object*>(arguments->objectArgument);
    // The tests stand in this order because GetType needs an object: for a null argument the first
    // one is false and the second is not evaluated. A destroyed argument also stops at the first
    // and is passed on as it is.
    if (EventsAlive(argument, TV_CLASS(KorvaEngine.Object),
                    TV_METHOD(KorvaEngine.Object::op_Inequality(KorvaEngine.Object, KorvaEngine.Object))) &&
        !System_Type_IsAssignableFrom(argumentType, System_Object_GetType(argument, TV_METHOD(System.Object::GetType())),
                                      TV_METHOD(System.Type::IsAssignableFrom(System.Type))))
        argument = nullptr;
    if (constructor == nullptr)
        tarvic::vm::Exception::RaiseNullReferenceException();
    // The values stand in the order of parameterTypes above.
    TarvicArray* values = tarvic::vm::Array::New(TV_CLASS(System.Object), 3);
    EventsElement(values, 0) = reinterpret_cast<System_Object*>(target);
    EventsElement(values, 1) = reinterpret_cast<System_Object*>(function);
    EventsElement(values, 2) = argument;
    System_Object* made = System_Reflection_ConstructorInfo_Invoke(constructor, values,
                                                                   TV_METHOD(System.Reflection.ConstructorInfo::Invoke(System.Object[])));
    // Works like the C# as operator: an object of another kind becomes null, which the caller
    // reads as no call.
    return korva_api::IsInstance(made, TV_CLASS(KorvaEngine.Events.BaseInvokableCall))
               ? reinterpret_cast<KorvaEngine_Events_BaseInvokableCall*>(made)
               : nullptr;
}

// PersistentCallGroup ---------------------------------------------------------------------

TV_BODY(KorvaEngine_Events_PersistentCallGroup_ctor)
{
    TV_METHOD_INIT(KorvaEngine_Events_PersistentCallGroup_ctor);
    (void)method;
    System_Object_ctor(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::.ctor()));
    // Starts as an empty list, so an event without stored listeners can be built without a special
    // case.
    self->calls = EventsNew<std::remove_pointer_t<decltype(self->calls)>>(
        TV_CLASS(System.Collections.Generic.List<KorvaEngine.Events.PersistentCall>));
    System_Collections_Generic_List_Shared_ctor_0(EventsList(self->calls),
                                                  TV_METHOD(System.Collections.Generic.List<KorvaEngine.Events.PersistentCall>::.ctor()));
}

TV_BODY(KorvaEngine_Events_PersistentCallGroup_BuildRuntimeCalls)
{
    TV_METHOD_INIT(KorvaEngine_Events_PersistentCallGroup_BuildRuntimeCalls);
    (void)method;
    if (self->calls == nullptr)
        tarvic::vm::Exception::RaiseNullReferenceException();
    const TarvicMethodInfo* count = TV_METHOD(System.Collections.Generic.List<KorvaEngine.Events.PersistentCall>::get_Count());
    const TarvicMethodInfo* item = TV_METHOD(System.Collections.Generic.List<KorvaEngine.Events.PersistentCall>::get_Item(System.Int32));
    // Entries are bound in stored order, which is also the order in which Invoke calls them. The
    // list passed in is added to and not emptied, so it must have been cleared before a second
    // build.
    for (int32_t i = 0; i < System_Collections_Generic_List_Shared_get_Count(EventsList(self->calls), count); ++i)
    {
        auto* call = reinterpret_cast<KorvaEngine_Events_PersistentCall*>(
            System_Collections_Generic_List_Shared_get_Item(EventsList(self->calls), i, item));
        // An entry of null is an error, whereas one that merely cannot be bound is passed over.
        if (call == nullptr)
            tarvic::vm::Exception::RaiseNullReferenceException();
        // Filters out entries without a target or method name before any reflection is done for
        // them.
        if (!KorvaEngine_Events_PersistentCall_IsBindable(call, TV_METHOD(KorvaEngine.Events.PersistentCall::IsBindable())))
            continue;
        KorvaEngine_Events_BaseInvokableCall* bound = KorvaEngine_Events_PersistentCall_CreateRuntimeCall(
            call, theEvent, TV_METHOD(KorvaEngine.Events.PersistentCall::CreateRuntimeCall(KorvaEngine.Events.KorvaEventBase)));
        // An entry whose method was not found, or whose state is 0, comes back as null and is left
        // out; the others are bound all the same.
        if (bound != nullptr)
            KorvaEngine_Events_InvokableCallList_AddPersistent(
                list, bound, TV_METHOD(KorvaEngine.Events.InvokableCallList::AddPersistent(KorvaEngine.Events.BaseInvokableCall)));
    }
}

// KorvaEventBase ------------------------------------------------------------------------------

TV_BODY(KorvaEngine_Events_KorvaEventBase_ctor)
{
    TV_METHOD_INIT(KorvaEngine_Events_KorvaEventBase_ctor);
    (void)method;
    // Nothing is bound in the constructor. The flag makes the first Invoke do it, when the stored
    // listeners have been filled in.
    self->callsDirty = true;
    System_Object_ctor(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::.ctor()));
    // Two holders with nearly the same name and different contents: calls keeps the calls that can
    // be run, and persistentCalls the stored descriptions they are made from.
    self->calls = EventsNew<KorvaEngine_Events_InvokableCallList>(TV_CLASS(KorvaEngine.Events.InvokableCallList));
    KorvaEngine_Events_InvokableCallList_ctor(self->calls, TV_METHOD(KorvaEngine.Events.InvokableCallList::.ctor()));
    self->persistentCalls = EventsNew<KorvaEngine_Events_PersistentCallGroup>(TV_CLASS(KorvaEngine.Events.PersistentCallGroup));
    KorvaEngine_Events_PersistentCallGroup_ctor(self->persistentCalls, TV_METHOD(KorvaEngine.Events.PersistentCallGroup::.ctor()));
    // GetType looks at the real object, so an event of a derived class records the derived name
    // although this constructor belongs to the base.
    self->typeName =
        System_Type_ToString(System_Object_GetType(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::GetType())),
                             TV_METHOD(System.Type::ToString()));
}

// base.ToString() + " " + GetType().FullName
TV_BODY(KorvaEngine_Events_KorvaEventBase_ToString)
{
    TV_METHOD_INIT(KorvaEngine_Events_KorvaEventBase_ToString);
    (void)method;
    System_Type* type = System_Object_GetType(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::GetType()));
    // The object's base ToString is called directly and not virtually, since a virtual call would
    // come back to this override.
    return System_String_Concat_String_String_String(
        System_Object_ToString(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::ToString())), TV_STR(" "),
        System_Type_get_FullName(type, TV_METHOD(System.Type::get_FullName())),
        TV_METHOD(System.String::Concat(System.String, System.String, System.String)));
}

// Nothing has to be prepared for saving: the type name is set by the constructor and again after
// loading.
TV_BODY(KorvaEngine_Events_KorvaEventBase_OnBeforeSerialize)
{
    (void)self;
    (void)method;
}

TV_BODY(KorvaEngine_Events_KorvaEventBase_OnAfterDeserialize)
{
    TV_METHOD_INIT(KorvaEngine_Events_KorvaEventBase_OnAfterDeserialize);
    (void)method;
    // Loading may have replaced the stored listeners, so the calls made from the old ones are
    // dropped here and bound again at the next Invoke.
    KorvaEngine_Events_KorvaEventBase_MarkPersistentCallsDirty(self,
                                                               TV_METHOD(KorvaEngine.Events.KorvaEventBase::MarkPersistentCallsDirty()));
    // Loading can also overwrite this field with an old name, so it is set anew from the object's
    // real type.
    self->typeName =
        System_Type_ToString(System_Object_GetType(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::GetType())),
                             TV_METHOD(System.Type::ToString()));
}

TV_BODY(KorvaEngine_Events_KorvaEventBase_AddRuntimeCall)
{
    TV_METHOD_INIT(KorvaEngine_Events_KorvaEventBase_AddRuntimeCall);
    (void)method;
    // Passed straight to the list. callsDirty stays as it is, because it concerns the stored
    // listeners alone; the list keeps its own flag for its contents.
    KorvaEngine_Events_InvokableCallList_AddRuntime(
        self->calls, call, TV_METHOD(KorvaEngine.Events.InvokableCallList::AddRuntime(KorvaEngine.Events.BaseInvokableCall)));
}

TV_BODY(KorvaEngine_Events_KorvaEventBase_RemoveListener)
{
    TV_METHOD_INIT(KorvaEngine_Events_KorvaEventBase_RemoveListener);
    (void)method;
    // The pair of target and method is all that is passed, so the removal does not depend on the
    // wrapper that AddListener created.
    KorvaEngine_Events_InvokableCallList_RemoveRuntime(
        self->calls, targetObject, function,
        TV_METHOD(KorvaEngine.Events.InvokableCallList::RemoveRuntime(System.Object, System.Reflection.MethodInfo)));
}

TV_BODY(KorvaEngine_Events_KorvaEventBase_Invoke)
{
    TV_METHOD_INIT(KorvaEngine_Events_KorvaEventBase_Invoke);
    (void)method;
    // Stored listeners are bound first, so that they are in the list before it is walked. On later
    // invocations this returns at once unless they were marked again.
    KorvaEngine_Events_KorvaEventBase_RebuildPersistentCalls(self, TV_METHOD(KorvaEngine.Events.KorvaEventBase::RebuildPersistentCalls()));
    KorvaEngine_Events_InvokableCallList_Invoke(self->calls, args,
                                                TV_METHOD(KorvaEngine.Events.InvokableCallList::Invoke(System.Object[])));
}

TV_BODY(KorvaEngine_Events_KorvaEventBase_FindPersistentMethod)
{
    TV_METHOD_INIT(KorvaEngine_Events_KorvaEventBase_FindPersistentMethod);
    (void)method;
    // The argument store is read even for modes without a stored argument, so it must be present
    // for each entry.
    if (call == nullptr || call->arguments == nullptr)
        tarvic::vm::Exception::RaiseNullReferenceException();
    // Resolved whatever the mode is; FindMethodForMode uses it for mode 2 and ignores it
    // otherwise.
    System_Type* argumentType = KorvaEngine_Events_KorvaEventBase_ResolveArgumentType(
        call->arguments->objectArgumentTypeName, TV_METHOD(KorvaEngine.Events.KorvaEventBase::ResolveArgumentType(System.String)));
    return KorvaEngine_Events_KorvaEventBase_FindMethodForMode(
        self, call->methodName, reinterpret_cast<System_Object*>(call->target), call->mode, argumentType,
        TV_METHOD(KorvaEngine.Events.KorvaEventBase::FindMethodForMode(System.String, System.Object,
                                                                       KorvaEngine.Events.PersistentListenerMode, System.Type)));
}

TV_BODY(KorvaEngine_Events_KorvaEventBase_FindMethodForMode)
{
    TV_METHOD_INIT(KorvaEngine_Events_KorvaEventBase_FindMethodForMode);
    (void)method;
    // Here the parameter types are the event's own, and just the derived event knows them, so the
    // search goes through its virtual FindMethod_Impl.
    if (mode == 0)
        return korva_api::CallVirtual<System_Reflection_MethodInfo*>(
            self, TV_METHOD(KorvaEngine.Events.KorvaEventBase::FindMethod_Impl(System.String, System.Object)), name, listener);
    // The fixed types are picked as classes and turned into a type object once, after the switch.
    // Mode 2 sets the type object itself, because it starts from a reflection type.
    TarvicClass* argumentClass = nullptr;
    System_Type* argument = nullptr;
    switch (mode)
    {
    // Leaves both variables null, which below gives an empty type array and so a search for a
    // method without parameters.
    case 1:
        break;
    case 2:
        // Falls back to the engine's base object type, so a missing type does not turn the search
        // into one for a parameterless method.
        argument = argumentType != nullptr ? argumentType : korva_api::TypeObjectOf(TV_CLASS(KorvaEngine.Object));
        break;
    case 3:
        argumentClass = TV_CLASS(System.Int32);
        break;
    case 4:
        argumentClass = TV_CLASS(System.Single);
        break;
    case 5:
        argumentClass = TV_CLASS(System.String);
        break;
    case 6:
        argumentClass = TV_CLASS(System.Boolean);
        break;
    // An unknown mode finds no method, and the entry is then not bound.
    default:
        return nullptr;
    }
    if (argumentClass != nullptr)
        argument = korva_api::TypeObjectOf(argumentClass);
    // The length carries the meaning: 0 asks for no parameters and 1 for exactly one of the given
    // type.
    TarvicArray* types = tarvic::vm::Array::New(TV_CLASS(System.Type), argument != nullptr ? 1 : 0);
    if (argument != nullptr)
        EventsElement(types, 0) = reinterpret_cast<System_Object*>(argument);
    return KorvaEngine_Events_KorvaEventBase_FindInstanceMethod(
        listener, name, types,
        TV_METHOD(KorvaEngine.Events.KorvaEventBase::FindInstanceMethod(System.Object, System.String, System.Type[])));
}

// From the object's class to its bases, stopping before the root object type:
// a method whose parameters disagree with the requested types in being
// primitive is passed over for the base's.
TV_BODY(KorvaEngine_Events_KorvaEventBase_FindInstanceMethod)
{
    TV_METHOD_INIT(KorvaEngine_Events_KorvaEventBase_FindInstanceMethod);
    (void)method;
    if (obj == nullptr)
        tarvic::vm::Exception::RaiseNullReferenceException();
    // The sum is 52. Static methods are not asked for, so a listener found here always has an
    // object to run on.
    constexpr int32_t kInstancePublicNonPublic = 4 | 16 | 32;
    System_Type* root = korva_api::TypeObjectOf(TV_CLASS(System.Object));
    const TarvicMethodInfo* isPrimitive = TV_METHOD(System.Type::get_IsPrimitive());
    const TarvicMethodInfo* parameterType = TV_METHOD(System.Reflection.ParameterInfo::get_ParameterType());
    // Each level is searched by itself because reflection does not list a base class's private
    // methods for a derived type. At the root type the walk ends before searching, so a name such
    // as ToString declared there is not found.
    for (System_Type* type = System_Object_GetType(obj, TV_METHOD(System.Object::GetType())); type != nullptr && type != root;
         type = System_Type_get_BaseType(type, TV_METHOD(System.Type::get_BaseType())))
    {
        System_Reflection_MethodInfo* found = System_Type_GetMethod_String_BindingFlags_Binder_TypeArray_ParameterModifierArray(
            type, functionName, kInstancePublicNonPublic, nullptr, argumentTypes, nullptr,
            TV_METHOD(System.Type::GetMethod(System.String, System.Reflection.BindingFlags, System.Reflection.Binder, System.Type[],
                                             System.Reflection.ParameterModifier[])));
        // The lookup also sees inherited public methods: the root object
        // type's own are never a listener's.
        if (found == nullptr ||
            System_Reflection_MethodBase_get_DeclaringType(reinterpret_cast<System_Reflection_MethodBase*>(found),
                                                           TV_METHOD(System.Reflection.MethodBase::get_DeclaringType())) == root)
            continue;
        TarvicArray* parameters = System_Reflection_MethodBase_GetParameters(reinterpret_cast<System_Reflection_MethodBase*>(found),
                                                                             TV_METHOD(System.Reflection.MethodBase::GetParameters()));
        // A method without parameters gives zero, the loop is skipped, and the method counts as
        // agreeing.
        const uint32_t count = parameters != nullptr ? tarvic::vm::Array::GetLength(parameters) : 0;
        bool agree = true;
        for (uint32_t i = 0; i < count && agree; ++i)
        {
            auto* parameter = reinterpret_cast<System_Reflection_ParameterInfo*>(EventsElement(parameters, i));
            auto* requested = reinterpret_cast<System_Type*>(EventsElement(argumentTypes, i));
            // Reflection also accepts a parameter that the requested type merely converts to.
            // Asked for Int32, it may return a method taking System.Object; one is primitive and
            // the other is not, so that method is passed over, since a delegate for an int could
            // not be bound to it.
            agree = System_Type_get_IsPrimitive(System_Reflection_ParameterInfo_get_ParameterType(parameter, parameterType), isPrimitive) ==
                    System_Type_get_IsPrimitive(requested, isPrimitive);
        }
        // The first agreeing method wins, so one in a derived class hides one of the same name in
        // a base.
        if (agree)
            return found;
    }
    // Null is the normal answer for a name that does not exist. CreateRuntimeCall turns it into an
    // entry without a call.
    return nullptr;
}

TV_BODY(KorvaEngine_Events_KorvaEventBase_MarkPersistentCallsDirty)
{
    TV_METHOD_INIT(KorvaEngine_Events_KorvaEventBase_MarkPersistentCallsDirty);
    (void)method;
    // Clearing has to go together with raising the flag. BuildRuntimeCalls only adds, so without
    // it the stored listeners would be in the list twice after the next build.
    KorvaEngine_Events_InvokableCallList_ClearPersistentCalls(self->calls,
                                                              TV_METHOD(KorvaEngine.Events.InvokableCallList::ClearPersistentCalls()));
    self->callsDirty = true;
}

TV_BODY(KorvaEngine_Events_KorvaEventBase_RebuildPersistentCalls)
{
    TV_METHOD_INIT(KorvaEngine_Events_KorvaEventBase_RebuildPersistentCalls);
    (void)method;
    // Makes repeated invocations cheap, as the reflection work is done once for each time the
    // stored listeners are marked.
    if (!self->callsDirty)
        return;
    if (self->persistentCalls == nullptr)
        tarvic::vm::Exception::RaiseNullReferenceException();
    KorvaEngine_Events_PersistentCallGroup_BuildRuntimeCalls(self->persistentCalls, self->calls, self,
                                                             TV_METHOD(KorvaEngine.Events.PersistentCallGroup::BuildRuntimeCalls(
                                                                 KorvaEngine.Events.InvokableCallList, KorvaEngine.Events.KorvaEventBase)));
    // Lowered after the build has returned, so the flag stays up if binding raises.
    self->callsDirty = false;
}

// A name without an assembly is tried with the engine assembly's name first.
TV_BODY(KorvaEngine_Events_KorvaEventBase_ResolveArgumentType)
{
    TV_METHOD_INIT(KorvaEngine_Events_KorvaEventBase_ResolveArgumentType);
    (void)method;
    System_Type* engineObject = korva_api::TypeObjectOf(TV_CLASS(KorvaEngine.Object));
    // A listener without a stored type takes any engine object, so the base type is the answer.
    if (EventsIsNullOrEmpty(typeName, TV_METHOD(System.String::get_Length())))
        return engineObject;
    const TarvicMethodInfo* getType = TV_METHOD(System.Type::GetType(System.String, System.Boolean));
    System_Type* type = nullptr;
    // No comma means the name carries no assembly. KorvaEngine.Object, for instance, is looked up
    // in the engine's assembly first. A name like "Game.Item, Scripts" already says where to look
    // and skips this step.
    if (System_String_IndexOf_String(typeName, TV_STR(","), TV_METHOD(System.String::IndexOf(System.String))) < 0)
        type = System_Type_GetType_String_Boolean(
            System_String_Concat_String_String(typeName, TV_STR(", KorvaEngine, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null"),
                                               TV_METHOD(System.String::Concat(System.String, System.String))),
            false, getType);
    // Reached when the name has an assembly of its own or the engine's assembly does not hold the
    // type. The false asks for null instead of an exception when nothing is found.
    if (type == nullptr)
        type = System_Type_GetType_String_Boolean(typeName, false, getType);
    // A type that has been renamed or removed ends up as the base type, so callers never have to
    // handle null.
    return type != nullptr ? type : engineObject;
}

// KorvaEvent ------------------------------------------------------------------------------------

TV_BODY(KorvaEngine_Events_KorvaEvent_ctor)
{
    TV_METHOD_INIT(KorvaEngine_Events_KorvaEvent_ctor);
    (void)method;
    // An empty array instead of null, so Invoke has something to hand to calls that look at its
    // length.
    self->invokeArray = tarvic::vm::Array::New(TV_CLASS(System.Object), 0);
    KorvaEngine_Events_KorvaEventBase_ctor(reinterpret_cast<KorvaEngine_Events_KorvaEventBase*>(self),
                                           TV_METHOD(KorvaEngine.Events.KorvaEventBase::.ctor()));
}

TV_BODY(KorvaEngine_Events_KorvaEvent_AddListener)
{
    TV_METHOD_INIT(KorvaEngine_Events_KorvaEvent_AddListener);
    (void)method;
    // Unlike the generic events, this goes through WrapAction, because the class without type
    // arguments is fixed and needs no lookup at run time.
    KorvaEngine_Events_KorvaEventBase_AddRuntimeCall(
        reinterpret_cast<KorvaEngine_Events_KorvaEventBase*>(self),
        KorvaEngine_Events_KorvaEvent_WrapAction(call,
                                                 TV_METHOD(KorvaEngine.Events.KorvaEvent::WrapAction(KorvaEngine.Events.KorvaAction))),
        TV_METHOD(KorvaEngine.Events.KorvaEventBase::AddRuntimeCall(KorvaEngine.Events.BaseInvokableCall)));
}

TV_BODY(KorvaEngine_Events_KorvaEvent_WrapAction)
{
    TV_METHOD_INIT(KorvaEngine_Events_KorvaEvent_WrapAction);
    (void)method;
    auto* call = EventsNew<KorvaEngine_Events_InvokableCall>(TV_CLASS(KorvaEngine.Events.InvokableCall));
    // Takes the constructor for a ready delegate; the one with a target and a method is left to
    // GetDelegate, which binds stored listeners.
    KorvaEngine_Events_InvokableCall_ctor_KorvaAction(call, action,
                                                      TV_METHOD(KorvaEngine.Events.InvokableCall::.ctor(KorvaEngine.Events.KorvaAction)));
    return reinterpret_cast<KorvaEngine_Events_BaseInvokableCall*>(call);
}

TV_BODY(KorvaEngine_Events_KorvaEvent_RemoveListener)
{
    TV_METHOD_INIT(KorvaEngine_Events_KorvaEvent_RemoveListener);
    (void)method;
    if (call == nullptr)
        tarvic::vm::Exception::RaiseNullReferenceException();
    auto* d = reinterpret_cast<System_Delegate*>(call);
    // Reads both halves of the listener's identity from the delegate passed in, so a newly made
    // delegate for the same method and object works as well as the original.
    KorvaEngine_Events_KorvaEventBase_RemoveListener(
        reinterpret_cast<KorvaEngine_Events_KorvaEventBase*>(self), System_Delegate_get_Target(d, TV_METHOD(System.Delegate::get_Target())),
        System_Delegate_get_Method(d, TV_METHOD(System.Delegate::get_Method())),
        TV_METHOD(KorvaEngine.Events.KorvaEventBase::RemoveListener(System.Object, System.Reflection.MethodInfo)));
}

TV_BODY(KorvaEngine_Events_KorvaEvent_FindMethod_Impl)
{
    TV_METHOD_INIT(KorvaEngine_Events_KorvaEvent_FindMethod_Impl);
    (void)method;
    (void)self;
    // The empty type array restricts the search to methods without parameters, as this event has
    // nothing to pass.
    return KorvaEngine_Events_KorvaEventBase_FindInstanceMethod(
        targetObject, name, tarvic::vm::Array::New(TV_CLASS(System.Type), 0),
        TV_METHOD(KorvaEngine.Events.KorvaEventBase::FindInstanceMethod(System.Object, System.String, System.Type[])));
}

TV_BODY(KorvaEngine_Events_KorvaEvent_GetDelegate)
{
    TV_METHOD_INIT(KorvaEngine_Events_KorvaEvent_GetDelegate);
    (void)method;
    (void)self;
    auto* call = EventsNew<KorvaEngine_Events_InvokableCall>(TV_CLASS(KorvaEngine.Events.InvokableCall));
    // Called for stored listeners in mode 0. For this event the result is of the same class as the
    // one CreateRuntimeCall makes for mode 1.
    KorvaEngine_Events_InvokableCall_ctor_Object_MethodInfo(
        call, target, function, TV_METHOD(KorvaEngine.Events.InvokableCall::.ctor(System.Object, System.Reflection.MethodInfo)));
    return reinterpret_cast<KorvaEngine_Events_BaseInvokableCall*>(call);
}

TV_BODY(KorvaEngine_Events_KorvaEvent_Invoke)
{
    TV_METHOD_INIT(KorvaEngine_Events_KorvaEvent_Invoke);
    (void)method;
    // Passes the empty array on. Stored listeners with a constant argument still get it, as their
    // calls use their own array and ignore this one.
    KorvaEngine_Events_KorvaEventBase_Invoke(reinterpret_cast<KorvaEngine_Events_KorvaEventBase*>(self), self->invokeArray,
                                             TV_METHOD(KorvaEngine.Events.KorvaEventBase::Invoke(System.Object[])));
}
