// The archive file system: mounting, node lookup, open files, enumeration, and the
// player data archive in front of the local handler.

#include <gtest/gtest.h>

#include <algorithm>
#include <unistd.h>

#include "Runtime/Archive/ArchiveFileSystem.h"
#include "Runtime/Archive/ArchiveStorageReader.h"
#include "Runtime/Archive/ArchiveStorageWriter.h"
#include "Runtime/Archive/PlayerDataArchive.h"
#include "Runtime/Archive/Tests/Common/ArchiveTestSupport.h"
#include "tools/TestSupport/LogRecorder.h"
#include "Runtime/Files/FileEntry.h"
#include "Runtime/Files/FileSystem.h"
#include "tools/TestSupport/PosixTestFiles.h"

namespace
{
// Writes small archives from lists of NodeData, mounts them through an ArchiveFileSystem or as the
// player data archive, and checks what FileEntry, FileAccessor and enumeration make of the nodes.
// The fixture mounts the handler in SetUp and leaves the archives to the tests, which add them by
// path with MountArchive or hand over a reader they own with AddArchive. The same node list is
// input and expected result, so its order and sizes fix the offsets that the edge tests rely on.
// The file system is shared state: what a test mounts there has to come out before it is
// destroyed.
struct NodeData
{
    std::string path;
    Bytes data;
    uint32_t flags = 0;
};

// Writes the nodes back to back in LZ4 blocks of 4096 bytes; directories take no bytes.
bool WriteTestArchive(const std::string& path, const std::vector<NodeData>& nodes)
{
    ArchiveStorageWriter writer;
    if (!writer.Begin(path.c_str()) || !writer.BeginBlock(false, kCompressionLz4, 5, 4096))
        return false;
    // Counts decoded bytes, not file positions. For the fixture's nodes: "a" at 0, "dir" and
    // "dir-x" both at 10000, "dir/x" at 10010, "dir/y/z" at 10510 and "last" at 19510, with the
    // stream ending at 19610.
    uint64_t offset = 0;
    for (const NodeData& node : nodes)
    {
        // The first step that fails ends the function with the archive unfinished, so callers must
        // not use the file after false.
        if (!writer.AddData(node.data.data(), node.data.size()) || !writer.AddNode(node.path.c_str(), node.flags, offset, node.data.size()))
            return false;
        offset += node.data.size();
    }
    return writer.Finish(nullptr);
}

constexpr const char* kMountPoint = "archive-test:";

class ArchiveFileSystemTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // "dir-x" begins like "dir" without lying inside it, and "dir/y/z" has no "dir/y" node
        // above it. Lookup, parent and enumeration tests depend on both.
        m_Nodes = {
            {"a", MakeTextBytes(10000, 1)},       {"dir", {}, kArchiveNodeFlagDirectory},
            {"dir-x", MakeTextBytes(10, 2)},      {"dir/x", MakeTextBytes(500, 3), kArchiveNodeFlagSerializedFile},
            {"dir/y/z", MakeNoiseBytes(9000, 4)}, {"last", MakeTextBytes(100, 5)},
        };
        m_ArchivePath = m_Temp / "test.korva";
        ASSERT_TRUE(WriteTestArchive(m_ArchivePath, m_Nodes));
        // Mounts the handler itself, which holds no archive yet.
        ASSERT_TRUE(GetFileSystem()->Mount(&m_Archives));
    }
    // m_Archives dies with the fixture, so the file system has to drop its pointer to it first.
    void TearDown() override { GetFileSystem()->Unmount(&m_Archives); }

    std::string PathOf(const std::string& node) const { return std::string(kMountPoint) + "/" + node; }

    // A failed enumeration puts "(false)" in the result, which tells it from one that succeeded
    // and found nothing. Folders get a closing slash, and the order of the list is kept.
    std::vector<std::string> Listed(const char* path, bool recursive, uint32_t filter = 0)
    {
        FileEntryInfoList list;
        std::vector<std::string> out;
        if (!GetFileSystem()->Enumerate(path, list, recursive, filter))
            out.push_back("(false)");
        for (const FileEntryInfo& info : list)
            out.push_back(std::string(info.m_Path) + (info.m_IsDirectory ? "/" : ""));
        return out;
    }

    // Members are destroyed from the last to the first: the handler, then the folder, and the file
    // system scope at the end.
    ArchiveFileSystemScope m_Files;
    TempFolder m_Temp;
    std::vector<NodeData> m_Nodes;
    std::string m_ArchivePath;
    ArchiveFileSystem m_Archives{"archive-test:/"};
};

