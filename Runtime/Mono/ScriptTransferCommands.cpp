/*
 * Turns the serialized fields of a script class into flat command lists, one per transfer kind,
 * and runs such a list over an object. TransferScriptObject takes the list from the class's
 * MonoScriptCache, where FindSerializedField builds and publishes it on first use, or collects a
 * temporary one when the cache has none for the kind. Collecting puts base class fields before
 * derived ones, filters them through IsSerializableScriptField and sets the callback commands
 * around them. Running moves a shared iterator along the list, from which a command can take the
 * commands of its children.
 */
#include "Runtime/Mono/ScriptTransferCommands.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iterator>
#include <set>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/JSON/JsonReadTransfer.h"
#include "Runtime/JSON/JsonWriteTransfer.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Lifecycle/LifecycleScripting.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingLayer.h"
#include "Runtime/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/StreamReadTransfer.h"
#include "Runtime/Serialize/StreamWriteTransfer.h"
#include "Runtime/Serialize/TypeTreeBuildTransfer.h"
#include "Runtime/Strings/Format.h"
#include "Runtime/Threads/Thread.h"

namespace
{
// Serves whenever no other collector is installed, which the null pointer below stands for.
ScriptFieldCommandCollector s_DefaultScriptFieldCommandCollector;
std::atomic<ScriptFieldCommandCollector*> s_ScriptFieldCommandCollector{nullptr};

using ScriptTransferCommandsHookSet = std::set<ScriptTransferCommandsHook, std::less<ScriptTransferCommandsHook>,
                                               stl_allocator<ScriptTransferCommandsHook, MemLabel::Serialization>>;

// The set is built on the first call, so a hook registered during another file's static
// initialization finds it ready. It is ordered by function address: a hook registered twice runs
// once, and hooks do not run in the order they were registered.
ScriptTransferCommandsHookSet& GetScriptTransferCommandsHooks()
{
    static ScriptTransferCommandsHookSet s_Hooks;
    return s_Hooks;
}

// The kinds a cache holds, in the order they are collected.
constexpr int16_t kCollectedScriptTransferKinds[] = {kScriptTransferStreamRead, kScriptTransferStreamWrite, kScriptTransferTypeTreeBuild,
                                                     kScriptTransferRemapPPtrs, kScriptTransferConvertingRead};
// BuildScriptTransferCommands uses the result of AddEntry without a null test. This holds because
// the fixed kinds fit into a new cache; a kind added to the array must keep it true.
static_assert(std::size(kCollectedScriptTransferKinds) <= ScriptTransferCache::kMaxEntries);

// The deepest depth at which class-typed and array fields are still collected.
constexpr int32_t kScriptFieldDeepestDepth = 7;

// Bits of the .NET metadata flags. The first three belong to fields and each one excludes a field;
// the last belongs to types and is required of nested classes.
constexpr uint32_t kFieldAttributeStatic = 0x10;
constexpr uint32_t kFieldAttributeInitOnly = 0x20;
constexpr uint32_t kFieldAttributeNotSerialized = 0x80;
constexpr uint32_t kTypeAttributeSerializable = 0x2000;

// Sees whether callbacks were collected, not whether they will run: a type tree list counts too,
// although its policy runs none.
bool HasCallbackCommands(const ScriptFieldCommandList& list)
{
    for (const ScriptFieldCommand& command : list)
    {
        if (command.isBefore != 0 || command.isAfter != 0)
            return true;
    }
    return false;
}

// The classes whose own fields and parents the serialization never walks into.
bool IsScriptFieldWalkStop(ScriptingClassPtr klass, const CommonScriptingClasses& classes)
{
    // Null ends a walk that has passed the topmost class. System.Object is matched by name,
    // namespace and image together, so a script class that is merely called Object does not stop
    // the walk.
    return klass == nullptr || klass == classes.object || klass == classes.scriptableObject || klass == classes.monoBehaviour ||
           (std::strcmp(scripting_class_get_name(klass), "Object") == 0 &&
            std::strcmp(scripting_class_get_namespace(klass), "System") == 0 && scripting_class_get_image(klass) == scripting_get_corlib());
}

// The image test keeps a class of the same name and namespace in another assembly from matching.
bool IsCoreLibraryClassNamed(ScriptingClassPtr klass, const char* namespaze, const char* name)
{
    return klass != nullptr && scripting_class_get_image(klass) == scripting_get_corlib() &&
           std::strcmp(scripting_class_get_namespace(klass), namespaze) == 0 && std::strcmp(scripting_class_get_name(klass), name) == 0;
}

// Writes one warning per list, however many fields go too deep, because a composition cycle would
// otherwise repeat it for each branch. The flag is also carried from list to list while a cache is
// built.
void ReportScriptFieldDepthLimit(ScriptFieldCommandList& out, const ScriptFieldInfo& info)
{
    if (out.depthLimitReported)
        return;
    EngineString chain;
    // The field that went too deep gets number 8 and each enclosing field one less, so the
    // innermost comes first: "8: ", "7: " and so on along the parent links. The linked infos must
    // still be alive here.
    int32_t number = kScriptFieldDeepestDepth + 1;
    for (const ScriptFieldInfo* at = &info; at != nullptr; at = at->parent, --number)
    {
        char line[32];
        std::snprintf(line, sizeof(line), "%i: ", number);
        chain += line;
        chain += FormatScriptFieldPath(*at).c_str();
        chain += "\n";
    }
    InstanceID context = 0;
    // The search for a loaded script object is made on the main thread alone; on other threads the
    // warning goes out with instance ID 0.
    if (Thread::CurrentThreadIsMainThread())
    {
        if (Object* script = GetLifecycleScripting().FindFirstLoadedScriptObject(
                reinterpret_cast<ScriptingClass*>(scripting_field_get_parent(info.field))))
            context = script->GetInstanceID();
    }
    const EngineString path = FormatScriptFieldPath(info);
    const EngineString message = Format("Serialization depth limit %i exceeded at '%s'. There may be an object composition cycle in one "
                                        "or more of your serialized classes.\n\nSerialization hierarchy:\n%s",
                                        kScriptFieldDeepestDepth, path.c_str(), chain.c_str());
    LogMessage(message, 0, "", 0, kLogWarning, context);
    out.depthLimitReported = true;
}

// Decides at run time which callback a transfer kind runs, since every collected list may hold
// both. The general template has no body, so a new transfer type without its own specialization
// fails to compile.
template <class TransferFunction> struct ScriptFieldCallbackPolicy;
template <> struct ScriptFieldCallbackPolicy<StreamWriteTransfer>
{
    // Writing calls the script before its fields are read, so that it can first put its state into
    // serializable fields.
    static bool Runs(bool isBefore, const ScriptFieldTarget&) { return isBefore; }
};
template <> struct ScriptFieldCallbackPolicy<StreamReadTransfer>
{
    // Reading calls the script after its fields are filled, when it can rebuild its state from
    // them; the before-command in the list is skipped.
    static bool Runs(bool isBefore, const ScriptFieldTarget&) { return !isBefore; }
};
template <> struct ScriptFieldCallbackPolicy<StreamReadSwappedTransfer>
{
    static bool Runs(bool isBefore, const ScriptFieldTarget&) { return !isBefore; }
};
template <> struct ScriptFieldCallbackPolicy<ConvertingReadTransfer>
{
    static bool Runs(bool isBefore, const ScriptFieldTarget&) { return !isBefore; }
};
template <> struct ScriptFieldCallbackPolicy<JsonWriteTransfer>
{
    static bool Runs(bool isBefore, const ScriptFieldTarget&) { return isBefore; }
};
template <> struct ScriptFieldCallbackPolicy<JsonReadTransfer>
{
    static bool Runs(bool isBefore, const ScriptFieldTarget&) { return !isBefore; }
};
template <> struct ScriptFieldCallbackPolicy<TypeTreeBuildTransfer>
{
    // A type tree describes the class and may be built without an instance, so there is nothing to
    // call.
    static bool Runs(bool, const ScriptFieldTarget&) { return false; }
};
template <> struct ScriptFieldCallbackPolicy<PPtrRemapTransfer>
{
    // The after-callback only when the remapped references are stored back.
    static bool Runs(bool isBefore, const ScriptFieldTarget& target)
    {
        // The before-callback runs even when references are just visited, so the fields are up to
        // date by then.
        return isBefore || target.GetTransfer<PPtrRemapTransfer>().IsApplying();
    }
};

// Has the signature of a command's run function. One instance per transfer type serves both
// callbacks, and the flags in the command tell them apart.
template <class TransferFunction> void RunSerializationCallbackCommand(const ScriptFieldCommand& command, ScriptFieldTarget& target)
{
    if (ScriptFieldCallbackPolicy<TransferFunction>::Runs(command.isBefore != 0, target))
        InvokeScriptFieldCallback(command, target);
}

// Maps a transfer type to its cache kind at compile time. There is no general body, so
// TransferScriptObject cannot be built for a type without a mapping.
template <class TransferFunction> constexpr int16_t ScriptTransferKindOf();
template <> constexpr int16_t ScriptTransferKindOf<StreamReadTransfer>()
{
    return kScriptTransferStreamRead;
}
template <> constexpr int16_t ScriptTransferKindOf<StreamReadSwappedTransfer>()
{
    return kScriptTransferStreamReadSwapped;
}
template <> constexpr int16_t ScriptTransferKindOf<StreamWriteTransfer>()
{
    return kScriptTransferStreamWrite;
}
template <> constexpr int16_t ScriptTransferKindOf<ConvertingReadTransfer>()
{
    return kScriptTransferConvertingRead;
}
template <> constexpr int16_t ScriptTransferKindOf<TypeTreeBuildTransfer>()
{
    return kScriptTransferTypeTreeBuild;
}
template <> constexpr int16_t ScriptTransferKindOf<JsonWriteTransfer>()
{
    return kScriptTransferJsonWrite;
}
template <> constexpr int16_t ScriptTransferKindOf<JsonReadTransfer>()
{
    return kScriptTransferJsonRead;
}
template <> constexpr int16_t ScriptTransferKindOf<PPtrRemapTransfer>()
{
    return kScriptTransferRemapPPtrs;
}
} // namespace

