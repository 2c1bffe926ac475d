#include "Runtime/Camera/RenderLoops/RenderLoopContext.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraParts.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/Lights/LightProbeInterpolation.h"
#include "Runtime/Camera/RenderLoops/DepthPass.h"
#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Camera/RenderLoops/DeferredShading.h"
#include "Runtime/Camera/RenderLoops/ForwardRenderLoop.h"
#include "Runtime/Camera/RenderLoops/LegacyDeferred.h"
#include "Runtime/Camera/RenderLoops/MotionVectors.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Curves/ColorSpace.h"
#include "Runtime/Geometry/Viewport.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Services/Textures.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"
#include "Runtime/Shaders/Materials/SharedMaterialData.h"
#include "Runtime/Shaders/Quenlar/ShaderKeywords.h"
#include "Runtime/Shaders/QuenlarShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/RenderTexturePool.h"

namespace
{
constexpr int32_t kLastOpaqueQueue = 2500;
constexpr uint32_t kShadowsOnlyMask = 0xC0;

uint32_t PackedLightmapIndices(const RenderNode& node)
{
    return uint32_t(node.data.lightmapIndex) | (uint32_t(node.data.dynamicLightmapIndex) << 16);
}

uint8_t DistanceHighByte(float distance)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &distance, sizeof(bits));
    return uint8_t(bits >> 24);
}

// As IsNodeLightmapped, and NeedsLightProbes with tetrahedra alone and with
// a supplied sample alone, read from the node's data block once.
uint8_t RenderObjectNodeFlagsOf(const RenderNode& node)
{
    const RendererDataBlock& data = node.data;
    if (data.lightmapIndex < kNoLightmapIndex || data.dynamicLightmapIndex < kNoLightmapIndex)
        return data.lightmapIndex < kNoStaticLightmap ? kObjectNodeLightmapped : 0;
    return uint8_t(((data.flags & kRendererLightProbeMask) != 0 ? kObjectNodeProbesByTetrahedra : 0) |
                   ((data.flags & kRendererProbeSampleSupplied) != 0 ? kObjectNodeProbeSampleSupplied : 0));
}

int32_t ShaderIDOf(const Shader* shader)
{
    return shader != nullptr ? shader->GetInstanceID() : 0;
}

// -1, 0 or 1 as a is ordered before, with or after b; the comparisons read
// as the orders are written, key by key.
template <class T> int32_t Compare(T a, T b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// The first-pass flag: entries with it first.
int32_t CompareFirstPass(const RenderPassEntry& a, const RenderPassEntry& b)
{
    const bool firstA = (a.passFlags & kPassEntryFirstPass) != 0;
    const bool firstB = (b.passFlags & kPassEntryFirstPass) != 0;
    return firstA == firstB ? 0 : (firstA ? -1 : 1);
}

int32_t CompareShaders(const RenderObjectEntry& a, const RenderObjectEntry& b)
{
    return a.shader == b.shader ? 0 : Compare(ShaderIDOf(a.shader), ShaderIDOf(b.shader));
}

// When the queue in the pair is negative, the shader's (or the chosen
// replacement subshader's) queue.
int32_t ResolveQueue(int32_t pairQueue, Shader* shader, const ShaderReplaceData& replacement, int32_t subshader)
{
    if (pairQueue >= 0)
        return pairQueue;
    if (replacement.replacementShader != nullptr)
    {
        const Quenlar::ParsedShader* parsed = replacement.replacementShader->GetParsedShader();
        const int32_t queue = parsed != nullptr ? parsed->GetSubShaderQueue(subshader) : -1;
        return queue >= 0 ? queue : (parsed != nullptr ? parsed->m_Queue : 2000);
    }
    const Quenlar::ParsedShader* parsed = shader != nullptr ? shader->GetParsedShader() : nullptr;
    return parsed != nullptr ? parsed->m_Queue : 2000;
}
} // namespace

// ---- Camera render loop -----------------------------------------------------------------

void CameraRenderLoop::SetTempTexture(int32_t slot, RenderTexture* texture)
{
    if (slot < 0 || slot >= kTempTextureCount || slot == kActiveTargetSlot)
        return;
    temporaryTextures[slot] = texture;
}

RenderTexture* CameraRenderLoop::GetTempTexture(int32_t index) const
{
    // Command buffers pass built-in target indices; one outside the slots
    // reads nothing rather than past them.
    if (index < 0 || index >= kTempTextureCount)
        return nullptr;
    if (index == kActiveTargetSlot)
        return RenderTexture::GetActive(0);
    return temporaryTextures[index];
}

void CameraRenderLoop::Cleanup()
{
    RenderTexturePool* pool = GetRenderTexturePool();
    for (RenderTexture*& texture : temporaryTextures)
    {
        if (texture != nullptr && pool != nullptr)
            pool->ReleaseTempBuffer(texture);
        texture = nullptr;
    }
    for (RenderTexture*& texture : imageEffectTextures)
    {
        if (texture != nullptr && pool != nullptr)
            pool->ReleaseTempBuffer(texture);
        texture = nullptr;
    }
    // Grab-pass textures are released here once grab passes can be drawn.
    if (context != nullptr)
    {
        RenderLoopContext* held = context;
        context = nullptr;
        held->Release();
    }
}

