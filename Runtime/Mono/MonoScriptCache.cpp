/*
 * Builds and shares the per-class record that tells the engine which methods of a script class to
 * call for which message. A build classifies the class, gathers the instance methods of its parent
 * chain by name, and fills one table: fixed message slots first, registered messages after them,
 * with a parallel table of invokers. Get-or-create looks in the scripting manager first and builds
 * only on a miss; the result must then be retained, which also registers it with the manager. Each
 * retain needs one release, and the record is freed when its last reference goes.
 */
#include "Runtime/Mono/MonoScriptCache.h"

#include <atomic>
#include <cstring>
#include <map>
#include <new>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptMessageTable.h"
#include "Runtime/Mono/ScriptTransferCommands.h"
#include "Runtime/Objects/ClassRecord.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifier.h"
#include "Runtime/Objects/MessageParameterPseudoTypes.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ManagedAttributeManager.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingLayer.h"
#include "Runtime/Strings/Format.h"
#include "libtarvic/include/vm/TypeRecords.h"

namespace
{
// Null means that nobody is told about RPC methods. A build loads it once, so the pointer tested
// is also the pointer called.
std::atomic<RPCMethodCallback> s_RPCMethodCallback{nullptr};

// The instance methods by name, byte-wise order; temporary.
using ScriptCacheMethodMap = std::map<const char*, ScriptingMethodPtr, MessageNameLess,
                                      stl_allocator<std::pair<const char* const, ScriptingMethodPtr>, MemLabel::TempAlloc>>;

// The first match decides, so the order matters: an abstract class derived from MonoBehaviour
// counts as abstract, not as a MonoBehaviour. If a common base class is null its test is skipped,
// and the class can end up as not a script.
int32_t ClassifyScriptClass(ScriptingClassPtr klass, const CommonScriptingClasses& common)
{
    if (klass == nullptr)
        return kScriptKindMissing;
    if (scripting_class_is_abstract(klass))
        return kScriptKindAbstract;
    if (scripting_class_is_generic(klass) || scripting_class_is_inflated(klass))
        return kScriptKindGeneric;
    if (common.monoBehaviour != nullptr && scripting_class_is_subclass_of(klass, common.monoBehaviour))
        return kScriptKindMonoBehaviour;
    if (common.scriptableObject != nullptr && scripting_class_is_subclass_of(klass, common.scriptableObject))
        return kScriptKindScriptableObject;
    return kScriptKindNotAScript;
}

// The methods of the class, then of each parent up to and including the
// engine's managed Object class, each class in the runtime's order.
std::vector<ScriptingMethodPtr> CollectScriptCacheClassChainMethods(ScriptingClassPtr klass, ScriptingClassPtr engineObject)
{
    std::vector<ScriptingMethodPtr> methods;
    // Stopping at the engine's Object class keeps the methods of its own parents from being taken
    // for messages. If engineObject is null the walk goes on to the root.
    for (ScriptingClassPtr current = klass; current != nullptr; current = scripting_class_get_parent(current))
    {
        GetScriptingClassMethods(current, methods);
        if (current == engineObject)
            break;
    }
    return methods;
}

// Base classes come last in the collection and are stored first: the most
// derived method of a name wins, and of one class's overloads the first listed.
ScriptCacheMethodMap BuildScriptCacheMethodMap(const std::vector<ScriptingMethodPtr>& methods)
{
    ScriptCacheMethodMap byName;
    // If Derived and Base both declare Update, the list holds Derived's first. Walking backwards
    // stores Base's and then overwrites it with Derived's.
    for (auto it = methods.rbegin(); it != methods.rend(); ++it)
    {
        // Skipped before storing, so a static method in a derived class does not hide an instance
        // method of the same name in a base.
        if (!scripting_method_is_instance(*it))
            continue;
        byName[scripting_method_get_name(*it)] = *it;
    }
    return byName;
}

ScriptingMethodPtr FindScriptCacheMethod(const ScriptCacheMethodMap& byName, const char* name)
{
    const auto found = byName.find(name);
    return found != byName.end() ? found->second : ScriptingMethodPtr();
}

// Step 6: the method of one fixed slot, or {null, 0}.
ScriptingMethodPtr ResolveFixedSlotMethod(int32_t slot, const ScriptMessageTableEntry& entry, ScriptingMethodPtr method,
                                          ScriptingClassPtr klass, Object* context, MonoManager* manager)
{
    if (method.IsNull())
        return ScriptingMethodPtr();
    // An entry with its own check decides alone; the parameter and coroutine rules below apply to
    // the other entries.
    if (entry.check != nullptr)
        return entry.check(method, klass, context);
    const char* className = scripting_class_get_name(klass);
    if (scripting_method_get_param_count(method) > 0)
    {
        const EngineString message = EngineString("Script error (") + className + "): " + entry.name + "() can not take parameters.";
        LogScriptCacheError(message.c_str(), context, manager);
        return ScriptingMethodPtr();
    }
    // The IEnumerator class comes from the manager, so without one a coroutine cannot be
    // recognised and the method is kept as it is.
    if (manager != nullptr && MethodReturnsIEnumerator(method, manager->GetCoreLibraryClasses()))
    {
        // No error here: a Start or Main that is a coroutine is legal, but it belongs in the
        // coroutine slot, which accepts it below.
        if (slot == kScriptMessageStart || slot == kScriptMessageMain)
            return ScriptingMethodPtr();
        if (slot == kScriptMessageCoroutineStart || slot == kScriptMessageCoroutineMain)
            return method;
        const EngineString message = EngineString("Script error (") + className + "): " + entry.name + "() can not be a coroutine.";
        LogScriptCacheError(message.c_str(), context, manager);
        return ScriptingMethodPtr();
    }
    return method;
}

// Step 7.2: whether the method may receive the registered message.
bool AcceptsRegisteredMessage(const MessageIdentifier& message, ScriptingMethodPtr method, Object* context, MonoManager* manager)
{
    const EngineString prefix = EngineString("Script error: ") + message.name + "\n";
    const char* const tail = "The message will be ignored.";
    const int32_t parameterCount = scripting_method_get_param_count(method);
    // A script may leave out the parameter even when the message carries one.
    if (parameterCount == 0)
        return true;
    if (parameterCount >= 2)
    {
        LogScriptCacheError((prefix + "The message must have 0 or 1 parameters.\n" + tail).c_str(), context, manager);
        return false;
    }
    const ClassRecord* expected = message.parameterClass;
    if (expected == nullptr)
    {
        LogScriptCacheError((prefix + "The message may not have any parameters.\n" + tail).c_str(), context, manager);
        return false;
    }

    ScriptingTypePtr type = scripting_method_get_param(method, 0);
    ScriptingClassPtr parameter = type != nullptr ? scripting_class_from_type(type) : nullptr;
    if (parameter != nullptr && manager != nullptr)
    {
        const CoreLibraryClasses& core = manager->GetCoreLibraryClasses();
        // Some messages name a managed parameter class directly; it is looked up in the engine
        // image and must be exactly the declared one.
        if (message.scriptParameterType != nullptr && core.engineImage != nullptr &&
            scripting_class_from_name(core.engineImage, "KorvaEngine", message.scriptParameterType) == parameter)
            return true;
        if (parameter == core.object)
            return true;
        // IDs from kInt upwards are pseudo types, compared for identity; real native classes below
        // may also match through inheritance.
        if (expected->classID >= PseudoTypes::kInt)
        {
            if (manager->GetNativeTypeForScriptingClass(parameter) == expected)
                return true;
        }
        else if (const ClassRecord* native = manager->FindNativeTypeForScriptClass(parameter))
        {
            // The parameter may be the sent class or a base of it: if a message carries a
            // BoxCollider, a Collider parameter is accepted, but not the other way round.
            if (expected->IsDerivedFrom(*native))
                return true;
        }
    }
    // Tested last and outside the manager block, so such a message accepts one parameter of
    // whatever type, even if its class could not be found.
    if (expected->classID == PseudoTypes::kMonoObject)
        return true;
    LogScriptCacheError((prefix + "This message parameter has to be of type: " + expected->className + "\n" + tail).c_str(), context,
                        manager);
    return false;
}

// Takes the whole chain rather than the map by name, so overloads and a base class's method hidden
// by a derived one are reported too, each with its own tag.
void CallRPCMethodCallback(RPCMethodCallback callback, const std::vector<ScriptingMethodPtr>& chainMethods, ScriptingClassPtr rpc)
{
    for (ScriptingMethodPtr method : chainMethods)
    {
        if (scripting_method_is_instance(method) && scripting_method_has_attribute(method, rpc))
            callback(scripting_method_get_name(method), method.tag);
    }
}

// The commands and plans are reached through the record, so they go before its destructor runs.
// The record was made by placement new, hence the explicit destructor call and the free with the
// same memory label as the allocation.
void FreeMonoScriptCache(MonoScriptCache& cache)
{
    FreeScriptTransferCommands(cache.transferCommands);
    for (const ScriptMethodPlan& kept : cache.methodPlans)
        kept.freePlan(kept.plan);
    cache.~MonoScriptCache();
    KORVA_FREE(MemLabel::ScriptManager, &cache);
}
} // namespace

