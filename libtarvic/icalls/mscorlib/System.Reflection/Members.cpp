/*
 * Answers reflection calls on fields, methods, events and properties by going from a reflection
 * object or raw handle to the runtime record behind it, then wrapping the outcome as a managed
 * object again. Small helpers read the record pointer at a fixed byte offset in the receiver, and
 * the Fill functions write their answers at fixed byte offsets in a caller's struct, so these
 * numbers must match the managed layouts. Failures take two forms that callers must tell apart:
 * some mismatches return null quietly, while others raise a managed exception.
 */
#include "libtarvic/icalls/mscorlib/System.Reflection/Reflection.h"

#include <string>
#include <vector>

#include "Runtime/Logging/LogAssert.h"
#include "libtarvic/icalls/mscorlib/Internal/ReflectionSupport.h"
#include "libtarvic/include/utils/StringUtils.h"
#include "libtarvic/include/vm/Array.h"
#include "libtarvic/include/vm/Class.h"
#include "libtarvic/include/vm/ClassRecords.h"
#include "libtarvic/include/vm/CoreClassTable.h"
#include "libtarvic/include/vm/Exception.h"
#include "libtarvic/include/vm/Field.h"
#include "libtarvic/include/vm/Generics.h"
#include "libtarvic/include/vm/GlobalMetadataFile.h"
#include "libtarvic/include/vm/MetadataCache.h"
#include "libtarvic/include/vm/MethodRecords.h"
#include "libtarvic/include/vm/Object.h"
#include "libtarvic/include/vm/ObjectHeader.h"
#include "libtarvic/include/vm/Reflection.h"
#include "libtarvic/include/vm/Runtime.h"
#include "libtarvic/include/vm/String.h"
#include "libtarvic/include/vm/Type.h"
#include "libtarvic/include/vm/TypeRecords.h"

