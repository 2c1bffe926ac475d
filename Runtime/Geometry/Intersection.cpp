/*
 * Tests overlap between boxes, spheres, plane sets and rays, and measures a few distances.
 * Box-plane tests compare the signed distance of the centre with the box's reach along the normal,
 * one plane at a time here or four at a time through PlaneKernels, whose groups
 * PreparePackedPlanes fills beforehand. Box-sphere tests use a squared point-to-box distance where
 * the transform allows it. Whether touching counts as overlap differs between the functions, so
 * they are not interchangeable.
 */
#include "Runtime/Geometry/Intersection.h"

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Internal/PlaneKernels.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Geometry/Sphere.h"
#include "Runtime/Math/Matrix4x4.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// How far the box reaches towards the plane's front from its centre.
float ProjectedExtent(const Plane& plane, const Vector3f& extent)
{
    return std::fabs(plane.normal.x) * extent.x + std::fabs(plane.normal.y) * extent.y + std::fabs(plane.normal.z) * extent.z;
}

bool BoxBehindPlane(const AABB& box, const Plane& plane)
{
    // The box is behind when even its foremost point has a negative distance. With normal (0.6,
    // 0.8, 0) and extent (1, 2, 3) the reach is 2.2: a centre at -2.5 is behind, one at -2 isn't,
    // and neither is a box that just touches.
    return plane.GetDistanceToPoint(box.m_Center) + ProjectedExtent(plane, box.m_Extent) < 0.0f;
}

// Unit length, or zero for a vector too short to have a direction.
Vector3f NormalizeOrZero(const Vector3f& v, float minimumLength, float* length = nullptr)
{
    const float l = Magnitude(v);
    if (length != nullptr)
        *length = l;
    return l > minimumLength ? v / l : Vector3f();
}
} // namespace

bool IsContainedInAABB(const AABB& inner, const AABB& outer)
{
    const Vector3f innerMin = inner.GetMin(), innerMax = inner.GetMax();
    const Vector3f outerMin = outer.GetMin(), outerMax = outer.GetMax();
    for (int i = 0; i < 3; ++i)
    {
        if (!(innerMin[i] >= outerMin[i] && innerMax[i] <= outerMax[i]))
            return false;
    }
    return true;
}

bool IntersectAABBAABB(const AABB& a, const AABB& b)
{
    for (int i = 0; i < 3; ++i)
    {
        // Strict, so touching boxes don't overlap: centres 0 and 2 with extents 1 give 2 < 2. The
        // inclusive variant accepts them.
        if (!(std::fabs(a.m_Center[i] - b.m_Center[i]) < a.m_Extent[i] + b.m_Extent[i]))
            return false;
    }
    return true;
}

bool IntersectAABBAABBInclusive(const AABB& a, const AABB& b)
{
    for (int i = 0; i < 3; ++i)
    {
        if (!(std::fabs(a.m_Center[i] - b.m_Center[i]) <= a.m_Extent[i] + b.m_Extent[i]))
            return false;
    }
    return true;
}

bool IntersectMinMaxAABB(const MinMaxAABB& a, const MinMaxAABB& b)
{
    for (int i = 0; i < 3; ++i)
    {
        if (a.m_Min[i] > b.m_Max[i] || a.m_Max[i] < b.m_Min[i])
            return false;
    }
    return true;
}

bool IntersectionMinMaxAABB(const MinMaxAABB& a, const MinMaxAABB& b, MinMaxAABB& out)
{
    // On a miss out keeps its value. It may be a or b, since the new minimum reads just the
    // minimums and the new maximum just the maximums.
    if (!IntersectMinMaxAABB(a, b))
        return false;
    out.m_Min = Vector3f(std::max(a.m_Min.x, b.m_Min.x), std::max(a.m_Min.y, b.m_Min.y), std::max(a.m_Min.z, b.m_Min.z));
    out.m_Max = Vector3f(std::min(a.m_Max.x, b.m_Max.x), std::min(a.m_Max.y, b.m_Max.y), std::min(a.m_Max.z, b.m_Max.z));
    return true;
}

