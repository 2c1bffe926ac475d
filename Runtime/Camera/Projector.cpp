#include "Runtime/Camera/Projector.h"

#include "Runtime/Math/Vector3.h"

namespace
{
Matrix4x4f Scale(float x, float y, float z)
{
    Matrix4x4f m;
    m.SetScale(Vector3f(x, y, z));
    return m;
}

Matrix4x4f Translate(float x, float y, float z)
{
    Matrix4x4f m;
    m.SetTranslate(Vector3f(x, y, z));
    return m;
}

Matrix4x4f operator*(const Matrix4x4f& a, const Matrix4x4f& b)
{
    Matrix4x4f out;
    MultiplyMatrices4x4(&a, &b, &out);
    return out;
}

// The identity whose first row reads z: x takes the depth along the axis.
Matrix4x4f DepthToX()
{
    Matrix4x4f m = Matrix4x4f::identity;
    m.Get(0, 0) = 0.0f;
    m.Get(0, 2) = 1.0f;
    return m;
}
} // namespace

namespace Projector
{
Matrix4x4f GetProjectionMatrix(const ProjectorSettings& projector)
{
    const float n = projector.nearClipPlane;
    const float f = projector.farClipPlane;
    Matrix4x4f m;
    if (!projector.orthographic)
    {
        m.SetPerspective(projector.fieldOfView, projector.aspectRatio, n, f);
        return m;
    }
    const float s = projector.orthographicSize;
    const float a = projector.aspectRatio;
    m = Matrix4x4f::identity;
    m.Get(0, 0) = 2.0f / (2.0f * s * a);
    m.Get(1, 1) = 2.0f / (2.0f * s);
    m.Get(2, 2) = -2.0f / (f - n);
    m.Get(2, 3) = -(f + n) / (f - n);
    return m;
}

void CalculateMatrices(const ProjectorSettings& projector, ProjectorMatrices& out)
{
    const Matrix4x4f projection = GetProjectionMatrix(projector);
    const Matrix4x4f& world = projector.worldToLocalNoScale;
    const Matrix4x4f flip = Scale(1.0f, 1.0f, -1.0f);
    const float n = projector.nearClipPlane;
    const float f = projector.farClipPlane;
    out.projector = Translate(0.5f, 0.5f, 0.0f) * projection * flip * Scale(0.5f, 0.5f, 1.0f) * world;
    out.distance = DepthToX() * Scale(1.0f / f, 1.0f / f, 1.0f / f) * world;
    const float depth = 1.0f / (f - n);
    out.clip = DepthToX() * Scale(depth, depth, depth) * Translate(-n, -n, -n) * world;
    out.culling = projection * flip * world;
}
} // namespace Projector
