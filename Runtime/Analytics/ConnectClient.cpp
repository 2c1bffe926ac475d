/*
 * Carries the game's analytics events to the cloud service handler, driven by a small state
 * machine that RequestState guards. The connect callback initialises the client from the settings
 * and asks for Ready; the client first reads its stored configuration, downloads the current one,
 * reads that back and then becomes ready. File answers are collected under a mutex and applied on
 * the main thread. Events sent too early wait in a bounded list, which OnReady hands over after
 * the session's start events. The install flag, versions and etag are kept between runs in a
 * values file or the player preferences.
 */
#include "Runtime/Analytics/ConnectClient.h"

#include <algorithm>
#include <ctime>
#include <random>
#include <set>

#include "Runtime/Analytics/CloudEndpoints.h"
#include "Runtime/Analytics/ConnectSettings.h"
#include "Runtime/Analytics/DeviceInfoSources.h"
#include "Runtime/BackgroundJobs/BackgroundJobQueue.h"
#include "Runtime/Callbacks/GlobalCallbacks.h"
#include "Runtime/CloudServices/CloudClock.h"
#include "Runtime/CloudServices/CloudServiceEvent.h"
#include "Runtime/CloudServices/CloudWebServicesManager.h"
#include "Runtime/CloudServices/DataDispatcher.h"
#include "Runtime/CommandLine/CommandLine.h"
#include "Runtime/JSON/JsonReadTransfer.h"
#include "Runtime/PlatformQueries/PlatformQueries.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Services/Shell.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/Strings/Format.h"

using namespace KorvaEngine::CloudWebService;
using namespace KorvaEngine::Connect;

namespace
{
constexpr const char* kConfigFileName = "config";
constexpr const char* kValuesFileName = "values";
constexpr const char* kValuesPreference = "korva.analytics_values";
constexpr const char* kCloudUserIdKey = "korva.cloud_userid";
constexpr const char* kZeroUserId = "00000000000000000000000000000000";
constexpr const char* kPlatformName = "iPhonePlayer";
constexpr int32_t kPlatformCode = 8;

// The clients a main-thread continuation may still reach: one scheduled
// before a client's destruction finds it gone. Main thread.
std::set<BaseKorvaConnectClient*>& LiveClients()
{
    static std::set<BaseKorvaConnectClient*> clients;
    return clients;
}

bool IsDevelopmentBuild()
{
    // A process without build settings counts as a release build, so OnReady adds no debug header.
    const BuildSettings* settings = GetBuildSettingsPtr();
    return settings != nullptr && settings->isDebugBuild;
}

// UTC's broken-down time read as local time, minus local time.
int32_t LocalTimeOffsetMs(time_t now)
{
    // In a zone two hours ahead of UTC, 12:00 UTC is read as 12:00 local, which is 10:00 UTC, so
    // the result is -7200000: zones east of UTC give negative values. A failed conversion gives 0.
    struct tm utc = {};
    if (gmtime_r(&now, &utc) == nullptr)
        return 0;
    // gmtime_r leaves the daylight-saving flag at 0, which would make mktime read the fields as
    // standard time; -1 lets it decide, so the offset includes summer time.
    utc.tm_isdst = -1;
    const time_t asLocal = mktime(&utc);
    return asLocal == static_cast<time_t>(-1) ? 0 : static_cast<int32_t>((asLocal - now) * 1000);
}

void InvokeManagedRemoteSettingsUpdate()
{
    ScriptingExceptionPtr exception = nullptr;
    ScriptingInvocation("KorvaEngine.dll", "KorvaEngine", "RemoteSettings", "CallOnUpdate").InvokeChecked(&exception);
}

// Never null: SetPrefsUpdateNotifier puts this default back when given null, so OnConfigDispatched
// calls it unchecked.
KorvaConnectClient::PrefsUpdateNotifier s_PrefsUpdateNotifier = &InvokeManagedRemoteSettingsUpdate;

// The client registers itself as the user pointer, and the cast is unchecked, so the hook must be
// unregistered before the client is gone.
void OnConnectStateHook(void* client, int32_t kind, uint64_t sessionId, uint64_t elapsedMs)
{
    static_cast<KorvaConnectClient*>(client)->OnConnectStateChanged(kind, sessionId, elapsedMs);
}
} // namespace

BaseKorvaConnectClient::BaseKorvaConnectClient() : m_ListenerTable(ConfigListenerTable::Create())
{
    // From here on ContinueReadOnMainThread accepts this address. The set has no lock, so clients
    // are made and destroyed on the main thread.
    LiveClients().insert(this);
}

