// Hand-written bodies of the test program.

#include "tarvic-program.h"

#include <chrono>
#include <thread>

TV_BODY(Mini_Point_ctor)
{
    (void)method;
    self->X = x;
    self->Y = y;
}

TV_BODY(Mini_Point_LengthSquared)
{
    (void)method;
    // The point (3, 4) gives 25; no root is taken.
    return self->X * self->X + self->Y * self->Y;
}

TV_BODY(Mini_TagAttribute_ctor)
{
    TV_METHOD_INIT(Mini_TagAttribute_ctor);
    (void)method;
    (void)name;
    // The base constructor still has to run, but the name is not kept.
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
    auto* exception =
        reinterpret_cast<System_InvalidOperationException*>(tarvic::vm::Object::New(TV_CLASS(System.InvalidOperationException)));
    // The exception must be constructed before it is raised, as allocation alone leaves it without
    // its message.
    System_InvalidOperationException_ctor_String(exception, TV_STR("boom"),
                                                 TV_METHOD(System.InvalidOperationException::.ctor(System.String)));
    tarvic::vm::Exception::Raise(reinterpret_cast<TarvicObject*>(exception));
}

TV_BODY(Mini_Calc_Scale)
{
    (void)method;
    return value * factor;
}

// Names classes, strings, fields and methods and drops each value. Nothing is calculated or
// called: Add and Echo are mentioned as method records, not run.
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

// Also only names its usages. Boom appears as a method record, so running this body does not raise
// Boom's exception.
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
    // An empty Maybe reads as -1, so a caller cannot tell it from a stored -1.
    return self->Maybe.has_value ? self->Maybe.value : -1;
}

TV_BODY(Mini_Counter_set_Value)
{
    (void)method;
    self->Maybe.value = value;
    // The flag must be set along with the value; without it the getter would go on returning -1.
    // Storing -1 or 0 still counts as having a value.
    self->Maybe.has_value = true;
}

TV_BODY(Mini_Counter_op_Addition)
{
    (void)method;
    // An empty counter adds 0 here, not the -1 its getter would report. With 3 stored, the offset
    // (1, 2) becomes (4, 5); with nothing stored it stays (1, 2).
    const int32_t value = counter->Maybe.has_value ? counter->Maybe.value : 0;
    return Mini_Point{offset.X + value, offset.Y + value};
}

TV_BODY(Mini_Once_cctor)
{
    TV_METHOD_INIT(Mini_Once_cctor);
    (void)method;
    // Long enough that threads arriving together find the class initialising.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The count rises after the pause, so a thread that got past initialisation too early would
    // read 0. One run of this constructor leaves 1, and a second run would show as 2.
    tarvic::codegen::StaticFieldsOf<Mini_Once_StaticFields>(TV_CLASS(Mini.Once))->Runs += 1;
}

TV_BODY(Mini_Once_Touch)
{
    TV_METHOD_INIT(Mini_Once_Touch);
    (void)method;
    // Reading the static field is all this does; the 1 it is expected to find comes from the
    // static constructor.
    return tarvic::codegen::StaticFieldsOf<Mini_Once_StaticFields>(TV_CLASS(Mini.Once))->Runs;
}

TV_BODY(Mini_Faulty_cctor)
{
    TV_METHOD_INIT(Mini_Faulty_cctor);
    (void)method;
    // Written before the raise, so the field already holds 7 when the constructor fails. A 7
    // coming out of Read would therefore show that the failed initialisation did not stop the
    // access.
    tarvic::codegen::StaticFieldsOf<Mini_Faulty_StaticFields>(TV_CLASS(Mini.Faulty))->Value = 7;
    auto* exception =
        reinterpret_cast<System_InvalidOperationException*>(tarvic::vm::Object::New(TV_CLASS(System.InvalidOperationException)));
    System_InvalidOperationException_ctor_String(exception, TV_STR("faulty"),
                                                 TV_METHOD(System.InvalidOperationException::.ctor(System.String)));
    tarvic::vm::Exception::Raise(reinterpret_cast<TarvicObject*>(exception));
}

TV_BODY(Mini_Faulty_Read)
{
    TV_METHOD_INIT(Mini_Faulty_Read);
    (void)method;
    return tarvic::codegen::StaticFieldsOf<Mini_Faulty_StaticFields>(TV_CLASS(Mini.Faulty))->Value;
}

TV_BODY(Mini_Reentrant_cctor)
{
    TV_METHOD_INIT(Mini_Reentrant_cctor);
    (void)method;
    // Calls into its own class while the static constructor is still running. The thread doing the
    // initialising has to be let through here; if it waited for the class to be ready, it would
    // wait for itself.
    const int32_t seen = Mini_Reentrant_Peek(TV_METHOD(Mini.Reentrant::Peek()));
    // Peek finds the field at its default of 0 on the first run, so Seen ends as 1.
    tarvic::codegen::StaticFieldsOf<Mini_Reentrant_StaticFields>(TV_CLASS(Mini.Reentrant))->Seen = seen + 1;
}

TV_BODY(Mini_Reentrant_Peek)
{
    TV_METHOD_INIT(Mini_Reentrant_Peek);
    (void)method;
    return tarvic::codegen::StaticFieldsOf<Mini_Reentrant_StaticFields>(TV_CLASS(Mini.Reentrant))->Seen;
}

TV_BODY(Mini_Handlers_OnUnhandled)
{
    TV_METHOD_INIT(Mini_Handlers_OnUnhandled);
    (void)method;
    // Keeps the sender and the exception in static fields, where they outlive the call. Each new
    // event replaces the pair from the one before.
    auto* statics = tarvic::codegen::StaticFieldsOf<Mini_Handlers_StaticFields>(TV_CLASS(Mini.Handlers));
    statics->Sender = sender;
    statics->Exception = e->exception;
}

TV_BODY(Mini_Args_Sum)
{
    (void)method;
    return point.X + point.Y;
}

// Works through a pointer, so the caller's own point changes: (1, 2) becomes (2, 4). The two steps
// differ so that swapped fields would show.
TV_BODY(Mini_Args_Grow)
{
    (void)method;
    point->X += 1;
    point->Y += 2;
}

// A value gets cleared, no value becomes 5.
TV_BODY(Mini_Args_Toggle)
{
    (void)method;
    // The value has to be chosen before the flag is flipped, since both lines read the old flag.
    // In the other order an empty input would end up holding 0 instead of 5.
    value->value = value->has_value ? 0 : 5;
    value->has_value = !value->has_value;
}

TV_BODY(Mini_Args_Replace)
{
    TV_METHOD_INIT(Mini_Args_Replace);
    (void)method;
    *text = TV_STR("replaced");
}

TV_BODY(Mini_Args_Where)
{
    (void)method;
    // A fixed address to pass back and compare; nothing here puts any data behind it, so it is not
    // for reading through.
    return reinterpret_cast<uint8_t*>(uintptr_t(0x1000));
}

TV_BODY(Mini_Args_Nothing)
{
    (void)method;
}

// The native side of Mini.Counter::Twice, linked into the program itself.
extern "C" int32_t mini_native_twice(int32_t value)
{
    return 2 * value;
}
