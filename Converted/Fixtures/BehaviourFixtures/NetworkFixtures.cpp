// Bodies of the remote-call fixtures.

#include <cstdio>
#include <string>

#include "libtarvic/include/vm/Array.h"
#include "libtarvic/include/vm/Exception.h"
#include "libtarvic/include/vm/Object.h"
#include "libtarvic/include/vm/String.h"
#include "tarvic-program.h"

namespace
{
// Writes each received remote call to the journal as one line, made of the receiver's label, the
// method name and the arguments as text. The Take methods format their values with the helpers at
// the top, NetworkLine joins the label and makes the managed string, and Fixtures_Journal_Add
// stores it. Routine also returns an enumerator, whose single step adds a line of its own when
// something drives it. Numbers formatted here with %g have at most six significant digits, so
// 1234567 becomes 1.23457e+06.
std::string NetworkFixtureNumber(double value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%g", value);
    return text;
}

// A null string becomes the word null, so it reads the same as a string that really holds "null".
// This applies to labels as well as to arguments.
std::string NetworkFixtureText(const System_String* text)
{
    return text != nullptr ? tarvic::vm::String::ToUtf8(reinterpret_cast<const TarvicString*>(text)) : std::string("null");
}

// "<label> <what>" as a managed string.
System_String* NetworkLine(const System_String* label, const std::string& what)
{
    const std::string line = NetworkFixtureText(label) + " " + what;
    return reinterpret_cast<System_String*>(tarvic::vm::String::New(line.c_str()));
}

// The length of a received array; null as 0.
template <class ArrayPointer> std::string NetworkArrayLength(ArrayPointer values)
{
    // A null array and an empty one both give "0", so the journal line can't tell them apart.
    return std::to_string(values != nullptr ? tarvic::vm::Array::GetLength(values) : 0);
}

// The three parts are joined by slashes in the order a, b, c: 1, 0 and 4 give "1/0/4".
std::string ViewIDText(const KorvaEngine_NetworkViewID& viewID)
{
    return std::to_string(viewID.a) + "/" + std::to_string(viewID.b) + "/" + std::to_string(viewID.c);
}
} // namespace

TV_BODY(Fixtures_Networking_Receiver_Move)
{
    TV_METHOD_INIT(Fixtures_Networking_Receiver_Move);
    (void)method;
    // For label A, step 3, null text, position (1, 2.5, 0), time 0.5, sender 2 and view 1/0/4 the
    // line is "A Move 3 null 1,2.5,0 time 0.5 sender 2 view 1/0/4".
    Fixtures_Journal_Add(NetworkLine(self->label, "Move " + std::to_string(step) + " " + NetworkFixtureText(text) + " " +
                                                      NetworkFixtureNumber(position.x) + "," + NetworkFixtureNumber(position.y) + "," +
                                                      NetworkFixtureNumber(position.z) + " time " + NetworkFixtureNumber(info.m_TimeStamp) +
                                                      " sender " + std::to_string(info.m_Sender.index) + " view " +
                                                      ViewIDText(info.m_ViewID)),
                         TV_METHOD(Fixtures.Journal::Add(System.String)));
}

TV_BODY(Fixtures_Networking_Receiver_TakeBool)
{
    TV_METHOD_INIT(Fixtures_Networking_Receiver_TakeBool);
    (void)method;
    // The value is spelled as a word here, unlike the 1 and 0 that BoolRecorder writes.
    Fixtures_Journal_Add(NetworkLine(self->label, value ? "TakeBool true" : "TakeBool false"),
                         TV_METHOD(Fixtures.Journal::Add(System.String)));
}

TV_BODY(Fixtures_Networking_Receiver_TakeFloat)
{
    TV_METHOD_INIT(Fixtures_Networking_Receiver_TakeFloat);
    (void)method;
    Fixtures_Journal_Add(NetworkLine(self->label, "TakeFloat " + NetworkFixtureNumber(value)),
                         TV_METHOD(Fixtures.Journal::Add(System.String)));
}

TV_BODY(Fixtures_Networking_ReloadedReceiver_TakeFloat)
{
    TV_METHOD_INIT(Fixtures_Networking_ReloadedReceiver_TakeFloat);
    (void)method;
    // The extra word int tells this receiver's line from the one Receiver writes under the same
    // method name: 5 gives "TakeFloat int 5" here and "TakeFloat 5" there.
    Fixtures_Journal_Add(NetworkLine(self->label, "TakeFloat int " + std::to_string(value)),
                         TV_METHOD(Fixtures.Journal::Add(System.String)));
}

