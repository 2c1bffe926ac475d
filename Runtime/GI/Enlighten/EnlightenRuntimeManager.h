#pragma once

#include <cstddef>
#include <cstdint>
#include <map>

#include "Platform/Enlighten/EnlightenUpdateManager.h"
#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/GI/Enlighten/GIDataFiles.h"
#include "Runtime/GI/Enlighten/GIGuidSet.h"
#include "Runtime/Hashing/Hash128.h"
#include "Runtime/Services/GI.h"
#include "Runtime/Strings/EngineString.h"

class AtlasedSystem;
class Material;
class HLRTManager;
class Texture2D;
struct SystemAtlasTextures;

// The precomputed data of the loaded systems and probe sets.
struct EnlightenLoadedData
{
    GIGuidSet m_LoadedSystemHashes; // radiosity data hashes whose data is complete
    RadiosityDataMap m_RadiosityData;
    GIGuidSet m_LoadedProbeSetHashes;
    ProbeSetDataMap m_ProbeSetData;
};

// Makes the dynamic material workspace and the albedo and emissive buffers
// through the kit's allocator and the albedo and emissive texture data (label
// GI); false without the system core, material data or input workspace.
bool CreateRadiosityWorkspaces(RadiosityData& data);
// Frees everything the record holds and empties it.
void ReleaseRadiosityData(RadiosityData& data);
void ReleaseProbeSetData(ProbeSetData& data);

// One real-time light as GI reads it (the light list's record).
struct GILight
{
    int32_t instanceID = 0;
    int32_t type = 2; // 0 spot, 1 directional, 2 point, 3 area
    float colour[4] = {1, 1, 1, 1};
    float intensity = 1;
    float range = 10;
    float spotAngle = 30; // degrees
    int32_t bakeType = 4; // bake type bits; 4 real-time
    int32_t shadowType = 0;
    float bounceIntensity = 1;
    bool persistent = false;
    bool enabled = true;
    bool activeInHierarchy = true;
    float localToWorld[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; // column major
    float position[3] = {0, 0, 0};
    float rotation[4] = {0, 0, 0, 1}; // x, y, z, w
};

// The fields a light's hash reads, and the hash. UpdateLights keeps the last
// call's lights in collection order: a light whose fields are byte for byte
// the same is not hashed again, and an unchanged list stops at once.
struct GILightHashRecord
{
    int32_t type = 0;
    int32_t shadowType = 0;
    float localToWorld[16] = {};
    float range = 0;
    float spotAngle = 0;
    float colour[4] = {};
    float intensity = 0;
    float bounceIntensity = 0;
    Hash128 hash;
};

// The render settings the environment is made from.
struct GIEnvironmentInputs
{
    bool usesRealtimeEnvironment = true; // GISettings::UsesRealtimeEnvironmentLighting
    int32_t ambientMode = 3;             // 0 skybox, 1 trilight, else flat
    float skyColour[4] = {0, 0, 0, 1};   // gamma space
    float equatorColour[4] = {0, 0, 0, 1};
    float groundColour[4] = {0, 0, 0, 1};
    float ambientIntensity = 1;
    bool hasSkyboxMaterial = false;
    Hash128 skyboxMaterialHash;
    Material* skyboxMaterial = nullptr; // what skybox mode draws
    float sunDirection[3] = {0, 0, -1};
};

// The 32-bit integer of value × 1000 + 0.5, truncated; saturated at the 32-bit
// limits, 0 for NaN.
int32_t QuantizeGIHashValue(float value);
Hash128 ComputeEnvironmentHash(const GIEnvironmentInputs& inputs);
// The skybox material's part of the environment hash: one entry per saved
// texture, float and colour property (its name's hash, then its values),
// sorted, hashed, then chained with the lightmap flags and the keywords;
// (0, 0) for none.
Hash128 ComputeMaterialHash(const Material* material);
Hash128 ComputeLightHash(const GILight& light);
// The lights that are not persistent, enabled, active, and whose bake bits b
// (2 for area lights) satisfy b & mask == b.
dynamic_array<const GILight*> CollectRealtimeLights(const GILight* lights, size_t count, int32_t mask);
// Fills the buffer (6 × resolution² texels of 4 floats): skybox mode draws the
// skybox material on the graphics device and fails without one or without the
// device; trilight and flat mode fill it on the CPU.
bool RenderEnvironment(const GIEnvironmentInputs& inputs, int32_t resolution, float* buffer);

// Bytes per row of the system's atlas textures; 0 without an atlas.
int32_t GetAtlasRowSize(const Hash128& systemId);

class EnlightenRuntimeManager : public IEnlighten
{
public:
    explicit EnlightenRuntimeManager(int32_t processorCount);
    ~EnlightenRuntimeManager() override;

