/*
 * Allocates, maps and refills one Metal buffer through its CPU-visible contents. Update chooses
 * between a fresh allocation and a copy into the existing buffer, and it has to run before Map or
 * Write, which dereference the buffer. A range recorded by Map stays until Init clears it, whereas
 * Write clears its own before returning.
 */
#include "Runtime/GfxDevice/metal/MetalBufferStorage.h"

#include <cstring>

#include "Platform/Metal/MetalDevice.h"

MTLBuffer* NewMetalBuffer(MTLDevice& device, const void* bytes, uint64_t length)
{
    if (bytes != nullptr)
        return device.newBufferWithBytes_length_options(bytes, length, 0);
    return device.newBufferWithLength_options(length, 0);
}

MetalBufferStorage::~MetalBufferStorage()
{
    MTLRelease(buffer);
}

void MetalBufferStorage::Init()
{
    mappedOffset = kUnmapped;
    mappedLength = kUnmapped;
}

void* MetalBufferStorage::Map(uint64_t offset, uint64_t length)
{
    mappedOffset = offset;
    mappedLength = length;
    return static_cast<uint8_t*>(buffer->contents()) + offset;
}

void MetalBufferStorage::Write(const void* bytes, uint64_t offset, uint64_t length)
{
    mappedOffset = offset;
    mappedLength = length;
    if (length != 0)
        std::memcpy(static_cast<uint8_t*>(buffer->contents()) + offset, bytes, static_cast<size_t>(length));
    Init();
}

uint64_t MetalBufferStorage::Update(MTLDevice& device, bool forceNew, const void* bytes, uint64_t length)
{
    // Any change of length reallocates, even a smaller one: a 256-byte buffer updated with 128
    // bytes is replaced, not partly filled.
    if (buffer == nullptr || buffer->length() != length || forceNew)
    {
        MTLRelease(buffer);
        buffer = NewMetalBuffer(device, bytes, length);
    }
    else if (bytes != nullptr && length != 0)
        std::memcpy(buffer->contents(), bytes, static_cast<size_t>(length));
    return buffer->length();
}
