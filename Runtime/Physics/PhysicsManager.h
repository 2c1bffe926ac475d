#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "Platform/PhysX/PhysX.h"
#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/PhysicsLists.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Services/Physics.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Objects/StandInClasses.h"
#include "Runtime/Serialize/TransferFlags.h"

using PhysicsManagerBase = ObjectStandIns::GlobalGameManager;
struct ClassRecord;
struct MessageData;

// A trigger pair of the last step: the kit's status (0x04 found, 0x10 lost).
struct PhysicsTriggerPair
{
    physx::PxU32 status = 0;
    Collider* trigger = nullptr;
    Collider* other = nullptr;
};

// The colliders' identifiers beside the pointers: a pair outlives a collider
// that is destroyed while it touches, and is then closed without touching it.
bool PhysicsColliderAlive(const Collider* collider, int32_t instanceID);

// One contact of a collision record; the normal points for side A.
struct PhysicsContactPoint
{
    Collider* colliderA = nullptr;
    Collider* colliderB = nullptr;
    Vector3f point;
    Vector3f normal;
    float separation = 0.0f;
};

// A collision of the last step, carried by the collision messages; swapped
// says which side it is being delivered to (0 A, 1 B).
struct PhysicsCollisionRecord
{
    uint32_t events = 0;
    uint8_t swapped = 0;
    Rigidbody* rigidbodyA = nullptr;
    Rigidbody* rigidbodyB = nullptr;
    Collider* colliderA = nullptr;
    Collider* colliderB = nullptr;
    Vector3f impulse;
    Vector3f relativeVelocity;
    dynamic_array<PhysicsContactPoint> contacts;
};

// A joint component over a kit joint whose constraint can break; the joint
// classes are a subclass's, this system registers none. The kit joint's user
// data names the component, so that a break report finds it.
class Joint : public Korva::Component
{
public:
    using Korva::Component::Component;
    ~Joint() override;
    Joint(const Joint&) = delete;
    Joint& operator=(const Joint&) = delete;
    physx::PxJoint* GetKitJoint() const { return m_KitJoint; }
    // Owns the kit joint from here on; the previous one is released.
    void SetKitJoint(physx::PxJoint* joint);
    // The linear force the constraint last applied; zero without a kit joint.
    Vector3f GetConstraintLinearForce() const;

private:
    physx::PxJoint* m_KitJoint = nullptr;
};

using PhysicsTriggerKey = std::pair<const physx::PxShape*, const physx::PxShape*>;
struct PhysicsTriggerEntry
{
    bool removed = false;
    Collider* trigger = nullptr;
    Collider* other = nullptr;
    int32_t triggerID = 0;
    int32_t otherID = 0;
};
using PhysicsTriggerMap = std::map<PhysicsTriggerKey, PhysicsTriggerEntry>;

// A stored reference to a physic material ("PPtr<PhysicMaterial>"). The
// material class is not registered in this system, so the reference never
// resolves and the default material's values apply.
struct PhysicMaterialReference
{
    PPtr<Object>* reference;
    static const char* GetTypeString() { return "PPtr<PhysicMaterial>"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        InstanceID id = reference->GetInstanceID();
        transfer.TransferPPtr(id);
        reference->SetInstanceID(id);
    }
};

// The 3D physics settings (class 55, manager slot 9) and the kit's event
// callback. Its class initialisation starts the kit and makes the scene; its
// clean-up ends them. The kit-dependent settings (sleep threshold, contact
// offset, solver iterations) are taken from a file only while the kit runs.
// Main thread only.
class PhysicsManager : public PhysicsManagerBase, public physx::PxSimulationEventCallback
{
    KORVA_DECLARE_OBJECT_CLASS(PhysicsManager, PhysicsManagerBase)

public:
    static constexpr int32_t kClassID = ClassID::kPhysicsManager;
    static constexpr int32_t kManagerTableIndex = 9;
    static constexpr int32_t kLayerCount = 32;
    // The type-tree meta flag of m_Gravity.
    static constexpr uint32_t kGravityMetaFlags = 0x200000;
    static const char* GetTypeString() { return "PhysicsManager"; }

