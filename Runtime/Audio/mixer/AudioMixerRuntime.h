#pragma once

// The mixer runtime: from an immutable MixerConstant it builds the kit's side
// of a mixer (MixerMemory: a channel group per mixer group, a DSP per effect,
// fader and meter DSPs, the parameter arrays), moves the parameters toward
// the target snapshot each frame and suspends the mixer while it is silent.
// Creation, update and release run on the main thread; the effects and
// faders process on the kit's mixer thread and read the gains, parameters and
// sidechain blocks the main thread writes without locks (single floats).

#include <cstddef>
#include <cstdint>

#include "Platform/FMOD/FMOD.h"

struct AudioEffectDefinitionRecord;

// ---- The constant ----

struct MixerGroupConstant
{
    int32_t parentIndex; // -1 for the master (group 0)
    int32_t volumeIndex;
    int32_t pitchIndex;
    uint8_t mute;
    uint8_t solo;
    uint8_t bypassEffects;
};

enum MixerEffectType : int32_t
{
    kMixerEffectDuckVolume = -5,
    kMixerEffectReceive = -4,
    kMixerEffectSend = -3,
    kMixerEffectEmbeddedFader = -2,
    kMixerEffectPlainMixer = -1,
    // 1-999: a kit DSP type; 1000 and above: the (type - 1000)-th plug-in effect name.
    kMixerEffectFirstPlugin = 1000,
};

struct MixerEffectConstant
{
    int32_t type;
    int32_t groupIndex;
    int32_t sendTargetEffectIndex; // -1 none
    int32_t wetMixLevelIndex;      // -1 none
    int32_t dryLevelEffectIndex;   // -1 none
    uint8_t bypass;
    uint32_t parameterCount;
    const int32_t* parameterIndices;
};

struct MixerTransitionOverride
{
    int32_t parameterIndex;
    int32_t transitionType;
};

struct MixerSnapshotConstant
{
    const float* values; // one per parameter
    int32_t transitionType;
    uint32_t overrideCount;
    const MixerTransitionOverride* overrides;
};

// Read only; the mixer asset (or a test writer) keeps it alive while memory
// made from it exists.
struct MixerConstant
{
    uint32_t groupCount;
    const MixerGroupConstant* groups;
    const uint32_t* groupGUIDs; // four words per group
    uint32_t effectCount;
    const MixerEffectConstant* effects;
    uint32_t sideChainBufferCount;
    uint32_t snapshotCount;
    const MixerSnapshotConstant* snapshots;
    const char* groupNames; // NUL-separated, in group order
    uint32_t groupNamesSize;
    const char* effectNames; // NUL-separated names of plug-in effects
    uint32_t effectNamesSize;
    uint32_t exposedParameterCount;
    const int32_t* exposedParameterIndices;
    uint32_t parameterCount;
};

// ---- The memory ----

constexpr uint32_t kMixerFaderApplyGain = 1u << 0;
constexpr uint32_t kMixerFaderMeter = 1u << 1;
constexpr uint32_t kMixerFaderTrackSuspendLevel = 1u << 2;
constexpr int kMixerMeterChannels = 8;

// A group's fader or VU record, shared with the fader DSP that processes it.
struct MixerFaderState
{
    float targetGain;
    float currentGain;
    float rmsCoefficient;
    float peakReleaseCoefficient;
    float levelReleaseFactor;
    float suspendLevel; // mean square
    int32_t holdLength; // samples
    uint32_t flags;
    int32_t holdCounter;
    float rms[kMixerMeterChannels];
    float peak[kMixerMeterChannels];
    float maxRMS;
    float maxPeak;
};

struct MixerEffectMemory
{
    FMOD::DSP* dsp;
    FMOD::DSPConnection* wetConnection;
    FMOD::DSPConnection* dryConnection;
    float wetGain; // linear
    float sendLevel;
    float* sideChainBuffer;
    uint32_t sideChainLength; // floats in the block
};

struct MixerMemory
{
    FMOD::ChannelGroup** groupChannelGroups;
    FMOD::DSP** vuFaderDSPs;
    MixerFaderState* faderStates;
    MixerFaderState* vuStates;
    MixerEffectMemory* effects;
    uint32_t parameterCount;
    float* startValues;
    float* currentValues;
    float* lastAppliedValues;
    uint8_t* changed;
    float* blendTargetValues;
    float* exposedOverrides; // minus infinity: no override
    float progress;
    float duration;
    uint8_t blend;
    int32_t targetSnapshot;
    uint8_t* groupMuted;
    FMOD::ChannelGroup* muteGroup;
    float* sideChainBlock;
    const MixerConstant* constant;
    int32_t outputRate;
};

// Where the memory's blocks come from; every block goes back to the same one.
class MixerAllocator
{
public:
    virtual ~MixerAllocator() = default;
    virtual void* Allocate(size_t size, size_t alignment) = 0;
    virtual void Deallocate(void* block) = 0;
};
// The audio label's allocator.
MixerAllocator& GetAudioMixerAllocator();

// Null when the constant is refused (an index outside its counts, no master
// or no snapshot) or the kit is missing.
MixerMemory* CreateMixerMemory(const MixerConstant& constant, FMOD::System& system, MixerAllocator& allocator, int32_t initialSnapshot,
                               bool suspendEnabled);
void UpdateMixerMemory(const MixerConstant& constant, MixerMemory& memory, FMOD::System& system, float dt, float suspendLevel);
void ReleaseMixerMemory(MixerMemory* memory, const MixerConstant& constant, FMOD::System& system, MixerAllocator& allocator);

// The group with all four GUID words equal, or the "MuteGroup" while it is
// muted; null for none.
FMOD::ChannelGroup* FindMixerGroupChannelGroup(const MixerConstant& constant, const MixerMemory& memory, const uint32_t guid[4]);
void ConnectMixerOutput(const MixerMemory& memory, FMOD::ChannelGroup* target);
void SetMixerGroupMuted(const MixerConstant& constant, MixerMemory& memory, uint32_t groupIndex, bool muted);
void UpdateMixerEffectBypass(const MixerConstant& constant, MixerMemory& memory);
void SetMixerSuspended(MixerMemory& memory, bool suspended);

// A transition to a snapshot over the duration (seconds); the next updates
// move the values from where they are now.
void SetMixerTransitionTarget(const MixerConstant& constant, MixerMemory& memory, int32_t snapshot, float duration);
// One transition of the value by type (0 linear ... 5 at the end; others 0).
float MixerInterpolate(int32_t type, float start, float target, float progress);
// 0 at or below -80 dB, else 10^(dB / 20) through the fast base-2 exponential.
float MixerDecibelsToGain(float decibels);

// The built-in effect definitions ("Duck Volume", "Receive", "Send",
// "EmbeddedFader", "VUFader"); null for another name.
const AudioEffectDefinitionRecord* FindBuiltInMixerEffect(const char* name);
// Fader processing of one block on a fader state (mixer thread).
void ProcessMixerFader(MixerFaderState& state, const float* in, float* out, unsigned int frames, int channels);
