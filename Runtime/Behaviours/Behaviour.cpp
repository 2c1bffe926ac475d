/*
 * Decides when a behaviour belongs to its update service, and owns the four managers that do the
 * updating. Loading and SetEnabled both go through UpdateEnabledState, which compares the wanted
 * state with the entered flag and calls AddToManager or RemoveFromManager only on a change;
 * Deactivate leaves directly. InitializeClass must run before a manager is fetched, and after
 * CleanupClass none may be fetched.
 */
#include "Runtime/Behaviours/Behaviour.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Behaviours/BehaviourManager.h"
#include "Runtime/GameObject/GameObject.h"

namespace
{
BehaviourManager* s_BehaviourManager = nullptr;
FixedBehaviourManager* s_FixedBehaviourManager = nullptr;
LateBehaviourManager* s_LateBehaviourManager = nullptr;
UpdateManager* s_UpdateManager = nullptr;

// Takes the pointer by reference so that it is null afterwards; BehaviourManagersExist then
// answers false and InitializeClass can create the managers again.
template <class T> void DeleteManager(T*& manager)
{
    KORVA_DELETE(manager, MemLabel::NewDelete);
    manager = nullptr;
}
} // namespace

KORVA_IMPLEMENT_OBJECT_CLASS(Behaviour)

static_assert(sizeof(Behaviour) == 56, "a behaviour is the component part and two bytes, padded to 56");

// Enabled from the start, so stored data without the byte yields an enabled behaviour.
Behaviour::Behaviour(MemoryLabel label, ObjectCreationMode mode) : Korva::Component(label, mode), m_Enabled(1), m_IsEntered(0)
{
}

Behaviour::~Behaviour() = default;

void Behaviour::InitializeClass()
{
    // This one pointer stands for all four, which are made and deleted together.
    if (s_BehaviourManager != nullptr)
        return;
    s_BehaviourManager = KORVA_NEW(BehaviourManager, MemLabel::NewDelete);
    s_FixedBehaviourManager = KORVA_NEW(FixedBehaviourManager, MemLabel::NewDelete);
    s_LateBehaviourManager = KORVA_NEW(LateBehaviourManager, MemLabel::NewDelete);
    s_UpdateManager = KORVA_NEW(UpdateManager, MemLabel::NewDelete);
}

void Behaviour::CleanupClass()
{
    DeleteManager(s_BehaviourManager);
    DeleteManager(s_FixedBehaviourManager);
    DeleteManager(s_LateBehaviourManager);
    DeleteManager(s_UpdateManager);
}

bool Behaviour::IsGameObjectActive() const
{
    // A component without a game object counts as inactive and so does not enter.
    const GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr && gameObject->IsActiveInHierarchy();
}

void Behaviour::AwakeAfterLoad(AwakeFromLoadMode mode)
{
    Korva::Component::AwakeAfterLoad(mode);
    UpdateEnabledState(IsGameObjectActive());
}

void Behaviour::Deactivate(DeactivateOperation)
{
    // The enabled byte stays as it is, so a later activation can enter again.
    if (m_IsEntered == 0)
        return;
    m_IsEntered = 0;
    RemoveFromManager();
}

void Behaviour::SetEnabled(bool enabled)
{
    // Any nonzero byte counts as enabled, so a stored 2 already equals true here.
    if ((m_Enabled != 0) == enabled)
        return;
    m_Enabled = enabled ? 1 : 0;
    UpdateEnabledState(IsGameObjectActive());
}

void Behaviour::UpdateEnabledState(bool active)
{
    if (active && m_Enabled != 0)
    {
        if (m_IsEntered == 0)
        {
            m_IsEntered = 1;
            AddToManager();
        }
    }
    else if (m_IsEntered != 0)
    {
        m_IsEntered = 0;
        RemoveFromManager();
    }
}

BehaviourManager& GetBehaviourManager()
{
    return *s_BehaviourManager;
}

FixedBehaviourManager& GetFixedBehaviourManager()
{
    return *s_FixedBehaviourManager;
}

LateBehaviourManager& GetLateBehaviourManager()
{
    return *s_LateBehaviourManager;
}

UpdateManager& GetUpdateManager()
{
    return *s_UpdateManager;
}

bool BehaviourManagersExist()
{
    return s_BehaviourManager != nullptr;
}
