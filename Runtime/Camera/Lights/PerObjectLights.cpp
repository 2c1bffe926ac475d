/*
 * Finds the lights that reach each render node and stores them, most important first, as one flat
 * list in the scene with an offset per node. SchedulePerObjectLightCulling prepares shared job
 * data and splits the nodes into blocks, PerObjectLightCullingJob fills each block on its own, and
 * PerObjectLightCullingCombineJob joins the blocks and frees the job data. GetPerObjectLights
 * syncs the scene's fence before it reads, so the scene's nodes and lights must stay unchanged
 * from scheduling until that fence is done.
 */
#include "Runtime/Camera/Lights/PerObjectLights.h"

#include <algorithm>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/CameraCulling.h"
#include "Runtime/Camera/Lights/LightProbeInterpolation.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/Sphere.h"
#include "Runtime/Jobs/BlockRange.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Math/Simd4.h"
#include "Runtime/Shaders/Materials/SharedMaterialData.h"
#include "Runtime/Shaders/QuenlarShader.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
// Only a starting capacity: a block with more lights per node grows its list.
constexpr int32_t kEntriesReservedPerNode = 5;

// A cache line each: blocks are filled on different workers, and every append
// writes the block's size.
struct alignas(64) PerObjectLightBlock
{
    BlockRange range{};
    dynamic_array<PerObjectLightEntry> entries{MemLabel::TempJobAlloc};
};

// Allocated by the scheduling call and deleted by the combine job. While the block jobs run they
// share it, and each writes only its own block and the offsets of its own nodes.
struct PerObjectLightJobData
{
    // A bit per node lit in the forward way; empty when every node is.
    dynamic_array<uint32_t> forwardLit{MemLabel::TempJobAlloc};
    SharedRendererScene* scene = nullptr;
    int32_t renderingPath = 0;
    bool hasLightProbes = false;
    bool hasLightProbeTetrahedra = false;
    uint32_t nodeCount = 0;
    // Per node, the start of its entries within its block's list, with the off-screen flag in the
    // same word; the combine job turns it into a scene-wide offset.
    dynamic_array<uint32_t> offsets{MemLabel::TempJobAlloc};
    // Per light of the scene's set: a spot's cone, computed once for every node
    // (for the records that have their light).
    dynamic_array<Matrix4x4f> spotCones{MemLabel::TempJobAlloc};
    // The sphere lights' centres and squared radii, in lights' order padded to
    // groups of four, and per group the lanes that hold one.
    dynamic_array<float> sphereX{MemLabel::TempJobAlloc};
    dynamic_array<float> sphereY{MemLabel::TempJobAlloc};
    dynamic_array<float> sphereZ{MemLabel::TempJobAlloc};
    dynamic_array<float> sphereRadiusSqr{MemLabel::TempJobAlloc};
    dynamic_array<uint8_t> sphereLanes{MemLabel::TempJobAlloc};
    // The same 16 as the range array in SchedulePerObjectLightCulling; the two have to change
    // together.
    PerObjectLightBlock blocks[16];
    int32_t blockCount = 0;
};

// A shader without parsed data or a valid active subshader gives false, which IsNodeForwardLit
// takes as a reason to light the node in the forward way.
bool ShaderHasPassForPath(const Shader& shader, int32_t renderingPath)
{
    const Quenlar::ParsedShader* parsed = shader.GetParsedShader();
    if (parsed == nullptr)
        return false;
    const int32_t index = shader.GetActiveSubShaderIndex();
    if (index < 0 || size_t(index) >= parsed->GetSubShaderCount())
        return false;
    const int32_t wanted = renderingPath == 3 ? 10 : 6;
    for (const Quenlar::Pass* pass : parsed->GetSubShader(size_t(index)).m_Passes)
        if (pass->m_State.m_LightMode == wanted)
            return true;
    return false;
}

