// The 3D physics kit driven as the engine drives it: the filter shader over new
// pairs, the reports of each step, the queries through the query filter, and
// the cooked format with hostile bytes.

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Platform/PhysX/PhysX.h"
#include "Platform/PhysX/Tests/Common/KitBytes.h"

using namespace physx;

namespace
{
// Counts the blocks handed out and not yet returned. The fixture reads live after the foundation
// is released, so a block the kit forgets fails whichever test ran.
struct KitCountingAllocator : PxAllocatorCallback
{
    void* allocate(size_t size, const char*, const char*, int) override
    {
        // aligned_alloc wants a size that is a multiple of the alignment, so sizes round up to 16:
        // 20 becomes 32, while 16 stays 16.
        void* block = std::aligned_alloc(16, (size + 15) & ~size_t(15));
        ++live;
        return block;
    }
    void deallocate(void* ptr) override
    {
        // A null pointer was never counted by allocate, so it has to leave before the decrement or
        // live would drift below the true number.
        if (ptr == nullptr)
            return;
        --live;
        std::free(ptr);
    }
    int live = 0;
};

// Keeps reports instead of failing on them. Tests that provoke an error clear the list first and
// then expect exactly one entry, so a second report for the same mistake also fails.
struct KitRecordingErrors : PxErrorCallback
{
    void reportError(PxErrorCode::Enum code, const char* message, const char*, int) override { reports.emplace_back(code, message); }
    std::vector<std::pair<int, std::string>> reports;
};

// Runs each task at once on the submitting thread.
struct KitInlineDispatcher : PxCpuDispatcher
{
    void submitTask(PxBaseTask& task) override
    {
        // Both run and release finish inside this call, so work that becomes ready on release is
        // submitted from within it. That is why a test may look at a step's effects as soon as
        // simulate returns.
        ++submitted;
        task.run();
        task.release();
    }
    PxU32 getWorkerCount() const override { return 1; }
    int submitted = 0;
};

// Copies what the tests need out of the callback arrays during the call. Entry i of contacts,
// contactFlags and headerFlags describes the same pair report, and the broken and trigger vectors
// are matched in the same way. The scene holds this object's address, so tests reset it by
// assigning a new KitEvents over it, never by replacing the object.
struct KitEvents : PxSimulationEventCallback
{
    void onConstraintBreak(PxConstraintInfo* constraints, PxU32 count) override
    {
        for (PxU32 i = 0; i < count; ++i)
        {
            broken.push_back(constraints[i].externalReference);
            brokenConstraints.push_back(constraints[i].constraint);
            brokenTypes.push_back(constraints[i].type);
        }
    }
    void onWake(PxActor**, PxU32) override {}
    void onSleep(PxActor**, PxU32) override {}
    void onContact(const PxContactPairHeader& header, const PxContactPair* pairs, PxU32 nbPairs) override
    {
        for (PxU32 i = 0; i < nbPairs; ++i)
        {
            contacts.push_back(pairs[i].events);
            contactFlags.push_back(pairs[i].flags);
            headerFlags.push_back(header.flags);
            // The vector is sized from contactCount before the points are extracted. lastPoints is
            // overwritten for each pair, so after a step it holds the points of the last pair
            // reported and no others.
            std::vector<PxContactPairPoint> points(pairs[i].contactCount);
            pairs[i].extractContacts(points.data(), static_cast<PxU32>(points.size()));
            lastPoints = points;
        }
    }
    void onTrigger(PxTriggerPair* pairs, PxU32 count) override
    {
        for (PxU32 i = 0; i < count; ++i)
        {
            triggers.push_back(pairs[i].status);
            triggerFlags.push_back(pairs[i].flags);
        }
    }
    std::vector<PxPairFlags> contacts;
    std::vector<PxContactPairFlags> contactFlags;
    std::vector<PxContactPairHeaderFlags> headerFlags;
    std::vector<PxContactPairPoint> lastPoints;
    std::vector<int> triggers;
    std::vector<PxTriggerPairFlags> triggerFlags;
    std::vector<void*> broken;
    std::vector<PxConstraint*> brokenConstraints;
    std::vector<PxU32> brokenTypes;
};

// The filter shader is a plain function with no object behind it, so its counter and switch live
// at namespace scope. SetUp resets both, otherwise one test's calls would show up in the next.
int s_KitShaderCalls = 0;
bool s_KitSuppressAll = false;

// The engine's rule in short: the pair flags of word0's bits 8-23, a trigger's
// found and lost, or solved contacts.
PxFilterFlags KitTestShader(PxFilterObjectAttributes attributes0, PxFilterData data0, PxFilterObjectAttributes attributes1,
                            PxFilterData data1, PxPairFlags& pairFlags, const void*, PxU32)
{
    // Counted before the suppress check, so suppressed pairs count as calls too. On that path
    // pairFlags is left as it came in.
    ++s_KitShaderCalls;
    if (s_KitSuppressAll)
        return PxFilterFlag::eSUPPRESS;
    // The two words are combined, so a ball's bits work against a ground whose filter data was
    // never set. A word0 of 0x0400 | 0x1000 is 0x1400, which shifts down to 0x14: touch found and
    // touch lost.
    pairFlags = PxPairFlags((data0.word0 | data1.word0) >> 8);
    if (((attributes0 | attributes1) & PxFilterObjectFlag::eTRIGGER) != 0)
        pairFlags |= 0x414;
    else
        pairFlags |= 0x401;
    return PxFilterFlag::eDEFAULT;
}

// Builds a whole kit for each test and takes it down again. Actors, meshes and joints that a test
// puts in the three vectors are released by TearDown; whatever a test releases itself must stay
// out of them, or it would be released twice.
struct PhysicsKit : ::testing::Test
{
    void SetUp() override
    {
        s_KitShaderCalls = 0;
        s_KitSuppressAll = false;
        foundation = PxCreateFoundation(PX_PHYSICS_VERSION, allocator, errors);
        ASSERT_NE(foundation, nullptr);
        physics = PxCreateBasePhysics(PX_PHYSICS_VERSION, *foundation, PxTolerancesScale());
        ASSERT_NE(physics, nullptr);
        PxRegisterHeightFields(*physics);
        cooking = PxCreateCooking(PX_PHYSICS_VERSION, *foundation, PxCookingParams(PxTolerancesScale()));
        PxSceneDesc desc(physics->getTolerancesScale());
        desc.gravity = PxVec3(0, -9.81f, 0);
        desc.filterShader = &KitTestShader;
        // The scene keeps pointers to the dispatcher and the event receiver. Both are members of
        // the fixture, so they outlive the scene, which TearDown releases.
        desc.cpuDispatcher = &dispatcher;
        desc.simulationEventCallback = &events;
        desc.flags = PxSceneFlag::eENABLE_CCD | PxSceneFlag::eENABLE_PCM;
        scene = physics->createScene(desc);
        ASSERT_NE(scene, nullptr);
        // Full friction and almost no restitution, so a dropped ball settles within a few steps
        // instead of bouncing and producing extra found and lost reports.
        material = physics->createMaterial(1, 1, 0.01f);
    }

