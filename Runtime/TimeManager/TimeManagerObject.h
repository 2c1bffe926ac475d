#pragma once

#include <cstdint>

#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/StandInClasses.h"
#include "Runtime/Time/TimeManager.h"

// The base the manager table's classes share; the registry's class stands in
// until the manager module's GlobalGameManager exists.
using TimeManagerObjectBase = ObjectStandIns::GlobalGameManager;

// The time manager as the global manager object of class 5 ("TimeManager",
// manager-table entry 7): it carries the time manager, reads and writes its four
// stored settings and repairs them after loading. GetTimeManager finds it
// through the manager table once RegisterTimeManagerObjectClass ran. It reads
// the system's monotonic clock. Main thread only.
class TimeManagerObject : public TimeManagerObjectBase
{
    KORVA_DECLARE_OBJECT_CLASS(TimeManagerObject, TimeManagerObjectBase)

public:
    static constexpr int32_t kClassID = ClassID::kTimeManager;
    static constexpr int32_t kManagerTableIndex = 7;

    TimeManagerObject(MemoryLabel label, ObjectCreationMode mode);
    ~TimeManagerObject() override;

    void ResetToDefaults() override { m_Time.ResetToDefaults(); }
    void CheckConsistency() override { m_Time.CheckConsistency(); }
    // Repairs the settings first: managers read from the global managers file
    // are woken without a consistency pass, and a stored fixed timestep of 0
    // would otherwise make the fixed-step phase endless.
    void AwakeAfterLoad(AwakeFromLoadMode mode) override;

    template <class TransferFunction> void Transfer(TransferFunction& transfer) { m_Time.Transfer(transfer); }

    TimeManager& GetTime() { return m_Time; }
    const TimeManager& GetTime() const { return m_Time; }

private:
    TimeManager m_Time;
};

// The core layer's time manager cannot see the class list, so keeps its own copy.
static_assert(TimeManager::kClassID == ClassID::kTimeManager);

// Registers the class's transfers and lets GetTimeManager read the manager
// table; the reverse. Start-up and shutdown, main thread.
void RegisterTimeManagerObjectClass();
void UnregisterTimeManagerObjectClass();
