#pragma once

// Calling managed methods from native code, type initialisers, and the
// runtime's start-up, shutdown and directories.
//
// The invoke operations catch managed exceptions (TarvicExceptionWrapper)
// only: an exception out-parameter, when given, is cleared first and receives
// the exception; without one the exception is dropped. Other native
// exceptions pass through.

#include <cstdint>
#include <string>

#include "libtarvic/include/vm/Exception.h"

struct TarvicArray;
struct TarvicClass;
struct TarvicMethodInfo;
struct TarvicObject;

using TarvicInvokerMethod = void* (*)(const TarvicMethodInfo* method, void* target, void** args);

namespace tarvic::vm
{
class Runtime
{
public:
    // Start-up and shutdown, on the main thread, once per process. A second
    // Init is one fatal log line and exit status 1.
    static void Init(const char* rootDomainName, const char* runtimeVersion);
    static void Shutdown();
    static bool IsInitialized();

    // Directories, set before Init; empty means the default (see GetDataDirectory).
    static void SetDataDirectory(const char* path);
    static void SetConfigDirectory(const char* path);
    // The set directory; else the executable's directory joined with "Data";
    // else the directory of the first command-line argument.
    static std::string GetDataDirectory();
    // The set directory, else the data directory joined with "etc".
    static std::string GetConfigDirectory();
    static const char* GetFrameworkVersion();

    // The target is the object: a value type's method gets the value from the
    // invoker, 16 bytes past it. Each argument pointer points to the value (a
    // value type, or the slot of a by-reference parameter) or is the reference.
    static TarvicObject* Invoke(const TarvicMethodInfo* method, void* target, void** args, TarvicObject** exception);
    // Invoke through an invoker taken from the method by a caller that checked
    // once that the method has code (GetInvokerIfHasCode).
    // Inline, so that a kept invoker is one call away from the embedding's entry.
    static TarvicObject* InvokeResolved(TarvicInvokerMethod invoker, const TarvicMethodInfo* method, void* target, void** args,
                                        TarvicObject** exception)
    {
        *exception = nullptr;
        try
        {
            return static_cast<TarvicObject*>(invoker(method, target, args));
        }
        catch (const TarvicExceptionWrapper& raised)
        {
            *exception = raised.exception;
            return nullptr;
        }
    }
    // The method's invoker when it has code and an invoker, else null.
    static TarvicInvokerMethod GetInvokerIfHasCode(const TarvicMethodInfo* method);
    // The elements of a managed object array (or none for null) converted to
    // argument pointers.
    static TarvicObject* InvokeArray(const TarvicMethodInfo* method, void* target, TarvicArray* args, TarvicObject** exception);
    static TarvicObject* InvokeConvertArgs(const TarvicMethodInfo* method, void* target, TarvicObject** args, int32_t count,
                                           TarvicObject** exception);

    // Runs the object's parameterless constructor, the object itself as the
    // target (value types too).
    static void ObjectInit(TarvicObject* object, TarvicObject** exception);
    // The same; an exception it raises is dropped.
    static void ObjectInitNoException(TarvicObject* object);

    static const TarvicMethodInfo* GetDelegateInvoke(TarvicClass* delegateClass);
    static TarvicObject* DelegateInvoke(TarvicObject* delegate, void** args, TarvicObject** exception);

    // The missing-code error: System.ExecutionEngineException naming the method.
    static void RaiseIfMethodHasNoCode(const TarvicMethodInfo* method);
    [[noreturn]] static void RaiseMissingAotCode(const TarvicMethodInfo* method);

    // Runs the class's static constructor once, shared by all threads. The
    // thread that runs a constructor that raises gets
    // System.TypeInitializationException; the class counts as initialised after.
    static void ClassInit(TarvicClass* klass);

    // Raises the domain's UnhandledException event; exceptions of the handler
    // are dropped.
    static void UnhandledException(TarvicObject* exception);

    // The method whose native code holds the address, or null (stack traces).
    static const TarvicMethodInfo* MethodFromNativeAddress(const void* address);
};
} // namespace tarvic::vm
