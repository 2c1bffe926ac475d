// The scene: its world, the step as a task through the host's dispatcher, the
// filter shader over new pairs, the reports of one step, and the queries.

#include <BulletCollision/CollisionShapes/btTriangleShape.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cfloat>

#include "Platform/PhysX/Internal/Scene.h"

namespace physx
{
namespace kit
{
namespace
{
// The largest extents a scene accepts.
constexpr PxReal kSceneSanityExtent = 1e16f;

bool SceneIsStaticOrKinematic(const Actor& actor)
{
    // IsKinematic is asked of dynamic actors alone; a static one is settled by the first test.
    return !actor.dynamic || actor.IsKinematic();
}

// Whether the pair is still one the broad phase holds: a pair it let through
// stays while its cache has it; a suppressed pair, which the cache never
// holds, while the bounds overlap with the broad phase's margins.
bool ScenePairLasts(btOverlappingPairCache& cache, btCollisionObject& a, btCollisionObject& b, bool suppressed)
{
    btBroadphaseProxy* pa = a.getBroadphaseHandle();
    btBroadphaseProxy* pb = b.getBroadphaseHandle();
    // An object outside the world has no proxy, so it has no bounds to compare and its pair can't
    // last.
    if (pa == nullptr || pb == nullptr)
        return false;
    if (!suppressed)
        return cache.findPair(pa, pb) != nullptr;
    const btVector3 margin(0.1f, 0.1f, 0.1f);
    // Widening one box by 0.1 on each side is enough to allow a gap of 0.1 between the two. With a
    // ending at x = 1.0 and b starting at 1.05, the widened edge at 1.1 still overlaps; with b
    // starting at 1.2 the pair has parted and FilterPair will ask the shader again at the next
    // meeting.
    return TestAabbAgainstAabb2(pa->m_aabbMin - margin, pa->m_aabbMax + margin, pb->m_aabbMin, pb->m_aabbMax);
}
} // namespace

void StepTask::run()
{
    scene->Step(elapsed);
}

// Marks the step as finished once run has returned. The base release must come first: as soon as
// m_StepDone is set, a thread in fetchResults or PxScene::release may go on and even delete the
// scene, and this task is a member of it. Notifying under the lock keeps the waiter from leaving
// its wait, and so from destroying the condition variable, before notify_all returns.
void StepTask::release()
{
    PxLightCpuTask::release();
    std::lock_guard<std::mutex> lock(scene->m_StepMutex);
    scene->m_StepDone = true;
    scene->m_StepEnded.notify_all();
}

Scene::Scene(Physics& physics, const PxSceneDesc& desc)
    : m_Physics(physics), m_Flags(desc.flags), m_Gravity(desc.gravity), m_BounceThreshold(desc.bounceThresholdVelocity),
      m_Callback(desc.simulationEventCallback), m_FilterShader(desc.filterShader), m_Dispatcher(desc.cpuDispatcher),
      m_TaskManager(desc.cpuDispatcher)
{
    // The filter data is copied, so the caller's block need not outlive the constructor. A null
    // pointer or a size of zero leaves m_FilterData empty, and the shader then gets a null
    // pointer.
    if (desc.filterShaderData != nullptr && desc.filterShaderDataSize > 0)
    {
        const char* data = static_cast<const char*>(desc.filterShaderData);
        m_FilterData.assign(data, data + desc.filterShaderDataSize);
    }
    m_Configuration = new btDefaultCollisionConfiguration();
    m_CollisionDispatcher = new btCollisionDispatcher(m_Configuration);
    m_Broadphase = new btDbvtBroadphase();
    m_Solver = new btSequentialImpulseConstraintSolver();
    m_World = new btDiscreteDynamicsWorld(m_CollisionDispatcher, m_Broadphase, m_Solver, m_Configuration);
    m_World->setGravity(ToBullet(m_Gravity));
    m_World->getSolverInfo().m_restitutionVelocityThreshold = m_BounceThreshold;
    // This replaces Bullet's own group and mask test, so needBroadphaseCollision decides which
    // pairs enter the cache. It is set before an actor can be added, because adding an object can
    // already create pairs.
    m_World->getPairCache()->setOverlapFilterCallback(this);
    m_Ground = new btRigidBody(0.0f, nullptr, nullptr);
    m_StepTask.scene = this;
}

// Actors are not owned here: they are taken out of the world and lose their scene pointer, which
// lets them outlive the scene and join another one. The Bullet objects then go in reverse order of
// need. The world still uses the broad phase and the dispatcher while it is destroyed, and the
// dispatcher uses pools that belong to the configuration.
Scene::~Scene()
{
    ForgetJoints();
    for (Actor* actor : m_Actors)
    {
        m_World->removeCollisionObject(actor->object);
        actor->scene = nullptr;
    }
    delete m_World;
    delete m_Ground;
    delete m_Solver;
    delete m_Broadphase;
    delete m_CollisionDispatcher;
    delete m_Configuration;
}

void Scene::AddObject(Actor& actor)
{
    if (actor.body != nullptr)
    {
        m_World->addRigidBody(actor.body);
        // This must follow addRigidBody, which sets the world's gravity itself on bodies that are
        // neither static nor kinematic. Setting it here gives a kinematic body the scene's gravity
        // too.
        actor.body->setGravity(ToBullet(m_Gravity));
    }
    else
        m_World->addCollisionObject(actor.object);
}

void Scene::RemoveObject(Actor& actor)
{
    if (actor.body != nullptr)
        m_World->removeRigidBody(actor.body);
    else
        m_World->removeCollisionObject(actor.object);
}

// The key holds the lower address first, so (a, b) and (b, a) find the same entry. Returns null
// for a pair the filter hasn't seen or that has been forgotten since.
PairState* Scene::FindPair(Actor* a, Actor* b)
{
    const PairKey key = a < b ? PairKey(a, b) : PairKey(b, a);
    auto found = m_Pairs.find(key);
    return found != m_Pairs.end() ? &found->second : nullptr;
}

// Gives the stored verdict for two actors, or works it out and stores it on first sight. The
// shader therefore runs once per shape pair for as long as the entry lives; ComputeEvents or
// ForgetActor must erase the entry before the shader is asked again. The scene is const because
// Bullet's filter callback is const, yet m_Pairs grows here.
PairState& FilterPair(const Scene& scene, Actor* a, Actor* b)
{
    const Scene::PairKey key = a < b ? Scene::PairKey(a, b) : Scene::PairKey(b, a);
    auto found = scene.m_Pairs.find(key);
    if (found != scene.m_Pairs.end())
        return found->second;
    PairState& state = scene.m_Pairs[key];
    // The pair starts out suppressed, so each early exit below, and a pair of actors without a
    // usable shape, leaves it that way.
    state.suppressed = true;
    Actor* first = key.first;
    Actor* second = key.second;
    // The solver can move neither of two such actors, so the entry is kept as suppressed and the
    // shader isn't called.
    if (SceneIsStaticOrKinematic(*first) && SceneIsStaticOrKinematic(*second))
        return state;
    const void* data = scene.m_FilterData.empty() ? nullptr : scene.m_FilterData.data();
    for (Shape* shapeA : first->shapes)
    {
        if ((shapeA->flags & (PxShapeFlag::eSIMULATION_SHAPE | PxShapeFlag::eTRIGGER_SHAPE)) == 0)
            continue;
        for (Shape* shapeB : second->shapes)
        {
            if ((shapeB->flags & (PxShapeFlag::eSIMULATION_SHAPE | PxShapeFlag::eTRIGGER_SHAPE)) == 0)
                continue;
            const PxFilterObjectAttributes attributesA = first->Attributes(*shapeA);
            const PxFilterObjectAttributes attributesB = second->Attributes(*shapeB);
            // Two triggers never pair.
            if ((attributesA & attributesB & PxFilterObjectFlag::eTRIGGER) != 0)
                continue;
            // These are the flags the shader starts from, and they hold if it leaves them alone or
            // if the scene has no shader. They are set anew for each shape pair, so one call's
            // changes don't leak into the next.
            PxPairFlags pairFlags = PxPairFlag::eSOLVE_CONTACT | PxPairFlag::eDETECT_DISCRETE_CONTACT;
            PxFilterFlags filterFlags = PxFilterFlag::eDEFAULT;
            if (scene.m_FilterShader != nullptr)
                filterFlags = scene.m_FilterShader(attributesA, shapeA->simulationFilter, attributesB, shapeB->simulationFilter, pairFlags,
                                                   data, static_cast<PxU32>(scene.m_FilterData.size()));
            // The first accepted shape pair speaks for the two actors. With 2 shapes against 3 the
            // shader can be called 6 times; if it accepts the second and the fifth, the flags and
            // shapes of the second stay.
            if ((filterFlags & (PxFilterFlag::eSUPPRESS | PxFilterFlag::eKILL)) != 0 || !state.suppressed)
                continue;
            state.suppressed = false;
            state.flags = pairFlags;
            state.trigger = ((attributesA | attributesB) & PxFilterObjectFlag::eTRIGGER) != 0;
            // A trigger pair names the trigger first.
            const bool swap = state.trigger && (attributesA & PxFilterObjectFlag::eTRIGGER) == 0;
            // Shapes and actors are swapped together, so index 0 names the same side in both. Code
            // that reads them must not assume the address order of the key.
            state.shapes[0] = swap ? shapeB : shapeA;
            state.shapes[1] = swap ? shapeA : shapeB;
            state.actors[0] = swap ? second : first;
            state.actors[1] = swap ? first : second;
        }
    }
    return state;
}

// Bullet calls this when two bounds meet. True lets the pair into the cache and on to the narrow
// phase; false keeps it out, though FilterPair has still recorded it, and ComputeEvents has to
// clear that record away later.
bool Scene::needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const
{
    Actor* a = ActorOf(static_cast<const btCollisionObject*>(proxy0->m_clientObject));
    Actor* b = ActorOf(static_cast<const btCollisionObject*>(proxy1->m_clientObject));
    if (a == nullptr || b == nullptr || a == b)
        return false;
    return !FilterPair(*this, a, b).suppressed;
}

// Runs one step on whichever thread the dispatcher uses. It walks m_Actors without a lock, which
// works because addActor and removeActor refuse while m_Simulating is set. The elapsed time must
// be above zero, as velocities are found by dividing by it; simulate checks that. Events are
// merely gathered here, and callbacks wait for Deliver.
void Scene::Step(PxReal elapsed)
{
    for (Actor* actor : m_Actors)
    {
        if (actor->body == nullptr || !actor->IsKinematic() || !actor->hasTarget)
            continue;
        // A kinematic body reaches its target in this step, with the velocity that takes it there.
        const PxTransform from = actor->GetPose();
        const PxTransform to = actor->target;
        // A target serves one step. Without a new one, the next step skips this body.
        actor->hasTarget = false;
        btVector3 linear = ToBullet((to.p - from.p) * (1.0f / elapsed));
        btVector3 angular(0, 0, 0);
        btTransformUtil::calculateVelocity(ToBullet(from), ToBullet(to), elapsed, linear, angular);
        actor->SetPose(to);
        actor->body->setLinearVelocity(linear);
        actor->body->setAngularVelocity(angular);
    }
    BeginJointStep();
    // With zero substeps Bullet makes a single step of exactly the elapsed time: 0.02 s is
    // simulated as one step of 0.02 s, not cut into fixed steps of 1/60 s with a remainder carried
    // over.
    m_World->stepSimulation(elapsed, 0);
    EndJointStep();
    ComputeEvents();
}

// Compares this step's contacts with the last step's in three passes: mark the touching pairs,
// turn changes into reports, then add the contact points. The points need the report indices from
// the second pass, so the order matters. A pair that meets, stays one step and parts gives FOUND,
// PERSISTS and LOST in turn.
void Scene::ComputeEvents()
{
    const int manifolds = m_CollisionDispatcher->getNumManifolds();
    for (int i = 0; i < manifolds; ++i)
    {
        btPersistentManifold* manifold = m_CollisionDispatcher->getManifoldByIndexInternal(i);
        // Bullet keeps a manifold while two bounds overlap, even if the shapes don't touch, so an
        // empty one is no touch.
        if (manifold->getNumContacts() == 0)
            continue;
        if (PairState* state = FindPair(ActorOf(manifold->getBody0()), ActorOf(manifold->getBody1())))
            if (!state->suppressed)
                state->touchingNow = true;
    }
    for (auto it = m_Pairs.begin(); it != m_Pairs.end();)
    {
        PairState& state = it->second;
        // The index belongs to one step, since Deliver empties m_Contacts. A stale one would make
        // the last pass write points into another pair's report.
        state.report = -1;
        if (!state.suppressed)
        {
            PxPairFlags event = 0;
            if (state.touchingNow && !state.touching)
                event = PxPairFlag::eNOTIFY_TOUCH_FOUND;
            else if (state.touchingNow && state.touching && !state.trigger)
                event = PxPairFlag::eNOTIFY_TOUCH_PERSISTS;
            else if (!state.touchingNow && state.touching)
                event = PxPairFlag::eNOTIFY_TOUCH_LOST;
            // Trigger pairs report found and lost whatever flags the shader gave; contact pairs
            // report an event when its flag was asked for.
            if (state.trigger && event != 0)
            {
                PxTriggerPair pair;
                pair.triggerShape = state.shapes[0];
                pair.triggerActor = state.actors[0]->self;
                pair.otherShape = state.shapes[1];
                pair.otherActor = state.actors[1]->self;
                pair.status = static_cast<PxPairFlag::Enum>(event);
                m_Triggers.push_back(pair);
            }
            else if (event != 0 && (state.flags & event) != 0)
            {
                PendingContact& contact = m_Contacts.emplace_back();
                contact.header.actors[0] = state.actors[0]->self;
                contact.header.actors[1] = state.actors[1]->self;
                contact.pair.shapes[0] = state.shapes[0];
                contact.pair.shapes[1] = state.shapes[1];
                contact.pair.events = event;
                if (event == PxPairFlag::eNOTIFY_TOUCH_FOUND)
                    contact.pair.flags |= PxContactPairFlag::eACTOR_PAIR_HAS_FIRST_TOUCH;
                if (event == PxPairFlag::eNOTIFY_TOUCH_LOST)
                    contact.pair.flags |= PxContactPairFlag::eACTOR_PAIR_LOST_TOUCH;
                // An index is stored, not a pointer, because m_Contacts may move its elements as
                // it grows. It comes from the current size because ForgetActor may have queued
                // reports before the step: with one waiting, the first report made here has index
                // 1.
                state.report = static_cast<int>(m_Contacts.size()) - 1;
            }
        }
        // This has to follow the event test, which needs both values. A pair that parts is thus
        // reported as lost first, and may be erased in the same pass.
        state.touching = state.touchingNow;
        state.touchingNow = false;
        // A pair whose bounds parted is forgotten: meeting again is a new pair.
        if (!state.touching &&
            !ScenePairLasts(*m_World->getPairCache(), *it->first.first->object, *it->first.second->object, state.suppressed))
            it = m_Pairs.erase(it);
        else
            ++it;
    }
    for (int i = 0; i < manifolds; ++i)
    {
        btPersistentManifold* manifold = m_CollisionDispatcher->getManifoldByIndexInternal(i);
        Actor* body0 = ActorOf(manifold->getBody0());
        PairState* state = FindPair(body0, ActorOf(manifold->getBody1()));
        // Covers manifolds whose pair is unknown, suppressed, a trigger, or has no report for this
        // event.
        if (state == nullptr || state->report < 0)
            continue;
        PendingContact& contact = m_Contacts[state->report];
        // Bullet's normal points from body 1 to body 0; the kit's from the second shape to the first.
        const btScalar sign = state->actors[0] == body0 ? 1.0f : -1.0f;
        for (int p = 0; p < manifold->getNumContacts(); ++p)
        {
            const btManifoldPoint& point = manifold->getContactPoint(p);
            PxContactPairPoint out;
            // Bullet picks the body order of a manifold on its own, so it may be the reverse of
            // the report's. Sign then flips the normal and impulse, and the position and face
            // indices change sides with it, which keeps them all in the order of the report's
            // shapes.
            out.position = FromBullet(sign > 0 ? point.getPositionWorldOnB() : point.getPositionWorldOnA());
            out.separation = point.getDistance();
            out.normal = FromBullet(point.m_normalWorldOnB * sign);
            // The impulse is the one along the normal; friction is not part of it. A face index of
            // -1 becomes 0xFFFFFFFF in the unsigned fields below.
            out.impulse = FromBullet(point.m_normalWorldOnB * (sign * point.getAppliedImpulse()));
            out.internalFaceIndex0 = static_cast<PxU32>(sign > 0 ? point.m_index0 : point.m_index1);
            out.internalFaceIndex1 = static_cast<PxU32>(sign > 0 ? point.m_index1 : point.m_index0);
            contact.points.push_back(out);
        }
    }
}

// Drops the pairs of an actor about to leave. Since no later step will see them part, a touching
// pair gets its lost report here, and it waits in the lists until the next Deliver. Erasing the
// entries also matters for memory: ComputeEvents follows the actor pointers in the keys, which
// must not outlast the actor.
void Scene::ForgetActor(Actor& actor)
{
    for (auto it = m_Pairs.begin(); it != m_Pairs.end();)
    {
        PairState& state = it->second;
        if (it->first.first != &actor && it->first.second != &actor)
        {
            ++it;
            continue;
        }
        if (!state.suppressed && state.touching)
        {
            // Compared with state.actors and not with the key, because a trigger pair may hold its
            // actors in the other order and the removed flags count by the report's order.
            const bool firstRemoved = state.actors[0] == &actor;
            if (state.trigger)
            {
                PxTriggerPair pair;
                pair.triggerShape = state.shapes[0];
                pair.triggerActor = state.actors[0]->self;
                pair.otherShape = state.shapes[1];
                pair.otherActor = state.actors[1]->self;
                pair.status = PxPairFlag::eNOTIFY_TOUCH_LOST;
                pair.flags = firstRemoved ? PxTriggerPairFlag::eREMOVED_SHAPE_TRIGGER : PxTriggerPairFlag::eREMOVED_SHAPE_OTHER;
                m_Triggers.push_back(pair);
            }
            else if ((state.flags & PxPairFlag::eNOTIFY_TOUCH_LOST) != 0)
            {
                PendingContact& contact = m_Contacts.emplace_back();
                contact.header.actors[0] = state.actors[0]->self;
                contact.header.actors[1] = state.actors[1]->self;
                contact.header.flags = firstRemoved ? PxContactPairHeaderFlag::eREMOVED_ACTOR_0 : PxContactPairHeaderFlag::eREMOVED_ACTOR_1;
                contact.pair.shapes[0] = state.shapes[0];
                contact.pair.shapes[1] = state.shapes[1];
                contact.pair.events = PxPairFlag::eNOTIFY_TOUCH_LOST;
                contact.pair.flags = PxContactPairFlag::eACTOR_PAIR_LOST_TOUCH |
                                     (firstRemoved ? PxContactPairFlag::eREMOVED_SHAPE_0 : PxContactPairFlag::eREMOVED_SHAPE_1);
            }
        }
        it = m_Pairs.erase(it);
    }
}

// Hands the gathered reports to the callback on the thread that called fetchResults: broken
// joints, then contacts, then triggers. Without a callback the lists are still emptied, so reports
// don't pile up or reach a callback set later.
void Scene::Deliver()
{
    if (m_Callback != nullptr)
    {
        // A joint released since its break has left its report.
        m_BrokenConstraints.erase(std::remove_if(m_BrokenConstraints.begin(), m_BrokenConstraints.end(),
                                                 [](const PxConstraintInfo& info) { return info.constraint == nullptr; }),
                                  m_BrokenConstraints.end());
        if (!m_BrokenConstraints.empty())
            m_Callback->onConstraintBreak(m_BrokenConstraints.data(), static_cast<PxU32>(m_BrokenConstraints.size()));
        for (PendingContact& contact : m_Contacts)
        {
            // The address is taken now because the point lists have stopped growing; one stored
            // during the step could have been left dangling by a later push_back.
            contact.pair.contactPoints = contact.points.data();
            // The count has 16 bits, so it is capped before the cast. For 70000 points the report
            // says 65535, where a bare cast would give 4464.
            contact.pair.contactCount = static_cast<PxU16>(std::min<size_t>(contact.points.size(), 0xFFFF));
            if (!contact.points.empty())
                contact.pair.flags |= PxContactPairFlag::eINTERNAL_HAS_IMPULSES;
            m_Callback->onContact(contact.header, &contact.pair, 1);
        }
        if (!m_Triggers.empty())
            m_Callback->onTrigger(m_Triggers.data(), static_cast<PxU32>(m_Triggers.size()));
    }
    ClearDeliveredBreaks();
    m_Contacts.clear();
    m_Triggers.clear();
}
} // namespace kit

using kit::ActorOf;

// ---- The scene description ----

PxSceneDesc::PxSceneDesc(const PxTolerancesScale& scale)
{
    setToDefault(scale);
}

// A default description isn't valid yet: the filter shader and the dispatcher are null, and
// isValid asks for both. Lengths and speeds follow the scale: a speed of 10 gives a bounce
// threshold of 2, and a length of 100 gives a contact margin of 1.
void PxSceneDesc::setToDefault(const PxTolerancesScale& scale)
{
    gravity = PxVec3(0);
    simulationEventCallback = nullptr;
    filterShader = nullptr;
    filterShaderData = nullptr;
    filterShaderDataSize = 0;
    cpuDispatcher = nullptr;
    flags = 0;
    bounceThresholdVelocity = 0.2f * scale.speed;
    frictionOffsetThreshold = 0.04f * scale.length;
    meshContactMargin = 0.01f * scale.length;
    contactCorrelationDistance = 0.025f * scale.length;
    solverBatchSize = 32;
    nbContactDataBlocks = 0;
    maxNbContactDataBlocks = 65536;
    contactReportStreamBufferSize = 8192;
    ccdMaxPasses = 1;
    dynamicTreeRebuildRateHint = 100;
    wakeCounterResetValue = 0.4f;
    sanityBounds.minimum = PxVec3(-kit::kSceneSanityExtent);
    sanityBounds.maximum = PxVec3(kit::kSceneSanityExtent);
    userData = nullptr;
}

bool PxSceneDesc::isValid() const
{
    // The comparison with zero also turns away a NaN threshold. A size without data fails, while
    // data with a size of zero passes and is ignored by the constructor.
    return filterShader != nullptr && cpuDispatcher != nullptr && gravity.isFinite() && bounceThresholdVelocity > 0.0f &&
           (filterShaderData != nullptr || filterShaderDataSize == 0) && ccdMaxPasses > 0;
}

// ---- The scene ----

void PxScene::release()
{
    auto* scene = static_cast<kit::Scene*>(this);
    // A running step still uses the world, so it is waited for. This also delivers its reports, so
    // callbacks can run from within release.
    if (scene->m_Simulating)
        fetchResults(true);
    kit::Delete(scene);
}

PxSceneFlags PxScene::getFlags() const
{
    return static_cast<const kit::Scene*>(this)->m_Flags;
}

void PxScene::setGravity(const PxVec3& gravity)
{
    auto* scene = static_cast<kit::Scene*>(this);
    if (!gravity.isFinite())
    {
        KORVA_KIT_REPORT(PxErrorCode::eINVALID_PARAMETER, "PxScene::setGravity(): invalid float");
        return;
    }
    // The scene's own copy serves getGravity and the bodies that AddObject puts in later. An
    // invalid vector has been reported by now and changes neither copy.
    scene->m_Gravity = gravity;
    scene->m_World->setGravity(kit::ToBullet(gravity));
}

PxVec3 PxScene::getGravity() const
{
    return static_cast<const kit::Scene*>(this)->m_Gravity;
}

void PxScene::setBounceThresholdVelocity(PxReal velocity)
{
    auto* scene = static_cast<kit::Scene*>(this);
    if (!(std::isfinite(velocity) && velocity > 0.0f))
    {
        KORVA_KIT_REPORT(PxErrorCode::eINVALID_PARAMETER, "PxScene::setBounceThresholdVelocity(): threshold must be greater than 0.");
        return;
    }
    scene->m_BounceThreshold = velocity;
    scene->m_World->getSolverInfo().m_restitutionVelocityThreshold = velocity;
}

PxReal PxScene::getBounceThresholdVelocity() const
{
    return static_cast<const kit::Scene*>(this)->m_BounceThreshold;
}

void PxScene::setSimulationEventCallback(PxSimulationEventCallback* callback, PxU32)
{
    static_cast<kit::Scene*>(this)->m_Callback = callback;
}

PxSimulationEventCallback* PxScene::getSimulationEventCallback(PxU32) const
{
    return static_cast<const kit::Scene*>(this)->m_Callback;
}

void PxScene::addActor(PxActor& actor)
{
    auto* scene = static_cast<kit::Scene*>(this);
    kit::Actor& data = ActorOf(static_cast<PxRigidActor&>(actor));
    // An actor belongs to one scene at a time, and the list must not change while Step walks it on
    // another thread.
    if (data.scene != nullptr || scene->m_Simulating)
    {
        KORVA_KIT_REPORT(PxErrorCode::eINVALID_OPERATION, "PxScene::addActor(): the actor is in a scene or the scene simulates");
        return;
    }
    data.scene = scene;
    scene->m_Actors.push_back(&data);
    // The object is in the world before its joints refresh, the reverse of the order in
    // removeActor.
    scene->AddObject(data);
    for (kit::Joint* joint : data.joints)
        joint->Refresh();
}

void PxScene::removeActor(PxActor& actor, bool)
{
    auto* scene = static_cast<kit::Scene*>(this);
    kit::Actor& data = ActorOf(static_cast<PxRigidActor&>(actor));
    if (data.scene != scene || scene->m_Simulating)
    {
        KORVA_KIT_REPORT(PxErrorCode::eINVALID_OPERATION, "PxScene::removeActor(): the actor is not in this scene or the scene simulates");
        return;
    }
    // Comes first, while the pair entries still describe the touches that need a lost report.
    scene->ForgetActor(data);
    // Cleared before the joints refresh, so that Refresh finds the actor without a scene.
    data.scene = nullptr;
    // Bullet's constraints hold the body: out before it.
    for (kit::Joint* joint : data.joints)
        joint->Refresh();
    scene->RemoveObject(data);
    auto& actors = scene->m_Actors;
    actors.erase(std::remove(actors.begin(), actors.end(), &data), actors.end());
}

PxU32 PxScene::getNbActors(PxActorTypeSelectionFlags types) const
{
    PxU32 count = 0;
    // A kinematic actor counts as dynamic here, and a mask of zero gives a count of zero.
    for (const kit::Actor* actor : static_cast<const kit::Scene*>(this)->m_Actors)
        if ((types & (actor->dynamic ? PxActorTypeSelectionFlag::eRIGID_DYNAMIC : PxActorTypeSelectionFlag::eRIGID_STATIC)) != 0)
            ++count;
    return count;
}

void PxScene::getSimulationStatistics(PxSimulationStatistics& statistics) const
{
    statistics = PxSimulationStatistics();
    for (const kit::Actor* actor : static_cast<const kit::Scene*>(this)->m_Actors)
    {
        if (!actor->dynamic)
            ++statistics.nbStaticBodies;
        else
        {
            // Kinematic bodies count twice, as dynamic and as kinematic, but not as active. One
            // static, one kinematic, one awake and one sleeping body give 1 static, 3 dynamic, 1
            // kinematic and 1 active.
            ++statistics.nbDynamicBodies;
            if (actor->IsKinematic())
                ++statistics.nbKinematicBodies;
            else if (actor->body->isActive())
                ++statistics.nbActiveDynamicBodies;
        }
        for (const kit::Shape* shape : actor->shapes)
            if (shape->geometry.type >= 0 && shape->geometry.type < 7)
                ++statistics.nbShapes[shape->geometry.type];
    }
}

// Starts a step and returns; the result is collected with fetchResults. Bad input or a step not
// yet fetched is reported and starts nothing, and the completion task is then left untouched.
void PxScene::simulate(PxReal elapsedTime, PxBaseTask* completionTask, void*, PxU32, bool)
{
    auto* scene = static_cast<kit::Scene*>(this);
    if (!(std::isfinite(elapsedTime) && elapsedTime > 0.0f))
    {
        KORVA_KIT_REPORT(PxErrorCode::eINVALID_PARAMETER, "PxScene::simulate: The elapsed time must be positive!");
        return;
    }
    if (scene->m_Simulating)
    {
        KORVA_KIT_REPORT(PxErrorCode::eINVALID_OPERATION,
                         "PxScene::simulate: Simulation is still processing last simulate call, you should call fetchResults()!");
        return;
    }
    scene->m_Simulating = true;
    {
        // Reset before the task is let go: done afterwards, it could wipe out the mark of a step
        // that had already ended, and a blocking fetchResults would wait forever. The lock is held
        // for this block alone, since a dispatcher may run the task inside removeReference, and
        // StepTask::release takes the same mutex.
        std::lock_guard<std::mutex> lock(scene->m_StepMutex);
        scene->m_StepDone = false;
    }
    scene->m_StepTask.elapsed = elapsedTime;
    scene->m_StepTask.setContinuation(scene->m_TaskManager, completionTask);
    // setContinuation gave the task one reference; dropping it hands the task to the dispatcher.
    // The elapsed time and the completion task must be in place by then.
    scene->m_StepTask.removeReference();
}

bool PxScene::checkResults(bool block)
{
    auto* scene = static_cast<kit::Scene*>(this);
    // With no step under way there is nothing to wait for and the answer is true, so fetchResults
    // then still delivers reports queued by removeActor.
    if (!scene->m_Simulating)
        return true;
    // The worker sets m_StepDone under this mutex, so reading it as true here also makes the
    // step's results visible to this thread. The predicate in the wait covers a step that ended
    // before the wait began.
    std::unique_lock<std::mutex> lock(scene->m_StepMutex);
    if (block)
        scene->m_StepEnded.wait(lock, [scene] { return scene->m_StepDone; });
    return scene->m_StepDone;
}

bool PxScene::fetchResults(bool block, PxU32* errorState)
{
    auto* scene = static_cast<kit::Scene*>(this);
    if (errorState != nullptr)
        *errorState = 0;
    if (!checkResults(block))
        return false;
    // Cleared before Deliver, so calls made from a callback already see the step as over. If the
    // step is still running and block is false, the function has returned earlier and nothing is
    // delivered.
    scene->m_Simulating = false;
    scene->Deliver();
    return true;
}

PxTaskManager* PxScene::getTaskManager() const
{
    return &const_cast<kit::Scene*>(static_cast<const kit::Scene*>(this))->m_TaskManager;
}

PxCpuDispatcher* PxScene::getCpuDispatcher() const
{
    return static_cast<const kit::Scene*>(this)->m_Dispatcher;
}

// Copies as many points as fit: 5 contacts into a buffer of 3 gives 3. The scene's points live
// until Deliver clears its lists, so a callback that wants to keep them has to copy them before it
// returns.
PxU32 PxContactPair::extractContacts(PxContactPairPoint* userBuffer, PxU32 bufferSize) const
{
    const PxU32 count = std::min<PxU32>(contactCount, bufferSize);
    for (PxU32 i = 0; i < count; ++i)
        userBuffer[i] = contactPoints[i];
    return count;
}

} // namespace physx
