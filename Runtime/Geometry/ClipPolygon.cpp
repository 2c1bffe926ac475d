#include "Runtime/Geometry/ClipPolygon.h"

#include <algorithm>

#include "Runtime/Math/PolygonClip.h"

namespace
{
constexpr int32_t kClipPolygonMaxVertices = 127;
} // namespace

bool ClipPolygonAgainstPlane(int32_t vertexCount, const Vector3f* vertices, const Plane& plane, uint8_t& outVertexCount,
                             Vector3f* outVertices, uint8_t& cutCount, Vector3f* cutPoints)
{
    outVertexCount = 0;
    if (vertexCount < 3 || vertexCount > kClipPolygonMaxVertices)
        return false;
    // The math module's pass emits each kept vertex before its edge's crossing;
    // this order emits it after the crossing that ends at it, which is the same
    // list with a kept vertex 0 moved to the end.
    int32_t count = 0;
    int32_t cuts = cutCount;
    ClipPolygonByPlane(vertexCount, vertices, plane, count, outVertices, cuts, cutPoints);
    if (count > 0 && plane.GetDistanceToPoint(vertices[0]) >= 0.0f)
        std::rotate(outVertices, outVertices + 1, outVertices + count);
    outVertexCount = static_cast<uint8_t>(count);
    cutCount = static_cast<uint8_t>(cuts);
    return count > 0;
}
