#include "libtarvic/icalls/mscorlib/Mono/Runtime.h"

#include "libtarvic/include/vm/String.h"

namespace tarvic::icalls::mscorlib::Mono
{
TarvicString* Runtime::GetDisplayName()
{
    return vm::String::New("TARVIC (" __DATE__ ")");
}
} // namespace tarvic::icalls::mscorlib::Mono
