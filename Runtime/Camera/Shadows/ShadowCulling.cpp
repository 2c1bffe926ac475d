/*
 * Finds, for each light with shadows, the scene nodes whose shadows can fall into the camera's
 * view. CullLightsAndShadowCasters gathers the lights, gives each shadowed one a record and
 * schedules caster jobs for directional lights first and local lights after the light culling has
 * finished. Each record gets its own copy of the culling parameters with planes that enclose the
 * frustum and the way to the light. The jobs write node indices into the record's caster lists and
 * are complete only when its casterFence is. The later functions assign casters to cascades and
 * work out the range and fade of the shadows.
 */
#include "Runtime/Camera/Shadows/ShadowCulling.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Callbacks/GlobalCallbacks.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraCulling.h"
#include "Runtime/Camera/Lights/LightCulling.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Jobs/BlockRange.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Services/Quality.h"

namespace
{
constexpr int32_t kCasterMaxBlocks = 16;
// Side planes in the cyclic order the silhouette walk uses.
constexpr int32_t kSideCycle[4] = {kFrustumLeft, kFrustumBottom, kFrustumRight, kFrustumTop};

// The data of one light and one node list, shared by all blocks of the job. It lives on the heap
// until CasterCullCombineJob frees it. The parameters pointer and the cull data inside the context
// lead to memory owned elsewhere, which has to outlive the job.
struct CasterCullJobData
{
    const SceneCullingParameters* parameters;
    ShadowCasterCullContext context;
    CullingNodeListView list;
    IndexList* output;
    int32_t lightType;
    Vector3f lightPosition;
    float lightRange;
    // Filled for spot lights only.
    Plane spotPlanes[6];
    BlockRange blocks[kCasterMaxBlocks];
    int32_t blockCounts[kCasterMaxBlocks];
    int32_t blockCount;
};

// The outward unit axis of a frustum plane in clip space.
Vector3f ClipAxisOfPlane(int32_t plane)
{
    // Planes are numbered in pairs along x, y and z, the even one on the negative side: plane 3
    // gives (0, 1, 0) and plane 4 gives (0, 0, -1).
    const float sign = (plane & 1) != 0 ? 1.0f : -1.0f;
    Vector3f axis(0.0f, 0.0f, 0.0f);
    (plane < 2 ? axis.x : plane < 4 ? axis.y : axis.z) = sign;
    return axis;
}

// The frustum and the light as the edge planes need them. lightVector is the light's direction
// when directional is set and its position otherwise. The two factors scale distances from the
// camera, where 1 keeps the projection's own near and far planes.
struct EdgePlaneInput
{
    const Plane* frustumPlanes;
    const Matrix4x4f* clipToWorld;
    Vector3f cameraPosition;
    bool orthographic;
    bool directional;
    Vector3f lightVector;
    float nearFactor;
    float farFactor;
};

// The plane through the edge shared by frustum planes a and b and through
// the light, with the frustum on its positive side. False when the edge is
// parallel to a directional light.
bool CalculateShadowCasterEdgePlane(const EdgePlaneInput& input, int32_t a, int32_t b, Plane& out)
{
    // The edge runs along the one clip axis neither plane owns.
    const Vector3f base = ClipAxisOfPlane(a) + ClipAxisOfPlane(b);
    // For planes 0 and 3 the base is (-1, 1, 0), so z is free and the edge runs from (-1, 1, -1)
    // to (-1, 1, 1). The two planes must own different axes; opposite ones share no edge.
    Vector3f along(0.0f, 0.0f, 0.0f);
    if (base.x == 0.0f)
        along.x = 1.0f;
    else if (base.y == 0.0f)
        along.y = 1.0f;
    else
        along.z = 1.0f;
    const Vector3f clip[2] = {base - along, base + along};
    Vector3f ends[2];
    for (int32_t i = 0; i < 2; ++i)
    {
        ends[i] = TransformClipPoint(*input.clipToWorld, clip[i]);
        // Scaling from the camera position keeps a point on its side edge only where those edges
        // meet at the camera, so an orthographic frustum is left at full depth.
        if (!input.orthographic)
        {
            // Near-side ends scale by the near factor, far-side ones by the
            // far factor, so that the volume stops at the shadow distance.
            const float factor = clip[i].z < 0.0f ? input.nearFactor : input.farFactor;
            // With the projection's far plane at 1000 and a shadow distance of 100 the factor is
            // 0.1, and a far corner moves to a tenth of its way from the camera.
            ends[i] = input.cameraPosition + (ends[i] - input.cameraPosition) * factor;
        }
    }
    const Vector3f edge = ends[1] - ends[0];
    // The second vector of the plane: the direction itself for a directional light, the way from
    // the edge to the light for a local one.
    const Vector3f towards = input.directional ? input.lightVector : input.lightVector - ends[0];
    const Vector3f normal = Cross(edge, towards);
    const float length = Magnitude(normal);
    if (input.directional && length < 0.001f)
        return false;
    // A local light on the line of the edge defines no plane, and the division below would be by
    // zero.
    if (length <= 0.0f)
        return false;
    out.normal = normal / length;
    out.distance = -Dot(out.normal, ends[0]);
    // Both frustum normals point inwards, so their sum points into the frustum from the shared
    // edge. It decides the sign, since the cross product depends on the order of the edge's ends.
    const Vector3f inside = input.frustumPlanes[a].normal + input.frustumPlanes[b].normal;
    if (Dot(out.normal, inside) < 0.0f)
    {
        out.normal = -out.normal;
        out.distance = -out.distance;
    }
    return true;
}

bool IsBoxOutsideFrustum(const AABB& box, const Plane* planes)
{
    // One plane with the whole box behind it is enough to reject. A box near a corner can be
    // outside without being behind a single plane; it is kept, which costs time but loses no
    // shadow.
    for (int32_t i = 0; i < 6; ++i)
    {
        if (IsBoxOutsidePlane(box, planes[i]))
            return true;
    }
    return false;
}

// The planes of a spot light's frustum: its cone from 0.0001 to its range.
// The side planes come from the projection; near and far are set from the
// light itself, since with a near plane that close extracting them loses
// most of their precision.
void CalculateSpotCasterPlanes(const LightData& light, Plane planes[6])
{
    Matrix4x4f projection;
    projection.SetPerspectiveCotan(light.cotanHalfSpotAngle, 0.0001f, light.range);
    Matrix4x4f worldToLocal;
    InvertMatrix4x4_Full(light.localToWorld.GetPtr(), worldToLocal.GetPtr());
    // The light looks down its +z; camera space looks down -z.
    Matrix4x4f flip;
    flip.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
    Matrix4x4f view;
    MultiplyMatrices4x4(&flip, &worldToLocal, &view);
    Matrix4x4f worldToClip;
    MultiplyMatrices4x4(&projection, &view, &worldToClip);
    ExtractCullingPlanes(worldToClip, planes);
    const Vector3f position = light.localToWorld.GetPosition();
    const Vector3f direction = Normalize(light.localToWorld.GetAxisZ());
    // For a light at the origin looking along +z with a range of 10, near accepts z from 0.0001
    // upwards and far accepts z up to 10. Both normals point into the cone's volume.
    planes[kFrustumNear].normal = direction;
    planes[kFrustumNear].distance = -Dot(direction, position) - 0.0001f;
    planes[kFrustumFar].normal = -direction;
    planes[kFrustumFar].distance = Dot(direction, position) + light.range;
}

// A world plane in the space of a local-to-world matrix.
Plane TransformPlaneToLocal(const Plane& plane, const Matrix4x4f& localToWorld)
{
    Plane local;
    // Putting a local point through the matrix and then into the world plane gives the same number
    // as this plane gives directly. That needs no inverse, and it also holds for scaled matrices
    // because the normal is left unnormalised.
    local.normal = Vector3f(Dot(plane.normal, localToWorld.GetAxisX()), Dot(plane.normal, localToWorld.GetAxisY()),
                            Dot(plane.normal, localToWorld.GetAxisZ()));
    local.distance = Dot(plane.normal, localToWorld.GetPosition()) + plane.distance;
    return local;
}

bool IsSpotLightShadowCaster(const CasterCullJobData& job, const SceneNode& node, const AABB& box)
{
    if (IsBoxOutsideFrustum(box, job.spotPlanes))
        return false;
    BaseRenderer& renderer = *node.renderer;
    // The second test uses the renderer's own box, which fits a rotated object more tightly than
    // the world box. It runs only for nodes that pass the first test, as it has to transform six
    // planes.
    Plane local[6];
    for (int32_t i = 0; i < 6; ++i)
        local[i] = TransformPlaneToLocal(job.spotPlanes[i], renderer.GetWorldMatrix());
    return !IsBoxOutsideFrustum(renderer.GetLocalAABB(), local);
}

bool IsSphereTouchingBox(const Vector3f& center, float radius, const AABB& box)
{
    return CalculateSqrDistance(center, box) <= radius * radius;
}

// The plane test, the mask and LOD filters, then the caster test of the
// light's type; survivors stay in the block's slice of the output.
void CullCasterRange(CasterCullJobData& job, unsigned blockIndex)
{
    const SceneCullingParameters& parameters = *job.parameters;
    const BlockRange& block = job.blocks[blockIndex];
    // Each block writes into the part of the output that matches its input range. The blocks never
    // overlap, so they need no lock.
    int32_t* out = job.output->indices + block.startIndex;
    int32_t count = 0;
    const uint32_t end = block.startIndex + block.rangeSize;
    for (uint32_t i = block.startIndex; i < end; ++i)
    {
        const AABB& bounds = job.list.bounds[i];
        // These planes are the record's own, set by SetupShadowCasterCulling, and not those of the
        // camera. A caster outside the view but between it and the light therefore passes.
        if (!IntersectAABBPackedPlanes(bounds, parameters.groupedPlanes, parameters.groupedPlaneCount))
            continue;
        const SceneNode& node = job.list.nodes[i];
        if (!IsNodeInMaskAndLOD(parameters, parameters.lodVisibility, node))
            continue;
        if (!IsShadowCaster(job.context, node, bounds))
            continue;
        if (job.lightType == kLightPoint && !IsSphereTouchingBox(job.lightPosition, job.lightRange, bounds))
            continue;
        if (job.lightType == kLightSpot && !IsSpotLightShadowCaster(job, node, bounds))
            continue;
        // What is stored is the index into the node list. The count never gets ahead of i, so the
        // writes stay inside the block's slice.
        out[count++] = int32_t(i);
    }
    job.blockCounts[blockIndex] = count;
}

void DirectionalCasterCullJob(void* userData, unsigned blockIndex)
{
    CullCasterRange(*static_cast<CasterCullJobData*>(userData), blockIndex);
}

// Runs the same code as the directional job; the tests inside follow the lightType of the job
// data.
void LocalCasterCullJob(void* userData, unsigned blockIndex)
{
    CullCasterRange(*static_cast<CasterCullJobData*>(userData), blockIndex);
}

void CasterCullCombineJob(void* userData)
{
    CasterCullJobData* job = static_cast<CasterCullJobData*>(userData);
    // Moves the slices together: blocks starting at 0 and 64 with 3 and 5 survivors leave 8
    // indices in a row. Until this has run, the list has gaps and its size is not valid. The job
    // data is freed here, so nothing may use it afterwards.
    job->output->size = CompactBlockOutputs(job->output->indices, job->blocks, job->blockCounts, job->blockCount);
    KORVA_FREE(MemLabel::TempJobAlloc, job);
}

bool ExcludesLightmapped(const LightData& light, bool isCameraCulling)
{
    // Applies to mixed lights that have baked data, and only when culling for a camera; the result
    // makes IsShadowCaster refuse lightmapped renderers.
    return isCameraCulling && light.lightmappingMode == kLightmappingMixed && light.bakedIndex >= 0 && light.type != kLightArea;
}

// Schedules one light's jobs, a list at a time, into the record's fence.
void ScheduleCasterCulling(ShadowedLightRecord& record, const CulledLight& light, const ShadowCullData& cullData, bool isCameraCulling,
                           JobForEachFunc function, const JobFence& dependency)
{
    const SceneCullingParameters& parameters = record.parameters;
    // The fence list has to know its number of jobs beforehand, so this count must use the same
    // condition as the loop that schedules them.
    int32_t nonEmpty = 0;
    for (const CullingNodeListView& list : parameters.nodeLists)
        nonEmpty += list.count != 0 ? 1 : 0;
    if (nonEmpty == 0)
        return;
    const LightData& data = *light.light;
    BeginJobFenceList(record.casterFence, nonEmpty);
    for (int32_t i = 0; i < kCullingNodeListCount; ++i)
    {
        const CullingNodeListView& list = parameters.nodeLists[i];
        if (list.count == 0)
            continue;
        auto* job = static_cast<CasterCullJobData*>(KORVA_MALLOC(MemLabel::TempJobAlloc, sizeof(CasterCullJobData)));
        // The memory is raw and no constructor runs, so it is cleared; the spot planes of other
        // light types and the unused blocks are then zero.
        std::memset(static_cast<void*>(job), 0, sizeof(CasterCullJobData));
        // Points at the copy inside the record, not at the caller's parameters. The record must
        // stay in place until casterFence has finished.
        job->parameters = &record.parameters;
        job->context.cullData = &cullData;
        job->context.excludeLightmapped = ExcludesLightmapped(data, isCameraCulling);
        job->context.lightCullingMask = data.cullingMask;
        job->list = list;
        job->output = &record.casters[i];
        job->lightType = data.type;
        job->lightPosition = light.position;
        job->lightRange = data.range;
        if (data.type == kLightSpot)
            CalculateSpotCasterPlanes(data, job->spotPlanes);
        job->blockCount = ConfigureBlockRangesWithMinIndicesPerJob(job->blocks, int32_t(list.count), kMinShadowCastersPerJob);
        // The combine job follows the blocks of this list, and the fence covers it too, so waiting
        // on casterFence gives compacted lists.
        ScheduleJobForEachIntoFenceList(record.casterFence, function, job, job->blockCount, dependency, CasterCullCombineJob);
    }
    CombineJobFenceList(record.casterFence);
}

// Copies the camera's parameters into the record and sets its caster planes;
// false when no node list has nodes.
bool PrepareCasterRecord(CullResults& results, const SceneCullingParameters& parameters, ShadowedLightRecord& record)
{
    // A copy for each light, because the next call replaces the planes, mask and LOD settings in
    // it.
    record.parameters = parameters;
    SetupShadowCasterCulling(results.lights.lights[size_t(record.lightIndex)], *results.shadowCullData, record.parameters, record);
    for (const CullingNodeListView& list : record.parameters.nodeLists)
    {
        if (list.count != 0)
            return true;
    }
    return false;
}
} // namespace

