/*
 * Holds the project's physics settings, passes them to the kit's scene and decides which pairs of
 * shapes are simulated. Class setup starts the kit before a manager is constructed, so the
 * constructor can register itself for the scene's events; loading then sends gravity and the
 * bounce threshold to the scene. During a simulation the kit calls the filter shader, which finds
 * the manager through the manager table and combines its layer matrix and the ignore lists with
 * the flags packed into each shape's filter data.
 */
#include "Runtime/Physics/PhysicsManager.h"

#include <algorithm>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/ManagerTable/ManagerContext.h"
#include "Runtime/Physics/PhysicsStartup.h"
#include "Runtime/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Serialize/FieldRenames.h"
#include "Runtime/Serialize/ObjectTransfers.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/StreamReadTransfer.h"
#include "Runtime/Serialize/StreamWriteTransfer.h"
#include "Runtime/Serialize/TypeTreeBuildTransfer.h"
#include "Runtime/Strings/Format.h"

namespace
{
// A matrix row with every bit set: the layer collides with all 32.
constexpr uint32_t kPhysicsAllLayers = 0xFFFFFFFFu;
// word2 bit 4: no pair with this shape is simulated.
constexpr physx::PxU32 kPhysicsNoSimulationBit = 0x10;
constexpr physx::PxU32 kPhysicsCcdMask = 0x3FF3;

// While this is null, no single pair is ignored and only the layers decide.
PhysicsIgnoreListLookup s_PhysicsIgnoreLists = nullptr;

// Joins two 32-bit words into one identity, word3 on top: word1 = 5 and word3 = 2 give
// 0x200000005. Zero means the shape has no identity.
uint64_t PhysicsColliderIdentity(const physx::PxFilterData& data)
{
    return uint64_t(data.word1) | uint64_t(data.word3) << 32;
}
} // namespace

KORVA_IMPLEMENT_OBJECT_CLASS(PhysicsManager)

bool IsPhysicsKitRunning()
{
    return GetPhysicsKit() != nullptr;
}

void SetPhysicsIgnoreListLookup(PhysicsIgnoreListLookup lookup)
{
    s_PhysicsIgnoreLists = lookup;
}

PhysicsManager::PhysicsManager(MemoryLabel label, ObjectCreationMode mode)
    : PhysicsManagerBase(label, mode), m_Gravity(0.0f, -9.81f, 0.0f), m_SleepThreshold(0.005f), m_DefaultContactOffset(0.01f),
      m_BounceThreshold(2.0f), m_QueriesHitTriggers(true), m_EnableAdaptiveForce(false), m_DefaultSolverIterations(6),
      m_DefaultSolverVelocityIterations(1), m_LayerCollisionMatrix(kLayerCount, kPhysicsAllLayers), m_EnablePCM(true),
      m_QueriesHitBackfaces(false), m_TriggerPairs(MemLabel::Physics), m_ContactScratch(MemLabel::Physics),
      m_BrokenJoints(MemLabel::Physics), m_StayingRemovals(MemLabel::Physics), m_OtherRemovals(MemLabel::Physics),
      m_ColliderClassIndices(MemLabel::Physics), m_SweepHits(MemLabel::Physics), m_RaycastHits(MemLabel::Physics),
      m_OverlapHits(MemLabel::Physics), m_QueryColliders(MemLabel::Physics), m_EngineRaycastHits(MemLabel::Physics)
{
    m_SweepHits.reserve(kQueryBufferReserve);
    m_RaycastHits.reserve(kQueryBufferReserve);
    m_OverlapHits.reserve(kQueryBufferReserve);
    m_QueryColliders.reserve(kQueryBufferReserve);
    m_EngineRaycastHits.reserve(kQueryBufferReserve);
    m_QueryBufferCapacity = kQueryBufferReserve;
    // Without a scene the manager still holds its settings, but it gets no events and the collider
    // class list stays empty.
    if (physx::PxScene* scene = GetDynamicsScene())
    {
        SetupDefaultMaterial();
        scene->setSimulationEventCallback(this, 0);
        dynamic_array<const ClassRecord*> colliders(MemLabel::TempAlloc);
        FindAllDerivedClasses(Collider::GetClassRecordStatic(), colliders, true);
        for (const ClassRecord* record : colliders)
            m_ColliderClassIndices.push_back(record->runtimeTypeIndex);
    }
}

PhysicsManager::~PhysicsManager() = default;

