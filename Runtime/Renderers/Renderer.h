#pragma once

#include <cstdint>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/GameObject/Component.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Serialize/SerializeTraits.h"

struct LODGroupOwner;
struct RenderNodeFillContext;
class Renderer;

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

// A renderer's link in the pending-registration or deferred list.
struct RegistrationLink
{
    RegistrationLink* prev = nullptr;
    RegistrationLink* next = nullptr;
    Renderer* owner = nullptr;

    bool IsLinked() const { return next != nullptr; }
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

// The base of every component that draws: it keeps itself in the renderer
// scene exactly while it is enabled and its game object is active in the
// hierarchy (additions wait on the pending list, removals are immediate),
// refreshes its node on transform, bounds and layer changes, carries its
// materials, lighting, shadow and sorting settings and an optional property
// sheet shared copy-on-write with render nodes, and tells scripts when it
// becomes visible or invisible. Only the subclasses are made. Main thread.
//
// The flags word (BaseRenderer's): bits 0-5 the renderer type, 6-7 cast
// shadows, 8 receive shadows, 10-11 motion vectors, 12 visible, 14-15
// reflection-probe usage, 16-17 light-probe usage.
class Renderer : public Korva::Component, public BaseRenderer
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

    // Message handlers, the scene-handle callback and the bindings; the
    // identity transform; and what they made, undone.
    static void InitializeClass();
    static void PostInitializeClass();
    static void CleanupClass();

    void AwakeAfterLoad(AwakeFromLoadMode mode) override;
    void CleanupBeforeDestroy() override;
    // One material entry, the null reference, when there was none.
    void ResetAndNotify() override;
    // The component's own check, then the static batch count clamped to the materials.
    void CheckConsistency() override;
    void SetSupportedMessageMask(uint32_t mask) override;
    void Deactivate(DeactivateOperation operation) override;

    bool CanBeEnabled() const override { return true; }
    bool GetEnabled() const override { return m_Enabled; }
    void SetEnabled(bool enabled) override;

    // ---- BaseRenderer ----

    void RendererBecameVisible() override;
    void RendererBecameInvisible() override;
    int32_t GetLayer() const override;
    int32_t GetMaterialCount() const override { return static_cast<int32_t>(m_Materials.size()); }
    // No range check: the index must be below the material count (asserted).
    InstanceID GetMaterial(int32_t index) const override;
    int32_t GetSubsetIndex(int32_t materialIndex) const override;
    void UpdateTransformInfo() override;

    // ---- Renderer ----

    // The subclass's local bounds; nothing here.
    virtual void UpdateLocalAABB() {}
    // Registered when it should be, removed when not.
    virtual void UpdateSceneRegistration();
    virtual void AddToScene();
    virtual void RemoveFromScene();

    void RequestSceneRegistration();
    // The pending renderers, newest first, with the deferred ones behind
    // them when merging; those that requeue themselves meanwhile wait on the
    // deferred list.
    static void ProcessPendingRegistrations(bool mergeDeferred);
    // The refreshed bounds, flag, layer and LOD fields of the node.
    void UpdateSceneNode();
    // The flag and LOD fields of that refresh; added: the node was just added
    // (its flags and LOD fields clear).
    void RefreshSceneNodeFlagsAndLOD(SceneNode& node, bool added) const;
    RendererSceneHandle GetSceneHandle() const { return m_SceneHandle; }
    void SetSceneHandle(RendererSceneHandle handle) { m_SceneHandle = handle; }
    bool IsInScene() const { return m_SceneHandle != -1; }
    bool IsPendingRegistration() const { return m_RegistrationLink.IsLinked(); }
    // Bounds dirty, and the node listed for the refresh.
    void SetBoundsDirty();
    void TransformChanged(int32_t changeFlags);
    void LayerChanged();
    bool IsVisibleInScene() const { return (m_Data.flags & kRendererVisible) != 0; }

    // The game object's transform, the static batch root when batched, or the
    // identity transform when the root is gone.
    Transform* GetTransformForRendering() const;
    // The renderer's own sheet, made or copied when a render node holds it.
    ShaderPropertySheet& GetUniquePropertySheet();
    ShaderPropertySheet* GetPropertySheet() const { return m_Data.propertyOverrides; }
    void ReleaseSharedData();
    // A prepared node that cannot draw gives back its sheet, and with the
    // holdings its material references too.
    static void DropNodeSheet(RenderNode& node);
    static void DropNodeHoldings(RenderNode& node);
    // A preparation callback's materials of the node, loading them on the
    // main thread and never in a job. False when the node is not filled: its
    // sheet is dropped and the renderer deferred to the main thread (a job
    // whose materials need it) or passed over (a refused chunk).
    static bool FillPreparedNodeMaterials(BaseRenderer& renderer, RenderNodeFillContext& context, RenderNode& node, bool mainThread);

