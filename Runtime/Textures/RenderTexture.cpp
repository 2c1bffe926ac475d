/*
 * Manages textures the GPU renders into: their settings, their colour and depth surfaces, and
 * their binding as render targets. Setters change the description while no surfaces exist;
 * CreateSurfaces then checks it against the device's abilities, adjusts it where it can, and
 * builds the surfaces. A registry maps each bound surface back to its texture, which is how
 * GetActive finds an owner, and a linked list lets ReleaseAll reach the awakened textures. Binding
 * goes from SetActive through SetActiveSurfaces to SetRenderTargetsAndViewport, which resolves
 * multisampled targets about to be left before switching.
 */
#include "Runtime/Textures/RenderTexture.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Curves/ColorSpace.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Geometry/Viewport.h"
#include "Runtime/Image/ImageReference.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Serialize/ObjectTransfers.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/StreamReadTransfer.h"
#include "Runtime/Serialize/StreamWriteTransfer.h"
#include "Runtime/Serialize/TypeTreeBuildTransfer.h"
#include "Runtime/Services/Cameras.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"
#include "Runtime/Strings/Format.h"

namespace
{
// Indexed by colour format number, so the entries must stay in the order of the formats and match
// kFormatCount.
const int32_t kRenderTextureBytesPerPixel[RenderTexture::kFormatCount] = {4, 4, 8, 4, 2, 2,  2, 4, 4, 8, 8, 16,
                                                                          8, 4, 4, 2, 1, 16, 8, 4, 4, 4, 4};
// Indexed by depth format 0 to 2; format 0 means no depth buffer and costs nothing.
const int32_t kRenderTextureDepthBytes[3] = {0, 2, 4};

const GraphicsCaps& RenderTextureCaps()
{
    // The fallback is a default-built set of caps, so queries made before the graphics caps exist
    // still get a valid reference.
    static const GraphicsCaps s_RenderTextureFallbackCaps;
    const GraphicsCaps* caps = GetGraphicsCaps();
    return caps != nullptr ? *caps : s_RenderTextureFallbackCaps;
}

// Open addressing over a power of two of buckets; null is the empty key, the
// address 1 the deleted one.
class RenderSurfaceRegistry
{
public:
    RenderSurfaceRegistry() { Resize(32); }
    ~RenderSurfaceRegistry() { KORVA_FREE(MemLabel::Renderer, m_Buckets); }

    // Adds a surface or replaces the texture of one already present. A null surface is ignored
    // because null marks an empty bucket.
    void Insert(RenderSurfaceBase* surface, RenderTexture* texture)
    {
        if (surface == nullptr)
            return;
        // Keeps at least half of the buckets null, so each probe loop is sure to end. m_Used
        // counts deleted buckets too, since they lengthen probes as live ones do. With 32 buckets
        // and 16 used, 17 * 2 = 34 exceeds 32 and the table grows to 64.
        if ((m_Used + 1) * 2 > m_Capacity)
            Resize(m_Capacity * 2);
        size_t index = Hash(surface);
        Bucket* free = nullptr;
        // The probe runs on to a null bucket even after passing a deleted one, because the same
        // key may sit further along. Stopping early could store the key twice.
        for (;; index = (index + 1) & (m_Capacity - 1))
        {
            Bucket& bucket = m_Buckets[index];
            if (bucket.key == surface)
            {
                bucket.value = texture;
                return;
            }
            if (bucket.key == Deleted() && free == nullptr)
                free = &bucket;
            if (bucket.key == nullptr)
            {
                if (free == nullptr)
                {
                    free = &bucket;
                    // Only taking a null bucket raises the count; a reused deleted bucket was
                    // counted when it was first filled.
                    ++m_Used;
                }
                break;
            }
        }
        free->key = surface;
        free->value = texture;
    }
    void Erase(RenderSurfaceBase* surface)
    {
        if (Bucket* bucket = Find(surface))
        {
            // The key becomes the deleted mark and not null, since a null here would cut off keys
            // that were placed further along the same probe path.
            bucket->key = Deleted();
            bucket->value = nullptr;
        }
    }
    RenderTexture* Lookup(RenderSurfaceBase* surface) const
    {
        // A missing surface gives null, the same answer as for null itself.
        const Bucket* bucket = Find(surface);
        return bucket != nullptr ? bucket->value : nullptr;
    }

private:
    struct Bucket
    {
        RenderSurfaceBase* key;
        RenderTexture* value;
    };
    static RenderSurfaceBase* Deleted() { return reinterpret_cast<RenderSurfaceBase*>(static_cast<uintptr_t>(1)); }
    size_t Hash(const RenderSurfaceBase* surface) const
    {
        // The lowest four address bits are dropped before the multiply because aligned addresses
        // differ little there. The final mask works as a modulo only while the capacity is a power
        // of two.
        const auto bits = reinterpret_cast<uintptr_t>(surface);
        return static_cast<size_t>((bits >> 4) * 0x9E3779B97F4A7C15ull >> 7) & (m_Capacity - 1);
    }
    Bucket* Find(const RenderSurfaceBase* surface) const
    {
        // Both marker values are refused up front; otherwise looking up address 1 would match any
        // deleted bucket.
        if (surface == nullptr || surface == Deleted())
            return nullptr;
        // Wraps around the table with the mask and passes over deleted buckets; only a null one
        // proves that the key is absent.
        for (size_t index = Hash(surface);; index = (index + 1) & (m_Capacity - 1))
        {
            Bucket& bucket = m_Buckets[index];
            if (bucket.key == surface)
                return &bucket;
            if (bucket.key == nullptr)
                return nullptr;
        }
    }
    // Moves the live entries into a new zeroed table, where zero bytes serve as null keys. The
    // capacity must be a power of two. The constructor calls this with no old table, so the copy
    // loop then runs zero times.
    void Resize(size_t capacity)
    {
        Bucket* old = m_Buckets;
        const size_t oldCapacity = m_Capacity;
        m_Buckets = static_cast<Bucket*>(KORVA_MALLOC(MemLabel::Renderer, sizeof(Bucket) * capacity));
        std::memset(static_cast<void*>(m_Buckets), 0, sizeof(Bucket) * capacity);
        m_Capacity = capacity;
        // Restarts at zero because Insert counts each moved entry again, and deleted buckets are
        // left behind. The doubled table has room for all of them, so these inserts never start
        // another resize.
        m_Used = 0;
        for (size_t i = 0; i < oldCapacity; ++i)
            if (old[i].key != nullptr && old[i].key != Deleted())
                Insert(old[i].key, old[i].value);
        KORVA_FREE(MemLabel::Renderer, old);
    }

