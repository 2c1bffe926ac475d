// The mixer's built-in effects, defined through the native effect record and
// run through the plug-in wrapper on the kit's mixer thread.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Audio/AudioEffectPlugins.h"
#include "Runtime/Audio/mixer/AudioMixerRuntime.h"

namespace
{
// ---- Faders ----

int FaderProcess(AudioEffectState* state, float* in, float* out, unsigned int frames, int inChannels, int)
{
    // Both fader definitions use this callback. Flags in the state they are given, not the
    // definition, decide whether gain, metering and suspend tracking run.
    ProcessMixerFader(*static_cast<MixerFaderState*>(state->effectData), in, out, frames, inChannels);
    return 0;
}

// ---- Send and receive ----

// The block's samples the sidechain holds; a block longer than the sidechain
// only reaches as far as it goes.
size_t SideChainSamples(const MixerEffectMemory& effect, unsigned int frames, int channels)
{
    // 512 frames of 2 channels are 1024 samples; with a sidechain of 960 floats the result is 960.
    return std::min(static_cast<size_t>(frames) * static_cast<size_t>(channels), static_cast<size_t>(effect.sideChainLength));
}

// Adds what the sends left in the sidechain to the input. The sidechain is only read here, not
// cleared.
int ReceiveProcess(AudioEffectState* state, float* in, float* out, unsigned int frames, int inChannels, int)
{
    const size_t count = static_cast<size_t>(frames) * static_cast<size_t>(inChannels);
    const MixerEffectMemory* effect = static_cast<const MixerEffectMemory*>(state->effectData);
    // Without a record or a sidechain nothing is mixed, and the copy below passes the whole block
    // through.
    const size_t mixed = effect != nullptr && state->sideChainBuffer != nullptr ? SideChainSamples(*effect, frames, inChannels) : 0;
    for (size_t i = 0; i < mixed; ++i)
        out[i] = in[i] + state->sideChainBuffer[i];
    std::memcpy(out + mixed, in + mixed, (count - mixed) * sizeof(float));
    return 0;
}

// Passes the input on unchanged and adds a scaled copy of it to the sidechain. Adding, not
// storing, lets several sends feed one receiver.
int SendProcess(AudioEffectState* state, float* in, float* out, unsigned int frames, int inChannels, int)
{
    const size_t count = static_cast<size_t>(frames) * static_cast<size_t>(inChannels);
    std::memcpy(out, in, count * sizeof(float));
    MixerEffectMemory* effect = static_cast<MixerEffectMemory*>(state->effectData);
    // The zero-frame case has to leave here, because the step below divides by the frame count.
    if (effect == nullptr || state->sideChainBuffer == nullptr || frames == 0)
        return 0;
    const size_t reach = SideChainSamples(*effect, frames, inChannels);
    const float start = effect->sendLevel;
    // The level ramps over the block to avoid a jump: from 0 to 1 in 4 frames, the frames get 0,
    // 0.25, 0.5 and 0.75, and the next block starts at 1.
    const float step = (effect->wetGain - start) / static_cast<float>(frames);
    float level = start;
    size_t i = 0;
    for (unsigned int f = 0; f < frames; ++f, level += step)
        for (int c = 0; c < inChannels; ++c, ++i)
            if (i < reach)
                state->sideChainBuffer[i] += in[i] * level;
    // Stores the target and not the summed level, so rounding in the steps does not build up from
    // block to block.
    effect->sendLevel = effect->wetGain;
    return 0;
}

// ---- Duck volume ----

constexpr int kDuckParameterCount = 7;

// Kept between blocks. It is allocated raw and cleared with memset, so it must stay plain data
// without constructors.
struct DuckVolumeState
{
    float envelope;
    float currentGain;
    float parameters[kDuckParameterCount];
    uint32_t sideChainLength; // floats of the mixer's block
};

// DuckProcess reads the values by position, p[0] to p[6], so a reordered or inserted entry needs
// the same change there. It also divides by the ratio, whose lowest value must therefore stay
// above 0.
AudioEffectParameterDefinition s_DuckParameters[kDuckParameterCount] = {
    {"Threshold", "dB", "Sidechain threshold above which ducking is applied", -80.0f, 0.0f, -10.0f, 1.0f, 1.0f, 0},
    {"Ratio", "%", "Ducking ratio", 0.2f, 10.0f, 2.0f, 1.0f, 1.0f, 0},
    {"Attack Time", "s", "Attack time for sidechain level detector", 0.0f, 10.0f, 0.1f, 1.0f, 3.0f, 0},
    {"Release Time", "s", "Release time for sidechain level detector", 0.0f, 10.0f, 0.3f, 1.0f, 3.0f, 0},
    {"Make-up Gain", "dB", "Make-up gain", -80.0f, 40.0f, 0.0f, 1.0f, 1.0f, 0},
    {"Knee", "dB", "Sharpness of compression curve knee", 0.0f, 50.0f, 10.0f, 1.0f, 1.0f, 0},
    {"Sidechain Mix", "%", "Sidechain/source mix. If set to 100% the compressor detects level entirely from sidechain signal.", 0.0f, 1.0f,
     1.0f, 100.0f, 1.0f, 0},
};

int DuckCreate(AudioEffectState* state)
{
    auto* duck = static_cast<DuckVolumeState*>(KORVA_MALLOC(MemLabel::Audio, sizeof(DuckVolumeState)));
    std::memset(duck, 0, sizeof(DuckVolumeState));
    for (int i = 0; i < kDuckParameterCount; ++i)
        duck->parameters[i] = s_DuckParameters[i].defaultValue;
    // effectData still points to the mixer's record here, so the length must be taken before the
    // pointer is replaced. With no record the length stays 0 and the sidechain goes unused.
    if (const MixerEffectMemory* effect = static_cast<const MixerEffectMemory*>(state->effectData))
        duck->sideChainLength = effect->sideChainLength;
    // The effect's own data from here on: the mixer's record is not needed.
    state->effectData = duck;
    return 0;
}

int DuckRelease(AudioEffectState* state)
{
    // DuckCreate put its own allocation into effectData, so this frees that block and not the
    // mixer's record.
    KORVA_FREE(MemLabel::Audio, state->effectData);
    state->effectData = nullptr;
    return 0;
}

int DuckSetParameter(AudioEffectState* state, int index, float value)
{
    // An index out of range is ignored and still answered with 0. The value is stored as given,
    // without applying the table's limits.
    if (index >= 0 && index < kDuckParameterCount)
        static_cast<DuckVolumeState*>(state->effectData)->parameters[index] = value;
    return 0;
}

int DuckGetParameter(AudioEffectState* state, int index, float* value, char*)
{
    if (index >= 0 && index < kDuckParameterCount && value != nullptr)
        *value = static_cast<DuckVolumeState*>(state->effectData)->parameters[index];
    return 0;
}

// The detector's level and the applied gain, both in dB.
int DuckGetBuffer(AudioEffectState* state, const char*, float* buffer, int count)
{
    const DuckVolumeState* duck = static_cast<const DuckVolumeState*>(state->effectData);
    // The envelope is a power, hence the factor 10, while the gain is an amplitude and takes 20.
    // An envelope of 0.01 reads as -20 dB, a gain of 0.5 as about -6 dB.
    if (buffer != nullptr && count >= 1)
        buffer[0] = 10.0f * std::log10(duck->envelope);
    if (buffer != nullptr && count >= 2)
        buffer[1] = 20.0f * std::log10(duck->currentGain);
    return 0;
}

// Gives the smoothing factor that leaves about 1% of a level change after the given time. The
// channel count is in the product because the detector steps once per interleaved sample: 2
// channels, 0.1 s and 48000 Hz make 9600 steps and a factor of about 0.00048. A time of 0 gives 1,
// so the envelope follows at once.
float DuckCoefficient(int channels, float seconds, float rate)
{
    const float product = static_cast<float>(channels) * seconds * rate;
    return product <= 0.0f ? 1.0f : 1.0f - std::pow(0.00999999f, 1.0f / product);
}

int DuckProcess(AudioEffectState* state, float* in, float* out, unsigned int frames, int inChannels, int)
{
    DuckVolumeState& duck = *static_cast<DuckVolumeState*>(state->effectData);
    const float* p = duck.parameters;
    const float rate = static_cast<float>(state->sampleRate);
    const float attack = DuckCoefficient(inChannels, p[2], rate);
    const float release = DuckCoefficient(inChannels, p[3], rate);
    const float makeup = std::pow(10.0f, p[4] / 20.0f);
    // This is the reciprocal of the threshold's power: -10 dB gives 10, so an envelope times this
    // value is 1 exactly at the threshold.
    const float threshold = std::pow(10.0f, -p[0] / 10.0f);
    // A knee of 10 dB gives 0.1 and an inverse of 10, so the curve bends from 10 dB below the
    // threshold to 10 dB above it.
    const float knee = std::pow(10.0f, -p[5] / 10.0f);
    const float inverseKnee = 1.0f / knee;
    // A ratio of 2 gives -0.5, which takes away half of the excess in dB. A ratio of 1 gives 0 and
    // so no ducking; one below 1 turns positive and raises the gain.
    const float slope = 1.0f / p[1] - 1.0f;
    // Only keeps the division defined. With a knee of 0 both limits are 1, and the curved branch
    // that uses the divisor is not entered.
    const float kneeDivisor = p[5] <= 0.0f ? 1.0f : p[5];
    const float mix = p[6];
    const size_t count = static_cast<size_t>(frames) * static_cast<size_t>(inChannels);
    // The sidechain covers the block the mixer sized it for; beyond it the
    // detector hears only the source.
    const size_t sideChained = state->sideChainBuffer != nullptr ? std::min<size_t>(count, duck.sideChainLength) : 0;
    // Locals, so that the stores to out make the loop reload neither.
    const float* sideChain = state->sideChainBuffer;
    const float kneeDb = p[5];
    float envelope = duck.envelope;
    float gain = duck.currentGain;
    for (size_t i = 0; i < count; ++i)
    {
        const float x = in[i];
        const float s = i < sideChained ? sideChain[i] : 0.0f;
        // A mix of 0 detects on the source alone, a mix of 1 on the sidechain sample alone.
        const float y = x + (s - x) * mix;
        // The small offset keeps the power above 0 even in silence.
        const float power = y * y + 1e-11f;
        // A rising level uses the attack factor, a falling one the release factor.
        envelope += (power - envelope) * (envelope < power ? attack : release) + 1e-16f;
        // 20 dB over the threshold r is 100; with a ratio of 2 the gain is 100 to the power -0.25,
        // about 0.316 or -10 dB. The 0.5 in that branch turns a power into an amplitude.
        const float r = threshold * envelope;
        if (r < knee)
            gain = makeup;
        else if (r >= inverseKnee)
            gain = makeup * std::pow(r, slope * 0.5f);
        else
        {
            // w counts dB from the lower end of the knee and runs from 0 to twice the knee.
            // Squaring it makes both ends join: with a knee of 10 and a ratio of 2, r = 10 gives w
            // = 20 and -5 dB, the same as the straight branch gives there.
            const float w = 10.0f * std::log10(r) + kneeDb;
            gain = makeup * std::pow(10.0f, w * w * slope * 0.0125f / kneeDivisor);
        }
        // The gain is applied to the source only; the sidechain steers it but is not heard here.
        out[i] = x * gain;
    }
    // Written back once per block, for the next block to continue from and for DuckGetBuffer to
    // report.
    duck.envelope = envelope;
    duck.currentGain = gain;
    return 0;
}

AudioEffectDefinitionRecord MakeDefinition(const char* name, uint64_t flags, AudioEffectProcessCallback process)
{
    // Starting from zeros leaves unset callbacks null and, with the copy below stopping one byte
    // short, keeps the name terminated.
    AudioEffectDefinitionRecord record = {};
    record.structSize = sizeof(AudioEffectDefinitionRecord);
    record.parameterStructSize = sizeof(AudioEffectParameterDefinition);
    record.flags = flags;
    std::strncpy(record.name, name, sizeof(record.name) - 1);
    record.process = process;
    return record;
}

struct BuiltInDefinitions
{
    AudioEffectDefinitionRecord duck;
    AudioEffectDefinitionRecord receive;
    AudioEffectDefinitionRecord send;
    AudioEffectDefinitionRecord embeddedFader;
    AudioEffectDefinitionRecord vuFader;

