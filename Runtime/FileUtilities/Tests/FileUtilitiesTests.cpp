/*
 * Runs the file and directory helpers against real files in a temporary folder. The fixture mounts
 * a FaultyHandler for that folder, which passes calls on to the local file system, counts or
 * records some of them, and fails opens, closes or directory creations when a test sets a flag.
 * Retry pauses go to a recording function instead of being slept, and a LogCapture holds the
 * messages the tests check. One test does without the fixture, because it needs relative paths and
 * the process's own directory.
 */
#include "Runtime/FileUtilities/FileUtilities.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "Runtime/FileUtilities/File.h"
#include "Runtime/FileUtilities/Internal/FileRetry.h"
#include "Runtime/Files/FileEntry.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/LocalFileSystem.h"
#include "tools/TestSupport/FilesTestSupport.h"
#include "tools/TestSupport/LogCapture.h"

namespace
{
// A local handler for the paths below a prefix, with faults to inject and a record
// of what it was asked to do.
class FaultyHandler : public LocalFileSystemiPhone
{
public:
    explicit FaultyHandler(std::string prefix) : m_Prefix(std::move(prefix)) {}

    // A plain byte comparison with the temporary folder's path decides which paths this handler
    // takes.
    bool AcceptsPath(const char* path) override { return strncmp(path, m_Prefix.c_str(), m_Prefix.size()) == 0; }
    bool Open(FileEntry& entry, uint32_t mode, uint32_t flags) override
    {
        // Counted before the fault is looked at, so refused attempts are included; the retry test
        // depends on that.
        ++m_Opens;
        return !m_FailOpen && LocalFileSystemiPhone::Open(entry, mode, flags);
    }
    bool Close(FileEntry& entry) override
    {
        // The real close runs first and only its answer is changed, so an injected failure does
        // not leave the underlying file open.
        const bool closed = LocalFileSystemiPhone::Close(entry);
        return closed && !m_FailClose;
    }
    bool CreateAsDirectory(FileEntry& entry) override
    {
        // Recorded before the outcome is known, so a refused creation is listed as well.
        m_CreatedDirectories.push_back(entry.Path());
        return !m_FailCreate && LocalFileSystemiPhone::CreateAsDirectory(entry);
    }

    bool m_FailOpen = false;
    bool m_FailClose = false;
    bool m_FailCreate = false;
    int m_Opens = 0;
    std::vector<std::string> m_CreatedDirectories;

private:
    std::string m_Prefix;
};

// At file level because the sleep hook is a plain function pointer and cannot carry a fixture with
// it.
std::vector<double> s_Sleeps;
void RecordSleep(double seconds)
{
    s_Sleeps.push_back(seconds);
}

// The order of the members matters. m_Scope comes first, so the file system exists before the
// constructor mounts the handler and is destroyed after the destructor has unmounted it. m_Temp
// precedes m_Handler, which takes its prefix from the folder's path.
class FileUtilitiesTest : public ::testing::Test
{
protected:
    FileUtilitiesTest() : m_Handler(m_Temp.Path())
    {
        GetFileSystem()->Mount(&m_Handler);
        // The vector outlives each fixture, so pauses recorded by an earlier test are dropped
        // here.
        s_Sleeps.clear();
        FileUtilitiesInternal::SetRetrySleepFunction(&RecordSleep);
    }
    ~FileUtilitiesTest() override
    {
        // The hook is shared by the whole process, so it is put back before another test can run
        // with it.
        FileUtilitiesInternal::SetRetrySleepFunction(nullptr);
        GetFileSystem()->Unmount(&m_Handler);
    }

    std::string P(const std::string& name) const { return m_Temp / name; }

