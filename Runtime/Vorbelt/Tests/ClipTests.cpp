/*
 * Plays clips from written blobs and compares the results with values worked out separately,
 * mostly in double precision. The full path turns a normalised time into clip time, samples the
 * streamed, dense and constant curves into one buffer, binds that buffer to typed values, writes
 * the values into a local pose and then makes the pose global. Other tests take single stages:
 * clip time, Euler conversion, the streamed and dense samplers, binding, mixing and the pose round
 * trip. The streamed sampler keeps a cache between calls, so the order of sample times matters in
 * those tests.
 */
#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Allocator/MemoryLabel.h"
#include "Runtime/Vorbelt/Clip.h"
#include "Runtime/Vorbelt/ValueBlending.h"
#include "tools/TestSupport/VorbeltWriter.h"

using namespace vorbelt;
using vorbelt_test::ClipDescription;

namespace
{
constexpr double kPi = 3.14159265358979323846;

// One piece of a curve: a cubic in the time since start, with the highest power's coefficient
// first.
struct Cubic
{
    float start;
    float c[4];
};

// Uses the last segment that starts at or before t, so segments must be in rising order; a time
// before all of them falls back to the first. For axis 0 with k = 1 at t = 1, x is 0.5 in the
// second segment and the value is ((-0.5 + 0.3) * 0.5 + 0.5) * 0.5 + 0.2 = 0.4.
double EvalCubic(const std::vector<Cubic>& segments, double t)
{
    const Cubic* s = &segments[0];
    for (const Cubic& segment : segments)
        if (segment.start <= t)
            s = &segment;
    const double x = t - s->start;
    return ((s->c[0] * x + s->c[1]) * x + s->c[2]) * x + s->c[3];
}

// The hand-built clip: root position on streamed cubics, the middle node's
// rotation on dense frames at 30 per second, the end node's scale constant.
struct HandClip
{
    std::vector<Cubic> root[3];
    std::vector<float> dense; // 31 frames of (x, y, z, w)
    float scale[3];
    ClipDescription description;

    explicit HandClip(float k)
    {
        for (int c = 0; c < 3; ++c)
        {
            // The two segments do not join. On axis 0 with k = 1 the first ends at 0.125 - 0.125 =
            // 0 and the second starts at 0.2, so a sample at exactly 0.5 shows whether the new key
            // was taken in time.
            root[c].push_back({0.0f, {k * (c + 1), -0.5f * k, 0.25f * c, 0.1f * c}});
            root[c].push_back({0.5f, {-k, 0.3f, k * 0.5f, 0.2f + c}});
            scale[c] = 1.0f + 0.25f * k * c;
        }
        // Curves are numbered across the three kinds: 0 to 2 streamed position, 3 to 6 dense
        // rotation, 7 to 9 constant scale. Rig's first-curve indices 0, 3 and 7 depend on this
        // layout.
        description.streamedCurveCount = 3;
        for (float start : {0.0f, 0.5f})
        {
            vorbelt_test::StreamFrame frame{start, {}};
            for (uint32_t c = 0; c < 3; ++c)
            {
                const Cubic& s = root[c][start == 0.0f ? 0 : 1];
                frame.keys.push_back({c, {s.c[0], s.c[1], s.c[2], s.c[3]}});
            }
            description.frames.push_back(frame);
        }
        // 31 frames at 30 per second cover 0 to 1 second with both ends included.
        description.denseFrameCount = 31;
        description.denseCurveCount = 4;
        description.denseSampleRate = 30.0f;
        for (int f = 0; f <= 30; ++f)
        {
            const double angle = k * kPi * f / 30.0;
            // The quaternions are slightly short of unit length: at frame 30 with k = 1 the
            // squares sum to 0.09 + 0.9025 = 0.9925.
            for (double v : {0.3 * std::sin(angle / 2), 0.0, 0.95 * std::sin(angle / 2), std::cos(angle / 2)})
                description.denseSamples.push_back(static_cast<float>(v));
        }
        description.constants.assign(scale, scale + 3);
        description.looping = true;
        // The playback test adds the same 0.25 to its expected time, so the two must change
        // together.
        description.cycleOffset = 0.25f;
    }