Vector3f TransformClipPoint(const Matrix4x4f& clipToWorld, const Vector3f& clip)
{
    const float* m = clipToWorld.GetPtr();
    const float x = m[0] * clip.x + m[4] * clip.y + m[8] * clip.z + m[12];
    const float y = m[1] * clip.x + m[5] * clip.y + m[9] * clip.z + m[13];
    const float z = m[2] * clip.x + m[6] * clip.y + m[10] * clip.z + m[14];
    const float w = m[3] * clip.x + m[7] * clip.y + m[11] * clip.z + m[15];
    // With w near zero the point lies at infinity and the division would give useless values; the
    // origin is returned instead.
    if (std::fabs(w) < 1e-7f)
        return Vector3f(0.0f, 0.0f, 0.0f);
    return Vector3f(x / w, y / w, z / w);
}

void CreateShadowedLightRecords(CulledLightSet& lights, dynamic_array<ShadowedLightRecord>& records, int32_t first, int32_t end)
{
    for (int32_t i = first; i < end; ++i)
    {
        CulledLight& light = lights.lights[size_t(i)];
        // Lights that are off screen get no record here, even when they cast shadows.
        if (light.shadowsActive != 0 && light.onScreen != 0 && light.light->shadowType != 0)
        {
            // Light and record refer to each other by index: the slot is the record's place before
            // it is added, and lightIndex leads back. A slot of -1 marks a light without a record.
            light.shadowMapSlot = int32_t(records.size());
            records.emplace_back()->lightIndex = i;
        }
        else
        {
            light.shadowMapSlot = -1;
        }
    }
}

