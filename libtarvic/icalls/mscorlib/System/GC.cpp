#include "libtarvic/icalls/mscorlib/System/GC.h"

#include "gc/GarbageCollector.h"
#include "libtarvic/include/vm/Exception.h"

namespace tarvic::icalls::mscorlib::System
{
void GC::SuppressFinalize(TarvicObject* obj)
{
    if (obj == nullptr)
        vm::Exception::Raise(vm::Exception::GetArgumentNullException("obj"));
    gc::GarbageCollector::SuppressFinalizer(obj);
}
} // namespace tarvic::icalls::mscorlib::System
