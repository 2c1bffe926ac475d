// Bodies of the scripts tvplay runs, written as converted code calls its callees.

#include <cstring>

#include "libtarvic/include/vm/Array.h"
#include "libtarvic/include/vm/Exception.h"
#include "libtarvic/include/vm/Object.h"
#include "tarvic-program.h"

// Reports script callbacks, coroutine steps and field values through Test_Probe calls, so the
// order of the output shows the order in which things ran. Test_Co_Start and Test_Co_Inner only
// build iterators; their text appears as MoveNext is called on them. Each iterator keeps its place
// in m_State and its yielded object in m_Current, and the outer one starts the inner one through
// m_This. The field probe sets one value in its constructor and reports its fields later, in
// Start.
TV_BODY(Game_Spinner_Awake)
{
    TV_METHOD_INIT(Game_Spinner_Awake);
    (void)self;
    (void)method;
    Test_Probe_Say(TV_STR("Awake"), TV_METHOD(Test.Probe::Say(System.String)));
}

TV_BODY(Game_Spinner_OnEnable)
{
    TV_METHOD_INIT(Game_Spinner_OnEnable);
    (void)self;
    (void)method;
    Test_Probe_Say(TV_STR("OnEnable"), TV_METHOD(Test.Probe::Say(System.String)));
}

TV_BODY(Game_Spinner_Start)
{
    TV_METHOD_INIT(Game_Spinner_Start);
    (void)self;
    (void)method;
    Test_Probe_Say(TV_STR("Start"), TV_METHOD(Test.Probe::Say(System.String)));
}

// m_Frames += 1; Probe.SayInt("Update", m_Frames);
// transform.position += new Vector3(0, 1, 0);
TV_BODY(Game_Spinner_Update)
{
    TV_METHOD_INIT(Game_Spinner_Update);
    (void)method;
    // Raised before it is reported, so a counter at 0 gives "Update" with 1 on the first call.
    self->m_Frames = self->m_Frames + 1;
    Test_Probe_SayInt(TV_STR("Update"), self->m_Frames, TV_METHOD(Test.Probe::SayInt(System.String, System.Int32)));
    KorvaEngine_Transform* transform = KorvaEngine_Component_get_transform(reinterpret_cast<KorvaEngine_Component*>(self),
                                                                           TV_METHOD(KorvaEngine.Component::get_transform()));
    // This is a copy of the position. Changing it would not move the object, so the sum has to be
    // written back with set_position at the end. Each call moves the object up by 1: from (0, 2,
    // 0) to (0, 3, 0).
    const KorvaEngine_Vector3 position = KorvaEngine_Transform_get_position(transform, TV_METHOD(KorvaEngine.Transform::get_position()));
    KorvaEngine_Vector3 step{};
    KorvaEngine_Vector3_ctor_Single_Single_Single(&step, 0.0f, 1.0f, 0.0f,
                                                  TV_METHOD(KorvaEngine.Vector3::.ctor(System.Single, System.Single, System.Single)));
    const KorvaEngine_Vector3 moved = KorvaEngine_Vector3_op_Addition(
        position, step, TV_METHOD(KorvaEngine.Vector3::op_Addition(KorvaEngine.Vector3, KorvaEngine.Vector3)));
    KorvaEngine_Transform_set_position(transform, moved, TV_METHOD(KorvaEngine.Transform::set_position(KorvaEngine.Vector3)));
}

// Ends each call by raising a managed InvalidOperationException, so it never completes normally.
TV_BODY(Game_Thrower_Update)
{
    TV_METHOD_INIT(Game_Thrower_Update);
    (void)self;
    (void)method;
    auto* exception =
        reinterpret_cast<System_InvalidOperationException*>(tarvic::vm::Object::New(TV_CLASS(System.InvalidOperationException)));
    // The object is allocated and constructed in separate calls. The constructor has to run before
    // the raise, since it is what receives the message.
    System_InvalidOperationException_ctor_String(exception, TV_STR("thrown in Update"),
                                                 TV_METHOD(System.InvalidOperationException::.ctor(System.String)));
    tarvic::vm::Exception::Raise(reinterpret_cast<TarvicObject*>(exception));
}

