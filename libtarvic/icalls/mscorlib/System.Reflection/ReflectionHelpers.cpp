/*
 * Serves attribute lookups, type queries, delegate creation and assembly queries for managed
 * callers. Arguments arrive as managed objects and are first turned into a runtime record or class
 * by the helpers at the top, most of which raise a NullReferenceException for null, so the bodies
 * can use the result without checking it. Answers about assemblies go from class to image to
 * assembly definition and then to the managed assembly object, and give null where that chain
 * breaks off.
 */
#include "libtarvic/icalls/mscorlib/System.Reflection/ReflectionHelpers.h"

#include <cstring>
#include <vector>

#include "libtarvic/include/vm/Array.h"
#include "libtarvic/include/vm/Assembly.h"
#include "libtarvic/include/vm/Class.h"
#include "libtarvic/include/vm/ClassRecords.h"
#include "libtarvic/include/vm/CoreClassTable.h"
#include "libtarvic/include/vm/Exception.h"
#include "libtarvic/include/vm/GlobalMetadataFile.h"
#include "libtarvic/include/vm/Image.h"
#include "libtarvic/include/vm/MetadataCache.h"
#include "libtarvic/include/vm/MethodRecords.h"
#include "libtarvic/include/vm/Object.h"
#include "libtarvic/include/vm/ObjectHeader.h"
#include "libtarvic/include/vm/Reflection.h"
#include "libtarvic/include/vm/Registration.h"
#include "libtarvic/include/vm/Runtime.h"
#include "libtarvic/include/vm/StackTrace.h"
#include "libtarvic/include/vm/String.h"
#include "libtarvic/include/vm/Type.h"

