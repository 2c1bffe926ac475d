#include "Runtime/Analytics/HardwareReport.h"

#include "Platform/CommonCrypto/CommonDigest.h"
#include "Runtime/Analytics/CloudEndpoints.h"
#include "Runtime/Analytics/CloudSingletons.h"
#include "Runtime/Analytics/ConnectClient.h"
#include "Runtime/Analytics/ConnectSettings.h"
#include "Runtime/Analytics/DeviceInfoSources.h"
#include "Runtime/Callbacks/GlobalCallbacks.h"
#include "Runtime/CommandLine/CommandLine.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Services/Shell.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Strings/Format.h"
#include "Runtime/WebRequest/WWW.h"

namespace KorvaEngine::Connect
{
namespace
{
constexpr const char* kStatsDoneKey = "StatsDone";

bool IsFormSpecial(unsigned char byte)
{
    static constexpr char kSpecial[] = "@&;:<>=?\"'/\\!#%+";
    for (const char* special = kSpecial; *special != '\0'; ++special)
        if (byte == static_cast<unsigned char>(*special))
            return true;
    return false;
}

void AppendField(EngineString& form, const char* name, const EngineString& value)
{
    form += name;
    form += UrlEscapeFormValue(value);
}

void AppendNumber(EngineString& form, const char* name, int64_t value)
{
    form += name;
    form += Format("%lld", static_cast<long long>(value));
}

EngineString HardwareHash(const EngineString& salt)
{
    EngineString input = salt;
    input += GetConnectDeviceId();
    input += GetConnectOperatingSystem();
    input += GetConnectProcessorType();
    input += GetConnectGfxName();
    input += GetConnectGfxVendor();
    input += GetConnectGfxVersion();
    unsigned char digest[CC_MD5_DIGEST_LENGTH] = {};
    CC_MD5(input.data(), static_cast<CC_LONG>(input.size()), digest);
    static constexpr char kHex[] = "0123456789abcdef";
    EngineString text;
    for (unsigned char byte : digest)
    {
        text += kHex[byte >> 4];
        text += kHex[byte & 15];
    }
    return text;
}
} // namespace

EngineString UrlEscapeFormValue(const EngineString& text)
{
    static constexpr char kHex[] = "0123456789abcdef";
    EngineString escaped;
    escaped.reserve(text.size());
    for (char character : text)
    {
        const unsigned char byte = static_cast<unsigned char>(character);
        if (byte == ' ')
            escaped += '+';
        else if (byte < 0x20 || byte > 0x7e || IsFormSpecial(byte))
        {
            escaped += '%';
            escaped += kHex[byte >> 4];
            escaped += kHex[byte & 15];
        }
        else
            escaped += character;
    }
    return escaped;
}

bool IsStatisticsReportingAllowed()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr && settings->submitAnalytics && IsInteractiveSession();
}

EngineString BuildHardwareReportForm(const EngineString& salt, const EngineString* cloudUserId)
{
    EngineString form;
    AppendField(form, "os=", GetConnectOperatingSystem());
    AppendField(form, "&cpu=", GetConnectProcessorType());
    AppendField(form, "&gfxname=", GetConnectGfxName());
    AppendField(form, "&gfxvendor=", GetConnectGfxVendor());
    AppendField(form, "&gfxversion=", GetConnectGfxVersion());
    AppendField(form, "&gfxdriver=", GetConnectGfxDriver());
    AppendNumber(form, "&gfxshader=", GetConnectGfxShaderLevel());
    if (IsGfxDevice())
        AppendNumber(form, "&gfxapi=", GetConnectGfxApi());
    AppendNumber(form, "&gfxtex=", static_cast<uint32_t>(GetConnectGfxTextureBits()));
    AppendNumber(form, "&gfxrt=", static_cast<uint32_t>(GetConnectGfxRenderTargetBits()));
    AppendNumber(form, "&gfxflags=", static_cast<uint32_t>(GetConnectGfxFlags()));
    AppendNumber(form, "&cpucount=", GetConnectProcessorCount());
    AppendNumber(form, "&cpufreq=", GetConnectProcessorFrequency());
    AppendNumber(form, "&ram=", GetConnectPhysicalMemory());
    AppendNumber(form, "&vram=", GetConnectVideoMemory());
    AppendField(form, "&screen=", GetConnectScreenSize());
    AppendNumber(form, "&dpi=", GetConnectScreenDpi());
    AppendNumber(form, "&platform=", GetConnectPlatformId());
    AppendField(form, "&lang=", GetConnectSystemLanguage());
    AppendNumber(form, "&sensors=", static_cast<uint32_t>(GetConnectSensorBits()));
    AppendNumber(form, "&flags=", static_cast<uint32_t>(GetConnectDeviceFlags()));
    form += "&hash=";
    form += HardwareHash(salt);
    AppendField(form, "&appId=", GetConnectApplicationId());
    const BuildSettings* build = GetBuildSettingsPtr();
    AppendNumber(form, "&debug=", build != nullptr && build->isDebugBuild ? 1 : 0);
    AppendField(form, "&uuid=", GetConnectDeviceId());
    AppendField(form, "&model=", GetConnectDeviceModel());
    AppendField(form, "&korva=", WWW::kEngineVersion);
    AppendField(form, "&build=", GetConnectBuildVersion());
    const EngineString projectId = GetConnectCloudProjectId();
    if (!projectId.empty())
        AppendField(form, "&projectId=", projectId);
    AppendField(form, "&localProjectId=", GetConnectLocalProjectId());
    if (cloudUserId != nullptr)
        AppendField(form, "&korvaId=", *cloudUserId);
    AppendField(form, "&vrDeviceName=", GetConnectVRDeviceName());
    AppendField(form, "&vrDeviceModel=", GetConnectVRDeviceModel());
    return form;
}

