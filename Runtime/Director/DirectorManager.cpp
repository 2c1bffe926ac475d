/*
 * Advances the time of play records, prepares the playable graphs bound to them and calls their
 * players' callbacks, as steps of the player loop. A record is created, bound and started;
 * starting registers it at once or, while a phase runs, queues it. RunPhase first drains the
 * registration, release and delete queues, then prepares the phase's bindings in jobs and on the
 * main thread, and last calls the players. Started records and playables are freed through the
 * queues, so that a running phase does not lose what it is walking. The manager's constructor
 * makes the queues and the destructor frees them, so the queueing functions need a living manager.
 */
#include "Runtime/Director/DirectorManager.h"

#include <algorithm>
#include <new>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Callbacks/GlobalCallbacks.h"
#include "Runtime/Director/DirectorPlayer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Logging/Assert.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/PlayerLoopCallbacks.h"
#include "Runtime/Player/PlayerLoopSlots.h"
#include "Runtime/Scripting/ScriptingLayer.h"
#include "Runtime/Threads/AtomicStack.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Utilities/InitCleanupRegistry.h"

namespace
{
// Null before CreateDirectorManager and after DestroyDirectorManager. The frame steps test it and
// do nothing while it is null.
DirectorManager* s_DirectorManager = nullptr;

// The queues beside the manager: lock-free stacks of small items (label
// Director) whose first data word names a record or a playable.
AtomicStack* s_RegistrationQueue = nullptr;
// Records to be unregistered; the drain frees those that are also marked released.
AtomicStack* s_ReleaseQueue = nullptr;
AtomicStack* s_DeleteQueue = nullptr;
// Free handle records, and every record ever made, so that clean-up frees the
// ones playables took as well.
AtomicStack* s_HandleRecordFreeList = nullptr;
AtomicStack* s_AllHandleRecords = nullptr;

// A handle record with the link that keeps it on the list of all records.
struct TrackedHandleRecord
{
    // The record is itself a stack node, which the free list uses. One node cannot be linked into
    // two stacks at a time, hence the second node for the list of all records.
    PlayableHandleRecord record;
    AtomicNode tracking;
};

// The frame's deltas of time modes 0, 1 and 2, the fixed delta and the time
// scale, read on the main thread before the advance jobs run: the time
// manager is a main-thread object.
float s_ModeDeltas[3] = {0.0f, 0.0f, 0.0f};
float s_FixedDelta = 0.0f;
// Each advance step sets it before scheduling its jobs and waits for them before returning, so the
// jobs read a value that does not change under them.
float s_AdvanceTimeScale = 1.0f;

float CurrentTimeScale()
{
    const TimeManager* time = GetTimeManager();
    return time != nullptr ? time->GetTimeScale() : 1.0f;
}

void AdvanceFrameData(FrameData& frameData, float delta, float timeScale)
{
    frameData.m_Flags = 0;
    frameData.m_TimeScale = timeScale;
    frameData.m_UpdateId += 1;
    frameData.m_LastTime = frameData.m_Time;
    frameData.m_Time = frameData.m_Time + static_cast<double>(delta);
}

AtomicStack* MakeDirectorQueue()
{
    void* storage = KORVA_MALLOC_ALIGNED(MemLabel::Director, sizeof(AtomicStack), alignof(AtomicStack));
    return new (storage) AtomicStack();
}

// Frees the stack but not the items on it, so the destructor empties each queue first. The pointer
// is taken by reference to be nulled, which makes a second call do nothing.
void DestroyDirectorQueue(AtomicStack*& queue)
{
    if (queue == nullptr)
        return;
    queue->~AtomicStack();
    KORVA_FREE(MemLabel::Director, queue);
    queue = nullptr;
}

// Each push allocates a node of its own, and the node does not own the payload. A payload pushed
// twice is therefore visited twice.
void PushDirectorItem(AtomicStack& queue, void* payload)
{
    auto* item = KORVA_NEW(AtomicNode, MemLabel::Director);
    item->SetData(0, payload);
    queue.Push(item);
}

// Takes every queued item, oldest first, and frees it after the visit.
template <class Visit> void DrainDirectorQueue(AtomicStack* queue, Visit visit)
{
    if (queue == nullptr)
        return;
    // The whole chain is detached in one step. Whatever a visit pushes lands on the emptied stack
    // and waits for the next drain, so a drain ends even if its visits queue more work.
    AtomicNode* top = queue->PopAll();
    // The chain is newest first: reverse it so items are handled in the order queued.
    AtomicNode* oldest = nullptr;
    while (top != nullptr)
    {
        // Read before SetNext overwrites the link. Items queued as A, B, C arrive as C, B, A and
        // leave this loop as A, B, C.
        AtomicNode* next = top->Next();
        top->SetNext(oldest);
        oldest = top;
        top = next;
    }
    while (oldest != nullptr)
    {
        AtomicNode* next = oldest->Next();
        visit(oldest->GetData(0));
        KORVA_DELETE(oldest, MemLabel::Director);
        oldest = next;
    }
}

PlayableHandleRecord* MakeHandleRecord(uint32_t version)
{
    auto* tracked = KORVA_NEW(TrackedHandleRecord, MemLabel::Director);
    tracked->record.version = version;
    // The node lies inside the tracked record and not at its start, so the node carries the
    // address of the whole block for FreeAllHandleRecords. The caller gets the inner record, which
    // must not be deleted on its own.
    tracked->tracking.SetData(0, tracked);
    s_AllHandleRecords->Push(&tracked->tracking);
    return &tracked->record;
}

void FreeAllHandleRecords()
{
    if (s_AllHandleRecords == nullptr)
        return;
    AtomicNode* node = s_AllHandleRecords->PopAll();
    while (node != nullptr)
    {
        // Read first, since the node is part of the block the next statement frees. Records that
        // were handed out are freed here as well, so no handle may be used after this.
        AtomicNode* next = node->Next();
        KORVA_DELETE(static_cast<TrackedHandleRecord*>(node->GetData(0)), MemLabel::Director);
        node = next;
    }
}

void FreePlayRecord(DirectorPlayRecord* record)
{
    KORVA_DELETE(record, MemLabel::Director);
}

// OnDestroy runs while the playable is still whole, before any destructor starts.
void DeletePlayable(Playable* playable)
{
    playable->OnDestroy();
    KORVA_DELETE(playable, MemLabel::Director);
}

// Fills the gap with the last element, so the order of the list is not kept: removing the first of
// r1, r2, r3 leaves r3, r2. Only the first match goes, and the result tells whether there was one.
template <class T> bool RemoveBySwap(dynamic_array<T>& list, const T& value)
{
    for (size_t i = 0; i < list.size(); ++i)
    {
        if (list[i] != value)
            continue;
        list[i] = list.back();
        list.pop_back();
        return true;
    }
    return false;
}

void RemoveEntriesOfRecord(DirectorBindingList& list, const DirectorPlayRecord* record)
{
    for (size_t i = 0; i < list.size();)
    {
        if (list[i].record != record)
        {
            ++i;
            continue;
        }
        // The index stays where it is, because the element swapped in has not been looked at yet.
        // Removing A from A, B, A first gives A, B and then B; stepping on would leave the second
        // A behind.
        list[i] = list.back();
        list.pop_back();
    }
}

// ---- The frame steps ----

void DirectorPrepareStep()
{
    PlayableNodePool::Refill();
    // Unlike the fixed step, this one does not ask whether the world is playing.
    if (s_DirectorManager != nullptr)
        s_DirectorManager->AdvanceVariableStep();
}

void DirectorFixedStep()
{
    if (s_DirectorManager != nullptr && IsWorldPlayingThisFrame())
        s_DirectorManager->AdvanceFixedStep();
}

// A loop step is a function pointer that carries no phase number, so the phase is a template
// argument and each phase gets a function of its own.
template <int32_t Phase> void DirectorPhaseWhilePlaying()
{
    if (s_DirectorManager != nullptr && IsWorldPlayingThisFrame())
        s_DirectorManager->RunPhase(Phase);
}

// For phases that also run while the world is not playing. As RunPhase drains the queues first,
// released records and deleted playables are still freed then.
template <int32_t Phase> void DirectorPhaseAlways()
{
    if (s_DirectorManager != nullptr)
        s_DirectorManager->RunPhase(Phase);
}

void DirectorRenderPhase()
{
    // The order of the tests matters: the device is fetched only once IsGfxDevice has said there
    // is one. When any test fails, the phase's queue drains are skipped along with it.
    if (s_DirectorManager != nullptr && IsRenderingThisFrame() && IsGfxDevice() && GetGfxDevice().IsValidState())
        s_DirectorManager->RunPhase(6);
}

struct DirectorStepSlot
{
    int32_t slot;
    PlayerLoopStep step;
};
// The constructor installs from this table and the destructor removes by it, so a step added here
// is handled in both places.
constexpr DirectorStepSlot kDirectorStepSlots[] = {
    {PlayerLoopSlot::DirectorPrepare, &DirectorPrepareStep},         {PlayerLoopSlot::DirectorFixed, &DirectorFixedStep},
    {PlayerLoopSlot::DirectorPhase0, &DirectorPhaseWhilePlaying<0>}, {PlayerLoopSlot::DirectorPhase1, &DirectorPhaseWhilePlaying<1>},
    {PlayerLoopSlot::DirectorPhase2, &DirectorPhaseAlways<2>},       {PlayerLoopSlot::DirectorPhase3, &DirectorPhaseWhilePlaying<3>},
    {PlayerLoopSlot::DirectorPhase4, &DirectorPhaseWhilePlaying<4>}, {PlayerLoopSlot::DirectorPhase5, &DirectorPhaseAlways<5>},
    {PlayerLoopSlot::DirectorPhase6, &DirectorRenderPhase},
};
// Two advance steps and phases 0 to 6.
static_assert(sizeof(kDirectorStepSlots) / sizeof(kDirectorStepSlots[0]) == 9, "the director owns nine frame steps");

void DirectorExitPlayMode()
{
    if (s_DirectorManager != nullptr)
        s_DirectorManager->CleanupAtExitPlayMode();
}

// ---- Jobs ----

struct DirectorAdvanceJob
{
    // Points into the manager's own record list, so that list must not grow or shrink until the
    // jobs are synced.
    DirectorPlayRecord* const* records;
    bool fixed;
};

// Each index writes to its own record and otherwise only reads shared values, so the jobs need no
// lock.
void AdvanceRecordJob(void* userData, unsigned index)
{
    const auto& job = *static_cast<const DirectorAdvanceJob*>(userData);
    DirectorPlayRecord& record = *job.records[index];
    float delta = s_FixedDelta;
    // A time mode above 2 has no delta of its own and gets 0: the record's time stands still,
    // while its update id still goes up and its flags are cleared.
    if (!job.fixed)
        delta = record.m_TimeMode <= 2 ? s_ModeDeltas[record.m_TimeMode] : 0.0f;
    AdvanceFrameData(record.m_FrameData, delta, s_AdvanceTimeScale);
}

void PrepareBindingJob(void* userData, unsigned index)
{
    DirectorManager::PrepareBinding((*static_cast<DirectorBindingList*>(userData))[index]);
}

// The prepare walk of a bound graph: every playable reached through a
// positive weight product gets PrepareFrame, following playing inputs.
PlayableGraphVisitor PrepareGraph(Playable& root, const FrameData& frameData)
{
    // The visitor is returned for what the walk gathered: graphHash, by which a changed graph is
    // noticed, and allJobSafe, which decides between jobs and the main thread.
    PlayableGraphVisitor visitor;
    visitor.followPlayingInputs = true;
    PlayableGraphVisitor::Walk(visitor, &root, nullptr, 1.0f,
                               [&frameData](Playable& playable, Playable* parent) { playable.PrepareFrame(frameData, parent); });
    return visitor;
}

InitCleanupRegistration* s_DirectorRegistration = nullptr;
} // namespace

