/*
 * Keeps a procedural output's device texture and moves it between four states: nothing uploaded, a
 * one-texel placeholder, baked pixels, or an image made by the Substance engine. AwakeAfterLoad
 * picks baked pixels or the placeholder; generated images arrive later through
 * UploadSubstanceTexture and take their place. The device flag and upload state in m_Info tell the
 * other methods what m_TexID holds. The baked byte vector serves twice, as the source of a baked
 * upload and as the CPU copy that GetPixels32 and ExtractImage read.
 */
#include "Runtime/ProceduralTextures/ProceduralTexture.h"

#include <algorithm>
#include <cstring>

#include "Platform/Substance/Substance.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Objects/ObjectFactory.h"
#include "Runtime/Objects/PersistentManagerInterface.h"
#include "Runtime/ProceduralTextures/ProceduralMaterial.h"
#include "Runtime/Strings/Format.h"
#include "Runtime/Shaders/Materials/SharedMaterialData.h"
#include "Runtime/Textures/Texture2D.h"

KORVA_IMPLEMENT_OBJECT_CLASS(ProceduralTexture)

int32_t ProceduralFormatToTextureFormat(uint32_t format)
{
    switch (format)
    {
    case 1:
    case 3:
        return kTexFormatRGBA32;
    case 2:
        return kTexFormatPVRTC_RGB4;
    default:
        return kTexFormatPVRTC_RGBA4;
    }
}

// An unknown pixel format still yields RGBA32, with known set to false, so the caller can log it
// and carry on with the upload.
int32_t SubstancePixelFormatToTextureFormat(uint8_t pixelFormat, bool& known)
{
    known = true;
    switch (pixelFormat)
    {
    case 0:
        return kTexFormatRGBA32;
    case 1:
        return kTexFormatDXT1;
    case 7:
        return kTexFormatPVRTC_RGBA4;
    case 11:
        return kTexFormatETC_RGB4;
    case 17:
        return kTexFormatDXT5;
    default:
        known = false;
        return kTexFormatRGBA32;
    }
}

ProceduralTextureInfo ProceduralTextureInfo::FromTexture(const ProceduralTexture* texture)
{
    if (texture == nullptr)
        return ProceduralTextureInfo();
    ProceduralTextureInfo info = texture->GetTextureInfo();
    info.usageMode = static_cast<uint32_t>(texture->GetUsageMode());
    // Baked pixels alone do not make an info valid: UploadBakedData sets the size but not
    // m_Generated.
    info.valid = texture->IsGenerated() && texture->GetTextureParameters().width != 0;
    return info;
}

ProceduralTexture::ProceduralTexture(MemoryLabel label, ObjectCreationMode mode) : Texture(label, mode)
{
}

ProceduralTexture::~ProceduralTexture() = default;

ProceduralTexture* ProceduralTexture::Create(AwakeFromLoadMode mode, MemoryLabel label)
{
    auto* texture = static_cast<ProceduralTexture*>(ProduceObject<ProceduralTexture>(label, kCreateObjectDefault));
    if (texture == nullptr)
        return nullptr;
    // The ID has to exist before the awake, which copies it into m_Info. A fresh texture has no
    // baked width, so that awake uploads the placeholder.
    Object::AllocateAndAssignInstanceID(texture);
    texture->ResetToDefaults();
    texture->AwakeAfterLoad(mode);
    return texture;
}

// The clone takes the source's description but its own instance ID, and remembers the source's
// device texture ID. Material slots that still show the source's texture are found by that ID when
// the first generated upload runs BindToMaterial.
ProceduralTexture* ProceduralTexture::CreateClone(ProceduralTexture& source, ProceduralMaterial* material)
{
    ProceduralTexture* clone = Create(kInstantiateOrCreateFromCode, MemLabel::BaseObject);
    if (clone == nullptr)
        return nullptr;
    clone->m_SubstanceMaterial = PPtr<ProceduralMaterial>(material != nullptr ? material->GetInstanceID() : 0);
    clone->m_Owner = material;
    clone->m_Info = source.m_Info;
    clone->m_Info.textureInstanceID = clone->GetInstanceID();
    clone->m_ReplacedTextureID = source.GetTextureID();
    clone->SetName(source.GetName());
    // Flags 0xA become 0x6: 0x4 and 0x8 are cleared, then 0x4 is set to request the binding.
    clone->m_Info.flags = (clone->m_Info.flags & ~(ProceduralTextureInfo::kFlagBindToMaterial | ProceduralTextureInfo::kFlagCloneMask)) |
                          ProceduralTextureInfo::kFlagBindToMaterial;
    clone->SetLightmapFormat(source.GetUsageMode());
    clone->SetColorSpace(source.GetStoredColorSpace());
    return clone;
}

