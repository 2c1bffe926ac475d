#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <vector>

#include "Runtime/Analytics/CloudSingletons.h"
#include "Runtime/Analytics/ConnectEvents.h"
#include "Runtime/Analytics/PersistentValues.h"
#include "Runtime/Analytics/RemoteConfig.h"
#include "Runtime/CloudServices/CloudServiceHandler.h"
#include "Runtime/Strings/EngineString.h"
#include "Runtime/Threads/Mutex.h"

class KorvaConnectSettings;

// One value of the remote "prefs" table.
struct RemoteSettingValue
{
    enum Kind : int32_t
    {
        kInt = 0,
        kDouble = 1,
        kBool = 2,
        kString = 3,
    };
    Kind kind = kInt;
    union
    {
        int32_t intValue;
        double doubleValue;
        bool boolValue;
    };
    EngineString text;

    RemoteSettingValue() : doubleValue(0.0) {}
};

// The connect client's state machine over one cloud service handler: it
// reads and fetches the remote configuration, starts the handler's sessions
// and queues the life-cycle events, and holds events back until it is ready.
// Main thread, except OnReadFileDone (cloud worker) and the pending list
// (under its mutex).
class BaseKorvaConnectClient : public KorvaEngine::CloudWebService::ICloudServiceHandlerListener
{
public:
    enum State : int32_t
    {
        kStateNone = 0,
        kStateInitialized = 1,
        kStateStarted = 2,
        kStateReady = 3,
        kStatePaused = 4,
        kStateStopped = 5,
    };
    // Events waiting for the ready state beyond this are dropped and counted:
    // a client that never becomes ready would otherwise keep them all.
    static constexpr size_t kMaxPendingEvents = 1000;

    BaseKorvaConnectClient();
    virtual ~BaseKorvaConnectClient();
    BaseKorvaConnectClient(const BaseKorvaConnectClient&) = delete;
    BaseKorvaConnectClient& operator=(const BaseKorvaConnectClient&) = delete;

    void OnDownloadFileDone(const EngineString& fileName, const EngineString& etag, bool changed, uint32_t status) override;
    // Cloud worker: keeps the text and lets the main thread go on with it.
    void OnReadFileDone(const EngineString& fileName, const EngineString& contents, int32_t result) override;

    bool Initialize(const EngineString& cloudProjectId, const EngineString& localProjectId, uint32_t flags);
    bool RequestState(int32_t target);
    // Stamps and serialises the event at once; it may be destroyed after.
    bool QueueEvent(KorvaEngine::CloudWebService::CloudServiceEvent& event, const char* prefix, int32_t version, bool immediate);
    bool QueueEvent(KorvaEngine::CloudWebService::CloudServiceEvent& event, bool immediate)
    {
        return QueueEvent(event, m_EventTypePrefix, m_EventsVersion, immediate);
    }
    bool Shutdown();

    int32_t GetState() const { return m_State.load(); }
    int32_t GetEventsVersion() const { return m_EventsVersion; }
    const char* GetEventTypePrefix() const { return m_EventTypePrefix; }
    const EngineString& GetApplicationKey() const { return m_ApplicationKey; }
    bool IsConnectEnabled() const { return m_ConnectEnabled; }
    bool IsConfigurationReceived() const { return m_ConfigurationReceived; }
    // True while a download of the configuration document transfers or a
    // read of it has not handed its answer to the main thread yet. A host
    // that steps its frames waits on this at each frame's start: as an answer
    // is applied no earlier than the first cloud clock reading after its
    // request, each lands in the same frame on every run. Main thread.
    bool IsConfigurationInFlight();
    size_t GetPendingEventCount() const;
    std::vector<EngineString> GetPendingEventTexts() const;
    uint64_t GetDroppedEventCount() const { return m_DroppedEvents.load(); }
    KorvaEngine::Connect::PersistentValues& GetPersistentValues() { return m_PersistentValues; }
    ConfigListenerTable& GetConfigListenerTable() { return *m_ListenerTable; }
    const KorvaEngine::Connect::ConfigValue& GetConnectConfig() const { return m_ConnectConfig; }
    KorvaEngine::CloudWebService::CloudServiceHandler* GetCloudServiceHandler() const { return m_Handler; }

protected:
    virtual KorvaEngine::CloudWebService::CloudServiceHandler* CreateCloudServiceHandler() = 0;
    virtual void OnInitialize();
    virtual void OnStart(int32_t previousState);
    virtual void OnReady();
    virtual void OnLeaveReady();
    virtual void OnPause();
    virtual void OnStop(int32_t previousState);
    virtual void SendAppRunning();
    // Called on the main thread after a document was handed to the readers.
    virtual void OnConfigDispatched() {}