// ---- DirectorPlayRecord -----------------------------------------------------

DirectorPlayRecord* DirectorPlayRecord::Create(uint32_t timeMode)
{
    // The record belongs to the caller until it is given to Release, which is the way to free it.
    auto* record = KORVA_NEW(DirectorPlayRecord, MemLabel::Director);
    record->m_TimeMode = timeMode;
    return record;
}

// Players, ports, playables and graph hashes are parallel arrays: one binding has the same index
// in each, so all four must grow together. RegisterRecord copies them into entries, and a binding
// added after that is not picked up. A null playable or player is logged and leaves the record as
// it was.
void DirectorPlayRecord::Bind(DirectorPlayRecord& record, Playable* playable, DirectorPlayer* player, int32_t outputPort,
                              ScriptingObjectPtr playerData)
{
    if (playable == nullptr)
    {
        LogMessage("The playable you are trying to bind is null.", 0, "", __LINE__, kLogModeError);
        return;
    }
    if (player == nullptr)
    {
        LogMessage("The player you are trying to bind is null.", 0, "", __LINE__, kLogModeError);
        return;
    }
    record.m_Players.push_back(player);
    // A negative port means the last output: with 3 outputs it becomes 2.
    record.m_OutputPorts.push_back(outputPort < 0 ? playable->GetOutputCount() - 1 : outputPort);
    record.m_Playables.push_back(playable);
    record.m_FrameData.m_UpdateId = 0;
    // A record holds one player data handle, not one per binding. Each Bind frees the former
    // handle, and a null playerData leaves the record without one.
    if (record.m_PlayerDataHandle != kNoScriptingGCHandle)
        scripting_gchandle_free(record.m_PlayerDataHandle);
    record.m_PlayerDataHandle = playerData != nullptr ? scripting_gchandle_new(playerData) : kNoScriptingGCHandle;

    // The graph is prepared once right here, on the calling thread. Storing its hash means the
    // first phase run reports a change only if the graph has been altered since.
    const PlayableGraphVisitor visitor = PrepareGraph(*playable, record.m_FrameData);
    record.m_AllJobSafe = visitor.allJobSafe;
    record.m_GraphHashes.push_back(visitor.graphHash);
}

