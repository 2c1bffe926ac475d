/*
 * Draws a camera's objects with forward lighting, as an opaque or a transparent run.
 * DoForwardShaderRenderLoop copies the object list, finds each object's light block and usable
 * passes, sorts the passes and calls Run. Run draws the shadow maps, sets up the camera and cuts
 * the sorted passes into slices, which ForwardRenderJob draws, batching where no state changes and
 * running custom draw nodes between queues. The order matters: shadow preparation needs the
 * receivers found while listing, and the jobs read light data, shadow records and flags that the
 * earlier steps left in the shared loop object.
 */
#include "Runtime/Camera/RenderLoops/ForwardRenderLoop.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>

#include "Runtime/BuiltinShaderParams/BuiltinShaderParams.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Lights/LightProbeInterpolation.h"
#include "Runtime/Camera/Lights/LightShaderState.h"
#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Camera/RenderLoops/ObjectStateTrackers.h"
#include "Runtime/Camera/RenderLoops/RenderLoopState.h"
#include "Runtime/Camera/RenderLoops/RenderPipelineProperties.h"
#include "Runtime/Camera/RenderLoops/SHConstants.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/Shadows/ShadowCulling.h"
#include "Runtime/Camera/Shadows/ShadowSetup.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Services/Quality.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/Shaders/Core/FastPropertyName.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"
#include "Runtime/Shaders/Materials/SharedMaterialData.h"
#include "Runtime/Shaders/Quenlar/QuenlarPass.h"
#include "Runtime/Shaders/QuenlarShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
// The last opaque job finishes the custom nodes up to layer 2500 and the transparent run skips
// those below 2501, so the two runs meet at this border.
constexpr int32_t kOpaqueQueueLimit = 2501;
constexpr int32_t kTransparentQueueLimit = 5000;
constexpr int32_t kMinimumPassesPerJob = 128;
// Bits 0 to 18 of the key's flag word are taken: 0 to 14 by the subshader index, 15 by odd
// negative scale, 16 and 17 by the LOD fade, 18 by this one. A new flag needs a bit above these.
constexpr uint32_t kStateKeyReceivesShadows = 1u << 18;

const Quenlar::ParsedShader* ParsedOf(const Shader* shader)
{
    return shader != nullptr ? shader->GetParsedShader() : nullptr;
}

bool ReceivesShadows(const RenderNode& node, const RenderLoopContext& context)
{
    // The node's own flag is tested first, so nodes that do not receive shadows skip the bounds
    // test.
    return (node.data.flags & kRendererReceiveShadows) != 0 && IsInShadowCullingRange(context.culling.shadowCull, node.worldBounds);
}

bool CastsShadows(const CulledLight* light)
{
    // Null is accepted because a light block may have no main light.
    return light != nullptr && light->light != nullptr && light->light->shadowType != 0;
}

// The light's record: the main one for the main shadowed light.
const ForwardShadowRecord* FindShadowRecord(const ForwardShadowState& state, const CulledLight& light)
{
    // Lights are matched by address, so the culled lights must stay in place from the gathering of
    // receivers until the last draw.
    if (&light == state.mainShadowedLight)
        return &state.mainRecord;
    for (const ForwardShadowRecord& record : state.otherRecords)
    {
        if (record.light == &light)
            return &record;
    }
    return nullptr;
}

// Sets the light's shadows when its record has a map, else resets them.
void ApplyRecordShadows(const ForwardShaderRenderLoop& loop, const CulledLight& light, bool screenSpace, ShaderPassContext& passContext)
{
    const ForwardShadowRecord* record = FindShadowRecord(loop.shadows, light);
    if (record != nullptr && record->binding.texture != nullptr)
        ApplyLightShadows(loop.shadows, light, *record, screenSpace, *loop.context->camera, passContext);
    else
        DisableShadowKeywords(passContext);
}

// One job's slice of the sorted pass list.
class ForwardShaderRenderLoopScratch : public RenderLoopJobScratch
{
public:
    using RenderLoopJobScratch::RenderLoopJobScratch;

    // Index into the context's nodes of the first custom node that no earlier slice has run.
    uint32_t pendingCustomNode = 0;
    // The queue reached before the slice's first pass; custom nodes become due when an object's
    // queue rises above it.
    int32_t startQueue = 0;
    // Exclusive: the last job runs leftover custom nodes up to queueLimit - 1.
    int32_t queueLimit = kOpaqueQueueLimit;
    // Only this job runs the nodes left after its final pass. From an earlier job they would be
    // drawn ahead of passes with lower queues in the next slice.
    bool lastJob = false;
};

// What decides whether a pass is applied again.
struct ForwardStateKey
{
    // A default key has a null pass, which no listed entry has, so resetting a key to the default
    // forces the next pass to be applied.
    const SharedMaterialData* material = nullptr;
    const Shader* shader = nullptr;
    const void* pass = nullptr;
    // The flags in the low half, the lightmap indices in the high one: one
    // word, written and compared at once (two halves stored apart and read
    // back as one word stall the read).
    uint64_t flagsAndLightmaps = 0;
    // Points into the loop's light data and is compared by content, so two objects with separate
    // but equal blocks can share a batch.
    const ForwardLightBlock* lights = nullptr;
};

// Compares what the applied light state depends on. The blocks' SH is not compared, because
// ForwardRenderJob handles it per object outside the apply step. The light pointers are compared
// in order, so the same two lights in swapped places count as different.
bool SameLights(const ForwardLightBlock* a, const ForwardLightBlock* b)
{
    if (a == b)
        return true;
    if (a == nullptr || b == nullptr)
        return false;
    if (a->mainLight != b->mainLight || a->pixelLightCount != b->pixelLightCount || a->vertexLightCount != b->vertexLightCount ||
        std::fabs(a->pixelFade - b->pixelFade) > 1e-6f || std::fabs(a->vertexFade - b->vertexFade) > 1e-6f ||
        a->mainLightOcclusion != b->mainLightOcclusion)
        return false;
    // Pixel and vertex lights lie in one array: 1 pixel light and 3 vertex lights make 4 pointers
    // to compare.
    const size_t count = size_t(a->pixelLightCount + a->vertexLightCount);
    return count == 0 || std::memcmp(a->GetLights(), b->GetLights(), count * sizeof(const CulledLight*)) == 0;
}

