/*
 * Turns the registered lights into reference-holding records that tell a camera which lights to
 * use, where they fall on screen and whether their shadows are active. GatherLightsForCulling
 * filters the global list into directional lights and parallel arrays of local ones.
 * ScheduleCullLightsJob then sorts the local spheres into visible, fading off-screen and dropped,
 * inline or as jobs, and computes screen rectangles per eye. An index into the gathered arrays
 * names the same light in the spheres, rectangles and eye masks throughout.
 * AddDirectionalCulledLights must fill the set before AddLocalCulledLights, which needs the cull
 * finished because it reads the combined index lists.
 */
#include "Runtime/Camera/Lights/LightCulling.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Callbacks/GlobalCallbacks.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/Viewport.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/PolygonClip.h"
#include "Runtime/Math/Simd4.h"

namespace
{
LightList* s_LightList = nullptr;

// Pairs with the Release in ReleaseRecords: a record that stores a light's pointer takes one
// reference here, and a null light is skipped on both sides.
void TakeReference(LightData* light)
{
    if (light != nullptr)
        light->AddRef();
}

// Gives back one reference per record before the array is emptied. Clearing the array alone would
// leave the lights' counts raised, since the records hold plain pointers.
void ReleaseRecords(dynamic_array<CulledLight>& lights)
{
    for (CulledLight& record : lights)
        if (record.light != nullptr)
            record.light->Release();
    lights.clear();
}

// The sphere is centred on the light's position for each type. For a spot that is the apex, so its
// radius is the range scaled by the light's own factor rather than a sphere fitted around the
// middle of the cone.
LightSphere CalculateLightSphere(const LightData& light)
{
    LightSphere sphere;
    sphere.center = light.localToWorld.GetPosition();
    if (light.type == kLightSpot)
        sphere.radius = light.range * light.spotBoundingSphereFactor;
    else if (light.type == kLightArea)
        sphere.radius = light.areaSize;
    else
        sphere.radius = light.range;
    return sphere;
}

float GetLightRange(const LightData& light)
{
    return light.type == kLightArea ? light.areaSize : light.range;
}

// Apex, then the far corners (-,-), (+,-), (+,+), (-,+) of (right, up).
void CalculateSpotLightCorners(const LightData& light, Vector3f corners[5])
{
    const Vector3f position = light.localToWorld.GetPosition();
    const Vector3f right = light.localToWorld.GetAxisX();
    const Vector3f up = light.localToWorld.GetAxisY();
    const Vector3f forward = light.localToWorld.GetAxisZ();
    // Half the side of the square at the far end: range times the tangent of the half angle. With
    // range 10 and a cotangent of 2 the half side is 5, so the far square is 10 wide.
    const float half = light.range / light.cotanHalfSpotAngle;
    const Vector3f end = position + forward * light.range;
    corners[0] = position;
    corners[1] = end - right * half - up * half;
    corners[2] = end + right * half - up * half;
    corners[3] = end + right * half + up * half;
    corners[4] = end - right * half + up * half;
}

void ClearRects(Rectf* rects)
{
    rects[0] = Rectf();
    rects[1] = Rectf();
}
} // namespace

// Returns 0 for a light with no baked index, 1 for a baked light in mixed mode and 2 for any other
// baked light or an area light. IsLightUsable turns away the lights that would give 2, so gathered
// lights carry 0 or 1. SetupLocalCulledLight treats 1 specially.
int32_t CalculateLightBakeState(const LightData& light)
{
    if (light.type == kLightArea)
        return 2;
    if (light.bakedIndex < 0)
        return 0;
    return light.lightmappingMode == kLightmappingMixed ? 1 : 2;
}

// Goes through the assignment so the references are counted in one place. The array starts empty,
// so the release step there finds nothing to do.
CulledLightSet::CulledLightSet(const CulledLightSet& other)
{
    *this = other;
}

CulledLightSet& CulledLightSet::operator=(const CulledLightSet& other)
{
    // Without this test a self-assignment would release and clear the very records it is about to
    // copy.
    if (this == &other)
        return *this;
    // The old references go first. A light held by both sets survives this, because the other set
    // still has its own reference.
    ReleaseRecords(lights);
    lights = other.lights;
    // Copying the array copies bare pointers, so each copied record needs a reference of its own;
    // otherwise both sets would later release the same one.
    for (CulledLight& record : lights)
        TakeReference(record.light);
    hasMainLight = other.hasMainLight;
    directionalCount = other.directionalCount;
    visibleSpotCount = other.visibleSpotCount;
    visiblePointCount = other.visiblePointCount;
    offScreenSpotCount = other.offScreenSpotCount;
    offScreenPointCount = other.offScreenPointCount;
    anyDirectionalShadows = other.anyDirectionalShadows;
    return *this;
}

CulledLightSet::~CulledLightSet()
{
    ReleaseRecords(lights);
}

// Returns the set to its empty state so that it can be filled again. AddDirectionalCulledLights
// relies on that, because it takes the array's size as the directional count.
void CulledLightSet::Clear()
{
    ReleaseRecords(lights);
    hasMainLight = 0;
    directionalCount = 0;
    visibleSpotCount = 0;
    visiblePointCount = 0;
    offScreenSpotCount = 0;
    offScreenPointCount = 0;
    anyDirectionalShadows = 0;
}

LightList::LightList()
{
    // The head is a sentinel in a circular list, and an empty list is the head linked to itself.
    // Add and Remove therefore need no special case for the first or last entry.
    m_Head.prev = &m_Head;
    m_Head.next = &m_Head;
}

LightList::~LightList()
{
    // Entries belong to their lights; unlink them so none points here.
    while (!IsEmpty())
        Remove(*m_Head.next);
}

// Appends at the tail, so iteration follows the order of adding. An entry that is already linked
// is moved to the end rather than linked twice.
void LightList::Add(LightListEntry& entry)
{
    // A non-null next pointer is the sign of a linked entry. Remove touches just the entry's
    // neighbours, so this also takes the entry out of a different list.
    if (entry.next != nullptr)
        Remove(entry);
    entry.prev = m_Head.prev;
    entry.next = &m_Head;
    m_Head.prev->next = &entry;
    m_Head.prev = &entry;
}

// Works from the entry's own links and never looks at the head. Removing an entry that is not
// linked does nothing.
void LightList::Remove(LightListEntry& entry)
{
    if (entry.next == nullptr)
        return;
    entry.prev->next = entry.next;
    entry.next->prev = entry.prev;
    // Both links must go back to null: Add and Remove read a null next as "not in a list", and a
    // stale pointer would make them write into former neighbours.
    entry.prev = nullptr;
    entry.next = nullptr;
}

// Counts by walking the whole list, so the cost grows with the number of lights.
int32_t LightList::GetCount() const
{
    int32_t count = 0;
    for (const LightListEntry* entry = First(); entry != nullptr; entry = Next(entry))
        ++count;
    return count;
}

// Picks the main light among the directional ones in the list and returns its component, or null
// when there is no candidate. Entries without data are filtered out first because FindMainLight
// dereferences the data unchecked.
Object* LightList::FindMainLightOfScene(bool onlyUsable) const
{
    dynamic_array<const LightListEntry*> directional(MemLabel::TempAlloc);
    for (const LightListEntry* entry = First(); entry != nullptr; entry = Next(entry))
    {
        if (entry->data == nullptr || entry->data->type != kLightDirectional)
            continue;
        // A mask with all bits set lets any layer match, so the layer test inside fails just for a
        // light whose own culling mask is zero.
        if (onlyUsable && !IsLightUsable(*entry->data, 0xFFFFFFFFu))
            continue;
        directional.push_back(entry);
    }
    const int32_t main = FindMainLight(directional.data(), int32_t(directional.size()));
    return main >= 0 ? directional[main]->component : nullptr;
}