void SetupShadowCasterCulling(const CulledLight& light, const ShadowCullData& cullData, SceneCullingParameters& parameters,
                              ShadowedLightRecord& record)
{
    CreateVisibleIndexLists(parameters.nodeLists, record.casters);
    const LightData& data = *light.light;
    const Vector3f lightVector = data.type == kLightDirectional ? data.localToWorld.GetAxisZ() : data.localToWorld.GetPosition();
    Plane planes[kMaxCullingPlanes];
    // Shortens the volume to the shadow distance: 150 with a projection far plane of 1000 gives
    // 0.15. A zero far plane keeps the full depth.
    const float farFactor = cullData.projectionFar != 0.0f ? cullData.shadowDistance / cullData.projectionFar : 1.0f;
    const int32_t count = CalculateShadowCasterCullingPlanes(cullData.orthographic != 0, cullData.frustumPlanes, cullData.clipToWorld,
                                                             cullData.position, data.type, lightVector, planes, nullptr, 1.0f, farFactor);
    parameters.worldToClip = cullData.cullingMatrix;
    parameters.position = cullData.position;
    parameters.lodParameters.orthographic = cullData.orthographic != 0;
    parameters.lodParameters.cameraPosition = cullData.position;
    parameters.lodParameters.fieldOfView = cullData.fieldOfView;
    parameters.lodParameters.orthoSize = cullData.orthoSize;
    parameters.lodParameters.cameraPixelHeight = cullData.cameraPixelHeight;
    SetCullingPlanes(parameters, planes, count);
    parameters.cullingMask = cullData.cullingMask;
    // The distances per layer are tested in IsShadowCaster instead, which reads them from the cull
    // data.
    parameters.layerCullMode = kLayerCullNone;
    if (data.type == kLightDirectional)
        record.negatedLightDirection = -lightVector;
}