void DirectorPlayRecord::Start(DirectorPlayRecord& record)
{
    if (record.m_Started)
        return;
    record.m_FrameData.m_PlayerData =
        record.m_PlayerDataHandle != kNoScriptingGCHandle ? scripting_gchandle_get_target(record.m_PlayerDataHandle) : nullptr;
    // A manual record is not registered, so the frame steps do not advance it. It still counts as
    // started, and Release then sends it through the queue, where unregistering finds nothing and
    // the record is freed.
    if (record.m_TimeMode != kTimeModeManual)
        GetDirectorManager().RegisterOrQueue(record);
    record.m_Started = true;
}

void DirectorPlayRecord::Release(DirectorPlayRecord& record)
{
    // Set before the record is queued, because the drain frees only records that carry this mark.
    record.m_Released = true;
    if (record.m_PlayerDataHandle != kNoScriptingGCHandle)
    {
        scripting_gchandle_free(record.m_PlayerDataHandle);
        record.m_PlayerDataHandle = kNoScriptingGCHandle;
    }
    // A started record may still be named by the phase lists or the registration queue, so it
    // cannot be freed on the spot.
    if (record.m_Started)
    {
        DirectorManager::QueueRecordForRelease(record);
        record.m_Started = false;
        return;
    }
    // Never registered nor queued: nothing else will free it.
    FreePlayRecord(&record);
}