// Calling this again while a list exists keeps that list and its entries.
void CreateLightList()
{
    if (s_LightList == nullptr)
        s_LightList = new LightList();
}

void DestroyLightList()
{
    delete s_LightList;
    // Resetting the pointer lets CreateLightList build a new list later and makes
    // GatherLightsForCulling return early in the meantime.
    s_LightList = nullptr;
}

LightList* GetLightList()
{
    return s_LightList;
}

// Decides whether a light takes part in culling at all. The thresholds also keep degenerate
// volumes out of the later steps: a spot needs a range and an angle of at least 0.001, and a point
// light a range of at least 1e-8.
bool IsLightUsable(const LightData& light, uint32_t layerMask)
{
    if (light.type == kLightArea)
        return false;
    // A baked light stays in use just when its mode is mixed; with any other mode its baked index
    // is enough to exclude it.
    if (light.bakedIndex >= 0 && light.lightmappingMode != kLightmappingMixed)
        return false;
    if ((light.cullingMask & layerMask) == 0)
        return false;
    if (light.intensity < 0.001f)
        return false;
    if (light.type == kLightSpot && (light.range < 0.001f || light.spotAngle < 0.001f))
        return false;
    if (light.type == kLightPoint && light.range < 1e-8f)
        return false;
    return true;
}

// Appends to the four arrays without clearing them, so the caller passes them in empty. With no
// light list they are left as they were.
void GatherLightsForCulling(dynamic_array<const LightListEntry*>& directional, dynamic_array<const LightListEntry*>& local,
                            dynamic_array<LightSphere>& spheres, dynamic_array<uint8_t>& shadowFlags, const ShadowCullData& cullData)
{
    const LightList* list = GetLightList();
    if (list == nullptr)
        return;
    for (const LightListEntry* entry = list->First(); entry != nullptr; entry = list->Next(entry))
    {
        const LightData* light = entry->data;
        if (light == nullptr || !IsLightUsable(*light, cullData.cullingMask))
            continue;
        if (light->type == kLightDirectional)
        {
            directional.push_back(entry);
        }
        else if (light->type == kLightSpot || light->type == kLightPoint)
        {
            // The three arrays grow together, so one index names the same light in each of them.
            // The cull job and AddLocalCulledLights depend on that, so a push must not be skipped
            // for just one of them.
            spheres.push_back(CalculateLightSphere(*light));
            local.push_back(entry);
            shadowFlags.push_back(light->shadowType != 0 ? 1 : 0);
        }
        else
        {
            ErrorStringObject("Unsupported light type", entry->instanceID);
        }
    }
}

// Returns the index of the highest score, or -1 when the list is empty or each light is marked not
// important. Every entry passed in must have data.
int32_t FindMainLight(const LightListEntry* const* lights, int32_t count)
{
    // Starting below zero lets a light of brightness 0 still win when nothing brighter is there.
    float best = -1.0f;
    int32_t bestIndex = -1;
    for (int32_t i = 0; i < count; ++i)
    {
        const LightData& light = *lights[i]->data;
        if (light.renderMode == kLightRenderModeNotImportant)
            continue;
        float score = light.GetBrightness();
        // Casting shadows outweighs a good deal of brightness: a shadowed light of brightness 1
        // scores 16 and beats an unshadowed one of brightness 10.
        if (light.shadowType != 0)
            score *= 16.0f;
        // The strict comparison keeps the earlier light on a tie, so the choice depends on the
        // order of the list.
        if (score > best)
        {
            best = score;
            bestIndex = i;
        }
    }
    return bestIndex;
}

void SetupDirectionalCulledLight(const LightListEntry& entry, CulledLight& record)
{
    const LightData& light = *entry.data;
    // Resets fields left over in the slot. The record must not hold a light yet, because
    // overwriting its pointer releases nothing.
    record = CulledLight();
    record.light = entry.data;
    TakeReference(entry.data);
    record.shadowsActive = 1;
    record.onScreen = 1;
    record.shadowMapSlot = -1;
    record.bakeState = CalculateLightBakeState(light);
    const float infinity = std::numeric_limits<float>::infinity();
    // A directional light has no position that bounds it, so its box reaches infinitely far, and
    // its rectangles cover the full screen for both eyes.
    record.boundsExtents = Vector3f(infinity, infinity, infinity);
    record.screenRects[0] = Rectf(0.0f, 0.0f, 1.0f, 1.0f);
    record.screenRects[1] = Rectf(0.0f, 0.0f, 1.0f, 1.0f);
    record.cullingMask = light.cullingMask;
    record.hasCookie = light.hasCookie;
    record.cookie = light.cookie;
    record.renderMode = light.renderMode;
    record.type = light.type;
    record.brightness = light.GetBrightness();
    record.offScreen = 0;
    record.fade = 1.0f;
}

// Expects an empty set: the main light then becomes record 0 and the size of the array at the end
// is the number of directional lights. The others follow in their list order.
void AddDirectionalCulledLights(const LightListEntry* const* lights, int32_t count, CulledLightSet& set)
{
    // Cleared first and then raised by any light with shadows, the main one included, so a value
    // from an earlier fill does not linger.
    set.anyDirectionalShadows = 0;
    const int32_t main = FindMainLight(lights, count);
    if (main >= 0)
    {
        SetupDirectionalCulledLight(*lights[main], *set.lights.emplace_back());
        if (lights[main]->data->shadowType != 0)
            set.anyDirectionalShadows = 1;
    }
    for (int32_t i = 0; i < count; ++i)
    {
        // The main light already has its record at the front; without this skip it would be added
        // a second time with a second reference.
        if (i == main)
            continue;
        if (lights[i]->data->shadowType != 0)
            set.anyDirectionalShadows = 1;
        SetupDirectionalCulledLight(*lights[i], *set.lights.emplace_back());
    }
    // Tells readers of the set whether the first record is a chosen main light. It stays 0 when
    // FindMainLight rejects all the lights, although their records are still added.
    set.hasMainLight = main >= 0 ? 1 : 0;
    set.directionalCount = int64_t(set.lights.size());
}

LightCullOutput::LightCullOutput() = default;

// Sizes all outputs for the worst case, in which every light lands in one list. This lets each job
// block write to its own range without growing anything.
void LightCullOutput::Resize(int32_t count)
{
    visibleIndices.resize_uninitialized(size_t(count));
    offScreenIndices.resize_uninitialized(size_t(count));
    offScreenFades.resize_uninitialized(size_t(count));
    // Each light owns two neighbouring rectangles, one per eye, at index times 2 plus the eye:
    // light 3 uses rectangles 6 and 7.
    screenRects.resize_initialized(size_t(count) * 2, Rectf());
    eyeMasks.resize_initialized(size_t(count), 0u);
    // The lists are views onto the arrays above, so they have to be rebuilt after each resize,
    // which may move the storage. They start at size 0 and are filled by the cull.
    visible = IndexList{visibleIndices.data(), 0, count};
    offScreen = IndexList{offScreenIndices.data(), 0, count};
}

