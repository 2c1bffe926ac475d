/*
 * Implements the arithmetic on muscle poses: reset, copy, mask, scale, add, blend and mirror, plus
 * reading them from value arrays and writing them to a skeleton. Most operations go through two
 * shared walks, one over the root and goal transforms and one over the muscle floats, which pass
 * each item's mask bit to a callback. Those walks leave out goal weights, hints, look-at values
 * and hand transforms, so these fields keep their old content. A weighted sum of poses needs
 * ClearMusclePoseForAccumulation first, then AccumulateMusclePose per source, then
 * FinishMusclePoseAccumulation.
 */
#include "Runtime/Vorbelt/HumanPose.h"

#include <cstring>
#include <utility>

#include "Runtime/Vorbelt/Clip.h"
#include "Runtime/Vorbelt/FastMath.h"
#include "Runtime/Vorbelt/JointDof.h"
#include "Runtime/Vorbelt/RootMotion.h"
#include "Runtime/Vorbelt/ValueArray.h"

namespace vorbelt
{
namespace
{
using namespace math;

const float4 kZero = {0, 0, 0, 0};

TRS* GoalTRS(MusclePose& pose, int32_t goal)
{
    return &pose.m_Goals[goal].m_GoalTRS;
}

// The root and the four goal transforms, the root first.
template <class Pose, class F> void ForEachTransform(Pose& pose, F&& f)
{
    // The bit is also the key with which SourceTransform finds the matching transform in another
    // pose.
    f(pose.m_RootX, kMaskRootBit);
    for (int32_t g = 0; g < kHumanGoalCount; ++g)
        f(pose.m_Goals[g].m_GoalTRS, kMaskFirstGoalBit + static_cast<uint32_t>(g));
}

// Body muscles, finger muscles and translation values as floats with their
// mask bits.
template <class F> void ForEachMuscle(MusclePose& destination, const MusclePose& source, F&& f)
{
    // Each body muscle has its own bit, so muscle 0 is bit 1 and muscle 51 is bit 52.
    for (int32_t i = 0; i < kBodyMuscleCount; ++i)
        f(destination.m_BodyDof[i], source.m_BodyDof[i], kMaskFirstMuscleBit + static_cast<uint32_t>(i));
    for (int32_t i = 0; i < kHandDofCount; ++i)
    {
        // All twenty values of a hand share one bit, so a mask takes or leaves a hand's fingers as
        // a whole.
        f(destination.m_LeftHand.m_FingerDof[i], source.m_LeftHand.m_FingerDof[i], kMaskLeftFingersBit);
        f(destination.m_RightHand.m_FingerDof[i], source.m_RightHand.m_FingerDof[i], kMaskRightFingersBit);
    }
    for (int32_t i = 0; i < kTranslationDofCount; ++i)
    {
        // The four components of a translation value share one bit as well.
        const uint32_t bit = kMaskFirstTranslationBit + static_cast<uint32_t>(i);
        f(destination.m_TranslationDof[i].x, source.m_TranslationDof[i].x, bit);
        f(destination.m_TranslationDof[i].y, source.m_TranslationDof[i].y, bit);
        f(destination.m_TranslationDof[i].z, source.m_TranslationDof[i].z, bit);
        f(destination.m_TranslationDof[i].w, source.m_TranslationDof[i].w, bit);
    }
}

// Accepts only the root bit and the four goal bits; bit 55, for example, gives goal 2, the left
// hand. Another bit would index outside m_Goals.
const TRS& SourceTransform(const MusclePose& source, uint32_t bit)
{
    return bit == kMaskRootBit ? source.m_RootX : source.m_Goals[bit - kMaskFirstGoalBit].m_GoalTRS;
}

void ResetMuscles(MusclePose& pose)
{
    // Clears the finger values alone, since the hand transforms and extra floats in FingerPose are
    // not muscles.
    std::memset(pose.m_BodyDof, 0, sizeof(pose.m_BodyDof));
    std::memset(pose.m_LeftHand.m_FingerDof, 0, sizeof(pose.m_LeftHand.m_FingerDof));
    std::memset(pose.m_RightHand.m_FingerDof, 0, sizeof(pose.m_RightHand.m_FingerDof));
    for (float4& t : pose.m_TranslationDof)
        t = kZero;
}

// Copies the masked components; the unmasked ones are reset when asked.
void CopyMasked(MusclePose& destination, const MusclePose& source, const MusclePoseMask& mask, bool resetUnmasked)
{
    // Source and destination may be the same pose: a masked item is then assigned to itself and
    // only the reset has an effect.
    ForEachTransform(destination,
                     [&](TRS& x, uint32_t bit)
                     {
                         if (mask.Test(bit))
                             x = SourceTransform(source, bit);
                         else if (resetUnmasked)
                             x = TRS::Identity();
                     });
    ForEachMuscle(destination, source,
                  [&](float& d, const float& s, uint32_t bit)
                  {
                      if (mask.Test(bit))
                          d = s;
                      else if (resetUnmasked)
                          d = 0.0f;
                  });
}

// Scales a rotation by shrinking its vector part and normalising, which keeps the axis and scales
// the tangent of the half angle. A 90 degree turn at weight 0.5 has its half-angle tangent go from
// 1 to 0.5 and becomes about 53 degrees, not 45.
float4 Weighted(const float4& q, float w)
{
    float4 out;
    Store(out, QuatNormalize(Set(w * q.x, w * q.y, w * q.z, q.w)));
    return out;
}

// Reflects across the plane x = 0. The turn about x survives a reflection, while turns about y and
// z change direction, hence the two signs.
void MirrorTRS(TRS& x)
{
    x.t.x = -x.t.x;
    x.t.w = 0.0f;
    x.q.y = -x.q.y;
    x.q.z = -x.q.z;
}

// Multiplying on the right applies the extra turn in the goal's own axes.
void TurnGoal(TRS& x, const float4& by)
{
    Store(x.q, QuatNormalize(QuatMul(Load(x.q), Load(by))));
}

template <class Entry> float ReadEntry(const Entry* values, int32_t index);
template <> float ReadEntry<float>(const float* values, int32_t index)
{
    return values[index];
}
// Entries are eight bytes apart and the float is in the first four bytes of each. The memcpy reads
// it without breaking the aliasing rules.
template <> float ReadEntry<uint64_t>(const uint64_t* values, int32_t index)
{
    float value;
    std::memcpy(&value, &values[index], sizeof(value));
    return value;
}

// Fills a pose from a table that maps fixed slots to value indices. Slots 7 to 13 are the root, 14
// to 41 the goals, 42 to 93 the body muscles, 94 to 133 the fingers and 134 to 154 the translation
// values. Slots 0 to 6 are not read here.
template <class Entry> void PoseFromValues(const int32_t* indexTable, const Entry* values, MusclePose& pose)
{
    const auto read = [&](uint32_t slot, float absent)
    {
        // An index of -1 means that nothing drives the slot, and the given default is used.
        const int32_t index = indexTable[slot];
        return index == -1 ? absent : ReadEntry(values, index);
    };
    const auto transform = [&](uint32_t first, TRS& x)
    {
        x.t = {read(first, 0), read(first + 1, 0), read(first + 2, 0), 0};
        // The default of 1 for w makes a rotation without any curves the identity instead of a
        // zero quaternion that cannot be normalised.
        Store(x.q, QuatNormalize(Set(read(first + 3, 0), read(first + 4, 0), read(first + 5, 0), read(first + 6, 1))));
        x.s = {1, 1, 1, 1};
    };
    transform(7, pose.m_RootX);
    // Seven slots per goal, so goal 2 starts at 28 and goal 3 ends at 41.
    for (int32_t g = 0; g < kHumanGoalCount; ++g)
        transform(14 + 7 * static_cast<uint32_t>(g), pose.m_Goals[g].m_GoalTRS);
    for (int32_t i = 0; i < kBodyMuscleCount; ++i)
        pose.m_BodyDof[i] = read(42 + static_cast<uint32_t>(i), 0);
    for (int32_t i = 0; i < kHandDofCount; ++i)
    {
        pose.m_LeftHand.m_FingerDof[i] = read(94 + static_cast<uint32_t>(i), 0);
        pose.m_RightHand.m_FingerDof[i] = read(114 + static_cast<uint32_t>(i), 0);
    }
    for (int32_t i = 0; i < kTranslationDofCount; ++i)
    {
        // Three slots per value, so the last one starts at 152 and ends at 154, the last of the
        // 155 slots.
        const uint32_t first = 134 + 3 * static_cast<uint32_t>(i);
        pose.m_TranslationDof[i] = {read(first, 0), read(first + 1, 0), read(first + 2, 0), 0};
    }
}

bool HasBone(const HumanConstant& human, int32_t bone)
{
    return human.m_BoneNodeIndex[bone] != -1;
}

// The bone must exist in this human. An index of -1 would become a huge array index, so optional
// bones are tested with HasBone first.
v4 BonePosition(const HumanConstant& human, const SkeletonPose& global, int32_t bone)
{
    return Load(global.m_X[static_cast<size_t>(human.m_BoneNodeIndex[bone])].t);
}

template <class... Points> v4 Mean(Points... points)
{
    v4 sum = Splat(0.0f);
    ((sum = Add(sum, points)), ...);
    return Mul(sum, Splat(1.0f / static_cast<float>(sizeof...(Points))));
}

// The standard rotation-matrix conversion, columns x, y, z.
v4 MatrixToQuaternion(v4 x, v4 y, v4 z)
{
    // The names are row then column, while the arguments are columns, so m10 is the y component of
    // the x axis.
    const float m00 = x[0], m10 = x[1], m20 = x[2], m01 = y[0], m11 = y[1], m21 = y[2], m02 = z[0], m12 = z[1], m22 = z[2];
    const float trace = m00 + m11 + m22;
    // For the identity the trace is 3, s is 0.25 and w comes out as 0.25 / 0.25 = 1.
    if (trace > 0.0f)
    {
        const float s = 0.5f * fastRsqrt(trace + 1.0f);
        return Set((m21 - m12) * s, (m02 - m20) * s, (m10 - m01) * s, 0.25f / s);
    }
    // With a trace of zero or less, w may be close to zero and useless as a divisor, so the
    // largest diagonal element picks the component to derive first. A half turn about x has the
    // diagonal 1, -1, -1, which gives s = 0.25 and x = 1.
    if (m00 > m11 && m00 > m22)
    {
        const float s = 0.5f * fastRsqrt(1.0f + m00 - m11 - m22);
        return Set(0.25f / s, (m01 + m10) * s, (m02 + m20) * s, (m21 - m12) * s);
    }
    if (m11 > m22)
    {
        const float s = 0.5f * fastRsqrt(1.0f + m11 - m00 - m22);
        return Set((m01 + m10) * s, 0.25f / s, (m12 + m21) * s, (m02 - m20) * s);
    }
    const float s = 0.5f * fastRsqrt(1.0f + m22 - m00 - m11);
    return Set((m02 + m20) * s, (m12 + m21) * s, 0.25f / s, (m10 - m01) * s);
}

// Adds one run of muscles to another and clears the first, so a second call adds nothing. The two
// runs must not overlap.
void MoveMuscles(MusclePose& pose, int32_t from, int32_t to, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
    {
        pose.m_BodyDof[to + i] += pose.m_BodyDof[from + i];
        pose.m_BodyDof[from + i] = 0.0f;
    }
}

// Unlike MoveMuscles, only a fraction passes on: a shoulder value of 1 adds 0.15 to the first arm
// muscle, or 0.28125 to the second.
void MoveShoulderMuscles(MusclePose& pose, int32_t shoulder, int32_t arm)
{
    pose.m_BodyDof[arm] += 0.15f * pose.m_BodyDof[shoulder];
    pose.m_BodyDof[arm + 1] += 0.28125f * pose.m_BodyDof[shoulder + 1];
    pose.m_BodyDof[shoulder] = 0.0f;
    pose.m_BodyDof[shoulder + 1] = 0.0f;
}

void ApplyFingers(const SkeletonConstant& skeleton, const HandConstant& hand, const FingerPose& fingers, SkeletonPose& local)
{
    for (int32_t f = 0; f < kFingerCount; ++f)
    {
        const float* v = &fingers.m_FingerDof[f * kFingerDofPerFinger];
        // The first two values both act on the first phalanx, value 0 on its z component and value
        // 1 on its y. Values 2 and 3 each drive z on the second and third phalanx.
        const float4 triples[kPhalanxCount] = {{0, v[1], v[0], 0}, {0, 0, v[2], 0}, {0, 0, v[3], 0}};
        for (int32_t p = 0; p < kPhalanxCount; ++p)
        {
            // Finger 2, phalanx 1 is entry 7. A missing phalanx is skipped and its value has no
            // effect.
            const int32_t node = hand.m_HandBoneIndex[f * kPhalanxCount + p];
            if (node != -1)
                WriteJointDof(skeleton, local, triples[p], node);
        }
    }
}
} // namespace

// Sets every field, including the weights and hand transforms that the other resets leave alone.
// The transforms are written after the zero fill because an all-zero rotation and scale would not
// be an identity.
void InitMusclePose(MusclePose& pose)
{
    std::memset(&pose, 0, sizeof(pose));
    pose.m_RootX = TRS::Identity();
    for (LimbGoal& goal : pose.m_Goals)
        goal.m_GoalTRS = TRS::Identity();
    pose.m_LeftHand.m_HandX = TRS::Identity();
    pose.m_RightHand.m_HandX = TRS::Identity();
}

// Resets the muscles too, not just the transforms, but leaves goal weights, hints and look-at
// values as they are.
void ResetMusclePoseTransforms(MusclePose& pose)
{
    ForEachTransform(pose, [](TRS& x, uint32_t) { x = TRS::Identity(); });
    ResetMuscles(pose);
}

void ClearMusclePoseForAccumulation(MusclePose& pose)
{
    // The rotation starts at zero, not at the identity, so that it adds nothing of its own to the
    // weighted sum. The scale is already 1 because accumulation does not write it.
    ForEachTransform(pose, [](TRS& x, uint32_t) { x = {kZero, kZero, {1, 1, 1, 1}}; });
    ResetMuscles(pose);
}

// With musclesOnly the root and goals of the destination stay, while fingers and translation
// values are still copied along with the body muscles.
void CopyMusclePose(MusclePose& destination, const MusclePose& source, bool musclesOnly)
{
    if (!musclesOnly)
        ForEachTransform(destination, [&](TRS& x, uint32_t bit) { x = SourceTransform(source, bit); });
    ForEachMuscle(destination, source, [](float& d, const float& s, uint32_t) { d = s; });
}

MusclePoseMask FullMusclePoseMask()
{
    // 32 + 32 + 2 bits make the 66 that a pose uses.
    return {{0xFFFFFFFFu, 0xFFFFFFFFu, 3u}};
}

void CopyMusclePoseMasked(MusclePose& destination, const MusclePose& source, const MusclePoseMask& mask)
{
    const MusclePoseMask full = FullMusclePoseMask();
    // The full mask takes the plain copy. With any other mask, components left out are reset to
    // identity or zero and do not keep the destination's values.
    if (std::memcmp(&mask, &full, sizeof(mask)) == 0)
        CopyMusclePose(destination, source, false);
    else
        CopyMasked(destination, source, mask, true);
}

void ApplyMusclePoseMask(MusclePose& pose, const MusclePoseMask& mask)
{
    // Copying the pose onto itself keeps the masked components and resets the others.
    CopyMasked(pose, pose, mask, true);
}

// Weight 0 brings translations and muscles to zero. The scale is not weighted but set to 1, and
// the destination may be the source.
void ScaleMusclePose(MusclePose& destination, const MusclePose& source, float weight)
{
    ForEachTransform(destination,
                     [&](TRS& x, uint32_t bit)
                     {
                         const TRS& s = SourceTransform(source, bit);
                         Store(x.t, Mul(Load(s.t), Splat(weight)));
                         x.q = Weighted(s.q, weight);
                         x.s = {1, 1, 1, 1};
                     });
    ForEachMuscle(destination, source, [&](float& d, const float& s, uint32_t) { d = s * weight; });
}

// Transforms are composed with b applied inside a, and muscles are summed. The destination may be
// a but not b, because its muscles are overwritten with those of a before b is added.
void AddMusclePose(MusclePose& destination, const MusclePose& a, const MusclePose& b)
{
    ForEachTransform(destination,
                     [&](TRS& x, uint32_t bit)
                     {
                         const TRS& ta = SourceTransform(a, bit);
                         const TRS& tb = SourceTransform(b, bit);
                         x = ComposeTRS(ta, tb);
                     });
    ForEachMuscle(destination, a, [&](float& d, const float& s, uint32_t) { d = s; });
    MusclePose& out = destination;
    for (int32_t i = 0; i < kBodyMuscleCount; ++i)
        out.m_BodyDof[i] += b.m_BodyDof[i];
    for (int32_t i = 0; i < kHandDofCount; ++i)
    {
        out.m_LeftHand.m_FingerDof[i] += b.m_LeftHand.m_FingerDof[i];
        out.m_RightHand.m_FingerDof[i] += b.m_RightHand.m_FingerDof[i];
    }
    for (int32_t i = 0; i < kTranslationDofCount; ++i)
        Store(out.m_TranslationDof[i], Add(Load(out.m_TranslationDof[i]), Load(b.m_TranslationDof[i])));
}

// The difference is taken in the frame of b, so with unit scales, composing b with the result
// gives a again. The destination may be either input, since every value is read before its place
// is written.
void SubtractMusclePose(MusclePose& destination, const MusclePose& a, const MusclePose& b)
{
    ForEachTransform(destination,
                     [&](TRS& x, uint32_t bit)
                     {
                         const TRS& ta = SourceTransform(a, bit);
                         const TRS& tb = SourceTransform(b, bit);
                         const v4 inverse = Conjugate(Load(tb.q));
                         TRS out;
                         Store(out.t, QuatRotate(inverse, Sub(Load(ta.t), Load(tb.t))));
                         Store(out.q, QuatMul(inverse, Load(ta.q)));
                         out.s = {1, 1, 1, 1};
                         x = out;
                     });
    for (int32_t i = 0; i < kBodyMuscleCount; ++i)
        destination.m_BodyDof[i] = a.m_BodyDof[i] - b.m_BodyDof[i];
    for (int32_t i = 0; i < kHandDofCount; ++i)
    {
        destination.m_LeftHand.m_FingerDof[i] = a.m_LeftHand.m_FingerDof[i] - b.m_LeftHand.m_FingerDof[i];
        destination.m_RightHand.m_FingerDof[i] = a.m_RightHand.m_FingerDof[i] - b.m_RightHand.m_FingerDof[i];
    }
    for (int32_t i = 0; i < kTranslationDofCount; ++i)
        Store(destination.m_TranslationDof[i], Sub(Load(a.m_TranslationDof[i]), Load(b.m_TranslationDof[i])));
}

void AccumulateMusclePose(MusclePose& destination, const MusclePose& source, float weight)
{
    const v4 w = Splat(weight);
    ForEachTransform(destination,
                     [&](TRS& x, uint32_t bit)
                     {
                         // Adds a weighted share without normalising. Muscle values 0.4 at weight
                         // 0.25 and 0.8 at weight 0.75 add up to 0.7.
                         const TRS& s = SourceTransform(source, bit);
                         Store(x.t, Add(Load(x.t), Mul(w, Load(s.t))));
                         const v4 q = Load(x.q);
                         // A quaternion and its negative are the same rotation, but opposite signs
                         // would cancel in a sum, so the source is first given the sign that
                         // matches the running total.
                         Store(x.q, Add(q, Mul(w, SignCorrect(Load(s.q), q))));
                     });
    ForEachMuscle(destination, source, [&](float& d, const float& s, uint32_t) { d += weight * s; });
}

void FinishMusclePoseAccumulation(MusclePose& pose, float accumulatedWeight)
{
    // Weight that was not handed out goes to the identity rotation: after a total of 0.6, w gains
    // 0.4 before normalising. With no sources at all the result is the identity, and a total above
    // 1 adds nothing. Translations and muscles need no such step, as their missing share is zero.
    float x = 1.0f - accumulatedWeight;
    x = x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x);
    ForEachTransform(pose, [&](TRS& t, uint32_t) { Store(t.q, QuatNormalize(Add(Load(t.q), Set(0, 0, 0, x)))); });
}

