#include "Runtime/ScriptingBindings/ResourceRequestMarshal.h"

#include <cstdarg>

#include "Runtime/Scripting/ScriptingExceptions.h"

namespace
{
const char kResourceRequestTypeField[] =
    "Cannot marshal field 'm_Type' of type 'ResourceRequest': Reference type field marshaling is not supported.";

[[noreturn]] __attribute__((format(printf, 1, 2))) void RaiseResourceRequestMarshalDirective(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    RaiseManagedException("System.Runtime.InteropServices", "MarshalDirectiveException", format, arguments);
}
} // namespace

namespace korva::bindings
{
void ResourceRequestToNative(const KorvaEngine_ResourceRequest*, ResourceRequestNative&)
{
    RaiseResourceRequestMarshalDirective("%s", kResourceRequestTypeField);
}

void ResourceRequestFromNative(const ResourceRequestNative&, KorvaEngine_ResourceRequest*)
{
    RaiseResourceRequestMarshalDirective("%s", kResourceRequestTypeField);
}

void CleanUpResourceRequest(ResourceRequestNative&)
{
}
} // namespace korva::bindings
