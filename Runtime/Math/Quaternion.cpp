#include "Runtime/Math/Quaternion.h"

#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"

#include <algorithm>
#include <cmath>

namespace
{
Quaternionf Scaled(const Quaternionf& q, float s)
{
    return {q.x * s, q.y * s, q.z * s, q.w * s};
}

Quaternionf Sum(const Quaternionf& a, const Quaternionf& b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
}

// Euler angles of R = R_i(ai) R_j(aj) R_k(ak), axis k applied first, from the
// rotation matrix in double precision. sign is +1 when (i, j, k) is a cyclic
// order of the axes and -1 otherwise.
Vector3f MatrixToEulerTaitBryan(const Quaternionf& q, int i, int j, int k)
{
    const double x = q.x, y = q.y, z = q.z, w = q.w;
    const double m[3][3] = {
        {1 - 2 * (y * y + z * z), 2 * (x * y - w * z), 2 * (x * z + w * y)},
        {2 * (x * y + w * z), 1 - 2 * (x * x + z * z), 2 * (y * z - w * x)},
        {2 * (x * z - w * y), 2 * (y * z + w * x), 1 - 2 * (x * x + y * y)},
    };
    const double sign = ((j - i + 3) % 3 == 1) ? 1.0 : -1.0;

    // The middle angle through atan2: an arcsine of a value near 1 would lose
    // half the digits close to the poles.
    double angles[3];
    const double cosMiddle = std::sqrt(m[i][i] * m[i][i] + m[i][j] * m[i][j]);
    angles[j] = std::atan2(sign * m[i][k], cosMiddle);
    if (cosMiddle < 1e-6)
    {
        // At the poles only ai +- ak is defined; the first rotation takes none of it.
        angles[k] = 0.0;
        angles[i] = std::atan2(sign * m[k][j], m[j][j]);
    }
    else
    {
        angles[i] = std::atan2(-sign * m[j][k], m[k][k]);
        // The first angle from what is left after undoing the last one: near the
        // poles its own matrix entries shrink to rounding noise, and taking it
        // this way keeps the two outer angles consistent with each other.
        const double s = std::sin(angles[i]), c = std::cos(angles[i]);
        const int next = (i + 1) % 3, after = (i + 2) % 3;
        double rest[3];
        for (int col = 0; col < 3; ++col)
        {
            // Row j of R_i(-ai) x R; R_i mixes only the two other axes.
            if (j == next)
                rest[col] = c * m[next][col] + s * m[after][col];
            else
                rest[col] = -s * m[next][col] + c * m[after][col];
        }
        angles[k] = std::atan2(sign * rest[i], rest[j]);
    }
    return {static_cast<float>(angles[0]), static_cast<float>(angles[1]), static_cast<float>(angles[2])};
}
} // namespace

float Magnitude(const Quaternionf& q)
{
    return std::sqrt(Dot(q, q));
}

Quaternionf Normalize(const Quaternionf& q)
{
    return Scaled(q, 1.0f / Magnitude(q));
}

void QuaternionToMatrix(const Quaternionf& q, Matrix4x4f& m)
{
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    m.Get(0, 0) = 1.0f - 2.0f * (y * y + z * z);
    m.Get(1, 0) = 2.0f * (x * y + w * z);
    m.Get(2, 0) = 2.0f * (x * z - w * y);
    m.Get(3, 0) = 0.0f;
    m.Get(0, 1) = 2.0f * (x * y - w * z);
    m.Get(1, 1) = 1.0f - 2.0f * (x * x + z * z);
    m.Get(2, 1) = 2.0f * (y * z + w * x);
    m.Get(3, 1) = 0.0f;
    m.Get(0, 2) = 2.0f * (x * z + w * y);
    m.Get(1, 2) = 2.0f * (y * z - w * x);
    m.Get(2, 2) = 1.0f - 2.0f * (x * x + y * y);
    m.Get(3, 2) = 0.0f;
    m.Get(0, 3) = 0.0f;
    m.Get(1, 3) = 0.0f;
    m.Get(2, 3) = 0.0f;
    m.Get(3, 3) = 1.0f;
}

