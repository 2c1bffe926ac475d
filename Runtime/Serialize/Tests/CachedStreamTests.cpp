/*
 * Drives the cached read and write cursors over small in-memory sources and checks values,
 * positions, block locks and log reports. CountingSource sits under a CachedReader and records its
 * requests, so a test can tell which bytes came through a locked block and which were copied
 * directly. A reader goes through InitRead, then moves and reads, then End, which returns the
 * position and releases the block. Writers go through InitWrite, writes and CompleteWriting, and
 * their blocks are read back through a MemoryCacherReadBlocks. A LogCapture has to exist before
 * the call whose report it checks.
 */
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "Runtime/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/CachedReader.h"
#include "Runtime/Serialize/CachedWriter.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "tools/TestSupport/FilesTestSupport.h"
#include "tools/TestSupport/LogCapture.h"

namespace
{
const char* const kCorrupted = "The file 'counted' is corrupted! Remove it and launch korva again!\n[Position out of bounds!]";

// A memory source that records what the cursor asks of it, and can fail blocks.
class CountingSource : public CacheReaderBase
{
public:
    CountingSource(std::string bytes, uint64_t blockSize) : m_Bytes(std::move(bytes)), m_BlockSize(blockSize) {}

    bool DirectRead(void* buffer, uint64_t position, uint64_t size) override
    {
        m_DirectReads.push_back({position, size});
        if (position + size > m_Bytes.size())
            return false;
        memcpy(buffer, m_Bytes.data() + position, size);
        return true;
    }
    // Hands out a range inside m_Bytes, cut short at the end of the data: with 40 bytes in blocks
    // of 16, block 2 is [32, 40). A refused block gets an empty range instead of stale pointers.
    // The pointers hold only while m_Bytes is not changed.
    bool LockCacheBlock(int32_t block, uint8_t** start, uint8_t** end) override
    {
        m_Locks.push_back(block);
        // A negative block turns into a huge unsigned offset and is refused by the same
        // comparison: -1 with blocks of 16 gives 2^64 - 16.
        const uint64_t begin = static_cast<uint64_t>(block) * m_BlockSize;
        if (block == m_FailingBlock || begin >= m_Bytes.size())
        {
            *start = *end = EmptyCacheBlock();
            return false;
        }
        *start = reinterpret_cast<uint8_t*>(m_Bytes.data()) + begin;
        *end = *start + std::min<uint64_t>(m_BlockSize, m_Bytes.size() - begin);
        ++m_Locked;
        return true;
    }
    // Uncounts only what the lock counted, by the same two conditions, so unlocking a refused
    // block does not drive m_Locked below zero. m_FailingBlock must therefore not change while a
    // block is locked.
    void UnlockCacheBlock(int32_t block) override
    {
        m_Unlocks.push_back(block);
        if (block != m_FailingBlock && static_cast<uint64_t>(block) * m_BlockSize < m_Bytes.size())
            --m_Locked;
    }
    uint64_t GetCacheSize() const override { return m_BlockSize; }
    const char* GetPathName() const override { return "counted"; }
    uint64_t GetFileLength() const override { return m_Bytes.size(); }