    void TearDown() override
    {
        // Joints go before the actors they name, and everything made by physics goes before
        // physics itself. Meshes may go ahead of the actors using them because a shape holds its
        // own reference to its mesh.
        for (PxJoint* joint : joints)
            joint->release();
        for (PxTriangleMesh* mesh : meshes)
            mesh->release();
        for (PxRigidActor* actor : actors)
            actor->release();
        scene->release();
        cooking->release();
        physics->release();
        foundation->release();
        // Checked last because the foundation's own memory comes from this allocator. The material
        // has no release call here, so physics->release() has to free it for the count to reach 0.
        EXPECT_EQ(allocator.live, 0) << "every kit allocation is freed";
    }

    // A box 100 by 1 by 100 whose upper face lies at top: for top = 0 the centre is at -0.5 and
    // the box spans -1 to 0.
    PxRigidStatic* Ground(PxReal top = 0.0f)
    {
        PxRigidStatic* ground = physics->createRigidStatic(PxTransform(PxVec3(0, top - 0.5f, 0)));
        ground->createShape(PxBoxGeometry(50, 0.5f, 50), *material);
        scene->addActor(*ground);
        actors.push_back(ground);
        return ground;
    }

    PxRigidDynamic* Ball(const PxVec3& at, PxReal radius = 0.5f, PxU32 word0 = 0)
    {
        PxRigidDynamic* ball = physics->createRigidDynamic(PxTransform(at));
        PxShape* shape = ball->createShape(PxSphereGeometry(radius), *material);
        // The filter data is set before the actor joins the scene, so the shader sees it when the
        // ball's first pair is made. The mass needs the shape too: density 1 and radius 0.5 give
        // about 0.524.
        shape->setSimulationFilterData(PxFilterData(word0, 0, 0, 0));
        PxRigidBodyExt::updateMassAndInertia(*ball, 1.0f);
        scene->addActor(*ball);
        actors.push_back(ball);
        return ball;
    }

    // Advances in steps of 0.02 s, so 50 steps are one second. fetchResults waits for the step and
    // delivers its events. A failed ASSERT here leaves only Step, and the calling test carries on.
    void Step(int count = 1)
    {
        for (int i = 0; i < count; ++i)
        {
            scene->simulate(0.02f);
            ASSERT_TRUE(scene->fetchResults(true));
        }
    }

    // Takes three indices per triangle through the full route: cook into bytes, then make the mesh
    // from them. Gives null if either stage refuses; a mesh that is made belongs to TearDown.
    PxTriangleMesh* CookMesh(const std::vector<PxVec3>& points, const std::vector<PxU32>& indices)
    {
        PxTriangleMeshDesc desc;
        desc.points.count = static_cast<PxU32>(points.size());
        desc.points.data = points.data();
        desc.points.stride = sizeof(PxVec3);
        desc.triangles.count = static_cast<PxU32>(indices.size() / 3);
        desc.triangles.data = indices.data();
        desc.triangles.stride = 3 * sizeof(PxU32);
        KitBytes bytes;
        if (!cooking->cookTriangleMesh(desc, bytes))
            return nullptr;
        PxTriangleMesh* mesh = physics->createTriangleMesh(bytes);
        if (mesh != nullptr)
            meshes.push_back(mesh);
        return mesh;
    }

    // A fixed joint from the body's frame at the offset to the world there.
    PxFixedJoint* HoldInWorld(PxRigidDynamic& body, const PxVec3& offset = PxVec3())
    {
        // The world frame is the body's position plus the unrotated offset, so it coincides with
        // the body's frame only while the body is unrotated, as Ball makes it. A ball at (5, 3, 0)
        // with offset (1, 0, 0) gets the world frame (6, 3, 0), and the joint starts with nothing
        // to correct.
        PxFixedJoint* joint =
            PxFixedJointCreate(*physics, &body, PxTransform(offset), nullptr, PxTransform(body.getGlobalPose().p + offset));
        if (joint != nullptr)
            joints.push_back(joint);
        return joint;
    }

    // Held by value because the kit works through their addresses from SetUp until the last
    // release in TearDown.
    KitCountingAllocator allocator;
    KitRecordingErrors errors;
    KitInlineDispatcher dispatcher;
    KitEvents events;
    PxFoundation* foundation = nullptr;
    PxPhysics* physics = nullptr;
    PxCooking* cooking = nullptr;
    PxScene* scene = nullptr;
    PxMaterial* material = nullptr;
    std::vector<PxRigidActor*> actors;
    std::vector<PxTriangleMesh*> meshes;
    std::vector<PxJoint*> joints;
};

// A filter that counts its calls and blocks or touches by the shape's user data.
struct KitCountingFilter : PxQueryFilterCallback
{
    // Both stages answer with the one type the test has set, whatever the shape or actor, and
    // count their calls so a test can tell which stage ran.
    PxQueryHitType::Enum preFilter(const PxFilterData&, const PxShape*, const PxRigidActor*, PxHitFlags&) override
    {
        ++pre;
        return type;
    }
    PxQueryHitType::Enum postFilter(const PxFilterData&, const PxQueryHit& hit) override
    {
        ++post;
        // The cast holds for ray and sweep hits, which carry a distance. lastDistance starts at
        // -1, a value none of the ray tests expects, so a post-filter that never ran is noticed.
        lastDistance = static_cast<const PxLocationHit&>(hit).distance;
        return type;
    }
    PxQueryHitType::Enum type = PxQueryHitType::eBLOCK;
    int pre = 0, post = 0;
    PxReal lastDistance = -1.0f;
};
} // namespace

