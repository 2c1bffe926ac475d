/*
 * Implements the component's side of its link to a game object. Names and broadcast messages are
 * forwarded to the owner, and a detached component falls back to its class name or does nothing. A
 * message to the component alone goes straight to the message handler.
 */
#include "Runtime/GameObject/Component.h"

#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifier.h"
#include "Runtime/Strings/Format.h"

KORVA_IMPLEMENT_OBJECT_CLASS(Korva::Component)

static_assert(sizeof(Korva::Component) == 48, "a component is 48 bytes");

namespace Korva
{
Component::Component(MemoryLabel label, ObjectCreationMode mode) : EditorExtension(label, mode), m_GameObject(nullptr)
{
}

// Subclasses' destructors end here; a component owns nothing to release.
Component::~Component() = default;

void Component::CheckConsistency()
{
    // An index of -1 means that the owner does not list this component; being detached is valid
    // and needs no repair.
    if (m_GameObject == nullptr || m_GameObject->GetComponentIndex(this) != -1)
        return;
    LogMessage(Format("CheckConsistency: GameObject does not reference component %s. Fixing.", GetClassRecord().className), 0, "", __LINE__,
               kLogModeError, m_GameObject->GetInstanceID());
    // This also copies the owner's hide flags, refreshes its message mask and awakes the
    // component.
    m_GameObject->AddComponentInternal(*this);
}

const char* Component::GetName() const
{
    return m_GameObject != nullptr ? m_GameObject->GetName() : GetClassRecord().className;
}

void Component::SetName(const char* name)
{
    if (m_GameObject != nullptr)
        m_GameObject->SetName(name);
}

void Component::SetEnabled(bool)
{
    LogMessage(Format("Component of class '%s' does not support SetEnabled calls. Do not call SetEnabled on this class.",
                      GetClassRecord().className),
               0, "", __LINE__, kLogModeWarning);
}

void Component::SendMessage(const MessageIdentifier& message, MessageData& data)
{
    // The owner sends to its whole list, so this component receives the message too if its class
    // handles it.
    if (m_GameObject != nullptr)
        m_GameObject->SendMessage(message, data);
}

void Component::SendMessageToSelf(const MessageIdentifier& message, MessageData& data)
{
    const MessageHandler& handler = GetMessageHandler();
    const uint32_t classIndex = GetRuntimeTypeIndex();
    // A message the class does not handle is dropped silently.
    if (handler.IsSupported(classIndex, static_cast<uint32_t>(message.messageIndex)))
        handler.HandleMessage(this, static_cast<int32_t>(classIndex), message.messageIndex, data);
}
} // namespace Korva
