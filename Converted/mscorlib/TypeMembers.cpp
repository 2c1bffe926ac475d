// Hand-written bodies of the reflection members converted code calls: type
// questions, member lookup by exact parameter types, invocation that wraps
// what the callee throws, field and property values and custom attributes.

#include <vector>

#include "libtarvic/include/vm/Array.h"
#include "libtarvic/include/vm/EntryCall.h"
#include "libtarvic/include/vm/MetadataCache.h"
#include "libtarvic/include/vm/Reflection.h"
#include "CoreInternalCalls.h"
#include "CoreSupport.h"
#include "tarvic-program.h"

namespace
{
namespace calls = tarvic::icalls::mscorlib::System;

constexpr int32_t kPublicInstanceStatic = 16 | 4 | 8;
constexpr int32_t kPublicInstance = 16 | 4;

System_MonoType* AsMonoType(System_Type* type)
{
    return reinterpret_cast<System_MonoType*>(type);
}

template <typename T> T** ElementsOf(TarvicArray* array)
{
    return reinterpret_cast<T**>(tarvic::vm::Array::GetFirstElementAddress(array));
}

uint32_t CountOf(const TarvicArray* array)
{
    return array == nullptr ? 0 : tarvic::vm::Array::GetLength(array);
}

// The method record behind a MethodInfo or ConstructorInfo: both keep it at
// offset 16.
intptr_t HandleOf(System_Reflection_MethodBase* method)
{
    return reinterpret_cast<System_Reflection_MonoMethod*>(method)->mhandle;
}

TarvicClass* ClassOfType(System_Type* type)
{
    return type == nullptr ? nullptr : tarvic::vm::Class::FromSystemType(reinterpret_cast<TarvicObject*>(type));
}

// True when the method's parameters are exactly the given types, in order.
bool ParametersAre(System_Reflection_MethodBase* method, TarvicArray* types)
{
    TarvicArray* parameters =
        calls::Reflection::MonoMethodInfo::GetParameterInfo(HandleOf(method), reinterpret_cast<System_Reflection_MemberInfo*>(method));
    if (CountOf(parameters) != CountOf(types))
        return false;
    for (uint32_t i = 0; i < CountOf(types); ++i)
    {
        System_Type* expected = ElementsOf<System_Type>(types)[i];
        System_Type* actual = ElementsOf<System_Reflection_ParameterInfo>(parameters)[i]->ClassImpl;
        if (expected == nullptr || actual == nullptr || !calls::Type::EqualsByHandle(expected, actual))
            return false;
    }
    return true;
}

template <typename Info> Info* FirstMatching(TarvicArray* candidates, TarvicArray* types)
{
    for (uint32_t i = 0; i < CountOf(candidates); ++i)
    {
        auto* candidate = ElementsOf<System_Reflection_MethodBase>(candidates)[i];
        if (types == nullptr || ParametersAre(candidate, types))
            return reinterpret_cast<Info*>(candidate);
    }
    return nullptr;
}

// Invokes through the runtime; an exception the callee throws is raised again
// as the inner exception of a TargetInvocationException.
System_Object* InvokeWrapped(System_Reflection_MethodBase* method, System_Object* target, TarvicArray* arguments, TarvicClass* wrapperClass,
                             const TarvicMethodInfo* wrapperConstructor)
{
    try
    {
        System_Exception* raised = nullptr;
        return calls::Reflection::MonoMethod::InternalInvoke(reinterpret_cast<System_Reflection_MonoMethod*>(method), target, arguments,
                                                             &raised);
    }
    catch (const TarvicExceptionWrapper& thrown)
    {
        TarvicObject* wrapper = tarvic::vm::Object::New(wrapperClass);
        tarvic::vm::CallEntry<void>(tarvic::vm::MetadataCache::GetObjectEntry(wrapperConstructor), wrapper, wrapperConstructor,
                                    thrown.exception);
        tarvic::vm::Exception::Raise(wrapper);
    }
}

void AppendAttributes(std::vector<TarvicObject*>& out, TarvicObject* member, TarvicClass* filter)
{
    const TarvicCustomAttributesCache* cache = tarvic::vm::Reflection::GetAttributeObjectsFor(member);
    for (int32_t i = 0; cache != nullptr && i < cache->count; ++i)
        if (filter == nullptr || tarvic::vm::Class::IsAssignableFrom(filter, cache->attributes[i]->klass))
            out.push_back(cache->attributes[i]);
}

TarvicArray* Attributes(System_Type* type, TarvicClass* filter, bool inherit)
{
    std::vector<TarvicObject*> found;
    for (System_Type* at = type; at != nullptr; at = calls::MonoType::get_BaseType(AsMonoType(at)))
    {
        AppendAttributes(found, reinterpret_cast<TarvicObject*>(at), filter);
        if (!inherit)
            break;
    }
    TarvicArray* array = tarvic::vm::Array::New(filter != nullptr ? filter : tarvic::vm::g_CoreClasses.objectClass, int32_t(found.size()));
    for (size_t i = 0; i < found.size(); ++i)
        ElementsOf<TarvicObject>(array)[i] = found[i];
    return array;
}
} // namespace

