/*
 * Gathers draws that share a shader pass and matching state into batches, and holds the sort order
 * that puts such draws next to each other. ApplyShaderPass applies a pass and records what it
 * allows; AddOutOfLine then queues entries or draws them at once, and Flush hands the queue to
 * RenderBatch. CanAddToBatch judges a node against the open batch, while RenderSingle goes round
 * the queue. Queued entries are drawn with the pass and instancing layout that are current when
 * Flush runs, so Flush has to come before another pass is applied or RenderSingle is called.
 */
#include "Runtime/Camera/RenderLoops/BatchRenderer.h"

#include <cmath>
#include <cstring>

#include "Runtime/Camera/RenderLoops/RenderLoopState.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Materials/SharedMaterialData.h"
#include "Runtime/Shaders/Quenlar/QuenlarPass.h"
#include "Runtime/Shaders/Quenlar/QuenlarProgram.h"
#include "Runtime/Shaders/Quenlar/ShaderKeywords.h"
#include "Runtime/Shaders/QuenlarShader.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
constexpr int32_t kKeywordLODFadePercentage = 22;
constexpr int32_t kKeywordLODFadeCrossfade = 23;
constexpr int32_t kCallbackSupportsBatching = 1;

enum BatchRendererPassFlags : uint8_t
{
    kPassBatchable = 1,
    kPassNoDynamicBatching = 2,
    // A shift, not a flag: the batching mode sits in bits 2 and 3, above the two flags. Mode 2 on
    // a batchable pass gives 1 | (2 << 2) = 9.
    kPassBatchingModeShift = 2,
};

enum BatchRendererBatchFlags : uint8_t
{
    kBatchInstancingCapable = 1,
    kBatchObjectWantsInstancing = 2,
    kBatchSheetInstanceable = 4,
};

// Only 1 and 2 are passed through. Another value, or a shader that is null or not parsed, counts
// as batching allowed.
uint8_t BatchingModeOf(const Shader* shader)
{
    const Quenlar::ParsedShader* parsed = shader != nullptr ? shader->GetParsedShader() : nullptr;
    if (parsed == nullptr)
        return kShaderBatchingAllowed;
    return parsed->m_DisableBatching == 1 || parsed->m_DisableBatching == 2 ? uint8_t(parsed->m_DisableBatching)
                                                                            : uint8_t(kShaderBatchingAllowed);
}
} // namespace

BatchRenderer::BatchRenderer(void* userData, const RenderNode* nodes, bool dynamicBatchingAllowed, bool instancingFlag)
    : m_Device(&GetGfxDevice()), m_PendingProperties(MemLabel::TempJobAlloc), m_PendingEntries(MemLabel::TempJobAlloc),
      m_DynamicBatchingAllowed(dynamicBatchingAllowed ? 1 : 0), m_InstancingAllowed(instancingFlag && IsGpuInstancingAvailable() ? 1 : 0),
      m_UserData(userData), m_Nodes(nodes)
{
    m_BuiltinValues = &m_Device->GetBuiltinVector(0);
    m_PendingEntries.reserve(128);
}

void BatchRenderer::ApplyShaderPass(ShaderPassContext& context, const Material& material, Shader* shader, Quenlar::Pass& pass,
                                    int32_t passIndex, uint32_t objectFlags, bool noDynamicBatching, Quenlar::SubProgram** stageProgramsOut)
{
    ApplyShaderPass(context, material.GetSharedMaterialData(), shader, pass, passIndex, objectFlags, noDynamicBatching, stageProgramsOut);
}