bool SameKey(const ForwardStateKey& a, const ForwardStateKey& b)
{
    // The lights come last because theirs is the one comparison that may have to read memory
    // behind a pointer.
    return a.material == b.material && a.shader == b.shader && a.pass == b.pass && a.flagsAndLightmaps == b.flagsAndLightmaps &&
           SameLights(a.lights, b.lights);
}

// Runs the pending custom draw nodes up to the queue position; returns the
// index of the first left.
uint32_t RunCustomDrawNodes(const RenderLoopContext& loopContext, uint32_t pending, int32_t upTo, ShaderPassContext& context,
                            ForwardStateKey& key)
{
    // Relies on the custom nodes being in ascending layer order, since the walk stops at the first
    // layer above the limit. With layers 1000, 2000 and 3000 and upTo at 2000, two nodes are
    // passed and the index of the third is returned.
    while (pending < loopContext.nodeCount && loopContext.nodes[pending].layer <= upTo)
    {
        const RenderNode& node = loopContext.nodes[pending];
        const auto* data = static_cast<const CustomDrawNodeData*>(node.perClassData);
        // A node of another kind or without a callback draws nothing but still counts as done.
        if (node.nodeKind == kCustomDrawNodeKind && data != nullptr && data->draw != nullptr)
        {
            context.keywords.Disable(kKeywordInstancingOn);
            // The callback may leave other state behind, so the key is cleared and the next pass
            // is applied in full.
            key = ForwardStateKey{};
            data->draw(*loopContext.nodeQueue, pending, context);
        }
        ++pending;
    }
    return pending;
}

uint32_t SkipCustomDrawNodesBelow(const RenderLoopContext& context, uint32_t pending, int32_t queueValue)
{
    // Strictly below: a node whose layer equals the queue value stays pending for
    // RunCustomDrawNodes.
    while (pending < context.nodeCount && context.nodes[pending].layer < queueValue)
        ++pending;
    return pending;
}

// The sorted passes visit their nodes out of order, and each pass reads a
// node's matrix, callback and data lines (its material comes with its render
// object): asked for a few passes ahead, their misses overlap instead of
// stalling one after another. Hints only, which never fault.
constexpr uint32_t kPrefetchClassDataPasses = 3;
constexpr uint32_t kPrefetchNodePasses = 6;
constexpr uint32_t kPrefetchObjectPasses = 12;

void PrefetchPass(const ForwardShaderRenderLoop& loop, const RenderNode* nodes, uint32_t i, uint32_t end)
{
    // Three stages follow the chain of indices: the object entry 12 passes ahead, its node 6
    // ahead, its class data 3 ahead. Each stage reads what the one before asked for, so the
    // distances must keep this order, or computing the hint would itself wait for memory. The
    // bound checks keep the reads of the pass list inside the slice.
    if (i + kPrefetchObjectPasses < end)
        __builtin_prefetch(&loop.objects[loop.passes[i + kPrefetchObjectPasses].objectIndex]);
    if (i + kPrefetchNodePasses < end)
    {
        const RenderNode& node = nodes[loop.objects[loop.passes[i + kPrefetchNodePasses].objectIndex].nodeIndex];
        // The draw reads the node's first 200 bytes: one hint every 64
        // reaches each of their lines however the node lies across them.
        __builtin_prefetch(&node.worldMatrix);
        __builtin_prefetch(&node.perClassData);
        __builtin_prefetch(&node.data);
        __builtin_prefetch(&node.transformType);
    }
    // The per-class data is asked for once the node's line holding its
    // pointer has arrived.
    if (i + kPrefetchClassDataPasses < end)
        __builtin_prefetch(nodes[loop.objects[loop.passes[i + kPrefetchClassDataPasses].objectIndex].nodeIndex].perClassData);
}