// ---- Context ----------------------------------------------------------------------------

RenderLoopContext::RenderLoopContext() : opaqueObjects(MemLabel::TempJobAlloc), transparentObjects(MemLabel::TempJobAlloc)
{
    worldToCamera.SetIdentity();
}

RenderLoopContext::~RenderLoopContext()
{
    if (sharedScene != nullptr)
        sharedScene->Release();
}

RenderLoopJobScratch::RenderLoopJobScratch(RenderLoopContext& context, const ShaderPassContext& global) : m_Context(&context)
{
    passContext.CopyFrom(global);
    context.AddRef();
}

RenderLoopJobScratch::~RenderLoopJobScratch()
{
    m_Context->Release();
}

RenderLoopContext* CreateRenderLoopContext(Camera& camera, SharedRendererScene& scene, CameraRenderLoop& loop)
{
    RenderLoopContext* context = new RenderLoopContext();
    context->camera = &camera;
    context->owner = &loop;
    scene.AddRef();
    context->sharedScene = &scene;
    context->nodeQueue = &scene.queue;
    context->commandBufferQueue = &scene.loopQueue;
    context->nodes = scene.queue.GetNodes();
    context->nodeCount = uint32_t(scene.queue.size());
    context->rendererNodeCount = uint32_t(std::max(0, scene.queue.GetRendererNodeCount()));
    // A render that never reached its clean-up still lets its context go.
    if (loop.context != nullptr)
        loop.context->Release();
    loop.context = context;
    return context;
}

void PrepareRenderLoopContext(RenderLoopContext& context)
{
    Camera& camera = *context.camera;
    context.worldToCamera = camera.GetWorldToCameraMatrix();
    context.cameraPosition = camera.GetPosition();
    const Rectf rect = camera.GetRenderRectangle();
    RectfToViewport(rect, context.renderRect);
    const int32_t mode = camera.GetTransparencySortMode();
    context.sortByViewDepth = uint8_t(mode == 2 ? 1 : (mode == 1 ? 0 : (camera.GetOrthographic() ? 1 : 0)));
    if (context.owner != nullptr)
        std::fill(std::begin(context.owner->temporaryTextures), std::end(context.owner->temporaryTextures), nullptr);
}

void BuildRenderObjectLists(RenderLoopContext& context)
{
    const Matrix4x4f& m = context.worldToCamera;
    const ShaderReplaceData& replacement = context.replacement;
    // Most nodes give one entry: the lists grow once, not step by step.
    const uint32_t rendererNodes = std::min(context.rendererNodeCount, context.nodeCount);
    context.opaqueObjects.reserve(context.opaqueObjects.size() + rendererNodes);
    context.transparentObjects.reserve(context.transparentObjects.size() + rendererNodes);
    // Custom draw nodes follow the renderer nodes and draw themselves.
    for (uint32_t i = 0; i < context.rendererNodeCount && i < context.nodeCount; ++i)
    {
        const RenderNode& node = context.nodes[i];
        if ((node.data.flags & kShadowsOnlyMask) == kShadowsOnlyMask)
            continue;
        const Vector3f& centre = node.worldBounds.m_Center;
        const float viewZ = m.Get(2, 0) * centre.x + m.Get(2, 1) * centre.y + m.Get(2, 2) * centre.z + m.Get(2, 3);
        float distance = context.sortByViewDepth != 0 ? viewZ : -SqrMagnitude(centre - context.cameraPosition);
        distance -= node.sortBias;
        const float depth = -viewZ;
        if (node.materialCount <= 0 || node.materials == nullptr)
            continue;
        const int32_t staticCount = node.data.staticBatchSubMeshCount;
        const uint8_t nodeFlags = RenderObjectNodeFlagsOf(node);
        for (int32_t j = 0; j < node.materialCount; ++j)
        {
            const RenderNodeMaterial& pair = node.materials[j];
            const SharedMaterialData* material = pair.sharedData;
            Shader* shader = material != nullptr ? material->shader : nullptr;
            if (shader == nullptr)
                continue;
            int32_t subshader = -1;
            if (replacement.replacementShader != nullptr)
            {
                subshader = FindReplacementSubShader(*shader, replacement, material);
                if (subshader < 0)
                    continue;
            }
            const int32_t queueValue = ResolveQueue(pair.renderQueue, shader, replacement, subshader);
            const int32_t k = staticCount != 0 && j >= staticCount ? staticCount - 1 : j;
            RenderObjectEntry entry;
            entry.shader = replacement.replacementShader != nullptr ? replacement.replacementShader : shader;
            entry.materialID = material->owner;
            entry.nodeIndex = i;
            entry.queue = int16_t(queueValue);
            entry.submesh = uint16_t(node.data.staticBatchFirstSubMesh + k);
            entry.subshaderIndex = int16_t(subshader);
            entry.materialIndex = uint16_t(j);
            entry.distance = distance;
            entry.depth = depth;
            entry.key = (uint32_t(node.perClassValue) << 16) | entry.submesh;
            entry.nodeFlags = nodeFlags;
            entry.material = material;
            (queueValue <= kLastOpaqueQueue ? context.opaqueObjects : context.transparentObjects).push_back(entry);
        }
    }
}

