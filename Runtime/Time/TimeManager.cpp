#include "Runtime/Time/TimeManager.h"

#include <cmath>

#include "Runtime/Logging/Assert.h"
#include "Runtime/Time/RealClock.h"

namespace
{
constexpr float kDefaultFixedTimestep = 0.02f;
constexpr float kDefaultTimeScale = 1.0f;
constexpr float kDefaultMaximumTimestep = 0.33333334f;
constexpr float kDefaultMaximumParticleTimestep = 0.03f;

// The advance of a frame that must not measure real time (after a reset, a level
// load or a pause change).
constexpr float kNominalFrameDelta = 0.02f;
// The least a frame advances, so a clock that stands still or steps back never
// yields a zero or negative delta.
constexpr float kMinimumFrameAdvance = 0.00001f;
constexpr float kMinimumFixedTimestep = 0.0001f;
constexpr float kMaximumFixedTimestep = 10.0f;
// Time scales this close to 1 follow the real clock exactly.
constexpr float kUnitTimeScaleTolerance = 0.000001f;

TimeManager* s_TimeManager = nullptr;
TimeManagerLookup s_TimeManagerLookup = nullptr;
} // namespace

TimeManager::TimeManager(RealClock* clock) : m_Clock(clock != nullptr ? clock : &GetSystemRealClock())
{
    m_FixedRecord.deltaTime = kDefaultFixedTimestep;
    // Made on the loading thread too, when a file holds a time manager, so the
    // constructor resets without the main-thread entry check.
    ResetRecords();
}

TimeManager::~TimeManager() = default;

void TimeManager::ResetToDefaults()
{
    KORVA_ASSERT_MAIN_THREAD();
    m_FixedRecord.deltaTime = kDefaultFixedTimestep;
    m_TimeScale = kDefaultTimeScale;
    m_MaximumTimestep = kDefaultMaximumTimestep;
    m_MaximumParticleTimestep = kDefaultMaximumParticleTimestep;
}

void TimeManager::CheckConsistency()
{
    KORVA_ASSERT_MAIN_THREAD();
    // Stored values that are not numbers are repaired too: a NaN timestep or a
    // NaN or infinite time scale would make the fixed-step phase never end.
    float& fixedTimestep = m_FixedRecord.deltaTime;
    if (std::isnan(fixedTimestep))
        fixedTimestep = kDefaultFixedTimestep;
    if (fixedTimestep < kMinimumFixedTimestep)
        fixedTimestep = kMinimumFixedTimestep;
    else if (fixedTimestep > kMaximumFixedTimestep)
        fixedTimestep = kMaximumFixedTimestep;

    if (!(m_MaximumTimestep >= fixedTimestep))
        m_MaximumTimestep = fixedTimestep;
    if (!(m_MaximumParticleTimestep >= fixedTimestep))
        m_MaximumParticleTimestep = fixedTimestep;
    if (!std::isfinite(m_TimeScale))
        m_TimeScale = kDefaultTimeScale;
}

void TimeManager::AwakeAfterLoad(int32_t)
{
    KORVA_ASSERT_MAIN_THREAD();
    m_FixedRecord.invDeltaTime = 1.0f / m_FixedRecord.deltaTime;
    m_FixedRecord.smoothDeltaTime = m_FixedRecord.deltaTime;
}

void TimeManager::ResetTime()
{
    KORVA_ASSERT_MAIN_THREAD();
    ResetRecords();
}

void TimeManager::ResetRecords()
{
    m_FrameRecord.time = 0.0;
    m_FrameRecord.lastTime = 0.0;
    m_FrameRecord.deltaTime = kNominalFrameDelta;
    m_FrameRecord.invDeltaTime = 1.0f / kNominalFrameDelta;
    m_FrameRecord.smoothDeltaTime = 0.0f;
    m_FrameRecord.smoothingWeight = 0.0f;

    m_FixedRecord.time = 0.0;
    m_FixedRecord.lastTime = 0.0;
    m_FixedRecord.invDeltaTime = 1.0f / m_FixedRecord.deltaTime;

    m_ActiveRecord = m_FrameRecord;

    m_FirstFrameAfterReset = true;
    m_SkipNextDelta = true;
    m_ForceFixedStep = true;
    m_FrameCount = 0;
    m_CacheFrameCount = 0;

    const double now = m_Clock->GetTimeSinceStartup();
    m_ZeroTimeOffset = now;
    m_ResetRealtime = now;
    m_LevelLoadOffset = 0.0;
    m_UnscaledTime = 0.0;
    m_UnscaledDeltaTime = 0.0;
}

