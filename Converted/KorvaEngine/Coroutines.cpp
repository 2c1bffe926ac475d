// Bodies of the yield instructions, the managed face of a coroutine and the
// helper through which the engine steps coroutines and calls script methods
// by name.

#include <cstring>
#include <string>

#include "libtarvic/include/vm/Class.h"
#include "libtarvic/include/vm/EntryCall.h"
#include "libtarvic/include/vm/Exception.h"
#include "libtarvic/include/vm/Method.h"
#include "libtarvic/include/vm/Object.h"
#include "libtarvic/include/vm/Runtime.h"
#include "libtarvic/include/vm/String.h"
#include "libtarvic/include/vm/TypeRecords.h"
#include "tarvic-program.h"

namespace
{
// An interface method called on an object: the implementation in the object's
// class, called with its own method record.
template <typename R, typename... A> R CallCoroutineInterface(void* target, const TarvicMethodInfo* method, A... args)
{
    // The object arrives as a plain pointer so that one template serves whichever enumerator type
    // the script built.
    auto* object = static_cast<TarvicObject*>(target);
    if (object == nullptr)
        tarvic::vm::Exception::RaiseNullReferenceException();
    // GetVirtualInvokeData maps the interface's method record to the slot in the object's own
    // class. The record it returns, not the interface's, is what the entry receives last, because
    // the implementation has to run with its own metadata.
    const TarvicVirtualInvokeData implementation = tarvic::vm::Object::GetVirtualInvokeData(object, method);
    if (implementation.methodPtr == nullptr)
        tarvic::vm::Runtime::RaiseMissingAotCode(implementation.method);
    return tarvic::vm::CallEntry<R>(implementation.methodPtr, object, implementation.method, args...);
}

// A range test, so it holds as long as the enumerators from Boolean to R8 are the primitive codes
// and nothing else. Boolean lies inside the range but has no row in InvokeMemberWidens, so a bool
// argument is never converted.
bool IsInvokeMemberPrimitive(TarvicTypeEnum code)
{
    return code >= TarvicTypeEnum::Boolean && code <= TarvicTypeEnum::R8;
}

// The widening conversions of the default binder between primitive types.
bool InvokeMemberWidens(TarvicTypeEnum from, TarvicTypeEnum to)
{
    using T = TarvicTypeEnum;
    // The switch is on the source type and each row lists its targets. A signed source never goes
    // to an unsigned target: I1 reaches I2 but not U2, while U4 reaches I8 but not I4. R8 and
    // Boolean fall to the default and widen to nothing.
    switch (from)
    {
    case T::U1:
        return to == T::Char || to == T::U2 || to == T::I2 || to == T::U4 || to == T::I4 || to == T::U8 || to == T::I8 || to == T::R4 ||
               to == T::R8;
    case T::I1:
        return to == T::I2 || to == T::I4 || to == T::I8 || to == T::R4 || to == T::R8;
    case T::Char:
    case T::U2:
        return to == T::U2 || to == T::U4 || to == T::I4 || to == T::U8 || to == T::I8 || to == T::R4 || to == T::R8;
    case T::I2:
        return to == T::I4 || to == T::I8 || to == T::R4 || to == T::R8;
    case T::U4:
        return to == T::U8 || to == T::I8 || to == T::R4 || to == T::R8;
    // Integers may become floats even where digits are lost: 16777217 as an I4 passed to an R4
    // parameter arrives as 16777216.
    case T::I4:
        return to == T::I8 || to == T::R4 || to == T::R8;
    case T::U8:
    case T::I8:
        return to == T::R4 || to == T::R8;
    case T::R4:
        return to == T::R8;
    default:
        return false;
    }
}

// The value is read at the width and sign of its source type before the cast, since the box holds
// no more bytes than that. An I1 of -1 becomes an I4 of -1, and a U1 of 255 becomes 255. The
// default is not reached through InvokeMemberAccepts, because InvokeMemberWidens refuses the
// remaining sources.
template <typename To> To ReadInvokeMemberPrimitive(TarvicTypeEnum from, const void* value)
{
    using T = TarvicTypeEnum;
    switch (from)
    {
    case T::I1:
        return static_cast<To>(*static_cast<const int8_t*>(value));
    case T::U1:
        return static_cast<To>(*static_cast<const uint8_t*>(value));
    case T::Char:
    case T::U2:
        return static_cast<To>(*static_cast<const uint16_t*>(value));
    case T::I2:
        return static_cast<To>(*static_cast<const int16_t*>(value));
    case T::U4:
        return static_cast<To>(*static_cast<const uint32_t*>(value));
    case T::I4:
        return static_cast<To>(*static_cast<const int32_t*>(value));
    case T::U8:
        return static_cast<To>(*static_cast<const uint64_t*>(value));
    case T::I8:
        return static_cast<To>(*static_cast<const int64_t*>(value));
    case T::R4:
        return static_cast<To>(*static_cast<const float*>(value));
    default:
        return To();
    }
}

// Box reads the value through the address of the local, so To must have the same size as the value
// type klass stands for. WidenInvokeMemberArgument keeps the two in step by choosing To from the
// parameter's own type code.
template <typename To> TarvicObject* BoxInvokeMemberPrimitive(TarvicClass* klass, TarvicTypeEnum from, const void* value)
{
    To converted = ReadInvokeMemberPrimitive<To>(from, value);
    return tarvic::vm::Object::Box(klass, &converted);
}

// The argument widened to the parameter's primitive type, boxed.
TarvicObject* WidenInvokeMemberArgument(TarvicClass* parameterClass, TarvicTypeEnum to, TarvicTypeEnum from, const void* value)
{
    using T = TarvicTypeEnum;
    // The cases are exactly the targets InvokeMemberWidens can accept. A target added there needs
    // a case here, or the argument would turn into null without an error.
    switch (to)
    {
    case T::Char:
    case T::U2:
        return BoxInvokeMemberPrimitive<uint16_t>(parameterClass, from, value);
    case T::I2:
        return BoxInvokeMemberPrimitive<int16_t>(parameterClass, from, value);
    case T::U4:
        return BoxInvokeMemberPrimitive<uint32_t>(parameterClass, from, value);
    case T::I4:
        return BoxInvokeMemberPrimitive<int32_t>(parameterClass, from, value);
    case T::U8:
        return BoxInvokeMemberPrimitive<uint64_t>(parameterClass, from, value);
    case T::I8:
        return BoxInvokeMemberPrimitive<int64_t>(parameterClass, from, value);
    case T::R4:
        return BoxInvokeMemberPrimitive<float>(parameterClass, from, value);
    case T::R8:
        return BoxInvokeMemberPrimitive<double>(parameterClass, from, value);
    default:
        return nullptr;
    }
}

// Whether the method takes the arguments; a widened argument replaces the
// original in place.
bool InvokeMemberAccepts(const TarvicMethodInfo* candidate, TarvicObject** arguments, int32_t count)
{
    // With no arguments the loop below does not run, so a parameterless method is accepted on its
    // count alone.
    if (tarvic::vm::Method::GetParamCount(candidate) != count)
        return false;
    for (int32_t i = 0; i < count; ++i)
    {
        const TarvicType* parameter = tarvic::vm::Method::GetParam(candidate, static_cast<uint32_t>(i));
        if (parameter == nullptr || parameter->byref)
            return false;
        TarvicClass* parameterClass = tarvic::vm::Class::FromType(parameter);
        TarvicObject* argument = arguments[i];
        // Null fits a reference parameter and is left as it is. A value type has no null, so such
        // an overload is refused.
        if (argument == nullptr)
        {
            if (tarvic::vm::Class::IsValuetype(parameterClass))
                return false;
            continue;
        }
        TarvicClass* argumentClass = tarvic::vm::Object::GetClass(argument);
        // An argument that already fits is passed unchanged; the widening path is tried only after
        // this test fails, and it needs a primitive on both sides.
        if (tarvic::vm::Class::IsAssignableFrom(parameterClass, argumentClass))
            continue;
        const TarvicTypeEnum to = parameter->type;
        const TarvicTypeEnum from = tarvic::vm::Class::GetType(argumentClass)->type;
        if (!IsInvokeMemberPrimitive(to) || !IsInvokeMemberPrimitive(from) || !InvokeMemberWidens(from, to))
            return false;
        // The slot now holds a new box of the parameter's class. The caller passes a scratch array
        // so that its own argument keeps the original box for other candidates.
        arguments[i] = WidenInvokeMemberArgument(parameterClass, to, from, tarvic::vm::Object::Unbox(argument));
    }
    return true;
}

// Gives the full name for the error text: namespace Game and class Door make Game.Door, and a
// class without a namespace gives just Door, with no leading dot.
std::string InvokeMemberClassName(const TarvicClass* klass)
{
    const std::string namespaze = tarvic::vm::Class::GetNamespace(klass);
    const std::string name = tarvic::vm::Class::GetName(klass);
    return namespaze.empty() ? name : namespaze + "." + name;
}
} // namespace

