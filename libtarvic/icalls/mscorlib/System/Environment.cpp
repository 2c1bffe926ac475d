/*
 * Answers the class library's environment queries, with constants where the runtime fixes the
 * answer and with the os layer's report elsewhere. Text is built as a native string and passed to
 * vm::String::New as a C pointer, so the native string has to live until that call returns. No
 * state is kept here between calls.
 */
#include "libtarvic/icalls/mscorlib/System/Environment.h"

#include <string>

#include "libtarvic/icalls/mscorlib/Internal/LayoutCasts.h"
#include "libtarvic/include/utils/PathUtils.h"
#include "libtarvic/include/vm/Runtime.h"
#include "libtarvic/include/vm/String.h"
#include "os/Environment.h"
#include "os/Time.h"

namespace tarvic::icalls::mscorlib::System
{
namespace
{
// The platform number the class library reads as Unix.
constexpr int32_t kPlatformUnix = 4;
} // namespace

System_String* Environment::GetNewLine()
{
    return detail::Str(vm::String::New("\n"));
}

int32_t Environment::GetTickCount()
{
    // The cast keeps the low 32 bits: a count of 2147483648 ms, a little under 25 days, comes out
    // as -2147483648. Callers should subtract readings rather than compare them.
    return static_cast<int32_t>(os::Time::GetTicksMillisecondsMonotonic());
}

System_String* Environment::GetMachineName()
{
    return detail::Str(vm::String::New(""));
}

System_String* Environment::GetHomeDirectory()
{
    return detail::Str(vm::String::New(os::Environment::GetHomeDirectory().c_str()));
}

System_String* Environment::GetMachineConfigPath()
{
    using utils::PathUtils;
    std::string path = PathUtils::Combine(vm::Runtime::GetConfigDirectory(), "mono");
    path = PathUtils::Combine(path, vm::Runtime::GetFrameworkVersion());
    return detail::Str(vm::String::New(PathUtils::Combine(path, "machine.config").c_str()));
}

System_String* Environment::GetEnvironmentVariableValue(System_String* name)
{
    if (name == nullptr)
        return nullptr;
    const std::string value = os::Environment::GetEnvironmentVariable(vm::String::ToUtf8(detail::Str(name)));
    return value.empty() ? nullptr : detail::Str(vm::String::New(value.c_str()));
}

System_String* Environment::GetOsVersionString()
{
    return detail::Str(vm::String::New(os::Environment::GetOsVersionString().c_str()));
}

int32_t Environment::GetPlatform()
{
    return kPlatformUnix;
}

int32_t Environment::GetZero()
{
    return 0;
}
} // namespace tarvic::icalls::mscorlib::System
