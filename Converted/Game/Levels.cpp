// Bodies of the level scene's scripts, written as converted code calls its callees.

#include "Converted/Game/GameSupport.h"
#include "libtarvic/include/vm/Array.h"
#include "libtarvic/include/vm/Exception.h"
#include "libtarvic/include/vm/Object.h"
#include "tarvic-program.h"

using game_code::Checked;

// ---- PlayerController ------------------------------------------------------------------

// speed = 3f;
TV_BODY(PlayerController_ctor)
{
    // The speed default is stored before the base constructor runs, the order in which C# runs
    // field initialisers. Among these bodies only OnTriggerEnter2D changes speed afterwards, and
    // it sets it to zero. No body here assigns levelManager, so it has to be set before the first
    // trigger contact.
    TV_METHOD_INIT(PlayerController_ctor);
    (void)method;
    self->speed = 3.0f;
    KorvaEngine_MonoBehaviour_ctor(reinterpret_cast<KorvaEngine_MonoBehaviour*>(self), TV_METHOD(KorvaEngine.MonoBehaviour::.ctor()));
}

// body = GetComponent<Rigidbody2D>();
// sounds = GameSounds.instance;
TV_BODY(PlayerController_Start)
{
    // Both references are fetched once and kept, so the movement, tap and trigger code needs no
    // lookup of its own. sounds is a copy of the static instance pointer taken at this moment:
    // GameSounds must have set its instance before this Start runs, and a later change of instance
    // is not picked up.
    TV_METHOD_INIT(PlayerController_Start);
    (void)method;
    // The wanted component type travels in the method info, the last argument; the call itself
    // returns an untyped object that is then cast. reinterpret_cast checks nothing, so the type in
    // the method info and the type in the cast have to be changed together. AddComponent and
    // FindObjectOfType follow the same pattern below.
    self->body = reinterpret_cast<KorvaEngine_Rigidbody2D*>(KorvaEngine_Component_GetComponent_Object_0(
        reinterpret_cast<KorvaEngine_Component*>(self), TV_METHOD(KorvaEngine.Component::GetComponent<KorvaEngine.Rigidbody2D>())));
    self->sounds = tarvic::codegen::StaticFieldsOf<GameSounds_StaticFields>(TV_CLASS(GameSounds))->instance;
}

// if (Input.GetMouseButtonDown(0))
// {
//     angle = transform.eulerAngles.z;
//     transform.eulerAngles = new Vector3(0f, 0f, angle + 90f);
//     sounds.PlayTapSound();
// }
TV_BODY(PlayerController_Update)
{
    // A tap changes the direction of travel without touching the body: FixedUpdate moves along
    // transform.right, so turning the transform by 90 degrees is enough to steer.
    TV_METHOD_INIT(PlayerController_Update);
    (void)method;
    // Without a press nothing is written, so angle keeps the heading stored at the last tap
    // instead of following the transform.
    if (!KorvaEngine_Input_GetMouseButtonDown(0, TV_METHOD(KorvaEngine.Input::GetMouseButtonDown(System.Int32))))
        return;
    KorvaEngine_Transform* transform = KorvaEngine_Component_get_transform(reinterpret_cast<KorvaEngine_Component*>(self),
                                                                           TV_METHOD(KorvaEngine.Component::get_transform()));
    // angle holds the heading before the turn, not after it. Starting from 90, the field stores 90
    // and the transform is set to 180. The sum is not wrapped here: from 270 the setter receives
    // 360.
    self->angle = KorvaEngine_Transform_get_eulerAngles(Checked(transform), TV_METHOD(KorvaEngine.Transform::get_eulerAngles())).z;
    KorvaEngine_Vector3 turned{};
    // x and y are written as zero rather than copied from the current rotation, so a tilt about
    // those axes is dropped at the first tap.
    KorvaEngine_Vector3_ctor_Single_Single_Single(&turned, 0.0f, 0.0f, self->angle + 90.0f,
                                                  TV_METHOD(KorvaEngine.Vector3::.ctor(System.Single, System.Single, System.Single)));
    KorvaEngine_Transform_set_eulerAngles(transform, turned, TV_METHOD(KorvaEngine.Transform::set_eulerAngles(KorvaEngine.Vector3)));
    GameSounds_PlayTapSound(Checked(self->sounds), TV_METHOD(GameSounds::PlayTapSound()));
}

