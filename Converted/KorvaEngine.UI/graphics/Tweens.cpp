// Bodies of the tweens and their runner, written as converted code calls its
// callees. The coroutine and the runner are generic over the two tween
// records; each instance calls its record's own members.

#include <algorithm>
#include <type_traits>

#include "Converted/KorvaEngine/ApiSupport.h"
#include "libtarvic/include/vm/Exception.h"
#include "libtarvic/include/vm/Image.h"
#include "tarvic-program.h"

namespace
{
using TweenColorRecord = KorvaEngine_UI_CoroutineTween_ColorTween;
using TweenFloatRecord = KorvaEngine_UI_CoroutineTween_FloatTween;

// The comparisons keep the result within 0 to 1: -0.25 gives 0, 0.4 stays 0.4 and 1.3 gives 1. NaN
// fails both tests and comes back unchanged.
float TweenClamp01(float value)
{
    return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
}
} // namespace

TV_BODY(KorvaEngine_UI_CoroutineTween_ColorTween_ColorTweenCallback_ctor)
{
    TV_METHOD_INIT(KorvaEngine_UI_CoroutineTween_ColorTween_ColorTweenCallback_ctor);
    (void)method;
    // The callback class adds no setup of its own; its object is built wholly by the base event's
    // constructor, which is why self is passed on as the base type.
    KorvaEngine_Events_KorvaEvent_KorvaEngine_Color_ctor(reinterpret_cast<KorvaEngine_Events_KorvaEvent_KorvaEngine_Color*>(self),
                                                         TV_METHOD(KorvaEngine.Events.KorvaEvent<KorvaEngine.Color>::.ctor()));
}

TV_BODY(KorvaEngine_UI_CoroutineTween_ColorTween_get_startColor)
{
    (void)method;
    return self->m_StartColor;
}

TV_BODY(KorvaEngine_UI_CoroutineTween_ColorTween_set_startColor)
{
    (void)method;
    self->m_StartColor = value;
}

TV_BODY(KorvaEngine_UI_CoroutineTween_ColorTween_get_targetColor)
{
    (void)method;
    return self->m_TargetColor;
}

TV_BODY(KorvaEngine_UI_CoroutineTween_ColorTween_set_targetColor)
{
    (void)method;
    self->m_TargetColor = value;
}

TV_BODY(KorvaEngine_UI_CoroutineTween_ColorTween_get_tweenMode)
{
    (void)method;
    // TweenValue tells two modes apart, 2 and 1. Any other number stored here blends all four
    // channels.
    return self->m_TweenMode;
}

TV_BODY(KorvaEngine_UI_CoroutineTween_ColorTween_set_tweenMode)
{
    (void)method;
    self->m_TweenMode = value;
}

TV_BODY(KorvaEngine_UI_CoroutineTween_ColorTween_get_duration)
{
    (void)method;
    return self->m_Duration;
}

TV_BODY(KorvaEngine_UI_CoroutineTween_ColorTween_set_duration)
{
    (void)method;
    // Stored without a range check. A duration of zero or less is legal: MoveNext then skips the
    // timed steps and delivers the end value on its first step.
    self->m_Duration = value;
}

TV_BODY(KorvaEngine_UI_CoroutineTween_ColorTween_get_ignoreTimeScale)
{
    (void)method;
    return self->m_IgnoreTimeScale;
}

TV_BODY(KorvaEngine_UI_CoroutineTween_ColorTween_set_ignoreTimeScale)
{
    (void)method;
    self->m_IgnoreTimeScale = value;
}

// Color.Lerp clamps the percentage; Alpha keeps the start's red, green and
// blue, RGB the start's alpha.
TV_BODY(KorvaEngine_UI_CoroutineTween_ColorTween_TweenValue)
{
    TV_METHOD_INIT(KorvaEngine_UI_CoroutineTween_ColorTween_TweenValue);
    (void)method;
    // Tested before any blending, so a tween that nobody listens to costs nothing and the Invoke
    // below never receives a null event.
    if (self->m_Target == nullptr)
        return;
    KorvaEngine_Color value =
        KorvaEngine_Color_Lerp(self->m_StartColor, self->m_TargetColor, floatPercentage,
                               TV_METHOD(KorvaEngine.Color::Lerp(KorvaEngine.Color, KorvaEngine.Color, System.Single)));
    // The blend is computed for all four channels first, then the ones the mode excludes are put
    // back. From (1, 0, 0, 1) to (0, 0, 1, 0) at 0.5 the blend is (0.5, 0, 0.5, 0.5); mode 2 turns
    // it into (1, 0, 0, 0.5) and mode 1 into (0.5, 0, 0.5, 1).
    if (self->m_TweenMode == 2)
    {
        value.r = self->m_StartColor.r;
        value.g = self->m_StartColor.g;
        value.b = self->m_StartColor.b;
    }
    else if (self->m_TweenMode == 1)
        value.a = self->m_StartColor.a;
    KorvaEngine_Events_KorvaEvent_KorvaEngine_Color_Invoke(
        reinterpret_cast<KorvaEngine_Events_KorvaEvent_KorvaEngine_Color*>(self->m_Target), value,
        TV_METHOD(KorvaEngine.Events.KorvaEvent<KorvaEngine.Color>::Invoke(KorvaEngine.Color)));
}