void BatchRenderer::ApplyShaderPass(ShaderPassContext& context, const SharedMaterialData* data, Shader* shader, Quenlar::Pass& pass,
                                    int32_t passIndex, uint32_t objectFlags, bool noDynamicBatching, Quenlar::SubProgram** stageProgramsOut)
{
    (void)passIndex;
    // Instancing takes three things: the renderer allows it, the pass has a variant for it and the
    // object asks for it. The object's wish is stored in a bit of its own, since CanAddToBatch
    // compares it only when the pass is capable.
    const bool instancingCapable = m_InstancingAllowed != 0 && pass.m_HasInstancingVariant;
    const bool wantsInstancing = (objectFlags & kObjectWantsInstancing) != 0;
    m_BatchFlags = uint8_t((m_BatchFlags & ~(kBatchInstancingCapable | kBatchObjectWantsInstancing)) |
                           (instancingCapable ? kBatchInstancingCapable : 0) | (wantsInstancing ? kBatchObjectWantsInstancing : 0));
    const bool instanced = instancingCapable && wantsInstancing;
    // Set before ApplyPassShared, which receives the context and so sees the keyword when it
    // applies the pass.
    if (instanced)
        context.keywords.Enable(kKeywordInstancingOn);
    else
        context.keywords.Disable(kKeywordInstancingOn);

    Quenlar::SubProgram* programs[kShaderStageCount] = {};
    const uint32_t* applied = data != nullptr ? Material::ApplyPassShared(*data, context, shader, pass, nullptr, programs) : nullptr;
    if (stageProgramsOut != nullptr)
        std::memcpy(stageProgramsOut, programs, sizeof(programs));
    SetAppliedPass(applied, BatchingModeOf(shader), noDynamicBatching);

    if (applied == nullptr || !instanced)
    {
        // Dropping the cached programs along with the layout forces a rebuild when an instanced
        // pass is next applied.
        m_Instancing.Reset();
        std::memset(m_CachedStagePrograms, 0, sizeof(m_CachedStagePrograms));
        return;
    }
    // The layout is built from the stage programs alone, so it is kept while the same programs are
    // applied again.
    if (std::memcmp(programs, m_CachedStagePrograms, sizeof(programs)) != 0)
    {
        const GpuProgramParameters* stages[kShaderStageCount] = {};
        for (int32_t i = 0; i < kShaderStageCount; ++i)
            stages[i] = programs[i] != nullptr ? &programs[i]->GetParameters() : nullptr;
        m_Instancing.Build(stages);
        std::memcpy(m_CachedStagePrograms, programs, sizeof(programs));
    }
    // Updated even when the layout is kept, because another material can use the same programs. It
    // points into the material data, which must live until the batch is drawn.
    m_InstancingSource = &data->properties;
}

void BatchRenderer::SetAppliedPass(const uint32_t* pass, uint8_t batchingMode, bool noDynamicBatching)
{
    m_CurrentPass = pass;
    m_JoinsOpenBatch = false;
    m_PassFlags = uint8_t((pass != nullptr && (*pass & 1) != 0 ? kPassBatchable : 0) | (noDynamicBatching ? kPassNoDynamicBatching : 0) |
                          ((batchingMode & 3) << kPassBatchingModeShift));
}

void BatchRenderer::FlushPendingProperties()
{
    if (!HasPendingProperties())
        return;
    m_PendingProperties.CommitPendingProperties();
    m_Device->SetShaderPropertiesCopied(m_PendingProperties);
    m_PendingProperties.Clear(true);
}

bool BatchRenderer::AcceptsOverrideSheet(const RenderNode& node) const
{
    return node.propertySheetLayoutHash == 0 || node.data.propertyOverrides == nullptr ||
           IsInstancingCompatibleSheet(m_Instancing, *node.data.propertyOverrides);
}

