#pragma once

#include <cstdint>

#include "Runtime/Services/Quality.h"

// The quality page: the current level of the quality settings and the active
// scene's lightmap snapshot; without a QualitySettings it answers as the null
// page does. Main thread.
class LightingSettingsPage final : public QualityServices
{
public:
    void ApplyQualitySettings() override;
    bool HasQualitySettings() override;
    const QualityLevelSettings& GetCurrentQualityLevel() override;
    void SetShadowDistance(float distance) override;
    SharedLightmapSettingsData* AcquireSharedLightmapData() override;
    int32_t GetAsyncUploadTimeSlice() override;
    int32_t GetAsyncUploadBufferSize() override;
    // Answered by the GI module through its interface, when installed.
    bool AreAllGISystemsReady() override;
    void RenderGIDebugAfterCamera() override;

private:
    QualityLevelSettings m_Current;
};

void RegisterLightingSettingsModule();
void RemoveLightingSettingsModule();