// Moves the masked components towards the source and leaves the others untouched, unlike the
// masked copy above, which resets them.
void BlendMusclePoseOverride(MusclePose& destination, const MusclePose& source, const MusclePoseMask& mask, float weight)
{
    if (weight <= 0.0f)
        return;
    // From full weight on, an exact copy replaces the blend, so larger weights do not overshoot.
    if (weight >= 1.0f)
    {
        CopyMasked(destination, source, mask, false);
        return;
    }
    const v4 w = Splat(weight);
    ForEachTransform(destination,
                     [&](TRS& x, uint32_t bit)
                     {
                         if (!mask.Test(bit))
                             return;
                         const TRS& s = SourceTransform(source, bit);
                         Store(x.t, Add(Load(x.t), Mul(w, Sub(Load(s.t), Load(x.t)))));
                         Store(x.s, Add(Load(x.s), Mul(w, Sub(Load(s.s), Load(x.s)))));
                         const v4 q = Load(x.q);
                         // Correcting the sign first makes the blend take the shorter way round.
                         Store(x.q, QuatNormalize(Add(q, Mul(w, Sub(SignCorrect(Load(s.q), q), q)))));
                     });
    // A value of 0.2 blended towards 0.6 at weight 0.25 becomes 0.15 + 0.15 = 0.3.
    ForEachMuscle(destination, source,
                  [&](float& d, const float& s, uint32_t bit)
                  {
                      if (mask.Test(bit))
                          d = (1.0f - weight) * d + weight * s;
                  });
}

