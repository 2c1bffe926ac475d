#include "Runtime/Animation/RuntimeAnimatorController.h"

#include "Runtime/Objects/MessageData.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifier.h"

KORVA_IMPLEMENT_OBJECT_CLASS(RuntimeAnimatorController)

RuntimeAnimatorController::RuntimeAnimatorController(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode)
{
}

RuntimeAnimatorController::~RuntimeAnimatorController() = default;

vorbelt::ControllerConstant* RuntimeAnimatorController::GetControllerConstant(bool)
{
    return nullptr;
}

AnimationSetBindings* RuntimeAnimatorController::GetAnimationSetBindings()
{
    return nullptr;
}

namespace
{
const dynamic_array<InstanceID>& NoInstanceIDs()
{
    static const dynamic_array<InstanceID> s_None(MemLabel::DynamicArray);
    return s_None;
}
} // namespace

const dynamic_array<InstanceID>& RuntimeAnimatorController::GetAnimationClipIDs() const
{
    return NoInstanceIDs();
}

const dynamic_array<InstanceID>& RuntimeAnimatorController::GetStateMachineBehaviourIDs() const
{
    return NoInstanceIDs();
}

int32_t RuntimeAnimatorController::ControllerQuery(int32_t, void*)
{
    return 0;
}

bool RuntimeAnimatorController::CanRunInJobs() const
{
    return false;
}

const InstanceID* RuntimeAnimatorController::GetClipOverrides(uint32_t& pairCount) const
{
    pairCount = 0;
    return nullptr;
}

void RuntimeAnimatorController::AddUser(Object& user)
{
    for (Object* existing : m_Users)
        if (existing == &user)
            return;
    m_Users.push_back(&user);
}

void RuntimeAnimatorController::RemoveUser(Object& user)
{
    for (size_t i = 0; i < m_Users.size(); ++i)
    {
        if (m_Users[i] != &user)
            continue;
        m_Users[i] = m_Users.back();
        m_Users.pop_back();
        return;
    }
}

void RuntimeAnimatorController::NotifyUsers()
{
    // A user unlinks itself while it handles the message: walk a copy.
    dynamic_array<Object*> users(MemLabel::TempAlloc);
    for (Object* user : m_Users)
        users.push_back(user);
    const MessageHandler& handler = GetMessageHandler();
    const int32_t messageIndex = kOnDidModifyAnimatorController.messageIndex;
    for (Object* user : users)
    {
        const uint32_t classIndex = user->GetRuntimeTypeIndex();
        if (!handler.IsSupported(classIndex, static_cast<uint32_t>(messageIndex)))
            continue;
        MessageData data;
        handler.HandleMessage(user, static_cast<int32_t>(classIndex), messageIndex, data);
    }
}

void RuntimeAnimatorController::CleanupBeforeDestroy()
{
    NotifyUsers();
    m_Users.clear();
    NamedObject::CleanupBeforeDestroy();
}
