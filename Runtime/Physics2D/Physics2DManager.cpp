/*
 * Runs the 2D physics world: it creates and destroys the Box2D world, steps it from the player
 * loop, copies body poses to transforms and answers ray, circle and segment queries. Bodies
 * register into lists sorted by transform depth; each fixed step walks these to write poses and
 * refills the interpolation list when registrations have changed. Between steps,
 * UpdateInterpolation reads the poses the last step stored. InitializePhysics2D must come before
 * anything that creates a world, and the manager pointer is set separately. A hash table of
 * collider pairs, keyed by ordered instance IDs, records which pairs are ignored.
 */
#include "Runtime/Physics2D/Physics2DManager.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Callbacks/GlobalCallbacks.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Objects/MessageData.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Physics2D/Box2DAdapter.h"
#include "Runtime/Physics2D/CapsuleShape.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Physics2DQuery.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/PlayerLoopCallbacks.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// InitializePhysics2D allocates the module state and CleanupPhysics2D frees it; the manager is
// just a pointer handed to SetPhysics2DManager, and is not freed here.
Physics2DModuleState* s_Physics2DState = nullptr;
Physics2DManager* s_Physics2DManager = nullptr;

float Physics2DFixedDeltaTime()
{
    const TimeManager* time = GetTimeManager();
    return time != nullptr ? time->GetFixedDeltaTime() : 0.02f;
}

bool IsFinitePose(const b2Body& body)
{
    const b2Vec2& position = body.GetPosition();
    return std::isfinite(position.x) && std::isfinite(position.y) && std::isfinite(body.GetAngle());
}

// The solver moves a static body by its zero inverse mass times the contact
// and joint impulses, which turn NaN once a body they push has overflowed; a
// static body poisoned so would poison every later contact. It goes back to
// the pose it keeps: the ground body's origin, a static rigid body's last
// known transform pose.
void RestoreStaticPose(b2Body& body, const Rigidbody2D::Pose& pose)
{
    // The kept pose is tested too, because it may itself hold a NaN or an infinity; the body then
    // goes to the origin with no rotation.
    const b2Vec2 position(pose.position.x, pose.position.y);
    const float angle = ZAngleOfRotation(pose.rotation);
    if (std::isfinite(position.x) && std::isfinite(position.y) && std::isfinite(angle))
        body.SetTransform(position, angle);
    else
        body.SetTransform(b2Vec2(0.0f, 0.0f), 0.0f);
}
} // namespace

// The list is circular with m_Root as its sentinel, so an empty list needs no special case.
// Unlinking first lets a node move here from another list, or from elsewhere in this one.
void Physics2DBodyList::PushFront(Physics2DListNode& node)
{
    Unlink(node);
    node.previous = &m_Root;
    node.next = m_Root.next;
    m_Root.next->previous = &node;
    m_Root.next = &node;
}

// Needs no list argument, since the neighbours are all it touches. Nulling both links makes a
// second call harmless.
void Physics2DBodyList::Unlink(Physics2DListNode& node)
{
    if (!node.IsLinked())
        return;
    node.previous->next = node.next;
    node.next->previous = node.previous;
    node.previous = node.next = nullptr;
}

void Physics2DBodyList::Clear()
{
    while (m_Root.next != &m_Root)
        Unlink(*m_Root.next);
}

Physics2DManager::Physics2DManager() = default;

// A linked node can point at the root inside this manager, so nodes still listed are detached
// before the roots go away.
Physics2DManager::~Physics2DManager()
{
    for (Physics2DBodyList& list : m_DepthLists)
        list.Clear();
    m_InterpolationList.Clear();
}

Physics2DWorld* Physics2DManager::GetPhysics2DWorld()
{
    return reinterpret_cast<Physics2DWorld*>(GetPhysics2DWorldPtr());
}

void Physics2DManager::MovePosition(Rigidbody2D& body, const Vector2f& position)
{
    body.MovePosition(position);
}

