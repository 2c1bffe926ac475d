#include "libtarvic/icalls/mscorlib/System/Environment.h"

#include <string>

#include "libtarvic/include/utils/PathUtils.h"
#include "libtarvic/include/utils/StringUtils.h"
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

TarvicString* Environment::GetNewLine()
{
    return vm::String::New("\n");
}

int32_t Environment::GetTickCount()
{
    return static_cast<int32_t>(os::Time::GetTicksMillisecondsMonotonic());
}

TarvicString* Environment::GetMachineName()
{
    return vm::String::New("");
}

TarvicString* Environment::GetHomeDirectory()
{
    return vm::String::New(os::Environment::GetHomeDirectory().c_str());
}

TarvicString* Environment::GetMachineConfigPath()
{
    using utils::PathUtils;
    std::string path = PathUtils::Combine(vm::Runtime::GetConfigDirectory(), "mono");
    path = PathUtils::Combine(path, vm::Runtime::GetFrameworkVersion());
    return vm::String::New(PathUtils::Combine(path, "machine.config").c_str());
}

TarvicString* Environment::GetEnvironmentVariableValue(TarvicString* name)
{
    if (name == nullptr)
        return nullptr;
    const std::string value =
        os::Environment::GetEnvironmentVariable(utils::StringUtils::Utf16ToUtf8(vm::String::GetChars(name), vm::String::GetLength(name)));
    return value.empty() ? nullptr : vm::String::New(value.c_str());
}

TarvicString* Environment::GetOsVersionString()
{
    return vm::String::New(os::Environment::GetOsVersionString().c_str());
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
