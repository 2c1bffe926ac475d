#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Director/Playable.h"
#include "Runtime/Objects/ScriptingBridge.h"
#include "Runtime/Scripting/ScriptingTypes.h"

class AtomicStack;
class DirectorPlayer;
struct DirectorPlayRecord;

// One bound playable of a registered record, as the phase lists hold it.
struct DirectorBindingEntry
{
    DirectorPlayRecord* record;
    DirectorPlayer* player;
    int32_t outputPort;
    Playable* playable;
    uint64_t graphHash;
};

using DirectorBindingList = dynamic_array<DirectorBindingEntry>;
// A player's per-phase callback: called once per phase with every entry whose
// player registered the same function.
using DirectorPlayerCallbackFunction = void (*)(DirectorBindingList& entries);

struct DirectorPlayerCallback
{
    DirectorPlayerCallbackFunction function;
    int32_t phase;
};
using DirectorPlayerCallbackList = dynamic_array<DirectorPlayerCallback>;

// The state of one played graph (label Director). A record made by
// DirectorPlayer::Play holds one binding; the four binding arrays are
// parallel. The time advance writes m_FrameData on a job worker while the main
// thread waits; everything else is main-thread.
struct DirectorPlayRecord
{
    // Time modes: 0 and 1 the scaled frame delta, 2 the unscaled real delta,
    // 3 never registered; any other advances by 0.
    static constexpr uint32_t kTimeModeManual = 3;
    static constexpr uint32_t kDefaultUpdatePhase = 2;

    uint32_t m_TimeMode = 0;
    dynamic_array<DirectorPlayer*> m_Players{MemLabel::DynamicArray};
    dynamic_array<Playable*> m_Playables{MemLabel::DynamicArray};
    dynamic_array<uint64_t> m_GraphHashes{MemLabel::DynamicArray};
    dynamic_array<int32_t> m_OutputPorts{MemLabel::DynamicArray};
    FrameData m_FrameData;
    bool m_AllJobSafe = true;
    uint32_t m_UpdatePhase = kDefaultUpdatePhase;
    bool m_Started = false;
    bool m_Released = false;
    ScriptingGCHandle m_PlayerDataHandle = kNoScriptingGCHandle;

    static DirectorPlayRecord* Create(uint32_t timeMode);
    // Logs and binds nothing for a null playable or player. Prepares the graph
    // once.
    static void Bind(DirectorPlayRecord& record, Playable* playable, DirectorPlayer* player, int32_t outputPort,
                     ScriptingObjectPtr playerData);
    // Registers (or queues) the record once; a record of time mode 3 never.
    static void Start(DirectorPlayRecord& record);
    // Marks it released; a started record goes to the release queue, which
    // unregisters and frees it at the next phase run.
    static void Release(DirectorPlayRecord& record);
    // Only before the start.
    static void SetUpdatePhase(DirectorPlayRecord& record, uint32_t phase);
};

// The director: owns the registered play records, advances their time once a
// frame or once a fixed step, prepares every bound graph in seven frame phases
// (job-safe graphs on the job workers) and calls the players' per-phase
// callbacks. Registration, release and deletion go through lock-free queues,
// drained on the main thread at the start of each phase run. Made by the
// start-up registry (order 0) with the node pool, the queues and the handle
// records, and destroyed at clean-up. Main thread, except where noted.
class DirectorManager
{
public:
    static constexpr int32_t kPhaseCount = 7;
    // Handle records made at start-up, and the versions of those and of the
    // ones made later.
    static constexpr int32_t kPreallocatedHandleRecords = 128;
    static constexpr uint32_t kPreallocatedHandleVersion = 11;
    static constexpr uint32_t kNewHandleVersion = 10;

    DirectorManager();
    ~DirectorManager();
    DirectorManager(const DirectorManager&) = delete;
    DirectorManager& operator=(const DirectorManager&) = delete;

