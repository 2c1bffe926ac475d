// Hand-written bodies of the string probes.

#include "libtarvic/include/vm/Array.h"
#include "tarvic-program.h"

TV_BODY(Corlib_Probe_SplitCount)
{
    TV_METHOD_INIT(Corlib_Probe_SplitCount);
    (void)method;
    TarvicArray* separators = tarvic::vm::Array::New(TV_CLASS(System.Char), 1);
    *reinterpret_cast<char16_t*>(tarvic::vm::Array::GetFirstElementAddress(separators)) = u',';
    // No limit on the number of parts and an options value of 0, which keeps empty entries:
    // "a,b,,c" splits into "a", "b", "" and "c", so the count is 4. Dropping empty entries would
    // give 3.
    TarvicArray* parts = System_String_InternalSplit(TV_STR("a,b,,c"), separators, INT32_MAX, 0,
                                                     TV_METHOD(System.String::InternalSplit(System.Char[], System.Int32, System.Int32)));
    return int32_t(tarvic::vm::Array::GetLength(parts));
}
