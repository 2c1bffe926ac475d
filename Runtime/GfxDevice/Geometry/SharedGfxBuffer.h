#pragma once

#include <cstdint>

#include "Runtime/GfxDevice/Geometry/VertexChannels.h"
#include "Runtime/Utilities/ThreadSharedObject.h"

class GfxBuffer;
class VertexFormat;

// A mesh's device-side copy: its index buffer, up to four vertex-stream
// buffers with their strides and the format of the uploaded layout. The mesh
// fills it on the main thread; draws read it, on jobs and the render thread
// too, through references they hold. The buffers are released explicitly
// (ReleaseAll) before the last reference goes.
class SharedMeshRenderingData : public ThreadSharedObject
{
public:
    struct Stream
    {
        GfxBuffer* buffer = nullptr;
        uint32_t stride = 0;
    };

    SharedMeshRenderingData() = default;
    ~SharedMeshRenderingData() override {}

    // A copy holding the same buffers, strides and format (count 1).
    SharedMeshRenderingData* Clone() const;

    // On the main-thread device.
    void CreateIndexBuffer();
    void ReleaseIndexBuffer();
    void ReleaseVertexStream(int32_t stream);
    // The index buffer, the four streams, then the format.
    void ReleaseAll();

    GfxBuffer* indexBuffer = nullptr;
    Stream vertexStreams[kMaxVertexStreams];
    VertexFormat* vertexFormat = nullptr;
};

// One device buffer written every frame by one owner while work in flight may
// still read the previous contents: a writer that finds it shared takes a
// fresh buffer (copy-on-write without the copy). The last reference deletes
// the buffer on the main-thread device.
class SharedGfxBuffer : public ThreadSharedObject
{
public:
    // Owns the buffer from here on.
    explicit SharedGfxBuffer(GfxBuffer* buffer) : m_Buffer(buffer) {}
    ~SharedGfxBuffer() override;

    GfxBuffer* GetBuffer() const { return m_Buffer; }

    // The holder to write into: this one when nobody else holds it, else a new
    // holder around a new empty buffer of the same kind, the caller's reference
    // to the old one released. Store the result in place of the old holder.
    // Main thread.
    static SharedGfxBuffer* Unshare(SharedGfxBuffer* holder);

private:
    GfxBuffer* m_Buffer;
};
