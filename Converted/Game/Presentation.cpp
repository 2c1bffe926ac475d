// Bodies of the presentation components, written as converted code calls its callees.

#include "Converted/Game/GameSupport.h"
#include "libtarvic/include/vm/Object.h"
#include "tarvic-program.h"

using game_code::Checked;

// ---- CameraFit -------------------------------------------------------------------------

// alignBottom = true;
TV_BODY(CameraFit_ctor)
{
    // Alignment is on unless the flag is changed after construction. designWidth, designHeight and
    // camera are read by the methods below but assigned by none of them, so they must be set
    // before Awake runs.
    TV_METHOD_INIT(CameraFit_ctor);
    (void)method;
    self->alignBottom = true;
    KorvaEngine_MonoBehaviour_ctor(reinterpret_cast<KorvaEngine_MonoBehaviour*>(self), TV_METHOD(KorvaEngine.MonoBehaviour::.ctor()));
}

// cachedTransform = transform;
// FitToScreen();
TV_BODY(CameraFit_Awake)
{
    // The transform has to be stored before the fit starts, because FitToScreen goes on to
    // AlignBottom, which reads and moves cachedTransform.
    TV_METHOD_INIT(CameraFit_Awake);
    (void)method;
    self->cachedTransform = KorvaEngine_Component_get_transform(reinterpret_cast<KorvaEngine_Component*>(self),
                                                                TV_METHOD(KorvaEngine.Component::get_transform()));
    CameraFit_FitToScreen(self, TV_METHOD(CameraFit::FitToScreen()));
}

// camera.orthographicSize = designWidth / Screen.width * Screen.height * 0.5f;
// AlignBottom();
TV_BODY(CameraFit_FitToScreen)
{
    // Chooses the camera size so that designWidth fills the width of the screen whatever its
    // shape. An orthographic size is half the visible height, hence the factor 0.5. With a
    // designWidth of 10 on a 1080 by 1920 screen, the visible height is 10 / 1080 * 1920 = 17.78
    // and the size is 8.89. OrientationLayout calls this again through RefitCamera.
    TV_METHOD_INIT(CameraFit_FitToScreen);
    (void)method;
    const float width = static_cast<float>(KorvaEngine_Screen_get_width(TV_METHOD(KorvaEngine.Screen::get_width())));
    const float height = static_cast<float>(KorvaEngine_Screen_get_height(TV_METHOD(KorvaEngine.Screen::get_height())));
    const float size = self->designWidth / width * height * 0.5f;
    KorvaEngine_Camera_set_orthographicSize(Checked(self->camera), size,
                                            TV_METHOD(KorvaEngine.Camera::set_orthographicSize(System.Single)));
    // This must come after the size has been set, since AlignBottom reads the new value back from
    // the camera.
    CameraFit_AlignBottom(self, TV_METHOD(CameraFit::AlignBottom()));
}

// offset = designHeight * 0.5f - camera.orthographicSize;
// targetPosition = cachedTransform.position - Vector3.up * offset;
// if (alignBottom) cachedTransform.position = targetPosition;
TV_BODY(CameraFit_AlignBottom)
{
    // The offset is half the design height minus half the visible height. For a design height of
    // 20 and a size of 8.89 it is 1.11, so a transform at y 0 moves to -1.11 and the lower edge of
    // the view lies at -10, as in the design. A size of 12 gives -2, which moves the transform up
    // to 2 and again puts the edge at -10.
    TV_METHOD_INIT(CameraFit_AlignBottom);
    (void)method;
    self->offset = self->designHeight * 0.5f -
                   KorvaEngine_Camera_get_orthographicSize(Checked(self->camera), TV_METHOD(KorvaEngine.Camera::get_orthographicSize()));
    const KorvaEngine_Vector3 shift =
        KorvaEngine_Vector3_op_Multiply(KorvaEngine_Vector3_get_up(TV_METHOD(KorvaEngine.Vector3::get_up())), self->offset,
                                        TV_METHOD(KorvaEngine.Vector3::op_Multiply(KorvaEngine.Vector3, System.Single)));
    self->targetPosition = KorvaEngine_Vector3_op_Subtraction(
        KorvaEngine_Transform_get_position(Checked(self->cachedTransform), TV_METHOD(KorvaEngine.Transform::get_position())), shift,
        TV_METHOD(KorvaEngine.Vector3::op_Subtraction(KorvaEngine.Vector3, KorvaEngine.Vector3)));
    // offset and targetPosition are stored in either case; the flag decides just whether the
    // transform is moved there.
    if (self->alignBottom)
        KorvaEngine_Transform_set_position(self->cachedTransform, self->targetPosition,
                                           TV_METHOD(KorvaEngine.Transform::set_position(KorvaEngine.Vector3)));
}