// Adds the source on top of the destination. There is no upper limit on the weight, so 2 adds a
// muscle's value twice.
void BlendMusclePoseAdditive(MusclePose& destination, const MusclePose& source, const MusclePoseMask& mask, float weight)
{
    if (weight <= 0.0f)
        return;
    ForEachTransform(destination,
                     [&](TRS& x, uint32_t bit)
                     {
                         if (!mask.Test(bit))
                             return;
                         const TRS& s = SourceTransform(source, bit);
                         const v4 q = Load(x.q);
                         // The added translation is scaled and rotated by the destination's own
                         // transform, using the rotation from before the source's turn is added.
                         Store(x.t, Add(Load(x.t), QuatRotate(q, Mul(Mul(Splat(weight), Load(s.t)), Load(x.s)))));
                         Store(x.q, QuatMul(q, Load(Weighted(s.q, weight))));
                     });
    ForEachMuscle(destination, source,
                  [&](float& d, const float& s, uint32_t bit)
                  {
                      if (mask.Test(bit))
                          d += weight * s;
                  });
}

// Turns the pose into its left-right mirror image in place. Goal weights and hints are not
// exchanged, so they stay with their slots.
void MirrorMusclePose(MusclePose& pose)
{
    // The first 18 muscles are not exchanged with another block but only change sign. In each of
    // the first four groups of three, the first value stays and the other two flip.
    static const float kSpineSigns[6] = {1, -1, -1, 1, -1, -1};
    static const float kHeadSigns[12] = {1, -1, -1, 1, -1, -1, 1, -1, 1, -1, 1, -1};
    for (int32_t i = 0; i < 6; ++i)
        pose.m_BodyDof[i] *= kSpineSigns[i];
    for (int32_t i = 0; i < 12; ++i)
        pose.m_BodyDof[6 + i] *= kHeadSigns[i];
    const auto exchange = [&](int32_t a, int32_t b, int32_t count)
    {
        for (int32_t i = 0; i < count; ++i)
            std::swap(pose.m_BodyDof[a + i], pose.m_BodyDof[b + i]);
    };
    // The limb muscles trade places with the other side without a change of sign: 18 to 25 with 26
    // to 33, and 34 to 42 with 43 to 51.
    exchange(18, 26, 8);
    exchange(34, 43, 9);
    std::swap(*GoalTRS(pose, kLeftFootGoal), *GoalTRS(pose, kRightFootGoal));
    std::swap(*GoalTRS(pose, kLeftHandGoal), *GoalTRS(pose, kRightHandGoal));
    for (int32_t g = 0; g < kHumanGoalCount; ++g)
    {
        TRS& x = *GoalTRS(pose, g);
        MirrorTRS(x);
        // After the reflection, a foot goal gets a half turn about its own y axis and a hand goal
        // one about its own z axis.
        TurnGoal(x, g < kLeftHandGoal ? float4{0, 1, 0, 0} : float4{0, 0, 1, 0});
    }
    for (int32_t i = 0; i < kHandDofCount; ++i)
        std::swap(pose.m_LeftHand.m_FingerDof[i], pose.m_RightHand.m_FingerDof[i]);
    MirrorTRS(pose.m_RootX);
    for (float4& t : pose.m_TranslationDof)
    {
        t.x = -t.x;
        t.w = 0.0f;
    }
    // Values 0 to 2 have no counterpart and only have x flipped; the remaining four are two
    // left-right pairs.
    std::swap(pose.m_TranslationDof[3], pose.m_TranslationDof[4]);
    std::swap(pose.m_TranslationDof[5], pose.m_TranslationDof[6]);
}

