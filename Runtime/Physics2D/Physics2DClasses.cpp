/*
 * Registers the transfer functions of the 2D rigid body and the box collider, gives their fields
 * default values and keeps one process-wide list of enabled colliders. The collider base class
 * registers on behalf of the box collider, so setup and cleanup of the base cover both. Colliders
 * enter and leave the list through AddToManager and RemoveFromManager, and it holds plain pointers
 * that it does not own.
 */
#include <algorithm>

#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Serialize/ObjectTransfers.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/StreamReadTransfer.h"
#include "Runtime/Serialize/StreamWriteTransfer.h"
#include "Runtime/Serialize/TypeTreeBuildTransfer.h"

namespace
{
// A function-local static is built on the first call, so the list exists whenever a caller asks
// for it.
std::vector<Collider2D*>& EnabledColliderList()
{
    static std::vector<Collider2D*> s_EnabledColliders;
    return s_EnabledColliders;
}
} // namespace

KORVA_IMPLEMENT_OBJECT_CLASS(Rigidbody2D)
KORVA_IMPLEMENT_OBJECT_CLASS(Collider2D)
KORVA_IMPLEMENT_OBJECT_CLASS(BoxCollider2D)

Rigidbody2D::Rigidbody2D(MemoryLabel label, ObjectCreationMode mode) : Korva::Component(label, mode)
{
    ResetToDefaults();
}

Rigidbody2D::~Rigidbody2D() = default;

void Rigidbody2D::InitializeClass()
{
    RegisterObjectTransferFunctions(kClassID, ObjectTransfersOf<Rigidbody2D>::Get());
}

void Rigidbody2D::CleanupClass()
{
    UnregisterObjectTransferFunctions(kClassID);
}

void Rigidbody2D::ResetToDefaults()
{
    Korva::Component::ResetToDefaults();
    m_BodyType = kDynamic;
    m_Simulated = true;
    m_UseFullKinematicContacts = false;
    m_UseAutoMass = false;
    m_Mass = 1.0f;
    m_LinearDrag = 0.0f;
    m_AngularDrag = 0.05f;
    m_GravityScale = 1.0f;
}

Collider2D::Collider2D(MemoryLabel label, ObjectCreationMode mode) : Behaviour(label, mode)
{
    // While the base is being constructed, a call cannot reach an override in a derived class, so
    // BoxCollider2D sets its m_Size in its own initializer.
    Collider2D::ResetToDefaults();
}

Collider2D::~Collider2D() = default;

void Collider2D::InitializeClass()
{
    // The abstract base has no transfers of its own; its one concrete class here does.
    BoxCollider2D::RegisterTransfers();
}

void Collider2D::CleanupClass()
{
    BoxCollider2D::UnregisterTransfers();
    // Drops the pointers only; the colliders themselves are not destroyed.
    EnabledColliderList().clear();
}

void Collider2D::ResetToDefaults()
{
    Behaviour::ResetToDefaults();
    m_Density = 1.0f;
    m_Material = PPtr<Object>();
    m_IsTrigger = false;
    m_UsedByEffector = false;
    m_Offset = Vector2f(0.0f, 0.0f);
}

const std::vector<Collider2D*>& Collider2D::GetEnabledColliders()
{
    return EnabledColliderList();
}

// Nothing checks for a collider already listed: two calls in a row leave two entries.
void Collider2D::AddToManager()
{
    EnabledColliderList().push_back(this);
}

// Erases each entry equal to this collider, keeps the order of the rest and does nothing if it is
// absent.
void Collider2D::RemoveFromManager()
{
    std::vector<Collider2D*>& colliders = EnabledColliderList();
    colliders.erase(std::remove(colliders.begin(), colliders.end(), this), colliders.end());
}

BoxCollider2D::BoxCollider2D(MemoryLabel label, ObjectCreationMode mode) : Collider2D(label, mode), m_Size(1.0f, 1.0f)
{
}

BoxCollider2D::~BoxCollider2D() = default;

void BoxCollider2D::RegisterTransfers()
{
    RegisterObjectTransferFunctions(kClassID, ObjectTransfersOf<BoxCollider2D>::Get());
}

void BoxCollider2D::UnregisterTransfers()
{
    UnregisterObjectTransferFunctions(kClassID);
}

void BoxCollider2D::ResetToDefaults()
{
    Collider2D::ResetToDefaults();
    m_Size = Vector2f(1.0f, 1.0f);
}
