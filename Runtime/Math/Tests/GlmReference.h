#pragma once

// glm as the independent reference, with the conventions converted explicitly:
// - Matrices: glm stores column-major with m[column][row], the same layout as
//   Matrix4x4f, so the 16 floats copy straight across.
// - Quaternions: glm's constructor takes w first.
// - Axis rotations: glm's eulerAngleX/Y/Z are the same matrices as the engine's
//   (a rotation by +a about x takes y towards z); the engine's handedness only
//   shows where a basis is built from a direction.
// - Look rotations: glm's default looks down -z (right-handed); the engine's look
//   basis has z forward, which is glm's quatLookAtLH.
// - Projections: the engine builds clip space with depth -1 to 1 and the camera
//   looking down -z, which is glm's *RH_NO family; it is named explicitly so a
//   changed glm default cannot move the reference.

#define GLM_ENABLE_EXPERIMENTAL
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/gtx/euler_angles.hpp>
#include <glm/gtx/quaternion.hpp>

#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"

#include <cmath>
#include <random>

inline glm::mat4 ToGlm(const Matrix4x4f& m)
{
    return glm::make_mat4(m.m_Data);
}

inline glm::dmat4 ToGlmDouble(const Matrix4x4f& m)
{
    return glm::dmat4(glm::make_mat4(m.m_Data));
}

inline Matrix4x4f FromGlm(const glm::mat4& g)
{
    Matrix4x4f m;
    for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 4; ++row)
            m.Get(row, col) = g[col][row];
    return m;
}

inline glm::vec3 ToGlm(const Vector3f& v)
{
    return {v.x, v.y, v.z};
}

inline glm::quat ToGlm(const Quaternionf& q)
{
    return glm::quat(q.w, q.x, q.y, q.z);
}

inline Quaternionf FromGlm(const glm::quat& q)
{
    return {q.x, q.y, q.z, q.w};
}

// The engine's Euler rotation as glm's product of axis rotations, the rotation
// applied first standing on the right.
inline glm::mat4 GlmEulerMatrix(const Vector3f& e, RotationOrder order)
{
    switch (order)
    {
    case kOrderXYZ:
        return glm::eulerAngleZYX(e.z, e.y, e.x);
    case kOrderXZY:
        return glm::eulerAngleYZX(e.y, e.z, e.x);
    case kOrderYZX:
        return glm::eulerAngleXZY(e.x, e.z, e.y);
    case kOrderYXZ:
        return glm::eulerAngleZXY(e.z, e.x, e.y);
    case kOrderZXY:
        return glm::eulerAngleYXZ(e.y, e.x, e.z);
    case kOrderZYX:
        return glm::eulerAngleXYZ(e.x, e.y, e.z);
    }
    return glm::mat4(1.0f);
}

// Largest element-wise difference.
inline double MaxDifference(const glm::dmat4& a, const glm::dmat4& b)
{
    double d = 0.0;
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            d = std::fmax(d, std::fabs(a[c][r] - b[c][r]));
    return d;
}

inline double MaxDifference(const Matrix4x4f& a, const glm::mat4& b)
{
    return MaxDifference(ToGlmDouble(a), glm::dmat4(b));
}

// Quaternions q and -q are the same rotation.
inline double QuaternionDistance(const Quaternionf& a, const Quaternionf& b)
{
    const double plus = std::fabs(a.x - b.x) + std::fabs(a.y - b.y) + std::fabs(a.z - b.z) + std::fabs(a.w - b.w);
    const double minus = std::fabs(a.x + b.x) + std::fabs(a.y + b.y) + std::fabs(a.z + b.z) + std::fabs(a.w + b.w);
    return std::fmin(plus, minus);
}

// Deterministic random inputs.
class RandomInputs
{
public:
    explicit RandomInputs(unsigned seed) : m_Engine(seed) {}

    float Uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(m_Engine); }
    Vector3f Vector(float lo, float hi) { return {Uniform(lo, hi), Uniform(lo, hi), Uniform(lo, hi)}; }
    Vector3f UnitVector()
    {
        for (;;)
        {
            const Vector3f v = Vector(-1.0f, 1.0f);
            const float length = Magnitude(v);
            if (length > 0.1f && length <= 1.0f)
                return v / length;
        }
    }
    Quaternionf UnitQuaternion()
    {
        for (;;)
        {
            const Quaternionf q(Uniform(-1, 1), Uniform(-1, 1), Uniform(-1, 1), Uniform(-1, 1));
            const float length = Magnitude(q);
            if (length > 0.1f && length <= 1.0f)
                return Normalize(q);
        }
    }
    Matrix4x4f General(float lo, float hi)
    {
        Matrix4x4f m;
        for (float& e : m.m_Data)
            e = Uniform(lo, hi);
        return m;
    }
    Matrix4x4f Affine()
    {
        Matrix4x4f m;
        const Vector3f scale(Uniform(0.1f, 10.0f), Uniform(0.1f, 10.0f), Uniform(0.1f, 10.0f));
        m.SetTRS(Vector(-100.0f, 100.0f), UnitQuaternion(), scale);
        return m;
    }
    // A random 4D rotation (orthonormal columns) by Gram-Schmidt in double.
    glm::dmat4 Orthonormal()
    {
        glm::dmat4 m;
        for (int c = 0; c < 4; ++c)
        {
            for (;;)
            {
                glm::dvec4 v(Uniform(-1, 1), Uniform(-1, 1), Uniform(-1, 1), Uniform(-1, 1));
                for (int p = 0; p < c; ++p)
                    v -= glm::dot(v, m[p]) * m[p];
                const double length = glm::length(v);
                if (length > 0.1)
                {
                    m[c] = v / length;
                    break;
                }
            }
        }
        return m;
    }

private:
    std::mt19937 m_Engine;
};
