/*
 * Keeps scheduled callbacks in a multimap sorted by due time and runs the due ones from Update.
 * CallDelayed stamps each entry with the current update number, which lets Update pass over
 * entries made while it runs. Callbacks may change the table in the middle of that walk, so its
 * position lives in m_NextPosition and single entries are erased through RemoveCall, which keeps
 * it valid. Cancelling and ClearAll take entries out of the live table before running foreign
 * code.
 */
#include "Runtime/DelayedCalls/DelayedCallManager.h"

#include <algorithm>
#include <utility>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Logging/Assert.h"
#include "Runtime/ManagerTable/ManagerContext.h"
#include "Runtime/Time/TimeManager.h"

namespace
{
const DelayedCallClock s_TimeManagerClock;
// Not owned: an installed clock must outlive its use here or be replaced first.
const DelayedCallClock* s_InstalledClock = nullptr;
} // namespace

// Without a time manager the clocks read zero, so a call scheduled then is due at its delay alone.
double DelayedCallClock::GetFixedTime() const
{
    const TimeManager* time = GetTimeManager();
    return time != nullptr ? time->GetFixedTime() : 0.0;
}

double DelayedCallClock::GetFrameTime() const
{
    const TimeManager* time = GetTimeManager();
    return time != nullptr ? time->GetFrameTime() : 0.0;
}

double DelayedCallClock::GetActiveTime() const
{
    const TimeManager* time = GetTimeManager();
    return time != nullptr ? time->GetCurTime() : 0.0;
}

int32_t DelayedCallClock::GetFrameCount() const
{
    const TimeManager* time = GetTimeManager();
    return time != nullptr ? time->GetFrameCount() : 0;
}

const DelayedCallClock& GetDelayedCallClock()
{
    return s_InstalledClock != nullptr ? *s_InstalledClock : s_TimeManagerClock;
}

void SetDelayedCallClock(const DelayedCallClock* clock)
{
    s_InstalledClock = clock;
}

KORVA_IMPLEMENT_OBJECT_CLASS(DelayedCallManager)

DelayedCallManager::DelayedCallManager(MemoryLabel label, ObjectCreationMode mode)
    : DelayedCallManagerBase(label, mode), m_NextPosition(m_Calls.end()), m_UpdateCounter(0)
{
}

DelayedCallManager::~DelayedCallManager() = default;

// Must happen while the manager is still whole, because ClearAll runs callbacks and clean-ups that
// may call back into it; the destructor runs none.
void DelayedCallManager::CleanupBeforeDestroy()
{
    ClearAll();
    Super::CleanupBeforeDestroy();
}

void DelayedCallManager::CallDelayed(DelayedCallback callback, InstanceID object, void* userData, DelayedCallCleanup cleanup, int32_t mode,
                                     float delay, float repeatRate)
{
    KORVA_ASSERT_MAIN_THREAD();
    const DelayedCallClock& clock = GetDelayedCallClock();
    double baseTime;
    // With both flags the earlier clock counts: fixed time 1.5, frame time 1.75 and delay 0.5 give
    // a due time of 2.0.
    if ((mode & kRunDynamicFrameRate) != 0)
        baseTime = (mode & kRunFixedFrameRate) != 0 ? std::min(clock.GetFixedTime(), clock.GetFrameTime()) : clock.GetFrameTime();
    else if ((mode & kRunFixedFrameRate) != 0)
        baseTime = clock.GetFixedTime();
    else
        baseTime = clock.GetActiveTime();

    DelayedCall call;
    call.dueTime = static_cast<double>(delay) + baseTime;
    // -1 lies below any frame count, so the frame test in Update never holds such a call back.
    call.frame = (mode & kWaitForNextFrame) != 0 ? clock.GetFrameCount() + 1 : -1;
    call.repeatRate = repeatRate;
    call.repeat = repeatRate != 0.0f;
    call.userData = userData;
    call.callback = callback;
    call.cleanup = cleanup;
    call.object = object;
    call.mode = mode;
    // A call made between updates 7 and 8 carries 7 and may run in update 8; one made during
    // update 8 carries 8 and waits for update 9.
    call.timeStamp = m_UpdateCounter;
    // A multimap inserts after the entries with an equal key.
    m_Calls.emplace(call.dueTime, call);
}

void DelayedCallManager::RemoveCall(CallTable::iterator entry)
{
    // Has to come before the erase, which invalidates iterators to this entry. Outside an update
    // the position is end(), which equals no entry.
    if (entry == m_NextPosition)
        ++m_NextPosition;
    m_Calls.erase(entry);
}

template <class Predicate> void DelayedCallManager::CancelMatching(Predicate predicate)
{
    // Every match leaves the table before any clean-up runs, so clean-ups that
    // schedule or cancel calls never meet a half-walked table.
    struct PendingCleanup
    {
        DelayedCallCleanup cleanup;
        void* userData;
    };
    dynamic_array<PendingCleanup> cleanups(MemLabel::TempAlloc);
    for (CallTable::iterator it = m_Calls.begin(); it != m_Calls.end();)
    {
        CallTable::iterator next = std::next(it);
        if (predicate(it->second))
        {
            if (it->second.cleanup != nullptr)
                cleanups.push_back(PendingCleanup{it->second.cleanup, it->second.userData});
            // Cancelling may happen inside a callback run by Update, so the walk's position must
            // be kept up here too.
            RemoveCall(it);
        }
        it = next;
    }
    for (const PendingCleanup& pending : cleanups)
        pending.cleanup(pending.userData);
}