    // The end node's global position at clip time t, in double precision.
    void EndPosition(double t, double out[3]) const
    {
        // The root contributes its position, the middle node a fixed offset of (0, 1, 0), and the
        // end node the same offset turned by the middle node's rotation. The root has no bound
        // rotation, so the middle offset is added unturned.
        double p[3], q[4];
        for (int c = 0; c < 3; ++c)
            p[c] = EvalCubic(root[c], t);
        const double u = t * 30.0;
        // The clamp keeps the second frame inside the table. At t = 0.25, u is 7.5, so frames 7
        // and 8 are mixed half and half; at t = 1 both indices are 30.
        const int a = std::min(static_cast<int>(u), 30), b = std::min(a + 1, 30);
        const double f = u - static_cast<int>(u);
        // A plain component-wise mix, left unnormalised; scaling q to unit length here would move
        // the expected position by more than the test's tolerance.
        for (int c = 0; c < 4; ++c)
            q[c] = description.denseSamples[a * 4 + c] + f * (description.denseSamples[b * 4 + c] - description.denseSamples[a * 4 + c]);
        // v + 2w (q x v) + 2 q x (q x v) for v = (0, 1, 0), the end's offset.
        const double v[3] = {0, 1, 0};
        const double t1[3] = {2 * (q[1] * v[2] - q[2] * v[1]), 2 * (q[2] * v[0] - q[0] * v[2]), 2 * (q[0] * v[1] - q[1] * v[0])};
        const double c2[3] = {q[1] * t1[2] - q[2] * t1[1], q[2] * t1[0] - q[0] * t1[2], q[0] * t1[1] - q[1] * t1[0]};
        for (int c = 0; c < 3; ++c)
            out[c] = p[c] + (c == 1 ? 1.0 : 0.0) + v[c] + q[3] * t1[c] + c2[c];
    }
};

// The animator's side: a value constant of one position, rotation and scale,
// the clip's binding to it and the skeleton's transform bindings.
struct Rig
{
    // Members are initialised in the order they are declared, so the allocator and the skeleton
    // must stay above the members built from them.
    memory::VorbeltAllocator allocator{MemLabel::Animation};
    vorbelt_test::VorbeltBlob skeletonBlob = vorbelt_test::WriteSkeleton({-1, 0, 1}, {1, 2, 3});
    const SkeletonConstant& skeleton = skeletonBlob.Root<SkeletonConstant>();
    ValueArrayConstant* constant = CreateValueArrayConstant(kUnfilledType, 3, allocator);
    // The first curve of each property, or -1 where the clip has none; this clip stores
    // quaternions, so there is no Euler curve.
    int16_t position = 0, quaternion = 3, euler = -1, order = 0, scale = 7;
    // The binding keeps pointers to the members above, so a copied Rig would still read the
    // indices of the one it was copied from.
    ClipValueBinding binding{&position, &quaternion, &euler, &order, &scale, nullptr, nullptr, nullptr};
    // Value indices for position, rotation and scale, one row per node. The root takes the
    // position, the middle node the rotation and the end node the scale; -1 leaves a part to the
    // default pose.
    TransformValueBinding nodes[3] = {{0, -1, -1}, {-1, 0, -1}, {-1, -1, 0}};
    SkeletonPose* defaultPose = NewSkeletonPose(&skeleton, allocator);
    SkeletonPose* local = NewSkeletonPose(&skeleton, allocator);
    SkeletonPose* global = NewSkeletonPose(&skeleton, allocator);
    ValueArray* defaults = nullptr;

    Rig()
    {
        constant->m_Values[0] = {11, kPositionType, 0};
        constant->m_Values[1] = {12, kQuaternionType, 0};
        constant->m_Values[2] = {13, kScaleType, 0};
        // The value array is created from the constant, so the types and indices have to be filled
        // in first.
        defaults = CreateValueArray(*constant, allocator);
        // Nodes 1 and 2 have no position binding, so these default translations supply the two
        // offsets that EndPosition adds.
        defaultPose->m_X[1].t = {0, 1, 0, 0};
        defaultPose->m_X[2].t = {0, 1, 0, 0};
    }
    ~Rig()
    {
        DestroyValueArray(defaults, allocator);
        DestroyValueArrayConstant(constant, allocator);
        for (SkeletonPose* pose : {defaultPose, local, global})
            FreeSkeletonPose(pose, allocator);
    }
};

// One clip as a clip playable holds it: its constant, memory and sample buffer.
struct PlayedClip
{
    memory::VorbeltAllocator& allocator;
    vorbelt_test::VorbeltBlob blob;
    const ClipConstant& clip;
    ClipMemory* memory;
    ClipSampleBuffer* buffer;