// Builds a volume that holds the frustum and everything between it and the light. Frustum planes
// that limit this volume are kept, the others are dropped, and each edge between a kept and a
// dropped plane gets a new plane through the light. At most kMaxCullingPlanes are written, and the
// count is returned.
int32_t CalculateShadowCasterCullingPlanes(bool orthographic, const Plane frustumPlanes[6], const Matrix4x4f& clipToWorld,
                                           const Vector3f& cameraPosition, int32_t lightType, const Vector3f& lightVector,
                                           Plane planesOut[kMaxCullingPlanes], const bool* skip, float nearFactor, float farFactor)
{
    const bool directional = lightType == kLightDirectional;
    bool facing[6];
    bool usable[6];
    int32_t count = 0;
    auto skipped = [skip](int32_t plane) { return skip != nullptr && skip[plane]; };
    for (int32_t i = 0; i < 6; ++i)
    {
        Plane plane = frustumPlanes[i];
        usable[i] = true;
        if (directional)
        {
            // A plane is kept when the light travels out through it, as nothing beyond it can
            // shade the inside. For light going straight down, the bottom plane with its normal
            // (0, 1, 0) gives -1 and stays. The top plane gives 1 and goes, so casters above the
            // view are found.
            facing[i] = Dot(plane.normal, lightVector) < 0.0f;
        }
        else
        {
            // The light's signed distance to the plane. A plane with the light on its inner side
            // is kept, because casters beyond it throw their shadows away from the frustum.
            const float s = Dot(plane.normal, lightVector) + plane.distance;
            facing[i] = s > -0.01f;
            if (facing[i])
            {
                // Within 0.01 of the plane the light counts as lying on it. Such a plane is kept
                // but takes part in no edge, since a plane through its edges and the light would
                // nearly coincide with it. At -0.005 the distance grows by 0.005, which puts the
                // light exactly on it.
                usable[i] = s >= 0.01f;
                // Moved back so that the light lies on it.
                if (s < 0.0f)
                    plane.distance -= s;
            }
        }
        if (facing[i] && !skipped(i) && count < kMaxCullingPlanes)
            planesOut[count++] = plane;
    }

    const EdgePlaneInput input{frustumPlanes, &clipToWorld, cameraPosition, orthographic, directional, lightVector, nearFactor, farFactor};
    auto addEdge = [&](int32_t a, int32_t b)
    {
        if (count >= kMaxCullingPlanes)
            return;
        Plane plane;
        if (CalculateShadowCasterEdgePlane(input, a, b, plane))
            planesOut[count++] = plane;
    };
    for (int32_t i = 0; i < 4; ++i)
    {
        const int32_t a = kSideCycle[i];
        const int32_t b = kSideCycle[(i + 1) % 4];
        // Neighbours that differ in facing share an edge of the silhouette as seen from the light.
        // kSideCycle puts neighbours next to each other, so this loop visits the four edges
        // between side planes.
        if (!skipped(a) && facing[a] != facing[b] && usable[a] && usable[b])
            addEdge(a, b);
    }
    for (const int32_t cap : {int32_t(kFrustumNear), int32_t(kFrustumFar)})
    {
        if (skipped(cap))
            continue;
        for (const int32_t side : kSideCycle)
        {
            // Only the cap itself can be skipped here. The cascade code skips all four sides and
            // still gets the planes through their edges with the near or far cap.
            if (facing[cap] != facing[side] && usable[cap] && usable[side])
                addEdge(cap, side);
        }
    }
    return count;
}

