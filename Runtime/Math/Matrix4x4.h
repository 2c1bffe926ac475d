#pragma once

#include "Runtime/Math/Vector3.h"

#include <cstddef>

class Matrix3x3f;
struct Quaternionf;

// 4x4 float matrix in column-major order: element (row r, column c) lives at
// index c * 4 + r. Columns 0 to 2 are the basis axes, column 3 the translation;
// affine matrices keep the bottom row at (0, 0, 0, 1). The default constructor
// leaves the elements unset, like a plain float array.
class Matrix4x4f
{
public:
    static const char* GetTypeString() { return "Matrix4x4f"; }
    // Sixteen floats in row order e00, e01, ... e33 from the column-by-column storage.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        static const char* const kNames[16] = {"e00", "e01", "e02", "e03", "e10", "e11", "e12", "e13",
                                               "e20", "e21", "e22", "e23", "e30", "e31", "e32", "e33"};
        for (int row = 0; row < 4; ++row)
        {
            for (int column = 0; column < 4; ++column)
                transfer.Transfer(Get(row, column), kNames[row * 4 + column]);
        }
    }

    float m_Data[16];

    Matrix4x4f() = default;
    explicit constexpr Matrix4x4f(const float (&data)[16]) : m_Data()
    {
        for (int i = 0; i < 16; ++i)
            m_Data[i] = data[i];
    }
    explicit Matrix4x4f(const Matrix3x3f& m);

    float& Get(int row, int column) { return m_Data[column * 4 + row]; }
    float Get(int row, int column) const { return m_Data[column * 4 + row]; }
    float& operator[](int index) { return m_Data[index]; }
    float operator[](int index) const { return m_Data[index]; }
    float* GetPtr() { return m_Data; }
    const float* GetPtr() const { return m_Data; }

    Vector3f GetAxisX() const { return {m_Data[0], m_Data[1], m_Data[2]}; }
    Vector3f GetAxisY() const { return {m_Data[4], m_Data[5], m_Data[6]}; }
    Vector3f GetAxisZ() const { return {m_Data[8], m_Data[9], m_Data[10]}; }
    Vector3f GetPosition() const { return {m_Data[12], m_Data[13], m_Data[14]}; }

    // Affine transform of a point (translation applied) and of a direction (not).
    Vector3f MultiplyPoint3(const Vector3f& p) const;
    Vector3f MultiplyVector3(const Vector3f& v) const;

    // Each setter writes all 16 elements.
    Matrix4x4f& SetIdentity();
    Matrix4x4f& SetScale(const Vector3f& scale);
    Matrix4x4f& SetTranslate(const Vector3f& translation);
    Matrix4x4f& SetBasis(const Vector3f& a, const Vector3f& b, const Vector3f& c);
    Matrix4x4f& SetBasisTransposed(const Vector3f& a, const Vector3f& b, const Vector3f& c);
    Matrix4x4f& SetPositionAndOrthoNormalBasis(const Vector3f& position, const Vector3f& x, const Vector3f& y, const Vector3f& z);
    Matrix4x4f& SetTR(const Vector3f& position, const Quaternionf& rotation);
    Matrix4x4f& SetTRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale);
    Matrix4x4f& SetFromMatrix3x3(const Matrix3x3f& m);

    // Projections into clip space with depth -1 to 1 and the camera looking down -z.
    Matrix4x4f& SetPerspective(float fieldOfViewDegrees, float aspect, float zNear, float zFar);
    Matrix4x4f& SetPerspectiveCotan(float cotanHalfFieldOfView, float zNear, float zFar);
    Matrix4x4f& SetOrtho(float left, float right, float bottom, float top, float zNear, float zFar);
    // Note the order: top before bottom.
    Matrix4x4f& SetFrustum(float left, float right, float top, float bottom, float zNear, float zFar);

    // Moves a projection's depth range to new planes. A perspective matrix is
    // rebuilt from its frustum edges at the old near plane.
    Matrix4x4f& AdjustDepthRange(float oldNear, float newNear, float newFar);

    Matrix4x4f& operator*=(const Matrix4x4f& b);
    // Multiplies all four elements of columns 0, 1 and 2 by s.x, s.y and s.z.
    Matrix4x4f& Scale(const Vector3f& s);
    Matrix4x4f& Transpose();
    // The 64 bytes to destination; destination = the transpose of source.
    static void CopyTo(const float* source, float* destination);
    static void TransposeTo(const float* source, float* destination);
    // Evaluated in double precision.
    float GetDeterminant() const;

    static const Matrix4x4f identity;
};