// ---- OrientationLayout and OrientationToggle ---------------------------------------------

// fit = Object.FindObjectOfType<CameraFit>();
// if (!switchSets) return;
// switch (Screen.orientation)
// {
// case ScreenOrientation.LandscapeLeft: landscapeSet.SetActive(true); portraitSet.SetActive(false); break;
// case ScreenOrientation.Portrait: landscapeSet.SetActive(false); portraitSet.SetActive(true); break;
// }
TV_BODY(OrientationLayout_Start)
{
    // The camera fit is looked up even when the sets are not switched, because RefitCamera depends
    // on it.
    TV_METHOD_INIT(OrientationLayout_Start);
    (void)method;
    self->fit = reinterpret_cast<CameraFit*>(
        KorvaEngine_Object_FindObjectOfType_Object_0(TV_METHOD(KorvaEngine.Object::FindObjectOfType<CameraFit>())));
    if (!self->switchSets)
        return;
    const int32_t orientation = KorvaEngine_Screen_get_orientation(TV_METHOD(KorvaEngine.Screen::get_orientation()));
    // Orientations other than these two leave both sets untouched. Without this return both
    // comparisons below would be false and both sets would be switched off.
    if (orientation != 3 && orientation != 1)
        return;
    const TarvicMethodInfo* setActive = TV_METHOD(KorvaEngine.GameObject::SetActive(System.Boolean));
    // Past the test above exactly one comparison holds, so one set goes on and the other off: 3
    // selects the landscape set and 1 the portrait set.
    KorvaEngine_GameObject_SetActive(Checked(self->landscapeSet), orientation == 3, setActive);
    KorvaEngine_GameObject_SetActive(Checked(self->portraitSet), orientation == 1, setActive);
}

// if (fit != null) fit.FitToScreen();
TV_BODY(OrientationLayout_RefitCamera)
{
    // fit may be null if Start has not run or found no CameraFit, and the call is then skipped.
    // The comparison goes through the engine's own operator, as fit != null does in C#, and not
    // through a plain pointer test.
    TV_METHOD_INIT(OrientationLayout_RefitCamera);
    (void)method;
    if (KorvaEngine_Object_op_Inequality(reinterpret_cast<KorvaEngine_Object*>(self->fit), nullptr,
                                         TV_METHOD(KorvaEngine.Object::op_Inequality(KorvaEngine.Object, KorvaEngine.Object))))
        CameraFit_FitToScreen(self->fit, TV_METHOD(CameraFit::FitToScreen()));
}

// GameSounds.instance.PlayClickSound();
// GameCenterManager.instance.ShowAchievements();
TV_BODY(OrientationLayout_OnGameCenterButton)
{
    // Both managers are read from their static fields when the button is pressed, so this handler
    // does not depend on Start or on any field of the component.
    TV_METHOD_INIT(OrientationLayout_OnGameCenterButton);
    (void)method;
    (void)self;
    GameSounds_PlayClickSound(Checked(tarvic::codegen::StaticFieldsOf<GameSounds_StaticFields>(TV_CLASS(GameSounds))->instance),
                              TV_METHOD(GameSounds::PlayClickSound()));
    GameCenterManager_ShowAchievements(
        Checked(tarvic::codegen::StaticFieldsOf<GameCenterManager_StaticFields>(TV_CLASS(GameCenterManager))->instance),
        TV_METHOD(GameCenterManager::ShowAchievements()));
}

// GameSounds.instance.PlayClickSound();
// switch (Screen.orientation)
// {
// case ScreenOrientation.LandscapeLeft: Screen.orientation = ScreenOrientation.Portrait; break;
// case ScreenOrientation.Portrait: Screen.orientation = ScreenOrientation.LandscapeLeft; break;
// }
TV_BODY(OrientationToggle_Toggle)
{
    // Swaps between the two handled orientations, 3 to 1 and 1 to 3. In another orientation the
    // click is heard but nothing turns.
    TV_METHOD_INIT(OrientationToggle_Toggle);
    (void)method;
    (void)self;
    GameSounds_PlayClickSound(Checked(tarvic::codegen::StaticFieldsOf<GameSounds_StaticFields>(TV_CLASS(GameSounds))->instance),
                              TV_METHOD(GameSounds::PlayClickSound()));
    // The orientation is read once and both branches use that value. Reading it again after the
    // first setter, or dropping the else, could turn the screen straight back.
    const int32_t orientation = KorvaEngine_Screen_get_orientation(TV_METHOD(KorvaEngine.Screen::get_orientation()));
    const TarvicMethodInfo* turn = TV_METHOD(KorvaEngine.Screen::set_orientation(KorvaEngine.ScreenOrientation));
    if (orientation == 3)
        KorvaEngine_Screen_set_orientation(1, turn);
    else if (orientation == 1)
        KorvaEngine_Screen_set_orientation(3, turn);
}