namespace tarvic::icalls::mscorlib::System::Reflection
{
namespace
{
using detail::As;
using detail::Obj;
using detail::ReadField;
using detail::TypeObjectOf;
using detail::WriteField;

// The method record pointer sits at byte 16 of a method object; byte 24 holds its name, which
// get_Name fills in.
const TarvicMethodInfo* MethodOf(const void* methodObject)
{
    return ReadField<const TarvicMethodInfo*>(methodObject, 16);
}

// A field object keeps its reflected class at byte 16, which GetParentType reads, and the field
// record after it at byte 24.
const TarvicFieldInfo* FieldOf(const void* fieldObject)
{
    return ReadField<const TarvicFieldInfo*>(fieldObject, 24);
}

// Maps an instantiated generic class to its definition and leaves any other class as it is, so
// that two instantiations of one generic class compare equal.
TarvicClass* DefinitionOf(TarvicClass* klass)
{
    return klass->genericClass != nullptr ? vm::GenericClass::GetTypeDefinition(klass->genericClass) : klass;
}

// Keeps an absent accessor null, for example the setter of a read-only property, instead of asking
// for a method object without a method.
TarvicObject* MethodObjectOrNull(const TarvicMethodInfo* method, TarvicClass* reflectedClass)
{
    return method == nullptr ? nullptr : vm::Reflection::GetMethodObject(method, reflectedClass);
}

std::string FullName(const TarvicType* type)
{
    return vm::Type::GetName(type, vm::TypeNameFormat::FullName);
}

// Takes an exact Int32 box. A null, or a box of another integer type such as Int16, raises an
// ArgumentException, as nothing is widened here.
int32_t BoxedInt32(TarvicObject* value)
{
    if (value == nullptr || value->klass != vm::g_CoreClasses.int32Class)
        vm::Exception::Raise(vm::Exception::GetArgumentException("parameters", "Array dimensions must be given as Int32 values."));
    int32_t result = 0;
    std::memcpy(&result, vm::Object::Unbox(value), sizeof(result));
    return result;
}

// An array class's constructor: lengths alone, or lower bounds then lengths.
TarvicObject* NewArrayFromConstructor(TarvicClass* arrayClass, TarvicArray* arguments, uint32_t count)
{
    // The argument count picks the form. For rank 2, two arguments are the lengths; four are the
    // two lower bounds followed by the two lengths, so the length of dimension d is at index 2 +
    // d. Three arguments fit neither form and give null.
    const uint32_t rank = arrayClass->rank;
    auto** elements = reinterpret_cast<TarvicObject**>(vm::Array::GetFirstElementAddress(arguments));
    std::vector<uint32_t> lengths(rank);
    std::vector<int32_t> lowerBounds(rank);
    const bool withBounds = count != rank;
    if (withBounds && count < 2 * rank)
        return nullptr;
    for (uint32_t d = 0; d < rank; ++d)
    {
        if (withBounds)
        {
            lowerBounds[d] = BoxedInt32(elements[d]);
            lengths[d] = uint32_t(BoxedInt32(elements[rank + d]));
        }
        else
            lengths[d] = uint32_t(BoxedInt32(elements[d]));
    }
    return reinterpret_cast<TarvicObject*>(vm::Array::NewFull(arrayClass, lengths.data(), withBounds ? lowerBounds.data() : nullptr));
}

TarvicArray* TypeArray(const std::vector<const TarvicType*>& types)
{
    std::vector<TarvicObject*> objects;
    for (const TarvicType* type : types)
        objects.push_back(vm::Reflection::GetTypeObject(type));
    return detail::ObjectArray(vm::g_CoreClasses.typeClass, objects);
}
} // namespace

namespace FieldInfo
{
// With a type handle, the field's declaring class must be that type or one of its ancestors,
// otherwise the answer is null. The field object is built on the declaring class even when a
// derived type was given.
System_Reflection_FieldInfo* GetFieldFromHandle(intptr_t fieldHandle, intptr_t typeHandle)
{
    const auto* field = reinterpret_cast<const TarvicFieldInfo*>(fieldHandle);
    TarvicClass* declaring = field->parent;
    if (typeHandle != 0)
    {
        TarvicClass* klass = vm::Class::FromType(reinterpret_cast<const TarvicType*>(typeHandle));
        if (klass != declaring && !vm::Class::HasParent(klass, declaring))
            return nullptr;
    }
    return As<System_Reflection_FieldInfo>(vm::Reflection::GetFieldObject(declaring, field));
}

// Stores a value in a field in three steps: check the value's type, find the storage, then write
// by the kind of field. The type check comes first, so a wrong value raises ArgumentException
// before a missing target raises TargetException and before any static initialisation runs. A null
// value passes the type check for every field type.
void SetValueInternal(System_Reflection_FieldInfo* fieldObject, System_Object* target, System_Object* valueObject)
{
    const TarvicFieldInfo* field = FieldOf(fieldObject);
    TarvicClass* fieldClass = vm::Class::FromType(field->type);
    TarvicObject* value = Obj(valueObject);
    if (value != nullptr && !vm::Class::IsAssignableFrom(fieldClass, value->klass))
    {
        const std::string message = utils::StringUtils::Printf("Object of type '%s' cannot be converted to type '%s'.",
                                                               FullName(value->klass->byvalType).c_str(), FullName(field->type).c_str());
        vm::Exception::Raise(vm::Exception::GetArgumentException("value", message.c_str()));
    }
    uint8_t* storage = nullptr;
    if (field->type->attrs & vm::kFieldAttributeStatic)
    {
        if (field->offset == -1)
        {
            // A thread-static field has no storage in the static block, and the
            // reader answers null for it: the store is refused, not misplaced.
            ErrorString(utils::StringUtils::Printf("The thread-static field %s::%s cannot be written through reflection",
                                                   field->parent->name, field->name)
                            .c_str());
            return;
        }
        // The class initialiser has to run before the store; run afterwards, it could overwrite
        // the new value with the field's initial one.
        vm::Runtime::ClassInit(field->parent);
        storage = static_cast<uint8_t*>(vm::Class::GetStaticFieldData(field->parent)) + field->offset;
    }
    else
    {
        if (target == nullptr)
            vm::Exception::Raise(vm::Exception::GetTargetException("Non-static field requires a target"));
        // Instance offsets count from the start of the object, header included, so nothing is
        // added for the header.
        storage = reinterpret_cast<uint8_t*>(target) + field->offset;
    }
    // A field of reference type holds the pointer itself, so the pointer is copied and null needs
    // no special case.
    if (!vm::Class::IsValuetype(fieldClass))
    {
        std::memcpy(storage, &value, sizeof(value));
        return;
    }
    // Must come before the plain value case, because the box holds just the underlying value and
    // is smaller than the nullable. The field has the value first and the has-value byte right
    // behind it: for a nullable Int32, n is 4, bytes 0 to 3 are the number and byte 4 is the flag.
    // Null clears the flag and leaves the old value bytes in place.
    if (vm::Class::IsNullable(fieldClass))
    {
        const size_t n = vm::Class::GetNullableArgument(fieldClass)->instanceSize - sizeof(TarvicObject);
        if (value != nullptr)
        {
            std::memcpy(storage, vm::Object::Unbox(value), n);
            storage[n] = 1;
        }
        else
            storage[n] = 0;
        return;
    }
    // instanceSize counts the object header, which a value stored inside a field doesn't have. A
    // null value zeroes the field, giving the type's default.
    const size_t n = fieldClass->instanceSize - sizeof(TarvicObject);
    if (value != nullptr)
        std::memcpy(storage, vm::Object::Unbox(value), n);
    else
        std::memset(storage, 0, n);
}
} // namespace FieldInfo

namespace MethodBase
{
// Without a type handle the method's own class becomes the reflected class. With one, the two
// classes are compared by generic definition, so a handle of one instantiation is accepted
// together with another instantiation of the same class; unrelated classes, and derived ones too,
// give null.
System_Reflection_MethodBase* GetMethodFromHandle(intptr_t methodHandle, intptr_t typeHandle)
{
    const auto* method = reinterpret_cast<const TarvicMethodInfo*>(methodHandle);
    if (typeHandle == 0)
        return As<System_Reflection_MethodBase>(vm::Reflection::GetMethodObject(method, method->klass));
    TarvicClass* klass = vm::Class::FromType(reinterpret_cast<const TarvicType*>(typeHandle));
    if (DefinitionOf(klass) != DefinitionOf(method->klass))
        return nullptr;
    return As<System_Reflection_MethodBase>(vm::Reflection::GetMethodObject(method, klass));
}
} // namespace MethodBase

namespace MonoField
{
// The declaring class comes from the field record, the reflected class from the field object
// itself.
System_Type* GetParentType(System_Reflection_MonoField* self, bool declaring)
{
    TarvicClass* klass = declaring ? FieldOf(self)->parent : ReadField<TarvicClass*>(self, 16);
    return As<System_Type>(TypeObjectOf(klass));
}

// Takes the header size off, so the first field after the object header has offset 0.
// SetValueInternal uses the raw offset instead.
int32_t GetFieldOffset(System_Reflection_MonoField* self)
{
    return FieldOf(self)->offset - int32_t(sizeof(TarvicObject));
}

System_Object* GetValueInternal(System_Reflection_MonoField* self, System_Object* target)
{
    return As<System_Object>(vm::Field::GetValueObject(FieldOf(self), Obj(target)));
}
} // namespace MonoField

namespace MonoMethod
{
// Finds the method that first introduced this one's vtable slot by climbing to the topmost
// ancestor whose vtable still contains the slot. A method that is not virtual, is declared on an
// interface or opens a new slot is its own base definition, and the receiver itself is returned.
System_Reflection_MethodInfo* GetBaseDefinition(System_Reflection_MonoMethod* self)
{
    const TarvicMethodInfo* method = MethodOf(self);
    auto* receiver = As<System_Reflection_MethodInfo>(Obj(self));
    TarvicClass* declaring = method->klass;
    if (declaring == nullptr || !(method->flags & vm::kMethodAttributeVirtual) || vm::Class::IsInterface(declaring) ||
        (method->flags & vm::kMethodAttributeNewSlot))
        return receiver;
    TarvicClass* ancestor = declaring;
    for (TarvicClass* parent = vm::Class::GetParent(ancestor); parent != nullptr; parent = vm::Class::GetParent(ancestor))
    {
        // The parent is initialised before its vtable count is read, as the climb depends on that
        // count.
        vm::Class::Init(parent);
        // Slots count from 0, so a parent with 5 entries has slots 0 to 4. For a method in slot 5
        // the climb stops there, and the class below is the one that introduced the slot.
        if (parent->vtableCount <= method->slot)
            break;
        ancestor = parent;
    }
    if (ancestor == declaring)
        return receiver;
    vm::Class::Init(ancestor);
    const TarvicMethodInfo* base = vm::VTableOf(ancestor)[method->slot].method;
    // The vtable entry may have no method, so the ancestor's own methods are searched for the one
    // declared with this slot.
    if (base == nullptr)
    {
        void* iterator = nullptr;
        while (const TarvicMethodInfo* candidate = vm::Class::GetMethods(ancestor, &iterator))
            if (candidate->slot == method->slot)
            {
                base = candidate;
                break;
            }
    }
    if (base == nullptr)
        return receiver;
    return As<System_Reflection_MethodInfo>(vm::Reflection::GetMethodObject(base, ancestor));
}

// An inflated method counts as generic only if it has type arguments of its own. A plain method of
// an instantiated generic class is inflated too, but just by its class, and gives false.
bool get_IsGenericMethod(System_Reflection_MonoMethod* self)
{
    const TarvicMethodInfo* method = MethodOf(self);
    if (method->isInflated)
        return method->genericMethod != nullptr && method->genericMethod->context.methodInst != nullptr;
    return method->isGeneric;
}

bool get_IsGenericMethodDefinition(System_Reflection_MonoMethod* self)
{
    return MethodOf(self)->isGeneric;
}

// Also stores the string in the method object at byte 24, so the object's own name field is filled
// after the first call.
System_String* get_Name(System_Reflection_MethodBase* method)
{
    TarvicString* name = vm::String::New(MethodOf(method)->name);
    WriteField(method, 24, name);
    return reinterpret_cast<System_String*>(name);
}

System_Runtime_InteropServices_DllImportAttribute* GetDllImportAttribute(intptr_t)
{
    static TarvicClass* s_Class = detail::CoreClass("System.Runtime.InteropServices", "DllImportAttribute");
    return As<System_Runtime_InteropServices_DllImportAttribute>(vm::Object::New(s_Class));
}

// Gives the actual type arguments for an instantiated method and the type parameters for a generic
// definition. A method inflated only through its class has no arguments of its own, so its
// definition is consulted. A non-generic method gives an empty array, never null.
TarvicArray* GetGenericArguments(System_Reflection_MonoMethod* self)
{
    const TarvicMethodInfo* method = MethodOf(self);
    if (method->isInflated && method->genericMethod != nullptr)
    {
        if (const TarvicGenericInst* inst = method->genericMethod->context.methodInst)
            return TypeArray(std::vector<const TarvicType*>(inst->typeArgv, inst->typeArgv + inst->typeArgc));
        method = method->genericMethod->methodDefinition;
    }
    std::vector<const TarvicType*> parameters;
    if (method->isGeneric && method->genericContainer != nullptr)
        for (int32_t i = 0; i < method->genericContainer->typeArgc; ++i)
        {
            TarvicClass* klass = vm::Class::FromGenericParameter(vm::GenericContainer::GetGenericParameter(method->genericContainer, i));
            parameters.push_back(klass->byvalType);
        }
    return TypeArray(parameters);
}

// Checks the target, resolves the override, checks the argument count and then invokes. A target
// of the wrong class or a wrong argument count returns null without raising. What the invoked
// method throws is raised again from here, while the exception out parameter stays null.
System_Object* InternalInvoke(System_Reflection_MonoMethod* self, System_Object* targetObject, TarvicArray* arguments,
                              System_Exception** exception)
{
    *exception = nullptr;
    const TarvicMethodInfo* method = MethodOf(self);
    TarvicObject* target = Obj(targetObject);
    const bool isConstructor = std::strcmp(method->name, ".ctor") == 0;
    if (!(method->flags & vm::kMethodAttributeStatic))
    {
        if (target != nullptr)
        {
            if (vm::Object::IsInst(target, method->klass) == nullptr)
                return nullptr;
            // Replaces the reflected method by the target's own override, so the checks and the
            // call below work on the method that will really run.
            method = vm::Object::GetVirtualMethod(target, method);
        }
        else if (!isConstructor)
            vm::Exception::Raise(vm::Exception::GetTargetException("Non-static method requires a target"));
    }
    const uint32_t count = arguments == nullptr ? 0 : vm::Array::GetLength(arguments);
    if (count != method->parametersCount)
        return nullptr;
    // Array constructors are handled apart: the array's size depends on the arguments, so it is
    // allocated from them instead of invoking a method on an object.
    if (isConstructor && method->klass->rank != 0)
        return As<System_Object>(NewArrayFromConstructor(method->klass, arguments, count));
    TarvicObject* raised = nullptr;
    TarvicObject* result = vm::Runtime::InvokeArray(method, target, arguments, &raised);
    if (raised != nullptr)
        vm::Exception::Raise(raised);
    return As<System_Object>(result);
}

// Instantiates a generic method over the given types. A method that isn't a generic definition
// raises InvalidOperationException; a combination the runtime can't supply raises
// NotSupportedException with the method and its type arguments in the message.
System_Reflection_MethodInfo* MakeGenericMethod(System_Reflection_MonoMethod* self, TarvicArray* typeArguments)
{
    const TarvicMethodInfo* method = MethodOf(self);
    if (!method->isGeneric)
        vm::Exception::Raise(vm::Exception::GetInvalidOperationException(""));
    const uint32_t count = vm::Array::GetLength(typeArguments);
    auto** elements = reinterpret_cast<TarvicObject**>(vm::Array::GetFirstElementAddress(typeArguments));
    std::vector<const TarvicType*> types;
    for (uint32_t i = 0; i < count; ++i)
        types.push_back(detail::TypeOf(elements[i]));
    const TarvicGenericInst* methodInst = vm::MetadataCache::GetGenericInst(types.data(), count);
    const TarvicGenericInst* classInst = nullptr;
    const TarvicMethodInfo* definition = method;
    // The method may already be inflated through its class. Its class arguments are carried over
    // and the lookup starts from the bare definition: for a method M<U> on a class C<int>, made
    // with string, classInst is {int} and methodInst is {string}.
    if (method->isInflated && method->genericMethod != nullptr)
    {
        classInst = method->genericMethod->context.classInst;
        definition = method->genericMethod->methodDefinition;
    }
    const TarvicGenericMethod* genericMethod = vm::MetadataCache::GetGenericMethod(definition, classInst, methodInst);
    const TarvicMethodInfo* inflated = genericMethod == nullptr ? nullptr : vm::Generics::MethodFromGenericMethod(genericMethod);
    if (inflated == nullptr)
    {
        std::string message = "Failed to construct generic method '" + FullName(method->klass->byvalType) + "::" + method->name +
                              "' with generic arguments [";
        for (uint32_t i = 0; i < count; ++i)
            message += (i == 0 ? "" : ", ") + FullName(types[i]);
        message += "] at runtime.";
        vm::Exception::Raise(vm::Exception::GetNotSupportedException(message.c_str()));
    }
    return As<System_Reflection_MethodInfo>(vm::Reflection::GetMethodObject(inflated, nullptr));
}
} // namespace MonoMethod

namespace MonoEventInfo
{
// Reads the event record at byte 32 and the reflected type object at byte 24 of the event object.
// The accessors are wrapped with the reflected class, while the type at offset 0 is the declaring
// one, so the two differ for an inherited event. Offset 56 gets an empty array, not null.
void FillEventInfo(System_Reflection_MonoEvent* eventObject, System_Reflection_MonoEventInfo* info)
{
    const auto* event = ReadField<const TarvicEventInfo*>(eventObject, 32);
    auto* reflectedType = ReadField<TarvicObject*>(eventObject, 24);
    TarvicClass* reflectedClass = detail::ClassOfTypeObject(reflectedType);
    WriteField(info, 0, TypeObjectOf(event->parent));
    WriteField(info, 8, reflectedType);
    WriteField(info, 16, vm::String::New(event->name));
    WriteField(info, 24, MethodObjectOrNull(event->add, reflectedClass));
    WriteField(info, 32, MethodObjectOrNull(event->remove, reflectedClass));
    WriteField(info, 40, MethodObjectOrNull(event->raise, reflectedClass));
    WriteField<uint32_t>(info, 48, event->eventType->attrs);
    WriteField(info, 56, vm::Array::New(vm::g_CoreClasses.methodInfoClass, 0));
}
} // namespace MonoEventInfo

namespace MonoMethodInfo
{
void FillMethodInfo(intptr_t methodHandle, System_Reflection_MonoMethodInfo* info)
{
    const auto* method = reinterpret_cast<const TarvicMethodInfo*>(methodHandle);
    WriteField(info, 0, TypeObjectOf(method->klass));
    // A method without a return type record leaves offset 8 of the struct as the caller set it.
    if (method->returnType != nullptr)
        WriteField(info, 8, vm::Reflection::GetTypeObject(method->returnType));
    WriteField<uint32_t>(info, 16, method->flags);
    WriteField<uint32_t>(info, 20, method->iflags);
}

// The reflected type is read from byte 32 of the member; if it is null, the parameters are made
// without a reflected class.
TarvicArray* GetParameterInfo(intptr_t methodHandle, System_Reflection_MemberInfo* member)
{
    const auto* method = reinterpret_cast<const TarvicMethodInfo*>(methodHandle);
    auto* reflectedType = ReadField<TarvicObject*>(member, 32);
    return vm::Reflection::GetParamObjects(method, reflectedType == nullptr ? nullptr : detail::ClassOfTypeObject(reflectedType));
}
} // namespace MonoMethodInfo

namespace MonoPropertyInfo
{
// Fills just the parts the request bits ask for and leaves the rest of the struct untouched.
// Request 0x21, for example, writes the name at offset 8 and the attributes at offset 32. Byte 16
// of a property object is a class pointer, unlike the type object an event keeps.
void FillPropertyInfo(System_Reflection_MonoProperty* propertyObject, System_Reflection_MonoPropertyInfo* info, int32_t request)
{
    auto* reflectedClass = ReadField<TarvicClass*>(propertyObject, 16);
    const auto* property = ReadField<const TarvicPropertyInfo*>(propertyObject, 24);
    // Both types go to offset 0, so the reflected type wins when both bits are set.
    if (request & 8)
        WriteField(info, 0, TypeObjectOf(reflectedClass));
    else if (request & 0x10)
        WriteField(info, 0, TypeObjectOf(property->parent));
    if (request & 0x20)
        WriteField(info, 8, vm::String::New(property->name));
    if (request & 1)
        WriteField<uint32_t>(info, 32, property->attrs);
    if (request & 2)
        WriteField(info, 16, MethodObjectOrNull(property->get, reflectedClass));
    if (request & 4)
        WriteField(info, 24, MethodObjectOrNull(property->set, reflectedClass));
}
} // namespace MonoPropertyInfo
} // namespace tarvic::icalls::mscorlib::System::Reflection