// Ignored once the record has started: its entries are filed under the phase, and UnregisterRecord
// searches only that phase's preparation lists. A later change would leave entries behind that
// point at a freed record.
void DirectorPlayRecord::SetUpdatePhase(DirectorPlayRecord& record, uint32_t phase)
{
    if (!record.m_Started && record.m_UpdatePhase != phase)
        record.m_UpdatePhase = phase;
}

// ---- DirectorManager --------------------------------------------------------

DirectorManager::DirectorManager()
{
    for (int32_t phase = 0; phase < kPhaseCount; ++phase)
    {
        m_JobSafeBindings[phase] = DirectorBindingList(MemLabel::Director);
        m_MainThreadBindings[phase] = DirectorBindingList(MemLabel::Director);
    }
    PlayerLoopCallbacks& loop = GetPlayerLoopCallbacks();
    for (const DirectorStepSlot& slot : kDirectorStepSlots)
        loop.steps[slot.slot] = slot.step;
    GetGlobalCallbacks().exitPlayMode.Register(&DirectorExitPlayMode);
    PlayableNodePool::Create();
    s_ReleaseQueue = MakeDirectorQueue();
    s_RegistrationQueue = MakeDirectorQueue();
    s_DeleteQueue = MakeDirectorQueue();
    s_HandleRecordFreeList = MakeDirectorQueue();
    s_AllHandleRecords = MakeDirectorQueue();
    // Needs both handle stacks in place: MakeHandleRecord puts each record on the list of all
    // records, and the result then goes on the free list.
    for (int32_t i = 0; i < kPreallocatedHandleRecords; ++i)
        s_HandleRecordFreeList->Push(MakeHandleRecord(kPreallocatedHandleVersion));
    m_InPhase = false;
}