Vector2f Physics2DManager::GetRigidbodyVelocity(Object& body)
{
    return static_cast<Rigidbody2D&>(body).GetLinearVelocity();
}

bool Physics2DManager::GetUseFullKinematicContacts(Object& body)
{
    return static_cast<Rigidbody2D&>(body).GetUseFullKinematicContacts();
}

void Physics2DManager::RegisterRigidbody(Rigidbody2D& body)
{
    GameObject* gameObject = body.GetGameObjectPtr();
    const Transform* transform = gameObject != nullptr ? gameObject->QueryTransform() : nullptr;
    // Depths beyond the last list share it, and a body without a transform counts as depth 0.
    const int32_t depth = transform != nullptr ? static_cast<int32_t>(std::min<uint32_t>(transform->GetDepth(), kDepthListCount - 1)) : 0;
    body.DepthNode().owner = &body;
    body.InterpolationNode().owner = &body;
    // A body already linked at the same depth keeps its place; otherwise PushFront takes it out of
    // its old list.
    if (body.GetDepthList() != depth || !body.DepthNode().IsLinked())
        m_DepthLists[depth].PushFront(body.DepthNode());
    body.SetDepthList(depth);
    // Makes the next Simulate rebuild the interpolation list.
    m_ListsChanged = true;
}

void Physics2DManager::UnregisterRigidbody(Rigidbody2D& body)
{
    Physics2DBodyList::Unlink(body.DepthNode());
    Physics2DBodyList::Unlink(body.InterpolationNode());
    // -1 matches no list, so a later registration links the body afresh.
    body.SetDepthList(-1);
    m_ListsChanged = true;
}