namespace tarvic::icalls::mscorlib::System::Reflection
{
namespace
{
// Reads the pointer stored right after the object header, which is where type, method and assembly
// objects keep their record. T isn't checked against the object's class, so the caller must pass
// the matching kind.
template <typename T> T Record(TarvicObject* object)
{
    if (object == nullptr)
        vm::Exception::RaiseNullReferenceException();
    T record;
    std::memcpy(&record, object + 1, sizeof record);
    return record;
}

const TarvicType* TypeOf(TarvicObject* type)
{
    return Record<const TarvicType*>(type);
}

// Unlike TypeOf, which gives the raw type record, this resolves the class, and it raises as well
// when there is no class to resolve to.
TarvicClass* ClassOf(TarvicObject* type)
{
    TarvicClass* klass = vm::Class::FromSystemType(type);
    if (klass == nullptr)
        vm::Exception::RaiseNullReferenceException();
    return klass;
}

// Null is a legal argument here and means that no attribute type was named.
// GetCustomAttributesInternal then returns every attribute, whereas IsDefinedInternal answers
// false.
TarvicClass* FilterClass(TarvicObject* attributeType)
{
    return attributeType != nullptr ? vm::Class::FromSystemType(attributeType) : nullptr;
}

const vm::TarvicAssemblyDefinition* AssemblyOfImage(const TarvicImage* image)
{
    return image != nullptr ? vm::MetadataCache::AssemblyFromIndex(image->assemblyIndex) : nullptr;
}
} // namespace

// Matches are collected first because the managed array needs its length up front. The filter also
// accepts classes derived from it. The array is of type object[], holds the cached attribute
// objects themselves and not copies, and is empty when the member has no attributes.
TarvicArray* CustomAttributeHelpers::GetCustomAttributesInternal(TarvicObject* member, TarvicObject* attributeType)
{
    TarvicClass* filter = FilterClass(attributeType);
    std::vector<TarvicObject*> found;
    if (const TarvicCustomAttributesCache* cache = vm::Reflection::GetAttributeObjectsFor(member))
        for (int32_t i = 0; i < cache->count; ++i)
            if (filter == nullptr || vm::Class::IsAssignableFrom(filter, vm::Object::GetClass(cache->attributes[i])))
                found.push_back(cache->attributes[i]);
    TarvicArray* result = vm::Array::New(vm::g_CoreClasses.objectClass, int32_t(found.size()));
    for (size_t i = 0; i < found.size(); ++i)
        *reinterpret_cast<TarvicObject**>(vm::Array::GetElementAddress(result, sizeof(TarvicObject*), i)) = found[i];
    return result;
}

bool CustomAttributeHelpers::IsDefinedInternal(TarvicObject* member, TarvicObject* attributeType)
{
    TarvicClass* filter = FilterClass(attributeType);
    return filter != nullptr && vm::Reflection::HasAttribute(member, filter);
}

TarvicObject* TypeHelpers::GetTypeAssembly(TarvicObject* type)
{
    const vm::TarvicAssemblyDefinition* assembly = AssemblyOfImage(vm::Class::GetImage(ClassOf(type)));
    return assembly != nullptr ? vm::Reflection::GetAssemblyObject(assembly) : nullptr;
}

int32_t TypeHelpers::GetTypeAttributes(TarvicObject* type)
{
    return int32_t(vm::Class::GetFlags(ClassOf(type)));
}

int32_t TypeHelpers::GetArrayRank(TarvicObject* type)
{
    return int32_t(ClassOf(type)->rank);
}

TarvicObject* TypeHelpers::GetDeclaringType(TarvicObject* type)
{
    return vm::Type::GetDeclaringType(TypeOf(type));
}

// Works on the type record because by-reference is a property of the type and not of the class: T
// is a generic parameter, but ref T is not.
bool TypeHelpers::IsGenericParameter(TarvicObject* type)
{
    const TarvicType* record = TypeOf(type);
    return !record->byref && (record->type == TarvicTypeEnum::Var || record->type == TarvicTypeEnum::MVar);
}

TarvicObject* TypeHelpers::GetTypeModule(TarvicObject* type)
{
    return vm::Reflection::GetModuleObject(vm::Class::GetImage(ClassOf(type)));
}

// The method record is read before the delegate is allocated, so a null method raises first. The
// entry point depends on whether a target is given, so the same method can get a different one
// when bound without a target.
TarvicObject* DelegateHelpers::CreateDelegateInternal(TarvicObject* delegateType, TarvicObject* target, TarvicObject* method)
{
    TarvicClass* delegateClass = ClassOf(delegateType);
    const TarvicMethodInfo* bound = Record<const TarvicMethodInfo*>(method);
    TarvicObject* delegate = vm::Object::New(delegateClass);
    vm::Type::ConstructDelegate(delegate, target, vm::MetadataCache::GetDelegateEntry(bound, target != nullptr), bound);
    return delegate;
}

void DelegateHelpers::SetDelegateInvokeImpl(TarvicObject* delegate)
{
    if (delegate == nullptr)
        vm::Exception::RaiseNullReferenceException();
    // Invoke is looked up on the delegate's actual class. If there is none, the field is set to
    // null instead of keeping its former value.
    const TarvicMethodInfo* invoke = vm::Runtime::GetDelegateInvoke(vm::Object::GetClass(delegate));
    void* code = invoke != nullptr ? reinterpret_cast<void*>(invoke->methodPointer) : nullptr;
    // The delegate's second field holds the code of its Invoke.
    std::memcpy(reinterpret_cast<uint8_t*>(delegate) + sizeof(TarvicObject) + sizeof(void*), &code, sizeof code);
}

TarvicString* AssemblyHelpers::GetAssemblyFullName(TarvicObject* assembly)
{
    const auto* definition = Record<const vm::TarvicAssemblyDefinition*>(assembly);
    return vm::String::New(vm::AssemblyName::AssemblyNameToString(definition->aname).c_str());
}

TarvicString* AssemblyHelpers::GetAssemblyLocation(TarvicObject*)
{
    return vm::String::New("");
}

// Falls back to the core library's assembly when there are no frames or the innermost one has no
// method, class or assembly, so null comes back only if the core library has no assembly either.
TarvicObject* AssemblyHelpers::GetCallingAssembly()
{
    // The innermost managed frame is the caller of this call.
    const vm::StackTrace::Frames& frames = vm::StackTrace::GetStackFrames();
    const vm::TarvicAssemblyDefinition* assembly = nullptr;
    // The tests run in this order because back() on an empty list is undefined and each later test
    // reads through the pointer checked before it.
    if (!frames.empty() && frames.back() != nullptr && frames.back()->klass != nullptr)
        assembly = AssemblyOfImage(vm::Class::GetImage(frames.back()->klass));
    if (assembly == nullptr)
        assembly = AssemblyOfImage(vm::Image::GetCorlib());
    return assembly != nullptr ? vm::Reflection::GetAssemblyObject(assembly) : nullptr;
}
} // namespace tarvic::icalls::mscorlib::System::Reflection
