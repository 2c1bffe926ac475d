#pragma once

#include <atomic>
#include <cstdint>

#include "Platform/FMOD/FMOD.h"
#include "Runtime/Scripting/ScriptingTypes.h"

#include "Runtime/Allocator/DynamicArray.h"

class AudioListener;
class AudioSource;
class GameObject;
class MonoBehaviour;

// Logged when a script filter is asked for by both a source and a listener.
inline constexpr const char kFilterOwnerWarning[] =
    "GameObject has both an AudioSource and an AudioListener attached. While built-in filters like lowpass are instantiated separately, "
    "the custom script DSP filter components may only be used by either the AudioSource or AudioListener at a time. In this case it was "
    "attached to the AudioListener first, so it remains connected to this.";

// The DSP of a script behaviour with "OnAudioFilterRead": its read callback
// hands each block to the managed method on the kit's mixer thread and takes
// the result back. Serves one source or one listener at a time. Made and
// released on the main thread; the callback runs inside the kit's lock, so
// DSP::release returns only once the mixer has left it.
class AudioCustomFilter
{
public:
    explicit AudioCustomFilter(MonoBehaviour* behaviour);
    virtual ~AudioCustomFilter();
    AudioCustomFilter(const AudioCustomFilter&) = delete;
    AudioCustomFilter& operator=(const AudioCustomFilter&) = delete;

    // Makes the DSP when there is none, bypassed while the behaviour is not
    // enabled. Nothing when audio is disabled.
    void Init();
    FMOD::DSP* GetOrCreateDSP();
    FMOD::DSP* GetDSP() const { return m_DSP; }
    // Stops an attached source, then releases the DSP.
    void Cleanup();
    // The bypass the behaviour asks for; its enabled state as the mixer
    // thread reads it.
    void SetBypass(bool bypass);

    MonoBehaviour* GetBehaviour() const { return m_Behaviour; }
    AudioSource* GetSource() const { return m_Source; }
    AudioListener* GetListener() const { return m_Listener; }
    void SetSource(AudioSource* source, int32_t instanceID)
    {
        m_Source = source;
        m_SourceInstanceID = instanceID;
    }
    void SetListener(AudioListener* listener) { m_Listener = listener; }
    bool IsInCallback() const { return m_InCallback.load(std::memory_order_relaxed); }

    // The script filter a script behaviour's DSP carries; null without one.
    static AudioCustomFilter* FromDSP(FMOD::DSP* dsp);
    // The filters of the game object's script behaviours that have a DSP.
    static void CollectExisting(GameObject& gameObject, dynamic_array<AudioCustomFilter*>& out);

    // The kit's read callback (mixer thread).
    static FMOD_RESULT ReadCallback(FMOD_DSP_STATE* state, float* in, float* out, unsigned int frames, int inChannels, int outChannels);

    ScriptingDomainPtr m_Domain = nullptr;
    FMOD::DSP* m_DSP = nullptr;
    MonoBehaviour* m_Behaviour = nullptr;
    std::atomic<bool> m_InCallback{false};
    bool m_SavedBypassState = false;
    AudioSource* m_Source = nullptr;
    AudioListener* m_Listener = nullptr;

private:
    int32_t m_SourceInstanceID = 0;
    std::atomic<bool> m_Enabled{false};
};
