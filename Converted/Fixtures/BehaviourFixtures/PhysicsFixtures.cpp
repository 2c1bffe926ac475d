// Bodies of the 3D physics fixtures.

#include <cmath>
#include <cstdio>
#include <string>

#include "libtarvic/include/vm/Array.h"
#include "libtarvic/include/vm/String.h"
#include "tarvic-program.h"

namespace
{
// Physics callbacks and queries are turned into journal lines, so their order and values can be
// read back as text. Collision messages pass through PhysicsJournalCollision, which flattens the
// contact data into one line, while trigger messages tell only whether a collider was given. Probe
// casts one ray in three ways and journals each outcome. The bodies keep no state of their own,
// and the helpers get the method info they need from their callers.
void PhysicsJournal(const std::string& line, const TarvicMethodInfo* add)
{
    Fixtures_Journal_Add(reinterpret_cast<System_String*>(tarvic::vm::String::New(line.c_str())), add);
}

// The fields after the message are the first contact's collider id, the contact count, the y of
// its point and of its normal, the length of the impulse, and the y of the relative velocity. An
// impulse of (0, 3, 4) is printed as 5.000, the root of 0 + 9 + 16.
void PhysicsJournalCollision(const char* message, KorvaEngine_Collision* collision, const TarvicMethodInfo* add)
{
    if (collision == nullptr)
    {
        PhysicsJournal(std::string(message) + " null", add);
        return;
    }
    auto* contacts = reinterpret_cast<TarvicArray*>(collision->m_Contacts);
    // A null contact array counts as empty. The line then still has all its fields, with id 0,
    // count 0 and 0.000 for the point and normal, because the contact below starts zeroed.
    const uint32_t count = contacts != nullptr ? tarvic::vm::Array::GetLength(contacts) : 0;
    KorvaEngine_ContactPoint first{};
    // Contacts are stored inline in the array, so the first one is copied from the address of the
    // first element. That address holds no contact when the count is zero.
    if (count > 0)
        first = *reinterpret_cast<KorvaEngine_ContactPoint*>(tarvic::vm::Array::GetFirstElementAddress(contacts));
    const KorvaEngine_Vector3& impulse = collision->m_Impulse;
    char line[256];
    std::snprintf(line, sizeof(line), "%s %d %u %.3f %.3f %.3f %.3f", message, first.colliderInstanceId, count, first.point.y,
                  first.normal.y, std::sqrt(impulse.x * impulse.x + impulse.y * impulse.y + impulse.z * impulse.z),
                  collision->m_RelativeVelocity.y);
    PhysicsJournal(line, add);
}
// A missing collider becomes the text "null", which also keeps get_name from being called without
// an object.
std::string PhysicsColliderName(KorvaEngine_Collider* collider, const TarvicMethodInfo* getName)
{
    if (collider == nullptr)
        return "null";
    return tarvic::vm::String::ToUtf8(
        reinterpret_cast<TarvicString*>(KorvaEngine_Object_get_name(reinterpret_cast<KorvaEngine_Object*>(collider), getName)));
}
} // namespace

TV_BODY(Fixtures_Physics_FallingBox_OnCollisionEnter)
{
    TV_METHOD_INIT(Fixtures_Physics_FallingBox_OnCollisionEnter);
    (void)self;
    (void)method;
    PhysicsJournalCollision("OnCollisionEnter", collision, TV_METHOD(Fixtures.Journal::Add(System.String)));
}

TV_BODY(Fixtures_Physics_FallingBox_OnCollisionStay)
{
    TV_METHOD_INIT(Fixtures_Physics_FallingBox_OnCollisionStay);
    (void)self;
    (void)method;
    PhysicsJournalCollision("OnCollisionStay", collision, TV_METHOD(Fixtures.Journal::Add(System.String)));
}

// Only the presence of the collider is recorded; nothing is read from it.
TV_BODY(Fixtures_Physics_Zone_OnTriggerEnter)
{
    TV_METHOD_INIT(Fixtures_Physics_Zone_OnTriggerEnter);
    (void)self;
    (void)method;
    PhysicsJournal(other != nullptr ? "OnTriggerEnter" : "OnTriggerEnter null", TV_METHOD(Fixtures.Journal::Add(System.String)));
}

