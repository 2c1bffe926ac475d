#pragma once

#include <cstdint>

#include "Platform/FMOD/FMOD.h"
#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioEffectPlugins.h"
#include "Runtime/Audio/sound/SoundHandle.h"
#include "Runtime/Behaviours/Behaviour.h"
#include "Runtime/Curves/AnimationCurve.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/PPtr.h"

class AudioManager;

// The base of the audio components; the audio manager keeps their lists and
// calls their Update and FixedUpdate.
class AudioBehaviour : public Behaviour
{
    KORVA_DECLARE_OBJECT_CLASS(AudioBehaviour, Behaviour)

public:
    static constexpr int32_t kClassID = ClassID::kAudioBehaviour;
    static const char* GetTypeString() { return "AudioBehaviour"; }

    AudioBehaviour(MemoryLabel label, ObjectCreationMode mode);
    ~AudioBehaviour() override;

    template <class TransferFunction> void Transfer(TransferFunction& transfer) { Super::Transfer(transfer); }

    bool IsActiveAndEnabled() const;

protected:
    void AddToManager() override {}
    void RemoveFromManager() override {}
    // 1 follows the fixed step (a 3D rigid body up the hierarchy), 2 the frame.
    // No 3D rigid bodies exist in this system, so the answer is always 2.
    static int32_t ResolveVelocityUpdateMode() { return 2; }
};

// 1 / delta, or 1 for a delta of at most 1e-5 (the time manager's rule).
float AudioInverseDeltaTime(float deltaTime);

// The ears of the scene: feeds the kit's listener 0 with its transform and
// hosts the game object's filters on "FX_IgnoreVol". Stores only the
// Behaviour part; its volume and pause are the manager's. Main thread.
class AudioListener : public AudioBehaviour
{
    KORVA_DECLARE_OBJECT_CLASS(AudioListener, AudioBehaviour)

public:
    static constexpr int32_t kClassID = ClassID::kAudioListener;
    static const char* GetTypeString() { return "AudioListener"; }

    AudioListener(MemoryLabel label, ObjectCreationMode mode);
    ~AudioListener() override;

    static void InitializeClass();
    static void CleanupClass();
    static void PostInitializeClass() {}

    void Update() override;
    void FixedUpdate() override;
    // With the time manager's frame delta.
    void DoUpdate();
    void DoUpdate(float deltaTime);
    void ApplyFilters();
    void ReleaseFilters();

    const Vector3f& GetPosition() const { return m_LastPosition; }
    const Vector3f& GetVelocity() const { return m_Velocity; }
    // The local-to-world matrix of the last update.
    const Matrix4x4f& GetMatrix() const { return m_LocalToWorld; }

    template <class TransferFunction> void Transfer(TransferFunction& transfer) { Super::Transfer(transfer); }

protected:
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    Vector3f m_LastPosition = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f m_Velocity = Vector3f(0.0f, 0.0f, 0.0f);
    int32_t m_VelocityUpdateMode = 0;
    Matrix4x4f m_WorldToLocal;
    Matrix4x4f m_LocalToWorld;
};

// The component that plays sounds: one main channel (Play) and any number of
// one-shot channels (PlayOneShot), routed through its dry group ("ASrcDryGroup",
// where the channels play) and wet group ("ASrcWetGroup", which carries the
// filters) into one of the manager's four groups. Main thread.
class AudioSource : public AudioBehaviour
{
    KORVA_DECLARE_OBJECT_CLASS(AudioSource, AudioBehaviour)

public:
    static constexpr int32_t kClassID = ClassID::kAudioSource;
    static const char* GetTypeString() { return "AudioSource"; }

    enum RolloffMode : int32_t
    {
        kRolloffLogarithmic = 0,
        kRolloffLinear = 1,
        kRolloffCustom = 2,
    };

    AudioSource(MemoryLabel label, ObjectCreationMode mode);
    ~AudioSource() override;

    static void InitializeClass();
    static void CleanupClass();
    static void PostInitializeClass() {}

