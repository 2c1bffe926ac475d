// Bodies of the core library's attribute classes with arguments.

#include "tarvic-program.h"

TV_BODY(System_ObsoleteAttribute_ctor)
{
    TV_METHOD_INIT(System_ObsoleteAttribute_ctor);
    (void)method;
    System_Attribute_ctor(reinterpret_cast<System_Attribute*>(self), TV_METHOD(System.Attribute::.ctor()));
    self->message = message;
}

TV_BODY(System_ObsoleteAttribute_get_Message)
{
    (void)method;
    return self->message;
}
