#pragma once

#include <cstdint>

#include "Runtime/Math/Vector3.h"

class LightProbes;
class SharedLightmapSettingsData;

// The fields of one quality level that rendering reads. The defaults are the
// "Fastest" level's.
struct QualityLevelSettings
{
    int32_t pixelLightCount = 0;
    int32_t shadows = 0;
    int32_t shadowResolution = 0;
    int32_t shadowProjection = 1;
    int32_t shadowCascades = 1;
    float shadowDistance = 15.0f;
    float shadowNearPlaneOffset = 3.0f;
    float shadowCascade2Split = 1.0f / 3.0f;
    Vector3f shadowCascade4Split{1.0f / 15.0f, 0.2f, 7.0f / 15.0f};
    int32_t antiAliasing = 0;
    bool softParticles = false;
    bool softVegetation = false;
    bool realtimeReflectionProbes = false;
    bool billboardsFaceCameraPosition = false;
};

// What the engine asks of the quality settings: re-applying the current
// quality level when a scene replaces the world, and the current level's
// rendering fields. The defaults stand for an engine without quality
// settings, at the "Fastest" level. Global illumination's interface is in
// GI.h. Main thread.
class QualityServices
{
public:
    virtual ~QualityServices() = default;

    // Re-applies the current quality level.
    virtual void ApplyQualitySettings() {}

    // Whether the engine has quality settings (the default: none).
    virtual bool HasQualitySettings() { return false; }
    virtual const QualityLevelSettings& GetCurrentQualityLevel() { return m_DefaultLevel; }
    // A negative distance becomes 0.
    virtual void SetShadowDistance(float distance) { m_DefaultLevel.shadowDistance = distance < 0.0f ? 0.0f : distance; }
    // The lightmap settings' snapshot with one reference for the caller, or
    // null: no lightmaps (no pairs, no triples, directionality and mode 0).
    virtual SharedLightmapSettingsData* AcquireSharedLightmapData() { return nullptr; }
    // The current lightmap settings' light probes; null: no probes.
    virtual LightProbes* GetSceneLightProbes() { return nullptr; }
    // The global-illumination setting "m_IndirectOutputScale": the weight of
    // the realtime probe SH.
    virtual float GetRealtimeSHScale() { return 1.0f; }
    // Whether the realtime global-illumination systems are all ready; true
    // without global illumination.
    virtual bool AreAllGISystemsReady() { return true; }
    // After each camera's render: the global-illumination debug view, when
    // there is one.
    virtual void RenderGIDebugAfterCamera() {}

    // The current level's "asyncUploadTimeSlice" (ms) and "asyncUploadBufferSize"
    // (MB); without quality settings those of every level.
    virtual int32_t GetAsyncUploadTimeSlice() { return 2; }
    virtual int32_t GetAsyncUploadBufferSize() { return 4; }

private:
    QualityLevelSettings m_DefaultLevel;
};

// The installed QualityServices or the default; null restores the default; the
// default answers as an engine without the provider. Main thread.
QualityServices& GetQualityServices();
void SetQualityServices(QualityServices* services);
bool IsDefaultQualityServices();
