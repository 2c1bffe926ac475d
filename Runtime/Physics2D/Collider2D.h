#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Behaviours/Behaviour.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/PPtr.h"

// The stored settings of a 2D collider, before 2D physics exists. An entered
// collider is listed among the enabled colliders, in the order it entered.
// Main thread only.
class Collider2D : public Behaviour
{
    KORVA_DECLARE_OBJECT_CLASS(Collider2D, Behaviour)

public:
    static constexpr int32_t kClassID = ClassID::kCollider2D;
    static const char* GetTypeString() { return "Collider2D"; }

    Collider2D(MemoryLabel label, ObjectCreationMode mode);
    ~Collider2D() override;

    static void InitializeClass();
    static void CleanupClass();
    static void PostInitializeClass() {}

    void ResetToDefaults() override;

    static const std::vector<Collider2D*>& GetEnabledColliders();

    bool GetIsTrigger() const { return m_IsTrigger; }
    void SetIsTrigger(bool trigger) { m_IsTrigger = trigger; }
    const Vector2f& GetOffset() const { return m_Offset; }
    void SetOffset(const Vector2f& offset) { m_Offset = offset; }
    float GetDensity() const { return m_Density; }

    // Stored form: the Behaviour part, then "m_Density", "m_Material",
    // "m_IsTrigger", "m_UsedByEffector" (aligned), "m_Offset".
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

protected:
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    struct MaterialReference
    {
        PPtr<Object>* reference;
        static const char* GetTypeString() { return "PPtr<PhysicsMaterial2D>"; }
        template <class TransferFunction> void Transfer(TransferFunction& transfer)
        {
            InstanceID id = reference->GetInstanceID();
            transfer.TransferPPtr(id);
            reference->SetInstanceID(id);
        }
    };

    float m_Density;
    PPtr<Object> m_Material;
    bool m_IsTrigger;
    bool m_UsedByEffector;
    Vector2f m_Offset;
};

template <class TransferFunction> void Collider2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Density, "m_Density");
    MaterialReference material{&m_Material};
    transfer.Transfer(material, "m_Material");
    transfer.Transfer(m_IsTrigger, "m_IsTrigger");
    transfer.Transfer(m_UsedByEffector, "m_UsedByEffector");
    transfer.Align();
    transfer.Transfer(m_Offset, "m_Offset");
}

// A box of its size around the collider's offset, in the game object's space.
class BoxCollider2D : public Collider2D
{
    KORVA_DECLARE_OBJECT_CLASS(BoxCollider2D, Collider2D)

public:
    static constexpr int32_t kClassID = ClassID::kBoxCollider2D;
    static const char* GetTypeString() { return "BoxCollider2D"; }

    BoxCollider2D(MemoryLabel label, ObjectCreationMode mode);
    ~BoxCollider2D() override;

    static void RegisterTransfers();
    static void UnregisterTransfers();

    void ResetToDefaults() override;

    const Vector2f& GetSize() const { return m_Size; }
    void SetSize(const Vector2f& size) { m_Size = size; }

    // Stored form (version 2): the Collider2D part, then "m_Size".
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

private:
    Vector2f m_Size;
};

template <class TransferFunction> void BoxCollider2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Size, "m_Size");
}
