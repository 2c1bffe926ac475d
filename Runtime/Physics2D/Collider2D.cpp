/*
 * Turns box and circle colliders into Box2D fixtures and keeps those fixtures in step with the
 * collider's settings, its transform and the rigid body above it. Shape setters, transform
 * messages and loading lead to Recreate, which destroys the old fixtures and calls the virtual
 * CreateShapes; that asks GetBodyAndMatrix for a body and a matrix into its frame, builds a shape
 * there and hands it to CreateFixtures. The fixtures of one collider sit together on one body, so
 * the first record stands for them when the body is needed. The matrix and body scale stored at
 * build time let TransformChanged tell a real change from a move of the whole body. Colliders
 * added to the manager are also kept in one shared list of raw pointers.
 */
#include "Runtime/Physics2D/Collider2D.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Geometry/Polygon2D.h"
#include "Runtime/Objects/MessageData.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifier.h"
#include "Runtime/Objects/MessageParameterPseudoTypes.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/PolygonValidity.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Serialize/ObjectTransfers.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/StreamReadTransfer.h"
#include "Runtime/Serialize/StreamWriteTransfer.h"
#include "Runtime/Serialize/TypeTreeBuildTransfer.h"
#include "Runtime/Services/Meshes.h"
#include "Runtime/Transform/Transform.h"

namespace
{
constexpr float kColliderMinLength = 0.0001f;
// Also the ceiling for densities, and the largest body-space coordinate that WithinLibraryRange
// lets through.
constexpr float kColliderMaxLength = 1000000.0f;
constexpr float kColliderMatrixTolerance = 0.00001f;
// Compared with squared distances, so no root is needed: it is the square of 0.00001, and a change
// no longer than that counts as none.
constexpr float kColliderSquaredTolerance = 1e-10f;

// A local static, so the list exists from its first use whatever the order of static
// initialisation. It owns nothing: AddToManager and RemoveFromManager must stay paired or it would
// keep a dangling pointer.
std::vector<Collider2D*>& EnabledColliderList()
{
    static std::vector<Collider2D*> s_EnabledColliders;
    return s_EnabledColliders;
}

bool IsFiniteVector(const Vector2f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y);
}

// The library's collision and time-of-impact code asserts on shapes whose
// coordinates have outgrown float precision (a box 9e18 long, found by
// fuzzing): a shape reaches it only within the largest length the stored
// values know, 1000000, of its body's origin.
bool WithinLibraryRange(const Vector2f& point)
{
    // NaN fails both comparisons and infinity exceeds the limit, so non-finite points are refused
    // here as well.
    return std::fabs(point.x) <= kColliderMaxLength && std::fabs(point.y) <= kColliderMaxLength;
}

float SquaredDistance2(const Vector2f& a, const Vector2f& b)
{
    return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y);
}

// Applies the upper two rows to a point at z = 0; the z that the matrix would give is dropped
// because the shapes are flat.
Vector2f ThroughMatrix(const Matrix4x4f& m, const Vector2f& p)
{
    return Vector2f(m.Get(0, 0) * p.x + m.Get(0, 1) * p.y + m.Get(0, 3), m.Get(1, 0) * p.x + m.Get(1, 1) * p.y + m.Get(1, 3));
}

// The rigid body whose library body the collider's fixtures go on.
Rigidbody2D* CandidateRigidbody(GameObject* gameObject, const Rigidbody2D* skip)
{
    while (gameObject != nullptr)
    {
        auto* body = static_cast<Rigidbody2D*>(gameObject->QueryComponentByType(Rigidbody2D::GetClassRecordStatic()));
        // A body that is inactive, skipped or still without a library body does not end the
        // search; the walk goes on to the parents, and null at the top means the ground body is
        // used.
        if (body != nullptr && body != skip && gameObject->IsActiveInHierarchy() && body->GetBody() != nullptr)
            return body;
        const Transform* transform = gameObject->QueryTransform();
        const Transform* parent = transform != nullptr ? transform->GetParent() : nullptr;
        gameObject = parent != nullptr ? parent->GetGameObjectPtr() : nullptr;
    }
    return nullptr;
}

// The local scale of the body's own transform, with 1 on each axis when there is no body.
// CreateFixtures stores it and TransformChanged compares against it, so both must obtain it
// through this function.
Vector3f RigidbodyLocalScale(const Rigidbody2D* body)
{
    if (body == nullptr || body->GetGameObjectPtr() == nullptr || body->GetGameObject().QueryTransform() == nullptr)
        return Vector3f(1.0f, 1.0f, 1.0f);
    return body->GetGameObject().QueryTransform()->GetLocalScale();
}

