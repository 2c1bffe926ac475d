#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "Platform/libSystem/CheckedMutex.h"
#include "Runtime/Strings/EngineString.h"

namespace KorvaEngine::CloudWebService
{
class ICloudJobScheduler;
class SessionEventQueue;
class SessionContainer;

// One serialized event on its way from the connect client through the archive
// to the dispatcher. Reference counted (atomic); the last release frees it.
class QueuedEvent
{
public:
    // Kinds: 0 and 1 ordinary, 2 sent in line form, 3 sent alone to its URL.
    enum Kind : uint32_t
    {
        kOrdinary = 0,
        kLineForm = 2,
        kOwnTarget = 3,
    };
    // Flag bits: close the receiving session at once; save it at once.
    static constexpr uint32_t kFlagArchiveNow = 1;
    static constexpr uint32_t kFlagSaveNow = 2;

    static QueuedEvent* Create(const EngineString& text, uint32_t flags, uint32_t kind = kOrdinary, const EngineString& targetUrl = {});

    void AddRef() { m_References.fetch_add(1, std::memory_order_seq_cst); }
    void Release();

    EngineString text;
    EngineString targetUrl;
    uint32_t flags = 0;
    SessionEventQueue* owner = nullptr;
    uint32_t kind = kOrdinary;

    // Made through Create, freed by the last Release.
    QueuedEvent() = default;
    ~QueuedEvent() = default;
    QueuedEvent(const QueuedEvent&) = delete;
    QueuedEvent& operator=(const QueuedEvent&) = delete;

private:
    std::atomic<int32_t> m_References{1};
};

// Receives closed sessions (implemented by the dispatcher).
class IDataProducerListener
{
public:
    // The container's folder was just created and the session is still open.
    virtual void OnSessionFolderOpened(SessionContainer& container) = 0;
    // The container was closed and saved; the listener may take it.
    virtual void OnSessionArchived(SessionContainer& container) = 0;

protected:
    ~IDataProducerListener() = default;
};

// One session's events, archived as a folder "<session id>.<8 hex digits>"
// below the archive folder with the files "e" (events, one line each), "s"
// (the session header), "g" (the dispatch override) and "d" (a marker: the
// folder could not be deleted after sending; delete it, never send it).
// Touched by one thread at a time: the queue's worker, or the dispatcher
// while it holds the container taken.
class SessionContainer
{
public:
    SessionContainer() = default;
    ~SessionContainer();
    SessionContainer(const SessionContainer&) = delete;
    SessionContainer& operator=(const SessionContainer&) = delete;

    void Reset();
    void AddEvent(QueuedEvent& event);
    void RemoveFirstEvents(size_t count);
    // Writes the folder; true when "e" or "s" was written.
    bool Save();
    // Reads the folder of that name below the archive folder through the buffer.
    bool Load(const EngineString& folderName, char* buffer, size_t bufferSize);
    bool DeleteFolder();
    bool HasDeleteMarker(const EngineString& folderName) const;
    void CreateDeleteMarker(const EngineString& folderName) const;
    // The "delete_failed" error event's body; returns 1.
    size_t WriteDeleteFailedEvent(const EngineString& headerKey, const EngineString& eventsKey, EngineString& body) const;

    // The request bodies: the line form and the JSON-object form of the first
    // count events. Both return the events written, 0 (body untouched) for a
    // count of 0.
    size_t WriteLineBody(size_t count, const EngineString& commonKey, EngineString& body) const;
    size_t WriteJsonBody(size_t count, const EngineString& headerKey, const EngineString& eventsKey, EngineString& body) const;

    // The path of the session folder.
    EngineString FolderPath() const;
    // Session id from the clock and the process-wide counter, when it has none.
    void EnsureSessionId();
    void SetSessionId(uint64_t id);
    // The events' first line break or ')'-prefix rules: flags and text of one line.
    static void ParseEventLine(const char* line, size_t length, uint32_t& flags, EngineString& text);

    EngineString archiveFolder;
    EngineString folderName;
    SessionEventQueue* owner = nullptr;
    EngineString dispatchOverride;
    EngineString sessionHeader;
    std::vector<QueuedEvent*> events;
    bool inUse = false;
    bool dirty = false;
    bool taken = false;
    bool timerArmed = false;
    bool timedOut = false;
    uint64_t sessionId = 0;
    uint16_t slotIndex = 0;
    uint32_t sessionTime = 0;
    uint16_t sessionCounter = 0;
    // "e" deleted, "e" locked, "s" deleted, "s" locked.
    bool deleteResults[4] = {false, false, false, false};
};

// Groups queued events into sessions of up to four container slots and
// archives each closed session as a job on the handler's scheduler.
class SessionEventQueue
{
public:
    enum State : uint32_t
    {
        kOff = 0,
        kRunning = 1,
        kPaused = 2,
        kReady = 3,
    };
    static constexpr uint32_t kContainerCount = 4;
    static constexpr uint32_t kNoContainer = kContainerCount;

    SessionEventQueue() = default;
    SessionEventQueue(const SessionEventQueue&) = delete;
    SessionEventQueue& operator=(const SessionEventQueue&) = delete;

    bool Initialize(const EngineString& archiveFolder, ICloudJobScheduler* scheduler);
    bool Shutdown();
    bool StartSession(const EngineString& sessionHeader, int32_t maxEventsPerContainer, int32_t timeoutSeconds);
    bool PauseSession(bool archiveNow);
    bool ArchiveCurrentAsync();
    bool StopSession();
    bool QueueEvent(QueuedEvent& event);
    // Main thread, once per frame.
    void UpdateTimer();

    void SetListener(IDataProducerListener* listener) { m_Listener = listener; }
    uint32_t GetState() const { return m_State.load(std::memory_order_acquire); }
    SessionContainer& GetContainer(uint32_t index) { return m_Containers[index]; }
    uint32_t GetCurrentIndex() const { return m_Current.load(std::memory_order_acquire); }
    int32_t GetPendingJobs() const { return m_PendingJobs.load(std::memory_order_acquire); }

    // Worker jobs' bodies, public for the jobs and the tests.
    void AddEvent(QueuedEvent& event);
    void ArchiveContainer(SessionContainer& container);

private:
    bool AllocateContainer();
    SessionContainer* Current();
    void ScheduleArchiveCurrent();

    std::atomic<uint32_t> m_State{kOff};
    // Set by the main thread's session start, read by the add jobs.
    std::atomic<int32_t> m_MaxEventsPerContainer{0};
    std::atomic<int32_t> m_ContainerTimeout{0};
    // Under the allocation mutex: the add jobs copy it into new containers.
    EngineString m_SessionHeader;
    CheckedMutex<std::mutex> m_AllocationMutex;
    ICloudJobScheduler* m_Scheduler = nullptr;
    IDataProducerListener* m_Listener = nullptr;
    SessionContainer m_Containers[kContainerCount];
    std::atomic<uint32_t> m_Current{kNoContainer};
    std::atomic<int32_t> m_PendingJobs{0};
    std::atomic<uint32_t> m_TimerActive{0};
    // (slot index, session time): written by the worker, read by the main thread.
    std::atomic<uint64_t> m_TimerToken{0};
    uint64_t m_LastSeenToken = 0;
    uint32_t m_TimerStart = 0;
};
} // namespace KorvaEngine::CloudWebService