// The spot's cone as a world-to-clip matrix: the same for every node.
Matrix4x4f CalculateSpotCone(const LightData& light)
{
    Matrix4x4f projection;
    // The near plane is a tiny share of the range with a floor that keeps it above zero: range 50
    // gives 0.0005, range 1 gives 0.0001 instead of 0.00001.
    projection.SetPerspectiveCotan(light.cotanHalfSpotAngle, std::max(light.range * 0.00001f, 0.0001f), light.range);
    // Perspective matrices look down -z; the light looks down its +z.
    Matrix4x4f worldToLight;
    InvertMatrix4x4_General3D(light.localToWorld, worldToLight);
    Matrix4x4f flip;
    flip.SetIdentity();
    flip.Get(2, 2) = -1.0f;
    Matrix4x4f view;
    MultiplyMatrices4x4(&flip, &worldToLight, &view);
    Matrix4x4f cone;
    MultiplyMatrices4x4(&projection, &view, &cone);
    return cone;
}

// The spot's cone brought into the node's local space: its six planes.
bool SpotConeTouchesNode(const Matrix4x4f& cone, const RenderNode& node)
{
    // Cone times world matrix leads from the node's local space to clip space, so the extracted
    // planes are local too. The box can then be tested as it is, without growing it to fit the
    // world axes.
    Matrix4x4f local;
    MultiplyMatrices4x4(&cone, &node.worldMatrix, &local);
    Plane planes[6];
    ExtractCullingPlanes(local, planes);
    return IntersectAABBPlanes(node.localBounds, planes, 6);
}

// DoesLightAffectNode with the spot's cone given; inlined, so the public
// form stays one function.
[[gnu::always_inline]] inline bool DoesLightAffectNode(const CulledLight& light, const Matrix4x4f* spotCone, const RenderNode& node)
{
    if (light.type == kLightDirectional)
        return true;
    if (light.type == kLightSpot)
    {
        // The cheap box test comes first, so the matrix product and plane extraction run only for
        // nodes near the spot.
        const AABB bounds(light.boundsCenter, light.boundsExtents);
        if (!IntersectAABBAABB(node.worldBounds, bounds))
            return false;
        return spotCone != nullptr ? SpotConeTouchesNode(*spotCone, node) : SpotConeTouchesNode(CalculateSpotCone(*light.light), node);
    }
    // The world box may be larger than a rotated node, so a hit there is confirmed against the
    // node's own oriented box.
    const Sphere sphere(light.sphere.center, light.sphere.radius);
    return IntersectSphereAABB(node.worldBounds, sphere) &&
           IntersectTransformedAABBSphere(node.localBounds, node.worldMatrix, uint32_t(node.transformType), sphere);
}

// Has to name the same types that reach the sphere test at the end of DoesLightAffectNode. If a
// light tested in another way counted as a sphere, SpheresMayReachBox4 could reject it wrongly.
bool IsSphereLight(const CulledLight& light)
{
    return light.type != kLightDirectional && light.type != kLightSpot;
}

// For the four lights from first on: a bit per light that may reach the box.
// A sphere light's bit is IntersectSphereAABB's answer, four at once in the
// same operations, so the full test runs only where it can pass; the other
// lights' bits are set.
uint32_t SpheresMayReachBox4(const PerObjectLightJobData& data, size_t first, const AABB& box)
{
    // Lanes without a sphere light, padding included, always get their bit. first has to be a
    // multiple of 4, as it also selects the lane byte.
    const uint32_t others = ~uint32_t(data.sphereLanes[first / 4]) & 0xFu;
#if KORVA_SIMD_HAS_SSE
    const __m128 signBit = _mm_set1_ps(-0.0f);
    const __m128 zero = _mm_setzero_ps();
    __m128 sum = zero;
    const float* centres[3] = {data.sphereX.data(), data.sphereY.data(), data.sphereZ.data()};
    for (int32_t axis = 0; axis < 3; ++axis)
    {
        // Sums the squared distance from each centre to the box, axis by axis. With a half size of
        // 1 and a centre 3 away on x, 2 units lie outside and the sum is 4: radius 2.5 reaches, as
        // 4 < 6.25, while radius 2 only touches and does not.
        const __m128 offset = _mm_sub_ps(_mm_loadu_ps(centres[axis] + first), _mm_set1_ps(box.m_Center[axis]));
        const __m128 outside = _mm_sub_ps(_mm_andnot_ps(signBit, offset), _mm_set1_ps(box.m_Extent[axis]));
        // Adding 0 where the centre is within the slab leaves the sum as it is.
        sum = _mm_add_ps(sum, _mm_and_ps(_mm_cmpgt_ps(outside, zero), _mm_mul_ps(outside, outside)));
    }
    const uint32_t reach = uint32_t(_mm_movemask_ps(_mm_cmplt_ps(sum, _mm_loadu_ps(data.sphereRadiusSqr.data() + first))));
    return reach | others;
#else
    (void)box;
    // Without SSE nothing is filtered and each light goes on to the full test.
    return 0xFu | others;
#endif
}
} // namespace

