// The manager's frame steps: the pre-step, the fixed step with its pose
// write-back, the interpolation and the world-unload hook.

#include <algorithm>
#include <cmath>

#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Lifecycle/ObjectQueries.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Objects/MessageData.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifier.h"
#include "Runtime/Objects/MessageParameterPseudoTypes.h"
#include "Runtime/Physics/CollisionMesh.h"
#include "Runtime/Physics/PhysicsAdapters.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsStartup.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// The game object's supported-message bit of a receiver of "OnDidVelocityChange".
constexpr uint32_t kPhysicsDidVelocityChangeReceiver = 0x20;
constexpr float kPhysicsAngularRest = 1e-5f;

// A body without an actor counts as asleep, so a false answer also promises that GetActor() may be
// followed. The write-back and interpolation loops depend on that second meaning.
bool PhysicsBodySleeps(const Rigidbody& body)
{
    return body.GetActor() == nullptr || body.GetActor()->isSleeping();
}

// Switches delivery of the transform-changed message for a whole class, not for one object. A
// negative class or message index is one that has not been assigned; cast to unsigned it would
// become a huge index, so it is turned away first.
void PhysicsSetClassMessageBit(int32_t classIndex, bool enabled)
{
    MessageHandler& handler = GetMessageHandler();
    if (classIndex < 0 || kOnTransformChanged.messageIndex < 0)
        return;
    handler.SetSupported(static_cast<uint32_t>(classIndex), static_cast<uint32_t>(kOnTransformChanged.messageIndex), enabled);
}
} // namespace

// Files the body under the depth of its transform, so that Simulate can walk parents before
// children. The last list takes all deeper levels: with 4 lists, depths 3 and 7 would both land in
// list 3, in the order they were added. The depth is read once here, and the list does not follow
// a later change of parent.
void PhysicsManager::AddBody(Rigidbody& body)
{
    uint32_t depth = 0;
    if (body.GetGameObjectPtr() != nullptr)
        depth = body.GetGameObject().GetTransform().GetDepth();
    m_BodiesByDepth[std::min<uint32_t>(depth, kDepthListCount - 1)].PushBack(body.DepthNode());
    if (body.GetInterpolation() != Rigidbody::kNoInterpolation)
    {
        PhysicsInterpolationEntry& entry = body.InterpolationStorage();
        // The entry starts from the actor's present pose. Without this, an interpolation that ran
        // before the body's first step would blend from the entry's default position.
        if (body.GetActor() != nullptr)
        {
            const physx::PxTransform pose = body.GetActor()->getGlobalPose();
            entry.previousPosition = FromKit(pose.p);
            entry.previousRotation = FromKit(pose.q);
        }
        m_InterpolatedBodies.PushBack(entry.node);
        body.SetInterpolationEntry(&entry);
    }
}

// Both nodes are unlinked whatever the current mode is, since the interpolation field can change
// after AddBody. Clearing the entry pointer makes later SetPosition and SetRotation calls skip the
// teleport mark.
void PhysicsManager::RemoveBody(Rigidbody& body)
{
    body.DepthNode().Unlink();
    body.InterpolationStorage().node.Unlink();
    body.SetInterpolationEntry(nullptr);
}

// Mutes or restores the transform message for the registered collider classes. It acts on all
// instances of those classes, so each call with false needs a matching call with true on the same
// path.
void PhysicsManager::SetTransformMessageEnabled(bool enabled)
{
    for (int32_t index : m_ColliderClassIndices)
        PhysicsSetClassMessageBit(index, enabled);
    m_TransformMessagesOn = enabled;
}

void PhysicsManager::ReportPendingMessages()
{
    // The loop takes the first node anew each time and unlinks it before logging, so each pending
    // message is reported once and the list ends empty.
    while (PhysicsListNode<PhysicsPendingMessage>* node = m_PendingMessages.First())
    {
        PhysicsPendingMessage& pending = *node->owner;
        node->Unlink();
        Collider& collider = *pending.collider;
        std::string text = pending.message + " " + GetSceneHierarchyPathMessage(&collider).c_str();
        // The mesh context is expected to begin with the mesh's own path and two separator
        // characters, which are cut off here. A change to that layout must be matched in this
        // offset.
        if (collider.GetColliderKind() == ColliderShapeDescription::kMesh)
            if (Mesh* mesh = collider.GetSharedMesh())
                text += ", " + GetMeshErrorContext(*mesh).substr(GetSceneHierarchyPathMessage(mesh).size() + 2);
        LogMessageOnce(EngineString(text.c_str()), pending.isWarning ? kLogModeWarning : kLogModeError, collider.GetInstanceID());
    }
}