// Draws the passes of one slice. For each pass it runs the custom nodes that are due, builds a
// state key, and sets light, shadow and shader state only when the key differs from the applied
// one or the batch cannot take the node; otherwise the node just joins the batch. Values that vary
// per object are handled on each pass regardless. ForwardAdd passes bypass the batch and draw once
// per pixel light.
void ForwardRenderJob(GfxAsyncArgument* argument, void* userData)
{
    auto& scratch = *static_cast<ForwardShaderRenderLoopScratch*>(argument);
    auto& loop = *static_cast<ForwardShaderRenderLoop*>(userData);
    RenderLoopContext& context = *loop.context;
    GfxDevice& device = *argument->device;
    ShaderPassContext& passContext = scratch.passContext;

    // Kept so that the slice can put the scissor back after its draws for whatever uses the device
    // next.
    const bool scissor = device.IsScissorEnabled();
    const RectInt scissorRect = device.GetScissorRect();
    BatchRenderer batch(&loop, context.nodes, (loop.loopFlags & ForwardShaderRenderLoop::kDynamicBatching) != 0,
                        (loop.loopFlags & ForwardShaderRenderLoop::kInstancing) != 0);
    ObjectStateTrackers caches;
    StartObjectStateTrackers(device, caches, &loop, &scratch);
    // Starts as a default key, so the slice's first pass is applied and nothing is assumed about
    // the state an earlier slice left.
    ForwardStateKey applied;
    // The light block whose SH the cache holds, and whether it holds zeros
    // (as the trackers start).
    const ForwardLightBlock* shFrom = nullptr;
    bool shZero = true;
    bool lastAppliedForwardAdd = false;
    bool vertexLightsCleared = false;
    int32_t currentQueue = scratch.startQueue;
    // In the first slice this drops nodes that lie before the run's start queue; a later slice
    // gets an index that is already past them.
    uint32_t pending = SkipCustomDrawNodesBelow(context, scratch.pendingCustomNode, scratch.startQueue);
    const bool noProbes = context.sharedScene != nullptr && context.sharedScene->reflectionProbes.cubeBoxes.empty();

    for (uint32_t i = scratch.first; i < scratch.end; ++i)
    {
        PrefetchPass(loop, context.nodes, i, scratch.end);
        const RenderPassEntry& entry = loop.passes[i];
        const RenderObjectEntry& object = loop.objects[entry.objectIndex];
        const RenderNode& node = context.nodes[object.nodeIndex];
        const ForwardLightBlock* lights = &GetForwardLightBlock(loop.lightData, loop.lightBlockOffsets[entry.objectIndex]);
        if (object.queue > currentQueue)
        {
            // What is batched so far belongs to lower queues and has to be drawn before the custom
            // nodes.
            batch.Flush();
            const uint32_t before = pending;
            pending = RunCustomDrawNodes(context, pending, object.queue, passContext, applied);
            // A custom node may write any light value.
            vertexLightsCleared = vertexLightsCleared && pending == before;
            currentQueue = object.queue;
        }
        uint32_t objectFlags = uint32_t(node.callbackFlags);
        if ((entry.passFlags & kPassEntryLightmappedOrProbes) != 0)
            objectFlags &= ~kObjectWantsInstancing;

        const SharedMaterialData* material = object.material;
        // Undoes the packing of BuildForwardPassList: the pass index sits in the masked bits, the
        // light mode in eight bits from the shift on.
        const int32_t lightMode = int32_t((entry.passFlags >> kPassEntryLightModeShift) & 0xFF);
        const int32_t passIndex = int32_t(entry.passFlags & kPassEntryIndexMask);
        auto& pass = *static_cast<Quenlar::Pass*>(const_cast<void*>(entry.pass));
        ForwardStateKey key;
        key.material = material;
        key.shader = object.shader;
        key.pass = entry.pass;
        // Only the presence and sign of the LOD fade enter the key; its value goes through
        // ApplyLODFade per object. Subshader 1 with odd negative scale and a fade of -0.5 gives 1
        // + 0x8000 + 0x10000 + 0x20000 = 0x38001, and a fade of -0.25 gives the same.
        uint32_t stateFlags = uint32_t(object.subshaderIndex & 0x7FFF) | ((node.data.flags & kNodeOddNegativeScale) != 0 ? 1u << 15 : 0u) |
                              (node.lodFade != 0.0f ? 1u << 16 : 0u) | (node.lodFade < 0.0f ? 1u << 17 : 0u);
        // Without shadow records the range test is skipped, and objects inside and outside the
        // shadow range can share state.
        if ((loop.loopFlags & ForwardShaderRenderLoop::kShadowRecordsInUse) != 0 && ReceivesShadows(node, context))
            stateFlags |= kStateKeyReceivesShadows;
        const bool shadowed = (stateFlags & kStateKeyReceivesShadows) != 0;
        // Lightmap 3 with dynamic lightmap 1 gives 0x00010003, which becomes the upper 32 bits of
        // the key's word.
        const uint32_t lightmaps = uint32_t(node.data.lightmapIndex) | (uint32_t(node.data.dynamicLightmapIndex) << 16);
        key.flagsAndLightmaps = uint64_t(stateFlags) | (uint64_t(lightmaps) << 32);
        key.lights = lights;
        // An add pass rewrites the light state for each of its lights, so it is applied itself and
        // so is the pass after it, even when the keys match.
        const bool apply =
            lightMode == kLightModeForwardAdd || lastAppliedForwardAdd || !SameKey(key, applied) || !batch.CanAddToBatch(node, objectFlags);
        if (apply)
        {
            // The batched nodes were added under the old state and must be drawn before it
            // changes.
            batch.Flush();
            applied = key;
            SetupLODFade(device, passContext, node.lodFade);
            SetPerObjectTransformSign(device, (node.data.flags & kNodeOddNegativeScale) != 0);
        }
        // From here to the SH step the values belong to the object and not to the key, so they are
        // handled whether or not the pass is applied.
        ApplyLightmapScaleOffset(batch, caches, node);
        ApplyLODFade(batch, caches, node.lodFade);
        if ((loop.probeFlags & 1) != 0)
            ApplyNodeProxyVolume(batch, device, caches, context.sharedScene, node);
        // Without probes the first node's blend, the default, serves all.
        if (!noProbes || !caches.probesApplied)
            ApplyNodeReflectionProbes(batch, device, caches, context.sharedScene, node);
        // An object's SH reaches its ForwardBase passes alone; passes of other modes draw with
        // zeros.
        if (lightMode == kLightModeForwardBase)
        {
            // Objects sharing a light block share its SH: compared once.
            if (lights != shFrom && std::memcmp(&caches.sh.last, &lights->sh, sizeof(lights->sh)) != 0)
            {
                caches.sh.last = lights->sh;
                SetSHConstants(batch, lights->sh);
                shZero = false;
            }
            shFrom = lights;
        }
        else
        {
            // shZero spares the comparison in a row of passes without SH. It can be false while
            // the cache holds zeros, namely after a block whose SH is zero, and then the
            // comparison avoids sending them again.
            if (!shZero && std::memcmp(&caches.sh.last, &caches.sh.zero, sizeof(caches.sh.zero)) != 0)
            {
                caches.sh.last = caches.sh.zero;
                SetSHConstants(batch, caches.sh.zero);
                // The cache no longer holds that block's SH. Without this reset a later base pass
                // with the same block would skip its comparison and draw with zeros.
                shFrom = nullptr;
            }
            shZero = true;
        }

        if (lightMode == kLightModeForwardAdd)
        {
            // One draw per pixel light; the last automatic one fades out.
            for (int32_t light = 0; light < lights->pixelLightCount; ++light)
            {
                const CulledLight& pixel = *lights->GetLights()[light];
                // With 4 pixel lights and a pixelFade of 0.3 the fades are 1, 1, 1 and 0.3.
                const float fade = light == lights->pixelLightCount - 1 ? lights->pixelFade : 1.0f;
                SetupForwardAddLight(pixel, passContext, &pixel.cookie, loop.defaultSpotTexture, loop.attenuationTexture, fade);
                // Shadow state is set or reset for each light, since the light before may have
                // left its shadow keywords on.
                if (shadowed && CastsShadows(&pixel))
                    ApplyRecordShadows(loop, pixel, pixel.type == kLightDirectional, passContext);
                else
                    DisableShadowKeywords(passContext);
                // Drawn at once instead of batched, because each light needs its own state.
                // Nothing older is waiting in the batch here, as an add pass has always flushed it
                // above.
                batch.RenderSingle(passContext, material, object.shader, pass, passIndex, nullptr, object.nodeIndex, object.submesh, false);
            }
            lastAppliedForwardAdd = true;
            // The add lights have overwritten light values, so a later pass without lights has to
            // clear them again.
            vertexLightsCleared = false;
            continue;
        }
        lastAppliedForwardAdd = false;
        // When nothing is applied, the equal key means that the lights, shadow reception and
        // lightmaps already set are this object's too.
        if (apply)
        {
            // The vertex-lit modes light in world space.
            if (lightMode == kLightModeForwardBase)
            {
                SetupForwardBaseLights(*lights, passContext, loop.defaultSpotTexture, loop.attenuationTexture);
                vertexLightsCleared = false;
                const CulledLight* main = lights->mainLight;
                // The main shadowed light uses its own record and screen-space shadows directly.
                // Any other shadowed main light is looked up by address and uses screen space only
                // when it is directional.
                if (shadowed && main != nullptr && main == loop.shadows.mainShadowedLight)
                    ApplyLightShadows(loop.shadows, *main, loop.shadows.mainRecord, true, *context.camera, passContext);
                else if (shadowed && CastsShadows(main))
                    ApplyRecordShadows(loop, *main, main->type == kLightDirectional, passContext);
                else
                    DisableShadowKeywords(passContext);
            }
            else if (lightMode >= kLightModeVertex && lightMode <= kLightModeVertexLMRGBM)
            {
                SetupVertexLitLights(lights->GetLights(), lights->vertexLightCount, passContext);
                vertexLightsCleared = false;
                device.SetWorldMatrix(Matrix4x4f::identity);
            }
            else if (!vertexLightsCleared)
            {
                // Until lights are written again, a clear would write the same values.
                SetupVertexLights(0, nullptr, passContext);
                vertexLightsCleared = true;
            }
            // Light, shadow and lightmap values go into the pass context first; ApplyShaderPass
            // then receives the context with all of them in place.
            SetLightmapBuiltins(loop.lightmaps.Get(), node.data.lightmapIndex, int16_t(node.data.dynamicLightmapIndex), passContext);
            batch.ApplyShaderPass(passContext, material, object.shader, pass, passIndex, objectFlags,
                                  (entry.passFlags & kPassEntryMultiPass) != 0);
        }
        batch.Add({object.nodeIndex, object.submesh});
    }
    // The last batched passes are drawn before the clean-up. The instancing and shadow keywords
    // are then switched off so that the shared context does not carry them into later draws.
    batch.Flush();
    passContext.keywords.Disable(kKeywordInstancingOn);
    DisableShadowKeywords(passContext);
    if (scissor)
        device.SetScissorRect(scissorRect);
    else
        device.DisableScissor();
    // No further pass will raise the queue, so the nodes between the last object's queue and the
    // limit run here: up to layer 2500 in an opaque run and 4999 in a transparent one.
    if (scratch.lastJob)
        RunCustomDrawNodes(context, pending, scratch.queueLimit - 1, passContext, applied);
}

