#pragma once

#include <cstdint>
#include <vector>

class Object;

// The scene-wide registries the render settings' class hooks create and
// destroy: the global light list, the reflection-probe manager and the light
// probe proxy volume manager. No light or probe component exists yet, so the
// lists stay empty and the default reflection is only stored. Main thread.

class LightList
{
public:
    // The lights in registration order; no component adds itself yet.
    const std::vector<Object*>& GetLights() const { return m_Lights; }
    // The brightest directional light, or null (with the list empty, always null).
    Object* FindMainLightOfScene(bool includeInactive) const;

private:
    std::vector<Object*> m_Lights;
};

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

class LightProbeProxyVolumeManager
{
};

void CreateLightList();
void DestroyLightList();
// Null outside the class hooks' lifetime.
LightList* GetLightList();

void CreateReflectionProbeManager();
void DestroyReflectionProbeManager();
ReflectionProbeManager* GetReflectionProbeManager();

void CreateLightProbeProxyVolumeManager();
void DestroyLightProbeProxyVolumeManager();
LightProbeProxyVolumeManager* GetLightProbeProxyVolumeManager();

// For each light of the list: which 0 refreshes its halo and its flare, 1 the
// halo only, 2 the flare only.
void RefreshLightHalosAndFlares(int32_t which);
