#pragma once

// Native bodies of System.Type's and System.MonoType's internal calls: names,
// base and element types, generic shape and the member queries with binding
// flags. A type argument is a System.MonoType object whose field at offset 16
// holds its type record. The struct names are those the generated layouts
// give the core library's classes, so the generated stubs bind these bodies.

#include <cstdint>

struct TarvicArray;
struct System_Object;
struct System_String;
struct System_Type;
struct System_MonoType;
struct System_Reflection_FieldInfo;
struct System_Reflection_EventInfo;

namespace tarvic::icalls::mscorlib::System
{
// The binding-flag bits the member queries read.
enum BindingFlags : int32_t
{
    kBindingIgnoreCase = 1,
    kBindingDeclaredOnly = 2,
    kBindingInstance = 4,
    kBindingStatic = 8,
    kBindingPublic = 16,
    kBindingNonPublic = 32,
    kBindingFlattenHierarchy = 64,
};
} // namespace tarvic::icalls::mscorlib::System

namespace tarvic::icalls::mscorlib::System::MonoType
{
System_String* get_Name(System_MonoType* self);
System_String* get_Namespace(System_MonoType* self);
System_Type* get_BaseType(System_MonoType* self);
System_Type* GetElementType(System_MonoType* self);
System_String* GetFullName(System_MonoType* self, bool fullName, bool assemblyQualified);
TarvicArray* GetGenericArguments(System_MonoType* self);
bool IsByRefImpl(System_MonoType* self);
bool IsPointerImpl(System_MonoType* self);
bool IsPrimitiveImpl(System_MonoType* self);
TarvicArray* GetInterfaces(System_MonoType* self);
System_Reflection_FieldInfo* GetField(System_MonoType* self, System_String* name, int32_t bindingAttr);
// The receiver is not read: the reflected type names the class walked.
TarvicArray* GetFields(System_MonoType* self, int32_t bindingAttr, System_Type* reflectedType);
TarvicArray* GetConstructorsInternal(System_MonoType* self, int32_t bindingAttr, System_Type* reflectedType);
TarvicArray* GetMethodsByName(System_MonoType* self, System_String* name, int32_t bindingAttr, bool ignoreCase, System_Type* reflectedType);
TarvicArray* GetPropertiesByName(System_MonoType* self, System_String* name, int32_t bindingAttr, bool ignoreCase,
                                 System_Type* reflectedType);
System_Reflection_EventInfo* GetEvent(System_MonoType* self, System_String* name, int32_t bindingAttr);
System_Type* MakeGenericType(System_Type* genericDefinition, TarvicArray* typeArguments);
} // namespace tarvic::icalls::mscorlib::System::MonoType

namespace tarvic::icalls::mscorlib::System::Type
{
bool EqualsByHandle(System_Type* self, System_Type* other);
bool get_IsGenericType(System_Type* self);
bool get_IsGenericTypeDefinition(System_Type* self);
System_Type* GetGenericTypeDefinition(System_Type* self);
int32_t GetTypeCode(System_Type* type);
// The handle is the type record.
System_Type* GetTypeFromHandle(intptr_t handle);
System_Type* GetTypeFromName(System_String* typeName, bool throwOnError, bool ignoreCase);
bool IsArrayImpl(System_Type* type);
bool IsInstanceOfType(System_Type* self, System_Object* object);
bool IsAssignableFromType(System_Type* self, System_Type* other);
bool IsSubtypeOf(System_Type* self, System_Type* other, bool checkInterfaces);
System_Type* MakeByRefType(System_Type* self);
} // namespace tarvic::icalls::mscorlib::System::Type
