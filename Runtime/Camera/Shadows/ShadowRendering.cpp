/*
 * Draws the shadow map of one light: takes a temporary texture, splits the casters or cube faces
 * among jobs, and draws the casters of each cascade, face or spot view in sorted order.
 * RenderShadowMaps sets the light's shader values, gives each job a scratch with its own casters
 * and pass context, and hands RenderShadowMapOnDevice to the device as callback. The callback sets
 * matrices and bias for a view, then calls RenderShadowCasters, which builds 64-bit sort keys,
 * sorts them and breaks batches where state changes. The header is shared by the jobs and only
 * read there, while cascadeMask in a job's own caster copies decides what a view draws.
 */
#include "Runtime/Camera/Shadows/ShadowRendering.h"

#include <algorithm>
#include <utility>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/CameraCulling.h"
#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Camera/RenderLoops/RenderLoopState.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Camera/Shadows/ShadowSetup.h"
#include "Runtime/Curves/Color.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"
#include "Runtime/Shaders/Materials/SharedMaterialData.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/RenderTexturePool.h"
#include "Runtime/Shaders/Quenlar/ShaderKeywords.h"
#include "Runtime/Camera/BuiltinKeywordBits.h"

namespace
{
// Ranges of up to 31 entries go to InsertionSort; longer ones are partitioned first.
constexpr ptrdiff_t kInsertionSortRun = 31;

// Orders by key alone, for the heap fallback; entries with equal keys may end up in either order.
bool KeyLess(const ShadowCasterSortEntry& a, const ShadowCasterSortEntry& b)
{
    return a.key < b.key;
}

// Needs a non-empty range, because first + 1 is formed before the bounds check. The strict
// comparison below stops at an equal key, so this step alone keeps equal entries in order.
void InsertionSort(ShadowCasterSortEntry* first, ShadowCasterSortEntry* last)
{
    for (ShadowCasterSortEntry* i = first + 1; i < last; ++i)
    {
        const ShadowCasterSortEntry value = *i;
        ShadowCasterSortEntry* j = i;
        for (; j > first && value.key < (j - 1)->key; --j)
            *j = *(j - 1);
        *j = value;
    }
}

// The median of three keys, moved to first as the pivot.
void MoveMedianToFirst(ShadowCasterSortEntry* first, ShadowCasterSortEntry* middle, ShadowCasterSortEntry* last)
{
    // The candidates are the second, middle and last entries; first itself is not one of them,
    // since it only receives the pivot. For keys 7, 3 and 5 the 5 is chosen. The two that lose
    // stay in the range, one not above and one not below the pivot, which is what stops the scans
    // in IntroSort.
    ShadowCasterSortEntry* a = first + 1;
    ShadowCasterSortEntry* median = middle;
    if (a->key < middle->key)
    {
        if (middle->key < last->key)
            median = middle;
        else
            median = a->key < last->key ? last : a;
    }
    else
    {
        if (a->key < last->key)
            median = a;
        else
            median = middle->key < last->key ? last : middle;
    }
    std::swap(*first, *median);
}

// Quicksort that recurses into the upper part and loops on the lower one. depth is the number of
// partitions still allowed on this path; the recursion gets what is left of it, so bad pivots
// cannot push the cost to quadratic.
void IntroSort(ShadowCasterSortEntry* first, ShadowCasterSortEntry* last, int32_t depth)
{
    while (last - first > kInsertionSortRun)
    {
        // The budget is spent, so the rest of this range is heap sorted, which stays at n log n
        // whatever the key order.
        if (depth == 0)
        {
            std::make_heap(first, last, KeyLess);
            std::sort_heap(first, last, KeyLess);
            return;
        }
        --depth;
        MoveMedianToFirst(first, first + (last - first) / 2, last - 1);
        // The pivot key is copied out; its entry stays at first, outside the partitioned part, and
        // ends the downward scan at the latest.
        const uint64_t pivot = first->key;
        ShadowCasterSortEntry* left = first + 1;
        ShadowCasterSortEntry* right = last;
        for (;;)
        {
            // Neither scan checks bounds: the median choice leaves an entry not below the pivot
            // for the first pass, and after a swap the exchanged entries stop the scans. Both also
            // stop on equal keys, which keeps the split balanced when many casters share one key.
            while (left->key < pivot)
                ++left;
            --right;
            while (pivot < right->key)
                --right;
            if (!(left < right))
                break;
            std::swap(*left, *right);
            ++left;
        }
        // From left on, no key is below the pivot, and before left none is above it, so the two
        // parts can be sorted independently.
        IntroSort(left, last, depth);
        last = left;
    }
    InsertionSort(first, last);
}
} // namespace