// ---- TargetFollower and FloatingMotion ---------------------------------------------------

// transform.position = target.position;
// transform.eulerAngles = target.eulerAngles;
TV_BODY(TargetFollower_Update)
{
    // The follower copies position and rotation outright, with no offset or smoothing, and keeps
    // its own scale. target is read on each call, so assigning another one takes effect at the
    // next Update.
    TV_METHOD_INIT(TargetFollower_Update);
    (void)method;
    KorvaEngine_Transform* own = KorvaEngine_Component_get_transform(reinterpret_cast<KorvaEngine_Component*>(self),
                                                                     TV_METHOD(KorvaEngine.Component::get_transform()));
    KorvaEngine_Transform_set_position(
        own, KorvaEngine_Transform_get_position(Checked(self->target), TV_METHOD(KorvaEngine.Transform::get_position())),
        TV_METHOD(KorvaEngine.Transform::set_position(KorvaEngine.Vector3)));
    KorvaEngine_Transform_set_eulerAngles(
        own, KorvaEngine_Transform_get_eulerAngles(Checked(self->target), TV_METHOD(KorvaEngine.Transform::get_eulerAngles())),
        TV_METHOD(KorvaEngine.Transform::set_eulerAngles(KorvaEngine.Vector3)));
}

// Tweens.Init(false, true, 2);
// Tweens.Move(first, new Vector3(-2f, 2f, 0f), 1f).SetRelative(true).SetLoops(-1, LoopType.Yoyo);
// Tweens.To(GetSecondPosition, SetSecondPosition, new Vector3(-2f, 2f, 0f), 1f).SetRelative(true).SetLoops(-1, LoopType.Yoyo);
TV_BODY(FloatingMotion_Start)
{
    // Sets two objects drifting in the same way by two routes: first is animated as a transform,
    // second through a pair of delegates that read and write its position.
    TV_METHOD_INIT(FloatingMotion_Start);
    (void)method;
    // Each option is a nullable value, so zero-initialising it is not enough; its constructor has
    // to run to mark it as holding a value. Init comes before the first tween is created, so that
    // the options are in place for the tweens below.
    System_Nullable_System_Boolean recycle{};
    System_Nullable_System_Boolean_ctor(&recycle, false, TV_METHOD(System.Nullable<System.Boolean>::.ctor(System.Boolean)));
    System_Nullable_System_Boolean safe{};
    System_Nullable_System_Boolean_ctor(&safe, true, TV_METHOD(System.Nullable<System.Boolean>::.ctor(System.Boolean)));
    System_Nullable_System_Int32 logBehaviour{};
    System_Nullable_System_Int32_ctor(&logBehaviour, 2, TV_METHOD(System.Nullable<System.Int32>::.ctor(System.Int32)));
    TweenKit_Tweens_Init(
        recycle, safe, logBehaviour,
        TV_METHOD(TweenKit.Tweens::Init(System.Nullable<System.Boolean>, System.Nullable<System.Boolean>, System.Nullable<System.Int32>)));

    const TarvicMethodInfo* relative = TV_METHOD(TweenKit.Tween::SetRelative(System.Boolean));
    const TarvicMethodInfo* loops = TV_METHOD(TweenKit.Tween::SetLoops(System.Int32, TweenKit.LoopType));
    // drift is a displacement, not a destination, because both tweens are made relative. An object
    // at (1, 1, 0) moves to (-1, 3, 0) and back. The same vector serves both tweens.
    KorvaEngine_Vector3 drift{};
    KorvaEngine_Vector3_ctor_Single_Single_Single(&drift, -2.0f, 2.0f, 0.0f,
                                                  TV_METHOD(KorvaEngine.Vector3::.ctor(System.Single, System.Single, System.Single)));
    TweenKit_Tween* move = TweenKit_Tweens_Move(
        self->first, drift, 1.0f, TV_METHOD(TweenKit.Tweens::Move(KorvaEngine.Transform, KorvaEngine.Vector3, System.Single)));
    // SetRelative returns the tween, which allows SetLoops to be chained on it. A loop count of -1
    // repeats without end, and loop type 1 is Yoyo, so the object returns along its path instead
    // of jumping to the start. One second is spent in each direction.
    TweenKit_Tween_SetLoops(TweenKit_Tween_SetRelative(Checked(move), true, relative), -1, 1, loops);

    // Both delegates are bound to this component, not to the transform. They look up self->second
    // whenever they are called, so the field must remain set for as long as the tween runs.
    auto* getter = reinterpret_cast<TweenKit_Vector3Getter*>(tarvic::vm::Object::New(TV_CLASS(TweenKit.Vector3Getter)));
    TweenKit_Vector3Getter_ctor(getter, reinterpret_cast<System_Object*>(self),
                                reinterpret_cast<intptr_t>(TV_METHOD(FloatingMotion::GetSecondPosition())),
                                TV_METHOD(TweenKit.Vector3Getter::.ctor(System.Object, System.IntPtr)));
    auto* setter = reinterpret_cast<TweenKit_Vector3Setter*>(tarvic::vm::Object::New(TV_CLASS(TweenKit.Vector3Setter)));
    TweenKit_Vector3Setter_ctor(setter, reinterpret_cast<System_Object*>(self),
                                reinterpret_cast<intptr_t>(TV_METHOD(FloatingMotion::SetSecondPosition(KorvaEngine.Vector3))),
                                TV_METHOD(TweenKit.Vector3Setter::.ctor(System.Object, System.IntPtr)));
    // This tween knows nothing of transforms: it gets its starting value from the getter and hands
    // each new position to the setter. The argument order is getter, then setter.
    TweenKit_Tween* carried = TweenKit_Tweens_To(
        getter, setter, drift, 1.0f,
        TV_METHOD(TweenKit.Tweens::To(TweenKit.Vector3Getter, TweenKit.Vector3Setter, KorvaEngine.Vector3, System.Single)));
    TweenKit_Tween_SetLoops(TweenKit_Tween_SetRelative(Checked(carried), true, relative), -1, 1, loops);
}

