#pragma once

#include <cstdint>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/LightingSettings/EnlightenSceneMapping.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Objects/StandInClasses.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Textures/SharedLightmapSettingsData.h"

class LoadedObjectQueue;
class Texture2D;
class Texture;
using LightmapSettingsBase = ObjectStandIns::LevelGameManager;

// The light-probe set's reference type; its class belongs to the light-probe code.
struct LightProbesReference
{
    static constexpr const char* kTypeName = "PPtr<LightProbes>";
};

// One baked lightmap and the texture bound beside it.
struct LightmapData
{
    PPtr<Texture2D> m_Lightmap;
    PPtr<Texture2D> m_IndirectLightmap;

    static const char* GetTypeString() { return "LightmapData"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Lightmap, "m_Lightmap");
        transfer.Transfer(m_IndirectLightmap, "m_IndirectLightmap");
    }
};

struct GISettings
{
    float m_BounceScale = 1.0f;
    float m_IndirectOutputScale = 1.0f;
    float m_AlbedoBoost = 1.0f;
    float m_TemporalCoherenceThreshold = 1.0f;
    // 0 real-time environment lighting, 1 baked.
    uint32_t m_EnvironmentLightingMode = 0;
    bool m_EnableBakedLightmaps = true;
    bool m_EnableRealtimeLightmaps = true;

    bool UsesRealtimeEnvironmentLighting() const
    {
        return m_EnableRealtimeLightmaps && (m_EnvironmentLightingMode == 0 || !m_EnableBakedLightmaps);
    }

    static const char* GetTypeString() { return "GISettings"; }
    // Version 2; a baked mode without baked lightmaps is written as 0.
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// The scene's baked and real-time lighting data (class 157, per-scene manager
// 26): lightmaps, light probes, GI settings and the real-time GI scene mapping.
// Rendering reads a reference-counted snapshot that the manager changes only
// while it holds the sole reference. Main thread.
class LightmapSettings : public LightmapSettingsBase
{
    KORVA_DECLARE_OBJECT_CLASS(LightmapSettings, LightmapSettingsBase)

public:
    static constexpr int32_t kClassID = ClassID::kLightmapSettings;
    static constexpr int32_t kManagerTableIndex = 26;
    static const char* GetTypeString() { return "LightmapSettings"; }

    LightmapSettings(MemoryLabel label, ObjectCreationMode mode);
    ~LightmapSettings() override;

    static void InitializeClass();
    static void CleanupClass();
    static void RegisterClass();

    void AwakeAfterLoad(AwakeFromLoadMode mode) override;
    // Sets the CPU share and the GI defaults; nothing else.
    void ResetToDefaults() override;

    // Copy on write: a shared snapshot is replaced by a private copy.
    void UnshareData();
    SharedLightmapSettingsData& GetSharedData();
    // The snapshot with one more reference, for the caller to Release.
    SharedLightmapSettingsData* AcquireSharedData();
    void RefreshLightmapTextureIDs();
    void SetRealtimeLightmapTextures(const DynamicLightmapTriple* triples, uint32_t count);
    void GetLightmapDecodeValues(float out[4]) const;
    static void GetRealtimeLightmapDecodeValues(float out[4]);

    // No light-probe class is registered in this system: the reference resolves to nothing.
    Object* GetLightProbes() const { return nullptr; }
    bool HasLightProbes() const { return false; }
    bool HasLightProbeTetrahedra() const { return false; }

    int32_t GetLightmapsMode() const;
    void SetLightmapsMode(int32_t mode);

    dynamic_array<LightmapData>& GetLightmaps() { return m_Lightmaps; }
    const dynamic_array<LightmapData>& GetLightmaps() const { return m_Lightmaps; }
    dynamic_array<SceneRange>& GetLightmapSceneRanges() { return m_LightmapSceneRanges; }
    EnlightenSceneMapping& GetEnlightenSceneMapping() { return m_EnlightenSceneMapping; }
    const EnlightenSceneMapping& GetEnlightenSceneMapping() const { return m_EnlightenSceneMapping; }
    GISettings& GetGISettings() { return m_GISettings; }
    StoredReference<LightProbesReference>& GetLightProbesReference() { return m_LightProbes; }
    int32_t GetRuntimeCPUUsage() const { return m_RuntimeCPUUsage; }
    void SetRuntimeCPUUsage(int32_t usage) { m_RuntimeCPUUsage = usage; }