void MusclePoseFromValues(const int32_t* indexTable, const float* values, MusclePose& pose)
{
    PoseFromValues(indexTable, values, pose);
}

void MusclePoseFromValues(const int32_t* indexTable, const uint64_t* values, MusclePose& pose)
{
    PoseFromValues(indexTable, values, pose);
}

// Binding i writes node i, starting from firstIndex. A node whose exclusion entry is anything but
// -1 keeps what the pose already holds, and a null table excludes nothing.
void SkeletonPoseFromValues(uint32_t bindingCount, const SkeletonPose& defaultPose, const ValueArray& values,
                            const TransformValueBinding* bindings, SkeletonPose& pose, const int32_t* exclusions, uint32_t firstIndex)
{
    for (uint32_t i = firstIndex; i < bindingCount; ++i)
        if (exclusions == nullptr || exclusions[i] == -1)
            ValuesToPoseNode(defaultPose.m_X[i], values, bindings[i], pose.m_X[i]);
}

// Finds the middle of the body part that starts at a bone, for weighing with the bone's mass. Limb
// bones are averaged with bone + 2, which relies on the enum alternating left and right:
// kLeftUpperLeg is 1 and kLeftLowerLeg is 3. Without a chest the spine uses weights of 0.1 and
// twice 0.45, which sum to 1. A chest lacking the neck or either shoulder falls back to the upper
// arms.
float4 GetBodySegmentCenter(const HumanConstant& human, const SkeletonPose& global, int32_t bone)
{
    const auto at = [&](int32_t b) { return BonePosition(human, global, b); };
    v4 center;
    if (bone == kHips)
        center = Mean(at(kLeftUpperLeg), at(kRightUpperLeg), at(kSpine));
    else if ((bone >= kLeftUpperLeg && bone <= kRightLowerLeg) || (bone >= kLeftShoulder && bone <= kRightLowerArm))
        center = Mean(at(bone), at(bone + 2));
    else if (bone == kSpine)
        center = HasBone(human, kChest) ? Mean(at(kSpine), at(kChest))
                                        : Add(Mul(Splat(0.1f), at(kSpine)), Mul(Splat(0.45f), Add(at(kLeftUpperArm), at(kRightUpperArm))));
    else if (bone == kChest)
        center = HasBone(human, kNeck) && HasBone(human, kLeftShoulder) && HasBone(human, kRightShoulder)
                     ? Mean(at(kChest), at(kNeck), at(kLeftShoulder), at(kRightShoulder))
                     : Mean(at(kChest), at(kLeftUpperArm), at(kRightUpperArm));
    else if (bone == kNeck)
        center = Mean(at(kNeck), at(kHead));
    else
        center = at(bone);
    float4 out;
    Store(out, center);
    return out;
}

