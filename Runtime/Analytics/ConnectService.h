#pragma once

#include <cstdint>

#include "Runtime/Analytics/CloudSingletons.h"
#include "Runtime/Strings/EngineString.h"

class WWW;

// Turns the engine's life-cycle hooks into player sessions kept in the
// preferences, tells the connect state hook about every change and sends the
// statistics ping after a long stay in the background. Main thread.
class KorvaConnectService : public IAdsIdListener
{
public:
    static constexpr int32_t kEnded = 0;
    static constexpr int32_t kStarted = 1;
    static constexpr int32_t kBackground = 2;
    static constexpr int32_t kForeground = 3;
    // A stay in the background longer than this starts a new session.
    static constexpr uint64_t kSessionTimeoutMs = 1800000;
    static constexpr uint32_t kPingIntervalSeconds = 1800;

    KorvaConnectService();
    ~KorvaConnectService() override;
    KorvaConnectService(const KorvaConnectService&) = delete;
    KorvaConnectService& operator=(const KorvaConnectService&) = delete;

    void OnAdsIdReceived(const EngineString& advertisingId, bool trackingEnabled, const EngineString& errorText) override;
    void SetSessionState(int32_t state);

    int32_t GetSessionState() const { return m_SessionState; }
    uint64_t GetSessionId() const { return m_SessionId; }
    uint64_t GetElapsedTime() const { return m_ElapsedTime; }
    WWW* GetPingRequest() const { return m_PingRequest; }

    // The session id from 32 bits of the monotonic clock in nanoseconds
    // (analytics only, never a secret).
    static uint64_t MakeSessionId(uint32_t seed);
    // Lets the service's holder make it.
    static void InstallMaker();

private:
    void CheckPing();

    bool m_HooksRegistered = false;
    int32_t m_SessionState = kEnded;
    uint64_t m_SessionId = 0;
    uint64_t m_ElapsedTime = 0;
    uint64_t m_ForegroundSince = 0;
    uint64_t m_BackgroundSince = 0;
    EngineString m_AdvertisingId;
    bool m_TrackingEnabled = false;
    uint64_t m_PingBackgroundTime = 0;
    WWW* m_PingRequest = nullptr;
};