    uint32_t GetRendererType() const { return m_Data.flags & kRendererTypeMask; }
    // The settings masked to their widths: two bits, receive shadows one.
    uint32_t GetCastShadows() const { return (m_Data.flags >> kCastShadowsShift) & 3u; }
    void SetCastShadows(uint32_t mode) { SetBits(kCastShadowsShift, 3u, mode); }
    bool GetReceiveShadows() const { return ((m_Data.flags >> kReceiveShadowsShift) & 1u) != 0; }
    void SetReceiveShadows(bool receive) { SetBits(kReceiveShadowsShift, 1u, receive ? 1u : 0u); }
    uint32_t GetMotionVectors() const { return (m_Data.flags >> kMotionVectorsShift) & 3u; }
    void SetMotionVectors(uint32_t mode) { SetBits(kMotionVectorsShift, 3u, mode); }
    uint32_t GetReflectionProbeUsage() const { return (m_Data.flags >> kReflectionProbeShift) & 3u; }
    void SetReflectionProbeUsage(uint32_t usage) { SetBits(kReflectionProbeShift, 3u, usage); }
    uint32_t GetLightProbeUsage() const { return (m_Data.flags >> kLightProbeShift) & 3u; }
    void SetLightProbeUsage(uint32_t usage) { SetBits(kLightProbeShift, 3u, usage); }

    uint16_t GetLightmapIndex() const { return m_Data.lightmapIndex; }
    void SetLightmapIndex(uint16_t index) { m_Data.lightmapIndex = index; }
    uint16_t GetDynamicLightmapIndex() const { return m_Data.dynamicLightmapIndex; }
    void SetDynamicLightmapIndex(uint16_t index) { m_Data.dynamicLightmapIndex = index; }
    const Vector4f& GetLightmapTilingOffset() const { return m_Data.lightmapScaleOffset; }
    void SetLightmapTilingOffset(const Vector4f& value) { m_Data.lightmapScaleOffset = value; }
    const Vector4f& GetLightmapTilingOffsetDynamic() const { return m_Data.dynamicLightmapScaleOffset; }
    void SetLightmapTilingOffsetDynamic(const Vector4f& value) { m_Data.dynamicLightmapScaleOffset = value; }

    // No range check: the index must be below the material count (asserted).
    void SetMaterialPPtr(int32_t index, InstanceID material);
    void SetMaterial(int32_t index, InstanceID material) { SetMaterialPPtr(index, material); }
    // New entries are the null reference; the static batch count follows.
    void SetMaterialCount(int32_t count);

    StaticBatchInfo GetStaticBatchInfo() const { return {m_Data.staticBatchFirstSubMesh, m_Data.staticBatchSubMeshCount}; }
    void SetStaticBatchInfo(const StaticBatchInfo& info);
    void ClearStaticBatchInfo();
    bool IsStaticBatched() const { return m_Data.staticBatchSubMeshCount != 0; }
    InstanceID GetStaticBatchRoot() const { return m_StaticBatchRoot.instanceID; }
    void SetStaticBatchRoot(InstanceID root) { m_StaticBatchRoot.instanceID = root; }
    InstanceID GetProbeAnchor() const { return m_ProbeAnchor.GetInstanceID(); }
    void SetProbeAnchor(InstanceID anchor) { m_ProbeAnchor = PPtr<Transform>(anchor); }

    int32_t GetSortingLayerID() const { return m_SortingLayerID; }
    void SetSortingLayerID(int32_t id) { m_SortingLayerID = id; }
    int16_t GetSortingOrder() const { return m_SortingOrder; }
    void SetSortingOrder(int16_t order) { m_SortingOrder = order; }
    uint32_t GetSortingKey() const { return m_Data.layeringKey; }
    // Layer index then order, each its signed value plus 32768.
    static uint32_t MakeSortingKey(int32_t sortingLayerIndex, int32_t sortingOrder);

