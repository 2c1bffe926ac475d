// The kit's simulation events as records, and the records as messages to the
// game objects after the step.

#include <cstring>

#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/Objects/MessageData.h"
#include "Runtime/Objects/MessageIdentifier.h"
#include "Runtime/Objects/MessageParameterPseudoTypes.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/ScriptObjects/ScriptObjects.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingLayer.h"

namespace
{
// The game object's supported-message bit of a script with "OnTriggerStay".
constexpr uint32_t kPhysicsTriggerStayReceiver = 0x200;

// Restores the immediate-destruction flag on every way out.
class ImmediateDestructionScope
{
public:
    // Only the one bit changes. The other bits of the current mask are carried over, and the whole
    // earlier mask is kept, so scopes can nest: an inner scope with false inside one with true
    // puts the bit back when it ends.
    explicit ImmediateDestructionScope(bool disallow)
        : m_Previous(SetDisallowImmediateDestruction(disallow ? (IsImmediateDestructionDisallowed() | kDisallowImmediateDestruction)
                                                              : (IsImmediateDestructionDisallowed() & ~kDisallowImmediateDestruction)))
    {
    }
    ~ImmediateDestructionScope() { SetDisallowImmediateDestruction(m_Previous); }
    // A copy would write the same saved mask back a second time, at a later moment.
    ImmediateDestructionScope(const ImmediateDestructionScope&) = delete;
    ImmediateDestructionScope& operator=(const ImmediateDestructionScope&) = delete;

private:
    int32_t m_Previous;
};

// The cast is unchecked: userData of a shape has to hold a Collider pointer or null, and null
// comes back as "no collider".
Collider* PhysicsShapeCollider(const physx::PxShape* shape)
{
    return shape != nullptr ? static_cast<Collider*>(shape->userData) : nullptr;
}

// Null from a missing actor or from empty userData means a side without a body. Senders then fall
// back to the collider.
Rigidbody* PhysicsActorBody(const physx::PxRigidActor* actor)
{
    return actor != nullptr ? static_cast<Rigidbody*>(actor->userData) : nullptr;
}

// Anything but a dynamic actor counts as standing still. The concrete type is tested first because
// the downcast is valid only for that type.
Vector3f PhysicsActorVelocity(const physx::PxRigidActor* actor)
{
    if (actor == nullptr || actor->getConcreteType() != physx::PxConcreteType::eRIGID_DYNAMIC)
        return Vector3f();
    return FromKit(static_cast<const physx::PxRigidDynamic*>(actor)->getLinearVelocity());
}

// The collider's game object, or its body's when it has one.
GameObject* PhysicsReceiverOf(Collider& collider)
{
    if (Rigidbody* body = collider.GetRigidbody())
        return body->GetGameObjectPtr();
    return collider.GetGameObjectPtr();
}

bool PhysicsHasTriggerStayReceiver(GameObject* gameObject)
{
    return gameObject != nullptr && (gameObject->GetSupportedMessageMask() & kPhysicsTriggerStayReceiver) != 0;
}

// The payload is stored as an Object pointer under the class record of Collider. The explicit
// template argument converts the pointer to its base before it is stored.
void PhysicsSendObjectMessage(Korva::Component& receiver, const MessageIdentifier& message, Collider& argument)
{
    MessageData data;
    data.SetData<Object*>(&argument, &Collider::GetClassRecordStatic());
    receiver.SendMessage(message, data);
}

// Side 0 addresses A and side 1 addresses B. The side is written into the record before the send
// because ConvertCollisionToManaged reads it to choose the point of view. The message carries only
// the record's address, so the record must stay in place until the send returns.
void PhysicsSendCollision(PhysicsCollisionRecord& record, uint8_t side, const MessageIdentifier& message)
{
    record.swapped = side;
    Rigidbody* body = side == 0 ? record.rigidbodyA : record.rigidbodyB;
    Collider* collider = side == 0 ? record.colliderA : record.colliderB;
    // A body takes precedence over the collider. With neither, the receiver is null and nothing is
    // sent.
    Korva::Component* receiver = body != nullptr ? static_cast<Korva::Component*>(body) : collider;
    GameObject* gameObject = receiver != nullptr ? receiver->GetGameObjectPtr() : nullptr;
    if (gameObject == nullptr)
        return;
    MessageData data;
    data.SetData(&record, &PseudoTypes::Collision);
    // Straight to the game object, as the component's own send would pass it on.
    gameObject->SendMessage(message, data);
}
} // namespace

