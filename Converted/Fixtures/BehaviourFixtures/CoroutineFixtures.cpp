// Bodies of the coroutine fixtures.

#include <cstdio>
#include <string>

#include "libtarvic/include/vm/Array.h"
#include "libtarvic/include/vm/Exception.h"
#include "libtarvic/include/vm/Object.h"
#include "libtarvic/include/vm/String.h"
#include "tarvic-program.h"

namespace
{
std::string CoroutineFixtureUtf8(const System_String* text)
{
    return tarvic::vm::String::ToUtf8(reinterpret_cast<const TarvicString*>(text));
}

System_String* CoroutineFixtureString(const std::string& text)
{
    return reinterpret_cast<System_String*>(tarvic::vm::String::New(text.c_str()));
}

// "<label> <what>" of a Runner.
System_String* RunnerLine(const Fixtures_Coroutines_Runner* self, const std::string& what)
{
    return CoroutineFixtureString(CoroutineFixtureUtf8(self->label) + " " + what);
}

// Formats with %g: six significant digits and no trailing zeros, so 2.0 gives "2", 1.5 gives "1.5"
// and 1234567 gives "1.23457e+06". Output of this form stays far below the 32 characters of the
// buffer.
std::string CoroutineFixtureNumber(double value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%g", value);
    return text;
}

// new Sequence { label = label, items = new object[count] }, the classes and
// the constructor given by the calling body.
System_Object* NewFixtureSequence(TarvicClass* sequenceClass, const TarvicMethodInfo* constructor, TarvicClass* objectClass,
                                  const std::string& label, int32_t count)
{
    auto* sequence = reinterpret_cast<Fixtures_Coroutines_Sequence*>(tarvic::vm::Object::New(sequenceClass));
    // Must run before the assignments below, or it could overwrite the label and items given here.
    Fixtures_Coroutines_Sequence_ctor(sequence, constructor);
    sequence->label = CoroutineFixtureString(label);
    // A count of 0 leaves items null, which MoveNext treats as a length of 0. For larger counts
    // nothing here fills the slots, so the steps yield null.
    sequence->items = count > 0 ? tarvic::vm::Array::New(objectClass, count) : nullptr;
    return reinterpret_cast<System_Object*>(sequence);
}
} // namespace

// Advances one step and journals it. With three items and m_Step at 0, calls one to three journal
// "<label> 1" to "<label> 3" and return true; the fourth journals "<label> end" and returns false.
TV_BODY(Fixtures_Coroutines_Sequence_MoveNext)
{
    TV_METHOD_INIT(Fixtures_Coroutines_Sequence_MoveNext);
    (void)method;
    // Counted before the tests below, so throwAt and stopAllAt are numbered from 1. A step that
    // throws stays counted, and another call would go on with the step after it.
    self->m_Step = self->m_Step + 1;
    const std::string label = CoroutineFixtureUtf8(self->label);
    // Comes before the journal and m_Current are touched: a throwing step leaves no line, and
    // Current keeps the value of the step before.
    if (self->m_Step == self->throwAt)
    {
        auto* exception =
            reinterpret_cast<System_InvalidOperationException*>(tarvic::vm::Object::New(TV_CLASS(System.InvalidOperationException)));
        System_InvalidOperationException_ctor_String(exception, TV_STR("step"),
                                                     TV_METHOD(System.InvalidOperationException::.ctor(System.String)));
        tarvic::vm::Exception::Raise(reinterpret_cast<TarvicObject*>(exception));
    }
    // Stops the owner's coroutines from inside a running step. The body then carries on, so this
    // step is still journalled and still returns its usual result.
    if (self->m_Step == self->stopAllAt && self->owner != nullptr)
        KorvaEngine_MonoBehaviour_StopAllCoroutines(self->owner, TV_METHOD(KorvaEngine.MonoBehaviour::StopAllCoroutines()));
    const auto count = self->items != nullptr ? static_cast<int32_t>(tarvic::vm::Array::GetLength(self->items)) : 0;
    // m_Step keeps growing past the end, so each further call journals another "end" line and
    // returns false again.
    if (self->m_Step > count)
    {
        self->m_Current = nullptr;
        Fixtures_Journal_Add(CoroutineFixtureString(label + " end"), TV_METHOD(Fixtures.Journal::Add(System.String)));
        return false;
    }
    auto* const* items = reinterpret_cast<System_Object* const*>(tarvic::vm::Array::GetFirstElementAddress(self->items));
    // Steps count from 1 and slots from 0, so step 1 reads items[0]. The test above has ruled out
    // a null array and a step past its end.
    self->m_Current = items[self->m_Step - 1];
    Fixtures_Journal_Add(CoroutineFixtureString(label + " " + std::to_string(self->m_Step)),
                         TV_METHOD(Fixtures.Journal::Add(System.String)));
    return true;
}

// Hands back what the last completed MoveNext stored, which is null once the sequence has ended.
TV_BODY(Fixtures_Coroutines_Sequence_get_Current)
{
    (void)method;
    return self->m_Current;
}

// Raises NotSupportedException and leaves m_Step alone, so a sequence can't be rewound; a new run
// needs a new object.
TV_BODY(Fixtures_Coroutines_Sequence_Reset)
{
    TV_METHOD_INIT(Fixtures_Coroutines_Sequence_Reset);
    (void)method;
    (void)self;
    tarvic::vm::Exception::Raise(tarvic::vm::Exception::GetNotSupportedException(""));
}

