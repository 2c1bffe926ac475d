// The stream converter's fuzz entry over its seed corpus and over cut and
// bit-flipped copies of it, as an ordinary test under the sanitizers.

#include <gtest/gtest.h>

#include "Runtime/Archive/Fuzz/ArchiveStreamFuzzer.h"

namespace
{
TEST(ArchiveStreamFuzzCorpus, CutAndFlippedSeedsRunThroughTheEntry)
{
    uint32_t state = 2024;
    const auto next = [&state]()
    {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    const std::vector<std::vector<uint8_t>> corpus = MakeArchiveStreamSeedCorpus();
    ASSERT_FALSE(corpus.empty());
    for (const std::vector<uint8_t>& seed : corpus)
    {
        EXPECT_EQ(0, ArchiveStreamFuzzerEntry(seed.data(), seed.size()));
        for (size_t cut = kArchiveStreamPatternSize; cut < seed.size(); cut += 1 + seed.size() / 8)
            ArchiveStreamFuzzerEntry(seed.data(), cut);
        for (int round = 0; round < 12; ++round)
        {
            std::vector<uint8_t> mutated = seed;
            for (int flips = 1 + int(next() % 4); flips > 0; --flips)
                mutated[kArchiveStreamPatternSize + next() % (mutated.size() - kArchiveStreamPatternSize)] ^= uint8_t(1u << (next() % 8));
            ArchiveStreamFuzzerEntry(mutated.data(), mutated.size());
        }
    }
}
} // namespace
