#pragma once

#include "Runtime/Strings/EngineString.h"

// Where the preference helpers keep their values: the user preferences of the
// application shell, which installs its store at start-up.
class IPreferenceStore
{
public:
    virtual ~IPreferenceStore() = default;
    // The string under the key, or the default when there is none.
    virtual EngineString GetString(const char* key, const EngineString& defaultValue) = 0;
    virtual bool SetString(const char* key, const EngineString& value) = 0;
};

// Null removes the store; without one, reads give their defaults and writes are dropped.
void SetPreferenceStore(IPreferenceStore* store);

// The stored string, or an empty string when there is none.
EngineString GetPreferenceString(const char* key);
void SetPreferenceString(const char* key, const EngineString& value);

// Yes/no values stored as "yes" and "no", compared exactly; anything else,
// including no value, gives the default.
bool GetPreferenceBool(const char* key, bool defaultValue);
void SetPreferenceBool(const char* key, bool value);