DirectorManager::~DirectorManager()
{
    // Runs first, while the queues and the binding lists it removes entries from still exist.
    ProcessReleaseQueue();
    PlayableNodePool::Destroy();
    // Items still queued are not carried out, only freed.
    DrainDirectorQueue(s_RegistrationQueue, [](void*) {});
    DrainDirectorQueue(s_DeleteQueue, [](void*) {});
    DestroyDirectorQueue(s_ReleaseQueue);
    DestroyDirectorQueue(s_RegistrationQueue);
    DestroyDirectorQueue(s_DeleteQueue);
    // Only unlinks the nodes. They are the handle records themselves, which FreeAllHandleRecords
    // deletes, so draining this list like the other queues would free them twice.
    s_HandleRecordFreeList->PopAll();
    DestroyDirectorQueue(s_HandleRecordFreeList);
    FreeAllHandleRecords();
    DestroyDirectorQueue(s_AllHandleRecords);
    GetGlobalCallbacks().exitPlayMode.Unregister(&DirectorExitPlayMode);
    PlayerLoopCallbacks& loop = GetPlayerLoopCallbacks();
    // A slot is cleared only if it still holds the director's step, so one that was given to
    // something else in the meantime is left alone.
    for (const DirectorStepSlot& slot : kDirectorStepSlots)
        if (loop.steps[slot.slot] == slot.step)
            loop.steps[slot.slot] = nullptr;
}

// Searches every phase, since a playable bound in one phase must also be noticed when a record of
// another phase binds it. The cost grows with the number of registered bindings.
bool DirectorManager::IsPlayableBoundByRegisteredRecord(const Playable* playable) const
{
    for (int32_t phase = 0; phase < kPhaseCount; ++phase)
    {
        for (const DirectorBindingList* list : {&m_JobSafeBindings[phase], &m_MainThreadBindings[phase]})
            for (const DirectorBindingEntry& entry : *list)
                if (entry.playable == playable)
                    return true;
    }
    return false;
}

void DirectorManager::RegisterRecord(DirectorPlayRecord& record)
{
    KORVA_ASSERT(record.m_UpdatePhase < static_cast<uint32_t>(kPhaseCount));
    // Phase 0 goes with the fixed step and every other phase with the variable one, so the phase
    // also decides which delta advances the record.
    if (record.m_UpdatePhase != 0)
        m_VariableStepRecords.push_back(&record);
    else
        m_FixedStepRecords.push_back(&record);
    const int32_t phase = static_cast<int32_t>(record.m_UpdatePhase);
    for (size_t j = 0; j < record.m_Playables.size(); ++j)
    {
        // The entry is copied into each list it joins. PrepareBinding updates the graph hash in
        // the preparation list's copy; the copies given to player callbacks keep the hash from
        // binding time.
        const DirectorBindingEntry entry{&record, record.m_Players[j], record.m_OutputPorts[j], record.m_Playables[j],
                                         record.m_GraphHashes[j]};
        // Two records sharing their playable would prepare it in two jobs at
        // once: both go to the main thread.
        if (IsPlayableBoundByRegisteredRecord(entry.playable))
        {
            // If a job-safe entry in phase 1 already binds the playable and a phase 3 record now
            // binds it too, the first moves to phase 1's main-thread list and the new one joins
            // phase 3's. Unregistering one of them later does not move the other back.
            for (int32_t other = 0; other < kPhaseCount; ++other)
            {
                DirectorBindingList& jobSafe = m_JobSafeBindings[other];
                for (size_t i = 0; i < jobSafe.size();)
                {
                    if (jobSafe[i].playable != entry.playable)
                    {
                        ++i;
                        continue;
                    }
                    // Copied out before the swap below overwrites it. The index then stays, so
                    // that the element moved in is tested as well.
                    m_MainThreadBindings[other].push_back(jobSafe[i]);
                    jobSafe[i] = jobSafe.back();
                    jobSafe.pop_back();
                }
            }
            m_MainThreadBindings[phase].push_back(entry);
        }
        else if (record.m_AllJobSafe)
        {
            m_JobSafeBindings[phase].push_back(entry);
        }
        else
        {
            m_MainThreadBindings[phase].push_back(entry);
        }

        DirectorPlayerCallbackList callbacks(MemLabel::TempAlloc);
        entry.player->GetPlayerLoopCallback(callbacks);
        for (const DirectorPlayerCallback& callback : callbacks)
        {
            // The phase comes from the player and is used as an array index, so one out of range
            // is dropped.
            if (callback.phase < 0 || callback.phase >= kPhaseCount)
                continue;
            std::vector<CallbackElement>& elements = m_PlayerCallbacks[callback.phase];
            // Each phase has one element per distinct function. Three bindings whose players name
            // the same function share an element, and that function is called once with all three
            // entries.
            auto element = std::find_if(elements.begin(), elements.end(),
                                        [&](const CallbackElement& candidate) { return candidate.function == callback.function; });
            if (element == elements.end())
            {
                elements.push_back({callback.function, DirectorBindingList(MemLabel::Director)});
                // Found anew, as push_back may move the elements and leave the old iterator
                // dangling.
                element = elements.end() - 1;
            }
            element->entries.push_back(entry);
        }
    }
}

