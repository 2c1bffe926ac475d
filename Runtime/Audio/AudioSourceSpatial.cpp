// The distance side of a source: its channels' 3D state, spatial blend,
// spread, pan, reverb send and Doppler pitch, and the rolloff the kit asks for.
#include "Runtime/Audio/AudioSource.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/sound/SoundChannel.h"
#include "Runtime/Audio/sound/SoundUserData.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Strings/Format.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Each channel update places the channel at its source, then evaluates the source's curves at the
// distance to the first listener and writes blend, spread, pan, reverb send and Doppler pitch.
// Attenuation takes a separate path: the kit calls the rolloff callback, which finds the owning
// source through the channel's user data and asks it for a gain. A spatializer changes both paths,
// since the kit's own panning and rolloff are neutralised and the values go into the spatializer's
// data instead. The last position links one update to the next, as velocity is measured from it.
constexpr float kSpeedOfSound = 340.0f;

float SpatialInverseDeltaTime()
{
    const TimeManager* time = GetTimeManager();
    // Without a time manager the factor is 1, so the velocity equals the raw position change.
    return time != nullptr ? time->GetInvDeltaTime() : 1.0f;
}
} // namespace

float AudioSource::GetListenerDistance() const
{
    const AudioManager* manager = GetAudioManagerPtr();
    const AudioListener* listener = manager != nullptr ? manager->GetFirstListener() : nullptr;
    // No listener counts as distance 0, the near end of every curve.
    if (listener == nullptr)
        return 0.0f;
    return Magnitude(GetWorldPosition() - listener->GetPosition());
}

float AudioSource::CurveValueAt(AnimationCurve& curve, float distance) const
{
    if (curve.GetKeyCount() == 0)
        return 0.0f;
    // Curves run over distance divided by the maximum distance, so with a maximum of 50 a distance
    // of 25 reads the curve at 0.5. A single key, or a maximum of 0 or less, yields the first
    // key's value at any distance.
    if (m_MaxDistance > 0.0f && curve.GetKeyCount() != 1)
        return curve.Evaluate(distance / m_MaxDistance);
    return curve.GetKey(0).value;
}

float AudioSource::EvaluateRolloff(float distance) const
{
    float gain = 1.0f;
    switch (m_RolloffMode)
    {
    case kRolloffLogarithmic:
    {
        const AudioManager* manager = GetAudioManagerPtr();
        const float scale = manager != nullptr ? manager->GetRolloffScale() : 1.0f;
        // Only the part beyond the minimum distance is scaled: minimum 1, distance 3 and scale 2
        // give 1 + 2 * 2 = 5, a gain of 0.2 instead of 0.33.
        if (scale != 1.0f && distance > m_MinDistance)
            distance = m_MinDistance + scale * (distance - m_MinDistance);
        gain = m_MinDistance / std::max(distance, 0.000001f);
        break;
    }
    case kRolloffLinear:
        // With minimum 1 and maximum 5, distance 2 gives 3 / 4 = 0.75. An empty or inverted range
        // would divide by zero or flip the slope, so it yields full gain.
        gain = m_MaxDistance - m_MinDistance > 0.0f ? (m_MaxDistance - distance) / (m_MaxDistance - m_MinDistance) : 1.0f;
        break;
    case kRolloffCustom:
        // The curve's caches are evaluation state, not the source's value.
        gain = m_MaxDistance > 0.0f ? const_cast<AnimationCurve&>(m_RolloffCustomCurve).Evaluate(distance / m_MaxDistance) : 1.0f;
        break;
    default:
        break;
    }
    // Inside the minimum distance both formulas exceed 1, and past the maximum the linear one
    // turns negative; the clamp handles both.
    return std::clamp(gain, 0.0f, 1.0f);
}

float AudioSource::GetAttenuation() const
{
    const float distance = GetListenerDistance();
    float gain = EvaluateRolloff(distance);
    if (m_SpatializerDSP != nullptr && m_SpatializerData != nullptr && m_SpatializerData->distanceAttenuation != nullptr)
    {
        void* state = nullptr;
        if (m_SpatializerDSP->getUserData(&state) == FMOD_OK && state != nullptr)
        {
            // Starts as the rolloff gain, so a callback that succeeds without writing it changes
            // nothing. The result is not clamped again.
            float out = gain;
            if (m_SpatializerData->distanceAttenuation(state, distance, gain, &out) == FMOD_OK)
                gain = out;
        }
    }
    return gain;
}

