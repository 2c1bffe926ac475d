// Bodies of the script playables.

#include <cstdio>

#include "libtarvic/include/vm/String.h"
#include "tarvic-program.h"

namespace
{
void JournalPlayableLine(const char* line)
{
    Fixtures_Journal_Add(reinterpret_cast<System_String*>(tarvic::vm::String::New(line)), TV_METHOD(Fixtures.Journal::Add(System.String)));
}

void JournalPlayableTime(const char* what, double time)
{
    char line[64];
    std::snprintf(line, sizeof(line), "%s %g", what, time);
    JournalPlayableLine(line);
}
} // namespace

TV_BODY(Test_CountingPlayable_PrepareFrame)
{
    TV_METHOD_INIT(Test_CountingPlayable_PrepareFrame);
    (void)self;
    (void)method;
    JournalPlayableTime("PrepareFrame", info.m_Time);
}

TV_BODY(Test_CountingPlayable_ProcessFrame)
{
    TV_METHOD_INIT(Test_CountingPlayable_ProcessFrame);
    (void)self;
    (void)method;
    (void)playerData;
    JournalPlayableTime("ProcessFrame", info.m_Time);
}

TV_BODY(Test_CountingPlayable_OnSetTime)
{
    TV_METHOD_INIT(Test_CountingPlayable_OnSetTime);
    (void)self;
    (void)method;
    JournalPlayableTime("OnSetTime", static_cast<double>(localTime));
}

TV_BODY(Test_CountingPlayable_OnDestroy)
{
    TV_METHOD_INIT(Test_CountingPlayable_OnDestroy);
    (void)self;
    (void)method;
    JournalPlayableLine("OnDestroy");
}

TV_BODY(Test_SilentPlayable_Unrelated)
{
    TV_METHOD_INIT(Test_SilentPlayable_Unrelated);
    (void)self;
    (void)method;
}
