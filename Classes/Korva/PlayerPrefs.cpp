#include "Classes/Korva/PlayerPrefs.h"

#include <mutex>
#include <string>

#include "Classes/Korva/DeviceInfo.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Strings/Format.h"

namespace
{
// The standard user defaults; a file that could not be read is reported once.
UserDefaults& Defaults()
{
    UserDefaults& defaults = UserDefaults::Standard();
    static std::once_flag s_Reported;
    std::call_once(
        s_Reported,
        [&defaults]
        {
            const UserDefaults::LoadStatus status = defaults.GetLoadStatus();
            if (status == UserDefaults::LoadStatus::Corrupt || status == UserDefaults::LoadStatus::Unreadable)
                ErrorString(Format("PlayerPrefs: the preferences %s; starting with empty preferences.", defaults.GetLoadError().c_str()));
        });
    return defaults;
}

std::string ToStd(const EngineString& text)
{
    return std::string(text.data(), text.size());
}

// A value that could not be written to the file is logged; it is still held
// for this run, so storing never fails.
bool ReportUnsaved(const UserDefaults& defaults, bool written, const EngineString& key)
{
    if (!written)
        ErrorString(Format("PlayerPrefs: could not save '%s': %s", key.c_str(), defaults.GetWriteError().c_str()));
    return true;
}
} // namespace

EngineString PlayerPrefs::GetString(const EngineString& key, const EngineString& defaultValue)
{
    std::string value;
    if (!Defaults().GetString(ToStd(key), value))
        return defaultValue;
    return EngineString(value.data(), value.size());
}

bool PlayerPrefs::SetString(const EngineString& key, const EngineString& value)
{
    UserDefaults& defaults = Defaults();
    return ReportUnsaved(defaults, defaults.SetString(ToStd(key), ToStd(value)), key);
}

int32_t PlayerPrefs::GetInt(const EngineString& key, int32_t defaultValue)
{
    // Any integer kind answers with its low 32 bits; floats, strings and dates
    // read as the default.
    int64_t value = 0;
    if (!Defaults().GetInteger(ToStd(key), value))
        return defaultValue;
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
}

bool PlayerPrefs::SetInt(const EngineString& key, int32_t value)
{
    UserDefaults& defaults = Defaults();
    return ReportUnsaved(defaults, defaults.SetInteger(ToStd(key), value), key);
}

bool PlayerPrefs::Sync()
{
    UserDefaults& defaults = Defaults();
    if (defaults.Synchronize())
        return true;
    ErrorString(Format("PlayerPrefs: could not save: %s", defaults.GetWriteError().c_str()));
    return false;
}

namespace
{
// Well-formed UTF-8: no stray, overlong or surrogate forms, nothing above
// U+10FFFF, no sequence cut short.
bool IsValidUTF8(const char* text, size_t size)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    size_t i = 0;
    while (i < size)
    {
        const unsigned lead = bytes[i];
        size_t length = 0;
        uint32_t minimum = 0;
        uint32_t value = 0;
        if (lead < 0x80)
        {
            ++i;
            continue;
        }
        if (lead >= 0xC2 && lead <= 0xDF)
        {
            length = 2;
            minimum = 0x80;
            value = lead & 0x1Fu;
        }
        else if (lead >= 0xE0 && lead <= 0xEF)
        {
            length = 3;
            minimum = 0x800;
            value = lead & 0x0Fu;
        }
        else if (lead >= 0xF0 && lead <= 0xF4)
        {
            length = 4;
            minimum = 0x10000;
            value = lead & 0x07u;
        }
        else
        {
            return false;
        }
        if (size - i < length)
            return false;
        for (size_t k = 1; k < length; ++k)
        {
            if ((bytes[i + k] & 0xC0u) != 0x80u)
                return false;
            value = (value << 6) | (bytes[i + k] & 0x3Fu);
        }
        if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}
} // namespace

std::string PlayerPrefsKeyToNSString(const EngineString& key)
{
    return UserDefaults::StoredKey(ToStd(key));
}

EngineString KorvaStringFromNSStringOrEmpty(const std::string* string)
{
    if (string == nullptr || !IsValidUTF8(string->data(), string->size()))
        return EngineString();
    return EngineString(string->data(), string->size());
}

std::string KorvaNSStringFromString(const EngineString& string)
{
    if (!IsValidUTF8(string.data(), string.size()))
        return std::string();
    return ToStd(string);
}

std::string KorvaNSStringFromCString(const char* text)
{
    if (text == nullptr)
        return std::string();
    const std::string string(text);
    return IsValidUTF8(string.data(), string.size()) ? string : std::string();
}

void SetBundleInfoString(EngineString& field, const char* text)
{
    field = text != nullptr ? EngineString(text) : EngineString();
}

namespace
{
const EngineString& FillFromInfo(EngineString& field, const char* key, const char* fallbackKey = nullptr)
{
    if (!field.empty())
        return field;
    std::string value;
    if (MainBundle::GetInfoString(key, value) || (fallbackKey != nullptr && MainBundle::GetInfoString(fallbackKey, value)))
        SetBundleInfoString(field, KorvaNSStringFromCString(value.c_str()).c_str());
    return field;
}
} // namespace

const EngineString& GetBundleIdentifier(BundleInfoRecord& record)
{
    return FillFromInfo(record.identifier, "CFBundleIdentifier");
}

const EngineString& GetBundleVersion(BundleInfoRecord& record)
{
    return FillFromInfo(record.version, "CFBundleShortVersionString", "CFBundleVersion");
}

const EngineString& GetInstallStore(BundleInfoRecord& record)
{
    if (record.installStore.empty())
        SetBundleInfoString(record.installStore, GetInstallMode(record) == 1 ? "Apple Store" : "");
    return record.installStore;
}
