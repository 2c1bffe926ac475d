#pragma once

#include <string>
#include <vector>

#include "Runtime/GameObject/Component.h"
#include "Runtime/Physics/PhysicsManager.h"

namespace physics_testing
{
constexpr int32_t kPhysicsRecorderClassID = 1707;
constexpr int32_t kStayRecorderClassID = 1708;

// Records the trigger, collision and joint messages its game object gets.
class PhysicsRecorder : public Korva::Component
{
    KORVA_DECLARE_OBJECT_CLASS(PhysicsRecorder, Korva::Component)

public:
    using Korva::Component::Component;
};

// Records "OnTriggerStay" too and marks its game object as its receiver.
class StayRecorder : public PhysicsRecorder
{
    KORVA_DECLARE_OBJECT_CLASS(StayRecorder, PhysicsRecorder)

public:
    using PhysicsRecorder::PhysicsRecorder;
    uint32_t GetSupportedMessageMask() const override { return 0x200; }
};

struct RecordedMessage
{
    PhysicsRecorder* receiver = nullptr;
    std::string message;
    Object* argument = nullptr;
    float force = 0.0f;
    bool hasCollision = false;
    PhysicsCollisionRecord collision;
};

std::vector<RecordedMessage>& RecordedMessages();
} // namespace physics_testing