// The full path for adding a draw: it brings the batch state up to date, then queues the entry or,
// when the pass or the node cannot batch, draws it at once.
void BatchRenderer::AddOutOfLine(BatchEntry entry)
{
    if (m_CurrentPass == nullptr)
    {
        // Committing first empties the queue too, so nothing waits for a later draw.
        m_PendingProperties.CommitPendingProperties();
        m_PendingProperties.Clear(true);
        return;
    }
    if (HasPendingProperties())
        FlushPendingProperties();

    const RenderNode& node = m_Nodes[entry.nodeIndex];
    // RenderBatch takes the draw callbacks from the first entry alone, so nodes with other
    // callbacks must not share its batch.
    if (node.singleDraw != m_CachedSingleDraw || node.batchDraw != m_CachedBatchDraw || node.callbackFlags != m_CachedCallbackFlags)
    {
        Flush();
        m_CachedSingleDraw = node.singleDraw;
        m_CachedBatchDraw = node.batchDraw;
        m_CachedCallbackFlags = node.callbackFlags;
    }

    const bool instanced = m_Instancing.IsInstanced();
    const uint8_t mode = uint8_t((m_PassFlags >> kPassBatchingModeShift) & 3);
    // An instanced pass skips these tests. Otherwise a pass or node that cannot batch is drawn
    // alone, and under the LOD fading mode that includes nodes whose fade is not 0.
    if (!instanced && ((m_PassFlags & kPassBatchable) == 0 || (node.callbackFlags & kCallbackSupportsBatching) == 0 ||
                       mode == kShaderBatchingDisabled || (mode == kShaderBatchingLODFading && node.lodFade != 0.0f)))
    {
        // The queue goes first to keep the order of submission.
        Flush();
        RenderBatch(&entry, 1, m_CurrentPass);
        m_CurrentSheetHash = node.propertySheetHash;
        return;
    }

    if (m_PendingEntries.empty())
    {
        m_CurrentSheetHash = node.propertySheetHash;
        if (instanced)
        {
            m_LastLayoutHash = node.propertySheetLayoutHash;
            const bool accepted = AcceptsOverrideSheet(node);
            m_BatchFlags = uint8_t(accepted ? (m_BatchFlags | kBatchSheetInstanceable) : (m_BatchFlags & ~kBatchSheetInstanceable));
            // Overrides that do not fit the layout are set on the device as shared properties, so
            // they apply to the draw as a whole and not per instance.
            if (!accepted)
                m_Device->SetShaderPropertiesShared(*node.data.propertyOverrides);
        }
    }
    m_PendingEntries.push_back(entry);
    // Under LOD fading each node's fade decides, so only the other modes join inline.
    m_JoinsOpenBatch = instanced || mode != kShaderBatchingLODFading;
}

// An equal sheet hash joins once the instancing wishes agree. Without instancing another hash
// never joins; with it, the sheets may differ as long as both the open batch and the node fit the
// layout.
bool BatchRenderer::CanAddToBatch(const RenderNode& node, uint32_t objectFlags)
{
    if ((m_BatchFlags & kBatchInstancingCapable) != 0 &&
        ((objectFlags & kObjectWantsInstancing) != 0) != ((m_BatchFlags & kBatchObjectWantsInstancing) != 0))
        return false;
    if (node.propertySheetHash == m_CurrentSheetHash)
        return true;
    if (!m_Instancing.IsInstanced())
        return false;
    // Read before the flag is rewritten below, because the answer needs the open batch's state as
    // well as the node's.
    const bool previous = (m_BatchFlags & kBatchSheetInstanceable) != 0;
    if (node.propertySheetLayoutHash == m_LastLayoutHash)
        return previous;
    m_LastLayoutHash = node.propertySheetLayoutHash;
    const bool accepted = AcceptsOverrideSheet(node);
    m_BatchFlags = uint8_t(accepted ? (m_BatchFlags | kBatchSheetInstanceable) : (m_BatchFlags & ~kBatchSheetInstanceable));
    return node.propertySheetLayoutHash == 0 ? previous : previous && accepted;
}

void BatchRenderer::Flush()
{
    if (m_PendingEntries.empty())
        return;
    m_JoinsOpenBatch = false;
    RenderBatch(m_PendingEntries.data(), static_cast<uint32_t>(m_PendingEntries.size()), m_CurrentPass);
    m_PendingEntries.clear();
}

