#pragma once

// The resource request as native code would see it: the operation pointer, the
// path and the type. Its type field is a reference that has no native form, so
// both conversions refuse with a MarshalDirectiveException; the clean-up has
// nothing to free.

#include <cstdint>

struct KorvaEngine_ResourceRequest;

namespace korva::bindings
{
struct ResourceRequestNative
{
    intptr_t operation;
    char* path;
    void* type;
};

// Both raise "Cannot marshal field 'm_Type' of type 'ResourceRequest': ..."
// and write nothing.
[[noreturn]] void ResourceRequestToNative(const KorvaEngine_ResourceRequest* managed, ResourceRequestNative& native);
[[noreturn]] void ResourceRequestFromNative(const ResourceRequestNative& native, KorvaEngine_ResourceRequest* managed);
void CleanUpResourceRequest(ResourceRequestNative& native);
} // namespace korva::bindings
