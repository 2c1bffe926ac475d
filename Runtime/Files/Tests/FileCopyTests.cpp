/*
 * Checks copying and moving of files and folder trees, and above all that a refused or failed
 * operation leaves source and target as they were. The fixture builds a source tree and records
 * its snapshot; a test then runs one operation and compares snapshots of both sides with what it
 * expects. Handlers mounted over the temporary folder simulate a second device or make a chosen
 * write or deletion fail. Such a handler lives on the test's stack, so it is unmounted before it
 * goes out of scope.
 */
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "Runtime/Files/FileEntry.h"
#include "Runtime/Files/FileSystem.h"
#include "tools/TestSupport/FilesTestSupport.h"

namespace
{
// The tree every copy and move carries: the sizes around the 64 KiB transfer
// buffer, a hidden file, the names that enumeration filters skip, nested and
// empty folders.
void MakeSourceTree(const std::string& root)
{
    MakeFolder(root);
    // Parents come before their children, since MakeFolder creates one level at a time.
    for (const char* folder : {"nested", "nested/deeper", "CVS", "empty", ".hiddendir"})
        MakeFolder(root + "/" + folder);
    // With a 64 KiB buffer "b65536" fills one piece exactly, "b65537" needs a second piece for its
    // last byte, "mib" takes 16 and "zero" none.
    const std::pair<const char*, size_t> files[] = {
        {"zero", 0},
        {"one", 1},
        {"b65536", 65536},
        {"b65537", 65537},
        {"mib", 1 << 20},
        {".hidden", 10},
        {"backup~", 3},
        {"notes.TMP", 4},
        {"CVS/Entries", 5},
        {"nested/inner", 300},
        {"nested/deeper/leaf", 70000},
        {".hiddendir/x", 2},
    };
    unsigned seed = 1;
    // The seed changes with each file, so contents that end up under the wrong name show in a
    // snapshot.
    for (const auto& [name, size] : files)
        WriteFileBytes(root + "/" + name, PatternBytes(size, seed++));
}

// A different tree that sits where the move goes.
void MakeTargetTree(const std::string& root)
{
    MakeFolder(root);
    MakeFolder(root + "/old");
    WriteFileBytes(root + "/old/file", "old contents");
    // "one" is in the source tree too, with other bytes, while "old" is only here. That tells a
    // merge, which keeps "old", from a replacement, which drops it.
    WriteFileBytes(root + "/one", "a different one");
}

class FileCopyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        MakeSourceTree(Source());
        // Taken after the tree is complete. A test that adds to the source has to take it again
        // before comparing.
        m_Original = SnapshotTree(Source());
    }

    FileSystem& Files() { return *GetFileSystem(); }
    std::string Source() const { return m_Temp / "source"; }
    std::string Target() const { return m_Temp / "target"; }

    // Nothing but the named entries is left in the folder: no backup, no temporary.
    void ExpectOnlyEntries(const std::string& folder, std::set<std::string> names)
    {
        // The snapshot is recursive and its keys are relative paths, so a key without a slash is a
        // direct entry of the folder. Leftovers at that level would make the sets differ.
        std::set<std::string> found;
        for (const auto& [path, kind] : SnapshotTree(folder))
        {
            if (path.find('/') == std::string::npos)
                found.insert(path);
        }
        EXPECT_EQ(found, names);
    }

    bool Move(const std::string& from, const std::string& to, uint32_t flags)
    {
        // New entries for each call, so an error code left by an earlier move does not carry over.
        FileEntry source(from.c_str());
        FileEntry target(to.c_str());
        return Files().MoveFileOrDirectory(source, target, flags);
    }

    // Declared first and so destroyed last: the file system exists before the temporary folder is
    // made and until after it is removed.
    FileSystemScope m_Scope;
    TempFolder m_Temp;
    TreeSnapshot m_Original;
};

