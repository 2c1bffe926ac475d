// Bodies of the title screen and its intro, written as converted code calls
// its callees.

#include "Converted/Game/GameSupport.h"
#include "libtarvic/include/vm/Array.h"
#include "libtarvic/include/vm/Exception.h"
#include "libtarvic/include/vm/Object.h"
#include "tarvic-program.h"

using game_code::Checked;

namespace
{
// Drives the title screen as a chain of callbacks. Start launches the coroutine whose steps live
// in IntroRoutine's MoveNext; its last step schedules Grow, and from there tween completion
// callbacks start the next motion until ShowStartText schedules MoveToFirstPoint again, so the
// chain loops. OnPlayButton schedules LoadGame, which picks the scene. The routine and the screen
// share introText, audio and quickLaunchValue. Methods reached through StartCoroutine or Invoke
// are named by strings, so renaming Intro, Grow, MoveToFirstPoint or LoadGame means changing those
// strings too.
KorvaEngine_Transform* OwnTransform(TitleScreen* self, const TarvicMethodInfo* getTransform)
{
    return KorvaEngine_Component_get_transform(reinterpret_cast<KorvaEngine_Component*>(self), getTransform);
}
} // namespace

// if (PlayerPrefs.GetInt("sound_muted") == 1) AudioListener.volume = 0f;
// StartCoroutine("Intro");
// audio = GetComponent<AudioSource>();
TV_BODY(TitleScreen_Start)
{
    TV_METHOD_INIT(TitleScreen_Start);
    (void)method;
    // Only a stored value of exactly 1 silences the listener; otherwise the volume is left as it
    // was, not raised back to full.
    if (KorvaEngine_PlayerPrefs_GetInt_String(TV_STR("sound_muted"), TV_METHOD(KorvaEngine.PlayerPrefs::GetInt(System.String))) == 1)
        KorvaEngine_AudioListener_set_volume(0.0f, TV_METHOD(KorvaEngine.AudioListener::set_volume(System.Single)));
    // Starting the coroutine before audio is fetched works because step 0 of MoveNext only creates
    // a wait. Steps 1 to 6 play the audio source, so the assignment below has to be done before
    // the second MoveNext.
    KorvaEngine_MonoBehaviour_StartCoroutine_String(reinterpret_cast<KorvaEngine_MonoBehaviour*>(self), TV_STR("Intro"),
                                                    TV_METHOD(KorvaEngine.MonoBehaviour::StartCoroutine(System.String)));
    self->audio = reinterpret_cast<KorvaEngine_AudioSource*>(KorvaEngine_Component_GetComponent_Object_0(
        reinterpret_cast<KorvaEngine_Component*>(self), TV_METHOD(KorvaEngine.Component::GetComponent<KorvaEngine.AudioSource>())));
}

// return new IntroRoutine { owner = this };
TV_BODY(TitleScreen_Intro)
{
    TV_METHOD_INIT(TitleScreen_Intro);
    (void)method;
    auto* routine = reinterpret_cast<TitleScreen_IntroRoutine*>(tarvic::vm::Object::New(TV_CLASS(TitleScreen + IntroRoutine)));
    TitleScreen_IntroRoutine_ctor(routine, TV_METHOD(TitleScreen + IntroRoutine::.ctor()));
    // MoveNext reaches introText, audio and Invoke through this reference, so it has to be set
    // before the first step runs.
    routine->owner = self;
    return reinterpret_cast<System_Object*>(routine);
}

// ScaleMenuSmall();
TV_BODY(TitleScreen_Grow)
{
    // The last intro step schedules this by name. The loop re-enters at MoveToFirstPoint, so the
    // change to scale 0.25 is not repeated on later laps.
    TV_METHOD_INIT(TitleScreen_Grow);
    (void)method;
    TitleScreen_ScaleMenuSmall(self, TV_METHOD(TitleScreen::ScaleMenuSmall()));
}

