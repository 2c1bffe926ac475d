/*
 * Checks that in-memory files can be used through the same entry and accessor calls as files on
 * disk. The entries here carry their own I/O handler instead of one looked up by path, so no file
 * system has to be created first. Opening passes the entry to an accessor, which then reads,
 * writes and closes through that handler.
 */
#include "Runtime/Files/FileAdapter.h"

#include <gtest/gtest.h>
#include <string>

#include "Runtime/Files/MemoryFile.h"
#include "Runtime/Files/MemoryFileData.h"

namespace
{
TEST(FileAdapterTest, MemoryEntryIsWrittenThroughAnAccessorAndGoneAfterTheClose)
{
    FileEntry entry = MakeMemoryFileEntry(MemLabel::File, kFileOpenReadWrite, nullptr, 0, false);
    // No path and no file system handler: the I/O handler alone connects the entry to its bytes.
    EXPECT_EQ(entry.GetHandler(), nullptr);
    EXPECT_STREQ(entry.Path(), "");
    FileAccessor accessor;
    ASSERT_TRUE(accessor.Open(entry, kFileOpenWrite));
    uint64_t count = 0;
    ASSERT_TRUE(accessor.Write(5, "hello", &count));
    EXPECT_EQ(accessor.Size(), 5u);
    ASSERT_TRUE(accessor.Seek(1, kFileSeekBegin));
    char buffer[8] = {};
    ASSERT_TRUE(accessor.Read(4, buffer, &count));
    // Five bytes were written and the seek goes to offset 1, so four are left to read.
    EXPECT_EQ(std::string(buffer, 4), "ello");

    EXPECT_TRUE(accessor.Close());
    EXPECT_EQ(accessor.GetEntry().GetIOHandler(), nullptr);
    EXPECT_EQ(accessor.Size(), 0u);
    EXPECT_FALSE(accessor.Read(1, buffer, &count));
}

TEST(FileAdapterTest, MemoryEntryServesCallerBytesInPlace)
{
    char bytes[] = "caller bytes";
    FileEntry entry = MakeMemoryFileEntry(MemLabel::File, kFileOpenRead, bytes, sizeof(bytes) - 1, false);
    FileAccessor accessor;
    ASSERT_TRUE(accessor.Open(entry, kFileOpenRead));
    char buffer[32] = {};
    uint64_t count = 0;
    // A read past the end is cut short, not failed: 12 bytes less the offset 7 leaves 5 of the 20
    // asked for.
    ASSERT_TRUE(accessor.ReadAt(7, 20, buffer, &count));
    EXPECT_EQ(std::string(buffer, static_cast<size_t>(count)), "bytes");
    // The memory file was made for reading, so the write fails and the caller's array keeps its
    // text.
    EXPECT_FALSE(accessor.Write(1, "x", &count));
    EXPECT_TRUE(accessor.Close());
    EXPECT_STREQ(bytes, "caller bytes");
}

TEST(FileAdapterTest, ClosingAnEntryThatDoesNotOwnItsFileLeavesTheFileOpen)
{
    MemoryFile* file = MemoryFile::Create(MemLabel::File, nullptr, kFileOpenReadWrite);
    uint64_t count = 0;
    ASSERT_TRUE(file->Write(3, "abc", &count));
    {
        FileEntry entry = MakeAdapterFileEntry(MemLabel::File, file, false);
        FileAccessor accessor;
        ASSERT_TRUE(accessor.Open(entry, kFileOpenRead));
        EXPECT_EQ(accessor.Size(), 3u);
        // The memory file's own read-write mode decides here, although the accessor was opened for
        // reading. Its position is still 3 after "abc", so "d" lands behind it.
        ASSERT_TRUE(accessor.Write(1, "d", &count));
        EXPECT_TRUE(accessor.Close());
    }
    EXPECT_TRUE(file->IsOpen());
    EXPECT_EQ(file->Size(), 4u);
    char buffer[4];
    ASSERT_TRUE(file->ReadAt(0, 4, buffer, &count));
    EXPECT_EQ(std::string(buffer, 4), "abcd");
    // The entry was made without ownership, so the file outlives it and is destroyed by hand.
    MemoryFile::Destroy(file);
}

// An adapter entry that is never opened answers its I/O with nothing; the accessor's
// destruction closes an opened one.
TEST(FileAdapterTest, UnopenedEntryAnswersNothingAndDestructionCloses)
{
    FileEntry entry = MakeMemoryFileEntry(MemLabel::File, kFileOpenRead, nullptr, 16, false);
    FileAccessorHandler* adapter = entry.GetIOHandler();
    ASSERT_NE(adapter, nullptr);
    char buffer[4];
    uint64_t count = 0;
    EXPECT_FALSE(adapter->Read(entry, 4, buffer, &count));
    // The 16 bytes show up only once the entry is open, as the accessor's size below confirms.
    EXPECT_EQ(adapter->Size(entry), 0u);
    EXPECT_FALSE(adapter->Seek(entry, 0, kFileSeekBegin));
    EXPECT_TRUE(adapter->Close(entry));
    {
        FileAccessor accessor;
        ASSERT_TRUE(accessor.Open(entry, kFileOpenRead));
        EXPECT_EQ(accessor.Size(), 16u);
    }
}
} // namespace
