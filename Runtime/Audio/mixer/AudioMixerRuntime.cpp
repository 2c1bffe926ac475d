/*
 * Builds and drives a tree of FMOD channel groups and DSPs from a MixerConstant, a description
 * whose parts refer to each other by index. CreateMixerMemory checks those indices, allocates one
 * MixerMemory with parallel arrays for groups, effects and parameters, creates the FMOD objects
 * and ends with a first update. SetMixerTransitionTarget freezes the current values as a starting
 * point; UpdateMixerMemory then moves them towards a snapshot, marks the ones that differ from the
 * last applied values and passes the marked ones on. Fader gains travel through MixerFaderState
 * records whose addresses the fader DSPs received at creation. ReleaseMixerMemory needs the same
 * constant and allocator, because the array lengths are taken from the constant.
 */
#include "Runtime/Audio/mixer/AudioMixerRuntime.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Audio/AudioEffectPlugins.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Strings/Format.h"

namespace
{
constexpr const char kMixerSourcePath[] = "Runtime/Audio/mixer/audiomixerruntime";
// Serves as two marks: in exposedOverrides it means no override is set, in lastAppliedValues it
// means nothing was applied yet, so a finite value compares as changed.
constexpr float kMinusInfinity = -std::numeric_limits<float>::infinity();

// A failed kit call is printed and the work goes on.
bool Check(FMOD_RESULT result, int line)
{
    if (result == FMOD_OK)
        return true;
    PrintConsole("FMOD error in %s line %d: code=%s (%d)\n", kMixerSourcePath, line, (FMOD::ErrorString)(result), result);
    return false;
}
// A macro, because __LINE__ has to expand at the call site; inside Check it would give the same
// line for each failure. The bool result lets a caller skip work that depends on the call.
#define MIXER_CHECK(call) Check((call), __LINE__)

// Allocation and release use the same memory label, so a block from here has to go back through
// this allocator.
class LabelMixerAllocator : public MixerAllocator
{
public:
    void* Allocate(size_t size, size_t alignment) override { return KORVA_MALLOC_ALIGNED(MemLabel::Audio, size, alignment); }
    void Deallocate(void* block) override { KORVA_FREE(MemLabel::Audio, block); }
};

// No constructor runs, so T must be a type for which all-zero bytes are a valid start state. The
// fields that creation does not set rely on this zero: null pointers, cleared flags, blend 0, hold
// counter 0.
template <class T> T* AllocateZeroed(MixerAllocator& allocator, size_t count)
{
    // An empty array is a null pointer. That is fine for loops bounded by the count, and Free
    // accepts it.
    if (count == 0)
        return nullptr;
    void* block = allocator.Allocate(sizeof(T) * count, alignof(T) < 16 ? 16 : alignof(T));
    std::memset(block, 0, sizeof(T) * count);
    return static_cast<T*>(block);
}

// Runs no destructor. The const_cast lets it take arrays of const elements too.
template <class T> void Free(MixerAllocator& allocator, T* block)
{
    if (block != nullptr)
        allocator.Deallocate(const_cast<void*>(static_cast<const void*>(block)));
}

bool InRange(int32_t index, uint32_t count)
{
    return index >= 0 && static_cast<uint32_t>(index) < count;
}

// Minus one is the one negative value that means no reference; -2 is refused like an index past
// the end.
bool InRangeOrNone(int32_t index, uint32_t count)
{
    return index == -1 || InRange(index, count);
}

// The index-th NUL-separated string of a block; null past its end.
const char* NthName(const char* block, uint32_t size, uint32_t index)
{
    if (block == nullptr)
        return nullptr;
    // With the five bytes "A\0Bc\0", index 1 skips length 1 plus its NUL, lands at offset 2 and
    // returns "Bc". Index 2 moves on to offset 5, which ends the loop and gives null.
    uint32_t at = 0;
    for (uint32_t n = 0; at < size; ++n)
    {
        const char* name = block + at;
        const size_t length = strnlen(name, size - at);
        // strnlen returns the whole remaining size when it meets no NUL, so the sum reaches size
        // exactly then. Without this test a caller could run strcmp past the end of the block.
        if (at + length >= size)
            return nullptr; // unterminated
        if (n == index)
            return name;
        at += static_cast<uint32_t>(length) + 1;
    }
    return nullptr;
}

// Called once to count the blocks wanted and again to hand them out, so it must give the same
// answers both times for the same definitions. A Send gets false because it borrows the block of
// its target instead of owning one.
bool UsesSideChain(const MixerConstant& constant, const MixerEffectConstant& effect, AudioEffectDefinitionEntry* entries, size_t count)
{
    if (effect.type == kMixerEffectDuckVolume || effect.type == kMixerEffectReceive)
        return true;
    if (effect.type < kMixerEffectFirstPlugin)
        return false;
    const char* name =
        NthName(constant.effectNames, constant.effectNamesSize, static_cast<uint32_t>(effect.type - kMixerEffectFirstPlugin));
    for (size_t i = 0; name != nullptr && i < count; ++i)
        if (entries[i].wrapper && std::strcmp(entries[i].wrapper->GetDefinition().name, name) == 0)
            return (entries[i].wrapper->GetDefinition().flags & kAudioEffectDefinitionSideChainTarget) != 0;
    return false;
}

// Every index the runtime follows lies inside the constant's counts, groups
// come in tree order and the effects that need a sidechain find one.
bool IsConstantUsable(const MixerConstant& constant)
{
    // Group 0 is the master and snapshot 0 supplies the start values; both are read later without
    // a further check, so one of each is the minimum.
    if (constant.groupCount == 0 || constant.groups == nullptr || constant.snapshotCount == 0 || constant.snapshots == nullptr)
        return false;
    const uint32_t parameters = constant.parameterCount;
    for (uint32_t g = 0; g < constant.groupCount; ++g)
    {
        const MixerGroupConstant& group = constant.groups[g];
        // A parent must have a smaller index than its child: group 3 may name 0, 1 or 2. This
        // rules out cycles and leaves group 0 as the sole root. Volume and pitch indices are
        // mandatory, so a constant without parameters is refused as well.
        const bool parentOK = g == 0 ? group.parentIndex == -1 : InRange(group.parentIndex, g);
        if (!parentOK || !InRange(group.volumeIndex, parameters) || !InRange(group.pitchIndex, parameters))
            return false;
    }
    if (constant.effectCount > 0 && constant.effects == nullptr)
        return false;
    for (uint32_t e = 0; e < constant.effectCount; ++e)
    {
        const MixerEffectConstant& effect = constant.effects[e];
        if (!InRange(effect.groupIndex, constant.groupCount) || !InRangeOrNone(effect.sendTargetEffectIndex, constant.effectCount) ||
            !InRangeOrNone(effect.wetMixLevelIndex, parameters) || !InRangeOrNone(effect.dryLevelEffectIndex, constant.effectCount))
            return false;
        // Types below kMixerEffectDuckVolume and type 0 are refused here, so the effect switch in
        // CreateMixerMemory does not meet them.
        if (effect.type < kMixerEffectDuckVolume || effect.type == 0)
            return false;
        // A plug-in type encodes the position of its name in effectNames. Proving that the name
        // exists here is what allows CreateMixerMemory to pass it to strcmp without a null test.
        if (effect.type >= kMixerEffectFirstPlugin && NthName(constant.effectNames, constant.effectNamesSize,
                                                              static_cast<uint32_t>(effect.type - kMixerEffectFirstPlugin)) == nullptr)
            return false;
        if (effect.parameterCount > 0 && effect.parameterIndices == nullptr)
            return false;
        for (uint32_t p = 0; p < effect.parameterCount; ++p)
            if (!InRange(effect.parameterIndices[p], parameters))
                return false;
    }
    for (uint32_t s = 0; s < constant.snapshotCount; ++s)
    {
        const MixerSnapshotConstant& snapshot = constant.snapshots[s];
        // The values array is read for parameterCount entries, whichever of them the transition
        // overrides name, so it may be null only when there are no parameters.
        if ((parameters > 0 && snapshot.values == nullptr) || (snapshot.overrideCount > 0 && snapshot.overrides == nullptr))
            return false;
        for (uint32_t o = 0; o < snapshot.overrideCount; ++o)
            if (!InRange(snapshot.overrides[o].parameterIndex, parameters))
                return false;
    }
    if (constant.exposedParameterCount > 0 && constant.exposedParameterIndices == nullptr)
        return false;
    for (uint32_t x = 0; x < constant.exposedParameterCount; ++x)
        if (!InRange(constant.exposedParameterIndices[x], parameters))
            return false;
    return true;
}

// The values depend on the output rate and have to be set again if that rate changes. The level
// factor is 10 to the power of -0.5 / rate, so applying it rate times gives about 0.316, a fall of
// 10 dB. At 48000 the hold length is 96000, two seconds of samples.
void SetMeterCoefficients(MixerFaderState& state, float rate)
{
    state.rmsCoefficient = ComputeSmoothingCoefficient(0.99f, 0.3f * rate);
    state.peakReleaseCoefficient = 1.0f - ComputeSmoothingCoefficient(0.9f, 1.7f * rate);
    state.levelReleaseFactor = AudioFastExp2(-0.5f / rate * 3.3219281f);
    state.holdLength = static_cast<int32_t>(2.0f * rate);
}

AudioEffectDefinitionWrapper::Reference BuiltInReference(const char* name)
{
    // The lookup result is dereferenced at once, so the name must be one that
    // FindBuiltInMixerEffect knows.
    return AudioEffectDefinitionWrapper::Create(*FindBuiltInMixerEffect(name));
}

// The built-in or plug-in effect through the wrapper, bypassed and added to
// its group; null when the wrapper could not make it.
FMOD::DSP* AddWrappedEffect(const AudioEffectDefinitionWrapper::Reference& reference, FMOD::System& system, void* data, float* sideChain,
                            FMOD::ChannelGroup* group)
{
    FMOD::DSP* dsp = AudioEffectDefinitionWrapper::CreateDSP(reference, &system, data, sideChain, nullptr);
    if (dsp == nullptr)
        return nullptr;
    // Bypass is set before the DSP joins the group, so it does not process sound while the rest of
    // the graph is still being built. Step 10 of CreateMixerMemory lifts it.
    MIXER_CHECK(dsp->setBypass(true));
    if (group != nullptr)
        MIXER_CHECK(group->addDSP(dsp, nullptr));
    return dsp;
}

bool AnyChannelPlaying(FMOD::ChannelGroup* group, int depth)
{
    // Limits the recursion: with the first call at depth 0, levels 0 to 64 are searched and
    // channels below that count as not playing. A failed query also counts as nothing playing.
    if (group == nullptr || depth > 64)
        return false;
    int channels = 0;
    if (group->getNumChannels(&channels) == FMOD_OK)
        for (int i = 0; i < channels; ++i)
        {
            FMOD::Channel* channel = nullptr;
            bool playing = false;
            if (group->getChannel(i, &channel) == FMOD_OK && channel != nullptr && channel->isPlaying(&playing) == FMOD_OK && playing)
                return true;
        }
    int groups = 0;
    if (group->getNumGroups(&groups) == FMOD_OK)
        for (int i = 0; i < groups; ++i)
        {
            FMOD::ChannelGroup* child = nullptr;
            if (group->getGroup(i, &child) == FMOD_OK && AnyChannelPlaying(child, depth + 1))
                return true;
        }
    return false;
}

// Relies on record.wetGain, so that must be up to date before the call.
void ApplyEffectBypass(const MixerConstant& constant, const MixerEffectConstant& effect, MixerEffectMemory& record)
{
    if (record.dsp == nullptr)
        return;
    const float e = record.wetGain;
    // Effects with a type of 0 or more are bypassed when their wet gain is 0, when their group
    // bypasses effects or when their own flag is set. A Send is bypassed for zero gain alone, and
    // the other negative types stay active, since they carry faders or sidechain input that the
    // group still needs.
    const bool bypassed = (effect.type >= 0 || (effect.type == kMixerEffectSend && e == 0.0f)) &&
                          (e == 0.0f || constant.groups[effect.groupIndex].bypassEffects != 0 || effect.bypass != 0);
    // The present state is read first so that FMOD is called with a new one on a real change,
    // although this runs for each effect at each update.
    bool current = false;
    if (MIXER_CHECK(record.dsp->getBypass(&current)) && current != bypassed)
        MIXER_CHECK(record.dsp->setBypass(bypassed));
}

// How far along the way from start to target a transition of the type is at
// the progress; the step types (4, 5) answer 0 or 1 and land on the target
// exactly; any other type gives 0 in Interpolate whatever the shape.
float TransitionShape(int32_t type, float u)
{
    switch (type)
    {
    case 0:
        return u;
    case 1:
    {
        // The clamp keeps the curve flat outside 0 to 1, where the cubic would turn back. A
        // progress of 0.25 gives 0.1875 - 0.03125 = 0.15625.
        const float v = std::clamp(u, 0.0f, 1.0f);
        return 3.0f * v * v - 2.0f * v * v * v;
    }
    case 2:
        // Starts slowly: a progress of 0.5 gives 0.25. Type 3 is its opposite and starts fast,
        // with 0.25 giving 0.5.
        return u * u;
    case 3:
        return std::sqrt(u);
    case 4:
        // Jumps to the target as soon as the progress leaves 0, whereas type 5 holds the start
        // value until the progress reaches 1.
        return u > 0.000000001f ? 1.0f : 0.0f;
    case 5:
        return u >= 1.0f ? 1.0f : 0.0f;
    default:
        return 0.0f;
    }
}

float Interpolate(int32_t type, float shape, float start, float target)
{
    // Comes before the type tests, so a parameter that does not move keeps its exact value even
    // under an unknown type, and no rounding can mark it as changed.
    if (start == target)
        return target;
    if (type == 4 || type == 5)
        return shape != 0.0f ? target : start;
    if (type < 0 || type > 5)
        return 0.0f;
    return start + shape * (target - start);
}
} // namespace