// ---- The cache -------------------------------------------------------------------

const ScriptFieldCommandList* ScriptTransferCache::FindCommands(const ScriptTransferCache& cache, int16_t kind)
{
    // The first entry of a kind wins: a second entry that a hook adds for the same kind is not
    // found.
    for (int32_t i = 0; i < cache.count && i < kMaxEntries; ++i)
    {
        if (cache.entries[i].kind == kind)
            return &cache.entries[i].commands;
    }
    return nullptr;
}

// The list returned lies inside the cache and is owned by it. It is still empty; the caller fills
// it before the cache is published to other threads.
ScriptFieldCommandList* ScriptTransferCache::AddEntry(ScriptTransferCache& cache, int16_t kind, ScriptingClassPtr klass)
{
    // A full cache is reported and gives null, so a hook has to test the result before it fills
    // the list.
    if (cache.count >= kMaxEntries)
    {
        const EngineString name = klass != nullptr ? GetScriptingClassFullName(klass) : EngineString("<none>");
        ErrorString(Format("The script field command cache of class '%s' is full (%d entries): the list of transfer kind %d is "
                           "not kept",
                           name.c_str(), kMaxEntries, kind));
        AssertString("A script field command hook added more than the cache holds");
        return nullptr;
    }
    ScriptTransferCacheEntry& entry = cache.entries[cache.count++];
    entry.kind = kind;
    return &entry.commands;
}