void SortJob(void* userData)
{
    // What gets sorted is the pass entries. They refer to objects by index, and the light block
    // offsets use the same index, so the object list must keep its order.
    auto& loop = *static_cast<ForwardShaderRenderLoop*>(userData);
    const bool opaque = (loop.sortFlags & ForwardShaderRenderLoop::kSortOpaque) != 0;
    const bool frontToBack = (loop.sortFlags & ForwardShaderRenderLoop::kSortFrontToBack) != 0;
    const RenderObjectOrderInput input{loop.objects.data(), loop.context->nodes, frontToBack};
    if (opaque)
        SortForwardOpaquePasses(loop.passes.data(), loop.passes.size(), input);
    else
        SortForwardTransparentPasses(loop.passes.data(), loop.passes.size(), input);
}
} // namespace

// Decides whether a pass is listed for an object's lighting state. For a vertex-lit object exactly
// one of the three vertex modes qualifies: Vertex without a lightmap, otherwise VertexLMRGBM or
// VertexLM depending on rgbmCaps. For other objects ForwardAdd needs additional lights, since
// ForwardRenderJob draws it once per pixel light and would draw nothing without one. Always
// qualifies on both sides.
bool IsForwardPassUsable(bool softVegetation, uint32_t passFlags, int32_t lightMode, bool lightmapped, bool rgbmCaps, bool vertexLit,
                         bool hasAdditionalLights)
{
    // Tested before the light mode, so the quality setting drops these passes for vertex-lit and
    // forward objects alike.
    if ((passFlags & Quenlar::kPassFlagSoftVegetation) != 0 && !softVegetation)
        return false;
    if (vertexLit)
    {
        switch (lightMode)
        {
        case kLightModeAlways:
            return true;
        case kLightModeVertex:
            return !lightmapped;
        case kLightModeVertexLM:
            return lightmapped && !rgbmCaps;
        case kLightModeVertexLMRGBM:
            return lightmapped && rgbmCaps;
        default:
            return false;
        }
    }
    if (lightMode == kLightModeAlways || lightMode == kLightModeForwardBase)
        return true;
    return lightMode == kLightModeForwardAdd && hasAdditionalLights;
}

bool UseForwardFrontToBack(int32_t opaqueSortMode)
{
    return UseFrontToBackOrder(opaqueSortMode, GetGraphicsCaps()->hasHiddenSurfaceRemoval);
}

ForwardShaderRenderLoop::ForwardShaderRenderLoop(RenderLoopContext& owner)
    : context(&owner), objects(MemLabel::TempJobAlloc), lightBlockOffsets(MemLabel::TempJobAlloc), lightData(MemLabel::TempJobAlloc),
      passes(MemLabel::TempJobAlloc)
{
    // Holds the context until the destructor's Release, because the jobs reach it through the
    // loop.
    owner.AddRef();
    // The ambient probe of the active scene's render settings; zero without them.
    if (const RenderSettings* settings = GetRenderSettings())
        ambientProbe = settings->GetFinalAmbientProbe();
    else
        ambientProbe.SetZero();
}

