#pragma once

#include <array>
#include <cstdint>
#include <map>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class MTLDevice;
class MTLSamplerState;
class MetalTextureTable;
struct MetalClasses;
struct MetalCommandState;
struct MetalTextureRecord;

// One sampler state per distinct sampler key (filter, wrap, anisotropy,
// flags), kept for the device's lifetime. The thread that owns the device.
class MetalSamplerCache
{
public:
    MetalSamplerCache(MTLDevice* device, const MetalClasses& classes) : m_Device(device), m_Classes(classes) {}
    MetalSamplerCache(const MetalSamplerCache&) = delete;
    MetalSamplerCache& operator=(const MetalSamplerCache&) = delete;
    ~MetalSamplerCache() { Clear(); }

    void Clear();
    size_t Count() const { return m_States.size(); }

private:
    friend MTLSamplerState* GetMetalSamplerState(MetalSamplerCache& cache, const MetalTextureRecord& record);
    MTLDevice* m_Device;
    const MetalClasses& m_Classes;
    std::map<std::array<uint8_t, 4>, MTLSamplerState*> m_States;
};

// The state of the record's key (autoreleased). Filter modes above 2 count as
// 2, wrap modes above 1 as 1.
MTLSamplerState* GetMetalSamplerState(MetalSamplerCache& cache, const MetalTextureRecord& record);
// Writes the settings into the identifier's record; no record, nothing.
void SetMetalTextureParams(MetalTextureTable& table, TextureID id, int32_t filterMode, int32_t wrapMode, int32_t anisoLevel,
                           bool hasMipmaps);
// Binds texture and sampler: stage 2 fragment, 1 vertex, 0 compute (the
// sampler at the texture's index); other stages bind nothing. False when the
// identifier has no record.
bool BindMetalTexture(MetalSamplerCache& cache, const MetalTextureTable& table, MetalCommandState& state, int32_t stage,
                      int32_t textureIndex, int32_t samplerIndex, TextureID id);

// The bound texture of each stage 0 to 5 and index 0 to 31 and the dirty
// flag that makes the next bindings ignore it.
struct MetalBoundTextures
{
    static constexpr int32_t kStages = 6;
    static constexpr int32_t kIndices = 32;
    TextureID ids[kStages][kIndices] = {};
    bool dirty = true;
};

// One binding: texture index, sampler index, identifier.
struct MetalTextureBinding
{
    int32_t textureIndex;
    int32_t samplerIndex;
    TextureID texture;
};
// Binds what changed (everything while dirty) and records what bound; an
// index outside 0–31 is refused with "Metal: texture index %d is out of range".
void SetMetalTextures(MetalBoundTextures& bound, MetalSamplerCache& cache, const MetalTextureTable& table, MetalCommandState& state,
                      int32_t stage, int32_t count, const MetalTextureBinding* bindings);