    // Set by a LOD group owner; null without a group.
    void SetLODGroup(LODGroupOwner* group) { m_LODGroup = group; }
    LODGroupOwner* GetLODGroup() const { return m_LODGroup; }

    // The identity transform's game object (hide flags 125), null before
    // post-initialisation and after clean-up.
    static GameObject* GetIdentityTransformGameObject();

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

    bool ShouldBeInScene() const;
    // Lists the renderer for the next registration pass even while it is in
    // the scene (a renderer that updates itself every frame).
    void SetPendingRegistration();

private:
    static constexpr uint32_t kCastShadowsShift = 6;
    static constexpr uint32_t kReceiveShadowsShift = 8;
    static constexpr uint32_t kMotionVectorsShift = 10;
    static constexpr uint32_t kReflectionProbeShift = 14;
    static constexpr uint32_t kLightProbeShift = 16;

    void SetBits(uint32_t shift, uint32_t mask, uint32_t value)
    {
        m_Data.flags = (m_Data.flags & ~(mask << shift)) | ((value & mask) << shift);
    }
    void LeavePendingList();

    bool m_Enabled;
    int16_t m_SortingOrder;
    uint16_t m_SortingLayerIndex;
    int32_t m_SortingLayerID;
    RendererSceneHandle m_SceneHandle;
    dynamic_array<MaterialReference> m_Materials;
    TransformReference m_StaticBatchRoot;
    LODGroupOwner* m_LODGroup;
    RendererDetail::RegistrationLink m_RegistrationLink;
};

// The transform type of a renderer drawn with the transform's world matrix.
uint32_t WorldScaleKind(const Transform& transform);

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
    StaticBatchInfo staticBatch = GetStaticBatchInfo();
    TransformReference probeAnchor;
    probeAnchor.instanceID = m_ProbeAnchor.GetInstanceID();
    GameObjectReference probeVolume;
    probeVolume.instanceID = m_LightProbeVolumeOverride.GetInstanceID();
    transfer.Transfer(m_Enabled, "m_Enabled", 0x1);
    transfer.Transfer(castShadows, "m_CastShadows");
    transfer.Transfer(receiveShadows, "m_ReceiveShadows", 0x100);
    transfer.Transfer(motionVectors, "m_MotionVectors");
    transfer.Transfer(lightProbeUsage, "m_LightProbeUsage");
    transfer.Transfer(reflectionProbeUsage, "m_ReflectionProbeUsage");
    transfer.Align();
    transfer.Transfer(m_Data.lightmapIndex, "m_LightmapIndex", 0x800001);
    transfer.Transfer(m_Data.dynamicLightmapIndex, "m_LightmapIndexDynamic", 0x800001);
    transfer.Transfer(m_Data.lightmapScaleOffset, "m_LightmapTilingOffset", 0xA00001);
    transfer.Transfer(m_Data.dynamicLightmapScaleOffset, "m_LightmapTilingOffsetDynamic", 0xA00001);
    transfer.Transfer(m_Materials, "m_Materials");
    transfer.Transfer(staticBatch, "m_StaticBatchInfo", 0x1);
    transfer.Transfer(m_StaticBatchRoot, "m_StaticBatchRoot", 0x1);
    transfer.Transfer(probeAnchor, "m_ProbeAnchor");
    transfer.Transfer(probeVolume, "m_LightProbeVolumeOverride");
    transfer.Align();
    transfer.Transfer(m_SortingLayerID, "m_SortingLayerID", 0x1);
    transfer.Transfer(m_SortingOrder, "m_SortingOrder", 0x1);
    transfer.Align();
    // Written back by every kind: reads and remapping change them, writes
    // hand back what they took.
    m_Data.staticBatchFirstSubMesh = staticBatch.firstSubMesh;
    m_Data.staticBatchSubMeshCount = staticBatch.subMeshCount;
    m_ProbeAnchor = PPtr<Transform>(probeAnchor.instanceID);
    m_LightProbeVolumeOverride = PPtr<GameObject>(probeVolume.instanceID);
    if constexpr (TransferFunction::kIsReading)
    {
        SetCastShadows(castShadows);
        SetReceiveShadows((receiveShadows & 1u) != 0);
        SetMotionVectors(motionVectors);
        SetLightProbeUsage(lightProbeUsage);
        SetReflectionProbeUsage(reflectionProbeUsage);
    }
}