void ScriptFieldCommandCollector::CollectCommands(const ScriptFieldCollectContext& context, ScriptFieldCommandList& out)
{
    ScriptFieldCollectContext withClasses = context;
    // BuildScriptTransferCommands leaves the classes unset, while CollectScriptFieldCommands
    // dereferences them without a test. They are filled in on a copy because the caller's context
    // is const.
    if (withClasses.classes == nullptr)
        withClasses.classes = &GetCommonScriptingClasses();
    switch (context.kind)
    {
    case kScriptTransferStreamRead:
        CollectScriptFieldCommands<StreamReadTransfer>(withClasses, out, false, nullptr);
        break;
    case kScriptTransferStreamReadSwapped:
        CollectScriptFieldCommands<StreamReadSwappedTransfer>(withClasses, out, false, nullptr);
        break;
    case kScriptTransferStreamWrite:
        CollectScriptFieldCommands<StreamWriteTransfer>(withClasses, out, false, nullptr);
        break;
    case kScriptTransferConvertingRead:
        CollectScriptFieldCommands<ConvertingReadTransfer>(withClasses, out, false, nullptr);
        break;
    case kScriptTransferTypeTreeBuild:
        CollectScriptFieldCommands<TypeTreeBuildTransfer>(withClasses, out, false, nullptr);
        break;
    case kScriptTransferRemapPPtrs:
        CollectScriptFieldCommands<PPtrRemapTransfer>(withClasses, out, false, nullptr);
        break;
    // Other kinds, the JSON ones among them, leave the list as it was. TransferScriptObject
    // collects those itself through the template.
    default:
        break;
    }
}

