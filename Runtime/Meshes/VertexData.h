#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/GfxDevice/Geometry/VertexChannels.h"
#include "Runtime/Serialize/SerializeTraits.h"

// One stream of interleaved channels inside a vertex data block.
struct StreamInfo
{
    uint32_t channelMask = 0;
    // Byte offset of the stream's first vertex in the block.
    uint32_t offset = 0;
    // Bytes per vertex; 0 for an empty stream.
    uint8_t stride = 0;
};

// The stored form of one channel: four bytes named as files name them.
struct StoredChannelInfo
{
    static const char* GetTypeString() { return "ChannelInfo"; }

    uint8_t stream = 0;
    uint8_t offset = 0;
    uint8_t format = 0;
    uint8_t dimension = 0;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        KORVA_TRANSFER(stream);
        KORVA_TRANSFER(offset);
        KORVA_TRANSFER(format);
        KORVA_TRANSFER(dimension);
    }
};

// A pointer to one channel of one vertex and the step to the next vertex.
struct StrideIterator
{
    uint8_t* pointer = nullptr;
    uint32_t stride = 0;
};

// The vertices of a mesh: which of the eight channels exist, their formats,
// how they are packed into up to four interleaved streams, and the one block
// holding all streams. Layout rule: streams in stream order, each non-empty
// one starting at a multiple of 16, no padding after the last. The block is
// dataSize + 16 bytes (label VertexData, alignment 32), so vector code may read
// 16 bytes at the last component. Layout arithmetic runs in 64 bits; a layout
// past 2^31 - 1 bytes is refused and leaves the vertex data empty.
// One thread at a time; meshes share it read-only through their shared data.
class VertexData
{
public:
    VertexData() = default;
    // A copy holding the given channels of source in source's stream masks and
    // formats: byte for byte when the sizes agree, else converted.
    VertexData(const VertexData& source, uint32_t channels);
    ~VertexData();
    VertexData(const VertexData&) = delete;
    VertexData& operator=(const VertexData&) = delete;

    // Recomputes the layout without touching the block. False (and the vertex
    // data emptied) for a layout too large.
    bool UpdateStreams(uint32_t vertexCount, uint32_t addChannels, uint32_t removeChannels, const uint32_t streamMasks[kMaxVertexStreams],
                       const ChannelFormat formats[kShaderChannelCount]);
    // No vertices, laid out as source is: what a resize of an empty vertex
    // data to zero vertices with source's formats and stream masks gives,
    // without laying the streams out again.
    void ResetToEmptyLayoutOf(const VertexData& source);
    // A new layout and a block keeping the old contents of the channels present
    // before and after; in place when only the count changes.
    bool Resize(uint32_t vertexCount, uint32_t addChannels, uint32_t removeChannels, const uint32_t streamMasks[kMaxVertexStreams],
                const ChannelFormat formats[kShaderChannelCount]);
    // Frees the block, keeping the layout and the count.
    void Deallocate();
    void Swap(VertexData& other);

    void GetChannelFormats(ChannelFormat out[kShaderChannelCount]) const;
    void GetStreamMasks(uint32_t out[kMaxVertexStreams]) const;

    // Zeroes the channels of the mask in the vertices given, the colour bytes
    // set to 0xFF (opaque white in the Color format).
    void FillNewVertices(uint32_t firstVertex, uint32_t count, uint32_t channelMask);
    // Byte-swaps every Float and Float16 component (files of the other order).
    void SwapEndianness();

    StrideIterator MakeChannelIterator(int32_t channel, uint32_t firstVertex) const
    {
        uint8_t* pointer = GetChannelPointer(channel);
        if (pointer == nullptr)
            return {nullptr, 1};
        const uint32_t stride = GetChannelStride(channel);
        return {pointer + static_cast<size_t>(firstVertex) * stride, stride};
    }

    uint32_t GetChannelMask() const { return m_CurrentChannels; }
    bool HasChannel(int32_t channel) const { return (m_CurrentChannels & (1u << channel)) != 0; }
    uint32_t GetVertexCount() const { return m_VertexCount; }
    uint32_t GetDataSize() const { return m_DataSize; }
    uint64_t GetVertexSize() const { return m_VertexSize; }
    bool IsBatchable() const { return m_Batchable != 0; }
    uint8_t* GetData() { return m_Data; }
    const uint8_t* GetData() const { return m_Data; }
    const ChannelInfo& GetChannel(int32_t channel) const { return m_Channels.channels[channel]; }
    const VertexChannelLayout& GetChannels() const { return m_Channels; }
    const StreamInfo& GetStream(int32_t stream) const { return m_Streams[stream]; }
    // The channel's first byte in vertex 0; null without a block or channel.
    uint8_t* GetChannelPointer(int32_t channel) const
    {
        if (m_Data == nullptr || channel < 0 || channel >= kShaderChannelCount || !HasChannel(channel))
            return nullptr;
        const ChannelInfo& info = m_Channels.channels[channel];
        return m_Data + m_Streams[info.stream].offset + info.offset;
    }
    uint32_t GetChannelStride(int32_t channel) const { return m_Streams[m_Channels.channels[channel].stream].stride; }

