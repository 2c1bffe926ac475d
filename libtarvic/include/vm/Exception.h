#pragma once

// Managed exceptions cross native frames only as TarvicExceptionWrapper.
// Factories named Get... and FromNameMsg return the exception for the caller
// to raise; those named Raise... raise it themselves.

#include <cstdint>
#include <string>

struct TarvicClass;
struct TarvicImage;
struct TarvicObject;

// The one native exception type thrown for every managed exception.
struct TarvicExceptionWrapper
{
    TarvicObject* exception;
};

namespace tarvic::vm
{
// Offsets of the fields the runtime writes in System.Exception and
// System.ArgumentException.
constexpr size_t kExceptionTraceOffset = 16;
constexpr size_t kExceptionInnerOffset = 24;
constexpr size_t kExceptionMessageOffset = 32;
constexpr size_t kExceptionHResultOffset = 76;
constexpr size_t kArgumentExceptionParamNameOffset = 96;

class Exception
{
public:
    [[noreturn]] static void Raise(TarvicObject* exception);
    [[noreturn]] static void RaiseOutOfMemoryException();
    [[noreturn]] static void RaiseNullReferenceException();
    [[noreturn]] static void RaiseCOMException(int32_t hresult, const char* message);
    [[noreturn]] static void RaiseFromHResult(int32_t hresult);

    static TarvicObject* FromNameMsg(const TarvicImage* image, const char* namespaze, const char* name, const char* message);
    static TarvicObject* GetInvalidCastException(const char* message);
    static TarvicObject* GetArgumentException(const char* parameterName, const char* message);
    static TarvicObject* GetIndexOutOfRangeException();
    static TarvicObject* GetArgumentNullException(const char* parameterName);
    static TarvicObject* GetArgumentOutOfRangeException(const char* parameterName);
    static TarvicObject* GetTypeInitializationException(const char* message, TarvicObject* inner);
    static TarvicObject* GetTypeLoadException();
    static TarvicObject* GetOverflowException(const char* message);
    static TarvicObject* GetFormatException(const char* message);
    static TarvicObject* GetNotSupportedException(const char* message);
    static TarvicObject* GetArrayTypeMismatchException();
    static TarvicObject* GetInvalidOperationException(const char* message);
    static TarvicObject* GetThreadInterruptedException();
    static TarvicObject* GetSynchronizationLockException(const char* message);
    static TarvicObject* GetMissingMethodException(const char* message);
    static TarvicObject* GetMarshalDirectiveException(const char* message);
    static TarvicObject* GetTargetException(const char* message);
    static TarvicObject* GetExecutionEngineException(const char* message);
    static TarvicObject* GetMaximumNestedGenericsException();

    // "Unable to cast object of type 'From' to type 'To'." (names without
    // namespace); empty when either class is null.
    static std::string FormatInvalidCastMessage(const TarvicClass* from, const TarvicClass* to);
};
} // namespace tarvic::vm