void DelayedCallManager::CancelCallDelayed(InstanceID object, DelayedCallback callback, DelayedCallMatch match, void* matchData)
{
    KORVA_ASSERT_MAIN_THREAD();
    CancelMatching(
        [&](const DelayedCall& call)
        { return call.object == object && call.callback == callback && (match == nullptr || match(call.userData, matchData) != 0); });
}

void DelayedCallManager::CancelCallDelayedByTwoCallbacks(InstanceID object, DelayedCallback callbackA, DelayedCallback callbackB)
{
    KORVA_ASSERT_MAIN_THREAD();
    CancelMatching([&](const DelayedCall& call)
                   { return call.object == object && (call.callback == callbackA || call.callback == callbackB); });
}

// Update takes a non-repeating call out before running it, so its own callback no longer finds it
// here; a repeating call is found through its next repetition.
bool DelayedCallManager::HasDelayedCall(InstanceID object, DelayedCallback callback, DelayedCallMatch match, void* matchData) const
{
    KORVA_ASSERT_MAIN_THREAD();
    for (const auto& entry : m_Calls)
    {
        const DelayedCall& call = entry.second;
        if (call.object == object && call.callback == callback && (match == nullptr || (match(call.userData, matchData) & 1) != 0))
            return true;
    }
    return false;
}

void DelayedCallManager::Update(int32_t modeMask)
{
    KORVA_ASSERT_MAIN_THREAD();
    const DelayedCallClock& clock = GetDelayedCallClock();
    // Time and frame are read once, so the whole walk uses the same limits however long the
    // callbacks take.
    const double now = clock.GetActiveTime();
    const int32_t frame = clock.GetFrameCount();
    ++m_UpdateCounter;

    CallTable::iterator it = m_Calls.begin();
    // Entries are sorted by due time, so the first one still in the future ends the walk.
    while (it != m_Calls.end() && it->first <= now)
    {
        m_NextPosition = std::next(it);
        DelayedCall& call = it->second;
        // Skipped entries stay in the table and are looked at again by the next update.
        if ((call.mode & modeMask) == 0 || call.timeStamp == m_UpdateCounter || call.frame > frame)
        {
            it = m_NextPosition;
            continue;
        }

        Object* object = Object::IDToPointer(call.object);
        // A copy, because RemoveCall frees the entry before its callback and clean-up are used.
        const DelayedCall current = call;
        if (object != nullptr && current.repeat)
        {
            DelayedCall repeated = current;
            // Counts from the old due time, not from now, so repetitions do not drift. Due at 1.0
            // with rate 0.25 and now at 1.6, the call runs for 1.0, 1.25 and 1.5 and stays queued
            // for 1.75. The copy keeps its old stamp, so the stamp test does not stop this.
            repeated.dueTime += current.repeatRate;
            // Limits a call that waits for frames to one run per frame, even when it is behind.
            if ((current.mode & kWaitForNextFrame) != 0)
                repeated.frame = frame + 1;
            // Inserted before the callback runs, so the callback can cancel its own repetition. No
            // clean-up follows the callback, as the repetition still uses the user data.
            m_Calls.emplace(repeated.dueTime, repeated);
            // The copy may sit right behind the old entry; taking the successor
            // again lets a repetition that is still due run in this update.
            m_NextPosition = std::next(it);
            RemoveCall(it);
            current.callback(object, current.userData);
        }
        else if (object != nullptr)
        {
            // Removed first, so a cancel from within the callback cannot find the entry and clean
            // up the same user data a second time.
            RemoveCall(it);
            const int32_t result = current.callback(object, current.userData);
            if (current.cleanup != nullptr && result == 1)
                current.cleanup(current.userData);
        }
        else
        {
            // Repeating calls end here too, since no repetition was inserted.
            RemoveCall(it);
            if (current.cleanup != nullptr)
                current.cleanup(current.userData);
        }
        it = m_NextPosition;
    }
    m_NextPosition = m_Calls.end();
}

void DelayedCallManager::ClearAll()
{
    KORVA_ASSERT_MAIN_THREAD();
    // The walk runs on the table as it was, moved out, so that callbacks which
    // cancel or schedule calls touch only the (now empty) live table.
    CallTable calls(std::move(m_Calls));
    // A moved-from map has no specified content, and the old position may refer to the moved
    // table, so both are reset. If a callback of Update called this, its walk then ends.
    m_Calls.clear();
    m_NextPosition = m_Calls.end();
    for (auto& entry : calls)
    {
        const DelayedCall& call = entry.second;
        if ((call.mode & kCanRunOnShutdown) != 0)
        {
            if (Object* object = Object::IDToPointer(call.object))
                call.callback(object, call.userData);
        }
        // Runs whatever the callback returned, unlike in Update.
        if (call.cleanup != nullptr)
            call.cleanup(call.userData);
    }
    // What the callbacks scheduled meanwhile is not run, but its user data is
    // still handed to its clean-up.
    while (!m_Calls.empty())
    {
        CallTable late(std::move(m_Calls));
        m_Calls.clear();
        m_NextPosition = m_Calls.end();
        for (auto& entry : late)
        {
            if (entry.second.cleanup != nullptr)
                entry.second.cleanup(entry.second.userData);
        }
    }
}

DelayedCallManager* GetDelayedCallManagerPtr()
{
    Object* manager = GetManagerByIndex(DelayedCallManager::kManagerTableIndex);
    // The class check makes the cast below valid when the entry holds another kind of object.
    if (manager == nullptr || !manager->IsDerivedFrom(DelayedCallManager::GetClassRecordStatic()))
        return nullptr;
    return static_cast<DelayedCallManager*>(manager);
}

// For callers that know the manager is registered; the pointer form is the one that can answer
// null.
DelayedCallManager& GetDelayedCallManager()
{
    return *GetDelayedCallManagerPtr();
}
