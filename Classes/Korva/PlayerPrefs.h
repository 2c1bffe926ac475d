#pragma once

#include <cstdint>
#include <string>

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

// The key as the user defaults keep it: its UTF-8 text with every "@" replaced
// by "_", so "a@b" and "a_b" address one preference.
std::string PlayerPrefsKeyToNSString(const EngineString& key);

// Conversions between engine strings and the platform's strings (UTF-8 text
// here). Null or text that is no valid UTF-8 gives the empty string.
EngineString KorvaStringFromNSStringOrEmpty(const std::string* string);
std::string KorvaNSStringFromString(const EngineString& string);
std::string KorvaNSStringFromCString(const char* text);

// The analytics configuration's bundle information, filled by the getters on
// first use; a field left empty is asked again on the next call.
struct BundleInfoRecord
{
    EngineString identifier;
    EngineString version;
    EngineString installStore;
};
// The Info.plist's "CFBundleIdentifier".
const EngineString& GetBundleIdentifier(BundleInfoRecord& record);
// "CFBundleShortVersionString" when present, else "CFBundleVersion".
const EngineString& GetBundleVersion(BundleInfoRecord& record);
// "Apple Store" for a store install (install mode 1), else empty.
const EngineString& GetInstallStore(BundleInfoRecord& record);
// Assigns the NUL-terminated text (null: empty) to one of the record's fields.
void SetBundleInfoString(EngineString& field, const char* text);
