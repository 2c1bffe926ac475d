/*
 * Keeps a map of typed values as text in memory and mirrors it to one line-based file.
 * Construction reads the file once, parses it into a fresh map and records how that went. After
 * that, lookups touch only the map, while a change updates the map and rewrites the file under the
 * same lock. Numbers stay in their text form with a one-character kind beside it, so a getter
 * checks the kind and then parses the text again. The parser and the writer must agree on header,
 * escaping and line layout, since a single line that does not parse rejects the file as a whole.
 */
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
// The final newline is part of the header, so the values start right after it. Writing uses this
// one; the version 1 header is only recognised when reading.
const char kHeader[] = "KorvaUserDefaults 2\n";
const char kHeaderVersion1[] = "KorvaUserDefaults 1\n";
constexpr char kStringCode = '*';
constexpr char kDateCode = 'D';
const char kFileName[] = "UserDefaults.prefs";
// Preferences are small; a larger file is not one of ours.
constexpr long kMaximumFileSize = 64L * 1024 * 1024;

// Lock order: a leaf, like the store's own mutex; never held together with it.
std::mutex s_SettingMutex;
// Guarded by s_SettingMutex; empty means that no folder was set.
std::string s_StorageFolderSetting;

// A variable set to nothing counts as unset, so the search for a folder moves on to the next
// source.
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
    // Without a home folder the user id in the name keeps the stores of different users apart.
    return "/tmp/korva-" + std::to_string(getuid()) + "/Library/Preferences";
}

// Creates each missing level from the top down, as mkdir makes only one at a time: for "/a/b" it
// tries "/a", then "/a/b". Starting at 1 keeps a leading slash from giving an empty prefix. A
// level that exists already counts as done.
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

// Empty for a bare file name or a file directly under the root; the writer then has no folder to
// create.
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

// The inverse of AppendEscaped. A backslash at the very end or before a character the writer never
// escapes makes it fail, so damaged text is not taken for data; `out` may then hold the part
// decoded so far.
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
        // Steps onto the escaped character; the loop's own increment then passes it.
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

// Takes the text only if the whole of it is one decimal number that fits; otherwise `value` is
// left alone.
bool ParseInteger(const std::string& text, int64_t& value)
{
    if (text.empty())
        return false;
    // strtoll reports overflow through errno but never clears it, so a leftover error would reject
    // a good number.
    errno = 0;
    char* end = nullptr;
    long long parsed = strtoll(text.c_str(), &end, 10);
    // Comparing with the string's size rather than looking for a terminator also rejects text with
    // a zero byte inside, such as "5", zero, "x".
    if (errno != 0 || end != text.c_str() + text.size())
        return false;
    value = parsed;
    return true;
}

// The range of each integer kind; 'Q' is read with its own parse.
bool IntegerCodeRange(char code, int64_t& minimum, int64_t& maximum)
{
    switch (code)
    {
    case 'c':
        minimum = INT8_MIN, maximum = INT8_MAX;
        return true;
    case 'C':
        minimum = 0, maximum = UINT8_MAX;
        return true;
    case 's':
        minimum = INT16_MIN, maximum = INT16_MAX;
        return true;
    case 'S':
        minimum = 0, maximum = UINT16_MAX;
        return true;
    case 'i':
    case 'l':
        minimum = INT32_MIN, maximum = INT32_MAX;
        return true;
    case 'I':
    case 'L':
        minimum = 0, maximum = UINT32_MAX;
        return true;
    // For 'Q' these are the limits of the signed carrier, not of the unsigned value; callers
    // handle 'Q' before comparing with them.
    case 'q':
    case 'Q':
        minimum = INT64_MIN, maximum = INT64_MAX;
        return true;
    default:
        return false;
    }
}