    Bucket* m_Buckets = nullptr;
    size_t m_Capacity = 0;
    // Buckets whose key is not null, live and deleted together.
    size_t m_Used = 0;
};

// Made on the first successful surface creation if nothing made it earlier, and null again after
// DestroySurfaceRegistry, so users test it first.
RenderSurfaceRegistry* s_RenderSurfaceRegistry = nullptr;
// Head of a doubly linked list threaded through the textures themselves; the list does not own
// them.
RenderTexture* s_RenderTextureListHead = nullptr;

RenderTexture* LookupSurfaceOwner(RenderSurfaceBase* surface)
{
    // Also gives null for surfaces that no texture registered, such as those of the back buffer.
    return s_RenderSurfaceRegistry != nullptr && surface != nullptr ? s_RenderSurfaceRegistry->Lookup(surface) : nullptr;
}
} // namespace

RenderTexture::RenderTexture(MemoryLabel label, ObjectCreationMode mode) : Texture(label, mode)
{
    // Wrap mode 1 is the starting value here, and AwakeAfterLoad returns to it for sizes and
    // formats that may not keep mode 0.
    m_TextureSettings.m_WrapMode = 1;
    // The second id is reserved for a depth buffer that shaders can sample. Without a device it
    // stays 0.
    m_SecondaryTexID = IsGfxDevice() ? GetGfxDevice().CreateTextureID() : 0;
}

RenderTexture::~RenderTexture()
{
    // The depth texture id goes before the base frees the colour one.
    FreeTextureIDOf(m_SecondaryTexID);
}

void RenderTexture::InitializeClass()
{
    RegisterObjectTransferFunctions(kClassID, ObjectTransfersOf<RenderTexture>::Get());
}

void RenderTexture::CleanupClass()
{
    UnregisterObjectTransferFunctions(kClassID);
}

void RenderTexture::CreateSurfaceRegistry()
{
    // Repeated calls keep the existing registry, so CreateSurfaces can call this each time.
    if (s_RenderSurfaceRegistry == nullptr)
        s_RenderSurfaceRegistry = KORVA_NEW(RenderSurfaceRegistry, MemLabel::Renderer);
}

void RenderTexture::DestroySurfaceRegistry()
{
    KORVA_DELETE(s_RenderSurfaceRegistry, MemLabel::Renderer);
    // Cleared after the delete, so textures that release their surfaces later skip the registry
    // and do not touch freed memory.
    s_RenderSurfaceRegistry = nullptr;
}

void RenderTexture::CleanupBeforeDestroy()
{
    // Surfaces go first, while the texture is still listed and its ids are still entered. The
    // camera services then hear of the release, and the base class cleans up last.
    Release();
    GetCameraServices().OnRenderTextureReleased(*this);
    UnlinkFromGlobalList();
    EraseTextureID(m_SecondaryTexID);
    Super::CleanupBeforeDestroy();
}

int32_t RenderTexture::GetImageCount() const
{
    // Dimensions 3, 5 and 6 are volume, 2D array and cube array, and for them m_VolumeDepth is
    // already the image count. A cube, 4, has its six faces.
    if (m_Dimension == 3 || m_Dimension == 5 || m_Dimension == 6)
        return m_VolumeDepth;
    return m_Dimension == 4 ? 6 : 1;
}

int32_t RenderTexture::GetBytesPerPixel(int32_t format)
{
    // A format outside the table gives 0 bytes, not a read past its end.
    return format >= 0 && format < kFormatCount ? kRenderTextureBytesPerPixel[format] : 0;
}

bool RenderTexture::IsNativeDepth() const
{
    // True when the depth surface itself can be the texture that shaders read. CreateSurfaces then
    // gives the main texture id to the depth surface and none to the colour surface.
    const GraphicsCaps& caps = RenderTextureCaps();
    return (m_ColorFormat == kFormatDepth && caps.hasNativeDepthTexture) || (m_ColorFormat == kFormatShadowMap && caps.hasNativeShadowMap);
}

bool RenderTexture::ClampMipMapUse(bool requested) const
{
    // Volumes need a second ability besides the general one. The answer depends on the current
    // dimension, so the dimension should be settled before mipmaps are requested.
    const GraphicsCaps& caps = RenderTextureCaps();
    return requested && caps.hasRenderTextureMipMaps && (m_Dimension != 3 || caps.hasVolumeRenderTextureMipMaps);
}

// ---- Setters ----

#define KORVA_RT_REFUSE_WHEN_CREATED(what)                                                                                                 \
    if (IsCreated())                                                                                                                       \
    {                                                                                                                                      \
        ErrorStringObject("Setting " what " of already created render texture is not supported!", GetInstanceID());                        \
        return;                                                                                                                            \
    }

void RenderTexture::SetWidth(int32_t width)
{
    // The macro logs and returns when surfaces exist, so the width and the values derived from it
    // stay in step with those surfaces.
    KORVA_RT_REFUSE_WHEN_CREATED("width")
    m_Width = width;
    // Texel size and mip count are derived from the sides and must follow any change to them.
    UpdateTexelSizeAndMipCount(m_MipMap);
}

void RenderTexture::SetHeight(int32_t height)
{
    KORVA_RT_REFUSE_WHEN_CREATED("height")
    m_Height = height;
    UpdateTexelSizeAndMipCount(m_MipMap);
}