Quaternionf MatrixToQuaternion(const Matrix3x3f& m)
{
    Quaternionf q;
    const float trace = m.Get(0, 0) + m.Get(1, 1) + m.Get(2, 2);
    if (trace > 0.0f)
    {
        float s = std::sqrt(trace + 1.0f);
        q.w = s * 0.5f;
        s = 0.5f / s;
        q.x = (m.Get(2, 1) - m.Get(1, 2)) * s;
        q.y = (m.Get(0, 2) - m.Get(2, 0)) * s;
        q.z = (m.Get(1, 0) - m.Get(0, 1)) * s;
    }
    else
    {
        int i = m.Get(1, 1) > m.Get(0, 0) ? 1 : 0;
        if (m.Get(2, 2) > m.Get(i, i))
            i = 2;
        const int j = (i + 1) % 3;
        const int k = (j + 1) % 3;
        float s = std::sqrt(m.Get(i, i) - m.Get(j, j) - m.Get(k, k) + 1.0f);
        q[i] = s * 0.5f;
        s = 0.5f / s;
        q.w = (m.Get(k, j) - m.Get(j, k)) * s;
        q[j] = (m.Get(j, i) + m.Get(i, j)) * s;
        q[k] = (m.Get(k, i) + m.Get(i, k)) * s;
    }
    return Normalize(q);
}

bool LookRotationToQuaternion(const Vector3f& view, const Vector3f& up, Quaternionf* out)
{
    Matrix3x3f m;
    if (!LookRotationToMatrix(view, up, &m))
        return false;
    *out = MatrixToQuaternion(m);
    return true;
}

Quaternionf FromToRotationQuaternion(const Vector3f& from, const Vector3f& to)
{
    return MatrixToQuaternion(FromToRotation(from, to));
}

Quaternionf Slerp(const Quaternionf& a, const Quaternionf& b, float t)
{
    float d = Dot(a, b);
    Quaternionf target = b;
    if (d < 0.0f)
    {
        d = -d;
        target = Scaled(b, -1.0f);
    }
    if (d < 0.95f)
    {
        const float angle = std::acos(d);
        const float inverseSin = 1.0f / std::sin(angle);
        return Scaled(Sum(Scaled(a, std::sin((1.0f - t) * angle)), Scaled(target, std::sin(t * angle))), inverseSin);
    }
    const Quaternionf delta = Sum(target, Scaled(a, -1.0f));
    return Normalize(Sum(a, Scaled(delta, t)));
}

Quaternionf EulerToQuaternion(const Vector3f& euler, RotationOrder order)
{
    const Quaternionf qx(std::sin(euler.x * 0.5f), 0.0f, 0.0f, std::cos(euler.x * 0.5f));
    const Quaternionf qy(0.0f, std::sin(euler.y * 0.5f), 0.0f, std::cos(euler.y * 0.5f));
    const Quaternionf qz(0.0f, 0.0f, std::sin(euler.z * 0.5f), std::cos(euler.z * 0.5f));
    // The rotation applied first stands on the right.
    switch (order)
    {
    case kOrderXYZ:
        return (qz * qy) * qx;
    case kOrderXZY:
        return (qy * qz) * qx;
    case kOrderYZX:
        return (qx * qz) * qy;
    case kOrderYXZ:
        return (qz * qx) * qy;
    case kOrderZYX:
        return (qx * qy) * qz;
    case kOrderZXY:
    default:
        return (qy * qx) * qz;
    }
}

Vector3f QuaternionToEuler(const Quaternionf& q, RotationOrder order)
{
    if (Dot(q, q) < 1e-10f)
        return Vector3f();

    switch (order)
    {
    case kOrderXYZ:
        return MatrixToEulerTaitBryan(q, 2, 1, 0);
    case kOrderXZY:
        return MatrixToEulerTaitBryan(q, 1, 2, 0);
    case kOrderYZX:
        return MatrixToEulerTaitBryan(q, 0, 2, 1);
    case kOrderYXZ:
        return MatrixToEulerTaitBryan(q, 2, 0, 1);
    case kOrderZYX:
        return MatrixToEulerTaitBryan(q, 0, 1, 2);
    case kOrderZXY:
    default:
        break;
    }

    // The engine's own order, Z then X then Y, straight from the quaternion.
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    const float s = y * z - x * w;
    const float xAngle = static_cast<float>(-std::asin(std::clamp(2.0 * s, -1.0, 1.0)));
    if (std::fabs(s) < 0.499999f)
    {
        const float yAngle = std::atan2(2.0f * (x * z + y * w), w * w - x * x - y * y + z * z);
        const float zAngle = std::atan2(2.0f * (x * y + z * w), w * w - x * x + y * y - z * z);
        return {xAngle, yAngle, zAngle};
    }
    // Looking straight up or down: the Y and Z turns share one axis.
    const float yAngle = std::atan2((x * y + z * w) * (y * z + x * w) + (x * w - y * z) * (x * y - z * w),
                                    (x * w - y * z) * (y * z + x * w) - (x * y + z * w) * (x * y - z * w));
    return {xAngle, yAngle, 0.0f};
}