// return second.position;
TV_BODY(FloatingMotion_GetSecondPosition)
{
    // The signature has to match the getter delegate built in Start: no argument and a vector
    // returned by value.
    TV_METHOD_INIT(FloatingMotion_GetSecondPosition);
    (void)method;
    return KorvaEngine_Transform_get_position(Checked(self->second), TV_METHOD(KorvaEngine.Transform::get_position()));
}

// second.position = value;
TV_BODY(FloatingMotion_SetSecondPosition)
{
    // Called with each new position of the second tween, so it should stay cheap.
    TV_METHOD_INIT(FloatingMotion_SetSecondPosition);
    (void)method;
    KorvaEngine_Transform_set_position(Checked(self->second), value, TV_METHOD(KorvaEngine.Transform::set_position(KorvaEngine.Vector3)));
}

// ---- PopInEffect, Rotator, Pulse and LogoSequence ------------------------------------------

// initialScaleX = transform.localScale.x;
// transform.localScale = Vector3.zero;
// ScaleIn();
TV_BODY(PopInEffect_Start)
{
    // The width must be remembered before the scale is cleared. In the opposite order
    // initialScaleX would be 0 and ScaleIn would animate towards an invisible object.
    TV_METHOD_INIT(PopInEffect_Start);
    (void)method;
    KorvaEngine_Transform* transform = KorvaEngine_Component_get_transform(reinterpret_cast<KorvaEngine_Component*>(self),
                                                                           TV_METHOD(KorvaEngine.Component::get_transform()));
    self->initialScaleX = KorvaEngine_Transform_get_localScale(transform, TV_METHOD(KorvaEngine.Transform::get_localScale())).x;
    KorvaEngine_Transform_set_localScale(transform, KorvaEngine_Vector3_get_zero(TV_METHOD(KorvaEngine.Vector3::get_zero())),
                                         TV_METHOD(KorvaEngine.Transform::set_localScale(KorvaEngine.Vector3)));
    PopInEffect_ScaleIn(self, TV_METHOD(PopInEffect::ScaleIn()));
}

