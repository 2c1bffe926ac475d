#include "Runtime/AssetBundleCache/CachingManager.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <string>

#include "Platform/Foundation/FileManager.h"
#include "Runtime/FileUtilities/File.h"
#include "Runtime/FileUtilities/FileUtilities.h"
#include "Runtime/FileUtilities/PathNameUtility.h"
#include "Runtime/Files/FileEntry.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/FileTypes.h"
#include "Runtime/Hashing/Hash128.h"
#include "Runtime/Hashing/SHA1.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Strings/Format.h"
#include "Runtime/Strings/NumberConversion.h"

namespace
{
constexpr const char* kCacheRootName = "KorvaCache";
constexpr const char* kTempFolderName = "Temp";
constexpr const char* kInfoFileName = "__info";
constexpr const char* kLockFileName = "__lock";
constexpr const char* kSharedCacheName = "Shared";
constexpr int kTemporaryFolderAttempts = 100;
// Bit 8 keeps the file out of device backups; bit 2 is stored alongside.
constexpr uint32_t kInfoFileAttributes = 10;

// Serialises the creation of cache folders across threads.
OrderedMutex& FolderCreationMutex()
{
    static OrderedMutex mutex(LockRank::kCacheFolderCreation);
    return mutex;
}

EngineString InfoFilePath(const char* folder)
{
    return AppendPathName(folder, kInfoFileName);
}

// Opens for writing with retries, marks the file as kept out of backups, writes the
// text and closes; the text's length, or 0 when any step fails.
uint64_t WriteInfoText(const EngineString& path, const std::string& text)
{
    File file;
    if (!file.Open(path.c_str(), kFileOpenWrite, File::kRetryOpen))
        return 0;
    SetFileAttributes(path.c_str(), kInfoFileAttributes, kInfoFileAttributes);
    const bool written = file.Write(text.data(), text.size());
    const bool closed = file.Close();
    return written && closed ? text.size() : 0;
}

// The integer after the last "@" of the folder's last component, else 0.
int32_t FolderVersion(const char* folder)
{
    const EngineString name = GetLastPathNameComponent(folder);
    const size_t at = name.rfind('@');
    return at == EngineString::npos ? 0 : StringToInt(name.c_str() + at + 1);
}

// Line 1 of the index info file as the expiration, and line 3 as the oldest time
// when line 2 is at least 1. Nothing acts on these yet.
void ReadCacheIndexInfoFile(const char* cacheFolder, int64_t* expiration, int64_t* oldest)
{
    EngineString text;
    if (!ReadStringFromFile(&text, InfoFilePath(cacheFolder).c_str()))
        return;
    const PathComponentList lines = SplitPathNameComponents(text.c_str(), text.size(), '\n');
    if (!lines.empty())
        *expiration = StringToInt(lines[0].c_str());
    if (lines.size() >= 3 && StringToInt(lines[1].c_str()) >= 1)
        *oldest = int64_t(StringToUInt64(lines[2].c_str()));
}

// max(maximum - used, 0) without overflow.
uint64_t RoomLeft(int64_t maximum, int64_t used)
{
    if (used >= maximum)
        return 0;
    return used < 0 ? uint64_t(maximum) + (0 - uint64_t(used)) : uint64_t(maximum - used);
}

// A whole decimal integer, optionally signed, that fits 64 bits.
bool ParseWholeInteger(const EngineString& text, int64_t& value)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    const long long parsed = strtoll(text.c_str(), &end, 10);
    if (errno != 0 || end == text.c_str() || *end != '\0')
        return false;
    value = parsed;
    return true;
}
} // namespace

// ---- Paths ------------------------------------------------------------------------

EngineString GetCacheRootPath()
{
    const std::string library = FileManager::GetFolderPath(FileManager::Folder::Library);
    if (library.empty())
        return EngineString();
    return AppendPathName(library, kCacheRootName);
}

EngineString GetCacheFolder(const char* name, bool create)
{
    const EngineString root = GetCacheRootPath();
    // Without a root a relative path would land in the working directory.
    if (root.empty())
        return EngineString();
    if ((name == nullptr || name[0] == '\0') && !create)
        return root;
    EngineString path = AppendPathName(root, name != nullptr ? name : "");
    if (create)
    {
        OrderedMutex::AutoLock lock(FolderCreationMutex());
        if (!IsDirectoryCreated(path.c_str()) && !CreateDirectoryRecursive(path.c_str()))
            return EngineString();
    }
    return path;
}

EngineString CreateCachingTempDirectory()
{
    EngineString temp = GetCacheFolder(kTempFolderName, true);
    if (temp.empty())
    {
        ErrorString("Failed to get Caching Temp directory!");
        return EngineString();
    }
    temp += "/";
    return CreateTemporaryCacheDirectory(temp.c_str(), kTemporaryFolderAttempts);
}