namespace
{
// Works as the neutral element of the maximum taken over the negative distances: any real distance
// behind a plane is greater than it.
constexpr float kNoPlaneBehind = -std::numeric_limits<float>::infinity();

// PointDistanceBehindPlanes of each sphere's centre, four spheres at a time
// in the same operations lane by lane, so each result is the one that
// function gives.
void DistancesBehindPlanes(const LightSphere* spheres, int32_t count, const Plane* planes, int32_t planeCount, float* outside)
{
    // Shared by both loops: the vector loop takes whole groups of four and the scalar loop the
    // rest. With 10 spheres the first handles 8 and the second 2.
    int32_t i = 0;
#if KORVA_SIMD_HAS_SSE
    __m128 normals[kMaxCullingPlanes][4];
    for (int32_t p = 0; p < planeCount; ++p)
    {
        normals[p][0] = _mm_set1_ps(planes[p].normal.x);
        normals[p][1] = _mm_set1_ps(planes[p].normal.y);
        normals[p][2] = _mm_set1_ps(planes[p].normal.z);
        normals[p][3] = _mm_set1_ps(planes[p].distance);
    }
    const __m128 none = _mm_set1_ps(kNoPlaneBehind);
    const __m128 zero = _mm_setzero_ps();
    // Each load in the loop reads four floats beginning at center.x, so LightSphere must keep its
    // radius directly behind the three centre floats.
    for (; i + 4 <= count; i += 4)
    {
        // The four centres transposed into x, y and z rows (radii in the fourth).
        __m128 x = _mm_loadu_ps(&spheres[i].center.x);
        __m128 y = _mm_loadu_ps(&spheres[i + 1].center.x);
        __m128 z = _mm_loadu_ps(&spheres[i + 2].center.x);
        __m128 radii = _mm_loadu_ps(&spheres[i + 3].center.x);
        _MM_TRANSPOSE4_PS(x, y, z, radii);
        __m128 leastBehind = none;
        for (int32_t p = 0; p < planeCount; ++p)
        {
            const __m128* plane = normals[p];
            const __m128 distance =
                _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(plane[0], x), _mm_mul_ps(plane[1], y)), _mm_mul_ps(plane[2], z)), plane[3]);
            const __m128 negative = _mm_cmplt_ps(distance, zero);
            // Lanes in front of the plane, or exactly on it, take the neutral value and so cannot
            // win the maximum. Distances of 5, -3 and -1 become minus infinity, -3 and -1; the
            // maximum is -1, which is written as 1.
            const __m128 behind = _mm_or_ps(_mm_and_ps(negative, distance), _mm_andnot_ps(negative, none));
            // max(behind, least) is least < behind ? behind : least, as std::max(least, behind).
            leastBehind = _mm_max_ps(behind, leastBehind);
        }
        // The negated least distance behind, or 0 where no plane has the centre behind it.
        const __m128 found = _mm_cmpneq_ps(leastBehind, none);
        // Flipping the sign bit negates the result. The mask is needed because a centre with no
        // plane behind it would otherwise turn from minus infinity into plus infinity instead of
        // 0.
        _mm_storeu_ps(outside + i, _mm_and_ps(found, _mm_xor_ps(leastBehind, _mm_set1_ps(-0.0f))));
    }
#endif
    for (; i < count; ++i)
        outside[i] = PointDistanceBehindPlanes(spheres[i].center, planes, planeCount);
}

// Where a point light's cube of half size range lies against the camera's
// near plane pushed forward by the tolerance: 1 with every corner in front, 0
// with every corner behind, -1 across it. nearDistance is n . (camera position
// + projection near x n).
int32_t PointLightCubeSide(const ShadowCullData& cullData, float nearDistance, const Vector3f& position, float range)
{
    // CalculateLightScreenRects builds the same pushed plane for its clipping. The two formulas
    // have to stay alike, or a cube judged to be across the plane here could be judged differently
    // there.
    const Vector3f& n = cullData.viewDirection;
    Plane clip;
    clip.normal = n;
    // With a range of 10 and a near distance of 0.3 the push is 0.0001 * 10.3, or 0.00103, so the
    // plane lies at 0.30103 along the view direction.
    clip.distance = -(nearDistance + 0.0001f * (range + std::fabs(nearDistance)));
    // The cube's nearest and farthest corners along the view direction.
    const float centre = clip.GetDistanceToPoint(position);
    // How far the cube extends from its centre along the view direction. For range 10 and a view
    // along one axis this is 10; for the direction (0.6, 0, 0.8) it is 14, as a corner then points
    // more towards the camera.
    const float reach = range * (std::fabs(n.x) + std::fabs(n.y) + std::fabs(n.z));
    // A cube that just touches the plane counts as in front, matching the "at least zero" test
    // used for single corners in ClipLightVolume.
    return centre - reach >= 0.0f ? 1 : (centre + reach < 0.0f ? 0 : -1);
}

// Offset of the near plane along the view direction, measured from the world origin. A camera at z
// = 5 looking along +z with a near distance of 0.3 gives 5.3.
float CameraNearDistance(const ShadowCullData& cullData)
{
    const Vector3f& n = cullData.viewDirection;
    return Dot(n, cullData.position + n * cullData.projectionNear);
}

// The empty rectangle of each eye the camera renders.
void ClearEyeRects(const ShadowCullData& cullData, Rectf* rects)
{
    rects[0] = Rectf();
    if (cullData.stereo != 0)
        rects[1] = Rectf();
}

// The eye's rectangle from the projected extremes, clamped to the screen;
// the eye's bit is set when it is not empty.
void WriteScreenRect(float minX, float minY, float maxX, float maxY, int32_t eye, Rectf* rects, uint32_t& eyeMask)
{
    // Clamping comes before the emptiness test, so a light beyond the edge fails it: extremes of
    // 1.2 and 1.5 become 1.2 and 1. The infinite extremes of an empty point set end the same way.
    minX = std::max(minX, -1.0f);
    minY = std::max(minY, -1.0f);
    maxX = std::min(maxX, 1.0f);
    maxY = std::min(maxY, 1.0f);
    if (maxX > minX && maxY > minY)
    {
        // Maps the range -1 to 1 onto 0 to 1. Extremes of -0.5 and 3 are clamped to -0.5 and 1 and
        // give x = 0.25 and width 0.75.
        rects[eye] = Rectf((minX + 1.0f) * 0.5f, (minY + 1.0f) * 0.5f, (maxX - minX) * 0.5f, (maxY - minY) * 0.5f);
        // Bits are only ever added here, so the caller has to zero the mask before the first eye
        // is written.
        eyeMask |= 1u << eye;
    }
    else
    {
        rects[eye] = Rectf();
    }
}

