// Two threads that both find a class's command table missing: each builds one,
// one compare-and-swap publishes, and the loser frees its own. And a managed
// Coroutine object's finalizer, which runs on the collector's thread, letting
// go of a record while the main thread releases it. Needs no managed runtime
// (the fake collector never looks at the class, the records are made by hand),
// so it also runs under ThreadSanitizer.

#include <gtest/gtest.h>

#include <cstdint>
#include <latch>
#include <mutex>
#include <thread>
#include <vector>

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptTransferCommands.h"
#include "Runtime/Mono/Tests/Common/FakeFieldCommandCollector.h"

namespace
{
std::mutex s_RaceTablesMutex;
std::vector<const ScriptTransferCache*> s_RaceTables;

void RecordRaceTable(ScriptingClassPtr, ScriptTransferCache& table, ScriptTransferBuildState&)
{
    std::lock_guard<std::mutex> lock(s_RaceTablesMutex);
    s_RaceTables.push_back(&table);
}

// Blocks of the tables' labels still allocated. In a test program whose memory
// manager never started, every label shares the fallback heap, which keeps freed
// blocks: a count, not the sanitizer's poisoning, shows a leak there.
uint32_t LiveTableBlocks()
{
    uint32_t count = GetMemoryManager().GetAllocator(MemLabel::Mono)->GetNumberOfAllocations();
    BaseAllocator* lists = GetMemoryManager().GetAllocator(MemLabel::DynamicArray);
    if (lists != GetMemoryManager().GetAllocator(MemLabel::Mono))
        count += lists->GetNumberOfAllocations();
    return count;
}

TEST(ScriptTransferCommandsRaceTest, TwoThreadsThatBothBuildShareThePublishedTableAndTheLoserFreesItsOwn)
{
    behaviour_testing::FakeFieldCommandCollector collector;
    // Commands need no real fields here: the lists only have to hold blocks.
    collector.fields = {reinterpret_cast<ScriptingFieldPtr>(uintptr_t{0x10}), reinterpret_cast<ScriptingFieldPtr>(uintptr_t{0x20})};
    // Nothing the test keeps may allocate while the blocks are counted.
    collector.calls.reserve(64);
    s_RaceTables.reserve(4);
    SetScriptFieldCommandCollector(&collector);

    // What one table holds, once the first build has set up what it shares.
    ScriptTransferBuildState state;
    FreeScriptTransferCommands(BuildScriptTransferCommands(nullptr, state));
    const uint32_t beforeOne = LiveTableBlocks();
    ScriptTransferCache* one = BuildScriptTransferCommands(nullptr, state);
    const uint32_t oneTable = LiveTableBlocks() - beforeOne;
    FreeScriptTransferCommands(one);
    ASSERT_GT(oneTable, 1u);

    RegisterScriptTransferCommandsHook(&RecordRaceTable);
    // Neither thread gets past its first collection before both are building.
    std::latch bothBuilding(2);
    collector.onCollect = [&bothBuilding](int16_t kind)
    {
        if (kind == kScriptTransferStreamRead)
            bothBuilding.arrive_and_wait();
    };
    MonoScriptCache cache;
    const uint32_t before = LiveTableBlocks();
    const ScriptFieldCommandList* seen[2] = {};
    std::thread threads[2];
    for (int i = 0; i < 2; ++i)
    {
        threads[i] = std::thread(
            [&cache, &seen, i]
            {
                bool built = false;
                seen[i] = MonoScriptCache::GetTransferCommands(&cache, kScriptTransferRemapPPtrs, built);
            });
    }
    for (std::thread& thread : threads)
        thread.join();
    const uint32_t after = LiveTableBlocks();
    UnregisterScriptTransferCommandsHook(&RecordRaceTable);
    SetScriptFieldCommandCollector(nullptr);

    ASSERT_EQ(s_RaceTables.size(), 2u) << "both built a table";
    const ScriptTransferCache* published = cache.transferCommands;
    EXPECT_TRUE(s_RaceTables[0] == published || s_RaceTables[1] == published);
    ASSERT_NE(seen[0], nullptr);
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_EQ(seen[0], ScriptTransferCache::FindCommands(*published, kScriptTransferRemapPPtrs));
    EXPECT_EQ(after - before, oneTable) << "the losing table is freed";

    FreeScriptTransferCommands(cache.transferCommands);
    cache.transferCommands = nullptr;
}

// The loading thread reading a class's lists while the main thread lets go of
// the cache: the lists live as long as the cache, which the last holder frees.
TEST(ScriptTransferCommandsRaceTest, ACacheReleasedWhileTheLoadingThreadReadsStaysUntilItsLastHolderLetsGo)
{
    behaviour_testing::FakeFieldCommandCollector collector;
    collector.fields = {reinterpret_cast<ScriptingFieldPtr>(uintptr_t{0x10})};
    collector.calls.reserve(64);
    SetScriptFieldCommandCollector(&collector);
    const uint32_t before = LiveTableBlocks();
    for (int32_t round = 0; round < 50; ++round)
    {
        void* memory = KORVA_MALLOC_ALIGNED(MemLabel::ScriptManager, sizeof(MonoScriptCache), 16);
        auto* cache = new (memory) MonoScriptCache();
        // Without a scripting manager: the map's reference, the main thread's and the loading thread's.
        cache->m_RefCount.store(3);
        std::latch start(2);
        std::thread loading(
            [cache, &start]
            {
                start.arrive_and_wait();
                for (int32_t i = 0; i < 20; ++i)
                {
                    ScriptTransferBuildState state;
                    const ScriptFieldCommandList* list = MonoScriptCache::FindSerializedField(cache, kScriptTransferStreamRead, state);
                    ASSERT_NE(list, nullptr);
                    EXPECT_EQ(list->size(), 1u);
                }
                ReleaseMonoScriptCache(*cache);
            });
        start.arrive_and_wait();
        ReleaseMonoScriptCache(*cache);
        loading.join();
    }
    SetScriptFieldCommandCollector(nullptr);
    EXPECT_EQ(LiveTableBlocks(), before) << "every cache and its lists are freed once";
}

// The last Release on the main thread and the finalizer on its own: whichever
// lets go second deletes the record, so it is neither kept nor freed twice.
TEST(CoroutineReleaseRaceTest, TheFinalizerAndTheLastReleaseDeleteTheRecordExactlyOnce)
{
    BaseAllocator* records = GetMemoryManager().GetAllocator(MemLabel::NewDelete);
    for (int32_t round = 0; round < 500; ++round)
    {
        const uint32_t before = records->GetNumberOfAllocations();
        auto* record = new Coroutine();
        record->refCount = 1;
        record->ownedByManagedObject = 1;
        std::latch start(2);
        std::thread finalizer(
            [&start, record]
            {
                start.arrive_and_wait();
                Coroutine::ReleaseFromManagedObject(record);
            });
        start.arrive_and_wait();
        Coroutine::Release(record);
        finalizer.join();
        // The finalizer thread's own blocks are gone by its join.
        ASSERT_EQ(records->GetNumberOfAllocations(), before) << "round " << round << ": nobody deleted the record";
    }
}
} // namespace
