#pragma once

#include <atomic>
#include <cstdint>

#include "Platform/Enlighten/EnlightenUpdateManager.h"

class Texture2D;

// The output atlases: every system of one scene-mapping atlas writes its two
// outputs into the same two textures at its own offset, and its albedo (RGBX)
// texture into a third. The kit's workers write the pixels and set the pending
// bytes during an update; the main thread uploads and clears them after it.

// Texture types of CreateGITexture: 3 the output slots, 4 the RGBX slot; the
// others serve the debug views.
constexpr int32_t kGITextureTypeOutput = 3;
constexpr int32_t kGITextureTypeRGBX = 4;
constexpr int32_t kGIAtlasSlots = 3;

// One per atlas hash in use (label GI).
struct SystemAtlasTextures
{
    int32_t m_Textures[kGIAtlasSlots] = {0, 0, 0}; // instance identifiers of Texture2D, 0 none
    uint8_t m_Pending[kGIAtlasSlots] = {0, 0, 0};
    // Two per system writing into the atlas, one per output.
    std::atomic<int32_t> m_ReferenceCount{1};
};

// The engine's kit system: the kit's plus its atlas record (null until its
// first output texture is set up).
class AtlasedSystem : public Enlighten::CpuSystem
{
public:
    AtlasedSystem(const Enlighten::InputWorkspace* workspace, const Enlighten::VisibilityData* visibility)
        : CpuSystem(workspace, visibility)
    {
    }

    // After a solve with new output: commit it and mark the atlas's output
    // slots for upload.
    void UpdateOutput() override;

    SystemAtlasTextures* GetAtlas() const { return m_Atlas; }
    void SetAtlas(SystemAtlasTextures* atlas) { m_Atlas = atlas; }

protected:
    // Drops the system's two references on its atlas record.
    ~AtlasedSystem() override;

private:
    SystemAtlasTextures* m_Atlas = nullptr;
};

// A width × height texture of format 4 without mipmaps, hide flags 61, zeroed
// and uploaded; types 2 and 3 are lightmaps in gamma space, the others colour
// textures in linear space; types 0, 1, 2 and 7 filter by point. Null when the
// texture cannot be made.
Texture2D* CreateGITexture(int32_t width, int32_t height, int32_t type, const char* name);

// Destroys the record's textures unless it is still referenced (then logs
// "Attempting to release atlas texture that is in use. Cannot release
// texture." and keeps them). True when they went.
bool ReleaseAtlasTextures(SystemAtlasTextures& record);