// Packs the draw order into one integer, from the top bit down: forced cull mode, material hash,
// per-class value, submesh, then depth or static batch position. The costliest state changes sit
// highest, so entries that can share state become neighbours. RenderShadowCasters compares key >>
// 40 to detect a new material or cull mode, so the layout here and that shift must change
// together.
uint64_t CalculateShadowCasterSortKey(const ShadowCullData& camera, const ShadowCasterRecord& caster, const ShadowCasterEntry& entry,
                                      const RenderNode& node)
{
    const bool staticBatch = node.data.staticBatchSubMeshCount != 0;
    uint64_t low;
    if (staticBatch)
    {
        // Static batch nodes sort by their first submesh instead of depth, which puts nodes with
        // neighbouring submeshes side by side.
        low = node.data.staticBatchFirstSubMesh;
    }
    else
    {
        const Vector3f& c = caster.bounds->m_Center;
        const Matrix4x4f& m = camera.worldToClip;
        // Only rows 2 and 3 of the matrix are needed, as depth is z / w. The point is the box
        // centre through camera.worldToClip and not through a light's matrix, so a caster gets the
        // same depth in each cascade or cube face.
        const float z = m.Get(2, 0) * c.x + m.Get(2, 1) * c.y + m.Get(2, 2) * c.z + m.Get(2, 3);
        const float w = m.Get(3, 0) * c.x + m.Get(3, 1) * c.y + m.Get(3, 2) * c.z + m.Get(3, 3);
        // A w of 0 gives depth 0 instead of a division by zero, and values above 1 are held at 1
        // so that the scaled depth fits in 14 bits.
        const float depth = std::min(w != 0.0f ? z / w : 0.0f, 1.0f);
        // Depth 0.5 becomes 8191 and depth 1 becomes 16383, the largest 14-bit value; negative
        // depths give 0.
        low = depth > 0.0f ? uint64_t(int32_t(depth * 16383.0f)) : 0;
    }
    const uint64_t submesh = staticBatch ? 0 : uint64_t(uint32_t(entry.submesh) & 0xFFu);
    const uint64_t perClass = uint64_t(uint32_t(node.perClassValue) & 0xFFFFu);
    // An entry without a material counts as hash 0 and sorts ahead of the other hashes with the
    // same cull bit.
    const uint32_t sortValue = entry.material != nullptr ? entry.material->shadowCasterHash : 0u;
    const uint64_t material = uint64_t(sortValue & 0x7FFFFFu);
    const uint64_t forcedCull = (node.data.flags & kRendererCastShadowsMask) == 0x80 ? 1u : 0u;
    // Bits 0-13 hold low, 16-23 the submesh, 24-39 the per-class value, 40-62 the material and 63
    // the cull bit; 14 and 15 stay 0. Depth 0.5, submesh 2 and per-class value 5, with no material
    // or cull bit, give 0x5021FFF.
    return (low & 0x3FFFu) | (submesh << 16) | (perClass << 24) | (material << 40) | (forcedCull << 63);
}

