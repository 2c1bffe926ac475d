#pragma once

#include <cstdint>

#include "Platform/FMOD/FMOD.h"
#include "Runtime/Audio/sound/SoundHandle.h"
#include "Runtime/Audio/sound/SoundUserData.h"

class AudioSource;
class SoundManager;

// The engine's record of one voice, playing or about to. It exists before the
// kit's channel does: until the channel is attached every setter writes into
// the parameter buffer, and attaching applies what is pending in one pass.
// Deleted by the kit's end callback. Main thread: every operation checks it
// and stops the program elsewhere.
class SoundChannelInstance
{
public:
    // What the setters keep while no kit channel exists. Bit An of pendingA
    // and Bn of pendingB mark a pending value; B15 marks that any is pending.
    struct ParameterBuffer
    {
        FMOD_VECTOR position;
        FMOD_VECTOR velocity;
        FMOD_VECTOR coneOrientation;
        float coneInsideAngle;
        float coneOutsideAngle;
        float coneOutsideVolume;
        float dopplerLevel;
        float minDistance;
        float maxDistance;
        float panLevel3D;
        float spread3D;
        FMOD_CHANNEL_CALLBACK callback;
        FMOD::ChannelGroup* channelGroup;
        uint32_t delayHigh[4];
        uint32_t delayLow[4];
        float pan;
        uint32_t positionPCM;
        uint32_t positionMS;
        int32_t priority;
        FMOD_REVERB_CHANNELPROPERTIES reverbProperties;
        bool mute;
        bool loop;
        uint16_t pendingA;
        uint16_t pendingB;

        void Apply(FMOD::Channel* channel);
    };

    SoundChannelInstance(const SoundHandle& sound, bool paused);
    virtual ~SoundChannelInstance();

    void SetFMODChannel(FMOD::Channel* channel);
    FMOD::Channel* GetFMODChannel() const { return m_FMODChannel; }
    void ApplyBufferedParameters();
    void Stop();
    void Update();
    SoundChannel MakeHandle();

    FMOD_RESULT set3DAttributes(const FMOD_VECTOR* position, const FMOD_VECTOR* velocity);
    FMOD_RESULT set3DConeOrientation(const FMOD_VECTOR& orientation);
    FMOD_RESULT set3DDopplerLevel(float level);
    FMOD_RESULT set3DMinMaxDistance(float minDistance, float maxDistance);
    FMOD_RESULT set3DPanLevel(float level);
    FMOD_RESULT set3DSpread(float spread);
    FMOD_RESULT setChannelGroup(FMOD::ChannelGroup* group);
    FMOD_RESULT setDelay(FMOD_DELAYTYPE type, uint32_t high, uint32_t low);
    FMOD_RESULT setMute(bool mute);
    FMOD_RESULT setPan(float pan);
    FMOD_RESULT setPriority(int32_t priority);
    FMOD_RESULT setReverbProperties(const FMOD_REVERB_CHANNELPROPERTIES* properties);
    FMOD_RESULT SetPositionPCM(uint32_t samples);
    FMOD_RESULT SetLoop(bool loop);

    FMOD_RESULT getDelay(FMOD_DELAYTYPE type, uint32_t* high, uint32_t* low);
    FMOD_RESULT get3DConeOrientation(FMOD_VECTOR* orientation);
    FMOD_RESULT getReverbProperties(FMOD_REVERB_CHANNELPROPERTIES* properties);
    FMOD_RESULT isPlaying(bool* playing);
    FMOD_RESULT isVirtual(bool* isVirtual);

    void UpdateVolume();
    void UpdatePitch();
    void UpdatePauseState();

    // The owner sets these, then calls the matching update.
    void SetVolume(float volume) { m_Volume = volume; }
    void SetVolumeScale(float scale) { m_VolumeScale = scale; }
    void SetPitch(float pitch) { m_Pitch = pitch; }
    void SetDopplerPitch(float pitch) { m_DopplerPitch = pitch; }
    void SetPaused(bool paused) { m_Paused = paused; }
    void SetOneShot(bool oneShot) { m_Flags = oneShot ? (m_Flags | 1u) : (m_Flags & ~1u); }
    void SetOwner(AudioSource* owner) { m_Owner = owner; }
    AudioSource* GetOwner() const { return m_Owner; }
    bool IsPaused() const { return m_Paused; }
    bool IsStopRequested() const { return m_StopRequested; }
    bool IsWaiting() const { return m_IsPending; }
    const ParameterBuffer& GetBuffer() const { return m_Buffer; }
    const SoundHandle& GetSoundHandle() const { return m_Sound; }

    static FMOD_RESULT FMODChannelCallback(FMOD_CHANNEL* channel, FMOD_CHANNEL_CALLBACKTYPE type, void* commandData1, void* commandData2);

private:
    friend class SoundManager;
    friend class SoundHandle::Instance;

    FMOD_RESULT Report(FMOD_RESULT result, int line, const char* callText) const;
    void MarkPending(uint16_t bitsA, uint16_t bitsB);

    ParameterBuffer m_Buffer;
    SoundUserDataGeneric<SoundChannelInstance> m_UserData;
    FMOD::Channel* m_FMODChannel = nullptr;
    SoundHandle m_Sound;
    // The instance whose lists hold this channel; it outlives its handles
    // (disposal clears them), so the channel unlinks through this pointer.
    SoundHandle::Instance* m_SoundInstance;
    // The sound manager whose channel list holds this channel.
    SoundManager* m_Manager;
    bool m_IsPending = false;
    float m_VolumeFactorA = 1.0f;
    float m_VolumeFactorB = 1.0f;
    float m_Volume = 1.0f;
    float m_VolumeScale = 1.0f;
    float m_Pitch = 1.0f;
    float m_DopplerPitch = 1.0f;
    float m_BaseFrequency = 1.0f;
    bool m_Paused;
    uint8_t m_SecondPause = 0;
    bool m_StopRequested = false;
    AudioSource* m_Owner = nullptr;
    uint32_t m_Flags = 0;
    SoundWeakData<SoundChannelInstance>* m_SharedData;
};
