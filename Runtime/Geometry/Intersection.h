#pragma once

#include <cstdint>

class Matrix4x4f;
struct AABB;
struct MinMaxAABB;
struct Plane;
struct Ray;
struct Sphere;
struct Vector3f;

// Pure tests on boxes, planes, spheres and rays; safe from any thread.

// The inner box's minimum >= the outer's and its maximum <= the outer's on every axis.
bool IsContainedInAABB(const AABB& inner, const AABB& outer);
// |a.centre - b.centre| < a.extent + b.extent on all three axes: touching boxes
// do not intersect.
bool IntersectAABBAABB(const AABB& a, const AABB& b);
// The same with <=: touching boxes intersect.
bool IntersectAABBAABBInclusive(const AABB& a, const AABB& b);
// Touching counts.
bool IntersectMinMaxAABB(const MinMaxAABB& a, const MinMaxAABB& b);
// The overlap box and true when the boxes intersect; out untouched otherwise.
bool IntersectionMinMaxAABB(const MinMaxAABB& a, const MinMaxAABB& b, MinMaxAABB& out);

// Squared distance from the point to the box; 0 inside.
float CalculateSqrDistance(const Vector3f& point, const AABB& box);
// Strict: a sphere that only touches the box does not intersect it.
bool IntersectSphereAABB(const AABB& box, const Sphere& sphere);
// The sphere (world space) against the box placed in the world by boxToWorld.
// scaleFlags: bit 1 (value 2) marks a non-uniform scale, any other non-zero value
// a uniform one, 0 none (kMatrixNoScale, kMatrixUniformScale, kMatrixNonUniformScale).
bool IntersectTransformedAABBSphere(const AABB& box, const Matrix4x4f& boxToWorld, uint32_t scaleFlags, const Sphere& sphere);

// False when the box lies wholly behind one of the planes; true for count <= 0.
// A box exactly on a plane is kept.
bool IntersectAABBPlanes(const AABB& box, const Plane* planes, int count);
// The six frustum planes.
bool IntersectAABBFrustum(const AABB& box, const Plane* frustumPlanes);
// The planes whose bit (1 << index) is set; true for mask 0.
bool IntersectAABBPlaneMask(const AABB& box, const Plane* planes, uint32_t mask);

// Four planes by component, for four-at-a-time tests.
struct PackedPlaneGroup
{
    float normalX[4];
    float normalY[4];
    float normalZ[4];
    float distance[4];
};

// Writes (count + 3) / 4 groups, the last filled up by repeating the last plane, and
// returns count rounded up to a multiple of 4 (0 for count <= 0).
int PreparePackedPlanes(const Plane* planes, int count, PackedPlaneGroup* out);
// The tests of IntersectAABBPlanes and of a sphere (false when normal . centre + d <
// -radius for a plane) over packed planes; count as PreparePackedPlanes returned.
// They stop at the first group with a separating plane.
bool IntersectAABBPackedPlanes(const AABB& box, const PackedPlaneGroup* planes, int count);
bool IntersectSpherePackedPlanes(const Sphere& sphere, const PackedPlaneGroup* planes, int count);

// Of the planes the point is behind, the one it is least behind: that distance as
// a positive number; 0 when it is behind none.
float PointDistanceBehindPlanes(const Vector3f& point, const Plane* planes, int count);

// Moeller-Trumbore; false for a ray parallel to the triangle within 1e-6 and for a
// hit behind the origin. t is written only on a hit.
bool IntersectRayTriangle(const Ray& ray, const Vector3f& v0, const Vector3f& v1, const Vector3f& v2, float* t);
bool IntersectRayTriangle(const Ray& ray, const Vector3f& v0, const Vector3f& v1, const Vector3f& v2);
// False for a ray parallel to the plane within 1e-6 (t untouched); otherwise t is
// written and the result is t > 0.
bool IntersectRayPlane(const Ray& ray, const Plane& plane, float* t);