bool ParseUnsigned(const std::string& text, uint64_t& value)
{
    // strtoull accepts a minus sign and wraps the result, so "-1" would turn into the largest
    // value; requiring a leading digit rules this out.
    if (text.empty() || text[0] < '0' || text[0] > '9')
        return false;
    errno = 0;
    char* end = nullptr;
    unsigned long long parsed = strtoull(text.c_str(), &end, 10);
    if (errno != 0 || end != text.c_str() + text.size())
        return false;
    value = parsed;
    return true;
}

// The stored text of an integer kind as a signed 64-bit value.
bool ParseIntegerOfKind(char code, const std::string& text, int64_t& value)
{
    if (code == 'Q')
    {
        uint64_t unsignedValue = 0;
        if (!ParseUnsigned(text, unsignedValue))
            return false;
        // Keeps the bits: "18446744073709551615" comes out as -1, and a caller gets the unsigned
        // value back by casting.
        value = static_cast<int64_t>(unsignedValue);
        return true;
    }
    int64_t minimum = 0;
    int64_t maximum = 0;
    // The range test matters as much as the parse: "300" is a valid number but fails for 'C',
    // whose maximum is 255.
    return IntegerCodeRange(code, minimum, maximum) && ParseInteger(text, value) && value >= minimum && value <= maximum;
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

// 17 significant digits are enough for a double to read back as exactly the same value; 0.1 is
// stored as "0.10000000000000001".
std::string FloatText(double value)
{
    char buffer[64];
    snprintf(buffer, sizeof(buffer), "%.17g", value);
    return buffer;
}

// Missing is kept apart from Failed because having no file yet is the normal first run and sets no
// error text.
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
        // Stops once past the limit, so a huge file costs at most one buffer more than the limit
        // in memory. The result is still Read; Load sees the excess size and rejects the contents.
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
    // No other thread can know the object during construction, so Load runs without taking the
    // mutex.
    Load();
}

UserDefaults& UserDefaults::Standard()
{
    // Never destroyed: values set from static destructors are still written.
    alignas(UserDefaults) static unsigned char s_Storage[sizeof(UserDefaults)];
    // Initialising a function's static runs once even when several threads arrive together. The
    // path is fixed here, so a later SetStorageFolder does not move this store.
    static UserDefaults* const s_Standard = new (s_Storage) UserDefaults(DefaultFilePath());
    return *s_Standard;
}

void UserDefaults::SetStorageFolder(const char* folder)
{
    std::lock_guard<std::mutex> lock(s_SettingMutex);
    // Null clears the setting, which brings back the environment and per-user choices.
    s_StorageFolderSetting = folder != nullptr ? folder : "";
}

std::string UserDefaults::DefaultFilePath()
{
    std::string folder;
    {
        std::lock_guard<std::mutex> lock(s_SettingMutex);
        // Copied out so that the lock is released before the environment is consulted.
        folder = s_StorageFolderSetting;
    }
    if (folder.empty())
        folder = DefaultFolder();
    // Avoids a double slash in the path; a folder of just "/" is left as it is.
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
    // A write cut short (a kill before its rename) leaves its temporary behind;
    // the file itself still holds the last whole write.
    unlink((m_FilePath + ".tmp").c_str());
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
    // Parsed into a local map and moved over only on success, so a failure halfway through leaves
    // the store empty rather than partly filled.
    ValueMap values;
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
    // An earlier ".corrupt" file is replaced. The message mentions the move only if it took place.
    if (rename(m_FilePath.c_str(), aside.c_str()) == 0)
        m_LoadError += "; moved to '" + aside + "'";
}

