#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

#include "Platform/libSystem/CheckedMutex.h"
#include "Runtime/CloudServices/RestClient.h"
#include "Runtime/CloudServices/SessionEventQueue.h"
#include "Runtime/Strings/EngineString.h"

namespace KorvaEngine::CloudWebService
{
class ICloudJobScheduler;

// The dispatch settings (filled from the remote configuration).
struct DispatchConfig
{
    uint32_t format = 1;
    uint32_t maxEventsPerRequest = 1;
    uint32_t archivedSessionExpiry = 2592000;
    uint32_t maxContinuousRequests = 20;
    uint32_t continuousRequestPause = 60;
    EngineString headerKey = "header";
    EngineString commonKey = "common";
    EngineString eventsKey = "events";
    EngineString firstUrl;
    EngineString secondUrl;
    std::vector<uint32_t> retryDelays;
};

// Sends the archived sessions of one handler, one block of events a request,
// one request at a time. Its decisions run as jobs on the handler's worker;
// the main thread polls the request and times the waits. Fields are shared
// without a lock: the main thread only polls and sets the wait while a
// request is in flight, and the worker acts only in the jobs those steps queue.
class DataDispatcher final : public IDataProducerListener, public IRestDownloaderListener
{
public:
    enum State : uint32_t
    {
        kOff = 0,
        kDispatching = 1,
        kInitialized = 3,
    };

    explicit DataDispatcher(IRestClient* client) : m_Client(client) {}
    DataDispatcher(const DataDispatcher&) = delete;
    DataDispatcher& operator=(const DataDispatcher&) = delete;

    bool Initialize(const EngineString& archiveFolder, char* readBuffer, size_t bufferSize, ICloudJobScheduler* scheduler);
    bool Shutdown();
    bool Configure(DispatchConfig* config);
    // Held by the dispatcher's work on the scheduler's worker; whoever changes
    // the settings or the client's headers from another thread holds it too.
    std::recursive_mutex& ConfigMutex() { return m_ConfigMutex; }
    bool Stop();
    void ResetRetry();
    // Main thread, once per frame.
    void Update();
    // Queues a dispatch-next job.
    void ScheduleDispatchNext();

    void OnSessionFolderOpened(SessionContainer& container) override;
    void OnSessionArchived(SessionContainer& container) override;
    void OnRestDownloaderDone(RestDownloader& downloader) override;

    // Worker jobs.
    void DispatchNext();
    void OnBlockDone();
    void OnWaitElapsed();

    uint32_t GetWait() const { return m_Wait.load(); }
    bool IsIdle() const { return m_Idle.load(); }
    const std::map<EngineString, int32_t>& GetFailedFolders() const { return m_FailedFolders; }

private:
    bool IsDispatching() const { return m_State == kDispatching || m_State == 2; }
    bool IsExpired(uint32_t sessionTime) const;
    SessionContainer* FindNextArchivedSession();
    bool TakeSession(SessionContainer& container);
    size_t SendNextBlock(SessionContainer& container);
    void SetBlockHeaders();
    void SendRequest();
    bool DropSession(SessionContainer& container, bool marker);
    void ReleaseSession();
    void SendDeleteFailedEvent(SessionContainer& container);
    void ScheduleJob(void (*job)(DataDispatcher&));
    void SetHeaderNumber(const char* name, uint64_t value);
    // A failed or unstartable request: the wait of the retry ladder.
    void WaitForRetry();

    std::atomic<uint32_t> m_State{kOff};
    CheckedMutex<std::recursive_mutex> m_ConfigMutex;
    DispatchConfig* m_Config = nullptr;
    EngineString m_ArchiveFolder;
    ICloudJobScheduler* m_Scheduler = nullptr;
    EngineString m_OpenFolder;
    // Read by the main thread's callers.
    std::atomic<bool> m_Idle{true};
    char* m_ReadBuffer = nullptr;
    size_t m_ReadBufferSize = 0;
    uint64_t m_BlockCount = 0;
    uint64_t m_Attempts = 0;
    uint64_t m_RetryIndex = 0;
    // Set by the worker (the continuous-request pause) and the main thread.
    std::atomic<uint32_t> m_WaitStart{0};
    std::atomic<uint32_t> m_Wait{0};
    uint32_t m_ContinuousCount = 0;
    uint32_t m_ExpiredDropped = 0;
    IRestClient* m_Client;
    RestDownloader m_Consumer;
    EngineString m_Body;
    SessionContainer* m_Current = nullptr;
    SessionContainer m_OwnContainer;
    std::map<EngineString, int32_t> m_FailedFolders;
};
} // namespace KorvaEngine::CloudWebService
