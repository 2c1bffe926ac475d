/*
 * Draws a camera's opaque objects into a G-buffer, lights the pixels from it and hands back the
 * objects that need forward rendering. RenderDeferredShading drives the frame: it copies the
 * object list into a shared DeferredRenderLoop, schedules a sort job and a classification job that
 * depends on it, and waits for both before the G-buffer jobs start. The base pass stores layer,
 * baked and shadow-range bits in the stencil, and the light pass gets the same layer table.
 * Reflections come before the lights, and without HDR a final blit brings the result to the
 * camera's target.
 */
#include "Runtime/Camera/RenderLoops/DeferredShading.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraParts.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/Lights/CulledLights.h"
#include "Runtime/Camera/Lights/LightProbeInterpolation.h"
#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Camera/RenderLoops/DeferredLighting.h"
#include "Runtime/Camera/RenderLoops/DeferredReflections.h"
#include "Runtime/Camera/RenderLoops/DepthPass.h"
#include "Runtime/Camera/RenderLoops/DeviceMatrices.h"
#include "Runtime/Camera/RenderLoops/LightmapSnapshot.h"
#include "Runtime/Camera/RenderLoops/ObjectStateTrackers.h"
#include "Runtime/Camera/RenderLoops/RenderLoopContext.h"
#include "Runtime/Camera/RenderLoops/RenderLoopState.h"
#include "Runtime/Camera/RenderLoops/RenderPipelineProperties.h"
#include "Runtime/Camera/RenderLoops/SHConstants.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Camera/Shadows/ShadowCulling.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Materials/SharedMaterialData.h"
#include "Runtime/Shaders/Quenlar/QuenlarPass.h"
#include "Runtime/Shaders/QuenlarShader.h"
#include "Runtime/Shaders/ShaderAssetHooks.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/RenderTexturePool.h"
#include "Runtime/Textures/Texture2D.h"

using namespace DeferredStateCodes;

// Hands out stencil bits to the layers in the mask, in ascending layer order and from the highest
// bit index down. With layers 3 and 9 in the mask, layer 3 gets index kLayerStencilBitCount - 1
// and layer 9 the one below it, while bits last. A layer without a bit holds -1.
void BuildLayerStencilTable(LayerStencilTable& table, int32_t mask)
{
    std::fill(std::begin(table.bits), std::end(table.bits), -1);
    table.excludedMask = mask;
    table.excludedCount = 0;
    for (int32_t layer = 0; layer < 32; ++layer)
    {
        if ((uint32_t(mask) & (1u << layer)) == 0)
            continue;
        // When the bits run out, further layers keep -1 but are still counted, so excludedCount
        // can exceed kLayerStencilBitCount and shows that the table does not cover them all.
        if (table.excludedCount < kLayerStencilBitCount)
            table.bits[layer] = kLayerStencilBitCount - 1 - table.excludedCount;
        ++table.excludedCount;
    }
}

// Finds the layers that at least one light leaves out, by intersecting the culling masks and
// inverting the result. Masks 0xFFFFFFFF and 0xFFFFFFF7 intersect to 0xFFFFFFF7, which inverts to
// 8, so just layer 3 needs a stencil bit.
int32_t ExcludedLayerMask(const CulledLightSet& lights)
{
    if (lights.lights.empty())
        return 0;
    uint32_t common = ~0u;
    for (const CulledLight& light : lights.lights)
    {
        // A light with an empty mask would wipe the intersection and mark all 32 layers as
        // excluded, using up the few stencil bits, so it is skipped. If every mask is empty, the
        // result is 0.
        if (light.cullingMask != 0)
            common &= light.cullingMask;
    }
    return int32_t(~common);
}

// Turns a culling mask into the stencil bits of the layers it leaves out. A left-out layer whose
// table entry is -1 adds nothing, so the result cannot express that exclusion.
uint32_t ExcludedLayerStencilBits(const LayerStencilTable& table, uint32_t cullingMask)
{
    if (cullingMask == ~0u)
        return 0;
    uint32_t bits = 0;
    for (int32_t layer = 0; layer < 32; ++layer)
    {
        if ((cullingMask & (1u << layer)) == 0 && table.bits[layer] >= 0)
            bits |= 1u << table.bits[layer];
    }
    return bits;
}

// ---- What both deferred loops share -----------------------------------------------------

void CameraTargetSurfaces(Camera& camera, RenderSurfaceBase*& color, RenderSurfaceBase*& depth)
{
    // A null target means the camera draws to the back buffer, whose surfaces come from the
    // device.
    RenderTexture* target = camera.GetCurrentRenderTarget();
    GfxDevice& device = GetGfxDevice();
    color = target != nullptr ? target->GetColorSurface() : device.GetBackBufferColorSurface();
    depth = target != nullptr ? target->GetDepthSurface() : device.GetBackBufferDepthSurface();
}

// Returns null when there is no pool or the pool supplies nothing, so callers have to cope with a
// missing texture. Nothing here gives the texture back: the callers register it with the context's
// owner under a slot.
RenderTexture* MakePooledTexture(int32_t width, int32_t height, int32_t depthFormat, int32_t colorFormat, int32_t antiAliasing,
                                 const char* name, bool pointFilter, int32_t colorSpaceMode)
{
    RenderTexturePool* pool = GetRenderTexturePool();
    RenderTexture* texture =
        pool != nullptr ? pool->GetTempBuffer(width, height, depthFormat, colorFormat, 0, colorSpaceMode, 0, antiAliasing) : nullptr;
    if (texture == nullptr)
        return nullptr;
    texture->SetName(name);
    if (pointFilter)
        texture->SetFilterMode(0);
    texture->Create();
    return texture;
}

// Pairs a texture's colour with a depth surface that may belong to another target. A null texture
// binds a null colour surface over the same depth.
void BindOverDepth(RenderTexture* texture, RenderSurfaceBase* depth, uint32_t flags)
{
    RenderSurfaceBase* color = texture != nullptr ? texture->GetColorSurface() : nullptr;
    RenderTexture* owner = texture;
    RenderTexture::SetActiveSurfaces(1, &color, depth, &owner, 0, -1, 0, flags);
}

