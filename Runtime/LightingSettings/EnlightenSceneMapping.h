#pragma once

#include <cstdint>
#include <utility>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Hashing/Hash128.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Settings/StoredHash128.h"

class Object;

// A hash field in its stored sixteen bytes.
template <class TransferFunction> void TransferHash128(TransferFunction& transfer, Hash128& hash, const char* name)
{
    StoredSettings::Hash128Bytes bytes{hash};
    transfer.Transfer(bytes, name);
    if constexpr (TransferFunction::kIsReading)
        hash = bytes.value;
}

// One renderer in a real-time GI system.
struct EnlightenRendererInformation
{
    PPtr<Object> renderer;
    // Scale x, y and offset x, y of the renderer's real-time lightmap UVs in its system.
    Vector4f dynamicLightmapSTInSystem{1.0f, 1.0f, 0.0f, 0.0f};
    int32_t systemId = 0;
    Hash128 instanceHash;

    static const char* GetTypeString() { return "EnlightenRendererInformation"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(renderer, "renderer");
        transfer.Transfer(dynamicLightmapSTInSystem, "dynamicLightmapSTInSystem", 0x200000);
        transfer.Transfer(systemId, "systemId");
        TransferHash128(transfer, instanceHash, "instanceHash");
    }
};

// One kit system: its consecutive renderers and its place in an output atlas.
struct EnlightenSystemInformation
{
    uint32_t rendererIndex = 0;
    uint32_t rendererSize = 0;
    int32_t atlasIndex = 0;
    int32_t atlasOffsetX = 0;
    int32_t atlasOffsetY = 0;
    Hash128 inputSystemHash;
    Hash128 radiositySystemHash;

    static const char* GetTypeString() { return "EnlightenSystemInformation"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(rendererIndex, "rendererIndex");
        transfer.Transfer(rendererSize, "rendererSize");
        transfer.Transfer(atlasIndex, "atlasIndex");
        transfer.Transfer(atlasOffsetX, "atlasOffsetX");
        transfer.Transfer(atlasOffsetY, "atlasOffsetY");
        TransferHash128(transfer, inputSystemHash, "inputSystemHash");
        TransferHash128(transfer, radiositySystemHash, "radiositySystemHash");
    }
};

struct EnlightenSystemAtlasInformation
{
    int32_t atlasSize = 0;
    Hash128 atlasHash;
    int32_t firstSystemId = 0;

    static const char* GetTypeString() { return "EnlightenSystemAtlasInformation"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(atlasSize, "atlasSize");
        TransferHash128(transfer, atlasHash, "atlasHash");
        transfer.Transfer(firstSystemId, "firstSystemId");
    }
};

// A terrain cut into numChunksInX × numChunksInY consecutive systems, row by row.
struct EnlightenTerrainChunksInformation
{
    int32_t firstSystemId = 0;
    int32_t numChunksInX = 0;
    int32_t numChunksInY = 0;

    static const char* GetTypeString() { return "EnlightenTerrainChunksInformation"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(firstSystemId, "firstSystemId");
        transfer.Transfer(numChunksInX, "numChunksInX");
        transfer.Transfer(numChunksInY, "numChunksInY");
    }
};

// Which part of a merged array a loaded scene contributed.
struct SceneRange
{
    int32_t sceneHandle = 0;
    int32_t firstIndex = 0;
    int32_t count = 0;
};

// How the scene's renderers are grouped into real-time GI systems and atlases,
// with the scene ranges of additively loaded scenes and a sorted renderer index
// (neither stored). Every array under MemLabel::DynamicArray. Main thread.
class EnlightenSceneMapping
{
public:
    // (renderer instance identifier, record index), sorted by identifier, each identifier once.
    using RendererIndex = dynamic_array<std::pair<int32_t, int32_t>>;
    // Low half the first atlas index that moved (-1: nothing moved), high half how far.
    static constexpr uint64_t kNothingMoved = 0xFFFFFFFFull;

    static const char* GetTypeString() { return "EnlightenSceneMapping"; }
    // Every read ends with the consistency check and BuildRendererIndex.
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    void BuildRendererIndex();
    // Empties the whole mapping, with one error, when an index leaves its array;
    // false when it did.
    bool CheckConsistency();
    void Clear();

