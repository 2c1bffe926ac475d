#pragma once

// The per-class command tables through which the managed-object serialization
// transfers a script instance's fields: one list of field commands per transfer
// kind, collected once per class and kept with the class's MonoScriptCache.
// The commands and the collectors that make them belong to the serialization;
// this side builds, publishes, finds and frees the tables.

#include <cstdint>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Scripting/ScriptingTypes.h"

class ConvertingReadTransfer;
class StreamReadTransfer;

// Transfer-kind codes of the command tables.
enum ScriptTransferKind : int16_t
{
    kScriptTransferStreamRead = 1,
    // Never collected into a table: the serialization builds these lists itself.
    kScriptTransferStreamReadSwapped = 2,
    kScriptTransferStreamWrite = 3,
    kScriptTransferConvertingRead = 5,
    kScriptTransferTypeTreeBuild = 6,
    kScriptTransferRemapPPtrs = 263,
};

// One field step of a script transfer. What it does is the business of the
// collector that made it; the table only keeps the lists.
struct ScriptFieldCommand
{
    ScriptingFieldPtr field = nullptr;
    // The collector's own words: the command function and its argument.
    void* function = nullptr;
    intptr_t argument = 0;
};
using ScriptFieldCommandList = dynamic_array<ScriptFieldCommand>;

struct ScriptTransferCommandEntry
{
    int16_t kind = 0;
    ScriptFieldCommandList commands{MemLabel::DynamicArray};
};

// Allocated under "Mono". Built without a lock, published once and never
// changed afterwards, so any thread may read a published table.
struct ScriptTransferCommandTable
{
    static constexpr int32_t kMaxEntries = 9;

    int32_t count = 0;
    ScriptTransferCommandEntry entries[kMaxEntries];
};

namespace ScriptTransferCache
{
// The table's list for the kind, or null.
const ScriptFieldCommandList* FindCommands(const ScriptTransferCommandTable& table, int16_t kind);
} // namespace ScriptTransferCache

// What one collection runs with: the kind and, for the stream and converting
// reads, a temporary reader set up for the collection (null for the others).
struct ScriptFieldCollectionContext
{
    int16_t kind = 0;
    StreamReadTransfer* streamReader = nullptr;
    ConvertingReadTransfer* convertingReader = nullptr;
};

// The managed-object serialization's collectors. The default collects nothing,
// so that tables stay empty until the serialization installs its own. Installed
// on the main thread before scripts are transferred; may then be called from
// the loading thread too.
class ScriptFieldCommandCollector
{
public:
    virtual ~ScriptFieldCommandCollector() = default;

    // Appends one command per serializable field of the class (its script bases
    // first) for the context's kind; true when the class has serialization
    // callbacks.
    virtual bool CollectCommands(const ScriptFieldCollectionContext&, ScriptingClassPtr, ScriptFieldCommandList&) { return false; }
};

// The installed collector or the default; null restores the default.
ScriptFieldCommandCollector& GetScriptFieldCommandCollector();
void SetScriptFieldCommandCollector(ScriptFieldCommandCollector* collector);

// A new table holding one entry per collected kind (stream read, stream write,
// type tree, reference remap, converting read, in this order), after every
// registered hook has run on it. Each collector's has-callbacks answer is ORed
// into hasCallbacks.
ScriptTransferCommandTable* BuildScriptTransferCommands(ScriptingClassPtr klass, bool& hasCallbacks);
// Destroys the entries' lists and frees the table; null does nothing.
void FreeScriptTransferCommands(ScriptTransferCommandTable* table);

// Runs at the end of every BuildScriptTransferCommands, before the table is
// published. Hooks are kept in a set ordered by function address and run in
// that order; a hook registered twice runs once. Registered and removed at
// start-up and shutdown only.
using ScriptTransferCommandsHook = void (*)(ScriptingClassPtr klass, ScriptTransferCommandTable& table, bool& hasCallbacks);
void RegisterScriptTransferCommandsHook(ScriptTransferCommandsHook hook);
void UnregisterScriptTransferCommandsHook(ScriptTransferCommandsHook hook);
