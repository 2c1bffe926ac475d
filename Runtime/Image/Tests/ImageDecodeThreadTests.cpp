/*
 * Checks ASTC decoding on six threads at once against results worked out beforehand on the test's
 * own thread. The expected blocks and texels are complete before the first thread starts and are
 * only read after that, so they need no lock. The threads count mismatches, and the test judges
 * the counts after joining them.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "Runtime/Image/TextureDecompression.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Image/Tests/BlockTestData.h"

namespace
{
// Decoders run on the render thread, loading threads and jobs at once: the
// shared astc-encoder contexts are made once and serve one image at a time.
TEST(ImageDecodeThreadTests, ASTCDecodesFromManyThreadsAtOnce)
{
    constexpr int32_t kWidth = 24, kHeight = 20;
    const std::vector<uint8_t> card = MakeRGBATestCard(kWidth, kHeight, 31);
    std::vector<ASTCTestCardDecode> expected;
    for (int32_t format : {48, 50, 53})
        expected.push_back(DecodeASTCTestCard(card, kWidth, kHeight, format));
    std::vector<std::thread> threads;
    // Each thread writes only its own element, so the counters need no lock.
    std::vector<int> mismatches(6, 0);
    for (int t = 0; t < 6; ++t)
        threads.emplace_back(
            [&, t]
            {
                const int32_t formats[3] = {48, 50, 53};
                for (int round = 0; round < 20; ++round)
                {
                    // Neighbouring threads start on different formats: thread 1 in round 4 takes
                    // (1 + 4) % 3 = 2, format 53.
                    const size_t which = static_cast<size_t>((t + round) % 3);
                    std::vector<uint8_t> out(static_cast<size_t>(kWidth) * kHeight * 4);
                    if (!DecompressNativeTextureFormat(formats[which], kWidth, kHeight, expected[which].blocks.data(), kWidth, kHeight,
                                                       out.data()) ||
                        out != expected[which].direct)
                        ++mismatches[static_cast<size_t>(t)];
                }
            });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(mismatches, std::vector<int>(6, 0));
}
} // namespace
