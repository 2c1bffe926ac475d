// The scene queries through the engine's filter, the raycast interface they
// install and the module interface.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Lifecycle/AddComponent.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/ObjectFactory.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Physics/PhysicsQuery.h"
#include "Runtime/Physics/PhysicsStartup.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Physics/Tests/PhysicsWorldTest.h"
#include "Runtime/Player/ModuleCallbacks.h"
#include "tools/SerializedFileWriter/SerializedFileWriter.h"
#include "tools/TestSupport/TransferTestSupport.h"

using namespace physics_testing;

namespace
{
const float kInfinity = std::numeric_limits<float>::infinity();

// One of the manager's query settings as a stored form that holds only it sets it.
struct StoredQuerySetting
{
    static const char* GetTypeString() { return "PhysicsManager"; }
    const char* name = nullptr;
    bool value = false;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(3);
        transfer.Transfer(value, name);
    }
};

void SetQuerySetting(PhysicsManager& manager, const char* name, bool value)
{
    StoredQuerySetting stored;
    stored.name = name;
    stored.value = value;
    TypeTree tree;
    BuildObjectTypeTree(stored, "PhysicsManager", tree);
    MemoryStream stream;
    stream.Write(stored);
    stream.ConvertingRead(manager, tree);
}

void SetQueriesHitBackfaces(PhysicsManager& manager, bool backfaces)
{
    SetQuerySetting(manager, "m_QueriesHitBackfaces", backfaces);
}

std::string NameOf(const RaycastHit& hit)
{
    const auto* collider = static_cast<const Collider*>(hit.collider);
    return collider != nullptr ? collider->GetGameObject().GetName() : std::string("-");
}

// Boxes of size 1 along +z: a solid at 5, a trigger at 10, one on layer 31 at 15.
void MakeRow()
{
    GameObject& solid = MakeObject("Solid", Vector3f(0, 0, 5));
    AddBox(solid, Vector3f(1, 1, 1));
    Finish(solid);
    GameObject& trigger = MakeObject("Trigger", Vector3f(0, 0, 10));
    AddBox(trigger, Vector3f(1, 1, 1), true);
    Finish(trigger);
    GameObject& far = MakeObject("Layer31", Vector3f(0, 0, 15));
    far.SetLayer(31);
    AddBox(far, Vector3f(1, 1, 1));
    Finish(far);
}
} // namespace

TEST_F(PhysicsWorldTest, PhysicsQueryFiltersByLayerMaskAndTriggerInteraction)
{
    MakeRow();
    const Ray ray(Vector3f(0, 0, 0), Vector3f(0, 0, 1));
    struct Case
    {
        int32_t mask;
        int32_t triggers;
        const char* first;
        std::vector<std::string> all;
    };
    const Case cases[] = {
        {-1, 1, "Solid", {"Layer31", "Solid"}},
        {-1, 2, "Solid", {"Layer31", "Solid", "Trigger"}},
        {0, 2, "-", {}},
        {static_cast<int32_t>(1u << 31), 1, "Layer31", {"Layer31"}},
        {static_cast<int32_t>(1u << 31), 2, "Layer31", {"Layer31"}},
        {1, 2, "Solid", {"Solid", "Trigger"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mask " << c.mask << " triggers " << c.triggers);
        RaycastHit hit;
        const bool found = PhysicsQuery::Raycast(ray, hit, kInfinity, c.mask, c.triggers);
        EXPECT_EQ(found ? NameOf(hit) : std::string("-"), c.first);
        EXPECT_EQ(PhysicsQuery::RaycastTest(ray, kInfinity, c.mask, c.triggers), found);
        std::vector<std::string> names;
        for (const RaycastHit& each : PhysicsQuery::RaycastAll(Manager(), ray, kInfinity, c.mask, c.triggers))
            names.push_back(NameOf(each));
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, c.all);
    }

    // Interaction 0 follows the manager's setting.
    for (const bool hitTriggers : {true, false})
    {
        SCOPED_TRACE(testing::Message() << "m_QueriesHitTriggers " << hitTriggers);
        SetQuerySetting(Manager(), "m_QueriesHitTriggers", hitTriggers);
        ASSERT_EQ(Manager().GetQueriesHitTriggers(), hitTriggers);
        std::vector<std::string> names;
        for (const RaycastHit& each : PhysicsQuery::RaycastAll(Manager(), ray, kInfinity, 1, 0))
            names.push_back(NameOf(each));
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, hitTriggers ? (std::vector<std::string>{"Solid", "Trigger"}) : (std::vector<std::string>{"Solid"}));
        // Past the solid only the trigger lies on layer 0.
        const Ray pastSolid(Vector3f(0, 0, 7), Vector3f(0, 0, 1));
        RaycastHit first;
        EXPECT_EQ(PhysicsQuery::Raycast(pastSolid, first, kInfinity, 1, 0), hitTriggers);
        EXPECT_EQ(PhysicsQuery::RaycastTest(pastSolid, kInfinity, 1, 0), hitTriggers);
    }
    SetQuerySetting(Manager(), "m_QueriesHitTriggers", true);

    RaycastHit hit;
    ASSERT_TRUE(PhysicsQuery::Raycast(ray, hit, kInfinity, -1, 1));
    EXPECT_NEAR(hit.distance, 4.5f, 1e-4f);
    EXPECT_NEAR(hit.point.z, 4.5f, 1e-4f);
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-4f);
    EXPECT_EQ(hit.faceID, 0xFFFFFFFFu) << "a box has no source triangle";
    EXPECT_FALSE(PhysicsQuery::Raycast(ray, hit, 4.0f, -1, 1)) << "short of the first box";
}

