/*
 * Asks managed helper methods about a script class and turns their answers into native values.
 * Each query passes through InvokeWithTypeOf, which hands the helper the class's System.Type
 * object and returns what it produced, or null when it raised. The queries keep no state; the
 * file-scope pointer only holds the one instance, which exists between the create and destroy
 * calls.
 */
#include "Runtime/Scripting/ManagedAttributeManager.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingLayer.h"

namespace
{
ManagedAttributeManager* s_ManagedAttributeManager = nullptr;

// Calls a helper with the class's System.Type object.
ScriptingObjectPtr InvokeWithTypeOf(ScriptingMethodPtr helper, ScriptingClassPtr klass, ScriptingExceptionPtr* exception)
{
    ScriptingInvocation invocation(helper);
    invocation.AddObject(GetScriptingTypeObjectOfClass(klass));
    return invocation.Invoke(exception);
}
} // namespace

ScriptingClassPtr ManagedAttributeManager::GetParentTypeDisallowingMultipleInclusion(ScriptingClassPtr klass)
{
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr type = InvokeWithTypeOf(GetCommonScriptingClasses().getParentTypeDisallowingMultipleInclusion, klass, &exception);
    return scripting_class_from_system_type(type);
}

ScriptingArrayPtr ManagedAttributeManager::GetRequiredComponents(ScriptingClassPtr klass)
{
    ScriptingExceptionPtr exception = nullptr;
    // Null can also mean that the helper raised, because Invoke drops the result then.
    return reinterpret_cast<ScriptingArrayPtr>(InvokeWithTypeOf(GetCommonScriptingClasses().getRequiredComponents, klass, &exception));
}

int32_t ManagedAttributeManager::GetDefaultExecutionOrderFor(ScriptingClassPtr klass)
{
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr order = InvokeWithTypeOf(GetCommonScriptingClasses().getDefaultExecutionOrderFor, klass, &exception);
    // A null answer needs its own test: Invoke returns null without an exception when the method
    // is missing, and only an object can be unboxed.
    if (exception != nullptr || order == nullptr)
        return 0;
    return *static_cast<int32_t*>(scripting_object_unbox(order));
}

void CreateManagedAttributeManager()
{
    if (s_ManagedAttributeManager == nullptr)
        s_ManagedAttributeManager = KORVA_NEW(ManagedAttributeManager, MemLabel::ManagedAttributeManager);
}

void DestroyManagedAttributeManager()
{
    KORVA_DELETE(s_ManagedAttributeManager, MemLabel::ManagedAttributeManager);
    // Lets a later create call make a new manager.
    s_ManagedAttributeManager = nullptr;
}

ManagedAttributeManager* GetManagedAttributeManager()
{
    return s_ManagedAttributeManager;
}
