#pragma once

// Native audio effects: the records exchanged with effect plug-ins, the
// wrapper that turns a plug-in's definition into a kit DSP description, and
// the per-instance effect state every plug-in callback receives. The audio
// manager's master DSP, spatializers and the mixer's effects are built
// through it too. Creation runs on the main thread; the forwarding callbacks
// run on the kit's mixer thread.

#include <cstddef>
#include <cstdint>

#include "Platform/FMOD/FMOD.h"

struct AudioEffectState;

using AudioEffectCallback = int (*)(AudioEffectState* state);
using AudioEffectProcessCallback = int (*)(AudioEffectState* state, float* in, float* out, unsigned int frames, int inChannels,
                                           int outChannels);
using AudioEffectSetPositionCallback = int (*)(AudioEffectState* state, unsigned int position);
using AudioEffectSetFloatCallback = int (*)(AudioEffectState* state, int index, float value);
using AudioEffectGetFloatCallback = int (*)(AudioEffectState* state, int index, float* value, char* valueText);
using AudioEffectGetFloatBufferCallback = int (*)(AudioEffectState* state, const char* name, float* buffer, int count);

// One parameter of a definition (64 bytes); the host reads the first six
// fields, the display scale and exponent are the built-in effects' own.
struct AudioEffectParameterDefinition
{
    char name[16];
    char unit[16];
    const char* description;
    float minimum;
    float maximum;
    float defaultValue;
    float displayScale;
    float displayExponent;
    uint32_t reserved;
};
static_assert(sizeof(AudioEffectParameterDefinition) == 64, "a parameter definition is 64 bytes");

constexpr uint64_t kAudioEffectDefinitionSideChainTarget = 1u << 0;
constexpr uint64_t kAudioEffectDefinitionSpatializer = 1u << 1;

// The record a plug-in exports (136 bytes).
struct AudioEffectDefinitionRecord
{
    uint32_t structSize;
    uint32_t parameterStructSize;
    uint32_t apiVersion;
    uint32_t pluginVersion;
    uint32_t channels;
    uint32_t parameterCount;
    uint64_t flags;
    char name[32];
    AudioEffectCallback create;
    AudioEffectCallback release;
    AudioEffectCallback reset;
    AudioEffectProcessCallback process;
    AudioEffectSetPositionCallback setPosition;
    AudioEffectParameterDefinition* parameterDefinitions;
    AudioEffectSetFloatCallback setFloatParameter;
    AudioEffectGetFloatCallback getFloatParameter;
    AudioEffectGetFloatBufferCallback getFloatBuffer;
};
static_assert(sizeof(AudioEffectDefinitionRecord) == 136, "a definition record is 136 bytes");

// What the source code fills for a spatializer: zero except the two
// matrices, which start as identities.
struct AudioSpatializerData
{
    float listenerMatrix[16];
    float sourceMatrix[16];
    float spatialBlend;
    float reverbZoneMix;
    float spread;
    float stereoPan;
    FMOD_RESULT (*distanceAttenuation)(void* state, float distanceIn, float attenuationIn, float* attenuationOut);
};

constexpr uint32_t kAudioEffectHostAPIVersion = 0x10300;
constexpr uint32_t kAudioEffectStateSideChainTarget = 1u << 3;
constexpr uint32_t kAudioEffectStateMuted = 1u << 2;

class AudioEffectDefinitionWrapper;

// The state every plug-in callback receives: 80 public bytes, then the
// host's own reference to the definition and the DSP.
struct AudioEffectState
{
    uint32_t structSize;
    uint32_t sampleRate;
    uint64_t currentDSPTick;
    uint64_t previousDSPTick;
    float* sideChainBuffer;
    void* effectData;
    uint32_t flags;
    uint32_t padding;
    void* hostRecord;
    AudioSpatializerData* spatializerData;
    uint32_t dspBufferLength;
    uint32_t hostAPIVersion;
    uint8_t unused[8];
    // Host part.
    AudioEffectDefinitionWrapper* definition;
    FMOD::DSP* dsp;
};
static_assert(offsetof(AudioEffectState, definition) == 80, "the public state is 80 bytes");

// A plug-in's definition made into a kit description, shared by every DSP
// made from it through a plain reference count (main thread).
class AudioEffectDefinitionWrapper
{
public:
    // A counted reference; the last release frees the wrapper.
    class Reference
    {
    public:
        Reference() = default;
        explicit Reference(AudioEffectDefinitionWrapper* wrapper);
        Reference(const Reference& other);
        Reference& operator=(const Reference& other);
        ~Reference();
        AudioEffectDefinitionWrapper* Get() const { return m_Wrapper; }
        AudioEffectDefinitionWrapper* operator->() const { return m_Wrapper; }
        explicit operator bool() const { return m_Wrapper != nullptr; }
        void Release();

    private:
        AudioEffectDefinitionWrapper* m_Wrapper = nullptr;
    };

    // A copy of the definition (the name within its 32 characters, the
    // parameter array deep-copied); null when the record is unusable.
    static Reference Create(const AudioEffectDefinitionRecord& definition);

    // A built-in kit effect type (non-zero) makes the kit's DSP instead;
    // otherwise a DSP with its own state. Null on failure.
    static FMOD::DSP* CreateDSP(const Reference& reference, FMOD::System* system, void* effectData, float* sideChainBuffer,
                                AudioSpatializerData** spatializerOut, int builtInType = 0);

    const AudioEffectDefinitionRecord& GetDefinition() const { return m_Definition; }
    const FMOD_DSP_DESCRIPTION& GetDescription() const { return m_Description; }
    int32_t GetReferenceCount() const { return m_ReferenceCount; }

    // The count an effect state holds; the last drop frees the wrapper.
    static void AddReference(AudioEffectDefinitionWrapper* wrapper);
    static void DropReference(AudioEffectDefinitionWrapper* wrapper);

    AudioEffectDefinitionWrapper() = default;
    ~AudioEffectDefinitionWrapper();

private:
    FMOD_DSP_DESCRIPTION m_Description = {};
    AudioEffectDefinitionRecord m_Definition = {};
    int32_t m_ReferenceCount = 0;
};

// One entry of the manager's definition list.
struct AudioEffectDefinitionEntry
{
    AudioEffectDefinitionWrapper::Reference wrapper;
    bool creationFailed = false;
    bool seen = false;
    int32_t builtInType = 0;
};

// The forwarding callbacks, reachable for the tests of their answers.
namespace AudioEffectCallbacks
{
FMOD_RESULT Create(FMOD_DSP_STATE* state);
FMOD_RESULT Release(FMOD_DSP_STATE* state);
FMOD_RESULT Reset(FMOD_DSP_STATE* state);
FMOD_RESULT Process(FMOD_DSP_STATE* state, float* in, float* out, unsigned int frames, int inChannels, int outChannels);
FMOD_RESULT SetPosition(FMOD_DSP_STATE* state, unsigned int position);
FMOD_RESULT SetParameter(FMOD_DSP_STATE* state, int index, float value);
FMOD_RESULT GetParameter(FMOD_DSP_STATE* state, int index, float* value, char* valueText);
} // namespace AudioEffectCallbacks