// ---- The render -------------------------------------------------------------------------

void SetupCameraMatrices(Camera& camera, bool /*useJitteredProjection*/)
{
    // The camera keeps no separate non-jittered projection, so both choices
    // take its projection.
    GfxDevice& device = GetGfxDevice();
    device.SetProjectionMatrix(camera.GetProjectionMatrix());
    device.SetViewMatrix(camera.GetWorldToCameraMatrix());
}

namespace
{
// Puts the wireframe state back on every way out of the render.
class WireframeScope
{
public:
    explicit WireframeScope(GfxDevice& device) : m_Device(device), m_Wireframe(device.GetWireframe()) {}
    ~WireframeScope() { m_Device.SetWireframe(m_Wireframe); }
    WireframeScope(const WireframeScope&) = delete;
    WireframeScope& operator=(const WireframeScope&) = delete;

private:
    GfxDevice& m_Device;
    bool m_Wireframe;
};
} // namespace

void DoRenderLoop(CameraRenderLoop& loop, int32_t renderingPath, CullResults& results, CameraShadowMapCache* shadowCache)
{
    RenderLoopContext& context = *loop.context;
    Camera& camera = *context.camera;
    if (results.shadowCullData != nullptr)
        context.culling.shadowCull = *results.shadowCullData;
    const SceneCullingParameters& scene = results.sceneCullParameters;
    context.culling.planeCount = scene.planeCount;
    std::copy(std::begin(scene.planes), std::end(scene.planes), std::begin(context.culling.planes));
    context.shadowCache = shadowCache;
    context.replacement.replacementShader = results.replacementShader;
    context.replacement.tag = results.replacementTag;

    GfxDevice& device = GetGfxDevice();
    WireframeScope wireframe(device);
    PrepareRenderLoopContext(context);
    BuildRenderObjectLists(context);
    device.SetSRGBWrite(GetActiveColorSpace() == 1);

    if (renderingPath == 2 || renderingPath == 3)
    {
        dynamic_array<RenderObjectEntry> leftovers(MemLabel::TempJobAlloc);
        RenderTexture* depthTexture = nullptr;
        RenderTexture* depthNormals = nullptr;
        bool separateDepth = false;
        if (renderingPath == 2)
            RenderLegacyDeferred(context, context.opaqueObjects, leftovers, results, depthTexture, depthNormals, separateDepth);
        else
            RenderDeferredShading(context, context.opaqueObjects, leftovers, results, depthTexture, depthNormals, separateDepth);
        RenderForwardObjectsAfterDeferred(renderingPath, context, results, separateDepth, depthTexture, depthNormals, leftovers);
    }
    else
        DoForwardShaderRenderLoop(context, context.opaqueObjects, results, true, false, true, 0);
    camera.RenderSkybox();
    RenderMotionVectors(context);
    camera.RenderImageEffects(static_cast<RenderTexture*>(camera.GetTargetTexture()), true);
    SetupCameraMatrices(camera, false);
    DoForwardShaderRenderLoop(context, context.transparentObjects, results, false, false, false, 0);
    CompleteDepthTexturesForForwardObjects(context, nullptr, nullptr, context.transparentObjects, false, false, false);
    SetupCameraMatrices(camera, true);
}

void RenderForwardObjectsAfterDeferred(int32_t renderingPath, RenderLoopContext& context, CullResults& results, bool depthTextureFlag,
                                       RenderTexture* depthTexture, RenderTexture* depthNormalsTexture,
                                       const dynamic_array<RenderObjectEntry>& leftovers)
{
    if (leftovers.empty())
        return;
    // Path 3 draws its forward leftovers without fog.
    RenderSettings* settings = renderingPath == 3 ? GetRenderSettings() : nullptr;
    const bool fog = settings != nullptr && settings->GetUseFog();
    if (fog)
        settings->SetUseFog(false);
    DoForwardShaderRenderLoop(context, leftovers, results, true, true, false, 128);
    if (fog)
        settings->SetUseFog(true);
    CompleteDepthTexturesForForwardObjects(context, depthTexture, depthNormalsTexture, leftovers, depthTextureFlag, true, true);
}

namespace
{
// The texture's colour surface over the camera's depth.
void SetActiveOverCameraDepth(RenderTexture& texture, RenderSurfaceBase* cameraDepth)
{
    RenderSurfaceBase* color = GetTextureServices().RenderTextureGetColorSurface(texture);
    RenderTexture* owner = &texture;
    RenderTexture::SetActiveSurfaces(1, &color, cameraDepth, &owner, 0, -1, 0, 1);
}
} // namespace

