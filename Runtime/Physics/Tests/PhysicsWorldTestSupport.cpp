/*
 * Builds the objects of a physics test and takes them down again. A test makes a game object, adds
 * its colliders and perhaps a body, and then calls Finish, which creates the kit's actors and
 * shapes; until then the components hold only settings. A collider puts its shape on the body's
 * actor if there is one and otherwise on a static actor it owns. A body keeps a list of the
 * colliders whose shapes it carries. DestroyMade comes before RemoveManager, because a body takes
 * itself off the manager as it goes.
 */
#include "Runtime/Physics/Tests/PhysicsWorldTestSupport.h"

#include <algorithm>
#include <cfloat>

#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Lifecycle/AddComponent.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/ManagerTable/ManagerContext.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/ObjectFactory.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Physics/CollisionMesh.h"
#include "Runtime/Physics/PhysicsStartup.h"
#include "Runtime/Physics/Tests/PhysicsRecorder.h"
#include "Runtime/Transform/Transform.h"
#include "tools/TestSupport/ObjectModelStartup.h"

KORVA_IMPLEMENT_OBJECT_CLASS(physics_testing::TestBoxCollider)
KORVA_IMPLEMENT_OBJECT_CLASS(physics_testing::TestSphereCollider)
KORVA_IMPLEMENT_OBJECT_CLASS(physics_testing::TestCapsuleCollider)
KORVA_IMPLEMENT_OBJECT_CLASS(physics_testing::TestMeshCollider)
KORVA_IMPLEMENT_OBJECT_CLASS(physics_testing::TestRigidbody)
KORVA_IMPLEMENT_OBJECT_CLASS(physics_testing::TestJoint)
KORVA_IMPLEMENT_OBJECT_CLASS(physics_testing::PhysicsRecorder)
KORVA_IMPLEMENT_OBJECT_CLASS(physics_testing::StayRecorder)

