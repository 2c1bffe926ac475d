#pragma once

#include <cstdint>

class RealClock;

// One view of time. The manager keeps three: the fixed step, the frame, and the
// active copy of one of them that every reader sees.
struct TimeRecord
{
    double time = 0.0;            // seconds this record stands for
    double lastTime = 0.0;        // previous value of time
    float deltaTime = 0.0f;       // time - lastTime, in single precision
    float smoothDeltaTime = 0.0f; // deltaTime through the smoothing filter
    float smoothingWeight = 0.0f; // filter weight, grows from 0 towards 1
    float invDeltaTime = 0.0f;    // 1 / deltaTime, guarded against tiny deltas
};

// The global manager that owns game time (manager-table entry 7). Once per frame
// the first frame step calls Update; the fixed-step phase then calls StepFixedTime
// until it returns false. Main thread only, no locks: every accessor is one field
// read of the active record, so readers never branch on the phase.
class TimeManager
{
public:
    static constexpr int32_t kClassID = 5;
    static constexpr const char* kClassName = "TimeManager";

    // A null clock means the system's monotonic clock.
    explicit TimeManager(RealClock* clock = nullptr);
    virtual ~TimeManager();
    TimeManager(const TimeManager&) = delete;
    TimeManager& operator=(const TimeManager&) = delete;

    // Object slots, overridden from GlobalGameManager once the object model exists.
    void ResetToDefaults();
    // Repairs loaded settings: the fixed timestep into 0.0001..10, both maxima at
    // least the fixed timestep.
    void CheckConsistency();
    void AwakeAfterLoad(int32_t awakeMode);

    // The stored settings, in stored order. The serialization transfers (type tree,
    // stream read, swapped read, converting read, write) all walk this one list;
    // the GlobalGameManager base stores nothing and there are no references to remap.
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    // Advances the frame time from the real clock; once per frame.
    virtual void Update();
    // Hands out one fixed step (true) and makes the fixed values current, or ends
    // the fixed phase (false) and makes the frame values current again.
    bool StepFixedTime();
    // The test of StepFixedTime without its effects.
    bool IsFixedStepPending() const;

    void ResetTime();
    // Reads another real clock from now on (null: the system's) and resets the
    // time to it; for tools that step time by hand.
    void SetRealClock(RealClock* clock);
    // The next advancing frame moves time by the nominal 0.02 * time scale.
    void SkipNextFrameDelta();
    // After a completed scene load: one frame without advance, then one nominal one.
    void DidLoadLevel();

    // Real seconds since the last reset, read live from the clock.
    double GetRealtimeSinceStartup() const;

    double GetCurTime() const { return m_ActiveRecord.time; }
    float GetDeltaTime() const { return m_ActiveRecord.deltaTime; }
    float GetSmoothDeltaTime() const { return m_ActiveRecord.smoothDeltaTime; }
    float GetInvDeltaTime() const { return m_ActiveRecord.invDeltaTime; }
    double GetFixedTime() const { return m_FixedRecord.time; }
    float GetFixedDeltaTime() const { return m_FixedRecord.deltaTime; }
    double GetFrameTime() const { return m_FrameRecord.time; }
    float GetTimeScale() const { return m_TimeScale; }
    double GetUnscaledTime() const { return m_UnscaledTime; }
    double GetUnscaledDeltaTime() const { return m_UnscaledDeltaTime; }
    int32_t GetFrameCount() const { return m_FrameCount; }
    int32_t GetCacheFrameCount() const { return m_CacheFrameCount; }
    double GetTimeSinceLevelLoad() const { return m_ActiveRecord.time + m_LevelLoadOffset; }
    float GetMaximumTimestep() const { return m_MaximumTimestep; }
    float GetMaximumParticleTimestep() const { return m_MaximumParticleTimestep; }

private:
    // ResetTime's work, without its main-thread check.
    void ResetRecords();
    // The frame time at which the next fixed step is due.
    double FixedStepDueTime() const;

    TimeRecord m_FixedRecord;
    TimeRecord m_FrameRecord;
    TimeRecord m_ActiveRecord;
    bool m_FirstFrameAfterReset = true;
    bool m_SkipNextDelta = true;
    bool m_ForceFixedStep = true;
    int32_t m_FrameCount = 0;
    int32_t m_CacheFrameCount = 0;
    double m_ZeroTimeOffset = 0.0;  // real-clock reading at which frame time would be 0
    double m_ResetRealtime = 0.0;   // real-clock reading at the last reset
    double m_LevelLoadOffset = 0.0; // minus the frame time at the last level load
    double m_UnscaledTime = 0.0;    // real seconds since the last reset, per Update
    double m_UnscaledDeltaTime = 0.0;
    float m_TimeScale = 1.0f;
    float m_MaximumTimestep = 0.33333334f;
    float m_MaximumParticleTimestep = 0.03f; // only clamped here; the particles read it

    RealClock* m_Clock;
};

template <class TransferFunction> void TimeManager::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_FixedRecord.deltaTime, "Fixed Timestep");
    transfer.Transfer(m_MaximumTimestep, "Maximum Allowed Timestep");
    transfer.Transfer(m_TimeScale, "m_TimeScale");
    transfer.Transfer(m_MaximumParticleTimestep, "Maximum Particle Timestep");
}

// The global time manager, or null while none exists: the one the installed
// lookup finds (the manager table's entry 7), else the one recorded with
// SetGlobalTimeManager.
TimeManager* GetTimeManager();
// Records a manager that is not in the manager table (a player without the
// object model, tests); null clears it.
void SetGlobalTimeManager(TimeManager* manager);
// The manager table lives above this module: the object model's time-manager
// class installs the lookup that reads it, and null removes it. Main thread.
using TimeManagerLookup = TimeManager* (*)();
void SetTimeManagerLookup(TimeManagerLookup lookup);
