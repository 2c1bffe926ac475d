#pragma once

// The internal-call map: engine bodies registered by name, resolved by the
// converted code's stubs on their first call.

#include "libtarvic/include/vm/MethodRecords.h"

namespace tarvic::vm
{
class InternalCalls
{
public:
    static void Add(const char* name, TarvicMethodPointer function);
    static TarvicMethodPointer Resolve(const char* name);
};
} // namespace tarvic::vm
