/*
 * Computes world-space values from local ones by walking parent indices from a slot up to the
 * root, where the index is -1, and stores a world pose back as local values. Nothing is cached:
 * every query repeats the walk over the current slots. Going to world space, each ancestor is
 * applied on the left of what has been gathered; going to local space, its inverse is appended on
 * the right. Only the pose setter writes, and it builds on the same inverse conversions as the
 * queries.
 */
#include "Runtime/Transform/TransformSpace.h"

#include "Runtime/Transform/Internal/TransformMath.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformHierarchy.h"

using namespace TransformMath;

namespace
{
// An affine map as a 3x3 part and a translation.
struct Affine
{
    // A point x maps to part * x + translation.
    Matrix3x3f part;
    Vector3f translation;
};

// The translation goes into column 3 and the bottom row is 0, 0, 0, 1, so points are multiplied as
// column vectors.
Matrix4x4f ToMatrix(const Affine& a)
{
    Matrix4x4f m;
    for (int column = 0; column < 3; ++column)
    {
        for (int row = 0; row < 3; ++row)
            m.Get(row, column) = a.part.Get(row, column);
        m.Get(3, column) = 0.0f;
    }
    m.Get(0, 3) = a.translation.x;
    m.Get(1, 3) = a.translation.y;
    m.Get(2, 3) = a.translation.z;
    m.Get(3, 3) = 1.0f;
    return m;
}

// inverse(slot) * inverse(parent) * ... * inverse(root), each inverse being the
// guarded inverse scale times the transposed rotation times the translation by -p.
Affine WorldToLocal(const TransformHierarchy& hierarchy, int32_t slot)
{
    const TransformTRS& own = hierarchy.m_LocalTransforms[slot];
    Affine result;
    result.part = InverseRotationScaleMatrix(own.rotation, own.scale);
    // The inverse of p + RS * x is inverse(RS) * x - inverse(RS) * p, hence the negated product.
    result.translation = -result.part.MultiplyVector3(own.position);
    for (int32_t parent = hierarchy.m_ParentIndices[slot]; parent != -1; parent = hierarchy.m_ParentIndices[parent])
    {
        const TransformTRS& e = hierarchy.m_LocalTransforms[parent];
        const Matrix3x3f inverse = InverseRotationScaleMatrix(e.rotation, e.scale);
        const Vector3f translation = -inverse.MultiplyVector3(e.position);
        // The translation has to be updated first, since it needs the part from before this
        // ancestor is multiplied in. Without rotations, a slot at x = 1 under a root at x = 10
        // with scale 2 gives -5 - 1 = -6 and a part of 0.5, so world x = 12 maps to 0.
        result.translation = result.part.MultiplyVector3(translation) + result.translation;
        result.part = Multiply(result.part, inverse);
    }
    return result;
}

// inverse(RS(slot)) * ... * inverse(RS(root)).
Matrix3x3f InverseRotationScaleChain(const TransformHierarchy& hierarchy, int32_t slot)
{
    const TransformTRS& own = hierarchy.m_LocalTransforms[slot];
    Matrix3x3f result = InverseRotationScaleMatrix(own.rotation, own.scale);
    for (int32_t parent = hierarchy.m_ParentIndices[slot]; parent != -1; parent = hierarchy.m_ParentIndices[parent])
    {
        const TransformTRS& e = hierarchy.m_LocalTransforms[parent];
        // Positions are left out because only directions and scales are converted with this. The
        // slot's own inverse stays leftmost, the root's ends up rightmost.
        result = Multiply(result, InverseRotationScaleMatrix(e.rotation, e.scale));
    }
    return result;
}
} // namespace