    // Each initialiser needs the one before it: the clip is read from the blob, and the memory and
    // buffer are created from the clip's curves. The allocator is held by reference and has to
    // outlive this object.
    PlayedClip(memory::VorbeltAllocator& a, const ClipDescription& d)
        : allocator(a), blob(vorbelt_test::WriteClip(d)), clip(blob.Root<ClipConstant>()),
          memory(CreateClipMemory(*clip.m_Curves, ClipCurveCount(clip), a)), buffer(NewClipSampleBuffer(*clip.m_Curves, a))
    {
    }
    ~PlayedClip()
    {
        FreeClipCache(memory, allocator);
        FreeClipSampleBuffer(buffer, allocator);
    }

    // Runs one frame of playback and returns the clip time it sampled. The curves must be sampled
    // before binding, because the binding reads the buffer. The cycle outputs are not used here,
    // and the integer table is passed as empty.
    float Sample(Rig& rig, float normalizedTime, ValueArray& out, ValueArrayMask& mask)
    {
        float cycleTime, cycles;
        const ClipTime time = ComputeClipTime(clip.m_Looping, cycleTime, cycles, normalizedTime < 0, normalizedTime, clip.m_StartTime,
                                              clip.m_StopTime, clip.m_CycleOffset, 1.0f);
        SampleClipCurves(*clip.m_Curves, *memory, *buffer, time.m_Time);
        BindClipSample(*rig.defaults, *clip.m_Curves, *buffer, rig.binding, 4, 0, out, mask, true);
        return time.m_Time;
    }
};

TEST(VorbeltClips, HandBuiltClipDrivesTheSkeletonThroughTwoLoops)
{
    Rig rig;
    HandClip hand(1.0f);
    PlayedClip played(rig.allocator, hand.description);
    ASSERT_FALSE(played.blob.failed);
    // 3 streamed + 4 dense + 3 constant curves.
    ASSERT_EQ(ClipCurveCount(played.clip), 10u);
    ValueArray* values = CreateValueArray(*rig.constant, rig.allocator);
    ValueArrayMask* mask = CreateValueArrayMask(*rig.constant, rig.allocator);
    std::vector<int> frames;
    for (int f = 0; f <= 120; ++f)
        frames.push_back(f);
    // Playing back down again makes the time fall, which the streamed cache cannot follow by
    // reading on. Frame 120 also appears twice in a row, so one time is sampled again unchanged.
    for (int f = 120; f >= 0; --f)
        frames.push_back(f);
    for (int f : frames)
    {
        const float normalized = static_cast<float>(f) / 60.0f;
        const float t = played.Sample(rig, normalized, *values, *mask);
        double whole;
        // The fractional part of the time plus the cycle offset gives the place in the 1 second
        // clip. Frame 45 gives 0.75 + 0.25 = 1, which wraps to 0.
        const double expectedTime = std::modf(f / 60.0 + 0.25, &whole);
        ASSERT_NEAR(t, expectedTime, 1e-6) << f;
        ValuesToPoseChain(rig.skeleton, *rig.defaultPose, *values, rig.nodes, nullptr, *rig.local, 2, -1);
        PoseLocalToGlobal(rig.skeleton, *rig.local, *rig.global);
        double expected[3];
        hand.EndPosition(expectedTime, expected);
        const float4& end = rig.global->m_X[2].t;
        const float got[3] = {end.x, end.y, end.z};
        // The tolerance is absolute up to a magnitude of 1 and grows with the expected value
        // beyond that.
        for (int c = 0; c < 3; ++c)
            ASSERT_NEAR(got[c], expected[c], 1e-5 * std::max(1.0, std::fabs(expected[c]))) << "frame " << f << " axis " << c;
        EXPECT_FLOAT_EQ(rig.global->m_X[2].s.y, hand.scale[1]);
    }
    DestroyValueArrayMask(mask, rig.allocator);
    DestroyValueArray(values, rig.allocator);
}

TEST(VorbeltClips, HalfAndHalfMixIsTheAverage)
{
    Rig rig;
    HandClip first(1.0f), second(0.5f);
    PlayedClip a(rig.allocator, first.description), b(rig.allocator, second.description);
    ValueArray* va = CreateValueArray(*rig.constant, rig.allocator);
    ValueArray* vb = CreateValueArray(*rig.constant, rig.allocator);
    ValueArray* mix = CreateValueArray(*rig.constant, rig.allocator);
    ValueArrayMask* ma = CreateValueArrayMask(*rig.constant, rig.allocator);
    ValueArrayMask* mb = CreateValueArrayMask(*rig.constant, rig.allocator);
    ValueArrayMask* touched = CreateValueArrayMask(*rig.constant, rig.allocator);
    ValueArrayWeight* weights = CreateValueArrayWeight(*rig.constant, rig.allocator);
    for (float normalized : {0.1f, 0.4f, 0.9f})
    {
        a.Sample(rig, normalized, *va, *ma);
        b.Sample(rig, normalized, *vb, *mb);
        // Only the touched mask is cleared between rounds; the mix and the weights carry over from
        // the previous time, so the accumulation must not pick up their old contents.
        ClearValueArrayMask(*touched);
        AccumulateValues(*mix, *weights, *touched, *va, *ma, 0.5f);
        AccumulateValues(*mix, *weights, *touched, *vb, *mb, 0.5f);
        // Completion comes after both clips are in, since it needs the final weights and mask.
        CompleteValues(*mix, *touched, *weights, rig.defaults);
        const float* p = &mix->m_PositionValues[0].x;
        const float* pa = &va->m_PositionValues[0].x;
        const float* pb = &vb->m_PositionValues[0].x;
        const float* s = &mix->m_ScaleValues[0].x;
        const float* sa = &va->m_ScaleValues[0].x;
        const float* sb = &vb->m_ScaleValues[0].x;
        for (int c = 0; c < 3; ++c)
        {
            EXPECT_NEAR(p[c], 0.5f * (pa[c] + pb[c]), 1e-5f);
            EXPECT_NEAR(s[c], 0.5f * (sa[c] + sb[c]), 1e-5f);
        }
        const float4 qa = va->m_QuaternionValues[0], qb = vb->m_QuaternionValues[0], q = mix->m_QuaternionValues[0];
        // The expected mix is the sum of both quaternions scaled to unit length. Both half angles
        // stay between 0 and 90 degrees, so z and w are never negative and neither input needs its
        // sign flipped before adding.
        const float sum[4] = {qa.x + qb.x, qa.y + qb.y, qa.z + qb.z, qa.w + qb.w};
        const float length = std::sqrt(sum[0] * sum[0] + sum[1] * sum[1] + sum[2] * sum[2] + sum[3] * sum[3]);
        EXPECT_NEAR(q.z, sum[2] / length, 1e-5f);
        EXPECT_NEAR(q.w, sum[3] / length, 1e-5f);
    }
    DestroyValueArrayWeight(weights, rig.allocator);
    for (ValueArrayMask* m : {ma, mb, touched})
        DestroyValueArrayMask(m, rig.allocator);
    for (ValueArray* v : {va, vb, mix})
        DestroyValueArray(v, rig.allocator);
}

TEST(VorbeltClips, ClipTimeCases)
{
    // Looping keeps the fraction and counts whole cycles, so 2.25 gives 0.25 and 2, while without
    // looping it stops at 1 with 0 cycles. A time of -0.25 wraps to 0.75, a negative speed mirrors
    // 0.2 to 0.8, and an offset of 0.25 moves 0.5 to 0.75.
    const struct
    {
        bool looping;
        float normalized, offset, speed;
        float cycleTime, cycles;
    } cases[] = {
        {true, 2.25f, 0.0f, 1.0f, 0.25f, 2.0f}, {false, 2.25f, 0.0f, 1.0f, 1.0f, 0.0f}, {true, -0.25f, 0.0f, 1.0f, 0.75f, -0.0f},
        {true, 0.2f, 0.0f, -1.0f, 0.8f, 0.0f},  {false, 0.2f, 0.0f, -1.0f, 0.8f, 0.0f}, {true, 0.5f, 0.25f, 1.0f, 0.75f, 0.0f},
    };
    for (const auto& c : cases)
    {
        float cycleTime = -1, cycles = -1;
        const ClipTime time = ComputeClipTime(c.looping, cycleTime, cycles, c.normalized < 0, c.normalized, 1.0f, 3.0f, c.offset, c.speed);
        EXPECT_NEAR(cycleTime, c.cycleTime, 1e-6f) << c.normalized;
        // EXPECT_EQ treats -0.0 and 0.0 as equal, so the sign of a zero cycle count is not tested.
        EXPECT_EQ(cycles, c.cycles) << c.normalized;
        // The clip runs from 1 to 3, so a cycle time of 0.25 becomes 1 + 2 * 0.25 = 1.5.
        EXPECT_NEAR(time.m_Time, 1.0f + 2.0f * c.cycleTime, 1e-6f);
        EXPECT_EQ(time.m_Length, 2.0f);
    }
}

TEST(VorbeltClips, EulerOrdersMatchTheirAxisProducts)
{
    // Each order is one product of the three axis rotations, built here from
    // the axis quaternions in double precision.
    const float ax = 30, ay = -50, az = 70;
    // A quaternion holds the half angle, hence 360 and not 180: 90 degrees gives pi / 4.
    const auto axis = [](int which, float degrees)
    {
        const double h = degrees * kPi / 360.0;
        double q[4] = {0, 0, 0, std::cos(h)};
        q[which] = std::sin(h);
        return std::vector<double>(q, q + 4);
    };
    // The quaternion product in (x, y, z, w) order. In mul(a, b) the rotation b is applied first,
    // so swapping the arguments changes the result.
    const auto mul = [](const std::vector<double>& a, const std::vector<double>& b)
    {
        return std::vector<double>{
            a[3] * b[0] + a[0] * b[3] + a[1] * b[2] - a[2] * b[1], a[3] * b[1] - a[0] * b[2] + a[1] * b[3] + a[2] * b[0],
            a[3] * b[2] + a[0] * b[1] - a[1] * b[0] + a[2] * b[3], a[3] * b[3] - a[0] * b[0] - a[1] * b[1] - a[2] * b[2]};
    };
    const std::vector<double> x = axis(0, ax), y = axis(1, ay), z = axis(2, az);
    // The product each order's sign pair expands to (leftmost applied last).
    const std::vector<double> expected[6] = {mul(mul(z, y), x), mul(mul(y, z), x), mul(mul(x, z), y),
                                             mul(mul(z, x), y), mul(mul(y, x), z), mul(mul(x, y), z)};
    for (int order = 0; order < 6; ++order)
    {
        const float4 q = EulerToQuaternion(ax, ay, az, order);
        const double* e = expected[order].data();
        // The components are compared directly, so q and -q do not count as equal although they
        // are the same rotation.
        EXPECT_NEAR(q.x, e[0], 1e-6) << order;
        EXPECT_NEAR(q.y, e[1], 1e-6) << order;
        EXPECT_NEAR(q.z, e[2], 1e-6) << order;
        EXPECT_NEAR(q.w, e[3], 1e-6) << order;
    }
}
} // namespace