void OnColliderTransformChanged(Object* receiver, int32_t, MessageData& data)
{
    static_cast<Collider2D*>(receiver)->TransformChanged(data.GetData<int32_t>());
}

void OnColliderLayersChanged(Object* receiver, int32_t, MessageData&)
{
    static_cast<Collider2D*>(receiver)->RefilterAndWake();
}

// The polygon travels as a pointer inside the message, and a null one leaves the shape untouched.
void OnColliderSetPolygon(Object* receiver, int32_t, MessageData& data)
{
    if (const Polygon2D* polygon = data.GetData<const Polygon2D*>())
        static_cast<Collider2D*>(receiver)->SetShapeFromPolygon(*polygon);
}
} // namespace

bool GetRendererLocalBounds(GameObject& gameObject, Vector2f& center, Vector2f& extents)
{
    AABB world;
    const Transform* transform = gameObject.QueryTransform();
    if (transform == nullptr || !GetMeshServices().RendererGetWorldBounds(gameObject, world))
        return false;
    Vector3f corners[8];
    world.GetVertices(corners);
    Vector3f low = transform->InverseTransformPoint(corners[0]);
    Vector3f high = low;
    for (const Vector3f& corner : corners)
    {
        const Vector3f local = transform->InverseTransformPoint(corner);
        low = Vector3f(std::min(low.x, local.x), std::min(low.y, local.y), std::min(low.z, local.z));
        high = Vector3f(std::max(high.x, local.x), std::max(high.y, local.y), std::max(high.z, local.z));
    }
    center = Vector2f(0.5f * (low.x + high.x), 0.5f * (low.y + high.y));
    extents = Vector2f(0.5f * (high.x - low.x), 0.5f * (high.y - low.y));
    return (extents.x > 0.0f || extents.y > 0.0f) && IsFiniteVector(center) && IsFiniteVector(extents);
}

KORVA_IMPLEMENT_OBJECT_CLASS(Collider2D)
KORVA_IMPLEMENT_OBJECT_CLASS(BoxCollider2D)
KORVA_IMPLEMENT_OBJECT_CLASS(CircleCollider2D)

Collider2D::Collider2D(MemoryLabel label, ObjectCreationMode mode)
    : Behaviour(label, mode), m_Fixtures(MemLabel::DynamicArray), m_BodyScale(1.0f, 1.0f, 1.0f)
{
    m_BuildMatrix.SetIdentity();
    // Named with its class because virtual dispatch does not reach a derived class during base
    // construction; the derived constructors set their own size or radius.
    Collider2D::ResetToDefaults();
}

Collider2D::~Collider2D()
{
    // Normally gone with RemoveFromManager or Deactivate; an object freed
    // without them must not leave fixtures naming it in the world.
    if (!m_Fixtures.empty() && GetPhysics2DWorldPtr() != nullptr)
        DestroyFixtures(false);
}

// The callbacks are registered on Collider2D's own class record, which is what allows the handlers
// above to cast the receiver straight to Collider2D.
void Collider2D::InitializeClass()
{
    // The abstract base has no transfers of its own; its concrete classes do.
    BoxCollider2D::RegisterTransfers();
    CircleCollider2D::RegisterTransfers();
    MessageHandler& messages = GetMessageHandler();
    messages.RegisterMessageCallback(GetClassRecordStatic(), kOnTransformChanged, &OnColliderTransformChanged, &PseudoTypes::Int);
    messages.RegisterMessageCallback(GetClassRecordStatic(), kOnLayersChanged, &OnColliderLayersChanged, nullptr);
    messages.RegisterMessageCallback(GetClassRecordStatic(), kOnSetPolygon2D, &OnColliderSetPolygon, &PseudoTypes::Polygon2D);
}

