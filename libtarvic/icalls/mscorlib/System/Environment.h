#pragma once

// System.Environment's internal calls.

#include <cstdint>

struct TarvicString;

namespace tarvic::icalls::mscorlib::System
{
struct Environment
{
    static TarvicString* GetNewLine();
    static int32_t get_TickCount();
    static TarvicString* get_MachineName();
    static TarvicString* GetHomeDirectory();
    // <configuration folder>/mono/<framework version>/machine.config
    static TarvicString* GetMachineConfigPath();
    // Null when the variable is unset or empty.
    static TarvicString* internalGetEnvironmentVariable(TarvicString* name);
    static TarvicString* GetOsVersionString();
    static int32_t get_Platform();
    static int32_t GetZero();
};
} // namespace tarvic::icalls::mscorlib::System
