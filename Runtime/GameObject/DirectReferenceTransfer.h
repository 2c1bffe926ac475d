#pragma once

#include <cstdint>

#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Serialize/TransferFlags.h"

// References held as object pointers (a game object's components, a component's
// game object, a transform's father and children) are stored as PPtr<T>: written
// as the pointer's identifier, and turned back into a pointer after a read or an
// applied remap. A read of file identifiers on the loading thread resolves through
// the persistent manager's locks.
template <class T> T* ResolveDirectReference(InstanceID instanceID, bool threaded)
{
    Object* object = instanceID != 0 ? InstanceIDToObject(instanceID, threaded) : nullptr;
    return object != nullptr && object->IsDerivedFrom(T::GetClassRecordStatic()) ? static_cast<T*>(object) : nullptr;
}

template <class TransferFunction> bool IsThreadedReferenceRead(const TransferFunction& transfer)
{
    const uint32_t flags = transfer.GetFlags();
    return (flags & kTransferFileIdentifiers) != 0 && (flags & kTransferLoadingThread) != 0;
}

template <class T, class TransferFunction>
void TransferDirectReference(TransferFunction& transfer, T*& pointer, const char* name, uint32_t metaFlags)
{
    const InstanceID before = pointer != nullptr ? pointer->GetInstanceID() : 0;
    PPtr<T> reference(before);
    transfer.Transfer(reference, name, metaFlags);
    if constexpr (TransferFunction::kIsWriting)
        return;
    const InstanceID after = reference.GetInstanceID();
    // Describing the type changes nothing; a remap changes what it answered.
    if (!TransferFunction::kIsReading && after == before)
        return;
    pointer = ResolveDirectReference<T>(after, TransferFunction::kIsReading && IsThreadedReferenceRead(transfer));
}