// One eye's rectangle of a point light whose cube lies wholly in front of the
// near plane: the cube's corners in clip space are the centre's plus or minus
// the range along each axis's column; points with |w| at most 1e-7 count as
// the origin.
void PointLightScreenRect(const Matrix4x4f& worldToClip, const Vector3f& p, float range, int32_t eye, Rectf* rects, uint32_t& eyeMask)
{
    // The matrix is stored column by column, so m[0], m[4], m[8] and m[12] form the x row. The z
    // row is not needed for a screen rectangle and is left out.
    const float* m = worldToClip.GetPtr();
    const float cx = m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12];
    const float cy = m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13];
    const float cw = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
    const float axes[3][3] = {{m[0] * range, m[1] * range, m[3] * range},
                              {m[4] * range, m[5] * range, m[7] * range},
                              {m[8] * range, m[9] * range, m[11] * range}};
    float minX = std::numeric_limits<float>::infinity();
    float minY = std::numeric_limits<float>::infinity();
    float maxX = -std::numeric_limits<float>::infinity();
    float maxY = -std::numeric_limits<float>::infinity();
    for (int32_t i = 0; i < 8; ++i)
    {
        float x = cx;
        float y = cy;
        float w = cw;
        for (int32_t axis = 0; axis < 3; ++axis)
        {
            // The three bits of i choose the side on each axis, so i = 5 is the corner at +x, -y
            // and +z. Adding ready-made columns replaces a full matrix product per corner.
            const bool high = (i & (1 << axis)) != 0;
            x = high ? x + axes[axis][0] : x - axes[axis][0];
            y = high ? y + axes[axis][1] : y - axes[axis][1];
            w = high ? w + axes[axis][2] : w - axes[axis][2];
        }
        // Dividing by a negative w would mirror a corner that lies behind the camera, which is why
        // the cube has to be wholly in front of the near plane.
        const float inverse = std::fabs(w) > 1e-7f ? 1.0f / w : 0.0f;
        minX = std::min(minX, x * inverse);
        minY = std::min(minY, y * inverse);
        maxX = std::max(maxX, x * inverse);
        maxY = std::max(maxY, y * inverse);
    }
    WriteScreenRect(minX, minY, maxX, maxY, eye, rects, eyeMask);
}

// PointLightScreenRect for four lights at once, lane by lane in the same
// operations.
void PointLightScreenRects4(const Matrix4x4f& worldToClip, const Vector3f* positions, const float* ranges, int32_t eye, Rectf* const* rects,
                            uint32_t* const* eyeMasks)
{
#if KORVA_SIMD_HAS_SSE
    const float* m = worldToClip.GetPtr();
    const __m128 px = _mm_setr_ps(positions[0].x, positions[1].x, positions[2].x, positions[3].x);
    const __m128 py = _mm_setr_ps(positions[0].y, positions[1].y, positions[2].y, positions[3].y);
    const __m128 pz = _mm_setr_ps(positions[0].z, positions[1].z, positions[2].z, positions[3].z);
    const __m128 range = _mm_loadu_ps(ranges);
    // One row of the matrix applied to the four positions at once. It is called for rows 0, 1 and
    // 3, the clip x, y and w.
    auto row = [&](int32_t r)
    {
        return _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_set1_ps(m[r]), px), _mm_mul_ps(_mm_set1_ps(m[4 + r]), py)),
                                     _mm_mul_ps(_mm_set1_ps(m[8 + r]), pz)),
                          _mm_set1_ps(m[12 + r]));
    };
    const __m128 centre[3] = {row(0), row(1), row(3)};
    __m128 axes[3][3];
    for (int32_t axis = 0; axis < 3; ++axis)
    {
        axes[axis][0] = _mm_mul_ps(_mm_set1_ps(m[axis * 4 + 0]), range);
        axes[axis][1] = _mm_mul_ps(_mm_set1_ps(m[axis * 4 + 1]), range);
        axes[axis][2] = _mm_mul_ps(_mm_set1_ps(m[axis * 4 + 3]), range);
    }
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 epsilon = _mm_set1_ps(1e-7f);
    const __m128 signBit = _mm_set1_ps(-0.0f);
    __m128 minX = _mm_set1_ps(std::numeric_limits<float>::infinity());
    __m128 minY = minX;
    __m128 maxX = _mm_set1_ps(-std::numeric_limits<float>::infinity());
    __m128 maxY = maxX;
    for (int32_t i = 0; i < 8; ++i)
    {
        __m128 c[3] = {centre[0], centre[1], centre[2]};
        for (int32_t axis = 0; axis < 3; ++axis)
            for (int32_t k = 0; k < 3; ++k)
                c[k] = (i & (1 << axis)) != 0 ? _mm_add_ps(c[k], axes[axis][k]) : _mm_sub_ps(c[k], axes[axis][k]);
        // The division runs on 1 in the lanes that take 0 instead.
        const __m128 finite = _mm_cmpgt_ps(_mm_andnot_ps(signBit, c[2]), epsilon);
        // Puts 1 into the lanes whose w is too small, which avoids dividing by zero there; the
        // mask on the next line then turns their inverse into 0.
        const __m128 w = _mm_or_ps(_mm_and_ps(finite, c[2]), _mm_andnot_ps(finite, one));
        const __m128 inverse = _mm_and_ps(finite, _mm_div_ps(one, w));
        const __m128 x = _mm_mul_ps(c[0], inverse);
        const __m128 y = _mm_mul_ps(c[1], inverse);
        // min(x, least) is x < least ? x : least, as std::min(least, x); max likewise.
        minX = _mm_min_ps(x, minX);
        minY = _mm_min_ps(y, minY);
        maxX = _mm_max_ps(x, maxX);
        maxY = _mm_max_ps(y, maxY);
    }
    // WriteScreenRect lane by lane: max(least, -1) is -1 < least ? least : -1,
    // as std::max(least, -1.0f); min likewise.
    minX = _mm_max_ps(minX, _mm_set1_ps(-1.0f));
    minY = _mm_max_ps(minY, _mm_set1_ps(-1.0f));
    maxX = _mm_min_ps(maxX, one);
    maxY = _mm_min_ps(maxY, one);
    // One bit per light whose rectangle has both a width and a height. A value of binary 0101
    // means lights 0 and 2 get a rectangle and lights 1 and 3 an empty one.
    const int32_t shown = _mm_movemask_ps(_mm_and_ps(_mm_cmpgt_ps(maxX, minX), _mm_cmpgt_ps(maxY, minY)));
    const __m128 half = _mm_set1_ps(0.5f);
    float fields[4][4];
    _mm_storeu_ps(fields[0], _mm_mul_ps(_mm_add_ps(minX, one), half));
    _mm_storeu_ps(fields[1], _mm_mul_ps(_mm_add_ps(minY, one), half));
    _mm_storeu_ps(fields[2], _mm_mul_ps(_mm_sub_ps(maxX, minX), half));
    _mm_storeu_ps(fields[3], _mm_mul_ps(_mm_sub_ps(maxY, minY), half));
    // The four lights need not be neighbours in the output, so each lane is written through its
    // own rectangle and mask pointers.
    for (int32_t l = 0; l < 4; ++l)
    {
        if ((shown & (1 << l)) != 0)
        {
            rects[l][eye] = Rectf(fields[0][l], fields[1][l], fields[2][l], fields[3][l]);
            *eyeMasks[l] |= 1u << eye;
        }
        else
        {
            rects[l][eye] = Rectf();
        }
    }
#else
    for (int32_t l = 0; l < 4; ++l)
        PointLightScreenRect(worldToClip, positions[l], ranges[l], eye, rects[l], *eyeMasks[l]);
#endif
}

