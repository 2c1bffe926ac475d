// The kit's start with the engine as the player starts it: its scene, its
// errors in the engine's log, and simulations whose tasks run as engine jobs
// on the workers.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/EngineClasses/Tests/Common/EngineClassesTestEnvironment.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Physics/PhysicsAdapters.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsStartup.h"
#include "cmake/TestMain/TestEnvironment.h"
#include "tools/TestSupport/LogCapture.h"
#include "tools/TestSupport/LogRecorder.h"

namespace
{
const ::testing::Environment* const s_PhysicsKitStartEnvironment = KORVA_TEST_ENVIRONMENT(new EngineClassesTestEnvironment());
} // namespace

TEST(PhysicsKitStart, TheSceneHasItsFlagsGravityAndFirstMaterial)
{
    PhysicsKitObjects& kit = GetPhysicsKitObjects();
    ASSERT_NE(kit.foundation, nullptr);
    ASSERT_NE(kit.physics, nullptr);
    ASSERT_NE(kit.cooking, nullptr);
    ASSERT_NE(kit.scene, nullptr);
    ASSERT_NE(kit.controllerManager, nullptr);
    EXPECT_EQ(&kit.controllerManager->getScene(), kit.scene);
    EXPECT_EQ(kit.scene->getFlags(), 0x204u);
    EXPECT_EQ(kit.scene->getGravity(), physx::PxVec3(0, -9.81f, 0));
    EXPECT_EQ(kit.physics->getTolerancesScale().mass, 1000.0f);
    EXPECT_EQ(kit.physics->getTolerancesScale().speed, 10.0f);
    EXPECT_TRUE(kit.physics->heightFieldsRegistered());
    EXPECT_EQ(kit.foundation->getErrorLevel() & (physx::PxErrorCode::eDEBUG_WARNING | physx::PxErrorCode::ePERF_WARNING), 0);
    physx::PxMaterial* first = nullptr;
    ASSERT_EQ(kit.physics->getMaterials(&first, 1, 0), 1u);
    EXPECT_EQ(first, kit.resetMaterial);
    EXPECT_GT(GetNovodexAllocator().GetLiveBlockCount(), 0) << "the kit's objects live in the engine's memory";

    // Each creation of the scene takes the settings' flags and resets the
    // first material to (1, 1, 0.01), which a manager then gives its default
    // material's values.
    struct Case
    {
        bool adaptiveForce;
        bool pcm;
        physx::PxSceneFlags flags;
    };
    for (const Case& c : {Case{false, false, 0x4}, Case{true, false, 0x14}, Case{true, true, 0x214}, Case{false, true, 0x204}})
    {
        first->setStaticFriction(0.25f);
        first->setDynamicFriction(0.25f);
        first->setRestitution(0.5f);
        ReleasePhysicsScene();
        CreatePhysicsScene(c.adaptiveForce, c.pcm);
        ASSERT_NE(kit.scene, nullptr);
        EXPECT_EQ(kit.scene->getFlags(), c.flags);
        EXPECT_EQ(&kit.controllerManager->getScene(), kit.scene);
        EXPECT_EQ(first->getStaticFriction(), 1.0f);
        EXPECT_EQ(first->getDynamicFriction(), 1.0f);
        EXPECT_EQ(first->getRestitution(), 0.01f);
        EXPECT_EQ(kit.physics->getNbMaterials(), 1u);
    }
}

TEST(PhysicsKitStart, AKitErrorReachesTheLogWithItsFileAndAPerformanceWarningNever)
{
    LogCapture capture;
    LogRecorder log;
    GetDynamicsScene()->setGravity(physx::PxVec3(NAN, 0, 0));
    ASSERT_EQ(log.CountContaining("PxScene::setGravity(): invalid float", kLogTypeError), 1);
    const std::string text = LogCapture::AllText();
    EXPECT_NE(text.find("Platform/PhysX/Scene.cpp"), std::string::npos) << text;
    EXPECT_EQ(GetDynamicsScene()->getGravity(), physx::PxVec3(0, -9.81f, 0));

    log.Clear();
    GetPhysicsKitObjects().foundation->report(physx::PxErrorCode::ePERF_WARNING, __FILE__, __LINE__, "a slow path");
    GetPhysicsKitObjects().foundation->report(physx::PxErrorCode::eDEBUG_WARNING, __FILE__, __LINE__, "a debug note");
    EXPECT_EQ(log.Size(), 0u);
}

