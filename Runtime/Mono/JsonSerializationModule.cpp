/*
 * Collects a script class's field commands for reading and writing JSON and stores them in a
 * command cache. Both hooks run the same template, which differs only in transfer type and kind.
 * The commands are gathered in a local list, copied into the new cache entry, and what the
 * collection found out is merged into the build state that the caller passes in. Initialize and
 * Cleanup name the same two functions, so that each hook registered is also removed.
 */
#include "Runtime/Mono/JsonSerializationModule.h"

#include "Runtime/JSON/JsonReadTransfer.h"
#include "Runtime/JSON/JsonWriteTransfer.h"
#include "Runtime/Mono/JsonScriptFieldCommands.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"

namespace
{
template <class TransferFunction>
void AddJsonCommands(int16_t kind, ScriptingClassPtr klass, ScriptTransferCache& cache, ScriptTransferBuildState& state)
{
    ScriptFieldCommandList list;
    list.depthLimitReported = state.depthLimitReported;
    ScriptFieldCollectContext context;
    context.klass = klass;
    context.classes = &GetCommonScriptingClasses();
    context.depth = 0;
    context.kind = kind;
    CollectScriptFieldCommands<TransferFunction>(context, list, false, nullptr);
    // Without an entry the commands are dropped, but the state below is still updated from the
    // local list.
    if (ScriptFieldCommandList* entry = ScriptTransferCache::AddEntry(cache, kind, klass))
        entry->commands.assign(list.commands.begin(), list.commands.end());
    state.depthLimitReported = state.depthLimitReported || list.depthLimitReported;
    // The flag is only ever raised here: a callback found earlier stays recorded when this class's
    // list has none.
    for (const ScriptFieldCommand& command : list)
        state.hasCallbacks = state.hasCallbacks || command.isBefore != 0 || command.isAfter != 0;
}
} // namespace

void AddJsonReadCommands(ScriptingClassPtr klass, ScriptTransferCache& cache, ScriptTransferBuildState& state)
{
    AddJsonCommands<JsonReadTransfer>(kScriptTransferJsonRead, klass, cache, state);
}

void AddJsonWriteCommands(ScriptingClassPtr klass, ScriptTransferCache& cache, ScriptTransferBuildState& state)
{
    AddJsonCommands<JsonWriteTransfer>(kScriptTransferJsonWrite, klass, cache, state);
}

void JsonSerializationModule::Initialize()
{
    RegisterScriptTransferCommandsHook(&AddJsonReadCommands);
    RegisterScriptTransferCommandsHook(&AddJsonWriteCommands);
}

void JsonSerializationModule::Cleanup()
{
    UnregisterScriptTransferCommandsHook(&AddJsonReadCommands);
    UnregisterScriptTransferCommandsHook(&AddJsonWriteCommands);
}