    PhysicsManager(MemoryLabel label, ObjectCreationMode mode);
    ~PhysicsManager() override;

    static void InitializeClass();
    static void CleanupClass();
    static void PostInitializeClass() {}
    // The four older field names of the stored settings.
    static void RegisterFieldRenames();

    void AwakeAfterLoad(AwakeFromLoadMode mode) override;
    void ResetToDefaults() override;
    void CleanupBeforeDestroy() override;
    // The kit's first material takes the default material's values, or
    // friction 0.6 and no bounce without one.
    void SetupDefaultMaterial();

    // Refuses a value of 0 or less with an error; without the kit, nothing.
    void SetDefaultContactOffset(float value);
    // True when the layers do not collide: bit layerB of word layerA clear.
    // Layers outside 0..31 log an error and answer false.
    bool GetIgnoreLayerCollision(int32_t layerA, int32_t layerB) const;
    // True when collider A (words 1 and 3 of a) ignores collider B.
    bool GetIgnoreCollision(const physx::PxFilterData& a, const physx::PxFilterData& b) const;

    const Vector3f& GetGravity() const { return m_Gravity; }
    float GetBounceThreshold() const { return m_BounceThreshold; }
    float GetSleepThreshold() const { return m_SleepThreshold; }
    float GetDefaultContactOffset() const { return m_DefaultContactOffset; }
    int32_t GetDefaultSolverIterations() const { return m_DefaultSolverIterations; }
    int32_t GetDefaultSolverVelocityIterations() const { return m_DefaultSolverVelocityIterations; }
    bool GetQueriesHitBackfaces() const { return m_QueriesHitBackfaces; }
    bool GetQueriesHitTriggers() const { return m_QueriesHitTriggers; }
    bool GetEnableAdaptiveForce() const { return m_EnableAdaptiveForce; }
    bool GetEnablePCM() const { return m_EnablePCM; }
    // Taken by the next scene the world-unload hook makes.
    void SetEnableAdaptiveForce(bool enabled) { m_EnableAdaptiveForce = enabled; }
    void SetEnablePCM(bool enabled) { m_EnablePCM = enabled; }
    const std::vector<uint32_t>& GetLayerCollisionMatrix() const { return m_LayerCollisionMatrix; }
    std::vector<uint32_t>& GetLayerCollisionMatrix() { return m_LayerCollisionMatrix; }
    const PPtr<Object>& GetDefaultMaterial() const { return m_DefaultMaterial; }

    // The kit's events, inside fetchResults: they only record.
    void onConstraintBreak(physx::PxConstraintInfo* constraints, physx::PxU32 count) override;
    void onWake(physx::PxActor**, physx::PxU32) override {}
    void onSleep(physx::PxActor**, physx::PxU32) override {}
    void onContact(const physx::PxContactPairHeader& header, const physx::PxContactPair* pairs, physx::PxU32 count) override;
    void onTrigger(physx::PxTriggerPair* pairs, physx::PxU32 count) override;

    // ---- The step ----

    // One fixed step: pending collider messages, the simulation, the pose
    // write-back and the reports. Without dynamic bodies nothing is simulated.
    void Simulate();
    // Between fixed steps: interpolated and extrapolated bodies' transforms.
    void InterpolateBodies();
    // The same for the time since the last fixed step and the fixed delta.
    void InterpolateBodies(double elapsed, double fixedDelta);
    // Before the fixed steps: the transforms of interpolated bodies back at
    // their simulated poses.
    void ResetInterpolatedTransforms();
    // Switches "OnTransformChanged" of the collider classes on or off.
    void SetTransformMessageEnabled(bool enabled);
    bool GetTransformMessageEnabled() const { return m_TransformMessagesOn; }
    // The trigger, collision and joint messages of the step's records.
    void SendReports();
    void PurgeRemovedTriggerPairs();
    // Both trigger maps and their removal queues emptied.
    void ResetTriggerState() { ClearTriggerMaps(); }