    // Additive loads: the loaded scene's lightmaps, mapping and probes join this
    // (the active scene's) instance.
    void MergeLoadedLevel(int32_t sceneHandle, LoadedObjectQueue& loadedObjects);
    // Appends the lightmaps with a range for the scene; false, with the error, past the limit.
    bool AppendLightmaps(int32_t sceneHandle, const dynamic_array<LightmapData>& lightmaps);
    // Removes the scene's lightmaps; answers the remap pair (EnlightenSceneMapping::kNothingMoved).
    uint64_t RemoveLightmapSceneRange(int32_t sceneHandle);
    // Everything belongs to the scene.
    void AssignAllToScene(int32_t sceneHandle);
    // The active-scene hand-over: this instance takes the other's lightmaps, ranges, mapping and probes.
    void TakeOver(const LightmapSettings& previous);

    // The total of lightmaps stays below the renderers' reserved indices.
    static constexpr int32_t kMaxLightmaps = 65533;

    // Version 7, with the converting reads of versions 1 to 3.
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

private:
    SharedLightmapSettingsData* m_SharedData = nullptr;
    StoredReference<LightProbesReference> m_LightProbes;
    dynamic_array<LightmapData> m_Lightmaps{MemLabel::DynamicArray};
    dynamic_array<SceneRange> m_LightmapSceneRanges{MemLabel::DynamicArray};
    GISettings m_GISettings;
    EnlightenSceneMapping m_EnlightenSceneMapping;
    int32_t m_RuntimeCPUUsage = 25;
};

// The index of the scene's first range, or -1.
int32_t FindSceneRange(const dynamic_array<SceneRange>& ranges, int32_t sceneHandle);
// The first object of the queue's managers bucket that is a LightmapSettings, or null.
LightmapSettings* FindLoadedLightmapSettings(const LoadedObjectQueue& loadedObjects);
// Every live renderer that is not persistent (scene renderers).
void CollectSceneRenderers(dynamic_array<Object*>& renderers);

// The scene hooks: after-scene-load, scene-unloaded and active-scene-changed.
void RegisterLightmapSceneCallbacks();
void UnregisterLightmapSceneCallbacks();
void OnLightmapSceneLoaded(int32_t sceneHandle, LoadedObjectQueue& loadedObjects, int32_t loadMode);
void OnLightmapSceneUnloaded(int32_t sceneHandle);
void OnLightmapActiveSceneChanged(int32_t previousScene, int32_t newScene);

// The active scene's manager (per-scene entry 26), or null.
LightmapSettings* GetLightmapSettings();
const GISettings& GetGISettings();

template <class TransferFunction> void GISettings::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(m_BounceScale, "m_BounceScale");
    transfer.Transfer(m_IndirectOutputScale, "m_IndirectOutputScale");
    transfer.Transfer(m_AlbedoBoost, "m_AlbedoBoost");
    transfer.Transfer(m_TemporalCoherenceThreshold, "m_TemporalCoherenceThreshold");
    uint32_t mode = m_EnvironmentLightingMode;
    if constexpr (!TransferFunction::kIsReading)
    {
        if (mode == 1 && !m_EnableBakedLightmaps)
            mode = 0;
    }
    transfer.Transfer(mode, "m_EnvironmentLightingMode");
    if constexpr (TransferFunction::kIsReading)
        m_EnvironmentLightingMode = mode;
    transfer.Transfer(m_EnableBakedLightmaps, "m_EnableBakedLightmaps");
    transfer.Transfer(m_EnableRealtimeLightmaps, "m_EnableRealtimeLightmaps");
    transfer.Align();
    if constexpr (requires {
                      transfer.IsVersionAtMost(1);
                      transfer.TransferIfStored(m_EnableBakedLightmaps, "");
                  })
    {
        if (transfer.IsVersionAtMost(1))
        {
            bool dynamicEnvironment = true;
            const bool stored = transfer.TransferIfStored(dynamicEnvironment, "m_DynamicEnv");
            m_EnvironmentLightingMode = stored && !dynamicEnvironment ? 1 : 0;
        }
    }
}

template <class TransferFunction> void LightmapSettings::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(7);
    if constexpr (TransferFunction::kIsReading)
        UnshareData();
    transfer.Transfer(m_EnlightenSceneMapping, "m_EnlightenSceneMapping");
    transfer.Transfer(m_LightProbes, "m_LightProbes");
    transfer.Transfer(m_Lightmaps, "m_Lightmaps");
    int32_t mode = GetLightmapsMode();
    transfer.Transfer(mode, "m_LightmapsMode");
    transfer.Align();
    transfer.Transfer(m_GISettings, "m_GISettings");
    transfer.Transfer(m_RuntimeCPUUsage, "m_RuntimeCPUUsage");
    if constexpr (requires { transfer.IsVersionAtMost(3); })
    {
        if (transfer.IsVersionAtMost(3))
            mode = 1;
        if (transfer.IsVersionAtMost(1))
            m_GISettings.m_EnableBakedLightmaps = true;
    }
    if constexpr (TransferFunction::kIsReading)
        SetLightmapsMode(mode);
}