    BuiltInDefinitions()
        : duck(MakeDefinition("Duck Volume", kAudioEffectDefinitionSideChainTarget, &DuckProcess)),
          receive(MakeDefinition("Receive", kAudioEffectDefinitionSideChainTarget, &ReceiveProcess)),
          send(MakeDefinition("Send", 0, &SendProcess)), embeddedFader(MakeDefinition("EmbeddedFader", 0, &FaderProcess)),
          vuFader(MakeDefinition("VUFader", 0, &FaderProcess))
    {
        // Only the duck effect has parameters and state of its own. The count and the table belong
        // together and must change together.
        duck.parameterCount = kDuckParameterCount;
        duck.parameterDefinitions = s_DuckParameters;
        duck.create = &DuckCreate;
        duck.release = &DuckRelease;
        duck.setFloatParameter = &DuckSetParameter;
        duck.getFloatParameter = &DuckGetParameter;
        duck.getFloatBuffer = &DuckGetBuffer;
    }
};

const BuiltInDefinitions& GetBuiltInDefinitions()
{
    // Built on the first call and kept until the program exits, so the records handed out by
    // FindBuiltInMixerEffect stay valid.
    static const BuiltInDefinitions s_Definitions;
    return s_Definitions;
}
} // namespace

const AudioEffectDefinitionRecord* FindBuiltInMixerEffect(const char* name)
{
    const BuiltInDefinitions& all = GetBuiltInDefinitions();
    // Names must match exactly, case included. A new built-in has to be added to this list as
    // well, or it will not be found.
    for (const AudioEffectDefinitionRecord* record : {&all.duck, &all.receive, &all.send, &all.embeddedFader, &all.vuFader})
        if (std::strcmp(record->name, name) == 0)
            return record;
    return nullptr;
}