TEST_F(PhysicsKit, TheShaderIsCalledOncePerNewPairAndASuppressedPairIsNeverReported)
{
    Ground();
    // The ball starts 0.1 above the ground and lands after about 0.14 s, some seven steps, leaving
    // the rest of the 30 for it to settle.
    PxRigidDynamic* ball = Ball(PxVec3(0, 0.6f, 0), 0.5f, 0x0400 | 0x1000);
    Step(30);
    EXPECT_EQ(s_KitShaderCalls, 1) << "one pair, filtered once while it lasts";
    EXPECT_NEAR(ball->getGlobalPose().p.y, 0.5f, 0.05f) << "the ball rests on the ground";
    ASSERT_FALSE(events.contacts.empty());
    EXPECT_EQ(events.contacts.front(), PxPairFlag::eNOTIFY_TOUCH_FOUND);

    // Apart and back: a new pair, filtered again.
    ball->setGlobalPose(PxTransform(PxVec3(0, 5, 0)));
    ball->setLinearVelocity(PxVec3(0));
    // The step with the ball far up is what ends the old pair. Without it the kit would only see a
    // ball that moved and still has its pair, and the shader would not be asked again.
    Step();
    ball->setGlobalPose(PxTransform(PxVec3(0, 0.55f, 0)));
    Step();
    EXPECT_EQ(s_KitShaderCalls, 2);

    scene->removeActor(*ball);
    // Lets any report about the removed ball arrive before events is cleared below, so that it
    // can't be mistaken for one from the suppressed pair.
    Step();
    s_KitSuppressAll = true;
    events = KitEvents();
    PxRigidDynamic* through = Ball(PxVec3(5, 0.6f, 0), 0.5f, 0x0400 | 0x1000);
    // One second of free fall is about 4.9 m, from 0.6 to roughly -4.3, well past the ground's
    // underside at -1.
    Step(50);
    EXPECT_TRUE(events.contacts.empty()) << "a suppressed pair is never reported";
    EXPECT_LT(through->getGlobalPose().p.y, -1.0f) << "and never solved: the ball falls through";
}

TEST_F(PhysicsKit, TouchFoundPersistsAndLostArriveInOrderWithPoints)
{
    Ground();
    // A word0 of 0x1C00 asks for found, persists and lost. The gap of 0.02 closes in about three
    // steps, so five steps leave room for the found report and at least one persists.
    PxRigidDynamic* ball = Ball(PxVec3(0, 0.52f, 0), 0.5f, 0x0400 | 0x0800 | 0x1000);
    Step(5);
    ASSERT_GE(events.contacts.size(), 2u);
    EXPECT_EQ(events.contacts[0], PxPairFlag::eNOTIFY_TOUCH_FOUND);
    EXPECT_EQ(events.contactFlags[0] & PxContactPairFlag::eACTOR_PAIR_HAS_FIRST_TOUCH, PxContactPairFlag::eACTOR_PAIR_HAS_FIRST_TOUCH);
    for (size_t i = 1; i < events.contacts.size(); ++i)
        EXPECT_EQ(events.contacts[i], PxPairFlag::eNOTIFY_TOUCH_PERSISTS);
    ASSERT_FALSE(events.lastPoints.empty());
    const PxContactPairPoint& point = events.lastPoints.front();
    EXPECT_NEAR(point.position.y, 0.0f, 0.05f);
    EXPECT_LT(point.separation, 0.02f);
    // The sign of the normal and of the impulse depends on which actor comes first in the pair, so
    // only their sizes are compared.
    EXPECT_NEAR(std::fabs(point.normal.y), 1.0f, 1e-3f);
    EXPECT_GT(std::fabs(point.impulse.y), 0.0f) << "the resting ball pushes on the ground";

    events = KitEvents();
    // Moved clear of the ground in one go, so the next step has a single lost report and no
    // further persists.
    ball->setGlobalPose(PxTransform(PxVec3(0, 3, 0)));
    Step();
    ASSERT_EQ(events.contacts.size(), 1u);
    EXPECT_EQ(events.contacts[0], PxPairFlag::eNOTIFY_TOUCH_LOST);

    // Removing a touching actor reports the loss with the removed flags.
    PxRigidDynamic* second = Ball(PxVec3(4, 0.5f, 0), 0.5f, 0x1000);
    Step(3);
    // Clears what the landing produced. The first ball is still close to 3 m up after these few
    // steps, so the one report expected below can only come from the second ball.
    events = KitEvents();
    scene->removeActor(*second);
    Step();
    ASSERT_EQ(events.contacts.size(), 1u);
    EXPECT_EQ(events.contacts[0], PxPairFlag::eNOTIFY_TOUCH_LOST);
    // The removed actor may stand first or second in the pair, so either flag is accepted.
    EXPECT_NE(events.headerFlags[0] & (PxContactPairHeaderFlag::eREMOVED_ACTOR_0 | PxContactPairHeaderFlag::eREMOVED_ACTOR_1), 0);
    EXPECT_NE(events.contactFlags[0] & (PxContactPairFlag::eREMOVED_SHAPE_0 | PxContactPairFlag::eREMOVED_SHAPE_1), 0);
}