// Uploads the SH lighting for one object. The ambient SH is the starting value and stays in use
// for objects that need no probes.
void ApplyNodeSH(BatchRenderer& batch, SHConstantsCache& cache, const LightProbeContext& probes, const RenderNode& node)
{
    SphericalHarmonicsL2 sh = probes.ambientSH;
    if (NeedsLightProbes(node, probes.flags))
        GetNodeProbeSH(probes, node, nullptr, sh);
    // The comparison is bytewise over all coefficients, so a run of objects with identical
    // lighting uploads once. The cache must describe what was last set through this batch, which
    // is why each G-buffer job has its own trackers.
    if (std::memcmp(&cache.last, &sh, sizeof(sh)) == 0)
        return;
    cache.last = sh;
    SetSHConstants(batch, sh);
}

// Looks at the static index alone: an object that has just a dynamic lightmap does not count as
// lightmapped here.
bool IsNodeLightmapped(const RenderNode& node)
{
    return node.data.lightmapIndex < kNoStaticLightmap;
}

// Accepts an object when its depth, or the near side of its bounds, lies within the shadow
// distance. The cheap depth test comes first, and the box is projected when that fails.
bool WithinShadowDistance(const RenderLoopContext& context, const RenderObjectEntry& object, const RenderNode& node)
{
    const ShadowCullData& cull = context.culling.shadowCull;
    const float distance = cull.shadowDistance;
    if (object.depth <= distance)
        return true;
    const Vector3f forward = cull.viewDirection;
    const Vector3f& e = node.worldBounds.m_Extent;
    // Half the length of the box along the view direction. With forward (0, 0, 1) and extent (1,
    // 1, 3) the reach is 3, so an object at depth 52 still passes a distance of 50, because 52 - 3
    // = 49.
    const float reach = std::fabs(forward.x) * e.x + std::fabs(forward.y) * e.y + std::fabs(forward.z) * e.z;
    return object.depth - reach <= distance;
}

// The minimum and maximum corners are enough, because the box is axis-aligned.
void GrowReceivers(MinMaxAABB& bounds, const AABB& box)
{
    bounds.Encapsulate(box.m_Center - box.m_Extent);
    bounds.Encapsulate(box.m_Center + box.m_Extent);
}

// The stencil test always passes and the reference replaces the old value where the depth test
// passes too. Hidden fragments keep what is there, so a pixel ends up with the value of the last
// surface that won the depth test.
GfxStencilState BasePassStencilState()
{
    GfxStencilState stencil{};
    stencil.enable = 1;
    stencil.readMask = 0xFF;
    stencil.writeMask = uint8_t(kBasePassStencilWriteMask);
    stencil.frontCompare = stencil.backCompare = kCompareAlways;
    stencil.frontPass = stencil.backPass = kStencilReplace;
    stencil.frontFail = stencil.backFail = kStencilKeep;
    stencil.frontDepthFail = stencil.backDepthFail = kStencilKeep;
    return stencil;
}

// Builds the value the base pass writes for one object. The baked and shadow bits are stored
// negated: they are set for objects that are not baked or that lie beyond the shadow distance. A
// baked object in range, on a layer without a bit, therefore writes kStencilNonBackground alone.
uint32_t BasePassStencilReference(const LayerStencilTable& table, const RenderNode& node, bool baked, bool withinShadows)
{
    // The range check guards the table lookup. The value -1 means no bit, and it must be tested
    // before it is used as a shift count below.
    const int32_t layerBit = node.layer >= 0 && node.layer < 32 ? table.bits[node.layer] : -1;
    return (layerBit >= 0 ? 1u << layerBit : 0u) | kStencilNonBackground | (baked ? 0u : kStencilNotBaked) |
           (withinShadows ? 0u : kStencilBeyondShadows);
}

// Gives null for a missing shader, a shader without parsed data or an index out of range. The
// index -1, used for "no subshader", falls under the last case, and GBufferJob relies on that to
// skip objects.
const Quenlar::SubShader* SubShaderOf(const Shader* shader, int32_t index)
{
    const Quenlar::ParsedShader* parsed = shader != nullptr ? shader->GetParsedShader() : nullptr;
    if (parsed == nullptr || index < 0 || size_t(index) >= parsed->GetSubShaderCount())
        return nullptr;
    return &parsed->GetSubShader(size_t(index));
}

// Resolves the camera's depth into a texture of its own on OpenGL ES 3.0 and 3.1. On other
// renderers, or when no texture is available, it returns null and the caller stays with the depth
// of the camera's target.
RenderTexture* CopyDeferredDepth(RenderLoopContext& context, RenderSurfaceBase* cameraDepth)
{
    GfxDevice& device = GetGfxDevice();
    if (device.GetRenderer() != kGfxRendererOpenGLES3 && device.GetRenderer() != kGfxRendererOpenGLES31)
        return nullptr;
    Camera& camera = *context.camera;
    const RectInt rect = camera.GetPixelRectInt();
    RenderTexture* target = camera.GetCurrentRenderTarget();
    // The copy uses the depth format of the camera's target. The back buffer has no texture to
    // ask, so the default format is used there.
    const int32_t depthFormat = target != nullptr ? target->GetDepthFormat() : kDefaultDepthFormat;
    RenderTexture* texture = MakePooledTexture(rect.width, rect.height, depthFormat, kColorFormatDepth, 1, "Deferred Depth", true);
    if (texture == nullptr)
        return nullptr;
    context.owner->SetTempTexture(kDeferredDepthSlot, texture);
    device.ResolveDepthIntoTexture(cameraDepth, texture->GetDepthSurface());
    return texture;
}

namespace
{
// The packed per-object key of the state comparison: odd negative scale in
// bit 15, LOD-fade mode in bits 16-17, the subshader below.
uint32_t PackedObjectKey(const RenderNode& node, int32_t subshader)
{
    // Masking to 15 bits keeps an index of -1 from spilling into the flag bits. Subshader 2 with
    // an odd negative scale and a negative fade packs to 0x2 | 0x8000 | 0x30000 = 0x38002.
    uint32_t key = uint32_t(subshader) & 0x7FFF;
    if ((node.data.flags & kNodeOddNegativeScale) != 0)
        key |= 1u << 15;
    if (node.lodFade > 0.0f)
        key |= 1u << 16;
    else if (node.lodFade < 0.0f)
        key |= 3u << 16;
    return key;
}
} // namespace

