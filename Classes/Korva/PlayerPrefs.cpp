/*
 * Stores and reads preferences through the platform's standard user defaults, converts between
 * engine and platform strings, and fills a record of bundle details on demand. Getters and setters
 * share one lazily fetched defaults object, and the first call that needs it also reports a failed
 * load. A write the file refuses is logged yet counts as stored, whereas an explicit sync passes
 * the failure on. The Korva string conversions turn null or malformed UTF-8 into empty text
 * instead of raising an error.
 */
#include "Classes/Korva/PlayerPrefs.h"

#include <string>
#include <string_view>

#include "Classes/Korva/DeviceInfo.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Foundation/ValueObjects.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Strings/Format.h"

namespace
{
// The standard user defaults; a file that could not be read is reported once.
UserDefaults& Defaults()
{
    // A static's guard is one inline check on every later call.
    static UserDefaults& s_Defaults = []() -> UserDefaults&
    {
        // Runs once, at the first preference access, so a bad file gives one log line however many
        // keys are read afterwards. Other load states pass without a message.
        UserDefaults& defaults = UserDefaults::Standard();
        const UserDefaults::LoadStatus status = defaults.GetLoadStatus();
        if (status == UserDefaults::LoadStatus::Corrupt || status == UserDefaults::LoadStatus::Unreadable)
            ErrorString(Format("PlayerPrefs: the preferences %s; starting with empty preferences.", defaults.GetLoadError().c_str()));
        return defaults;
    }();
    return s_Defaults;
}

std::string ToStd(const EngineString& text)
{
    return std::string(text.data(), text.size());
}

// The key as the user defaults look it up, without a copy.
std::string_view KeyView(const EngineString& key)
{
    // The view borrows the key's characters and is valid only as long as the key lives unchanged.
    return std::string_view(key.data(), key.size());
}

// A value that could not be written to the file is logged; it is still held
// for this run, so storing never fails.
bool ReportUnsaved(const UserDefaults& defaults, bool written, const EngineString& key)
{
    // The caller's write has finished before this body runs, and the defaults come by reference,
    // so GetWriteError is read after that write.
    if (!written)
        ErrorString(Format("PlayerPrefs: could not save '%s': %s", key.c_str(), defaults.GetWriteError().c_str()));
    return true;
}
} // namespace

EngineString PlayerPrefs::GetString(const EngineString& key, const EngineString& defaultValue)
{
    std::string value;
    if (!Defaults().GetString(KeyView(key), value))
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
    if (!Defaults().GetInteger(KeyView(key), value))
        return defaultValue;
    // Going through unsigned types keeps just the low 32 bits: a stored 4294967297 (2^32 + 1)
    // reads as 1, and 4294967295 reads as -1.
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
    // Checked as a whole: one malformed byte empties the entire result, with no partial text kept.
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
    // An empty field doubles as the not-yet-read mark, so a filled one is not looked up again.
    if (!field.empty())
        return field;
    std::string value;
    // The fallback is asked only if the first lookup fails. Text that is not valid UTF-8 becomes
    // empty on the way, which leaves the field unset and the lookup repeated on the next call.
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
