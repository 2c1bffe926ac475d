/*
 * Logs the draws and render-target setups that reach a null device, in call order, and passes each
 * on to NullGfxDevice so that its own bookkeeping still runs. Tests look at the public vectors
 * directly, clear them between cases, and use Read to turn a logged buffer and offset back into
 * typed values.
 */
#pragma once

#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/NullGfxDevice.h"

// A null device that keeps every DrawBuffers call whole, and reads back what
// was written into its buffers.
class DrawRecordingDevice : public NullGfxDevice
{
public:
    struct Draw
    {
        GfxBuffer* indexBuffer;
        std::vector<VertexStreamSource> streams;
        std::vector<DrawBuffersRange> ranges;
        VertexDeclaration* declaration;
        uint32_t channels;
    };

    void DrawBuffers(GfxBuffer* indexBuffer, const VertexStreamSource* streams, int32_t streamCount, const DrawBuffersRange* ranges,
                     int32_t rangeCount, VertexDeclaration* declaration, uint32_t channelMask) override
    {
        // The streams and ranges are copied, so a logged draw stays valid after the caller's
        // arrays are gone.
        draws.push_back({indexBuffer, std::vector<VertexStreamSource>(streams, streams + streamCount),
                         std::vector<DrawBuffersRange>(ranges, ranges + rangeCount), declaration, channelMask});
        NullGfxDevice::DrawBuffers(indexBuffer, streams, streamCount, ranges, rangeCount, declaration, channelMask);
    }

    void SetRenderTargetsImpl(const RenderTargetSetup& setup) override
    {
        setups.push_back(setup);
        NullGfxDevice::SetRenderTargetsImpl(setup);
    }

    // The bytes of the buffer from the offset on.
    template <class T> std::vector<T> Read(GfxBuffer* buffer, size_t byteOffset, size_t count)
    {
        // Holds count zeros from the start, so the size of the result does not tell whether
        // anything was read.
        std::vector<T> values(count);
        if (buffer == nullptr || count == 0)
            return values;
        const void* bytes = NullGfxDevice::BeginBufferWrite(buffer, byteOffset, count * sizeof(T));
        if (bytes != nullptr)
            std::memcpy(values.data(), bytes, count * sizeof(T));
        return values;
    }

    std::vector<Draw> draws;
    std::vector<RenderTargetSetup> setups;
};
