/*
 * Draws renderer nodes' shadow-caster passes into the bound depth target, or draws them with a
 * replacement shader. An entry point creates a pass object on a shared scene, which records the
 * camera's values and turns node materials into entries with 64-bit sort keys. Execute then sorts
 * the entries, cuts them into slices, hands each slice to a device job with its own copy of the
 * pass context, and releases the pass. The jobs read the pass's entries and the scene's nodes in
 * place, so neither may change while they run.
 */
#include "Runtime/Camera/RenderLoops/DepthPass.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Camera/RenderLoops/RenderLoopContext.h"
#include "Runtime/Camera/RenderLoops/RenderLoopState.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Services/Quality.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/Shaders/Materials/SharedMaterialData.h"
#include "Runtime/Shaders/Quenlar/ShaderKeywords.h"
#include "Runtime/Shaders/Quenlar/ShaderTags.h"
#include "Runtime/Shaders/QuenlarShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Camera/BuiltinKeywordBits.h"

namespace
{
// Bit 2 of a node's transform type: an odd number of negative scales.
constexpr int32_t kTransformOddNegativeScale = 4;
// Shadow casting mode "shadows only": both cast-shadow bits.
constexpr uint32_t kShadowsOnly = 0xC0;
// The limit is inclusive: a material at queue 2500 still goes into the depth pass, one at 2501
// does not. Replacement passes don't apply it.
constexpr int32_t kDepthQueueLimit = 2500;

// Dynamic batching stays on when there are no build settings, and is off for a jobified context
// whatever the settings say.
bool DynamicBatchingFor(const ShaderPassContext& context)
{
    const BuildSettings* build = GetBuildSettingsPtr();
    return (build == nullptr || build->enableDynamicBatching) && context.jobified == 0;
}

// Without a current camera the identity is used, so view depth becomes the plain world z of the
// bounds centre.
Matrix4x4f CurrentWorldToCamera()
{
    Camera* camera = GetRenderManager().GetCurrentCamera();
    return camera != nullptr ? camera->GetWorldToCameraMatrix() : Matrix4x4f::identity;
}

// One job's argument: its slice and a private copy of the pass context. The jobs edit keyword bits
// while drawing, so a shared context would let one job change another's shader variants.
class DepthPassScratch : public GfxAsyncArgument
{
public:
    explicit DepthPassScratch(const ShaderPassContext& source) { passContext.CopyFrom(source); }
    ShaderPassContext passContext;
    int32_t first = 0;
    int32_t count = 0;
};

// The caster pass of a subshader: its own, or the one its shader keeps from
// a fallback when it inherits one.
Quenlar::Pass* CasterPass(Shader* shader, int32_t subshader, int32_t& passIndex)
{
    // Set before the lookup so that a null shader leaves the index at 0 instead of unset.
    passIndex = 0;
    return shader != nullptr ? shader->GetShadowCasterPassToUse(subshader, passIndex) : nullptr;
}

// Draws one slice. Neighbouring entries that need the same state are collected into one batch,
// which is why the entries must be sorted before the slices are made.
void DepthJob(GfxAsyncArgument* argument, void* userData)
{
    auto& scratch = *static_cast<DepthPassScratch*>(argument);
    const DepthPass& pass = *static_cast<const DepthPass*>(userData);
    GfxDevice& device = argument->device != nullptr ? *argument->device : GetGfxDevice();
    ShaderPassContext& context = scratch.passContext;
    const RenderNode* nodes = pass.scene.queue.GetNodes();
    BatchRenderer batch(nullptr, nodes, pass.dynamicBatching != 0, pass.instancing != 0);
    device.SetViewMatrix(pass.worldToCamera);
    // The shadow-caster passes are borrowed here to write camera depth, so the light bias vector
    // is zeroed, provided the name is known as a built-in.
    const int32_t bias = FindBuiltinVectorIndex("korva_LightShadowBias");
    if (bias >= 0)
        SetBuiltinVectorValue(bias, 0.0f, 0.0f, 0.0f, 0.0f);
    uint64_t& words = context.keywords.words[0];
    // All shadow keywords in the copied context are cleared first, so the variant depends on this
    // pass alone: depth shadows, plus split spheres when the recorded projection is 1.
    words &= ~(kShadowsSoft | kShadowsSplitSpheres | kShadowsScreen | kShadowsCube);
    words |= kShadowsDepth;
    if (pass.shadowProjection == 1)
        words |= kShadowsSplitSpheres;

    // Everything that forces new device state between two entries. A field left out of the
    // comparison would let an entry be drawn with its predecessor's setting.
    struct State
    {
        const SharedMaterialData* material = nullptr;
        Shader* shader = nullptr;
        Quenlar::Pass* pass = nullptr;
        int32_t subshader = -1;
        bool negative = false;
        // Real entries give -1, 0 or 1, so 2 matches none of them and the first entry of a slice
        // always applies its state.
        int32_t fadeSign = 2;
        bool operator!=(const State& other) const
        {
            return material != other.material || shader != other.shader || pass != other.pass || subshader != other.subshader ||
                   negative != other.negative || fadeSign != other.fadeSign;
        }
    } applied;
    for (int32_t i = scratch.first; i < scratch.first + scratch.count; ++i)
    {
        const DepthPassEntry& entry = pass.entries[size_t(i)];
        const RenderNode& node = nodes[entry.nodeIndex];
        int32_t passIndex = 0;
        State state;
        state.material = node.materials[entry.materialIndex].sharedData;
        state.shader = entry.shader;
        // The entry stores no pass, so it is looked up again here, which also yields the index
        // that ApplyShaderPass needs.
        state.pass = CasterPass(entry.shader, entry.subshaderIndex, passIndex);
        state.subshader = entry.subshaderIndex;
        state.negative = (node.transformType & kTransformOddNegativeScale) != 0;
        // Only the direction of the fade is compared: -0.5 gives -1, 0.25 gives 1 and no fade
        // gives 0.
        state.fadeSign = node.lodFade < 0.0f ? -1 : (node.lodFade > 0.0f ? 1 : 0);
        if (state.pass == nullptr)
            continue;
        const uint32_t objectFlags = uint32_t(node.callbackFlags);
        if (state != applied || !batch.CanAddToBatch(node, objectFlags))
        {
            // The collected draws belong to the old state, so they have to go out before the fade,
            // transform sign and shader pass change.
            batch.Flush();
            SetupLODFade(device, context, node.lodFade);
            SetPerObjectTransformSign(device, state.negative);
            batch.ApplyShaderPass(context, state.material, state.shader, *state.pass, passIndex, objectFlags, false);
            applied = state;
        }
        batch.Add({entry.nodeIndex, DepthPassSubmesh(node, entry.materialIndex)});
    }
    batch.Flush();
    words &= ~kInstancingOn;
}

// Draws one slice entry by entry, with all passes of the chosen subshader in order before the next
// entry. Fade and transform sign are set for each entry, so no state is compared between
// neighbours.
void ReplacementJob(GfxAsyncArgument* argument, void* userData)
{
    auto& scratch = *static_cast<DepthPassScratch*>(argument);
    const ReplacementPass& pass = *static_cast<const ReplacementPass*>(userData);
    GfxDevice& device = argument->device != nullptr ? *argument->device : GetGfxDevice();
    ShaderPassContext& context = scratch.passContext;
    const RenderNode* nodes = pass.scene.queue.GetNodes();
    BatchRenderer batch(nullptr, nodes, pass.dynamicBatching != 0, true);
    device.SetViewMatrix(pass.worldToCamera);
    for (int32_t i = scratch.first; i < scratch.first + scratch.count; ++i)
    {
        const ReplacementPassEntry& entry = pass.entries[size_t(i)];
        const RenderNode& node = nodes[entry.nodeIndex];
        const SharedMaterialData* material = node.materials[entry.materialIndex].sharedData;
        const Quenlar::ParsedShader* parsed = entry.shader != nullptr ? entry.shader->GetParsedShader() : nullptr;
        // Entries without a parsed replacement shader, or with a subshader index outside it, are
        // passed over; the index is checked before it is used on the array.
        if (parsed == nullptr || entry.subshaderIndex < 0 || size_t(entry.subshaderIndex) >= parsed->GetSubShaderCount())
            continue;
        SetupLODFade(device, context, entry.lodFade);
        SetPerObjectTransformSign(device, (node.transformType & kTransformOddNegativeScale) != 0);
        const Quenlar::SubShader& subshader = parsed->GetSubShader(size_t(entry.subshaderIndex));
        for (size_t k = 0; k < subshader.m_Passes.size(); ++k)
            batch.RenderSingle(context, material, entry.shader, *subshader.m_Passes[k], int32_t(k), nullptr, entry.nodeIndex,
                               DepthPassSubmesh(node, entry.materialIndex), false);
    }
    context.keywords.words[0] &= ~kInstancingOn;
}

// Shared by both pass types; the job callback must match the type, since it casts the user data
// back to it. The order is fixed: sort, slice, run, delete the scratches, release. The release
// gives up the reference the caller got from new, so the caller must not touch the pass
// afterwards.
template <class Pass> void Execute(Pass* pass, ShaderPassContext& context, GfxAsyncCallback job)
{
    pass->Sort();
    const int32_t count = int32_t(pass->entries.size());
    const int32_t jobs = DepthPassJobCount(count, context.jobified != 0, GetJobQueueThreadCount());
    dynamic_array<DepthPassSlice> slices(MemLabel::TempJobAlloc);
    SplitDepthPassEntries(count, jobs, slices);
    dynamic_array<DepthPassScratch*> scratches(MemLabel::TempJobAlloc);
    dynamic_array<GfxAsyncArgument*> arguments(MemLabel::TempJobAlloc);
    for (const DepthPassSlice& slice : slices)
    {
        auto* scratch = new DepthPassScratch(context);
        scratch->first = slice.first;
        scratch->count = slice.count;
        scratches.push_back(scratch);
        arguments.push_back(scratch);
    }
    GetGfxDevice().ExecuteAsync(int32_t(arguments.size()), job, arguments.data(), pass, nullptr);
    // The scratches go as soon as ExecuteAsync returns, so a job must not keep a pointer to its
    // argument.
    for (DepthPassScratch* scratch : scratches)
        delete scratch;
    pass->Release();
}

// A queue of 0 or more on the material slot wins; a negative one falls back to the parsed shader's
// queue, and to 2000 without a parsed shader.
int32_t QueueOf(const RenderNodeMaterial& slot)
{
    if (slot.renderQueue >= 0)
        return slot.renderQueue;
    const Shader* shader = slot.sharedData != nullptr ? slot.sharedData->shader : nullptr;
    const Quenlar::ParsedShader* parsed = shader != nullptr ? shader->GetParsedShader() : nullptr;
    return parsed != nullptr ? parsed->m_Queue : 2000;
}

// What both passes' preparations share: every material of the renderer nodes
// that have materials and are not skipped, at the view depth of their bounds'
// centre; or one entry per list entry, at its sort distance.
template <class Pass, class Skip> void AddFromNodes(Pass& pass, const ShaderReplaceData& replacement, Skip skip)
{
    const int32_t count = pass.scene.queue.GetRendererNodeCount();
    // Begin has to come first: it fetches the camera matrix that the view depths below are
    // computed with. The reserve counts nodes, so nodes with several materials can still grow the
    // array.
    pass.Begin(size_t(count));
    const RenderNode* nodes = pass.scene.queue.GetNodes();
    for (int32_t i = 0; i < count; ++i)
    {
        const RenderNode& node = nodes[i];
        if (node.materialCount == 0 || skip(node))
            continue;
        const float z = DepthPassViewZ(pass.worldToCamera, node);
        for (int32_t j = 0; j < node.materialCount; ++j)
            pass.AddEntry(uint32_t(i), j, z, replacement);
    }
}

template <class Pass> void AddFromList(Pass& pass, const RenderObjectEntry* objects, size_t count, const ShaderReplaceData& replacement)
{
    // The depths come from the list, but Begin is still needed for the matrix the jobs set as the
    // view.
    pass.Begin(count);
    const RenderNode* nodes = pass.scene.queue.GetNodes();
    for (size_t i = 0; i < count; ++i)
    {
        if (nodes[objects[i].nodeIndex].materialCount != 0)
            pass.AddEntry(objects[i].nodeIndex, objects[i].materialIndex, objects[i].distance, replacement);
    }
}
} // namespace

