// Bundles packed by korva-archive fed to the stream load in random 1-7 KiB pieces
// from a feeder thread, as a download delivers them: into the disk cache of a
// private Library folder or into memory, then integrated through the preload
// manager; the routes the cache refuses, and the ways a stream goes wrong.

#include <gtest/gtest.h>

#include <zlib.h>

#include <random>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Foundation/FileManager.h"
#include "Runtime/Archive/ArchiveStorageReader.h"
#include "Runtime/Archive/Tests/Common/ArchiveTestSupport.h"
#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/AssetBundleStream/AssetBundleLoadFromStreamAsyncOperation.h"
#include "Runtime/AssetBundleStream/Tests/StreamLoadFixture.h"
#include "Runtime/AssetBundles/AssetBundleManager.h"
#include "Runtime/AssetBundleCache/CachingManager.h"
#include "Runtime/AssetBundleLoad/Fuzz/BundleFiles.h"
#include "Runtime/AssetBundleLoad/Tests/BundleTestSupport.h"
#include "Runtime/FileUtilities/File.h"
#include "Runtime/FileUtilities/FileUtilities.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/FileTypes.h"
#include "Runtime/Hashing/Hash128.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/Loading/Tests/LoadingTestSupport.h"
#include "Runtime/Persistence/PersistentManager.h"
#include "Runtime/Serialize/AsyncReadManager.h"
#include "Runtime/Serialize/TypeConverters.h"
#include "Runtime/Strings/Format.h"
#include "Runtime/Threads/Thread.h"
#include "cmake/TestMain/TestEnvironment.h"
#include "tools/ArchiveTool/ArchiveTool.h"
#include "tools/TestSupport/FilesTestSupport.h"
#include "tools/TestSupport/GameObjectTestSupport.h"
#include "tools/TestSupport/LogRecorder.h"
#include "tools/TestSupport/PosixTestFiles.h"

namespace
{
const ::testing::Environment* const s_Environment = KORVA_TEST_ENVIRONMENT(new BundleEnvironment);

using StreamLoad = AssetBundleLoadFromStreamAsyncOperation;
// With the 300000-byte second node alone the data passes two chunks of 131072 (262144), so a
// recompressed bundle has at least three blocks.
constexpr uint32_t kChunk = 131072;

// Compares whole messages, not parts of them, so the expected text must be complete. The recorder
// has to exist before the step that logs.
bool HasMessage(const LogRecorder& log, const std::string& message)
{
    for (const std::string& entry : log.Messages())
    {
        if (entry == message)
            return true;
    }
    return false;
}

// The two flags tell where a stream ended: fed false means a FeedData refused it, fed true with
// finished false means FinishFeed did, and both true means the operation was queued for
// integration. Empty input never enters the feeding loop and so leaves fed true.
struct FeedOutcome
{
    bool fed = true;
    bool finished = false;
    // The number of FeedData calls that returned true.
    size_t piecesTaken = 0;
};

// A test packs m_Nodes with Pack, makes an operation with MakeStream and hands both to Load, which
// feeds and integrates. Tests that expect a refusal call Feed themselves and look at its outcome.
// A loaded bundle goes back through Unload, and the operation's remaining reference is released by
// the test.
class StreamLoadTest : public StreamLoadFixture
{
protected:
    void SetUp() override
    {
        StreamLoadFixture::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so it is asked for
        // here before m_Prefabs is used.
        if (HasFatalFailure())
            return;
        // A second, larger node beside the serialized file, so the output has several chunks.
        m_Nodes = m_Prefabs.b0;
        Bytes large = MakeTextBytes(300000, 7);
        m_Nodes.push_back(BundleNode{"CAB-b0.resS", 0, large});
    }

    // The archive korva-archive packs from a folder of the nodes.
    Bytes Pack(const std::vector<BundleNode>& nodes, ArchivePackMode mode)
    {
        // Each call gets a number of its own ("in0", then "in1"), so files of an earlier pack
        // cannot slip into a later archive. Only a node's path and bytes reach the folder; its
        // flags are not passed on.
        const std::string folder = m_Folder / ("in" + std::to_string(m_Packed++));
        MakeFolder(folder);
        for (const BundleNode& node : nodes)
            EXPECT_TRUE(WriteWholeFile(folder + "/" + node.path, node.bytes));
        const std::string archive = folder + ".korva";
        std::string summary, error;
        EXPECT_TRUE(PackFolder(folder, archive, mode, 1, summary, error)) << error;
        return ReadWholeFile(archive);
    }

