#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

// The user defaults: a persistent store of typed values by key, kept in one file.
// Every change is written through to the file at once (a complete new file
// replaces the old one), so nothing set is lost when the process ends abruptly.
// A file that cannot be parsed is reported through GetLoadStatus, moved aside to
// "<file>.corrupt" and treated as empty. Thread-safe.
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

    // False when the key is missing or holds another type.
    bool GetString(const std::string& key, std::string& value) const;
    bool GetInteger(const std::string& key, int64_t& value) const;
    bool GetFloat(const std::string& key, double& value) const;

    // Store the value in memory and write the file; false when the file could not
    // be written (the value is still held for this run).
    bool SetString(const std::string& key, const std::string& value);
    bool SetInteger(const std::string& key, int64_t value);
    bool SetFloat(const std::string& key, double value);
    bool Remove(const std::string& key);

    // Writes the file again; false on failure, with the reason in GetWriteError.
    bool Synchronize();
    std::string GetWriteError() const;

private:
    enum class Type : char
    {
        String = 's',
        Integer = 'i',
        Float = 'f',
    };
    struct Value
    {
        Type type;
        std::string text; // the string, or the number in its stored form
    };

    bool Set(const std::string& key, Type type, std::string text);
    void Load();
    bool Parse(const std::string& contents, std::map<std::string, Value>& values, std::string& error) const;
    bool WriteLocked();

    // Lock order: a leaf; nothing else is locked while it is held.
    mutable std::mutex m_Mutex;
    std::string m_FilePath;
    std::map<std::string, Value> m_Values;
    LoadStatus m_LoadStatus = LoadStatus::Missing;
    std::string m_LoadError;
    std::string m_WriteError;
};
