#pragma once

#include <cstdint>

#include "Runtime/Camera/Lights/LightCulling.h"
#include "Runtime/Camera/Lights/LightProbeProxyVolumes.h"

class Object;

// The scene-wide registries the render settings' class hooks create and
// destroy: the global light list (Lights/LightCulling.h), the reflection-probe
// manager and the light probe proxy volume manager. No light or probe
// component exists, so in the player they stay empty and the default
// reflection is only stored. Main thread.
//
// The proxy volume manager hears of changed light probes through global
// callback array 49 while it exists.

class ReflectionProbeManager
{
public:
    void SetDefaultReflection(int32_t cubemap, float intensity)
    {
        m_DefaultReflection = cubemap;
        m_DefaultReflectionIntensity = intensity;
    }
    int32_t GetDefaultReflection() const { return m_DefaultReflection; }
    float GetDefaultReflectionIntensity() const { return m_DefaultReflectionIntensity; }
    // Counts the rebuilds; without probes there is nothing else to rebuild.
    void Rebuild() { ++m_RebuildCount; }
    int32_t GetRebuildCount() const { return m_RebuildCount; }

private:
    int32_t m_DefaultReflection = 0;
    float m_DefaultReflectionIntensity = 1.0f;
    int32_t m_RebuildCount = 0;
};

void CreateReflectionProbeManager();
void DestroyReflectionProbeManager();
ReflectionProbeManager* GetReflectionProbeManager();

void CreateLightProbeProxyVolumeManager();
void DestroyLightProbeProxyVolumeManager();
LightProbeProxyVolumeManager* GetLightProbeProxyVolumeManager();

// For each light of the list: which 0 refreshes its halo and its flare, 1 the
// halo only, 2 the flare only.
void RefreshLightHalosAndFlares(int32_t which);
