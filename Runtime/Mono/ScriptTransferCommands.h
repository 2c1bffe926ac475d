#pragma once

// The script-field command model: every script class is compiled once into a
// flat list of field commands per transfer kind, kept in a per-class cache on
// its MonoScriptCache and run against an instance by a simple loop. Nested
// serializable classes are inlined after a nested command that holds their
// count, so one array describes the whole tree of a class.

#include <cstdint>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Mono/ScriptingFieldAccess.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Strings/EngineString.h"

struct CommonScriptingClasses;
class ConvertingReadTransfer;
class JsonReadTransfer;
class JsonWriteTransfer;
class PPtrRemapTransfer;
class StreamReadSwappedTransfer;
class StreamReadTransfer;
class StreamWriteTransfer;
class TypeTreeBuildTransfer;
class MonoScriptCache;

// Transfer-kind codes. Bit 0x100 marks a kind that moves object references only.
enum ScriptTransferKind : int16_t
{
    kScriptTransferStreamRead = 1,
    // Never cached: a temporary list is built on every use.
    kScriptTransferStreamReadSwapped = 2,
    kScriptTransferStreamWrite = 3,
    kScriptTransferConvertingRead = 5,
    kScriptTransferTypeTreeBuild = 6,
    kScriptTransferJsonWrite = 8,
    kScriptTransferJsonRead = 9,
    kScriptTransferRemapPPtrs = 263,
};
constexpr int16_t kScriptTransferReferencesOnlyBit = 0x100;

// Meta flags the selectors add.
constexpr uint32_t kScriptFieldMetaBoolAsByte = 0x100;
constexpr uint32_t kScriptFieldMetaCharAsUInt16 = 0x2000000;

// The managed element-type codes that classify fields.
enum ScriptFieldTypeCode : int32_t
{
    kScriptTypeBool = 2,
    kScriptTypeChar = 3,
    kScriptTypeSInt8 = 4,
    kScriptTypeUInt8 = 5,
    kScriptTypeSInt16 = 6,
    kScriptTypeUInt16 = 7,
    kScriptTypeSInt32 = 8,
    kScriptTypeUInt32 = 9,
    kScriptTypeSInt64 = 10,
    kScriptTypeUInt64 = 11,
    kScriptTypeFloat = 12,
    kScriptTypeDouble = 13,
    kScriptTypeString = 14,
    kScriptTypeValueType = 17,
    kScriptTypeClass = 18,
    kScriptTypeGenericInstance = 21,
    kScriptTypeArray = 29,
};

struct ScriptFieldCommand;
struct ScriptFieldTarget;
using ScriptFieldRunFunction = void (*)(const ScriptFieldCommand& command, ScriptFieldTarget& target);

// One command: a serializable field or a serialization callback. Fixed size and
// copied by value; what a command does not use is zero.
struct ScriptFieldCommand
{
    ScriptFieldRunFunction run = nullptr;
    ScriptingFieldPtr field = nullptr;
    const char* fieldName = nullptr;
    // Converting reads: the names the field was stored under before, ended by
    // null (null for none).
    const char* const* formerNames = nullptr;
    const char* typeClassName = nullptr;
    ScriptingClassPtr typeClass = nullptr;
    int32_t typeCode = 0;
    // Counts the 16-byte object header.
    int32_t fieldOffset = 0;
    uint32_t metaFlags = 0;
    // The field's class, or for an array command the element class.
    ScriptingClassPtr valueClass = nullptr;
    int32_t valueTypeCode = 0;
    // Nested-array commands only.
    const char* elementClassName = nullptr;
    // Array commands: moves the array's contents.
    ScriptFieldRunFunction elementRun = nullptr;
    // Nested-object and nested-array commands: how many following commands are theirs.
    int32_t childCount = 0;
    // Callback commands: the class's implementation, as the virtual lookup gave it.
    ScriptingMethodPtr callbackMethod;
    uint8_t isBefore = 0;
    uint8_t isAfter = 0;
};

// A command array plus the flag that keeps a build from logging the depth
// warning twice.
struct ScriptFieldCommandList
{
    dynamic_array<ScriptFieldCommand> commands{MemLabel::DynamicArray};
    bool depthLimitReported = false;

    size_t size() const { return commands.size(); }
    bool empty() const { return commands.empty(); }
    const ScriptFieldCommand& operator[](size_t index) const { return commands[index]; }
    ScriptFieldCommand& operator[](size_t index) { return commands[index]; }
    const ScriptFieldCommand* begin() const { return commands.begin(); }
    const ScriptFieldCommand* end() const { return commands.end(); }
    void push_back(const ScriptFieldCommand& command) { commands.push_back(command); }
};