void RenderTexture::SetColorFormat(int32_t format)
{
    // The default format is turned into the device's real one before the range check, so the
    // stored value is concrete whenever a device exists.
    if (format == kFormatDefault && IsGfxDevice())
        format = GetGfxDevice().GetDefaultRTFormat();
    if (format < 0 || format >= kFormatCount)
    {
        ErrorString("Invalid RenderTextureFormat!");
        return;
    }
    KORVA_RT_REFUSE_WHEN_CREATED("color format")
    m_ColorFormat = format;
    // Depth formats and back-buffer viewport textures give up anisotropic filtering; ApplySettings
    // enforces the same rule again.
    if (IsDepthRTFormat(format) || m_BackBufferViewport)
        m_TextureSettings.m_Aniso = 0;
}

void RenderTexture::SetDepthFormat(int32_t format)
{
    // The limits match the three entries of the depth byte table.
    if (format < 0 || format > 2)
    {
        ErrorString("Invalid DepthBufferFormat!");
        return;
    }
    // Setting the value already held is accepted silently, even after creation; only a real change
    // is refused. The setters below that compare first follow the same rule.
    if (format == m_DepthFormat)
        return;
    KORVA_RT_REFUSE_WHEN_CREATED("depth format")
    m_DepthFormat = format;
}

void RenderTexture::SetDimension(int32_t dimension)
{
    // The accepted range runs from 2 (2D) to 6 (cube array), and later code compares against these
    // raw numbers.
    if (dimension < 2 || dimension > 6)
    {
        ErrorString(
            Format("Setting unsupported RenderTexture dimension %d (only 2D, Cube, 3D, 2DArray, CubeArray are supported)", dimension));
        return;
    }
    if (dimension == m_Dimension)
        return;
    KORVA_RT_REFUSE_WHEN_CREATED("dimension")
    m_Dimension = dimension;
}

void RenderTexture::SetSRGBReadWrite(bool sRGB)
{
    const int32_t defaultHDR = IsGfxDevice() ? GetGfxDevice().GetDefaultHDRRTFormat() : kFormatDefaultHDR;
    // sRGB holds only in linear colour space and never for the default HDR format. The colour
    // format is read at this moment, so it should be set first.
    const bool effective = sRGB && GetActiveColorSpace() == kLinearColorSpace && m_ColorFormat != defaultHDR;
    // The comparison uses the effective value, so asking for sRGB in gamma space on a created
    // texture that is not sRGB is no change and logs nothing.
    if (effective == m_SRGB)
        return;
    KORVA_RT_REFUSE_WHEN_CREATED("sRGB mode")
    m_SRGB = effective;
}

void RenderTexture::SetVRUsage(int32_t usage)
{
    if (usage == m_VRUsage)
        return;
    KORVA_RT_REFUSE_WHEN_CREATED("VR usage")
    m_VRUsage = usage;
}

void RenderTexture::SetAntiAliasing(int32_t samples)
{
    // Only powers of two up to 8 pass, because CreateSurfaces tests the count as a bit position
    // and halves it until the device agrees.
    if (samples != 1 && samples != 2 && samples != 4 && samples != 8)
    {
        ErrorString("Invalid antiAliasing value (must be 1, 2, 4 or 8)");
        return;
    }
    if (samples == m_AntiAliasing)
        return;
    KORVA_RT_REFUSE_WHEN_CREATED("anti-aliasing")
    m_AntiAliasing = samples;
}

void RenderTexture::SetAutoGenerateMips(bool generate)
{
    if (generate == m_GenerateMips)
        return;
    KORVA_RT_REFUSE_WHEN_CREATED("mipmap generation")
    m_GenerateMips = generate;
}

void RenderTexture::SetUseMipMap(bool useMipMap)
{
    KORVA_RT_REFUSE_WHEN_CREATED("mipmap mode")
    m_MipMap = ClampMipMapUse(useMipMap);
    UpdateTexelSizeAndMipCount(m_MipMap);
}

#undef KORVA_RT_REFUSE_WHEN_CREATED

void RenderTexture::SetShadowSamplingMode(int32_t mode)
{
    // This can change on a created texture because it touches only sampler settings, which are
    // applied at once. For formats other than the shadow map it does nothing.
    if (m_ColorFormat != kFormatShadowMap || mode == m_ShadowSamplingMode)
        return;
    m_ShadowSamplingMode = mode;
    ApplySettings();
}

// ---- Life cycle ----

void RenderTexture::AwakeAfterLoad(AwakeFromLoadMode mode)
{
    // Loaded fields may hold any value, so they are brought into range before anything is derived
    // from them.
    Super::AwakeAfterLoad(mode);
    m_Width = std::max(m_Width, 1);
    m_Height = std::max(m_Height, 1);
    m_VolumeDepth = std::max(m_VolumeDepth, 1);
    m_AntiAliasing = std::clamp(m_AntiAliasing, 1, 8);
    if (IsDepthRTFormat(m_ColorFormat))
        m_MipMap = false;
    // Cube faces are square, so the stored height gives way to the width.
    if (m_Dimension == 4)
        m_Height = m_Width;
    // Wrap mode 0 is not kept for sides that are not powers of two; other modes are left alone
    // here.
    if ((!Texture::IsPowerOfTwoSize(m_Width) || !Texture::IsPowerOfTwoSize(m_Height)) && m_TextureSettings.m_WrapMode == 0)
        m_TextureSettings.m_WrapMode = 1;
    if (IsDepthRTFormat(m_ColorFormat))
        m_TextureSettings.m_WrapMode = 1;
    // Unlinking first makes repeated awakes harmless. Linking a texture that is already listed
    // would corrupt its neighbours' pointers.
    UnlinkFromGlobalList();
    LinkToGlobalList();
    // Runs last because it reads the sides and the mip flag after their correction.
    UpdateTexelSizeAndMipCount(m_MipMap);
}

void RenderTexture::LinkToGlobalList()
{
    // Pushes the texture at the head without checking m_Listed, so callers must make sure it is
    // not in the list yet.
    m_Previous = nullptr;
    m_Next = s_RenderTextureListHead;
    if (m_Next != nullptr)
        m_Next->m_Previous = this;
    s_RenderTextureListHead = this;
    m_Listed = true;
}

