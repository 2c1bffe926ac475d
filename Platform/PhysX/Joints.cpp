// Joints: a fixed joint over Bullet's fixed constraint, its force read from
// the solver's feedback after each step and its break test against the
// joint's break values.

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "Platform/PhysX/Internal/Scene.h"

namespace physx
{
namespace kit
{
namespace
{
// Builds fixed joints between two actors, or between an actor and the world, and carries them
// through the simulation steps. A joint lists itself in its actors and is in Bullet's world only
// while Refresh finds those actors in one scene; Detach takes it out again. Around a step the
// scene calls BeginStep, which renews the frames and clears the feedback, then EndStep, which
// turns the feedback into force and torque and tests them against the break values. A broken joint
// leaves the world and waits in the scene's break list, with brokenIn pointing back at that scene.
bool JointFrameValid(const PxTransform& frame)
{
    const PxReal length = std::sqrt(frame.q.x * frame.q.x + frame.q.y * frame.q.y + frame.q.z * frame.q.z + frame.q.w * frame.q.w);
    // The length test leaves room for rounding only: a quaternion of length 1.0005 passes, one of
    // 1.002 does not.
    return frame.isValid() && std::fabs(length - 1.0f) < 1e-3f;
}

bool JointBreakValueValid(PxReal value)
{
    // NaN fails as well, since a comparison with it is false; 0 and infinity pass.
    return value >= 0.0f;
}

// The frame in Bullet's terms: relative to the body's centre of mass, or a
// world pose on the fixed body for the world and for a static actor.
btTransform JointBulletFrame(const Actor* actor, const PxTransform& frame)
{
    if (actor == nullptr)
        return ToBullet(frame);
    if (actor->body == nullptr)
        return ToBullet(actor->GetPose().transform(frame));
    // With the centre of mass at (0, 1, 0) and the frame at (0, 3, 0), both unrotated, Bullet gets
    // (0, 2, 0).
    return ToBullet(actor->massPose.getInverse().transform(frame));
}

// The world and static actors are the scene's ground body.
btRigidBody& JointBulletBody(Scene& scene, const Actor* actor)
{
    return actor != nullptr && actor->body != nullptr ? *actor->body : *scene.m_Ground;
}
} // namespace

Joint& JointOf(const PxConstraint& constraint)
{
    return *static_cast<const Constraint&>(constraint).owner;
}

Joint::Joint(Actor* actor0, const PxTransform& frame0, Actor* actor1, const PxTransform& frame1) : breakForce(FLT_MAX), breakTorque(FLT_MAX)
{
    actors[0] = actor0;
    actors[1] = actor1;
    frames[0] = frame0;
    frames[1] = frame1;
    constraint.owner = this;
    for (Actor* actor : actors)
        if (actor != nullptr)
            actor->joints.push_back(this);
}

Joint::~Joint()
{
    // Leaves the world first: the constraint points at this joint's feedback and at the actors'
    // bodies.
    Detach();
    ForgetBreak();
    for (Actor* actor : actors)
        if (actor != nullptr)
            actor->joints.erase(std::remove(actor->joints.begin(), actor->joints.end(), this), actor->joints.end());
}

// Brings the joint into line with where its actors are: attaches it, moves it to another scene or
// detaches it. Each named actor must be in the same scene and at least one must have a body; a
// null actor stands for the world and is skipped. A repeated call with nothing changed keeps the
// existing constraint.
void Joint::Refresh()
{
    Scene* target = nullptr;
    bool usable = !lostActor && (flags & PxConstraintFlag::eBROKEN) == 0;
    bool anyBody = false;
    for (const Actor* actor : actors)
    {
        if (actor == nullptr)
            continue;
        if (actor->scene == nullptr || (target != nullptr && target != actor->scene))
            usable = false;
        target = actor->scene;
        anyBody = anyBody || actor->body != nullptr;
    }
    if (!usable || target == nullptr || !anyBody)
    {
        Detach();
        return;
    }
    if (scene == target)
        return;
    Detach();
    scene = target;
    bullet = new btFixedConstraint(JointBulletBody(*scene, actors[0]), JointBulletBody(*scene, actors[1]),
                                   JointBulletFrame(actors[0], frames[0]), JointBulletFrame(actors[1], frames[1]));
    bullet->setJointFeedback(&feedback);
    // The second argument turns off collision between the two joined bodies.
    scene->m_World->addConstraint(bullet, true);
    scene->m_Joints.push_back(this);
}

void Joint::Detach()
{
    if (scene == nullptr)
        return;
    scene->m_World->removeConstraint(bullet);
    delete bullet;
    bullet = nullptr;
    auto& joints = scene->m_Joints;
    joints.erase(std::remove(joints.begin(), joints.end(), this), joints.end());
    scene = nullptr;
}

void Joint::ForgetBreak()
{
    if (brokenIn == nullptr)
        return;
    // Cleared, not erased: the list may be the one being delivered.
    for (PxConstraintInfo& info : brokenIn->m_BrokenConstraints)
        if (info.constraint == &constraint)
            info = PxConstraintInfo();
    brokenIn = nullptr;
}

void Joint::BeginStep()
{
    // Without the reset, a joint the solver skips in this step would still show the force of an
    // earlier one.
    feedback = btJointFeedback();
    // The centre of mass may have moved since the frames were made.
    bullet->setFrames(JointBulletFrame(actors[0], frames[0]), JointBulletFrame(actors[1], frames[1]));
}

bool Joint::EndStep()
{
    const btRigidBody& bodyA = bullet->getRigidBodyA();
    const btVector3 forceA = feedback.m_appliedForceBodyA;
    // Bullet's torque is about the centre of mass; the joint's about its frame.
    const btVector3 anchor = bodyA.getCenterOfMassTransform() * bullet->getFrameOffsetA().getOrigin();
    // Moves the torque from the centre of mass to the anchor. With the centre at the origin, the
    // anchor at (1, 0, 0) and a force of (0, 10, 0), the cross product adds (0, 0, -10).
    const btVector3 torqueA = feedback.m_appliedTorqueBodyA + (bodyA.getCenterOfMassPosition() - anchor).cross(forceA);
    force = FromBullet(forceA);
    torque = FromBullet(torqueA);
    // A load equal to the limit still holds; one limit exceeded is enough to break.
    if (force.magnitude() <= breakForce && torque.magnitude() <= breakTorque)
        return false;
    flags |= PxConstraintFlag::eBROKEN;
    // Still inside the step: Bullet's world is not iterating its constraints.
    Scene* owner = scene;
    // Detach is not used here because it would erase from m_Joints while EndJointStep walks that
    // list; the true result tells EndJointStep to erase the entry itself.
    owner->m_World->removeConstraint(bullet);
    delete bullet;
    bullet = nullptr;
    scene = nullptr;
    brokenIn = owner;
    PxConstraintInfo info;
    info.constraint = &constraint;
    info.externalReference = static_cast<PxJoint*>(this);
    info.type = PxConstraintExtIDs::eJOINT;
    owner->m_BrokenConstraints.push_back(info);
    return true;
}

void Joint::LoseActor(Actor& actor)
{
    Detach();
    for (Actor*& named : actors)
        if (named == &actor)
            named = nullptr;
    // The name is null now, which Refresh would otherwise take for the world and attach the joint
    // to it.
    lostActor = true;
}

void Scene::BeginJointStep()
{
    for (Joint* joint : m_Joints)
        joint->BeginStep();
}

void Scene::ForgetJoints()
{
    // A copy, since Detach erases each joint from m_Joints.
    const Vector<Joint*> joints = m_Joints;
    for (Joint* joint : joints)
        joint->Detach();
    ClearDeliveredBreaks();
}

void Scene::ClearDeliveredBreaks()
{
    // ForgetBreak leaves blank entries behind, so a null constraint is skipped.
    for (const PxConstraintInfo& info : m_BrokenConstraints)
        if (info.constraint != nullptr)
            JointOf(*info.constraint).brokenIn = nullptr;
    m_BrokenConstraints.clear();
}

void Scene::EndJointStep()
{
    // The index stays put after an erase: if the second of three joints breaks, the third slides
    // into its place and is tested next.
    for (size_t i = 0; i < m_Joints.size();)
        if (m_Joints[i]->EndStep())
            m_Joints.erase(m_Joints.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
}
} // namespace kit

// ---- The public surface ----

void PxConstraint::getForce(PxVec3& linear, PxVec3& angular) const
{
    // The values come from the last EndStep and stay readable after a break.
    const kit::Joint& joint = kit::JointOf(*this);
    linear = joint.force;
    angular = joint.torque;
}

PxConstraintFlags PxConstraint::getFlags() const
{
    return kit::JointOf(*this).flags;
}

void* PxConstraint::getExternalReference(PxU32& typeID)
{
    typeID = PxConstraintExtIDs::eJOINT;
    // Cast to PxJoint before it becomes void, the same pointer EndStep puts in the break report.
    return static_cast<PxJoint*>(&kit::JointOf(*this));
}

void PxJoint::getActors(PxRigidActor*& actor0, PxRigidActor*& actor1) const
{
    const auto& joint = static_cast<const kit::Joint&>(*this);
    actor0 = joint.actors[0] != nullptr ? joint.actors[0]->self : nullptr;
    actor1 = joint.actors[1] != nullptr ? joint.actors[1]->self : nullptr;
}

PxTransform PxJoint::getLocalPose(PxJointActorIndex::Enum actor) const
{
    return static_cast<const kit::Joint&>(*this).frames[actor == PxJointActorIndex::eACTOR0 ? 0 : 1];
}

PxConstraint* PxJoint::getConstraint() const
{
    return &const_cast<kit::Joint&>(static_cast<const kit::Joint&>(*this)).constraint;
}

void PxJoint::setBreakForce(PxReal force, PxReal torque)
{
    // Both values are checked before either is stored, so a refused call changes nothing.
    if (!kit::JointBreakValueValid(force) || !kit::JointBreakValueValid(torque))
    {
        KORVA_KIT_REPORT(PxErrorCode::eINVALID_PARAMETER, "PxJoint::setBreakForce: force and torque must be 0 or more.");
        return;
    }
    auto& joint = static_cast<kit::Joint&>(*this);
    joint.breakForce = force;
    joint.breakTorque = torque;
}

void PxJoint::getBreakForce(PxReal& force, PxReal& torque) const
{
    const auto& joint = static_cast<const kit::Joint&>(*this);
    force = joint.breakForce;
    torque = joint.breakTorque;
}

PxConstraintFlags PxJoint::getConstraintFlags() const
{
    return static_cast<const kit::Joint&>(*this).flags;
}

void PxJoint::release()
{
    auto* joint = static_cast<kit::Joint*>(this);
    if (joint->scene != nullptr && joint->scene->m_Simulating)
    {
        KORVA_KIT_REPORT(PxErrorCode::eINVALID_OPERATION, "PxJoint::release(): the scene simulates");
        return;
    }
    kit::Delete(joint);
}

PxFixedJoint* PxFixedJointCreate(PxPhysics&, PxRigidActor* actor0, const PxTransform& localFrame0, PxRigidActor* actor1,
                                 const PxTransform& localFrame1)
{
    kit::Actor* first = actor0 != nullptr ? &kit::ActorOf(*actor0) : nullptr;
    kit::Actor* second = actor1 != nullptr ? &kit::ActorOf(*actor1) : nullptr;
    for (const kit::Actor* actor : {first, second})
        if (actor != nullptr && actor->scene != nullptr && actor->scene->m_Simulating)
        {
            KORVA_KIT_REPORT(PxErrorCode::eINVALID_OPERATION, "PxFixedJointCreate: the scene simulates");
            return nullptr;
        }
    const bool anyBody = (first != nullptr && first->body != nullptr) || (second != nullptr && second->body != nullptr);
    // Two null actors are equal and so are refused here too.
    if (first == second || !anyBody)
    {
        KORVA_KIT_REPORT(PxErrorCode::eINVALID_PARAMETER, "PxFixedJointCreate: the actors must differ and one must be dynamic.");
        return nullptr;
    }
    if (!kit::JointFrameValid(localFrame0) || !kit::JointFrameValid(localFrame1))
    {
        KORVA_KIT_REPORT(PxErrorCode::eINVALID_PARAMETER, "PxFixedJointCreate: local frame is not valid.");
        return nullptr;
    }
    kit::Joint* joint = kit::New<kit::Joint>(first, localFrame0, second, localFrame1);
    // Attaches at once if the actors already share a scene; otherwise the joint stays detached
    // until a later Refresh.
    joint->Refresh();
    return joint;
}
} // namespace physx
