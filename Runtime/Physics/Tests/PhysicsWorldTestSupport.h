#pragma once

// Test-only component classes over the physics kit: colliders of the four
// kinds, a rigid body and a breakable joint, entered into a test binary's
// class registry. They make kit actors and shapes as a player's would; the
// engine itself registers none of them.

#include <cstdint>
#include <vector>

#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/Rigidbody.h"

class ClassRegistry;
class GameObject;

namespace physics_testing
{
constexpr int32_t kTestBoxColliderClassID = 1701;
constexpr int32_t kTestSphereColliderClassID = 1702;
constexpr int32_t kTestCapsuleColliderClassID = 1703;
constexpr int32_t kTestMeshColliderClassID = 1704;
constexpr int32_t kTestRigidbodyClassID = 1705;
constexpr int32_t kTestJointClassID = 1706;
// Word0 of every test shape asks for touch found, persists, lost and points.
constexpr uint32_t kTestReportFlags = 0x21C << 8;

class TestRigidbody;

// What every test collider shares: the trigger flag, the body it sits on and
// the static actor it owns without one.
struct TestShapeState
{
    bool isTrigger = false;
    bool enabled = true;
    TestRigidbody* body = nullptr;
    physx::PxRigidStatic* ownActor = nullptr;
};

#define PHYSICS_TEST_COLLIDER(Name, Base)                                                                                                  \
    class Name : public Base                                                                                                               \
    {                                                                                                                                      \
        KORVA_DECLARE_OBJECT_CLASS(Name, Collider)                                                                                         \
                                                                                                                                           \
    public:                                                                                                                                \
        Name(MemoryLabel label, ObjectCreationMode mode) : Base(label, mode) {}                                                            \
        ~Name() override;                                                                                                                  \
        void Create(Rigidbody* rigidbody) override;                                                                                        \
        Rigidbody* GetRigidbody() const override;                                                                                          \
        bool GetEnabled() const override { return state.enabled; }                                                                         \
        TestShapeState state;                                                                                                              \
    };

PHYSICS_TEST_COLLIDER(TestBoxCollider, BoxCollider)
PHYSICS_TEST_COLLIDER(TestSphereCollider, SphereCollider)
PHYSICS_TEST_COLLIDER(TestCapsuleCollider, CapsuleCollider)
PHYSICS_TEST_COLLIDER(TestMeshCollider, MeshCollider)
#undef PHYSICS_TEST_COLLIDER

// A rigid body whose actor is made at the transform's pose and entered into
// the manager's lists; the game object's test colliders go on it.
class TestRigidbody : public Rigidbody
{
    KORVA_DECLARE_OBJECT_CLASS(TestRigidbody, Korva::Component)

public:
    TestRigidbody(MemoryLabel label, ObjectCreationMode mode) : Rigidbody(label, mode) {}
    ~TestRigidbody() override;
    // The actor, the game object's colliders on it and the mass from them.
    void CreateActor();
    void ReleaseActor();
    std::vector<Collider*> colliders;
};

// A joint whose kit fixed joint holds its game object's test body to the
// world where it stands.
class TestJoint : public Joint
{
    KORVA_DECLARE_OBJECT_CLASS(TestJoint, Korva::Component)

public:
    TestJoint(MemoryLabel label, ObjectCreationMode mode) : Joint(label, mode) {}
    // The kit breaks it in a step whose force exceeds the break force.
    void Hold(float breakForce);
};

void RegisterPhysicsTestClasses(ClassRegistry& registry);

// A game object at the position; with a body, the body's actor is made after
// the collider's fields are set by the caller through Finish.
GameObject& MakeObject(const char* name, const Vector3f& position);
TestBoxCollider& AddBox(GameObject& gameObject, const Vector3f& size, bool trigger = false);
TestRigidbody& AddBody(GameObject& gameObject, float mass = 1.0f, uint8_t interpolation = Rigidbody::kNoInterpolation);
// Shapes for colliders without a body, the actor for the body.
void Finish(GameObject& gameObject);

// Destroys every game object MakeObject made.
void DestroyMade();

// A manager in slot 9 for the test, gone with it.
PhysicsManager& InstallManager();
void RemoveManager();
} // namespace physics_testing