void RenderTexture::UnlinkFromGlobalList()
{
    // The flag is needed because a lone listed texture and an unlisted one both have null links.
    // Without it, unlinking an unlisted texture would set the head to null and lose the whole
    // list.
    if (!m_Listed)
        return;
    if (m_Previous != nullptr)
        m_Previous->m_Next = m_Next;
    else
        s_RenderTextureListHead = m_Next;
    if (m_Next != nullptr)
        m_Next->m_Previous = m_Previous;
    m_Previous = m_Next = nullptr;
    m_Listed = false;
}

int32_t RenderTexture::GetListedCount()
{
    int32_t count = 0;
    for (RenderTexture* texture = s_RenderTextureListHead; texture != nullptr; texture = texture->m_Next)
        ++count;
    return count;
}

void RenderTexture::UpdateTexelSizeAndMipCount(bool mipmapped)
{
    // The count starts at one level and grows only for mipmapped textures with real sides. A zero
    // side keeps the previous texel size and avoids a division by zero. A 256x128 texture gets
    // 1/256 and 1/128.
    m_MipCount = 1;
    if (m_Width != 0 && m_Height != 0)
    {
        m_TexelSizeX = 1.0f / static_cast<float>(m_Width);
        m_TexelSizeY = 1.0f / static_cast<float>(m_Height);
        if (mipmapped)
            m_MipCount = CalculateMipMapCount(m_Width, m_Height, 1);
    }
}

void RenderTexture::ApplySettings()
{
    // A sampled depth buffer shares these settings with the colour texture, so it also switches
    // anisotropy off.
    if (IsDepthRTFormat(m_ColorFormat) || m_DepthSampled || m_BackBufferViewport)
        m_TextureSettings.m_Aniso = 0;
    m_TextureSettings.ClampFilterForRenderTextureFormat(m_ColorFormat);
    const bool nonPowerOfTwo = !Texture::IsPowerOfTwoSize(m_Width) || !Texture::IsPowerOfTwoSize(m_Height);
    const int32_t colorSpace = GetUploadColorSpace();
    m_TextureSettings.Apply(m_TexID, m_Dimension, HasMipMap(), colorSpace, GetShadowSamplingMode(), nonPowerOfTwo);
    // The second texture id gets the same settings, but only when a depth texture was made for it.
    if (m_DepthSampled)
        m_TextureSettings.Apply(m_SecondaryTexID, m_Dimension, HasMipMap(), colorSpace, GetShadowSamplingMode(), nonPowerOfTwo);
}

// Estimates the bytes without needing an instance. A 256x256 texture at 4 bytes per pixel takes
// 262144; with mipmaps a third is added, giving 349525, and a 4-byte depth buffer brings it to
// 611669.
int64_t RenderTexture::CalculateMemorySize(int32_t width, int32_t height, int32_t volumeDepth, int32_t colorFormat, int32_t depthFormat,
                                           int32_t dimension, bool mipmapped)
{
    const GraphicsCaps& caps = RenderTextureCaps();
    const bool nativeDepth =
        (colorFormat == kFormatDepth && caps.hasNativeDepthTexture) || (colorFormat == kFormatShadowMap && caps.hasNativeShadowMap);
    // With native depth the colour surface holds no pixels, so only the depth bytes count.
    const int64_t bytesPerPixel = nativeDepth ? 0 : GetBytesPerPixel(colorFormat);
    // Widened before the multiply, so large sides do not overflow 32 bits.
    const int64_t pixels = static_cast<int64_t>(width) * height;
    int64_t color = bytesPerPixel * pixels;
    if (dimension == 3 || dimension == 5 || dimension == 6)
        color *= volumeDepth;
    if (dimension == 4)
        color *= 6;
    // Each mip level has a quarter of the pixels of the one above, and the sum of the smaller
    // levels approaches a third of the first.
    if (mipmapped && caps.hasRenderTextureMipMaps)
        color += color / 3;
    const int64_t depthBytes = depthFormat >= 0 && depthFormat <= 2 ? kRenderTextureDepthBytes[depthFormat] : 0;
    return color + pixels * depthBytes;
}

int64_t RenderTexture::GetMemorySize() const
{
    return CalculateMemorySize(m_Width, m_Height, m_VolumeDepth, m_ColorFormat, m_DepthFormat, m_Dimension, HasMipMap()) * m_AntiAliasing;
}