ForwardShaderRenderLoop::~ForwardShaderRenderLoop()
{
    context->Release();
}

namespace
{
LightCookieBinding LightTextureBinding(const Texture* texture)
{
    // A null texture yields the default binding, so a render without a spot cookie needs no
    // special case.
    LightCookieBinding binding;
    if (texture == nullptr)
        return binding;
    binding.textureID = int32_t(texture->GetTextureID());
    binding.dimension = texture->GetDimension();
    binding.size = float(texture->GetDataWidth());
    return binding;
}
} // namespace

namespace
{
// The block's shadowed main light, the first of the run becoming the main
// shadowed light, and with shadowed add passes its other shadowed lights.
void AddReceiver(ForwardShaderRenderLoop& loop, const ForwardLightBlock& block, const RenderNode& node, bool addPassShadows,
                 float shadowDistance)
{
    ForwardShadowState& state = loop.shadows;
    const Matrix4x4f& worldToCamera = loop.context->worldToCamera;
    const CulledLight* main = block.mainLight;
    if (CastsShadows(main))
    {
        // The choice holds for the whole run and depends on the object order: the first receiving
        // object whose main light casts shadows decides. Objects with the same main light grow its
        // bounds; a different main light gets its bounds among the other records.
        if (state.mainShadowedLight == nullptr)
            state.mainShadowedLight = main;
        if (main == state.mainShadowedLight)
            GrowShadowReceiverBounds(state.mainRecord, node.worldBounds);
        else
            AddShadowReceiverBounds(node.worldBounds, *main, worldToCamera, state.otherRecords, shadowDistance);
    }
    if (!addPassShadows)
        return;
    for (int32_t i = 0; i < block.pixelLightCount; ++i)
    {
        const CulledLight* light = block.GetLights()[i];
        // The main shadowed light is left out because it has a record of its own, which is the one
        // FindShadowRecord returns for it.
        if (CastsShadows(light) && light != state.mainShadowedLight && light->shadowsActive != 0)
            AddShadowReceiverBounds(node.worldBounds, *light, worldToCamera, state.otherRecords, shadowDistance);
    }
}
} // namespace

