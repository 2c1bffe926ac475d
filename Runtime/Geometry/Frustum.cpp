/*
 * Builds frustum corners, encloses them in a sphere, and clips frustums or polygon lists by planes
 * to get projected bounds or point sets. Corner arrays pair near corner i with far corner i + 4,
 * and the slicing, sphere and clipping code index by that layout. Both clipping routines rely on
 * ClipPolygonByPlane: one projects the kept vertices, the other feeds the output of one box plane
 * into the next.
 */
#include "Runtime/Geometry/Frustum.h"

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/PolygonClip.h"

#include <algorithm>
#include <cmath>

namespace
{
// (m x (p, 1)).xyz / w, or the origin when w is within 1e-7 of 0.
Vector3f ProjectPoint(const Matrix4x4f& m, const Vector3f& p)
{
    const float w = m.Get(3, 0) * p.x + m.Get(3, 1) * p.y + m.Get(3, 2) * p.z + m.Get(3, 3);
    if (!(std::fabs(w) > 1e-7f))
        return Vector3f();
    return m.MultiplyPoint3(p) / w;
}

float Determinant(const float rows[4][4])
{
    Matrix4x4f m;
    for (int r = 0; r < 4; ++r)
    {
        for (int c = 0; c < 4; ++c)
            m.Get(r, c) = rows[r][c];
    }
    return m.GetDeterminant();
}

// The sphere on the diameter a-b when both others lie within it.
bool DiameterSphereHolds(const Vector3f& a, const Vector3f& b, const Vector3f& other0, const Vector3f& other1, Vector3f& center,
                         float& radius)
{
    const Vector3f c = (a + b) * 0.5f;
    // Squared distances are enough for the test, so the root is taken on success alone. On failure
    // center and radius stay untouched.
    const float r2 = SqrMagnitude(a - c);
    if (SqrMagnitude(other0 - c) <= r2 && SqrMagnitude(other1 - c) <= r2)
    {
        center = c;
        radius = std::sqrt(r2);
        return true;
    }
    return false;
}

// Polygons as one vertex array and their vertex counts.
struct PolygonList
{
    dynamic_array<Vector3f> vertices{MemLabel::TempAlloc};
    dynamic_array<int> counts{MemLabel::TempAlloc};

    void Add(const Vector3f* points, int count)
    {
        for (int i = 0; i < count; ++i)
            vertices.push_back(points[i]);
        counts.push_back(count);
    }
};

// The exit parameter of the ray p + t d (0 <= t <= 1e30) through the box, by
// slabs in the order z, y, x; false when the ray misses it.
bool RayExitFromBox(const Vector3f& p, const Vector3f& d, const Vector3f& boxMin, const Vector3f& boxMax, float& exit)
{
    float tNear = 0.0f;
    float tFar = 1e30f;
    for (int axis = 2; axis >= 0; --axis)
    {
        // A ray parallel to this slab has no crossing to divide by: it misses if it starts
        // outside, otherwise the slab sets no limit.
        if (std::fabs(d[axis]) <= 1e-10f)
        {
            if (p[axis] < boxMin[axis] || p[axis] > boxMax[axis])
                return false;
            continue;
        }
        float t0 = (boxMin[axis] - p[axis]) / d[axis];
        float t1 = (boxMax[axis] - p[axis]) / d[axis];
        // A negative direction meets the maximum side first. With a slab 0..1, p = 0.25 and d =
        // -1, t0 = 0.25 and t1 = -0.75 swap, so this slab is left at 0.25.
        if (t0 > t1)
            std::swap(t0, t1);
        tNear = std::max(tNear, t0);
        tFar = std::min(tFar, t1);
        if (tNear > tFar)
            return false;
    }
    exit = tFar;
    return true;
}
} // namespace

void GetFrustumPoints(const Matrix4x4f& clipToWorld, Vector3f out[8])
{
    static const float kCorner[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int i = 0; i < 8; ++i)
        out[i] = ProjectPoint(clipToWorld, Vector3f(kCorner[i % 4][0], kCorner[i % 4][1], i < 4 ? -1.0f : 1.0f));
}

