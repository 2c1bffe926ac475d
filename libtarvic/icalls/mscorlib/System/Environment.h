#pragma once

// System.Environment's internal calls.

#include <cstdint>

struct System_String;

namespace tarvic::icalls::mscorlib::System
{
struct Environment
{
    static System_String* GetNewLine();
    static int32_t GetTickCount();
    static System_String* GetMachineName();
    static System_String* GetHomeDirectory();
    // <configuration folder>/mono/<framework version>/machine.config
    static System_String* GetMachineConfigPath();
    // Null when the variable is unset or empty.
    static System_String* GetEnvironmentVariableValue(System_String* name);
    static System_String* GetOsVersionString();
    static int32_t GetPlatform();
    static int32_t GetZero();
};
} // namespace tarvic::icalls::mscorlib::System