// Adds one object to the batch for each of its passes with the wanted light mode. The caller owns
// both the batch and the applied key and carries them from object to object, so neighbours with an
// equal key share one state setup. After the last object the caller must flush the batch.
void DrawDeferredObjectPasses(GfxDevice& device, ShaderPassContext& passContext, BatchRenderer& batch, DeferredStateKey& applied,
                              const RenderLoopContext& context, const SharedLightmapSettingsData* lightmaps,
                              const RenderObjectEntry& object, const Quenlar::SubShader& subshader, int32_t subshaderIndex,
                              int32_t lightMode, uint32_t objectFlags, const DeviceStencilState* stencil, uint32_t reference)
{
    const RenderNode& node = context.nodes[object.nodeIndex];
    const SharedMaterialData* material = node.materials[object.materialIndex].sharedData;
    for (int32_t p = 0; p < subshader.m_PassCount; ++p)
    {
        Quenlar::Pass* pass = subshader.m_Passes[size_t(p)];
        if (pass == nullptr || pass->m_State.m_LightMode != lightMode)
            continue;
        // Whatever is set up once per batch has to be part of this key, or an object could be
        // drawn with its neighbour's state. The two lightmap indices share one word: static 3 and
        // dynamic 1 give 0x00010003. The stencil reference is included, so objects that write
        // different stencil values are not merged.
        DeferredStateKey key{material,
                             object.shader,
                             pass,
                             PackedObjectKey(node, subshaderIndex),
                             uint32_t(node.data.lightmapIndex) | (uint32_t(node.data.dynamicLightmapIndex) << 16),
                             reference};
        // An equal key is not enough, because the batch can still refuse the object. In that case
        // the state is applied again in full.
        if (!(key == applied) || !batch.CanAddToBatch(node, objectFlags))
        {
            // The flush must come before any state change: the waiting objects belong to the
            // previous key and would otherwise be drawn with this object's fade, lightmaps,
            // material and stencil.
            batch.Flush();
            applied = key;
            SetupLODFade(device, passContext, node.lodFade);
            SetPerObjectTransformSign(device, (node.data.flags & kNodeOddNegativeScale) != 0);
            SetLightmapBuiltins(lightmaps, node.data.lightmapIndex, int16_t(node.data.dynamicLightmapIndex), passContext);
            batch.ApplyShaderPass(passContext, material, object.shader, *pass, p, objectFlags, false);
            // Set after the shader pass is applied, so that the per-object reference has the last
            // word on the stencil state.
            if (stencil != nullptr)
                device.SetStencilState(stencil, int32_t(reference));
        }
        batch.Add({object.nodeIndex, object.submesh});
    }
}

// ---- The deferred shading loop ----------------------------------------------------------

namespace
{
// Like kForwardRenderPath, an index into a parsed shader's m_RenderPathSubShaders.
constexpr int32_t kDeferredRenderPath = 4;
constexpr int32_t kForwardRenderPath = 2;
constexpr int32_t kDepthNormalsSlot = 4;
constexpr uint32_t kDepthTextureModeDepth = 1;
constexpr uint32_t kDepthTextureModeDepthNormals = 2;
constexpr int32_t kLightModeDeferred = 10;
// Lower limit for a job's range, so a small object list is split into fewer jobs than there are
// threads.
constexpr int32_t kMinimumObjectsPerJob = 128;
constexpr int32_t kBakeStateMixed = 1;
constexpr uint8_t kObjectInShadowRange = 1;
constexpr uint8_t kObjectRenderedForward = 2;
constexpr int32_t kGBufferWideFormat = 8;
constexpr int32_t kGBufferTargetCount = 4;

// By identifier: the material may be destroyed with the scene's objects.
InstanceID s_DeferredShadingMaterial = 0;

// One camera's deferred render, shared by its sort, classification and
// G-buffer jobs; the last reference frees it.
class DeferredRenderLoop : public ThreadSharedObject
{
public:
    // The jobs reach the nodes and the culling data through the context, so the loop holds a
    // reference to it for its whole life.
    explicit DeferredRenderLoop(RenderLoopContext& loopContext) : context(&loopContext) { loopContext.AddRef(); }
    ~DeferredRenderLoop() override { context->Release(); }

    enum Flags : uint8_t
    {
        kReflections = 1,
        kDynamicBatching = 2,
    };

    RenderLoopContext* context;
    // Acquired on the rendering thread; the G-buffer jobs only read it.
    LightmapSnapshot lightmaps;
    // A copy of the caller's list. The sort job reorders it in place and the caller's own list
    // keeps its order.
    dynamic_array<RenderObjectEntry> objects{MemLabel::TempJobAlloc};
    // Bit 0 within the shadow distance, bit 1 rendered forward instead.
    dynamic_array<uint8_t> objectFlags{MemLabel::TempJobAlloc};
    // World bounds of the shadow receivers within the shadow distance, including those that are
    // drawn forward. They are checked with IsValid before use, since there may be no receivers.
    MinMaxAABB receivers;
    bool receiversInFallback = false;
    // Borrowed from the caller, which must keep it alive and leave it alone until classification
    // has finished.
    dynamic_array<RenderObjectEntry>* fallbackList = nullptr;
    // Positions in objects, in drawing order. It is filled with 0, 1, 2 and so on, and since the
    // sort moves the objects and not these indices, walking it yields the sorted order.
    dynamic_array<uint32_t> order{MemLabel::TempJobAlloc};
    LayerStencilTable layerStencil;
    Vector4f lightmapDecode{1.0f, 1.0f, 0.0f, 0.0f};
    Vector4f dynamicLightmapDecode{1.0f, 1.0f, 0.0f, 0.0f};
    // The frame's probes: which objects they light, and with what SH.
    LightProbeContext probes;
    uint8_t flags = kDynamicBatching;
    bool frontToBack = false;
    bool mainLightMixed = false;
    bool hdr = false;
};

// One G-buffer job's range of the order.
class DeferredRenderLoopScratch : public RenderLoopJobScratch
{
public:
    using RenderLoopJobScratch::RenderLoopJobScratch;

