/*
 * Copies the pixels drawn so far into pooled render textures and binds them under a shader
 * property id. A grab pass arrives through the installed hooks: without a cache it obtains and
 * fills a texture at once, with one it copies on demand into a surface that Prepare looked up
 * earlier. Both routes get their textures from GetGrabPassTexture, which records them in
 * s_GrabTextures until ReleaseGrabPassTextures hands them back. Prepare must therefore precede a
 * cached application, and the release must follow the last use, because cache entries keep bare
 * surface pointers.
 */
#include "Runtime/Shaders/GrabPasses/GrabPasses.h"

#include <algorithm>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Geometry/Rectf.h"
#include "Runtime/Geometry/Viewport.h"
#include "Runtime/Shaders/Core/FastPropertyName.h"
#include "Runtime/Shaders/Quenlar/QuenlarHooks.h"
#include "Runtime/Shaders/Quenlar/QuenlarPass.h"
#include "Runtime/Shaders/Quenlar/ShaderKeywords.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/RenderTexturePool.h"

namespace
{
// Render texture formats: the device's default colour and HDR formats.
constexpr int32_t kGrabFormatDefault = 7;
constexpr int32_t kGrabFormatDefaultHDR = 9;
constexpr int32_t kBilinear = 1;

// Queued at static initialisation; every registry start resolves it again.
struct DefaultGrabName : FastPropertyName
{
    DefaultGrabName() { Init("_GrabTexture"); }
};
DefaultGrabName s_DefaultGrabName;

// A null texture records a name whose creation failed; the next request for that name tries again
// in the same entry.
struct NamedGrabTexture
{
    int32_t name;
    RenderTexture* texture;
};

// The current camera's grab textures, emptied when it finishes rendering.
struct CameraGrabTextures
{
    RenderTexture* unnamed = nullptr;
    dynamic_array<NamedGrabTexture> named{MemLabel::Shader};
};
CameraGrabTextures s_GrabTextures;

// Does nothing for a null texture or without a pool, so callers can pass an empty slot unchecked.
void ReleaseToPool(RenderTexture* texture)
{
    RenderTexturePool* pool = GetRenderTexturePool();
    if (texture != nullptr && pool != nullptr)
        pool->ReleaseTempBuffer(texture);
}

// Only the width and height, rect[2] and rect[3], count here; the position matters to the copy
// alone.
RenderTexture* NewGrabTexture(const Camera& camera, const int32_t rect[4])
{
    RenderTexturePool* pool = GetRenderTexturePool();
    if (pool == nullptr)
        return nullptr;
    const int32_t format = camera.IsUsingHDR() ? kGrabFormatDefaultHDR : kGrabFormatDefault;
    RenderTexture* texture = pool->GetTempBuffer(rect[2], rect[3], 0, format, 0, 0, 0, 1);
    if (texture != nullptr)
        texture->SetName("GrabPass Temp");
    return texture;
}

// Reads the index at each call, since a registry start resolves the default name again and a kept
// copy could go stale.
int32_t ResolveGrabName(int32_t grabName)
{
    return grabName == -1 ? s_DefaultGrabName.index : grabName;
}

// A multisampled texture is copied into through its resolve surface: antialiasing 4 picks that
// one, 1 the colour surface.
RenderSurfaceBase* GrabSurfaceOf(const RenderTexture& texture)
{
    return texture.GetAntiAliasing() > 1 ? texture.GetResolveSurface() : texture.GetColorSurface();
}

class InstalledGrabPassHooks : public Quenlar::GrabPassHooks
{
public:
    // The target arrives untyped and const, yet a cached grab writes kFilled into its entry.
    // Whoever passes it must supply a GrabPassTextureCache that was not itself declared const.
    void ApplyGrab(Quenlar::Pass& pass, const void* grabTarget, ShaderPassContext& context) override
    {
        if (grabTarget != nullptr)
            Quenlar::Pass::ApplyCachedGrabPass(pass.m_GrabTextureName, context,
                                               *static_cast<GrabPassTextureCache*>(const_cast<void*>(grabTarget)));
        else
            Quenlar::Pass::ApplyGrabPassNow(pass.m_GrabTextureName, context);
    }
    // The leading :: picks the free function; without it the method would call itself endlessly.
    void ForgetGrabPassTextures() override { ::ForgetGrabPassTextures(); }
};
InstalledGrabPassHooks s_Hooks;
} // namespace

