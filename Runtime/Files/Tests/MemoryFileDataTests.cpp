#include "Runtime/Files/MemoryFileData.h"

#include <algorithm>
#include <cstring>
#include <random>
#include <gtest/gtest.h>
#include <string>

#include "Runtime/Allocator/MemoryManager.h"
#include "tools/TestSupport/PosixTestFiles.h"

namespace
{
std::string ReadAll(MemoryFileData& store)
{
    std::string bytes(static_cast<size_t>(store.Size()), '\x7f');
    bytes.resize(static_cast<size_t>(store.Read(0, bytes.size(), bytes.data())));
    return bytes;
}

// Releases the creation reference at the end of the test.
template <class Store> struct Held
{
    explicit Held(Store* store) : m_Store(store) {}
    ~Held() { m_Store->Release(); }
    Store* operator->() { return m_Store; }
    Store& operator*() { return *m_Store; }
    Store* m_Store;
};

TEST(SingleBlockMemoryFileDataTest, ForeignBytesAreNeverGrownInto)
{
    char foreign[8] = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'};
    Held store(SingleBlockMemoryFileData::Create(MemLabel::File, foreign, sizeof(foreign), false));
    EXPECT_FALSE(store->OwnsBytes());
    EXPECT_EQ(store->Write(6, 4, "WXYZ"), 2u);
    EXPECT_EQ(store->Write(8, 1, "Q"), 0u);
    EXPECT_EQ(std::string(foreign, 8), "abcdefWX");
    EXPECT_EQ(store->Size(), 8u);

    // A longer length moves the bytes into owned memory; the caller's stay as they were.
    store->SetLength(12);
    EXPECT_TRUE(store->OwnsBytes());
    EXPECT_EQ(store->Write(0, 1, "0"), 1u);
    EXPECT_EQ(ReadAll(*store), std::string("0bcdefWX\0\0\0\0", 12));
    EXPECT_EQ(foreign[0], 'a');
}

TEST(SingleBlockMemoryFileDataTest, OwnedStoreGrowsAndFillsGapsWithZeros)
{
    Held store(SingleBlockMemoryFileData::Create(MemLabel::File, nullptr, 0, false));
    EXPECT_EQ(store->Size(), 0u);
    EXPECT_EQ(store->Write(5, 3, "xyz"), 3u);
    EXPECT_EQ(ReadAll(*store), std::string("\0\0\0\0\0xyz", 8));
    store->SetLength(2);
    store->SetLength(6);
    EXPECT_EQ(ReadAll(*store), std::string(6, '\0'));

    Held zeros(SingleBlockMemoryFileData::Create(MemLabel::File, nullptr, 4, false));
    EXPECT_EQ(ReadAll(*zeros), std::string(4, '\0'));

    void* data = nullptr;
    ASSERT_TRUE(store->LockData(&data));
    EXPECT_NE(data, nullptr);
    store->UnlockData(data);

    Held copy(static_cast<SingleBlockMemoryFileData*>(store->Clone()));
    EXPECT_EQ(copy->Write(0, 1, "c"), 1u);
    EXPECT_EQ(ReadAll(*store), std::string(6, '\0'));
    EXPECT_EQ(copy->GetMemoryLabel(), MemLabel::File);
}

TEST(SingleBlockMemoryFileDataTest, OwnedCallerBytesAreServedWithoutCopying)
{
    char* bytes = static_cast<char*>(KORVA_MALLOC(MemLabel::File, 4));
    memcpy(bytes, "abcd", 4);
    Held store(SingleBlockMemoryFileData::Create(MemLabel::File, bytes, 4, true));
    void* data = nullptr;
    ASSERT_TRUE(store->LockData(&data));
    EXPECT_EQ(data, bytes);
    store->UnlockData(data);
    EXPECT_TRUE(store->OwnsBytes());
    EXPECT_EQ(ReadAll(*store), "abcd");
}

TEST(MultiBlocksMemoryFileDataTest, UnwrittenRangesReadAsZeros)
{
    Held store(new MultiBlocksMemoryFileData(MemLabel::File, 8192));
    EXPECT_EQ(store->Write(100000, 3, "abc"), 3u);
    EXPECT_EQ(store->Size(), 100003u);
    const std::string expected = std::string(100000, '\0') + "abc";
    EXPECT_EQ(ReadAll(*store), expected);

    void* data = nullptr;
    ASSERT_TRUE(store->LockData(&data));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::string(static_cast<char*>(data), 100003), expected);
    store->UnlockData(data);

    // A length without any write has no first block to point at.
    Held empty(new MultiBlocksMemoryFileData(MemLabel::File, 8192));
    empty->SetLength(100);
    ASSERT_TRUE(empty->LockData(&data));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::string(static_cast<char*>(data), 100), std::string(100, '\0'));
    empty->UnlockData(data);
}