// Tweens.Scale(transform, new Vector3(size, size, 1f), seconds).OnComplete(next);
TV_BODY(TitleScreen_ScaleThen)
{
    TV_METHOD_INIT(TitleScreen_ScaleThen);
    (void)method;
    // One size serves both x and y while z stays 1, so 0.25 gives the scale (0.25, 0.25, 1).
    KorvaEngine_Vector3 end{};
    KorvaEngine_Vector3_ctor_Single_Single_Single(&end, size, size, 1.0f,
                                                  TV_METHOD(KorvaEngine.Vector3::.ctor(System.Single, System.Single, System.Single)));
    TweenKit_Tween* tween =
        TweenKit_Tweens_Scale(OwnTransform(self, TV_METHOD(KorvaEngine.Component::get_transform())), end, seconds,
                              TV_METHOD(TweenKit.Tweens::Scale(KorvaEngine.Transform, KorvaEngine.Vector3, System.Single)));
    // The method does not wait for the tween; next is what carries the sequence on, and without it
    // the chain would end here.
    TweenKit_Tween_OnComplete(Checked(tween), next, TV_METHOD(TweenKit.Tween::OnComplete(TweenKit.TweenCallback)));
}

// Tweens.Move(transform, targets[point].position, 2.5f).OnComplete(next);
TV_BODY(TitleScreen_MoveThen)
{
    TV_METHOD_INIT(TitleScreen_MoveThen);
    (void)method;
    TarvicArray* targets = Checked(self->targets);
    // The element is read below through a raw pointer, which has no bounds check of its own. With
    // two targets, points 0 and 1 pass and 2 raises; the callers use 0 and 1, so the array needs
    // at least two entries.
    if (point < 0 || uint32_t(point) >= tarvic::vm::Array::GetLength(targets))
        tarvic::vm::Exception::Raise(tarvic::vm::Exception::GetIndexOutOfRangeException());
    KorvaEngine_Transform* target = reinterpret_cast<KorvaEngine_Transform**>(tarvic::vm::Array::GetFirstElementAddress(targets))[point];
    // The position is read once, when the move starts, so a target that moves during the 2.5
    // seconds is not followed.
    const KorvaEngine_Vector3 end = KorvaEngine_Transform_get_position(Checked(target), TV_METHOD(KorvaEngine.Transform::get_position()));
    TweenKit_Tween* tween =
        TweenKit_Tweens_Move(OwnTransform(self, TV_METHOD(KorvaEngine.Component::get_transform())), end, 2.5f,
                             TV_METHOD(TweenKit.Tweens::Move(KorvaEngine.Transform, KorvaEngine.Vector3, System.Single)));
    TweenKit_Tween_OnComplete(Checked(tween), next, TV_METHOD(TweenKit.Tween::OnComplete(TweenKit.TweenCallback)));
}

// ScaleThen(0.25f, 0.7f, MoveToFirstPoint);
TV_BODY(TitleScreen_ScaleMenuSmall)
{
    TV_METHOD_INIT(TitleScreen_ScaleMenuSmall);
    (void)method;
    // The callback pairs this screen with the method info given below, and that method info
    // decides which step follows.
    auto* next = reinterpret_cast<TweenKit_TweenCallback*>(tarvic::vm::Object::New(TV_CLASS(TweenKit.TweenCallback)));
    TweenKit_TweenCallback_ctor(next, reinterpret_cast<System_Object*>(self),
                                reinterpret_cast<intptr_t>(TV_METHOD(TitleScreen::MoveToFirstPoint())),
                                TV_METHOD(TweenKit.TweenCallback::.ctor(System.Object, System.IntPtr)));
    TitleScreen_ScaleThen(self, 0.25f, 0.7f, next, TV_METHOD(TitleScreen::ScaleThen(System.Single, System.Single, TweenKit.TweenCallback)));
}

