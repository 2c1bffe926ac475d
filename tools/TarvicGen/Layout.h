#pragma once

// Field layout by the runtime's sequential rule: fields in declaration order,
// each at the running size rounded up to its alignment, a derived class's
// fields right after its parent's last field.

#include <cstdint>

#include "tools/TarvicGen/Model.h"

namespace tvgen
{
// Layout of a type definition (generic definitions lay their parameters out
// as references) or of a closed generic instance.
const Layout& LayoutOf(ProgramModel& model, const TypeSig* sig);

// Size and alignment of a field of this type.
void SizeAndAlignment(ProgramModel& model, const TypeSig* type, uint32_t& size, uint32_t& alignment);

// Lays out every definition and every closed instance.
void ComputeLayouts(ProgramModel& model);

// Numbers, native integers, pointers, enums and blittable structs: values
// whose native form is their managed one. Valid once the layouts are computed.
bool IsBlittableSig(const TypeSig* sig);

// The fields of a type seen through an instance's arguments.
const TypeSig* FieldTypeOf(ProgramModel& model, const TypeSig* owner, const Field& field);
} // namespace tvgen