// The matrix is stored by columns, so elements 2, 6, 10 and 14 are its third row, and only the z
// of the transformed centre is computed.
float DepthPassViewZ(const Matrix4x4f& m, const RenderNode& node)
{
    const Vector3f& c = node.worldBounds.m_Center;
    return m.m_Data[2] * c.x + m.m_Data[6] * c.y + m.m_Data[10] * c.z + m.m_Data[14];
}

// From the top: 8 bits subshader, 14 bits batched class, 10 bits depth, 8 bits material, 8 bits
// first sub-mesh, 16 bits class value. Fields are cut to their width, so different values can
// collide: material ids 10 and 522 both give 5. That only affects the order, since the depth job
// compares the material pointers themselves.
uint64_t MakeDepthPassKey(const RenderNode& node, int32_t materialInstanceID, int32_t subshaderIndex, float viewZ)
{
    // The top 10 bits of the float are its sign, exponent and first mantissa bit. For negative
    // depths they grow with distance: -4 and -5 both give 0x302, -6 gives 0x303 and -10 gives
    // 0x304. Depths that share a step are then ordered by material.
    uint32_t zBits = 0;
    std::memcpy(&zBits, &viewZ, sizeof(zBits));
    const uint64_t perClass = uint64_t(uint32_t(node.perClassValue));
    // Nodes without static batching all get 0x3FFF, the highest value, so within a subshader they
    // don't come before the batched ones and are ordered among themselves by depth.
    const uint64_t batchedClass = node.data.staticBatchSubMeshCount == 0 ? 0x3FFFu : (perClass & 0x3FFFu);
    return (perClass & 0xFFFFu) | (uint64_t(node.data.staticBatchFirstSubMesh & 0xFFu) << 16) |
           (uint64_t((uint32_t(materialInstanceID) >> 1) & 0xFFu) << 24) | (uint64_t(zBits >> 22) << 32) | (batchedClass << 42) |
           (uint64_t(uint32_t(subshaderIndex) & 0xFFu) << 56);
}

