/*
 * Stores each texture's sampling settings and hands them to the graphics device, reduced to what
 * the caps and the global anisotropy limits allow. A setter stores a changed value and calls
 * ApplySettings, which passes through GLTextureSettings::Apply to the device. Textures are found
 * by ID through a map that InitializeClass has to create first; without it lookups give null and
 * entries are not made. Changing a global setting walks the live textures and applies or uploads
 * them again, and reloads finish with the hooks that other code has installed.
 */
#include "Runtime/Textures/Texture.h"

#include <algorithm>
#include <map>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Curves/ColorSpace.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/PersistentManagerInterface.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"
#include "Runtime/Shaders/Core/ShaderPropertySheet.h"

namespace
{
using TextureIDMap = std::map<TextureID, Texture*>;

// The engine-wide texture state; main thread.
TextureIDMap* s_TextureIDMap = nullptr;
int32_t s_MasterTextureLimit = 0;
// Has to agree with the two limits below at startup: setting mode 1 first returns early and relies
// on them being 1 and 16 already.
int32_t s_AnisotropicFilteringMode = 1;
constexpr int32_t kForcedAnisoMinimum = 9;
constexpr int32_t kForcedAnisoMaximum = 16;
int32_t s_UserMinAniso = 1;
int32_t s_UserMaxAniso = 16;
// Either hook may be null and is then skipped.
TextureReloadHooks s_ReloadHooks;

// Every live texture. Procedural textures, which regenerate themselves
// through the after-reload hooks, are to be skipped once their class exists.
void CollectReloadableTextures(dynamic_array<Object*>& out, bool sort)
{
    Object::FindObjectsOfType(Texture::GetClassRecordStatic(), out, sort);
}
} // namespace

// Moves values out of range to the nearest valid one: filter 7 becomes 2 and -1 becomes 0. The
// anisotropy level and the mip bias are left as they are.
void GLTextureSettings::CheckConsistency()
{
    m_FilterMode = std::clamp(m_FilterMode, 0, 2);
    m_WrapMode = std::clamp(m_WrapMode, 0, 1);
}

// Changes the stored filter, so the old mode does not come back when the caps change later.
// Without caps nothing is changed.
void GLTextureSettings::ClampFilterForTextureFormat(int32_t format)
{
    const GraphicsCaps* caps = GetGraphicsCaps();
    if (caps == nullptr)
        return;
    // The range test relies on the half-float formats standing next to each other in the
    // enumeration.
    if (format >= kTexFormatRHalf && format <= kTexFormatRGBAHalf && !caps->hasHalfFloatLinearFilter)
        m_FilterMode = 0;
    // The float formats are compared one by one, without relying on their order.
    const bool isFloat = format == kTexFormatARGBFloat || format == kTexFormatRFloat || format == kTexFormatRGFloat ||
                         format == kTexFormatRGBAFloat || format == kTexFormatRGBFloat;
    if (isFloat && !caps->hasFloatLinearFilter)
        m_FilterMode = 0;
}

void GLTextureSettings::ClampFilterForRenderTextureFormat(int32_t renderTextureFormat)
{
    const GraphicsCaps* caps = GetGraphicsCaps();
    if (caps == nullptr)
        return;
    switch (renderTextureFormat)
    {
    // This format needs two caps at once: half-float filtering and the desktop level.
    case 1:
        if (!caps->hasHalfFloatLinearFilter || !caps->hasDesktopLevel)
            m_FilterMode = 0;
        break;
    case 2:
    case 3:
    case 13:
    case 15:
        if (!caps->hasHalfFloatLinearFilter)
            m_FilterMode = 0;
        break;
    case 11:
    case 12:
    case 14:
        if (!caps->hasFloatLinearFilter)
            m_FilterMode = 0;
        break;
    // Other formats keep their filter whatever the caps say.
    default:
        break;
    }
}

