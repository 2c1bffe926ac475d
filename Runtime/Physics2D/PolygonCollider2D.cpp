/*
 * Turns the closed paths of a polygon collider into convex Box2D polygons and hands them to the
 * collider's fixtures. CreateShapes gets the body and matrix, BuildConvexShapes sends the paths
 * through TransformAndWeldPath and the tessellator, and IsValidPolygon screens each piece before
 * Box2D sees it. The shapes share one temporary block, which lives until CreateFixtures has
 * returned. SetPoints, SetShapeFromPolygon and ResetAndNotify follow one order: store the outline,
 * zero its invalid points, then Recreate, because the rebuild reads m_Points.
 */
#include "Runtime/Physics2D/PolygonCollider2D.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Physics2D/Box2DAdapter.h"
#include "Runtime/Physics2D/Internal/Tess2.h"
#include "Runtime/Physics2D/PolygonValidity.h"
#include "Runtime/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Serialize/FieldRenames.h"
#include "Runtime/Serialize/ObjectTransfers.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/StreamReadTransfer.h"
#include "Runtime/Serialize/StreamWriteTransfer.h"
#include "Runtime/Serialize/TypeTreeBuildTransfer.h"
#include "Runtime/Services/Meshes.h"

namespace
{
// The square of 0.0025 units; comparing squared distances avoids a square root.
constexpr float kPathWeldSquared = 6.25e-6f;
constexpr float kPathFarthestSquared = 1e12f;
constexpr int32_t kPieceMaxVertices = b2_maxPolygonVertices;
// With 8-byte points and the strict comparison in AddPathContour, 249 points (1992 bytes) stay on
// the stack and 250 (2000 bytes) go to the heap.
constexpr size_t kPathStackBytes = 2000;
constexpr int32_t kFitPolygonPoints = 5;
constexpr int kTessGridExponent = 12;
constexpr int kTessGridSteps = 16;

float PathWeldDistanceSquared(const Vector2f& a, const Vector2f& b)
{
    return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y);
}

// One path through the tessellator, in a buffer on the stack for small paths.
void AddPathContour(TESStesselator& tess, const Polygon2D::Path& path, const Vector2f& offset, const Matrix4x4f& matrix, bool& anyContour)
{
    const size_t bytes = path.size() * sizeof(Vector2f);
    Vector2f stack[kPathStackBytes / sizeof(Vector2f)];
    Vector2f* points = bytes < kPathStackBytes ? stack : static_cast<Vector2f*>(KORVA_MALLOC(MemLabel::TempAlloc, bytes));
    // A rejected path gives 0 here, so the bounds below fall back to the origin and no contour is
    // added.
    const int32_t kept = TransformAndWeldPath(path, matrix, offset, points);
    // Debian's libtess2 sweeps in float and crashed (null edges in its mesh)
    // on crossing paths with denormal and nearly coincident points, and on
    // nearly collinear ones a million units long, found by fuzzing: the
    // tessellator gets the points on a power-of-two grid, 2^-12 (well inside
    // the weld distance) or 2^-16 of the path's extent when that is coarser.
    Vector2f low = kept > 0 ? points[0] : Vector2f(0.0f, 0.0f);
    Vector2f high = low;
    for (int32_t i = 1; i < kept; ++i)
    {
        low = Vector2f(std::min(low.x, points[i].x), std::min(low.y, points[i].y));
        high = Vector2f(std::max(high.x, points[i].x), std::max(high.y, points[i].y));
    }
    int extentExponent = 0;
    // frexp gives the power of two just above the extent. An extent of 10 gives exponent 4, so the
    // scale is 2^12; an extent of 1000 gives 10, so it is 2^6 and the points land on multiples of
    // 1/64.
    std::frexp(std::max(high.x - low.x, high.y - low.y), &extentExponent);
    const float scale = std::ldexp(1.0f, std::min(kTessGridExponent, kTessGridSteps - extentExponent));
    for (int32_t i = 0; i < kept; ++i)
        points[i] = Vector2f(std::round(points[i].x * scale) / scale, std::round(points[i].y * scale) / scale);
    // Two points enclose nothing. When no path gets this far anyContour stays false and the
    // tessellation is not run at all.
    if (kept > 2)
    {
        // The tessellator copies the coordinates into its own mesh, so the buffer can be released
        // straight after.
        tessAddContour(&tess, 2, points, sizeof(Vector2f), kept);
        anyContour = true;
    }
    if (points != stack)
        KORVA_FREE(MemLabel::TempAlloc, points);
}
} // namespace

KORVA_IMPLEMENT_OBJECT_CLASS(PolygonCollider2D)

