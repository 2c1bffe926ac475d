// The fuzz entry over the seed corpus that our writers make, and over cut and
// bit-flipped copies of it, as an ordinary test under the sanitizers.

#include <gtest/gtest.h>

#include "Runtime/Archive/ArchiveStorageReader.h"
#include "Runtime/Archive/Fuzz/ArchiveFuzzer.h"
#include "Runtime/Archive/Tests/Common/ArchiveTestSupport.h"

namespace
{
TEST(ArchiveFuzzCorpus, EverySeedOpensAndRunsThroughTheEntry)
{
    const std::vector<Bytes> corpus = MakeArchiveSeedCorpus();
    ASSERT_GE(corpus.size(), 12u);
    for (size_t i = 0; i < corpus.size(); ++i)
    {
        SCOPED_TRACE(testing::Message() << "seed " << i);
        int result;
        ArchiveStorageReader* reader = OpenReaderOverBytes(corpus[i], result);
        EXPECT_EQ(0, result);
        // A failed open still hands back a reader, so Release runs on both paths, while
        // ReleaseFile is kept for one that opened.
        if (result == 0)
            reader->ReleaseFile();
        reader->Release();
        EXPECT_EQ(0, ArchiveFuzzerEntry(corpus[i].data(), corpus[i].size()));
    }
}

TEST(ArchiveFuzzCorpus, CutAndFlippedSeedsRunThroughTheEntry)
{
    // The fixed start makes each run cut and flip the same way, so a failure can be repeated.
    uint32_t state = 12345;
    const auto next = [&state]()
    {
        state = state * 1664525u + 1013904223u;
        // The low bits of such a generator repeat after few steps and the callers take small
        // remainders, so the low eight are dropped.
        return state >> 8;
    };
    for (const Bytes& seed : MakeArchiveSeedCorpus())
    {
        // The step grows with the seed and holds this to at most 64 cuts: 6400 bytes step by 101,
        // from 0 to 6363.
        for (size_t cut = 0; cut < seed.size(); cut += 1 + seed.size() / 64)
            ArchiveFuzzerEntry(seed.data(), cut);
        for (int round = 0; round < 64; ++round)
        {
            Bytes mutated = seed;
            for (int flips = 1 + int(next() % 4); flips > 0; --flips)
                mutated[next() % mutated.size()] ^= uint8_t(1u << (next() % 8));
            ArchiveFuzzerEntry(mutated.data(), mutated.size());
        }
    }
}
} // namespace
