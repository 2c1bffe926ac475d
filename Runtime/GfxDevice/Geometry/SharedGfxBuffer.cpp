/*
 * Manages the lifetime of device buffers behind reference-counted objects. The mesh data gives up
 * its buffers through explicit release calls, while SharedGfxBuffer deletes its one buffer in its
 * destructor.
 */
#include "Runtime/GfxDevice/Geometry/SharedGfxBuffer.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"

SharedMeshRenderingData* SharedMeshRenderingData::Clone() const
{
    // Only pointers are copied, so both objects name the same device buffers; deleting them
    // through one leaves the other's pointers dangling.
    SharedMeshRenderingData* copy = new SharedMeshRenderingData();
    copy->indexBuffer = indexBuffer;
    for (int32_t stream = 0; stream < kMaxVertexStreams; ++stream)
        copy->vertexStreams[stream] = vertexStreams[stream];
    copy->vertexFormat = vertexFormat;
    return copy;
}

void SharedMeshRenderingData::CreateIndexBuffer()
{
    indexBuffer = GetGfxDevice().CreateIndexBuffer();
}

void SharedMeshRenderingData::ReleaseIndexBuffer()
{
    if (indexBuffer == nullptr)
        return;
    GetGfxDevice().DeleteBuffer(indexBuffer);
    indexBuffer = nullptr;
}

void SharedMeshRenderingData::ReleaseVertexStream(int32_t stream)
{
    Stream& entry = vertexStreams[stream];
    if (entry.buffer == nullptr)
        return;
    GetGfxDevice().DeleteBuffer(entry.buffer);
    entry.buffer = nullptr;
    entry.stride = 0;
}

void SharedMeshRenderingData::ReleaseAll()
{
    ReleaseIndexBuffer();
    for (int32_t stream = 0; stream < kMaxVertexStreams; ++stream)
        ReleaseVertexStream(stream);
    vertexFormat = nullptr;
}

SharedGfxBuffer::~SharedGfxBuffer()
{
    // The last reference can outlive the device, so the device is fetched only if it still exists.
    if (m_Buffer != nullptr && IsGfxDevice())
        GetGfxDevice().DeleteBuffer(m_Buffer);
}

SharedGfxBuffer* SharedGfxBuffer::Unshare(SharedGfxBuffer* holder)
{
    // Null comes back as null. A count of 1 means the caller's reference is the sole one, so
    // writing in place disturbs nobody.
    if (holder == nullptr || holder->GetRefCount() == 1)
        return holder;
    GfxDevice& device = GetGfxDevice();
    const bool index = holder->m_Buffer != nullptr && holder->m_Buffer->GetKind() == GfxBuffer::Kind::Index;
    SharedGfxBuffer* fresh = new SharedGfxBuffer(index ? device.CreateIndexBuffer() : device.CreateVertexBuffer());
    // Comes last because it may destroy the old holder, whose buffer kind is read above.
    holder->Release();
    return fresh;
}
