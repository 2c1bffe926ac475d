/*
 * Computes expected positions, rotations, directions and scale matrices in world space from a list
 * of local poses. The list runs from the root to the element, so poses.back() is the element
 * itself and has to exist wherever it is read. Points pass through each pose's full rotation and
 * scale, while rotations and directions take only the signs of the ancestors' scales.
 */
#pragma once

#include <cmath>
#include <vector>

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

// Double-precision reference formulas for the transform walks, written top-down
// from the root and independent of the engine's own helpers.
struct RefVec
{
    double x = 0, y = 0, z = 0;
    static RefVec From(const Vector3f& v) { return {v.x, v.y, v.z}; }
    RefVec operator+(const RefVec& b) const { return {x + b.x, y + b.y, z + b.z}; }
    RefVec operator-(const RefVec& b) const { return {x - b.x, y - b.y, z - b.z}; }
    RefVec operator*(const RefVec& b) const { return {x * b.x, y * b.y, z * b.z}; }
};

struct RefQuat
{
    double x = 0, y = 0, z = 0, w = 1;
    static RefQuat From(const Quaternionf& q) { return {q.x, q.y, q.z, q.w}; }
    RefQuat operator*(const RefQuat& b) const
    {
        // The product a * b applies b first, then a, the same order as the matrix product below.
        return {w * b.x + x * b.w + y * b.z - z * b.y, w * b.y + y * b.w + z * b.x - x * b.z, w * b.z + z * b.w + x * b.y - y * b.x,
                w * b.w - x * b.x - y * b.y - z * b.z};
    }
    // This is the inverse only for a quaternion of unit length.
    RefQuat Conjugate() const { return {-x, -y, -z, w}; }
};

// Column-major like the engine: element (r, c) at c * 3 + r.
struct RefMat3
{
    double m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    double& at(int r, int c) { return m[c * 3 + r]; }
    double at(int r, int c) const { return m[c * 3 + r]; }
    RefMat3 operator*(const RefMat3& b) const
    {
        RefMat3 out;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                out.at(r, c) = at(r, 0) * b.at(0, c) + at(r, 1) * b.at(1, c) + at(r, 2) * b.at(2, c);
        return out;
    }
    RefVec operator*(const RefVec& v) const
    {
        return {at(0, 0) * v.x + at(0, 1) * v.y + at(0, 2) * v.z, at(1, 0) * v.x + at(1, 1) * v.y + at(1, 2) * v.z,
                at(2, 0) * v.x + at(2, 1) * v.y + at(2, 2) * v.z};
    }
    RefMat3 Transposed() const
    {
        RefMat3 out;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                out.at(r, c) = at(c, r);
        return out;
    }
    // Expects a unit quaternion. A quarter turn about z has z * z = w * w = 0.5, so element (0, 0)
    // is 1 - 2 * 0.5 = 0 and element (1, 0) is 2 * 0.5 = 1: the x axis goes to y.
    static RefMat3 Rotation(const RefQuat& q)
    {
        const double x = q.x, y = q.y, z = q.z, w = q.w;
        RefMat3 out;
        out.at(0, 0) = 1 - 2 * (y * y + z * z);
        out.at(0, 1) = 2 * (x * y - w * z);
        out.at(0, 2) = 2 * (x * z + w * y);
        out.at(1, 0) = 2 * (x * y + w * z);
        out.at(1, 1) = 1 - 2 * (x * x + z * z);
        out.at(1, 2) = 2 * (y * z - w * x);
        out.at(2, 0) = 2 * (x * z - w * y);
        out.at(2, 1) = 2 * (y * z + w * x);
        out.at(2, 2) = 1 - 2 * (x * x + y * y);
        return out;
    }
    static RefMat3 Diagonal(const RefVec& s)
    {
        RefMat3 out;
        out.at(0, 0) = s.x;
        out.at(1, 1) = s.y;
        out.at(2, 2) = s.z;
        return out;
    }
};