// Tweens.Scale(transform, new Vector3(initialScaleX, initialScaleX, 1f), 0.6f);
TV_BODY(PopInEffect_ScaleIn)
{
    // x alone was saved, so the same value is used for y, and z ends at 1. An object scaled 2 in x
    // grows to (2, 2, 1) in 0.6 seconds.
    TV_METHOD_INIT(PopInEffect_ScaleIn);
    (void)method;
    KorvaEngine_Vector3 end{};
    KorvaEngine_Vector3_ctor_Single_Single_Single(&end, self->initialScaleX, self->initialScaleX, 1.0f,
                                                  TV_METHOD(KorvaEngine.Vector3::.ctor(System.Single, System.Single, System.Single)));
    TweenKit_Tweens_Scale(KorvaEngine_Component_get_transform(reinterpret_cast<KorvaEngine_Component*>(self),
                                                              TV_METHOD(KorvaEngine.Component::get_transform())),
                          end, 0.6f, TV_METHOD(TweenKit.Tweens::Scale(KorvaEngine.Transform, KorvaEngine.Vector3, System.Single)));
}

// angle = transform.eulerAngles.z;
// Invoke("Step", 2f);
TV_BODY(Rotator_Start)
{
    // The first angle comes from the transform, so the turning continues from the rotation the
    // object was placed with. After that Step works from the field and does not read the transform
    // back, which keeps rounding in the animated rotation out of the sum.
    TV_METHOD_INIT(Rotator_Start);
    (void)method;
    self->angle =
        KorvaEngine_Transform_get_eulerAngles(KorvaEngine_Component_get_transform(reinterpret_cast<KorvaEngine_Component*>(self),
                                                                                  TV_METHOD(KorvaEngine.Component::get_transform())),
                                              TV_METHOD(KorvaEngine.Transform::get_eulerAngles()))
            .z;
    KorvaEngine_MonoBehaviour_Invoke(reinterpret_cast<KorvaEngine_MonoBehaviour*>(self), TV_STR("Step"), 2.0f,
                                     TV_METHOD(KorvaEngine.MonoBehaviour::Invoke(System.String, System.Single)));
}

// float a = angle + (positiveTurn ? 90f : -90f);
// if (a >= 360f) a -= 360f;
// if (a == 0f) a = 360f;
// angle = a;
// Tweens.Rotate(transform, new Vector3(0f, 0f, angle), 0.5f, RotateMode.Fast);
// Invoke("Step", 3.5f);
TV_BODY(Rotator_Step)
{
    // Step schedules itself again at its end, so the turning goes on by itself. Each turn takes
    // 0.5 of the 3.5 seconds, leaving 3 seconds of rest.
    TV_METHOD_INIT(Rotator_Step);
    (void)method;
    float a = self->angle + (self->positiveTurn ? 90.0f : -90.0f);
    // The order of the two tests matters. 270 + 90 gives 360, which becomes 0 here and 360 again
    // below; 360 + 90 gives 450, which becomes 90. Turning the other way, 90 - 90 gives 0, stored
    // as 360, and the next step goes to 270. A full turn is thus kept as 360 and not as 0.
    if (a >= 360.0f)
        a -= 360.0f;
    if (a == 0.0f)
        a = 360.0f;
    // The target angle is stored before the tween has run, so the field is ahead of the visible
    // rotation for half a second.
    self->angle = a;
    KorvaEngine_Vector3 end{};
    KorvaEngine_Vector3_ctor_Single_Single_Single(&end, 0.0f, 0.0f, self->angle,
                                                  TV_METHOD(KorvaEngine.Vector3::.ctor(System.Single, System.Single, System.Single)));
    // The end rotation is the absolute angle worked out above, with x and y at zero. The mode
    // argument 0 stands for Fast.
    TweenKit_Tweens_Rotate(
        KorvaEngine_Component_get_transform(reinterpret_cast<KorvaEngine_Component*>(self),
                                            TV_METHOD(KorvaEngine.Component::get_transform())),
        end, 0.5f, 0, TV_METHOD(TweenKit.Tweens::Rotate(KorvaEngine.Transform, KorvaEngine.Vector3, System.Single, TweenKit.RotateMode)));
    KorvaEngine_MonoBehaviour_Invoke(reinterpret_cast<KorvaEngine_MonoBehaviour*>(self), TV_STR("Step"), 3.5f,
                                     TV_METHOD(KorvaEngine.MonoBehaviour::Invoke(System.String, System.Single)));
}

