/*
 * Creates and tears down the kit's foundation, physics, cooking, scene, character controller
 * manager and reset material, all held in one shared object. InitializePhysics builds them in
 * order of dependence, then hooks the simulation steps into the player loop and installs the ray
 * queries. CleanupPhysics undoes the hooks first and then releases the objects. The scene can also
 * be created and released separately, while the physics object lives on.
 */
#include "Runtime/Physics/PhysicsStartup.h"

#include "Runtime/Callbacks/GlobalCallbacks.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Physics/PhysicsAdapters.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Physics/PhysicsQuery.h"
#include "Runtime/Player/PlayerLoopCallbacks.h"
#include "Runtime/Serialize/FieldRenames.h"

namespace
{
const physx::PxVec3 kPhysicsDefaultGravity(0.0f, -9.81f, 0.0f);
} // namespace

// Created on the first call and shared by everything that asks, so all functions here see the same
// pointers.
PhysicsKitObjects& GetPhysicsKitObjects()
{
    static PhysicsKitObjects objects;
    return objects;
}

// An early return can leave a foundation without a physics object. CleanupPhysics copes with that
// because it tests the two separately.
void InitializePhysics()
{
    using namespace physx;
    PhysicsManager::RegisterFieldRenames();
    PhysicsKitObjects& kit = GetPhysicsKitObjects();
    kit.foundation = PxCreateFoundation(PX_PHYSICS_VERSION, GetNovodexAllocator(), GetPhysicsErrorStream());
    if (kit.foundation == nullptr)
    {
        LogMessage("Couldn't load physics", 0, __FILE__, __LINE__, kLogModeError);
        return;
    }
    kit.foundation->setErrorLevel(
        static_cast<PxErrorCode::Enum>(PxErrorCode::eMASK_ALL & ~(PxErrorCode::eDEBUG_WARNING | PxErrorCode::ePERF_WARNING)));
    // The same scale goes to the physics object and to cooking, so cooked meshes fit the
    // simulation's tolerances.
    PxTolerancesScale scale;
    scale.length = 1.0f;
    scale.mass = 1000.0f;
    scale.speed = 10.0f;
    kit.physics = PxCreateBasePhysics(PX_PHYSICS_VERSION, *kit.foundation, scale, false, nullptr);
    if (kit.physics == nullptr)
    {
        LogMessage("Couldn't load physics", 0, __FILE__, __LINE__, kLogModeError);
        return;
    }
    // The base physics object comes without height fields; they have to be registered before the
    // first scene is created.
    PxRegisterHeightFields(*kit.physics);
    if (!PxInitExtensions(*kit.physics))
        LogMessage("PxInitExtensions failed!", 0, __FILE__, __LINE__, kLogModeError);
    kit.cooking = PxCreateCooking(PX_PHYSICS_VERSION, *kit.foundation, PxCookingParams(scale));
    CreatePhysicsScene(false, true);
    if (kit.scene != nullptr)
        kit.controllerManager = PxCreateControllerManager(*kit.scene);
    PlayerLoopCallbacks& loop = GetPlayerLoopCallbacks();
    loop.steps[PlayerLoopSlot::PhysicsPreStep] = &PhysicsPreStep;
    loop.steps[PlayerLoopSlot::PhysicsSimulation] = &PhysicsSimulateStep;
    loop.steps[PlayerLoopSlot::PhysicsPostStep] = &PhysicsPostStep;
    GetGlobalCallbacks().worldDestroyed.Register(&PhysicsWorldUnloadHook);
    kit.raycast = &GetPhysXRaycast();
    InstallPhysicsRaycast(kit.raycast);
}

// Overwrites kit.scene, so an existing scene has to go through ReleasePhysicsScene first. Does
// nothing without a physics object.
void CreatePhysicsScene(bool enableAdaptiveForce, bool enablePCM)
{
    using namespace physx;
    PhysicsKitObjects& kit = GetPhysicsKitObjects();
    if (kit.physics == nullptr)
        return;
    PxSceneDesc desc(kit.physics->getTolerancesScale());
    desc.gravity = kPhysicsDefaultGravity;
    desc.filterShader = &PhysicsFilterShader;
    desc.cpuDispatcher = &GetPhysxJobDispatcher();
    desc.flags = PxSceneFlag::eENABLE_CCD;
    if (enableAdaptiveForce)
        desc.flags |= PxSceneFlag::eADAPTIVE_FORCE;
    if (enablePCM)
        desc.flags |= PxSceneFlag::eENABLE_PCM;
    kit.scene = kit.physics->createScene(desc);
    if (kit.scene == nullptr)
        return;
    // A controller manager is bound to one scene and is replaced along with it. On the first call
    // it is still null, and InitializePhysics creates it afterwards.
    if (kit.controllerManager != nullptr)
    {
        kit.controllerManager->release();
        kit.controllerManager = PxCreateControllerManager(*kit.scene);
    }
    ConnectVisualDebugger(*kit.physics);
    kit.scene->setGravity(kPhysicsDefaultGravity);
    // The material outlives the scene, so a later scene reuses it with its values set back.
    if (kit.resetMaterial == nullptr)
        kit.resetMaterial = kit.physics->createMaterial(1.0f, 1.0f, 0.01f);
    else
    {
        kit.resetMaterial->setStaticFriction(1.0f);
        kit.resetMaterial->setDynamicFriction(1.0f);
        kit.resetMaterial->setRestitution(0.01f);
    }
}

// The pointer is cleared, so a second call does nothing.
void ReleasePhysicsScene()
{
    PhysicsKitObjects& kit = GetPhysicsKitObjects();
    if (kit.scene == nullptr)
        return;
    kit.scene->release();
    kit.scene = nullptr;
}

void CleanupPhysics()
{
    PhysicsKitObjects& kit = GetPhysicsKitObjects();
    if (kit.physics != nullptr)
    {
        GetGlobalCallbacks().worldDestroyed.Unregister(&PhysicsWorldUnloadHook);
        PlayerLoopCallbacks& loop = GetPlayerLoopCallbacks();
        // A slot is emptied only while it still holds this module's function; a step installed by
        // someone else is left in place.
        if (loop.steps[PlayerLoopSlot::PhysicsPreStep] == &PhysicsPreStep)
            loop.steps[PlayerLoopSlot::PhysicsPreStep] = nullptr;
        if (loop.steps[PlayerLoopSlot::PhysicsSimulation] == &PhysicsSimulateStep)
            loop.steps[PlayerLoopSlot::PhysicsSimulation] = nullptr;
        if (loop.steps[PlayerLoopSlot::PhysicsPostStep] == &PhysicsPostStep)
            loop.steps[PlayerLoopSlot::PhysicsPostStep] = nullptr;
    }
    RemovePhysicsRaycast(kit.raycast);
    kit.raycast = nullptr;
    if (kit.physics != nullptr)
    {
        if (kit.controllerManager != nullptr)
            kit.controllerManager->release();
        kit.controllerManager = nullptr;
        // No physic material class exists, so the reset material is the only kit material.
        if (kit.resetMaterial != nullptr)
            kit.resetMaterial->release();
        kit.resetMaterial = nullptr;
        ReleasePhysicsScene();
        if (kit.cooking != nullptr)
            kit.cooking->release();
        kit.cooking = nullptr;
        // The extensions close before the physics object they were started with, and the
        // foundation goes last because everything else was created from it.
        physx::PxCloseExtensions();
        kit.physics->release();
        kit.physics = nullptr;
    }
    if (kit.foundation != nullptr)
        kit.foundation->release();
    kit.foundation = nullptr;
}
