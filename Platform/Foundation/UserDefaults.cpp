#include "Platform/Foundation/UserDefaults.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
const char kHeader[] = "KorvaUserDefaults 1\n";
const char kFileName[] = "UserDefaults.prefs";
// Preferences are small; a larger file is not one of ours.
constexpr long kMaximumFileSize = 64L * 1024 * 1024;

// Lock order: a leaf, like the store's own mutex; never held together with it.
std::mutex s_SettingMutex;
std::string s_StorageFolderSetting;

const char* EnvironmentValue(const char* name)
{
    const char* value = getenv(name);
    return (value != nullptr && value[0] != '\0') ? value : nullptr;
}

std::string DefaultFolder()
{
    if (const char* folder = EnvironmentValue("KORVA_PREFERENCES_PATH"))
        return folder;
    if (const char* data = EnvironmentValue("XDG_DATA_HOME"))
        return std::string(data) + "/korva/Library/Preferences";
    if (const char* home = EnvironmentValue("HOME"))
        return std::string(home) + "/.local/share/korva/Library/Preferences";
    return "/tmp/korva-" + std::to_string(getuid()) + "/Library/Preferences";
}

bool CreateFolders(const std::string& path, std::string& error)
{
    for (size_t i = 1; i <= path.size(); ++i)
    {
        if (i == path.size() || path[i] == '/')
        {
            std::string prefix = path.substr(0, i);
            if (mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST)
            {
                error = "cannot create folder '" + prefix + "': " + strerror(errno);
                return false;
            }
        }
    }
    return true;
}

std::string FolderOf(const std::string& filePath)
{
    size_t slash = filePath.find_last_of('/');
    return slash == std::string::npos || slash == 0 ? std::string() : filePath.substr(0, slash);
}

// Keys and strings may hold any byte; the line structure needs these escaped.
void AppendEscaped(std::string& out, const std::string& text)
{
    for (char c : text)
    {
        switch (c)
        {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\0':
            out += "\\0";
            break;
        default:
            out += c;
            break;
        }
    }
}

bool Unescape(const char* begin, const char* end, std::string& out)
{
    out.clear();
    for (const char* p = begin; p < end; ++p)
    {
        if (*p != '\\')
        {
            out += *p;
            continue;
        }
        if (++p == end)
            return false;
        switch (*p)
        {
        case '\\':
            out += '\\';
            break;
        case 't':
            out += '\t';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case '0':
            out += '\0';
            break;
        default:
            return false;
        }
    }
    return true;
}

bool ParseInteger(const std::string& text, int64_t& value)
{
    if (text.empty())
        return false;
    errno = 0;
    char* end = nullptr;
    long long parsed = strtoll(text.c_str(), &end, 10);
    if (errno != 0 || end != text.c_str() + text.size())
        return false;
    value = parsed;
    return true;
}

bool ParseFloat(const std::string& text, double& value)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    double parsed = strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size())
        return false;
    value = parsed;
    return true;
}

std::string FloatText(double value)
{
    char buffer[64];
    snprintf(buffer, sizeof(buffer), "%.17g", value);
    return buffer;
}

enum class ReadResult
{
    Read,
    Missing,
    Failed,
};

ReadResult ReadWholeFile(const std::string& path, std::string& contents, std::string& error)
{
    FILE* file = fopen(path.c_str(), "rbe");
    if (file == nullptr)
    {
        if (errno == ENOENT)
            return ReadResult::Missing;
        error = "cannot open '" + path + "': " + strerror(errno);
        return ReadResult::Failed;
    }
    contents.clear();
    char buffer[65536];
    size_t got;
    while ((got = fread(buffer, 1, sizeof(buffer), file)) > 0)
    {
        contents.append(buffer, got);
        if (contents.size() > static_cast<size_t>(kMaximumFileSize))
            break;
    }
    const bool failed = ferror(file) != 0;
    fclose(file);
    if (failed)
    {
        error = "cannot read '" + path + "'";
        return ReadResult::Failed;
    }
    return ReadResult::Read;
}
} // namespace

UserDefaults::UserDefaults(std::string filePath) : m_FilePath(std::move(filePath))
{
    Load();
}

UserDefaults& UserDefaults::Standard()
{
    // Never destroyed: values set from static destructors are still written.
    alignas(UserDefaults) static unsigned char s_Storage[sizeof(UserDefaults)];
    static UserDefaults* const s_Standard = new (s_Storage) UserDefaults(DefaultFilePath());
    return *s_Standard;
}

void UserDefaults::SetStorageFolder(const char* folder)
{
    std::lock_guard<std::mutex> lock(s_SettingMutex);
    s_StorageFolderSetting = folder != nullptr ? folder : "";
}

