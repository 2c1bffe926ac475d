/*
 * Turns the physics library's contact callbacks into enter, stay and exit messages for colliders
 * and rigid bodies. Begin and end reports from the library, and from the module's own search for
 * pairs without a dynamic body, go through BeginPair, UpdatePair and EndPair, which keep one
 * record per pair of colliders in a hash table with linear probing. SendCallbacks then copies the
 * due records into a queue, advances or erases them, and sends from the queue, so scripts run
 * against copies and not the table. Contacts of a collider have to be dropped or marked while its
 * fixtures still exist, because ending a tracked pair reads those fixtures. The contact filter and
 * a box overlap test built on the same library follow at the end.
 */
#include "Runtime/Physics2D/CollisionListener2D.h"

#include <algorithm>
#include <cstring>

#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Objects/MessageData.h"
#include "Runtime/Objects/MessageIdentifier.h"
#include "Runtime/Objects/MessageParameterPseudoTypes.h"
#include "Runtime/Physics2D/Box2DAdapter.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/ScriptObjects/ScriptObjects.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingLayer.h"

namespace
{
void SendThroughComponent(Korva::Component& target, const MessageIdentifier& message, MessageData& data)
{
    target.SendMessage(message, data);
}

// Not null at any time: SetPhysics2DMessageSender puts the default back when given null, so
// SendEvent calls it without a check.
Physics2DMessageSender s_Physics2DMessageSender = &SendThroughComponent;

// The key order: the smaller instance identifier first.
void OrderPair(const Collider2D*& a, const Collider2D*& b)
{
    // Both orders of a pair must reach one record: identifiers 7 and 3 become (3, 7) whichever
    // collider comes first. Lookup and Insert both order the pair before hashing, and FindSlot
    // relies on that having been done.
    if (b->GetInstanceID() < a->GetInstanceID())
        std::swap(a, b);
}

// The user data of the body of the collider's first fixture (the ground body
// carries none).
Rigidbody2D* BodyOfFirstFixture(const Collider2D& collider, b2Fixture& fallback)
{
    const auto& fixtures = collider.GetFixtures();
    // A collider with no recorded fixtures yet is judged by the body of the fixture the contact
    // came with.
    b2Body* body = !fixtures.empty() ? fixtures[0].fixture->GetBody() : fallback.GetBody();
    return Box2DAdapter::GetRigidbody(*body);
}

// EndPair uses this to tell a real separation from one caused by a collider being disabled or its
// object deactivated; the latter ends the pair without an exit message.
bool IsLiveAndEnabled(const Collider2D* collider)
{
    if (collider == nullptr || !collider->GetEnabled())
        return false;
    const GameObject* gameObject = collider->GetGameObjectPtr();
    return gameObject != nullptr && gameObject->IsActiveInHierarchy();
}

Vector2f VelocityAt(const b2Body& body, const b2Vec2& point)
{
    // The velocity of a point on a rigid body is the linear velocity plus the spin times the arm
    // from the centre of mass. With linear velocity (1, 0), spin 2 and arm (0, 3), the cross term
    // is (-6, 0) and the result (-5, 0).
    const b2Vec2 arm = point - body.GetWorldCenter();
    const b2Vec2 velocity = body.GetLinearVelocity() + b2Cross(body.GetAngularVelocity(), arm);
    return Vector2f(velocity.x, velocity.y);
}

// The library's manifold of two shapes, with the shape order of its contact
// registers; false when the pair has no collision routine (chains here
// collide as edges).
bool CollideShapes(b2Manifold& manifold, const b2Shape& a, int32_t childA, const b2Transform& xfA, const b2Shape& b, const b2Transform& xfB)
{
    manifold.pointCount = 0;
    b2EdgeShape edge;
    const b2Shape* shapeA = &a;
    if (a.GetType() == b2Shape::e_chain)
    {
        // The collision routines take no chains, so the touched segment is copied out as an edge
        // on the stack. The child index matters on side A alone, because the shapes accepted on
        // side B are circles and polygons, which have one child.
        static_cast<const b2ChainShape&>(a).GetChildEdge(&edge, childA);
        shapeA = &edge;
    }
    const b2Shape::Type typeA = shapeA->GetType();
    const b2Shape::Type typeB = b.GetType();
    if (typeA == b2Shape::e_circle && typeB == b2Shape::e_circle)
        b2CollideCircles(&manifold, static_cast<const b2CircleShape*>(shapeA), xfA, static_cast<const b2CircleShape*>(&b), xfB);
    else if (typeA == b2Shape::e_polygon && typeB == b2Shape::e_circle)
        b2CollidePolygonAndCircle(&manifold, static_cast<const b2PolygonShape*>(shapeA), xfA, static_cast<const b2CircleShape*>(&b), xfB);
    else if (typeA == b2Shape::e_polygon && typeB == b2Shape::e_polygon)
        b2CollidePolygons(&manifold, static_cast<const b2PolygonShape*>(shapeA), xfA, static_cast<const b2PolygonShape*>(&b), xfB);
    else if (typeA == b2Shape::e_edge && typeB == b2Shape::e_circle)
        b2CollideEdgeAndCircle(&manifold, static_cast<const b2EdgeShape*>(shapeA), xfA, static_cast<const b2CircleShape*>(&b), xfB);
    else if (typeA == b2Shape::e_edge && typeB == b2Shape::e_polygon)
        b2CollideEdgeAndPolygon(&manifold, static_cast<const b2EdgeShape*>(shapeA), xfA, static_cast<const b2PolygonShape*>(&b), xfB);
    else
        return false;
    return true;
}
} // namespace

