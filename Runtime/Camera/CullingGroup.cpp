/*
 * Tests the groups' bounding spheres against a camera's planes and distance thresholds on the job
 * workers, then reports the state bytes that changed. CullCullingGroups lays the spheres of the
 * groups end to end in one index range, and CullingGroupJob maps its slice of that range back to
 * the groups it overlaps. The jobs write only current states; once their fence is waited,
 * CollectEvents compares these with the previous states on the calling thread and hands the
 * differences to the dispatch function. A group can join the active list only between
 * CreateCullingGroupList and DestroyCullingGroupList.
 */
#include "Runtime/Camera/CullingGroup.h"

#include <algorithm>
#include <new>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/Sphere.h"
#include "Runtime/Jobs/BlockRange.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingLayer.h"
#include "Runtime/Transform/Transform.h"

namespace
{
dynamic_array<CullingGroup*>* s_CullingGroups = nullptr;

// The events pointer is the group's own event buffer, refilled by the next collection, so the
// receiver has to consume it during the call. A count of 0 is possible and is still passed on.
void DispatchToManaged(CullingGroup& /*group*/, ScriptingGCHandle managedGroup, const CullingGroupEvent* events, int32_t count)
{
    ScriptingMethodPtr method = GetCommonScriptingClasses().cullingGroupSendEvents;
    if (method.IsNull() || managedGroup == 0)
        return;
    // The handle may no longer lead to an object; the events are then dropped.
    ScriptingObjectPtr target = scripting_gchandle_get_target(managedGroup);
    if (target == nullptr)
        return;
    ScriptingInvocation invocation(method);
    invocation.AddObject(target);
    invocation.AddPointer(const_cast<CullingGroupEvent*>(events));
    invocation.AddInt(count);
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
}

CullingGroupEventDispatch s_Dispatch = DispatchToManaged;

// The values combine as bits: visibility 1 and distance 2 give 3, which is how CullCullingGroups
// composes a record's type.
enum CullingGroupJobType : int32_t
{
    kCullingGroupClearVisible = 0,
    kCullingGroupVisibility = 1,
    kCullingGroupDistance = 2,
    kCullingGroupBoth = 3,
};

// One group's part of a cull. The pointers are borrowed from the group, so its spheres, states and
// thresholds must not be replaced until the fence is waited.
struct CullingGroupJobRecord
{
    const Vector4f* spheres;
    uint8_t* states;
    int32_t count;
    // Position of the group's first sphere in the combined range: groups of 300 and 100 spheres
    // get 0 and 300.
    int32_t first;
    int32_t type;
    Vector3f reference;
    const float* thresholds;
    int32_t bandCount;
    uint8_t clearBeyondLastBand;
    // Another camera's cull: the group's own camera decides its visible bits.
    uint8_t keepVisible;
};

// Shared by the jobs of one cull and read only by them. It lives on the stack of
// CullCullingGroups, which waits for the jobs before returning.
struct CullingGroupJobData
{
    dynamic_array<CullingGroupJobRecord> records{MemLabel::TempJobAlloc};
    const CullingParameters* parameters = nullptr;
    int32_t perJob = 0;
    int32_t total = 0;
};

// Evaluates spheres begin to end of one record, counted from the group's first sphere. Jobs get
// disjoint ranges, so they write different state bytes without locking.
void RunCullingGroupChunk(const CullingGroupJobData& data, const CullingGroupJobRecord& record, int32_t begin, int32_t end)
{
    const Vector4f* spheres = record.spheres + begin;
    uint8_t* states = record.states + begin;
    const int32_t count = end - begin;
    if (record.keepVisible != 0)
    {
        // Without bands, another camera's cull has nothing to update in this group.
        if (record.type != kCullingGroupDistance)
            return;
        for (int32_t i = 0; i < count; ++i)
        {
            // The band computation overwrites the whole byte, so the visible bit is saved and put
            // back around it.
            const uint8_t visible = states[i] & kCullingGroupVisibleBit;
            ComputeCullingGroupDistanceBands(record.reference, record.thresholds, record.bandCount, spheres + i, states + i, 1);
            states[i] |= visible;
        }
        return;
    }
    switch (record.type)
    {
    case kCullingGroupClearVisible:
        for (int32_t i = 0; i < count; ++i)
            states[i] &= uint8_t(~kCullingGroupVisibleBit);
        break;
    case kCullingGroupVisibility:
        TestCullingGroupVisibility(*data.parameters, spheres, states, count);
        break;
    case kCullingGroupDistance:
        ComputeCullingGroupDistanceBands(record.reference, record.thresholds, record.bandCount, spheres, states, count);
        break;
    default:
        // Bands come first because they replace the byte; the visibility test then changes bit 7
        // alone. In the other order the visibility result would be lost.
        ComputeCullingGroupDistanceBands(record.reference, record.thresholds, record.bandCount, spheres, states, count);
        TestCullingGroupVisibility(*data.parameters, spheres, states, count);
        break;
    }
    // A band equal to the band count means that the sphere exceeds the last threshold too. With 3
    // thresholds the bands run from 0 to 3, and spheres in band 3 are hidden here.
    if (record.clearBeyondLastBand != 0)
        for (int32_t i = 0; i < count; ++i)
            if ((states[i] & kCullingGroupBandMask) >= record.bandCount)
                states[i] &= uint8_t(~kCullingGroupVisibleBit);
}

void CullingGroupJob(void* userData, unsigned jobIndex)
{
    const CullingGroupJobData& data = *static_cast<const CullingGroupJobData*>(userData);
    const int32_t begin = int32_t(jobIndex) * data.perJob;
    const int32_t end = std::min(begin + data.perJob, data.total);
    for (const CullingGroupJobRecord& record : data.records)
    {
        // Intersects the job's slice with the group's. For a job covering 256 to 512 and a group
        // of 100 spheres starting at 300, the result is 300 to 400, passed on as 0 to 100. An
        // empty intersection, or a group without spheres, is skipped.
        const int32_t from = std::max(begin, record.first);
        const int32_t to = std::min(end, record.first + record.count);
        if (from < to)
            RunCullingGroupChunk(data, record, from - record.first, to - record.first);
    }
}

void CullingGroupCombineJob(void* /*userData*/)
{
    // The records are freed by the caller once the fence is waited.
}
} // namespace

