#include "Runtime/Scripting/ScriptingLogCallback.h"

#include <atomic>

#include "Runtime/Callbacks/GlobalCallbacks.h"
#include "Runtime/Logging/LogType.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingLayer.h"
#include "Runtime/Threads/Thread.h"
#include "libtarvic/gc/GarbageCollector.h"

namespace
{
// The entry as the main thread last found it in the common record; other
// threads read only this, as the record is the main thread's. Null before the
// scripting manager's first wake, and after a removal.
std::atomic<const TarvicMethodInfo*> s_CallLogCallbackMethod{nullptr};
std::atomic<bool> s_ClassCachesReady{false};
bool s_ClassCacheRegistered = false;

// Run by the scripting manager at each wake, once the assemblies are open.
// Found quietly, as the common record would find it, without building that
// record in programs that never ask for it.
void OnScriptingClassCachesBuilt()
{
    s_ClassCachesReady.store(true);
    ScriptingClassPtr application = LookupScriptingClass(kEngineAssemblyName, "KorvaEngine", "Application");
    s_CallLogCallbackMethod.store(
        application != nullptr ? scripting_class_get_method_from_name_flags(application, "CallLogCallback", -1, 0).method : nullptr);
}

void OnScriptingClassCachesCleared()
{
    s_ClassCachesReady.store(false);
    s_CallLogCallbackMethod.store(nullptr);
}

void CallManagedLogCallback(const TarvicMethodInfo* method, const char* message, const char* stackTrace, LogType type, bool mainThread)
{
    ScriptingInvocation invocation{ScriptingMethodPtr(method)};
    invocation.AddString(message);
    invocation.AddString(stackTrace);
    invocation.AddEnum(static_cast<int32_t>(type));
    invocation.AddBoolean(mainThread);
    // A handler's exception is reported as an exception entry, which this
    // thread prints without handing it to the handlers again.
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
}

void DispatchToManagedLogCallback(const char* message, const char* stackTrace, LogType type, bool mainThread)
{
    // Entries logged with the world stopped (the collector's hooks, a walk's
    // report) or under the allocation lock cannot run managed code.
    if (!s_ClassCachesReady.load() || tarvic::gc::GarbageCollector::HoldsAllocLock())
        return;
    const TarvicMethodInfo* method = s_CallLogCallbackMethod.load();
    // The main thread's entry is the common record's, which it may read.
    if (mainThread && method != nullptr)
        method = GetCommonScriptingClasses().callLogCallback.method;
    if (method == nullptr)
        return;
    if (scripting_thread_current() != nullptr)
    {
        CallManagedLogCallback(method, message, stackTrace, type, mainThread);
        return;
    }
    ScopedThreadAttach attach(scripting_domain_get());
    if (attach.IsAttached())
        CallManagedLogCallback(method, message, stackTrace, type, mainThread);
}
} // namespace

void InstallScriptingLogCallback()
{
    if (!s_ClassCacheRegistered)
    {
        RegisterScriptingClassCache(&OnScriptingClassCachesBuilt, &OnScriptingClassCachesCleared);
        s_ClassCacheRegistered = true;
    }
    GetGlobalCallbacks().logMessage.Register(&DispatchToManagedLogCallback);
}

void RemoveScriptingLogCallback()
{
    GetGlobalCallbacks().logMessage.Unregister(&DispatchToManagedLogCallback);
    OnScriptingClassCachesCleared();
}