TV_BODY(Fixtures_Networking_Receiver_TakeQuaternion)
{
    TV_METHOD_INIT(Fixtures_Networking_Receiver_TakeQuaternion);
    (void)method;
    // Components are written in the order x, y, z, w, so a rotation with only w set to 1 ends in
    // "0,0,0,1".
    Fixtures_Journal_Add(NetworkLine(self->label, "TakeQuaternion " + NetworkFixtureNumber(value.x) + "," + NetworkFixtureNumber(value.y) +
                                                      "," + NetworkFixtureNumber(value.z) + "," + NetworkFixtureNumber(value.w)),
                         TV_METHOD(Fixtures.Journal::Add(System.String)));
}

TV_BODY(Fixtures_Networking_Receiver_TakeInt)
{
    TV_METHOD_INIT(Fixtures_Networking_Receiver_TakeInt);
    (void)method;
    Fixtures_Journal_Add(NetworkLine(self->label, "TakeInt " + std::to_string(value)), TV_METHOD(Fixtures.Journal::Add(System.String)));
}

TV_BODY(Fixtures_Networking_Receiver_TakeString)
{
    TV_METHOD_INIT(Fixtures_Networking_Receiver_TakeString);
    (void)method;
    Fixtures_Journal_Add(NetworkLine(self->label, "TakeString " + NetworkFixtureText(value)),
                         TV_METHOD(Fixtures.Journal::Add(System.String)));
}

TV_BODY(Fixtures_Networking_Receiver_TakeVector3)
{
    TV_METHOD_INIT(Fixtures_Networking_Receiver_TakeVector3);
    (void)method;
    Fixtures_Journal_Add(NetworkLine(self->label, "TakeVector3 " + NetworkFixtureNumber(value.x) + "," + NetworkFixtureNumber(value.y) +
                                                      "," + NetworkFixtureNumber(value.z)),
                         TV_METHOD(Fixtures.Journal::Add(System.String)));
}

TV_BODY(Fixtures_Networking_Receiver_TakeInfo)
{
    TV_METHOD_INIT(Fixtures_Networking_Receiver_TakeInfo);
    (void)method;
    // Uses the same time, sender and view layout as the tail of Move, without the other arguments.
    Fixtures_Journal_Add(NetworkLine(self->label, "TakeInfo time " + NetworkFixtureNumber(info.m_TimeStamp) + " sender " +
                                                      std::to_string(info.m_Sender.index) + " view " + ViewIDText(info.m_ViewID)),
                         TV_METHOD(Fixtures.Journal::Add(System.String)));
}

TV_BODY(Fixtures_Networking_Receiver_TakeBools)
{
    TV_METHOD_INIT(Fixtures_Networking_Receiver_TakeBools);
    (void)method;
    // Only the length is recorded for this array, as for vectors and rotations; a change in the
    // elements would not show in the journal.
    Fixtures_Journal_Add(NetworkLine(self->label, "TakeBools " + NetworkArrayLength(values)),
                         TV_METHOD(Fixtures.Journal::Add(System.String)));
}

TV_BODY(Fixtures_Networking_Receiver_TakeVectors)
{
    TV_METHOD_INIT(Fixtures_Networking_Receiver_TakeVectors);
    (void)method;
    Fixtures_Journal_Add(NetworkLine(self->label, "TakeVectors " + NetworkArrayLength(values)),
                         TV_METHOD(Fixtures.Journal::Add(System.String)));
}

TV_BODY(Fixtures_Networking_Receiver_TakeRotations)
{
    TV_METHOD_INIT(Fixtures_Networking_Receiver_TakeRotations);
    (void)method;
    Fixtures_Journal_Add(NetworkLine(self->label, "TakeRotations " + NetworkArrayLength(values)),
                         TV_METHOD(Fixtures.Journal::Add(System.String)));
}

TV_BODY(Fixtures_Networking_Receiver_TakePlayer)
{
    TV_METHOD_INIT(Fixtures_Networking_Receiver_TakePlayer);
    (void)method;
    Fixtures_Journal_Add(NetworkLine(self->label, "TakePlayer " + std::to_string(value.index)),
                         TV_METHOD(Fixtures.Journal::Add(System.String)));
}

TV_BODY(Fixtures_Networking_Receiver_TakeViewID)
{
    TV_METHOD_INIT(Fixtures_Networking_Receiver_TakeViewID);
    (void)method;
    Fixtures_Journal_Add(NetworkLine(self->label, "TakeViewID " + ViewIDText(value)), TV_METHOD(Fixtures.Journal::Add(System.String)));
}