float CalculateSqrDistance(const Vector3f& point, const AABB& box)
{
    float sum = 0.0f;
    for (int i = 0; i < 3; ++i)
    {
        // Negative while the point is within the box's range on this axis, which then adds
        // nothing. Overshoots of 2 on x and 1 on y give 5; an inside point gives 0.
        const float outside = std::fabs(point[i] - box.m_Center[i]) - box.m_Extent[i];
        if (outside > 0.0f)
            sum += outside * outside;
    }
    return sum;
}

bool IntersectSphereAABB(const AABB& box, const Sphere& sphere)
{
    // Strict, so a sphere of radius 0 overlaps nothing, even from inside the box.
    return CalculateSqrDistance(sphere.m_Center, box) < sphere.m_Radius * sphere.m_Radius;
}

bool IntersectTransformedAABBSphere(const AABB& box, const Matrix4x4f& boxToWorld, uint32_t scaleFlags, const Sphere& sphere)
{
    const float radius = sphere.m_Radius;
    const Vector3f column[3] = {boxToWorld.GetAxisX(), boxToWorld.GetAxisY(), boxToWorld.GetAxisZ()};

    if ((scaleFlags & 2u) == 0)
    {
        // Rotation and uniform scale: take the sphere into the box's space.
        const float s = scaleFlags != 0 ? 1.0f / Magnitude(column[0]) : 1.0f;
        const Vector3f offset = sphere.m_Center - boxToWorld.GetPosition();
        // The columns have length 1 / s, so the dot product carries the scale once and undoing the
        // transform divides by it again, hence s twice. At scale 2, s is 0.5 and an offset of 4
        // along x gives 8 x 0.25 = 2.
        const Vector3f local(Dot(column[0], offset) * s * s, Dot(column[1], offset) * s * s, Dot(column[2], offset) * s * s);
        const float localRadius = s * radius;
        return CalculateSqrDistance(local, box) < localRadius * localRadius;
    }

    const Vector3f d = sphere.m_Center - boxToWorld.MultiplyPoint3(box.m_Center);
    if (SqrMagnitude(d) < radius * radius)
        return true;

    Vector3f axis[3];
    float scale[3];
    for (int i = 0; i < 3; ++i)
        axis[i] = NormalizeOrZero(column[i], 0.0f, &scale[i]);
    float skew = 0.0f;
    for (int i = 0; i < 3; ++i)
        skew = std::max(skew, std::fabs(Dot(axis[i], axis[(i + 1) % 3])));
    const bool orthogonal = !(skew > 1e-4f);
    if (!orthogonal)
    {
        // A sheared box is bounded by the planes whose normals are the rows of the
        // inverse basis.
        Matrix4x4f inverse;
        InvertMatrix4x4_General3D(boxToWorld, inverse);
        for (int i = 0; i < 3; ++i)
            axis[i] = NormalizeOrZero(Vector3f(inverse.Get(i, 0), inverse.Get(i, 1), inverse.Get(i, 2)), 1e-5f);
    }

    float sumOfSquares = 0.0f;
    float largest = 0.0f;
    for (int j = 0; j < 3; ++j)
    {
        // When sheared, axis j is perpendicular to the other two columns, so column j alone sets
        // the reach along it.
        const float reach = orthogonal ? box.m_Extent[j] * scale[j] : box.m_Extent[j] * Dot(column[j], axis[j]);
        const float gap = std::max(0.0f, std::fabs(Dot(d, axis[j])) - std::fabs(reach));
        sumOfSquares += gap * gap;
        largest = std::max(largest, gap);
    }
    // Gaps along perpendicular axes combine by Pythagoras into the true distance. The face normals
    // of a sheared box aren't perpendicular, so the largest gap serves as a lower bound: it
    // rejects no overlapping sphere but may accept one just off an edge.
    return orthogonal ? sumOfSquares < radius * radius : largest < radius;
}

bool IntersectAABBPlanes(const AABB& box, const Plane* planes, int count)
{
    // Passing means no single plane has the whole box behind it; a box outside near the meeting of
    // two planes can still pass. Zero planes give true.
    for (int i = 0; i < count; ++i)
    {
        if (BoxBehindPlane(box, planes[i]))
            return false;
    }
    return true;
}

bool IntersectAABBFrustum(const AABB& box, const Plane* frustumPlanes)
{
    return IntersectAABBPlanes(box, frustumPlanes, 6);
}