TEST_F(FileCopyTest, CopyReproducesTheTreeAndReplacesExistingFiles)
{
    MakeTargetTree(Target());
    FileEntry source(Source().c_str());
    FileEntry target(Target().c_str());
    ASSERT_TRUE(Files().CopyFileOrDirectory(source, target, 0));

    // Starting from the source's snapshot also demands that "one" now holds the source's bytes,
    // not "a different one".
    TreeSnapshot expected = m_Original;
    expected["old"] = "D";
    expected["old/file"] = "F:old contents"; // copying into a folder keeps what the source lacks
    EXPECT_EQ(SnapshotTree(Target()), expected);
    EXPECT_EQ(SnapshotTree(Source()), m_Original);

    FileEntry replacing(Target().c_str());
    ASSERT_TRUE(Files().CopyFileOrDirectory(source, replacing, kFileCopyReplace));
    EXPECT_EQ(SnapshotTree(Target()), m_Original) << "with replace the target goes first";
}

TEST_F(FileCopyTest, CopyAcrossHandlersStreamsInPiecesOf64KiB)
{
    MakeFolder(m_Temp / "other");
    PrefixLocalHandler other(m_Temp / "other");
    ASSERT_TRUE(Files().Mount(&other));
    FileEntry source((Source() + "/mib").c_str());
    FileEntry target((m_Temp / "other/mib").c_str());
    // Two different handlers rule out an operation inside one of them, so the bytes have to pass
    // through the target's Write, where they are counted.
    ASSERT_NE(source.GetHandler(), target.GetHandler());

    ASSERT_TRUE(Files().CopyFileOrDirectory(source, target, 0));
    // 1 MiB is 1048576 bytes, and 1048576 / 65536 = 16 writes. Checked before the tree copy below,
    // which adds to the same count.
    EXPECT_EQ(other.m_Writes.load(), 16);
    EXPECT_EQ(ReadFileBytes(m_Temp / "other/mib"), ReadFileBytes(Source() + "/mib"));

    FileEntry wholeTree(Source().c_str());
    FileEntry treeTarget((m_Temp / "other/tree").c_str());
    ASSERT_TRUE(Files().CopyFileOrDirectory(wholeTree, treeTarget, 0));
    EXPECT_EQ(SnapshotTree(m_Temp / "other/tree"), m_Original);
    EXPECT_TRUE(Files().Unmount(&other));
}

// The copy takes the tree as it was: it must not follow its own output down.
TEST_F(FileCopyTest, CopyIntoItsOwnSubtreeTakesTheTreeAsItWas)
{
    FileEntry source(Source().c_str());
    FileEntry inside((Source() + "/nested/copy").c_str());
    ASSERT_TRUE(Files().CopyFileOrDirectory(source, inside, 0));
    // m_Original has no "nested/copy", so an output folder that took in part of itself would make
    // the snapshots differ.
    EXPECT_EQ(SnapshotTree(Source() + "/nested/copy"), m_Original);
}