ScriptFieldCommandCollector& GetScriptFieldCommandCollector()
{
    // The acquire pairs with the release in SetScriptFieldCommandCollector, so a thread that sees
    // the pointer also sees the collector fully set up.
    ScriptFieldCommandCollector* installed = s_ScriptFieldCommandCollector.load(std::memory_order_acquire);
    return installed != nullptr ? *installed : s_DefaultScriptFieldCommandCollector;
}

// Null brings the default collector back. The pointer is not owned, so the collector must outlive
// its use, and caches built earlier keep the lists they have.
void SetScriptFieldCommandCollector(ScriptFieldCommandCollector* collector)
{
    s_ScriptFieldCommandCollector.store(collector, std::memory_order_release);
}

// Builds a complete cache that the caller owns until it is published. State carries the depth flag
// in, and brings out whether the depth limit was reported and whether a list holds callbacks.
ScriptTransferCache* BuildScriptTransferCommands(ScriptingClassPtr klass, ScriptTransferBuildState& state)
{
    auto* cache = KORVA_NEW(ScriptTransferCache, MemLabel::Mono);
    ScriptFieldCommandCollector& collector = GetScriptFieldCommandCollector();
    for (int16_t kind : kCollectedScriptTransferKinds)
    {
        ScriptFieldCommandList* list = ScriptTransferCache::AddEntry(*cache, kind, klass);
        // Hands the flag on to each new list, so a class with a composition cycle is warned about
        // once and not again for each of the five kinds.
        list->depthLimitReported = state.depthLimitReported;
        ScriptFieldCollectContext context;
        context.klass = klass;
        context.kind = kind;
        collector.CollectCommands(context, *list);
        state.depthLimitReported = state.depthLimitReported || list->depthLimitReported;
        state.hasCallbacks = state.hasCallbacks || HasCallbackCommands(*list);
    }
    // Hooks run after the fixed kinds, so they can read those lists and add entries of their own
    // in the space that is left.
    for (ScriptTransferCommandsHook hook : GetScriptTransferCommandsHooks())
        hook(klass, *cache, state);
    return cache;
}

// The memory label must be the one the cache was allocated with.
void FreeScriptTransferCommands(ScriptTransferCache* cache)
{
    if (cache != nullptr)
        KORVA_DELETE(cache, MemLabel::Mono);
}

// Affects caches built from now on. The set has no lock, so registration must not overlap with a
// build on another thread.
void RegisterScriptTransferCommandsHook(ScriptTransferCommandsHook hook)
{
    if (hook != nullptr)
        GetScriptTransferCommandsHooks().insert(hook);
}

void UnregisterScriptTransferCommandsHook(ScriptTransferCommandsHook hook)
{
    // Erasing a hook that is not registered does nothing; entries it added to existing caches
    // stay.
    GetScriptTransferCommandsHooks().erase(hook);
}

