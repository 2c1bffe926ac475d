/*
 * Checks how paths find their handlers, how entries store and copy paths, how the current
 * directory resolves relative ones, and how the memory file system and the player data archive
 * join the lookup. Most tests mount small handlers and ask which one answers, with the local
 * handler as the fallback. The archive tests plug in a fake through function hooks, whose shared
 * static state is reset before each test. Mounted handlers that live on a test's stack are
 * unmounted before it ends.
 */
#include "Runtime/Files/FileSystem.h"

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

#include "Runtime/Files/FileEntry.h"
#include "Runtime/Files/HandlerChain.h"
#include "Runtime/Files/LocalFileSystem.h"
#include "tools/TestSupport/FilesTestSupport.h"

namespace
{
class FileSystemTest : public ::testing::Test
{
protected:
    FileSystem& Files() { return *GetFileSystem(); }

    FileSystemScope m_Scope;
    TempFolder m_Temp;
};

TEST_F(FileSystemTest, LastMountedHandlerThatAcceptsThePathServesIt)
{
    PrefixLocalHandler outer("/data/");
    PrefixLocalHandler inner("/data/inner/");
    FileSystemHandler* local = Files().GetLocalHandler();
    EXPECT_EQ(Files().FindHandler("/data/inner/x"), local) << "nothing mounted: the root serves every path";

    // The handler with the longer prefix goes in first, so the later mount order, not the better
    // match, must explain why outer wins below.
    ASSERT_TRUE(Files().Mount(&inner));
    ASSERT_TRUE(Files().Mount(&outer));
    EXPECT_FALSE(Files().Mount(&inner)) << "a handler is mounted once";
    EXPECT_FALSE(Files().Mount(nullptr));

    struct Case
    {
        const char* path;
        FileSystemHandler* expected;
    };
    const Case cases[] = {
        {"/data/inner/x", &outer}, // both accept it; outer was mounted last
        {"/data/x", &outer},
        {"/elsewhere", local},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Files().FindHandler(c.path), c.expected) << c.path;

    EXPECT_TRUE(Files().Unmount(&outer));
    EXPECT_FALSE(Files().Unmount(&outer)) << "not mounted any more";
    EXPECT_EQ(Files().FindHandler("/data/inner/x"), &inner);
    EXPECT_EQ(Files().FindHandler("/data/x"), local);
    EXPECT_TRUE(Files().Unmount(&inner));
}

TEST_F(FileSystemTest, EntryStoresSlashesAndFindsItsLastComponent)
{
    struct Case
    {
        const char* path;
        const char* stored;
        const char* last;
    };
    const Case cases[] = {
        {"a\\b\\c.txt", "a/b/c.txt", "c.txt"},
        {"plain", "plain", "plain"},
        {"/dir/", "/dir/", ""},
        {"", "", ""},
    };
    for (const Case& c : cases)
    {
        FileEntry entry(c.path);
        EXPECT_STREQ(entry.Path(), c.stored);
        EXPECT_STREQ(entry.LastPathComponent(), c.last) << c.path;
        EXPECT_EQ(entry.GetHandler(), Files().GetLocalHandler());
    }
}

TEST_F(FileSystemTest, PathLongerThanTheLimitIsRefusedNotCut)
{
    // The slash and kMaxFilePathLength - 1 letters add up to exactly the limit.
    std::string longest = "/" + std::string(kMaxFilePathLength - 1, 'a');
    FileEntry fits(longest.c_str());
    EXPECT_STREQ(fits.Path(), longest.c_str());
    EXPECT_NE(fits.GetHandler(), nullptr);

    // One character over the limit: cut, it would name a different file.
    WriteFileBytes(m_Temp / "prefix", "keep");
    std::string tooLong = m_Temp / "prefix";
    // Pads the path of an existing file until its length is exactly kFilePathCapacity.
    tooLong += std::string(kFilePathCapacity - tooLong.size(), 'x');
    FileEntry refused(tooLong.c_str());
    // The refused entry keeps neither path nor handler, so Exists and Delete below fail without
    // reaching a file.
    EXPECT_STREQ(refused.Path(), "");
    EXPECT_EQ(refused.GetHandler(), nullptr);
    EXPECT_EQ(refused.GetErrorCode(), kFileErrorOther);
    EXPECT_FALSE(refused.Exists());
    EXPECT_FALSE(refused.Delete(true));
    EXPECT_EQ(ReadFileBytes(m_Temp / "prefix"), "keep");

    // The call returns the directory it replaces, which the last line of the test puts back.
    FileString before = Files().SetCurrentDirectory("/before");
    Files().SetCurrentDirectory(tooLong.c_str());
    EXPECT_EQ(GetCurrentWorkingDirectory(), FileString("/before")) << "a refused current directory changes nothing";
    Files().SetCurrentDirectory(before.c_str());
}

TEST_F(FileSystemTest, EntryCopiesRebindButNeverShareTheOpenFile)
{
    WriteFileBytes(m_Temp / "f", "abc");
    FileAccessor accessor;
    ASSERT_TRUE(accessor.Open((m_Temp / "f").c_str(), kFileOpenRead));
    // Values other than zero, so the zeros found in the copy show that these fields were not
    // carried over.
    accessor.GetEntry().SetErrorCode(kFileErrorOther);
    accessor.GetEntry().SetHandlerData(7);

    FileEntry copy(accessor.GetEntry());
    EXPECT_STREQ(copy.Path(), accessor.GetEntry().Path());
    EXPECT_EQ(copy.GetHandler(), accessor.GetEntry().GetHandler());
    // Path and handler go with the copy, but the open stream stays with the accessor's entry.
    EXPECT_EQ(copy.GetOpenFile(), nullptr);
    EXPECT_EQ(copy.GetErrorCode(), 0u);
    EXPECT_EQ(copy.GetHandlerData(), 0u);

    FileEntry assigned;
    assigned = accessor.GetEntry();
    EXPECT_EQ(assigned.GetOpenFile(), nullptr);

    // The argument comes from the entry that is being set, so Set must cope with reading its own
    // path while storing it.
    copy.Set(copy.Path());
    EXPECT_STREQ(copy.Path(), (m_Temp / "f").c_str()) << "an entry can be set to its own path";
}

TEST_F(FileSystemTest, AccessorCloseAndFailedOpen)
{
    FileAccessor never;
    EXPECT_TRUE(never.Close());

    FileAccessor missing;
    EXPECT_FALSE(missing.Open((m_Temp / "missing").c_str(), kFileOpenRead));
    EXPECT_EQ(missing.GetEntry().GetErrorCode(), kFileErrorNotFound);
    EXPECT_TRUE(missing.IsOpen()) << "the open flag stays set after a failed open";
    EXPECT_TRUE(missing.Close());

    // Reopening closes the first stream rather than dropping it.
    WriteFileBytes(m_Temp / "a", "A");
    WriteFileBytes(m_Temp / "b", "B");
    FileAccessor reopened;
    ASSERT_TRUE(reopened.Open((m_Temp / "a").c_str(), kFileOpenRead));
    ASSERT_TRUE(reopened.Open((m_Temp / "b").c_str(), kFileOpenRead));
    char byte = 0;
    uint64_t read = 0;
    EXPECT_TRUE(reopened.Read(1, &byte, &read));
    // The byte comes from the second file, so the read does not go to the stream opened first.
    EXPECT_EQ(byte, 'B');
}

// Treats "res:" paths as absolute, as the asset-catalog handler does.
class ResourceHandler : public PrefixLocalHandler
{
public:
    ResourceHandler() : PrefixLocalHandler("res:") {}
    bool IsAbsolutePath(const char* path) override { return strncmp(path, "res:", 4) == 0; }
};

TEST_F(FileSystemTest, AbsolutePathsAndTheCurrentDirectory)
{
    ResourceHandler resources;
    ASSERT_TRUE(Files().Mount(&resources));
    FileString previous = Files().SetCurrentDirectory("/work/dir");
    const char* savedHome = getenv("HOME");
    // Copied because setenv may invalidate the pointer that getenv returned. The pointer itself is
    // later compared with null only, to tell an unset HOME from an empty one.
    std::string restoreHome = savedHome != nullptr ? savedHome : "";
    setenv("HOME", "/home/tester", 1);

    struct Case
    {
        const char* path;
        std::string absolute;
        bool isAbsolute;
    };
    const Case cases[] = {
        {"/abs/file", "/abs/file", true},
        {"relative/file", "/work/dir/relative/file", false},
        {"res:icon", "res:icon", true},
        {"~/notes", "/home/tester/notes", false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Files().ToAbsolutePath(c.path), FileString(c.absolute.c_str())) << c.path;
        EXPECT_EQ(Files().IsAbsolutePath(c.path), c.isAbsolute) << c.path;
    }

    // Returns the directory set at the start of the test and restores the earlier one in the same
    // call.
    EXPECT_EQ(Files().SetCurrentDirectory(previous.c_str()), FileString("/work/dir"));
    EXPECT_TRUE(Files().Unmount(&resources));
    if (savedHome != nullptr)
        setenv("HOME", restoreHome.c_str(), 1);
    else
        unsetenv("HOME");
}

TEST_F(FileSystemTest, MemoryFileSystemIsMountedWhileHeld)
{
    EXPECT_EQ(Files().FindHandler("mem:/x"), Files().GetLocalHandler());
    FileSystemHandler* memory = Files().AcquireMemoryFileSystem();
    ASSERT_NE(memory, nullptr);
    EXPECT_STREQ(memory->Name(), "Memory");
    EXPECT_EQ(Files().FindHandler("mem:/x"), memory);
    // The memory handler is not used after the release; the lookup falls back to the local one.
    Files().ReleaseMemoryFileSystem();
    EXPECT_EQ(Files().FindHandler("mem:/x"), Files().GetLocalHandler());
}

// The player data archive stands in as a local handler that has only one folder.
class ArchiveStandIn : public PrefixLocalHandler
{
public:
    using PrefixLocalHandler::PrefixLocalHandler;
    bool Open(FileEntry& entry, uint32_t mode, uint32_t flags) override
    {
        // The base class is a local handler and could open files outside its prefix too. Refusing
        // them here lets the chain go on to the device.
        return AcceptsPath(entry.Path()) && PrefixLocalHandler::Open(entry, mode, flags);
    }
    bool Exists(FileEntry& entry) override { return AcceptsPath(entry.Path()) && PrefixLocalHandler::Exists(entry); }
};

// The hooks are plain function pointers without a context argument, so settings and counts have to
// be static. s_Prefix must be set before Create runs, since the handler is built from it.
struct FakeArchive
{
    static inline std::string s_Prefix;
    static inline bool s_MountSucceeds = true;
    static inline int s_Destroyed = 0;

