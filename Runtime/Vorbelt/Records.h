#pragma once

#include <cstddef>
#include <cstring>
#include <new>

#include "Runtime/Vorbelt/Memory.h"

namespace vorbelt
{
// A value-initialised record from the allocator; a refusal is reported and
// answers null.
template <class Record> Record* NewRecord(memory::Allocator& allocator, const char* what)
{
    void* memory = allocator.Allocate(sizeof(Record), alignof(Record));
    if (memory == nullptr)
    {
        ReportCreationRefused(what);
        return nullptr;
    }
    return new (memory) Record();
}

// count zeroed elements of a trivially constructible type; null for count 0 or
// a refusal (reported).
template <class T> T* NewZeroedArray(size_t count, memory::Allocator& allocator, const char* what)
{
    if (count == 0)
        return nullptr;
    void* memory = allocator.Allocate(sizeof(T) * count, alignof(T));
    if (memory == nullptr)
    {
        ReportCreationRefused(what);
        return nullptr;
    }
    std::memset(memory, 0, sizeof(T) * count);
    return static_cast<T*>(memory);
}
} // namespace vorbelt
