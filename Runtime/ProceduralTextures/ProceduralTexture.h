#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Objects/PPtr.h"
#include "Runtime/Textures/Texture.h"

class ProceduralMaterial;
namespace Substance
{
struct SubstanceOutputImage;
}
using Substance::SubstanceOutputImage;

// Neither procedural class is in the class list; a configuration that has the
// procedural texture system registers them under these IDs.
namespace ProceduralClassID
{
constexpr int32_t kProceduralMaterial = 185;
constexpr int32_t kProceduralTexture = 186;
} // namespace ProceduralClassID

// {width, height, mipLevels, textureFormat}; 62 names no texture format.
struct TextureParameters
{
    int32_t width = 0;
    int32_t height = 0;
    int32_t mipLevels = 0;
    int32_t textureFormat = 62;

    static const char* GetTypeString() { return "TextureParameters"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(width, "width");
        transfer.Transfer(height, "height");
        transfer.Transfer(mipLevels, "mipLevels");
        transfer.Transfer(textureFormat, "textureFormat");
    }
    bool operator==(const TextureParameters&) const = default;
};

// How one output of a procedural material is produced and where it stands; the
// material keeps one per texture, the texture its own copy.
struct ProceduralTextureInfo
{
    // Device texture exists; replace the cloned-from texture at the next upload.
    static constexpr uint32_t kFlagHasDeviceTexture = 0x2;
    static constexpr uint32_t kFlagBindToMaterial = 0x4;
    static constexpr uint32_t kFlagCloneMask = 0x8;

    enum UploadState : int32_t
    {
        kUploadNothing = 0,
        kUploadPlaceholder = 1,
        kUploadBaked = 3,
        kUploadGenerated = 4,
    };

    InstanceID textureInstanceID = 0;
    int32_t type = 0;
    uint32_t flags = 0;
    int32_t alphaSource = 0;
    uint32_t sourceOutputUID = 0;
    uint32_t textureFormat = 0;
    int32_t format = 0;
    bool alphaSourceIsGrayscale = true;
    bool alphaSourceIsInverted = false;
    int32_t mipmaps = 0;
    // High half: the UID in the package; low half: the UID after linking.
    uint64_t substanceTextureUID = 0;
    uint64_t alphaSourceUID = 0;
    int32_t uploadState = kUploadNothing;
    bool valid = false;
    uint32_t usageMode = 0;

    uint32_t GetPackageUID() const { return static_cast<uint32_t>(substanceTextureUID >> 32); }
    uint32_t GetLinkedUID() const { return static_cast<uint32_t>(substanceTextureUID); }
    void SetLinkedUID(uint32_t uid) { substanceTextureUID = (substanceTextureUID & 0xFFFFFFFF00000000ull) | uid; }
    uint32_t GetPackageAlphaUID() const { return static_cast<uint32_t>(alphaSourceUID >> 32); }
    uint32_t GetLinkedAlphaUID() const { return static_cast<uint32_t>(alphaSourceUID); }
    void SetLinkedAlphaUID(uint32_t uid) { alphaSourceUID = (alphaSourceUID & 0xFFFFFFFF00000000ull) | uid; }

    // The texture's info with its usage mode and valid byte; for null all zero
    // but "AlphaSourceIsGrayscale".
    static ProceduralTextureInfo FromTexture(const class ProceduralTexture* texture);
};

// "Format" 0 to 3 as a texture format; values above 3 are 0.
int32_t ProceduralFormatToTextureFormat(uint32_t format);
// The texture format of a kit output's pixel format; 0 for an unknown one.
int32_t SubstancePixelFormatToTextureFormat(uint8_t pixelFormat, bool& known);

// The 2D texture that receives one output of a procedural material: generated
// images, optional baked pixels uploaded without generating, a CPU copy of
// 32-bit outputs of readable materials. Main thread.
class ProceduralTexture : public Texture
{
    KORVA_DECLARE_OBJECT_CLASS(ProceduralTexture, Texture)

public:
    static constexpr int32_t kClassID = ProceduralClassID::kProceduralTexture;
    static const char* GetTypeString() { return "ProceduralTexture"; }

    ProceduralTexture(MemoryLabel label, ObjectCreationMode mode);
    ~ProceduralTexture() override;

    // Constructs, assigns an instance ID, resets and awakes with the mode.
    static ProceduralTexture* Create(AwakeFromLoadMode mode, MemoryLabel label);
    static ProceduralTexture* CreateClone(ProceduralTexture& source, ProceduralMaterial* material);