int32_t TransformAndWeldPath(const Polygon2D::Path& path, const Matrix4x4f& matrix, const Vector2f& offset, Vector2f* out)
{
    int32_t kept = 0;
    for (const Vector2f& point : path)
    {
        const float x = point.x + offset.x;
        const float y = point.y + offset.y;
        const float tx = matrix.Get(0, 0) * x + matrix.Get(0, 1) * y + matrix.Get(0, 3);
        const float ty = matrix.Get(1, 0) * x + matrix.Get(1, 1) * y + matrix.Get(1, 3);
        // The depth never reaches out, but it counts in the distance test: a matrix that moves a
        // point too far along z rejects the path as well.
        const float tz = matrix.Get(2, 0) * x + matrix.Get(2, 1) * y + matrix.Get(2, 3);
        // The squared length of a finite point can still overflow to infinity,
        // which the comparison rejects too.
        if (!std::isfinite(tx) || !std::isfinite(ty) || !std::isfinite(tz) || !(tx * tx + ty * ty + tz * tz <= kPathFarthestSquared))
            return 0;
        const Vector2f transformed(tx, ty);
        // Measured from the last point kept, not the last one read, so small steps add up. With x
        // at 0, 0.002 and 0.004 the second point is dropped and the third, 0.004 from the first,
        // is kept.
        if (kept > 0 && PathWeldDistanceSquared(transformed, out[kept - 1]) <= kPathWeldSquared)
            continue;
        out[kept++] = transformed;
    }
    return kept;
}

b2PolygonShape* BuildConvexShapes(const Polygon2D& points, const Vector2f& offset, const Matrix4x4f& matrix,
                                  dynamic_array<const b2Shape*>& shapes, int32_t& createState)
{
    // Callers get an empty list together with a null result. createState is written only when a
    // piece is dropped, so the caller must set it beforehand.
    shapes.clear();
    TESStesselator* tess = tessNewTess(nullptr);
    if (tess == nullptr)
        return nullptr;
    bool anyContour = false;
    for (int path = 0; path < points.GetPathCount(); ++path)
        if (points.GetPath(path).size() > 2)
            AddPathContour(*tess, points.GetPath(path), offset, matrix, anyContour);
    // Under the odd rule a path inside another cuts a hole, and a third path inside that hole is
    // solid again. A failed tessellation counts as zero elements.
    const int elementCount = anyContour && tessTesselate(tess, TESS_WINDING_ODD, TESS_POLYGONS, kPieceMaxVertices, 2, nullptr) != 0
                                 ? tessGetElementCount(tess)
                                 : 0;
    if (elementCount <= 0)
    {
        tessDeleteTess(tess);
        return nullptr;
    }
    // One block has room for a shape per element, so it never grows and the addresses put in
    // shapes stay valid until it is freed.
    auto* block =
        static_cast<b2PolygonShape*>(KORVA_MALLOC(MemLabel::TempAlloc, sizeof(b2PolygonShape) * static_cast<size_t>(elementCount)));
    const TESSindex* elements = tessGetElements(tess);
    const TESSreal* vertices = tessGetVertices(tess);
    const int vertexCount = tessGetVertexCount(tess);
    int32_t made = 0;
    for (int element = 0; element < elementCount; ++element)
    {
        Vector2f piece[kPieceMaxVertices];
        int32_t count = 0;
        for (int k = 0; k < kPieceMaxVertices; ++k)
        {
            // Each element takes kPieceMaxVertices slots whatever its size, so element 2 begins at
            // slot 16. A shorter polygon is filled up with the undefined index, which ends the
            // loop.
            const TESSindex index = elements[element * kPieceMaxVertices + k];
            if (index == kTessUndefinedIndex || index < 0 || index >= vertexCount)
                break;
            const Vector2f vertex(vertices[2 * index], vertices[2 * index + 1]);
            if (count > 0 && PathWeldDistanceSquared(vertex, piece[count - 1]) <= kPathWeldSquared)
                continue;
            piece[count++] = vertex;
        }
        // A dropped piece marks the result as incomplete, yet the others are still built. If all
        // are dropped the function returns null and CreateShapes reports kInvalidShape instead.
        if (count < 3 || !IsValidPolygon(piece, count))
        {
            createState = PolygonCollider2D::kPiecesMissing;
            continue;
        }
        b2Vec2 corners[kPieceMaxVertices];
        for (int32_t i = 0; i < count; ++i)
            corners[i].Set(piece[i].x, piece[i].y);
        // The block is raw memory, so each shape is constructed in place. Advancing made only here
        // packs the shapes without gaps after a dropped piece.
        b2PolygonShape* shape = new (block + made++) b2PolygonShape;
        Box2DAdapter::SetPolygon(*shape, corners, count);
        shapes.push_back(shape);
    }
    // elements and vertices point into the tessellator's memory, so it is deleted only once the
    // last piece has been read.
    tessDeleteTess(tess);
    if (made == 0)
    {
        KORVA_FREE(MemLabel::TempAlloc, block);
        return nullptr;
    }
    return block;
}

