#pragma once

#include "Platform/PhysX/PhysX.h"

class IRaycast;

// The 3D physics kit's process-wide objects, made by InitializePhysics (the
// class initialisation of PhysicsManager) and ended by CleanupPhysics. Every
// pointer is null when its step failed; main thread.
struct PhysicsKitObjects
{
    physx::PxFoundation* foundation = nullptr;
    physx::PxPhysics* physics = nullptr;
    physx::PxCooking* cooking = nullptr;
    physx::PxScene* scene = nullptr;
    physx::PxControllerManager* controllerManager = nullptr;
    physx::PxMaterial* resetMaterial = nullptr;
    // The scene queries, installed with SetIRaycast while the kit runs.
    IRaycast* raycast = nullptr;
};

PhysicsKitObjects& GetPhysicsKitObjects();
// The kit's physics object; null when the kit did not start.
inline physx::PxPhysics* GetPhysicsKit()
{
    return GetPhysicsKitObjects().physics;
}
inline physx::PxScene* GetDynamicsScene()
{
    return GetPhysicsKitObjects().scene;
}

// Starts the kit with the engine's adapters and makes the scene; logs
// "Couldn't load physics" for a foundation or physics object it could not make.
void InitializePhysics();
void CleanupPhysics();
// The one scene, with CCD and the optional adaptive force and PCM; the first
// call makes the reset material (1, 1, 0.01), later ones reset it.
void CreatePhysicsScene(bool enableAdaptiveForce, bool enablePCM);
void ReleasePhysicsScene();
