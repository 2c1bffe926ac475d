// Packets of four moving spheres against the test colliders, and the broad
// phase that gathers their candidates.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Physics/PhysicsStartup.h"
#include "Runtime/Physics/SphereBatch.h"
#include "Runtime/Physics/Tests/PhysicsWorldTest.h"
#include "Runtime/Services/Physics2D.h"

using namespace physics_testing;

namespace
{
// One moving sphere in readable form; MakePacket spreads four of them over the lanes of a packet.
struct Point
{
    // Compared with the valid count of a batch and handed back as the entryID of a hit, so it ties
    // a result to its sphere.
    int32_t index;
    Vector3f start;
    Vector3f end;
    float radius;
};

// Turns four structs into one array per coordinate. The packet type is a parameter because the
// plain packet and the one with results share these fields, and the array reference lets only
// exactly four points compile.
template <class Packet> Packet MakePacket(const Point (&points)[4])
{
    // Value-initialised, so a field the loop does not fill, such as result, does not start with a
    // stray value.
    Packet packet{};
    for (int i = 0; i < 4; ++i)
    {
        packet.index[i] = points[i].index;
        packet.startX[i] = points[i].start.x;
        packet.startY[i] = points[i].start.y;
        packet.startZ[i] = points[i].start.z;
        packet.endX[i] = points[i].end.x;
        packet.endY[i] = points[i].end.y;
        packet.endZ[i] = points[i].end.z;
        packet.radius[i] = points[i].radius;
    }
    return packet;
}

// Points 0 to 3 starting a step apart, each making the same move.
MovingSpherePacket PacketAlong(const Vector3f& start, const Vector3f& step, const Vector3f& move, float radius)
{
    Point points[4];
    for (int i = 0; i < 4; ++i)
        points[i] = {i, start + step * float(i), start + step * float(i) + move, radius};
    return MakePacket<MovingSpherePacket>(points);
}

// Four spheres of radius 0.25 falling from y 3 to -3 at x -3, -1, 1 and 3.
MovingSpherePacket FallingPacket()
{
    // Point 2, for example, starts at (-3 + 2 * 2, 3, 0) = (1, 3, 0) and ends at (1, -3, 0).
    return PacketAlong(Vector3f(-3, 3, 0), Vector3f(2, 0, 0), Vector3f(0, -6, 0), 0.25f);
}

// The tests index hits by entry and should not lean on the order in which a batch records them.
// Entries with the same ID end up in no fixed order, so this suits batches with distinct IDs.
std::vector<SphereQueryHit> Sorted(const dynamic_array<SphereQueryHit>& hits)
{
    std::vector<SphereQueryHit> sorted(hits.begin(), hits.end());
    std::sort(sorted.begin(), sorted.end(), [](const SphereQueryHit& a, const SphereQueryHit& b) { return a.entryID < b.entryID; });
    return sorted;
}

// Compares by component, so a failure names the axis. A tolerance of 0 asks for exact equality.
void ExpectNear(const Vector3f& actual, const Vector3f& expected, float tolerance = 1e-3f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// A static height field of 2 x 2 samples at the position, its own kit actor.
physx::PxRigidStatic* AddHeightField(const Vector3f& position)
{
    physx::PxHeightFieldSample samples[4];
    physx::PxHeightFieldDesc description;
    // Two rows by two columns make a single cell, the smallest height field the kit accepts.
    description.nbRows = 2;
    description.nbColumns = 2;
    description.samples.data = samples;
    description.samples.stride = sizeof(physx::PxHeightFieldSample);
    // The kit copies the samples here, so the local array need not outlive the call.
    physx::PxHeightField* field = GetPhysicsKit()->createHeightField(description);
    physx::PxRigidStatic* actor = GetPhysicsKit()->createRigidStatic(physx::PxTransform(ToKit(position)));
    physx::PxMaterial* material = nullptr;
    // Borrows the first material the kit already holds, so one must exist before this is called.
    GetPhysicsKit()->getMaterials(&material, 1, 0);
    actor->createShape(physx::PxHeightFieldGeometry(field), *material);
    // The shape keeps its own reference to the field; dropping this one lets the field go when the
    // shape does.
    field->release();
    GetDynamicsScene()->addActor(*actor);
    return actor;
}
} // namespace

TEST_F(PhysicsWorldTest, SphereBatchRecordsTheClosestColliderOfEveryPointBelowTheValidCount)
{
    GameObject& floor = MakeObject("Floor", Vector3f(0, 0, 0));
    // The floor's top is at 0.5, so a sphere of radius 0.25 stops with its centre at 0.75.
    TestBoxCollider& floorBox = AddBox(floor, Vector3f(10, 1, 10));
    Finish(floor);
    // Above the first point only, its top at 2.
    GameObject& step = MakeObject("Step", Vector3f(-3, 1.5f, 0));
    TestBoxCollider& stepBox = AddBox(step, Vector3f(1, 1, 1));
    TestRigidbody& stepBody = AddBody(step);
    Finish(step);

    const MovingSpherePacket packets[2] = {FallingPacket(), FallingPacket()};
    dynamic_array<SphereQueryHit> hits(MemLabel::TempAlloc);
    // One packet with a valid count of 2, the layer mask -1 for all layers, at most 16 candidate
    // shapes, dynamic shapes included and initial overlaps refused. The second packet is not read
    // here.
    GetPhysXRaycast().BatchIntersect(packets, 1, 2, hits, -1, 0, 16, true, false);
    const std::vector<SphereQueryHit> sorted = Sorted(hits);
    ASSERT_EQ(sorted.size(), 2u) << "indices 2 and 3 are at or above the valid count";
    EXPECT_EQ(sorted[0].entryID, 0);
    EXPECT_EQ(sorted[0].colliderInstanceID, stepBox.GetInstanceID());
    EXPECT_EQ(sorted[0].bodyInstanceID, stepBody.GetInstanceID());
    // The recorded point is the sphere's centre at contact, not the touch point on the surface:
    // the step's top at 2 plus the radius 0.25.
    ExpectNear(sorted[0].point, Vector3f(-3, 2.25f, 0));
    EXPECT_EQ(sorted[1].entryID, 1);
    EXPECT_EQ(sorted[1].colliderInstanceID, floorBox.GetInstanceID());
    EXPECT_EQ(sorted[1].bodyInstanceID, floorBox.GetInstanceID()) << "the collider stands for a missing body";
    ExpectNear(sorted[1].point, Vector3f(-1, 0.75f, 0));
    ExpectNear(sorted[1].normal, Vector3f(0, 1, 0));
    // The origin is the start position unchanged, so it must match exactly. The direction is the
    // move (0, -6, 0) brought to unit length.
    ExpectNear(sorted[1].origin, Vector3f(-1, 3, 0), 0.0f);
    ExpectNear(sorted[1].direction, Vector3f(0, -1, 0), 1e-6f);

    hits.clear();
    // Both packets and all four indices now count, which gives 2 * 4 = 8 hits. The step has a
    // rigid body and drops out, and the floor reaches from x -5 to 5, under all four spheres.
    GetPhysXRaycast().BatchIntersect(packets, 2, 4, hits, -1, 0, 16, false, false);
    EXPECT_EQ(hits.size(), 8u) << "without dynamic shapes the first points reach the floor";
    for (const SphereQueryHit& hit : hits)
        EXPECT_EQ(hit.colliderInstanceID, floorBox.GetInstanceID());

    hits.clear();
    // The first call allows 0 candidate shapes and the second has an empty layer mask; either
    // alone must be enough to stop hits.
    GetPhysXRaycast().BatchIntersect(packets, 2, 4, hits, -1, 0, 0, true, false);
    GetPhysXRaycast().BatchIntersect(packets, 2, 4, hits, 0, 0, 16, true, false);
    EXPECT_TRUE(hits.empty()) << "no shapes allowed, or a layer mask of 0";
}

TEST_F(PhysicsWorldTest, SphereBatchReportsASphereStartingInsideOnlyWithInitialOverlapsAccepted)
{
    GameObject& block = MakeObject("Block", Vector3f(0, 0, 0));
    TestBoxCollider& box = AddBox(block, Vector3f(1, 1, 1));
    Finish(block);
    // The first sphere overlaps the block's +x face and moves away from it; the
    // others are far off.
    const Point points[4] = {{0, Vector3f(0.8f, 0, 0), Vector3f(0.8f, 3, 0), 0.5f},
                             {1, Vector3f(20, 0, 0), Vector3f(20, 1, 0), 0.5f},
                             {2, Vector3f(20, 0, 0), Vector3f(20, 1, 0), 0.5f},
                             {3, Vector3f(20, 0, 0), Vector3f(20, 1, 0), 0.5f}};
    const MovingSpherePacket packet = MakePacket<MovingSpherePacket>(points);
    dynamic_array<SphereQueryHit> hits(MemLabel::TempAlloc);
    // The sphere reaches from x 0.8 down to 0.3 and the face lies at 0.5, so the two overlap by
    // 0.2 before the move begins.
    GetPhysXRaycast().BatchIntersect(&packet, 1, 4, hits, -1, 0, 16, true, false);
    EXPECT_TRUE(hits.empty());
    // The same query with only the last argument changed, so the one hit is due to that argument.
    GetPhysXRaycast().BatchIntersect(&packet, 1, 4, hits, -1, 0, 16, true, true);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].colliderInstanceID, box.GetInstanceID());
    ExpectNear(hits[0].normal, Vector3f(1, 0, 0));
    // For an initial overlap the point is the centre pushed out along the normal until the sphere
    // just touches: 0.5 for the face plus 0.5 for the radius.
    ExpectNear(hits[0].point, Vector3f(1.0f, 0, 0));
}