bool IsShadowCaster(const ShadowCasterCullContext& context, const SceneNode& node, const AABB& box)
{
    const BaseRenderer& renderer = *node.renderer;
    if ((renderer.GetRendererFlags() & kRendererCastShadowsMask) == 0)
        return false;
    if (context.excludeLightmapped && const_cast<BaseRenderer&>(renderer).GetData().lightmapIndex != 0xFFFF)
        return false;
    const ShadowCullData& cullData = *context.cullData;
    // The mask keeps the shift below within the 32 bits of the layer mask.
    const uint32_t layer = uint32_t(node.layer) & 31u;
    if (((context.lightCullingMask & cullData.cullingMask) & (1u << layer)) == 0)
        return false;
    const float distance = cullData.layerCullDistances[layer];
    // A distance of 0 means the layer has no limit of its own.
    if (distance == 0.0f)
        return true;
    // The spherical limit measures to the centre of the box only, while the plane test below
    // considers the whole box.
    if (cullData.layerCullSpherical != 0)
        return SqrMagnitude(box.m_Center - cullData.position) <= distance * distance;
    Plane plane;
    plane.normal = cullData.frustumPlanes[kFrustumFar].normal;
    // The far plane moved to the layer's distance; IsInShadowCullingRange does the same with the
    // shadow distance.
    plane.distance = distance + cullData.farPlaneBase;
    return !IsBoxOutsidePlane(box, plane);
}