uint64_t Physics2DPairHash(int32_t first, int32_t second)
{
    // The casts through uint32_t stop a negative identifier from sign-extending: second = -1 fills
    // the low half and leaves first intact in the high half.
    uint64_t key = (static_cast<uint64_t>(static_cast<uint32_t>(first)) << 32) | static_cast<uint32_t>(second);
    // The table takes its slot from the low bits, which hold nothing of first until the halves are
    // mixed. Unmixed, the pairs (1, 5) and (2, 5) would both start at slot 5 of a table of 16.
    key ^= key >> 33;
    key *= 0xff51afd7ed558ccdULL;
    key ^= key >> 33;
    return key;
}

void SetPhysics2DMessageSender(Physics2DMessageSender sender)
{
    s_Physics2DMessageSender = sender != nullptr ? sender : &SendThroughComponent;
}

// Shows a record from the receiver's side. The record is stored once, with its normal from A to B
// and its velocity as B minus A; swapped means that side A receives. The view then names B as the
// thing hit and flips both vectors, so for either receiver the normal points towards it and the
// velocity is its own minus the other's. If A moves at (3, 0) and B rests, the record holds (-3,
// 0) and A sees (3, 0).
Collision2DView ViewCollision2D(const CollisionRecord2D& record)
{
    Collision2DView view;
    const bool sideA = record.swapped != 0;
    const float sign = sideA ? -1.0f : 1.0f;
    view.rigidbody = sideA ? record.rigidbodyB : record.rigidbodyA;
    view.collider = sideA ? record.colliderB : record.colliderA;
    view.otherCollider = sideA ? record.colliderA : record.colliderB;
    view.normal = Vector2f(sign * record.worldManifold.normal.x, sign * record.worldManifold.normal.y);
    view.relativeVelocity = Vector2f(sign * record.relativeVelocity.x, sign * record.relativeVelocity.y);
    // Caps the count at the size of the library's point array, so the loop below can't read past
    // it.
    view.pointCount = std::min<uint32_t>(record.pointCount, b2_maxManifoldPoints);
    for (uint32_t i = 0; i < view.pointCount; ++i)
        view.points[i] = Vector2f(record.worldManifold.points[i].x, record.worldManifold.points[i].y);
    view.enabled = record.enabled != 0;
    return view;
}

// ---- the contact map ----------------------------------------------------------------------

size_t CollisionListener2D::FindSlot(const Collider2D& first, const Collider2D& second) const
{
    // The capacity has to be a power of two for this mask to work; Rehash starts at 16 and grows
    // by doubling. The table must not be empty here, or the mask would wrap to all ones.
    const size_t mask = m_Slots.size() - 1;
    size_t slot = static_cast<size_t>(Physics2DPairHash(first.GetInstanceID(), second.GetInstanceID())) & mask;
    // The first erased slot is remembered but not returned at once, because the key may still lie
    // further along the probe. It is handed out when an empty slot proves the key absent. Insert
    // keeps at least half the slots empty, which is what ends the loop.
    size_t erased = SIZE_MAX;
    for (;;)
    {
        const Slot& entry = m_Slots[slot];
        if (entry.use == 0)
            return erased != SIZE_MAX ? erased : slot;
        if (entry.use == 2)
        {
            if (erased == SIZE_MAX)
                erased = slot;
        }
        else if (entry.first == &first && entry.second == &second)
            return slot;
        slot = (slot + 1) & mask;
    }
}

CollisionRecord2D* CollisionListener2D::Lookup(const Collider2D& a, const Collider2D& b)
{
    // Also covers the table before its first insert, when there are no slots and the mask below
    // would be invalid.
    if (m_Count == 0)
        return nullptr;
    const Collider2D* first = &a;
    const Collider2D* second = &b;
    OrderPair(first, second);
    // A probe that meets an erased slot before the key goes on to the key.
    const size_t mask = m_Slots.size() - 1;
    size_t slot = static_cast<size_t>(Physics2DPairHash(first->GetInstanceID(), second->GetInstanceID())) & mask;
    for (;;)
    {
        Slot& entry = m_Slots[slot];
        if (entry.use == 0)
            return nullptr;
        if (entry.use == 1 && entry.first == first && entry.second == second)
            return &entry.record;
        slot = (slot + 1) & mask;
    }
}

const CollisionRecord2D* CollisionListener2D::Find(const Collider2D& a, const Collider2D& b) const
{
    return const_cast<CollisionListener2D*>(this)->Lookup(a, b);
}

// Moves the live entries into a fresh table and drops the erased marks. The identifiers are read
// again from the colliders, so a collider has to leave the table before it is destroyed. Pointers
// to records obtained earlier are invalid afterwards.
void CollisionListener2D::Rehash(size_t capacity)
{
    std::vector<Slot> old;
    old.swap(m_Slots);
    m_Slots.assign(capacity, Slot());
    m_Erased = 0;
    for (const Slot& entry : old)
        if (entry.use == 1)
            m_Slots[FindSlot(*entry.first, *entry.second)] = entry;
}