// With first sub-mesh 10 and a count of 3, material 1 draws sub-mesh 11 and material 5 is clamped
// to 12. A count of 0 means no static batch, and the index is not clamped.
uint32_t DepthPassSubmesh(const RenderNode& node, int32_t materialIndex)
{
    int32_t index = materialIndex;
    const int32_t count = node.data.staticBatchSubMeshCount;
    if (count != 0 && index >= count)
        index = count - 1;
    return uint32_t(node.data.staticBatchFirstSubMesh) + uint32_t(index);
}

// Gives at least one job, even for no entries or no worker threads. With 8 threads, 1001 entries
// make 1001 / 256 + 1 = 4 jobs.
int32_t DepthPassJobCount(int32_t entryCount, bool jobified, int32_t workerThreads)
{
    int32_t jobs = jobified ? std::max(1, workerThreads) : 1;
    return std::min(jobs, entryCount / 256 + 1);
}

// The job count must be at least 1, as it is the divisor. The last slice takes the remainder: 1001
// entries in 4 jobs give three slices of 250 and one of 251 starting at 750. No entries in one job
// give a single empty slice.
void SplitDepthPassEntries(int32_t entryCount, int32_t jobs, dynamic_array<DepthPassSlice>& out)
{
    out.clear();
    const int32_t share = entryCount / jobs;
    for (int32_t i = 0; i < jobs; ++i)
    {
        const int32_t first = i * share;
        out.push_back({first, i == jobs - 1 ? entryCount - first : share});
    }
}