// StartIterator iterator = new StartIterator(0); iterator.m_This = this; return iterator;
TV_BODY(Test_Co_Start)
{
    TV_METHOD_INIT(Test_Co_Start);
    (void)method;
    // Calling Start runs none of the coroutine's steps: "start" is not reported until the first
    // MoveNext.
    auto* iterator = reinterpret_cast<Test_Co_StartIterator*>(tarvic::vm::Object::New(TV_CLASS(Test.Co + StartIterator)));
    // State 0 selects the first case of MoveNext. Another starting number would skip steps or end
    // the sequence at once.
    Test_Co_StartIterator_ctor(iterator, 0, TV_METHOD(Test.Co + StartIterator::.ctor(System.Int32)));
    // The constructor takes only the state, so the owner is stored here. It must be set before the
    // iterator reaches case 2, which uses it to create and start the inner coroutine.
    iterator->m_This = self;
    return reinterpret_cast<System_Object*>(iterator);
}

// Builds the inner iterator in the same way as Test_Co_Start and likewise runs none of its steps.
// The outer MoveNext calls this in case 2 and passes the result to StartCoroutine_Auto_Internal.
TV_BODY(Test_Co_Inner)
{
    TV_METHOD_INIT(Test_Co_Inner);
    (void)method;
    auto* iterator = reinterpret_cast<Test_Co_InnerIterator*>(tarvic::vm::Object::New(TV_CLASS(Test.Co + InnerIterator)));
    Test_Co_InnerIterator_ctor(iterator, 0, TV_METHOD(Test.Co + InnerIterator::.ctor(System.Int32)));
    iterator->m_This = self;
    return reinterpret_cast<System_Object*>(iterator);
}

TV_BODY(Test_Co_Update)
{
    TV_METHOD_INIT(Test_Co_Update);
    (void)self;
    (void)method;
    Test_Probe_Say(TV_STR("update"), TV_METHOD(Test.Probe::Say(System.String)));
}

TV_BODY(Test_Co_StartIterator_ctor)
{
    TV_METHOD_INIT(Test_Co_StartIterator_ctor);
    (void)method;
    System_Object_ctor(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::.ctor()));
    // Stored as given, with no range check. MoveNext handles 0 to 3 and treats other values as a
    // finished sequence.
    self->m_State = state;
}

// switch (m_State)
// {
// case 0: m_State = -1; Probe.Say("start"); m_Current = null; m_State = 1; return true;
// case 1: m_State = -1; Probe.Say("after null"); m_Current = new WaitForEndOfFrame(); m_State = 2; return true;
// case 2: m_State = -1; Probe.Say("end of frame");
//         m_Current = m_This.StartCoroutine_Auto_Internal(m_This.Inner()); m_State = 3; return true;
// case 3: m_State = -1; Probe.Say("after inner"); return false;
// }
// return false;
TV_BODY(Test_Co_StartIterator_MoveNext)
{
    TV_METHOD_INIT(Test_Co_StartIterator_MoveNext);
    (void)method;
    // Each call runs one step and leaves the number of the next. Starting from 0, four calls
    // return true, true, true and false, and m_Current is in turn null, the end-of-frame wait and
    // the inner coroutine. A fifth call finds -1 and returns false without reporting anything.
    switch (self->m_State)
    {
    case 0:
        // The state is -1 while a step runs and gets its next number only at the end. If a call in
        // the step raises, the state stays at -1, so a later MoveNext returns false instead of
        // repeating the step.
        self->m_State = -1;
        Test_Probe_Say(TV_STR("start"), TV_METHOD(Test.Probe::Say(System.String)));
        self->m_Current = nullptr;
        self->m_State = 1;
        return true;
    case 1:
    {
        self->m_State = -1;
        Test_Probe_Say(TV_STR("after null"), TV_METHOD(Test.Probe::Say(System.String)));
        auto* wait = reinterpret_cast<KorvaEngine_WaitForEndOfFrame*>(tarvic::vm::Object::New(TV_CLASS(KorvaEngine.WaitForEndOfFrame)));
        KorvaEngine_WaitForEndOfFrame_ctor(wait, TV_METHOD(KorvaEngine.WaitForEndOfFrame::.ctor()));
        // The wait object is published only after its constructor has run, and before the state
        // moves on, so a caller that sees true finds it complete in m_Current.
        self->m_Current = reinterpret_cast<System_Object*>(wait);
        self->m_State = 2;
        return true;
    }
    case 2:
    {
        self->m_State = -1;
        Test_Probe_Say(TV_STR("end of frame"), TV_METHOD(Test.Probe::Say(System.String)));
        // This creates the inner iterator without running it. The call after it is what hands the
        // iterator to the engine, with the outer script as the owner.
        System_Object* inner = Test_Co_Inner(self->m_This, TV_METHOD(Test.Co::Inner()));
        KorvaEngine_Coroutine* coroutine = KorvaEngine_MonoBehaviour_StartCoroutine_Auto_Internal(
            reinterpret_cast<KorvaEngine_MonoBehaviour*>(self->m_This), inner,
            TV_METHOD(KorvaEngine.MonoBehaviour::StartCoroutine_Auto_Internal(System.Collections.IEnumerator)));
        // What is yielded is the coroutine returned by the engine, not the inner iterator itself.
        // "after inner" is reported on the next MoveNext of this iterator, so its place relative
        // to "inner done" depends on when the caller resumes it.
        self->m_Current = reinterpret_cast<System_Object*>(coroutine);
        self->m_State = 3;
        return true;
    }
    // The last step yields nothing: m_Current still holds the coroutine from case 2, and the false
    // result tells the caller not to use it.
    case 3:
        self->m_State = -1;
        Test_Probe_Say(TV_STR("after inner"), TV_METHOD(Test.Probe::Say(System.String)));
        return false;
    default:
        return false;
    }
}

