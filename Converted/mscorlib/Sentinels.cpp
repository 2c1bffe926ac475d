// Hand-written static constructors of Missing and DBNull.

#include "tarvic-program.h"

TV_BODY(System_Reflection_Missing_cctor)
{
    TV_METHOD_INIT(System_Reflection_Missing_cctor);
    (void)method;
    auto* value = reinterpret_cast<System_Reflection_Missing*>(tarvic::vm::Object::New(TV_CLASS(System.Reflection.Missing)));
    System_Reflection_Missing_ctor(value, TV_METHOD(System.Reflection.Missing::.ctor()));
    // Stored only after the constructor has returned, so if that raises, the static field is not
    // assigned.
    tarvic::codegen::StaticFieldsOf<System_Reflection_Missing_StaticFields>(TV_CLASS(System.Reflection.Missing))->Value = value;
}

// Same order as for Missing: allocate, construct, then publish. DBNull.Value is compared by
// reference in managed code, so this one object has to serve every user.
TV_BODY(System_DBNull_cctor)
{
    TV_METHOD_INIT(System_DBNull_cctor);
    (void)method;
    auto* value = reinterpret_cast<System_DBNull*>(tarvic::vm::Object::New(TV_CLASS(System.DBNull)));
    System_DBNull_ctor(value, TV_METHOD(System.DBNull::.ctor()));
    tarvic::codegen::StaticFieldsOf<System_DBNull_StaticFields>(TV_CLASS(System.DBNull))->Value = value;
}
