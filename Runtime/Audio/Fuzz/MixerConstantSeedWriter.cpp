// Writes the mixer-constant entry's seeds with the constant writer: a plain
// two-group mixer with snapshots, one with sends, a receive, a duck and a wet
// effect, and one that names a plug-in nobody exports.

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Audio/Fuzz/MixerConstantWriter.h"
#include "tools/FuzzSupport/SeedCorpus.h"

namespace
{
// Each block has its own writer, so indices start again at 0, and Bytes returns a copy that
// outlives the writer.
SeedCorpus MakeMixerConstantSeeds()
{
    SeedCorpus seeds;
    {
        MixerConstantWriter writer;
        const int32_t master = writer.AddGroup("Master", -1);
        const int32_t music = writer.AddGroup("Music", master);
        writer.AddSnapshot(0);
        const int32_t quiet = writer.AddSnapshot(1);
        // -6.0206 dB is half amplitude, 20 * log10(0.5). Master holds parameters 0 and 1 and Music
        // 2 and 3, so this sets parameter 2 in the second snapshot only.
        writer.SetValue(quiet, writer.Group(music).volumeIndex, -6.0206f);
        writer.AddTransitionOverride(quiet, writer.Group(master).pitchIndex, 4);
        writer.AddExposedParameter(writer.Group(music).volumeIndex);
        seeds.push_back(writer.Bytes());
    }
    {
        MixerConstantWriter writer;
        const int32_t master = writer.AddGroup("Master", -1);
        const int32_t music = writer.AddGroup("Music", master);
        const int32_t voices = writer.AddGroup("Voices", master);
        MixerConstantWriter::Effect duck;
        duck.type = kMixerEffectDuckVolume;
        duck.group = music;
        // The effect stores parameter indices, not values: three groups took 0 to 5, so these
        // seven become 6 to 12, in the order listed.
        for (float value : {-20.0f, 4.0f, 0.01f, 0.2f, 0.0f, 6.0f, 1.0f})
            duck.parameters.push_back(writer.AddParameter(value));
        const int32_t duckIndex = writer.AddEffect(duck);
        MixerConstantWriter::Effect receive;
        receive.type = kMixerEffectReceive;
        receive.group = master;
        const int32_t receiveIndex = writer.AddEffect(receive);
        // The duck and the receive are added before the sends because a send names its target by
        // effect index, here 0 and 1.
        for (int32_t target : {duckIndex, receiveIndex})
        {
            MixerConstantWriter::Effect send;
            send.type = kMixerEffectSend;
            send.group = voices;
            send.sendTarget = target;
            send.wetLevel = writer.AddParameter(-3.0f);
            writer.AddEffect(send);
        }
        MixerConstantWriter::Effect lowpass;
        lowpass.type = FMOD_DSP_TYPE_LOWPASS;
        lowpass.group = voices;
        lowpass.wetLevel = writer.AddParameter(-6.0f);
        // Refers to an effect by its index, unlike wetLevel above, which is a parameter index.
        lowpass.dryLevelEffect = duckIndex;
        lowpass.parameters.push_back(writer.AddParameter(800.0f));
        writer.AddEffect(lowpass);
        MixerConstantWriter::Effect fader;
        // Has no parameters, and its send, wet and dry links stay at -1.
        fader.type = kMixerEffectEmbeddedFader;
        fader.group = voices;
        writer.AddEffect(fader);
        // Two buffers for two send targets; the writer does not work this count out from the
        // effects.
        writer.SetSideChainBufferCount(2);
        writer.AddSnapshot(2);
        writer.AddSnapshot(3);
        seeds.push_back(writer.Bytes());
    }
    {
        MixerConstantWriter writer;
        const int32_t master = writer.AddGroup("Master", -1);
        // Takes the first plug-in type, kMixerEffectFirstPlugin + 0, which stands for the first
        // name in the effect name block.
        writer.AddPluginEffect("Korva Shimmer", master);
        writer.AddSnapshot(5);
        seeds.push_back(writer.Bytes());
    }
    return seeds;
}
} // namespace

KORVA_SEED_WRITER(MixerConstantSeedWriter)(int argc, char** argv)
{
    return RunSeedWriter(argc, argv, [](const std::vector<std::string>&) { return MakeMixerConstantSeeds(); });
}
