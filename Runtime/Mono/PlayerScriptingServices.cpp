/*
 * Forwards engine requests to the managed runtime through two static objects, one for the loading
 * side (domain, thread attachment, scene notices, garbage collection) and one for the frame and
 * the shutdown. The three scene notices share CallSceneEntry, which looks at the entry method
 * first and returns quietly when it is missing or has no code. The second object works through two
 * function pointers that GetPlayerScriptingServices stores; while a pointer is null, its request
 * does nothing.
 */
#include "Runtime/Mono/PlayerScriptingServices.h"

#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingLayer.h"
#include "Runtime/Services/Scripting.h"
#include "libtarvic/include/vm/MethodRecords.h"

namespace
{
// Calls the managed scene entry when the engine assembly has it with code.
void CallSceneEntry(ScriptingMethodPtr entry, SceneHandle first, int32_t second, bool secondIsScene)
{
    if (!entry || entry.method->methodPointer == nullptr)
        return;
    ScriptingInvocation call(entry);
    // AddStruct is given an address, so both handles sit in locals that live until Invoke has
    // returned.
    SceneHandle scene = first;
    call.AddStruct(&scene);
    SceneHandle other = second;
    // The second argument takes one of three forms: a scene, an enum value, or none at all when it
    // is negative. SceneUnloaded passes -1, so its entry gets one argument; SceneLoaded with mode
    // 0 gives its entry two.
    if (secondIsScene)
        call.AddStruct(&other);
    else if (second >= 0)
        call.AddEnum(second);
    ScriptingExceptionPtr exception = nullptr;
    call.Invoke(&exception);
}

class PlayerLoadingScriptingServices final : public ILoadingScriptingServices
{
public:
    ScriptingDomainPtr GetDomain() override { return scripting_domain_get(); }
    void AttachThread(ScriptingDomainPtr domain) override { AttachCurrentThreadToScripting(domain); }
    void DetachCurrentThread() override { DetachCurrentThreadFromScripting(); }
    void SceneLoaded(SceneHandle scene, int32_t mode) override
    {
        CallSceneEntry(GetCommonScriptingClasses().sceneLoaded, scene, mode, false);
    }
    void SceneUnloaded(SceneHandle scene) override { CallSceneEntry(GetCommonScriptingClasses().sceneUnloaded, scene, -1, false); }
    void ActiveSceneChanged(SceneHandle previous, SceneHandle next) override
    {
        CallSceneEntry(GetCommonScriptingClasses().activeSceneChanged, previous, next, true);
    }
    void CollectGarbage() override { scripting_gc_collect(); }
};

class PlayerScriptingServices final : public ScriptingServices
{
public:
    // The managed pointer messages, when the engine assembly has them with code.
    void DispatchScriptMouseEvents(int32_t argument) override
    {
        ScriptingMethodPtr entry = GetCommonScriptingClasses().doSendMouseEvents;
        if (!entry || entry.method->methodPointer == nullptr)
            return;
        ScriptingInvocation call(entry);
        call.AddInt(argument);
        ScriptingExceptionPtr exception = nullptr;
        call.Invoke(&exception);
    }

    void ShutdownScriptingRuntime() override
    {
        if (m_Stop != nullptr)
            m_Stop();
    }

    void DeliverNativeSendMessages() override
    {
        if (m_DeliverNativeSendMessages != nullptr)
            m_DeliverNativeSendMessages();
    }

    void (*m_Stop)() = nullptr;
    void (*m_DeliverNativeSendMessages)() = nullptr;
};

PlayerLoadingScriptingServices s_PlayerLoadingScriptingServices;
PlayerScriptingServices s_PlayerScriptingServices;
} // namespace

ILoadingScriptingServices& GetPlayerLoadingScriptingServices()
{
    return s_PlayerLoadingScriptingServices;
}

ScriptingServices& GetPlayerScriptingServices(void (*stopRuntime)(), void (*deliverNativeSendMessages)())
{
    // Each call overwrites both pointers of the one shared object, so a later caller replaces the
    // functions for everyone who already holds the reference.
    s_PlayerScriptingServices.m_Stop = stopRuntime;
    s_PlayerScriptingServices.m_DeliverNativeSendMessages = deliverNativeSendMessages;
    return s_PlayerScriptingServices;
}
