/*
 * Takes one reference to the shared lightmap settings on construction and gives it back on
 * destruction.
 */
#include "Runtime/Camera/RenderLoops/LightmapSnapshot.h"

#include "Runtime/Services/Quality.h"
#include "Runtime/Textures/SharedLightmapSettingsData.h"

LightmapSnapshot::LightmapSnapshot() : m_Data(GetQualityServices().AcquireSharedLightmapData())
{
}

LightmapSnapshot::~LightmapSnapshot()
{
    if (m_Data != nullptr)
        m_Data->Release();
}
