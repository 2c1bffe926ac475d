// The disk cache over a private Library folder: folder names, info files, the
// index scan with its expiry, eviction order and what it never deletes, and the
// temporary folders of writers.

#include <gtest/gtest.h>

#include <string>

#include "Platform/Foundation/FileManager.h"
#include "Runtime/AssetBundleCache/CachingManager.h"
#include "Runtime/FileUtilities/File.h"
#include "Runtime/FileUtilities/FileUtilities.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/FileTypes.h"
#include "Runtime/Hashing/Hash128.h"
#include "Runtime/Threads/Thread.h"
#include "tools/TestSupport/FilesTestSupport.h"
#include "tools/TestSupport/LogCapture.h"
#include "tools/TestSupport/PosixTestFiles.h"

namespace
{
constexpr int64_t kDay = 86400;

// Polls for at most 2000 waits of 5 ms, about ten seconds. A failed assertion here leaves only
// this helper, so the calling test goes on.
void WaitForIndex(Cache& cache)
{
    for (int i = 0; i < 2000 && !cache.IsIndexReady(); ++i)
        Thread::Sleep(0.005);
    ASSERT_TRUE(cache.IsIndexReady());
}

// A private Library folder for each test.
class DiskCache : public testing::Test
{
protected:
    // Only the Library folder is redirected. The paths of the cache root and of the "Shared" cache
    // are spelled out here, so the tests also pin the folder layout the cache uses.
    void SetUp() override
    {
        FileManager::SetFolderPath(FileManager::Folder::Library, m_Library.Path().c_str());
        m_Root = m_Library / "KorvaCache";
        m_Shared = m_Root + "/Shared";
    }
    void TearDown() override { FileManager::SetFolderPath(FileManager::Folder::Library, nullptr); }

    // An item folder with one data file of the size, and an info file of the time
    // unless it is 0.
    std::string MakeItem(const std::string& name, size_t bytes, int64_t lastUsed)
    {
        const std::string folder = m_Shared + "/" + name;
        EXPECT_TRUE(CreateDirectoryRecursive(folder.c_str()));
        WriteFileBytes(folder + "/__data", std::string(bytes, 'd'));
        if (lastUsed != 0)
        {
            EXPECT_GT(WriteCacheInfoFileWithTime(folder.c_str(), {"__data"}, lastUsed), 0u);
        }
        return folder;
    }