// The order matters: previous poses are saved, the world steps, poses go out to the transforms,
// and callbacks are sent last, when no list is being walked.
void Physics2DManager::Simulate()
{
    b2World* world = GetPhysics2DWorldPtr();
    if (world == nullptr)
        return;
    const float step = Physics2DFixedDeltaTime();

    for (Physics2DListNode* node = m_InterpolationList.First(); node != nullptr; node = m_InterpolationList.Next(*node))
    {
        Rigidbody2D& body = *node->owner;
        if (!body.GetSimulated())
            continue;
        if (body.GetInterpolate() != 0)
        {
            // The current pose still dates from the step before, so it becomes the start of the
            // interval that UpdateInterpolation blends over.
            body.PreviousPose() = body.CurrentPose();
            body.SetHasPreviousPose(true);
        }
        else
            body.SetHasPreviousPose(false);
    }

    // The library never asks about pairs without a dynamic body.
    if (Physics2DModuleState* state = GetPhysics2DState())
        state->listener.UpdateNonDynamicPairs(*world);

    const Physics2DSettings* settings = GetPhysics2DSettingsPtr();
    world->Step(step, settings != nullptr ? settings->GetVelocityIterations() : 8,
                settings != nullptr ? settings->GetPositionIterations() : 3);

    SetTransformSyncEnabled(false);
    // The flag is read once so that clearing the list here and refilling it in the walk below go
    // together.
    const bool listsChanged = m_ListsChanged;
    if (listsChanged)
        m_InterpolationList.Clear();

    // Shallow transforms are written first, so a parent's move comes before its children get their
    // own poses. In the opposite order it would carry along children already placed.
    for (int32_t depth = 0; depth < kDepthListCount; ++depth)
    {
        Physics2DBodyList& list = m_DepthLists[depth];
        for (Physics2DListNode* node = list.First(); node != nullptr; node = list.Next(*node))
        {
            Rigidbody2D& rigidbody = *node->owner;
            if (!rigidbody.GetSimulated())
                continue;
            // Both calls stand ahead of the awake test below, so a body that fell asleep during
            // the step is restored as well.
            rigidbody.RestoreAfterMovePosition();
            rigidbody.RestoreAfterMoveRotation();
            if (listsChanged && rigidbody.GetInterpolate() != 0)
                m_InterpolationList.PushFront(rigidbody.InterpolationNode());
            b2Body* body = rigidbody.GetBody();
            if (body != nullptr && body->GetType() == b2_staticBody && !IsFinitePose(*body))
                RestoreStaticPose(*body, rigidbody.LastKnownPose());
            // A sleeping body has not moved, so its transform is left alone. A static body at
            // depth 1 or more is still written, as a parent written earlier in this walk may have
            // carried its transform with it.
            if (body == nullptr || !(body->IsAwake() || (depth >= 1 && rigidbody.IsStatic())))
                continue;
            if (!IsFinitePose(*body))
                rigidbody.ResetInvalidPose();
            Transform* transform = rigidbody.GetGameObject().QueryTransform();
            if (transform == nullptr)
                continue;
            Vector3f position;
            Quaternionf rotation;
            transform->GetPositionAndRotation(position, rotation);
            // Only the plane's coordinates and the turn about z come from the body; the transform
            // keeps its own z and its tilt.
            position.x = body->GetPosition().x;
            position.y = body->GetPosition().y;
            rotation = ReplaceZTwist(rotation, body->GetAngle());
            // Marks the transform change as the manager's own write. The flag has to be cleared
            // again once the poses are stored.
            rigidbody.SetWritingTransform(true);
            transform->SetPositionAndRotation(position, rotation);
            // CurrentPose feeds the interpolation, while LastKnownPose is what a static body falls
            // back to when its pose is no longer finite.
            rigidbody.CurrentPose() = {position, rotation};
            rigidbody.LastKnownPose() = {position, rotation};
            rigidbody.SetWritingTransform(false);
        }
    }

    // The ground body has no Rigidbody2D and so is in none of the depth lists; its pose is checked
    // apart and goes back to the origin.
    if (b2Body* ground = GetPhysics2DGroundBody(); ground != nullptr && !IsFinitePose(*ground))
        RestoreStaticPose(*ground, {Vector3f(0.0f, 0.0f, 0.0f), Quaternionf(0.0f, 0.0f, 0.0f, 1.0f)});
    m_ListsChanged = false;
    SetTransformSyncEnabled(true);

    if (Physics2DModuleState* state = GetPhysics2DState())
    {
        // The bit is added to the flags already set and the old value is put back afterwards, so a
        // restriction that was in force before the callbacks outlasts them.
        const int32_t previous = SetDisallowImmediateDestruction(IsImmediateDestructionDisallowed() | kDisallowImmediateDestruction);
        state->listener.SendCallbacks();
        SetDisallowImmediateDestruction(previous);
    }
}

int32_t Physics2DManager::Raycast2D(Physics2DWorld&, const Vector2f& origin, const Vector2f& direction, float distance, int32_t layerMask,
                                    RaycastHit2D* results, int32_t capacity, float minDepth, float maxDepth)
{
    return Physics2DQuery::Raycast(origin, direction, layerMask, nullptr, false, results, capacity, distance, minDepth, maxDepth);
}

bool Physics2DManager::GetRayIntersectionAll(Physics2DWorld&, const Vector3f& origin, const Vector3f& direction, float distance,
                                             int32_t layerMask, const ContactFilter2D*, dynamic_array<RaycastHit2D>& results)
{
    // Hits are gathered in a temporary array and then appended, so entries the caller already had
    // in results stay.
    dynamic_array<RaycastHit2D> hits(MemLabel::TempAlloc);
    const int32_t count = Physics2DQuery::GetRayIntersectionAll(origin, direction, layerMask, nullptr, hits, distance);
    for (const RaycastHit2D& hit : hits)
        results.push_back(hit);
    return count > 0;
}

ScriptingObjectPtr Physics2DManager::GetManagedCollision2D(const MessageData& data)
{
    return ConvertCollision2D(data);
}

ScriptingObjectPtr Physics2DManager::ConvertCollision2D(const MessageData& data)
{
    const CollisionRecord2D* record = data.GetData<const CollisionRecord2D*>();
    return record != nullptr ? CollisionListener2D::ConvertCollision2D(*record) : nullptr;
}

