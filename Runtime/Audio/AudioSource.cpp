/*
 * Plays a clip, a script's audio filter or overlapping one-shots through FMOD channels and keeps
 * the source's settings applied to them. Play and PlayOneShot go through PrepareToPlay, which
 * builds a dry and a wet channel group; RouteOutput hangs these under a manager group and
 * SetupFilterChain adds the DSPs. Most setters store a value and push it to the live channels, so
 * ApplyAllParameters can replay the stored state on a new channel. Stop and the destructor cut the
 * channels' owner pointers, since a channel may outlive its source. ReleaseFMODObjects drops
 * groups and spatializer, which the next play rebuilds.
 */
#include "Runtime/Audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Audio/AudioLists.h"
#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/sound/SoundChannel.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifier.h"
#include "Runtime/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Serialize/ObjectTransfers.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/StreamReadTransfer.h"
#include "Runtime/Serialize/StreamWriteTransfer.h"
#include "Runtime/Serialize/TypeTreeBuildTransfer.h"
#include "Runtime/Strings/Format.h"
#include "Runtime/Transform/Transform.h"

KORVA_IMPLEMENT_OBJECT_CLASS(AudioBehaviour)
KORVA_IMPLEMENT_OBJECT_CLASS(AudioSource)

namespace
{
// The running manager, or null with audio disabled or not started.
AudioManager* RunningAudioManager()
{
    // Code that needs the FMOD system asks here. Code that just takes a source off the manager's
    // lists uses GetAudioManagerPtr directly, so that removal also works with audio disabled.
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr || manager->IsAudioDisabled() || manager->GetFMODSystem() == nullptr)
        return nullptr;
    return manager;
}

// A component added to the game object may be a script with an audio filter, so the chain is
// collected again. Before the first play there is no wet group and SetupFilterChain returns at
// once.
void OnSourceDidAddComponent(Object* receiver, int32_t, MessageData&)
{
    static_cast<AudioSource*>(receiver)->SetupFilterChain();
}

// Replaces the whole curve by one key at time 0, which makes it a constant. CheckConsistency
// treats one-key curves specially, as it clamps their value.
void SetSingleKey(AnimationCurve& curve, float value)
{
    const AnimationCurve::Keyframe key(0.0f, value);
    curve.Assign(&key, &key + 1);
}
} // namespace

AudioBehaviour::AudioBehaviour(MemoryLabel label, ObjectCreationMode mode) : Behaviour(label, mode)
{
}

AudioBehaviour::~AudioBehaviour() = default;

bool AudioBehaviour::IsActiveAndEnabled() const
{
    // The null test has to come first, since GetGameObject yields a reference and a behaviour can
    // exist without a game object.
    return GetGameObjectPtr() != nullptr && GetGameObject().IsActiveInHierarchy() && GetEnabled();
}

// Guards the division against a stopped or nearly stopped clock: 0.02 gives 50, while 0 and
// anything up to 0.00001 give 1.
float AudioInverseDeltaTime(float deltaTime)
{
    return deltaTime > 0.00001f ? 1.0f / deltaTime : 1.0f;
}

AudioSource::AudioSource(MemoryLabel label, ObjectCreationMode mode)
    : AudioBehaviour(label, mode), m_PanLevelCustomCurve(MemLabel::Audio), m_ReverbZoneMixCustomCurve(MemLabel::Audio),
      m_SpreadCustomCurve(MemLabel::Audio), m_RolloffCustomCurve(MemLabel::Audio), m_OneShots(MemLabel::Audio)
{
    // The class is named because a virtual call in a constructor would not reach a further derived
    // class anyway. It also fills the curves through CheckConsistency, and the lines below then
    // replace them.
    AudioSource::ResetToDefaults();
    // A constructed source is 3D (spatial blend 1); ResetToDefaults makes it 2D.
    ResetCurvesToSingleKeys();
    // The rolloff curve is left without keys; the next CheckConsistency sees zero keys and fills
    // in the line from 1 to 0.
    m_RolloffCustomCurve.Assign(nullptr, nullptr);
}

// Channels may outlive the source, so each one loses its owner pointer before the handle goes.
// Otherwise a channel that ends later would call back into freed memory. The manager's lists are
// left first for the same reason.
AudioSource::~AudioSource()
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->RemoveSource(this);
    if (SoundChannelInstance* channel = m_Channel.GetInstance())
        channel->SetOwner(nullptr);
    m_Channel.Release();
    for (OneShot* node : m_OneShots)
    {
        if (SoundChannelInstance* channel = node->channel.GetInstance())
            channel->SetOwner(nullptr);
        // The nodes are owned by this list and come from KORVA_NEW in PlayOneShot, so they are
        // deleted under the same label.
        KORVA_DELETE(node, MemLabel::Audio);
    }
    m_OneShots.clear();
}

void AudioSource::ResetCurvesToSingleKeys()
{
    SetSingleKey(m_PanLevelCustomCurve, 1.0f);
    SetSingleKey(m_SpreadCustomCurve, 0.0f);
    SetSingleKey(m_ReverbZoneMixCustomCurve, 1.0f);
}

void AudioSource::InitializeClass()
{
    RegisterObjectTransferFunctions(kClassID, ObjectTransfersOf<AudioSource>::Get());
    GetMessageHandler().RegisterMessageCallback(GetClassRecordStatic(), kOnDidAddComponent, &OnSourceDidAddComponent,
                                                kOnDidAddComponent.parameterClass);
}

void AudioSource::CleanupClass()
{
    UnregisterObjectTransferFunctions(kClassID);
}