    // Declared before the temporary folder, so it is constructed first and destroyed last, after
    // the folder has been removed.
    FileSystemScope m_Files;
    TempFolder m_Library;
    std::string m_Root;
    std::string m_Shared;
};

TEST_F(DiskCache, FolderNamesAreTheDigestOfTheAddressesLastComponent)
{
    // Any version that differs from a default Hash128 would do. The default one stands for "no
    // version" in the loop below.
    Hash128 version;
    version.u64[0] = 0x7766554433221100ull;
    version.u64[1] = 0xffeeddccbbaa9988ull;
    const struct
    {
        const char* url;
        bool withVersion;
        const char* digest;
    } cases[] = {
        {"http://h/b.bundle?v=3", false, "1b716248875c4cab50aba469df288f575096e7af"},
        {"b.bundle", false, "1b716248875c4cab50aba469df288f575096e7af"},
        {"http://h/b.bundle", true, "0dfbd5a9c74fc7c7b591f39feadd918d3aaee003"},
        // The query's own "/" ends the last component.
        {"http://h/x?q=a/b.c", false, "3366156682782217faa715bcfce5e9c89e279c00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.digest, std::string(Cache::FolderNameForURL(c.url, c.withVersion ? version : Hash128()).c_str())) << c.url;
}

TEST_F(DiskCache, InfoFilesRoundTripAndDamagedOnesAreRejected)
{
    const std::string folder = m_Library / "item";
    MakeFolder(folder);
    // The return value is the file's size in bytes. Here the lines take 3 + 11 + 2 + 7 + 6 = 29.
    const uint64_t written = WriteCacheInfoFileWithTime(folder.c_str(), {"__data", "extra"}, 1700000000);
    EXPECT_EQ("-1\n1700000000\n2\n__data\nextra\n", ReadFileBytes(folder + "/__info"));
    EXPECT_EQ(ReadFileBytes(folder + "/__info").size(), written);
    EXPECT_TRUE(FileManager::IsExcludedFromBackup((folder + "/__info").c_str()));
    int64_t time = 0;
    std::vector<EngineString> names;
    ASSERT_TRUE(ReadCacheInfoFile(folder.c_str(), &time, &names));
    EXPECT_EQ(1700000000, time);
    EXPECT_EQ((std::vector<EngineString>{"__data", "extra"}), names);
    // Names that the lines cannot carry are not written.
    EXPECT_EQ(0u, WriteCacheInfoFileWithTime(folder.c_str(), {"a\nb"}, 1));
    EXPECT_EQ(0u, WriteCacheInfoFileWithTime(folder.c_str(), {""}, 1));

    const struct
    {
        const char* text;
        bool withNames;
        bool accepted;
        int64_t time; // -7 when line 2 is never read
    } cases[] = {
        {"-1\n5\n1\n__data\n", true, true, 5},
        {"-1\n5\n0\nx\n", true, true, 5},
        {"-1\n5\n3\n", false, true, 5},
        {"1\n5\n1\n__data\n", true, false, -7},
        {"abc\n5\n1\n__data\n", true, false, -7},
        {"-1\n5\n2\n__data\n", true, false, 5},
        {"-1\n5\n-1\n__data\n", true, false, 5},
        {"-1\n5\n0\n", true, false, 5},
        {"-1\n5\n", true, false, 5},
        {"-1\n5\n99999999999999\nx\n", true, false, 5},
        {"", true, false, -7},
    };
    for (const auto& c : cases)
    {
        WriteFileBytes(folder + "/__info", c.text);
        // The marker shows whether the reader stored a time. Several rejected rows still give 5,
        // so a stored time does not mean that the file was accepted.
        time = -7;
        names.clear();
        EXPECT_EQ(c.accepted, ReadCacheInfoFile(folder.c_str(), &time, c.withNames ? &names : nullptr)) << c.text;
        EXPECT_EQ(c.time, time) << c.text;
    }
    EXPECT_FALSE(ReadCacheInfoFile((m_Library / "missing").c_str(), &time, &names));
}

TEST_F(DiskCache, TheScanExpiresIndexesAndEvictsOldestFirst)
{
    // The folders lie on both sides of the default expiry: 151 days is deleted and 149 days is
    // kept. The two of 200 days are well past it and stay only because one is locked and the other
    // in use.
    const int64_t now = Cache::CurrentTime();
    const std::string expired = MakeItem("expired", 100, now - 151 * kDay);
    const std::string recent = MakeItem("recent@7", 200, now - 149 * kDay);
    // A folder without a readable time sorts as the oldest but does not expire. The same holds for
    // the next one, whose info file carries the current time but is refused for its first line of
    // "1".
    const std::string noInfo = MakeItem("a-no-info", 300, 0);
    const std::string positive = MakeItem("b-positive", 400, 0);
    WriteFileBytes(positive + "/__info", "1\n" + std::to_string(now) + "\n1\n__data\n");
    const std::string lockedOld = MakeItem("locked", 500, now - 200 * kDay);
    const std::string inUseOld = MakeItem("in-use", 600, now - 200 * kDay);
    const std::string newest = MakeItem("newest", 700, now - kDay);
    // The lock lasts as long as this file stays open, so it protects the folder until the Close
    // further down.
    File lock;
    ASSERT_TRUE(lock.Open((lockedOld + "/__lock").c_str(), kFileOpenWrite));
    ASSERT_TRUE(lock.Lock(kFileLockExclusive));

    Cache cache;
    cache.SetMaximum(CachingManager::kUnlimited);
    // Must come before ReadIndex, since the scan itself deletes expired folders that are not in
    // use.
    cache.AddFolderInUse(inUseOld.c_str());
    ASSERT_TRUE(cache.ReadIndex("Shared", true));
    WaitForIndex(cache);

    EXPECT_FALSE(PathExists(expired));
    EXPECT_TRUE(PathExists(lockedOld));
    EXPECT_TRUE(PathExists(inUseOld));
    const std::vector<CachedFolder> index = cache.GetIndex();
    std::vector<std::string> order;
    int64_t used = 0;
    for (const CachedFolder& record : index)
    {
        order.push_back(record.m_Path.c_str());
        used += record.m_Size;
        // The recorded size covers the whole folder, so the info file counts as well as the data.
        EXPECT_EQ(GetDirectorySize(record.m_Path.c_str()), record.m_Size) << record.m_Path.c_str();
    }
    // Equal times keep the scan's order, which is the paths' byte order.
    EXPECT_EQ((std::vector<std::string>{noInfo, positive, inUseOld, lockedOld, recent, newest}), order);
    EXPECT_EQ(used, cache.GetUsed());
    // The number after "@" in the folder name is read as the version. Entry 4 is "recent@7",
    // behind the two without a time and the two of 200 days.
    EXPECT_EQ(7, index[4].m_Version);
    EXPECT_EQ(now - 149 * kDay, index[4].m_LastUsed);
    // The index's own info file lies in the cache's folder.
    const std::string indexInfo = ReadFileBytes(m_Shared + "/__info");
    EXPECT_NE(std::string::npos, indexInfo.find("\n1\n0\n")) << indexInfo;
    EXPECT_FALSE(PathExists(m_Root + "/__info"));

    // A limit at what is used: one byte of room evicts the oldest folder only.
    // Above the limit the room stays 0 instead of wrapping round.
    cache.SetMaximum(cache.GetUsed() - 1);
    EXPECT_EQ(0u, cache.GetAvailableSpace());
    cache.SetMaximum(cache.GetUsed());
    EXPECT_EQ(0u, cache.GetAvailableSpace());
    // With no room left, a single byte costs the whole oldest folder, and eviction stops as soon
    // as the request fits.
    EXPECT_TRUE(cache.MakeRoom(1));
    EXPECT_FALSE(PathExists(noInfo));
    EXPECT_TRUE(PathExists(positive));
    // Asking for everything evicts all but the folders in use and locked.
    EXPECT_FALSE(cache.MakeRoom(uint64_t(cache.GetMaximum())));
    for (const std::string& gone : {positive, recent, newest})
        EXPECT_FALSE(PathExists(gone)) << gone;
    EXPECT_TRUE(PathExists(lockedOld));
    EXPECT_TRUE(PathExists(inUseOld));
    EXPECT_EQ(GetDirectorySize(lockedOld.c_str()) + GetDirectorySize(inUseOld.c_str()), cache.GetUsed());

    // Handed back and unlocked, they go like the rest.
    cache.ReleaseFolder(inUseOld.c_str());
    EXPECT_FALSE(cache.IsFolderInUse(inUseOld.c_str()));
    lock.Close();
    EXPECT_TRUE(cache.MakeRoom(uint64_t(cache.GetMaximum())));
    EXPECT_FALSE(PathExists(inUseOld));
    EXPECT_FALSE(PathExists(lockedOld));
    EXPECT_EQ(0, cache.GetUsed());
}

TEST_F(DiskCache, WithoutLimitOnlyAShortVolumeEvicts)
{
    const int64_t now = Cache::CurrentTime();
    const std::string old = MakeItem("old", 1000, now - 10 * kDay);
    // The oldest of the three, so eviction by age alone would take it first.
    const std::string inUse = MakeItem("in-use", 1000, now - 20 * kDay);
    const std::string young = MakeItem("young", 1000, now - kDay);
    Cache cache;
    cache.SetMaximum(CachingManager::kUnlimited);
    cache.AddFolderInUse(inUse.c_str());
    cache.ReadIndex("Shared", true);
    WaitForIndex(cache);

    uint64_t volume = 0;
    ASSERT_TRUE(GetFileSystem()->GetAvailableDiskSpace(m_Root.c_str(), &volume));
    // The volume's free space can change between the two queries, so the comparison allows 1 GiB
    // of difference.
    EXPECT_LE(cache.GetAvailableSpace(), volume + (uint64_t(1) << 30));
    EXPECT_TRUE(cache.FreeSpace(4096));
    EXPECT_TRUE(PathExists(old) && PathExists(inUse) && PathExists(young));

    // More than the volume holds: everything evictable goes, and it is not enough.
    EXPECT_FALSE(cache.FreeSpace(volume + (uint64_t(64) << 30)));
    EXPECT_FALSE(PathExists(old));
    EXPECT_FALSE(PathExists(young));
    EXPECT_TRUE(PathExists(inUse));
    // Folders entered by a writer count at once.
    const std::string written = MakeItem("written", 50, now);
    // The size is taken from the caller and not measured: the folder holds 50 bytes of data and is
    // booked with 3000000000. That is above 2147483647, so a total kept in 32 signed bits would
    // show.
    cache.MarkFolderUsed(written.c_str(), 3000000000);
    EXPECT_EQ(GetDirectorySize(inUse.c_str()) + 3000000000, cache.GetUsed());
    // Time 1 is older than the 20 days of the folder in use, so the entry has to move from the
    // back of the index to the front.
    cache.UpdateTimestamp(written.c_str(), 1);
    EXPECT_EQ(written, std::string(cache.GetIndex().front().m_Path.c_str()));
}

TEST_F(DiskCache, TemporaryFoldersSurviveCleaningOnlyWhileLocked)
{
    LogCapture log;
    const std::string first = CreateCachingTempDirectory().c_str();
    const std::string second = CreateCachingTempDirectory().c_str();
    const std::string third = CreateCachingTempDirectory().c_str();
    // "/Temp/" is 6 characters long, and the folder's own name after it has 32.
    ASSERT_EQ(m_Root + "/Temp/", first.substr(0, m_Root.size() + 6));
    EXPECT_EQ(m_Root.size() + 6 + 32, first.size());
    EXPECT_NE(first, second);
    // Three states of a writer: a lock file that is held, a lock file nobody holds, and no lock
    // file at all. Only the held lock saves a folder, not the presence of the file.
    File held;
    ASSERT_TRUE(held.Open((first + "/__lock").c_str(), kFileOpenWrite));
    ASSERT_TRUE(held.Lock(kFileLockExclusive));
    WriteFileBytes(second + "/__lock", "");
    WriteFileBytes(third + "/__data", "x");

    CleanCachingTempDirectory();
    EXPECT_TRUE(PathExists(first));
    EXPECT_FALSE(PathExists(second));
    EXPECT_FALSE(PathExists(third));
    held.Close();
    CleanCachingTempDirectory();
    EXPECT_FALSE(PathExists(first));

    // Moving a finished folder into place; an existing target is refused.
    const std::string made = CreateCachingTempDirectory().c_str();
    WriteFileBytes(made + "/__data", "bundle");
    const std::string target = std::string(GetCacheFolder("Shared", true).c_str()) + "/item";
    ASSERT_TRUE(MoveCacheFolder(made.c_str(), target.c_str()));
    EXPECT_EQ("bundle", ReadFileBytes(target + "/__data"));
    // The refused move leaves its source in place, so the caller still has a folder to deal with.
    const std::string another = CreateCachingTempDirectory().c_str();
    EXPECT_FALSE(MoveCacheFolder(another.c_str(), target.c_str()));
    EXPECT_EQ(1, LogCapture::Count("Unable to move cache folder '" + another + "' to '" + target + "': destination exists"));
    EXPECT_TRUE(PathExists(another));
}

TEST_F(DiskCache, TheManagerOpensTheSharedCacheWithoutLimit)
{
    // Left without a lock before the manager exists, so Initialize has to remove it. The empty
    // "Temp" listing below checks that.
    WriteFileBytes(std::string(CreateCachingTempDirectory().c_str()) + "/__data", "left over");
    CachingManager manager;
    manager.Initialize();
    Cache* cache = manager.GetCurrentCache();
    ASSERT_NE(nullptr, cache);
    WaitForIndex(*cache);
    EXPECT_EQ("Shared", std::string(cache->GetName().c_str()));
    EXPECT_EQ(CachingManager::kUnlimited, cache->GetMaximum());
    EXPECT_TRUE(manager.GetCompressCachedBundles());
    EXPECT_EQ(m_Shared + "/x", std::string(cache->GetFolderPath("x", false).c_str()));
    PathSet temp;
    GetFolderContentsAtPath((m_Root + "/Temp").c_str(), temp, kFolderContentsFullPath);
    EXPECT_TRUE(temp.empty());

    // "p" is no folder on disk: use is tracked by the path string alone, and a release through the
    // manager reaches the current cache.
    cache->AddFolderInUse("p");
    manager.ReleaseFolder("p");
    EXPECT_FALSE(cache->IsFolderInUse("p"));
    // Opening a cache also makes it the current one. Its scan is awaited too, before the manager
    // goes out of scope.
    EXPECT_TRUE(manager.OpenCache("Other", 5));
    EXPECT_EQ(5, manager.GetCurrentCache()->GetMaximum());
    WaitForIndex(*manager.GetCurrentCache());
}
} // namespace