TV_BODY(Test_Co_StartIterator_get_Current)
{
    (void)method;
    // Reads the last yielded object without advancing, so repeated reads between two MoveNext
    // calls give the same object. A null here is a valid yield, as after the first step.
    return self->m_Current;
}

// throw new NotSupportedException();
TV_BODY(Test_Co_StartIterator_Reset)
{
    (void)self;
    (void)method;
    // The iterator cannot be rewound; running the sequence again takes a new one from
    // Test_Co_Start.
    tarvic::vm::Exception::Raise(tarvic::vm::Exception::GetNotSupportedException(""));
}

// Nothing is released and m_State is left alone, so disposing does not by itself finish the
// sequence.
TV_BODY(Test_Co_StartIterator_Dispose)
{
    (void)self;
    (void)method;
}

TV_BODY(Test_Co_InnerIterator_ctor)
{
    TV_METHOD_INIT(Test_Co_InnerIterator_ctor);
    (void)method;
    System_Object_ctor(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::.ctor()));
    self->m_State = state;
}

// switch (m_State)
// {
// case 0: m_State = -1; Probe.Say("inner"); m_Current = null; m_State = 1; return true;
// case 1: m_State = -1; Probe.Say("inner done"); return false;
// }
// return false;
TV_BODY(Test_Co_InnerIterator_MoveNext)
{
    TV_METHOD_INIT(Test_Co_InnerIterator_MoveNext);
    (void)method;
    // Same scheme as the outer iterator with a single yield: the first call reports "inner" and
    // returns true with a null m_Current, the second reports "inner done" and returns false, and
    // later calls return false silently.
    switch (self->m_State)
    {
    case 0:
        self->m_State = -1;
        Test_Probe_Say(TV_STR("inner"), TV_METHOD(Test.Probe::Say(System.String)));
        self->m_Current = nullptr;
        self->m_State = 1;
        return true;
    case 1:
        self->m_State = -1;
        Test_Probe_Say(TV_STR("inner done"), TV_METHOD(Test.Probe::Say(System.String)));
        return false;
    default:
        return false;
    }
}

TV_BODY(Test_Co_InnerIterator_get_Current)
{
    (void)method;
    return self->m_Current;
}

// throw new NotSupportedException();
TV_BODY(Test_Co_InnerIterator_Reset)
{
    (void)self;
    (void)method;
    tarvic::vm::Exception::Raise(tarvic::vm::Exception::GetNotSupportedException(""));
}

TV_BODY(Test_Co_InnerIterator_Dispose)
{
    (void)self;
    (void)method;
}

TV_BODY(Test_Stats_OnBeforeSerialize)
{
    TV_METHOD_INIT(Test_Stats_OnBeforeSerialize);
    (void)self;
    (void)method;
}

TV_BODY(Test_Stats_OnAfterDeserialize)
{
    TV_METHOD_INIT(Test_Stats_OnAfterDeserialize);
    (void)self;
    (void)method;
    // Reports only that the callback ran. It reads no fields, so it does not depend on which of
    // them have been filled in by then.
    Test_Probe_Say(TV_STR("after-deserialize stats"), TV_METHOD(Test.Probe::Say(System.String)));
}

TV_BODY(Test_FieldProbe_ctor)
{
    TV_METHOD_INIT(Test_FieldProbe_ctor);
    (void)method;
    KorvaEngine_MonoBehaviour_ctor(reinterpret_cast<KorvaEngine_MonoBehaviour*>(self), TV_METHOD(KorvaEngine.MonoBehaviour::.ctor()));
    // Set after the base constructor. Start reports this field last, so 99 there means nothing has
    // overwritten it since construction.
    self->unsaved = 99;
}