// Empties the four curves and lets CheckConsistency fill them, so the default keys are written in
// one place. The result is pan level 0, spread 0, reverb zone mix 1 and a rolloff from 1 to 0.
void AudioSource::ResetToDefaults()
{
    AudioBehaviour::ResetToDefaults();
    m_OutputAudioMixerGroup = PPtr<Object>();
    m_AudioClip = PPtr<AudioClip>();
    m_Pitch = 1.0f;
    m_Volume = 1.0f;
    m_Priority = 128;
    m_Loop = false;
    m_DopplerLevel = 1.0f;
    m_MinDistance = 1.0f;
    m_MaxDistance = 500.0f;
    m_Pan2D = 0.0f;
    m_RolloffMode = kRolloffLogarithmic;
    m_IgnoreListenerPause = false;
    m_Mute = false;
    m_Spatialize = false;
    m_SpatializePostEffects = false;
    m_BypassEffects = false;
    m_BypassListenerEffects = false;
    m_BypassReverbZones = false;
    m_PlayOnAwake = true;
    m_RolloffCustomCurve.Assign(nullptr, nullptr);
    m_PanLevelCustomCurve.Assign(nullptr, nullptr);
    m_SpreadCustomCurve.Assign(nullptr, nullptr);
    m_ReverbZoneMixCustomCurve.Assign(nullptr, nullptr);
    CheckConsistency();
}

// Brings stored values into range, whatever they were before. Missing curves are filled first,
// then one-key curves clamped, then old data converted; the conversion reads key 0 and relies on
// the filling having been done.
void AudioSource::CheckConsistency()
{
    AudioBehaviour::CheckConsistency();
    m_Volume = std::clamp(m_Volume, 0.0f, 1.0f);
    m_Priority = std::clamp(m_Priority, 0, 256);
    m_Pitch = std::clamp(m_Pitch, -3.0f, 3.0f);
    m_DopplerLevel = std::clamp(m_DopplerLevel, 0.0f, 5.0f);
    m_MinDistance = std::max(m_MinDistance, 0.0f);
    // Uses the minimum distance just corrected above, so the order of the two lines matters. With
    // a minimum of 1 and a maximum of 0.5 the maximum becomes about 1.000001.
    m_MaxDistance = std::max(m_MaxDistance, m_MinDistance + 0.000001f);
    if (m_RolloffCustomCurve.GetKeyCount() == 0)
    {
        const AnimationCurve::Keyframe keys[] = {{0.0f, 1.0f}, {1.0f, 0.0f}};
        m_RolloffCustomCurve.Assign(keys, keys + 2);
    }
    if (m_PanLevelCustomCurve.GetKeyCount() == 0)
        SetSingleKey(m_PanLevelCustomCurve, 0.0f);
    if (m_SpreadCustomCurve.GetKeyCount() == 0)
        SetSingleKey(m_SpreadCustomCurve, 0.0f);
    if (m_ReverbZoneMixCustomCurve.GetKeyCount() == 0)
        SetSingleKey(m_ReverbZoneMixCustomCurve, 1.0f);
    // Only constant curves are clamped; a curve with two or more keys passes unchanged. The reverb
    // zone mix may reach 1.1, the other three stop at 1.
    const auto clampSingle = [](AnimationCurve& curve, float high)
    {
        if (curve.GetKeyCount() != 1)
            return;
        AnimationCurve::Keyframe key = curve.GetKey(0);
        key.value = std::clamp(key.value, 0.0f, high);
        curve.Assign(&key, &key + 1);
    };
    clampSingle(m_RolloffCustomCurve, 1.0f);
    clampSingle(m_PanLevelCustomCurve, 1.0f);
    clampSingle(m_SpreadCustomCurve, 1.0f);
    clampSingle(m_ReverbZoneMixCustomCurve, 1.1f);
    if (m_LoadedOldVersion)
    {
        // Cleared before the clip is looked at, so the conversion is tried once per load even if
        // no clip resolves.
        m_LoadedOldVersion = false;
        const AudioClip* clip = m_AudioClip;
        // Older data kept the 2D or 3D choice on the clip. A clip that was not 3D turns the source
        // 2D by setting the pan level to 0, unless the curve has several keys.
        if (clip != nullptr && m_PanLevelCustomCurve.GetKeyCount() == 1 && !clip->IsLegacy3D())
        {
            SetSingleKey(m_PanLevelCustomCurve, 0.0f);
            // Just the first reverb key drops to 0. Later keys are copied over unchanged, so a
            // curve with more than one key keeps its remaining shape.
            AnimationCurve::Keyframe first = m_ReverbZoneMixCustomCurve.GetKey(0);
            first.value = 0.0f;
            dynamic_array<AnimationCurve::Keyframe> keys(MemLabel::Audio);
            keys.assign(m_ReverbZoneMixCustomCurve.GetKeys().begin(), m_ReverbZoneMixCustomCurve.GetKeys().end());
            keys[0] = first;
            m_ReverbZoneMixCustomCurve.Assign(keys.begin(), keys.end());
        }
    }
}

// Samples the old rolloff formula into curve keys, so it must run after m_Volume and m_MaxDistance
// are set. The source volume is baked into the keys before the clamp to minVolume and maxVolume.
void AudioSource::BuildLegacyRolloffCurve(float rolloffFactor, float minVolume, float maxVolume)
{
    const auto gain = [&](float d)
    {
        // With factor 1 and volume 1 the gain is 1/d: distance 2 gives 0.5, and 0.1 gives 10,
        // which the upper limit cuts. At distance 0 the denominator is 0, so the gain falls back
        // to the volume instead of dividing.
        const float denominator = (d - 1.0f) * rolloffFactor + 1.0f;
        const float g = m_Volume * (denominator > 0.0f ? 1.0f / denominator : 1.0f);
        return std::clamp(g, minVolume, maxVolume);
    };
    dynamic_array<AnimationCurve::Keyframe> keys(MemLabel::Audio);
    keys.push_back(AnimationCurve::Keyframe(0.0f, gain(0.0f), 0.0f, 0.0f));
    // Distances double, so keys are dense near the source, where the gain changes fastest. A
    // maximum of 500 gives 0.1, 0.2, 0.4 and so on to 409.6, thirteen keys, plus the end keys at 0
    // and 500.
    for (float d = 0.1f; d < m_MaxDistance; d *= 2.0f)
    {
        // The tangents are one-sided differences over a tenth of the distance. Left and right are
        // taken separately so that a kink, where the clamp sets in, is kept.
        const float step = d / 10.0f;
        const float value = gain(d);
        keys.push_back(AnimationCurve::Keyframe(d, value, (value - gain(d - step)) / step, (gain(d + step) - value) / step));
    }
    keys.push_back(AnimationCurve::Keyframe(m_MaxDistance, gain(m_MaxDistance), 0.0f, 0.0f));
    m_RolloffCustomCurve.Assign(keys.begin(), keys.end());
}

