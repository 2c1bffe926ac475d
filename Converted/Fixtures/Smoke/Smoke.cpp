// Bodies of the smoke program's methods.

#include <string>

#include "libtarvic/include/vm/Exception.h"
#include "libtarvic/include/vm/Object.h"
#include "libtarvic/include/vm/String.h"
#include "tarvic-program.h"

namespace
{
// Converts a managed string to a standard one so that the bodies below can join text with plain
// C++ operators.
std::string SmokeTextUtf8(const System_String* text)
{
    return tarvic::vm::String::ToUtf8(reinterpret_cast<const TarvicString*>(text));
}

// The text is passed on as a C string, so it would end at the first zero character inside it.
System_String* SmokeString(const std::string& text)
{
    return reinterpret_cast<System_String*>(tarvic::vm::String::New(text.c_str()));
}

// Adds one entry to the journal, with a space between entries but none before the first: an empty
// journal becomes "F:a", and a following "P" makes it "F:a P". A new string is built and stored
// each time; the old one isn't changed.
void AppendToJournal(Smoke_Tracing_StaticFields* statics, const std::string& entry)
{
    std::string journal = SmokeTextUtf8(statics->s_Journal);
    if (!journal.empty())
        journal += ' ';
    statics->s_Journal = SmokeString(journal + entry);
}
} // namespace

TV_BODY(Smoke_Thrower_Boom)
{
    TV_METHOD_INIT(Smoke_Thrower_Boom);
    (void)method;
    auto* exception =
        reinterpret_cast<System_InvalidOperationException*>(tarvic::vm::Object::New(TV_CLASS(System.InvalidOperationException)));
    // The constructor has to run before the raise, as it's what puts the message "boom" into the
    // new object.
    System_InvalidOperationException_ctor_String(exception, TV_STR("boom"),
                                                 TV_METHOD(System.InvalidOperationException::.ctor(System.String)));
    tarvic::vm::Exception::Raise(reinterpret_cast<TarvicObject*>(exception));
}

// Calls the address it's given as a function with no parameters and no result. The cast checks
// nothing, so the caller has to pass the address of a function of exactly that shape.
TV_BODY(Smoke_Probe_CallNative)
{
    (void)method;
    reinterpret_cast<void (*)()>(function)();
}

TV_BODY(Smoke_Tracing_ExtractStackTrace)
{
    (void)method;
    return SmokeString("Smoke.Tracing::ExtractStackTrace\n");
}

TV_BODY(Smoke_Tracing_PostprocessStacktrace)
{
    TV_METHOD_INIT(Smoke_Tracing_PostprocessStacktrace);
    (void)stripEngineInternalInformation;
    (void)method;
    auto* statics = tarvic::codegen::StaticFieldsOf<Smoke_Tracing_StaticFields>(TV_CLASS(Smoke.Tracing));
    // Journalled before the failure check, so a call that goes on to raise still leaves its "P".
    AppendToJournal(statics, "P");
    // The value 2 makes this method fail, while 1 makes ExtractStringFromExceptionInternal fail,
    // so a caller can pick which step breaks.
    if (statics->s_Failing == 2)
        tarvic::vm::Exception::RaiseNullReferenceException();
    return SmokeString("processed " + SmokeTextUtf8(oldString));
}

TV_BODY(Smoke_Tracing_ExtractStringFromExceptionInternal)
{
    TV_METHOD_INIT(Smoke_Tracing_ExtractStringFromExceptionInternal);
    (void)exceptiono;
    (void)method;
    auto* statics = tarvic::codegen::StaticFieldsOf<Smoke_Tracing_StaticFields>(TV_CLASS(Smoke.Tracing));
    // Raises before either output is written, so on this path the caller's message and stackTrace
    // keep the values they had.
    if (statics->s_Failing == 1)
        tarvic::vm::Exception::Raise(tarvic::vm::Exception::GetArgumentException("exception", "fail"));
    *message = SmokeString("extracted");
    *stackTrace = SmokeString("frame");
}

TV_BODY(Smoke_Tracing_SetProjectFolder)
{
    TV_METHOD_INIT(Smoke_Tracing_SetProjectFolder);
    (void)method;
    // The "F:" prefix tells a folder entry from the "P" of a postprocess call in the shared
    // journal.
    AppendToJournal(tarvic::codegen::StaticFieldsOf<Smoke_Tracing_StaticFields>(TV_CLASS(Smoke.Tracing)), "F:" + SmokeTextUtf8(folder));
}

TV_BODY(Smoke_Tracing_Journal)
{
    TV_METHOD_INIT(Smoke_Tracing_Journal);
    (void)method;
    return tarvic::codegen::StaticFieldsOf<Smoke_Tracing_StaticFields>(TV_CLASS(Smoke.Tracing))->s_Journal;
}

// Selects the failing step by number; any value other than 1 or 2 lets both steps run through. It
// stays in force until the next call, as it's held in a static field.
TV_BODY(Smoke_Tracing_SetFailing)
{
    TV_METHOD_INIT(Smoke_Tracing_SetFailing);
    (void)method;
    tarvic::codegen::StaticFieldsOf<Smoke_Tracing_StaticFields>(TV_CLASS(Smoke.Tracing))->s_Failing = failing;
}
