#include "Runtime/Files/NullFileSystemHandler.h"

#include <cstring>
#include <gtest/gtest.h>

#include "Runtime/Files/FileEntry.h"
#include "Runtime/Files/FileSystem.h"
#include "tools/TestSupport/FilesTestSupport.h"

namespace
{
// A double that claims the paths under "null:" and otherwise answers as the no-op
// handler does.
class PrefixNullHandler : public NullFileSystemHandler
{
public:
    bool AcceptsPath(const char* path) override { return strncmp(path, "null:", 5) == 0; }
};

TEST(NullFileSystemHandlerTest, AnswersEveryOperationWithItsNeutralValue)
{
    NullFileSystemHandler handler;
    FileEntry entry;
    FileEntry other;
    char buffer[8] = {};
    uint64_t count = 7;
    FileString parent("kept");
    FileEntryInfoList list;
    uint32_t counter = 3;

    EXPECT_FALSE(handler.Open(entry, kFileOpenRead, 0));
    EXPECT_FALSE(handler.ReadAt(entry, 0, 1, buffer, &count));
    EXPECT_FALSE(handler.Read(entry, 1, buffer, &count));
    EXPECT_FALSE(handler.WriteAt(entry, 0, 1, buffer, &count));
    EXPECT_FALSE(handler.Write(entry, 1, buffer, &count));
    EXPECT_TRUE(handler.Close(entry));
    EXPECT_FALSE(handler.Seek(entry, 0, kFileSeekBegin));
    EXPECT_EQ(handler.Position(entry), 0u);
    EXPECT_FALSE(handler.SetLength(entry, 4));
    EXPECT_EQ(handler.Size(entry), 0u);

    EXPECT_FALSE(handler.AcceptsPath("/a"));
    EXPECT_EQ(handler.ToAbsolutePath("relative/path"), FileString("relative/path"));
    EXPECT_FALSE(handler.IsAbsolutePath("/a"));
    EXPECT_STREQ(handler.Name(), "Null");
    EXPECT_FALSE(handler.ParentPath("/a/b", parent));
    EXPECT_EQ(parent, FileString("kept"));
    EXPECT_EQ(handler.LastPathComponent("/a/b"), nullptr);
    EXPECT_FALSE(handler.IsDirectory(entry));
    EXPECT_FALSE(handler.IsMarked(entry));
    EXPECT_FALSE(handler.IsSymLink(entry));
    EXPECT_TRUE(handler.LastModified(entry).IsZero());
    EXPECT_FALSE(handler.IsLocked(entry));
    EXPECT_FALSE(handler.ReservedTest(entry, 1));
    EXPECT_FALSE(handler.SetFlags(entry, 3, 3));
    EXPECT_FALSE(handler.CreateAsFile(entry));
    EXPECT_FALSE(handler.CreateAsDirectory(entry));
    EXPECT_FALSE(handler.Delete(entry, true));
    EXPECT_FALSE(handler.DeleteRecursive(entry));
    EXPECT_FALSE(handler.Canonicalize(entry, other));
    EXPECT_FALSE(handler.Lock(entry, kFileLockExclusive));
    EXPECT_FALSE(handler.Copy(entry, other));
    EXPECT_FALSE(handler.Move(entry, other));
    EXPECT_TRUE(handler.ReservedValue(entry).IsZero());
    EXPECT_FALSE(handler.IsAccessible(entry, 0));
    EXPECT_FALSE(handler.Enumerate(entry, list, true, &counter, 0));
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(counter, 3u);
    EXPECT_FALSE(handler.Touch(entry));
    EXPECT_FALSE(handler.Exists(entry));
    EXPECT_EQ(entry.GetErrorCode(), kFileErrorNone);
}

TEST(NullFileSystemHandlerTest, MountedDoubleBindsItsPathsAndServesNothing)
{
    FileSystemScope scope;
    PrefixNullHandler handler;
    ASSERT_TRUE(GetFileSystem()->Mount(&handler));

    FileEntry entry("null:file");
    EXPECT_EQ(entry.GetHandler(), &handler);
    EXPECT_EQ(entry.GetIOHandler(), &handler);
    EXPECT_FALSE(entry.Exists());
    EXPECT_FALSE(entry.CreateAsFile());
    FileAccessor accessor;
    EXPECT_FALSE(accessor.Open(entry, kFileOpenWrite));
    EXPECT_EQ(accessor.Size(), 0u);
    EXPECT_TRUE(accessor.Close());
    FileEntryInfoList list;
    EXPECT_FALSE(GetFileSystem()->Enumerate("null:", list, true, 0));
    EXPECT_FALSE(GetFileSystem()->Delete("null:file", true));

    EXPECT_TRUE(GetFileSystem()->Unmount(&handler));
    EXPECT_NE(FileEntry("null:file").GetHandler(), &handler);
}
} // namespace