// The pair must not be in the table yet, since the count goes up regardless; BeginPair calls this
// after a failed Lookup. The reference holds until the next insert that rehashes.
CollisionRecord2D& CollisionListener2D::Insert(Collider2D& a, Collider2D& b)
{
    // Live and erased slots together may fill at most half the table. At 16 slots with 8 live, 9 *
    // 2 exceeds 16 and 8 * 4 does too, so it doubles to 32. With 3 live and 5 erased the first
    // test also passes, but 3 * 4 does not exceed 16, so it is rebuilt at the same size just to
    // shed the erased slots.
    if ((m_Count + m_Erased + 1) * 2 > m_Slots.size())
        Rehash(std::max<size_t>(16, m_Count * 4 > m_Slots.size() ? m_Slots.size() * 2 : m_Slots.size()));
    const Collider2D* first = &a;
    const Collider2D* second = &b;
    OrderPair(first, second);
    Slot& entry = m_Slots[FindSlot(*first, *second)];
    if (entry.use == 2)
        --m_Erased;
    entry.first = const_cast<Collider2D*>(first);
    entry.second = const_cast<Collider2D*>(second);
    entry.use = 1;
    entry.record = CollisionRecord2D();
    ++m_Count;
    return entry.record;
}

void CollisionListener2D::EraseSlot(size_t slot)
{
    // Marked erased and not empty, so that probes continue past it. If two keys start at slot 5
    // and the second landed in slot 6, emptying slot 5 would hide the second. Entries don't move,
    // so callers may erase while walking the slots.
    m_Slots[slot].use = 2;
    --m_Count;
    ++m_Erased;
}

// ---- the library's callbacks ----------------------------------------------------------------

void CollisionListener2D::BeginContact(b2Contact* contact)
{
    BeginPair(*contact->GetFixtureA(), *contact->GetFixtureB(), contact->IsEnabled());
}

void CollisionListener2D::EndContact(b2Contact* contact)
{
    EndPair(*contact->GetFixtureA(), *contact->GetFixtureB(), contact->IsEnabled());
}

void CollisionListener2D::PreSolve(b2Contact* contact, const b2Manifold*)
{
    // The contact's current manifold is used, not the previous one the library passes as the
    // second argument. The library makes this call for touching contacts without a sensor, so
    // trigger records get no points from here.
    UpdatePair(*contact->GetFixtureA(), *contact->GetFixtureB(), *contact->GetManifold(), contact->IsEnabled());
}

// Starts a pair or adds one more contact to it. Colliders can touch through several fixtures or
// chain segments at once, and touchingCount counts these contacts so that the pair enters once and
// leaves with the last of them.
void CollisionListener2D::BeginPair(b2Fixture& fixtureA, b2Fixture& fixtureB, bool enabled)
{
    Collider2D* colliderA = Box2DAdapter::GetCollider(fixtureA);
    Collider2D* colliderB = Box2DAdapter::GetCollider(fixtureB);
    if (colliderA == nullptr || colliderB == nullptr)
        return;
    CollisionRecord2D* record = Lookup(*colliderA, *colliderB);
    uint32_t state = CollisionRecord2D::kEntered;
    bool keepReported = false;
    if (record == nullptr)
        record = &Insert(*colliderA, *colliderB);
    else
    {
        record->enabled = enabled ? 1 : 0;
        if (record->state == CollisionRecord2D::kEntered || record->state == CollisionRecord2D::kStaying)
        {
            ++record->touchingCount;
            return;
        }
        if (record->state == CollisionRecord2D::kRebuilt)
        {
            // The fixtures were remade while the pair touched: the old contacts have ended and the
            // first new one arrives here. The pair goes on as staying, so no second enter message
            // is sent, and whether it was already reported is carried over.
            state = CollisionRecord2D::kStaying;
            keepReported = true;
        }
    }
    // Read before the record is reset on the next line, which would wipe it. Pairs that had ended
    // or died before the dispatch start over as entered and unreported.
    const uint8_t reported = keepReported ? record->reported : 0;
    *record = CollisionRecord2D();
    record->enabled = enabled ? 1 : 0;
    record->touchingCount = 1;
    record->rigidbodyA = BodyOfFirstFixture(*colliderA, fixtureA);
    record->rigidbodyB = BodyOfFirstFixture(*colliderB, fixtureB);
    record->colliderA = colliderA;
    record->colliderB = colliderB;
    record->trigger = fixtureA.IsSensor() || fixtureB.IsSensor() ? 1 : 0;
    record->reported = reported;
    record->state = state;
}

// Common start of EndPair and UpdatePair: finds the colliders and their record and stores the
// latest enabled flag. Null means that a fixture has no collider or that the pair has no record,
// for instance after RemoveContactsOfCollider, and the caller then does nothing.
CollisionRecord2D* CollisionListener2D::RefreshPair(b2Fixture& fixtureA, b2Fixture& fixtureB, bool enabled, Collider2D*& colliderA,
                                                    Collider2D*& colliderB)
{
    colliderA = Box2DAdapter::GetCollider(fixtureA);
    colliderB = Box2DAdapter::GetCollider(fixtureB);
    if (colliderA == nullptr || colliderB == nullptr)
        return nullptr;
    CollisionRecord2D* record = Lookup(*colliderA, *colliderB);
    if (record != nullptr)
        record->enabled = enabled ? 1 : 0;
    return record;
}