MixerAllocator& GetAudioMixerAllocator()
{
    // Created on the first call and shared by all callers afterwards.
    static LabelMixerAllocator s_Allocator;
    return s_Allocator;
}

float MixerDecibelsToGain(float decibels)
{
    // At -80 dB and below the result is exactly 0, which the bypass test compares against. Above
    // that it is 10 to the power of decibels / 20, written as a power of two: 0 dB gives 1, -20 dB
    // gives about 0.1.
    return decibels <= -80.0f ? 0.0f : AudioFastExp2(decibels * (3.3219281f / 20.0f));
}

// Works out the shape for a single value. UpdateMixerMemory uses it for overrides, which may each
// have their own type, and shares one shape among the other parameters.
float MixerInterpolate(int32_t type, float start, float target, float progress)
{
    return Interpolate(type, TransitionShape(type, progress), start, target);
}

// Returns null when the constant is unusable or has too few sidechain buffers, both decided before
// anything is allocated. FMOD failures after that do not stop it: they leave null pointers in the
// arrays, which is why later code tests groups and DSPs before using them.
MixerMemory* CreateMixerMemory(const MixerConstant& constant, FMOD::System& system, MixerAllocator& allocator, int32_t initialSnapshot,
                               bool suspendEnabled)
{
    if (!IsConstantUsable(constant))
        return nullptr;
    AudioManager* manager = GetAudioManagerPtr();
    size_t definitionCount = 0;
    // Without an AudioManager the count stays 0 and plug-in effects are reported as not found,
    // while built-in ones still work.
    AudioEffectDefinitionEntry* definitions = manager != nullptr ? manager->GetAudioEffectDefinitions(definitionCount) : nullptr;
    uint32_t sideChainsWanted = 0;
    for (uint32_t e = 0; e < constant.effectCount; ++e)
        sideChainsWanted += UsesSideChain(constant, constant.effects[e], definitions, definitionCount) ? 1 : 0;
    // Step 5 gives one block to each effect that wants one, out of an array sized by
    // sideChainBufferCount. Wanting more than that would run past its end.
    if (sideChainsWanted > constant.sideChainBufferCount)
        return nullptr;

    // 1. The arrays.
    const int32_t snapshot = std::clamp(initialSnapshot, 0, static_cast<int32_t>(constant.snapshotCount) - 1);
    const uint32_t groups = constant.groupCount;
    const uint32_t parameters = constant.parameterCount;
    MixerMemory* memory = AllocateZeroed<MixerMemory>(allocator, 1);
    // The address is kept, not a copy, so the constant has to outlive this memory.
    memory->constant = &constant;
    memory->groupChannelGroups = AllocateZeroed<FMOD::ChannelGroup*>(allocator, groups);
    memory->vuFaderDSPs = AllocateZeroed<FMOD::DSP*>(allocator, groups);
    memory->faderStates = AllocateZeroed<MixerFaderState>(allocator, groups);
    memory->vuStates = AllocateZeroed<MixerFaderState>(allocator, groups);
    memory->effects = AllocateZeroed<MixerEffectMemory>(allocator, constant.effectCount);
    memory->parameterCount = parameters;
    memory->startValues = AllocateZeroed<float>(allocator, parameters);
    memory->currentValues = AllocateZeroed<float>(allocator, parameters);
    memory->lastAppliedValues = AllocateZeroed<float>(allocator, parameters);
    memory->changed = AllocateZeroed<uint8_t>(allocator, parameters);
    memory->blendTargetValues = AllocateZeroed<float>(allocator, parameters);
    memory->exposedOverrides = AllocateZeroed<float>(allocator, constant.exposedParameterCount);
    memory->groupMuted = AllocateZeroed<uint8_t>(allocator, groups);

    // 2. The group a muted group's sources go to.
    if (MIXER_CHECK(system.createChannelGroup("MuteGroup", &memory->muteGroup)))
        MIXER_CHECK(memory->muteGroup->setMute(true));

    // 3. The output format.
    int rate = 48000;
    // The rate and channel defaults stand in if the query fails. The buffer length has no such
    // default: at 0 no sidechain block is allocated, and Sends are left without a DSP.
    int channels = 8;
    MIXER_CHECK(system.getSoftwareFormat(&rate, nullptr, &channels, nullptr, nullptr, nullptr));
    unsigned int bufferLength = 0;
    MIXER_CHECK(system.getDSPBufferSize(&bufferLength, nullptr));
    memory->outputRate = rate;
    const float sampleRate = static_cast<float>(rate);

    // 4. Groups.
    for (uint32_t g = 0; g < groups; ++g)
    {
        const char* name = NthName(constant.groupNames, constant.groupNamesSize, g);
        if (g == 0)
        {
            // The master's fader also measures, because suspension is decided from its level. The
            // other groups' VU faders just apply gain.
            SetMeterCoefficients(memory->vuStates[0], sampleRate);
            memory->vuStates[0].flags |= kMixerFaderMeter;
        }
        memory->vuStates[g].flags |= kMixerFaderApplyGain;
        MIXER_CHECK(system.createChannelGroup(name != nullptr ? name : "", &memory->groupChannelGroups[g]));
    }
    // The master hangs below the muted group until ConnectMixerOutput moves it to a real target,
    // so an unconnected mixer stays silent.
    if (memory->muteGroup != nullptr && memory->groupChannelGroups[0] != nullptr)
        MIXER_CHECK(memory->muteGroup->addGroup(memory->groupChannelGroups[0]));
    // Linking is a second pass over groups that were all created above, and it skips pairs where
    // either side failed.
    for (uint32_t g = 1; g < groups; ++g)
    {
        FMOD::ChannelGroup* parent = memory->groupChannelGroups[constant.groups[g].parentIndex];
        if (parent != nullptr && memory->groupChannelGroups[g] != nullptr)
            MIXER_CHECK(parent->addGroup(memory->groupChannelGroups[g]));
    }

    // 5. Sidechain blocks, in effect order.
    const size_t blockFloats = static_cast<size_t>(bufferLength) * static_cast<size_t>(std::max(channels, 1));
    // One allocation holds all the blocks. With 1024 samples and 8 channels a block is 8192
    // floats, so the third one starts at float 16384.
    memory->sideChainBlock = AllocateZeroed<float>(allocator, blockFloats * constant.sideChainBufferCount);
    uint32_t nextBlock = 0;
    // Has to finish before the effects are created: a Send may stand earlier in the list than its
    // target and needs the target's buffer at that moment.
    for (uint32_t e = 0; e < constant.effectCount; ++e)
        if (UsesSideChain(constant, constant.effects[e], definitions, definitionCount) && memory->sideChainBlock != nullptr)
        {
            memory->effects[e].sideChainBuffer = memory->sideChainBlock + blockFloats * nextBlock++;
            memory->effects[e].sideChainLength = static_cast<uint32_t>(blockFloats);
        }

    // 6. Effects.
    for (uint32_t e = 0; e < constant.effectCount; ++e)
    {
        const MixerEffectConstant& effect = constant.effects[e];
        MixerEffectMemory& record = memory->effects[e];
        FMOD::ChannelGroup* group = memory->groupChannelGroups[effect.groupIndex];
        bool reportMissing = true;
        switch (effect.type)
        {
        case kMixerEffectDuckVolume:
            // The DSP is given the address of its record, so the effects array must not move or be
            // freed while the DSP exists.
            record.dsp = AddWrappedEffect(BuiltInReference("Duck Volume"), system, &record, record.sideChainBuffer, group);
            break;
        case kMixerEffectReceive:
            record.dsp = AddWrappedEffect(BuiltInReference("Receive"), system, &record, record.sideChainBuffer, group);
            break;
        case kMixerEffectSend:
        {
            const int32_t target = effect.sendTargetEffectIndex;
            // A Send with no target, or with a target that has no buffer, is a normal setup and
            // stays without a DSP silently. Reporting is turned on again once creation is really
            // tried.
            reportMissing = false;
            if (target >= 0 && memory->effects[target].sideChainBuffer != nullptr)
            {
                // Both ends now share one block, which belongs to the target; the Send just
                // borrows the pointer.
                record.sideChainBuffer = memory->effects[target].sideChainBuffer;
                record.sideChainLength = memory->effects[target].sideChainLength;
                record.dsp = AddWrappedEffect(BuiltInReference("Send"), system, &record, record.sideChainBuffer, group);
                reportMissing = true;
            }
            break;
        }
        case kMixerEffectEmbeddedFader:
        {
            MixerFaderState& fader = memory->faderStates[effect.groupIndex];
            SetMeterCoefficients(fader, sampleRate);
            fader.flags |= kMixerFaderApplyGain;
            // The gain moves from the VU fader to the embedded one; with both flags set it would
            // be applied twice. A non-master group is then left without VU flags and gets no VU
            // fader in step 7, while the master keeps one for metering.
            memory->vuStates[effect.groupIndex].flags &= ~kMixerFaderApplyGain;
            record.dsp = AddWrappedEffect(BuiltInReference("EmbeddedFader"), system, &fader, nullptr, group);
            break;
        }
        default:
            if (effect.type < kMixerEffectFirstPlugin)
            {
                // Apart from the plain mixer, types in this range are FMOD's own DSP type numbers
                // and are cast directly.
                const FMOD_DSP_TYPE type =
                    effect.type == kMixerEffectPlainMixer ? FMOD_DSP_TYPE_MIXER : static_cast<FMOD_DSP_TYPE>(effect.type);
                if (system.createDSPByType(type, &record.dsp) != FMOD_OK)
                {
                    record.dsp = nullptr;
                    ErrorString("Could not initialise internal audio effect");
                }
                else if (group != nullptr)
                    MIXER_CHECK(group->addDSP(record.dsp, nullptr));
            }
            else
            {
                const char* name =
                    NthName(constant.effectNames, constant.effectNamesSize, static_cast<uint32_t>(effect.type - kMixerEffectFirstPlugin));
                const AudioEffectDefinitionEntry* found = nullptr;
                for (size_t i = 0; i < definitionCount; ++i)
                    if (definitions[i].wrapper && std::strcmp(definitions[i].wrapper->GetDefinition().name, name) == 0)
                        found = &definitions[i];
                // This branch prints its own message with the effect's name, so the general one
                // below is switched off.
                reportMissing = false;
                const char* kNotFound =
                    "Audio effect %s could not be found. Check that the project contains the correct native audio plugin "
                    "libraries and that the importer settings are set up correctly.";
                if (found == nullptr)
                {
                    ErrorString(Format(kNotFound, name));
                    // Leaves the switch with a null DSP, so the record gets a wet gain of 0 below
                    // and later loops skip it.
                    break;
                }
                record.dsp = AudioEffectDefinitionWrapper::CreateDSP(found->wrapper, &system, &record, record.sideChainBuffer, nullptr,
                                                                     found->builtInType);
                if (record.dsp == nullptr)
                    ErrorString(Format(kNotFound, found->wrapper->GetDefinition().name));
                else
                {
                    MIXER_CHECK(record.dsp->setBypass(true));
                    if (group != nullptr)
                        MIXER_CHECK(group->addDSP(record.dsp, nullptr));
                }
            }
            break;
        }
        // An effect without a wet level parameter keeps this 1, so it is not bypassed as silent. A
        // missing DSP gets 0, which also silences a dry path that takes its level from this
        // effect.
        record.wetGain = record.dsp != nullptr ? 1.0f : 0.0f;
        if (record.dsp == nullptr && reportMissing)
            ErrorString(
                Format("AudioMixer: Instantiation of DSP effect of type %d failed. The target platform does not seem to support it.\n",
                       effect.type));
    }

    // 7. VU faders.
    for (uint32_t g = 0; g < groups; ++g)
        if ((memory->vuStates[g].flags & (kMixerFaderApplyGain | kMixerFaderMeter)) != 0)
            memory->vuFaderDSPs[g] =
                AddWrappedEffect(BuiltInReference("VUFader"), system, &memory->vuStates[g], nullptr, memory->groupChannelGroups[g]);

    // 8. Dry paths around effects with a wet level.
    for (uint32_t e = 0; e < constant.effectCount; ++e)
    {
        const MixerEffectConstant& effect = constant.effects[e];
        MixerEffectMemory& record = memory->effects[e];
        // Sidechain effects and those without a wet level need no dry path.
        if (effect.type == kMixerEffectDuckVolume || effect.type == kMixerEffectReceive || effect.type == kMixerEffectSend ||
            record.dsp == nullptr || effect.wetMixLevelIndex < 0)
            continue;
        // Joins the effect's input straight to its output, next to the effect. The wet connection
        // then scales the processed sound and the dry one the unprocessed sound. This comes after
        // the effects and VU faders are attached, because adding a DSP later could change the
        // neighbours found here.
        FMOD::DSP* input = nullptr;
        FMOD::DSP* output = nullptr;
        if (MIXER_CHECK(record.dsp->getInput(0, &input, nullptr)) &&
            MIXER_CHECK(record.dsp->getOutput(0, &output, &record.wetConnection)) && input != nullptr && output != nullptr)
            MIXER_CHECK(output->addInput(input, &record.dryConnection));
    }

    // 9. Start values.
    const float* first = constant.snapshots[0].values;
    // Values start from snapshot 0 even when another snapshot was asked for. The progress of 1 set
    // below makes the update in step 12 move on to the chosen one at once.
    for (uint32_t p = 0; p < parameters; ++p)
    {
        memory->startValues[p] = memory->currentValues[p] = first[p];
        memory->lastAppliedValues[p] = kMinusInfinity;
    }
    // Zero could not mean unset here, since it is an ordinary value, so the zeroed array has to be
    // filled. A set override replaces the snapshot's value in UpdateMixerMemory before changes are
    // marked.
    for (uint32_t x = 0; x < constant.exposedParameterCount; ++x)
        memory->exposedOverrides[x] = kMinusInfinity;
    memory->targetSnapshot = snapshot;
    memory->progress = 1.0f;
    memory->duration = 0.0f;

    // 10. Running.
    for (uint32_t e = 0; e < constant.effectCount; ++e)
        if (memory->effects[e].dsp != nullptr)
            MIXER_CHECK(memory->effects[e].dsp->setBypass(false));
    // Bypass is lifted once the graph is complete. The first update then sets it again for the
    // effects whose wet gain or flags call for it.
    for (uint32_t g = 0; g < groups; ++g)
        if (memory->vuFaderDSPs[g] != nullptr)
            MIXER_CHECK(memory->vuFaderDSPs[g]->setBypass(false));

    // 11. Suspension watches the master's level.
    if (suspendEnabled)
        memory->vuStates[0].flags |= kMixerFaderTrackSuspendLevel;

    // 12. Everything applied once.
    UpdateMixerMemory(constant, *memory, system, 0.0f, 10000.0f);
    return memory;
}

