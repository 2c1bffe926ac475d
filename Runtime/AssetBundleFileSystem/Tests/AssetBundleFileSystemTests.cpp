// The "archive:/" handler: in the mount list only while it serves an archive, and
// files of mounted bundle archives opened through it.

#include <gtest/gtest.h>

#include <string>

#include "Runtime/Archive/ArchiveFormat.h"
#include "Runtime/Archive/ArchiveStorageReader.h"
#include "Runtime/Archive/ArchiveStorageWriter.h"
#include "Runtime/Archive/Compression.h"
#include "Runtime/AssetBundleFileSystem/AssetBundleFileSystem.h"
#include "Runtime/Files/FileEntry.h"
#include "Runtime/Files/FileSystem.h"
#include "tools/TestSupport/FilesTestSupport.h"
#include "tools/TestSupport/PosixTestFiles.h"

namespace
{
// One serialized-file node at the front of an uncompressed archive.
ArchiveStorageReader* OpenBundleArchive(const std::string& path, const std::string& node, const std::string& bytes)
{
    // Returns null if any step fails; otherwise the caller owns the reader and must Release it.
    ArchiveStorageWriter writer;
    if (!writer.Begin(path.c_str()) || !writer.BeginBlock(false, kCompressionNone, 0, 4096) ||
        !writer.AddData(bytes.data(), bytes.size()) || !writer.AddNode(node.c_str(), kArchiveNodeFlagSerializedFile, 0, bytes.size()) ||
        !writer.Finish(nullptr))
        return nullptr;
    ArchiveStorageReader* reader = new ArchiveStorageReader();
    if (reader->Initialize(path.c_str(), 0) != kArchiveReadOK)
    {
        reader->Release();
        return nullptr;
    }
    reader->ReleaseFile();
    // The node's name doubles as its mount folder, so node "CAB-a" is found at
    // "archive:/CAB-a/CAB-a".
    reader->SetMountFolder((node + "/").c_str());
    return reader;
}

std::string ReadAll(const char* path)
{
    // Failures come back as text in parentheses, so one string comparison tells a file that did
    // not open from one that did not read. The result is cut to the bytes really read.
    FileAccessor file;
    if (!file.Open(path, kFileOpenRead))
        return "(not opened)";
    std::string bytes(file.Size(), '\0');
    uint64_t read = 0;
    if (!file.Read(bytes.size(), bytes.data(), &read))
        return "(not read)";
    bytes.resize(read);
    return bytes;
}

bool Served(const char* path)
{
    // Asks the mount list by handler name, because with the handler absent another one still
    // answers for the path.
    return std::string(GetFileSystem()->FindHandler(path)->Name()) == "ArchiveRedirect";
}

class AssetBundleFileSystemTest : public ::testing::Test
{
protected:
    FileSystemScope m_Files;
    TempFolder m_Temp;
};
} // namespace

TEST_F(AssetBundleFileSystemTest, IsMountedOnlyWhileItServesAnArchive)
{
    AssetBundleFileSystem handler;
    handler.UnmountArchive(nullptr); // before any mount: nothing
    EXPECT_FALSE(Served("archive:/x"));

    ArchiveStorageReader* first = OpenBundleArchive(m_Temp / "a.korva", "CAB-a", "first file");
    ArchiveStorageReader* second = OpenBundleArchive(m_Temp / "b.korva", "CAB-b", "second");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);

    // The mount list now holds the address of a local object, so each archive must be unmounted
    // before the test ends.
    ASSERT_TRUE(handler.MountArchive(first));
    ASSERT_TRUE(handler.MountArchive(second));
    EXPECT_TRUE(Served("archive:/x"));
    // Shares "archive" with the prefix but differs at the next character.
    EXPECT_FALSE(Served("archive-other/x"));
    EXPECT_EQ(ReadAll("archive:/CAB-a/CAB-a"), "first file");
    EXPECT_EQ(ReadAll("archive:/CAB-b/CAB-b"), "second");

    handler.UnmountArchive(first);
    // The second archive keeps the handler mounted, so the first one's file fails to open inside
    // the handler instead of falling through to another.
    EXPECT_TRUE(Served("archive:/x"));
    EXPECT_EQ(ReadAll("archive:/CAB-a/CAB-a"), "(not opened)");
    EXPECT_EQ(ReadAll("archive:/CAB-b/CAB-b"), "second");

    handler.UnmountArchive(second);
    EXPECT_FALSE(Served("archive:/x"));

    // The archive file system survives and serves the next mount.
    ASSERT_TRUE(handler.MountArchive(first));
    EXPECT_EQ(ReadAll("archive:/CAB-a/CAB-a"), "first file");
    handler.UnmountArchive(first);
    EXPECT_FALSE(Served("archive:/x"));

    // Mounting did not take the readers over. They are released by the test, and only after the
    // handler has let go of them.
    first->Release();
    second->Release();
}

TEST_F(AssetBundleFileSystemTest, PathsAndDirectCalls)
{
    AssetBundleFileSystem handler;
    EXPECT_STREQ(handler.Name(), "ArchiveRedirect");
    EXPECT_TRUE(handler.AcceptsPath("archive:/CAB-a/CAB-a"));
    EXPECT_TRUE(handler.IsAbsolutePath("archive:/"));
    EXPECT_FALSE(handler.IsAbsolutePath("archive:"));
    EXPECT_FALSE(handler.AcceptsPath("/archive:/x"));
    // A relative path gets the prefix put in front, and one that already has it comes back
    // unchanged.
    EXPECT_EQ(std::string(handler.ToAbsolutePath("CAB-a").c_str()), "archive:/CAB-a");
    EXPECT_EQ(std::string(handler.ToAbsolutePath("archive:/CAB-a").c_str()), "archive:/CAB-a");

    // Calls the handler directly, without Bind, to reach the operations it inherits. They all
    // report failure and leave the outputs alone: the count keeps its 7 and the list stays empty.
    FileEntry entry("archive:/CAB-a/CAB-a");
    EXPECT_FALSE(handler.Open(entry, kFileOpenRead, 0));
    uint64_t read = 7;
    char byte = 0;
    EXPECT_FALSE(handler.Read(entry, 1, &byte, &read));
    EXPECT_EQ(read, 7u);
    EXPECT_FALSE(handler.IsDirectory(entry));
    EXPECT_FALSE(handler.Exists(entry));
    FileEntryInfoList list;
    EXPECT_FALSE(handler.Enumerate(entry, list, true, nullptr, 0));
    EXPECT_TRUE(list.empty());
}

TEST_F(AssetBundleFileSystemTest, TheInstanceIsCreatedOnce)
{
    // Not deleted here, since the instance belongs to the registered clean-up. Asking for it does
    // not mount it.
    AssetBundleFileSystem* instance = GetAssetBundleFileSystem();
    EXPECT_EQ(instance, GetAssetBundleFileSystem());
    EXPECT_FALSE(instance->IsMounted());
}