// Type ------------------------------------------------------------------------------

TV_BODY(System_Type_get_Name)
{
    (void)method;
    return calls::MonoType::get_Name(AsMonoType(self));
}

TV_BODY(System_Type_get_FullName)
{
    (void)method;
    return calls::MonoType::GetFullName(AsMonoType(self), true, false);
}

TV_BODY(System_Type_get_Namespace)
{
    (void)method;
    return calls::MonoType::get_Namespace(AsMonoType(self));
}

TV_BODY(System_Type_get_BaseType)
{
    (void)method;
    return calls::MonoType::get_BaseType(AsMonoType(self));
}

TV_BODY(System_Type_get_IsPrimitive)
{
    (void)method;
    return calls::MonoType::IsPrimitiveImpl(AsMonoType(self));
}

TV_BODY(System_Type_GetType_String_Boolean)
{
    (void)method;
    if (typeName == nullptr)
        corelib::RaiseArgumentNull("typeName");
    return calls::Type::GetTypeFromName(typeName, throwOnError, false);
}

TV_BODY(System_Type_GetType_String)
{
    (void)method;
    if (typeName == nullptr)
        corelib::RaiseArgumentNull("typeName");
    return calls::Type::GetTypeFromName(typeName, false, false);
}

TV_BODY(System_Type_IsAssignableFrom)
{
    (void)method;
    return c != nullptr && calls::Type::IsAssignableFromType(self, c);
}

TV_BODY(System_Type_MakeGenericType)
{
    (void)method;
    if (typeArguments == nullptr)
        corelib::RaiseArgumentNull("typeArguments");
    return calls::MonoType::MakeGenericType(self, typeArguments);
}

TV_BODY(System_Type_GetMethod_String)
{
    (void)method;
    TarvicArray* found = calls::MonoType::GetMethodsByName(AsMonoType(self), name, kPublicInstanceStatic, false, self);
    return FirstMatching<System_Reflection_MethodInfo>(found, nullptr);
}

TV_BODY(System_Type_GetMethod_String_BindingFlags)
{
    (void)method;
    TarvicArray* found = calls::MonoType::GetMethodsByName(AsMonoType(self), name, bindingAttr, false, self);
    return FirstMatching<System_Reflection_MethodInfo>(found, nullptr);
}

TV_BODY(System_Type_GetMethod_String_BindingFlags_Binder_TypeArray_ParameterModifierArray)
{
    (void)method;
    (void)binder;
    (void)modifiers;
    if (name == nullptr)
        corelib::RaiseArgumentNull("name");
    if (types == nullptr)
        corelib::RaiseArgumentNull("types");
    TarvicArray* found = calls::MonoType::GetMethodsByName(AsMonoType(self), name, bindingAttr, false, self);
    return FirstMatching<System_Reflection_MethodInfo>(found, types);
}

TV_BODY(System_Type_GetConstructor)
{
    (void)method;
    if (types == nullptr)
        corelib::RaiseArgumentNull("types");
    TarvicArray* found = calls::MonoType::GetConstructorsInternal(AsMonoType(self), kPublicInstance, self);
    return FirstMatching<System_Reflection_ConstructorInfo>(found, types);
}

TV_BODY(System_Type_GetProperty)
{
    (void)method;
    TarvicArray* found = calls::MonoType::GetPropertiesByName(AsMonoType(self), name, kPublicInstanceStatic, false, self);
    return CountOf(found) == 0 ? nullptr : ElementsOf<System_Reflection_PropertyInfo>(found)[0];
}