void GLTextureSettings::Apply(TextureID texture, int32_t dimension, bool hasMipMap, int32_t colorSpace, int32_t shadowSamplingMode,
                              bool nonPowerOfTwo) const
{
    // Without a device the values simply stay stored, and a later call can send them.
    if (!IsGfxDevice())
        return;
    int32_t wrap = m_WrapMode;
    const GraphicsCaps* caps = GetGraphicsCaps();
    // Works on a local copy, so the stored wrap mode survives. Missing caps count as no full
    // support, and only dimension 2 is affected.
    if (nonPowerOfTwo && dimension == 2 && (caps == nullptr || caps->npotTextureSupport < 2))
        wrap = 1;
    // Point filtering or level 0 gives 1 even when the global minimum is higher.
    int32_t aniso = 1;
    // The minimum is applied last and so wins if the limits ever cross. With limits 9 and 16,
    // level 4 becomes 9 and level 40 becomes 16.
    if (m_FilterMode != 0 && m_Aniso != 0)
        aniso = std::max(std::min(m_Aniso, s_UserMaxAniso), s_UserMinAniso);
    GetGfxDevice().SetTextureParams(texture, dimension, m_FilterMode, wrap, aniso, m_MipBias, hasMipMap, shadowSamplingMode, colorSpace);
}

Texture::Texture(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode)
{
    // The value 0 means no ID: it is neither entered in the map nor freed. The constructor only
    // reserves the ID; EnterTextureID makes the map entry.
    m_TexID = IsGfxDevice() ? GetGfxDevice().CreateTextureID() : 0;
}

Texture::~Texture() = default;

void Texture::InitializeClass()
{
    // A second call keeps the existing map and its entries.
    if (s_TextureIDMap == nullptr)
        s_TextureIDMap = new TextureIDMap();
}

// The map does not own the textures, so only the map is deleted. With the pointer at null,
// textures that go later can still erase their IDs without effect.
void Texture::CleanupClass()
{
    delete s_TextureIDMap;
    s_TextureIDMap = nullptr;
}

void Texture::CleanupBeforeDestroy()
{
    // Done before the base cleanup, so the map no longer leads to an object that is being taken
    // apart.
    FreeTextureIDOf(m_TexID);
    Super::CleanupBeforeDestroy();
}

void Texture::FreeTextureIDOf(TextureID& texture)
{
    if (texture == 0)
        return;
    // The map entry goes before the device gets the ID back. If the device handed the ID out
    // again, a stale entry would block the new one, because EnterTextureID does not replace.
    EraseTextureID(texture);
    if (IsGfxDevice())
        GetGfxDevice().FreeTextureID(texture);
    // Clears the caller's variable, so a second call does nothing.
    texture = 0;
}

void Texture::CheckConsistency()
{
    Super::CheckConsistency();
    m_TextureSettings.CheckConsistency();
}

void Texture::ResetToDefaults()
{
    Super::ResetToDefaults();
    m_UsageMode = 0;
    m_ColorSpace = 0;
}

int32_t Texture::GetUploadColorSpace() const
{
    // The stored color space counts only in linear mode; otherwise the device is given 0 and the
    // stored value is kept.
    return GetActiveColorSpace() == kLinearColorSpace ? m_ColorSpace : 0;
}

void Texture::ApplySettings()
{
    // One side that is not a power of two is enough, so 100 x 64 counts as non-power-of-two.
    const bool nonPowerOfTwo = !Texture::IsPowerOfTwoSize(GetGPUWidth()) || !Texture::IsPowerOfTwoSize(GetGPUHeight());
    m_TextureSettings.Apply(GetTextureID(), GetDimension(), HasMipMap(), GetUploadColorSpace(), GetShadowSamplingMode(), nonPowerOfTwo);
}

// The mode is stored as given; bringing it into range is left to CheckConsistency.
void Texture::SetFilterMode(int32_t mode)
{
    if (m_TextureSettings.m_FilterMode == mode)
        return;
    m_TextureSettings.m_FilterMode = mode;
    ApplySettings();
}

