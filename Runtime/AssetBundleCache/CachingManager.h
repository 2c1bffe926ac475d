#pragma once

#include <atomic>
#include <cstdint>
#include <set>
#include <vector>

#include "Runtime/Strings/EngineString.h"
#include "Runtime/Threads/LockOrder.h"
#include "Runtime/Threads/Thread.h"

struct Hash128;

// The disk cache of downloaded bundles: item folders under "KorvaCache/<cache>/" in
// the application's Library folder, each with an "__info" file that records when the
// item was last used and which files it holds. A cache indexes its folders on its
// own "ReadCacheIndex" thread, counts their bytes, deletes folders unused for 150
// days and, when room is needed, the least recently used ones. Folders in use (a
// loaded bundle reads from them) and folders with a locked file (being written)
// are never deleted by the cache.
//
// Threads: any thread may call a Cache; its recursive mutex guards used, the index
// and the folders in use, and is held across the deletions of FreeSpace and
// MakeRoom. GetAvailableSpace reads used without it.

// One index record.
struct CachedFolder
{
    EngineString m_Path;
    int64_t m_Size = 0;
    // The number after the last "@" of the folder's name, else 0.
    int32_t m_Version = 0;
    // Seconds since 1970; 0 when the folder has no readable info file.
    int64_t m_LastUsed = 0;
};

class Cache
{
public:
    static constexpr int32_t kExpirationDelay = 12960000; // 150 days in seconds

    Cache();
    // Stops the index thread and waits for it.
    ~Cache();
    Cache(const Cache&) = delete;
    Cache& operator=(const Cache&) = delete;

    // Names the cache and starts indexing it: on the index thread with rescan,
    // else the index counts as ready at once. Always true.
    bool ReadIndex(const char* name, bool rescan);
    bool IsIndexReady() const { return m_IndexReady.load(); }
    // Asks a running index thread to stop and waits for it.
    void StopIndexThread();

    // The path of a folder in the cache (the cache folder itself for ""), created
    // with its parents when asked; "" when that fails.
    EngineString GetFolderPath(const char* name, bool create) const;
    // The item-folder name of a download: the SHA-1 (40 lower-case hexadecimal
    // characters) of its address's last component without the query, followed by
    // the version hash's text unless the hash is zero.
    static EngineString FolderNameForURL(const char* url, const Hash128& hash);

    // Enters an item folder into the index, replacing a record of the same folder,
    // unless it expired (then it is deleted, unless in use or locked).
    void MarkFolderUsed(const char* folder, int64_t bytes);
    void UpdateTimestamp(const char* folder, int64_t time);
    void AddFolderInUse(const char* folder);
    void ReleaseFolder(const char* folder);
    bool IsFolderInUse(const char* folder);

    // The bytes the cache may still take: maximum - used (0 when used reaches the
    // maximum), lowered to the volume's free space when that is less.
    uint64_t GetAvailableSpace();
    // Evicts the least recently used folders until the available space plus the
    // evicted bytes reach the count.
    bool FreeSpace(uint64_t bytes);
    // Evicts the least recently used folders until maximum - used reaches the count.
    bool MakeRoom(uint64_t bytes);

    void WriteIndexInfoFile(bool refreshExpiration);

    static int64_t CurrentTime();

    const EngineString& GetName() const { return m_Name; }
    int64_t GetExpiration() const { return m_Expiration; }
    int64_t GetUsed() const { return m_Used.load(); }
    int64_t GetMaximum() const { return m_Maximum; }
    void SetMaximum(int64_t maximum) { m_Maximum = maximum; }
    // A copy of the index, oldest first.
    std::vector<CachedFolder> GetIndex();

private:
    struct OlderFirst
    {
        bool operator()(const CachedFolder& a, const CachedFolder& b) const { return a.m_LastUsed < b.m_LastUsed; }
    };
    using Index = std::multiset<CachedFolder, OlderFirst>;

    // Under the mutex: deletes the record's folder when the cache may; false when not.
    bool Evict(Index::iterator record);
    bool IsKeptFromDeletion(const char* folder);
    static void* IndexThreadMain(void* self);

    EngineString m_Name;
    int64_t m_Expiration;
    std::atomic<int64_t> m_Used;
    int64_t m_Maximum;
    Thread m_IndexThread;
    bool m_IndexThreadStarted;
    OrderedMutex m_Mutex{LockRank::kAssetBundleCaching};
    std::atomic<bool> m_IndexReady;
    Index m_Index;
    std::set<EngineString> m_FoldersInUse;
};

// Owns the current cache: "Shared", opened on first use with no byte limit.
class CachingManager
{
public:
    static constexpr int64_t kUnlimited = INT64_MAX;

    CachingManager();
    ~CachingManager();
    CachingManager(const CachingManager&) = delete;
    CachingManager& operator=(const CachingManager&) = delete;

    void Initialize();
    // Replaces the current cache with a new one of that name and limit.
    bool OpenCache(const char* name, int64_t maximum);
    Cache* GetCurrentCache() const { return m_CurrentCache; }
    void ReleaseFolder(const char* folder);

    // Whether bundles written into the cache get LZ4 blocks (else stored ones).
    bool GetCompressCachedBundles() const { return m_CompressCachedBundles; }
    void SetCompressCachedBundles(bool compress) { m_CompressCachedBundles = compress; }

private:
    Cache* m_CurrentCache;
    bool m_CompressCachedBundles;
};

// The process-wide instance, created and initialised by the first call.
CachingManager& GetCachingManager();

// What a bundle unload calls to hand its cache folder back to the current cache.
void ReleaseCachedBundleFolder(const char* folder);

// "KorvaCache" in the application's Library folder; "" without a Library folder.
EngineString GetCacheRootPath();
// The root for "" without create, else root/name, created when asked; "" when there
// is no root or the folder cannot be made.
EngineString GetCacheFolder(const char* name, bool create);
// A new empty folder in root/"Temp" for an item being written; "" on failure.
EngineString CreateCachingTempDirectory();
// Deletes every folder of root/"Temp" but those whose "__lock" file is held locked.
void CleanCachingTempDirectory();
// Moves a finished item folder into place; refuses an existing target.
bool MoveCacheFolder(const char* source, const char* target);
// The byte count of a directory tree; 0 for anything else.
int64_t GetDirectorySize(const char* path);

// Writes an item folder's "__info" stamped now; returns the bytes written, 0 when
// the file could not be written or a name is empty or holds a line break.
uint64_t WriteCacheInfoFile(const char* folder, const std::vector<EngineString>& names);
uint64_t WriteCacheInfoFileWithTime(const char* folder, const std::vector<EngineString>& names, int64_t time);
// Reads an item folder's "__info": false when it is missing or malformed. The time
// is set from line 2 whenever there is one, before the rest is checked.
bool ReadCacheInfoFile(const char* folder, int64_t* time, std::vector<EngineString>* names);
// Parses the text of an "__info" file the same way.
bool ParseCacheInfoText(const EngineString& text, int64_t* time, std::vector<EngineString>* names);