// Needs at least one entry, as the first one supplies the callbacks. A lone draw without
// instancing gets its object matrix here; an instanced pass goes through batchDraw even for one
// entry.
void BatchRenderer::RenderBatch(const BatchEntry* entries, uint32_t count, const uint32_t* pass)
{
    const RenderNode& first = m_Nodes[entries[0].nodeIndex];
    if (count == 1 && !m_Instancing.IsInstanced())
    {
        SetupObjectMatrix(first.worldMatrix, static_cast<uint32_t>(first.transformType));
        if (first.singleDraw != nullptr)
            first.singleDraw(m_Nodes, entries[0].nodeIndex, pass, entries[0].subsetIndex);
        return;
    }
    // Lives on the stack and points to the caller's entries, so the callback must not keep it.
    BatchDrawRecord record;
    record.entries = entries;
    record.count = count;
    record.mergeGeometry = uint8_t(m_DynamicBatchingAllowed != 0 && (m_PassFlags & kPassNoDynamicBatching) == 0);
    record.instancing = m_Instancing.IsInstanced() ? &m_Instancing : nullptr;
    if (first.batchDraw != nullptr)
        first.batchDraw(m_Nodes, record, pass);
}

void BatchRenderer::RenderSingle(ShaderPassContext& context, const Material& material, Shader* shader, Quenlar::Pass& pass,
                                 int32_t passIndex, const void* extra, uint32_t nodeIndex, uint32_t subsetIndex, bool useCustomDraw)
{
    RenderSingle(context, material.GetSharedMaterialData(), shader, pass, passIndex, extra, nodeIndex, subsetIndex, useCustomDraw);
}

// Draws one node without the queue and with instancing off. The layout and the cached programs are
// dropped, so the next instanced ApplyShaderPass builds them afresh. Returns the applied pass, or
// null when nothing was drawn.
const uint32_t* BatchRenderer::RenderSingle(ShaderPassContext& context, const SharedMaterialData* data, Shader* shader, Quenlar::Pass& pass,
                                            int32_t passIndex, const void* extra, uint32_t nodeIndex, uint32_t subsetIndex,
                                            bool useCustomDraw)
{
    (void)passIndex;
    (void)extra;
    context.keywords.Disable(kKeywordInstancingOn);
    std::memset(m_CachedStagePrograms, 0, sizeof(m_CachedStagePrograms));
    m_Instancing.Reset();
    m_JoinsOpenBatch = false;
    const uint32_t* applied = data != nullptr ? Material::ApplyPassShared(*data, context, shader, pass, nullptr, nullptr) : nullptr;
    if (applied == nullptr)
    {
        // Sent even though nothing is drawn, so that they do not wait for a later draw.
        FlushPendingProperties();
        return nullptr;
    }
    RenderSingleApplied(applied, nodeIndex, subsetIndex, useCustomDraw);
    return applied;
}

void BatchRenderer::RenderSingleApplied(const uint32_t* applied, uint32_t nodeIndex, uint32_t subsetIndex, bool useCustomDraw)
{
    FlushPendingProperties();
    const RenderNode& node = m_Nodes[nodeIndex];
    if (useCustomDraw && node.customSingleDraw != nullptr)
    {
        // This callback goes round RenderBatch, which would otherwise have set the matrix.
        SetupObjectMatrix(node.worldMatrix, static_cast<uint32_t>(node.transformType));
        node.customSingleDraw(m_Nodes, nodeIndex, applied, subsetIndex);
        return;
    }
    const BatchEntry entry{nodeIndex, subsetIndex};
    RenderBatch(&entry, 1, applied);
}

