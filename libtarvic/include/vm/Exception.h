#pragma once

// Raising managed exceptions as converted code does, and the factories the
// class model raises through.

struct TarvicObject;

namespace tarvic::vm
{
class Exception
{
public:
    [[noreturn]] static void Raise(TarvicObject* exception);
    static TarvicObject* GetMissingMethodException(const char* message);
    static TarvicObject* GetExecutionEngineException(const char* message);
    static TarvicObject* GetNotSupportedException(const char* message);
};
} // namespace tarvic::vm
