/*
 * Opens FMOD sounds, follows their loading, starts channels on them and destroys them once they
 * can be released. An instance begins in CreateFMODSound, enters m_Loading or m_Loaded through
 * IntegrateFMODSound, and moves to m_Disposed when disposed; Update drives these moves and deletes
 * disposed instances once they have loaded or failed. Handles reach an instance through a counted
 * record whose target is cleared on disposal, so outside holders see null while the object itself
 * still waits for deletion. Channels requested before a sound is ready wait on the instance and
 * are started by Update. Dispose and Update change the lists, so loops that call them walk copies
 * or take from the back.
 */
#include "Runtime/Audio/sound/SoundManager.h"

#include <algorithm>
#include <cstdlib>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioLists.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/sound/SoundChannel.h"
#include "Runtime/Callbacks/GlobalCallbacks.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Strings/Format.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Time/RealClock.h"

namespace
{
constexpr const char kSoundManagerSourcePath[] = "Runtime/Audio/sound/SoundManager";

void ReportSoundError(FMOD_RESULT result, int line, const char* callText)
{
    ErrorString(Format("%s(%d) : Error executing %s (%s)", kSoundManagerSourcePath, line, callText, (FMOD::ErrorString)(result)));
}

int32_t ClipInstanceID(const SampleClip* clip)
{
    return clip != nullptr ? clip->GetInstanceID() : 0;
}
} // namespace

template <> const char* SoundUserDataGeneric<SoundHandle::Instance>::GetUserDataString()
{
    return "static const char *SoundUserDataGeneric::GetUserDataString() [T = SoundHandle::Instance]";
}

// The bypass is asked first, so while it is on nothing is logged and even a fatal check passes.
// Otherwise the error is logged before the abort, so the offending function's name is reported.
bool SoundReportWrongThread(const char* signature, bool fatal)
{
    if (IsMainThreadCheckBypassed())
        return true;
    ErrorString(Format("Function %s may only be called from main thread!", signature));
    if (fatal)
        std::abort();
    return false;
}

// Null both when there is no audio manager and when that manager has no sound manager, so callers
// must test the result.
SoundManager* GetSoundManager()
{
    SoundCheckMainThread("SoundManager *GetSoundManager()", true);
    AudioManager* manager = GetAudioManagerPtr();
    return manager != nullptr ? manager->GetSoundManager() : nullptr;
}

// ---- SoundHandle ----

SoundHandle::SoundHandle(Instance* instance)
{
    // The instance must still have its record. Dispose and DisposeSound both set m_SharedData to
    // null, so a handle can't be made from a disposed instance.
    if (instance != nullptr)
    {
        m_Data = instance->m_SharedData;
        m_Data->AddRef();
    }
}

SoundHandle::SoundHandle(const SoundHandle& other) : m_Data(other.m_Data)
{
    if (m_Data != nullptr)
        m_Data->AddRef();
}

SoundHandle& SoundHandle::operator=(const SoundHandle& other)
{
    // Covers self-assignment and two handles on one record. The count stays untouched, so it can't
    // dip to the point where the instance would dispose itself.
    if (other.m_Data == m_Data)
        return *this;
    // The new reference is taken before the old one is dropped, because Drop may dispose an
    // instance and the new record has to stay alive through that.
    if (other.m_Data != nullptr)
        other.m_Data->AddRef();
    Drop();
    m_Data = other.m_Data;
    return *this;
}

SoundHandle::~SoundHandle()
{
    Drop();
}

void SoundHandle::Release()
{
    Drop();
}

// Gives up this handle's reference, then lets the instance check whether any handle is left. The
// check may dispose the instance but doesn't delete it: that waits for the manager's Update or
// flush.
void SoundHandle::Drop()
{
    SoundWeakData<Instance>* data = m_Data;
    if (data == nullptr)
        return;
    // Cleared before anything else runs, so the handle already reads empty if the disposal below
    // comes back to it, and a second Drop does nothing.
    m_Data = nullptr;
    // The target is read before the release: once the instance is gone, this handle may hold the
    // last reference and the record can't be touched afterwards.
    Instance* instance = data->GetTarget();
    data->Release();
    if (instance != nullptr)
        instance->ReleaseIfNotReferenced();
}

