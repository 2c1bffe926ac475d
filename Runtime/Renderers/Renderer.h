#pragma once

#include <cstdint>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/GameObject/Component.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Serialize/SerializeTraits.h"

namespace RendererDetail
{
struct MaterialName
{
    static constexpr const char* kTypeName = "PPtr<Material>";
};
struct TransformName
{
    static constexpr const char* kTypeName = "PPtr<Transform>";
};
struct GameObjectName
{
    static constexpr const char* kTypeName = "PPtr<GameObject>";
};
} // namespace RendererDetail

// The submeshes of a combined static-batch mesh a renderer draws; a count of 0
// means it is not statically batched.
struct StaticBatchInfo
{
    uint16_t firstSubMesh = 0;
    uint16_t subMeshCount = 0;

    static const char* GetTypeString() { return "StaticBatchInfo"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(firstSubMesh, "firstSubMesh");
        transfer.Transfer(subMeshCount, "subMeshCount");
    }
};

// The base of every component that draws, held as data before rendering
// exists: its enabled byte, the packed shadow, motion-vector and probe
// settings, lightmap values, materials, static batch values, anchors and its
// sorting. Nothing registers with a renderer scene and nothing is drawn. Only
// the subclasses are made. Main thread only.
//
// The flags word keeps the Part-fixed bits: 0-5 the renderer type, 6-7 cast
// shadows, 8 receive shadows, 10-11 motion vectors, 12 visible, 14-15
// reflection-probe usage, 16-17 light-probe usage.
class Renderer : public Korva::Component
{
    KORVA_DECLARE_OBJECT_CLASS(Renderer, Korva::Component)

public:
    static constexpr int32_t kClassID = ClassID::kRenderer;
    static const char* GetTypeString() { return "Renderer"; }

    enum RendererType : uint32_t
    {
        kMeshRendererType = 1,
        kSpriteRendererType = 3,
        kTrailRendererType = 5,
    };

    using MaterialReference = StoredReference<RendererDetail::MaterialName>;
    using TransformReference = StoredReference<RendererDetail::TransformName>;
    using GameObjectReference = StoredReference<RendererDetail::GameObjectName>;

    ~Renderer() override;

    static void InitializeClass();
    static void PostInitializeClass();
    static void CleanupClass();

    // One material entry, the null reference, when there was none.
    void ResetAndNotify() override;
    // The component's own check, then the static batch count clamped to the materials.
    void CheckConsistency() override;

    bool CanBeEnabled() const override { return true; }
    bool GetEnabled() const override { return m_Enabled; }
    // Stores the byte; there is no scene to register with yet.
    void SetEnabled(bool enabled) override { m_Enabled = enabled; }

    uint32_t GetRendererType() const { return m_Flags & kTypeMask; }
    // The settings masked to their widths: two bits, receive shadows one.
    uint32_t GetCastShadows() const { return (m_Flags >> kCastShadowsShift) & 3u; }
    void SetCastShadows(uint32_t mode) { SetBits(kCastShadowsShift, 3u, mode); }
    bool GetReceiveShadows() const { return ((m_Flags >> kReceiveShadowsShift) & 1u) != 0; }
    void SetReceiveShadows(bool receive) { SetBits(kReceiveShadowsShift, 1u, receive ? 1u : 0u); }
    uint32_t GetMotionVectors() const { return (m_Flags >> kMotionVectorsShift) & 3u; }
    void SetMotionVectors(uint32_t mode) { SetBits(kMotionVectorsShift, 3u, mode); }
    uint32_t GetReflectionProbeUsage() const { return (m_Flags >> kReflectionProbeShift) & 3u; }
    void SetReflectionProbeUsage(uint32_t usage) { SetBits(kReflectionProbeShift, 3u, usage); }
    uint32_t GetLightProbeUsage() const { return (m_Flags >> kLightProbeShift) & 3u; }
    void SetLightProbeUsage(uint32_t usage) { SetBits(kLightProbeShift, 3u, usage); }

    uint16_t GetLightmapIndex() const { return m_LightmapIndex; }
    void SetLightmapIndex(uint16_t index) { m_LightmapIndex = index; }
    const Vector4f& GetLightmapTilingOffset() const { return m_LightmapTilingOffset; }
    void SetLightmapTilingOffset(const Vector4f& value) { m_LightmapTilingOffset = value; }

    int32_t GetMaterialCount() const { return static_cast<int32_t>(m_Materials.size()); }
    // The index must be below the material count.
    InstanceID GetMaterial(int32_t index) const { return m_Materials[static_cast<size_t>(index)].instanceID; }
    void SetMaterial(int32_t index, InstanceID material) { m_Materials[static_cast<size_t>(index)].instanceID = material; }
    // New entries are the null reference; the static batch count follows.
    void SetMaterialCount(int32_t count);

    const StaticBatchInfo& GetStaticBatchInfo() const { return m_StaticBatchInfo; }
    void SetStaticBatchInfo(const StaticBatchInfo& info) { m_StaticBatchInfo = info; }
    InstanceID GetStaticBatchRoot() const { return m_StaticBatchRoot.instanceID; }
    void SetStaticBatchRoot(InstanceID root) { m_StaticBatchRoot.instanceID = root; }
    InstanceID GetProbeAnchor() const { return m_ProbeAnchor.instanceID; }
    void SetProbeAnchor(InstanceID anchor) { m_ProbeAnchor.instanceID = anchor; }