    // The operation starts with two references. One is dropped here, and the caller gives up the
    // other with Release when it has finished reading results. The settings are made before the
    // first feed, as the operation requires. A crc of 0 lets a bundle load whatever its contents
    // add up to.
    static StreamLoad* MakeStream(const char* name, const EngineString& cacheName, uint32_t crc, bool threaded)
    {
        auto* operation = new StreamLoad(name);
        operation->Release(); // the managed request's reference
        operation->SetCacheFolderName(cacheName.c_str());
        operation->SetExpectedCRC(crc);
        operation->SetThreadedConversion(threaded);
        return operation;
    }

    // A feeder thread delivers the bytes in pieces of 1 to 7 KiB, finishes the feed
    // and queues the operation when that succeeds.
    static FeedOutcome Feed(StreamLoad& operation, const Bytes& bytes, uint32_t seed)
    {
        FeedOutcome outcome;
        GetPreloadManager(); // made on the main thread
        std::thread feeder(
            [&]
            {
                // The fixed seed gives the same piece boundaries on every run, so a failure that
                // depends on them can be repeated.
                std::mt19937 random(seed);
                for (size_t at = 0; at < bytes.size() && outcome.fed;)
                {
                    // The random part is 0 to 6144, which gives 1024 to 7168 bytes. The last piece
                    // is cut to what is left: with 500 bytes remaining, the piece is 500.
                    const size_t piece = std::min(bytes.size() - at, size_t(1024 + random() % (6 * 1024 + 1)));
                    outcome.fed = operation.FeedData(bytes.data() + at, piece);
                    outcome.piecesTaken += outcome.fed ? 1 : 0;
                    at += piece;
                }
                // After a refused piece FinishFeed is not called at all. Queueing comes last on
                // this thread, because the operation belongs to the preload manager from then on.
                outcome.finished = outcome.fed && operation.FinishFeed();
                if (outcome.finished)
                    GetPreloadManager().AddToQueue(&operation);
            });
        // The thread captures locals of this function by reference, so it must end before they go.
        // The join also makes everything feeding wrote visible to the main thread before it runs
        // any preload frame.
        feeder.join();
        return outcome;
    }

    // Feeds, integrates and expects a registered bundle; null otherwise.
    AssetBundle* Load(StreamLoad& operation, const Bytes& bytes, uint32_t seed = 1)
    {
        // A refused stream was never queued, so running preload frames for it would be pointless;
        // the early return below also keeps the first failure's message the relevant one.
        const FeedOutcome outcome = Feed(operation, bytes, seed);
        EXPECT_TRUE(outcome.finished) << operation.GetErrorMessage().c_str();
        if (!outcome.finished)
            return nullptr;
        EXPECT_GT(RunPreloadFrames(operation), 0);
        EXPECT_TRUE(RunPreloadFramesUntilIdle());
        EXPECT_EQ(operation.GetResult(), 0u) << operation.GetErrorMessage().c_str();
        // The bundle is looked up by its ID, which shows that it is registered as an object. The
        // cast yields null both for an unknown ID and for an object of another type.
        auto* bundle = dynamic_cast<AssetBundle*>(Object::IDToPointer(operation.GetBundleInstanceID()));
        if (bundle != nullptr)
            m_Loaded.push_back(bundle->GetInstanceID());
        return bundle;
    }

    void Unload(AssetBundle* bundle)
    {
        // The ID is taken off the list first, while the bundle can still be asked for it; the
        // pointer must not be used after the unload.
        std::erase(m_Loaded, bundle->GetInstanceID());
        UnloadAssetBundle(bundle, true);
    }

    std::string SharedFolder(const EngineString& name) const { return m_Library / ("KorvaCache/Shared/" + std::string(name.c_str())); }
    std::string TempFolderPath() const { return m_Library / "KorvaCache/Temp"; }