    const DeviceStencilState* stencil = nullptr;
    bool mainLightMixed = false;
};

// A stable sort keeps objects that compare equal in their incoming order, so equal input gives the
// same drawing order each time.
void SortDeferredObjects(void* userData)
{
    auto& loop = *static_cast<DeferredRenderLoop*>(userData);
    const RenderNode* nodes = loop.context->nodes;
    const bool frontToBack = loop.frontToBack;
    std::stable_sort(loop.objects.begin(), loop.objects.end(),
                     [&](const RenderObjectEntry& a, const RenderObjectEntry& b)
                     { return LegacyDeferredObjectLess(a, b, nodes, frontToBack); });
}

// The only writer of the flags, the fallback list and the receiver bounds;
// the G-buffer jobs start after it.
void ClassifyDeferredObjects(void* userData)
{
    auto& loop = *static_cast<DeferredRenderLoop*>(userData);
    const RenderLoopContext& context = *loop.context;
    dynamic_array<RenderObjectEntry>& fallback = *loop.fallbackList;
    // Room for the worst case, in which every object goes to the fallback list. Entries already in
    // the list are kept.
    fallback.reserve(fallback.size() + loop.objects.size());
    loop.objectFlags.resize_initialized(loop.objects.size(), 0);
    loop.receiversInFallback = false;
    for (const uint32_t index : loop.order)
    {
        const RenderObjectEntry& object = loop.objects[index];
        const RenderNode& node = context.nodes[object.nodeIndex];
        const int32_t subshader = DeferredShadingSubShader(object);
        const bool within = WithinShadowDistance(context, object, node);
        const bool receives = within && (node.data.flags & kRendererReceiveShadows) != 0;
        if (within)
            loop.objectFlags[index] |= kObjectInShadowRange;
        // Done before the fallback decision, so that receivers drawn forward widen the bounds as
        // well.
        if (receives)
            GrowReceivers(loop.receivers, node.worldBounds);
        const bool baked = IsNodeLightmapped(node) || NeedsLightProbes(node, loop.probes.flags);
        // An object goes forward when it has no deferred subshader, or when the main light is
        // mixed and the object has a lightmap or uses probes.
        if (subshader == -1 || (loop.mainLightMixed && baked))
        {
            fallback.push_back(object);
            // The flag is needed just for objects that do have a deferred subshader. For the
            // others SubShaderOf returns null in GBufferJob, which skips them without it.
            if (subshader != -1)
                loop.objectFlags[index] |= kObjectRenderedForward;
            loop.receiversInFallback = loop.receiversInFallback || receives;
        }
    }
}

// Draws the objects in the range [first, end) of the order. The device and pass context come from
// the job's own argument, and the batch, trackers and applied key are local, so jobs do not
// disturb each other's state tracking.
void GBufferJob(GfxAsyncArgument* argument, void* userData)
{
    auto& scratch = *static_cast<DeferredRenderLoopScratch*>(argument);
    auto& loop = *static_cast<DeferredRenderLoop*>(userData);
    const RenderLoopContext& context = *loop.context;
    GfxDevice& device = *argument->device;
    ShaderPassContext& passContext = scratch.passContext;
    const bool reflections = (loop.flags & DeferredRenderLoop::kReflections) != 0;

    SetLightmapDecodeValues(loop.lightmapDecode, loop.dynamicLightmapDecode, passContext.properties);
    BatchRenderer batch(&loop, context.nodes, (loop.flags & DeferredRenderLoop::kDynamicBatching) != 0, true);
    ObjectStateTrackers trackers;
    StartObjectStateTrackers(device, trackers, &loop, &scratch);
    const ObjectStateBuiltins& builtins = GetObjectStateBuiltins();
    // The reflections pass lights the probes' specular later: none here.
    if (reflections)
    {
        for (const ObjectStateBuiltins::SpecCube& cube : builtins.specCubes)
        {
            if (cube.texture >= 0)
                BindBuiltinTexture(device, cube.texture, uint32_t(GetBlackCubeTextureID()), 4);
        }
    }

    DeferredStateKey applied;
    for (uint32_t i = scratch.first; i < scratch.end; ++i)
    {
        const uint32_t index = loop.order[i];
        const RenderObjectEntry& object = loop.objects[index];
        const int32_t subshaderIndex = DeferredShadingSubShader(object);
        const Quenlar::SubShader* subshader = SubShaderOf(object.shader, subshaderIndex);
        // These objects are in the fallback list already; drawing them here too would light them
        // twice.
        if (subshader == nullptr || (loop.objectFlags[index] & kObjectRenderedForward) != 0)
            continue;
        const RenderNode& node = context.nodes[object.nodeIndex];
        ApplyLightmapScaleOffset(batch, trackers, node);
        ApplyLODFade(batch, trackers, node.lodFade);
        ApplyNodeSH(batch, trackers.sh, loop.probes, node);
        if ((loop.probes.flags & 1) != 0)
            ApplyNodeProxyVolume(batch, device, trackers, context.sharedScene, node);
        // Without a deferred reflections pass, the base pass has to supply the probe reflections,
        // so they are bound object by object.
        if (!reflections)
            ApplyNodeReflectionProbes(batch, device, trackers, context.sharedScene, node);
        // Must match the test in ClassifyDeferredObjects, since the stencil's baked bit and the
        // choice of forward objects depend on the same condition.
        const bool baked = IsNodeLightmapped(node) || NeedsLightProbes(node, loop.probes.flags);
        const uint32_t reference =
            BasePassStencilReference(loop.layerStencil, node, baked, (loop.objectFlags[index] & kObjectInShadowRange) != 0);
        uint32_t objectFlags = uint32_t(node.callbackFlags);
        // Baked objects lose their instancing request before the flags reach the batch and the
        // shader pass, so both see the same answer.
        if (baked)
            objectFlags &= ~kObjectWantsInstancing;
        DrawDeferredObjectPasses(device, passContext, batch, applied, context, loop.lightmaps.Get(), object, *subshader, subshaderIndex,
                                 kLightModeDeferred, objectFlags, scratch.stencil, reference);
    }
    // The last run of objects is still waiting in the batch when the loop ends and would not be
    // drawn without this.
    batch.Flush();
    passContext.keywords.Disable(kKeywordInstancingOn);
}

struct GBufferTargets
{
    // In HDR the fourth entry is the camera's own target instead of a pooled texture, and it is
    // null when the camera draws to the back buffer.
    RenderTexture* textures[kGBufferTargetCount] = {};
    RenderSurfaceBase* cameraColor = nullptr;
    RenderSurfaceBase* cameraDepth = nullptr;
};

// Binds the first count targets over the camera's depth. A count of 3 leaves the light target
// unbound, which the HDR path uses to keep it out of a clear.
void BindGBuffer(const GBufferTargets& targets, int32_t count, uint32_t flags)
{
    RenderSurfaceBase* colors[kGBufferTargetCount] = {};
    RenderTexture* owners[kGBufferTargetCount] = {};
    for (int32_t i = 0; i < count; ++i)
    {
        owners[i] = targets.textures[i];
        colors[i] = owners[i] != nullptr ? owners[i]->GetColorSurface() : nullptr;
    }
    // The back buffer has no texture to stand in the fourth slot, so its colour surface is bound
    // directly.
    if (count == kGBufferTargetCount && owners[3] == nullptr)
        colors[3] = targets.cameraColor;
    RenderTexture::SetActiveSurfaces(count, colors, targets.cameraDepth, owners, 0, -1, 0, flags);
}

// Creates and clears the targets, then splits the objects into ranges and starts the G-buffer
// jobs. The classification fence is waited for as late as possible, so that sorting and
// classification can overlap with the target setup.
void RenderGBuffer(DeferredRenderLoop& loop, Camera& camera, GBufferTargets& targets, JobFence& classified)
{
    RenderLoopContext& context = *loop.context;
    GfxDevice& device = GetGfxDevice();
    ShaderPassContext& global = GetDefaultPassContext();
    device.SetOddNegativeScale(false);
    const DeviceStencilState* stencil = device.CreateStencilState(BasePassStencilState());

    const RectInt rect = camera.GetPixelRectInt();
    const GraphicsCaps* caps = GetGraphicsCaps();
    // The last two targets use the wide format where the device supports it and fall back to
    // format 0 otherwise.
    const int32_t wide = caps != nullptr && caps->supportsRenderTextureFormat[kGBufferWideFormat] ? kGBufferWideFormat : 0;
    const int32_t formats[kGBufferTargetCount] = {0, 0, wide, wide};
    const int32_t colorSpaces[kGBufferTargetCount] = {0, 0, 1, 1};
    for (int32_t i = 0; i < kGBufferTargetCount; ++i)
    {
        // In HDR the lights add straight into the camera target.
        if (i == 3 && loop.hdr)
            continue;
        targets.textures[i] = MakePooledTexture(rect.width, rect.height, 0, formats[i], 1, "Deferred GBuffer", true, colorSpaces[i]);
        context.owner->SetTempTexture(kGBufferFirstSlot + i, targets.textures[i]);
    }
    if (loop.hdr)
    {
        // The camera's target takes the place of the light buffer and gets the camera's own clear
        // first, since the lighting is added on top of it.
        targets.textures[3] = camera.GetCurrentRenderTarget();
        RenderTexture::SetActive(targets.textures[3]);
        camera.Clear(true);
    }
    const bool clearsNothing = camera.GetClearFlags() == kCameraClearNothing;
    // In HDR the clear to zero covers three targets, so the camera colour prepared above survives.
    const int32_t cleared = loop.hdr ? kGBufferTargetCount - 1 : kGBufferTargetCount;
    // Old colour is about to be cleared and need not be loaded. Depth must be loaded when the
    // camera clears nothing, because the objects are then tested against what is already there.
    BindGBuffer(targets, cleared, RenderTexture::kDontLoadColor | (clearsNothing ? 0u : RenderTexture::kDontLoadDepth));
    // A full clear also resets the stencil to 0, so pixels that no object covers lack
    // kStencilNonBackground.
    device.Clear(clearsNothing ? kClearColor : kClearAll, ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f), 1.0f, 0);
    // The fourth target joins after the clear, with flags of 0 so that its contents are not
    // discarded.
    if (loop.hdr)
        BindGBuffer(targets, kGBufferTargetCount, 0);
    device.SetViewMatrix(context.worldToCamera);
    camera.ExecuteCommandBuffers(kCameraEventBeforeBase);