SoundHandle::LoadState SoundHandle::GetLoadState() const
{
    const Instance* instance = GetInstance();
    return instance != nullptr ? instance->GetLoadState() : kLoadStateNone;
}

// Passes itself by reference, since the instance may point this handle at another instance when a
// stream is already in use. After the call the handle can therefore refer to a different sound
// object than before.
SoundChannel SoundHandle::CreateChannel(bool paused)
{
    SoundCheckMainThread("SoundChannel SoundHandle::CreateChannel(bool)", false);
    Instance* instance = GetInstance();
    if (instance == nullptr || instance->GetLoadState() == kLoadStateFailed)
        return SoundChannel();
    return instance->CreateChannel(*this, paused);
}

// ---- SoundHandle::Instance ----

SoundHandle::Instance::Instance(FMOD_MODE mode, SampleClip* clip, LoadState state)
    : m_Manager(nullptr), m_Channels(MemLabel::Audio), m_LoadState(state), m_Mode(mode), m_Clip(clip), m_PendingChannels(MemLabel::Audio),
      m_ChainNext(this), m_ChainPrevious(this)
{
    // FMOD is given the address of m_UserData as user data, so an instance must stay at one
    // address for as long as its sound exists.
    m_UserData.Set(this);
    // The instance keeps one reference to its own record, so a count of 1 means that no handle is
    // left. ReleaseIfNotReferenced relies on this.
    m_SharedData = new SoundWeakData<Instance>(this);
}

SoundHandle::Instance::~Instance()
{
    // A stopped channel is deleted by its end callback; what is still listed
    // here never reached the kit or outlived it.
    while (!m_Channels.empty())
    {
        SoundChannelInstance* channel = m_Channels.back();
        if (channel->m_FMODChannel != nullptr)
        {
            // Cleared before the stop, so that an end callback run by the stop can't reach,
            // through the user data, the channel deleted just below.
            channel->m_FMODChannel->setUserData(nullptr);
            channel->m_FMODChannel->stop();
        }
        delete channel;
    }
    if (m_SharedData != nullptr)
    {
        m_SharedData->ClearTarget();
        m_SharedData->Release();
        m_SharedData = nullptr;
    }
    LeaveChain();
    // Exactly one of the two is released. With a container set, m_Sound is at most one of its
    // sub-sounds, which FMOD frees together with the parent. Code that makes the container itself
    // the sound must therefore set m_FSB to null.
    if (m_FSB != nullptr)
    {
        const FMOD_RESULT result = m_FSB->release();
        if (result != FMOD_OK)
            ReportSoundError(result, __LINE__, "m_FSB->release()");
    }
    else if (m_Sound != nullptr)
    {
        const FMOD_RESULT result = m_Sound->release();
        if (result != FMOD_OK)
            ReportSoundError(result, __LINE__, "m_Sound->release()");
    }
    // Takes the instance off whichever manager list still holds it. The flush loop depends on this
    // to make progress. An instance without a manager skips it.
    if (m_Manager != nullptr)
        m_Manager->Unlink(this);
}

// The chain is circular, and an instance alone in it points at itself both ways. Leaving is
// therefore harmless when already alone, and no null links need checking.
void SoundHandle::Instance::LeaveChain()
{
    m_ChainPrevious->m_ChainNext = m_ChainNext;
    m_ChainNext->m_ChainPrevious = m_ChainPrevious;
    m_ChainNext = this;
    m_ChainPrevious = this;
}

// Inserts the other instance right after this one. With A linked to B, joining C gives A, C, B and
// back to A. The other one leaves its old chain first, so that chain stays closed.
void SoundHandle::Instance::JoinChain(Instance& other)
{
    other.LeaveChain();
    other.m_ChainNext = m_ChainNext;
    other.m_ChainPrevious = this;
    m_ChainNext->m_ChainPrevious = &other;
    m_ChainNext = &other;
}

// Returns a borrowed pointer: the container stays in m_FSB and remains the owner. A null result
// leads the callers to use the container itself as the sound.
FMOD::Sound* SoundHandle::Instance::TakeSubSound()
{
    if (m_FSB == nullptr)
        return nullptr;
    int numSubSounds = 0;
    const FMOD_RESULT result = m_FSB->getNumSubSounds(&numSubSounds);
    if (result != FMOD_OK)
    {
        ReportSoundError(result, __LINE__, "sound->getNumSubSounds (&numSubSounds)");
        return nullptr;
    }
    if (numSubSounds == 0)
        return nullptr;
    FMOD::Sound* subSound = nullptr;
    // A negative index means that no sub-sound was chosen, and the first one is used: -1 opens
    // sub-sound 0, while 3 opens sub-sound 3.
    if (m_FSB->getSubSound(m_SubSoundIndex < 0 ? 0 : m_SubSoundIndex, &subSound) != FMOD_OK)
        return nullptr;
    return subSound;
}