// The pointer is compared but never dereferenced, so a dangling one may be passed. The ID guards
// against reused memory: if the collider with ID 40 is destroyed and one with ID 52 lands at its
// address, looking up 40 does not give that address and the answer is false.
bool PhysicsColliderAlive(const Collider* collider, int32_t instanceID)
{
    return collider != nullptr && instanceID != 0 && Object::IDToPointer(instanceID) == collider;
}

// Only records what the kit reports. Messages wait for ProcessTriggerPairs, because scripts may
// change physics objects and the kit does not allow that inside its simulation callbacks.
void PhysicsManager::onTrigger(physx::PxTriggerPair* pairs, physx::PxU32 count)
{
    for (physx::PxU32 i = 0; i < count; ++i)
    {
        const physx::PxTriggerPair& pair = pairs[i];
        PhysicsTriggerPair recorded;
        recorded.status = pair.status;
        if ((pair.flags & (physx::PxTriggerPairFlag::eREMOVED_SHAPE_TRIGGER | physx::PxTriggerPairFlag::eREMOVED_SHAPE_OTHER)) != 0)
        {
            // A removed shape's collider may be gone: close the pair from the stored colliders.
            const PhysicsTriggerKey key(pair.triggerShape, pair.otherShape);
            // Stays false when neither map holds an open entry for the shapes. Such a pair is
            // dropped, so a pair already closed is not recorded again.
            bool live = false;
            // Either map may hold the pair, depending on who listened when it began. Each map is
            // coupled with its own removal queue so that the purge looks in the right one.
            for (auto [map, queue] : {std::pair{&m_StayingTriggers, &m_StayingRemovals}, std::pair{&m_OtherTriggers, &m_OtherRemovals}})
            {
                auto found = map->find(key);
                if (found == map->end() || found->second.removed)
                    continue;
                // A destroyed collider is left out: the pair closes without a message to it.
                recorded.trigger = PhysicsColliderAlive(found->second.trigger, found->second.triggerID) ? found->second.trigger : nullptr;
                recorded.other = PhysicsColliderAlive(found->second.other, found->second.otherID) ? found->second.other : nullptr;
                // Marked and queued, not erased: PurgeRemovedTriggerPairs does the erasing later.
                found->second.removed = true;
                queue->push_back(key);
                live = true;
            }
            if (!live)
                continue;
        }
        else
        {
            recorded.trigger = PhysicsShapeCollider(pair.triggerShape);
            recorded.other = PhysicsShapeCollider(pair.otherShape);
        }
        m_TriggerPairs.push_back(recorded);
    }
}

