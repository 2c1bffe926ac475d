/*
 * Gathers a managed method, its target and its arguments in one record and calls the method
 * through the runtime. The Add methods fill parallel arrays of pointers and kinds; Invoke passes
 * the pointers on through scripting_method_invoke and, if asked to, logs what the method raised.
 * The other Invoke variants add checks or unboxing on top of Invoke. A null result does not prove
 * failure, since a missing method gives one too, so callers that care must look at the exception.
 */
#include "Runtime/Scripting/ScriptingInvocation.h"

#include <cstring>

#include "Runtime/Logging/Assert.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingLayer.h"
#include "libtarvic/include/tarvic-api.h"

namespace
{
// Boxed values start right after the 16-byte object header.
constexpr size_t kBoxedValueOffset = 16;
} // namespace

// Copies the value into the record's own slot and passes that slot's address, so the caller's
// variable may go away at once. The value must fit in one slot, and the record has to stay alive
// until the call is over.
void ScriptingArguments::AddValue(const void* value, size_t size, ArgumentKind kind)
{
    KORVA_ASSERT(count < kMaxArguments);
    std::memcpy(&values[count], value, size);
    arguments[count] = &values[count];
    kinds[count] = kind;
    ++count;
}

// Stores the pointer itself and copies nothing. What it points to must stay valid until the call,
// and a callee given an address through AddPointer can write results back there.
void ScriptingArguments::AddReference(void* reference, ArgumentKind kind)
{
    KORVA_ASSERT(count < kMaxArguments);
    arguments[count] = reference;
    kinds[count] = kind;
    ++count;
}

void ScriptingArguments::AddBoolean(bool value)
{
    const uint8_t byte = value ? 1 : 0;
    AddValue(&byte, sizeof(byte), kArgumentBoolean);
}

void ScriptingArguments::AddInt(int32_t value)
{
    AddValue(&value, sizeof(value), kArgumentInt);
}

void ScriptingArguments::AddFloat(float value)
{
    AddValue(&value, sizeof(value), kArgumentFloat);
}

void ScriptingArguments::AddString(const char* utf8)
{
    AddReference(scripting_string_new_wrapper(utf8), kArgumentString);
}

void ScriptingArguments::AddStringObject(ScriptingStringPtr string)
{
    AddReference(string, kArgumentString);
}

void ScriptingArguments::AddObject(ScriptingObjectPtr object)
{
    AddReference(object, kArgumentObject);
}

void ScriptingArguments::AddStruct(void* value)
{
    // Unlike the numeric kinds, a struct is not copied: changes made to it between this call and
    // Invoke are seen by the method.
    AddReference(value, kArgumentStruct);
}

void ScriptingArguments::AddArray(ScriptingArrayPtr array)
{
    AddReference(array, kArgumentArray);
}

void ScriptingArguments::AddEnum(int32_t value)
{
    AddValue(&value, sizeof(value), kArgumentEnum);
}

void ScriptingArguments::AddLong(int64_t value)
{
    AddValue(&value, sizeof(value), kArgumentLong);
}

void ScriptingArguments::AddIntPtr(intptr_t value)
{
    AddValue(&value, sizeof(value), kArgumentIntPtr);
}

void ScriptingArguments::AddPointer(void* address)
{
    AddReference(address, kArgumentPointer);
}

ScriptingInvocation::ScriptingInvocation(ScriptingObjectPtr target, const char* methodName)
    // A null object has no class to search: the record then calls nothing.
    : method(target != nullptr ? scripting_class_get_method_from_name(scripting_object_get_class(target), methodName, -1)
                               : ScriptingMethodPtr()),
      object(target)
{
}

ScriptingInvocation::ScriptingInvocation(const char* assemblyName, const char* namespaze, const char* className, const char* methodName)
    : method(GetScriptingMethodByName(assemblyName, namespaze, className, methodName))
{
}

ScriptingInvocation::ScriptingInvocation(ScriptingClassPtr klass, const char* methodName)
    : method(scripting_class_get_method_from_name(klass, methodName, -1))
{
}