// playObject.SetActive(true);
// MoveThen(0, MoveToSecondPoint);
TV_BODY(TitleScreen_MoveToFirstPoint)
{
    TV_METHOD_INIT(TitleScreen_MoveToFirstPoint);
    (void)method;
    // Runs on every lap. The first time is about 5.95 seconds after the intro starts: 4.0 for its
    // waits, 1.25 for the Invoke delay and 0.7 for the scaling.
    KorvaEngine_GameObject_SetActive(Checked(self->playObject), true, TV_METHOD(KorvaEngine.GameObject::SetActive(System.Boolean)));
    auto* next = reinterpret_cast<TweenKit_TweenCallback*>(tarvic::vm::Object::New(TV_CLASS(TweenKit.TweenCallback)));
    TweenKit_TweenCallback_ctor(next, reinterpret_cast<System_Object*>(self),
                                reinterpret_cast<intptr_t>(TV_METHOD(TitleScreen::MoveToSecondPoint())),
                                TV_METHOD(TweenKit.TweenCallback::.ctor(System.Object, System.IntPtr)));
    TitleScreen_MoveThen(self, 0, next, TV_METHOD(TitleScreen::MoveThen(System.Int32, TweenKit.TweenCallback)));
}

// GameSounds.instance.PlayTapSound();
// transform.eulerAngles = new Vector3(0f, 0f, 45f);
// MoveThen(1, ScaleMenuMedium);
TV_BODY(TitleScreen_MoveToSecondPoint)
{
    TV_METHOD_INIT(TitleScreen_MoveToSecondPoint);
    (void)method;
    GameSounds_PlayTapSound(Checked(tarvic::codegen::StaticFieldsOf<GameSounds_StaticFields>(TV_CLASS(GameSounds))->instance),
                            TV_METHOD(GameSounds::PlayTapSound()));
    KorvaEngine_Vector3 turn{};
    KorvaEngine_Vector3_ctor_Single_Single_Single(&turn, 0.0f, 0.0f, 45.0f,
                                                  TV_METHOD(KorvaEngine.Vector3::.ctor(System.Single, System.Single, System.Single)));
    // The angles are assigned, not added, so repeated laps leave the object at 45 degrees instead
    // of turning it further.
    KorvaEngine_Transform_set_eulerAngles(Checked(OwnTransform(self, TV_METHOD(KorvaEngine.Component::get_transform()))), turn,
                                          TV_METHOD(KorvaEngine.Transform::set_eulerAngles(KorvaEngine.Vector3)));
    auto* next = reinterpret_cast<TweenKit_TweenCallback*>(tarvic::vm::Object::New(TV_CLASS(TweenKit.TweenCallback)));
    TweenKit_TweenCallback_ctor(next, reinterpret_cast<System_Object*>(self),
                                reinterpret_cast<intptr_t>(TV_METHOD(TitleScreen::ScaleMenuMedium())),
                                TV_METHOD(TweenKit.TweenCallback::.ctor(System.Object, System.IntPtr)));
    TitleScreen_MoveThen(self, 1, next, TV_METHOD(TitleScreen::MoveThen(System.Int32, TweenKit.TweenCallback)));
}

// ScaleThen(0.4f, 0.4f, ShowStartText);
TV_BODY(TitleScreen_ScaleMenuMedium)
{
    // The first lap grows the object from 0.25 to 0.4. Later laps already start at 0.4, so the
    // tween then amounts to a 0.4 second pause before ShowStartText.
    TV_METHOD_INIT(TitleScreen_ScaleMenuMedium);
    (void)method;
    auto* next = reinterpret_cast<TweenKit_TweenCallback*>(tarvic::vm::Object::New(TV_CLASS(TweenKit.TweenCallback)));
    TweenKit_TweenCallback_ctor(next, reinterpret_cast<System_Object*>(self),
                                reinterpret_cast<intptr_t>(TV_METHOD(TitleScreen::ShowStartText())),
                                TV_METHOD(TweenKit.TweenCallback::.ctor(System.Object, System.IntPtr)));
    TitleScreen_ScaleThen(self, 0.4f, 0.4f, next, TV_METHOD(TitleScreen::ScaleThen(System.Single, System.Single, TweenKit.TweenCallback)));
}