TV_BODY(KorvaEngine_UI_CoroutineTween_ColorTween_AddOnChangedCallback)
{
    TV_METHOD_INIT(KorvaEngine_UI_CoroutineTween_ColorTween_AddOnChangedCallback);
    (void)method;
    // The event is made on the first listener only; later calls add to the same one. Until then
    // m_Target is null, which is what ValidTarget and TweenValue test, so a tween without
    // listeners never starts running.
    if (self->m_Target == nullptr)
    {
        auto* made = reinterpret_cast<KorvaEngine_UI_CoroutineTween_ColorTween_ColorTweenCallback*>(
            tarvic::vm::Object::New(TV_CLASS(KorvaEngine.UI.CoroutineTween.ColorTween + ColorTweenCallback)));
        // Object::New only allocates, so the constructor has to be run by hand before AddListener
        // uses the event. m_Target is set after it, so a constructor that raises leaves the tween
        // without a target.
        KorvaEngine_UI_CoroutineTween_ColorTween_ColorTweenCallback_ctor(
            made, TV_METHOD(KorvaEngine.UI.CoroutineTween.ColorTween + ColorTweenCallback::.ctor()));
        self->m_Target = made;
    }
    KorvaEngine_Events_KorvaEvent_KorvaEngine_Color_AddListener(
        reinterpret_cast<KorvaEngine_Events_KorvaEvent_KorvaEngine_Color*>(self->m_Target), callback,
        TV_METHOD(KorvaEngine.Events.KorvaEvent<KorvaEngine.Color>::AddListener(KorvaEngine.Events.KorvaAction<KorvaEngine.Color>)));
}

TV_BODY(KorvaEngine_UI_CoroutineTween_ColorTween_GetIgnoreTimescale)
{
    (void)method;
    // Reads the same field as the ignoreTimeScale property, so the two cannot disagree. The
    // coroutine reads the field itself and does not come through here.
    return self->m_IgnoreTimeScale;
}

TV_BODY(KorvaEngine_UI_CoroutineTween_ColorTween_GetDuration)
{
    (void)method;
    return self->m_Duration;
}

TV_BODY(KorvaEngine_UI_CoroutineTween_ColorTween_ValidTarget)
{
    (void)method;
    // True once AddOnChangedCallback has run. The coroutine makes the same test through
    // TweenValid.
    return self->m_Target != nullptr;
}

TV_BODY(KorvaEngine_UI_CoroutineTween_FloatTween_FloatTweenCallback_ctor)
{
    TV_METHOD_INIT(KorvaEngine_UI_CoroutineTween_FloatTween_FloatTweenCallback_ctor);
    (void)method;
    // As with the colour callback, construction is left entirely to the base event, here the one
    // that carries a float.
    KorvaEngine_Events_KorvaEvent_System_Single_ctor(reinterpret_cast<KorvaEngine_Events_KorvaEvent_System_Single*>(self),
                                                     TV_METHOD(KorvaEngine.Events.KorvaEvent<System.Single>::.ctor()));
}

TV_BODY(KorvaEngine_UI_CoroutineTween_FloatTween_get_startValue)
{
    (void)method;
    return self->m_StartValue;
}

TV_BODY(KorvaEngine_UI_CoroutineTween_FloatTween_set_startValue)
{
    (void)method;
    self->m_StartValue = value;
}

TV_BODY(KorvaEngine_UI_CoroutineTween_FloatTween_get_targetValue)
{
    (void)method;
    return self->m_TargetValue;
}

TV_BODY(KorvaEngine_UI_CoroutineTween_FloatTween_set_targetValue)
{
    (void)method;
    self->m_TargetValue = value;
}

