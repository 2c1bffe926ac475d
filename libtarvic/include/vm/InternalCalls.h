#pragma once

// The internal-call map: engine bodies registered by name, resolved by the
// converted code's stubs on their first call.

#include "libtarvic/include/vm/MethodRecords.h"

namespace tarvic::vm
{
class InternalCalls
{
public:
    // Registers the body under a copy of the name ("Namespace.Class::Method",
    // or with its parameter list for one overload); the last one wins.
    static void Add(const char* name, TarvicMethodPointer function);
    // The exact name first, then the name cut at its first "("; null when
    // neither is registered.
    static TarvicMethodPointer Resolve(const char* name);
};
} // namespace tarvic::vm