// The position is the average of the segment centers weighted by bone mass, and the rotation comes
// from the hips and upper arms. Missing bones add neither position nor mass.
TRS ComputeBodyCenterTransform(const HumanConstant& human, const SkeletonPose& global)
{
    v4 sum = Splat(0.0f);
    float mass = 0.0f;
    for (int32_t bone = 0; bone < kHumanBoneCount; ++bone)
        if (HasBone(human, bone))
        {
            sum = Add(sum, Mul(Splat(human.m_BoneMass[bone]), Load(GetBodySegmentCenter(human, global, bone))));
            mass += human.m_BoneMass[bone];
        }
    const auto at = [&](int32_t b) { return BonePosition(human, global, b); };
    const v4 half = Splat(0.5f);
    // Up runs from the midpoint of the upper legs to the midpoint of the upper arms.
    const v4 up =
        Normalize3(Sub(Mul(half, Add(at(kLeftUpperArm), at(kRightUpperArm))), Mul(half, Add(at(kLeftUpperLeg), at(kRightUpperLeg)))));
    // Adding the hip and arm spans lets both the pelvis and the upper body decide where right is.
    const v4 right = Normalize3(Add(Sub(at(kRightUpperLeg), at(kLeftUpperLeg)), Sub(at(kRightUpperArm), at(kLeftUpperArm))));
    const v4 z = Cross(right, up);
    // The measured right direction need not be perpendicular to up, so x is rebuilt from up and z.
    const v4 x = Cross(up, z);
    const v4 q = QuatNormalize(MatrixToQuaternion(x, up, z));
    TRS out;
    // A total mass of zero gives the origin instead of a division by zero.
    Store(out.t, Mul(sum, Splat(mass > 0.0f ? 1.0f / mass : 0.0f)));
    out.t.w = 0.0f;
    // Taking out the reference root rotation makes the result the identity when the body faces as
    // m_HumanRootX does.
    Store(out.q, QuatNormalize(QuatMul(q, Conjugate(Load(human.m_HumanRootX.q)))));
    out.s = {1, 1, 1, 1};
    return out;
}