TEST_F(ArchiveFileSystemTest, ServesItsNodesAsFiles)
{
    ASSERT_TRUE(m_Archives.MountArchive(m_ArchivePath.c_str(), nullptr));
    // An archive that is already mounted is refused, even with a different second argument.
    EXPECT_FALSE(m_Archives.MountArchive(m_ArchivePath.c_str(), "again/"));
    EXPECT_TRUE(m_Archives.HasArchives());
    EXPECT_STREQ("Archive", m_Archives.Name());

    for (const NodeData& node : m_Nodes)
    {
        SCOPED_TRACE(node.path);
        FileEntry entry(PathOf(node.path).c_str());
        ASSERT_EQ(&m_Archives, entry.GetHandler());
        EXPECT_TRUE(entry.Exists());
        EXPECT_EQ((node.flags & kArchiveNodeFlagDirectory) != 0, entry.IsDirectory());
        EXPECT_EQ(node.data.size(), entry.Size());
        FileAccessor file;
        ASSERT_TRUE(file.Open(entry, kFileOpenRead));
        // Asks for 10 bytes more than the node has. Without a limit at the node's end, "a" would
        // return 10010 bytes, the last 10 being the whole of "dir-x". The folder opens too and
        // reads as 0 bytes.
        Bytes got(node.data.size() + 10);
        uint64_t read = 0;
        ASSERT_TRUE(file.Read(got.size(), got.data(), &read));
        got.resize(size_t(read));
        EXPECT_EQ(node.data, got);
    }
    FileEntry missing(PathOf("nothing").c_str());
    EXPECT_FALSE(missing.Exists());
    FileAccessor file;
    EXPECT_FALSE(file.Open(missing, kFileOpenRead));
    // A missing node leaves the error code at 0, whereas an archive that cannot be reopened gives
    // kFileErrorOther.
    EXPECT_EQ(0u, file.GetEntry().GetErrorCode());
    FileAccessor writing;
    EXPECT_FALSE(writing.Open(PathOf("a").c_str(), kFileOpenWrite));
    FileEntry moved(PathOf("a").c_str()), target(PathOf("b").c_str());
    EXPECT_FALSE(m_Archives.Move(moved, target));
    // The error is set on the source entry of the move.
    EXPECT_EQ(uint32_t(kFileErrorNotSupported), moved.GetErrorCode());
    FileString parent;
    // "dir" is a node and so can be named as a parent; "dir/y" is not, and the next call fails.
    EXPECT_TRUE(m_Archives.ParentPath(PathOf("dir/x").c_str(), parent));
    EXPECT_FALSE(m_Archives.ParentPath(PathOf("dir/y/z").c_str(), parent));
}

TEST_F(ArchiveFileSystemTest, SeeksAndReadsAtTheEdgesOfNodes)
{
    ASSERT_TRUE(m_Archives.MountArchive(m_ArchivePath.c_str(), nullptr));
    FileAccessor a;
    ASSERT_TRUE(a.Open(PathOf("a").c_str(), kFileOpenRead));
    // The node has 10000 bytes, so its end is not a position that Seek accepts.
    EXPECT_FALSE(a.Seek(10000, kFileSeekBegin));
    // kFileSeekEnd counts backwards: 10000 - 1 = 9999, the last byte.
    ASSERT_TRUE(a.Seek(1, kFileSeekEnd));
    EXPECT_EQ(9999u, a.Position());
    uint8_t byte = 0;
    uint64_t read = 0;
    ASSERT_TRUE(a.Read(1, &byte, &read));
    EXPECT_EQ(m_Nodes[0].data.back(), byte);
    // At a node's end: nothing more, but no failure, unless the stream ends there too.
    EXPECT_TRUE(a.ReadAt(10000, 5, &byte, &read));
    // The stream goes on to 19610 behind "a", so this read succeeds with nothing, and the one-byte
    // buffer is enough for a request of 5.
    EXPECT_EQ(0u, read);
    EXPECT_FALSE(a.ReadAt(10001, 5, &byte, &read));
    FileAccessor last;
    ASSERT_TRUE(last.Open(PathOf("last").c_str(), kFileOpenRead));
    // "last" covers 19510 to 19609. Its end is also the end of the stream, so here the read fails.
    EXPECT_FALSE(last.ReadAt(100, 5, &byte, &read));
}

