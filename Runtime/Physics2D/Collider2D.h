#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Behaviours/Behaviour.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Physics2D/Box2DAdapter.h"
#include "Runtime/Physics2D/PhysicsMaterial2DReference.h"

class GameObject;
class Polygon2D;
class Rigidbody2D;

// The bounds of the game object's renderer in its own space (centre and
// extents); false without a renderer, bounds or a transform.
bool GetRendererLocalBounds(GameObject& gameObject, Vector2f& center, Vector2f& extents);

// A 2D shape as library fixtures on the body of the nearest Rigidbody2D (on
// the game object or an ancestor), or on the world's ground body without one.
// The fixtures are rebuilt when the shape, the offset, the scale, the place
// under the body or the enabled state changes; moving the body itself rebuilds
// nothing. An entered collider is also listed among the enabled colliders, in
// the order it entered. Main thread only.
class Collider2D : public Behaviour
{
    KORVA_DECLARE_OBJECT_CLASS(Collider2D, Behaviour)

public:
    static constexpr int32_t kClassID = ClassID::kCollider2D;
    static const char* GetTypeString() { return "Collider2D"; }
    // Create states.
    static constexpr int32_t kCreated = 0;
    static constexpr int32_t kInvalidShape = 1;

    Collider2D(MemoryLabel label, ObjectCreationMode mode);
    ~Collider2D() override;

    static void InitializeClass();
    static void CleanupClass();
    static void PostInitializeClass() {}

    void AwakeAfterLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void ResetToDefaults() override;
    void Deactivate(DeactivateOperation operation) override;

    static const std::vector<Collider2D*>& GetEnabledColliders();

    bool GetIsTrigger() const { return m_IsTrigger; }
    void SetIsTrigger(bool trigger);
    const Vector2f& GetOffset() const { return m_Offset; }
    void SetOffset(const Vector2f& offset);
    float GetDensity() const { return m_Density; }
    void SetDensity(float density);
    bool GetUsedByEffector() const { return m_UsedByEffector; }
    const PPtr<Object>& GetMaterial() const { return m_Material; }

    void Recreate(bool allowCallbacks, Rigidbody2D* skip);
    virtual void CreateShapes(Rigidbody2D* skip) = 0;
    virtual void SetShapeFromPolygon(const Polygon2D&) {}
    void DestroyFixtures(bool rebuilding);
    // The world went with the fixtures in it.
    void ForgetFixtures();
    // The body the fixtures go on and the collider-to-body matrix.
    b2Body* GetBodyAndMatrix(Rigidbody2D* skip, Matrix4x4f& matrix) const;
    void GetEffectiveMaterial(float& friction, float& bounciness) const;
    void RefreshMaterial();
    void RefilterAndWake();
    void WakeBodiesInContact();
    Rigidbody2D* GetAttachedRigidbody(bool search) const;
    bool OverlapPoint(const Vector2f& point) const;
    void TransformChanged(int32_t mask);
    // The world z of the game object, which the queries' depth filters read:
    // taken whenever fixtures are made and on every transform change message,
    // so a collider with fixtures always has its transform's current value.
    float GetDepth() const { return m_Depth; }

    const dynamic_array<Box2DAdapter::FixtureRecord>& GetFixtures() const { return m_Fixtures; }
    int32_t GetCreateState() const { return m_CreateState; }
    const Matrix4x4f& GetBuildMatrix() const { return m_BuildMatrix; }

    // Stored form: the Behaviour part, then "m_Density", "m_Material",
    // "m_IsTrigger", "m_UsedByEffector" (aligned), "m_Offset".
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

protected:
    void AddToManager() override;
    void RemoveFromManager() override;
    // One fixture per shape on the body, one mass reset after the last.
    void CreateFixtures(const Matrix4x4f& matrix, b2Body& body, const b2Shape* const* shapes, int32_t count);
    // The fixtures go without the mass rules; returns the body they left, which
    // owes its mass reset, or null when there were none.
    b2Body* DestroyFixturesWithoutMassRules(bool rebuilding);
    void SetCreateState(int32_t state) { m_CreateState = state; }
    // Version 1 stored the offset as "m_Center".
    template <class TransferFunction> void TransferLegacyCenter(TransferFunction& transfer);

    Vector2f m_Offset;

private:
    void RepairOffset();
    void RefreshDepth();

    float m_Density;
    PPtr<Object> m_Material;
    bool m_IsTrigger;
    bool m_UsedByEffector;

    dynamic_array<Box2DAdapter::FixtureRecord> m_Fixtures;
    int32_t m_CreateState = kCreated;
    Matrix4x4f m_BuildMatrix;
    Vector3f m_BodyScale;
    float m_Depth = 0.0f;
};

template <class TransferFunction> void Collider2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Density, "m_Density");
    PhysicsMaterial2DReference material{&m_Material};
    transfer.Transfer(material, "m_Material");
    transfer.Transfer(m_IsTrigger, "m_IsTrigger");
    transfer.Transfer(m_UsedByEffector, "m_UsedByEffector");
    transfer.Align();
    transfer.Transfer(m_Offset, "m_Offset");
}

template <class TransferFunction> void Collider2D::TransferLegacyCenter(TransferFunction& transfer)
{
    if constexpr (requires { transfer.IsVersionAtMost(1); })
    {
        if (transfer.IsVersionAtMost(1))
            transfer.Transfer(m_Offset, "m_Center");
    }
}

// A box of its size around the offset, in the game object's space.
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

    void CheckConsistency() override;
    void ResetToDefaults() override;
    // Fits the box to the renderer's local bounds.
    void ResetAndNotify() override;

    const Vector2f& GetSize() const { return m_Size; }
    void SetSize(const Vector2f& size);
    void CreateShapes(Rigidbody2D* skip) override;
    // The bounding rectangle of every point of every path.
    void SetShapeFromPolygon(const Polygon2D& polygon) override;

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
    TransferLegacyCenter(transfer);
}

// A circle of its radius around the offset, scaled by the larger of the lossy
// scale's x and y.
class CircleCollider2D : public Collider2D
{
    KORVA_DECLARE_OBJECT_CLASS(CircleCollider2D, Collider2D)

public:
    static constexpr int32_t kClassID = ClassID::kCircleCollider2D;
    static const char* GetTypeString() { return "CircleCollider2D"; }

    CircleCollider2D(MemoryLabel label, ObjectCreationMode mode);
    ~CircleCollider2D() override;

    static void RegisterTransfers();
    static void UnregisterTransfers();

    void CheckConsistency() override;
    void ResetToDefaults() override;
    void ResetAndNotify() override;

    float GetRadius() const { return m_Radius; }
    void SetRadius(float radius);
    void CreateShapes(Rigidbody2D* skip) override;

    // Stored form (version 2): the Collider2D part, then "m_Radius".
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

private:
    float m_Radius;
};

template <class TransferFunction> void CircleCollider2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Radius, "m_Radius");
    TransferLegacyCenter(transfer);
}
