#pragma once

// What the class model's sources share beyond the public headers.

#include <cstdint>

struct TarvicType;

namespace tarvic::vm
{
// The underlying type of an enum (VALUETYPE or GENERICINST); any other type
// unchanged.
const TarvicType* ReduceEnumType(const TarvicType* type);

// The virtual-table slot of System.Object's Finalize, -1 until Object is
// initialised.
int32_t FinalizerSlot();
} // namespace tarvic::vm
