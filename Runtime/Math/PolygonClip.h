#pragma once

struct Plane;
struct Vector3f;

// The crossing point of the edge a-b, whose ends lie on opposite sides of the
// plane at the given distances: the point ClipPolygonByPlane emits for it.
Vector3f ClipEdgeCrossing(const Vector3f& a, const Vector3f& b, float distanceA, float distanceB, const Plane& plane);

// Clips a convex polygon against one plane (Sutherland-Hodgman): vertices
// behind the plane are removed and each crossing edge contributes its crossing
// point, which is also appended to cutPoints (cutCount is advanced). Returns true
// when vertices remain; fewer than 3 input vertices give 0 and false.
//
// Room the caller provides: outVertices holds 2 x vertexCount points (a convex
// polygon needs vertexCount + 1; the bound also covers inputs made non-convex by
// rounding), and cutPoints has vertexCount free entries after cutCount.
bool ClipPolygonByPlane(int vertexCount, const Vector3f* vertices, const Plane& plane, int& outVertexCount, Vector3f* outVertices,
                        int& cutCount, Vector3f* cutPoints);
