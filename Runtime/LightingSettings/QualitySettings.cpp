/*
 * Holds the graphics quality levels, repairs loaded values and pushes the level in force to the
 * texture and LOD code. CheckConsistency brings each level and the index into range;
 * AwakeAfterLoad then lets the saved preference replace the index and calls ApplySettings.
 * GetCurrent indexes the list without a check, so the list must not be empty and m_CurrentQuality
 * must stay inside it. SetCurrentIndex just stores a number: its caller has to pass a valid one
 * and call ApplySettings for it to take effect.
 */
#include "Runtime/LightingSettings/QualitySettings.h"

#include <algorithm>

#include "Runtime/ManagerTable/ManagerContext.h"
#include "Runtime/Meshes/LODGroupManager.h"
#include "Runtime/Objects/ClassImplementation.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Serialize/ObjectTransfers.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/StreamReadTransfer.h"
#include "Runtime/Serialize/StreamWriteTransfer.h"
#include "Runtime/Serialize/TypeTreeBuildTransfer.h"
#include "Runtime/Services/Shell.h"
#include "Runtime/Textures/Texture.h"

KORVA_IMPLEMENT_OBJECT_CLASS(QualitySettings)

namespace
{
// The key under which the chosen level is looked up in the player preferences; under another key,
// choices already saved would no longer be found.
constexpr const char* kQualityPreference = "KorvaGraphicsQuality";

int32_t ClampInt(int32_t value, int32_t low, int32_t high)
{
    // The upper bound wins when the bounds cross: for an empty level list, ClampInt(0, 0, -1)
    // gives -1, so callers make sure there is a level first.
    return std::min(std::max(value, low), high);
}

// 0, 2, 4 or 8 samples.
int32_t ClampAntiAliasing(int32_t samples)
{
    // Rounds down to the next supported count: 3 gives 2, 6 gives 4 and 16 gives 8, while 1 and
    // negative values turn it off.
    if (samples <= 1)
        return 0;
    if (samples < 4)
        return 2;
    if (samples < 8)
        return 4;
    return 8;
}

// 1, 2 or 4: clamped, then 3 becomes 2.
int32_t ClampOneTwoFour(int32_t value)
{
    value = ClampInt(value, 1, 4);
    return value == 3 ? 2 : value;
}
} // namespace

QualitySettings::QualitySettings(MemoryLabel label, ObjectCreationMode mode) : QualitySettingsBase(label, mode)
{
}

QualitySettings::~QualitySettings() = default;

void QualitySettings::InitializeClass()
{
    RegisterObjectTransferFunctions(kClassID, ObjectTransfersOf<QualitySettings>::Get());
}

void QualitySettings::CleanupClass()
{
    UnregisterObjectTransferFunctions(kClassID);
}

void QualitySettings::RegisterClass()
{
    SetClassImplementation(kClassID, "QualitySettings",
                           MakeClassImplementation<QualitySettings>({&InitializeClass, nullptr, &CleanupClass}));
}

QualitySettings::QualitySettingVector QualitySettings::MakeDefaultQualityLevels()
{
    // Fields without a column below, such as maximumLODLevel and the two asyncUpload values, keep
    // their default member values.
    QualitySettingVector levels(static_cast<size_t>(kBuiltinLevelCount));
    // Columns "Fastest" to "Fantastic"; every level starts from "Fastest".
    static constexpr const char* kNames[] = {"Fastest", "Fast", "Simple", "Good", "Beautiful", "Fantastic"};
    // Each column needs one entry per built-in level, as the loop runs over levels.size() and
    // would read past the end of a shorter one.
    static constexpr int32_t kPixelLights[] = {0, 0, 1, 2, 3, 4};
    static constexpr int32_t kShadows[] = {0, 0, 1, 2, 2, 2};
    static constexpr int32_t kShadowResolution[] = {0, 0, 0, 1, 2, 2};
    static constexpr int32_t kCascades[] = {1, 1, 1, 2, 2, 4};
    static constexpr float kShadowDistance[] = {15.0f, 20.0f, 20.0f, 40.0f, 70.0f, 150.0f};
    static constexpr int32_t kBlendWeights[] = {1, 2, 2, 2, 4, 4};
    static constexpr int32_t kTextureQuality[] = {1, 0, 0, 0, 0, 0};
    static constexpr int32_t kAnisotropic[] = {0, 0, 1, 1, 2, 2};
    static constexpr int32_t kAntiAliasing[] = {0, 0, 0, 0, 2, 2};
    static constexpr int32_t kVSync[] = {0, 0, 1, 1, 1, 1};
    static constexpr bool kSoftParticles[] = {false, false, false, false, true, true};
    // One column for three switches: softVegetation, realtimeReflectionProbes and
    // billboardsFaceCameraPosition all turn on from "Good" upwards.
    static constexpr bool kFromGood[] = {false, false, false, true, true, true};
    static constexpr float kLODBias[] = {0.3f, 0.4f, 0.7f, 1.0f, 1.5f, 2.0f};
    static constexpr int32_t kRaycastBudget[] = {4, 16, 64, 256, 1024, 4096};
    // Index 3, "Good", for instance gets 2 pixel lights, 2 cascades and a shadow distance of 40.
    for (size_t i = 0; i < levels.size(); ++i)
    {
        QualitySetting& level = levels[i];
        level.name = kNames[i];
        level.pixelLightCount = kPixelLights[i];
        level.shadows = kShadows[i];
        level.shadowResolution = kShadowResolution[i];
        level.shadowCascades = kCascades[i];
        level.shadowDistance = kShadowDistance[i];
        level.blendWeights = kBlendWeights[i];
        level.textureQuality = kTextureQuality[i];
        level.anisotropicTextures = kAnisotropic[i];
        level.antiAliasing = kAntiAliasing[i];
        level.vSyncCount = kVSync[i];
        level.softParticles = kSoftParticles[i];
        level.softVegetation = kFromGood[i];
        level.realtimeReflectionProbes = kFromGood[i];
        level.billboardsFaceCameraPosition = kFromGood[i];
        level.lodBias = kLODBias[i];
        level.particleRaycastBudget = kRaycastBudget[i];
    }
    return levels;
}

