#pragma once

// The message of an internal call this runtime does not support: where the
// call lives, which call it is and why, as the class library shows it.

#include <string>

#include "libtarvic/include/vm/Exception.h"

namespace tarvic::icalls::mscorlib::System::Threading
{
[[noreturn]] inline void RaiseUnsupportedCall(const char* source, int line, const char* call, const char* reason)
{
    const std::string message =
        std::string(source) + "(" + std::to_string(line) + ") : Unsupported internal call for TARVIC:" + call + " - " + reason;
    vm::Exception::Raise(vm::Exception::GetNotSupportedException(message.c_str()));
}
} // namespace tarvic::icalls::mscorlib::System::Threading
