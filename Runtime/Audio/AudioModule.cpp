// The audio module's line of the engine module list: the module lives from
// the modules' initialisation to their clean-up and writes the three audio
// slots of the frame (fixed step 34, update 66, render phase 77).

#include "Runtime/Audio/AudioModule.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Player/ModuleCallbacks.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/PlayerLoopCallbacks.h"

namespace
{
// What a playback object offers the registry's walks; nothing adds one yet.
struct AudioPlaybackObject
{
    // StopPlaybackObjects and UnloadPlaybackObjects clear this; UpdatePlaybackObjects reads it to
    // decide what `updated` becomes.
    bool active;
    // Holds the result of the last render phase walk: true for an object that was active then. The
    // two WalkPlaybackObjects methods reset it without touching `active`.
    bool updated;
};

dynamic_array<AudioPlaybackObject*>& PlaybackObjects()
{
    // Built on the first call and not during static initialisation, so the allocator behind
    // MemLabel::Audio has to be running only by then. The array holds bare pointers, and the walks
    // delete none of them.
    static dynamic_array<AudioPlaybackObject*> s_Objects(MemLabel::Audio);
    return s_Objects;
}

// Non-null from CreateAudioModule to DestroyAudioModule. The frame hooks test it before each call,
// so a hook that runs outside that span does nothing.
AudioModule* s_AudioModule = nullptr;

void CreateAudioModule()
{
    // Raw storage plus placement new, so plain `delete` does not fit this object.
    // DestroyAudioModule mirrors the pair with an explicit destructor call and KORVA_FREE under
    // the same label.
    void* storage = KORVA_MALLOC_ALIGNED(MemLabel::Audio, sizeof(AudioModule), 16);
    s_AudioModule = new (storage) AudioModule();
    SetIAudio(s_AudioModule);
    // The hooks go in last, when both the module pointer and the IAudio service are already set.
    PlayerLoopCallbacks& loop = GetPlayerLoopCallbacks();
    loop.steps[PlayerLoopSlot::AudioFixedUpdate] = &AudioFixedUpdateHook;
    loop.steps[PlayerLoopSlot::AudioUpdate] = &AudioUpdateHook;
    loop.steps[PlayerLoopSlot::AudioLateUpdate] = &AudioRenderPhaseHook;
}

// An empty step that still needs a name of its own: RemoveAudioModule unregisters it by the same
// address that RegisterAudioModule passed.
void ReservedAudioStep()
{
}

// Undoes CreateAudioModule in reverse: the hooks leave the player loop first, then the service
// pointer goes, then the object. Freeing earlier would leave the loop or GetIAudio with a dangling
// module.
void DestroyAudioModule()
{
    PlayerLoopCallbacks& loop = GetPlayerLoopCallbacks();
    loop.steps[PlayerLoopSlot::AudioFixedUpdate] = nullptr;
    loop.steps[PlayerLoopSlot::AudioUpdate] = nullptr;
    loop.steps[PlayerLoopSlot::AudioLateUpdate] = nullptr;
    // Clean-up without a preceding initialisation ends here, after the slots are cleared.
    if (s_AudioModule == nullptr)
        return;
    // The service is cleared only while it still points at this module; another implementation
    // installed in the meantime stays in place.
    if (&GetIAudio() == s_AudioModule)
        SetIAudio(nullptr);
    s_AudioModule->~AudioModule();
    KORVA_FREE(MemLabel::Audio, s_AudioModule);
    s_AudioModule = nullptr;
}
} // namespace

size_t GetAudioPlaybackObjectCount()
{
    return PlaybackObjects().size();
}

// Fixed steps reach the audio manager only while the world plays. AudioUpdateHook has no such
// test, so the per-frame update also runs when the world is stopped.
void AudioFixedUpdateHook()
{
    if (IsWorldPlayingThisFrame() && s_AudioModule != nullptr)
        s_AudioModule->FixedUpdate();
}

void AudioUpdateHook()
{
    if (s_AudioModule != nullptr)
        s_AudioModule->Update();
}

void AudioRenderPhaseHook()
{
    // The order of the tests matters: IsGfxDevice must hold before GetGfxDevice is called for its
    // state.
    if (s_AudioModule != nullptr && IsRenderingThisFrame() && IsGfxDevice() && GetGfxDevice().IsValidState())
        s_AudioModule->UpdatePlaybackObjects();
}