TV_BODY(System_Type_GetField)
{
    (void)method;
    return calls::MonoType::GetField(AsMonoType(self), name, kPublicInstanceStatic);
}

TV_BODY(System_Type_GetCustomAttributes_Boolean)
{
    (void)method;
    return Attributes(self, nullptr, inherit);
}

TV_BODY(System_Type_GetCustomAttributes_Type_Boolean)
{
    (void)method;
    if (attributeType == nullptr)
        corelib::RaiseArgumentNull("attributeType");
    return Attributes(self, ClassOfType(attributeType), inherit);
}

TV_BODY(System_Type_ToString)
{
    (void)method;
    return calls::MonoType::GetFullName(AsMonoType(self), true, false);
}

// Methods, constructors, parameters, fields and properties --------------------------

TV_BODY(System_Reflection_MethodBase_get_Name)
{
    (void)method;
    return calls::Reflection::MonoMethod::get_Name(self);
}

// The class whose method record this is.
TV_BODY(System_Reflection_MethodBase_get_DeclaringType)
{
    (void)method;
    const auto* record = reinterpret_cast<const TarvicMethodInfo*>(HandleOf(self));
    if (record == nullptr || record->klass == nullptr)
        return nullptr;
    return reinterpret_cast<System_Type*>(tarvic::vm::Reflection::GetTypeObject(tarvic::vm::Class::GetType(record->klass)));
}

TV_BODY(System_Reflection_MethodBase_GetParameters)
{
    (void)method;
    return calls::Reflection::MonoMethodInfo::GetParameterInfo(HandleOf(self), reinterpret_cast<System_Reflection_MemberInfo*>(self));
}

TV_BODY(System_Reflection_MethodBase_Invoke)
{
    TV_METHOD_INIT(System_Reflection_MethodBase_Invoke);
    (void)method;
    return InvokeWrapped(self, obj, parameters, TV_CLASS(System.Reflection.TargetInvocationException),
                         TV_METHOD(System.Reflection.TargetInvocationException::.ctor(System.Exception)));
}

TV_BODY(System_Reflection_ConstructorInfo_Invoke)
{
    TV_METHOD_INIT(System_Reflection_ConstructorInfo_Invoke);
    (void)method;
    const auto* constructor = reinterpret_cast<const TarvicMethodInfo*>(HandleOf(reinterpret_cast<System_Reflection_MethodBase*>(self)));
    TarvicObject* made = tarvic::vm::Object::New(constructor->klass);
    InvokeWrapped(reinterpret_cast<System_Reflection_MethodBase*>(self), reinterpret_cast<System_Object*>(made), parameters,
                  TV_CLASS(System.Reflection.TargetInvocationException),
                  TV_METHOD(System.Reflection.TargetInvocationException::.ctor(System.Exception)));
    return reinterpret_cast<System_Object*>(made);
}

TV_BODY(System_Reflection_ParameterInfo_get_ParameterType)
{
    (void)method;
    return self->ClassImpl;
}

TV_BODY(System_Reflection_ParameterInfo_get_Name)
{
    (void)method;
    return self->NameImpl;
}

TV_BODY(System_Reflection_FieldInfo_GetValue)
{
    (void)method;
    return calls::Reflection::MonoField::GetValueInternal(reinterpret_cast<System_Reflection_MonoField*>(self), obj);
}

TV_BODY(System_Reflection_PropertyInfo_GetValue)
{
    TV_METHOD_INIT(System_Reflection_PropertyInfo_GetValue);
    (void)method;
    System_Reflection_MonoPropertyInfo info{};
    calls::Reflection::MonoPropertyInfo::FillPropertyInfo(reinterpret_cast<System_Reflection_MonoProperty*>(self), &info, 2);
    if (info.get_method == nullptr)
        tarvic::vm::Exception::Raise(tarvic::vm::Exception::GetArgumentException("", "Get Method not found for this property."));
    return InvokeWrapped(reinterpret_cast<System_Reflection_MethodBase*>(info.get_method), obj, index,
                         TV_CLASS(System.Reflection.TargetInvocationException),
                         TV_METHOD(System.Reflection.TargetInvocationException::.ctor(System.Exception)));
}
