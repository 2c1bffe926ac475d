#pragma once

#include <cstdint>

#include "Runtime/Objects/Object.h"
#include "Runtime/Serialize/CacheReaderBase.h"

// One stream read of an object's transfer over fuzz bytes, for the read fuzz
// entries of engine classes and script assets; a class without that read is
// skipped.
template <class Transfer>
void FuzzStreamRead(Object& object, void (*read)(Object&, Transfer&), CacheReaderBase& source, uint64_t size, uint32_t flags)
{
    if (read == nullptr)
        return;
    Transfer transfer;
    transfer.SetFlags(flags);
    transfer.GetCachedReader().InitRead(source, 0, size);
    read(object, transfer);
    transfer.GetCachedReader().End();
}