bool Physics2DManager::GetRayIntersection(const Ray& ray, int32_t layerMask, RaycastHit2D& hit, float distance)
{
    // There is room for a single hit, so a count of 1 means that the ray struck something.
    return Physics2DQuery::GetRayIntersection(ray.m_Origin, ray.m_Direction, layerMask, nullptr, &hit, 1, distance) == 1;
}

GameObject* Physics2DManager::GetHitGameObject(const RaycastHit2D& hit)
{
    const Collider2D* collider = static_cast<const Collider2D*>(hit.collider);
    if (collider == nullptr)
        return nullptr;
    // The attached body's object takes precedence: a collider on a child object reports the object
    // that carries the rigid body.
    if (Rigidbody2D* rigidbody = collider->GetAttachedRigidbody(false))
        return rigidbody->GetGameObjectPtr();
    return collider->GetGameObjectPtr();
}

Object* Physics2DManager::CameraRaycast2D(const Ray& ray, float distance, int32_t layerMask)
{
    RaycastHit2D hit;
    if (!GetRayIntersection(ray, layerMask, hit, distance))
        return nullptr;
    return GetHitGameObject(hit);
}

// Each record holds four entries in separate arrays. Hits are packed without gaps and carry their
// entryID, so a result's position in the output says nothing about its entry.
int32_t Physics2DManager::BatchIntersect(const CastBatch2D* batches, int32_t entryCount, SphereQueryHit* hits, int32_t layerMask)
{
    if (batches == nullptr || hits == nullptr || entryCount <= 0)
        return 0;
    int32_t written = 0;
    // Rounds up to whole records: 5 entries need (5 + 3) / 4 = 2.
    const int32_t records = (entryCount + 3) / 4;
    for (int32_t r = 0; r < records; ++r)
    {
        const CastBatch2D& batch = batches[r];
        for (int32_t e = 0; e < 4; ++e)
        {
            // The unsigned comparison rejects negative IDs and those past the end in one test: -1
            // becomes 4294967295. This skips the unused lanes of the last record if their IDs are
            // out of range.
            if (static_cast<uint32_t>(batch.entryID[e]) >= static_cast<uint32_t>(entryCount))
                continue;
            const Vector2f origin(batch.originX[e], batch.originY[e]);
            const Vector2f delta(batch.endX[e] - origin.x, batch.endY[e] - origin.y);
            const float squared = delta.x * delta.x + delta.y * delta.y;
            const float length = std::sqrt(squared);
            // Below a squared length of 1e-5, about 0.003 units, the direction is zero, which also
            // avoids dividing by a zero length.
            const Vector2f direction = squared > 1e-5f ? Vector2f(delta.x / length, delta.y / length) : Vector2f(0.0f, 0.0f);
            RaycastHit2D hit;
            if (Physics2DQuery::CircleCast(origin, direction, layerMask, nullptr, false, &hit, 1, batch.radius[e], length, -INFINITY,
                                           INFINITY) != 1)
                continue;
            const Collider2D& collider = *static_cast<Collider2D*>(hit.collider);
            const Rigidbody2D* rigidbody = collider.GetAttachedRigidbody(false);
            SphereQueryHit& out = hits[written++];
            out.entryID = batch.entryID[e];
            out.origin = Vector3f(origin.x, origin.y, batch.originZ[e]);
            out.direction = Vector3f(direction.x, direction.y, 0.0f);
            out.normal = Vector3f(hit.normal.x, hit.normal.y, 0.0f);
            // This is the hit's centroid moved 1e-6 along the normal, not the hit's contact point;
            // z comes from the entry, as the cast has none.
            out.point = Vector3f(hit.centroid.x + hit.normal.x * 1e-6f, hit.centroid.y + hit.normal.y * 1e-6f, batch.originZ[e]);
            out.colliderInstanceID = collider.GetInstanceID();
            // Without an attached body the collider's own ID stands in.
            out.bodyInstanceID = rigidbody != nullptr ? rigidbody->GetInstanceID() : collider.GetInstanceID();
        }
    }
    return written;
}