void PhysicsManager::onContact(const physx::PxContactPairHeader& header, const physx::PxContactPair* pairs, physx::PxU32 count)
{
    using namespace physx;
    // The velocities below are read through the header's actor pointers, which must not be
    // followed once an actor is removed. The whole header is skipped, before any record is taken.
    if ((header.flags & (PxContactPairHeaderFlag::eREMOVED_ACTOR_0 | PxContactPairHeaderFlag::eREMOVED_ACTOR_1)) != 0)
        return;
    // Velocity of A minus velocity of B, shared by all pairs of the header: A at (3, 0, 0) against
    // a static B gives (3, 0, 0).
    const Vector3f relative = PhysicsActorVelocity(header.actors[0]) - PhysicsActorVelocity(header.actors[1]);
    // A member serves as scratch space, so its storage carries over from pair to pair and from
    // call to call.
    dynamic_array<PxContactPairPoint>& points = m_ContactScratch;
    for (PxU32 i = 0; i < count; ++i)
    {
        const PxContactPair& pair = pairs[i];
        if ((pair.flags & (PxContactPairFlag::eREMOVED_SHAPE_0 | PxContactPairFlag::eREMOVED_SHAPE_1)) != 0)
            continue;
        // The reference is good only until the next AddCollisionRecord, which may grow the array
        // and move the records.
        PhysicsCollisionRecord& record = AddCollisionRecord();
        record.events = pair.events;
        record.rigidbodyA = PhysicsActorBody(header.actors[0]);
        record.rigidbodyB = PhysicsActorBody(header.actors[1]);
        record.colliderA = PhysicsShapeCollider(pair.shapes[0]);
        record.colliderB = PhysicsShapeCollider(pair.shapes[1]);
        record.relativeVelocity = relative;
        // A pair without points, as when touch is lost, still keeps its record, with no contacts
        // and zero impulse.
        if (pair.contactCount == 0)
            continue;
        points.resize_initialized(pair.contactCount, PxContactPairPoint());
        // The kit returns how many points it really wrote. The loops below go by that number, not
        // by contactCount.
        const PxU32 extracted = pair.extractContacts(points.data(), pair.contactCount);
        const bool impulses = (pair.flags & PxContactPairFlag::eINTERNAL_HAS_IMPULSES) != 0;
        // Filled in place: a point built aside and copied in stalls on its
        // partly written stack copy. The impulse is summed aside, not through
        // the record, so that each point does not wait for the last store.
        // Sized without construction: every field of every point is written below.
        const PxU32 kept = record.contacts.resize_for_overwrite(extracted) ? extracted : 0;
        Vector3f impulse;
        for (PxU32 p = 0; p < extracted; ++p)
            impulse += FromKit(points[p].impulse);
        // When the contact array could not be sized, kept is 0: the record then has no points but
        // can still receive the summed impulse.
        for (PxU32 p = 0; p < kept; ++p)
        {
            PhysicsContactPoint& contact = record.contacts[p];
            contact.colliderA = record.colliderA;
            contact.colliderB = record.colliderB;
            contact.point = FromKit(points[p].position);
            contact.normal = FromKit(points[p].normal);
            contact.separation = points[p].separation;
        }
        // Without impulse data from the kit the sum is discarded and the zero set by
        // AddCollisionRecord stays.
        if (impulses)
            record.impulse = impulse;
    }
}

Joint::~Joint()
{
    SetKitJoint(nullptr);
}

// The joint owns its kit joint: replacing it, or passing null as the destructor does, releases the
// old one. Passing the current pointer again must not release it, since it is kept. The back
// pointer in userData is how onConstraintBreak finds the engine joint.
void Joint::SetKitJoint(physx::PxJoint* joint)
{
    if (m_KitJoint != nullptr && m_KitJoint != joint)
        m_KitJoint->release();
    m_KitJoint = joint;
    if (joint != nullptr)
        joint->userData = this;
}

// Gives the linear part only; the angular force is read because the kit returns both together.
// Zero without a kit joint.
Vector3f Joint::GetConstraintLinearForce() const
{
    if (m_KitJoint == nullptr)
        return Vector3f();
    physx::PxVec3 linear, angular;
    m_KitJoint->getConstraint()->getForce(linear, angular);
    return FromKit(linear);
}

