// Bodies of the animation events tests' receiver.

#include <string>

#include "libtarvic/include/vm/Object.h"
#include "libtarvic/include/vm/String.h"
#include "tarvic-program.h"

namespace
{
// Turns calls on the test objects into journal lines, so a test can tell which handler ran and
// what it was given. The bodies build their line as a std::string, with AnimationText converting
// managed strings, and AnimationJournal copies it into a new managed string for
// Fixtures_Journal_Add. Each body resolves the journal's method record itself and hands it down as
// add. The receiver bodies keep no state, while the animated fields body reports its own object's
// current values.
void AnimationJournal(const std::string& line, const TarvicMethodInfo* add)
{
    Fixtures_Journal_Add(reinterpret_cast<System_String*>(tarvic::vm::String::New(line.c_str())), add);
}

// A null reference becomes the word "null", while an empty string stays empty, so the two give
// different journal lines.
std::string AnimationText(System_String* text)
{
    return text == nullptr ? "null" : tarvic::vm::String::ToUtf8(reinterpret_cast<const TarvicString*>(text));
}
} // namespace

TV_BODY(Test_EventReceiver_Ping)
{
    TV_METHOD_INIT(Test_EventReceiver_Ping);
    (void)method;
    (void)self;
    AnimationJournal("ping", TV_METHOD(Fixtures.Journal::Add(System.String)));
}

TV_BODY(Test_EventReceiver_TakeFloat)
{
    TV_METHOD_INIT(Test_EventReceiver_TakeFloat);
    (void)method;
    (void)self;
    // std::to_string writes a float with six decimals, so 1.5 is journalled as "float 1.500000";
    // expected texts must use that form.
    AnimationJournal("float " + std::to_string(value), TV_METHOD(Fixtures.Journal::Add(System.String)));
}

TV_BODY(Test_EventReceiver_TakeInt)
{
    TV_METHOD_INIT(Test_EventReceiver_TakeInt);
    (void)method;
    (void)self;
    AnimationJournal("int " + std::to_string(value), TV_METHOD(Fixtures.Journal::Add(System.String)));
}

TV_BODY(Test_EventReceiver_TakeString)
{
    TV_METHOD_INIT(Test_EventReceiver_TakeString);
    (void)method;
    (void)self;
    AnimationJournal("string " + AnimationText(value), TV_METHOD(Fixtures.Journal::Add(System.String)));
}

TV_BODY(Test_EventReceiver_TakeObject)
{
    TV_METHOD_INIT(Test_EventReceiver_TakeObject);
    (void)method;
    (void)self;
    // Just the presence of the object is recorded, not its type or name.
    AnimationJournal(value == nullptr ? "object null" : "object", TV_METHOD(Fixtures.Journal::Add(System.String)));
}

TV_BODY(Test_EventReceiver_TakeTransform)
{
    TV_METHOD_INIT(Test_EventReceiver_TakeTransform);
    (void)method;
    (void)self;
    AnimationJournal(value == nullptr ? "transform null" : "transform", TV_METHOD(Fixtures.Journal::Add(System.String)));
}

TV_BODY(Test_EventReceiver_TakeEvent)
{
    TV_METHOD_INIT(Test_EventReceiver_TakeEvent);
    (void)method;
    (void)self;
    // The null test has to come first, as the other branch reads the event's fields. The order is
    // function name, float, int, source: "Hit", 0.5, 3 and 1 give "event Hit 0.500000 3 1", and a
    // null name reads "null".
    AnimationJournal(value == nullptr ? "event null"
                                      : "event " + AnimationText(value->m_FunctionName) + " " + std::to_string(value->m_FloatParameter) +
                                            " " + std::to_string(value->m_IntParameter) + " " + std::to_string(value->m_Source),
                     TV_METHOD(Fixtures.Journal::Add(System.String)));
}

TV_BODY(Test_EventReceiver_TakeMood)
{
    TV_METHOD_INIT(Test_EventReceiver_TakeMood);
    (void)method;
    (void)self;
    // The cast journals the number rather than a name: a value of 2 gives "mood 2".
    AnimationJournal("mood " + std::to_string(static_cast<int>(value)), TV_METHOD(Fixtures.Journal::Add(System.String)));
}

TV_BODY(Test_EventReceiver_TwoArguments)
{
    TV_METHOD_INIT(Test_EventReceiver_TwoArguments);
    (void)method;
    (void)self;
    (void)first;
    (void)second;
    // Both arguments are dropped, so the line proves the call but not what was passed.
    AnimationJournal("two", TV_METHOD(Fixtures.Journal::Add(System.String)));
}

TV_BODY(Test_AnimatedFields_OnDidApplyAnimationProperties)
{
    TV_METHOD_INIT(Test_AnimatedFields_OnDidApplyAnimationProperties);
    (void)method;
    // The fields are read at the moment of the call, so the line shows the values the object holds
    // by then. A float speed of 2.5 with flag set gives "applied 2.500000 1".
    AnimationJournal("applied " + std::to_string(self->speed) + " " + std::to_string(self->flag ? 1 : 0),
                     TV_METHOD(Fixtures.Journal::Add(System.String)));
}
