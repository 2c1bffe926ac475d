// The fuzz entry over the seed corpus that the writer makes, and over
// deterministic mutations of it, as an ordinary test under the sanitizers.

#include <gtest/gtest.h>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Persistence/Fuzz/SerializedFileFuzzer.h"
#include "Runtime/Persistence/SerializedFile.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "cmake/TestMain/TestEnvironment.h"

namespace
{
class FuzzerEnvironment : public ::testing::Environment
{
public:
    // Google Test calls this once, after the last test, so the entry is not shut down between
    // inputs or between the two tests.
    void TearDown() override { ShutdownSerializedFileFuzzer(); }
};

::testing::Environment* const s_Environment = KORVA_TEST_ENVIRONMENT(new FuzzerEnvironment);

// Takes the bytes by value because the block table needs pointers it may write through. 600 bytes
// give blocks at 0, 256 and 512, and the length passed to the reader marks the last one as short.
// The copy and the table have to live until Release.
int32_t OpenResult(std::vector<uint8_t> bytes)
{
    std::vector<uint8_t*> blocks;
    for (size_t at = 0; at < bytes.size(); at += 256)
        blocks.push_back(bytes.data() + at);
    SerializedFile* file = KORVA_NEW(SerializedFile, MemLabel::Serialization);
    const int32_t result = file->Open(KORVA_NEW(MemoryCacherReadBlocks, MemLabel::File, blocks.data(), bytes.size(), 256), nullptr, 0);
    file->Release();
    return result;
}

TEST(SerializedFileFuzzCorpus, EverySeedOpensAndRunsThroughTheEntry)
{
    const std::vector<std::vector<uint8_t>> corpus = MakeSerializedFileSeedCorpus();
    // An empty corpus would let the loop pass without checking anything.
    ASSERT_FALSE(corpus.empty());
    for (size_t i = 0; i < corpus.size(); ++i)
    {
        SCOPED_TRACE(testing::Message() << "seed " << i);
        EXPECT_EQ(SerializedFileFormat::kHeaderOK, OpenResult(corpus[i]));
        EXPECT_EQ(0, SerializedFileFuzzerEntry(corpus[i].data(), corpus[i].size()));
    }
}

TEST(SerializedFileFuzzCorpus, MutatedSeedsRunThroughTheEntry)
{
    const std::vector<std::vector<uint8_t>> corpus = MakeSerializedFileSeedCorpus();
    uint32_t state = 12345;
    const auto next = [&state]()
    {
        // The state wraps modulo 2^32, which is defined for unsigned values. The fixed start gives
        // the same mutations in each run, and the shift drops the low bits, which repeat soonest.
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    for (const std::vector<uint8_t>& seed : corpus)
    {
        // At most 16 truncations, from the empty input up: 1600 bytes give a step of 101 and cuts
        // 0, 101 and so on to 1515.
        for (size_t cut = 0; cut < seed.size(); cut += 1 + seed.size() / 16)
            SerializedFileFuzzerEntry(seed.data(), cut);
        for (int round = 0; round < 48; ++round)
        {
            std::vector<uint8_t> mutated = seed;
            // One to four flips; two that hit the same bit cancel out.
            for (int flips = 1 + int(next() % 4); flips > 0; --flips)
                mutated[next() % mutated.size()] ^= uint8_t(1u << (next() % 8));
            SerializedFileFuzzerEntry(mutated.data(), mutated.size());
        }
    }
}
} // namespace