void LerpFrustumPoints(const Vector3f corners[8], Vector3f out[8], float nearFraction, float farFraction)
{
    for (int i = 0; i < 4; ++i)
    {
        // Copied by value, and edge is computed before either write, because out may be the same
        // array.
        const Vector3f nearCorner = corners[i];
        const Vector3f edge = corners[i + 4] - nearCorner;
        out[i] = nearCorner + edge * nearFraction;
        out[i + 4] = nearCorner + edge * farFraction;
    }
}

void CalculatePyramidPoints(const Matrix4x4f& matrix, float distance, float divisor, Vector3f out[5])
{
    const float h = distance / divisor;
    out[0] = matrix.GetPosition();
    out[1] = matrix.MultiplyPoint3(Vector3f(-h, -h, distance));
    out[2] = matrix.MultiplyPoint3(Vector3f(h, -h, distance));
    out[3] = matrix.MultiplyPoint3(Vector3f(h, h, distance));
    out[4] = matrix.MultiplyPoint3(Vector3f(-h, h, distance));
}

void CalculateBoundingSphere4(const Vector3f corners[8], Vector3f& center, float& radius)
{
    const Vector3f p[4] = {corners[0], corners[3], corners[5], corners[7]};
    if (DiameterSphereHolds(p[2], p[3], p[0], p[1], center, radius))
        return;
    if (DiameterSphereHolds(p[0], p[1], p[2], p[3], center, radius))
        return;

    // Determinant form of the sphere through four points: A is the common denominator, X, Y and Z
    // give the centre, C the constant term. For (0, 0, 0), (2, 0, 0), (0, 2, 0) and (0, 0, 2), a
    // is -8 and the X, Y and Z determinants are -16, so the centre is (1, 1, 1); C is 0, so r2 is
    // 3.
    float rowsA[4][4], rowsX[4][4], rowsY[4][4], rowsZ[4][4], rowsC[4][4];
    for (int i = 0; i < 4; ++i)
    {
        const float x = p[i].x, y = p[i].y, z = p[i].z, q = x * x + y * y + z * z;
        const float a[4] = {x, y, z, 1}, dx[4] = {q, y, z, 1}, dy[4] = {x, q, z, 1}, dz[4] = {x, y, q, 1}, c[4] = {q, x, y, z};
        std::copy(a, a + 4, rowsA[i]);
        std::copy(dx, dx + 4, rowsX[i]);
        std::copy(dy, dy + 4, rowsY[i]);
        std::copy(dz, dz + 4, rowsZ[i]);
        std::copy(c, c + 4, rowsC[i]);
    }
    const float a = Determinant(rowsA);
    if (a != 0.0f)
    {
        center = Vector3f(Determinant(rowsX), Determinant(rowsY), Determinant(rowsZ)) * (0.5f / a);
        const float r2 = SqrMagnitude(center) - Determinant(rowsC) / a;
        // Nearly flat points can pass the a != 0 test and still overflow in the divisions. A
        // result that isn't finite falls through to the mean-based sphere, which overwrites
        // center.
        if (std::isfinite(r2))
        {
            // Rounding can push r2 just below 0, where the root would be NaN.
            radius = std::sqrt(std::max(r2, 0.0f));
            return;
        }
    }
    // Coplanar points: no sphere passes through all four.
    center = (p[0] + p[1] + p[2] + p[3]) * 0.25f;
    float farthest = 0.0f;
    for (const Vector3f& point : p)
        farthest = std::max(farthest, SqrMagnitude(point - center));
    radius = std::sqrt(farthest);
}

