#pragma once

#include <cstdint>

#include "Runtime/GameObject/DirectReferenceTransfer.h"
#include "Runtime/Objects/EditorExtension.h"

class GameObject;
struct MessageData;
struct MessageIdentifier;

// The argument of Component::Deactivate and GameObject::Deactivate; what each
// value means is the business of the behaviours that receive it.
using DeactivateOperation = int32_t;

namespace Korva
{
// Anything attached to exactly one game object. The owner is a direct pointer,
// stored as a reference to the game object; null while detached.
class Component : public EditorExtension
{
    KORVA_DECLARE_OBJECT_CLASS(Component, EditorExtension)

public:
    Component(MemoryLabel label, ObjectCreationMode mode);
    ~Component() override;

    void AwakeAfterLoad(AwakeFromLoadMode) override {}
    // Re-attaches the component to a game object that does not list it.
    void CheckConsistency() override;
    // The game object's name, or the class name without one.
    const char* GetName() const override;
    // Names the game object; nothing without one.
    void SetName(const char* name) override;

    // Bits of the notifications the component wants; 0 unless a class overrides.
    virtual uint32_t GetSupportedMessageMask() const { return 0; }
    // Receives the game object's combined mask.
    virtual void SetSupportedMessageMask(uint32_t) {}
    // Called on every component when its game object starts being destroyed.
    virtual void WillDestroyGameObject() {}
    virtual void Deactivate(DeactivateOperation) {}
    virtual bool CanBeEnabled() const { return false; }
    virtual bool GetEnabled() const { return true; }
    // Warns: a plain component cannot be enabled or disabled.
    virtual void SetEnabled(bool enabled);

    GameObject* GetGameObjectPtr() const { return m_GameObject; }
    GameObject& GetGameObject() const { return *m_GameObject; }
    // Written only by the game object's list operations and by loading.
    void SetGameObjectInternal(GameObject* gameObject) { m_GameObject = gameObject; }

    static const char* GetTypeString() { return "Component"; }
    // Stored form: the game object as a hierarchy reference, left out when the
    // transfer skips game-object references.
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    // Sends to every component of the game object; nothing without one.
    void SendMessage(const MessageIdentifier& message, MessageData& data);
    // To this component alone, when its class handles the message.
    void SendMessageToSelf(const MessageIdentifier& message, MessageData& data);

private:
    GameObject* m_GameObject;
};

template <class TransferFunction> void Component::Transfer(TransferFunction& transfer)
{
    if ((transfer.GetFlags() & kTransferSkipGameObjectReference) == 0)
        TransferDirectReference(transfer, m_GameObject, "m_GameObject", kMetaFlagHidden | kMetaFlagHierarchyReference);
}
} // namespace Korva
