/*
 * Builds rotations and measures differences for the pose and joint tests, on plain float4 values.
 */
#pragma once

#include <cmath>

#include "Runtime/Vorbelt/FastMath.h"

// Rotation helpers shared by the human model's and solvers' cases.
namespace human_test
{
using vorbelt::float4;

// The axis may have any length except zero, which would divide by zero.
inline float4 AxisAngle(float x, float y, float z, float angle)
{
    const float n = std::sqrt(x * x + y * y + z * z);
    const float s = std::sin(angle / 2) / n;
    return {x * s, y * s, z * s, std::cos(angle / 2)};
}

// With rotations as parent and local, the parent goes on the left.
inline float4 QMul(const float4& a, const float4& b)
{
    using namespace vorbelt::math;
    return ToFloat4(QuatMul(Load(a), Load(b)));
}

inline float4 Rotate(const float4& q, const float4& v)
{
    using namespace vorbelt::math;
    return ToFloat4(QuatRotate(Load(q), Load(v)));
}

// 1 - |dot|: 0 for the same rotation, whatever the sign.
inline float QuatDistance(const float4& a, const float4& b)
{
    // Meaningful as a distance only for quaternions of unit length.
    return 1.0f - std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
}

// Ignores w, which Finite below does check.
inline float Distance(const float4& a, const float4& b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

inline bool Finite(const float4& a)
{
    return std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z) && std::isfinite(a.w);
}
} // namespace human_test
