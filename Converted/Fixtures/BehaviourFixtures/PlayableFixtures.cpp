// Bodies of the script playables.

#include <cstdio>

#include "libtarvic/include/vm/String.h"
#include "tarvic-program.h"

namespace
{
// Playable callbacks are recorded as journal lines, with a time where the callback carries one, so
// a run can be checked by order and by time. PlayableLine joins the two with %g, which drops
// trailing zeros: 0.5 gives "PrepareFrame 0.5" and 2.0 gives "PrepareFrame 2".
System_String* PlayableLine(const char* what, double time)
{
    char line[64];
    std::snprintf(line, sizeof(line), "%s %g", what, time);
    return reinterpret_cast<System_String*>(tarvic::vm::String::New(line));
}
} // namespace

TV_BODY(Test_CountingPlayable_PrepareFrame)
{
    TV_METHOD_INIT(Test_CountingPlayable_PrepareFrame);
    (void)self;
    (void)method;
    Fixtures_Journal_Add(PlayableLine("PrepareFrame", info.m_Time), TV_METHOD(Fixtures.Journal::Add(System.String)));
}

TV_BODY(Test_CountingPlayable_ProcessFrame)
{
    TV_METHOD_INIT(Test_CountingPlayable_ProcessFrame);
    (void)self;
    (void)method;
    (void)playerData;
    Fixtures_Journal_Add(PlayableLine("ProcessFrame", info.m_Time), TV_METHOD(Fixtures.Journal::Add(System.String)));
}

TV_BODY(Test_CountingPlayable_OnSetTime)
{
    TV_METHOD_INIT(Test_CountingPlayable_OnSetTime);
    (void)self;
    (void)method;
    // The float is widened to fit PlayableLine. The %g format keeps six significant digits, so
    // 0.1f still prints as 0.1.
    Fixtures_Journal_Add(PlayableLine("OnSetTime", static_cast<double>(localTime)), TV_METHOD(Fixtures.Journal::Add(System.String)));
}

TV_BODY(Test_CountingPlayable_OnDestroy)
{
    TV_METHOD_INIT(Test_CountingPlayable_OnDestroy);
    (void)self;
    (void)method;
    Fixtures_Journal_Add(reinterpret_cast<System_String*>(tarvic::vm::String::New("OnDestroy")),
                         TV_METHOD(Fixtures.Journal::Add(System.String)));
}

// This body adds no line, so a call to it leaves no trace in the journal.
TV_BODY(Test_SilentPlayable_Unrelated)
{
    TV_METHOD_INIT(Test_SilentPlayable_Unrelated);
    (void)self;
    (void)method;
}