    const BuildSettings* build = GetBuildSettingsPtr();
    // Dynamic batching is used just when rendering is not jobified. Missing build settings count
    // as enabled.
    const bool dynamicBatching = (build == nullptr || build->enableDynamicBatching) && global.jobified == 0;
    loop.flags =
        uint8_t((loop.flags & ~DeferredRenderLoop::kDynamicBatching) | (dynamicBatching ? DeferredRenderLoop::kDynamicBatching : 0));

    const uint32_t jobs = global.jobified != 0 ? uint32_t(std::max(1, GetJobQueueThreadCount())) : 1u;
    // The sort may still be running here, but it merely reorders the objects, so the size is
    // already final.
    const uint32_t count = uint32_t(loop.objects.size());
    // The added 1 keeps the number of ranges within the number of jobs. For 1000 objects and 4
    // jobs the range is 251, giving 251, 251, 251 and 247. For 300 objects, 76 is raised to 128,
    // giving three jobs of 128, 128 and 44.
    const uint32_t range = std::max<uint32_t>(count / jobs + 1, kMinimumObjectsPerJob);
    dynamic_array<GfxAsyncArgument*> arguments(MemLabel::TempJobAlloc);
    dynamic_array<DeferredRenderLoopScratch*> scratches(MemLabel::TempJobAlloc);
    uint32_t start = 0;
    // Runs at least once, so an empty object list still makes one job with the range [0, 0).
    do
    {
        auto* scratch = new DeferredRenderLoopScratch(context, global);
        scratch->stencil = stencil;
        scratch->mainLightMixed = loop.mainLightMixed;
        scratch->first = start;
        scratch->end = std::min(count, start + range);
        scratches.push_back(scratch);
        arguments.push_back(scratch);
        start = scratch->end;
    } while (start < count);
    // The jobs read the sorted objects and their flags, so classification has to be complete
    // before they start. It depends on the sort, so this wait covers both.
    SyncFence(classified);
    loop.AddRef();
    device.ExecuteAsync(int32_t(arguments.size()), &GBufferJob, arguments.data(), &loop, nullptr);
    camera.ExecuteCommandBuffers(kCameraEventAfterBase);
    for (DeferredRenderLoopScratch* scratch : scratches)
        delete scratch;
    loop.Release();
}

