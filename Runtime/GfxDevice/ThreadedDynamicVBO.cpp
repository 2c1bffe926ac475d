/*
 * Stages dynamic geometry on the calling thread and sends it through the client's command stream.
 * GetChunk hands out staging memory, ReleaseChunk writes the filled part to the stream and frees
 * it, and DrawChunk then sends the draw. Stride, topology and released counts are kept in members
 * between these calls, so one chunk is handled at a time and in that order. When the client is not
 * threaded, each call goes straight to the real device's DynamicVBO.
 */
#include "Runtime/GfxDevice/ThreadedDynamicVBO.h"

#include <algorithm>

#include "Runtime/GfxDevice/GfxCommands.h"
#include "Runtime/GfxDevice/GfxDeviceClient.h"
#include "Runtime/GfxDevice/ThreadedProxies.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"

ThreadedDynamicVBO::ThreadedDynamicVBO(GfxDeviceClient& client) : m_Client(client)
{
    // Handles are numbered with the main thread's counters, wherever it is made.
    m_IsRenderThread = 0;
}

ThreadedDynamicVBO::~ThreadedDynamicVBO()
{
    FreeStaging();
}

DynamicVBO* ThreadedDynamicVBO::GetRealDynamicVBO() const
{
    GfxThreadableDevice* real = m_Client.GetRealDevice();
    return real != nullptr ? real->GetDynamicVBO() : nullptr;
}

// Assigning new arrays drops the storage itself, where clearing them could keep it. The pointers
// GetChunk put in the handle are invalid from here on.
void ThreadedDynamicVBO::FreeStaging()
{
    m_Vertices = dynamic_array<uint8_t>(MemLabel::TempAlloc);
    m_Indices = dynamic_array<uint16_t>(MemLabel::TempAlloc);
}

bool ThreadedDynamicVBO::GetChunk(uint32_t stride, uint32_t vertexCount, uint32_t indexCount, int32_t topology,
                                  DynamicVBOChunkHandle& handle)
{
    if (!m_Client.IsThreaded())
    {
        DynamicVBO* real = GetRealDynamicVBO();
        return real != nullptr && real->GetChunk(stride, vertexCount, indexCount, topology, handle);
    }
    // Kept because ReleaseChunk and DrawChunk are not given the stride or topology again.
    m_Stride = stride;
    m_Topology = topology;
    handle = NewChunkHandle();
    bool ready = true;
    if (vertexCount != 0)
    {
        // Left uninitialized because the caller is to fill it. A stride of 0 leaves the array
        // empty, so the handle gets a null pointer and the result is false.
        m_Vertices.resize_uninitialized(static_cast<size_t>(stride * vertexCount));
        handle.vertexPointer = m_Vertices.empty() ? nullptr : m_Vertices.data();
        ready = handle.vertexPointer != nullptr;
    }
    if (indexCount != 0)
    {
        m_Indices.resize_uninitialized(indexCount);
        handle.indexPointer = m_Indices.empty() ? nullptr : m_Indices.data();
        ready = ready && handle.indexPointer != nullptr;
    }
    return ready;
}

void ThreadedDynamicVBO::ReleaseChunk(const DynamicVBOChunkHandle& handle, uint32_t verticesWritten, uint32_t indicesWritten)
{
    if (!m_Client.IsThreaded())
    {
        if (DynamicVBO* real = GetRealDynamicVBO())
            real->ReleaseChunk(handle, verticesWritten, indicesWritten);
        return;
    }
    // What was staged is all there is to send.
    if (m_Stride != 0)
        verticesWritten = std::min<uint32_t>(verticesWritten, static_cast<uint32_t>(m_Vertices.size() / m_Stride));
    indicesWritten = std::min<uint32_t>(indicesWritten, static_cast<uint32_t>(m_Indices.size()));
    // Stored after clamping, so a draw without ranges matches what was sent: with 100 vertices
    // staged and 120 reported, 100 is kept.
    m_ReleasedVertices = verticesWritten;
    m_ReleasedIndices = indicesWritten;
    // Zero indices are acceptable only for a chunk that staged none, which is drawn from its
    // vertices alone.
    if (verticesWritten == 0 || (indicesWritten == 0 && !m_Indices.empty()))
    {
        FreeStaging();
        return;
    }
    ThreadedStreamBuffer& stream = m_Client.GetCurrentStream();
    // The command goes first because its counts say how many bytes follow and whether an index
    // block comes after the vertices.
    WriteGfxCommand<kGfxCommandDynamicVBOChunkRelease>(stream,
                                                       GfxCmdChunkRelease{m_Stride, verticesWritten, indicesWritten, m_Topology, handle});
    stream.WriteStreamingData(m_Vertices.data(), verticesWritten * m_Stride, 4, 4096);
    if (indicesWritten != 0)
        stream.WriteStreamingData(m_Indices.data(), indicesWritten * 2, 4, 4096);
    stream.WriteSubmitData();
    // Freed only now, since both writes above read from the staging arrays.
    FreeStaging();
}

void ThreadedDynamicVBO::DrawChunk(const DynamicVBOChunkHandle& handle, uint32_t requestedChannels, uint32_t availableChannels,
                                   VertexDeclaration* declaration, const DynamicVBODrawRange* ranges, int32_t rangeCount)
{
    if (!m_Client.IsThreaded())
    {
        // This may be null, but it is dereferenced only if a real DynamicVBO was found, which
        // requires a device.
        GfxThreadableDevice* device = m_Client.GetRealDevice();
        DynamicVBO* real = GetRealDynamicVBO();
        if (real != nullptr)
            real->DrawChunk(handle, requestedChannels, availableChannels, ResolveThreadedVertexDeclaration(declaration, *device), ranges,
                            rangeCount);
        return;
    }
    m_Client.BeforeDrawCall();
    const DynamicVBODrawRange whole = {m_Stride, 0, m_ReleasedVertices, 0, m_ReleasedIndices};
    int32_t sent = rangeCount;
    if (ranges == nullptr || rangeCount <= 0)
    {
        // The render thread draws its chunk's own default range.
        ranges = &whole;
        sent = 0;
    }
    // Only the first range is tested. Without ranges it is the whole released chunk, so a release
    // of 0 vertices ends here before any command is written.
    if (ranges[0].vertexCount == 0)
        return;
    ThreadedStreamBuffer& stream = m_Client.GetCurrentStream();
    WriteGfxCommand<kGfxCommandDynamicVBOChunkDraw>(stream,
                                                    GfxCmdChunkDraw{requestedChannels, availableChannels, declaration, handle, sent, 0});
    // The ranges follow the command only if its count is not 0, so the reader can tell from the
    // count whether to expect them.
    if (sent != 0)
    {
        const size_t bytes = sizeof(DynamicVBODrawRange) * static_cast<size_t>(sent);
        if (void* destination = ReserveGfxArray(stream, bytes, 4))
            std::memcpy(destination, ranges, bytes);
    }
    // Comes last, so that the command and its ranges are submitted together.
    stream.WriteSubmitData();
}