void FreeConvexShapes(b2PolygonShape* block)
{
    // Polygon shapes own nothing: their destructors have nothing to do.
    if (block != nullptr)
        KORVA_FREE(MemLabel::TempAlloc, block);
}

PolygonCollider2D::PolygonCollider2D(MemoryLabel label, ObjectCreationMode mode) : Collider2D(label, mode)
{
    m_Points.Clear();
}

PolygonCollider2D::~PolygonCollider2D() = default;

void PolygonCollider2D::InitializeClass()
{
    RegisterObjectTransferFunctions(kClassID, ObjectTransfersOf<PolygonCollider2D>::Get());
    RegisterFieldRename("PolygonCollider2D", "m_Poly", "m_Points");
}

void PolygonCollider2D::CleanupClass()
{
    UnregisterObjectTransferFunctions(kClassID);
}

void PolygonCollider2D::ResetToDefaults()
{
    Collider2D::ResetToDefaults();
    m_Points.Clear();
}

void PolygonCollider2D::CheckConsistency()
{
    Collider2D::CheckConsistency();
    m_Points.ZeroInvalidPoints();
}

void PolygonCollider2D::ResetAndNotify()
{
    GameObject* gameObject = GetGameObjectPtr();
    Polygon2D::Paths outline(MemLabel::Physics2D);
    Vector2f center;
    Vector2f extents;
    // An empty outline counts as no outline and falls through to the renderer's bounds.
    if (gameObject != nullptr && GetMeshServices().SpriteRendererGetPhysicsOutline(*gameObject, outline) && !outline.empty())
        m_Points.SetPaths(outline);
    else if (gameObject != nullptr && GetRendererLocalBounds(*gameObject, center, extents))
    {
        // The larger extent serves both axes, which keeps the polygon regular: extents of 2 and
        // 0.5 give radius 2. The negated test also replaces a NaN radius with 1.
        float radius = std::max(extents.x, extents.y);
        if (!(radius > 0.0f))
            radius = 1.0f;
        m_Points.SetEllipse(kFitPolygonPoints, Vector2f(radius, radius), center);
    }
    else
        m_Points.SetEllipse(kFitPolygonPoints, Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f));
    m_Points.ZeroInvalidPoints();
    if (gameObject != nullptr)
        Recreate(true, nullptr);
}

void PolygonCollider2D::SetPoints(const Polygon2D& points)
{
    m_Points = points;
    m_Points.ZeroInvalidPoints();
    Recreate(true, nullptr);
}

void PolygonCollider2D::SetShapeFromPolygon(const Polygon2D& polygon)
{
    // A message polygon without paths has no first path to take.
    if (polygon.GetPathCount() == 0)
        return;
    m_Points.SetPath(0, polygon.GetPath(0));
    m_Points.ZeroInvalidPoints();
    Recreate(true, nullptr);
}

void PolygonCollider2D::CreateShapes(Rigidbody2D* skip)
{
    // Leaves the create state as it was; an inactive object is not a shape error.
    if (GetGameObjectPtr() == nullptr || !GetGameObject().IsActiveInHierarchy())
        return;
    // Path 0 decides for the whole collider: when it has fewer than three points nothing is built,
    // even if later paths could be.
    if (m_Points.GetPathCount() == 0 || m_Points.GetPath(0).size() <= 2)
    {
        SetCreateState(kInvalidShape);
        return;
    }
    Matrix4x4f matrix;
    // skip names a body to pass over, as when Rigidbody2D::Cleanup moves its colliders elsewhere
    // before its own body is destroyed.
    b2Body* body = GetBodyAndMatrix(skip, matrix);
    if (body == nullptr)
        return;
    dynamic_array<const b2Shape*> shapes(MemLabel::TempAlloc);
    int32_t state = kCreated;
    b2PolygonShape* block = BuildConvexShapes(m_Points, m_Offset, matrix, shapes, state);
    if (block == nullptr)
    {
        SetCreateState(kInvalidShape);
        return;
    }
    // Box2D clones a shape when it creates a fixture, so the block is needed only until this call
    // returns.
    CreateFixtures(matrix, *body, shapes.data(), static_cast<int32_t>(shapes.size()));
    SetCreateState(state);
    FreeConvexShapes(block);
}