    void AwakeAfterLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void ResetToDefaults() override;
    void Update() override;
    void FixedUpdate() override;

    // Playback.
    void Play(double time = 0.0);
    void PlayOneShot(AudioClip& clip, float volumeScale = 1.0f);
    void Stop(bool stopOneShots);
    bool IsPlaying() const;
    void UpdatePauseState();
    void UpdateAllChannels();
    void UpdateChannel(SoundChannelInstance& channel);
    void ApplyAllParameters();
    void InitializeGroupsAndSpatializer();
    void RouteOutput();
    void SetupFilterChain();
    void UpdateEffectActivity(bool force);
    bool AreAllChannelsVirtual() const;
    void DetachChannel(SoundChannelInstance* channel);
    void ReleaseFMODObjects();
    void ReapplyConeOrientation();
    // The manager's scheduled-list pass: a DSP-clock start for the main channel.
    void SetScheduledStartClock(uint64_t clock);
    double GetScheduledStartTime() const { return m_ScheduledStartTime; }
    void SetScheduledStartTime(double time) { m_ScheduledStartTime = time; }

    // Distance.
    float EvaluateRolloff(float distance) const;
    float GetAttenuation() const;
    // The reverb-zone send of a mix value, in millibels (-10000 is silent).
    static int32_t ReverbSendMillibels(float mix);
    // The listener distance; 0 without a listener.
    float GetListenerDistance() const;

    // Setters that clamp, store and push to every channel.
    void SetPitch(float pitch);
    void SetVolume(float volume);
    void SetPriority(int32_t priority);
    void SetMinDistance(float distance);
    void SetMaxDistance(float distance);
    void SetDopplerLevel(float level);
    void SetLoop(bool loop);
    void SetMute(bool mute);
    void SetSpatialize(bool spatialize);

    PPtr<AudioClip> GetClip() const { return m_AudioClip; }
    void SetClip(PPtr<AudioClip> clip) { m_AudioClip = clip; }
    bool GetPlayOnAwake() const { return m_PlayOnAwake; }
    void SetPlayOnAwake(bool play) { m_PlayOnAwake = play; }
    float GetVolume() const { return m_Volume; }
    float GetPitch() const { return m_Pitch; }
    int32_t GetPriority() const { return m_Priority; }
    float GetMinDistance() const { return m_MinDistance; }
    float GetMaxDistance() const { return m_MaxDistance; }
    float GetDopplerLevel() const { return m_DopplerLevel; }
    float GetPan2D() const { return m_Pan2D; }
    void SetPan2D(float pan) { m_Pan2D = pan; }
    int32_t GetRolloffMode() const { return m_RolloffMode; }
    void SetRolloffMode(int32_t mode) { m_RolloffMode = mode; }
    bool GetLoop() const { return m_Loop; }
    bool GetMute() const { return m_Mute; }
    bool GetSpatialize() const { return m_Spatialize; }
    bool GetBypassEffects() const { return m_BypassEffects; }
    void SetBypassEffects(bool bypass) { m_BypassEffects = bypass; }
    bool GetBypassListenerEffects() const { return m_BypassListenerEffects; }
    void SetBypassListenerEffects(bool bypass) { m_BypassListenerEffects = bypass; }
    bool GetBypassReverbZones() const { return m_BypassReverbZones; }
    void SetBypassReverbZones(bool bypass) { m_BypassReverbZones = bypass; }
    void SetIgnoreListenerVolume(bool ignore) { m_IgnoreListenerVolume = ignore; }
    void SetIgnoreListenerPause(bool ignore) { m_IgnoreListenerPause = ignore; }
    AnimationCurve& GetRolloffCurve() { return m_RolloffCustomCurve; }
    AnimationCurve& GetSpatialBlendCurve() { return m_PanLevelCustomCurve; }
    AnimationCurve& GetSpreadCurve() { return m_SpreadCustomCurve; }
    AnimationCurve& GetReverbMixCurve() { return m_ReverbZoneMixCustomCurve; }