// Moves each block's visible and off-screen lights up behind the last block's.
void CombineLightCullBlocks(LightCullJobData& data)
{
    // By now a block's rangeSize holds its number of visible lights, while startIndex is still
    // where its range began. Blocks starting at 0 and 64 with 10 and 5 visible lights end up as
    // entries 0 to 9 and 10 to 14. Blocks must be taken in ascending order, so that the write
    // position never runs ahead of entries still to be read.
    int32_t visible = 0;
    for (int32_t b = 0; b < data.blockCount; ++b)
    {
        const BlockRange& block = data.blocks[b];
        std::copy(data.visible->indices + block.startIndex, data.visible->indices + block.startIndex + block.rangeSize,
                  data.visible->indices + visible);
        visible += int32_t(block.rangeSize);
    }
    int32_t offScreen = 0;
    for (int32_t b = 0; b < data.blockCount; ++b)
    {
        const uint32_t start = data.blocks[b].startIndex;
        const int32_t count = data.offScreenCounts[b];
        // An index and its fade sit at the same place in two arrays, so both are moved by the same
        // amount.
        std::copy(data.offScreen->indices + start, data.offScreen->indices + start + count, data.offScreen->indices + offScreen);
        std::copy(data.offScreenFades + start, data.offScreenFades + start + count, data.offScreenFades + offScreen);
        offScreen += count;
    }
    data.visible->size = visible;
    data.offScreen->size = offScreen;
}

// The planes are copied, but the spheres, flags, lights, camera data and output are held by
// pointer. They have to stay alive, and the output arrays must not be resized, until the cull is
// finished.
void InitLightCullJobData(LightCullJobData& data, const CullingParameters& parameters, const LightSphere* spheres, int32_t count,
                          const uint8_t* shadowFlags, const LightListEntry* const* localLights, const ShadowCullData& cullData,
                          LightCullOutput& output)
{
    // The limit protects the fixed-size plane arrays here and in DistancesBehindPlanes; planes
    // beyond it are ignored.
    data.planeCount = std::min(parameters.planeCount, kMaxCullingPlanes);
    std::copy(parameters.planes, parameters.planes + data.planeCount, data.planes);
    data.spheres = spheres;
    data.sphereCount = count;
    data.shadowFlags = shadowFlags;
    data.localLights = localLights;
    data.cullData = &cullData;
    data.visible = &output.visible;
    data.offScreen = &output.offScreen;
    data.offScreenFades = output.offScreenFades.data();
    data.screenRects = output.screenRects.data();
    data.eyeMasks = output.eyeMasks.data();
}
} // namespace

void ScheduleCullLightsJob(JobFence& fence, const CullingParameters& parameters, const LightSphere* spheres, int32_t count,
                           const uint8_t* shadowFlags, const LightListEntry* const* localLights, const ShadowCullData& cullData,
                           LightCullOutput& output)
{
    // Has to come before the job data is set up, which stores raw pointers into these arrays.
    output.Resize(count);
    // With no lights the fence is left untouched and both lists keep size 0.
    if (count == 0)
        return;
    // The caller waits at once: a cull no second worker would share runs
    // here as one block, sparing the hand-off to the job queue and back.
    if (count <= kMaxInlineCulledLights || GetJobQueueThreadCount() < 2)
    {
        // The data can live on the stack because all the work is done before this branch returns.
        // For the same reason it calls the combine helper directly and not CullLightsCombineJob,
        // which would delete it.
        LightCullJobData data;
        InitLightCullJobData(data, parameters, spheres, count, shadowFlags, localLights, cullData, output);
        data.blockCount = SplitRangeIntoBlocks(data.blocks, count, 1);
        CullLightsJob(&data, 0);
        CombineLightCullBlocks(data);
        return;
    }
    // Scheduled jobs outlive this call, so their data is allocated. CullLightsCombineJob frees it
    // after the last block.
    LightCullJobData* data = KORVA_NEW(LightCullJobData, MemLabel::TempJobAlloc);
    InitLightCullJobData(*data, parameters, spheres, count, shadowFlags, localLights, cullData, output);
    data->blockCount = ConfigureBlockRangesWithMinIndicesPerJob(data->blocks, count, kMinLightsPerCullJob);
    ScheduleJobForEach(fence, CullLightsJob, data, data->blockCount, CullLightsCombineJob);
}

// Handles one block of lights: classifies the spheres, then computes rectangles for the visible
// ones. Each block writes just to its own range of the shared arrays, or to elements of lights
// within that range, so blocks can run side by side without locks.
void CullLightsJob(void* jobData, unsigned blockIndex)
{
    LightCullJobData& data = *static_cast<LightCullJobData*>(jobData);
    BlockRange& block = data.blocks[blockIndex];
    const uint32_t start = block.startIndex;
    const uint32_t end = start + block.rangeSize;
    int32_t* visible = data.visible->indices + start;
    int32_t* offScreen = data.offScreen->indices + start;
    float* fades = data.offScreenFades + start;
    uint32_t visibleCount = 0;
    int32_t offScreenCount = 0;
    // Visible, off screen with its fade, or dropped.
    auto classify = [&](uint32_t i, float outside)
    {
        const LightSphere& sphere = data.spheres[i];
        // Cleared for every light, including dropped ones, because the rectangle functions for
        // point lights merely add bits.
        data.eyeMasks[i] = 0;
        // With radius 10, a centre 9 outside is visible, 15 outside is off screen and 20 outside
        // is dropped. A radius of 0 with a centre 0 outside fails both tests and is dropped too.
        if (sphere.radius > outside)
        {
            visible[visibleCount++] = int32_t(i);
        }
        else if (outside < 2.0f * sphere.radius)
        {
            offScreen[offScreenCount] = int32_t(i);
            // Falls from 1 where the sphere just touches the boundary to 0 one radius further out:
            // radius 10 and 15 outside give 0.5. The two tests above let only positive radii get
            // here, so the division is never by zero.
            fades[offScreenCount] = 1.0f - (outside - sphere.radius) / sphere.radius;
            ++offScreenCount;
        }
    };
    // Limits the distance buffer to a fixed array on the stack, whatever the size of the block.
    constexpr uint32_t kChunk = 64;
    for (uint32_t first = start; first < end; first += kChunk)
    {
        const uint32_t count = std::min(kChunk, end - first);
        float outside[kChunk];
        DistancesBehindPlanes(data.spheres + first, int32_t(count), data.planes, data.planeCount, outside);
        for (uint32_t k = 0; k < count; ++k)
            classify(first + k, outside[k]);
    }

    // The visible lights' rectangles: point lights wholly in front of the
    // near plane four at a time, the rest one by one.
    const ShadowCullData& cullData = *data.cullData;
    const float nearDistance = CameraNearDistance(cullData);
    const int32_t eyes = cullData.stereo != 0 ? 2 : 1;
    Vector3f positions[4];
    float ranges[4];
    Rectf* rects[4];
    uint32_t* masks[4];
    int32_t batched = 0;
    // Writes the waiting point lights for each eye and empties the batch. A batch of fewer than
    // four takes the scalar path, since the vector version reads all four slots.
    auto flush = [&]
    {
        for (int32_t eye = 0; eye < eyes; ++eye)
        {
            const Matrix4x4f& worldToClip = cullData.stereo != 0 ? cullData.eyeWorldToClip[eye] : cullData.worldToClip;
            if (batched == 4)
                PointLightScreenRects4(worldToClip, positions, ranges, eye, rects, masks);
            else
                for (int32_t b = 0; b < batched; ++b)
                    PointLightScreenRect(worldToClip, positions[b], ranges[b], eye, rects[b], *masks[b]);
        }
        batched = 0;
    };
    for (uint32_t v = 0; v < visibleCount; ++v)
    {
        const int32_t index = visible[v];
        const LightData& light = *data.localLights[index]->data;
        if (light.type == kLightPoint)
        {
            const Vector3f position = light.localToWorld.GetPosition();
            // Only a cube wholly in front can skip clipping. One that lies across or behind the
            // plane falls through to CalculateLightScreenRects, which handles both cases.
            if (PointLightCubeSide(cullData, nearDistance, position, light.range) == 1)
            {
                positions[batched] = position;
                ranges[batched] = light.range;
                rects[batched] = &data.screenRects[size_t(index) * 2];
                masks[batched] = &data.eyeMasks[index];
                if (++batched == 4)
                    flush();
                // The batch now owns this light; falling through would compute its rectangle
                // twice.
                continue;
            }
        }
        if (light.type == kLightSpot || light.type == kLightPoint)
            CalculateLightScreenRects(cullData, light, &data.screenRects[size_t(index) * 2], data.eyeMasks[index]);
    }
    // Up to three point lights can still be waiting here; without this call their masks would stay
    // 0 and they would be treated as off screen.
    flush();
    // From here on the field means the number of visible lights, which is what
    // CombineLightCullBlocks reads. It is changed last because the block's bounds came from it at
    // the start.
    block.rangeSize = visibleCount;
    data.offScreenCounts[blockIndex] = offScreenCount;
}