    // Only the listed entries decide, so a path that yields none counts as empty.
    static bool IsEmptyFolder(const std::string& path)
    {
        PathSet entries;
        GetFolderContentsAtPath(path.c_str(), entries, kFolderContentsFullPath);
        return entries.empty();
    }

    // Each node, extracted from the archive by korva-archive, holds its source bytes.
    void ExpectNodesEqualSource(const std::string& archive, const std::vector<BundleNode>& nodes)
    {
        for (const BundleNode& node : nodes)
        {
            const std::string target = m_Folder / ("extracted-" + node.path);
            std::string summary, error;
            // A failed assertion here leaves only this helper; the calling test goes on, with the
            // failure recorded.
            ASSERT_TRUE(ExtractNode(archive, node.path, target, summary, error)) << error;
            // Comparing inside EXPECT_TRUE keeps a failure down to the node's path instead of
            // printing hundreds of thousands of bytes.
            EXPECT_TRUE(ReadWholeFile(target) == node.bytes) << node.path;
        }
    }

    // Returns the bytes of the first node with this path. The two marker texts stand in for an
    // absent node and a failed read, so a caller's comparison fails with a message that tells
    // which it was.
    static std::string ReadArchiveNode(ArchiveStorageReader& reader, const char* path)
    {
        for (const ArchiveNode& node : reader.GetNodes())
        {
            if (node.m_Path != path)
                continue;
            std::string bytes(size_t(node.m_Size), '\0');
            uint64_t got = 0;
            reader.OpenFile();
            // A read that succeeds but delivers fewer bytes than the node holds counts as failed.
            // The file is released on either result.
            const bool read = reader.Read(node.m_Offset, node.m_Size, bytes.data(), &got) && got == node.m_Size;
            reader.ReleaseFile();
            return read ? bytes : "<unreadable>";
        }
        return "<missing>";
    }