    FileSystemScope m_Scope;
    TempFolder m_Temp;
    FaultyHandler m_Handler;
    LogCapture m_Log;
};

TEST_F(FileUtilitiesTest, FileReadsWritesAndKeepsItsPosition)
{
    File file;
    EXPECT_FALSE(file.IsOpen());
    // f.bin does not exist yet, so this open has to create it.
    ASSERT_TRUE(file.Open(P("f.bin").c_str(), 1));
    EXPECT_TRUE(file.IsOpen());
    EXPECT_TRUE(file.Write("hello ", 6));
    EXPECT_TRUE(file.Write("world", 5));
    EXPECT_EQ(file.GetPosition(), 11u);
    EXPECT_TRUE(file.Close());
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.GetPosition(), 11u) << "the position survives the close";

    ASSERT_TRUE(file.Open(P("f.bin").c_str(), 0));
    EXPECT_EQ(file.GetPosition(), 0u);
    EXPECT_EQ(file.GetFileLength(), 11u);
    char buffer[16] = {};
    EXPECT_EQ(file.Read(buffer, 5), 5u);
    EXPECT_EQ(std::string(buffer, 5), "hello");
    // This overload takes the position first. 16 bytes are asked for at 6 in a file of 11, so 5
    // come back and the position moves to 6 + 5 = 11.
    EXPECT_EQ(file.Read(6, buffer, 16), 5u) << "a positioned read stops at the end";
    EXPECT_EQ(std::string(buffer, 5), "world");
    EXPECT_EQ(file.GetPosition(), 11u);
    EXPECT_EQ(file.Read(buffer, 4), 0u);

    // The object still has f.bin open here. The failed open must leave it closed, not attached to
    // the earlier file, and reads from it then give 0 bytes.
    EXPECT_FALSE(file.Open(P("missing").c_str(), 0));
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.Read(buffer, 4), 0u);
    EXPECT_TRUE(m_Log.Entries().empty());
}

TEST_F(FileUtilitiesTest, LockIsSeenByOthers)
{
    WriteFileBytes(P("locked"), "x");
    File file;
    ASSERT_TRUE(file.Open(P("locked").c_str(), 0));
    // Being open is not enough to count as locked; the answer changes only once Lock has been
    // called.
    EXPECT_FALSE(IsFileLocked(P("locked").c_str()));
    ASSERT_TRUE(file.Lock(kFileLockExclusive));
    EXPECT_TRUE(IsFileLocked(P("locked").c_str()));
    EXPECT_TRUE(file.Lock(kFileLockRelease));
    EXPECT_FALSE(IsFileLocked(P("locked").c_str()));
    // Reading the first byte shows that locking, releasing and the IsFileLocked queries did not
    // move the stream's position.
    char c = 0;
    EXPECT_EQ(file.Read(&c, 1), 1u) << "the accessor's stream is untouched";
    EXPECT_EQ(c, 'x');
}

TEST_F(FileUtilitiesTest, OpenRetriesOnlyWhenAsked)
{
    // The file exists, so the injected fault is the only reason for the opens to fail.
    WriteFileBytes(P("f"), "x");
    m_Handler.m_FailOpen = true;
    struct Case
    {
        uint32_t flags;
        int attempts;
        size_t sleeps;
    };
    // Pauses fall between attempts and none follows the last, so 5 attempts make 4 pauses.
    const Case cases[] = {{0, 1, 0}, {File::kRetryOpen, 5, 4}};
    for (const Case& c : cases)
    {
        // Both counters start afresh for each row, or the second would include the first one's
        // attempt.
        m_Handler.m_Opens = 0;
        s_Sleeps.clear();
        File file;
        EXPECT_FALSE(file.Open(P("f").c_str(), 0, c.flags));
        EXPECT_FALSE(file.IsOpen());
        EXPECT_EQ(m_Handler.m_Opens, c.attempts) << c.flags;
        ASSERT_EQ(s_Sleeps.size(), c.sleeps) << c.flags;
        for (double seconds : s_Sleeps)
            EXPECT_DOUBLE_EQ(seconds, 0.2);
    }
}