// Logs a failure against this object and returns, so the calling code goes on after an FMOD error.
// Callers that must stop on an error test the result themselves, as Play does for playDSP.
void AudioSource::ReportFMODError(FMOD_RESULT result, int line, const char* callText, const char* path) const
{
    if (result == FMOD_OK)
        return;
    ErrorStringObject(Format("%s(%d) : Error executing %s (%s)", path, line, callText, (FMOD::ErrorString)(result)), GetInstanceID());
}

// The call is evaluated once, as an argument, and __LINE__ gives the line of the use. The path is
// not passed, so it comes from the default argument in the declaration.
#define SOURCE_CALL(call, text) ReportFMODError((call), __LINE__, (text))

// Visits the one-shots first and the main channel last; the bool tells the function which kind it
// has. Handles whose channel has ended yield null and are skipped.
template <class Function> void AudioSource::ForEachChannel(Function&& function)
{
    // The kit ends channels only inside its update, so no setter unlinks a
    // node while this walks; the index keeps the walk defined all the same.
    for (size_t i = 0; i < m_OneShots.size(); ++i)
        if (SoundChannelInstance* instance = m_OneShots[i]->channel.GetInstance())
            function(*instance, false);
    if (SoundChannelInstance* instance = m_Channel.GetInstance())
        function(*instance, true);
}

Vector3f AudioSource::GetWorldPosition() const
{
    // A source without a game object or transform is placed at the origin, because GetTransform
    // may be called only when QueryTransform finds one.
    if (GetGameObjectPtr() == nullptr || GetGameObject().QueryTransform() == nullptr)
        return Vector3f();
    return GetGameObject().GetTransform().GetPosition();
}

// ---- Setters ----

void AudioSource::SetPitch(float pitch)
{
    if (std::isinf(pitch))
    {
        WarningStringObject("Attempt to set pitch to infinite value in AudioSource::SetPitch ignored!", GetInstanceID());
        return;
    }
    if (std::isnan(pitch))
    {
        WarningStringObject("Attempt to set pitch to NaN value in AudioSource::SetPitch ignored!", GetInstanceID());
        return;
    }
    // The refusals depend on the clip set now, so a pitch accepted without a clip is not checked
    // again until the next call. ApplyAllParameters makes that call when playback starts.
    if (const AudioClip* clip = m_AudioClip)
    {
        // Playing backwards needs samples that are already decoded. A refused value leaves both
        // m_Pitch and the channels as they were.
        if (pitch < 0.0f && clip->GetCompressionFormat() != 0 && clip->GetLoadType() != 0)
        {
            WarningStringObject("Attempt to set pitch to a negative value in AudioSource::SetPitch ignored! This is only supported for "
                                "AudioClips which are stored in an uncompressed format or will be decompressed at load time.",
                                GetInstanceID());
            return;
        }
        // A download clip is limited to 0 to 3 rather than refused, so -1 becomes 0 here.
        if (clip->IsDownloadClip())
            pitch = std::clamp(pitch, 0.0f, 3.0f);
    }
    // For other clips the value is stored as given; the range -3 to 3 is applied by
    // CheckConsistency, not here.
    m_Pitch = pitch;
    ForEachChannel(
        [&](SoundChannelInstance& channel, bool)
        {
            channel.SetPitch(m_Pitch);
            channel.UpdatePitch();
        });
}

// Requires a spatializer DSP; SetVolume tests for it before calling. An input that is not
// connected yet leaves the connection null, and no gain is written.
void AudioSource::SetSpatializerInputGain(float gain)
{
    FMOD::DSPConnection* connection = nullptr;
    SOURCE_CALL(m_SpatializerDSP->getInput(0, nullptr, &connection), "m_SpatializerDSP->getInput (0, NULL, &dspCon)");
    if (connection != nullptr)
        SOURCE_CALL(connection->setMix(gain), "dspCon->setMix (gain)");
}

// Splits the loudness between channel volume and spatializer input. Without a spatializer the
// channels get the plain volume and the dry group an audibility factor of 1.
void AudioSource::SetVolume(float volume)
{
    m_Volume = std::clamp(volume, 0.0f, 1.0f);
    float channelVolume = m_Volume;
    float audibility = 1.0f;
    if (m_SpatializerDSP != nullptr && m_SpatializerData != nullptr)
    {
        // Blends the distance attenuation by the spatial blend: attenuation 0.25 with blend 0.5
        // gives (0.25 - 1) * 0.5 + 1 = 0.625. A blend of 0 gives 1, so distance then has no
        // effect.
        audibility = (GetAttenuation() - 1.0f) * m_SpatializerData->spatialBlend + 1.0f;
        // With the spatializer ahead of the effects, the attenuation goes into the channel volume:
        // 0.8 * 0.625 = 0.5, with input gain 1. After the effects it goes to the spatializer's
        // input instead, so the effects receive the signal before attenuation. It must enter once,
        // not twice.
        if (!m_SpatializePostEffects || m_BypassEffects)
        {
            channelVolume *= audibility;
            audibility = 1.0f;
        }
        SetSpatializerInputGain(audibility);
    }
    if (m_DryGroup != nullptr)
        SOURCE_CALL(m_DryGroup->setAudibilityFactor(audibility), "m_dryGroup->setAudibilityFactor (audibilityFactor)");
    ForEachChannel(
        [&](SoundChannelInstance& channel, bool)
        {
            channel.SetVolume(channelVolume);
            channel.UpdateVolume();
        });
}