bool IntersectAABBPlaneMask(const AABB& box, const Plane* planes, uint32_t mask)
{
    // The loop ends after the highest set bit, so planes must reach that index: mask 5 tests
    // planes 0 and 2, and mask 0 gives true.
    for (int i = 0; mask != 0; ++i, mask >>= 1)
    {
        if ((mask & 1u) != 0 && BoxBehindPlane(box, planes[i]))
            return false;
    }
    return true;
}

int PreparePackedPlanes(const Plane* planes, int count, PackedPlaneGroup* out)
{
    if (count <= 0)
        return 0;
    const int rounded = (count + 3) & ~3;
    for (int i = 0; i < rounded; ++i)
    {
        // Spare lanes repeat the last plane, which can't change the outcome of the packed tests: 6
        // planes fill 8 slots in 2 groups, with plane 5 in slots 5 to 7.
        const Plane& plane = planes[std::min(i, count - 1)];
        PackedPlaneGroup& group = out[i / 4];
        group.normalX[i % 4] = plane.normal.x;
        group.normalY[i % 4] = plane.normal.y;
        group.normalZ[i % 4] = plane.normal.z;
        group.distance[i % 4] = plane.distance;
    }
    return rounded;
}

bool IntersectAABBPackedPlanes(const AABB& box, const PackedPlaneGroup* planes, int count)
{
    const float center[3] = {box.m_Center.x, box.m_Center.y, box.m_Center.z};
    const float extent[3] = {box.m_Extent.x, box.m_Extent.y, box.m_Extent.z};
    return PlaneKernels::IntersectBox<Simd4>(center, extent, planes, count);
}

bool IntersectSpherePackedPlanes(const Sphere& sphere, const PackedPlaneGroup* planes, int count)
{
    const float center[3] = {sphere.m_Center.x, sphere.m_Center.y, sphere.m_Center.z};
    return PlaneKernels::IntersectSphere<Simd4>(center, sphere.m_Radius, planes, count);
}

float PointDistanceBehindPlanes(const Vector3f& point, const Plane* planes, int count)
{
    // Without branches: the planes come in no order, so which one decides is
    // unpredictable.
    constexpr float kNone = -std::numeric_limits<float>::infinity();
    float leastBehind = kNone;
    for (int i = 0; i < count; ++i)
    {
        const float distance = planes[i].GetDistanceToPoint(point);
        // Planes with the point in front map to -infinity and drop out, leaving the smallest
        // depth: distances -3, 2 and -0.5 return 0.5.
        leastBehind = std::max(leastBehind, distance < 0.0f ? distance : kNone);
    }
    return leastBehind == kNone ? 0.0f : -leastBehind;
}

bool IntersectRayTriangle(const Ray& ray, const Vector3f& v0, const Vector3f& v1, const Vector3f& v2, float* t)
{
    const Vector3f e1 = v1 - v0;
    const Vector3f e2 = v2 - v0;
    const Vector3f p = Cross(ray.m_Direction, e2);
    const float det = Dot(e1, p);
    // A tiny determinant means a ray parallel to the triangle's plane or a triangle with hardly
    // any area. The absolute value lets the ray hit from either side.
    if (std::fabs(det) < 1e-6f)
        return false;
    const Vector3f s = ray.m_Origin - v0;
    const float u = Dot(s, p) / det;
    if (u < 0.0f || u > 1.0f)
        return false;
    const Vector3f q = Cross(s, e1);
    const float v = Dot(ray.m_Direction, q) / det;
    if (v < 0.0f || u + v > 1.0f)
        return false;
    const float hit = Dot(e2, q) / det;
    if (hit < 0.0f)
        return false;
    if (t != nullptr)
        *t = hit;
    return true;
}

bool IntersectRayTriangle(const Ray& ray, const Vector3f& v0, const Vector3f& v1, const Vector3f& v2)
{
    return IntersectRayTriangle(ray, v0, v1, v2, nullptr);
}

bool IntersectRayPlane(const Ray& ray, const Plane& plane, float* t)
{
    const float denominator = Dot(plane.normal, ray.m_Direction);
    if (std::fabs(denominator) <= 1e-6f)
        return false;
    *t = (-Dot(plane.normal, ray.m_Origin) - plane.distance) / denominator;
    // t has been written even when this is false, while a parallel ray leaves it alone. A hit at
    // exactly 0 is rejected here, whereas the triangle test accepts it.
    return *t > 0.0f;
}
