/*
 * Turns effect plug-in definitions into FMOD DSPs and relays the kit's callbacks to the plug-in.
 * Create copies a record into a counted wrapper with a ready DSP description; CreateDSP adds an
 * AudioEffectState per instance as user data, and the static forwarders use StateOf to find it
 * and, through it, the plug-in's function. The state holds a count on its wrapper until the
 * Release callback drops it, so a definition lasts as long as its DSPs. Clock, sample rate and
 * host flags are refreshed before the plug-in's create and process calls.
 */
#include "Runtime/Audio/AudioEffectPlugins.h"

#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Audio/AudioManager.h"

namespace
{
// Copies a fixed-size text field, terminated within its size whether or not
// the plug-in terminated it.
template <size_t N> void CopyText(char (&to)[N], const char* from, size_t fromSize)
{
    // The limit stays at N - 1 or below, which leaves the memset at least one zero to write: an
    // unterminated 32-byte name copied into 32 bytes keeps 31 characters.
    const size_t length = strnlen(from, fromSize < N ? fromSize : N - 1);
    std::memcpy(to, from, length);
    std::memset(to + length, 0, N - length);
}

char* CopyDescriptionText(const char* text)
{
    if (text == nullptr)
        return nullptr;
    const size_t length = std::strlen(text);
    char* copy = static_cast<char*>(KORVA_MALLOC(MemLabel::Audio, length + 1));
    std::memcpy(copy, text, length + 1);
    return copy;
}

// The effect state of a DSP, or the answer when it has none.
FMOD_RESULT StateOf(FMOD_DSP_STATE* dspState, AudioEffectState*& state)
{
    state = nullptr;
    if (dspState == nullptr || dspState->instance == nullptr)
        return FMOD_ERR_INVALID_HANDLE;
    void* userData = nullptr;
    const FMOD_RESULT result = reinterpret_cast<FMOD::DSP*>(dspState->instance)->getUserData(&userData);
    if (result != FMOD_OK)
        return result;
    state = static_cast<AudioEffectState*>(userData);
    // Null user data is what the Release callback leaves behind, so a late callback gets an error
    // in place of a freed state.
    return state != nullptr ? FMOD_OK : FMOD_ERR_INVALID_HANDLE;
}

FMOD_RESULT Answer(int pluginResult)
{
    // Plug-ins answer zero for success; other values are folded into one kit error and their
    // number is lost.
    return pluginResult != 0 ? FMOD_ERR_UNSUPPORTED : FMOD_OK;
}

void RefreshFromHost(AudioEffectState& state)
{
    const AudioHostInfo& host = *static_cast<const AudioHostInfo*>(state.hostRecord);
    state.currentDSPTick = host.dspClock.load(std::memory_order_relaxed);
    state.sampleRate = host.sampleRate;
    state.dspBufferLength = host.dspBufferLength;
    // The host owns the low two bits and the rest stay with the state: flags of 8 with host flags
    // of 1 give 9, so the side-chain bit set by CreateDSP survives.
    state.flags = (state.flags & ~3u) | (host.flags & 3u);
}

AudioSpatializerData* NewSpatializerData()
{
    auto* data = static_cast<AudioSpatializerData*>(KORVA_MALLOC(MemLabel::Audio, sizeof(AudioSpatializerData)));
    std::memset(data, 0, sizeof(AudioSpatializerData));
    // Indices 0, 5, 10 and 15 are the diagonal of a 4x4 matrix, which makes both identities.
    for (int i = 0; i < 4; ++i)
        data->listenerMatrix[i * 5] = data->sourceMatrix[i * 5] = 1.0f;
    return data;
}

// Leaves the count on state->definition alone; callers drop it first, while the state can still be
// read.
void FreeState(AudioEffectState* state)
{
    if (state->spatializerData != nullptr)
        KORVA_FREE(MemLabel::Audio, state->spatializerData);
    KORVA_DELETE(state, MemLabel::Audio);
}
} // namespace

// ---- Counted references ----

void AudioEffectDefinitionWrapper::AddReference(AudioEffectDefinitionWrapper* wrapper)
{
    // A new wrapper starts at zero and the first Reference makes it one. The count is not atomic,
    // so adding and dropping must stay on one thread.
    if (wrapper != nullptr)
        ++wrapper->m_ReferenceCount;
}