void CollisionListener2D::EndPair(b2Fixture& fixtureA, b2Fixture& fixtureB, bool enabled)
{
    Collider2D* colliderA = nullptr;
    Collider2D* colliderB = nullptr;
    CollisionRecord2D* record = RefreshPair(fixtureA, fixtureB, enabled, colliderA, colliderB);
    if (record == nullptr)
        return;
    // With three contacts between the colliders, the first two ends bring the count to 2 and 1 and
    // stop here; the third goes on to change the state.
    if (--record->touchingCount > 0)
        return;
    record->touchingCount = 0;
    if (IsLiveAndEnabled(colliderA) && IsLiveAndEnabled(colliderB))
    {
        // A dead pair stays dead, and a rebuilt one waits for BeginPair to revive it or for the
        // dispatch to turn it into an exit. Otherwise the reported flag decides: if no enter has
        // gone out, the pair becomes kEnteredAndExited so that the dispatch sends both messages.
        if (record->state != CollisionRecord2D::kDead && record->state != CollisionRecord2D::kRebuilt)
            record->state = record->reported ? CollisionRecord2D::kExited : CollisionRecord2D::kEnteredAndExited;
    }
    else
        record->state = CollisionRecord2D::kDead;
}

void CollisionListener2D::UpdatePair(b2Fixture& fixtureA, b2Fixture& fixtureB, const b2Manifold& manifold, bool enabled)
{
    Collider2D* colliderA = nullptr;
    Collider2D* colliderB = nullptr;
    CollisionRecord2D* record = RefreshPair(fixtureA, fixtureB, enabled, colliderA, colliderB);
    if (record == nullptr)
        return;
    if (record->state != CollisionRecord2D::kEntered && record->state != CollisionRecord2D::kStaying &&
        record->state != CollisionRecord2D::kRebuilt)
        return;
    // The record keeps the sides it was started with; a contact of the pair
    // whose fixtures come the other way round gives its manifold mirrored.
    const bool sameSides = record->colliderA == colliderA;
    b2Fixture& sideA = sameSides ? fixtureA : fixtureB;
    b2Fixture& sideB = sameSides ? fixtureB : fixtureA;
    record->pointCount = static_cast<uint32_t>(manifold.pointCount);
    // The manifold's local points belong to the fixtures in the order the contact gave them, so
    // that order is used here even when the record has its sides the other way round; the normal
    // is turned afterwards.
    record->worldManifold.Initialize(&manifold, fixtureA.GetBody()->GetTransform(), fixtureA.GetShape()->m_radius,
                                     fixtureB.GetBody()->GetTransform(), fixtureB.GetShape()->m_radius);
    if (!sameSides)
        record->worldManifold.normal = -record->worldManifold.normal;
    if (manifold.pointCount > 0)
    {
        // The first point stands for the whole contact. The velocities use the record's sides, not
        // the contact's, so the difference is B minus A as ViewCollision2D expects.
        const b2Vec2 point = record->worldManifold.points[0];
        const Vector2f vb = VelocityAt(*sideB.GetBody(), point);
        const Vector2f va = VelocityAt(*sideA.GetBody(), point);
        record->relativeVelocity = Vector2f(vb.x - va.x, vb.y - va.y);
    }
}

// ---- contact states ------------------------------------------------------------------------

void CollisionListener2D::SetContactStates(const Collider2D& collider, uint32_t state)
{
    for (Slot& entry : m_Slots)
        if (entry.use == 1 && (entry.first == &collider || entry.second == &collider) && entry.record.state != CollisionRecord2D::kDead)
            entry.record.state = state;
    MarkEventsOfColliderDead(collider);
    // The fixtures go next: the front end's own pairs end as the library ends
    // its contacts on a fixture's destruction.
    ForgetTrackedPairs(collider);
}

void CollisionListener2D::MarkEventsOfColliderDead(const Collider2D& collider)
{
    // The queue holds copies, so changing the table doesn't reach events already waiting. Marking
    // them dead makes SendEvent pass over them, while removing them would shift the elements under
    // a dispatch in progress.
    for (CollisionRecord2D& event : m_Queue)
        if (event.colliderA == &collider || event.colliderB == &collider)
            event.state = CollisionRecord2D::kDead;
}

void CollisionListener2D::RemoveContactsOfCollider(const Collider2D& collider)
{
    for (size_t slot = 0; slot < m_Slots.size(); ++slot)
        if (m_Slots[slot].use == 1 && (m_Slots[slot].first == &collider || m_Slots[slot].second == &collider))
            EraseSlot(slot);
    MarkEventsOfColliderDead(collider);
    // With the records already erased, EndPair finds nothing to update and this just drops the
    // tracked pairs. It still reads their fixtures, so those must exist.
    ForgetTrackedPairs(collider);
}