// Vector3 next = transform.position + transform.right * Time.deltaTime * speed;
// body.MovePosition(next);
TV_BODY(PlayerController_FixedUpdate)
{
    // The next position is worked out from the transform but handed to the rigid body, not written
    // to transform.position. The direction is read again on each call, so a tap handled in Update
    // takes effect at the next one. Once the trigger handler has set speed to zero, the step is
    // zero and the target is the current position.
    TV_METHOD_INIT(PlayerController_FixedUpdate);
    (void)method;
    const TarvicMethodInfo* times = TV_METHOD(KorvaEngine.Vector3::op_Multiply(KorvaEngine.Vector3, System.Single));
    KorvaEngine_Transform* transform = KorvaEngine_Component_get_transform(reinterpret_cast<KorvaEngine_Component*>(self),
                                                                           TV_METHOD(KorvaEngine.Component::get_transform()));
    const KorvaEngine_Vector3 position =
        KorvaEngine_Transform_get_position(Checked(transform), TV_METHOD(KorvaEngine.Transform::get_position()));
    const KorvaEngine_Vector3 right = KorvaEngine_Transform_get_right(transform, TV_METHOD(KorvaEngine.Transform::get_right()));
    // The direction is scaled by the elapsed time and then by speed, which makes speed a rate in
    // units per second. With right = (1, 0, 0), a delta of 0.02 and speed 3, the step is (0.06, 0,
    // 0).
    const KorvaEngine_Vector3 step = KorvaEngine_Vector3_op_Multiply(
        KorvaEngine_Vector3_op_Multiply(right, KorvaEngine_Time_get_deltaTime(TV_METHOD(KorvaEngine.Time::get_deltaTime())), times),
        self->speed, times);
    const KorvaEngine_Vector3 next = KorvaEngine_Vector3_op_Addition(
        position, step, TV_METHOD(KorvaEngine.Vector3::op_Addition(KorvaEngine.Vector3, KorvaEngine.Vector3)));
    // MovePosition takes a two-dimensional vector, so the sum passes through the implicit
    // conversion and its z value plays no part in the move.
    KorvaEngine_Rigidbody2D_MovePosition(
        Checked(self->body),
        KorvaEngine_Vector2_op_Implicit_Vector3(next, TV_METHOD(KorvaEngine.Vector2::op_Implicit(KorvaEngine.Vector3))),
        TV_METHOD(KorvaEngine.Rigidbody2D::MovePosition(KorvaEngine.Vector2)));
}

// if (other.tag == "Obstacle") { speed = 0f; sounds.PlayFailSound(); levelManager.LevelFailed(); }
// if (other.tag == "Pickup")
// {
//     other.gameObject.AddComponent<SpriteFader>();
//     if (levelManager.pickupsRemaining-- == 1)
//     { speed = 0f; sounds.PlayCompleteSound(); levelManager.LevelComplete(); }
//     else sounds.PlayPickupSound();
// }
TV_BODY(PlayerController_OnTriggerEnter2D)
{
    // The tag of the touched collider selects the outcome, and a tag other than the two tested has
    // no effect. Both endings zero speed first, then play their sound, then inform the
    // LevelManager, whose failed and completed flags settle which ending counts.
    TV_METHOD_INIT(PlayerController_OnTriggerEnter2D);
    (void)method;
    const TarvicMethodInfo* tag = TV_METHOD(KorvaEngine.Component::get_tag());
    const TarvicMethodInfo* equals = TV_METHOD(System.String::op_Equality(System.String, System.String));
    // other goes through Checked once here; the tag reads and the gameObject call below rely on
    // that and use the cast pointer directly.
    auto* collider = reinterpret_cast<KorvaEngine_Component*>(Checked(other));
    // This branch does not return. The tag is read a second time for the pickup test, which does
    // not match for an obstacle, and the method leaves there.
    if (System_String_op_Equality(KorvaEngine_Component_get_tag(collider, tag), TV_STR("Obstacle"), equals))
    {
        self->speed = 0.0f;
        GameSounds_PlayFailSound(Checked(self->sounds), TV_METHOD(GameSounds::PlayFailSound()));
        LevelManager_LevelFailed(Checked(self->levelManager), TV_METHOD(LevelManager::LevelFailed()));
    }
    if (!System_String_op_Equality(KorvaEngine_Component_get_tag(collider, tag), TV_STR("Pickup"), equals))
        return;
    // The pickup is not destroyed here but handed over to the new SpriteFader. That component
    // switches the collider off in its Start, fades and shrinks the sprite, and its coroutine
    // finally destroys the object.
    KorvaEngine_GameObject_AddComponent_Object_0(
        KorvaEngine_Component_get_gameObject(collider, TV_METHOD(KorvaEngine.Component::get_gameObject())),
        TV_METHOD(KorvaEngine.GameObject::AddComponent<SpriteFader>()));
    LevelManager* level = Checked(self->levelManager);
    // This is a post-decrement written out: the old value decides, while the new one is already
    // stored. With three pickups the old values are 3, 2 and 1, so the third one completes the
    // level. The test is for equality, so a counter that is already 0 goes to -1 without
    // completing anything. CountPickups must have run first.
    const int32_t before = level->pickupsRemaining;
    level->pickupsRemaining = before - 1;
    if (before == 1)
    {
        self->speed = 0.0f;
        GameSounds_PlayCompleteSound(Checked(self->sounds), TV_METHOD(GameSounds::PlayCompleteSound()));
        // The same field was passed through Checked as level above, so it is used here without a
        // second check.
        LevelManager_LevelComplete(self->levelManager, TV_METHOD(LevelManager::LevelComplete()));
        return;
    }
    // Reached for each pickup that leaves others to collect; the last one plays the completion
    // sound instead, because its branch returns.
    GameSounds_PlayPickupSound(Checked(self->sounds), TV_METHOD(GameSounds::PlayPickupSound()));
}

// ---- LevelManager ----------------------------------------------------------------------

