#pragma once

#include "Runtime/Math/Vector3.h"

class Matrix3x3f;
class Matrix4x4f;

struct Quaternionf
{
    float x, y, z, w;

    constexpr Quaternionf() : x(0.0f), y(0.0f), z(0.0f), w(1.0f) {}
    constexpr Quaternionf(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }
    const float& operator[](int i) const { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }

    friend constexpr bool operator==(const Quaternionf& a, const Quaternionf& b)
    {
        return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
    }

    static constexpr Quaternionf identity() { return {0.0f, 0.0f, 0.0f, 1.0f}; }

    static const char* GetTypeString() { return "Quaternionf"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(w, "w");
    }
};

inline constexpr float Dot(const Quaternionf& a, const Quaternionf& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}

// Hamilton product: a * b rotates by b first, then by a.
inline constexpr Quaternionf operator*(const Quaternionf& a, const Quaternionf& b)
{
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
            a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

float Magnitude(const Quaternionf& q);
// The caller guarantees a non-zero length.
Quaternionf Normalize(const Quaternionf& q);

// The order in which the three axis rotations of an Euler triple are applied,
// named first to last. kOrderZXY is the engine's order for transforms and scripts.
enum RotationOrder
{
    kOrderXYZ = 0,
    kOrderXZY = 1,
    kOrderYZX = 2,
    kOrderYXZ = 3,
    kOrderZXY = 4,
    kOrderZYX = 5,
    kRotationOrderDefault = kOrderZXY,
};

// 4x4 rotation with zero translation; q is assumed unit.
void QuaternionToMatrix(const Quaternionf& q, Matrix4x4f& m);
// The rotation part of m as a unit quaternion.
Quaternionf MatrixToQuaternion(const Matrix3x3f& m);

// False with out untouched when the look rotation is degenerate.
bool LookRotationToQuaternion(const Vector3f& view, const Vector3f& up, Quaternionf* out);
Quaternionf FromToRotationQuaternion(const Vector3f& from, const Vector3f& to);

// Spherical interpolation along the shorter arc; close inputs (dot >= 0.95)
// interpolate linearly and normalise.
Quaternionf Slerp(const Quaternionf& a, const Quaternionf& b, float t);

// Euler angles in radians. An order outside the enumeration is taken as the default.
Quaternionf EulerToQuaternion(const Vector3f& euler, RotationOrder order = kRotationOrderDefault);
// Inverse of EulerToQuaternion for a unit quaternion; shorter than 1e-5 counts as
// the identity. The middle rotation's angle lies in [-pi/2, pi/2]; at the poles
// the rotation applied first gets angle 0.
Vector3f QuaternionToEuler(const Quaternionf& q, RotationOrder order = kRotationOrderDefault);
