#pragma once

#include <atomic>
#include <cstdint>

#include "Runtime/Analytics/CustomEvents.h"
#include "Runtime/Analytics/RemoteConfig.h"
#include "Runtime/Objects/StandInClasses.h"
#include "Runtime/Services/Analytics.h"
#include "Runtime/Strings/EngineString.h"

class BaseKorvaConnectClient;
class LoadedObjectQueue;

class BaseKorvaAnalytics
{
public:
    virtual ~BaseKorvaAnalytics() = default;
    virtual bool IsEnabled() const = 0;
};

// The analytics client: checks custom events against the "analytics"
// section's switch and limits and hands them, and the scene events, to the
// connect client. Counted: the manager holds the first reference, each
// managed handler one more. Main thread.
class KorvaAnalytics final : public BaseKorvaAnalytics
{
public:
    explicit KorvaAnalytics(BaseKorvaConnectClient* connectClient);
    ~KorvaAnalytics() override;
    KorvaAnalytics(const KorvaAnalytics&) = delete;
    KorvaAnalytics& operator=(const KorvaAnalytics&) = delete;

    // The "analytics" section's switch; off too while the cloud services have
    // no configuration URL, so nothing is queued for a client that never
    // starts.
    bool IsEnabled() const override;
    void Retain() { m_RefCount.fetch_add(1, std::memory_order_seq_cst); }
    // The release that reaches 0 destroys the client.
    void Release();

    void Start();
    void Stop();

    // Result codes of KorvaEngine::Analytics::CustomEventResult.
    int32_t SendCustomEventName(const EngineString& name);
    int32_t SendCustomEvent(KorvaEngine::Analytics::UserCustomEvent& event);
    // A finished scene load: "korva.sceneLoad" for a named scene, no limits.
    void SendSceneLoad(const EngineString& sceneName, int32_t buildIndex, uint32_t totalLevels);
    // The four timings in milliseconds, as "sceneLoadingTime".
    void SendSceneLoadTimings(const char* sceneName, float background, float integrate, float timeSlicedIntegrate, float total);

    const char* GetName() const { return m_Name; }
    int32_t GetReferenceCount() const { return m_RefCount.load(); }
    KorvaEngine::Analytics::ConfigValue& GetConfig() { return m_Config; }
    BaseKorvaConnectClient* GetConnectClient() const { return m_ConnectClient; }

private:
    static void OnSceneLoaded(void* client, int32_t scene, LoadedObjectQueue& objects, int32_t loadMode);
    static void OnSceneLoadTimings(void* client, float background, float integrate, float timeSlicedIntegrate, float total,
                                   const char* sceneName);
    int32_t Queue(KorvaEngine::Analytics::UserCustomEvent& event);

    BaseKorvaConnectClient* m_ConnectClient;
    const char* m_Name = "analytics";
    std::atomic<int32_t> m_RefCount{1};
    bool m_Started = false;
    ConfigListenerTable* m_ListenerTable = nullptr;
    KorvaEngine::Analytics::ConfigValue m_Config;
};

// The global manager of the analytics client (class 303, manager-table entry
// 21): it stores nothing of its own and makes the client when the connect
// service starts a session or a script first asks for it. Main thread.
class KorvaAnalyticsManager : public ObjectStandIns::GlobalGameManager
{
    KORVA_DECLARE_OBJECT_CLASS(KorvaAnalyticsManager, ObjectStandIns::GlobalGameManager)

public:
    static constexpr int32_t kClassID = 303;
    static constexpr int32_t kManagerTableIndex = 21;

    KorvaAnalyticsManager(MemoryLabel label, ObjectCreationMode mode);
    ~KorvaAnalyticsManager() override;

    static void RegisterTransfers();
    static void UnregisterTransfers();
    void CheckConsistency() override {}

    template <class TransferFunction> void Transfer(TransferFunction&) {}

    // Made on first use.
    KorvaAnalytics* GetAnalytics();
    KorvaAnalytics* GetAnalyticsIfExists() const { return m_Analytics; }
    void OnConnectStateChanged(int32_t state);

private:
    void CreateAnalytics();

    KorvaAnalytics* m_Analytics = nullptr;
    bool m_HookRegistered = false;
};

// The analytics manager of table entry 21, or null.
KorvaAnalyticsManager* GetKorvaAnalyticsManagerPtr();

// The analytics page the engine installs: analytics is on while the manager
// exists.
class KorvaAnalyticsServices final : public AnalyticsServices
{
public:
    bool IsAnalyticsEnabled() override { return GetKorvaAnalyticsManagerPtr() != nullptr; }
    Object* GetAnalyticsManager() override;
    KorvaAnalytics* GetAnalyticsClient(Object& manager) override;
    void RetainAnalyticsClient(KorvaAnalytics& client) override { client.Retain(); }
    void AnalyticsHandlerDestroy(KorvaAnalytics& client) override { client.Release(); }
    int32_t AnalyticsHandlerSendCustomEventName(KorvaAnalytics& client, const EngineString& name) override;
    int32_t AnalyticsHandlerSendCustomEvent(KorvaAnalytics& client, ::UserCustomEvent& event) override;
    ::UserCustomEvent* CustomEventDataCreate(const EngineString& name) override;
    bool CustomEventDataAddString(::UserCustomEvent& event, const EngineString& key, const EngineString& value) override;
    bool CustomEventDataAddBool(::UserCustomEvent& event, const EngineString& key, bool value) override;
    bool CustomEventDataAddUInt32(::UserCustomEvent& event, const EngineString& key, uint32_t value) override;
    bool CustomEventDataAddDouble(::UserCustomEvent& event, const EngineString& key, double value) override;
};

KorvaAnalyticsServices& GetKorvaAnalyticsServices();