// Changes state only; FMOD hears of it at the next UpdateMixerMemory.
void SetMixerTransitionTarget(const MixerConstant& constant, MixerMemory& memory, int32_t snapshot, float duration)
{
    if (constant.snapshotCount == 0)
        return;
    // Starting from the current values, not from the old target, avoids a jump when a transition
    // is interrupted: a parameter halfway from 0 to -20 goes on from -10.
    for (uint32_t p = 0; p < memory.parameterCount; ++p)
        memory.startValues[p] = memory.currentValues[p];
    // An index outside the list goes to the nearest end: with three snapshots, 7 becomes 2 and -1
    // becomes 0.
    memory.targetSnapshot = std::clamp(snapshot, 0, static_cast<int32_t>(constant.snapshotCount) - 1);
    memory.blend = 0;
    memory.progress = 0.0f;
    // A zero or negative duration is stored as 0, which the next update treats as finished and so
    // avoids a division by zero.
    memory.duration = std::max(duration, 0.0f);
}

// Values are computed from startValues at each call, not from the previous result, so errors do
// not add up. The order matters: overrides before the change marks, the marks before the groups
// and effects that read them.
void UpdateMixerMemory(const MixerConstant& constant, MixerMemory& memory, FMOD::System&, float dt, float suspendLevel)
{
    // 1. Progress.
    memory.progress = memory.duration > 0.0f ? memory.progress + dt / memory.duration : 1.0f;
    // With a duration of 2 and a dt of 0.5 the progress goes 0.25, 0.5, 0.75, 1 and then stays.
    // From there the same sums give the same values, so nothing more is marked unless a target or
    // an override changes.
    memory.progress = std::min(memory.progress, 1.0f);
    const float u = memory.progress;

    // 2. Current values.
    const uint32_t parameters = memory.parameterCount;
    if (memory.blend != 0)
    {
        for (uint32_t p = 0; p < parameters; ++p)
            if (memory.startValues[p] != memory.blendTargetValues[p])
                memory.currentValues[p] = memory.startValues[p] + u * (memory.blendTargetValues[p] - memory.startValues[p]);
    }
    else
    {
        // The shape depends on the type and progress only: once per update.
        const MixerSnapshotConstant& target = constant.snapshots[memory.targetSnapshot];
        const int32_t type = target.transitionType;
        const float shape = TransitionShape(type, u);
        const float* start = memory.startValues;
        float* current = memory.currentValues;
        for (uint32_t p = 0; p < parameters; ++p)
            current[p] = Interpolate(type, shape, start[p], target.values[p]);
        // Has to follow the general loop, because it replaces that loop's result for these
        // parameters. It starts from startValues again, so the first result has no influence.
        for (uint32_t o = 0; o < target.overrideCount; ++o)
        {
            const uint32_t p = static_cast<uint32_t>(target.overrides[o].parameterIndex);
            memory.currentValues[p] = MixerInterpolate(target.overrides[o].transitionType, memory.startValues[p], target.values[p], u);
        }
    }

    // 3. Exposed overrides.
    for (uint32_t x = 0; x < constant.exposedParameterCount; ++x)
        if (memory.exposedOverrides[x] != kMinusInfinity)
            memory.currentValues[constant.exposedParameterIndices[x]] = memory.exposedOverrides[x];

    // 4. What changed, and applied from here on: the steps below read the
    // marks and the current values only.
    // The arrays in locals: a byte store may alias the memory record, which
    // would reload its pointers every element.
    const float* current = memory.currentValues;
    float* applied = memory.lastAppliedValues;
    uint8_t* changed = memory.changed;
    for (uint32_t p = 0; p < parameters; ++p)
    {
        // An exact comparison is enough, since the aim is to skip calls for values that did not
        // move at all.
        changed[p] = current[p] != applied[p] ? 1 : 0;
        applied[p] = current[p];
    }

    // 5. Groups.
    for (uint32_t g = 0; g < constant.groupCount; ++g)
    {
        const MixerGroupConstant& group = constant.groups[g];
        FMOD::ChannelGroup* channelGroup = memory.groupChannelGroups[g];
        if (memory.changed[group.volumeIndex] != 0)
        {
            const float gain = MixerDecibelsToGain(memory.currentValues[group.volumeIndex]);
            // One of the two states carries the gain flag, the embedded fader's if the group has
            // one and the VU fader's otherwise, so the gain is applied once.
            for (MixerFaderState* state : {&memory.faderStates[g], &memory.vuStates[g]})
                if ((state->flags & kMixerFaderApplyGain) != 0)
                {
                    state->targetGain = gain;
                    if (channelGroup != nullptr)
                        MIXER_CHECK(channelGroup->setAudibilityFactor(gain));
                }
        }
        if (memory.changed[group.pitchIndex] != 0 && channelGroup != nullptr)
            MIXER_CHECK(channelGroup->setPitch(memory.currentValues[group.pitchIndex]));
    }

    // 6. Effects.
    for (uint32_t e = 0; e < constant.effectCount; ++e)
    {
        const MixerEffectConstant& effect = constant.effects[e];
        MixerEffectMemory& record = memory.effects[e];
        if (record.dsp == nullptr)
            continue;
        if (effect.wetMixLevelIndex >= 0 && memory.changed[effect.wetMixLevelIndex] != 0)
        {
            const float wet = MixerDecibelsToGain(memory.currentValues[effect.wetMixLevelIndex]);
            // Stored before the bypass check below, and also read by effects that name this one as
            // their dry level source.
            record.wetGain = wet;
            if (record.wetConnection != nullptr)
                MIXER_CHECK(record.wetConnection->setMix(wet));
            if (record.dryConnection != nullptr)
            {
                // The dry-level effect's stored wet gain is linear already.
                const float g = effect.dryLevelEffectIndex >= 0 ? memory.effects[effect.dryLevelEffectIndex].wetGain : 1.0f;
                // A wet gain of 0.25 without a dry-level effect gives a dry mix of 0.75. If that
                // other effect's wet gain is 0.5, the dry mix becomes 0.375.
                MIXER_CHECK(record.dryConnection->setMix((1.0f - wet) * g));
            }
        }
        ApplyEffectBypass(constant, effect, record);
        for (uint32_t p = 0; p < effect.parameterCount; ++p)
        {
            const int32_t index = effect.parameterIndices[p];
            if (memory.changed[index] == 0)
                continue;
            // The position in parameterIndices is the DSP's own parameter number: with indices 7
            // and 9, a change of mixer parameter 9 sets DSP parameter 1.
            const FMOD_RESULT result = record.dsp->setParameter(static_cast<int>(p), memory.currentValues[index]);
            // A value the DSP refuses as a float is passed over silently, while other errors are
            // printed.
            if (result != FMOD_ERR_INVALID_FLOAT)
                MIXER_CHECK(result);
        }
    }

    // 7. Suspension.
    MixerFaderState& master = memory.vuStates[0];
    if (AnyChannelPlaying(memory.groupChannelGroups[0], 0))
        SetMixerSuspended(memory, false);
    else if ((master.flags & kMixerFaderTrackSuspendLevel) != 0 && suspendLevel > master.suspendLevel && master.holdCounter == 0)
    {
        // Minus one fails the test for 0, so the mixer is not suspended again at each update.
        // SetMixerSuspended reloads the counter once the mixer is awake.
        master.holdCounter = -1;
        SetMixerSuspended(memory, true);
    }
}

