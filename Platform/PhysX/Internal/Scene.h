#pragma once

// The scene over a Bullet dynamics world: the step task, the pair table that
// the filter shader fills, and the events one step leaves for fetchResults.

#include <condition_variable>
#include <functional>
#include <mutex>

#include "Platform/PhysX/Internal/Kit.h"

namespace physx::kit
{
class Physics : public PxPhysics
{
public:
    Physics(PxFoundation& foundation, const PxTolerancesScale& scale) : m_Foundation(foundation), m_Scale(scale) {}
    ~Physics();

    PxFoundation& m_Foundation;
    PxTolerancesScale m_Scale;
    Vector<Material*> m_Materials;
    bool m_HeightFields = false;
    // The geometry queries' pair dispatch, made at the first sweep: making a
    // configuration's pools costs far more than one sweep.
    std::mutex m_QueryMutex;
    btDefaultCollisionConfiguration* m_QueryConfiguration = nullptr;
    btCollisionDispatcher* m_QueryDispatcher = nullptr;
};

// A filtered pair of actors, first < second by address.
struct PairState
{
    // The reported pair's shapes in report order: for a trigger pair the trigger first.
    Shape* shapes[2] = {nullptr, nullptr};
    Actor* actors[2] = {nullptr, nullptr};
    PxPairFlags flags = 0;
    bool suppressed = false;
    bool trigger = false;
    bool touching = false;
    bool touchingNow = false;
    // Whether the report's first actor is Bullet's body 0 of the pair's manifolds.
    int report = -1;
};

struct PendingContact
{
    PxContactPairHeader header;
    PxContactPair pair;
    Vector<PxContactPairPoint> points;
};

class Scene;

class StepTask : public PxLightCpuTask
{
public:
    void run() override;
    // Hands the step's end to its continuation, then lets fetchResults go on:
    // after that the task is free for the next simulate.
    void release() override;
    const char* getName() const override { return "Korva physics step"; }
    Scene* scene = nullptr;
    PxReal elapsed = 0;
};

class Scene : public PxScene, public btOverlapFilterCallback
{
public:
    Scene(Physics& physics, const PxSceneDesc& desc);
    ~Scene() override;

    bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override;

    void Step(PxReal elapsed);
    void ComputeEvents();
    void Deliver();
    // Leaves lost-touch reports with the removed flags for the actor's pairs.
    void ForgetActor(Actor& actor);
    void AddObject(Actor& actor);
    void RemoveObject(Actor& actor);
    PairState* FindPair(Actor* a, Actor* b);
    // The joints around a step: feedback cleared before, forces read and
    // breaks found after.
    void BeginJointStep();
    void EndJointStep();
    // Every joint out of the steps, every undelivered break forgotten.
    void ForgetJoints();
    // Empties the break reports, their joints no longer waiting in them.
    void ClearDeliveredBreaks();

    Physics& m_Physics;
    PxSceneFlags m_Flags;
    PxVec3 m_Gravity;
    PxReal m_BounceThreshold;
    PxSimulationEventCallback* m_Callback;
    PxSimulationFilterShader m_FilterShader;
    Vector<char> m_FilterData;
    PxCpuDispatcher* m_Dispatcher;
    PxTaskManager m_TaskManager;

    btDefaultCollisionConfiguration* m_Configuration = nullptr;
    btCollisionDispatcher* m_CollisionDispatcher = nullptr;
    btDbvtBroadphase* m_Broadphase = nullptr;
    btSequentialImpulseConstraintSolver* m_Solver = nullptr;
    btDiscreteDynamicsWorld* m_World = nullptr;
    // What joints hold on to for the world and static actors: never in the
    // world, no mass. Bullet's own fixed body lives past the foundation.
    btRigidBody* m_Ground = nullptr;

    Vector<Actor*> m_Actors;
    // The joints in this scene's steps.
    Vector<Joint*> m_Joints;
    using PairKey = std::pair<Actor*, Actor*>;
    // Mutable: Bullet's filter callback is const.
    mutable std::map<PairKey, PairState, std::less<PairKey>, StdAllocator<std::pair<const PairKey, PairState>>> m_Pairs;

    StepTask m_StepTask;
    bool m_Simulating = false;
    // The step's end, set by the thread that ran it; under the mutex, so that
    // once fetchResults has seen it the scene may go at once.
    std::mutex m_StepMutex;
    std::condition_variable m_StepEnded;
    bool m_StepDone = false;
    Vector<PendingContact> m_Contacts;
    Vector<PxTriggerPair> m_Triggers;
    Vector<PxConstraintInfo> m_BrokenConstraints;
};

// Makes or finds the pair's state, calling the filter shader for a new pair.
PairState& FilterPair(const Scene& scene, Actor* a, Actor* b);

} // namespace physx::kit