// Builds the cache on the first request for a class, all kinds at once. State is written just by a
// call that builds; when the cache is already published it comes back unchanged.
const ScriptFieldCommandList* MonoScriptCache::FindSerializedField(MonoScriptCache* cache, int16_t kind, ScriptTransferBuildState& state)
{
    if (cache == nullptr)
        return nullptr;
    // The field is a plain pointer made atomic for this access, so other code that may touch it at
    // the same time must use an atomic_ref as well.
    std::atomic_ref<ScriptTransferCache*> published(cache->transferCommands);
    ScriptTransferCache* current = published.load(std::memory_order_acquire);
    if (current == nullptr)
    {
        // No lock is held here, so two threads can build for the same class at once, and collector
        // and hooks must tolerate that.
        ScriptTransferCache* built = BuildScriptTransferCommands(cache->scriptClass, state);
        ScriptTransferCache* expected = nullptr;
        // Succeeds only while the field is still null. If threads A and B both build and A stores
        // first, B's exchange fails, puts A's pointer into expected, and B frees its own cache and
        // goes on with A's.
        if (published.compare_exchange_strong(expected, built, std::memory_order_seq_cst))
            current = built;
        else
        {
            // Another thread published first; its cache is the one every caller uses.
            FreeScriptTransferCommands(built);
            current = expected;
        }
    }
    // Null when the cache holds no list of this kind, as with swapped reads; the caller then has
    // to collect one.
    return ScriptTransferCache::FindCommands(*current, kind);
}

// Adapter for callers that track the depth warning alone; whether the class has callbacks is
// dropped.
const ScriptFieldCommandList* MonoScriptCache::FindSerializedField(MonoScriptCache* cache, int16_t kind, bool& depthLimitReported)
{
    ScriptTransferBuildState state;
    state.depthLimitReported = depthLimitReported;
    const ScriptFieldCommandList* list = FindSerializedField(cache, kind, state);
    depthLimitReported = state.depthLimitReported;
    return list;
}

// ---- Which fields are serialized ----------------------------------------------------

EngineString FormatScriptFieldPath(const ScriptFieldInfo& info)
{
    // Gives "Game::Player.health" for a field health of Game's class Player, "Player.health"
    // without a namespace, and the bare name when the declaring class is unknown.
    ScriptingClassPtr declaring = info.field != nullptr ? scripting_field_get_parent(info.field) : nullptr;
    const char* name = info.name != nullptr ? info.name : "";
    if (declaring == nullptr)
        return EngineString(name);
    const char* namespaze = scripting_class_get_namespace(declaring);
    if (namespaze != nullptr && namespaze[0] != '\0')
        return Format("%s::%s.%s", namespaze, scripting_class_get_name(declaring), name);
    return Format("%s.%s", scripting_class_get_name(declaring), name);
}

// Accepts concrete classes marked serializable that come from an assembly the manager knows.
// Abstract classes and interfaces are refused, as no instance of exactly that type can exist.
bool IsNestedSerializableClass(ScriptingClassPtr klass)
{
    if (klass == nullptr || (scripting_class_get_flags(klass) & kTypeAttributeSerializable) == 0)
        return false;
    if (scripting_class_is_abstract(klass) || scripting_class_is_interface(klass))
        return false;
    // Core library classes are refused even when they carry the serializable flag.
    ScriptingImagePtr image = scripting_class_get_image(klass);
    if (image == scripting_get_corlib())
        return false;
    const MonoManager* manager = GetMonoManager();
    // An index of -1 means the manager does not list the image. Without a manager no class is
    // accepted.
    return manager != nullptr && manager->GetAssemblyIndex(image) != -1;
}

