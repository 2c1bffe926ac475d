// Managed members of the audio source that forward to its internal calls.

#include "tarvic-program.h"

TV_BODY(KorvaEngine_AudioSource_Play_0)
{
    TV_METHOD_INIT(KorvaEngine_AudioSource_Play_0);
    (void)method;
    KorvaEngine_AudioSource_Play_UInt64(self, 0, TV_METHOD(KorvaEngine.AudioSource::Play(System.UInt64)));
}

TV_BODY(KorvaEngine_AudioSource_PlayOneShot_AudioClip)
{
    TV_METHOD_INIT(KorvaEngine_AudioSource_PlayOneShot_AudioClip);
    (void)method;
    KorvaEngine_AudioSource_PlayOneShot_AudioClip_Single(
        self, clip, 1.0f, TV_METHOD(KorvaEngine.AudioSource::PlayOneShot(KorvaEngine.AudioClip, System.Single)));
}