void CalculateProjectedBounds(const Vector3f* vertices, const uint8_t* vertexCounts, int polygonCount, const Plane& clipPlane,
                              const Matrix4x4f& matrix, MinMaxAABB& bounds)
{
    // Room the clip asks for, for the largest polygon a byte count allows.
    Vector3f clipped[2 * 255];
    Vector3f cuts[255];
    for (int i = 0; i < polygonCount; ++i)
    {
        const int count = vertexCounts[i];
        int clippedCount = 0;
        int cutCount = 0;
        if (ClipPolygonByPlane(count, vertices, clipPlane, clippedCount, clipped, cutCount, cuts))
        {
            for (int j = 0; j < clippedCount; ++j)
                bounds.Encapsulate(ProjectPoint(matrix, clipped[j]));
        }
        // Advances even when the clip removed the whole polygon, since the next one starts after
        // its original vertices.
        vertices += count;
    }
    // Empty bounds stay empty, since max(+infinity, -1) is +infinity. Bounds wholly off one side
    // end up inverted: x from 2 to 3 becomes 2 to 1, which IsValid reports as false. z isn't
    // clamped.
    bounds.m_Min.x = std::max(bounds.m_Min.x, -1.0f);
    bounds.m_Min.y = std::max(bounds.m_Min.y, -1.0f);
    bounds.m_Max.x = std::min(bounds.m_Max.x, 1.0f);
    bounds.m_Max.y = std::min(bounds.m_Max.y, 1.0f);
}

void ClipFrustumAgainstBox(const Vector3f corners[8], const Vector3f& boxMin, const Vector3f& boxMax, const Vector3f& direction,
                           dynamic_array<Vector3f>& points)
{
    static const int kFaces[6][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
    // The normals point into the box, so the kept side is the inside: with boxMax.y = 3, a point
    // at y = 5 gives -5 + 3 = -2 and is dropped.
    const Plane boxPlanes[6] = {
        {Vector3f(0, 1, 0), -boxMin.y}, {Vector3f(0, -1, 0), boxMax.y}, {Vector3f(1, 0, 0), -boxMin.x},
        {Vector3f(-1, 0, 0), boxMax.x}, {Vector3f(0, 0, 1), -boxMin.z}, {Vector3f(0, 0, -1), boxMax.z},
    };

    PolygonList polygons;
    for (const int* face : kFaces)
    {
        const Vector3f quad[4] = {corners[face[0]], corners[face[1]], corners[face[2]], corners[face[3]]};
        polygons.Add(quad, 4);
    }

    size_t produced = 0;
    dynamic_array<Vector3f> clipped(MemLabel::TempAlloc);
    dynamic_array<Vector3f> cuts(MemLabel::TempAlloc);
    for (int p = 0; p < 6 && !polygons.counts.empty(); ++p)
    {
        PolygonList next;
        // An upper bound, as a polygon adds at most one crossing per vertex. cutCount runs on
        // across the polygons of this plane, so cuts gathers the whole cross-section.
        cuts.resize(polygons.vertices.size());
        int cutCount = 0;
        const Vector3f* vertices = polygons.vertices.data();
        for (int count : polygons.counts)
        {
            clipped.resize(2 * static_cast<size_t>(count));
            int clippedCount = 0;
            if (ClipPolygonByPlane(count, vertices, boxPlanes[p], clippedCount, clipped.data(), cutCount, cuts.data()))
                next.Add(clipped.data(), clippedCount);
            produced += static_cast<size_t>(clippedCount);
            vertices += count;
        }
        // The section through this plane becomes a face for the planes after it.
        if (p < 5 && cutCount > 0)
            next.Add(cuts.data(), cutCount);
        polygons = std::move(next);
    }
    if (polygons.counts.empty())
        return;

    // The last plane adds no section face, so the final vertices number at most produced, and two
    // points per vertex fit without growth. Corners shared by faces repeat: a frustum strictly
    // inside the box leaves 6 x 4 = 24 vertices.
    points.reserve(points.size() + 2 * produced);
    const Vector3f towards = -direction;
    for (const Vector3f& vertex : polygons.vertices)
    {
        points.push_back(vertex);
        float exit = 0.0f;
        if (RayExitFromBox(vertex, towards, boxMin, boxMax, exit))
            points.push_back(vertex + towards * exit);
    }
}
