// The engine classes with the test-only physics classes, for the physics
// world's test programs, and a recorder of the messages physics sends.

#include "Runtime/EngineClasses/Tests/Common/EngineClassesTestEnvironment.h"
#include "Runtime/Objects/MessageData.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifier.h"
#include "Runtime/Physics/Tests/PhysicsRecorder.h"
#include "Runtime/Physics/Tests/PhysicsWorldTestSupport.h"
#include "cmake/TestMain/TestEnvironment.h"
#include "tools/TestSupport/ObjectModelStartup.h"

namespace physics_testing
{
namespace
{
// One callback serves both recorder classes, and the payload decides what is stored. A collision
// record is tried first, then the name picks out the float of a joint break; what remains, such as
// a trigger message, carries an object.
void RecordMessage(Object* receiver, int32_t messageIndex, MessageData& data)
{
    RecordedMessage recorded;
    recorded.receiver = static_cast<PhysicsRecorder*>(receiver);
    recorded.message = GetMessageHandler().GetMessageName(messageIndex);
    if (const PhysicsCollisionRecord* record = GetCollisionRecordOfMessage(data))
    {
        recorded.hasCollision = true;
        recorded.collision = *record;
        recorded.collision.contacts = record->contacts;
    }
    else if (recorded.message == "OnJointBreak")
        recorded.force = data.GetData<float>();
    else
        recorded.argument = data.GetData<Object*>();
    // Appended as the messages arrive, so the list also shows their order.
    RecordedMessages().push_back(std::move(recorded));
}

// Runs as the initialiser of the recorder's class. OnTriggerStay is not in this list, so a test
// that wants it adds a StayRecorder.
void RegisterRecorderMessages()
{
    MessageHandler& messages = GetMessageHandler();
    const ClassRecord& record = PhysicsRecorder::GetClassRecordStatic();
    for (const MessageIdentifier* message :
         {&kOnTriggerEnter, &kOnTriggerExit, &kOnCollisionEnter, &kOnCollisionExit, &kOnCollisionStay, &kOnJointBreak})
        messages.RegisterMessageCallback(record, *message, &RecordMessage, nullptr);
}

void RegisterStayRecorderMessages()
{
    // The stay recorder also stands for a controller's receiver of its hits.
    for (const MessageIdentifier* message : {&kOnTriggerStay, &kOnControllerColliderHit})
        GetMessageHandler().RegisterMessageCallback(StayRecorder::GetClassRecordStatic(), *message, &RecordMessage, nullptr);
}

class PhysicsWorldEnvironment : public EngineClassesTestEnvironment
{
protected:
    // Each recorder class gets callbacks of its own, so its messages are registered when that
    // class is initialised. The colliders, the body and the joint are registered without any.
    void RegisterTestClasses(ClassRegistry& registry) override
    {
        RegisterPhysicsTestClasses(registry);
        ClassCallbacks callbacks;
        callbacks.initialize = &RegisterRecorderMessages;
        RegisterTestClassAs<PhysicsRecorder>(registry, kPhysicsRecorderClassID, "PhysicsRecorder", "", callbacks);
        ClassCallbacks stay;
        stay.initialize = &RegisterStayRecorderMessages;
        RegisterTestClassAs<StayRecorder>(registry, kStayRecorderClassID, "StayRecorder", "", stay);
    }
};
} // namespace
} // namespace physics_testing

namespace
{
const ::testing::Environment* const s_PhysicsWorldEnvironment = KORVA_TEST_ENVIRONMENT(new physics_testing::PhysicsWorldEnvironment());
} // namespace