    // What the channels see, for the manager and tests.
    const SoundChannel& GetMainChannel() const { return m_Channel; }
    size_t GetOneShotCount() const { return m_OneShots.size(); }
    const SoundChannel& GetOneShotChannel(size_t index) const { return m_OneShots[index]->channel; }
    FMOD::ChannelGroup* GetDryGroup() const { return m_DryGroup; }
    FMOD::ChannelGroup* GetWetGroup() const { return m_WetGroup; }
    FMOD::DSP* GetSpatializerDSP() const { return m_SpatializerDSP; }
    bool HasScheduledStart() const { return m_HasScheduledStart; }

    // The legacy rolloff of stored version 1 as a custom curve.
    void BuildLegacyRolloffCurve(float rolloffFactor, float minVolume, float maxVolume);

    // Stored form (version 4), after the Behaviour part; see Transfer below.
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

protected:
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    struct OneShot
    {
        OneShot(AudioSource* owner_, const SoundChannel& channel_) : owner(owner_), channel(channel_) {}
        AudioSource* owner;
        SoundChannel channel;
    };
    struct MixerGroupReference
    {
        PPtr<Object>* reference;
        static const char* GetTypeString() { return "PPtr<AudioMixerGroup>"; }
        template <class TransferFunction> void Transfer(TransferFunction& transfer)
        {
            InstanceID id = reference->GetInstanceID();
            transfer.TransferPPtr(id);
            reference->SetInstanceID(id);
        }
    };

    // A curve's value at the distance: evaluated at distance / MaxDistance,
    // or its first key's value for one key or MaxDistance <= 0.
    float CurveValueAt(AnimationCurve& curve, float distance) const;
    // The first steps of both plays: the running manager, or null (with the
    // warning for a disabled source); the groups made and the clip loaded.
    AudioManager* PrepareToPlay(AudioClip* clip);
    void ShiftScheduledDelays(uint64_t offset);
    void SetSpatializerInputGain(float gain);
    bool CollectFilterDSPs(dynamic_array<FMOD::DSP*>& dsps, bool create);
    // Every alive channel: one-shots in list order, then the main channel.
    template <class Function> void ForEachChannel(Function&& function);
    void ReportFMODError(FMOD_RESULT result, int line, const char* callText, const char* path = "Runtime/Audio/AudioSource") const;
    Vector3f GetWorldPosition() const;
    void ResetCurvesToSingleKeys();

    AnimationCurve m_PanLevelCustomCurve;
    AnimationCurve m_ReverbZoneMixCustomCurve;
    AnimationCurve m_SpreadCustomCurve;
    AnimationCurve m_RolloffCustomCurve;
    int32_t m_Priority;
    float m_DopplerLevel;
    float m_MinDistance;
    float m_MaxDistance;
    float m_Pan2D;
    float m_Pitch;
    float m_Volume;
    int32_t m_RolloffMode;
    bool m_Loop;
    bool m_Mute;
    bool m_Spatialize;
    bool m_SpatializePostEffects;
    bool m_BypassEffects;
    bool m_BypassListenerEffects;
    bool m_BypassReverbZones;
    bool m_IgnoreListenerPause = false;
    // Head first: PlayOneShot links new nodes at the front.
    dynamic_array<OneShot*> m_OneShots;
    PPtr<AudioClip> m_AudioClip;
    PPtr<Object> m_OutputAudioMixerGroup;
    SoundChannel m_Channel;
    double m_ScheduledStartTime = 0.0;
    FMOD::ChannelGroup* m_DryGroup = nullptr;
    FMOD::ChannelGroup* m_WetGroup = nullptr;
    bool m_IgnoreListenerVolume = false;
    bool m_PlayOnAwake;
    bool m_HasScheduledStart = false;
    bool m_HasScheduledEnd = false;
    int32_t m_VelocityUpdateMode = 0;
    Vector3f m_LastPosition = Vector3f(0.0f, 0.0f, 0.0f);
    uint64_t m_PauseStartClock = 0;
    bool m_PauseRecorded = false;
    uint32_t m_StartSample = 0;
    bool m_Paused = true;
    FMOD::DSP* m_PlayingDSP = nullptr;
    FMOD::DSP* m_SpatializerDSP = nullptr;
    AudioSpatializerData* m_SpatializerData = nullptr;
    bool m_LoadedOldVersion = false;
};

