#include "Runtime/Analytics/CloudSingletons.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Services/Shell.h"

bool AdsIdHandler::RequestAdsId(IAdsIdListener* listener)
{
    {
        Mutex::AutoLock lock(m_Mutex);
        m_Pending.push_back(listener);
    }
    // The platform answers at once here.
    EngineString identifier;
    bool tracking = false;
    GetApplicationShellServicesFromAnyThread().RequestAdvertisingIdentifier(identifier, tracking);

    Mutex::AutoLock lock(m_Mutex);
    m_AdvertisingId = identifier;
    m_TrackingEnabled = tracking;
    for (IAdsIdListener* pending : m_Pending)
        pending->OnAdsIdReceived(m_AdvertisingId, m_TrackingEnabled, m_ErrorText);
    m_Pending.clear();
    return true;
}

void RuntimeStatic::Initialize(int32_t mode, InitCleanupRegistry::Table& table, int32_t order)
{
    m_Mode = mode;
    if (mode == kCreateNow)
        CreateIfMissing();
    InitCleanupRegistry::Function init = [](void* holder) { static_cast<RuntimeStatic*>(holder)->CreateIfMissing(); };
    table.Register(
        mode == kCreateAtInitialization ? init : nullptr, [](void* holder) { static_cast<RuntimeStatic*>(holder)->Destroy(); }, order,
        this);
}

void* RuntimeStatic::Get()
{
    if (m_Object == nullptr && m_Mode == kCreateOnFirstUse)
        CreateIfMissing();
    return m_Object;
}

void RuntimeStatic::CreateIfMissing()
{
    if (m_Object == nullptr && m_Maker != nullptr)
        m_Object = m_Maker(m_Label, m_Alignment);
}

void RuntimeStatic::Destroy()
{
    if (m_Object == nullptr)
        return;
    void* const object = m_Object;
    m_Object = nullptr;
    m_Destroyer(object, m_Label);
}

void RuntimeStatic::SetMaker(Maker maker, Destroyer destroyer)
{
    m_Maker = maker;
    m_Destroyer = destroyer;
}

namespace
{
// Every holder registers at order 0 in the process-wide table.
struct CloudHolders
{
    RuntimeStatic adsIdHandler{MemLabel::Manager, &MakeRuntimeStaticObject<AdsIdHandler>, &DestroyRuntimeStaticObject<AdsIdHandler>};
    RuntimeStatic appInfoCache{MemLabel::Manager, &MakeRuntimeStaticObject<AppInfoCache>, &DestroyRuntimeStaticObject<AppInfoCache>};
    RuntimeStatic reportSender{MemLabel::Default, nullptr, nullptr};
    RuntimeStatic connectClient{MemLabel::Default, nullptr, nullptr};
    RuntimeStatic connectService{MemLabel::Default, nullptr, nullptr};

    CloudHolders()
    {
        InitCleanupRegistry::Table& table = InitCleanupRegistry::GetTable();
        adsIdHandler.Initialize(RuntimeStatic::kCreateAtInitialization, table);
        appInfoCache.Initialize(RuntimeStatic::kCreateAtInitialization, table);
        reportSender.Initialize(RuntimeStatic::kCreateAtInitialization, table);
        connectClient.Initialize(RuntimeStatic::kCreateOnFirstUse, table);
        connectService.Initialize(RuntimeStatic::kCreateAtInitialization, table);
    }
};

CloudHolders& Holders()
{
    static CloudHolders s_Holders;
    return s_Holders;
}
// The holders exist from static initialisation, so the registry's
// initialisation finds them.
[[maybe_unused]] CloudHolders& s_HoldersAtStart = Holders();
} // namespace

AdsIdHandler& GetAdsIdHandler()
{
    // Asked before the registry's initialisation: made then.
    Holders().adsIdHandler.CreateIfMissing();
    return *static_cast<AdsIdHandler*>(Holders().adsIdHandler.Get());
}

AppInfoCache& GetAppInfoCache()
{
    Holders().appInfoCache.CreateIfMissing();
    return *static_cast<AppInfoCache*>(Holders().appInfoCache.Get());
}

KorvaConnectClient* GetConnectClient()
{
    return static_cast<KorvaConnectClient*>(Holders().connectClient.Get());
}

KorvaConnectService* GetConnectService()
{
    return static_cast<KorvaConnectService*>(Holders().connectService.Get());
}

HardwareReportSender* GetHardwareReportSender()
{
    return static_cast<HardwareReportSender*>(Holders().reportSender.Get());
}

RuntimeStatic& GetConnectClientHolder()
{
    return Holders().connectClient;
}

RuntimeStatic& GetConnectServiceHolder()
{
    return Holders().connectService;
}

RuntimeStatic& GetHardwareReportSenderHolder()
{
    return Holders().reportSender;
}