// An ID may name any component, not just a collider: the lookup goes through its game object.
// Skipped IDs leave no gap, so the output may be shorter than the input and its indices may not
// match.
int32_t Physics2DManager::GetCollidersFromInstanceIDs(const int32_t* instanceIDs, Object** colliders, int32_t count)
{
    int32_t written = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        Object* object = Object::IDToPointer(instanceIDs[i]);
        // The class check must precede the downcast to Component, since an instance ID can belong
        // to another kind of object.
        if (object == nullptr || !object->IsDerivedFrom(Korva::Component::GetClassRecordStatic()))
            continue;
        GameObject* gameObject = static_cast<Korva::Component*>(object)->GetGameObjectPtr();
        if (gameObject == nullptr)
            continue;
        if (Object* collider = gameObject->QueryComponentByType(Collider2D::GetClassRecordStatic()))
            colliders[written++] = collider;
    }
    return written;
}

// Answers only whether a segment touches one of the colliders, so the search stops at the first
// one found. Nothing here writes a zero: the caller must clear the hit flags beforehand.
void Physics2DManager::BatchIntersectColliders(SegmentBatch2D* batches, int32_t batchCount, Object* const* colliders, int32_t colliderCount)
{
    for (int32_t r = 0; r < batchCount; ++r)
    {
        SegmentBatch2D& batch = batches[r];
        for (int32_t e = 0; e < 4; ++e)
        {
            const b2Vec2 start(batch.startX[e], batch.startY[e]);
            b2RayCastInput input;
            input.p1 = start;
            input.p2 = b2Vec2(batch.endX[e], batch.endY[e]);
            input.maxFraction = 1.0f;
            for (int32_t c = 0; c < colliderCount; ++c)
            {
                const Collider2D* collider = static_cast<const Collider2D*>(colliders[c]);
                if (collider == nullptr)
                    continue;
                bool hit = false;
                for (const Box2DAdapter::FixtureRecord& record : collider->GetFixtures())
                {
                    const b2Fixture& fixture = *record.fixture;
                    b2RayCastOutput output;
                    // A Box2D ray that starts inside a shape reports no hit, so the start point is
                    // tested separately.
                    if (fixture.TestPoint(start) || b2FixtureRoundedRayCast(fixture, &output, input, 0))
                    {
                        hit = true;
                        break;
                    }
                }
                if (hit)
                {
                    batch.hit[e] = 1;
                    break;
                }
            }
        }
    }
}

