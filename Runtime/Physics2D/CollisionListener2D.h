#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <box2d/box2d.h>

#include "Runtime/Math/Vector2.h"
#include "Runtime/Scripting/ScriptingTypes.h"

class Collider2D;
class Rigidbody2D;
struct MessageData;
struct MessageIdentifier;
namespace Korva
{
class Component;
}

// One record per pair of colliders that touch, however many fixtures and
// library contacts the pair has (the touching count).
struct CollisionRecord2D
{
    // States of a record.
    static constexpr uint32_t kDead = 0;
    static constexpr uint32_t kEntered = 1;
    static constexpr uint32_t kExited = 2;
    static constexpr uint32_t kEnteredAndExited = 3;
    static constexpr uint32_t kStaying = 4;
    static constexpr uint32_t kRebuilt = 5;

    Rigidbody2D* rigidbodyA = nullptr;
    Rigidbody2D* rigidbodyB = nullptr;
    // The colliders of the library contact's fixtures A and B, not the key order.
    Collider2D* colliderA = nullptr;
    Collider2D* colliderB = nullptr;
    uint32_t pointCount = 0;
    int32_t touchingCount = 0;
    b2WorldManifold worldManifold{};
    Vector2f relativeVelocity;
    uint32_t state = kDead;
    uint8_t swapped = 0;
    uint8_t trigger = 0;
    uint8_t reported = 0;
    uint8_t enabled = 0;
};

// A collision as one side receives it: the other side's body and collider,
// the normal from the other side towards the receiver and the receiver's
// velocity relative to the other side.
struct Collision2DView
{
    Rigidbody2D* rigidbody = nullptr;
    Collider2D* collider = nullptr;
    Collider2D* otherCollider = nullptr;
    Vector2f normal;
    Vector2f relativeVelocity;
    uint32_t pointCount = 0;
    Vector2f points[b2_maxManifoldPoints];
    bool enabled = false;
};
Collision2DView ViewCollision2D(const CollisionRecord2D& record);

// The hash of a pair of instance identifiers (the smaller first), shared by
// the contact map and the manager's ignored pairs.
uint64_t Physics2DPairHash(int32_t first, int32_t second);

// Where the dispatch's sends go; tests put a recorder in. The default is
// Component::SendMessage.
using Physics2DMessageSender = void (*)(Korva::Component& target, const MessageIdentifier& message, MessageData& data);
void SetPhysics2DMessageSender(Physics2DMessageSender sender);

// The world's contact listener: the contact map keyed by collider pair (the
// smaller instance identifier first), filled from inside the world's step and
// from the front end's own pass over pairs without a dynamic body, and the
// dispatch of the six script messages once per fixed step. Main thread only.
class CollisionListener2D : public b2ContactListener
{
public:
    CollisionListener2D() = default;
    ~CollisionListener2D() override = default;
    CollisionListener2D(const CollisionListener2D&) = delete;
    CollisionListener2D& operator=(const CollisionListener2D&) = delete;

    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact* contact) override;
    void PreSolve(b2Contact* contact, const b2Manifold* oldManifold) override;
    void PostSolve(b2Contact*, const b2ContactImpulse*) override {}

    // The entry points of the library's callbacks, also fed by the pass over
    // pairs without a dynamic body.
    void BeginPair(b2Fixture& fixtureA, b2Fixture& fixtureB, bool enabled);
    void EndPair(b2Fixture& fixtureA, b2Fixture& fixtureB, bool enabled);
    void UpdatePair(b2Fixture& fixtureA, b2Fixture& fixtureB, const b2Manifold& manifold, bool enabled);

    void SendCallbacks();

    void SetContactStates(const Collider2D& collider, uint32_t state);
    void RemoveContactsOfCollider(const Collider2D& collider);
    void RemoveContactsOfRigidbody(const Rigidbody2D& rigidbody);
    // The world went: every record, queued event and tracked pair is dropped.
    void Clear();

    // The pass at the start of each fixed step, before the library's step: the
    // library refuses every pair without a dynamic body before asking the
    // filter, so kinematic and static-sensor pairs are found here, through the
    // broad phase, and fed into the entry points above. Main thread; the pair
    // lists keep their storage, so a step allocates only when pairs grow.
    void UpdateNonDynamicPairs(b2World& world);

    // The record of the pair, null when none.
    const CollisionRecord2D* Find(const Collider2D& a, const Collider2D& b) const;
    size_t GetRecordCount() const { return m_Count; }

    // The managed Collision2D of a queued record as its receiver sees it (see
    // ViewCollision2D); null without the scripting classes.
    static ScriptingObjectPtr ConvertCollision2D(const CollisionRecord2D& record);

private:
    struct Slot
    {
        Collider2D* first = nullptr;
        Collider2D* second = nullptr;
        // 0 empty, 1 used, 2 erased.
        uint8_t use = 0;
        CollisionRecord2D record;
    };
    struct TrackedPair
    {
        b2Fixture* fixtureA = nullptr;
        b2Fixture* fixtureB = nullptr;
        int32_t childA = 0;
        int32_t childB = 0;
        const Collider2D* colliderA = nullptr;
        const Collider2D* colliderB = nullptr;
        bool operator<(const TrackedPair& other) const;
        bool operator==(const TrackedPair& other) const;
    };

    CollisionRecord2D* Lookup(const Collider2D& a, const Collider2D& b);
    // The tracked record of a library contact's pair with its enabled flag
    // refreshed, or null; the colliders come back for the caller's checks.
    CollisionRecord2D* RefreshPair(b2Fixture& fixtureA, b2Fixture& fixtureB, bool enabled, Collider2D*& colliderA, Collider2D*& colliderB);
    CollisionRecord2D& Insert(Collider2D& a, Collider2D& b);
    void EraseSlot(size_t slot);
    void Rehash(size_t capacity);
    size_t FindSlot(const Collider2D& first, const Collider2D& second) const;
    void ForgetTrackedPairs(const Collider2D& collider);
    void MarkEventsOfColliderDead(const Collider2D& collider);
    void FindNonDynamicPairs(b2World& world);
    void SendEvent(CollisionRecord2D& event, bool changeStopsCallbacks);

    std::vector<Slot> m_Slots;
    size_t m_Count = 0;
    size_t m_Erased = 0;
    std::vector<CollisionRecord2D> m_Queue;
    bool m_Dispatching = false;
    // The touching pairs without a dynamic body, sorted; the pass diffs them
    // with the previous step's.
    std::vector<TrackedPair> m_Tracked;
    std::vector<TrackedPair> m_Found;
    std::vector<b2FixtureProxy*> m_Proxies;
};

// The world's contact filter: enabled colliders, body types, the layer matrix
// and the ignored pairs.
class ContactFilter2D : public b2ContactFilter
{
public:
    bool ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB) override;
};

// The overlap that the world's sensors use: b2TestOverlap on two axis-aligned
// boxes (centre and half extents) made with the settings' polygon radius.
bool Physics2DBoxesOverlap(const Vector2f& centreA, const Vector2f& halfA, const Vector2f& centreB, const Vector2f& halfB);