struct RefPose
{
    RefVec p;
    RefQuat q;
    RefVec s;
    static RefPose From(const Vector3f& p, const Quaternionf& q, const Vector3f& s)
    {
        return {RefVec::From(p), RefQuat::From(q), RefVec::From(s)};
    }
    // Scale acts first, along the local axes, then the rotation.
    RefMat3 RS() const { return RefMat3::Rotation(q) * RefMat3::Diagonal(s); }
};

inline RefVec RefSigns(const RefVec& s)
{
    // signbit counts -0.0 as negative and gives no zero factor, so a zero scale still has a
    // definite sign.
    return {std::signbit(s.x) ? -1.0 : 1.0, std::signbit(s.y) ? -1.0 : 1.0, std::signbit(s.z) ? -1.0 : 1.0};
}

// x, y and z of a rotation passing a scale with these signs.
inline RefQuat RefMirror(const RefQuat& q, const RefVec& s)
{
    // Each component takes the signs of the two other axes. A scale of (-1, 1, 1) keeps x and
    // negates y and z; with all three negative the signs cancel and the rotation is unchanged.
    const RefVec sign = RefSigns(s);
    return {q.x * sign.y * sign.z, q.y * sign.x * sign.z, q.z * sign.x * sign.y, q.w};
}

// poses run from the root to the element itself.
inline RefVec RefTransformPoint(const std::vector<RefPose>& poses, RefVec v)
{
    // The element's pose acts first and the root's last. Without rotations, a root at x = 1 with
    // scale 2 and a child at x = 3 take the child's origin to 1 + 2 * 3 = 7.
    for (size_t i = poses.size(); i-- > 0;)
        v = poses[i].p + poses[i].RS() * v;
    return v;
}

inline RefVec RefWorldPosition(const std::vector<RefPose>& poses)
{
    // An element's own rotation and scale do not move its origin, so only the ancestors act on its
    // local position. For a root that list is empty and the local position comes back as it is.
    std::vector<RefPose> ancestors(poses.begin(), poses.end() - 1);
    return RefTransformPoint(ancestors, poses.back().p);
}

// From the element up: each ancestor flips, then rotates.
inline RefQuat RefWorldRotation(const std::vector<RefPose>& poses)
{
    RefQuat r = poses.back().q;
    for (size_t i = poses.size() - 1; i-- > 0;)
        r = poses[i].q * RefMirror(r, poses[i].s);
    return r;
}

// From the root down to the parent: r = mirror(conjugate(A.q) * r).
inline RefQuat RefWorldToLocalRotation(const std::vector<RefPose>& poses, RefQuat r)
{
    // Undoes the walk of RefWorldRotation, so the root, applied last there, comes off first; the
    // mirror is its own inverse. Writing i + 1 < size() leaves out the element itself and does not
    // wrap around on an empty list.
    for (size_t i = 0; i + 1 < poses.size(); ++i)
        r = RefMirror(poses[i].q.Conjugate() * r, poses[i].s);
    return r;
}

inline RefVec RefTransformDirection(const std::vector<RefPose>& poses, const RefVec& direction)
{
    // The element's own scale is left out even in sign, and the ancestors give only signs, so unit
    // rotations keep the length of the direction.
    RefVec d = RefMat3::Rotation(poses.back().q) * direction;
    for (size_t i = poses.size() - 1; i-- > 0;)
        d = RefMat3::Rotation(poses[i].q) * (d * RefSigns(poses[i].s));
    return d;
}

inline RefMat3 RefWorldScaleMatrix(const std::vector<RefPose>& poses)
{
    // The full product of rotations and scales, from which the world rotation is then removed; the
    // transpose serves as its inverse. What stays is the scale, plus shear where uneven scales
    // meet rotations.
    RefMat3 w;
    for (const RefPose& pose : poses)
        w = w * pose.RS();
    return RefMat3::Rotation(RefWorldRotation(poses)).Transposed() * w;
}
