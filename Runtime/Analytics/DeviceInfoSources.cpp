/*
 * Answers each device, graphics and application question by asking the shell, the graphics
 * capabilities, the screen manager or the settings at the moment of the call. Sources reached
 * through a pointer may be absent, and the answer is then an empty text, a zero or a mask holding
 * just its constant bits. The last functions pack capabilities into integers through Bit, so the
 * position of each bit is part of the reported format and must not move.
 */
#include "Runtime/Analytics/DeviceInfoSources.h"

#include "Runtime/Analytics/ConnectSettings.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceClient.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Player/ScreenManager.h"
#include "Runtime/Services/Shell.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"
#include "Runtime/Strings/Format.h"

namespace
{
// The runtime platform code of this player.
constexpr int32_t kRuntimePlatformCode = 8;
// The renderer CheckLinearRenderingSupport takes without a device.
constexpr int32_t kNoRenderer = 4;

// The result can be null, so callers test it before reading a field.
const GraphicsCaps* Caps()
{
    return GetGraphicsCaps();
}

// The member pointer selects which text to read, so the name, vendor, driver and version sources
// share one null test.
EngineString CapsText(EngineString GraphicsCaps::*field)
{
    const GraphicsCaps* caps = Caps();
    return caps != nullptr ? caps->*field : EngineString();
}

// The shift is on a signed 1, so bit 31 does not belong here. GetConnectDeviceFlags builds its
// high bits from unsigned constants instead.
int32_t Bit(bool set, int32_t bit)
{
    return set ? (1 << bit) : 0;
}
} // namespace

EngineString GetConnectPlatformName()
{
    return "iPhonePlayer";
}

EngineString GetConnectOperatingSystem()
{
    return GetApplicationShellServices().GetOperatingSystem();
}

EngineString GetConnectProcessorType()
{
    return GetApplicationShellServices().GetProcessorType();
}

EngineString GetConnectDeviceModel()
{
    return GetApplicationShellServices().GetDeviceModel();
}

EngineString GetConnectDeviceId()
{
    return GetApplicationShellServices().GetVendorIdentifier();
}

EngineString GetConnectScreenSize()
{
    const ScreenManager* screen = GetScreenManagerPtr();
    // The casts match the %u in the format. Without a screen manager the text is "0 x 0", not
    // empty.
    const uint32_t width = screen != nullptr ? static_cast<uint32_t>(screen->GetWidth()) : 0;
    const uint32_t height = screen != nullptr ? static_cast<uint32_t>(screen->GetHeight()) : 0;
    return Format("%u x %u", width, height);
}

EngineString GetConnectSystemLanguage()
{
    return GetApplicationShellServices().GetSystemLanguageName();
}

EngineString GetConnectBundleIdentifier()
{
    return GetApplicationShellServices().GetBundleIdentifier();
}

// Reads the identifier from the player settings, whereas GetConnectBundleIdentifier asks the
// shell.
EngineString GetConnectApplicationId()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr ? settings->bundleIdentifier : EngineString();
}

EngineString GetConnectCloudProjectId()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr ? settings->cloudProjectId : EngineString();
}

EngineString GetConnectLocalProjectId()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    if (settings == nullptr)
        return {};
    const uint32_t* words = settings->productGUID.data;
    // Each word is padded to eight lowercase hex digits, so 0x1a becomes "0000001a" and the text
    // has 32 digits in the end.
    return Format("%08x%08x%08x%08x", words[0], words[1], words[2], words[3]);
}

const char* InstallModeName(int32_t mode)
{
    static const char* const kNames[] = {"store", "dev_release", "adhoc", "enterprise", "editor"};
    // Modes start at 1 and the table at 0. Modes such as 0, 6 or -1 give an empty text and never
    // null, so the result can be turned into a string directly.
    return mode >= 1 && mode <= 5 ? kNames[mode - 1] : "";
}

EngineString GetConnectInstallMode()
{
    return InstallModeName(GetApplicationShellServices().GetInstallMode());
}