void Collider2D::CleanupClass()
{
    CircleCollider2D::UnregisterTransfers();
    BoxCollider2D::UnregisterTransfers();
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

void Collider2D::RepairOffset()
{
    if (!IsFiniteVector(m_Offset))
        m_Offset = Vector2f(0.0f, 0.0f);
}

void Collider2D::CheckConsistency()
{
    Behaviour::CheckConsistency();
    // Finiteness is tested before the clamp since NaN compares false with both limits. A bad
    // stored density becomes 1, whereas SetDensity keeps the previous value.
    m_Density = std::isfinite(m_Density) ? std::clamp(m_Density, 0.0f, kColliderMaxLength) : 1.0f;
    RepairOffset();
}

void Collider2D::AwakeAfterLoad(AwakeFromLoadMode mode)
{
    Behaviour::AwakeAfterLoad(mode);
    GameObject* gameObject = GetGameObjectPtr();
    // Rebuilds for mode 0 or when bit 4 or 16 is set; with other modes the existing fixtures stay
    // as they are.
    if (gameObject == nullptr || !gameObject->IsActiveInHierarchy() || !(mode == 0 || (mode & (4 | 16)) != 0))
        return;
    Recreate(true, nullptr);
    if (!m_Fixtures.empty())
        if (Rigidbody2D* body = GetAttachedRigidbody(false))
            body->SetSleeping(false);
}

// Fixtures go first, while the listener can still be told about their contacts; then the
// listener's contacts and the manager's ignored pairs that name this collider are dropped.
void Collider2D::Deactivate(DeactivateOperation operation)
{
    Behaviour::Deactivate(operation);
    DestroyFixtures(false);
    if (Physics2DModuleState* state = GetPhysics2DState())
        state->listener.RemoveContactsOfCollider(*this);
    if (Physics2DManager* manager = GetPhysics2DManagerPtr())
        manager->RemoveIgnoredPairs(*this);
}

const std::vector<Collider2D*>& Collider2D::GetEnabledColliders()
{
    return EnabledColliderList();
}

void Collider2D::AddToManager()
{
    EnabledColliderList().push_back(this);
    // AwakeAfterLoad may already have built the fixtures, and CreateFixtures appends, so building
    // again here would double them.
    if (m_Fixtures.empty())
        CreateShapes(nullptr);
}

void Collider2D::RemoveFromManager()
{
    std::vector<Collider2D*>& colliders = EnabledColliderList();
    // Removes each occurrence of this pointer and keeps the order of the rest; a collider that is
    // not in the list changes nothing.
    colliders.erase(std::remove(colliders.begin(), colliders.end(), this), colliders.end());
    DestroyFixtures(false);
}

void Collider2D::SetIsTrigger(bool trigger)
{
    m_IsTrigger = trigger;
    // The flag is read only when fixtures are made, so live ones are rebuilt. Without fixtures
    // storing it is enough: a trigger flag, like a density, cannot turn an invalid shape into a
    // valid one.
    if (!m_Fixtures.empty())
        Recreate(true, nullptr);
}

void Collider2D::SetDensity(float density)
{
    m_Density = std::isfinite(density) ? std::clamp(density, 0.0f, kColliderMaxLength) : m_Density;
    if (!m_Fixtures.empty())
        Recreate(true, nullptr);
}

void Collider2D::SetOffset(const Vector2f& offset)
{
    if (SquaredDistance2(offset, m_Offset) <= kColliderSquaredTolerance)
        return;
    m_Offset = offset;
    // Called even without fixtures, because a new offset can bring a shape that was out of range
    // back into it.
    Recreate(true, nullptr);
}

// Rebuilds everything from the current settings. A non-null skip is passed over in the search for
// a body, so the fixtures can move to the next one up or to the ground body. When the collider is
// inactive or disabled this only destroys.
void Collider2D::Recreate(bool allowCallbacks, Rigidbody2D* skip)
{
    // Must come before the destruction, which removes the very contacts this walks.
    WakeBodiesInContact();
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActiveInHierarchy() || !GetEnabled())
    {
        DestroyFixtures(false);
        return;
    }
    // The new fixtures' mass reset serves the body the old ones left when they
    // go back on it (a rebuild's usual case); any other body gets its own.
    b2Body* left = DestroyFixturesWithoutMassRules(allowCallbacks);
    CreateShapes(skip);
    // If the collider moves from body A to body B, CreateFixtures has reset B's mass and A is
    // reset here. An invalid shape leaves no new fixtures, so the old body is reset here too.
    if (left != nullptr && (m_Fixtures.empty() || m_Fixtures[0].fixture->GetBody() != left))
        Box2DAdapter::ResetMassData(*left);
}