// Checks run from sizes to formats to dimensions, and each failure logs its reason and returns
// before any surface is made. The alias arguments let the new surfaces share the platform surface
// of existing ones; null makes fresh ones.
bool RenderTexture::CreateSurfaces(RenderSurfaceBase* colorAlias, RenderSurfaceBase* depthAlias)
{
    if (IsCreated())
        return true;
    // Clears any handle left over while the texture does not count as created, so the assignments
    // below cannot leak one.
    DestroySurfaces();
    if (!IsGfxDevice())
        return false;
    GfxDevice& device = GetGfxDevice();
    const GraphicsCaps& caps = RenderTextureCaps();
    const InstanceID id = GetInstanceID();

    if (m_Width < 1 || m_Height < 1)
    {
        ErrorStringObject("RenderTexture.Create failed: width & height must be larger than 0", id);
        return false;
    }
    if (m_Dimension == 4 && (!Texture::IsPowerOfTwoSize(m_Width) || !Texture::IsPowerOfTwoSize(m_Height) || m_Width != m_Height))
    {
        ErrorStringObject("RenderTexture.Create failed: cube maps must be power of two and width must match height", id);
        return false;
    }
    // Power-of-two textures that are too large are halved until the device accepts them; others
    // fail. With a limit of 4096, 8192x2048 becomes 4096x1024. The smaller size is stored in the
    // texture, so later steps and callers see it.
    while (!device.IsRenderTargetSizeSupported(m_Width, m_Height))
    {
        if (!Texture::IsPowerOfTwoSize(m_Width) || !Texture::IsPowerOfTwoSize(m_Height))
        {
            ErrorStringObject("RenderTexture.Create failed: requested size is too large.", id);
            return false;
        }
        // Sides are never halved below 4, so a limit of 3 or less could not be met and the loop
        // has to stop here.
        if (caps.maxRenderTextureSize <= 3)
        {
            ErrorStringObject(Format("RenderTexture.Create failed: maxRenderTextureSize(%d) is too small", caps.maxRenderTextureSize), id);
            return false;
        }
        m_Width = std::max(m_Width / 2, 4);
        m_Height = std::max(m_Height / 2, 4);
    }
    // The range test comes first because the format indexes the caps arrays here and in the next
    // check.
    if (m_ColorFormat < 0 || m_ColorFormat >= kFormatCount || !caps.supportsRenderTextureFormat[m_ColorFormat])
    {
        ErrorStringObject(Format("RenderTexture.Create failed: format unsupported - %d.", m_ColorFormat), id);
        return false;
    }
    if (m_RandomWrite && !caps.supportsRandomWriteRenderTextureFormat[m_ColorFormat])
    {
        ErrorStringObject(Format("RenderTexture.Create failed: format unsupported for random writes - %d.", m_ColorFormat), id);
        return false;
    }
    // Tested after the size loop, on the final sides.
    if ((!Texture::IsPowerOfTwoSize(m_Width) || !Texture::IsPowerOfTwoSize(m_Height)) && caps.npotRenderTextureSupport == 0)
    {
        ErrorStringObject("RenderTexture.Create failed: non-power-of-two sizes not supported.", id);
        return false;
    }
    if (m_Dimension == 4 && (!caps.hasRenderToCubemap || IsDepthRTFormat(m_ColorFormat)))
    {
        ErrorStringObject("RenderTexture.Create failed: cubemap not supported.", id);
        return false;
    }
    // A volume that cannot be rendered to is still allowed when it has random write.
    if (m_Dimension == 3 && (!caps.has3DTextures || (!caps.hasRenderTo3DTexture && !m_RandomWrite)))
    {
        ErrorStringObject("RenderTexture.Create failed: volume texture not supported.", id);
        return false;
    }
    if (m_Dimension == 5 && !caps.has2DArrayTextures)
    {
        ErrorStringObject("RenderTexture.Create failed: 2DArray textures are not supported.", id);
        return false;
    }
    if (m_Dimension == 6 && !caps.hasCubeArrayTextures)
    {
        ErrorStringObject("RenderTexture.Create failed: CubeArray textures are not supported.", id);
        return false;
    }
    const bool nativeDepth = IsNativeDepth();
    // Here the depth buffer is the texture's content, so it cannot be left out; the texture is
    // changed to depth format 1, which takes 2 bytes per pixel.
    if (nativeDepth && m_DepthFormat == 0)
    {
        WarningStringObject(
            "RenderTexture.Create: Depth|ShadowMap RenderTexture requested without a depth buffer. Changing to a 16 bit depth buffer.", id);
        m_DepthFormat = 1;
    }
    // Mipmaps need both sides to be powers of two as well as device support. A request that fails
    // this is dropped without an error.
    const bool mipmapped = ClampMipMapUse(m_MipMap) && Texture::IsPowerOfTwoSize(m_Width) && Texture::IsPowerOfTwoSize(m_Height);
    int32_t resolvedFormat = m_ColorFormat;
    // Default formats become concrete ones here for the surfaces, while m_ColorFormat keeps what
    // was asked.
    if (resolvedFormat == kFormatDefaultHDR)
        resolvedFormat = device.GetDefaultHDRRTFormat();
    else if (resolvedFormat == kFormatDefault)
        resolvedFormat = device.GetDefaultRTFormat();
    if (resolvedFormat < 0 || resolvedFormat >= kFormatCount)
        resolvedFormat = 0;

    // Finds the highest sample count, at or below the request, that both colour and depth formats
    // support. Bit n of a mask stands for n samples. If 8 is asked, with colour mask 0x14 and
    // depth mask 0x16, bit 8 is missing from both and bit 4 is in both, so 4 is used.
    int32_t samples = std::clamp(m_AntiAliasing, 1, 8);
    if (caps.hasMultiSample && samples >= 2)
    {
        const uint32_t formatMask = m_SRGB ? caps.msaaSampleMasksSRGB[resolvedFormat] : caps.msaaSampleMasks[resolvedFormat];
        const uint32_t depthMask = caps.msaaSampleMasksDepth[std::clamp(m_DepthFormat, 0, 2)];
        while ((formatMask & (1u << samples)) == 0 || (depthMask & (1u << samples)) == 0)
        {
            // Halving 2 or 3 would give 1, which means no multisampling and needs no mask bit, so
            // the search ends there.
            if (samples <= 3)
            {
                samples = 1;
                break;
            }
            samples /= 2;
        }
    }
    else
    {
        samples = 1;
    }
    // Only plain 2D textures are multisampled.
    if (m_Dimension != 2)
        samples = 1;
    const bool multisampled = samples >= 2;
    // Multisampled surfaces get no mip chain.
    const bool generateMips = mipmapped && !multisampled;

    // Decides which surface carries the texture id that shaders sample. Id 0 means that the
    // surface cannot be sampled.
    TextureID colorTexture = 0;
    TextureID depthTexture = 0;
    bool wantResolve = false;
    m_DepthSampled = false;
    if (nativeDepth)
    {
        depthTexture = multisampled ? 0 : m_TexID;
    }
    else
    {
        // A multisampled colour surface can own the id only if the device resolves by itself.
        // Otherwise a second, single-sample surface takes the id, and ResolveAntiAliasedSurface
        // fills it.
        if (!multisampled || caps.hasMultiSampleAutoResolve)
            colorTexture = m_TexID;
        else
            wantResolve = true;
        // Depth can be sampled next to colour only for a single-sampled 2D texture that has a
        // depth buffer, and it then uses the second id.
        if (m_Dimension == 2 && samples == 1 && m_DepthFormat != 0 && caps.hasRenderTextureDepthSampling)
        {
            depthTexture = m_SecondaryTexID;
            m_DepthSampled = true;
        }
    }

    uint32_t colorFlags = 0;
    if (generateMips)
        colorFlags |= 0x02;
    if (m_GenerateMips)
        colorFlags |= 0x80;
    if (m_SRGB)
        colorFlags |= 0x04;
    if (m_RandomWrite)
        colorFlags |= 0x10;
    // Set for a colour surface that exists only in form: native depth, or a single-sampled one
    // without a texture id. A multisampled surface awaiting its resolve has no id either but still
    // holds pixels.
    if (nativeDepth || (colorTexture == 0 && !multisampled))
        colorFlags |= 0x40;
    if (m_VRUsage != 0)
        colorFlags |= 0x400;

    if (colorAlias != nullptr)
    {
        m_ColorHandle = device.AllocRenderSurface(true);
        device.AliasRenderSurfacePlatform(m_ColorHandle, colorAlias);
        // The id left after aliasing is read before it is overwritten, because the rebind call
        // takes it as the previous one.
        const TextureID previous = m_ColorHandle->textureID;
        m_ColorHandle->textureID = colorTexture;
        device.RebindRenderSurfaceTexture(m_ColorHandle, previous);
    }
    else
    {
        m_ColorHandle = device.CreateRenderColorSurface(colorTexture, m_Width, m_Height, samples, m_VolumeDepth, m_Dimension,
                                                        resolvedFormat, colorFlags);
    }
    // Made only after the main colour surface succeeds, with one sample and the id that shaders
    // use.
    if (wantResolve && m_ColorHandle != nullptr)
        m_ResolvedColorHandle =
            device.CreateRenderColorSurface(m_TexID, m_Width, m_Height, 1, m_VolumeDepth, m_Dimension, resolvedFormat, colorFlags);

    uint32_t depthFlags = 0;
    if (m_ColorFormat == kFormatShadowMap)
    {
        depthFlags |= 0x08;
        // A newly created shadow map starts from sampling mode 0; SetShadowSamplingMode can change
        // it afterwards.
        m_ShadowSamplingMode = 0;
    }
    if (m_SharedDepth)
        depthFlags |= 0x20;
    // Applies when there is neither a depth format nor a texture to sample.
    if (depthTexture == 0 && m_DepthFormat == 0)
        depthFlags |= 0x40;
    if (depthAlias != nullptr)
    {
        m_DepthHandle = device.AllocRenderSurface(false);
        device.AliasRenderSurfacePlatform(m_DepthHandle, depthAlias);
        const TextureID previous = m_DepthHandle->textureID;
        m_DepthHandle->textureID = depthTexture;
        device.RebindRenderSurfaceTexture(m_DepthHandle, previous);
    }
    else
    {
        m_DepthHandle = device.CreateRenderDepthSurface(depthTexture, m_Width, m_Height, samples, m_Dimension, m_DepthFormat,
                                                        depthFlags | (m_DepthFormat == 0 ? 0x1000u : 0u));
    }
    // One missing surface fails the whole creation, and DestroySurfaces then frees those that were
    // made.
    if (m_ColorHandle == nullptr || m_DepthHandle == nullptr || (wantResolve && m_ResolvedColorHandle == nullptr))
    {
        ErrorStringObject("RenderTexture.Create failed", id);
        DestroySurfaces();
        return false;
    }

    m_CreatedSamples = samples;
    // The amount is stored so that DestroySurfaces subtracts exactly what was added, whatever the
    // fields say by then.
    m_MemorySize = GetMemorySize();
    device.GetFrameStats().renderTextureBytes += m_MemorySize;
    EnterTextureID(m_TexID);
    if (m_DepthSampled)
        EnterTextureID(m_SecondaryTexID);
    if (m_TransientContents)
    {
        device.SetSurfaceLoadStoreAction(m_ColorHandle, 2, ~3);
        device.SetSurfaceLoadStoreAction(m_DepthHandle, 2, ~3);
    }
    device.SetRenderSurfaceName(m_ColorHandle, GetName());
    device.SetRenderSurfaceName(m_DepthHandle, GetName());
    CreateSurfaceRegistry();
    // The colour and depth handles are the ones SetActive binds, so they are what GetActive must
    // map back. The resolve surface is not registered.
    s_RenderSurfaceRegistry->Insert(m_ColorHandle, this);
    s_RenderSurfaceRegistry->Insert(m_DepthHandle, this);
    InitColorSpace(m_SRGB ? 1 : 0);
    // Uses the mip decision made above, not the request, and picks up sides that the size loop
    // halved. It comes before ApplySettings so that the settings go out with the final values.
    UpdateTexelSizeAndMipCount(generateMips);
    ApplySettings();
    return true;
}

