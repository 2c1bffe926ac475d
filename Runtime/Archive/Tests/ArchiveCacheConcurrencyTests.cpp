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
} // namespace