void ProceduralTexture::CleanupBeforeDestroy()
{
    UnloadFromGfxDevice(true);
    Texture::CleanupBeforeDestroy();
}

void ProceduralTexture::SetOwner(ProceduralMaterial* owner)
{
    m_Owner = owner;
}

void ProceduralTexture::SetBakedData(std::vector<uint8_t> data, const TextureParameters& parameters)
{
    m_BakedData = std::move(data);
    m_BakedParameters = parameters;
}

bool ProceduralTexture::BakedDataCoversParameters() const
{
    const TextureParameters& p = m_BakedParameters;
    if (p.width <= 0 || p.height <= 0 || p.mipLevels <= 0 || p.mipLevels > CalculateMipMapCount(p.width, p.height, 1))
        return false;
    // A 4x4 RGBA32 image with 3 levels needs 64 + 16 + 4 = 84 bytes, so 80 fail and 100 pass.
    const int64_t needed = CalculateImageSizeWithMips(p.width, p.height, p.textureFormat, p.mipLevels);
    return needed > 0 && static_cast<int64_t>(m_BakedData.size()) >= needed;
}

void ProceduralTexture::AwakeAfterLoadThreaded()
{
    m_Info.textureFormat = static_cast<uint32_t>(ProceduralFormatToTextureFormat(static_cast<uint32_t>(m_Info.format)));
    // Mode 3 becomes 4 before it is copied to m_Info, so an info taken from here makes
    // ShuffleOutputs invert green alone rather than also move channel 0 into alpha.
    if (m_UsageMode == 3)
        m_UsageMode = 4;
    m_Info.usageMode = static_cast<uint32_t>(m_UsageMode);
}

void ProceduralTexture::AwakeAfterLoad(AwakeFromLoadMode mode)
{
    m_Info.textureInstanceID = GetInstanceID();
    // With bit 0x2 set, a pointer given through SetOwner survives the awake.
    if ((mode & 0x2) == 0)
        m_Owner = m_SubstanceMaterial;
    // Stored bytes shorter than the levels their parameters name would be read
    // past their end by the upload and by pixel reads: they count as none.
    if (!m_BakedData.empty() && !BakedDataCoversParameters())
    {
        ErrorStringObject(Format("Baked data of procedural texture '%s' holds %zu bytes, fewer than its parameters need; it is ignored",
                                 GetName(), m_BakedData.size()),
                          GetInstanceID());
        // Swapping with an empty vector also frees the storage, which clear would keep and
        // GetMemorySize would go on counting.
        std::vector<uint8_t>().swap(m_BakedData);
    }
    if (m_BakedParameters.width != 0)
    {
        // Baked bytes replace nothing or a placeholder, states 0 and 1, but not an image already
        // baked or generated, states 3 and 4. With the bytes gone, the placeholder is used only
        // while the device holds nothing.
        if (!m_BakedData.empty() && m_Info.uploadState <= ProceduralTextureInfo::kUploadPlaceholder)
            UploadBakedData();
        else if (m_BakedData.empty() && m_Info.uploadState == ProceduralTextureInfo::kUploadNothing)
            UploadPlaceholder();
    }
    else if (m_Info.uploadState == ProceduralTextureInfo::kUploadNothing)
        UploadPlaceholder();
    AwakeAfterLoadThreaded();
}

void ProceduralTexture::UploadPlaceholder()
{
    UnloadFromGfxDevice(true);
    static const uint8_t kPlaceholder[4] = {0xFF, 0x00, 0x00, 0xFF};
    // One texel with a single level. m_TextureParameters is left alone, so the size getters keep
    // reporting its size rather than 1x1.
    GetGfxDevice().UploadTexture2D(m_TexID, 2, kPlaceholder, sizeof kPlaceholder, 1, 1, kTexFormatARGB32, 1, 0, m_UsageMode, 0);
    EnterTextureID(m_TexID);
    m_Info.flags |= ProceduralTextureInfo::kFlagHasDeviceTexture;
    m_Info.uploadState = ProceduralTextureInfo::kUploadPlaceholder;
    m_TextureSettings.Apply(m_TexID, GetDimension(), false, GetUploadColorSpace(), GetShadowSamplingMode(), false);
}

