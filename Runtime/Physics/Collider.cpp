/*
 * Connects collider components to their kit shapes and works out their world space dimensions.
 * Messages to the game object arrive in static callbacks, which cast the receiver and forward to
 * LayersChanged, ForceRecreate or the virtual TransformChanged. Box, sphere and capsule sizes come
 * from the transform's lossy scale, and GetShapeDescription gathers them, or a mesh with its
 * scale, into one record. Warnings found on the way wait in a list node that each collider owns
 * until the manager reports them.
 */
#include "Runtime/Physics/Collider.h"

#include <algorithm>
#include <cmath>

#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Objects/MessageData.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifier.h"
#include "Runtime/Objects/MessageParameterPseudoTypes.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Floor for a box's half extents, so that a zero size or scale still gives the kit a positive
// extent.
constexpr float kColliderMinimumExtent = 1.1920929e-7f;
constexpr float kCapsuleMinimumExtent = 1e-5f;
const char* const kBoxNegativeScaleWarning =
    "BoxColliders does not support negative scale or size.\nThe effective box size has been forced positive and is likely to give "
    "unexpected collision geometry.\nIf you absolutely need to use negative scaling you can use the convex MeshCollider.";

// The callbacks are registered for the Collider class record, which is what the unchecked cast of
// the receiver relies on.
void OnColliderLayersChanged(Object* receiver, int32_t, MessageData&)
{
    static_cast<Collider*>(receiver)->LayersChanged();
}

void OnColliderForceRecreate(Object* receiver, int32_t, MessageData&)
{
    static_cast<Collider*>(receiver)->ForceRecreate();
}

// Reads the change mask as int32_t, matching the Int parameter type given at registration.
void OnColliderTransformChanged(Object* receiver, int32_t, MessageData& data)
{
    static_cast<Collider*>(receiver)->TransformChanged(data.GetData<int32_t>());
}

Vector3f ColliderAbs(const Vector3f& v)
{
    return Vector3f(std::fabs(v.x), std::fabs(v.y), std::fabs(v.z));
}
} // namespace

KORVA_IMPLEMENT_OBJECT_CLASS(Collider)

Collider::Collider(MemoryLabel label, ObjectCreationMode mode) : Korva::Component(label, mode)
{
    // The node leads back to the message and the message to the collider. These are addresses
    // inside this object, so it must stay where it was constructed.
    m_PendingMessage.collider = this;
    m_PendingMessage.node.owner = &m_PendingMessage;
}

Collider::~Collider()
{
    // The manager's list links straight into this object's memory, so a message still waiting has
    // to leave the list before that memory goes.
    m_PendingMessage.node.Unlink();
}

void Collider::InitializeClass()
{
    MessageHandler& messages = GetMessageHandler();
    messages.RegisterMessageCallback(GetClassRecordStatic(), kOnLayersChanged, &OnColliderLayersChanged, nullptr);
    messages.RegisterMessageCallback(GetClassRecordStatic(), kForceRecreateCollider, &OnColliderForceRecreate, nullptr);
    messages.RegisterMessageCallback(GetClassRecordStatic(), kOnTransformChanged, &OnColliderTransformChanged, &PseudoTypes::Int);
}

void Collider::CleanupClass()
{
}

void Collider::LayersChanged()
{
    if (m_Shape == nullptr || GetGameObjectPtr() == nullptr)
        return;
    physx::PxFilterData simulation = m_Shape->getSimulationFilterData();
    physx::PxFilterData query = m_Shape->getQueryFilterData();
    // Only the low byte changes: word0 0x1205 with layer 8 becomes 0x1208. Both filter data get
    // this value, so the upper 24 bits of the query data are replaced by those of the simulation
    // data.
    const physx::PxU32 word0 = (simulation.word0 & ~0xFFu) | (GetGameObject().GetLayer() & 0xFFu);
    // The address is split over two words: 0x00007FF612345678 gives word1 0x12345678 and word3
    // 0x00007FF6.
    const uint64_t identity = reinterpret_cast<uintptr_t>(this);
    for (physx::PxFilterData* data : {&simulation, &query})
    {
        data->word0 = word0;
        data->word1 = static_cast<physx::PxU32>(identity);
        data->word3 = static_cast<physx::PxU32>(identity >> 32);
    }
    // The getters returned copies, so the changes take effect only when they are set back.
    m_Shape->setSimulationFilterData(simulation);
    m_Shape->setQueryFilterData(query);
}

