#include "Runtime/Camera/LightRegistries.h"

namespace
{
LightList* s_LightList = nullptr;
ReflectionProbeManager* s_ReflectionProbeManager = nullptr;
LightProbeProxyVolumeManager* s_ProxyVolumeManager = nullptr;
} // namespace

Object* LightList::FindMainLightOfScene(bool /*includeInactive*/) const
{
    // A light's type and intensity come with the light component.
    return nullptr;
}

void CreateLightList()
{
    if (s_LightList == nullptr)
        s_LightList = new LightList();
}

void DestroyLightList()
{
    delete s_LightList;
    s_LightList = nullptr;
}

LightList* GetLightList()
{
    return s_LightList;
}

void CreateReflectionProbeManager()
{
    if (s_ReflectionProbeManager == nullptr)
        s_ReflectionProbeManager = new ReflectionProbeManager();
}

void DestroyReflectionProbeManager()
{
    delete s_ReflectionProbeManager;
    s_ReflectionProbeManager = nullptr;
}

ReflectionProbeManager* GetReflectionProbeManager()
{
    return s_ReflectionProbeManager;
}

void CreateLightProbeProxyVolumeManager()
{
    if (s_ProxyVolumeManager == nullptr)
        s_ProxyVolumeManager = new LightProbeProxyVolumeManager();
}

void DestroyLightProbeProxyVolumeManager()
{
    delete s_ProxyVolumeManager;
    s_ProxyVolumeManager = nullptr;
}

LightProbeProxyVolumeManager* GetLightProbeProxyVolumeManager()
{
    return s_ProxyVolumeManager;
}

void RefreshLightHalosAndFlares(int32_t which)
{
    if (s_LightList == nullptr)
        return;
    for (Object* light : s_LightList->GetLights())
    {
        // Halos and flares register with the light component.
        (void)light;
        (void)which;
    }
}