void CompleteDepthTexturesForForwardObjects(RenderLoopContext& context, RenderTexture* depthTexture, RenderTexture* depthNormalsTexture,
                                            const dynamic_array<RenderObjectEntry>& objects, bool depthTextureFlag, bool afterDeferred,
                                            bool flag)
{
    if (depthTexture == nullptr || objects.empty() || context.sharedScene == nullptr)
        return;
    Camera& camera = *context.camera;
    RenderTexture* current = camera.GetCurrentRenderTarget();
    RenderSurfaceBase* cameraDepth =
        current != nullptr ? GetTextureServices().RenderTextureGetDepthSurface(*current) : GetGfxDevice().GetBackBufferDepthSurface();
    ShaderPassContext& pass = GetDefaultPassContext();
    const int32_t setupFlags = flag ? kRenderSetTargetAndViewport : kRenderSetTargetAndViewport | kRenderIntoSecondImageEffectTexture;
    // Where the device shares the camera's depth with the depth texture, the
    // deferred loop's depth misses the forward objects drawn after it.
    const GraphicsCaps* caps = GetGraphicsCaps();
    const bool sharesCameraDepth = caps != nullptr && caps->hasStencilInDepthTexture;
    if (!afterDeferred && sharesCameraDepth && (camera.GetDepthTextureMode() & 1u) != 0)
    {
        if (depthTextureFlag)
            RenderTexture::SetActive(depthTexture);
        else
            SetActiveOverCameraDepth(*depthTexture, cameraDepth);
        RenderDepthPass(objects.data(), objects.size(), *context.sharedScene, context.replacement, pass);
        camera.SetupRender(pass, setupFlags);
    }
    if (depthNormalsTexture == nullptr || (camera.GetDepthTextureMode() & 2u) == 0)
        return;
    const GraphicsSettings* settings = GetGraphicsSettings();
    const BuiltinShaderSettings* depthNormals =
        settings != nullptr ? &settings->GetBuiltinShaderSettings(GraphicsSettings::kDepthNormals) : nullptr;
    Shader* shader = depthNormals != nullptr && depthNormals->m_Mode != 0 ? PPtr<Shader>(depthNormals->m_Shader.instanceID) : nullptr;
    if (shader == nullptr)
        return;
    SetActiveOverCameraDepth(*depthNormalsTexture, cameraDepth);
    RenderReplacementPass(objects.data(), objects.size(), *context.sharedScene, shader, "RenderType", pass);
    camera.SetupRender(pass, setupFlags);
}

// ---- Orders -----------------------------------------------------------------------------

namespace
{
// The static-batching keys of the forward and legacy-deferred orders.
int32_t CompareStaticBatching(const RenderNode& na, const RenderNode& nb, int32_t materialA, int32_t materialB)
{
    const bool staticA = na.data.staticBatchSubMeshCount != 0;
    const bool staticB = nb.data.staticBatchSubMeshCount != 0;
    if (staticA != staticB)
        return staticA ? -1 : 1;
    if (!staticA)
        return 0;
    if (int32_t c = Compare(uint32_t(materialA), uint32_t(materialB)))
        return c;
    if (int32_t c = Compare(na.perClassValue, nb.perClassValue))
        return c;
    return Compare(na.data.staticBatchFirstSubMesh, nb.data.staticBatchFirstSubMesh);
}

bool BothStatic(const RenderNode& na, const RenderNode& nb)
{
    return na.data.staticBatchSubMeshCount != 0 && nb.data.staticBatchSubMeshCount != 0;
}

// Layering key, then queue: the first two keys of every order.
int32_t CompareLayerAndQueue(const RenderNode& na, const RenderNode& nb, const RenderObjectEntry& oa, const RenderObjectEntry& ob)
{
    if (int32_t c = Compare(na.data.layeringKey, nb.data.layeringKey))
        return c;
    return Compare(oa.queue, ob.queue);
}

// Lightmaps, shader, material and pass index: what both forward orders
// group by so that equal state draws together.
int32_t CompareDrawState(const RenderPassEntry& a, const RenderPassEntry& b, const RenderNode& na, const RenderNode& nb,
                         const RenderObjectEntry& oa, const RenderObjectEntry& ob)
{
    if (int32_t c = Compare(PackedLightmapIndices(na), PackedLightmapIndices(nb)))
        return c;
    if (int32_t c = CompareShaders(oa, ob))
        return c;
    if (int32_t c = Compare(oa.materialID, ob.materialID))
        return c;
    return Compare(a.passFlags & kPassEntryIndexMask, b.passFlags & kPassEntryIndexMask);
}

// Key, distance and canvas-batch order, each descending: the last keys of
// the opaque and motion-vector orders. Negative when a comes first.
int32_t CompareKeyDistanceCanvasDescending(const RenderNode& na, const RenderNode& nb, const RenderObjectEntry& oa,
                                           const RenderObjectEntry& ob)
{
    if (int32_t c = Compare(ob.key, oa.key))
        return c;
    if (int32_t c = Compare(ob.distance, oa.distance))
        return c;
    return Compare(nb.canvasBatchOrder, na.canvasBatchOrder);
}
} // namespace

