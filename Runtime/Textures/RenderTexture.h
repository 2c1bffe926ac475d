/*
 * Declares a texture whose contents come from GPU rendering rather than from loaded pixels. The
 * setters fill in a descriptor, CreateSurfaces turns it into device surfaces, and binding,
 * grabbing and resolving then work on those surfaces. Order matters: size, formats and sample
 * count have to be set before creation, because their setters are refused afterwards. Transfer
 * carries part of the descriptor and none of the surface handles, so a freshly loaded texture
 * starts out not created.
 */
#pragma once

#include <cstdint>

#include "Runtime/Textures/Texture.h"

// Forward declarations are enough here, as the header uses both types through pointers and
// references alone.
struct RenderSurfaceBase;
struct RenderTargetSetup;

// The texture the GPU draws into. It keeps a descriptor and creates the
// device's colour, resolve and depth surfaces from it only when first bound,
// grabbed or created; while created the descriptor is fixed. Every texture
// that went through AwakeAfterLoad is on one global list, and the surface
// registry maps each surface back to its texture. Main thread.
class RenderTexture : public Texture
{
public:
    using Super = Texture;
    // Shared with the stand-in, as Texture's record is.
    static inline ClassRecord& s_ClassRecord = ObjectStandIns::RenderTexture::s_ClassRecord;
    static const ClassRecord& GetClassRecordStatic() { return s_ClassRecord; }
    const ClassRecord& GetClassRecord() const override { return s_ClassRecord; }

    static constexpr int32_t kClassID = ClassID::kRenderTexture;
    static constexpr int32_t kFormatCount = 23;
    static constexpr int32_t kFormatDepth = 1;
    static constexpr int32_t kFormatShadowMap = 3;
    // This value and kFormatDefaultHDR are requests rather than storage formats: the temporary
    // pool swaps them for the device's own formats before it describes or creates a texture.
    static constexpr int32_t kFormatDefault = 7;
    static constexpr int32_t kFormatDefaultHDR = 9;

    // Flags of SetActive and SetActiveSurfaces.
    static constexpr uint32_t kKeepViewport = 1u << 0;
    static constexpr uint32_t kResolveBoundTargets = 1u << 1;
    // Colour and depth have separate bits so that a caller can drop either load or both:
    // kDontLoadColor | kDontLoadDepth is 4 | 8 = 12.
    static constexpr uint32_t kDontLoadColor = 1u << 2;
    static constexpr uint32_t kDontLoadDepth = 1u << 3;
    // Bit 4 has no name in this list, so this flag is 32, not 16.
    static constexpr uint32_t kSkipOutgoingResolve = 1u << 5;

    RenderTexture(MemoryLabel label, ObjectCreationMode mode);
    ~RenderTexture() override;

    static void InitializeClass();
    static void PostInitializeClass() {}
    static void CleanupClass();
    static const char* GetTypeString() { return "RenderTexture"; }
    // The surface-to-texture map lives from engine start to shutdown.
    static void CreateSurfaceRegistry();
    static void DestroySurfaceRegistry();

    void CleanupBeforeDestroy() override;
    void AwakeAfterLoad(AwakeFromLoadMode mode) override;
    int64_t GetMemorySize() const override;

    void ApplySettings() override;
    int32_t GetShadowSamplingMode() const override { return m_ShadowSamplingMode; }
    // Tests the colour format, not m_DepthFormat. A texture with colour format 1 or 3 counts as
    // depth, while the default pair, colour format 0 with depth format 2, does not.
    bool HasDepthFormat() const override { return IsDepthRTFormat(m_ColorFormat); }
    int32_t GetDataWidth() const override { return m_Width; }
    int32_t GetDataHeight() const override { return m_Height; }
    int32_t GetImageCount() const override;
    int32_t GetDimension() const override { return m_Dimension; }
    int32_t GetVRUsage() const override { return m_VRUsage; }
    // The upload and unload hooks do nothing and ExtractImage reports failure without touching its
    // arguments, because the class holds no pixel array: the contents exist in the surfaces alone.
    void UnloadFromGfxDevice(bool) override {}
    void UploadToGfxDevice() override {}
    bool ExtractImage(ImageReference&, ImageBlitMode, int32_t) const override { return false; }