namespace TransformSpace
{
// The slot's own rotation and scale play no part; only ancestors move its origin. Each one scales
// first, then rotates, then translates: local x = 1 under a root at x = 10 with scale 2 gives 10 +
// 2 * 1 = 12.
Vector3f GetPosition(const TransformHierarchy& hierarchy, int32_t slot)
{
    Vector3f v = hierarchy.m_LocalTransforms[slot].position;
    for (int32_t parent = hierarchy.m_ParentIndices[slot]; parent != -1; parent = hierarchy.m_ParentIndices[parent])
    {
        const TransformTRS& a = hierarchy.m_LocalTransforms[parent];
        v = a.position + Rotate(a.rotation, Scale(v, a.scale));
    }
    return v;
}

// Only the signs of the ancestors' scales matter here, not their sizes, and the slot's own scale
// is not read.
Quaternionf GetRotation(const TransformHierarchy& hierarchy, int32_t slot)
{
    Quaternionf r = hierarchy.m_LocalTransforms[slot].rotation;
    for (int32_t parent = hierarchy.m_ParentIndices[slot]; parent != -1; parent = hierarchy.m_ParentIndices[parent])
    {
        const TransformTRS& a = hierarchy.m_LocalTransforms[parent];
        r = a.rotation * ApplyMirror(r, MirrorFactors(SignsOf(a.scale)));
    }
    return r;
}

// Gives the results of the position and rotation walks in a single pass; the steps must stay the
// same as in those two. The outputs are written only after the walk.
void GetPositionAndRotation(const TransformHierarchy& hierarchy, int32_t slot, Vector3f& position, Quaternionf& rotation)
{
    Vector3f v = hierarchy.m_LocalTransforms[slot].position;
    Quaternionf r = hierarchy.m_LocalTransforms[slot].rotation;
    for (int32_t parent = hierarchy.m_ParentIndices[slot]; parent != -1; parent = hierarchy.m_ParentIndices[parent])
    {
        const TransformTRS& a = hierarchy.m_LocalTransforms[parent];
        v = a.position + Rotate(a.rotation, Scale(v, a.scale));
        r = a.rotation * ApplyMirror(r, MirrorFactors(SignsOf(a.scale)));
    }
    position = v;
    rotation = r;
}

// Gathers the full rotation-and-scale product and the pure rotation side by side, then takes the
// rotation out of the product. A rotated slot below a non-uniformly scaled ancestor can leave
// off-diagonal entries, which are the shear.
Matrix3x3f GetWorldScaleMatrix(const TransformHierarchy& hierarchy, int32_t slot)
{
    const TransformTRS& own = hierarchy.m_LocalTransforms[slot];
    Matrix3x3f world = RotationScaleMatrix(own.rotation, own.scale);
    Quaternionf r = own.rotation;
    for (int32_t parent = hierarchy.m_ParentIndices[slot]; parent != -1; parent = hierarchy.m_ParentIndices[parent])
    {
        const TransformTRS& a = hierarchy.m_LocalTransforms[parent];
        world = Multiply(RotationScaleMatrix(a.rotation, a.scale), world);
        r = a.rotation * ApplyMirror(r, MirrorFactors(SignsOf(a.scale)));
    }
    return Multiply(Transposed(RotationMatrix(r)), world);
}

// Keeps only the diagonal, so any shear is lost and the result cannot always rebuild the world
// matrix.
Vector3f GetLossyScale(const TransformHierarchy& hierarchy, int32_t slot)
{
    const Matrix3x3f m = GetWorldScaleMatrix(hierarchy, slot);
    return {m.Get(0, 0), m.Get(1, 1), m.Get(2, 2)};
}

Matrix4x4f GetLocalToWorldMatrix(const TransformHierarchy& hierarchy, int32_t slot)
{
    const TransformTRS& own = hierarchy.m_LocalTransforms[slot];
    Affine result{RotationScaleMatrix(own.rotation, own.scale), own.position};
    for (int32_t parent = hierarchy.m_ParentIndices[slot]; parent != -1; parent = hierarchy.m_ParentIndices[parent])
    {
        const TransformTRS& a = hierarchy.m_LocalTransforms[parent];
        const Matrix3x3f rs = RotationScaleMatrix(a.rotation, a.scale);
        // Both updates use only the ancestor's own matrix, so unlike in the inverse walk their
        // order does not matter.
        result.translation = a.position + rs.MultiplyVector3(result.translation);
        result.part = Multiply(rs, result.part);
    }
    return ToMatrix(result);
}

Matrix4x4f GetWorldToLocalMatrix(const TransformHierarchy& hierarchy, int32_t slot)
{
    return ToMatrix(WorldToLocal(hierarchy, slot));
}

// Only the matrix part is free of scale: the position is the true world position, which the
// ancestors' scales still affect.
Matrix4x4f GetLocalToWorldMatrixNoScale(const TransformHierarchy& hierarchy, int32_t slot)
{
    Vector3f position;
    Quaternionf rotation;
    GetPositionAndRotation(hierarchy, slot, position, rotation);
    return ToMatrix(Affine{RotationMatrix(rotation), position});
}

Matrix4x4f GetWorldToLocalMatrixNoScale(const TransformHierarchy& hierarchy, int32_t slot)
{
    Vector3f position;
    Quaternionf rotation;
    GetPositionAndRotation(hierarchy, slot, position, rotation);
    // A rotation matrix is inverted by transposing it, so no scale has to be divided out.
    const Matrix3x3f inverse = Transposed(RotationMatrix(rotation));
    return ToMatrix(Affine{inverse, -inverse.MultiplyVector3(position)});
}

Vector3f TransformPoint(const TransformHierarchy& hierarchy, int32_t slot, const Vector3f& point)
{
    Vector3f v = point;
    // Starts at the slot itself, not at its parent, so the slot's own scale, rotation and position
    // apply to the point too.
    for (int32_t e = slot; e != -1; e = hierarchy.m_ParentIndices[e])
    {
        const TransformTRS& a = hierarchy.m_LocalTransforms[e];
        v = a.position + Rotate(a.rotation, Scale(v, a.scale));
    }
    return v;
}

Vector3f InverseTransformPoint(const TransformHierarchy& hierarchy, int32_t slot, const Vector3f& point)
{
    const Affine inverse = WorldToLocal(hierarchy, slot);
    return inverse.part.MultiplyVector3(point) + inverse.translation;
}

Vector3f TransformDirection(const TransformHierarchy& hierarchy, int32_t slot, const Vector3f& direction)
{
    Vector3f d = Rotate(hierarchy.m_LocalTransforms[slot].rotation, direction);
    for (int32_t parent = hierarchy.m_ParentIndices[slot]; parent != -1; parent = hierarchy.m_ParentIndices[parent])
    {
        const TransformTRS& a = hierarchy.m_LocalTransforms[parent];
        d = Rotate(a.rotation, Scale(d, SignsOf(a.scale)));
    }
    return d;
}

// The walk begins at the parent, so the slot's current local values do not influence the result.
Vector3f WorldToLocalPosition(const TransformHierarchy& hierarchy, int32_t slot, const Vector3f& position)
{
    const int32_t parent = hierarchy.m_ParentIndices[slot];
    if (parent == -1)
        return position;
    const Affine inverse = WorldToLocal(hierarchy, parent);
    return inverse.part.MultiplyVector3(position) + inverse.translation;
}

Quaternionf WorldToLocalRotation(const TransformHierarchy& hierarchy, int32_t slot, const Quaternionf& rotation)
{
    // Top down the conversion is r = mirror_A(conjugate(A.q) * r) from the root to
    // the parent. Each mirror flip preserves products, so walking up we keep the
    // product of the flipped conjugates and the combined flip, and apply the
    // combined flip to the rotation once at the end.
    Quaternionf prefix = Quaternionf::identity();
    Vector3f combined(1.0f, 1.0f, 1.0f);
    for (int32_t parent = hierarchy.m_ParentIndices[slot]; parent != -1; parent = hierarchy.m_ParentIndices[parent])
    {
        const TransformTRS& a = hierarchy.m_LocalTransforms[parent];
        const Vector3f factors = MirrorFactors(SignsOf(a.scale));
        // The combined flip must still hold only the ancestors nearer to the slot here, so it is
        // updated afterwards. With parent P and root G, the prefix becomes flipP(conj(P)) *
        // flipP(flipG(conj(G))), and the rotation finally gets both flips.
        prefix = prefix * ApplyMirror(ApplyMirror(Conjugate(a.rotation), factors), combined);
        combined = Scale(combined, factors);
    }
    return prefix * ApplyMirror(rotation, combined);
}
} // namespace TransformSpace