// Puts interpolated transforms back on the simulated pose before a fixed step. Between steps they
// show a blended pose, and ApplyConstraints later reads the transform as the place to hold frozen
// axes at, so a leftover blend would leak into the step. No notification is sent, since the actor
// already has this pose.
void PhysicsManager::ResetInterpolatedTransforms()
{
    for (auto* node = m_InterpolatedBodies.First(); node != nullptr; node = m_InterpolatedBodies.Next(*node))
    {
        Rigidbody& body = *node->owner->body;
        if (PhysicsBodySleeps(body) || body.GetGameObjectPtr() == nullptr)
            continue;
        const physx::PxTransform pose = body.GetActor()->getGlobalPose();
        body.GetGameObject().GetTransform().SetPositionAndRotationWithoutNotification(FromKit(pose.p), FromKit(pose.q));
    }
}

void PhysicsManager::Simulate()
{
    TimeManager* time = GetTimeManager();
    const float dt = time != nullptr ? time->GetFixedDeltaTime() : 0.02f;
    ReportPendingMessages();
    physx::PxScene* scene = GetDynamicsScene();
    if (GetPhysicsKit() == nullptr || scene == nullptr)
        return;
    // The pose before the step becomes the start of the next blend, so this must run ahead of
    // simulate. Teleport marks set since the last step end here. An extrapolated body needs no
    // earlier pose and just loses its mark.
    for (auto* node = m_InterpolatedBodies.First(); node != nullptr; node = m_InterpolatedBodies.Next(*node))
    {
        PhysicsInterpolationEntry& entry = *node->owner;
        entry.teleported = false;
        if (entry.body->GetInterpolation() == Rigidbody::kInterpolate && entry.body->GetActor() != nullptr)
        {
            const physx::PxTransform pose = entry.body->GetActor()->getGlobalPose();
            entry.previousPosition = FromKit(pose.p);
            entry.previousRotation = FromKit(pose.q);
        }
    }

    physx::PxSimulationStatistics statistics;
    scene->getSimulationStatistics(statistics);
    // The kit has no visual debugger, so only the bodies decide.
    if (statistics.nbDynamicBodies == 0)
        return;

    // The scene holds its own reference on the task while it simulates. Ours has to be dropped
    // before the wait, or the task would not run and the wait would not end. Poses may be read and
    // written again once fetchResults has returned.
    CompletionTask& completion = GetSimulationCompletionTask();
    completion.Bind(*scene);
    scene->simulate(dt, &completion, nullptr, 0, true);
    completion.removeReference();
    WaitForCompletionTask(completion);
    scene->fetchResults(true);

    // The actors already have the poses written below. With the messages on, each write would come
    // back to the colliders as if someone had moved the transform.
    SetTransformMessageEnabled(false);
    // Lists run from shallow to deep. Writing a parent carries its children along, and the child's
    // own world pose, written afterwards, puts it right; in the other order the parent's write
    // would displace a finished child.
    for (PhysicsList<Rigidbody>& list : m_BodiesByDepth)
        for (auto* node = list.First(); node != nullptr; node = list.Next(*node))
        {
            Rigidbody& body = *node->owner;
            if (PhysicsBodySleeps(body) || body.GetGameObjectPtr() == nullptr)
                continue;
            // This must come before the write-back, because the transform still holds the pose
            // from before the step and supplies the place for frozen axes. It may also move the
            // actor, so the pose is read after it.
            if (body.GetConstraints() != 0)
                body.ApplyConstraints();
            // The flag holds back the transform write and the velocity message, but not the
            // constraints above.
            if ((body.GetStepFlags() & Rigidbody::kSkipWriteBack) != 0)
                continue;
            const physx::PxTransform pose = body.GetActor()->getGlobalPose();
            Transform& transform = body.GetGameObject().GetTransform();
            if (body.GetInterpolation() != Rigidbody::kNoInterpolation)
            {
                transform.SetPositionAndRotationWithoutNotification(FromKit(pose.p), FromKit(pose.q));
                transform.SendTransformChanged(3);
            }
            else
                transform.SetPositionAndRotation(FromKit(pose.p), FromKit(pose.q));
            if ((body.GetGameObject().GetSupportedMessageMask() & kPhysicsDidVelocityChangeReceiver) != 0)
            {
                // The value is larger than the message's slot: it goes by address.
                Vector3f velocity = FromKit(body.GetActor()->getLinearVelocity());
                // The data points at a local variable, so a receiver has to copy the vector during
                // the call.
                MessageData data;
                data.SetData(&velocity, &PseudoTypes::Vector3f);
                body.GetGameObject().SendMessage(kOnDidVelocityChange, data);
            }
        }
    SetTransformMessageEnabled(true);
    SendReports();
    PurgeRemovedTriggerPairs();
}

void PhysicsManager::InterpolateBodies()
{
    TimeManager* time = GetTimeManager();
    if (time != nullptr)
        InterpolateBodies(time->GetCurTime() - time->GetFixedTime(), time->GetFixedDeltaTime());
}

