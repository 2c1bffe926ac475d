#include "Runtime/Vorbelt/JointDof.h"

#include <cmath>

#include "Runtime/Vorbelt/FastMath.h"

namespace vorbelt
{
namespace
{
using namespace math;

// The two sign vectors of the Euler composition, fixed at start-up.
const float4 kEulerSignsA = {1.0f, 1.0f, 1.0f, 1.0f};
const float4 kEulerSignsB = {-1.0f, 1.0f, -1.0f, 1.0f};

constexpr float kHalfAngleLimit = 1.5707954f;

float TangentDivisor(float w)
{
    return std::fabs(w) < 1e-6f ? 1e-6f : w;
}

// Angles to normalised DoF values, all three at once and without branches:
// the values' signs are the data's, so branches on them would mispredict.
// Below 0 a negative lower limit scales by its magnitude, a positive one
// leaves the value and 0 pins it; from 0 up the upper limit likewise.
v4 UnprojectLimits(const JointAxes& axes, v4 v)
{
    const v4 zero = _mm_setzero_ps();
    const v4 negative = _mm_cmplt_ps(v, zero);
    const v4 limit = Select(negative, Load(axes.m_LimitMin), Load(axes.m_LimitMax));
    const v4 below = _mm_cmplt_ps(limit, zero), above = _mm_cmpgt_ps(limit, zero);
    const v4 scales = Select(negative, below, above), keeps = Select(negative, above, below);
    const v4 scaled = _mm_div_ps(v, _mm_andnot_ps(Splat(-0.0f), limit));
    const v4 out = Select(scales, scaled, _mm_and_ps(keeps, v));
    return _mm_and_ps(out, _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0)));
}

// Normalised DoF values to angles through the limits, then the tangents of
// the half angles, the magnitudes wrapped into [-pi, pi) and the halves kept
// just inside a quarter turn; all three components at once.
v4 HalfAngleTangents(const JointAxes& axes, v4 dof)
{
    const v4 zero = _mm_setzero_ps(), signBit = Splat(-0.0f);
    // The lower limit for negative values, the upper one otherwise; a limit of
    // the value's own sign scales it, one of the other sign leaves it, 0 pins it.
    const v4 limit = Select(_mm_cmplt_ps(dof, zero), Load(axes.m_LimitMin), Load(axes.m_LimitMax));
    const v4 scaled = Select(_mm_cmpgt_ps(Mul(limit, dof), zero), Mul(_mm_andnot_ps(signBit, limit), dof), dof);
    const v4 angle = _mm_andnot_ps(_mm_cmpeq_ps(limit, zero), scaled);
    const v4 twoPi = Splat(2.0f * kPi);
    const v4 m = Add(_mm_andnot_ps(signBit, angle), Splat(kPi));
    const v4 turns = _mm_cvtepi32_ps(_mm_cvttps_epi32(Mul(m, Splat(1.0f / (2.0f * kPi)))));
    // The wrapped magnitude, given the angle's sign again.
    const v4 signedWrapped = _mm_xor_ps(Sub(Sub(m, Mul(turns, twoPi)), Splat(kPi)), _mm_and_ps(angle, signBit));
    const v4 half = _mm_max_ps(_mm_min_ps(Mul(signedWrapped, Splat(0.5f)), Splat(kHalfAngleLimit)), Splat(-kHalfAngleLimit));
    const v4 t = Mul(half, Splat(kTurnsPerRadian));
    const v4 tangent = _mm_div_ps(SinT4(t), CosT4(t));
    return _mm_xor_ps(tangent, _mm_and_ps(_mm_cmplt_ps(Load(axes.m_Sign), zero), signBit));
}

v4 EulerRotation(float x, float y, float z)
{
    const float hx = x * 0.5f * kTurnsPerRadian, hy = y * 0.5f * kTurnsPerRadian, hz = z * 0.5f * kTurnsPerRadian;
    const v4 halves = Set(hx, hy, hz, 0.0f), cosines = CosT4(halves), sines = SinT4(halves);
    const float cx = cosines[0], sx = sines[0], cy = cosines[1], sy = sines[1], cz = cosines[2], sz = sines[2];
    const v4 a = Set(sx * cy * cz, cx * sy * cz, cx * cy * sz, cx * cy * cz);
    const v4 b = Set(cx * sy * sz, sx * cy * sz, sx * sy * cz, sx * sy * sz);
    return Add(Mul(a, Load(kEulerSignsA)), Mul(b, Load(kEulerSignsB)));
}