BaseKorvaConnectClient::~BaseKorvaConnectClient()
{
    LiveClients().erase(this);
    if (m_Handler != nullptr)
    {
        // The handler is reference counted and may outlive this client, so it must forget the
        // listener before the reference is dropped.
        m_Handler->SetListener(nullptr);
        m_Handler->Release();
        m_Handler = nullptr;
    }
    DropPendingEvents();
    UnregisterConnectConfigListener(m_ConnectListening, m_ConnectConfig, *m_ListenerTable);
    m_ListenerTable->Release();
}

bool BaseKorvaConnectClient::Initialize(const EngineString& cloudProjectId, const EngineString& localProjectId, uint32_t flags)
{
    // The key names the configuration file and the application in the header. An empty cloud
    // project with the local project "abc" gives "local.abc".
    m_ApplicationKey = cloudProjectId.empty() ? Format("local.%s", localProjectId.c_str()) : cloudProjectId;
    m_CloudProjectId = cloudProjectId;
    m_LocalProjectId = localProjectId;
    m_Flags = flags;
    // OnInitialize reads the fields set above, so the request comes last. Its result is ignored:
    // the method returns true even when the state machine refuses.
    RequestState(kStateInitialized);
    return true;
}

// True means that a transition ran, not that the target was reached: asking for Ready from
// Initialized runs OnStart and leaves the client Started, and ApplyConfig asks again once the
// configuration is there. A request for the present state, or one made from inside a transition,
// returns false and changes nothing.
bool BaseKorvaConnectClient::RequestState(int32_t target)
{
    if (m_InRequest)
        return false;
    const int32_t current = m_State.load();
    if (target == current)
        return false;
    int32_t next = target;
    if (current == kStateNone || current == kStateStopped)
    {
        // Initialisation is the one way out of these two states, so a stop before the first start
        // and a ready request after a shutdown are both refused.
        if (target != kStateInitialized)
            return false;
    }
    else if (current == kStateInitialized)
    {
        if (target == kStatePaused)
            return false;
        if (target == kStateReady)
            next = kStateStarted;
    }
    else if (current == kStateStarted)
    {
        // The last applied configuration switched the service off, so the client parks in Paused
        // and opens no session.
        if (target == kStateReady && !m_ConnectEnabled)
            next = kStatePaused;
    }
    else if (current == kStatePaused)
    {
        // The same session resumes directly with the configuration it has. A new session, or a
        // pause that came before the configuration arrived, goes through Started first.
        if (target == kStateReady && !(m_ConfigurationReceived && !m_NewSession))
            next = kStateStarted;
    }
    if (next == current)
        return false;

    // Held while the handler below runs, so that a nested request cannot change the state halfway.
    // The handlers store m_State themselves, at the point where events should take the other
    // route.
    m_InRequest = true;
    switch (next)
    {
    case kStateInitialized:
        OnInitialize();
        break;
    case kStateStarted:
        OnStart(current);
        break;
    case kStateReady:
        OnReady();
        break;
    case kStatePaused:
        OnPause();
        break;
    case kStateStopped:
        OnStop(current);
        break;
    default:
        break;
    }
    m_InRequest = false;
    return true;
}

void BaseKorvaConnectClient::OnInitialize()
{
    m_State.store(kStateInitialized);
    m_ConfigurationReceived = false;
    m_Header.appid = m_ApplicationKey;
    KorvaConnectSettings* settings = GetKorvaConnectSettingsPtr();
    // This may create a new user id and write it to the player preferences, so the first
    // initialisation can have that side effect.
    m_Header.userid = settings != nullptr ? GetCloudUserId(*settings) : EngineString();
    m_Header.sdk_ver = Format("Korva%s", kConnectEngineVersion);
    m_Header.platform = kPlatformName;
    m_Header.platformid = kPlatformCode;
    m_Header.localprojectid = m_LocalProjectId;
    m_Header.deviceid = GetConnectDeviceId();
    // Decides whether LoadPersistentValues and SavePersistentValues use a file or the player
    // preferences; both must follow the same choice.
    m_PersistentDataPathAvailable = !GetPersistentDataPath().empty();
    // Shutdown clears the handler, so initialising again creates a new one. The reference taken
    // here is given back by Shutdown or the destructor.
    if (m_Handler == nullptr)
    {
        m_Handler = CreateCloudServiceHandler();
        if (m_Handler != nullptr)
            m_Handler->AddRef();
    }
    RegisterConnectConfigListener(m_ConnectListening, m_ConnectConfig, *m_ListenerTable);
    if (m_Handler != nullptr)
    {
        m_Handler->Initialize(m_ApplicationKey, m_Flags);
        m_Handler->SetListener(this);
    }
}