void AudioEffectDefinitionWrapper::DropReference(AudioEffectDefinitionWrapper* wrapper)
{
    if (wrapper != nullptr && --wrapper->m_ReferenceCount == 0)
        KORVA_DELETE(wrapper, MemLabel::Audio);
}

AudioEffectDefinitionWrapper::Reference::Reference(AudioEffectDefinitionWrapper* wrapper) : m_Wrapper(wrapper)
{
    AddReference(m_Wrapper);
}

AudioEffectDefinitionWrapper::Reference::Reference(const Reference& other) : Reference(other.m_Wrapper)
{
}

AudioEffectDefinitionWrapper::Reference& AudioEffectDefinitionWrapper::Reference::operator=(const Reference& other)
{
    if (this != &other)
    {
        AudioEffectDefinitionWrapper* kept = other.m_Wrapper;
        // Counted before the old one is released, so a wrapper held by both sides goes from 2 to 3
        // and back without nearing zero.
        AddReference(kept);
        Release();
        m_Wrapper = kept;
    }
    return *this;
}

AudioEffectDefinitionWrapper::Reference::~Reference()
{
    Release();
}

void AudioEffectDefinitionWrapper::Reference::Release()
{
    DropReference(m_Wrapper);
    m_Wrapper = nullptr;
}

// ---- The wrapper ----

AudioEffectDefinitionWrapper::~AudioEffectDefinitionWrapper()
{
    // Create raises parameterCount after an entry's two texts are set, so this loop visits
    // finished entries and no uninitialised pointers.
    for (uint32_t i = 0; i < m_Definition.parameterCount; ++i)
    {
        KORVA_FREE(MemLabel::Audio, const_cast<char*>(m_Description.paramdesc[i].description));
        KORVA_FREE(MemLabel::Audio, const_cast<char*>(m_Definition.parameterDefinitions[i].description));
    }
    if (m_Description.paramdesc != nullptr)
        KORVA_FREE(MemLabel::Audio, m_Description.paramdesc);
    if (m_Definition.parameterDefinitions != nullptr)
        KORVA_FREE(MemLabel::Audio, m_Definition.parameterDefinitions);
}

AudioEffectDefinitionWrapper::Reference AudioEffectDefinitionWrapper::Create(const AudioEffectDefinitionRecord& definition)
{
    // A record that announces parameters without their array cannot be copied.
    if (definition.parameterCount > 0 && definition.parameterDefinitions == nullptr)
        return Reference();
    AudioEffectDefinitionWrapper* wrapper = KORVA_NEW(AudioEffectDefinitionWrapper, MemLabel::Audio);
    Reference reference(wrapper);
    wrapper->m_Definition = definition;
    CopyText(wrapper->m_Definition.name, definition.name, sizeof(definition.name));
    // The struct copy above took the plug-in's own array pointer; it is cleared with the count so
    // that the destructor cannot free memory the wrapper does not own.
    wrapper->m_Definition.parameterDefinitions = nullptr;
    wrapper->m_Definition.parameterCount = 0;
    FMOD_DSP_DESCRIPTION& description = wrapper->m_Description;
    CopyText(description.name, definition.name, sizeof(definition.name));
    const uint32_t count = definition.parameterCount;
    if (count > 0)
    {
        description.paramdesc = static_cast<FMOD_DSP_PARAMETERDESC*>(KORVA_MALLOC(MemLabel::Audio, sizeof(FMOD_DSP_PARAMETERDESC) * count));
        wrapper->m_Definition.parameterDefinitions =
            static_cast<AudioEffectParameterDefinition*>(KORVA_MALLOC(MemLabel::Audio, sizeof(AudioEffectParameterDefinition) * count));
        for (uint32_t i = 0; i < count; ++i)
        {
            const AudioEffectParameterDefinition& from = definition.parameterDefinitions[i];
            FMOD_DSP_PARAMETERDESC& to = description.paramdesc[i];
            to = {};
            to.min = from.minimum;
            to.max = from.maximum;
            to.defaultval = from.defaultValue;
            CopyText(to.name, from.name, sizeof(from.name));
            CopyText(to.label, from.unit, sizeof(from.unit));
            to.description = CopyDescriptionText(from.description);
            AudioEffectParameterDefinition& copy = wrapper->m_Definition.parameterDefinitions[i];
            copy = from;
            copy.description = CopyDescriptionText(from.description);
            wrapper->m_Definition.parameterCount = i + 1;
        }
    }
    description.numparameters = static_cast<int>(count);
    // DSPs of all plug-in definitions share these forwarders; the plug-in's functions stay in
    // m_Definition, so its code must remain loaded while the wrapper is in use.
    description.create = &AudioEffectCallbacks::Create;
    description.release = &AudioEffectCallbacks::Release;
    description.reset = &AudioEffectCallbacks::Reset;
    description.read = &AudioEffectCallbacks::Process;
    description.setposition = &AudioEffectCallbacks::SetPosition;
    description.setparameter = &AudioEffectCallbacks::SetParameter;
    description.getparameter = &AudioEffectCallbacks::GetParameter;
    return reference;
}