void Collider::ForceRecreate()
{
    // An inactive or disabled collider is left as it is. Create gets no body here, and in the base
    // class it does nothing.
    if (GetGameObjectPtr() != nullptr && GetGameObject().IsActiveInHierarchy() && GetEnabled())
        Create(nullptr);
}

void Collider::QueuePendingMessage(const char* message, bool isWarning)
{
    PhysicsManager* manager = GetPhysicsManagerPtr();
    if (manager == nullptr)
        return;
    // There is one slot per collider, so a second message before the next report replaces the text
    // of the first.
    m_PendingMessage.message = message;
    m_PendingMessage.isWarning = isWarning;
    manager->GetPendingMessages().PushFront(m_PendingMessage.node);
}

// Returns false without a game object, for a mesh collider without a mesh and for other kinds. In
// the last two cases some fields are already written, so the record counts only when true comes
// back.
bool Collider::GetShapeDescription(ColliderShapeDescription& description)
{
    if (GetGameObjectPtr() == nullptr)
        return false;
    const Transform& transform = GetGameObject().GetTransform();
    description.collider = this;
    description.mesh = nullptr;
    description.rotation = transform.GetRotation();
    switch (GetColliderKind())
    {
    case ColliderShapeDescription::kBox:
    {
        // The cast trusts GetColliderKind, so a class may return a kind only if it derives from
        // the matching collider class.
        auto& box = static_cast<BoxCollider&>(*this);
        description.kind = ColliderShapeDescription::kBox;
        description.position = BoxCollider::GetGlobalCenter(box);
        // Doubles half extents into a full size. Describing a negatively scaled box that has a
        // shape also queues the warning.
        description.size = BoxCollider::GetGlobalExtents(box) * 2.0f;
        return true;
    }
    case ColliderShapeDescription::kSphere:
    {
        auto& sphere = static_cast<SphereCollider&>(*this);
        const Vector3f scale = ColliderAbs(transform.GetLossyScale());
        // A sphere stays round by taking the largest axis: radius 0.5 under scale (1, -3, 2) has a
        // diameter of 3.
        const float d = 2.0f * std::fabs(sphere.m_Radius) * std::max({scale.x, scale.y, scale.z});
        description.kind = ColliderShapeDescription::kSphere;
        description.position = transform.TransformPoint(sphere.m_Center);
        description.size = Vector3f(d, d, d);
        return true;
    }
    case ColliderShapeDescription::kCapsule:
    {
        auto& capsule = static_cast<CapsuleCollider&>(*this);
        const Vector3f extents = CapsuleCollider::GetGlobalExtents(capsule);
        description.kind = ColliderShapeDescription::kCapsule;
        description.position = CapsuleCollider::GetGlobalCenter(capsule);
        // Described along the local y axis.
        if (capsule.m_Direction == 0)
            description.rotation = description.rotation * FromToRotationQuaternion(Vector3f(0, 1, 0), Vector3f(1, 0, 0));
        else if (capsule.m_Direction == 2)
            description.rotation = description.rotation * FromToRotationQuaternion(Vector3f(0, 1, 0), Vector3f(0, 0, 1));
        // The height is the cylinder plus a radius at both ends: radius 0.5 and height 2 at scale
        // 1 give a cylinder of 1 and a size of (1, 2, 1).
        description.size = Vector3f(2.0f * extents.x, extents.y + 2.0f * extents.x, 2.0f * extents.x);
        return true;
    }
    case ColliderShapeDescription::kMesh:
    {
        Mesh* mesh = GetSharedMesh();
        if (mesh == nullptr)
            return false;
        const Matrix3x3f matrix = transform.GetWorldScaleMatrix();
        description.kind = ColliderShapeDescription::kMesh;
        description.position = transform.GetPosition();
        // Only the diagonal is kept; skew from rotated, unevenly scaled parents is not described.
        description.size = Vector3f(matrix.Get(0, 0), matrix.Get(1, 1), matrix.Get(2, 2));
        description.mesh = mesh;
        return true;
    }
    default:
        return false;
    }
}

