#pragma once

// Runtime services that converted code calls directly.

struct TarvicClass;
struct TarvicMethodInfo;
struct TarvicObject;

namespace tarvic::vm
{
class Runtime
{
public:
    // Runs the class's static constructor once, shared by all threads.
    static void ClassInit(TarvicClass* klass);
    // The missing-code error, raised by the unresolved-call stubs.
    [[noreturn]] static void RaiseMissingAotCode(const TarvicMethodInfo* method);
    // Runs the object's parameterless constructor; an exception it raises is
    // dropped.
    static void ObjectInitNoException(TarvicObject* object);
    // The method whose native code holds the address, or null (stack traces).
    static const TarvicMethodInfo* MethodFromNativeAddress(const void* address);
};
} // namespace tarvic::vm
