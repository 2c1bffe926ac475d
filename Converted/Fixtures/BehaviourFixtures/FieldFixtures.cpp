// Bodies of the field-access, property-binding and unused-asset fixtures.

#include "libtarvic/include/vm/Array.h"
#include "libtarvic/include/vm/String.h"
#include "tarvic-program.h"

namespace
{
// Small method bodies that read fields back, keep an object in a static field and write lines to
// the shared journal. The Holder getters go from self to a list or an array, some of them through
// the nested pocket. The enable and disable callbacks turn a fixed C string into a managed string
// with this helper and pass it to Fixtures_Journal_Add, so the journal text keeps the order in
// which they ran.
System_String* FieldFixtureLine(const char* line)
{
    return reinterpret_cast<System_String*>(tarvic::vm::String::New(line));
}
} // namespace

TV_BODY(Fixtures_Fields_Part_ctor)
{
    TV_METHOD_INIT(Fixtures_Fields_Part_ctor);
    (void)method;
    System_Object_ctor(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::.ctor()));
    // Set after the base constructor, so a Part built this way starts with 7 and can be told from
    // one whose memory is merely zeroed.
    self->mark = 7;
}

TV_BODY(Fixtures_Fields_Holder_NumbersCount)
{
    TV_METHOD_INIT(Fixtures_Fields_Holder_NumbersCount);
    (void)method;
    return System_Collections_Generic_List_System_Int32_get_Count(self->numbers,
                                                                  TV_METHOD(System.Collections.Generic.List<System.Int32>::get_Count()));
}

TV_BODY(Fixtures_Fields_Holder_NumberAt)
{
    TV_METHOD_INIT(Fixtures_Fields_Holder_NumberAt);
    (void)method;
    return System_Collections_Generic_List_System_Int32_get_Item(
        self->numbers, index, TV_METHOD(System.Collections.Generic.List<System.Int32>::get_Item(System.Int32)));
}

TV_BODY(Fixtures_Fields_Holder_PocketNumbersCount)
{
    TV_METHOD_INIT(Fixtures_Fields_Holder_PocketNumbersCount);
    (void)method;
    return System_Collections_Generic_List_System_Int32_get_Count(self->pocket.numbers,
                                                                  TV_METHOD(System.Collections.Generic.List<System.Int32>::get_Count()));
}

TV_BODY(Fixtures_Fields_Holder_PocketValuesLength)
{
    (void)method;
    return static_cast<int32_t>(tarvic::vm::Array::GetLength(reinterpret_cast<TarvicArray*>(self->pocket.values)));
}

TV_BODY(Fixtures_Fields_Statics_Hold)
{
    TV_METHOD_INIT(Fixtures_Fields_Statics_Hold);
    (void)method;
    // The static slot holds one reference at a time: a second call replaces the first object, and
    // passing null lets go of it.
    tarvic::codegen::StaticFieldsOf<Fixtures_Fields_Statics_StaticFields>(TV_CLASS(Fixtures.Fields.Statics))->s_Held = held;
}

TV_BODY(Fixtures_Fields_HoldingRoutine_MoveNext)
{
    (void)self;
    (void)method;
    // There is no end state, so a loop that runs until MoveNext returns false would not finish by
    // itself. Each step yields null through get_Current.
    return true;
}

TV_BODY(Fixtures_Fields_HoldingRoutine_get_Current)
{
    (void)self;
    (void)method;
    return nullptr;
}

TV_BODY(Fixtures_Fields_HoldingRoutine_Reset)
{
    (void)self;
    (void)method;
}

TV_BODY(Fixtures_Fields_Toggle_OnEnable)
{
    TV_METHOD_INIT(Fixtures_Fields_Toggle_OnEnable);
    (void)method;
    (void)self;
    Fixtures_Journal_Add(FieldFixtureLine("Toggle OnEnable"), TV_METHOD(Fixtures.Journal::Add(System.String)));
}

TV_BODY(Fixtures_Fields_Toggle_OnDisable)
{
    TV_METHOD_INIT(Fixtures_Fields_Toggle_OnDisable);
    (void)method;
    (void)self;
    Fixtures_Journal_Add(FieldFixtureLine("Toggle OnDisable"), TV_METHOD(Fixtures.Journal::Add(System.String)));
}

TV_BODY(Fixtures_Fields_Payload_OnDisable)
{
    TV_METHOD_INIT(Fixtures_Fields_Payload_OnDisable);
    (void)method;
    (void)self;
    Fixtures_Journal_Add(FieldFixtureLine("Payload OnDisable"), TV_METHOD(Fixtures.Journal::Add(System.String)));
}
