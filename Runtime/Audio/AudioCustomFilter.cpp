/*
 * Runs a script behaviour's audio filter as an FMOD DSP. Init creates the DSP with the filter
 * object as its user data, and that pointer is the way back: ReadCallback and FromDSP both recover
 * the filter from it. On the mixer thread ReadCallback copies a block into a managed array,
 * invokes the script method and copies the result out. The enabled state crosses to the mixer
 * through an atomic flag, and Cleanup stops a live source before it releases the DSP.
 */
#include "Runtime/Audio/AudioCustomFilter.h"

#include <cstring>
#include <optional>

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/ScriptSampleBuffers.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptMessageTable.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingLayer.h"
#include "Runtime/Strings/Format.h"
#include "Runtime/Threads/Thread.h"

namespace
{
constexpr const char kFilterSourcePath[] = "Runtime/Audio/AudioCustomFilter";

void ReportFilterCall(FMOD_RESULT result, int line, const char* callText)
{
    if (result != FMOD_OK)
        ErrorString(Format("%s(%d) : Error executing %s (%s)", kFilterSourcePath, line, callText, (FMOD::ErrorString)(result)));
}
} // namespace

AudioCustomFilter::AudioCustomFilter(MonoBehaviour* behaviour) : m_Behaviour(behaviour)
{
    // Set before Init, which reads the flag to choose the new DSP's starting bypass.
    m_Enabled.store(behaviour != nullptr && behaviour->GetEnabled(), std::memory_order_relaxed);
    Init();
}

AudioCustomFilter::~AudioCustomFilter()
{
    Cleanup();
}

void AudioCustomFilter::Init()
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr || manager->IsAudioDisabled() || manager->GetFMODSystem() == nullptr)
        return;
    if (m_DSP == nullptr)
    {
        FMOD_DSP_DESCRIPTION dspdesc = {};
        dspdesc.read = &AudioCustomFilter::ReadCallback;
        // The DSP keeps a bare pointer to this object, so the object must outlive it; the
        // destructor's Cleanup sees to that.
        dspdesc.userdata = this;
        const FMOD_RESULT result = manager->GetFMODSystem()->createDSP(&dspdesc, &m_DSP);
        ReportFilterCall(result, __LINE__, "GetAudioManager().GetFMODSystem()->createDSP(&dspdesc, &m_DSP)");
        // A null pointer after a failure lets GetOrCreateDSP try again on its next call.
        if (result != FMOD_OK)
            m_DSP = nullptr;
        else
            m_DSP->setBypass(!m_Enabled.load(std::memory_order_relaxed));
    }
    m_Domain = scripting_domain_get();
    // The sample arrays exist before the mixer thread first asks for them.
    manager->GetScriptSampleBuffers();
}

FMOD::DSP* AudioCustomFilter::GetOrCreateDSP()
{
    if (m_DSP == nullptr)
        Init();
    return m_DSP;
}

// The instance ID is looked up and m_Source is merely compared with the result, so a destroyed
// source is not dereferenced. Clearing m_DSP makes a second call skip the release.
void AudioCustomFilter::Cleanup()
{
    // The source may be gone already: only a live one is stopped.
    if (m_Source != nullptr && Object::IDToPointer(m_SourceInstanceID) == m_Source)
        m_Source->Stop(true);
    if (m_DSP != nullptr)
    {
        ReportFilterCall(m_DSP->release(), __LINE__, "m_DSP->release()");
        m_DSP = nullptr;
    }
}

// The cast is unchecked: pass a DSP made by Init. An effect plug-in's DSP carries an
// AudioEffectState in the same slot and would be misread here.
AudioCustomFilter* AudioCustomFilter::FromDSP(FMOD::DSP* dsp)
{
    void* userData = nullptr;
    if (dsp == nullptr || dsp->getUserData(&userData) != FMOD_OK)
        return nullptr;
    return static_cast<AudioCustomFilter*>(userData);
}

