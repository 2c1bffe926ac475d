/*
 * Exercises the vertex declaration cache through a back end that counts what it creates and
 * destroys. Test layouts are numbered and carry the number inside themselves, so the creation hook
 * can pick the right counter from the layout alone. A new layout is first counted as pending, and
 * MergePending moves it to the main set, which can be searched without the mutex. The tests cover
 * racing lookups, remembered null results, lookups while the mutex is held, and clearing.
 */
#include "Runtime/GfxDevice/VertexDeclarationCache.h"

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

// Each creation allocates a separate object, so the tests can tell by address whether two lookups
// got the same declaration.
struct VertexDeclaration
{
    VertexChannelLayout layout;
};

namespace
{
// The number is narrowed to one byte, so only 0 to 255 stay distinct; the tests stay within 0 to
// 15.
VertexChannelLayout LayoutNumber(int32_t n)
{
    VertexChannelLayout layout = {};
    layout.channels[0] = {0, 0, 0, 3};
    // The last channel's dimension alone tells the layouts apart.
    layout.channels[7].dimension = static_cast<uint8_t>(n);
    return layout;
}

// Counts creations per layout; layouts numbered from kNullFrom have no
// declaration on this back end.
class CountingCache final : public VertexDeclarationCache
{
public:
    // Layouts 0 to 13 get a declaration; 14 and 15 get null.
    static constexpr int32_t kLayouts = 16;
    static constexpr int32_t kNullFrom = 14;

    // Clear reaches the DestroyVertexDeclaration override, so it has to run while this class and
    // its counters still exist; in a base destructor the override would no longer be called.
    ~CountingCache() override { Clear(); }

    // Atomic so that the counts stay exact even if creations overlap on different threads.
    std::atomic<int32_t> creations[kLayouts + 1] = {};
    std::atomic<int32_t> destroyed{0};
    using VertexDeclarationCache::GetMutex;

protected:
    VertexDeclaration* CreateVertexDeclaration(const VertexChannelLayout& layout) override
    {
        // The number read back is used as an index unchecked, so a layout passed in must be
        // numbered 0 to 16.
        const int32_t n = layout.channels[7].dimension;
        creations[n].fetch_add(1);
        // Widen the window in which another thread could create the same one.
        std::this_thread::yield();
        return n >= kNullFrom ? nullptr : new VertexDeclaration{layout};
    }
    void DestroyVertexDeclaration(VertexDeclaration* declaration) override
    {
        destroyed.fetch_add(1);
        delete declaration;
    }
};
} // namespace

TEST(VertexDeclarationCacheTests, SixteenLayoutsFromEightThreadsAreCreatedOnceEach)
{
    CountingCache cache;
    constexpr int32_t kThreads = 8;
    // Holds the threads back until all of them have been started; otherwise the first could finish
    // its rounds before the last begins and nothing would race.
    std::atomic<bool> go{false};
    // One row per thread: each thread writes only its own row, and the rows are read after the
    // joins, so no lock is needed.
    std::vector<std::vector<VertexDeclaration*>> seen(kThreads, std::vector<VertexDeclaration*>(CountingCache::kLayouts));
    std::vector<std::thread> threads;
    for (int32_t t = 0; t < kThreads; ++t)
    {
        threads.emplace_back(
            [&, t]
            {
                while (!go.load())
                    std::this_thread::yield();
                for (int32_t round = 0; round < 50; ++round)
                {
                    for (int32_t i = 0; i < CountingCache::kLayouts; ++i)
                    {
                        // Each thread starts at a different layout and wraps around: thread 3 asks
                        // for 3 to 15, then 0 to 2. First requests for different layouts therefore
                        // overlap too.
                        const int32_t n = (i + t) % CountingCache::kLayouts;
                        seen[static_cast<size_t>(t)][static_cast<size_t>(n)] = cache.GetVertexDeclaration(LayoutNumber(n));
                    }
                }
            });
    }
    go.store(true);
    for (std::thread& thread : threads)
        thread.join();

    for (int32_t n = 0; n < CountingCache::kLayouts; ++n)
    {
        EXPECT_EQ(cache.creations[n].load(), 1) << n;
        for (int32_t t = 1; t < kThreads; ++t)
            EXPECT_EQ(seen[static_cast<size_t>(t)][static_cast<size_t>(n)], seen[0][static_cast<size_t>(n)]) << n;
        EXPECT_EQ(seen[0][static_cast<size_t>(n)] == nullptr, n >= CountingCache::kNullFrom) << n;
    }
    // The two null results count as entries as well: 14 declarations plus 2 nulls. Nothing was
    // merged, so the main set is still empty.
    EXPECT_EQ(cache.GetPendingCount(), 16u);
    EXPECT_EQ(cache.GetMainCount(), 0u);
}