// Compares the method pointer only and ignores the tag. Null means that no plan is kept, or that
// the kept plan is itself null.
void* FindScriptMethodPlan(const MonoScriptCache& cache, ScriptingMethodPtr method)
{
    for (const ScriptMethodPlan& kept : cache.methodPlans)
    {
        if (kept.method.method == method.method)
            return kept.plan;
    }
    return nullptr;
}

// The cache takes ownership and calls freePlan when it is freed, so freePlan must not be null.
// Nothing checks for duplicates: a second plan for the same method would be freed with the rest
// but never found.
void KeepScriptMethodPlan(MonoScriptCache& cache, ScriptingMethodPtr method, void* plan, void (*freePlan)(void* plan))
{
    cache.methodPlans.push_back(ScriptMethodPlan{method, plan, freePlan});
}

bool IsValidScriptType(int32_t scriptType)
{
    return scriptType == kScriptKindMonoBehaviour || scriptType == kScriptKindScriptableObject || scriptType == kScriptKindOtherValid;
}

// The declared return class must be IEnumerator itself; a class that implements it does not count.
bool MethodReturnsIEnumerator(ScriptingMethodPtr method, const CoreLibraryClasses& classes)
{
    ScriptingTypePtr returnType = scripting_method_get_return_type(method);
    if (returnType == nullptr || classes.iEnumerator == nullptr)
        return false;
    if (scripting_type_get_type(returnType) != static_cast<uint8_t>(TarvicTypeEnum::Class))
        return false;
    return scripting_class_from_type(returnType) == classes.iEnumerator;
}

