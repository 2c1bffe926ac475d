#include "Runtime/ScriptingBindings/MarshalRefusal.h"

#include <cstdarg>

#include "Runtime/Scripting/ScriptingExceptions.h"

namespace
{
[[noreturn]] __attribute__((format(printf, 1, 2))) void RaiseMarshalDirective(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    RaiseManagedException("System.Runtime.InteropServices", "MarshalDirectiveException", format, arguments);
}
} // namespace

namespace korva::bindings
{
void RaiseMarshalRefusal(const char* message)
{
    // The text goes through "%s" so that a '%' in it is never read as a format.
    RaiseMarshalDirective("%s", message);
}
} // namespace korva::bindings
