// Bodies of the smoke program's methods.

#include "libtarvic/include/vm/Exception.h"
#include "libtarvic/include/vm/Object.h"
#include "tarvic-program.h"

// Bodies that either raise an exception or keep a call count in static storage. The throwers
// ignore their arguments, so the same exception type and text result whatever is passed. The two
// counter methods share s_Calls, reached through the class's static fields: one raises it by one,
// the other reads it back.
TV_BODY(Smoke_Thrower_Boom)
{
    TV_METHOD_INIT(Smoke_Thrower_Boom);
    (void)method;
    auto* exception =
        reinterpret_cast<System_InvalidOperationException*>(tarvic::vm::Object::New(TV_CLASS(System.InvalidOperationException)));
    System_InvalidOperationException_ctor_String(exception, TV_STR("boom"),
                                                 TV_METHOD(System.InvalidOperationException::.ctor(System.String)));
    tarvic::vm::Exception::Raise(reinterpret_cast<TarvicObject*>(exception));
}

TV_BODY(Smoke_Thrower_Fail)
{
    TV_METHOD_INIT(Smoke_Thrower_Fail);
    (void)exception;
    (void)message;
    (void)stackTrace;
    (void)method;
    // The exception passed in is neither wrapped nor rethrown; a new ArgumentException with its
    // own text takes its place.
    auto* raised = reinterpret_cast<System_ArgumentException*>(tarvic::vm::Object::New(TV_CLASS(System.ArgumentException)));
    System_ArgumentException_ctor_String(raised, TV_STR("fail"), TV_METHOD(System.ArgumentException::.ctor(System.String)));
    tarvic::vm::Exception::Raise(reinterpret_cast<TarvicObject*>(raised));
}

TV_BODY(Smoke_Thrower_FailPostprocess)
{
    (void)text;
    (void)strip;
    (void)method;
    tarvic::vm::Exception::RaiseNullReferenceException();
}

// The text is never read, so a null or empty one counts as well.
TV_BODY(Smoke_Counter_Count)
{
    TV_METHOD_INIT(Smoke_Counter_Count);
    (void)text;
    (void)method;
    ++tarvic::codegen::StaticFieldsOf<Smoke_Counter_StaticFields>(TV_CLASS(Smoke.Counter))->s_Calls;
}

TV_BODY(Smoke_Counter_Calls)
{
    TV_METHOD_INIT(Smoke_Counter_Calls);
    (void)method;
    return tarvic::codegen::StaticFieldsOf<Smoke_Counter_StaticFields>(TV_CLASS(Smoke.Counter))->s_Calls;
}

TV_BODY(Smoke_Empty_Nothing)
{
    (void)method;
}