    static FileSystemHandler* Create(const char*) { return new ArchiveStandIn(s_Prefix); }
    static bool MountArchive(FileSystemHandler*, const char*) { return s_MountSucceeds; }
    static void Destroy(FileSystemHandler* archive)
    {
        ++s_Destroyed;
        delete archive;
    }
};

class PlayerDataArchiveTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FakeArchive::s_Prefix = m_Temp / "archive/";
        FakeArchive::s_MountSucceeds = true;
        FakeArchive::s_Destroyed = 0;
        MakeFolder(m_Temp / "archive");
        // The file has to exist for a mount to be tried, but the fake does not read its contents.
        WriteFileBytes(m_Temp / "data.korva3d", "archive");
        // Created by hand instead of through FileSystemScope, because a test here destroys and
        // recreates the file system in its body.
        CreateFileSystem();
    }
    void TearDown() override
    {
        // Before the hooks are cleared, since destroying the file system destroys a mounted
        // archive through them.
        DestroyFileSystem();
        SetPlayerDataArchiveHooks(nullptr);
    }

    TempFolder m_Temp;
    const PlayerDataArchiveHooks m_Hooks = {&FakeArchive::Create, &FakeArchive::MountArchive, &FakeArchive::Destroy};
};

TEST_F(PlayerDataArchiveTest, MountedArchiveMakesTheChainTheRoot)
{
    SetPlayerDataArchiveHooks(&m_Hooks);
    FileSystem& files = *GetFileSystem();
    std::string archivePath = m_Temp / "data.korva3d";
    files.MountPlayerDataArchive("/", archivePath.c_str());
    ASSERT_NE(files.GetPlayerDataArchive(), nullptr);
    EXPECT_STREQ(files.GetRootHandler()->Name(), "Chain");
    // With the chain as root, a lookup returns the chain itself; which member serves the file is
    // settled when it is opened.
    EXPECT_EQ(files.FindHandler("/any/path"), files.GetRootHandler());

    // The archive answers first for what it has; the device for the rest.
    {
        WriteFileBytes(m_Temp / "archive/inside", "12345");
        WriteFileBytes(m_Temp / "outside", "12");
        FileEntry inside((m_Temp / "archive/inside").c_str());
        FileEntry outside((m_Temp / "outside").c_str());
        EXPECT_EQ(inside.Size(), 5u);
        EXPECT_EQ(outside.Size(), 2u);
        FileAccessor fromArchive;
        ASSERT_TRUE(fromArchive.Open(inside, kFileOpenRead));
        // After opening, the entry names the handler that really opened the file, not the chain it
        // was found through.
        EXPECT_EQ(fromArchive.GetEntry().GetHandler(), files.GetPlayerDataArchive());
        FileAccessor fromDevice;
        ASSERT_TRUE(fromDevice.Open(outside, kFileOpenRead));
        EXPECT_EQ(fromDevice.GetEntry().GetHandler(), files.GetLocalHandler());
    }

    testing::internal::CaptureStdout();
    // A second mount prints a message and changes nothing, so a single archive is destroyed below.
    files.MountPlayerDataArchive("/", archivePath.c_str());
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Player data archive is already mounted!"), std::string::npos);

    DestroyFileSystem();
    EXPECT_EQ(FakeArchive::s_Destroyed, 1);
    // TearDown destroys the file system once more, so there has to be one again.
    CreateFileSystem();
}

