// Hand-written bodies of System.Object.

#include "tarvic-program.h"

TV_BODY(System_Object_Finalize)
{
    (void)self;
    (void)method;
}

TV_BODY(System_UnhandledExceptionEventArgs_ctor)
{
    TV_METHOD_INIT(System_UnhandledExceptionEventArgs_ctor);
    (void)method;
    System_EventArgs_ctor(reinterpret_cast<System_EventArgs*>(self), TV_METHOD(System.EventArgs::.ctor()));
    self->exception = exception;
    self->m_isTerminating = isTerminating;
}