// Fills the light blocks and the still unsorted pass list, and gathers the shadow receivers on the
// way. It also writes the chosen subshader into entries listed with -1, which the jobs read later.
// Work is saved on two levels: an object that matches the one before in a run without lights takes
// over its block and passes, and an object with the same subshader and pass key gets its own
// lights but copies the passes.
void BuildForwardPassList(ForwardShaderRenderLoop& loop, int32_t renderingPath, bool shadows)
{
    const QualityLevelSettings& quality = GetQualityServices().GetCurrentQualityLevel();
    const bool softVegetation = quality.softVegetation;
    // The device decodes RGBM lightmaps from shader level 3 on.
    const bool rgbmCaps = GetGraphicsCaps()->shaderCaps >= 30;
    const bool vertexLitPath = renderingPath == 0;
    // A vertex-lit render never has shadows.
    shadows = shadows && !vertexLitPath;
    const RenderNode* nodes = loop.context->nodes;
    // The offsets start uninitialized, so each way through the object loop has to write one, even
    // for an object that lists no passes.
    loop.lightBlockOffsets.resize_uninitialized(loop.objects.size());
    // A first estimate of one ForwardLightBlock per object. The buffer can still grow and move, so
    // objects keep offsets and not pointers.
    loop.lightData.reserve(loop.objects.size() * sizeof(ForwardLightBlock));
    const SharedRendererScene* scene = loop.context->sharedScene;
    loop.attenuationTexture = LightTextureBinding(GetAttenuationTexture());
    const RenderSettings* renderSettings = GetRenderSettings();
    loop.defaultSpotTexture = LightTextureBinding(renderSettings != nullptr ? renderSettings->GetSpotCookie() : nullptr);
    // Serves as an empty set when there is no shared scene, so the code below can read lightSet
    // without a null check.
    CulledLightSet noLights;
    const CulledLightSet& lightSet = scene != nullptr ? scene->lights : noLights;
    LightProbeContext probes;
    InitLightProbeContext(probes, GetQualityServices().GetSceneLightProbes(), GetQualityServices().GetRealtimeSHScale(), loop.ambientProbe);
    // The value 1 admits supplied probe samples and the value 2 tetrahedral ones, as tested per
    // object below. ForwardRenderJob tests 1 again before it applies proxy volumes.
    loop.probeFlags = probes.flags;
    ForwardLightSettings lightSettings;
    lightSettings.pixelLightLimit = quality.pixelLightCount;
    lightSettings.probes = &probes;
    // Without any light, the blocks of objects that sample no probes differ
    // only in whether they are vertex-lit (no SH): one block of each serves.
    uint32_t unlitBlocks[2] = {UINT32_MAX, UINT32_MAX};
    // The lists are complete once their fence is waited: when none has a
    // light, no object's needs looking up.
    if (scene != nullptr)
        SyncFenceNoClear(scene->perObjectLightFence);
    const bool objectLights = scene != nullptr && !scene->perObjectLights.empty();
    // The object's lights from its node's list, in the tiers of its mode.
    auto appendLights = [&](const RenderObjectEntry& object, const RenderNode& node, uint8_t objectFlags)
    {
        uint32_t count = 0;
        const PerObjectLightEntry* list = objectLights ? GetPerObjectLights(*scene, object.nodeIndex, count, nullptr) : nullptr;
        lightSettings.flags = uint8_t(((objectFlags & kForwardObjectLightmapped) != 0 ? kForwardLightsLightmapped : 0) |
                                      ((objectFlags & kForwardObjectVertexLit) != 0 ? kForwardLightsVertexLit : 0) |
                                      ((objectFlags & kForwardObjectLightProbes) != 0 ? kForwardLightsAddLightProbes : 0) |
                                      ((objectFlags & kForwardObjectNoForwardAdd) != 0 ? kForwardLightsNoAutoPixelLights : 0) |
                                      ((objectFlags & kForwardObjectOnlyDirectional) != 0 ? kForwardLightsMainLightOnly : 0));
        // An object needs its own block as soon as the run has any culled light, even when its own
        // list is empty, or when sampled probes make its SH its own.
        if (count != 0 || !lightSet.lights.empty() || (lightSettings.flags & kForwardLightsAddLightProbes) != 0)
            return BuildForwardLightBlock(loop.lightData, list, count, lightSet, node, false, lightSettings);
        // UINT32_MAX marks a shared block that is not built yet; 0 would not do, as it can be a
        // real offset.
        uint32_t& shared = unlitBlocks[(lightSettings.flags & kForwardLightsVertexLit) != 0 ? 1 : 0];
        if (shared == UINT32_MAX)
            shared = BuildForwardLightBlock(loop.lightData, list, count, lightSet, node, false, lightSettings);
        return shared;
    };
    // Grab passes are not listed below, so the flag that would hold ExecuteJobs to a single job is
    // cleared.
    loop.loopFlags &= uint8_t(~ForwardShaderRenderLoop::kGrabPass);
    loop.passes.reserve(loop.objects.size());
    const Quenlar::SubShader* lastSubShader = nullptr;
    uint32_t lastPassKey = 0;
    // Positions instead of pointers, because the pass list moves its entries when it grows.
    size_t lastPassFirst = 0, lastPassCount = 0;
    // Without any light an object that samples no probes gets a shared
    // block, so what its shader, chosen subshader and node flags decide is
    // the same as for the object before with the same three: taken from it.
    const bool anyLights = objectLights || !lightSet.lights.empty();
    struct Repeat
    {
        const Shader* shader = nullptr;
        const Quenlar::SubShader* subShader = nullptr;
        uint32_t block = 0;
        // The index the object came with, which the next object is matched against; the field
        // after it holds the index chosen from it.
        int16_t listedSubshader = 0;
        int16_t subshader = 0;
        uint8_t nodeFlags = 0;
        // True only when the run has no lights and the object samples no probes, the case in which
        // its block is shared.
        bool valid = false;
    } repeat;
    const auto copyLastPasses = [&](uint32_t index)
    {
        for (size_t k = 0; k < lastPassCount; ++k)
        {
            // Copied out before push_back, which may move the array it is read from.
            RenderPassEntry copy = loop.passes[lastPassFirst + k];
            copy.objectIndex = index;
            loop.passes.push_back(copy);
        }
    };

    for (uint32_t index = 0; index < loop.objects.size(); ++index)
    {
        RenderObjectEntry& object = loop.objects[index];
        const RenderNode& node = nodes[object.nodeIndex];
        // The rendering path is fixed for the run, so these three fields settle subshader, block
        // and passes. Shadow receivers are still handled per object, because each node has its own
        // bounds.
        if (repeat.valid && object.shader == repeat.shader && object.subshaderIndex == repeat.listedSubshader &&
            object.nodeFlags == repeat.nodeFlags)
        {
            object.subshaderIndex = repeat.subshader;
            loop.lightBlockOffsets[index] = repeat.block;
            if (shadows && ReceivesShadows(node, *loop.context))
                AddReceiver(loop, GetForwardLightBlock(loop.lightData, repeat.block), node, repeat.subShader->m_ForwardAddShadows,
                            quality.shadowDistance);
            copyLastPasses(index);
            continue;
        }
        const int16_t listedSubshader = object.subshaderIndex;
        // The node's flags as the list cached them: the node itself is read
        // only for lights and shadows.
        const bool lightmapped = (object.nodeFlags & kObjectNodeLightmapped) != 0;
        const bool probes = ((object.nodeFlags & kObjectNodeProbesByTetrahedra) != 0 && (loop.probeFlags & 2) != 0) ||
                            ((object.nodeFlags & kObjectNodeProbeSampleSupplied) != 0 && (loop.probeFlags & 1) != 0);
        uint8_t objectFlags = uint8_t((lightmapped ? kForwardObjectLightmapped : 0) | (probes ? kForwardObjectLightProbes : 0));
        const Quenlar::ParsedShader* parsed = ParsedOf(object.shader);
        // Every object gets its light block, so the offsets are valid for all.
        if (parsed == nullptr)
        {
            loop.lightBlockOffsets[index] = appendLights(object, node, objectFlags);
            continue;
        }
        // Here -1 leaves the choice to the rendering path. A forward render takes slot 2 if the
        // shader fills it; otherwise slot 1 serves lightmapped objects and slot 0 the rest, and
        // the object becomes vertex-lit even in a forward render.
        if (object.subshaderIndex == -1)
        {
            const int32_t forward = parsed->m_RenderPathSubShaders[2];
            if (!vertexLitPath && forward != -1)
                object.subshaderIndex = int16_t(forward);
            else
            {
                object.subshaderIndex = int16_t(parsed->m_RenderPathSubShaders[lightmapped ? 1 : 0]);
                objectFlags |= kForwardObjectVertexLit;
            }
        }
        else if (vertexLitPath)
            objectFlags |= kForwardObjectVertexLit;
        // Catches a slot that is itself negative as well as an index past the end. The object
        // keeps a valid light block but lists no pass, so it is not drawn.
        if (object.subshaderIndex < 0 || size_t(object.subshaderIndex) >= parsed->GetSubShaderCount())
        {
            loop.lightBlockOffsets[index] = appendLights(object, node, objectFlags);
            continue;
        }
        const Quenlar::SubShader& subShader = parsed->GetSubShader(size_t(object.subshaderIndex));
        // These flags narrow the choice of lights and must be set before appendLights reads them.
        // Without a ForwardAdd pass, automatic pixel lights would have no draw to appear in.
        if ((objectFlags & kForwardObjectVertexLit) == 0)
        {
            objectFlags |= subShader.m_HasForwardAdd ? 0 : kForwardObjectNoForwardAdd;
            objectFlags |= subShader.m_ForwardBaseOnlyDirectional ? kForwardObjectOnlyDirectional : 0;
        }
        loop.lightBlockOffsets[index] = appendLights(object, node, objectFlags);
        const ForwardLightBlock& block = GetForwardLightBlock(loop.lightData, loop.lightBlockOffsets[index]);
        const bool vertexLit = (objectFlags & kForwardObjectVertexLit) != 0;
        const bool additionalLights = block.pixelLightCount > 0;
        if (shadows && ReceivesShadows(node, *loop.context))
            AddReceiver(loop, block, node, subShader.m_ForwardAddShadows, quality.shadowDistance);

        // Objects of one subshader in the same lighting state list the same
        // passes: those of the last such object are copied.
        const uint32_t passKey = uint32_t(lightmapped) | (vertexLit ? 2u : 0u) | (additionalLights ? 4u : 0u) |
                                 ((objectFlags & (kForwardObjectLightmapped | kForwardObjectLightProbes)) != 0 ? 8u : 0u);
        // Kept in step with the last-pass fields: whichever branch follows, the passes they point
        // to are valid for this object, and the repeat path above relies on that when it copies
        // them.
        repeat = Repeat{object.shader,
                        &subShader,
                        loop.lightBlockOffsets[index],
                        listedSubshader,
                        object.subshaderIndex,
                        object.nodeFlags,
                        !anyLights && (objectFlags & kForwardObjectLightProbes) == 0};
        // Soft vegetation and RGBM support are fixed for the run, so subshader and key together
        // decide the list. The key of a lightmapped, vertex-lit object without pixel lights is 1 +
        // 2 + 8 = 11.
        if (&subShader == lastSubShader && passKey == lastPassKey)
        {
            copyLastPasses(index);
            continue;
        }
        lastSubShader = &subShader;
        lastPassKey = passKey;
        lastPassFirst = loop.passes.size();
        // Counting stops at two, since only the difference between one pass and several matters
        // for the multi-pass flag.
        int32_t usable = 0;
        for (const Quenlar::Pass* pass : subShader.m_Passes)
        {
            if (usable < 2 && IsForwardPassUsable(softVegetation, pass->m_Flags, pass->m_State.m_LightMode, lightmapped, rgbmCaps,
                                                  vertexLit, additionalLights))
                ++usable;
        }
        // Marks the first pass that is listed, which need not be the subshader's first.
        bool first = true;
        for (size_t i = 0; i < subShader.m_Passes.size(); ++i)
        {
            const Quenlar::Pass* pass = subShader.m_Passes[i];
            const int32_t lightMode = pass->m_State.m_LightMode;
            if (!IsForwardPassUsable(softVegetation, pass->m_Flags, lightMode, lightmapped, rgbmCaps, vertexLit, additionalLights))
                continue;
            // Grab passes draw once the grab-texture cache is connected.
            if (pass->m_Kind == Quenlar::kPassGrab)
                continue;
            uint32_t flags = uint32_t(i & kPassEntryIndexMask) | (uint32_t(lightMode & 0xFF) << kPassEntryLightModeShift);
            flags |= first ? kPassEntryFirstPass : 0u;
            flags |= usable >= 2 ? kPassEntryMultiPass : 0u;
            flags |= (objectFlags & (kForwardObjectLightmapped | kForwardObjectLightProbes)) != 0 ? kPassEntryLightmappedOrProbes : 0u;
            loop.passes.push_back({pass, index, flags});
            first = false;
        }
        // Zero when no pass was listed; an equal object that follows then copies nothing.
        lastPassCount = loop.passes.size() - lastPassFirst;
    }
}

