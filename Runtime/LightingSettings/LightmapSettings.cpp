/*
 * Keeps a scene's lightmaps and publishes their texture IDs in a reference-counted snapshot. Each
 * method here that writes to the snapshot calls UnshareData first, so a holder from
 * AcquireSharedData goes on seeing the values it took. The snapshot's texture IDs are derived:
 * AwakeAfterLoad rebuilds them from m_Lightmaps, and code that edits m_Lightmaps must call
 * RefreshLightmapTextureIDs itself.
 */
#include "Runtime/LightingSettings/LightmapSettings.h"

#include "Runtime/ManagerTable/ManagerContext.h"
#include "Runtime/Objects/ClassImplementation.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Serialize/ObjectTransfers.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/StreamReadTransfer.h"
#include "Runtime/Serialize/StreamWriteTransfer.h"
#include "Runtime/Serialize/TypeTreeBuildTransfer.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Texture2D.h"

KORVA_IMPLEMENT_OBJECT_CLASS(LightmapSettings)

namespace
{
GISettings s_DefaultGISettings;
} // namespace

LightmapSettings::LightmapSettings(MemoryLabel label, ObjectCreationMode mode)
    : LightmapSettingsBase(label, mode), m_SharedData(new SharedLightmapSettingsData())
{
}

LightmapSettings::~LightmapSettings()
{
    // Drops just this object's reference; a reader that acquired the snapshot keeps it alive until
    // its own Release.
    if (m_SharedData != nullptr)
        m_SharedData->Release();
}

void LightmapSettings::InitializeClass()
{
    RegisterObjectTransferFunctions(kClassID, ObjectTransfersOf<LightmapSettings>::Get());
}

void LightmapSettings::CleanupClass()
{
    UnregisterObjectTransferFunctions(kClassID);
}

void LightmapSettings::RegisterClass()
{
    SetClassImplementation(kClassID, "LightmapSettings",
                           MakeClassImplementation<LightmapSettings>({&InitializeClass, nullptr, &CleanupClass}));
}

void LightmapSettings::AwakeAfterLoad(AwakeFromLoadMode mode)
{
    LightmapSettingsBase::AwakeAfterLoad(mode);
    RefreshLightmapTextureIDs();
}

void LightmapSettings::ResetToDefaults()
{
    LightmapSettingsBase::ResetToDefaults();
    m_RuntimeCPUUsage = 25;
    m_GISettings = GISettings();
}

void LightmapSettings::UnshareData()
{
    // Null is left for GetSharedData to fill. A count of 1 means no reader holds the snapshot, so
    // it can be written in place.
    if (m_SharedData == nullptr || m_SharedData->GetRefCount() == 1)
        return;
    // Copied before the Release, while this object's reference still keeps the source alive.
    SharedLightmapSettingsData* copy = new SharedLightmapSettingsData(*m_SharedData);
    m_SharedData->Release();
    m_SharedData = copy;
}

SharedLightmapSettingsData& LightmapSettings::GetSharedData()
{
    if (m_SharedData == nullptr)
        m_SharedData = new SharedLightmapSettingsData();
    return *m_SharedData;
}

SharedLightmapSettingsData* LightmapSettings::AcquireSharedData()
{
    SharedLightmapSettingsData& data = GetSharedData();
    // The extra reference lifts the count above 1, which makes the next UnshareData copy instead
    // of writing under the caller.
    data.AddRef();
    return &data;
}

void LightmapSettings::RefreshLightmapTextureIDs()
{
    UnshareData();
    dynamic_array<LightmapPair> pairs(MemLabel::DynamicArray);
    pairs.resize(m_Lightmaps.size());
    // One pair per entry in the same order, so an index into m_Lightmaps also selects the right
    // pair in the snapshot.
    for (size_t i = 0; i < m_Lightmaps.size(); ++i)
    {
        pairs[i].lightmap = GetTextureIDOrBlack(static_cast<Texture2D*>(m_Lightmaps[i].m_Lightmap));
        pairs[i].directional = GetTextureIDOrBlack(static_cast<Texture2D*>(m_Lightmaps[i].m_IndirectLightmap));
    }
    GetSharedData().SetLightmaps(pairs.data(), static_cast<uint32_t>(pairs.size()));
}

void LightmapSettings::SetRealtimeLightmapTextures(const DynamicLightmapTriple* triples, uint32_t count)
{
    UnshareData();
    GetSharedData().SetDynamicLightmaps(count == 0 ? nullptr : triples, count);
}

int32_t LightmapSettings::GetLightmapsMode() const
{
    return m_SharedData != nullptr ? m_SharedData->lightmapsMode : 1;
}

void LightmapSettings::SetLightmapsMode(int32_t mode)
{
    UnshareData();
    GetSharedData().lightmapsMode = mode;
}

void LightmapSettings::GetLightmapDecodeValues(float out[4]) const
{
    // The first lightmap decides the decode values for the whole set.
    const Texture2D* first = m_Lightmaps.empty() ? nullptr : static_cast<Texture2D*>(m_Lightmaps[0].m_Lightmap);
    if (first == nullptr)
    {
        ComputeTextureDecodeValues(0, false, out);
        return;
    }
    const PlayerSettings* player = GetPlayerSettingsPtr();
    // Linear needs both the player setting and the texture's own stored colour space; without
    // player settings the answer is false.
    const bool linear = player != nullptr && player->m_ActiveColorSpace == 1 && first->GetStoredColorSpace() != 0;
    ComputeTextureDecodeValues(first->GetUsageMode(), linear, out);
}

void LightmapSettings::GetRealtimeLightmapDecodeValues(float out[4])
{
    const PlayerSettings* player = GetPlayerSettingsPtr();
    const bool gamma = player != nullptr && player->m_ActiveColorSpace == 0;
    out[0] = 5.0f;
    // With m_ActiveColorSpace 0 the result is {5, about 0.4545, 0, 0}; otherwise, or without
    // player settings, the second value is 1.
    out[1] = gamma ? 1.0f / 2.2f : 1.0f;
    out[2] = 0.0f;
    out[3] = 0.0f;
}

LightmapSettings* GetLightmapSettings()
{
    return GetManagerOfClass<LightmapSettings>(LightmapSettings::kManagerTableIndex);
}

const GISettings& GetGISettings()
{
    const LightmapSettings* settings = GetLightmapSettings();
    // The cast is needed because the accessor has no const overload; callers still get a const
    // reference. It points into the active scene's manager, so don't keep it across a scene
    // change.
    return settings != nullptr ? const_cast<LightmapSettings*>(settings)->GetGISettings() : s_DefaultGISettings;
}