void Collider2D::DestroyFixtures(bool rebuilding)
{
    if (b2Body* body = DestroyFixturesWithoutMassRules(rebuilding))
        Box2DAdapter::ResetMassData(*body);
}

// Returns the body that lost the fixtures, or null if there were none, and the caller owes that
// body a mass reset. The create state and build matrix are cleared even when nothing was
// destroyed, so an earlier invalid shape does not carry over into the next build.
b2Body* Collider2D::DestroyFixturesWithoutMassRules(bool rebuilding)
{
    b2Body* body = nullptr;
    if (!m_Fixtures.empty())
    {
        // Box2D ends a fixture's contacts while destroying it, so the listener is given the new
        // state beforehand.
        if (Physics2DModuleState* state = GetPhysics2DState())
            state->listener.SetContactStates(*this, rebuilding ? 5 : 0);
        body = m_Fixtures[0].fixture->GetBody();
        for (const Box2DAdapter::FixtureRecord& record : m_Fixtures)
            Box2DAdapter::DestroyFixtureWithoutMassRules(*body, record.fixture);
        m_Fixtures.clear();
    }
    m_CreateState = kCreated;
    m_BuildMatrix.SetIdentity();
    return body;
}

// Drops the records without a call into the library, for fixtures destroyed along with their body
// or world. Used on live fixtures it would leave them in the world, still naming this collider.
void Collider2D::ForgetFixtures()
{
    m_Fixtures.clear();
    m_CreateState = kCreated;
    m_BuildMatrix.SetIdentity();
}

// Gives the matrix from collider space to the frame of the chosen body. Only the body's position
// and z rotation are undone; scale stays in the matrix and so ends up in the shape, since a
// library body has none. With no candidate the world matrix goes with the ground body.
b2Body* Collider2D::GetBodyAndMatrix(Rigidbody2D* skip, Matrix4x4f& matrix) const
{
    const Transform* transform = GetGameObject().QueryTransform();
    matrix = transform != nullptr ? transform->GetLocalToWorldMatrix() : Matrix4x4f::identity;
    Rigidbody2D* candidate = CandidateRigidbody(GetGameObjectPtr(), skip);
    if (candidate == nullptr)
        return GetPhysics2DGroundBody();
    const Transform* bodyTransform = candidate->GetGameObject().QueryTransform();
    Vector3f position;
    Quaternionf rotation;
    bodyTransform->GetPositionAndRotation(position, rotation);
    const float angle = ZAngleOfRotation(rotation);
    const float c = std::cos(-angle);
    const float s = std::sin(-angle);
    Matrix4x4f inverse;
    inverse.SetIdentity();
    inverse.Get(0, 0) = c;
    inverse.Get(0, 1) = -s;
    inverse.Get(1, 0) = s;
    inverse.Get(1, 1) = c;
    // On the body's own object the two translations cancel, so both are left out rather than
    // subtracted, which also avoids rounding far from the origin.
    if (candidate->GetGameObjectPtr() == GetGameObjectPtr())
    {
        matrix.Get(0, 3) = 0.0f;
        matrix.Get(1, 3) = 0.0f;
        matrix.Get(2, 3) = 0.0f;
    }
    else
    {
        // Rotates the body's position and negates it. For a body at (3, 0) turned 90 degrees, c =
        // 0 and s = -1 give the translation (0, 3), and a child at world (3, 2) lands on (2, 0):
        // two units along the body's own x axis.
        inverse.Get(0, 3) = -(c * position.x - s * position.y);
        inverse.Get(1, 3) = -(s * position.x + c * position.y);
    }
    MultiplyMatrices3x4(inverse, matrix, matrix);
    return candidate->GetBody();
}

// Appends one fixture per shape, so the old records must be gone by now. The shapes must already
// be in the body's frame, and matrix is the one they were built with.
void Collider2D::CreateFixtures(const Matrix4x4f& matrix, b2Body& body, const b2Shape* const* shapes, int32_t count)
{
    if (GetGameObjectPtr() == nullptr || !GetGameObject().IsActiveInHierarchy() || !GetEnabled())
        return;
    Rigidbody2D* rigidbody = Box2DAdapter::GetRigidbody(body);
    b2FixtureDef def;
    GetEffectiveMaterial(def.friction, def.restitution);
    // The collider's density counts only on a dynamic body with automatic mass; otherwise, the
    // ground body included, the fixtures get 1.
    def.density =
        rigidbody != nullptr && rigidbody->GetUseAutoMass() && rigidbody->GetBodyType() == Rigidbody2D::kDynamic ? m_Density : 1.0f;
    Box2DAdapter::SetUserData(def, this);
    def.isSensor = m_IsTrigger;
    for (int32_t i = 0; i < count; ++i)
    {
        def.shape = shapes[i];
        m_Fixtures.push_back(Box2DAdapter::CreateFixtureWithoutMassReset(body, def));
    }
    // One reset after the loop covers all the new fixtures, instead of one for each.
    Box2DAdapter::ResetMassData(body);
    // Recorded only after a successful build: these are the values that TransformChanged measures
    // later changes against.
    m_BuildMatrix = matrix;
    m_BodyScale = RigidbodyLocalScale(rigidbody);
    RefreshDepth();
}

