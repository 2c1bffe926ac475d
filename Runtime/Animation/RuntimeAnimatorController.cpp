/*
 * Answers every controller query with "nothing", so that a derived controller overrides just what
 * it has, and keeps the list of objects to be told of a change. Destruction runs through the same
 * notification as a change.
 */
#include "Runtime/Animation/RuntimeAnimatorController.h"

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
    // The getters return references, so the empty array has to outlive the call; both share this
    // one, built on first use.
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
    // The count is set along with the null result, so a caller's uninitialised variable never
    // reaches its loop.
    pairCount = 0;
    return nullptr;
}

void RuntimeAnimatorController::AddUser(Object& user)
{
    m_Users.Add(user);
}

void RuntimeAnimatorController::RemoveUser(Object& user)
{
    m_Users.Remove(user);
}

void RuntimeAnimatorController::NotifyUsers()
{
    m_Users.Notify(kOnDidModifyAnimatorController);
}

void RuntimeAnimatorController::CleanupBeforeDestroy()
{
    // The users are told while the list still holds them; clearing first would leave nobody to
    // notify.
    NotifyUsers();
    m_Users.Clear();
    NamedObject::CleanupBeforeDestroy();
}