// Runs between fixed steps and changes transforms only; the bodies keep the poses the simulation
// gave them.
void Physics2DManager::UpdateInterpolation()
{
    if (m_InterpolationList.IsEmpty())
        return;
    SetTransformSyncEnabled(false);
    m_RigidbodyMessagesEnabled = false;

    const TimeManager* time = GetTimeManager();
    const double elapsed = time != nullptr ? time->GetCurTime() - time->GetFixedTime() : 0.0;
    const float step = Physics2DFixedDeltaTime();
    // The share of a step that has passed since the last one: 0.005 s into a 0.02 s step gives
    // 0.25. A step of zero gives 1, which is the current pose.
    const float t = step > 0.0f ? std::clamp(static_cast<float>(elapsed / step), 0.0f, 1.0f) : 1.0f;
    const float d = static_cast<float>(elapsed);

    for (Physics2DListNode* node = m_InterpolationList.First(); node != nullptr; node = m_InterpolationList.Next(*node))
    {
        Rigidbody2D& rigidbody = *node->owner;
        const int32_t mode = rigidbody.GetInterpolate();
        // Mode 1 blends between the two poses and mode 2 runs ahead of the current one. Both wait
        // until Simulate has saved a previous pose.
        if (!rigidbody.GetSimulated() || (mode != 1 && mode != 2) || !rigidbody.HasPreviousPose())
            continue;
        const b2Body* body = rigidbody.GetBody();
        if (body != nullptr && !body->IsAwake())
            continue;
        GameObject* gameObject = rigidbody.GetGameObjectPtr();
        Transform* transform = gameObject != nullptr ? gameObject->QueryTransform() : nullptr;
        if (transform == nullptr)
            continue;
        const Rigidbody2D::Pose& current = rigidbody.CurrentPose();
        const Rigidbody2D::Pose& previous = rigidbody.PreviousPose();
        Vector3f position;
        Quaternionf rotation;
        if (mode == 1)
        {
            // With t = 0.25, a previous x of 1 and a current x of 3 give 0.25 * 3 + 0.75 * 1 =
            // 1.5. The shown pose thus trails the simulation by up to one step.
            position = Vector3f(t * current.position.x + (1.0f - t) * previous.position.x,
                                t * current.position.y + (1.0f - t) * previous.position.y, 0.0f);
            rotation = Slerp(previous.rotation, current.rotation, t);
        }
        else
        {
            // The rotation stays the last step's: only the position is extrapolated.
            const Vector2f velocity = rigidbody.GetLinearVelocity();
            // The elapsed time is not clamped here as t is: at 5 units per second, 0.01 s moves
            // the position 0.05 ahead.
            position = Vector3f(current.position.x + d * velocity.x, current.position.y + d * velocity.y, 0.0f);
            rotation = current.rotation;
        }
        // Replaces the placeholder zero with the transform's present z.
        position.z = transform->GetPosition().z;
        rigidbody.SetWritingTransform(true);
        transform->SetPositionAndRotation(position, rotation);
        rigidbody.LastKnownPose() = {position, rotation};
        rigidbody.SetWritingTransform(false);
    }

    m_RigidbodyMessagesEnabled = true;
    SetTransformSyncEnabled(true);
}

// Linear probing from the hashed slot. Returns the slot holding the pair, or the first empty one,
// where it would be inserted. The IDs must come smaller first, the size must be a nonzero power of
// two for the mask to work, and an empty slot must exist or the search for an absent pair would
// not end.
size_t Physics2DManager::FindPairSlot(int32_t firstID, int32_t secondID) const
{
    const size_t mask = m_IgnoredPairs.size() - 1;
    size_t slot = static_cast<size_t>(Physics2DPairHash(firstID, secondID)) & mask;
    for (;;)
    {
        const IgnoredColliderPair& pair = m_IgnoredPairs[slot];
        if (pair.first == nullptr || (pair.first->GetInstanceID() == firstID && pair.second->GetInstanceID() == secondID))
            return slot;
        slot = (slot + 1) & mask;
    }
}

// Each pair is inserted anew because its slot depends on the mask, which changes with the
// capacity.
void Physics2DManager::RehashPairs(size_t capacity)
{
    std::vector<IgnoredColliderPair> old;
    old.swap(m_IgnoredPairs);
    m_IgnoredPairs.assign(capacity, IgnoredColliderPair());
    for (const IgnoredColliderPair& pair : old)
        if (pair.first != nullptr)
            m_IgnoredPairs[FindPairSlot(pair.first->GetInstanceID(), pair.second->GetInstanceID())] = pair;
}

void Physics2DManager::AddIgnoredPair(Collider2D& a, Collider2D& b)
{
    // Ordering by instance ID makes (a, b) and (b, a) the same key.
    Collider2D* first = a.GetInstanceID() < b.GetInstanceID() ? &a : &b;
    Collider2D* second = first == &a ? &b : &a;
    // Keeps the table at most half full, so probing meets an empty slot. The first pair allocates
    // 16 slots; 8 pairs fit, and the ninth gives 18 > 16 and doubles the table to 32.
    if ((m_IgnoredPairCount + 1) * 2 > m_IgnoredPairs.size())
        RehashPairs(std::max<size_t>(16, m_IgnoredPairs.size() * 2));
    IgnoredColliderPair& slot = m_IgnoredPairs[FindPairSlot(first->GetInstanceID(), second->GetInstanceID())];
    // Adding a pair that is already present rewrites its slot without counting it twice.
    if (slot.first == nullptr)
        ++m_IgnoredPairCount;
    slot = {first, second};
}