// During a phase the jobs and the main thread walk the binding lists, and adding to them could
// move their storage. A queued record joins at the start of the next RunPhase, whichever phase
// that is.
void DirectorManager::RegisterOrQueue(DirectorPlayRecord& record)
{
    if (m_InPhase)
        PushDirectorItem(*s_RegistrationQueue, &record);
    else
        RegisterRecord(record);
}

void DirectorManager::UnregisterRecord(DirectorPlayRecord& record)
{
    const bool variable = RemoveBySwap(m_VariableStepRecords, &record);
    const bool fixed = RemoveBySwap(m_FixedStepRecords, &record);
    // In neither list means not registered, as with a manual record or a second call, so there are
    // no entries to look for.
    if (!variable && !fixed)
        return;
    const int32_t phase = static_cast<int32_t>(record.m_UpdatePhase);
    RemoveEntriesOfRecord(m_JobSafeBindings[phase], &record);
    RemoveEntriesOfRecord(m_MainThreadBindings[phase], &record);
    // An element whose entries are all gone stays in the list, so its function is still called,
    // with an empty list.
    for (std::vector<CallbackElement>& elements : m_PlayerCallbacks)
        for (CallbackElement& element : elements)
            RemoveEntriesOfRecord(element.entries, &record);
}

void DirectorManager::ForgetPlayer(DirectorPlayer& player)
{
    // Matches are collected first, because UnregisterRecord swaps elements about in the very list
    // being searched. The records are only unregistered here, not freed.
    dynamic_array<DirectorPlayRecord*> forgotten(MemLabel::TempAlloc);
    for (DirectorPlayRecord* record : m_VariableStepRecords)
        if (record->m_Players.size() == 1 && record->m_Players[0] == &player)
            forgotten.push_back(record);
    for (DirectorPlayRecord* record : forgotten)
        UnregisterRecord(*record);
}

// Reads the time scale at the moment of the call, where the advance jobs use the copy taken before
// they were scheduled.
void DirectorManager::AdvanceRecordTime(DirectorPlayRecord& record, float delta)
{
    AdvanceFrameData(record.m_FrameData, delta, CurrentTimeScale());
}

void DirectorManager::AdvanceVariableStep()
{
    if (m_VariableStepRecords.empty())
        return;
    const TimeManager* time = GetTimeManager();
    const float scaled = time != nullptr ? time->GetDeltaTime() : 0.0f;
    // Modes 0 and 1 share the scaled delta and mode 2 takes the unscaled one. Without a time
    // manager all are 0, so the times stand still.
    s_ModeDeltas[0] = scaled;
    s_ModeDeltas[1] = scaled;
    s_ModeDeltas[2] = time != nullptr ? static_cast<float>(time->GetUnscaledDeltaTime()) : 0.0f;
    s_AdvanceTimeScale = CurrentTimeScale();
    DirectorAdvanceJob job{m_VariableStepRecords.data(), false};
    JobFence fence;
    ScheduleJobForEach(fence, &AdvanceRecordJob, &job, static_cast<int32_t>(m_VariableStepRecords.size()), nullptr, kJobFlagReady);
    // The job data is on this stack frame and points into the record list, so the wait must come
    // before the return.
    SyncFence(fence);
}

void DirectorManager::AdvanceFixedStep()
{
    if (m_FixedStepRecords.empty())
        return;
    const TimeManager* time = GetTimeManager();
    s_FixedDelta = time != nullptr ? time->GetFixedDeltaTime() : 0.0f;
    s_AdvanceTimeScale = CurrentTimeScale();
    // With the fixed flag set the jobs use the fixed delta for each record, whatever its time
    // mode.
    DirectorAdvanceJob job{m_FixedStepRecords.data(), true};
    JobFence fence;
    ScheduleJobForEach(fence, &AdvanceRecordJob, &job, static_cast<int32_t>(m_FixedStepRecords.size()), nullptr, kJobFlagReady);
    SyncFence(fence);
}