void AudioModule::SetPause(bool pause)
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->SetPause(pause);
}

void AudioModule::SetPauseAll(bool pause)
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->SetPauseAll(pause);
}

void AudioModule::FixedUpdate()
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->FixedUpdate();
}

// The manager updates before the sound manager, and without a manager neither runs. The sound
// manager is stepped only if the audio manager holds one and the global accessor also returns one.
void AudioModule::Update()
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr)
        return;
    manager->Update();
    if (manager->GetSoundManager() != nullptr)
        if (SoundManager* sounds = GetSoundManager())
            sounds->Update();
}

// Clears `active` alone; `updated` keeps its old value until the next UpdatePlaybackObjects or one
// of the two reset walks.
void AudioModule::StopPlaybackObjects()
{
    for (AudioPlaybackObject* object : PlaybackObjects())
        object->active = false;
}

void AudioModule::UpdatePlaybackObjects()
{
    for (AudioPlaybackObject* object : PlaybackObjects())
    {
        // After the walk `updated` equals `active` for each object, so a flag left from an earlier
        // frame cannot survive for a stopped one.
        object->updated = false;
        if (object->active)
            object->updated = true;
    }
}

void AudioModule::UnloadPlaybackObjects()
{
    for (AudioPlaybackObject* object : PlaybackObjects())
        object->active = false;
}

void AudioModule::WalkPlaybackObjectsA()
{
    for (AudioPlaybackObject* object : PlaybackObjects())
        object->updated = false;
}

void AudioModule::WalkPlaybackObjectsB()
{
    for (AudioPlaybackObject* object : PlaybackObjects())
        object->updated = false;
}

// The data source is a download (AudioDownload); the three parameters are the
// stream flag, the compressed flag and the sound type (0: from the name's
// extension). The clip owns the download once it opens.
AudioClip* AudioModule::CreateClipFromStream(void* dataSource, const char* name, int32_t stream, int32_t compressed, int32_t type)
{
    AudioDownload* download = static_cast<AudioDownload*>(dataSource);
    // A null source returns before a clip object is created, so there is nothing to undo.
    if (download == nullptr)
        return nullptr;
    AudioClip* clip = static_cast<AudioClip*>(
        CreateObjectFromClassRecord(FindClassByClassID(AudioClip::kClassID), 0, MemLabel::BaseObject, kCreateObjectDefault));
    // Either a missing clip or a failed InitStream lands here. The download is deleted in both
    // cases, so a caller must not touch its pointer after a null result.
    if (clip == nullptr || !clip->InitStream(download, name, stream != 0, compressed != 0, static_cast<FMOD_SOUND_TYPE>(type)))
    {
        delete download;
        if (clip != nullptr)
            DestroySingleObject(clip);
        return nullptr;
    }
    return clip;
}

bool AudioModule::IsSupportedAudioFile(const char* path)
{
    return AudioClip::IsURLTypeSupported(path);
}

// Creates the DSP if the filter has none yet, whereas GetFilterDSP reports just what exists. Use
// the latter where asking must not allocate.
FMOD::DSP* AudioModule::GetOrCreateFilterDSP(AudioCustomFilter* filter)
{
    return filter != nullptr ? filter->GetOrCreateDSP() : nullptr;
}

// Returns null without a manager or with audio disabled, so callers have to accept a behaviour
// without a filter. What it returns goes back through DestroyCustomFilter, which frees under the
// same memory label.
AudioCustomFilter* AudioModule::CreateCustomFilter(MonoBehaviour& behaviour)
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr || manager->IsAudioDisabled())
        return nullptr;
    return KORVA_NEW(AudioCustomFilter, MemLabel::Audio, &behaviour);
}

void AudioModule::DestroyCustomFilter(AudioCustomFilter* filter)
{
    if (filter != nullptr)
        KORVA_DELETE(filter, MemLabel::Audio);
}

FMOD::DSP* AudioModule::GetFilterDSP(AudioCustomFilter* filter)
{
    return filter != nullptr ? filter->GetDSP() : nullptr;
}

// The views script behaviours call, over the same filters.
void* AudioModule::GetFilterDSPView(AudioCustomFilter* filter)
{
    return GetOrCreateFilterDSP(filter);
}