TV_BODY(KorvaEngine_UI_CoroutineTween_FloatTween_get_duration)
{
    (void)method;
    return self->m_Duration;
}

TV_BODY(KorvaEngine_UI_CoroutineTween_FloatTween_set_duration)
{
    (void)method;
    // Not checked here either; zero and negative values lead MoveNext straight to its final
    // delivery.
    self->m_Duration = value;
}

TV_BODY(KorvaEngine_UI_CoroutineTween_FloatTween_get_ignoreTimeScale)
{
    (void)method;
    return self->m_IgnoreTimeScale;
}

TV_BODY(KorvaEngine_UI_CoroutineTween_FloatTween_set_ignoreTimeScale)
{
    (void)method;
    self->m_IgnoreTimeScale = value;
}

TV_BODY(KorvaEngine_UI_CoroutineTween_FloatTween_TweenValue)
{
    TV_METHOD_INIT(KorvaEngine_UI_CoroutineTween_FloatTween_TweenValue);
    (void)method;
    if (self->m_Target == nullptr)
        return;
    // The interpolation below is plain arithmetic with no limit of its own, so the percentage must
    // be clamped first or the value would run past the target.
    const float t = TweenClamp01(floatPercentage);
    // Works in both directions. From 2 to 6 at 0.25 it gives 2 + 4 * 0.25 = 3; from 6 to 2 it
    // gives 6 - 4 * 0.25 = 5.
    const float value = self->m_StartValue + (self->m_TargetValue - self->m_StartValue) * t;
    KorvaEngine_Events_KorvaEvent_System_Single_Invoke(reinterpret_cast<KorvaEngine_Events_KorvaEvent_System_Single*>(self->m_Target),
                                                       value,
                                                       TV_METHOD(KorvaEngine.Events.KorvaEvent<System.Single>::Invoke(System.Single)));
}

TV_BODY(KorvaEngine_UI_CoroutineTween_FloatTween_AddOnChangedCallback)
{
    TV_METHOD_INIT(KorvaEngine_UI_CoroutineTween_FloatTween_AddOnChangedCallback);
    (void)method;
    // Same lazy creation as in the colour tween: one event per record, made for the first listener
    // and shared by those that follow.
    if (self->m_Target == nullptr)
    {
        auto* made = reinterpret_cast<KorvaEngine_UI_CoroutineTween_FloatTween_FloatTweenCallback*>(
            tarvic::vm::Object::New(TV_CLASS(KorvaEngine.UI.CoroutineTween.FloatTween + FloatTweenCallback)));
        KorvaEngine_UI_CoroutineTween_FloatTween_FloatTweenCallback_ctor(
            made, TV_METHOD(KorvaEngine.UI.CoroutineTween.FloatTween + FloatTweenCallback::.ctor()));
        self->m_Target = made;
    }
    KorvaEngine_Events_KorvaEvent_System_Single_AddListener(
        reinterpret_cast<KorvaEngine_Events_KorvaEvent_System_Single*>(self->m_Target), callback,
        TV_METHOD(KorvaEngine.Events.KorvaEvent<System.Single>::AddListener(KorvaEngine.Events.KorvaAction<System.Single>)));
}

TV_BODY(KorvaEngine_UI_CoroutineTween_FloatTween_GetIgnoreTimescale)
{
    (void)method;
    return self->m_IgnoreTimeScale;
}

TV_BODY(KorvaEngine_UI_CoroutineTween_FloatTween_GetDuration)
{
    (void)method;
    return self->m_Duration;
}

TV_BODY(KorvaEngine_UI_CoroutineTween_FloatTween_ValidTarget)
{
    (void)method;
    return self->m_Target != nullptr;
}

namespace
{
// The record's own members, for whichever of the two records T is.
template <typename R> bool TweenValid(R* record)
{
    // Reads the field directly, which works for both records because each names its event
    // m_Target.
    return record->m_Target != nullptr;
}

template <typename R> void TweenDeliver(R* record, float percentage, const TarvicMethodInfo* colorValue, const TarvicMethodInfo* floatValue)
{
    // Chosen at compile time, since each TweenValue accepts only its own record type and the other
    // branch would not compile. Callers pass the method records of both and the unused one is
    // ignored.
    if constexpr (std::is_same_v<R, TweenColorRecord>)
        KorvaEngine_UI_CoroutineTween_ColorTween_TweenValue(record, percentage, colorValue);
    else
        KorvaEngine_UI_CoroutineTween_FloatTween_TweenValue(record, percentage, floatValue);
}
} // namespace

