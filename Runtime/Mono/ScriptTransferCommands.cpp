#include "Runtime/Mono/ScriptTransferCommands.h"

#include <atomic>
#include <functional>
#include <iterator>
#include <set>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Serialize/StreamReadTransfer.h"

namespace
{
ScriptFieldCommandCollector s_NullScriptFieldCommandCollector;
std::atomic<ScriptFieldCommandCollector*> s_ScriptFieldCommandCollector{nullptr};

using ScriptTransferCommandsHookSet =
    std::set<ScriptTransferCommandsHook, std::less<ScriptTransferCommandsHook>, stl_allocator<ScriptTransferCommandsHook, MemLabel::Mono>>;

ScriptTransferCommandsHookSet& GetScriptTransferCommandsHooks()
{
    static ScriptTransferCommandsHookSet s_Hooks;
    return s_Hooks;
}

// The kinds a table holds, in the order they are collected.
constexpr int16_t kCollectedScriptTransferKinds[] = {kScriptTransferStreamRead, kScriptTransferStreamWrite, kScriptTransferTypeTreeBuild,
                                                     kScriptTransferRemapPPtrs, kScriptTransferConvertingRead};
static_assert(std::size(kCollectedScriptTransferKinds) <= ScriptTransferCommandTable::kMaxEntries);

bool CollectScriptTransferKind(ScriptFieldCommandCollector& collector, int16_t kind, ScriptingClassPtr klass, ScriptFieldCommandList& out)
{
    ScriptFieldCollectionContext context;
    context.kind = kind;
    if (kind == kScriptTransferStreamRead)
    {
        StreamReadTransfer reader;
        context.streamReader = &reader;
        return collector.CollectCommands(context, klass, out);
    }
    if (kind == kScriptTransferConvertingRead)
    {
        ConvertingReadTransfer reader;
        context.convertingReader = &reader;
        return collector.CollectCommands(context, klass, out);
    }
    return collector.CollectCommands(context, klass, out);
}
} // namespace

const ScriptFieldCommandList* ScriptTransferCache::FindCommands(const ScriptTransferCommandTable& table, int16_t kind)
{
    for (int32_t i = 0; i < table.count && i < ScriptTransferCommandTable::kMaxEntries; ++i)
    {
        if (table.entries[i].kind == kind)
            return &table.entries[i].commands;
    }
    return nullptr;
}

ScriptFieldCommandCollector& GetScriptFieldCommandCollector()
{
    ScriptFieldCommandCollector* installed = s_ScriptFieldCommandCollector.load(std::memory_order_acquire);
    return installed != nullptr ? *installed : s_NullScriptFieldCommandCollector;
}

void SetScriptFieldCommandCollector(ScriptFieldCommandCollector* collector)
{
    s_ScriptFieldCommandCollector.store(collector, std::memory_order_release);
}

ScriptTransferCommandTable* BuildScriptTransferCommands(ScriptingClassPtr klass, bool& hasCallbacks)
{
    auto* table = KORVA_NEW(ScriptTransferCommandTable, MemLabel::Mono);
    ScriptFieldCommandCollector& collector = GetScriptFieldCommandCollector();
    for (int16_t kind : kCollectedScriptTransferKinds)
    {
        ScriptTransferCommandEntry& entry = table->entries[table->count++];
        entry.kind = kind;
        if (CollectScriptTransferKind(collector, kind, klass, entry.commands))
            hasCallbacks = true;
    }
    for (ScriptTransferCommandsHook hook : GetScriptTransferCommandsHooks())
        hook(klass, *table, hasCallbacks);
    return table;
}

void FreeScriptTransferCommands(ScriptTransferCommandTable* table)
{
    if (table != nullptr)
        KORVA_DELETE(table, MemLabel::Mono);
}

void RegisterScriptTransferCommandsHook(ScriptTransferCommandsHook hook)
{
    if (hook != nullptr)
        GetScriptTransferCommandsHooks().insert(hook);
}

void UnregisterScriptTransferCommandsHook(ScriptTransferCommandsHook hook)
{
    GetScriptTransferCommandsHooks().erase(hook);
}

const ScriptFieldCommandList* MonoScriptCache::GetTransferCommands(MonoScriptCache* cache, int16_t kind, bool& hasCallbacks)
{
    if (cache == nullptr)
        return nullptr;
    std::atomic_ref<ScriptTransferCommandTable*> published(cache->transferCommands);
    ScriptTransferCommandTable* current = published.load(std::memory_order_acquire);
    if (current == nullptr)
    {
        ScriptTransferCommandTable* built = BuildScriptTransferCommands(cache->scriptClass, hasCallbacks);
        ScriptTransferCommandTable* expected = nullptr;
        if (published.compare_exchange_strong(expected, built, std::memory_order_seq_cst))
            current = built;
        else
        {
            // Another thread published first; its table is the one every caller uses.
            FreeScriptTransferCommands(built);
            current = expected;
        }
    }
    return ScriptTransferCache::FindCommands(*current, kind);
}