void CleanCachingTempDirectory()
{
    const EngineString root = GetCacheRootPath();
    if (root.empty())
        return;
    const EngineString temp = AppendPathName(root, kTempFolderName);
    if (!IsDirectoryCreated(temp.c_str()))
        return;
    PathSet entries;
    GetFolderContentsAtPath(temp.c_str(), entries, kFolderContentsFullPath);
    for (const EngineString& entry : entries)
    {
        // A writer still holds its lock: the folder is being filled.
        if (IsFileCreated(AppendPathName(entry, kLockFileName).c_str()) && IsFileLocked(entry.c_str()))
            continue;
        DeleteFileOrDirectory(entry.c_str());
    }
}

bool MoveCacheFolder(const char* source, const char* target)
{
    FileEntry targetEntry(PathToAbsolute(target).c_str());
    if (targetEntry.Exists())
    {
        ErrorString(Format("Unable to move cache folder '%s' to '%s': destination exists", source, target));
        return false;
    }
    FileEntry sourceEntry(PathToAbsolute(source).c_str());
    FileSystem* fileSystem = GetFileSystem();
    if (fileSystem != nullptr && fileSystem->MoveFileOrDirectory(sourceEntry, targetEntry, 0))
    {
        SetFileAttributes(target, 0, 1);
        return true;
    }
    ErrorString(Format("Unable to move cache folder '%s' to '%s': error code - %d", source, target, int(targetEntry.GetErrorCode())));
    return false;
}

int64_t GetDirectorySize(const char* path)
{
    if (!IsDirectoryCreated(path))
        return 0;
    PathSet entries;
    GetFolderContentsAtPath(path, entries, kFolderContentsFullPath);
    int64_t total = 0;
    for (const EngineString& entry : entries)
    {
        if (IsDirectoryCreated(entry.c_str()))
            total += GetDirectorySize(entry.c_str());
        else
            total += int64_t(GetFileLength(entry.c_str()));
    }
    return total;
}

// ---- Info files -------------------------------------------------------------------

uint64_t WriteCacheInfoFile(const char* folder, const std::vector<EngineString>& names)
{
    return WriteCacheInfoFileWithTime(folder, names, Cache::CurrentTime());
}

uint64_t WriteCacheInfoFileWithTime(const char* folder, const std::vector<EngineString>& names, int64_t time)
{
    // A name the file's lines cannot carry would shift every later name.
    for (const EngineString& name : names)
    {
        if (name.empty() || name.find('\n') != EngineString::npos)
            return 0;
    }
    std::string text = Format("-1\n%i\n%d\n", int32_t(time), int(names.size())).c_str();
    for (const EngineString& name : names)
    {
        text.append(name.c_str(), name.size());
        text += '\n';
    }
    return WriteInfoText(InfoFilePath(folder), text);
}

bool ParseCacheInfoText(const EngineString& text, int64_t* time, std::vector<EngineString>* names)
{
    const PathComponentList lines = SplitPathNameComponents(text.c_str(), text.size(), '\n');
    int64_t first = 0;
    if (lines.empty() || !ParseWholeInteger(lines[0], first) || first >= 0)
        return false;
    if (lines.size() >= 2 && time != nullptr)
        *time = StringToInt(lines[1].c_str());
    if (lines.size() < 3)
        return false;
    if (names == nullptr)
        return true;
    int64_t count = 0;
    if (!ParseWholeInteger(lines[2], count) || count < 0)
        return false;
    const size_t following = lines.size() - 3;
    // Checked before the list is sized from the stored count.
    if (following == 0 || following < uint64_t(count))
        return false;
    names->assign(lines.begin() + 3, lines.begin() + 3 + size_t(count));
    return true;
}

bool ReadCacheInfoFile(const char* folder, int64_t* time, std::vector<EngineString>* names)
{
    EngineString text;
    if (!ReadStringFromFile(&text, InfoFilePath(folder).c_str()))
        return false;
    return ParseCacheInfoText(text, time, names);
}

// ---- Cache ------------------------------------------------------------------------

Cache::Cache() : m_Expiration(INT32_MAX), m_Used(0), m_Maximum(0), m_IndexThreadStarted(false), m_IndexReady(false)
{
    m_IndexThread.SetName("ReadCacheIndex");
}

Cache::~Cache()
{
    StopIndexThread();
}

void Cache::StopIndexThread()
{
    if (!m_IndexThreadStarted)
        return;
    m_IndexReady.store(true);
    m_IndexThread.WaitForExit(true);
    m_IndexThreadStarted = false;
}