// Advances by at most one step per call. A bank whose container is found ready on one poll only
// moves to its sub-sound then, and is loaded on the next poll at the earliest. A file without
// sub-sounds is loaded at once.
void SoundHandle::Instance::UpdateLoadState()
{
    SoundCheckMainThread("void SoundHandle::Instance::UpdateLoadState()", false);
    FMOD_OPENSTATE state = FMOD_OPENSTATE_LOADING;
    if (m_LoadState == kLoadStateOpeningContainer)
    {
        if (m_FSB == nullptr || m_FSB->getOpenState(&state, nullptr, nullptr) != FMOD_OK)
            return;
        if (state == FMOD_OPENSTATE_READY)
        {
            if (FMOD::Sound* subSound = TakeSubSound())
            {
                m_Sound = subSound;
                m_LoadState = kLoadStateOpeningSubSound;
            }
            else
            {
                m_Sound = m_FSB;
                // Ownership moves to m_Sound; with both pointers set, the destructor would treat
                // the sound as part of a container.
                m_FSB = nullptr;
                m_Sound->setUserData(&m_UserData);
                m_LoadState = kLoadStateLoaded;
            }
        }
        else if (state == FMOD_OPENSTATE_ERROR)
            m_LoadState = kLoadStateFailed;
    }
    else if (m_LoadState == kLoadStateOpeningSubSound)
    {
        if (m_Sound == nullptr || m_Sound->getOpenState(&state, nullptr, nullptr) != FMOD_OK)
            return;
        if (state == FMOD_OPENSTATE_READY)
        {
            const FMOD_RESULT result = m_Sound->setUserData(&m_UserData);
            if (result != FMOD_OK)
                ReportSoundError(result, __LINE__, "m_Sound->setUserData(&m_UserData)");
            m_LoadState = kLoadStateLoaded;
        }
        else if (state == FMOD_OPENSTATE_ERROR)
            m_LoadState = kLoadStateFailed;
    }
}

// Hands out a channel that is playing, waiting or empty. The handle is both input and output: for
// a stream already in use it is redirected to the new instance.
SoundChannel SoundHandle::Instance::CreateChannel(SoundHandle& handle, bool paused)
{
    SoundCheckMainThread("SoundChannel SoundHandle::Instance::CreateChannel(SoundHandle &, bool)", false);
    if (m_LoadState == kLoadStateFailed)
        return SoundChannel();
    if (m_Disposed)
    {
        ErrorString("Error: Trying to play disposed sound!\n");
        return SoundChannel();
    }
    // One stream has a single read position, so a second channel needs its own open of the same
    // resource. The first channel on a streamed instance doesn't come here.
    if ((m_Flags & kFlagStreamed) != 0 && !m_Channels.empty())
    {
        // A stream plays once per instance: another one joins the chain.
        SoundHandle other = m_Manager->GetHandle(m_Resource, m_SubSoundIndex, m_Mode, m_Flags, m_Clip, true);
        Instance* next = other.GetInstance();
        if (next == nullptr)
            return SoundChannel();
        JoinChain(*next);
        if (next->m_LoadState == kLoadStateFailed)
        {
            // Disposed directly, since a new instance has no channels to stop. It leaves the chain
            // when it is deleted.
            m_Manager->DisposeSound(next);
            return SoundChannel();
        }
        handle = other;
        // This recursion is one level deep: the new instance has no channels yet, so the stream
        // branch above isn't taken again.
        if (next->m_LoadState == kLoadStateLoaded)
            return next->CreateChannel(handle, paused);
        SoundChannelInstance* pending = new SoundChannelInstance(handle, paused);
        pending->m_IsPending = true;
        // A waiting channel is put on both lists: m_PendingChannels says what Update still has to
        // start, and m_Channels what belongs to the instance, which also makes a further request
        // on this stream open another instance.
        next->m_PendingChannels.push_back(pending);
        next->m_Channels.push_back(pending);
        return pending->MakeHandle();
    }
    SoundChannelInstance* channel = new SoundChannelInstance(handle, paused);
    if (m_LoadState == kLoadStateLoaded)
    {
        const FMOD_RESULT result = m_Manager->PlayOnInstance(*this, *channel);
        if (result == FMOD_OK)
        {
            m_Channels.push_back(channel);
            return channel->MakeHandle();
        }
        // FMOD is only short of streaming capacity for now, so the channel is kept as pending and
        // the caller gets a valid handle. Other failures delete the channel and return an empty
        // one.
        if (result == FMOD_ERR_NOTREADY)
        {
            channel->m_IsPending = true;
            m_PendingChannels.push_back(channel);
            m_Channels.push_back(channel);
            return channel->MakeHandle();
        }
        delete channel;
        return SoundChannel();
    }
    channel->m_IsPending = true;
    m_PendingChannels.push_back(channel);
    m_Channels.push_back(channel);
    return channel->MakeHandle();
}