TV_GENERIC_BODY(KorvaEngine_UI_CoroutineTween_TweenCoroutine_T_ctor)
{
    (void)method;
    // The record is copied into the coroutine, so later changes to the caller's start, target or
    // duration do not reach a running tween. The event is held by pointer, so listeners added to
    // an existing event afterwards are still called.
    self->m_TweenInfo = tweenInfo;
    self->m_State = 0;
}

// State 0 before the first step, 1 while running, -1 once finished.
TV_GENERIC_BODY(KorvaEngine_UI_CoroutineTween_TweenCoroutine_T_MoveNext)
{
    TV_METHOD_INIT(KorvaEngine_UI_CoroutineTween_TweenCoroutine_T_MoveNext);
    (void)method;
    const TarvicMethodInfo* colorValue = TV_METHOD(KorvaEngine.UI.CoroutineTween.ColorTween::TweenValue(System.Single));
    const TarvicMethodInfo* floatValue = TV_METHOD(KorvaEngine.UI.CoroutineTween.FloatTween::TweenValue(System.Single));
    if (self->m_State == 0)
    {
        // Without a listener the coroutine finishes at once: no time is read and no value is
        // delivered. This is tested on the first step only.
        if (!TweenValid(&self->m_TweenInfo))
        {
            self->m_State = -1;
            return false;
        }
        // Time starts at the first step, not at construction, so a delay between the two does not
        // shorten the tween.
        self->m_ElapsedTime = 0.0f;
        self->m_State = 1;
    }
    // A finished or disposed coroutine has state -1 and stops here, so further calls deliver
    // nothing.
    if (self->m_State != 1)
        return false;
    const float duration = self->m_TweenInfo.m_Duration;
    // With duration 0.5 and frames of 0.2, the steps deliver 0.4, 0.8 and then 1.2 clamped to 1,
    // each returning true. The fourth call finds 0.6 elapsed and falls through to the final
    // delivery, so listeners receive the end value twice.
    if (self->m_ElapsedTime < duration)
    {
        // The flag is read on every step; unscaled time lets the tween advance independently of
        // the time scale.
        self->m_ElapsedTime += self->m_TweenInfo.m_IgnoreTimeScale
                                   ? KorvaEngine_Time_get_unscaledDeltaTime(TV_METHOD(KorvaEngine.Time::get_unscaledDeltaTime()))
                                   : KorvaEngine_Time_get_deltaTime(TV_METHOD(KorvaEngine.Time::get_deltaTime()));
        // The division cannot meet a zero duration: elapsed time starts at 0, so a zero duration
        // already failed the test above.
        self->m_Percentage = TweenClamp01(self->m_ElapsedTime / duration);
        TweenDeliver(&self->m_TweenInfo, self->m_Percentage, colorValue, floatValue);
        self->m_Current = nullptr;
        return true;
    }
    // Guarantees that the end value is delivered exactly, however the frame times fell, and also
    // covers a duration of zero. The state changes only after the listeners have run.
    TweenDeliver(&self->m_TweenInfo, 1.0f, colorValue, floatValue);
    self->m_State = -1;
    return false;
}

TV_GENERIC_BODY(KorvaEngine_UI_CoroutineTween_TweenCoroutine_T_get_Current)
{
    (void)method;
    return self->m_Current;
}

TV_GENERIC_BODY(KorvaEngine_UI_CoroutineTween_TweenCoroutine_T_Reset)
{
    (void)self;
    (void)method;
    // Raised in every state, so a tween can only be run again through a new coroutine.
    tarvic::vm::Exception::Raise(tarvic::vm::Exception::GetNotSupportedException("A tween's coroutine cannot be reset."));
}

TV_GENERIC_BODY(KorvaEngine_UI_CoroutineTween_TweenCoroutine_T_Dispose)
{
    (void)method;
    // Ends the tween without a final delivery; the next MoveNext returns false and the value stays
    // where the last step left it.
    self->m_State = -1;
}

TV_GENERIC_INSTANCES(KorvaEngine_UI_CoroutineTween_TweenCoroutine_T);

TV_GENERIC_BODY(KorvaEngine_UI_CoroutineTween_TweenRunner_T_ctor)
{
    (void)self;
    (void)method;
}

TV_GENERIC_BODY(KorvaEngine_UI_CoroutineTween_TweenRunner_T_Init)
{
    (void)method;
    // StartTween needs this object both to run the coroutine and to find the game object whose
    // active state it tests, so Init has to come first.
    self->m_CoroutineContainer = coroutineContainer;
}

