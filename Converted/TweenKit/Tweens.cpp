// Bodies of the tween kit, written as converted code calls its callees.
//
// A tween's time runs from 0 to its duration times its loops; loop k plays
// forwards unless the loop type is yoyo and k is odd. A tweener maps the
// position in its loop straight to its value (linear easing); a sequence
// moves its children from the position it last applied to the new one,
// forwards in their order and backwards in reverse order, so that two
// children driving one value in turn leave the later one's value going
// forwards and the earlier one's going backwards.

#include <cmath>
#include <limits>

#include "libtarvic/include/vm/Array.h"
#include "libtarvic/include/vm/Class.h"
#include "libtarvic/include/vm/Exception.h"
#include "libtarvic/include/vm/Object.h"
#include "libtarvic/include/vm/Reflection.h"
#include "tarvic-program.h"

namespace
{
// What a tweener drives (Tween.kind).
enum TweenKind : int32_t
{
    kMove = 0,
    kMoveX = 1,
    kMoveY = 2,
    kRotate = 3,
    kScale = 4,
    kScaleX = 5,
    kScaleY = 6,
    kTo = 7,
    kSequence = 8,
};

// A frame's sum of float deltas falls short of the exact time by a few
// rounding steps; a tween that close to its end ends in that frame.
constexpr float kEndSlack = 1e-5f;

// A single pass crosses at most this many loop ends one by one; more are
// skipped, as their values repeat.
constexpr int32_t kMaxCrossedLoops = 2;

using Vec3 = KorvaEngine_Vector3;

Vec3 Add(Vec3 a, Vec3 b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}

Vec3 Lerp(Vec3 a, Vec3 b, float t)
{
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

// The turn from a to b the shortest way round, in (-180, 180].
float ShortestTurn(float from, float to)
{
    float turn = std::fmod(to - from, 360.0f);
    if (turn > 180.0f)
        turn -= 360.0f;
    else if (turn <= -180.0f)
        turn += 360.0f;
    return turn;
}

// The tween's time with every loop; endless loops have no end.
float FullDuration(const TweenKit_Tween* tween)
{
    if (tween->loops < 0)
        return std::numeric_limits<float>::infinity();
    return tween->duration * float(tween->loops);
}

// The span a child takes in its sequence: endless loops play once there.
float SpanInSequence(const TweenKit_Tween* tween)
{
    return tween->loops < 0 ? tween->duration : FullDuration(tween);
}

int32_t LoopIndex(const TweenKit_Tween* tween, float elapsed)
{
    if (tween->duration <= 0.0f)
        return 0;
    auto index = int32_t(std::floor(elapsed / tween->duration));
    const int32_t last = tween->loops > 0 ? tween->loops - 1 : std::numeric_limits<int32_t>::max();
    return index < 0 ? 0 : (index > last ? last : index);
}

bool PlaysBackwards(const TweenKit_Tween* tween, int32_t loop)
{
    return tween->loopType == 1 && (loop % 2) == 1;
}

// The position in the loop at that time of the tween.
float PositionAt(const TweenKit_Tween* tween, float elapsed)
{
    if (tween->duration <= 0.0f)
        return 0.0f;
    const int32_t loop = LoopIndex(tween, elapsed);
    float local = elapsed - float(loop) * tween->duration;
    local = local < 0.0f ? 0.0f : (local > tween->duration ? tween->duration : local);
    return PlaysBackwards(tween, loop) ? tween->duration - local : local;
}

TweenKit_Tween*& ElementAt(TarvicArray* array, int32_t index)
{
    return *reinterpret_cast<TweenKit_Tween**>(tarvic::vm::Array::GetElementAddress(array, sizeof(void*), uint32_t(index)));
}

// The array, grown to hold one more than count.
TarvicArray* WithRoomForOneMore(TarvicArray* array, int32_t count, TarvicClass* element, int32_t firstCapacity)
{
    const int32_t capacity = array != nullptr ? int32_t(tarvic::vm::Array::GetLength(array)) : 0;
    if (count < capacity)
        return array;
    TarvicArray* grown = tarvic::vm::Array::New(element, capacity == 0 ? firstCapacity : capacity * 2);
    for (int32_t i = 0; i < count; ++i)
        ElementAt(grown, i) = ElementAt(array, i);
    return grown;
}
} // namespace

// ---- the runner's steps ----------------------------------------------------------------

// if (duration < 0) duration = 0; a new tweener of that kind joins the runner.
TV_BODY(TweenKit_Tweens_NewTweener)
{
    TV_METHOD_INIT(TweenKit_Tweens_NewTweener);
    (void)method;
    auto* tweener = reinterpret_cast<TweenKit_Tweener*>(tarvic::vm::Object::New(TV_CLASS(TweenKit.Tweener)));
    TweenKit_Tweener_ctor(tweener, TV_METHOD(TweenKit.Tweener::.ctor()));
    tweener->kind = kind;
    tweener->target = target;
    tweener->givenValue = given;
    tweener->duration = duration > 0.0f ? duration : 0.0f;
    auto* tween = reinterpret_cast<TweenKit_Tween*>(tweener);
    TweenKit_Tweens_AddActive(tween, TV_METHOD(TweenKit.Tweens::AddActive(TweenKit.Tween)));
    return tween;
}

TV_BODY(TweenKit_Tweens_AddActive)
{
    TV_METHOD_INIT(TweenKit_Tweens_AddActive);
    (void)method;
    auto* statics = tarvic::codegen::StaticFieldsOf<TweenKit_Tweens_StaticFields>(TV_CLASS(TweenKit.Tweens));
    statics->s_Active = WithRoomForOneMore(statics->s_Active, statics->s_ActiveCount, TV_CLASS(TweenKit.Tween), 16);
    ElementAt(statics->s_Active, statics->s_ActiveCount) = tween;
    statics->s_ActiveCount += 1;
    TweenKit_Tweens_EnsureRunner(TV_METHOD(TweenKit.Tweens::EnsureRunner()));
}

// The runner's game object, made with the first tween (and again once it is
// destroyed) and kept across loads.
TV_BODY(TweenKit_Tweens_EnsureRunner)
{
    TV_METHOD_INIT(TweenKit_Tweens_EnsureRunner);
    (void)method;
    auto* statics = tarvic::codegen::StaticFieldsOf<TweenKit_Tweens_StaticFields>(TV_CLASS(TweenKit.Tweens));
    if (KorvaEngine_Object_op_Inequality(reinterpret_cast<KorvaEngine_Object*>(statics->s_Runner), nullptr,
                                         TV_METHOD(KorvaEngine.Object::op_Inequality(KorvaEngine.Object, KorvaEngine.Object))))
        return;
    auto* holder = reinterpret_cast<KorvaEngine_GameObject*>(tarvic::vm::Object::New(TV_CLASS(KorvaEngine.GameObject)));
    KorvaEngine_GameObject_ctor_String(holder, TV_STR("[TweenKit]"), TV_METHOD(KorvaEngine.GameObject::.ctor(System.String)));
    auto* type =
        reinterpret_cast<System_Type*>(tarvic::vm::Reflection::GetTypeObject(tarvic::vm::Class::GetType(TV_CLASS(TweenKit.TweenRunner))));
    KorvaEngine_Component* runner =
        KorvaEngine_GameObject_AddComponent_Type(holder, type, TV_METHOD(KorvaEngine.GameObject::AddComponent(System.Type)));
    KorvaEngine_Object_DontDestroyOnLoad(reinterpret_cast<KorvaEngine_Object*>(holder),
                                         TV_METHOD(KorvaEngine.Object::DontDestroyOnLoad(KorvaEngine.Object)));
    statics->s_Runner = reinterpret_cast<TweenKit_TweenRunner*>(runner);
}

// The child's place in the sequence, which grows to hold it; the runner
// leaves the child at its next pass and the sequence advances it.
TV_BODY(TweenKit_Tweens_Own)
{
    TV_METHOD_INIT(TweenKit_Tweens_Own);
    (void)method;
    if (sequence == nullptr || child == nullptr)
        tarvic::vm::Exception::RaiseNullReferenceException();
    if (child->sequenced || child == reinterpret_cast<TweenKit_Tween*>(sequence))
        tarvic::vm::Exception::Raise(tarvic::vm::Exception::GetArgumentException("t", "The tween already belongs to a sequence."));
    child->sequenced = true;
    child->sequenceStart = at > 0.0f ? at : 0.0f;
    sequence->children = WithRoomForOneMore(sequence->children, sequence->childCount, TV_CLASS(TweenKit.Tween), 4);
    ElementAt(sequence->children, sequence->childCount) = child;
    sequence->childCount += 1;
    const float end = child->sequenceStart + SpanInSequence(child);
    if (end > sequence->duration)
        sequence->duration = end;
    return sequence;
}

// One tween's share of the runner's pass: not yet started, it takes its
// start value and stays; else it moves on, and at its end it finishes and
// calls back.
TV_BODY(TweenKit_Tweens_StepOne)
{
    TV_METHOD_INIT(TweenKit_Tweens_StepOne);
    (void)method;
    if (tween->finished || tween->sequenced)
        return;
    if (safeMode && TweenKit_Tweens_TargetIsGone(tween, TV_METHOD(TweenKit.Tweens::TargetIsGone(TweenKit.Tween))))
    {
        tween->finished = true;
        return;
    }
    const TarvicMethodInfo* gotoMethod = TV_METHOD(TweenKit.Tweens::Goto(TweenKit.Tween, System.Single));
    if (!tween->started)
    {
        TweenKit_Tweens_StartTween(tween, TV_METHOD(TweenKit.Tweens::StartTween(TweenKit.Tween)));
        return;
    }
    const float full = FullDuration(tween);
    const float elapsed = tween->elapsed + delta;
    if (elapsed < full - kEndSlack)
    {
        TweenKit_Tweens_Goto(tween, elapsed, gotoMethod);
        return;
    }
    TweenKit_Tweens_Goto(tween, full, gotoMethod);
    tween->finished = true;
    TweenKit_Tweens_Complete(tween, TV_METHOD(TweenKit.Tweens::Complete(TweenKit.Tween)));
}

// In safe mode: the transform, or an engine object the setter is bound to,
// was destroyed; for a sequence, that of any of its tweens.
TV_BODY(TweenKit_Tweens_TargetIsGone)
{
    TV_METHOD_INIT(TweenKit_Tweens_TargetIsGone);
    const TarvicMethodInfo* equality = TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object));
    if (tween->kind == kSequence)
    {
        auto* sequence = reinterpret_cast<TweenKit_Sequence*>(tween);
        for (int32_t i = 0; i < sequence->childCount; ++i)
        {
            if (TweenKit_Tweens_TargetIsGone(ElementAt(sequence->children, i), method))
                return true;
        }
        return false;
    }
    auto* tweener = reinterpret_cast<TweenKit_Tweener*>(tween);
    if (tween->kind != kTo)
        return KorvaEngine_Object_op_Equality(reinterpret_cast<KorvaEngine_Object*>(tweener->target), nullptr, equality);
    if (tweener->setter == nullptr)
        return false;
    System_Object* bound =
        System_Delegate_get_Target(reinterpret_cast<System_Delegate*>(tweener->setter), TV_METHOD(System.Delegate::get_Target()));
    if (bound == nullptr || tarvic::vm::Object::IsInst(reinterpret_cast<TarvicObject*>(bound), TV_CLASS(KorvaEngine.Object)) == nullptr)
        return false;
    return KorvaEngine_Object_op_Equality(reinterpret_cast<KorvaEngine_Object*>(bound), nullptr, equality);
}

