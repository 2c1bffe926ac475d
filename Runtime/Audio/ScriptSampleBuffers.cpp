/*
 * Keeps two managed float arrays alive through GC handles and lends them out when the wanted
 * length matches exactly. Allocate sizes the filter array from FMOD's block length and channel
 * counts; both getters go through ArrayOfLength, which otherwise makes a fresh array. The getters
 * take no lock themselves.
 */
#include "Runtime/Audio/ScriptSampleBuffers.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Scripting/ScriptingLayer.h"

namespace
{
ScriptingClassPtr FloatClass()
{
    return scripting_class_from_name(scripting_get_corlib(), "System", "Single");
}

ScriptingArrayPtr NewFloatArray(int32_t count)
{
    return scripting_array_new(FloatClass(), sizeof(float), std::max(count, 0));
}

// A new array of n floats with the leading values of the shared one.
ScriptingArrayPtr ArrayOfLength(ScriptingArrayPtr shared, int32_t n)
{
    // A negative n counts as 0. With 4096 shared floats, n = 4096 returns the shared array itself,
    // n = 1000 a copy of the first 1000, and n = 5000 a new array with 4096 copied values in
    // front.
    if (shared != nullptr && static_cast<uint32_t>(std::max(n, 0)) == GetScriptingArraySize(shared))
        return shared;
    if (shared == nullptr)
        return NewFloatArray(0);
    ScriptingArrayPtr made = NewFloatArray(n);
    const uint32_t copied = std::min(GetScriptingArraySize(shared), GetScriptingArraySize(made));
    if (copied > 0)
        std::memcpy(GetScriptingArrayElementPtr(made, 0, sizeof(float)), GetScriptingArrayElementPtr(shared, 0, sizeof(float)),
                    copied * sizeof(float));
    return made;
}
} // namespace

ScriptSampleBuffers::ScriptSampleBuffers()
{
    Allocate();
}

ScriptSampleBuffers::~ScriptSampleBuffers()
{
    ReleaseArrays();
}

void ScriptSampleBuffers::ReleaseArrays()
{
    scripting_gchandle_free(m_PCMArrayHandle);
    scripting_gchandle_free(m_FilterArrayHandle);
    m_PCMArrayHandle = m_FilterArrayHandle = 0;
    m_PCMArray = m_FilterArray = nullptr;
    m_PCMArrayLength = m_FilterArrayLength = 0;
}

void ScriptSampleBuffers::Allocate()
{
    AudioManager* manager = GetAudioManagerPtr();
    // Leaving before the release keeps the arrays of an earlier call. In the constructor both stay
    // null, and the getters then answer with empty arrays.
    if (manager == nullptr || manager->IsAudioDisabled() || manager->GetFMODSystem() == nullptr)
        return;
    Mutex::AutoLock filterLock(m_FilterMutex);
    Mutex::AutoLock pcmLock(m_PCMMutex);
    // Every world unload comes here: the replaced arrays' pins go, or each
    // scene load would keep two more arrays alive.
    ReleaseArrays();
    unsigned int bufferLength = 0;
    manager->GetFMODSystem()->getDSPBufferSize(&bufferLength, nullptr);
    int outputChannels = 0;
    int maxInputChannels = 0;
    manager->GetFMODSystem()->getSoftwareFormat(nullptr, nullptr, &outputChannels, &maxInputChannels, nullptr, nullptr);
    m_PCMArrayLength = kPCMArrayLength;
    m_PCMArray = NewFloatArray(m_PCMArrayLength);
    m_PCMArrayHandle = scripting_gchandle_new(reinterpret_cast<ScriptingObjectPtr>(m_PCMArray));
    // Room for one block at the wider channel count: 1024 frames with 2 outputs and 6 inputs give
    // 6144 floats.
    m_FilterArrayLength = static_cast<int32_t>(bufferLength) * std::max(outputChannels, maxInputChannels);
    m_FilterArray = NewFloatArray(m_FilterArrayLength);
    m_FilterArrayHandle = scripting_gchandle_new(reinterpret_cast<ScriptingObjectPtr>(m_FilterArray));
}

ScriptingArrayPtr ScriptSampleBuffers::GetPCMReadArray(int32_t n)
{
    return ArrayOfLength(m_PCMArray, n);
}

ScriptingArrayPtr ScriptSampleBuffers::GetFilterArray(int32_t n)
{
    return ArrayOfLength(m_FilterArray, n);
}