void DirectorManager::ProcessRegistrationQueue()
{
    DrainDirectorQueue(s_RegistrationQueue, [this](void* record) { RegisterRecord(*static_cast<DirectorPlayRecord*>(record)); });
}

void DirectorManager::ProcessReleaseQueue()
{
    DrainDirectorQueue(s_ReleaseQueue,
                       [this](void* payload)
                       {
                           auto* record = static_cast<DirectorPlayRecord*>(payload);
                           // The lists hold plain pointers, so the record leaves them before it
                           // may be freed. A record queued without the released mark is only
                           // unregistered and stays with its owner.
                           UnregisterRecord(*record);
                           if (record->m_Released)
                               FreePlayRecord(record);
                       });
}

void DirectorManager::DeleteQueuedPlayables()
{
    DrainDirectorQueue(s_DeleteQueue, [](void* playable) { DeletePlayable(static_cast<Playable*>(playable)); });
}

// Prepares all of the phase's bindings, then calls its players.
void DirectorManager::RunPhase(int32_t phase)
{
    KORVA_ASSERT(phase >= 0 && phase < kPhaseCount);
    // The order of the drains matters. A record started and released during one phase sits in both
    // queues: it is registered here and then unregistered and freed, where the reverse order would
    // register a freed record. Playables go last, once the entries of released records no longer
    // name them.
    ProcessRegistrationQueue();
    ProcessReleaseQueue();
    DeleteQueuedPlayables();
    // Set after the drains, whose registrations have to take effect at once. From here on a
    // started record is queued.
    m_InPhase = true;
    DirectorBindingList& jobSafe = m_JobSafeBindings[phase];
    JobFence fence;
    if (!jobSafe.empty())
        ScheduleJobForEach(fence, &PrepareBindingJob, &jobSafe, static_cast<int32_t>(jobSafe.size()), nullptr, kJobFlagReady);
    // Runs alongside the jobs. That works because a playable bound more than once has all its
    // entries in the main-thread lists, so no job is preparing it at the same time.
    for (DirectorBindingEntry& entry : m_MainThreadBindings[phase])
        PrepareBinding(entry);
    // Players' callbacks must find every graph prepared, those handled in jobs included.
    SyncFence(fence);
    // A callback may register records (queued meanwhile) but not add elements
    // to this phase's list, so the references stay valid.
    std::vector<CallbackElement>& elements = m_PlayerCallbacks[phase];
    for (size_t i = 0; i < elements.size(); ++i)
        elements[i].function(elements[i].entries);
    m_InPhase = false;
}

// Runs on a worker for job-safe bindings, so the player's SourcePlayableChanged can be called
// there too. An unchanged hash means the player is not told anything.
void DirectorManager::PrepareBinding(DirectorBindingEntry& entry)
{
    FrameData& frameData = entry.record->m_FrameData;
    const PlayableGraphVisitor visitor = PrepareGraph(*entry.playable, frameData);
    if (visitor.graphHash == entry.graphHash)
        return;
    // Set before the call, since the player receives this frame data.
    frameData.m_Flags |= FrameData::kGraphChanged;
    entry.player->SourcePlayableChanged(frameData, entry.playable, entry.outputPort);
    // Stored so that one change is reported once; the next run compares with the new hash.
    entry.graphHash = visitor.graphHash;
}

// The playable stays alive until the delete queue is next drained, by a RunPhase or on leaving
// play mode.
void DirectorManager::QueuePlayableForDelete(Playable& playable)
{
    KORVA_ASSERT(s_DeleteQueue != nullptr);
    PushDirectorItem(*s_DeleteQueue, &playable);
}

void DirectorManager::QueueRecordForRelease(DirectorPlayRecord& record)
{
    KORVA_ASSERT(s_ReleaseQueue != nullptr);
    PushDirectorItem(*s_ReleaseQueue, &record);
}

void DirectorManager::CleanupAtExitPlayMode()
{
    ProcessReleaseQueue();
    DeleteQueuedPlayables();
    // The map holds indices into the callback list, so the two are cleared together. An index
    // obtained earlier means nothing afterwards.
    m_ScriptClassMap.clear();
    m_ScriptCallbacks.clear();
}