// Runs once after the blocks, closes the gaps between their results and frees the data that
// ScheduleCullLightsJob allocated.
void CullLightsCombineJob(void* jobData)
{
    LightCullJobData* data = static_cast<LightCullJobData*>(jobData);
    CombineLightCullBlocks(*data);
    KORVA_DELETE(data, MemLabel::TempJobAlloc);
}

namespace
{
// The extremes of the points projected through the matrix and divided by w,
// points with |w| at most 1e-7 counting as the origin; four points at a time
// in the same operations lane by lane. The extremes of a set do not depend on
// the order it is taken in: no NaN is ever taken, and +0 and -0 give the same
// rectangle.
void ProjectedExtremes(const Matrix4x4f& worldToClip, const float* xs, const float* ys, const float* zs, int32_t count, float& minX,
                       float& minY, float& maxX, float& maxY)
{
    const float* m = worldToClip.GetPtr();
    // With a count of 0 the extremes stay infinite and reversed, and WriteScreenRect turns them
    // into an empty rectangle.
    minX = std::numeric_limits<float>::infinity();
    minY = std::numeric_limits<float>::infinity();
    maxX = -std::numeric_limits<float>::infinity();
    maxY = -std::numeric_limits<float>::infinity();
    int32_t i = 0;
#if KORVA_SIMD_HAS_SSE
    if (count >= 4)
    {
        __m128 rows[3][4];
        const int32_t rowIndex[3] = {0, 1, 3};
        for (int32_t r = 0; r < 3; ++r)
            for (int32_t c = 0; c < 4; ++c)
                rows[r][c] = _mm_set1_ps(m[c * 4 + rowIndex[r]]);
        const __m128 epsilon = _mm_set1_ps(1e-7f);
        const __m128 signBit = _mm_set1_ps(-0.0f);
        const __m128 one = _mm_set1_ps(1.0f);
        __m128 lowX = _mm_set1_ps(minX), lowY = lowX, highX = _mm_set1_ps(maxX), highY = highX;
        for (; i + 4 <= count; i += 4)
        {
            const __m128 px = _mm_loadu_ps(xs + i), py = _mm_loadu_ps(ys + i), pz = _mm_loadu_ps(zs + i);
            __m128 row[3];
            for (int32_t r = 0; r < 3; ++r)
                row[r] = _mm_add_ps(
                    _mm_add_ps(_mm_add_ps(_mm_mul_ps(rows[r][0], px), _mm_mul_ps(rows[r][1], py)), _mm_mul_ps(rows[r][2], pz)), rows[r][3]);
            const __m128 finite = _mm_cmpgt_ps(_mm_andnot_ps(signBit, row[2]), epsilon);
            const __m128 w = _mm_or_ps(_mm_and_ps(finite, row[2]), _mm_andnot_ps(finite, one));
            // Divides directly, as the scalar loop below does, so that a point rounds alike in
            // either loop. PointLightScreenRect multiplies by the inverse instead.
            const __m128 x = _mm_and_ps(finite, _mm_div_ps(row[0], w));
            const __m128 y = _mm_and_ps(finite, _mm_div_ps(row[1], w));
            lowX = _mm_min_ps(x, lowX);
            lowY = _mm_min_ps(y, lowY);
            highX = _mm_max_ps(x, highX);
            highY = _mm_max_ps(y, highY);
        }
        float lanes[4][4];
        _mm_storeu_ps(lanes[0], lowX);
        _mm_storeu_ps(lanes[1], lowY);
        _mm_storeu_ps(lanes[2], highX);
        _mm_storeu_ps(lanes[3], highY);
        // Folds the four lanes into one value per side, from which the scalar loop carries on. A
        // spot's five corners take one vector step and one scalar step.
        for (int32_t l = 0; l < 4; ++l)
        {
            minX = std::min(minX, lanes[0][l]);
            minY = std::min(minY, lanes[1][l]);
            maxX = std::max(maxX, lanes[2][l]);
            maxY = std::max(maxY, lanes[3][l]);
        }
    }
#endif
    for (; i < count; ++i)
    {
        const float w = m[3] * xs[i] + m[7] * ys[i] + m[11] * zs[i] + m[15];
        float x = 0.0f;
        float y = 0.0f;
        if (std::fabs(w) > 1e-7f)
        {
            x = (m[0] * xs[i] + m[4] * ys[i] + m[8] * zs[i] + m[12]) / w;
            y = (m[1] * xs[i] + m[5] * ys[i] + m[9] * zs[i] + m[13]) / w;
        }
        minX = std::min(minX, x);
        minY = std::min(minY, y);
        maxX = std::max(maxX, x);
        maxY = std::max(maxY, y);
    }
}

// The points the faces of the light's volume keep when clipped by the plane,
// the pyramid's base and four sides or the cube's six faces: the corners in
// front of it and the crossing of each face's edge that crosses it. Every
// corner lies on a face, so those are the corners in front, each once; an
// edge's crossing is taken in each face's direction, as clipping the face
// gives it. Writes the points' coordinates to xs, ys and zs and returns their
// count (at most 8 + 24).
int32_t ClipLightVolume(const Vector3f* corners, bool spot, const Plane& clip, float xs[32], float ys[32], float zs[32])
{
    // Corner indices; a cube's corner i has the high side on x for bit 0, y
    // for bit 1, z for bit 2.
    static constexpr int32_t kPyramidFaces[5][4] = {{1, 2, 3, 4}, {0, 1, 2, -1}, {0, 2, 3, -1}, {0, 3, 4, -1}, {0, 4, 1, -1}};
    // Neighbouring indices in a face differ in exactly one bit, so each consecutive pair, the
    // wrap-around included, is a real edge of the cube. Reordering them would clip along
    // diagonals.
    static constexpr int32_t kBoxFaces[6][4] = {{0, 2, 6, 4}, {1, 5, 7, 3}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 6, 7, 5}};
    const int32_t cornerCount = spot ? 5 : 8;
    float distances[8];
    int32_t count = 0;
    for (int32_t i = 0; i < cornerCount; ++i)
    {
        distances[i] = clip.GetDistanceToPoint(corners[i]);
        if (distances[i] >= 0.0f)
        {
            xs[count] = corners[i].x;
            ys[count] = corners[i].y;
            zs[count++] = corners[i].z;
        }
    }
    const int32_t faceCount = spot ? 5 : 6;
    for (int32_t f = 0; f < faceCount; ++f)
    {
        const int32_t* indices = spot ? kPyramidFaces[f] : kBoxFaces[f];
        // A -1 in the fourth place marks a triangle, one of the pyramid's sides.
        const int32_t size = indices[3] < 0 ? 3 : 4;
        for (int32_t v = 0; v < size; ++v)
        {
            const int32_t a = indices[v];
            const int32_t b = indices[(v + 1) % size];
            // A corner exactly on the plane counts as in front, the same rule as for the corners
            // kept above. Each edge belongs to two faces and yields its crossing twice, which does
            // not change the extremes taken later.
            if ((distances[a] >= 0.0f) != (distances[b] >= 0.0f))
            {
                const Vector3f crossing = ClipEdgeCrossing(corners[a], corners[b], distances[a], distances[b], clip);
                xs[count] = crossing.x;
                ys[count] = crossing.y;
                zs[count++] = crossing.z;
            }
        }
    }
    return count;
}
} // namespace

