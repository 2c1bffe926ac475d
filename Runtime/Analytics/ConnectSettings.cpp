#include "Runtime/Analytics/ConnectSettings.h"

#include "Runtime/Analytics/CloudSingletons.h"
#include "Runtime/FileUtilities/FileUtilities.h"
#include "Runtime/FileUtilities/PathNameUtility.h"
#include "Runtime/ManagerTable/ManagerContext.h"
#include "Runtime/PlatformQueries/PlatformQueries.h"
#include "Runtime/Serialize/ObjectTransfers.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/StreamReadTransfer.h"
#include "Runtime/Serialize/StreamWriteTransfer.h"
#include "Runtime/Serialize/TypeTreeBuildTransfer.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Strings/Format.h"

KORVA_IMPLEMENT_OBJECT_CLASS(KorvaConnectSettings)

KorvaConnectSettings::KorvaConnectSettings(MemoryLabel label, ObjectCreationMode mode) : GlobalGameManager(label, mode)
{
    RegisterSubSettings(m_CrashReportSettings);
    RegisterSubSettings(m_PurchasingSettings);
    RegisterSubSettings(m_AnalyticsSettings);
    RegisterSubSettings(m_AdsSettings);
    // The client exists from the settings' construction at the latest.
    GetConnectClient();
}

KorvaConnectSettings::~KorvaConnectSettings()
{
    for (BaseConnectSettings* settings : m_SubSettings)
        settings->OnOwnerDestroyed();
}

void KorvaConnectSettings::RegisterTransfers()
{
    RegisterObjectTransferFunctions(kClassID, ObjectTransfersOf<KorvaConnectSettings>::Get());
}

void KorvaConnectSettings::UnregisterTransfers()
{
    UnregisterObjectTransferFunctions(kClassID);
}

void KorvaConnectSettings::ResetToDefaults()
{
    m_Enabled = false;
    m_TestMode = false;
    for (BaseConnectSettings* settings : m_SubSettings)
        settings->Reset();
}

void KorvaConnectSettings::RegisterSubSettings(BaseConnectSettings& settings)
{
    m_SubSettings.push_back(&settings);
    settings.SetOwner(this);
}

EngineString KorvaAnalyticsSettings::FindLegacyUserId(const EngineString& text)
{
    static constexpr const char kKey[] = "\"userid\":\"";
    const size_t key = text.find(kKey);
    if (key == EngineString::npos)
        return {};
    const size_t start = key + sizeof(kKey) - 1;
    const size_t end = text.find('"', start);
    if (end == EngineString::npos)
        return {};
    return text.substr(start, end - start);
}

EngineString KorvaAnalyticsSettings::ReadLegacyUserId()
{
    const PlayerSettings* player = GetPlayerSettingsPtr();
    const EngineString project = player != nullptr ? player->cloudProjectId : EngineString();
    const EngineString persistent = GetPersistentDataPath();
    static const char* const kFolders[] = {"%s/Korva/%s/Analytics", "%s/Korva/%s/Cloud/Analytics"};
    for (const char* folder : kFolders)
    {
        const EngineString path = AppendPathName(Format(folder, persistent.c_str(), project.c_str()), "values");
        EngineString text;
        if (ReadStringFromFile(&text, path.c_str()))
            return FindLegacyUserId(text);
    }
    return {};
}

KorvaConnectSettings* GetKorvaConnectSettingsPtr()
{
    return GetManagerOfClass<KorvaConnectSettings>(KorvaConnectSettings::kManagerTableIndex);
}

const KorvaAdsSettings* GetAdsSettings()
{
    const KorvaConnectSettings* settings = GetKorvaConnectSettingsPtr();
    return settings != nullptr ? &settings->m_AdsSettings : nullptr;
}