int32_t GetDefaultGrabTextureName()
{
    return s_DefaultGrabName.index;
}

void GetGrabPassRect(const Camera& camera, int32_t rect[4])
{
    if (const RenderTexture* active = RenderTexture::GetActive(0))
    {
        rect[0] = 0;
        rect[1] = 0;
        rect[2] = active->GetWidth();
        rect[3] = active->GetHeight();
        return;
    }
    RectfToViewport(camera.GetPixelRect(), rect);
}

RenderTexture* GetGrabPassTexture(const Camera& camera, int32_t name, bool isDefaultName, bool grabNow, bool& existed)
{
    int32_t rect[4];
    GetGrabPassRect(camera, rect);
    existed = false;
    RenderTexture* texture = nullptr;
    if (isDefaultName)
    {
        // Returning the old texture before asking for another keeps a repeated default grab at one
        // taken texture instead of one per application.
        ReleaseToPool(s_GrabTextures.unnamed);
        s_GrabTextures.unnamed = nullptr;
        texture = NewGrabTexture(camera, rect);
        s_GrabTextures.unnamed = texture;
    }
    else
    {
        NamedGrabTexture* entry = nullptr;
        for (NamedGrabTexture& named : s_GrabTextures.named)
        {
            if (named.name == name)
            {
                entry = &named;
                break;
            }
        }
        if (entry != nullptr && entry->texture != nullptr)
        {
            // Leaves before Create and GrabPixels, so a repeated named grab is not copied again
            // even when grabNow is set.
            existed = true;
            return entry->texture;
        }
        texture = NewGrabTexture(camera, rect);
        if (entry != nullptr)
            entry->texture = texture;
        else
            s_GrabTextures.named.push_back({name, texture});
    }
    if (texture == nullptr)
        return nullptr;
    // The texture has to be created before the copy below, and before Prepare asks it for a
    // surface.
    texture->Create();
    texture->SetTexelSizeYSign(0);
    if (grabNow)
        texture->GrabPixels(rect[0], rect[1], rect[2], rect[3]);
    texture->SetFilterMode(kBilinear);
    return texture;
}

void Quenlar::Pass::ApplyGrabPassNow(int32_t grabName, ShaderPassContext& context)
{
    const Camera* camera = GetRenderManager().GetCurrentCamera();
    if (camera == nullptr)
        return;
    // A pass naming "_GrabTexture" itself is a named grab; only -1 is the default.
    const int32_t name = ResolveGrabName(grabName);
    bool existed = false;
    // A named texture that already existed is still bound here; only its copy is skipped.
    if (RenderTexture* texture = GetGrabPassTexture(*camera, name, grabName == -1, true, existed))
        texture->ApplyToPropertySheet(name, context.properties);
}

void Quenlar::Pass::ApplyCachedGrabPass(int32_t grabName, ShaderPassContext& context, GrabPassTextureCache& cache)
{
    const int32_t name = ResolveGrabName(grabName);
    GrabPassTextureCache::Entry* entry = cache.Find(name);
    if (entry == nullptr)
        return;
    // The test passes over the copy only for flags of exactly 2, a named grab already filled. A
    // default entry goes from 1 to 3 after its first copy, still differs from 2, and so copies at
    // each application.
    if ((entry->flags & (GrabPassTextureCache::kDefaultName | GrabPassTextureCache::kFilled)) != GrabPassTextureCache::kFilled)
    {
        GrabIntoRenderSurfaceWithStats(entry->surface, nullptr, entry->rect[0], entry->rect[1], entry->rect[2], entry->rect[3]);
        entry->flags |= GrabPassTextureCache::kFilled;
    }
    context.properties.CopyTextureFrom(name, entry->sheet);
}

GrabPassTextureCache::GrabPassTextureCache(MemoryLabel label) : m_Label(label)
{
}

