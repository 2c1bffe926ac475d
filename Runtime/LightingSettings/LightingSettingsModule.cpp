// The lighting settings module's line of the engine module list: the quality
// page over the quality and lightmap settings of the manager table.

#include "Runtime/LightingSettings/LightingSettingsModule.h"

#include "Runtime/LightingSettings/LightmapSettings.h"
#include "Runtime/LightingSettings/QualitySettings.h"
#include "Runtime/Player/ModuleCallbacks.h"
#include "Runtime/Services/GI.h"

namespace
{
// Handed out by address in RegisterLightingSettingsModule, so it has to outlive its time as the
// installed page; static storage ensures that.
LightingSettingsPage s_LightingSettingsPage;
// True only while this module has put its own page in place; removal depends on it.
bool s_PageInstalled = false;
} // namespace

void LightingSettingsPage::ApplyQualitySettings()
{
    if (QualitySettings* settings = GetQualitySettings())
        settings->ApplySettings(-1, false);
}

bool LightingSettingsPage::HasQualitySettings()
{
    return GetQualitySettings() != nullptr;
}

// The result refers either to the base page's level or to m_Current, which the next call
// overwrites. A caller that compares levels across calls has to copy the first one.
const QualityLevelSettings& LightingSettingsPage::GetCurrentQualityLevel()
{
    const QualitySettings* settings = GetQualitySettings();
    if (settings == nullptr)
        return QualityServices::GetCurrentQualityLevel();
    // The level's rendering fields.
    m_Current = settings->GetCurrent();
    return m_Current;
}

void LightingSettingsPage::SetShadowDistance(float distance)
{
    if (QualitySettings* settings = GetQualitySettings())
        settings->SetShadowDistance(distance);
    else
        QualityServices::SetShadowDistance(distance);
}

// Null when there is no active LightmapSettings, so callers have to check the result.
SharedLightmapSettingsData* LightingSettingsPage::AcquireSharedLightmapData()
{
    LightmapSettings* settings = GetLightmapSettings();
    return settings != nullptr ? settings->AcquireSharedData() : nullptr;
}

int32_t LightingSettingsPage::GetAsyncUploadTimeSlice()
{
    const QualitySettings* settings = GetQualitySettings();
    return settings != nullptr ? settings->GetCurrent().asyncUploadTimeSlice : QualityServices::GetAsyncUploadTimeSlice();
}

int32_t LightingSettingsPage::GetAsyncUploadBufferSize()
{
    const QualitySettings* settings = GetQualitySettings();
    return settings != nullptr ? settings->GetCurrent().asyncUploadBufferSize : QualityServices::GetAsyncUploadBufferSize();
}

// Without a GI interface there is nothing to wait for, so the answer is true and a caller waiting
// on it is not held up.
bool LightingSettingsPage::AreAllGISystemsReady()
{
    IEnlighten* enlighten = GetIEnlighten();
    return enlighten == nullptr || enlighten->AreAllSystemsReady();
}

void LightingSettingsPage::RenderGIDebugAfterCamera()
{
    if (IEnlighten* enlighten = GetIEnlighten())
        enlighten->RenderDebugAfterCamera();
}

// The page goes in only over the default one, so a page installed earlier by other code stays. The
// scene callbacks are registered in either case, because they work on LightmapSettings and not
// through the page.
void RegisterLightingSettingsModule()
{
    if (IsDefaultQualityServices())
    {
        SetQualityServices(&s_LightingSettingsPage);
        s_PageInstalled = true;
    }
    ModuleCallbacks& callbacks = GetModuleCallbacks();
    callbacks.initialize.Register(&RegisterLightmapSceneCallbacks);
    callbacks.cleanup.Register(&UnregisterLightmapSceneCallbacks);
}

// Undoes the registration with the same function pointers. The page is taken out only if this
// module installed it and it is still the current one; a page set over it later is left alone.
void RemoveLightingSettingsModule()
{
    ModuleCallbacks& callbacks = GetModuleCallbacks();
    callbacks.initialize.Unregister(&RegisterLightmapSceneCallbacks);
    callbacks.cleanup.Unregister(&UnregisterLightmapSceneCallbacks);
    if (s_PageInstalled && &GetQualityServices() == &s_LightingSettingsPage)
        SetQualityServices(nullptr);
    // Cleared even when another page was current, so a second call cannot reset the services.
    s_PageInstalled = false;
}