void BaseKorvaConnectClient::OnStart(int32_t previousState)
{
    m_State.store(kStateStarted);
    // A client paused while its configuration was on the way keeps waiting for that answer and
    // starts no second read; ApplyConfig then finds it Started and goes on to Ready.
    if (previousState == kStatePaused && !m_ConfigurationReceived)
        return;
    m_ConfigurationReceived = false;
    // The stored file is read first just once per client. Later starts download at once, and the
    // end of the download leads to ReadConfigAsync.
    if (m_ConfigReadOnce)
        FetchRemoteConfig();
    else
        ReadConfigAsync();
}

void BaseKorvaConnectClient::ReadConfigAsync()
{
    if (m_Handler == nullptr)
        return;
    // Counted before the request, because the answer may arrive on another thread before
    // ReadFileAsync returns; OnReadFileDone takes it off again.
    m_ConfigInFlight.fetch_add(1);
    m_ReadRequestedAt = GetCloudClock().MonotonicNanoseconds();
    m_Handler->ReadFileAsync(kConfigFileName);
}

bool BaseKorvaConnectClient::IsConfigurationInFlight()
{
    // Covers the read and the download but not the main-thread step after them: the count falls
    // once that step is scheduled, so false does not mean that the configuration has been applied.
    return m_ConfigInFlight.load() > 0 || (m_Handler != nullptr && m_Handler->IsDownloadTransferring());
}

void BaseKorvaConnectClient::OnReady()
{
    // Stored first, so that events queued from now on go to the handler and not to the pending
    // list.
    m_State.store(kStateReady);
    if (m_Handler == nullptr)
        return;
    // Resuming a session that was ready before keeps the dispatcher's retry state; another session
    // starts afresh.
    if (m_NewSession || m_SessionId != m_ReadySessionId)
    {
        m_Handler->ResetDispatchRetry();
        m_ReadySessionId = m_SessionId;
    }
    const bool development = IsDevelopmentBuild();
    // The header is turned into text once per entry into Ready, so the session id and debug flag
    // must be filled in before ToJson.
    m_Header.debug_device = development;
    m_Header.sessionid = static_cast<int64_t>(m_SessionId);
    EngineString header;
    m_Header.ToJson(header);
    SessionQueueValues queueValues;
    DispatchConfig dispatch;
    MakeDispatchSettings(m_ConnectConfig, m_EventsVersion, m_TestEventUrl, queueValues, dispatch);
    m_Handler->StartSession(header, queueValues.maxEventsPerContainer, queueValues.timeoutSeconds);
    WWWRestHeaderMap extraHeaders;
    if (development)
        extraHeaders["debug_device"] = "true";
    m_Handler->ConfigureDispatcher(dispatch, extraHeaders);

    if (m_NewSession)
    {
        AppStartEvent start;
        QueueEvent(start, true);
        // Sent once per installation: the flag is saved with the persistent values below and is
        // found set on the next run.
        if (!m_PersistentValues.app_installed)
        {
            AppInstallEvent install;
            install.korva_ver = kConnectEngineVersion;
            install.app_ver = GetApplicationShellServices().GetBundleVersion();
            QueueEvent(install, true);
            m_PersistentValues.app_installed = true;
        }
    }
    CheckAppUpdate();
    SavePersistentValues();

    // The waiting events follow the start, install and device events, so the session opens with
    // those. They are swapped out under the lock and sent without it, so other threads are not
    // held up meanwhile.
    std::vector<QueuedEvent*> pending;
    {
        Mutex::AutoLock lock(m_PendingMutex);
        pending.swap(m_PendingEvents);
    }
    for (QueuedEvent* event : pending)
    {
        m_Handler->QueueEvent(*event);
        event->Release();
    }
    // Cleared last, because the retry reset and the start event depend on it; resuming the same
    // session then sends no second start event.
    m_NewSession = false;
}

