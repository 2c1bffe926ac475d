#include "Runtime/Analytics/ConnectService.h"

#include <cstdlib>

#include "Runtime/Analytics/CloudEndpoints.h"
#include "Runtime/Analytics/ConnectSettings.h"
#include "Runtime/Analytics/DeviceInfoSources.h"
#include "Runtime/Analytics/HardwareReport.h"
#include "Runtime/Callbacks/GlobalCallbacks.h"
#include "Runtime/CloudServices/CloudClock.h"
#include "Runtime/Services/Shell.h"
#include "Runtime/Strings/Format.h"
#include "Runtime/WebRequest/WWW.h"

namespace
{
constexpr const char* kSessionIdKey = "korva.player_sessionid";
constexpr const char* kElapsedTimeKey = "korva.player_session_elapsed_time";
constexpr const char* kBackgroundTimeKey = "korva.player_session_background_time";

uint64_t ReadPreference(const char* key)
{
    const EngineString text = GetApplicationShellServices().GetPlayerPrefsString(key, "0");
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text.c_str(), &end, 10);
    return end != nullptr && *end == '\0' && !text.empty() ? static_cast<uint64_t>(value) : 0;
}

void WritePreference(const char* key, uint64_t value)
{
    GetApplicationShellServices().SetPlayerPrefsString(key, Format("%llu", static_cast<unsigned long long>(value)));
}

KorvaEngine::CloudWebService::ICloudClock& Clock()
{
    return KorvaEngine::CloudWebService::GetCloudClock();
}

void OnPaused(void* service, bool paused)
{
    static_cast<KorvaConnectService*>(service)->SetSessionState(paused ? KorvaConnectService::kBackground
                                                                       : KorvaConnectService::kForeground);
}

void OnEnded(void* service)
{
    static_cast<KorvaConnectService*>(service)->SetSessionState(KorvaConnectService::kEnded);
}

void OnSceneLoaded(void* service, SceneHandle, LoadedObjectQueue&, int32_t loadMode)
{
    if (loadMode == 2 || loadMode == 4)
        static_cast<KorvaConnectService*>(service)->SetSessionState(KorvaConnectService::kStarted);
}
} // namespace

KorvaConnectService::KorvaConnectService()
{
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    callbacks.playerPaused.Register(nullptr, &OnPaused, this);
    callbacks.beforePlayerQuit.Register(nullptr, &OnEnded, this);
    callbacks.exitPlayMode.Register(nullptr, &OnEnded, this);
    // Array 1, the world's final unload: array 3 also fires when a scene
    // load replaces the world, which must not end the session.
    callbacks.worldUnloading.Register(nullptr, &OnEnded, this);
    callbacks.sceneLoaded.Register(nullptr, &OnSceneLoaded, this);
    m_HooksRegistered = true;
}

KorvaConnectService::~KorvaConnectService()
{
    if (m_HooksRegistered)
    {
        GlobalCallbacks& callbacks = GetGlobalCallbacks();
        callbacks.playerPaused.Unregister(&OnPaused, this);
        callbacks.beforePlayerQuit.Unregister(&OnEnded, this);
        callbacks.exitPlayMode.Unregister(&OnEnded, this);
        callbacks.worldUnloading.Unregister(&OnEnded, this);
        callbacks.sceneLoaded.Unregister(&OnSceneLoaded, this);
    }
    if (m_PingRequest != nullptr)
        m_PingRequest->Release();
}

void KorvaConnectService::OnAdsIdReceived(const EngineString& advertisingId, bool trackingEnabled, const EngineString&)
{
    m_AdvertisingId = advertisingId;
    m_TrackingEnabled = trackingEnabled;
}

uint64_t KorvaConnectService::MakeSessionId(uint32_t seed)
{
    // The first output of a xorshift-128 generator seeded from t.
    const uint32_t a = seed ^ (seed << 11);
    const uint32_t b = 1790253981u * seed + 1900727103u;
    const uint32_t r = b ^ (b >> 19) ^ a ^ (a >> 8);
    return (static_cast<uint64_t>(r & 0x7fffffffu) << 32) | r;
}

void KorvaConnectService::SetSessionState(int32_t state)
{
    if (state == m_SessionState || (m_SessionState == kEnded && state != kStarted))
        return;
    // Without a configuration endpoint the cloud services are off: no
    // session is kept or announced.
    if (KorvaEngine::Connect::GetCloudEndpoints().configRootUrl.empty())
        return;
    const uint64_t now = Clock().WallMilliseconds();
    m_SessionState = state;
    if (state == kStarted || state == kForeground)
    {
        if (state == kStarted)
        {
            m_SessionId = ReadPreference(kSessionIdKey);
            m_ElapsedTime = ReadPreference(kElapsedTimeKey);
            m_BackgroundSince = ReadPreference(kBackgroundTimeKey);
        }
        else
            CheckPing();
        m_ForegroundSince = now;
        // Signed times: a background time ahead of now is no stay at all.
        const uint64_t away = now >= m_BackgroundSince ? now - m_BackgroundSince : 0;
        if (m_SessionId == 0 || away > kSessionTimeoutMs || m_ElapsedTime == 0)
        {
            m_ElapsedTime = 0;
            m_SessionId = MakeSessionId(static_cast<uint32_t>(Clock().MonotonicNanoseconds()));
            WritePreference(kSessionIdKey, m_SessionId);
            WritePreference(kElapsedTimeKey, m_ElapsedTime);
        }
    }
    else
    {
        m_ElapsedTime += now >= m_ForegroundSince ? now - m_ForegroundSince : 0;
        m_BackgroundSince = now;
        WritePreference(kElapsedTimeKey, m_ElapsedTime);
        WritePreference(kBackgroundTimeKey, m_BackgroundSince);
        if (KorvaEngine::Connect::IsStatisticsReportingAllowed())
            m_PingBackgroundTime = Clock().WallSeconds();
    }
    GetGlobalCallbacks().connectStateChanged.Invoke(m_SessionState, m_SessionId, m_ElapsedTime);
}

void KorvaConnectService::CheckPing()
{
    if (!KorvaEngine::Connect::IsStatisticsReportingAllowed())
        return;
    const uint64_t seconds = Clock().WallSeconds();
    if (seconds < m_PingBackgroundTime || seconds - m_PingBackgroundTime <= kPingIntervalSeconds)
        return;
    m_PingBackgroundTime = 0;
    const KorvaAdsSettings* ads = GetAdsSettings();
    EngineString identifier;
    if (ads != nullptr && ads->m_Enabled && GetConnectAdvertisingId(identifier) && !identifier.empty())
        GetAdsIdHandler().RequestAdsId(this);
    m_PingRequest = KorvaEngine::Connect::SendStatisticsPing(m_PingRequest, m_AdvertisingId, m_TrackingEnabled);
}

void KorvaConnectService::InstallMaker()
{
    GetConnectServiceHolder().SetMaker(&MakeRuntimeStaticObject<KorvaConnectService>, &DestroyRuntimeStaticObject<KorvaConnectService>);
}