struct ScriptTransferCacheEntry
{
    int16_t kind = 0;
    ScriptFieldCommandList commands;
};

// What a build reports besides its lists: whether the depth warning was logged
// (it is logged once a build) and whether any list holds callback commands.
struct ScriptTransferBuildState
{
    bool depthLimitReported = false;
    bool hasCallbacks = false;
};

// The per-class cache (label Mono): built without a lock, published once and
// never changed afterwards, so any thread may read a published cache.
struct ScriptTransferCache
{
    static constexpr int32_t kMaxEntries = 9;

    int32_t count = 0;
    ScriptTransferCacheEntry entries[kMaxEntries];

    // The first entry of the kind, or null.
    static const ScriptFieldCommandList* FindCommands(const ScriptTransferCache& cache, int16_t kind);
    // A new empty entry of the kind; null, with an error naming the class, when
    // all entries are taken.
    static ScriptFieldCommandList* AddEntry(ScriptTransferCache& cache, int16_t kind, ScriptingClassPtr klass);
};
using ScriptTransferCommandTable = ScriptTransferCache;

// The descriptor of one field while a class is collected.
struct ScriptFieldInfo
{
    ScriptingFieldPtr field = nullptr;
    ScriptingClassPtr typeClass = nullptr;
    ScriptingTypePtr type = nullptr;
    int32_t typeCode = 0;
    uint32_t attributeFlags = 0;
    const char* name = nullptr;
    int16_t kind = 0;
    uint32_t metaFlags = 0;
    int32_t depth = 0;
    const CommonScriptingClasses* classes = nullptr;
    const ScriptFieldInfo* parent = nullptr;
    // Array commands only.
    ScriptingClassPtr elementClass = nullptr;
    int32_t elementTypeCode = 0;
};

// Walks a command range; a nested command moves current past its children.
struct ScriptCommandIterator
{
    const ScriptFieldCommand* first = nullptr;
    const ScriptFieldCommand* current = nullptr;
    const ScriptFieldCommand* end = nullptr;
    int32_t remaining = 0;
    int32_t count = 0;
};

// The run state of every command: where the fields live (a managed object, or
// a value inside other storage at base + adjust - 16), the iterator and the
// transfer. Element run functions also get the array value.
struct ScriptFieldTarget
{
    bool isObject = true;
    void* base = nullptr;
    ScriptingClassPtr klass = nullptr;
    int32_t adjust = -1;
    ScriptCommandIterator* iterator = nullptr;
    void* transfer = nullptr;
    ScriptingArrayWithCount* arrayValue = nullptr;

    ScriptFieldOwner AsOwner() const { return ScriptFieldOwner{isObject, base, klass, adjust}; }
    // The field's data for the command's offset.
    char* FieldData(int32_t fieldOffset) const { return static_cast<char*>(base) + (isObject ? fieldOffset : adjust + fieldOffset - 16); }
    template <class T> T& GetTransfer() const { return *static_cast<T*>(transfer); }
};

// What one collection runs with.
struct ScriptFieldCollectContext
{
    ScriptingClassPtr klass = nullptr;
    const CommonScriptingClasses* classes = nullptr;
    int32_t depth = 0;
    int16_t kind = 0;
};

// The collectors, one per kind: append the class's commands (bases first,
// callback commands around them unless isBase).
template <class TransferFunction>
void CollectScriptFieldCommands(const ScriptFieldCollectContext& context, ScriptFieldCommandList& out, bool isBase,
                                const ScriptFieldInfo* parent);

// Fills the descriptor and answers IsSerializableScriptField for it.
bool InitScriptFieldInfo(ScriptFieldInfo& info, const ScriptFieldInfo* parent, ScriptingFieldPtr field, ScriptingClassPtr declaringClass,
                         const ScriptFieldCollectContext& context, ScriptFieldCommandList& out);
bool IsSerializableScriptField(ScriptFieldCommandList& out, ScriptingClassPtr declaringClass, int32_t depth, ScriptFieldInfo& info,
                               const CommonScriptingClasses& classes);
// "Ns::Class.field", or "Class.field" in the global namespace.
EngineString FormatScriptFieldPath(const ScriptFieldInfo& info);
// Serializable, concrete, not of the core library, from a loaded assembly.
bool IsNestedSerializableClass(ScriptingClassPtr klass);