// The map owns its entries through raw pointers, so they are deleted here with the label they were
// allocated under.
GrabPassTextureCache::~GrabPassTextureCache()
{
    // The textures are the camera's; only the entries go.
    for (auto& [name, entry] : m_Entries)
        KORVA_DELETE(entry, m_Label);
    m_Entries.clear();
}

const GrabPassTextureCache::Entry* GrabPassTextureCache::Find(int32_t name) const
{
    const auto found = m_Entries.find(name);
    return found != m_Entries.end() ? found->second : nullptr;
}

GrabPassTextureCache::Entry* GrabPassTextureCache::Find(int32_t name)
{
    const auto found = m_Entries.find(name);
    return found != m_Entries.end() ? found->second : nullptr;
}

void ClipGrabPassRect(int32_t rect[4], int32_t textureWidth, int32_t textureHeight)
{
    for (int32_t axis = 0; axis < 2; ++axis)
    {
        if (rect[axis] < 0)
        {
            // The size must shrink before the position is zeroed: x -10 with width 100 becomes
            // width 90 at x 0, leaving the right edge at 90.
            rect[axis + 2] += rect[axis];
            rect[axis] = 0;
        }
    }
    rect[2] = std::min(rect[2], textureWidth);
    rect[3] = std::min(rect[3], textureHeight);
}

bool GrabPassTextureCache::Prepare(const Quenlar::Pass& pass, const Camera& camera)
{
    const int32_t name = ResolveGrabName(pass.m_GrabTextureName);
    // Returning early also protects the default name: a second request would send the texture this
    // entry points at back to the pool.
    if (m_Entries.count(name) != 0)
        return true;
    const bool isDefault = pass.m_GrabTextureName == -1;
    bool existed = false;
    // With grabNow false the pixels are not copied yet; ApplyCachedGrabPass does that when the
    // pass is applied.
    RenderTexture* texture = GetGrabPassTexture(camera, name, isDefault, false, existed);
    if (texture == nullptr)
        return false;
    RenderSurfaceBase* surface = GrabSurfaceOf(*texture);
    if (surface == nullptr)
        return false;

    // Allocated only after both checks, so a failed preparation leaves no entry and a later call
    // can try again.
    Entry* entry = KORVA_NEW(Entry, m_Label, m_Label);
    entry->surface = surface;
    // The camera's render rectangle (its pixel rect until the forward loop
    // gives one of its own), clipped to the texture.
    RectfToViewport(camera.GetPixelRect(), entry->rect);
    ClipGrabPassRect(entry->rect, texture->GetWidth(), texture->GetHeight());
    texture->ApplyToPropertySheet(name, entry->sheet);
    // A default grab starts at 1, since existed stays false for it; a named one starts at 2 if the
    // camera already had its texture, else at 0.
    entry->flags = static_cast<uint8_t>((isDefault ? kDefaultName : 0) | (existed ? kFilled : 0));
    m_Entries[name] = entry;
    GetDefaultPassContext().properties.CopyTextureFrom(name, entry->sheet);
    return true;
}

void ReleaseGrabPassTextures()
{
    ReleaseToPool(s_GrabTextures.unnamed);
    s_GrabTextures.unnamed = nullptr;
    for (const NamedGrabTexture& named : s_GrabTextures.named)
        ReleaseToPool(named.texture);
    // Without clearing, the next camera would find these names and reuse textures already returned
    // to the pool.
    s_GrabTextures.named.clear();
}

void ForgetGrabPassTextures()
{
    s_GrabTextures.unnamed = nullptr;
    s_GrabTextures.named.clear();
}

int32_t GetGrabPassTextureCount()
{
    int32_t count = s_GrabTextures.unnamed != nullptr ? 1 : 0;
    // Entries whose texture could not be made stay in the list but are not counted.
    for (const NamedGrabTexture& named : s_GrabTextures.named)
        count += named.texture != nullptr ? 1 : 0;
    return count;
}

void InstallGrabPassHooks(bool install)
{
    // s_Hooks has static storage, so the installed pointer does not depend on the caller's
    // lifetime.
    Quenlar::SetGrabPassHooks(install ? &s_Hooks : nullptr);
}