void CollisionListener2D::RemoveContactsOfRigidbody(const Rigidbody2D& rigidbody)
{
    for (size_t slot = 0; slot < m_Slots.size(); ++slot)
        if (m_Slots[slot].use == 1 && (m_Slots[slot].record.rigidbodyA == &rigidbody || m_Slots[slot].record.rigidbodyB == &rigidbody))
            EraseSlot(slot);
    for (CollisionRecord2D& event : m_Queue)
        if (event.rigidbodyA == &rigidbody || event.rigidbodyB == &rigidbody)
            event.state = CollisionRecord2D::kDead;
}

void CollisionListener2D::Clear()
{
    std::vector<Slot>().swap(m_Slots);
    m_Count = 0;
    m_Erased = 0;
    // The events are marked and not removed because this can run from a callback while
    // SendCallbacks walks the queue. The tracked pairs below are discarded without touching their
    // fixtures.
    for (CollisionRecord2D& event : m_Queue)
        event.state = CollisionRecord2D::kDead;
    std::vector<TrackedPair>().swap(m_Tracked);
    std::vector<TrackedPair>().swap(m_Found);
    std::vector<b2FixtureProxy*>().swap(m_Proxies);
}

// ---- the dispatch --------------------------------------------------------------------------

void CollisionListener2D::SendCallbacks()
{
    // A callback that causes another dispatch ends here. Otherwise it would add to the queue and
    // clear it while SendEvent holds a reference into it. The records keep their states for the
    // next dispatch.
    if (m_Dispatching)
        return;
    for (size_t slot = 0; slot < m_Slots.size(); ++slot)
    {
        if (m_Slots[slot].use != 1)
            continue;
        CollisionRecord2D& record = m_Slots[slot].record;
        switch (record.state)
        {
        case CollisionRecord2D::kEnteredAndExited:
        {
            // The pair touched and parted between two dispatches. Queueing an enter and then an
            // exit gives scripts a matched pair of messages.
            CollisionRecord2D enter = record;
            enter.state = CollisionRecord2D::kEntered;
            m_Queue.push_back(enter);
            record.state = CollisionRecord2D::kExited;
            m_Queue.push_back(record);
            EraseSlot(slot);
            break;
        }
        case CollisionRecord2D::kRebuilt:
        // A pair still marked rebuilt did not touch again after its fixtures were remade, so it
        // leaves like any other ended pair.
        case CollisionRecord2D::kExited:
            record.state = CollisionRecord2D::kExited;
            m_Queue.push_back(record);
            EraseSlot(slot);
            break;
        case CollisionRecord2D::kDead:
            EraseSlot(slot);
            break;
        case CollisionRecord2D::kEntered:
        case CollisionRecord2D::kStaying:
        {
            record.reported = 1;
            // A missing body counts as asleep. Stay messages therefore pause while the bodies
            // sleep, but an enter is queued regardless.
            const bool awake = (record.rigidbodyA != nullptr && !record.rigidbodyA->IsSleeping()) ||
                               (record.rigidbodyB != nullptr && !record.rigidbodyB->IsSleeping());
            if (record.state == CollisionRecord2D::kEntered || awake)
                m_Queue.push_back(record);
            // Changed after the copy was queued: this dispatch sends the enter, and stays begin
            // with the next one.
            record.state = CollisionRecord2D::kStaying;
            break;
        }
        default:
            break;
        }
    }

    const Physics2DSettings* settings = GetPhysics2DSettingsPtr();
    // Read once, so a callback that changes the setting takes effect from the next dispatch.
    const bool changeStops = settings != nullptr && settings->GetChangeStopsCallbacks();
    m_Dispatching = true;
    for (size_t i = 0; i < m_Queue.size(); ++i)
        SendEvent(m_Queue[i], changeStops);
    m_Dispatching = false;
    // Emptied, not freed: the next step queues into the same memory.
    m_Queue.clear();
}

void CollisionListener2D::SendEvent(CollisionRecord2D& event, bool changeStopsCallbacks)
{
    if (event.state == CollisionRecord2D::kDead)
        return;
    // The message is chosen from the state before the first send. A callback may mark the event
    // dead while it is being delivered, and with the setting off the remaining targets still get
    // the same message.
    const uint32_t state = event.state;
    const bool trigger = event.trigger != 0;
    const MessageIdentifier* message = nullptr;
    if (state == CollisionRecord2D::kEntered)
        message = trigger ? &kOnTriggerEnter2D : &kOnCollisionEnter2D;
    else if (state == CollisionRecord2D::kExited)
        message = trigger ? &kOnTriggerExit2D : &kOnCollisionExit2D;
    else if (state == CollisionRecord2D::kStaying)
        message = trigger ? &kOnTriggerStay2D : &kOnCollisionStay2D;
    else
        return;

    // The four targets: each side's rigid body, and its collider unless the
    // two sit on one game object.
    Korva::Component* targets[4] = {
        event.rigidbodyA,
        event.rigidbodyA != nullptr && event.rigidbodyA->GetGameObjectPtr() == event.colliderA->GetGameObjectPtr() ? nullptr
                                                                                                                   : event.colliderA,
        event.rigidbodyB,
        event.rigidbodyB != nullptr && event.rigidbodyB->GetGameObjectPtr() == event.colliderB->GetGameObjectPtr() ? nullptr
                                                                                                                   : event.colliderB,
    };
    // Delivery runs through A's body, A's collider, B's body, then B's collider. If A's collider
    // sits on a child of its body's object, both receive the message; a side without a body has
    // its collider alone.
    for (int32_t i = 0; i < 4; ++i)
    {
        Korva::Component* target = targets[i];
        if (target == nullptr || target->GetGameObjectPtr() == nullptr)
            continue;
        const bool sideA = i < 2;
        MessageData data;
        if (trigger)
            data.SetData<Object*>(sideA ? event.colliderB : event.colliderA, &Collider2D::GetClassRecordStatic());
        else
        {
            // The targets share one event, and this flag tells ViewCollision2D whose side to show,
            // so it is set again before each send. The message carries a pointer into the queue,
            // valid only while the dispatch lasts.
            event.swapped = sideA ? 1 : 0;
            data.SetData<CollisionRecord2D*>(&event, &PseudoTypes::Collision2D);
        }
        s_Physics2DMessageSender(*target, *message, data);
        if (changeStopsCallbacks && (event.state == CollisionRecord2D::kDead || event.state == CollisionRecord2D::kRebuilt))
            return;
    }
}

