#pragma once

#include <cstdint>

#include "Runtime/Geometry/Plane.h"
#include "Runtime/Math/Vector3.h"

// One clipping pass of a polygon against a plane, keeping the side where
// normal . p + distance >= 0, with 8-bit counts. The output begins with what
// the edge from vertex 0 to vertex 1 emits, so a polygon that needs no clip
// comes back rotated by one vertex (1, 2, ..., 0). Each crossing point is also
// appended to cutPoints and cutCount advanced. False, with no vertex, for
// fewer than 3 vertices, for more than 127 (the output could overflow the
// count) and when nothing remains. outVertices holds 2 x vertexCount points,
// cutPoints vertexCount free entries after cutCount.
bool ClipPolygonAgainstPlane(int32_t vertexCount, const Vector3f* vertices, const Plane& plane, uint8_t& outVertexCount,
                             Vector3f* outVertices, uint8_t& cutCount, Vector3f* cutPoints);