// Leaves the active list first, so that the list keeps no pointer to the destroyed group.
CullingGroup::~CullingGroup()
{
    SetEnabled(false);
    if (m_ManagedGroup != 0)
        scripting_gchandle_free(m_ManagedGroup);
    if (m_EventTarget != 0)
        scripting_gchandle_free(m_EventTarget);
}

// Does nothing without a list or when the state already matches. Removal moves the last group into
// the gap, so list order is not kept: disabling A in A, B, C leaves C, B, with C's index now 0.
void CullingGroup::SetEnabled(bool enabled)
{
    if (s_CullingGroups == nullptr)
        return;
    dynamic_array<CullingGroup*>& list = *s_CullingGroups;
    if (enabled && m_ListIndex < 0)
    {
        m_ListIndex = int32_t(list.size());
        list.push_back(this);
    }
    else if (!enabled && m_ListIndex >= 0)
    {
        CullingGroup* last = list.back();
        list[size_t(m_ListIndex)] = last;
        last->m_ListIndex = m_ListIndex;
        list.pop_back();
        // Set last, because a group at the end of the list is its own replacement and had its
        // index written just above.
        m_ListIndex = -1;
    }
}

// Keeps the pointer rather than a copy, so the array must outlive its use here. A null array or a
// negative count gives no spheres. Both state arrays are cleared, so the next events are relative
// to state 0.
void CullingGroup::SetBoundingSpheres(const Vector4f* spheres, int32_t count)
{
    m_Spheres = spheres;
    m_SphereCount = spheres != nullptr ? std::max(count, 0) : 0;
    m_States.resize_initialized(size_t(m_SphereCount), 0, true);
    m_PreviousStates.resize_initialized(size_t(m_SphereCount), 0, true);
    std::fill(m_States.begin(), m_States.end(), 0);
    std::fill(m_PreviousStates.begin(), m_PreviousStates.end(), 0);
}