// return SceneManager.GetActiveScene().name;
TV_BODY(LevelManager_ActiveSceneName)
{
    // There is no self here, so classes such as LevelTitle can call this with nothing but the
    // method info. The name serves as the key for progress tracking, as the scene to reload and as
    // the source of the level number, so renaming a scene affects all three.
    TV_METHOD_INIT(LevelManager_ActiveSceneName);
    (void)method;
    // The scene is a value type held in a local, and its name getter takes the address of that
    // local as its self. The result therefore has to be stored in a variable before the name can
    // be read.
    KorvaEngine_SceneManagement_Scene active =
        KorvaEngine_SceneManagement_SceneManager_GetActiveScene(TV_METHOD(KorvaEngine.SceneManagement.SceneManager::GetActiveScene()));
    return KorvaEngine_SceneManagement_Scene_get_name(&active, TV_METHOD(KorvaEngine.SceneManagement.Scene::get_name()));
}

// Application.targetFrameRate = 60;
TV_BODY(LevelManager_Awake)
{
    // The frame rate is a setting of the application, not of this component, which is why self
    // goes unused.
    TV_METHOD_INIT(LevelManager_Awake);
    (void)method;
    (void)self;
    KorvaEngine_Application_set_targetFrameRate(60, TV_METHOD(KorvaEngine.Application::set_targetFrameRate(System.Int32)));
}

// CountPickups();
// resultPanels = Object.FindObjectOfType<ResultPanels>();
TV_BODY(LevelManager_Start)
{
    // Pickups are counted once, when the level starts, and the player lowers the count from then
    // on; objects added later are not included. The panel lookup is not tested here, and
    // LevelFailed and LevelComplete pass its result through Checked when they need it.
    TV_METHOD_INIT(LevelManager_Start);
    (void)method;
    LevelManager_CountPickups(self, TV_METHOD(LevelManager::CountPickups()));
    self->resultPanels = reinterpret_cast<ResultPanels*>(
        KorvaEngine_Object_FindObjectOfType_Object_0(TV_METHOD(KorvaEngine.Object::FindObjectOfType<ResultPanels>())));
}

// pickupsRemaining = GameObject.FindGameObjectsWithTag("Pickup").Length;
TV_BODY(LevelManager_CountPickups)
{
    // The tag text must stay equal to the one compared in OnTriggerEnter2D, or the counter would
    // cover different objects from those that lower it. The count is assigned rather than added,
    // so calling this again starts afresh.
    TV_METHOD_INIT(LevelManager_CountPickups);
    (void)method;
    TarvicArray* pickups = KorvaEngine_GameObject_FindGameObjectsWithTag(
        TV_STR("Pickup"), TV_METHOD(KorvaEngine.GameObject::FindGameObjectsWithTag(System.String)));
    // An empty array gives a count of 0. The length is narrowed to the signed 32-bit type that the
    // trigger handler reads and decrements.
    self->pickupsRemaining = static_cast<int32_t>(tarvic::vm::Array::GetLength(Checked(pickups)));
}

// if (completed) return;
// GameProgress.instance.TrackLevelFailed(ActiveSceneName());
// resultPanels.OnLevelFailed();
// hud.SetActive(false);
// failed = true;
// Invoke("RestartLevel", 1f);
TV_BODY(LevelManager_LevelFailed)
{
    // Once LevelComplete has set completed, a later obstacle hit is ignored here. The failed flag
    // set further down does the same job in the other direction, so whichever ending comes first
    // wins.
    TV_METHOD_INIT(LevelManager_LevelFailed);
    (void)method;
    if (self->completed)
        return;
    // The progress object is read from the static fields at the time of the call rather than
    // cached, and the scene name is taken while the failed level is still the active scene.
    GameProgress_TrackLevelFailed(Checked(tarvic::codegen::StaticFieldsOf<GameProgress_StaticFields>(TV_CLASS(GameProgress))->instance),
                                  LevelManager_ActiveSceneName(TV_METHOD(LevelManager::ActiveSceneName())),
                                  TV_METHOD(GameProgress::TrackLevelFailed(System.String)));
    // The panel's shrink takes 0.8 seconds and the restart comes after 1 second, so the animation
    // has about 0.2 seconds to spare before the scene is reloaded.
    ResultPanels_OnLevelFailed(Checked(self->resultPanels), TV_METHOD(ResultPanels::OnLevelFailed()));
    KorvaEngine_GameObject_SetActive(Checked(self->hud), false, TV_METHOD(KorvaEngine.GameObject::SetActive(System.Boolean)));
    // failed is set before the restart is scheduled. A last pickup touched during the one-second
    // wait then cannot complete the level, because LevelComplete returns at its first test.
    self->failed = true;
    // RestartLevel is found by this text at run time. Renaming the method means changing the
    // string too, since the compiler sees no link between them.
    KorvaEngine_MonoBehaviour_Invoke(reinterpret_cast<KorvaEngine_MonoBehaviour*>(self), TV_STR("RestartLevel"), 1.0f,
                                     TV_METHOD(KorvaEngine.MonoBehaviour::Invoke(System.String, System.Single)));
}

// SceneManager.LoadScene(ActiveSceneName());
TV_BODY(LevelManager_RestartLevel)
{
    // Loading the active scene under its own name starts the same level over. This uses the plain
    // load, while NextLevel and BackToMenu use the asynchronous one.
    TV_METHOD_INIT(LevelManager_RestartLevel);
    (void)method;
    (void)self;
    KorvaEngine_SceneManagement_SceneManager_LoadScene_String(
        LevelManager_ActiveSceneName(TV_METHOD(LevelManager::ActiveSceneName())),
        TV_METHOD(KorvaEngine.SceneManagement.SceneManager::LoadScene(System.String)));
}