TV_BODY(Test_FieldProbe_OnBeforeSerialize)
{
    TV_METHOD_INIT(Test_FieldProbe_OnBeforeSerialize);
    (void)self;
    (void)method;
}

TV_BODY(Test_FieldProbe_OnAfterDeserialize)
{
    TV_METHOD_INIT(Test_FieldProbe_OnAfterDeserialize);
    (void)self;
    (void)method;
    Test_Probe_Say(TV_STR("after-deserialize probe"), TV_METHOD(Test.Probe::Say(System.String)));
}

namespace
{
// A new array of the list's elements (a null list gives an empty one).
template <class List> TarvicArray* ListElements(List* list, TarvicClass* elementClass, size_t elementSize)
{
    // The list's size is used, not the length of its backing array, which can be longer. A list of
    // 3 in storage for 4 gives an array of 3, without the spare slot.
    const int32_t count = list != nullptr ? list->size : 0;
    TarvicArray* array = tarvic::vm::Array::New(elementClass, count);
    // The test also keeps list->items from being read when the list is null, since the count is
    // then 0. elementSize must be the size of one element of elementClass: 4 bytes for Int32, a
    // pointer for strings. For strings only the references are copied, so both arrays share the
    // same objects.
    if (count > 0)
        std::memcpy(tarvic::vm::Array::GetFirstElementAddress(array), tarvic::vm::Array::GetFirstElementAddress(list->items),
                    elementSize * static_cast<size_t>(count));
    return array;
}
} // namespace

// Probe.SayInt("hp", hp); ... one call a field, in declaration order.
TV_BODY(Test_FieldProbe_Start)
{
    TV_METHOD_INIT(Test_FieldProbe_Start);
    (void)method;
    const TarvicMethodInfo* sayInt = TV_METHOD(Test.Probe::SayInt(System.String, System.Int32));
    const TarvicMethodInfo* sayText = TV_METHOD(Test.Probe::SayText(System.String, System.String));
    const TarvicMethodInfo* sayFloats = TV_METHOD(Test.Probe::SayFloats(System.String, System.Single[]));
    Test_Probe_SayInt(TV_STR("hp"), self->hp, sayInt);
    // Written as 1 or 0 because it goes through the integer call.
    Test_Probe_SayInt(TV_STR("alive"), self->alive ? 1 : 0, sayInt);
    Test_Probe_SayText(TV_STR("title"), self->title, sayText);

    // The three components are packed into one array, so the position is reported in a single call
    // in the order x, y, z.
    TarvicArray* spawn = tarvic::vm::Array::New(TV_CLASS(System.Single), 3);
    const float where[] = {self->spawn.x, self->spawn.y, self->spawn.z};
    std::memcpy(tarvic::vm::Array::GetFirstElementAddress(spawn), where, sizeof(where));
    Test_Probe_SayFloats(TV_STR("spawn"), spawn, sayFloats);

    TarvicArray* path = ListElements(self->path, TV_CLASS(System.Int32), sizeof(int32_t));
    Test_Probe_SayInts(TV_STR("path"), path, TV_METHOD(Test.Probe::SayInts(System.String, System.Int32[])));

    Test_Stats* stats = self->stats;
    // A missing stats object is reported as speed 0 and does not raise, so this line alone cannot
    // tell it from a real speed of 0.
    Test_Probe_SayFloat(TV_STR("stats.speed"), stats != nullptr ? stats->speed : 0.0f,
                        TV_METHOD(Test.Probe::SayFloat(System.String, System.Single)));
    // A null stats and a null tags list both reach the helper as a null list and come out as an
    // empty array, so the tags line is still reported.
    TarvicArray* tags = ListElements(stats != nullptr ? stats->tags : nullptr, TV_CLASS(System.String), sizeof(System_String*));
    Test_Probe_SayTexts(TV_STR("stats.tags"), tags, TV_METHOD(Test.Probe::SayTexts(System.String, System.String[])));

    // The name is asked for only when a target is set; otherwise the text null takes its place. An
    // object actually named null would read the same.
    System_String* target = self->target != nullptr ? KorvaEngine_Object_get_name(reinterpret_cast<KorvaEngine_Object*>(self->target),
                                                                                  TV_METHOD(KorvaEngine.Object::get_name()))
                                                    : TV_STR("null");
    Test_Probe_SayText(TV_STR("target"), target, sayText);
    Test_Probe_SayLong(TV_STR("big"), self->big, TV_METHOD(Test.Probe::SayLong(System.String, System.Int64)));
    Test_Probe_SayInt(TV_STR("mode"), self->mode, sayInt);
    Test_Probe_SayInt(TV_STR("unsaved"), self->unsaved, sayInt);
}
