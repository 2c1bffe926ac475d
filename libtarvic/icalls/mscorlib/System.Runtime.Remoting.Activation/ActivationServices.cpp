/*
 * Allocates objects for activation without running a constructor, and refuses to switch on proxy
 * activation. Allocation goes from the type object to its type record, then to the class, and
 * gives null if any of these is missing.
 */
#include "libtarvic/icalls/mscorlib/System.Runtime.Remoting.Activation/ActivationServices.h"

#include <cstdint>
#include <cstring>

#include "libtarvic/icalls/mscorlib/Unsupported.h"
#include "libtarvic/include/vm/Class.h"
#include "libtarvic/include/vm/Object.h"
#include "libtarvic/include/vm/ObjectHeader.h"
#include "libtarvic/include/vm/Runtime.h"

namespace tarvic::icalls::mscorlib::System::Runtime::Remoting::Activation
{
System_Object* ActivationServices::AllocateUninitialized(System_Type* type)
{
    if (type == nullptr)
        return nullptr;
    // A type object holds its type record after the header.
    const TarvicType* record = nullptr;
    // The record pointer is copied out as bytes because System_Type is only an opaque type here,
    // with no field to name.
    std::memcpy(&record, reinterpret_cast<const uint8_t*>(type) + sizeof(TarvicObject), sizeof(record));
    TarvicClass* klass = record != nullptr ? vm::Class::FromType(record) : nullptr;
    if (klass == nullptr)
        return nullptr;
    // The class is initialised before its first object is allocated.
    vm::Runtime::ClassInit(klass);
    return reinterpret_cast<System_Object*>(vm::Object::New(klass));
}

void ActivationServices::EnableProxyActivation(System_Type* type, bool enable)
{
    (void)type;
    (void)enable;
    RaiseUnsupported("System.Runtime.Remoting.Activation", "ActivationServices", "EnableProxyActivation", 28, kRemotingNotSupported);
}
} // namespace tarvic::icalls::mscorlib::System::Runtime::Remoting::Activation