    void CleanupBeforeDestroy() override;
    void AwakeAfterLoad(AwakeFromLoadMode mode) override;
    void AwakeAfterLoadThreaded() override;
    bool IgnoreInDependencyTracking() const override { return false; }
    int64_t GetMemorySize() const override { return static_cast<int64_t>(sizeof(ProceduralTexture) + m_BakedData.capacity()); }

    bool HasMipMap() const override { return m_TextureParameters.mipLevels != 1; }
    int32_t CountMipmaps() const override { return m_TextureParameters.mipLevels; }
    int32_t GetDataWidth() const override { return m_TextureParameters.width; }
    int32_t GetDataHeight() const override { return m_TextureParameters.height; }
    int32_t GetDimension() const override { return 2; }
    void UnloadFromGfxDevice(bool force) override;
    void UploadToGfxDevice() override;
    bool ExtractImage(ImageReference& destination, ImageBlitMode mode, int32_t imageIndex) const override;

    void UploadPlaceholder();
    void UploadBakedData();
    // The caller frees the output's pixels afterwards.
    void UploadSubstanceTexture(SubstanceOutputImage& output);
    void BindToMaterial();
    // Into a width x height buffer of 32-bit colours; false, with a warning,
    // unless the texture is RAW and readable with 32-bit pixels.
    bool GetPixels32(uint8_t* colors) const;

    void SetTextureInfo(const ProceduralTextureInfo& info);
    const ProceduralTextureInfo& GetTextureInfo() const { return m_Info; }
    ProceduralTextureInfo& GetTextureInfo() { return m_Info; }

    ProceduralMaterial* GetOwner() const { return m_Owner; }
    void SetOwner(ProceduralMaterial* owner);
    InstanceID GetSubstanceMaterialID() const { return m_SubstanceMaterial.GetInstanceID(); }
    bool IsGenerated() const { return m_Generated; }
    void ClearGenerated() { m_Generated = false; }
    const TextureParameters& GetTextureParameters() const { return m_TextureParameters; }
    const TextureParameters& GetBakedParameters() const { return m_BakedParameters; }
    const std::vector<uint8_t>& GetBakedData() const { return m_BakedData; }
    void SetBakedData(std::vector<uint8_t> data, const TextureParameters& parameters);
    TextureID GetReplacedTextureID() const { return m_ReplacedTextureID; }

    template <class TransferFunction> void Transfer(TransferFunction& transfer);

private:
    // Whether the baked bytes hold every level their parameters name.
    bool BakedDataCoversParameters() const;
    void UploadPixels(const uint8_t* data, size_t size, const TextureParameters& parameters);

    PPtr<ProceduralMaterial> m_SubstanceMaterial;
    ProceduralMaterial* m_Owner = nullptr;
    TextureParameters m_TextureParameters;
    std::vector<uint8_t> m_BakedData;
    TextureParameters m_BakedParameters;
    TextureID m_ReplacedTextureID = 0;
    ProceduralTextureInfo m_Info;
    bool m_Generated = false;
};

template <class TransferFunction> void ProceduralTexture::Transfer(TransferFunction& transfer)
{
    Texture::Transfer(transfer);
    transfer.Transfer(m_SubstanceMaterial, "m_SubstanceMaterial");
    transfer.Transfer(m_Info.substanceTextureUID, "m_SubstanceTextureUID");
    transfer.Transfer(m_Info.type, "Type");
    transfer.Transfer(m_Info.alphaSource, "AlphaSource");
    transfer.Transfer(m_Info.alphaSourceUID, "m_AlphaSourceUID");
    transfer.Transfer(m_Info.alphaSourceIsGrayscale, "AlphaSourceIsGrayscale");
    transfer.Transfer(m_Info.alphaSourceIsInverted, "m_AlphaSourceIsInverted");
    transfer.Align();
    transfer.Transfer(m_Info.mipmaps, "m_Mipmaps");
    transfer.Transfer(m_Info.format, "Format");
    if constexpr (TransferFunction::kIsReading)
        if (static_cast<uint32_t>(m_Info.format) > 3)
            m_Info.format = 0;
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
    transfer.Transfer(m_BakedData, "m_BakedData");
    transfer.Align();
    transfer.Transfer(m_BakedParameters, "m_BakedParameters");
    transfer.Transfer(m_TextureParameters, "m_TextureParameters");
    transfer.Transfer(m_UsageMode, "m_LightmapFormat");
    transfer.Transfer(m_ColorSpace, "m_ColorSpace");
}