// Returns a record for a null class too. The record is neither retained nor registered here; that
// is left to RetainMonoScriptCache.
MonoScriptCache* BuildMonoScriptCache(ScriptingClassPtr klass, Object* context, int32_t executionOrder)
{
    // 1. The record.
    void* memory = KORVA_MALLOC_ALIGNED(MemLabel::ScriptManager, sizeof(MonoScriptCache), 16);
    auto* cache = new (memory) MonoScriptCache();
    cache->scriptClass = klass;
    // The key under which the release later asks the manager to drop the record.
    cache->registeredClass = klass;
    cache->executionOrder = executionOrder;

    // 2. The kind; a class that is no valid script keeps no methods.
    const CommonScriptingClasses& common = GetCommonScriptingClasses();
    cache->scriptType = ClassifyScriptClass(klass, common);
    // Both tables stay empty in this case, so a caller must not index them without checking the
    // kind or the size. The execution order stays as given.
    if (!IsValidScriptType(cache->scriptType))
        return cache;

    MonoManager* manager = GetMonoManager();
    const MessageHandler& handler = GetMessageHandler();
    // Fixes the table size for this record: a message registered later has no entry in it.
    const int32_t registeredCount = static_cast<int32_t>(handler.GetMessageCount());

    // 3. Every entry empty.
    cache->methods.resize(static_cast<size_t>(kScriptCacheFirstRegisteredMessage + registeredCount));

    // 4 and 5. The instance methods of the class chain by name.
    const std::vector<ScriptingMethodPtr> chainMethods = CollectScriptCacheClassChainMethods(klass, common.object);
    {
        // The block ends the life of the temporary map as soon as both groups of slots are filled.
        const ScriptCacheMethodMap byName = BuildScriptCacheMethodMap(chainMethods);

        // 6. The fixed slots.
        const ScriptMessageTable& table = GetScriptMessageTable();
        for (int32_t slot = 0; slot < kScriptMessageSlotCount; ++slot)
        {
            const ScriptMessageTableEntry& entry = table.slots[slot];
            if (entry.name == nullptr)
                continue;
            cache->methods[static_cast<size_t>(slot)] =
                ResolveFixedSlotMethod(slot, entry, FindScriptCacheMethod(byName, entry.name), klass, context, manager);
        }

        // 7. The registered messages that scripts receive.
        const char* className = scripting_class_get_name(klass);
        for (int32_t k = 0; k < registeredCount; ++k)
        {
            // Message k lands at kScriptCacheFirstRegisteredMessage + k, so message 0 comes right
            // after the fixed part. A skipped or refused message leaves its entry null, which
            // keeps the indices aligned.
            const MessageIdentifier message = handler.GetMessageIdentifier(k);
            if (message.name == nullptr || (message.options & MessageIdentifier::kSendToScripts) == 0)
                continue;
            const ScriptingMethodPtr method = FindScriptCacheMethod(byName, message.name);
            if (method.IsNull())
                continue;
            // Only a warning; the method still goes through the parameter check and can be called.
            if (std::strcmp(message.name, kOnLevelWasLoadedMessageName) == 0)
                WarningStringObject(Format("%s was found on %s\n%s", message.name, className, kOnLevelWasLoadedDeprecationText),
                                    context != nullptr ? context->GetInstanceID() : 0);
            if (AcceptsRegisteredMessage(message, method, context, manager))
                cache->methods[static_cast<size_t>(kScriptCacheFirstRegisteredMessage + k)] = method;
        }
    }

    // Filled index for index with the methods, null entries included, so one index serves both
    // tables.
    cache->invokers.resize(cache->methods.size());
    for (size_t i = 0; i < cache->methods.size(); ++i)
        cache->invokers[i] = scripting_method_get_invoker(cache->methods[i]);

    // 8. The RPC methods.
    if (RPCMethodCallback callback = s_RPCMethodCallback.load(); callback != nullptr && common.rpc != nullptr)
        CallRPCMethodCallback(callback, chainMethods, common.rpc);

    // 9. The class's default order, when none was given.
    if (cache->executionOrder == 0)
    {
        // Zero stands for "not given", so a script that stores 0 cannot override the default order
        // of its class.
        if (ManagedAttributeManager* attributes = GetManagedAttributeManager(); attributes != nullptr && common.getDefaultExecutionOrderFor)
            cache->executionOrder = attributes->GetDefaultExecutionOrderFor(klass);
    }

    // 10. What the animation code asks.
    cache->isStateMachineBehaviour =
        common.stateMachineBehaviour != nullptr && scripting_class_is_subclass_of(klass, common.stateMachineBehaviour);
    cache->hasSharedBetweenAnimators =
        common.sharedBetweenAnimatorsAttribute != nullptr && scripting_class_has_attribute(klass, common.sharedBetweenAnimatorsAttribute);
    return cache;
}