FMOD::DSP* AudioEffectDefinitionWrapper::CreateDSP(const Reference& reference, FMOD::System* system, void* effectData,
                                                   float* sideChainBuffer, AudioSpatializerData** spatializerOut, int builtInType)
{
    if (system == nullptr)
        return nullptr;
    // The built-in path ignores the reference and the effect data, and its DSP gets no
    // AudioEffectState, so the forwarders are not involved.
    if (builtInType != 0)
    {
        FMOD::DSP* dsp = nullptr;
        return system->createDSPByType(static_cast<FMOD_DSP_TYPE>(builtInType), &dsp) == FMOD_OK ? dsp : nullptr;
    }
    if (!reference)
        return nullptr;
    AudioEffectState* state = KORVA_NEW(AudioEffectState, MemLabel::Audio);
    if (state == nullptr)
        return nullptr;
    std::memset(state, 0, sizeof(AudioEffectState));
    state->structSize = 80;
    state->definition = reference.Get();
    AddReference(state->definition);
    state->sideChainBuffer = sideChainBuffer;
    state->effectData = effectData;
    state->hostRecord = &GetAudioHostInfo();
    state->hostAPIVersion = kAudioEffectHostAPIVersion;
    // The definition's flag is bit 0 but the state's is bit 3, so 1 turns into 8 and stays clear
    // of the two host bits.
    if ((reference->m_Definition.flags & kAudioEffectDefinitionSideChainTarget) != 0)
        state->flags |= kAudioEffectStateSideChainTarget;
    // Copied so that each DSP has its own userdata; paramdesc still points into the wrapper,
    // another reason for the count the state holds.
    FMOD_DSP_DESCRIPTION description = reference->m_Description;
    description.userdata = state;
    FMOD::DSP* dsp = nullptr;
    if (system->createDSP(&description, &dsp) != FMOD_OK)
    {
        DropReference(state->definition);
        FreeState(state);
        return nullptr;
    }
    state->dsp = dsp;
    // The kit runs the Create callback inside createDSP, which is where spatializerData is
    // allocated; for other definitions *spatializerOut is left as it was.
    if (spatializerOut != nullptr && state->spatializerData != nullptr)
        *spatializerOut = state->spatializerData;
    return dsp;
}

// ---- Forwarding callbacks (mixer thread; create and release on the caller's) ----

