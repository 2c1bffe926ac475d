/*
 * Works out how far a clip moves its character between two samples, combines such results and
 * applies them to the avatar's transform. ComputeClipRootMotion fills one output; a weighted sum
 * runs through ClearRootMotionForSum, AccumulateRootMotion per input and CompleteRootMotion, while
 * layers use BlendRootMotionLayer. Displacement is stored as velocities plus a delta time, and
 * RootMotionDelta rebuilds it where needed. ApplyFeetPivot rewrites the velocity and reads the
 * avatar's transform before the step, so ApplyRootMotion picks up its correction only when it runs
 * afterwards.
 */
#include "Runtime/Vorbelt/RootMotion.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

#include "Runtime/Vorbelt/Avatar.h"
#include "Runtime/Vorbelt/Clip.h"
#include "Runtime/Vorbelt/FastMath.h"
#include "Runtime/Vorbelt/HumanModel.h"

namespace vorbelt
{
using namespace math;

namespace
{
// Each transform takes seven slots, three of translation and four of rotation, so the blocks start
// seven apart.
constexpr uint32_t kMotionSlot = 0;
constexpr uint32_t kRootSlot = 7;
constexpr uint32_t kLeftFootSlot = 14;
constexpr uint32_t kRightFootSlot = 21;
constexpr uint32_t kLeftFootGoalBit = kMaskFirstGoalBit + kLeftFootGoal;
constexpr uint32_t kRightFootGoalBit = kMaskFirstGoalBit + kRightFootGoal;

float4 Vec(float x, float y, float z, float w)
{
    return {x, y, z, w};
}

bool Bound(const ClipConstant& clip, uint32_t slot)
{
    return clip.m_HumanCurveIndex[slot] >= 0;
}

// Seven consecutive humanoid slots as a transform; unbound components are 0
// (an unbound w 1).
template <class Read> TRS ReadTransform(const ClipConstant& clip, uint32_t slot, Read read)
{
    float c[7];
    for (uint32_t k = 0; k < 7; ++k)
    {
        const int32_t index = clip.m_HumanCurveIndex[slot + k];
        c[k] = index >= 0 ? read(static_cast<uint32_t>(index)) : (k == 6 ? 1.0f : 0.0f);
    }
    TRS x = TRS::Identity();
    x.t = Vec(c[0], c[1], c[2], 0.0f);
    // A block with no bound slot reaches this as (0, 0, 0, 1) and gives the identity.
    x.q = ToFloat4(QuatNormalize(Set(c[3], c[4], c[5], c[6])));
    return x;
}

TRS SampleTransform(const ClipConstant& clip, const ClipOutput& buffer, uint32_t slot)
{
    return ReadTransform(clip, slot, [&](uint32_t i) { return buffer.m_Values[i]; });
}

TRS DeltaTransform(const ClipConstant& clip, uint32_t slot, bool stop)
{
    return ReadTransform(clip, slot,
                         [&](uint32_t i)
                         {
                             if (i >= clip.m_ValueDeltas.m_Count)
                                 return 0.0f;
                             return stop ? clip.m_ValueDeltas[i].m_Stop : clip.m_ValueDeltas[i].m_Start;
                         });
}

// The turn about the up axis alone: the tilt taken out by the shortest arc
// that brings the rotated up axis back, then x and z dropped.
float4 UpTurn(const float4& q)
{
    const v4 rotation = Load(q);
    const v4 up = Set(0.0f, 1.0f, 0.0f, 0.0f);
    const v4 untilted = QuatMul(ShortestArc(QuatRotate(rotation, up), up), rotation);
    return ToFloat4(QuatNormalize(Set(0.0f, untilted[1], 0.0f, untilted[3])));
}

float4 KeepTurnOnly(const float4& q)
{
    // Projects the rotation onto the up axis: (0.5, 0.5, 0.5, 0.5) leaves y = w, about 0.7071
    // each, a quarter turn about up.
    return ToFloat4(QuatNormalize(Set(0.0f, q.y, 0.0f, q.w)));
}

TRS Relative(const TRS& from, const TRS& to)
{
    // Gives to as seen from the first transform; composing that transform with the result leads
    // back to it, which AdvanceLoops relies on.
    return InverseComposeTRS(from, to);
}

// n loops from the start to the stop (or back) added onto x.
TRS AdvanceLoops(TRS x, const TRS& start, const TRS& stop, float loops, bool forward)
{
    const int32_t count = static_cast<int32_t>(std::fabs(loops));
    // Each pass measures x from one end of the clip and replays it from the other. With start at
    // 0, stop at 2 and x at 0.5, one forward loop gives 2.5 and two give 4.5; one backward loop
    // gives -1.5. The cost grows with the number of loops.
    for (int32_t i = 0; i < count; ++i)
        x = forward ? ComposeTRS(stop, Relative(start, x)) : ComposeTRS(start, Relative(stop, x));
    return x;
}

void Mirror(TRS& x)
{
    // A reflection across the plane x = 0 negates x and reverses turns about y and z, while turns
    // about x keep their sense.
    x.t.x = -x.t.x;
    x.q.y = -x.q.y;
    x.q.z = -x.q.z;
}

float AngleSpeed(const float4& q, float deltaTime)
{
    // The time must not be zero. A turn of 0.5 radians about one axis in 0.1 seconds gives 5.
    const float4 angles = QuatToAngles(q);
    return Length3(Load(angles)) / deltaTime;
}

void AddScaled(float4& sum, const float4& value, float weight)
{
    Store(sum, Add(Load(sum), Mul(Load(value), Splat(weight))));
}

// Translation and sign-aligned rotation weighted into the sum; the scale stays.
void AccumulateTransform(TRS& sum, const TRS& x, float weight)
{
    AddScaled(sum.t, x.t, weight);
    // Since q and -q are one rotation, inputs of opposite sign would cancel in the sum without the
    // alignment.
    Store(sum.q, Add(Load(sum.q), Mul(SignCorrect(Load(x.q), Load(sum.q)), Splat(weight))));
}

void CompleteRotation(float4& q, float remaining)
{
    // The missing weight goes to the identity rotation: a total of 0.6 adds 0.4 to w. With no
    // input at all the zero sum becomes exactly the identity.
    q.w += remaining;
    Store(q, QuatNormalize(Load(q)));
}

float Lerp(float a, float b, float t)
{
    return a + (b - a) * t;
}

void LerpVector(float4& a, const float4& b, float t)
{
    Store(a, Add(Load(a), Mul(Sub(Load(b), Load(a)), Splat(t))));
}

void BlendTransform(TRS& a, const TRS& b, float t)
{
    LerpVector(a.t, b.t, t);
    LerpVector(a.s, b.s, t);
    const v4 qa = Load(a.q);
    // The target's rotation sets the sign, so the blend takes the shorter way; normalising
    // afterwards brings the mix back to unit length.
    const v4 qb = SignCorrect(Load(b.q), qa);
    Store(a.q, QuatNormalize(Add(qa, Mul(Sub(qb, qa), Splat(t)))));
}

bool MotionPart(bool withRootMotion, bool humanoid, const MusclePoseMask& mask)
{
    // For a humanoid the root bit alone lets the motion part through; other rigs need the flag.
    return withRootMotion || (humanoid && mask.Test(kMaskRootBit));
}

void KeepLarger(float& d, float v)
{
    // Foot speeds combine by maximum and ignore the weight: an input with speed 3 raises a stored
    // 1 to 3 however little it weighs.
    d = std::fmax(d, v);
}

// The parts a copy, sum or blend carries under the flags and the mask: the
// motion part, then for a humanoid the root delta (bit 0), each foot with its
// speeds (bits 53, 54) and the pivot activity, always.
template <class Vector, class Transform, class Scalar, class Speed>
void WalkRootMotion(RootMotionOutput& d, const RootMotionOutput& s, bool withRootMotion, bool humanoid, const MusclePoseMask& mask,
                    Vector vector, Transform transform, Scalar scalar, Speed speed)
{
    // The delta time is not among the fields walked, so RootMotionDelta on the destination uses
    // the time the destination already holds.
    if (MotionPart(withRootMotion, humanoid, mask))
    {
        vector(d.m_Velocity, s.m_Velocity);
        vector(d.m_TurnVelocity, s.m_TurnVelocity);
        scalar(d.m_GravityWeight, s.m_GravityWeight);
        transform(d.m_MotionX, s.m_MotionX);
        transform(d.m_MotionCycleX, s.m_MotionCycleX);
        transform(d.m_MotionStartX, s.m_MotionStartX);
        transform(d.m_MotionStopX, s.m_MotionStopX);
    }
    if (!humanoid)
        return;
    if (mask.Test(kMaskRootBit))
        transform(d.m_RootDeltaX, s.m_RootDeltaX);
    if (mask.Test(kLeftFootGoalBit))
    {
        transform(d.m_LeftFootX, s.m_LeftFootX);
        speed(d.m_LeftFootSpeedT, s.m_LeftFootSpeedT);
        speed(d.m_LeftFootSpeedQ, s.m_LeftFootSpeedQ);
    }
    if (mask.Test(kRightFootGoalBit))
    {
        transform(d.m_RightFootX, s.m_RightFootX);
        speed(d.m_RightFootSpeedT, s.m_RightFootSpeedT);
        speed(d.m_RightFootSpeedQ, s.m_RightFootSpeedQ);
    }
    scalar(d.m_PivotActive, s.m_PivotActive);
}

// The foot's clip-space change between two samples in the frame of the
// previous motion transform; the goal curves are relative to that transform.
TRS FootChange(const TRS& previousMotion, const TRS& previousFoot, const TRS& currentMotion, const TRS& currentFoot)
{
    // If the motion goes from 0 to 1 along x while the foot's relative x goes from 0.3 to -0.7,
    // both composed positions are 0.3 and the change is zero.
    const TRS before = ComposeTRS(previousMotion, previousFoot);
    const TRS after = ComposeTRS(currentMotion, currentFoot);
    TRS change = TRS::Identity();
    Store(change.t, QuatRotate(Conjugate(Load(previousMotion.q)), Sub(Load(after.t), Load(before.t))));
    Store(change.q, QuatNormalize(QuatMul(Conjugate(Load(before.q)), Load(after.q))));
    return change;
}
} // namespace

float4 QuatFromRotationVector(const float4& v)
{
    // The vector's direction is the axis and its length the angle in radians.
    // RotationVectorFromQuat is the inverse for angles up to half a turn.
    const float angle = Length3(Load(v));
    // Without this the division by the angle below would be 0 / 0.
    if (angle == 0.0f)
        return Vec(0.0f, 0.0f, 0.0f, 1.0f);
    // The half angle is passed in turns: a length of pi gives 0.25, so sine 1 and cosine 0, a half
    // turn about the axis.
    const float halfTurns = angle * 0.5f * kTurnsPerRadian;
    const v4 sinCos = SinCosT(halfTurns);
    const float s = sinCos[0] / angle;
    return Vec(v.x * s, v.y * s, v.z * s, sinCos[1]);
}

float4 RotationVectorFromQuat(const float4& q)
{
    const v4 n = QuatNormalize(Load(q));
    // The shorter way round: q and -q are one rotation.
    const v4 unit = n[3] < 0.0f ? Mul(n, Splat(-1.0f)) : n;
    // The vector part's length is the sine of the half angle; at 0 there is no axis, and the zero
    // vector stands for no rotation.
    const float s = Length3(unit);
    if (s == 0.0f)
        return Vec(0.0f, 0.0f, 0.0f, 0.0f);
    // Rounding can lift the sine just above 1, which would make the square root's argument
    // negative.
    const float clamped = s < 1.0f ? s : 1.0f;
    const float angle = 2.0f * fastAtan2(clamped, fastSqrt(1.0f - clamped * clamped));
    const float k = angle / s;
    return Vec(unit[0] * k, unit[1] * k, unit[2] * k, 0.0f);
}

float4 QuatToAngles(const float4& q)
{
    // Keeps the reciprocal finite near a half turn, where w approaches 0. Each axis then gets 2 *
    // atan(component / w), equal for q and -q, since both signs flip.
    const float w = std::fabs(q.w) < 1e-6f ? 1e-6f : q.w;
    const float r = fastRcp(w);
    return Vec(2.0f * fastAtan(q.x * r), 2.0f * fastAtan(q.y * r), 2.0f * fastAtan(q.z * r), 0.0f);
}

void InitRootMotionOutput(RootMotionOutput& output)
{
    // The count word, the velocities, the speeds and weights between the
    // transforms and the padding all 0.
    std::memset(static_cast<void*>(&output), 0, sizeof(output));
    output.m_MotionX = output.m_MotionCycleX = output.m_MotionStartX = output.m_MotionStopX = TRS::Identity();
    output.m_LeftFootX = output.m_RightFootX = output.m_RootDeltaX = TRS::Identity();
}

void ClearRootMotionForSum(RootMotionOutput& output)
{
    InitRootMotionOutput(output);
    // Rotations start from zero, not identity, so that the weighted quaternions add up without a
    // bias. The output is not a valid transform until CompleteRootMotion has run.
    for (TRS* x : {&output.m_MotionX, &output.m_MotionCycleX, &output.m_MotionStartX, &output.m_MotionStopX, &output.m_LeftFootX,
                   &output.m_RightFootX, &output.m_RootDeltaX})
        x->q = Vec(0, 0, 0, 0);
}

void RootMotionVelocities(RootMotionOutput& output, const TRS& delta)
{
    // A zero time has no rate: the delta is dropped here, and RootMotionDelta rebuilds the
    // identity from it.
    if (output.m_DeltaTime == 0.0f)
    {
        output.m_Velocity = output.m_TurnVelocity = Vec(0, 0, 0, 0);
        return;
    }
    const v4 inverse = Splat(1.0f / output.m_DeltaTime);
    Store(output.m_Velocity, Mul(Set(delta.t.x, delta.t.y, delta.t.z, 0.0f), inverse));
    Store(output.m_TurnVelocity, Mul(Load(RotationVectorFromQuat(delta.q)), inverse));
}

TRS RootMotionDelta(const RootMotionOutput& output)
{
    const v4 time = Splat(output.m_DeltaTime);
    TRS delta = TRS::Identity();
    // Undoes the division in RootMotionVelocities: a step of 0.2 in 0.1 seconds is stored as 2 and
    // comes back as 2 * 0.1.
    Store(delta.t, Mul(Load(output.m_Velocity), time));
    delta.t.w = 0.0f;
    float4 turn;
    Store(turn, Mul(Load(output.m_TurnVelocity), time));
    delta.q = QuatFromRotationVector(turn);
    return delta;
}

// How the frames left open are settled:
// - a sample's foot change is taken in clip space (goal curves composed onto
//   the sample's motion transform) and expressed in the previous motion
//   transform's frame, so a foot planted in the clip has no change;
// - under m_HeightFromFeet the start's lowering is applied to the stop, the
//   previous and the current transforms too, so heights keep their distances;
// - the loop pose correction of the root is not applied to the motion: the
//   start and stop values already give each loop's whole change.
void ComputeClipRootMotion(const ClipConstant& clip, const ClipTimeInput& input, const ClipOutput& previous, const ClipOutput& current,
                           RootMotionOutput& output, bool humanoid)
{
    InitRootMotionOutput(output);
    const bool motionCurves = Bound(clip, 0) || Bound(clip, 2) || Bound(clip, 4) || Bound(clip, 6);
    const bool rootCurves = Bound(clip, 7) || Bound(clip, 8) || Bound(clip, 10) || Bound(clip, 12);
    // Without curves the output stays as initialised, its delta time 0. A humanoid goes on because
    // its feet may still have curves.
    if (!motionCurves && !rootCurves && !humanoid)
        return;

    // 1. Times: the whole cycles count the loops; the samples are given.
    const float offset = clip.m_CycleOffset + input.m_TimeOffset;
    float currentWhole = 0.0f, previousWhole = 0.0f;
    if (clip.m_Looping)
    {
        std::modf(input.m_NormalizedTime + offset, &currentWhole);
        std::modf(input.m_PreviousNormalizedTime + offset, &previousWhole);
    }
    // Two mirrors cancel, so the clip's flag and the input's flag act only when they differ.
    const bool mirrored = clip.m_Mirrored != input.m_Mirror;

    // 2. Transforms.
    const TRS rootPrevious = SampleTransform(clip, previous, kRootSlot);
    const TRS rootCurrent = SampleTransform(clip, current, kRootSlot);
    TRS leftPrevious = TRS::Identity(), leftCurrent = TRS::Identity(), rightPrevious = TRS::Identity(), rightCurrent = TRS::Identity();
    if (humanoid)
    {
        leftPrevious = SampleTransform(clip, previous, kLeftFootSlot);
        leftCurrent = SampleTransform(clip, current, kLeftFootSlot);
        rightPrevious = SampleTransform(clip, previous, kRightFootSlot);
        rightCurrent = SampleTransform(clip, current, kRightFootSlot);
    }

    // 3. Motion transforms.
    TRS start, stop, before, now;
    if (motionCurves)
    {
        start = DeltaTransform(clip, kMotionSlot, false);
        stop = DeltaTransform(clip, kMotionSlot, true);
        before = SampleTransform(clip, previous, kMotionSlot);
        now = SampleTransform(clip, current, kMotionSlot);
    }
    else
    {
        start = DeltaTransform(clip, kRootSlot, false);
        stop = DeltaTransform(clip, kRootSlot, true);
        before = rootPrevious;
        now = rootCurrent;
        // Only the turn about the up axis counts as motion; the root's tilt is left out, also for
        // the reference ends.
        for (TRS* x : {&start, &stop, &before, &now})
            x->q = UpTurn(x->q);

        v4 headingQ = Set(0.0f, 0.0f, 0.0f, 1.0f);
        if (clip.m_HeadingOffset != 0.0f)
        {
            // Wrapping to half a turn either way keeps the half angle within a quarter turn: 270
            // degrees becomes -90 and the half -45. The clamp below catches rounding at the ends.
            const float heading = std::remainder(clip.m_HeadingOffset * (math::kPi / 180.0f), 2.0f * math::kPi);
            const float half = Clamp(heading * 0.5f, -kHalfPi, kHalfPi);
            const v4 sinCos = SinCosT(half * kTurnsPerRadian);
            headingQ = Set(0.0f, sinCos[0], 0.0f, sinCos[1]);
        }
        // Cancels the heading of the start, so that after the product below the start faces
        // exactly the heading offset.
        if (clip.m_StartHeadingZero)
            headingQ = QuatMul(headingQ, Conjugate(Load(start.q)));

        if (humanoid && clip.m_HeightFromFeet)
        {
            // The reference feet are relative to the reference root, so each is scaled, rotated
            // and shifted by it; only the resulting height is needed.
            const auto footHeight = [&](const TRS& foot)
            { return clip.m_RootRefX.t.y + QuatRotate(Load(clip.m_RootRefX.q), Mul(Load(clip.m_RootRefX.s), Load(foot.t)))[1]; };
            // Beginning with the root's own height keeps the lowering from going negative. A start
            // at 1.0 with feet at 0.1 and 0.05 is lowered by 0.95 to 0.05.
            float lowest = start.t.y;
            lowest = std::fmin(lowest, footHeight(clip.m_LeftFootRefX));
            lowest = std::fmin(lowest, footHeight(clip.m_RightFootRefX));
            const float lowering = start.t.y - lowest;
            for (TRS* x : {&start, &stop, &before, &now})
                x->t.y -= lowering;
        }
        float4 position = Vec(0.0f, clip.m_HeightOffset, 0.0f, 0.0f);
        // Reads the start after the lowering, so the two settings do not subtract the same height
        // twice; the start then ends up at the height offset.
        if (clip.m_KeepStartHeight)
            position.y -= start.t.y;
        if (clip.m_StartAtOriginXZ)
        {
            position.x = -start.t.x;
            position.z = -start.t.z;
        }
        for (TRS* x : {&start, &stop, &before, &now})
        {
            AddScaled(x->t, position, 1.0f);
            // The heading turns the rotations alone. The path keeps its direction, while the
            // travel relative to the facing changes.
            Store(x->q, QuatNormalize(QuatMul(headingQ, Load(x->q))));
        }
        const TRS baseline = start;
        // Pins the stop and the current sample to the start on baked axes. The previous sample
        // keeps its values, so the delta still shows a change there until step 5 clears it.
        for (TRS* x : {&stop, &now})
        {
            if (clip.m_BakeRotation)
                x->q = baseline.q;
            if (clip.m_BakePositionY)
                x->t.y = baseline.t.y;
            if (clip.m_BakePositionXZ)
            {
                x->t.x = baseline.t.x;
                x->t.z = baseline.t.z;
            }
        }
        // The pivot works only when root curves drive the ground position; with motion curves it
        // keeps the 0 from initialisation.
        output.m_PivotActive = rootCurves && clip.m_BakePositionXZ ? 0.0f : (rootCurves ? 1.0f : 0.0f);
    }

    // 4. Delta.
    TRS advanced = now;
    TRS delta = TRS::Identity();
    TRS cycle = now;
    if (clip.m_Looping)
    {
        // At positive speed, going from 0.9 to 1.2 crosses one loop. If the clip covers 2 units
        // evenly from 0, the previous sample is at 1.8 and the current at 0.4; one loop lifts it
        // to 2.4, and the delta is 0.6 instead of -1.4.
        const float loops = currentWhole - previousWhole;
        const bool forward = (loops >= 0.0f) == (input.m_Speed >= 0.0f);
        advanced = AdvanceLoops(now, start, stop, loops, forward);
        delta = Relative(before, advanced);
        // The delta needs just the loops since the previous sample; the cycle transform counts all
        // whole cycles when asked to.
        if (input.m_WholeCycles)
            cycle = AdvanceLoops(now, start, stop, currentWhole, (currentWhole >= 0.0f) == (input.m_Speed >= 0.0f));
    }
    else if (input.m_NormalizedTime != input.m_PreviousNormalizedTime)
        delta = Relative(before, now);
    delta.t.w = 0.0f;

    // 5. Root curves keep what the bakes leave in the pose.
    if (rootCurves && !motionCurves)
    {
        // The previous transform is turned about the up axis only, so in its frame height and
        // ground plane stay separate and can be cleared independently.
        if (clip.m_BakePositionY)
            delta.t.y = 0.0f;
        if (clip.m_BakePositionXZ)
            delta.t.x = delta.t.z = 0.0f;
        delta.q = clip.m_BakeRotation ? Vec(0, 0, 0, 1) : KeepTurnOnly(delta.q);
    }

    TRS leftChange = TRS::Identity(), rightChange = TRS::Identity();
    if (humanoid)
    {
        // Uses the advanced transform and not the raw sample, so a foot does not appear to jump
        // back when the clip loops.
        leftChange = FootChange(before, leftPrevious, advanced, leftCurrent);
        rightChange = FootChange(before, rightPrevious, advanced, rightCurrent);
    }

    // 6. Mirroring.
    TRS startOut = start, stopOut = stop;
    // Mirroring a relative transform equals taking it between mirrored ends, so one pass after the
    // deltas are known is enough.
    if (humanoid && mirrored)
        for (TRS* x : {&delta, &now, &cycle, &startOut, &stopOut, &leftChange, &rightChange})
            Mirror(*x);

    // 7. Output.
    const float length = clip.m_StopTime - clip.m_StartTime;
    const float speed = std::fabs(input.m_Speed);
    // A quarter of a 2 second clip at speed 2 is 0.25 * 2 / 2 = 0.25 seconds. Speed 0 gives time
    // 0, which makes the velocities zero as well.
    output.m_DeltaTime = speed == 0.0f ? 0.0f : (input.m_NormalizedTime - input.m_PreviousNormalizedTime) * length / speed;
    RootMotionVelocities(output, delta);
    output.m_MotionX = now;
    if (input.m_RelativeTransforms)
    {
        // The start becomes the origin, hence its own identity below; both ends are mirrored by
        // now, so they share one frame.
        output.m_MotionCycleX = Relative(startOut, cycle);
        output.m_MotionStopX = Relative(startOut, stopOut);
        output.m_MotionStartX = TRS::Identity();
    }
    else
    {
        output.m_MotionCycleX = cycle;
        output.m_MotionStartX = startOut;
        output.m_MotionStopX = stopOut;
    }
    // With zero time the feet keep the identity and zero speeds set by InitRootMotionOutput, and
    // no division takes place.
    if (output.m_DeltaTime != 0.0f && humanoid)
    {
        // Speeds are magnitudes: a backward step has a negative time.
        const float time = std::fabs(output.m_DeltaTime);
        output.m_LeftFootX = leftChange;
        output.m_RightFootX = rightChange;
        output.m_LeftFootSpeedT = Length3(Load(leftChange.t)) / time;
        output.m_RightFootSpeedT = Length3(Load(rightChange.t)) / time;
        output.m_LeftFootSpeedQ = AngleSpeed(leftChange.q, time);
        output.m_RightFootSpeedQ = AngleSpeed(rightChange.q, time);
    }
}

void AccumulateRootMotion(RootMotionOutput& sum, const RootMotionOutput& input, bool withRootMotion, bool humanoid,
                          const MusclePoseMask& mask, float weight)
{
    // The sum must begin with ClearRootMotionForSum. Rotations stay unnormalised between calls, so
    // the order of inputs matters only through sign alignment and rounding.
    WalkRootMotion(
        sum, input, withRootMotion, humanoid, mask, [&](float4& d, const float4& v) { AddScaled(d, v, weight); },
        [&](TRS& d, const TRS& x) { AccumulateTransform(d, x, weight); }, [&](float& d, float v) { d += v * weight; }, KeepLarger);
}

void CompleteRootMotion(RootMotionOutput& sum, bool withRootMotion, bool humanoid, const MusclePoseMask& mask, float totalWeight)
{
    // Velocities and translations are left as weighted sums: at a total of 0.6 the missing 0.4
    // counts as standing still. Above 1 nothing is added. The flags and mask must match those of
    // the accumulation, or a part keeps its unfinished rotation.
    const float remaining = Clamp(1.0f - totalWeight, 0.0f, 1.0f);
    if (MotionPart(withRootMotion, humanoid, mask))
    {
        // Gravity weight and pivot activity become averages instead: 0.3 summed at a total of 0.6
        // gives 0.5. A total of 0 leaves them as they are.
        if (totalWeight > 0.0f)
            sum.m_GravityWeight /= totalWeight;
        for (TRS* x : {&sum.m_MotionX, &sum.m_MotionCycleX, &sum.m_MotionStartX, &sum.m_MotionStopX})
            CompleteRotation(x->q, remaining);
    }
    if (!humanoid)
        return;
    if (mask.Test(kMaskRootBit))
        CompleteRotation(sum.m_RootDeltaX.q, remaining);
    if (mask.Test(kLeftFootGoalBit))
        CompleteRotation(sum.m_LeftFootX.q, remaining);
    if (mask.Test(kRightFootGoalBit))
        CompleteRotation(sum.m_RightFootX.q, remaining);
    if (totalWeight > 0.0f)
        sum.m_PivotActive /= totalWeight;
}

void CopyRootMotion(RootMotionOutput& destination, const RootMotionOutput& source, bool withRootMotion, bool humanoid,
                    const MusclePoseMask& mask)
{
    const auto assign = [](auto& d, const auto& v) { d = v; };
    WalkRootMotion(destination, source, withRootMotion, humanoid, mask, assign, assign, assign, assign);
}

void BlendRootMotionLayer(RootMotionOutput& target, const RootMotionOutput& layer, bool withRootMotion, bool humanoid,
                          const MusclePoseMask& mask, float weight)
{
    // At full weight the layer's foot speeds replace the target's; below it the larger one stays,
    // even at weight 0.
    if (weight >= 1.0f)
    {
        CopyRootMotion(target, layer, withRootMotion, humanoid, mask);
        return;
    }
    WalkRootMotion(
        target, layer, withRootMotion, humanoid, mask, [&](float4& d, const float4& v) { LerpVector(d, v, weight); },
        [&](TRS& d, const TRS& x) { BlendTransform(d, x, weight); }, [&](float& d, float v) { d = Lerp(d, v, weight); }, KeepLarger);
}

void ApplyRootMotion(const AvatarConstant& avatar, const AvatarResult& result, AvatarState& state)
{
    if (result.m_RootMotion == nullptr)
        return;
    const TRS delta = RootMotionDelta(*result.m_RootMotion);
    v4 translation = Load(delta.t);
    // A humanoid's motion is stored without its body scale. A step of 0.5 with body scale 0.9 and
    // avatar scale 2 moves the avatar 0.9 units.
    if (AvatarIsHuman(avatar))
        translation = Mul(translation, Splat(avatar.m_HumanData->m_BodyScale));
    translation = Mul(translation, Load(state.m_AvatarX.s));
    const v4 rotation = Load(state.m_AvatarX.q);
    // The delta is in the avatar's frame at the beginning of the step, so the translation is
    // turned by the old rotation before the new one is stored.
    Store(state.m_AvatarX.t, Add(Load(state.m_AvatarX.t), QuatRotate(rotation, translation)));
    state.m_AvatarX.t.w = 0.0f;
    Store(state.m_AvatarX.q, QuatNormalize(QuatMul(rotation, Load(delta.q))));
}

// Frames: the goals of the human pose are taken relative to its root (this
// frame's motion transform); carried into the previous frame they are the
// delta applied to them, less each foot's own change (already in the previous
// frame). m_Pivot is stored relative to the root, ready for the next frame.
void ApplyFeetPivot(const AvatarConstant& avatar, const AvatarFrameInput& input, AvatarState& state, AvatarScratch& scratch,
                    AvatarResult& result)
{
    // On this return the stored pivot and the scratch transform keep their earlier values.
    if (!AvatarIsHuman(avatar) || result.m_RootMotion == nullptr || result.m_HumanPose == nullptr)
        return;
    RootMotionOutput& motion = *result.m_RootMotion;
    const HumanConstant& human = *avatar.m_HumanData;
    TRS delta = RootMotionDelta(motion);
    const float time = motion.m_DeltaTime;
    // Derived from the foot transforms, which blend by weight, and not from the stored speeds,
    // which merge by maximum.
    const float leftSpeed = time == 0.0f ? 0.0f : Length3(Load(motion.m_LeftFootX.t)) / std::fabs(time);
    const float rightSpeed = time == 0.0f ? 0.0f : Length3(Load(motion.m_RightFootX.t)) / std::fabs(time);
    const MusclePose& pose = *result.m_HumanPose;
    const v4 left = Load(InverseComposeTRS(pose.m_RootX, pose.m_Goals[kLeftFootGoal].m_GoalTRS).t);
    const v4 right = Load(InverseComposeTRS(pose.m_RootX, pose.m_Goals[kRightFootGoal].m_GoalTRS).t);
    // The first evaluation has no earlier pivot to hold to, so the velocity stays as it came.
    if (!state.m_FirstEval)
    {
        const v4 deltaQ = Load(delta.q), deltaT = Load(delta.t);
        const v4 carriedLeft = Sub(Add(deltaT, QuatRotate(deltaQ, left)), Load(motion.m_LeftFootX.t));
        const v4 carriedRight = Sub(Add(deltaT, QuatRotate(deltaQ, right)), Load(motion.m_RightFootX.t));
        // Uses the weight of the previous frame, the one m_Pivot was stored with. A new weight
        // would compare two different points between the feet and read the shift as motion.
        const v4 pivot = Add(carriedLeft, Mul(Sub(carriedRight, carriedLeft), Splat(state.m_PivotWeight)));
        // A stored pivot at x 0.30 against a carried one at 0.34 gives -0.04; at full scale and
        // activity this goes onto the delta and brings the pivot back. Height is left out, so the
        // pivot does not hold the body vertically.
        float4 correction = ToFloat4(Sub(Load(state.m_Pivot), pivot));
        const float horizontal = input.m_FeetPivotScale * motion.m_PivotActive;
        correction = {correction.x * horizontal, 0.0f, correction.z * horizontal, 0.0f};
        AddScaled(delta.t, correction, 1.0f);
        delta.t.w = 0.0f;
        // The velocity must be rewritten from the corrected delta, because RootMotionDelta
        // rebuilds the step from it later.
        if (time == 0.0f)
            motion.m_Velocity = {0, 0, 0, 0};
        else
            Store(motion.m_Velocity, Mul(Load(delta.t), Splat(1.0f / time)));
    }
    const float total = leftSpeed + rightSpeed;
    // Leans toward the slower foot: left at 0.9 and right at 0.1 give 0.9, nearly at the right
    // foot. Two still feet share the pivot equally.
    const float w = total > 0.0f ? Clamp(leftSpeed / total, 0.0f, 1.0f) : 0.5f;
    // With no pivot activity the weight returns to 0.5, midway between the feet.
    state.m_PivotWeight = 0.5f + (w - 0.5f) * motion.m_PivotActive;
    // Stored only now, after the comparison above has read the old pivot, and with the new weight
    // that the next frame will use again.
    Store(state.m_Pivot, Add(left, Mul(Sub(right, left), Splat(state.m_PivotWeight))));
    state.m_Pivot.w = 0.0f;

    const TRS& x = state.m_AvatarX;
    // The same step as in ApplyRootMotion, but with the pivot correction and written to scratch;
    // the avatar's own transform is not changed here.
    const v4 step = Mul(Mul(Load(delta.t), Splat(human.m_BodyScale)), Load(x.s));
    Store(scratch.m_AvatarDeltaX.t, Add(Load(x.t), QuatRotate(Load(x.q), step)));
    scratch.m_AvatarDeltaX.t.w = 0.0f;
    Store(scratch.m_AvatarDeltaX.q, QuatNormalize(QuatMul(Load(x.q), Load(delta.q))));
    scratch.m_AvatarDeltaX.s = x.s;
}
} // namespace vorbelt
