/*
 * Reports custom events, scene loads and scene load timings to the connect client, and exposes
 * this to callers through a service object. The manager creates the analytics object once, either
 * on the first request for it or when the connect state becomes 1, and starts it at once. Starting
 * hooks it into the scene callbacks and the configuration listeners, so stopping must undo those
 * before the object goes away. Custom events from callers pass a limit check before they are
 * queued, while scene events go to the queue directly.
 */
#include "Runtime/Analytics/AnalyticsManager.h"

#include <memory>

#include "Runtime/Analytics/ConnectClient.h"
#include "Runtime/Callbacks/GlobalCallbacks.h"
#include "Runtime/CloudServices/CloudClock.h"
#include "Runtime/Loading/KorvaScene.h"
#include "Runtime/Loading/LoadSceneOperation.h"
#include "Runtime/Loading/RuntimeSceneManager.h"
#include "Runtime/ManagerTable/ManagerContext.h"
#include "Runtime/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Serialize/ObjectTransfers.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/StreamReadTransfer.h"
#include "Runtime/Serialize/StreamWriteTransfer.h"
#include "Runtime/Serialize/TypeTreeBuildTransfer.h"
#include "Runtime/Settings/BuildSettings.h"

using KorvaCustomEvent = KorvaEngine::Analytics::UserCustomEvent;

namespace
{
// The callback passes back the pointer given at registration. The last two arguments are not used.
void OnManagerConnectStateHook(void* manager, int32_t state, uint64_t, uint64_t)
{
    static_cast<KorvaAnalyticsManager*>(manager)->OnConnectStateChanged(state);
}
} // namespace

KorvaAnalytics::KorvaAnalytics(BaseKorvaConnectClient* connectClient) : m_ConnectClient(connectClient)
{
}

KorvaAnalytics::~KorvaAnalytics()
{
    // The callbacks hold this pointer, so they have to be unregistered before the memory is
    // released.
    if (m_Started)
        Stop();
}

bool KorvaAnalytics::IsEnabled() const
{
    return m_Config.enabled && HasCloudConfigurationUrl();
}

void KorvaAnalytics::Release()
{
    // fetch_sub returns the count before the subtraction, so 1 means the last reference has gone.
    // The label must match the one used in CreateAnalytics.
    if (m_RefCount.fetch_sub(1, std::memory_order_seq_cst) == 1)
        KORVA_DELETE(this, MemLabel::CloudService);
}

void KorvaAnalytics::Start()
{
    m_Started = true;
    // The scene callbacks are registered even without a connect client; the send methods test for
    // the client themselves.
    GetGlobalCallbacks().sceneLoaded.Register(nullptr, &OnSceneLoaded, this);
    GetSceneLoadTimingCallbacks().Register(nullptr, &OnSceneLoadTimings, this);
    if (m_ConnectClient == nullptr)
        return;
    if (m_ListenerTable == nullptr)
    {
        // The table is kept with a reference of its own, so Stop can unregister from it without
        // going through the connect client.
        m_ListenerTable = &m_ConnectClient->GetConfigListenerTable();
        m_ListenerTable->Retain();
    }
    KorvaEngine::Analytics::RegisterAnalyticsConfigListener(m_Config.listening, m_Config, *m_ListenerTable);
}

void KorvaAnalytics::Stop()
{
    m_Started = false;
    GetGlobalCallbacks().sceneLoaded.Unregister(&OnSceneLoaded, this);
    GetSceneLoadTimingCallbacks().Unregister(&OnSceneLoadTimings, this);
    // Null when Start found no client; then no configuration listener was registered.
    if (m_ListenerTable == nullptr)
        return;
    KorvaEngine::Analytics::UnregisterAnalyticsConfigListener(m_Config.listening, m_Config, *m_ListenerTable);
    m_ListenerTable->Release();
    // Cleared so that a later Start fetches and retains the table again.
    m_ListenerTable = nullptr;
}

int32_t KorvaAnalytics::SendCustomEventName(const EngineString& name)
{
    KorvaCustomEvent event(name);
    return SendCustomEvent(event);
}