// Stops the channels, cuts off the handles and passes the instance to the manager's disposed list.
// The object still exists afterwards, and a second call returns early.
void SoundHandle::Instance::Dispose()
{
    SoundCheckMainThread("void SoundHandle::Instance::Dispose()", false);
    if (m_Disposed)
        return;
    for (size_t i = 0; i < m_Channels.size(); ++i)
        m_Channels[i]->Stop();
    if (m_SharedData != nullptr)
    {
        m_SharedData->ClearTarget();
        m_SharedData->Release();
        m_SharedData = nullptr;
    }
    LeaveChain();
    // m_Disposed is set inside DisposeSound, not here. Setting it earlier would make that call
    // return at once and leave the instance on its old list.
    if (m_Manager != nullptr)
        m_Manager->DisposeSound(this);
}

void SoundHandle::Instance::ReleaseIfNotReferenced()
{
    if (m_Disposed || m_SharedData == nullptr)
        return;
    // The remaining 1 is the instance's own reference. An instance that is still opening is kept
    // even with no handles, so dropping a handle during a load doesn't dispose the sound.
    if (GetReferenceCount() == 1 && (m_LoadState == kLoadStateLoaded || m_LoadState == kLoadStateFailed))
        Dispose();
}

// ---- SoundManager ----

SoundManager::SoundManager(FMOD::System& system)
    : m_System(system), m_Channels(MemLabel::Audio), m_Loading(MemLabel::Audio), m_Loaded(MemLabel::Audio), m_Disposed(MemLabel::Audio),
      m_ModifiedClips(MemLabel::Audio)
{
    GetGlobalCallbacks().exitPlayMode.Register(&SoundManager::OnExitPlayModeStatic);
}

SoundManager::~SoundManager()
{
    GetGlobalCallbacks().exitPlayMode.Unregister(&SoundManager::OnExitPlayModeStatic);
    // Gives open sounds time to finish before teardown. The wait runs Update, so instances may
    // move to m_Loaded meanwhile, which is why m_Loaded is emptied after it.
    WaitWhileOpening(m_Loading, "loading");
    while (!m_Loaded.empty())
    {
        SoundHandle::Instance* instance = m_Loaded.back();
        // Dispose returns early for an instance already marked, which would leave it at the back
        // and keep this loop running for ever; such an entry is taken off directly.
        if (instance->m_Disposed)
            AudioListRemove(m_Loaded, instance);
        else
            instance->Dispose();
    }
    // What is still opening after the wait is disposed too; releasing it
    // cancels its open.
    while (!m_Loading.empty())
        m_Loading.back()->Dispose();
    FlushDisposedSounds();
    while (!m_Channels.empty())
        delete m_Channels.back();
}