void AudioSource::SetPriority(int32_t priority)
{
    m_Priority = std::clamp(priority, 0, 256);
    ForEachChannel([&](SoundChannelInstance& channel, bool) { channel.setPriority(m_Priority); });
}

void AudioSource::SetMinDistance(float distance)
{
    m_MinDistance = std::max(distance, 0.0f);
    ForEachChannel([&](SoundChannelInstance& channel, bool) { channel.set3DMinMaxDistance(m_MinDistance, m_MaxDistance); });
}

void AudioSource::SetMaxDistance(float distance)
{
    // The maximum is held at or above the stored minimum, so when both change the minimum has to
    // be set first, as ApplyAllParameters does.
    m_MaxDistance = std::max(distance, m_MinDistance);
    ForEachChannel([&](SoundChannelInstance& channel, bool) { channel.set3DMinMaxDistance(m_MinDistance, m_MaxDistance); });
}

void AudioSource::SetDopplerLevel(float level)
{
    m_DopplerLevel = std::clamp(level, 0.0f, 5.0f);
    ForEachChannel([&](SoundChannelInstance& channel, bool) { channel.set3DDopplerLevel(m_DopplerLevel); });
}

void AudioSource::SetLoop(bool loop)
{
    m_Loop = loop;
    // One-shots never loop.
    ForEachChannel([&](SoundChannelInstance& channel, bool isMain) { channel.SetLoop(isMain && m_Loop); });
}

void AudioSource::SetMute(bool mute)
{
    m_Mute = mute;
    ForEachChannel([&](SoundChannelInstance& channel, bool) { channel.setMute(m_Mute); });
}

void AudioSource::SetSpatialize(bool spatialize)
{
    const bool changed = m_Spatialize != spatialize;
    m_Spatialize = spatialize;
    bool initialized = false;
    // Compares the wish with the DSP that exists, not with the old flag. A source that wants a
    // spatializer but has none tries again on each call, and one that no longer wants it has its
    // DSP released.
    if (spatialize != (m_SpatializerDSP != nullptr))
    {
        InitializeGroupsAndSpatializer();
        initialized = true;
    }
    if (changed || initialized)
        ReapplyConeOrientation();
}

// Replays the stored state on the current channels, which a new channel needs since it knows none
// of the settings. The groups are routed first, and the minimum distance goes before the maximum
// that is clamped against it.
void AudioSource::ApplyAllParameters()
{
    RouteOutput();
    SetDopplerLevel(m_DopplerLevel);
    SetPitch(m_Pitch);
    SetPriority(m_Priority);
    SetMinDistance(m_MinDistance);
    SetMaxDistance(m_MaxDistance);
    m_Pan2D = std::clamp(m_Pan2D, -1.0f, 1.0f);
    // Pan has no setter call in this sequence, so it is clamped just above and the channels are
    // updated here.
    UpdateAllChannels();
    SetVolume(m_Volume);
    SetLoop(m_Loop);
    SetMute(m_Mute);
    SetSpatialize(m_Spatialize);
}

// ---- Groups, routing and filters ----

void AudioSource::InitializeGroupsAndSpatializer()
{
    AudioManager* manager = RunningAudioManager();
    if (manager == nullptr)
        return;
    // ReleaseFMODObjects sets the group pointers to null, and that is what makes these two blocks
    // build the groups again.
    if (m_DryGroup == nullptr)
        SOURCE_CALL(manager->GetFMODSystem()->createChannelGroup("ASrcDryGroup", &m_DryGroup),
                    "GetAudioManager().GetFMODSystem()->createChannelGroup(\"ASrcDryGroup\", &m_dryGroup)");
    if (m_WetGroup == nullptr)
        SOURCE_CALL(manager->GetFMODSystem()->createChannelGroup("ASrcWetGroup", &m_WetGroup),
                    "GetAudioManager().GetFMODSystem()->createChannelGroup(\"ASrcWetGroup\", &m_wetGroup)");
    if (!m_Spatialize)
    {
        // The data pointer was filled in by CreateDSP together with the DSP, so it is dropped with
        // it; SetVolume requires both to be set.
        m_SpatializerData = nullptr;
        if (m_SpatializerDSP != nullptr)
        {
            m_SpatializerDSP->release();
            m_SpatializerDSP = nullptr;
        }
    }
    else if (m_SpatializerDSP == nullptr && manager->HasSpatializerPlugin())
    {
        const AudioEffectDefinitionEntry* definition = manager->FindSpatializerDefinition();
        if (definition == nullptr)
            WarningStringObject("Audio source failed to initialize audio spatializer. An audio spatializer is specified in the audio "
                                "project settings, but the associated plugin was not found or initialized properly. Please make sure "
                                "that the selected spatializer is compatible with the target.",
                                GetInstanceID());
        else
        {
            m_SpatializerDSP = AudioEffectDefinitionWrapper::CreateDSP(definition->wrapper, manager->GetFMODSystem(), nullptr, nullptr,
                                                                       &m_SpatializerData, definition->builtInType);
            if (m_SpatializerDSP == nullptr)
            {
                m_SpatializerData = nullptr;
                WarningStringObject("Audio source failed to initialize audio spatializer. Please check that the project audio settings "
                                    "and make sure that the selected spatializer is compatible with the target.",
                                    GetInstanceID());
            }
            else
            {
                // A new DSP is not connected to anything yet, so the chain is built before routing
                // and channel update.
                SetupFilterChain();
                RouteOutput();
                UpdateAllChannels();
                return;
            }
        }
    }
    RouteOutput();
    UpdateAllChannels();
}

