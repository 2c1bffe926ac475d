/*
 * Serves domain queries from the record that vm::Domain::GetCurrent returns; the managed AppDomain
 * object is made on the first request and kept in that record. The two point at each other: the
 * record holds the object, and the object's first field holds the record, which is how
 * GetFriendlyName gets from one to the other. Calls the runtime does not support raise a
 * not-supported exception, while LoadAssembly looks only among assemblies already loaded.
 * CreateInstanceOfType stands apart and makes bare objects from a System.Type.
 */
#include "libtarvic/icalls/mscorlib/System/AppDomain.h"

#include <string>

#include "libtarvic/icalls/mscorlib/Internal/LayoutCasts.h"
#include "libtarvic/include/vm/Assembly.h"
#include "libtarvic/include/vm/Class.h"
#include "libtarvic/include/vm/CoreClassTable.h"
#include "libtarvic/include/vm/Domain.h"
#include "libtarvic/include/vm/Exception.h"
#include "libtarvic/include/vm/Object.h"
#include "libtarvic/include/vm/ObjectHeader.h"
#include "libtarvic/include/vm/Reflection.h"
#include "libtarvic/include/vm/String.h"
#include "libtarvic/include/vm/TypeNameParser.h"

namespace tarvic::icalls::mscorlib::System
{
namespace
{
// The AppDomain object's first field after the header.
TarvicDomain*& DomainOf(TarvicObject* domainObject)
{
    // Adding 1 steps over one whole TarvicObject header. The result is a reference, so the same
    // helper both reads the pointer and sets it.
    return *reinterpret_cast<TarvicDomain**>(domainObject + 1);
}

[[noreturn]] void RaiseUnsupported(const char* message)
{
    vm::Exception::Raise(vm::Exception::GetNotSupportedException(message));
}
using Context = System_Runtime_Remoting_Contexts_Context;
} // namespace

System_AppDomain* AppDomain::GetCurrentDomain()
{
    TarvicDomain* domain = vm::Domain::GetCurrent();
    if (domain->domain == nullptr)
    {
        TarvicObject* created = vm::Object::New(vm::g_CoreClasses.appDomainClass);
        // Without this link GetFriendlyName could not get from the object back to its record.
        DomainOf(created) = domain;
        domain->domain = created;
    }
    return detail::As<System_AppDomain>(domain->domain);
}

System_String* AppDomain::GetFriendlyName(System_AppDomain* self)
{
    if (self == nullptr)
        vm::Exception::RaiseNullReferenceException();
    const TarvicDomain* record = DomainOf(detail::Obj(self));
    // A null record or a null name falls back to a literal, so String::New is not handed a null
    // pointer.
    return detail::Str(vm::String::New(record != nullptr && record->friendlyName != nullptr ? record->friendlyName : ""));
}

Context* AppDomain::InternalGetContext()
{
    return reinterpret_cast<Context*>(vm::Domain::ContextGet());
}

Context* AppDomain::InternalGetDefaultContext()
{
    // The same lookup as InternalGetContext: the current context also serves as the default one.
    return reinterpret_cast<Context*>(vm::Domain::ContextGet());
}

System_String* AppDomain::InternalGetProcessGuid(System_String*)
{
    RaiseUnsupported("libtarvic/icalls/mscorlib/System/AppDomain(111) : Unsupported internal call for "
                     "TARVIC:AppDomain::InternalGetProcessGuid - \"This icall is only used in "
                     "System.Runtime.Remoting.RemotingConfiguraiton.ProcessId.\"");
}

Context* AppDomain::InternalSetContext(Context*)
{
    RaiseUnsupported("libtarvic/icalls/mscorlib/System/AppDomain(133) : Unsupported internal call for "
                     "TARVIC:AppDomain::InternalSetContext - \"This icall is only used in the System.Runtime.Remoting namespace.\"");
}

System_Reflection_Assembly* AppDomain::LoadAssembly(System_AppDomain*, System_String* assemblyReference, bool)
{
    if (assemblyReference == nullptr)
        return nullptr;
    const std::string text = vm::String::ToUtf8(detail::Str(assemblyReference));
    vm::TypeNameParseInfo info;
    vm::TypeNameParser parser(text, info, false);
    // The parser works on text and leaves its findings in info, so info.assemblyName may be read
    // only after this call has succeeded.
    if (!parser.ParseAssembly())
        return nullptr;
    const vm::TarvicAssemblyDefinition* assembly = vm::Assembly::GetLoadedAssembly(info.assemblyName.name.c_str());
    return assembly != nullptr ? detail::As<System_Reflection_Assembly>(vm::Reflection::GetAssemblyObject(assembly)) : nullptr;
}

TarvicObject* CreateInstanceOfType(TarvicObject* type)
{
    TarvicClass* klass = type != nullptr ? vm::Class::FromSystemType(type) : nullptr;
    if (klass == nullptr)
        return nullptr;
    // Init stands outside the try block: an exception it raises reaches the caller, while one
    // raised by the allocation below turns into null.
    vm::Class::Init(klass);
    try
    {
        return vm::Object::New(klass);
    }
    catch (const TarvicExceptionWrapper&)
    {
        return nullptr;
    }
}
} // namespace tarvic::icalls::mscorlib::System