TEST_F(PhysicsKit, ATriggerReportsFoundAndLostAndNeverStopsABody)
{
    PxRigidStatic* zone = physics->createRigidStatic(PxTransform(PxVec3(0, 0, 0)));
    PxShape* shape = zone->createShape(PxBoxGeometry(2, 0.5f, 2), *material);
    // A shape can't be a simulation shape and a trigger at once, so the first flag has to be
    // cleared before the second is set.
    shape->setFlag(PxShapeFlag::eSIMULATION_SHAPE, false);
    shape->setFlag(PxShapeFlag::eTRIGGER_SHAPE, true);
    scene->addActor(*zone);
    actors.push_back(zone);
    // The zone spans -0.5 to 0.5 in y. With radius 0.25 the ball enters at a centre height of
    // 0.75, after 1.25 m or about 25 steps, and leaves at -0.75, after 2.75 m or about 37 steps.
    // Sixty steps cover both, and a zone that held the ball up would give no lost report.
    Ball(PxVec3(0, 2, 0), 0.25f);
    Step(60);
    ASSERT_EQ(events.triggers.size(), 2u);
    EXPECT_EQ(events.triggers[0], PxPairFlag::eNOTIFY_TOUCH_FOUND);
    EXPECT_EQ(events.triggers[1], PxPairFlag::eNOTIFY_TOUCH_LOST);
    EXPECT_TRUE(events.contacts.empty());
}

TEST_F(PhysicsKit, EveryStepRunsAsTasks)
{
    Ball(PxVec3(0, 3, 0));
    struct Completion : PxLightCpuTask
    {
        void run() override { ran = true; }
        const char* getName() const override { return "Completion"; }
        bool ran = false;
    } completion;
    // Gives the completion a reference that the test holds, and simulate adds the step's own. The
    // completion can run only when both are gone, so the removeReference below is needed even
    // though the step has finished by then.
    completion.setContinuation(*scene->getTaskManager(), nullptr);
    scene->simulate(0.02f, &completion);
    completion.removeReference();
    EXPECT_TRUE(completion.ran) << "the step's continuation ran";
    // The count is exact: the test makes no Step call, so nothing else has gone through the
    // dispatcher.
    EXPECT_EQ(dispatcher.submitted, 2) << "the step and its continuation";
    ASSERT_TRUE(scene->fetchResults(true));
}

TEST_F(PhysicsKit, AFixedJointHoldsItsBodyWithTheForceAndTorqueThatHoldIt)
{
    PxRigidDynamic* ball = Ball(PxVec3(0, 3, 0));
    // The joint has to cancel gravity exactly for the body to stay still, so the expected force is
    // the mass times the scene's 9.81.
    const PxReal weight = ball->getMass() * 9.81f;
    PxFixedJoint* atCentre = HoldInWorld(*ball);
    PxRigidDynamic* offCentre = Ball(PxVec3(5, 3, 0));
    // The frame 1 m beside the centre: the weight turns about it.
    HoldInWorld(*offCentre, PxVec3(1, 0, 0));
    Step(60);
    EXPECT_NEAR(ball->getGlobalPose().p.y, 3.0f, 1e-3f);
    // Bullet's solver lets a lever sag a little.
    EXPECT_NEAR(offCentre->getGlobalPose().p.y, 3.0f, 0.02f);
    PxVec3 force, torque;
    atCentre->getConstraint()->getForce(force, torque);
    EXPECT_NEAR(force.y, weight, weight * 0.01f) << "upwards on the held body";
    EXPECT_NEAR(force.x, 0.0f, 1e-3f);
    EXPECT_NEAR(torque.magnitude(), 0.0f, 1e-3f);
    // HoldInWorld adds joints in the order they are made, so index 1 is the off-centre one.
    joints[1]->getConstraint()->getForce(force, torque);
    EXPECT_NEAR(force.y, weight, weight * 0.01f);
    // Seen from the frame, the centre lies at (-1, 0, 0) and the weight pulls along -y, which
    // turns the body by +weight about z. The joint answers with the opposite, hence the minus
    // sign.
    EXPECT_NEAR(torque.z, -weight, weight * 0.01f) << "the weight 1 m from the frame";
    EXPECT_TRUE(events.broken.empty());
    EXPECT_EQ(atCentre->getConstraintFlags() & PxConstraintFlag::eBROKEN, 0);
}