TEST_F(PhysicsWorldTest, PhysicsQueryARayStartingInsideAColliderDoesNotHitIt)
{
    MakeRow();
    const Ray ray(Vector3f(0, 0, 5), Vector3f(0, 0, 1));
    RaycastHit hit;
    ASSERT_TRUE(PhysicsQuery::Raycast(ray, hit, kInfinity, -1, 1));
    EXPECT_EQ(NameOf(hit), "Layer31");
    for (const RaycastHit& each : PhysicsQuery::RaycastAll(Manager(), ray, kInfinity, -1, 2))
        EXPECT_NE(NameOf(each), "Solid");
}

TEST_F(PhysicsWorldTest, PhysicsQueryRaycastAllReturnsMoreHitsThanOneTouchBatch)
{
    constexpr int kCount = 300;
    for (int i = 0; i < kCount; ++i)
    {
        GameObject& box = MakeObject("Box", Vector3f(0, 0, 2.0f * static_cast<float>(i) + 2.0f));
        AddBox(box, Vector3f(1, 1, 1));
        Finish(box);
    }
    const Ray ray(Vector3f(0, 0, 0), Vector3f(0, 0, 1));
    EXPECT_EQ(PhysicsQuery::RaycastAll(Manager(), ray, kInfinity, -1, 1).size(), static_cast<size_t>(kCount));
    EXPECT_EQ(GetIRaycast().RaycastAll(ray, kInfinity, -1, 1).size(), static_cast<size_t>(kCount));
    EXPECT_EQ(PhysicsQuery::RaycastAll(Manager(), ray, 3.0f, -1, 1).size(), 1u) << "emptied at every call";
}

TEST_F(PhysicsWorldTest, PhysicsQueryOverlapBoxHandsEveryOverlappingColliderToTheCollector)
{
    MakeRow();
    std::vector<std::string> names;
    const PhysicsOverlapCollector collect = [&](Collider& collider, const physx::PxOverlapHit&)
    { names.push_back(collider.GetGameObject().GetName()); };
    PhysicsQuery::OverlapBox(Vector3f(0, 0, 10), Vector3f(1, 1, 5.2f), Quaternionf::identity(), -1, 2, collect);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Layer31", "Solid", "Trigger"}));
    names.clear();
    // No pre-filter is asked for: the collector sees every overlapping shape and sorts them itself.
    PhysicsQuery::OverlapBox(Vector3f(0, 0, 10), Vector3f(1, 1, 5.2f), Quaternionf::identity(), 1, 1, collect);
    EXPECT_EQ(names.size(), 3u);
    names.clear();
    PhysicsQuery::OverlapBox(Vector3f(0, 20, 0), Vector3f(1, 1, 1), Quaternionf::identity(), -1, 2, collect);
    EXPECT_TRUE(names.empty());
}