// The pass holds a reference on the scene for its whole life, because entries store only node
// indices into the scene's queue.
DepthPass::DepthPass(SharedRendererScene& rendererScene) : scene(rendererScene), entries(MemLabel::TempJobAlloc)
{
    scene.AddRef();
}

DepthPass::~DepthPass()
{
    scene.Release();
}

// Reads the camera and quality settings once, so that all jobs of the pass work from the same
// values instead of querying the managers.
void DepthPass::Begin(size_t reserve)
{
    worldToCamera = CurrentWorldToCamera();
    dynamicBatching = DynamicBatchingFor(GetDefaultPassContext()) ? 1 : 0;
    shadowProjection = GetQualityServices().GetCurrentQualityLevel().shadowProjection;
    instancing = 1;
    entries.reserve(reserve);
}

void DepthPass::AddEntry(uint32_t nodeIndex, int32_t materialIndex, float viewZ, const ShaderReplaceData& replacement)
{
    const RenderNode& node = scene.queue.GetNodes()[nodeIndex];
    const RenderNodeMaterial& slot = node.materials[materialIndex];
    // The null test must stay first, since the shader lookup below goes through the shared data.
    if (slot.sharedData == nullptr || QueueOf(slot) > kDepthQueueLimit)
        return;
    const int32_t subshader = FindReplacementSubShader(slot.sharedData->shader, replacement, slot.sharedData);
    if (subshader < 0)
        return;
    // Without a replacement shader the material's own shader supplies the caster pass.
    Shader* shader = replacement.replacementShader != nullptr ? replacement.replacementShader : slot.sharedData->shader;
    int32_t passIndex = 0;
    // Checked now so that objects that cast nothing take up no entry and don't count towards the
    // number of jobs.
    if (CasterPass(shader, subshader, passIndex) == nullptr)
        return;
    entries.push_back({MakeDepthPassKey(node, slot.sharedData->owner, subshader, viewZ), nodeIndex, subshader, shader, materialIndex});
}

