#pragma once

// The shared form of a type-argument list, under which converted generic code
// serves several instantiations: reference types become System.Object; with
// value-type sharing, enums become their underlying type, Boolean Byte and
// Char UInt16; value-type generic instances are shared argument by argument.

struct TarvicGenericInst;

namespace tarvic::vm
{
const TarvicGenericInst* SharedGenericInst(const TarvicGenericInst* inst, bool valueTypeSharing);
} // namespace tarvic::vm
