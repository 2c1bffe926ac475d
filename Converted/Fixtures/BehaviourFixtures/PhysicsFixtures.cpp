// Bodies of the 3D physics fixtures.

#include <cmath>
#include <cstdio>
#include <string>

#include "libtarvic/include/vm/Array.h"
#include "libtarvic/include/vm/String.h"
#include "tarvic-program.h"

namespace
{
void PhysicsJournal(const std::string& line, const TarvicMethodInfo* add)
{
    Fixtures_Journal_Add(reinterpret_cast<System_String*>(tarvic::vm::String::New(line.c_str())), add);
}

void PhysicsJournalCollision(const char* message, KorvaEngine_Collision* collision, const TarvicMethodInfo* add)
{
    if (collision == nullptr)
    {
        PhysicsJournal(std::string(message) + " null", add);
        return;
    }
    auto* contacts = reinterpret_cast<TarvicArray*>(collision->m_Contacts);
    const uint32_t count = contacts != nullptr ? tarvic::vm::Array::GetLength(contacts) : 0;
    KorvaEngine_ContactPoint first{};
    if (count > 0)
        first = *reinterpret_cast<KorvaEngine_ContactPoint*>(tarvic::vm::Array::GetFirstElementAddress(contacts));
    const KorvaEngine_Vector3& impulse = collision->m_Impulse;
    char line[256];
    std::snprintf(line, sizeof(line), "%s %d %u %.3f %.3f %.3f %.3f", message, first.colliderInstanceId, count, first.point.y,
                  first.normal.y, std::sqrt(impulse.x * impulse.x + impulse.y * impulse.y + impulse.z * impulse.z),
                  collision->m_RelativeVelocity.y);
    PhysicsJournal(line, add);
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
    std::snprintf(line, sizeof(line), "OnJointBreak %.3f", breakForce);
    PhysicsJournal(line, TV_METHOD(Fixtures.Journal::Add(System.String)));
}
