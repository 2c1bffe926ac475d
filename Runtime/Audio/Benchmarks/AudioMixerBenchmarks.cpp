// The mixer runtime's costs beside plain loops of the same arithmetic, in the
// audio benchmarks' run: UpdateMixerMemory of a 20-group mixer during a
// smooth snapshot transition against a loop of the same interpolation and
// gains (target at most 1.5x), and "Duck Volume" over a 1,024-frame stereo
// block against a loop of the same compressor formula (target at most 1.2x).
// Measured (release, one pinned core, load about 14, 9 interleaved rounds,
// min / median / max of the rounds' ratios): the update 2.59 / 2.82 / 2.91,
// missed (424 ns against 151 ns; 544 ns against 227 ns before the fast
// exponential stopped calling ldexp, which both sides use, so the ratio rose
// as the cost fell): the update also sets 20 channel groups' gains on the kit
// and walks the groups for a playing channel to decide suspension, which the
// plain loop does not. The duck 0.86 / 1.02 / 1.07.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "Platform/FMOD/FMOD.h"
#include "Runtime/Audio/AudioEffectPlugins.h"
#include "Runtime/Audio/Fuzz/MixerConstantWriter.h"
#include "Runtime/Audio/mixer/AudioMixerRuntime.h"

namespace
{
constexpr int kGroups = 20;
constexpr unsigned int kFrames = 1024;

struct MixerForBenchmarks
{
    MixerForBenchmarks()
    {
        FMOD::System_Create(&system);
        system->setOutput(FMOD_OUTPUTTYPE_NOSOUND);
        system->init(32, 0, nullptr);
        const int32_t master = writer.AddGroup("Master", -1);
        for (int g = 1; g < kGroups; ++g)
            writer.AddGroup("Group", master);
        writer.AddSnapshot(1);
        const int32_t target = writer.AddSnapshot(1);
        for (int g = 0; g < kGroups; ++g)
            writer.SetValue(target, writer.Group(g).volumeIndex, -0.5f * static_cast<float>(g + 1));
        constant = &writer.Build();
        memory = CreateMixerMemory(*constant, *system, GetAudioMixerAllocator(), 0, false);
    }
    ~MixerForBenchmarks()
    {
        ReleaseMixerMemory(memory, *constant, *system, GetAudioMixerAllocator());
        system->release();
    }

    FMOD::System* system = nullptr;
    MixerConstantWriter writer;
    const MixerConstant* constant = nullptr;
    MixerMemory* memory = nullptr;
};

MixerForBenchmarks& Mixer()
{
    static MixerForBenchmarks s_Mixer;
    return s_Mixer;
}

void BM_UpdateMixerMemoryOf20GroupsInATransition(benchmark::State& state)
{
    MixerForBenchmarks& mixer = Mixer();
    int step = 0;
    for (auto _ : state)
    {
        // A transition of 1,000 updates, started again when it ends.
        if (step++ % 1000 == 0)
            SetMixerTransitionTarget(*mixer.constant, *mixer.memory, (step / 1000) % 2, 1.0f);
        UpdateMixerMemory(*mixer.constant, *mixer.memory, *mixer.system, 0.001f, 0.0f);
        benchmark::DoNotOptimize(mixer.memory->vuStates[kGroups - 1].targetGain);
    }
}
BENCHMARK(BM_UpdateMixerMemoryOf20GroupsInATransition)->Repetitions(9);

// The same progress, smooth interpolation of every parameter and gain of
// every group's volume, on plain arrays.
void BM_PlainLoopOfTheSameInterpolation(benchmark::State& state)
{
    MixerForBenchmarks& mixer = Mixer();
    const uint32_t count = mixer.constant->parameterCount;
    std::vector<float> start(count, 0.0f);
    std::vector<float> current(count, 0.0f);
    std::vector<float> last(count, -INFINITY);
    std::vector<float> gains(kGroups, 1.0f);
    float progress = 0.0f;
    int step = 0;
    for (auto _ : state)
    {
        const float* target = mixer.constant->snapshots[(step / 1000) % 2].values;
        if (step++ % 1000 == 0)
        {
            start = current;
            progress = 0.0f;
        }
        progress = std::min(progress + 0.001f, 1.0f);
        const float v = progress;
        const float shape = 3.0f * v * v - 2.0f * v * v * v;
        for (uint32_t p = 0; p < count; ++p)
            current[p] = start[p] == target[p] ? target[p] : start[p] + shape * (target[p] - start[p]);
        for (int g = 0; g < kGroups; ++g)
        {
            const int32_t volume = mixer.constant->groups[g].volumeIndex;
            if (current[volume] != last[volume])
                gains[g] = MixerDecibelsToGain(current[volume]);
        }
        last = current;
        benchmark::DoNotOptimize(gains.data());
    }
}
BENCHMARK(BM_PlainLoopOfTheSameInterpolation)->Repetitions(9);

struct DuckForBenchmarks
{
    DuckForBenchmarks() : in(kFrames * 2), out(kFrames * 2), sideChain(kFrames * 2)
    {
        for (size_t i = 0; i < in.size(); ++i)
        {
            in[i] = 0.4f * std::sin(static_cast<float>(i) * 0.01f);
            sideChain[i] = 0.6f * std::sin(static_cast<float>(i) * 0.003f);
        }
        record = FindBuiltInMixerEffect("Duck Volume");
        effect.sideChainBuffer = sideChain.data();
        effect.sideChainLength = static_cast<uint32_t>(sideChain.size());
        state.structSize = 80;
        state.sampleRate = 48000;
        state.sideChainBuffer = sideChain.data();
        state.effectData = &effect;
        record->create(&state);
    }
    ~DuckForBenchmarks() { record->release(&state); }