    // Refused, logged with the instance, while created.
    void SetWidth(int32_t width);
    void SetHeight(int32_t height);
    void SetColorFormat(int32_t format);
    void SetDepthFormat(int32_t format);
    void SetDimension(int32_t dimension);
    void SetSRGBReadWrite(bool sRGB);
    void SetVRUsage(int32_t usage);
    void SetAntiAliasing(int32_t samples);
    void SetAutoGenerateMips(bool generate);
    void SetUseMipMap(bool useMipMap);
    void SetSharedDepth(bool shared) { m_SharedDepth = shared; }
    // Stores the flag whether or not surfaces exist. The pool depends on this, since it changes
    // the flag on reused textures that may still be created.
    void SetTransientContents(bool transient) { m_TransientContents = transient; }
    void SetBackBufferViewport(bool backBuffer) { m_BackBufferViewport = backBuffer; }
    void SetRandomWrite(bool randomWrite) { m_RandomWrite = randomWrite; }
    void SetVolumeDepth(int32_t depth) { m_VolumeDepth = depth; }
    void SetShadowSamplingMode(int32_t mode);

    int32_t GetWidth() const { return m_Width; }
    int32_t GetHeight() const { return m_Height; }
    int32_t GetAntiAliasing() const { return m_AntiAliasing; }
    int32_t GetColorFormat() const { return m_ColorFormat; }
    int32_t GetDepthFormat() const { return m_DepthFormat; }
    bool GetSRGBReadWrite() const { return m_SRGB; }
    bool GetUseMipMap() const { return m_MipMap; }
    bool GetAutoGenerateMips() const { return m_GenerateMips; }
    bool GetSharedDepth() const { return m_SharedDepth; }
    bool IsTransientContents() const { return m_TransientContents; }
    // Either surface is enough, so a texture with only a depth surface counts as created and its
    // descriptor is already fixed.
    bool IsCreated() const { return m_ColorHandle != nullptr || m_DepthHandle != nullptr; }
    bool IsDepthSampled() const { return m_DepthSampled; }
    TextureID GetDepthTextureID() const { return m_SecondaryTexID; }
    RenderSurfaceBase* GetColorSurface() const { return m_ColorHandle; }
    RenderSurfaceBase* GetResolveSurface() const { return m_ResolvedColorHandle; }
    RenderSurfaceBase* GetDepthSurface() const { return m_DepthHandle; }
    // Samples the surfaces were made with (1 while not multisampled).
    int32_t GetCreatedSamples() const { return m_CreatedSamples; }

    bool ClampMipMapUse(bool requested) const;
    // With both aliases null, every surface the descriptor calls for is a new one.
    bool Create() { return CreateSurfaces(nullptr, nullptr); }
    // Aliases the given surfaces instead of creating new ones where not null.
    bool CreateSurfaces(RenderSurfaceBase* colorAlias, RenderSurfaceBase* depthAlias);
    void DestroySurfaces();
    void Release();
    void UpdateTexelSizeAndMipCount(bool mipmapped);
    void DiscardContents(bool color, bool depth);
    void GrabPixels(int32_t x, int32_t y, int32_t width, int32_t height);
    void ResolveAntiAliasedSurface();
    void MakeTexelHeightPositive();