// A tweener takes its start value and works out its end value from it; a
// sequence starts the children at its start.
TV_BODY(TweenKit_Tweens_StartTween)
{
    TV_METHOD_INIT(TweenKit_Tweens_StartTween);
    (void)method;
    tween->started = true;
    if (tween->kind == kSequence)
    {
        TweenKit_Tweens_ApplySequence(reinterpret_cast<TweenKit_Sequence*>(tween), 0.0f,
                                      TV_METHOD(TweenKit.Tweens::ApplySequence(TweenKit.Sequence, System.Single)));
        return;
    }
    auto* tweener = reinterpret_cast<TweenKit_Tweener*>(tween);
    const Vec3 start = TweenKit_Tweens_ReadValue(tweener, TV_METHOD(TweenKit.Tweens::ReadValue(TweenKit.Tweener)));
    const Vec3 given = tweener->givenValue;
    Vec3 end = tweener->isRelative ? Add(start, given) : given;
    switch (tweener->kind)
    {
    case kMoveX:
    case kScaleX:
        end = start;
        end.x = tweener->isRelative ? start.x + given.x : given.x;
        break;
    case kMoveY:
    case kScaleY:
        end = start;
        end.y = tweener->isRelative ? start.y + given.y : given.y;
        break;
    case kRotate:
        if (!tweener->isRelative)
            end = {start.x + ShortestTurn(start.x, given.x), start.y + ShortestTurn(start.y, given.y),
                   start.z + ShortestTurn(start.z, given.z)};
        break;
    default:
        break;
    }
    tweener->startValue = start;
    tweener->endValue = end;
}

