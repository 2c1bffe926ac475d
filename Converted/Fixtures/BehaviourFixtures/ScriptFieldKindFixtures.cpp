// Bodies of the script-field kind fixtures: the layout that reads an older one
// starts with values that a missing stored field leaves or replaces.

#include "tarvic-program.h"

TV_BODY(Test_NewLayout_ctor)
{
    TV_METHOD_INIT(Test_NewLayout_ctor);
    (void)method;
    System_Object_ctor(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::.ctor()));
    TarvicArray* weights = tarvic::vm::Array::New(TV_CLASS(System.Single), 4);
    const float values[] = {1.0f, 2.0f, 3.0f, 4.0f};
    std::memcpy(tarvic::vm::Array::GetFirstElementAddress(weights), values, sizeof(values));
    self->weights = reinterpret_cast<decltype(self->weights)>(weights);
    TarvicArray* kept = tarvic::vm::Array::New(TV_CLASS(System.String), 1);
    System_String* keep = TV_STR("keep");
    std::memcpy(tarvic::vm::Array::GetFirstElementAddress(kept), &keep, sizeof(keep));
    self->kept = reinterpret_cast<decltype(self->kept)>(kept);
    self->added = 9;
}