namespace
{
ClipDescription StreamOfTwoCurves(bool terminatingFrame)
{
    ClipDescription d;
    d.streamedCurveCount = 2;
    d.terminatingFrame = terminatingFrame;
    // Curve 0 rises with slope 1 from time 0 and is 10 from time 1 on. Curve 1 is 5 until time 2
    // and then follows 1 + 2 * (t - 2). A frame lists only the curves that change, so the others
    // run on with their earlier key.
    d.frames = {{0.0f, {{0, {0, 0, 1, 0}}, {1, {0, 0, 0, 5}}}}, {1.0f, {{0, {0, 0, 0, 10}}}}, {2.0f, {{1, {0, 0, 2, 1}}}}};
    return d;
}

struct StreamSampler
{
    memory::VorbeltAllocator allocator{MemLabel::Animation};
    vorbelt_test::VorbeltBlob blob;
    // Refers into the blob, which must therefore be declared first and live as long.
    const ClipCurves& curves;
    StreamedClipCache cache{};
    float out[2] = {-1, -1};

    explicit StreamSampler(const ClipDescription& d) : blob(vorbelt_test::WriteClipCurves(d)), curves(blob.Root<ClipCurves>())
    {
        CreateStreamedClipCache(curves.m_StreamedClip, cache, allocator);
    }
    ~StreamSampler() { allocator.Deallocate(cache.m_Segments); }
    void Sample(float t) { SampleStreamedClip(curves.m_StreamedClip, cache, out, t); }
};

TEST(VorbeltSampling, StreamedCacheReadsForwardAndRestartsBackward)
{
    StreamSampler s(StreamOfTwoCurves(true));
    // Minus infinity puts any first sample ahead of the cache, so it reads forward from the start.
    EXPECT_EQ(s.cache.m_Time, -std::numeric_limits<float>::infinity());
    s.Sample(0.5f);
    EXPECT_FLOAT_EQ(s.out[0], 0.5f);
    EXPECT_FLOAT_EQ(s.out[1], 5.0f);
    const uint32_t offset = s.cache.m_StreamOffset;
    // The offset is in bytes: two words ahead of the keys, then two keys of five words each (a
    // curve index and four coefficients), so 4 * 12 = 48.
    EXPECT_EQ(offset, 4u * (2 + 10));
    // The same time twice reads no frame: a damaged cache offset stays put.
    s.cache.m_StreamOffset = 12345;
    s.Sample(0.5f);
    EXPECT_EQ(s.cache.m_StreamOffset, 12345u);
    // The real offset must be back before the next sample, which does read on from it.
    s.cache.m_StreamOffset = offset;
    // A key exactly at t applies.
    s.Sample(1.0f);
    EXPECT_FLOAT_EQ(s.out[0], 10.0f);
    s.Sample(2.0f);
    EXPECT_FLOAT_EQ(s.out[1], 1.0f);
    s.Sample(2.5f);
    EXPECT_FLOAT_EQ(s.out[1], 2.0f);
    // Back to 1.0 equals a fresh cache.
    s.Sample(1.0f);
    StreamSampler fresh(StreamOfTwoCurves(true));
    fresh.Sample(1.0f);
    // Exact equality is meant: a restarted cache has to repeat the same reads and arithmetic as a
    // new one.
    EXPECT_EQ(s.out[0], fresh.out[0]);
    EXPECT_EQ(s.out[1], fresh.out[1]);
    EXPECT_EQ(s.cache.m_StreamOffset, fresh.cache.m_StreamOffset);
}

TEST(VorbeltSampling, StreamWithoutATerminatingFrameStopsAtItsEnd)
{
    StreamSampler s(StreamOfTwoCurves(false));
    s.Sample(100.0f);
    EXPECT_EQ(s.cache.m_StreamOffset, 4u * s.curves.m_StreamedClip.m_Data.m_Count);
    // The last key of curve 1 starts at 2, so at t = 100 it has run for 98 seconds: 2 * 98 + 1 =
    // 197.
    EXPECT_FLOAT_EQ(s.out[1], 2 * 98.0f + 1);
    // A later time with no data left must leave the offset at the end.
    s.Sample(200.0f);
    EXPECT_EQ(s.cache.m_StreamOffset, 4u * s.curves.m_StreamedClip.m_Data.m_Count);
}

TEST(VorbeltSampling, DenseFramesClampAndInterpolate)
{
    ClipDescription d;
    d.denseFrameCount = 3;
    d.denseCurveCount = 2;
    d.denseSampleRate = 10.0f;
    d.denseBeginTime = 1.0f;
    d.denseSamples = {0, 100, 1, 200, 3, 400};
    vorbelt_test::VorbeltBlob blob = vorbelt_test::WriteClipCurves(d);
    const DenseClip& dense = blob.Root<ClipCurves>().m_DenseClip;
    // The frames lie at 1.0, 1.1 and 1.2. At 1.15 the frame position is 1.5, so curve 0 is halfway
    // from 1 to 3 and curve 1 halfway from 200 to 400. At 0.95 the returned fraction is -0.5, yet
    // the values stay those of frame 0.
    const struct
    {
        float t;
        float a, b, fraction;
    } cases[] = {
        {0.0f, 0, 100, 0},                                                  // before the begin: frame 0
        {0.95f, 0, 100, -0.5f},                                             // within one frame before the begin: still frame 0
        {1.05f, 0.5f, 150, 0.5f}, {1.15f, 2, 300, 0.5f}, {1.2f, 3, 400, 0}, // the last frame
        {9.0f, 3, 400, 0},                                                  // after the end: the last
    };
    for (const auto& c : cases)
    {
        float out[2];
        const float f = SampleDenseClip(dense, out, c.t);
        EXPECT_NEAR(out[0], c.a, 1e-4f) << c.t;
        EXPECT_NEAR(out[1], c.b, 1e-2f) << c.t;
        EXPECT_NEAR(f, c.fraction, 1e-4f) << c.t;
    }
    d.denseFrameCount = 0;
    d.denseSamples.clear();
    vorbelt_test::VorbeltBlob empty = vorbelt_test::WriteClipCurves(d);
    // Starting at 7 shows that a clip without frames writes zeros and does not just leave the
    // output alone.
    float out[2] = {7, 7};
    SampleDenseClip(empty.Root<ClipCurves>().m_DenseClip, out, 1.1f);
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_EQ(out[1], 0.0f);
}

TEST(VorbeltClips, BindingPrefersQuaternionsMarksDefaultsAndBoundsIntegers)
{
    memory::VorbeltAllocator allocator(MemLabel::Animation);
    ValueArrayConstant* constant = CreateValueArrayConstant(kUnfilledType, 6, allocator);
    constant->m_Values[0] = {1, kQuaternionType, 0};
    constant->m_Values[1] = {2, kQuaternionType, 1};
    constant->m_Values[2] = {3, kFloatType, 0};
    constant->m_Values[3] = {4, kIntType, 0};
    constant->m_Values[4] = {5, kIntType, 1};
    constant->m_Values[5] = {6, kIntType, 2};
    ValueArray* defaults = CreateValueArray(*constant, allocator);
    // Defaults of 42 and -7 occur nowhere in the samples, so a default in the output is recognised
    // at once.
    defaults->m_FloatValues[0] = 42;
    for (int i = 0; i < 3; ++i)
        defaults->m_IntValues[i] = -7;
    ValueArray* out = CreateValueArray(*constant, allocator);
    ValueArrayMask* mask = CreateValueArrayMask(*constant, allocator);
    // Samples: a quaternion, Euler angles, then integer samples 1, 2 and 1.5.
    float samples[] = {0, 0.6f, 0, 0.8f, 90, 0, 0, 1, 2, 1.5f};
    ClipSampleBuffer buffer{samples};
    // The first rotation has both a quaternion and Euler curves and must use the quaternion; the
    // second has -1 and falls back to the angles at 4 to 6, with its order read from sample 5. The
    // float has no curve at all.
    int16_t quaternions[] = {0, -1}, eulers[] = {4, 4}, orders[] = {5, 5}, floats[] = {-1}, ints[] = {7, 8, 9};
    // With a stride of 8 bytes the entries are 100 and 101, and the zeros between them are
    // skipped. Sample 1 therefore gives 101.
    const int32_t table[] = {100, 0, 101, 0}; // two entries, stride 8
    ClipValueBinding binding{nullptr, quaternions, eulers, orders, nullptr, floats, ints, table};
    ClipCurves curves{};
    for (bool writeDefaults : {false, true})
    {
        // Filling with 9 makes a flag that the binding leaves unwritten stand out from both 0 and
        // 1.
        FillValueArrayMask(*mask, 9);
        BindClipSample(*defaults, curves, buffer, binding, 8, 2, *out, *mask, writeDefaults);
        EXPECT_EQ(out->m_QuaternionValues[0].y, 0.6f);
        EXPECT_NEAR(out->m_QuaternionValues[1].x, std::sin(kPi / 4), 1e-6);
        EXPECT_EQ(out->m_FloatValues[0], 42.0f);
        // The default value arrives in both rounds; the last argument decides only whether the
        // mask reports it as written.
        EXPECT_EQ(mask->m_FloatValues[0], writeDefaults ? 1 : 0);
        EXPECT_EQ(mask->m_QuaternionValues[0], 1);
        EXPECT_EQ(out->m_IntValues[0], 101);
        EXPECT_EQ(out->m_IntValues[1], -7) << "sample 2 is beyond the table";
        EXPECT_EQ(out->m_IntValues[2], -7) << "sample 1.5 is no whole number";
    }

    // Start, stop and reference values from the value deltas.
    ClipDescription d;
    d.constants = std::vector<float>(10, 0.0f);
    d.valueDeltas.resize(10);
    for (uint32_t c = 0; c < 10; ++c)
        d.valueDeltas[c] = {float(c), float(c) + 0.5f};
    // Curves 4 to 6 are the Euler angles, so the second rotation turns about x from 90 to 180
    // degrees. Curve 5 doubles as the order, and its 0 selects order 0.
    d.valueDeltas[4] = {90, 180};
    d.valueDeltas[5] = d.valueDeltas[6] = {0, 0};
    vorbelt_test::VorbeltBlob clip = vorbelt_test::WriteClip(d);
    ValueArray* start = CreateValueArray(*constant, allocator);
    ValueArray* stop = CreateValueArray(*constant, allocator);
    ValueArray* reference = CreateValueArray(*constant, allocator);
    // The binding points at this array, so the change takes effect without rebuilding it. Curve 9
    // starts at 9 and stops at 9.5.
    floats[0] = 9;
    FillValueArrayMask(*mask, 1);
    mask->m_QuaternionValues[0] = 0;
    BindClipStartStopValues(clip.Root<ClipConstant>(), binding, *mask, *start, *stop, *reference);
    EXPECT_EQ(start->m_QuaternionValues[0].w, 1.0f) << "masked out";
    EXPECT_NEAR(start->m_QuaternionValues[1].x, std::sin(kPi / 4), 1e-6);
    // 180 degrees about x has a half angle of 90, so x is 1.
    EXPECT_NEAR(stop->m_QuaternionValues[1].x, 1.0f, 1e-6);
    EXPECT_EQ(start->m_FloatValues[0], 9.0f);
    EXPECT_EQ(stop->m_FloatValues[0], 9.5f);
    EXPECT_EQ(reference->m_FloatValues[0], 9.0f) << "no reference values: the start";
    EXPECT_EQ(start->m_IntValues[0], 0) << "integers are not written";
    d.referenceValues = std::vector<float>(10, 0.25f);
    vorbelt_test::VorbeltBlob withReference = vorbelt_test::WriteClip(d);
    BindClipStartStopValues(withReference.Root<ClipConstant>(), binding, *mask, *start, *stop, *reference);
    EXPECT_EQ(reference->m_FloatValues[0], 0.25f);
    EXPECT_EQ(start->m_FloatValues[0], 9.0f);
    for (ValueArray* v : {defaults, out, start, stop, reference})
        DestroyValueArray(v, allocator);
    DestroyValueArrayMask(mask, allocator);
    DestroyValueArrayConstant(constant, allocator);
}

TEST(VorbeltClips, PoseAndValuesRoundTripThroughBindings)
{
    Rig rig;
    ValueArray* values = CreateValueArray(*rig.constant, rig.allocator);
    // Sets just the parts that have a binding: position on node 0, rotation on node 1 and scale on
    // node 2.
    rig.local->m_X[0].t = {1, 2, 3, 0};
    rig.local->m_X[1].q = {0, 0.6f, 0, 0.8f};
    rig.local->m_X[2].s = {2, 2, 2, 1};
    PoseToValues(3, *rig.local, rig.nodes, *values);
    EXPECT_EQ(values->m_PositionValues[0].y, 2.0f);
    EXPECT_EQ(values->m_QuaternionValues[0].y, 0.6f);
    EXPECT_EQ(values->m_ScaleValues[0].x, 2.0f);
    ValueArray* chain = CreateValueArray(*rig.constant, rig.allocator);
    // The chain from node 1 down to stop node 0 writes node 1 only.
    PoseChainToValues(rig.skeleton, *rig.local, rig.nodes, nullptr, *chain, 1, 0);
    // The stop node is left out, so the position 2 on node 0 does not reach the chain's values.
    EXPECT_EQ(chain->m_PositionValues[0].y, 0.0f);
    EXPECT_EQ(chain->m_QuaternionValues[0].y, 0.6f);
    SkeletonPose* pose = NewSkeletonPose(&rig.skeleton, rig.allocator);
    // A stop node of -1 takes the chain through the root, so all three bound parts come back.
    ValuesToPoseChain(rig.skeleton, *rig.defaultPose, *values, rig.nodes, nullptr, *pose, 2, -1);
    EXPECT_EQ(pose->m_X[0].t.z, 3.0f);
    EXPECT_EQ(pose->m_X[1].t.y, 1.0f) << "unbound translation from the default pose";
    EXPECT_EQ(pose->m_X[2].s.x, 2.0f);
    FreeSkeletonPose(pose, rig.allocator);
    DestroyValueArray(values, rig.allocator);
    DestroyValueArray(chain, rig.allocator);
}
} // namespace