bool ForwardOpaquePassLess(const RenderPassEntry& a, const RenderPassEntry& b, const RenderObjectOrderInput& input)
{
    const RenderObjectEntry& oa = input.objects[a.objectIndex];
    const RenderObjectEntry& ob = input.objects[b.objectIndex];
    const RenderNode& na = input.nodes[oa.nodeIndex];
    const RenderNode& nb = input.nodes[ob.nodeIndex];
    if (int32_t c = CompareLayerAndQueue(na, nb, oa, ob))
        return c < 0;
    if (int32_t c = CompareFirstPass(a, b))
        return c < 0;
    if (int32_t c = CompareStaticBatching(na, nb, oa.materialID, ob.materialID))
        return c < 0;
    // Two static-batched nodes are ordered by their batch alone.
    if (BothStatic(na, nb))
        return false;
    if (input.frontToBack)
    {
        if (int32_t c = Compare(DistanceHighByte(oa.distance), DistanceHighByte(ob.distance)))
            return c < 0;
    }
    if (int32_t c = CompareDrawState(a, b, na, nb, oa, ob))
        return c < 0;
    if (int32_t c = CompareKeyDistanceCanvasDescending(na, nb, oa, ob))
        return c < 0;
    return a.objectIndex < b.objectIndex;
}

namespace
{
// A pass entry's forward opaque keys gathered into words compared most
// significant first, so the sort reads one contiguous record instead of the
// entry's render object and node. Each field is mapped so that unsigned order
// is the comparator's order: signed values biased, descending keys inverted,
// distances as ordered bits with minus zero read as zero. Two static-batched
// entries end their keys at the batch; equivalent entries keep list order.
struct OpaqueSortRecord
{
    uint64_t words[4];
    uint32_t canvasDescending;
    uint32_t objectIndex;
    uint32_t entry;
};

uint32_t Biased(int32_t value)
{
    return uint32_t(value) ^ 0x80000000u;
}

uint32_t OrderedDistanceBits(float distance)
{
    if (distance == 0.0f)
        distance = 0.0f;
    uint32_t bits = 0;
    std::memcpy(&bits, &distance, sizeof(bits));
    return (bits & 0x80000000u) != 0 ? ~bits : bits | 0x80000000u;
}

OpaqueSortRecord MakeOpaqueSortRecord(const RenderPassEntry& pass, uint32_t entry, const RenderObjectOrderInput& input)
{
    const RenderObjectEntry& o = input.objects[pass.objectIndex];
    const RenderNode& n = input.nodes[o.nodeIndex];
    const bool isStatic = n.data.staticBatchSubMeshCount != 0;
    OpaqueSortRecord r{};
    r.entry = entry;
    r.words[0] = (uint64_t(n.data.layeringKey) << 32) | (uint64_t(uint16_t(o.queue) ^ 0x8000u) << 16) |
                 (uint64_t((pass.passFlags & kPassEntryFirstPass) == 0) << 15) | (uint64_t(!isStatic) << 14);
    if (isStatic)
    {
        r.words[1] = (uint64_t(uint32_t(o.materialID)) << 32) | Biased(n.perClassValue);
        r.words[2] = n.data.staticBatchFirstSubMesh;
        return r;
    }
    if (input.frontToBack)
        r.words[0] |= uint64_t(DistanceHighByte(o.distance)) << 6;
    r.words[1] = (uint64_t(PackedLightmapIndices(n)) << 32) | Biased(ShaderIDOf(o.shader));
    r.words[2] = (uint64_t(Biased(o.materialID)) << 32) | (uint64_t(pass.passFlags & kPassEntryIndexMask) << 24);
    r.words[3] = (uint64_t(~o.key) << 32) | ~OrderedDistanceBits(o.distance);
    r.canvasDescending = uint16_t(~n.canvasBatchOrder);
    r.objectIndex = pass.objectIndex;
    return r;
}

bool OpaqueSortRecordLess(const OpaqueSortRecord& a, const OpaqueSortRecord& b)
{
    for (int32_t i = 0; i < 4; ++i)
        if (a.words[i] != b.words[i])
            return a.words[i] < b.words[i];
    if (a.canvasDescending != b.canvasDescending)
        return a.canvasDescending < b.canvasDescending;
    if (a.objectIndex != b.objectIndex)
        return a.objectIndex < b.objectIndex;
    return a.entry < b.entry;
}
} // namespace