// Appends to out without clearing it. split is a bit number in cascadeMask, so a mask of 5 puts a
// caster into splits 0 and 2 but not 1.
void BuildShadowCasterSortEntries(int32_t split, const ShadowCullData& camera, const ShadowCasterRecord* casters, size_t casterCount,
                                  const ShadowCasterEntry* entries, const RenderNode* nodes, dynamic_array<ShadowCasterSortEntry>& out)
{
    for (size_t i = 0; i < casterCount; ++i)
    {
        const ShadowCasterRecord& caster = casters[i];
        if ((caster.cascadeMask & (1 << split)) == 0)
            continue;
        for (int64_t e = caster.firstEntry; e < caster.endEntry; ++e)
        {
            const uint64_t key = CalculateShadowCasterSortKey(camera, caster, entries[e], nodes[caster.nodeIndex]);
            // The indices refer to the casters and entries arrays passed in, so both must stay
            // unchanged until the sorted list has been drawn.
            out.push_back(ShadowCasterSortEntry{key, uint32_t(i), uint32_t(e)});
        }
    }
}

void SortShadowCasterEntries(ShadowCasterSortEntry* entries, size_t count)
{
    if (count < 2)
        return;
    int32_t depth = 0;
    // The budget is twice the whole part of log2(count): 1000 entries halve nine times before
    // reaching 1, which allows 18 partitions on a path.
    for (size_t n = count; n > 1; n >>= 1)
        depth += 2;
    IntroSort(entries, entries + count, depth);
}

// For point lights the result is 1, 2, 3 or 6, so that the six cube faces divide evenly; 8 threads
// and 500 casters give 3 jobs of two faces. Other lights get one job for each started block of 128
// casters, up to the thread count: 300 casters give 3 jobs, or 2 with two threads. The result is
// at least 1, even without casters, so it can be divided by.
int32_t CalculateShadowMapJobCount(int32_t lightType, int32_t threads, int32_t casterCount)
{
    if (lightType == kLightPoint)
    {
        if (threads >= 6 && casterCount > 768)
            return 6;
        if (threads >= 3 && casterCount > 384)
            return 3;
        if (threads >= 2 && casterCount > 256)
            return 2;
        return 1;
    }
    return std::max(1, std::min(threads, casterCount / 128 + 1));
}

// Reads four matrices, four spheres and five split distances whatever cascadeCount is, so unused
// slots must hold valid memory. The first matrix is not uploaded here; it only serves as the
// reference for the cascade scales.
void SetupShadowCascadeBuiltins(const Matrix4x4f worldToShadow[4], int32_t cascadeCount, const float* splitDistances,
                                const Vector4f* splitSpheres, ShaderPassContext& passContext)
{
    GfxDevice& device = GetGfxDevice();
    static const char* const kMatrices[3] = {"korva_WorldToShadow1", "korva_WorldToShadow2", "korva_WorldToShadow3"};
    for (int32_t i = 0; i < 3; ++i)
    {
        const int32_t index = FindBuiltinMatrixIndex(kMatrices[i]);
        if (index >= 0)
            device.GetBuiltinMatrix(index) = worldToShadow[i + 1];
    }
    // Near and far use the same array shifted by one: cascade i spans splitDistances[i] to
    // splitDistances[i + 1].
    SetBuiltinVectorValue(FindBuiltinVectorIndex("_LightSplitsNear"), splitDistances[0], splitDistances[1], splitDistances[2],
                          splitDistances[3]);
    SetBuiltinVectorValue(FindBuiltinVectorIndex("_LightSplitsFar"), splitDistances[1], splitDistances[2], splitDistances[3],
                          splitDistances[4]);
    static const char* const kSpheres[4] = {"korva_ShadowSplitSpheres0", "korva_ShadowSplitSpheres1", "korva_ShadowSplitSpheres2",
                                            "korva_ShadowSplitSpheres3"};
    for (int32_t i = 0; i < 4; ++i)
        SetBuiltinVectorValue(FindBuiltinVectorIndex(kSpheres[i]), splitSpheres[i].x, splitSpheres[i].y, splitSpheres[i].z,
                              splitSpheres[i].w);
    // The w of each sphere is passed on as it comes; nothing is squared here.
    SetBuiltinVectorValue(FindBuiltinVectorIndex("korva_ShadowSplitSqRadii"), splitSpheres[0].w, splitSpheres[1].w, splitSpheres[2].w,
                          splitSpheres[3].w);
    // Each scale is the length of a matrix's x axis, and the vector holds cascade 0's scale
    // relative to each cascade. Lengths 0.1 and 0.05 give about 2 for the second one. The small
    // addend keeps the division finite when an unused matrix is all zero.
    float scales[4];
    for (int32_t i = 0; i < 4; ++i)
        scales[i] = Magnitude(worldToShadow[i].GetAxisX()) + 1e-6f;
    SetBuiltinVectorValue(FindBuiltinVectorIndex("korva_ShadowCascadeScales"), 1.0f, scales[0] / scales[1], scales[0] / scales[2],
                          scales[0] / scales[3]);
    // Both branches write the bit, so a context reused from another light does not keep the old
    // choice.
    if (cascadeCount < 2)
        passContext.keywords.words[0] |= kShadowsSingleCascade;
    else
        passContext.keywords.words[0] &= ~kShadowsSingleCascade;
}