void PhysicsManager::onConstraintBreak(physx::PxConstraintInfo* constraints, physx::PxU32 count)
{
    for (physx::PxU32 i = 0; i < count; ++i)
    {
        // The external reference may be cast to a joint only for constraints of this type.
        if (constraints[i].type != physx::PxConstraintExtIDs::eJOINT)
            continue;
        auto* kitJoint = static_cast<physx::PxJoint*>(constraints[i].externalReference);
        // The ID is stored, not the pointer, because the joint may be destroyed before
        // ProcessBrokenJoints runs.
        if (auto* joint = kitJoint != nullptr ? static_cast<Joint*>(kitJoint->userData) : nullptr)
            m_BrokenJoints.push_back(joint->GetInstanceID());
    }
}

// Order matters: enters and exits are handled before stays, so a pair that entered in this step
// can also get its first stay now, and one that left gets none. Broken joints come after the scope
// because they have to be destroyed, and ProcessBrokenJoints sets the flag itself for each joint.
void PhysicsManager::SendReports()
{
    {
        ImmediateDestructionScope refused(true);
        ProcessTriggerPairs();
        SendTriggerStay();
        SendCollisionMessages();
    }
    ProcessBrokenJoints();
}

// A missing or already marked key is ignored, so callers can try both maps without knowing which
// one holds the pair.
void PhysicsManager::MarkTriggerRemoved(PhysicsTriggerMap& map, dynamic_array<PhysicsTriggerKey>& queue, const PhysicsTriggerKey& key)
{
    auto found = map.find(key);
    if (found == map.end() || found->second.removed)
        return;
    found->second.removed = true;
    queue.push_back(key);
}

void PhysicsManager::ProcessTriggerPairs()
{
    if (m_TriggerPairs.empty())
        return;
    // Messages may add pairs of their own; this step's buffer is taken first.
    dynamic_array<PhysicsTriggerPair> pairs(MemLabel::Physics);
    std::swap(pairs, m_TriggerPairs);
    for (const PhysicsTriggerPair& pair : pairs)
    {
        // One missing side silences the pair for both, since each message names the other collider
        // and the key needs both shapes. Pairs from removed shapes were already marked in
        // onTrigger, so their entries still get purged.
        if (pair.trigger == nullptr || pair.other == nullptr || pair.trigger->GetShape() == nullptr || pair.other->GetShape() == nullptr)
            continue;
        const PhysicsTriggerKey key(pair.trigger->GetShape(), pair.other->GetShape());
        if (pair.status == physx::PxPairFlag::eNOTIFY_TOUCH_LOST)
        {
            // Both maps are tried because the choice was made at enter time, and the scripts on
            // the objects may have changed since.
            MarkTriggerRemoved(m_StayingTriggers, m_StayingRemovals, key);
            MarkTriggerRemoved(m_OtherTriggers, m_OtherRemovals, key);
            SendTriggerMessage(*pair.trigger, *pair.other, kOnTriggerExit);
        }
        else if (pair.status == physx::PxPairFlag::eNOTIFY_TOUCH_FOUND)
        {
            // Four objects can be listening: those of the two colliders and those of their bodies.
            // The answer is fixed on enter; a pair put into m_OtherTriggers is not visited by
            // SendTriggerStay.
            const bool stays = PhysicsHasTriggerStayReceiver(pair.trigger->GetGameObjectPtr()) ||
                               PhysicsHasTriggerStayReceiver(pair.other->GetGameObjectPtr()) ||
                               PhysicsHasTriggerStayReceiver(PhysicsReceiverOf(*pair.trigger)) ||
                               PhysicsHasTriggerStayReceiver(PhysicsReceiverOf(*pair.other));
            PhysicsTriggerMap& map = stays ? m_StayingTriggers : m_OtherTriggers;
            // An entry that left earlier in this step is live again; the purge keeps it.
            PhysicsTriggerEntry& entry = map[key];
            entry.removed = false;
            entry.trigger = pair.trigger;
            entry.other = pair.other;
            // The IDs let PhysicsColliderAlive test the stored pointers later without following
            // them.
            entry.triggerID = pair.trigger->GetInstanceID();
            entry.otherID = pair.other->GetInstanceID();
            // Sent last, when the entry is complete; the reference into the map is not used after
            // scripts have run.
            SendTriggerMessage(*pair.trigger, *pair.other, kOnTriggerEnter);
        }
    }
    // Hands the emptied buffer back so its storage is reused. If handlers recorded new pairs
    // meanwhile, those stay in the member for the next call.
    pairs.clear();
    if (m_TriggerPairs.empty())
        std::swap(pairs, m_TriggerPairs);
}