// normalScale = transform.localScale;
// smallScale = transform.localScale / 2f;
// if (startSmall) { transform.localScale = smallScale; Invoke("Grow", 2f); }
// else Invoke("Shrink", 2f);
TV_BODY(Pulse_Start)
{
    // Both sizes are taken from the scale the object was placed with, before the branch below can
    // change it. If the transform were shrunk first, normalScale would hold the small size and the
    // full one would be lost.
    TV_METHOD_INIT(Pulse_Start);
    (void)method;
    const TarvicMethodInfo* localScale = TV_METHOD(KorvaEngine.Transform::get_localScale());
    const TarvicMethodInfo* invoke = TV_METHOD(KorvaEngine.MonoBehaviour::Invoke(System.String, System.Single));
    KorvaEngine_Transform* transform = KorvaEngine_Component_get_transform(reinterpret_cast<KorvaEngine_Component*>(self),
                                                                           TV_METHOD(KorvaEngine.Component::get_transform()));
    self->normalScale = KorvaEngine_Transform_get_localScale(transform, localScale);
    // All three axes are halved, z included: (1, 1, 1) gives (0.5, 0.5, 0.5).
    self->smallScale = KorvaEngine_Vector3_op_Division(KorvaEngine_Transform_get_localScale(transform, localScale), 2.0f,
                                                       TV_METHOD(KorvaEngine.Vector3::op_Division(KorvaEngine.Vector3, System.Single)));
    // The flag sets the phase. An object that starts small waits for Grow and others for Shrink,
    // so two objects with different settings pulse in opposition.
    if (self->startSmall)
    {
        KorvaEngine_Transform_set_localScale(transform, self->smallScale,
                                             TV_METHOD(KorvaEngine.Transform::set_localScale(KorvaEngine.Vector3)));
        KorvaEngine_MonoBehaviour_Invoke(reinterpret_cast<KorvaEngine_MonoBehaviour*>(self), TV_STR("Grow"), 2.0f, invoke);
        return;
    }
    KorvaEngine_MonoBehaviour_Invoke(reinterpret_cast<KorvaEngine_MonoBehaviour*>(self), TV_STR("Shrink"), 2.0f, invoke);
}

// Tweens.Scale(transform, scale, 0.5f);
// Invoke(next, 3.5f);
TV_BODY(Pulse_PulseTo)
{
    // Shared by Shrink and Grow. Each names the other as the follow-up, which keeps the cycle
    // going without a loop or a stored state. The 0.5 second tween fits into the 3.5 second wait,
    // so each size is held for about 3 seconds.
    TV_METHOD_INIT(Pulse_PulseTo);
    (void)method;
    TweenKit_Tweens_Scale(KorvaEngine_Component_get_transform(reinterpret_cast<KorvaEngine_Component*>(self),
                                                              TV_METHOD(KorvaEngine.Component::get_transform())),
                          scale, 0.5f, TV_METHOD(TweenKit.Tweens::Scale(KorvaEngine.Transform, KorvaEngine.Vector3, System.Single)));
    // next is a method name resolved at run time. It has to match Grow or Shrink exactly for the
    // cycle to continue.
    KorvaEngine_MonoBehaviour_Invoke(reinterpret_cast<KorvaEngine_MonoBehaviour*>(self), next, 3.5f,
                                     TV_METHOD(KorvaEngine.MonoBehaviour::Invoke(System.String, System.Single)));
}

// PulseTo(smallScale, "Grow");
TV_BODY(Pulse_Shrink)
{
    TV_METHOD_INIT(Pulse_Shrink);
    (void)method;
    Pulse_PulseTo(self, self->smallScale, TV_STR("Grow"), TV_METHOD(Pulse::PulseTo(KorvaEngine.Vector3, System.String)));
}

// PulseTo(normalScale, "Shrink");
TV_BODY(Pulse_Grow)
{
    // The target is the size saved in Start rather than twice the current one, so repeated cycles
    // cannot drift away from the original scale.
    TV_METHOD_INIT(Pulse_Grow);
    (void)method;
    Pulse_PulseTo(self, self->normalScale, TV_STR("Shrink"), TV_METHOD(Pulse::PulseTo(KorvaEngine.Vector3, System.String)));
}

