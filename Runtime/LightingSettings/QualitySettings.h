#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/StandInClasses.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Services/Quality.h"
#include "Runtime/Strings/EngineString.h"

using QualitySettingsBase = ObjectStandIns::GlobalGameManager;

// One graphics quality level: the fields rendering reads (the record of the
// quality page, with the "Fastest" defaults) and the rest. A
// default-constructed level holds the "Fastest" values, which new elements of
// a longer stored array start from.
struct QualitySetting : QualityLevelSettings
{
    EngineString name{"Fastest"};
    int32_t blendWeights = 1;
    int32_t textureQuality = 1;
    int32_t anisotropicTextures = 0;
    int32_t vSyncCount = 0;
    float lodBias = 0.3f;
    int32_t maximumLODLevel = 0;
    int32_t particleRaycastBudget = 4;
    int32_t asyncUploadTimeSlice = 2;
    int32_t asyncUploadBufferSize = 4;

    static const char* GetTypeString() { return "QualitySetting"; }
    // Version 2; "vSyncCount" is stored after the four booleans.
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// The project's graphics quality levels and the one in force (class 47,
// manager-table entry 11), read in the first managers pass. Main thread.
class QualitySettings : public QualitySettingsBase
{
    KORVA_DECLARE_OBJECT_CLASS(QualitySettings, QualitySettingsBase)

public:
    static constexpr int32_t kClassID = ClassID::kQualitySettings;
    static constexpr int32_t kManagerTableIndex = 11;
    static constexpr int32_t kBuiltinLevelCount = 6;
    static const char* GetTypeString() { return "QualitySettings"; }

    using QualitySettingVector = std::vector<QualitySetting, stl_allocator<QualitySetting, MemLabel::Manager>>;

    QualitySettings(MemoryLabel label, ObjectCreationMode mode);
    ~QualitySettings() override;

    // The class's transfers; the class implementation's initialise and clean-up.
    static void InitializeClass();
    static void CleanupClass();
    static void RegisterClass();

    // The six built-in levels, "Fastest" to "Fantastic".
    static QualitySettingVector MakeDefaultQualityLevels();

    // Chooses the level from the "KorvaGraphicsQuality" preference (the stored
    // level when there is none), clamped, and applies it.
    void AwakeAfterLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    // The six built-in levels, level 5.
    void ResetToDefaults() override;

    const QualitySetting& GetCurrent() const { return m_QualitySettings[static_cast<size_t>(m_CurrentQuality)]; }
    QualitySetting& GetCurrent() { return m_QualitySettings[static_cast<size_t>(m_CurrentQuality)]; }
    float GetShadowDistance() const { return GetCurrent().shadowDistance; }
    // A negative distance is stored as 0.
    void SetShadowDistance(float distance);

    // Pushes the current level to the textures and the LOD settings; with the
    // screen check, a change of multisampling or synchronisation against the
    // level at previousIndex re-applies the screen's resolution.
    void ApplySettings(int32_t previousIndex, bool checkScreen);

    int32_t GetCurrentIndex() const { return m_CurrentQuality; }
    void SetCurrentIndex(int32_t index) { m_CurrentQuality = index; }
    int32_t GetStrippedMaximumLODLevel() const { return m_StrippedMaximumLODLevel; }
    void SetStrippedMaximumLODLevel(int32_t level) { m_StrippedMaximumLODLevel = level; }
    QualitySettingVector& GetLevels() { return m_QualitySettings; }
    const QualitySettingVector& GetLevels() const { return m_QualitySettings; }

    // Version 5, with the converting reads of versions 1 to 4.
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

private:
    void ScreenSettingsChanged();
    template <class TransferFunction> void TransferOldVersions(TransferFunction& transfer);