TEST_F(PhysicsWorldTest, PhysicsQueryTheCameraRayFindsTheGameObjectOfTheHitCollidersBody)
{
    GameObject& holder = MakeObject("Holder", Vector3f(0, 0, 2));
    AddBox(holder, Vector3f(1, 1, 1));
    TestRigidbody& body = AddBody(holder);
    Finish(holder);
    MakeRow();
    EXPECT_EQ(&GetIRaycast(), GetPhysicsKitObjects().raycast) << "installed at the kit's start";
    const Ray ray(Vector3f(0, 0, 0), Vector3f(0, 0, 1));
    EXPECT_EQ(GetIRaycast().CameraRaycast(ray, kInfinity, -1, 1), &holder);
    RaycastHit hit;
    ASSERT_TRUE(GetIRaycast().Raycast(ray, hit, kInfinity, -1, 1));
    EXPECT_EQ(static_cast<Collider*>(hit.collider)->GetRigidbody(), &body);
    EXPECT_EQ(GetPhysXRaycast().GetHitGameObject(hit), body.GetGameObjectPtr());
    EXPECT_EQ(GetPhysXRaycast().GetHitGameObject(RaycastHit()), nullptr);
    EXPECT_EQ(GetIRaycast().CameraRaycast(Ray(Vector3f(0, 5, 0), Vector3f(0, 0, 1)), kInfinity, -1, 1), nullptr);
}

TEST_F(PhysicsWorldTest, PhysicsQueryFilterKeepsItsRulesWhenCalledDirectly)
{
    GameObject& solid = MakeObject("Solid", Vector3f(0, 0, 5));
    TestBoxCollider& box = AddBox(solid, Vector3f(1, 1, 1));
    Finish(solid);
    const physx::PxShape* shape = box.GetShape();
    ASSERT_NE(shape, nullptr);
    physx::PxHitFlags flags = 0;
    CastFilter filter(physx::PxQueryHitType::eTOUCH, 1u, false);
    EXPECT_EQ(filter.preFilter(physx::PxFilterData(), shape, shape->getActor(), flags), physx::PxQueryHitType::eTOUCH);
    CastFilter ignoring(physx::PxQueryHitType::eBLOCK, 1u, false, shape->getActor());
    EXPECT_EQ(ignoring.preFilter(physx::PxFilterData(), shape, shape->getActor(), flags), physx::PxQueryHitType::eNONE);
    CastFilter otherLayer(physx::PxQueryHitType::eBLOCK, 2u, false);
    EXPECT_EQ(otherLayer.preFilter(physx::PxFilterData(), shape, shape->getActor(), flags), physx::PxQueryHitType::eNONE);
    physx::PxRaycastHit atZero;
    atZero.distance = 0.0f;
    EXPECT_EQ(filter.postFilter(physx::PxFilterData(), atZero), physx::PxQueryHitType::eNONE);
    atZero.distance = 0.5f;
    EXPECT_EQ(filter.postFilter(physx::PxFilterData(), atZero), physx::PxQueryHitType::eTOUCH);
}

TEST_F(PhysicsWorldTest, PhysicsModuleAnswersForCollidersAndMeshesAndIsGoneAfterCleanUp)
{
    GameObject& holder = MakeObject("Holder", Vector3f(0, 0, 5));
    TestBoxCollider& box = AddBox(holder, Vector3f(1, 1, 1));
    TestRigidbody& body = AddBody(holder);
    Finish(holder);
    GameObject& still = MakeObject("Still", Vector3f(0, 3, 5));
    TestBoxCollider& lone = AddBox(still, Vector3f(1, 1, 1));
    Finish(still);

    PhysicsModule module;
    EXPECT_EQ(module.GetAttachedRigidbody(box), &body);
    EXPECT_EQ(module.GetAttachedRigidbody(lone), nullptr);
    EXPECT_EQ(module.GetAttachedRigidbody(holder), nullptr) << "not a collider";
    EXPECT_EQ(module.CreatePhysicsMeshFromBytes(true, nullptr, 0), nullptr);
    EXPECT_EQ(module.CreatePhysicsMeshFromMesh(holder, true, false, Matrix4x4f::identity, 0, 0.0f), nullptr) << "not a mesh";
    module.ReleaseKitConvexMesh(nullptr);
    module.ReleaseKitTriangleMesh(nullptr);
    module.FreeCookedData(nullptr);
    module.FreeCookedData(::operator new(16));
    EXPECT_EQ(module.GetGravity(), Manager().GetGravity());
    EXPECT_FALSE(module.IsRigidbodyKinematic(body));

    IPhysics::RigidbodyState state;
    state.position = Vector3f(1, 2, 3);
    state.velocity = Vector3f(0, 4, 0);
    state.angularVelocity = Vector3f(0, 0, 1);
    module.SetRigidbodyState(body, state);
    IPhysics::RigidbodyState read;
    module.GetRigidbodyState(body, read);
    EXPECT_EQ(read.position, state.position);
    EXPECT_EQ(read.velocity, state.velocity);
    EXPECT_EQ(read.angularVelocity, state.angularVelocity);
    EXPECT_EQ(module.GetRigidbodyVelocity(body), state.velocity);
    EXPECT_EQ(module.GetRigidbodyVelocity(lone), Vector3f()) << "not a body";

    std::vector<Object*> overlapping;
    module.OverlapBox(Vector3f(1, 2, 3), Vector3f(0.2f, 0.2f, 0.2f), Quaternionf::identity(), -1, 2,
                      [&](Object& collider) { overlapping.push_back(&collider); });
    EXPECT_EQ(overlapping, (std::vector<Object*>{&box}));

    RegisterPhysicsModule();
    GetModuleCallbacks().initialize.Invoke();
    EXPECT_EQ(&GetIPhysics(), GetPhysicsModulePtr());
    EXPECT_EQ(GetIPhysics().GetAttachedRigidbody(box), &body);
    GetModuleCallbacks().cleanup.Invoke();
    RemovePhysicsModule();
    EXPECT_TRUE(IsDefaultIPhysics());
    EXPECT_EQ(GetIPhysics().GetAttachedRigidbody(box), nullptr);
    EXPECT_EQ(GetPhysicsModulePtr(), nullptr);
}