// Sends two to four messages. For a trigger on a child of its body and another collider without a
// body there are three: to the trigger, to the other collider and to the trigger's body. Both
// references are used again after each send, so this relies on the destruction scope held by
// SendReports.
void PhysicsManager::SendTriggerMessage(Collider& trigger, Collider& other, const MessageIdentifier& message)
{
    PhysicsSendObjectMessage(trigger, message, other);
    Rigidbody* otherBody = other.GetRigidbody();
    if (otherBody != nullptr)
        PhysicsSendObjectMessage(*otherBody, message, trigger);
    else
        PhysicsSendObjectMessage(other, message, trigger);
    // The collider's own object is addressed only when it differs from the body's; otherwise the
    // same object would get the message twice.
    if (otherBody != nullptr && otherBody->GetGameObjectPtr() != other.GetGameObjectPtr() && other.ReceivesTriggerMessagesBesideItsBody())
        PhysicsSendObjectMessage(other, message, trigger);
    Rigidbody* triggerBody = trigger.GetRigidbody();
    if (triggerBody != nullptr && triggerBody->GetGameObjectPtr() != trigger.GetGameObjectPtr())
        PhysicsSendObjectMessage(*triggerBody, message, other);
}

// Scripts run while the map is being walked, so stale entries are marked and queued here instead
// of erased, which would upset the iteration.
void PhysicsManager::SendTriggerStay()
{
    for (auto& [key, entry] : m_StayingTriggers)
    {
        if (entry.removed)
            continue;
        // The alive tests must come before GetShape, which follows the pointers. The shape
        // comparison catches a living collider whose shape was replaced, since the key still names
        // the old one. Such an entry closes without an exit message.
        const bool intact = PhysicsColliderAlive(entry.trigger, entry.triggerID) && PhysicsColliderAlive(entry.other, entry.otherID) &&
                            entry.trigger->GetShape() == key.first && entry.other->GetShape() == key.second;
        if (intact)
            SendTriggerMessage(*entry.trigger, *entry.other, kOnTriggerStay);
        else
        {
            entry.removed = true;
            m_StayingRemovals.push_back(key);
        }
    }
}

// Records are recycled: the count says how many are in use, while the array keeps the rest along
// with their contact storage. With 5 records left from the last step and a count of 0, the first
// call returns record 0. Every field is reset by hand, so a new field needs a reset here too.
PhysicsCollisionRecord& PhysicsManager::AddCollisionRecord()
{
    if (m_CollisionRecordCount == m_CollisionRecords.size())
        m_CollisionRecords.emplace_back().contacts = dynamic_array<PhysicsContactPoint>(MemLabel::Physics);
    PhysicsCollisionRecord& record = m_CollisionRecords[m_CollisionRecordCount++];
    record.events = 0;
    record.swapped = 0;
    record.rigidbodyA = record.rigidbodyB = nullptr;
    record.colliderA = record.colliderB = nullptr;
    record.impulse = Vector3f();
    record.relativeVelocity = Vector3f();
    record.contacts.clear();
    return record;
}