// Reports the device when its hash differs from the saved one, preceded by an update event when a
// version changed.
void BaseKorvaConnectClient::CheckAppUpdate()
{
    DeviceInfoEvent info;
    // Compares with the values of the previous entry into Ready in this run, so a plain resume
    // ends here without the hash test.
    const bool sameSnapshot = m_SnapshotTaken && info.os_ver == m_SnapshotOs && info.app_ver == m_SnapshotApp &&
                              info.engine_ver == m_SnapshotEngine && info.debug_build == m_SnapshotDebug;
    m_SnapshotTaken = true;
    m_SnapshotOs = info.os_ver;
    m_SnapshotApp = info.app_ver;
    m_SnapshotEngine = info.engine_ver;
    m_SnapshotDebug = info.debug_build;
    if (sameSnapshot || info.device_info_hash == m_PersistentValues.app_info_hash)
        return;
    // With no saved versions there is nothing to update from: a first installation sends device
    // information but no update event, and its versions are recorded.
    const bool firstInstallation = m_PersistentValues.engine_ver.empty() && m_PersistentValues.app_ver.empty();
    m_PersistentValues.app_info_hash = info.device_info_hash;
    bool updateSent = false;
    if (!firstInstallation)
    {
        AppUpdateEvent update;
        // Only the changed versions are filled in. Going from app 1.0 to 1.1 on the same engine
        // sends app_ver alone; a new system version changes neither, so just the device event goes
        // out.
        if (m_PersistentValues.engine_ver != info.engine_ver)
            update.korva_ver = info.engine_ver;
        if (m_PersistentValues.app_ver != info.app_ver)
            update.app_ver = info.app_ver;
        if (!update.korva_ver.empty() || !update.app_ver.empty())
        {
            QueueEvent(update, true);
            updateSent = true;
        }
    }
    info.FillDetails();
    QueueEvent(info, true);
    if (updateSent || firstInstallation)
    {
        m_PersistentValues.engine_ver = info.engine_ver;
        m_PersistentValues.app_ver = info.app_ver;
    }
}

void BaseKorvaConnectClient::OnLeaveReady()
{
    SendAppRunning();
    SavePersistentValues();
}

void BaseKorvaConnectClient::SendAppRunning()
{
    // Less than a full second is not reported, and the rest is cut to whole seconds: 2500 ms is
    // sent as 2.
    if (m_SessionElapsedMs < 1000)
        return;
    AppRunningEvent running(static_cast<int32_t>(m_SessionElapsedMs / 1000), 0, 0, 0);
    running.local_time_offset = LocalTimeOffsetMs(static_cast<time_t>(GetCloudClock().WallSeconds()));
    QueueEvent(running, false);
}

void BaseKorvaConnectClient::OnPause()
{
    // Must come before the state changes: the running event is not immediate, so once Paused it
    // would land in the pending list and miss the flush below.
    OnLeaveReady();
    m_State.store(kStatePaused);
    if (m_Handler != nullptr)
    {
        m_Handler->Flush();
        m_Handler->PauseSession(true);
    }
}

void BaseKorvaConnectClient::OnStop(int32_t previousState)
{
    // The dispatcher stops first: the last session is archived on the worker
    // once its events are added, and a dispatcher still running would start
    // posting it while the process ends, so that it arrived on some runs and
    // on others was cut off and sent again by the next. Archived, it waits
    // for the next run, which sends it once.
    if (m_Handler != nullptr)
        m_Handler->StopDispatcher();
    // A client stopped from Paused has already sent its running time in OnPause.
    if (previousState == kStateReady)
        OnLeaveReady();
    AppStopEvent stop;
    // Immediate, because the client may be Paused or Started here, and the event has to reach the
    // handler before the flush and the end of the session.
    QueueEvent(stop, true);
    if (m_Handler != nullptr)
        m_Handler->Flush();
    m_State.store(kStateStopped);
    if (m_Handler != nullptr)
        m_Handler->StopSession();
}

// Stamps the event with the wall clock, then hands it to the handler or keeps it for OnReady. True
// does not promise delivery: an event dropped because the list is full also returns true.
bool BaseKorvaConnectClient::QueueEvent(CloudServiceEvent& event, const char* prefix, int32_t version, bool immediate)
{
    event.SetTimestamp(static_cast<int64_t>(GetCloudClock().WallMilliseconds()));
    // The comparison with the current version comes first, so version 0 gives 0 when that is the
    // current one and 1 otherwise; other versions give 2.
    const uint32_t kind = version == m_EventsVersion ? 0u : (version == 0 ? 1u : 2u);
    // The line is written straight into the queued event: one allocation and
    // no copy for every event the game sends.
    QueuedEvent* queued = QueuedEvent::Create(EngineString(), event.GetFlags(), kind);
    event.ToJson(queued->text, static_cast<uint32_t>(version), prefix);
    if (m_Handler != nullptr && (immediate || m_State.load() == kStateReady))
    {
        m_Handler->QueueEvent(*queued);
        // The client's own reference ends here; an event in the pending list keeps it until
        // OnReady or DropPendingEvents.
        queued->Release();
        return true;
    }
    Mutex::AutoLock lock(m_PendingMutex);
    // When the list is full the newest event is discarded and counted, so the earliest ones
    // survive.
    if (m_PendingEvents.size() >= kMaxPendingEvents)
    {
        queued->Release();
        m_DroppedEvents.fetch_add(1);
        return true;
    }
    m_PendingEvents.push_back(queued);
    return true;
}

