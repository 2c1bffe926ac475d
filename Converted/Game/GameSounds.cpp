// Bodies of the game's sound player, written as converted code calls its callees.

#include "Converted/Game/GameSupport.h"
#include "tarvic-program.h"

using game_code::Checked;

// if (instance == null) instance = this;
TV_BODY(GameSounds_Awake)
{
    // The first object to run this becomes the shared instance; a later one finds the field set
    // and leaves it alone. The engine's own equality operator decides what counts as null here,
    // not a pointer comparison. LevelButton_OnRelease and the LevelPager page turns reach the
    // sounds through this field and raise NullReferenceException while it is null.
    TV_METHOD_INIT(GameSounds_Awake);
    (void)method;
    auto* statics = tarvic::codegen::StaticFieldsOf<GameSounds_StaticFields>(TV_CLASS(GameSounds));
    if (KorvaEngine_Object_op_Equality(reinterpret_cast<KorvaEngine_Object*>(statics->instance), nullptr,
                                       TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object))))
        statics->instance = self;
}

// (effects.isPlaying ? effects2 : effects).PlayOneShot(clip);
TV_BODY(GameSounds_PlayEffect)
{
    TV_METHOD_INIT(GameSounds_PlayEffect);
    (void)method;
    // effects is always asked first, so it must be set even when the clip ends up on effects2.
    const bool busy = KorvaEngine_AudioSource_get_isPlaying(Checked(self->effects), TV_METHOD(KorvaEngine.AudioSource::get_isPlaying()));
    // The check wraps the chosen source, so a null effects2 raises only when effects is busy. The
    // clip itself is passed on unchecked.
    KorvaEngine_AudioSource_PlayOneShot_AudioClip(Checked(busy ? self->effects2 : self->effects), clip,
                                                  TV_METHOD(KorvaEngine.AudioSource::PlayOneShot(KorvaEngine.AudioClip)));
}

// PlayEffect(pickupClip);
TV_BODY(GameSounds_PlayPickupSound)
{
    TV_METHOD_INIT(GameSounds_PlayPickupSound);
    (void)method;
    GameSounds_PlayEffect(self, self->pickupClip, TV_METHOD(GameSounds::PlayEffect(KorvaEngine.AudioClip)));
}

// PlayEffect(completeClip);
TV_BODY(GameSounds_PlayCompleteSound)
{
    TV_METHOD_INIT(GameSounds_PlayCompleteSound);
    (void)method;
    GameSounds_PlayEffect(self, self->completeClip, TV_METHOD(GameSounds::PlayEffect(KorvaEngine.AudioClip)));
}

// PlayEffect(failClip);
TV_BODY(GameSounds_PlayFailSound)
{
    TV_METHOD_INIT(GameSounds_PlayFailSound);
    (void)method;
    GameSounds_PlayEffect(self, self->failClip, TV_METHOD(GameSounds::PlayEffect(KorvaEngine.AudioClip)));
}

// PlayEffect(clickClip);
TV_BODY(GameSounds_PlayClickSound)
{
    TV_METHOD_INIT(GameSounds_PlayClickSound);
    (void)method;
    GameSounds_PlayEffect(self, self->clickClip, TV_METHOD(GameSounds::PlayEffect(KorvaEngine.AudioClip)));
}

// if (effects.isPlaying) effects.Stop();
// effects.PlayOneShot(swipeClip);
TV_BODY(GameSounds_PlaySwipeSound)
{
    TV_METHOD_INIT(GameSounds_PlaySwipeSound);
    (void)method;
    // A swipe does not move over to effects2 as PlayEffect would: it cuts off what effects is
    // playing and takes its place. The null check here also covers the two later uses of effects,
    // which are passed bare.
    if (KorvaEngine_AudioSource_get_isPlaying(Checked(self->effects), TV_METHOD(KorvaEngine.AudioSource::get_isPlaying())))
        KorvaEngine_AudioSource_Stop(self->effects, TV_METHOD(KorvaEngine.AudioSource::Stop()));
    KorvaEngine_AudioSource_PlayOneShot_AudioClip(self->effects, self->swipeClip,
                                                  TV_METHOD(KorvaEngine.AudioSource::PlayOneShot(KorvaEngine.AudioClip)));
}

// music.Play();
TV_BODY(GameSounds_PlayMusic)
{
    TV_METHOD_INIT(GameSounds_PlayMusic);
    (void)method;
    // Play takes no clip, so what sounds is whatever the music source already holds.
    KorvaEngine_AudioSource_Play_0(Checked(self->music), TV_METHOD(KorvaEngine.AudioSource::Play()));
}

// lastPitch = Random.Range(0.5f, 1f);
// tap.pitch = lastPitch;
// (tap.isPlaying ? tap2 : tap).Play();
TV_BODY(GameSounds_PlayTapSound)
{
    TV_METHOD_INIT(GameSounds_PlayTapSound);
    (void)method;
    // The drawn pitch is kept in the field and read back from there for set_pitch.
    self->lastPitch =
        KorvaEngine_Random_Range_Single_Single(0.5f, 1.0f, TV_METHOD(KorvaEngine.Random::Range(System.Single, System.Single)));
    KorvaEngine_AudioSource_set_pitch(Checked(self->tap), self->lastPitch, TV_METHOD(KorvaEngine.AudioSource::set_pitch(System.Single)));
    const bool busy = KorvaEngine_AudioSource_get_isPlaying(self->tap, TV_METHOD(KorvaEngine.AudioSource::get_isPlaying()));
    // tap was already checked at set_pitch, so this check matters for tap2, which is needed only
    // while tap is still playing.
    KorvaEngine_AudioSource_Play_0(Checked(busy ? self->tap2 : self->tap), TV_METHOD(KorvaEngine.AudioSource::Play()));
}