void SortForwardPassList(ForwardShaderRenderLoop& loop, bool opaque, bool frontToBack)
{
    loop.sortFlags =
        uint8_t((opaque ? ForwardShaderRenderLoop::kSortOpaque : 0) | (frontToBack ? ForwardShaderRenderLoop::kSortFrontToBack : 0));
    // Waited for at once, so it runs here: a worker could not start it sooner,
    // and scheduling it would only cost a worker's wake and the round trip.
    SortJob(&loop);
}

void DoForwardShaderRenderLoop(RenderLoopContext& context, const dynamic_array<RenderObjectEntry>& objects, CullResults& results,
                               bool opaque, bool afterDeferred, bool clearFirst, int32_t callbackFlags)
{
    // Lives on the heap with a reference count because the device is handed the loop as well; Run
    // gives it back at its end, so nothing is deleted here.
    auto* loop = new ForwardShaderRenderLoop(context);
    // The loop needs a list of its own, because BuildForwardPassList writes the chosen subshader
    // into the entries.
    loop->objects = objects;
    loop->shadowProjection = GetQualityServices().GetCurrentQualityLevel().shadowProjection;
    // Shadows come with the lights; a vertex-lit render never has them.
    if (context.sharedScene != nullptr)
        SyncFence(context.sharedScene->perObjectLightFence);
    loop->shadows.shadowProjection = loop->shadowProjection;
    // A transparent run gathers no receivers and prepares no shadow maps.
    const bool shadows = opaque && AreShadowsPossible();
    // Finds the main shadowed light and the receiver bounds that PrepareShadows works from, so it
    // has to come first.
    BuildForwardPassList(*loop, results.sceneCullParameters.renderingPath, shadows);
    if (shadows)
        PrepareShadows(loop->shadows, loop->shadows.mainShadowedLight, results, context.shadowCache, context.camera);
    SortForwardPassList(*loop, opaque, UseForwardFrontToBack(context.camera->GetOpaqueSortMode()));
    loop->Run(afterDeferred, clearFirst, opaque, callbackFlags);
}