    // The stored form: "m_CurrentChannels", "m_VertexCount", "m_Channels",
    // "m_DataSize". Reading rebuilds the layout from the stored channels (the
    // 0- and 6-channel forms of older files converted) and never trusts the
    // stored offsets; a channel of an unknown format, a dimension above 4 or a
    // stream above 3, or a size other than the layout's, leaves it empty.
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
    static const char* GetTypeString() { return "VertexData"; }
    // Whether the last read refused the stored channels or block size (the
    // vertex data was left empty); clears the mark.
    bool TakeReadRefusal()
    {
        const bool refused = m_ReadRefused;
        m_ReadRefused = false;
        return refused;
    }

    // Builds a view over caller memory (single-channel streams).
    friend class SingleChannelStreamInfo;

private:
    void FreeBlock();
    bool AllocateBlock(uint64_t dataSize);
    void FillStoredChannels(StoredChannelInfo out[kShaderChannelCount]) const;
    void ApplyStoredLayout(uint32_t storedMask, uint32_t vertexCount, const StoredChannelInfo* stored, size_t storedCount);
    // The stored bytes: a block of the stored size, at least the layout's.
    uint8_t* PrepareStoredBlock(uint32_t storedSize);

    VertexChannelLayout m_Channels = {};
    StreamInfo m_Streams[kMaxVertexStreams];
    uint64_t m_VertexSize = 0;
    uint8_t* m_Data = nullptr;
    uint32_t m_CurrentChannels = 0;
    uint32_t m_VertexCount = 0;
    uint32_t m_DataSize = 0;
    uint8_t m_Batchable = 1;
    // A view over caller memory does not free it.
    bool m_OwnsData = true;
    bool m_ReadRefused = false;
};

// A vertex data view over caller memory holding one channel in stream 0 at
// offset 0, to read or write one channel of a mesh as a plain array with
// ConvertVertexChannels.
class SingleChannelStreamInfo
{
public:
    SingleChannelStreamInfo() = default;
    void Clear();
    void Init(void* data, uint32_t vertexCount, int32_t channel, ChannelFormat format);
    VertexData& Get() { return m_View; }

private:
    VertexData m_View;
};

// Copies and converts the channels of the mask from one layout to another,
// vertexCount vertices. Unsupported pairs log "Unsupported conversion of vertex
// formats" and leave that channel as it was.
void ConvertVertexFormats(uint32_t vertexCount, uint32_t channelMask, const StreamInfo srcStreams[kMaxVertexStreams],
                          const VertexChannelLayout& srcChannels, const uint8_t* srcData, const StreamInfo dstStreams[kMaxVertexStreams],
                          const VertexChannelLayout& dstChannels, uint8_t* dstData);
void ConvertVertexChannels(uint32_t vertexCount, uint32_t channelMask, const VertexData& source, VertexData& destination);

// Converts the channel into count elements of the format at out; a missing
// channel leaves the zeros written first.
void ReadVertexChannel(const VertexData& vertices, int32_t channel, ChannelFormat format, void* out);

// Position, normal and tangent (when present) are Float and the texture
// coordinates take a multiple of 4 bytes: dynamic batching takes the mesh.
bool IsVertexLayoutBatchable(const VertexData& vertexData);

template <class TransferFunction> void VertexData::Transfer(TransferFunction& transfer)
{
    uint32_t channelMask = m_CurrentChannels;
    uint32_t vertexCount = m_VertexCount;
    transfer.Transfer(channelMask, "m_CurrentChannels");
    transfer.Transfer(vertexCount, "m_VertexCount");
    dynamic_array<StoredChannelInfo> channels(MemLabel::TempAlloc);
    if constexpr (TransferFunction::kIsWriting)
    {
        channels.resize(kShaderChannelCount);
        FillStoredChannels(channels.data());
    }
    transfer.Transfer(channels, "m_Channels");
    if constexpr (TransferFunction::kIsReading)
        ApplyStoredLayout(channelMask, vertexCount, channels.data(), channels.size());

    int32_t size = m_Data != nullptr ? static_cast<int32_t>(m_DataSize) : 0;
    transfer.TransferTypeless(&size, "m_DataSize");
    if constexpr (TransferFunction::kIsReading)
    {
        uint8_t* block = PrepareStoredBlock(static_cast<uint32_t>(size > 0 ? size : 0));
        if (block != nullptr)
            transfer.TransferTypelessData(static_cast<uint32_t>(size), block);
    }
    else
    {
        transfer.TransferTypelessData(static_cast<uint32_t>(size), m_Data);
    }
    transfer.Align();
}
