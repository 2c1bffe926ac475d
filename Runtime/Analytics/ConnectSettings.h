#pragma once

#include <cstdint>
#include <type_traits>
#include <vector>

#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/StandInClasses.h"
#include "Runtime/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Strings/EngineString.h"

class KorvaConnectSettings;

// A cloud service's settings, owned by the connect settings.
class BaseConnectSettings
{
public:
    BaseConnectSettings() = default;
    virtual ~BaseConnectSettings() = default;
    BaseConnectSettings(const BaseConnectSettings&) = delete;
    BaseConnectSettings& operator=(const BaseConnectSettings&) = delete;

    virtual void SetOwner(KorvaConnectSettings* owner) { m_Owner = owner; }
    // The class's defaults.
    virtual void Reset() {}
    virtual void OnOwnerDestroyed() {}

    KorvaConnectSettings* GetOwner() const { return m_Owner; }

    KorvaConnectSettings* m_Owner = nullptr;
    bool m_Enabled = false;
};

class KorvaCrashReportSettings final : public BaseConnectSettings
{
public:
    static const char* GetTypeString() { return "KorvaCrashReportSettings"; }
    // The URL stays.
    void Reset() override { m_Enabled = false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_EventUrl, "m_EventUrl");
        transfer.Transfer(m_Enabled, "m_Enabled");
        transfer.Align();
    }

    EngineString m_EventUrl;
};

class KorvaPurchasingSettings final : public BaseConnectSettings
{
public:
    static const char* GetTypeString() { return "KorvaPurchasingSettings"; }
    void Reset() override
    {
        m_Enabled = false;
        m_TestMode = false;
    }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Enabled, "m_Enabled");
        transfer.Transfer(m_TestMode, "m_TestMode");
        transfer.Align();
    }

    bool m_TestMode = false;
};

class KorvaAnalyticsSettings final : public BaseConnectSettings
{
public:
    static const char* GetTypeString() { return "KorvaAnalyticsSettings"; }
    // The URLs stay.
    void Reset() override
    {
        m_Enabled = false;
        m_InitializeOnStartup = true;
        m_TestMode = false;
    }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Enabled, "m_Enabled");
        transfer.Transfer(m_InitializeOnStartup, "m_InitializeOnStartup");
        transfer.Transfer(m_TestMode, "m_TestMode");
        transfer.Align();
        transfer.Transfer(m_TestEventUrl, "m_TestEventUrl");
        transfer.Transfer(m_TestConfigUrl, "m_TestConfigUrl");
        transfer.Align();
    }

    // The user id an earlier installation's analytics storage kept: the text
    // after "userid":" up to the next quote in its "values" file, below
    // "<persistent>/Korva/<project>/Analytics", else ".../Cloud/Analytics";
    // empty when neither opens or the text is missing. Only reads.
    static EngineString ReadLegacyUserId();
    // The search within one file's text.
    static EngineString FindLegacyUserId(const EngineString& text);

    bool m_InitializeOnStartup = true;
    bool m_TestMode = false;
    EngineString m_TestEventUrl;
    EngineString m_TestConfigUrl;
};

class KorvaAdsSettings final : public BaseConnectSettings
{
public:
    static const char* GetTypeString() { return "KorvaAdsSettings"; }
    void Reset() override
    {
        m_Enabled = false;
        m_EnabledPlatforms = 0xFFFFFFFF;
        m_InitializeOnStartup = true;
        m_TestMode = false;
        m_IosGameId.clear();
        m_AndroidGameId.clear();
    }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Enabled, "m_Enabled");
        transfer.Transfer(m_InitializeOnStartup, "m_InitializeOnStartup");
        transfer.Transfer(m_TestMode, "m_TestMode");
        transfer.Align();
        // Data of the other byte order is swapped by the read itself.
        transfer.Transfer(m_EnabledPlatforms, "m_EnabledPlatforms");
        transfer.Transfer(m_IosGameId, "m_IosGameId");
        transfer.Transfer(m_AndroidGameId, "m_AndroidGameId");
    }

    uint32_t m_EnabledPlatforms = 0xFFFFFFFF;
    bool m_InitializeOnStartup = true;
    bool m_TestMode = false;
    EngineString m_IosGameId;
    EngineString m_AndroidGameId;
};

// The cloud services' project settings (manager-table entry 22, class 310):
// the connect client's test mode and test URLs, the four services' settings
// and the cloud user id the client computes (never stored). Main thread.
class KorvaConnectSettings : public ObjectStandIns::GlobalGameManager
{
    KORVA_DECLARE_OBJECT_CLASS(KorvaConnectSettings, ObjectStandIns::GlobalGameManager)

public:
    static constexpr int32_t kClassID = 310;
    static constexpr int32_t kManagerTableIndex = 22;

    KorvaConnectSettings(MemoryLabel label, ObjectCreationMode mode);
    ~KorvaConnectSettings() override;

    static void RegisterTransfers();
    static void UnregisterTransfers();

    void CheckConsistency() override {}
    // The switches go off and every service resets; the test URLs stay.
    void ResetToDefaults() override;

    void RegisterSubSettings(BaseConnectSettings& settings);
    const std::vector<BaseConnectSettings*>& GetSubSettings() const { return m_SubSettings; }

    // A converting read takes the four services' children whatever type name
    // they were stored under.
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    KorvaCrashReportSettings m_CrashReportSettings;
    KorvaPurchasingSettings m_PurchasingSettings;
    KorvaAnalyticsSettings m_AnalyticsSettings;
    KorvaAdsSettings m_AdsSettings;
    EngineString m_CloudUserId;
    bool m_Enabled = false;
    bool m_TestMode = false;
    EngineString m_TestEventUrl;
    EngineString m_TestConfigUrl;

private:
    template <class TransferFunction, class Child> static void TransferChild(TransferFunction& transfer, Child& child)
    {
        if constexpr (std::is_same_v<TransferFunction, ConvertingReadTransfer>)
        {
            if (transfer.BeginTransfer(Child::GetTypeString(), Child::GetTypeString(), nullptr, true) == 0)
                return;
            child.Transfer(transfer);
            transfer.EndTransfer();
        }
        else
            transfer.Transfer(child, Child::GetTypeString());
    }

    std::vector<BaseConnectSettings*> m_SubSettings;
};

template <class TransferFunction> void KorvaConnectSettings::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Enabled, "m_Enabled");
    transfer.Transfer(m_TestMode, "m_TestMode");
    transfer.Align();
    transfer.Transfer(m_TestEventUrl, "m_TestEventUrl");
    transfer.Transfer(m_TestConfigUrl, "m_TestConfigUrl");
    transfer.Align();
    TransferChild(transfer, m_CrashReportSettings);
    TransferChild(transfer, m_PurchasingSettings);
    TransferChild(transfer, m_AnalyticsSettings);
    TransferChild(transfer, m_AdsSettings);
}

// The settings of table entry 22, or null.
KorvaConnectSettings* GetKorvaConnectSettingsPtr();
// Its ads settings; null without the settings object (the switch counts as off).
const KorvaAdsSettings* GetAdsSettings();