// out = a x b (column j of out is a x column j of b). Both inputs are read
// completely before out is written, so out may alias a or b.
void MultiplyMatrices4x4(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out);
// The body behind MultiplyMatrices4x4 (four-wide multiply-adds).
void MultiplyMatrices4x4NEON(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out);
// out[i] = a[i] x b[i] for i below count.
void MultiplyMatrixArray4x4NEON(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out, size_t count);
// out[i] = base x first[i] x second[i] (bone matrices: base x bone world x bind pose).
void MultiplyMatrixArrayWithBase4x4NEON(const Matrix4x4f* base, const Matrix4x4f* first, const Matrix4x4f* second, Matrix4x4f* out,
                                        size_t count);
// bc = b x c and abc = a x bc, equal bit for bit to the two MultiplyMatrices4x4
// calls; all inputs are read before bc or abc is written.
void MultiplyMatrices4x4Chain(const Matrix4x4f* a, const Matrix4x4f* b, const Matrix4x4f* c, Matrix4x4f* bc, Matrix4x4f* abc);

// Affine product: the 3x3 parts multiplied, out's translation = a's 3x3 x b's
// translation + a's translation, bottom row (0, 0, 0, 1). out may alias a or b.
void MultiplyMatrices3x4(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out);

// General inverse by Gauss-Jordan elimination with partial pivoting. A singular
// input gives the zero matrix and false. in and out may be the same matrix.
bool InvertMatrix4x4_Full(const float* in, float* out);
inline bool InvertMatrix4x4_Full(const Matrix4x4f& in, Matrix4x4f& out)
{
    return InvertMatrix4x4_Full(in.m_Data, out.m_Data);
}

// Inverse of an affine matrix (the bottom row is not read). A determinant whose
// square is below 1e-25 counts as singular: the zero matrix and false. in and
// out may be the same matrix.
bool InvertMatrix4x4_General3D(const float* in, float* out);
inline bool InvertMatrix4x4_General3D(const Matrix4x4f& in, Matrix4x4f& out)
{
    return InvertMatrix4x4_General3D(in.m_Data, out.m_Data);
}

// True when all 16 element differences are at most epsilon in magnitude.
bool CompareApproximately(const Matrix4x4f& a, const Matrix4x4f& b, float epsilon);

enum MatrixScaleClass
{
    kMatrixNoScale = 0,
    kMatrixUniformScale = 1,
    kMatrixNonUniformScale = 2,
};

// Classifies the scale of the basis columns. "No scale" compares the squared
// column lengths with 1 +- epsilon.
MatrixScaleClass ClassifyMatrixScale(const Matrix4x4f& m, float epsilon);

// Each 3-float vector times the 3x3 part. Strides are in bytes so the calls work
// directly on interleaved vertex data; nothing happens for count <= 0. Source and
// destination may be the same array with the same stride.
void TransformVectorsStrided3x3(const Matrix4x4f& m, const void* source, size_t sourceStride, void* destination, size_t destinationStride,
                                int count);
// Each 3-float point times the 3x3 part plus the translation.
void TransformPointsStrided3x4(const Matrix4x4f& m, const void* source, size_t sourceStride, void* destination, size_t destinationStride,
                               int count);