// Brings the light buffer to the camera's target when the camera is not in HDR, using pass 1 of
// the shading material. The target gets the camera's clear first, and the command buffers for the
// final pass run around the blit.
void RenderDeferredFinalPass(Camera& camera, Material& material, RenderTexture* lightBuffer)
{
    GfxDevice& device = GetGfxDevice();
    ShaderPassContext& global = GetDefaultPassContext();
    const RenderPipelineProperties& names = GetRenderPipelineProperties();
    device.SetOddNegativeScale(false);
    RenderTexture* target = camera.GetCurrentRenderTarget();
    RenderTexture::SetActive(target);
    // The blit has to fill the screen, so wireframe is off while it runs and is put back at the
    // end.
    const bool wireframe = device.GetWireframe();
    device.SetWireframe(false);
    global.properties.SetFloat(names.stencilNonBackground.index, 0, float(kStencilNonBackground));
    camera.Clear(true);
    const float scale[2] = {1.0f, 1.0f};
    const float offset[2] = {0.0f, 0.0f};
    // Without a light buffer the shader still needs a texture to sample, so the white one is
    // bound.
    if (lightBuffer != nullptr)
        global.properties.SetTexture(names.lightBuffer.index, lightBuffer);
    else
        global.properties.SetTextureWithPlacement(names.lightBuffer.index, GetWhiteTexture(), scale, offset);
    camera.ExecuteCommandBuffers(kCameraEventBeforeFinal);
    ImageFilters::BlitWithMaterial(global, lightBuffer, target, material, 1, 0, -1, scale, offset);
    camera.ExecuteCommandBuffers(kCameraEventAfterFinal);
    device.SetWireframe(wireframe);
}

bool HasForwardSubShader(const Shader* shader)
{
    // An entry of -1 means that the shader has nothing for the forward path.
    const Quenlar::ParsedShader* parsed = shader != nullptr ? shader->GetParsedShader() : nullptr;
    return parsed != nullptr && parsed->m_RenderPathSubShaders[kForwardRenderPath] != -1;
}

// The forward objects' depth into the camera's depth before it is copied,
// so that depth textures and the directional light's screen-space shadows
// see them; without a depth texture asked for, only the shadow receivers
// the forward loop will draw.
void RenderFallbackDepth(RenderLoopContext& context, const dynamic_array<RenderObjectEntry>& fallback, RenderTexture* colorTarget,
                         RenderSurfaceBase* depthSurface, bool depthTextureRequested)
{
    if (fallback.empty() || context.sharedScene == nullptr)
        return;
    dynamic_array<RenderObjectEntry> receivers(MemLabel::TempAlloc);
    if (!depthTextureRequested)
    {
        for (const RenderObjectEntry& object : fallback)
        {
            const RenderNode& node = context.nodes[object.nodeIndex];
            // An object without a forward subshader would leave depth, and so a shadow, for
            // something that is not drawn later.
            if ((node.data.flags & kRendererReceiveShadows) != 0 && HasForwardSubShader(object.shader))
                receivers.push_back(object);
        }
        // Returns before anything is bound, so the current targets stay as they are when there is
        // nothing to draw.
        if (receivers.empty())
            return;
    }
    const dynamic_array<RenderObjectEntry>& drawn = depthTextureRequested ? fallback : receivers;
    BindOverDepth(colorTarget, depthSurface, 0);
    // The G-buffer's stencil state would mark these pixels as the last
    // deferred object's: the forward objects take no part in the lighting.
    GfxDevice& device = GetGfxDevice();
    // Enable stays 0 from the zero initialisation, and the remaining fields get neutral values.
    GfxStencilState disabled{};
    disabled.readMask = disabled.writeMask = 0xFF;
    disabled.frontCompare = disabled.backCompare = kCompareAlways;
    device.SetStencilState(device.CreateStencilState(disabled), 0);
    const GraphicsCaps* caps = GetGraphicsCaps();
    const bool biased = caps != nullptr && caps->needsDepthPassGlobalBias;
    // The bias is wanted for this depth pass alone, so it is set back to zero right after it.
    if (biased)
        device.SetGlobalDepthBias(1.0f, 0.0f);
    RenderDepthPass(drawn.data(), drawn.size(), *context.sharedScene, context.replacement, GetDefaultPassContext());
    if (biased)
        device.SetGlobalDepthBias(0.0f, 0.0f);
}

// By identifier: the material may be destroyed with the scene's objects.
InstanceID s_CombineDepthNormalsMaterial = 0;

