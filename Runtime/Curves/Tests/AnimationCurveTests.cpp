/*
 * Compares AnimationCurve with a second evaluator written in double precision, then pins down
 * exact cache ranges, degenerate key sets, key edits and time ranges. MakeCurve builds a curve
 * from a key list, Reference computes the expected value for the same keys and wrap modes, and
 * SweepTimes supplies sample times on both sides of the keys. A curve and a caller-owned cache
 * live through a whole sweep, so a cached segment reused for the wrong time shows up as a wrong
 * value. The later tests use small key sets whose results can be worked out by hand.
 */
#include "Runtime/Curves/AnimationCurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
constexpr float kInf = std::numeric_limits<float>::infinity();

// An independent evaluation in double precision: the wrap written from its
// definition and the Hermite basis functions over a linearly found segment.
struct Reference
{
    // Needs at least two keys in ascending time, because At reads keys[i + 1] and its search
    // relies on the order.
    std::vector<Keyframe> keys;
    CurveWrapMode pre;
    CurveWrapMode post;

    // Expects t outside [first, last), as WrappedTime ensures; clamp relies on this when it
    // answers last for a t that is not before first.
    static double Wrap(double t, double first, double last, CurveWrapMode mode)
    {
        const double range = last - first;
        switch (mode)
        {
        case kWrapClamp:
            return t < first ? first : last;
        case kWrapRepeat:
        {
            // fmod keeps the sign of its first argument, so times before the first key need one
            // range added. With keys from 0 to 2, t = -0.5 gives -0.5, then 1.5.
            double m = std::fmod(t - first, range);
            if (m < 0)
                m += range;
            return first + m;
        }
        default:
        {
            // A ping-pong period is two ranges, the second one running backwards. With keys from 0
            // to 2, t = 3 gives m = 3 and so 4 - 3 = 1.
            double m = std::fmod(t - first, 2 * range);
            if (m < 0)
                m += 2 * range;
            return first + (m <= range ? m : 2 * range - m);
        }
        }
    }

    double WrappedTime(double t) const
    {
        const double first = keys.front().time;
        const double last = keys.back().time;
        if (t < first)
            return Wrap(t, first, last, pre);
        // The last key's own time already belongs to the post mode: repeat sends it back to the
        // first key, while clamp and ping-pong keep it.
        if (t >= last)
            return Wrap(t, first, last, post);
        return t;
    }

    double At(double t) const
    {
        t = WrappedTime(t);
        size_t i = 0;
        // A key's time belongs to the segment that starts there. The search stops at the last
        // pair, so the end time itself is evaluated there with s = 1.
        while (i + 2 < keys.size() && t >= keys[i + 1].time)
            ++i;
        const Keyframe& a = keys[i];
        const Keyframe& b = keys[i + 1];
        // Must come before the cubic: at s = 0 an infinite slope would be multiplied by zero and
        // give NaN.
        if (a.outSlope == kInf || b.inSlope == kInf)
            return a.value;
        // Slopes are per unit of time while s runs from 0 to 1 over the segment, which is why the
        // slope terms below are multiplied by h.
        const double h = double(b.time) - a.time;
        const double s = (t - a.time) / h;
        const double h00 = 2 * s * s * s - 3 * s * s + 1;
        const double h10 = s * s * s - 2 * s * s + s;
        const double h01 = -2 * s * s * s + 3 * s * s;
        const double h11 = s * s * s - s * s;
        return h00 * a.value + h10 * h * a.outSlope + h01 * b.value + h11 * h * b.inSlope;
    }

    // Steps jump at key times, where float and double wraps may land on
    // different sides; such times are not compared.
    bool NearKey(double t) const
    {
        // Compares the wrapped time, so repetitions of a key outside the stored range count too. A
        // clamped time lands exactly on an end key and is therefore near one.
        const double w = WrappedTime(t);
        for (const Keyframe& k : keys)
        {
            if (std::fabs(w - k.time) < 1e-3)
                return true;
        }
        return false;
    }
};

// AddKey returns the new key's index, or -1 when a key with that time exists, so a key list with a
// repeated time fails here.
AnimationCurve MakeCurve(const std::vector<Keyframe>& keys, CurveWrapMode pre, CurveWrapMode post)
{
    AnimationCurve curve;
    for (const Keyframe& k : keys)
        EXPECT_GE(curve.AddKey(k), 0);
    curve.SetPreInfinity(pre);
    curve.SetPostInfinity(post);
    return curve;
}