// A refusal is returned as a code: disabled first, then no client, then whatever the limit check
// gives. Only an accepted event reaches the queue.
int32_t KorvaAnalytics::SendCustomEvent(KorvaCustomEvent& event)
{
    if (!IsEnabled())
        return KorvaEngine::Analytics::kCustomEventDisabled;
    if (m_ConnectClient == nullptr)
        return KorvaEngine::Analytics::kCustomEventNoClient;
    const uint64_t now = KorvaEngine::CloudWebService::GetCloudClock().WallMilliseconds();
    const int32_t result =
        KorvaEngine::Analytics::CheckCustomEventLimits(event, m_Config.events.custom_event, m_ConnectClient->GetPersistentValues(), now);
    if (result != KorvaEngine::Analytics::kCustomEventAccepted)
        return result;
    return Queue(event);
}

int32_t KorvaAnalytics::Queue(KorvaCustomEvent& event)
{
    if (m_ConnectClient == nullptr)
        return KorvaEngine::Analytics::kCustomEventNoClient;
    // The events passed in may be locals or held by a unique_ptr that ends soon after, so this
    // relies on the client being done with the object when the call returns.
    m_ConnectClient->QueueEvent(event, false);
    return KorvaEngine::Analytics::kCustomEventAccepted;
}

void KorvaAnalytics::SendSceneLoad(const EngineString& sceneName, int32_t buildIndex, uint32_t totalLevels)
{
    if (!IsEnabled())
        return;
    std::unique_ptr<KorvaCustomEvent> event(KorvaEngine::Analytics::MakeSceneLoadEvent(sceneName, buildIndex, totalLevels));
    // The event may be null, in which case nothing is sent. Queue's result is dropped, as a scene
    // callback has nobody to report it to.
    if (event != nullptr)
        Queue(*event);
}

// The four times are all floats, so a swapped pair would compile without a word; keep the order in
// step with OnSceneLoadTimings.
void KorvaAnalytics::SendSceneLoadTimings(const char* sceneName, float background, float integrate, float timeSlicedIntegrate, float total)
{
    if (!IsEnabled() || m_ConnectClient == nullptr)
        return;
    KorvaEngine::Analytics::PerfEvent event;
    // The name may be null and is then sent as an empty string.
    event.scene_name = sceneName != nullptr ? sceneName : "";
    event.background_time = background;
    event.integrate_time = integrate;
    event.ts_integrate_time = timeSlicedIntegrate;
    event.total_time = total;
    m_ConnectClient->QueueEvent(event, false);
}

void KorvaAnalytics::OnSceneLoaded(void* client, int32_t scene, LoadedObjectQueue&, int32_t)
{
    const RuntimeSceneManager* scenes = GetRuntimeSceneManagerPtr();
    const KorvaScene* found = scenes != nullptr ? scenes->GetSceneByHandle(scene) : nullptr;
    // The handle may no longer lead to a scene, or there may be no scene manager; the load then
    // goes unreported.
    if (found == nullptr)
        return;
    const BuildSettings* build = GetBuildSettingsPtr();
    // Without build settings the event is still sent, with a total of 0.
    const uint32_t total = build != nullptr ? static_cast<uint32_t>(build->scenes.size()) : 0u;
    static_cast<KorvaAnalytics*>(client)->SendSceneLoad(found->GetName(), found->GetBuildIndex(), total);
}

void KorvaAnalytics::OnSceneLoadTimings(void* client, float background, float integrate, float timeSlicedIntegrate, float total,
                                        const char* sceneName)
{
    // The callback delivers the name last, while the method takes it first.
    static_cast<KorvaAnalytics*>(client)->SendSceneLoadTimings(sceneName, background, integrate, timeSlicedIntegrate, total);
}

KORVA_IMPLEMENT_OBJECT_CLASS(KorvaAnalyticsManager)

KorvaAnalyticsManager::KorvaAnalyticsManager(MemoryLabel label, ObjectCreationMode mode) : GlobalGameManager(label, mode)
{
    // The result is kept so that the destructor unregisters only a hook that was really
    // registered.
    m_HookRegistered = GetGlobalCallbacks().connectStateChanged.Register(nullptr, &OnManagerConnectStateHook, this);
}