TEST_F(FileUtilitiesTest, FailedCloseIsLoggedAndStillReleases)
{
    File file;
    ASSERT_TRUE(file.Open(P("c").c_str(), 1));
    // Set after the open, so only the close is affected.
    m_Handler.m_FailClose = true;
    EXPECT_FALSE(file.Close());
    EXPECT_FALSE(file.IsOpen());
    ASSERT_EQ(m_Log.Entries().size(), 1u);
    EXPECT_EQ(m_Log.Entries()[0].message, "Closing file " + P("c"));
    EXPECT_EQ(m_Log.Entries()[0].type, kLogTypeError);
    // The handler would still refuse a close at this point, so success shows that a closed File no
    // longer asks it.
    EXPECT_TRUE(file.Close()) << "closing a closed file succeeds quietly";
}

TEST_F(FileUtilitiesTest, WholeFileHelpers)
{
    const std::string bytes = PatternBytes(5000, 1);
    EXPECT_TRUE(WriteBytesToFile(bytes.data(), bytes.size(), P("w").c_str()));
    EXPECT_EQ(ReadFileBytes(P("w")), bytes);
    EXPECT_EQ(GetFileLength(P("w").c_str()), 5000u);

    EngineString text("untouched");
    EXPECT_TRUE(ReadStringFromFile(&text, P("w").c_str()));
    // Built from data and size, so a NUL among the bytes could not shorten the comparison.
    EXPECT_EQ(std::string(text.data(), text.size()), bytes);

    WriteFileBytes(P("empty"), "");
    // Given some text first, so that finding it empty afterwards proves the read replaced it.
    text = "x";
    EXPECT_TRUE(ReadStringFromFile(&text, P("empty").c_str()));
    EXPECT_TRUE(text.empty());

    text = "untouched";
    EXPECT_FALSE(ReadStringFromFile(&text, P("missing").c_str()));
    EXPECT_EQ(std::string(text.c_str()), "untouched");

    char part[10];
    // 4990 + 10 is exactly the file's 5000 bytes. The next read, from 4995, finds only 5 of its 10
    // bytes and has to fail.
    EXPECT_TRUE(ReadBytesFromFile(P("w").c_str(), part, 4990, 10));
    EXPECT_EQ(std::string(part, 10), bytes.substr(4990));
    EXPECT_FALSE(ReadBytesFromFile(P("w").c_str(), part, 4995, 10)) << "a short read fails";
    EXPECT_FALSE(ReadBytesFromFile(P("missing").c_str(), part, 0, 1));

    // The data reaches the disk at the close; a failed close is a failed write.
    m_Handler.m_FailClose = true;
    EXPECT_FALSE(WriteBytesToFile("abc", 3, P("w2").c_str()));
    // Cleared again, so the next failure can come only from the missing folders.
    m_Handler.m_FailClose = false;
    EXPECT_FALSE(WriteBytesToFile("abc", 3, (m_Temp / "no/such/folder/f").c_str()));
}