const std::vector<Keyframe> kSmoothKeys = {
    {0.0f, 0.0f, 0.0f, 1.0f}, {0.5f, 1.5f, -1.0f, 2.0f}, {1.25f, -0.5f, 0.5f, 0.5f}, {2.0f, 1.0f, 3.0f, 0.0f}};
// Covers both ways to mark a step: the first segment holds 1 through its left key's outSlope, the
// second holds 2 through its right key's inSlope, and the third is an ordinary cubic.
const std::vector<Keyframe> kStepKeys = {
    {0.0f, 1.0f, 0.0f, kInf}, {1.0f, 2.0f, 0.0f, 0.0f}, {2.0f, 0.0f, kInf, -1.0f}, {3.0f, 1.0f, 2.0f, 0.0f}};

enum class Order
{
    Ascending,
    Descending,
    Jumping,
};

// The times run from -5.3 to about 8.66, several ranges beyond both ends of the key sets above.
std::vector<float> SweepTimes(Order order)
{
    std::vector<float> times;
    const int n = 150;
    for (int i = 0; i < n; ++i)
        times.push_back(-5.3f + 0.0937f * static_cast<float>(i));
    if (order == Order::Descending)
        return std::vector<float>(times.rbegin(), times.rend());
    if (order == Order::Jumping)
    {
        std::vector<float> jumped;
        // 37 and 150 share no factor, so each time is visited once, in the index order 0, 37, 74,
        // 111, 148, 35 and so on.
        for (int i = 0; i < n; ++i)
            jumped.push_back(times[(i * 37) % n]);
        return jumped;
    }
    return times;
}
} // namespace

TEST(AnimationCurve, MatchesHermiteReferenceForEveryWrapModeAndOrder)
{
    const CurveWrapMode modes[] = {kWrapPingPong, kWrapRepeat, kWrapClamp};
    for (const std::vector<Keyframe>* keys : {&kSmoothKeys, &kStepKeys})
    {
        for (CurveWrapMode pre : modes)
        {
            for (CurveWrapMode post : modes)
            {
                for (Order order : {Order::Ascending, Order::Descending, Order::Jumping})
                {
                    SCOPED_TRACE(testing::Message() << "steps " << (keys == &kStepKeys) << " pre " << pre << " post " << post << " order "
                                                    << static_cast<int>(order));
                    AnimationCurve curve = MakeCurve(*keys, pre, post);
                    // Declared outside the time loop so that it carries its segment from one
                    // sample to the next, like the curve's own cache.
                    AnimationCurve::Cache ownCache;
                    const Reference reference{*keys, pre, post};
                    for (float t : SweepTimes(order))
                    {
                        if (reference.NearKey(t))
                            continue;
                        const double expected = reference.At(t);
                        // The same time goes through the curve's own cache, a caller's cache and
                        // no cache, and the three must agree with the reference.
                        EXPECT_NEAR(curve.Evaluate(t), expected, 2e-4) << "cached at " << t;
                        EXPECT_NEAR(curve.Evaluate(t, &ownCache), expected, 2e-4) << "given cache at " << t;
                        EXPECT_NEAR(curve.EvaluateWithoutCache(t), expected, 2e-4) << "uncached at " << t;
                    }
                }
            }
        }
    }
}

TEST(AnimationCurve, SimpleRampAnswersForEachWrapMode)
{
    // Keys made from time and value have zero slopes, so this ramp is an S-shaped cubic: at 0.25
    // it gives 0.15625, not 0.25. The cases therefore name a time inside the keys with the same
    // answer instead of a value.
    const std::vector<Keyframe> ramp = {Keyframe(0.0f, 0.0f), Keyframe(1.0f, 1.0f)};
    struct Case
    {
        CurveWrapMode post;
        float time;
        float sameAs;
    };
    const Case cases[] = {
        {kWrapClamp, 7.0f, 1.0f},
        {kWrapRepeat, 1.25f, 0.25f},
        {kWrapPingPong, 1.25f, 0.75f},
        {kWrapClamp, 0.5f, 0.5f},
    };
    for (const Case& c : cases)
    {
        AnimationCurve curve = MakeCurve(ramp, kWrapClamp, c.post);
        const float expected = curve.EvaluateWithoutCache(c.sameAs);
        EXPECT_NEAR(curve.Evaluate(c.time), expected, 1e-6f) << c.time;
        EXPECT_NEAR(curve.EvaluateWithoutCache(c.time), expected, 1e-6f) << c.time;
    }
    AnimationCurve curve = MakeCurve(ramp, kWrapClamp, kWrapClamp);
    EXPECT_FLOAT_EQ(curve.Evaluate(0.5f), 0.5f);
    EXPECT_FLOAT_EQ(curve.Evaluate(7.0f), 1.0f);
}