KorvaAnalyticsManager::~KorvaAnalyticsManager()
{
    // The hook goes first, so that no state change can reach a manager that is half destroyed.
    if (m_HookRegistered)
        GetGlobalCallbacks().connectStateChanged.Unregister(&OnManagerConnectStateHook, this);
    if (m_Analytics != nullptr)
        m_Analytics->Release();
}

void KorvaAnalyticsManager::RegisterTransfers()
{
    RegisterObjectTransferFunctions(kClassID, ObjectTransfersOf<KorvaAnalyticsManager>::Get());
}

void KorvaAnalyticsManager::UnregisterTransfers()
{
    UnregisterObjectTransferFunctions(kClassID);
}

KorvaAnalytics* KorvaAnalyticsManager::GetAnalytics()
{
    if (m_Analytics == nullptr)
        CreateAnalytics();
    return m_Analytics;
}

// Overwrites m_Analytics without a test, so both callers check for null first. The connect client
// is fetched once, here, and handed to the new object for its sends.
void KorvaAnalyticsManager::CreateAnalytics()
{
    m_Analytics = KORVA_NEW(KorvaAnalytics, MemLabel::CloudService, ::GetConnectClient());
    m_Analytics->Start();
}

void KorvaAnalyticsManager::OnConnectStateChanged(int32_t state)
{
    // Other states are ignored, so leaving state 1 does not stop analytics that are already
    // running.
    if (state == 1 && m_Analytics == nullptr)
        CreateAnalytics();
}

KorvaAnalyticsManager* GetKorvaAnalyticsManagerPtr()
{
    // The cast is unchecked and relies on this table slot holding a manager of this type.
    return static_cast<KorvaAnalyticsManager*>(GetManagerByIndex(KorvaAnalyticsManager::kManagerTableIndex));
}

Object* KorvaAnalyticsServices::GetAnalyticsManager()
{
    return GetKorvaAnalyticsManagerPtr();
}

KorvaAnalytics* KorvaAnalyticsServices::GetAnalyticsClient(Object& manager)
{
    // More than a getter: the first call creates and starts the analytics object. The manager must
    // be the one from GetAnalyticsManager, since the cast is not checked.
    return static_cast<KorvaAnalyticsManager&>(manager).GetAnalytics();
}

int32_t KorvaAnalyticsServices::AnalyticsHandlerSendCustomEventName(KorvaAnalytics& client, const EngineString& name)
{
    return client.SendCustomEventName(name);
}

int32_t KorvaAnalyticsServices::AnalyticsHandlerSendCustomEvent(KorvaAnalytics& client, ::UserCustomEvent& event)
{
    // Every event of this page is one it made.
    return client.SendCustomEvent(static_cast<KorvaCustomEvent&>(event));
}

::UserCustomEvent* KorvaAnalyticsServices::CustomEventDataCreate(const EngineString& name)
{
    // Creates the derived type but returns it as the global base, which is what makes the
    // downcasts in the methods below valid. The memory belongs to MemLabel::Default and must be
    // freed under that label.
    return KORVA_NEW(KorvaCustomEvent, MemLabel::Default, name);
}

bool KorvaAnalyticsServices::CustomEventDataAddString(::UserCustomEvent& event, const EngineString& key, const EngineString& value)
{
    // The result of AddString goes back unchanged, so the caller learns whether the value was
    // taken.
    return static_cast<KorvaCustomEvent&>(event).AddString(key, value);
}

bool KorvaAnalyticsServices::CustomEventDataAddBool(::UserCustomEvent& event, const EngineString& key, bool value)
{
    return static_cast<KorvaCustomEvent&>(event).AddBool(key, value);
}

bool KorvaAnalyticsServices::CustomEventDataAddUInt32(::UserCustomEvent& event, const EngineString& key, uint32_t value)
{
    return static_cast<KorvaCustomEvent&>(event).AddUInt32(key, value);
}

bool KorvaAnalyticsServices::CustomEventDataAddDouble(::UserCustomEvent& event, const EngineString& key, double value)
{
    return static_cast<KorvaCustomEvent&>(event).AddDouble(key, value);
}

KorvaAnalyticsServices& GetKorvaAnalyticsServices()
{
    // Built on the first call, which C++ makes safe when several threads arrive together.
    static KorvaAnalyticsServices s_Services;
    return s_Services;
}