void AudioSource::RouteOutput()
{
    AudioManager* manager = RunningAudioManager();
    if (manager == nullptr || m_DryGroup == nullptr || m_WetGroup == nullptr)
        return;
    // Mixer groups have no runtime in this system, so no output group resolves.
    FMOD::ChannelGroup* target = nullptr;
    // Two flags select one of the manager's four groups: with or without listener effects, and
    // with or without the listener's volume.
    if (m_BypassListenerEffects)
        target = m_IgnoreListenerVolume ? manager->GetChannelGroup_NoFX_IgnoreVolume() : manager->GetChannelGroup_NoFX_UseVolume();
    else
        target = m_IgnoreListenerVolume ? manager->GetChannelGroup_FX_IgnoreVolume() : manager->GetChannelGroup_FX_UseVolume();
    if (target == nullptr)
        return;
    FMOD::ChannelGroup* parent = nullptr;
    SOURCE_CALL(m_DryGroup->getParentGroup(&parent), "m_dryGroup->getParentGroup(&parentGroup)");
    // Normally the path is dry group, wet group, target. Bypassing effects hangs the dry group
    // straight under the target, so the sound passes by the DSPs on the wet group. Parents are
    // compared first, so a group already in place is not linked again.
    if (m_BypassEffects)
    {
        if (parent != target)
            SOURCE_CALL(target->addGroup(m_DryGroup), "newParentGroup->addGroup(m_dryGroup)");
    }
    else if (parent != m_WetGroup)
        SOURCE_CALL(m_WetGroup->addGroup(m_DryGroup), "m_wetGroup->addGroup(m_dryGroup)");
    parent = nullptr;
    // The wet group stays attached to the target even when it is bypassed, ready for the dry group
    // to return to it.
    SOURCE_CALL(m_WetGroup->getParentGroup(&parent), "m_wetGroup->getParentGroup(&parentGroup)");
    if (parent != target)
        SOURCE_CALL(target->addGroup(m_WetGroup), "newParentGroup->addGroup(m_wetGroup)");
    // The spatializer's place depends on the same bypass flag, so the chain is rebuilt after each
    // routing.
    SetupFilterChain();
    UpdateEffectActivity(false);
}

bool AudioSource::CollectFilterDSPs(dynamic_array<FMOD::DSP*>& dsps, bool create)
{
    // Filter components with a DSP of their own are not classes of this
    // system; script behaviours contribute their "OnAudioFilterRead" DSPs.
    const size_t before = dsps.size();
    // Without a game object there are no components to ask, and the list is returned as it came.
    if (GetGameObjectPtr() == nullptr)
        return false;
    GameObject& gameObject = GetGameObject();
    for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Korva::Component* component = gameObject.GetComponentAtIndex(i);
        if (component == nullptr || !component->IsDerivedFrom(MonoBehaviour::GetClassRecordStatic()))
            continue;
        MonoBehaviour& behaviour = static_cast<MonoBehaviour&>(*component);
        // With `create` false only existing DSPs are gathered. Stop uses that form, so that ending
        // a sound does not build filters.
        void* dsp = create ? behaviour.GetOrCreateAudioFilterDSP() : behaviour.GetAudioFilterDSPIfCreated();
        if (dsp != nullptr)
            dsps.push_back(static_cast<FMOD::DSP*>(dsp));
    }
    // Reports whether this call added something, not whether the list is non-empty, because the
    // caller may pass a filled list. Play relies on it before reading the first entry.
    return dsps.size() > before;
}

void AudioSource::SetupFilterChain()
{
    if (m_WetGroup == nullptr)
        return;
    dynamic_array<FMOD::DSP*> dsps(MemLabel::TempAlloc);
    CollectFilterDSPs(dsps, true);
    for (FMOD::DSP* dsp : dsps)
    {
        // This DSP is the sound generator of the main channel, started by playDSP. Adding it to
        // the wet group as well would take it away from that channel.
        if (dsp == m_PlayingDSP)
            continue;
        // A script filter serves one source or one listener: the first keeps it.
        if (AudioCustomFilter* filter = AudioCustomFilter::FromDSP(dsp))
        {
            // A filter already serving a listener is left out of this source's chain with a
            // warning; the other DSPs are still added.
            if (filter->GetListener() != nullptr)
            {
                WarningStringObject(kFilterOwnerWarning, GetInstanceID());
                continue;
            }
            filter->SetSource(this, GetInstanceID());
        }
        // Taken out of its old place before it is added, so a repeated call moves the DSP instead
        // of linking it twice.
        SOURCE_CALL(dsp->remove(), "dsp->remove()");
        SOURCE_CALL(m_WetGroup->addDSP(dsp, nullptr), "m_wetGroup->addDSP(dsp, 0)");
    }
    if (m_SpatializerDSP != nullptr)
    {
        SOURCE_CALL(m_SpatializerDSP->remove(), "m_SpatializerDSP->remove()");
        // On the dry group the spatializer works before the script effects, on the wet group
        // together with them. Bypassed effects force the dry group, since no sound then passes
        // through the wet one.
        if (m_BypassEffects || !m_SpatializePostEffects)
            SOURCE_CALL(m_DryGroup->addDSP(m_SpatializerDSP, nullptr), "m_dryGroup->addDSP (m_SpatializerDSP, NULL)");
        else
            SOURCE_CALL(m_WetGroup->addDSP(m_SpatializerDSP, nullptr), "m_wetGroup->addDSP (m_SpatializerDSP, NULL)");
    }
}

bool AudioSource::AreAllChannelsVirtual() const
{
    // Starts at true, so a source without any channel counts as wholly virtual, as does a one-shot
    // whose channel has ended. One audible channel is enough to make the result false.
    bool all = true;
    if (SoundChannelInstance* channel = m_Channel.GetInstance())
        channel->isVirtual(&all);
    for (const OneShot* node : m_OneShots)
    {
        bool isVirtual = true;
        if (SoundChannelInstance* channel = node->channel.GetInstance())
            channel->isVirtual(&isVirtual);
        all = all && isVirtual;
    }
    return all;
}