// Shared by the baked and generated paths. It sets the device flag but leaves the upload state and
// the texture settings to the caller.
void ProceduralTexture::UploadPixels(const uint8_t* data, size_t size, const TextureParameters& parameters)
{
    // A size of 0 counts as 1 to avoid dividing by zero; a width of 256 gives 0.00390625.
    m_TexelSizeX = 1.0f / static_cast<float>(std::max(parameters.width, 1));
    m_TexelSizeY = 1.0f / static_cast<float>(std::max(parameters.height, 1));
    TextureUploadRecord record;
    record.texture = m_TexID;
    record.data = data;
    record.dataSize = size;
    record.width = parameters.width;
    record.height = parameters.height;
    record.mipCount = parameters.mipLevels;
    record.format = parameters.textureFormat;
    record.usageMode = m_UsageMode;
    record.colorSpace = GetUploadColorSpace();
    record.masterTextureLimit = GetMasterTextureLimit();
    UploadTextureData(record);
    EnterTextureID(m_TexID);
    m_Info.flags |= ProceduralTextureInfo::kFlagHasDeviceTexture;
}

void ProceduralTexture::UploadBakedData()
{
    UnloadFromGfxDevice(true);
    // Checked again because SetBakedData takes any bytes and UploadToGfxDevice comes here without
    // an awake.
    if (!BakedDataCoversParameters())
    {
        UploadPlaceholder();
        return;
    }
    UploadPixels(m_BakedData.data(), m_BakedData.size(), m_BakedParameters);
    m_Info.uploadState = ProceduralTextureInfo::kUploadBaked;
    const bool nonPowerOfTwo = !IsPowerOfTwoSize(m_BakedParameters.width) || !IsPowerOfTwoSize(m_BakedParameters.height);
    m_TextureSettings.Apply(m_TexID, GetDimension(), m_BakedParameters.mipLevels != 1, GetUploadColorSpace(), GetShadowSamplingMode(),
                            nonPowerOfTwo);
    m_TextureParameters = m_BakedParameters;
    // Emptied with its storage kept: a later upload reloads from the file.
    m_BakedData.clear();
}

void ProceduralTexture::UploadToGfxDevice()
{
    if (m_BakedParameters.width == 0)
        return;
    // UploadBakedData empties the bytes, so a second upload has to fetch them again, which is
    // tried only for a persistent object.
    if (m_BakedData.empty())
    {
        if (IsPersistent())
            GetIPersistentManager().ReloadFromDisk(this);
        return;
    }
    UploadBakedData();
}

void ProceduralTexture::UnloadFromGfxDevice(bool)
{
    if ((m_Info.flags & ProceduralTextureInfo::kFlagHasDeviceTexture) == 0)
        return;
    // A texture may outlive the device (destroyed at shutdown).
    if (IsGfxDevice())
        GetGfxDevice().DeleteTexture(m_TexID);
    m_Info.flags &= ~ProceduralTextureInfo::kFlagHasDeviceTexture;
    // Resetting the state is what allows a later awake to upload baked bytes or the placeholder
    // again.
    m_Info.uploadState = ProceduralTextureInfo::kUploadNothing;
}

void ProceduralTexture::UploadSubstanceTexture(SubstanceOutputImage& output)
{
    // Zero stands for a full chain: 256x128 becomes 9 levels. The count is written back to the
    // caller's output.
    if (output.mipCount == 0)
        output.mipCount = static_cast<uint8_t>(CalculateMipMapCount(output.width, output.height, 1));
    bool known = true;
    const int32_t format = SubstancePixelFormatToTextureFormat(output.pixelFormat, known);
    if (!known)
        ErrorString(Format("Substance output format %d is not supposed to be generated by the Substance engine", output.pixelFormat));
    TextureParameters parameters{output.width, output.height, output.mipCount, format};
    // Compared before m_TextureParameters is overwritten. An already generated texture of the same
    // size, levels and format is refilled in place; otherwise the device texture is deleted first.
    if (!m_Generated || !(parameters == m_TextureParameters))
        UnloadFromGfxDevice(true);
    const int64_t size = CalculateImageSizeWithMips(output.width, output.height, format, output.mipCount);
    // A negative size is raised to 0, since the cast to size_t would turn it into a huge count.
    UploadPixels(static_cast<const uint8_t*>(output.pixels), static_cast<size_t>(std::max<int64_t>(size, 0)), parameters);
    m_TextureParameters = parameters;
    m_Generated = output.width != 0;
    if (m_Owner != nullptr && m_Owner->IsReadable() && (format == kTexFormatRGBA32 || format == kTexFormatARGB32))
    {
        // Only the first level is copied, 1024 bytes for 16x16, because the caller frees the
        // pixels afterwards and GetPixels32 reads no other level.
        const size_t level0 = size_t(output.width) * size_t(output.height) * 4;
        const uint8_t* pixels = static_cast<const uint8_t*>(output.pixels);
        m_BakedData.assign(pixels, pixels + level0);
        m_BakedParameters = parameters;
    }
    if ((m_Info.flags & ProceduralTextureInfo::kFlagBindToMaterial) != 0)
        BindToMaterial();
    const bool nonPowerOfTwo = !IsPowerOfTwoSize(output.width) || !IsPowerOfTwoSize(output.height);
    m_TextureSettings.Apply(m_TexID, GetDimension(), output.mipCount != 1, GetUploadColorSpace(), GetShadowSamplingMode(), nonPowerOfTwo);
    m_Info.uploadState = ProceduralTextureInfo::kUploadGenerated;
}