// Position and rotation are converted and stored first and the scale last, because the scale is
// measured in the frame of the new local rotation.
bool TransformHierarchy::SetWorldPose(TransformHierarchy& hierarchy, int32_t slot, const Vector3f& position, const Quaternionf& rotation,
                                      const Matrix3x3f& worldScale)
{
    TransformTRS& local = hierarchy.m_LocalTransforms[slot];
    const Vector3f newPosition = TransformSpace::WorldToLocalPosition(hierarchy, slot, position);
    // Rounding in the chain of products can pull the quaternion off unit length, so it is
    // normalized before it is compared and stored.
    const Quaternionf newRotation = NormalizeSafe(TransformSpace::WorldToLocalRotation(hierarchy, slot, rotation));

    const bool positionChanged = !(local.position == newPosition);
    const bool rotationChanged = !(local.rotation == newRotation);
    if (positionChanged)
        local.position = newPosition;
    if (rotationChanged)
        local.rotation = newRotation;
    if (positionChanged || rotationChanged)
    {
        // The position mask is included even when only the rotation changed, since turning a slot
        // also moves its descendants in the world.
        uint32_t mask = hierarchy.GetKindMask(kTransformInterestPosition);
        if (rotationChanged)
            mask |= hierarchy.GetKindMask(kTransformInterestRotation);
        hierarchy.MarkSubtreeChanged(slot, mask);
    }

    // Rebuilds the slot's full world rotation-and-scale, then strips the ancestors and the local
    // rotation from the left, leaving the local scale. With no rotations, a world scale of 6 under
    // a parent scale of 2 gives 3. Off-diagonal entries are dropped, so a shear that does not
    // cancel out is not kept.
    Matrix3x3f m = Multiply(RotationMatrix(rotation), worldScale);
    const int32_t parent = hierarchy.m_ParentIndices[slot];
    if (parent != -1)
        m = Multiply(InverseRotationScaleChain(hierarchy, parent), m);
    m = Multiply(Transposed(RotationMatrix(local.rotation)), m);
    const Vector3f newScale(m.Get(0, 0), m.Get(1, 1), m.Get(2, 2));
    const bool scaleChanged = !(local.scale == newScale);
    if (scaleChanged)
    {
        local.scale = newScale;
        // The stored kind must follow every change of the local scale, as the world scale kind is
        // combined from these entries.
        hierarchy.m_ScaleKinds[slot] = ComputeScaleKind(newScale);
        // A scale change can reach all three kinds: it moves descendants, and a changed sign
        // alters the mirror flip in their world rotation.
        hierarchy.MarkSubtreeChanged(slot, hierarchy.GetKindMask(kTransformInterestPosition) |
                                               hierarchy.GetKindMask(kTransformInterestRotation) |
                                               hierarchy.GetKindMask(kTransformInterestScale));
    }
    return positionChanged || rotationChanged || scaleChanged;
}