// Creates the instance before the sound, because FMOD needs the user data address at open time. On
// success the caller gets an instance that is on no list and must pass it to IntegrateFMODSound;
// on failure *out is null and the instance is already deleted.
FMOD_RESULT SoundManager::CreateFMODSound(SoundHandle::Instance** out, const char* name, FMOD_MODE mode, SampleClip* clip, uint64_t length,
                                          uint64_t fileOffset, FMOD_CREATESOUNDEXINFO* extraInfo)
{
    if (out == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    FMOD_CREATESOUNDEXINFO defaultInfo = {};
    if (extraInfo == nullptr)
    {
        defaultInfo.cbsize = 216;
        defaultInfo.length = static_cast<unsigned int>(length);
        defaultInfo.fileoffset = static_cast<unsigned int>(fileOffset);
        if ((mode & FMOD_NONBLOCKING) == 0)
            defaultInfo.suggestedsoundtype = FMOD_SOUND_TYPE_FSB;
        extraInfo = &defaultInfo;
    }
    // Provisional: IntegrateFMODSound overwrites it with the state its caller passes.
    const SoundHandle::LoadState state =
        (mode & FMOD_NONBLOCKING) != 0 ? SoundHandle::kLoadStateOpeningContainer : SoundHandle::kLoadStateOpeningSubSound;
    SoundHandle::Instance* instance = new SoundHandle::Instance(mode, clip, state);
    instance->m_Manager = this;
    extraInfo->userdata = &instance->m_UserData;
    FMOD::Sound* sound = nullptr;
    FMOD_RESULT result = m_System.createSound(name, mode, extraInfo, &sound);
    // The suggested type didn't fit the data, so the open is tried once more with FMOD detecting
    // the format. This writes to the caller's extraInfo when one was passed.
    if (result == FMOD_ERR_FORMAT)
    {
        extraInfo->suggestedsoundtype = FMOD_SOUND_TYPE_UNKNOWN;
        result = m_System.createSound(name, mode, extraInfo, &sound);
    }
    if (result != FMOD_OK)
    {
        ErrorString(Format("Error: Cannot create FMOD::Sound instance for resource %s, (%s)", name, (FMOD::ErrorString)(result)));
        // Without a manager the destructor doesn't call Unlink, so the lists stay untouched. That
        // matters because this may run on the loading thread.
        instance->m_Manager = nullptr;
        delete instance;
        *out = nullptr;
        return result;
    }
    instance->m_FSB = sound;
    instance->m_Sound = nullptr;
    *out = instance;
    return FMOD_OK;
}

FMOD_RESULT SoundManager::CreateSoundInternal(const char* name, FMOD_MODE mode, FMOD_CREATESOUNDEXINFO* extraInfo, SoundHandle& handle,
                                              uint32_t flags, SampleClip* clip)
{
    SoundCheckMainThread("FMOD_RESULT SoundManager::CreateSoundInternal(const char *, FMOD_MODE, FMOD_CREATESOUNDEXINFO *, SoundHandle &, "
                         "unsigned int, SampleClip *)",
                         false);
    SoundHandle::Instance* instance = nullptr;
    const FMOD_RESULT result = CreateFMODSound(&instance, name, mode, clip, 0, 0, extraInfo);
    if (result != FMOD_OK)
    {
        handle.Release();
        return result;
    }
    // The opened sound is used directly, without looking for sub-sounds, so it moves from the
    // container slot to m_Sound and is released from there.
    instance->m_Sound = instance->m_FSB;
    instance->m_FSB = nullptr;
    handle = IntegrateFMODSound(instance, StreamedResource(), flags, -1, SoundHandle::kLoadStateLoaded);
    return FMOD_OK;
}

SoundHandle SoundManager::GetHandle(const StreamedResource& resource, int32_t subSoundIndex, FMOD_MODE mode, uint32_t flags,
                                    SampleClip* clip, bool forceNew)
{
    SoundCheckMainThread("SoundHandle SoundManager::GetHandle(const StreamedResource &, int, FMOD_MODE, unsigned int, SampleClip *, bool)",
                         false);
    (void)forceNew; // every call opens an instance of its own
    SoundHandle::Instance* instance = nullptr;
    if (CreateFMODSound(&instance, resource.m_Source.c_str(), mode, clip, resource.m_Size, resource.m_Offset, nullptr) != FMOD_OK)
        return SoundHandle();
    // The state passed here is only a starting point: a blocking open is resolved and recorded as
    // loaded inside the call, while a non-blocking one goes to m_Loading.
    return IntegrateFMODSound(instance, resource, flags, subSoundIndex, SoundHandle::kLoadStateOpeningContainer);
}

// Wraps a sound that was opened elsewhere. A sound already known gets a handle to its existing
// instance, so it isn't released twice; a new one is taken over, and its instance releases it on
// destruction.
SoundHandle SoundManager::GetHandleFromFMODSound(FMOD::Sound* sound, uint32_t flags, SampleClip* clip)
{
    SoundCheckMainThread("SoundHandle SoundManager::GetHandleFromFMODSound(FMOD::Sound *, unsigned int, SampleClip *)", false);
    if (sound == nullptr)
        return SoundHandle();
    for (SoundHandle::Instance* loaded : m_Loaded)
        if (loaded->m_Sound == sound && !loaded->m_Disposed)
            return SoundHandle(loaded);
    FMOD_MODE mode = 0;
    sound->getMode(&mode);
    SoundHandle::Instance* instance = new SoundHandle::Instance(mode, clip, SoundHandle::kLoadStateLoaded);
    instance->m_Manager = this;
    instance->m_Sound = sound;
    return IntegrateFMODSound(instance, StreamedResource(), flags, -1, SoundHandle::kLoadStateLoaded);
}

// Finishes an instance on the main thread: settles its state, stores where it came from, puts it
// on one list and returns its first handle. It must run once per instance, since the list
// insertion doesn't check for duplicates.
SoundHandle SoundManager::IntegrateFMODSound(SoundHandle::Instance* instance, const StreamedResource& resource, uint32_t flags,
                                             int32_t subSoundIndex, SoundHandle::LoadState state)
{
    SoundCheckMainThread(
        "SoundHandle SoundManager::IntegrateFMODSound(SoundHandle::Instance *, const StreamedResource &, unsigned int, int, "
        "SoundHandle::LoadState)",
        false);
    if (instance == nullptr)
        return SoundHandle();
    instance->m_Manager = this;
    instance->m_SubSoundIndex = subSoundIndex;
    // Without FMOD_NONBLOCKING the container is already open when createSound returns, so the
    // sub-sound can be fetched now instead of by later polls.
    if (state == SoundHandle::kLoadStateOpeningContainer && (instance->m_Mode & FMOD_NONBLOCKING) == 0)
    {
        if (FMOD::Sound* subSound = instance->TakeSubSound())
            instance->m_Sound = subSound;
        else
        {
            instance->m_Sound = instance->m_FSB;
            instance->m_FSB = nullptr;
        }
        state = SoundHandle::kLoadStateLoaded;
    }
    instance->m_Flags = flags;
    instance->m_LoadState = state;
    instance->m_Resource = resource;
    // A non-blocking open has no m_Sound yet; UpdateLoadState sets the user data once the sound is
    // ready.
    if (instance->m_Sound != nullptr)
    {
        const FMOD_RESULT result = instance->m_Sound->setUserData(&instance->m_UserData);
        if (result != FMOD_OK)
            ReportSoundError(result, __LINE__, "instance->m_Sound->setUserData(&instance->m_UserData)");
    }
    if (state == SoundHandle::kLoadStateLoaded)
        m_Loaded.push_back(instance);
    else
        m_Loading.push_back(instance);
    // Format 7 data starts with 2112 samples of encoder delay.
    if (instance->m_Clip != nullptr && instance->m_Clip->GetCompressionFormat() == 7)
    {
        FMOD::Sound* target = instance->m_FSB != nullptr ? instance->m_FSB : instance->m_Sound;
        // The stored length and rate are outside input: keep the cast defined.
        double frames = static_cast<double>(instance->m_Clip->GetLength()) * instance->m_Clip->GetFrequency();
        // The cap leaves room for the 2112 added below: 4294965183 + 2112 is 4294967295, the
        // largest 32-bit value. A length of 2 at 44100 gives 88200 frames and a loop from 2112 to
        // 90312.
        frames = frames > 0.0 ? std::min(frames, static_cast<double>(0xFFFFFFFFu - 2112u)) : 0.0; // NaN reads as 0
        if (target != nullptr)
            target->setLoopPoints(2112, FMOD_TIMEUNIT_PCM, static_cast<unsigned int>(frames) + 2112, FMOD_TIMEUNIT_PCM);
    }
    return SoundHandle(instance);
}

// Logs a failed start by kind and returns the result, leaving it to the caller to keep or delete
// the channel.
FMOD_RESULT SoundManager::PlayOnInstance(SoundHandle::Instance& instance, SoundChannelInstance& channel)
{
    FMOD::Channel* fmodChannel = nullptr;
    // Started paused, so the channel object is connected to the FMOD channel before anything can
    // be heard.
    const FMOD_RESULT result = m_System.playSound(FMOD_CHANNEL_FREE, instance.m_Sound, true, &fmodChannel);
    if (result == FMOD_OK)
    {
        channel.SetFMODChannel(fmodChannel);
        return FMOD_OK;
    }
    const int32_t clipID = ClipInstanceID(instance.m_Clip);
    if (result == FMOD_ERR_CHANNEL_ALLOC)
        WarningStringObject("Ran out of virtual channels. Sound will not be played.", clipID);
    else if (result == FMOD_ERR_NOTREADY)
        WarningStringObject(Format("Streaming system overload -- deferring playback. FMOD Error: %s", (FMOD::ErrorString)(result)), clipID);
    else
        ErrorStringObject(Format("Sound could not be played. FMOD Error: %s", (FMOD::ErrorString)(result)), clipID);
    return result;
}

// Marks the instance and moves it to m_Disposed without stopping its channels; Instance::Dispose
// does that first. Deletion is left to Update or the flush, so callers may still hold the raw
// pointer when this returns.
void SoundManager::DisposeSound(SoundHandle::Instance* instance)
{
    if (instance == nullptr || instance->m_Disposed)
        return;
    instance->m_Disposed = true;
    AudioListRemove(m_Loading, instance);
    AudioListRemove(m_Loaded, instance);
    m_Disposed.push_back(instance);
    // Already null when called from Instance::Dispose. A direct call still has to cut off the
    // handles here.
    if (instance->m_SharedData != nullptr)
    {
        instance->m_SharedData->ClearTarget();
        instance->m_SharedData->Release();
        instance->m_SharedData = nullptr;
    }
}

// Called from the instance's destructor, and tries all three lists because the destructor doesn't
// know which one holds it.
void SoundManager::Unlink(SoundHandle::Instance* instance)
{
    AudioListRemove(m_Loading, instance);
    AudioListRemove(m_Loaded, instance);
    AudioListRemove(m_Disposed, instance);
}

void SoundManager::Destroy(SoundHandle::Instance* instance)
{
    delete instance;
}

void SoundManager::UpdateChannels()
{
    SoundCheckMainThread("void SoundManager::UpdateChannels()", false);
    for (size_t i = 0; i < m_Channels.size(); ++i)
        m_Channels[i]->Update();
}

// One pass over channels, loading sounds and disposed sounds, in that order. A sound that fails to
// open is disposed in the second part and deleted in the third, within the same call.
void SoundManager::Update()
{
    SoundCheckMainThread("void SoundManager::Update()", false);
    UpdateChannels();
    Statistics statistics;
    // Walks a copy, because disposing or finishing an instance takes it off m_Loading.
    dynamic_array<SoundHandle::Instance*> loading(m_Loading);
    for (SoundHandle::Instance* instance : loading)
    {
        ++statistics.loadingLookedAt;
        ++instance->m_UpdatesWhileLoading;
        instance->UpdateLoadState();
        if (instance->m_LoadState == SoundHandle::kLoadStateFailed)
        {
            instance->Dispose();
            continue;
        }
        if (instance->m_LoadState != SoundHandle::kLoadStateLoaded)
            continue;
        // Starts out true when nobody was waiting, so a sound loaded ahead of use is kept. With
        // waiting channels it becomes true only if one of them still wants to play: two channels
        // with one stopped keep the sound, two with both stopped dispose it.
        bool anyStarted = instance->m_PendingChannels.empty();
        dynamic_array<SoundChannelInstance*> pending(instance->m_PendingChannels);
        for (SoundChannelInstance* channel : pending)
        {
            // Stopped before it ever started: there is no FMOD channel to end, so the channel is
            // taken off both lists and deleted here.
            if (channel->m_StopRequested)
            {
                AudioListRemove(instance->m_PendingChannels, channel);
                AudioListRemove(instance->m_Channels, channel);
                delete channel;
                continue;
            }
            anyStarted = true;
            if (PlayOnInstance(*instance, *channel) == FMOD_OK)
            {
                channel->m_IsPending = false;
                AudioListRemove(instance->m_PendingChannels, channel);
            }
        }
        if (!anyStarted)
        {
            instance->Dispose();
            continue;
        }
        AudioListRemove(m_Loading, instance);
        m_Loaded.push_back(instance);
    }
    dynamic_array<SoundHandle::Instance*> disposed(m_Disposed);
    // Only instances whose open has ended are deleted. One still opening is polled instead, and if
    // that poll finds it loaded or failed, the next pass deletes it.
    for (SoundHandle::Instance* instance : disposed)
    {
        if (instance->m_LoadState == SoundHandle::kLoadStateLoaded || instance->m_LoadState == SoundHandle::kLoadStateFailed)
        {
            Destroy(instance);
            continue;
        }
        ++statistics.disposedStillLoading;
        instance->UpdateLoadState();
    }
    statistics.loaded = static_cast<uint32_t>(m_Loaded.size());
    statistics.disposed = static_cast<uint32_t>(m_Disposed.size());
    m_Statistics = statistics;
}

// The list must be one of the manager's own, passed by reference: Update changes it during the
// wait. Each round runs a full Update, so unrelated sounds may finish loading and start their
// channels meanwhile.
bool SoundManager::WaitWhileOpening(const dynamic_array<SoundHandle::Instance*>& list, const char* what)
{
    const double start = GetSystemRealClock().GetTimeSinceStartup();
    while (!list.empty())
    {
        Update();
        // Lets FMOD advance its own work between polls.
        m_System.update();
        if (list.empty())
            return true;
        // Checked after the update, so even a limit of 0 gives the list one pass. With the default
        // of 10 seconds and 10 ms sleeps, that is at most about 1000 rounds.
        if (GetSystemRealClock().GetTimeSinceStartup() - start >= m_OpenWaitLimit)
        {
            EngineString names;
            for (const SoundHandle::Instance* instance : list)
            {
                if (!names.empty())
                    names += ", ";
                names += instance->m_Resource.m_Source.empty() ? EngineString("(unnamed)") : instance->m_Resource.m_Source;
            }
            ErrorString(Format("Gave up waiting for %d %s sounds still opening after %.0f s: %s", static_cast<int>(list.size()), what,
                               m_OpenWaitLimit, names.c_str()));
            return false;
        }
        Thread::Sleep(0.01);
    }
    return true;
}

void SoundManager::FlushDisposedSounds()
{
    SoundCheckMainThread("void SoundManager::FlushDisposedSounds()", false);
    if (WaitWhileOpening(m_Disposed, "disposed"))
        return;
    // The kit cancels an open in progress when the sound is released.
    while (!m_Disposed.empty())
        Destroy(m_Disposed.back());
}

void SoundManager::UnloadClip(SampleClip* clip)
{
    SoundCheckMainThread("void SoundManager::UnloadClip(const SampleClip *)", false);
    if (clip == nullptr)
        return;
    for (dynamic_array<SoundHandle::Instance*>* list : {&m_Loading, &m_Loaded})
    {
        dynamic_array<SoundHandle::Instance*> copy(*list);
        for (SoundHandle::Instance* instance : copy)
            if (instance->m_Clip == clip)
                instance->Dispose();
    }
    // Instances hold the clip as a plain pointer, so they are deleted before this returns. The
    // call can block up to the open limit when one is still opening.
    FlushDisposedSounds();
    AudioListRemove(m_ModifiedClips, clip);
}

void SoundManager::RegisterModifiedClip(SampleClip* clip)
{
    SoundCheckMainThread("void SoundManager::RegisterModifiedClip(SampleClip *)", false);
    // Each clip is listed once, however often it is registered.
    if (clip != nullptr && !AudioListContains(m_ModifiedClips, clip))
        m_ModifiedClips.push_back(clip);
}

void SoundManager::OnExitPlayMode()
{
    SoundCheckMainThread("void SoundManager::OnExitPlayMode()", false);
    // Clips keep no samples of their own yet: each modified clip is unloaded.
    dynamic_array<SampleClip*> clips(m_ModifiedClips);
    // The copy is needed because UnloadClip takes the clip off m_ModifiedClips.
    for (SampleClip* clip : clips)
        UnloadClip(clip);
    m_ModifiedClips.clear();
}

// The callback carries no object, so the manager is looked up at call time; without one, nothing
// happens.
void SoundManager::OnExitPlayModeStatic()
{
    if (SoundManager* manager = GetSoundManager())
        manager->OnExitPlayMode();
}
