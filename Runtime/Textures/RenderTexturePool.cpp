/*
 * Serves temporary render textures by turning each request into a descriptor, reusing the first
 * free texture with an equal one and building a new texture otherwise. A texture's record moves
 * from m_Taken to m_Free on release and back on reuse, and GarbageCollect destroys what stays free
 * too long. Records hold instance IDs instead of pointers, so a texture destroyed elsewhere is
 * noticed on lookup. Create has to run before the pool is used, and ReleaseAll before Destroy,
 * which frees no textures.
 */
#include "Runtime/Textures/RenderTexturePool.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Curves/ColorSpace.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Objects/ObjectFactory.h"
#include "Runtime/Services/Cameras.h"
#include "Runtime/Strings/Format.h"
#include "Runtime/Textures/RenderTexture.h"

namespace
{
RenderTexturePool* s_TemporaryRenderTexturePool = nullptr;
constexpr uint32_t kTempBufferHideFlags = 61;

void DestroyPooledTexture(InstanceID id)
{
    // A texture that is already gone yields null here, and its record can then be dropped without
    // further work.
    if (Object* object = Object::IDToPointer(id))
        DestroySingleObject(object);
}
} // namespace

RenderTexture* RenderTexturePool::GetTempBuffer(int32_t width, int32_t height, int32_t depthFormat, int32_t colorFormat, uint32_t flags,
                                                int32_t colorSpaceMode, int32_t vrUsage, int32_t antiAliasing)
{
    if (!IsGfxDevice())
        return nullptr;
    GfxDevice& device = GetGfxDevice();
    const int32_t defaultHDR = device.GetDefaultHDRRTFormat();
    // Placeholders are replaced before the descriptor is filled, so a request for the default
    // format and one naming that same format outright share free textures.
    if (colorFormat == RenderTexture::kFormatDefaultHDR)
        colorFormat = defaultHDR;
    else if (colorFormat == RenderTexture::kFormatDefault)
        colorFormat = device.GetDefaultRTFormat();
    // Compared after the replacement above, so HDR turns sRGB off whether it was asked for by
    // placeholder or by its real format.
    const bool sRGB = colorSpaceMode != 1 && GetActiveColorSpace() == kLinearColorSpace && colorFormat != defaultHDR;
    const bool cube = (flags & kCube) != 0;

    if (width < 1 || height < 1)
    {
        int32_t rect[4] = {};
        if (cube || !GetCameraServices().GetCurrentCameraPixelRectInt(rect))
            return nullptr;
        // With a 1921 x 1080 camera, -2 by -4 gives 960 by 270, as the division drops the
        // remainder; 512 by 0 gives 1921 by 1080, because the positive side is replaced too.
        width = width < 0 ? rect[2] / -width : rect[2];
        height = height < 0 ? rect[3] / -height : rect[3];
    }
    if (antiAliasing != 1 && antiAliasing != 2 && antiAliasing != 4 && antiAliasing != 8)
        return nullptr;
    if (cube && (width != height || !Texture::IsPowerOfTwoSize(width)))
        return nullptr;

    // The key for reuse. kContentsNotNeeded is left out of it, so requests with and without that
    // flag can share a texture.
    Descriptor descriptor;
    descriptor.depthFormat = depthFormat;
    descriptor.colorFormat = colorFormat;
    descriptor.dimension = cube ? 4 : 2;
    descriptor.sRGB = sRGB;
    descriptor.vrUsage = vrUsage;
    descriptor.antiAliasing = antiAliasing;
    descriptor.sharedDepth = (flags & kSharedDepth) != 0;
    descriptor.width = width;
    descriptor.height = height;

    for (auto entry = m_Free.begin(); entry != m_Free.end(); ++entry)
    {
        if (!EntryMatches(*entry, descriptor))
            continue;
        // EntryMatches has just confirmed that the ID names a live RenderTexture, so the cast
        // needs no check.
        auto* texture = static_cast<RenderTexture*>(Object::IDToPointer(entry->texture));
        // Recorded before the erase, which invalidates the iterator; the loop returns without
        // advancing it.
        m_Taken[entry->texture] = descriptor;
        m_Free.erase(entry);
        GLTextureSettings& settings = texture->GetSettings();
        // The last user may have changed the sampling settings, so they are set afresh and applied
        // again.
        settings.Reset();
        settings.m_WrapMode = 1;
        settings.m_Aniso = 0;
        texture->ApplySettings();
        const bool transient = (flags & kContentsNotNeeded) != 0;
        // Assigned in both cases, so a flag left by the last user is cleared when contents matter.
        texture->SetTransientContents(transient);
        if (transient && texture->IsCreated())
            RenderTexture::DiscardSurfaces(texture, true, true);
        texture->MakeTexelHeightPositive();
        return texture;
    }

    ++m_NameCounter;
    auto* texture = static_cast<RenderTexture*>(
        Object::AllocateAndAssignInstanceID(ProduceObject<RenderTexture>(MemLabel::BaseObject, kCreateObjectDefault)));
    texture->ResetToDefaults();
    texture->SetHideFlags(kTempBufferHideFlags);
    texture->SetName(Format("TempBuffer %d %ix%i", m_NameCounter, width, height).c_str());
    texture->SetWidth(width);
    texture->SetHeight(height);
    texture->SetColorFormat(colorFormat);
    texture->SetDepthFormat(depthFormat);
    texture->SetDimension(descriptor.dimension);
    texture->SetSRGBReadWrite(sRGB);
    texture->SetVRUsage(vrUsage);
    texture->SetAntiAliasing(antiAliasing);
    texture->SetSharedDepth(descriptor.sharedDepth);
    // Comes after the setters and before Create: the descriptor has to be complete by then, since
    // creation fixes it. Without Create the surfaces wait for first use.
    texture->AwakeAfterLoad(kInstantiateOrCreateFromCode);
    if ((flags & kContentsNotNeeded) == 0)
        texture->Create();
    m_Taken[texture->GetInstanceID()] = descriptor;
    return texture;
}