v4 EulerAngles(const float4& u)
{
    const float d = 2.0f * (u.x * u.z - u.y * u.w);
    if (d * d < 0.99999595f)
        return Set(fastAtan2(2.0f * (u.y * u.z + u.x * u.w), u.w * u.w - u.x * u.x - u.y * u.y + u.z * u.z), -fastAsin(d),
                   fastAtan2(2.0f * (u.x * u.y + u.z * u.w), u.w * u.w + u.x * u.x - u.y * u.y - u.z * u.z), 0.0f);
    // Gimbal lock: the twist and the second swing share an axis; all of it goes
    // to X.
    const float xz = 2.0f * u.x * u.z, zw = 2.0f * u.z * u.w, yw = 2.0f * u.y * u.w, xy = 2.0f * u.x * u.y;
    const float a = yw * yw + zw * zw - xz * xz - xy * xy;
    const float b = 2.0f * (xz * zw + yw * xy);
    const float clamped = d < -1.0f ? -1.0f : (d > 1.0f ? 1.0f : d);
    return Set(fastAtan2(b, a), -fastAsin(clamped), 0.0f, 0.0f);
}

void SetRotation(TRS& x, v4 q)
{
    Store(x.q, q);
}
} // namespace

void ComputeChainGlobalRotations(const SkeletonConstant& skeleton, const SkeletonPose& local, SkeletonPose& global, int32_t node,
                                 int32_t stopNode)
{
    const int32_t parent = skeleton.m_Nodes[static_cast<size_t>(node)].m_ParentIndex;
    if (parent == -1)
    {
        global.m_X[static_cast<size_t>(node)].q = local.m_X[static_cast<size_t>(node)].q;
        return;
    }
    if (node != stopNode)
        ComputeChainGlobalRotations(skeleton, local, global, parent, stopNode);
    SetRotation(global.m_X[static_cast<size_t>(node)],
                QuatNormalize(QuatMul(Load(global.m_X[static_cast<size_t>(parent)].q), Load(local.m_X[static_cast<size_t>(node)].q))));
}

void ComputeChainLocalRotations(const SkeletonConstant& skeleton, const SkeletonPose& global, SkeletonPose& local, int32_t node,
                                int32_t stopNode)
{
    for (int32_t i = node;;)
    {
        const int32_t parent = skeleton.m_Nodes[static_cast<size_t>(i)].m_ParentIndex;
        if (parent == -1)
        {
            local.m_X[static_cast<size_t>(i)].q = global.m_X[static_cast<size_t>(i)].q;
            return;
        }
        SetRotation(local.m_X[static_cast<size_t>(i)], QuatNormalize(QuatMul(Conjugate(Load(global.m_X[static_cast<size_t>(parent)].q)),
                                                                             Load(global.m_X[static_cast<size_t>(i)].q))));
        if (i == stopNode)
            return;
        i = parent;
    }
}

float4 ComputeMirroredGlobalRotation(const SkeletonConstant& skeleton, const SkeletonPose& local, int32_t node)
{
    float4 r = local.m_X[static_cast<size_t>(node)].q;
    for (int32_t p = skeleton.m_Nodes[static_cast<size_t>(node)].m_ParentIndex; p >= 0;
         p = skeleton.m_Nodes[static_cast<size_t>(p)].m_ParentIndex)
    {
        const TRS& x = local.m_X[static_cast<size_t>(p)];
        // A set sign bit, -0 included, counts as -1.
        const float sx = std::signbit(x.s.x) ? -1.0f : 1.0f, sy = std::signbit(x.s.y) ? -1.0f : 1.0f,
                    sz = std::signbit(x.s.z) ? -1.0f : 1.0f;
        const float4 mirrored = {r.x * sy * sz, r.y * sx * sz, r.z * sx * sy, r.w};
        r = ToFloat4(QuatMul(Load(x.q), Load(mirrored)));
    }
    return r;
}

