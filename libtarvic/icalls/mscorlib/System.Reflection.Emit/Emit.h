#pragma once

// Native bodies of the System.Reflection.Emit classes' internal calls: code
// generation at run time is not supported.

#include <cstdint>

struct TarvicArray;
struct System_Object;
struct System_Reflection_Emit_AssemblyBuilder;
struct System_Reflection_Emit_DynamicMethod;
struct System_Reflection_Emit_MethodBuilder;
struct System_Reflection_Emit_ModuleBuilder;
struct System_Reflection_Emit_TypeBuilder;
struct System_Reflection_MethodInfo;
struct System_String;
struct System_Type;

namespace tarvic::icalls::mscorlib::System::Reflection::Emit
{
struct AssemblyBuilder
{
    static void basic_init(System_Reflection_Emit_AssemblyBuilder* self, System_Reflection_Emit_AssemblyBuilder* ab);
};

struct DerivedType
{
    static void create_unmanaged_type(System_Type* type);
};

struct DynamicMethod
{
    static void create_dynamic_method(System_Reflection_Emit_DynamicMethod* self, System_Reflection_Emit_DynamicMethod* m);
    static void destroy_dynamic_method(void* m);
};

struct MethodBuilder
{
    static System_Reflection_MethodInfo* MakeGenericMethod(System_Reflection_Emit_MethodBuilder* self, TarvicArray* typeArguments);
};

struct ModuleBuilder
{
    static void basic_init(System_Reflection_Emit_ModuleBuilder* ab);
    static void RegisterToken(System_Reflection_Emit_ModuleBuilder* mb, System_Object* obj, int32_t token);
    static void set_wrappers_type(System_Reflection_Emit_ModuleBuilder* mb, System_Type* ab);
    static System_Type* create_modified_type(System_Reflection_Emit_TypeBuilder* tb, System_String* modifiers);
    static int32_t getUSIndex(System_Reflection_Emit_ModuleBuilder* mb, System_String* str);
    static int32_t getToken(System_Reflection_Emit_ModuleBuilder* mb, System_Object* obj);
    static int32_t getMethodToken(System_Reflection_Emit_ModuleBuilder* mb, System_Reflection_MethodInfo* method_,
                                  TarvicArray* opt_param_types);
};

struct TypeBuilder
{
    static void create_generic_class(System_Reflection_Emit_TypeBuilder* self);
    static System_Type* create_runtime_class(System_Reflection_Emit_TypeBuilder* self, System_Reflection_Emit_TypeBuilder* tb);
    static bool get_IsGenericParameter(System_Reflection_Emit_TypeBuilder* self);
    static void setup_internal_class(System_Reflection_Emit_TypeBuilder* self, System_Reflection_Emit_TypeBuilder* tb);
};
} // namespace tarvic::icalls::mscorlib::System::Reflection::Emit
