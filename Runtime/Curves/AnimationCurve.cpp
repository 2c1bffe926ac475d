/*
 * Edits keyframed curves and evaluates float ones. Evaluate answers from a cache while the time
 * stays in the cached window; otherwise it wraps the time, has FindSegment pick the left key and
 * CacheSegment turn that segment into a cubic, which EvaluateCache computes. Ping-pong times go
 * through EvaluateWithoutCache, which works from the keys and writes no cache. The searches rely
 * on keys sorted by time.
 */
#include "Runtime/Curves/AnimationCurve.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// Overloaded by value type so that the generic RemoveInvalidKeys can test any curve's keys.
bool IsFiniteValue(float v)
{
    return std::isfinite(v);
}
bool IsFiniteValue(const Vector3f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
bool IsFiniteValue(const Quaternionf& q)
{
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

float EvaluateCache(const AnimationCurve::Cache& cache, float time)
{
    const float u = time - cache.time;
    return cache.coeff[3] + u * (cache.coeff[2] + u * (cache.coeff[1] + u * cache.coeff[0]));
}

void SetConstantCache(AnimationCurve::Cache& cache, int index, float start, float end, float value)
{
    cache.index = index;
    cache.time = start;
    cache.timeEnd = end;
    cache.coeff[0] = 0.0f;
    cache.coeff[1] = 0.0f;
    cache.coeff[2] = 0.0f;
    cache.coeff[3] = value;
}

// A time outside [first, last] brought back by the side's wrap mode.
float WrapTime(float time, float first, float last, int32_t mode)
{
    if (mode == kWrapClamp)
        return time < first ? first : last;
    const float c = time - first;
    const float range = last - first;
    // With keys from 0 to 2, time 3.5 repeats to 1.5, while ping-pong mirrors it to 0.5. The floor
    // also brings times before the first key into the range.
    if (mode == kWrapRepeat)
        return first + (c - range * std::floor(c / range));
    return first + (range - std::fabs(c - 2.0f * range * std::floor(c / (2.0f * range)) - range));
}
} // namespace

template <class T> std::pair<float, float> AnimationCurveTpl<T>::GetRange() const
{
    if (m_Curve.empty())
        return {kInfinity, -kInfinity};
    return {m_Curve.front().time, m_Curve.back().time};
}

template <class T> int AnimationCurveTpl<T>::AddKey(const Keyframe& key)
{
    InvalidateCache();
    // Finds the first key not earlier than the new one, so a key with the same time can only be at
    // this index.
    const Keyframe* position =
        std::lower_bound(m_Curve.begin(), m_Curve.end(), key, [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
    const size_t index = static_cast<size_t>(position - m_Curve.begin());
    if (index < m_Curve.size() && m_Curve[index].time == key.time)
        return -1;

    if (m_Curve.size() == m_Curve.capacity() && !m_Curve.reserve(m_Curve.capacity() == 0 ? 1 : m_Curve.capacity() * 2))
        return -1;
    // The argument may be one of our own keys; copy it before the keys move.
    const Keyframe inserted = key;
    // The push only makes room; the tail then shifts right from its end, as the ranges overlap.
    // Adding time 2 to 0, 1, 3 gives 0, 1, 3, 2, then 0, 1, 3, 3, then 0, 1, 2, 3.
    m_Curve.push_back(inserted);
    std::copy_backward(m_Curve.begin() + index, m_Curve.end() - 1, m_Curve.end());
    m_Curve[index] = inserted;
    return static_cast<int>(index);
}

template <class T> void AnimationCurveTpl<T>::RemoveKeys(int first, int end)
{
    const int count = GetKeyCount();
    first = std::clamp(first, 0, count);
    // Limited from below by first, so a reversed range erases nothing.
    end = std::clamp(end, first, count);
    std::copy(m_Curve.begin() + end, m_Curve.end(), m_Curve.begin() + first);
    m_Curve.resize(static_cast<size_t>(count - (end - first)));
    InvalidateCache();
}

template <class T> void AnimationCurveTpl<T>::RemoveInvalidKeys()
{
    // Slopes are not tested: an infinite slope is legitimate and marks a stepped segment.
    Keyframe* kept =
        std::remove_if(m_Curve.begin(), m_Curve.end(), [](const Keyframe& k) { return !std::isfinite(k.time) || !IsFiniteValue(k.value); });
    m_Curve.resize(static_cast<size_t>(kept - m_Curve.begin()));
}

template <> int AnimationCurveTpl<float>::FindSegment(float s, int hint) const
{
    const int k = GetKeyCount();
    // Tries the hinted segment and two neighbours in the direction of s before the binary search.
    // With keys at 0, 1, 2, 3, 4 and hint 1, s = 2.5 returns 2. A hint left over from a longer
    // curve is skipped.
    if (hint >= 0 && hint < k)
    {
        if (s > m_Curve[hint].time)
        {
            for (int j = 1; j <= 3 && hint + j < k; ++j)
            {
                if (s < m_Curve[hint + j].time)
                    return hint + j - 1;
            }
        }
        else
        {
            // A candidate needs a right neighbour: the last key starts no segment.
            for (int j = 0; j <= 2 && hint - j >= 0; ++j)
            {
                const int left = hint - j;
                if (left + 1 < k && m_Curve[left].time <= s)
                    return left;
            }
        }
    }
    // The last key's time, or not a number, finds no key above and ends up in the last segment.
    // The clamp below needs at least two keys, or its limits would cross.
    const Keyframe* above =
        std::upper_bound(m_Curve.begin(), m_Curve.end(), s, [](float value, const Keyframe& key) { return value < key.time; });
    // Limited on both sides: a time that rounding put just before the first key
    // still gets the first segment rather than a key before the array.
    const int right = std::clamp(static_cast<int>(above - m_Curve.begin()), 1, k - 1);
    return right - 1;
}

template <> void AnimationCurveTpl<float>::CacheSegment(Cache& cache, int left, float timeOffset) const
{
    const Keyframe& l = m_Curve[left];
    const Keyframe& r = m_Curve[left + 1];
    cache.index = left;
    // The offset moves the window to the unwrapped time. With keys at 0 and 2, time 5 repeats to 1
    // with offset 4, so the window is [4, 6) and u is still 1.
    cache.time = l.time + timeOffset;
    cache.timeEnd = r.time + timeOffset;

    const float m1 = l.outSlope;
    const float m2 = r.inSlope;
    // A positive infinite slope on either side of the segment holds the left value until the right
    // key.
    if (m1 == kInfinity || m2 == kInfinity)
    {
        cache.coeff[0] = 0.0f;
        cache.coeff[1] = 0.0f;
        cache.coeff[2] = 0.0f;
        cache.coeff[3] = l.value;
        return;
    }
    // Widened so keys that nearly share a time do not blow the polynomial up.
    const float dx = std::max(r.time - l.time, 0.0001f);
    const float dy = r.value - l.value;
    const float dx2 = dx * dx;
    // Solved so that the cubic meets both values and both slopes. For dx = 2, dy = 4 and flat
    // slopes the coefficients are -1 and 3, and u = 2 gives -8 + 12 = 4.
    cache.coeff[0] = (m1 * dx + m2 * dx - 2.0f * dy) / (dx2 * dx);
    cache.coeff[1] = (3.0f * dy - 2.0f * m1 * dx - m2 * dx) / dx2;
    cache.coeff[2] = m1;
    cache.coeff[3] = l.value;
}

template <> float AnimationCurveTpl<float>::Evaluate(float time, Cache* cache)
{
    const int k = GetKeyCount();
    if (k == 1)
        return m_Curve[0].value;
    Cache& c = cache != nullptr ? *cache : m_Cache;
    // Tested before the empty check, so a stale window would still answer. Key edits reset only
    // the curve's own caches; whoever passes a cache must invalidate it after such edits.
    if (c.time <= time && time < c.timeEnd)
        return EvaluateCache(c, time);
    if (k == 0)
        return 0.0f;

    const float first = m_Curve[0].time;
    const float last = m_Curve[k - 1].time;
    if (!std::isfinite(first) || !std::isfinite(last))
        return 0.0f;
    const float range = last - first;
    const float repeated = first + ((time - first) - range * std::floor((time - first) / range));

    // The last key's time counts as outside: under repeat it already gives the start of the curve.
    if (time >= last)
    {
        if (m_PostInfinity == kWrapRepeat)
        {
            // Rounding can put the repeated time slightly outside the keys, hence the limits.
            const float wrapped = std::min(std::max(first, repeated), last);
            CacheSegment(c, FindSegment(wrapped, c.index), time - wrapped);
        }
        else if (m_PostInfinity == kWrapClamp)
            SetConstantCache(c, k - 1, last, kInfinity, m_Curve[k - 1].value);
        else
            return EvaluateWithoutCache(time);
    }
    else if (time < first)
    {
        // Repeat caches a shifted segment. Clamp caches a constant window that starts 1000 before
        // the time, so going further back still hits it. Other modes leave the cache as it was.
        if (m_PreInfinity == kWrapRepeat)
            CacheSegment(c, FindSegment(repeated, c.index), time - repeated);
        else if (m_PreInfinity == kWrapClamp)
            SetConstantCache(c, 0, time - 1000.0f, first, m_Curve[0].value);
        else
            return EvaluateWithoutCache(time);
    }
    else
    {
        // Inside the keys (or not a number, which finds the last segment).
        CacheSegment(c, FindSegment(time, c.index), 0.0f);
    }
    return EvaluateCache(c, time);
}

template <> float AnimationCurveTpl<float>::EvaluateWithoutCache(float time) const
{
    const int k = GetKeyCount();
    if (k == 0)
        return 0.0f;
    if (k == 1)
        return m_Curve[0].value;

    const float first = m_Curve[0].time;
    const float last = m_Curve[k - 1].time;
    // The same sides as the cached path: the last key's time already wraps.
    if (time < first)
        time = WrapTime(time, first, last, m_PreInfinity);
    else if (time >= last)
        time = WrapTime(time, first, last, m_PostInfinity);

    // The curve's own cache serves only as a hint here, even when Evaluate was given another one.
    const int left = FindSegment(time, m_Cache.index);
    const Keyframe& l = m_Curve[left];
    const Keyframe& r = m_Curve[left + 1];
    if (l.outSlope == kInfinity || r.inSlope == kInfinity)
        return l.value;

    const float dx = r.time - l.time;
    float s = 0.0f;
    float tangent1 = 0.0f;
    float tangent2 = 0.0f;
    // Keys that share a time leave s and the tangents at 0, which yields the left value without
    // dividing by zero.
    if (dx != 0.0f)
    {
        s = (time - l.time) / dx;
        tangent1 = dx * l.outSlope;
        tangent2 = dx * r.inSlope;
    }
    const float s2 = s * s;
    const float s3 = s2 * s;
    // Hermite weights; halfway, at s = 0.5, they are 0.5 and 0.5 for the values, 0.125 and -0.125
    // for the tangents.
    return l.value * (2.0f * s3 - 3.0f * s2 + 1.0f) + tangent1 * (s3 - 2.0f * s2 + s) + tangent2 * (s3 - s2) +
           r.value * (3.0f * s2 - 2.0f * s3);
}

// A slope is value per time, so doubling the times halves it and the shape stays. The factor must
// be positive to keep the keys in ascending order.
template <> void AnimationCurveTpl<float>::ScaleTime(float factor)
{
    for (Keyframe& key : m_Curve)
    {
        key.time *= factor;
        key.inSlope /= factor;
        key.outSlope /= factor;
    }
    InvalidateCache();
}

// The header declares these extern, so the generic members are instantiated here; evaluation has
// no generic definition and is left out for vectors and quaternions.
template class AnimationCurveTpl<float>;
template class AnimationCurveTpl<Vector3f>;
template class AnimationCurveTpl<Quaternionf>;
