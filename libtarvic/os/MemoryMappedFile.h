#pragma once

#include <cstddef>
#include <cstdint>

namespace tarvic::os
{
struct FileHandle;

// Read-only, private views of files. The length of every view is recorded
// under its address, so an unmap may leave the length to the record.
class MemoryMappedFile
{
public:
    // A length of 0 maps the whole file; null on failure.
    static void* Map(FileHandle* file, size_t length = 0, size_t offset = 0);
    // A length of 0 unmaps the length recorded for the address.
    static void Unmap(void* address, size_t length = 0);
};
} // namespace tarvic::os
