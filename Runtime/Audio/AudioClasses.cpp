#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Serialize/ObjectTransfers.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/StreamReadTransfer.h"
#include "Runtime/Serialize/StreamWriteTransfer.h"
#include "Runtime/Serialize/TypeTreeBuildTransfer.h"

KORVA_IMPLEMENT_OBJECT_CLASS(SampleClip)
KORVA_IMPLEMENT_OBJECT_CLASS(AudioClip)
KORVA_IMPLEMENT_OBJECT_CLASS(AudioBehaviour)
KORVA_IMPLEMENT_OBJECT_CLASS(AudioListener)
KORVA_IMPLEMENT_OBJECT_CLASS(AudioSource)

SampleClip::SampleClip(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode)
{
    SampleClip::ResetToDefaults();
}

SampleClip::~SampleClip() = default;

void SampleClip::InitializeClass()
{
    RegisterObjectTransferFunctions(kClassID, ObjectTransfersOf<SampleClip>::Get());
}

void SampleClip::CleanupClass()
{
    UnregisterObjectTransferFunctions(kClassID);
}

void SampleClip::ResetToDefaults()
{
    NamedObject::ResetToDefaults();
    m_LoadType = 0;
    m_Channels = 0;
    m_Frequency = 0;
    m_BitsPerSample = 0;
    m_Length = 0.0f;
}

AudioClip::AudioClip(MemoryLabel label, ObjectCreationMode mode) : SampleClip(label, mode)
{
}

AudioClip::~AudioClip() = default;

void AudioClip::InitializeClass()
{
    RegisterObjectTransferFunctions(kClassID, ObjectTransfersOf<AudioClip>::Get());
}

void AudioClip::CleanupClass()
{
    UnregisterObjectTransferFunctions(kClassID);
}

AudioBehaviour::AudioBehaviour(MemoryLabel label, ObjectCreationMode mode) : Behaviour(label, mode)
{
}

AudioBehaviour::~AudioBehaviour() = default;

AudioListener::AudioListener(MemoryLabel label, ObjectCreationMode mode) : AudioBehaviour(label, mode)
{
}

AudioListener::~AudioListener() = default;

void AudioListener::InitializeClass()
{
    RegisterObjectTransferFunctions(kClassID, ObjectTransfersOf<AudioListener>::Get());
}

void AudioListener::CleanupClass()
{
    UnregisterObjectTransferFunctions(kClassID);
}

AudioSource::AudioSource(MemoryLabel label, ObjectCreationMode mode) : AudioBehaviour(label, mode)
{
    AudioSource::ResetToDefaults();
}

AudioSource::~AudioSource() = default;

void AudioSource::InitializeClass()
{
    RegisterObjectTransferFunctions(kClassID, ObjectTransfersOf<AudioSource>::Get());
}

void AudioSource::CleanupClass()
{
    UnregisterObjectTransferFunctions(kClassID);
}

void AudioSource::ResetToDefaults()
{
    AudioBehaviour::ResetToDefaults();
    m_OutputAudioMixerGroup = PPtr<Object>();
    m_AudioClip = PPtr<AudioClip>();
    m_PlayOnAwake = true;
    m_Volume = 1.0f;
    m_Pitch = 1.0f;
}