bool IsSerializableScriptField(ScriptFieldCommandList& out, ScriptingClassPtr declaringClass, int32_t depth, ScriptFieldInfo& info,
                               const CommonScriptingClasses& classes)
{
    info.metaFlags = 0;
    // The three bits make the mask 0xB0. A static readonly field has 0x30 set and is refused; a
    // field with none of the bits goes on to the type tests.
    if ((info.attributeFlags & (kFieldAttributeStatic | kFieldAttributeInitOnly | kFieldAttributeNotSerialized)) != 0)
        return false;
    if (info.typeCode == kScriptTypeGenericInstance && IsGenericDictionaryClass(info.typeClass))
        return false;
    if (info.typeCode == kScriptTypeClass)
    {
        // A plain class derived from a dictionary is not itself a generic instance, so the test
        // above misses it. For class Table : Dictionary<string, int> the walk tests Table, then
        // its parent, and refuses the field there.
        for (ScriptingClassPtr at = info.typeClass; !IsScriptFieldWalkStop(at, classes); at = scripting_class_get_parent(at))
        {
            if (IsGenericDictionaryClass(at))
                return false;
        }
        // Delegate types derive from MulticastDelegate, so fields that hold delegates and events
        // are left out.
        if (IsCoreLibraryClassNamed(info.typeClass, "System", "MulticastDelegate") ||
            (info.typeClass != nullptr &&
             scripting_class_has_parent(info.typeClass, scripting_class_from_name(scripting_get_corlib(), "System", "MulticastDelegate"))))
            return false;
        // A field of its own declaring class would nest without end. Classes under the engine's
        // Object are exempt. Longer cycles, such as A holding B and B holding A, are not seen here
        // and end at the depth limit below.
        if (info.typeClass == declaringClass && !scripting_class_is_subclass_of(info.typeClass, classes.object))
            return false;
    }
    // At depth 7 a class, array or list is still collected; at depth 8 it is refused and reported.
    // Simple values pass at depth 8, since they cannot nest further.
    if (depth > kScriptFieldDeepestDepth &&
        (info.typeCode == kScriptTypeClass || info.typeCode == kScriptTypeArray || IsGenericListClass(info.typeClass)))
    {
        ReportScriptFieldDepthLimit(out, info);
        return false;
    }
    // The name must exist and contain no dot.
    if (info.name == nullptr || std::strchr(info.name, '.') != nullptr)
        return false;
    // Visibility is asked last: a public field passes at once, another one needs the attribute on
    // its declaring class or on itself. An attribute class that was not found is null and grants
    // nothing.
    if (IsPublicFieldFlags(info.attributeFlags))
        return true;
    if (classes.serializePrivateVariables != nullptr && scripting_class_has_attribute(declaringClass, classes.serializePrivateVariables))
        return true;
    return classes.serializeField != nullptr && scripting_field_has_attribute(declaringClass, info.field, classes.serializeField);
}

// Fills the whole info before asking IsSerializableScriptField, whose tests and depth report read
// type, flags, name and parent. The parent is kept as a pointer, so it must outlive this info. The
// context's classes must be set.
bool InitScriptFieldInfo(ScriptFieldInfo& info, const ScriptFieldInfo* parent, ScriptingFieldPtr field, ScriptingClassPtr declaringClass,
                         const ScriptFieldCollectContext& context, ScriptFieldCommandList& out)
{
    info = ScriptFieldInfo();
    info.field = field;
    info.type = scripting_field_get_type(field);
    // A field without a type gets a null class and type code 0.
    info.typeClass = info.type != nullptr ? scripting_class_from_type(info.type) : nullptr;
    info.typeCode = info.type != nullptr ? scripting_type_get_type(info.type) : 0;
    info.attributeFlags = scripting_field_get_flags(field);
    info.name = scripting_field_get_name(field);
    info.kind = context.kind;
    info.depth = context.depth;
    info.classes = context.classes;
    info.parent = parent;
    return IsSerializableScriptField(out, declaringClass, context.depth, info, *context.classes);
}

// ---- Collecting ------------------------------------------------------------------------

template <class TransferFunction>
void AddSerializationCallbackCommand(ScriptingMethodPtr interfaceMethod, ScriptingClassPtr klass, ScriptFieldCommandList& out, bool isAfter,
                                     bool isBefore)
{
    // Adds a command when the class implements the receiver interface, at the current end of the
    // list. The moment of the call therefore decides when the callback runs relative to the
    // fields.
    const CommonScriptingClasses& classes = GetCommonScriptingClasses();
    if (!interfaceMethod || classes.iSerializationCallbackReceiver == nullptr ||
        !scripting_class_is_subclass_of(klass, classes.iSerializationCallbackReceiver))
        return;
    // The lookup needs an instance; its constructor is not run.
    ScriptingObjectPtr probe = scripting_object_new(klass);
    if (probe == nullptr)
        return;
    // Resolves the interface method to the implementation of this very class once, so running the
    // command needs no lookup.
    const ScriptingMethodPtr implementation = scripting_object_get_virtual_method(probe, interfaceMethod);
    if (!implementation)
        return;
    ScriptFieldCommand command;
    command.run = &RunSerializationCallbackCommand<TransferFunction>;
    command.callbackMethod = implementation;
    command.isBefore = isBefore ? 1 : 0;
    command.isAfter = isAfter ? 1 : 0;
    out.push_back(command);
}