// A copy that would write over its source, or delete a folder holding it, is
// refused before anything changes.
TEST_F(FileCopyTest, CopyOverItsOwnSourceIsRefusedAndLosesNothing)
{
    // Gives "nested" a child of its own name for the last row: merged into the root, that child
    // would land on "nested", the folder being copied.
    MakeFolder(Source() + "/nested/nested");
    m_Original = SnapshotTree(Source());
    const std::string root = Source();
    const struct
    {
        std::string from;
        std::string to;
        uint32_t flags;
    } rows[] = {
        {root + "/one", root + "/one", 0},
        {root + "/one", root + "/./one", kFileCopyReplace},
        {root + "/nested/deeper/leaf", root + "//nested/deeper/../deeper/leaf", 0},
        {root, root + "/", kFileCopyReplace},
        {root, root, 0},
        {root + "/nested", root, kFileCopyReplace},
        {root + "/nested/deeper", m_Temp.Path(), kFileCopyReplace},
        {root + "/nested", root, 0}, // its own folder "nested" would be replaced
    };
    for (const auto& row : rows)
    {
        FileEntry source(row.from.c_str());
        FileEntry target(row.to.c_str());
        EXPECT_FALSE(Files().CopyFileOrDirectory(source, target, row.flags)) << row.from << " -> " << row.to;
        // A refusal is reported on the target entry, unlike a missing source, which is reported on
        // the source entry.
        EXPECT_EQ(target.GetErrorCode(), kFileErrorOther) << row.from << " -> " << row.to;
        EXPECT_TRUE(SnapshotTree(root) == m_Original) << "the source tree changed: " << row.from << " -> " << row.to;
    }

    // Below the target without replace, and with no folder of the source's name, is a plain merge.
    FileEntry deeper((root + "/nested/deeper").c_str());
    FileEntry nested((root + "/nested").c_str());
    // "deeper" holds just "leaf", so the merge adds "nested/leaf" and touches nothing that it
    // reads.
    EXPECT_TRUE(Files().CopyFileOrDirectory(deeper, nested, 0));
    EXPECT_EQ(ReadFileBytes(root + "/nested/leaf"), ReadFileBytes(root + "/nested/deeper/leaf"));
}

// The same refusals where the paths do not show it: the target reached through
// a link to the source's folder, and a copy into an existing folder of the
// source whose entries the copy would replace before reading them.
TEST_F(FileCopyTest, CopyOverItsOwnSourceIsRefusedThroughLinksAndInsideItsOwnTree)
{
    // Puts a file where the source's own "one" would land when the source is copied into "nested".
    WriteFileBytes(Source() + "/nested/one", "the nested one");
    m_Original = SnapshotTree(Source());
    // The link points at the folder that holds the source, so "alias/source" and "source" are one
    // folder under two unlike paths. It lies outside the source and does not alter its snapshot.
    ASSERT_EQ(symlink(m_Temp.Path().c_str(), (m_Temp / "alias").c_str()), 0);
    const struct
    {
        std::string from;
        std::string to;
        uint32_t flags;
    } rows[] = {
        {Source(), m_Temp / "alias/source", kFileCopyReplace},
        {Source() + "/one", m_Temp / "alias/source/one", kFileCopyReplace},
        {Source() + "/nested/deeper", m_Temp / "alias/source", kFileCopyReplace},
        // "one" would replace "nested/one" before it is read.
        {Source(), Source() + "/nested", 0},
        // The target is one of the source's files.
        {Source(), Source() + "/nested/one", kFileCopyReplace},
    };
    for (const auto& row : rows)
    {
        FileEntry source(row.from.c_str());
        FileEntry target(row.to.c_str());
        EXPECT_FALSE(Files().CopyFileOrDirectory(source, target, row.flags)) << row.from << " -> " << row.to;
        EXPECT_EQ(target.GetErrorCode(), kFileErrorOther) << row.from << " -> " << row.to;
        EXPECT_TRUE(SnapshotTree(Source()) == m_Original) << "the source tree changed: " << row.from << " -> " << row.to;
    }
}

TEST_F(FileCopyTest, MissingSourceLeavesTheTargetAlone)
{
    WriteFileBytes(m_Temp / "keep", "precious");
    FileEntry missing((m_Temp / "missing").c_str());
    FileEntry keep((m_Temp / "keep").c_str());
    EXPECT_FALSE(Files().CopyFileOrDirectory(missing, keep, kFileCopyReplace));
    EXPECT_FALSE(Files().CopyAndDelete(missing, keep, 0));
    // Even with the backup flag the existing target must stay in place; the listing below would
    // show one that was set aside and not put back.
    EXPECT_FALSE(Files().MoveFileOrDirectory(missing, keep, kFileMoveBackup));
    EXPECT_EQ(missing.GetErrorCode(), kFileErrorNotFound);
    EXPECT_EQ(ReadFileBytes(m_Temp / "keep"), "precious");
    ExpectOnlyEntries(m_Temp.Path(), {"keep", "source"});
}