// Builds the combined depth and normals texture from a full-screen blit and publishes it under
// both global names. It returns null when the shader or the texture is missing. It leaves its own
// texture bound, so the caller has to bind the camera's target again.
RenderTexture* CombineDepthNormals(RenderLoopContext& context)
{
    Material* material = dynamic_cast<Material*>(Object::IDToPointer(s_CombineDepthNormalsMaterial));
    // Reached on first use and again after the material has been destroyed, when the stored
    // identifier no longer leads to an object.
    if (material == nullptr)
    {
        Shader* shader = GetShaderAssetHooks().FindShaderByName("Hidden/Internal-CombineDepthNormals");
        if (shader == nullptr)
            return nullptr;
        material = Material::CreateMaterial(shader, kRenderPathMaterialHideFlags);
        s_CombineDepthNormalsMaterial = material->GetInstanceID();
    }
    const RectInt rect = context.camera->GetPixelRectInt();
    RenderTexture* texture = MakePooledTexture(rect.width, rect.height, 0, kColorFormatDefault, 1, "Camera DepthNormals", true);
    if (texture == nullptr)
        return nullptr;
    RenderTexture::SetActive(texture);
    ShaderPassContext& global = GetDefaultPassContext();
    GetGfxDevice().Clear(kClearColor, ColorRGBAf(0.5f, 0.5f, 1.0f, 1.0f), 1.0f, 0);
    const float scale[2] = {1.0f, 1.0f};
    const float offset[2] = {0.0f, 0.0f};
    ImageFilters::BlitWithMaterial(global, nullptr, texture, *material, 0, 0, -1, scale, offset);
    context.owner->SetTempTexture(kDepthNormalsSlot, texture);
    const RenderPipelineProperties& names = GetRenderPipelineProperties();
    global.properties.SetTexture(names.cameraDepthNormalsTexture.index, texture);
    global.properties.SetTexture(names.lastCameraDepthNormalsTexture.index, texture);
    return texture;
}

// The main light, when there is one, is the first entry of the list. A mixed one sends baked
// objects to the forward path, except when it is an area light.
bool IsMainLightMixed(const CulledLightSet& lights)
{
    if (lights.hasMainLight == 0 || lights.lights.empty())
        return false;
    const CulledLight& main = lights.lights[0];
    return main.light != nullptr && main.light->lightmappingMode == kBakeStateMixed && main.type != kLightArea;
}
// Decides whether the forward objects' depth is needed for screen-space shadows even though the
// camera asked for no depth texture.
bool HasShadowedDirectionalMainLight(const CulledLightSet& lights)
{
    if (lights.hasMainLight == 0 || lights.lights.empty())
        return false;
    const CulledLight& main = lights.lights[0];
    return main.type == kLightDirectional && main.light != nullptr && main.light->shadowType != 0;
}
} // namespace

// Keeps one material per setting, found again through the identifier in slot. It returns null when
// there are no settings, the mode is 0 or no usable shader results, and the deferred loop takes
// null as a sign not to run.
Material* GetRenderPathMaterial(int32_t settingType, InstanceID& slot, int32_t minimumPassCount)
{
    const GraphicsSettings* settings = GetGraphicsSettings();
    if (settings == nullptr)
        return nullptr;
    const BuiltinShaderSettings& setting = settings->GetBuiltinShaderSettings(settingType);
    if (setting.m_Mode == 0)
        return nullptr;
    Material* material = dynamic_cast<Material*>(Object::IDToPointer(slot));
    SetupCustomRenderPathMaterial(PPtr<Shader>(setting.m_Shader.instanceID), material, minimumPassCount);
    // Written back after the setup call, so the slot follows whatever material that call leaves
    // behind.
    slot = material != nullptr ? material->GetInstanceID() : 0;
    return material != nullptr && material->GetShader() != nullptr ? material : nullptr;
}

// A subshader already chosen for the object wins over the shader's table, whatever the render
// path. A result of -1 means that the shader does not support the path.
int32_t RenderPathSubShader(const RenderObjectEntry& object, int32_t renderPath)
{
    if (object.subshaderIndex >= 0)
        return object.subshaderIndex;
    const Quenlar::ParsedShader* parsed = object.shader != nullptr ? object.shader->GetParsedShader() : nullptr;
    return parsed != nullptr ? parsed->m_RenderPathSubShaders[renderPath] : -1;
}

// The pass count matters because the lights use pass 0 of this material and the final blit uses
// pass 1.
Material* GetDeferredShadingMaterial()
{
    return GetRenderPathMaterial(GraphicsSettings::kDeferredShading, s_DeferredShadingMaterial, kDeferredShadingPassCount);
}

int32_t DeferredShadingSubShader(const RenderObjectEntry& object)
{
    return RenderPathSubShader(object, kDeferredRenderPath);
}

