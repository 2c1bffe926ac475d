/*
 * Creates zeroed compute buffers, binds them to kernels and draws, and holds the CPU back until
 * the GPU is done with them. Binding for writing or copying a counter stores the current command
 * buffer in the record; the wait methods later wait on that command buffer and drop it. SetCounter
 * goes through such a wait before it touches the memory.
 */
#include "Runtime/GfxDevice/metal/ComputeBufferMetal.h"

#include <cstring>
#include <string>

#include "Platform/Foundation/AutoreleasePool.h"
#include "Platform/Metal/MetalDevice.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
constexpr uint64_t kCounterBytes = 4;
} // namespace

ComputeBufferMetal::ComputeBufferMetal(MTLDevice& device, uint64_t size, bool counter, ComputeBufferID identifier)
{
    if (size == 0)
    {
        PrintConsole("Metal: compute buffer with 0 size was requested\n");
        size = 1;
    }
    // A request for 256 bytes with a counter allocates 260 and sets dataOffset to 4, so DataSize
    // gives 256 again.
    if (counter)
    {
        dataOffset = kCounterBytes;
        size += kCounterBytes;
    }
    storage.Init();
    storage.buffer = NewMetalBuffer(device, nullptr, size);
    // The record then stays without a buffer; DataSize gives 0 and SetCounter and the counter copy
    // return early.
    if (storage.buffer == nullptr)
        return;
    storage.buffer->setLabel("Compute_" + std::to_string(identifier));
    std::memset(storage.Map(0, size), 0, size);
    storage.Init();
}

uint64_t ComputeBufferMetal::DataSize() const
{
    return storage.buffer != nullptr ? storage.buffer->length() - dataOffset : 0;
}

void WaitForMetalBufferUse(ComputeBufferMetal& record, MTLCommandBuffer* commandBuffer, GfxDeviceMetal& device)
{
    // In Metal's status order, values below 2 are not committed yet, and waiting on such a command
    // buffer would never end, so the commit comes first. Clearing gpuWrite here keeps the last
    // branch from asking for a second commit.
    if (commandBuffer->status() < 2)
    {
        record.gpuWrite = false;
        device.CommitForBufferUseMetal(false);
    }
    // The status is read again because the commit above may have changed it; 4 and up are
    // finished, with or without an error.
    if (commandBuffer->status() <= 3)
        commandBuffer->waitUntilCompleted();
    if (record.gpuWrite)
    {
        device.CommitForBufferUseMetal(true);
        record.gpuWrite = false;
    }
}

void ComputeBufferMetal::WaitForWrites(GfxDeviceMetal& device)
{
    if (writer == nullptr)
        return;
    WaitForMetalBufferUse(*this, writer, device);
    // Dropped only after the wait, which still reads the command buffer's status.
    MTLAssign(writer, static_cast<MTLCommandBuffer*>(nullptr));
}

void ComputeBufferMetal::WaitForCounterUse(GfxDeviceMetal& device)
{
    if (counterUser == nullptr)
        return;
    WaitForMetalBufferUse(*this, counterUser, device);
    MTLAssign(counterUser, static_cast<MTLCommandBuffer*>(nullptr));
}

void ComputeBufferMetal::SetCounter(GfxDeviceMetal& device, uint32_t value)
{
    // Without a counter word the first 4 bytes are data, which this write would overwrite.
    if (dataOffset == 0 || storage.buffer == nullptr)
        return;
    // The value is written straight into the shared memory, so a kernel still using the counter
    // must finish first.
    WaitForCounterUse(device);
    std::memcpy(storage.buffer->contents(), &value, sizeof(value));
}

void ComputeBufferMetal::Release()
{
    MTLAssign(writer, static_cast<MTLCommandBuffer*>(nullptr));
    MTLAssign(counterUser, static_cast<MTLCommandBuffer*>(nullptr));
    MTLAssign(storage.buffer, static_cast<MTLBuffer*>(nullptr));
}

void CopyMetalBufferCounter(GfxDeviceMetal& device, ComputeBufferMetal& source, ComputeBufferMetal& destination, uint32_t offset)
{
    MTLCommandBuffer* commandBuffer = device.GetCurrentCommandBuffer();
    if (commandBuffer == nullptr || source.storage.buffer == nullptr || destination.storage.buffer == nullptr)
        return;
    // The copy stays inside the destination's data.
    if (uint64_t(offset) + kCounterBytes > destination.DataSize())
        return;
    const AutoreleasePool pool;
    MTLBlitCommandEncoder* blit = commandBuffer->blitCommandEncoder();
    if (blit == nullptr)
        return;
    blit->copyFromBuffer_sourceOffset_toBuffer_destinationOffset_size(source.storage.buffer, 0, destination.storage.buffer,
                                                                      offset + destination.dataOffset, kCounterBytes);
    // Metal allows one open encoder per command buffer, so the blit must end before another can
    // start.
    blit->endEncoding();
    destination.gpuWrite = true;
    MTLAssign(destination.writer, commandBuffer);
}

void BindComputeBufferMetal(GfxDeviceMetal& device, ComputeBufferID identifier, uint32_t index, bool written)
{
    ComputeBufferMetal* record = device.FindComputeBufferMetal(identifier);
    MTLComputeCommandEncoder* encoder = device.GetCommandState().computeEncoder;
    if (record == nullptr || encoder == nullptr)
        return;
    encoder->setBuffer_offset_atIndex(record->storage.buffer, 0, index);
    MTLCommandBuffer* current = device.GetCurrentCommandBuffer();
    if (written)
    {
        record->gpuWrite = true;
        MTLAssign(record->writer, current);
    }
    // A buffer with a counter counts as used by the GPU even when it is bound for reading, so
    // SetCounter waits for this command buffer too.
    if (record->dataOffset != 0)
    {
        record->gpuWrite = true;
        MTLAssign(record->counterUser, current);
    }
}

void BindComputeBufferToStage(GfxDeviceMetal& device, ComputeBufferID identifier, uint32_t index, int32_t stage)
{
    ComputeBufferMetal* record = device.FindComputeBufferMetal(identifier);
    MTLRenderCommandEncoder* encoder = device.GetRenderEncoder();
    if (record == nullptr || encoder == nullptr)
        return;
    if (stage == 1)
        encoder->setVertexBuffer_offset_atIndex(record->storage.buffer, record->dataOffset, index);
    else
        encoder->setFragmentBuffer_offset_atIndex(record->storage.buffer, record->dataOffset, index);
}