void RenderTexturePool::ReleaseTempBuffer(RenderTexture* texture)
{
    if (texture == nullptr)
        return;
    const auto taken = m_Taken.find(texture->GetInstanceID());
    // Catches a second release as well, because the first one removed the ID from m_Taken.
    if (taken == m_Taken.end())
    {
        ErrorStringObject("Attempting to release RenderTexture that were not gotten as a temp buffer", texture->GetInstanceID());
        return;
    }
    // Appending keeps the oldest release in front. The record is copied before the erase below
    // ends the iterator's life.
    m_Free.push_back(FreeEntry{m_FrameCounter, taken->first, taken->second});
    m_Taken.erase(taken);
}

void RenderTexturePool::GarbageCollect(int32_t maximumAge)
{
    // Advancing first makes a texture released since the last call one frame old, which is why a
    // maximum age of 0 frees everything. Released at counter 10 with a maximum of 2, it survives
    // at 11 and 12 and goes at 13.
    ++m_FrameCounter;
    for (auto entry = m_Free.begin(); entry != m_Free.end();)
    {
        const int32_t age = m_FrameCounter - entry->releaseFrame;
        // An entry stamped ahead of the counter has a negative age and is dropped too.
        if (age > maximumAge || age < 0)
        {
            DestroyPooledTexture(entry->texture);
            entry = m_Free.erase(entry);
        }
        else
        {
            ++entry;
        }
    }
}

void RenderTexturePool::ReleaseAll()
{
    // Each list is taken first: destroying may come back into the pool.
    std::map<InstanceID, Descriptor> taken;
    taken.swap(m_Taken);
    // Textures that callers still hold are destroyed as well, so their pointers must not be used
    // afterwards.
    for (const auto& entry : taken)
        DestroyPooledTexture(entry.first);
    std::list<FreeEntry> free;
    free.swap(m_Free);
    for (const FreeEntry& entry : free)
        DestroyPooledTexture(entry.texture);
}

bool RenderTexturePool::EntryMatches(const FreeEntry& entry, const Descriptor& descriptor)
{
    // dynamic_cast turns a null pointer or another object type into null, so stale IDs never
    // match; after that every descriptor field has to be equal.
    return dynamic_cast<RenderTexture*>(Object::IDToPointer(entry.texture)) != nullptr && entry.descriptor == descriptor;
}

RenderTexturePool* GetRenderTexturePool()
{
    return s_TemporaryRenderTexturePool;
}

void TemporaryRenderTexturePool::Create()
{
    // A repeated call keeps the existing pool and its records.
    if (s_TemporaryRenderTexturePool == nullptr)
        s_TemporaryRenderTexturePool = KORVA_NEW(RenderTexturePool, MemLabel::Renderer);
}

void TemporaryRenderTexturePool::Destroy()
{
    KORVA_DELETE(s_TemporaryRenderTexturePool, MemLabel::Renderer);
    s_TemporaryRenderTexturePool = nullptr;
}