int64_t Cache::CurrentTime()
{
    return int64_t(time(nullptr));
}

EngineString Cache::GetFolderPath(const char* name, bool create) const
{
    return GetCacheFolder(AppendPathName(m_Name.c_str(), name != nullptr ? name : "").c_str(), create);
}

EngineString Cache::FolderNameForURL(const char* url, const Hash128& hash)
{
    EngineString name = GetLastPathNameComponent(url != nullptr ? url : "");
    const size_t query = name.find('?');
    if (query != EngineString::npos)
        name.resize(query);
    if (!(hash == Hash128()))
        name += Hash128ToString(hash);
    return ComputeSHA1Hex(name.data(), name.size());
}

bool Cache::ReadIndex(const char* name, bool rescan)
{
    StopIndexThread();
    m_Name = name != nullptr ? name : "";
    m_Expiration = CurrentTime() + kExpirationDelay;
    // Opening an existing cache refreshes its expiration in its own folder.
    if (IsDirectoryCreated(GetFolderPath("", false).c_str()))
        WriteIndexInfoFile(true);
    int64_t oldest = 0;
    ReadCacheIndexInfoFile(GetFolderPath("", false).c_str(), &m_Expiration, &oldest);
    if (!rescan)
    {
        m_IndexReady.store(true);
        return true;
    }
    m_IndexReady.store(false);
    {
        OrderedMutex::AutoLock lock(m_Mutex);
        m_Used.store(0);
        m_Index.clear();
    }
    m_IndexThreadStarted = m_IndexThread.Run(&IndexThreadMain, this);
    if (!m_IndexThreadStarted)
        m_IndexReady.store(true);
    return true;
}

void* Cache::IndexThreadMain(void* self)
{
    Cache& cache = *static_cast<Cache*>(self);
    PathSet entries;
    GetFolderContentsAtPath(cache.GetFolderPath("", false).c_str(), entries, kFolderContentsFullPath);
    for (const EngineString& entry : entries)
    {
        if (cache.m_IndexReady.load())
            break;
        // Files of the cache folder, such as its own "__info", are not items.
        if (IsDirectoryCreated(entry.c_str()))
            cache.MarkFolderUsed(entry.c_str(), GetDirectorySize(entry.c_str()));
        if (cache.m_IndexThread.IsQuitSignaled())
            break;
    }
    OrderedMutex::AutoLock lock(cache.m_Mutex);
    cache.WriteIndexInfoFile(false);
    cache.m_IndexReady.store(true);
    return nullptr;
}

bool Cache::IsKeptFromDeletion(const char* folder)
{
    OrderedMutex::AutoLock lock(m_Mutex);
    return m_FoldersInUse.count(EngineString(folder)) != 0 || IsFileLocked(folder);
}

void Cache::MarkFolderUsed(const char* folder, int64_t bytes)
{
    int64_t lastUsed = 0;
    if (!ReadCacheInfoFile(folder, &lastUsed, nullptr))
        lastUsed = 0;
    if (lastUsed > 0 && lastUsed < CurrentTime() - kExpirationDelay)
    {
        // A bundle still reads from it, or its writer holds it: it stays, and is indexed.
        if (!IsKeptFromDeletion(folder))
        {
            DeleteFileOrDirectory(folder);
            return;
        }
    }
    OrderedMutex::AutoLock lock(m_Mutex);
    // A folder written again in place (a bundle cached anew) is counted once.
    for (Index::iterator it = m_Index.begin(); it != m_Index.end(); ++it)
    {
        if (it->m_Path == folder)
        {
            m_Used.fetch_sub(it->m_Size);
            m_Index.erase(it);
            break;
        }
    }
    m_Used.fetch_add(bytes);
    CachedFolder record;
    record.m_Path = folder;
    record.m_Size = bytes;
    record.m_Version = FolderVersion(folder);
    record.m_LastUsed = lastUsed;
    m_Index.insert(record);
}

void Cache::UpdateTimestamp(const char* folder, int64_t time)
{
    OrderedMutex::AutoLock lock(m_Mutex);
    for (Index::iterator it = m_Index.begin(); it != m_Index.end(); ++it)
    {
        if (it->m_Path == folder)
        {
            CachedFolder record = *it;
            record.m_LastUsed = time;
            m_Index.erase(it);
            m_Index.insert(record);
            return;
        }
    }
}

void Cache::AddFolderInUse(const char* folder)
{
    OrderedMutex::AutoLock lock(m_Mutex);
    m_FoldersInUse.insert(EngineString(folder));
}

void Cache::ReleaseFolder(const char* folder)
{
    OrderedMutex::AutoLock lock(m_Mutex);
    m_FoldersInUse.erase(EngineString(folder));
}