void PhysicsManager::SendCollisionMessages()
{
    for (size_t i = 0; i < m_CollisionRecordCount; ++i)
    {
        // This reference is held across the sends, so the record array must not grow while
        // handlers run.
        PhysicsCollisionRecord& record = m_CollisionRecords[i];
        const struct
        {
            uint32_t event;
            const MessageIdentifier* message;
        } kinds[] = {{physx::PxPairFlag::eNOTIFY_TOUCH_FOUND, &kOnCollisionEnter},
                     {physx::PxPairFlag::eNOTIFY_TOUCH_LOST, &kOnCollisionExit},
                     {physx::PxPairFlag::eNOTIFY_TOUCH_PERSISTS, &kOnCollisionStay}};
        // The events are bits, so one record can send more than one kind, in table order, and each
        // kind goes to A before B.
        for (const auto& kind : kinds)
            if ((record.events & kind.event) != 0)
            {
                PhysicsSendCollision(record, 0, *kind.message);
                PhysicsSendCollision(record, 1, *kind.message);
            }
    }
    // Only the count is reset; the records and their storage wait for the next step.
    m_CollisionRecordCount = 0;
}

void PhysicsManager::ProcessBrokenJoints()
{
    if (m_BrokenJoints.empty())
        return;
    dynamic_array<int32_t> broken(MemLabel::Physics);
    std::swap(broken, m_BrokenJoints);
    // Resolves an ID anew on each call. Null covers a destroyed joint, an ID of another kind of
    // object, and a joint whose game object is missing or inactive.
    const auto activeJoint = [](int32_t id) -> Joint*
    {
        auto* joint = dynamic_cast<Joint*>(Object::IDToPointer(id));
        return joint != nullptr && joint->GetGameObjectPtr() != nullptr && joint->GetGameObject().IsActiveInHierarchy() ? joint : nullptr;
    };
    dynamic_array<float> forces(MemLabel::TempAlloc);
    forces.resize_initialized(broken.size(), 0.0f);
    // All forces are read before the first message, because a handler may destroy or replace other
    // joints in the list. The slots run parallel to broken, and a joint that is not active keeps
    // 0.
    for (size_t i = 0; i < broken.size(); ++i)
        if (Joint* joint = activeJoint(broken[i]))
            forces[i] = Magnitude(joint->GetConstraintLinearForce());
    for (size_t i = 0; i < broken.size(); ++i)
    {
        // Looked up again, since the message for an earlier joint may have destroyed or
        // deactivated this one.
        Joint* joint = activeJoint(broken[i]);
        if (joint == nullptr)
            continue;
        {
            ImmediateDestructionScope refused(true);
            MessageData data;
            data.SetData(forces[i], &PseudoTypes::Float);
            joint->SendMessage(kOnJointBreak, data);
        }
        // The handler may have destroyed the joint itself. Activity is not asked this time, so a
        // joint deactivated by its handler is still destroyed.
        auto* still = dynamic_cast<Joint*>(Object::IDToPointer(broken[i]));
        if (still != nullptr && still->GetGameObjectPtr() != nullptr)
        {
            // Clears the flag for this one destruction, even if a caller had set it, and restores
            // it afterwards.
            ImmediateDestructionScope allowed(false);
            DestroyObjectHighLevel(still, true);
        }
    }
}

void PhysicsManager::PurgeRemovedTriggerPairs()
{
    for (auto [map, queue] : {std::pair{&m_StayingTriggers, &m_StayingRemovals}, std::pair{&m_OtherTriggers, &m_OtherRemovals}})
    {
        for (const PhysicsTriggerKey& key : *queue)
        {
            auto found = map->find(key);
            // A key can be stale: after exit and re-enter in one step it is queued but its entry
            // is live, and must stay. After exit, enter and exit it is queued twice, and the
            // second lookup finds nothing.
            if (found != map->end() && found->second.removed)
                map->erase(found);
        }
        queue->clear();
    }
}

// The address of the pseudo type serves as the tag, so a message with other data gives null
// instead of a misread pointer.
const PhysicsCollisionRecord* GetCollisionRecordOfMessage(const MessageData& data)
{
    return data.parameterClass == &PseudoTypes::Collision ? data.GetData<const PhysicsCollisionRecord*>() : nullptr;
}