void AudioSource::UpdateEffectActivity(bool force)
{
    AudioManager* manager = RunningAudioManager();
    if (manager == nullptr)
        return;
    // Three cases: with effect virtualisation on, DSPs run while some channel is audible; with it
    // off and `force` set, they are switched on; with it off and no force, they are left alone.
    bool active = false;
    if (force && !manager->GetVirtualizeEffects())
        active = true;
    else if (manager->GetVirtualizeEffects())
        active = !AreAllChannelsVirtual();
    else
        return;
    if (m_SpatializerDSP != nullptr)
        SOURCE_CALL(m_SpatializerDSP->setActive(active), "m_SpatializerDSP->setActive (active)");
    dynamic_array<FMOD::DSP*> dsps(MemLabel::TempAlloc);
    CollectFilterDSPs(dsps, true);
    // Script filters also obey the bypass flag, while the spatializer above follows the channels
    // alone.
    for (FMOD::DSP* dsp : dsps)
        SOURCE_CALL(dsp->setActive(active && !m_BypassEffects), "dsp->setActive (active)");
}

// ---- Playback ----

AudioManager* AudioSource::PrepareToPlay(AudioClip* clip)
{
    AudioManager* manager = RunningAudioManager();
    if (manager == nullptr)
        return nullptr;
    if (!IsActiveAndEnabled())
    {
        WarningStringObject("Can not play a disabled audio source", GetInstanceID());
        return nullptr;
    }
    // Mixer groups have no runtime in this system, so no mixer chain resets.
    InitializeGroupsAndSpatializer();
    if (clip != nullptr && clip->GetSound().IsNull())
        clip->LoadAudioData();
    return manager;
}

void AudioSource::Play(double time)
{
    AudioClip* clip = m_AudioClip;
    AudioManager* manager = PrepareToPlay(clip);
    if (manager == nullptr)
        return;
    // A paused main channel is resumed where it stands, and the start time is then not used. One
    // that is not paused is stopped and replaced, while one-shots play on because Stop gets false.
    if (SoundChannelInstance* channel = m_Channel.GetInstance())
    {
        channel->setChannelGroup(m_DryGroup);
        if (channel->IsPaused())
        {
            ApplyAllParameters();
            m_Paused = false;
            UpdatePauseState();
            return;
        }
        Stop(false);
    }
    if (clip != nullptr)
    {
        // A clip may yield no channel. The block at the end tests the handle again, so in that
        // case nothing is scheduled.
        m_Channel = clip->CreateChannel(true, 0);
        if (SoundChannelInstance* channel = m_Channel.GetInstance())
            channel->SetOwner(this);
    }
    else
    {
        dynamic_array<FMOD::DSP*> dsps(MemLabel::TempAlloc);
        if (!CollectFilterDSPs(dsps, true))
        {
            WarningStringObject(Format("Only custom filters can be played. Please add a custom filter or an audioclip to the audiosource "
                                       "(%s).",
                                       GetGameObjectPtr() != nullptr ? GetGameObject().GetName() : ""),
                                GetInstanceID());
            return;
        }
        // Without a clip the first script filter becomes the sound itself. It needs the same
        // ownership test as in SetupFilterChain, since a filter that serves a listener cannot also
        // generate for a source.
        if (AudioCustomFilter* filter = AudioCustomFilter::FromDSP(dsps[0]))
        {
            if (filter->GetListener() != nullptr)
            {
                WarningStringObject(kFilterOwnerWarning, GetInstanceID());
                return;
            }
            filter->SetSource(this, GetInstanceID());
        }
        m_PlayingDSP = dsps[0];
        // The DSP may still sit in the wet group from an earlier chain, so it is unlinked before
        // it is played on a channel.
        SOURCE_CALL(m_PlayingDSP->remove(), "m_PlayingDSP->remove()");
        FMOD::Channel* fmodChannel = nullptr;
        // Started paused (the `true`), so that mode, frequency, group and parameters are in place
        // before it is heard.
        const FMOD_RESULT result = manager->GetFMODSystem()->playDSP(FMOD_CHANNEL_FREE, m_PlayingDSP, true, &fmodChannel);
        if (result == FMOD_ERR_CHANNEL_ALLOC)
        {
            WarningStringObject("Ran out of virtual channels. Sound will not be played.", GetInstanceID());
            return;
        }
        if (result != FMOD_OK)
        {
            ErrorStringObject(Format("Sound could not be played. FMOD Error: %s", (FMOD::ErrorString)(result)), GetInstanceID());
            return;
        }
        SOURCE_CALL(fmodChannel->setMode(FMOD_LOOP_NORMAL | FMOD_3D | FMOD_SOFTWARE), "fmodChannel->setMode (mode)");
        int rate = 0;
        // A filter has no sample rate of its own as a clip does, so its channel runs at the
        // mixer's output rate.
        SOURCE_CALL(manager->GetFMODSystem()->getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr),
                    "GetAudioManager().GetFMODSystem()->getSoftwareFormat(&samplerate, NULL, NULL, NULL, NULL, NULL)");
        SOURCE_CALL(fmodChannel->setFrequency(static_cast<float>(rate)), "fmodChannel->setFrequency(samplerate)");
        SoundChannelInstance* instance = new SoundChannelInstance(SoundHandle(), true);
        m_Channel = instance->MakeHandle();
        instance->SetFMODChannel(fmodChannel);
        instance->SetOwner(this);
    }
    if (SoundChannelInstance* channel = m_Channel.GetInstance())
    {
        // The group is set first, then the chain and the parameters, and scheduling comes last,
        // when the channel is fully prepared. From then on IsPlaying answers through the manager's
        // IsScheduled.
        channel->setChannelGroup(m_DryGroup);
        SetupFilterChain();
        ApplyAllParameters();
        m_Paused = false;
        channel->SetPositionPCM(m_StartSample);
        manager->ScheduleSource(this, time);
    }
}