// introText.text = "Tap Play to start";
// audio.Play();
// Invoke("MoveToFirstPoint", 1.2f);
TV_BODY(TitleScreen_ShowStartText)
{
    TV_METHOD_INIT(TitleScreen_ShowStartText);
    (void)method;
    KorvaEngine_TextMesh_set_text(Checked(self->introText), TV_STR("Tap Play to start"),
                                  TV_METHOD(KorvaEngine.TextMesh::set_text(System.String)));
    KorvaEngine_AudioSource_Play_0(Checked(self->audio), TV_METHOD(KorvaEngine.AudioSource::Play()));
    // Closes the loop with a delay in place of a tween callback. One lap takes about 6.6 seconds:
    // two moves of 2.5, the 0.4 second scaling and this 1.2 second wait.
    KorvaEngine_MonoBehaviour_Invoke(reinterpret_cast<KorvaEngine_MonoBehaviour*>(self), TV_STR("MoveToFirstPoint"), 1.2f,
                                     TV_METHOD(KorvaEngine.MonoBehaviour::Invoke(System.String, System.Single)));
}

// GameSounds.instance.PlayFailSound();
// playObject.SetActive(false);
// Tweens.Scale(transform, Vector3.zero, 0.35f);
// Invoke("LoadGame", 1.25f);
TV_BODY(TitleScreen_OnPlayButton)
{
    TV_METHOD_INIT(TitleScreen_OnPlayButton);
    (void)method;
    GameSounds_PlayFailSound(Checked(tarvic::codegen::StaticFieldsOf<GameSounds_StaticFields>(TV_CLASS(GameSounds))->instance),
                             TV_METHOD(GameSounds::PlayFailSound()));
    KorvaEngine_GameObject_SetActive(Checked(self->playObject), false, TV_METHOD(KorvaEngine.GameObject::SetActive(System.Boolean)));
    // No completion callback is attached, so the load depends on the Invoke below alone. The tween
    // ends at 0.35 seconds, about 0.9 before LoadGame is due at 1.25; a tween longer than that
    // would still be running when the load starts.
    TweenKit_Tweens_Scale(OwnTransform(self, TV_METHOD(KorvaEngine.Component::get_transform())),
                          KorvaEngine_Vector3_get_zero(TV_METHOD(KorvaEngine.Vector3::get_zero())), 0.35f,
                          TV_METHOD(TweenKit.Tweens::Scale(KorvaEngine.Transform, KorvaEngine.Vector3, System.Single)));
    KorvaEngine_MonoBehaviour_Invoke(reinterpret_cast<KorvaEngine_MonoBehaviour*>(self), TV_STR("LoadGame"), 1.25f,
                                     TV_METHOD(KorvaEngine.MonoBehaviour::Invoke(System.String, System.Single)));
}

// After a quick launch the next level, but the menu once all 56 are done:
// there is no level 57 to load.
//
// if (quickLaunchValue == 1 && GameProgress.instance.highestLevel < 56)
//     SceneManager.LoadSceneAsync("Level" + (GameProgress.instance.highestLevel + 1));
// else
//     SceneManager.LoadSceneAsync("Menu");
TV_BODY(TitleScreen_LoadGame)
{
    TV_METHOD_INIT(TitleScreen_LoadGame);
    (void)method;
    const TarvicMethodInfo* load = TV_METHOD(KorvaEngine.SceneManagement.SceneManager::LoadSceneAsync(System.String));
    // The last intro step stores this value. Anything other than 1 goes to the menu without
    // touching GameProgress.
    if (self->quickLaunchValue == 1)
    {
        GameProgress* progress = Checked(tarvic::codegen::StaticFieldsOf<GameProgress_StaticFields>(TV_CLASS(GameProgress))->instance);
        // Compared before the addition, which the largest Int32 would overflow.
        if (progress->highestLevel < 56)
        {
            // A highestLevel of 0 gives Level1 and 55 gives Level56, while 56 has already failed
            // the test and falls through to the menu. Int32's ToString takes the address of its
            // number, hence the local variable.
            int32_t next = progress->highestLevel + 1;
            System_String* number = System_Int32_ToString_0(&next, TV_METHOD(System.Int32::ToString()));
            KorvaEngine_SceneManagement_SceneManager_LoadSceneAsync_String(
                System_String_Concat_String_String(TV_STR("Level"), number, TV_METHOD(System.String::Concat(System.String, System.String))),
                load);
            return;
        }
    }
    KorvaEngine_SceneManagement_SceneManager_LoadSceneAsync_String(TV_STR("Menu"), load);
}

// ---- TitleScreen.IntroRoutine ------------------------------------------------------------