    void RegisterRecord(DirectorPlayRecord& record);
    // Queues while a phase runs, else registers at once.
    void RegisterOrQueue(DirectorPlayRecord& record);
    void UnregisterRecord(DirectorPlayRecord& record);
    // Unregisters at once every variable-step record whose only player it is.
    void ForgetPlayer(DirectorPlayer& player);
    // Main thread (it reads the time manager's time scale); the frame steps
    // advance their records in jobs with the scale read before.
    static void AdvanceRecordTime(DirectorPlayRecord& record, float delta);
    void RunPhase(int32_t phase);
    // Any thread: prepares the entry's graph and notices a changed hash.
    static void PrepareBinding(DirectorBindingEntry& entry);
    // Any thread: queues the playable for deletion at the next phase run.
    static void QueuePlayableForDelete(Playable& playable);
    static void QueueRecordForRelease(DirectorPlayRecord& record);

    // The frame steps: the refill and the variable-step advance, and the
    // fixed-step advance.
    void AdvanceVariableStep();
    void AdvanceFixedStep();
    // The exit-play-mode clean-up.
    void CleanupAtExitPlayMode();

    // The callbacks table's index of the class (n >= 1: entry n - 1; -1: none
    // of the five).
    int16_t GetScriptCallbacksIndex(ScriptingClassPtr klass);
    // The five methods of an index from GetScriptCallbacksIndex.
    const ScriptingMethodPtr* GetScriptCallbacks(int16_t index) const;

    // Any thread.
    static PlayableHandleRecord* AcquireHandleRecord();

    bool IsInPhase() const { return m_InPhase; }
    const DirectorBindingList& GetJobSafeBindings(int32_t phase) const { return m_JobSafeBindings[phase]; }
    const DirectorBindingList& GetMainThreadBindings(int32_t phase) const { return m_MainThreadBindings[phase]; }
    const dynamic_array<DirectorPlayRecord*>& GetVariableStepRecords() const { return m_VariableStepRecords; }
    const dynamic_array<DirectorPlayRecord*>& GetFixedStepRecords() const { return m_FixedStepRecords; }
    // The number of entries in a phase's callback lists.
    int32_t GetCallbackEntryCount(int32_t phase) const;

    // The script callback names, in table order.
    static constexpr int32_t kScriptCallbackCount = 5;
    enum ScriptCallbackSlot : int32_t
    {
        kPrepareFrame = 0,
        kProcessFrame = 1,
        kOnSetTime = 2,
        kOnSetPlayState = 3,
        kOnDestroy = 4,
    };

private:
    struct CallbackElement
    {
        DirectorPlayerCallbackFunction function;
        DirectorBindingList entries;
    };
    struct ScriptCallbacks
    {
        ScriptingMethodPtr methods[kScriptCallbackCount];
    };

    void ProcessRegistrationQueue();
    void ProcessReleaseQueue();
    void DeleteQueuedPlayables();
    // True when a registered record already binds the playable (a shared
    // playable must not be prepared in two jobs at once).
    bool IsPlayableBoundByRegisteredRecord(const Playable* playable) const;

    DirectorBindingList m_JobSafeBindings[kPhaseCount];
    DirectorBindingList m_MainThreadBindings[kPhaseCount];
    std::vector<CallbackElement> m_PlayerCallbacks[kPhaseCount];
    dynamic_array<DirectorPlayRecord*> m_VariableStepRecords{MemLabel::Director};
    dynamic_array<DirectorPlayRecord*> m_FixedStepRecords{MemLabel::Director};
    std::map<ScriptingClassPtr, int16_t> m_ScriptClassMap;
    dynamic_array<ScriptCallbacks> m_ScriptCallbacks{MemLabel::Director};
    bool m_InPhase = false;
};

// The manager; null outside the engine's life.
DirectorManager* GetDirectorManagerPtr();
DirectorManager& GetDirectorManager();
// The start-up registry's pair; the engine module list registers it, and tests
// call them directly.
void CreateDirectorManager(void* userData);
void DestroyDirectorManager(void* userData);
// Puts the pair into the start-up registry once (order 0).
void RegisterDirectorManagerCreation();
