/*
 * Owns the single light probe proxy volume manager and passes light-probe changes on to it through
 * a global callback. The callback is registered only while the manager exists.
 */
#include "Runtime/Camera/LightRegistries.h"

#include "Runtime/Callbacks/GlobalCallbacks.h"

namespace
{
LightProbeProxyVolumeManager* s_ProxyVolumeManager = nullptr;

void OnLightProbesChanged()
{
    if (s_ProxyVolumeManager != nullptr)
        s_ProxyVolumeManager->OnLightProbesChanged();
}
} // namespace

void CreateLightProbeProxyVolumeManager()
{
    // A second call keeps the existing manager, so the callback is not registered twice.
    if (s_ProxyVolumeManager != nullptr)
        return;
    s_ProxyVolumeManager = new LightProbeProxyVolumeManager();
    GetGlobalCallbacks().lightProbesChanged.Register(&OnLightProbesChanged);
}

void DestroyLightProbeProxyVolumeManager()
{
    // Unregisters before the delete, and only when a manager exists, which pairs it with the one
    // registration.
    if (s_ProxyVolumeManager != nullptr)
        GetGlobalCallbacks().lightProbesChanged.Unregister(&OnLightProbesChanged);
    delete s_ProxyVolumeManager;
    s_ProxyVolumeManager = nullptr;
}

LightProbeProxyVolumeManager* GetLightProbeProxyVolumeManager()
{
    return s_ProxyVolumeManager;
}

void RefreshLightHalosAndFlares(int32_t which)
{
    LightList* lights = GetLightList();
    if (lights == nullptr)
        return;
    for (LightListEntry* light = lights->First(); light != nullptr; light = lights->Next(light))
    {
        // Halos and flares register with the light component.
        (void)light;
        (void)which;
    }
}