void ProceduralTexture::BindToMaterial()
{
    if (m_Owner != nullptr)
    {
        const SharedMaterialData* shared = m_Owner->GetSharedMaterialData();
        if (shared == nullptr || !shared->IsBuilt())
            m_Owner->BuildProperties();
        m_Owner->UnshareMaterialData();
        // IDs are gathered before any SetTexture call, as changing the property map inside the
        // loop over it could invalidate the iterator.
        std::vector<int32_t> replaced;
        for (const auto& entry : m_Owner->GetSavedProperties().m_TexEnvs)
        {
            const Texture* texture = dynamic_cast<const Texture*>(DereferenceInstanceID(entry.second.m_Texture.instanceID));
            if (texture != nullptr && texture->GetTextureID() == m_ReplacedTextureID)
                replaced.push_back(entry.first);
        }
        for (int32_t id : replaced)
            m_Owner->SetTexture(id, this);
    }
    m_Info.flags &= ~ProceduralTextureInfo::kFlagBindToMaterial;
}

void ProceduralTexture::SetTextureInfo(const ProceduralTextureInfo& info)
{
    // Flags and upload state describe this texture's own device image, so the incoming info must
    // not replace them; valid is likewise worked out from the texture.
    const uint32_t flags = m_Info.flags;
    const int32_t uploadState = m_Info.uploadState;
    m_Info = info;
    m_Info.flags = flags;
    m_Info.uploadState = uploadState;
    m_Info.valid = m_Generated && m_TextureParameters.width != 0;
}

bool ProceduralTexture::GetPixels32(uint8_t* colors) const
{
    const char* ownerName = m_Owner != nullptr ? m_Owner->GetName() : "";
    if (m_Info.format != 1)
    {
        WarningString(Format("Substance %s should be set to RAW in order to use GetPixels32 on its texture outputs.", ownerName));
        return false;
    }
    if (m_Owner != nullptr && !m_Owner->IsReadable())
    {
        WarningString(
            Format("The isReadable property of Substance %s should be set to true in order to use GetPixels32 on its texture outputs.",
                   ownerName));
        return false;
    }
    const int32_t format = m_BakedParameters.textureFormat;
    // Negative sizes count as 0 before the cast; a 16x16 image needs 1024 bytes. After a baked
    // upload the vector is empty, so the call then returns false without a warning.
    const size_t level0 = size_t(std::max(m_BakedParameters.width, 0)) * size_t(std::max(m_BakedParameters.height, 0)) * 4;
    // Never read past the bytes held.
    if (m_BakedData.empty() || (format != kTexFormatRGBA32 && format != kTexFormatARGB32) || level0 == 0 || m_BakedData.size() < level0)
        return false;
    ImageReference source(m_BakedParameters.width, m_BakedParameters.height, m_BakedParameters.width * 4, format,
                          const_cast<uint8_t*>(m_BakedData.data()));
    ImageReference destination(m_BakedParameters.width, m_BakedParameters.height, m_BakedParameters.width * 4, kTexFormatRGBA32, colors);
    destination.BlitImage(source, ImageBlitMode::Exact);
    return true;
}

bool ProceduralTexture::ExtractImage(ImageReference& destination, ImageBlitMode mode, int32_t) const
{
    // An RGBA32 destination is filled directly, without regard to mode; other formats go through
    // an RGBA32 temporary and a blit with the given mode.
    const bool direct = destination.format == kTexFormatRGBA32;
    std::vector<uint8_t> temporary;
    uint8_t* target = nullptr;
    if (direct)
    {
        // Read straight in only when the destination holds the baked size.
        if (destination.width != m_BakedParameters.width || destination.height != m_BakedParameters.height ||
            destination.rowBytes != destination.width * 4)
            return false;
        target = destination.data;
    }
    else if (m_BakedParameters.width > 0 && m_BakedParameters.height > 0)
    {
        temporary.resize(size_t(m_BakedParameters.width) * size_t(m_BakedParameters.height) * 4);
        target = temporary.data();
    }
    // Catches an empty baked size, which leaves no temporary, and a destination without memory.
    if (target == nullptr)
        return false;
    if (!GetPixels32(target))
    {
        ErrorStringObject("Texture data not accessible.", GetInstanceID());
        return false;
    }
    if (!direct)
    {
        ImageReference source(m_BakedParameters.width, m_BakedParameters.height, m_BakedParameters.width * 4, kTexFormatRGBA32, target);
        destination.BlitImage(source, mode);
    }
    return true;
}