int16_t DirectorManager::GetScriptCallbacksIndex(ScriptingClassPtr klass)
{
    // The position of a name is its slot in the methods array, so readers of that array depend on
    // this order.
    static constexpr const char* kNames[kScriptCallbackCount] = {"PrepareFrame", "ProcessFrame", "OnSetTime", "OnSetPlayState",
                                                                 "OnDestroy"};
    if (klass == nullptr)
        return Playable::kNoCallbacks;
    if (auto found = m_ScriptClassMap.find(klass); found != m_ScriptClassMap.end())
        return found->second;
    ScriptingClassPtr root = klass;
    while (ScriptingClassPtr parent = scripting_class_get_parent(root))
        root = parent;
    // A generic class instance is keyed by the first class below it that is none.
    ScriptingClassPtr key = klass;
    while (key != root && scripting_class_is_inflated(key))
        key = scripting_class_get_parent(key);
    // Looked up again because the key can differ from the class asked for. Results are stored
    // under the key, so a generic instance makes this climb on each call.
    if (auto found = m_ScriptClassMap.find(key); found != m_ScriptClassMap.end())
        return found->second;

    ScriptCallbacks callbacks{};
    bool any = false;
    for (int32_t slot = 0; slot < kScriptCallbackCount; ++slot)
    {
        callbacks.methods[slot] = key != root ? FindMethodByNameInClassChain(kNames[slot], key, root) : nullptr;
        any = any || callbacks.methods[slot] != nullptr;
    }
    if (!any)
    {
        // The lack of callbacks is remembered too, which spares the next query for this class the
        // five method searches.
        m_ScriptClassMap[key] = Playable::kNoCallbacks;
        return Playable::kNoCallbacks;
    }
    m_ScriptCallbacks.push_back(callbacks);
    // Taken after the push, so indices start at 1: the first class with callbacks gets 1 and sits
    // at position 0.
    const auto index = static_cast<int16_t>(m_ScriptCallbacks.size());
    m_ScriptClassMap[key] = index;
    return index;
}

// Takes the index counted from 1 that GetScriptCallbacksIndex returns; kNoCallbacks must be sorted
// out by the caller. The pointer leads into the manager's list and must not be kept past
// CleanupAtExitPlayMode.
const ScriptingMethodPtr* DirectorManager::GetScriptCallbacks(int16_t index) const
{
    KORVA_ASSERT(index >= 1 && static_cast<size_t>(index) <= m_ScriptCallbacks.size());
    return m_ScriptCallbacks[static_cast<size_t>(index - 1)].methods;
}

PlayableHandleRecord* DirectorManager::AcquireHandleRecord()
{
    KORVA_ASSERT(s_HandleRecordFreeList != nullptr);
    // The free list's nodes are the records themselves, hence the cast. A reused record keeps the
    // version it carries, while a new one starts at kNewHandleVersion.
    if (AtomicNode* free = s_HandleRecordFreeList->Pop())
        return static_cast<PlayableHandleRecord*>(free);
    return MakeHandleRecord(kNewHandleVersion);
}

// Counts entries per callback function, so a binding whose player names two functions for the
// phase counts twice.
int32_t DirectorManager::GetCallbackEntryCount(int32_t phase) const
{
    int32_t count = 0;
    for (const CallbackElement& element : m_PlayerCallbacks[phase])
        count += static_cast<int32_t>(element.entries.size());
    return count;
}

DirectorManager* GetDirectorManagerPtr()
{
    return s_DirectorManager;
}

DirectorManager& GetDirectorManager()
{
    KORVA_ASSERT(s_DirectorManager != nullptr);
    return *s_DirectorManager;
}

void CreateDirectorManager(void*)
{
    if (s_DirectorManager != nullptr)
        return;
    s_DirectorManager = KORVA_NEW(DirectorManager, MemLabel::Director);
}

void DestroyDirectorManager(void*)
{
    if (s_DirectorManager == nullptr)
        return;
    // The pointer is cleared only after the destructor has run, so code reached from the
    // destructor still finds the manager.
    KORVA_DELETE(s_DirectorManager, MemLabel::Director);
    s_DirectorManager = nullptr;
}

void RegisterDirectorManagerCreation()
{
    if (s_DirectorRegistration != nullptr)
        return;
    // A function-local static is built on the first call, so the registration happens when this
    // function is called and not during static initialisation.
    static InitCleanupRegistration s_Registration(&CreateDirectorManager, &DestroyDirectorManager, 0);
    s_DirectorRegistration = &s_Registration;
}