// Sequence logo = Tweens.Sequence();
// logo.Append(Tweens.MoveY(target, 2f, 1f));
// logo.Join(Tweens.Rotate(target, new Vector3(0f, 135f, 0f), 1f, RotateMode.Fast));
// logo.Append(Tweens.ScaleY(target, 0.2f, 1f));
// logo.Insert(0f, Tweens.MoveX(target, 4f, logo.Duration(true)).SetRelative(true));
// logo.SetLoops(4, LoopType.Yoyo);
TV_BODY(LogoSequence_Start)
{
    // One pass lasts 2 seconds: in the first second the target moves in y and turns, in the second
    // its height shrinks to 0.2, and the sideways move spans both.
    TV_METHOD_INIT(LogoSequence_Start);
    (void)method;
    KorvaEngine_Transform* target = self->target;
    TweenKit_Sequence* logo = TweenKit_Tweens_Sequence(TV_METHOD(TweenKit.Tweens::Sequence()));
    TweenKit_Sequence_Append(
        Checked(logo),
        TweenKit_Tweens_MoveY(target, 2.0f, 1.0f, TV_METHOD(TweenKit.Tweens::MoveY(KorvaEngine.Transform, System.Single, System.Single))),
        TV_METHOD(TweenKit.Sequence::Append(TweenKit.Tween)));
    KorvaEngine_Vector3 turn{};
    KorvaEngine_Vector3_ctor_Single_Single_Single(&turn, 0.0f, 135.0f, 0.0f,
                                                  TV_METHOD(KorvaEngine.Vector3::.ctor(System.Single, System.Single, System.Single)));
    // Join runs the turn alongside the tween appended last, which is the y move. Placed after the
    // next Append it would accompany the scaling instead.
    TweenKit_Sequence_Join(logo,
                           TweenKit_Tweens_Rotate(target, turn, 1.0f, 0,
                                                  TV_METHOD(TweenKit.Tweens::Rotate(KorvaEngine.Transform, KorvaEngine.Vector3,
                                                                                    System.Single, TweenKit.RotateMode))),
                           TV_METHOD(TweenKit.Sequence::Join(TweenKit.Tween)));
    TweenKit_Sequence_Append(
        logo,
        TweenKit_Tweens_ScaleY(target, 0.2f, 1.0f, TV_METHOD(TweenKit.Tweens::ScaleY(KorvaEngine.Transform, System.Single, System.Single))),
        TV_METHOD(TweenKit.Sequence::Append(TweenKit.Tween)));
    // The length has to be read after both Append calls and before the Insert. At this point it is
    // 1 + 1 = 2 seconds, which becomes the length of the sideways move. The argument true includes
    // loops, but none are set yet, so the value is that of a single pass.
    const float whole =
        TweenKit_Tween_Duration(reinterpret_cast<TweenKit_Tween*>(logo), true, TV_METHOD(TweenKit.Tween::Duration(System.Boolean)));
    TweenKit_Tween* across =
        TweenKit_Tweens_MoveX(target, 4.0f, whole, TV_METHOD(TweenKit.Tweens::MoveX(KorvaEngine.Transform, System.Single, System.Single)));
    // Insert at time 0 lays the move over the whole sequence instead of lengthening it. Being
    // relative, it covers 4 units from where the target stands, while the y move above goes to the
    // fixed height 2.
    TweenKit_Sequence_Insert(logo, 0.0f,
                             TweenKit_Tween_SetRelative(Checked(across), true, TV_METHOD(TweenKit.Tween::SetRelative(System.Boolean))),
                             TV_METHOD(TweenKit.Sequence::Insert(System.Single, TweenKit.Tween)));
    // The loops are set last, so they do not enter the length read above. Four Yoyo passes take
    // about 8 seconds, and as the number is even, the target finishes where it began.
    TweenKit_Tween_SetLoops(reinterpret_cast<TweenKit_Tween*>(logo), 4, 1,
                            TV_METHOD(TweenKit.Tween::SetLoops(System.Int32, TweenKit.LoopType)));
}

// ---- ScreenFader -----------------------------------------------------------------------

// fadeSpeed = 0.2f; drawDepth = -1000f; alpha = 1f; fadeDirection = -1f;
TV_BODY(ScreenFader_ctor)
{
    // The fade starts fully opaque with a direction of -1, so it clears towards transparent. At
    // 0.2 per second, alpha needs 5 seconds of summed delta time to fall from 1 to 0. A direction
    // of 1 would raise alpha instead.
    TV_METHOD_INIT(ScreenFader_ctor);
    (void)method;
    self->fadeSpeed = 0.2f;
    self->drawDepth = -1000.0f;
    self->alpha = 1.0f;
    self->fadeDirection = -1.0f;
    KorvaEngine_MonoBehaviour_ctor(reinterpret_cast<KorvaEngine_MonoBehaviour*>(self), TV_METHOD(KorvaEngine.MonoBehaviour::.ctor()));
}

