#pragma once

#include <cstdint>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Geometry/Polygon2D.h"
#include "Runtime/Physics2D/Collider2D.h"

// Closed paths around the offset (holes and islands by the odd winding rule),
// tessellated into convex pieces of at most 8 vertices, one fixture each.
// Pieces the library would refuse are dropped with create state 2. Main thread.
class PolygonCollider2D : public Collider2D
{
    KORVA_DECLARE_OBJECT_CLASS(PolygonCollider2D, Collider2D)

public:
    static constexpr int32_t kClassID = ClassID::kPolygonCollider2D;
    static const char* GetTypeString() { return "PolygonCollider2D"; }
    // Some pieces of the tessellation were dropped; the others are fixtures.
    static constexpr int32_t kPiecesMissing = 2;

    PolygonCollider2D(MemoryLabel label, ObjectCreationMode mode);
    ~PolygonCollider2D() override;

    static void InitializeClass();
    static void CleanupClass();
    static void PostInitializeClass() {}

    void CheckConsistency() override;
    void ResetToDefaults() override;
    // The sprite renderer's outline, else a 5-point regular polygon on the
    // renderer's bounds, else one of radius 1 about the origin.
    void ResetAndNotify() override;
    void CreateShapes(Rigidbody2D* skip) override;
    // Path 0 becomes the polygon's first path; the other paths stay.
    void SetShapeFromPolygon(const Polygon2D& polygon) override;

    const Polygon2D& GetPoints() const { return m_Points; }
    // The paths become these (repaired) and the fixtures are rebuilt.
    void SetPoints(const Polygon2D& points);

    // Stored form: the Collider2D part, then "m_Points" (formerly "m_Poly").
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

private:
    Polygon2D m_Points;
};

template <class TransferFunction> void PolygonCollider2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Points, "m_Points");
}

// The path's points moved by the offset and taken through the matrix (with
// z = 0), each dropped within the weld distance of the one kept before it,
// into out (room for the path's size). 0 when a point is not finite or
// farther than 1000000 from the origin: the whole path is left out.
int32_t TransformAndWeldPath(const Polygon2D::Path& path, const Matrix4x4f& matrix, const Vector2f& offset, Vector2f* out);

// The paths tessellated by the odd winding rule into convex polygons of at
// most 8 vertices: a block of polygon shapes (free with FreeConvexShapes)
// listed in shapes, or null when none is left. A piece the library would
// refuse is dropped and sets createState to 2.
b2PolygonShape* BuildConvexShapes(const Polygon2D& points, const Vector2f& offset, const Matrix4x4f& matrix,
                                  dynamic_array<const b2Shape*>& shapes, int32_t& createState);
void FreeConvexShapes(b2PolygonShape* block);
