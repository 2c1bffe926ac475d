#pragma once

#include "Runtime/Math/Vector3.h"

class Matrix4x4f;

// 3x3 float matrix, column-major like Matrix4x4f: element (r, c) at c * 3 + r.
// The default constructor leaves the elements unset.
class Matrix3x3f
{
public:
    float m_Data[9];

    Matrix3x3f() = default;
    explicit constexpr Matrix3x3f(const float (&data)[9]) : m_Data()
    {
        for (int i = 0; i < 9; ++i)
            m_Data[i] = data[i];
    }
    // The upper-left 3x3 part.
    explicit Matrix3x3f(const Matrix4x4f& m);

    float& Get(int row, int column) { return m_Data[column * 3 + row]; }
    float Get(int row, int column) const { return m_Data[column * 3 + row]; }
    float& operator[](int index) { return m_Data[index]; }
    float operator[](int index) const { return m_Data[index]; }
    float* GetPtr() { return m_Data; }
    const float* GetPtr() const { return m_Data; }

    Vector3f MultiplyVector3(const Vector3f& v) const;

    Matrix3x3f& SetIdentity();
    Matrix3x3f& SetZero();
    Matrix3x3f& Transpose();
    // Inverts in place through the general 4x4 inverse; a singular matrix becomes
    // the zero matrix and false is returned.
    bool Invert();
    // Invert, then transpose; returns the inversion's result.
    bool InvertTranspose();

    static const Matrix3x3f identity;
};

// The rotation that takes the unit vector from onto the unit vector to.
Matrix3x3f FromToRotation(const Vector3f& from, const Vector3f& to);

// A left-handed look basis: columns x (right of up), y (up), z (view). False
// with the identity when view or the right axis is degenerate; false with out
// left unchanged when the result fails the final orthonormality check.
bool LookRotationToMatrix(const Vector3f& view, const Vector3f& up, Matrix3x3f* out);