namespace
{
constexpr int32_t kShadowMapFormatNative = 3;
// The capability flags that double the depth bias and force filtering of
// shadow maps belong to back ends; the OpenGL ES one sets neither.
constexpr bool kDeviceDoublesShadowBias = false;
constexpr bool kDeviceForcesShadowFiltering = false;

// Gives -1, 0 or 1. RenderShadowCasters relies on this range when it starts with 2 as a sign that
// matches no node.
int32_t SignOf(float value)
{
    return value > 0.0f ? 1 : value < 0.0f ? -1 : 0;
}

void SetShadowBiasVector(const Vector4f& value)
{
    SetBuiltinVectorValue(FindBuiltinVectorIndex("korva_LightShadowBias"), value.x, value.y, value.z, value.w);
}

void ClearShadowTarget(GfxDevice& device)
{
    device.Clear(kGfxClearColor | kGfxClearDepth | kGfxClearStencil, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f), 1.0f, 0);
}

bool IsLowestGLES()
{
    return GetGraphicsCaps()->gles.apiLevel == 2;
}

// A box inside the first four planes of a face's frustum.
bool IsBoxInFaceSides(const AABB& box, const Plane* planes)
{
    // Planes 4 and 5, near and far, are left out, so casters are sorted to faces by direction and
    // not rejected by distance. A box that reaches across a face edge passes for more than one
    // face and is drawn in each.
    for (int32_t i = 0; i < 4; ++i)
    {
        if (IsBoxOutsidePlane(box, planes[i]))
            return false;
    }
    return true;
}
} // namespace

ShadowMapJobHeaderScratch::ShadowMapJobHeaderScratch() = default;

// The scratch owns its pass context but not the shadow map, which belongs to the texture pool.
ShadowMapJobHeaderScratch::~ShadowMapJobHeaderScratch()
{
    delete passContext;
}

// Filtering, mode 1, needs the native format and at least one of the three flags; any other format
// gives 0 whatever the flags say.
int32_t ChooseShadowMapFilterMode(int32_t format, bool forcedFiltering, bool tierCascades, bool softShadows)
{
    return format == kShadowMapFormatNative && (forcedFiltering || tierCascades || softShadows) ? 1 : 0;
}

// x is the depth bias in the projection's depth scale and z the normal bias in world units,
// widened 2.5 times for soft shadows. With bias 0.05, z scale 0.1, normal bias 0.4 and texel size
// 0.02, x is -0.005 and z is 0.008, or 0.02 when soft.
Vector4f CalculateCascadeShadowBias(float bias, float normalBias, float projectionZScale, float texelSize, bool soft)
{
    return Vector4f(-(bias * projectionZScale), 1.0f, normalBias * (soft ? 2.5f : 1.0f) * texelSize, 0.0f);
}

