#pragma once

#include "Runtime/Strings/EngineString.h"

// The game's preferences, kept in the platform's user defaults.
class PlayerPrefs
{
public:
    // The string stored under the key, or the default when there is none or the
    // value is not a string.
    static EngineString GetString(const EngineString& key, const EngineString& defaultValue = EngineString());
    // Stores the string; true. A value that could not be written to the file is
    // logged and still held for this run.
    static bool SetString(const EngineString& key, const EngineString& value);
};
