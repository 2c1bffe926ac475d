/*
 * Makes a new managed string on each call from one literal, its date fixed at compile time.
 */
#include "libtarvic/icalls/mscorlib/Mono/Runtime.h"

#include "libtarvic/icalls/mscorlib/Internal/LayoutCasts.h"
#include "libtarvic/include/vm/String.h"

namespace tarvic::icalls::mscorlib::Mono
{
System_String* Runtime::GetDisplayName()
{
    return detail::Str(vm::String::New("TARVIC (" __DATE__ ")"));
}
} // namespace tarvic::icalls::mscorlib::Mono