    void FetchRemoteConfig();
    void ApplyConfig();
    void CheckAppUpdate();
    void LoadPersistentValues();
    void SavePersistentValues();
    void DropPendingEvents();

    uint64_t m_SessionId = 0;
    uint64_t m_SessionElapsedMs = 0;
    bool m_NewSession = false;
    EngineString m_TestConfigUrl;
    EngineString m_TestEventUrl;

private:
    struct ReadResult
    {
        EngineString text;
        int32_t result = 0;
    };
    static void ContinueReadOnMainThread(void* client);
    void ContinueRead();
    void ReadConfigAsync();

    std::atomic<int32_t> m_State{kStateNone};
    int32_t m_EventsVersion = 0;
    const char* m_EventTypePrefix = "analytics";
    EngineString m_ApplicationKey;
    EngineString m_CloudProjectId;
    EngineString m_LocalProjectId;
    uint64_t m_ReadySessionId = 0;
    bool m_ConfigReadOnce = false;
    bool m_PersistentDataPathAvailable = false;
    bool m_ConfigurationReceived = false;
    std::atomic<int32_t> m_ConfigInFlight{0};
    // The cloud clock's monotonic reading when the last read was requested.
    uint64_t m_ReadRequestedAt = 0;
    bool m_ReadDeferred = false;
    bool m_ConnectEnabled = true;
    bool m_InRequest = false;
    KorvaEngine::Connect::ConnectCommonHeader m_Header;
    KorvaEngine::CloudWebService::CloudServiceHandler* m_Handler = nullptr;
    uint32_t m_Flags = 0;
    mutable Mutex m_PendingMutex;
    std::vector<KorvaEngine::CloudWebService::QueuedEvent*> m_PendingEvents;
    std::atomic<uint64_t> m_DroppedEvents{0};
    ConfigListenerTable* m_ListenerTable;
    bool m_ConnectListening = false;
    KorvaEngine::Connect::ConfigValue m_ConnectConfig;
    // The identifying texts of the last update check, in memory only.
    EngineString m_SnapshotOs;
    EngineString m_SnapshotApp;
    EngineString m_SnapshotEngine;
    bool m_SnapshotDebug = false;
    bool m_SnapshotTaken = false;
    KorvaEngine::Connect::PersistentValues m_PersistentValues;
    // Reads finished on the worker, waiting for the main thread.
    Mutex m_ReadMutex;
    std::vector<ReadResult> m_Reads;
};

// The process-wide client of the analytics service.
class KorvaConnectClient final : public BaseKorvaConnectClient, public IAdsIdListener
{
public:
    KorvaConnectClient();
    ~KorvaConnectClient() override;

    // False without the connect settings, without a configuration URL, or in
    // a batch or automated run outside test mode.
    bool InitializeFromSettings();
    void OnConnectStateChanged(int32_t kind, uint64_t sessionId, uint64_t elapsedMs);
    void OnAdsIdReceived(const EngineString& advertisingId, bool trackingEnabled, const EngineString& errorText) override;

    // A copy of the "prefs" table.
    std::map<EngineString, RemoteSettingValue> GetRemotePrefs() const;
    // What runs on the main thread after a "prefs" value was read; by default
    // the managed RemoteSettings.CallOnUpdate. Null restores the default.
    using PrefsUpdateNotifier = void (*)();
    static void SetPrefsUpdateNotifier(PrefsUpdateNotifier notifier);

    // Lets the client's holder make it.
    static void InstallMaker();

protected:
    KorvaEngine::CloudWebService::CloudServiceHandler* CreateCloudServiceHandler() override;
    void OnConfigDispatched() override;

private:
    static void ReadPrefsSection(void* client, const EngineString& section, JsonReadTransfer& transfer);
    void OnPrefsConfig(JsonReadTransfer& transfer);

    mutable Mutex m_PrefsMutex;
    std::map<EngineString, RemoteSettingValue> m_Prefs;
    bool m_PrefsListening = false;
    bool m_PrefsUpdated = false;
    bool m_HookRegistered = false;
};

// Whether the cloud services have a configuration URL: the host's endpoint or,
// in test mode, the connect settings' test URL. Without one they are off.
bool HasCloudConfigurationUrl();

// The player's cloud user id, cached in the settings and kept in the
// preference "korva.cloud_userid"; made when missing or all zeros.
EngineString GetCloudUserId(KorvaConnectSettings& settings);
// 16 random bytes as four little-endian words, each written as 8 lower-case
// hexadecimal digits.
EngineString FormatCloudUserId(const uint8_t (&bytes)[16]);