void PhysicsManager::InterpolateBodies(double elapsed, double delta)
{
    if (!m_PostStepEnabled)
        return;
    SetTransformMessageEnabled(false);
    // The body class is muted here as well, because the poses written below are estimates that the
    // actors do not have. Both mutings are undone at the end of the method.
    if (m_RigidbodyClass != nullptr)
        PhysicsSetClassMessageBit(m_RigidbodyClass->runtimeTypeIndex, false);
    // The share of the current step that has passed. With elapsed 0.013 and delta 0.02 it is 0.65,
    // so the body is shown 65 percent of the way to its newest pose. Frames that run late stay at
    // 1, as does a delta of 0.
    const float fraction = delta > 0.0 ? static_cast<float>(std::clamp(elapsed / delta, 0.0, 1.0)) : 1.0f;
    for (auto* node = m_InterpolatedBodies.First(); node != nullptr; node = m_InterpolatedBodies.Next(*node))
    {
        PhysicsInterpolationEntry& entry = *node->owner;
        Rigidbody& body = *entry.body;
        // A teleported body stays where it was put until the next step clears the mark; blending
        // would draw it sliding from its old place.
        if (entry.teleported || PhysicsBodySleeps(body) || body.GetGameObjectPtr() == nullptr)
            continue;
        const physx::PxTransform pose = body.GetActor()->getGlobalPose();
        Transform& transform = body.GetGameObject().GetTransform();
        if (body.GetInterpolation() == Rigidbody::kExtrapolate)
        {
            // Extrapolation runs ahead from the newest pose and uses the unclamped time: at 3
            // units per second, 0.01 seconds adds 0.03 units.
            const float seconds = static_cast<float>(elapsed);
            const physx::PxVec3 position = pose.p + body.GetActor()->getLinearVelocity() * seconds;
            const physx::PxVec3 w = body.GetActor()->getAngularVelocity();
            const float speed = w.magnitude();
            physx::PxQuat step;
            if (speed > kPhysicsAngularRest)
            {
                // A quaternion takes half the turned angle: 2 radians per second over 0.01 seconds
                // turns 0.02 radians, so half is 0.01. The kit's angular velocity is in world
                // space, which is why the step is multiplied on the left of the pose.
                const float half = 0.5f * speed * seconds;
                const physx::PxVec3 axis = w * (1.0f / speed);
                const float s = std::sin(half);
                Quaternionf q(axis.x * s, axis.y * s, axis.z * s, std::cos(half));
                const float length = Magnitude(q);
                step = length < kPhysicsAngularRest ? physx::PxQuat() : ToKit(Normalize(q));
            }
            transform.SetPositionAndRotation(FromKit(position), FromKit(step * pose.q));
        }
        else if (body.GetInterpolation() == Rigidbody::kInterpolate)
        {
            const Vector3f position = fraction * FromKit(pose.p) + (1.0f - fraction) * entry.previousPosition;
            transform.SetPositionAndRotation(position, Slerp(entry.previousRotation, FromKit(pose.q), fraction));
        }
    }
    SetTransformMessageEnabled(true);
    if (m_RigidbodyClass != nullptr)
        PhysicsSetClassMessageBit(m_RigidbodyClass->runtimeTypeIndex, true);
}

// Runs the reset just in frames with a fixed step pending, so frames between steps keep their
// blended poses.
void PhysicsPreStep()
{
    TimeManager* time = GetTimeManager();
    PhysicsManager* manager = GetPhysicsManagerPtr();
    if (manager != nullptr && time != nullptr && time->IsFixedStepPending() && IsWorldPlayingThisFrame())
        manager->ResetInterpolatedTransforms();
}

void PhysicsSimulateStep()
{
    if (PhysicsManager* manager = GetPhysicsManagerPtr(); manager != nullptr && IsWorldPlayingThisFrame())
        manager->Simulate();
}

void PhysicsPostStep()
{
    if (PhysicsManager* manager = GetPhysicsManagerPtr(); manager != nullptr && IsWorldPlayingThisFrame())
        manager->InterpolateBodies();
}

void PhysicsWorldUnloadHook()
{
    PhysicsManager* manager = GetPhysicsManagerPtr();
    physx::PxScene* scene = GetDynamicsScene();
    if (manager == nullptr || scene == nullptr)
        return;
    manager->ResetTriggerState();
    // The scene is replaced only when it is empty, since actors still in it would drop out of the
    // simulation with it. The trigger state has been reset by then in either case.
    if (scene->getNbActors(physx::PxActorTypeSelectionFlag::eRIGID_DYNAMIC) != 0 ||
        scene->getNbActors(physx::PxActorTypeSelectionFlag::eRIGID_STATIC) != 0)
        return;
    // No physic material class exists, so no material has a kit material to make again.
    ReleasePhysicsScene();
    CreatePhysicsScene(manager->GetEnableAdaptiveForce(), manager->GetEnablePCM());
    // The event callback belongs to one scene, so the manager has to be registered again with the
    // new one to go on receiving its events.
    if (physx::PxScene* created = GetDynamicsScene())
        created->setSimulationEventCallback(manager, 0);
    manager->AwakeAfterLoad(AwakeFromLoadMode(0));
}