void DepthPass::PrepareFromNodes(const ShaderReplaceData& replacement)
{
    // Shadows-only nodes cast without being seen.
    AddFromNodes(*this, replacement, [](const RenderNode& node) { return (node.data.flags & kShadowsOnly) == kShadowsOnly; });
}

void DepthPass::PrepareFromList(const RenderObjectEntry* objects, size_t count, const ShaderReplaceData& replacement)
{
    AddFromList(*this, objects, count, replacement);
}

void DepthPass::Sort()
{
    // Entries with equal keys may end up in any order, as std::sort is not stable.
    std::sort(entries.begin(), entries.end(), [](const DepthPassEntry& a, const DepthPassEntry& b) { return a.key < b.key; });
}

ReplacementPass::ReplacementPass(SharedRendererScene& rendererScene) : scene(rendererScene), entries(MemLabel::TempJobAlloc)
{
    scene.AddRef();
}

ReplacementPass::~ReplacementPass()
{
    scene.Release();
}

void ReplacementPass::Begin(size_t reserve)
{
    worldToCamera = CurrentWorldToCamera();
    dynamicBatching = DynamicBatchingFor(GetDefaultPassContext()) ? 1 : 0;
    entries.reserve(reserve);
}

// Unlike the depth pass, this needs no caster pass and has no queue limit. Fade, layering key and
// canvas order are copied into the entry, so sorting needs no access to the nodes.
void ReplacementPass::AddEntry(uint32_t nodeIndex, int32_t materialIndex, float viewZ, const ShaderReplaceData& replacement)
{
    const RenderNode& node = scene.queue.GetNodes()[nodeIndex];
    const SharedMaterialData* material = node.materials[materialIndex].sharedData;
    if (material == nullptr)
        return;
    const int32_t subshader = FindReplacementSubShader(material->shader, replacement, material);
    if (subshader < 0)
        return;
    entries.push_back({MakeDepthPassKey(node, material->owner, subshader, viewZ), nodeIndex, subshader, replacement.replacementShader,
                       materialIndex, node.lodFade, node.data.layeringKey, node.canvasBatchOrder});
}