void Collider2D::GetEffectiveMaterial(float& friction, float& bounciness) const
{
    // The collider's material, its rigid body's, then the settings' default:
    // none of them resolves while the material class does not exist.
    friction = PhysicsMaterial2DReference::kDefaultFriction;
    bounciness = PhysicsMaterial2DReference::kDefaultBounciness;
}

// Updates live fixtures without a rebuild. Box2D does not remix the friction and restitution of
// existing contacts when a fixture's values change.
void Collider2D::RefreshMaterial()
{
    float friction = 0.0f;
    float bounciness = 0.0f;
    GetEffectiveMaterial(friction, bounciness);
    for (const Box2DAdapter::FixtureRecord& record : m_Fixtures)
    {
        record.fixture->SetFriction(friction);
        record.fixture->SetRestitution(bounciness);
    }
}

void Collider2D::RefilterAndWake()
{
    if (m_Fixtures.empty())
        return;
    for (const Box2DAdapter::FixtureRecord& record : m_Fixtures)
        record.fixture->Refilter();
    // Filtering alone does not move a sleeping body: one resting on a collider it no longer
    // collides with must be awake to fall.
    Box2DAdapter::WakeBody(*m_Fixtures[0].fixture->GetBody());
}

void Collider2D::WakeBodiesInContact()
{
    if (m_Fixtures.empty())
        return;
    // The list belongs to the whole body, so it covers contacts of other colliders on it too, and
    // Box2D lists pairs whose boxes merely overlap. Some bodies are therefore woken that never
    // touched this collider.
    for (b2ContactEdge* edge = m_Fixtures[0].fixture->GetBody()->GetContactList(); edge != nullptr; edge = edge->next)
    {
        Box2DAdapter::WakeBody(*edge->contact->GetFixtureA()->GetBody());
        Box2DAdapter::WakeBody(*edge->contact->GetFixtureB()->GetBody());
    }
}

// The body that carries the fixtures takes precedence over the hierarchy. With search false, a
// collider without fixtures, or with fixtures on a body that has no Rigidbody2D, yields null.
Rigidbody2D* Collider2D::GetAttachedRigidbody(bool search) const
{
    if (!m_Fixtures.empty())
        if (Rigidbody2D* body = Box2DAdapter::GetRigidbody(*m_Fixtures[0].fixture->GetBody()))
            return body;
    return search ? FindAttachedRigidbody2D(GetGameObjectPtr(), nullptr) : nullptr;
}

// The point is in world space, as the library applies the body's transform itself. A collider
// without fixtures contains no point.
bool Collider2D::OverlapPoint(const Vector2f& point) const
{
    for (const Box2DAdapter::FixtureRecord& record : m_Fixtures)
        if (record.fixture->TestPoint(b2Vec2(point.x, point.y)))
            return true;
    return false;
}

void Collider2D::RefreshDepth()
{
    const GameObject* gameObject = GetGameObjectPtr();
    const Transform* transform = gameObject != nullptr ? gameObject->QueryTransform() : nullptr;
    m_Depth = transform != nullptr ? transform->GetPosition().z : 0.0f;
}