void Texture::SetTexelSizeYSign(uint32_t flags)
{
    const GraphicsCaps* caps = GetGraphicsCaps();
    if (caps != nullptr && caps->usesNoRenderTextureFlip)
        return;
    // The sign is set from the magnitude and not flipped, so repeated calls with the same flags
    // agree. With bit 0 set -1/240 becomes 1/240, and with it clear the result is negative. The
    // other bits are ignored.
    const float magnitude = m_TexelSizeY < 0.0f ? -m_TexelSizeY : m_TexelSizeY;
    m_TexelSizeY = (flags & 1u) != 0 ? magnitude : -magnitude;
}

void Texture::ApplyToPropertySheet(int32_t propertyID, ShaderPropertySheet& sheet) const
{
    // Scale 1 and offset 0 leave the texture coordinates unchanged.
    const float scale[2] = {1.0f, 1.0f};
    const float offset[2] = {0.0f, 0.0f};
    sheet.SetTextureWithPlacement(propertyID, this, scale, offset);
}

void Texture::SetWrapMode(int32_t mode)
{
    if (m_TextureSettings.m_WrapMode == mode)
        return;
    m_TextureSettings.m_WrapMode = mode;
    ApplySettings();
}

void Texture::SetAnisoLevel(int32_t level)
{
    if (m_TextureSettings.m_Aniso == level)
        return;
    m_TextureSettings.m_Aniso = level;
    ApplySettings();
}

void Texture::SetLightmapFormat(int32_t usageMode)
{
    if (m_UsageMode == usageMode)
        return;
    m_UsageMode = usageMode;
    ApplySettings();
}

void Texture::SetColorSpace(int32_t colorSpace)
{
    if (m_ColorSpace == colorSpace)
        return;
    m_ColorSpace = colorSpace;
    ApplySettings();
}

void Texture::SetMasterTextureLimit(int32_t limit, bool reload)
{
    if (limit == s_MasterTextureLimit)
        return;
    // Stored before the reload, so an upload that asks GetMasterTextureLimit gets the new value.
    s_MasterTextureLimit = limit;
    if (!reload)
        return;
    dynamic_array<Object*> textures(MemLabel::TempAlloc);
    CollectReloadableTextures(textures, false);
    for (Object* object : textures)
    {
        auto* texture = dynamic_cast<Texture*>(object);
        if (texture == nullptr || !texture->CanReload())
            continue;
        // The old device copy has to go before the new upload. Textures that cannot reload were
        // skipped above and keep theirs.
        texture->UnloadFromGfxDevice(false);
        texture->UploadToGfxDevice();
    }
    // Runs once after the whole loop, when every reloadable texture has been uploaded again.
    RunTextureAfterReloadHooks(true, true);
}

int32_t Texture::GetMasterTextureLimit()
{
    return s_MasterTextureLimit;
}

void Texture::SetAnisotropicFilteringMode(int32_t mode)
{
    ApplyAnisotropicFilteringMode(mode, false);
}

void Texture::ApplyAnisotropicFilteringMode(int32_t mode, bool force)
{
    // Force is for the case where SetGlobalAnisoLimits has changed the limits behind an unchanged
    // mode, which this test would otherwise take for nothing to do.
    if (mode == s_AnisotropicFilteringMode && !force)
        return;
    s_AnisotropicFilteringMode = mode;
    // The limits have to be set before the loop below, since Apply reads them for each texture.
    // Any mode other than 0 and 2 is treated like 1.
    if (mode == 2)
        SetGlobalAnisoLimits(kForcedAnisoMinimum, kForcedAnisoMaximum);
    else if (mode == 0)
        SetGlobalAnisoLimits(1, 1);
    else
        SetGlobalAnisoLimits(1, kForcedAnisoMaximum);
    dynamic_array<Object*> textures(MemLabel::TempAlloc);
    CollectReloadableTextures(textures, false);
    for (Object* object : textures)
    {
        if (auto* texture = dynamic_cast<Texture*>(object))
            texture->ApplySettings();
    }
}

int32_t Texture::GetAnisotropicFilteringMode()
{
    return s_AnisotropicFilteringMode;
}