    static RenderTexture* EnsureCreated(RenderTexture* texture);
    static void ReleaseAll();
    static void SetActive(RenderTexture* texture, int32_t mipLevel = 0, int32_t cubeFace = -1, int32_t depthSlice = 0, uint32_t flags = 0);
    static void SetActiveSurfaces(int32_t colorCount, RenderSurfaceBase** colors, RenderSurfaceBase* depth, RenderTexture** textures,
                                  int32_t mipLevel, int32_t cubeFace, int32_t depthSlice, uint32_t flags);
    static void SetRenderTargetsAndViewport(const RenderTargetSetup& setup, RenderTexture** textures, uint32_t flags);
    static RenderTexture* GetActive(int32_t index = 0);
    static void DiscardSurfaces(RenderTexture* texture, bool color, bool depth);
    // The rectangle is passed by reference, so the caller's own four values are changed; keep a
    // copy if the requested rectangle is still needed.
    static void ClampGrabRect(int32_t& x, int32_t& y, int32_t& width, int32_t& height, int32_t textureWidth, int32_t textureHeight);
    static bool NeedsProjectionFlip(const RenderTexture* texture);
    static bool IsDepthRTFormat(int32_t format) { return format == kFormatDepth || format == kFormatShadowMap; }
    static int32_t GetBytesPerPixel(int32_t format);
    // Works from plain numbers, so a size can be computed without a texture. The result is 64 bits
    // wide because 16384 x 16384 texels at 8 bytes make 2147483648 bytes, one more than int32_t
    // can hold.
    static int64_t CalculateMemorySize(int32_t width, int32_t height, int32_t volumeDepth, int32_t colorFormat, int32_t depthFormat,
                                       int32_t dimension, bool mipmapped);
    // Textures that went through AwakeAfterLoad, newest first.
    static int32_t GetListedCount();

    template <class TransferFunction> void Transfer(TransferFunction& transfer);

private:
    bool IsNativeDepth() const;
    void LinkToGlobalList();
    void UnlinkFromGlobalList();

    int32_t m_Width = 256;
    int32_t m_Height = 256;
    int32_t m_AntiAliasing = 1;
    int32_t m_VolumeDepth = 1;
    int32_t m_ColorFormat = 0;
    int32_t m_DepthFormat = 2;
    // Holds 2 by default; the pool stores 4 here for a cube and 2 for everything else.
    int32_t m_Dimension = 2;
    int32_t m_ShadowSamplingMode = 2;
    int32_t m_VRUsage = 0;
    bool m_MipMap = false;
    bool m_GenerateMips = true;
    bool m_SRGB = false;
    bool m_BackBufferViewport = false;
    bool m_RandomWrite = false;
    bool m_TransientContents = false;
    bool m_SharedDepth = false;
    bool m_FlipProjection = true;
    bool m_DepthSampled = false;
    // Kept apart from m_AntiAliasing, which is the requested count: code that handles existing
    // surfaces needs the count they were really made with.
    int32_t m_CreatedSamples = 1;
    TextureID m_SecondaryTexID = 0;
    RenderSurfaceBase* m_ColorHandle = nullptr;
    // IsCreated does not look at this handle, so it must not outlive the other two, or the texture
    // would report itself as not created while still holding a surface.
    RenderSurfaceBase* m_ResolvedColorHandle = nullptr;
    RenderSurfaceBase* m_DepthHandle = nullptr;
    int64_t m_MemorySize = 0;
    RenderTexture* m_Previous = nullptr;
    RenderTexture* m_Next = nullptr;
    // Needed beside the links because null links alone do not prove a texture unlisted: the only
    // entry of a null-ended list has two null links as well.
    bool m_Listed = false;
};

// Defined in the header so that each transfer type can instantiate it. Fields left out, such as
// m_Dimension, m_VolumeDepth and m_VRUsage, keep the values they already had when a texture is
// read.
template <class TransferFunction> void RenderTexture::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Width, "m_Width");
    transfer.Transfer(m_Height, "m_Height");
    transfer.Transfer(m_AntiAliasing, "m_AntiAliasing");
    // The depth format goes before the colour format, the reverse of the declarations. Data stored
    // in sequence relies on this order, so do not rearrange it to match the fields.
    transfer.Transfer(m_DepthFormat, "m_DepthFormat");
    transfer.Transfer(m_ColorFormat, "m_ColorFormat");
    transfer.Transfer(m_MipMap, "m_MipMap");
    transfer.Transfer(m_GenerateMips, "m_GenerateMips");
    transfer.Transfer(m_SRGB, "m_SRGB");
    // Closes the run of bools, so that the settings record after it starts aligned.
    transfer.Align();
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
}

// Grabs the current target into the surface and counts the grab in the
// device statistics.
void GrabIntoRenderSurfaceWithStats(RenderSurfaceBase* source, RenderSurfaceBase* depth, int32_t x, int32_t y, int32_t width,
                                    int32_t height);
