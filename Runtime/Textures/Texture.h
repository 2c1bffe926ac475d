#pragma once

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Image/ImageReference.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/StandInClasses.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Tags/NamedObject.h"

// A texture's sampling settings, stored as "m_TextureSettings": four 32-bit
// fields in this order in every transfer kind.
struct GLTextureSettings
{
    static const char* GetTypeString() { return "GLTextureSettings"; }

    int32_t m_FilterMode = 1; // 0 point, 1 bilinear, 2 trilinear
    int32_t m_Aniso = 1;      // clamped to the user limits when applied
    float m_MipBias = 0.0f;
    int32_t m_WrapMode = 0; // 0 repeat, 1 clamp

    void Reset() { *this = GLTextureSettings(); }
    // Filter 0..2, wrap 0..1, without a message.
    void CheckConsistency();
    // Point filtering for half and float formats the device cannot filter;
    // changes the stored filter.
    void ClampFilterForTextureFormat(int32_t format);
    void ClampFilterForRenderTextureFormat(int32_t renderTextureFormat);
    // SetTextureParams on the main device: a non-power-of-two 2D texture is
    // clamped without full support, the anisotropy limited to the user range.
    void Apply(TextureID texture, int32_t dimension, bool hasMipMap, int32_t colorSpace, int32_t shadowSamplingMode,
               bool nonPowerOfTwo) const;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_FilterMode, "m_FilterMode");
        transfer.Transfer(m_Aniso, "m_Aniso");
        transfer.Transfer(m_MipBias, "m_MipBias");
        transfer.Transfer(m_WrapMode, "m_WrapMode");
    }
};

class SharedTextureData;
class ShaderPropertySheet;

// The base of every texture asset: one device texture ID, its sampling
// settings, usage mode, colour space, texel size and mip count, and the
// virtual operations through which the engine sizes, binds, unloads and
// uploads textures of any shape. Also the engine-wide texture state: the map
// from texture ID to texture, the master texture limit and the anisotropic
// mode with its limits. Main thread.
class Texture : public NamedObject
{
public:
    using Super = NamedObject;
    // The registration list's record of the class, shared with the stand-in
    // that lower programs register: references and type tests below the
    // engine name the same class. Objects of the stand-ins are not textures,
    // so texture code casts with dynamic_cast.
    static inline ClassRecord& s_ClassRecord = ObjectStandIns::Texture::s_ClassRecord;
    static const ClassRecord& GetClassRecordStatic() { return s_ClassRecord; }
    const ClassRecord& GetClassRecord() const override { return s_ClassRecord; }

    static constexpr int32_t kClassID = ClassID::kTexture;

    Texture(MemoryLabel label, ObjectCreationMode mode);
    ~Texture() override;

    // The texture ID map lives from class initialisation to clean-up.
    static void InitializeClass();
    static void PostInitializeClass() {}
    static void CleanupClass();

    // Erases the ID from the map and frees it.
    void CleanupBeforeDestroy() override;
    void CheckConsistency() override;
    void ResetToDefaults() override;
    bool IgnoreInDependencyTracking() const override { return true; }

    virtual void ApplySettings();
    virtual TextureID GetTextureID() const { return m_TexID; }
    virtual int32_t GetGPUWidth() const { return GetDataWidth(); }
    virtual int32_t GetGPUHeight() const { return GetDataHeight(); }
    virtual Vector2f GetTexelSize() const { return Vector2f(m_TexelSizeX, m_TexelSizeY); }
    virtual bool HasMipMap() const { return m_MipCount > 1; }
    virtual int32_t CountMipmaps() const { return m_MipCount; }
    // 0 compare depths, 1 raw depth, 2 leave the device's state alone.
    virtual int32_t GetShadowSamplingMode() const { return 2; }
    virtual bool HasDepthFormat() const { return false; }
    virtual bool SupportsNPOT() const { return false; }
    virtual bool CanReload() const { return true; }
    virtual int32_t GetDataWidth() const = 0;
    virtual int32_t GetDataHeight() const = 0;
    virtual int32_t GetImageCount() const { return 1; }
    // 2 two-dimensional, 3 volume, 4 cube, 5 2D array, 6 cube array.
    virtual int32_t GetDimension() const = 0;
    virtual int32_t GetVRUsage() const { return 0; }
    virtual void UnloadFromGfxDevice(bool force) = 0;
    virtual void UploadToGfxDevice() = 0;
    virtual bool ExtractImage(ImageReference& destination, ImageBlitMode mode, int32_t imageIndex) const = 0;