// if (failed) return;
// resultPanels.OnLevelCompleted();
// hud.SetActive(false);
// completed = true;
// GameProgress.instance.LevelCompleted(ActiveSceneName());
// if (achievementId != "") GameCenterManager.instance.ReportAchievement(achievementId);
// if (isLastLevel) { endObject.SetActive(true); return; }
// Invoke("NextLevel", 1.2f);
TV_BODY(LevelManager_LevelComplete)
{
    // The counterpart of LevelFailed, called by the player after the last pickup. A level that has
    // already failed returns at once and is left to its pending restart, so nothing is recorded
    // for it.
    TV_METHOD_INIT(LevelManager_LevelComplete);
    (void)method;
    if (self->failed)
        return;
    const TarvicMethodInfo* setActive = TV_METHOD(KorvaEngine.GameObject::SetActive(System.Boolean));
    ResultPanels_OnLevelCompleted(Checked(self->resultPanels), TV_METHOD(ResultPanels::OnLevelCompleted()));
    KorvaEngine_GameObject_SetActive(Checked(self->hud), false, setActive);
    // completed is set before the progress and achievement calls, so from this point LevelFailed
    // returns early, whatever those calls do.
    self->completed = true;
    GameProgress_LevelCompleted(Checked(tarvic::codegen::StaticFieldsOf<GameProgress_StaticFields>(TV_CLASS(GameProgress))->instance),
                                LevelManager_ActiveSceneName(TV_METHOD(LevelManager::ActiveSceneName())),
                                TV_METHOD(GameProgress::LevelCompleted(System.String)));
    if (System_String_op_Inequality(self->achievementId, TV_STR(""), TV_METHOD(System.String::op_Inequality(System.String, System.String))))
        GameCenterManager_ReportAchievement(
            Checked(tarvic::codegen::StaticFieldsOf<GameCenterManager_StaticFields>(TV_CLASS(GameCenterManager))->instance),
            self->achievementId, TV_METHOD(GameCenterManager::ReportAchievement(System.String)));
    // Progress and achievement have been handled by now, so the last level counts like the others.
    // It differs in what follows: endObject is shown and the return skips the Invoke, so no
    // further scene is requested.
    if (self->isLastLevel)
    {
        KorvaEngine_GameObject_SetActive(Checked(self->endObject), true, setActive);
        return;
    }
    // The 1.2 seconds leave room for the panel animation started above. As with RestartLevel, the
    // target is looked up by its name.
    KorvaEngine_MonoBehaviour_Invoke(reinterpret_cast<KorvaEngine_MonoBehaviour*>(self), TV_STR("NextLevel"), 1.2f,
                                     TV_METHOD(KorvaEngine.MonoBehaviour::Invoke(System.String, System.Single)));
}

// levelNumber = GameProgress.LevelNumber(ActiveSceneName());
// SceneManager.LoadSceneAsync("Level" + (levelNumber + 1));
TV_BODY(LevelManager_NextLevel)
{
    // The next scene's name is built from the number of the current one: if LevelNumber gives 4,
    // the scene requested is Level5. No zero is put in front, unlike the number shown by
    // LevelTitle, so scene names must be written without one.
    TV_METHOD_INIT(LevelManager_NextLevel);
    (void)method;
    self->levelNumber = GameProgress_LevelNumber(LevelManager_ActiveSceneName(TV_METHOD(LevelManager::ActiveSceneName())),
                                                 TV_METHOD(GameProgress::LevelNumber(System.String)));
    // The sum goes into a local so that levelNumber keeps the number of the current level. The
    // local is not const because ToString receives its address as self.
    int32_t next = self->levelNumber + 1;
    KorvaEngine_SceneManagement_SceneManager_LoadSceneAsync_String(
        System_String_Concat_String_String(TV_STR("Level"), System_Int32_ToString_0(&next, TV_METHOD(System.Int32::ToString())),
                                           TV_METHOD(System.String::Concat(System.String, System.String))),
        TV_METHOD(KorvaEngine.SceneManagement.SceneManager::LoadSceneAsync(System.String)));
}

// SceneManager.LoadSceneAsync("Menu");
// GameSounds.instance.PlayClickSound();
TV_BODY(LevelManager_BackToMenu)
{
    // The load is asynchronous, so the call returns and the click sound is still started from this
    // scene.
    TV_METHOD_INIT(LevelManager_BackToMenu);
    (void)method;
    (void)self;
    KorvaEngine_SceneManagement_SceneManager_LoadSceneAsync_String(
        TV_STR("Menu"), TV_METHOD(KorvaEngine.SceneManagement.SceneManager::LoadSceneAsync(System.String)));
    GameSounds_PlayClickSound(Checked(tarvic::codegen::StaticFieldsOf<GameSounds_StaticFields>(TV_CLASS(GameSounds))->instance),
                              TV_METHOD(GameSounds::PlayClickSound()));
}

// ---- ResultPanels ----------------------------------------------------------------------

