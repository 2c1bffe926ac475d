#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "Platform/libSystem/CheckedMutex.h"
#include "Runtime/CloudServices/CloudJobScheduler.h"
#include "Runtime/CloudServices/DataDispatcher.h"
#include "Runtime/CloudServices/RestClient.h"
#include "Runtime/CloudServices/SessionEventQueue.h"
#include "Runtime/Strings/EngineString.h"

namespace KorvaEngine::CloudWebService
{
enum CloudServiceKind : uint32_t
{
    kCloudServiceUnknown = 0,
    kCloudServiceAnalytics = 1,
    kCloudServiceEditor = 2,
    kCloudServiceKindCount = 3,
};
// "UnknownType", "Analytics", "Editor".
const char* GetCloudServiceKindName(uint32_t kind);

class ICloudServiceHandlerListener
{
public:
    virtual void OnDownloadFileDone(const EngineString& fileName, const EngineString& etag, bool changed, uint32_t status) = 0;
    virtual void OnReadFileDone(const EngineString& fileName, const EngineString& contents, int32_t result) = 0;

protected:
    ~ICloudServiceHandlerListener() = default;
};

// One cloud service's scheduler, event queue, dispatcher with its REST
// client, file downloads and folders. Reference counted; the manager's map
// holds the first reference. Main thread, except ReadFileAsync's job.
class CloudServiceHandler
{
public:
    using FileDownloader = WebFileDownloader<WWWRestClient, WWWRestHeaderMap>;
    static constexpr size_t kReadBufferSize = 2048;

    CloudServiceHandler();
    // Only the last Release destroys a handler.
    ~CloudServiceHandler();
    CloudServiceHandler(const CloudServiceHandler&) = delete;
    CloudServiceHandler& operator=(const CloudServiceHandler&) = delete;

    void SetKind(uint32_t kind);
    bool Initialize(const EngineString& serviceId, uint32_t flags);
    bool Shutdown();
    void AddRef() { m_References.fetch_add(1, std::memory_order_seq_cst); }
    void Release();
    // Waits for a read's answer in progress on the worker, so a listener
    // taken away is never called after.
    void SetListener(ICloudServiceHandlerListener* listener);

    bool StartSession(const EngineString& header, int32_t maxEventsPerContainer, int32_t timeoutSeconds)
    {
        return m_Queue.StartSession(header, maxEventsPerContainer, timeoutSeconds);
    }
    bool PauseSession(bool archiveNow) { return m_Queue.PauseSession(archiveNow); }
    bool StopSession() { return m_Queue.StopSession(); }
    bool QueueEvent(QueuedEvent& event) { return m_Queue.QueueEvent(event); }
    bool StopDispatcher() { return m_Dispatcher.Stop(); }
    void ResetDispatchRetry() { m_Dispatcher.ResetRetry(); }

    void ConfigureDispatcher(const DispatchConfig& settings, const WWWRestHeaderMap& headers);
    void Flush();
    bool DownloadFile(const EngineString& fileName, const EngineString& url, const WWWRestHeaderMap* headers);
    // True while the first download's transfer runs; the next frame step
    // takes its answer once this turns false. Main thread.
    bool IsDownloadTransferring() { return !m_Downloads.empty() && !m_Downloads.front()->GetClient().IsDone(); }
    bool WriteFile(const EngineString& fileName, const void* bytes, size_t length);
    bool WriteFile(const EngineString& fileName, const EngineString& bytes) { return WriteFile(fileName, bytes.data(), bytes.size()); }
    int32_t ReadFile(const EngineString& fileName, EngineString& contents);
    bool ReadFileAsync(const EngineString& fileName);
    // The per-frame step; true asks the manager to drop the handler.
    bool Update();

    uint32_t GetKind() const { return m_Kind; }
    bool IsInitialized() const { return m_Initialized.load(); }
    const EngineString& GetServiceFolder() const { return m_ServiceFolder; }
    const EngineString& GetArchiveFolder() const { return m_ArchiveFolder; }
    SessionEventQueue& GetQueue() { return m_Queue; }
    DataDispatcher& GetDispatcher() { return m_Dispatcher; }
    CloudJobScheduler& GetScheduler() { return m_Scheduler; }
    int32_t GetReferenceCount() const { return m_References.load(); }
    size_t GetDownloadCount() const { return m_Downloads.size(); }

private:
    void SetupFolders(uint32_t flags);
    void PollDownloads();

    uint32_t m_Kind = kCloudServiceUnknown;
    EngineString m_ServiceId;
    EngineString m_KindName;
    EngineString m_ServiceFolder;
    EngineString m_ArchiveFolder;
    DispatchConfig m_Config;
    CloudJobScheduler m_Scheduler;
    SessionEventQueue m_Queue;
    WWWRestClient m_Client;
    DataDispatcher m_Dispatcher;
    char* m_ReadBuffer = nullptr;
    std::atomic<bool> m_Initialized{false};
    std::atomic<int32_t> m_References{1};
    std::vector<FileDownloader*> m_Downloads;
    ICloudServiceHandlerListener* m_Listener = nullptr;
    // Guards the listener against the worker's read answers.
    CheckedMutex<std::mutex> m_ListenerMutex;
};
} // namespace KorvaEngine::CloudWebService
