#include "Runtime/Animation/RuntimeAnimatorController.h"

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