    const EnlightenRendererInformation* GetRendererInformation(int32_t rendererInstanceID) const;
    Hash128 GetInputSystemHash(int32_t rendererInstanceID) const;
    const EnlightenRendererInformation* GetRenderers(int32_t systemIndex) const;
    int32_t GetRendererSize(int32_t systemIndex) const;
    int32_t FindSystemIndex(const Hash128& inputSystemHash) const;
    const EnlightenSystemInformation* FindSystem(const Hash128& inputSystemHash) const;
    const EnlightenSystemAtlasInformation* GetSystemAtlas(const EnlightenSystemInformation* system) const;
    const EnlightenSystemAtlasInformation* FindSystemAtlas(const Hash128& inputSystemHash) const;
    void GetRadiositySystemHashes(dynamic_array<Hash128>& hashes) const;
    void GetProbesetHashes(dynamic_array<Hash128>& hashes) const;
    bool GetTerrainChunks(int32_t terrainInstanceID, int32_t& firstSystem, int32_t* chunksInX = nullptr,
                          int32_t* chunksInY = nullptr) const;
    bool GetTerrainChunkUVST(int32_t terrainInstanceID, const Hash128& inputSystemHash, Vector4f& uvst) const;
    bool GetTerrainChunkCounts(const Hash128& inputSystemHash, int32_t& chunksInX, int32_t& chunksInY) const;

    int32_t FindSceneRange(int32_t sceneHandle) const;
    void AssignAllToScene(int32_t sceneHandle);
    void AppendScene(int32_t sceneHandle, const EnlightenSceneMapping& other);
    // Removes the scene of range k; answers the atlas remap pair (kNothingMoved for the last range).
    uint64_t RemoveSceneRange(int32_t rangeIndex);

    dynamic_array<EnlightenRendererInformation>& GetRendererInformation() { return m_Renderers; }
    const dynamic_array<EnlightenRendererInformation>& GetRendererInformation() const { return m_Renderers; }
    dynamic_array<EnlightenSystemInformation>& GetSystems() { return m_Systems; }
    const dynamic_array<EnlightenSystemInformation>& GetSystems() const { return m_Systems; }
    dynamic_array<Hash128>& GetProbesets() { return m_Probesets; }
    dynamic_array<SceneRange>& GetSceneRanges() { return m_SceneRanges; }
    const dynamic_array<SceneRange>& GetSceneRanges() const { return m_SceneRanges; }
    dynamic_array<EnlightenSystemAtlasInformation>& GetSystemAtlases() { return m_SystemAtlases; }
    const dynamic_array<EnlightenSystemAtlasInformation>& GetSystemAtlases() const { return m_SystemAtlases; }
    dynamic_array<EnlightenTerrainChunksInformation>& GetTerrainChunks() { return m_TerrainChunks; }
    const RendererIndex& GetRendererIndex() const { return m_RendererIndex; }

private:
    dynamic_array<EnlightenRendererInformation> m_Renderers{MemLabel::DynamicArray};
    dynamic_array<EnlightenSystemInformation> m_Systems{MemLabel::DynamicArray};
    dynamic_array<Hash128> m_Probesets{MemLabel::DynamicArray};
    dynamic_array<SceneRange> m_SceneRanges{MemLabel::DynamicArray};
    dynamic_array<EnlightenSystemAtlasInformation> m_SystemAtlases{MemLabel::DynamicArray};
    dynamic_array<EnlightenTerrainChunksInformation> m_TerrainChunks{MemLabel::DynamicArray};
    RendererIndex m_RendererIndex{MemLabel::DynamicArray};
};

// The renderer's real-time lightmap tiling-offset in its system; for a statically
// batched renderer the transform back from the combined mesh's UVs. lightmapSTDynamic
// is the renderer's own "m_LightmapTilingOffsetDynamic".
Vector4f GetDynamicLightmapSTInSystem(bool staticallyBatched, const Vector4f& lightmapSTDynamic,
                                      const EnlightenRendererInformation& information);

template <class TransferFunction> void EnlightenSceneMapping::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Renderers, "m_Renderers");
    transfer.Transfer(m_Systems, "m_Systems");
    dynamic_array<StoredSettings::Hash128Bytes> probesets(MemLabel::DynamicArray);
    if constexpr (!TransferFunction::kIsReading)
    {
        for (const Hash128& hash : m_Probesets)
            probesets.push_back(StoredSettings::Hash128Bytes{hash});
    }
    transfer.Transfer(probesets, "m_Probesets");
    if constexpr (TransferFunction::kIsReading)
    {
        m_Probesets.clear();
        for (const StoredSettings::Hash128Bytes& hash : probesets)
            m_Probesets.push_back(hash.value);
    }
    transfer.Transfer(m_SystemAtlases, "m_SystemAtlases");
    transfer.Transfer(m_TerrainChunks, "m_TerrainChunks");
    if constexpr (TransferFunction::kIsReading)
    {
        CheckConsistency();
        BuildRendererIndex();
    }
}
