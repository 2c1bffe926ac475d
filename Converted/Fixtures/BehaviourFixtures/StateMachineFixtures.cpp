// Bodies of the controller tests' state machine behaviours.

#include <cstring>
#include <string>

#include "libtarvic/include/vm/Object.h"
#include "libtarvic/include/vm/String.h"
#include "tarvic-program.h"

namespace
{
// State machine callbacks are recorded as journal lines that name the callback and, in most
// probes, the state. StateName turns the hash in the state info back into a readable name, and
// StateJournal makes the runtime string and adds it. The bodies keep no state, so the journal
// alone shows which callbacks ran and in what order.
void StateJournal(const std::string& line, const TarvicMethodInfo* add)
{
    Fixtures_Journal_Add(reinterpret_cast<System_String*>(tarvic::vm::String::New(line.c_str())), add);
}

// The state's name among the controller tests' states, else its hash.
std::string StateName(const KorvaEngine_AnimatorStateInfo& info, const TarvicMethodInfo* hash)
{
    // A hash cannot be turned back into text, so each known name is hashed and compared. A state
    // outside this list is still identifiable, because its hash is returned as a decimal number.
    for (const char* name : {"A", "B", "C"})
    {
        auto* text = reinterpret_cast<System_String*>(tarvic::vm::String::New(name));
        if (KorvaEngine_Animator_StringToHash(text, hash) == info.stateHash0)
            return name;
    }
    return std::to_string(info.stateHash0);
}
} // namespace

TV_BODY(Test_StateProbe_OnStateEnter)
{
    TV_METHOD_INIT(Test_StateProbe_OnStateEnter);
    (void)method;
    (void)self;
    (void)animator;
    (void)layerIndex;
    // The array takes its size from the parameter, so the comparison covers the whole value even
    // if that type grows.
    static const uint8_t kZero[sizeof(controller)] = {};
    // The controller counts as present when at least one of its bytes is not zero. Entering state
    // A then gives "OnStateEnter A with controller", and an all-zero value gives "OnStateEnter A".
    const bool handle = std::memcmp(&controller, kZero, sizeof(controller)) != 0;
    StateJournal("OnStateEnter " + StateName(stateInfo, TV_METHOD(KorvaEngine.Animator::StringToHash(System.String))) +
                     (handle ? " with controller" : ""),
                 TV_METHOD(Fixtures.Journal::Add(System.String)));
}

TV_BODY(Test_StateProbe_OnStateUpdate)
{
    TV_METHOD_INIT(Test_StateProbe_OnStateUpdate);
    (void)method;
    (void)self;
    (void)animator;
    (void)layerIndex;
    StateJournal("OnStateUpdate " + StateName(stateInfo, TV_METHOD(KorvaEngine.Animator::StringToHash(System.String))),
                 TV_METHOD(Fixtures.Journal::Add(System.String)));
}

TV_BODY(Test_StateProbe_OnStateExit)
{
    TV_METHOD_INIT(Test_StateProbe_OnStateExit);
    (void)method;
    (void)self;
    (void)animator;
    (void)layerIndex;
    StateJournal("OnStateExit " + StateName(stateInfo, TV_METHOD(KorvaEngine.Animator::StringToHash(System.String))),
                 TV_METHOD(Fixtures.Journal::Add(System.String)));
}

// The prefix differs from that of StateProbe, so the two can share a journal and their enter lines
// stay distinct.
TV_BODY(Test_EnterOnlyProbe_OnStateEnter)
{
    TV_METHOD_INIT(Test_EnterOnlyProbe_OnStateEnter);
    (void)method;
    (void)self;
    (void)animator;
    (void)layerIndex;
    StateJournal("EnterOnly " + StateName(stateInfo, TV_METHOD(KorvaEngine.Animator::StringToHash(System.String))),
                 TV_METHOD(Fixtures.Journal::Add(System.String)));
}

// The state is left out of the line, so the text is the same whichever state was entered.
TV_BODY(Test_WrongEnterProbe_OnStateEnter)
{
    TV_METHOD_INIT(Test_WrongEnterProbe_OnStateEnter);
    (void)method;
    (void)self;
    (void)animator;
    (void)stateInfo;
    (void)layerIndex;
    StateJournal("WrongEnter", TV_METHOD(Fixtures.Journal::Add(System.String)));
}

TV_BODY(Test_OddCountProbe_OnStateEnter)
{
    TV_METHOD_INIT(Test_OddCountProbe_OnStateEnter);
    (void)method;
    (void)self;
    StateJournal("OddEnter", TV_METHOD(Fixtures.Journal::Add(System.String)));
}

// This body takes an extra parameter after the controller and ignores it; the fixed text records
// only that the call arrived.
TV_BODY(Test_OddCountProbe_OnStateExit)
{
    TV_METHOD_INIT(Test_OddCountProbe_OnStateExit);
    (void)method;
    (void)self;
    (void)animator;
    (void)stateInfo;
    (void)layerIndex;
    (void)controller;
    (void)extra;
    StateJournal("OddExit", TV_METHOD(Fixtures.Journal::Add(System.String)));
}