bool Physics2DManager::IsIgnoredPair(const Collider2D& a, const Collider2D& b) const
{
    // Also covers a table that was never allocated, on which FindPairSlot could not work.
    if (m_IgnoredPairCount == 0)
        return false;
    const int32_t idA = a.GetInstanceID();
    const int32_t idB = b.GetInstanceID();
    return m_IgnoredPairs[FindPairSlot(std::min(idA, idB), std::max(idA, idB))].first != nullptr;
}

void Physics2DManager::RemoveIgnoredPairs(const Collider2D& collider)
{
    if (m_IgnoredPairCount == 0)
        return;
    std::vector<IgnoredColliderPair> kept;
    // The survivors are collected and reinserted, because emptying single slots would cut probe
    // chains and hide pairs stored beyond them. Probing reads the IDs through the stored pointers,
    // so a collider's pairs must be removed while it is still alive.
    for (const IgnoredColliderPair& pair : m_IgnoredPairs)
        if (pair.first != nullptr && pair.first != &collider && pair.second != &collider)
            kept.push_back(pair);
    m_IgnoredPairs.assign(m_IgnoredPairs.size(), IgnoredColliderPair());
    m_IgnoredPairCount = kept.size();
    for (const IgnoredColliderPair& pair : kept)
        m_IgnoredPairs[FindPairSlot(pair.first->GetInstanceID(), pair.second->GetInstanceID())] = pair;
}

Physics2DModuleState* GetPhysics2DState()
{
    return s_Physics2DState;
}

b2World* GetPhysics2DWorldPtr()
{
    return s_Physics2DState != nullptr ? s_Physics2DState->world : nullptr;
}

b2Body* GetPhysics2DGroundBody()
{
    return s_Physics2DState != nullptr ? s_Physics2DState->groundBody : nullptr;
}

Physics2DManager* GetPhysics2DManagerPtr()
{
    return s_Physics2DManager;
}

void SetPhysics2DManager(Physics2DManager* manager)
{
    s_Physics2DManager = manager;
}

// The module state must exist already. The listener and the filter are members of it and the world
// keeps only their addresses, so the state has to outlive the world.
void CreateWorld(const Vector2f& gravity)
{
    Physics2DModuleState& state = *s_Physics2DState;
    state.world = new b2World(b2Vec2(gravity.x, gravity.y));
    state.world->SetContactListener(&state.listener);
    state.world->SetContactFilter(&state.filter);
    b2BodyDef ground;
    ground.type = b2_staticBody;
    ground.allowSleep = true;
    ground.awake = false;
    state.groundBody = state.world->CreateBody(&ground);
}

// Calling it again is harmless, as the world pointer is null by then.
void DestroyWorld()
{
    Physics2DModuleState& state = *s_Physics2DState;
    if (state.world == nullptr)
        return;
    // Components still holding bodies or fixtures (a shutdown with live
    // objects) let go of them first.
    for (b2Body* body = state.world->GetBodyList(); body != nullptr; body = body->GetNext())
    {
        // Fixtures without a collider and bodies without a rigid body, such as the ground, are
        // passed over.
        for (b2Fixture* fixture = body->GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext())
            if (Collider2D* collider = Box2DAdapter::GetCollider(*fixture))
                collider->ForgetFixtures();
        if (Rigidbody2D* rigidbody = Box2DAdapter::GetRigidbody(*body))
            rigidbody->ForgetBody();
    }
    state.listener.Clear();
    state.world->DestroyBody(state.groundBody);
    state.groundBody = nullptr;
    // Deleting the world also frees the bodies and fixtures still in it, which is why their owners
    // had to drop their pointers above.
    delete state.world;
    state.world = nullptr;
}