// Moves the tween to that time (clamped to its whole time), passing each loop
// end it crosses on the way; a restart loop rewinds to its start.
TV_BODY(TweenKit_Tweens_Goto)
{
    TV_METHOD_INIT(TweenKit_Tweens_Goto);
    (void)method;
    const TarvicMethodInfo* apply = TV_METHOD(TweenKit.Tweens::Apply(TweenKit.Tween, System.Single));
    const float full = FullDuration(tween);
    elapsed = elapsed < 0.0f ? 0.0f : (elapsed > full ? full : elapsed);
    const int32_t from = LoopIndex(tween, tween->elapsed);
    const int32_t to = LoopIndex(tween, elapsed);
    const bool restart = tween->loopType == 0;
    if (to > from)
    {
        TweenKit_Tweens_Apply(tween, PlaysBackwards(tween, from) ? 0.0f : tween->duration, apply);
        const int32_t firstWhole = to - from - 1 > kMaxCrossedLoops ? to - kMaxCrossedLoops : from + 1;
        for (int32_t loop = firstWhole; loop < to; ++loop)
        {
            if (restart)
                TweenKit_Tweens_Apply(tween, 0.0f, apply);
            TweenKit_Tweens_Apply(tween, PlaysBackwards(tween, loop) ? 0.0f : tween->duration, apply);
        }
        if (restart)
            TweenKit_Tweens_Apply(tween, 0.0f, apply);
    }
    tween->elapsed = elapsed;
    TweenKit_Tweens_Apply(tween, PositionAt(tween, elapsed), apply);
}

