#pragma once

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Curves/Keyframe.h"

#include <cstdint>
#include <limits>
#include <type_traits>
#include <utility>

// What a curve answers before its first and after its last key.
enum CurveWrapMode : int32_t
{
    kWrapPingPong = 0,
    kWrapRepeat = 1,
    kWrapClamp = 2,
};

// A keyframed function of time: cubic Hermite segments between keys sorted by
// time, with a wrap mode on either side and a cache of the last segment used, so
// that evaluating at nearby times costs one comparison and a cubic.
//
// Float curves evaluate; curves of vectors and quaternions share the layout and
// are only asked for their time range here.
//
// Layout, in stored order after the two caches: "m_Curve", "m_PreInfinity",
// "m_PostInfinity", "m_RotationOrder". The caches are plain data inside the
// curve, so a curve evaluated with its own cache belongs to one thread at a time.
template <class T> class AnimationCurveTpl
{
public:
    using Keyframe = KeyframeTpl<T>;
    using KeyframeContainer = dynamic_array<Keyframe>;

    // One segment as a polynomial of u = t - time: coeff[0] u^3 + coeff[1] u^2 +
    // coeff[2] u + coeff[3]. Valid for time <= t < timeEnd; an invalid cache has
    // index 0 and time +infinity, so no time falls into it.
    struct Cache
    {
        int32_t index;
        float time;
        float timeEnd;
        T coeff[4];

        Cache() { Invalidate(); }
        void Invalidate()
        {
            index = 0;
            time = std::numeric_limits<float>::infinity();
            timeEnd = 0.0f;
            for (T& c : coeff)
                c = CurveZero<T>();
        }
    };

    explicit AnimationCurveTpl(MemoryLabel label = MemLabel::Animation) : m_Curve(label) {}

    // The value at time. Uses and updates the given cache, else the curve's own.
    T Evaluate(float time, Cache* cache = nullptr);
    // The value computed from the keys alone; the caches are read only for the
    // segment hint and never written.
    T EvaluateWithoutCache(float time) const;

    void InvalidateCache()
    {
        m_Cache.Invalidate();
        m_SecondaryCache.Invalidate();
    }

    // (first key's time, last key's time); (+infinity, -infinity) without keys.
    std::pair<float, float> GetRange() const;

    // Inserts in time order and returns the new key's index; -1 when a key has
    // exactly that time (or the key array could not grow). Invalidates the caches.
    int AddKey(const Keyframe& key);
    // Replaces the keys with [first, last) as they are: the caller orders them
    // by time. Invalidates the caches.
    void Assign(const Keyframe* first, const Keyframe* last)
    {
        m_Curve.assign(first, last);
        InvalidateCache();
    }
    // Erases the keys in [first, end), limited to the keys that exist.
    void RemoveKeys(int first, int end);
    // Erases every key whose time or value is infinite or not a number. Callers run
    // it before the curve is evaluated, so the caches are left alone.
    void RemoveInvalidKeys();
    // Times multiplied and slopes divided by the factor.
    void ScaleTime(float factor);

    int GetKeyCount() const { return static_cast<int>(m_Curve.size()); }
    const Keyframe& GetKey(int index) const { return m_Curve[index]; }
    const KeyframeContainer& GetKeys() const { return m_Curve; }

    CurveWrapMode GetPreInfinity() const { return static_cast<CurveWrapMode>(m_PreInfinity); }
    CurveWrapMode GetPostInfinity() const { return static_cast<CurveWrapMode>(m_PostInfinity); }
    void SetPreInfinity(CurveWrapMode mode) { m_PreInfinity = mode; }
    void SetPostInfinity(CurveWrapMode mode) { m_PostInfinity = mode; }
    int32_t GetRotationOrder() const { return m_RotationOrder; }
    void SetRotationOrder(int32_t order) { m_RotationOrder = order; }

    static const char* GetTypeString() { return "AnimationCurve"; }
    // Version 2, "m_Curve" and the three ints with meta flag 1 (hidden). The
    // plain stream read copies the 16-byte float keys in one block after the
    // count is checked against the bytes left; every other kind visits each
    // key's four fields (the converting read by name when the stored layout
    // differs). The caches are reset after every read.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        constexpr uint32_t kCurveFieldMetaFlags = 1;
        transfer.SetVersion(2);
        if constexpr (IsPlainStreamRead<TransferFunction>() && sizeof(Keyframe) == 16)
            ReadKeysDirectly(transfer);
        else
            transfer.Transfer(m_Curve, "m_Curve", kCurveFieldMetaFlags);
        transfer.Transfer(m_PreInfinity, "m_PreInfinity", kCurveFieldMetaFlags);
        transfer.Transfer(m_PostInfinity, "m_PostInfinity", kCurveFieldMetaFlags);
        transfer.Transfer(m_RotationOrder, "m_RotationOrder", kCurveFieldMetaFlags);
        if constexpr (TransferFunction::kIsReading)
            InvalidateCache();
    }

private:
    template <class TransferFunction> static constexpr bool IsPlainStreamRead()
    {
        if constexpr (requires { TransferFunction::kIsStreamRead; })
            return !TransferFunction::kSwapsBytes && std::is_same_v<T, float>;
        else
            return false;
    }

    template <class TransferFunction> void ReadKeysDirectly(TransferFunction& transfer)
    {
        int32_t count = 0;
        transfer.TransferBasicData(count);
        auto& reader = transfer.GetCachedReader();
        if (count < 0 || !reader.CheckAvailable(static_cast<uint64_t>(count) * sizeof(Keyframe)))
            count = 0;
        if (m_Curve.capacity() == 0)
            m_Curve = KeyframeContainer(transfer.GetMemoryLabel());
        m_Curve.resize(static_cast<size_t>(count));
        if (m_Curve.size() != static_cast<size_t>(count))
            return; // the memory could not be had; already reported
        if (count > 0)
            reader.Read(m_Curve.data(), static_cast<uint64_t>(count) * sizeof(Keyframe));
    }

    // The left key of the segment that holds s, hint first (k >= 2).
    int FindSegment(float s, int hint) const;
    void CacheSegment(Cache& cache, int left, float timeOffset) const;

    Cache m_Cache;
    // Of the same shape and reset with the first; kept for the layout.
    Cache m_SecondaryCache;
    KeyframeContainer m_Curve;
    int32_t m_PreInfinity = kWrapClamp;
    int32_t m_PostInfinity = kWrapClamp;
    // For the animation code; the float curve does not use it.
    int32_t m_RotationOrder = 4;
};

// Evaluation and time scaling exist for float curves only.
template <> float AnimationCurveTpl<float>::Evaluate(float time, Cache* cache);
template <> float AnimationCurveTpl<float>::EvaluateWithoutCache(float time) const;
template <> int AnimationCurveTpl<float>::FindSegment(float s, int hint) const;
template <> void AnimationCurveTpl<float>::CacheSegment(Cache& cache, int left, float timeOffset) const;
template <> void AnimationCurveTpl<float>::ScaleTime(float factor);

using AnimationCurve = AnimationCurveTpl<float>;
using AnimationCurveVec3 = AnimationCurveTpl<Vector3f>;
using AnimationCurveQuat = AnimationCurveTpl<Quaternionf>;

extern template class AnimationCurveTpl<float>;
extern template class AnimationCurveTpl<Vector3f>;
extern template class AnimationCurveTpl<Quaternionf>;
