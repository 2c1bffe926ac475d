/*
 * Forwards preference reads and writes to the installed store, with the bool pair built on the
 * string pair so that a missing store or null key is handled there.
 */
#include "Runtime/CommandLine/Preferences.h"

namespace
{
// Installed during start-up on the main thread; main thread only.
IPreferenceStore* s_Store = nullptr;
} // namespace

void SetPreferenceStore(IPreferenceStore* store)
{
    // Only the pointer is kept; the caller owns the store and must remove it here before
    // destroying it.
    s_Store = store;
}

EngineString GetPreferenceString(const char* key)
{
    if (s_Store == nullptr || key == nullptr)
        return EngineString();
    return s_Store->GetString(key, EngineString());
}

void SetPreferenceString(const char* key, const EngineString& value)
{
    if (s_Store == nullptr || key == nullptr)
        return;
    s_Store->SetString(key, value);
}

bool GetPreferenceBool(const char* key, bool defaultValue)
{
    const EngineString value = GetPreferenceString(key);
    if (value == "yes")
        return true;
    if (value == "no")
        return false;
    // An absent value arrives here as an empty string.
    return defaultValue;
}

void SetPreferenceBool(const char* key, bool value)
{
    SetPreferenceString(key, EngineString(value ? "yes" : "no"));
}