// A tweener's value at that position in its loop, linear in time.
TV_BODY(TweenKit_Tweens_Apply)
{
    TV_METHOD_INIT(TweenKit_Tweens_Apply);
    (void)method;
    if (tween->kind == kSequence)
    {
        TweenKit_Tweens_ApplySequence(reinterpret_cast<TweenKit_Sequence*>(tween), position,
                                      TV_METHOD(TweenKit.Tweens::ApplySequence(TweenKit.Sequence, System.Single)));
        return;
    }
    auto* tweener = reinterpret_cast<TweenKit_Tweener*>(tween);
    float t = tweener->duration > 0.0f ? position / tweener->duration : 1.0f;
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    TweenKit_Tweens_WriteValue(tweener, Lerp(tweener->startValue, tweener->endValue, t),
                               TV_METHOD(TweenKit.Tweens::WriteValue(TweenKit.Tweener, KorvaEngine.Vector3)));
}

// The children whose spans meet the way from the position last applied to
// this one: forwards in their order, backwards in reverse order. A child
// starts when the sequence first reaches it and calls back once, the first
// time it reaches its end.
TV_BODY(TweenKit_Tweens_ApplySequence)
{
    TV_METHOD_INIT(TweenKit_Tweens_ApplySequence);
    (void)method;
    const float previous = sequence->lastPosition;
    const bool forwards = position >= previous;
    const float low = forwards ? previous : position;
    const float high = forwards ? position : previous;
    const int32_t count = sequence->childCount;
    sequence->lastPosition = position;
    for (int32_t i = 0; i < count; ++i)
    {
        TweenKit_Tween* child = ElementAt(sequence->children, forwards ? i : count - 1 - i);
        const float start = child->sequenceStart;
        const float span = SpanInSequence(child);
        if (start + span < low || start > high)
            continue;
        if (!child->started)
            TweenKit_Tweens_StartTween(child, TV_METHOD(TweenKit.Tweens::StartTween(TweenKit.Tween)));
        const float local = position - start;
        TweenKit_Tweens_Goto(child, local, TV_METHOD(TweenKit.Tweens::Goto(TweenKit.Tween, System.Single)));
        if (local >= span - kEndSlack)
            TweenKit_Tweens_Complete(child, TV_METHOD(TweenKit.Tweens::Complete(TweenKit.Tween)));
    }
}