// The FMOD objects go first and the arrays last, because the DSPs hold pointers into the effect
// and fader arrays. The allocator must be the one used at creation.
void ReleaseMixerMemory(MixerMemory* memory, const MixerConstant& constant, FMOD::System& system, MixerAllocator& allocator)
{
    if (memory == nullptr)
        return;
    for (uint32_t e = 0; e < constant.effectCount; ++e)
        if (memory->effects[e].dsp != nullptr)
            MIXER_CHECK(memory->effects[e].dsp->release());
    for (uint32_t g = 0; g < constant.groupCount; ++g)
    {
        if (memory->vuFaderDSPs[g] != nullptr)
            MIXER_CHECK(memory->vuFaderDSPs[g]->release());
        if (memory->groupChannelGroups[g] != nullptr)
            MIXER_CHECK(memory->groupChannelGroups[g]->release());
    }
    if (memory->muteGroup != nullptr)
        MIXER_CHECK(memory->muteGroup->release());
    // Lets FMOD work through the releases above before the memory its DSPs were given is freed.
    MIXER_CHECK(system.update());
    Free(allocator, memory->groupChannelGroups);
    Free(allocator, memory->vuFaderDSPs);
    Free(allocator, memory->faderStates);
    Free(allocator, memory->vuStates);
    Free(allocator, memory->effects);
    Free(allocator, memory->startValues);
    Free(allocator, memory->currentValues);
    Free(allocator, memory->lastAppliedValues);
    Free(allocator, memory->changed);
    Free(allocator, memory->blendTargetValues);
    Free(allocator, memory->exposedOverrides);
    Free(allocator, memory->groupMuted);
    // Frees all sidechain blocks at once; the buffer pointers in the effect records point into it
    // and must not be freed on their own.
    Free(allocator, memory->sideChainBlock);
    Free(allocator, memory);
}

