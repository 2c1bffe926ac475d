// Readers on several threads share one archive reader: a whole block is decoded
// once, and a thread that asks for it while another decodes it waits and copies.

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "Runtime/Archive/ArchiveFormat.h"
#include "Runtime/Archive/ArchiveStorageReader.h"
#include "Runtime/Archive/Tests/Common/ArchiveTestSupport.h"

namespace
{
// One block per archive: an entry no reader uses may be taken for another block,
// so with two blocks a late reader could rightly decode a block a second time.
TEST(ArchiveCacheConcurrency, ThreadsShareAWholeBlockDecodedOnce)
{
    for (const int compression : {kCompressionLz4, kCompressionLzma})
    {
        SCOPED_TRACE(compression);
        const Bytes data = MakeTextBytes(131072, uint32_t(compression));
        KorvaFSBuilder builder;
        builder.blocks.push_back(
            {uint32_t(data.size()), uint16_t(compression), compression == kCompressionLz4 ? CompressLz4(data) : CompressLzma(data)});
        const Bytes bytes = builder.Build();
        int result;
        ArchiveStorageReader* reader = OpenReaderOverBytes(bytes, result);
        ASSERT_EQ(0, result);

        constexpr int kThreads = 8;
        std::atomic<int> ready{0};
        std::atomic<int> mismatches{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
        {
            threads.emplace_back(
                [&, t]
                {
                    Bytes got(data.size());
                    ready.fetch_add(1);
                    while (ready.load() < kThreads)
                        std::this_thread::yield();
                    // Half start at the block's first byte, half in its middle.
                    const uint64_t start = t % 2 == 0 ? 0 : data.size() / 2;
                    uint64_t read = 0;
                    if (!reader->Read(start, got.size() - start, got.data(), &read) || read != got.size() - start)
                        mismatches.fetch_add(1);
                    else if (!std::equal(got.begin(), got.begin() + long(read), data.begin() + long(start)))
                        mismatches.fetch_add(1);
                });
        }
        for (std::thread& thread : threads)
            thread.join();
        EXPECT_EQ(0, mismatches.load());
        EXPECT_EQ(1u, reader->GetWholeBlockDecodeCount());
        reader->ReleaseFile();
        reader->Release();
    }
}

// Two threads read one streamed block in rising steps of a window, one eight
// windows ahead, taking turns. A thread's window is its own until the block's
// end: the other never takes it, so each thread decodes every window once
// instead of restarting the other from the block's first byte at every turn.
TEST(ArchiveCacheConcurrency, EachThreadDecodesAStreamedBlockOnce)
{
    constexpr uint32_t kWindow = 65536;
    constexpr uint32_t kWindows = 16;
    constexpr uint32_t kLead = 8;
    const Bytes data = MakeTextBytes(size_t(kWindow) * kWindows, 7);
    KorvaFSBuilder builder;
    builder.blocks.push_back({uint32_t(data.size()), uint16_t(kCompressionLzma | uint16_t(kArchiveBlockFlagStreamed)), CompressLzma(data)});
    const Bytes bytes = builder.Build();
    int result;
    ArchiveStorageReader* reader = OpenReaderOverBytes(bytes, result);
    ASSERT_EQ(0, result);

    std::mutex mutex;
    std::condition_variable turned;
    uint32_t turn = 0;
    std::atomic<int> mismatches{0};
    // Turn 2k reads the lagging thread's window k, turn 2k+1 the leading one's window k + kLead.
    auto readWindows = [&](uint32_t parity, uint32_t first)
    {
        Bytes got(4096);
        for (uint32_t window = 0; window < kWindows; ++window)
        {
            std::unique_lock<std::mutex> lock(mutex);
            turned.wait(lock, [&] { return turn == 2 * window + parity; });
            if (window + first < kWindows)
            {
                const uint64_t start = uint64_t(window + first) * kWindow + 100;
                uint64_t read = 0;
                if (!reader->Read(start, got.size(), got.data(), &read) || read != got.size() ||
                    !std::equal(got.begin(), got.end(), data.begin() + long(start)))
                    mismatches.fetch_add(1);
            }
            ++turn;
            turned.notify_all();
        }
    };
    std::thread lagging(readWindows, 0u, 0u);
    std::thread leading(readWindows, 1u, kLead);
    lagging.join();
    leading.join();
    EXPECT_EQ(0, mismatches.load());
    // The lagging thread may read its last window from the leading one's finished entry.
    EXPECT_LE(reader->GetWindowDecodeCount(), 2 * kWindows);
    reader->ReleaseFile();
    reader->Release();
}
} // namespace