// Draws the casters whose mask has the bit of split, into the target and with the matrices the
// caller has set. The bias vector must be set before the call, as it is read back here. It is not
// restored at the end: cascades set it anew before each call, and for point and spot lights its z
// is 0, so both variants are the same.
void RenderShadowCasters(int32_t split, const ShadowCullData& cameraData, ShaderPassContext& passContext, const ShadowCasterRecord* casters,
                         size_t casterCount, const ShadowCasterEntry* entries, const RenderNode* nodes, bool dynamicBatching)
{
    dynamic_array<ShadowCasterSortEntry> order(MemLabel::TempJobAlloc);
    BuildShadowCasterSortEntries(split, cameraData, casters, casterCount, entries, nodes, order);
    SortShadowCasterEntries(order.data(), order.size());
    // Leaves before any device state is touched when no caster falls into this split.
    if (order.empty())
        return;
    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    const Matrix4x4f savedView = device.GetViewMatrix();
    device.SetGlobalDepthBias(1.0f, 1.0f);
    BatchRenderer batch(nullptr, nodes, dynamicBatching, true);
    const int32_t biasIndex = FindBuiltinVectorIndex("korva_LightShadowBias");
    const Vector4f current = biasIndex >= 0 ? Vector4f(device.GetBuiltinVector(biasIndex).x, device.GetBuiltinVector(biasIndex).y,
                                                       device.GetBuiltinVector(biasIndex).z, device.GetBuiltinVector(biasIndex).w)
                                            : Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
    const Vector4f withoutNormalBias(current.x, current.y, 0.0f, current.w);
    // These start values match no real entry: kinds are 1 or 2, signs -1 to 1, and a shifted key
    // has 24 bits. The first entry therefore sets the bias and goes through the pass setup.
    // cullMode starts at -1, the value that is also put back at the end.
    int32_t biasKind = 0;
    int32_t fadeSign = 2;
    int32_t cullMode = -1;
    uint64_t materialKey = ~uint64_t(0);
    for (const ShadowCasterSortEntry& sorted : order)
    {
        const ShadowCasterRecord& caster = casters[sorted.casterIndex];
        const ShadowCasterEntry& entry = entries[sorted.entryIndex];
        const RenderNode& node = nodes[caster.nodeIndex];
        // Nodes whose flag bits 2-5 hold 1 take no normal bias.
        const int32_t kind = ((node.data.flags & 0x3Cu) >> 2) == 1u ? 2 : 1;
        if (kind != biasKind)
        {
            // Nodes already collected must be drawn with the old bias before the vector changes.
            batch.Flush();
            SetShadowBiasVector(kind == 2 ? withoutNormalBias : current);
            biasKind = kind;
        }
        // The remaining 24 bits are the material hash and the cull bit. Materials with equal
        // hashes may share the pass applied for the first of them, so an equal hash has to mean
        // the same shadow drawing.
        const uint64_t key = sorted.key >> 40;
        const int32_t sign = SignOf(node.lodFade);
        if (sign != fadeSign || key != materialKey || !batch.CanAddToBatch(node, 0))
        {
            // Pending nodes still belong to the previous keywords, cull mode and pass, so they go
            // out before any of these change.
            batch.Flush();
            passContext.keywords.words[0] &= ~(kLODFadePercentage | kLODFadeCrossfade);
            if (sign < 0)
                passContext.keywords.words[0] |= kLODFadePercentage;
            else if (sign > 0)
                passContext.keywords.words[0] |= kLODFadeCrossfade;
            // The same test that sets bit 63 of the sort key, so all entries with mode 0 come last
            // and the cull mode need not switch back and forth.
            const int32_t mode = (node.data.flags & kRendererCastShadowsMask) == 0x80 ? 0 : -1;
            if (mode != cullMode)
            {
                device.SetForceCullMode(mode);
                cullMode = mode;
            }
            int32_t passIndex = 0;
            Quenlar::Pass* pass = entry.shader != nullptr ? entry.shader->GetShadowCasterPassToUse(entry.subshader, passIndex) : nullptr;
            if (pass == nullptr)
                continue;
            // The fade sign was turned into keywords above; this must come before ApplyShaderPass,
            // which takes the context with those keywords.
            SetupLODFade(device, passContext, node.lodFade);
            batch.ApplyShaderPass(passContext, entry.material, entry.shader, *pass, passIndex, 0, !dynamicBatching);
            fadeSign = sign;
            materialKey = key;
        }
        batch.Add({uint32_t(caster.nodeIndex), uint32_t(entry.submesh)});
    }
    batch.Flush();
    device.SetViewMatrix(savedView);
    device.SetWorldMatrix(savedWorld);
    device.SetGlobalDepthBias(0.0f, 0.0f);
    device.SetForceCullMode(-1);
    // The context is used again for the next cascade or face, which should not start with the
    // instancing keyword left on.
    passContext.keywords.words[0] &= ~kInstancingOn;
}

