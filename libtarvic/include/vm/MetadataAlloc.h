#pragma once

// The metadata allocator: records made from metadata live until shutdown and
// are never freed one by one. A general pool (first region 512 KiB) and two
// pools of fixed-size blocks. It takes no lock of its own: callers hold the
// lock of the structure they build.

#include <cstddef>
#include <cstdint>

namespace tarvic::vm
{
void MetadataAllocInitialize();
void MetadataAllocCleanup();
// Counts the clean-ups so far: what is remembered by a record's address holds
// only within one generation, since a later start-up may reuse the address.
uint32_t MetadataGeneration();
void* MetadataMalloc(size_t size);
void* MetadataCalloc(size_t count, size_t size);
// One zeroed 32-byte generic-class record.
void* MetadataAllocGenericClass();
// One zeroed 24-byte generic-method instance.
void* MetadataAllocGenericMethod();
} // namespace tarvic::vm
