#pragma once

// The metadata allocator: records made from metadata live until shutdown and
// are never freed one by one. A general pool (first region 512 KiB) and two
// pools of fixed-size blocks. It takes no lock of its own: callers hold the
// lock of the structure they build.

#include <cstddef>

namespace tarvic::vm
{
void MetadataAllocInitialize();
void MetadataAllocCleanup();
void* MetadataMalloc(size_t size);
void* MetadataCalloc(size_t count, size_t size);
// One zeroed 32-byte generic-class record.
void* MetadataAllocGenericClass();
// One zeroed 24-byte generic-method instance.
void* MetadataAllocGenericMethod();
} // namespace tarvic::vm