TV_BODY(KorvaEngine_WaitForSeconds_ctor)
{
    TV_METHOD_INIT(KorvaEngine_WaitForSeconds_ctor);
    (void)method;
    KorvaEngine_YieldInstruction_ctor(reinterpret_cast<KorvaEngine_YieldInstruction*>(self),
                                      TV_METHOD(KorvaEngine.YieldInstruction::.ctor()));
    self->m_Seconds = seconds;
}

TV_BODY(KorvaEngine_Coroutine_ctor)
{
    TV_METHOD_INIT(KorvaEngine_Coroutine_ctor);
    (void)method;
    KorvaEngine_YieldInstruction_ctor(reinterpret_cast<KorvaEngine_YieldInstruction*>(self),
                                      TV_METHOD(KorvaEngine.YieldInstruction::.ctor()));
}

// try { ReleaseCoroutine(); } finally { base.Finalize(); }
TV_BODY(KorvaEngine_Coroutine_Finalize)
{
    // C++ has no finally, so the base finalizer is called once on the path where a managed
    // exception passes through and once on the normal path. The bare throw sends the same
    // exception on after the base has run.
    TV_METHOD_INIT(KorvaEngine_Coroutine_Finalize);
    (void)method;
    try
    {
        KorvaEngine_Coroutine_ReleaseCoroutine(self, TV_METHOD(KorvaEngine.Coroutine::ReleaseCoroutine()));
    }
    catch (const TarvicExceptionWrapper&)
    {
        System_Object_Finalize(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::Finalize()));
        throw;
    }
    System_Object_Finalize(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::Finalize()));
}