TEST_F(FileUtilitiesTest, ExistenceQueriesAndEnsure)
{
    WriteFileBytes(P("file"), "1");
    ASSERT_TRUE(CreateDirectory(P("dir").c_str()));
    struct Case
    {
        std::string path;
        bool exists;
        bool directory;
        bool file;
    };
    // The columns are path, exists, directory, file. The last two are never both true, and the
    // empty path is false in all three.
    const Case cases[] = {
        {P("file"), true, false, true},
        {P("dir"), true, true, false},
        {P("none"), false, false, false},
        {"", false, false, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(PathExists(c.path.c_str()), c.exists) << c.path;
        EXPECT_EQ(IsDirectoryCreated(c.path.c_str()), c.directory) << c.path;
        EXPECT_EQ(IsFileCreated(c.path.c_str()), c.file) << c.path;
    }

    EXPECT_TRUE(EnsureDirectoryExists(P("dir").c_str()));
    // A file occupies the path, so no directory can be ensured there.
    EXPECT_FALSE(EnsureDirectoryExists(P("file").c_str()));
    EXPECT_TRUE(EnsureDirectoryExists(P("dir2").c_str()));
    EXPECT_TRUE(PosixIsDirectory(P("dir2")));
    EXPECT_TRUE(EnsureFileExists(P("file").c_str()));
    EXPECT_EQ(ReadFileBytes(P("file")), "1") << "an existing file is not truncated";
    EXPECT_FALSE(EnsureFileExists(P("dir").c_str()));
    EXPECT_TRUE(EnsureFileExists(P("new").c_str()));
    EXPECT_EQ(ReadFileBytes(P("new")), "");

    // Puts something inside the directory, so the delete below has to be a recursive one.
    WriteFileBytes(P("dir/inner"), "x");
    EXPECT_FALSE(DeletePathIfExists(P("none").c_str(), true));
    EXPECT_TRUE(DeletePathIfExists(P("dir").c_str(), true));
    EXPECT_FALSE(PathExists(P("dir").c_str()));
    EXPECT_TRUE(DeleteFileOrDirectory(P("dir2").c_str()));
    EXPECT_FALSE(PathExists(P("dir2").c_str()));
}

TEST_F(FileUtilitiesTest, CreateDirectoryReportsFailureOnTheConsole)
{
    WriteFileBytes(P("file"), "1");
    EXPECT_FALSE(CreateDirectory(P("file").c_str())) << "exists as something else";
    // A path taken by a file gives false without a message; only an attempted creation that fails
    // is printed.
    EXPECT_TRUE(m_Log.ConsoleLines().empty());

    m_Handler.m_FailCreate = true;
    EXPECT_FALSE(CreateDirectory(P("d").c_str()));
    const std::vector<std::string> console = m_Log.ConsoleLines();
    ASSERT_EQ(console.size(), 1u);
    // The current directory prints as empty because the scope set it so, and no error text follows
    // 'failed:' for the injected fault.
    EXPECT_EQ(console[0], "CreateDirectory '" + P("d") + "' failed:  (current dir: )\n");
}

TEST_F(FileUtilitiesTest, CreateDirectoryRecursiveMakesOutermostFirst)
{
    EXPECT_TRUE(CreateDirectoryRecursive(P("a/b/c").c_str()));
    // The temporary folder itself is absent from the list, because it already existed and only
    // missing levels are created.
    EXPECT_EQ(m_Handler.m_CreatedDirectories, (std::vector<std::string>{P("a"), P("a/b"), P("a/b/c")}));
    EXPECT_TRUE(PosixIsDirectory(P("a/b/c")));
    EXPECT_TRUE(CreateDirectoryRecursive(P("a/b/c").c_str()));
    EXPECT_EQ(m_Handler.m_CreatedDirectories.size(), 3u) << "nothing more to make";

    WriteFileBytes(P("a/file"), "x");
    EXPECT_FALSE(CreateDirectoryRecursive(P("a/file").c_str()));
    // Here the obstacle is a parent that is a file, whereas in the line before it was the last
    // component.
    EXPECT_FALSE(CreateDirectoryRecursive(P("a/file/below").c_str()));
    m_Handler.m_FailCreate = true;
    EXPECT_FALSE(CreateDirectoryRecursive(P("x/y").c_str()));
    // 'x' was refused, so 'x/y' must not have been tried after it.
    EXPECT_EQ(m_Handler.m_CreatedDirectories.back(), P("x")) << "stops at the first failure";
}

// With an empty current directory, relative paths go to the process's directory;
// the outermost component's parent is the empty text.
TEST(FileUtilitiesRelative, CreateDirectoryRecursiveUnderAnEmptyCurrentDirectory)
{
    FileSystemScope scope;
    TempFolder temp;
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof(previous)), nullptr);
    ASSERT_EQ(chdir(temp.Path().c_str()), 0);

    // Results are kept and checked after the directory is restored. An ASSERT between the two
    // chdir calls could return early and leave later tests running in the temporary folder.
    const bool made = CreateDirectoryRecursive("a/b/c");
    const bool madeAgain = CreateDirectoryRecursive("a/b/c");
    EXPECT_EQ(chdir(previous), 0);
    EXPECT_TRUE(made);
    EXPECT_TRUE(madeAgain);
    EXPECT_TRUE(PosixIsDirectory(temp / "a/b/c"));
}