TEST_F(ArchiveFileSystemTest, EnumeratesChildrenBelowASlash)
{
    ASSERT_TRUE(m_Archives.MountArchive(m_ArchivePath.c_str(), nullptr));
    using List = std::vector<std::string>;
    // Direct children alone: "dir/x" and "dir/y/z" lie deeper and are left out.
    EXPECT_EQ((List{"archive-test:/a", "archive-test:/dir/", "archive-test:/dir-x", "archive-test:/last"}), Listed("archive-test:", false));
    // "dir-x" is no child of "dir", and "dir/y/z" does not bring in a "dir/y" that has no node.
    EXPECT_EQ((List{"archive-test:/dir/x"}), Listed("archive-test:/dir", false));
    EXPECT_EQ((List{"archive-test:/dir/x", "archive-test:/dir/y/z"}), Listed("archive-test:/dir/", true));
    // "dir/y" begins another node's path but is no node itself, so enumerating it fails.
    EXPECT_EQ((List{"(false)"}), Listed("archive-test:/dir/y", false));
    EXPECT_EQ((List{"archive-test:/a", "archive-test:/dir-x", "archive-test:/last"}),
              Listed("archive-test:", false, kFileSkipPlainDirectories));

    // Bound by hand, the entry keeps a path without the mount point, and the results come back in
    // the same form.
    FileEntry relative("dir");
    m_Archives.Bind(relative);
    FileEntryInfoList list;
    uint32_t counter = 0;
    ASSERT_TRUE(m_Archives.Enumerate(relative, list, false, &counter, 0));
    ASSERT_EQ(1u, list.size());
    EXPECT_STREQ("dir/x", list[0].m_Path);
}

TEST_F(ArchiveFileSystemTest, LeavesOutElementsWithPathsTooLong)
{
    // 5 + 1100 = 1105 characters, or 1119 with the mount point in front.
    const std::string longName = "long/" + std::string(1100, 'n');
    const std::string path = m_Temp / "long.korva";
    ASSERT_TRUE(WriteTestArchive(
        path, {{"long", {}, kArchiveNodeFlagDirectory}, {longName, MakeTextBytes(3, 1)}, {"long/short", MakeTextBytes(3, 2)}}));
    ASSERT_TRUE(m_Archives.MountArchive(path.c_str(), nullptr));
    // Starts after the mount, so the one error counted below comes from the enumeration. That
    // still succeeds and goes on to the sibling after the long name.
    LogRecorder log;
    EXPECT_EQ((std::vector<std::string>{"archive-test:/long/short"}), Listed("archive-test:/long", false));
    EXPECT_EQ(1, log.CountContaining("too long", kLogTypeError));
}

TEST_F(ArchiveFileSystemTest, LaterReadersOwnSharedKeysUntilTheyAreRemoved)
{
    const std::string second = m_Temp / "second.korva";
    ASSERT_TRUE(WriteTestArchive(second, {{"a", MakeTextBytes(7, 9)}}));
    ArchiveStorageReader* first = new ArchiveStorageReader();
    ArchiveStorageReader* later = new ArchiveStorageReader();
    ASSERT_EQ(0, first->Initialize(m_ArchivePath.c_str(), 0));
    ASSERT_EQ(0, later->Initialize(second.c_str(), 0));
    m_Archives.AddArchive(first);
    m_Archives.AddArchive(later);
    // "a" has 10000 bytes in the first archive and 7 in the second, so the size tells which reader
    // answers.
    EXPECT_EQ(7u, FileEntry(PathOf("a").c_str()).Size());
    // Removing the earlier reader leaves the key that the later one took over.
    m_Archives.RemoveArchive(first);
    EXPECT_EQ(7u, FileEntry(PathOf("a").c_str()).Size());
    // "last" came from the first reader alone and goes with it.
    EXPECT_FALSE(FileEntry(PathOf("last").c_str()).Exists());
    m_Archives.RemoveArchive(later);
    EXPECT_FALSE(FileEntry(PathOf("a").c_str()).Exists());
    EXPECT_FALSE(m_Archives.HasArchives());
    // The references taken with new still belong to the test after RemoveArchive, so it releases
    // the readers itself.
    for (ArchiveStorageReader* reader : {first, later})
    {
        reader->ReleaseFile();
        reader->Release();
    }
}

