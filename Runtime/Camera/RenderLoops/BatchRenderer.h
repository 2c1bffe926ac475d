#pragma once

#include <cstdint>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GpuInstancing.h"
#include "Runtime/Shaders/Core/ShaderPropertySheet.h"

class Material;
class Shader;
class SharedMaterialData;
struct ShaderPassContext;
namespace Quenlar
{
class Pass;
class SubProgram;
} // namespace Quenlar

// One render object of a batch: its node and the submesh it draws.
struct BatchEntry
{
    uint32_t nodeIndex;
    uint32_t subsetIndex;
};

// What a batch-draw callback receives.
struct BatchDrawRecord
{
    const BatchEntry* entries;
    uint32_t count;
    // Dynamic batching allowed by the loop and not refused by the pass.
    uint8_t mergeGeometry;
    // Null when instancing is off.
    const InstancingLayout* instancing;
};

// The shader's "DisableBatching" tag as the batch renderer reads it.
enum ShaderBatchingMode : uint8_t
{
    kShaderBatchingAllowed = 0,
    kShaderBatchingDisabled = 1,
    kShaderBatchingLODFading = 2,
};

// The draw submission of a render loop: consecutive nodes that can be drawn
// together go as one list to their renderer type's batch-draw callback, which
// merges their geometry or draws them instanced; others are drawn alone.
// Per-batch properties the loop queued reach the device before the next
// draw. Lives on one job's or pass's stack, used by one thread.
class BatchRenderer
{
public:
    BatchRenderer(void* userData, const RenderNode* nodes, bool dynamicBatchingAllowed, bool instancingFlag);
    ~BatchRenderer() = default;
    BatchRenderer(const BatchRenderer&) = delete;
    BatchRenderer& operator=(const BatchRenderer&) = delete;

    // Applies one pass; the caller flushes an open batch first. The stage
    // programs of the applied pass go to stageProgramsOut when given.
    void ApplyShaderPass(ShaderPassContext& context, const Material& material, Shader* shader, Quenlar::Pass& pass, int32_t passIndex,
                         uint32_t objectFlags, bool noDynamicBatching, Quenlar::SubProgram** stageProgramsOut = nullptr);
    // The same for a material's shared data, as render nodes hold it.
    void ApplyShaderPass(ShaderPassContext& context, const SharedMaterialData* material, Shader* shader, Quenlar::Pass& pass,
                         int32_t passIndex, uint32_t objectFlags, bool noDynamicBatching, Quenlar::SubProgram** stageProgramsOut = nullptr);
    // By value: the pair travels in one register, not through the stack. A
    // node that only joins the open batch under the same callbacks, with no
    // properties pending, stays inline: the common case of a long batch.
    void Add(BatchEntry entry)
    {
        const RenderNode& node = m_Nodes[entry.nodeIndex];
        // Loops add nodes mostly in index order: the fields a few nodes on are
        // asked for early. A hint only, which never faults, so the address
        // may lie past the array; made as an integer, not by pointer arithmetic.
        __builtin_prefetch(
            reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(&node.singleDraw) + kAddPrefetchDistance * sizeof(RenderNode)));
        if (m_JoinsOpenBatch && node.singleDraw == m_CachedSingleDraw && node.batchDraw == m_CachedBatchDraw &&
            node.callbackFlags == m_CachedCallbackFlags && !HasPendingProperties())
        {
            m_PendingEntries.push_back(entry);
            return;
        }
        AddOutOfLine(entry);
    }
    void Flush();
    bool CanAddToBatch(const RenderNode& node, uint32_t objectFlags);
    void RenderSingle(ShaderPassContext& context, const Material& material, Shader* shader, Quenlar::Pass& pass, int32_t passIndex,
                      const void* extra, uint32_t nodeIndex, uint32_t subsetIndex, bool useCustomDraw);
    // Returns what the device answered for the pass, null when it was not applied.
    const uint32_t* RenderSingle(ShaderPassContext& context, const SharedMaterialData* material, Shader* shader, Quenlar::Pass& pass,
                                 int32_t passIndex, const void* extra, uint32_t nodeIndex, uint32_t subsetIndex, bool useCustomDraw);
    // One more node under the pass RenderSingle applied, with the values of
    // the pending sheet sent first.
    void RenderSingleApplied(const uint32_t* applied, uint32_t nodeIndex, uint32_t subsetIndex, bool useCustomDraw);
    void FlushPendingProperties();

    // The pass-state steps of ApplyShaderPass after the material applied it:
    // what the device answered and how the shader batches.
    void SetAppliedPass(const uint32_t* pass, uint8_t batchingMode, bool noDynamicBatching);

    DynamicPropertySheet& GetPendingProperties() { return m_PendingProperties; }
    GfxDevice& GetDevice() { return *m_Device; }
    GfxDevice::BuiltinVector* GetBuiltinValues() { return m_BuiltinValues; }
    void* GetUserData() const { return m_UserData; }
    const uint32_t* GetCurrentPass() const { return m_CurrentPass; }
    uint8_t GetPassFlags() const { return m_PassFlags; }
    uint8_t GetBatchFlags() const { return m_BatchFlags; }
    size_t GetPendingEntryCount() const { return m_PendingEntries.size(); }
    const InstancingLayout& GetInstancing() const { return m_Instancing; }

    static constexpr uint8_t kInitialBatchFlags = 6;
    static constexpr uint32_t kAddPrefetchDistance = 8;