TEST_F(PhysicsWorldTest, PhysicsModuleCollidersInChildrenDropDisabledOnesUnlessFlagBitZero)
{
    GameObject& parent = MakeObject("Parent", Vector3f(0, 0, 0));
    TestBoxCollider& first = AddBox(parent, Vector3f(1, 1, 1));
    auto& disabled = *static_cast<TestSphereCollider*>(AddComponentByName(parent, "TestSphereCollider", nullptr));
    Finish(parent);
    GameObject& child = MakeObject("Child", Vector3f(0, 2, 0));
    TestBoxCollider& last = AddBox(child, Vector3f(1, 1, 1));
    Finish(child);
    child.GetTransform().SetParent(&parent.GetTransform());
    disabled.state.enabled = false;

    PhysicsModule module;
    dynamic_array<Korva::Component*> colliders(MemLabel::TempAlloc);
    module.GetCollidersInChildren(parent, false, 1, colliders);
    EXPECT_EQ(std::vector<Korva::Component*>(colliders.begin(), colliders.end()),
              (std::vector<Korva::Component*>{&first, &disabled, &last}));
    colliders.clear();
    module.GetCollidersInChildren(parent, false, 0, colliders);
    EXPECT_EQ(std::vector<Korva::Component*>(colliders.begin(), colliders.end()), (std::vector<Korva::Component*>{&first, &last}))
        << "the last moved into the disabled one's place";
}

TEST_F(PhysicsWorldTest, PhysicsModuleDescribesShapesAndReadsColliderFields)
{
    GameObject& holder = MakeObject("Holder", Vector3f(0, 1, 0));
    TestBoxCollider& box = AddBox(holder, Vector3f(2, 2, 2));
    box.m_Center = Vector3f(0.5f, 0, 0);
    Finish(holder);
    GameObject& meshHolder = MakeObject("MeshHolder", Vector3f(0, 0, 0));
    auto& meshCollider = *static_cast<TestMeshCollider*>(AddComponentByName(meshHolder, "TestMeshCollider", nullptr));
    meshCollider.m_Mesh = 4242;

    PhysicsModule module;
    ColliderShapeDescription description;
    ASSERT_TRUE(module.GetColliderShapeDescription(box, description));
    EXPECT_EQ(description.collider, &box);
    EXPECT_EQ(description.kind, ColliderShapeDescription::kBox);
    EXPECT_EQ(description.position, Vector3f(0.5f, 1, 0));
    EXPECT_EQ(description.size, Vector3f(2, 2, 2));
    EXPECT_FALSE(module.GetColliderShapeDescription(holder, description)) << "not a collider";

    EXPECT_EQ(module.GetComponentField(box), std::bit_cast<int32_t>(0.5f));
    EXPECT_EQ(module.GetComponentField(meshCollider), 4242);
    EXPECT_EQ(module.GetComponentField(holder.GetTransform()), 0);
    EXPECT_EQ(module.GetMeshColliderMeshID(meshCollider), 4242);
    EXPECT_EQ(module.GetMeshColliderMeshID(box), 0);
}