TV_GENERIC_BODY(KorvaEngine_UI_CoroutineTween_TweenRunner_T_StartTween)
{
    TV_METHOD_INIT(KorvaEngine_UI_CoroutineTween_TweenRunner_T_StartTween);
    // Checked before StopTween runs, so a runner without a container only warns; its m_Tween is
    // left alone and the new tween's listeners are not called.
    if (KorvaEngine_Object_op_Equality(reinterpret_cast<KorvaEngine_Object*>(self->m_CoroutineContainer), nullptr,
                                       TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object))))
    {
        KorvaEngine_DebugLog_LogWarning_Object(
            reinterpret_cast<System_Object*>(TV_STR("The tween runner has no coroutine container: was Init called before StartTween?")),
            TV_METHOD(KorvaEngine.DebugLog::LogWarning(System.Object)));
        return;
    }
    TarvicClass* runnerClass = TV_GENERIC_CLASS(KorvaEngine.UI.CoroutineTween.TweenRunner<T>);
    // StopTween belongs to this generic instance, so it is looked up by name on the instance's own
    // class, with 0 parameters, and called through its entry with its own method record.
    const TarvicMethodInfo* stop = tarvic::vm::Class::GetMethodFromName(runnerClass, "StopTween", 0);
    // The previous tween is stopped before the active test, so it cannot go on overwriting the
    // value that an inactive host receives at once below.
    tarvic::vm::CallEntry<void>(tarvic::vm::MetadataCache::GetObjectEntry(stop), self, stop);
    KorvaEngine_GameObject* host = KorvaEngine_Component_get_gameObject(
        reinterpret_cast<KorvaEngine_Component*>(self->m_CoroutineContainer), TV_METHOD(KorvaEngine.Component::get_gameObject()));
    // An inactive host gets no coroutine. The tween jumps to its end value immediately and m_Tween
    // stays null after the stop above.
    if (!KorvaEngine_GameObject_get_activeInHierarchy(host, TV_METHOD(KorvaEngine.GameObject::get_activeInHierarchy())))
    {
        TweenDeliver(&info, 1.0f, TV_METHOD(KorvaEngine.UI.CoroutineTween.ColorTween::TweenValue(System.Single)),
                     TV_METHOD(KorvaEngine.UI.CoroutineTween.FloatTween::TweenValue(System.Single)));
        return;
    }
    TarvicClass* coroutineClass = TV_GENERIC_CLASS(KorvaEngine.UI.CoroutineTween.TweenCoroutine<T>);
    auto* coroutine = reinterpret_cast<typename TvTypes::Self*>(tarvic::vm::Object::New(coroutineClass));
    const TarvicMethodInfo* make = tarvic::vm::Class::GetMethodFromName(coroutineClass, ".ctor", 1);
    // Object::New leaves the coroutine unconstructed; this call runs its one-parameter
    // constructor, which copies info and sets state 0. The method record goes before the argument,
    // as CallEntry expects here.
    tarvic::vm::CallEntry<void>(tarvic::vm::MetadataCache::GetObjectEntry(make), coroutine, make, info);
    // Kept so that StopTween can pass the very same enumerator to StopCoroutine. It is stored
    // before the start, so a StopTween reached during that call already finds it.
    self->m_Tween = reinterpret_cast<decltype(self->m_Tween)>(coroutine);
    KorvaEngine_MonoBehaviour_StartCoroutine_IEnumerator(
        self->m_CoroutineContainer, self->m_Tween, TV_METHOD(KorvaEngine.MonoBehaviour::StartCoroutine(System.Collections.IEnumerator)));
}

TV_GENERIC_BODY(KorvaEngine_UI_CoroutineTween_TweenRunner_T_StopTween)
{
    TV_METHOD_INIT(KorvaEngine_UI_CoroutineTween_TweenRunner_T_StopTween);
    (void)method;
    // Nothing has been started, or the last tween was already stopped. This makes the call
    // harmless to repeat and lets StartTween make it unconditionally.
    if (self->m_Tween == nullptr)
        return;
    KorvaEngine_MonoBehaviour_StopCoroutine_IEnumerator(
        self->m_CoroutineContainer, self->m_Tween, TV_METHOD(KorvaEngine.MonoBehaviour::StopCoroutine(System.Collections.IEnumerator)));
    // Cleared only here; a tween that runs to its end leaves the field set until the next stop or
    // start.
    self->m_Tween = nullptr;
}

TV_GENERIC_INSTANCES(KorvaEngine_UI_CoroutineTween_TweenRunner_T);