// Builds the script-side collision object from a record by writing fields at offsets looked up by
// name. Returns null when the classes are not available or the object can't be created; if only
// the contact array fails, the object comes back without contacts.
ScriptingObjectPtr CollisionListener2D::ConvertCollision2D(const CollisionRecord2D& record)
{
    const Physics2DScriptingClasses& classes = GetPhysics2DScriptingClasses();
    if (classes.collision2D == nullptr || classes.contactPoint2D == nullptr)
        return nullptr;
    ScriptingObjectPtr collision = scripting_object_new(classes.collision2D);
    if (collision == nullptr)
        return nullptr;
    const Collision2DView view = ViewCollision2D(record);
    const auto offsetOf = [](ScriptingClassPtr klass, const char* name)
    {
        ScriptingFieldPtr field = scripting_class_get_field_from_name(klass, name);
        return field != nullptr ? scripting_field_get_offset(field) : -1;
    };
    char* bytes = reinterpret_cast<char*>(collision);
    const auto write = [&](char* base, int32_t offset, const auto& value)
    {
        // A field the class doesn't have gives a negative offset and is skipped. This also holds
        // for the contact fields below, where subtracting base keeps it negative.
        if (offset >= 0)
            std::memcpy(base + offset, &value, sizeof(value));
    };
    ScriptingObjectPtr rigidbody = ScriptingWrapperFor(view.rigidbody);
    ScriptingObjectPtr collider = ScriptingWrapperFor(view.collider);
    ScriptingObjectPtr otherCollider = ScriptingWrapperFor(view.otherCollider);
    write(bytes, offsetOf(classes.collision2D, "m_Rigidbody"), rigidbody);
    write(bytes, offsetOf(classes.collision2D, "m_Collider"), collider);
    write(bytes, offsetOf(classes.collision2D, "m_RelativeVelocity"), view.relativeVelocity);
    write(bytes, offsetOf(classes.collision2D, "m_Enabled"), view.enabled);

    // A value type's field offsets count from an object header; the element
    // starts at its first field.
    const int32_t base = offsetOf(classes.contactPoint2D, "m_Point");
    const uint32_t elementSize = scripting_class_instance_size(classes.contactPoint2D) - static_cast<uint32_t>(base);
    ScriptingArrayPtr contacts = scripting_array_new(classes.contactPoint2D, elementSize, static_cast<int32_t>(view.pointCount));
    if (contacts != nullptr)
    {
        for (uint32_t i = 0; i < view.pointCount; ++i)
        {
            char* element = static_cast<char*>(GetScriptingArrayElementPtr(contacts, static_cast<int32_t>(i), elementSize));
            write(element, 0, view.points[i]);
            // If m_Point were at offset 16 and m_Normal at 24, the normal would go 8 bytes into
            // the element. The points of one collision share the same normal and colliders.
            write(element, offsetOf(classes.contactPoint2D, "m_Normal") - base, view.normal);
            write(element, offsetOf(classes.contactPoint2D, "m_Collider") - base, collider);
            write(element, offsetOf(classes.contactPoint2D, "m_OtherCollider") - base, otherCollider);
        }
        write(bytes, offsetOf(classes.collision2D, "m_Contacts"), contacts);
    }
    return collision;
}

// ---- pairs without a dynamic body -----------------------------------------------------------

bool CollisionListener2D::TrackedPair::operator<(const TrackedPair& other) const
{
    if (fixtureA != other.fixtureA)
        return fixtureA < other.fixtureA;
    if (fixtureB != other.fixtureB)
        return fixtureB < other.fixtureB;
    if (childA != other.childA)
        return childA < other.childA;
    return childB < other.childB;
}

bool CollisionListener2D::TrackedPair::operator==(const TrackedPair& other) const
{
    return fixtureA == other.fixtureA && fixtureB == other.fixtureB && childA == other.childA && childB == other.childB;
}

void CollisionListener2D::ForgetTrackedPairs(const Collider2D& collider)
{
    size_t kept = 0;
    for (size_t i = 0; i < m_Tracked.size(); ++i)
    {
        TrackedPair& pair = m_Tracked[i];
        if (pair.colliderA == &collider || pair.colliderB == &collider)
            EndPair(*pair.fixtureA, *pair.fixtureB, true);
        else
            m_Tracked[kept++] = pair;
    }
    m_Tracked.resize(kept);
}