// A stored null has to be told apart from a layout not seen yet. The first call creates, the next
// two find the pending entry and the one after the merge finds the main entry, so the hook runs
// once.
TEST(VertexDeclarationCacheTests, NullResultIsNeverRetried)
{
    CountingCache cache;
    const VertexChannelLayout unexpressible = LayoutNumber(CountingCache::kNullFrom);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(cache.GetVertexDeclaration(unexpressible), nullptr);
    cache.MergePending();
    EXPECT_EQ(cache.GetVertexDeclaration(unexpressible), nullptr);
    EXPECT_EQ(cache.creations[CountingCache::kNullFrom].load(), 1);
}

TEST(VertexDeclarationCacheTests, MergedLookupTakesNoLock)
{
    CountingCache cache;
    VertexDeclaration* merged = cache.GetVertexDeclaration(LayoutNumber(1));
    VertexDeclaration* other = cache.GetVertexDeclaration(LayoutNumber(2));
    EXPECT_NE(merged, other) << "layouts differing in one dimension";
    cache.MergePending();
    EXPECT_EQ(cache.GetMainCount(), 2u);
    EXPECT_EQ(cache.GetPendingCount(), 0u);

    // With the mutex held elsewhere, a merged layout is still found; a new one waits.
    cache.GetMutex().Lock();
    // The async policy forces a thread of its own; a deferred task would run only inside get and
    // never meet the held mutex.
    auto mergedLookup = std::async(std::launch::async, [&] { return cache.GetVertexDeclaration(LayoutNumber(1)); });
    auto newLookup = std::async(std::launch::async, [&] { return cache.GetVertexDeclaration(LayoutNumber(3)); });
    // Ten seconds is only an upper limit, since the wait ends as soon as the lookup is ready. The
    // 50 milliseconds below pass in full when the new lookup is blocked as expected.
    const bool mergedDone = mergedLookup.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    const bool newWaited = newLookup.wait_for(std::chrono::milliseconds(50)) == std::future_status::timeout;
    // Unlocked before the results are collected, because the lookup of layout 3 cannot finish
    // until then and its get would block forever.
    cache.GetMutex().Unlock();
    EXPECT_TRUE(mergedDone);
    EXPECT_TRUE(newWaited);
    EXPECT_EQ(mergedLookup.get(), merged);
    EXPECT_NE(newLookup.get(), nullptr);
    EXPECT_EQ(cache.creations[1].load(), 1);
}

TEST(VertexDeclarationCacheTests, ClearDestroysEveryDeclarationOnce)
{
    CountingCache cache;
    cache.MergePending();
    cache.Clear();
    EXPECT_EQ(cache.destroyed.load(), 0) << "an empty cache does nothing";
    cache.GetVertexDeclaration(LayoutNumber(1));
    cache.MergePending();
    cache.GetVertexDeclaration(LayoutNumber(2));
    cache.GetVertexDeclaration(LayoutNumber(CountingCache::kNullFrom));
    cache.Clear();
    // Layout 1 was in the main set and layout 2 was pending, so both sets are emptied. The null
    // entry has nothing to destroy and adds no count.
    EXPECT_EQ(cache.destroyed.load(), 2);
    EXPECT_EQ(cache.GetMainCount() + cache.GetPendingCount(), 0u);
    cache.GetVertexDeclaration(LayoutNumber(1));
    EXPECT_EQ(cache.creations[1].load(), 2) << "cleared layouts are made again";
}