// return Tweens.Scale(transform, new Vector3(x, y, z), seconds);
TV_BODY(ResultPanels_ScaleTo)
{
    // All panel animations of this class go through here. The values are a final scale, not a
    // factor, and they apply to this component's own transform; panel is a separate reference that
    // is switched on and off. The tween is returned so that callers can attach a completion
    // callback, and callers with nothing to wait for ignore it.
    TV_METHOD_INIT(ResultPanels_ScaleTo);
    (void)method;
    KorvaEngine_Vector3 end{};
    KorvaEngine_Vector3_ctor_Single_Single_Single(&end, x, y, z,
                                                  TV_METHOD(KorvaEngine.Vector3::.ctor(System.Single, System.Single, System.Single)));
    return TweenKit_Tweens_Scale(KorvaEngine_Component_get_transform(reinterpret_cast<KorvaEngine_Component*>(self),
                                                                     TV_METHOD(KorvaEngine.Component::get_transform())),
                                 end, seconds,
                                 TV_METHOD(TweenKit.Tweens::Scale(KorvaEngine.Transform, KorvaEngine.Vector3, System.Single)));
}

// Invoke("ShowHint", 0.4f);
TV_BODY(ResultPanels_Start)
{
    // The hint is delayed by 0.4 seconds and reached by name, so ShowHint must keep the name given
    // in the string.
    TV_METHOD_INIT(ResultPanels_Start);
    (void)method;
    KorvaEngine_MonoBehaviour_Invoke(reinterpret_cast<KorvaEngine_MonoBehaviour*>(self), TV_STR("ShowHint"), 0.4f,
                                     TV_METHOD(KorvaEngine.MonoBehaviour::Invoke(System.String, System.Single)));
}

// ScaleTo(0.25f, 0.25f, 1f, 0.7f).OnComplete(ActivatePanel);
TV_BODY(ResultPanels_ShowHint)
{
    // The panel stays as it is while the scale animates and is switched on by the callback.
    // Counted from Start, that is 0.4 seconds of waiting plus 0.7 of animation, about 1.1 seconds.
    TV_METHOD_INIT(ResultPanels_ShowHint);
    (void)method;
    TweenKit_Tween* tween = ResultPanels_ScaleTo(
        self, 0.25f, 0.25f, 1.0f, 0.7f, TV_METHOD(ResultPanels::ScaleTo(System.Single, System.Single, System.Single, System.Single)));
    // A delegate takes two steps: the object is allocated, then its constructor receives the
    // target and the method. The target is this component, so ActivatePanel runs with the same
    // self. The method info is cast to an integer because the constructor expects an IntPtr.
    auto* activate = reinterpret_cast<TweenKit_TweenCallback*>(tarvic::vm::Object::New(TV_CLASS(TweenKit.TweenCallback)));
    TweenKit_TweenCallback_ctor(activate, reinterpret_cast<System_Object*>(self),
                                reinterpret_cast<intptr_t>(TV_METHOD(ResultPanels::ActivatePanel())),
                                TV_METHOD(TweenKit.TweenCallback::.ctor(System.Object, System.IntPtr)));
    TweenKit_Tween_OnComplete(Checked(tween), activate, TV_METHOD(TweenKit.Tween::OnComplete(TweenKit.TweenCallback)));
}

// panel.SetActive(true);
TV_BODY(ResultPanels_ActivatePanel)
{
    // Of the methods in this class, this one alone switches the panel on; OnLevelFailed and
    // HidePanel switch it off.
    TV_METHOD_INIT(ResultPanels_ActivatePanel);
    (void)method;
    KorvaEngine_GameObject_SetActive(Checked(self->panel), true, TV_METHOD(KorvaEngine.GameObject::SetActive(System.Boolean)));
}

// panel.SetActive(false);
// ScaleTo(0f, 0f, 0f, 0.8f);
TV_BODY(ResultPanels_OnLevelFailed)
{
    // On failure the panel goes off first and the shrink follows at once. The success path works
    // the other way round and hides the panel from a callback after its first animation.
    TV_METHOD_INIT(ResultPanels_OnLevelFailed);
    (void)method;
    KorvaEngine_GameObject_SetActive(Checked(self->panel), false, TV_METHOD(KorvaEngine.GameObject::SetActive(System.Boolean)));
    ResultPanels_ScaleTo(self, 0.0f, 0.0f, 0.0f, 0.8f,
                         TV_METHOD(ResultPanels::ScaleTo(System.Single, System.Single, System.Single, System.Single)));
}

// ScaleTo(0.4f, 0.4f, 1f, 0.4f).OnComplete(HidePanel);
TV_BODY(ResultPanels_OnLevelCompleted)
{
    // The success animation has two parts. After the hint has settled at 0.25, this first part
    // swells x and y to 0.4, and its completion callback starts the second part in HidePanel.
    TV_METHOD_INIT(ResultPanels_OnLevelCompleted);
    (void)method;
    TweenKit_Tween* tween = ResultPanels_ScaleTo(
        self, 0.4f, 0.4f, 1.0f, 0.4f, TV_METHOD(ResultPanels::ScaleTo(System.Single, System.Single, System.Single, System.Single)));
    auto* hide = reinterpret_cast<TweenKit_TweenCallback*>(tarvic::vm::Object::New(TV_CLASS(TweenKit.TweenCallback)));
    TweenKit_TweenCallback_ctor(hide, reinterpret_cast<System_Object*>(self),
                                reinterpret_cast<intptr_t>(TV_METHOD(ResultPanels::HidePanel())),
                                TV_METHOD(TweenKit.TweenCallback::.ctor(System.Object, System.IntPtr)));
    TweenKit_Tween_OnComplete(Checked(tween), hide, TV_METHOD(TweenKit.Tween::OnComplete(TweenKit.TweenCallback)));
}

