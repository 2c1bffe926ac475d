/*
 * Both conversions end in RaiseMarshalRefusal with one shared message, so neither looks at its
 * arguments nor returns to its caller.
 */
#include "Runtime/ScriptingBindings/ResourceRequestMarshal.h"

#include "Runtime/ScriptingBindings/MarshalRefusal.h"

namespace
{
const char kResourceRequestTypeField[] =
    "Cannot marshal field 'm_Type' of type 'ResourceRequest': Reference type field marshaling is not supported.";
} // namespace

namespace korva::bindings
{
void ResourceRequestToNative(const KorvaEngine_ResourceRequest*, ResourceRequestNative&)
{
    RaiseMarshalRefusal(kResourceRequestTypeField);
}

void ResourceRequestFromNative(const ResourceRequestNative&, KorvaEngine_ResourceRequest*)
{
    RaiseMarshalRefusal(kResourceRequestTypeField);
}

// Empty because neither conversion completes, so no native record filled by them can reach this
// call.
void CleanUpResourceRequest(ResourceRequestNative&)
{
}
} // namespace korva::bindings
