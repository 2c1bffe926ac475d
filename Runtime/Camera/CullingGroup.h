#pragma once

#include <cstdint>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Jobs/JobTypes.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Objects/ScriptingBridge.h"

struct CullingParameters;

// One sphere's change as the managed event takes it.
struct CullingGroupEvent
{
    int32_t index;
    uint8_t previousState;
    uint8_t currentState;
};

// The state byte of a sphere: bit 7 visible, bits 0-6 the distance band.
constexpr uint8_t kCullingGroupVisibleBit = 0x80;
constexpr uint8_t kCullingGroupBandMask = 0x7F;

// The native part of a script's culling group: spheres (x, y, z, radius) that
// every camera's cull evaluates, with visibility for the group's own camera
// and distance bands from a reference point. Its storage is label 60's; the
// caller owns the sphere and threshold arrays. Main thread.
class CullingGroup
{
public:
    CullingGroup() = default;
    ~CullingGroup();
    CullingGroup(const CullingGroup&) = delete;
    CullingGroup& operator=(const CullingGroup&) = delete;

    // Joins or leaves the active list.
    void SetEnabled(bool enabled);
    bool IsEnabled() const { return m_ListIndex >= 0; }
    int32_t GetListIndex() const { return m_ListIndex; }

    void SetTargetCamera(int32_t cameraInstanceID) { m_TargetCamera = cameraInstanceID; }
    int32_t GetTargetCamera() const { return m_TargetCamera; }
    // Resizes the state arrays to the count; every state starts at 0.
    void SetBoundingSpheres(const Vector4f* spheres, int32_t count);
    const Vector4f* GetSpheres() const { return m_Spheres; }
    int32_t GetSphereCount() const { return m_SphereCount; }
    // Thresholds on squared distance less squared radius, ascending.
    void SetDistanceBands(const float* thresholds, int32_t count);
    int32_t GetBandCount() const { return m_BandCount; }
    const float* GetBandThresholds() const { return m_Thresholds.data(); }
    void SetKeepBeyondLastBand(bool keep) { m_KeepBeyondLastBand = keep ? 1 : 0; }
    bool GetKeepBeyondLastBand() const { return m_KeepBeyondLastBand != 0; }
    void SetReferencePoint(const Vector3f& point) { m_ReferencePoint = point; }
    // A transform's world position wins over the point while it resolves.
    void SetReferenceTransform(int32_t transformInstanceID) { m_ReferenceTransform = transformInstanceID; }
    Vector3f GetReferencePoint() const;
    // The managed group and the target its events go to.
    void SetManagedHandles(ScriptingGCHandle group, ScriptingGCHandle target);

    uint8_t* GetStates() { return m_States.data(); }
    const uint8_t* GetStates() const { return m_States.data(); }
    const uint8_t* GetPreviousStates() const { return m_PreviousStates.data(); }

    void SendVisibleEvents();
    void SendRemainingEvents();
    void SendEvents(const CullingGroupEvent* events, int32_t count);

private:
    friend void DestroyCullingGroupList();
    void CollectEvents(bool visibleOnly);

    ScriptingGCHandle m_ManagedGroup = 0;
    ScriptingGCHandle m_EventTarget = 0;
    int32_t m_ListIndex = -1;
    int32_t m_TargetCamera = 0;
    const Vector4f* m_Spheres = nullptr;
    int32_t m_SphereCount = 0;
    dynamic_array<uint8_t> m_States{MemLabel::Culling};
    dynamic_array<uint8_t> m_PreviousStates{MemLabel::Culling};
    Vector3f m_ReferencePoint{0.0f, 0.0f, 0.0f};
    int32_t m_ReferenceTransform = 0;
    // Each threshold four times, for four spheres at once.
    dynamic_array<float> m_Thresholds{MemLabel::Culling};
    int32_t m_BandCount = 0;
    uint8_t m_KeepBeyondLastBand = 0;
    dynamic_array<CullingGroupEvent> m_Events{MemLabel::Culling};
};

// A group in label 60's storage, and its destruction with that storage.
CullingGroup* NewCullingGroup();
void DeleteCullingGroup(CullingGroup* group);

void CreateCullingGroupList();
void DestroyCullingGroupList();
dynamic_array<CullingGroup*>* GetCullingGroupList();

// Where a group's events go: by default the managed group's dispatch.
using CullingGroupEventDispatch = void (*)(CullingGroup& group, ScriptingGCHandle managedGroup, const CullingGroupEvent* events,
                                           int32_t count);
void SetCullingGroupEventDispatch(CullingGroupEventDispatch dispatch);

// Evaluates every active group for the culling camera on the job workers and
// sends that camera's groups' events.
void CullCullingGroups(const dynamic_array<CullingGroup*>& groups, const CullingParameters& parameters, int32_t cameraInstanceID,
                       bool useOcclusion, const JobFence& occlusionFence);
// Bit 7 of each state from the spheres against the grouped planes.
void TestCullingGroupVisibility(const CullingParameters& parameters, const Vector4f* spheres, uint8_t* states, int32_t count);
// Overwrites each state with its band: how many thresholds the squared
// distance less the squared radius exceeds.
void ComputeCullingGroupDistanceBands(const Vector3f& reference, const float* thresholds, int32_t bandCount, const Vector4f* spheres,
                                      uint8_t* states, int32_t count);
