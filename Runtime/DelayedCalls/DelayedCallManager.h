#pragma once

#include <cstdint>
#include <map>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/StandInClasses.h"

// The base the manager table's classes share. The manager module owns the real
// one; until its GlobalGameManager exists, the registry's class stands in.
using DelayedCallManagerBase = ObjectStandIns::GlobalGameManager;

// Returns 1 when the clean-up may run after a non-repeating call; any other
// value means the callback kept the user data.
using DelayedCallback = int32_t (*)(Object* object, void* userData);
using DelayedCallCleanup = void (*)(void* userData);
// Non-zero (bit 0 for HasDelayedCall) when the entry's user data matches.
using DelayedCallMatch = int32_t (*)(void* userData, void* matchData);

// Mode flags of a delayed call: the phases it may run in and its clock.
enum DelayedCallMode : int32_t
{
    kRunFixedFrameRate = 1,      // fixed-step clock; the fixed-step phase
    kRunDynamicFrameRate = 2,    // frame clock; after script Update and LateUpdate
    kRunStartupFrame = 4,        // before the fixed-step loop
    kWaitForNextFrame = 8,       // not before the next frame count
    kAfterLoadingCompleted = 16, // when a scene load completes
    kEndOfFrame = 32,            // after rendering
    kCanRunOnShutdown = 64,      // also run by ClearAll
};

// The clocks the calls are timed on. The player reads the time manager; tests
// install a clock they step by hand.
class DelayedCallClock
{
public:
    virtual ~DelayedCallClock() = default;
    virtual double GetFixedTime() const;
    virtual double GetFrameTime() const;
    // The fixed-step clock while the fixed-step phase runs, else the frame clock.
    virtual double GetActiveTime() const;
    virtual int32_t GetFrameCount() const;
};

// The installed clock or the time manager's; null restores the latter.
const DelayedCallClock& GetDelayedCallClock();
void SetDelayedCallClock(const DelayedCallClock* clock);

// Runs callbacks at a later time or frame on behalf of an object named by its
// instance identifier; a call whose object is gone at its due time is dropped
// and only its clean-up runs. Main thread only, no lock. Callbacks may schedule
// and cancel calls freely: the walk keeps its next position valid and calls
// scheduled during an update wait for a later one.
class DelayedCallManager : public DelayedCallManagerBase
{
    KORVA_DECLARE_OBJECT_CLASS(DelayedCallManager, DelayedCallManagerBase)

public:
    static constexpr int32_t kClassID = ClassID::kDelayedCallManager;
    static constexpr int32_t kManagerTableIndex = 8;

    DelayedCallManager(MemoryLabel label, ObjectCreationMode mode);
    // Frees the table without running anything.
    ~DelayedCallManager() override;

    // ClearAll, then the base's step.
    void CleanupBeforeDestroy() override;

    // Due time = delay + the clock the mode names (fixed with bit 0, frame with
    // bit 1, the smaller of both with both, the active clock with neither);
    // inserted after every entry with the same due time.
    void CallDelayed(DelayedCallback callback, InstanceID object, void* userData, DelayedCallCleanup cleanup, int32_t mode, float delay,
                     float repeatRate);
    // Removes every entry of the object with the callback (and, with a match
    // function, whose user data matches), calling its clean-up; never the callback.
    void CancelCallDelayed(InstanceID object, DelayedCallback callback, DelayedCallMatch match, void* matchData);
    void CancelCallDelayedByTwoCallbacks(InstanceID object, DelayedCallback callbackA, DelayedCallback callbackB);
    bool HasDelayedCall(InstanceID object, DelayedCallback callback, DelayedCallMatch match, void* matchData) const;

    // Runs every due call whose mode shares a bit with the mask.
    void Update(int32_t modeMask);
    // Runs the calls marked for shutdown whose object still exists, calls every
    // clean-up and empties the table. It works on the table as it was: calls
    // scheduled by those callbacks only get their clean-up.
    void ClearAll();

    size_t GetCallCount() const { return m_Calls.size(); }

private:
    struct DelayedCall
    {
        double dueTime;
        int32_t frame;
        float repeatRate;
        bool repeat;
        void* userData;
        DelayedCallback callback;
        DelayedCallCleanup cleanup;
        InstanceID object;
        int32_t mode;
        int32_t timeStamp;
    };
    using CallTable =
        std::multimap<double, DelayedCall, std::less<double>, stl_allocator<std::pair<const double, DelayedCall>, MemLabel::BaseObject>>;

    template <class Predicate> void CancelMatching(Predicate predicate);
    // Erases the entry, first moving the next position past it.
    void RemoveCall(CallTable::iterator entry);

    CallTable m_Calls;
    CallTable::iterator m_NextPosition;
    int32_t m_UpdateCounter;
};

// The manager of table entry 8, or null when the entry is empty or holds an
// object of another class.
DelayedCallManager* GetDelayedCallManagerPtr();
DelayedCallManager& GetDelayedCallManager();