namespace
{
uint32_t BitsFor(size_t count)
{
    uint32_t bits = 1;
    while (bits < 32 && (size_t(1) << bits) <= count)
        ++bits;
    return bits;
}

void ApplySortedOrder(RenderPassEntry* passes, size_t count, const std::vector<uint32_t>& order)
{
    std::vector<RenderPassEntry> sorted(count);
    for (size_t i = 0; i < count; ++i)
        sorted[i] = passes[order[i]];
    std::copy(sorted.begin(), sorted.end(), passes);
}

// Keys of at most `bits` significant bits, unique through their entry bits,
// sorted least significant byte first: one counting pass for every byte and
// one scatter per byte that not all keys share, in place of comparisons.
void SortKeysByDigits(std::vector<uint64_t>& keys, uint32_t bits)
{
    constexpr uint32_t kDigitBits = 8;
    constexpr uint32_t kMaxDigits = 64 / kDigitBits;
    const uint32_t digits = (bits + kDigitBits - 1) / kDigitBits;
    const size_t count = keys.size();
    std::vector<uint32_t> offsets(size_t(digits) << kDigitBits, 0);
    for (const uint64_t key : keys)
        for (uint32_t d = 0; d < digits; ++d)
            ++offsets[(size_t(d) << kDigitBits) | ((key >> (d * kDigitBits)) & 0xFF)];
    std::vector<uint64_t> scratch(count);
    uint64_t* from = keys.data();
    uint64_t* to = scratch.data();
    for (uint32_t d = 0; d < digits && d < kMaxDigits; ++d)
    {
        uint32_t* digit = offsets.data() + (size_t(d) << kDigitBits);
        const uint32_t shift = d * kDigitBits;
        if (digit[(from[0] >> shift) & 0xFF] == count)
            continue;
        uint32_t total = 0;
        for (uint32_t b = 0; b < (1u << kDigitBits); ++b)
        {
            const uint32_t bucket = digit[b];
            digit[b] = total;
            total += bucket;
        }
        for (size_t i = 0; i < count; ++i)
            to[digit[(from[i] >> shift) & 0xFF]++] = from[i];
        std::swap(from, to);
    }
    if (from != keys.data())
        std::copy(from, from + count, keys.data());
}

// A run of bits of one key field that not all entries share.
struct VaryingBits
{
    uint8_t field, shift, length;
};

// Bits every entry shares never decide a comparison, so the varying ones of
// the fields alone, concatenated in the fields' order and followed by the
// entry's position, compare as the fields do, the position last. When they
// fit in 64 bits, `keys` gets one such key per entry and `bits` their width;
// false when they do not, or when the runs are scattered too finely for the
// packing to pay. fieldsOf(i, fields) gives entry i's fields.
template <int32_t kFields, class FieldsOf>
bool PackVaryingBits(size_t count, FieldsOf fieldsOf, std::vector<uint64_t>& keys, uint32_t& bits)
{
    constexpr size_t kMaxRuns = 16;
    uint64_t all[kFields], any[kFields];
    fieldsOf(size_t(0), all);
    fieldsOf(size_t(0), any);
    for (size_t i = 1; i < count; ++i)
    {
        uint64_t fields[kFields];
        fieldsOf(i, fields);
        for (int32_t f = 0; f < kFields; ++f)
        {
            all[f] &= fields[f];
            any[f] |= fields[f];
        }
    }
    const uint32_t entryBits = BitsFor(count - 1);
    VaryingBits runs[kMaxRuns];
    size_t runCount = 0;
    bits = entryBits;
    for (int32_t f = 0; f < kFields; ++f)
    {
        uint64_t varying = all[f] ^ any[f];
        while (varying != 0)
        {
            if (runCount == kMaxRuns)
                return false;
            const int32_t high = 63 - std::countl_zero(varying);
            const int32_t length = std::countl_one(varying << (63 - high));
            const int32_t low = high - length + 1;
            runs[runCount++] = VaryingBits{uint8_t(f), uint8_t(low), uint8_t(length)};
            bits += uint32_t(length);
            if (bits > 64)
                return false;
            varying &= ~((~uint64_t(0) >> (64 - length)) << low);
        }
    }
    keys.resize(count);
    for (size_t i = 0; i < count; ++i)
    {
        uint64_t fields[kFields];
        fieldsOf(i, fields);
        uint64_t key = 0;
        for (size_t r = 0; r < runCount; ++r)
        {
            // A run is shorter than 64 bits: the position takes at least one.
            const VaryingBits& run = runs[r];
            key = (key << run.length) | ((fields[run.field] >> run.shift) & ((uint64_t(1) << run.length) - 1));
        }
        keys[i] = (key << entryBits) | i;
    }
    return true;
}

// The record's fields in the order they are compared, before its entry.
constexpr int32_t kOpaqueRecordFields = 6;

void OpaqueRecordFields(const OpaqueSortRecord& r, uint64_t (&fields)[kOpaqueRecordFields])
{
    for (int32_t i = 0; i < 4; ++i)
        fields[i] = r.words[i];
    fields[4] = r.canvasDescending;
    fields[5] = r.objectIndex;
}

void SortOpaqueRecords(RenderPassEntry* passes, size_t count, const RenderObjectOrderInput& input)
{
    std::vector<OpaqueSortRecord> records(count);
    for (size_t i = 0; i < count; ++i)
        records[i] = MakeOpaqueSortRecord(passes[i], uint32_t(i), input);
    // Static-batched records end their keys at the batch, the rest zeros;
    // any values all of them share order the same, and those of a record
    // that is not static-batched add no varying bits.
    const auto isStatic = [](const OpaqueSortRecord& r) { return (r.words[0] & (uint64_t(1) << 14)) == 0; };
    const auto dynamic = std::find_if_not(records.begin(), records.end(), isStatic);
    if (dynamic != records.end())
        for (OpaqueSortRecord& r : records)
            if (isStatic(r))
            {
                r.words[3] = dynamic->words[3];
                r.canvasDescending = dynamic->canvasDescending;
                r.objectIndex = dynamic->objectIndex;
            }
    std::vector<uint32_t> order(count);
    std::vector<uint64_t> keys;
    uint32_t bits = 0;
    // The entries are the positions, so the packed keys order as the records.
    if (PackVaryingBits<kOpaqueRecordFields>(
            count, [&](size_t i, uint64_t(&fields)[kOpaqueRecordFields]) { OpaqueRecordFields(records[i], fields); }, keys, bits))
    {
        SortKeysByDigits(keys, bits);
        const uint64_t entryMask = (uint64_t(1) << BitsFor(count - 1)) - 1;
        for (size_t i = 0; i < count; ++i)
            order[i] = uint32_t(keys[i] & entryMask);
    }
    else
    {
        std::sort(records.begin(), records.end(), OpaqueSortRecordLess);
        for (size_t i = 0; i < count; ++i)
            order[i] = records[i].entry;
    }
    ApplySortedOrder(passes, count, order);
}
} // namespace

