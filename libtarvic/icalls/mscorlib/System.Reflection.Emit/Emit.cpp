#include "libtarvic/icalls/mscorlib/System.Reflection.Emit/Emit.h"

#include "libtarvic/icalls/mscorlib/Unsupported.h"

namespace tarvic::icalls::mscorlib::System::Reflection::Emit
{
void AssemblyBuilder::basic_init(System_Reflection_Emit_AssemblyBuilder* self, System_Reflection_Emit_AssemblyBuilder* ab)
{
    (void)self;
    (void)ab;
    RaiseUnsupported("System.Reflection.Emit", "AssemblyBuilder", "basic_init", 21, kEmitNotSupported);
}

void DerivedType::create_unmanaged_type(System_Type* type)
{
    (void)type;
    RaiseUnsupported("System.Reflection.Emit", "DerivedType", "create_unmanaged_type", 20, kEmitNotSupported);
}

void DynamicMethod::create_dynamic_method(System_Reflection_Emit_DynamicMethod* self, System_Reflection_Emit_DynamicMethod* m)
{
    (void)self;
    (void)m;
    RaiseUnsupported("System.Reflection.Emit", "DynamicMethod", "create_dynamic_method", 20, kEmitNotSupported);
}

void DynamicMethod::destroy_dynamic_method(void* m)
{
    (void)m;
    RaiseUnsupported("System.Reflection.Emit", "DynamicMethod", "destroy_dynamic_method", 25, kEmitNotSupported);
}

System_Reflection_MethodInfo* MethodBuilder::MakeGenericMethod(System_Reflection_Emit_MethodBuilder* self, TarvicArray* typeArguments)
{
    (void)self;
    (void)typeArguments;
    RaiseUnsupported("System.Reflection.Emit", "MethodBuilder", "MakeGenericMethod", 20, kEmitNotSupported);
}

void ModuleBuilder::basic_init(System_Reflection_Emit_ModuleBuilder* ab)
{
    (void)ab;
    RaiseUnsupported("System.Reflection.Emit", "ModuleBuilder", "basic_init", 20, kEmitNotSupported);
}

void ModuleBuilder::RegisterToken(System_Reflection_Emit_ModuleBuilder* mb, System_Object* obj, int32_t token)
{
    (void)mb;
    (void)obj;
    (void)token;
    RaiseUnsupported("System.Reflection.Emit", "ModuleBuilder", "RegisterToken", 25, kEmitNotSupported);
}

void ModuleBuilder::set_wrappers_type(System_Reflection_Emit_ModuleBuilder* mb, System_Type* ab)
{
    (void)mb;
    (void)ab;
    RaiseUnsupported("System.Reflection.Emit", "ModuleBuilder", "set_wrappers_type", 30, kEmitNotSupported);
}

System_Type* ModuleBuilder::create_modified_type(System_Reflection_Emit_TypeBuilder* tb, System_String* modifiers)
{
    (void)tb;
    (void)modifiers;
    RaiseUnsupported("System.Reflection.Emit", "ModuleBuilder", "create_modified_type", 35, kEmitNotSupported);
}

int32_t ModuleBuilder::getUSIndex(System_Reflection_Emit_ModuleBuilder* mb, System_String* str)
{
    (void)mb;
    (void)str;
    RaiseUnsupported("System.Reflection.Emit", "ModuleBuilder", "getUSIndex", 41, kEmitNotSupported);
}

int32_t ModuleBuilder::getToken(System_Reflection_Emit_ModuleBuilder* mb, System_Object* obj)
{
    (void)mb;
    (void)obj;
    RaiseUnsupported("System.Reflection.Emit", "ModuleBuilder", "getToken", 47, kEmitNotSupported);
}

int32_t ModuleBuilder::getMethodToken(System_Reflection_Emit_ModuleBuilder* mb, System_Reflection_MethodInfo* method_,
                                      TarvicArray* opt_param_types)
{
    (void)mb;
    (void)method_;
    (void)opt_param_types;
    RaiseUnsupported("System.Reflection.Emit", "ModuleBuilder", "getMethodToken", 53, kEmitNotSupported);
}

void TypeBuilder::create_generic_class(System_Reflection_Emit_TypeBuilder* self)
{
    (void)self;
    RaiseUnsupported("System.Reflection.Emit", "TypeBuilder", "create_generic_class", 20, kEmitNotSupported);
}

System_Type* TypeBuilder::create_runtime_class(System_Reflection_Emit_TypeBuilder* self, System_Reflection_Emit_TypeBuilder* tb)
{
    (void)self;
    (void)tb;
    RaiseUnsupported("System.Reflection.Emit", "TypeBuilder", "create_runtime_class", 25, kEmitNotSupported);
}

bool TypeBuilder::get_IsGenericParameter(System_Reflection_Emit_TypeBuilder* self)
{
    (void)self;
    RaiseUnsupported("System.Reflection.Emit", "TypeBuilder", "get_IsGenericParameter", 37, kEmitNotSupported);
}

void TypeBuilder::setup_internal_class(System_Reflection_Emit_TypeBuilder* self, System_Reflection_Emit_TypeBuilder* tb)
{
    (void)self;
    (void)tb;
    RaiseUnsupported("System.Reflection.Emit", "TypeBuilder", "setup_internal_class", 43, kEmitNotSupported);
}
} // namespace tarvic::icalls::mscorlib::System::Reflection::Emit
