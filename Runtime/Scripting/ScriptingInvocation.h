#pragma once

// One-shot call records: the engine builds one on its stack, adds up to 12
// arguments, sets the instance identifier of the engine object it calls for,
// and invokes. A managed exception never unwinds through engine frames: the
// call gives null, the exception comes back through the out parameter and is
// logged unless the record says otherwise. Nothing here allocates; added
// strings and objects stay alive through the caller's stack, which the
// collector scans.

#include <cstddef>
#include <cstdint>

#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "libtarvic/include/vm/Runtime.h"

// The argument block. Value arguments live in their slot and are passed by the
// slot's address; reference arguments are passed as they are.
class ScriptingArguments
{
public:
    static constexpr int kMaxArguments = 12;

    // Kind codes recorded by the adders (3 and 11 are not produced).
    enum ArgumentKind : int32_t
    {
        kArgumentBoolean = 0,
        kArgumentInt = 1,
        kArgumentFloat = 2,
        kArgumentString = 4,
        kArgumentObject = 5,
        kArgumentStruct = 6,
        kArgumentArray = 7,
        kArgumentEnum = 8,
        kArgumentLong = 9,
        kArgumentIntPtr = 10,
        kArgumentPointer = 12,
    };

    // Clears the argument pointers and the count; slots and kinds stay as they are.
    ScriptingArguments() : arguments{}, count(0) {}

    void AddBoolean(bool value);
    void AddInt(int32_t value);
    void AddFloat(float value);
    // A new managed string of the UTF-8 text, made now.
    void AddString(const char* utf8);
    void AddStringObject(ScriptingStringPtr string);
    void AddObject(ScriptingObjectPtr object);
    // Value data the caller keeps alive until the call returns.
    void AddStruct(void* value);
    void AddArray(ScriptingArrayPtr array);
    void AddEnum(int32_t value);
    void AddLong(int64_t value);
    void AddIntPtr(intptr_t value);
    // A raw address passed as is (an out parameter's variable, say).
    void AddPointer(void* address);

    int32_t GetCount() const { return count; }
    // What the runtime receives for argument i.
    void** GetArgumentPointers() { return arguments; }
    ArgumentKind GetKind(int index) const { return static_cast<ArgumentKind>(kinds[index]); }

    // Laid out in this order: 12 value slots, 12 argument pointers, 12 kinds, the count.
    uint64_t values[kMaxArguments];
    void* arguments[kMaxArguments];
    int32_t kinds[kMaxArguments];
    int32_t count;

private:
    void AddValue(const void* value, size_t size, ArgumentKind kind);
    void AddReference(void* reference, ArgumentKind kind);
};

class ScriptingInvocation : public ScriptingArguments
{
public:
    // Flags bit 0 of Invoke: the arguments are managed objects, value types
    // boxed, and the runtime converts them. The engine passes 0.
    static constexpr int32_t kInvokeConvertArguments = 1;

    // A static call.
    explicit ScriptingInvocation(ScriptingMethodPtr methodToCall) : method(methodToCall) {}
    // An instance call on the object.
    ScriptingInvocation(ScriptingObjectPtr target, ScriptingMethodPtr methodToCall) : method(methodToCall), object(target) {}
    // An instance call on unboxed value data (a value type's method or constructor).
    ScriptingInvocation(void* target, ScriptingMethodPtr methodToCall) : method(methodToCall), valueTarget(target) {}
    // An instance call of the method found by name (any argument count) in the
    // object's class and its parents.
    ScriptingInvocation(ScriptingObjectPtr object, const char* methodName);
    // A static call of the method found by GetScriptingMethodByName, silently.
    ScriptingInvocation(const char* assemblyName, const char* namespaze, const char* className, const char* methodName);
    // A static call of the method found by name in the class and its parents.
    ScriptingInvocation(ScriptingClassPtr klass, const char* methodName);

    // The same as the object-and-name constructor, for callers holding the object
    // as an opaque value.
    static ScriptingInvocation ForObjectMethodName(void* object, const char* methodName);

    // The result object (boxed for a value result), or null: for a void method,
    // a null method, or an exception, which is then in *exception and, with the
    // log flag set, logged with the instance identifier.
    ScriptingObjectPtr Invoke(ScriptingExceptionPtr* exception, int32_t flags = 0);
    ScriptingObjectPtr InvokeNoArgsCheck(ScriptingExceptionPtr* exception, int32_t flags = 0);
    // Calls only when the argument count equals the method's parameter count;
    // null otherwise. Without an out parameter it uses one of its own.
    ScriptingObjectPtr InvokeChecked(ScriptingExceptionPtr* exception = nullptr);
    // False / 0 when an exception was raised, else the boxed result's value.
    bool InvokeReturningBool(ScriptingExceptionPtr* exception, int32_t flags = 0);
    int32_t InvokeReturningInt(ScriptingExceptionPtr* exception, int32_t flags = 0);
    // Drops the arguments the method does not take; gives its parameter count.
    int32_t AdjustArgumentCountToMethod();

    void SetInstanceID(int32_t instanceID) { objectInstanceID = instanceID; }
    void SetLogException(bool log) { logException = log; }

    ScriptingMethodPtr method;
    ScriptingObjectPtr object = nullptr;
    void* valueTarget = nullptr;
    int32_t objectInstanceID = 0;
    bool logException = true;
};

// The runtime call behind Invoke, for code that fills an argument block itself.
// With flags bit 0 the argument pointers are managed objects that the runtime
// converts; otherwise it reads as many as the method has parameters.
ScriptingObjectPtr scripting_method_invoke(ScriptingMethodPtr method, void* target, ScriptingArguments& arguments,
                                           ScriptingExceptionPtr* exception, int32_t flags);

// The direct call of a method without arguments whose code was checked once:
// its invoker is kept by the caller (null when the method has no code, which
// then takes the full call that raises for it).
ScriptingMethodInvoker scripting_method_get_invoker(ScriptingMethodPtr method);
// Calls the method on the object, an instance of a reference type, through the
// kept invoker; a managed exception is logged for the instance identifier as
// Invoke logs it. Inline, with the runtime's own inline call: the update walk
// makes it for every script behaviour, and no value-type target needs adjusting.
inline void scripting_method_invoke_resolved(ScriptingMethodInvoker invoker, ScriptingMethodPtr method, ScriptingObjectPtr target,
                                             int32_t instanceID)
{
    ScriptingExceptionPtr exception = nullptr;
    void* noArguments[1] = {nullptr};
    tarvic::vm::Runtime::InvokeResolved(invoker, method.method, target, noArguments, &exception);
    if (exception != nullptr) [[unlikely]]
        LogScriptingException(exception, instanceID);
}