// On paths 2 and 3 one material is enough to make the node forward lit: one in a queue above 2500,
// or one whose shader has no pass for the path. Materials without a shader are ignored, and a node
// with no materials is not forward lit.
bool IsNodeForwardLit(const RenderNode& node, int32_t renderingPath)
{
    if (renderingPath != 2 && renderingPath != 3)
        return true;
    if (node.materials == nullptr)
        return false;
    for (int32_t i = 0; i < node.materialCount; ++i)
    {
        const RenderNodeMaterial& pair = node.materials[i];
        const Shader* shader = pair.sharedData != nullptr ? pair.sharedData->shader : nullptr;
        if (shader == nullptr)
            continue;
        int32_t queue = pair.renderQueue;
        // A negative queue means the material sets none, so the shader's own queue counts, or 2000
        // when it has no parsed data.
        if (queue < 0)
            queue = shader->GetParsedShader() != nullptr ? shader->GetParsedShader()->m_Queue : 2000;
        if (queue > 2500 || !ShaderHasPassForPath(*shader, renderingPath))
            return true;
    }
    return false;
}

// Ranks lights for the sort. A shadowed directional light counts 16 times its brightness, and the
// others fade with distance to the box centre: range 10 at distance 2 gives 1 / (1 + 25 x 4 /
// 100), or one half. Adding or taking away 1000 puts the important and not important modes in
// separate tiers as long as the other factors stay well below that.
float CalculateLightImportance(const CulledLight& light, const AABB& nodeWorldBounds)
{
    float importance = light.brightness;
    if (light.type == kLightDirectional)
    {
        if (light.light->shadowType != 0)
            importance *= 16.0f;
    }
    else
    {
        const float squaredDistance = SqrMagnitude(nodeWorldBounds.m_Center - light.position);
        importance *= 1.0f / (1.0f + 25.0f * squaredDistance / (light.range * light.range));
    }
    if (light.renderMode == kLightRenderModeImportant)
        importance += 1000.0f;
    else if (light.renderMode == kLightRenderModeNotImportant)
        importance -= 1000.0f;
    return importance;
}

// Computes a spot's cone anew on each call, whereas the culling job passes in one prepared
// beforehand.
bool DoesLightAffectNode(const CulledLight& light, const RenderNode& node)
{
    return DoesLightAffectNode(light, nullptr, node);
}

int32_t CalculatePerObjectLightMinNodesPerJob(uint64_t nodeCount, uint64_t lightCount)
{
    // Rounds the node-light pairs up to whole jobs and spreads the nodes over them: if the pairs
    // fill 4 jobs, 1000 nodes give at least 250 per job. More jobs than nodes, or no pairs at all,
    // gives 0 and becomes 1.
    const uint64_t wanted = (nodeCount * lightCount + kPerObjectLightPairsPerJob - 1) / kPerObjectLightPairsPerJob;
    const uint64_t minimum = wanted != 0 ? nodeCount / wanted : 0;
    return minimum == 0 ? 1 : int32_t(std::min<uint64_t>(minimum, uint64_t(INT32_MAX)));
}