void CullShadowCastersForDirectionalLights(int32_t recordCount, const SceneCullingParameters& parameters, CullResults& results)
{
    if (parameters.renderingPath == 0)
        return;
    for (int32_t r = 0; r < recordCount; ++r)
    {
        ShadowedLightRecord& record = results.shadowedLights[size_t(r)];
        if (!PrepareCasterRecord(results, parameters, record))
            continue;
        // The empty fence lets these jobs start without waiting for anything.
        ScheduleCasterCulling(record, results.lights.lights[size_t(record.lightIndex)], *results.shadowCullData,
                              parameters.isCameraCulling != 0, DirectionalCasterCullJob, JobFence());
    }
}

void CullShadowCastersForLocalLights(int32_t first, int32_t end, bool isCameraCulling, CullResults& results)
{
    for (int32_t r = first; r < end; ++r)
    {
        ShadowedLightRecord& record = results.shadowedLights[size_t(r)];
        if (!PrepareCasterRecord(results, results.sceneCullParameters, record))
            continue;
        // Unlike the directional jobs, these wait for the scene culling, and their records start
        // from the parameters kept in the results.
        ScheduleCasterCulling(record, results.lights.lights[size_t(record.lightIndex)], *results.shadowCullData, isCameraCulling,
                              LocalCasterCullJob, results.sceneCullingFence);
    }
}