// On a hit the context is unused, so script errors are logged only when a record is built. The
// order belongs to the shared record: with 100 stored, a call with 0 keeps 100 and a call with 50
// changes it for every script of the class.
MonoScriptCache* GetOrCreateMonoScriptCache(ScriptingClassPtr klass, Object* context, int32_t executionOrder)
{
    if (ScriptingManager* manager = GetScriptingManager())
    {
        if (MonoScriptCache* cache = manager->FindScriptCache(klass))
        {
            if (executionOrder != 0)
                cache->executionOrder = executionOrder;
            return cache;
        }
    }
    return BuildMonoScriptCache(klass, context, executionOrder);
}

void RetainMonoScriptCache(MonoScriptCache& cache)
{
    // The caller's reference is counted before the manager sees the record, so it is never
    // registered with a count of zero.
    cache.m_RefCount.fetch_add(1, std::memory_order_seq_cst);
    if (ScriptingManager* manager = GetScriptingManager())
        manager->RegisterScriptCache(cache);
}

void ReleaseMonoScriptCache(MonoScriptCache& cache)
{
    // fetch_sub returns the old count, so one less is what remains after this release.
    const int32_t remaining = cache.m_RefCount.fetch_sub(1, std::memory_order_seq_cst) - 1;
    if (remaining != 0)
    {
        if (ScriptingManager* manager = GetScriptingManager())
        {
            // The record may be gone after this call, so nothing below may touch it.
            manager->ReleaseScriptCache(cache.registeredClass);
            return;
        }
        // No manager, so no map: the one reference left is the map's, which
        // nobody else would ever release.
        if (remaining != 1 || cache.m_RefCount.fetch_sub(1, std::memory_order_seq_cst) != 1)
            return;
    }
    FreeMonoScriptCache(cache);
}

// An empty result means that the kind has no error, as for the valid kinds. A null or empty name
// is shown as "Unknown".
EngineString FormatScriptClassError(int32_t scriptType, const char* className)
{
    const char* name = className != nullptr && className[0] != '\0' ? className : "Unknown";
    switch (scriptType)
    {
    case kScriptKindMissing:
        return "The referenced script on this Behaviour is missing!";
    case kScriptKindGeneric:
        return Format("The class named '%s' is generic. Generic MonoBehaviours are not supported!", name);
    case kScriptKindInterface:
        return Format("The class named '%s' is an interface. The script can't be an interface!", name);
    case kScriptKindAbstract:
        return Format("The class named '%s' is abstract. The script class can't be abstract!", name);
    case kScriptKindClassNotFound:
        return Format("The class named '%s' does not exist!", name);
    case kScriptKindNotAScript:
        return Format("The class named '%s' is not derived from MonoBehaviour or ScriptableObject!", name);
    case kScriptKindNotBuilt:
        return Format("The class named '%s' is not yet initialized!", name);
    default:
        return EngineString();
    }
}

// Affects only records built afterwards; methods of existing ones are not reported again. Null
// switches the reports off.
void SetRPCMethodCallback(RPCMethodCallback callback)
{
    s_RPCMethodCallback.store(callback);
}
