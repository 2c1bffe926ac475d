#pragma once

// Raising managed exceptions as converted code does.

struct TarvicObject;

namespace tarvic::vm
{
class Exception
{
public:
    [[noreturn]] static void Raise(TarvicObject* exception);
    static TarvicObject* GetMissingMethodException(const char* message);
};
} // namespace tarvic::vm
