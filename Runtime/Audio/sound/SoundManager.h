#pragma once

#include <cstdint>

#include "Platform/FMOD/FMOD.h"
#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Audio/sound/SoundHandle.h"
#include "Runtime/Audio/sound/SoundUserData.h"
#include "Runtime/Strings/EngineString.h"

class SampleClip;
class SoundChannelInstance;
class SoundManager;

// Where a sound's bytes lie: the file, the offset in it and the length (0 for
// the whole file). An empty source means no data.
struct StreamedResource
{
    EngineString m_Source;
    uint64_t m_Offset = 0;
    uint64_t m_Size = 0;

    static const char* GetTypeString() { return "StreamedResource"; }

    bool operator==(const StreamedResource& other) const
    {
        return m_Source == other.m_Source && m_Offset == other.m_Offset && m_Size == other.m_Size;
    }

    // The string's transfer aligns to 4 after its bytes.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Source, "m_Source");
        transfer.Transfer(m_Offset, "m_Offset");
        transfer.Transfer(m_Size, "m_Size");
    }
};

// One kit sound (or a sub-sound of a sample bank) with the resource it came
// from, its load state and the channels playing or waiting on it. Owned by
// the sound manager's lists; reached through SoundHandle.
class SoundHandle::Instance
{
public:
    enum Flags : uint32_t
    {
        kFlagStreamed = 1u << 1, // every channel gets an instance of its own
    };

    Instance(FMOD_MODE mode, SampleClip* clip, LoadState state);
    ~Instance();

    LoadState GetLoadState() const { return m_LoadState; }
    FMOD::Sound* GetSound() const { return m_Sound; }
    FMOD::Sound* GetContainer() const { return m_FSB; }
    FMOD_MODE GetMode() const { return m_Mode; }
    SampleClip* GetClip() const { return m_Clip; }
    const StreamedResource& GetResource() const { return m_Resource; }
    uint32_t GetFlags() const { return m_Flags; }
    bool IsDisposed() const { return m_Disposed; }
    int32_t GetSubSoundIndex() const { return m_SubSoundIndex; }
    // The other instances opened for the same stream, this one included.
    Instance* GetNextInChain() const { return m_ChainNext; }
    size_t GetChannelCount() const { return m_Channels.size(); }
    size_t GetPendingChannelCount() const { return m_PendingChannels.size(); }

    SoundChannel CreateChannel(SoundHandle& handle, bool paused);
    void Dispose();
    void ReleaseIfNotReferenced();
    void UpdateLoadState();

private:
    friend class SoundManager;
    friend class SoundHandle;
    friend class SoundChannelInstance;

    // The sub-sound of the container: none without sub-sounds or on failure.
    FMOD::Sound* TakeSubSound();
    void LeaveChain();
    void JoinChain(Instance& other);
    int32_t GetReferenceCount() const { return m_SharedData->GetRefCount(); }

    SoundManager* m_Manager;
    SoundUserDataGeneric<Instance> m_UserData;
    int32_t m_SubSoundIndex = -1;
    dynamic_array<SoundChannelInstance*> m_Channels;
    FMOD::Sound* m_FSB = nullptr;
    FMOD::Sound* m_Sound = nullptr;
    LoadState m_LoadState;
    FMOD_MODE m_Mode;
    SampleClip* m_Clip;
    uint32_t m_Flags = 0;
    StreamedResource m_Resource;
    dynamic_array<SoundChannelInstance*> m_PendingChannels;
    Instance* m_ChainNext;
    Instance* m_ChainPrevious;
    uint32_t m_UpdatesWhileLoading = 0;
    bool m_Disposed = false;
    SoundWeakData<Instance>* m_SharedData;
};

// Owns every kit sound the engine makes: instances by state, the channels that
// wait for loads, and destruction only once the kit can release a sound.
// Created by the audio manager's start and destroyed with the kit's system.
// Main thread; only CreateFMODSound may run on the loading thread.
class SoundManager
{
public:
    explicit SoundManager(FMOD::System& system);
    ~SoundManager();

    struct Statistics
    {
        uint32_t loadingLookedAt = 0;
        uint32_t loaded = 0;
        uint32_t disposed = 0;
        uint32_t disposedStillLoading = 0;
    };

    // Opens a sound for an instance without touching any list, so that the
    // loading thread may call it; the instance comes back in *out, its
    // container the opened sound.
    FMOD_RESULT CreateFMODSound(SoundHandle::Instance** out, const char* name, FMOD_MODE mode, SampleClip* clip, uint64_t length,
                                uint64_t fileOffset, FMOD_CREATESOUNDEXINFO* extraInfo);
    FMOD_RESULT CreateSoundInternal(const char* name, FMOD_MODE mode, FMOD_CREATESOUNDEXINFO* extraInfo, SoundHandle& handle,
                                    uint32_t flags, SampleClip* clip);
    SoundHandle GetHandle(const StreamedResource& resource, int32_t subSoundIndex, FMOD_MODE mode, uint32_t flags, SampleClip* clip,
                          bool forceNew);
    SoundHandle GetHandleFromFMODSound(FMOD::Sound* sound, uint32_t flags, SampleClip* clip);
    SoundHandle IntegrateFMODSound(SoundHandle::Instance* instance, const StreamedResource& resource, uint32_t flags, int32_t subSoundIndex,
                                   SoundHandle::LoadState state);

    void DisposeSound(SoundHandle::Instance* instance);
    void Update();
    void UpdateChannels();
    // Polls until no disposed sound is left opening; after the time limit the
    // ones still opening are named in an error and released (the kit cancels
    // their opens).
    void FlushDisposedSounds();
    void UnloadClip(SampleClip* clip);
    void RegisterModifiedClip(SampleClip* clip);
    void OnExitPlayMode();
    static void OnExitPlayModeStatic();

    FMOD::System& GetSystem() const { return m_System; }
    const Statistics& GetStatistics() const { return m_Statistics; }
    size_t GetLoadingCount() const { return m_Loading.size(); }
    size_t GetLoadedCount() const { return m_Loaded.size(); }
    size_t GetDisposedCount() const { return m_Disposed.size(); }
    size_t GetChannelCount() const { return m_Channels.size(); }

    // How long the disposal waits may poll; tests shorten it.
    void SetOpenWaitLimit(double seconds) { m_OpenWaitLimit = seconds; }

private:
    friend class SoundHandle::Instance;
    friend class SoundChannelInstance;

    // Starts a pending or new channel on a loaded instance; the three
    // messages of a failed start are logged against the owning clip.
    FMOD_RESULT PlayOnInstance(SoundHandle::Instance& instance, SoundChannelInstance& channel);
    void Unlink(SoundHandle::Instance* instance);
    void Destroy(SoundHandle::Instance* instance);
    // Updates until the list is empty or the limit passes; true when emptied.
    bool WaitWhileOpening(const dynamic_array<SoundHandle::Instance*>& list, const char* what);

    FMOD::System& m_System;
    dynamic_array<SoundChannelInstance*> m_Channels;
    dynamic_array<SoundHandle::Instance*> m_Loading;
    dynamic_array<SoundHandle::Instance*> m_Loaded;
    dynamic_array<SoundHandle::Instance*> m_Disposed;
    Statistics m_Statistics;
    dynamic_array<SampleClip*> m_ModifiedClips;
    double m_OpenWaitLimit = 10.0;
};

// The running sound manager; null without a kit system. Checks the main thread.
SoundManager* GetSoundManager();