TEST_F(FileCopyTest, MoveWithinOneVolumeIsARename)
{
    struct stat before;
    ASSERT_EQ(stat((Source() + "/mib").c_str(), &before), 0);
    ASSERT_TRUE(Move(Source(), Target(), 0));
    EXPECT_EQ(SnapshotTree(Target()), m_Original);
    struct stat after;
    ASSERT_EQ(stat((Target() + "/mib").c_str(), &after), 0);
    // A rename keeps the inode number, whereas a copy would have created a new file with its own.
    EXPECT_EQ(before.st_ino, after.st_ino) << "the data did not move";
    ExpectOnlyEntries(m_Temp.Path(), {"target"});
}

TEST_F(FileCopyTest, MoveWithBackupReplacesAnExistingTarget)
{
    for (bool crossDevice : {false, true})
    {
        SCOPED_TRACE(crossDevice ? "across devices" : "one volume");
        // The handler covers the whole temporary folder, so it serves both ends of the move. That
        // keeps the simulated device boundary the one difference between the two rounds.
        PrefixLocalHandler handler(m_Temp.Path());
        if (crossDevice)
            handler.m_OtherDevicePrefix = Source();
        ASSERT_TRUE(Files().Mount(&handler));
        MakeTargetTree(Target());

        ASSERT_TRUE(Move(Source(), Target(), kFileMoveBackup));
        EXPECT_EQ(SnapshotTree(Target()), m_Original);
        ExpectOnlyEntries(m_Temp.Path(), {"target"});

        EXPECT_TRUE(Files().Unmount(&handler));
        // Brings the source back for the next round. The handler is already unmounted, so this is
        // a plain move without the simulated boundary.
        ASSERT_TRUE(Move(Target(), Source(), 0));
    }
}

TEST_F(FileCopyTest, MoveAcrossDevicesCopiesThenDeletes)
{
    // Injected: the source's side of the folder is another device.
    {
        PrefixLocalHandler handler(m_Temp.Path());
        handler.m_OtherDevicePrefix = Source();
        ASSERT_TRUE(Files().Mount(&handler));
        ASSERT_TRUE(Move(Source(), Target(), 0));
        EXPECT_EQ(SnapshotTree(Target()), m_Original);
        ExpectOnlyEntries(m_Temp.Path(), {"target"});

        FileEntry file((Target() + "/one").c_str());
        // "source-one" begins with the text of the source path and so counts as the other device.
        // Moving "target/one" there crosses over, and moving it back crosses again.
        FileEntry moved((Source() + "-one").c_str());
        ASSERT_TRUE(Files().MoveFileOrDirectory(file, moved, 0));
        EXPECT_EQ(file.GetErrorCode(), kFileErrorOtherHandler) << "the failed rename stays recorded";
        EXPECT_FALSE(PathExists(Target() + "/one"));
        // Makes the tree whole again, because the part below compares it with m_Original.
        ASSERT_TRUE(Move(Source() + "-one", Target() + "/one", 0));
        EXPECT_TRUE(Files().Unmount(&handler));
    }

    struct stat shm;
    struct stat tmp;
    // The rest needs a real second device. Equal st_dev values mean that both folders are on one,
    // where a rename would succeed and the copy would not be exercised.
    if (stat("/dev/shm", &shm) != 0 || stat(m_Temp.Path().c_str(), &tmp) != 0 || shm.st_dev == tmp.st_dev)
        GTEST_SKIP() << "no second device at /dev/shm here";
    TempFolder memory("/dev/shm");
    std::string there = memory / "tree";
    ASSERT_TRUE(Move(Target(), there, 0));
    EXPECT_EQ(SnapshotTree(there), m_Original);
    ExpectOnlyEntries(m_Temp.Path(), {});
    // The source's place is empty after the move, so a different tree is put there for the backup
    // move to replace.
    MakeTargetTree(Source());
    ASSERT_TRUE(Move(there, Source(), kFileMoveBackup));
    EXPECT_EQ(SnapshotTree(Source()), m_Original);
    ExpectOnlyEntries(memory.Path(), {});
    ExpectOnlyEntries(m_Temp.Path(), {"source"});
}