    // IEnlighten.
    bool SetEmissive(Object* renderer, const ColorRGBAf& color) override;
    bool UpdateMaterials(int32_t rendererInstanceID) override;
    void OnSceneLoaded(int32_t sceneHandle) override;
    void LoadSceneData(const EngineString& folder) override;
    void UpdateAllMaterials() override;
    // Every kit system converged and no output texture of theirs waiting for
    // its upload; true without systems.
    bool AreAllSystemsReady() override;
    void RenderDebugAfterCamera() override;

    // The frame-loop step: materials, environment, lights, albedo hand-over,
    // the kit's update, uploads and releases.
    void Update();
    // What the frame's environment and light updates read: the render
    // settings' inputs and the real-time lights (no light component is
    // registered in this system, so the holder hands them over).
    void SetFrameInputs(const GIEnvironmentInputs& environment, const GILight* lights, size_t count);

    // Material updates: re-renders the queued systems' albedo and emission and
    // moves them to the albedo buffer queue.
    void RunMaterialUpdates();
    bool RenderSystemMaterials(const Hash128& systemId);
    bool RenderAlbedoAndEmission(const Hash128& systemId, bool emissionWanted, bool includeBakedEmission);
    // Hands the system's albedo and emissive buffers to the kit.
    bool IssueAlbedoUpdate(const Hash128& systemId);
    // The loaded data of a system in the kit, or null.
    RadiosityData* FindRadiosityData(const Hash128& systemId);

    // The scene path's folder joined with "GI" and the file name without its
    // extension.
    static EngineString GetSceneDataFolder(const EngineString& scenePath);

    void RecreateUpdateManager();
    // The frame's thread-count check: rebuilds the kit side when the count
    // computed now differs from the one it was made with; true when it did.
    bool UpdateWorkerThreadCount();
    void ApplyWorkerProperties(bool force);
    void UpdateEnvironment(const GIEnvironmentInputs& inputs);
    void UpdateLights(const GILight* lights, size_t count);
    // The falloff table, made on first use.
    const Enlighten::FalloffTable* GetGILightFalloffTable();
    // The per-frame steps after a kit update: uploads pending textures (true
    // when one was) and releases the atlases no system uses any more.
    bool UploadOutputs();
    void ReleaseUnusedAtlases();
    void RemoveAll();

    void* GetOutputTexelAddress(const Hash128& systemId, AtlasedSystem& system, int32_t output, const RadiosityData& data);
    Texture2D* GetOutputTexture(const Hash128& radiosityHash, int32_t slot);
    void PublishOutputTextures();