// Builds the managed object by writing fields at offsets looked up by name. Null when a class is
// missing or the object cannot be created; when only the contact array fails, the object is
// returned without contacts.
ScriptingObjectPtr ConvertCollisionToManaged(const PhysicsCollisionRecord& record)
{
    const PhysicsScriptingClasses& classes = GetPhysicsScriptingClasses();
    if (classes.collision == nullptr || classes.contactPoint == nullptr)
        return nullptr;
    ScriptingObjectPtr collision = scripting_object_new(classes.collision);
    if (collision == nullptr)
        return nullptr;
    const auto offsetOf = [](ScriptingClassPtr klass, const char* name)
    {
        ScriptingFieldPtr field = scripting_class_get_field_from_name(klass, name);
        return field != nullptr ? scripting_field_get_offset(field) : -1;
    };
    // A field that was not found has offset -1 and is skipped. The copy takes the size of the
    // native value, so its type has to match the managed field.
    const auto write = [](char* base, int32_t offset, const auto& value)
    {
        if (offset >= 0)
            std::memcpy(base + offset, &value, sizeof(value));
    };
    // Receiver A sees B as the other side and the velocity negated; B the opposite.
    const bool receiverIsB = record.swapped != 0;
    Collider* self = receiverIsB ? record.colliderB : record.colliderA;
    Collider* other = receiverIsB ? record.colliderA : record.colliderB;
    Rigidbody* otherBody = receiverIsB ? record.rigidbodyA : record.rigidbodyB;
    // With A at (3, 0, 0) and B static the record holds (3, 0, 0): A receives (-3, 0, 0) and B (3,
    // 0, 0).
    const Vector3f relative = receiverIsB ? record.relativeVelocity : -record.relativeVelocity;
    char* bytes = reinterpret_cast<char*>(collision);
    write(bytes, offsetOf(classes.collision, "m_Impulse"), record.impulse);
    write(bytes, offsetOf(classes.collision, "m_RelativeVelocity"), relative);
    write(bytes, offsetOf(classes.collision, "m_Rigidbody"), ScriptingWrapperFor(otherBody));
    write(bytes, offsetOf(classes.collision, "m_Collider"), ScriptingWrapperFor(other));

    // A value type's field offsets count from an object header; the element
    // starts at its first field.
    const int32_t base = offsetOf(classes.contactPoint, "point");
    // Subtracting the first field's offset removes the header. If "point" sits at 16 and the
    // instance size is 52, an element takes 36 bytes, and a "normal" at 28 is written at 12.
    const uint32_t elementSize = scripting_class_instance_size(classes.contactPoint) - static_cast<uint32_t>(base);
    ScriptingArrayPtr contacts = scripting_array_new(classes.contactPoint, elementSize, static_cast<int32_t>(record.contacts.size()));
    if (contacts == nullptr)
        return collision;
    const int32_t selfID = self != nullptr ? self->GetInstanceID() : 0;
    const int32_t otherID = other != nullptr ? other->GetInstanceID() : 0;
    for (size_t i = 0; i < record.contacts.size(); ++i)
    {
        const PhysicsContactPoint& point = record.contacts[i];
        char* element = static_cast<char*>(GetScriptingArrayElementPtr(contacts, static_cast<int32_t>(i), elementSize));
        write(element, 0, point.point);
        // The record's normal suits receiver A; for B it is turned round, matching the swap of the
        // two collider IDs below.
        write(element, offsetOf(classes.contactPoint, "normal") - base, receiverIsB ? -point.normal : point.normal);
        write(element, offsetOf(classes.contactPoint, "colliderInstanceId") - base, selfID);
        write(element, offsetOf(classes.contactPoint, "otherColliderInstanceId") - base, otherID);
        write(element, offsetOf(classes.contactPoint, "separation") - base, point.separation);
    }
    write(bytes, offsetOf(classes.collision, "m_Contacts"), contacts);
    return collision;
}