void Collider2D::TransformChanged(int32_t mask)
{
    // Before the sync test: the step's write-back and the interpolation move
    // the body's transform with the sync off, and a child's z can follow.
    RefreshDepth();
    const Physics2DManager* manager = GetPhysics2DManagerPtr();
    if (!IsAddedToManager() || (manager != nullptr && !manager->IsTransformSyncEnabled()))
        return;
    // Only this mask bit triggers the look for a different body. If the one found is not the one
    // carrying the fixtures, the rebuild is unconditional, since the stored matrix refers to the
    // old body's frame.
    if ((mask & 0x40) != 0)
    {
        Rigidbody2D* current = m_Fixtures.empty() ? nullptr : Box2DAdapter::GetRigidbody(*m_Fixtures[0].fixture->GetBody());
        if (current != FindAttachedRigidbody2D(GetGameObjectPtr(), nullptr))
        {
            Recreate(true, nullptr);
            return;
        }
    }
    // The matrix is relative to the body, so when a body and its child both move by (5, 0) it
    // stays the same and the fixtures are kept. On the ground body it is the world matrix, so
    // moving the collider itself rebuilds.
    Matrix4x4f matrix;
    GetBodyAndMatrix(nullptr, matrix);
    const Vector3f scale = RigidbodyLocalScale(CandidateRigidbody(GetGameObjectPtr(), nullptr));
    const Vector3f difference = scale - m_BodyScale;
    const float scaleDistance = difference.x * difference.x + difference.y * difference.y + difference.z * difference.z;
    // An invalid shape keeps the identity as its build matrix, so a change
    // back to an identity matrix must still rebuild it.
    if (m_CreateState == kCreated && scaleDistance <= kColliderSquaredTolerance &&
        CompareApproximately(matrix, m_BuildMatrix, kColliderMatrixTolerance))
        return;
    // Reached when something differs or the last shape was invalid; even then only a message with
    // one of these bits rebuilds.
    if ((mask & (8 | 1 | 2)) != 0)
        Recreate(true, nullptr);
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

void BoxCollider2D::CheckConsistency()
{
    Collider2D::CheckConsistency();
    if (!IsFiniteVector(m_Size))
        m_Size = Vector2f(1.0f, 1.0f);
    else
        m_Size = Vector2f(std::max(m_Size.x, kColliderMinLength), std::max(m_Size.y, kColliderMinLength));
}

// Fits the box to the renderer: extents are half sizes, hence the doubling. Without usable bounds
// size and offset stay as they are.
void BoxCollider2D::ResetAndNotify()
{
    Vector2f center;
    Vector2f extents;
    if (GetGameObjectPtr() == nullptr || !GetRendererLocalBounds(GetGameObject(), center, extents))
        return;
    SetSize(Vector2f(2.0f * extents.x, 2.0f * extents.y));
    SetOffset(center);
}

void BoxCollider2D::SetSize(const Vector2f& size)
{
    if (!IsFiniteVector(size) || SquaredDistance2(size, m_Size) <= kColliderSquaredTolerance)
        return;
    // Zero and negative sizes become 0.0001 per axis, so a box has area before the transform is
    // applied.
    m_Size = Vector2f(std::max(size.x, kColliderMinLength), std::max(size.y, kColliderMinLength));
    Recreate(true, nullptr);
}

// Fits the box around the points of all paths together: (0, 0), (4, 0) and (4, 2) give offset (2,
// 1) and size (4, 2). A polygon without points changes nothing.
void BoxCollider2D::SetShapeFromPolygon(const Polygon2D& polygon)
{
    bool any = false;
    Vector2f low(0.0f, 0.0f);
    Vector2f high(0.0f, 0.0f);
    for (int path = 0; path < polygon.GetPathCount(); ++path)
    {
        for (const Vector2f& point : polygon.GetPath(path))
        {
            // The first point replaces the initial zeros; otherwise the box would always stretch
            // to the origin.
            low = any ? Vector2f(std::min(low.x, point.x), std::min(low.y, point.y)) : point;
            high = any ? Vector2f(std::max(high.x, point.x), std::max(high.y, point.y)) : point;
            any = true;
        }
    }
    if (!any)
        return;
    SetOffset(Vector2f(0.5f * (low.x + high.x), 0.5f * (low.y + high.y)));
    SetSize(Vector2f(high.x - low.x, high.y - low.y));
}

void BoxCollider2D::CreateShapes(Rigidbody2D* skip)
{
    if (GetGameObjectPtr() == nullptr || !GetGameObject().IsActiveInHierarchy())
        return;
    Matrix4x4f matrix;
    b2Body* body = GetBodyAndMatrix(skip, matrix);
    if (body == nullptr)
        return;
    const float hx = 0.5f * m_Size.x;
    const float hy = 0.5f * m_Size.y;
    // Transforming each corner, rather than a centre and a size, carries rotation, uneven scale
    // and skew into the polygon.
    const Vector2f corners[4] = {
        ThroughMatrix(matrix, Vector2f(m_Offset.x - hx, m_Offset.y - hy)),
        ThroughMatrix(matrix, Vector2f(m_Offset.x + hx, m_Offset.y - hy)),
        ThroughMatrix(matrix, Vector2f(m_Offset.x + hx, m_Offset.y + hy)),
        ThroughMatrix(matrix, Vector2f(m_Offset.x - hx, m_Offset.y + hy)),
    };
    if (!std::all_of(std::begin(corners), std::end(corners), WithinLibraryRange) || !IsValidPolygon(corners, 4))
    {
        // The collider stays without fixtures, and this state makes TransformChanged rebuild even
        // when the matrix equals the identity left by the destruction.
        SetCreateState(kInvalidShape);
        return;
    }
    b2Vec2 points[4];
    for (int i = 0; i < 4; ++i)
        points[i].Set(corners[i].x, corners[i].y);
    b2PolygonShape shape;
    Box2DAdapter::SetPolygon(shape, points, 4);
    // The shape can live on the stack because Box2D clones the shape of a fixture definition.
    const b2Shape* shapes[1] = {&shape};
    CreateFixtures(matrix, *body, shapes, 1);
}

CircleCollider2D::CircleCollider2D(MemoryLabel label, ObjectCreationMode mode) : Collider2D(label, mode), m_Radius(0.5f)
{
}

CircleCollider2D::~CircleCollider2D() = default;

void CircleCollider2D::RegisterTransfers()
{
    RegisterObjectTransferFunctions(kClassID, ObjectTransfersOf<CircleCollider2D>::Get());
}

void CircleCollider2D::UnregisterTransfers()
{
    UnregisterObjectTransferFunctions(kClassID);
}

void CircleCollider2D::ResetToDefaults()
{
    Collider2D::ResetToDefaults();
    m_Radius = 0.5f;
}

void CircleCollider2D::CheckConsistency()
{
    Collider2D::CheckConsistency();
    m_Radius = std::isfinite(m_Radius) ? std::clamp(m_Radius, kColliderMinLength, kColliderMaxLength) : 0.5f;
}

void CircleCollider2D::ResetAndNotify()
{
    Vector2f center;
    Vector2f extents;
    if (GetGameObjectPtr() == nullptr || !GetRendererLocalBounds(GetGameObject(), center, extents))
        return;
    // The larger extent is the radius: extents (2, 1) give 2, so the circle spans the longer axis
    // of the bounds.
    SetRadius(std::clamp(std::max(extents.x, extents.y), kColliderMinLength, kColliderMaxLength));
    SetOffset(center);
}

void CircleCollider2D::SetRadius(float radius)
{
    if (!std::isfinite(radius))
        return;
    m_Radius = std::clamp(radius, kColliderMinLength, kColliderMaxLength);
    // Unlike SetSize, there is no test for an unchanged value, so setting the same radius again
    // still rebuilds.
    Recreate(true, nullptr);
}

void CircleCollider2D::CreateShapes(Rigidbody2D* skip)
{
    if (GetGameObjectPtr() == nullptr || !GetGameObject().IsActiveInHierarchy())
        return;
    Matrix4x4f matrix;
    b2Body* body = GetBodyAndMatrix(skip, matrix);
    const Transform* transform = GetGameObject().QueryTransform();
    if (body == nullptr || transform == nullptr)
        return;
    const Vector2f center = ThroughMatrix(matrix, m_Offset);
    const Vector3f scale = transform->GetLossyScale();
    // A circle cannot become an ellipse, so the larger axis scale wins, without its sign because
    // mirroring must not shrink it: radius 0.5 at scale (2, -3) gives 1.5. Zero scale on both axes
    // gives the minimum 0.0001, not an invalid shape.
    const float radius = std::clamp(m_Radius * std::max(std::fabs(scale.x), std::fabs(scale.y)), kColliderMinLength, kColliderMaxLength);
    if (!IsFiniteVector(center) || !WithinLibraryRange(center) || !std::isfinite(radius))
    {
        SetCreateState(kInvalidShape);
        return;
    }
    b2CircleShape shape;
    shape.m_p.Set(center.x, center.y);
    shape.m_radius = radius;
    const b2Shape* shapes[1] = {&shape};
    CreateFixtures(matrix, *body, shapes, 1);
}
