#pragma once

#include <cstdint>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/GfxDevice/Geometry/DynamicVBO.h"

class GfxDeviceClient;

// The threaded client's dynamic geometry: chunks are written into main-thread
// staging memory, shipped to the render thread when released (code 10116)
// and drawn there (10117) through the real device's DynamicVBO, which repeats
// the chunk protocol. Unthreaded, every operation goes straight to the real
// device's DynamicVBO. Main thread only; its handles are the main thread's.
class ThreadedDynamicVBO final : public DynamicVBO
{
public:
    explicit ThreadedDynamicVBO(GfxDeviceClient& client);
    ~ThreadedDynamicVBO() override;

    bool GetChunk(uint32_t stride, uint32_t vertexCount, uint32_t indexCount, int32_t topology, DynamicVBOChunkHandle& handle) override;
    void ReleaseChunk(const DynamicVBOChunkHandle& handle, uint32_t verticesWritten, uint32_t indicesWritten) override;
    void DrawChunk(const DynamicVBOChunkHandle& handle, uint32_t requestedChannels, uint32_t availableChannels,
                   VertexDeclaration* declaration, const DynamicVBODrawRange* ranges, int32_t rangeCount) override;

    bool HasStaging() const { return !m_Vertices.empty() || !m_Indices.empty(); }

protected:
    // Never used: the real device's DynamicVBO owns the memory.
    void* AllocateVertexMemory(DynamicVBOChunk&, uint32_t) override { return nullptr; }
    uint16_t* AllocateIndexMemory(DynamicVBOChunk&, uint32_t) override { return nullptr; }
    void DrawChunkBuffers(const DynamicVBOChunk&, uint32_t, uint32_t, uint32_t, VertexDeclaration*, DrawBuffersRange*, int32_t) override {}
    void FinishChunkWrite(DynamicVBOChunk&, uint32_t, uint32_t) override {}

private:
    DynamicVBO* GetRealDynamicVBO() const;
    void FreeStaging();

    GfxDeviceClient& m_Client;
    dynamic_array<uint8_t> m_Vertices{MemLabel::TempAlloc};
    dynamic_array<uint16_t> m_Indices{MemLabel::TempAlloc};
    uint32_t m_ReleasedVertices = 0;
    uint32_t m_ReleasedIndices = 0;
    uint32_t m_Stride = 0;
    int32_t m_Topology = 0;
};