    HLRTManager* GetUpdateManager() const { return m_UpdateManager; }
    int32_t GetWorkerThreadCount() const { return m_WorkerThreadCount; }
    const Enlighten::UpdateManagerWorkerProperties& GetWorkerProperties() const { return m_WorkerProperties; }
    const std::map<Hash128, SystemAtlasTextures*, GIHashLess>& GetAtlases() const { return m_Atlases; }
    const std::map<Hash128, AtlasedSystem*, GIHashLess>& GetSystems() const { return m_Systems; }
    EnlightenLoadedData& GetLoadedData() { return m_LoadedData; }
    dynamic_array<float>& GetProbeOutputBuffer() { return m_ProbeOutputBuffer; }
    const Hash128& GetEnvironmentHash() const { return m_EnvironmentHash; }
    const float* GetEnvironmentBuffer() const { return m_EnvironmentBuffer; }
    size_t GetLightCount() const { return m_Lights.size(); }
    size_t GetProbeSetCount() const { return m_ProbeSets.size(); }
    uint64_t GetMaterialQueueSize() const { return m_MaterialUpdateQueue.size(); }
    uint64_t GetAlbedoQueueSize() const { return m_AlbedoBufferQueue.size(); }
    void QueueAlbedoUpdate(const Hash128& systemId) { m_AlbedoBufferQueue.push_back(systemId); }
    void RemoveQueuedMaterialUpdates() { m_MaterialUpdateQueue.clear(); }
    uint32_t GetAlbedoUpdateCount() const { return m_AlbedoUpdateCount; }
    uint32_t GetOutputUpdateCount() const { return m_OutputUpdateCount; }
    uint64_t GetUpdateCount() const { return m_UpdateCount; }
    void SetAlwaysOn(bool alwaysOn) { m_AlwaysOn = alwaysOn; }
    // No call of the managed side sets these: the holder may.
    void SetSynchronous(bool synchronous) { m_Synchronous = synchronous; }
    void SetUploadOutputs(bool upload) { m_UploadOutputs = upload; }
    // The probe-set table: first probe index per probe set identifier, and the
    // scene's probe count (no light-probe class is registered in this system,
    // so the holder sets them).
    void SetLightProbes(const std::map<Hash128, int32_t, GIHashLess>& firstProbes, int32_t probeCount);

private:
    void LoadSystemData(const EngineString& folder, GIGuidSet& wanted);
    void LoadProbeSetData(const EngineString& folder, GIGuidSet& wanted);
    bool UpdateSystems(GIGuidSet& wanted, bool dropData);
    bool UpdateProbeSets(GIGuidSet& wanted, bool dropData);
    void RemoveSystem(const Hash128& radiosityHash, const Hash128& systemId, bool dropData);
    void AddSystem(const Hash128& radiosityHash);
    void AddProbeSet(const Hash128& probeSetHash);
    void DropSystemData(const Hash128& radiosityHash);
    void DropProbeSetData(const Hash128& probeSetHash);
    void SendLightToKit(const Hash128& hash, const GILight& light);
    void WaitForWorkers();

    bool m_Synchronous = false;
    dynamic_array<Hash128> m_MaterialUpdateQueue{MemLabel::GI};
    dynamic_array<Hash128> m_AlbedoBufferQueue{MemLabel::GI};
    uint32_t m_AlbedoUpdateCount = 0;
    uint32_t m_OutputUpdateCount = 0;
    EnlightenLoadedData m_LoadedData;
    int32_t m_WorkerThreadCount = 1;
    HLRTManager* m_UpdateManager = nullptr;
    Enlighten::UpdateManagerWorkerProperties m_WorkerProperties;
    std::map<Hash128, Hash128, GIHashLess> m_SystemDataBySystem;
    std::map<Hash128, AtlasedSystem*, GIHashLess> m_Systems;
    std::map<Hash128, SystemAtlasTextures*, GIHashLess> m_Atlases;
    GIGuidMap<uint64_t> m_Lights; // light hash to the light's instance identifier
    dynamic_array<GILightHashRecord> m_LightHashes{MemLabel::GI};
    bool m_LightMapMatchesHashes = false; // m_Lights holds exactly m_LightHashes' keys
    std::map<Hash128, Enlighten::CpuProbeSet*, GIHashLess> m_ProbeSets;
    dynamic_array<float> m_ProbeOutputBuffer{MemLabel::DynamicArray}; // 27 floats a probe
    GIGuidMap<Hash128> m_ActiveSystems;                               // radiosity data hash to system identifier
    GIGuidMap<Hash128> m_ActiveProbeSets;                             // probe-set data hash to probe-set identifier
    Hash128 m_EnvironmentHash;
    int32_t m_EnvironmentResolution = 8;
    float* m_EnvironmentBuffer = nullptr;
    size_t m_EnvironmentBufferSize = 0;
    Geo::GeoGuid m_EnvironmentId{{0, 8}};
    bool m_AlwaysOn = false;
    bool m_UploadOutputs = true;
    uint64_t m_UpdateCount = 0;
    int32_t m_ProcessorCount;
    Enlighten::FalloffTable* m_LightFalloffTable = nullptr;
    std::map<Hash128, int32_t, GIHashLess> m_ProbeSetFirstProbes;
    int32_t m_LightProbeCount = 0;
    GIEnvironmentInputs m_FrameEnvironment;
    dynamic_array<GILight> m_FrameLights{MemLabel::GI};
};

// The module's manager: made by RegisterRealtimeGIModule, gone after
// CleanupRealtimeGIModule; null otherwise.
EnlightenRuntimeManager* GetEnlightenRuntimeManager();
void CleanupRealtimeGIModule();