// The kit's rolloff: the owning source's attenuation, 1 for anything else.
float AudioSourceRolloffCallback(FMOD_CHANNEL* channel, float distance);

template <class TransferFunction> void AudioSource::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(4);
    if constexpr (requires { transfer.IsVersion(1); })
    {
        if (!transfer.IsCurrentVersion())
            m_LoadedOldVersion = true;
        if (transfer.IsVersion(1))
        {
            // Only the clip, the play settings and the legacy rolloff are stored.
            transfer.TransferIfStored(m_AudioClip, "m_audioClip");
            transfer.TransferIfStored(m_PlayOnAwake, "m_PlayOnAwake");
            transfer.TransferIfStored(m_Volume, "m_Volume");
            transfer.TransferIfStored(m_Pitch, "m_Pitch");
            float minVolume = 0.0f;
            float maxVolume = 1.0f;
            float rolloffFactor = 0.1f;
            transfer.TransferIfStored(minVolume, "m_MinVolume");
            transfer.TransferIfStored(maxVolume, "m_MaxVolume");
            transfer.TransferIfStored(rolloffFactor, "m_RolloffFactor");
            transfer.TransferIfStored(m_Loop, "Loop");
            BuildLegacyRolloffCurve(rolloffFactor, minVolume, maxVolume);
            m_RolloffMode = kRolloffCustom;
            return;
        }
    }
    MixerGroupReference mixerGroup{&m_OutputAudioMixerGroup};
    transfer.Transfer(mixerGroup, "OutputAudioMixerGroup");
    transfer.Transfer(m_AudioClip, "m_audioClip");
    transfer.Transfer(m_PlayOnAwake, "m_PlayOnAwake");
    transfer.Align();
    transfer.Transfer(m_Volume, "m_Volume");
    transfer.Transfer(m_Pitch, "m_Pitch");
    transfer.Transfer(m_Loop, "Loop");
    transfer.Transfer(m_Mute, "Mute");
    transfer.Transfer(m_Spatialize, "Spatialize");
    transfer.Transfer(m_SpatializePostEffects, "SpatializePostEffects");
    transfer.Align();
    transfer.Transfer(m_Priority, "Priority");
    transfer.Transfer(m_DopplerLevel, "DopplerLevel");
    transfer.Transfer(m_MinDistance, "MinDistance");
    transfer.Transfer(m_MaxDistance, "MaxDistance");
    transfer.Transfer(m_Pan2D, "Pan2D");
    transfer.Transfer(m_RolloffMode, "rolloffMode");
    transfer.Transfer(m_BypassEffects, "BypassEffects");
    transfer.Transfer(m_BypassListenerEffects, "BypassListenerEffects");
    transfer.Transfer(m_BypassReverbZones, "BypassReverbZones");
    transfer.Align();
    transfer.Transfer(m_RolloffCustomCurve, "rolloffCustomCurve");
    transfer.Transfer(m_PanLevelCustomCurve, "panLevelCustomCurve");
    transfer.Transfer(m_SpreadCustomCurve, "spreadCustomCurve");
    transfer.Transfer(m_ReverbZoneMixCustomCurve, "reverbZoneMixCustomCurve");
    if constexpr (requires { transfer.IsVersion(2); })
    {
        // Version 2 stored the curves' keys in world units.
        if (transfer.IsVersion(2) && m_MaxDistance > 0.0f)
        {
            const float factor = 1.0f / m_MaxDistance;
            m_RolloffCustomCurve.ScaleTime(factor);
            m_PanLevelCustomCurve.ScaleTime(factor);
            m_SpreadCustomCurve.ScaleTime(factor);
        }
    }
}