// panel.SetActive(false);
// ScaleTo(0f, 0f, 0f, 0.35f);
TV_BODY(ResultPanels_HidePanel)
{
    // The second part of the success animation. It adds 0.35 seconds to the 0.4 of the first, 0.75
    // in all, which fits within the 1.2 seconds that LevelComplete waits before loading the next
    // scene.
    TV_METHOD_INIT(ResultPanels_HidePanel);
    (void)method;
    KorvaEngine_GameObject_SetActive(Checked(self->panel), false, TV_METHOD(KorvaEngine.GameObject::SetActive(System.Boolean)));
    ResultPanels_ScaleTo(self, 0.0f, 0.0f, 0.0f, 0.35f,
                         TV_METHOD(ResultPanels::ScaleTo(System.Single, System.Single, System.Single, System.Single)));
}

// ---- SpriteFader -----------------------------------------------------------------------

// color = Color.white; duration = 0.8f;
TV_BODY(SpriteFader_ctor)
{
    // White is a starting value that Start replaces with the sprite's own colour. duration sets
    // the length of both the alpha fade and the scale tween, so changing it keeps the two in step.
    TV_METHOD_INIT(SpriteFader_ctor);
    (void)method;
    self->color = KorvaEngine_Color_get_white(TV_METHOD(KorvaEngine.Color::get_white()));
    self->duration = 0.8f;
    KorvaEngine_MonoBehaviour_ctor(reinterpret_cast<KorvaEngine_MonoBehaviour*>(self), TV_METHOD(KorvaEngine.MonoBehaviour::.ctor()));
}

// GetComponent<Collider2D>().enabled = false;
// renderer = GetComponent<SpriteRenderer>();
// color = renderer.color;
// StartCoroutine("FadeOut");
// Tweens.Scale(transform, new Vector3(0.5f, 0.5f, 1f), duration);
TV_BODY(SpriteFader_Start)
{
    // The order matters: renderer and color have to be filled before the coroutine is started,
    // because its first step already uses both.
    TV_METHOD_INIT(SpriteFader_Start);
    (void)method;
    auto* component = reinterpret_cast<KorvaEngine_Component*>(self);
    auto* collider = reinterpret_cast<KorvaEngine_Behaviour*>(
        KorvaEngine_Component_GetComponent_Object_0(component, TV_METHOD(KorvaEngine.Component::GetComponent<KorvaEngine.Collider2D>())));
    // Switching the collider off comes before the visual work, so the fading sprite no longer acts
    // as a pickup for the player.
    KorvaEngine_Behaviour_set_enabled(Checked(collider), false, TV_METHOD(KorvaEngine.Behaviour::set_enabled(System.Boolean)));
    self->renderer = reinterpret_cast<KorvaEngine_SpriteRenderer*>(KorvaEngine_Component_GetComponent_Object_0(
        component, TV_METHOD(KorvaEngine.Component::GetComponent<KorvaEngine.SpriteRenderer>())));
    // The sprite's own colour is kept as the base of the fade. The routine changes its alpha
    // alone, so the tint survives while the sprite disappears.
    self->color = KorvaEngine_SpriteRenderer_get_color(Checked(self->renderer), TV_METHOD(KorvaEngine.SpriteRenderer::get_color()));
    // The coroutine is started by name, which ties this string to the FadeOut method.
    KorvaEngine_MonoBehaviour_StartCoroutine_String(reinterpret_cast<KorvaEngine_MonoBehaviour*>(self), TV_STR("FadeOut"),
                                                    TV_METHOD(KorvaEngine.MonoBehaviour::StartCoroutine(System.String)));
    // x and y shrink to 0.5 while z is set to 1. These are final scales, so a sprite scaled 1 ends
    // at half size, and one already at 0.5 does not shrink.
    KorvaEngine_Vector3 half{};
    KorvaEngine_Vector3_ctor_Single_Single_Single(&half, 0.5f, 0.5f, 1.0f,
                                                  TV_METHOD(KorvaEngine.Vector3::.ctor(System.Single, System.Single, System.Single)));
    TweenKit_Tweens_Scale(KorvaEngine_Component_get_transform(component, TV_METHOD(KorvaEngine.Component::get_transform())), half,
                          self->duration, TV_METHOD(TweenKit.Tweens::Scale(KorvaEngine.Transform, KorvaEngine.Vector3, System.Single)));
}

// FadeOutRoutine routine = new FadeOutRoutine(0); routine.m_This = this; return routine;
TV_BODY(SpriteFader_FadeOut)
{
    // Calling this fades nothing yet. It creates the iterator in its initial state, and the work
    // begins with the first MoveNext.
    TV_METHOD_INIT(SpriteFader_FadeOut);
    (void)method;
    auto* routine = reinterpret_cast<SpriteFader_FadeOutRoutine*>(tarvic::vm::Object::New(TV_CLASS(SpriteFader + FadeOutRoutine)));
    SpriteFader_FadeOutRoutine_ctor(routine, 0, TV_METHOD(SpriteFader + FadeOutRoutine::.ctor(System.Int32)));
    // The owner is stored after construction because the constructor accepts the state alone.
    // MoveNext reaches the renderer, colour and duration through this pointer, so it must be set
    // before the iterator is first advanced.
    routine->m_This = self;
    return reinterpret_cast<System_Object*>(routine);
}

