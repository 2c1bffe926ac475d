// Readers on several threads share one archive reader: a whole block is decoded
// once, and a thread that asks for it while another decodes it waits and copies.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "Runtime/Archive/ArchiveStorageReader.h"
#include "Runtime/Archive/Tests/Common/ArchiveTestSupport.h"

namespace
{
TEST(ArchiveCacheConcurrency, ThreadsShareAWholeBlockDecodedOnce)
{
    const Bytes first = MakeTextBytes(131072, 1), second = MakeTextBytes(131072, 2);
    KorvaFSBuilder builder;
    builder.blocks.push_back({uint32_t(first.size()), kCompressionLz4, CompressLz4(first)});
    builder.blocks.push_back({uint32_t(second.size()), kCompressionLzma, CompressLzma(second)});
    const Bytes bytes = builder.Build();
    Bytes all = first;
    all.insert(all.end(), second.begin(), second.end());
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
                Bytes got(all.size());
                ready.fetch_add(1);
                while (ready.load() < kThreads)
                    std::this_thread::yield();
                // Half start in the first block, half in the second; all read both.
                const uint64_t start = t % 2 == 0 ? 0 : first.size();
                uint64_t read = 0;
                if (!reader->Read(start, got.size() - start, got.data(), &read) || read != got.size() - start)
                    mismatches.fetch_add(1);
                else if (!std::equal(got.begin(), got.begin() + long(read), all.begin() + long(start)))
                    mismatches.fetch_add(1);
            });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(0, mismatches.load());
    EXPECT_EQ(2u, reader->GetWholeBlockDecodeCount());
    reader->ReleaseFile();
    reader->Release();
}
} // namespace