namespace physics_testing
{
std::vector<RecordedMessage>& RecordedMessages()
{
    static std::vector<RecordedMessage> messages;
    return messages;
}

namespace
{
std::vector<InstanceID> s_Made;
PhysicsManager* s_Manager = nullptr;

// Borrowed from the kit: the first material it holds, so one must exist before a shape is created.
physx::PxMaterial& TestMaterial()
{
    physx::PxMaterial* first = nullptr;
    GetPhysicsKit()->getMaterials(&first, 1, 0);
    return *first;
}

// A static actor of the collider's own takes its shape along when released. A shape on a body is
// released alone, since that actor belongs to the body.
void ReleaseTestShape(Collider& collider, TestShapeState& state)
{
    if (state.ownActor != nullptr)
        state.ownActor->release();
    else if (collider.GetShape() != nullptr)
        collider.GetShape()->release();
    state.ownActor = nullptr;
    collider.SetShape(nullptr);
    if (state.body != nullptr)
    {
        // Taken off the list that the body's ReleaseActor walks, so that no destroyed collider is
        // left in it.
        auto& list = state.body->colliders;
        list.erase(std::remove(list.begin(), list.end(), &collider), list.end());
        state.body = nullptr;
    }
}

// The shape of the geometry on the body's actor, or on a static actor of its own.
void CreateTestShape(Collider& collider, TestShapeState& state, Rigidbody* rigidbody, const physx::PxGeometry& geometry,
                     const Vector3f& center)
{
    // A second Create thus replaces the shape instead of adding another.
    ReleaseTestShape(collider, state);
    Transform& transform = collider.GetGameObject().GetTransform();
    auto* body = static_cast<TestRigidbody*>(rigidbody);
    // A caller may pass no body, so the one on the same game object is looked up. If that body has
    // no actor yet, the collider still gets a static actor of its own.
    if (body == nullptr)
        body = static_cast<TestRigidbody*>(collider.GetGameObject().QueryComponentByType(TestRigidbody::GetClassRecordStatic()));
    physx::PxShape* shape = nullptr;
    if (body != nullptr && body->GetActor() != nullptr)
    {
        shape = body->GetActor()->createShape(geometry, TestMaterial(), physx::PxTransform(ToKit(center)));
        state.body = body;
        body->colliders.push_back(&collider);
    }
    else
    {
        const physx::PxTransform pose(ToKit(transform.GetPosition()), ToKit(transform.GetRotation()));
        state.ownActor = GetPhysicsKit()->createRigidStatic(pose);
        shape = state.ownActor->createShape(geometry, TestMaterial(), physx::PxTransform(ToKit(center)));
    }
    if (state.isTrigger)
    {
        // The kit does not allow a shape to be both, so the simulation flag goes off before the
        // trigger flag comes on.
        shape->setFlag(physx::PxShapeFlag::eSIMULATION_SHAPE, false);
        shape->setFlag(physx::PxShapeFlag::eTRIGGER_SHAPE, true);
    }
    shape->userData = &collider;
    physx::PxFilterData data;
    data.word0 = kTestReportFlags;
    shape->setSimulationFilterData(data);
    collider.SetShape(shape);
    collider.LayersChanged();
    // Only a static actor is added here; CreateActor adds a body's actor once it has its shapes.
    if (state.ownActor != nullptr)
        GetDynamicsScene()->addActor(*state.ownActor);
}

template <class T> T& AddTestComponent(GameObject& gameObject, const char* name)
{
    return *static_cast<T*>(AddComponentByName(gameObject, name, nullptr));
}
} // namespace

TestBoxCollider::~TestBoxCollider()
{
    ReleaseTestShape(*this, state);
}
void TestBoxCollider::Create(Rigidbody* rigidbody)
{
    const Vector3f half = GetGlobalExtents(*this);
    CreateTestShape(*this, state, rigidbody, physx::PxBoxGeometry(ToKit(half)), m_Center);
    // The extents asked again once there is a shape, as a recreation would.
    GetGlobalExtents(*this);
}
Rigidbody* TestBoxCollider::GetRigidbody() const
{
    return state.body;
}

TestSphereCollider::~TestSphereCollider()
{
    ReleaseTestShape(*this, state);
}
void TestSphereCollider::Create(Rigidbody* rigidbody)
{
    CreateTestShape(*this, state, rigidbody, physx::PxSphereGeometry(m_Radius), m_Center);
}
Rigidbody* TestSphereCollider::GetRigidbody() const
{
    return state.body;
}

TestCapsuleCollider::~TestCapsuleCollider()
{
    ReleaseTestShape(*this, state);
}
void TestCapsuleCollider::Create(Rigidbody* rigidbody)
{
    const Vector3f extents = GetGlobalExtents(*this);
    // The kit takes a radius and half the length of the cylinder, so extents of 0.5 and 2 give 0.5
    // and 1.
    CreateTestShape(*this, state, rigidbody, physx::PxCapsuleGeometry(extents.x, 0.5f * extents.y), m_Center);
}
Rigidbody* TestCapsuleCollider::GetRigidbody() const
{
    return state.body;
}

TestMeshCollider::~TestMeshCollider()
{
    ReleaseTestShape(*this, state);
}
// A triangle mesh cooked from the shared mesh as it is; no shape without one.
void TestMeshCollider::Create(Rigidbody* rigidbody)
{
    // Without a cooked mesh the method returns before CreateTestShape, so an earlier shape stays
    // as it was.
    Mesh* mesh = GetSharedMesh();
    auto* kitMesh = mesh != nullptr
                        ? static_cast<physx::PxTriangleMesh*>(CreatePhysicsMeshFromMesh(*mesh, false, false, Matrix4x4f::identity, 0, 0.0f))
                        : nullptr;
    if (kitMesh == nullptr)
        return;
    CreateTestShape(*this, state, rigidbody, physx::PxTriangleMeshGeometry(kitMesh), Vector3f());
    // Drops the reference from cooking; the shape holds its own.
    kitMesh->release();
}
Rigidbody* TestMeshCollider::GetRigidbody() const
{
    return state.body;
}

TestRigidbody::~TestRigidbody()
{
    ReleaseActor();
}

void TestRigidbody::CreateActor()
{
    ReleaseActor();
    Transform& transform = GetGameObject().GetTransform();
    physx::PxRigidDynamic* actor =
        GetPhysicsKit()->createRigidDynamic(physx::PxTransform(ToKit(transform.GetPosition()), ToKit(transform.GetRotation())));
    actor->userData = this;
    // Set before the colliders are created, because CreateTestShape looks for this actor and would
    // otherwise give each of them a static one.
    SetActor(actor);
    for (size_t i = 0; i < GetGameObject().GetComponentCount(); ++i)
        if (auto* collider = dynamic_cast<Collider*>(GetGameObject().GetComponentAtIndex(i)))
            collider->Create(this);
    // The inertia is worked out from the shapes on the actor, so this has to follow the loop that
    // creates them.
    physx::PxRigidBodyExt::setMassAndUpdateInertia(*actor, GetMass());
    GetDynamicsScene()->addActor(*actor);
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->AddBody(*this);
}

void TestRigidbody::ReleaseActor()
{
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->RemoveBody(*this);
    // The actor takes its shapes along when released, so the colliders forget theirs first and do
    // not release them a second time.
    for (Collider* collider : colliders)
        collider->SetShape(nullptr);
    for (Collider* collider : colliders)
        if (auto* box = dynamic_cast<TestBoxCollider*>(collider))
            box->state.body = nullptr;
        else if (auto* sphere = dynamic_cast<TestSphereCollider*>(collider))
            sphere->state.body = nullptr;
        else if (auto* capsule = dynamic_cast<TestCapsuleCollider*>(collider))
            capsule->state.body = nullptr;
    colliders.clear();
    if (GetActor() != nullptr)
        GetActor()->release();
    SetActor(nullptr);
}

void TestJoint::Hold(float breakForce)
{
    auto* body = static_cast<TestRigidbody*>(GetGameObject().QueryComponentByType(TestRigidbody::GetClassRecordStatic()));
    physx::PxRigidDynamic* actor = body != nullptr ? body->GetActor() : nullptr;
    if (actor == nullptr)
        return;
    // The null second actor ties the body to the world, and the frame there is the body's present
    // pose, so the joint starts without strain.
    physx::PxFixedJoint* joint = physx::PxFixedJointCreate(*GetPhysicsKit(), actor, physx::PxTransform(), nullptr, actor->getGlobalPose());
    // The torque limit is as high as a float goes, which leaves the force to break the joint.
    joint->setBreakForce(breakForce, FLT_MAX);
    SetKitJoint(joint);
}

void RegisterPhysicsTestClasses(ClassRegistry& registry)
{
    RegisterTestClassAs<TestBoxCollider>(registry, kTestBoxColliderClassID, "TestBoxCollider");
    RegisterTestClassAs<TestSphereCollider>(registry, kTestSphereColliderClassID, "TestSphereCollider");
    RegisterTestClassAs<TestCapsuleCollider>(registry, kTestCapsuleColliderClassID, "TestCapsuleCollider");
    RegisterTestClassAs<TestMeshCollider>(registry, kTestMeshColliderClassID, "TestMeshCollider");
    RegisterTestClassAs<TestRigidbody>(registry, kTestRigidbodyClassID, "TestRigidbody");
    RegisterTestClassAs<TestJoint>(registry, kTestJointClassID, "TestJoint");
}

GameObject& MakeObject(const char* name, const Vector3f& position)
{
    GameObject& gameObject = *CreateGameObjectWithName(name);
    // The ID is kept rather than the pointer, since a test may destroy the object itself before
    // DestroyMade.
    s_Made.push_back(gameObject.GetInstanceID());
    gameObject.GetTransform().SetPosition(position);
    return gameObject;
}

TestBoxCollider& AddBox(GameObject& gameObject, const Vector3f& size, bool trigger)
{
    auto& box = AddTestComponent<TestBoxCollider>(gameObject, "TestBoxCollider");
    box.m_Size = size;
    // Read when the shape is created, so it has to be set before Finish.
    box.state.isTrigger = trigger;
    return box;
}

TestRigidbody& AddBody(GameObject& gameObject, float mass, uint8_t interpolation)
{
    auto& body = AddTestComponent<TestRigidbody>(gameObject, "TestRigidbody");
    body.SetMassField(mass);
    body.SetInterpolationField(interpolation);
    return body;
}

// With a body, CreateActor also creates the colliders on the object, so going on to the loop would
// create them twice. Without one, each collider gets its own static actor.
void Finish(GameObject& gameObject)
{
    if (auto* body = static_cast<TestRigidbody*>(gameObject.QueryComponentByType(TestRigidbody::GetClassRecordStatic())))
    {
        body->CreateActor();
        return;
    }
    for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
        if (auto* collider = dynamic_cast<Collider*>(gameObject.GetComponentAtIndex(i)))
            collider->Create(nullptr);
}

void DestroyMade()
{
    // An ID whose object is already gone gives null and is skipped.
    for (InstanceID id : s_Made)
        if (Object* object = Object::IDToPointer(id))
            DestroyObjectHighLevel(object, true);
    s_Made.clear();
}

PhysicsManager& InstallManager()
{
    // A second call gives back the same manager until RemoveManager has run.
    if (s_Manager == nullptr)
    {
        s_Manager = static_cast<PhysicsManager*>(
            CreateObjectFromClassRecord(FindClassByClassID(PhysicsManager::kClassID), 0, MemLabel::BaseObject, kCreateObjectDefault));
        SetGameManagerInTable(PhysicsManager::kManagerTableIndex, s_Manager);
    }
    return *s_Manager;
}

void RemoveManager()
{
    if (s_Manager == nullptr)
        return;
    // The table lets go of the manager before it is destroyed, so it is not left pointing at a
    // dead object.
    ClearGameManagerFromTable(s_Manager);
    DestroyObjectHighLevel(s_Manager, false);
    s_Manager = nullptr;
}
} // namespace physics_testing