namespace
{
// A kit task handed on to the engine's dispatcher, recording the thread it ran on.
struct PhysicsWatchedTask : physx::PxBaseTask
{
    void run() override
    {
        thread = std::this_thread::get_id();
        inner->run();
    }
    const char* getName() const override { return inner->getName(); }
    void addReference() override {}
    void removeReference() override {}
    physx::PxI32 getReference() const override { return 0; }
    void release() override
    {
        inner->release();
        released.store(true, std::memory_order_release);
    }
    physx::PxBaseTask* inner = nullptr;
    std::thread::id thread;
    std::atomic<bool> released{false};
};

struct PhysicsWatchingDispatcher : physx::PxCpuDispatcher
{
    void submitTask(physx::PxBaseTask& task) override
    {
        PhysicsWatchedTask* watched = new PhysicsWatchedTask();
        watched->inner = &task;
        {
            std::lock_guard<std::mutex> lock(mutex);
            tasks.push_back(watched);
        }
        GetPhysxJobDispatcher().submitTask(*watched);
    }
    physx::PxU32 getWorkerCount() const override { return GetPhysxJobDispatcher().getWorkerCount(); }
    ~PhysicsWatchingDispatcher() override
    {
        for (PhysicsWatchedTask* task : tasks)
            delete task;
    }
    std::mutex mutex;
    std::vector<PhysicsWatchedTask*> tasks;
};
} // namespace

TEST(PhysicsKitStart, HundredSpheresSimulateWithTheirTasksOnTheWorkers)
{
    using namespace physx;
    CreateJobQueue("Korva Job System", "Worker Thread", 3);
    PhysicsKitObjects& kit = GetPhysicsKitObjects();
    // The engine's scene description, with a dispatcher in front of the engine's.
    PhysicsWatchingDispatcher dispatcher;
    PxSceneDesc desc(kit.physics->getTolerancesScale());
    desc.gravity = PxVec3(0, -9.81f, 0);
    desc.filterShader = &PhysicsFilterShader;
    desc.cpuDispatcher = &dispatcher;
    desc.flags = PxSceneFlag::eENABLE_CCD | PxSceneFlag::eENABLE_PCM;
    PxScene& scene = *kit.physics->createScene(desc);
    PxRigidStatic* plane = kit.physics->createRigidStatic(PxTransform(PxVec3(0, 0, 0), PxQuat(0, 0, 0.70710678f, 0.70710678f)));
    plane->createShape(PxPlaneGeometry(), *kit.resetMaterial);
    scene.addActor(*plane);
    std::vector<PxRigidDynamic*> spheres;
    for (int i = 0; i < 100; ++i)
    {
        PxRigidDynamic* sphere = kit.physics->createRigidDynamic(PxTransform(PxVec3(float(i % 10) * 1.5f, 1.0f + float(i / 10) * 1.5f, 0)));
        sphere->createShape(PxSphereGeometry(0.5f), *kit.resetMaterial);
        PxRigidBodyExt::setMassAndUpdateInertia(*sphere, 1.0f);
        scene.addActor(*sphere);
        spheres.push_back(sphere);
    }
    PxSimulationStatistics statistics;
    scene.getSimulationStatistics(statistics);
    EXPECT_EQ(statistics.nbDynamicBodies, 100u);

    const std::thread::id mainThread = std::this_thread::get_id();
    CompletionTask& completion = GetSimulationCompletionTask();
    for (int step = 0; step < 50; ++step)
    {
        SCOPED_TRACE(testing::Message() << "step " << step);
        const size_t before = dispatcher.tasks.size();
        completion.Bind(scene);
        scene.simulate(0.02f, &completion, nullptr, 0, true);
        completion.removeReference();
        // The first steps leave every job to the workers; then this thread
        // runs queued jobs while it waits, as the engine's step does.
        if (step < 10)
        {
            while (!completion.IsDone())
                std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        else
            WaitForCompletionTask(completion);
        ASSERT_TRUE(scene.fetchResults(true));
        std::lock_guard<std::mutex> lock(dispatcher.mutex);
        ASSERT_EQ(dispatcher.tasks.size(), before + 2) << "the step and the completion task, each a job";
        for (size_t i = before; i < dispatcher.tasks.size(); ++i)
        {
            // The completion task's job may still be finishing its release.
            while (!dispatcher.tasks[i]->released.load(std::memory_order_acquire))
                std::this_thread::yield();
            if (step < 10)
            {
                EXPECT_NE(dispatcher.tasks[i]->thread, mainThread) << "run on a worker";
            }
        }
    }
    for (PxRigidDynamic* sphere : spheres)
        EXPECT_LT(sphere->getGlobalPose().p.y, 16.0f) << "every sphere fell";
    EXPECT_NEAR(spheres[0]->getGlobalPose().p.y, 0.5f, 0.05f) << "the lowest rests on the plane";

    for (PxRigidDynamic* sphere : spheres)
        sphere->release();
    plane->release();
    scene.release();
    DestroyJobSystem();
}