TEST_F(PhysicsWorldTest, SphereBatchWhoseBoxMeetsNoShapeRecordsNothing)
{
    GameObject& block = MakeObject("Block", Vector3f(0, 0, 0));
    AddBox(block, Vector3f(1, 1, 1));
    Finish(block);
    // The spheres stand at y 0 to 3 and go from x 10 to 12, so with the radius they fill x 9.5 to
    // 12.5, y -0.5 to 3.5 and z -0.5 to 0.5. That is the box of centre (11, 1.5, 0) and extents
    // (1.5, 2, 0.5) queried below.
    const MovingSpherePacket packet = PacketAlong(Vector3f(10, 0, 0), Vector3f(0, 1, 0), Vector3f(2, 0, 0), 0.5f);
    BatchCandidate candidates[4];
    BatchBounds bounds[4];
    EXPECT_EQ(QueryShapesInBounds(candidates, bounds, {Vector3f(11, 1.5f, 0), Vector3f(1.5f, 2, 0.5f)}, ~0u, 0, 4, true), 0);
    dynamic_array<SphereQueryHit> hits(MemLabel::TempAlloc);
    GetPhysXRaycast().BatchIntersect(&packet, 1, 4, hits, -1, 0, 4, true, true);
    EXPECT_TRUE(hits.empty());
}

