#pragma once

// Native bodies of the internal calls of the core library's assembly, module,
// field, method, property and event reflection classes. Receivers are the
// reflection objects of vm::Reflection; the struct names are those the
// generated layouts give the core library's classes.

#include <cstdint>

struct TarvicArray;
struct System_Object;
struct System_String;
struct System_Type;
struct System_Exception;
struct System_Reflection_Assembly;
struct System_Reflection_AssemblyName;
struct System_Reflection_Module;
struct System_Reflection_FieldInfo;
struct System_Reflection_MonoField;
struct System_Reflection_MethodBase;
struct System_Reflection_MethodInfo;
struct System_Reflection_MemberInfo;
struct System_Reflection_MonoMethod;
struct System_Reflection_MonoEvent;
struct System_Reflection_MonoEventInfo;
struct System_Reflection_MonoMethodInfo;
struct System_Reflection_MonoProperty;
struct System_Reflection_MonoPropertyInfo;
struct System_Runtime_InteropServices_DllImportAttribute;

namespace tarvic::icalls::mscorlib::System::Reflection
{
// The shared body of the reflection members that always answer false.
bool AnswerFalse(System_Object* self);
} // namespace tarvic::icalls::mscorlib::System::Reflection

namespace tarvic::icalls::mscorlib::System::Reflection::Assembly
{
System_Type* InternalGetType(System_Reflection_Assembly* self, System_Reflection_Module* module, System_String* name, bool throwOnError,
                             bool ignoreCase);
System_Reflection_Assembly* LoadByName(System_String* name, System_Object* unused);
void FillAssemblyName(System_Reflection_Assembly* assembly, System_Reflection_AssemblyName* assemblyName);
System_String* GetCodeBase(System_Reflection_Assembly* self, bool escaped);
TarvicArray* GetModules(System_Reflection_Assembly* self);
TarvicArray* GetTypes(System_Reflection_Assembly* self, bool exportedOnly);
// The address of the resource's bytes in the mapped resource file, or 0.
intptr_t GetManifestResourceInternal(System_Reflection_Assembly* self, System_String* name, int32_t* size,
                                     System_Reflection_Module** module);
} // namespace tarvic::icalls::mscorlib::System::Reflection::Assembly

namespace tarvic::icalls::mscorlib::System::Reflection::Module
{
TarvicArray* GetTypes(System_Reflection_Module* self);
} // namespace tarvic::icalls::mscorlib::System::Reflection::Module

namespace tarvic::icalls::mscorlib::System::Reflection::FieldInfo
{
// Handles are the field and type records; the type may be 0.
System_Reflection_FieldInfo* GetFieldFromHandle(intptr_t field, intptr_t type);
void SetValueInternal(System_Reflection_FieldInfo* field, System_Object* target, System_Object* value);
} // namespace tarvic::icalls::mscorlib::System::Reflection::FieldInfo

namespace tarvic::icalls::mscorlib::System::Reflection::MethodBase
{
System_Reflection_MethodBase* GetMethodFromHandle(intptr_t method, intptr_t type);
} // namespace tarvic::icalls::mscorlib::System::Reflection::MethodBase

namespace tarvic::icalls::mscorlib::System::Reflection::MonoField
{
System_Type* GetParentType(System_Reflection_MonoField* self, bool declaring);
int32_t GetFieldOffset(System_Reflection_MonoField* self);
System_Object* GetValueInternal(System_Reflection_MonoField* self, System_Object* target);
} // namespace tarvic::icalls::mscorlib::System::Reflection::MonoField

namespace tarvic::icalls::mscorlib::System::Reflection::MonoMethod
{
System_Reflection_MethodInfo* GetBaseDefinition(System_Reflection_MonoMethod* self);
bool get_IsGenericMethod(System_Reflection_MonoMethod* self);
bool get_IsGenericMethodDefinition(System_Reflection_MonoMethod* self);
System_String* get_Name(System_Reflection_MethodBase* method);
System_Runtime_InteropServices_DllImportAttribute* GetDllImportAttribute(intptr_t method);
TarvicArray* GetGenericArguments(System_Reflection_MonoMethod* self);
System_Object* InternalInvoke(System_Reflection_MonoMethod* self, System_Object* target, TarvicArray* arguments,
                              System_Exception** exception);
System_Reflection_MethodInfo* MakeGenericMethod(System_Reflection_MonoMethod* self, TarvicArray* typeArguments);
} // namespace tarvic::icalls::mscorlib::System::Reflection::MonoMethod

namespace tarvic::icalls::mscorlib::System::Reflection::MonoEventInfo
{
void FillEventInfo(System_Reflection_MonoEvent* event, System_Reflection_MonoEventInfo* info);
} // namespace tarvic::icalls::mscorlib::System::Reflection::MonoEventInfo

namespace tarvic::icalls::mscorlib::System::Reflection::MonoMethodInfo
{
void FillMethodInfo(intptr_t method, System_Reflection_MonoMethodInfo* info);
TarvicArray* GetParameterInfo(intptr_t method, System_Reflection_MemberInfo* member);
} // namespace tarvic::icalls::mscorlib::System::Reflection::MonoMethodInfo

namespace tarvic::icalls::mscorlib::System::Reflection::MonoPropertyInfo
{
// Request bits: 1 attributes, 2 getter, 4 setter, 8 reflected type, 0x10
// declaring type, 0x20 name.
void FillPropertyInfo(System_Reflection_MonoProperty* property, System_Reflection_MonoPropertyInfo* info, int32_t request);
} // namespace tarvic::icalls::mscorlib::System::Reflection::MonoPropertyInfo