template <class TransferFunction>
void CollectScriptFieldCommands(const ScriptFieldCollectContext& context, ScriptFieldCommandList& out, bool isBase,
                                const ScriptFieldInfo* parent)
{
    const CommonScriptingClasses& classes = *context.classes;
    // Callbacks are added at the most derived level alone. Its virtual lookup already finds an
    // inherited implementation, and adding them for base classes too would call the script several
    // times per transfer.
    if (!isBase)
        AddSerializationCallbackCommand<TransferFunction>(classes.onBeforeSerialize, context.klass, out, false, true);
    ScriptingClassPtr parentClass = scripting_class_get_parent(context.klass);
    // Base classes go first. For B : A : MonoBehaviour the list holds the before-callback, A's
    // fields, B's fields and the after-callback. Reads and writes rely on the same order, and the
    // engine's own base classes are left out.
    if (parentClass != nullptr && parentClass != classes.monoBehaviour && parentClass != classes.scriptableObject &&
        parentClass != classes.object && !IsScriptFieldWalkStop(parentClass, classes))
    {
        // The copy changes the class alone: inherited fields keep the kind and depth of the
        // derived class.
        ScriptFieldCollectContext base = context;
        base.klass = parentClass;
        CollectScriptFieldCommands<TransferFunction>(base, out, true, nullptr);
    }
    std::vector<ScriptingFieldPtr> fields;
    GetScriptingClassFields(context.klass, fields);
    for (ScriptingFieldPtr field : fields)
    {
        // The info lives for one turn of the loop, so commands must copy what they need from it
        // and not keep its address.
        ScriptFieldInfo info;
        if (InitScriptFieldInfo(info, parent, field, context.klass, context, out))
            AddScriptFieldCommands<TransferFunction>(info, out);
    }
    if (!isBase)
        AddSerializationCallbackCommand<TransferFunction>(classes.onAfterDeserialize, context.klass, out, true, false);
}

// ---- Running ------------------------------------------------------------------------------

void InvokeScriptFieldCallback(const ScriptFieldCommand& command, const ScriptFieldTarget& target)
{
    // Without a target there is no instance to call the method on.
    if (target.base == nullptr)
        return;
    ScriptingExceptionPtr exception = nullptr;
    // An object is called through its reference. Otherwise the value lies in memory at base plus
    // adjust, and that address is passed as the instance.
    if (target.isObject)
    {
        ScriptingInvocation call(static_cast<ScriptingObjectPtr>(target.base), command.callbackMethod);
        call.Invoke(&exception);
    }
    else
    {
        ScriptingInvocation call(static_cast<char*>(target.base) + target.adjust, command.callbackMethod);
        call.Invoke(&exception);
    }
}

void RunScriptFieldCommandRange(ScriptCommandIterator& range, void* transfer, ScriptFieldTarget& target)
{
    // Works on a copy, so a nested run that sets its own iterator and transfer leaves the caller's
    // target as it was.
    ScriptFieldTarget state = target;
    state.iterator = &range;
    state.transfer = transfer;
    while (range.current != range.end)
    {
        const ScriptFieldCommand& command = *range.current;
        // Steps forward before the command runs, because TakeScriptFieldChildren starts at
        // current. Otherwise a command with children would take itself as its first child.
        ++range.current;
        range.remaining = static_cast<int32_t>(range.end - range.current);
        command.run(command, state);
    }
}

// Wraps the whole list into an iterator. An empty list has current equal to end, so nothing runs.
void RunScriptFieldCommands(const ScriptFieldCommandList& list, void* transfer, ScriptFieldTarget& target)
{
    ScriptCommandIterator range;
    range.first = list.begin();
    range.current = range.first;
    range.end = list.end();
    range.count = static_cast<int32_t>(list.size());
    range.remaining = range.count;
    RunScriptFieldCommandRange(range, transfer, target);
}