size_t BaseKorvaConnectClient::GetPendingEventCount() const
{
    Mutex::AutoLock lock(m_PendingMutex);
    return m_PendingEvents.size();
}

std::vector<EngineString> BaseKorvaConnectClient::GetPendingEventTexts() const
{
    Mutex::AutoLock lock(m_PendingMutex);
    std::vector<EngineString> texts;
    for (const QueuedEvent* event : m_PendingEvents)
        texts.push_back(event->text);
    return texts;
}

void BaseKorvaConnectClient::DropPendingEvents()
{
    std::vector<QueuedEvent*> pending;
    {
        Mutex::AutoLock lock(m_PendingMutex);
        // Taken out under the lock and released outside it, so no release runs while other threads
        // wait to queue.
        pending.swap(m_PendingEvents);
    }
    for (QueuedEvent* event : pending)
        event->Release();
}

bool BaseKorvaConnectClient::Shutdown()
{
    // Returns false when there is nothing to shut down or when called from inside a transition,
    // which still needs the handler.
    if (m_State.load() == kStateNone || m_Handler == nullptr || m_InRequest)
        return false;
    // The stop comes before the handler is released, because OnStop sends the last events through
    // it. A later Initialize may start the client again.
    RequestState(kStateStopped);
    UnregisterConnectConfigListener(m_ConnectListening, m_ConnectConfig, *m_ListenerTable);
    m_Handler->SetListener(nullptr);
    m_Handler->Release();
    m_Handler = nullptr;
    return true;
}

void BaseKorvaConnectClient::FetchRemoteConfig()
{
    if (m_Handler == nullptr)
        return;
    // A test URL replaces the configured root. With the key "local.abc" the file asked for is
    // "local.abc.json" below it.
    const EngineString& root = !m_TestConfigUrl.empty() ? m_TestConfigUrl : m_ConnectConfig.config_end_point;
    const EngineString url = Format("%s/%s.json", root.c_str(), m_ApplicationKey.c_str());
    WWWRestHeaderMap headers;
    headers["platform"] = kPlatformName;
    headers["userid"] = m_Header.userid.c_str();
    // Lets the server answer that the configuration has not changed since the etag was stored.
    if (!m_PersistentValues.config_etag.empty())
        headers["If-None-Match"] = m_PersistentValues.config_etag.c_str();
    m_Handler->DownloadFile(kConfigFileName, url, &headers);
}

// The success flag and the status are ignored: the file is read again however the download ended,
// so a failed one still leads on to ApplyConfig. An answer without an etag keeps the earlier one.
void BaseKorvaConnectClient::OnDownloadFileDone(const EngineString&, const EngineString& etag, bool, uint32_t)
{
    if (m_State.load() != kStateStopped)
    {
        if (!etag.empty())
            m_PersistentValues.config_etag = etag;
        ReadConfigAsync();
    }
}

void BaseKorvaConnectClient::OnReadFileDone(const EngineString&, const EngineString& contents, int32_t result)
{
    if (m_State.load() != kStateStopped)
    {
        {
            Mutex::AutoLock lock(m_ReadMutex);
            m_Reads.push_back({contents, result});
        }
        // The readers write the analytics limits and the fetch adds to the
        // handler's downloads, both of which the main thread reads unlocked.
        GetBackgroundJobQueue().ScheduleMainThreadCallback(&ContinueReadOnMainThread, this);
    }
    // Lowered after the continuation is scheduled, and also when the client has stopped, so each
    // answered request is counted off.
    m_ConfigInFlight.fetch_sub(1);
}