// Runs once for each scratch. argument is the job's own scratch, while userData is the header
// shared by all jobs and is only read. Wireframe and backface mode are saved first and put back at
// the end.
void RenderShadowMapOnDevice(GfxAsyncArgument* argument, void* userData)
{
    auto& scratch = *static_cast<ShadowMapJobHeaderScratch*>(argument);
    const ShadowMapJobHeader& h = *static_cast<const ShadowMapJobHeader*>(userData);
    GfxDevice& device = GetGfxDevice();
    const bool wireframe = device.GetWireframe();
    device.SetWireframe(false);
    const bool backface = device.GetUserBackfaceMode();
    // Cube faces flip the winding.
    device.SetUserBackfaceMode(h.lightType == kLightPoint);
    ShaderPassContext& context = *scratch.passContext;
    const RenderNode* nodes = const_cast<RenderNodeQueue&>(h.nodes).GetNodes();
    if (h.lightType == kLightPoint)
    {
        // Each face belongs to exactly one job, so the job can clear it itself before drawing.
        for (int32_t face = scratch.firstFace; face <= scratch.lastFace; ++face)
        {
            RenderTexture::SetActive(scratch.shadowMap, 0, face, 0, 12);
            ClearShadowTarget(device);
            device.SetProjectionMatrix(h.cubeFaceProjection[face]);
            device.SetViewMatrix(h.cubeFaceView[face]);
            Matrix4x4f clip;
            MultiplyMatrices4x4(&h.cubeFaceProjection[face], &h.cubeFaceView[face], &clip);
            Plane planes[6];
            ExtractCullingPlanes(clip, planes);
            // cascadeMask is reused as an on/off flag for the current face, which is why split 0
            // is passed below. Overwriting it for each face is possible because the casters are
            // this job's own copy.
            for (ShadowCasterRecord& caster : scratch.casters)
                caster.cascadeMask = IsBoxInFaceSides(*caster.bounds, planes) ? 1 : 0;
            RenderShadowCasters(0, h.camera, context, scratch.casters.data(), scratch.casters.size(), h.casterEntries.data(), nodes,
                                scratch.dynamicBatching);
        }
    }
    else if (h.lightType == kLightDirectional)
    {
        // No clear here: several jobs draw into this target, and a clear would erase the casters
        // of the others. RenderShadowMaps cleared it before starting them.
        RenderTexture::SetActive(scratch.shadowMap, 0, -1, 0, 12);
        const GraphicsCaps& caps = *GetGraphicsCaps();
        // This choice only widens the normal bias; each condition has to hold for the 2.5 factor
        // to apply.
        const bool soft = h.shadowType == 2 && caps.shaderCaps >= 30 && h.tierCascades && !IsLowestGLES() && h.qualityShadows >= 2 &&
                          h.shadowDistance > 0.0f;
        int32_t c = 0;
        for (int32_t row = 0; row < h.cascadeRows; ++row)
        {
            // c advances with the column even when an invalid cascade is skipped, so it stays
            // equal to both the atlas cell and the bit in cascadeMask. In a 2 by 2 layout of
            // 1024-texel cells, cascade 2 lies at x 0, y 1024.
            for (int32_t column = 0; column < h.cascadeColumns; ++column, ++c)
            {
                const ShadowCascadeRecord& cascade = h.cascades[c];
                if (!cascade.valid)
                    continue;
                Matrix4x4f projection;
                ApplyReversedZ(h.reversedZ, cascade.projection, projection);
                device.SetProjectionMatrix(projection);
                device.SetViewMatrix(cascade.view);
                // The z scale is read after ApplyReversedZ, so the bias follows the depth
                // direction in use. The larger texel side is taken, which covers cells whose
                // texels are not square.
                SetShadowBiasVector(CalculateCascadeShadowBias(h.bias, h.normalBias, projection.Get(2, 2),
                                                               std::max(cascade.texelSizeX, cascade.texelSizeY), soft));
                const RectInt viewport{column * h.cascadeWidth, row * h.cascadeHeight, h.cascadeWidth, h.cascadeHeight};
                device.SetViewport(viewport);
                // A lone cascade keeps its outer texels clear, so that
                // clamped lookups outside the map see no shadow.
                if (h.cascadeCount == 1)
                    device.SetScissorRect(RectInt{viewport.x + 1, viewport.y + 1, viewport.width - 2, viewport.height - 2});
                RenderShadowCasters(c, h.camera, context, scratch.casters.data(), scratch.casters.size(), h.casterEntries.data(), nodes,
                                    scratch.dynamicBatching);
                if (h.cascadeCount == 1)
                    device.DisableScissor();
            }
        }
    }
    else
    {
        // Any type that is neither point nor directional is drawn as a single spot view, with the
        // target already cleared as for cascades.
        RenderTexture::SetActive(scratch.shadowMap, 0, -1, 0, 12);
        Matrix4x4f projection;
        ApplyReversedZ(h.reversedZ, h.spotProjection, projection);
        device.SetProjectionMatrix(projection);
        device.SetViewMatrix(h.spotView);
        const bool doubled = kDeviceDoublesShadowBias;
        // Only x is set, so spot lights get no normal bias. Reversed depth turns the sign: a bias
        // of 0.05 becomes -0.05.
        SetShadowBiasVector(Vector4f(h.bias * (doubled ? 2.0f : 1.0f) * (h.reversedZ ? -1.0f : 1.0f), 0.0f, 0.0f, 0.0f));
        RenderShadowCasters(0, h.camera, context, scratch.casters.data(), scratch.casters.size(), h.casterEntries.data(), nodes,
                            scratch.dynamicBatching);
    }
    device.SetUserBackfaceMode(backface);
    device.SetWireframe(wireframe);
}

