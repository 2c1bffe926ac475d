#pragma once

#include <atomic>
#include <cstdint>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Mono/ScriptTransferCommands.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Strings/EngineString.h"

struct CoreLibraryClasses;

// Kinds of script class a cache records; 0, 1 and 2 are valid scripts.
enum ScriptKind : int32_t
{
    // Counted as valid like 0 and 1; the cache builder never sets it.
    kScriptKindOtherValid = 2,
    kScriptKindScriptableObject = 1,
    kScriptKindMonoBehaviour = 0,
    kScriptKindNotBuilt = -1,
    kScriptKindNotAScript = -2,
    // Not set by the cache builder.
    kScriptKindClassNotFound = -3,
    kScriptKindAbstract = -4,
    // Not set by the cache builder (an interface is classified abstract).
    kScriptKindInterface = -5,
    kScriptKindGeneric = -6,
    kScriptKindMissing = -7,
};

// What a caller above this module derives once from one method of the class
// (a received remote call's argument plan), owned by the cache.
struct ScriptMethodPlan
{
    ScriptingMethodPtr method;
    void* plan = nullptr;
    void (*freePlan)(void* plan) = nullptr;
};

// The shared record of one script class, held by every script and behaviour of
// the class and by the scripting manager's map, which counts as one holder.
// The count changes atomically: the loading thread takes references too.
// Built once and never rebuilt in place; a changed class gets a new cache.
class MonoScriptCache
{
public:
    int32_t GetRefCount() const { return m_RefCount.load(); }

    // The class's command list of the transfer kind (ScriptTransferCommands.h),
    // or null; null for a null cache. The first call builds the cache and
    // publishes it with one compare-and-swap from null: of two threads that
    // both built one, the loser frees its own and uses the published cache.
    // Only a call that builds updates the state. Any thread.
    static const ScriptFieldCommandList* FindSerializedField(MonoScriptCache* cache, int16_t kind, ScriptTransferBuildState& state);
    // The same with the depth-limit-reported flag alone, in and out.
    static const ScriptFieldCommandList* FindSerializedField(MonoScriptCache* cache, int16_t kind, bool& depthLimitReported);
    // A build ORs whether any list holds serialization callbacks into hasCallbacks.
    static const ScriptFieldCommandList* GetTransferCommands(MonoScriptCache* cache, int16_t kind, bool& hasCallbacks)
    {
        ScriptTransferBuildState state;
        const ScriptFieldCommandList* list = FindSerializedField(cache, kind, state);
        hasCallbacks = hasCallbacks || state.hasCallbacks;
        return list;
    }

    std::atomic<int32_t> m_RefCount{1};
    // Null for a missing script.
    ScriptingClassPtr scriptClass = nullptr;
    // One entry per ScriptMessageTable slot (kScriptMessageSlotCount), then one
    // per message of the message handler at build time, in its order; empty for
    // a class that is no valid script.
    dynamic_array<ScriptingMethodPtr> methods{MemLabel::DynamicArray};
    // Per entry of methods, its invoker when the method has code (checked once
    // here), else null: the update walk calls through it directly.
    dynamic_array<ScriptingMethodInvoker> invokers{MemLabel::DynamicArray};
    int32_t scriptType = kScriptKindNotBuilt;
    // The class the map knows the cache under.
    ScriptingClassPtr registeredClass = nullptr;
    bool isStateMachineBehaviour = false;
    bool hasSharedBetweenAnimators = false;
    // Lower first.
    int32_t executionOrder = 0;
    // The class's commands, built on first use by GetTransferCommands and
    // freed with the cache. Read and published atomically.
    ScriptTransferCache* transferCommands = nullptr;
    // Added on first use, main thread only, and freed with the cache: a class
    // that changes gets a new cache, so no plan outlives the records it was
    // read from.
    dynamic_array<ScriptMethodPlan> methodPlans{MemLabel::DynamicArray};
};

// Entries 29 + k of a cache's methods are the registered engine messages.
constexpr int32_t kScriptCacheFirstRegisteredMessage = 29;

// The plan kept with the cache for the method, or null. Main thread only.
void* FindScriptMethodPlan(const MonoScriptCache& cache, ScriptingMethodPtr method);
// Keeps the plan for the method; the cache frees it through freePlan. Main
// thread only.
void KeepScriptMethodPlan(MonoScriptCache& cache, ScriptingMethodPtr method, void* plan, void (*freePlan)(void* plan));

// True for 0, 1 and 2.
bool IsValidScriptType(int32_t scriptType);

// A new cache with one reference (the one the scripting manager's map takes
// over), with its message methods resolved; logs what a method does wrong. Not
// registered anywhere.
MonoScriptCache* BuildMonoScriptCache(ScriptingClassPtr klass, Object* context, int32_t executionOrder);
// The registered cache of the class (its order replaced by a non-zero one), else
// a new one; the caller takes its reference with RetainMonoScriptCache.
MonoScriptCache* GetOrCreateMonoScriptCache(ScriptingClassPtr klass, Object* context, int32_t executionOrder);
// One more reference; the first holder enters the cache in the manager's map.
void RetainMonoScriptCache(MonoScriptCache& cache);
// One reference less; the last holder besides the map takes the map's too, and
// the cache is freed when none is left. Without a scripting manager there is no
// map, and the last holder frees the cache.
void ReleaseMonoScriptCache(MonoScriptCache& cache);

// The text callers log for a class that cannot serve as a script; an empty
// class name reads "Unknown". Empty for the valid kinds.
EngineString FormatScriptClassError(int32_t scriptType, const char* className);

// Called once for every instance method carrying [RPC] of each class a cache is
// built for; null (the default) switches the pass off. Installed at start.
using RPCMethodCallback = void (*)(const char* methodName, uint8_t tag);
void SetRPCMethodCallback(RPCMethodCallback callback);

// The method's return type is the class System.Collections.IEnumerator.
bool MethodReturnsIEnumerator(ScriptingMethodPtr method, const CoreLibraryClasses& classes);