bool UserDefaults::Parse(const std::string& contents, ValueMap& values, std::string& error) const
{
    const size_t headerLength = sizeof(kHeader) - 1;
    static_assert(sizeof(kHeader) == sizeof(kHeaderVersion1), "both headers are as long");
    // Contents shorter than the header compare unequal, so an empty file ends up as "missing
    // header".
    const bool version1 = contents.compare(0, headerLength, kHeaderVersion1) == 0;
    if (!version1 && contents.compare(0, headerLength, kHeader) != 0)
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
        // The writer ends every line, so a last line without its newline means that the contents
        // were cut off.
        if (lineEnd == std::string::npos)
        {
            error = "line " + std::to_string(lineNumber) + " is not terminated";
            return false;
        }
        const char* line = contents.data() + position;
        const char* end = contents.data() + lineEnd;
        position = lineEnd + 1;

        // The first raw tab ends the key, because a tab inside a key is written as an escape. The
        // line for key "a_b" holding the 64-bit integer 5 is "q a_b", a tab, then "5".
        const char* tab = static_cast<const char*>(memchr(line, '\t', static_cast<size_t>(end - line)));
        std::string key;
        std::string text;
        // A line under two characters gets the zero code, which is never known, so the test of
        // line[1] below is not reached for it.
        char code = end - line >= 2 ? line[0] : '\0';
        bool known = false;
        if (version1)
        {
            // Version 1's string, 64-bit integer and double.
            known = code == 's' || code == 'i' || code == 'f';
            // The letters changed meaning between versions: 's' was a string but is now a 16-bit
            // integer. They are translated here so that the rest of the code sees version 2 codes
            // only.
            code = code == 's' ? kStringCode : code == 'i' ? 'q' : 'd';
        }
        else
        {
            known = code == kStringCode || code == kDateCode || code == 'f' || code == 'd' || IsIntegerCode(code);
        }
        // The order of the tests matters: with a known code and a space in front, the first tab
        // cannot lie before line + 2, so the key's range is valid though possibly empty.
        if (!known || line[1] != ' ' || tab == nullptr || !Unescape(line + 2, tab, key) || !Unescape(tab + 1, end, text))
        {
            error = "line " + std::to_string(lineNumber) + " is malformed";
            return false;
        }
        int64_t integer;
        double number;
        // Numbers are parsed only to check them; the store keeps the text, and the getters parse
        // it again.
        const bool numberBad = (IsIntegerCode(code) && !ParseIntegerOfKind(code, text, integer)) ||
                               ((code == 'f' || code == 'd' || code == kDateCode) && !ParseFloat(text, number));
        if (numberBad)
        {
            error = "line " + std::to_string(lineNumber) + " holds a malformed number";
            return false;
        }
        // If two lines give the same stored key, such as "a@b" and "a_b", the later one wins.
        values[StoredKey(key)] = Value{code, std::move(text)};
    }
    return true;
}

std::string UserDefaults::StoredKey(const std::string& key)
{
    std::string stored = key;
    for (char& c : stored)
    {
        if (c == '@')
            c = '_';
    }
    return stored;
}

bool UserDefaults::IsIntegerCode(char code)
{
    // strchr also finds the string's terminator, so the zero code has to be excluded first.
    return code != '\0' && strchr("cCiIsSlLqQ", code) != nullptr;
}

// The caller must hold m_Mutex, and use the returned pointer only while holding it, since a later
// change may replace or erase the value.
const UserDefaults::Value* UserDefaults::FindLocked(std::string_view key) const
{
    const auto found = key.find('@') == std::string_view::npos ? m_Values.find(key) : m_Values.find(StoredKey(std::string(key)));
    return found != m_Values.end() ? &found->second : nullptr;
}

bool UserDefaults::GetString(std::string_view key, std::string& value) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    const Value* found = FindLocked(key);
    // Types are not converted: a number stored under the key is not returned as text, and `value`
    // stays untouched.
    if (found == nullptr || found->code != kStringCode)
        return false;
    value = found->text;
    return true;
}

bool UserDefaults::GetInteger(std::string_view key, int64_t& value) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    const Value* found = FindLocked(key);
    return found != nullptr && IsIntegerCode(found->code) && ParseIntegerOfKind(found->code, found->text, value);
}

bool UserDefaults::GetFloat(std::string_view key, double& value) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    const Value* found = FindLocked(key);
    return found != nullptr && (found->code == 'f' || found->code == 'd') && ParseFloat(found->text, value);
}