namespace
{
bool IsAwakeAndMoving(const b2Body& body)
{
    return body.IsAwake() && body.GetType() != b2_staticBody;
}

// The library's contact order: fixture A carries the shape type its
// collision routine takes first.
bool LibraryOrder(const b2Fixture& a, const b2Fixture& b)
{
    const b2Shape::Type typeA = a.GetType();
    const b2Shape::Type typeB = b.GetType();
    if (typeA == typeB)
        return true;
    return typeA > typeB;
}

struct NonDynamicProxyQuery
{
    b2World* world = nullptr;
    const b2BroadPhase* broadPhase = nullptr;
    b2Fixture* fixture = nullptr;
    int32_t child = 0;
    std::vector<b2FixtureProxy*>* found = nullptr;

    bool QueryCallback(int32_t proxyId)
    {
        b2FixtureProxy* proxy = static_cast<b2FixtureProxy*>(broadPhase->GetUserData(proxyId));
        // Shapes on the same body do not collide with each other.
        if (proxy->fixture->GetBody() != fixture->GetBody())
            found->push_back(proxy);
        return true;
    }
};
} // namespace

// Fills m_Found with the touching pairs in which neither body is dynamic, sorted and without
// duplicates. The library creates no contacts for such pairs, so they are searched for here
// through its broad phase.
void CollisionListener2D::FindNonDynamicPairs(b2World& world)
{
    m_Found.clear();
    ContactFilter2D* filter = nullptr;
    if (Physics2DModuleState* state = GetPhysics2DState())
        filter = &state->filter;
    const b2BroadPhase& broadPhase = world.GetContactManager().m_broadPhase;
    std::vector<b2FixtureProxy*>& proxies = m_Proxies;
    // Every pair without a dynamic body and not of two static bodies has a
    // kinematic side: the static sensors' pairs are all found from there.
    for (b2Body* body = world.GetBodyList(); body != nullptr; body = body->GetNext())
    {
        if (body->GetType() != b2_kinematicBody || !body->IsEnabled())
            continue;
        for (b2Fixture* fixture = body->GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext())
        {
            for (int32_t child = 0; child < fixture->GetShape()->GetChildCount(); ++child)
            {
                proxies.clear();
                NonDynamicProxyQuery query{&world, &broadPhase, fixture, child, &proxies};
                broadPhase.Query(&query, fixture->GetAABB(child));
                for (b2FixtureProxy* proxy : proxies)
                {
                    b2Fixture* other = proxy->fixture;
                    if (other->GetBody()->GetType() == b2_dynamicBody)
                        continue;
                    // The query compares against the broad phase's enlarged boxes, so the
                    // fixtures' own boxes are tested again to drop pairs that are merely near.
                    if (!b2TestOverlap(fixture->GetAABB(child), other->GetAABB(proxy->childIndex)))
                        continue;
                    Collider2D* colliderA = Box2DAdapter::GetCollider(*fixture);
                    Collider2D* colliderB = Box2DAdapter::GetCollider(*other);
                    if (colliderA == nullptr || colliderB == nullptr)
                        continue;
                    TrackedPair pair;
                    const bool ordered = LibraryOrder(*fixture, *other);
                    pair.fixtureA = ordered ? fixture : other;
                    pair.fixtureB = ordered ? other : fixture;
                    pair.childA = ordered ? child : proxy->childIndex;
                    pair.childB = ordered ? proxy->childIndex : child;
                    // A pair of the same shape types is found from both sides: one key.
                    if (pair.fixtureA->GetType() == pair.fixtureB->GetType() && pair.fixtureB < pair.fixtureA)
                    {
                        std::swap(pair.fixtureA, pair.fixtureB);
                        std::swap(pair.childA, pair.childB);
                    }
                    pair.colliderA = Box2DAdapter::GetCollider(*pair.fixtureA);
                    pair.colliderB = Box2DAdapter::GetCollider(*pair.fixtureB);
                    m_Found.push_back(pair);
                }
            }
        }
    }
    std::sort(m_Found.begin(), m_Found.end());
    m_Found.erase(std::unique(m_Found.begin(), m_Found.end()), m_Found.end());

    // Keep the pairs the filter accepts and that touch, as the library would
    // decide; a pair of which neither body is awake and moving keeps what it
    // was.
    size_t kept = 0;
    for (size_t i = 0; i < m_Found.size(); ++i)
    {
        const TrackedPair pair = m_Found[i];
        b2Body& bodyA = *pair.fixtureA->GetBody();
        b2Body& bodyB = *pair.fixtureB->GetBody();
        bool touching;
        // This test comes before the filter, so a change of layers or ignored pairs affects a
        // resting pair only once one of its bodies is awake and moving.
        if (!IsAwakeAndMoving(bodyA) && !IsAwakeAndMoving(bodyB))
            touching = std::binary_search(m_Tracked.begin(), m_Tracked.end(), pair);
        else if (filter != nullptr && !filter->ShouldCollide(pair.fixtureA, pair.fixtureB))
            touching = false;
        else if (pair.fixtureA->IsSensor() || pair.fixtureB->IsSensor())
            touching = b2TestOverlap(pair.fixtureA->GetShape(), pair.childA, pair.fixtureB->GetShape(), pair.childB, bodyA.GetTransform(),
                                     bodyB.GetTransform());
        else
        {
            b2Manifold manifold;
            touching = CollideShapes(manifold, *pair.fixtureA->GetShape(), pair.childA, bodyA.GetTransform(), *pair.fixtureB->GetShape(),
                                     bodyB.GetTransform()) &&
                       manifold.pointCount > 0;
        }
        if (touching)
            m_Found[kept++] = pair;
    }
    m_Found.resize(kept);
}