TEST(AnimationCurve, CacheHoldsTheSegmentAndClampRanges)
{
    AnimationCurve curve = MakeCurve(kSmoothKeys, kWrapClamp, kWrapClamp);
    AnimationCurve::Cache cache;
    // An unused cache starts at infinity, a range that no finite time falls into.
    EXPECT_EQ(cache.index, 0);
    EXPECT_EQ(cache.time, kInf);

    curve.Evaluate(0.9f, &cache);
    EXPECT_EQ(cache.index, 1);
    EXPECT_EQ(cache.time, 0.5f);
    EXPECT_EQ(cache.timeEnd, 1.25f);

    // Clamp before the start caches the first value over [t - 1000, first).
    EXPECT_FLOAT_EQ(curve.Evaluate(-5.0f, &cache), 0.0f);
    // -5 - 1000 = -1005, and the range ends at the first key's time. The -900 asked for next lies
    // inside it.
    EXPECT_EQ(cache.time, -1005.0f);
    EXPECT_EQ(cache.timeEnd, 0.0f);
    EXPECT_FLOAT_EQ(curve.Evaluate(-900.0f, &cache), 0.0f);

    // Clamp after the end: the last value up to infinity.
    EXPECT_FLOAT_EQ(curve.Evaluate(3.0f, &cache), 1.0f);
    EXPECT_EQ(cache.time, 2.0f);
    EXPECT_EQ(cache.timeEnd, kInf);

    // Repeat caches the wrapped segment moved by whole ranges.
    curve.SetPostInfinity(kWrapRepeat);
    // The range [2, infinity) left by the clamp contains 4.75, so it has to be emptied before the
    // repeat mode can show its own segment.
    cache.Invalidate();
    // 4.75 less two ranges of 2 is 0.75, inside the segment from 0.5 to 1.25; moved back by 4 that
    // segment is [4.5, 5.25).
    curve.Evaluate(4.75f, &cache);
    EXPECT_EQ(cache.index, 1);
    EXPECT_FLOAT_EQ(cache.time, 4.5f);
    EXPECT_FLOAT_EQ(cache.timeEnd, 5.25f);
}

TEST(AnimationCurve, NearlyCoincidentKeysWidenOnlyTheCachedSegment)
{
    AnimationCurve curve = MakeCurve({Keyframe(0.0f, 0.0f), Keyframe(0.00005f, 1.0f)}, kWrapClamp, kWrapClamp);
    // Halfway between the keys. Over the widened length u / dx is 0.25 and the cubic gives
    // 0.15625; over the true length it is 0.5 and gives 0.5.
    const double u = 0.000025;
    // The cached cubic uses dx = 0.0001: -2 u^3 / dx^3 + 3 u^2 / dx^2.
    const double widened = -2.0 * std::pow(u / 0.0001, 3) + 3.0 * std::pow(u / 0.0001, 2);
    EXPECT_NEAR(curve.Evaluate(static_cast<float>(u)), widened, 1e-3);
    EXPECT_NEAR(curve.EvaluateWithoutCache(static_cast<float>(u)), 0.5, 1e-4);
}

TEST(AnimationCurve, DegenerateKeySetsGiveFixedValues)
{
    AnimationCurve empty;
    EXPECT_EQ(empty.Evaluate(1.0f), 0.0f);
    EXPECT_EQ(empty.EvaluateWithoutCache(1.0f), 0.0f);

    // One key spans a range of zero, so there is nothing to repeat and its value holds at any time
    // asked for.
    AnimationCurve single = MakeCurve({Keyframe(3.0f, 7.0f)}, kWrapRepeat, kWrapRepeat);
    EXPECT_EQ(single.Evaluate(-100.0f), 7.0f);
    EXPECT_EQ(single.EvaluateWithoutCache(100.0f), 7.0f);

    // A segment of infinite length has no usable cubic; the cached evaluation answers with the
    // curve's zero.
    AnimationCurve infinite = MakeCurve({Keyframe(0.0f, 1.0f), Keyframe(kInf, 2.0f)}, kWrapClamp, kWrapClamp);
    EXPECT_EQ(infinite.Evaluate(0.5f), 0.0f);
}