private:
    void AddOutOfLine(BatchEntry entry);
    void RenderBatch(const BatchEntry* entries, uint32_t count, const uint32_t* pass);
    bool AcceptsOverrideSheet(const RenderNode& node) const;
    // Empty most of the time: checked without the sheet's virtual call.
    bool HasPendingProperties() const
    {
        return !m_PendingProperties.GetPendingProperties().empty() || m_PendingProperties.GetPropertyCount() != 0;
    }

    // Pending properties first: the three leading fields are those of a
    // device-bound property sheet, so the SH constants serve either.
    GfxDevice::BuiltinVector* m_BuiltinValues;
    GfxDevice* m_Device;
    DynamicPropertySheet m_PendingProperties;
    dynamic_array<BatchEntry> m_PendingEntries;
    uint8_t m_DynamicBatchingAllowed;
    uint8_t m_InstancingAllowed;
    void* m_UserData;
    const RenderNode* m_Nodes;
    RenderNodeSingleDraw m_CachedSingleDraw = nullptr;
    RenderNodeBatchDraw m_CachedBatchDraw = nullptr;
    int32_t m_CachedCallbackFlags = 0;
    const uint32_t* m_CurrentPass = nullptr;
    uint8_t m_PassFlags = 0;
    uint32_t m_CurrentSheetHash = 0;
    Quenlar::SubProgram* m_CachedStagePrograms[kShaderStageCount] = {};
    InstancingLayout m_Instancing;
    const ShaderPropertySheet* m_InstancingSource = nullptr;
    uint32_t m_LastLayoutHash = 0;
    uint8_t m_BatchFlags = kInitialBatchFlags;
    // A batch is open and a further node with the cached callbacks joins it
    // whatever its own fields: cleared whenever the pass, the instancing or
    // the open batch changes.
    bool m_JoinsOpenBatch = false;
};

// The device's LOD cross-fade vector and the two fade keywords of the context.
void SetupLODFade(GfxDevice& device, ShaderPassContext& context, float fade);
// -1 for an odd negative scale, else 1, in the per-object transform sign.
void SetPerObjectTransformSign(GfxDevice& device, bool negative);

// The batch-friendly order of two render objects, for the deferred sort.
struct BatchSortObject
{
    const RenderNode* node;
    uint32_t materialID;
    int16_t queue;
    // Per-class value << 16 | submesh.
    uint32_t key;
    float distance;
};
bool BatchFriendlyLess(const BatchSortObject& a, const BatchSortObject& b, bool frontToBack);
// Opaque sort mode 1 always, 0 only on a device that needs the order.
bool UseFrontToBackOrder(int32_t opaqueSortMode, bool deviceNeedsNoFrontToBack);