void PhysicsManager::RegisterFieldRenames()
{
    // The old name comes first, then the present one, so data saved under the old name still
    // loads. Two former names lead to m_DefaultSolverVelocityIterations.
    RegisterFieldRename("PhysicsManager", "m_BounceTreshold", "m_BounceThreshold");
    RegisterFieldRename("PhysicsManager", "m_SolverIterationCount", "m_DefaultSolverIterations");
    RegisterFieldRename("PhysicsManager", "m_SolverVelocityIterationCount", "m_DefaultSolverVelocityIterations");
    RegisterFieldRename("PhysicsManager", "m_SolverVelocityIterations", "m_DefaultSolverVelocityIterations");
}

void PhysicsManager::InitializeClass()
{
    RegisterObjectTransferFunctions(kClassID, ObjectTransfersOf<PhysicsManager>::Get());
    InitializePhysics();
}

void PhysicsManager::CleanupClass()
{
    // Undoes InitializeClass in reverse order.
    CleanupPhysics();
    UnregisterObjectTransferFunctions(kClassID);
}

int32_t PhysicsManager::ClampSolverIterations(int32_t value)
{
    // The kit takes iteration counts from 1 to 255, so 0 becomes 1 and 300 becomes 255.
    return std::clamp(value, 1, 255);
}

void PhysicsManager::SetupDefaultMaterial()
{
    physx::PxPhysics* physics = GetPhysicsKit();
    if (physics == nullptr)
        return;
    physx::PxMaterial* first = nullptr;
    // Asks for one material from index 0, so the values go to the first material the kit lists;
    // with none, nothing changes.
    if (physics->getMaterials(&first, 1, 0) != 1 || first == nullptr)
        return;
    // The physic material class does not exist here, so the reference never
    // resolves: the values of a scene without a default material.
    first->setDynamicFriction(0.6f);
    first->setStaticFriction(0.6f);
    first->setRestitution(0.0f);
}

void PhysicsManager::AwakeAfterLoad(AwakeFromLoadMode mode)
{
    PhysicsManagerBase::AwakeAfterLoad(mode);
    physx::PxScene* scene = GetDynamicsScene();
    if (scene == nullptr)
        return;
    // The scene keeps its own copy of these values, so loaded settings have no effect until they
    // are handed over.
    scene->setGravity(physx::PxVec3(m_Gravity.x, m_Gravity.y, m_Gravity.z));
    scene->setBounceThresholdVelocity(m_BounceThreshold);
    // Only the manager registered in the table may touch the default material, which belongs to
    // the whole kit and not to one instance.
    if (GetManagerByIndex(kManagerTableIndex) == this)
        SetupDefaultMaterial();
}

void PhysicsManager::ResetToDefaults()
{
    PhysicsManagerBase::ResetToDefaults();
    if (!IsPhysicsKitRunning())
        return;
    m_Gravity = Vector3f(0.0f, -9.81f, 0.0f);
    m_BounceThreshold = 2.0f;
    // Only fills up a short matrix, with rows that collide with everything; rows already present
    // keep their values.
    if (m_LayerCollisionMatrix.size() < static_cast<size_t>(kLayerCount))
        m_LayerCollisionMatrix.resize(kLayerCount, kPhysicsAllLayers);
    m_DefaultSolverIterations = 6;
    m_DefaultSolverVelocityIterations = 1;
    ClearTriggerMaps();
}

void PhysicsManager::ClearTriggerMaps()
{
    m_StayingTriggers.clear();
    m_OtherTriggers.clear();
    m_StayingRemovals.clear();
    m_OtherRemovals.clear();
}

void PhysicsManager::CleanupBeforeDestroy()
{
    // The list nodes belong to bodies and colliders that may outlive the manager. Unlinking them
    // here leaves none pointing at a list that is gone.
    m_InterpolatedBodies.Clear();
    for (PhysicsList<Rigidbody>& list : m_BodiesByDepth)
        list.Clear();
    m_PendingMessages.Clear();
    if (physx::PxScene* scene = GetDynamicsScene())
        if (scene->getSimulationEventCallback(0) == this)
            scene->setSimulationEventCallback(nullptr, 0);
    PhysicsManagerBase::CleanupBeforeDestroy();
}

void PhysicsManager::SetDefaultContactOffset(float value)
{
    if (!IsPhysicsKitRunning())
        return;
    // NaN is refused as well: it is not greater than zero.
    if (!(value > 0.0f))
    {
        LogMessage("The default contact offset must be greater than zero", 0, __FILE__, __LINE__, kLogModeError);
        return;
    }
    // Only the stored default changes here; no shape is visited.
    m_DefaultContactOffset = value;
}

