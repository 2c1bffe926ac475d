#pragma once

#include <cstdint>
#include <list>
#include <map>

#include "Runtime/Objects/Object.h"

class RenderTexture;

// Hands out short-lived render textures and takes them back, so that one with
// the same descriptor is reused rather than created again. Free textures wait
// oldest first and go when unused for more frames than the collection allows.
// One pool per process; main thread, no locks.
class RenderTexturePool
{
public:
    // Request flags.
    static constexpr uint32_t kCube = 1u << 0;
    static constexpr uint32_t kContentsNotNeeded = 1u << 1;
    static constexpr uint32_t kSharedDepth = 1u << 2;

    struct Descriptor
    {
        int32_t depthFormat = 0;
        int32_t colorFormat = 0;
        int32_t dimension = 2;
        bool sRGB = false;
        int32_t vrUsage = 0;
        int32_t antiAliasing = 1;
        bool sharedDepth = false;
        int32_t width = 0;
        int32_t height = 0;
        bool operator==(const Descriptor&) const = default;
    };
    struct FreeEntry
    {
        int32_t releaseFrame = 0;
        InstanceID texture = 0;
        Descriptor descriptor;
    };

    // A side below 1 makes both sides camera-relative: -n is the current
    // camera's size over n, 0 (or a positive side beside one below 1) its size.
    // Colour-space mode 1 is linear (never sRGB). Null without a message for an
    // invalid anti-aliasing, cube size, or a camera-relative size without a
    // current camera.
    RenderTexture* GetTempBuffer(int32_t width, int32_t height, int32_t depthFormat, int32_t colorFormat, uint32_t flags,
                                 int32_t colorSpaceMode, int32_t vrUsage, int32_t antiAliasing);
    void ReleaseTempBuffer(RenderTexture* texture);
    // Destroys the free textures older than the age; 0 frees every one.
    void GarbageCollect(int32_t maximumAge);
    void ReleaseAll();
    static bool EntryMatches(const FreeEntry& entry, const Descriptor& descriptor);

    int32_t GetFreeCount() const { return static_cast<int32_t>(m_Free.size()); }
    int32_t GetTakenCount() const { return static_cast<int32_t>(m_Taken.size()); }

private:
    std::list<FreeEntry> m_Free;
    std::map<InstanceID, Descriptor> m_Taken;
    int32_t m_NameCounter = 0;
    int32_t m_FrameCounter = 0;
};

// Null before TemporaryRenderTexturePool::Create and after Destroy.
RenderTexturePool* GetRenderTexturePool();

namespace TemporaryRenderTexturePool
{
void Create();
// Frees the pool's records; the textures are left to ReleaseAll.
void Destroy();
} // namespace TemporaryRenderTexturePool
