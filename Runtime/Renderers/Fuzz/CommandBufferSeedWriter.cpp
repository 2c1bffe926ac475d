// Writes the command-buffer entry's seeds through the tests' recorder: the
// golden frame's buffer (temporary, targets, clear, draws, global texture),
// the globals, arrays and shadow-sampling commands, an unknown code and a
// stream cut inside a payload.

#include <string>
#include <vector>

#include "Runtime/Renderers/CommandBuffer.h"
#include "tools/FuzzSupport/SeedCorpus.h"
#include "tools/TestSupport/CommandBufferRecorder.h"

namespace
{
// Copies the recorded bytes out, then empties the stream, so one buffer and recorder can serve
// seed after seed, each starting at offset 0.
SeedInput StreamOf(RenderingCommandBuffer& buffer)
{
    SeedInput input;
    AppendBytes(input, buffer.GetStream().data(), buffer.GetStream().size());
    buffer.GetStream().clear();
    return input;
}

SeedCorpus MakeCommandBufferSeeds()
{
    SeedCorpus seeds;
    RenderingCommandBuffer* buffer = new RenderingCommandBuffer();
    CommandBufferRecorder record(*buffer);
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const float blue[4] = {0.1f, 0.2f, 0.6f, 1.0f};
    // Name id 5 ties this seed together: the target, the global texture and the release below all
    // refer to this temporary, so it has to come first and its release last.
    record.GetTemporaryRT(5, 64, 64, 7, 0, 0);
    record.SetRenderTarget(nullptr, 0, 5);
    record.ClearRenderTarget(1, blue, 1.0f, 0);
    record.DrawMesh(nullptr, identity, nullptr, 0, -1);
    record.SetGlobalTexture(6, nullptr, 0, 5);
    record.SetRenderTarget(nullptr, 2, -1);
    record.DrawMesh(nullptr, identity, nullptr, 0, 0);
    record.ReleaseTemporaryRT(5);
    seeds.push_back(StreamOf(*buffer));

    const float values[3] = {1.0f, 2.0f, 3.0f};
    record.SetGlobalFloat(7, 1.5f);
    record.SetGlobalVector(0x40000001, blue);
    record.SetGlobalVector(8, blue);
    // The count must match the elements in values, since they are written inline after the
    // payload.
    record.SetGlobalFloatArray(9, values, 3);
    record.SetShadowSamplingMode(nullptr, 3, -1, 1);
    record.DrawRenderer(nullptr, nullptr, 0, -1);
    record.IssuePluginEvent(nullptr, 4);
    seeds.push_back(StreamOf(*buffer));

    record.SetGlobalFloat(7, 1.0f);
    // Code 25 lies past kRenderCommandCount (21), so a walk visits the float command, then logs
    // and stops here.
    record.AppendCode(25);
    seeds.push_back(StreamOf(*buffer));

    record.SetGlobalFloat(7, 1.0f);
    record.SetGlobalVector(8, blue);
    SeedInput cut = StreamOf(*buffer);
    // The last payload is 20 bytes, an id and four floats; dropping 6 leaves 14, which ends two
    // bytes into the third float.
    cut.resize(cut.size() - 6);
    seeds.push_back(cut);
    // The seeds hold their own copies of the bytes, so the buffer can go.
    buffer->Release();
    return seeds;
}
} // namespace

KORVA_SEED_WRITER(CommandBufferSeedWriter)(int argc, char** argv)
{
    return RunSeedWriter(argc, argv, [](const std::vector<std::string>&) { return MakeCommandBufferSeeds(); });
}