TEST_F(PlayerDataArchiveTest, FailedOrMissingArchiveLeavesTheLocalRoot)
{
    FileSystem& files = *GetFileSystem();
    std::string archivePath = m_Temp / "data.korva3d";

    testing::internal::CaptureStdout();
    // No hooks are set yet, but the missing file ends the attempt before that matters. The first
    // row below has no hooks either and does print the failure, because its file exists.
    files.MountPlayerDataArchive("/", (m_Temp / "missing").c_str());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "a missing archive is not an error";

    struct Case
    {
        bool withHooks;
        bool mountSucceeds;
        int destroyed;
    };
    // Without hooks no archive is created, so none is destroyed. With hooks and a failing mount,
    // the archive already created has to be destroyed once.
    const Case cases[] = {{false, true, 0}, {true, false, 1}};
    for (const Case& c : cases)
    {
        SetPlayerDataArchiveHooks(c.withHooks ? &m_Hooks : nullptr);
        FakeArchive::s_MountSucceeds = c.mountSucceeds;
        FakeArchive::s_Destroyed = 0;
        testing::internal::CaptureStdout();
        files.MountPlayerDataArchive("/", archivePath.c_str());
        std::string output = testing::internal::GetCapturedStdout();
        EXPECT_NE(output.find("Failed to install Player data archive: " + archivePath + "!"), std::string::npos) << output;
        EXPECT_EQ(FakeArchive::s_Destroyed, c.destroyed);
        // After either failure the root is still the local handler, not a chain with a dead
        // member.
        EXPECT_EQ(files.GetRootHandler(), files.GetLocalHandler());
        EXPECT_EQ(files.GetPlayerDataArchive(), nullptr);
    }
}
} // namespace
