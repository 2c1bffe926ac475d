// Internal calls of KorvaEngine.AudioListener and KorvaEngine.AudioSource.

#include <cmath>

#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/ScriptingBindings/BindingsCommon.h"
#include "Runtime/Services/Audio.h"

struct KorvaEngine_AudioClip;
struct KorvaEngine_AudioSource;

namespace
{
// The source lines the audio source's warnings carry.
constexpr int32_t kAudioInfinitePitchLogLine = 620;
constexpr int32_t kAudioNaNPitchLogLine = 625;
constexpr int32_t kAudioDelayedPlayLogLine = 916;

// Play's delay counts samples at this rate.
constexpr double kAudioDelaySampleRate = 44100.0;

// Stops the channels and removes their DSPs.
constexpr int32_t kAudioStopAndRemoveDSPs = 1;
} // namespace

namespace korva::icalls::KorvaEngine::AudioListener
{
void set_volume(float value)
{
    IAudio& audio = GetIAudio();
    if (::Object* manager = audio.GetAudioManager())
        audio.SetVolume(*manager, value);
}
} // namespace korva::icalls::KorvaEngine::AudioListener

namespace korva::icalls::KorvaEngine::AudioSource
{
// A pitch that is no number would reach every playing channel: the script's
// value is dropped with a warning instead.
void set_pitch(KorvaEngine_AudioSource* self, float value)
{
    ::AudioSource& source = bindings::ResolveNativeObject<::AudioSource>(self);
    if (std::isinf(value))
    {
        LogMessage("Attempt to set pitch to infinite value from script ignored!", 0, "", kAudioInfinitePitchLogLine, kLogModeWarning,
                   source.GetInstanceID());
        return;
    }
    if (std::isnan(value))
    {
        LogMessage("Attempt to set pitch to NaN value from script ignored!", 0, "", kAudioNaNPitchLogLine, kLogModeWarning,
                   source.GetInstanceID());
        return;
    }
    GetIAudio().SetPitch(source, value);
}

// The delay becomes the source's scheduled start, given as a negative time.
void Play(KorvaEngine_AudioSource* self, uint64_t delay)
{
    ::AudioSource& source = bindings::ResolveNativeObject<::AudioSource>(self);
    if (delay != 0)
        LogMessage("Delayed playback via the optional argument of Play is deprecated. Use PlayDelayed instead!", 0, "",
                   kAudioDelayedPlayLogLine, kLogModeWarning, source.GetInstanceID());
    GetIAudio().Play(source, -static_cast<double>(delay) / kAudioDelaySampleRate);
}

void Stop(KorvaEngine_AudioSource* self)
{
    GetIAudio().Stop(bindings::ResolveNativeObject<::AudioSource>(self), kAudioStopAndRemoveDSPs);
}

int32_t get_isPlaying(KorvaEngine_AudioSource* self)
{
    return bindings::BooleanResult(GetIAudio().IsPlaying(bindings::ResolveNativeObject<::AudioSource>(self)));
}

// Without a clip there is nothing to play, whatever the source.
void PlayOneShot(KorvaEngine_AudioSource* self, KorvaEngine_AudioClip* clip, float volumeScale)
{
    ::AudioClip* nativeClip = bindings::ReadOptionalNativeObject<::AudioClip>(clip);
    if (nativeClip == nullptr)
        return;
    GetIAudio().PlayOneShot(bindings::ResolveNativeObject<::AudioSource>(self), *nativeClip, volumeScale);
}
} // namespace korva::icalls::KorvaEngine::AudioSource
