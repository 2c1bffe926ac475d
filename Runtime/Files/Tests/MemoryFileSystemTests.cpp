#include "Runtime/Files/MemoryFileSystem.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

#include "Runtime/Files/FileEntry.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/MemoryFile.h"
#include "tools/TestSupport/FilesTestSupport.h"

namespace
{
class MemoryFileSystemTest : public ::testing::Test
{
protected:
    void SetUp() override { m_Memory = Files().AcquireMemoryFileSystem(); }
    void TearDown() override { Files().ReleaseMemoryFileSystem(); }

    static FileSystem& Files() { return *GetFileSystem(); }

    static bool WriteFile(const char* path, const std::string& bytes, uint32_t mode = kFileOpenWrite)
    {
        FileAccessor writer;
        uint64_t written = 0;
        return writer.Open(path, mode) && writer.Write(bytes.size(), bytes.data(), &written) && written == bytes.size() && writer.Close();
    }

    // The file's bytes, or "<unopened>" when it cannot be opened for reading.
    static std::string ReadFile(const char* path)
    {
        FileAccessor reader;
        if (!reader.Open(path, kFileOpenRead))
            return "<unopened>";
        return ReadRest(reader);
    }

    static std::string ReadRest(FileAccessor& reader)
    {
        std::string bytes(static_cast<size_t>(reader.Size()), '\0');
        uint64_t count = 0;
        if (!reader.ReadAt(0, bytes.size(), bytes.data(), &count))
            return "<unread>";
        bytes.resize(static_cast<size_t>(count));
        return bytes;
    }

    static std::vector<std::string> List(const char* path, bool recursive, uint32_t filter = 0)
    {
        FileEntryInfoList list;
        std::vector<std::string> paths;
        if (!Files().Enumerate(path, list, recursive, filter))
            return {"<failed>"};
        for (const FileEntryInfo& info : list)
            paths.push_back(std::string(info.m_Path) + (info.m_IsDirectory ? "/" : ""));
        return paths;
    }