void BaseKorvaConnectClient::ContinueReadOnMainThread(void* client)
{
    BaseKorvaConnectClient* const self = static_cast<BaseKorvaConnectClient*>(client);
    // Looks up the address without touching the object, which may have been destroyed since the
    // callback was scheduled.
    if (LiveClients().count(self) == 0)
        return;
    // An answer read within the clock reading of its request (a stepped
    // frame) waits for the next frame, once: when it is applied must not
    // depend on how fast the worker was.
    if (!self->m_ReadDeferred && GetCloudClock().MonotonicNanoseconds() == self->m_ReadRequestedAt)
    {
        self->m_ReadDeferred = true;
        GetBackgroundJobQueue().ScheduleMainThreadCallback(&ContinueReadOnMainThread, client);
        return;
    }
    self->m_ReadDeferred = false;
    self->ContinueRead();
}

void BaseKorvaConnectClient::ContinueRead()
{
    std::vector<ReadResult> reads;
    {
        Mutex::AutoLock lock(m_ReadMutex);
        // One call takes every answer collected so far, so a later callback may find the list
        // empty and do nothing.
        reads.swap(m_Reads);
    }
    for (const ReadResult& read : reads)
    {
        if (m_State.load() == kStateStopped)
            return;
        // A read without a result dispatches nothing but still moves the sequence on, so a first
        // run with no stored file is not stuck.
        if (read.result != 0)
        {
            m_ListenerTable->Dispatch(read.text.c_str(), read.text.size());
            OnConfigDispatched();
        }
        if (!m_ConfigReadOnce)
        {
            m_ConfigReadOnce = true;
            // Loaded before the fetch, which sends the saved etag.
            LoadPersistentValues();
            FetchRemoteConfig();
        }
        else
            ApplyConfig();
    }
}

void BaseKorvaConnectClient::ApplyConfig()
{
    // The flag and the events version must be set before Ready is requested: the first decides
    // between Ready and Paused, and OnReady builds the dispatch settings from the second.
    m_ConnectEnabled = m_ConnectConfig.enabled;
    if (!m_ConnectEnabled)
        DropPendingEvents();
    m_EventsVersion = AppliedEventsVersion(m_ConnectConfig, m_EventsVersion);
    m_ConfigurationReceived = true;
    // A client paused in the meantime stays paused; the received flag lets it go straight to Ready
    // when the same session resumes.
    if (m_State.load() == kStateStarted)
        RequestState(kStateReady);
}

void BaseKorvaConnectClient::LoadPersistentValues()
{
    EngineString text;
    if (m_PersistentDataPathAvailable)
    {
        if (m_Handler != nullptr)
            m_Handler->ReadFile(kValuesFileName, text);
    }
    else
        text = GetApplicationShellServices().GetPlayerPrefsString(kValuesPreference, "");
    // With no handler, or nothing stored, the parser is given empty text.
    m_PersistentValues.LoadFromJson(text);
}

void BaseKorvaConnectClient::SavePersistentValues()
{
    EngineString text;
    m_PersistentValues.SaveToJson(text);
    if (m_PersistentDataPathAvailable)
    {
        if (m_Handler != nullptr)
            m_Handler->WriteFile(kValuesFileName, text);
    }
    else
        GetApplicationShellServices().SetPlayerPrefsString(kValuesPreference, text);
}

KorvaConnectClient::KorvaConnectClient()
{
    // The results are kept so that the destructor removes just what was registered.
    m_HookRegistered = GetGlobalCallbacks().connectStateChanged.Register(nullptr, &OnConnectStateHook, this);
    ConfigListenerTable& table = GetConfigListenerTable();
    m_PrefsListening = ConfigListenerTable::AddListener(table.GetListeners("prefs"), nullptr, &ReadPrefsSection, this);
}

KorvaConnectClient::~KorvaConnectClient()
{
    if (m_HookRegistered)
        GetGlobalCallbacks().connectStateChanged.Unregister(&OnConnectStateHook, this);
    if (m_PrefsListening)
        ConfigListenerTable::RemoveListener(GetConfigListenerTable().GetListeners("prefs"), &ReadPrefsSection, this);
    // Follows the unregistering, so no callback can start the client again, and runs the stop
    // events before the base destructor releases what is left.
    Shutdown();
}

bool KorvaConnectClient::InitializeFromSettings()
{
    const KorvaConnectSettings* settings = GetKorvaConnectSettingsPtr();
    if (settings == nullptr)
        return false;
    // Test mode works without an interactive session and may replace either URL; otherwise a
    // non-interactive process gets no client.
    if (settings->m_TestMode)
    {
        if (!settings->m_TestConfigUrl.empty())
            m_TestConfigUrl = settings->m_TestConfigUrl;
        if (!settings->m_TestEventUrl.empty())
            m_TestEventUrl = settings->m_TestEventUrl;
    }
    else if (!IsInteractiveSession())
        return false;
    // Without a configuration URL the cloud services are off.
    if (m_TestConfigUrl.empty() && GetConnectConfig().config_end_point.empty())
        return false;
    return Initialize(GetConnectCloudProjectId(), GetConnectLocalProjectId(), 0);
}