TV_BODY(TweenKit_Tweens_Complete)
{
    TV_METHOD_INIT(TweenKit_Tweens_Complete);
    (void)method;
    if (tween->completed)
        return;
    tween->completed = true;
    if (tween->onComplete != nullptr)
        TweenKit_TweenCallback_Invoke(tween->onComplete, TV_METHOD(TweenKit.TweenCallback::Invoke()));
}

TV_BODY(TweenKit_Tweens_ReadValue)
{
    TV_METHOD_INIT(TweenKit_Tweens_ReadValue);
    (void)method;
    KorvaEngine_Transform* target = tweener->target;
    switch (tweener->kind)
    {
    case kMove:
    case kMoveX:
    case kMoveY:
        return KorvaEngine_Transform_get_position(target, TV_METHOD(KorvaEngine.Transform::get_position()));
    case kRotate:
        return KorvaEngine_Transform_get_eulerAngles(target, TV_METHOD(KorvaEngine.Transform::get_eulerAngles()));
    case kScale:
    case kScaleX:
    case kScaleY:
        return KorvaEngine_Transform_get_localScale(target, TV_METHOD(KorvaEngine.Transform::get_localScale()));
    default:
        if (tweener->getter == nullptr)
            tarvic::vm::Exception::RaiseNullReferenceException();
        return TweenKit_Vector3Getter_Invoke(tweener->getter, TV_METHOD(TweenKit.Vector3Getter::Invoke()));
    }
}

// A one-axis tween leaves the other axes where other tweens or scripts put
// them.
TV_BODY(TweenKit_Tweens_WriteValue)
{
    TV_METHOD_INIT(TweenKit_Tweens_WriteValue);
    (void)method;
    KorvaEngine_Transform* target = tweener->target;
    const TarvicMethodInfo* getPosition = TV_METHOD(KorvaEngine.Transform::get_position());
    const TarvicMethodInfo* setPosition = TV_METHOD(KorvaEngine.Transform::set_position(KorvaEngine.Vector3));
    const TarvicMethodInfo* getScale = TV_METHOD(KorvaEngine.Transform::get_localScale());
    const TarvicMethodInfo* setScale = TV_METHOD(KorvaEngine.Transform::set_localScale(KorvaEngine.Vector3));
    Vec3 current{};
    switch (tweener->kind)
    {
    case kMove:
        KorvaEngine_Transform_set_position(target, value, setPosition);
        return;
    case kMoveX:
        current = KorvaEngine_Transform_get_position(target, getPosition);
        current.x = value.x;
        KorvaEngine_Transform_set_position(target, current, setPosition);
        return;
    case kMoveY:
        current = KorvaEngine_Transform_get_position(target, getPosition);
        current.y = value.y;
        KorvaEngine_Transform_set_position(target, current, setPosition);
        return;
    case kRotate:
        KorvaEngine_Transform_set_eulerAngles(target, value, TV_METHOD(KorvaEngine.Transform::set_eulerAngles(KorvaEngine.Vector3)));
        return;
    case kScale:
        KorvaEngine_Transform_set_localScale(target, value, setScale);
        return;
    case kScaleX:
        current = KorvaEngine_Transform_get_localScale(target, getScale);
        current.x = value.x;
        KorvaEngine_Transform_set_localScale(target, current, setScale);
        return;
    case kScaleY:
        current = KorvaEngine_Transform_get_localScale(target, getScale);
        current.y = value.y;
        KorvaEngine_Transform_set_localScale(target, current, setScale);
        return;
    default:
        if (tweener->setter == nullptr)
            tarvic::vm::Exception::RaiseNullReferenceException();
        TweenKit_Vector3Setter_Invoke(tweener->setter, value, TV_METHOD(TweenKit.Vector3Setter::Invoke(KorvaEngine.Vector3)));
        return;
    }
}