void AudioSource::PlayOneShot(AudioClip& clip, float volumeScale)
{
    AudioManager* manager = PrepareToPlay(&clip);
    if (manager == nullptr)
        return;
    SoundChannel channel = clip.CreateChannel(true, 0);
    SoundChannelInstance* instance = channel.GetInstance();
    // Left before a node is allocated, so a clip that gives no channel leaves the one-shot list
    // unchanged.
    if (instance == nullptr)
        return;
    OneShot* node = KORVA_NEW(OneShot, MemLabel::Audio, this, channel);
    // Marked as a one-shot and given its scale before the shared settings arrive; SetVolume later
    // sends the same source volume to all channels, so the scale has to be kept apart from it.
    instance->SetOneShot(true);
    instance->SetVolumeScale(volumeScale);
    instance->UpdateVolume();
    instance->SetLoop(false);
    instance->SetOwner(this);
    SetupFilterChain();
    if (m_DryGroup != nullptr)
        instance->setChannelGroup(m_DryGroup);
    const Vector3f position = GetWorldPosition();
    const FMOD_VECTOR fmodPosition = {position.x, position.y, position.z};
    instance->set3DAttributes(&fmodPosition, nullptr);
    m_OneShots.push_back(node);
    // Moves the new node from the end to the front: a, b, c followed by d becomes d, a, b, c, so
    // the newest one-shot is visited first.
    std::rotate(m_OneShots.begin(), m_OneShots.end() - 1, m_OneShots.end());
    // Must follow the insertion, because the setters reach the new channel through the list.
    ApplyAllParameters();
    UpdateChannel(*instance);
    manager->AddPlayingSource(this);
    // The pause flag belongs to the source as a whole, so clearing it also resumes a paused main
    // channel unless the manager itself is paused.
    m_Paused = false;
    UpdatePauseState();
}

// With false just the main channel and its filter DSP end. The source stays with the manager as
// long as a one-shot remains, since these still need its updates.
void AudioSource::Stop(bool stopOneShots)
{
    m_HasScheduledStart = false;
    m_HasScheduledEnd = false;
    // The stopped channel lives until the kit ends it; the source forgets it
    // now, so the channel must not call back into it (it may be gone by then).
    if (SoundChannelInstance* channel = m_Channel.GetInstance())
    {
        channel->Stop();
        // Stopping may already have ended the channel, so the handle is resolved again before its
        // owner is cleared.
        if (SoundChannelInstance* stillThere = m_Channel.GetInstance())
            stillThere->SetOwner(nullptr);
    }
    m_Channel.Release();
    if (stopOneShots)
    {
        // The handles are copied first because DetachChannel deletes nodes and compacts
        // m_OneShots, which would break a walk over that list. Nodes sharing one instance are
        // entered once, as a single detach removes them all.
        dynamic_array<SoundChannel> channels(MemLabel::TempAlloc);
        for (OneShot* node : m_OneShots)
        {
            const bool seen = std::any_of(channels.begin(), channels.end(),
                                          [&](const SoundChannel& c) { return c.GetInstance() == node->channel.GetInstance(); });
            if (!seen)
                channels.push_back(node->channel);
        }
        // The kit ends stopped channels at its next update; their nodes go
        // now, so that the source leaves the manager's list below.
        for (SoundChannel& channel : channels)
            if (SoundChannelInstance* instance = channel.GetInstance())
            {
                instance->Stop();
                if (SoundChannelInstance* stillThere = channel.GetInstance())
                {
                    stillThere->SetOwner(nullptr);
                    DetachChannel(stillThere);
                }
            }
    }
    if (m_PlayingDSP != nullptr)
    {
        SOURCE_CALL(m_PlayingDSP->remove(), "m_PlayingDSP->remove()");
        void* filter = nullptr;
        SOURCE_CALL(m_PlayingDSP->getUserData(&filter), "m_PlayingDSP->getUserData((void**)&filter)");
        m_PlayingDSP = nullptr;
    }
    // Filter DSPs are shared by all channels of the source, so they are unlinked only when no
    // one-shot is left to pass through them.
    if (m_OneShots.empty())
    {
        dynamic_array<FMOD::DSP*> dsps(MemLabel::TempAlloc);
        CollectFilterDSPs(dsps, false);
        for (FMOD::DSP* dsp : dsps)
            SOURCE_CALL(dsp->remove(), "dsp->remove()");
        if (AudioManager* manager = GetAudioManagerPtr())
            manager->RemoveSource(this);
    }
}

bool AudioSource::IsPlaying() const
{
    const AudioManager* manager = GetAudioManagerPtr();
    // A scheduled source counts as playing before its channel produces sound, and so does one with
    // any one-shot left. Both tests heed just the source's own pause flag.
    if (!m_Paused && manager != nullptr && manager->IsScheduled(this))
        return true;
    if (!m_Paused && !m_OneShots.empty())
        return true;
    SoundChannelInstance* channel = m_Channel.GetInstance();
    if (channel == nullptr)
        return false;
    bool playing = false;
    // If FMOD cannot answer for the channel, it still counts as playing while it waits to start.
    if (channel->isPlaying(&playing) != FMOD_OK)
        return channel->IsWaiting();
    if (!playing)
        return false;
    return !channel->IsPaused();
}

void AudioSource::ShiftScheduledDelays(uint64_t offset)
{
    SoundChannelInstance* channel = m_Channel.GetInstance();
    if (channel == nullptr)
        return;
    uint32_t high = 0;
    uint32_t low = 0;
    channel->getDelay(FMOD_DELAYTYPE_DSPCLOCK_START, &high, &low);
    // FMOD passes its 64-bit clock as two 32-bit halves, so they are joined before adding to let
    // the carry through. High 0 and low 0xFFFFFFF0 plus 0x20 give high 1 and low 0x10.
    const uint64_t start = ((static_cast<uint64_t>(high) << 32) | low) + offset;
    channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_START, static_cast<uint32_t>(start >> 32), static_cast<uint32_t>(start & 0xFFFFFFFFu));
}

