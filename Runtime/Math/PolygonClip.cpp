#include "Runtime/Math/PolygonClip.h"

#include "Runtime/Math/Plane.h"

#include <algorithm>

Vector3f ClipEdgeCrossing(const Vector3f& a, const Vector3f& b, float distanceA, float distanceB, const Plane& plane)
{
    Vector3f point;
    if (IntersectSegmentPlane(a, b, plane, &point))
        return point;
    // Both ends within rounding of the plane: the segment test refuses it as
    // parallel, but the edge still crosses, and dropping the point would lose
    // the polygon's boundary there. The distances differ in sign, so this divides
    // by a non-zero number.
    const float t = std::clamp(distanceA / (distanceA - distanceB), 0.0f, 1.0f);
    return a + (b - a) * t;
}

bool ClipPolygonByPlane(int vertexCount, const Vector3f* vertices, const Plane& plane, int& outVertexCount, Vector3f* outVertices,
                        int& cutCount, Vector3f* cutPoints)
{
    outVertexCount = 0;
    if (vertexCount < 3)
        return false;

    for (int i = 0; i < vertexCount; ++i)
    {
        const Vector3f& a = vertices[i];
        const Vector3f& b = vertices[(i + 1) % vertexCount];
        const float distanceA = plane.GetDistanceToPoint(a);
        const float distanceB = plane.GetDistanceToPoint(b);
        const bool insideA = distanceA >= 0.0f;
        const bool insideB = distanceB >= 0.0f;
        if (insideA)
            outVertices[outVertexCount++] = a;
        if (insideA != insideB)
        {
            const Vector3f crossing = ClipEdgeCrossing(a, b, distanceA, distanceB, plane);
            outVertices[outVertexCount++] = crossing;
            cutPoints[cutCount++] = crossing;
        }
    }
    return outVertexCount > 0;
}
