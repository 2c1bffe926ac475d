#pragma once

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Utilities/ThreadSharedObject.h"

// One baked lightmap: its colour texture and its directional map.
struct LightmapPair
{
    TextureID lightmap = 0;
    TextureID directional = 0;
};

// One realtime lightmap: colour, directionality and normal textures.
struct DynamicLightmapTriple
{
    TextureID lightmap = 0;
    TextureID directionality = 0;
    TextureID normal = 0;
};

// The lightmap settings' snapshot that rendering reads while the main thread
// may change the settings: the settings unshare it (copy with the copy
// constructor) before a change, so a held snapshot never changes. The arrays
// use the global allocation operators; an empty array has no storage.
class SharedLightmapSettingsData : public ThreadSharedObject
{
public:
    // Both settings words 1, no lightmaps.
    SharedLightmapSettingsData() = default;
    // A private copy with reference count 1: every element copied into new storage.
    explicit SharedLightmapSettingsData(const SharedLightmapSettingsData& source);
    ~SharedLightmapSettingsData() override;
    SharedLightmapSettingsData& operator=(const SharedLightmapSettingsData&) = delete;

    // Replaces the arrays with copies of the given elements.
    void SetLightmaps(const LightmapPair* pairs, uint32_t count);
    void SetDynamicLightmaps(const DynamicLightmapTriple* triples, uint32_t count);

    const LightmapPair* GetLightmaps() const { return m_Lightmaps; }
    uint32_t GetLightmapCount() const { return m_LightmapCount; }
    const DynamicLightmapTriple* GetDynamicLightmaps() const { return m_DynamicLightmaps; }
    uint32_t GetDynamicLightmapCount() const { return m_DynamicLightmapCount; }

    // The first settings word: the lightmaps' mode (2 leaves directional maps unbound).
    int32_t lightmapsMode = 1;
    // The second: the directionality mode, 0 none, 1 directional, 2 with normals.
    int32_t directionalityMode = 1;

private:
    LightmapPair* m_Lightmaps = nullptr;
    uint32_t m_LightmapCount = 0;
    DynamicLightmapTriple* m_DynamicLightmaps = nullptr;
    uint32_t m_DynamicLightmapCount = 0;
};