// The thresholds are copied, so later changes to the caller's array need another call. The clamp
// to 127 also lets the band beyond the last threshold fit the 7 bits.
void CullingGroup::SetDistanceBands(const float* thresholds, int32_t count)
{
    // Bands are counted in 7 bits of the state.
    m_BandCount = thresholds != nullptr ? std::clamp(count, 0, int32_t(kCullingGroupBandMask)) : 0;
    m_Thresholds.resize_uninitialized(size_t(m_BandCount) * 4);
    for (int32_t i = 0; i < m_BandCount; ++i)
        std::fill(m_Thresholds.begin() + i * 4, m_Thresholds.begin() + i * 4 + 4, thresholds[i]);
}

Vector3f CullingGroup::GetReferencePoint() const
{
    if (m_ReferenceTransform != 0)
        if (Transform* transform = PPtr<Transform>(m_ReferenceTransform))
            return transform->GetPosition();
    return m_ReferencePoint;
}

// The destructor frees both handles, so the group owns them from here on.
void CullingGroup::SetManagedHandles(ScriptingGCHandle group, ScriptingGCHandle target)
{
    m_ManagedGroup = group;
    m_EventTarget = target;
}

// Reports changed spheres and records their new state as reported. The visible pass therefore
// leaves only changed, invisible spheres to the second pass: 0x00 to 0x81 goes out in the first,
// 0x80 to 0x02 in the second.
void CullingGroup::CollectEvents(bool visibleOnly)
{
    m_Events.clear();
    for (int32_t i = 0; i < m_SphereCount; ++i)
    {
        const uint8_t current = m_States[size_t(i)];
        if (visibleOnly && (current & kCullingGroupVisibleBit) == 0)
            continue;
        if (current == m_PreviousStates[size_t(i)])
            continue;
        m_Events.push_back(CullingGroupEvent{i, m_PreviousStates[size_t(i)], current});
        m_PreviousStates[size_t(i)] = current;
    }
    SendEvents(m_Events.data(), int32_t(m_Events.size()));
}

void CullingGroup::SendVisibleEvents()
{
    CollectEvents(true);
}

void CullingGroup::SendRemainingEvents()
{
    CollectEvents(false);
}

void CullingGroup::SendEvents(const CullingGroupEvent* events, int32_t count)
{
    if (s_Dispatch != nullptr)
        s_Dispatch(*this, m_ManagedGroup, events, count);
}

// Pairs with DeleteCullingGroup, which runs the destructor by hand and frees under the same label;
// plain delete would not match.
CullingGroup* NewCullingGroup()
{
    void* storage = KORVA_MALLOC(MemLabel::Culling, sizeof(CullingGroup));
    return new (storage) CullingGroup();
}

void DeleteCullingGroup(CullingGroup* group)
{
    if (group == nullptr)
        return;
    group->~CullingGroup();
    KORVA_FREE(MemLabel::Culling, group);
}

void CreateCullingGroupList()
{
    if (s_CullingGroups == nullptr)
        s_CullingGroups = new dynamic_array<CullingGroup*>(MemLabel::Culling);
}

void DestroyCullingGroupList()
{
    if (s_CullingGroups == nullptr)
        return;
    // Marks the groups as disabled, so that no old index is taken for a place in a list created
    // later.
    for (CullingGroup* group : *s_CullingGroups)
        group->m_ListIndex = -1;
    delete s_CullingGroups;
    s_CullingGroups = nullptr;
}

dynamic_array<CullingGroup*>* GetCullingGroupList()
{
    return s_CullingGroups;
}

