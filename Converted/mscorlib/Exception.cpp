// Constructors of the exceptions converted code creates with a message.

#include "tarvic-program.h"

TV_BODY(System_Exception_ctor_0)
{
    TV_METHOD_INIT(System_Exception_ctor_0);
    (void)method;
    System_Object_ctor(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::.ctor()));
}

TV_BODY(System_Exception_ctor_String)
{
    TV_METHOD_INIT(System_Exception_ctor_String);
    (void)method;
    System_Object_ctor(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::.ctor()));
    self->message = message;
}

TV_BODY(System_SystemException_ctor_0)
{
    TV_METHOD_INIT(System_SystemException_ctor_0);
    (void)method;
    System_Exception_ctor_0(reinterpret_cast<System_Exception*>(self), TV_METHOD(System.Exception::.ctor()));
}

TV_BODY(System_SystemException_ctor_String)
{
    TV_METHOD_INIT(System_SystemException_ctor_String);
    (void)method;
    System_Exception_ctor_String(reinterpret_cast<System_Exception*>(self), message, TV_METHOD(System.Exception::.ctor(System.String)));
}

TV_BODY(System_ArgumentException_ctor_0)
{
    TV_METHOD_INIT(System_ArgumentException_ctor_0);
    (void)method;
    System_SystemException_ctor_0(reinterpret_cast<System_SystemException*>(self), TV_METHOD(System.SystemException::.ctor()));
}

TV_BODY(System_ArgumentException_ctor_String)
{
    TV_METHOD_INIT(System_ArgumentException_ctor_String);
    (void)method;
    System_SystemException_ctor_String(reinterpret_cast<System_SystemException*>(self), message,
                                       TV_METHOD(System.SystemException::.ctor(System.String)));
}

TV_BODY(System_InvalidOperationException_ctor_0)
{
    TV_METHOD_INIT(System_InvalidOperationException_ctor_0);
    (void)method;
    System_SystemException_ctor_0(reinterpret_cast<System_SystemException*>(self), TV_METHOD(System.SystemException::.ctor()));
}

TV_BODY(System_InvalidOperationException_ctor_String)
{
    TV_METHOD_INIT(System_InvalidOperationException_ctor_String);
    (void)method;
    System_SystemException_ctor_String(reinterpret_cast<System_SystemException*>(self), message,
                                       TV_METHOD(System.SystemException::.ctor(System.String)));
}
