#pragma once

#include <cstdint>

#include "Runtime/Callbacks/GlobalCallbacks.h"
#include "Runtime/Scripting/ScriptingTypes.h"

// What the engine asks of the managed runtime and the scripting bridge, in two
// interfaces by thread. The defaults answer as an engine without a managed
// runtime: no domain, nothing delivered, no script fields stored.

// What the loading thread and the main-thread integration need of the managed
// runtime. Called from both threads.
class ILoadingScriptingServices
{
public:
    virtual ~ILoadingScriptingServices() = default;
    // The current managed domain; null without a managed runtime.
    virtual ScriptingDomainPtr GetDomain() { return nullptr; }
    // Attach the calling thread to the domain, and detach it again.
    virtual void AttachThread(ScriptingDomainPtr /*domain*/) {}
    virtual void DetachCurrentThread() {}
    // The managed scene API's notices: a scene finished loading (with its load
    // mode), a scene was unloaded, the active scene changed (0 for none).
    virtual void SceneLoaded(SceneHandle /*scene*/, int32_t /*mode*/) {}
    virtual void SceneUnloaded(SceneHandle /*scene*/) {}
    virtual void ActiveSceneChanged(SceneHandle /*previous*/, SceneHandle /*next*/) {}
    // A managed garbage collection, after a scene replaced the world.
    virtual void CollectGarbage() {}
};

// The installed ILoadingScriptingServices or the default; null restores the
// default. Any thread.
ILoadingScriptingServices& GetLoadingScriptingServices();
void SetLoadingScriptingServices(ILoadingScriptingServices* services);
bool IsDefaultLoadingScriptingServices();

// What the frame loop, shutdown and script behaviours ask of the managed
// runtime: mouse events for scripts, the runtime's shutdown, the native
// SendMessage queue. Main thread.
class ScriptingServices
{
public:
    virtual ~ScriptingServices() = default;

    virtual void DispatchScriptMouseEvents(int32_t /*argument*/) {}
    virtual void ShutdownScriptingRuntime() {}
    virtual void DeliverNativeSendMessages() {}
};

// The installed ScriptingServices or the default; null restores the default;
// the default answers as an engine without the provider. Main thread.
ScriptingServices& GetScriptingServices();
void SetScriptingServices(ScriptingServices* services);
bool IsDefaultScriptingServices();