    FileSystemScope m_Scope;
    FileSystemHandler* m_Memory = nullptr;
};

// The memory-files round trip: written in pieces, copied without copying bytes,
// changed on one side, moved to the device as a tree, and gone from memory.
TEST_F(MemoryFileSystemTest, WriteCopyChangeAndMoveToTheDevice)
{
    ASSERT_NE(m_Memory, nullptr);
    EXPECT_EQ(Files().FindHandler("mem:/x"), m_Memory);
    TempFolder temp;

    FileEntry directory("mem:/Dir");
    ASSERT_TRUE(directory.CreateAsDirectory());

    const std::string bytes = PatternBytes(1 << 20, 21);
    {
        FileAccessor writer;
        ASSERT_TRUE(writer.Open("mem:/Dir/A", kFileOpenWrite));
        std::mt19937 random(1234);
        size_t at = 0;
        while (at < bytes.size())
        {
            size_t piece = std::min<size_t>(std::uniform_int_distribution<size_t>(1, 9000)(random), bytes.size() - at);
            uint64_t written = 0;
            ASSERT_TRUE(writer.Write(piece, bytes.data() + at, &written));
            ASSERT_EQ(written, piece);
            at += piece;
        }
        ASSERT_TRUE(writer.Close());
    }

    FileEntry a("mem:/Dir/A");
    FileEntry b("mem:/dir/B");
    ASSERT_TRUE(Files().CopyFileOrDirectory(a, b, 0));
    {
        FileAccessor readA;
        FileAccessor readB;
        ASSERT_TRUE(readA.Open(a, kFileOpenRead));
        ASSERT_TRUE(readB.Open(b, kFileOpenRead));
        EXPECT_EQ(static_cast<MemoryFile*>(readA.GetEntry().GetOpenFile())->GetContent(),
                  static_cast<MemoryFile*>(readB.GetEntry().GetOpenFile())->GetContent());
    }

    const std::string kibibyte = PatternBytes(1024, 22);
    ASSERT_TRUE(WriteFile("mem:/dir/B", kibibyte, kFileOpenReadWrite));
    const std::string changed = kibibyte + bytes.substr(1024);
    EXPECT_EQ(ReadFile("mem:/Dir/A"), bytes);
    EXPECT_EQ(ReadFile("mem:/DIR/b"), changed);

    EXPECT_EQ(List("mem:/dir", false), (std::vector<std::string>{"mem:/Dir/A", "mem:/dir/B"}));

    FileEntry target((temp / "Dir").c_str());
    ASSERT_TRUE(Files().MoveFileOrDirectory(directory, target, 0));
    EXPECT_EQ(ReadFileBytes(temp / "Dir/A"), bytes);
    EXPECT_EQ(ReadFileBytes(temp / "Dir/B"), changed);
    EXPECT_FALSE(FileEntry("mem:/Dir").Exists());
    EXPECT_FALSE(FileEntry("mem:/Dir/A").Exists());
    EXPECT_EQ(List("mem:/", true), std::vector<std::string>{});

    Files().ReleaseMemoryFileSystem();
    EXPECT_EQ(Files().FindHandler("mem:/x"), Files().GetRootHandler());
    m_Memory = Files().AcquireMemoryFileSystem();
}

// Found by fuzzing: the root copied into a folder below it (named in another
// letter case) followed its own output until the paths ran out.
TEST_F(MemoryFileSystemTest, TheRootCopiedBelowItselfIsCopiedAsItWas)
{
    ASSERT_TRUE(FileEntry("mem:/Dir").CreateAsDirectory());
    ASSERT_TRUE(WriteFile("mem:/Dir/a", "x"));
    ASSERT_TRUE(WriteFile("mem:/top", "y"));
    FileEntry root("mem:/");
    FileEntry below("mem:/dir/B");
    ASSERT_TRUE(Files().CopyFileOrDirectory(root, below, kFileCopyReplace));
    EXPECT_EQ(ReadFile("mem:/Dir/B/Dir/a"), "x");
    EXPECT_EQ(ReadFile("mem:/Dir/B/top"), "y");
    EXPECT_FALSE(FileEntry("mem:/Dir/B/Dir/B").Exists());
    FileEntryInfoList all;
    ASSERT_TRUE(Files().Enumerate("mem:/", all, true, 0));
    EXPECT_EQ(all.size(), 7u);
}

// Names ignore letter case here: a copy over its own source spelled in
// another case is refused and loses nothing.
TEST_F(MemoryFileSystemTest, ACopyOverItsOwnSourceInAnotherCaseIsRefused)
{
    ASSERT_TRUE(FileEntry("mem:/Dir").CreateAsDirectory());
    ASSERT_TRUE(FileEntry("mem:/Dir/Sub").CreateAsDirectory());
    ASSERT_TRUE(WriteFile("mem:/Dir/a", "x"));
    ASSERT_TRUE(WriteFile("mem:/Dir/Sub/a", "y"));
    const struct
    {
        const char* from;
        const char* to;
        uint32_t flags;
    } rows[] = {
        {"mem:/Dir/a", "mem:/DIR/A", kFileCopyReplace},
        {"mem:/Dir", "mem:/dir", kFileCopyReplace},
        {"mem:/Dir/Sub", "mem:/dir", kFileCopyReplace},
        // "a" would replace "Sub/a" before it is read.
        {"mem:/Dir", "mem:/dir/sub", 0},
        // The target is one of the source's files.
        {"mem:/Dir", "mem:/dir/A", kFileCopyReplace},
    };
    for (const auto& row : rows)
    {
        FileEntry source(row.from);
        FileEntry target(row.to);
        EXPECT_FALSE(Files().CopyFileOrDirectory(source, target, row.flags)) << row.from << " -> " << row.to;
        EXPECT_EQ(ReadFile("mem:/Dir/a"), "x") << row.from << " -> " << row.to;
        EXPECT_EQ(ReadFile("mem:/Dir/Sub/a"), "y") << row.from << " -> " << row.to;
        FileEntryInfoList all;
        ASSERT_TRUE(Files().Enumerate("mem:/", all, true, 0));
        EXPECT_EQ(all.size(), 4u) << row.from << " -> " << row.to;
    }
}

TEST_F(MemoryFileSystemTest, FixedCases)
{
    struct Case
    {
        const char* name;
        std::function<void()> check;
    };
    const Case cases[] = {
        {"reader of a file deleted while open keeps the old bytes; a new open for reading fails",
         []
         {
             ASSERT_TRUE(WriteFile("mem:/deleted", "old bytes"));
             FileAccessor reader;
             ASSERT_TRUE(reader.Open("mem:/deleted", kFileOpenRead));
             EXPECT_TRUE(Files().Delete("mem:/deleted", false));
             EXPECT_EQ(ReadRest(reader), "old bytes");
             FileAccessor again;
             EXPECT_FALSE(again.Open("mem:/deleted", kFileOpenRead));
         }},
        {"copy, then write either side: the other side is unchanged",
         []
         {
             ASSERT_TRUE(WriteFile("mem:/source", "12345"));
             FileEntry source("mem:/source");
             FileEntry copy("mem:/copy");
             ASSERT_TRUE(Files().CopyFileOrDirectory(source, copy, 0));
             ASSERT_TRUE(WriteFile("mem:/copy", "c", kFileOpenReadWrite));
             EXPECT_EQ(ReadFile("mem:/source"), "12345");
             ASSERT_TRUE(WriteFile("mem:/source", "s", kFileOpenAppend));
             EXPECT_EQ(ReadFile("mem:/source"), "12345s");
             EXPECT_EQ(ReadFile("mem:/copy"), "c2345");
         }},
        {"create \"mem:/a/../b\": false, error 14",
         []
         {
             FileEntry entry("mem:/a/../b");
             EXPECT_FALSE(entry.CreateAsFile());
             EXPECT_EQ(entry.GetErrorCode(), kFileErrorOther);
             EXPECT_FALSE(FileEntry("mem:/b").Exists());
             EXPECT_FALSE(FileEntry("mem:/a/../b").Exists());
         }},
        {"seek past the end: false, position kept",
         []
         {
             FileAccessor file;
             ASSERT_TRUE(file.Open("mem:/seek", kFileOpenWrite));
             uint64_t written = 0;
             ASSERT_TRUE(file.Write(10, "0123456789", &written));
             ASSERT_TRUE(file.Seek(4, kFileSeekBegin));
             EXPECT_FALSE(file.Seek(11, kFileSeekBegin));
             EXPECT_FALSE(file.Seek(7, kFileSeekCurrent));
             EXPECT_FALSE(file.Seek(-1, kFileSeekEnd));
             EXPECT_EQ(file.Position(), 4u);
             EXPECT_TRUE(file.Seek(0, kFileSeekEnd));
             EXPECT_EQ(file.Position(), 10u);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        c.check();
    }
}

// Every place a node is made refuses names that could climb out of a folder on the
// device; other names are taken as given.
TEST_F(MemoryFileSystemTest, NamesWithDotComponentsAreRefusedWhereNodesAreMade)
{
    ASSERT_TRUE(WriteFile("mem:/file", "x"));
    FileEntry file("mem:/file");
    const char* refused[] = {"mem:/.", "mem:/..", "mem:/a/./b", "mem:/a/..", "mem:/../up"};
    for (const char* path : refused)
    {
        SCOPED_TRACE(path);
        FileEntry entry(path);
        EXPECT_FALSE(entry.CreateAsDirectory());
        EXPECT_EQ(entry.GetErrorCode(), kFileErrorOther);
        FileAccessor writer;
        EXPECT_FALSE(writer.Open(entry, kFileOpenWrite));
        EXPECT_EQ(writer.GetEntry().GetErrorCode(), kFileErrorOther);
        FileEntry copyTarget(path);
        EXPECT_FALSE(m_Memory->Copy(file, copyTarget));
        EXPECT_EQ(copyTarget.GetErrorCode(), kFileErrorOther);
        FileEntry moveTarget(path);
        EXPECT_FALSE(Files().MoveFileOrDirectory(file, moveTarget, 0));
        EXPECT_EQ(moveTarget.GetErrorCode(), kFileErrorOther);
    }
    // A backslash never reaches a node: the entry turns it into "/" first, and the
    // handler refuses one that comes another way.
    EXPECT_EQ(static_cast<MemoryFileSystem*>(m_Memory)->CreateNode("mem:/a\\b", false), nullptr);
    EXPECT_EQ(ReadFile("mem:/file"), "x");
    EXPECT_EQ(List("mem:/", true), std::vector<std::string>{"mem:/file"});

    for (const char* path : {"mem:/.hidden", "mem:/a..b", "mem:/...", "mem:/with space"})
    {
        SCOPED_TRACE(path);
        EXPECT_TRUE(FileEntry(path).CreateAsFile());
    }
}

TEST_F(MemoryFileSystemTest, LetterCaseNamesOneNodeAndEnumerationKeepsTheFirst)
{
    ASSERT_TRUE(FileEntry("mem:/Folder").CreateAsDirectory());
    EXPECT_FALSE(FileEntry("mem:/FOLDER").CreateAsDirectory());
    ASSERT_TRUE(WriteFile("mem:/Folder/ReadMe.TXT", "text"));
    EXPECT_EQ(ReadFile("mem:/folder/readme.txt"), "text");
    // Trailing separators name the same node, and every listed path names its node.
    EXPECT_TRUE(FileEntry("mem:/folder//").IsExistingDirectory());
    EXPECT_EQ(List("mem:/FOLDER/", true), std::vector<std::string>{"mem:/Folder/ReadMe.TXT"});
    for (const std::string& listed : List("mem:/", true))
        EXPECT_TRUE(FileEntry(listed.c_str()).Exists()) << listed;
}

TEST_F(MemoryFileSystemTest, WritersExcludeEachOtherAndReadersShare)
{
    ASSERT_TRUE(WriteFile("mem:/shared", "abc"));
    FileAccessor firstReader;
    FileAccessor secondReader;
    ASSERT_TRUE(firstReader.Open("mem:/shared", kFileOpenRead));
    ASSERT_TRUE(secondReader.Open("mem:/shared", kFileOpenRead));

    // A writer beside readers writes its own copy: the readers keep what they opened.
    FileAccessor writer;
    ASSERT_TRUE(writer.Open("mem:/shared", kFileOpenWrite));
    EXPECT_TRUE(FileEntry("mem:/shared").IsLocked());
    uint64_t written = 0;
    ASSERT_TRUE(writer.Write(5, "new!!", &written));
    EXPECT_EQ(ReadRest(firstReader), "abc");

    FileAccessor secondWriter;
    EXPECT_FALSE(secondWriter.Open("mem:/shared", kFileOpenReadWrite));
    FileAccessor lateReader;
    EXPECT_FALSE(lateReader.Open("mem:/shared", kFileOpenRead));
    FileEntry shared("mem:/shared");
    FileEntry copy("mem:/copy");
    EXPECT_FALSE(Files().CopyFileOrDirectory(shared, copy, 0));

    ASSERT_TRUE(writer.Close());
    EXPECT_FALSE(FileEntry("mem:/shared").IsLocked());
    EXPECT_EQ(ReadFile("mem:/shared"), "new!!");
    EXPECT_EQ(ReadRest(secondReader), "abc");

    // Read in mode 1 and write in mode 0 fail.
    char byte;
    uint64_t count = 0;
    FileAccessor writeOnly;
    ASSERT_TRUE(writeOnly.Open("mem:/w", kFileOpenWrite));
    EXPECT_FALSE(writeOnly.Read(1, &byte, &count));
    EXPECT_FALSE(firstReader.Write(1, "x", &count));
}

TEST_F(MemoryFileSystemTest, DeleteKeepsNeighboursThatShareTheName)
{
    ASSERT_TRUE(FileEntry("mem:/dir").CreateAsDirectory());
    ASSERT_TRUE(WriteFile("mem:/dir-x", "neighbour"));
    ASSERT_TRUE(WriteFile("mem:/dirt", "neighbour"));
    EXPECT_TRUE(Files().Delete("mem:/dir", false));
    EXPECT_EQ(ReadFile("mem:/dir-x"), "neighbour");

    ASSERT_TRUE(FileEntry("mem:/tree").CreateAsDirectory());
    ASSERT_TRUE(FileEntry("mem:/tree/sub").CreateAsDirectory());
    ASSERT_TRUE(WriteFile("mem:/tree/sub/leaf", "leaf"));
    ASSERT_TRUE(WriteFile("mem:/tree.txt", "beside"));
    EXPECT_FALSE(Files().Delete("mem:/tree", false));
    EXPECT_TRUE(FileEntry("mem:/tree/sub/leaf").Exists());
    EXPECT_TRUE(Files().Delete("mem:/tree", true));
    EXPECT_FALSE(FileEntry("mem:/tree/sub/leaf").Exists());
    EXPECT_EQ(ReadFile("mem:/tree.txt"), "beside");
    EXPECT_FALSE(Files().Delete("mem:/", true));
    EXPECT_FALSE(Files().Delete("mem:/missing", true));
}

TEST_F(MemoryFileSystemTest, EnumerationListsChildrenOrTheWholeTree)
{
    ASSERT_TRUE(FileEntry("mem:/top").CreateAsDirectory());
    ASSERT_TRUE(FileEntry("mem:/top/.git").CreateAsDirectory());
    ASSERT_TRUE(WriteFile("mem:/top/.git/config", "c"));
    ASSERT_TRUE(WriteFile("mem:/top/a.tmp", "t"));
    ASSERT_TRUE(WriteFile("mem:/top/b", "b"));
    ASSERT_TRUE(WriteFile("mem:/other", "o"));

    EXPECT_EQ(List("mem:/", false), (std::vector<std::string>{"mem:/other", "mem:/top/"}));
    EXPECT_EQ(List("mem:/top", false), (std::vector<std::string>{"mem:/top/.git/", "mem:/top/a.tmp", "mem:/top/b"}));
    EXPECT_EQ(List("mem:/top", true), (std::vector<std::string>{"mem:/top/.git/", "mem:/top/.git/config", "mem:/top/a.tmp", "mem:/top/b"}));
    // A dropped directory is not descended into.
    EXPECT_EQ(List("mem:/top", true, kFileSkipIgnoredNames | kFileSkipTempFiles), std::vector<std::string>{"mem:/top/b"});
    EXPECT_EQ(List("mem:/missing", true), std::vector<std::string>{"<failed>"});
}

TEST_F(MemoryFileSystemTest, CopyAndMoveWithinMemory)
{
    ASSERT_TRUE(FileEntry("mem:/from").CreateAsDirectory());
    ASSERT_TRUE(WriteFile("mem:/from/one", "1"));
    FileEntry(("mem:/from/one")).SetFlags(kFileAttributeMarked, kFileAttributeMarked);
    ASSERT_TRUE(FileEntry("mem:/from/sub").CreateAsDirectory());
    ASSERT_TRUE(WriteFile("mem:/from/sub/two", "2"));

    FileEntry from("mem:/from");
    FileEntry to("mem:/To");
    ASSERT_TRUE(Files().MoveFileOrDirectory(from, to, 0));
    EXPECT_EQ(List("mem:/", true), (std::vector<std::string>{"mem:/To/", "mem:/To/one", "mem:/To/sub/", "mem:/To/sub/two"}));
    FileEntry movedOne("mem:/to/one");
    EXPECT_TRUE(m_Memory->IsMarked(movedOne));

    // Onto an existing directory, onto itself and below itself: refused, nothing moves.
    ASSERT_TRUE(FileEntry("mem:/existing").CreateAsDirectory());
    FileEntry existing("mem:/existing");
    FileEntry self("mem:/to");
    FileEntry below("mem:/To/sub/inner");
    EXPECT_FALSE(m_Memory->Move(to, existing));
    EXPECT_FALSE(m_Memory->Move(to, self));
    EXPECT_FALSE(m_Memory->Move(to, below));
    EXPECT_FALSE(Files().MoveFileOrDirectory(to, below, 0));
    EXPECT_EQ(ReadFile("mem:/To/sub/two"), "2");

    // A file copied onto a directory would leave the directory's children below a file.
    FileEntry one("mem:/To/one");
    EXPECT_FALSE(m_Memory->Copy(one, existing));
    EXPECT_TRUE(FileEntry("mem:/existing").IsDirectory());

    // A tree moved up onto its parent's path, where its own descendants' new paths
    // are names it still holds: every file lands where it belongs.
    ASSERT_TRUE(FileEntry("mem:/up/b").CreateAsDirectory());
    ASSERT_TRUE(FileEntry("mem:/up/b/b").CreateAsDirectory());
    ASSERT_TRUE(WriteFile("mem:/up/b/b/c", "deep"));
    ASSERT_TRUE(WriteFile("mem:/up/b/c", "shallow"));
    FileEntry inner("mem:/up/b");
    FileEntry outer("mem:/up");
    ASSERT_TRUE(m_Memory->Move(inner, outer));
    EXPECT_EQ(ReadFile("mem:/up/b/c"), "deep");
    EXPECT_EQ(ReadFile("mem:/up/c"), "shallow");
    EXPECT_FALSE(FileEntry("mem:/up/b/b").Exists());

    // A writer holds its file: it neither moves nor is moved onto.
    FileAccessor writer;
    ASSERT_TRUE(writer.Open("mem:/up/c", kFileOpenAppend));
    FileEntry held("mem:/up/c");
    FileEntry elsewhere("mem:/elsewhere");
    EXPECT_FALSE(m_Memory->Move(held, elsewhere));
    FileEntry up("mem:/up");
    EXPECT_FALSE(m_Memory->Move(up, elsewhere));
    EXPECT_FALSE(m_Memory->Move(one, held));
    EXPECT_FALSE(m_Memory->Copy(one, held));

    // A copy onto itself (in another letter case) changes nothing.
    FileEntry sameFile("mem:/TO/ONE");
    EXPECT_TRUE(m_Memory->Copy(one, sameFile));
    EXPECT_EQ(ReadFile("mem:/To/one"), "1");
}

TEST_F(MemoryFileSystemTest, PathQueries)
{
    ASSERT_TRUE(WriteFile("mem:/q", "12345"));
    FileEntry entry("mem:/q");
    FileString parent;
    EXPECT_TRUE(m_Memory->ParentPath("mem:/q", parent));
    EXPECT_EQ(parent, FileString("mem:"));
    EXPECT_FALSE(m_Memory->ParentPath("mem:/none/q", parent));
    EXPECT_STREQ(m_Memory->LastPathComponent("mem:/a/b"), "b");
    EXPECT_STREQ(m_Memory->Name(), "Memory");
    EXPECT_TRUE(m_Memory->IsAbsolutePath("mem:/q"));
    EXPECT_FALSE(m_Memory->IsAbsolutePath("/mem:/q"));
    EXPECT_TRUE(m_Memory->AcceptsPath("/mem:/q"));
    EXPECT_EQ(entry.Size(), 5u);
    EXPECT_TRUE(m_Memory->LastModified(entry).IsZero());
    EXPECT_TRUE(entry.SetFlags(3, 3));
    EXPECT_TRUE(entry.SetFlags(1, 0));
    EXPECT_FALSE(m_Memory->IsMarked(entry));
    EXPECT_TRUE(entry.SetFlags(kFileAttributeMarked, kFileAttributeMarked));
    EXPECT_TRUE(m_Memory->IsMarked(entry));
    EXPECT_FALSE(FileEntry("mem:/none").SetFlags(1, 1));
    EXPECT_FALSE(m_Memory->Touch(entry));
    EXPECT_FALSE(m_Memory->Lock(entry, kFileLockShared));
    EXPECT_FALSE(m_Memory->IsAccessible(entry, 0));
    EXPECT_FALSE(m_Memory->DeleteRecursive(entry));
    EXPECT_FALSE(m_Memory->IsSymLink(entry));
    // A directory opened for reading is an empty file.
    ASSERT_TRUE(FileEntry("mem:/d").CreateAsDirectory());
    EXPECT_EQ(ReadFile("mem:/d"), "");
    FileAccessor bad;
    EXPECT_FALSE(bad.Open("mem:/q", 4));
}

TEST_F(MemoryFileSystemTest, UseCountMountsWhileHeld)
{
    FileSystemHandler* again = Files().AcquireMemoryFileSystem();
    EXPECT_EQ(again, m_Memory);
    Files().ReleaseMemoryFileSystem();
    EXPECT_EQ(Files().FindHandler("mem:/x"), m_Memory);
    ASSERT_TRUE(WriteFile("mem:/kept", "survives unmounting"));
    Files().ReleaseMemoryFileSystem();
    EXPECT_EQ(Files().FindHandler("mem:/x"), Files().GetLocalHandler());
    m_Memory = Files().AcquireMemoryFileSystem();
    EXPECT_EQ(ReadFile("mem:/kept"), "survives unmounting");
}
} // namespace