// Objects are fewer than passes, so their keys are sorted once and replaced
// by ranks: the layering key and queue, the static batch or front-to-back
// byte and draw state, and the last keys. A rank only meets ranks of its own
// group, so counting distinct values along the one sorted object list gives
// ranks that order as the keys do. With the pass's first-pass flag and index
// between them and the entry's position last, each pass becomes one 64-bit
// key, sorted by its bytes; too many objects or entries for 64 bits sort the
// packed records.
void SortForwardOpaquePasses(RenderPassEntry* passes, size_t count, const RenderObjectOrderInput& input)
{
    if (count < 2)
        return;
    uint32_t objectCount = 0;
    for (size_t i = 0; i < count; ++i)
        objectCount = std::max(objectCount, passes[i].objectIndex + 1);
    std::vector<uint8_t> used(objectCount, 0);
    for (size_t i = 0; i < count; ++i)
        used[passes[i].objectIndex] = 1;
    size_t usedCount = 0;
    for (const uint8_t u : used)
        usedCount += u;
    // One pass per object: ranking the objects first would sort as many
    // records as sorting the passes' own.
    if (usedCount == count)
    {
        SortOpaqueRecords(passes, count, input);
        return;
    }
    std::vector<OpaqueSortRecord> objects;
    objects.reserve(usedCount);
    for (uint32_t o = 0; o < objectCount; ++o)
        if (used[o] != 0)
            objects.push_back(MakeOpaqueSortRecord(RenderPassEntry{nullptr, o, 0}, o, input));
    const uint32_t rankBits = BitsFor(objects.size());
    const uint32_t entryBits = BitsFor(count);
    if (3 * rankBits + 9 + entryBits > 64)
    {
        SortOpaqueRecords(passes, count, input);
        return;
    }
    std::sort(objects.begin(), objects.end(), OpaqueSortRecordLess);
    struct Ranks
    {
        uint32_t layerAndQueue, state, last;
        bool isStatic;
    };
    std::vector<Ranks> ranks(objectCount);
    uint32_t layerAndQueue = 0, state = 0;
    for (size_t i = 0; i < objects.size(); ++i)
    {
        const OpaqueSortRecord& r = objects[i];
        if (i > 0)
        {
            const OpaqueSortRecord& p = objects[i - 1];
            if ((r.words[0] >> 16) != (p.words[0] >> 16))
                ++layerAndQueue;
            if (r.words[0] != p.words[0] || r.words[1] != p.words[1] || r.words[2] != p.words[2])
                ++state;
        }
        const bool isStatic = (r.words[0] & (uint64_t(1) << 14)) == 0;
        ranks[r.entry] = Ranks{layerAndQueue, state, isStatic ? 0u : uint32_t(i), isStatic};
    }
    std::vector<uint64_t> keys(count);
    for (size_t i = 0; i < count; ++i)
    {
        const RenderPassEntry& pass = passes[i];
        const Ranks& r = ranks[pass.objectIndex];
        uint64_t key = (uint64_t(r.layerAndQueue) << 1) | uint64_t((pass.passFlags & kPassEntryFirstPass) == 0);
        key = (key << rankBits) | r.state;
        key = (key << 8) | (r.isStatic ? 0u : (pass.passFlags & kPassEntryIndexMask));
        key = (key << rankBits) | r.last;
        keys[i] = (key << entryBits) | i;
    }
    SortKeysByDigits(keys, 3 * rankBits + 9 + entryBits);
    std::vector<uint32_t> order(count);
    const uint64_t entryMask = (uint64_t(1) << entryBits) - 1;
    for (size_t i = 0; i < count; ++i)
        order[i] = uint32_t(keys[i] & entryMask);
    ApplySortedOrder(passes, count, order);
}