// ---- Tween -----------------------------------------------------------------------------

TV_BODY(TweenKit_Tween_ctor)
{
    TV_METHOD_INIT(TweenKit_Tween_ctor);
    (void)method;
    System_Object_ctor(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::.ctor()));
    self->loops = 1;
}

TV_BODY(TweenKit_Tween_OnComplete)
{
    (void)method;
    self->onComplete = action;
    return self;
}

TV_BODY(TweenKit_Tween_SetRelative)
{
    (void)method;
    self->isRelative = isRelative;
    return self;
}

// Loops of 0 play once, as one loop does; any negative count is endless.
TV_BODY(TweenKit_Tween_SetLoops)
{
    (void)method;
    self->loops = loops == 0 ? 1 : (loops < 0 ? -1 : loops);
    self->loopType = loopType == 1 ? 1 : 0;
    return self;
}

TV_BODY(TweenKit_Tween_Duration)
{
    (void)method;
    return includeLoops ? FullDuration(self) : self->duration;
}

TV_BODY(TweenKit_Tweener_ctor)
{
    TV_METHOD_INIT(TweenKit_Tweener_ctor);
    (void)method;
    TweenKit_Tween_ctor(reinterpret_cast<TweenKit_Tween*>(self), TV_METHOD(TweenKit.Tween::.ctor()));
}

TV_BODY(TweenKit_Sequence_ctor)
{
    TV_METHOD_INIT(TweenKit_Sequence_ctor);
    (void)method;
    TweenKit_Tween_ctor(reinterpret_cast<TweenKit_Tween*>(self), TV_METHOD(TweenKit.Tween::.ctor()));
    self->kind = kSequence;
}

TV_BODY(TweenKit_Sequence_Append)
{
    TV_METHOD_INIT(TweenKit_Sequence_Append);
    (void)method;
    const float at = self->duration;
    TweenKit_Tweens_Own(self, t, at, TV_METHOD(TweenKit.Tweens::Own(TweenKit.Sequence, TweenKit.Tween, System.Single)));
    self->lastAppendStart = at;
    return self;
}

TV_BODY(TweenKit_Sequence_Join)
{
    TV_METHOD_INIT(TweenKit_Sequence_Join);
    (void)method;
    return TweenKit_Tweens_Own(self, t, self->lastAppendStart,
                               TV_METHOD(TweenKit.Tweens::Own(TweenKit.Sequence, TweenKit.Tween, System.Single)));
}

TV_BODY(TweenKit_Sequence_Insert)
{
    TV_METHOD_INIT(TweenKit_Sequence_Insert);
    (void)method;
    return TweenKit_Tweens_Own(self, t, atPosition, TV_METHOD(TweenKit.Tweens::Own(TweenKit.Sequence, TweenKit.Tween, System.Single)));
}

// ---- Tweens ----------------------------------------------------------------------------