TEST_F(FileUtilitiesTest, FolderContentsInEachForm)
{
    ASSERT_TRUE(CreateDirectory(P("list").c_str()));
    WriteFileBytes(P("list/one"), "1");
    WriteFileBytes(P("list/.hidden"), "2");
    ASSERT_TRUE(CreateDirectory(P("list/sub").c_str()));
    // Lies one level too deep and must not appear in any listing, since only direct children are
    // inserted.
    WriteFileBytes(P("list/sub/deep"), "3");

    struct Case
    {
        int32_t form;
        uint32_t filter;
        const char* prefix;
        std::vector<std::string> expected;
    };
    // Expected names are in byte order, '.' before 'o' before 's', because PathSet is sorted. A
    // prefix that does not match leaves the full path, and an unknown form such as 7 inserts
    // nothing although the listing still succeeds.
    const Case cases[] = {
        {kFolderContentsFullPath, 0, "", {P("list/.hidden"), P("list/one"), P("list/sub")}},
        {kFolderContentsFullPath, kFileSkipHiddenFiles, "", {P("list/one"), P("list/sub")}},
        {kFolderContentsRelativeToPrefix, 0, m_Temp.Path().c_str(), {"list/.hidden", "list/one", "list/sub"}},
        {kFolderContentsRelativeToPrefix, 0, "/not/a/prefix", {P("list/.hidden"), P("list/one"), P("list/sub")}},
        {kFolderContentsRelativeToCurrentDirectory, 0, "", {".hidden", "one", "sub"}},
        {7, 0, "", {}},
    };
    // Makes the listed folder the current one, so the form relative to it yields bare names.
    SetCurrentDirectory(P("list").c_str());
    for (const Case& c : cases)
    {
        PathSet contents;
        EXPECT_TRUE(GetFolderContents(P("list").c_str(), c.filter, contents, c.form, c.prefix));
        std::vector<std::string> got;
        for (const EngineString& path : contents)
            got.push_back(path.c_str());
        EXPECT_EQ(got, c.expected) << "form " << c.form << " filter " << c.filter;
    }
    ResetCurrentDirectory();
    EXPECT_TRUE(GetCurrentWorkingDirectory().empty());

    PathSet contents;
    EXPECT_FALSE(GetFolderContentsAtPath(P("missing").c_str(), contents, kFolderContentsFullPath)) << "the listing's own answer";
    EXPECT_TRUE(contents.empty());
}

TEST_F(FileUtilitiesTest, TemporaryCacheDirectory)
{
    const std::string base = P("cache-");
    const EngineString made = CreateTemporaryCacheDirectory(base.c_str(), 3);
    // The GUID's text adds 32 characters to the base.
    ASSERT_EQ(made.size(), base.size() + 32);
    EXPECT_EQ(std::string(made.c_str()).substr(0, base.size()), base);
    EXPECT_TRUE(PosixIsDirectory(made.c_str()));
    EXPECT_TRUE(m_Log.Entries().empty());

    m_Handler.m_FailCreate = true;
    EXPECT_TRUE(CreateTemporaryCacheDirectory(base.c_str(), 3).empty());
    // Each of the 3 attempts logs once. The text searched for stops at the base, because the GUID
    // after it differs every time.
    EXPECT_EQ(m_Log.Count("Failed to create temporary cache directory '" + base), 3);
    for (const LogCapture::Entry& entry : m_Log.Entries())
        EXPECT_EQ(entry.type, kLogTypeWarning);
}
} // namespace