void SchedulePerObjectLightCulling(int32_t renderingPath, SharedRendererScene& scene, const CulledLightSet& lights, bool hasLightProbes,
                                   bool hasLightProbeTetrahedra)
{
    const uint32_t n = uint32_t(std::max(scene.queue.GetRendererNodeCount(), 0));
    // Assigned before anything is scheduled because the jobs read the lights through the scene,
    // not through this argument.
    scene.lights = lights;
    if (n == 0 || lights.lights.empty())
        return;
    PerObjectLightJobData* data = KORVA_NEW(PerObjectLightJobData, MemLabel::TempJobAlloc);
    data->scene = &scene;
    data->renderingPath = renderingPath;
    data->hasLightProbes = hasLightProbes;
    data->hasLightProbeTetrahedra = hasLightProbeTetrahedra;
    data->nodeCount = n;
    BlockRange ranges[16];
    const int32_t minimum = CalculatePerObjectLightMinNodesPerJob(n, lights.lights.size());
    data->blockCount = ConfigureBlockRangesWithMinIndicesPerJob(ranges, int32_t(n), minimum);
    // May stay uninitialized, since the culling job writes an offset for each node, also for those
    // it skips.
    data->offsets.resize_uninitialized(n);
    for (int32_t b = 0; b < data->blockCount; ++b)
    {
        data->blocks[b].range = ranges[b];
        data->blocks[b].entries.reserve(size_t(ranges[b].rangeSize) * kEntriesReservedPerNode);
    }
    if (renderingPath == 2 || renderingPath == 3)
    {
        // One bit per node in 32-bit words, so 33 nodes take 2. It is filled before the jobs
        // start, and they only test the bit.
        data->forwardLit.resize_initialized((n + 31) / 32, 0u);
        const RenderNode* nodes = scene.queue.GetNodes();
        for (uint32_t i = 0; i < n; ++i)
            if (IsNodeForwardLit(nodes[i], renderingPath))
                data->forwardLit[i / 32] |= 1u << (i % 32);
    }
    const size_t lightCount = scene.lights.lights.size();
    // Rounds up to a multiple of four, 5 lights to 8, so that the four-wide loads never read past
    // the arrays.
    const size_t padded = (lightCount + 3) / 4 * 4;
    // Only entries of spots with light data are filled below; the rest stay uninitialized, and
    // DoesLightAffectNode reads the cone for spots alone.
    data->spotCones.resize_uninitialized(lightCount);
    data->sphereX.resize_initialized(padded, 0.0f);
    data->sphereY.resize_initialized(padded, 0.0f);
    data->sphereZ.resize_initialized(padded, 0.0f);
    data->sphereRadiusSqr.resize_initialized(padded, 0.0f);
    data->sphereLanes.resize_initialized(padded / 4, 0);
    for (size_t l = 0; l < lightCount; ++l)
    {
        const CulledLight& light = scene.lights.lights[l];
        if (light.type == kLightSpot && light.light != nullptr)
            data->spotCones[l] = CalculateSpotCone(*light.light);
        if (IsSphereLight(light))
        {
            data->sphereX[l] = light.sphere.center.x;
            data->sphereY[l] = light.sphere.center.y;
            data->sphereZ[l] = light.sphere.center.z;
            data->sphereRadiusSqr[l] = light.sphere.radius * light.sphere.radius;
            data->sphereLanes[l / 4] = uint8_t(data->sphereLanes[l / 4] | (1u << (l % 4)));
        }
    }
    // From here on the jobs own data, and the combine job deletes it, so it must not be used after
    // this call.
    ScheduleJobForEach(scene.perObjectLightFence, PerObjectLightCullingJob, data, data->blockCount, PerObjectLightCullingCombineJob);
}