bool Cache::IsFolderInUse(const char* folder)
{
    OrderedMutex::AutoLock lock(m_Mutex);
    return m_FoldersInUse.count(EngineString(folder)) != 0;
}

uint64_t Cache::GetAvailableSpace()
{
    // Saturates at 0 once the cache holds its maximum (or more, after a lower limit).
    const uint64_t available = RoomLeft(m_Maximum, m_Used.load());
    uint64_t volume = 0;
    FileSystem* fileSystem = GetFileSystem();
    const EngineString root = GetCacheFolder("", true);
    if (fileSystem != nullptr && !root.empty() && fileSystem->GetAvailableDiskSpace(root.c_str(), &volume) && volume < available)
        return volume;
    return available;
}

bool Cache::Evict(Index::iterator record)
{
    const char* folder = record->m_Path.c_str();
    if (!IsDirectoryCreated(folder) || m_FoldersInUse.count(record->m_Path) != 0 || IsFileLocked(folder) || !DeleteFileOrDirectory(folder))
        return false;
    m_Used.fetch_sub(record->m_Size);
    return true;
}

bool Cache::FreeSpace(uint64_t bytes)
{
    OrderedMutex::AutoLock lock(m_Mutex);
    uint64_t available = GetAvailableSpace();
    for (Index::iterator it = m_Index.begin(); available < bytes && it != m_Index.end();)
    {
        const uint64_t size = it->m_Size > 0 ? uint64_t(it->m_Size) : 0;
        if (Evict(it))
        {
            available += size;
            it = m_Index.erase(it);
        }
        else
        {
            ++it;
        }
    }
    return available >= bytes;
}

bool Cache::MakeRoom(uint64_t bytes)
{
    OrderedMutex::AutoLock lock(m_Mutex);
    const auto room = [this]() { return RoomLeft(m_Maximum, m_Used.load()); };
    for (Index::iterator it = m_Index.begin(); room() < bytes && it != m_Index.end();)
    {
        if (Evict(it))
            it = m_Index.erase(it);
        else
            ++it;
    }
    return room() >= bytes;
}

void Cache::WriteIndexInfoFile(bool refreshExpiration)
{
    const EngineString folder = GetFolderPath("", false);
    if (folder.empty() || !IsDirectoryCreated(folder.c_str()))
        return;
    OrderedMutex::AutoLock lock(m_Mutex);
    if (refreshExpiration)
        m_Expiration = CurrentTime() + kExpirationDelay;
    const uint64_t oldest = m_Index.empty() ? 0 : uint64_t(m_Index.begin()->m_LastUsed);
    const std::string text = Format("%llu\n%d\n%llu\n", (unsigned long long)(m_Expiration), 1, (unsigned long long)(oldest)).c_str();
    WriteInfoText(InfoFilePath(folder.c_str()), text);
}

std::vector<CachedFolder> Cache::GetIndex()
{
    OrderedMutex::AutoLock lock(m_Mutex);
    return std::vector<CachedFolder>(m_Index.begin(), m_Index.end());
}

// ---- Caching manager --------------------------------------------------------------

CachingManager::CachingManager() : m_CurrentCache(nullptr), m_CompressCachedBundles(false)
{
}

CachingManager::~CachingManager()
{
    delete m_CurrentCache;
}

void CachingManager::Initialize()
{
    delete m_CurrentCache;
    m_CurrentCache = nullptr;
    OpenCache(kSharedCacheName, kUnlimited);
    CleanCachingTempDirectory();
    m_CompressCachedBundles = true;
}

bool CachingManager::OpenCache(const char* name, int64_t maximum)
{
    delete m_CurrentCache;
    m_CurrentCache = new Cache();
    m_CurrentCache->SetMaximum(maximum);
    return m_CurrentCache->ReadIndex(name, true);
}

void CachingManager::ReleaseFolder(const char* folder)
{
    if (m_CurrentCache != nullptr)
        m_CurrentCache->ReleaseFolder(folder);
}

CachingManager& GetCachingManager()
{
    // Published only once initialised; it lives until the process ends.
    static CachingManager* const s_Manager = []()
    {
        CachingManager* manager = new CachingManager();
        manager->Initialize();
        // The index thread reads the folder paths: it is stopped before the
        // statics it reads go at exit.
        std::atexit(
            []
            {
                if (Cache* cache = GetCachingManager().GetCurrentCache())
                    cache->StopIndexThread();
            });
        return manager;
    }();
    return *s_Manager;
}

void ReleaseCachedBundleFolder(const char* folder)
{
    GetCachingManager().ReleaseFolder(folder);
}