TV_BODY(Fixtures_Networking_Receiver_TakeInts)
{
    TV_METHOD_INIT(Fixtures_Networking_Receiver_TakeInts);
    (void)method;
    // This array is written out element by element: 4, 5 and 6 give "TakeInts 4 5 6", while null
    // or empty leaves the bare name.
    std::string line = "TakeInts";
    const auto count = values != nullptr ? static_cast<int32_t>(tarvic::vm::Array::GetLength(values)) : 0;
    // The element address is taken only when there is something to read, so a null array never
    // reaches GetFirstElementAddress.
    const auto* items = count > 0 ? reinterpret_cast<const int32_t*>(tarvic::vm::Array::GetFirstElementAddress(values)) : nullptr;
    for (int32_t i = 0; i < count; ++i)
        line += " " + std::to_string(items[i]);
    Fixtures_Journal_Add(NetworkLine(self->label, line), TV_METHOD(Fixtures.Journal::Add(System.String)));
}

TV_BODY(Fixtures_Networking_Receiver_TakeStrings)
{
    TV_METHOD_INIT(Fixtures_Networking_Receiver_TakeStrings);
    (void)method;
    (void)values;
    // Records just that the call arrived; the array is neither read nor counted.
    Fixtures_Journal_Add(NetworkLine(self->label, "TakeStrings"), TV_METHOD(Fixtures.Journal::Add(System.String)));
}

TV_BODY(Fixtures_Networking_Receiver_TakeDouble)
{
    TV_METHOD_INIT(Fixtures_Networking_Receiver_TakeDouble);
    (void)method;
    Fixtures_Journal_Add(NetworkLine(self->label, "TakeDouble " + NetworkFixtureNumber(value)),
                         TV_METHOD(Fixtures.Journal::Add(System.String)));
}

TV_BODY(Fixtures_Networking_Receiver_Routine)
{
    TV_METHOD_INIT(Fixtures_Networking_Receiver_Routine);
    (void)method;
    // Written when the method is called, before any step runs, so "Routine" comes ahead of "step"
    // for the same call.
    Fixtures_Journal_Add(NetworkLine(self->label, "Routine"), TV_METHOD(Fixtures.Journal::Add(System.String)));
    auto* steps = reinterpret_cast<Fixtures_Networking_OneStep*>(tarvic::vm::Object::New(TV_CLASS(Fixtures.Networking.OneStep)));
    Fixtures_Networking_OneStep_ctor(steps, TV_METHOD(Fixtures.Networking.OneStep::.ctor()));
    // The enumerator carries the label itself because its line is written later, from MoveNext,
    // where the receiver is not at hand.
    steps->label = self->label;
    return reinterpret_cast<System_Object*>(steps);
}

TV_BODY(Fixtures_Networking_Receiver_Plain)
{
    TV_METHOD_INIT(Fixtures_Networking_Receiver_Plain);
    (void)method;
    Fixtures_Journal_Add(NetworkLine(self->label, "Plain " + std::to_string(value)), TV_METHOD(Fixtures.Journal::Add(System.String)));
}

// Takes the same kinds of arguments as Move but leaves no trace in the journal.
TV_BODY(Fixtures_Networking_Receiver_Quiet)
{
    (void)method;
    (void)self;
    (void)step;
    (void)text;
    (void)position;
    (void)info;
}

TV_BODY(Fixtures_Networking_StateScript_OnSerializeNetworkView)
{
    TV_METHOD_INIT(Fixtures_Networking_StateScript_OnSerializeNetworkView);
    (void)method;
    (void)stream;
    // Records the time and view of the call and leaves the stream alone, so nothing is read from
    // or written to it here.
    Fixtures_Journal_Add(NetworkLine(self->label, "serialize " + NetworkFixtureNumber(info.m_TimeStamp) + " " + ViewIDText(info.m_ViewID)),
                         TV_METHOD(Fixtures.Journal::Add(System.String)));
}

TV_BODY(Fixtures_Networking_OneStep_MoveNext)
{
    TV_METHOD_INIT(Fixtures_Networking_OneStep_MoveNext);
    (void)method;
    // Once m_Done is set, each further call returns false and adds no line.
    if (self->m_Done)
        return false;
    // From a false flag the calls return true, then false, with one "step" line written in the
    // first.
    self->m_Done = true;
    Fixtures_Journal_Add(NetworkLine(self->label, "step"), TV_METHOD(Fixtures.Journal::Add(System.String)));
    return true;
}

TV_BODY(Fixtures_Networking_OneStep_get_Current)
{
    (void)method;
    (void)self;
    // The single step yields null, whether or not it has been taken.
    return nullptr;
}

TV_BODY(Fixtures_Networking_OneStep_Reset)
{
    TV_METHOD_INIT(Fixtures_Networking_OneStep_Reset);
    (void)method;
    (void)self;
    // A OneStep can't be rewound: Reset raises the not-supported exception and leaves m_Done as it
    // is. Running the step again takes a new object, which Routine makes on each call.
    tarvic::vm::Exception::Raise(tarvic::vm::Exception::GetNotSupportedException(""));
}
