/*
 * Doubles an integer in two ways: directly, and by finding that same method by name through
 * reflection and invoking it. The reflective path goes from the class to its type object, then to
 * an array of matching methods, then to an invoke with a boxed argument and a boxed result. Both
 * paths give the same number, so 21 comes back as 42 from either.
 */
#include "tarvic-program.h"

#include "libtarvic/include/vm/Array.h"
#include "libtarvic/include/vm/ClassRecords.h"
#include "libtarvic/include/vm/Exception.h"
#include "libtarvic/include/vm/Object.h"
#include "libtarvic/include/vm/Reflection.h"

TV_BODY(Corlib_Probe_Twice)
{
    (void)method;
    return 2 * value;
}

// Finds Twice among the public static methods of Corlib.Probe and invokes it
// through the reflection calls the core library binds.
TV_BODY(Corlib_Probe_ViaReflection)
{
    TV_METHOD_INIT(Corlib_Probe_ViaReflection);
    (void)method;
    auto* type = reinterpret_cast<System_MonoType*>(tarvic::vm::Reflection::GetTypeObject(TV_CLASS(Corlib.Probe)->byvalType));
    constexpr int32_t kStaticPublic = 8 | 16;
    TarvicArray* methods = System_MonoType_GetMethodsByName(
        type, TV_STR("Twice"), kStaticPublic, false, reinterpret_cast<System_Type*>(type),
        TV_METHOD(System.MonoType::GetMethodsByName(System.String, System.Reflection.BindingFlags, System.Boolean, System.Type)));
    // Anything but exactly one match raises, whether the name is not found or has several
    // overloads. The read of the first element below relies on this check.
    if (tarvic::vm::Array::GetLength(methods) != 1)
        tarvic::vm::Exception::Raise(tarvic::vm::Exception::GetMissingMethodException("Corlib.Probe::Twice"));
    auto* twice = *reinterpret_cast<System_Reflection_MonoMethod**>(tarvic::vm::Array::GetFirstElementAddress(methods));

    // Invocation takes its arguments as an object array, so the integer has to be boxed into the
    // one slot.
    TarvicArray* arguments = tarvic::vm::Array::New(TV_CLASS(System.Object), 1);
    *reinterpret_cast<TarvicObject**>(tarvic::vm::Array::GetFirstElementAddress(arguments)) =
        tarvic::vm::Object::Box(TV_CLASS(System.Int32), &value);
    System_Exception* exception = nullptr;
    // The null target fits a static method; an instance method would need its object here.
    System_Object* result = System_Reflection_MonoMethod_InternalInvoke(
        twice, nullptr, arguments, &exception,
        TV_METHOD(System.Reflection.MonoMethod::InternalInvoke(System.Object, System.Object[], System.Exception&)));
    // The integer result comes back boxed, so it is unboxed before it is read.
    return *static_cast<int32_t*>(tarvic::vm::Object::Unbox(reinterpret_cast<TarvicObject*>(result)));
}
