#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

class LineParameters;

// One vertex of a line strip: world position, packed RGBA, u along the line
// and v across it.
struct LineVertex
{
    Vector3f position;
    uint32_t color;
    float u;
    float v;
};
static_assert(sizeof(LineVertex) == 24);

// The vertices BuildLineGeometry writes for pointCount (at least 2) points.
size_t LineGeometryVertexCount(size_t pointCount, int32_t numCornerVertices, int32_t numCapVertices);

// The meeting point of the lines through a and b, each perpendicular to its
// own vector; nearly straight and nearly reversed corners keep a.
Vector2f ComputeMiterOffset(const Vector2f& a, const Vector2f& b);

// The fast sine, cosine and two-argument arctangent the line builder rotates with.
float LineSin(float angle);
float LineCos(float angle);
float LineAtan2(float y, float x);

// Writes one triangle strip for the polyline positions (index 0 the head)
// across the style's width: into line space by lineSpace, widened there, and
// back by worldSpace. Returns the vertices written (LineGeometryVertexCount).
// Safe on any thread; the parameters are only read.
// The steps: PrepareLineStrip, then EmitLineStripPoint per point with its
// EmitRoundCorner and EmitRoundCap.
size_t BuildLineGeometry(LineVertex* output, const LineParameters& parameters, const Matrix4x4f& lineSpace, const Matrix4x4f& worldSpace,
                         const Vector3f* positions, size_t pointCount);

// The lighting settings' name for the same builder.
inline size_t BuildLineStripGeometry(LineVertex* output, const LineParameters& parameters, const Matrix4x4f& lineSpace,
                                     const Matrix4x4f& worldSpace, const Vector3f* positions, size_t pointCount)
{
    return BuildLineGeometry(output, parameters, lineSpace, worldSpace, positions, pointCount);
}
