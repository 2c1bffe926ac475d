#include "Runtime/Animation/AnimationClip.h"

#include <bit>
#include <limits>

#include "Runtime/Objects/MessageIdentifier.h"
#include "Runtime/Vorbelt/Clip.h"

KORVA_IMPLEMENT_OBJECT_CLASS(AnimationClip)

namespace
{
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// The current bound stays only when it is strictly inside the candidate.
float Lower(float current, float candidate)
{
    return current < candidate ? current : candidate;
}
float Higher(float current, float candidate)
{
    return candidate < current ? current : candidate;
}

// Infinity and not-a-number both have every exponent bit set.
bool IsFiniteTime(float time)
{
    return (std::bit_cast<uint32_t>(time) & 0x7F800000u) != 0x7F800000u;
}

template <class Curves> void Widen(const Curves& curves, std::pair<float, float>& range)
{
    for (const auto& entry : curves)
    {
        const std::pair<float, float> curveRange = entry.curve.GetRange();
        range.first = Lower(range.first, curveRange.first);
        range.second = Higher(range.second, curveRange.second);
    }
}
} // namespace

AnimationClip::AnimationClip(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode), m_CachedRange(kInfinity, -kInfinity)
{
}

// A clip that goes without its clean-up still releases its users.
AnimationClip::~AnimationClip()
{
    m_Users.Notify(kOnDidDeleteMotion);
}

void AnimationClip::CleanupBeforeDestroy()
{
    m_Users.Notify(kOnDidDeleteMotion);
    m_Users.Clear();
    NamedObject::CleanupBeforeDestroy();
}

void AnimationClip::InvalidateRange()
{
    m_CachedRange = {kInfinity, -kInfinity};
}

void AnimationClip::SetRuntimeClip(const vorbelt::ClipConstant* clip, size_t size, dynamic_array<GenericBinding> bindings)
{
    m_RuntimeClip = clip;
    m_RuntimeClipSize = size;
    m_ClipBindings = std::move(bindings);
    InvalidateRange();
    // Their bindings point into the clip's old data.
    m_Users.Notify(kOnDidModifyMotion);
}

const vorbelt::ClipConstant* AnimationClip::GetRuntimeClip() const
{
    return m_RuntimeClipSize != 0 ? m_RuntimeClip : nullptr;
}

std::pair<float, float> AnimationClip::GetRange()
{
    if (m_CachedRange.first != kInfinity || m_CachedRange.second != -kInfinity)
        return m_CachedRange;
    std::pair<float, float> range(kInfinity, -kInfinity);
    const vorbelt::ClipConstant* runtime = GetRuntimeClip();
    if (runtime != nullptr && !RangeFromCurvesOnly())
        range = {runtime->m_StartTime, runtime->m_StopTime};
    Widen(m_RotationCurves, range);
    Widen(m_PositionCurves, range);
    Widen(m_ScaleCurves, range);
    Widen(m_EulerCurves, range);
    Widen(m_FloatCurves, range);
    for (const PPtrCurve& curve : m_PPtrCurves)
    {
        if (curve.keys.empty())
            continue;
        range.first = Lower(range.first, curve.keys.front().time);
        range.second = Higher(range.second, curve.keys.back().time + 1.0f / m_SampleRate);
    }
    if (!m_Events.empty())
    {
        if (IsFiniteTime(m_Events.front().time))
            range.first = Lower(range.first, m_Events.front().time);
        if (IsFiniteTime(m_Events.back().time))
            range.second = Higher(range.second, m_Events.back().time);
    }
    if (range.first == kInfinity && range.second == -kInfinity)
        range = {0.0f, 1.0f};
    // Only one end set (events whose last time is not finite): a range that
    // ends before it starts would give the clip a length of -infinity.
    else if (range.second == -kInfinity)
        range.second = range.first;
    else if (range.first == kInfinity)
        range.first = range.second;
    m_CachedRange = range;
    return range;
}
