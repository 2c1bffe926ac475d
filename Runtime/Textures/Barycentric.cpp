/*
 * Gets each weight as a ratio of signed areas in a 2D projection of the triangle, so the plane's
 * equation is never solved in 3D.
 */
#include "Runtime/Textures/Barycentric.h"

#include <cmath>

void CalculateBarycentricCoordinates(const Vector3f& v0, const Vector3f& v1, const Vector3f& v2, const Vector3f& p, float weights[3])
{
    const float e1x = v1.x - v0.x, e1y = v1.y - v0.y, e1z = v1.z - v0.z;
    const float e2x = v2.x - v0.x, e2y = v2.y - v0.y, e2z = v2.z - v0.z;
    const float nx = e1y * e2z - e1z * e2y;
    const float ny = e1z * e2x - e1x * e2z;
    const float nz = e1x * e2y - e1y * e2x;
    const float ax = std::fabs(nx), ay = std::fabs(ny), az = std::fabs(nz);

    // The two kept axes of a point, and the normal component they divide by.
    float d = 0.0f;
    auto project = [&](const Vector3f& point, float& u, float& v)
    {
        if (ax >= ay && ax >= az)
        {
            u = point.y;
            v = point.z;
        }
        else if (ay >= ax && ay >= az)
        {
            u = point.x;
            v = point.z;
        }
        else
        {
            u = point.x;
            v = point.y;
        }
    };
    // These tests must match those in project, since d is twice the signed area of the projected
    // triangle; dropping y keeps (x, z), whose cross product is -ny.
    if (ax >= ay && ax >= az)
        d = nx;
    else if (ay >= ax && ay >= az)
        d = -ny;
    else
        d = nz;

    float pu, pv, u0, w0v, u1, v1v, u2, v2v;
    project(p, pu, pv);
    project(v0, u0, w0v);
    project(v1, u1, v1v);
    project(v2, u2, v2v);
    auto cross = [](float au, float av, float bu, float bv) { return au * bv - av * bu; };
    const float inverse = 1.0f / d;
    // Zero on the edge v1-v2 and one at v0. Corners (0,0,0), (1,0,0), (0,1,0) with p (0.25,0.5,0)
    // give d = 1 and weights 0.25, 0.25, 0.5.
    weights[0] = cross(pu - u1, pv - v1v, u1 - u2, v1v - v2v) * inverse;
    weights[1] = cross(pu - u2, pv - v2v, u2 - u0, v2v - w0v) * inverse;
    weights[2] = 1.0f - weights[0] - weights[1];
}