void RenderTexture::DestroySurfaces()
{
    // With no handles there is nothing to undo, so a repeated call leaves the statistics alone.
    if (m_ColorHandle == nullptr && m_ResolvedColorHandle == nullptr && m_DepthHandle == nullptr)
        return;
    // Entries go before the surfaces do; otherwise a new surface at the same address could be
    // traced to this texture.
    if (s_RenderSurfaceRegistry != nullptr)
    {
        s_RenderSurfaceRegistry->Erase(m_ColorHandle);
        s_RenderSurfaceRegistry->Erase(m_DepthHandle);
    }
    if (IsGfxDevice())
        GetGfxDevice().GetFrameStats().renderTextureBytes -= m_MemorySize;
    m_MemorySize = 0;
    m_CreatedSamples = 1;
    // The handle's own address tells depth from colour, so one loop serves all three.
    for (RenderSurfaceBase** handle : {&m_ColorHandle, &m_ResolvedColorHandle, &m_DepthHandle})
    {
        if (*handle == nullptr)
            continue;
        // The camera services are told while the surface still exists, so they can drop references
        // to it before it is destroyed.
        GetCameraServices().OnRenderBuffersReleased(handle == &m_DepthHandle ? nullptr : *handle,
                                                    handle == &m_DepthHandle ? *handle : nullptr);
        if (IsGfxDevice())
            GetGfxDevice().DestroyRenderSurface(*handle);
        *handle = nullptr;
    }
}