bool ForwardTransparentPassLess(const RenderPassEntry& a, const RenderPassEntry& b, const RenderObjectOrderInput& input)
{
    const RenderObjectEntry& oa = input.objects[a.objectIndex];
    const RenderObjectEntry& ob = input.objects[b.objectIndex];
    const RenderNode& na = input.nodes[oa.nodeIndex];
    const RenderNode& nb = input.nodes[ob.nodeIndex];
    if (int32_t c = CompareLayerAndQueue(na, nb, oa, ob))
        return c < 0;
    if (int32_t c = Compare(oa.distance, ob.distance))
        return c < 0;
    if (int32_t c = Compare(na.canvasBatchOrder, nb.canvasBatchOrder))
        return c < 0;
    if (oa.materialID != ob.materialID)
    {
        if (int32_t c = Compare(oa.materialIndex, ob.materialIndex))
            return c < 0;
    }
    if (int32_t c = CompareFirstPass(a, b))
        return c < 0;
    if (int32_t c = CompareStaticBatching(na, nb, oa.materialID, ob.materialID))
        return c < 0;
    if (BothStatic(na, nb))
        return false;
    if (int32_t c = CompareDrawState(a, b, na, nb, oa, ob))
        return c < 0;
    return a.objectIndex < b.objectIndex;
}

namespace
{
// The transparent order's leading keys of one entry: layering key and queue
// in one word (the queue biased), the distance and the canvas-batch order.
struct TransparentSortRecord
{
    uint64_t layerAndQueue;
    float distance;
    uint16_t canvasBatchOrder;
    uint32_t entry;
};
} // namespace

void SortForwardTransparentPasses(RenderPassEntry* passes, size_t count, const RenderObjectOrderInput& input)
{
    if (count < 2)
        return;
    const std::vector<RenderPassEntry> unsorted(passes, passes + count);
    std::vector<TransparentSortRecord> records(count);
    for (size_t i = 0; i < count; ++i)
    {
        const RenderObjectEntry& o = input.objects[passes[i].objectIndex];
        const RenderNode& n = input.nodes[o.nodeIndex];
        records[i] = TransparentSortRecord{(uint64_t(n.data.layeringKey) << 32) | (uint16_t(o.queue) ^ 0x8000u), o.distance,
                                           n.canvasBatchOrder, uint32_t(i)};
    }
    // Every answer equals the comparator's, so the sort moves the records as
    // it would move the entries.
    std::sort(records.begin(), records.end(),
              [&](const TransparentSortRecord& a, const TransparentSortRecord& b)
              {
                  if (a.layerAndQueue != b.layerAndQueue)
                      return a.layerAndQueue < b.layerAndQueue;
                  if (int32_t c = Compare(a.distance, b.distance))
                      return c < 0;
                  if (a.canvasBatchOrder != b.canvasBatchOrder)
                      return a.canvasBatchOrder < b.canvasBatchOrder;
                  return ForwardTransparentPassLess(unsorted[a.entry], unsorted[b.entry], input);
              });
    for (size_t i = 0; i < count; ++i)
        passes[i] = unsorted[records[i].entry];
}

bool MotionVectorObjectLess(uint32_t a, uint32_t b, const RenderObjectOrderInput& input)
{
    const RenderObjectEntry& oa = input.objects[a];
    const RenderObjectEntry& ob = input.objects[b];
    const RenderNode& na = input.nodes[oa.nodeIndex];
    const RenderNode& nb = input.nodes[ob.nodeIndex];
    if (int32_t c = CompareLayerAndQueue(na, nb, oa, ob))
        return c < 0;
    if (int32_t c = Compare(DistanceHighByte(oa.distance), DistanceHighByte(ob.distance)))
        return c < 0;
    if (int32_t c = CompareKeyDistanceCanvasDescending(na, nb, oa, ob))
        return c < 0;
    return a < b;
}

bool LegacyDeferredObjectLess(const RenderObjectEntry& a, const RenderObjectEntry& b, const RenderNode* nodes, bool frontToBack)
{
    const RenderNode& na = nodes[a.nodeIndex];
    const RenderNode& nb = nodes[b.nodeIndex];
    // Two static-batched nodes are ordered by their batch alone.
    if (BothStatic(na, nb))
        return CompareStaticBatching(na, nb, a.materialID, b.materialID) < 0;
    const BatchSortObject sa{&na, uint32_t(a.materialID), a.queue, a.key, a.distance};
    const BatchSortObject sb{&nb, uint32_t(b.materialID), b.queue, b.key, b.distance};
    // The batch-friendly order is the same up to the distance; the canvas
    // order decides what it leaves equal.
    if (BatchFriendlyLess(sa, sb, frontToBack))
        return true;
    if (BatchFriendlyLess(sb, sa, frontToBack))
        return false;
    return na.canvasBatchOrder > nb.canvasBatchOrder;
}
