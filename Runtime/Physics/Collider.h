#pragma once

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "Platform/PhysX/PhysX.h"
#include "Runtime/GameObject/Component.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Physics/PhysicsLists.h"
#include "Runtime/Services/Physics.h"

class Collider;
class Mesh;
class Rigidbody;

// A message a collider leaves for the manager, reported once by the next step
// with the collider's context.
struct PhysicsPendingMessage
{
    std::string message;
    Collider* collider = nullptr;
    bool isWarning = false;
    PhysicsListNode<PhysicsPendingMessage> node;
};

// The abstract base of every 3D collider (class 56): a component whose kit
// shape carries the collider as user data and its filter data. The concrete
// classes (their registration, stored form and shape creation) are
// subclasses'; this system registers none. Main thread only.
class Collider : public Korva::Component
{
    KORVA_DECLARE_OBJECT_CLASS(Collider, Korva::Component)

public:
    static constexpr int32_t kClassID = ClassID::kCollider;
    static const char* GetTypeString() { return "Collider"; }
    // The kind of a class that is none of box, sphere, capsule or mesh.
    static constexpr int32_t kOtherKind = -1;

    Collider(MemoryLabel label, ObjectCreationMode mode);
    ~Collider() override;

    // Registers "OnLayersChanged", "ForceRecreateCollider" and "OnTransformChanged".
    static void InitializeClass();
    static void CleanupClass();
    static void PostInitializeClass() {}

    // Asked of the other collider of a trigger pair whose rigid body sits on
    // another game object: whether the collider's own game object gets the
    // message too.
    virtual bool ReceivesTriggerMessagesBesideItsBody() const { return false; }
    // The attached rigid body, or null.
    virtual Rigidbody* GetRigidbody() const { return nullptr; }
    // Makes the kit shape, on the body's actor or on a static actor.
    virtual void Create(Rigidbody* rigidbody) { (void)rigidbody; }
    virtual void TransformChanged(int32_t changeMask) { (void)changeMask; }
    // One of ColliderShapeDescription's kinds, or kOtherKind.
    virtual int32_t GetColliderKind() const { return kOtherKind; }
    // A mesh collider's mesh, else null.
    virtual Mesh* GetSharedMesh() const { return nullptr; }
    // Together with ReceivesTriggerMessagesBesideItsBody, keeps the collider
    // out of batched sphere queries.
    virtual bool SkipsBatchedQueries() const { return false; }
    // The bits of the first 32-bit field of the concrete collider's own.
    virtual int32_t GetFirstOwnField() const { return 0; }

    // The layer in word0's low byte and the collider's identity in words 1 and
    // 3 of both filter data; word2 kept.
    void LayersChanged();
    // Makes the shape again while active and enabled.
    void ForceRecreate();

    physx::PxShape* GetShape() const { return m_Shape; }
    void SetShape(physx::PxShape* shape) { m_Shape = shape; }
    // Sorted identities of the colliders this one ignores.
    std::vector<uint64_t>& GetIgnoreList() { return m_IgnoreList; }
    // Queues the message on the manager's list, this collider's node moved to its front.
    void QueuePendingMessage(const char* message, bool isWarning);
    PhysicsPendingMessage& PendingMessage() { return m_PendingMessage; }

    bool GetShapeDescription(ColliderShapeDescription& description);

private:
    physx::PxShape* m_Shape = nullptr;
    std::vector<uint64_t> m_IgnoreList;
    PhysicsPendingMessage m_PendingMessage;
};

// A box of the size around the centre, in the game object's space.
class BoxCollider : public Collider
{
public:
    using Collider::Collider;
    int32_t GetColliderKind() const override { return ColliderShapeDescription::kBox; }
    int32_t GetFirstOwnField() const override { return std::bit_cast<int32_t>(m_Center.x); }

    // Half extents in world scale; a negative scale or size is made positive
    // and, once the collider has a shape, warned about through the manager.
    static Vector3f GetGlobalExtents(BoxCollider& collider);
    static Vector3f GetGlobalCenter(const BoxCollider& collider);

    Vector3f m_Center;
    Vector3f m_Size = Vector3f(1.0f, 1.0f, 1.0f);
};

class SphereCollider : public Collider
{
public:
    using Collider::Collider;
    int32_t GetColliderKind() const override { return ColliderShapeDescription::kSphere; }
    int32_t GetFirstOwnField() const override { return std::bit_cast<int32_t>(m_Radius); }

    float m_Radius = 0.5f;
    Vector3f m_Center;
};

// A capsule along the direction's axis (0 x, 1 y, 2 z).
class CapsuleCollider : public Collider
{
public:
    using Collider::Collider;
    int32_t GetColliderKind() const override { return ColliderShapeDescription::kCapsule; }
    int32_t GetFirstOwnField() const override { return std::bit_cast<int32_t>(m_Radius); }

    // (radius, cylinder height) in world scale, each at least 1e-5.
    static Vector3f GetGlobalExtents(const CapsuleCollider& collider);
    static Vector3f GetGlobalCenter(const CapsuleCollider& collider);
    static void SetHeight(CapsuleCollider& collider, float height);

    float m_Radius = 0.5f;
    float m_Height = 2.0f;
    int32_t m_Direction = 1;
    Vector3f m_Center;
};

class MeshCollider : public Collider
{
public:
    using Collider::Collider;
    int32_t GetColliderKind() const override { return ColliderShapeDescription::kMesh; }
    Mesh* GetSharedMesh() const override;
    int32_t GetFirstOwnField() const override { return m_Mesh; }

    int32_t m_Mesh = 0;
};