    QualitySettingVector m_QualitySettings;
    int32_t m_StrippedMaximumLODLevel = 0;
    int32_t m_CurrentQuality = 0;
};

// The manager of table entry 11, or null before it exists. The second name is
// the existence test of callers that fall back to a default.
QualitySettings* GetQualitySettings();
QualitySettings* GetQualitySettingsPtr();

template <class TransferFunction> void QualitySetting::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(name, "name");
    transfer.Transfer(pixelLightCount, "pixelLightCount");
    transfer.Transfer(shadows, "shadows");
    transfer.Transfer(shadowResolution, "shadowResolution");
    transfer.Transfer(shadowProjection, "shadowProjection");
    transfer.Transfer(shadowCascades, "shadowCascades");
    transfer.Transfer(shadowDistance, "shadowDistance");
    transfer.Transfer(shadowNearPlaneOffset, "shadowNearPlaneOffset");
    transfer.Transfer(shadowCascade2Split, "shadowCascade2Split");
    transfer.Transfer(shadowCascade4Split, "shadowCascade4Split", 0x200000);
    transfer.Transfer(blendWeights, "blendWeights");
    transfer.Transfer(textureQuality, "textureQuality");
    transfer.Transfer(anisotropicTextures, "anisotropicTextures");
    transfer.Transfer(antiAliasing, "antiAliasing");
    transfer.Transfer(softParticles, "softParticles");
    transfer.Transfer(softVegetation, "softVegetation", 1);
    transfer.Transfer(realtimeReflectionProbes, "realtimeReflectionProbes");
    transfer.Transfer(billboardsFaceCameraPosition, "billboardsFaceCameraPosition");
    transfer.Align();
    transfer.Transfer(vSyncCount, "vSyncCount");
    transfer.Transfer(lodBias, "lodBias");
    transfer.Transfer(maximumLODLevel, "maximumLODLevel");
    transfer.Transfer(particleRaycastBudget, "particleRaycastBudget");
    transfer.Transfer(asyncUploadTimeSlice, "asyncUploadTimeSlice");
    transfer.Transfer(asyncUploadBufferSize, "asyncUploadBufferSize");
    transfer.Align();
    if constexpr (requires {
                      transfer.IsVersionAtMost(1);
                      transfer.TransferIfStored(softParticles, "");
                  })
    {
        if (transfer.IsVersionAtMost(1))
        {
            bool syncToVBL = false;
            transfer.TransferIfStored(syncToVBL, "syncToVBL");
            vSyncCount = syncToVBL ? 1 : 0;
        }
    }
}

template <class TransferFunction> void QualitySettings::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(5);
    transfer.Transfer(m_CurrentQuality, "m_CurrentQuality");
    transfer.Transfer(m_QualitySettings, "m_QualitySettings");
    transfer.Transfer(m_StrippedMaximumLODLevel, "m_StrippedMaximumLODLevel");
    if constexpr (requires {
                      transfer.IsVersionAtMost(4);
                      transfer.TransferIfStored(m_CurrentQuality, "");
                  })
        TransferOldVersions(transfer);
}

template <class TransferFunction> void QualitySettings::TransferOldVersions(TransferFunction& transfer)
{
    static constexpr const char* kLevelNames[kBuiltinLevelCount] = {"Fastest", "Fast", "Simple", "Good", "Beautiful", "Fantastic"};
    if (transfer.IsVersionAtMost(3))
    {
        // The six levels were six named fields, each read over its built-in level.
        QualitySettingVector levels = MakeDefaultQualityLevels();
        for (int32_t i = 0; i < kBuiltinLevelCount; ++i)
            transfer.TransferIfStored(levels[static_cast<size_t>(i)], kLevelNames[i]);
        if (transfer.IsVersionAtMost(2))
        {
            for (QualitySetting& level : levels)
                level.shadowProjection = 0;
        }
        m_QualitySettings = std::move(levels);
    }
    if (transfer.IsVersionAtMost(4))
    {
        int32_t standalone = 3;
        int32_t webPlayer = 3;
        int32_t mobile = 2;
        int32_t editor = 0;
        transfer.TransferIfStored(standalone, "m_DefaultStandaloneQuality");
        transfer.TransferIfStored(webPlayer, "m_DefaultWebPlayerQuality");
        transfer.TransferIfStored(mobile, "m_DefaultMobileQuality");
        transfer.TransferIfStored(editor, "m_EditorQuality");
        m_CurrentQuality = mobile;
        if (m_QualitySettings.size() == static_cast<size_t>(kBuiltinLevelCount))
        {
            for (int32_t i = 0; i < kBuiltinLevelCount; ++i)
                m_QualitySettings[static_cast<size_t>(i)].name = kLevelNames[i];
        }
    }
}
