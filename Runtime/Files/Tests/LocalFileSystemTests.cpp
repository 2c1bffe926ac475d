#include "Runtime/Files/LocalFileSystem.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "Platform/Foundation/FileManager.h"
#include "Runtime/Files/FileEntry.h"
#include "Runtime/Files/FileSystem.h"
#include "tools/TestSupport/FilesTestSupport.h"

namespace
{
class LocalFileSystemTest : public ::testing::Test
{
protected:
    LocalFileSystemiPhone& Local() { return *GetFileSystem()->GetLocalHandler(); }
    std::string At(const std::string& name) const { return m_Temp / name; }

    FileSystemScope m_Scope;
    TempFolder m_Temp;
};

TEST(FileErrorMapping, ErrnoGivesTheCommonCodes)
{
    const std::pair<int, uint32_t> cases[] = {
        {0, kFileErrorNone},          {EPERM, kFileErrorAccessDenied}, {EACCES, kFileErrorAccessDenied},
        {ENOENT, kFileErrorNotFound}, {EXDEV, kFileErrorOtherHandler}, {ENOSPC, kFileErrorOther},
        {EISDIR, kFileErrorOther},
    };
    for (const auto& [error, code] : cases)
        EXPECT_EQ(FileErrorFromErrno(error), code) << error;
}

TEST_F(LocalFileSystemTest, OpenModesCreateTruncateKeepAndAppend)
{
    struct Case
    {
        uint32_t mode;
        const char* before;
        bool opens;
        const char* after;
    };
    const Case cases[] = {
        {kFileOpenRead, nullptr, false, nullptr},
        {kFileOpenWrite, "old-content", true, "xy"},
        {kFileOpenReadWrite, nullptr, true, "xy"},                // created when missing
        {kFileOpenReadWrite, "old-content", true, "xyd-content"}, // written from the start
        {kFileOpenAppend, "old", true, "oldxy"},
        {4, "old", false, "old"},
    };
    int index = 0;
    for (const Case& c : cases)
    {
        std::string path = At("open" + std::to_string(index++));
        if (c.before != nullptr)
            WriteFileBytes(path, c.before);
        {
            FileAccessor file;
            ASSERT_EQ(file.Open(path.c_str(), c.mode), c.opens) << "mode " << c.mode;
            if (c.opens)
            {
                uint64_t written = 0;
                EXPECT_TRUE(file.Write(2, "xy", &written));
                EXPECT_EQ(written, 2u);
            }
            else if (c.before == nullptr)
            {
                EXPECT_EQ(file.GetEntry().GetErrorCode(), kFileErrorNotFound);
            }
        }
        if (c.after != nullptr)
            EXPECT_EQ(ReadFileBytes(path), c.after) << "mode " << c.mode;
        else
            EXPECT_FALSE(PathExists(path));
    }
}

TEST_F(LocalFileSystemTest, ReadAtTheEndAndSeekOrigins)
{
    WriteFileBytes(At("f"), PatternBytes(100, 1));
    FileAccessor file;
    ASSERT_TRUE(file.Open(At("f").c_str(), kFileOpenRead));
    char buffer[200];
    uint64_t read = 7;

    ASSERT_TRUE(file.Seek(0, kFileSeekEnd));
    EXPECT_FALSE(file.Read(10, buffer, &read)) << "a read at the end reads nothing";
    EXPECT_EQ(read, 0u);
    EXPECT_EQ(file.GetEntry().GetErrorCode(), kFileErrorNone);
    EXPECT_TRUE(file.ReadAt(100, 10, buffer, &read)) << "a positioned read at the end is a short read";
    EXPECT_EQ(read, 0u);
    EXPECT_TRUE(file.ReadAt(95, 10, buffer, &read));
    EXPECT_EQ(read, 5u);

    struct Case
    {
        int64_t offset;
        int32_t origin;
        uint64_t position;
    };
    const Case cases[] = {
        {30, kFileSeekBegin, 30}, {5, kFileSeekCurrent, 35}, {-10, kFileSeekEnd, 90}, {4, 7, 4}, // an unknown origin counts from the start
    };
    for (const Case& c : cases)
    {
        EXPECT_TRUE(file.Seek(c.offset, c.origin));
        EXPECT_EQ(file.Position(), c.position) << "origin " << c.origin;
    }
    EXPECT_TRUE(file.Read(1, buffer, &read));
    EXPECT_EQ(buffer[0], PatternBytes(100, 1)[4]);
}

TEST_F(LocalFileSystemTest, SizeCountsBufferedWritesAndSetLengthTruncates)
{
    FileAccessor file;
    ASSERT_TRUE(file.Open(At("grow").c_str(), kFileOpenWrite));
    uint64_t written = 0;
    ASSERT_TRUE(file.Write(300, PatternBytes(300, 2).data(), &written));
    EXPECT_EQ(file.Size(), 300u);
    EXPECT_TRUE(file.SetLength(120));
    EXPECT_EQ(FileEntry(At("grow").c_str()).Size(), 120u);
    EXPECT_EQ(FileEntry(At("missing").c_str()).Size(), 0u);
}

TEST_F(LocalFileSystemTest, ParentPath)
{
    struct Case
    {
        const char* path;
        bool found;
        const char* parent;
    };
    const Case cases[] = {
        {"/", false, ""}, {"/a", true, ""}, {"/a/b/", true, "/a"}, {"a\\b\\\\", true, "a"}, {"plain", false, ""}, {"x/y/z", true, "x/y"},
    };
    for (const Case& c : cases)
    {
        FileString parent("untouched");
        EXPECT_EQ(Local().ParentPath(c.path, parent), c.found) << c.path;
        EXPECT_EQ(parent, FileString(c.found ? c.parent : "untouched")) << c.path;
    }
}

TEST_F(LocalFileSystemTest, QueriesOnFilesFoldersAndLinks)
{
    WriteFileBytes(At("file"), "x");
    MakeFolder(At("folder"));
    ASSERT_EQ(symlink(At("folder").c_str(), At("link").c_str()), 0);

    FileEntry file(At("file").c_str());
    FileEntry folder(At("folder").c_str());
    FileEntry link(At("link").c_str());
    FileEntry missing(At("missing").c_str());
    EXPECT_TRUE(file.Exists());
    EXPECT_FALSE(file.IsDirectory());
    EXPECT_TRUE(folder.IsExistingDirectory());
    EXPECT_TRUE(link.IsDirectory());
    EXPECT_TRUE(Local().IsSymLink(link));
    EXPECT_FALSE(Local().IsSymLink(folder));
    EXPECT_FALSE(missing.Exists());
    EXPECT_TRUE(Local().LastModified(missing).IsZero());

    struct stat status;
    ASSERT_EQ(stat(At("file").c_str(), &status), 0);
    EXPECT_EQ(Local().LastModified(file).ToSeconds(), static_cast<int64_t>(status.st_mtime));
    EXPECT_TRUE(Local().IsAccessible(file, 0));
    EXPECT_FALSE(Local().IsAccessible(file, 1));
    EXPECT_TRUE(Local().Touch(file));
    EXPECT_FALSE(Local().Touch(missing));

    FileEntry canonical;
    ASSERT_TRUE(Local().Canonicalize(link, canonical));
    char* resolved = realpath(At("folder").c_str(), nullptr);
    EXPECT_STREQ(canonical.Path(), resolved);
    free(resolved);
    EXPECT_FALSE(Local().Canonicalize(missing, canonical));
}

TEST_F(LocalFileSystemTest, CreateAsFileNeverTruncatesAnExistingFile)
{
    FileEntry fresh(At("fresh").c_str());
    EXPECT_TRUE(fresh.CreateAsFile());
    EXPECT_EQ(ReadFileBytes(At("fresh")), "");

    WriteFileBytes(At("existing"), "precious");
    FileEntry existing(At("existing").c_str());
    EXPECT_FALSE(existing.CreateAsFile());
    EXPECT_EQ(ReadFileBytes(At("existing")), "precious");

    FileEntry folder(At("dir").c_str());
    EXPECT_TRUE(folder.CreateAsDirectory());
    EXPECT_FALSE(folder.CreateAsDirectory());
    struct stat status;
    ASSERT_EQ(stat(At("dir").c_str(), &status), 0);
    EXPECT_TRUE(S_ISDIR(status.st_mode));
}

TEST_F(LocalFileSystemTest, ExclusiveLockIsSeenByOthersAndEndsWithItsStream)
{
    WriteFileBytes(At("locked"), "data");
    MakeFolder(At("tree"));
    MakeFolder(At("tree/sub"));
    WriteFileBytes(At("tree/sub/inner"), "data");
    FileEntry probe(At("locked").c_str());
    FileEntry tree(At("tree").c_str());
    EXPECT_FALSE(probe.IsLocked());
    EXPECT_FALSE(FileEntry(At("missing").c_str()).IsLocked());

    {
        FileEntry holder(At("locked").c_str());
        ASSERT_TRUE(holder.Lock(kFileLockExclusive, nullptr));
        EXPECT_TRUE(probe.IsLocked());
        FileEntry rival(At("locked").c_str());
        EXPECT_FALSE(rival.Lock(kFileLockExclusive, nullptr));
        EXPECT_EQ(rival.GetOpenFile(), nullptr) << "a failed lock closes what it opened";
        ASSERT_TRUE(holder.Lock(kFileLockRelease, nullptr));
        EXPECT_FALSE(probe.IsLocked());
        EXPECT_FALSE(holder.Lock(kFileLockRelease, nullptr)) << "nothing left to release";

        ASSERT_TRUE(holder.Lock(kFileLockExclusive, nullptr));
    }
    EXPECT_FALSE(probe.IsLocked()) << "an entry that goes away takes its lock with it";

    {
        FileAccessor accessor;
        FileEntry inner(At("tree/sub/inner").c_str());
        ASSERT_TRUE(inner.Lock(kFileLockExclusive, &accessor));
        EXPECT_EQ(inner.GetOpenFile(), nullptr);
        EXPECT_NE(accessor.GetEntry().GetOpenFile(), nullptr) << "the accessor holds the locked stream";
        EXPECT_TRUE(tree.IsLocked()) << "a folder is locked when anything inside it is";
    }
    EXPECT_FALSE(tree.IsLocked());
}

TEST_F(LocalFileSystemTest, DeleteGoesThroughEachChildsHandlerAndReportsTheResult)
{
    MakeFolder(At("tree"));
    MakeFolder(At("tree/mounted"));
    WriteFileBytes(At("tree/mounted/a"), "a");
    WriteFileBytes(At("tree/b"), "b");
    MakeFolder(At("outside"));
    WriteFileBytes(At("outside/kept"), "k");
    ASSERT_EQ(symlink(At("outside").c_str(), At("tree/link").c_str()), 0);

    FileEntry tree(At("tree").c_str());
    EXPECT_FALSE(tree.Delete(false)) << "a non-empty folder stays without recursion";

    PrefixLocalHandler mounted(At("tree/mounted"));
    ASSERT_TRUE(GetFileSystem()->Mount(&mounted));
    mounted.m_UndeletableName = "a";
    EXPECT_FALSE(tree.Delete(true)) << "a child that stays makes the delete fail";
    EXPECT_FALSE(Local().DeleteRecursive(tree));
    EXPECT_GT(mounted.m_Deletes.load(), 0) << "the child went through its own handler";
    EXPECT_TRUE(PathExists(At("tree/mounted/a")));

    mounted.m_UndeletableName.clear();
    EXPECT_TRUE(Local().DeleteRecursive(tree));
    EXPECT_FALSE(PathExists(At("tree")));
    EXPECT_EQ(ReadFileBytes(At("outside/kept")), "k") << "a link is removed, not followed";
    EXPECT_TRUE(GetFileSystem()->Unmount(&mounted));
    EXPECT_FALSE(GetFileSystem()->Delete(At("tree").c_str(), true));
}

// Builds a tree of every kind the filters tell apart.
void MakeFilterTree(const std::string& root)
{
    for (const char* folder : {"dir", "dir/sub", ".hiddendir", ".hiddendir/in", "CVS", "cvsdir", "dir/x.tmp"})
        MakeFolder(root + "/" + folder);
    for (const char* file : {"plain", ".hidden", "cvs", "Cvs", "cvsfile", "backup~", "notes.TMP", "keep.tmpx", "dir/inner", "dir/.dot",
                             "dir/sub/deep.tmp", ".hiddendir/in/x", "CVS/entries", "cvsdir/y", "dir/x.tmp/z"})
        WriteFileBytes(root + "/" + file, "x");
    symlink((root + "/dir").c_str(), (root + "/dirlink").c_str());
    symlink((root + "/nowhere").c_str(), (root + "/broken").c_str());
}

std::set<std::string> RunFind(const std::string& root, bool recursive, const char* drop)
{
    // The root is our own mkdtemp path: no quotes inside it.
    std::string command = "find '" + root + "' -mindepth 1" + (recursive ? "" : " -maxdepth 1");
    if (drop[0] != '\0')
        command += " \\( " + std::string(drop) + " \\) -prune -o";
    command += " -print";
    std::set<std::string> paths;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return paths;
    char line[4096];
    while (fgets(line, sizeof(line), pipe) != nullptr)
    {
        std::string path(line);
        if (!path.empty() && path.back() == '\n')
            path.pop_back();
        paths.insert(path);
    }
    pclose(pipe);
    return paths;
}

TEST_F(LocalFileSystemTest, EnumerationFiltersAgreeWithFind)
{
    MakeFilterTree(m_Temp.Path());
    // find's form of what each filter drops; "-xtype d" follows a link as our status query does.
    const char* hidden = "-name '.*'";
    struct Case
    {
        uint32_t filter;
        std::string drop;
    };
    const Case cases[] = {
        {0, ""},
        {kFileSkipHiddenFiles, std::string(hidden) + " ! -xtype d"},
        {kFileSkipHiddenDirectories, std::string(hidden) + " -xtype d"},
        {kFileSkipPlainFiles, std::string("! ") + hidden + " ! -xtype d"},
        {kFileSkipPlainDirectories, std::string("! ") + hidden + " -xtype d"},
        {kFileSkipIgnoredNames, std::string(hidden) + " -o -iname cvs -o -name '*~'"},
        {kFileSkipTempFiles, "! -xtype d -iname '*.tmp'"},
        {kFileSkipHiddenFiles | kFileSkipTempFiles, std::string(hidden) + " ! -xtype d -o ! -xtype d -iname '*.tmp'"},
        {kFileSkipHiddenDirectories | kFileSkipPlainFiles, std::string(hidden) + " -xtype d -o ! " + hidden + " ! -xtype d"},
    };
    for (const Case& c : cases)
    {
        for (bool recursive : {false, true})
        {
            FileEntryInfoList list;
            ASSERT_TRUE(GetFileSystem()->Enumerate(m_Temp.Path().c_str(), list, recursive, c.filter));
            std::set<std::string> listed;
            for (const FileEntryInfo& info : list)
                EXPECT_TRUE(listed.insert(info.m_Path).second) << "listed twice: " << info.m_Path;
            EXPECT_EQ(listed, RunFind(m_Temp.Path(), recursive, c.drop.c_str()))
                << "filter " << c.filter << (recursive ? " recursive" : "");
        }
    }
}

TEST_F(LocalFileSystemTest, EnumerationRecordsKindsAndPutsFoldersFirst)
{
    MakeFilterTree(m_Temp.Path());
    FileEntryInfoList list;
    ASSERT_TRUE(GetFileSystem()->Enumerate((m_Temp.Path() + "/").c_str(), list, true, 0));
    std::map<std::string, size_t> order;
    for (size_t i = 0; i < list.size(); ++i)
        order[list[i].m_Path] = i;

    struct Case
    {
        const char* name;
        bool directory;
        bool link;
        bool hidden;
    };
    const Case cases[] = {
        {"dir", true, false, false},    {".hidden", false, false, true},  {"dirlink", true, true, false},
        {"broken", false, true, false}, {"dir/.dot", false, false, true}, {".hiddendir", true, false, true},
    };
    for (const Case& c : cases)
    {
        std::string path = At(c.name);
        ASSERT_EQ(order.count(path), 1u) << path << " (a trailing slash of the folder is not doubled)";
        const FileEntryInfo& info = list[order[path]];
        EXPECT_EQ(info.m_IsDirectory != 0, c.directory) << c.name;
        EXPECT_EQ(info.m_IsSymLink != 0, c.link) << c.name;
        EXPECT_EQ(info.m_IsHidden != 0, c.hidden) << c.name;
        EXPECT_EQ(info.m_LastModified.IsZero(), std::string(c.name) == "broken") << c.name;
    }
    EXPECT_LT(order[At("dir")], order[At("dir/sub")]);
    EXPECT_LT(order[At("dir/sub")], order[At("dir/sub/deep.tmp")]);
    EXPECT_EQ(order.count(At("dirlink/inner")), 0u) << "a link to a folder is not entered";

    EXPECT_FALSE(GetFileSystem()->Enumerate(At("missing").c_str(), list, false, 0));
}

TEST_F(LocalFileSystemTest, BackupExclusionFollowsBitsOneAndEight)
{
    WriteFileBytes(At("f"), "x");
    FileEntry file(At("f").c_str());
    struct Case
    {
        uint32_t mask;
        uint32_t value;
        bool excludedAfter;
    };
    // Applied in order, each on the state the previous one left.
    const Case cases[] = {
        {3, 3, true},  {1, 0, true},                 // clearing bit 1 alone leaves the exclusion
        {8, 0, false}, {10, 10, true}, {2, 0, true}, // other bits are ignored
        {9, 0, false}, {4, 4, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_TRUE(file.SetFlags(c.mask, c.value));
        EXPECT_EQ(FileManager::IsExcludedFromBackup(At("f").c_str()), c.excludedAfter) << c.mask << "/" << c.value;
    }
    FileEntry missing(At("missing").c_str());
    EXPECT_FALSE(missing.SetFlags(3, 3));
    EXPECT_TRUE(missing.SetFlags(1, 0));

    LocalFileSystemPosix plain;
    EXPECT_TRUE(plain.SetFlags(missing, 3, 3)) << "the plain POSIX handler keeps no attributes";
}

TEST_F(LocalFileSystemTest, AvailableDiskSpace)
{
    uint64_t bytes = 0;
    EXPECT_TRUE(GetFileSystem()->GetAvailableDiskSpace(m_Temp.Path().c_str(), &bytes));
    EXPECT_GT(bytes, 0u);

    std::string missing = At("missing");
    testing::internal::CaptureStdout();
    EXPECT_FALSE(GetFileSystem()->GetAvailableDiskSpace(missing.c_str(), &bytes));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "statvfs failed with errno=2; path was " + missing + "\n");
}

TEST_F(LocalFileSystemTest, ApplicationFoldersOfTheDevice)
{
    FileManager::SetFolderPath(FileManager::Folder::Bundle, At("App.app").c_str());
    FileManager::SetFolderPath(FileManager::Folder::Library, At("Library").c_str());
    FileManager::SetFolderPath(FileManager::Folder::Caches, At("Library/Caches").c_str());

    EXPECT_EQ(Local().GetApplicationPath(), FileString(At("App.app").c_str()));
    EXPECT_EQ(Local().GetApplicationFolder(), FileString(At("App.app").c_str()));
    EXPECT_EQ(Local().GetDataFolder(), FileString(At("App.app/Data").c_str()));
    EXPECT_EQ(Local().GetManagedFolder(), FileString(At("App.app/Data/Managed").c_str()));
    EXPECT_EQ(Local().GetUserDataFolder(), FileString(At("Library").c_str()));
    EXPECT_EQ(Local().GetCachesFolder(), FileString(At("Library/Caches").c_str()));
    EXPECT_TRUE(PathExists(At("Library/Caches")));
    EXPECT_EQ(Local().GetLastErrorText(), FileString());
    EXPECT_STREQ(Local().Name(), "Local");

    for (FileManager::Folder folder : {FileManager::Folder::Bundle, FileManager::Folder::Library, FileManager::Folder::Caches})
        FileManager::SetFolderPath(folder, nullptr);
}

TEST_F(LocalFileSystemTest, PosixFoldersLiveUnderHome)
{
    const char* savedHome = getenv("HOME");
    std::string home = savedHome != nullptr ? savedHome : "";
    setenv("HOME", m_Temp.Path().c_str(), 1);

    LocalFileSystemPosix posix;
    std::string config = At(".config/korva");
    testing::internal::CaptureStdout();
    EXPECT_EQ(posix.GetUserConfigFolder(), FileString(config.c_str()));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Creating user config folder: " + config + "\n");
    struct stat status;
    ASSERT_EQ(stat(config.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);

    EXPECT_EQ(posix.GetCachesFolder(), FileString((config + "/Caches").c_str()));
    EXPECT_TRUE(PathExists(config + "/Caches"));
    EXPECT_EQ(posix.GetApplicationPath(), FileString());
    EXPECT_EQ(posix.GetDataFolder(), FileString("Data"));

    unsetenv("HOME");
    EXPECT_EQ(posix.GetUserConfigFolder(), FileString());
    if (savedHome != nullptr)
        setenv("HOME", home.c_str(), 1);
}
} // namespace