void AudioSource::SetScheduledStartClock(uint64_t clock)
{
    SoundChannelInstance* channel = m_Channel.GetInstance();
    if (channel == nullptr)
        return;
    channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_START, static_cast<uint32_t>(clock >> 32), static_cast<uint32_t>(clock & 0xFFFFFFFFu));
    // UpdatePauseState moves the start time after a pause only if this flag is set; Stop and the
    // detaching of the main channel clear it.
    m_HasScheduledStart = true;
}

void AudioSource::UpdatePauseState()
{
    AudioManager* manager = RunningAudioManager();
    if (manager == nullptr)
        return;
    const bool pausedByManager = manager->IsPausedFor(m_IgnoreListenerPause);
    // A pause may begin at clock 0, so whether one is recorded is its own flag.
    if (pausedByManager && !m_PauseRecorded)
    {
        m_PauseStartClock = manager->GetDSPClock();
        m_PauseRecorded = true;
    }
    else if (!pausedByManager && m_PauseRecorded)
    {
        // The DSP clock runs on through a pause, so a planned start is pushed back by its length.
        // Paused at 48000 and resumed at 96000, a start at 60000 moves to 108000.
        if (m_HasScheduledStart)
            ShiftScheduledDelays(manager->GetDSPClock() - m_PauseStartClock);
        m_PauseStartClock = 0;
        m_PauseRecorded = false;
    }
    ForEachChannel(
        [&](SoundChannelInstance& channel, bool)
        {
            // Either cause keeps a channel paused, so resuming the manager does not wake a source
            // paused by itself.
            channel.SetPaused(pausedByManager || m_Paused);
            channel.UpdatePauseState();
        });
    UpdateEffectActivity(false);
}

void AudioSource::UpdateAllChannels()
{
    ForEachChannel([&](SoundChannelInstance& channel, bool) { UpdateChannel(channel); });
}

// Forgets a channel that has ended or been stopped. If it is the main channel, its schedule entry
// and flags go too; otherwise it is looked for among the one-shots. An unknown channel changes
// nothing.
void AudioSource::DetachChannel(SoundChannelInstance* channel)
{
    if (channel == nullptr)
        return;
    if (m_Channel.GetInstance() == channel)
    {
        m_Channel.Release();
        m_HasScheduledStart = false;
        m_HasScheduledEnd = false;
        if (AudioManager* manager = GetAudioManagerPtr())
            manager->UnscheduleSource(this);
        return;
    }
    // Compacts in place: surviving nodes slide forward in their old order and the list is then
    // shortened. Removing b from a, b, c leaves a, c and a size of 2.
    OneShot** kept = m_OneShots.begin();
    for (OneShot* node : m_OneShots)
    {
        if (node->channel.GetInstance() == channel)
            KORVA_DELETE(node, MemLabel::Audio);
        else
            *kept++ = node;
    }
    m_OneShots.resize(static_cast<size_t>(kept - m_OneShots.begin()));
}

// Playback stops first, so no channel still uses the groups and DSPs released below. The pointers
// end as null, which lets a later play build everything again.
void AudioSource::ReleaseFMODObjects()
{
    Stop(true);
    // Script filters let go of their DSPs with the source; filter components
    // are not classes of this system.
    if (GetGameObjectPtr() != nullptr)
    {
        dynamic_array<AudioCustomFilter*> filters(MemLabel::TempAlloc);
        AudioCustomFilter::CollectExisting(GetGameObject(), filters);
        for (AudioCustomFilter* filter : filters)
        {
            if (filter->GetDSP() == m_PlayingDSP)
                m_PlayingDSP = nullptr;
            // The link is cut only if the filter names this source, so one owned by another source
            // or a listener keeps its owner.
            if (filter->GetSource() == this)
                filter->SetSource(nullptr, 0);
            filter->Cleanup();
        }
    }
    m_SpatializerData = nullptr;
    if (m_SpatializerDSP != nullptr)
    {
        m_SpatializerDSP->release();
        m_SpatializerDSP = nullptr;
    }
    if (m_DryGroup != nullptr)
        SOURCE_CALL(m_DryGroup->release(), "m_dryGroup->release()");
    if (m_WetGroup != nullptr)
        SOURCE_CALL(m_WetGroup->release(), "m_wetGroup->release()");
    m_DryGroup = nullptr;
    m_WetGroup = nullptr;
}

// ---- Life cycle ----

void AudioSource::AwakeAfterLoad(AwakeFromLoadMode mode)
{
    // An inactive source gets no parameters here; they are applied when it plays.
    if (IsActiveAndEnabled())
    {
        ApplyAllParameters();
        if ((mode & (0x1 | 0x4 | 0x8)) != 0)
            m_LastPosition = GetWorldPosition();
    }
    AudioBehaviour::AwakeAfterLoad(mode);
}

void AudioSource::AddToManager()
{
    // Starts without a delay, and just in a playing world, so that enabling a source elsewhere
    // stays silent.
    if (m_PlayOnAwake && IsWorldPlaying())
        Play(0.0);
}

void AudioSource::RemoveFromManager()
{
    Stop(true);
    ReleaseFMODObjects();
}

void AudioSource::Update()
{
    // 0 means not decided yet, so the mode is resolved at the first update of either kind. Mode 2
    // moves the channels here and mode 1 in FixedUpdate, so one source is not moved by both.
    if (m_VelocityUpdateMode == 0)
        m_VelocityUpdateMode = ResolveVelocityUpdateMode();
    if (m_VelocityUpdateMode == 2 && IsActiveAndEnabled())
        UpdateAllChannels();
}

void AudioSource::FixedUpdate()
{
    if (m_VelocityUpdateMode == 0)
        m_VelocityUpdateMode = ResolveVelocityUpdateMode();
    if (m_VelocityUpdateMode == 1 && IsActiveAndEnabled())
        UpdateAllChannels();
}

#undef SOURCE_CALL
