#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <thread>
#include <unistd.h>
#include <vector>

#include "gc/GCHandle.h"
#include "gc/GarbageCollector.h"
#include "gc/Tests/GCTestSupport.h"

namespace
{
using tarvic::gc::GarbageCollector;
using tarvic::gc::GCHandle;
using tarvic::gc::GCHandleType;
using tarvic::gc::testing::ClearStack;
using tarvic::gc::testing::CollectUnreachable;
using tarvic::gc::testing::HasTarget;
using tarvic::gc::testing::InDeepFrame;
using tarvic::gc::testing::NewObject;
using tarvic::gc::testing::Roots;

constexpr uint32_t kInvalidType5 = 13; // slot 1, type bits 5

// The rows of fresh tables. The tables are process-wide, so this runs in a
// process of its own, which reports a failed row through its exit code.
void CheckFreshTables()
{
    EXPECT_EQ(GCHandle::GetTarget(0), nullptr);
    GCHandle::Free(0);

    Roots roots(40);
    for (size_t i = 0; i < 40; ++i)
        roots[i] = NewObject();

    EXPECT_EQ(GCHandle::NewWithType(roots[0], GCHandleType::Weak), 1u);
    EXPECT_EQ(GCHandle::NewWithType(roots[0], GCHandleType::WeakTrackResurrection), 2u);
    EXPECT_EQ(GCHandle::New(roots[0], false), 3u);
    EXPECT_EQ(GCHandle::New(roots[0], true), 4u);

    // Slot 1 of the normal table exists now: 13 names it with the type bits 5.
    const uint32_t second = GCHandle::New(roots[1], false);
    EXPECT_EQ(second, 11u);
    EXPECT_EQ(GCHandle::GetTarget(kInvalidType5), nullptr);
    GCHandle::Free(kInvalidType5);
    EXPECT_EQ(GCHandle::GetTargetHandle(roots[2], kInvalidType5, -1), kInvalidType5);
    EXPECT_EQ(GCHandle::GetTarget(second), roots[1]);

    // The 33rd live handle of a type gets slot 32 of the doubled table; the
    // earlier ones, weak ones included, keep their targets.
    const struct
    {
        GCHandleType type;
        uint32_t thirtyThird;
    } kGrowth[] = {{GCHandleType::Weak, 257}, {GCHandleType::Normal, 259}};
    for (const auto& row : kGrowth)
    {
        SCOPED_TRACE(static_cast<int>(row.type));
        uint32_t handles[33];
        handles[0] = row.type == GCHandleType::Weak ? 1u : 3u;
        if (row.type == GCHandleType::Normal)
            handles[1] = second;
        for (uint32_t i = row.type == GCHandleType::Normal ? 2 : 1; i < 33; ++i)
            handles[i] = GCHandle::NewWithType(roots[i], row.type);
        EXPECT_EQ(handles[32], row.thirtyThird);
        for (uint32_t i = 0; i < 33; ++i)
            EXPECT_EQ(GCHandle::GetTarget(handles[i]), roots[i]) << "handle " << handles[i];
    }

    // A freed slot is the next one handed out.
    GCHandle::Free(99);
    EXPECT_EQ(GCHandle::GetTarget(99), nullptr);
    EXPECT_EQ(GCHandle::New(roots[39], false), 99u);
    EXPECT_EQ(GCHandle::GetTarget(99), roots[39]);
}

TEST(GCHandleFreshTablesTest, FirstHandlesInvalidValueGrowthAndReuse)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            CheckFreshTables();
            fflush(nullptr);
            _exit(::testing::Test::HasFailure() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

bool s_FinalizerRan = false;

void NoteFinalizer(void* /*object*/, void* /*data*/)
{
    s_FinalizerRan = true;
}

// Made in a frame of its own, so that no word of the caller's frame holds the
// object.
TARVIC_TEST_NOIPA uint32_t NewUnreachableWithWeakHandle(GCHandleType type)
{
    TarvicObject* const object = NewObject();
    GarbageCollector::RegisterFinalizerWithCallback(object, &NoteFinalizer);
    return GCHandle::NewWithType(object, type);
}

TEST(GCHandleTest, WeakHandleToUnreachableObjectIsNullBeforeItsFinalizerRuns)
{
    for (const GCHandleType type : {GCHandleType::Weak, GCHandleType::WeakTrackResurrection})
    {
        SCOPED_TRACE(static_cast<int>(type));
        s_FinalizerRan = false;
        const uint32_t handle = InDeepFrame(&NewUnreachableWithWeakHandle, type);
        ASSERT_TRUE(HasTarget(handle));
        CollectUnreachable();
        EXPECT_EQ(GCHandle::GetTarget(handle), nullptr);
        EXPECT_FALSE(s_FinalizerRan);
        EXPECT_GE(GarbageCollector::InvokeFinalizers(), 1);
        EXPECT_TRUE(s_FinalizerRan);
        GCHandle::Free(handle);
    }
}

TARVIC_TEST_NOIPA bool SameTarget(uint32_t first, uint32_t second)
{
    return GCHandle::GetTarget(first) == GCHandle::GetTarget(second);
}

TARVIC_TEST_NOIPA void NewStrongAndWeakHandles(bool pinned, uint32_t& strong, uint32_t& weak)
{
    TarvicObject* const object = NewObject();
    strong = GCHandle::New(object, pinned);
    weak = GCHandle::NewWithType(object, GCHandleType::Weak);
}

TEST(GCHandleTest, NormalAndPinnedHandlesKeepTheirObjectAliveUntilFreed)
{
    for (const bool pinned : {false, true})
    {
        SCOPED_TRACE(pinned);
        uint32_t strong = 0;
        uint32_t weak = 0;
        InDeepFrame(&NewStrongAndWeakHandles, pinned, strong, weak);
        CollectUnreachable();
        ASSERT_TRUE(HasTarget(weak));
        EXPECT_TRUE(InDeepFrame(&SameTarget, strong, weak));

        GCHandle::Free(strong);
        EXPECT_EQ(GCHandle::GetTarget(strong), nullptr);
        CollectUnreachable();
        EXPECT_EQ(GCHandle::GetTarget(weak), nullptr);
        GCHandle::Free(weak);
    }
}

TEST(GCHandleTest, TargetHandleMakesOrRetargetsHandles)
{
    Roots roots(2);
    roots[0] = NewObject();
    roots[1] = NewObject();

    for (int32_t type = 0; type <= 3; ++type)
    {
        const uint32_t handle = GCHandle::GetTargetHandle(roots[0], 0, type);
        EXPECT_EQ(handle & 7, static_cast<uint32_t>(type + 1));
        EXPECT_EQ(GCHandle::GetTarget(handle), roots[0]);
        // -1 gives the handle a new target and returns it unchanged.
        EXPECT_EQ(GCHandle::GetTargetHandle(roots[1], handle, -1), handle);
        EXPECT_EQ(GCHandle::GetTarget(handle), roots[1]);
        EXPECT_EQ(GCHandle::GetTargetHandle(nullptr, handle, -1), handle);
        EXPECT_EQ(GCHandle::GetTarget(handle), nullptr);
        GCHandle::Free(handle);
        // A freed handle is left alone.
        EXPECT_EQ(GCHandle::GetTargetHandle(roots[0], handle, -1), handle);
        EXPECT_EQ(GCHandle::GetTarget(handle), nullptr);
    }
    for (const int32_t type : {-2, 4, 100})
        EXPECT_EQ(GCHandle::GetTargetHandle(roots[0], 3, type), 0u) << type;
    EXPECT_EQ(GCHandle::NewWithType(roots[0], static_cast<GCHandleType>(4)), 0u);
}

TEST(GCHandleTest, WeakHandleForNullIsValidAndCanGetATarget)
{
    Roots roots(1);
    roots[0] = NewObject();
    const uint32_t handle = GCHandle::NewWithType(nullptr, GCHandleType::Weak);
    ASSERT_NE(handle, 0u);
    EXPECT_EQ(GCHandle::GetTarget(handle), nullptr);
    EXPECT_EQ(GCHandle::GetTargetHandle(roots[0], handle, -1), handle);
    CollectUnreachable();
    EXPECT_EQ(GCHandle::GetTarget(handle), roots[0]);
    GCHandle::Free(handle);
}

TEST(GCHandleTest, ValuesOutsideTheTablesAreIgnored)
{
    Roots roots(1);
    roots[0] = NewObject();
    const uint32_t handle = GCHandle::New(roots[0], false);
    const uint32_t beyond = (1u << 28) | 3;
    for (const uint32_t value : {beyond, (handle & ~7u) | 5, (handle & ~7u) | 7, handle & ~7u})
    {
        EXPECT_EQ(GCHandle::GetTarget(value), nullptr) << value;
        GCHandle::Free(value);
        EXPECT_EQ(GCHandle::GetTargetHandle(roots[0], value, -1), value);
    }
    EXPECT_EQ(GCHandle::GetTarget(handle), roots[0]);
    GCHandle::Free(handle);
    GCHandle::Free(handle);
    EXPECT_EQ(GCHandle::GetTarget(handle), nullptr);
}
// The word a racing thread writes into each of its objects, from the first
// word, which a reclaimed object loses to the collector's free list.
uint64_t Stamp(uint32_t thread, uint32_t index)
{
    return (uint64_t{thread} << 32) | index | 0x40000000u;
}

TARVIC_TEST_NOIPA uint32_t NewStampedHandle(uint32_t thread, uint32_t index)
{
    auto* const words = reinterpret_cast<uint64_t*>(NewObject());
    words[0] = Stamp(thread, index);
    return GCHandle::New(reinterpret_cast<TarvicObject*>(words), index % 2 == 0);
}

TARVIC_TEST_NOIPA bool HasStamp(uint32_t handle, uint64_t stamp)
{
    const auto* const words = reinterpret_cast<const uint64_t*>(GCHandle::GetTarget(handle));
    return words != nullptr && words[0] == stamp;
}

// Normal and pinned handles made, read and freed on several threads at once,
// while their tables grow and the main thread collects: each object that only
// a handle refers to survives with its own contents, no slot is handed out
// twice, and a weak handle made meanwhile follows its strong one.
TEST(GCHandleConcurrencyTest, StrongHandlesRacingGrowthAndCollectionsKeepTheirObjects)
{
#if defined(__SANITIZE_THREAD__)
    // The thread sanitizer holds a signal back from a thread until it leaves
    // a call the sanitizer intercepts; a thread waiting for the collector's
    // allocation lock never does, so the world stop gives up.
    GTEST_SKIP() << "the collector cannot stop threads waiting on its lock under the thread sanitizer";
#endif
    constexpr uint32_t kThreads = 4;
    constexpr uint32_t kPerRound = 300;
    constexpr uint32_t kRounds = 12;
    std::vector<std::vector<uint32_t>> kept(kThreads);
    std::atomic<uint32_t> finished{0};
    std::atomic<uint32_t> failures{0};
    std::vector<std::thread> threads;
    for (uint32_t t = 0; t < kThreads; ++t)
        threads.emplace_back(
            [&, t]()
            {
                int marker = 0;
                GarbageCollector::RegisterThread(&marker);
                std::vector<uint32_t>& handles = kept[t];
                for (uint32_t round = 0; round < kRounds; ++round)
                {
                    const uint32_t first = uint32_t(handles.size());
                    for (uint32_t i = 0; i < kPerRound; ++i)
                        handles.push_back(InDeepFrame(&NewStampedHandle, t, first + i));
                    const uint32_t weak = GCHandle::NewWithType(GCHandle::GetTarget(handles[first]), GCHandleType::Weak);
                    if (GCHandle::GetTarget(weak) != GCHandle::GetTarget(handles[first]))
                        failures.fetch_add(1);
                    GCHandle::Free(weak);
                    for (uint32_t i = 0; i < handles.size(); ++i)
                        if (!InDeepFrame(&HasStamp, handles[i], Stamp(t, i)))
                            failures.fetch_add(1);
                    // Every other handle of this round goes, so later rounds
                    // reuse slots while the tables grow.
                    for (uint32_t i = first + 1; i < handles.size(); i += 2)
                    {
                        GCHandle::Free(handles[i]);
                        handles[i] = InDeepFrame(&NewStampedHandle, t, i);
                    }
                }
                ClearStack();
                GarbageCollector::UnregisterThread();
                finished.fetch_add(1);
            });
    while (finished.load() != kThreads)
        CollectUnreachable();
    for (std::thread& thread : threads)
        thread.join();

    EXPECT_EQ(failures.load(), 0u);
    CollectUnreachable();
    std::set<uint32_t> distinct;
    for (uint32_t t = 0; t < kThreads; ++t)
        for (uint32_t i = 0; i < kept[t].size(); ++i)
        {
            EXPECT_TRUE(distinct.insert(kept[t][i]).second) << kept[t][i];
            EXPECT_TRUE(HasStamp(kept[t][i], Stamp(t, i))) << kept[t][i];
            GCHandle::Free(kept[t][i]);
        }
    EXPECT_EQ(distinct.size(), size_t{kThreads * kPerRound * kRounds});
}
} // namespace