void PerObjectLightCullingJob(void* jobData, unsigned blockIndex)
{
    PerObjectLightJobData& data = *static_cast<PerObjectLightJobData*>(jobData);
    PerObjectLightBlock& block = data.blocks[blockIndex];
    const CulledLightSet& set = data.scene->lights;
    const RenderNode* nodes = data.scene->queue.GetNodes();
    // The set holds directional lights, then visible spots, then visible points, and after them
    // the off-screen ones. With counts 1, 2 and 3, index 6 is the first off-screen light.
    const int64_t offScreenStart = set.directionalCount + set.visibleSpotCount + set.visiblePointCount;
    const int64_t lightCount = int64_t(set.lights.size());
    for (uint32_t i = block.range.startIndex; i < block.range.startIndex + block.range.rangeSize; ++i)
    {
        const uint32_t start = uint32_t(block.entries.size());
        if (!data.forwardLit.empty() && (data.forwardLit[i / 32] & (1u << (i % 32))) == 0)
        {
            // A skipped node still records where its empty range starts, because the node before
            // it takes its end from this value.
            data.offsets[i] = start;
            continue;
        }
        const RenderNode& node = nodes[i];
        // For a lightmapped node, or outside path 0 one that needs light probes, lights with
        // bakeState 1 are left out below.
        const bool lightmapped = node.data.lightmapIndex < kNoLightmapIndex;
        const bool skipMixed =
            lightmapped || (data.renderingPath != 0 && NeedsLightProbes(node, data.hasLightProbeTetrahedra, data.hasLightProbes));
        bool offScreen = false;
        uint32_t mayReach = 0;
        for (int64_t l = 0; l < lightCount; ++l)
        {
            // Refreshed at each fourth light and placed ahead of every continue, so that a skipped
            // light cannot leave the group with the previous group's bits.
            if (l % 4 == 0)
                mayReach = SpheresMayReachBox4(data, size_t(l), node.worldBounds);
            if ((mayReach & (1u << (l % 4))) == 0)
                continue;
            const CulledLight& light = set.lights[size_t(l)];
            // The & 31 keeps the shift within the 32-bit mask.
            if ((light.cullingMask & (1u << (uint32_t(node.layer) & 31))) == 0)
                continue;
            if (skipMixed && light.bakeState == 1)
                continue;
            if (!DoesLightAffectNode(light, light.light != nullptr ? &data.spotCones[size_t(l)] : nullptr, node))
                continue;
            block.entries.push_back(PerObjectLightEntry{int32_t(l), CalculateLightImportance(light, node.worldBounds)});
            offScreen = offScreen || l >= offScreenStart;
        }
        // Sorts this node's part of the list only. std::sort is not stable, so lights of equal
        // importance come in no fixed order.
        if (block.entries.size() > start)
            std::sort(block.entries.begin() + start, block.entries.end(),
                      [](const PerObjectLightEntry& a, const PerObjectLightEntry& b) { return a.importance > b.importance; });
        // The flag shares the word with the offset, so offsets have to stay below that bit.
        data.offsets[i] = start | (offScreen ? kPerObjectLightOffScreenBit : 0u);
    }
}

void PerObjectLightCullingCombineJob(void* jobData)
{
    PerObjectLightJobData* data = static_cast<PerObjectLightJobData*>(jobData);
    SharedRendererScene& scene = *data->scene;
    size_t total = 0;
    for (int32_t b = 0; b < data->blockCount; ++b)
        total += data->blocks[b].entries.size();
    scene.perObjectLights.resize_uninitialized(total);
    scene.perObjectLightOffsets.resize_uninitialized(data->nodeCount + 1);
    uint32_t base = 0;
    for (int32_t b = 0; b < data->blockCount; ++b)
    {
        const PerObjectLightBlock& block = data->blocks[b];
        // Adding base shifts the offset and keeps the flag bit. If the first block has 7 entries,
        // a local offset of 3 in the second becomes 10.
        for (uint32_t i = block.range.startIndex; i < block.range.startIndex + block.range.rangeSize; ++i)
            scene.perObjectLightOffsets[i] = data->offsets[i] + base;
        std::copy(block.entries.begin(), block.entries.end(), scene.perObjectLights.begin() + base);
        base += uint32_t(block.entries.size());
    }
    // An extra offset past the last node gives that node an end as well.
    scene.perObjectLightOffsets[data->nodeCount] = base;
    // Everything worth keeping is in the scene by now.
    KORVA_DELETE(data, MemLabel::TempJobAlloc);
}

// A node's entries run from its own offset to the next node's: offsets 4 and 9 give 5 entries. An
// index without a stored range gives null and count 0. The pointer leads into the scene's list, so
// it lasts only until that list is resized.
const PerObjectLightEntry* GetPerObjectLights(const SharedRendererScene& scene, uint32_t nodeIndex, uint32_t& count, bool* offScreen)
{
    SyncFenceNoClear(scene.perObjectLightFence);
    count = 0;
    if (offScreen != nullptr)
        *offScreen = false;
    // Widened to size_t before adding 1, so the largest index cannot wrap to 0 where size_t is 64
    // bits.
    if (size_t(nodeIndex) + 1 >= scene.perObjectLightOffsets.size())
        return nullptr;
    // The mask strips the off-screen flag; left in, it would corrupt both the count and the start.
    const uint32_t begin = scene.perObjectLightOffsets[nodeIndex] & kPerObjectLightOffsetMask;
    const uint32_t end = scene.perObjectLightOffsets[nodeIndex + 1] & kPerObjectLightOffsetMask;
    count = end - begin;
    if (offScreen != nullptr)
        *offScreen = (scene.perObjectLightOffsets[nodeIndex] & kPerObjectLightOffScreenBit) != 0;
    return scene.perObjectLights.data() + begin;
}
