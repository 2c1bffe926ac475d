#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

// The user defaults: a persistent store of typed values by key, kept in one file.
// Every change is written through to the file at once (a complete new temporary
// file is renamed over the old one), so nothing set is lost when the process
// ends abruptly. Each value keeps its object type code: "c", "C", "i", "I",
// "s", "S", "l", "L", "q", "Q" the integer kinds (8, 16, 32, 32 and 64 bits,
// signed and unsigned), "f" and "d" the floating kinds, "*" a string, "D" a
// date (seconds since 1970-01-01 00:00:00 UTC). Every "@" of a key is read as
// "_", on the way in and out. The file is "KorvaUserDefaults 2"; a version 1
// file (types "s", "i", "f": string, 64-bit integer, double) is still read and
// written back as version 2. A file that cannot be parsed is reported through
// GetLoadStatus, moved aside to "<file>.corrupt" and treated as empty.
// Thread-safe.
class UserDefaults
{
public:
    enum class LoadStatus
    {
        Loaded,     // the file was read
        Missing,    // no file yet: empty
        Corrupt,    // the file could not be parsed: empty, the file moved aside
        Unreadable, // the file exists but could not be read: empty
    };

    // Opens the store kept in filePath; an empty path keeps it in memory only.
    explicit UserDefaults(std::string filePath);
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    // The process's store, in DefaultFilePath(), opened on first use.
    static UserDefaults& Standard();
    // The standard store's folder: the setting made with SetStorageFolder before the
    // first use, else the environment variable "KORVA_PREFERENCES_PATH", else the
    // per-user folder ".../korva/Library/Preferences" (XDG_DATA_HOME or
    // HOME/.local/share); the file in it is "UserDefaults.prefs".
    static void SetStorageFolder(const char* folder);
    static std::string DefaultFilePath();

    LoadStatus GetLoadStatus() const { return m_LoadStatus; }
    // What went wrong while loading, for the log; empty when nothing did.
    const std::string& GetLoadError() const { return m_LoadError; }
    const std::string& GetFilePath() const { return m_FilePath; }

    // The key as the store keeps it: every "@" replaced by "_".
    static std::string StoredKey(const std::string& key);
    // Whether a type code is one of the integer kinds.
    static bool IsIntegerCode(char code);

    // False when the key is missing or holds another type. GetInteger answers
    // for every integer kind (an unsigned 64-bit value as its two's
    // complement), GetFloat for "f" and "d", GetDate for "D".
    // A key without "@" is looked up as it is, without a copy.
    bool GetString(std::string_view key, std::string& value) const;
    bool GetInteger(std::string_view key, int64_t& value) const;
    bool GetFloat(std::string_view key, double& value) const;
    bool GetDate(std::string_view key, double& secondsSince1970) const;
    // The stored value's type code; false when the key is missing.
    bool GetTypeCode(std::string_view key, char& code) const;

    // Store the value in memory and write the file; false when the file could not
    // be written (the value is still held for this run).
    bool SetString(const std::string& key, const std::string& value);
    // An integer of the kind given ("q" by default); false, storing nothing,
    // for a code that is no integer kind or a value outside its range.
    bool SetInteger(const std::string& key, int64_t value, char code = 'q');
    // A double ("d"); not finite values are refused.
    bool SetFloat(const std::string& key, double value);
    bool SetDate(const std::string& key, double secondsSince1970);
    bool Remove(const std::string& key);

    // Writes the file again; false on failure, with the reason in GetWriteError.
    bool Synchronize();
    std::string GetWriteError() const;

private:
    struct Value
    {
        char code;
        std::string text; // the string, or the number in its stored form
    };

    // Ordered by key; looked up by views.
    using ValueMap = std::map<std::string, Value, std::less<>>;

    bool Set(const std::string& key, char code, std::string text);
    // The value under the key, escaped; null when there is none. Locked.
    const Value* FindLocked(std::string_view key) const;
    void Load();
    bool Parse(const std::string& contents, ValueMap& values, std::string& error) const;
    bool WriteLocked();

    // Lock order: a leaf; nothing else is locked while it is held.
    mutable std::mutex m_Mutex;
    std::string m_FilePath;
    ValueMap m_Values;
    LoadStatus m_LoadStatus = LoadStatus::Missing;
    std::string m_LoadError;
    std::string m_WriteError;
};
