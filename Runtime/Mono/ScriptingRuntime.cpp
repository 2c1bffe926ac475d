#include "Runtime/Mono/ScriptingRuntime.h"

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptBehaviourHooks.h"
#include "Runtime/Mono/ScriptGarbageCollection.h"
#include "Runtime/Scripting/ScriptingLayer.h"
#include "Runtime/Scripting/ScriptingLogCallback.h"
#include "libtarvic/include/tarvic-api.h"

// Generated with the converted program the executable links: binds each engine
// internal-call name to its native body.
void RegisterAllInternalCalls();
// Of the internal-call bodies that the same program links: rect transforms
// call the managed side through them.
void InstallRectTransformScriptingCalls();
void RemoveRectTransformScriptingCalls();

namespace
{
// Class search by name reaches the assemblies of the manager in slot 5, or
// of the one waking.
ScriptingClassPtr FindClassThroughManager(const char* assemblyName, const char* classNamespace, const char* className)
{
    const MonoManager* manager = GetMonoManagerForClassLookup();
    return manager != nullptr ? manager->GetScriptingClass(assemblyName, classNamespace, className) : nullptr;
}
} // namespace

bool InitializeScriptingRuntime(const EngineString& configFolder, const EngineString& dataFolder, int32_t argumentCount,
                                const char* const* arguments)
{
    RegisterAllInternalCalls();
    tarvic_set_int_setting(0);
    tarvic_set_commandline_arguments(argumentCount, arguments, nullptr);
    tarvic_set_config_dir(configFolder.c_str());
    tarvic_set_data_dir(dataFolder.c_str());
    tarvic_init("TARVIC Root Domain");
    SetScriptingClassLookup(&FindClassThroughManager);
    InstallScriptingLayerBridge();
    InstallScriptBehaviourHooks();
    InstallScriptGarbageCollection();
    InstallRectTransformScriptingCalls();
    InstallScriptingLogCallback();
    return true;
}

void ShutdownScriptingRuntime()
{
    SetStackTraceProvider(nullptr);
    RemoveScriptingLogCallback();
    RemoveRectTransformScriptingCalls();
    RemoveScriptGarbageCollection();
    RemoveScriptBehaviourHooks();
    RemoveScriptingLayerBridge();
    SetScriptingClassLookup(nullptr);
    tarvic_shutdown();
}