// Returns the filled texture, or null when the pool, the texture or its creation fails. On success
// the texture is not given back to the pool here, so releasing it is left to the caller. The fence
// is waited before the caster list is counted and split. passContext is only copied from, so the
// keyword changes of the jobs do not reach the caller.
RenderTexture* RenderShadowMaps(ShadowMapJobHeader* header, ShaderPassContext& passContext)
{
    ShadowMapJobHeader& h = *header;
    RenderTexturePool* pool = GetRenderTexturePool();
    if (pool == nullptr)
        return nullptr;
    RenderTexture* texture = pool->GetTempBuffer(h.width, h.height, 1, h.format, h.isCube ? RenderTexturePool::kCube : 0u, 1, 0, 1);
    if (texture == nullptr)
        return nullptr;
    texture->SetName("Shadowmap");
    texture->GetSettings().m_FilterMode =
        ChooseShadowMapFilterMode(h.format, kDeviceForcesShadowFiltering, h.tierCascades, h.light->shadowType == 2);
    texture->ApplySettings();
    if (!texture->IsCreated() && !texture->Create())
    {
        pool->ReleaseTempBuffer(texture);
        return nullptr;
    }
    // Lights carry no command buffers yet, so events 0 and 1 run nothing.
    SyncFence(h.jobFence);
    GfxDevice& device = GetGfxDevice();
    // w tells shaders which kind of light it is: 0 marks a direction, 1 a position.
    if (h.lightType == kLightDirectional)
        SetBuiltinVectorValue(FindBuiltinVectorIndex("_WorldSpaceLightPos0"), h.lightDirection.x, h.lightDirection.y, h.lightDirection.z,
                              0.0f);
    else
        SetBuiltinVectorValue(FindBuiltinVectorIndex("_WorldSpaceLightPos0"), h.lightPosition.x, h.lightPosition.y, h.lightPosition.z,
                              1.0f);
    if (h.lightType == kLightPoint)
    {
        // w is the inverse range, 0.1 for a range of 10, and 0 for a range of 0 instead of a
        // division by zero.
        SetBuiltinVectorValue(FindBuiltinVectorIndex("_LightPositionRange"), h.lightPosition.x, h.lightPosition.y, h.lightPosition.z,
                              h.range != 0.0f ? 1.0f / h.range : 0.0f);
        // Set once for all six faces, since it does not depend on the face.
        SetShadowBiasVector(Vector4f(h.bias * (kDeviceDoublesShadowBias ? 2.0f : 1.0f), 0.0f, 0.0f, 0.0f));
    }
    else
    {
        // Cleared once, before the jobs share this target; point lights clear each face in the
        // callback instead.
        RenderTexture::SetActive(texture, 0, -1, 0, 12);
        ClearShadowTarget(device);
    }

    const ShaderPassContext& global = GetDefaultPassContext();
    // The default context decides about threading, not the one passed in. Without jobs the thread
    // count is 1, which makes the job count 1 for every light type.
    const int32_t threads = global.jobified != 0 ? std::max(1, GetJobQueueThreadCount()) : 1;
    const int32_t casterCount = int32_t(h.casters.size());
    const int32_t jobs = CalculateShadowMapJobCount(h.lightType, threads, casterCount);
    const BuildSettings* build = GetBuildSettingsPtr();
    // Dynamic batching is used only when rendering is not split into jobs; missing build settings
    // count as allowing it.
    const bool dynamicBatching = global.jobified == 0 && (build == nullptr || build->enableDynamicBatching);
    dynamic_array<ShadowMapJobHeaderScratch*> scratches(MemLabel::TempJobAlloc);
    dynamic_array<GfxAsyncArgument*> arguments(MemLabel::TempJobAlloc);
    const int32_t share = casterCount / jobs;
    for (int32_t i = 0; i < jobs; ++i)
    {
        auto* scratch = new ShadowMapJobHeaderScratch();
        scratch->shadowMap = texture;
        // Each job needs its own context, because RenderShadowCasters switches keywords in it
        // while drawing.
        scratch->passContext = new ShaderPassContext();
        scratch->passContext->CopyFrom(passContext);
        scratch->passContext->keywords.words[0] &= ~kStereoInstancingOn;
        scratch->dynamicBatching = dynamicBatching;
        if (h.lightType == kLightPoint)
        {
            // Divides without remainder, since point lights get 1, 2, 3 or 6 jobs. With 3 jobs,
            // job 1 draws faces 2 and 3. Each job receives the full caster list, as a caster may
            // be seen by faces of different jobs.
            const int32_t faces = 6 / jobs;
            scratch->firstFace = faces * i;
            scratch->lastFace = faces * i + faces - 1;
            scratch->casters.assign(h.casters.begin(), h.casters.end());
        }
        else
        {
            const int32_t first = share * i;
            // The last job also takes the remainder: 1000 casters in 3 jobs are split 333, 333 and
            // 334. Sorting then happens within each slice only.
            const int32_t end = i == jobs - 1 ? casterCount : first + share;
            scratch->casters.assign(h.casters.begin() + first, h.casters.begin() + end);
        }
        scratches.push_back(scratch);
        arguments.push_back(scratch);
    }
    // The scratches are deleted right after this call, so the code relies on every callback being
    // done with its scratch when it returns.
    device.ExecuteAsync(int32_t(arguments.size()), &RenderShadowMapOnDevice, arguments.data(), header, nullptr);
    for (ShadowMapJobHeaderScratch* scratch : scratches)
        delete scratch;
    return texture;
}
