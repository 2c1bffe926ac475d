#include <algorithm>
#include <atomic>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <thread>

#include "Runtime/Files/MemoryFileData.h"
#include "tools/TestSupport/PosixTestFiles.h"
#include "Runtime/Hashing/CRC32.h"

namespace
{
constexpr uint64_t kBlock = RingBufferMemoryFileData::kBlockSize;

// A writer thread streams 16 MiB in random pieces into a bounded ring while the
// reader reads random pieces and discards behind itself: the bytes arrive whole
// and in order, and the ring never holds more than its four blocks.
TEST(RingBufferConcurrency, StreamsSixteenMebibytesThroughFourBlocks)
{
    constexpr uint64_t kTotal = 16u << 20;
    RingBufferMemoryFileData* ring = new RingBufferMemoryFileData(MemLabel::File);
    ring->SetUnbounded(false);
    const std::string source = PatternBytes(1 << 20, 11);

    uint32_t writtenCrc = CRC32Begin();
    std::thread writer(
        [&]
        {
            std::mt19937 random(7);
            uint64_t written = 0;
            while (written < kTotal)
            {
                uint64_t piece = std::min<uint64_t>(std::uniform_int_distribution<uint64_t>(1, 50000)(random), kTotal - written);
                const uint64_t offset = written % (source.size() - piece);
                const uint64_t count = ring->Write(0, piece, source.data() + offset);
                if (count != piece)
                {
                    ADD_FAILURE() << "short write of " << count << " bytes out of " << piece;
                    break;
                }
                writtenCrc = UpdateCRC32(writtenCrc, source.data() + offset, static_cast<size_t>(count));
                written += count;
            }
            ring->FinishWriting();
        });

    uint32_t readCrc = CRC32Begin();
    std::mt19937 random(8);
    std::string buffer(2 * kBlock, '\0');
    uint64_t read = 0;
    uint64_t mostBlocks = 0;
    for (;;)
    {
        // At most two blocks at once: the writer can hold the two after them.
        const uint64_t wanted = std::uniform_int_distribution<uint64_t>(1, 2 * kBlock)(random);
        const uint64_t count = ring->Read(read, wanted, buffer.data());
        readCrc = UpdateCRC32(readCrc, buffer.data(), static_cast<size_t>(count));
        read += count;
        ring->DiscardBefore(read);
        mostBlocks = std::max(mostBlocks, ring->GetBlockCount());
        if (count < wanted)
            break;
    }
    writer.join();

    EXPECT_EQ(read, kTotal);
    EXPECT_EQ(CRC32End(readCrc), CRC32End(writtenCrc));
    EXPECT_LE(mostBlocks, 4u);
    EXPECT_LE(ring->GetBlockCount(), 4u);
    ring->Release();
}

// A reader waiting for bytes that never come returns what it has once the ring
// stops blocking; so does a writer waiting for a free block.
TEST(RingBufferConcurrency, SetBlockingFalseReleasesWaitingReaderAndWriter)
{
    RingBufferMemoryFileData* ring = new RingBufferMemoryFileData(MemLabel::File);
    const std::string bytes = PatternBytes(kBlock, 12);
    ASSERT_EQ(ring->Write(0, bytes.size(), bytes.data()), kBlock);

    std::atomic<uint64_t> got{~uint64_t(0)};
    std::thread reader(
        [&]
        {
            std::string buffer(3 * kBlock, '\0');
            got = ring->Read(0, buffer.size(), buffer.data());
        });
    ring->SetBlocking(false);
    reader.join();
    EXPECT_EQ(got.load(), kBlock);

    ring->SetBlocking(true);
    ring->SetUnbounded(false);
    const std::string more = PatternBytes(4 * kBlock, 13);
    std::atomic<uint64_t> wrote{0};
    std::thread writer([&] { wrote = ring->Write(0, more.size(), more.data()); });
    ring->SetBlocking(false);
    writer.join();
    // One block was queued before; three more fit under the limit of four.
    EXPECT_EQ(wrote.load(), 3 * kBlock);
    ring->Release();
}
} // namespace