namespace AudioEffectCallbacks
{
FMOD_RESULT Create(FMOD_DSP_STATE* dspState)
{
    AudioEffectState* state = nullptr;
    if (const FMOD_RESULT result = StateOf(dspState, state); result != FMOD_OK)
        return result;
    RefreshFromHost(*state);
    const AudioEffectDefinitionRecord& definition = state->definition->GetDefinition();
    if ((definition.flags & kAudioEffectDefinitionSpatializer) != 0 && state->spatializerData == nullptr)
        state->spatializerData = NewSpatializerData();
    dspState->plugindata = state;
    return definition.create != nullptr ? Answer(definition.create(state)) : FMOD_OK;
}

FMOD_RESULT Release(FMOD_DSP_STATE* dspState)
{
    AudioEffectState* state = nullptr;
    if (const FMOD_RESULT result = StateOf(dspState, state); result != FMOD_OK)
        return result;
    reinterpret_cast<FMOD::DSP*>(dspState->instance)->setUserData(nullptr);
    const AudioEffectDefinitionRecord& definition = state->definition->GetDefinition();
    // The plug-in releases first: dropping the count may free the wrapper that definition refers
    // to. The answer is kept in a local since the state is gone by the return.
    const int answer = definition.release != nullptr ? definition.release(state) : 0;
    AudioEffectDefinitionWrapper::DropReference(state->definition);
    FreeState(state);
    return Answer(answer);
}

FMOD_RESULT Reset(FMOD_DSP_STATE* dspState)
{
    AudioEffectState* state = nullptr;
    if (const FMOD_RESULT result = StateOf(dspState, state); result != FMOD_OK)
        return result;
    const AudioEffectDefinitionRecord& definition = state->definition->GetDefinition();
    // A callback the plug-in left null counts as success, here and in the forwarders for position
    // and parameters.
    return definition.reset != nullptr ? Answer(definition.reset(state)) : FMOD_OK;
}

FMOD_RESULT Process(FMOD_DSP_STATE* dspState, float* in, float* out, unsigned int frames, int inChannels, int outChannels)
{
    AudioEffectState* state = nullptr;
    if (const FMOD_RESULT result = StateOf(dspState, state); result != FMOD_OK)
        return result;
    RefreshFromHost(*state);
    const AudioEffectDefinitionRecord& definition = state->definition->GetDefinition();
    const bool sideChain = state->sideChainBuffer != nullptr && (state->flags & kAudioEffectStateSideChainTarget) != 0;
    const size_t sideChainBytes = static_cast<size_t>(frames) * static_cast<size_t>(outChannels) * sizeof(float);
    // A jump of the clock (a pause) leaves stale sends in the buffer.
    const bool jumped = state->currentDSPTick - state->previousDSPTick != frames;
    // With 1024 frames, ticks 4096 and 5120 follow on, while 4096 and 9216 differ by 5120 and
    // count as a jump. A clock that ran backwards wraps in the unsigned subtraction and counts as
    // one too.
    if (sideChain && jumped)
        std::memset(state->sideChainBuffer, 0, sideChainBytes);
    int answer = 0;
    if (definition.process != nullptr)
        answer = definition.process(state, in, out, frames, inChannels, outChannels);
    // In the steady case the sends are cleared after the plug-in has had them, so the next block
    // starts from silence; after a jump they were cleared beforehand.
    if (sideChain && !jumped)
        std::memset(state->sideChainBuffer, 0, sideChainBytes);
    // Updated last, so the plug-in sees both ticks during process.
    state->previousDSPTick = state->currentDSPTick;
    return Answer(answer);
}

FMOD_RESULT SetPosition(FMOD_DSP_STATE* dspState, unsigned int position)
{
    AudioEffectState* state = nullptr;
    if (const FMOD_RESULT result = StateOf(dspState, state); result != FMOD_OK)
        return result;
    const AudioEffectDefinitionRecord& definition = state->definition->GetDefinition();
    return definition.setPosition != nullptr ? Answer(definition.setPosition(state, position)) : FMOD_OK;
}

FMOD_RESULT SetParameter(FMOD_DSP_STATE* dspState, int index, float value)
{
    AudioEffectState* state = nullptr;
    if (const FMOD_RESULT result = StateOf(dspState, state); result != FMOD_OK)
        return result;
    const AudioEffectDefinitionRecord& definition = state->definition->GetDefinition();
    // The index counts through parameterDefinitions, whose order the kit's paramdesc shares, so it
    // is passed on without translation.
    return definition.setFloatParameter != nullptr ? Answer(definition.setFloatParameter(state, index, value)) : FMOD_OK;
}

FMOD_RESULT GetParameter(FMOD_DSP_STATE* dspState, int index, float* value, char* valueText)
{
    AudioEffectState* state = nullptr;
    if (const FMOD_RESULT result = StateOf(dspState, state); result != FMOD_OK)
        return result;
    const AudioEffectDefinitionRecord& definition = state->definition->GetDefinition();
    // The plug-in writes value and valueText itself; this layer formats nothing.
    return definition.getFloatParameter != nullptr ? Answer(definition.getFloatParameter(state, index, value, valueText)) : FMOD_OK;
}
} // namespace AudioEffectCallbacks