void ReplacementPass::PrepareFromNodes(const ShaderReplaceData& replacement)
{
    AddFromNodes(*this, replacement, [](const RenderNode&) { return false; });
}

void ReplacementPass::PrepareFromList(const RenderObjectEntry* objects, size_t count, const ShaderReplaceData& replacement)
{
    AddFromList(*this, objects, count, replacement);
}

void ReplacementPass::Sort()
{
    // The layering key outranks the 64-bit key, so layer order holds even where it splits up equal
    // materials. On a full tie the higher canvas batch order comes first: 7 before 3.
    std::sort(entries.begin(), entries.end(),
              [](const ReplacementPassEntry& a, const ReplacementPassEntry& b)
              {
                  if (a.layeringKey != b.layeringKey)
                      return a.layeringKey < b.layeringKey;
                  if (a.key != b.key)
                      return a.key < b.key;
                  return a.canvasBatchOrder > b.canvasBatchOrder;
              });
}

void ExecuteDepthOrReplacementPass(DepthPass* pass, ShaderPassContext& context)
{
    Execute(pass, context, &DepthJob);
}

void ExecuteDepthOrReplacementPass(ReplacementPass* pass, ShaderPassContext& context)
{
    Execute(pass, context, &ReplacementJob);
}

void RenderDepthPass(SharedRendererScene& scene, const ShaderReplaceData& replacement, ShaderPassContext& context)
{
    // Returns before a pass is created, so an empty scene costs no allocation and no device job.
    if (scene.queue.GetRendererNodeCount() == 0)
        return;
    auto* pass = new DepthPass(scene);
    pass->PrepareFromNodes(replacement);
    ExecuteDepthOrReplacementPass(pass, context);
}

void RenderDepthPass(const RenderObjectEntry* objects, size_t count, SharedRendererScene& scene, const ShaderReplaceData& replacement,
                     ShaderPassContext& context)
{
    if (count == 0)
        return;
    auto* pass = new DepthPass(scene);
    pass->PrepareFromList(objects, count, replacement);
    ExecuteDepthOrReplacementPass(pass, context);
}

namespace
{
// A null or empty tag name gives the tag id -1 and is never looked up.
ShaderReplaceData ReplacementFor(Shader* shader, const char* tagName)
{
    return {shader, tagName != nullptr && tagName[0] != '\0' ? ShaderTagNameToID(tagName) : -1};
}
} // namespace

void RenderReplacementPass(SharedRendererScene& scene, Shader* shader, const char* tagName, ShaderPassContext& context)
{
    auto* pass = new ReplacementPass(scene);
    pass->PrepareFromNodes(ReplacementFor(shader, tagName));
    ExecuteDepthOrReplacementPass(pass, context);
}

// Each object's stored distance serves as its depth, so the caller's values decide the order
// within equal layering keys, subshaders and batched classes.
void RenderReplacementPass(const RenderObjectEntry* objects, size_t count, SharedRendererScene& scene, Shader* shader, const char* tagName,
                           ShaderPassContext& context)
{
    auto* pass = new ReplacementPass(scene);
    pass->PrepareFromList(objects, count, ReplacementFor(shader, tagName));
    ExecuteDepthOrReplacementPass(pass, context);
}