// For a hand the hint is the position of the limb's middle bone itself. For a foot it is that
// position moved by a quarter of the body scale against the y axis of the end bone.
float4 GetGoalHintPosition(const HumanConstant& human, const SkeletonPose& global, int32_t goal)
{
    const int32_t middle = GoalTable[goal][2];
    float4 out;
    if (goal >= kLeftHandGoal)
    {
        Store(out, BonePosition(human, global, middle));
        return out;
    }
    const SkeletonConstant& skeleton = *human.m_HumanSkeleton;
    const int32_t endNode = human.m_BoneNodeIndex[GoalTable[goal][3]];
    const JointAxes* axes = GetJointAxes(skeleton, endNode);
    // An end node without joint axes uses its plain global rotation.
    const v4 post = axes != nullptr ? Load(axes->m_PostRotation) : Set(0, 0, 0, 1);
    const v4 q = QuatNormalize(QuatMul(Load(global.m_X[static_cast<size_t>(endNode)].q), post));
    Store(out, Sub(BonePosition(human, global, middle), Mul(Splat(0.25f * human.m_BodyScale), QuatRotate(q, Set(0, 1, 0, 0)))));
    return out;
}

// ApplyMusclesToSkeleton skips bones that are missing, so their muscles would be lost unless this
// first hands them to a neighbouring bone. Neck goes to 9 to 11, chest to 0 to 2, and a shoulder
// to its arm.
void TransferMissingBoneMuscles(const HumanConstant& human, MusclePose& pose)
{
    if (!HasBone(human, kNeck))
        MoveMuscles(pose, 6, 9, 3);
    if (!HasBone(human, kChest))
        MoveMuscles(pose, 3, 0, 3);
    if (!HasBone(human, kLeftShoulder))
        MoveShoulderMuscles(pose, 34, 36);
    if (!HasBone(human, kRightShoulder))
        MoveShoulderMuscles(pose, 43, 45);
}

