#pragma once

#include <cstdint>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Behaviours/Behaviour.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/PPtr.h"

// The base of the audio components: enters nothing until audio exists.
class AudioBehaviour : public Behaviour
{
    KORVA_DECLARE_OBJECT_CLASS(AudioBehaviour, Behaviour)

public:
    static constexpr int32_t kClassID = ClassID::kAudioBehaviour;
    static const char* GetTypeString() { return "AudioBehaviour"; }

    AudioBehaviour(MemoryLabel label, ObjectCreationMode mode);
    ~AudioBehaviour() override;

    template <class TransferFunction> void Transfer(TransferFunction& transfer) { Super::Transfer(transfer); }

protected:
    void AddToManager() override {}
    void RemoveFromManager() override {}
};

// Stores only the Behaviour part; its volume is the audio page's.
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

    template <class TransferFunction> void Transfer(TransferFunction& transfer) { Super::Transfer(transfer); }
};

// A source's stored settings; playing is the audio page's.
class AudioSource : public AudioBehaviour
{
    KORVA_DECLARE_OBJECT_CLASS(AudioSource, AudioBehaviour)

public:
    static constexpr int32_t kClassID = ClassID::kAudioSource;
    static const char* GetTypeString() { return "AudioSource"; }

    AudioSource(MemoryLabel label, ObjectCreationMode mode);
    ~AudioSource() override;

    static void InitializeClass();
    static void CleanupClass();
    static void PostInitializeClass() {}

    void ResetToDefaults() override;

    PPtr<AudioClip> GetClip() const { return m_AudioClip; }
    void SetClip(PPtr<AudioClip> clip) { m_AudioClip = clip; }
    bool GetPlayOnAwake() const { return m_PlayOnAwake; }
    void SetPlayOnAwake(bool play) { m_PlayOnAwake = play; }
    float GetVolume() const { return m_Volume; }
    void SetVolume(float volume) { m_Volume = volume; }
    float GetPitch() const { return m_Pitch; }
    void SetPitch(float pitch) { m_Pitch = pitch; }

    // Stored form (version 4): the Behaviour part, then
    // "OutputAudioMixerGroup", "m_audioClip", "m_PlayOnAwake" (aligned),
    // "m_Volume", "m_Pitch".
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

private:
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

    PPtr<Object> m_OutputAudioMixerGroup;
    PPtr<AudioClip> m_AudioClip;
    bool m_PlayOnAwake;
    float m_Volume;
    float m_Pitch;
};

template <class TransferFunction> void AudioSource::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(4);
    MixerGroupReference mixerGroup{&m_OutputAudioMixerGroup};
    transfer.Transfer(mixerGroup, "OutputAudioMixerGroup");
    transfer.Transfer(m_AudioClip, "m_audioClip");
    transfer.Transfer(m_PlayOnAwake, "m_PlayOnAwake");
    transfer.Align();
    transfer.Transfer(m_Volume, "m_Volume");
    transfer.Transfer(m_Pitch, "m_Pitch");
}