TEST_F(ArchiveFileSystemTest, OpenFailsWhenTheArchiveCannotBeReopened)
{
    ArchiveStorageReader* reader = new ArchiveStorageReader();
    ASSERT_EQ(0, reader->Initialize(m_ArchivePath.c_str(), 0));
    m_Archives.AddArchive(reader);
    // The reader lets go of the file before the unlink. On POSIX a descriptor that stayed open
    // would keep the data readable, and nothing would need reopening.
    reader->ReleaseFile();
    ASSERT_EQ(0, unlink(m_ArchivePath.c_str()));
    LogRecorder log;
    FileAccessor file;
    EXPECT_FALSE(file.Open(PathOf("a").c_str(), kFileOpenRead));
    EXPECT_EQ(uint32_t(kFileErrorOther), file.GetEntry().GetErrorCode());
    EXPECT_EQ(1, log.Count("Unable to open archive file: " + m_ArchivePath, kLogTypeError));
    // The one reference is the test's own; neither AddArchive nor the failed open has left
    // another.
    EXPECT_EQ(1, reader->GetRefCount());
    // The use count went back too: once the file is back, the archive opens again.
    ASSERT_TRUE(WriteTestArchive(m_ArchivePath, m_Nodes));
    FileAccessor again;
    EXPECT_TRUE(again.Open(PathOf("a").c_str(), kFileOpenRead));
    // Closed before the reader is removed and released, so that no open file still depends on it.
    again.Close();
    m_Archives.RemoveArchive(reader);
    reader->Release();
}

TEST_F(ArchiveFileSystemTest, TruncatedDataIsNeverServedAsAShorterFile)
{
    ASSERT_TRUE(m_Archives.MountArchive(m_ArchivePath.c_str(), nullptr));
    // The tables are in memory; the file is cut behind the reader's back.
    ASSERT_EQ(0, truncate(m_ArchivePath.c_str(), 100));
    FileAccessor file;
    // Opening a node needs none of its data, so it succeeds even now.
    ASSERT_TRUE(file.Open(PathOf("a").c_str(), kFileOpenRead));
    Bytes got(10000);
    uint64_t read = 0;
    EXPECT_FALSE(file.ReadAt(0, got.size(), got.data(), &read));
    // Byte 9000 lies in the third 4096-byte block, 8192 to 12287, so a read that begins further in
    // must fail as well. Both ranges lie inside the node's 10000 bytes, so its size is no ground
    // for refusing them.
    EXPECT_FALSE(file.ReadAt(9000, 1000, got.data(), &read));
}

TEST(PlayerDataArchive, ServesArchivedNamesAndLeavesTheRestToTheLocalHandler)
{
    ArchiveFileSystemScope files;
    TempFolder temp;
    const std::string data = temp / "Data";
    ASSERT_EQ(0, mkdir(data.c_str(), 0755));
    const Bytes managers = MakeTextBytes(5000, 1), level = MakeNoiseBytes(20000, 2), onDisk = MakeTextBytes(77, 3);
    // 4 is the value stored for kArchiveNodeFlagSerializedFile.
    ASSERT_TRUE(WriteTestArchive(data + "/data.korva3d", {{"globalgamemanagers", managers, 4}, {"level0", level, 4}}));
    ASSERT_TRUE(WriteWholeFile(data + "/onlydisk.txt", onDisk));
    // Three bytes on disk against 20000 in the archive under the same name, so the content shows
    // which one was served.
    ASSERT_TRUE(WriteWholeFile(data + "/level0", Bytes(3, 'x')));

    // The hooks are shared state, set before the mount and cleared at the end of the test.
    InstallPlayerDataArchiveHooks();
    FileSystem& fileSystem = *GetFileSystem();
    fileSystem.MountPlayerDataArchive(data.c_str(), (data + "/data.korva3d").c_str());
    ASSERT_NE(nullptr, fileSystem.GetPlayerDataArchive());
    EXPECT_STREQ("Chain", fileSystem.GetRootHandler()->Name());

    const auto readAll = [](const std::string& path, FileSystemHandler** handler)
    {
        FileAccessor file;
        Bytes out;
        // A failed open returns no bytes and leaves *handler as the previous call set it, so the
        // comparison of the bytes has to catch it.
        if (!file.Open(path.c_str(), kFileOpenRead))
            return out;
        *handler = file.GetEntry().GetHandler();
        out.resize(size_t(file.Size()));
        uint64_t read = 0;
        file.Read(out.size(), out.data(), &read);
        out.resize(size_t(read));
        return out;
    };
    FileSystemHandler* handler = nullptr;
    EXPECT_EQ(managers, readAll(data + "/globalgamemanagers", &handler));
    EXPECT_EQ(fileSystem.GetPlayerDataArchive(), handler);
    // A name in both: the archive serves it.
    EXPECT_EQ(level, readAll(data + "/level0", &handler));
    EXPECT_EQ(fileSystem.GetPlayerDataArchive(), handler);
    // The archive has no such name, so the chain passes on to the local handler.
    EXPECT_EQ(onDisk, readAll(data + "/onlydisk.txt", &handler));
    EXPECT_STREQ("Local", handler->Name());
    SetPlayerDataArchiveHooks(nullptr);
}
} // namespace