void ApplyMusclesToSkeleton(const HumanConstant& human, const MusclePose& pose, SkeletonPose& local)
{
    const SkeletonConstant& skeleton = *human.m_HumanSkeleton;
    // An axis without a muscle reads as 0, so the joint is still written in full.
    const auto muscle = [&](int32_t index) { return index == -1 ? 0.0f : pose.m_BodyDof[index]; };
    // Starts after kHips, which gets no muscle values here.
    for (int32_t bone = 1; bone < kHumanBoneCount; ++bone)
    {
        const int32_t node = human.m_BoneNodeIndex[bone];
        if (node == -1)
            continue;
        const int32_t* row = BoneMuscleTable[bone];
        // The table row is read back to front: its last entry supplies the x component and its
        // first entry z.
        WriteJointDof(skeleton, local, {muscle(row[2]), muscle(row[1]), muscle(row[0]), 0}, node);
    }
    // Both the flag and the data are needed, and the finger nodes are left as they are if one is
    // absent.
    if (human.m_HasLeftHand && !human.m_LeftHandData.IsNull())
        ApplyFingers(skeleton, *human.m_LeftHandData, pose.m_LeftHand, local);
    if (human.m_HasRightHand && !human.m_RightHandData.IsNull())
        ApplyFingers(skeleton, *human.m_RightHandData, pose.m_RightHand, local);
}