// The constructor has already set the fade state and the texture is read when it is drawn, so
// there is nothing to prepare here.
TV_BODY(ScreenFader_Start)
{
    (void)self;
    (void)method;
}

// alpha += fadeDirection * fadeSpeed * Time.deltaTime;
// alpha = Mathf.ClampUnit(alpha);
// GUI.color = new Color(0f, 0f, 0f, alpha);
// GUI.depth = Mathf.FloorInt(drawDepth);
// GUI.DrawTexture(new Rect(0f, 0f, Screen.width, Screen.height), texture);
// if (alpha == 0f) enabled = false;
TV_BODY(ScreenFader_OnGUI)
{
    // Alpha is advanced before drawing, so the overlay shows the value of this call. With the
    // defaults and a delta of 0.02 it falls by 0.004, from 1 to 0.996.
    TV_METHOD_INIT(ScreenFader_OnGUI);
    (void)method;
    self->alpha =
        self->alpha + self->fadeDirection * self->fadeSpeed * KorvaEngine_Time_get_deltaTime(TV_METHOD(KorvaEngine.Time::get_deltaTime()));
    // Clamping is what makes the exact comparison with zero at the end work: a step from 0.002 to
    // -0.002 is brought back to 0 instead of passing below it.
    self->alpha = KorvaEngine_Mathf_ClampUnit(self->alpha, TV_METHOD(KorvaEngine.Mathf::ClampUnit(System.Single)));
    KorvaEngine_Color tint{};
    // The colour part is black throughout and alpha alone varies, so the texture is drawn as a
    // dark layer of changing strength.
    KorvaEngine_Color_ctor_Single_Single_Single_Single(
        &tint, 0.0f, 0.0f, 0.0f, self->alpha,
        TV_METHOD(KorvaEngine.Color::.ctor(System.Single, System.Single, System.Single, System.Single)));
    KorvaEngine_GUI_set_color(tint, TV_METHOD(KorvaEngine.GUI::set_color(KorvaEngine.Color)));
    // drawDepth is a float while the depth setter takes an integer, so it is rounded down: -1000.0
    // becomes -1000. The tint and the depth have to be set before the texture is drawn.
    KorvaEngine_GUI_set_depth(KorvaEngine_Mathf_FloorInt(self->drawDepth, TV_METHOD(KorvaEngine.Mathf::FloorInt(System.Single))),
                              TV_METHOD(KorvaEngine.GUI::set_depth(System.Int32)));
    // The rectangle is rebuilt from the current screen size on each call, so the overlay still
    // covers everything after the screen has been rotated.
    KorvaEngine_Rect screen{};
    KorvaEngine_Rect_ctor(&screen, 0.0f, 0.0f, static_cast<float>(KorvaEngine_Screen_get_width(TV_METHOD(KorvaEngine.Screen::get_width()))),
                          static_cast<float>(KorvaEngine_Screen_get_height(TV_METHOD(KorvaEngine.Screen::get_height()))),
                          TV_METHOD(KorvaEngine.Rect::.ctor(System.Single, System.Single, System.Single, System.Single)));
    KorvaEngine_GUI_DrawTexture_Rect_Texture(screen, reinterpret_cast<KorvaEngine_Texture*>(self->texture),
                                             TV_METHOD(KorvaEngine.GUI::DrawTexture(KorvaEngine.Rect, KorvaEngine.Texture)));
    // The component switches itself off once the overlay is fully transparent, which ends the
    // per-call drawing. With a positive direction alpha rests at 1, so the component stays enabled
    // and keeps the screen covered.
    if (self->alpha == 0.0f)
        KorvaEngine_Behaviour_set_enabled(reinterpret_cast<KorvaEngine_Behaviour*>(self), false,
                                          TV_METHOD(KorvaEngine.Behaviour::set_enabled(System.Boolean)));
}

// Destroy(gameObject);
TV_BODY(ScreenFader_DestroySelf)
{
    // Removes the whole game object, whereas the end of the fade in OnGUI just disables this
    // component and leaves the object in place.
    TV_METHOD_INIT(ScreenFader_DestroySelf);
    (void)method;
    KorvaEngine_Object_Destroy_Object(
        reinterpret_cast<KorvaEngine_Object*>(KorvaEngine_Component_get_gameObject(reinterpret_cast<KorvaEngine_Component*>(self),
                                                                                   TV_METHOD(KorvaEngine.Component::get_gameObject()))),
        TV_METHOD(KorvaEngine.Object::Destroy(KorvaEngine.Object)));
}