RenderTexture* RenderTexture::EnsureCreated(RenderTexture* texture)
{
    // Failure and a null texture give the same null, which SetActive treats as a request for the
    // back buffer.
    if (texture == nullptr || !texture->Create())
        return nullptr;
    return texture;
}

void RenderTexture::Release()
{
    // A bound texture is first replaced by the back buffer, so that the device is not left with
    // destroyed surfaces as its target.
    if (IsGfxDevice() && IsCreated() && GetActive(0) == this)
    {
        ErrorStringObject("Releasing render texture that is set to be RenderTexture.active!", GetInstanceID());
        SetActive(nullptr);
    }
    DestroySurfaces();
}

void RenderTexture::ReleaseAll()
{
    // Unbinding once up front spares the active texture the error that Release would log.
    if (IsGfxDevice())
        SetActive(nullptr);
    // Release leaves the list links alone, so stepping to m_Next afterwards is valid.
    for (RenderTexture* texture = s_RenderTextureListHead; texture != nullptr; texture = texture->m_Next)
        texture->Release();
}

// ---- Binding ----

void RenderTexture::SetActive(RenderTexture* texture, int32_t mipLevel, int32_t cubeFace, int32_t depthSlice, uint32_t flags)
{
    // Surfaces are created on first use here. If that fails, the back buffer is bound instead, at
    // mip level 0.
    RenderTexture* created = EnsureCreated(texture);
    RenderSurfaceBase* color = nullptr;
    RenderSurfaceBase* depth = nullptr;
    if (created != nullptr)
    {
        color = created->m_ColorHandle;
        depth = created->m_DepthHandle;
        if (!created->HasMipMap())
            mipLevel = 0;
    }
    else
    {
        mipLevel = 0;
    }
    SetActiveSurfaces(1, &color, depth, &created, mipLevel, cubeFace, depthSlice, flags);
}

void RenderTexture::SetActiveSurfaces(int32_t colorCount, RenderSurfaceBase** colors, RenderSurfaceBase* depth, RenderTexture** textures,
                                      int32_t mipLevel, int32_t cubeFace, int32_t depthSlice, uint32_t flags)
{
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    RenderTargetSetup setup;
    // Zeroing leaves unused colour slots null and their actions 0.
    std::memset(&setup, 0, sizeof(setup));
    // At least one colour slot is always filled, so a depth-only bind still takes the entry at
    // index 0.
    colorCount = std::clamp(colorCount, 1, kMaxSupportedRenderTargets);
    setup.colorCount = colorCount;
    for (int32_t i = 0; i < colorCount; ++i)
    {
        RenderSurfaceBase* surface = colors[i] != nullptr ? colors[i] : device.GetBackBufferColorSurface();
        setup.color[i] = surface;
        if (surface != nullptr)
        {
            // Load and store actions are used once: they are copied into the setup and reset to 0,
            // so the next bind starts from the default. The flag overrides a stored load action.
            setup.colorLoadAction[i] = (flags & kDontLoadColor) != 0 ? 2 : surface->loadAction;
            setup.colorStoreAction[i] = surface->storeAction;
            surface->loadAction = 0;
            surface->storeAction = 0;
        }
    }
    RenderSurfaceBase* depthSurface = depth != nullptr ? depth : device.GetBackBufferDepthSurface();
    setup.depth = depthSurface;
    if (depthSurface != nullptr)
    {
        setup.depthLoadAction = (flags & kDontLoadDepth) != 0 ? 2 : depthSurface->loadAction;
        setup.depthStoreAction = depthSurface->storeAction;
        depthSurface->loadAction = 0;
        depthSurface->storeAction = 0;
    }
    if (mipLevel < 0)
        mipLevel = 0;
    RenderSurfaceBase* first = setup.color[0];
    // The back buffer and a missing surface have one level only. For others the request is held to
    // the last level: with 9 levels, level 12 becomes 8.
    const int32_t allowed = first == nullptr || first->backBuffer != 0 ? 1 : CalculateMipMapCount(first->width, first->height, 1);
    setup.mipLevel = std::min(mipLevel, allowed - 1);
    setup.cubemapFace = cubeFace;
    setup.depthSlice = depthSlice;
    // These two bits pass through unchanged; the named flags below are translated to the device's
    // own bits.
    uint32_t setupFlags = flags & (0x10u | 0x20u);
    if ((flags & kDontLoadColor) != 0)
        setupFlags |= 0x01;
    if ((flags & kDontLoadDepth) != 0)
        setupFlags |= 0x02;
    if ((flags & kResolveBoundTargets) != 0)
        setupFlags |= 0x08;
    setup.flags = setupFlags;
    SetRenderTargetsAndViewport(setup, textures, flags);
}

void RenderTexture::ResolveAntiAliasedSurface()
{
    // Does nothing when creation made no separate resolve surface, which covers single-sampled
    // textures and devices that resolve by themselves.
    if (m_ResolvedColorHandle != nullptr && m_ColorHandle != nullptr && IsGfxDevice())
        GetGfxDevice().ResolveColorSurface(m_ColorHandle, m_ResolvedColorHandle);
}