// An absent option keeps its current value.
TV_BODY(TweenKit_Tweens_Init)
{
    TV_METHOD_INIT(TweenKit_Tweens_Init);
    (void)method;
    auto* statics = tarvic::codegen::StaticFieldsOf<TweenKit_Tweens_StaticFields>(TV_CLASS(TweenKit.Tweens));
    if (recycleAllByDefault.has_value)
        statics->s_Recycle = recycleAllByDefault.value;
    if (useSafeMode.has_value)
        statics->s_SafeModeOff = !useSafeMode.value;
    if (logBehaviour.has_value)
        statics->s_LogBehaviour = logBehaviour.value;
}

TV_BODY(TweenKit_Tweens_Move)
{
    TV_METHOD_INIT(TweenKit_Tweens_Move);
    (void)method;
    return TweenKit_Tweens_NewTweener(
        kMove, target, endValue, duration,
        TV_METHOD(TweenKit.Tweens::NewTweener(System.Int32, KorvaEngine.Transform, KorvaEngine.Vector3, System.Single)));
}

TV_BODY(TweenKit_Tweens_MoveX)
{
    TV_METHOD_INIT(TweenKit_Tweens_MoveX);
    (void)method;
    return TweenKit_Tweens_NewTweener(
        kMoveX, target, Vec3{endValue, 0.0f, 0.0f}, duration,
        TV_METHOD(TweenKit.Tweens::NewTweener(System.Int32, KorvaEngine.Transform, KorvaEngine.Vector3, System.Single)));
}

TV_BODY(TweenKit_Tweens_MoveY)
{
    TV_METHOD_INIT(TweenKit_Tweens_MoveY);
    (void)method;
    return TweenKit_Tweens_NewTweener(
        kMoveY, target, Vec3{0.0f, endValue, 0.0f}, duration,
        TV_METHOD(TweenKit.Tweens::NewTweener(System.Int32, KorvaEngine.Transform, KorvaEngine.Vector3, System.Single)));
}

// Mode 0 is the only mode: the shortest way is taken whatever the value.
TV_BODY(TweenKit_Tweens_Rotate)
{
    TV_METHOD_INIT(TweenKit_Tweens_Rotate);
    (void)method;
    (void)mode;
    return TweenKit_Tweens_NewTweener(
        kRotate, target, endValue, duration,
        TV_METHOD(TweenKit.Tweens::NewTweener(System.Int32, KorvaEngine.Transform, KorvaEngine.Vector3, System.Single)));
}

TV_BODY(TweenKit_Tweens_Scale)
{
    TV_METHOD_INIT(TweenKit_Tweens_Scale);
    (void)method;
    return TweenKit_Tweens_NewTweener(
        kScale, target, endValue, duration,
        TV_METHOD(TweenKit.Tweens::NewTweener(System.Int32, KorvaEngine.Transform, KorvaEngine.Vector3, System.Single)));
}

TV_BODY(TweenKit_Tweens_ScaleX)
{
    TV_METHOD_INIT(TweenKit_Tweens_ScaleX);
    (void)method;
    return TweenKit_Tweens_NewTweener(
        kScaleX, target, Vec3{endValue, 0.0f, 0.0f}, duration,
        TV_METHOD(TweenKit.Tweens::NewTweener(System.Int32, KorvaEngine.Transform, KorvaEngine.Vector3, System.Single)));
}

TV_BODY(TweenKit_Tweens_ScaleY)
{
    TV_METHOD_INIT(TweenKit_Tweens_ScaleY);
    (void)method;
    return TweenKit_Tweens_NewTweener(
        kScaleY, target, Vec3{0.0f, endValue, 0.0f}, duration,
        TV_METHOD(TweenKit.Tweens::NewTweener(System.Int32, KorvaEngine.Transform, KorvaEngine.Vector3, System.Single)));
}