    // Being a member, it is constructed before SetUp runs and destroyed after TearDown.
    FileSystemScope m_FileSystem;
    // Index 0 is the serialized file and index 1 the large "CAB-b0.resS". Tests rely on this order
    // when they clear the flags of the first or compare the bytes of the second.
    std::vector<BundleNode> m_Nodes;
    int m_Packed = 0;
};

TEST_F(StreamLoadTest, LzmaStreamIsCachedAsLz4ChunksAndLoads)
{
    const Bytes source = Pack(m_Nodes, ArchivePackMode::kLzmaStream);
    const EngineString cacheName = Cache::FolderNameForURL("http://h/b.bundle?v=3", Hash128());
    ASSERT_TRUE(std::regex_match(cacheName.c_str(), std::regex("[0-9a-f]{40}")));
    // The CRC is taken over the nodes' unpacked data, not over the archive's bytes. The same value
    // therefore fits the LZMA download, the LZ4 archive written from it and any other block form
    // of these nodes.
    StreamLoad* operation = MakeStream("http://h/b.bundle?v=3", cacheName, ZlibCRC(BundleData(m_Nodes)), true);

    // A feed without bytes makes the converter and knows no size yet.
    EXPECT_TRUE(operation->FeedData(nullptr, 0));
    EXPECT_EQ(operation->GetExpectedArchiveSize(), 0u);
    AssetBundle* bundle = Load(*operation, source, 3);
    ASSERT_NE(bundle, nullptr);
    EXPECT_FLOAT_EQ(operation->GetProgress(), 1.0f);
    {
        // The lookup is made under the manager's read lock, and the inner scope gives the lock up
        // before the test goes on to load and unload.
        OrderedReadWriteLock::AutoReadLock lock(GetAssetBundleManager().GetLock());
        EXPECT_EQ(GetAssetBundleManager().FindAssetBundleByName("b0"), bundle);
    }
    // Goes beyond registration: an object of the serialized file has to be loaded through the
    // mounted archive path.
    EXPECT_NE(DereferenceInstanceID(m_Manager->InstanceIDFromPathAndLocalID("archive:/CAB-b0/CAB-b0", 2)), nullptr);

    const std::string folder = SharedFolder(cacheName);
    EXPECT_EQ(std::string(operation->GetCacheFolderName().c_str()), cacheName.c_str());
    EXPECT_EQ(std::string(bundle->m_CachePath.c_str()), folder);
    EXPECT_EQ(bundle->m_CachePathIsCacheFolder, 1);
    // The expression has to match the whole file, so an additional line or a second file name
    // would fail it. Only the number in the second line may vary.
    EXPECT_TRUE(std::regex_match(ReadFileBytes(folder + "/__info"), std::regex("-1\n[0-9]+\n1\n__data\n")));
    EXPECT_FALSE(PathExists(folder + "/__lock"));
    EXPECT_TRUE(FileManager::IsExcludedFromBackup((folder + "/__data").c_str()));

    ArchiveStorageReader* reader = new ArchiveStorageReader();
    ASSERT_EQ(reader->Initialize((folder + "/__data").c_str(), 0), 0);
    EXPECT_EQ(reader->GetHeader().m_Flags & 0xC0u, 0xC0u);
    const auto& blocks = reader->GetBlocksInfo().m_Blocks;
    // Rounds up: 262144 bytes would give 2 blocks and 262145 would give 3.
    ASSERT_EQ(blocks.size(), size_t((BundleData(m_Nodes).size() + kChunk - 1) / kChunk));
    for (size_t b = 0; b < blocks.size(); ++b)
    {
        EXPECT_EQ(blocks[b].CompressionType(), kCompressionLz4) << b;
        EXPECT_FALSE(blocks[b].IsStreamed()) << b;
        // Every block but the last is exactly one chunk. The strict comparison for the last one
        // holds only while the total is not a multiple of kChunk, which matters when the node
        // sizes are changed.
        if (b + 1 < blocks.size())
            EXPECT_EQ(blocks[b].m_UncompressedSize, kChunk) << b;
        else
            EXPECT_LT(blocks[b].m_UncompressedSize, kChunk);
    }
    reader->ReleaseFile();
    reader->Release();
    ExpectNodesEqualSource(folder + "/__data", m_Nodes);

    CleanCachingTempDirectory();
    EXPECT_TRUE(IsEmptyFolder(TempFolderPath()));
    {
        // A second cache object has to find the folder from what is on disk, so the check does not
        // lean on anything the current cache keeps in memory.
        Cache fresh;
        fresh.ReadIndex("Shared", true);
        // The index is not ready at once, so this polls for at most 2000 times 5 ms, about ten
        // seconds, before the assertion below gives up.
        for (int i = 0; i < 2000 && !fresh.IsIndexReady(); ++i)
            Thread::Sleep(0.005);
        ASSERT_TRUE(fresh.IsIndexReady());
        const std::vector<CachedFolder> index = fresh.GetIndex();
        ASSERT_EQ(index.size(), 1u);
        EXPECT_EQ(std::string(index[0].m_Path.c_str()), folder);
        // The recorded size is that of the whole folder. With "__info" beside the archive it has
        // to exceed the length of "__data" alone.
        EXPECT_EQ(index[0].m_Size, GetDirectorySize(folder.c_str()));
        EXPECT_GT(index[0].m_Size, int64_t(GetFileLength((folder + "/__data").c_str())));
    }

    // The unload hands the folder back to the cache, which keeps the files.
    Cache& cache = *GetCachingManager().GetCurrentCache();
    EXPECT_TRUE(cache.IsFolderInUse(folder.c_str()));
    Unload(bundle);
    EXPECT_FALSE(cache.IsFolderInUse(folder.c_str()));
    EXPECT_TRUE(PathExists(folder + "/__data"));
    operation->Release();

    // Cached again once unloaded, the folder is replaced and counted once.
    StreamLoad* again = MakeStream("again", cacheName, 0, true);
    AssetBundle* reloaded = Load(*again, source, 4);
    ASSERT_NE(reloaded, nullptr);
    EXPECT_EQ(std::string(reloaded->m_CachePath.c_str()), folder);
    std::vector<CachedFolder> index = cache.GetIndex();
    // Works on the test's own copy, not on the cache's index. What remains are the records of this
    // folder, so a replacement that added a second record would leave two.
    std::erase_if(index, [&](const CachedFolder& record) { return record.m_Path != folder.c_str(); });
    ASSERT_EQ(index.size(), 1u);
    // This is the only folder in the cache, so the used total equals its record only if the
    // replaced copy's size was taken off again.
    EXPECT_EQ(cache.GetUsed(), index[0].m_Size);
    again->Release();
}

TEST_F(StreamLoadTest, OutputFormsAndMemoryRoute)
{
    const EngineString cacheName = Cache::FolderNameForURL("http://h/b.bundle", Hash128());
    // Uncompressed cached bundles: one stored, streamed block.
    {
        // The setting belongs to the shared manager, not to the operation, so it holds for later
        // loads too and is turned back on at the end of this block.
        GetCachingManager().SetCompressCachedBundles(false);
        StreamLoad* operation = MakeStream("stored", cacheName, 0, true);
        AssetBundle* bundle = Load(*operation, Pack(m_Nodes, ArchivePackMode::kLzmaStream));
        ASSERT_NE(bundle, nullptr);
        ASSERT_NE(bundle->m_Archive, nullptr);
        // Refers into the bundle's archive, so it may be used only until the Unload below.
        const auto& blocks = bundle->m_Archive->GetBlocksInfo().m_Blocks;
        ASSERT_EQ(blocks.size(), 1u);
        EXPECT_TRUE(blocks[0].IsStreamed());
        EXPECT_EQ(blocks[0].CompressionType(), kCompressionNone);
        ExpectNodesEqualSource(SharedFolder(cacheName) + "/__data", m_Nodes);
        Unload(bundle);
        operation->Release();
        GetCachingManager().SetCompressCachedBundles(true);
    }
    // LZ4 blocks are copied as they came, and still CRC-checked by reading back.
    {
        const Bytes source = Pack(m_Nodes, ArchivePackMode::kLz4Chunks);
        const EngineString other = Cache::FolderNameForURL("http://h/c.bundle", Hash128());
        StreamLoad* operation = MakeStream("copied", other, ZlibCRC(BundleData(m_Nodes)), false);
        AssetBundle* bundle = Load(*operation, source);
        ASSERT_NE(bundle, nullptr);
        // Equality to the last byte shows that no block was unpacked and packed again; an LZMA
        // download would leave a different file here.
        EXPECT_TRUE(ReadWholeFile(SharedFolder(other) + "/__data") == source);
        Unload(bundle);
        operation->Release();
    }
    // Without a cache name the archive lives in memory and goes with the bundle.
    {
        StreamLoad* operation = MakeStream("memory", "", ZlibCRC(BundleData(m_Nodes)), true);
        AssetBundle* bundle = Load(*operation, Pack(m_Nodes, ArchivePackMode::kLzmaStream));
        ASSERT_NE(bundle, nullptr);
        // Copied, because the path is still needed after the unload to check that the folder is
        // gone.
        const std::string folder = operation->GetOutputFolder().c_str();
        // Searching backwards from position 0 can match only at the very start, so a result of 0
        // means the path begins with this prefix.
        EXPECT_EQ(folder.rfind("mem:/KorvaAssetBundle", 0), 0u) << folder;
        EXPECT_EQ(std::string(bundle->m_CachePath.c_str()), folder);
        EXPECT_EQ(bundle->m_CachePathIsCacheFolder, 0);
        EXPECT_TRUE(IsFileCreated((folder + "/__data").c_str()));
        EXPECT_EQ(ReadArchiveNode(*bundle->m_Archive, "CAB-b0.resS"), std::string(m_Nodes[1].bytes.begin(), m_Nodes[1].bytes.end()));
        Unload(bundle);
        EXPECT_FALSE(IsDirectoryCreated(folder.c_str()));
        operation->Release();
    }
}

// The cache route is refused when the final folder is read by a loaded bundle,
// holds a locked file, or the cache has no room: the bundle loads from memory.
TEST_F(StreamLoadTest, RefusedCacheRouteFallsBackToMemory)
{
    const EngineString cacheName = Cache::FolderNameForURL("http://h/b.bundle?v=3", Hash128());
    const std::string folder = SharedFolder(cacheName);
    const Bytes source = Pack(m_Nodes, ArchivePackMode::kLzmaStream);
    const std::string resS(m_Nodes[1].bytes.begin(), m_Nodes[1].bytes.end());

    // The same bundle fed again while the first reads from its folder.
    StreamLoad* first = MakeStream("first", cacheName, 0, true);
    AssetBundle* loaded = Load(*first, source);
    ASSERT_NE(loaded, nullptr);
    {
        // Made before the feed, since the cache route is refused, and the warning logged, while
        // the bytes are being delivered.
        LogRecorder log;
        StreamLoad* again = MakeStream("again", cacheName, 0, true);
        const FeedOutcome outcome = Feed(*again, source, 5);
        ASSERT_TRUE(outcome.finished) << again->GetErrorMessage().c_str();
        EXPECT_TRUE(HasMessage(log, Format("Couldn't remove existing cached file '%s'.", folder.c_str()).c_str()));
        EXPECT_TRUE(again->GetCacheFolderName().empty());
        EXPECT_EQ(std::string(again->GetOutputFolder().c_str()).rfind("mem:/KorvaAssetBundle", 0), 0u);
        // Its files are the first bundle's: refused at integration, the first unharmed.
        RunPreloadFrames(*again);
        EXPECT_EQ(again->GetResult(), uint32_t(AssetBundleLoadFromAsyncOperation::kResultFilesAlreadyLoaded));
        again->Release();
        // Reads through the first bundle's own archive, so a replaced or removed file under it
        // would show here.
        EXPECT_EQ(ReadArchiveNode(*loaded->m_Archive, "CAB-b0.resS"), resS);
        EXPECT_TRUE(PathExists(folder + "/__data"));
    }
    Unload(loaded);
    first->Release();

    // A locked file in the folder; then no room in the cache.
    File locked;
    // The folder is still there to hold the lock file, because unloading the first bundle left its
    // cached files in place.
    ASSERT_TRUE(locked.Open((folder + "/__lock").c_str(), kFileOpenWrite));
    ASSERT_TRUE(locked.Lock(kFileLockExclusive));
    // The order matters: the first case needs the lock taken above, and the second releases it
    // before it sets its own limit.
    const struct
    {
        const char* name;
        int64_t maximum;
        std::string warning;
    } cases[] = {
        {"locked", CachingManager::kUnlimited, Format("Couldn't remove existing cached file '%s'.", folder.c_str()).c_str()},
        {"full", 1, "Not enough space in cache to write file."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (c.maximum != CachingManager::kUnlimited)
        {
            // The lock is released and the file closed before the folder is deleted. With the
            // folder gone, the limit of one byte is the only reason left to refuse the cache.
            locked.Lock(kFileLockRelease);
            locked.Close();
            ASSERT_TRUE(DeleteFileOrDirectory(folder.c_str()));
            GetCachingManager().GetCurrentCache()->SetMaximum(c.maximum);
        }
        LogRecorder log;
        StreamLoad* operation = MakeStream(c.name, cacheName, ZlibCRC(BundleData(m_Nodes)), true);
        AssetBundle* bundle = Load(*operation, source);
        ASSERT_NE(bundle, nullptr);
        EXPECT_TRUE(HasMessage(log, c.warning));
        EXPECT_EQ(bundle->m_CachePathIsCacheFolder, 0);
        EXPECT_EQ(ReadArchiveNode(*bundle->m_Archive, "CAB-b0.resS"), resS);
        // Unloaded within each round, as the next one brings the same files and would otherwise be
        // refused as already loaded.
        Unload(bundle);
        operation->Release();
    }
    // The second case deleted the folder, so its absence shows that the refused load created
    // nothing there.
    EXPECT_FALSE(PathExists(folder));
}

TEST_F(StreamLoadTest, BrokenStreamsEndInTheirCode)
{
    const Bytes lz4 = Pack(m_Nodes, ArchivePackMode::kLz4Chunks);
    Bytes lzma = Pack(m_Nodes, ArchivePackMode::kLzmaStream);
    // XOR with a nonzero value changes each of the 64 bytes for certain. They lie in the middle of
    // the archive: for 100000 bytes, 50000 to 50063.
    for (size_t i = lzma.size() / 2; i < lzma.size() / 2 + 64; ++i)
        lzma[i] ^= 0x5A;
    // Written with WriteBundleArchive because Pack would not carry the cleared flags into the
    // archive.
    std::vector<BundleNode> noSerializedFile = m_Nodes;
    noSerializedFile[0].flags = 0;
    const std::string filesPath = m_Folder / "files.bundle";
    ASSERT_TRUE(WriteBundleArchive(filesPath, noSerializedFile, kCompressionLzma, true));
    // Recompressed, the second node of the same path cannot be written.
    KorvaFSBuilder duplicate;
    const Bytes text = MakeTextBytes(2000, 9);
    duplicate.blocks.push_back({uint32_t(text.size()), kCompressionLzma, CompressLzma(text)});
    // The two nodes split the 2000 unpacked bytes into halves of 1000 and share one path.
    duplicate.nodes = {{"CAB-a", 0, 1000, 4}, {"CAB-a", 1000, 1000, 4}};
    const uint32_t crc = ZlibCRC(BundleData(m_Nodes));

    using Codes = AssetBundleLoadFromAsyncOperation;
    // Where the stream is refused without the worker: by a FeedData, by FinishFeed, or either.
    enum Where
    {
        kFeeding,
        kFinishing,
        kEither,
    };
    // The place follows from when the fault can be noticed. Bytes that are no archive are refused
    // while feeding, but a missing end or a wrong CRC shows only once all the data has been
    // delivered. Where the place is not fixed, the case says kEither and only the result is
    // checked.
    const struct
    {
        const char* name;
        Bytes bytes;
        uint32_t crc;
        uint32_t code;
        std::string message;
        Where where;
    } cases[] = {
        {"unknown", Bytes(40000, 'x'), 0, Codes::kResultDecompressFailed, "Failed to decompress data for the AssetBundle 'unknown'.",
         kFeeding},
        {"cut", Bytes(lz4.begin(), lz4.end() - 100), 0, Codes::kResultDecompressFailed,
         "Failed to decompress data for the AssetBundle 'cut'.", kFinishing},
        {"corrupt", lzma, 0, Codes::kResultDecompressFailed, "Failed to decompress data for the AssetBundle 'corrupt'.", kEither},
        {"files", ReadWholeFile(filesPath), 0, Codes::kResultNotAnAssetBundle, "The 'files' file is not a valid AssetBundle.", kEither},
        {"crc", lz4, 0xdeadbeef, Codes::kResultInvalidCRC,
         Format("CRC Mismatch. Provided deadbeef, calculated %x from data. Will not load AssetBundle 'crc'", crc).c_str(), kFinishing},
        {"duplicate", duplicate.Build(), 0, Codes::kResultDecompressFailed, "Failed to decompress data for the AssetBundle 'duplicate'.",
         kFinishing},
    };
    const EngineString cacheName = Cache::FolderNameForURL("http://h/broken.bundle", Hash128());
    for (const auto& c : cases)
    {
        // Both ways of converting must end in the same code and message.
        for (const bool threaded : {false, true})
        {
            SCOPED_TRACE(testing::Message() << c.name << (threaded ? " threaded" : " direct"));
            LogRecorder log;
            StreamLoad* operation = MakeStream(c.name, cacheName, c.crc, threaded);
            const FeedOutcome outcome = Feed(*operation, c.bytes, 11);
            EXPECT_FALSE(outcome.finished);
            // With the worker, the feeding thread may deliver further pieces before the refusal
            // reaches it, so the place where feeding stops is not fixed.
            if (!threaded && c.where != kEither)
            {
                // The feed did not finish, so fed alone tells the two places apart: true means
                // FinishFeed refused the stream.
                EXPECT_EQ(outcome.fed, c.where == kFinishing);
            }
            EXPECT_EQ(operation->GetResult(), c.code);
            EXPECT_EQ(std::string(operation->GetErrorMessage().c_str()), c.message);
            // Later calls change nothing.
            EXPECT_FALSE(operation->FeedData(c.bytes.data(), 1));
            EXPECT_FALSE(operation->FinishFeed());
            EXPECT_EQ(std::string(operation->GetErrorMessage().c_str()), c.message);
            EXPECT_EQ(operation->GetBundleInstanceID(), 0);
            // Released before the folders are checked: a folder whose "__lock" is still held would
            // be passed over by the cleaning below.
            operation->Release();
            // Nothing reached the cache, and no writer's lock is left behind.
            EXPECT_FALSE(PathExists(SharedFolder(cacheName)));
            CleanCachingTempDirectory();
            EXPECT_TRUE(IsEmptyFolder(TempFolderPath()));
        }
    }
}
} // namespace
