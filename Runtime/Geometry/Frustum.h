#pragma once

#include <cstdint>

class Matrix4x4f;
struct MinMaxAABB;
struct Plane;
struct Vector3f;
template <class T> class dynamic_array;

// Frustum corners: the near rectangle, then the far one, each in the order
// (-1, -1), (+1, -1), (+1, +1), (-1, +1) of normalised device x and y.

// The corners of the clip cube [-1, 1]^3 (near is z = -1) taken through
// clipToWorld with the w division; a corner whose |w| <= 1e-7 becomes the origin.
void GetFrustumPoints(const Matrix4x4f& clipToWorld, Vector3f out[8]);

// A slice of the frustum: near corner i moved to nearFraction and far corner i to
// farFraction of the way from near corner i to far corner i. out may be corners.
void LerpFrustumPoints(const Vector3f corners[8], Vector3f out[8], float nearFraction, float farFraction);

// The apex (the matrix's translation) and the four corners
// matrix x (-+h, -+h, distance) with h = distance / divisor, in corner order.
void CalculatePyramidPoints(const Matrix4x4f& matrix, float distance, float divisor, Vector3f out[5]);

// A sphere around the frustum through corners 0, 3, 5 and 7: the sphere on the
// diameter 5-7 or 0-3 when it holds the other pair, else the sphere through all
// four points. Four points in one plane have no such sphere; they get the sphere
// around their mean that reaches the farthest of them.
void CalculateBoundingSphere4(const Vector3f corners[8], Vector3f& center, float& radius);

// Clips each convex polygon (vertexCounts[i] vertices, consecutive in vertices)
// against clipPlane, projects the kept vertices by matrix with the w division of
// GetFrustumPoints and widens bounds, which the caller has initialised. At the end
// the minimum x and y are raised to -1 and the maximum x and y lowered to 1.
void CalculateProjectedBounds(const Vector3f* vertices, const uint8_t* vertexCounts, int polygonCount, const Plane& clipPlane,
                              const Matrix4x4f& matrix, MinMaxAABB& bounds);

// The part of the frustum inside the box, extended against direction: the
// frustum's faces are clipped by the box's planes (with the cross-sections cut on
// the way as further faces) and every remaining vertex is appended to points,
// followed by the point where the ray vertex - t direction (t >= 0) leaves the box
// when it runs through it. Nothing is appended when nothing of the frustum remains.
void ClipFrustumAgainstBox(const Vector3f corners[8], const Vector3f& boxMin, const Vector3f& boxMax, const Vector3f& direction,
                           dynamic_array<Vector3f>& points);
