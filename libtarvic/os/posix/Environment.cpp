/*
 * Answers questions about the process and its host from the C environment, uname and sysconf. Only
 * the home directory is cached, under its own mutex.
 */
#include "os/Environment.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>

#include "linux/LinuxPlatform.h"

namespace tarvic::os
{
namespace
{
std::mutex s_HomeMutex;
std::string s_HomeDirectory;
} // namespace

std::string Environment::GetEnvironmentVariable(const std::string& name)
{
    const char* value = getenv(name.c_str());
    return value != nullptr ? std::string(value) : std::string();
}

void Environment::SetEnvironmentVariable(const std::string& name, const std::string& value)
{
    // An empty value removes the variable; GetEnvironmentVariable returns an empty string for an
    // unset one, so a reader sees no difference.
    if (value.empty())
        unsetenv(name.c_str());
    else
        setenv(name.c_str(), value.c_str(), 1);
}

std::string Environment::GetHomeDirectory()
{
    std::lock_guard<std::mutex> lock(s_HomeMutex);
    // The first non-empty HOME is kept, and later changes to it are not seen. The "/" fallback is
    // not stored, so an unset HOME is looked up again next time.
    if (s_HomeDirectory.empty())
        s_HomeDirectory = GetEnvironmentVariable("HOME");
    return s_HomeDirectory.empty() ? std::string("/") : s_HomeDirectory;
}

std::string Environment::GetOsVersionString()
{
    utsname name;
    if (uname(&name) != 0)
        return "0.0.0.0";
    return name.release;
}

std::string Environment::GetMachineName()
{
    return std::string();
}

int32_t Environment::GetProcessorCount()
{
    return static_cast<int32_t>(sysconf(_SC_NPROCESSORS_ONLN));
}

std::string Environment::GetExecutablePath()
{
    return linux_platform::ReadExecutablePath();
}

std::string Environment::GetDefaultCharacterSet()
{
    return "UTF-8";
}
} // namespace tarvic::os
