/*
 * Implements 3x3 column-major matrices and two rotation builders, one from a pair of directions
 * and one from a view and an up vector. Inversion has no code of its own: it pads to a 4x4 matrix,
 * runs the general elimination in Matrix4x4.cpp and cuts the result back down.
 */
#include "Runtime/Math/Matrix3x3.h"

#include "Runtime/Math/Matrix4x4.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{
constexpr float kIdentity3x3[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
}

// Constant-initialised, so static initialisers in other sources can already read it.
constinit const Matrix3x3f Matrix3x3f::identity(kIdentity3x3);

Matrix3x3f::Matrix3x3f(const Matrix4x4f& m)
{
    for (int col = 0; col < 3; ++col)
        for (int row = 0; row < 3; ++row)
            Get(row, col) = m.Get(row, col);
}

Vector3f Matrix3x3f::MultiplyVector3(const Vector3f& v) const
{
    return {m_Data[0] * v.x + m_Data[3] * v.y + m_Data[6] * v.z, m_Data[1] * v.x + m_Data[4] * v.y + m_Data[7] * v.z,
            m_Data[2] * v.x + m_Data[5] * v.y + m_Data[8] * v.z};
}

Matrix3x3f& Matrix3x3f::SetIdentity()
{
    *this = identity;
    return *this;
}

Matrix3x3f& Matrix3x3f::SetZero()
{
    std::fill(m_Data, m_Data + 9, 0.0f);
    return *this;
}

Matrix3x3f& Matrix3x3f::Transpose()
{
    std::swap(Get(0, 1), Get(1, 0));
    std::swap(Get(0, 2), Get(2, 0));
    std::swap(Get(1, 2), Get(2, 1));
    return *this;
}

bool Matrix3x3f::Invert()
{
    // The padding adds a last row and column of identity, which stay separate from the 3x3 part.
    // Passing padded as input and output works because the inverse copies its input first.
    Matrix4x4f padded(*this);
    const bool invertible = InvertMatrix4x4_Full(padded, padded);
    *this = Matrix3x3f(padded);
    return invertible;
}

bool Matrix3x3f::InvertTranspose()
{
    const bool invertible = Invert();
    Transpose();
    return invertible;
}

Matrix3x3f FromToRotation(const Vector3f& from, const Vector3f& to)
{
    // The dot product is the cosine of the angle only for unit vectors; nothing here normalises
    // the arguments.
    const float e = Dot(from, to);
    Matrix3x3f m;
    if (e > 0.999999f)
        return m.SetIdentity();

    if (e < -0.999999f)
    {
        // Opposite vectors: a half turn about any axis perpendicular to from.
        Vector3f a = Cross(from, Vector3f(1.0f, 0.0f, 0.0f));
        // The cross product with the x axis vanishes when from lies along x, so y is used instead.
        if (SqrMagnitude(a) < 1e-6f)
            a = Cross(from, Vector3f(0.0f, 1.0f, 0.0f));
        a = Normalize(a);
        const Vector3f b = Cross(a, from);
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col)
                m.Get(row, col) = 2.0f * b[row] * b[col] - (row == col ? 1.0f : 0.0f);
        return m;
    }

    const Vector3f v = Cross(from, to);
    // Equals 1 / (1 + e) for unit vectors, hence the separate branch near e = -1. For from = x and
    // to = y, e = 0, v = (0, 0, 1) and k = 1, so the first column becomes (0, 1, 0).
    const float k = (1.0f - e) / Dot(v, v);
    m.Get(0, 0) = e + k * v.x * v.x;
    m.Get(0, 1) = k * v.x * v.y - v.z;
    m.Get(0, 2) = k * v.x * v.z + v.y;
    m.Get(1, 0) = k * v.x * v.y + v.z;
    m.Get(1, 1) = e + k * v.y * v.y;
    m.Get(1, 2) = k * v.y * v.z - v.x;
    m.Get(2, 0) = k * v.x * v.z - v.y;
    m.Get(2, 1) = k * v.y * v.z + v.x;
    m.Get(2, 2) = e + k * v.z * v.z;
    return m;
}

bool LookRotationToMatrix(const Vector3f& view, const Vector3f& up, Matrix3x3f* out)
{
    const float viewLength = Magnitude(view);
    if (viewLength < 1e-5f)
    {
        out->SetIdentity();
        return false;
    }
    const Vector3f z = view / viewLength;
    Vector3f x = Cross(up, z);
    const float xLength = Magnitude(x);
    // A short up vector fails here as well as one parallel to view, since up is not normalised.
    if (xLength < 1e-5f)
    {
        out->SetIdentity();
        return false;
    }
    x = x / xLength;
    const Vector3f y = Cross(z, x);
    if (std::fabs(SqrMagnitude(y) - 1.0f) > 1e-6f)
        return false;

    for (int row = 0; row < 3; ++row)
    {
        out->Get(row, 0) = x[row];
        out->Get(row, 1) = y[row];
        out->Get(row, 2) = z[row];
    }
    return true;
}