TV_BODY(TweenKit_Tweens_To)
{
    TV_METHOD_INIT(TweenKit_Tweens_To);
    (void)method;
    TweenKit_Tween* tween = TweenKit_Tweens_NewTweener(
        kTo, nullptr, endValue, duration,
        TV_METHOD(TweenKit.Tweens::NewTweener(System.Int32, KorvaEngine.Transform, KorvaEngine.Vector3, System.Single)));
    auto* tweener = reinterpret_cast<TweenKit_Tweener*>(tween);
    tweener->getter = getter;
    tweener->setter = setter;
    return tween;
}

TV_BODY(TweenKit_Tweens_Sequence)
{
    TV_METHOD_INIT(TweenKit_Tweens_Sequence);
    (void)method;
    auto* sequence = reinterpret_cast<TweenKit_Sequence*>(tarvic::vm::Object::New(TV_CLASS(TweenKit.Sequence)));
    TweenKit_Sequence_ctor(sequence, TV_METHOD(TweenKit.Sequence::.ctor()));
    TweenKit_Tweens_AddActive(reinterpret_cast<TweenKit_Tween*>(sequence), TV_METHOD(TweenKit.Tweens::AddActive(TweenKit.Tween)));
    return sequence;
}

// Those not finished nor owned by a sequence.
TV_BODY(TweenKit_Tweens_ActiveCount)
{
    TV_METHOD_INIT(TweenKit_Tweens_ActiveCount);
    (void)method;
    auto* statics = tarvic::codegen::StaticFieldsOf<TweenKit_Tweens_StaticFields>(TV_CLASS(TweenKit.Tweens));
    int32_t live = 0;
    for (int32_t i = 0; i < statics->s_ActiveCount; ++i)
    {
        const TweenKit_Tween* tween = ElementAt(statics->s_Active, i);
        live += tween->finished || tween->sequenced ? 0 : 1;
    }
    return live;
}

// Each tween in creation order, those made during the pass included; then
// the finished ones leave. A tween whose setter or callback raises is logged
// and ends; the others go on.
TV_BODY(TweenKit_Tweens_Step)
{
    TV_METHOD_INIT(TweenKit_Tweens_Step);
    (void)method;
    auto* statics = tarvic::codegen::StaticFieldsOf<TweenKit_Tweens_StaticFields>(TV_CLASS(TweenKit.Tweens));
    const bool safeMode = !statics->s_SafeModeOff;
    const TarvicMethodInfo* stepOne = TV_METHOD(TweenKit.Tweens::StepOne(TweenKit.Tween, System.Single, System.Boolean));
    for (int32_t i = 0; i < statics->s_ActiveCount; ++i)
    {
        TweenKit_Tween* tween = ElementAt(statics->s_Active, i);
        try
        {
            TweenKit_Tweens_StepOne(tween, delta, safeMode, stepOne);
        }
        catch (const TarvicExceptionWrapper& raised)
        {
            tween->finished = true;
            KorvaEngine_DebugLog_LogException_Exception(reinterpret_cast<System_Exception*>(raised.exception),
                                                        TV_METHOD(KorvaEngine.DebugLog::LogException(System.Exception)));
        }
    }
    int32_t kept = 0;
    for (int32_t i = 0; i < statics->s_ActiveCount; ++i)
    {
        TweenKit_Tween* tween = ElementAt(statics->s_Active, i);
        ElementAt(statics->s_Active, i) = nullptr;
        if (!tween->finished && !tween->sequenced)
            ElementAt(statics->s_Active, kept++) = tween;
    }
    statics->s_ActiveCount = kept;
}

// Only the kept runner advances the tweens: one left over after the kept
// one was replaced does nothing.
TV_BODY(TweenKit_TweenRunner_LateUpdate)
{
    TV_METHOD_INIT(TweenKit_TweenRunner_LateUpdate);
    (void)method;
    if (tarvic::codegen::StaticFieldsOf<TweenKit_Tweens_StaticFields>(TV_CLASS(TweenKit.Tweens))->s_Runner != self)
        return;
    TweenKit_Tweens_Step(KorvaEngine_Time_get_deltaTime(TV_METHOD(KorvaEngine.Time::get_deltaTime())),
                         TV_METHOD(TweenKit.Tweens::Step(System.Single)));
}