    int32_t GetSortingLayerID() const { return m_SortingLayerID; }
    void SetSortingLayerID(int32_t id) { m_SortingLayerID = id; }
    int16_t GetSortingOrder() const { return m_SortingOrder; }
    void SetSortingOrder(int16_t order) { m_SortingOrder = order; }

    // Stored form: the Component part, then "m_Enabled", "m_CastShadows",
    // "m_ReceiveShadows", "m_MotionVectors", "m_LightProbeUsage",
    // "m_ReflectionProbeUsage" (aligned), "m_LightmapIndex",
    // "m_LightmapIndexDynamic", "m_LightmapTilingOffset",
    // "m_LightmapTilingOffsetDynamic", "m_Materials", "m_StaticBatchInfo",
    // "m_StaticBatchRoot", "m_ProbeAnchor", "m_LightProbeVolumeOverride"
    // (aligned), "m_SortingLayerID", "m_SortingOrder" (aligned): 96 bytes after
    // the game object without materials, 12 more for each.
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

protected:
    // Only the subclasses are made, each with its renderer type.
    Renderer(MemoryLabel label, ObjectCreationMode mode, RendererType type);

private:
    static constexpr uint32_t kTypeMask = 0x3Fu;
    static constexpr uint32_t kCastShadowsShift = 6;
    static constexpr uint32_t kReceiveShadowsShift = 8;
    static constexpr uint32_t kMotionVectorsShift = 10;
    static constexpr uint32_t kReflectionProbeShift = 14;
    static constexpr uint32_t kLightProbeShift = 16;

    void SetBits(uint32_t shift, uint32_t mask, uint32_t value) { m_Flags = (m_Flags & ~(mask << shift)) | ((value & mask) << shift); }

    // The flags word: 24 bits used.
    uint32_t m_Flags;
    bool m_Enabled;
    uint16_t m_LightmapIndex;
    uint16_t m_LightmapIndexDynamic;
    Vector4f m_LightmapTilingOffset;
    Vector4f m_LightmapTilingOffsetDynamic;
    dynamic_array<MaterialReference> m_Materials;
    StaticBatchInfo m_StaticBatchInfo;
    TransformReference m_StaticBatchRoot;
    TransformReference m_ProbeAnchor;
    GameObjectReference m_LightProbeVolumeOverride;
    int32_t m_SortingLayerID;
    int16_t m_SortingOrder;
};

template <class TransferFunction> void Renderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The settings are stored a byte each and packed again, masked, on reading;
    // a converting read keeps the current value of a setting that is not stored.
    uint8_t castShadows = static_cast<uint8_t>(GetCastShadows());
    uint8_t receiveShadows = GetReceiveShadows() ? 1 : 0;
    uint8_t motionVectors = static_cast<uint8_t>(GetMotionVectors());
    uint8_t lightProbeUsage = static_cast<uint8_t>(GetLightProbeUsage());
    uint8_t reflectionProbeUsage = static_cast<uint8_t>(GetReflectionProbeUsage());
    transfer.Transfer(m_Enabled, "m_Enabled", 0x1);
    transfer.Transfer(castShadows, "m_CastShadows");
    transfer.Transfer(receiveShadows, "m_ReceiveShadows", 0x100);
    transfer.Transfer(motionVectors, "m_MotionVectors");
    transfer.Transfer(lightProbeUsage, "m_LightProbeUsage");
    transfer.Transfer(reflectionProbeUsage, "m_ReflectionProbeUsage");
    transfer.Align();
    transfer.Transfer(m_LightmapIndex, "m_LightmapIndex", 0x800001);
    transfer.Transfer(m_LightmapIndexDynamic, "m_LightmapIndexDynamic", 0x800001);
    transfer.Transfer(m_LightmapTilingOffset, "m_LightmapTilingOffset", 0xA00001);
    transfer.Transfer(m_LightmapTilingOffsetDynamic, "m_LightmapTilingOffsetDynamic", 0xA00001);
    transfer.Transfer(m_Materials, "m_Materials");
    transfer.Transfer(m_StaticBatchInfo, "m_StaticBatchInfo", 0x1);
    transfer.Transfer(m_StaticBatchRoot, "m_StaticBatchRoot", 0x1);
    transfer.Transfer(m_ProbeAnchor, "m_ProbeAnchor");
    transfer.Transfer(m_LightProbeVolumeOverride, "m_LightProbeVolumeOverride");
    transfer.Align();
    transfer.Transfer(m_SortingLayerID, "m_SortingLayerID", 0x1);
    transfer.Transfer(m_SortingOrder, "m_SortingOrder", 0x1);
    transfer.Align();
    if constexpr (TransferFunction::kIsReading)
    {
        SetCastShadows(castShadows);
        SetReceiveShadows((receiveShadows & 1u) != 0);
        SetMotionVectors(motionVectors);
        SetLightProbeUsage(lightProbeUsage);
        SetReflectionProbeUsage(reflectionProbeUsage);
    }
}