TEST_F(PhysicsWorldTest, SphereBatchCandidatesKeepHeightFieldsInTheLastPositions)
{
    for (int i = 0; i < 3; ++i)
    {
        GameObject& block = MakeObject("Block", Vector3f(static_cast<float>(i), 0, 0));
        AddBox(block, Vector3f(0.5f, 0.5f, 0.5f));
        Finish(block);
    }
    physx::PxRigidStatic* fields[2] = {AddHeightField(Vector3f(0, 0, 0)), AddHeightField(Vector3f(0.5f, 0, 0))};
    // Spans x -2 to 4, so it takes in the three blocks and both height fields, five shapes in all.
    const BatchBounds box{Vector3f(1, 0, 0), Vector3f(3, 3, 3)};
    struct Case
    {
        int32_t maximum;
        int32_t count;
    };
    // A maximum of 10 or 5 returns all five shapes, 3 leaves room for one block, and 2 leaves
    // none. The height fields are kept in all four cases, so a crowd of other shapes cannot push
    // them out.
    for (const Case c : {Case{10, 5}, Case{5, 5}, Case{3, 3}, Case{2, 2}})
    {
        SCOPED_TRACE(testing::Message() << "maximum " << c.maximum);
        std::vector<BatchCandidate> candidates(static_cast<size_t>(c.maximum));
        ASSERT_EQ(CollectShapesInBounds(box, c.maximum, candidates.data(), ~0u, true, 0), c.count);
        for (int32_t i = 0; i < c.count; ++i)
        {
            // With a count of 5 these are positions 3 and 4, with a count of 2 positions 0 and 1.
            const bool heightField = i >= c.count - 2;
            EXPECT_EQ(candidates[static_cast<size_t>(i)].shape->getGeometryType() == physx::PxGeometryType::eHEIGHTFIELD, heightField)
                << "position " << i;
        }
    }
    // These actors belong to the test and not to a game object, so DestroyMade does not reach
    // them.
    for (physx::PxRigidStatic* field : fields)
        field->release();
}