// Runs the whole deferred render of one camera. The objects it cannot shade are appended to
// fallbackList for the caller to draw forward. If no shading material is available it draws
// nothing and leaves that list untouched.
void RenderDeferredShading(RenderLoopContext& context, dynamic_array<RenderObjectEntry>& opaqueObjects,
                           dynamic_array<RenderObjectEntry>& fallbackList, CullResults& results, RenderTexture*& depthTarget,
                           RenderTexture*& depthNormals, bool& separateDepth)
{
    // The outputs are reset before the early return, so the caller can read them in either case.
    depthTarget = nullptr;
    depthNormals = nullptr;
    separateDepth = false;
    ShaderPassContext& global = GetDefaultPassContext();
    const ShaderKeywordSet savedKeywords = global.keywords;
    Material* material = GetDeferredShadingMaterial();
    if (material == nullptr)
        return;
    Camera& camera = *context.camera;
    GfxDevice& device = GetGfxDevice();

    auto* loop = new DeferredRenderLoop(context);
    loop->hdr = camera.IsUsingHDR();
    InitLightProbeContext(loop->probes);
    loop->objects = opaqueObjects;
    loop->order.resize_uninitialized(opaqueObjects.size());
    for (size_t i = 0; i < loop->order.size(); ++i)
        loop->order[i] = uint32_t(i);
    const GraphicsCaps* caps = GetGraphicsCaps();
    loop->frontToBack = UseFrontToBackOrder(camera.GetOpaqueSortMode(), false);
    JobFence sorted;
    // From here the sort job owns the object list. It reads just the objects, the nodes and
    // frontToBack, so the other fields may still be filled in below.
    ScheduleJob(sorted, &SortDeferredObjects, loop);
    loop->mainLightMixed = IsMainLightMixed(results.lights);
    loop->fallbackList = &fallbackList;
    // Everything classification reads, namely the probes, the mixed-light flag and the fallback
    // list, must be set before this point. The layer table and the reflections flag can follow,
    // because the G-buffer jobs are their first readers.
    JobFence classified;
    ScheduleJobDepends(classified, &ClassifyDeferredObjects, loop, sorted);

    if (const RenderSettings* settings = GetRenderSettings())
        settings->SetupAmbient();
    // Must be ready before the G-buffer is drawn. The same table goes to the lights later, so that
    // both sides agree on which bit means which layer.
    BuildLayerStencilTable(loop->layerStencil, ExcludedLayerMask(results.lights));
    if (GetDeferredReflectionsMaterial() != nullptr)
        loop->flags |= DeferredRenderLoop::kReflections;
    const uint8_t savedStencil = global.stencil;
    // Cleared for the base pass and the lights, and restored once the lights are drawn.
    global.stencil = 0;

    GBufferTargets targets;
    CameraTargetSurfaces(camera, targets.cameraColor, targets.cameraDepth);
    RenderGBuffer(*loop, camera, targets, classified);
    SyncFence(sorted);
    depthTarget = targets.textures[0];
    // Pads the receiver bounds by a fixed margin on every side. Invalid bounds mean that nothing
    // receives shadows, and the light setup then gets null instead of a box.
    if (loop->receivers.IsValid())
    {
        const Vector3f margin(kReceiverBoundsMargin, kReceiverBoundsMargin, kReceiverBoundsMargin);
        loop->receivers = MinMaxAABB(loop->receivers.m_Min - margin, loop->receivers.m_Max + margin);
    }
    DeferredLightRecords records;
    BuildDeferredLightRecords(records, results.lights, results, context.shadowCache, loop->receivers.IsValid() ? &loop->receivers : nullptr,
                              &camera);

    RenderTexture* target = camera.GetCurrentRenderTarget();
    // The camera's target serves as the depth texture when it has depth. The back buffer offers
    // none.
    RenderTexture* depthTexture = target != nullptr && target->GetDepthFormat() != 0 ? target : nullptr;
    const bool depthTextures = caps != nullptr && caps->hasNativeDepthTexture;
    const bool depthRequested = (camera.GetDepthTextureMode() & kDepthTextureModeDepth) != 0;
    // Has to happen before the depth is copied below, or the copy would lack the forward objects.
    if (depthTextures && (depthRequested || HasShadowedDirectionalMainLight(results.lights)))
    {
        RenderFallbackDepth(context, fallbackList, targets.textures[0], targets.cameraDepth, depthRequested);
        // The fallback depth was drawn with the first G-buffer texture as colour, so in HDR the
        // camera's target is bound again.
        if (loop->hdr)
            BindOverDepth(target, targets.cameraDepth, 0);
    }
    // A separate copy replaces both the texture that shaders sample and the depth target reported
    // to the caller.
    if (RenderTexture* copied = depthTextures ? CopyDeferredDepth(context, targets.cameraDepth) : nullptr)
    {
        depthTexture = copied;
        depthTarget = copied;
        separateDepth = true;
    }
    const RenderPipelineProperties& names = GetRenderPipelineProperties();
    ShaderPropertySheet& sheet = global.properties;
    if (depthTextures && depthTexture != nullptr)
    {
        sheet.SetTexture(names.cameraDepthTexture.index, depthTexture);
        sheet.SetTexture(names.lastCameraDepthTexture.index, depthTexture);
    }
    const int32_t gbufferNames[kGBufferTargetCount] = {names.cameraGBufferTexture0.index, names.cameraGBufferTexture1.index,
                                                       names.cameraGBufferTexture2.index, names.cameraGBufferTexture3.index};
    for (int32_t i = 0; i < kGBufferTargetCount; ++i)
        sheet.SetTexture(gbufferNames[i], targets.textures[i]);

    DeferredLightTarget lights;
    lights.material = material;
    lights.pass = 0;
    lights.setsBlend = true;
    lights.hdr = loop->hdr;
    lights.lightBuffer = targets.textures[3];
    // In HDR the lights go straight to the camera's colour surface. Otherwise they go to the
    // fourth G-buffer texture, or to null if it could not be created.
    lights.lightBufferColor =
        loop->hdr ? targets.cameraColor : (targets.textures[3] != nullptr ? targets.textures[3]->GetColorSurface() : nullptr);
    lights.cameraDepth = targets.cameraDepth;
    lights.receiversInFallback = loop->receiversInFallback;
    // Reflections are composited into the light buffer before the lights are drawn into the same
    // surface.
    if ((loop->flags & DeferredRenderLoop::kReflections) != 0)
    {
        RenderTexture* reflections = RenderDeferredReflections(context, targets.cameraDepth, loop->hdr);
        CompositeDeferredReflections(context, reflections, lights.lightBuffer, lights.lightBufferColor, targets.cameraDepth, loop->hdr);
    }
    RenderDeferredLights(context, records, targets.textures[2], loop->layerStencil, lights, global);
    global.stencil = savedStencil;

    // There is no final blit in HDR, since the light is already in the camera's target. Both
    // events are still raised, so command buffers attached to them run either way.
    if (loop->hdr)
    {
        camera.ExecuteCommandBuffers(kCameraEventBeforeFinal);
        camera.ExecuteCommandBuffers(kCameraEventAfterFinal);
    }
    else
        RenderDeferredFinalPass(camera, *material, targets.textures[3]);

    // Runs after the lighting, because it needs the G-buffer properties set above and changes the
    // bound target.
    if ((camera.GetDepthTextureMode() & kDepthTextureModeDepthNormals) != 0)
        depthNormals = CombineDepthNormals(context);

    RenderTexture::SetActive(target);
    // On request, removes the layer and shadow bits of the base pass, so that later drawing can
    // use the stencil from zero.
    if (camera.GetClearStencilAfterLightingPass())
        device.Clear(kClearStencil, ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f), 1.0f, 0);
    // Puts back the camera's view and a positive scale sign, so that later drawing does not
    // inherit state from the lights or the last object.
    device.SetViewMatrix(context.worldToCamera);
    device.SetOddNegativeScale(false);
    SetPerObjectTransformSign(device, false);
    // The light records are needed until the lights have been drawn, so they are released here at
    // the end.
    ReleaseDeferredLightRecords(records);
    device.ReleaseThreadSharedObject(loop);
    // Undoes keyword changes made along the way, so that the next loop starts with the set it had
    // before.
    global.keywords = savedKeywords;
}