AudioCustomFilter* AudioModule::CreateFilterDSP(MonoBehaviour& behaviour)
{
    return CreateCustomFilter(behaviour);
}

// The behaviour is not consulted; the filter pointer alone decides what is destroyed, and null is
// accepted.
void AudioModule::ReleaseFilter(MonoBehaviour&, AudioCustomFilter* filter)
{
    DestroyCustomFilter(filter);
}

void* AudioModule::GetExistingDSPView(AudioCustomFilter* filter)
{
    return GetFilterDSP(filter);
}

// A null filter is ignored silently here, while the overload that takes a DSP answers null with
// FMOD_ERR_INVALID_PARAM.
void AudioModule::SetDSPBypass(AudioCustomFilter* filter, bool bypass)
{
    if (filter != nullptr)
        filter->SetBypass(bypass);
}

int32_t AudioModule::SetDSPBypass(FMOD::DSP* dsp, bool bypass)
{
    return dsp != nullptr ? dsp->setBypass(bypass) : FMOD_ERR_INVALID_PARAM;
}

void AudioModule::AwakeAudioManager(int32_t mode)
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->AwakeAfterLoad(static_cast<AwakeFromLoadMode>(mode));
}

// The pointer is read as an FMOD_GUID, so it must point at one. False covers a missing manager as
// well as a refusal by the manager.
bool AudioModule::SetOutputDevice(const void* guid)
{
    AudioManager* manager = GetAudioManagerPtr();
    return manager != nullptr && manager->SetOutputDevice(static_cast<const FMOD_GUID*>(guid));
}

void AudioModule::SetRequestedOutputDevice(const void* guid)
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->SetRequestedOutputDevice(static_cast<const FMOD_GUID*>(guid));
}

int32_t AudioModule::GetNumOutputDrivers()
{
    AudioManager* manager = GetAudioManagerPtr();
    return manager != nullptr ? manager->GetNumOutputDrivers() : 0;
}

bool AudioModule::IsAudioDisabled()
{
    AudioManager* manager = GetAudioManagerPtr();
    // A missing manager counts as disabled, so callers need no separate test for it.
    return manager == nullptr || manager->IsAudioDisabled();
}

Object* AudioModule::GetAudioManager()
{
    return GetAudioManagerPtr();
}

void AudioModule::SetVolume(Object& manager, float volume)
{
    // The parameter is a plain Object, so its class is checked before the static_cast; an object
    // of another class leaves everything unchanged.
    if (manager.IsDerivedFrom(AudioManager::GetClassRecordStatic()))
        static_cast<AudioManager&>(manager).SetVolume(volume);
}

// The bindings' pitch refusals for scripts stay with them; these are the
// source's own.
void AudioModule::SetPitch(AudioSource& source, float pitch)
{
    source.SetPitch(pitch);
}

// The script's Stop: the main channel, every one-shot and the filters.
void AudioModule::Stop(AudioSource& source, int32_t)
{
    // The integer argument is ignored: each of its values stops the source in the same way.
    source.Stop(true);
}

bool AudioModule::IsPlaying(AudioSource& source)
{
    return source.IsPlaying();
}

void AudioModule::PlayOneShot(AudioSource& source, AudioClip& clip, float volumeScale)
{
    source.PlayOneShot(clip, volumeScale);
}

void AudioModule::Play(AudioSource& source, double time)
{
    source.Play(time);
}

// Only records the three callbacks. The module itself comes into being when the initialize list
// runs.
void RegisterAudioModule()
{
    ModuleCallbacks& callbacks = GetModuleCallbacks();
    callbacks.initialize.Register(&CreateAudioModule);
    callbacks.reserved.Register(&ReservedAudioStep);
    callbacks.cleanup.Register(&DestroyAudioModule);
}

// Takes the callbacks out again but does not destroy a living module; that is left to the cleanup
// callback, which therefore has to run before this.
void RemoveAudioModule()
{
    ModuleCallbacks& callbacks = GetModuleCallbacks();
    callbacks.initialize.Unregister(&CreateAudioModule);
    callbacks.reserved.Unregister(&ReservedAudioStep);
    callbacks.cleanup.Unregister(&DestroyAudioModule);
}
