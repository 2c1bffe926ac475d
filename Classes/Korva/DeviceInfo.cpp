#include "Classes/Korva/DeviceInfo.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <unistd.h>

#include "Classes/Korva/PlayerPrefs.h"
#include "Classes/Korva/SystemInfo.h"
#include "Platform/CommonCrypto/CommonDigest.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/Device.h"

namespace
{
// Copies live as long as the process: the engine keeps the pointers.
const char* KeepCopy(const std::string& text)
{
    char* copy = static_cast<char*>(std::malloc(text.size() + 1));
    if (copy == nullptr)
        return nullptr;
    std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

bool StartsWith(const char* text, const char* prefix)
{
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// The decimal number right after the prefix; 0 when none is there.
int32_t NumberAfter(const char* model, const char* prefix)
{
    int32_t value = 0;
    for (const char* c = model + std::strlen(prefix); *c >= '0' && *c <= '9' && value < 100000; ++c)
        value = value * 10 + (*c - '0');
    return value;
}

const char* const kLinuxFontFamilies[] = {
    "Noto Sans CJK JP", "Noto Sans CJK TC", "Noto Sans CJK SC", "Noto Sans CJK KR", "DejaVu Sans", ".LastResort", nullptr};

std::string PreferencesFolder()
{
    const std::string file = UserDefaults::DefaultFilePath();
    const size_t slash = file.rfind('/');
    return slash == std::string::npos ? std::string(".") : file.substr(0, slash);
}
} // namespace

const char* KorvaQueryDeviceModel()
{
    static const char* s_Model = KeepCopy(UIKitDevice::GetModelIdentifier());
    return s_Model != nullptr ? s_Model : "";
}

int32_t DeviceGenerationFromModel(const char* model)
{
    if (model == nullptr)
        return 0;
    struct Row
    {
        const char* prefix;
        int32_t value;
    };
    if (std::strcmp(model, "iPhone2,1") == 0)
        return 3;
    const Row phones[] = {{"iPhone3,", 8}, {"iPhone4,", 11}};
    for (const Row& row : phones)
    {
        if (StartsWith(model, row.prefix))
            return row.value;
    }
    if (StartsWith(model, "iPhone5,"))
        return NumberAfter(model, "iPhone5,") > 2 ? 17 : 13;
    const Row laterPhones[] = {{"iPhone6,", 18},  {"iPhone7,2", 21}, {"iPhone7,1", 22}, {"iPhone8,1", 25}, {"iPhone8,2", 26},
                               {"iPhone8,4", 29}, {"iPhone9,1", 31}, {"iPhone9,3", 31}, {"iPhone9,2", 32}, {"iPhone9,4", 32}};
    for (const Row& row : laterPhones)
    {
        if (StartsWith(model, row.prefix))
            return row.value;
    }
    if (std::strcmp(model, "iPod4,1") == 0)
        return 9;
    if (StartsWith(model, "iPod5,"))
        return 14;
    if (StartsWith(model, "iPod7,"))
        return 33;
    if (StartsWith(model, "iPad2,"))
        return NumberAfter(model, "iPad2,") > 4 ? 15 : 10;
    if (StartsWith(model, "iPad3,"))
        return NumberAfter(model, "iPad3,") > 3 ? 16 : 12;
    if (StartsWith(model, "iPad4,"))
    {
        const int32_t number = NumberAfter(model, "iPad4,");
        return number >= 7 ? 23 : (number >= 4 ? 20 : 19);
    }
    if (StartsWith(model, "iPad5,"))
    {
        const int32_t number = NumberAfter(model, "iPad5,");
        if (number == 1 || number == 2)
            return 28;
        if (number >= 3)
            return 24;
    }
    if (StartsWith(model, "iPad6,"))
    {
        const int32_t number = NumberAfter(model, "iPad6,");
        if (number == 7 || number == 8)
            return 27;
        if (number == 3 || number == 4)
            return 30;
    }
    if (StartsWith(model, "iPhone"))
        return 10001;
    if (StartsWith(model, "iPad"))
        return 10002;
    if (StartsWith(model, "iPod"))
        return 10003;
    return 0;
}

int32_t KorvaQueryDeviceGeneration()
{
    static int32_t s_Generation = 0;
    if (s_Generation == 0)
        s_Generation = DeviceGenerationFromModel(KorvaQueryDeviceModel());
    return s_Generation;
}

bool KorvaQueryIsIPadPro()
{
    const int32_t generation = KorvaQueryDeviceGeneration();
    return generation == 27 || generation == 30;
}

float ScreenDPIFromGeneration(int32_t generation)
{
    switch (generation)
    {
    case 3:
    case 15:
        return 163.0f;
    case 10:
        return 132.0f;
    case 12:
    case 16:
    case 19:
    case 24:
    case 27:
    case 30:
    case 10002:
        return 264.0f;
    case 22:
    case 26:
    case 32:
        return 401.0f;
    case 8:
    case 9:
    case 11:
    case 13:
    case 14:
    case 17:
    case 18:
    case 20:
    case 21:
    case 23:
    case 25:
    case 28:
    case 29:
    case 31:
    case 33:
    case 10001:
    case 10003:
        return 326.0f;
    default:
        return 0.0f;
    }
}

float KorvaQueryScreenDPI()
{
    static float s_DPI = -1.0f;
    if (s_DPI < 0.0f)
        s_DPI = ScreenDPIFromGeneration(KorvaQueryDeviceGeneration());
    return s_DPI;
}

int32_t KorvaQueryProcessorCount()
{
    static int32_t s_Count = -1;
    if (s_Count <= 0)
    {
        const long count = sysconf(_SC_NPROCESSORS_CONF);
        s_Count = count > 0 && count < 0x7fffffff ? static_cast<int32_t>(count) : -1;
    }
    return s_Count;
}

const char* KorvaQuerySystemName()
{
    static const char* s_Name = KeepCopy(UIKitDevice::GetSystemName());
    return s_Name;
}

const char* KorvaQuerySystemVersion()
{
    static const char* s_Version = KeepCopy(UIKitDevice::GetSystemVersion());
    return s_Version;
}

const char* KorvaQuerySystemLanguage()
{
    static const char* s_Language = nullptr;
    if (s_Language != nullptr)
        return s_Language;
    std::string languages;
    std::string first;
    if (UserDefaults::Standard().GetString("AppleLanguages", languages))
        first = languages.substr(0, languages.find(','));
    else
        first = SystemInfo::EnvironmentLanguageTag();
    if (!first.empty())
        s_Language = KeepCopy(first);
    return s_Language;
}

const char* KorvaQueryVendorIdentifier()
{
    static const char* s_Identifier = nullptr;
    if (s_Identifier == nullptr)
    {
        const std::string identifier = UIKitDevice::GetVendorIdentifier(PreferencesFolder());
        if (!identifier.empty())
            s_Identifier = KeepCopy(identifier);
    }
    return s_Identifier;
}

const char* KorvaQueryMACAddress()
{
    return KorvaQueryVendorIdentifier();
}

const char* KorvaQueryAdvertisingId()
{
    return nullptr;
}

bool KorvaQueryAdTrackingEnabled()
{
    return false;
}

bool KorvaIsIPhone()
{
    static const bool s_IsIPhone = StartsWith(KorvaQueryDeviceModel(), "iPhone");
    return s_IsIPhone;
}

bool KorvaIsIdleTimerEnabled()
{
    return !UIApplication::Shared().IsIdleTimerDisabled();
}

void KorvaSetIdleTimerEnabled(bool enabled)
{
    UIApplication::Shared().SetIdleTimerDisabled(!enabled);
}

void LocaleFontRecordFor(const char* language, const char* out[7])
{
    for (int i = 0; i < 7; ++i)
        out[i] = kLinuxFontFamilies[i];
    if (language == nullptr)
        return;
    // JP, TC, SC, KR as listed.
    if (std::strncmp(language, "ko", 2) == 0)
    {
        out[0] = kLinuxFontFamilies[3];
        out[1] = kLinuxFontFamilies[0];
        out[2] = kLinuxFontFamilies[1];
        out[3] = kLinuxFontFamilies[2];
    }
    else if (std::strncmp(language, "zh", 2) == 0)
    {
        out[0] = kLinuxFontFamilies[1];
        out[1] = kLinuxFontFamilies[2];
        out[2] = kLinuxFontFamilies[0];
        out[3] = kLinuxFontFamilies[3];
    }
}

const char* const* KorvaGetLocaleFontRecord()
{
    static const char* s_Record[7];
    static std::once_flag s_Ordered;
    std::call_once(s_Ordered, [] { LocaleFontRecordFor(KorvaQuerySystemLanguage(), s_Record); });
    return s_Record;
}

bool KorvaSetExcludedFromBackup(const char* path, bool exclude)
{
    return FileManager::SetExcludedFromBackup(path, exclude);
}

bool SetExcludedFromBackup(const char* path, uint32_t firstWord, uint32_t secondWord)
{
    constexpr uint32_t kBits = 1u | 8u;
    if ((firstWord & kBits) != 0 && ((firstWord & 8u) != 0 || (secondWord & kBits) != 0))
        return KorvaSetExcludedFromBackup(path, (secondWord & kBits) != 0);
    return true;
}

bool KorvaComputeMD5(const void* data, size_t length, unsigned char digest[16])
{
    // The platform's digest takes 32-bit lengths: a longer input would be cut
    // and give a wrong digest, so it is refused (zeros) instead.
    if (length > 0xffffffffu)
    {
        std::memset(digest, 0, 16);
        return false;
    }
    return CC_MD5(data, static_cast<CC_LONG>(length), digest) != nullptr;
}

int32_t InstallModeFromProfile(const void* bytes, size_t size)
{
    if (bytes == nullptr)
        return 0;
    const std::string text(static_cast<const char*>(bytes), size);
    const size_t start = text.find("<plist");
    if (start == std::string::npos)
        return 0;
    const size_t end = text.find("</plist>", start);
    if (end == std::string::npos)
        return 0;
    const std::string listText = text.substr(start, end - start) + "</plist>";
    const std::unique_ptr<PropertyList> list = PropertyList::FromBytes(listText.data(), listText.size());
    if (list == nullptr)
        return 0;
    const PropertyList::Node root = list->Root();
    bool flag = false;
    if (root["ProvisionsAllDevices"].GetBool(flag) && flag)
        return 4;
    if (root["ProvisionedDevices"].ArraySize() > 0)
    {
        bool allowed = false;
        return root["Entitlements"]["get-task-allow"].GetBool(allowed) && allowed ? 2 : 3;
    }
    return 1;
}

int32_t GetInstallMode(BundleInfoRecord&)
{
    static int32_t s_Mode = 0;
    static std::once_flag s_Computed;
    std::call_once(s_Computed,
                   []
                   {
                       const std::string path = MainBundle::PathForResource("embedded", "mobileprovision");
                       if (path.empty())
                           return;
                       FILE* file = std::fopen(path.c_str(), "rb");
                       if (file == nullptr)
                           return;
                       std::string bytes;
                       char buffer[4096];
                       size_t read = 0;
                       // Profiles are a few kilobytes; a huge file is no profile.
                       while ((read = std::fread(buffer, 1, sizeof(buffer), file)) > 0 && bytes.size() < (1u << 20))
                           bytes.append(buffer, read);
                       std::fclose(file);
                       s_Mode = InstallModeFromProfile(bytes.data(), bytes.size());
                   });
    return s_Mode;
}

double GetTimeSinceStartup()
{
    static bool s_Started = false;
    static double s_Start = 0.0;
    const double now = NSRunLoop::Main().GetClock().Now();
    if (!s_Started)
    {
        s_Started = true;
        s_Start = now;
    }
    return now - s_Start;
}

void ToLowerInPlace(EngineString& text)
{
    for (size_t i = 0; i < text.size(); ++i)
    {
        const char c = text[i];
        if (c >= 'A' && c <= 'Z')
            text[i] = static_cast<char>(c - 'A' + 'a');
    }
}

bool RequestAdvertisingIdentifier(AdvertisingIdentifierRequest& request)
{
    const char* identifier = KorvaQueryAdvertisingId();
    request.identifier = identifier != nullptr ? EngineString(identifier) : EngineString();
    request.trackingEnabled = KorvaQueryAdTrackingEnabled();
    return true;
}