// A failure in a step leaves the routine finished (state -1 while it runs).
//
// switch (state) {
// case 0: current = new WaitForSeconds(1.5f); state = 1; return true;
// case 1 ... 5: introText.text = T[state]; audio.Play(); current = new WaitForSeconds(0.5f); state++; return true;
// case 6: introText.text = T6; audio.Play();
//         quickLaunchValue = NativeBridge.GetQuickLaunchValueOnDevice();
//         Invoke("Grow", 1.25f); return false;
// }
// return false;
TV_BODY(TitleScreen_IntroRoutine_MoveNext)
{
    TV_METHOD_INIT(TitleScreen_IntroRoutine_MoveNext);
    (void)method;
    const int32_t step = self->state;
    self->state = -1;
    // A routine that is finished, disposed or already inside a step holds -1, so another call does
    // nothing and reports the end.
    if (step < 0 || step > 6)
        return false;
    TitleScreen* owner = Checked(self->owner);
    // Step 0 shows no text and keeps this longer wait, so the first text appears after about 1.5
    // seconds and the sixth after 4.0, five waits of 0.5 later.
    float wait = 1.5f;
    if (step > 0)
    {
        System_String* const texts[] = {TV_STR("Ready?"),    TV_STR("One piece."),   TV_STR("One tap."),
                                        TV_STR("One turn."), TV_STR("Always left."), TV_STR("Go!")};
        // Step 1 takes index 0, "Ready?", and step 6 takes index 5, "Go!". Another text needs the
        // upper limit of 6 above and the last-step test below raised with it.
        System_String* text = texts[step - 1];
        KorvaEngine_TextMesh_set_text(Checked(owner->introText), text, TV_METHOD(KorvaEngine.TextMesh::set_text(System.String)));
        KorvaEngine_AudioSource_Play_0(Checked(owner->audio), TV_METHOD(KorvaEngine.AudioSource::Play()));
        wait = 0.5f;
    }
    if (step == 6)
    {
        owner->quickLaunchValue = NativeBridge_GetQuickLaunchValueOnDevice(TV_METHOD(NativeBridge::GetQuickLaunchValueOnDevice()));
        KorvaEngine_MonoBehaviour_Invoke(reinterpret_cast<KorvaEngine_MonoBehaviour*>(owner), TV_STR("Grow"), 1.25f,
                                         TV_METHOD(KorvaEngine.MonoBehaviour::Invoke(System.String, System.Single)));
        // The state stays at -1 here, which is what ends the routine.
        return false;
    }
    auto* seconds = reinterpret_cast<KorvaEngine_WaitForSeconds*>(tarvic::vm::Object::New(TV_CLASS(KorvaEngine.WaitForSeconds)));
    KorvaEngine_WaitForSeconds_ctor(seconds, wait, TV_METHOD(KorvaEngine.WaitForSeconds::.ctor(System.Single)));
    self->current = reinterpret_cast<System_Object*>(seconds);
    // Dispose may have been called while this step ran. Writing step + 1 regardless would undo its
    // -1 and let the routine continue.
    if (!self->disposed)
        self->state = step + 1;
    return true;
}

// Hands out the wait made by the latest step that returned true. The last step makes none, so the
// earlier object stays here after the end.
TV_BODY(TitleScreen_IntroRoutine_get_Current)
{
    (void)method;
    return self->current;
}

// throw new NotSupportedException();
TV_BODY(TitleScreen_IntroRoutine_Reset)
{
    // The routine cannot be rewound; playing the intro again takes a new one from Intro.
    TV_METHOD_INIT(TitleScreen_IntroRoutine_Reset);
    (void)method;
    (void)self;
    tarvic::vm::Exception::Raise(tarvic::vm::Exception::GetNotSupportedException(""));
}

// disposed = true; state = -1;
TV_BODY(TitleScreen_IntroRoutine_Dispose)
{
    // Both fields are needed: -1 stops the next MoveNext, while disposed covers a call made during
    // a step, whose end would otherwise write the next state over it.
    TV_METHOD_INIT(TitleScreen_IntroRoutine_Dispose);
    (void)method;
    self->disposed = true;
    self->state = -1;
}