void CullLightsAndShadowCasters(SceneCullingParameters& parameters, CullResults& results)
{
    CulledLightSet& set = results.lights;
    set.Clear();
    ClearShadowedLightRecords(results);
    const ShadowCullData& cullData = *results.shadowCullData;
    const LightList* list = GetLightList();
    // Leaves the results emptied, not stale. Registered callbacks for local light culling keep the
    // function going even without lights in the list.
    if ((list == nullptr || list->IsEmpty()) && GetGlobalCallbacks().localLightCulling.GetCount() == 0)
        return;
    dynamic_array<const LightListEntry*> directional(MemLabel::TempJobAlloc);
    dynamic_array<const LightListEntry*> local(MemLabel::TempJobAlloc);
    dynamic_array<LightSphere> spheres(MemLabel::TempJobAlloc);
    dynamic_array<uint8_t> shadowFlags(MemLabel::TempJobAlloc);
    const int32_t registered = list != nullptr ? list->GetCount() : 0;
    directional.reserve(size_t(registered));
    local.reserve(size_t(registered));
    spheres.reserve(size_t(registered));
    shadowFlags.reserve(size_t(registered));
    if (list != nullptr)
        GatherLightsForCulling(directional, local, spheres, shadowFlags, cullData);
    const size_t gathered = directional.size() + local.size();
    set.lights.reserve(gathered);
    // Records are never moved once their jobs hold pointers to them.
    results.shadowedLights.reserve(gathered);
    AddDirectionalCulledLights(directional.data(), int32_t(directional.size()), set);
    // Needs the directional lights in the set, and comes before the local ones so that the
    // directional records take the first slots.
    CreateShadowedLightRecords(set, results.shadowedLights, 0, int32_t(set.directionalCount));

    LightCullOutput output;
    JobFence lightFence;
    // The job reads arrays that belong to this function, so the fence must be synced before they
    // go out of scope.
    ScheduleCullLightsJob(lightFence, parameters, spheres.data(), int32_t(spheres.size()), shadowFlags.data(), local.data(), cullData,
                          output);
    // Done between scheduling and syncing the light job, so that caster culling for directional
    // lights can overlap with it.
    CullShadowCastersForDirectionalLights(int32_t(results.shadowedLights.size()), parameters, results);
    // The visible lists, fades, rectangles and eye masks in output are ready only after this wait.
    SyncFence(lightFence);
    AddLocalCulledLights(results, local.data(), spheres.data(), output.visible, output.offScreenFades.data(), output.offScreen, set,
                         output.screenRects.data(), output.eyeMasks.data());

    if (GetQualityServices().GetCurrentQualityLevel().shadows != 0 && parameters.renderingPath != 0)
    {
        // The directional records before this index have their jobs already; scheduling them again
        // would fill their lists twice.
        const int32_t first = int32_t(results.shadowedLights.size());
        const int32_t begin = int32_t(set.directionalCount);
        CreateShadowedLightRecords(set, results.shadowedLights, begin, begin + int32_t(set.visibleSpotCount + set.visiblePointCount));
        const int32_t end = int32_t(results.shadowedLights.size());
        if (end > first)
            CullShadowCastersForLocalLights(first, end, parameters.isCameraCulling != 0, results);
    }
}

// Gives each caster a bit mask of the cascades it has to be drawn into, with bit c for cascade c.
// A test only ever clears bits, so a caster that no test rejects is drawn everywhere.
void CalculateCascadeCasterMasks(ShadowCasterRecord* casters, int32_t casterCount, const ShadowCascadeInfo* cascades, int32_t cascadeCount,
                                 const Vector3f& lightRight, const Vector3f& lightUp, const Vector3f& lightDirection,
                                 const ShadowCullData& cullData, int32_t shadowProjection)
{
    const bool stable = shadowProjection == 1;
    // One cascade without spheres leaves nothing to decide, and the masks stay as the caller set
    // them.
    if (cascadeCount == 1 && !stable)
        return;
    float centres[4][2] = {};
    Plane planes[4][kMaxCullingPlanes];
    int32_t planeCounts[4] = {};
    for (int32_t c = 0; c < cascadeCount; ++c)
    {
        const ShadowCascadeInfo& cascade = cascades[c];
        if (!cascade.enabled)
            continue;
        if (stable)
        {
            // Centres are compared in the plane across the light's direction. The position along
            // the light is left out because a shadow travels that way and may come from far off.
            centres[c][0] = Dot(cascade.sphereCenter, lightRight);
            centres[c][1] = Dot(cascade.sphereCenter, lightUp);
        }
        if (cascadeCount > 1)
        {
            Plane frustum[6];
            std::copy(cullData.frustumPlanes, cullData.frustumPlanes + 6, frustum);
            // Moves the near plane inwards to the start of the cascade: with a near clip of 0.3
            // and a cascade starting at 20 it shifts by 19.7.
            frustum[kFrustumNear].distance -= cascade.nearDistance - cullData.nearClip;
            // From the plane at the shadow distance to the cascade's far end.
            frustum[kFrustumFar].distance =
                cullData.farPlaneBase + cullData.shadowDistance + (cascade.farDistance - cullData.shadowDistance);
            // The side planes are left out because casters were already culled against the whole
            // volume. The first cascade also skips its near plane and the last its far plane, so
            // only the borders between cascades are tested.
            bool skip[6] = {true, true, true, true, c == 0, c == cascadeCount - 1};
            const float nearFactor = cullData.projectionNear != 0.0f ? cascade.nearDistance / cullData.projectionNear : 1.0f;
            const float farFactor = cullData.projectionFar != 0.0f ? cascade.farDistance / cullData.projectionFar : 1.0f;
            planeCounts[c] =
                CalculateShadowCasterCullingPlanes(cullData.orthographic != 0, frustum, cullData.clipToWorld, cullData.position,
                                                   kLightDirectional, lightDirection, planes[c], skip, nearFactor, farFactor);
        }
    }
    // Four cascades give binary 1111, or 15. Bits of disabled cascades stay set, as both loops
    // below pass over them.
    const int32_t all = (1 << cascadeCount) - 1;
    for (int32_t i = 0; i < casterCount; ++i)
    {
        ShadowCasterRecord& caster = casters[i];
        const AABB& box = *caster.bounds;
        caster.cascadeMask = all;
        if (stable)
        {
            const float x = Dot(box.m_Center, lightRight);
            const float y = Dot(box.m_Center, lightUp);
            const float reach = Magnitude(box.m_Extent);
            for (int32_t c = 0; c < cascadeCount; ++c)
            {
                if (!cascades[c].enabled)
                    continue;
                const float dx = x - centres[c][0];
                const float dy = y - centres[c][1];
                // Box and cascade are treated as circles: a reach of 2 and a radius of 10 allow
                // 12, so centres 13 apart clear the bit because 169 exceeds 144.
                const float limit = reach + cascades[c].sphereRadius;
                if (dx * dx + dy * dy > limit * limit)
                    caster.cascadeMask &= ~(1 << c);
            }
        }
        if (cascadeCount > 1)
        {
            for (int32_t c = 0; c < cascadeCount; ++c)
            {
                // The plane test is made only for bits the sphere test has left.
                if (cascades[c].enabled && (caster.cascadeMask & (1 << c)) != 0 && !IntersectAABBPlanes(box, planes[c], planeCounts[c]))
                    caster.cascadeMask &= ~(1 << c);
            }
        }
    }
}

