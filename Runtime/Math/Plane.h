#pragma once

#include "Runtime/Math/Vector3.h"

#include <cmath>

// A plane by its normal and distance: the signed distance of p is
// normal . p + distance, and p is in front (inside) when that is >= 0.
struct Plane
{
    Vector3f normal;
    float distance = 0.0f;

    float GetDistanceToPoint(const Vector3f& p) const { return Dot(normal, p) + distance; }
};

// The point where the segment p0-p1 meets the plane. False when the segment is
// parallel to it within 1e-6 or meets it outside [p0, p1].
inline bool IntersectSegmentPlane(const Vector3f& p0, const Vector3f& p1, const Plane& plane, Vector3f* point)
{
    const Vector3f direction = p1 - p0;
    const float denominator = Dot(plane.normal, direction);
    if (std::fabs(denominator) <= 1e-6f)
        return false;
    const float t = (-Dot(plane.normal, p0) - plane.distance) / denominator;
    if (t < 0.0f || t > 1.0f)
        return false;
    *point = p0 + direction * t;
    return true;
}
