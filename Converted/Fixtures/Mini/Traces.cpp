// Bodies of Mini.Deep. Each adds to its callee's result, so no call becomes a
// jump and every method keeps a frame of its own. Inner raises on its only
// path: a raise on a branch of its own could be moved away from the method's
// code as a cold part, where no address of the method table covers it.

#include "tarvic-program.h"

TV_BODY(Mini_Deep_Outer)
{
    TV_METHOD_INIT(Mini_Deep_Outer);
    (void)method;
    return Mini_Deep_Middle(TV_METHOD(Mini.Deep::Middle())) + 1;
}

TV_BODY(Mini_Deep_Middle)
{
    TV_METHOD_INIT(Mini_Deep_Middle);
    (void)method;
    return Mini_Deep_Inner(TV_METHOD(Mini.Deep::Inner())) + 1;
}

TV_BODY(Mini_Deep_Inner)
{
    TV_METHOD_INIT(Mini_Deep_Inner);
    (void)method;
    auto* exception =
        reinterpret_cast<System_InvalidOperationException*>(tarvic::vm::Object::New(TV_CLASS(System.InvalidOperationException)));
    System_InvalidOperationException_ctor_String(exception, TV_STR("deep"),
                                                 TV_METHOD(System.InvalidOperationException::.ctor(System.String)));
    tarvic::vm::Exception::Raise(reinterpret_cast<TarvicObject*>(exception));
}
