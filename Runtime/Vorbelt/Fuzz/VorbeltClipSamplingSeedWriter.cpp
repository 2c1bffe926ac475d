// The sampling entry's seeds: clips of the test writer, with and without the
// terminating frame, dense parts of several sizes and none.

#include "Runtime/Vorbelt/Fuzz/ClipSamplingFuzzInput.h"
#include "tools/FuzzSupport/SeedCorpus.h"

namespace
{
// Gives six seeds: curve counts 1, 4 and 7, each with and without a terminating frame.
SeedCorpus MakeClipSamplingSeeds()
{
    SeedCorpus seeds;
    for (uint32_t curves : {1u, 4u, 7u})
        for (bool terminating : {true, false})
        {
            vorbelt_test::ClipDescription clip;
            clip.streamedCurveCount = curves;
            clip.terminatingFrame = terminating;
            for (uint32_t f = 0; f < 3; ++f)
            {
                vorbelt_test::StreamFrame frame{0.5f * f, {}};
                // The stride f + 1 thins the keys from frame to frame. With 7 curves, frame 0 keys
                // all seven, frame 1 keys 0, 2, 4 and 6, and frame 2 keys 0, 3 and 6.
                for (uint32_t c = 0; c < curves; c += f + 1)
                    frame.keys.push_back({c, {0.1f * c, -0.5f, 1.0f, float(f)}});
                clip.frames.push_back(frame);
            }
            // Zero frames leave denseSamples empty while the dense curve count stays set, so the
            // sampler has outputs to fill but no frame to read.
            clip.denseFrameCount = terminating ? 4 : 0;
            clip.denseCurveCount = curves;
            clip.denseSampleRate = 30.0f;
            clip.denseBeginTime = 0.1f;
            for (uint32_t i = 0; i < clip.denseFrameCount * curves; ++i)
                clip.denseSamples.push_back(0.25f * i);
            seeds.push_back(EncodeClipSamplingFuzzInput(clip));
        }
    return seeds;
}
} // namespace

KORVA_SEED_WRITER(VorbeltClipSamplingSeedWriter)(int argc, char** argv)
{
    return RunSeedWriter(argc, argv, [](const std::vector<std::string>&) { return MakeClipSamplingSeeds(); });
}
