#pragma once

#include <cstdint>
#include <string>

namespace tarvic::os
{
// Not serialised: callers that share the environment with other threads do so
// at their own risk, as with the system calls below.
class Environment
{
public:
    // An unset variable gives an empty text.
    static std::string GetEnvironmentVariable(const std::string& name);
    // An empty value removes the variable.
    static void SetEnvironmentVariable(const std::string& name, const std::string& value);
    // "HOME", kept once read; "/" when it is unset or empty.
    static std::string GetHomeDirectory();
    // The system release, or "0.0.0.0".
    static std::string GetOsVersionString();
    // Always empty on this platform.
    static std::string GetMachineName();
    static int32_t GetProcessorCount();
    static std::string GetExecutablePath();
    static std::string GetDefaultCharacterSet();
};
} // namespace tarvic::os