    const AudioEffectDefinitionRecord* record = nullptr;
    MixerEffectMemory effect = {};
    AudioEffectState state = {};
    std::vector<float> in;
    std::vector<float> out;
    std::vector<float> sideChain;
};

DuckForBenchmarks& Duck()
{
    static DuckForBenchmarks s_Duck;
    return s_Duck;
}

void BM_DuckVolumeOverAStereoBlock(benchmark::State& state)
{
    DuckForBenchmarks& duck = Duck();
    for (auto _ : state)
    {
        duck.record->process(&duck.state, duck.in.data(), duck.out.data(), kFrames, 2, 2);
        benchmark::DoNotOptimize(duck.out.data());
    }
}
BENCHMARK(BM_DuckVolumeOverAStereoBlock)->Repetitions(9);

// The compressor formula with the defaults, inline.
void BM_PlainLoopOfTheCompressorFormula(benchmark::State& state)
{
    DuckForBenchmarks& duck = Duck();
    const float threshold = -10.0f, ratio = 2.0f, attackTime = 0.1f, releaseTime = 0.3f, makeupDb = 0.0f, kneeDb = 10.0f, mix = 1.0f;
    float envelope = 0.0f;
    float gain = 1.0f;
    for (auto _ : state)
    {
        const float rate = 48000.0f;
        const float attack = 1.0f - std::pow(0.00999999f, 1.0f / (2.0f * attackTime * rate));
        const float release = 1.0f - std::pow(0.00999999f, 1.0f / (2.0f * releaseTime * rate));
        const float makeup = std::pow(10.0f, makeupDb / 20.0f);
        const float t = std::pow(10.0f, -threshold / 10.0f);
        const float k = std::pow(10.0f, -kneeDb / 10.0f);
        const float slope = 1.0f / ratio - 1.0f;
        for (size_t i = 0; i < duck.in.size(); ++i)
        {
            const float x = duck.in[i];
            const float y = x + (duck.sideChain[i] - x) * mix;
            const float p = y * y + 1e-11f;
            envelope += (p - envelope) * (envelope < p ? attack : release) + 1e-16f;
            const float r = t * envelope;
            if (r < k)
                gain = makeup;
            else if (r >= 1.0f / k)
                gain = makeup * std::pow(r, slope * 0.5f);
            else
            {
                const float w = 10.0f * std::log10(r) + kneeDb;
                gain = makeup * std::pow(10.0f, w * w * slope * 0.0125f / kneeDb);
            }
            duck.out[i] = x * gain;
        }
        benchmark::DoNotOptimize(duck.out.data());
        benchmark::DoNotOptimize(gain);
    }
}
BENCHMARK(BM_PlainLoopOfTheCompressorFormula)->Repetitions(9);
} // namespace