bool PhysicsManager::GetIgnoreLayerCollision(int32_t layerA, int32_t layerB) const
{
    // Must precede the shift and the index below. A bad layer number is logged and counts as not
    // ignored.
    if (layerA < 0 || layerA >= kLayerCount || layerB < 0 || layerB >= kLayerCount)
    {
        LogMessage(Format("layer numbers must be between 0 and %d", kLayerCount - 1), 0, __FILE__, __LINE__, kLogModeError);
        return false;
    }
    // A file may store fewer words than layers; the missing ones collide.
    if (static_cast<size_t>(layerA) >= m_LayerCollisionMatrix.size())
        return false;
    // A set bit means the layers collide, so the answer is its inverse. For layers 3 and 5, row 3
    // is tested against 0x20, and a clear bit gives true.
    return (m_LayerCollisionMatrix[layerA] & (1u << layerB)) == 0;
}

// Searches only the list of a. For the same answer in either order, the lookup must name a pair in
// the lists of both colliders.
bool PhysicsManager::GetIgnoreCollision(const physx::PxFilterData& a, const physx::PxFilterData& b) const
{
    const uint64_t identityA = PhysicsColliderIdentity(a);
    const uint64_t identityB = PhysicsColliderIdentity(b);
    if (identityA == 0 || identityB == 0 || s_PhysicsIgnoreLists == nullptr)
        return false;
    const std::vector<uint64_t>* ignored = s_PhysicsIgnoreLists(identityA);
    if (ignored == nullptr)
        return false;
    // The binary search needs the list sorted in ascending order; in an unsorted one, entries
    // could be missed.
    auto found = std::lower_bound(ignored->begin(), ignored->end(), identityB);
    return found != ignored->end() && *found == identityB;
}

PhysicsManager* GetPhysicsManagerPtr()
{
    return GetManagerOfClass<PhysicsManager>(PhysicsManager::kManagerTableIndex);
}

// The kit may call this from several worker threads at once, so it only reads. Layers and ignore
// lists must not change while a simulation runs. In word0 the low byte is the layer and the upper
// 24 bits are pair flags.
physx::PxFilterFlags PhysicsFilterShader(physx::PxFilterObjectAttributes attributes0, physx::PxFilterData filterData0,
                                         physx::PxFilterObjectAttributes attributes1, physx::PxFilterData filterData1,
                                         physx::PxPairFlags& pairFlags, const void*, physx::PxU32)
{
    using namespace physx;
    bool layersIgnored = false;
    bool pairIgnored = false;
    // With no manager registered, nothing is ignored and only the shapes' own bits decide.
    if (const PhysicsManager* manager = GetPhysicsManagerPtr())
    {
        layersIgnored = manager->GetIgnoreLayerCollision(filterData0.word0 & 0xFF, filterData1.word0 & 0xFF);
        pairIgnored = manager->GetIgnoreCollision(filterData0, filterData1);
    }
    if ((filterData0.word2 & kPhysicsNoSimulationBit) != 0 || layersIgnored || pairIgnored ||
        (filterData1.word2 & kPhysicsNoSimulationBit) != 0)
        return PxFilterFlag::eSUPPRESS;
    // A flag requested by either shape applies to the pair, and the shift drops the layer byte:
    // 0x405 and 0x1003 combine to 0x1407, which leaves 0x14.
    PxU32 flags = (filterData0.word0 | filterData1.word0) >> 8;
    if (((attributes0 | attributes1) & PxFilterObjectFlag::eTRIGGER) != 0)
        flags |= PxPairFlag::eNOTIFY_TOUCH_FOUND | PxPairFlag::eNOTIFY_TOUCH_LOST | PxPairFlag::eDETECT_DISCRETE_CONTACT;
    else
        flags |= PxPairFlag::eSOLVE_CONTACT | PxPairFlag::eDETECT_DISCRETE_CONTACT;
    const PxU32 w2A = filterData0.word2;
    const PxU32 w2B = filterData1.word2;
    // Continuous detection needs a bit n in one shape's word2 and bit n + 2 in the other's, tried
    // both ways round. With 0x1 and 0x4, the second shifts down to 0x1 and matches. The mask
    // discards matches at bits 2 and 3 and above 13.
    if ((((w2A & (w2B >> 2)) | (w2B & (w2A >> 2))) & kPhysicsCcdMask) != 0)
        flags |= PxPairFlag::eSOLVE_CONTACT | PxPairFlag::eDETECT_CCD_CONTACT;
    pairFlags = static_cast<PxPairFlags>(flags);
    return PxFilterFlag::eDEFAULT;
}