    // A body joins the depth list of its transform's depth and, with an
    // interpolation mode, the interpolated list; RemoveBody takes it out.
    void AddBody(Rigidbody& body);
    void RemoveBody(Rigidbody& body);
    // The rigid-body class whose "OnTransformChanged" interpolation switches
    // off; none in this system.
    void SetRigidbodyClass(const ClassRecord* rigidbodyClass) { m_RigidbodyClass = rigidbodyClass; }
    bool GetPostStepEnabled() const { return m_PostStepEnabled; }
    void SetPostStepEnabled(bool enabled) { m_PostStepEnabled = enabled; }

    PhysicsList<PhysicsPendingMessage>& GetPendingMessages() { return m_PendingMessages; }
    const dynamic_array<int32_t>& GetColliderClassIndices() const { return m_ColliderClassIndices; }
    const PhysicsTriggerMap& GetStayingTriggers() const { return m_StayingTriggers; }
    const PhysicsTriggerMap& GetOtherTriggers() const { return m_OtherTriggers; }
    dynamic_array<PhysicsTriggerPair>& GetTriggerPairs() { return m_TriggerPairs; }
    // A cleared record for this step's reports; its contact storage is kept
    // from earlier steps.
    PhysicsCollisionRecord& AddCollisionRecord();
    size_t GetCollisionRecordCount() const { return m_CollisionRecordCount; }
    dynamic_array<int32_t>& GetBrokenJoints() { return m_BrokenJoints; }
    size_t GetQueryBufferCapacity() const { return m_QueryBufferCapacity; }
    // The ray queries' 128 kit touches and the records RaycastAll fills.
    dynamic_array<physx::PxRaycastHit>& GetRaycastTouchBuffer()
    {
        if (m_RaycastHits.size() < kQueryBufferReserve)
            m_RaycastHits.resize_initialized(kQueryBufferReserve, physx::PxRaycastHit());
        return m_RaycastHits;
    }
    dynamic_array<RaycastHit>& GetEngineRaycastHits() { return m_EngineRaycastHits; }

    // Version 3; version 1 stored m_QueriesHitTriggers as "m_RaycastsHitTriggers".
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

private:
    static int32_t ClampSolverIterations(int32_t value);
    void ReportPendingMessages();
    void ProcessTriggerPairs();
    void SendTriggerMessage(Collider& trigger, Collider& other, const MessageIdentifier& message);
    void SendTriggerStay();
    void SendCollisionMessages();
    void ProcessBrokenJoints();
    void MarkTriggerRemoved(PhysicsTriggerMap& map, dynamic_array<PhysicsTriggerKey>& queue, const PhysicsTriggerKey& key);
    void ClearTriggerMaps();

    Vector3f m_Gravity;
    float m_SleepThreshold;
    float m_DefaultContactOffset;
    float m_BounceThreshold;
    bool m_QueriesHitTriggers;
    bool m_EnableAdaptiveForce;
    PPtr<Object> m_DefaultMaterial;
    int32_t m_DefaultSolverIterations;
    int32_t m_DefaultSolverVelocityIterations;
    std::vector<uint32_t> m_LayerCollisionMatrix;
    bool m_EnablePCM;
    bool m_QueriesHitBackfaces;

    bool m_TransformMessagesOn = true;
    bool m_PostStepEnabled = true;
    const ClassRecord* m_RigidbodyClass = nullptr;
    dynamic_array<PhysicsTriggerPair> m_TriggerPairs;
    // Reused in place: the first m_CollisionRecordCount are this step's, the
    // rest keep their contact storage, so that with the extraction's scratch
    // a step allocates nothing once warm.
    std::vector<PhysicsCollisionRecord> m_CollisionRecords;
    size_t m_CollisionRecordCount = 0;
    dynamic_array<physx::PxContactPairPoint> m_ContactScratch;
    dynamic_array<int32_t> m_BrokenJoints;
    PhysicsTriggerMap m_StayingTriggers;
    PhysicsTriggerMap m_OtherTriggers;
    dynamic_array<PhysicsTriggerKey> m_StayingRemovals;
    dynamic_array<PhysicsTriggerKey> m_OtherRemovals;
    dynamic_array<int32_t> m_ColliderClassIndices;
    PhysicsList<PhysicsInterpolationEntry> m_InterpolatedBodies;
    static constexpr int32_t kDepthListCount = 64;
    PhysicsList<Rigidbody> m_BodiesByDepth[kDepthListCount];
    PhysicsList<PhysicsPendingMessage> m_PendingMessages;
    // The scene queries' scratch buffers, reserved once.
    static constexpr size_t kQueryBufferReserve = 128;
    dynamic_array<physx::PxSweepHit> m_SweepHits;
    dynamic_array<physx::PxRaycastHit> m_RaycastHits;
    dynamic_array<physx::PxOverlapHit> m_OverlapHits;
    dynamic_array<Collider*> m_QueryColliders;
    dynamic_array<RaycastHit> m_EngineRaycastHits;
    size_t m_QueryBufferCapacity = 0;
};

