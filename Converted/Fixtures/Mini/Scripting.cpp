// Bodies of the scripting layer's fixture classes.

#include "tarvic-program.h"

TV_BODY(Mini_ScriptParent_Update)
{
    (void)method;
    // Adds 1 where the Step without arguments adds 10, so the digits of Calls show what ran: two
    // updates and one such step give 12.
    self->Calls += 1;
}

TV_BODY(Mini_ScriptParent_Step_0)
{
    (void)method;
    self->Calls += 10;
}

// The overload with an argument leaves Calls alone and answers through its result, so the two
// Steps can be told apart.
TV_BODY(Mini_ScriptParent_Step_Int32)
{
    (void)method;
    return amount * 2;
}

TV_BODY(Mini_ScriptParent_Three)
{
    (void)method;
    // The weights show the order of the arguments: 1, 2, 3 gives 123, and swapping the first two
    // would give 213. This overwrites Calls, so earlier tallies are lost.
    self->Calls = a * 100 + b * 10 + c;
    return self->Calls;
}

TV_BODY(Mini_ScriptParent_IsPositive)
{
    (void)method;
    return value > 0;
}

TV_BODY(Mini_ScriptParent_Empty)
{
    (void)method;
}

TV_BODY(Mini_ScriptChild_Jump)
{
    (void)method;
    self->Calls += 100;
}

// Raises on every call, so creating an instance through this constructor fails.
TV_BODY(Mini_RaisingConstructor_ctor)
{
    TV_METHOD_INIT(Mini_RaisingConstructor_ctor);
    (void)method;
    (void)self;
    auto* exception =
        reinterpret_cast<System_InvalidOperationException*>(tarvic::vm::Object::New(TV_CLASS(System.InvalidOperationException)));
    System_InvalidOperationException_ctor_String(exception, TV_STR("no default"),
                                                 TV_METHOD(System.InvalidOperationException::.ctor(System.String)));
    tarvic::vm::Exception::Raise(reinterpret_cast<TarvicObject*>(exception));
}
