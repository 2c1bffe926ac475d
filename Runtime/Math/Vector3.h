/*
 * A three-float vector with componentwise arithmetic and the usual products, all inline. Magnitude
 * and SqrMagnitude are built on Dot, and Normalize on Magnitude, so a change to Dot reaches them
 * all. Comparison is exact, and Transfer hands the components by name to whatever serialiser
 * visits them.
 */
#pragma once

#include <cmath>

// A column vector; matrices multiply it from the left.
struct Vector3f
{
    float x, y, z;

    constexpr Vector3f() : x(0.0f), y(0.0f), z(0.0f) {}
    constexpr Vector3f(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    // By name rather than by offset from x, which the language does not promise.
    float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
    // Index 0 is x and 1 is y; other values select z, so callers keep i within 0 to 2.
    const float& operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }

    Vector3f& operator+=(const Vector3f& b)
    {
        x += b.x;
        y += b.y;
        z += b.z;
        return *this;
    }
    Vector3f& operator-=(const Vector3f& b)
    {
        x -= b.x;
        y -= b.y;
        z -= b.z;
        return *this;
    }
    Vector3f& operator*=(float s)
    {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }

    friend constexpr Vector3f operator+(const Vector3f& a, const Vector3f& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend constexpr Vector3f operator-(const Vector3f& a, const Vector3f& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend constexpr Vector3f operator-(const Vector3f& a) { return {-a.x, -a.y, -a.z}; }
    friend constexpr Vector3f operator*(const Vector3f& a, float s) { return {a.x * s, a.y * s, a.z * s}; }
    friend constexpr Vector3f operator*(float s, const Vector3f& a) { return {a.x * s, a.y * s, a.z * s}; }
    friend constexpr Vector3f operator/(const Vector3f& a, float s) { return {a.x / s, a.y / s, a.z / s}; }
    // Exact comparison without tolerance: +0 equals -0, and a vector holding a NaN is not even
    // equal to itself.
    friend constexpr bool operator==(const Vector3f& a, const Vector3f& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

    static const char* GetTypeString() { return "Vector3f"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
    }
};

inline constexpr float Dot(const Vector3f& a, const Vector3f& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline constexpr Vector3f Cross(const Vector3f& a, const Vector3f& b)
{
    // Order matters: x cross y is +z, while y cross x is -z. Parallel vectors give zero.
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline constexpr float SqrMagnitude(const Vector3f& a)
{
    // Avoids the square root, which is enough for comparing lengths as long as the limit is
    // squared too.
    return Dot(a, a);
}
inline float Magnitude(const Vector3f& a)
{
    return std::sqrt(Dot(a, a));
}
// The caller guarantees a non-zero length.
inline Vector3f Normalize(const Vector3f& a)
{
    return a / Magnitude(a);
}
