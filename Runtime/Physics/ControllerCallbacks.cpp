/*
 * Decides whether two character controllers may collide, and gathers what a controller hits while
 * it moves. The filter reaches both game objects through the controllers' user data, then asks the
 * physics manager about layers and ignored pairs. The hit report turns the kit's shape hits and
 * controller hits into records in one shared list. Nothing here empties that list, so its reader
 * has to, or the hits of earlier moves stay in it.
 */
#include "Runtime/Physics/ControllerCallbacks.h"

#include "Runtime/GameObject/Component.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Objects/MessageIdentifier.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/Rigidbody.h"

namespace
{
const Korva::Component* ControllerComponent(const physx::PxController& controller)
{
    // The user data must have been stored as a Korva::Component pointer: a cast back from void
    // does not adjust the address for another base.
    return static_cast<const Korva::Component*>(controller.getUserData());
}

// Leaves data untouched and answers false when the controller has no actor or the actor has no
// shape.
bool FirstShapeFilterData(const physx::PxController& controller, physx::PxFilterData& data)
{
    physx::PxRigidDynamic* actor = controller.getActor();
    physx::PxShape* shape = nullptr;
    if (actor == nullptr || actor->getShapes(&shape, 1) != 1 || shape == nullptr)
        return false;
    data = shape->getQueryFilterData();
    return true;
}
} // namespace

bool ControllerFilterCallback::filter(const physx::PxController& a, const physx::PxController& b)
{
    const Korva::Component* first = ControllerComponent(a);
    const Korva::Component* second = ControllerComponent(b);
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    if (first == nullptr || second == nullptr || first->GetGameObjectPtr() == nullptr || second->GetGameObjectPtr() == nullptr ||
        manager == nullptr)
        return false;
    const uint32_t layerA = first->GetGameObject().GetLayer();
    const uint32_t layerB = second->GetGameObject().GetLayer();
    const std::vector<uint32_t>& matrix = manager->GetLayerCollisionMatrix();
    // The bounds come before the shift, which is undefined for 32 or more. With layers 8 and 10,
    // bit 10 of matrix[8] decides.
    if (layerA >= matrix.size() || layerB >= 32 || ((matrix[layerA] >> layerB) & 1u) == 0)
        return false;
    physx::PxFilterData dataA;
    physx::PxFilterData dataB;
    // The layer matrix has already let the pair through, so without filter data to object it
    // collides.
    if (!FirstShapeFilterData(a, dataA) || !FirstShapeFilterData(b, dataB))
        return true;
    return !manager->GetIgnoreLayerCollision(static_cast<int32_t>(dataA.word0 & 0xFF), static_cast<int32_t>(dataB.word0 & 0xFF)) &&
           !manager->GetIgnoreCollision(dataA, dataB);
}

void ControllerHitReport::onShapeHit(const physx::PxControllerShapeHit& hit)
{
    RecordHit(hit, hit.shape != nullptr ? static_cast<Object*>(static_cast<Collider*>(hit.shape->userData)) : nullptr);
}

void ControllerHitReport::onControllerHit(const physx::PxControllersHit& hit)
{
    RecordHit(hit, hit.other != nullptr ? static_cast<Object*>(static_cast<Korva::Component*>(hit.other->getUserData())) : nullptr);
}

void ControllerHitReport::RecordHit(const physx::PxControllerHit& hit, Object* other)
{
    const Korva::Component* component = hit.controller != nullptr ? ControllerComponent(*hit.controller) : nullptr;
    if (component == nullptr || component->GetGameObjectPtr() == nullptr)
        return;
    // Asked before the record is built, so hits that no component would receive never enter the
    // list.
    if (!component->GetGameObject().HasComponentHandlingMessage(kOnControllerColliderHit))
        return;
    ControllerHitRecord record;
    record.other = other;
    record.point = Vector3f(static_cast<float>(hit.worldPos.x), static_cast<float>(hit.worldPos.y), static_cast<float>(hit.worldPos.z));
    record.normal = FromKit(hit.worldNormal);
    record.moveDirection = FromKit(hit.dir);
    record.moveLength = hit.length;
    m_Hits.push_back(record);
}

ControllerFilterCallback& GetControllerFilterCallback()
{
    static ControllerFilterCallback callback;
    return callback;
}

ControllerHitReport& GetControllerHitReport()
{
    static ControllerHitReport report;
    return report;
}