bool UserDefaults::GetDate(std::string_view key, double& secondsSince1970) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    const Value* found = FindLocked(key);
    return found != nullptr && found->code == kDateCode && ParseFloat(found->text, secondsSince1970);
}

bool UserDefaults::GetTypeCode(std::string_view key, char& code) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    const Value* found = FindLocked(key);
    if (found == nullptr)
        return false;
    code = found->code;
    return true;
}

bool UserDefaults::SetString(const std::string& key, const std::string& value)
{
    return Set(key, kStringCode, value);
}

bool UserDefaults::SetInteger(const std::string& key, int64_t value, char code)
{
    int64_t minimum = 0;
    int64_t maximum = 0;
    // For 'Q' every signed input is accepted as the bits of an unsigned value: -1 is stored as
    // "18446744073709551615", and GetInteger answers -1 again.
    if (!IntegerCodeRange(code, minimum, maximum) || (code != 'Q' && (value < minimum || value > maximum)))
        return false;
    return Set(key, code, code == 'Q' ? std::to_string(static_cast<uint64_t>(value)) : std::to_string(value));
}

bool UserDefaults::SetFloat(const std::string& key, double value)
{
    // A value that the file could not give back would make the whole file unreadable.
    if (!std::isfinite(value))
        return false;
    return Set(key, 'd', FloatText(value));
}

bool UserDefaults::SetDate(const std::string& key, double secondsSince1970)
{
    if (!std::isfinite(secondsSince1970))
        return false;
    return Set(key, kDateCode, FloatText(secondsSince1970));
}

// Replaces what the key held, whatever its type. The lock covers both the change and the write, so
// two threads cannot write the same temporary file at once or put an older state over a newer one.
bool UserDefaults::Set(const std::string& key, char code, std::string text)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Values[StoredKey(key)] = Value{code, std::move(text)};
    return WriteLocked();
}

bool UserDefaults::Remove(const std::string& key)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    // Removing an absent key succeeds without touching the file or the last write error.
    if (m_Values.erase(StoredKey(key)) == 0)
        return true;
    return WriteLocked();
}

bool UserDefaults::Synchronize()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return WriteLocked();
}

// Returns a copy, as another thread's write may change the text once the lock is released.
std::string UserDefaults::GetWriteError() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_WriteError;
}

// Writes the whole map each time, so the cost of one change grows with the size of the store. The
// caller holds m_Mutex.
bool UserDefaults::WriteLocked()
{
    // Cleared first, so the error describes the latest write only.
    m_WriteError.clear();
    // A store kept in memory has nothing to write and reports success.
    if (m_FilePath.empty())
        return true;

    std::string contents(kHeader);
    for (const auto& [key, value] : m_Values)
    {
        contents += value.code;
        contents += ' ';
        AppendEscaped(contents, key);
        contents += '\t';
        AppendEscaped(contents, value.text);
        contents += '\n';
    }

    // Checked on every write, so a folder deleted while the process runs is made again.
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
    // write may take only part of the data, so the loop goes on from where it stopped; a call
    // interrupted by a signal is simply repeated.
    while (written < contents.size())
    {
        ssize_t result = write(fd, contents.data() + written, contents.size() - written);
        if (result < 0 && errno == EINTR)
            continue;
        if (result <= 0)
            break;
        written += static_cast<size_t>(result);
    }
    // fsync comes before the rename, so the new name never refers to data that has not yet been
    // flushed.
    const bool complete = written == contents.size() && fsync(fd) == 0;
    // Saved at once because close may overwrite errno. The message uses it if writing or flushing
    // failed, and the current errno if the rename did.
    const int writeErrno = errno;
    close(fd);
    if (!complete || rename(temporary.c_str(), m_FilePath.c_str()) != 0)
    {
        m_WriteError = "cannot write '" + m_FilePath + "': " + strerror(complete ? errno : writeErrno);
        // The old file is still in place at this point; only the unfinished copy is removed.
        unlink(temporary.c_str());
        return false;
    }
    return true;
}
