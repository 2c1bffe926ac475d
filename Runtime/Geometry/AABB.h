#pragma once

#include "Runtime/Math/Vector3.h"

#include <limits>

class Matrix4x4f;

// An axis-aligned box as centre and half sizes; all extents 0 is a point.
struct AABB
{
    Vector3f m_Center;
    Vector3f m_Extent;

    AABB() = default;

    static const char* GetTypeString() { return "AABB"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Center, "m_Center");
        transfer.Transfer(m_Extent, "m_Extent");
    }
    AABB(const Vector3f& center, const Vector3f& extent) : m_Center(center), m_Extent(extent) {}

    Vector3f GetMin() const { return m_Center - m_Extent; }
    Vector3f GetMax() const { return m_Center + m_Extent; }

    // centre +- extents with x varying fastest, then y, then z.
    void GetVertices(Vector3f out[8]) const;
};

// An axis-aligned box as its corners. Empty is +infinity as minimum and -infinity
// as maximum, so the first Encapsulate makes it the point.
struct MinMaxAABB
{
    Vector3f m_Min;
    Vector3f m_Max;

    MinMaxAABB() { Init(); }
    MinMaxAABB(const Vector3f& min, const Vector3f& max) : m_Min(min), m_Max(max) {}

    void Init()
    {
        const float inf = std::numeric_limits<float>::infinity();
        m_Min = Vector3f(inf, inf, inf);
        m_Max = Vector3f(-inf, -inf, -inf);
    }
    void Encapsulate(const Vector3f& p);
    // False while empty (some minimum above its maximum).
    bool IsValid() const { return m_Min.x <= m_Max.x && m_Min.y <= m_Max.y && m_Min.z <= m_Max.z; }
};

// centre' = matrix x centre (affine); extent'[i] = sum over j of |m(i, j)| extent[j].
// The box that holds the transformed box without transforming its corners.
void TransformAABB(const AABB& box, const Matrix4x4f& matrix, AABB& out);
// The tight box of the 8 transformed corners.
void TransformAABBSlow(const AABB& box, const Matrix4x4f& matrix, AABB& out);
// The minimum and maximum of the 8 transformed corners of the box min..max.
void TransformAABBCorners(const Vector3f& min, const Vector3f& max, const Matrix4x4f& matrix, Vector3f& outMin, Vector3f& outMax);
// TransformAABBCorners over a MinMaxAABB; an empty box stays empty.
void TransformMinMaxAABBSlow(const MinMaxAABB& box, const Matrix4x4f& matrix, MinMaxAABB& out);