EngineString BuildStatisticsPingForm(const EngineString& advertisingId, bool trackingEnabled, const EngineString* cloudUserId)
{
    EngineString form;
    if (cloudUserId != nullptr)
        AppendField(form, "&korvaId=", *cloudUserId);
    AppendField(form, "&korva=", WWW::kEngineVersion);
    AppendField(form, "&os=", GetConnectOperatingSystem());
    const EngineString deviceId = GetConnectDeviceId();
    if (trackingEnabled && !advertisingId.empty())
        AppendField(form, "&idfa=", advertisingId);
    else if (!deviceId.empty())
        AppendField(form, "&uuid=", deviceId);
    const EngineString projectId = GetConnectCloudProjectId();
    if (GetPlayerSettingsPtr() != nullptr && !projectId.empty())
        AppendField(form, "&projectId=", projectId);
    return form;
}

const EngineString* GetReportCloudUserId(EngineString& storage)
{
    KorvaConnectSettings* settings = GetKorvaConnectSettingsPtr();
    if (settings == nullptr)
        return nullptr;
    storage = GetCloudUserId(*settings);
    return &storage;
}

WWW* PostStatisticsForm(const EngineString& form)
{
    const EngineString& url = GetCloudEndpoints().statisticsUrl;
    if (url.empty())
        return nullptr;
    WWWRestHeaderMap headers;
    headers["Content-Type"] = "application/x-www-form-urlencoded";
    return WWW::Create(url.c_str(), reinterpret_cast<const uint8_t*>(form.data()), static_cast<int32_t>(form.size()), headers, false, 0, 0,
                       0);
}

WWW* SendStatisticsPing(WWW* previous, const EngineString& advertisingId, bool trackingEnabled)
{
    if (previous != nullptr)
        previous->Release();
    if (!IsStatisticsReportingAllowed() || GetCloudEndpoints().statisticsUrl.empty())
        return nullptr;
    EngineString userId;
    return PostStatisticsForm(BuildStatisticsPingForm(advertisingId, trackingEnabled, GetReportCloudUserId(userId)));
}
} // namespace KorvaEngine::Connect

using namespace KorvaEngine::Connect;

HardwareReportSender::HardwareReportSender()
{
    GetGlobalCallbacks().engineGraphicsInitialized.Register(nullptr, &HardwareReportSender::OnGraphicsInitialized, this);
}

HardwareReportSender::~HardwareReportSender()
{
    GetGlobalCallbacks().engineGraphicsInitialized.Unregister(&HardwareReportSender::OnGraphicsInitialized, this);
    if (m_Request != nullptr)
        m_Request->Release();
}

void HardwareReportSender::OnGraphicsInitialized(void* userData)
{
    static_cast<HardwareReportSender*>(userData)->SendHardwareReport();
}

bool HardwareReportSender::SendHardwareReport()
{
    // No endpoint switches the report off: nothing is sent and "StatsDone"
    // stays as it is, so a later run with an endpoint still reports.
    if (!IsStatisticsReportingAllowed() || GetCloudEndpoints().statisticsUrl.empty())
        return false;
    ApplicationShellServices& shell = GetApplicationShellServices();
    if (shell.GetPlayerPrefsString(kStatsDoneKey, EngineString()) == "yes")
        return false;
    shell.SetPlayerPrefsString(kStatsDoneKey, "yes");
    EngineString userId;
    const EngineString form = BuildHardwareReportForm(m_Salt, GetReportCloudUserId(userId));
    if (m_Request != nullptr)
        m_Request->Release();
    m_Request = PostStatisticsForm(form);
    return true;
}

void HardwareReportSender::InstallMaker()
{
    GetHardwareReportSenderHolder().SetMaker(&MakeRuntimeStaticObject<HardwareReportSender>,
                                             &DestroyRuntimeStaticObject<HardwareReportSender>);
}
