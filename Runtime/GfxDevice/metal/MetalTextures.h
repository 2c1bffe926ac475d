#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <unordered_map>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class MTLDevice;
class MTLTexture;
struct MetalClasses;

// One record per TextureID that has a Metal texture: the texture (a strong
// reference, may be nil) and the sampler settings, which in this order are the
// sampler key: filter mode (0 point, 1 bilinear, 2 trilinear), wrap mode (0
// repeat, 1 clamp), anisotropy level, flags (bit 0: has mipmaps). 16 bytes.
struct MetalTextureRecord
{
    MTLTexture* texture;
    uint8_t filterMode;
    uint8_t wrapMode;
    uint8_t anisoLevel;
    uint8_t flags;
};
static_assert(sizeof(MetalTextureRecord) == 16);

// Records from 4,096-byte blocks of 255, each block ending in its trailer
// (next block, first free index, free count); a free record's first byte
// links to the next free one. Blocks go back only when the pool does.
class MetalTextureRecordPool
{
public:
    static constexpr size_t kBlockBytes = 4096;
    static constexpr int32_t kRecordsPerBlock = 255;

    MetalTextureRecordPool() = default;
    MetalTextureRecordPool(const MetalTextureRecordPool&) = delete;
    MetalTextureRecordPool& operator=(const MetalTextureRecordPool&) = delete;
    ~MetalTextureRecordPool();

    MetalTextureRecord* Allocate();
    void Free(MetalTextureRecord* record);
    int32_t BlockCount() const;

private:
    struct Block;
    Block* AddBlock();
    static bool Contains(const Block* block, const MetalTextureRecord* record);

    Block* m_First = nullptr;
    Block* m_LastAllocated = nullptr;
    Block* m_LastFreed = nullptr;
};

// The TextureID table of the Metal device: one strong reference per bound
// identifier. The thread that owns the device.
class MetalTextureTable
{
public:
    MetalTextureTable() = default;
    MetalTextureTable(const MetalTextureTable&) = delete;
    MetalTextureTable& operator=(const MetalTextureTable&) = delete;
    ~MetalTextureTable();

    void SetMetalTextureForID(TextureID id, MTLTexture* texture);
    void RemoveMetalTextureForID(TextureID id);
    MTLTexture* GetMetalTextureForID(TextureID id) const;
    MetalTextureRecord* FindRecord(TextureID id) const;
    // The pointed-to identifier (0 for a null pointer); with a texture and
    // identifier 0 a new one from createID. The pointed-to value is never
    // written: a caller wrapping a surface stores the returned identifier.
    TextureID RegisterNativeMetalTexture(const TextureID* id, MTLTexture* texture, const std::function<TextureID()>& createID);
    size_t Count() const { return m_Records.size(); }
    int32_t PoolBlockCount() const { return m_Pool.BlockCount(); }

private:
    MetalTextureRecordPool m_Pool;
    std::unordered_map<TextureID, MetalTextureRecord*> m_Records;
};

// The Metal pixel format of a texture format and the format its data is
// converted to first; pixel format 0 when Metal has none.
uint32_t TextureFormatToMetalPixelFormat(int32_t format, bool sRGB, int32_t& uploadFormat);

// One upload of any dimension (2 2D, 3 3D, 4 cube, 5 2D array, 6 cube array)
// through the table: creates the texture when the identifier has none, writes
// the levels the format's minimum size allows, converting on the CPU when the
// upload format differs. Refuses with a logged line: no Metal pixel format, a
// cube array, data shorter than the levels need.
void UploadMetalTexture(MetalTextureTable& table, MTLDevice& device, const MetalClasses& classes, TextureID id, int32_t dimension,
                        int32_t format, const uint8_t* data, size_t dataSize, size_t sliceStride, int32_t width, int32_t height,
                        int32_t depthOrCount, int32_t mipCount, int32_t colorSpace);
// Writes a rectangle of one level as given (no conversion), clipped to the level.
void UploadMetalTextureSubData2D(MetalTextureTable& table, TextureID id, const uint8_t* data, size_t dataSize, int32_t mipLevel, int32_t x,
                                 int32_t y, int32_t width, int32_t height, int32_t format);