void RecreateEmptyWorld()
{
    if (s_Physics2DState == nullptr || s_Physics2DState->world == nullptr)
        return;
    const b2World& world = *s_Physics2DState->world;
    const b2Body& ground = *s_Physics2DState->groundBody;
    // The ground body accounts for one, so a count of 2 means that another body is alive. Any
    // joint, or a fixture on the ground, also keeps the world as it is, since replacing it would
    // leave their holders with dangling pointers.
    if (world.GetBodyCount() >= 2 || world.GetJointCount() != 0 || ground.GetFixtureList() != nullptr || ground.GetJointList() != nullptr)
        return;
    DestroyWorld();
    const Physics2DSettings* settings = GetPhysics2DSettingsPtr();
    CreateWorld(settings != nullptr ? settings->GetGravity() : Vector2f(0.0f, -9.81f));
}

void Physics2DFixedStepHook()
{
    if (IsWorldPlayingThisFrame())
        GetIPhysics2D().Simulate();
}

void Physics2DInterpolationHook()
{
    if (IsWorldPlayingThisFrame())
        GetIPhysics2D().UpdateInterpolation();
}

void InitializePhysics2D()
{
    s_Physics2DState = KORVA_NEW(Physics2DModuleState, MemLabel::Physics);
    // Starts with default gravity; RecreateEmptyWorld reads the settings' value when there are
    // settings.
    CreateWorld(Vector2f(0.0f, -9.81f));
    PlayerLoopCallbacks& loop = GetPlayerLoopCallbacks();
    loop.steps[PlayerLoopSlot::Physics2DSimulation] = &Physics2DFixedStepHook;
    loop.steps[PlayerLoopSlot::Physics2DFrameStep] = &Physics2DInterpolationHook;
    GetGlobalCallbacks().worldDestroyed.Register(&RecreateEmptyWorld);
}

void CleanupPhysics2D()
{
    if (s_Physics2DState == nullptr)
        return;
    // Unregistered first, so that no later callback runs on a state that is gone.
    GetGlobalCallbacks().worldDestroyed.Unregister(&RecreateEmptyWorld);
    PlayerLoopCallbacks& loop = GetPlayerLoopCallbacks();
    // The slot is emptied only if it still holds this module's hook, so one installed by others
    // stays.
    if (loop.steps[PlayerLoopSlot::Physics2DSimulation] == &Physics2DFixedStepHook)
        loop.steps[PlayerLoopSlot::Physics2DSimulation] = nullptr;
    if (loop.steps[PlayerLoopSlot::Physics2DFrameStep] == &Physics2DInterpolationHook)
        loop.steps[PlayerLoopSlot::Physics2DFrameStep] = nullptr;
    // The world goes before the state, because it points at the listener and filter inside it.
    DestroyWorld();
    KORVA_DELETE(s_Physics2DState, MemLabel::Physics);
    s_Physics2DState = nullptr;
}

// Turns the rotation about the world's z axis until its z twist equals the angle, and keeps the
// tilt. Only the difference is applied: with a twist of 30 degrees and a target of 90, the factor
// on the left turns by 60.
Quaternionf ReplaceZTwist(const Quaternionf& rotation, float angle)
{
    Quaternionf q = rotation;
    // q and -q are the same rotation; choosing w >= 0 keeps the twist between -pi and pi.
    if (q.w < 0.0f)
        q = Quaternionf(-q.x, -q.y, -q.z, -q.w);
    const float twist = 2.0f * std::atan2(q.z, std::fabs(q.w));
    const float half = 0.5f * (angle - twist);
    return Quaternionf(0.0f, 0.0f, std::sin(half), std::cos(half)) * q;
}

// Measures the twist as ReplaceZTwist does, in radians from -pi to pi, and ignores x and y. The
// sign flip matters: z = 0, w = -1 is no rotation and gives 0 rather than a full turn.
float ZAngleOfRotation(const Quaternionf& rotation)
{
    float z = rotation.z;
    float w = rotation.w;
    if (w < 0.0f)
    {
        z = -z;
        w = -w;
    }
    return 2.0f * std::atan2(z, w);
}