// Works in place as well as between two buffers. Metering and suspend tracking come after the gain
// because they read the output.
void ProcessMixerFader(MixerFaderState& state, const float* in, float* out, unsigned int frames, int channels)
{
    const size_t count = static_cast<size_t>(frames) * static_cast<size_t>(channels);
    if ((state.flags & kMixerFaderApplyGain) != 0 && std::fabs(state.targetGain - 1.0f) >= 0.001f && frames > 0)
    {
        // From 1 to 0.5 in 4 frames the gains are 1, 0.875, 0.75 and 0.625, the same for each
        // channel of a frame. The target itself is stored afterwards, free of rounding.
        const float step = (state.targetGain - state.currentGain) / static_cast<float>(frames);
        float gain = state.currentGain;
        size_t i = 0;
        for (unsigned int f = 0; f < frames; ++f, gain += step)
            for (int c = 0; c < channels; ++c, ++i)
                out[i] = in[i] * gain;
        state.currentGain = state.targetGain;
    }
    else
    {
        if (out != in)
            std::memcpy(out, in, count * sizeof(float));
        // Unity passes through; the next ramp starts from it, not from a stale gain.
        if ((state.flags & kMixerFaderApplyGain) != 0)
            state.currentGain = state.targetGain;
    }
    // Channels beyond the meter's limit are still played, but have no place in the rms and peak
    // arrays.
    const int metered = std::min(channels, kMixerMeterChannels);
    if ((state.flags & kMixerFaderMeter) != 0)
    {
        float maxRMS = 0.0f;
        float maxPeak = 0.0f;
        for (int c = 0; c < metered; ++c)
        {
            float rms = state.rms[c];
            float peak = state.peak[c];
            for (unsigned int f = 0; f < frames; ++f)
            {
                const float x = out[static_cast<size_t>(f) * static_cast<size_t>(channels) + static_cast<size_t>(c)];
                // This is a smoothed mean square; no root is taken here, so readers get a power.
                rms = rms + (x * x - rms) * state.rmsCoefficient + 1e-16f;
                const float magnitude = std::fabs(x);
                // The peak jumps up at once and falls by the release factor per frame.
                peak = magnitude >= peak ? magnitude : peak * state.peakReleaseCoefficient + 1e-16f;
            }
            state.rms[c] = rms;
            state.peak[c] = peak;
            maxRMS = std::max(maxRMS, rms);
            maxPeak = std::max(maxPeak, peak);
        }
        state.maxRMS = maxRMS;
        state.maxPeak = maxPeak;
    }
    if ((state.flags & kMixerFaderTrackSuspendLevel) != 0)
    {
        float level = state.suspendLevel;
        for (unsigned int f = 0; f < frames; ++f)
        {
            // Follows the loudest channel of each frame, over all channels and not just the
            // metered ones, so a signal in a high channel still counts.
            float m = 0.0f;
            for (int c = 0; c < channels; ++c)
                m = std::max(m, std::fabs(out[static_cast<size_t>(f) * static_cast<size_t>(channels) + static_cast<size_t>(c)]));
            level = level + (m * m - level) * state.rmsCoefficient + 1e-16f;
        }
        state.suspendLevel = level;
    }
    // Counts down in frames whatever the flags are, and stops at 0: 1000 with blocks of 480 goes
    // to 520, 40, 0.
    if (state.holdCounter > 0)
        state.holdCounter = std::max(0, state.holdCounter - static_cast<int32_t>(frames));
}