// An enumerator without an end: MoveNext returns true on each call and journals nothing, so a loop
// that waits for false would never finish. Whoever drives it has to stop it.
TV_BODY(Fixtures_Coroutines_Spinning_MoveNext)
{
    (void)self;
    (void)method;
    return true;
}

TV_BODY(Fixtures_Coroutines_Spinning_get_Current)
{
    (void)self;
    (void)method;
    return nullptr;
}

// There is no position to rewind, so this does nothing, where the Reset of Sequence raises.
TV_BODY(Fixtures_Coroutines_Spinning_Reset)
{
    (void)self;
    (void)method;
}

// Marks a phase in the journal so that the lines of coroutine steps can be placed before or after
// it. The line has no label, so two markers write identical text.
TV_BODY(Fixtures_Coroutines_Marker_FixedUpdate)
{
    TV_METHOD_INIT(Fixtures_Coroutines_Marker_FixedUpdate);
    (void)self;
    (void)method;
    Fixtures_Journal_Add(TV_STR("FixedUpdate"), TV_METHOD(Fixtures.Journal::Add(System.String)));
}

TV_BODY(Fixtures_Coroutines_Marker_Update)
{
    TV_METHOD_INIT(Fixtures_Coroutines_Marker_Update);
    (void)self;
    (void)method;
    Fixtures_Journal_Add(TV_STR("Update"), TV_METHOD(Fixtures.Journal::Add(System.String)));
}

TV_BODY(Fixtures_Coroutines_Marker_LateUpdate)
{
    TV_METHOD_INIT(Fixtures_Coroutines_Marker_LateUpdate);
    (void)self;
    (void)method;
    Fixtures_Journal_Add(TV_STR("LateUpdate"), TV_METHOD(Fixtures.Journal::Add(System.String)));
}

// Makes a sequence of three steps. For label "A" it journals "A ticker 1", "A ticker 2", "A ticker
// 3" and, on the fourth MoveNext, "A ticker end".
TV_BODY(Fixtures_Coroutines_Runner_Ticker)
{
    TV_METHOD_INIT(Fixtures_Coroutines_Runner_Ticker);
    (void)method;
    return NewFixtureSequence(TV_CLASS(Fixtures.Coroutines.Sequence), TV_METHOD(Fixtures.Coroutines.Sequence::.ctor()),
                              TV_CLASS(System.Object), CoroutineFixtureUtf8(self->label) + " ticker", 3);
}

// A sequence with no items: the first MoveNext already journals "<label> once end" and returns
// false.
TV_BODY(Fixtures_Coroutines_Runner_Once)
{
    TV_METHOD_INIT(Fixtures_Coroutines_Runner_Once);
    (void)method;
    return NewFixtureSequence(TV_CLASS(Fixtures.Coroutines.Sequence), TV_METHOD(Fixtures.Coroutines.Sequence::.ctor()),
                              TV_CLASS(System.Object), CoroutineFixtureUtf8(self->label) + " once", 0);
}

TV_BODY(Fixtures_Coroutines_Runner_TakeInt)
{
    TV_METHOD_INIT(Fixtures_Coroutines_Runner_TakeInt);
    (void)method;
    Fixtures_Journal_Add(RunnerLine(self, "TakeInt " + std::to_string(value)), TV_METHOD(Fixtures.Journal::Add(System.String)));
}

// The float widens to double for the formatting, and the six digits hide the rounding this
// exposes: 0.1f still prints as 0.1.
TV_BODY(Fixtures_Coroutines_Runner_TakeFloat)
{
    TV_METHOD_INIT(Fixtures_Coroutines_Runner_TakeFloat);
    (void)method;
    Fixtures_Journal_Add(RunnerLine(self, "TakeFloat " + CoroutineFixtureNumber(value)), TV_METHOD(Fixtures.Journal::Add(System.String)));
}

TV_BODY(Fixtures_Coroutines_Runner_TakeDouble)
{
    TV_METHOD_INIT(Fixtures_Coroutines_Runner_TakeDouble);
    (void)method;
    Fixtures_Journal_Add(RunnerLine(self, "TakeDouble " + CoroutineFixtureNumber(value)), TV_METHOD(Fixtures.Journal::Add(System.String)));
}

TV_BODY(Fixtures_Coroutines_Runner_TakeLong)
{
    TV_METHOD_INIT(Fixtures_Coroutines_Runner_TakeLong);
    (void)method;
    Fixtures_Journal_Add(RunnerLine(self, "TakeLong " + std::to_string(value)), TV_METHOD(Fixtures.Journal::Add(System.String)));
}

// Writes the word, where std::to_string would have given 1 or 0.
TV_BODY(Fixtures_Coroutines_Runner_TakeBool)
{
    TV_METHOD_INIT(Fixtures_Coroutines_Runner_TakeBool);
    (void)method;
    Fixtures_Journal_Add(RunnerLine(self, value ? "TakeBool true" : "TakeBool false"), TV_METHOD(Fixtures.Journal::Add(System.String)));
}

// Keeps the argument order visible: integers 3 and 4 on label "A" give "A TakeTwo 3 4", so swapped
// arguments would show.
TV_BODY(Fixtures_Coroutines_Runner_TakeTwo)
{
    TV_METHOD_INIT(Fixtures_Coroutines_Runner_TakeTwo);
    (void)method;
    Fixtures_Journal_Add(RunnerLine(self, "TakeTwo " + std::to_string(first) + " " + std::to_string(second)),
                         TV_METHOD(Fixtures.Journal::Add(System.String)));
}