// The managed "Collision" of a record, seen from the side the record is being
// delivered to.
ScriptingObjectPtr ConvertCollisionToManaged(const PhysicsCollisionRecord& record);
// The record a collision message carries, or null.
const PhysicsCollisionRecord* GetCollisionRecordOfMessage(const MessageData& data);

// The frame's three physics steps (slots 31, 39, 43) and the world-unload hook.
void PhysicsPreStep();
void PhysicsSimulateStep();
void PhysicsPostStep();
void PhysicsWorldUnloadHook();

// The loaded settings (manager slot 9); null before they are loaded.
PhysicsManager* GetPhysicsManagerPtr();

// The scene's filter shader: suppresses pairs of ignored layers or colliders
// and of shapes marked unsimulated, and sets the pair flags of the rest.
physx::PxFilterFlags PhysicsFilterShader(physx::PxFilterObjectAttributes attributes0, physx::PxFilterData filterData0,
                                         physx::PxFilterObjectAttributes attributes1, physx::PxFilterData filterData1,
                                         physx::PxPairFlags& pairFlags, const void* constantBlock, physx::PxU32 constantBlockSize);

// The sorted ignore list of a collider identity; the colliders that fill them
// are not built, so tests install one here. Null for none.
using PhysicsIgnoreListLookup = const std::vector<uint64_t>* (*)(uint64_t colliderIdentity);
void SetPhysicsIgnoreListLookup(PhysicsIgnoreListLookup lookup);

bool IsPhysicsKitRunning();

template <class TransferFunction> void PhysicsManager::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(3);
    transfer.Transfer(m_Gravity, "m_Gravity", kGravityMetaFlags);
    PhysicMaterialReference material{&m_DefaultMaterial};
    transfer.Transfer(material, "m_DefaultMaterial");
    transfer.Transfer(m_BounceThreshold, "m_BounceThreshold");
    float sleepThreshold = m_SleepThreshold;
    transfer.Transfer(sleepThreshold, "m_SleepThreshold");
    float contactOffset = m_DefaultContactOffset;
    transfer.Transfer(contactOffset, "m_DefaultContactOffset");
    int32_t solverIterations = m_DefaultSolverIterations;
    transfer.Transfer(solverIterations, "m_DefaultSolverIterations");
    int32_t velocityIterations = m_DefaultSolverVelocityIterations;
    transfer.Transfer(velocityIterations, "m_DefaultSolverVelocityIterations");
    transfer.Transfer(m_QueriesHitBackfaces, "m_QueriesHitBackfaces");
    transfer.Transfer(m_QueriesHitTriggers, "m_QueriesHitTriggers");
    if constexpr (requires { transfer.IsVersionAtMost(1); })
    {
        if (transfer.IsVersionAtMost(1))
            transfer.Transfer(m_QueriesHitTriggers, "m_RaycastsHitTriggers");
    }
    transfer.Transfer(m_EnableAdaptiveForce, "m_EnableAdaptiveForce");
    transfer.Transfer(m_EnablePCM, "m_EnablePCM");
    transfer.Align();
    transfer.Transfer(m_LayerCollisionMatrix, "m_LayerCollisionMatrix");
    if constexpr (TransferFunction::kIsReading)
    {
        SetDefaultContactOffset(contactOffset);
        if (IsPhysicsKitRunning())
        {
            m_SleepThreshold = sleepThreshold;
            m_DefaultSolverIterations = ClampSolverIterations(solverIterations);
            m_DefaultSolverVelocityIterations = ClampSolverIterations(velocityIterations);
        }
    }
}
