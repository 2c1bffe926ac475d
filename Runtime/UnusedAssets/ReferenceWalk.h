#pragma once

#include <cstdint>

class Object;
class PPtrRemapTransfer;
struct ClassRecord;

// An object's own reference walk: hands every object reference the class stores
// to the transfer's functor. Object does not carry its transfer operations: a
// class is walked with the reference remap of its registered transfers
// (ObjectTransfers.h), and a class that walks its references otherwise
// registers its walk here by class identifier (ReferenceWalkOf<T> makes it for
// a class with a Transfer template), which comes first. A class with neither
// is walked with the entry of its nearest base that has one; with none at all
// it holds no references. Registered during start-up on the main thread, read
// by the collection on the main thread.
using ReferenceWalkFunction = void (*)(Object& object, PPtrRemapTransfer& transfer);

// A later registration of the same class replaces the earlier one; null
// unregisters.
void RegisterReferenceWalk(int32_t classID, ReferenceWalkFunction function);
void UnregisterReferenceWalk(int32_t classID);
// The walk of the class or of its nearest base that has one; null when none.
ReferenceWalkFunction FindReferenceWalk(const ClassRecord& record);
// Runs the object's walk; does nothing for a class without one.
void TransferRemapPPtrs(Object& object, PPtrRemapTransfer& transfer);

// The walk of a class T derived from Object with a
// `template<class TransferFunction> void Transfer(TransferFunction&)`.
// PPtrRemapTransfer.h must be included where Get is instantiated.
template <class T> struct ReferenceWalkOf
{
    static void Run(Object& object, PPtrRemapTransfer& transfer) { static_cast<T&>(object).Transfer(transfer); }
    static ReferenceWalkFunction Get() { return &Run; }
};
