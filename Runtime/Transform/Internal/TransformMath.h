#pragma once

#include <cmath>

#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

// The few quaternion and 3x3 helpers the transform walks need beyond the math
// module. All assume unit quaternions where they rotate.
namespace TransformMath
{
inline Quaternionf Conjugate(const Quaternionf& q)
{
    return {-q.x, -q.y, -q.z, q.w};
}

// Same result as the rotation matrix of q times v.
inline Vector3f Rotate(const Quaternionf& q, const Vector3f& v)
{
    const Vector3f u(q.x, q.y, q.z);
    const Vector3f t = Cross(u, v) * 2.0f;
    return v + t * q.w + Cross(u, t);
}

inline Vector3f Scale(const Vector3f& a, const Vector3f& b)
{
    return {a.x * b.x, a.y * b.y, a.z * b.z};
}

// Divides by each component's magnitude guarded: below 1e-9 it counts as 1.
inline Vector3f GuardedInverseScale(const Vector3f& s)
{
    auto inverse = [](float c) { return std::fabs(c) < 1e-9f ? 1.0f : 1.0f / c; };
    return {inverse(s.x), inverse(s.y), inverse(s.z)};
}

// Above a squared length of 1e-30 the quaternion is divided by its length;
// otherwise it becomes the identity.
inline Quaternionf NormalizeSafe(const Quaternionf& q)
{
    const float squared = Dot(q, q);
    if (squared > 1e-30f)
    {
        const float inverse = 1.0f / std::sqrt(squared);
        return {q.x * inverse, q.y * inverse, q.z * inverse, q.w * inverse};
    }
    return Quaternionf::identity();
}

// The sign of each component, negative zero counting as negative.
inline Vector3f SignsOf(const Vector3f& s)
{
    return {std::signbit(s.x) ? -1.0f : 1.0f, std::signbit(s.y) ? -1.0f : 1.0f, std::signbit(s.z) ? -1.0f : 1.0f};
}

// The factors by which a rotation passing a mirrored scale with these signs has
// its x, y and z multiplied; w is unchanged.
inline Vector3f MirrorFactors(const Vector3f& signs)
{
    return {signs.y * signs.z, signs.x * signs.z, signs.x * signs.y};
}

inline Quaternionf ApplyMirror(const Quaternionf& q, const Vector3f& factors)
{
    return {q.x * factors.x, q.y * factors.y, q.z * factors.z, q.w};
}

inline Matrix3x3f RotationMatrix(const Quaternionf& q)
{
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    const float data[9] = {
        1.0f - 2.0f * (y * y + z * z), 2.0f * (x * y + w * z),        2.0f * (x * z - w * y),
        2.0f * (x * y - w * z),        1.0f - 2.0f * (x * x + z * z), 2.0f * (y * z + w * x),
        2.0f * (x * z + w * y),        2.0f * (y * z - w * x),        1.0f - 2.0f * (x * x + y * y),
    };
    return Matrix3x3f(data);
}

// Rotation matrix of q times diag(s).
inline Matrix3x3f RotationScaleMatrix(const Quaternionf& q, const Vector3f& s)
{
    Matrix3x3f m = RotationMatrix(q);
    for (int row = 0; row < 3; ++row)
    {
        m.Get(row, 0) *= s.x;
        m.Get(row, 1) *= s.y;
        m.Get(row, 2) *= s.z;
    }
    return m;
}

// diag(inverse scale) times the transposed rotation: the inverse of RS with the
// zero-scale guard.
inline Matrix3x3f InverseRotationScaleMatrix(const Quaternionf& q, const Vector3f& s)
{
    const Vector3f inverse = GuardedInverseScale(s);
    const Matrix3x3f r = RotationMatrix(q);
    Matrix3x3f m;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            m.Get(row, column) = r.Get(column, row) * inverse[row];
    return m;
}

inline Matrix3x3f Multiply(const Matrix3x3f& a, const Matrix3x3f& b)
{
    Matrix3x3f m;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            m.Get(row, column) = a.Get(row, 0) * b.Get(0, column) + a.Get(row, 1) * b.Get(1, column) + a.Get(row, 2) * b.Get(2, column);
    return m;
}

inline Matrix3x3f Transposed(const Matrix3x3f& a)
{
    Matrix3x3f m = a;
    m.Transpose();
    return m;
}
} // namespace TransformMath