// Each ball hangs from a frame 1 m to its side, so the joint carries a force of one weight and a
// torque of one weight times 1 m. The limits are given in those units: 0.9 must break and 1.1 must
// hold, with 1e30 putting the other limit out of reach.
TEST_F(PhysicsKit, AJointBreaksOnceWhenItsForceOrTorqueExceedsItsBreakValues)
{
    struct Case
    {
        const char* what;
        PxReal force;  // in weights
        PxReal torque; // in weights x 1 m
        bool breaks;
    } cases[] = {
        {"force below the weight", 0.9f, 1e30f, true},
        {"torque below the weight's", 1e30f, 0.9f, true},
        {"both above", 1.1f, 1.1f, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        events = KitEvents();
        // joints grows by one with each case, which places the balls at x = 0, 5 and 10. Bodies
        // from earlier cases stay in the scene but never come near the new one.
        PxRigidDynamic* ball = Ball(PxVec3(float(joints.size()) * 5.0f, 3, 0));
        const PxReal weight = ball->getMass() * 9.81f;
        PxFixedJoint* joint = HoldInWorld(*ball, PxVec3(1, 0, 0));
        joint->setBreakForce(c.force * weight, c.torque * weight);
        Step(30);
        if (!c.breaks)
        {
            EXPECT_TRUE(events.broken.empty());
            EXPECT_NEAR(ball->getGlobalPose().p.y, 3.0f, 0.02f);
            continue;
        }
        ASSERT_EQ(events.broken.size(), 1u) << "reported once, in the step that broke it";
        // The external reference is a void pointer holding the joint as a PxJoint, so the joint is
        // converted to that base before the addresses are compared.
        EXPECT_EQ(events.broken[0], static_cast<PxJoint*>(joint));
        EXPECT_EQ(events.brokenConstraints[0], joint->getConstraint());
        EXPECT_EQ(events.brokenTypes[0], PxU32(PxConstraintExtIDs::eJOINT));
        // Starts at a value that isn't expected, so the check below proves that
        // getExternalReference wrote it.
        PxU32 type = 99;
        EXPECT_EQ(joint->getConstraint()->getExternalReference(type), static_cast<PxJoint*>(joint));
        EXPECT_EQ(type, PxU32(PxConstraintExtIDs::eJOINT));
        EXPECT_NE(joint->getConstraintFlags() & PxConstraintFlag::eBROKEN, 0);
        // Thirty steps are 0.6 s, in which a free ball drops about 1.8 m, from 3 to around 1.2.
        EXPECT_LT(ball->getGlobalPose().p.y, 2.5f) << "falls once free";
        PxVec3 force, torque;
        // The ball has been falling for many steps by now, yet getForce must still give the load
        // at the moment of breaking and not zero.
        joint->getConstraint()->getForce(force, torque);
        EXPECT_NEAR(force.magnitude(), weight, weight * 0.05f) << "the force of the breaking step";
    }
}

TEST_F(PhysicsKit, JointedActorsDoNotCollideAndAJointFollowsItsActorsIntoAndOutOfTheScene)
{
    // The centres are 0.5 apart with radii of 0.5, so the balls overlap from the start. Their
    // filter bits ask for touch reports, so an empty list means that the pair didn't collide, not
    // that nobody asked.
    PxRigidDynamic* a = Ball(PxVec3(0, 3, 0), 0.5f, 0x21C << 8);
    PxRigidDynamic* b = Ball(PxVec3(0.5f, 3, 0), 0.5f, 0x21C << 8);
    // Both frames meet at x = 0.25: 0 + 0.25 from one side and 0.5 - 0.25 from the other. The
    // joint starts satisfied and keeps the gap at 0.5.
    PxFixedJoint* pair = PxFixedJointCreate(*physics, a, PxTransform(PxVec3(0.25f, 0, 0)), b, PxTransform(PxVec3(-0.25f, 0, 0)));
    ASSERT_NE(pair, nullptr);
    joints.push_back(pair);
    Step(10);
    EXPECT_TRUE(events.contacts.empty()) << "the overlapping pair is jointed";
    EXPECT_NEAR(b->getGlobalPose().p.x - a->getGlobalPose().p.x, 0.5f, 1e-3f) << "they fall together";

    PxRigidDynamic* held = Ball(PxVec3(5, 3, 0));
    HoldInWorld(*held);
    // Out and back in with no step between. If the joint didn't return with its actor, the ball
    // would fall about 1.8 m in the 30 steps.
    scene->removeActor(*held);
    scene->addActor(*held);
    Step(30);
    EXPECT_NEAR(held->getGlobalPose().p.y, 3.0f, 1e-3f) << "held again once back";
}

TEST_F(PhysicsKit, ReleasingAJointOrItsActorLeavesNothingDangling)
{
    // The actor goes first: the joint stays, naming no actor, out of the steps.
    PxRigidDynamic* gone = physics->createRigidDynamic(PxTransform(PxVec3(0, 3, 0)));
    // Built by hand instead of through Ball, which would list the actor for TearDown although this
    // test releases it. The joint does stay in joints and is released there.
    gone->createShape(PxSphereGeometry(0.5f), *material);
    scene->addActor(*gone);
    PxFixedJoint* orphan = HoldInWorld(*gone);
    gone->release();
    // Both start as the old address, so the null checks show that getActors really wrote its
    // results.
    PxRigidActor* actor0 = gone;
    PxRigidActor* actor1 = gone;
    orphan->getActors(actor0, actor1);
    EXPECT_EQ(actor0, nullptr);
    EXPECT_EQ(actor1, nullptr);
    // An unrelated body gives the steps something to do while the joint without actors still
    // exists.
    Ball(PxVec3(5, 3, 0));
    Step(2);
    EXPECT_TRUE(events.broken.empty());

    // A joint released between the step that broke it and the delivery is not reported.
    PxRigidDynamic* ball = Ball(PxVec3(10, 3, 0));
    PxFixedJoint* breaking = PxFixedJointCreate(*physics, nullptr, PxTransform(PxVec3(10, 3, 0)), ball, PxTransform());
    ASSERT_NE(breaking, nullptr);
    // With both limits at zero the ball's weight breaks the joint in the very first step.
    breaking->setBreakForce(0.0f, 0.0f);
    scene->simulate(0.02f);
    // simulate and fetchResults are called separately to get in between them. The inline
    // dispatcher has already run the step, so the break is pending here, and delivering it would
    // hand the callback a joint that is gone. The joint isn't in joints, since it is released
    // here.
    breaking->release();
    ASSERT_TRUE(scene->fetchResults(true));
    EXPECT_TRUE(events.broken.empty());
}

TEST_F(PhysicsKit, AJointIsMadeOnlyOfValidActorsAndFramesWithValidBreakValues)
{
    PxRigidDynamic* ball = Ball(PxVec3(0, 3, 0));
    PxRigidStatic* ground = Ground();
    // The wall never joins the scene; it serves only as a second static actor for the table.
    PxRigidStatic* wall = physics->createRigidStatic(PxTransform(PxVec3(3, 0, 0)));
    actors.push_back(wall);
    const PxTransform bad(PxVec3(NAN, 0, 0));
    const PxTransform unnormalised(PxVec3(), PxQuat(0, 0, 0, 2));
    const struct
    {
        const char* what;
        PxRigidActor* actor0;
        PxRigidActor* actor1;
        PxTransform frame0;
    } refused[] = {
        {"two null actors", nullptr, nullptr, PxTransform()},
        {"one actor twice", ball, ball, PxTransform()},
        {"two static actors", ground, wall, PxTransform()},
        {"a NaN frame", ball, nullptr, bad},
        {"a frame of a quaternion of length 2", ball, nullptr, unnormalised},
    };
    for (const auto& c : refused)
    {
        SCOPED_TRACE(c.what);
        // Cleared for each row, so the count below belongs to this refusal alone and must be
        // exactly one.
        errors.reports.clear();
        EXPECT_EQ(PxFixedJointCreate(*physics, c.actor0, c.frame0, c.actor1, PxTransform()), nullptr);
        ASSERT_EQ(errors.reports.size(), 1u);
        EXPECT_EQ(errors.reports[0].first, PxErrorCode::eINVALID_PARAMETER);
    }
    // A static actor's frame is taken at its pose.
    PxFixedJoint* onGround = PxFixedJointCreate(*physics, ground, PxTransform(PxVec3(0, 3.5f, 0)), ball, PxTransform());
    // The ground actor sits at y = -0.5, so a frame 3.5 above it is at y = 3, the ball's own
    // height.
    ASSERT_NE(onGround, nullptr);
    joints.push_back(onGround);
    errors.reports.clear();
    // Each call has one bad value, and a bad value refuses the whole call: the valid 5 passed
    // beside it isn't kept either, which is why both limits still read FLT_MAX below.
    onGround->setBreakForce(-1.0f, 5.0f);
    onGround->setBreakForce(5.0f, NAN);
    EXPECT_EQ(errors.reports.size(), 2u);
    PxReal force = 0, torque = 0;
    onGround->getBreakForce(force, torque);
    EXPECT_EQ(force, FLT_MAX) << "unlimited until set";
    EXPECT_EQ(torque, FLT_MAX);
    Step(30);
    EXPECT_NEAR(ball->getGlobalPose().p.y, 3.0f, 1e-3f);
}

TEST_F(PhysicsKit, RaysGoThroughTheQueryFilter)
{
    PxRigidStatic* holder = physics->createRigidStatic(PxTransform(PxVec3(0, 0, 0)));
    holder->createShape(PxSphereGeometry(1.0f), *material);
    scene->addActor(*holder);
    actors.push_back(holder);

    struct Case
    {
        const char* what;
        PxVec3 origin;
        PxQueryFlags flags;
        PxQueryHitType::Enum type;
        bool hit;
        PxReal distance;
    };
    // The two filter flags are what make the query call the filter object; passing the pointer
    // alone isn't enough.
    const PxQueryFlags both = PxQueryFlag::eSTATIC | PxQueryFlag::eDYNAMIC | PxQueryFlag::ePREFILTER | PxQueryFlag::ePOSTFILTER;
    // The sphere has radius 1 at the origin, so a ray from x = -5 meets it after 4, and one
    // starting inside reports 0. The holder is static, which is why the last row finds nothing.
    const Case cases[] = {
        {"from outside", PxVec3(-5, 0, 0), both, PxQueryHitType::eBLOCK, true, 4.0f},
        {"from inside the sphere", PxVec3(0.2f, 0, 0), both, PxQueryHitType::eBLOCK, true, 0.0f},
        {"filtered out", PxVec3(-5, 0, 0), both, PxQueryHitType::eNONE, false, 0.0f},
        {"dynamic actors only", PxVec3(-5, 0, 0), PxQueryFlags(PxQueryFlag::eDYNAMIC | PxQueryFlag::ePREFILTER), PxQueryHitType::eBLOCK,
         false, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        KitCountingFilter filter;
        filter.type = c.type;
        PxRaycastBuffer hit;
        EXPECT_EQ(scene->raycast(c.origin, PxVec3(1, 0, 0), 100.0f, hit, PxHitFlag::eDEFAULT, PxQueryFilterData(c.flags), &filter), c.hit);
        // The counts are checked only for hits. A single shape means one call to each stage; rows
        // without a hit stop earlier, at different points.
        if (c.hit)
        {
            EXPECT_NEAR(hit.block.distance, c.distance, 1e-3f);
            EXPECT_EQ(filter.pre, 1);
            EXPECT_EQ(filter.post, 1);
            EXPECT_NEAR(filter.lastDistance, c.distance, 1e-3f) << "the post-filter sees the hit's distance";
        }
    }
}

TEST_F(PhysicsKit, TriangleMeshHitsNameTheSourceTriangleThroughTheRemapTable)
{
    // Triangle 0 is degenerate and left out by cooking; triangle 2 faces down.
    const std::vector<PxVec3> points = {{0, 0, 0}, {4, 0, 0}, {0, 0, 4}, {4, 0, 4}, {0, 0, 0}};
    // Triangle 0 uses three different indices, but points 0 and 4 share a position, so it has no
    // area. The two others wind so that their normals point along +y: for triangle 1, (0, 0, 4) x
    // (4, 0, 0) = (0, 16, 0).
    const std::vector<PxU32> indices = {0, 4, 1, 0, 2, 1, 1, 2, 3};
    PxTriangleMesh* mesh = CookMesh(points, indices);
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->getNbTriangles(), 2u);
    // The table leads from a cooked triangle to its place in the source: with source 0 dropped,
    // cooked 0 is source 1 and cooked 1 is source 2.
    EXPECT_EQ(mesh->getTrianglesRemap()[0], 1u);
    EXPECT_EQ(mesh->getTrianglesRemap()[1], 2u);
    PxRigidStatic* floor = physics->createRigidStatic(PxTransform(PxVec3(0, 0, 0)));
    floor->createShape(PxTriangleMeshGeometry(mesh), *material);
    scene->addActor(*floor);
    actors.push_back(floor);

    struct Case
    {
        PxVec3 origin;
        PxVec3 direction;
        PxHitFlags flags;
        bool hit;
        PxU32 sourceTriangle;
    };
    // The shared edge runs along x + z = 4. The point (1, 1) sums to 2 and lies in source triangle
    // 1; (3, 3) sums to 6 and lies in source triangle 2.
    const Case cases[] = {
        {PxVec3(1, 5, 1), PxVec3(0, -1, 0), PxHitFlag::eDEFAULT | PxHitFlag::eUV, true, 1},
        {PxVec3(3, 5, 3), PxVec3(0, -1, 0), PxHitFlag::eDEFAULT | PxHitFlag::eUV, true, 2},
        // From below the triangles are hit only with both sides.
        {PxVec3(1, -5, 1), PxVec3(0, 1, 0), PxHitFlag::eDEFAULT, false, 0},
        {PxVec3(1, -5, 1), PxVec3(0, 1, 0), PxHitFlags(PxHitFlag::eDEFAULT | PxHitFlag::eMESH_BOTH_SIDES), true, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "from " << c.origin.x << "," << c.origin.y << "," << c.origin.z);
        PxRaycastBuffer hit;
        const bool found = scene->raycast(c.origin, c.direction, 100.0f, hit, c.flags);
        // Which side faces up depends on the winding; the table's two single-sided rows disagree only in direction.
        if (c.flags & PxHitFlag::eMESH_BOTH_SIDES || c.direction.y < 0)
        {
            ASSERT_TRUE(found);
            // faceIndex counts cooked triangles, so it must go through the table before it is
            // compared with a source number.
            EXPECT_EQ(mesh->getTrianglesRemap()[hit.block.faceIndex], c.sourceTriangle);
            EXPECT_NEAR(hit.block.distance, 5.0f, 1e-3f);
            // u and v at or above 0 with a sum of at most 1 mean that the hit point lies within
            // the triangle.
            EXPECT_GE(hit.block.u, 0.0f);
            EXPECT_GE(hit.block.v, 0.0f);
            EXPECT_LE(hit.block.u + hit.block.v, 1.0f + 1e-4f);
        }
        else
            EXPECT_EQ(found, c.hit);
    }
}

TEST_F(PhysicsKit, CookedBytesAreCheckedBeforeAMeshIsMade)
{
    const std::vector<PxVec3> points = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    PxTriangleMeshDesc desc;
    // No strides are given here, unlike in CookMesh, and cooking must still accept the
    // description.
    desc.points.count = 3;
    desc.points.data = points.data();
    const std::vector<PxU32> indices = {0, 1, 2};
    desc.triangles.count = 1;
    desc.triangles.data = indices.data();
    KitBytes good;
    ASSERT_TRUE(cooking->cookTriangleMesh(desc, good));
    // Pins the layout that the offsets below rely on: 16 bytes come before the points, then three
    // points of 12 bytes, then three indices of 4, then 4 more, 68 in all.
    ASSERT_EQ(good.data.size(), 16u + 36u + 12u + 4u);

    struct Case
    {
        const char* what;
        size_t offset;
        PxU32 value;
        size_t keep;
    };
    // Each row writes one 32-bit value over the good bytes at offset; a nonzero keep then cuts the
    // length. 16 + 36 + 4 is the second index, where 3 is one past the last of three points.
    // Keeping 40 bytes ends the data inside the points.
    const Case cases[] = {
        {"a triangle index out of range", 16 + 36 + 4, 3, 0},
        {"a point count beyond the bytes", 8, 1000000, 0},
        {"a triangle count of zero", 12, 0, 0},
        {"another magic", 0, 0x12345678, 0},
        {"cut short", 0, 0x4952544B, 40},
        {"a point that is not finite", 16, 0x7F800000, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Works on a copy, so the damage never adds up between rows, and the copy's position is
        // still 0 because good itself hasn't been read.
        KitBytes bad = good;
        std::memcpy(bad.data.data() + c.offset, &c.value, sizeof(c.value));
        if (c.keep != 0)
            bad.data.resize(c.keep);
        errors.reports.clear();
        EXPECT_EQ(physics->createTriangleMesh(bad), nullptr);
        ASSERT_EQ(errors.reports.size(), 1u);
        EXPECT_EQ(errors.reports[0].first, PxErrorCode::eINVALID_PARAMETER);
    }
    good.position = 0;
    // The undamaged bytes are accepted, so the refusals above came from the changed values and not
    // from the way the bytes were made.
    PxTriangleMesh* mesh = physics->createTriangleMesh(good);
    ASSERT_NE(mesh, nullptr);
    mesh->release();

    // The same bad index is also refused at the cooking end, before any bytes reach
    // createTriangleMesh.
    const std::vector<PxU32> outOfRange = {0, 1, 3};
    desc.triangles.data = outOfRange.data();
    KitBytes refused;
    EXPECT_FALSE(cooking->cookTriangleMesh(desc, refused));
}

TEST_F(PhysicsKit, AConvexHullKeepsAtMost256VerticesAndInflates)
{
    // 2,000 points on a sphere: every one is a hull vertex.
    std::vector<PxVec3> points;
    for (int i = 0; i < 2000; ++i)
    {
        // Heights run evenly from 0.9995 down to -0.9995. The half step keeps the points off the
        // poles, where radius would be 0, and radius is chosen so that each point lies at distance
        // 1 from the centre.
        const float y = 1.0f - 2.0f * (i + 0.5f) / 2000.0f;
        const float radius = std::sqrt(1.0f - y * y);
        points.emplace_back(std::cos(2.39996323f * i) * radius, y, std::sin(2.39996323f * i) * radius);
    }
    struct Case
    {
        PxConvexFlags flags;
        PxU16 limit;
        PxReal farthest;
    };
    // A hull vertex taken from the input lies at distance 1. Inflating moves it out to 1.025, and
    // a lower limit reduces the number of vertices but not their distance.
    const Case cases[] = {{PxConvexFlag::eCOMPUTE_CONVEX, 256, 1.0f},
                          {PxConvexFlags(PxConvexFlag::eCOMPUTE_CONVEX | PxConvexFlag::eINFLATE_CONVEX), 256, 1.025f},
                          {PxConvexFlag::eCOMPUTE_CONVEX, 32, 1.0f}};
    for (const Case& c : cases)
    {
        PxConvexMeshDesc desc;
        desc.points.count = static_cast<PxU32>(points.size());
        desc.points.data = points.data();
        desc.points.stride = sizeof(PxVec3);
        desc.flags = c.flags;
        desc.vertexLimit = c.limit;
        KitBytes bytes;
        ASSERT_TRUE(cooking->cookConvexMesh(desc, bytes));
        PxConvexMesh* hull = physics->createConvexMesh(bytes);
        ASSERT_NE(hull, nullptr);
        EXPECT_LE(hull->getNbVertices(), c.limit);
        // The lower bound is half the limit: at least 128 vertices for 256, and at least 16 for
        // 32.
        EXPECT_GE(hull->getNbVertices(), c.limit / 2u) << "the limit is used, not a few points";
        for (PxU32 i = 0; i < hull->getNbVertices(); ++i)
            EXPECT_NEAR(hull->getVertices()[i].magnitude(), c.farthest, 1e-3f);
        // Not kept in any fixture vector, so it has to be released here for the allocation count
        // to reach 0.
        hull->release();
    }
}

TEST_F(PhysicsKit, WorldBoundsEncloseTheGeometryAtItsPose)
{
    // Box sizes are half extents, so the x range is 10 - 1 to 10 + 1. The last argument scales the
    // bounds, and 1 leaves them exact.
    const PxBounds3 box = PxGeometryQuery::getWorldBounds(PxBoxGeometry(1, 2, 3), PxTransform(PxVec3(10, 0, 0)), 1.0f);
    EXPECT_NEAR(box.minimum.x, 9.0f, 1e-5f);
    EXPECT_NEAR(box.maximum.y, 2.0f, 1e-5f);
    EXPECT_NEAR(box.maximum.z, 3.0f, 1e-5f);
    const PxBounds3 inflated = PxGeometryQuery::getWorldBounds(PxSphereGeometry(1.0f), PxTransform(PxVec3(0, 0, 0)), 2.0f);
    EXPECT_NEAR(inflated.maximum.x, 2.0f, 1e-5f) << "scaled about the centre";
    // A quarter turn about z swaps the x and y extents.
    const PxBounds3 turned =
        PxGeometryQuery::getWorldBounds(PxBoxGeometry(1, 2, 3), PxTransform(PxVec3(0, 0, 0), PxQuat(0, 0, 0.70710678f, 0.70710678f)), 1.0f);
    EXPECT_NEAR(turned.maximum.x, 2.0f, 1e-4f);
    EXPECT_NEAR(turned.maximum.y, 1.0f, 1e-4f);
}

TEST_F(PhysicsKit, SweepsAndMassesComeFromTheShapes)
{
    PxSweepHit hit;
    ASSERT_TRUE(PxGeometryQuery::sweep(PxVec3(1, 0, 0), 10.0f, PxSphereGeometry(0.5f), PxTransform(PxVec3(-5, 0, 0)),
                                       PxBoxGeometry(1, 1, 1), PxTransform(PxVec3(0, 0, 0)), hit));
    // The centre starts 5 from the box's, whose near face is 1 out, and the sphere touches it 0.5
    // early: 5 - 1 - 0.5 = 3.5. The normal points back against the sweep.
    EXPECT_NEAR(hit.distance, 3.5f, 1e-2f);
    EXPECT_NEAR(hit.normal.x, -1.0f, 1e-2f);
    ASSERT_TRUE(PxGeometryQuery::sweep(PxVec3(1, 0, 0), 10.0f, PxSphereGeometry(0.5f), PxTransform(PxVec3(0.5f, 0, 0)),
                                       PxBoxGeometry(1, 1, 1), PxTransform(PxVec3(0, 0, 0)), hit));
    EXPECT_EQ(hit.distance, 0.0f) << "a start inside is a hit at 0";
    // With the deepest point: the sphere reaches 0.3 into the box's +x face.
    ASSERT_TRUE(PxGeometryQuery::sweep(PxVec3(0, 1, 0), 10.0f, PxSphereGeometry(0.5f), PxTransform(PxVec3(1.2f, 0, 0)),
                                       PxBoxGeometry(1, 1, 1), PxTransform(PxVec3(0, 0, 0)), hit, PxHitFlag::eDEFAULT | PxHitFlag::eMTD));
    // The sphere's centre at 1.2 less its radius of 0.5 gives 0.7, which is 0.3 inside the face at
    // x = 1. With eMTD that depth comes back as a negative distance, and the normal gives the way
    // out.
    EXPECT_NEAR(hit.distance, -0.3f, 1e-3f);
    EXPECT_NEAR(hit.position.x, 1.0f, 1e-3f);
    EXPECT_NEAR(hit.normal.x, 1.0f, 1e-3f);
    // This sweep runs parallel to the box's side and never comes closer than 3.5, so it must miss.
    EXPECT_FALSE(PxGeometryQuery::sweep(PxVec3(0, 1, 0), 10.0f, PxSphereGeometry(0.5f), PxTransform(PxVec3(-5, 0, 0)),
                                        PxBoxGeometry(1, 1, 1), PxTransform(PxVec3(0, 0, 0)), hit));

    PxRigidDynamic* body = physics->createRigidDynamic(PxTransform(PxVec3(0, 0, 0)));
    actors.push_back(body);
    body->createShape(PxBoxGeometry(1, 1, 1), *material, PxTransform(PxVec3(-1, 0, 0)));
    body->createShape(PxBoxGeometry(1, 1, 1), *material, PxTransform(PxVec3(3, 0, 0)));
    ASSERT_TRUE(PxRigidBodyExt::setMassAndUpdateInertia(*body, 10.0f));
    EXPECT_FLOAT_EQ(body->getMass(), 10.0f);
    // The boxes are equal, so the centre of mass lies midway between their centres: (-1 + 3) / 2 =
    // 1.
    EXPECT_NEAR(body->getCMassLocalPose().p.x, 1.0f, 1e-5f);
    const PxVec3 inertia = body->getMassSpaceInertiaTensor();
    // Each box is 2 wide, so a box of mass m contributes m(4 + 4) / 12. Both lie on the x axis, so
    // no offset term is added here, while about y each is 2 away, which adds 10 x 4 = 40.
    EXPECT_NEAR(inertia.x, 10.0f * 8.0f / 12.0f, 1e-3f);
    EXPECT_NEAR(inertia.y, 10.0f * 8.0f / 12.0f + 10.0f * 4.0f, 1e-3f) << "both boxes 2 from the centre";
    EXPECT_NEAR(body->getGlobalPose().p.x, 0.0f, 1e-5f) << "the actor's pose stays where it was";
}

TEST_F(PhysicsKit, KitErrorsGoThroughTheErrorLevel)
{
    // The mask lets every kind of error through except the two warnings.
    foundation->setErrorLevel(static_cast<PxErrorCode::Enum>(~(PxErrorCode::eDEBUG_WARNING | PxErrorCode::ePERF_WARNING)));
    scene->setGravity(PxVec3(NAN, 0, 0));
    ASSERT_EQ(errors.reports.size(), 1u);
    EXPECT_EQ(errors.reports[0].first, PxErrorCode::eINVALID_PARAMETER);
    // A mesh with a degenerate triangle is cooked with a debug warning the level holds back.
    const std::vector<PxVec3> points = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    EXPECT_NE(CookMesh(points, {0, 1, 2, 0, 0, 1}), nullptr);
    // This is still the report from setGravity; a warning let through by the mask would make it 2.
    EXPECT_EQ(errors.reports.size(), 1u);
}