// The runner.
void RunScriptFieldCommands(const ScriptFieldCommandList& list, void* transfer, ScriptFieldTarget& target);
void RunScriptFieldCommandRange(ScriptCommandIterator& range, void* transfer, ScriptFieldTarget& target);
// Takes the next childCount commands of the target's iterator as a range and
// moves the iterator past them.
ScriptCommandIterator TakeScriptFieldChildren(ScriptFieldTarget& target, int32_t childCount);

// Each kind's field-command builder (the stream kinds' in
// ScriptFieldStreamCommands.cpp; the other kinds add none yet).
template <class TransferFunction> void AddScriptFieldCommands(ScriptFieldInfo& info, ScriptFieldCommandList& out);
template <> void AddScriptFieldCommands<StreamWriteTransfer>(ScriptFieldInfo& info, ScriptFieldCommandList& out);
template <> void AddScriptFieldCommands<StreamReadTransfer>(ScriptFieldInfo& info, ScriptFieldCommandList& out);
template <> void AddScriptFieldCommands<StreamReadSwappedTransfer>(ScriptFieldInfo& info, ScriptFieldCommandList& out);
template <> void AddScriptFieldCommands<ConvertingReadTransfer>(ScriptFieldInfo& info, ScriptFieldCommandList& out);
template <> void AddScriptFieldCommands<TypeTreeBuildTransfer>(ScriptFieldInfo& info, ScriptFieldCommandList& out);
template <> void AddScriptFieldCommands<PPtrRemapTransfer>(ScriptFieldInfo& info, ScriptFieldCommandList& out);
// The JSON kinds' in JsonScriptFieldCommands.cpp.
template <> void AddScriptFieldCommands<JsonWriteTransfer>(ScriptFieldInfo& info, ScriptFieldCommandList& out);
template <> void AddScriptFieldCommands<JsonReadTransfer>(ScriptFieldInfo& info, ScriptFieldCommandList& out);

// Appends the callback command of the ISerializationCallbackReceiver method
// when the class implements it.
template <class TransferFunction>
void AddSerializationCallbackCommand(ScriptingMethodPtr interfaceMethod, ScriptingClassPtr klass, ScriptFieldCommandList& out, bool isAfter,
                                     bool isBefore);

// Runs the callback command's method on the target (the object, or the value at
// base + adjust); an exception is logged.
void InvokeScriptFieldCallback(const ScriptFieldCommand& command, const ScriptFieldTarget& target);

// The entry points: after a script behaviour's native fields, its instance's
// serialized fields. A null cache collects a temporary list for the call.
template <class TransferFunction>
void TransferScriptObject(TransferFunction& transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass, MonoScriptCache* cache);

// The seam through which the cache builder collects: the default runs the
// collectors above; tests install stand-ins that never touch the runtime.
// Installed on the main thread before scripts are transferred; may then be
// called from the loading thread too.
class ScriptFieldCommandCollector
{
public:
    virtual ~ScriptFieldCommandCollector() = default;
    virtual void CollectCommands(const ScriptFieldCollectContext& context, ScriptFieldCommandList& out);
};

// The installed collector or the default; null restores the default.
ScriptFieldCommandCollector& GetScriptFieldCommandCollector();
void SetScriptFieldCommandCollector(ScriptFieldCommandCollector* collector);

// A new cache with one entry per collected kind (stream read, stream write,
// type tree, reference remap, converting read, in this order), after every
// registered hook has run on it. The state's flag carries from list to list so
// one build warns of the depth limit once.
ScriptTransferCache* BuildScriptTransferCommands(ScriptingClassPtr klass, ScriptTransferBuildState& state);
// Destroys the entries' lists and frees the cache; null does nothing.
void FreeScriptTransferCommands(ScriptTransferCache* cache);

// Runs at the end of every BuildScriptTransferCommands, before the cache is
// published, and may add entries of its own through AddEntry. Hooks are kept in
// a set ordered by function address and run in that order; a hook registered
// twice runs once. Registered and removed at start-up and shutdown only.
using ScriptTransferCommandsHook = void (*)(ScriptingClassPtr klass, ScriptTransferCache& cache, ScriptTransferBuildState& state);
void RegisterScriptTransferCommandsHook(ScriptTransferCommandsHook hook);
void UnregisterScriptTransferCommandsHook(ScriptTransferCommandsHook hook);
