#pragma once

#include <cstdint>

#include "Runtime/GameObject/Component.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Objects/ClassIDs.h"

// A 2D body's stored settings, before 2D physics exists. The body type is 0
// dynamic, 1 kinematic, any other value static. Main thread only.
class Rigidbody2D : public Korva::Component
{
    KORVA_DECLARE_OBJECT_CLASS(Rigidbody2D, Korva::Component)

public:
    static constexpr int32_t kClassID = ClassID::kRigidbody2D;
    static const char* GetTypeString() { return "Rigidbody2D"; }
    static constexpr int32_t kDynamic = 0;
    static constexpr int32_t kKinematic = 1;
    static constexpr int32_t kStatic = 2;

    Rigidbody2D(MemoryLabel label, ObjectCreationMode mode);
    ~Rigidbody2D() override;

    static void InitializeClass();
    static void CleanupClass();
    static void PostInitializeClass() {}

    void ResetToDefaults() override;

    int32_t GetBodyType() const { return m_BodyType; }
    void SetBodyType(int32_t type) { m_BodyType = type; }
    bool IsStatic() const { return m_BodyType != kDynamic && m_BodyType != kKinematic; }
    bool GetSimulated() const { return m_Simulated; }
    void SetSimulated(bool simulated) { m_Simulated = simulated; }
    float GetMass() const { return m_Mass; }
    void SetMass(float mass) { m_Mass = mass; }
    float GetGravityScale() const { return m_GravityScale; }
    void SetGravityScale(float scale) { m_GravityScale = scale; }

    // Stored form: the Component part, then "m_BodyType", "m_Simulated",
    // "m_UseFullKinematicContacts", "m_UseAutoMass" (aligned), "m_Mass",
    // "m_LinearDrag", "m_AngularDrag", "m_GravityScale".
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

private:
    int32_t m_BodyType;
    bool m_Simulated;
    bool m_UseFullKinematicContacts;
    bool m_UseAutoMass;
    float m_Mass;
    float m_LinearDrag;
    float m_AngularDrag;
    float m_GravityScale;
};

template <class TransferFunction> void Rigidbody2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_BodyType, "m_BodyType");
    transfer.Transfer(m_Simulated, "m_Simulated");
    transfer.Transfer(m_UseFullKinematicContacts, "m_UseFullKinematicContacts");
    transfer.Transfer(m_UseAutoMass, "m_UseAutoMass");
    transfer.Align();
    transfer.Transfer(m_Mass, "m_Mass");
    transfer.Transfer(m_LinearDrag, "m_LinearDrag");
    transfer.Transfer(m_AngularDrag, "m_AngularDrag");
    transfer.Transfer(m_GravityScale, "m_GravityScale");
}