// if (returnValueAddress == IntPtr.Zero)
//     throw new ArgumentException("Return value address cannot be 0.", "returnValueAddress");
// *(bool*)returnValueAddress = enumerator.MoveNext();
TV_BODY(KorvaEngine_SetupCoroutine_InvokeMoveNext)
{
    TV_METHOD_INIT(KorvaEngine_SetupCoroutine_InvokeMoveNext);
    (void)method;
    // The address is tested before MoveNext, so a bad call does not advance the enumerator.
    if (returnValueAddress == 0)
        tarvic::vm::Exception::Raise(
            tarvic::vm::Exception::GetArgumentException("returnValueAddress", "Return value address cannot be 0."));
    // The result is stored after MoveNext has returned. If the coroutine body raises, the engine's
    // flag keeps its old value and the exception travels on.
    const bool moved = CallCoroutineInterface<bool>(enumerator, TV_METHOD(System.Collections.IEnumerator::MoveNext()));
    *reinterpret_cast<bool*>(returnValueAddress) = moved;
}

// object[] args = variable != null ? new object[] { variable } : null;
// return behaviour.GetType().InvokeMember(name, BindingFlags.InvokeMethod | BindingFlags.Instance | BindingFlags.Public |
//                                         BindingFlags.NonPublic, null, behaviour, args, null, null, null);
// As the default binder: the first instance method of the name, from the
// object's class up, whose parameters take the arguments as they are or by a
// widening primitive conversion; none raises MissingMethodException.
TV_BODY(KorvaEngine_SetupCoroutine_InvokeMember)
{
    TV_METHOD_INIT(KorvaEngine_SetupCoroutine_InvokeMember);
    (void)method;
    auto* target = reinterpret_cast<TarvicObject*>(behaviour);
    if (target == nullptr)
        tarvic::vm::Exception::RaiseNullReferenceException();
    const std::string memberName = tarvic::vm::String::ToUtf8(reinterpret_cast<const TarvicString*>(name));
    TarvicObject* arguments[1] = {reinterpret_cast<TarvicObject*>(variable)};
    // A null variable means no argument at all, so the search then looks for a parameterless
    // method and never passes null to a method with one parameter.
    const int32_t count = variable != nullptr ? 1 : 0;
    TarvicClass* const targetClass = tarvic::vm::Object::GetClass(target);
    // Going from the object's class to its parents also finds private methods declared by a base
    // class.
    for (TarvicClass* klass = targetClass; klass != nullptr; klass = tarvic::vm::Class::GetParent(klass))
    {
        // GetMethods keeps its position in this variable, so it has to start at null again for
        // every class.
        void* iterator = nullptr;
        while (const TarvicMethodInfo* candidate = tarvic::vm::Class::GetMethods(klass, &iterator))
        {
            if (!tarvic::vm::Method::IsInstance(candidate) || tarvic::vm::Method::IsGeneric(candidate) ||
                std::strcmp(tarvic::vm::Method::GetName(candidate), memberName.c_str()) != 0)
                continue;
            // A fresh copy for every candidate, as InvokeMemberAccepts may replace the argument
            // while it tests.
            TarvicObject* converted[1] = {arguments[0]};
            if (!InvokeMemberAccepts(candidate, converted, count))
                continue;
            // The candidate may be declared by a base class and overridden further down; this
            // picks the override the object really has.
            const TarvicMethodInfo* implementation = tarvic::vm::Object::GetVirtualMethod(target, candidate);
            TarvicObject* raised = nullptr;
            TarvicObject* result = tarvic::vm::Runtime::InvokeConvertArgs(implementation, target, converted, count, &raised);
            // An exception from the script method comes back through the out parameter instead of
            // unwinding, so it is raised here before the result is used.
            if (raised != nullptr)
                tarvic::vm::Exception::Raise(raised);
            return reinterpret_cast<System_Object*>(result);
        }
    }
    // The text names the object's own class, since klass is null once the walk has ended. Raise
    // does not return, which is why no value follows it.
    const std::string message = "Method '" + InvokeMemberClassName(targetClass) + "." + memberName + "' not found.";
    tarvic::vm::Exception::Raise(tarvic::vm::Exception::GetMissingMethodException(message.c_str()));
}

TV_BODY(KorvaEngine_WaitForRealtimeSeconds_ctor)
{
    TV_METHOD_INIT(KorvaEngine_WaitForRealtimeSeconds_ctor);
    (void)method;
    KorvaEngine_ScriptedYield_ctor(reinterpret_cast<KorvaEngine_ScriptedYield*>(self), TV_METHOD(KorvaEngine.ScriptedYield::.ctor()));
    // Despite its name, waitTime holds a point in time and not a duration. Created at 10.0 with a
    // time of 2.5, it stores 12.5.
    self->waitTime = KorvaEngine_Time_get_realtimeSinceStartup(TV_METHOD(KorvaEngine.Time::get_realtimeSinceStartup())) + time;
}

TV_BODY(KorvaEngine_WaitForRealtimeSeconds_get_stillWaiting)
{
    TV_METHOD_INIT(KorvaEngine_WaitForRealtimeSeconds_get_stillWaiting);
    (void)method;
    // The comparison is strict: with a stored 12.5 the wait goes on at 12.4 and is over at 12.5. A
    // zero or negative time is over at the first check.
    return KorvaEngine_Time_get_realtimeSinceStartup(TV_METHOD(KorvaEngine.Time::get_realtimeSinceStartup())) < self->waitTime;
}