// Cuts the next commands out of the running range for a nested value. In a list of 10, the command
// at index 2 runs with current at 3; asking for 4 children gives 3 to 6 and leaves the outer range
// at 7 with 3 remaining.
ScriptCommandIterator TakeScriptFieldChildren(ScriptFieldTarget& target, int32_t childCount)
{
    ScriptCommandIterator& outer = *target.iterator;
    const int32_t available = static_cast<int32_t>(outer.end - outer.current);
    // Limits the count to what is left, so the range cannot pass the end: asking for 12 when 7
    // remain gives 7.
    const int32_t taken = childCount < available ? childCount : available;
    ScriptCommandIterator range;
    range.first = outer.current;
    range.current = outer.current;
    range.end = outer.current + taken;
    range.count = taken;
    range.remaining = taken;
    // Moves the outer loop past the children. Without this they would run a second time, against
    // the outer target.
    outer.current += taken;
    outer.remaining = static_cast<int32_t>(outer.end - outer.current);
    return range;
}

template <class TransferFunction>
void TransferScriptObject(TransferFunction& transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass, MonoScriptCache* cache)
{
    constexpr int16_t kind = ScriptTransferKindOf<TransferFunction>();
    // A type tree may describe a class without an object.
    if (klass == nullptr || (instance == nullptr && kind != kScriptTransferTypeTreeBuild))
        return;
    const ScriptFieldCommandList* list = nullptr;
    // The fixed kinds of a cache do not include the swapped read, so the lookup, which could build
    // a whole cache, is skipped.
    if (kind != kScriptTransferStreamReadSwapped)
    {
        ScriptTransferBuildState state;
        list = MonoScriptCache::FindSerializedField(cache, kind, state);
    }
    // Declared at this level because list may point to it until the commands have run.
    ScriptFieldCommandList temporary;
    // Reached for swapped reads, for a null cache, and for kinds the cache lacks, such as JSON
    // when no hook added it. The fields are then collected anew on each call.
    if (list == nullptr)
    {
        ScriptFieldCollectContext context;
        context.klass = klass;
        context.classes = &GetCommonScriptingClasses();
        context.kind = kind;
        CollectScriptFieldCommands<TransferFunction>(context, temporary, false, nullptr);
        list = &temporary;
    }
    ScriptFieldTarget target;
    target.isObject = true;
    target.base = instance;
    target.klass = klass;
    // InvokeScriptFieldCallback does not read adjust when isObject is true.
    target.adjust = -1;
    RunScriptFieldCommands(*list, &transfer, target);
}

// The templates are defined in this file, so other files can link just the types instantiated
// below. A new transfer type needs a callback policy, a kind mapping and a line here.
#define KORVA_SCRIPT_FIELD_KIND(TransferFunction)                                                                                          \
    template void CollectScriptFieldCommands<TransferFunction>(const ScriptFieldCollectContext&, ScriptFieldCommandList&, bool,            \
                                                               const ScriptFieldInfo*);                                                    \
    template void AddSerializationCallbackCommand<TransferFunction>(ScriptingMethodPtr, ScriptingClassPtr, ScriptFieldCommandList&, bool,  \
                                                                    bool);                                                                 \
    template void TransferScriptObject<TransferFunction>(TransferFunction&, ScriptingObjectPtr, ScriptingClassPtr, MonoScriptCache*);
KORVA_SCRIPT_FIELD_KIND(StreamWriteTransfer)
KORVA_SCRIPT_FIELD_KIND(StreamReadTransfer)
KORVA_SCRIPT_FIELD_KIND(StreamReadSwappedTransfer)
KORVA_SCRIPT_FIELD_KIND(ConvertingReadTransfer)
KORVA_SCRIPT_FIELD_KIND(TypeTreeBuildTransfer)
KORVA_SCRIPT_FIELD_KIND(PPtrRemapTransfer)
KORVA_SCRIPT_FIELD_KIND(JsonWriteTransfer)
KORVA_SCRIPT_FIELD_KIND(JsonReadTransfer)
#undef KORVA_SCRIPT_FIELD_KIND
