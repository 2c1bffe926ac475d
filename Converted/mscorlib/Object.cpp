// Hand-written bodies of System.Object.

#include "tarvic-program.h"

// Supplies an empty finalizer for Object, the plain data behind the unhandled-exception event
// arguments, and the add and remove accessors of the AppDomain event. The accessors share the
// UnhandledException field, which holds one combined delegate, not a list.
TV_BODY(System_Object_Finalize)
{
    (void)self;
    (void)method;
}

TV_BODY(System_UnhandledExceptionEventArgs_ctor)
{
    TV_METHOD_INIT(System_UnhandledExceptionEventArgs_ctor);
    (void)method;
    // The base constructor runs before the fields of the derived class are set.
    System_EventArgs_ctor(reinterpret_cast<System_EventArgs*>(self), TV_METHOD(System.EventArgs::.ctor()));
    self->exception = exception;
    self->m_isTerminating = isTerminating;
}

TV_BODY(System_UnhandledExceptionEventArgs_get_ExceptionObject)
{
    (void)method;
    return self->exception;
}

TV_BODY(System_UnhandledExceptionEventArgs_get_IsTerminating)
{
    (void)method;
    return self->m_isTerminating;
}

TV_BODY(System_AppDomain_add_UnhandledException)
{
    TV_METHOD_INIT(System_AppDomain_add_UnhandledException);
    (void)method;
    // Combine returns a delegate and leaves its operands unchanged, so the subscription only takes
    // effect by storing the result back.
    self->UnhandledException = reinterpret_cast<System_UnhandledExceptionEventHandler*>(
        System_Delegate_Combine(reinterpret_cast<System_Delegate*>(self->UnhandledException), reinterpret_cast<System_Delegate*>(value),
                                TV_METHOD(System.Delegate::Combine(System.Delegate, System.Delegate))));
}

TV_BODY(System_AppDomain_remove_UnhandledException)
{
    TV_METHOD_INIT(System_AppDomain_remove_UnhandledException);
    (void)method;
    // Remove likewise returns the remaining delegate, which becomes null once the last handler is
    // gone.
    self->UnhandledException = reinterpret_cast<System_UnhandledExceptionEventHandler*>(
        System_Delegate_Remove(reinterpret_cast<System_Delegate*>(self->UnhandledException), reinterpret_cast<System_Delegate*>(value),
                               TV_METHOD(System.Delegate::Remove(System.Delegate, System.Delegate))));
}