float4 ReadJointDof(const SkeletonConstant& skeleton, const SkeletonPose& pose, int32_t node)
{
    const float4& q = pose.m_X[static_cast<size_t>(node)].q;
    const JointAxes* axes = GetJointAxes(skeleton, node);
    if (axes == nullptr)
    {
        const float d = TangentDivisor(q.w);
        return {q.x / d, q.y / d, q.z / d, 0.0f};
    }
    const float4 u = ToFloat4(QuatNormalize(QuatMul(QuatMul(Conjugate(Load(axes->m_PreRotation)), Load(q)), Load(axes->m_PostRotation))));
    v4 angles;
    if (axes->m_AxesType == kAxesEuler)
        angles = EulerAngles(u);
    else
    {
        v4 t = Mul(Load(u), Splat(1.0f / TangentDivisor(u.w)));
        if (axes->m_AxesType == kAxesSwingTwist || axes->m_AxesType == kAxesTwistSwing)
        {
            // y = (ty - s tz) k and z = (tz + s ty) k, with s the twist's
            // tangent, negated for twist-swing.
            const float tx = First(t);
            const v4 cross = Mul(Splat(axes->m_AxesType == kAxesSwingTwist ? tx : -tx), Swizzle<0, 2, 1, 3>(t));
            const v4 k = Splat(1.0f / (1.0f + tx * tx));
            t = Select(LaneMask(1), Mul(Sub(t, cross), k), Select(LaneMask(2), Mul(Add(t, cross), k), t));
        }
        // The sign bits of m_Sign mirror their DoF.
        t = _mm_xor_ps(t, _mm_and_ps(_mm_cmplt_ps(Load(axes->m_Sign), _mm_setzero_ps()), Splat(-0.0f)));
        angles = Set(2.0f * std::atan(t[0]), 2.0f * std::atan(t[1]), 2.0f * std::atan(t[2]), 0.0f);
    }
    return ToFloat4(UnprojectLimits(*axes, angles));
}

void WriteJointDof(const SkeletonConstant& skeleton, SkeletonPose& pose, const float4& dof, int32_t node)
{
    TRS& x = pose.m_X[static_cast<size_t>(node)];
    // A DoF vector returned by value reaches memory as two 8-byte halves; one
    // 16-byte load of them could not be forwarded from those stores.
    const v4 v =
        _mm_loadh_pi(_mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(&dof.x)), reinterpret_cast<const __m64*>(&dof.z));
    const JointAxes* axes = GetJointAxes(skeleton, node);
    if (axes == nullptr)
    {
        SetRotation(x, QuatNormalize(Select(LaneMask(3), Splat(1.0f), v)));
        return;
    }
    const v4 q =
        axes->m_AxesType == kAxesEuler ? EulerRotation(v[0], v[1], v[2]) : TangentRotation(axes->m_AxesType, HalfAngleTangents(*axes, v));
    SetRotation(x, QuatNormalize(QuatMul(QuatMul(Load(axes->m_PreRotation), q), Conjugate(Load(axes->m_PostRotation)))));
}

void RestoreJointAxis(const SkeletonConstant& skeleton, const float4& reference, float4& rotation, int32_t node)
{
    const JointAxes* axes = GetJointAxes(skeleton, node);
    if (axes == nullptr)
        return;
    const auto boneAxis = [&](const float4& q)
    {
        const v4 u = QuatNormalize(QuatMul(Load(q), Load(axes->m_PostRotation)));
        const float ux = u[0], uy = u[1], uz = u[2], uw = u[3];
        return Set(1.0f - 2.0f * (uy * uy + uz * uz), 2.0f * (ux * uy + uz * uw), 2.0f * (ux * uz - uy * uw), 0.0f);
    };
    const v4 a = boneAxis(rotation), b = boneAxis(reference);
    const float lengths = Length3(a) * Length3(b);
    const float w = Dot3(a, b) + lengths;
    // Opposite axes: no shortest arc; the rotation stays as it is.
    if (w <= 1e-6f * lengths)
        return;
    const v4 c = Cross(a, b);
    const v4 r = QuatNormalize(Set(c[0], c[1], c[2], w));
    Store(rotation, QuatNormalize(QuatMul(r, Load(rotation))));
}
} // namespace vorbelt