TEST(AnimationCurve, KeyEditsKeepOrderAndDropStaleCaches)
{
    AnimationCurve curve = MakeCurve({Keyframe(0.0f, 0.0f), Keyframe(1.0f, 1.0f)}, kWrapClamp, kWrapClamp);
    EXPECT_FLOAT_EQ(curve.Evaluate(0.5f), 0.5f);

    // A new key inside the cached segment must be seen at once.
    EXPECT_EQ(curve.AddKey(Keyframe(0.5f, 5.0f)), 1);
    EXPECT_FLOAT_EQ(curve.Evaluate(0.5f), 5.0f);
    // A second key at the same time is refused with -1, and the stored value stays 5.
    EXPECT_EQ(curve.AddKey(Keyframe(0.5f, 9.0f)), -1);
    EXPECT_EQ(curve.GetKeyCount(), 3);
    EXPECT_EQ(curve.GetKey(1).value, 5.0f);
    EXPECT_EQ(curve.AddKey(Keyframe(-1.0f, 2.0f)), 0);
    EXPECT_EQ(curve.AddKey(Keyframe(4.0f, 3.0f)), 4);
    const float times[] = {-1.0f, 0.0f, 0.5f, 1.0f, 4.0f};
    ASSERT_EQ(curve.GetKeyCount(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(curve.GetKey(i).time, times[i]);

    EXPECT_FLOAT_EQ(curve.Evaluate(0.5f), 5.0f);
    // The end index is exclusive: only the key at 0.5 goes, which leaves the plain ramp between 0
    // and 1 again.
    curve.RemoveKeys(2, 3);
    EXPECT_FLOAT_EQ(curve.Evaluate(0.5f), 0.5f);
    curve.RemoveKeys(3, 99); // limited to the keys that exist
    EXPECT_EQ(curve.GetKeyCount(), 3);

    // Scaling time stretches the curve and its slopes.
    AnimationCurve scaled = MakeCurve(kSmoothKeys, kWrapClamp, kWrapClamp);
    const float before = scaled.Evaluate(0.9f);
    scaled.ScaleTime(2.0f);
    EXPECT_NEAR(scaled.Evaluate(1.8f), before, 1e-5f);
    // Times double and slopes halve: key 1 moves from 0.5 to 1.0, its outSlope from 2 to 1 and its
    // inSlope from -1 to -0.5.
    EXPECT_EQ(scaled.GetKey(1).time, 1.0f);
    EXPECT_EQ(scaled.GetKey(1).outSlope, 1.0f);
    EXPECT_EQ(scaled.GetKey(1).inSlope, -0.5f);
}

TEST(AnimationCurve, RemoveInvalidKeysDropsNonFiniteTimesAndValues)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    AnimationCurve curve;
    curve.AddKey(Keyframe(0.0f, 1.0f));
    curve.AddKey(Keyframe(1.0f, nan));
    curve.AddKey(Keyframe(2.0f, -kInf));
    curve.AddKey(Keyframe(kInf, 0.0f));
    curve.AddKey(Keyframe(3.0f, 4.0f));
    // Drops the NaN value, the infinite value and the infinite time, leaving the keys at 0 and 3
    // in order.
    curve.RemoveInvalidKeys();
    ASSERT_EQ(curve.GetKeyCount(), 2);
    EXPECT_EQ(curve.GetKey(0).time, 0.0f);
    EXPECT_EQ(curve.GetKey(1).time, 3.0f);
}

TEST(AnimationCurve, RangeOfEveryCurveKind)
{
    AnimationCurve empty;
    // The range of an empty curve is inverted, so merging it with another range by minimum and
    // maximum leaves the other unchanged.
    EXPECT_EQ(empty.GetRange(), std::make_pair(kInf, -kInf));
    AnimationCurve curve = MakeCurve(kSmoothKeys, kWrapClamp, kWrapClamp);
    EXPECT_EQ(curve.GetRange(), std::make_pair(0.0f, 2.0f));

    AnimationCurveVec3 vectors;
    EXPECT_EQ(vectors.GetRange(), std::make_pair(kInf, -kInf));
    vectors.AddKey(KeyframeTpl<Vector3f>(2.0f, Vector3f(1, 2, 3)));
    vectors.AddKey(KeyframeTpl<Vector3f>(-1.0f, Vector3f(0, 0, 0)));
    EXPECT_EQ(vectors.GetRange(), std::make_pair(-1.0f, 2.0f));

    AnimationCurveQuat rotations;
    EXPECT_EQ(rotations.GetRange(), std::make_pair(kInf, -kInf));
    rotations.AddKey(KeyframeTpl<Quaternionf>(0.5f, Quaternionf::identity()));
    EXPECT_EQ(rotations.GetRange(), std::make_pair(0.5f, 0.5f));
}
