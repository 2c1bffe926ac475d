#pragma once

// The calls the class model makes of the collector interface, declared as the
// collector interface declares them, until that interface is part of this
// tree.

#include <cstddef>
#include <cstdint>

namespace tarvic::gc
{
using GCDescriptor = uintptr_t;

class GarbageCollector
{
public:
    static void* AllocateFixed(size_t size, GCDescriptor descriptor);
    static void FreeFixed(void* block);
    static GCDescriptor MakeDescriptorForObject(const uint64_t* bitmap, size_t bitCount);
    static GCDescriptor MakeDescriptorForString();
    static GCDescriptor MakeDescriptorForArray();
};
} // namespace tarvic::gc