bool IsInShadowCullingRange(const ShadowCullData& cullData, const AABB& box)
{
    if (cullData.useShadowCullSphere == 0)
    {
        Plane plane;
        plane.normal = cullData.frustumPlanes[kFrustumFar].normal;
        plane.distance = cullData.farPlaneBase + cullData.shadowDistance;
        return !IsBoxOutsidePlane(box, plane);
    }
    // A centre inside the sphere settles it; otherwise the nearest point of the box decides, so a
    // large box with a distant centre still counts.
    if (SqrMagnitude(box.m_Center - cullData.shadowCullCenter) < cullData.shadowCullSquareRadius)
        return true;
    return IsSphereTouchingBox(cullData.shadowCullCenter, cullData.shadowCullRadius, box);
}

Vector4f GetShadowCullingSphere(Camera& camera, float& shadowDistance, float& radius)
{
    ShadowCullData data;
    data.position = camera.GetPosition();
    // The camera looks down its -z axis; a vector too short to normalise becomes zero instead of
    // being divided by almost nothing.
    Vector3f view = -camera.GetCameraToWorldMatrix().GetAxisZ();
    const float length = Magnitude(view);
    data.viewDirection = length > 0.00001f ? view / length : Vector3f(0.0f, 0.0f, 0.0f);
    data.orthographic = camera.GetOrthographic() ? 1 : 0;
    data.fieldOfView = camera.GetFov();
    data.shadowDistance = camera.GetShadowDistance();
    CalculateShadowCullingSphere(data, GetQualityServices().GetCurrentQualityLevel().shadowProjection);
    shadowDistance = data.shadowDistance;
    // Without the sphere the radius stays the shadow distance: the culling
    // data's stand-in radius of 1e15 would make the fade scale infinite.
    radius = data.useShadowCullSphere != 0 ? data.shadowCullRadius : data.shadowDistance;
    // The w component tells the shader whether the sphere is in use, as 1 or 0.
    return Vector4f(data.shadowCullCenter.x, data.shadowCullCenter.y, data.shadowCullCenter.z, float(data.useShadowCullSphere));
}

Vector4f CalculateShadowFadeParameters(const Camera& camera, float strength, float shadowDistance, float radius)
{
    // With no radius, scale 0 and offset 1 make the fade 1 at every distance.
    if (radius <= 0.0f)
        return Vector4f(1.0f - strength, std::numeric_limits<float>::infinity(), 0.0f, 1.0f);
    // The fade takes up the last fifth of the shadow distance. With radius and distance both 100
    // it starts at 80; the scale is 0.05 and the offset -4, so distance times scale plus offset is
    // 0 at 80 and 1 at 100.
    const float start = radius - 0.2f * shadowDistance;
    const float scale = 1.0f / (radius - start);
    return Vector4f(1.0f - strength, camera.GetFar() / shadowDistance, scale, -start * scale);
}