// Stores the state that drives MoveNext: 0 means not started, 1 means paused at the yield, and -1
// means running, finished or disposed.
TV_BODY(SpriteFader_FadeOutRoutine_ctor)
{
    TV_METHOD_INIT(SpriteFader_FadeOutRoutine_ctor);
    (void)method;
    System_Object_ctor(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::.ctor()));
    self->m_State = state;
}

// The lowered loop of
//     float alpha = 1f; float startTime = Time.time;
//     while (alpha > 0f)
//     {
//         alpha = Mathf.Lerp(1f, 0f, (Time.time - startTime) / duration);
//         color.a = alpha; renderer.color = color;
//         yield return null;
//     }
//     Destroy(gameObject);
TV_BODY(SpriteFader_FadeOutRoutine_MoveNext)
{
    // One call performs one pass of the loop. True means paused with more to come, false means the
    // end. alpha and startTime are fields rather than locals because their values must survive
    // from one call to the next.
    TV_METHOD_INIT(SpriteFader_FadeOutRoutine_MoveNext);
    (void)method;
    const TarvicMethodInfo* time = TV_METHOD(KorvaEngine.Time::get_time());
    switch (self->m_State)
    {
    case 0:
        // The state is -1 while the body runs. If the body ends or is left early, the next call
        // lands in the default case and returns false instead of repeating work.
        self->m_State = -1;
        self->alpha = 1.0f;
        // The clock starts at the first step, not when the iterator was created, so the fade
        // begins at zero elapsed time and full alpha.
        self->startTime = KorvaEngine_Time_get_time(time);
        break;
    case 1:
        self->m_State = -1;
        break;
    default:
        return false;
    }
    SpriteFader* fader = self->m_This;
    // The test uses the alpha of the previous pass. The pass that computes 0 still applies it to
    // the sprite and yields; the object is destroyed one call later.
    if (self->alpha > 0.0f)
    {
        // Alpha follows elapsed time, not the number of frames. With a duration of 0.8 and 0.2
        // seconds gone, the ratio is 0.25 and alpha is 0.75; at 0.8 seconds the ratio is 1 and
        // alpha reaches 0, which ends the loop.
        self->alpha = KorvaEngine_Mathf_Lerp(1.0f, 0.0f, (KorvaEngine_Time_get_time(time) - self->startTime) / Checked(fader)->duration,
                                             TV_METHOD(KorvaEngine.Mathf::Lerp(System.Single, System.Single, System.Single)));
        fader->color.a = self->alpha;
        KorvaEngine_SpriteRenderer_set_color(Checked(fader->renderer), fader->color,
                                             TV_METHOD(KorvaEngine.SpriteRenderer::set_color(KorvaEngine.Color)));
        // This is the lowered yield: an empty current value, and state 1 so that the next call
        // resumes at the loop test without resetting alpha or the start time.
        self->m_Current = nullptr;
        self->m_State = 1;
        return true;
    }
    // The whole game object goes, not just the fader component. The state is still -1 here, so a
    // further call would return false without a second Destroy.
    KorvaEngine_Object_Destroy_Object(
        reinterpret_cast<KorvaEngine_Object*>(KorvaEngine_Component_get_gameObject(reinterpret_cast<KorvaEngine_Component*>(Checked(fader)),
                                                                                   TV_METHOD(KorvaEngine.Component::get_gameObject()))),
        TV_METHOD(KorvaEngine.Object::Destroy(KorvaEngine.Object)));
    return false;
}

// MoveNext stores nothing but null in this field, so the value carries no information for the
// caller beyond the pause itself.
TV_BODY(SpriteFader_FadeOutRoutine_get_Current)
{
    (void)method;
    return self->m_Current;
}

// throw new NotSupportedException();
TV_BODY(SpriteFader_FadeOutRoutine_Reset)
{
    // The iterator cannot be rewound; another fade needs a new object from FadeOut.
    TV_METHOD_INIT(SpriteFader_FadeOutRoutine_Reset);
    (void)method;
    (void)self;
    tarvic::vm::Exception::Raise(tarvic::vm::Exception::GetNotSupportedException(""));
}

// m_State = -1;
TV_BODY(SpriteFader_FadeOutRoutine_Dispose)
{
    (void)method;
    // Ends the iteration even when it is paused at the yield: a later MoveNext takes the default
    // case, so the game object is not destroyed by this routine.
    self->m_State = -1;
}

// ---- LevelTitle ------------------------------------------------------------------------