EngineString GetConnectInstallStore()
{
    return GetApplicationShellServices().GetInstallStore();
}

EngineString GetConnectBuildVersion()
{
    const BuildSettings* settings = GetBuildSettingsPtr();
    return settings != nullptr ? settings->m_Version : EngineString();
}

EngineString GetConnectVRDeviceName()
{
    return {};
}

EngineString GetConnectVRDeviceModel()
{
    return {};
}

std::vector<EngineString> GetConnectVRDevices()
{
    const BuildSettings* settings = GetBuildSettingsPtr();
    if (settings == nullptr)
        return {};
    return std::vector<EngineString>(settings->enabledVRDevices.begin(), settings->enabledVRDevices.end());
}

EngineString GetConnectGfxName()
{
    return CapsText(&GraphicsCaps::rendererString);
}

EngineString GetConnectGfxVendor()
{
    return CapsText(&GraphicsCaps::vendorString);
}

EngineString GetConnectGfxDriver()
{
    return CapsText(&GraphicsCaps::driverVersionString);
}

EngineString RemoveDriverFromVersion(const EngineString& version, const EngineString& driver)
{
    if (driver.empty())
        return version;
    const size_t position = version.find(driver);
    // Only the first occurrence is looked at. If it starts at 0 or 1 the version comes back whole,
    // even when the driver appears again later.
    if (position == EngineString::npos || position < 2)
        return version;
    EngineString result = version;
    // Starts one character early to take the separator too: for "Metal 1.2 x" and driver "1.2" the
    // position is 6, four characters go from 5 on, and "Metal x" remains.
    result.erase(position - 1, driver.size() + 1);
    return result;
}

EngineString GetConnectGfxVersion()
{
    return RemoveDriverFromVersion(CapsText(&GraphicsCaps::fixedVersionString), GetConnectGfxDriver());
}

// On false the identifier is left untouched. True says that the shell was asked, not that the
// identifier holds text; the tracking answer is dropped.
bool GetConnectAdvertisingId(EngineString& identifier)
{
    const KorvaAdsSettings* ads = GetAdsSettings();
    if (ads == nullptr || !ads->m_Enabled)
        return false;
    bool tracking = false;
    GetApplicationShellServices().RequestAdvertisingIdentifier(identifier, tracking);
    return true;
}

int32_t GetConnectProcessorCount()
{
    return GetApplicationShellServices().GetProcessorCount();
}

int32_t GetConnectProcessorFrequency()
{
    return 0;
}

int32_t GetConnectPhysicalMemory()
{
    return GetApplicationShellServices().GetPhysicalMemoryMB();
}

int32_t GetConnectVideoMemory()
{
    const GraphicsCaps* caps = Caps();
    return caps != nullptr ? static_cast<int32_t>(caps->videoMemoryMB) : 0;
}

int32_t GetConnectScreenDpi()
{
    const ScreenManager* screen = GetScreenManagerPtr();
    return screen != nullptr ? static_cast<int32_t>(screen->GetDPI()) : 0;
}

int32_t GetConnectPlatformId()
{
    return kRuntimePlatformCode;
}

int32_t GetConnectGfxShaderLevel()
{
    const GraphicsCaps* caps = Caps();
    return caps != nullptr ? caps->shaderCaps : 0;
}

int32_t GetConnectGfxApi()
{
    // Without a device this reports 0, while GetConnectGfxFlags uses kNoRenderer for its own
    // check.
    return IsGfxDevice() ? GetGfxDevice().GetRenderer() : 0;
}

int32_t GetConnectGfxTextureBits()
{
    // Entry i of the table reports in bit i + 1, so reordering the entries would change the
    // meaning of the mask. Bit 0 is constant: support for just formats 12 and 34 gives 1 + 2 + 8 =
    // 11.
    static constexpr int32_t kFormats[] = {12, 33, 34, 36, 47, 57, 20, 17, 18};
    const GraphicsCaps* caps = Caps();
    int32_t bits = 1;
    for (int32_t i = 0; caps != nullptr && i < static_cast<int32_t>(std::size(kFormats)); ++i)
        bits |= Bit(caps->supportsTextureFormat[kFormats[i]], i + 1);
    return bits;
}