void SetupLODFade(GfxDevice& device, ShaderPassContext& context, float fade)
{
    const float a = std::fabs(fade);
    // Steps of one sixteenth, capped at 15/16: a fade of 0.4 gives floor(6.4) / 16 = 0.375, and a
    // fade of 1 gives 0.9375 instead of 1.
    const float step = std::fmin(std::floor(16.0f * a), 15.0f) / 16.0f;
    device.GetBuiltinVector(kBuiltinVectorLODFade) = {a, step, 0.0f, 0.0f};
    context.keywords.Disable(kKeywordLODFadePercentage);
    context.keywords.Disable(kKeywordLODFadeCrossfade);
    // -0.0 compares equal to 0 and so sets neither.
    if (fade < 0.0f)
        context.keywords.Enable(kKeywordLODFadePercentage);
    else if (fade > 0.0f)
        context.keywords.Enable(kKeywordLODFadeCrossfade);
}

void SetPerObjectTransformSign(GfxDevice& device, bool negative)
{
    device.GetBuiltinVector(kBuiltinVectorWorldTransformParams).w = negative ? -1.0f : 1.0f;
}

// Orders draws so that those able to share a batch end up side by side. Each key decides only when
// the ones before it are equal, and full equality gives false both ways, as a sort comparison
// must.
bool BatchFriendlyLess(const BatchSortObject& a, const BatchSortObject& b, bool frontToBack)
{
    const RenderNode& na = *a.node;
    const RenderNode& nb = *b.node;
    if (na.data.layeringKey != nb.data.layeringKey)
        return na.data.layeringKey < nb.data.layeringKey;
    if (a.queue != b.queue)
        return a.queue < b.queue;
    // Statically batched nodes come before the others. Among themselves, equal material and
    // perClassValue leave the first submeshes in rising order.
    const bool staticA = na.data.staticBatchSubMeshCount != 0;
    const bool staticB = nb.data.staticBatchSubMeshCount != 0;
    if (staticA && staticB)
    {
        if (a.materialID != b.materialID)
            return a.materialID < b.materialID;
        if (na.perClassValue != nb.perClassValue)
            return na.perClassValue < nb.perClassValue;
        if (na.data.staticBatchFirstSubMesh != nb.data.staticBatchFirstSubMesh)
            return na.data.staticBatchFirstSubMesh < nb.data.staticBatchFirstSubMesh;
    }
    else if (staticA != staticB)
        return staticA;
    if (frontToBack)
    {
        // Compares only the top byte of the float, its sign and seven exponent bits, so near-equal
        // distances tie and the batching keys below decide. Distances from 2 to just under 8 share
        // 0x40; 8 starts 0x41.
        uint32_t bitsA = 0;
        uint32_t bitsB = 0;
        std::memcpy(&bitsA, &a.distance, sizeof(bitsA));
        std::memcpy(&bitsB, &b.distance, sizeof(bitsB));
        if ((bitsA >> 24) != (bitsB >> 24))
            return (bitsA >> 24) < (bitsB >> 24);
    }
    // Both indices form one key with the dynamic one in the high half: lightmap 3 with dynamic
    // lightmap 1 gives 65536 + 3 = 65539.
    const uint32_t lightmapsA = uint32_t(na.data.lightmapIndex) | (uint32_t(na.data.dynamicLightmapIndex) << 16);
    const uint32_t lightmapsB = uint32_t(nb.data.lightmapIndex) | (uint32_t(nb.data.dynamicLightmapIndex) << 16);
    if (lightmapsA != lightmapsB)
        return lightmapsA < lightmapsB;
    if (a.materialID != b.materialID)
        return static_cast<int32_t>(a.materialID) < static_cast<int32_t>(b.materialID);
    if (a.key != b.key)
        return a.key > b.key;
    return a.distance > b.distance;
}

// Mode 1 always asks for front to back, mode 0 does so unless the device has no need of it, and
// other modes never do.
bool UseFrontToBackOrder(int32_t opaqueSortMode, bool deviceNeedsNoFrontToBack)
{
    if (opaqueSortMode == 1)
        return true;
    if (opaqueSortMode == 0)
        return !deviceNeedsNoFrontToBack;
    return false;
}