    struct Range
    {
        uint64_t position;
        uint64_t size;
        bool operator==(const Range&) const = default;
    };
    std::string m_Bytes;
    uint64_t m_BlockSize;
    int32_t m_FailingBlock = -1;
    // Successful locks not yet released; 0 once the cursor has let go of everything.
    int m_Locked = 0;
    std::vector<int32_t> m_Locks;
    std::vector<int32_t> m_Unlocks;
    std::vector<Range> m_DirectReads;
};

std::string Bytes(size_t size)
{
    return PatternBytes(size, 7);
}

// Copies the value out because offset may be unaligned for T, as 30 is for a uint64_t. The caller
// keeps offset + sizeof(T) within the bytes.
template <class T> T Load(const std::string& bytes, size_t offset)
{
    T value;
    memcpy(&value, bytes.data() + offset, sizeof(T));
    return value;
}

TEST(CachedReader, ValueAcrossABlockEdgeReadsWholeAndMovesOn)
{
    CountingSource source(Bytes(64), 16);
    CachedReader reader;
    // The object is [14, 64), so the first value takes bytes 14 and 15 from block 0 and bytes 16
    // and 17 from block 1.
    reader.InitRead(source, 14, 50);
    uint32_t value = 0;
    reader.Read4(&value);
    uint32_t expected;
    memcpy(&expected, source.m_Bytes.data() + 14, 4);
    EXPECT_EQ(value, expected);
    EXPECT_EQ(reader.GetPosition(), 18u);
    uint16_t next = 0;
    reader.Read2(&next);
    EXPECT_EQ(next, Load<uint16_t>(source.m_Bytes, 18)) << "the cursor is in the second block";
    // The second read adds no lock, since its bytes are in the block that the first one left
    // locked.
    EXPECT_EQ(source.m_Locks, (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(reader.End(), 20u);
    EXPECT_EQ(source.m_Locked, 0) << "every lock was released";
    EXPECT_FALSE(reader.IsOutOfBounds());
}

TEST(CachedReader, ReadPastTheObjectGivesZerosAndOneReport)
{
    LogCapture log;
    CountingSource source(Bytes(256), 64);
    CachedReader reader;
    // The second read wants [16, 24), which block 0 does hold; only the object's end at 19 refuses
    // it.
    reader.InitRead(source, 8, 11); // [8, 19)
    uint64_t value = 0;
    reader.Read8(&value);
    EXPECT_EQ(reader.GetPosition(), 16u);
    reader.Read8(&value); // only 3 bytes of the object are left
    EXPECT_EQ(value, 0u);
    EXPECT_TRUE(reader.IsOutOfBounds());
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(log.Entries()[0].message, kCorrupted);

    // Every later read yields zeros, the fast path too, without another report.
    uint8_t byte = 0xFF;
    reader.Read1(&byte);
    EXPECT_EQ(byte, 0);
    char buffer[100];
    // Longer than a block and filled with a pattern, so zeros prove that the reader cleared all of
    // it.
    memset(buffer, 0x55, sizeof(buffer));
    reader.Read(buffer, sizeof(buffer));
    EXPECT_EQ(std::string(buffer, sizeof(buffer)), std::string(sizeof(buffer), '\0'));
    uint32_t at = 1;
    // Position 8 is inside the object; the earlier failure alone makes it yield zero.
    reader.Read4At(&at, 8);
    EXPECT_EQ(at, 0u);
    reader.End();
    EXPECT_EQ(log.Entries().size(), 1u);
}

// Once failed, a positioned read before the locked block must not move the
// cursor there: every later read, skip and positioned read yields zeros.
TEST(CachedReader, FailedReaderYieldsZerosAfterANegativePositionedRead)
{
    LogCapture log;
    CountingSource source(Bytes(256), 64);
    CachedReader reader;
    reader.InitRead(source, 72, 40); // [72, 112), inside block 1
    uint64_t value = 1;
    reader.Read8At(&value, 120); // past the object: the reader fails
    EXPECT_EQ(value, 0u);
    ASSERT_TRUE(reader.IsOutOfBounds());
    const uint64_t failedAt = reader.GetPosition();

    uint32_t before = 1;
    reader.Read4At(&before, 52); // 12 bytes before the block's start
    EXPECT_EQ(before, 0u);
    EXPECT_EQ(reader.GetPosition(), failedAt) << "a refused read does not move the cursor";

    // Twelve bytes is the distance from 52 to the block's start at 64: a cursor that had moved to
    // 52 would copy memory from before the block here.
    char buffer[12];
    memset(buffer, 0x55, sizeof(buffer));
    reader.Read(buffer, sizeof(buffer));
    EXPECT_EQ(std::string(buffer, sizeof(buffer)), std::string(sizeof(buffer), '\0'));
    reader.Skip(4);
    uint32_t next = 1;
    reader.Read4(&next);
    EXPECT_EQ(next, 0u);
    uint8_t byte = 1;
    reader.Read1At(&byte, 80);
    EXPECT_EQ(byte, 0u);
    reader.End();
    EXPECT_EQ(log.Count("[Position out of bounds!]"), 1) << "reported once";
}

// A cursor that was never set up reads zeros instead of touching a source.
TEST(CachedReader, CursorWithoutSourceReadsZeros)
{
    CachedReader reader;
    uint32_t value = 1;
    reader.Read4At(&value, 0);
    EXPECT_EQ(value, 0u);
    reader.Read4(&value);
    EXPECT_EQ(value, 0u);
    EXPECT_TRUE(reader.IsOutOfBounds());
}

TEST(CachedReader, EveryBlockEndsAtTheObjectsEnd)
{
    // The object ends inside its third block; a read that would have fit in that
    // block's bytes still stops at the object's end.
    LogCapture log;
    CountingSource source(Bytes(256), 16);
    CachedReader reader;
    reader.InitRead(source, 0, 40);
    // The third block is [32, 48) and the read wants [36, 44), so the block has the bytes while
    // the object ends at 40.
    reader.SetPosition(36);
    uint64_t value = 1;
    reader.Read8(&value);
    EXPECT_EQ(value, 0u);
    EXPECT_EQ(log.Entries().size(), 1u);
}

// Leaving the source and leaving the object are separate conditions with a report each, and a
// condition that has been reported stays silent afterwards.
TEST(CachedReader, BoundsReportsEveryFailingConditionOnce)
{
    struct Case
    {
        uint64_t start;
        uint64_t size;
        uint64_t position;
        size_t reports;
    };
    // The source has 256 bytes. In the first row 300 is beyond both the source and the object [0,
    // 100), hence two reports; in the second the object claims [0, 300), so 280 breaks only the
    // source's limit.
    const Case cases[] = {
        {0, 100, 300, 2}, // beyond the source and beyond the object
        {0, 300, 280, 1}, // beyond the source only
        {50, 10, 40, 1},  // before the object
        {50, 10, 55, 0},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        CountingSource source(Bytes(256), 64);
        CachedReader reader;
        reader.InitRead(source, c.start, c.size);
        reader.SetPosition(c.position);
        // As bad a position as the one before in the failing rows, and it must add no report.
        reader.SetPosition(c.position + 1);
        reader.End();
        EXPECT_EQ(log.Entries().size(), c.reports) << c.position;
        EXPECT_EQ(reader.IsOutOfBounds(), c.reports > 0);
    }
}

TEST(CachedReader, BulkReadCopiesWholeBlocksDirectly)
{
    CountingSource source(Bytes(1024), 64);
    CachedReader reader;
    reader.InitRead(source, 0, 1024);
    reader.SetPosition(16);        // a quarter into block 0
    std::string buffer(224, '\0'); // 3.5 blocks
    // The 224 bytes split into 48 up to the edge at 64, 128 for blocks 1 and 2, and 48 from block
    // 3. The two whole blocks go to the buffer in a single direct read and are not locked.
    reader.Read(buffer.data(), buffer.size());
    EXPECT_EQ(buffer, source.m_Bytes.substr(16, 224));
    EXPECT_EQ(source.m_DirectReads, (std::vector<CountingSource::Range>{{64, 128}}));
    EXPECT_EQ(source.m_Locks, (std::vector<int32_t>{0, 3})) << "0.75 block before and after, through the cache";
    EXPECT_EQ(reader.GetPosition(), 240u);
    uint32_t after = 0;
    reader.Read4(&after);
    EXPECT_EQ(after, Load<uint32_t>(source.m_Bytes, 240));
    reader.End();
    EXPECT_EQ(source.m_Locked, 0);
}

TEST(CachedReader, SkipAlignAndPositionedReads)
{
    CountingSource source(Bytes(256), 32);
    CachedReader reader;
    reader.InitRead(source, 0, 256);
    reader.Align4();
    EXPECT_EQ(reader.GetPosition(), 0u) << "aligned already";
    reader.Skip(5);
    reader.Align4();
    EXPECT_EQ(reader.GetPosition(), 8u);
    reader.Skip(100);
    EXPECT_EQ(reader.GetPosition(), 108u);

    uint64_t value = 0;
    reader.Read8At(&value, 30); // across the edge of blocks 0 and 1
    EXPECT_EQ(value, Load<uint64_t>(source.m_Bytes, 30));
    EXPECT_EQ(reader.GetPosition(), 38u);
    uint16_t small = 0;
    reader.ReadUInt16At(&small, 2); // block 0, while block 1 is cached
    EXPECT_EQ(small, Load<uint16_t>(source.m_Bytes, 2));
    reader.SetPosition(62); // two bytes across blocks 1 and 2
    uint16_t swapped16 = 0;
    reader.ReadSwappedUInt16(&swapped16);
    EXPECT_EQ(swapped16, __builtin_bswap16(Load<uint16_t>(source.m_Bytes, 62)));
    EXPECT_EQ(reader.GetPosition(), 64u);

    uint32_t swapped = 0;
    reader.SetPosition(40);
    reader.Read4Swapped(&swapped);
    EXPECT_EQ(swapped, __builtin_bswap32(Load<uint32_t>(source.m_Bytes, 40)));
    uint64_t swapped8 = 0;
    // The cursor is at 44 after the swapped four-byte read. Reversing eight bytes equals reversing
    // each half and exchanging the halves, so the word stored first ends up in the upper half.
    reader.Read8Swapped(&swapped8);
    const uint32_t low = Load<uint32_t>(source.m_Bytes, 44);
    const uint32_t high = Load<uint32_t>(source.m_Bytes, 48);
    EXPECT_EQ(swapped8, (uint64_t(__builtin_bswap32(low)) << 32) | __builtin_bswap32(high));
    reader.End();
    EXPECT_FALSE(reader.IsOutOfBounds());
}

TEST(CachedReader, UnreadableBlockIsReportedNotReturned)
{
    LogCapture log;
    CountingSource source(Bytes(256), 64);
    source.m_FailingBlock = 1;
    CachedReader reader;
    reader.InitRead(source, 0, 256);
    // The read covers [60, 68): four bytes lie in readable block 0 and four in the failing block.
    // None of the readable half may remain in the value.
    reader.SetPosition(60);
    uint64_t value = 1;
    reader.Read8(&value);
    EXPECT_EQ(value, 0u);
    EXPECT_TRUE(reader.IsOutOfBounds());
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_NE(log.Entries()[0].message.find("[Block could not be read!]"), std::string::npos);
    reader.End();
}

TEST(BlockMemoryCacheWriter, WritesReadBackAcrossBlocks)
{
    struct Case
    {
        size_t size;
        size_t blocks;
    };
    // Blocks hold 256 bytes and the count is size / 256 + 1. A size that exactly fills a block has
    // another one behind it, so 256 gives 2, and an empty stream still has one. 70000 / 256 is
    // 273, which gives 274.
    const Case cases[] = {{0, 1}, {255, 1}, {256, 2}, {257, 2}, {1000, 4}, {70000, 274}};
    for (const Case& c : cases)
    {
        const std::string bytes = Bytes(c.size);
        BlockMemoryCacheWriter memory(MemLabel::Serialization);
        CachedWriter writer;
        writer.InitWrite(memory);
        // Single bytes first, then the rest in one bulk write that crosses blocks.
        const size_t head = std::min<size_t>(c.size, 3);
        for (size_t i = 0; i < head; ++i)
            writer.Write1(bytes.data() + i);
        writer.Write(bytes.data() + head, c.size - head);
        EXPECT_EQ(writer.GetPosition(), c.size);
        EXPECT_TRUE(writer.CompleteWriting());
        EXPECT_EQ(memory.GetFileLength(), c.size);
        EXPECT_EQ(memory.GetBlockCount(), c.blocks) << c.size;
        EXPECT_EQ(memory.GetLockCount(), 0);

        // Reads from the writer's own blocks, so memory must outlive source.
        MemoryCacherReadBlocks source(memory.GetCacheBlocks(), memory.GetFileLength(), memory.GetCacheSize());
        std::string back(c.size, '\0');
        EXPECT_TRUE(ReadFileCache(source, back.data(), 0, c.size));
        EXPECT_EQ(back, bytes) << c.size;
    }
}

TEST(BlockMemoryCacheWriter, ValuesAndAlignment)
{
    BlockMemoryCacheWriter memory(MemLabel::Serialization);
    CachedWriter writer;
    writer.InitWrite(memory);
    writer.Align4();
    EXPECT_EQ(writer.GetPosition(), 0u) << "aligned already: nothing written";
    const uint8_t one = 0xAB;
    writer.Write1(&one);
    writer.Align4();
    EXPECT_EQ(writer.GetPosition(), 4u);
    for (uint32_t i = 0; i < 100; ++i) // 400 bytes cross a block edge on a 4-byte value
    {
        // Value i starts at 4 + 8 * i, so value 31 covers [252, 260) and is split four and four at
        // the block edge at 256. The low byte is i, which tells neighbouring values apart.
        const uint64_t wide = 0x1122334455667700ull + i;
        writer.Write8(&wide);
    }
    // Goes back to a block written earlier and fills two of the three padding bytes behind the
    // first byte.
    writer.SetPosition(1);
    const uint16_t patch = 0xBEEF;
    writer.Write2(&patch);
    // Returns to the end of the data, 4 + 100 * 8, before completing; the length expected next is
    // this position.
    writer.SetPosition(804);
    EXPECT_TRUE(writer.CompleteWriting());
    EXPECT_EQ(memory.GetFileLength(), 804u);

    MemoryCacherReadBlocks source(memory.GetCacheBlocks(), memory.GetFileLength(), memory.GetCacheSize());
    CachedReader reader;
    reader.InitRead(source, 0, 804);
    uint8_t first = 0;
    reader.Read1(&first);
    EXPECT_EQ(first, 0xAB);
    uint16_t patched = 0;
    reader.Read2(&patched);
    EXPECT_EQ(patched, 0xBEEF);
    // Three bytes have been read, so aligning moves from 3 to 4, where the wide values begin.
    reader.Align4();
    for (uint32_t i = 0; i < 100; ++i)
    {
        uint64_t wide = 0;
        reader.Read8(&wide);
        ASSERT_EQ(wide, 0x1122334455667700ull + i) << i;
    }
    EXPECT_EQ(reader.End(), 804u);
    EXPECT_FALSE(reader.IsOutOfBounds());
}

TEST(MemoryCacherReadBlocks, LastBlockIsValidForTheRest)
{
    std::string bytes = Bytes(1024);
    uint8_t* blocks[4];
    for (int i = 0; i < 4; ++i)
        blocks[i] = reinterpret_cast<uint8_t*>(bytes.data()) + i * 256;
    // Only 1000 of the 1024 bytes count. Block 3 starts at 768 and is valid for 232 bytes,
    // although the memory behind it goes on.
    MemoryCacherReadBlocks source(blocks, 1000, 256);
    struct Case
    {
        int32_t block;
        bool locked;
        ptrdiff_t length;
    };
    const Case cases[] = {{0, true, 256}, {3, true, 232}, {4, false, 0}, {-1, false, 0}};
    for (const Case& c : cases)
    {
        uint8_t* start = nullptr;
        uint8_t* end = nullptr;
        EXPECT_EQ(source.LockCacheBlock(c.block, &start, &end), c.locked) << c.block;
        EXPECT_EQ(end - start, c.length) << c.block;
    }
    // The source works on the caller's memory and makes no copy, so bytes must stay alive while it
    // is used.
    EXPECT_EQ(source.GetAddressOfMemory(), blocks[0]);

    std::string part(20, '\0');
    EXPECT_TRUE(ReadFileCache(source, part.data(), 250, 20));
    EXPECT_EQ(part, bytes.substr(250, 20));
    // [990, 1010) ends past 1000. The read reports failure but still delivers the ten valid bytes
    // and zeros the rest, even though the memory has bytes there.
    EXPECT_FALSE(ReadFileCache(source, part.data(), 990, 20)) << "past the total length";
    EXPECT_EQ(part.substr(0, 10), bytes.substr(990, 10));
    EXPECT_EQ(part.substr(10), std::string(10, '\0'));
}

// The calls end in the base classes, which return null and log an error under their own names, not
// the name of the derived class.
TEST(CacheBases, AddressOfMemoryWhereUnsupported)
{
    LogCapture log;
    CountingSource source(Bytes(16), 16);
    BlockMemoryCacheWriter memory(MemLabel::Serialization);
    EXPECT_EQ(source.GetAddressOfMemory(), nullptr);
    EXPECT_EQ(memory.GetAddressOfMemory(), nullptr);
    const std::vector<LogCapture::Entry> entries = log.Entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].message, "GetAddressOfMemory called on CacheReaderBase which does not support it");
    EXPECT_EQ(entries[1].message, "GetAddressOfMemory called on CacheWriterBase which does not support it");
    EXPECT_EQ(entries[0].type, kLogTypeError);
}
} // namespace