void AudioSource::UpdateChannel(SoundChannelInstance& channel)
{
    bool playing = false;
    // Only an invalid handle ends the update; a channel that is valid but not playing is still
    // updated.
    if (channel.isPlaying(&playing) == FMOD_ERR_INVALID_HANDLE)
        return;
    const Vector3f position = GetWorldPosition();
    // No 3D rigid bodies: the velocity is the position change over the step.
    const Vector3f velocity = (position - m_LastPosition) * SpatialInverseDeltaTime();
    const FMOD_VECTOR fmodPosition = {position.x, position.y, position.z};
    const FMOD_VECTOR fmodVelocity = {velocity.x, velocity.y, velocity.z};
    channel.set3DAttributes(&fmodPosition, &fmodVelocity);

    const AudioManager* manager = GetAudioManagerPtr();
    const AudioListener* listener = manager != nullptr ? manager->GetFirstListener() : nullptr;
    const float distance = listener != nullptr ? Magnitude(position - listener->GetPosition()) : 0.0f;

    const float blend = std::clamp(CurveValueAt(m_PanLevelCustomCurve, distance), 0.0f, 1.0f);
    const float spread = std::clamp(CurveValueAt(m_SpreadCustomCurve, distance), 0.0f, 1.0f);
    const float pan = std::clamp(m_Pan2D, -1.0f, 1.0f);
    if (m_SpatializerDSP != nullptr)
    {
        // Pan level 0 makes the channel 2D for the kit, and the centred pan keeps it from
        // positioning the sound as well; the real blend and pan are handed over in the spatializer
        // data below.
        channel.set3DPanLevel(0.0f);
        channel.set3DSpread(spread * 360.0f);
        channel.setPan(0.0f);
    }
    else
    {
        channel.set3DPanLevel(blend);
        channel.set3DSpread(spread * 360.0f);
        channel.setPan(pan);
    }
    if (m_SpatializerData != nullptr)
    {
        m_SpatializerData->spatialBlend = blend;
        m_SpatializerData->spread = spread * 360.0f;
        m_SpatializerData->stereoPan = pan;
    }

    FMOD_REVERB_CHANNELPROPERTIES reverb;
    std::memset(&reverb, 0, sizeof(reverb));
    // Read first so that the write below changes Room alone and keeps the channel's other reverb
    // properties.
    channel.getReverbProperties(&reverb);
    reverb.Room = -10000;
    if (m_SpatializerData == nullptr && !m_BypassReverbZones)
        reverb.Room = ReverbSendMillibels(CurveValueAt(m_ReverbZoneMixCustomCurve, distance));
    channel.setReverbProperties(&reverb);

    float doppler = 1.0f;
    if (listener != nullptr && blend > 0.0f && m_DopplerLevel > 0.0f)
    {
        const Vector3f toSource = position - listener->GetPosition();
        const float length = Magnitude(toSource);
        // Positive when source and listener move apart. At the same position there is no
        // direction, so the speed counts as 0 rather than dividing by zero.
        const float away = length > 0.0f ? Dot(velocity - listener->GetVelocity(), toSource) / length : 0.0f;
        const float factor = manager->GetDopplerFactor();
        // Moving apart at 34 with factor and level 1 gives 306 / 340 = 0.9; a blend of 0.5 then
        // halves the shift to 0.95. The floor keeps the pitch positive at 340 and above.
        const float shifted = std::max((kSpeedOfSound - factor * m_DopplerLevel * away) / kSpeedOfSound, 0.000001f);
        doppler = 1.0f - blend + blend * shifted;
    }
    channel.SetDopplerPitch(doppler);
    channel.UpdatePitch();

    if (m_SpatializerDSP != nullptr && m_SpatializerData != nullptr && GetGameObjectPtr() != nullptr)
    {
        const Matrix4x4f sourceMatrix = GetGameObject().GetTransform().GetLocalToWorldMatrix();
        std::memcpy(m_SpatializerData->sourceMatrix, sourceMatrix.GetPtr(), sizeof(m_SpatializerData->sourceMatrix));
        // Without a listener the source's own matrix stands in, so the two coincide.
        const Matrix4x4f& listenerMatrix = listener != nullptr ? listener->GetMatrix() : sourceMatrix;
        std::memcpy(m_SpatializerData->listenerMatrix, listenerMatrix.GetPtr(), sizeof(m_SpatializerData->listenerMatrix));
    }

    m_LastPosition = position;
    SetVolume(m_Volume);
}

// Up to 1 the mix is a linear gain turned into hundredths of a decibel: 0.5 gives -602 and 1 gives
// 0. From 1 to 1.1 it climbs in a straight line to 1000, where it stays.
int32_t AudioSource::ReverbSendMillibels(float mix)
{
    if (mix <= 0.0f)
        return -10000;
    if (mix <= 1.0f)
        return static_cast<int32_t>(2000.0f * std::log10(mix));
    if (mix <= 1.1f)
        return static_cast<int32_t>((mix - 1.0f) * 10000.0f);
    return static_cast<int32_t>((1.1f - 1.0f) * 10000.0f);
}

void AudioSource::ReapplyConeOrientation()
{
    const char* const path = "Runtime/Audio/AudioSource.Callbacks";
    for (OneShot* node : m_OneShots)
    {
        SoundChannelInstance* channel = node->channel.GetInstance();
        if (channel == nullptr)
            continue;
        FMOD_VECTOR orientation = {};
        ReportFMODError(channel->get3DConeOrientation(&orientation), __LINE__, "(*it)->channel->get3DConeOrientation (&vec)", path);
        ReportFMODError(channel->set3DConeOrientation(orientation), __LINE__, "(*it)->channel->set3DConeOrientation (&vec)", path);
    }
    if (SoundChannelInstance* channel = m_Channel.GetInstance())
    {
        FMOD_VECTOR orientation = {};
        ReportFMODError(channel->get3DConeOrientation(&orientation), __LINE__, "m_Channel->get3DConeOrientation (&vec)", path);
        ReportFMODError(channel->set3DConeOrientation(orientation), __LINE__, "m_Channel->set3DConeOrientation (&vec)", path);
    }
}

// The kit's distance argument is ignored; the source measures its own. Whenever no source can be
// found the gain is 1, leaving the sound unattenuated.
float AudioSourceRolloffCallback(FMOD_CHANNEL* fmodChannel, float)
{
    void* userData = nullptr;
    if (fmodChannel == nullptr || reinterpret_cast<FMOD::Channel*>(fmodChannel)->getUserData(&userData) != FMOD_OK)
        return 1.0f;
    const SoundChannelInstance* channel = SoundUserDataGeneric<SoundChannelInstance>::OwnerOf(userData);
    const AudioSource* source = channel != nullptr ? channel->GetOwner() : nullptr;
    if (source == nullptr || source->GetSpatializerDSP() != nullptr)
        return 1.0f;
    return source->GetAttenuation();
}