TEST_F(FileCopyTest, FailedCopyRollsBackToTheOriginalTrees)
{
    // Copying the source takes 28 writes; fail the first, one in the middle and the last.
    for (int failingWrite : {1, 14, 28})
    {
        SCOPED_TRACE("write " + std::to_string(failingWrite));
        PrefixLocalHandler handler(m_Temp.Path());
        handler.m_OtherDevicePrefix = Source();
        handler.m_FailWriteNumber = failingWrite;
        ASSERT_TRUE(Files().Mount(&handler));
        // Written through stdio, so these files do not use up the handler's write count even
        // though it is already mounted.
        MakeTargetTree(Target());
        TreeSnapshot originalTarget = SnapshotTree(Target());

        EXPECT_FALSE(Move(Source(), Target(), kFileMoveBackup));
        // Shows that the chosen write was reached; with a lower count the move would have failed
        // for some other reason.
        EXPECT_GE(handler.m_Writes.load(), failingWrite);
        EXPECT_EQ(SnapshotTree(Source()), m_Original);
        EXPECT_EQ(SnapshotTree(Target()), originalTarget);
        ExpectOnlyEntries(m_Temp.Path(), {"source", "target"});

        EXPECT_TRUE(Files().Unmount(&handler));
        // Clears the target for the next round, whose new handler counts from the start again.
        EXPECT_TRUE(Files().Delete(Target().c_str(), true));
    }
}

TEST_F(FileCopyTest, FailedDeleteOfTheSourceRestoresIt)
{
    struct Case
    {
        const char* name;
        bool allRenamesFail;     // the source cannot be renamed aside and is deleted where it is
        bool backup;             // a target exists and is kept as a backup
        std::string undeletable; // the first deletion under this path fails
    };
    // "source.tmp" shares the text prefix of "source", so renaming the source aside stays on one
    // simulated device and succeeds. In the first two cases the deletion therefore runs in
    // "source.tmp", in the last one in the source itself.
    const Case cases[] = {
        {"renamed aside, with backup", false, true, Source() + ".tmp/b65537"},
        {"renamed aside", false, false, Source() + ".tmp/nested/deeper"},
        {"deleted in place", true, false, Source() + "/nested/deeper/leaf"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        PrefixLocalHandler handler(m_Temp.Path());
        handler.m_OtherDevicePrefix = Source();
        handler.m_MovesCrossDevices = c.allRenamesFail;
        handler.m_UndeletablePrefix = c.undeletable;
        // One failure only, so the deletions needed to undo the move can succeed afterwards.
        handler.m_FailDeletes = 1;
        ASSERT_TRUE(Files().Mount(&handler));
        if (c.backup)
            MakeTargetTree(Target());
        // Without a backup there is no target and this snapshot is empty. An empty folder left
        // behind would give the same, which is why the entries are listed as well.
        TreeSnapshot originalTarget = SnapshotTree(Target());

        EXPECT_FALSE(Move(Source(), Target(), c.backup ? uint32_t(kFileMoveBackup) : 0u));
        EXPECT_EQ(handler.m_FailDeletes.load(), 0) << "the injected failure was met";
        EXPECT_EQ(SnapshotTree(Source()), m_Original);
        EXPECT_EQ(SnapshotTree(Target()), originalTarget);
        if (c.backup)
            ExpectOnlyEntries(m_Temp.Path(), {"source", "target"});
        else
            ExpectOnlyEntries(m_Temp.Path(), {"source"});

        EXPECT_TRUE(Files().Unmount(&handler));
        // Unchecked, because without a backup there is no target left to delete.
        Files().Delete(Target().c_str(), true);
    }
}
} // namespace