// Null restores the managed dispatch.
void SetCullingGroupEventDispatch(CullingGroupEventDispatch dispatch)
{
    s_Dispatch = dispatch != nullptr ? dispatch : DispatchToManaged;
}

void TestCullingGroupVisibility(const CullingParameters& parameters, const Vector4f* spheres, uint8_t* states, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
    {
        const Sphere sphere(Vector3f(spheres[i].x, spheres[i].y, spheres[i].z), spheres[i].w);
        if (IntersectSpherePackedPlanes(sphere, parameters.groupedPlanes, parameters.groupedPlaneCount))
            states[i] |= kCullingGroupVisibleBit;
        else
            states[i] &= uint8_t(~kCullingGroupVisibleBit);
    }
}

// For a sphere of radius 2 at distance 10 the value is 100 - 4 = 96; thresholds 25, 64 and 100
// give band 2. A value equal to a threshold stays in the nearer band. The index steps by four
// because each threshold is stored four times.
void ComputeCullingGroupDistanceBands(const Vector3f& reference, const float* thresholds, int32_t bandCount, const Vector4f* spheres,
                                      uint8_t* states, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
    {
        const Vector3f centre(spheres[i].x, spheres[i].y, spheres[i].z);
        const float value = SqrMagnitude(centre - reference) - spheres[i].w * spheres[i].w;
        int32_t band = 0;
        for (int32_t t = 0; t < bandCount; ++t)
            band += value > thresholds[t * 4] ? 1 : 0;
        states[i] = uint8_t(band);
    }
}

void CullCullingGroups(const dynamic_array<CullingGroup*>& groups, const CullingParameters& parameters, int32_t cameraInstanceID,
                       bool useOcclusion, const JobFence& occlusionFence)
{
    // No module provides an occlusion test of spheres, so the planes decide.
    (void)useOcclusion;
    if (groups.empty())
        return;
    CullingGroupJobData data;
    data.parameters = &parameters;
    int32_t total = 0;
    for (CullingGroup* group : groups)
    {
        CullingGroupJobRecord record{};
        record.spheres = group->GetSpheres();
        record.states = group->GetStates();
        record.count = group->GetSphereCount();
        record.first = total;
        const bool own = group->GetTargetCamera() == cameraInstanceID;
        const bool bands = group->GetBandCount() != 0;
        // A group of another camera gets either no work or bands only; the group's own camera adds
        // visibility.
        record.type = (own ? kCullingGroupVisibility : 0) | (bands ? kCullingGroupDistance : 0);
        if (bands)
        {
            record.reference = group->GetReferencePoint();
            record.thresholds = group->GetBandThresholds();
            record.bandCount = group->GetBandCount();
            record.clearBeyondLastBand = group->GetKeepBeyondLastBand() || !own ? 0 : 1;
        }
        record.keepVisible = own ? 0 : 1;
        total += record.count;
        data.records.push_back(record);
    }
    if (total == 0)
        return;
    const int32_t jobs = CalculateJobCountWithMinIndicesPerJob(total, 256);
    data.total = total;
    // Both divisions round up. 1000 spheres over 3 jobs give 334 per job, and the last job ends at
    // 1000. The job count is then derived again from that size, so no job starts past the total.
    data.perJob = (total + jobs - 1) / jobs;
    const int32_t jobCount = (total + data.perJob - 1) / data.perJob;
    JobFence fence;
    ScheduleJobForEachDepends(fence, CullingGroupJob, &data, jobCount, occlusionFence, CullingGroupCombineJob);
    // The jobs read the local data and write the states, so they must finish before the events are
    // collected and before this function returns.
    SyncFence(fence);
    // Copy: a group's events may disable groups.
    dynamic_array<CullingGroup*> own(MemLabel::TempAlloc);
    for (CullingGroup* group : groups)
        if (group->GetTargetCamera() == cameraInstanceID)
            own.push_back(group);
    for (CullingGroup* group : own)
    {
        group->SendVisibleEvents();
        group->SendRemainingEvents();
    }
}