void RenderTexture::SetRenderTargetsAndViewport(const RenderTargetSetup& setup, RenderTexture** textures, uint32_t flags)
{
    GfxDevice& device = GetGfxDevice();
    // Resolves the outgoing targets before SetRenderTargets, because their owners are found
    // through the device's active surfaces. Bit 0x20 skips this step.
    if ((setup.flags & 0x20) == 0)
    {
        const int32_t active = device.GetActiveRenderTargetCount();
        for (int32_t i = 0; i < active; ++i)
        {
            RenderSurfaceBase* surface = device.GetActiveRenderColorSurface(i);
            bool stays = false;
            for (int32_t j = 0; j < setup.colorCount; ++j)
                stays = stays || setup.color[j] == surface;
            // A surface that is bound again is not finished, so it is left unresolved unless bit
            // 0x08 forces it.
            if (!stays || (setup.flags & 0x08) != 0)
            {
                RenderTexture* owner = GetActive(i);
                if (owner != nullptr && owner->m_AntiAliasing > 1)
                    owner->ResolveAntiAliasedSurface();
            }
        }
    }
    device.SetRenderTargets(setup);

    RenderSurfaceBase* first = setup.color[0];
    RenderTexture* firstTexture = textures != nullptr ? textures[0] : nullptr;
    const bool toTexture = first != nullptr && first->backBuffer == 0;
    if ((flags & kKeepViewport) == 0)
    {
        RectInt viewport;
        int32_t rect[4] = {};
        // An ordinary texture gets a viewport covering its chosen mip level: 1024x512 at level 2
        // gives 256x128. Otherwise the rendering camera's viewport is tried first, then the size
        // of a back-buffer viewport texture, and at last the whole screen.
        if (toTexture && (firstTexture == nullptr || !firstTexture->m_BackBufferViewport))
        {
            viewport.width = std::max(1, first->width >> setup.mipLevel);
            viewport.height = std::max(1, first->height >> setup.mipLevel);
        }
        else if (GetCameraServices().GetRenderingCameraViewport(rect))
        {
            viewport = RectInt{rect[0], rect[1], rect[2], rect[3]};
        }
        else if (firstTexture != nullptr && firstTexture->m_BackBufferViewport)
        {
            viewport.width = firstTexture->m_Width;
            viewport.height = firstTexture->m_Height;
        }
        else
        {
            RenderSurfaceBase* back = device.GetBackBufferColorSurface();
            const GfxDeviceStats& stats = device.GetFrameStats();
            const float width = static_cast<float>(back != nullptr ? back->width : stats.screenWidth);
            const float height = static_cast<float>(back != nullptr ? back->height : stats.screenHeight);
            RectfToViewport(Rectf(0.0f, 0.0f, width, height), rect);
            viewport = RectInt{rect[0], rect[1], rect[2], rect[3]};
        }
        device.SetViewport(viewport);
    }
    // Flipping applies only to a texture target, so binding the back buffer also turns off a flip
    // left by an earlier texture.
    device.SetInvertProjectionMatrix(toTexture && firstTexture != nullptr && NeedsProjectionFlip(firstTexture));
}

RenderTexture* RenderTexture::GetActive(int32_t index)
{
    if (!IsGfxDevice())
        return nullptr;
    GfxDevice& device = GetGfxDevice();
    RenderSurfaceBase* color = device.GetActiveRenderColorSurface(index);
    // When colour slot index holds a surface, its owner is the answer, and that is null for the
    // back buffer. The depth surface is asked only when the slot is empty.
    if (color != nullptr)
        return LookupSurfaceOwner(color);
    return LookupSurfaceOwner(device.GetActiveRenderDepthSurface());
}

bool RenderTexture::NeedsProjectionFlip(const RenderTexture* texture)
{
    // Needs the texture's own wish and a device whose render textures are upside down compared
    // with the screen.
    return texture != nullptr && texture->m_FlipProjection && !RenderTextureCaps().usesNoRenderTextureFlip;
}

void RenderTexture::MakeTexelHeightPositive()
{
    // Only the sign changes; a height that is already positive is left alone.
    if (!RenderTextureCaps().usesNoRenderTextureFlip && m_TexelSizeY < 0.0f)
        m_TexelSizeY = -m_TexelSizeY;
}

// ---- Discards and grabs ----

void RenderTexture::DiscardContents(bool color, bool depth)
{
    if (!IsCreated() || !IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    if (color)
    {
        // The resolved copy goes with the multisampled surface, since both hold the same picture.
        if (m_ColorHandle != nullptr)
            device.DiscardContents(m_ColorHandle);
        if (m_ResolvedColorHandle != nullptr)
            device.DiscardContents(m_ResolvedColorHandle);
    }
    if (depth && m_DepthHandle != nullptr)
        device.DiscardContents(m_DepthHandle);
}

void RenderTexture::DiscardSurfaces(RenderTexture* texture, bool color, bool depth)
{
    // A null texture means the back buffer, as it does in SetActive.
    if (texture != nullptr)
    {
        texture->DiscardContents(color, depth);
        return;
    }
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    RenderSurfaceBase* back = device.GetBackBufferColorSurface();
    RenderSurfaceBase* backDepth = device.GetBackBufferDepthSurface();
    if (color && back != nullptr)
        device.DiscardContents(back);
    if (depth && backDepth != nullptr)
        device.DiscardContents(backDepth);
}

void RenderTexture::ClampGrabRect(int32_t& x, int32_t& y, int32_t& width, int32_t& height, int32_t textureWidth, int32_t textureHeight)
{
    // A negative origin cuts off the part that lies outside: x = -10 with width 100 becomes x = 0
    // with width 90.
    if (x < 0)
    {
        width += x;
        x = 0;
    }
    if (y < 0)
    {
        height += y;
        y = 0;
    }
    width = std::min(width, textureWidth);
    height = std::min(height, textureHeight);
}

void GrabIntoRenderSurfaceWithStats(RenderSurfaceBase* source, RenderSurfaceBase* depth, int32_t x, int32_t y, int32_t width,
                                    int32_t height)
{
    GfxDevice& device = GetGfxDevice();
    device.GrabIntoRenderTexture(source, depth, x, y, width, height);
    // Counts the grab in the frame statistics, so grabs should go through here and not straight to
    // the device.
    ++device.GetFrameStats().grabCount;
}

void RenderTexture::GrabPixels(int32_t x, int32_t y, int32_t width, int32_t height)
{
    // The handles used below exist only after creation, so a failed one ends the grab.
    if (!Create())
        return;
    RenderSurfaceBase* source = m_AntiAliasing < 2 ? m_ColorHandle : m_ResolvedColorHandle;
    if (source == nullptr)
        return;
    ClampGrabRect(x, y, width, height, m_Width, m_Height);
    GrabIntoRenderSurfaceWithStats(source, m_DepthHandle, x, y, width, height);
}
