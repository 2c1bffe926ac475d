/*
 * Formats the caller's location and reason into one text and raises it as a managed exception, so
 * control never returns to the unsupported call.
 */
#include "libtarvic/icalls/mscorlib/Unsupported.h"

#include <string>

#include "libtarvic/include/vm/Exception.h"

namespace tarvic::icalls::mscorlib
{
void RaiseUnsupported(const char* folder, const char* className, const char* methodName, int line, const char* reason)
{
    // The leading std::string makes each + a concatenation rather than pointer arithmetic; none of
    // the four text arguments may be null.
    const std::string message = std::string("libtarvic/icalls/mscorlib/") + folder + "/" + className + "(" + std::to_string(line) +
                                ") : Unsupported internal call for TARVIC:" + className + "::" + methodName + " - " + reason;
    vm::Exception::Raise(vm::Exception::GetNotSupportedException(message.c_str()));
}
} // namespace tarvic::icalls::mscorlib
