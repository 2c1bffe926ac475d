/*
 * Passes an object to the collector so that its finalizer is withdrawn, after turning a null into
 * an ArgumentNullException that names obj.
 */
#include "libtarvic/icalls/mscorlib/System/GC.h"

#include "gc/GarbageCollector.h"
#include "libtarvic/icalls/mscorlib/Internal/LayoutCasts.h"
#include "libtarvic/include/vm/Exception.h"

namespace tarvic::icalls::mscorlib::System
{
void GC::SuppressFinalize(System_Object* obj)
{
    if (obj == nullptr)
        vm::Exception::Raise(vm::Exception::GetArgumentNullException("obj"));
    gc::GarbageCollector::SuppressFinalizer(detail::Obj(obj));
}
} // namespace tarvic::icalls::mscorlib::System
