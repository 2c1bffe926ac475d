#pragma once

#include <cstdint>

#include "Runtime/Camera/Lights/LightCulling.h"
#include "Runtime/Camera/Lights/LightProbeProxyVolumes.h"
#include "Runtime/Camera/Probes/ReflectionProbes.h"

class Object;

// The scene-wide registries the render settings' class hooks create and
// destroy: the global light list (Lights/LightCulling.h), the reflection-probe
// manager (Probes/ReflectionProbes.h) and the light probe proxy volume
// manager. No light or probe component exists, so in the player they stay
// empty. Main thread.
//
// The proxy volume manager hears of changed light probes through global
// callback array 49 while it exists.

void CreateLightProbeProxyVolumeManager();
void DestroyLightProbeProxyVolumeManager();
LightProbeProxyVolumeManager* GetLightProbeProxyVolumeManager();

// For each light of the list: which 0 refreshes its halo and its flare, 1 the
// halo only, 2 the flare only.
void RefreshLightHalosAndFlares(int32_t which);