TV_BODY(Fixtures_Physics_Zone_OnTriggerStay)
{
    TV_METHOD_INIT(Fixtures_Physics_Zone_OnTriggerStay);
    (void)self;
    (void)method;
    PhysicsJournal(other != nullptr ? "OnTriggerStay" : "OnTriggerStay null", TV_METHOD(Fixtures.Journal::Add(System.String)));
}

TV_BODY(Fixtures_Physics_Zone_OnTriggerExit)
{
    TV_METHOD_INIT(Fixtures_Physics_Zone_OnTriggerExit);
    (void)self;
    (void)method;
    PhysicsJournal(other != nullptr ? "OnTriggerExit" : "OnTriggerExit null", TV_METHOD(Fixtures.Journal::Add(System.String)));
}

TV_BODY(Fixtures_Physics_Hinge_OnJointBreak)
{
    TV_METHOD_INIT(Fixtures_Physics_Hinge_OnJointBreak);
    (void)self;
    (void)method;
    char line[64];
    // Three decimals keep the text stable for comparison: a force of 12.5 gives "OnJointBreak
    // 12.500".
    std::snprintf(line, sizeof(line), "OnJointBreak %.3f", breakForce);
    PhysicsJournal(line, TV_METHOD(Fixtures.Journal::Add(System.String)));
}

TV_BODY(Fixtures_Physics_Prober_Probe)
{
    TV_METHOD_INIT(Fixtures_Physics_Prober_Probe);
    (void)self;
    (void)method;
    const TarvicMethodInfo* add = TV_METHOD(Fixtures.Journal::Add(System.String));
    const TarvicMethodInfo* getName = TV_METHOD(KorvaEngine.Object::get_name());
    // The ray starts at the world origin and points along +z. All three queries below share it and
    // the length of 100, so their lines describe the same cast.
    KorvaEngine_Vector3 origin{};
    KorvaEngine_Vector3 direction{};
    direction.z = 1.0f;
    KorvaEngine_RaycastHit hit{};
    // The hit is filled through the pointer and is read only when the call returns true.
    if (KorvaEngine_Physics_Raycast_Vector3_Vector3_RaycastHitRef_Single(
            origin, direction, &hit, 100.0f,
            TV_METHOD(KorvaEngine.Physics::Raycast(KorvaEngine.Vector3, KorvaEngine.Vector3, KorvaEngine.RaycastHit&, System.Single))))
    {
        // The leading space parts the distance from the name: a collider named "Wall" at 4.5 gives
        // "Raycast Wall 4.500".
        char distance[32];
        std::snprintf(distance, sizeof(distance), " %.3f", hit.m_Distance);
        PhysicsJournal("Raycast " + PhysicsColliderName(hit.m_Collider, getName) + distance, add);
    }
    else
        PhysicsJournal("Raycast none", add);
    TarvicArray* all = KorvaEngine_Physics_RaycastAll_Vector3_Vector3_Single(
        origin, direction, 100.0f, TV_METHOD(KorvaEngine.Physics::RaycastAll(KorvaEngine.Vector3, KorvaEngine.Vector3, System.Single)));
    // A null result counts as no hits. An empty result adds no line at all, unlike the single cast
    // above, which adds "Raycast none".
    const uint32_t count = all != nullptr ? tarvic::vm::Array::GetLength(all) : 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        // The elements are whole structs, not references, so the typed pointer steps by the size
        // of a hit. Lines follow the array's own order, which is not sorted here.
        const auto* hits = reinterpret_cast<const KorvaEngine_RaycastHit*>(tarvic::vm::Array::GetFirstElementAddress(all));
        PhysicsJournal("RaycastAll " + PhysicsColliderName(hits[i].m_Collider, getName), add);
    }
    // This overload reports only whether something was hit, so there is no collider or distance to
    // print.
    const bool any = KorvaEngine_Physics_Raycast_Vector3_Vector3_Single(
        origin, direction, 100.0f, TV_METHOD(KorvaEngine.Physics::Raycast(KorvaEngine.Vector3, KorvaEngine.Vector3, System.Single)));
    PhysicsJournal(any ? "RaycastTest True" : "RaycastTest False", add);
}