void TimeManager::SetRealClock(RealClock* clock)
{
    KORVA_ASSERT_MAIN_THREAD();
    m_Clock = clock != nullptr ? clock : &GetSystemRealClock();
    ResetTime();
}

void TimeManager::Update()
{
    KORVA_ASSERT_MAIN_THREAD();
    ++m_FrameCount;
    ++m_CacheFrameCount;

    const double now = m_Clock->GetTimeSinceStartup();
    const double unscaledTime = now - m_ResetRealtime;
    m_UnscaledDeltaTime = unscaledTime - m_UnscaledTime;
    m_UnscaledTime = unscaledTime;

    // The first frame after a reset keeps every time value: loading that frame
    // took an unknown time that must not reach the game.
    if (m_FirstFrameAfterReset)
    {
        m_FirstFrameAfterReset = false;
        return;
    }

    const double oldTime = m_FrameRecord.time;
    const double elapsed = (now - m_ZeroTimeOffset) - oldTime;
    double newTime;
    if (m_SkipNextDelta)
        newTime = oldTime + static_cast<float>(m_TimeScale * kNominalFrameDelta);
    else if (elapsed > static_cast<double>(m_MaximumTimestep))
        newTime = oldTime + static_cast<float>(m_MaximumTimestep * m_TimeScale);
    else if (elapsed < static_cast<double>(kMinimumFrameAdvance))
        newTime = oldTime + static_cast<float>(m_TimeScale * kMinimumFrameAdvance);
    else if (std::fabs(m_TimeScale - 1.0f) <= kUnitTimeScaleTolerance)
        newTime = now - m_ZeroTimeOffset;
    else
        newTime = oldTime + static_cast<float>(static_cast<float>(elapsed) * m_TimeScale);

    TimeRecord& frame = m_FrameRecord;
    frame.lastTime = oldTime;
    frame.time = newTime;
    const float delta = static_cast<float>(newTime - oldTime);
    frame.deltaTime = delta;
    frame.invDeltaTime = delta > kMinimumFrameAdvance ? 1.0f / delta : 1.0f;

    const float weight = frame.smoothingWeight * 0.8f + 0.2f;
    frame.smoothingWeight = weight;
    const float k = 0.2f / weight;
    frame.smoothDeltaTime = delta * k + frame.smoothDeltaTime * (1.0f - k);

    m_ActiveRecord = frame;

    // Re-based every frame, so a frame that follows the real clock measures only
    // real time after this one, whatever the scale or the caps did.
    m_ZeroTimeOffset = now - newTime;

    if (m_SkipNextDelta)
    {
        m_SkipNextDelta = false;
        frame.smoothingWeight = 0.0f;
    }
}

double TimeManager::FixedStepDueTime() const
{
    return m_FixedRecord.time + static_cast<double>(m_FixedRecord.deltaTime);
}

bool TimeManager::IsFixedStepPending() const
{
    KORVA_ASSERT_MAIN_THREAD();
    return FixedStepDueTime() <= m_FrameRecord.time || m_ForceFixedStep;
}

bool TimeManager::StepFixedTime()
{
    KORVA_ASSERT_MAIN_THREAD();
    const double due = FixedStepDueTime();
    if (due > m_FrameRecord.time && !m_ForceFixedStep)
    {
        m_ActiveRecord = m_FrameRecord;
        return false;
    }

    m_FixedRecord.lastTime = m_FixedRecord.time;
    // The forced first step after a reset runs at fixed time 0 without advancing it.
    if (!m_ForceFixedStep)
        m_FixedRecord.time = due;
    m_ActiveRecord = m_FixedRecord;
    m_ForceFixedStep = false;
    return true;
}

void TimeManager::SkipNextFrameDelta()
{
    KORVA_ASSERT_MAIN_THREAD();
    m_SkipNextDelta = true;
}

void TimeManager::DidLoadLevel()
{
    KORVA_ASSERT_MAIN_THREAD();
    m_LevelLoadOffset = -m_FrameRecord.time;
    m_FirstFrameAfterReset = true;
    m_SkipNextDelta = true;
}

double TimeManager::GetRealtimeSinceStartup() const
{
    return m_Clock->GetTimeSinceStartup() - m_ResetRealtime;
}

TimeManager* GetTimeManager()
{
    if (s_TimeManagerLookup != nullptr)
    {
        if (TimeManager* manager = s_TimeManagerLookup())
            return manager;
    }
    return s_TimeManager;
}

void SetTimeManagerLookup(TimeManagerLookup lookup)
{
    s_TimeManagerLookup = lookup;
}

void SetGlobalTimeManager(TimeManager* manager)
{
    s_TimeManager = manager;
}