// levelNumber = GameProgress.LevelNumber(LevelManager.ActiveSceneName());
// transform.localScale = new Vector3(0f, 1f, 1f);
// text.text = (levelNumber < 10 ? "0" : "") + levelNumber;
// Invoke("Show", 0.4f);
TV_BODY(LevelTitle_Start)
{
    // The title starts folded to zero width, and Show and Hide follow by timer. From here it takes
    // 0.4 seconds until Show, 1 more until Hide and 0.6 for the closing tween, so Deactivate comes
    // after about 2 seconds.
    TV_METHOD_INIT(LevelTitle_Start);
    (void)method;
    self->levelNumber = GameProgress_LevelNumber(LevelManager_ActiveSceneName(TV_METHOD(LevelManager::ActiveSceneName())),
                                                 TV_METHOD(GameProgress::LevelNumber(System.String)));
    KorvaEngine_Vector3 folded{};
    // x alone is zero; y and z are already at full size. That is why Show and Hide can work with a
    // tween of the x scale alone.
    KorvaEngine_Vector3_ctor_Single_Single_Single(&folded, 0.0f, 1.0f, 1.0f,
                                                  TV_METHOD(KorvaEngine.Vector3::.ctor(System.Single, System.Single, System.Single)));
    KorvaEngine_Transform_set_localScale(KorvaEngine_Component_get_transform(reinterpret_cast<KorvaEngine_Component*>(self),
                                                                             TV_METHOD(KorvaEngine.Component::get_transform())),
                                         folded, TV_METHOD(KorvaEngine.Transform::set_localScale(KorvaEngine.Vector3)));
    System_String* digits = System_Int32_ToString_0(&self->levelNumber, TV_METHOD(System.Int32::ToString()));
    // Numbers below ten get a zero in front, so level 7 is shown as 07. The padding affects the
    // displayed text and leaves levelNumber alone.
    System_String* shown = System_String_Concat_String_String(self->levelNumber < 10 ? TV_STR("0") : TV_STR(""), digits,
                                                              TV_METHOD(System.String::Concat(System.String, System.String)));
    KorvaEngine_UI_Text_set_text(Checked(self->text), shown, TV_METHOD(KorvaEngine.UI.Text::set_text(System.String)));
    KorvaEngine_MonoBehaviour_Invoke(reinterpret_cast<KorvaEngine_MonoBehaviour*>(self), TV_STR("Show"), 0.4f,
                                     TV_METHOD(KorvaEngine.MonoBehaviour::Invoke(System.String, System.Single)));
}

// GameSounds.instance.PlayMusic();
// Tweens.ScaleX(transform, 1f, 0.5f);
// Invoke("Hide", 1f);
TV_BODY(LevelTitle_Show)
{
    // The music starts together with the unfolding. The tween takes 0.5 of the 1 second before
    // Hide, so the title stands at full width for about half a second.
    TV_METHOD_INIT(LevelTitle_Show);
    (void)method;
    GameSounds_PlayMusic(Checked(tarvic::codegen::StaticFieldsOf<GameSounds_StaticFields>(TV_CLASS(GameSounds))->instance),
                         TV_METHOD(GameSounds::PlayMusic()));
    TweenKit_Tweens_ScaleX(KorvaEngine_Component_get_transform(reinterpret_cast<KorvaEngine_Component*>(self),
                                                               TV_METHOD(KorvaEngine.Component::get_transform())),
                           1.0f, 0.5f, TV_METHOD(TweenKit.Tweens::ScaleX(KorvaEngine.Transform, System.Single, System.Single)));
    KorvaEngine_MonoBehaviour_Invoke(reinterpret_cast<KorvaEngine_MonoBehaviour*>(self), TV_STR("Hide"), 1.0f,
                                     TV_METHOD(KorvaEngine.MonoBehaviour::Invoke(System.String, System.Single)));
}

// extraObject.SetActive(true);
// Tweens.ScaleX(transform, 0f, 0.6f).OnComplete(Deactivate);
TV_BODY(LevelTitle_Hide)
{
    // extraObject is switched on when the title begins to fold, not when it is gone, so both are
    // present during the 0.6 seconds of the tween.
    TV_METHOD_INIT(LevelTitle_Hide);
    (void)method;
    KorvaEngine_GameObject_SetActive(Checked(self->extraObject), true, TV_METHOD(KorvaEngine.GameObject::SetActive(System.Boolean)));
    TweenKit_Tween* tween =
        TweenKit_Tweens_ScaleX(KorvaEngine_Component_get_transform(reinterpret_cast<KorvaEngine_Component*>(self),
                                                                   TV_METHOD(KorvaEngine.Component::get_transform())),
                               0.0f, 0.6f, TV_METHOD(TweenKit.Tweens::ScaleX(KorvaEngine.Transform, System.Single, System.Single)));
    // The callback is bound to this component and attached to the closing tween, so the title is
    // switched off after it has folded completely rather than in the middle of the movement.
    auto* deactivate = reinterpret_cast<TweenKit_TweenCallback*>(tarvic::vm::Object::New(TV_CLASS(TweenKit.TweenCallback)));
    TweenKit_TweenCallback_ctor(deactivate, reinterpret_cast<System_Object*>(self),
                                reinterpret_cast<intptr_t>(TV_METHOD(LevelTitle::Deactivate())),
                                TV_METHOD(TweenKit.TweenCallback::.ctor(System.Object, System.IntPtr)));
    TweenKit_Tween_OnComplete(Checked(tween), deactivate, TV_METHOD(TweenKit.Tween::OnComplete(TweenKit.TweenCallback)));
}

// gameObject.SetActive(false);
TV_BODY(LevelTitle_Deactivate)
{
    // This switches off the game object that carries the component, which makes it the last step
    // of the title's run. It depends on the tween started in Hide reaching its end.
    TV_METHOD_INIT(LevelTitle_Deactivate);
    (void)method;
    KorvaEngine_GameObject_SetActive(KorvaEngine_Component_get_gameObject(reinterpret_cast<KorvaEngine_Component*>(self),
                                                                          TV_METHOD(KorvaEngine.Component::get_gameObject())),
                                     false, TV_METHOD(KorvaEngine.GameObject::SetActive(System.Boolean)));
}