// Compares the touching pairs with those of the previous call and reports the differences as the
// library would. Ending a pair reads its old fixtures, which is why a collider's tracked pairs are
// forgotten before its fixtures go.
void CollisionListener2D::UpdateNonDynamicPairs(b2World& world)
{
    FindNonDynamicPairs(world);
    // Ends first, then begins, as the library's collide pass runs before the
    // new pairs of the step are found.
    for (const TrackedPair& pair : m_Tracked)
        if (!std::binary_search(m_Found.begin(), m_Found.end(), pair))
            EndPair(*pair.fixtureA, *pair.fixtureB, true);
    for (const TrackedPair& pair : m_Found)
    {
        if (!std::binary_search(m_Tracked.begin(), m_Tracked.end(), pair))
            BeginPair(*pair.fixtureA, *pair.fixtureB, true);
        // The library calls no PreSolve for these pairs, so their points, normal and relative
        // velocity are refreshed here on each call. Trigger messages carry just the other collider
        // and need none of it.
        if (!pair.fixtureA->IsSensor() && !pair.fixtureB->IsSensor())
        {
            b2Manifold manifold;
            b2Body& bodyA = *pair.fixtureA->GetBody();
            b2Body& bodyB = *pair.fixtureB->GetBody();
            if (CollideShapes(manifold, *pair.fixtureA->GetShape(), pair.childA, bodyA.GetTransform(), *pair.fixtureB->GetShape(),
                              bodyB.GetTransform()))
                UpdatePair(*pair.fixtureA, *pair.fixtureB, manifold, true);
        }
    }
    // The new list becomes the reference for the next call, still sorted. The old one stays in
    // m_Found, where the next search clears it and reuses its memory.
    m_Tracked.swap(m_Found);
}

// ---- the filter ----------------------------------------------------------------------------

bool ContactFilter2D::ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB)
{
    Collider2D* colliderA = Box2DAdapter::GetCollider(*fixtureA);
    Collider2D* colliderB = Box2DAdapter::GetCollider(*fixtureB);
    if (colliderA == nullptr || colliderB == nullptr)
        return true;
    if (!colliderA->GetEnabled() || !colliderB->GetEnabled())
        return false;
    b2Body& bodyA = *fixtureA->GetBody();
    b2Body& bodyB = *fixtureB->GetBody();
    if (bodyA.GetType() != b2_dynamicBody && bodyB.GetType() != b2_dynamicBody)
    {
        const auto fullKinematic = [](b2Body& body)
        {
            const Rigidbody2D* rigidbody = Box2DAdapter::GetRigidbody(body);
            return body.GetType() == b2_kinematicBody && rigidbody != nullptr && rigidbody->GetUseFullKinematicContacts();
        };
        // With no dynamic body, the pair counts if either side is a kinematic body that asks for
        // full contacts or either fixture is a sensor. Two plain kinematic solids are turned away
        // here.
        if (!fullKinematic(bodyA) && !fullKinematic(bodyB) && !fixtureA->IsSensor() && !fixtureB->IsSensor())
            return false;
    }
    const GameObject* objectA = colliderA->GetGameObjectPtr();
    const GameObject* objectB = colliderB->GetGameObjectPtr();
    if (objectA != nullptr && objectB != nullptr)
        if (const Physics2DSettings* settings = GetPhysics2DSettingsPtr())
            if (settings->GetIgnoreLayerCollision(static_cast<int32_t>(objectA->GetLayer() & 31),
                                                  static_cast<int32_t>(objectB->GetLayer() & 31)))
                return false;
    if (const Physics2DManager* manager = GetPhysics2DManagerPtr())
        if (manager->IsIgnoredPair(*colliderA, *colliderB))
            return false;
    return true;
}

bool Physics2DBoxesOverlap(const Vector2f& centreA, const Vector2f& halfA, const Vector2f& centreB, const Vector2f& halfB)
{
    b2PolygonShape a;
    b2PolygonShape b;
    a.SetAsBox(halfA.x, halfA.y, b2Vec2(centreA.x, centreA.y), 0.0f);
    b.SetAsBox(halfB.x, halfB.y, b2Vec2(centreB.x, centreB.y), 0.0f);
    // The overlap test includes the shapes' radii, so boxes separated by less than twice this
    // radius still count as overlapping. Both boxes are unrotated and placed by their centres in
    // one common space, hence the identity transforms.
    a.m_radius = b.m_radius = Box2DAdapter::GetLibraryTuning().polygonRadius;
    b2Transform identity;
    identity.SetIdentity();
    return b2TestOverlap(&a, 0, &b, 0, identity, identity);
}