// Kind 0 shuts the client down, 2 pauses it, and 1 and 3 ask for Ready; other kinds just update
// the session fields.
void KorvaConnectClient::OnConnectStateChanged(int32_t kind, uint64_t sessionId, uint64_t elapsedMs)
{
    // Compared before the id is overwritten. The elapsed time is stored before any transition,
    // because leaving Ready reports it as running time.
    m_NewSession = sessionId != m_SessionId;
    m_SessionId = sessionId;
    m_SessionElapsedMs = elapsedMs;
    if (kind == 2)
    {
        RequestState(kStatePaused);
        return;
    }
    if (kind == 0)
    {
        Shutdown();
        return;
    }
    if (kind != 1 && kind != 3)
        return;
    const int32_t state = GetState();
    // A client in these states refuses Ready, so it is initialised first; if the settings do not
    // allow that, nothing more happens.
    if ((state == kStateNone || state == kStateStopped) && !InitializeFromSettings())
        return;
    // The same session resuming does not ask for the advertising identifier again.
    if (kind == 3 && !m_NewSession)
    {
        RequestState(kStateReady);
        return;
    }
    if (!RequestState(kStateReady))
        return;
    const KorvaAdsSettings* ads = GetAdsSettings();
    // The answer arrives in OnAdsIdReceived before this call returns.
    if (ads != nullptr && ads->m_Enabled && IsInteractiveSession())
        GetAdsIdHandler().RequestAdsId(this);
}

void KorvaConnectClient::OnAdsIdReceived(const EngineString& advertisingId, bool trackingEnabled, const EngineString& errorText)
{
    // The advertising identifier is used only while tracking is allowed.
    if (!errorText.empty() || advertisingId.empty() || !trackingEnabled)
        return;
    DeviceInfoEvent info(advertisingId, trackingEnabled);
    // Not immediate: while the client is still Started the event waits in the pending list until
    // the session opens.
    QueueEvent(info, false);
}

CloudServiceHandler* KorvaConnectClient::CreateCloudServiceHandler()
{
    CloudWebServicesManager* manager = GetCloudWebServicesManager();
    return manager != nullptr ? manager->GetCloudServiceHandler(kCloudServiceAnalytics) : nullptr;
}

void KorvaConnectClient::ReadPrefsSection(void* client, const EngineString& section, JsonReadTransfer& transfer)
{
    JsonNode* const root = transfer.GetCurrentNode();
    JsonNode* const value = root != nullptr ? transfer.FindMember(root, section.c_str()) : nullptr;
    if (value == nullptr || !value->IsObject())
        return;
    // The reader works on the current node, so it is moved to the section and put back afterwards
    // for whoever reads the transfer next. A missing section leaves the earlier settings as they
    // are.
    transfer.SetCurrentNode(value);
    static_cast<KorvaConnectClient*>(client)->OnPrefsConfig(transfer);
    transfer.SetCurrentNode(root);
}

void KorvaConnectClient::OnPrefsConfig(JsonReadTransfer& transfer)
{
    JsonNode* const object = transfer.GetCurrentNode();
    {
        Mutex::AutoLock lock(m_PrefsMutex);
        // The table is replaced, not merged: a key absent from the new section disappears. If a
        // key occurs twice, the later value wins.
        m_Prefs.clear();
        // By index: the iterators' comparison is ambiguous under C++20.
        for (rapidjson::SizeType i = 0; i < object->MemberCount(); ++i)
        {
            const auto& member = *(object->MemberBegin() + i);
            RemoteSettingValue entry;
            const JsonNode& value = member.value;
            // A number written as 3 is stored as an integer and 3.0 as a double, so the spelling
            // in the configuration decides the kind.
            if (value.IsInt())
            {
                entry.kind = RemoteSettingValue::kInt;
                entry.intValue = value.GetInt();
            }
            else if (value.IsDouble())
            {
                entry.kind = RemoteSettingValue::kDouble;
                entry.doubleValue = value.GetDouble();
            }
            else if (value.IsBool())
            {
                entry.kind = RemoteSettingValue::kBool;
                entry.boolValue = value.GetBool();
            }
            else if (value.IsString())
            {
                entry.kind = RemoteSettingValue::kString;
                entry.text.assign(value.GetString(), value.GetStringLength());
            }
            else
                // Nulls, arrays, objects and integers beyond 32 bits have no
                // kind in the table.
                continue;
            m_Prefs[EngineString(member.name.GetString(), member.name.GetStringLength())] = entry;
        }
    }
    m_PrefsUpdated = true;
}

