/*
 * Converts boxes into corner sets and computes the axis-aligned bounds of a box after a matrix has
 * moved it. TransformAABB works on centre and extents directly, while the remaining transforms go
 * through TransformedCornerBounds, which grows an empty MinMaxAABB corner by corner. Results are
 * written after the inputs have been read, so an output may be the same object as an input.
 */
#include "Runtime/Geometry/AABB.h"

#include "Runtime/Math/Matrix4x4.h"

#include <algorithm>
#include <cmath>

namespace
{
void CornersOf(const Vector3f& min, const Vector3f& max, Vector3f out[8])
{
    // Bit 0 of i picks x, bit 1 y and bit 2 z: i = 5 gives (max.x, min.y, max.z).
    for (int i = 0; i < 8; ++i)
        out[i] = Vector3f((i & 1) ? max.x : min.x, (i & 2) ? max.y : min.y, (i & 4) ? max.z : min.z);
}

MinMaxAABB TransformedCornerBounds(const Vector3f& min, const Vector3f& max, const Matrix4x4f& matrix)
{
    Vector3f corners[8];
    CornersOf(min, max, corners);
    MinMaxAABB bounds;
    for (const Vector3f& corner : corners)
        bounds.Encapsulate(matrix.MultiplyPoint3(corner));
    return bounds;
}
} // namespace

void AABB::GetVertices(Vector3f out[8]) const
{
    CornersOf(GetMin(), GetMax(), out);
}

void MinMaxAABB::Encapsulate(const Vector3f& p)
{
    m_Min = Vector3f(std::min(m_Min.x, p.x), std::min(m_Min.y, p.y), std::min(m_Min.z, p.z));
    m_Max = Vector3f(std::max(m_Max.x, p.x), std::max(m_Max.y, p.y), std::max(m_Max.z, p.z));
}

void TransformAABB(const AABB& box, const Matrix4x4f& matrix, AABB& out)
{
    const Vector3f center = matrix.MultiplyPoint3(box.m_Center);
    Vector3f extent;
    for (int i = 0; i < 3; ++i)
    {
        // Absolute values make the three contributions add up instead of cancelling: a 45 degree
        // turn about z takes extents (1, 1, 1) to about (1.41, 1.41, 1).
        extent[i] = std::fabs(matrix.Get(i, 0)) * box.m_Extent.x + std::fabs(matrix.Get(i, 1)) * box.m_Extent.y +
                    std::fabs(matrix.Get(i, 2)) * box.m_Extent.z;
    }
    out = AABB(center, extent);
}

void TransformAABBSlow(const AABB& box, const Matrix4x4f& matrix, AABB& out)
{
    const MinMaxAABB bounds = TransformedCornerBounds(box.GetMin(), box.GetMax(), matrix);
    out = AABB((bounds.m_Min + bounds.m_Max) * 0.5f, (bounds.m_Max - bounds.m_Min) * 0.5f);
}

void TransformAABBCorners(const Vector3f& min, const Vector3f& max, const Matrix4x4f& matrix, Vector3f& outMin, Vector3f& outMax)
{
    const MinMaxAABB bounds = TransformedCornerBounds(min, max, matrix);
    outMin = bounds.m_Min;
    outMax = bounds.m_Max;
}

void TransformMinMaxAABBSlow(const MinMaxAABB& box, const Matrix4x4f& matrix, MinMaxAABB& out)
{
    // The corners of an empty box are infinities, which a matrix turns into NaNs.
    if (!box.IsValid())
    {
        out = MinMaxAABB();
        return;
    }
    out = TransformedCornerBounds(box.m_Min, box.m_Max, matrix);
}