void AudioCustomFilter::CollectExisting(GameObject& gameObject, dynamic_array<AudioCustomFilter*>& out)
{
    for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Korva::Component* component = gameObject.GetComponentAtIndex(i);
        if (component == nullptr || !component->IsDerivedFrom(MonoBehaviour::GetClassRecordStatic()))
            continue;
        if (AudioCustomFilter* filter =
                FromDSP(static_cast<FMOD::DSP*>(static_cast<MonoBehaviour*>(component)->GetAudioFilterDSPIfCreated())))
            out.push_back(filter);
    }
}

void AudioCustomFilter::SetBypass(bool bypass)
{
    // Stored even without a DSP, so the choice survives until Init: SetBypass(true) beforehand
    // leaves the flag false, and Init then calls setBypass(true).
    m_Enabled.store(!bypass, std::memory_order_relaxed);
    if (m_DSP != nullptr)
        m_DSP->setBypass(bypass);
}

FMOD_RESULT AudioCustomFilter::ReadCallback(FMOD_DSP_STATE* state, float* in, float* out, unsigned int frames, int inChannels, int)
{
    void* userData = nullptr;
    if (state == nullptr || reinterpret_cast<FMOD::DSP*>(state->instance)->getUserData(&userData) != FMOD_OK || userData == nullptr)
        return FMOD_OK;
    AudioCustomFilter* filter = static_cast<AudioCustomFilter*>(userData);
    MonoBehaviour* behaviour = filter->m_Behaviour;
    if (behaviour == nullptr || !filter->m_Enabled.load(std::memory_order_relaxed))
        return FMOD_OK;
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr)
        return FMOD_OK;

    filter->m_InCallback.store(true, std::memory_order_relaxed);
    {
        // Managed code on the mixer thread needs the thread attached; a full
        // attach table leaves the block as it is.
        std::optional<ScopedThreadAttach> attach;
        // Left empty on the main thread, which needs no attach; the test below therefore passes
        // for an empty attach as well as for a successful one.
        if (!Thread::CurrentThreadIsMainThread())
            attach.emplace(filter->m_Domain);
        if (!attach.has_value() || attach->IsAttached())
        {
            ScriptSampleBuffers& buffers = manager->GetScriptSampleBuffers();
            // The filter array comes from the manager's shared buffers, so the lock spans the copy
            // in, the script call and the copy out; releasing it earlier would let another filter
            // overwrite the samples.
            Mutex::AutoLock lock(buffers.GetFilterMutex());
            // Counts samples over all channels: 1024 frames of 2 channels give 2048 floats, 8192
            // bytes to copy.
            const int32_t count = static_cast<int32_t>(frames) * inChannels;
            ScriptingArrayPtr samples = buffers.GetFilterArray(count);
            float* data = count > 0 ? static_cast<float*>(GetScriptingArrayElementPtr(samples, 0, sizeof(float))) : nullptr;
            if (data != nullptr)
                std::memcpy(data, in, static_cast<size_t>(count) * sizeof(float));
            const ScriptingObjectPtr instance = behaviour->GetInstance();
            const ScriptingMethodPtr method = behaviour->GetMethod(kScriptMessageOnAudioFilterRead);
            if (instance != nullptr && method.method != nullptr)
            {
                ScriptingInvocation invocation(instance, method);
                invocation.AddArray(samples);
                invocation.AddInt(inChannels);
                invocation.SetInstanceID(behaviour->GetInstanceID());
                invocation.SetLogException(true);
                ScriptingExceptionPtr exception = nullptr;
                invocation.Invoke(&exception);
                // After an exception the half-processed array is dropped and out is not written.
                if (exception == nullptr && data != nullptr)
                    std::memcpy(out, data, static_cast<size_t>(count) * sizeof(float));
            }
        }
    }
    filter->m_InCallback.store(false, std::memory_order_relaxed);
    return FMOD_OK;
}