Vector3f BoxCollider::GetGlobalExtents(BoxCollider& collider)
{
    const Vector3f scale = collider.GetGameObject().GetTransform().GetLossyScale();
    const Vector3f e(collider.m_Size.x * scale.x, collider.m_Size.y * scale.y, collider.m_Size.z * scale.z);
    // Tested before the signs are dropped. Size (2, 1, 1) under scale (-1, 1, 0) gives (-2, 1, 0):
    // x triggers the warning, while z only falls to the minimum.
    if ((e.x < 0.0f || e.y < 0.0f || e.z < 0.0f) && collider.GetShape() != nullptr)
        collider.QueuePendingMessage(kBoxNegativeScaleWarning, true);
    const Vector3f half = ColliderAbs(e) * 0.5f;
    return Vector3f(std::max(half.x, kColliderMinimumExtent), std::max(half.y, kColliderMinimumExtent),
                    std::max(half.z, kColliderMinimumExtent));
}

Vector3f BoxCollider::GetGlobalCenter(const BoxCollider& collider)
{
    return collider.GetGameObject().GetTransform().TransformPoint(collider.m_Center);
}

Vector3f CapsuleCollider::GetGlobalExtents(const CapsuleCollider& collider)
{
    const Vector3f s = collider.GetGameObject().GetTransform().GetLossyScale();
    // Clamped so that the axis indexes stay within the vector.
    const int32_t a = std::clamp(collider.m_Direction, 0, 2);
    const float radius = collider.m_Radius * std::max(std::fabs(s[(a + 1) % 3]), std::fabs(s[(a + 2) % 3]));
    // The height includes both caps. With radius 0.5, height 2, direction 1 and scale (2, 1, 3),
    // the radius is 1.5 and the cylinder 2 - 3 = -1, which is raised to the minimum.
    const float cylinder = std::max(collider.m_Height * std::fabs(s[a]), kCapsuleMinimumExtent) - 2.0f * radius;
    return Vector3f(std::max(radius, kCapsuleMinimumExtent), std::max(cylinder, kCapsuleMinimumExtent), 0.0f);
}

Vector3f CapsuleCollider::GetGlobalCenter(const CapsuleCollider& collider)
{
    return collider.GetGameObject().GetTransform().TransformPoint(collider.m_Center);
}

void CapsuleCollider::SetHeight(CapsuleCollider& collider, float height)
{
    if (collider.m_Height == height)
        return;
    collider.m_Height = height;
    physx::PxShape* shape = collider.GetShape();
    if (shape == nullptr)
        return;
    physx::PxCapsuleGeometry geometry;
    // Loads the present geometry so that the radius is carried over; fails if the shape is no
    // capsule.
    if (!shape->getCapsuleGeometry(geometry))
        return;
    // The kit wants half the cylinder without caps: height 3 and radius 0.5 at scale 1 give 1.
    geometry.halfHeight = 0.5f * GetGlobalExtents(collider).y;
    shape->setGeometry(geometry);
    // The mass distribution follows from the shapes, so a body has to work it out again.
    if (Rigidbody* body = collider.GetRigidbody())
        body->UpdateMassDistribution();
}

Mesh* MeshCollider::GetSharedMesh() const
{
    // An id that resolves to an object of another type gives null, so callers must test the
    // result.
    return dynamic_cast<Mesh*>(Object::IDToPointer(m_Mesh));
}
