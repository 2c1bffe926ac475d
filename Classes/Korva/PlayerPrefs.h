#pragma once

#include <cstdint>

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
    // The integer stored under the key, of any integer kind, as its low 32
    // bits; the default when there is none or the value is no integer. Keys
    // are the user defaults' ("@" reads as "_").
    static int32_t GetInt(const EngineString& key, int32_t defaultValue = 0);
    // Stores the integer as a 64-bit one ("q"); true, like SetString.
    static bool SetInt(const EngineString& key, int32_t value);
    // Writes the preferences file again (the shell does at each pause and
    // resume); false, after logging why, when it could not.
    static bool Sync();
};