void QualitySettings::ResetToDefaults()
{
    QualitySettingsBase::ResetToDefaults();
    m_QualitySettings = MakeDefaultQualityLevels();
    // The last of the six levels just assigned, so the index is valid.
    m_CurrentQuality = 5;
}

void QualitySettings::CheckConsistency()
{
    QualitySettingsBase::CheckConsistency();
    // An empty list gets the built-in "Good" level, which keeps the upper bound of the final clamp
    // at 0 or more.
    if (m_QualitySettings.empty())
        m_QualitySettings.push_back(MakeDefaultQualityLevels()[3]);
    for (QualitySetting& level : m_QualitySettings)
    {
        level.pixelLightCount = std::max(level.pixelLightCount, 0);
        level.shadows = ClampInt(level.shadows, 0, 2);
        level.shadowResolution = ClampInt(level.shadowResolution, 0, 3);
        level.shadowProjection = ClampInt(level.shadowProjection, 0, 1);
        level.shadowCascades = ClampOneTwoFour(level.shadowCascades);
        level.antiAliasing = ClampAntiAliasing(level.antiAliasing);
        level.shadowDistance = std::max(level.shadowDistance, 0.0f);
        level.shadowNearPlaneOffset = std::max(level.shadowNearPlaneOffset, 0.0f);
        level.blendWeights = ClampOneTwoFour(level.blendWeights);
        level.textureQuality = ClampInt(level.textureQuality, 0, 10);
        level.anisotropicTextures = ClampInt(level.anisotropicTextures, 0, 2);
        level.vSyncCount = ClampInt(level.vSyncCount, 0, 2);
        // Also catches a stored NaN.
        if (!(level.lodBias > 0.01f))
            level.lodBias = 0.01f;
        level.maximumLODLevel = ClampInt(level.maximumLODLevel, 0, 7);
    }
    // Done last, when the list is known to hold a level: a stored index of 9 with six levels
    // becomes 5.
    m_CurrentQuality = ClampInt(m_CurrentQuality, 0, static_cast<int32_t>(m_QualitySettings.size()) - 1);
}

void QualitySettings::AwakeAfterLoad(AwakeFromLoadMode mode)
{
    QualitySettingsBase::AwakeAfterLoad(mode);
    // An object that skipped CheckConsistency still gets a level to stand on.
    if (m_QualitySettings.empty())
        CheckConsistency();
    // The preference is stored apart from the level list and may not fit it, hence the second
    // clamp: 7 with six levels gives 5.
    const int32_t preferred = GetApplicationShellServices().GetPlayerPrefsInt(EngineString(kQualityPreference), m_CurrentQuality);
    m_CurrentQuality = ClampInt(preferred, 0, static_cast<int32_t>(m_QualitySettings.size()) - 1);
    // There is no earlier level to compare with at load, so the screen is left alone.
    ApplySettings(-1, false);
}

void QualitySettings::SetShadowDistance(float distance)
{
    // Written into the level itself, so the distance stays with that level when another one is
    // chosen.
    GetCurrent().shadowDistance = std::max(distance, 0.0f);
}

void QualitySettings::ApplySettings(int32_t previousIndex, bool checkScreen)
{
    const QualitySetting& level = GetCurrent();
    Texture::SetAnisotropicFilteringMode(level.anisotropicTextures);
    Texture::SetMasterTextureLimit(level.textureQuality, true);
    int32_t maximumLOD = level.maximumLODLevel;
    // While the world plays, m_StrippedMaximumLODLevel is a lower bound: a level asking for 0 with
    // a stripped value of 2 applies 2.
    if (IsWorldPlaying())
        maximumLOD = std::max(maximumLOD, m_StrippedMaximumLODLevel);
    if (LODGroupManager* lod = GetLODSettings())
    {
        lod->SetLODBias(level.lodBias);
        lod->SetMaximumLODLevel(maximumLOD);
    }
    // Textures and LOD are already updated here; just the screen comparison is skipped. The range
    // check also covers an index the list no longer has.
    if (!checkScreen || previousIndex < 0 || static_cast<size_t>(previousIndex) >= m_QualitySettings.size())
        return;
    const QualitySetting& previous = m_QualitySettings[static_cast<size_t>(previousIndex)];
    if (previous.antiAliasing != level.antiAliasing || previous.vSyncCount != level.vSyncCount)
        ScreenSettingsChanged();
}

void QualitySettings::ScreenSettingsChanged()
{
    GetApplicationShellServices().ReapplyCurrentResolution();
}

QualitySettings* GetQualitySettings()
{
    return GetManagerOfClass<QualitySettings>(QualitySettings::kManagerTableIndex);
}

QualitySettings* GetQualitySettingsPtr()
{
    return GetQualitySettings();
}