int32_t GetConnectGfxRenderTargetBits()
{
    static constexpr int32_t kFormats[] = {1, 3, 2, 11, 8, 14, 13};
    const GraphicsCaps* caps = Caps();
    int32_t bits = 1;
    // Uses the same layout as the texture mask. All seven formats supported give 255, and without
    // capabilities the loop does not run and 1 is left.
    for (int32_t i = 0; caps != nullptr && i < static_cast<int32_t>(std::size(kFormats)); ++i)
        bits |= Bit(caps->supportsRenderTextureFormat[kFormats[i]], i + 1);
    return bits;
}

// The capabilities behind the bits are listed in this module's README.
int32_t GetConnectGfxFlags()
{
    int32_t bits = 1 << 14;
    if (const GraphicsCaps* caps = Caps())
    {
        // Bit 0 is set on every path, including the one without capabilities. Bit 1 is added only
        // for an npotTextureSupport of 2.
        bits |= caps->npotTextureSupport == 2 ? 3 : 1;
        bits |= Bit(caps->hasNativeShadowMap, 2) | Bit(caps->hasRenderToCubemap, 3) | Bit(caps->hasNativeDepthTexture, 4) |
                Bit(caps->hasInstancing, 5) | Bit(caps->hasComputeShaders, 6) | Bit(caps->has3DTextures, 7) |
                Bit(caps->has2DArrayTextures, 8);
        const int32_t renderer = IsGfxDevice() ? GetGfxDevice().GetRenderer() : kNoRenderer;
        // The check answers with a text, and an empty one sets bit 9.
        bits |= Bit(caps->CheckLinearRenderingSupport(renderer).empty(), 9);
        bits |= Bit(caps->hasSRGBReadWrite, 10) | Bit(caps->hasMultiSample, 11) | Bit(caps->hasSeparateAlphaBlend, 12) |
                Bit(caps->hasCubeArrayTextures, 13);
    }
    else
        bits |= 1;
    if (IsGfxDevice())
    {
        // The cast gives null when the device is not a GfxDeviceClient, and bit 15 then stays
        // clear. The device is fetched only after IsGfxDevice has confirmed one.
        const GfxDeviceClient* client = dynamic_cast<const GfxDeviceClient*>(&GetGfxDevice());
        bits |= Bit(client != nullptr && client->IsThreaded(), 15);
    }
    return bits;
}

int32_t SensorBits(bool gyroscope, bool compass, bool multiTouch, const EngineString& model, bool pressure)
{
    // The constant 6 sets bits 1 and 2. The rfind from position 0 matches only a prefix. A model
    // starting with "iPhone" with gyroscope, compass and multi-touch but no pressure gives 1 + 6 +
    // 8 + 16 + 32 = 63.
    return Bit(gyroscope, 0) | 6 | Bit(compass, 3) | Bit(multiTouch, 4) | Bit(model.rfind("iPhone", 0) == 0, 5) | Bit(pressure, 6);
}

int32_t GetConnectSensorBits()
{
    ApplicationShellServices& shell = GetApplicationShellServices();
    return SensorBits(shell.IsGyroscopeAvailable(), shell.IsCompassAvailable(), shell.IsMultiTouchEnabled(), shell.GetDeviceModel(),
                      shell.IsTouchPressureAvailable());
}

int32_t GetConnectDeviceFlags()
{
    // Unsigned because bit 31 does not fit a positive int32_t. The constant part is 0xC0000840, so
    // the returned number is negative.
    uint32_t bits = (1u << 6) | (1u << 11) | (1u << 30) | (1u << 31);
    if (const GraphicsCaps* caps = Caps())
        bits |= (caps->hasGPUSkinning ? 1u << 24 : 0u) | (caps->hasTiledGPU ? 1u << 25 : 0u);
    return static_cast<int32_t>(bits);
}