void Texture::SetGlobalAnisoLimits(int32_t minimum, int32_t maximum)
{
    // Stores both values even when they are out of range and only logs an error. Live textures
    // keep their old level until their settings are next applied.
    s_UserMinAniso = minimum;
    s_UserMaxAniso = maximum;
    if (minimum < 1)
        ErrorString("gUserMinAniso < 1");
    if (maximum > 16)
        ErrorString("gUserMaxAniso > 16");
}

void Texture::GetGlobalAnisoLimits(int32_t& minimum, int32_t& maximum)
{
    minimum = s_UserMinAniso;
    maximum = s_UserMaxAniso;
}

void Texture::ReloadAll(bool unload, bool load, bool forceUnload)
{
    dynamic_array<InstanceID> ids(MemLabel::TempAlloc);
    // Collects IDs instead of pointers, so a texture destroyed while an earlier one is reloaded is
    // looked up as null and skipped.
    Object::FindInstanceIDsOfType(Texture::GetClassRecordStatic(), ids, true);
    for (InstanceID id : ids)
    {
        auto* texture = dynamic_cast<Texture*>(FindObjectByInstanceID(id));
        if (texture == nullptr)
            continue;
        // With both flags set, each texture is unloaded and uploaded again before the next one is
        // touched.
        if (unload)
            texture->UnloadFromGfxDevice(forceUnload);
        if (load)
            texture->UploadToGfxDevice();
    }
    RunTextureAfterReloadHooks(unload, load);
}

Texture* Texture::FindTextureByID(TextureID texture)
{
    if (s_TextureIDMap == nullptr)
        return nullptr;
    const auto found = s_TextureIDMap->find(texture);
    return found != s_TextureIDMap->end() ? found->second : nullptr;
}

size_t Texture::GetTextureIDMapSize()
{
    return s_TextureIDMap != nullptr ? s_TextureIDMap->size() : 0;
}

void Texture::EnterTextureID(TextureID texture)
{
    // An ID already in the map keeps its first texture, because emplace does not overwrite. ID 0
    // is not entered.
    if (s_TextureIDMap != nullptr && texture != 0)
        s_TextureIDMap->emplace(texture, this);
}

void Texture::EraseTextureID(TextureID texture)
{
    if (s_TextureIDMap != nullptr)
        s_TextureIDMap->erase(texture);
}

// Returns false without doing anything if there is a data block or the texture is readable. A
// texture that is not persistent has nothing to load and returns true.
bool Texture::TryReloadFromDisk(const SharedTextureData* data, bool readable)
{
    if (data != nullptr || readable)
        return false;
    if (!IsPersistent())
        return true;
    // Reading the object again can overwrite settings changed at run time, so they are saved and
    // put back whether or not the reload succeeds. ApplySettings must come after that, or the
    // device would get the values from disk.
    const GLTextureSettings saved = m_TextureSettings;
    const bool reloaded = GetIPersistentManager().ReloadFromDisk(this);
    m_TextureSettings = saved;
    if (reloaded)
        ApplySettings();
    return reloaded;
}

bool Texture::IsAvailableOnDisk() const
{
    // Persistence is tested first, so the manager is asked only about objects that have a place on
    // disk.
    return IsPersistent() && GetIPersistentManager().IsObjectAvailableOnDisk(GetInstanceID());
}

void SetTextureReloadHooks(const TextureReloadHooks& hooks)
{
    // Replaces both hooks together, so a caller that wants to change one has to start from
    // GetTextureReloadHooks.
    s_ReloadHooks = hooks;
}

const TextureReloadHooks& GetTextureReloadHooks()
{
    return s_ReloadHooks;
}

// Procedural materials come first, so the sprite hook runs after they have been regenerated. Only
// the first hook is told what was unloaded and loaded.
void RunTextureAfterReloadHooks(bool unload, bool load)
{
    if (s_ReloadHooks.regenerateProceduralMaterials != nullptr)
        s_ReloadHooks.regenerateProceduralMaterials(unload, load);
    if (s_ReloadHooks.markAllSpriteRenderDataDirty != nullptr)
        s_ReloadHooks.markAllSpriteRenderDataDirty();
}