// An index outside 0 to 6 gives -1, the same value that marks a missing bone elsewhere.
int32_t GetTranslationValueBone(int32_t index)
{
    return index >= 0 && index < kTranslationDofCount ? TranslationDofBones[index] : -1;
}

// Both feet share one offset while the hands have different ones. The default case serves the
// right hand and also any value that is not a goal.
float4 GetGoalRotationOffset(int32_t goal)
{
    switch (goal)
    {
    case kLeftFootGoal:
    case kRightFootGoal:
        return {0.5f, -0.5f, 0.5f, 0.5f};
    case kLeftHandGoal:
        return {0.7071068f, 0.0f, 0.7071068f, 0.0f};
    default:
        return {0.0f, 0.7071068f, 0.0f, 0.7071068f};
    }
}

void InitMotionOutput(RootMotionOutput& output)
{
    InitRootMotionOutput(output);
}

bool MotionMaskHasFlagA(const uint8_t* motionMask)
{
    // Bit 5 of byte 6 is bit 53 counted from the lowest bit of byte 0, so the mask must have at
    // least seven bytes.
    return (motionMask[6] >> 5) & 1u;
}

bool MotionMaskHasFlagB(const uint8_t* motionMask)
{
    // The next bit up, number 54 in the same count.
    return (motionMask[6] >> 6) & 1u;
}
} // namespace vorbelt
