/*
 * Sends archived sessions to the configured addresses, one block of events at a time, and removes
 * a session's folder when its events are used up. m_Current is the session being sent. A finished
 * request arrives in OnRestDownloaderDone, which schedules OnBlockDone to drop the sent events and
 * send the next block or look for the next session. Failures and pauses set m_Wait, which Update
 * checks each frame before it schedules OnWaitElapsed. Jobs run on the scheduler's worker under
 * m_ConfigMutex. Initialize must come first, then Configure, before anything is sent.
 */
#include "Runtime/CloudServices/DataDispatcher.h"

#include <cstdlib>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/CloudServices/CloudClock.h"
#include "Runtime/CloudServices/CloudJobScheduler.h"
#include "Runtime/FileUtilities/FileUtilities.h"
#include "Runtime/FileUtilities/PathNameUtility.h"
#include "Runtime/Hashing/Hash128.h"
#include "Runtime/Hashing/SpookyHash.h"
#include "Runtime/Strings/Format.h"

namespace KorvaEngine::CloudWebService
{
namespace
{
// Seconds to wait when the configuration lists no retry delays.
constexpr uint32_t kDefaultRetryDelay = 60;
// A session folder's name is a decimal id with the session's time in seconds above its last five
// digits: 170000000012345 / 100000 gives 1700000000.
constexpr uint64_t kDispatcherSessionIdScale = 100000;

struct DispatcherJob
{
    DataDispatcher* dispatcher;
    void (*run)(DataDispatcher&);
};
} // namespace

bool DataDispatcher::Initialize(const EngineString& archiveFolder, char* readBuffer, size_t bufferSize, ICloudJobScheduler* scheduler)
{
    if (m_State != kOff)
        return false;
    m_ArchiveFolder = archiveFolder;
    m_ReadBuffer = readBuffer;
    m_ReadBufferSize = bufferSize;
    m_Scheduler = scheduler;
    m_Current = nullptr;
    m_OpenFolder.clear();
    m_OwnContainer.Reset();
    m_OwnContainer.archiveFolder = archiveFolder;
    m_Consumer.SetListener(this);
    m_Client->SetDownloader(&m_Consumer);
    m_State = kInitialized;
    return true;
}

bool DataDispatcher::Shutdown()
{
    if (m_State == kOff)
        return false;
    m_State = kOff;
    return true;
}

bool DataDispatcher::Configure(DispatchConfig* config)
{
    if (m_State == kOff)
        return false;
    if (IsDispatching())
        return true;
    // The pointer is kept, not a copy, so the settings must outlive the dispatching.
    m_Config = config;
    m_Client->SetHeader("Accept", "*/*");
    m_Client->SetHeader("Content-Type", "application/json");
    m_State = kDispatching;
    // A session left current by an earlier Stop keeps its place; the archive is searched only when
    // there is none.
    if (m_Current == nullptr)
        ScheduleDispatchNext();
    return true;
}

bool DataDispatcher::Stop()
{
    if (!IsDispatching())
        return false;
    m_State = kInitialized;
    return true;
}

void DataDispatcher::ResetRetry()
{
    m_RetryIndex = 0;
    // Only the length of a running wait changes, not its start, so time already waited counts.
    // With a first delay of 10 and 15 seconds gone, the next Update ends the wait.
    if (m_Wait.load() != 0)
        m_Wait.store(m_Config != nullptr && !m_Config->retryDelays.empty() ? m_Config->retryDelays[0] : kDefaultRetryDelay);
}

void DataDispatcher::ScheduleJob(void (*job)(DataDispatcher&))
{
    DispatcherJob* record = KORVA_NEW(DispatcherJob, MemLabel::CloudService, DispatcherJob{this, job});
    m_Scheduler->ScheduleJob(
        [](void* data)
        {
            DispatcherJob* dispatcherJob = static_cast<DispatcherJob*>(data);
            {
                const std::lock_guard<std::recursive_mutex> lock(dispatcherJob->dispatcher->m_ConfigMutex);
                dispatcherJob->run(*dispatcherJob->dispatcher);
            }
            KORVA_DELETE(dispatcherJob, MemLabel::CloudService);
        },
        record);
}

void DataDispatcher::ScheduleDispatchNext()
{
    ScheduleJob([](DataDispatcher& dispatcher) { dispatcher.DispatchNext(); });
}

void DataDispatcher::Update()
{
    if (m_State != kDispatching)
        return;
    if (m_Client->NeedsPolling())
        m_Client->Poll();
    const uint32_t wait = m_Wait.load();
    // The unsigned subtraction survives a wrap of the counter: start 4294967290 and now 5 give 11.
    // The signed comparison keeps a start slightly later than the clock reading from looking like
    // a huge elapsed time.
    if (wait != 0 && static_cast<int32_t>(GetCloudClock().MonotonicSeconds() - m_WaitStart.load()) >= static_cast<int32_t>(wait))
    {
        // Cleared before the job is queued, so the next frame does not queue a second one.
        m_Wait.store(0);
        ScheduleJob([](DataDispatcher& dispatcher) { dispatcher.OnWaitElapsed(); });
    }
}

void DataDispatcher::OnSessionFolderOpened(SessionContainer& container)
{
    m_OpenFolder = container.folderName;
}

void DataDispatcher::OnSessionArchived(SessionContainer& container)
{
    const std::lock_guard<std::recursive_mutex> lock(m_ConfigMutex);
    m_OpenFolder.clear();
    // An idle dispatcher sends from the queue's own container without loading it from disk. A busy
    // one leaves the folder for a later search.
    if (m_Idle)
        TakeSession(container);
}

bool DataDispatcher::IsExpired(uint32_t sessionTime) const
{
    const uint32_t now = GetCloudClock().WallSeconds();
    const uint32_t expiry = m_Config != nullptr ? m_Config->archivedSessionExpiry : 0;
    // Each "- 1" wraps a zero to the largest value, so a session time of 0 or an expiry of 0 never
    // expires. Time 1000 with expiry 300 is kept at 1299 and expired at 1300; a session time ahead
    // of the clock fails the first test and is kept.
    return sessionTime - 1 < now && expiry - 1 < now - sessionTime;
}

void DataDispatcher::DispatchNext()
{
    // Loops because TakeSession leaves m_Current null after removing a session without events.
    while (m_Current == nullptr)
    {
        SessionContainer* next = IsDispatching() ? FindNextArchivedSession() : nullptr;
        if (next == nullptr)
        {
            m_Idle = true;
            m_ContinuousCount = 0;
            return;
        }
        TakeSession(*next);
    }
}

SessionContainer* DataDispatcher::FindNextArchivedSession()
{
    // A pass that finds no session has tried to delete the folders it met. The second lists the
    // archive again, retrying those that would not go and seeing any that came since.
    for (int pass = 0; pass < 2; ++pass)
    {
        PathSet folders;
        if (!GetFolderContentsAtPath(m_ArchiveFolder.c_str(), folders, kFolderContentsFullPath) || folders.empty())
            return nullptr;
        for (const EngineString& path : folders)
        {
            if (!IsDispatching())
                return nullptr;
            if (!IsDirectoryCreated(path.c_str()))
                continue;
            const EngineString name = GetLastPathNameComponent(path);
            // The folder still being recorded ends the search rather than being skipped.
            if (name == m_OpenFolder)
                return nullptr;
            // A folder that failed to delete is not loaded again, only its deletion is retried, so
            // its events are not sent twice.
            bool remove = m_FailedFolders.count(name) != 0;
            if (!remove)
            {
                // A name that does not start with a number gives 0, which never counts as expired,
                // so the folder goes on to the marker test and Load.
                const uint64_t id = std::strtoull(name.c_str(), nullptr, 10);
                if (IsExpired(static_cast<uint32_t>(id / kDispatcherSessionIdScale)))
                {
                    ++m_ExpiredDropped;
                    remove = true;
                }
                else if (m_OwnContainer.HasDeleteMarker(name))
                    remove = true;
                else if (m_OwnContainer.Load(name, m_ReadBuffer, m_ReadBufferSize))
                    return &m_OwnContainer;
                else
                    remove = true;
            }
            // Set here because expired and marked folders get this far without a Load.
            m_OwnContainer.folderName = name;
            const auto entry = m_FailedFolders.find(name);
            if (!m_OwnContainer.DeleteFolder())
            {
                if (entry == m_FailedFolders.end())
                    m_FailedFolders[name] = 1;
                else
                    ++entry->second;
            }
            else if (entry != m_FailedFolders.end())
                m_FailedFolders.erase(entry);
            m_OwnContainer.Reset();
        }
    }
    return nullptr;
}

bool DataDispatcher::TakeSession(SessionContainer& container)
{
    if (!IsDispatching())
        return false;
    m_Idle = false;
    container.inUse = true;
    container.taken = true;
    m_Current = &container;
    if (SendNextBlock(container) != 0)
        return true;
    container.DeleteFolder();
    container.Reset();
    m_Current = nullptr;
    m_Idle = true;
    return false;
}

void DataDispatcher::SetHeaderNumber(const char* name, uint64_t value)
{
    m_Client->SetHeader(name, Format("%lu", static_cast<unsigned long>(value)));
}

size_t DataDispatcher::SendNextBlock(SessionContainer& container)
{
    m_BlockCount = container.events.size();
    // A limit of 0 means no limit. With 250 events and a limit of 100 the blocks are 100, 100 and
    // 50.
    if (m_Config->maxEventsPerRequest != 0 && m_Config->maxEventsPerRequest < m_BlockCount)
        m_BlockCount = m_Config->maxEventsPerRequest;
    if (m_BlockCount == 0)
        return 0;
    uint32_t format = m_Config->format;
    // The override starts with the format number, and strtoul stops at the bar: "3|target" gives
    // format 3, and "target" is the address used below.
    if (!container.dispatchOverride.empty())
        format = static_cast<uint32_t>(std::strtoul(container.dispatchOverride.c_str(), nullptr, 10));
    if (format == 3)
    {
        const size_t bar = container.dispatchOverride.find('|');
        m_Client->SetUrl(bar != EngineString::npos && bar + 1 < container.dispatchOverride.size()
                             ? container.dispatchOverride.substr(bar + 1)
                             : container.dispatchOverride);
        // Format 3 sends one event's text as it is, so the block is a single event whatever the
        // limit.
        m_Body = container.events[0]->text;
        m_BlockCount = 1;
    }
    else if (format == 1)
    {
        m_Client->SetUrl(m_Config->firstUrl);
        container.WriteJsonBody(m_BlockCount, m_Config->headerKey, m_Config->eventsKey, m_Body);
    }
    else
    {
        m_Client->SetUrl(m_Config->secondUrl);
        container.WriteLineBody(m_BlockCount, m_Config->commonKey, m_Body);
    }
    // The body and its headers are set before the pause test, so after a pause OnWaitElapsed needs
    // only SendRequest.
    SetBlockHeaders();
    ++m_ContinuousCount;
    if (m_Config->maxContinuousRequests != 0 && m_ContinuousCount > m_Config->maxContinuousRequests &&
        m_Config->continuousRequestPause != 0)
    {
        // The start is stored before the wait because Update reads the wait first; the other way
        // round it could measure a new wait from an old start.
        m_WaitStart.store(GetCloudClock().MonotonicSeconds());
        m_Wait.store(m_Config->continuousRequestPause);
        // The held-back block counts as the first of the next run: with a limit of 5 the sixth
        // block waits, then goes out as number 1.
        m_ContinuousCount = 1;
        return m_BlockCount;
    }
    SendRequest();
    return m_BlockCount;
}

void DataDispatcher::SetBlockHeaders()
{
    m_Attempts = 0;
    SetHeaderNumber("event_count", m_BlockCount);
    m_Client->SetBody(m_Body.data(), m_Body.size());
    Hash128 hash;
    SpookyHash::Hash128(m_Body.data(), m_Body.size(), &hash.u64[0], &hash.u64[1]);
    // The id is a hash of the body, set once per block, so a retry carries the same id.
    m_Client->SetHeader("data_block_id", Hash128ToString(hash));
    SetHeaderNumber("expired_session_dropped", m_ExpiredDropped);
    // Cleared once it is in a header, so the next block reports only later drops.
    m_ExpiredDropped = 0;
}

void DataDispatcher::SendRequest()
{
    ++m_Attempts;
    SetHeaderNumber("data_retry_count", m_Attempts);
    SetHeaderNumber("continuous_request", m_ContinuousCount);
    // A request that cannot start is a transport failure: no completion
    // would come, and the session would stay current with nothing in flight.
    if (!m_Client->Post())
        WaitForRetry();
}

void DataDispatcher::WaitForRetry()
{
    if (m_Config == nullptr)
        return;
    const size_t count = m_Config->retryDelays.size();
    // The index stops at the last delay, which then repeats for further failures.
    if (m_RetryIndex + 1 < count)
        ++m_RetryIndex;
    m_WaitStart.store(GetCloudClock().MonotonicSeconds());
    m_Wait.store(count == 0 ? kDefaultRetryDelay : m_Config->retryDelays[m_RetryIndex]);
}

void DataDispatcher::OnRestDownloaderDone(RestDownloader& downloader)
{
    if (!IsDispatching())
        return;
    const uint32_t status = m_Client->GetStatusCode();
    // A 4xx answer takes the same path as success, so its events are dropped, not sent again.
    // Other failures, such as a 500, are retried.
    if (downloader.HasFailed() && (status < 400 || status > 499))
    {
        WaitForRetry();
        return;
    }
    m_Wait.store(0);
    m_RetryIndex = 0;
    ScheduleJob([](DataDispatcher& dispatcher) { dispatcher.OnBlockDone(); });
}

void DataDispatcher::OnWaitElapsed()
{
    if (m_Current == nullptr || !IsDispatching())
        return;
    // The session may have expired during the wait, so it is tested again before the request is
    // repeated.
    if (IsExpired(m_Current->sessionTime))
    {
        ++m_ExpiredDropped;
        // False means that a report of the failed deletion is being sent instead; its completion
        // leads on to the next session.
        if (DropSession(*m_Current, true))
            DispatchNext();
        return;
    }
    SendRequest();
}

void DataDispatcher::ReleaseSession()
{
    SessionContainer& container = *m_Current;
    if (!container.dirty)
        return;
    // Dispatching stopped partway through the session: the events left are saved for a later
    // search, without those already sent.
    if (container.events.empty())
        container.DeleteFolder();
    else
        container.Save();
    container.Reset();
    m_Current = nullptr;
    m_Idle = true;
}

void DataDispatcher::OnBlockDone()
{
    if (m_Current != nullptr)
    {
        // Done before the state test, so that ReleaseSession does not save events already sent.
        m_Current->RemoveFirstEvents(m_BlockCount);
        if (!IsDispatching())
        {
            ReleaseSession();
            return;
        }
        if (SendNextBlock(*m_Current) != 0)
            return;
        if (!DropSession(*m_Current, true))
            return;
    }
    // Also reached with no current session, as after a deletion report, whose events belong to no
    // container.
    DispatchNext();
}

bool DataDispatcher::DropSession(SessionContainer& container, bool marker)
{
    if (!container.DeleteFolder() && marker)
    {
        // The marker makes a later search delete the folder instead of loading it, even when
        // m_FailedFolders no longer knows the name.
        container.CreateDeleteMarker(container.folderName);
        SendDeleteFailedEvent(container);
        return false;
    }
    container.Reset();
    m_Current = nullptr;
    m_Idle = true;
    return true;
}

void DataDispatcher::SendDeleteFailedEvent(SessionContainer& container)
{
    // The name and the report's body are taken from the container before Reset empties it.
    m_FailedFolders[container.folderName] = 1;
    container.WriteDeleteFailedEvent(m_Config->headerKey, m_Config->eventsKey, m_Body);
    m_BlockCount = 1;
    container.Reset();
    m_Current = nullptr;
    m_Idle = true;
    SetBlockHeaders();
    SendRequest();
}
} // namespace KorvaEngine::CloudWebService