TEST_F(PhysicsWorldTest, PhysicsModuleMakesAndReleasesHeightFields)
{
    physx::PxHeightFieldSample samples[6];
    samples[4].height = 3;
    physx::PxHeightFieldDesc description;
    description.nbRows = 2;
    description.nbColumns = 3;
    description.samples.data = samples;
    description.samples.stride = sizeof(physx::PxHeightFieldSample);
    PhysicsModule module;
    PhysicsKitHeightField* field = module.CreateHeightField(reinterpret_cast<const PhysicsKitHeightFieldDescription&>(description));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(reinterpret_cast<physx::PxHeightField*>(field)->getNbColumns(), 3u);
    module.ReleaseKitObject(field);
    module.ReleaseKitObject(nullptr);
    description.nbRows = 0;
    EXPECT_EQ(module.CreateHeightField(reinterpret_cast<const PhysicsKitHeightFieldDescription&>(description)), nullptr);
}

TEST_F(PhysicsWorldTest, PhysicsQueryAMeshHitReportsTheSourceTriangle)
{
    auto* mesh =
        static_cast<Mesh*>(CreateObjectFromClassRecord(FindClassByClassID(ClassID::kMesh), 0, MemLabel::BaseObject, kCreateObjectDefault));
    const Vector3f vertices[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    mesh->SetVertices(vertices, 4);
    mesh->SetSubMeshCount(2, false);
    // The second submesh's triangles follow the first's in the source order.
    const uint32_t first[] = {0, 1, 2};
    const uint32_t second[] = {0, 2, 3};
    ASSERT_TRUE(mesh->SetTriangles(first, 3, 0, kPrimitiveTriangles, false));
    ASSERT_TRUE(mesh->SetTriangles(second, 3, 1, kPrimitiveTriangles, false));
    GameObject& holder = MakeObject("Sheet", Vector3f(0, 0, 5));
    auto& collider = *static_cast<TestMeshCollider*>(AddComponentByName(holder, "TestMeshCollider", nullptr));
    collider.m_Mesh = mesh->GetInstanceID();
    Finish(holder);
    ASSERT_NE(collider.GetShape(), nullptr);

    struct Case
    {
        Vector3f at;
        uint32_t face;
    };
    for (const Case c : {Case{Vector3f(0.75f, 0.25f, 0), 0u}, Case{Vector3f(0.25f, 0.75f, 0), 1u}})
    {
        // From whichever side faces the ray: the kit skips back faces here.
        RaycastHit fromAbove, fromBelow;
        const bool above = PhysicsQuery::Raycast(Ray(c.at + Vector3f(0, 0, 10), Vector3f(0, 0, -1)), fromAbove, kInfinity, -1, 1);
        const bool below = PhysicsQuery::Raycast(Ray(c.at, Vector3f(0, 0, 1)), fromBelow, kInfinity, -1, 1);
        ASSERT_NE(above, below) << "one side only without back faces";
        const RaycastHit& hit = above ? fromAbove : fromBelow;
        EXPECT_EQ(hit.faceID, c.face);
        EXPECT_EQ(hit.collider, &collider);
    }
    SetQueriesHitBackfaces(Manager(), true);
    for (const Ray& ray : {Ray(Vector3f(0.75f, 0.25f, 10), Vector3f(0, 0, -1)), Ray(Vector3f(0.75f, 0.25f, 0), Vector3f(0, 0, 1))})
    {
        RaycastHit hit;
        ASSERT_TRUE(PhysicsQuery::Raycast(ray, hit, kInfinity, -1, 1)) << "both sides with the setting";
        EXPECT_EQ(hit.faceID, 0u);
    }
    DestroyMade();
    DestroyObjectHighLevel(mesh, true);
}

TEST_F(PhysicsWorldTest, PhysicsQueryARigidBodyWithQueryByteZeroIsHidden)
{
    GameObject& holder = MakeObject("Hidden", Vector3f(0, 0, 5));
    AddBox(holder, Vector3f(1, 1, 1));
    TestRigidbody& body = AddBody(holder);
    Finish(holder);
    const Ray ray(Vector3f(0, 0, 0), Vector3f(0, 0, 1));
    RaycastHit hit;
    EXPECT_TRUE(PhysicsQuery::Raycast(ray, hit, kInfinity, -1, 1));
    body.SetQueryByteField(0);
    EXPECT_FALSE(PhysicsQuery::Raycast(ray, hit, kInfinity, -1, 1));
    EXPECT_FALSE(PhysicsQuery::RaycastTest(ray, kInfinity, -1, 1));
    EXPECT_TRUE(PhysicsQuery::RaycastAll(Manager(), ray, kInfinity, -1, 1).empty());
}