void KorvaConnectClient::OnConfigDispatched()
{
    if (!m_PrefsUpdated)
        return;
    // Cleared before the call, so an update that arrives during the notifier is not lost. The
    // mutex is not held here, so the notifier may call GetRemotePrefs.
    m_PrefsUpdated = false;
    s_PrefsUpdateNotifier();
}

std::map<EngineString, RemoteSettingValue> KorvaConnectClient::GetRemotePrefs() const
{
    Mutex::AutoLock lock(m_PrefsMutex);
    // A copy, so the caller can walk it while a new configuration replaces the table.
    return m_Prefs;
}

void KorvaConnectClient::SetPrefsUpdateNotifier(PrefsUpdateNotifier notifier)
{
    s_PrefsUpdateNotifier = notifier != nullptr ? notifier : &InvokeManagedRemoteSettingsUpdate;
}

void KorvaConnectClient::InstallMaker()
{
    GetConnectClientHolder().SetMaker(&MakeRuntimeStaticObject<KorvaConnectClient>, &DestroyRuntimeStaticObject<KorvaConnectClient>);
}

bool HasCloudConfigurationUrl()
{
    if (!GetCloudEndpoints().configRootUrl.empty())
        return true;
    const KorvaConnectSettings* settings = GetKorvaConnectSettingsPtr();
    // The test URL counts only while test mode is on, as in InitializeFromSettings.
    return settings != nullptr && settings->m_TestMode && !settings->m_TestConfigUrl.empty();
}

EngineString FormatCloudUserId(const uint8_t (&bytes)[16])
{
    EngineString text;
    for (int word = 0; word < 4; ++word)
    {
        const uint8_t* b = bytes + word * 4;
        // Each group of four bytes is read as a little-endian number: 01 02 03 04 becomes
        // "04030201". Leading zeros are kept, so the text has 32 digits.
        const uint32_t value = static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) | (static_cast<uint32_t>(b[2]) << 16) |
                               (static_cast<uint32_t>(b[3]) << 24);
        text += Format("%08x", value);
    }
    return text;
}

// Tries the settings, the player preferences and the older analytics settings in turn, and makes a
// new id when none has one. The result is kept in the settings, so later calls return at the first
// test.
EngineString GetCloudUserId(KorvaConnectSettings& settings)
{
    if (!settings.m_CloudUserId.empty())
        return settings.m_CloudUserId;
    ApplicationShellServices& shell = GetApplicationShellServices();
    settings.m_CloudUserId = shell.GetPlayerPrefsString(kCloudUserIdKey, "");
    // A stored value equal to kZeroUserId is passed over and replaced below.
    if (!settings.m_CloudUserId.empty() && settings.m_CloudUserId != kZeroUserId)
        return settings.m_CloudUserId;
    settings.m_CloudUserId = KorvaAnalyticsSettings::ReadLegacyUserId();
    if (!settings.m_CloudUserId.empty())
    {
        // Copied to the current key, so the next run finds it without the older settings.
        shell.SetPlayerPrefsString(kCloudUserIdKey, settings.m_CloudUserId);
        return settings.m_CloudUserId;
    }
    // A random version-4 identifier.
    std::random_device source;
    uint8_t bytes[16];
    for (size_t i = 0; i < sizeof(bytes); i += 4)
    {
        // The lowest byte goes first, the order that FormatCloudUserId reads back.
        const uint32_t word = source();
        for (size_t j = 0; j < 4; ++j)
            bytes[i + j] = static_cast<uint8_t>(word >> (8 * j));
    }
    // These two bytes carry the version and variant bits: 0xab in byte 6 becomes 0x4b, and 0xff in
    // byte 8 becomes 0xbf. The other bits stay random.
    bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0f) | 0x40);
    bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3f) | 0x80);
    settings.m_CloudUserId = FormatCloudUserId(bytes);
    shell.SetPlayerPrefsString(kCloudUserIdKey, settings.m_CloudUserId);
    // Written out at once, so that a run ending early does not leave the next one to make another
    // id.
    shell.SyncPlayerPrefs();
    return settings.m_CloudUserId;
}
