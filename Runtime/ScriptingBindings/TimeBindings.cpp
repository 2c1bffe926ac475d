// Internal calls of KorvaEngine.Time and KorvaEngine.Random.

#include "Runtime/Math/Random.h"
#include "Runtime/ScriptingBindings/BindingsCommon.h"
#include "Runtime/Time/TimeManager.h"

namespace korva::icalls::KorvaEngine::Time
{
// Each is one field read of the time manager; without one, time stands still
// at 0.
float get_time()
{
    const TimeManager* time = GetTimeManager();
    return time != nullptr ? static_cast<float>(time->GetCurTime()) : 0.0f;
}

float get_deltaTime()
{
    const TimeManager* time = GetTimeManager();
    return time != nullptr ? time->GetDeltaTime() : 0.0f;
}

float get_unscaledTime()
{
    const TimeManager* time = GetTimeManager();
    return time != nullptr ? static_cast<float>(time->GetUnscaledTime()) : 0.0f;
}

float get_unscaledDeltaTime()
{
    const TimeManager* time = GetTimeManager();
    return time != nullptr ? static_cast<float>(time->GetUnscaledDeltaTime()) : 0.0f;
}

float get_smoothDeltaTime()
{
    const TimeManager* time = GetTimeManager();
    return time != nullptr ? time->GetSmoothDeltaTime() : 0.0f;
}

float get_timeScale()
{
    const TimeManager* time = GetTimeManager();
    return time != nullptr ? time->GetTimeScale() : 0.0f;
}

float get_realtimeSinceStartup()
{
    const TimeManager* time = GetTimeManager();
    return time != nullptr ? static_cast<float>(time->GetRealtimeSinceStartup()) : 0.0f;
}
} // namespace korva::icalls::KorvaEngine::Time

namespace korva::icalls::KorvaEngine::Random
{
// f = 0 gives max and f = 1 gives min: the low 23 bits over 2^23 - 1 reach both
// ends. Equal bounds still draw a word but give the bound itself, which the
// blend can miss by a rounding step.
float Range(float min, float max)
{
    const float f = static_cast<float>(GetGlobalRandom().Get() & 0x7FFFFFu) * (1.0f / 8388607.0f);
    if (min == max)
        return min;
    return f * min + (1.0f - f) * max;
}

// The span is taken as an unsigned 32-bit number, so the whole int range works
// without overflow; the far end is never reached.
int32_t RandomRangeInt(int32_t min, int32_t max)
{
    if (min == max)
        return min;
    const uint32_t r = GetGlobalRandom().Get();
    const uint32_t low = static_cast<uint32_t>(min);
    const uint32_t high = static_cast<uint32_t>(max);
    if (min < max)
        return static_cast<int32_t>(low + r % (high - low));
    return static_cast<int32_t>(low - r % (low - high));
}
} // namespace korva::icalls::KorvaEngine::Random