TEST_F(PhysicsWorldTest, SphereBatchBoundsTestsAreInclusiveWithTheMargin)
{
    GameObject& block = MakeObject("Block", Vector3f(1, 2, 3));
    TestBoxCollider& box = AddBox(block, Vector3f(2, 4, 6));
    Finish(block);
    const BatchBounds bounds = GetShapeWorldBounds({box.GetShape()->getActor(), box.GetShape(), -1});
    ExpectNear(bounds.center, Vector3f(1, 2, 3), 1e-5f);
    // A size of (2, 4, 6) has half extents (1, 2, 3), and the margin is added on all three axes.
    ExpectNear(bounds.extents, Vector3f(1, 2, 3) + Vector3f(kBatchBoundsMargin, kBatchBoundsMargin, kBatchBoundsMargin), 1e-6f);

    const BatchBounds unit{Vector3f(0, 0, 0), Vector3f(1, 1, 1)};
    struct Case
    {
        float x;
        bool meets;
    };
    // Both boxes have extent 1, so they meet up to a centre distance of 2: exactly 2 still counts,
    // on either side, and 2.01 does not.
    for (const Case c : {Case{1.5f, true}, Case{2.0f, true}, Case{2.01f, false}, Case{-2.0f, true}})
    {
        SCOPED_TRACE(testing::Message() << "x " << c.x);
        // Only the third point of the packet is near; its box has extents 1.
        float centers[3][4] = {{50, 50, c.x, 50}, {0, 0, 0, 0}, {0, 0, 0, 0}};
        const float extents[3][4] = {{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}};
        EXPECT_EQ(AnyBoxOverlapsPacket(centers, extents, &unit, 1), c.meets);
    }
}

TEST_F(PhysicsWorldTest, SphereBatchIntersectCollidersSkipsAnInactiveCollider)
{
    GameObject& active = MakeObject("Active", Vector3f(0, 0, 0));
    TestBoxCollider& activeBox = AddBox(active, Vector3f(1, 1, 1));
    Finish(active);
    GameObject& inactive = MakeObject("Inactive", Vector3f(4, 0, 0));
    TestBoxCollider& inactiveBox = AddBox(inactive, Vector3f(1, 1, 1));
    Finish(inactive);
    // Deactivated after Finish, so the collider was already set up when it is handed to the query.
    inactive.SetActive(false);

    // Spheres 0 and 1 drop onto the two boxes. Sphere 2 stops with its underside at 1.75, well
    // above the top at 0.5. Sphere 3 does not move and is 0.4 from the box's edge, less than its
    // radius of 0.5.
    const Point points[4] = {{0, Vector3f(0, 2, 0), Vector3f(0, 0, 0), 0.25f},
                             {1, Vector3f(4, 2, 0), Vector3f(4, 0, 0), 0.25f},
                             {2, Vector3f(0, 3, 0), Vector3f(0, 2, 0), 0.25f},
                             {3, Vector3f(0.5f, 0.5f, 0.9f), Vector3f(0.5f, 0.5f, 0.9f), 0.5f}};
    MovingSpherePacketWithResult packets[2] = {MakePacket<MovingSpherePacketWithResult>(points),
                                               MakePacket<MovingSpherePacketWithResult>(points)};
    // 7 is neither of the two answers, 0 and 1, so a result that was not written can be told from
    // a miss.
    for (auto& packet : packets)
        std::fill(std::begin(packet.result), std::end(packet.result), 7);
    // The second packet lies far away: its results stay as they were.
    for (int i = 0; i < 4; ++i)
        packets[1].startX[i] = packets[1].endX[i] = 100.0f;
    Object* const colliders[2] = {&activeBox, &inactiveBox};
    GetPhysXRaycast().BatchIntersectColliders(packets, 1, colliders, 2);
    EXPECT_EQ(packets[0].result[0], 1);
    EXPECT_EQ(packets[0].result[1], 0) << "the inactive collider is no candidate";
    EXPECT_EQ(packets[0].result[2], 0);
    EXPECT_EQ(packets[0].result[3], 1) << "a sphere still at the start";
    GetPhysXRaycast().BatchIntersectColliders(packets + 1, 1, colliders, 2);
    // A miss in a packet that met a candidate reads 0, but a packet far from the colliders is not
    // written at all. A caller has to set the results before the query.
    EXPECT_EQ(packets[1].result[0], 7);

    inactive.SetActive(true);
    // Passes only the second collider, now active again; the 0 left by the first query turns into
    // 1.
    GetPhysXRaycast().BatchIntersectColliders(packets, 1, colliders + 1, 1);
    EXPECT_EQ(packets[0].result[1], 1);
}