std::string UserDefaults::DefaultFilePath()
{
    std::string folder;
    {
        std::lock_guard<std::mutex> lock(s_SettingMutex);
        folder = s_StorageFolderSetting;
    }
    if (folder.empty())
        folder = DefaultFolder();
    if (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder + "/" + kFileName;
}

void UserDefaults::Load()
{
    m_Values.clear();
    m_LoadError.clear();
    if (m_FilePath.empty())
    {
        m_LoadStatus = LoadStatus::Missing;
        return;
    }
    std::string contents;
    switch (ReadWholeFile(m_FilePath, contents, m_LoadError))
    {
    case ReadResult::Missing:
        m_LoadStatus = LoadStatus::Missing;
        return;
    case ReadResult::Failed:
        m_LoadStatus = LoadStatus::Unreadable;
        return;
    case ReadResult::Read:
        break;
    }
    std::map<std::string, Value> values;
    std::string error;
    if (contents.size() > static_cast<size_t>(kMaximumFileSize))
        error = "larger than " + std::to_string(kMaximumFileSize) + " bytes";
    else if (Parse(contents, values, error))
    {
        m_Values = std::move(values);
        m_LoadStatus = LoadStatus::Loaded;
        return;
    }
    m_LoadStatus = LoadStatus::Corrupt;
    m_LoadError = "'" + m_FilePath + "' is corrupt (" + error + ")";
    // Kept for inspection instead of being overwritten by the next change.
    const std::string aside = m_FilePath + ".corrupt";
    if (rename(m_FilePath.c_str(), aside.c_str()) == 0)
        m_LoadError += "; moved to '" + aside + "'";
}

bool UserDefaults::Parse(const std::string& contents, std::map<std::string, Value>& values, std::string& error) const
{
    const size_t headerLength = sizeof(kHeader) - 1;
    if (contents.compare(0, headerLength, kHeader) != 0)
    {
        error = "missing header";
        return false;
    }
    size_t position = headerLength;
    int lineNumber = 1;
    while (position < contents.size())
    {
        ++lineNumber;
        const size_t lineEnd = contents.find('\n', position);
        if (lineEnd == std::string::npos)
        {
            error = "line " + std::to_string(lineNumber) + " is not terminated";
            return false;
        }
        const char* line = contents.data() + position;
        const char* end = contents.data() + lineEnd;
        position = lineEnd + 1;

        const char* tab = static_cast<const char*>(memchr(line, '\t', static_cast<size_t>(end - line)));
        std::string key;
        std::string text;
        const char typeChar = end - line >= 2 ? line[0] : '\0';
        const bool knownType = typeChar == 's' || typeChar == 'i' || typeChar == 'f';
        if (!knownType || line[1] != ' ' || tab == nullptr || !Unescape(line + 2, tab, key) || !Unescape(tab + 1, end, text))
        {
            error = "line " + std::to_string(lineNumber) + " is malformed";
            return false;
        }
        const Type type = static_cast<Type>(typeChar);
        int64_t integer;
        double number;
        if ((type == Type::Integer && !ParseInteger(text, integer)) || (type == Type::Float && !ParseFloat(text, number)))
        {
            error = "line " + std::to_string(lineNumber) + " holds a malformed number";
            return false;
        }
        values[key] = Value{type, std::move(text)};
    }
    return true;
}

bool UserDefaults::GetString(const std::string& key, std::string& value) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    auto found = m_Values.find(key);
    if (found == m_Values.end() || found->second.type != Type::String)
        return false;
    value = found->second.text;
    return true;
}

bool UserDefaults::GetInteger(const std::string& key, int64_t& value) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    auto found = m_Values.find(key);
    return found != m_Values.end() && found->second.type == Type::Integer && ParseInteger(found->second.text, value);
}

bool UserDefaults::GetFloat(const std::string& key, double& value) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    auto found = m_Values.find(key);
    return found != m_Values.end() && found->second.type == Type::Float && ParseFloat(found->second.text, value);
}

bool UserDefaults::SetString(const std::string& key, const std::string& value)
{
    return Set(key, Type::String, value);
}

bool UserDefaults::SetInteger(const std::string& key, int64_t value)
{
    return Set(key, Type::Integer, std::to_string(value));
}

bool UserDefaults::SetFloat(const std::string& key, double value)
{
    // A value that the file could not give back would make the whole file unreadable.
    if (!std::isfinite(value))
        return false;
    return Set(key, Type::Float, FloatText(value));
}

bool UserDefaults::Set(const std::string& key, Type type, std::string text)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Values[key] = Value{type, std::move(text)};
    return WriteLocked();
}

bool UserDefaults::Remove(const std::string& key)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (m_Values.erase(key) == 0)
        return true;
    return WriteLocked();
}

bool UserDefaults::Synchronize()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return WriteLocked();
}

std::string UserDefaults::GetWriteError() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_WriteError;
}

bool UserDefaults::WriteLocked()
{
    m_WriteError.clear();
    if (m_FilePath.empty())
        return true;

    std::string contents(kHeader);
    for (const auto& [key, value] : m_Values)
    {
        contents += static_cast<char>(value.type);
        contents += ' ';
        AppendEscaped(contents, key);
        contents += '\t';
        AppendEscaped(contents, value.text);
        contents += '\n';
    }

    const std::string folder = FolderOf(m_FilePath);
    if (!folder.empty() && !CreateFolders(folder, m_WriteError))
        return false;

    // A complete new file replaces the old one, so a crash mid-write never leaves
    // a half-written store behind.
    const std::string temporary = m_FilePath + ".tmp";
    int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
    {
        m_WriteError = "cannot create '" + temporary + "': " + strerror(errno);
        return false;
    }
    size_t written = 0;
    while (written < contents.size())
    {
        ssize_t result = write(fd, contents.data() + written, contents.size() - written);
        if (result < 0 && errno == EINTR)
            continue;
        if (result <= 0)
            break;
        written += static_cast<size_t>(result);
    }
    const bool complete = written == contents.size() && fsync(fd) == 0;
    const int writeErrno = errno;
    close(fd);
    if (!complete || rename(temporary.c_str(), m_FilePath.c_str()) != 0)
    {
        m_WriteError = "cannot write '" + m_FilePath + "': " + strerror(complete ? errno : writeErrno);
        unlink(temporary.c_str());
        return false;
    }
    return true;
}
