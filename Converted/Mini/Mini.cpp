// Hand-written bodies of the test program.

#include "tarvic-program.h"

// Small method bodies that do arithmetic, field access and exception raising on the program's
// types. Bodies that refer to classes, strings, fields or other methods run TV_METHOD_INIT with
// their own name before the first such reference, while the plain ones go straight to their
// result. Calls to other bodies pass the callee's method info as the last argument.
TV_BODY(Mini_Point_ctor)
{
    (void)method;
    self->X = x;
    self->Y = y;
}

// Stays squared, with no root taken: X = 3 and Y = 4 give 25.
TV_BODY(Mini_Point_LengthSquared)
{
    (void)method;
    return self->X * self->X + self->Y * self->Y;
}

TV_BODY(Mini_TagAttribute_ctor)
{
    TV_METHOD_INIT(Mini_TagAttribute_ctor);
    (void)method;
    (void)name;
    System_Attribute_ctor(reinterpret_cast<System_Attribute*>(self), TV_METHOD(System.Attribute::.ctor()));
}

TV_BODY(Mini_Calc_Add)
{
    (void)method;
    return a + b;
}

TV_BODY(Mini_Calc_Boom)
{
    TV_METHOD_INIT(Mini_Calc_Boom);
    (void)method;
    // Allocation and construction are separate steps, so the constructor must run on the new
    // object before it is raised.
    auto* exception =
        reinterpret_cast<System_InvalidOperationException*>(tarvic::vm::Object::New(TV_CLASS(System.InvalidOperationException)));
    System_InvalidOperationException_ctor_String(exception, TV_STR("boom"),
                                                 TV_METHOD(System.InvalidOperationException::.ctor(System.String)));
    tarvic::vm::Exception::Raise(reinterpret_cast<TarvicObject*>(exception));
}

TV_BODY(Mini_Calc_Scale)
{
    (void)method;
    return value * factor;
}

// Each reference is evaluated and its result discarded, so the references themselves are the whole
// body.
TV_BODY(Mini_Calc_Usages)
{
    TV_METHOD_INIT(Mini_Calc_Usages);
    (void)method;
    (void)TV_CLASS(Mini.Square);
    (void)TV_CLASS(Mini.Calc + Nested);
    (void)TV_STR("usage");
    (void)TV_STR("");
    (void)TV_FIELD(Mini.Square::Side);
    (void)TV_FIELD(Mini.Calc + Nested::Shade);
    (void)TV_METHOD(Mini.Calc::Add(System.Int32, System.Int32));
    (void)TV_METHOD(Mini.Util::Echo<System.String>(System.String));
}

TV_BODY(Mini_Calc_Untouched)
{
    TV_METHOD_INIT(Mini_Calc_Untouched);
    (void)method;
    (void)TV_CLASS(Mini.Point);
    (void)TV_STR("untouched");
    (void)TV_METHOD(Mini.Calc::Boom());
}

TV_BODY(Mini_Square_Area)
{
    (void)method;
    return self->Side * self->Side;
}

TV_BODY(Mini_Box_System_Int32_Get)
{
    (void)method;
    return self->Value;
}

TV_BODY(Mini_Box_System_Int32_Set)
{
    (void)method;
    self->Value = value;
}

TV_BODY(Mini_Util_Echo_String)
{
    (void)method;
    return value;
}

TV_BODY(Mini_Util_Echo_Object)
{
    (void)method;
    return value;
}

TV_BODY(Mini_Counter_get_Value)
{
    (void)method;
    // An empty Maybe reads as -1, so a caller can't tell it from a stored -1.
    return self->Maybe.has_value ? self->Maybe.value : -1;
}

TV_BODY(Mini_Counter_set_Value)
{
    (void)method;
    self->Maybe.value = value;
    self->Maybe.has_value = true;
}

TV_BODY(Mini_Counter_op_Addition)
{
    (void)method;
    // Here an empty Maybe counts as 0, unlike the getter's -1, so the offset comes back unchanged.
    // With 2 stored, (3, 4) becomes (5, 6).
    const int32_t value = counter->Maybe.has_value ? counter->Maybe.value : 0;
    return Mini_Point{offset.X + value, offset.Y + value};
}

// The native side of Mini.Counter::Twice, linked into the program itself.
extern "C" int32_t mini_native_twice(int32_t value)
{
    return 2 * value;
}