// Writes one rectangle per rendered eye and sets that eye's bit when the rectangle is not empty.
// With a single eye the second rectangle is left as it was. The volume is clipped first because
// points behind the camera would project to mirrored positions.
void CalculateLightScreenRects(const ShadowCullData& cullData, const LightData& light, Rectf rects[2], uint32_t& eyeMask)
{
    const float range = GetLightRange(light);
    const bool spot = light.type == kLightSpot;
    const float nearDistance = CameraNearDistance(cullData);
    const int32_t eyes = cullData.stereo != 0 ? 2 : 1;
    // Reset here because WriteScreenRect only adds bits; the early returns for hidden volumes rely
    // on it staying 0.
    eyeMask = 0;

    // With every corner in front of the near plane no face is clipped, and
    // the corners alone bound the projection; with every corner behind it
    // every face is clipped away and the rectangles are empty.
    if (!spot)
    {
        const Vector3f position = light.localToWorld.GetPosition();
        const int32_t side = PointLightCubeSide(cullData, nearDistance, position, range);
        if (side == 1)
        {
            for (int32_t eye = 0; eye < eyes; ++eye)
                PointLightScreenRect(cullData.stereo != 0 ? cullData.eyeWorldToClip[eye] : cullData.worldToClip, position, range, eye,
                                     rects, eyeMask);
            return;
        }
        if (side == 0)
        {
            ClearEyeRects(cullData, rects);
            return;
        }
    }

    // The corners of the light's volume: a spot's pyramid (apex first), a
    // point's cube around its range.
    Vector3f corners[8];
    const int32_t cornerCount = spot ? 5 : 8;
    if (spot)
    {
        CalculateSpotLightCorners(light, corners);
    }
    else
    {
        const Vector3f p = light.localToWorld.GetPosition();
        const Vector3f lo = p - Vector3f(range, range, range);
        const Vector3f hi = p + Vector3f(range, range, range);
        for (int32_t i = 0; i < 8; ++i)
            corners[i] = Vector3f((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z);
    }

    // The near plane pushed forward by a tolerance that grows with the scene's scale.
    Plane clip;
    clip.normal = cullData.viewDirection;
    clip.distance = -(nearDistance + 0.0001f * (range + std::fabs(nearDistance)));
    // Only spots are counted, as a point light was already sorted by PointLightCubeSide. The count
    // separates a pyramid that is fully hidden, fully in front or in need of clipping.
    int32_t inFront = 0;
    if (spot)
    {
        for (int32_t i = 0; i < cornerCount; ++i)
            inFront += clip.GetDistanceToPoint(corners[i]) >= 0.0f ? 1 : 0;
        if (inFront == 0)
        {
            ClearEyeRects(cullData, rects);
            return;
        }
    }
    // A point light here lies across the plane.
    float xs[32], ys[32], zs[32];
    int32_t pointCount = cornerCount;
    if (!spot || inFront != cornerCount)
    {
        // Replaces the corner count, because clipping can yield more or fewer points than the
        // volume has corners.
        pointCount = ClipLightVolume(corners, spot, clip, xs, ys, zs);
    }
    else
    {
        for (int32_t i = 0; i < cornerCount; ++i)
        {
            xs[i] = corners[i].x;
            ys[i] = corners[i].y;
            zs[i] = corners[i].z;
        }
    }
    for (int32_t eye = 0; eye < eyes; ++eye)
    {
        float minX, minY, maxX, maxY;
        ProjectedExtremes(cullData.stereo != 0 ? cullData.eyeWorldToClip[eye] : cullData.worldToClip, xs, ys, zs, pointCount, minX, minY,
                          maxX, maxY);
        WriteScreenRect(minX, minY, maxX, maxY, eye, rects, eyeMask);
    }
}

// Fills one record for a spot or point light, takes a reference on the light and may then switch
// its shadows or its screen presence off. The tests at the end depend on the bounds and depths
// worked out before them, so their order matters.
void SetupLocalCulledLight(const Plane& cameraPlane, float farValue, const ShadowCullData& cullData, const LightListEntry& entry,
                           const LightSphere& sphere, const Rectf* rects, bool twoEyes, bool onScreen, bool shadowsPossible,
                           CulledLight& record, float fade)
{
    const LightData& light = *entry.data;
    // As with directional records, the slot must not hold a light yet, since nothing is released
    // here.
    record = CulledLight();
    record.light = entry.data;
    TakeReference(entry.data);
    record.shadowMapSlot = -1;
    record.onScreen = onScreen ? 1 : 0;
    record.twoEyes = twoEyes ? 1 : 0;
    if (rects != nullptr)
    {
        record.screenRects[0] = rects[0];
        if (twoEyes)
            record.screenRects[1] = rects[1];
    }
    record.fade = fade;
    record.sphere = sphere;
    record.position = light.localToWorld.GetPosition();
    record.range = GetLightRange(light);
    record.brightness = light.GetBrightness();
    record.offScreen = onScreen ? 0 : 1;
    record.bakeState = CalculateLightBakeState(light);
    record.cullingMask = light.cullingMask;
    record.hasCookie = light.hasCookie;
    record.cookie = light.cookie;
    record.renderMode = light.renderMode;
    record.type = light.type;

    // Depth of the sphere's centre along the view direction. The plane passed in goes through the
    // camera's position, so 0 is at the camera and not at the near plane.
    const float s = cameraPlane.GetDistanceToPoint(sphere.center);
    float nearest = s - sphere.radius;
    if (light.type != kLightSpot)
    {
        record.boundsCenter = sphere.center;
        record.boundsExtents = Vector3f(sphere.radius, sphere.radius, sphere.radius);
        // The sphere is widened by 1.27 for both plane tests. With depth 6, radius 5 and a near
        // clip of 0.3 the test value is 6 - 6.35 = -0.35, so the light counts as touching although
        // the sphere itself begins at depth 1.
        record.touchesNearPlane = (s - 1.27f * sphere.radius <= cullData.nearClip * 1.001f) ? 1 : 0;
        record.touchesFarPlane = (cullData.farClip * 0.999f <= s + 1.27f * sphere.radius) ? 1 : 0;
    }
    else
    {
        // A spot is measured by its pyramid's corners, which bound it more tightly than the sphere
        // around its apex.
        Vector3f corners[5];
        CalculateSpotLightCorners(light, corners);
        float minimum = std::numeric_limits<float>::infinity();
        float maximum = -std::numeric_limits<float>::infinity();
        Vector3f lo = corners[0];
        Vector3f hi = corners[0];
        for (const Vector3f& corner : corners)
        {
            const float d = cameraPlane.GetDistanceToPoint(corner);
            minimum = std::min(minimum, d);
            maximum = std::max(maximum, d);
            lo = Vector3f(std::min(lo.x, corner.x), std::min(lo.y, corner.y), std::min(lo.z, corner.z));
            hi = Vector3f(std::max(hi.x, corner.x), std::max(hi.y, corner.y), std::max(hi.z, corner.z));
        }
        record.touchesNearPlane = minimum <= cullData.nearClip * 1.001f ? 1 : 0;
        record.touchesFarPlane = cullData.farClip * 0.999f <= maximum ? 1 : 0;
        // Both values are lower bounds for the light's depth, so the larger one is closer to the
        // truth. A spot at depth 10 facing away with a sphere of radius 10 has a nearest depth of
        // 10, not 0.
        nearest = std::max(nearest, minimum);
        // A spot that begins beyond the far plane loses its rectangles, but its record stays in
        // the set and the caller still counts it.
        if (farValue < nearest)
        {
            record.onScreen = 0;
            ClearRects(record.screenRects);
        }
        record.boundsCenter = (lo + hi) * 0.5f;
        record.boundsExtents = (hi - lo) * 0.5f;
    }

    // Decided by depth alone at this point; the light's own shadowType plays no part.
    record.shadowsActive = (nearest < cullData.shadowDistance && shadowsPossible) ? 1 : 0;
    if (record.shadowsActive != 0 && cullData.useShadowCullSphere != 0)
    {
        // Two spheres overlap when their centres are no further apart than the sum of their radii:
        // 5 and 20 allow a distance of 25, compared as 625 to avoid a square root. The light's box
        // must also pass the six planes to keep its shadows.
        const float reach = sphere.radius + cullData.shadowCullRadius;
        const AABB bounds(record.boundsCenter, record.boundsExtents);
        if (SqrMagnitude(sphere.center - cullData.shadowCullCenter) > reach * reach ||
            !IntersectAABBPlanes(bounds, cullData.shadowCullPlanes, 6))
            record.shadowsActive = 0;
    }
    // A mixed baked light whose shadows are not active is taken off screen. This has to follow the
    // shadow tests above, because they can still clear shadowsActive.
    if (record.bakeState == 1 && record.shadowsActive == 0)
    {
        record.onScreen = 0;
        ClearRects(record.screenRects);
    }
}

// Appends the local lights after the directional ones, in the order visible spots, visible points,
// off-screen spots, off-screen points, so the counts in the set are enough to find each group. It
// adds to the off-screen list as it goes, so it should run once per cull.
void AddLocalCulledLights(CullResults& results, const LightListEntry* const* localLights, const LightSphere* spheres,
                          const IndexList& visible, float* offScreenFades, IndexList& offScreen, CulledLightSet& set, const Rectf* rects,
                          const uint32_t* eyeMasks)
{
    const ShadowCullData& cullData = *results.shadowCullData;
    Plane cameraPlane;
    cameraPlane.normal = cullData.viewDirection;
    // Puts the plane through the camera's position, which makes a distance to it the depth along
    // the view direction.
    cameraPlane.distance = -Dot(cullData.viewDirection, cullData.position);
    const float farValue = cullData.farClip;
    // When the shadow distance ends before the near plane, no local light can have active shadows.
    const bool shadowsPossible = cullData.nearClip < cullData.shadowDistance;
    const bool twoEyes = cullData.stereo != 0;

    int32_t visibleCounts[2] = {0, 0};
    const int32_t types[2] = {kLightSpot, kLightPoint};
    for (int32_t t = 0; t < 2; ++t)
    {
        for (int32_t i = 0; i < visible.size; ++i)
        {
            const int32_t index = visible.indices[i];
            if (localLights[index]->data->type != types[t])
                continue;
            // A sphere can pass the plane test while the light covers no part of any eye's screen.
            // Such a light has an empty mask and moves to the off-screen list.
            if (eyeMasks[index] != 0)
            {
                SetupLocalCulledLight(cameraPlane, farValue, cullData, *localLights[index], spheres[index], &rects[size_t(index) * 2],
                                      twoEyes, true, shadowsPossible, *set.lights.emplace_back(), 1.0f);
                ++visibleCounts[t];
            }
            else if (offScreen.size < offScreen.capacity)
            {
                offScreen.indices[offScreen.size] = index;
                // The light's sphere passed as visible, so it gets the full fade and not one
                // computed from a distance.
                offScreenFades[offScreen.size] = 1.0f;
                ++offScreen.size;
            }
        }
        // Invoked right after the visible lights of one type, with the count passed by pointer, so
        // the callback can still change the set or the count before the totals are stored below.
        GetGlobalCallbacks().localLightCulling.Invoke(&cameraPlane, &results, &set, &visibleCounts[t], types[t]);
    }
    set.visibleSpotCount = visibleCounts[0];
    set.visiblePointCount = visibleCounts[1];

    int64_t offScreenCounts[2] = {0, 0};
    const Rectf none[2];
    // Runs after both visible passes, because each of them may have added lights to the off-screen
    // list.
    for (int32_t t = 0; t < 2; ++t)
    {
        for (int32_t i = 0; i < offScreen.size; ++i)
        {
            const int32_t index = offScreen.indices[i];
            if (localLights[index]->data->type != types[t])
                continue;
            // Passes empty rectangles and a single eye, so the record covers no screen area. Its
            // shadows may still be active, since that test does not look at the rectangle.
            SetupLocalCulledLight(cameraPlane, farValue, cullData, *localLights[index], spheres[index], none, false, false, shadowsPossible,
                                  *set.lights.emplace_back(), offScreenFades[i]);
            ++offScreenCounts[t];
        }
    }
    set.offScreenSpotCount = offScreenCounts[0];
    set.offScreenPointCount = offScreenCounts[1];
}

void SetLightScissorRect(const Rectf rects[2], bool twoEyes, const Rectf& viewport, bool viewportRelative, GfxDevice& device)
{
    // No device here renders two eyes, so the current eye is always the first.
    const Rectf& rect = rects[0];
    (void)twoEyes;
    // Scales the 0 to 1 rectangle to the viewport's size: x = 0.25 and width 0.5 in a viewport 800
    // wide give 200 and 400.
    Rectf scaled(rect.x * viewport.width, rect.y * viewport.height, rect.width * viewport.width, rect.height * viewport.height);
    // Unless the device counts from the viewport's corner, the viewport's offset is added: with a
    // viewport starting at 100, the 200 above becomes 300.
    if (!viewportRelative)
    {
        scaled.x += viewport.x;
        scaled.y += viewport.y;
    }
    int32_t pixels[4];
    RectfToViewport(scaled, pixels);
    device.SetScissorRect(RectInt{pixels[0], pixels[1], pixels[2], pixels[3]});
}

// Sets or switches off the scissor from a stored state; the rectangle is ignored when the scissor
// is disabled.
void ApplyScissorState(bool enabled, const RectInt& rect, GfxDevice& device)
{
    if (enabled)
        device.SetScissorRect(rect);
    else
        device.DisableScissor();
}
