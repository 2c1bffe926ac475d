// Bodies of Mini.Deep. Each adds to its callee's result, so no call becomes a
// jump and every method keeps a frame of its own.

#include "tarvic-program.h"

TV_BODY(Mini_Deep_Outer)
{
    TV_METHOD_INIT(Mini_Deep_Outer);
    (void)method;
    return Mini_Deep_Middle(raise, TV_METHOD(Mini.Deep::Middle(System.Int32))) + 1;
}

TV_BODY(Mini_Deep_Middle)
{
    TV_METHOD_INIT(Mini_Deep_Middle);
    (void)method;
    return Mini_Deep_Inner(raise, TV_METHOD(Mini.Deep::Inner(System.Int32))) + 1;
}

TV_BODY(Mini_Deep_Inner)
{
    TV_METHOD_INIT(Mini_Deep_Inner);
    (void)method;
    if (raise != 0)
    {
        auto* exception =
            reinterpret_cast<System_InvalidOperationException*>(tarvic::vm::Object::New(TV_CLASS(System.InvalidOperationException)));
        System_InvalidOperationException_ctor_String(exception, TV_STR("deep"),
                                                     TV_METHOD(System.InvalidOperationException::.ctor(System.String)));
        tarvic::vm::Exception::Raise(reinterpret_cast<TarvicObject*>(exception));
    }
    return 1;
}