// Sources of a muted group are sent to the mute group instead of their own. The answer holds for
// the moment of the call, so it has to be asked for again after the mute state changes.
FMOD::ChannelGroup* FindMixerGroupChannelGroup(const MixerConstant& constant, const MixerMemory& memory, const uint32_t guid[4])
{
    if (constant.groupGUIDs == nullptr)
        return nullptr;
    // GUIDs are stored as four 32-bit words per group, so group 2 starts at word 8.
    for (uint32_t g = 0; g < constant.groupCount; ++g)
        if (std::memcmp(constant.groupGUIDs + g * 4, guid, 4 * sizeof(uint32_t)) == 0)
            return memory.groupMuted[g] != 0 ? memory.muteGroup : memory.groupChannelGroups[g];
    return nullptr;
}

void ConnectMixerOutput(const MixerMemory& memory, FMOD::ChannelGroup* target)
{
    if (target != nullptr && memory.groupChannelGroups[0] != nullptr)
        MIXER_CHECK(target->addGroup(memory.groupChannelGroups[0]));
}

// Does not move channels that already play; it records the state for FindMixerGroupChannelGroup
// and tells the group's effects.
void SetMixerGroupMuted(const MixerConstant& constant, MixerMemory& memory, uint32_t groupIndex, bool muted)
{
    if (groupIndex >= constant.groupCount)
        return;
    memory.groupMuted[groupIndex] = muted ? 1 : 0;
    for (uint32_t e = 0; e < constant.effectCount; ++e)
    {
        const MixerEffectConstant& effect = constant.effects[e];
        if (static_cast<uint32_t>(effect.groupIndex) != groupIndex || effect.type < 0 || memory.effects[e].dsp == nullptr)
            continue;
        void* userData = nullptr;
        // DSPs without user data have no effect state to carry the flag and are skipped.
        if (!MIXER_CHECK(memory.effects[e].dsp->getUserData(&userData)) || userData == nullptr)
            continue;
        AudioEffectState* state = static_cast<AudioEffectState*>(userData);
        // Just the muted bit changes; the other state flags are kept.
        state->flags = muted ? state->flags | kAudioEffectStateMuted : state->flags & ~kAudioEffectStateMuted;
    }
}

// Applies the bypass flags of the constant again without advancing a transition, for use when
// those flags changed between updates.
void UpdateMixerEffectBypass(const MixerConstant& constant, MixerMemory& memory)
{
    for (uint32_t e = 0; e < constant.effectCount; ++e)
        ApplyEffectBypass(constant, constant.effects[e], memory.effects[e]);
}

// Works on the head DSP of the master group: FMOD does not process an inactive DSP or what feeds
// it, so the whole tree rests.
void SetMixerSuspended(MixerMemory& memory, bool suspended)
{
    FMOD::ChannelGroup* master = memory.groupChannelGroups[0];
    FMOD::DSP* head = nullptr;
    if (master == nullptr || !MIXER_CHECK(master->getDSPHead(&head)) || head == nullptr)
        return;
    bool active = false;
    MIXER_CHECK(head->getActive(&active));
    // Waking a mixer that is already active reloads the counter with one second of samples, so it
    // is not suspended right after its last channel stops. When it is still inactive, this call
    // just activates it and the next one reloads the counter.
    if (active && !suspended)
        memory.vuStates[0].holdCounter = memory.outputRate;
    MIXER_CHECK(head->setActive(!suspended));
}

#undef MIXER_CHECK
