#pragma once

#include <cstdint>

#include "Runtime/GameObject/Component.h"
#include "Runtime/Objects/ClassIDs.h"

// A component that can be switched on and off. While it is enabled and its game
// object is active in the hierarchy it is "entered": it has put itself into the
// per-frame service it serves (AddToManager) and stays there until it leaves
// (RemoveFromManager). UpdateEnabledState is the one rule that enters and leaves.
//
// Fields after the Component part: the stored enabled byte and the entered flag,
// which always changes before AddToManager or RemoveFromManager is called.
// Main thread only.
class Behaviour : public Korva::Component
{
    KORVA_DECLARE_OBJECT_CLASS(Behaviour, Korva::Component)

public:
    static constexpr int32_t kClassID = ClassID::kBehaviour;

    Behaviour(MemoryLabel label, ObjectCreationMode mode);
    ~Behaviour() override;

    // The update managers live from here to CleanupClass.
    static void InitializeClass();
    static void CleanupClass();
    static void PostInitializeClass() {}

    // Enters or leaves by the game object's active state.
    void AwakeAfterLoad(AwakeFromLoadMode mode) override;
    // The game object becomes inactive: leaves without looking at the enabled byte.
    void Deactivate(DeactivateOperation operation) override;
    bool CanBeEnabled() const override { return true; }
    bool GetEnabled() const override { return m_Enabled != 0; }
    void SetEnabled(bool enabled) override;

    // The per-frame calls of the three update managers; empty here.
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}

    // active: whether the game object is active in the hierarchy.
    void UpdateEnabledState(bool active);
    bool IsAddedToManager() const { return m_IsEntered != 0; }

    // Stored form: the Component part, then "m_Enabled" (one byte) and alignment
    // to 4 bytes.
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

protected:
    // Each concrete class enters itself into its service and leaves it again.
    virtual void AddToManager() = 0;
    virtual void RemoveFromManager() = 0;

private:
    bool IsGameObjectActive() const;

    uint8_t m_Enabled;
    uint8_t m_IsEntered;
};

namespace BehaviourDetail
{
// The Component part's fields, once Component has a transfer of its own.
template <class Base, class TransferFunction> void TransferBase(Base& base, TransferFunction& transfer)
{
    if constexpr (requires { base.Transfer(transfer); })
        base.Transfer(transfer);
}
} // namespace BehaviourDetail

template <class TransferFunction> void Behaviour::Transfer(TransferFunction& transfer)
{
    BehaviourDetail::TransferBase(static_cast<Korva::Component&>(*this), transfer);
    // Meta flags: hidden (0x1) and the editor's toggle bit (0x100).
    transfer.Transfer(m_Enabled, "m_Enabled", 0x101);
    transfer.Align();
}
