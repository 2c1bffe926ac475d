#pragma once

#include <cstdint>

class MTLBuffer;
class MTLDevice;

// A shared-storage Metal buffer (options 0): with the bytes when given, else
// uninitialised. One reference, the caller's.
MTLBuffer* NewMetalBuffer(MTLDevice& device, const void* bytes, uint64_t length);

// A Metal buffer and its mapped range; offset and length are all ones while
// nothing is mapped. Owns its buffer.
struct MetalBufferStorage
{
    static constexpr uint64_t kUnmapped = ~uint64_t(0);

    MetalBufferStorage() = default;
    MetalBufferStorage(const MetalBufferStorage&) = delete;
    MetalBufferStorage& operator=(const MetalBufferStorage&) = delete;
    ~MetalBufferStorage();

    void Init();
    // Records the range and gives the buffer's contents plus offset.
    void* Map(uint64_t offset, uint64_t length);
    void Write(const void* bytes, uint64_t offset, uint64_t length);
    // A new buffer when there is none, its length differs or forceNew is set;
    // else the bytes, when given, go to its start. Gives the buffer's length.
    uint64_t Update(MTLDevice& device, bool forceNew, const void* bytes, uint64_t length);

    MTLBuffer* buffer = nullptr;
    uint64_t mappedOffset = kUnmapped;
    uint64_t mappedLength = kUnmapped;
};