ScriptingInvocation ScriptingInvocation::ForObjectMethodName(void* target, const char* methodName)
{
    return ScriptingInvocation(static_cast<ScriptingObjectPtr>(target), methodName);
}

// The exception pointer must not be null, as it is written before anything else. After a raise the
// result is null and the exception stays set for the caller, whether or not it was logged.
ScriptingObjectPtr ScriptingInvocation::Invoke(ScriptingExceptionPtr* exception, int32_t flags)
{
    *exception = nullptr;
    // An object takes precedence; valueTarget counts only when there is none.
    void* target = object != nullptr ? static_cast<void*>(object) : valueTarget;
    if (!method)
        return nullptr;
    ScriptingObjectPtr result = scripting_method_invoke(method, target, *this, exception, flags);
    if (*exception == nullptr)
        return result;
    if (logException)
        LogScriptingException(*exception, objectInstanceID);
    return nullptr;
}

ScriptingObjectPtr ScriptingInvocation::InvokeNoArgsCheck(ScriptingExceptionPtr* exception, int32_t flags)
{
    return Invoke(exception, flags);
}

ScriptingObjectPtr ScriptingInvocation::InvokeChecked(ScriptingExceptionPtr* exception)
{
    ScriptingExceptionPtr ownException = nullptr;
    if (exception == nullptr)
        exception = &ownException;
    // Calls only on an exact match: two arguments for a one-parameter method give null, with no
    // exception and no log entry. A caller may pass a null exception pointer here, which Invoke
    // itself does not accept.
    if (!method || scripting_method_get_param_count(method) != count)
    {
        *exception = nullptr;
        return nullptr;
    }
    return Invoke(exception, 0);
}

bool ScriptingInvocation::InvokeReturningBool(ScriptingExceptionPtr* exception, int32_t flags)
{
    ScriptingObjectPtr result = Invoke(exception, flags);
    if (*exception != nullptr || result == nullptr)
        return false;
    // Reads a single byte behind the object header, so the method must return a boolean. False
    // also stands for a raise, a null result or a missing method.
    return *(reinterpret_cast<const uint8_t*>(result) + kBoxedValueOffset) != 0;
}

int32_t ScriptingInvocation::InvokeReturningInt(ScriptingExceptionPtr* exception, int32_t flags)
{
    ScriptingObjectPtr result = Invoke(exception, flags);
    if (*exception != nullptr || result == nullptr)
        return 0;
    int32_t value;
    // Copies bytes 16 to 19 of the boxed object, so the method has to return a 32-bit value.
    std::memcpy(&value, reinterpret_cast<const uint8_t*>(result) + kBoxedValueOffset, sizeof(value));
    return value;
}

// Drops surplus arguments from the end but never adds any. With three arguments and a
// one-parameter method, count becomes 1 and 1 is returned; with one argument and three parameters,
// count stays 1 and 3 is returned, which tells the caller that two are lacking.
int32_t ScriptingInvocation::AdjustArgumentCountToMethod()
{
    const int32_t parameterCount = scripting_method_get_param_count(method);
    if (parameterCount < count)
        count = parameterCount;
    return parameterCount;
}

ScriptingObjectPtr scripting_method_invoke(ScriptingMethodPtr method, void* target, ScriptingArguments& arguments,
                                           ScriptingExceptionPtr* exception, int32_t flags)
{
    const int32_t count = arguments.GetCount();
    // This path treats each entry as a managed object, so it suits arguments added as objects or
    // strings, not ones that point to a raw value slot. The plain path below passes no count, so
    // the record must already hold as many arguments as the method takes.
    if ((flags & ScriptingInvocation::kInvokeConvertArguments) != 0)
        return tarvic_runtime_invoke_convert_args(method.method, target, reinterpret_cast<TarvicObject**>(arguments.GetArgumentPointers()),
                                                  count, exception);
    return tarvic_runtime_invoke(method.method, target, arguments.GetArgumentPointers(), exception);
}

ScriptingMethodInvoker scripting_method_get_invoker(ScriptingMethodPtr method)
{
    return method ? tarvic_method_get_invoker(method.method) : nullptr;
}
