#pragma once

// System.Environment's internal calls.

#include <cstdint>

struct TarvicString;

namespace tarvic::icalls::mscorlib::System
{
struct Environment
{
    static TarvicString* GetNewLine();
    static int32_t GetTickCount();
    static TarvicString* GetMachineName();
    static TarvicString* GetHomeDirectory();
    // <configuration folder>/mono/<framework version>/machine.config
    static TarvicString* GetMachineConfigPath();
    // Null when the variable is unset or empty.
    static TarvicString* GetEnvironmentVariableValue(TarvicString* name);
    static TarvicString* GetOsVersionString();
    static int32_t GetPlatform();
    static int32_t GetZero();
};
} // namespace tarvic::icalls::mscorlib::System