// Draws the prepared loop and then releases it, so the caller must not touch the loop afterwards.
// It expects the pass list to be built and sorted and the shadows prepared.
void ForwardShaderRenderLoop::Run(bool afterDeferred, bool clearFirst, bool opaque, int32_t callbackFlags)
{
    GfxDevice& device = GetGfxDevice();
    ShaderPassContext& global = GetDefaultPassContext();
    // The shadow maps come first, so that the view matrix and the clear or surface reset below
    // apply to the camera's own draws.
    RenderForwardShadowMaps(shadows, *context->camera, context->shadowCache, global, callbackFlags);
    // The record and soft-shadow bits are replaced by those of the shadow state once the maps are
    // done. ForwardRenderJob skips its receiver tests when the record bit is off.
    loopFlags = uint8_t((loopFlags & ~(kShadowRecordsInUse | kSoftShadows)) | shadows.flags);
    const RenderPipelineProperties& names = GetRenderPipelineProperties();
    // The lighting settings' decode values come with the lightmaps; until
    // then the neutral ones.
    SetLightmapDecodeValues(Vector4f(1.0f, 1.0f, 0.0f, 0.0f), Vector4f(1.0f, 1.0f, 0.0f, 0.0f), global.properties);
    (void)names;
    device.SetViewMatrix(context->worldToCamera);
    Camera& camera = *context->camera;
    if (clearFirst)
        camera.Clear(false);
    else
        device.ResetActiveSurfaceStates();
    if (const RenderSettings* settings = GetRenderSettings())
        settings->SetupAmbient();
    camera.ExecuteCommandBuffers(opaque ? 10 : 16);
    const BuildSettings* build = GetBuildSettingsPtr();
    // Missing build settings count as dynamic batching allowed. It stays off after a deferred
    // render and when the pass context is jobified, while instancing is switched on in every case.
    const bool dynamicBatching = (build == nullptr || build->enableDynamicBatching) && !afterDeferred && global.jobified == 0;
    loopFlags = uint8_t((loopFlags & ~(kDynamicBatching | kInstancing)) | (dynamicBatching ? kDynamicBatching : 0) | kInstancing);
    ExecuteJobs(opaque);
    // Set again because the jobs and their custom nodes may have left another view matrix, and the
    // command buffers that follow should see the camera's.
    device.SetViewMatrix(context->worldToCamera);
    camera.ExecuteCommandBuffers(opaque ? 11 : 17);
    // Held until here so that they outlast the jobs.
    ReleaseShadowJobHeaders(shadows);
    // Must stay last: it gives up a reference to this object, which may not exist afterwards.
    device.ReleaseThreadSharedObject(this);
}

// Cuts the sorted passes into slices, gives each a scratch with its starting point, and hands them
// to the device. Slices follow each other without gaps, so the passes keep their sorted order when
// the jobs run in turn.
void ForwardShaderRenderLoop::ExecuteJobs(bool opaque)
{
    ShaderPassContext& global = GetDefaultPassContext();
    int32_t jobs = 1;
    // More than one job needs a jobified pass context and a loop without grab passes.
    if ((loopFlags & kGrabPass) == 0 && global.jobified != 0)
        jobs = std::max(1, GetJobQueueThreadCount());
    const uint32_t count = uint32_t(passes.size());
    // With 1000 passes and 4 jobs a slice is 1000 / 4 + 1 = 251, which makes four slices, the last
    // with 247 passes. With 300 passes and 8 jobs the quotient gives 38, so the minimum of 128
    // applies and three slices result.
    const uint32_t slice = std::max<uint32_t>(kMinimumPassesPerJob, count / uint32_t(jobs) + 1);
    // Renderer nodes fill the front of the node array; the custom nodes are looked for from this
    // index on.
    const uint32_t firstCustomNode = context->rendererNodeCount;

    // The scratches of one batch, as the device takes them.
    dynamic_array<GfxAsyncArgument*> arguments(MemLabel::TempJobAlloc);
    dynamic_array<ForwardShaderRenderLoopScratch*> scratches(MemLabel::TempJobAlloc);
    uint32_t start = 0;
    // Runs at least once, so an empty pass list still makes one job, which then draws the run's
    // custom nodes.
    do
    {
        auto* scratch = new ForwardShaderRenderLoopScratch(*context, global);
        scratch->first = start;
        scratch->end = std::min(count, start + slice);
        scratch->startQueue = opaque ? 0 : kOpaqueQueueLimit;
        scratch->queueLimit = opaque ? kOpaqueQueueLimit : kTransparentQueueLimit;
        scratch->pendingCustomNode = firstCustomNode;
        scratches.push_back(scratch);
        arguments.push_back(scratch);
        start = scratch->end;
    } while (start < count);
    scratches.back()->lastJob = true;

    // Each slice starts where the walk before it stopped, so every custom
    // node runs exactly once whichever job reaches its queue.
    if (scratches.size() > 1 && firstCustomNode < context->nodeCount)
    {
        // Replays the queue steps of ForwardRenderJob without drawing. A single slice needs none
        // of this, as its starting values are already right.
        uint32_t pending = SkipCustomDrawNodesBelow(*context, firstCustomNode, scratches[0]->startQueue);
        int32_t current = scratches[0]->startQueue;
        size_t next = 1;
        for (uint32_t i = 0; i < count && next < scratches.size(); ++i)
        {
            // Tested before the queue is raised, so nodes due at a slice's first pass are left to
            // that slice. Say pass 127 has queue 2000, pass 128 opens the second slice with queue
            // 2450, and a custom node has layer 2100: the slice receives that node as pending and
            // 2000 as its start, sees the queue rise and draws the node.
            if (i == scratches[next]->first)
            {
                scratches[next]->pendingCustomNode = pending;
                scratches[next]->startQueue = current;
                ++next;
            }
            const int32_t queueValue = objects[passes[i].objectIndex].queue;
            if (queueValue > current)
            {
                // The same bound as in RunCustomDrawNodes; if the two differed, a node would be
                // drawn twice or not at all.
                while (pending < context->nodeCount && context->nodes[pending].layer <= queueValue)
                    ++pending;
                current = queueValue;
            }
        }
    }

    // Keeps the loop alive while the device holds it as the jobs' user data; the Release at the
    // end balances it.
    AddRef();
    // The sort fence was waited already; the device runs the jobs in order.
    GetGfxDevice().ExecuteAsync(int32_t(arguments.size()), &ForwardRenderJob, arguments.data(), this, nullptr);
    // The device must be done with the arguments when ExecuteAsync returns, because they are freed
    // right here.
    for (ForwardShaderRenderLoopScratch* scratch : scratches)
        delete scratch;
    Release();
}