TEST(MultiBlocksMemoryFileDataTest, LengthCutsInsideABlockAndGrowsBackAsZeros)
{
    const std::string bytes = PatternBytes(20000, 3);
    Held store(new MultiBlocksMemoryFileData(MemLabel::File, 8192));
    EXPECT_EQ(store->Write(0, bytes.size(), bytes.data()), bytes.size());
    store->SetLength(9000);
    EXPECT_EQ(ReadAll(*store), bytes.substr(0, 9000));
    store->SetLength(20000);
    EXPECT_EQ(ReadAll(*store), bytes.substr(0, 9000) + std::string(11000, '\0'));

    // A write at the start keeps the blocks after it.
    EXPECT_EQ(store->Write(0, 4, "head"), 4u);
    EXPECT_EQ(store->Size(), 20000u);

    void* data = nullptr;
    ASSERT_TRUE(store->LockData(&data));
    EXPECT_EQ(std::string(static_cast<char*>(data), 4), "head");
    store->UnlockData(data);
}

TEST(MultiBlocksMemoryFileDataTest, CloneCopiesWrittenBlocksOnly)
{
    Held store(new MultiBlocksMemoryFileData(MemLabel::File, 8192));
    store->Write(20000, 2, "zz");
    Held copy(static_cast<MultiBlocksMemoryFileData*>(store->Clone()));
    EXPECT_EQ(copy->GetBlockSize(), 8192u);
    EXPECT_EQ(ReadAll(*copy), ReadAll(*store));
    copy->Write(0, 1, "c");
    EXPECT_EQ(ReadAll(*store), std::string(20000, '\0') + "zz");
}

// Random writes (inside, at and past the end) and length changes against a string
// that models them: every byte that was never written reads as zero.
TEST(MemoryFileDataTest, BlockStoresMatchAModelUnderRandomWritesAndLengths)
{
    MemoryFileData* stores[] = {SingleBlockMemoryFileData::Create(MemLabel::File, nullptr, 0, false),
                                new MultiBlocksMemoryFileData(MemLabel::File, 16)};
    for (MemoryFileData* store : stores)
    {
        std::string model;
        std::mt19937 random(99);
        for (int step = 0; step < 2000; ++step)
        {
            const size_t position = std::uniform_int_distribution<size_t>(0, model.size() + 40)(random);
            const size_t size = std::uniform_int_distribution<size_t>(0, 50)(random);
            if (random() % 3 == 0)
            {
                store->SetLength(position);
                model.resize(position, '\0');
            }
            else
            {
                const std::string bytes = PatternBytes(size, static_cast<unsigned>(step));
                ASSERT_EQ(store->Write(position, size, bytes.data()), size);
                if (size != 0)
                {
                    model.resize(std::max(model.size(), position + size), '\0');
                    model.replace(position, size, bytes);
                }
            }
            ASSERT_EQ(ReadAll(*store), model) << "step " << step;
        }
        store->Release();
    }
}

TEST(RingBufferMemoryFileDataTest, SingleThreadRoundTripAndDiscard)
{
    Held ring(new RingBufferMemoryFileData(MemLabel::File));
    const std::string bytes = PatternBytes(100000, 5);
    EXPECT_EQ(ring->Write(12345, bytes.size(), bytes.data()), bytes.size());
    // Three full blocks are queued; the rest waits in the block being written.
    EXPECT_EQ(ring->Size(), 3 * RingBufferMemoryFileData::kBlockSize);
    ring->FinishWriting();
    EXPECT_EQ(ring->Size(), bytes.size());
    EXPECT_EQ(ring->Write(0, 3, "abc"), 0u);

    std::string read(bytes.size() + 10, '\0');
    EXPECT_EQ(ring->Read(0, read.size(), read.data()), bytes.size());
    read.resize(bytes.size());
    EXPECT_EQ(read, bytes);

    ring->DiscardBefore(70000);
    char byte = 0;
    EXPECT_EQ(ring->Read(1000, 1, &byte), 0u);
    EXPECT_EQ(ring->Read(70000, 1, &byte), 1u);
    EXPECT_EQ(byte, bytes[70000]);
    EXPECT_EQ(ring->Size(), bytes.size());

    void* data = &byte;
    EXPECT_FALSE(ring->LockData(&data));
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(ring->Clone(), nullptr);
}

TEST(RingBufferMemoryFileDataTest, BoundedWriterThatMayNotWaitStopsAtTheLimit)
{
    Held ring(new RingBufferMemoryFileData(MemLabel::File));
    ring->SetUnbounded(false);
    ring->SetBlocking(false);
    const std::string bytes = PatternBytes(6 * RingBufferMemoryFileData::kBlockSize, 6);
    EXPECT_EQ(ring->Write(0, bytes.size(), bytes.data()), 4 * RingBufferMemoryFileData::kBlockSize);
    EXPECT_EQ(ring->GetBlockCount(), 4u);

    ring->RaiseBlockLimit(2);
    ring->RaiseBlockLimit(5);
    EXPECT_EQ(ring->Write(0, RingBufferMemoryFileData::kBlockSize, bytes.data()), RingBufferMemoryFileData::kBlockSize);
    EXPECT_EQ(ring->GetBlockCount(), 5u);

    // A reader that may not wait answers with what is queued.
    std::string read(6 * RingBufferMemoryFileData::kBlockSize, '\0');
    EXPECT_EQ(ring->Read(0, read.size(), read.data()), 5 * RingBufferMemoryFileData::kBlockSize);
}
} // namespace