    // Each stores the value and applies the settings only when it changed.
    void SetFilterMode(int32_t mode);
    void SetWrapMode(int32_t mode);
    void SetAnisoLevel(int32_t level);
    void SetLightmapFormat(int32_t usageMode);
    void SetColorSpace(int32_t colorSpace);
    // Stores without applying, while the texture is being made.
    void InitColorSpace(int32_t colorSpace) { m_ColorSpace = colorSpace; }

    // Flag bit 0 set: the texel height positive (flipped), clear: negative;
    // nothing when the device draws into textures without the flip.
    void SetTexelSizeYSign(uint32_t flags);
    // Binds the texture under the property with scale (1, 1) and offset (0, 0).
    void ApplyToPropertySheet(int32_t propertyID, ShaderPropertySheet& sheet) const;

    int32_t GetFilterMode() const { return m_TextureSettings.m_FilterMode; }
    int32_t GetWrapMode() const { return m_TextureSettings.m_WrapMode; }
    int32_t GetAnisoLevel() const { return m_TextureSettings.m_Aniso; }
    int32_t GetUsageMode() const { return m_UsageMode; }
    int32_t GetStoredColorSpace() const { return m_ColorSpace; }
    const GLTextureSettings& GetSettings() const { return m_TextureSettings; }
    GLTextureSettings& GetSettings() { return m_TextureSettings; }
    // The colour space passed to the device: the stored one while the active
    // colour space is linear, else 0.
    int32_t GetUploadColorSpace() const;

    // The number of top mip levels uploads leave out; with reload, every
    // reloadable texture is uploaded again.
    static void SetMasterTextureLimit(int32_t limit, bool reload);
    static int32_t GetMasterTextureLimit();
    // 0 disabled, 1 per texture, 2 forced on.
    static void SetAnisotropicFilteringMode(int32_t mode);
    static void ApplyAnisotropicFilteringMode(int32_t mode, bool force);
    static int32_t GetAnisotropicFilteringMode();
    static void SetGlobalAnisoLimits(int32_t minimum, int32_t maximum);
    static void GetGlobalAnisoLimits(int32_t& minimum, int32_t& maximum);
    // Every live texture but procedural ones, by ascending instance ID.
    static void ReloadAll(bool unload, bool load, bool forceUnload);

    static bool IsPowerOfTwoSize(int32_t value) { return value > 0 && (value & (value - 1)) == 0; }

    // The live texture that last uploaded under the ID, or null.
    static Texture* FindTextureByID(TextureID texture);
    static size_t GetTextureIDMapSize();

    // Stored form of the base: the named object's "m_Name" only.
    template <class TransferFunction> void Transfer(TransferFunction& transfer) { Super::Transfer(transfer); }

protected:
    // Re-reads a non-readable texture without CPU data from its file; true
    // also when the texture is not persistent and nothing needed reading.
    bool TryReloadFromDisk(const SharedTextureData* data, bool readable);
    bool IsAvailableOnDisk() const;
    // Entered by every upload unless the ID is there already.
    void EnterTextureID(TextureID texture);
    static void EraseTextureID(TextureID texture);
    void FreeTextureIDOf(TextureID& texture);

    GLTextureSettings m_TextureSettings;
    TextureID m_TexID = 0;
    int32_t m_UsageMode = 0;
    int32_t m_ColorSpace = 0;
    float m_TexelSizeX = 1.0f;
    float m_TexelSizeY = 1.0f;
    int32_t m_MipCount = 1;
};

// What runs after every texture was reloaded, in this order: the procedural
// materials regenerate (flush, regenerate), then every sprite's render data is
// marked dirty. Empty until those subsystems install theirs; main thread.
struct TextureReloadHooks
{
    void (*regenerateProceduralMaterials)(bool flush, bool regenerate) = nullptr;
    void (*markAllSpriteRenderDataDirty)() = nullptr;
};
void SetTextureReloadHooks(const TextureReloadHooks& hooks);
// The installed hooks, so that each subsystem changes only its own entry.
const TextureReloadHooks& GetTextureReloadHooks();
void RunTextureAfterReloadHooks(bool unload, bool load);
