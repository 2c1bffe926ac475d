#pragma once

// What the class model's sources share beyond the public headers.

#include <cstdint>

struct TarvicType;
struct TarvicClass;
struct TarvicObject;

namespace tarvic::vm
{
// The underlying type of an enum (VALUETYPE or GENERICINST); any other type
// unchanged.
const TarvicType* ReduceEnumType(const TarvicType* type);

// The virtual-table slot of System.Object's Finalize, -1 until Object is
// initialised.
int32_t FinalizerSlot();

// A metadata constant read as the value's own type code, as a managed object:
// boxed as boxClass when that is a value type, else the reference it is. Null
// for a null constant or one that cannot be read.
TarvicObject* BoxBlobConstant(TarvicClass* boxClass, const TarvicType* valueType, const uint8_t* data);
} // namespace tarvic::vm
